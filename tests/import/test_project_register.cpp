// The Multi-Project Register on real project files: adding, the missing-file warning,
// removing with the referencing pages, editing the path, refreshing and the preferences.

#include "ImportFixture.h"
#include "import/qv_ProjectRegister.h"
#include "data/qv_PropertyNumbers.h"
#include "platform/tree/VirtualTree.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace qv::test {
namespace {

// Drives the register form against SQLite project files and checks both what it stores and what it
// shows. The fixture opens one project as the current one, builds others to refer to, and can
// write register rows behind the form's back. Clicks open modal dialogs, so the answers have to be
// queued in an AnswererScope before the call that triggers them, in the order they will appear.
// Results are then read from the database, the labels and the tree. This host merely counts the
// calls the form makes to it.
class RegisterHost : public TProjectRegisterHost {
public:
    explicit RegisterHost(TMainHost &main) : m_main(main) {}
    TMainHost &Main() override { return m_main; }
    void ForgetLoadedPages() override { ++forgotten; }
    void ShowContentsPageText() override { ++shownContents; }
    int forgotten = 0, shownContents = 0;

private:
    TMainHost &m_main;
};

class ProjectRegisterTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        current = MakeProject(QStringLiteral("Manual"));
        ASSERT_TRUE(Open(current));
        WriteIniString(host.ini.IniFile, QStringLiteral("IDE"), QStringLiteral("LastProject"), current);
        host.ini.CurrentProjectDataPath = Dir();
    }
    void TearDown() override
    {
        // Closing the form sets these globals from the stored preferences, so they are reset here
        // to keep one test from changing the next.
        BO_REFRESH_TR_REFERENCED = false;
        BO_SILENT_REFERENCED = false;
        ImportTest::TearDown();
    }
    // Another project with a number of topics and popups of its own.
    QString Other(const QString &name, int topics, int popups)
    {
        // The rows a fresh project comes with are deleted first, so that the available counts
        // equal the arguments exactly.
        QString sql = QStringLiteral("DELETE FROM Topics;\nDELETE FROM Popups;\n");
        for (int i = 1; i <= topics; ++i)
            sql += QStringLiteral("INSERT INTO Topics (Title, ContextString, PageType) VALUES ('T%1', 'T%1', 'T');\n").arg(i);
        for (int i = 1; i <= popups; ++i)
            sql += QStringLiteral("INSERT INTO Popups (Title, ContextString) VALUES ('P%1', 'P%1');\n").arg(i);
        return MakeProject(name, sql);
    }
    // A register row written directly, as a project added earlier left it.
    int Row(const QString &name, const QString &path, int usedTopics = 0)
    {
        // Paths are split here in the same way as on adding. AvailableTopics is left out and stays
        // null, which later tests rely on.
        const TRegisterPath p = SplitRegisterPath(path);
        dm->db.Execute(QStringLiteral("INSERT INTO ProjectRegister (ReferencedProject, FolderPath, FolderPath2, UsedTopics, "
                                      "UsedPopups) VALUES (:N, :A, :B, :U, 0)"),
                       {{QStringLiteral("N"), name}, {QStringLiteral("A"), p.FolderPath}, {QStringLiteral("B"), p.FolderPath2},
                        {QStringLiteral("U"), usedTopics}});
        // The insert bypassed the open dataset, which would otherwise go on showing the old rows.
        dm->dsRegister.Requery();
        // The newest row has the highest ID. Tests use it as the ReferencedProject value of pages.
        return Value(QStringLiteral("select max(ID) from ProjectRegister")).toInt();
    }
    // Queues the answer to the next file dialog; an empty name means Cancel.
    void Choose(AnswererScope &answers, const QString &file)
    {
        // The file name is captured by value because the handler runs when the dialog opens, after
        // this function has returned.
        answers->ExpectDialog(QStringLiteral("GetOpenFileName"), [file](QDialog &d) {
            auto &fd = static_cast<QFileDialog &>(d);
            if (file.isEmpty())
                return int(mrCancel);
            fd.selectFile(file);
            return int(mrOk);
        });
    }
    std::unique_ptr<TfrmProjectRegister> Form()
    {
        auto f = std::make_unique<TfrmProjectRegister>(regHost);
        // Called directly, this loads the register. If a row's file is missing, the warning box
        // appears here, so its answer must be queued before Form is called.
        f->FormShow();
        return f;
    }
    static QString Focused(TfrmProjectRegister &f)
    {
        PVirtualNode n = f.vtV->FocusedNode();
        return n ? f.vtV->GetNodeData<TPageNodeData>(n)->Title : QString();
    }

    QString current;
    RegisterHost regHost{mainHost};
};

