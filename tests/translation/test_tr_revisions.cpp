// Revisions and Cascade Changes on the German Welcome project: the revisions dialog with
// its logs and notes, the command's options and checks, the zip backup before a run (and
// the question when it fails), the revision rows and lists afterwards, and the cascade lock
// of a translated topic.

#include "TranslationFixture.h"

#include "LogCapture.h"
#include "mainwindow/qv_BackupName.h"
#include "platform/richtext/RichViewEdit.h"
#include "translation/qv_TrCascadeVamo.h"
#include "translation/qv_TrRevisions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

using namespace qv;
using namespace qv::test;

namespace {

// Dialogs and message boxes are answered by handlers queued in answers before the command is
// called, in the order in which the boxes open. The helpers read results back from the databases
// rather than from the widgets, so a check proves what was really stored.
class TrRevisions : public TranslationTest {
protected:
    TfrmMain &Open()
    {
        TfrmMain &f = GermanWelcome();
        f.pcMain->setCurrentWidget(f.tsTranslations);
        f.BO_SAVE_WITHOUT_ASKING = true;
        QCoreApplication::processEvents();
        return f;
    }
    // Makes the bytes of a stored document by loading plain text into a scratch editor and saving
    // it again, so a test can fill a Log column with something the dialog is able to load.
    static QByteArray Rvf(const QString &text)
    {
        RichViewEdit ed;
        ed.LoadText(text, 0, 0);
        return ed.SaveRVF();
    }
    // The text of a stored document of a revision row.
    QString StoredText(const QString &revision, const char *field)
    {
        // The column name goes into the statement as text because a column cannot be a bound
        // parameter, so field must be a literal from the test. The revision is bound.
        DataSet ds(&dm->dbTr);
        ds.SetCommandText(QStringLiteral("select %1 from TranslatedRevisions where TrRevision = :R").arg(QLatin1String(field)));
        ds.ParamByName(QStringLiteral("R")).SetValue(revision);
        ds.Open();
        // A missing row and an empty column both end as an empty string here, so callers cannot
        // tell them apart.
        const QByteArray bytes = ds.Eof() ? QByteArray() : ds.FieldByName(QString::fromLatin1(field)).AsBytes();
        if (bytes.isEmpty())
            return QString();
        RichViewEdit ed;
        ed.LoadRVF(bytes);
        return ed.GetPlainText();
    }
    QString TrFile() { return dm->dbTr.FileName(); }
    // A statement's first column on the open translation database, one value a line.
    QString TrQuery(const QString &sql)
    {
        // No rows give an empty string, and two rows such as 1.0 and 1.1.1 give "1.0\n1.1.1". Add
        // an order by when more than one row can come back, since the joined text is compared
        // whole.
        DataSet ds(&dm->dbTr);
        ds.SetCommandText(sql);
        ds.Open();
        QStringList values;
        for (; !ds.Eof(); ds.Next())
            values << ds.Fields(0).AsString();
        return values.join(QLatin1Char('\n'));
    }
    // The translation project's property n as the store wrote it (UTF-16 text, one per line).
    QString StoredTrProperty(int n)
    {
        // The column is fetched as hex so that its UTF-16 bytes pass through a text result
        // unharmed. n counts from zero, and a line past the end gives an empty string instead of
        // failing.
        const QString hex = Sqlite(project, QStringLiteral("select hex(Properties) from TranslatedProject where TrLanguage='German'"));
        QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        // With the byte order mark removed, fromUtf16 falls back to the byte order of the host.
        // The length it takes is in 16-bit units, hence half the byte count.
        if (bytes.startsWith("\xFF\xFE"))
            bytes.remove(0, 2);
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
        return text.split(QStringLiteral("\r\n")).value(n);
    }
    // Answers the cascade dialog with a revision (typed when new, else chosen).
    void ExpectCascadeDialog(const QString &revision, bool typed, bool backup = false)
    {
        // Captures by value, because the handler runs only when the command opens the dialog, long
        // after this method and its reference parameter are gone.
        answers.ExpectDialog(QStringLiteral("TfrmTrCascadeVamo"), [=](QDialog &d) {
            auto &dlg = static_cast<TfrmTrCascadeVamo &>(d);
            d.show();
            // Set either way, so a run makes a backup only when the test asks for one, whatever
            // state the box opens in.
            dlg.xbxBackup->setChecked(backup);
            if (typed) {
                dlg.fldNewRevision->setText(revision);
            } else {
                // A revision that is not in the list gives index -1, which leaves nothing chosen,
                // and OK then refuses with a message box.
                dlg.fldRevision->setCurrentIndex(dlg.fldRevision->findText(revision));
            }
            dlg.btnOKClick();
            return dlg.result();
        });
    }
    void ExpectRevisionsDialog(const std::function<void(TfrmTrRevisions &)> &check = {})
    {
        // The check is copied into the handler for the same lifetime reason as above. It runs
        // after show, when the list and the log are filled. The handler returns mrOk without
        // calling btnOKClick, so the dialog's own OK code, which stores notes, is not run from
        // here.
        answers.ExpectDialog(QStringLiteral("TfrmTrRevisions"), [check](QDialog &d) {
            d.show();
            if (check)
                check(static_cast<TfrmTrRevisions &>(d));
            return int(mrOk);
        });
    }
};

TEST_F(TrRevisions, TheDialogShowsEachRevisionAndKeepsItsNotes)
{
    // Only the opened project is needed here. The dialog is built directly on the dataset below
    // and shown without a modal loop, so the test can drive it step by step.
    Open();
    Execute(dm->dbTr,
            QStringLiteral("INSERT INTO TranslatedRevisions (TrLanguage, TrRevision, Added, ModifiedDateTime, Log) "
                           "VALUES ('German', '1.1', '2024-03-04 10:00:00', '2024-03-05 11:00:00', :L)"),
            {{QStringLiteral("L"), Rvf(QStringLiteral("Log eins-eins"))}});
    // The insert went straight to the database, past the dataset that is already open, so the
    // dataset has to be read again before a dialog is built on it.
    dm->dsTrR.Requery();

    auto dlg = std::make_unique<TfrmTrRevisions>(dm->dsTrR);
    // Has to be set before show, since the row it names is expected to be current as soon as the
    // dialog is up.
    dlg->Preselect = QStringLiteral("1.1");
    dlg->show();
    // Two rows: the project's own 1.0 and the 1.1 inserted above. This is an ASSERT because the
    // next lines dereference list items.
    ASSERT_EQ(dlg->vtR->count(), 2);
    EXPECT_EQ(dlg->vtR->item(0)->text(), QStringLiteral("1.0"));
    EXPECT_EQ(dlg->vtR->currentItem()->text(), QStringLiteral("1.1"));
    EXPECT_EQ(dlg->fldLanguage->text(), QStringLiteral("German"));
    EXPECT_FALSE(dlg->fldAdded->text().isEmpty());
    EXPECT_TRUE(dlg->rvR->GetPlainText().contains(QStringLiteral("Log eins-eins")));
    EXPECT_TRUE(dlg->rvR->isReadOnly());

    // Notes typed for "1.0" go into its row when another revision is chosen.
    dlg->vtR->setCurrentRow(0);
    EXPECT_TRUE(dlg->rvR->GetPlainText().contains(QStringLiteral("Cascading Changes")) ||
                dlg->rvR->GetPlainText().contains(QStringLiteral("Creating New Translation")));
    dlg->rvNotes->InsertText(QStringLiteral("Notiz A"));
    // Changing the row has to store the notes of the row being left before those of the new one
    // are loaded. The check reads the table, so text that merely stayed in the editor would not
    // pass.
    dlg->vtR->setCurrentRow(1);
    EXPECT_TRUE(StoredText(QStringLiteral("1.0"), "Notes").contains(QStringLiteral("Notiz A")));
    // OK keeps the notes of the revision shown.
    dlg->rvNotes->InsertText(QStringLiteral("Notiz B"));
    dlg->btnOKClick();
    EXPECT_TRUE(StoredText(QStringLiteral("1.1"), "Notes").contains(QStringLiteral("Notiz B")));
    EXPECT_EQ(dlg->result(), int(mrOk));

    // Cancel keeps nothing typed since; a preselection that does not exist shows the first.
    dlg = std::make_unique<TfrmTrRevisions>(dm->dsTrR);
    // The new dialog is built before the assignment destroys the previous one, so for a moment two
    // dialogs share the dataset.
    dlg->Preselect = QStringLiteral("9.9");
    dlg->show();
    EXPECT_EQ(dlg->vtR->currentRow(), 0);
    EXPECT_TRUE(dlg->rvNotes->GetPlainText().contains(QStringLiteral("Notiz A")));
    dlg->rvNotes->InsertText(QStringLiteral("verworfen "));
    // Clicks the real button, so its connection is tested as well. The notes stored earlier for
    // 1.0 must survive without the newly typed word.
    dlg->btnCancel->click();
    EXPECT_FALSE(StoredText(QStringLiteral("1.0"), "Notes").contains(QStringLiteral("verworfen")));

    // Printing with the Notes tab in front previews the notes.
    RichViewEdit *printed = nullptr;
    dlg = std::make_unique<TfrmTrRevisions>(dm->dsTrR);
    // The hook stands in for the preview and records the address of the editor it is given.
    // Comparing addresses shows which of the two editors was chosen, whatever text they hold.
    dlg->ShowPreview = [&](RichViewEdit &doc) { printed = &doc; };
    dlg->show();
    dlg->pc->setCurrentWidget(dlg->tsNotes);
    dlg->btnPrintClick();
    EXPECT_EQ(printed, dlg->rvNotes);
    dlg->pc->setCurrentWidget(dlg->tsLog);
    dlg->btnPrintClick();
    EXPECT_EQ(printed, dlg->rvR);

    // An unreadable log is shown empty and logged.
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedRevisions SET Log = :L WHERE TrRevision = '1.1'"),
            {{QStringLiteral("L"), QByteArray("not a document at all")}});
    dm->dsTrR.Requery();
    // Capturing has to start before the dialog is shown, because the message is written while the
    // selected row's log is being loaded.
    LogCapture log;
    dlg = std::make_unique<TfrmTrRevisions>(dm->dsTrR);
    dlg->Preselect = QStringLiteral("1.1");
    dlg->show();
    EXPECT_TRUE(log.Contains(QStringLiteral("LoadRVFFromStream ABC73 exception: ")));
    EXPECT_EQ(dlg->rvR->ItemCount(), 0);

