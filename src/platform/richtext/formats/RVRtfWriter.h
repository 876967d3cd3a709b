#pragma once
// RTF of page documents: font, colour, style and list tables, text in the document's code
// page with \uN fallbacks, pictures as PNG or JPEG blips, tables, page breaks and list text.
// Controls and hyperlinks are written as the caller's handlers say; the three hyperlink
// modes are the Word field, the Word bookmark field and WinHelp hidden jump text.
//
// The layout of the written text is relied on by tools that edit the file as lines: every
// paragraph is one line ending in "\par", text is never broken across lines, runs are not
// enclosed in groups (each starts with "\plain"; a raised or lowered one ends in
// "\nosupersub "), and keep-with-next paragraphs carry "\keepn".
//
// Style sheet names are the model's, except where word processors would confuse them (empty,
// repeated, or a text style under a built-in paragraph name): those carry " [text style N]"
// or " [paragraph style N]", which the reader takes off again.

#include "platform/richtext/formats/RVFormatCommon.h"

#include <QByteArray>
#include <QString>

namespace qv {

enum RVRTFOption : int {
    rvrtfSaveStyleSheet = 1,  // the style sheet with style names, and \s / \cs references
    rvrtfDuplicateUnicode = 2, // every non-ASCII character as \uN followed by its 8-bit form
    rvrtfSaveJpegAsJpeg = 4,  // JPEG pictures as \jpegblip (otherwise converted to PNG)
};

enum RVRtfLinkMode : int {
    rvrlField = 0,     // {\field{\*\fldinst HYPERLINK "target" params}{\fldrslt text}}; a target "#name"
                       // in the document: HYPERLINK \\l "name" params
    rvrlBookmarks = 1, // {\field{\*\fldinst HYPERLINK \\l "target" params}{\cfN\fldrslt text}}
    rvrlWinHelp = 2,   // {\uldb text + the target text as the handler made it
};

enum RVRtfSaveArea : int { rvrtfsaDocument = 0 };

struct RVRtfSaveOptions {
    int RTFOptions = rvrtfSaveStyleSheet | rvrtfSaveJpegAsJpeg;
    RVRtfLinkMode LinkMode = rvrlField;
    int CodePage = 1252; // \ansicpg and the 8-bit form of text in fonts of the default charset
    RVSaveComponentHandler OnSaveComponentToFile;
    RVWriteHyperlinkHandler OnWriteHyperlink;
    // RTF code for an area of the document (the document area: after the tables, before the
    // text; page header and footer groups, margins).
    std::function<void(RVRtfSaveArea area, QString &rtf)> OnSaveRTFExtra;
    // RTF written in place of the n-th page break of the top level (from 1); an empty
    // answer leaves it "\page". A section break there gives the pages after it a header and
    // footer of their own.
    std::function<QString(int breakNo)> OnPageBreak;
};

class RVRtfWriter {
public:
    // The program-wide switches: every RTF save passes its options through this hook first.
    using OptionsHook = std::function<void(RVRtfSaveOptions &options)>;
    static void SetOptionsHook(OptionsHook hook);
    static QByteArray SaveRTFToBytes(const RVDocument &doc, const RVRtfSaveOptions &options = {});
    // Writes the file through a temporary file in its folder; raises qv::Exception when it
    // cannot be written.
    static void SaveRTF(const RVDocument &doc, const QString &path, const RVRtfSaveOptions &options = {});
    // Text made safe for RTF: backslash and braces escaped, non-ASCII as \'hh or \uN?.
    static QByteArray EscapeText(const QString &text, int codePage);
    // An RTF-safe bookmark name: letters, digits and underscores.
    static QString BookmarkName(const QString &name);
};

} // namespace qv