TEST(RegisterPath, SplitsOverTwoColumnsAndJoinsBack)
{
    struct Case {
        int length;
        int first, second;
    } cases[] = {{0, 0, 0}, {12, 12, 0}, {255, 255, 0}, {256, 255, 1}, {510, 255, 255}};
    // The lengths sit on the edges of the split: 255 still fits the first column, 256 puts one
    // character into the second, and 510 fills both.
    for (const Case &c : cases) {
        QString path;
        // Changing letters make a wrong cut visible. With one repeated letter, swapped or shifted
        // halves could still join to an equal string.
        for (int i = 0; i < c.length; ++i)
            path += QChar(u'a' + i % 26);
        const TRegisterPath p = SplitRegisterPath(path);
        EXPECT_EQ(p.FolderPath.size(), c.first) << c.length;
        EXPECT_EQ(p.FolderPath2.size(), c.second) << c.length;
        EXPECT_EQ(JoinRegisterPath(p.FolderPath, p.FolderPath2), path) << c.length;
    }
}

TEST_F(ProjectRegisterTest, AddWritesTheRowAndTheSameProjectTwiceGivesTwoRows)
{
    const QString other = Other(QStringLiteral("Other"), 3, 2);
    auto f = Form();
    {
        AnswererScope answers;
        Choose(answers, other);
        f->btnAddVariableClick();
    }
    EXPECT_EQ(Value(QStringLiteral("select ReferencedProject from ProjectRegister")), QStringLiteral("Other"));
    // The available counts are read from the chosen project, 3 topics and 2 popups; nothing refers
    // to it yet, so the used counts are zero.
    EXPECT_EQ(Value(QStringLiteral("select AvailableTopics || '/' || AvailablePopups || '/' || UsedTopics || '/' || "
                                   "UsedPopups from ProjectRegister")),
              QStringLiteral("3/2/0/0"));
    EXPECT_EQ(Value(QStringLiteral("select FolderPath from ProjectRegister")), other);
    // For a path that fits the first column, adding leaves the second one null rather than empty.
    EXPECT_EQ(Value(QStringLiteral("select coalesce(FolderPath2, '<null>') from ProjectRegister")), QStringLiteral("<null>"));
    DataSet q(&dm->db);
    q.SetCommandText(QStringLiteral("select DateAdded from ProjectRegister"));
    q.Open();
    // The stored date carries no time of day; it reads back as midnight.
    EXPECT_EQ(q.Fields(0).AsDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    q.Close();
    EXPECT_TRUE(f->RegisterChanged());
    EXPECT_EQ(f->labSelectedProjectField->text(), QStringLiteral("Other"));
    EXPECT_EQ(f->labAvailableTopicsField->text(), QStringLiteral("3"));

    {
        AnswererScope answers;
        // The same file again is accepted: the register does not look for duplicates.
        Choose(answers, other);
        f->btnAddVariableClick();
    }
    EXPECT_EQ(Value(QStringLiteral("select count(*) from ProjectRegister")), QStringLiteral("2"));
    ASSERT_EQ(f->vtV->RootNodeCount(), 2);
    EXPECT_EQ(f->vtV->FocusedNode(), f->vtV->GetFirst()); // the upper of the two
}

TEST_F(ProjectRegisterTest, AddRefusesAndCancelsWithoutChangingTheRegister)
{
    const QString other = Other(QStringLiteral("Other"), 1, 0);
    // All nine rows point at a file that exists, so loading the form raises no missing-project
    // warning.
    for (int i = 0; i < 9; ++i)
        Row(QStringLiteral("P%1").arg(i), other);
    auto f = Form();
    {
        AnswererScope answers;
        Choose(answers, QString()); // nine rows: the dialog opens; Cancel says nothing
        f->btnAddVariableClick();
    }
    EXPECT_FALSE(f->RegisterChanged());
    // The open project itself, named through a link in another folder.
    const QString link = Dir() + QStringLiteral("/link.mdb");
    // The link's path differs from the open project's, so comparing the two path strings would let
    // it through; the form has to find out that both are the same file.
    ASSERT_TRUE(QFile::link(current, link));
    {
        AnswererScope answers;
        Choose(answers, link);
        answers->ExpectBox(QStringLiteral("You cannot select the current Project."), IDOK);
        f->btnAddVariableClick();
    }
    // This tenth row is written past the form, which must reload to know about it.
    Row(QStringLiteral("P9"), other);
    f->LoadVTree();
    {
        AnswererScope answers; // ten rows: refused before any file dialog
        answers->ExpectBox(QStringLiteral("The maximum number of Projects in the Multi-Project Register is 10."), IDOK);
        f->btnAddVariableClick();
    }
    // Ten is the count the test wrote itself, so neither the cancelled dialog nor the two refusals
    // added a row.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from ProjectRegister")), QStringLiteral("10"));
    EXPECT_FALSE(f->RegisterChanged());
}

TEST_F(ProjectRegisterTest, LongPathsAreSplitAndTooLongOnesRefused)
{
    // A real project file whose path is exactly 256 characters long.
    QString folder = Dir();
    const QString fileName = QStringLiteral("/x.mdb");
    // Adds pieces of 51 characters while one more still fits, then a last piece fills the rest.
    // From a 40-character folder the sizes run 40, 91, 142, 193, 244. The last name then gets 256
    // - 244 - 1 - 6 = 5 letters, and 244 + 1 + 5 + 6 gives 256. Short names are used because file
    // systems limit the length of a single one.
    while (folder.size() + 1 + 50 + fileName.size() < 256)
        folder += QLatin1Char('/') + QString(50, u'd');
    folder += QLatin1Char('/') + QString(256 - folder.size() - 1 - fileName.size(), u'e');
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + fileName;
    ASSERT_EQ(file.size(), 256);
    ASSERT_TRUE(QFile::copy(Other(QStringLiteral("Other"), 1, 1), file));

    auto f = Form();
    {
        AnswererScope answers;
        Choose(answers, file);
        f->btnAddVariableClick();
    }
    // One character over the first column: 255 go there and the final letter of the extension goes
    // to the second.
    EXPECT_EQ(Value(QStringLiteral("select length(FolderPath) || '/' || FolderPath2 from ProjectRegister")),
              QStringLiteral("255/") + file.right(1));
    EXPECT_EQ(f->labFolderPathField->text(), file);

    // Longer than the two columns hold: refused, nothing stored.
    QString deep = Dir();
    // The folder ends at 520 characters or more, so with the file name the path is at least 526,
    // beyond the 510 both columns hold.
    while (deep.size() < 520)
        deep += QLatin1Char('/') + QString(60, u'f');
    ASSERT_TRUE(QDir().mkpath(deep));
    // The file really exists, so its length is the one reason to refuse it.
    ASSERT_TRUE(QFile::copy(file, deep + fileName));
    // Runs the same choice through adding and then through editing the path of the row added
    // above.
    for (bool edit : {false, true}) {
        AnswererScope answers;
        Choose(answers, deep + fileName);
        answers->ExpectBox(QStringLiteral("longer than 510 characters"), IDOK);
        edit ? f->btnEditPathClick() : f->btnAddVariableClick();
    }
    EXPECT_EQ(Value(QStringLiteral("select count(*) from ProjectRegister")), QStringLiteral("1"));
    // The first path is still there in full, so the refused edit did not store a shortened one.
    EXPECT_EQ(Value(QStringLiteral("select FolderPath || FolderPath2 from ProjectRegister")), file);
}

TEST_F(ProjectRegisterTest, MissingProjectsArePaintedRedAndWarnedAtEveryLoad)
{
    const QString other = Other(QStringLiteral("Other"), 1, 0);
    Row(QStringLiteral("Here"), other);
    Row(QStringLiteral("Gone"), Dir() + QStringLiteral("/moved/Gone.mdb"));
    std::unique_ptr<TfrmProjectRegister> f;
    {
        AnswererScope answers;
        // Queued before the form is created because the warning comes up while it loads. One box
        // covers the register, however many rows are missing.
        answers->ExpectBox(QStringLiteral("At least one of the Projects in the Registry cannot be found."), IDOK);
        f = Form();
    }
    PVirtualNode first = f->vtV->GetFirst();
    PVirtualNode second = f->vtV->GetNext(first);
    EXPECT_FALSE(f->vtV->GetNodeData<TPageNodeData>(first)->Locked);
    // Locked is the node's mark for a project file that was not found; the paint handler turns it
    // into red text.
    EXPECT_TRUE(f->vtV->GetNodeData<TPageNodeData>(second)->Locked);
    TreeTextStyle style;
    // The handler is called directly, so the colour can be checked without drawing the window.
    f->vtV->OnPaintText(f->vtV, style, second, 0);
    EXPECT_EQ(style.FontColor, QColor(Qt::red));
    // Details follow the focus; the shown row again writes only a log line.
    f->vtV->SetFocusedNode(second);
    EXPECT_EQ(f->labSelectedProjectField->text(), QStringLiteral("Gone"));
    // The zero was written by Row, while the available count was never set. A null shows as an
    // empty label, not as 0.
    EXPECT_EQ(f->labUsedTopicsField->text(), QStringLiteral("0"));
    EXPECT_EQ(f->labAvailableTopicsField->text(), QString()); // null
    {
        AnswererScope answers;
        // Refreshing loads the register again, so the warning returns first. The success message
        // still follows it, even with one project missing.
        answers->ExpectBox(QStringLiteral("cannot be found"), IDOK);
        answers->ExpectBox(QStringLiteral("successfully refreshed"), IDOK);
        f->btnRefreshClick();
    }
    // A refresh may change referenced pages, so the host is told once to forget the loaded ones
    // and once to show the contents page text.
    EXPECT_EQ(regHost.forgotten, 1);
    EXPECT_EQ(regHost.shownContents, 1);
}

TEST_F(ProjectRegisterTest, RemoveDeletesEveryReferencingPageEvenWhenTheShownCountsAreStale)
{
    const QString other = Other(QStringLiteral("Other"), 2, 1);
    // Keep is written first and so becomes the upper row; the test moves the focus down to reach
    // Other.
    const int keep = Row(QStringLiteral("Keep"), other);
    const int id = Row(QStringLiteral("Other"), other); // counts 0: the refresh on opening was off
    // Two topics and one popup refer to the project to be removed, and one topic refers to Keep
    // and must survive. QString::arg replaces every %1 at once, so the first call fills in id
    // throughout and the second puts keep into %2.
    dm->db.ExecuteScript(QStringLiteral(
        "INSERT INTO Topics (Title, ContextString, PageType, ReferencedProject, ReferencedID) VALUES ('R1', 'R1', 'T', %1, 1);\n"
        "INSERT INTO Topics (Title, ContextString, PageType, ReferencedProject, ReferencedID) VALUES ('R2', 'R2', 'T', %1, 2);\n"
        "INSERT INTO Topics (Title, ContextString, PageType, ReferencedProject, ReferencedID) VALUES ('K1', 'K1', 'T', %2, 1);\n"
        "INSERT INTO Popups (Title, ContextString, ReferencedProject, ReferencedID) VALUES ('RP', 'RP', %1, 1);\n"
        "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('kw', 'R1');\n")
                             .arg(id)
                             .arg(keep));
    // Taken after the inserts, so this count includes R1, R2 and K1.
    const QString topicsBefore = Value(QStringLiteral("select count(*) from Topics"));
    auto f = Form();
    f->vtV->SetFocusedNode(f->vtV->GetNext(f->vtV->GetFirst()));
    ASSERT_EQ(f->labSelectedProjectField->text(), QStringLiteral("Other"));
    {
        AnswererScope answers;
        // The register row says no topics are used, yet the question still comes: the form counts
        // the referencing pages themselves instead of relying on the stored number.
        answers->ExpectBox(QStringLiteral("Removing this Referenced Project will remove all referenced Topics"), IDNO);
        f->btnDeleteVariableClick();
    }
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Topics")), topicsBefore);
    EXPECT_FALSE(f->RegisterChanged());
    // With a translation language set, the removal ends with one more box, which the second round
    // below has to answer.
    host.fldTrLanguage = QStringLiteral("German");
    {
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("Removing this Referenced Project"), IDYES);
        answers->ExpectBox(QStringLiteral("please Cascade Changes"), IDOK);
        f->btnDeleteVariableClick();
    }
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Topics where ReferencedProject = ") + QString::number(id)),
              QStringLiteral("0"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Popups where ReferencedProject = ") + QString::number(id)),
              QStringLiteral("0"));
    EXPECT_EQ(Column(QStringLiteral("select Title from Topics where ReferencedProject > 0")), QStringLiteral("K1"));
    // The keyword row of R1 stays even though the page is gone.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from KeysTopics where Keyword = 'kw'")), QStringLiteral("1"));
    EXPECT_EQ(Column(QStringLiteral("select ReferencedProject from ProjectRegister")), QStringLiteral("Keep"));
    EXPECT_TRUE(f->RegisterChanged());

    host.fldTrLanguage = QString();
    // With K1 deleted nothing refers to Keep, the last row left, so removing it needs no
    // confirmation. An unexpected box would have no answer queued.
    dm->db.Execute(QStringLiteral("DELETE FROM Topics WHERE Title = 'K1'"));
    {
        AnswererScope answers; // nothing references it: nothing is asked
        f->btnDeleteVariableClick();
    }
    EXPECT_EQ(Value(QStringLiteral("select count(*) from ProjectRegister")), QStringLiteral("0"));
    // The three missing topics are R1 and R2, taken by the form, and K1, deleted by the test.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Topics")).toInt(), topicsBefore.toInt() - 3);
    // With no row left to focus, the details are cleared instead of showing the removed project.
    EXPECT_TRUE(f->labSelectedProjectField->text().isEmpty());
    EXPECT_TRUE(f->labFolderPathField->text().isEmpty());
}

