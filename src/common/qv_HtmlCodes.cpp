#include "common/qv_CodePages.h"
#include "common/qv_Log.h"
#include "common/qv_PageImages.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/system/CodePages.h"
#include "platform/system/Log.h"

namespace qv {

namespace {

// Printable ASCII that the export writes as it stands (no entity, no space pair, no marker
// bracket): most titles and keywords, which a compile asks for a thousand times.
bool WrittenAsItStands(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x20 || u > 0x7E || u == u'&' || u == u'<' || u == u'>' || u == u'"' || u == u'[' || u == u'\\' ||
            u == u'~' || (u == u' ' && i + 1 < text.size() && text[i + 1] == u' '))
            return false;
    }
    return true;
}

} // namespace

QString GetHtmlCodesForWideString(const QString &text)
{
    if (WrittenAsItStands(text))
        return text;
    SiMain().LogMessage(QStringLiteral("GetHtmlCodesForWideString"));
    static const QString kStart = QStringLiteral("[$XTITLE$]");
    static const QString kEnd = QStringLiteral("[$XTITELEND$]");
    try {
        // The export runs in memory: a fixed exchange file in a shared folder could be
        // overwritten by a second run, and nothing needs it on disk.
        RVDocument doc;
        doc.AddNL(kStart + text + kEnd, 0, 0);
        RVHtmlSaveOptions options;
        options.SaveOptions = rvsoFirstOnly;
        options.AnsiCodePage = AnsiCodePage();
        const QString html = CodePageToWide(RVHtmlWriter::SaveHTMLToBytes(doc, QString(), options, true), AnsiCodePage());
        const qsizetype start = html.indexOf(kStart);
        if (start < 0)
            return {};
        const qsizetype from = start + kStart.size();
        const qsizetype end = html.indexOf(kEnd, from);
        return end < 0 ? html.mid(from) : html.mid(from, end - from);
    } catch (const std::exception &e) {
        LogException(QStringLiteral("GetHtmlCodesForWideString"), QString::fromUtf8(e.what()));
        return {};
    }
}

} // namespace qv
