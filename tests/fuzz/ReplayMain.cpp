// Runs every registered driver over the files of its seed folder: <corpus>/<driver>/*.

#include "FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <map>
#include <string>

namespace qv::fuzz {

static std::map<std::string, Body> &Drivers()
{
    static std::map<std::string, Body> drivers;
    return drivers;
}

bool Register(const char *name, Body body)
{
    Drivers()[name] = body;
    return true;
}

} // namespace qv::fuzz

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [driver]\n", argv[0]);
        return 2;
    }
    qv::fuzz::Prepare();
    int failures = 0;
    for (const auto &[name, body] : qv::fuzz::Drivers()) {
        if (argc > 2 && name != argv[2])
            continue;
        const QDir dir(QString::fromLocal8Bit(argv[1]) + QLatin1Char('/') + QString::fromStdString(name));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        if (files.isEmpty()) {
            std::fprintf(stderr, "%s: no seeds in %s\n", name.c_str(), qPrintable(dir.path()));
            ++failures;
            continue;
        }
        for (const QString &f : files) {
            QFile file(dir.filePath(f));
            if (!file.open(QIODevice::ReadOnly)) {
                ++failures;
                continue;
            }
            const QByteArray bytes = file.readAll();
            try {
                body(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
            } catch (const std::exception &) {
                // A clear error is a sound answer to bad input.
            }
        }
        std::printf("%s: %lld seeds\n", name.c_str(), static_cast<long long>(files.size()));
    }
    return failures == 0 ? 0 : 1;
}
