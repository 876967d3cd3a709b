#pragma once
// HTML of page documents, with a style sheet (one class per text, paragraph and list style:
// SaveHTMLEx) or without one (legacy inline tags: SaveHTML), in UTF-8 or in an ANSI code
// page. Controls, pictures and link targets are written as the caller's handlers say.
//
// The compilers edit the written file as text and search for these forms, which therefore
// stand exactly as shown: "<html>", "<TITLE>title</TITLE>" (so "<TITLE></TITLE>" without a
// title), "</HEAD>", "<body>" (style sheet) or "<body bgcolor="#rrggbb">" (none),
// "<STYLE type="text/css"><!--", the body rule "body {" / "  margin: 5px 5px 5px 5px;" /
// "  background-color: #FFFFFF;" / "}" on lines of their own, and "</body></html>".

#include "platform/richtext/formats/RVFormatCommon.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace qv {

enum RVSaveOption : int {
    rvsoUTF8 = 1,              // UTF-8 output (otherwise 8-bit in AnsiCodePage)
    rvsoListMarkersAsText = 2, // list markers as text at the paragraph start, not <ul>/<ol>
    rvsoImageSizes = 4,        // width and height of pictures
    rvsoFirstOnly = 8,         // the head and the body's start and content, no closing tags
    rvsoMiddleOnly = 16,       // the content only
    rvsoLastOnly = 32,         // the content and the closing tags
};

// Told of each picture: location (empty on entry) is the src to write; leaving doDefault
// true lets the writer save the picture itself and use its own file name.
using RVHTMLSaveImageHandler =
    std::function<void(const RVDocument &doc, int itemNo, const RVPicture &picture, QString &location, bool &doDefault)>;

// The pictures written by several saves into one output (the pages of a compile): numbered
// on from save to save, so that no save's picture replaces another's, and a picture whose
// bytes were written before into the same folder is used again instead of written again.
struct RVHtmlPictureFiles {
    int Count = 0;
    QHash<QByteArray, QString> Written; // folder, prefix and the picture's digest -> its name
};

struct RVHtmlSaveOptions {
    int SaveOptions = rvsoUTF8 | rvsoImageSizes;
    QString Title;
    // Start of the file names of pictures the writer saves, relative to the page's folder
    // (backslashes allowed: "Images\QVBullets").
    QString ImagesPrefix;
    // Shared by the saves of one output; without it each save numbers its pictures from 1.
    RVHtmlPictureFiles *PictureFiles = nullptr;
    QString ExtraStyles; // CSS text added to the style sheet
    // ANSI output (no rvsoUTF8): the code page of the file.
    int AnsiCodePage = 1252;
    // Unicode text items in ANSI output: converted to 8-bit text in the code page of their
    // charset, or with UseIntCharset of the code-page description IntCharset ("1252 ANSI -
    // Latin I"); otherwise written as character references.
    bool ConvertToAnsi = false;
    bool UseIntCharset = false;
    QString IntCharset;
    bool RightToLeft = false; // list indents measured from the right
    // A paragraph holding nothing but one of these texts is written as "<div>" + text +
    // "</div>" on a line of its own, without font tags, so that a later pass over the file
    // finds the marker in that form.
    QStringList MarkerParagraphs;
    RVSaveComponentHandler OnSaveComponentToFile;
    RVWriteHyperlinkHandler OnWriteHyperlink;
    RVHTMLSaveImageHandler OnHTMLSaveImage;
};

class RVHtmlWriter {
public:
    // The program-wide switches: every HTML save passes its options through this hook first.
    using OptionsHook = std::function<void(RVHtmlSaveOptions &options)>;
    static void SetOptionsHook(OptionsHook hook);
    // The code page of an entry of the code-page table ("1252 ANSI - Latin I" gives 1252,
    // "0 Default ANSI code page" 0); -1 for a text that is no entry.
    static int CodePageOfTableEntry(const QString &description);
    // The HTML text. folder is where pictures the writer saves go (empty: none are saved).
    static QByteArray SaveHTMLToBytes(const RVDocument &doc, const QString &folder, const RVHtmlSaveOptions &options,
                                      bool useCss);
    // Without a style sheet.
    static void SaveHTML(const RVDocument &doc, const QString &path, const RVHtmlSaveOptions &options = {});
    // With a style sheet.
    static void SaveHTMLEx(const RVDocument &doc, const QString &path, const RVHtmlSaveOptions &options = {});
    // The CSS of a list level's indents.
    static QString ListLevelIndentCss(const RVListLevel &level, bool rightToLeft);
    // The code page of a code-page description ("1252 ANSI - Latin I" gives 1252); fallback
    // for the default entries (0, 1) and text that names none.
    static int CodePageOfDescription(const QString &description, int fallback);
};

} // namespace qv