    // No revisions: an empty list, empty fields, OK closes.
    Execute(dm->dbTr, QStringLiteral("DELETE FROM TranslatedRevisions"), {});
    // With no rows there is no current revision, so both filling the fields and storing notes on
    // OK have to cope with an empty dataset.
    dm->dsTrR.Requery();
    dlg = std::make_unique<TfrmTrRevisions>(dm->dsTrR);
    dlg->show();
    EXPECT_EQ(dlg->vtR->count(), 0);
    EXPECT_TRUE(dlg->fldLanguage->text().isEmpty());
    EXPECT_EQ(dlg->rvNotes->ItemCount(), 0);
    dlg->btnOKClick();
    EXPECT_EQ(dlg->result(), int(mrOk));
}

TEST_F(TrRevisions, BackupNamesHoldNoDotAndNoSeparator)
{
    // Slashes and colons become hyphens, so 14:05:09 turns into 14-05-09, while dots are dropped
    // without a substitute, so 02.01.2024 turns into 02012024. Both date styles are tried because
    // the text of a date varies with the locale.
    EXPECT_EQ(TranslationBackupName(QStringLiteral("German"), QStringLiteral("1/2/2024 14:05:09")),
              QStringLiteral("Backup of Translation [German] Prior to Cascade Changes 1-2-2024 14-05-09"));
    EXPECT_EQ(TranslationBackupName(QStringLiteral("German"), QStringLiteral("02.01.2024 14:05:09")),
              QStringLiteral("Backup of Translation [German] Prior to Cascade Changes 02012024 14-05-09"));
}

