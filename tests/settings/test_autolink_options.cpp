// The AutoLink settings (switches, the four lists as documents, what the compiler takes from
// them, a failed store, the log link) and the link analyzer's options (the stored option, the
// report link, focus).
#include "OptionsFixture.h"

#include "common/mz_IniFuncs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/system/Process.h"
#include "settings/qv_AutoLinkSettings.h"
#include "settings/qv_LinkAnalyzer.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <sqlite3.h>

using namespace qv;
using namespace qv::test;

namespace {

class AutoLinkOptionsTest : public OptionsTest {
protected:
    void TearDown() override
    {
        // Tests install hooks that capture their own local lists by reference, so the hook is
        // dropped here, before a later call could reach a list that no longer exists.
        SetShellOpenHook({});
        OptionsTest::TearDown();
    }
    // A list blob as the file holds it, read past the data module.
    QByteArray Blob(const char *column)
    {
        // A second, read-only connection sees only what has been committed to the file. If
        // opening, preparing or stepping fails, v stays empty, so a failed read looks the same as
        // an empty or NULL column.
        sqlite3 *db = nullptr;
        QByteArray v;
        if (sqlite3_open_v2(projectFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt *st = nullptr;
            const QByteArray sql = "select " + QByteArray(column) + " from Project";
            // The bytes are copied into v before the statement is finalized, because SQLite's blob
            // pointer is not valid after that.
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                v = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
            sqlite3_finalize(st);
        }
        // SQLite can hand back a handle even when opening fails, so the close stands outside the
        // success branch; closing a null handle does nothing.
        sqlite3_close(db);
        return v;
    }
    RVDocument Document(const char *column)
    {
        RVDocument doc;
        RVStream::LoadRVF(Blob(column), doc);
        return doc;
    }
    // Joins items into one string per paragraph. An item "Quick start" that begins a line followed
    // by "=quick.htm" that does not gives the single entry "Quick start=quick.htm". The isEmpty
    // test gives the first item an entry to append to even if it is not marked as starting a line.
    QStringList Paragraphs(const RVDocument &doc)
    {
        QStringList lines;
        for (int i = 0; i < doc.ItemCount(); ++i) {
            if (doc.IsFromNewLine(i) || lines.isEmpty())
                lines << QString();
            lines.last() += doc.GetItemText(i);
        }
        return lines;
    }
    // The order of the numbers is the order of the expected lists in the tests, so the two must
    // change together.
    QStringList Switches()
    {
        QStringList v;
        for (int n : {156, 157, 158, 159, 160, 182})
            v << host.GetProjectProperty(n);
        return v;
    }
};

// The three arrays are matched by index: stored value, property number and check box. Just the
// exact text "No" unchecks a box, so positions 3 and 5 come up unchecked, while "", "no" and "N"
// count as on.
TEST_F(AutoLinkOptionsTest, OnlyNoUnchecksASwitchAndStoringWritesYesOrNo)
{
    const char *stored[] = {"", "Yes", "no", "No", "N", "No"};
    const int numbers[] = {156, 157, 158, 159, 160, 182};
    for (int i = 0; i < 6; ++i)
        host.SetProjectProperty(numbers[i], stored[i]);
    TfrmAutoLinkSettings d;
    QCheckBox *boxes[] = {d.xbxSearchTitles, d.xbxSearchKeywords, d.xbxFirstOccurence,
                          d.xbxSearchUrls,   d.xbxSearchEmail,    d.xbxIgnoreNonscroll};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(boxes[i]->isChecked(), QString(stored[i]) != "No") << numbers[i];
    EXPECT_EQ(d.pcMain->currentWidget(), d.tsSearchRules);
    EXPECT_EQ(d.windowTitle(), "AutoLink Settings");
    EXPECT_EQ(d.pcMain->tabText(3), "Custom Links");
    EXPECT_EQ(d.xbxFirstOccurence->text(), "AutoLink only the first occurrence in each Topic");
    d.btnOKClick();
    EXPECT_EQ(d.result(), mrOk);
    // Storing normalises the odd spellings: "", "no" and "N" were shown as checked and come back
    // as "Yes".
    EXPECT_EQ(Switches(), QStringList({"Yes", "Yes", "Yes", "No", "Yes", "No"}));
}

TEST_F(AutoLinkOptionsTest, PastedLinesBecomePlainParagraphsAndTheCompilerTakesOnlyEntriesWithEquals)
{
    // These two are the title and keyword searches. With both off, the phrases compared at the end
    // are expected to come from the custom list alone.
    for (int n : {156, 157})
        host.SetProjectProperty(n, "No");
    {
        // The dialog lives in its own block so that it is gone before the stored lists are read
        // and a second one is opened.
        TfrmAutoLinkSettings d;
        // Two formatted lines from elsewhere: centred and indented.
        RVDocument pasted(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
        RVParaStyle centred;
        centred.Alignment = rvaCenter;
        centred.LeftIndent = 40;
        // Add returns the index of the new paragraph style. Pasted items use that index, so
        // finding 0 on the stored items shows that the centring and indent were dropped.
        const int para = pasted.Style().ParaStyles.Add(centred);
        pasted.AddNL("Quick start=quick.htm", 0, para);
        pasted.AddNL("just a phrase", 0, para);
        d.rvCustom->setFocus();
        ASSERT_TRUE(d.rvCustom->InsertRVFFromStream(RVStream::SaveRVF(pasted)));
        // Text is loaded first so that the list is really emptied by Clear, not merely left
        // untouched.
        d.rvIgnore->LoadText("Nothing", 0, 0);
        d.rvIgnore->Clear(); // an emptied list
        d.btnOKClick();
        ASSERT_EQ(d.result(), mrOk);
    }
    const RVDocument custom = Document("AutoLinkCustom");
    EXPECT_EQ(Paragraphs(custom), QStringList({"Quick start=quick.htm", "just a phrase"}));
    for (int i = 0; i < custom.ItemCount(); ++i)
        EXPECT_EQ(custom.GetItemPara(i), 0) << i;
    const QByteArray ignore = Blob("AutoLinkExceptions");
    EXPECT_TRUE(RVStream::IsRVF(ignore)) << "an empty list is an empty document, not a missing one";
    EXPECT_EQ(Document("AutoLinkExceptions").ItemCount(), 0);

    // Reopened, the line without "=" is still there.
    TfrmAutoLinkSettings again;
    EXPECT_EQ(again.rvCustom->GetPlainText().split("\r\n", Qt::SkipEmptyParts),
              QStringList({"Quick start=quick.htm", "just a phrase"}));
    dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
    dialog->xbxAutolink->setChecked(true);
    dialog->BuildAutoLinkSearchArrays();
    // The phrase without "=" stays in the stored document but is not handed to the compiler.
    EXPECT_EQ(dialog->AutoLinkPhrases, QStringList({"Quick start=quick.htm"}));
}

// The failure is produced inside SQLite, so the whole path from the database error to the message
// box, the log and LastError is exercised with a real error text.
TEST_F(AutoLinkOptionsTest, AFailedStoreIsToldAndTheDialogKeepsTheEdits)
{
    TfrmAutoLinkSettings d;
    d.rvCustom->LoadText("Mine=mine.htm", 0, 0);
    d.xbxSearchUrls->setChecked(false);
    // The trigger aborts any UPDATE that touches a Project row, and its text is what LastError
    // must contain. Reads still work, so Blob can be used while it is in place.
    ASSERT_EQ(sqlite3_exec(dmod->db.Handle(),
                           "CREATE TRIGGER NoProjectWrites BEFORE UPDATE ON Project BEGIN SELECT RAISE(ABORT, 'the disk is "
                           "full'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QByteArray before = Blob("AutoLinkCustom");
    LogCapture log;
    // The answer has to be queued before OK is clicked, because the box appears during that call.
    ScriptedAnswerer::Global().ExpectBox("Your AutoLink Settings could not be saved. The error was: ", IDOK, "Warning");
    d.btnOKClick();
    EXPECT_NE(d.result(), mrOk);
    EXPECT_TRUE(log.Contains("SaveChanges exception: "));
    EXPECT_TRUE(log.Contains("* EXCEPT TfrmAutoLinkSettings.SaveChanges: "));
    EXPECT_TRUE(d.LastError().contains("the disk is full")) << d.LastError().toStdString();
    EXPECT_EQ(d.rvCustom->GetPlainText().trimmed(), "Mine=mine.htm");
    EXPECT_EQ(Blob("AutoLinkCustom"), before);
    // Property 159 belongs to xbxSearchUrls, unchecked above. A failed store can thus leave new
    // switches beside old lists.
    EXPECT_EQ(host.GetProjectProperty(159), "No") << "the switches stored before the error keep their values";

    // Once the project can be written again, OK stores the same edits.
    ASSERT_EQ(sqlite3_exec(dmod->db.Handle(), "DROP TRIGGER NoProjectWrites", nullptr, nullptr, nullptr), SQLITE_OK);
    // The same dialog object is used again, which proves the edits survived the failure in the
    // editor itself.
    d.btnOKClick();
    EXPECT_EQ(d.result(), mrOk);
    EXPECT_EQ(Paragraphs(Document("AutoLinkCustom")), QStringList({"Mine=mine.htm"}));
}

TEST_F(AutoLinkOptionsTest, TheLogLinkOpensTheLogOrNamesTheMissingFile)
{
    QStringList opened;
    SetShellOpenHook([&](const QString &file) {
        opened << file;
        return true;
    });
    const QString log = host.ini.CurrentProjectDataPath + "Reports/AutoLinkLog.txt";
    // A log left by an earlier compile would hide the missing-file case.
    QFile::remove(log);
    TfrmAutoLinkSettings d;
    EXPECT_EQ(TfrmAutoLinkSettings::AutoLinkLogFile(), log);
    ScriptedAnswerer::Global().ExpectBox("Your " + log + " Document was not found. Please Compile it first. Thank you",
                                         IDOK, "Information");
    // The signal covers the connection from the label to the handler; further down the handler is
    // called directly.
    emit d.labClickLoadReport->linkActivated("#");
    EXPECT_TRUE(opened.isEmpty());
    QDir().mkpath(QFileInfo(log).absolutePath());
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file stays at zero bytes, since its existence is enough for the link to open it.
    f.close();
    d.labClickLoadReportClick();
    EXPECT_EQ(opened, QStringList({log}));
    d.btnHelp->click();
    EXPECT_EQ(helpContexts, QList<int>({10345}));
}

// ---- the link analyzer's options -----------------------------------------------------

TEST_F(AutoLinkOptionsTest, TheBrokenOnlyOptionIsStoredWhenClickedWhateverTheDialogEndsWith)
{
    const QString ini = host.ini.IniFile;
    // Each pass builds a new dialog, so its starting state comes from the ini file. The first
    // starts unchecked and stores "1"; the second reads that, starts checked and stores "0". Both
    // end with reject, so the write cannot depend on OK.
    for (bool check : {true, false}) {
        TfrmLinkAnalyzer d(ini);
        d.FormShow();
        EXPECT_EQ(d.xbxBrokenOnly->isChecked(), !check);
        d.xbxBrokenOnly->click();
        d.reject();
        EXPECT_EQ(ReadIniString(ini, "Preferences", "ReportOnBrokenLinksOnly", "?"), check ? "1" : "0");
    }
    // Set by code, not by the author: nothing is written.
    TfrmLinkAnalyzer d(ini);
    // In Qt, setChecked does not emit clicked. The ini value therefore stays at the "0" left by
    // the second pass.
    d.xbxBrokenOnly->setChecked(true);
    EXPECT_EQ(ReadIniString(ini, "Preferences", "ReportOnBrokenLinksOnly", "?"), "0");
    EXPECT_EQ(d.labThis->text(),
              "This feature will check all the links in your Project. All links to Topics and Popups are verified.");
    EXPECT_EQ(d.labReportsFolder->text(), "It will also be saved in the Reports folder of your Project.");
    EXPECT_EQ(d.labUrls->text(), "Internet links and links between external help files are not verified.");
}

TEST_F(AutoLinkOptionsTest, TheReportLinkFollowsTheReportTheCommandNames)
{
    QStringList opened;
    SetShellOpenHook([&](const QString &file) {
        opened << file;
        return true;
    });
    // The non-ASCII folder name checks that the path reaches the file test, the opener and the
    // message unchanged.
    const QString report = Dir() + "/Übersetzung/Reports/LinkAnalysis.rtf";
    TfrmLinkAnalyzer d(host.ini.IniFile);
    d.ReportFile = report;
    // The link's visibility is decided when the dialog is shown, so the dialog is hidden and shown
    // again once the report exists.
    d.show();
    EXPECT_FALSE(d.labClickLoadReport->isVisible());
    EXPECT_EQ(d.focusWidget(), d.btnOK);
    d.hide();

    QDir().mkpath(QFileInfo(report).absolutePath());
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    d.show();
    EXPECT_TRUE(d.labClickLoadReport->isVisible());
    emit d.labClickLoadReport->linkActivated("#");
    EXPECT_EQ(opened, QStringList({report}));
    // Deleted while the dialog is open.
    QFile::remove(report);
    // The link is still visible at this point, so the click has to look for the file again. The
    // list staying at one entry shows that the opener was not called for the deleted report.
    ScriptedAnswerer::Global().ExpectBox("Your " + report + " Document was not found.", IDOK, "Information");
    d.labClickLoadReportClick();
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
