// The strings page on the German Welcome project with three project strings: loading both
// halves, the translated string's typing rule and length warning, the clipboard buttons,
// adding, editing and deleting strings, the notes documents, the strings text files and the
// developer's UI-text writer with its resource compiler.

#include "TranslationFixture.h"

#include "LogCapture.h"
#include "common/qv_GetResponse.h"
#include "common/qv_UITexts.h"
#include "pages/qv_PageBlob.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/CheckedFile.h"
#include "translation/qv_AddString.h"
#include "translation/qv_MainTrStrings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {

// Returns the text as the bytes of a UTF-16 little-endian file: the mark FF FE, then each code
// unit with its low byte first. The letter ü (U+00FC) becomes FC 00. The tests compare exported
// files with this byte for byte and also use it to make import files, so a change here moves both
// sides.
QByteArray Utf16Le(const QString &s)
{
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Fixture with two databases: dm->db holds the project strings, dm->dbTr the translated ones. The
// helpers query the database files by name, so a test sees what was really stored and not just
// what the page displays.
class TrStrings : public TranslationTest {
protected:
    // Passes the text through a rich-text editor to get a real notes document. The result is not
    // compressed: callers wrap it in CompressStream for the current format, or hand it over bare
    // to imitate the old one.
    static QByteArray Rvf(const QString &text)
    {
        RichViewEdit ed;
        ed.LoadText(text, 0, 0);
        return ed.SaveRVF();
    }
    // Three strings in the project and the German translation; S2 has notes.
    TfrmMainTrStrings &Open(const QByteArray &notes = CompressStream(Rvf(QStringLiteral("Bitte kurz halten"))))
    {
        // The project must be open first, since the inserts below go into its two databases.
        TfrmMain &f = GermanWelcome();
        const struct {
            const char *id, *text, *tr;
            // The index decides which counter a string belongs to: the tests treat 0 as red, 1 as
            // amber and 2 as green, which the tree shows as "Translated".
            int status;
        } rows[] = {{"S1", "Hello", "Hallo", 0}, {"S2", "World", "", 1}, {"S3", "Bye", "Tschüss", 2}};
        for (const auto &r : rows) {
            // S1 and S3 get a compressed document with no text, not a null. The first test relies
            // on this to show that such notes still count as empty. The same bytes go into both
            // tables.
            const QByteArray n = QLatin1String(r.id) == QLatin1String("S2") ? notes : CompressStream(Rvf(QString()));
            Execute(dm->db, QStringLiteral("INSERT INTO Strings (StringID, String, Notes) VALUES (:I, :S, :N)"),
                    {{"I", QString::fromUtf8(r.id)}, {"S", QString::fromUtf8(r.text)}, {"N", n}});
            // The translation's ID is computed here as the highest one plus one, and coalesce
            // turns the null maximum of an empty table into 0, so the first row gets 1. Tests
            // should therefore look IDs up with TrID or ID and not assume them.
            Execute(dm->dbTr,
                    QStringLiteral("INSERT INTO TranslatedStrings (ID, TrLanguage, StringID, OriginalString, TranslatedString, "
                                   "TrRevision, StatusIndex, Notes) SELECT coalesce(max(ID), 0) + 1, 'German', :I, :S, :T, "
                                   "'1.0', :X, :N FROM TranslatedStrings"),
                    {{"I", QString::fromUtf8(r.id)}, {"S", QString::fromUtf8(r.text)}, {"T", QString::fromUtf8(r.tr)},
                     {"X", r.status}, {"N", n}});
        }
        // The rows were written by SQL behind the datasets' backs, so the language is loaded again
        // before the page is brought forward. Without this the page would have nothing of the new
        // rows to display.
        Reload();
        f.pcMain->setCurrentWidget(f.tsTranslations);
        f.pcTranslations->setCurrentWidget(f.tsTrStrings);
        QCoreApplication::processEvents();
        return *f.frmMainTrStrings;
    }
    // Needed after a change made directly in the tables when the whole language has to be read
    // again; for a single dataset the tests call Refresh on it instead.
    void Reload() { dm->LoadTranslationLanguage(QStringLiteral("German")); }
    QString Tr(const QString &sql) { return Sqlite(dm->dbTr.FileName(), sql); }
    QString Db(const QString &sql) { return Sqlite(dm->db.FileName(), sql); }
    // Reads one counter of the status table from disk. A misspelt column or missing row ends as 0
    // through toInt, so compare before and after and don't rely on a lone zero.
    int Counter(const char *field) { return Tr(QStringLiteral("select %1 from TranslatedStatus").arg(QLatin1String(field))).toInt(); }
    // The ID this returns is the key by which the translation tree's entries are found. It is not
    // interchangeable with the one from ID, which numbers the project's own table.
    int TrID(const char *stringID)
    {
        return Tr(QStringLiteral("select ID from TranslatedStrings where StringID = '%1'").arg(QLatin1String(stringID))).toInt();
    }
    int ID(const char *stringID)
    {
        return Db(QStringLiteral("select ID from Strings where StringID = '%1'").arg(QLatin1String(stringID))).toInt();
    }
    // Gives an empty array for a file that is missing or can't be opened. The loops waiting for
    // the compiler stub depend on this, as they read the record before it exists.
    static QByteArray ReadFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the whole content. The assertion leaves just this helper when the file can't be
    // opened; the calling test is marked failed but runs on.
    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(TrStrings, BothHalvesLoadWithTheirCountsAndTheFirstEntries)
{
    // The log has to be capturing before the page opens, because the two load messages checked
    // below are written during loading.
    LogCapture log;
    TfrmMainTrStrings &p = Open();
    EXPECT_EQ(p.labProjectStrings->text(), QStringLiteral("PROJECT STRINGS (3)"));
    EXPECT_EQ(p.labTranslation->text(), QStringLiteral("TRANSLATION (3)"));
    // The caption panel must be as wide as its text plus 24 pixels, so its width has to be worked
    // out again whenever the count in the text changes.
    EXPECT_EQ(p.pnlProjectStringsCaption->width(),
              QFontMetrics(p.labProjectStrings->font()).horizontalAdvance(p.labProjectStrings->text()) + 24);
    EXPECT_TRUE(log.Contains(QStringLiteral("LoadVSTree - German")));
    EXPECT_TRUE(log.Contains(QStringLiteral("LoadVTrStTree - German")));
    EXPECT_EQ(p.vtS->TotalCount(), 3);
    EXPECT_EQ(p.vtTrS->TotalCount(), 3);
    EXPECT_EQ(p.fldStringID->text(), QStringLiteral("S1"));
    EXPECT_EQ(p.fldString->text(), QStringLiteral("Hello"));
    EXPECT_EQ(p.fldTrStringOriginal->text(), QStringLiteral("Hello"));
    EXPECT_EQ(p.fldTrStringTranslated->text(), QStringLiteral("Hallo"));
    EXPECT_EQ(p.labOriginalStringSize->text(), QStringLiteral("(The Original string has 5 characters)"));
    // Column 4 of the translation tree is the StringID and column 0 the status in words. S3 was
    // inserted with status 2, hence "Translated".
    EXPECT_EQ(p.vtTrS->Text(Entry(p.vtTrS, TrID("S1")), 4), QStringLiteral("S1"));
    EXPECT_EQ(p.vtTrS->Text(Entry(p.vtTrS, TrID("S3")), 0), QStringLiteral("Translated"));
    EXPECT_TRUE(p.UntranslatedFlag);
    // The checks ask isHidden and not isVisible, since a widget in a window that was never shown
    // is not visible even when nothing has hidden it.
    EXPECT_TRUE(p.pnlTrNotes->isHidden()) << "notes of one empty paragraph keep the panel hidden";
    // The click moves from S1 to S2, whose notes hold text, so the panel has to appear and the
    // pressed status button has to follow the row's status of 1.
    ASSERT_TRUE(Click(p.vtTrS, TrID("S2")));
    EXPECT_FALSE(p.pnlTrNotes->isHidden());
    EXPECT_TRUE(p.rvTrNotes->GetPlainText().contains(QStringLiteral("Bitte kurz halten")));
    EXPECT_EQ(p.T.PressedStatus(), 1);

    // A revision the box lacks is shown all the same.
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedStrings SET TrRevision = '9.9' WHERE StringID = 'S3'"), {});
    // The update went past the dataset, which would otherwise still hold the revision 1.0.
    dm->dsTrSt.Refresh();
    // Clearing here ties the message checked next to the coming click and not to the initial load.
    log.Clear();
    ASSERT_TRUE(Click(p.vtTrS, TrID("S3")));
    EXPECT_TRUE(log.Contains(QStringLiteral("String Revision is blank - forcing...")));
    EXPECT_EQ(p.fldRevisionS->currentText(), QStringLiteral("9.9"));

    // Without the developer marker the UI-text buttons stay hidden; the translate buttons follow the menu.
    EXPECT_TRUE(p.btnWriteEnglishFiles->isHidden());
    EXPECT_TRUE(p.btnCompileRCFile->isHidden());
    // Whether the menu entry is visible is not fixed by this test, so the buttons are compared
    // with it. A missing action counts as not visible and then both buttons must be hidden.
    QAction *translate = frm->Action(QStringLiteral("mnuTranslate"));
    EXPECT_EQ(!p.btnTranslateString->isHidden(), translate && translate->isVisible());
    EXPECT_EQ(!p.btnCheckTranslation->isHidden(), translate && translate->isVisible());
}

// Follows one translation through typing, the length warning and the save. Typing changes the
// status at once, whereas the text reaches the table when another entry is selected.
TEST_F(TrStrings, ALongTranslationIsKeptAndWarnedAndTheFirstLetterTurnsItGreen)
{
    TfrmMainTrStrings &p = Open();
    const int s1 = TrID("S1");
    // Both counters are read before typing, because one string has to move from red to green: one
    // less in the first, one more in the second.
    const int red = Counter("StringsR"), green = Counter("StringsG");
    QTest::keyClick(p.fldTrStringTranslated, Qt::Key_Left);
    EXPECT_EQ(Counter("StringsR"), red) << "an arrow key does not count";
    QTest::keyClick(p.fldTrStringTranslated, Qt::Key_End);
    // The letter makes the text "Hallox". The status in the table is already 2 here although no
    // other entry has been selected yet.
    QTest::keyClick(p.fldTrStringTranslated, Qt::Key_X);
    EXPECT_EQ(Counter("StringsR"), red - 1);
    EXPECT_EQ(Counter("StringsG"), green + 1);
    EXPECT_EQ(Tr(QStringLiteral("select StatusIndex from TranslatedStrings where ID = %1").arg(s1)), QStringLiteral("2"));

    const QString longText(300, QLatin1Char('w'));
    // Setting 300 characters must neither be cut by the field nor raise the box. It only turns the
    // size label red; the box comes with the next key, so its answer is queued before Home is
    // pressed.
    p.fldTrStringTranslated->setText(longText);
    EXPECT_EQ(p.fldTrStringTranslated->text().size(), 300);
    EXPECT_EQ(p.labStringSize->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    answers.ExpectBox(QStringLiteral("The maximum number of characters in a string is 255. This string has 300 characters and will be trimmed when saved."),
                      IDOK);
    QTest::keyClick(p.fldTrStringTranslated, Qt::Key_Home);
    p.fldTrStringTranslated->setText(QStringLiteral("kurz"));
    // Back under the limit the label returns to dark blue, so the colour follows the current text
    // and does not stay red after one overflow.
    EXPECT_EQ(p.labStringSize->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    p.fldTrStringTranslated->setText(longText);

    LogCapture log;
    // Status, original and notes are joined into one value to compare them in a single step. It is
    // taken after the typing, when the status is already 2, so any difference later comes from the
    // save.
    const QString before = Tr(QStringLiteral("select StatusIndex || OriginalString || hex(Notes) from TranslatedStrings where ID = %1").arg(s1));
    // Selecting S3 is what saves S1. The save must write the translated text and leave the three
    // other values alone.
    ASSERT_TRUE(Click(p.vtTrS, TrID("S3")));
    EXPECT_EQ(Tr(QStringLiteral("select TranslatedString from TranslatedStrings where ID = %1").arg(s1)), longText);
    EXPECT_EQ(Tr(QStringLiteral("select StatusIndex || OriginalString || hex(Notes) from TranslatedStrings where ID = %1").arg(s1)), before);
    // The log names the entry by its title from before the change, "Hallo". The title in the tree
    // is brought up to date as well, which the last check of this test confirms.
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("vtTrSChange: Saving \"Hallo\""))) << log.Lines().join('\n').toStdString();
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("boSave = True, applying changes")));
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("Finished with Change")));
    EXPECT_EQ(Rec(p.vtTrS, Entry(p.vtTrS, s1))->Title, longText);
}