TEST_F(TrRevisions, CascadeChangesRunsIntoANewRevisionAfterItsChecksAndABackup)
{
    TfrmMain &f = Open();
    Execute(dm->db, QStringLiteral("UPDATE Topics SET Title = 'Hello Quorvane' WHERE ID = 2"), {});
    Execute(dm->db, QStringLiteral("UPDATE Topics SET Title = 'Inside a project' WHERE ID = 3"), {});
    // Started pages: a changed title is reported, not copied.
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET StatusIndex = 1 WHERE ID IN (2, 3)"), {});
    dm->dsTrT.Requery();
    // Kept to compare after the run: cascading into a new revision must leave the older row's
    // Added alone.
    const QString addedBefore = TrQuery(QStringLiteral("select Added from TranslatedRevisions where TrRevision='1.0'"));

    // The whole conversation with the dialog happens inside this handler, including two refused
    // attempts, before the third OK lets the command go on.
    answers.ExpectDialog(QStringLiteral("TfrmTrCascadeVamo"), [this](QDialog &d) {
        auto &dlg = static_cast<TfrmTrCascadeVamo &>(d);
        d.show();
        QStringList items;
        for (int i = 0; i < dlg.fldRevision->count(); ++i)
            items << dlg.fldRevision->itemText(i);
        EXPECT_EQ(items, QStringList{QStringLiteral("1.0")}) << "the revisions without All";
        EXPECT_EQ(dlg.fldRevision->currentText(), QStringLiteral("1.0"));
        EXPECT_TRUE(dlg.xbxUpdateIcons->isChecked());
        EXPECT_TRUE(dlg.xbxUpdateImages->isChecked());
        EXPECT_TRUE(dlg.xbxBackup->isChecked());
        EXPECT_TRUE(dlg.xbxUseBase->isChecked());
        // The other translation can be chosen only while the base project is not the source, so
        // the field follows the check box in both directions.
        EXPECT_FALSE(dlg.fldOtherTranslation->isEnabled());
        dlg.xbxUseBase->setChecked(false);
        EXPECT_TRUE(dlg.fldOtherTranslation->isEnabled());
        dlg.xbxUseBase->setChecked(true);
        // No revision at all, then one too long: refused, the dialog stays.
        dlg.fldRevision->setCurrentIndex(-1);
        dlg.btnOKClick();
        // Six characters, one over the limit. The 1.1.1 typed afterwards has exactly five and is
        // accepted.
        dlg.fldNewRevision->setText(QStringLiteral("1.1.10"));
        dlg.btnOKClick();
        EXPECT_TRUE(dlg.isVisible());
        dlg.fldNewRevision->setText(QStringLiteral("1.1.1"));
        dlg.btnOKClick();
        return dlg.result();
    });
    // These two boxes are raised by btnOKClick while the handler above is still running, so they
    // are queued after that dialog and before the revisions dialog, in the order of the two
    // refusals.
    answers.ExpectBox(QStringLiteral("Please select an existing Revision or enter a new one. Thank you."), IDOK);
    answers.ExpectBox(QStringLiteral("Revisions can be only 5 characters long. Please adjust this revision. Thank you."), IDOK);
    ExpectRevisionsDialog([](TfrmTrRevisions &dlg) {
        // A failing ASSERT leaves only this callback, not the test. It is allowed here because the
        // callback returns void.
        ASSERT_TRUE(dlg.vtR->currentItem());
        EXPECT_EQ(dlg.vtR->currentItem()->text(), QStringLiteral("1.1.1"));
        QString log = dlg.rvR->GetPlainText();
        // The editor's line ends may be CR LF or the paragraph separator U+2029. Both become a
        // plain newline, so the check below that spans two lines can match.
        log.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar(0x2029), QLatin1Char('\n'));
        EXPECT_TRUE(log.contains(QStringLiteral("    CHANGE! Topic Title: \"Welcome to Quorvane\" has changed to \"Hello Quorvane\"")))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Popups\n    No changes"))) << log.toStdString();
        // -1 means not found. The EXPECT_GE below catches a missing changed line, which would
        // otherwise pass the comparison of styles simply by differing.
        int alert = -1, plain = -1;
        for (int i = 0; i < dlg.rvR->ItemCount(); ++i) {
            if (dlg.rvR->GetItemText(i).contains(QStringLiteral("CHANGE! Topic Title: \"What a help project holds\"")))
                alert = dlg.rvR->GetItemStyle(i);
            if (dlg.rvR->GetItemText(i) == QStringLiteral("Popups"))
                plain = dlg.rvR->GetItemStyle(i);
        }
        EXPECT_GE(alert, 0);
        EXPECT_NE(alert, plain) << "a changed item's line is in the red style, not the headings' one";
    });
    // Returns only after the whole run, so every queued dialog and box has been dealt with when
    // the checks below start.
    f.mnuTrCascadeChangesClick();

    EXPECT_NE(f.cmbRevision->findText(QStringLiteral("1.1.1")), -1);
    EXPECT_NE(f.fldRevisionTEdit->findText(QStringLiteral("1.1.1")), -1);
    // Ordering by rowid gives the order of insertion, so the new revision is expected last.
    EXPECT_EQ(TrQuery(QStringLiteral("select TrRevision from TranslatedRevisions order by rowid")),
              QStringLiteral("1.0\n1.1.1"));
    EXPECT_EQ(TrQuery(QStringLiteral("select Added from TranslatedRevisions where TrRevision='1.0'")), addedBefore);
    EXPECT_EQ(Ini("Translations", "LastRevision"), QStringLiteral("1.1.1"));
    EXPECT_EQ(Ini("Translations", "UpdateIcons"), QStringLiteral("1"));
    EXPECT_EQ(Ini("Translations", "UpdateImages"), QStringLiteral("1"));
    // The index counts from zero, so this is the 23rd line of the stored properties.
    EXPECT_EQ(StoredTrProperty(22), QStringLiteral("Yes"));
    // The stored original title follows the project even though the page is started and the change
    // was reported in the log.
    EXPECT_EQ(TrQuery(QStringLiteral("select OriginalTitle from TranslatedTopics where ID=2")),
              QStringLiteral("Hello Quorvane"));

    // The backup: the database copy and the language's images, the staging folder gone.
    const QString dataPath = QDir(kxIni->CurrentProjectDataPath).absolutePath();
    const QStringList zips = QDir(dataPath + QStringLiteral("/Backups")).entryList({QStringLiteral("*.zip")});
    ASSERT_EQ(zips.size(), 1);
    EXPECT_TRUE(zips[0].startsWith(QStringLiteral("Backup of Translation [German] Prior to Cascade Changes ")));
    // The single dot is the one of the .zip extension, so the date and time in the name brought in
    // none.
    EXPECT_EQ(zips[0].count(QLatin1Char('.')), 1) << zips[0].toStdString();
    QProcess unzip;
    // Needs the unzip program on the machine. If it cannot be started, waitForFinished returns
    // false and the test stops here.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), dataPath + QStringLiteral("/Backups/") + zips[0]});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString listing = QString::fromUtf8(unzip.readAllStandardOutput());
    // The path inside the archive shows that the database was first copied into the ~kx staging
    // folder and packed from there. That folder must be gone once the run is over.
    EXPECT_TRUE(listing.contains(QStringLiteral("Backups/~kx/") + QFileInfo(TrFile()).fileName())) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("Translations/German/Images/"))) << listing.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dataPath + QStringLiteral("/Backups/~kx")));

    // An existing revision: a new modification time, the same Added.
    const QString added = TrQuery(QStringLiteral("select Added from TranslatedRevisions where TrRevision='1.1.1'"));
    // Moves the time far back, so a fresh one is recognised at once. Without this, both runs could
    // fall within the same second and look alike.
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedRevisions SET ModifiedDateTime = '2001-01-01 00:00:00'"), {});
    dm->dsTrR.Requery();
    ExpectCascadeDialog(QStringLiteral("1.1.1"), false);
    ExpectRevisionsDialog();
    f.mnuTrCascadeChangesClick();
    // Choosing an existing revision updates its row, so the count stays at two.
    EXPECT_EQ(TrQuery(QStringLiteral("select count(*) from TranslatedRevisions")), QStringLiteral("2"));
    EXPECT_EQ(TrQuery(QStringLiteral("select Added from TranslatedRevisions where TrRevision='1.1.1'")), added);
    EXPECT_FALSE(TrQuery(QStringLiteral("select ModifiedDateTime from TranslatedRevisions where TrRevision='1.1.1'"))
                     .startsWith(QStringLiteral("2001")));
}

