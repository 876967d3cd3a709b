// Build step: makes a sample project beside the program from its readable sources.
//   qv_make_sample <source folder> <descriptor> <template> <project file>

#include "mainwindow/qv_SampleBuilder.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A widgets application: the variable contents are made in an editor, as the Variables dialog makes them.
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: qv_make_sample <source folder> <descriptor> <template> <project file>\n");
        return 2;
    }
    QString error;
    if (!qv::BuildSampleProject(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                                QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]), &error)) {
        std::fprintf(stderr, "sample project not built: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
