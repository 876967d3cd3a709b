-- The rows a new project starts with. The new-project command fills in the project's
-- name, creation time, help-ID counters and properties afterwards.
-- The properties (UTF-16 text with its byte-order mark, one item a line, items 0 to 40):
-- 19 "Yes", the web site's full-text search, so that a visitor finds the words of a whole
-- page and not only of its first lines; 40 "Yes", the index sorted automatically, so that
-- the printed index's letter headings come once each.
INSERT INTO Project (Project, Language, BaseLanguage, NextHelpID, NextPopupHelpID, Properties)
VALUES ('New Project', 'English', 1, 0, 0, X'FFFE0D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A005900650073000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A000D000A00590065007300');

-- Web-site output: white pages, Arial throughout, the usual link colours, the contents
-- pane's book and page images and the top frame's Contents, Index and Search tabs, all of
-- the templates' Website/Images folder. The three tabs are shown: without the Contents tab
-- the left frame holds the search form and nothing leads to the contents or the keywords.
-- The tabs stand on the top section's lower edge, below the project's title that a new
-- project writes into the top section.
INSERT INTO Website (BackColor, Width, Activecolor, LastVisitedColor,
    TitleText, TitleFont, TitleSize, TitleColor,
    HeadingFont, HeadingSize, HeadingColor,
    CopyrightText, CopyrightFont, CopyrightSize, CopyrightColor,
    ImageClosed, ImageOpen, ImageTopic, TopBackColor, TopBackImage,
    ContentsImage, IndexImage, SearchImage,
    UseContentsImage, UseIndexImage, UseSearchImage, UseBackImage,
    SUseBackImage, SBackImage, SBackColor, SFont, SSize, SFontColor,
    SPrefixNumbers, SExactMatchBold, SResultsUseBackImage, SResultsBackImage, SResultsBackColor,
    IUseBackImage, IBackImage, IBackColor, IFont, ISize, IFontColor,
    ImagePosFromTop, FrameBorder, TopSectionHeight)
VALUES ('#FFFFFF', 250, '#FF0000', '#800080',
    'Help', 'Arial', 14, '#000000',
    'Arial', 10, '#000000',
    '', 'Arial', 8, '#808080',
    'TocClosed.gif', 'TocOpen.gif', 'TocTopic.gif', '#FFFFFF', '',
    'TabContents.gif', 'TabIndex.gif', 'TabSearch.gif',
    1, 1, 1, 0,
    0, '', '#FFFFFF', 'Arial', 10, '#000000',
    1, 1, 0, '', '#FFFFFF',
    0, '', '#FFFFFF', 'Arial', 10, '#000000',
    44, 0, 66);

-- Printed document and PDF: contents and index, numbered pages ("Page 1", "Page 2", ...
-- in the footer); margins in millimetres; the PDF opens one page at a time, as its options
-- dialog shows a row that names neither layout. No front cover: the template has no cover
-- document, and an empty cover is an empty first page.
INSERT INTO Documentation (IncludeFrontPage, AddBlankAfterFP, IncludeForewordPage, AddBlankAfterForeword,
    IncludeTOC, AddBlankAfterTOC, IncludeAppendix, AddBlankAfterAppendix, IncludeIndex, AddBlankAfterIndex,
    IncludeBackCover, LeftM, RightM, TopM, BottomM, HeaderSpacing, FooterSpacing,
    TOCHFont, TOCHSize, TOCHStyleBold, TOCHColor, TOCTFont, TOCTSize, TOCTColor,
    TOCShowPageNumbers, TOCTrailingCharacter, TOCTitle, TOCTitleFont, TOCTitleSize, TOCTitleStyleBold,
    TOCTitleAlign, TOCTitleColor, UseExistingNonscroll,
    HTHFont, HTHSize, HTHColor, HTHStyleBold, HTHAlignment, HTHAddLine,
    HTTFont, HTTSize, HTTColor, HTTStyleBold, HTTAlignment, HTTAddLine,
    IncludePageNumbers, PageNumberFormat, PNShowInHeader, PNFont, PNSize, PNColor, PNAlignment,
    KTitle, KFont, KSize, KColor, KStyleBold, KAlignment, KUseAlphabeticalHeadings,
    KAHFont, KAHSize, KAHColor, KAHStyleBold, KWFont, KWSize, KWColor,
    NoLinesAfterHeadingTitle, NoLinesAfterTopicTitle, TextAfterHelpText, TextAfterHelpTextAlignment,
    AfterHTAddHLine, BlankLinesAfterHT,
    PDFTitle, PDFSubject, PDFAuthor, PDFCreator, PDFKeywords, PDFCompress, PDFShowOutline, PDFDisplaySinglePage, PDFPassword)
