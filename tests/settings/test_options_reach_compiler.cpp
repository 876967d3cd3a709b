// What the options dialogs store is what the compilers write: the HTML Help project file
// of the HTML Help driver and the WinHelp project file.
#include "OptionsFixture.h"

#include "RequireTool.h"
#include "compiler/qv_HtmlHelpCompile.h"
#include "compiler/qv_WinHelp.h"
#include "platform/chm/Chm.h"
#include "platform/system/Process.h"

#include <QLocale>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {

// Each test first stores options through a dialog and then has a compiler write its project file,
// so what is checked is the whole path from typed value to output line.
class ReachCompilerTest : public OptionsTest {
protected:
    // The base fixture goes first because Dir(), host and the ini paths used below come from it.
    // The C locale keeps text formatted with the default locale the same on every machine.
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
        // A file newly created by QFile has no execute permission, so it is granted here.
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
        // The seams are held outside the fixture and would carry over into the next test. One of
        // them captures the fixture itself, so it has to be dropped before the fixture goes.
        SetHtmlCompileSeams({});
        QLocale::setDefault(QLocale::system());
        OptionsTest::TearDown();
    }
    // Runs the HTML Help driver with its phases stubbed and returns the project file it leaves
    // behind. Call it after the options dialog has been accepted, since it reads what was stored.
    // The checks inside are EXPECT because ASSERT can't be used in a function that returns a
    // value.
    QStringList HhpLines()
    {
        dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
        dialog->fldChmFileName->setText("MyHelp.chm");
        dialog->xbxCompileTr->setChecked(false);
        THtmlCompileSeams seams;
        // A fixed clock, so nothing written from the time differs between runs.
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
        // The answer must be waiting before the click, which asks for the new window's name.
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
    // A missing section gives -1. The two assertions below rule that out and fix the order, which
    // keeps the slice length positive and the iterator offset valid.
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
    // The project file is built without running the whole WinHelp compile, so the title, folder
    // and base name are filled in by hand before the create and finish steps, in that order.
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
    // The typed line must stand directly under the section header. If the header were the last
    // line, value() would give an empty string and the check would simply fail.
    EXPECT_EQ(l.value(alias + 1), "IDH_START=Welcome");
    EXPECT_TRUE(l.contains("CHARSET=204"));
    EXPECT_TRUE(l.contains("TITLE=My Help"));
}

namespace {
// The second window as the author makes it on the windows page: Custom Button 1 ticked with
// its caption and a picked page, and a picked default topic.
void MakeSecondWindow(TfrmHHP &d)
{
    TfrmHhpW &w = *d.frmHhpW;
    w.btnAddWindowClick();
    w.fldWindowTitle->setText("Second window");
    w.grpButton1->click();
    w.fldButton1Caption->setText("Go");
    // The order of these two clicks matters: each takes the next queued topic, so with Welcome and
    // Setup_page queued the button gets Welcome and the default topic gets Setup_page.
    w.btnButton1Url->click();
    w.btnWinDefaultTopic->click();
    w.btnWLocate->click();
    w.xbxWSMaxBox->click();
}
} // namespace