TEST_F(TrStrings, TheClipboardButtonsPasteCopyAndFailQuietly)
{
    TfrmMainTrStrings &p = Open();
    QApplication::clipboard()->setText(QStringLiteral("Grüß"));
    p.fldTrStringTranslated->setText(QStringLiteral("Hallo Welt"));
    // The first five characters, "Hallo", are selected, so pasting replaces these and keeps "
    // Welt".
    p.fldTrStringTranslated->setSelection(0, 5);
    p.btnPaste->click();
    EXPECT_EQ(p.fldTrStringTranslated->text(), QStringLiteral("Grüß Welt"));
    // A paste counts as typing: the status goes from 0 to 2 straight away.
    EXPECT_EQ(Tr(QStringLiteral("select StatusIndex from TranslatedStrings where ID = %1").arg(TrID("S1"))), QStringLiteral("2"));

    // At 256 characters the paste warns.
    QApplication::clipboard()->setText(QString(256, QLatin1Char('p')));
    p.fldTrStringTranslated->selectAll();
    answers.ExpectBox(QStringLiteral("This string has 256 characters"), IDOK);
    p.btnPasteTranslation->click();
    EXPECT_EQ(p.fldTrStringTranslated->text().size(), 256);

    // Nothing selected: the whole original goes to the clipboard.
    p.fldTrStringOriginal->deselect();
    p.btnCopyOriginalString->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Hello"));
    p.fldTrStringTranslated->setText(QStringLiteral("abc"));
    p.btnCopy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc"));

    // A clipboard that cannot be reached: nothing changes, nothing shows.
    p.Clipboard = [] { return static_cast<QClipboard *>(nullptr); };
    p.btnPaste->click();
    p.btnCopyOriginalString->click();
    EXPECT_EQ(p.fldTrStringTranslated->text(), QStringLiteral("abc"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc"));
}

TEST_F(TrStrings, AddingChecksTheDialogAndFocusesTheNewString)
{
    TfrmMainTrStrings &p = Open();
    // An insert outside the command is refused.
    EXPECT_ANY_THROW({
        dm->dsStrings.Append();
        dm->dsStrings.FieldByName(u"StringID").SetAsString(QStringLiteral("X"));
        dm->dsStrings.Post();
    });
    // The refused post can leave the dataset in the middle of an insert. It is cancelled so that
    // the command below starts from a dataset that is merely browsing.
    if (dm->dsStrings.State() != DataSetState::Browse)
        dm->dsStrings.Cancel();

    std::vector<std::function<void(TfrmAddString &)>> steps;
    // Stands in for showing the dialog: the steps work on the real form and its result is handed
    // back to the command. The steps are captured by reference, so they may be added after this
    // assignment but before the button is pressed.
    p.ShowAddString = [&](TfrmAddString &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Add a new String"));
        for (auto &step : steps)
            step(d);
        return d.result();
    };
    // Fills both fields and calls the OK handler directly. Any box this brings up must have been
    // queued beforehand, which is why ExpectBox precedes the call in the steps.
    const auto type = [](TfrmAddString &d, const QString &id, const QString &text) {
        d.fldStringID->setText(id);
        d.fldString->setText(text);
        d.btnOKClick();
    };
    // The entries run through the dialog's checks one after another on the same form: missing
    // StringID, text too long, StringID taken, text already used. A result of 0 means that the
    // dialog is still open.
    steps.push_back([&](TfrmAddString &d) {
        answers.ExpectBox(QStringLiteral("Please type in a unique StringID and a String. Thank you"), IDOK);
        type(d, QString(), QStringLiteral("x"));
        answers.ExpectBox(QStringLiteral("This string has 256 characters and will be trimmed"), IDOK);
        type(d, QStringLiteral("S9"), QString(256, QLatin1Char('y')));
        answers.ExpectBox(QStringLiteral("This StringID already exists. Please enter a unique StringID. Thank you"), IDOK);
        type(d, QStringLiteral("S2"), QStringLiteral("new"));
        // The text of S1 asks; No puts "S1" on the clipboard and keeps the dialog open.
        answers.ExpectBox(QStringLiteral("This String already exists and is referenced by StringID: \"S1\". Do you still wish to add "
                                         "this as a new StringID anyway?"),
                          IDNO);
        type(d, QStringLiteral("S9"), QStringLiteral("Hello"));
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("S1"));
        EXPECT_EQ(d.result(), 0);
        // Yes waives the text only; a later entry's StringID is still refused.
        answers.ExpectBox(QStringLiteral("referenced by StringID: \"S1\""), IDYES);
        answers.ExpectBox(QStringLiteral("This StringID already exists."), IDOK);
        type(d, QStringLiteral("S3"), QStringLiteral("Hello"));
        EXPECT_EQ(d.result(), 0);
        // A StringID differing only in letter case is new.
        type(d, QStringLiteral("s1"), QStringLiteral("klein"));
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
    });
    const int translated = Tr(QStringLiteral("select count(*) from TranslatedStrings")).toInt();
    p.btnAddStringClick();
    // COLLATE BINARY makes the comparison exact in letter case, so S1 can't be found in place of
    // s1.
    EXPECT_EQ(Db(QStringLiteral("select String from Strings where StringID = 's1' COLLATE BINARY")), QStringLiteral("klein"));
    EXPECT_EQ(p.vtS->TotalCount(), 4);
    EXPECT_EQ(Rec(p.vtS, p.vtS->FocusedNode())->Title, QStringLiteral("s1"));
    EXPECT_EQ(p.fldStringID->text(), QStringLiteral("s1"));
    EXPECT_EQ(p.labProjectStrings->text(), QStringLiteral("PROJECT STRINGS (4)"));
    EXPECT_EQ(Tr(QStringLiteral("select count(*) from TranslatedStrings")).toInt(), translated) << "no translation before a cascade";
    // The permission must be withdrawn when the command ends, or later inserts from elsewhere
    // would be let through.
    EXPECT_FALSE(dm->boAllowStringsInsert);
}

TEST_F(TrStrings, EditingKeepsOrChangesTheStringIDAndDeletingMovesToANeighbour)
{
    TfrmMainTrStrings &p = Open();
    ASSERT_TRUE(Click(p.vtS, ID("S2")));
    // One handler serves both edits and the counter tells them apart: the first changes just the
    // text, the second the StringID.
    int round = 0;
    p.ShowAddString = [&](TfrmAddString &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit String"));
        EXPECT_EQ(d.fldStringID->text(), QStringLiteral("S2"));
        if (round++ == 0) {
            d.fldString->setText(QStringLiteral("World!"));
            d.btnOKClick(); // the same StringID is never reported as used
            return d.result();
        }
        // S3 belongs to another row, so it is refused and the dialog stays open. S2b is free and
        // closes it.
        answers.ExpectBox(QStringLiteral("This StringID already exists."), IDOK);
        d.fldStringID->setText(QStringLiteral("S3"));
        d.btnOKClick();
        EXPECT_EQ(d.result(), 0);
        d.fldStringID->setText(QStringLiteral("S2b"));
        d.btnOKClick();
        return d.result();
    };
    p.btnEditStringClick();
    EXPECT_EQ(Db(QStringLiteral("select String from Strings where StringID = 'S2'")), QStringLiteral("World!"));
    // S2 is still the focused entry after the first edit, so the second one starts from it again;
    // the handler checks this for both rounds.
    p.btnEditStringClick();
    EXPECT_EQ(Db(QStringLiteral("select StringID || '|' || String from Strings where ID = %1").arg(ID("S2b"))),
              QStringLiteral("S2b|World!"));
    EXPECT_EQ(Rec(p.vtS, p.vtS->FocusedNode())->Title, QStringLiteral("S2b"));
    EXPECT_EQ(p.fldStringID->text(), QStringLiteral("S2b"));

    // Delete: asked, the last entry shows the one before; translated rows stay.
    LogCapture log;
    const int translated = Tr(QStringLiteral("select count(*) from TranslatedStrings")).toInt();
    const PVirtualNode last = p.vtS->GetLast();
    ASSERT_TRUE(p.vtS->MakeCurrent(last));
    // The titles are copied before the deletion because the entry's node goes away with it. The
    // order is the tree's own, so the test asks for the last entry and does not assume which
    // string it is.
    const QString lastID = Rec(p.vtS, last)->Title;
    const QString beforeLast = Rec(p.vtS, p.vtS->GetPrevious(last))->Title;
    // Deletion asks through the form with the check box and not through a message box, so it is
    // answered with ExpectDialog and mrOk.
    answers.ExpectDialog(QStringLiteral("frmCheckBoxQuestion"), [](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Please Confirm"));
        return int(mrOk);
    });
    p.btnDeleteStringClick();
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("Deleting: ") + lastID));
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("vtS entry deleted")));
    EXPECT_EQ(p.vtS->TotalCount(), 2);
    EXPECT_EQ(p.fldStringID->text(), beforeLast);
    // Deleting a project string leaves its translation in place, so the count in the other
    // database must not change.
    EXPECT_EQ(Tr(QStringLiteral("select count(*) from TranslatedStrings")).toInt(), translated);
    // Refused: nothing goes.
    answers.ExpectDialog(QStringLiteral("frmCheckBoxQuestion"), [](QDialog &) { return int(mrCancel); });
    p.btnDeleteStringClick();
    EXPECT_EQ(p.vtS->TotalCount(), 2);
    // Down to none.
    for (int n = 0; n < 2; ++n) {
        answers.ExpectDialog(QStringLiteral("frmCheckBoxQuestion"), [](QDialog &) { return int(mrOk); });
        p.btnDeleteStringClick();
    }
    EXPECT_EQ(p.vtS->TotalCount(), 0);
    EXPECT_EQ(p.vtS->FocusedNode(), nullptr);
    EXPECT_EQ(Db(QStringLiteral("select count(*) from Strings")), QStringLiteral("0"));
    EXPECT_EQ(p.labProjectStrings->text(), QStringLiteral("PROJECT STRINGS (0)"));
}

