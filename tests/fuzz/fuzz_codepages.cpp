#include "FuzzTarget.h"

#include "platform/system/CodePages.h"

QV_FUZZ_TARGET(codepages)
{
    // The first byte picks the code page, the rest is the text in it.
    static const int pages[] = {874,  932,  936,  949,  950,  1250, 1251, 1252, 1253, 1254, 1255,
                                1256, 1257, 1258, 866,  864,  858,  1361, 20936, 20127, 28591, 65001};
    if (size == 0)
        return;
    const int cp = pages[data[0] % (sizeof pages / sizeof pages[0])];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString wide = qv::CodePageToWide(bytes, cp);
    bool lossy = false;
    qv::WideToCodePage(wide, cp, &lossy);
    qv::WideToCodePage(QString::fromUtf16(reinterpret_cast<const char16_t *>(data + 1), qsizetype((size - 1) / 2)), cp);
}
