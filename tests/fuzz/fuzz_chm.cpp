#include "FuzzTarget.h"

#include "import/qv_ChmExtract.h"

#include <QDir>

// A compiled help file as the HTML Help import meets it: its directory walked into the tree
// (the header repaired on a copy where it needs it) and every stream unpacked into a folder.
QV_FUZZ_TARGET(chm)
{
    const QString file = qv::fuzz::WriteScratch(QStringLiteral("input.chm"), data, size);
    const QString out = qv::fuzz::ScratchFolder() + QStringLiteral("/unpacked");
    QDir(out).removeRecursively();
    qv::TChmExtractor x;
    if (!x.Load(file))
        return;
    x.Extract(out);
    QDir(out).removeRecursively();
}
