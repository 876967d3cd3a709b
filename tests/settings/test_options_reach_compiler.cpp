// What the options dialogs store is what the compilers write: the HTML Help project file
// of the HTML Help driver and the WinHelp project file.
#include "OptionsFixture.h"

#include "compiler/qv_HtmlHelpCompile.h"
#include "compiler/qv_WinHelp.h"

#include <QLocale>

using namespace qv;
using namespace qv::test;

namespace {

class ReachCompilerTest : public OptionsTest {
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        QLocale::setDefault(QLocale::c());
        const QString folder = Dir() + "/compiler";
        QDir().mkpath(folder);
        QFile f(folder + "/chmcmd");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        host.SetProjectProperty(32, folder);
        host.SetProjectProperty(7, "MyHelp");
        host.SetProjectProperty(53, "Html");
        host.fldProject = host.fldFilename = "MyHelp";
        host.ini.IniFile = PathOf("HelpSettings.ini");
        host.ini.DirWinHelp = host.ini.CurrentProjectDataPath + "WinHelp";
        QDir().mkpath(host.ini.DirWinHelp);
    }
    void TearDown() override
    {
        SetHtmlCompileSeams({});
        QLocale::setDefault(QLocale::system());
        OptionsTest::TearDown();
    }
    QStringList HhpLines()
    {
        dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
        dialog->fldChmFileName->setText("MyHelp.chm");
        dialog->xbxCompileTr->setChecked(false);
        THtmlCompileSeams seams;
        seams.Now = [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4)); };
        seams.Wait = [](int) {};
        seams.PageLoop = [](THtmlHelpRun &run) {
            run.AddPageListLines("Welcome", 10);
            return THtmlPhaseResult::Ok;
        };
        seams.PopupPhases = [](THtmlHelpRun &) { return THtmlPhaseResult::Ok; };
        seams.ContentsAndIndex = [](THtmlHelpRun &) { return THtmlPhaseResult::Ok; };
        // The compiled-help stage runs chmcmd and removes the project files these tests read.
        seams.CompileAndShow = [](THtmlHelpRun &) { return THtmlPhaseResult::Ok; };
        SetHtmlCompileSeams(seams);
        EXPECT_TRUE(CompileHtmlHelpDriver(*dialog, 0));
        QFile f(host.ini.DirHtmlHelp + "/MyHelp.hhp");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromLatin1(f.readAll()).split("\r\n");
    }
};

} // namespace

TEST_F(ReachCompilerTest, HtmlHelpProjectFileHoldsTheTypedOptionsLanguageAndSecondWindow)
{
    {
        auto d = MakeHhp();
        AnswerPrompt("Second");
        d->frmHhpW->btnAddWindowClick();
        d->frmHhpW->fldWindowTitle->setText("The second one");
        d->frmHhpW->fldWidth->setValue(640);
        d->frmHhpG->cmbLanguage->setCurrentText("German (Germany)");
        d->rvOptions->LoadText(QStringLiteral("Display compile notes=Yes"), 0, 0);
        d->btnOKClick();
        ASSERT_EQ(d->result(), mrOk);
    }
    ASSERT_EQ(host.GetProjectProperty(65), "German (Germany)");
    const QStringList l = HhpLines();
    const int options = int(l.indexOf("[OPTIONS]")), windows = int(l.indexOf("[WINDOWS]"));
    ASSERT_GE(options, 0);
    ASSERT_GT(windows, options);
    const QStringList optionLines = l.mid(options, windows - options);
    EXPECT_TRUE(optionLines.contains("Display compile notes=Yes"));
    EXPECT_TRUE(optionLines.contains("Language=0x0407 German (Germany)"));
    EXPECT_TRUE(std::any_of(l.begin() + windows, l.end(),
                            [](const QString &s) { return s.startsWith("Second=\"The second one\"") && s.contains(",640,"); }))
        << l.join("\n").toStdString();
}

TEST_F(ReachCompilerTest, WinHelpProjectFileHoldsTheTypedAliasAndConfigLines)
{
    {
        auto d = MakeHpj();
        d->rvAlias->LoadText(QStringLiteral("IDH_START=Welcome"), 0, 0);
        d->rvConfig->LoadText(QStringLiteral("RegisterRoutine(\"x\",\"y\",\"\")"), 0, 0);
        d->cbxCharSet->setCurrentText("RUSSIAN");
        d->btnOKClick();
        ASSERT_EQ(d->result(), mrOk);
    }
    dialog->pcNav->setCurrentWidget(dialog->tsWinHelp);
    TWinHelpCompile g(*dialog);
    g.ProductTitle = "Quorvane";
    g.OutFolder = host.ini.DirWinHelp;
    g.Base = "MyHelp";
    ASSERT_TRUE(g.H32CreateProjectFile());
    g.H32FinishProjectFile();
    const QStringList &l = g.HpjLines;
    const int config = int(l.indexOf("[CONFIG]")), alias = int(l.indexOf("[ALIAS]"));
    ASSERT_GE(config, 0);
    ASSERT_GT(alias, config);
    EXPECT_TRUE(l.mid(config, alias - config).contains("RegisterRoutine(\"x\",\"y\",\"\")"));
    EXPECT_EQ(l.value(alias + 1), "IDH_START=Welcome");
    EXPECT_TRUE(l.contains("CHARSET=204"));
    EXPECT_TRUE(l.contains("TITLE=My Help"));
}
