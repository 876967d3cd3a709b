// The WinHelp import wizard in the real main window: the source step's checks and proposals,
// the decompiler through a stand-in script, the import of a hand-made source set and of the
// Welcome sample's sources written by our own WinHelp generator.

#include "ProjectFixture.h"
#include "WelcomeSources.h"
#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Progress.h"
#include "import/qv_ImportWinHelp.h"
#include "mainwindow/import/qv_MainImport.h"
#include "mainwindow/qv_CommandForms.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Log.h"
#include "platform/system/Paths.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QLineEdit>
#include <QStackedWidget>

using namespace qv;

namespace {

// Drives the WinHelp wizard as an object, without its menu command: ChooseHpj or ChooseHlp sets
// the source, the first btnNextClick() checks it and moves to step 1 with proposed project
// details, and the second one performs the import. The fixture writes small source sets into the
// test's folder, composed of this RTF header and the pages built by Page(). For .hlp files it
// registers a shell script as the external command, which records how it was called. Results are
// read from the project database by SQL, from the captured log and from the wizard's fields;
// expected message boxes are queued before the click that raises them.
const char *const kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                            "{\\colortbl;\\red0\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}";

// Builds one topic as WinHelp sources hold it: footnotes marked #, $ and K for context string,
// title and keywords, then the text, then a page break that ends the topic. With `region` the
// title also stands first in a \keepn paragraph, which WinHelp shows as the non-scrolling region.
// The text goes in unescaped, so callers can pass RTF such as jumps.
QByteArray Page(const char *cs, const char *title, const char *keywords, const char *text, bool region = false)
{
    QByteArray p = region ? QByteArray("\\pard\\plain\\keepn ") + title + "\\par \\pard\\plain" : QByteArray("\\pard\\plain");
    p += QByteArray("{\\up #}{\\footnote\\pard\\plain{\\up #} ") + cs + "}{\\up $}{\\footnote\\pard\\plain{\\up $} " + title + "}";
    // Leaving the K footnote out matters: a page with neither keywords nor a region is imported as
    // a popup, as IDH_POP is, while IDH_TWO has no keywords but a region and stays a topic.
    if (*keywords)
        p += QByteArray("{\\up K}{\\footnote\\pard\\plain{\\up K} ") + keywords + "}";
    return p + " " + text + "\\par \\page\r\n";
}

// Supplies the wizard tests with a main window, source files and the script. The settings are
// reached through the window, so Shown() has to come before anything that reads or writes them.
class WinHelpWizardTest : public qv::test::ProjectTest {
protected:
    // The hook answers every request to open help with success, so no viewer starts during a test.
    // It is set after the base class is ready and cleared before that class is torn down.
    void SetUp() override
    {
        ProjectTest::SetUp();
        SetHelpOpener([](const QString &, int) { return true; });
    }
    void TearDown() override
    {
        SetHelpOpener({});
        ProjectTest::TearDown();
    }
    // Points the window at a template folder inside the test's own, because the second step of the
    // wizard makes its project from that template.
    TfrmMain &Shown()
    {
        TfrmMain &f = CreateShown();
        const QString templates = Dir() + QStringLiteral("/templates");
        QDir().mkpath(templates);
        EXPECT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"),
                                templates + QStringLiteral("/MasterDatabase.mdb")));
        f.Settings.SetDirTemplates(templates);
        return f;
    }
    // Reads the path through the global main form, which must therefore exist already.
    QString Settings() { return frm->kxIni->IniFile; }
    // The ASSERT leaves only this helper: a file that cannot be opened marks the test as failed,
    // but the caller runs on.
    static void Write(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A project file with two topic files, a contents file and a picture in "..\Images";
    // `pages` more plain topics at the end of the first topic file.
    QString WriteSourceSet(const QString &folder, int pages = 0)
    {
        // BMROOT points one level up, so the picture has to lie beside the source folder. [MAP]
        // numbers only IDH_ONE and IDH_TWO; the other pages show what happens without a number.
        Write(folder + QStringLiteral("/Guide.hpj"),
              "[OPTIONS]\r\nTITLE=Fixture Guide\r\nHLP=C:\\x\\Guide.HLP\r\nBMROOT=..\\Images\r\n"
              "[FILES]\r\na.rtf\r\nb.rtf\r\n\r\n[MAP]\r\nIDH_ONE 100\r\nIDH_TWO 200\r\n");
        // IDH_TWO gets a region in place of keywords, which keeps it a topic.
        QByteArray a = QByteArray(kHeader) + "\r\n" + Page("IDH_ONE", "One", "alpha", "Page one text") +
                       Page("IDH_TWO", "Two", "", "Body of two", true);
        // Only the context strings are made unique, IDH_MORE0, IDH_MORE1 and so on; title and
        // keyword repeat.
        for (int i = 0; i < pages; ++i)
            a += Page(QByteArray("IDH_MORE") + QByteArray::number(i), "More", "more", "More text");
        Write(folder + QStringLiteral("/a.rtf"), a + "}");
        // The popup stands between two topics, so a page of the other kind is read in the middle
        // of a file.
        Write(folder + QStringLiteral("/b.rtf"), QByteArray(kHeader) + Page("IDH_THREE", "Three", "gamma", "Three body") +
                                                    Page("IDH_POP", "Pop", "", "Popup text") +
                                                    Page("IDH_FOUR", "Four", "delta", "Four body") + "}");
        // The contents file leaves out IDH_FOUR, renames Three to "Three entry" and gives Two a
        // window after ">". These cover an unlisted page, a title taken from the contents file and
        // a target with a window name.
        Write(folder + QStringLiteral("/Guide.cnt"),
              ":Base Guide.hlp\r\n1 Book\r\n2 One=IDH_ONE\r\n2 Two=IDH_TWO>Main\r\n1 Three entry=IDH_THREE\r\n");
        Write(QFileInfo(folder).absolutePath() + QStringLiteral("/Images/logo.bmp"), "BM fixture picture");
        return folder + QStringLiteral("/Guide.hpj");
    }
    // The decompiler's stand-in: records its arguments and working folder, and writes the
    // source set there when it was called as the decompiler is.
    QString WriteStandIn(bool writesOutput)
    {
        // The set is prepared in a folder of its own; the script only copies it from there.
        const QString set = Dir() + QStringLiteral("/decompiled/src");
        WriteSourceSet(set);
        // The script copies the files of this one folder, so the picture, which WriteSourceSet
        // puts next door, is needed inside it as well.
        QFile::copy(Dir() + QStringLiteral("/decompiled/Images/logo.bmp"), set + QStringLiteral("/logo.bmp"));
        QFile::remove(set + QStringLiteral("/Guide.cnt")); // the contents file lies beside the .hlp
        const QString script = Dir() + QStringLiteral("/helpdeco.sh");
        QByteArray text = "#!/bin/sh\nprintf '%s|' \"$@\" > '" + record.toUtf8() + "'\npwd -P >> '" + record.toUtf8() + "'\n";
        // The copy is made only if the second argument is /y, and it goes to the current folder; a
        // call with other arguments or from another folder therefore leaves the wizard without the
        // files it expects. Without `writesOutput` the script does nothing but record.
        if (writesOutput)
            text += "[ \"$2\" = /y ] && cp '" + set.toUtf8() + "'/* .\n";
        Write(script, text);
        // Without the execute right the file could not be started as a program.
        QFile(script).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // This setting is how the wizard learns of the command; a test that leaves it out gets the
        // "not found" message.
        WriteIniString(Settings(), QStringLiteral("Preferences"), QStringLiteral("WinHelpDecompiler"), script);
        return script;
    }
    // An empty result means the script never ran, since a run always leaves its arguments.
    // Trimming removes the line end that pwd writes.
    QString Record()
    {
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
    // Asks whatever project is open at the moment of the call, so after a refused import it would
    // still read the earlier one.
    QString Q(const QString &sql) { return Sqlite(dm->CurrentProjectFile(), sql); }
    // The contents tree as "title(children)" in tree order.
    QString Tree(const QString &file)
    {
        // Walks down from the rows with ParentID 0 and sorts by a path of Sequence numbers.
        // Padding to five digits makes the text order equal the number order, so 00002 comes
        // before 00010. A child gets two spaces in front whatever its depth: "Book/  One/Three" is
        // One inside Book, and Three at the top.
        return Sqlite(file, QStringLiteral(
            "with recursive t(id, path, title) as (select ID, printf('%05d', Sequence), Title from Topics where ParentID = 0 "
            "union all select c.ID, t.path || '.' || printf('%05d', c.Sequence), '  ' || c.Title from Topics c join t on c.ParentID = t.id) "
            "select group_concat(title, '/') from (select title from t order by path)"));
    }
    // Initialised while the fixture is constructed, before SetUp, so Dir() has to work that early.
    QString record = Dir() + QStringLiteral("/standin.txt");
};

// Goes through the refusals one after another on the same wizard, which has to stay on step 0
// until a file that exists is chosen.
TEST_F(WinHelpWizardTest, SourceStepRefusesEmptyAndMissingFilesAndKeepsOneSource)
{
    TfrmMain &f = Shown();
    TfrmImportWinHelp w(ImportHost(f), &f);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("WinHelp Import Wizard"));
    EXPECT_EQ(w.labSubtitle->text(), QStringLiteral("1. Select your source, .HPJ file, if you have it, or decompile your .HLP file"));
    EXPECT_FALSE(w.btnPrevious->isEnabled());
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Please select a help file to Import."), IDOK);
    w.btnNextClick();
    const QString missing = Dir() + QStringLiteral("/none/Guide.hpj");
    // Set directly in the field, as if typed, so the check on Next is tested apart from ChooseHpj.
    w.fldHPJ->setText(missing);
    answers->ExpectBox(QStringLiteral("The following file does not exist. Please select an existing file: ") + missing, IDOK);
    w.btnNextClick();
    // Choosing one kind of source empties the field of the other. The message that follows names
    // the .hlp, which shows that the old .hpj path is no longer looked at.
    w.ChooseHlp(Dir() + QStringLiteral("/missing.hlp"));
    EXPECT_TRUE(w.fldHPJ->text().isEmpty());
    answers->ExpectBox(QStringLiteral("existing file: ") + Dir() + QStringLiteral("/missing.hlp"), IDOK);
    w.btnNextClick();
    EXPECT_EQ(w.Step(), 0);

    const QString hpj = WriteSourceSet(Dir() + QStringLiteral("/src"));
    w.ChooseHpj(hpj);
    EXPECT_TRUE(w.fldHLP->text().isEmpty());
    // Each kind has its own last-used entry, and choosing is enough to store it: the .hlp path was
    // remembered although that file does not exist.
    EXPECT_EQ(ReadIniString(Settings(), QStringLiteral("LastUsed"), QStringLiteral("LastImportedWinHelpHPJFile"), QString()), hpj);
    EXPECT_EQ(ReadIniString(Settings(), QStringLiteral("LastUsed"), QStringLiteral("LastImportedWinHelpHLPFile"), QString()),
              Dir() + QStringLiteral("/missing.hlp"));
    w.btnNextClick();
    ASSERT_EQ(w.Step(), 1);
    EXPECT_EQ(w.labSubtitle->text(), QStringLiteral("2. Enter your new Project details"));
    EXPECT_EQ(w.btnNext->text(), QStringLiteral("&Finish"));
    EXPECT_TRUE(w.btnPrevious->isEnabled());
}

