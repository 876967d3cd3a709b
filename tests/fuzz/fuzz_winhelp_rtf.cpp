#include "FuzzTarget.h"

#include "import/qv_WinHelpFootnotes.h"
#include "import/qv_WinHelpTopics.h"

// The WinHelp topic reader's cleaning, page cutting and footnote scan over any bytes.
QV_FUZZ_TARGET(winhelp_rtf)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qv::TRtfSplit split = qv::WinHelpImportPreprocessRtf2(bytes);
    bool carried = false;
    qsizetype pos = 0;
    for (int pages = 0; pos < split.Body.size() && pages < 1000; ++pages) {
        const qsizetype at = split.Body.indexOf("\\page", pos);
        const qsizetype end = at < 0 ? split.Body.size() : at + 5;
        qv::WinHelpGetPageData(split.Body.mid(pos, end - pos), split.Header, carried);
        pos = end;
    }
    QByteArray page = bytes;
    qv::TFootnotes notes;
    qv::ExtractFootnotesV2(page, notes);
}