TEST_F(TrStrings, NotesAreSavedZippedWithoutPicturesAndOldPlainNotesLoad)
{
    // S2's notes as an older version stored them: plain RVF.
    TfrmMainTrStrings &p = Open(Rvf(QStringLiteral("Alte Notiz")));
    ASSERT_TRUE(Click(p.vtS, ID("S2")));
    EXPECT_TRUE(p.rvNotes->GetPlainText().contains(QStringLiteral("Alte Notiz")));
    // The text is inserted at the start of the freshly loaded document, which is why "Neu: Alte
    // Notiz" is expected after the save.
    p.rvNotes->InsertText(QStringLiteral("Neu: "));
    p.fldString->setText(QStringLiteral("World, edited"));
    LogCapture log;
    // Save All writes the focused string without a focus move.
    frm->btnSaveProjectClick(nullptr);
    EXPECT_TRUE(log.Contains(QStringLiteral("Ensuring we dont save images in db"))) << log.Lines().join('\n').toStdString();
    EXPECT_EQ(Db(QStringLiteral("select String from Strings where StringID = 'S2'")), QStringLiteral("World, edited"));
    // The blob is fetched as hex digits, since raw bytes would not survive the way through a text
    // result.
    const QByteArray blob = QByteArray::fromHex(Db(QStringLiteral("select hex(Notes) from Strings where StringID = 'S2'")).toLatin1());
    const QString zip = Dir() + QStringLiteral("/notes.zip");
    WriteFile(zip, blob);
    QProcess unzip;
    // An independent program lists the archive, which shows that the notes are a real zip file
    // with an entry called DummyFileName. The unzip command has to be installed for this test.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), zip});
    ASSERT_TRUE(unzip.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(unzip.readAllStandardOutput()).contains(QStringLiteral("DummyFileName")));
    RichViewEdit check;
    // The way back: the stored bytes must unpack and load into a fresh editor with both the old
    // and the new text.
    check.LoadRVF(UnCompressStream(blob));
    EXPECT_TRUE(check.GetPlainText().contains(QStringLiteral("Neu: Alte Notiz"))) << check.GetPlainText().toStdString();

    // A damaged archive leaves the notes empty.
    QByteArray damaged = CompressStream(Rvf(QStringLiteral("lang genug um abgeschnitten zu werden, wirklich")));
    // A zip file keeps its directory at the end, so cutting off the second half removes it.
    // Loading must cope with that without showing part of the text or failing.
    damaged.truncate(damaged.size() / 2);
    Execute(dm->db, QStringLiteral("UPDATE Strings SET Notes = :N WHERE StringID = 'S3'"), {{"N", damaged}});
    dm->dsStrings.Refresh();
    ASSERT_TRUE(Click(p.vtS, ID("S3")));
    EXPECT_FALSE(p.rvNotes->GetPlainText().contains(QStringLiteral("abgeschnitten")));
}