TEST_F(TrRevisions, AFailedBackupAsksAndNoChangesNothing)
{
    TfrmMain &f = Open();
    // The hook is called with the name of each backup step. Throwing at the zip step makes the
    // backup fail without a full disk, and the exception's text is what the question box shows.
    f.TrBackupStep = [](const QString &step) {
        if (step == QLatin1String("zip"))
            throw Exception(QStringLiteral("the disk is full"));
    };
    ExpectCascadeDialog(QStringLiteral("2.0"), true, true);
    // No revisions dialog is queued for this run, because No has to end the command before
    // anything is cascaded, and the three checks after the call look for traces of it.
    answers.ExpectBox(QStringLiteral("the disk is full"), IDNO);
    f.mnuTrCascadeChangesClick();
    EXPECT_EQ(TrQuery(QStringLiteral("select TrRevision from TranslatedRevisions")), QStringLiteral("1.0"));
    EXPECT_EQ(Ini("Translations", "LastRevision"), QStringLiteral("<none>"));
    EXPECT_EQ(f.cmbRevision->findText(QStringLiteral("2.0")), -1);

    // Yes cascades without the backup.
    ExpectCascadeDialog(QStringLiteral("2.0"), true, true);
    // The hook is still set, so the backup fails again and only the answer differs.
    answers.ExpectBox(QStringLiteral("the disk is full"), IDYES);
    ExpectRevisionsDialog();
    f.mnuTrCascadeChangesClick();
    EXPECT_EQ(TrQuery(QStringLiteral("select TrRevision from TranslatedRevisions order by rowid")),
              QStringLiteral("1.0\n2.0"));

    // Without a language the command does nothing.
    f.fldTrLanguage = QString();
    f.mnuTrCascadeChangesClick();
}

