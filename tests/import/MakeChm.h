#pragma once
// Compiled HTML Help files made by chmcmd (fp-utils) from files written by the test.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <map>

namespace qv::test {

using Files = std::map<QString, QByteArray>;

// A project of the given files compiled by chmcmd in its own folder; the .chm's path, or
// empty (with the test failed) when chmcmd made none.
inline QString MakeChm(const QString &folder, const QString &name, const Files &files, const QString &extraOptions = {})
{
    QDir().mkpath(folder);
    QString list;
    for (const auto &[file, bytes] : files) {
        const QString path = folder + QLatin1Char('/') + file;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        list += file + QLatin1Char('\n');
    }
    QFile hhp(folder + QLatin1Char('/') + name + QStringLiteral(".hhp"));
    if (!hhp.open(QIODevice::WriteOnly))
        return {};
    hhp.write(QStringLiteral("[OPTIONS]\nCompiled file=%1.chm\nDefault topic=%2\nTitle=T\n%3\n[FILES]\n%4")
                  .arg(name, files.begin()->first, extraOptions, list)
                  .toUtf8());
    hhp.close();
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("chmcmd"), {name + QStringLiteral(".hhp")});
    p.waitForFinished(120000);
    const QString chm = folder + QLatin1Char('/') + name + QStringLiteral(".chm");
    EXPECT_TRUE(QFileInfo(chm).size() > 0) << p.readAll().toStdString();
    return chm;
}

} // namespace qv::test
