#pragma once
// The compile options of one target as one value: read from the project's stored form once,
// shown and edited on the target's tab of the compile dialog, stored by OK and read by the
// target's generator. The dialog and an unattended run take the same value from the same
// reader, so that what the tab shows and what a script compiles cannot differ.

#include <QString>
#include <functional>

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

// The options of one of the three HTML tabs (HTML Help, wxWidgets, web site) that the HTML page
// compiler reads, as the tab holds them when the compile starts (after an unattended INI file's).
enum class THtmlTab { HtmlHelp, WxWidgets, Website };
struct THtmlOptions {
    bool IncludeNonscroll = true;   // P51 (HTML Help, web site), P186 (wxWidgets)
    bool BrowseButtons = false;     // P52, P187
    bool Ansi = true;               // [Preferences] CompileConvertToAnsi, CompileWebsiteConvertToAnsi
    bool IntCharset = false;        // P6; never for the web site
    bool QuickCompile = false;      // P46; the wxWidgets tab's own box
    bool ContentsAsUnicode = false; // wxWidgets: P220
    bool FullTextSearch = false;    // web site: P19
    bool Flyovers = true;           // web site: P205
    bool EnableSsl = false;         // web site: P202
    bool AppleMac = false;          // web site: P198
    bool operator==(const THtmlOptions &) const = default;
};

// The printed documents' options, on the documentation and PDF tabs; the generators read them
// as the tabs hold them when the compile starts (after an unattended INI file's).
struct TDocumentOptions {
    QString DocFileName;                   // the documentation tab's file name (P47)
    bool Rtf = false;                      // a Word RTF document, not a printable one (P48)
    bool SaveStyleNames = false;           // P153
    bool PrintEditableHeadingsRtf = false; // P172
    bool ExternalImages = true;            // P9
    bool FirstTopicAfterHeadingNewPage = false; // P17
    bool DocOptimize = true;               // P170
    QString PdfFileName;                   // P33
    bool PdfDisplay = true;                // P34
    bool PdfOptimize = true;               // P154
    bool PdfLinks = true;                  // P171
    bool PrintEditableHeadingsPdf = false; // P173
    bool operator==(const TDocumentOptions &) const = default;
};

} // namespace qv
