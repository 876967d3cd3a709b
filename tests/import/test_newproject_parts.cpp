// The plain steps of a new project from an import: window definitions, the LCID language,
// the .hpj in its code page, the template and the wizards' new-project step.

#include "ImportFixture.h"
#include "import/qv_HpjFile.h"
#include "import/qv_NewImportProject.h"
#include "import/qv_ImportWizard.h"
#include "import/qv_NewProjectStep.h"
#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include <QLineEdit>
#include <QTest>

using namespace qv;
using qv::test::ImportTest;
using qv::test::TempDirTest;

namespace {

// Checks the steps an import goes through on its way to a new project, from raw text up to the
// wizard. A window line is parsed into optional values, and those values are then applied to the
// Windows table, where an absent value leaves the stored one alone. The .hpj reader feeds the same
// parser with lines already decoded from their code page. The later tests drive the wizard step's
// widgets and read back what it would create. Two globals, ProjectsFolder and kxIni, are pointed
// at test data and must be put back afterwards, because they outlive a single test.
struct WindowCase {
    const char *name;
    const char *line;
    const char *expected; // name|title|left,top,width,height|scroll|nonscroll|autosize; "-" unchanged
};

// An absent value becomes "-", so it cannot be confused with a parsed zero, which shows as "0".
QString Shown(const std::optional<int> &v) { return v ? QString::number(*v) : QStringLiteral("-"); }

// Folding the columns into one string lets a single comparison cover them, and a failure prints
// the whole definition. The last column is a plain flag, so its "-" means off rather than absent.
QString Describe(const TWindowDefinition &d)
{
    return QStringList{d.Name, d.Title.value_or(QStringLiteral("-")),
                       QStringList{Shown(d.Left), Shown(d.Top), Shown(d.Width), Shown(d.Height)}.join(QLatin1Char(',')),
                       Shown(d.BackColorScroll), Shown(d.BackColorNonscroll), d.AutoSizeHeight ? QStringLiteral("f3") : QStringLiteral("-")}
        .join(QLatin1Char('|'));
}

TEST(WindowDefinitions, LineGivesTheWindowsColumns)
{
    // A triple packs its first number into the low byte: (192,192,192) is 192 + 192*256 +
    // 192*65536 = 12632256. Leaving both colours out gives white, 16777215, while a triple with a
    // bad part, such as (1,y,3), leaves that colour unset. In a position a bad part drops just its
    // own column. The number between position and colours shows up in no expected column.
    const WindowCase cases[] = {
        {"decimal colours and f3", R"(main="Help",(653,102,360,600),60672,(r14876671),(r12632256),f3)",
         "main|Help|653,102,360,600|14876671|12632256|f3"},
        {"colour triples", R"(w2="Two",(1,2,3,4),0,(192,192,192),(255,255,255))", "w2|Two|1,2,3,4|12632256|16777215|-"},
        {"no colours: white", R"(w3="Three",(5,6,7,8),0)", "w3|Three|5,6,7,8|16777215|16777215|-"},
        {"empty position stays", R"(w4="Four",,0,(r1),(r2))", "w4|Four|-,-,-,-|1|2|-"},
        {"a part that is no number stays", R"(w5="Five",(10,x,30,40),0,(1,y,3),(r9))", "w5|Five|10,-,30,40|-|9|-"},
        {"blanks before the name", R"(  sec = "Sec",(1,1,1,1),0)", "sec|Sec|1,1,1,1|16777215|16777215|-"},
    };
    for (const auto &c : cases) {
        const auto d = ParseWindowDefinition(QString::fromUtf8(c.line));
        // Fatal on purpose: the next line dereferences the optional, which is undefined when the
        // line was not parsed.
        ASSERT_TRUE(d) << c.name;
        EXPECT_EQ(Describe(*d), QString::fromUtf8(c.expected)) << c.name;
    }
    // The commented line is otherwise well formed, so it is the leading semicolon alone that makes
    // the parser refuse it.
    for (const char *none : {"", "   ", "; main=\"x\",(1,2,3,4)", "no equals sign"})
        EXPECT_FALSE(ParseWindowDefinition(QString::fromUtf8(none))) << none;
}

TEST(WindowDefinitions, SectionEndsAtABlankLineOrTheNextSection)
{
    // The lower-case header shows that section names ignore case. Lines come back trimmed and
    // comments are kept, to be refused later by the parser. The c line follows the blank one and
    // is no longer part of the section.
    const QStringList hpj{QStringLiteral("[OPTIONS]"), QStringLiteral("TITLE=x"), QStringLiteral("[windows]"),
                          QStringLiteral("  main=\"a\""), QStringLiteral("; note"), QStringLiteral("b=\"b\""),
                          QString(), QStringLiteral("c=\"c\"")};
    EXPECT_EQ(ExtractWindows(hpj), (QStringList{QStringLiteral("main=\"a\""), QStringLiteral("; note"), QStringLiteral("b=\"b\"")}));
    // Text after the closing bracket keeps the header from being recognised, so the line below it
    // is not collected.
    EXPECT_TRUE(ExtractWindows({QStringLiteral("[WINDOWS] ;x"), QStringLiteral("a=\"a\"")}).isEmpty());
}

TEST(NewImportProject, LcidKeepsTheLanguageNameAfterTheSemicolon)
{
    EXPECT_EQ(LanguageFromLcid(QStringLiteral("0x0409 0x0 0x0 ;English (United States)")), QStringLiteral("English (United States)"));
    // Without a semicolon there is no name to take, and the whole text comes back unchanged.
    EXPECT_EQ(LanguageFromLcid(QStringLiteral("0x409")), QStringLiteral("0x409"));
    EXPECT_EQ(LanguageFromLcid(QStringLiteral("0x407;  Deutsch")), QStringLiteral("Deutsch"));
}

class HpjFileTest : public TempDirTest {};

// The test data relies on how C++ reads hex escapes: \x takes every hex digit that follows. Here
// each escape is followed by a blank, t, l or a carriage return, so it ends after two digits. A
// letter from a to f there would need a split literal.
TEST_F(HpjFileTest, OptionsAreReadInTheAnsiCodePage)
{
    // "©" and "é" as Windows-1252 bytes: no valid UTF-8.
    const QString file = WriteFile(QStringLiteral("Guide.hpj"),
                                   "[OPTIONS]\r\nCOPYRIGHT=\xA9 1997 Soci\xE9t\xE9\r\nLCID=0x40c 0x0 0x0 ;French\r\n"
                                   "TITLE=\"Quoted\"\r\n[WINDOWS]\r\nmain=\"H\xE9lp\",,0\r\n");
    const THpjFile hpj(file, 1252);
    ASSERT_TRUE(hpj.Exists());
    EXPECT_EQ(hpj.Option(QStringLiteral("COPYRIGHT")), QString::fromUtf8("© 1997 Société"));
    EXPECT_EQ(hpj.Option(QStringLiteral("copyright")), QString::fromUtf8("© 1997 Société")) << "keys ignore case";
    // Option strips the surrounding quotes, whereas the window lines below keep theirs, because
    // the window parser reads the title from between them.
    EXPECT_EQ(hpj.Option(QStringLiteral("TITLE")), QStringLiteral("Quoted"));
    EXPECT_EQ(hpj.Option(QStringLiteral("BMROOT")), QString());
    EXPECT_EQ(ExtractWindows(hpj.Lines()), QStringList{QString::fromUtf8("main=\"Hélp\",,0")});
    // Constructing the object on a missing file is allowed; the caller has to ask Exists.
    EXPECT_FALSE(THpjFile(PathOf(QStringLiteral("missing.hpj"))).Exists());
}

TEST_F(HpjFileTest, TemplateIsRestoredFromTheProgramsOwnOnlyWhenAsked)
{
    const QString templates = PathOf(QStringLiteral("Templates"));
    const QString program = PathOf(QStringLiteral("program"));
    // Restoring is requested here, but there is no source to copy from, so the result is an empty
    // path rather than a path to nothing.
    EXPECT_TRUE(EnsureProjectTemplate(templates, program, true).isEmpty()) << "neither exists";
    WriteFile(QStringLiteral("program/Templates/MasterDatabase.mdb"), "template");
    // The program's copy exists by now. With the flag off it is neither copied nor offered in
    // place of the missing template.
    EXPECT_TRUE(EnsureProjectTemplate(templates, program, false).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(templates + QStringLiteral("/MasterDatabase.mdb"))) << "nothing written";
    EXPECT_EQ(EnsureProjectTemplate(templates, program, true), templates + QStringLiteral("/MasterDatabase.mdb"));
    EXPECT_EQ(ReadFile(templates + QStringLiteral("/MasterDatabase.mdb")), QByteArray("template"));
}

TEST_F(ImportTest, WindowDefinitionEditsTheRowOfItsNameOrAddsOne)
{
    ASSERT_TRUE(Open(MakeProject()));
    DataSet &w = dm->dsW;
    // The project starts with one window row; the query below would return a second value if the
    // title had gone into a new row.
    SetMainWindowTitle(w, QStringLiteral("My Guide"));
    EXPECT_EQ(Column(QStringLiteral("select Title||'/'||BackColorScroll from Windows")), QStringLiteral("My Guide/16777215"));
    // The name "main" finds the row stored as "Main": matching ignores case, and the stored
    // spelling survives, as the final query shows.
    ApplyWindowDefinition(w, *ParseWindowDefinition(QStringLiteral(R"(main="Help",(653,102,360,600),60672,(r14876671),(r12632256),f3)")));
    // No row has this name, so one is added. Its colour (1,2,3) is stored as 1 + 2*256 + 3*65536 =
    // 197121, and its position columns stay null.
    ApplyWindowDefinition(w, *ParseWindowDefinition(QStringLiteral(R"(glossary="Terms",,0,(1,2,3))")));
    // An empty position and a missing second colour leave what was there.
    ApplyWindowDefinition(w, *ParseWindowDefinition(QStringLiteral(R"(MAIN="Help 2",(x,1,2,3),0)")));
    // For Main, the x keeps Left at 653 from the first definition while 1,2,3 replace the other
    // three. The last line names no colours, so both turn white, but lacking f3 does not clear the
    // autosize flag. The ifnull calls matter because one null operand would make the whole
    // concatenated row null.
    EXPECT_EQ(Column(QStringLiteral("select Name||'|'||Title||'|'||ifnull(Left,'')||','||ifnull(Top,'')||','||ifnull(Width,'')||','||ifnull(Height,'')||'|'||"
                                    "BackColorScroll||'|'||BackColorNonscroll||'|'||WAutoSizeHeight from Windows order by ID")),
              QStringLiteral("Main|Help 2|653,1,2,3|16777215|16777215|1,glossary|Terms|,,,|197121|16777215|0"));
}

class NewProjectStepTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The trailing slash is part of the value: the expected folders are built by appending the
        // name directly.
        ProjectsFolder = Dir() + QStringLiteral("/Projects/");
    }
    void TearDown() override
    {
        ProjectsFolder = saved;
        TempDirTest::TearDown();
    }
    // Initialised when the fixture is constructed, before SetUp replaces the global, so it holds
    // the value to restore.
    const QString saved = ProjectsFolder;
};