TEST_F(TrStrings, ExportWritesTheTranslatedStringsAsUnicodeLines)
{
    TfrmMainTrStrings &p = Open();
    // Three awkward cases for the export: a translation equal to its original, one that contains
    // the delimiter, and an empty one. All three must still be written.
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedStrings SET TranslatedString = 'Hello' WHERE StringID = 'S1'"), {});
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedStrings SET TranslatedString = 'a=b' WHERE StringID = 'S2'"), {});
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedStrings SET TranslatedString = '' WHERE StringID = 'S3'"), {});
    dm->dsTrSt.Refresh();
    // Property 12 keeps the export's file name and property 57 its pattern. Both are set to values
    // the command has to replace: no name, so that it proposes one, and "ab", which is no usable
    // pattern.
    frm->SetTrProjectProperty(12, QString());
    frm->SetProjectProperty(13, QString());
    frm->SetProjectProperty(57, QStringLiteral("ab"));
    const QString file = Dir() + QStringLiteral("/out.txt");
    QString proposed;
    answers.ExpectDialog(QStringLiteral("frmGetResponse"), [&](QDialog &d) {
        auto &r = static_cast<TfrmGetResponse &>(d);
        EXPECT_EQ(r.windowTitle(), QStringLiteral("Export Strings"));
        proposed = r.editText->text();
        r.editText->setText(file);
        return int(mrOk);
    });
    answers.ExpectBox(QStringLiteral("Strings were successfully exported to: ") + file, IDOK);
    p.btnExportStringsClick();
    // With no name stored, the proposal is the language's name with .txt in the translation
    // project's data folder. The name typed by the user is then stored for the next export.
    EXPECT_EQ(proposed, frm->Settings.CurrentTrProjectDataPath + QStringLiteral("/German.txt"));
    EXPECT_EQ(frm->GetTrProjectProperty(12), file);
    EXPECT_EQ(frm->GetProjectProperty(57), QStringLiteral("[STRING_ID]=[STRING]"));
    // Lines are separated by CR LF with none after the last. The equals sign in "a=b" is not
    // escaped, and the empty S3 keeps its delimiter.
    EXPECT_EQ(ReadFile(file), Utf16Le(QStringLiteral("S1=Hello\r\nS2=a=b\r\nS3=")));

    // Blanks around the delimiter, developer mode, a line break in a translation.
    frm->SetProjectProperty(57, QStringLiteral("[STRING_ID] = [STRING]"));
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedStrings SET TranslatedString = 'eins' || char(13) || char(10) || 'zwei' WHERE StringID = 'S3'"), {});
    dm->dsTrSt.Refresh();
    // Developer mode ends every line, the last included, with CR LF and adds a closing $THE_END
    // line.
    p.DeveloperMode = true;
    LogCapture log;
    answers.ExpectDialog(QStringLiteral("frmGetResponse"), [&](QDialog &d) {
        EXPECT_EQ(static_cast<TfrmGetResponse &>(d).editText->text(), file) << "the name typed last is proposed";
        return int(mrOk);
    });
    answers.ExpectBox(QStringLiteral("Strings were successfully exported to: "), IDOK);
    p.btnExportStringsClick();
    // The delimiter is whatever stands between the two reserved words, blanks included, here " =
    // ". The log line is therefore "stDelimiter=" followed by these three characters.
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("stDelimiter= = ")));
    // The line break inside the translation is written as it is, so S3 takes up two lines in the
    // file.
    EXPECT_EQ(ReadFile(file), Utf16Le(QStringLiteral("S1 = Hello\r\nS2 = a=b\r\nS3 = eins\r\nzwei\r\n$THE_END\r\n")));

    // A pattern without the StringID: the warning, no file.
    frm->SetProjectProperty(57, QStringLiteral("[STRING]=x"));
    // The file name is still asked for before the pattern is found wanting, so the dialog needs an
    // answer ahead of the warning.
    answers.ExpectDialog(QStringLiteral("frmGetResponse"), [](QDialog &) { return int(mrOk); });
    answers.ExpectBox(QStringLiteral("The reserved word [STRING_ID] is expected in the Export format. Please modify the export "
                                     "options in Project Settings. Thank you"),
                      IDOK);
    p.btnExportStringsClick();
}

