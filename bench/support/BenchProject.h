#pragma once
// The projects of the benchmark programs: copies of the program's empty project.

#include "platform/system/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::bench {

// A writable copy of the program's empty project at file (its folder made, an old file replaced).
inline QString CopyMasterProjectTo(const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), file);
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

// The same at folder/<name>.mdb.
inline QString CopyMasterProject(const QString &folder, const QString &name)
{
    return CopyMasterProjectTo(folder + QLatin1Char('/') + name + QStringLiteral(".mdb"));
}

} // namespace qv::bench
