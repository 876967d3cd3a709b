// For looking at the compiler options dialogs as real windows (not run by ctest): opens a
// project, walks both dialogs page by page, adds a window through the prompt, changes a
// colour through the colour dialog, types section lines and presses OK (then opens each
// once more and cancels). A picture of the screen is written for each step; at the end the
// property store is saved into the project as Save All does.
//
//   qv_options_demo <project.mdb> <picture folder>
#include "common/KxIni.h"
#include "common/qv_ColorBox.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_ProjectFields.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/SystemInfo.h"
#include "settings/qv_CompilerOptions.h"
#include "settings/qv_HHP.h"
#include "settings/qv_HhpW.h"
#include "settings/qv_Hpj.h"
#include "settings/qv_OptionsShared.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

using namespace qv;

namespace {

QString g_out;
int g_shot = 0;

void Shot(const QString &name)
{
    QApplication::processEvents();
    QApplication::processEvents();
    const QString file = QStringLiteral("%1/%2-%3.png").arg(g_out).arg(++g_shot, 2, 10, QLatin1Char('0')).arg(name);
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    std::printf("%s\n", qPrintable(file));
}

// Runs `then` once the next modal window is up, then goes on with the step after it.
void WhenModal(std::function<void(QWidget *)> then)
{
    QTimer::singleShot(400, [then] {
        QWidget *w = QApplication::activeModalWidget();
        then(w);
    });
}

void AnswerPrompt(const QString &name)
{
    WhenModal([name](QWidget *w) {
        w->findChild<QLineEdit *>(QStringLiteral("editText"))->setText(name);
        Shot(QStringLiteral("prompt"));
        w->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
}

void PickColour(const QColor &c)
{
    WhenModal([c](QWidget *w) {
        auto *dialog = qobject_cast<QColorDialog *>(w);
        if (!dialog)
            return;
        dialog->setCurrentColor(c);
        Shot(QStringLiteral("colour-dialog"));
        dialog->accept();
    });
}

void ChooseCustom(TColorBox *box)
{
    const int custom = box->count() - 1;
    box->setCurrentIndex(custom);
    emit box->activated(custom);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: qv_options_demo <project.mdb> <picture folder>\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(g_out);
    LoadUILanguage(QStringLiteral("English"));
    QFile helpLog(g_out + QStringLiteral("/help-contexts.txt"));
    helpLog.open(QIODevice::WriteOnly | QIODevice::Truncate);
    OptionsSeams().ShowHelp = [&helpLog](QWidget *, int context) {
        helpLog.write(QByteArray::number(context) + "\n");
        helpLog.flush();
        return true;
    };

    TDataHost host;
    TIniSettings ini;
    host.kxIni = &ini;
    kxIni = &ini;
    const QFileInfo project(QString::fromLocal8Bit(argv[1]));
    ini.CurrentProjectDataPath = project.absolutePath() + QLatin1Char('/');
    ini.DirTemplates = ProgramFolder() + QStringLiteral("/Templates");
    ini.DirThemes = ini.DirTemplates + QStringLiteral("/Themes");
    ini.IniFile = g_out + QStringLiteral("/HelpSettings.ini");
    host.ProjectsFolder = g_out + QLatin1Char('/');
    Tdm data(host);
    dm = &data;
    if (!data.OpenProjectDatabase(project.absoluteFilePath(), false)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    LoadProjectFields(host, data);
    // A project made by the sample builder has no output name or help title yet.
    if (host.GetProjectProperty(7).isEmpty())
        host.SetProjectProperty(7, project.completeBaseName());
    if (host.GetProjectProperty(8).isEmpty())
        host.SetProjectProperty(8, QStringLiteral("Welcome to Quorvane"));
    host.fldHelpTitle = host.GetProjectProperty(8);
    SetProjectNameSource([&host] { return host.fldProject; });

    // The WinHelp options.
    QTimer::singleShot(600, [&] {
        auto *d = qobject_cast<TfrmHPJ *>(QApplication::activeModalWidget());
        for (QToolButton *b : {d->btnGS, d->btnCI, d->btnWI, d->btnAS, d->btnCP, d->btnAO}) {
            b->click();
            Shot(QStringLiteral("hpj-") + d->pcNav->currentWidget()->objectName());
            d->btnHelp->click();
        }
        d->btnWI->click();
        AnswerPrompt(QStringLiteral("Second"));
        d->btnAddWindow->click();
        Shot(QStringLiteral("hpj-window-added"));
        PickColour(QColor(0x33, 0x99, 0x66));
        ChooseCustom(d->cobNonscroll);
        Shot(QStringLiteral("hpj-colour-changed"));
        d->btnAO->click();
        d->pcAdvanced->setCurrentIndex(4);
        d->rvAlias->LoadText(QStringLiteral("IDH_START=Welcome\r\nIDH_SETUP=project-parts"), 0, 0);
        d->pcAdvanced->setCurrentIndex(1);
        d->rvConfig->LoadText(QStringLiteral("RegisterRoutine(\"user32\",\"MessageBeep\",\"U\")"), 0, 0);
        Shot(QStringLiteral("hpj-config-typed"));
        d->btnOK->click();
    });
    std::printf("WinHelp options OK: %d\n", ShowWinHelpCompilerOptions(host, data));
    QTimer::singleShot(600, [] {
        auto *d = qobject_cast<TfrmHPJ *>(QApplication::activeModalWidget());
        Shot(QStringLiteral("hpj-again"));
        d->btnCancel->click();
    });
    std::printf("WinHelp options again, cancelled: %d\n", ShowWinHelpCompilerOptions(host, data));

    // The HTML Help options, with the flyover page and its preview on the Popups page.
    host.SetProjectProperty(53, QStringLiteral("Flyover"));
    QTimer::singleShot(900, [&] {
        auto *d = qobject_cast<TfrmHHP *>(QApplication::activeModalWidget());
        for (int i = 0; i < d->pcMain->count(); ++i) {
            d->pcMain->setCurrentIndex(i);
            Shot(QStringLiteral("hhp-") + d->pcMain->currentWidget()->objectName());
            d->btnHelp->click();
        }
        d->pcMain->setCurrentWidget(d->tsW);
        AnswerPrompt(QStringLiteral("Third"));
        d->frmHhpW->btnAddWindow->click();
        d->frmHhpW->fldWindowTitle->setText(QStringLiteral("The third window"));
        PickColour(QColor(0xFF, 0xEE, 0xCC));
        ChooseCustom(d->frmHhpW->cobScroll);
        Shot(QStringLiteral("hhp-window-added"));
        d->pcMain->setCurrentWidget(d->tsAdvanced);
        d->pcAdvanced->setCurrentIndex(0);
        d->rvOptions->LoadText(QStringLiteral("Display compile progress=Yes"), 0, 0);
        Shot(QStringLiteral("hhp-options-typed"));
        d->btnOK->click();
    });
    std::printf("HTML Help options OK: %d\n", ShowHtmlHelpCompilerOptions(host, data));
    QTimer::singleShot(900, [] {
        auto *d = qobject_cast<TfrmHHP *>(QApplication::activeModalWidget());
        Shot(QStringLiteral("hhp-again"));
        d->btnCancel->click();
    });
    std::printf("HTML Help options again, cancelled: %d\n", ShowHtmlHelpCompilerOptions(host, data));

    // Save All's part for the property store.
    data.ds.Edit();
    data.ds.FieldByName(u"Properties").SetAsBytes(host.Props.rvProperties.ToUtf16(true));
    data.ds.Post();
    data.CloseProjectDatabase();
    return 0;
}
