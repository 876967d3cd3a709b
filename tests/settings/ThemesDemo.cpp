// For looking at the flyover theme manager and the web colour picker as real windows (not
// run by ctest): shows them until closed, with the themes folder given.
//
//   qv_themes_demo <themes folder> [webcolor]
#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "settings/dlg_WebColor.h"
#include "settings/qv_FlyoverPopups.h"

#include <QApplication>
#include <cstdio>

using namespace qv;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qv_themes_demo <themes folder> [webcolor]\n");
        return 2;
    }
    LoadUILanguage(QStringLiteral("English"));
    TDataHost host;
    TIniSettings ini;
    host.kxIni = &ini;
    kxIni = &ini;
    ini.Language = QStringLiteral("English");
    ini.DirThemes = QString::fromLocal8Bit(argv[1]);
    host.SetProjectProperty(204, QStringLiteral("Long Arrow Pale Blue"));
    if (argc > 2) {
        TfrmWebColor picker;
        picker.SelectHtmlColor(QStringLiteral("#ff0000"));
        picker.move(50, 50);
        picker.exec();
        std::printf("%s\n", qPrintable(picker.result() == QDialog::Accepted ? picker.Result() : QStringLiteral("cancelled")));
        return 0;
    }
    TfrmFlyoverPopups d(host);
    d.move(20, 20);
    const int r = d.exec();
    std::printf("result %d theme %s\n", r, qPrintable(host.GetProjectProperty(204)));
    return 0;
}
