#include "FuzzTarget.h"

#include "translation/qv_TrXmlFiles.h"

// A translation XML line file (a section file) as the import reads it: the first two lines
// checked, then entries found by their tags, with and without an id, and one after another.
QV_FUZZ_TARGET(trxml_lines)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qv::TTrXmlLineFileReader r;
    if (r.Load(bytes, QStringLiteral("Manual"), QStringLiteral("French"), QStringLiteral("input.xml")) != qv::TrXmlFileStatus::Ok)
        return;
    for (const char *element : {"title", "string", "keyword", "variable", "window", "heading", "topic"}) {
        r.Entry(QLatin1String(element));
        r.Entry(QLatin1String(element), QStringLiteral("1"));
        qsizetype from = 0;
        for (int n = 0; n < 1000; ++n) {
            const qsizetype before = from;
            if (!r.EntryFrom(QLatin1String(element), QString(), from))
                break;
            if (from <= before || from > r.Text().size())
                __builtin_trap(); // the walk must move on and stay inside the text
        }
    }
}
