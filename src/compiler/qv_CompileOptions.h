#pragma once
// The compile options of one target as one value: read from the project's stored form once,
// shown and edited on the target's tab of the compile dialog, stored by OK and read by the
// target's generator. The dialog and an unattended run take the same value from the same
// reader, so that what the tab shows and what a script compiles cannot differ.

#include <QString>
#include <functional>
#include <optional>

namespace qv {

// A project property by number, read or written.
using TReadProperty = std::function<QString(int)>;
using TWriteProperty = std::function<void(int, const QString &)>;

struct TPocketPCOptions {
    QString FileName;                // P18; P7 + ".htm" when P18 has at most one character
    bool Version20 = false;          // P99 "2.0"; else 2002 and later
    bool AutoCreateContents = true;  // P100 is not "No"
    QString ContentsTopic;           // P101
    bool Index = true;               // P102 is not "No"
    bool Keywords = true;            // P103 is not "No"
    bool LinkFile = true;            // P104 is not "No"
    bool Display = true;             // P110 is not "No"
    bool SaveAsUtf8 = true;          // P219 is not "No"
    QString ImagesFolder;            // P126
    bool LinkToContents = false;     // P127 "Yes"
    bool LinkToIndex = false;        // P128 "Yes"

    static TPocketPCOptions Read(const TReadProperty &property);
    // Every option in its stored form ("Yes"/"No", "2.0"/"2002").
    void Store(const TWriteProperty &setProperty) const;
    bool operator==(const TPocketPCOptions &) const = default;
};

// Where the tabs' options are read from besides the numbered properties: the program's
// [Preferences], the project's own settings file, and the web-site and Documentation rows
// (absent: the project has none).
struct TWebRow {
    bool UseContentsImage = false, UseIndexImage = false, UseSearchImage = false;
};
struct TDocumentRow {
    bool IncludePageNumbers = false;
    bool PageNumbersInHeader = false;
    QString PdfTitle;
    bool PdfCompress = false;
};
struct TOptionSources {
    TReadProperty Property;
    std::function<int(const QString &key, int def)> Preference;
    std::function<QString(const QString &section, const QString &key, const QString &def)> ProjectSetting;
    std::optional<TWebRow> Web;
    std::optional<TDocumentRow> Document;
};

// The options of one of the three HTML tabs (HTML Help, wxWidgets, web site): read from the
// project when the dialog is made, shown and edited on the tab, stored by OK and read by the
// HTML page compiler as the tab holds them when the compile starts (after an unattended INI
// file's). A field a tab does not have keeps its default.
enum class THtmlTab { HtmlHelp, WxWidgets, Website };
struct THtmlOptions {
    QString FileName;               // HTML Help, wxWidgets: P7 + ".chm" / ".htb"
    QString Title;                  // HTML Help: P8
    bool IncludeNonscroll = true;   // P51 (HTML Help, web site), P186 (wxWidgets)
    bool BrowseButtons = false;     // P52, P187
    bool Ansi = true;               // [Preferences] CompileConvertToAnsi, CompileWebsiteConvertToAnsi
    bool IntCharset = false;        // P6; never for the web site
    bool SortIndex = false;         // P45 (HTML Help), P188 (wxWidgets)
    bool QuickCompile = false;      // P46; the wxWidgets tab's own box starts unticked
    bool BmpsToJpegs = true;        // P175 (HTML Help, wxWidgets)
    bool AutoLink = false;          // P161 (HTML Help, wxWidgets), P162 (web site)
    bool CopyTo = false;            // P37 (HTML Help), P190 (wxWidgets)
    QString CopyFolder;             // P36, P185
    bool DisplayAfterCompile = true; // HTML Help: the project's [Compile_CHM] settings
    bool DisplayUsingCopy = false;
    bool ContentsAsUnicode = false; // wxWidgets: P220
    QString HomePage;               // web site: P49
    TWebRow Buttons;                // web site: the contents, index and search images
    bool FullTextSearch = false;    // web site: P19
    bool Flyovers = true;           // web site: P205
    bool EnableSsl = false;         // web site: P202
    bool AppleMac = false;          // web site: P198

    static THtmlOptions Read(THtmlTab tab, const TOptionSources &from);
    // What the tab shows after an options dialog: every option whose stored value the dialog
    // changed (before → after) as stored now, the others as the tab showed them.
    static THtmlOptions TakeChanged(const THtmlOptions &shown, const THtmlOptions &before, const THtmlOptions &after);
    // The numbered properties the tab's OK stores, in their stored form; the file name (P7),
    // the settings and the web row are the dialog's to store.
    void Store(THtmlTab tab, const TWriteProperty &setProperty) const;
    bool operator==(const THtmlOptions &) const = default;
};

// The printed documents' options, on the documentation and PDF tabs; read, shown, stored and
// compiled as the HTML tabs' are.
struct TDocumentOptions {
    QString DocFileName;                   // the documentation tab's file name (P47; P7 when unset)
    bool Printable = true;                 // P48 "Print"
    bool Rtf = false;                      // a Word RTF document, not a printable one (P48 "RTF")
    bool PdfKind = false;                  // P48 "PDF" (the hidden third choice)
    bool SaveStyleNames = false;           // P153
    bool PrintEditableHeadingsRtf = false; // P172
    bool ExternalImages = true;            // P9
    bool ConvertPngToJpg = true;           // P16
    bool RtfBmpsToJpegs = true;            // P174
    bool FirstTopicAfterHeadingNewPage = false; // P17
    bool HeadingsStartNewPage = false;     // P41 "Yes"
    bool TopicsStartNewPage = false;       // P42 "Yes"
    bool DocOptimize = true;               // P170
    TDocumentRow Row;                      // page numbers, PDF title (P8 when the row has none), compression
    QString PdfFileName;                   // P33 (P7 when unset)
    bool PdfDisplay = true;                // P34
    bool PdfOptimize = true;               // P154
    bool PdfLinks = true;                  // P171
    bool PrintEditableHeadingsPdf = false; // P173

    static TDocumentOptions Read(const TOptionSources &from);
    static TDocumentOptions TakeChanged(const TDocumentOptions &shown, const TDocumentOptions &before,
                                        const TDocumentOptions &after);
    // What the documentation tab's OK and the PDF tab's OK store among the numbered
    // properties (the file name's P7 and the Documentation row are the dialog's).
    void StoreDocument(const TWriteProperty &setProperty) const;
    void StorePdf(const TWriteProperty &setProperty) const;
    bool operator==(const TDocumentOptions &) const = default;
};

} // namespace qv