TEST_F(NewProjectStepTest, NameDrivesFolderAndTitleUntilTheyAreTypedInto)
{
    TNewProjectStep step;
    step.show();
    // Setting text from code does not count as typing. In Qt, setText emits textChanged but not
    // textEdited, while the key clicks below emit both.
    step.fldProjectName->setText(QStringLiteral("Guide"));
    EXPECT_EQ(step.fldProjectDir->text(), ProjectsFolder + QStringLiteral("Guide"));
    EXPECT_EQ(step.fldTitle->text(), QStringLiteral("Guide"));
    QTest::keyClicks(step.fldTitle, QStringLiteral(" 2"));
    // Typing detaches one field at a time: the title stays as edited, the folder still follows the
    // name until it gets its own key press.
    step.fldProjectName->setText(QStringLiteral("Manual"));
    EXPECT_EQ(step.fldTitle->text(), QStringLiteral("Guide 2")) << "typed into: it stays";
    EXPECT_EQ(step.fldProjectDir->text(), ProjectsFolder + QStringLiteral("Manual"));
    QTest::keyClicks(step.fldProjectDir, QStringLiteral("x"));
    step.fldProjectName->setText(QStringLiteral("Other"));
    EXPECT_EQ(step.fldProjectDir->text(), ProjectsFolder + QStringLiteral("Manualx"));
    const TNewProjectRequest r = step.Request();
    EXPECT_EQ(r.Name, QStringLiteral("Other"));
    EXPECT_EQ(r.Title, QStringLiteral("Guide 2"));
    EXPECT_EQ(r.Folder, ProjectsFolder + QStringLiteral("Manualx"));
}