TEST_F(ProjectRegisterTest, APageThatCannotGoStopsTheRemoveAndKeepsTheRow)
{
    const int id = Row(QStringLiteral("Other"), Other(QStringLiteral("Other"), 1, 0));
    // Two pages refer to the project so that one can be deleted and the other can fail in the same
    // run.
    for (const char *title : {"R1", "R2"})
        dm->db.Execute(QStringLiteral("INSERT INTO Topics (Title, ContextString, PageType, ReferencedProject) VALUES (:T, :T, 'T', :R)"),
                       {{QStringLiteral("T"), QLatin1String(title)}, {QStringLiteral("R"), id}});
    // The trigger makes SQLite abort the delete of R2 alone, which imitates a page that cannot be
    // removed.
    ASSERT_EQ(sqlite3_exec(dm->db.Handle(),
                           "CREATE TRIGGER KeepR2 BEFORE DELETE ON Topics WHEN old.Title = 'R2' "
                           "BEGIN SELECT RAISE(ABORT, 'in use'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto f = Form();
    {
        AnswererScope answers;
        answers->ExpectBox(QStringLiteral("Removing this Referenced Project"), IDYES);
        answers->ExpectBox(QStringLiteral("There was a problem removing the Topics referenced by this Project."), IDOK);
        f->btnDeleteVariableClick();
    }
    // R1 is already gone: a failure does not bring back the pages deleted before it.
    EXPECT_EQ(Column(QStringLiteral("select Title from Topics where ReferencedProject > 0")), QStringLiteral("R2"));
    // The register row stays because R2 still refers to it by ID.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from ProjectRegister")), QStringLiteral("1"));
}

TEST_F(ProjectRegisterTest, EditPathChangesOnlyThePath)
{
    const QString other = Other(QStringLiteral("Other"), 2, 1);
    // Its counts, 5 and 5, differ from those of the first project, so values copied from the new
    // file would be noticed.
    const QString moved = Other(QStringLiteral("Moved"), 5, 5);
    Row(QStringLiteral("Other"), other);
    auto f = Form();
    {
        AnswererScope answers;
        Choose(answers, moved);
        f->btnEditPathClick();
    }
    // The name and the null count are left as they were. The second path column must hold an empty
    // string here, since a null in it would make the whole concatenated result null.
    EXPECT_EQ(Value(QStringLiteral("select ReferencedProject || '|' || FolderPath || '|' || FolderPath2 || '|' || "
                                   "coalesce(AvailableTopics, 'null') from ProjectRegister")),
              QStringLiteral("Other|") + moved + QStringLiteral("||null"));
    EXPECT_EQ(f->labFolderPathField->text(), moved);
    EXPECT_TRUE(f->RegisterChanged());
}

TEST_F(ProjectRegisterTest, ClosingStoresThePreferences)
{
    const QString ini = host.ini.IniFile;
    // The property and the check box are opposites: the box stands for showing the notice, so
    // "Yes" for silent leaves it unchecked.
    host.SetProjectProperty(pp::SilentReferencedProjects, QStringLiteral("Yes"));
    // The blanks around the value must not matter; the box below is expected to be checked.
    host.SetProjectProperty(pp::RefreshReferencedTranslations, QStringLiteral(" Yes "));
    WriteIniInteger(ini, QStringLiteral("Preferences"), QStringLiteral("RefreshReferencedPagesWhenProjectOpens"), 0);
    {
        auto f = Form();
        EXPECT_FALSE(f->xbxRefreshWhenOpening->isChecked());
        EXPECT_TRUE(f->xbxRefreshTranslatedOnLoad->isChecked());
        EXPECT_FALSE(f->xbxUseLocal->isChecked()); // the notice is silenced
        EXPECT_EQ(f->height(), 333);
        // The button toggles: it grows the form from 333 to 428 and shows the group, and a second
        // click undoes both.
        f->btnPreferencesClick();
        EXPECT_EQ(f->height(), 428);
        // isHidden reads the widget's own state, so the check does not depend on the window being
        // on screen.
        EXPECT_FALSE(f->grpPreferences->isHidden());
        EXPECT_EQ(f->btnPreferences->text(), QStringLiteral("Hide Preferences"));
        f->btnPreferencesClick();
        EXPECT_EQ(f->height(), 333);
        EXPECT_TRUE(f->grpPreferences->isHidden());

        // The close box: the first key stays, the properties are stored.
        f->xbxRefreshWhenOpening->setChecked(true);
        f->xbxRefreshTranslatedOnLoad->setChecked(false);
        f->xbxUseLocal->setChecked(true);
        // Leaving through reject stores the two project properties but not the ini key, although
        // all three boxes were changed.
        f->reject();
    }
    // The fallback is 1, so reading 0 proves that the key still exists with its old value.
    EXPECT_EQ(ReadIniInteger(ini, QStringLiteral("Preferences"), QStringLiteral("RefreshReferencedPagesWhenProjectOpens"), 1), 0);
    EXPECT_EQ(host.GetProjectProperty(pp::RefreshReferencedTranslations), QStringLiteral("No"));
    EXPECT_EQ(host.GetProjectProperty(pp::SilentReferencedProjects), QStringLiteral("No"));
    // The globals follow the stored properties at closing, so the running program sees the change
    // without reopening the project.
    EXPECT_FALSE(BO_REFRESH_TR_REFERENCED);
    EXPECT_FALSE(BO_SILENT_REFERENCED);
    {
        auto f = Form();
        EXPECT_TRUE(f->xbxUseLocal->isChecked());
        f->xbxRefreshWhenOpening->setChecked(true);
        f->xbxUseLocal->setChecked(false);
        // The Close button accepts the dialog and, unlike the close box, also writes the ini key.
        f->btnCloseClick();
        EXPECT_EQ(f->result(), int(QDialog::Accepted));
    }
    // The fallback is now 0, so the 1 must have come from the file.
    EXPECT_EQ(ReadIniInteger(ini, QStringLiteral("Preferences"), QStringLiteral("RefreshReferencedPagesWhenProjectOpens"), 0), 1);
    EXPECT_EQ(host.GetProjectProperty(pp::SilentReferencedProjects), QStringLiteral("Yes"));
    // Unchecking the box turns the notice off, which sets both the property and its global.
    EXPECT_TRUE(BO_SILENT_REFERENCED);
}

} // namespace
} // namespace qv::test
