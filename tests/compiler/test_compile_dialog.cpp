// The compile dialog: what OK stores per tab, that it starts exactly one generator, the
// home-page refusal, and the command-line entry points.
#include "CompileFixture.h"
#include "platform/forms/Application.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QImage>
#include <QLabel>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {

// One row of the OK table: arrange prepares the dialog and the host once the dialog exists,
// generator is the single call expected from OK, and check reads what OK stored. Host values set
// in arrange therefore act when OK reads them, not when the form is filled.
struct OkCase {
    const char *name;
    std::function<void(TfrmCompile &, TDataHost &)> arrange;
    const char *generator;
    std::function<void(TfrmCompile &, TDataHost &)> check;
};

} // namespace

TEST_F(CompileTest, OkStoresTheActiveTabsOptionsAndStartsItsGenerator)
{
    const auto tab = [](TfrmCompile &d, QWidget *t) { d.pcNav->setCurrentWidget(t); };
    const OkCase cases[] = {
        {"bare .chm takes the file name", [&](TfrmCompile &d, TDataHost &h) {
             tab(d, d.tsHtmlHelp);
             // Nothing is left of a bare extension, so a name is looked for in fldFilename,
             // fldHelpTitle, fldProject and property 8, in that order. The first two are both
             // filled here to prove that the file name wins; the next three rows clear the sources
             // before their own.
             d.fldChmFileName->setText(".CHM");
             h.fldFilename = "Out";
             h.fldHelpTitle = "Title";
         }, "HtmlHelp0", [](TfrmCompile &d, TDataHost &h) {
             EXPECT_EQ(d.fldChmFileName->text(), "Out");
             EXPECT_EQ(h.GetProjectProperty(7), "Out");
         }},
        {"bare .chm takes the title when there is no file name", [&](TfrmCompile &d, TDataHost &h) {
             tab(d, d.tsHtmlHelp);
             d.fldChmFileName->setText(".chm");
             h.fldFilename.clear();
             h.fldHelpTitle = "Title";
         }, "HtmlHelp0", [](TfrmCompile &d, TDataHost &) { EXPECT_EQ(d.fldChmFileName->text(), "Title"); }},
        {"bare .chm takes the project name next", [&](TfrmCompile &d, TDataHost &h) {
             tab(d, d.tsHtmlHelp);
             d.fldChmFileName->setText(".chm");
             h.fldFilename.clear();
             h.fldHelpTitle.clear();
             h.fldProject = "Proj";
         }, "HtmlHelp0", [](TfrmCompile &d, TDataHost &) { EXPECT_EQ(d.fldChmFileName->text(), "Proj"); }},
        {"bare .chm takes P8 last", [&](TfrmCompile &d, TDataHost &h) {
             tab(d, d.tsHtmlHelp);
             d.fldChmFileName->setText(".chm");
             h.fldFilename.clear();
             h.fldHelpTitle.clear();
             h.fldProject.clear();
             h.SetProjectProperty(8, "Eight");
             // OK also copies this field into property 8, as the next row checks, so both hold
             // Eight and the result does not depend on which step comes first.
             d.fldChmTitle->setText("Eight");
         }, "HtmlHelp0", [](TfrmCompile &d, TDataHost &h) {
             EXPECT_EQ(d.fldChmFileName->text(), "Eight");
             EXPECT_EQ(h.GetProjectProperty(7), "Eight");
         }},
        {"MyHelp.CHM keeps its field, P7 loses the extension", [&](TfrmCompile &d, TDataHost &) {
             tab(d, d.tsHtmlHelp);
             // The extension is matched without case and cut from the stored name, while the field
             // stays as typed. The documentation row below differs: there the field loses its
             // extension as well.
             d.fldChmFileName->setText("MyHelp.CHM");
             d.fldChmTitle->setText("My title");
             d.xbxQuickCompile->setChecked(true);
         }, "HtmlHelp0", [](TfrmCompile &d, TDataHost &h) {
             EXPECT_EQ(d.fldChmFileName->text(), "MyHelp.CHM");
             EXPECT_EQ(h.GetProjectProperty(7), "MyHelp");
             EXPECT_EQ(h.fldFilename, "MyHelp");
             EXPECT_EQ(h.GetProjectProperty(8), "My title");
             EXPECT_EQ(h.fldHelpTitle, "My title");
             EXPECT_EQ(h.GetProjectProperty(46), "Yes") << "quick compile is a Yes/No property";
             EXPECT_EQ(ReadProjectSettingString("Compile_CHM", "DisplayCHMFileAfterCompile", ""), "True");
         }},
        {"a.chm gives a", [&](TfrmCompile &d, TDataHost &) {
             tab(d, d.tsHtmlHelp);
             d.fldChmFileName->setText("a.chm");
         }, "HtmlHelp0", [](TfrmCompile &, TDataHost &h) { EXPECT_EQ(h.GetProjectProperty(7), "a"); }},
        {"WinHelp x.hlp gives x", [&](TfrmCompile &d, TDataHost &) {
             tab(d, d.tsWinHelp);
             // Short names guard the cutting of the extension: x.hlp must leave x, while abcd in
             // the next row is exactly as long as an extension and would become empty if four
             // characters were cut without comparing them.
             d.fldHlpFileName->setText("x.hlp");
             d.xbxHlpCompress->setChecked(true);
         }, "WinHelp", [](TfrmCompile &, TDataHost &h) {
             EXPECT_EQ(h.GetProjectProperty(7), "x");
             EXPECT_EQ(h.GetProjectProperty(71), "Y");
         }},
        {"WinHelp abcd stays", [&](TfrmCompile &d, TDataHost &) {
             tab(d, d.tsWinHelp);
             d.fldHlpFileName->setText("abcd");
         }, "WinHelp", [](TfrmCompile &, TDataHost &h) { EXPECT_EQ(h.GetProjectProperty(7), "abcd"); }},
        {"unticking SSL stores N", [&](TfrmCompile &d, TDataHost &) {
             tab(d, d.tsWebsite);
             // Property 202 takes Y or N, while property 19 takes Yes, so code that reads them has
             // to match the spelling. UseSearchImage is checked in the website dataset, not among
             // the properties.
             d.xbxEnableSSL->setChecked(false);
             d.xbxWebSearch->setChecked(true);
             d.xbxWebFTS->setChecked(true);
         }, "Website", [](TfrmCompile &d, TDataHost &h) {
             EXPECT_EQ(h.GetProjectProperty(202), "N");
             EXPECT_EQ(h.GetProjectProperty(19), "Yes");
             EXPECT_TRUE(d.DataModule().dsWeb.FieldByName("UseSearchImage").AsBoolean());
         }},
        {"ticking SSL stores Y", [&](TfrmCompile &d, TDataHost &) {
             tab(d, d.tsWebsite);
             d.xbxEnableSSL->setChecked(true);
         }, "Website", [](TfrmCompile &, TDataHost &h) { EXPECT_EQ(h.GetProjectProperty(202), "Y"); }},
        {"documentation without a kind falls back to printable", [&](TfrmCompile &d, TDataHost &) {
             tab(d, d.tsDoc);
             // With cbxDocPDF as the chosen box, OK finds no documentation kind it can store, so
             // it writes Print and takes the RTF generator.
             d.cbxDocPDF->setChecked(true);
             d.fldDocFileName->setText("Guide.rtf");
         }, "Rtf", [](TfrmCompile &d, TDataHost &h) {
             EXPECT_EQ(h.GetProjectProperty(48), "Print");
             EXPECT_EQ(d.fldDocFileName->text(), "Guide");
             EXPECT_EQ(h.GetProjectProperty(7), "Guide");
         }},
        {"wxWidgets loses .HTB", [&](TfrmCompile &d, TDataHost &) {
             tab(d, d.tsWxWidgets);
             // A book runs through the same HtmlHelp0 generator as a CHM. The generator reports
             // failure here, which in an HTML Help compile leaves CompileRunning set until Cancel.
             d.fldWxFileName->setText("Book.HTB");
         }, "HtmlHelp0", [](TfrmCompile &d, TDataHost &h) {
             EXPECT_EQ(h.GetProjectProperty(7), "Book");
             EXPECT_FALSE(d.CompileRunning) << "a wxWidgets compile always releases OK";
         }},
        {"Pocket PC version 2.0", [&](TfrmCompile &d, TDataHost &) {
             tab(d, d.tsPocketPC);
             d.rbtnPPCv20->setChecked(true);
         }, "PocketPC", [](TfrmCompile &, TDataHost &h) { EXPECT_EQ(h.GetProjectProperty(99), "2.0"); }},
        {"PDF title goes to the documentation row", [&](TfrmCompile &d, TDataHost &) {
             tab(d, d.tsPDF);
             d.fldPDFTitle->setText("Printed");
         }, "PDF", [](TfrmCompile &d, TDataHost &) {
             EXPECT_EQ(d.DataModule().dsDoc.FieldByName("PDFTitle").AsString(), "Printed");
         }},
    };
    OpenProject();
    for (const OkCase &c : cases) {
        // Each row gets a new dialog, and the comparison with a one-entry list relies on the call
        // list being empty again with it. The host is shared, so properties stored by one row are
        // still there in the next, and a row must set what it depends on.
        MakeDialog();
        c.arrange(*dialog, host);
        dialog->btnOKClick();
        EXPECT_EQ(generators->calls, QStringList{QLatin1String(c.generator)}) << c.name;
        EXPECT_EQ(host.GetProjectProperty(50), "N") << c.name;
        c.check(*dialog, host);
    }
}

