#include "TempDir.h"

#include <QFile>
#include <QFileInfo>

namespace qv::test {

QString TempDirTest::WriteFile(const QString &name, const QByteArray &bytes) const
{
    const QString p = PathOf(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << p.toStdString();
    return p;
}

QByteArray TempDirTest::ReadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace qv::test