TEST_F(WinHelpWizardTest, ProposalsComeFromTheProjectFile)
{
    TfrmMain &f = Shown();
    const struct {
        const char *file, *options, *name, *title;
    } cases[] = {
        {"a/Guide.hpj", "HLP=C:\\x\\Guide.HLP\r\nTITLE=The Guide\r\n", "Guide", "The Guide"},
        {"b/Other.hpj", "HLP=Book.hlp\r\n", "Book", ""},
        {"c/Manual.hpj", "TITLE=Manual\r\n", "Manual", "Manual"},
        {"d/Deep.hpj", "HLP=..\\out\\Deeper.Hlp\r\nTITLE=T\r\n", "Deeper", "T"},
    };
    for (const auto &c : cases) {
        const QString file = Dir() + QLatin1Char('/') + QLatin1String(c.file);
        Write(file, QByteArray("[OPTIONS]\r\n") + c.options + "[FILES]\r\nx.rtf\r\n");
        // A new wizard for each case, so no field can keep a proposal from the case before.
        TfrmImportWinHelp w(ImportHost(f), &f);
        w.ChooseHpj(file);
        w.btnNextClick();
        ASSERT_EQ(w.Step(), 1) << c.file;
        EXPECT_EQ(w.NewProject->fldProjectName->text(), QLatin1String(c.name)) << c.file;
        EXPECT_EQ(w.NewProject->fldTitle->text(), QLatin1String(c.title)) << c.file;
        // For a project file the proposed folder is the one it lies in.
        EXPECT_EQ(w.NewProject->fldProjectDir->text(), QFileInfo(file).absolutePath()) << c.file;
        EXPECT_FALSE(w.HlpSource);
    }
}