TEST_F(CompileTest, EmptyDocumentKindBecomesPrint)
{
    OpenProject();
    // Creating the dialog writes missing defaults back to the project, so the property itself is
    // checked below and not just the box.
    host.SetProjectProperty(48, "");
    MakeDialog();
    EXPECT_EQ(host.GetProjectProperty(48), "Print");
    EXPECT_TRUE(dialog->cbxDocPrintable->isChecked());
    EXPECT_EQ(host.GetProjectProperty(49), "index.html") << "a home page shorter than 2 characters";
}

TEST_F(CompileTest, ASecondOkWhileRunningStartsNothingAndOnlySuccessCloses)
{
    OpenProject();
    // The hook presses OK from inside the running generator, as a second click handled during a
    // compile would. CompileRunning must therefore be set before the generator is called;
    // otherwise the calls would nest without end.
    generators->during = [](TfrmCompile &d) { d.btnOKClick(); };
    dialog->btnOKClick();
    EXPECT_EQ(generators->calls.size(), 1);
    EXPECT_TRUE(dialog->CompileRunning) << "a failed compile keeps OK disabled until Cancel";
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    dialog->btnOKClick();
    EXPECT_EQ(generators->calls.size(), 1);
    EXPECT_NE(dialog->result(), QDialog::Accepted);

    MakeDialog();
    generators->result = true;
    dialog->btnOKClick();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(CompileTest, HtmlHelpOkLogsTheRegistryStepAndAsksNothing)
{
    OpenProject();
    LogCapture log;
    AnswererScope answers; // any box would fail the test
    dialog->btnOKClick();
    const QStringList expected{"Compile - OK clicked", "Saved Project Properties", "Checking registry restrictions",
                               "Finished Restriction checks", "Ready to begin CHM compile"};
    // The loop looks for the expected texts as a subsequence: other lines may stand between them,
    // but at advances only when the next text in order turns up. If Saved Project Properties were
    // logged before OK clicked, it would be passed over and at would stop at 1.
    int at = 0;
    for (const QString &line : log.Lines())
        if (at < expected.size() && line.contains(expected[at]))
            ++at;
    EXPECT_EQ(at, expected.size()) << "in this order";
}

TEST_F(CompileTest, DefaultGeneratorsLogAndFail)
{
    OpenProject();
    // The base class replaces the recording generators, so OK reaches its default PDF call, which
    // writes a log line and reports failure; the dialog must then stay unaccepted.
    dialog->Generators = std::make_shared<TCompileGenerators>();
    LogCapture log;
    dialog->pcNav->setCurrentWidget(dialog->tsPDF);
    dialog->btnOKClick();
    EXPECT_TRUE(log.Contains("CompilePDFMay2005: this output cannot be compiled yet"));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

TEST_F(CompileTest, HomePageIndexClashesWithAPageCalledIndex)
{
    // INDEX in the topic and Index in the file name differ in case, so the part before the dot has
    // to be compared without case.
    OpenProject("INSERT INTO Topics (Title, ContextString, PageType) VALUES ('Start', 'INDEX', 'T');");
    const QString before = host.GetProjectProperty(198);
    {
        AnswererScope answers;
        answers->ExpectBox("You have a Topic with a Context String of \"Index\"", IDOK, "Warning");
        dialog->pcNav->setCurrentWidget(dialog->tsWebsite);
        dialog->fldWebsiteHomePage->setText("Index.htm");
        dialog->xbxAppleMAC->setChecked(true);
        dialog->btnOKClick();
    }
    EXPECT_TRUE(generators->calls.isEmpty());
    // The refusal has to come before the options are stored: property 198 is compared with its
    // value from before the click, and the home page in 49 must not have become the refused name.
    EXPECT_EQ(host.GetProjectProperty(198), before) << "nothing is stored";
    EXPECT_NE(host.GetProjectProperty(49), "Index.htm");
    EXPECT_FALSE(dialog->CompileRunning);
    EXPECT_TRUE(dialog->btnOK->isEnabled());

    dialog->fldWebsiteHomePage->setText("index");
    dialog->btnOKClick();
    EXPECT_EQ(generators->calls, QStringList{"Website"}) << "without a dot the check passes";
}

TEST_F(CompileTest, APageNumberPlaceThatCannotBeStoredReachesTheAuthor)
{
    OpenProject();
    // The trigger fires for an updated row, so with an empty table nothing would be refused and
    // the test would prove nothing.
    ASSERT_FALSE(dmod->dsDoc.IsEmpty());
    // The documentation options refuse every change, as a full disk or a locked file would.
    dmod->db.ExecuteScript(QStringLiteral("CREATE TRIGGER RefuseDoc BEFORE UPDATE ON Documentation "
                                          "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
    auto *app = TApplication::Instance();
    ASSERT_NE(app, nullptr);
    const auto saved = app->OnException();
    QStringList told;
    // The database error must arrive here once per click and carry its own text. The list is
    // emptied for each button so that the first report cannot stand in for the second.
    app->SetOnException([&](QObject *, const std::exception &e) { told << QString::fromUtf8(e.what()); });
    dialog->pcNav->setCurrentWidget(dialog->tsDoc);
    dialog->show();
    dialog->activateWindow();
    // A widget gets the keyboard focus only in an active window, and setFocus() below needs that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    for (QRadioButton *place : {dialog->cbxPNHeader, dialog->cbxPNFooter}) {
        told.clear();
        place->setFocus();
        place->click();
        EXPECT_EQ(told.size(), 1) << qPrintable(place->objectName());
        EXPECT_TRUE(told.value(0).contains("disk is full")) << qPrintable(told.value(0));
        // Cancel drops the change that was refused, so that the footer button starts from the
        // stored row.
        dmod->dsDoc.Cancel();
    }
    app->SetOnException(saved);
}

TEST_F(CompileTest, CommandLineTargetSelectsItsTabAndOkRunsIt)
{
    OpenProject();
    // An unknown target is turned down and leaves CommandLineTarget empty, which
    // RunCommandLineCompile takes as nothing to do. A known one is matched without case and kept
    // in lower case, so RTF becomes rtf.
    EXPECT_FALSE(dialog->SelectCommandLineTarget("ebook"));
    EXPECT_TRUE(dialog->CommandLineTarget.isEmpty());
    EXPECT_FALSE(dialog->RunCommandLineCompile()) << "nothing pending without a target";
    ASSERT_TRUE(dialog->SelectCommandLineTarget("RTF"));
    EXPECT_EQ(dialog->CommandLineTarget, "rtf");
    EXPECT_EQ(dialog->pcNav->currentWidget(), dialog->tsDoc);
    EXPECT_TRUE(dialog->btnDoc->isChecked());
    EXPECT_FALSE(dialog->btnHtmlHelp->isChecked());
    // The documentation tab serves more than one kind, so the target must tick the RTF box as
    // well; OK then stores RTF in property 48, where no kind would give Print.
    EXPECT_TRUE(dialog->cbxDocRtf->isChecked());
    generators->result = true;
    EXPECT_TRUE(dialog->RunCommandLineCompile());
    EXPECT_EQ(generators->calls, QStringList{"Rtf"});
    EXPECT_EQ(host.GetProjectProperty(48), "RTF");
    EXPECT_EQ(dialog->ActiveTarget(), "rtf");

    // Shown modally, the dialog presses OK itself and closes when the output was made.
    MakeDialog();
    generators->result = true;
    dialog->SelectCommandLineTarget("pocketpc");
    // With the dialog as its context, this timer is dropped if the dialog is destroyed first. If
    // it does fire, exec() returns Rejected and the next check fails.
    QTimer::singleShot(10000, dialog.get(), &QDialog::reject); // never hang the run
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_EQ(generators->calls, QStringList{"PocketPC"});
}

TEST_F(CompileTest, FormCreateFillsFromPropertiesAndHidesTranslationsWithoutALanguage)
{
    OpenProject();
    host.SetProjectProperty(7, "Help");
    host.SetProjectProperty(50, "Y");
    host.SetProjectProperty(58, "Y");
    host.SetProjectProperty(205, "N");
    host.fldTrLanguage.clear();
    MakeDialog();
    // Property 7 holds the bare name, and the four file name fields add the extension of their own
    // output, so Help shows as Help.chm, Help.hlp, Help.htb and Help.htm.
    EXPECT_EQ(dialog->fldChmFileName->text(), "Help.chm");
    EXPECT_EQ(dialog->fldHlpFileName->text(), "Help.hlp");
    EXPECT_EQ(dialog->fldWxFileName->text(), "Help.htb");
    EXPECT_EQ(dialog->fldPocketPCFileName->text(), "Help.htm");
    EXPECT_TRUE(dialog->xbxAutoBrowse->isChecked());
    EXPECT_FALSE(dialog->xbxFlyoverPopups->isChecked());
    EXPECT_FALSE(dialog->xbxCompileTr->isChecked()) << "no translation language: P50 is ignored";
    // isHidden() is asked because isVisible() is false for every child of a dialog that has not
    // been shown, whether or not the panel itself was hidden.
    EXPECT_TRUE(dialog->pnlTr->isHidden());
    EXPECT_TRUE(dialog->CommandLineTarget.isEmpty());

    host.fldTrLanguage = "German";
    MakeDialog();
    EXPECT_TRUE(dialog->xbxCompileTr->isChecked());
    EXPECT_EQ(dialog->labLanguage->text(), "German");
    dialog->xbxCompileTr->click();
    EXPECT_EQ(host.GetProjectProperty(50), "N");
    EXPECT_TRUE(dialog->xbxCopyHtmlFilesTo->isEnabled());
    dialog->xbxAutoBrowse->click();
    EXPECT_EQ(host.GetProjectProperty(58), "N");
}

TEST_F(CompileTest, CaptionsComeFromTheUITextTable)
{
    OpenProject();
    EXPECT_EQ(dialog->windowTitle(), "Compile");
    const std::pair<QAbstractButton *, const char *> captions[] = {
        // The button reads what its tab and the menus say.
        {dialog->btnPocketPC, "Windows Mobile"},
        {dialog->xbxUseIntCharset, "Use International Character Set"},
        {dialog->xbxWxUseIntCharset, "Use International Character Set"},
        {dialog->cbxPNHeader, "Show in Header"},
        {dialog->cbxPNFooter, "Show in Footer"},
        {dialog->xbxCopyWxFileTo, "Copy Compiled files to..."},
        {dialog->xbxCopyHtmlFilesTo, "Copy Compiled files to..."},
        {dialog->xbxWebContents, "Include Contents Tab"},
        {dialog->xbxWebIndex, "Include Index Tab"},
        {dialog->xbxWebSearch, "Include Search Tab"},
        {dialog->xbxEnableSSL, "Allow access to this site via SSL"},
    };
    for (const auto &[control, caption] : captions)
        EXPECT_EQ(control->text(), QLatin1String(caption)) << qPrintable(control->objectName());
    for (QToolButton *b : {dialog->btnShowHtml, dialog->btnShowWinHelp, dialog->btnShowWx})
        EXPECT_EQ(b->toolTip(), "Show/Hide Copy options") << qPrintable(b->objectName());
    EXPECT_EQ(dialog->labHHFilename->text(), "File name:");
    EXPECT_EQ(dialog->xbxWxQuickCompile->text(), dialog->xbxQuickCompile->text());
    EXPECT_EQ(dialog->btnDocOptions->text(), "&Documentation Options");
    EXPECT_TRUE(dialog->cbxDocPDF->isHidden());

    // With QV_SHOT_DIR set (run under a real display), each tab is saved as a picture.
    const QString shots = qEnvironmentVariable("QV_SHOT_DIR");
    // The caption checks are complete at this point, so a run without the variable skips the
    // pictures and still tests the texts.
    if (shots.isEmpty())
        return;
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // The whole screen too: the dialog is a real window of the display.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(shots + "/screen.png"));
    for (const char *target : {"winhelp", "htmlhelp", "website", "rtf", "pdf", "pocketpc", "wxwidgets"}) {
        dialog->SelectCommandLineTarget(QLatin1String(target));
        // Events are processed so that the tab change has taken effect on the screen before the
        // picture is taken.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(shots + "/compile-" + QLatin1String(target) + ".png"));
    }
}