TEST_F(TrRevisions, ALockedTopicKeepsItsOriginalThroughACascade)
{
    TfrmMain &f = Open();
    ASSERT_TRUE(Click(f.vtTrT, 2));
    auto *locked = qobject_cast<QWidget *>(f.Control(QStringLiteral("imgLocked")));
    auto *unlocked = qobject_cast<QWidget *>(f.Control(QStringLiteral("imgUnlocked")));
    ASSERT_TRUE(locked && unlocked);
    // isVisibleTo asks whether the widget would show if the main window did, so the result does
    // not depend on the window being on screen.
    EXPECT_TRUE(unlocked->isVisibleTo(&f));
    EXPECT_FALSE(locked->isVisibleTo(&f));
    EXPECT_TRUE(f.fldTrTitleOriginal->isReadOnly());
    // 14540253 is 0xDDDDDD, a light grey for the read-only field. Its three bytes are equal, so
    // the order of the colour channels does not matter.
    EXPECT_EQ(f.fldTrTitleOriginal->property("Color").toInt(), 14540253);
    EXPECT_TRUE(f.rvTrOriginal->isReadOnly());

    // Clicking the open lock closes it. The lock is stored at once as the text True, and the
    // original's title and editors become writable, because a locked original is kept by hand.
    f.imgUnlockedClick();
    EXPECT_EQ(TrQuery(QStringLiteral("select CascadeLock from TranslatedTopics where ID=2")), QStringLiteral("True"));
    EXPECT_TRUE(locked->isVisibleTo(&f));
    EXPECT_FALSE(f.fldTrTitleOriginal->isReadOnly());
    EXPECT_EQ(f.fldTrTitleOriginal->property("Color").toInt(), 0xFFFFFF);
    EXPECT_FALSE(f.rvTrOriginal->isReadOnly());
    EXPECT_FALSE(f.rvTrOriginalNonscroll->isReadOnly());
    EXPECT_TRUE(f.TranslationPages().OriginalOpenForEditing());
    // An action that is not found is skipped rather than failed, so this checks visibility only
    // for those that exist.
    for (const char *paste : {"popTrOrigPaste", "popTrOrigPasteNS"})
        if (QAction *a = f.Action(QLatin1String(paste))) {
            EXPECT_TRUE(a->isVisible()) << paste;
        }

    // The project's title now differs from the stored original, so an unlocked topic would take
    // the new one in the run that follows.
    Execute(dm->db, QStringLiteral("UPDATE Topics SET Title = 'Hello Quorvane' WHERE ID = 2"), {});
    ExpectCascadeDialog(QStringLiteral("1.1"), true);
    ExpectRevisionsDialog();
    f.mnuTrCascadeChangesClick();
    EXPECT_EQ(TrQuery(QStringLiteral("select OriginalTitle from TranslatedTopics where ID=2")),
              QStringLiteral("Welcome to Quorvane"));

    // The lock shows again when the page loads; unlocked, the next cascade overwrites.
    ASSERT_TRUE(Click(f.vtTrT, 3));
    ASSERT_TRUE(Click(f.vtTrT, 2));
    EXPECT_TRUE(locked->isVisibleTo(&f));
    f.imgLockedClick();
    EXPECT_EQ(TrQuery(QStringLiteral("select CascadeLock from TranslatedTopics where ID=2")), QStringLiteral("False"));
    EXPECT_TRUE(f.rvTrOriginal->isReadOnly());
    // Revision 1.1 exists since the first run, so it is chosen from the list instead of typed. The
    // project was not changed again: the cascade still finds the earlier difference, because it
    // was never copied while the lock was on.
    ExpectCascadeDialog(QStringLiteral("1.1"), false);
    ExpectRevisionsDialog();
    f.mnuTrCascadeChangesClick();
    EXPECT_EQ(TrQuery(QStringLiteral("select OriginalTitle from TranslatedTopics where ID=2")),
              QStringLiteral("Hello Quorvane"));
}

