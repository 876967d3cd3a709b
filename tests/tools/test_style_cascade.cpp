// The style cascade question after the style gallery: its texts and help, what its two
// remembered options do, and a backup that fails before any page is touched.

#include "data/qv_dm.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_RestorePoints.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Paths.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_StylesCascadeChanges.h"
#include "EditorCommandsFixture.h"
#include "ScriptedAnswerer.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace qv {
// Declared by hand for the tests below, so its signature and namespace must match the definition;
// a mismatch compiles and shows up only at link time.
void RunStyleCascade(TfrmMain &f);
}

using namespace qv;
using qv::test::AnswererScope;

namespace {

TEST(StylesCascadeQuestion, TextsAndHelp)
{
    CreateUIStringLists();
    ASSERT_TRUE(LoadUILanguage(QStringLiteral("English")));
    // Built after the string lists and the language, so that the captions compared below are the
    // English ones.
    TfrmStylesCascadeChanges d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Cascade Style Changes"));
    EXPECT_TRUE(d.lblStyles2->text().startsWith(QStringLiteral("Quorvane can now cascade these changes to every page")));
    EXPECT_TRUE(d.lblStyles3->text().startsWith(QStringLiteral("Using the options below")));
    EXPECT_EQ(d.btnOK->text(), QStringLiteral("C&ascade Style Changes to Whole Project"));
    EXPECT_TRUE(d.btnOK->isDefault());
    int help = 0;
    // The click calls the handler before it returns, so the context number can be compared on the
    // next line. A handler that never ran would leave 0.
    d.OnHelp = [&](int context) { help = context; };
    d.btnHelp->click();
    EXPECT_EQ(help, 10080);
    // The dialog is never executed here; OK merely sets the result code that is read back.
    d.btnOK->click();
    EXPECT_EQ(d.result(), int(mrOk));
}

// Two stored topics whose text uses the Heading master style (1), the first open, and the
// Heading changed to size 20.
class StyleCascade : public qv::test::EditorCommandsTest {
protected:
    // Builds one page as it is kept in the database: a sheet of its own holding a copy of the
    // master's style "1", and one paragraph in that copy. The looked-up index is used unchecked,
    // so the master must already hold that style. The copied size is the old one, which gives the
    // cascade something to change.
    QByteArray Page(TfrmMain &f)
    {
        RVStyle sheet = RVStyle::MakeDefault();
        RVTextStyle heading = f.rvsMaster.TextStyles[f.rvsMaster.TextStyleByName(QStringLiteral("1"))];
        heading.StyleName.clear();
        const int h = sheet.TextStyles.Add(heading);
        // The document gets its own copy of the sheet, so styles have to be added to it before
        // this line.
        RVDocument doc(std::make_shared<RVStyle>(sheet));
        doc.AddNL(QStringLiteral("Heading"), h, 0);
        return CompressStream(RVStream::SaveRVF(doc));
    }
    TfrmMain &Prepared()
    {
        TfrmMain &f = Ready();
        for (int id : {1, 2})
            dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, RV) "
                                          "VALUES (:I, 0, :I, 'T', :T, :T, :R)"),
                           {{QStringLiteral("I"), id}, {QStringLiteral("T"), QStringLiteral("Topic%1").arg(id)},
                            {QStringLiteral("R"), Page(f)}});
        // The rows went straight into the database, so the trees are filled afterwards; node 1 has
        // to exist before it can be made current.
        f.LoadVContentsTree();
        f.LoadVPopupsTree();
        f.ContentsTreeReady = true;
        f.pcLeft->setCurrentWidget(f.tsC);
        f.GetNodeWithIDAndMakeCurrent(1);
        f.BO_RV_MODIFIED = false;
        // Kept before the UPDATE, so the old master still has the previous size while the reopened
        // style table gives 20.
        f.rvsOldMaster = f.rvsMaster;
        dm->db.Execute(QStringLiteral("UPDATE Styles SET Size = 20 WHERE StyleID = 1"));
        dm->dsStyles.Close();
        dm->dsStyles.Open();
        // The question's label counts these names, hence "3 Styles" although one row was changed.
        f.SL_CHANGES_STYLES = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        f.I_RESTORE_POINT_COUNT = 5;
        stored = Stored(2);
        return f;
    }
    // Queries again first, so that a write made by the cascade is seen. It moves the shared topic
    // dataset to the given record.
    QByteArray Stored(int id)
    {
        dm->dsT.Requery();
        EXPECT_TRUE(dm->dsT.Locate(QStringLiteral("ID"), id));
        return dm->dsT.FieldByName(u"RV").AsBytes();
    }
    QString DataPath() const { return IncludeTrailingSlash(kxIni->CurrentProjectDataPath); }
    // Looks at topic 2, the page that is not open. A folder that does not exist lists as empty,
    // the same as one without files.
    QStringList RestorePoints() const
    {
        return QDir(RestorePointFolder(DataPath(), RestorePointKind::Topic, 2)).entryList(QDir::Files);
    }
    // Queues the answer; the lambda runs later, when the cascade asks. The two flags are captured
    // by value, but the label is written through its pointer, so that string must outlive the run.
    void Answer(AnswererScope &answerer, bool backup, bool points, QString *label = nullptr)
    {
        answerer->ExpectDialog(QStringLiteral("frmStylesCascadeChanges"), [=](QDialog &d) {
            auto &c = dynamic_cast<TfrmStylesCascadeChanges &>(d);
            if (label)
                *label = c.lblChanges->text();
            c.xbxBackup->setChecked(backup);
            c.xbxRestorePoints->setChecked(points);
            return int(mrOk);
        });
    }
    // Page 2's blob before the cascade, read at the end of Prepared.
    QByteArray stored;
};