// Leaves the result of a supposed earlier run in the output folder. A wizard that only looked
// there for a project file would go on with the wrong help file.
TEST_F(WinHelpWizardTest, WithoutDecompilerTheMessageStopsAndAnEarlierOutputIsNotTaken)
{
    TfrmMain &f = Shown();
    const QString stale = TfrmImportWinHelp::DecompileFolder() + QStringLiteral("/Earlier.hpj");
    Write(stale, "[OPTIONS]\r\nTITLE=Earlier\r\n");
    // The file has to exist, or the check for missing files would stop the wizard before it looks
    // for the command.
    Write(Dir() + QStringLiteral("/Guide.hlp"), "?_");
    TfrmImportWinHelp w(ImportHost(f), &f);
    ASSERT_TRUE(w.DecompilerCommand().isEmpty()) << "no setting and nothing beside the program";
    w.ChooseHlp(Dir() + QStringLiteral("/Guide.hlp"));
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("The Decompiler was not found."), IDOK);
    w.btnNextClick();
    EXPECT_EQ(w.Step(), 0);
    EXPECT_TRUE(w.fldHPJ->text().isEmpty());
    // Removed so that the planted file cannot reach another test that uses the same folder.
    QDir(TfrmImportWinHelp::DecompileFolder()).removeRecursively();
}

