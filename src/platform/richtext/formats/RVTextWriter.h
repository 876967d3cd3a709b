#pragma once
// Plain text of page documents as files: ANSI (a code page) or Unicode (UTF-16LE with a
// byte-order mark), horizontal lines as lineWidth '-' characters.

#include "platform/richtext/RVDocument.h"

namespace qv {

class RVTextWriter {
public:
    // Writes through a temporary file; raises qv::Exception when the file cannot be written.
    // *lossy tells whether characters the code page cannot hold became '?'.
    static void SaveText(const RVDocument &doc, const QString &path, int lineWidth, bool unicode, int codePage = 1252,
                         bool *lossy = nullptr);
    // Text bytes of the document, as SaveText writes them.
    static QByteArray SaveTextToBytes(const RVDocument &doc, int lineWidth, bool unicode, int codePage = 1252,
                                      bool *lossy = nullptr);
};

} // namespace qv