// The strings files written onto a full disk, by the export and by the developer's UI-text
// writer: a box names the file and why, and the file written before stays as it was with no
// work file beside it.
TEST_F(TrStrings, StringsFilesWrittenOnAFullDiskAreToldAndTheEarlierFileStays)
{
    TfrmMainTrStrings &p = Open();
    frm->SetProjectProperty(57, QStringLiteral("[STRING_ID]=[STRING]"));
    // Each case brings its own way to run the command. The box is queued through a callback
    // because answers are used in order: the export asks for a file name first, the UI-text writer
    // asks nothing.
    struct Case {
        const char *name, *file;
        // Answers the command's questions (expectBox queues the box in its turn) and runs it.
        std::function<void(const QString &file, const std::function<void()> &expectBox)> run;
    } const cases[] = {
        {"export", "German.txt",
         [&](const QString &file, const std::function<void()> &expectBox) {
             answers.ExpectDialog(QStringLiteral("frmGetResponse"), [file](QDialog &d) {
                 static_cast<TfrmGetResponse &>(d).editText->setText(file);
                 return int(mrOk);
             });
             expectBox();
             p.btnExportStringsClick();
         }},
        {"UI-text writer", "English.uni",
         [&](const QString &, const std::function<void()> &expectBox) {
             // The writer goes by the project's name, and the Welcome project would make it write
             // nothing at all.
             frm->fldProject = QStringLiteral("Quorvane");
             expectBox();
             p.btnWriteEnglishFilesClick();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Dir() + QStringLiteral("/full ") + QLatin1String(c.name);
        QDir().mkpath(folder);
        const QString file = folder + QLatin1Char('/') + QLatin1String(c.file);
        // A recognisable old content. If the command wrote straight into its target, this would be
        // lost or cut short by the failed write.
        WriteFile(file, "earlier");
        // The UI-text writer's folder, set while the settings can still be written.
        SetIni("Settings", "ExportEnglishStringsAndRcFile", folder);
        // Imitates the system's write on a full disk: it returns -1 and leaves ENOSPC in errno,
        // from which the box takes its reason.
        CheckedFile::SetWriteFunctionForTesting([](int, const void *, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        });
        c.run(file, [&] {
            answers.ExpectBox(QStringLiteral("The file ") + file +
                                  QStringLiteral(" could not be written: the disk is full. Check that there is room"),
                              IDOK, QStringLiteral("Warning"));
        });
        // The normal write function comes back before the checks. The replacement is static, so it
        // would otherwise make the settings of the next case, and later tests, fail too.
        CheckedFile::SetWriteFunctionForTesting(nullptr);
        EXPECT_EQ(ReadFile(file), QByteArray("earlier"));
        // Hidden files are listed as well, so a work file with a leading dot would be noticed.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QLatin1String(c.file)}) << "no work file is left";
        // Checked inside the loop, so that an unused answer is blamed on the right case and not
        // consumed by the next.
        answers.VerifyAllUsed();
    }
}

TEST_F(TrStrings, ImportAddsAndOverwritesInOneTransactionAndReloadsTheList)
{
    TfrmMainTrStrings &p = Open();
    // Property 56 is the import's pattern. With it empty, the files below are still read as
    // StringID, equals sign, text.
    frm->SetProjectProperty(56, QString());
    const QString file = Dir() + QStringLiteral("/in.txt");
    // These two helpers queue answers and return; nothing is shown until the import button is
    // pressed. The question about overwriting comes before the file dialog, so confirm has to be
    // called before pick.
    const auto pick = [&](const QString &path) {
        answers.ExpectDialog(QStringLiteral("GetOpenFileName"), [path](QDialog &d) {
            static_cast<QFileDialog &>(d).selectFile(path);
            return int(mrOk);
        });
    };
    const auto confirm = [&] {
        answers.ExpectDialog(QStringLiteral("frmCheckBoxQuestion"), [](QDialog &d) {
            EXPECT_TRUE(static_cast<QDialog &>(d).findChild<QLabel *>(QStringLiteral("lab"))->text().contains(
                QStringLiteral("The existing Strings may be overwritten by any new strings. Do you wish to continue?")));
            return int(mrOk);
        });
    };
    const QString notes = Db(QStringLiteral("select hex(Notes) from Strings where StringID = 'S2'"));
    // One file with many kinds of line end: CR LF, LF, CR, vertical tab, form feed, U+2028, U+2029
    // and a tab, after which t2 must be a string of its own. Among them are lines without a
    // delimiter, without a StringID and without a text, which have to be skipped.
    WriteFile(file, Utf16Le(QStringLiteral("a=b=c\r\nS2=Neue Welt\ns1=klein\rohne Trenner\v=leer\fleer=\x2028S1 = Hello")
                            + QChar(0x2029) + QStringLiteral("t1=x\tt2=y")));
    confirm();
    pick(file);
    answers.ExpectBox(QStringLiteral("File Read in successfully"), IDOK);
    p.btnImportStringsClick();
    // A line is split at its first delimiter, so "a=b=c" gives StringID "a" and text "b=c".
    EXPECT_EQ(Db(QStringLiteral("select String from Strings where StringID = 'a'")), QStringLiteral("b=c"));
    EXPECT_EQ(Db(QStringLiteral("select String from Strings where StringID = 'S2'")), QStringLiteral("Neue Welt"));
    EXPECT_EQ(Db(QStringLiteral("select hex(Notes) from Strings where StringID = 'S2'")), notes) << "notes stay";
    // s1 and S1 are different strings: the new one is added and the old one keeps its text.
    EXPECT_EQ(Db(QStringLiteral("select String from Strings where StringID = 's1' COLLATE BINARY")), QStringLiteral("klein"));
    EXPECT_EQ(Db(QStringLiteral("select String from Strings where StringID = 'S1' COLLATE BINARY")), QStringLiteral("Hello"));
    // Blanks are not trimmed. "S1 = Hello" makes a new StringID "S1 " with the text " Hello" and
    // leaves S1 untouched.
    EXPECT_EQ(Db(QStringLiteral("select '[' || String || ']' from Strings where StringID = 'S1 '")), QStringLiteral("[ Hello]"));
    EXPECT_EQ(Db(QStringLiteral("select String from Strings where StringID = 't2'")), QStringLiteral("y"));
    EXPECT_EQ(Db(QStringLiteral("select count(*) from Strings where StringID in ('', 'leer', 'ohne Trenner')")), QStringLiteral("0"));
    // The list must match the table however many lines were taken over, and the reload puts the
    // focus on the first entry.
    EXPECT_EQ(p.vtS->TotalCount(), Db(QStringLiteral("select count(*) from Strings")).toInt());
    EXPECT_EQ(p.vtS->FocusedNode(), p.vtS->GetFirst());
    EXPECT_EQ(p.fldStringID->text(), Rec(p.vtS, p.vtS->GetFirst())->Title);

    // Big-endian with its mark imports the same.
    QProcess iconv;
    // A separate program makes the big-endian text, so the test does not depend on its own idea of
    // the format. UTF-16BE from iconv has no mark, so FE FF is put in front below.
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("UTF-16BE")});
    iconv.waitForStarted();
    iconv.write("BE1=gro\xc3\x9f\r\n");
    // iconv reads until its input ends; without closing the channel it would go on waiting.
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    WriteFile(file, QByteArray("\xFE\xFF", 2) + iconv.readAllStandardOutput());
    confirm();
    pick(file);
    answers.ExpectBox(QStringLiteral("File Read in successfully"), IDOK);
    p.btnImportStringsClick();
    EXPECT_EQ(Db(QStringLiteral("select String from Strings where StringID = 'BE1'")), QStringLiteral("groß"));

    // An 8-bit file: nothing posted, the Unicode notice.
    const int rows = Db(QStringLiteral("select count(*) from Strings")).toInt();
    WriteFile(file, QByteArray("X1=eins\r\nX2=zwei\r\n"));
    confirm();
    pick(file);
    answers.ExpectBox(QStringLiteral("The text file needs to be in Unicode format. You can save it to Unicode from Notepad by "
                                     "selecting Unicode from the Encoding combo box."),
                      IDOK);
    p.btnImportStringsClick();
    EXPECT_EQ(Db(QStringLiteral("select count(*) from Strings")).toInt(), rows);

    // A failure after the third row rolls every row back.
    WriteFile(file, Utf16Le(QStringLiteral("F1=1\r\nF2=2\r\nF3=3\r\nF4=4")));
    // The hook is told how many rows have been posted and throws at three. F1 to F3 are already in
    // the transaction then, so finding no row beginning with F proves the rollback.
    p.ImportRowHook = [](int posted) {
        if (posted == 3)
            throw std::runtime_error("disk full");
    };
    confirm();
    pick(file);
    answers.ExpectBox(QStringLiteral("The import of the strings failed with the following error: disk full"), IDOK);
    p.btnImportStringsClick();
    p.ImportRowHook = {};
    EXPECT_EQ(Db(QStringLiteral("select count(*) from Strings where StringID like 'F%'")), QStringLiteral("0"));
    EXPECT_EQ(p.vtS->TotalCount(), rows);
    // The permission to insert must also be withdrawn when the import ends in an exception.
    EXPECT_FALSE(dm->boAllowStringsInsert);

    // A file that exists but cannot be opened: one without read permission, or, for root, a
    // write-only kernel file.
    QString unreadable = Dir() + QStringLiteral("/locked.txt");
    WriteFile(unreadable, Utf16Le(QStringLiteral("L1=x")));
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
    // Root may read a file whatever its permissions, so the test tries first and changes to the
    // kernel's file when the locked one opens after all.
    if (QFile probe(unreadable); probe.open(QIODevice::ReadOnly))
        unreadable = QStringLiteral("/sys/bus/pci/rescan");
    // The kernel's file may be absent, in a container for instance. This part is then passed over
    // instead of failing.
    if (QFile probe(unreadable); QFileInfo::exists(unreadable) && !probe.open(QIODevice::ReadOnly)) {
        confirm();
        pick(unreadable);
        answers.ExpectBox(QStringLiteral("This file could not be loaded. Quorvane expects a text based file."), IDOK);
        p.btnImportStringsClick();
        EXPECT_EQ(Db(QStringLiteral("select count(*) from Strings where StringID = 'L1'")), QStringLiteral("0"));
    }

    // The import's own pattern faults.
    frm->SetProjectProperty(56, QStringLiteral("[STRING_ID]=x"));
    // The question comes first and then the pattern is checked, before any file is chosen. That is
    // why pick is not called for the two faulty patterns.
    confirm();
    answers.ExpectBox(QStringLiteral("The reserved word [STRING] is expected in the Import format."), IDOK);
    p.btnImportStringsClick();
    frm->SetProjectProperty(56, QStringLiteral("[STRING_ID][STRING]"));
    confirm();
    answers.ExpectBox(QStringLiteral("The Import format needs a delimiter such as an equals sign or comma. Please modify the export "
                                     "options in Project Settings. Thank you."),
                      IDOK);
    p.btnImportStringsClick();

    // No question while the table is empty.
    Execute(dm->db, QStringLiteral("DELETE FROM Strings"), {});
    // The import decides from the dataset whether there is anything to overwrite, so it has to
    // learn of the deletion. Just the file dialog is answered here; the question would have no
    // answer waiting.
    dm->dsStrings.Refresh();
    frm->SetProjectProperty(56, QString());
    WriteFile(file, Utf16Le(QStringLiteral("N1=neu")));
    pick(file);
    answers.ExpectBox(QStringLiteral("File Read in successfully"), IDOK);
    p.btnImportStringsClick();
    EXPECT_EQ(Db(QStringLiteral("select String from Strings where StringID = 'N1'")), QStringLiteral("neu"));
}

