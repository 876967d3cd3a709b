#pragma once
// The Welcome sample compiled to WinHelp sources by the built program's own generator, in an
// unattended run on a copy of the sample (the sources stay: no compiler is set).

#include "platform/system/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace qv::test {

// The sources the program's own WinHelp generator writes for the Welcome sample, made by an
// unattended run of the built program on a copy of the sample.
inline QString GenerateWelcomeSources(const QString &dir)
{
    const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb");
    if (!QFileInfo::exists(sample))
        return QString();
    QDir().mkpath(dir + QStringLiteral("/home"));
    QFile::copy(sample, dir + QStringLiteral("/Welcome.mdb"));
    QFile(dir + QStringLiteral("/Welcome.mdb")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The sample's pictures are image controls naming their file in its Images folder.
    QDir().mkpath(dir + QStringLiteral("/Images"));
    for (const QFileInfo &image : QDir(QFileInfo(sample).absolutePath() + QStringLiteral("/Images")).entryInfoList(QDir::Files))
        QFile::copy(image.filePath(), dir + QStringLiteral("/Images/") + image.fileName());
    QFile ini(dir + QStringLiteral("/run.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Compile Options]\r\nFormatToCompileTo=WinHelp\r\nCloseAfterCompile=Y\r\n[Project]\r\nProjectFileName=Welcome.mdb\r\n");
    ini.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir + QStringLiteral("/home"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.start(ProgramFolder() + QStringLiteral("/quorvane"), {ini.fileName()});
    p.waitForFinished(300000);
    return dir + QStringLiteral("/WinHelp/Welcome.hpj");
}

} // namespace qv::test