TEST_F(NewProjectStepTest, CheckWantsAllThreeFieldsAndConfirmsAnExistingProject)
{
    TNewProjectStep step;
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Please fill in a New Project name, Title and Folder"), IDOK);
    step.fldProjectName->setText(QStringLiteral("Guide"));
    // Setting the name has just filled the title and folder, so the title must be cleared
    // afterwards to leave exactly one field empty.
    step.fldTitle->setText(QString());
    EXPECT_FALSE(step.Check());

    step.fldTitle->setText(QStringLiteral("My Guide"));
    step.fldProjectDir->setText(Dir() + QStringLiteral("/a/"));
    EXPECT_TRUE(step.Check()) << "no database there yet: no question";
    // The file is named after the project, not its title, and the folder's trailing slash does not
    // produce a double one.
    EXPECT_EQ(step.ProjectFile(), Dir() + QStringLiteral("/a/Guide.mdb"));

    WriteFile(QStringLiteral("a/Guide.mdb"), "old");
    answers->ExpectBox(QStringLiteral("This Project already exists"), IDNO);
    EXPECT_FALSE(step.Check());
    answers->ExpectBox(QStringLiteral("This Project already exists"), IDYES);
    EXPECT_TRUE(step.Check());
}

} // namespace

namespace {

// Smallest wizard that can be walked: two empty pages, a switch that blocks leaving a step, and a
// counter in place of real import work. The target page comes from the base class.
class TwoStepWizard : public TfrmImportWizard {
public:
    TwoStepWizard() : TfrmImportWizard(QStringLiteral("ImportDemoWizard"), QSize(500, 400))
    {
        AddStep(new QWidget(this), QStringLiteral("IDS_SELECT_HM_FILE"));
        AddStep(new QWidget(this), QStringLiteral("IDS_HM_IMPORT"));
    }
    bool refuse = false;
    int finished = 0;

protected:
    bool LeaveStep(int) override { return !refuse; }
    void Finish() override { ++finished; }
};

TEST_F(NewProjectStepTest, WizardWalksItsStepsAndChecksTheNewProjectOnFinish)
{
    TwoStepWizard w;
    EXPECT_EQ(w.Step(), 0);
    EXPECT_EQ(w.labSubtitle->text(), QStringLiteral("Select a .HM File"));
    EXPECT_FALSE(w.btnPrevious->isEnabled());
    EXPECT_EQ(w.btnNext->text(), QStringLiteral("&Next"));
    w.refuse = true;
    w.btnNextClick();
    EXPECT_EQ(w.Step(), 0) << "the step refused to be left";
    w.refuse = false;
    w.btnNextClick();
    w.btnNextClick();
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsTarget);
    EXPECT_EQ(w.btnNext->text(), QStringLiteral("&Finish"));
    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("Please fill in a New Project name, Title and Folder"), IDOK);
    // On the target page, Finish first runs the new-project check. The fields are empty, so it
    // shows the box and the import is not started.
    w.btnNextClick();
    EXPECT_EQ(w.finished, 0);
    // Importing into the open project disables the new-project fields and skips their check, so
    // the same empty fields no longer stop Finish.
    w.rbCurrentProject->setChecked(true);
    EXPECT_FALSE(w.NewProject->isEnabled());
    w.btnNextClick();
    EXPECT_EQ(w.finished, 1);
    w.btnPreviousClick();
    EXPECT_EQ(w.labSubtitle->text(), QStringLiteral(".HM Import"));
}