TEST_F(TrStrings, TheUiTextWriterAndTheResourceCompilerFollowTheProjectName)
{
    TfrmMainTrStrings &p = Open();
    // The program's own texts: two strings.
    Execute(dm->db, QStringLiteral("DELETE FROM Strings"), {});
    Execute(dm->db, QStringLiteral("INSERT INTO Strings (StringID, String) VALUES ('IDS_A', 'Alpha'), ('IDS_B', 'Beta')"), {});
    dm->dsStrings.Refresh();
    // The folder's name has a blank in it, which later shows whether the script's path reaches the
    // compiler in one piece. The test doesn't create the folder; the writer has to.
    const QString folder = Dir() + QStringLiteral("/rc out");
    SetIni("Settings", "ExportEnglishStringsAndRcFile", folder);
    frm->fldProject = QStringLiteral("Quorvane");
    answers.ExpectBox(QStringLiteral("Saved to English.unit and qv_str.rc to this folder: ") + folder, IDOK);
    p.btnWriteEnglishFilesClick();
    const QByteArray table = ReadFile(folder + QStringLiteral("/English.uni"));
    // The table has the same form as an export in developer mode: each line closed with CR LF,
    // then $THE_END.
    EXPECT_EQ(table, Utf16Le(QStringLiteral("IDS_A=Alpha\r\nIDS_B=Beta\r\n$THE_END\r\n")));
    QStringList read;
    // The program's own reader must get back the two strings, without the mark and without the
    // closing $THE_END line.
    ReadUITextTable(table, read);
    EXPECT_EQ(read, (QStringList{"IDS_A=Alpha", "IDS_B=Beta"}));
    const QStringList script = QString::fromUtf8(ReadFile(folder + QStringLiteral("/qv_str.rc"))).split(QStringLiteral("\r\n"));
    // Splitting at CR LF gives 18 pieces and the last is the closing brace, so the script ends
    // without a line break.
    ASSERT_EQ(script.size(), 18);
    EXPECT_EQ(script[2], QStringLiteral("English Translations \"English.uni\""));
    EXPECT_EQ(script[10], QStringLiteral("ChineseSimplified Translations \"Chinese PRC.uni\""));
    EXPECT_EQ(script[17], QStringLiteral("}"));

    // The compiler: a stub that records its arguments and folder.
    const QString stub = Dir() + QStringLiteral("/rc stub.sh");
    const QString record = Dir() + QStringLiteral("/record.txt");
    // The stub writes its working folder and then every argument in brackets on a line of its own,
    // so an argument broken at a blank would show up as two. Both places marked %1 get the
    // record's path.
    WriteFile(stub, QStringLiteral("#!/bin/sh\npwd > \"%1\"\nfor a in \"$@\"; do echo \"[$a]\" >> \"%1\"; done\n").arg(record).toUtf8());
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetIni("Settings", "ResourceCompiler", stub);
    // The script's path takes the place of %s and must remain one argument in spite of the blank
    // in "rc out".
    SetIni("Settings", "ResourceCompilerArguments", QStringLiteral("-i %s"));
    answers.ExpectBox(QStringLiteral("Compiled to .rc"), IDOK);
    p.btnCompileRCFileClick();
    // The compiler runs on its own and the command doesn't wait for it, so the record is polled
    // for up to five seconds, 100 times 50 milliseconds. The script's name comes last in it, so
    // finding that means the record is complete.
    for (int i = 0; i < 100 && !ReadFile(record).contains("qv_str.rc"); ++i)
        QTest::qWait(50);
    EXPECT_EQ(QString::fromUtf8(ReadFile(record)),
              folder + QStringLiteral("\n[-i]\n[") + folder + QStringLiteral("/qv_str.rc]\n"));

    // No command, or one that cannot start, says so and never "Compiled to .rc".
    SetIni("Settings", "ResourceCompiler", QString());
    // The box has to name the setting, for an empty command as well as for a program that does not
    // exist.
    answers.ExpectBox(QStringLiteral("ResourceCompiler"), IDOK);
    p.btnCompileRCFileClick();
    SetIni("Settings", "ResourceCompiler", Dir() + QStringLiteral("/missing-rc"));
    answers.ExpectBox(QStringLiteral("ResourceCompiler"), IDOK);
    p.btnCompileRCFileClick();
    // A box is matched by part of its text, so one that also claimed success would have been
    // accepted above. The boxes seen are therefore searched for that claim.
    for (const SeenBox &b : answers.Seen())
        if (b.text.contains(QStringLiteral("ResourceCompiler"))) {
            EXPECT_FALSE(b.text.contains(QStringLiteral("Compiled to .rc")));
        }

    // Verdanel: beside the project database, its own script, the path one argument.
    QFile::remove(record);
    SetIni("Settings", "ResourceCompiler", stub);
    // With no arguments configured the script's path is still passed, as the single argument.
    SetIni("Settings", "ResourceCompilerArguments", QString());
    frm->fldProject = QStringLiteral("Verdanel");
    // For this name the folder setting, which still points to "rc out", is not used; the files go
    // beside the project database.
    const QString projectFolder = QFileInfo(dm->db.FileName()).absolutePath();
    answers.ExpectBox(QStringLiteral("Verdanel: Saved to English.unit and vd_str.rc to this folder: ") + projectFolder, IDOK);
    p.btnWriteEnglishFilesClick();
    EXPECT_EQ(QString::fromUtf8(ReadFile(projectFolder + QStringLiteral("/vd_str.rc"))).split(QStringLiteral("\r\n")).size(), 8);
    answers.ExpectBox(QStringLiteral("Compiled to .rc"), IDOK);
    p.btnCompileRCFileClick();
    for (int i = 0; i < 100 && !ReadFile(record).contains("vd_str.rc"); ++i)
        QTest::qWait(50);
    EXPECT_TRUE(QString::fromUtf8(ReadFile(record)).endsWith(QStringLiteral("[") + projectFolder + QStringLiteral("/vd_str.rc]\n")));

    // Any other name: nothing written, nothing started, the message all the same.
    QFile::remove(record);
    frm->fldProject = QStringLiteral("Welcome");
    // Left from the first part of the test. It has to go, or its presence would say nothing about
    // this call.
    QFile::remove(folder + QStringLiteral("/English.uni"));
    p.btnWriteEnglishFilesClick();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/English.uni")));
    answers.ExpectBox(QStringLiteral("Compiled to .rc"), IDOK);
    p.btnCompileRCFileClick();
    // Nothing signals that a program was not started, so the test gives a stub started by mistake
    // time to write its record.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(record));
}

