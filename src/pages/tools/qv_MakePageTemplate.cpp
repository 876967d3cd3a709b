// Build step: turns a readable page template (HTML) into the RVF file the Add command loads.
//   qv_make_page_template <source .html> <template .qvt>

#include "platform/richtext/RVStream.h"
#include "platform/richtext/formats/RVHtmlReader.h"

#include <QFile>
#include <QGuiApplication>
#include "platform/system/CheckedFile.h"
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: qv_make_page_template <source .html> <template .qvt>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    qv::RVDocument doc;
    qv::RVHtmlReadOptions options;
    qv::RVHtmlReader::LoadHTML(doc, in.readAll(), options);
    qv::CheckedFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(qv::RVStream::SaveRVF(doc)) < 0 || !out.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