VALUES (0, 0, 0, 0,
    1, 0, 0, 0, 1, 0,
    0, 20, 20, 20, 20, 10, 10,
    'Arial', 12, 1, 0, 'Arial', 10, 0,
    1, '.', 'Contents', 'Arial', 16, 1,
    1, 0, 0,
    'Arial', 14, 0, 1, 0, 0,
    'Arial', 12, 0, 1, 0, 0,
    1, 'Page [PAGE_NO]', 0, 'Arial', 8, 0, 1,
    'Index', 'Arial', 16, 0, 1, 1, 1,
    'Arial', 12, 0, 1, 'Arial', 10, 0,
    1, 1, '', 0,
    0, 1,
    '', '', '', 'Quorvane', '', 1, 1, 1, '');

-- Default styles: the default text style (StyleType 2) and the default paragraph style
-- (StyleType 3), the only rows with DefaultStyle set, then text styles (0) and paragraph
-- styles (1). No style is raw RTF or HTML code. 536870911 is "no colour" (transparent).
-- Colours are Windows colour values (blue 16711680, green 32768, navy 8388608).
INSERT INTO Styles (StyleID, ParentID, StyleType, StyleName, FontName, Size, Color, Charset,
    StyleBold, StyleUnderline, Jump, JumpCursor, HoverColor, BackColor, Unicode, DefaultStyle, OptionRtf, OptionHtml,
    NextStyleNo, BaseStyleNo)
VALUES
    (0, 0, 2, 'Normal text',   'Arial', 10, 0,        '0', 0, 0, 0, 0, 0,   536870911, 1, 1, 0, 0, -1, -1),
    (1, 0, 0, 'Heading',       'Arial', 12, 8388608,  '0', 1, 0, 0, 0, 0,   536870911, 1, 0, 0, 0, -1, -1),
    (2, 0, 0, 'Subheading',    'Arial', 10, 8388608,  '0', 1, 0, 0, 0, 0,   536870911, 1, 0, 0, 0, -1, -1),
    (3, 0, 0, 'Jump',          'Arial', 10, 16711680, '0', 0, 1, 1, 1, 255, 536870911, 1, 0, 0, 0, -1, -1),
    (4, 0, 0, 'Popup',         'Arial', 10, 32768,    '0', 0, 1, 1, 1, 255, 536870911, 1, 0, 0, 0, -1, -1),
    (5, 0, 3, 'Normal',        NULL,     0,  0,       NULL, 0, 0, 0, 0, 0,  536870911, 0, 1, 0, 0, -1, -1),
    (6, 0, 1, 'Centered',      NULL,     0,  0,       NULL, 0, 0, 0, 0, 0,  536870911, 0, 0, 0, 0, -1, -1);
UPDATE Styles SET Alignment = 0, SpaceBefore = 0, SpaceAfter = 0, LeftIndent = 0, RightIndent = 0,
    FirstIndent = 0, LineSpacing = 100, LineSpacingType = 0, NextParaNo = -1, BiDiMode = 0, CharScale = 100,
    CharSpacing = 0, VShift = 0, BorderStyle = 0, BorderWidth = 1, BorderInternalWidth = 1, BorderColor = 0,
    BackgroundColor = 536870911;
UPDATE Styles SET Alignment = 1 WHERE StyleName = 'Centered';