TEST_F(NewProjectStepTest, DialogPlacementKeepsSizesAboveTheDefault)
{
    TIniSettings ini;
    ini.IniFile = PathOf(QStringLiteral("HelpSettings.ini"));
    TIniSettings *saved = kxIni;
    // The global now points at a local object, so it has to be restored before this function
    // returns. The checks below are the non-fatal EXPECT kind, which lets a failing test still
    // reach that line.
    kxIni = &ini;
    WriteIniInteger(ini.IniFile, QStringLiteral("Preferences"), QStringLiteral("ImportPagesHeight"), 100);
    WriteIniInteger(ini.IniFile, QStringLiteral("Preferences"), QStringLiteral("ImportPagesWidth"), 900);
    QWidget form;
    // Width and height are raised separately: max(900, 600) is 900 and max(100, 450) is 450.
    LoadDialogPlacement(form, QStringLiteral("ImportPages"), QSize(600, 450));
    EXPECT_EQ(form.size(), QSize(900, 450)) << "a height below the default is raised to it";
    form.resize(640, 480);
    SaveDialogPlacement(form, QStringLiteral("ImportPages"));
    EXPECT_EQ(ReadIniInteger(ini.IniFile, QStringLiteral("Preferences"), QStringLiteral("ImportPagesWidth"), 0), 640);
    EXPECT_EQ(ReadIniInteger(ini.IniFile, QStringLiteral("Preferences"), QStringLiteral("ImportPagesHeight"), 0), 480);
    kxIni = saved;
}

} // namespace
