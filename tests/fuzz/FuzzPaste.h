#pragma once
// The editor's paste of a clipboard content that another program put there: whatever the
// bytes, the paste ends, and the text the page held before it is still there.

#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVClipboardReader.h"

#include <QMimeData>
#include <cstdio>
#include <cstdlib>

namespace qv::fuzz {

inline void PasteIntoPage(const QString &format, const QByteArray &bytes)
{
    static RichViewEdit *editor = [] {
        RVClipboardReader::Install();
        return new RichViewEdit;
    }();
    editor->Clear();
    editor->InsertText(QStringLiteral("before after"));
    editor->SetLinearCaretPos(7);
    QMimeData mime;
    mime.setData(format, bytes);
    editor->PasteMimeData(mime);
    const QString text = editor->GetPlainText(100000);
    if (!text.startsWith(QLatin1String("before ")) || !text.endsWith(QLatin1String("after"))) {
        std::fprintf(stderr, "the paste lost the page's text: %s\n", qPrintable(text.left(200)));
        std::abort();
    }
}

} // namespace qv::fuzz
