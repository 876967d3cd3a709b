// For looking at the printed-document options as a real window (not run by ctest): opens a
// project, walks the eight pages, changes margins, paper, styles and page numbers, writes a
// front cover, presses OK and opens the dialog once more. A picture of the screen is
// written for each step.
//
//   qv_doc_demo <project.mdb> <picture folder>
#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_ProjectFields.h"
#include "data/qv_dm.h"
#include "dialogs/qv_HotImage.h"
#include "editor/qv_EditorAdaptations.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/SystemInfo.h"
#include "settings/qv_Doc.h"
#include "settings/qv_DocHT.h"
#include "settings/qv_DocLayout.h"
#include "settings/qv_OptionsShared.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

using namespace qv;

namespace {

// Set once in main before any picture is taken. Shot builds its file names from it, and main also
// puts the settings file and the projects folder there.
QString g_out;
// Runs on across both dialogs, so the pictures sort by name in the order they were taken.
int g_shot = 0;

// Grabs the whole primary screen, not just the dialog, so other windows in view appear too. The
// counter goes up before use and is padded to two digits: Walk takes nine pictures, so the next
// one is 10-layout-changed.png.
void Shot(const QString &name)
{
    // Pending layout and paint events must run first, or the picture could show the state before
    // the last click.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const QString file = QStringLiteral("%1/%2-%3.png").arg(g_out).arg(++g_shot, 2, 10, QLatin1Char('0')).arg(name);
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    std::printf("%s\n", qPrintable(file));
}

// Goes through the dialog's own buttons, so their click handlers run as they would for a user. It
// leaves the help text page showing, so the caller must pick a page before changing anything.
void Walk(TfrmDoc &d, const QString &prefix)
{
    for (QPushButton *b : {d.btnWinHelp, d.btnFrontCover, d.btnForeword, d.btnTOC, d.btnHelpText, d.btnAppendix,
                           d.btnIndex, d.btnBackCover}) {
        b->click();
        Shot(prefix + b->objectName());
    }
    // The loop ends on the back cover, so the help text page has to come back before its header
    // tab can be seen.
    d.btnHelpText->click();
    d.frmDocHT->pcHT->setCurrentWidget(d.frmDocHT->tsHeader);
    Shot(prefix + QStringLiteral("header-footer"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: qv_doc_demo <project.mdb> <picture folder>\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(g_out);
    // An optional third argument picks another interface language.
    LoadUILanguage(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("English"));
    InstallEditorAdaptations();
    RegisterHotImageClass();
    OptionsSeams().ShowHelp = [](QWidget *, int context) {
        std::printf("help %d\n", context);
        return true;
    };
    TDataHost host;
    TIniSettings ini;
    // The host and the global pointer share this one local object, which outlives both the data
    // module and the dialogs.
    host.kxIni = &ini;
    kxIni = &ini;
    const QFileInfo project(QString::fromLocal8Bit(argv[1]));
    ini.CurrentProjectDataPath = project.absolutePath() + QLatin1Char('/');
    ini.DirSharedImages = project.absolutePath() + QStringLiteral("/Images");
    ini.IniFile = g_out + QStringLiteral("/HelpSettings.ini");
    host.ProjectsFolder = g_out + QLatin1Char('/');
    Tdm data(host);
    dm = &data;
    if (!data.OpenProjectDatabase(project.absoluteFilePath(), false)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    LoadProjectFields(host, data);
    {
        TfrmDoc d(host, data);
        d.resize(1180, 960);
        // Has to be started before ShowModal blocks; the timer then fires inside the modal loop.
        // Capturing d by reference works because d lives until ShowModal has returned.
        QTimer::singleShot(700, [&d] {
            Walk(d, QStringLiteral("first-"));
            d.btnWinHelp->click();
            d.frmDocLayout->fldLeft->setText(QStringLiteral("30"));
            d.frmDocLayout->fldPageSize->setCurrentIndex(0);
            d.frmDocLayout->xbxLandscape->click();
            d.frmDocLayout->xbxIncludeTOC->click();
            Shot(QStringLiteral("layout-changed"));
            d.btnTOC->click();
            d.TOCTitle->cmbSize->setCurrentIndex(d.TOCTitle->cmbSize->findText(QStringLiteral("24")));
            d.TOCH->btnItalic->click();
            d.xbxTocShowPageNumbers->click();
            Shot(QStringLiteral("toc-changed"));
            d.btnIndex->click();
            d.grpUseAH->click();
            d.KW->btnBold->click();
            Shot(QStringLiteral("index-changed"));
            d.btnHelpText->click();
            d.frmDocHT->cbxUseTitle->click();
            d.frmDocHT->HTH->cmbSize->setCurrentText(QStringLiteral("20"));
            d.frmDocHT->HTT->btnCenter->click();
            Shot(QStringLiteral("helptext-changed"));
            d.btnFrontCover->click();
            d.rvFrontCover()->InsertText(QStringLiteral("My Manual"));
            // "My Manual" has nine characters, hence 0 to 9.
            d.rvFrontCover()->SetLinearSelection(0, 9);
            d.cmbRvFontSize->setEditText(QStringLiteral("36"));
            // setEditText does not emit the combo's activated signal, so the handler is called
            // directly.
            d.cmbRvFontSizeSelect();
            Shot(QStringLiteral("frontcover-typed"));
            d.btnOK->click();
        });
        std::printf("OK: %d\n", ShowModal(d));
    }
    {
        // Built only after the first dialog is destroyed, from the same host and data, so its
        // pictures show what OK left there.
        TfrmDoc again(host, data);
        again.resize(1180, 960);
        QTimer::singleShot(700, [&again] {
            Walk(again, QStringLiteral("again-"));
            again.btnCancel->click();
        });
        std::printf("again: %d\n", ShowModal(again));
    }
    data.CloseProjectDatabase();
    return 0;
}
