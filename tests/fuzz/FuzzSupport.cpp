#include "FuzzTarget.h"

#include "platform/system/ProfileIni.h"
#include "platform/system/Startup.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace qv::fuzz {

void Prepare()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qv::PrepareProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

QString ScratchFolder()
{
    static QTemporaryDir dir;
    return dir.path();
}

QString WriteScratch(const QString &name, const std::uint8_t *data, std::size_t size)
{
    const QString path = ScratchFolder() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    f.close();
    qv::FlushProfileCache();
    return path;
}

} // namespace qv::fuzz