TEST_F(ReachCompilerTest, SecondWindowLineCarriesItsCustomButtonAndDefaultTopic)
{
    // Declared outside the dialog's block because the picker lambda holds it by reference and the
    // test later checks that both topics were used up.
    QStringList picks{"Welcome", "Setup_page"};
    OptionsSeams().PickTopic = [&picks](QWidget *, QString &cs, const QString &) {
        cs = picks.takeFirst();
        return true;
    };
    {
        auto d = MakeHhp();
        AnswerPrompt("Second");
        MakeSecondWindow(*d);
        // Switching back to Main saves the second window's row.
        d->frmHhpW->cmbWindows->setCurrentText("Main");
        d->frmHhpW->cmbWindowsChange();
        d->btnOKClick();
        ASSERT_EQ(d->result(), mrOk);
    }
    EXPECT_TRUE(picks.isEmpty());
    // Checks the stored row before compiling, so a failure here points to the dialog and not to
    // the project file writer.
    ASSERT_TRUE(LocateWindow(dmod->dsW, "Second"));
    const QStringList l = HhpLines();
    const auto second = std::find_if(l.begin(), l.end(), [](const QString &s) { return s.startsWith("Second="); });
    ASSERT_NE(second, l.end()) << l.join("\n").toStdString();
    // Title, contents, index, default topic, home, jump 1 page and caption, jump 2 page and caption.
    EXPECT_TRUE(second->startsWith(R"(Second="Second window","","","Setup_page.htm","","Welcome.htm","Go","","",)"))
        << second->toStdString();
    // The button bits: Jump1 (0x40000) and Locate (0x800) on top of a new window's buttons.
    const QStringList parts = second->split(',');
    // Splitting on commas works because neither title nor caption contains one. Fields 0 to 8 are
    // those matched above, from title to jump 2 caption; two more follow, so the button bits are
    // field 11.
    ASSERT_GE(parts.size(), 12);
    bool ok = false;
    const uint buttons = parts.value(11).toUInt(&ok, 16);
    ASSERT_TRUE(ok) << parts.value(11).toStdString();
    EXPECT_EQ(buttons & 0x40000, 0x40000u);
    EXPECT_EQ(buttons & 0x800, 0x800u);
    // Custom Button 2 was never ticked, so its bit must stay clear.
    EXPECT_EQ(buttons & 0x80000, 0u);
}

TEST_F(ReachCompilerTest, RealChmcmdCompilesTheProjectWithTheSecondWindow)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    QStringList picks{"Welcome", "Setup_page"};
    OptionsSeams().PickTopic = [&picks](QWidget *, QString &cs, const QString &) {
        cs = picks.takeFirst();
        return true;
    };
    {
        auto d = MakeHhp();
        AnswerPrompt("Second");
        MakeSecondWindow(*d);
        // Unlike the test before, OK is pressed while the second window is still the one shown.
        d->btnOKClick();
        ASSERT_EQ(d->result(), mrOk);
    }
    host.SetProjectProperty(32, QFileInfo(chmcmd).absolutePath());
    dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
    dialog->fldChmFileName->setText("MyHelp.chm");
    dialog->xbxCompileTr->setChecked(false);
    dialog->xbxDisplayCHMAfterCompile->setChecked(false);
    THtmlCompileSeams seams;
    seams.Wait = [](int) {};
    // Small page files stand in for the page writer, which has tests of its own.
    seams.PageLoop = [this](THtmlHelpRun &run) {
        for (const auto &[cs, id] : {std::pair<const char *, int>{"Welcome", 10}, {"Setup_page", 20}}) {
            QFile f(run.OutputFolder + "/" + cs + run.Ext);
            // The file name must agree with the listed page: Welcome plus the run's extension
            // gives Welcome.htm, looked up later as /Welcome.htm.
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray("<html><head><title>") + cs + "</title></head><body>" + cs + "</body></html>");
            run.AddPageListLines(QLatin1String(cs), id);
        }
        return THtmlPhaseResult::Ok;
    };
    SetHtmlCompileSeams(seams);
    SetShellOpenHook([](const QString &) { return true; });
    // The result is kept and asserted only after the shell hook is reset, since a failing ASSERT
    // leaves the test at once and would skip the reset.
    const bool compiled = CompileHtmlHelpDriver(*dialog, 0);
    SetShellOpenHook({});
    ASSERT_TRUE(compiled);
    const QString chm = host.ini.DirHtmlHelp + "/MyHelp.chm";
    ChmFile file(chm);
    const QStringList entries = file.Entries();
    EXPECT_TRUE(entries.contains("/Welcome.htm")) << entries.join(' ').toStdString();
    EXPECT_TRUE(entries.contains("/Setup_page.htm"));
    // The window definitions travel inside the compiled file.
    EXPECT_TRUE(file.Read("/#WINDOWS").size() > 0) << entries.join(' ').toStdString();
}