// Under Xvfb: two topic titles changed, Cascade Changes into a new revision "1.1"; the
// dialog and the revisions dialog with the log and its red lines. The pictures land in
// QV_SCREENSHOT_DIR (or the test's folder).
TEST_F(TrRevisions, ScreenshotsOfCascadeChangesAndTheRevisionsDialog)
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR", Dir());
    // Creates missing parent folders too, and an existing folder is fine.
    QDir().mkpath(dir);
    TfrmMain &f = Open();
    Execute(dm->db, QStringLiteral("UPDATE Topics SET Title = 'Hello Quorvane' WHERE ID = 2"), {});
    Execute(dm->db, QStringLiteral("UPDATE Topics SET Title = 'Inside a project' WHERE ID = 3"), {});
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET StatusIndex = 1 WHERE ID IN (2, 3)"), {});
    dm->dsTrT.Requery();
    answers.ExpectDialog(QStringLiteral("TfrmTrCascadeVamo"), [dir](QDialog &d) {
        auto &dlg = static_cast<TfrmTrCascadeVamo &>(d);
        d.show();
        dlg.fldNewRevision->setText(QStringLiteral("1.1"));
        // Gives the dialog up to ten short turns of the event loop, so layout and painting are
        // finished before the picture is taken.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // save returns false when the file cannot be written, so an unusable folder fails the test
        // instead of silently leaving no picture.
        EXPECT_TRUE(d.grab().save(dir + QStringLiteral("/tr-cascade-dialog.png")));
        dlg.btnOKClick();
        return dlg.result();
    });
    ExpectRevisionsDialog([dir](TfrmTrRevisions &dlg) {
        // A fixed size keeps the picture the same from run to run. It is set before the event loop
        // turns, so the new layout is the one painted.
        dlg.resize(900, 600);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(dlg.rvR->GetPlainText().contains(QStringLiteral("CHANGE! Topic Title")));
        EXPECT_TRUE(dlg.grab().save(dir + QStringLiteral("/tr-revisions-dialog.png")));
    });
    f.mnuTrCascadeChangesClick();
    EXPECT_NE(f.cmbRevision->findText(QStringLiteral("1.1")), -1);
}

} // namespace