// Under Xvfb: the strings page with a project string's notes, a typed translation and a length
// warning in red (QV_SCREENSHOT names the pictures' stem).
TEST_F(TrStrings, ScreenshotOfTheStringsPage)
{
    TfrmMainTrStrings &p = Open();
    frm->resize(1400, 900);
    frm->show();
    frm->activateWindow();
    QCoreApplication::processEvents();
    const QString stem = qEnvironmentVariable("QV_SCREENSHOT");
    const auto shoot = [&](const char *part) {
        QCoreApplication::processEvents();
        if (!stem.isEmpty())
            frm->grab().save(stem + QLatin1Char('-') + QLatin1String(part) + QStringLiteral(".png"));
    };
    ASSERT_TRUE(Click(p.vtS, ID("S2")));
    ASSERT_TRUE(Click(p.vtTrS, TrID("S2")));
    p.fldTrStringTranslated->setFocus();
    // S2 has no translation and status 1. Typing leaves an amber string amber, while the red S1 in
    // the earlier test turned green at the first letter.
    QTest::keyClicks(p.fldTrStringTranslated, QStringLiteral("Welt"));
    EXPECT_EQ(Tr(QStringLiteral("select StatusIndex from TranslatedStrings where StringID = 'S2'")), QStringLiteral("1"))
        << "a part-translated string stays amber";
    shoot("strings");
    ASSERT_TRUE(Click(p.vtTrS, TrID("S1")));
    // Selecting S1 has saved the text typed for S2.
    EXPECT_EQ(Tr(QStringLiteral("select TranslatedString from TranslatedStrings where StringID = 'S2'")), QStringLiteral("Welt"));
    // The key press after the long text brings up the box, so the picture shows the red label
    // without a box in front of it.
    answers.ExpectBox(QStringLiteral("The maximum number of characters in a string is 255."), IDOK);
    p.fldTrStringTranslated->setText(QString(300, QLatin1Char('w')));
    QTest::keyClick(p.fldTrStringTranslated, Qt::Key_End);
    shoot("strings-long");

    // The export prompt and the import's file dialog, shown for real and photographed.
    const auto photograph = [&](QDialog &d, const char *part) {
        d.show();
        d.raise();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (!stem.isEmpty())
            d.grab().save(stem + QLatin1Char('-') + QLatin1String(part) + QStringLiteral(".png"));
        d.hide();
    };
    const QString file = Dir() + QStringLiteral("/Strings Deutsch.txt");
    // With a name stored the export proposes it, so the handler can accept the prompt without
    // typing.
    frm->SetTrProjectProperty(12, file);
    answers.ExpectDialog(QStringLiteral("frmGetResponse"), [&](QDialog &d) {
        photograph(d, "export-prompt");
        return int(mrOk);
    });
    answers.ExpectBox(QStringLiteral("Strings were successfully exported to: ") + file, IDOK);
    p.btnExportStringsClick();
    ASSERT_TRUE(QFileInfo::exists(file));
    answers.ExpectDialog(QStringLiteral("frmCheckBoxQuestion"), [&](QDialog &d) {
        photograph(d, "import-question");
        return int(mrOk);
    });
    answers.ExpectDialog(QStringLiteral("GetOpenFileName"), [&](QDialog &d) {
        // The file just exported is chosen for the import, and it is selected before the picture
        // is taken so that its name can be seen there.
        static_cast<QFileDialog &>(d).selectFile(file);
        photograph(d, "import-dialog");
        return int(mrOk);
    });
    answers.ExpectBox(QStringLiteral("File Read in successfully"), IDOK);
    p.btnImportStringsClick();
}

} // namespace