// The command is found and runs but leaves no .hpj, so the wizard reports it and stays on step 0.
TEST_F(WinHelpWizardTest, DecompilerThatWritesNoProjectFileKeepsTheFirstStep)
{
    TfrmMain &f = Shown();
    WriteStandIn(false);
    // Planted before the run: if the folder were not emptied, this file would be taken for the
    // command's result.
    Write(TfrmImportWinHelp::DecompileFolder() + QStringLiteral("/Earlier.hpj"), "[OPTIONS]\r\n");
    Write(Dir() + QStringLiteral("/Guide.hlp"), "?_");
    const QString before = QDir::currentPath();
    TfrmImportWinHelp w(ImportHost(f), &f);
    w.ChooseHlp(Dir() + QStringLiteral("/Guide.hlp"));
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("This HLP file could not be de-compiled."), IDOK);
    w.btnNextClick();
    EXPECT_EQ(w.Step(), 0);
    EXPECT_FALSE(QFileInfo::exists(TfrmImportWinHelp::DecompileFolder() + QStringLiteral("/Earlier.hpj"))) << "emptied before the run";
    // The script reports its folder with symbolic links resolved, hence the canonical path. That
    // path is empty for a folder that does not exist, so the comparison has to come before the
    // clean-up below.
    EXPECT_EQ(Record(), Dir() + QStringLiteral("/Guide.hlp|/y|") + QFileInfo(TfrmImportWinHelp::DecompileFolder()).canonicalFilePath());
    EXPECT_EQ(QDir::currentPath(), before) << "the program's own folder never changes";
    QDir(TfrmImportWinHelp::DecompileFolder()).removeRecursively();
}

// The full path for a .hlp source: the first click runs the script and takes the project file it
// wrote, the second one imports it and removes the working folder.
TEST_F(WinHelpWizardTest, CompiledFileIsDecompiledProposedInTheProjectsFolderAndImported)
{
    TfrmMain &f = Shown();
    WriteStandIn(true);
    const QString hlp = Dir() + QStringLiteral("/help/Guide.hlp");
    Write(hlp, "?_");
    // Differs from the contents file of the source set, listing only Book and One. The tree
    // checked below therefore tells which contents file was read.
    Write(Dir() + QStringLiteral("/help/Guide.cnt"), "1 Book\r\n2 One=IDH_ONE\r\n");
    TfrmImportWinHelp w(ImportHost(f), &f);
    w.ChooseHlp(hlp);
    w.btnNextClick();
    ASSERT_EQ(w.Step(), 1);
    EXPECT_TRUE(w.HlpSource);
    EXPECT_EQ(w.fldHPJ->text(), TfrmImportWinHelp::DecompileFolder() + QStringLiteral("/Guide.hpj"));
    EXPECT_EQ(w.NewProject->fldProjectName->text(), QStringLiteral("Guide"));
    // The .hpj lies in a working folder that is about to go, so the proposal is a folder below
    // ProjectsFolder and not the folder of the .hpj.
    const QString folder = IncludeTrailingSlash(qv::ProjectsFolder) + QStringLiteral("Guide");
    EXPECT_EQ(w.NewProject->fldProjectDir->text(), folder);
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Thank you for your patience, your Project has been successfully imported."), IDOK);
    w.btnNextClick();
    EXPECT_EQ(w.result(), mrOk);
    EXPECT_EQ(dm->CurrentProjectFile(), folder + QStringLiteral("/Guide.mdb"));
    EXPECT_FALSE(QFileInfo::exists(TfrmImportWinHelp::DecompileFolder())) << "the decompile folder goes";
    // The sources must be kept inside the project, because the folder they were read from no
    // longer exists by now.
    for (const char *file : {"WinHelp/Guide.hpj", "WinHelp/a.rtf", "WinHelp/b.rtf", "Images/logo.bmp"})
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(file))) << file;
    // Two, Three and Four are not in this contents file, so they follow at the top level in the
    // order they were read.
    EXPECT_EQ(Tree(dm->CurrentProjectFile()), QStringLiteral("Book/  One/Two/Three/Four")) << "the contents file beside the .hlp";
    // The project was made under ProjectsFolder and not in a folder chosen by the test, so it is
    // removed here.
    QDir(folder).removeRecursively();
}

