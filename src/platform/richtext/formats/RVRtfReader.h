#pragma once
// RTF into page documents: Word-style and WinHelp-style RTF (fonts, colours, style names,
// Unicode and 8-bit text in the font's charset, footnotes, HYPERLINK fields and WinHelp
// jumps with hidden targets, pictures, tables, keep-with-next paragraphs, page breaks,
// list paragraphs). Text and paragraph styles are found in, or added to, the document's
// sheet. Damaged RTF gives a best-effort document; input that is not RTF at all, or is
// larger than the reader takes, raises qv::Exception.

#include "platform/richtext/RVDocument.h"

#include <QByteArray>
#include <vector>

namespace qv {

struct RVRtfFootnote {
    QString Mark; // the reference character before it ("#", "$", "K", ...); empty for numbered ones
    QString Text; // its plain text without the repeated mark
};

struct RVRtfReadOptions {
    int DefaultCodePage = 1252; // when the RTF names none
};

class RVRtfReader {
public:
    static constexpr qsizetype kMaxSize = 128 * 1024 * 1024;
    static constexpr int kMaxGroupDepth = 300;

    // Replaces the document's items. Footnotes are taken out of the text and, when asked,
    // handed back in order.
    static void LoadRTF(RVDocument &doc, const QByteArray &rtf, const RVRtfReadOptions &options = {},
                        std::vector<RVRtfFootnote> *footnotes = nullptr);
    static void LoadRTFFromFile(RVDocument &doc, const QString &path, const RVRtfReadOptions &options = {},
                                std::vector<RVRtfFootnote> *footnotes = nullptr);
};

} // namespace qv