TEST_F(StyleCascade, BothOptionsOffWriteNoBackupNoRestorePointAndRememberZero)
{
    TfrmMain &f = Prepared();
    AnswererScope answerer;
    QString label;
    Answer(answerer, false, false, &label);
    answerer->ExpectBox(QStringLiteral("Style Changes cascaded successfully"), IDOK);
    RunStyleCascade(f);
    answerer->VerifyAllUsed();
    EXPECT_EQ(label, QStringLiteral("You have made changes to 3 Styles."));
    EXPECT_NE(Stored(2), stored) << "the stored page took the change";
    EXPECT_FALSE(QDir(DataPath() + QStringLiteral("Backups")).exists());
    EXPECT_TRUE(RestorePoints().isEmpty()) << "a restore-point count of 5 does not matter with the box off";
    EXPECT_EQ(Ini("Preferences", "CascadeStyleChangesBackupFirst"), QStringLiteral("0"));
    EXPECT_EQ(Ini("Preferences", "CascadeStyleChangesRestorePoints"), QStringLiteral("0"));

    // The next question starts from what was remembered.
    answerer->ExpectDialog(QStringLiteral("frmStylesCascadeChanges"), [](QDialog &d) {
        auto &c = dynamic_cast<TfrmStylesCascadeChanges &>(d);
        EXPECT_FALSE(c.xbxBackup->isChecked());
        EXPECT_FALSE(c.xbxRestorePoints->isChecked());
        return int(mrCancel);
    });
    RunStyleCascade(f);
}

TEST_F(StyleCascade, AFailedBackupEndsItToldBeforeAnyPageChanges)
{
    TfrmMain &f = Prepared();
    // A file where the Backups folder should be: the backup cannot be written.
    QFile blocker(DataPath() + QStringLiteral("Backups"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Counted before the run, to show afterwards that the open page kept its items.
    const int openItems = f.rvScroll->ItemCount();
    AnswererScope answerer;
    // Both options are on and the restore-point count is 5, so the empty list below means that the
    // run ended before it reached the restore points.
    Answer(answerer, true, true);
    answerer->ExpectBox(QStringLiteral("No page has been changed"), IDOK);
    RunStyleCascade(f);
    answerer->VerifyAllUsed();
    EXPECT_EQ(Stored(2), stored);
    EXPECT_TRUE(RestorePoints().isEmpty());
    EXPECT_FALSE(f.BO_RV_MODIFIED) << "the open page is not restyled either";
    EXPECT_EQ(f.rvScroll->ItemCount(), openItems);
    // The choice is remembered even though the backup failed.
    EXPECT_EQ(Ini("Preferences", "CascadeStyleChangesBackupFirst"), QStringLiteral("1"));
}

} // namespace
