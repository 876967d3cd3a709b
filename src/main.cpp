#include "platform/forms/Dialogs.h"
#include "platform/system/Startup.h"

#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    qv::PrepareProcess();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Quorvane %s\n", QV_VERSION);
            return 0;
        }
    }

    // Without TZ, glibc looks at /etc/localtime on every local-time conversion.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QStringLiteral(QV_VERSION));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvane"));
    window.resize(1024, 720);
    qv::SetMainWindow(&window);
    window.show();
    const int rc = app.exec();
    qv::SetMainWindow(nullptr);
    return rc;
}