// Imports the whole source set and checks each table it fills, then the state of the window
// afterwards.
TEST_F(WinHelpWizardTest, ProjectSourceIsImportedSavedOnceAndOpen)
{
    TfrmMain &f = Shown();
    const QString hpj = WriteSourceSet(Dir() + QStringLiteral("/src"));
    TfrmImportWinHelp w(ImportHost(f), &f);
    w.ChooseHpj(hpj);
    w.btnNextClick();
    const QString folder = Dir() + QStringLiteral("/made");
    // Replaces the proposal, which would be the source folder itself, so that the new project and
    // the sources stay apart.
    w.NewProject->fldProjectDir->setText(folder);
    // The capture has to exist before the click, since the lines counted below are logged during
    // the import.
    qv::test::LogCapture log;
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Thank you for your patience, your Project has been successfully imported."), IDOK);
    w.btnNextClick();
    ASSERT_EQ(w.result(), mrOk);
    const QString file = folder + QStringLiteral("/Guide.mdb");
    EXPECT_EQ(dm->CurrentProjectFile(), file);
    EXPECT_EQ(Tree(file), QStringLiteral("Book/  One/  Two/Three entry/Four"));
    // Sequence runs through the whole tree, 0 to 4, and does not start again below Book. Picture 1
    // marks the book, 9 a page the contents file lists and 46 the page it leaves out.
    EXPECT_EQ(Q(QStringLiteral("select group_concat(Title||'='||Sequence||'/'||ImageIndex, ',') from (select * from Topics order by Sequence)")),
              QStringLiteral("Book=0/1,One=1/9,Two=2/9,Three entry=3/9,Four=4/46"))
        << "renumbered in tree order; the unlisted page keeps its picture";
    // 100 and 200 come from [MAP]. IDH_THREE and IDH_FOUR are not listed there and keep the
    // numbers they were given on import.
    EXPECT_EQ(Q(QStringLiteral("select group_concat(ContextString||'='||HelpID, ',') from (select * from Topics where PageType = 'T' order by ID)")),
              QStringLiteral("IDH_ONE=100,IDH_TWO=200,IDH_THREE=10003,IDH_FOUR=10004"));
    EXPECT_EQ(Q(QStringLiteral("select Title from Popups")), QStringLiteral("Pop"));
    // IDH_TWO and the popup have no keywords, so they must not appear here.
    EXPECT_EQ(Q(QStringLiteral("select group_concat(Keyword||'>'||ContextString, ',') from (select * from KeysTopics order by Keyword)")),
              QStringLiteral("alpha>IDH_ONE,delta>IDH_FOUR,gamma>IDH_THREE"));
    EXPECT_EQ(Q(QStringLiteral("select count(*) from sqlite_master where name = 'ImportImages'")), QStringLiteral("1"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Images/logo.bmp")));
    // The heading counts too: it has no page in the sources, but still needs stored content after
    // the import.
    EXPECT_EQ(Q(QStringLiteral("select count(*) from Topics where RV is null")), QStringLiteral("0"));

    // Every page of the contents went through the page editor once, and the first is open.
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Saving Nonscroll")).size(), 5);
    // The first node is a heading, so the page checked next is reached by moving the focus on by
    // one; that change of focus is what loads the text of One into the editor.
    EXPECT_EQ(f.I_CURRENTLY_LOADED_TOPIC_ID, Q(QStringLiteral("select ID from Topics where Title = 'Book'")).toInt());
    EXPECT_EQ(f.vtC->TotalCount(), 5);
    f.vtC->SetFocusedNode(f.vtC->GetNext(f.vtC->GetFirst()));
    EXPECT_TRUE(f.rvScroll->GetPlainText().contains(QStringLiteral("Page one text"))) << f.rvScroll->GetPlainText().toStdString();
}

// A project file without a contents file, as hand-written sources often are, with an alias
// that a jump names: every page is saved once without a warning, and the jump lands.
TEST_F(WinHelpWizardTest, WithoutContentsFileAndAliasedJumps)
{
    TfrmMain &f = Shown();
    const QString src = Dir() + QStringLiteral("/src");
    // The aliases form a chain, IDH_OLD to IDH_START to IDH_INTRO, and the second line has spaces
    // around its equals sign.
    Write(src + QStringLiteral("/Notes.hpj"), "[OPTIONS]\r\nTITLE=Notes\r\n[FILES]\r\nnotes.rtf\r\n\r\n[ALIAS]\r\n"
                                              "IDH_START=IDH_INTRO\r\nIDH_OLD = IDH_START\r\n");
    // IDH_USE holds three jumps: through one alias, through two, and to itself without any.
    Write(src + QStringLiteral("/notes.rtf"),
          QByteArray(kHeader) + "\r\n" + Page("IDH_INTRO", "Intro", "intro", "Welcome") +
              Page("IDH_USE", "Use", "use", "Go to {\\uldb the start}{\\v IDH_START} or {\\uldb the old start}{\\v IDH_OLD} "
                                            "or {\\uldb the use}{\\v IDH_USE}") +
              Page("IDH_MORE", "More", "more", "More text") + "}");
    TfrmImportWinHelp w(ImportHost(f), &f);
    w.ChooseHpj(src + QStringLiteral("/Notes.hpj"));
    w.btnNextClick();
    w.NewProject->fldProjectDir->setText(Dir() + QStringLiteral("/made"));
    qv::test::LogCapture log;
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Thank you for your patience, your Project has been successfully imported."), IDOK);
    w.btnNextClick();
    ASSERT_EQ(w.result(), mrOk);
    // Looks through every box that appeared, not just the expected one, because a failed save
    // would report itself in a box of its own.
    for (const auto &box : answers->Seen())
        EXPECT_FALSE(box.text.contains(QStringLiteral("could not be saved"))) << box.text.toStdString();
    // This line would be logged if a page were saved from an older state than the one stored.
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Another user has changed")).size(), 0);
    EXPECT_EQ(Q(QStringLiteral("select count(*) from Topics where RV is null")), QStringLiteral("0"));
    // In the order of the jumps: IDH_START resolves to IDH_INTRO, IDH_OLD does so over two steps,
    // and IDH_USE stays as written. What is stored is the real context string, not the alias.
    EXPECT_EQ(Q(QStringLiteral("select group_concat(LinkToCS, ',') from (select * from Links where LinkFromCS = 'IDH_USE' order by LinkID)")),
              QStringLiteral("IDH_INTRO,IDH_INTRO,IDH_USE"));

    // The author goes on: each page, changed and left, is saved from what it was last read as.
    f.BO_SAVE_WITHOUT_ASKING = true;
    // Moving the focus leaves the page before it, and leaving a changed page saves it; each round
    // therefore saves the page marked in the round before.
    for (PVirtualNode node = f.vtC->GetFirst(); node; node = f.vtC->GetNext(node)) {
        ASSERT_TRUE(f.vtC->SetFocusedNode(node));
        // The editor and the form each keep a flag for changes, so both are set to make the page
        // count as edited.
        f.rvScroll->SetModified(true);
        f.BO_RV_MODIFIED = true;
    }
    // The last page is still open after the loop; going back to the first makes it be saved too.
    f.vtC->SetFocusedNode(f.vtC->GetFirst());
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Another user has changed")).size(), 0);
    for (const auto &box : answers->Seen())
        EXPECT_FALSE(box.text.contains(QStringLiteral("could not be saved"))) << box.text.toStdString();
}

// The wizard proposes the folder of the .hpj and the name Guide, so the planted Guide.mdb is
// exactly the file it would write. Answering No must leave that file, the open project and the
// wizard's step as they were.
TEST_F(WinHelpWizardTest, ExistingProjectAndNoLeaveItAlone)
{
    TfrmMain &f = Shown();
    const QString open = dm->CurrentProjectFile();
    const QString hpj = WriteSourceSet(Dir() + QStringLiteral("/src"));
    Write(Dir() + QStringLiteral("/src/Guide.mdb"), "an earlier project");
    TfrmImportWinHelp w(ImportHost(f), &f);
    w.ChooseHpj(hpj);
    w.btnNextClick();
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("This Project already exists."), IDNO);
    w.btnNextClick();
    EXPECT_NE(w.result(), mrOk);
    EXPECT_EQ(w.Step(), 1);
    EXPECT_EQ(ReadFile(Dir() + QStringLiteral("/src/Guide.mdb")), QByteArray("an earlier project"));
    EXPECT_EQ(dm->CurrentProjectFile(), open);
}

// The import runs inside one btnNextClick(), so Cancel has to be pressed from within it. A log
// sink serves for that, since a line is logged for every page read.
TEST_F(WinHelpWizardTest, CancelInALongTopicFileKeepsThePagesStoredAndTheWizard)
{
    TfrmMain &f = Shown();
    // Forty extra pages make 42 in the first file, enough to tell a stop near page ten from a file
    // read to its end.
    const QString hpj = WriteSourceSet(Dir() + QStringLiteral("/src"), 40);
    TfrmImportWinHelp w(ImportHost(f), &f);
    w.ChooseHpj(hpj);
    w.btnNextClick();
    w.NewProject->fldProjectDir->setText(Dir() + QStringLiteral("/made"));
    // Cancel is pressed while the tenth page of the first file is read.
    int pages = 0;
    // Noted during the import, because the progress box no longer exists once the click returns.
    bool progressShown = false;
    const int sink = AddLogSink([&](const QString &line) {
        // The count goes up before it is compared, so the press comes with the tenth line. The
        // pointer is tested because the wizard has a progress box only while an import is running.
        if (line.contains(QStringLiteral("Reading in New Page")) && ++pages == 10 && w.Progress) {
            progressShown = w.Progress->isVisible() && w.Progress->btnCancelCompile->isVisible();
            w.Progress->btnCancelCompileClick();
        }
    });
    w.btnNextClick();
    // The sink refers to locals of this test and must be gone before they are.
    RemoveLogSink(sink);
    EXPECT_TRUE(progressShown) << "the progress box with its Cancel button";
    EXPECT_NE(w.result(), mrOk);
    EXPECT_EQ(w.Step(), 1);
    EXPECT_TRUE(w.btnNext->isEnabled());
    EXPECT_EQ(w.Progress, nullptr) << "the progress box is gone";
    const QString file = Dir() + QStringLiteral("/made/Guide.mdb");
    // Cancelling does not undo the project: it stays open with the pages stored so far.
    EXPECT_EQ(dm->CurrentProjectFile(), file);
    const int stored = Sqlite(file, QStringLiteral("select count(*) from Topics")).toInt();
    // A lower bound and not an exact number, so the test does not depend on how many pages are
    // stored at the moment the cancel takes effect.
    EXPECT_GE(stored, 8);
    EXPECT_LT(stored, 42) << "the rest of the file and the second file are not read";
    // IDH_THREE opens the second file, so its absence shows that this file was never started.
    EXPECT_EQ(Sqlite(file, QStringLiteral("select count(*) from Topics where ContextString = 'IDH_THREE'")), QStringLiteral("0"));
}

// Our own WinHelp generator's sources of the Welcome sample, imported back through the wizard
// into a folder whose name is not ASCII, compared with the sample.
TEST_F(WinHelpWizardTest, WelcomeSampleRoundTrip)
{
    const QString hpj = qv::test::GenerateWelcomeSources(Dir() + QStringLiteral("/welcome"));
    ASSERT_TRUE(QFileInfo::exists(hpj)) << "the unattended WinHelp run wrote no project file";
    const QString sample = Dir() + QStringLiteral("/welcome/Welcome.mdb");
    TfrmMain &f = Shown();
    TfrmImportWinHelp w(ImportHost(f), &f);
    w.ChooseHpj(hpj);
    w.btnNextClick();
    ASSERT_EQ(w.Step(), 1);
    EXPECT_EQ(w.NewProject->fldProjectName->text(), QStringLiteral("Welcome"));
    EXPECT_EQ(w.NewProject->fldTitle->text(), QStringLiteral("Welcome to Quorvane"));
    // Letters from two alphabets and a space in one path, so no single 8-bit code page could carry
    // it through the import.
    const QString folder = Dir() + QStringLiteral("/Übersicht Проект/Welcome");
    w.NewProject->fldProjectDir->setText(folder);
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Thank you for your patience"), IDOK);
    w.btnNextClick();
    ASSERT_EQ(w.result(), mrOk);
    const QString imported = folder + QStringLiteral("/Welcome.mdb");
    ASSERT_EQ(dm->CurrentProjectFile(), imported);

    // Titles, nesting and order of the contents tree.
    EXPECT_EQ(Tree(imported), Tree(sample));
    // Context strings and [MAP] numbers of the topics; the headings are books of the contents
    // file, which carries neither: they get context strings of their titles and numbers above
    // every topic.
    const QString topics = QStringLiteral("select group_concat(r, ',') from (select ContextString||'='||HelpID as r from Topics "
                                          "where PageType = 'T' order by ContextString)");
    // The same query runs on both files, so the comparison needs no literal list; sorting by
    // context string keeps the order of import out of it.
    EXPECT_EQ(Sqlite(imported, topics), Sqlite(sample, topics));
    // True only if the smallest heading number lies above the largest topic number, so no heading
    // can have taken a number that belongs to a topic.
    EXPECT_EQ(Sqlite(imported, QStringLiteral("select min(HelpID) > (select max(HelpID) from Topics where PageType = 'T') "
                                              "from Topics where PageType = 'H'")),
              QStringLiteral("1"));
    // Keywords and their pages.
    const QString keys = QStringLiteral("select group_concat(r, ',') from (select Keyword||'>'||ContextString as r from KeysTopics "
                                        "where ContextString in (select ContextString from Topics) order by Keyword, ContextString)");
    // Keywords whose context string has no topic are left out on both sides.
    EXPECT_EQ(Sqlite(imported, keys), Sqlite(sample, keys));
    // The popups: pages without keywords and without a non-scrolling region.
    const QString popups = QStringLiteral("select group_concat(ContextString||'='||Title, ',') from (select * from Popups order by ContextString)");
    EXPECT_EQ(Sqlite(imported, popups), Sqlite(sample, popups));

    // The text of every page as plain text: the non-scrolling region and the scrolling one.
    // Differences the round trip makes: the compiled sources carry the variables' values,
    // not the variables; headings are books of the contents file, which carry no text.
    auto text = [&](const QString &file, bool popups) {
        QStringList out;
        // A connection of its own, so the sample can be read while the imported project stays open
        // in the window.
        Connection c;
        c.Open(file);
        DataSet q(&c);
        q.SetCommandText(popups ? QStringLiteral("select ContextString, RV from Popups order by ContextString")
                                : QStringLiteral("select ContextString, RV, RVNonscroll from Topics where PageType = 'T' order by ContextString"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            QString page = q.Fields(0).AsString() + QStringLiteral(": ");
            // The numbers are positions in the select above: 1 is RV and 2 is RVNonscroll. Topics
            // take 2 first, so the text starts with the region at the top of the page; popups have
            // only field 1.
            for (int region : popups ? std::vector<int>{1} : std::vector<int>{2, 1}) {
                // Cleared each time, because an empty blob loads nothing and the text of the page
                // before would be taken again.
                f.rvPreSaver->Clear();
                const QByteArray blob = q.Fields(region).AsBytes();
                if (!blob.isEmpty())
                    f.rvPreSaver->LoadRVF(UnCompressStream(blob));
                // Runs of white space become single blanks, so only the words are compared, and
                // the bar keeps the two regions apart.
                page += f.rvPreSaver->GetPlainText(0).simplified() + QStringLiteral(" | ");
            }
            // Puts the variable's value in its place, as the generated sources carry the value and
            // the sample still has the variable.
            out << page.replace(QStringLiteral("[$ProductName]"), QStringLiteral("Quorvane"));
        }
        return out;
    };
    const QStringList want = text(sample, false), got = text(imported, false);
    // Checked on its own, since two empty lists would also agree with each other.
    EXPECT_EQ(got.size(), 12);
    // Fatal, because the loop below indexes both lists with the same number.
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], want[i]);
    EXPECT_EQ(text(imported, true), text(sample, true));
}

