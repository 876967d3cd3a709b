#pragma once
// Compiled HTML Help files made by chmcmd (fp-utils) from files written by the test, and the
// Welcome sample compiled by the built program.

#include "data/qv_PropertyStore.h"
#include "platform/database/DataSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtEndian>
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

// A compiled file damaged as another writer left it: its first directory chunk names itself
// as the next chunk (readers that follow the chain never end). False when the file has no
// directory to damage.
inline bool MakeDirectorySelfLoop(const QString &chm)
{
    QFile f(chm);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray b = f.readAll();
    auto u32 = [&](qsizetype at) { return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0u; };
    if (!b.startsWith("ITSF"))
        return false;
    const qsizetype dir = qsizetype(qFromLittleEndian<quint64>(b.constData() + 0x48));
    if (b.mid(dir, 4) != "ITSP")
        return false;
    const qint32 head = qint32(u32(dir + 0x20));
    const qsizetype chunk = dir + qsizetype(u32(dir + 8)) + qsizetype(head) * qsizetype(u32(dir + 0x10));
    if (b.mid(chunk, 4) != "PMGL")
        return false;
    qToLittleEndian<qint32>(head, b.data() + chunk + 0x10);
    f.seek(0);
    return f.write(b) == b.size();
}

// A compiled file whose LZX control data gives another window and reset interval (in the
// version 2 units of 32 KB, as compilers write them). False when the file has no control data.
inline bool SetLzxWindow(const QString &chm, quint32 window, quint32 resetInterval)
{
    QFile f(chm);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray b = f.readAll();
    const qsizetype sig = b.indexOf("LZXC");
    if (sig < 4 || sig + 0x14 > b.size())
        return false;
    const qsizetype data = sig - 4;
    qToLittleEndian<quint32>(2, b.data() + data + 0x08);
    qToLittleEndian<quint32>(resetInterval, b.data() + data + 0x0C);
    qToLittleEndian<quint32>(window, b.data() + data + 0x10);
    f.seek(0);
    return f.write(b) == b.size();
}

// The Welcome sample compiled to HTML Help by the built program's own unattended run, on a
// copy of the sample at dir + "/Welcome.mdb", with the pages' non-scrolling regions included
// (project property 51). The .chm's path, or empty when none was made.
inline QString CompileWelcomeChm(const QString &program, const QString &sample, const QString &dir)
{
    const QString project = dir + QStringLiteral("/Welcome.mdb");
    QDir().mkpath(dir + QStringLiteral("/home"));
    if (!QFile::copy(sample, project))
        return {};
    QFile(project).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The sample's pictures are image controls naming their file in its Images folder.
    QDir().mkpath(dir + QStringLiteral("/Images"));
    for (const QFileInfo &image : QDir(QFileInfo(sample).absolutePath() + QStringLiteral("/Images")).entryInfoList(QDir::Files))
        QFile::copy(image.filePath(), dir + QStringLiteral("/Images/") + image.fileName());
    {
        Connection c;
        c.Open(project);
        TPropertyStore properties;
        {
            DataSet q(&c);
            q.SetCommandText(QStringLiteral("select Properties from Project"));
            q.Open();
            properties.LoadFromUtf16(q.Fields(0).AsBytes());
        }
        properties.Set(51, QStringLiteral("Y"));
        c.Execute(QStringLiteral("UPDATE Project SET Properties = :P"), {{QStringLiteral("P"), properties.ToUtf16(false)}});
        c.Close();
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir + QStringLiteral("/home"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    p.setProcessEnvironment(env);
    p.start(program, {project, QStringLiteral("-compile=htmlhelp")});
    if (!p.waitForFinished(180000))
        return {};
    const QString chm = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().section(QStringLiteral("htmlhelp: "), 1);
    return QFileInfo(chm).size() > 0 ? chm : QString();
}

} // namespace qv::test
