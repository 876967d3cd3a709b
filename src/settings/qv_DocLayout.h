#pragma once
// The Layout page of the printed-document options: margins, distances, the pages the
// document has, the space after titles, what follows each page's text, the paper. The form
// is never shown itself: the options dialog takes its top panel.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace qv {

class TfrmDocLayout : public QWidget {
    Q_OBJECT
public:
    explicit TfrmDocLayout(QWidget *parent = nullptr);

    QWidget *pnlMain = nullptr;
    QLabel *labLayout = nullptr;
    QGroupBox *grpMargins = nullptr, *grpDistance = nullptr, *grpIncludePages = nullptr, *grpSpaceAfter = nullptr,
              *grpAfterHelpText = nullptr, *grpPrinter = nullptr, *grpOrientation = nullptr;
    QLabel *labLeft = nullptr, *labRight = nullptr, *labTop = nullptr, *labBottom = nullptr, *labHeaderGap = nullptr,
           *labFooterGap = nullptr, *labLinesAfterHeadings = nullptr, *labLinesAfterTopics = nullptr,
           *labTextAfterHelpText = nullptr, *labBlankLinesAHT = nullptr, *labPageSize = nullptr;
    QLineEdit *fldLeft = nullptr, *fldRight = nullptr, *fldTop = nullptr, *fldBottom = nullptr, *fldHeaderGap = nullptr,
              *fldFooterGap = nullptr, *fldLinesAfterHeadings = nullptr, *fldLinesAfterTopics = nullptr,
              *fldTextAfterHelpText = nullptr, *fldBlankLinesAHT = nullptr;
    QCheckBox *xbxIncludeCoverPage = nullptr, *xbxAddBlankAfterFP = nullptr, *xbxIncludeForeword = nullptr,
              *xbxAddBlankAfterForeword = nullptr, *xbxIncludeTOC = nullptr, *xbxAddBlankAfterTOC = nullptr,
              *xbxIncludeAppendix = nullptr, *xbxAddBlankAfterAppendix = nullptr, *xbxIncludeIndex = nullptr,
              *xbxAddBlankAfterIndex = nullptr, *xbxIncludeBackCover = nullptr, *xbxAddHLineAHT = nullptr;
    QToolButton *btnAHTLeft = nullptr, *btnAHTCenter = nullptr, *btnAHTRight = nullptr;
    QComboBox *fldPageSize = nullptr;
    QRadioButton *xbxPortrait = nullptr, *xbxLandscape = nullptr;

    void FormCreate();
    // The TOC/Index rule: no index without a table of contents.
    void xbxIncludeTOCClick();
    void btnAHTLeftClick() {}
    // 0, 1 or 2 by the pushed after-help-text button, -1 when none is; any other value
    // leaves the buttons.
    int AfterHelpTextAlignment() const;
    void SetAfterHelpTextAlignment(int alignment);
};

} // namespace qv