// Needs no main window, only files. A copy returns the path actually used, so callers can refer to
// the file under its new name.
TEST_F(WinHelpWizardTest, CopyRenamesATakenNameAndReusesEqualBytes)
{
    const QString dest = Dir() + QStringLiteral("/dest");
    Write(dest + QStringLiteral("/logo.bmp"), "one");
    Write(Dir() + QStringLiteral("/a/logo.bmp"), "one");
    Write(Dir() + QStringLiteral("/b/logo.bmp"), "two");
    Write(Dir() + QStringLiteral("/c/logo.bmp"), "three");
    // Same name and same bytes: nothing new is written and the existing file is returned.
    EXPECT_EQ(CopyFileRenamingOnClash(Dir() + QStringLiteral("/a/logo.bmp"), dest), dest + QStringLiteral("/logo.bmp"));
    EXPECT_EQ(CopyFileRenamingOnClash(Dir() + QStringLiteral("/b/logo.bmp"), dest), dest + QStringLiteral("/logo (2).bmp"));
    // Both "logo.bmp" and "logo (2).bmp" are taken by other contents, so the number goes on to 3.
    EXPECT_EQ(CopyFileRenamingOnClash(Dir() + QStringLiteral("/c/logo.bmp"), dest), dest + QStringLiteral("/logo (3).bmp"));
    // The second call with "two" finds its bytes under "logo (2).bmp", so the comparison covers
    // the numbered names as well and a repeated import does not pile up copies.
    EXPECT_EQ(CopyFileRenamingOnClash(Dir() + QStringLiteral("/b/logo.bmp"), dest), dest + QStringLiteral("/logo (2).bmp"));
    EXPECT_EQ(ReadFile(dest + QStringLiteral("/logo (3).bmp")), QByteArray("three"));
    // One file at the start and four calls leave three files, because two of the calls reused an
    // existing one.
    EXPECT_EQ(QDir(dest).entryList(QDir::Files).size(), 3);
}

} // namespace
