// The translation languages (the Language Manager, Add a Language, Unload) and the upkeep of a
// language's database (Enable Options, Compact and Repair, Size of Pages, Open Another
// Translation), on the German Welcome project.

#include "TranslationFixture.h"
#include "LogCapture.h"

#include "common/qv_Charsets.h"
#include "data/qv_CompactDatabase.h"
#include "data/qv_PropertyNumbers.h"
#include "platform/forms/Dialogs.h"
#include "translation/qv_TrAddAnotherProject.h"
#include "translation/qv_TrLanguageManager.h"
#include "translation/qv_TrLanguagesVamo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace qv::test {
namespace {

// Drives the translation dialogs and menu actions by clicking their real controls, then checks the
// outcome three ways: in the widgets, in the language the main window has loaded, and in the
// database files. A modal dialog is answered by a handler queued before the click that opens it,
// so the expectations stand in the order the program will ask, and a dialog opened from another
// has its handler queued inside the outer one's steps. The tests start from a project whose single
// language is German, or from a new project without languages; AddFrench gives a second language
// without going through the dialogs.
class TrLanguages : public TranslationTest {
protected:
    // The manager's answer: the test's steps run on the shown dialog, its result is returned.
    void ExpectManager(std::function<void(TfrmLanguageManager &)> steps)
    {
        // The handler runs later, when the manager is opened, so steps is captured by value; what
        // the steps themselves capture by reference must still be alive then. The cast below
        // relies on the dialog name given here.
        answers.ExpectDialog(QStringLiteral("TfrmLanguageManager"), [steps](QDialog &d) {
            auto &m = static_cast<TfrmLanguageManager &>(d);
            m.show();
            steps(m);
            // A QDialog's result is 0 until something finishes it, so steps that leave the manager
            // open return the same value as a cancel.
            return m.result();
        });
    }
    void ExpectAdd(std::function<void(TfrmLanguagesVamo &)> steps)
    {
        // Same contract as ExpectManager. Since the manager's own button opens this dialog, the
        // tests queue it from within the manager's steps, just before clicking btnAddLanguage.
        answers.ExpectDialog(QStringLiteral("TfrmLanguagesVamo"), [steps](QDialog &d) {
            auto &v = static_cast<TfrmLanguagesVamo &>(d);
            v.show();
            steps(v);
            return v.result();
        });
    }
    // Walks the nodes in the tree's own order, so a comparison with the result checks the order as
    // well as the names. An empty tree gives an empty list.
    static QStringList Names(TfrmLanguageManager &m)
    {
        QStringList out;
        for (PVirtualNode n = m.vtL->GetFirst(); n; n = m.vtL->GetNext(n))
            out << m.NodeLanguage(n);
        return out;
    }
    // Chooses an entry as a user would. setCurrentIndex does not emit activated or textActivated,
    // which Qt keeps for user choices, so both are sent by hand afterwards; without them, code
    // listening for the author's choice would not run.
    static void Pick(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        // A fatal failure here returns from Pick alone; the calling test goes on.
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
        emit box->textActivated(text);
    }
    void AddFrench()
    {
        TCascade cascade(*dm);
        // Runs the engine directly, with the name, revision, and identifier that the tests later
        // read back.
        ASSERT_TRUE(cascade.CascadeTrChangesSPLIT(QStringLiteral("French (France)"), QStringLiteral("1.0"), QString(), true,
                                                  QStringLiteral("0x040c")));
        // The dataset is reopened to run its query again, so that readers of dsTr, such as the
        // manager's list, see the row just added.
        dm->dsTr.Close();
        dm->dsTr.Open();
    }
    QString Row(const QString &language, const char *field)
    {
        // The field is pasted in as it stands, so an expression such as count(*) works too. The
        // language goes between single quotes unescaped and must not contain one.
        return Sqlite(project, QStringLiteral("select %1 from TranslatedProject where TrLanguage = '%2'").arg(QLatin1String(field), language));
    }
};

// Checks the list against the dataset's own order, the status picture of each row, and which row
// gets the focus for four preselections.
TEST_F(TrLanguages, ListsInTableOrderWithStatusAndFocusesAnExistingPreselection)
{
    TfrmMain &f = GermanWelcome();
    AddFrench();
    // Gives the two rows different statuses, so the picture checks below can tell 2 for French
    // from 0 for German.
    Execute(dm->db, QStringLiteral("UPDATE TranslatedProject SET StatusOverall = 2 WHERE TrLanguage = 'French (France)'"), {});
    dm->dsTr.Close();
    dm->dsTr.Open();
    // The order the table gives.
    QStringList table;
    for (dm->dsTr.First(); !dm->dsTr.Eof(); dm->dsTr.Next())
        table << dm->dsTr.FieldByName(u"TrLanguage").AsString();
    ASSERT_EQ(table.size(), 2);
    // Each pair is the preselection and the language expected in focus. An empty second value
    // means the first row: "Klingon" is not in the list and the last pair preselects nothing, so
    // both fall back to table.first().
    for (const auto &[pre, focused] : std::vector<std::pair<QString, QString>>{{QStringLiteral("French (France)"), QStringLiteral("French (France)")},
                                                                               {QStringLiteral("German"), QStringLiteral("German")},
                                                                               {QStringLiteral("Klingon"), QString()},
                                                                               {QString(), QString()}}) {
        TfrmLanguageManager m(f.Host(), &f);
        // Set before show(), because the focus is checked as soon as the dialog is shown.
        m.Preselection = pre;
        m.show();
        EXPECT_EQ(Names(m), table);
        EXPECT_EQ(m.vtL->ImageIndex(m.NodeOf(QStringLiteral("French (France)"))), 2);
        EXPECT_EQ(m.vtL->ImageIndex(m.NodeOf(QStringLiteral("German"))), 0);
        const QString expected = focused.isEmpty() ? table.first() : focused;
        EXPECT_EQ(m.NodeLanguage(m.vtL->FocusedNode()), expected) << pre.toStdString();
        EXPECT_EQ(m.fldLID->text(), expected == u"German" ? QStringLiteral("0x0407") : QStringLiteral("0x040c"));
    }
}

// Separates three ways a property box can change: by code, by the author's typing or choosing, and
// by code followed by a move to another language. The database row is read after each.
TEST_F(TrLanguages, PropertiesAreStoredOnlyFromTheAuthorsEditsAndWhenTheSelectionMoves)
{
    TfrmMain &f = GermanWelcome();
    AddFrench();
    LogCapture log;
    TfrmLanguageManager m(f.Host(), &f);
    m.Preselection = QStringLiteral("German");
    m.show();
    ASSERT_EQ(m.NodeLanguage(m.vtL->FocusedNode()), QStringLiteral("German"));
    // Filling the boxes by code stores nothing.
    m.fldLID->setText(QStringLiteral("0xC0DE"));
    // Setting text by code does not emit textEdited, so the stored identifier must still be 0x0407
    // on the next line.
    m.cmbSize->setEditText(QStringLiteral("12"));
    EXPECT_EQ(Row(QStringLiteral("German"), "LID"), QStringLiteral("0x0407"));
    // Typed by the author: each goes at once; a size that is no number stores 10.
    m.fldLID->setText(QStringLiteral("0x0007"));
    // textEdited is the signal Qt sends for typing, and setText leaves it out. Emitting it by hand
    // turns the change above into an edit by the author.
    emit m.fldLID->textEdited(m.fldLID->text());
    EXPECT_EQ(Row(QStringLiteral("German"), "LID"), QStringLiteral("0x0007"));
    m.cmbSize->setEditText(QStringLiteral("abc"));
    // An editable combo box has its typing signal on the inner line edit, so the edit is reported
    // there and not on the box itself.
    emit m.cmbSize->lineEdit()->textEdited(QStringLiteral("abc"));
    EXPECT_EQ(Row(QStringLiteral("German"), "FontSize"), QStringLiteral("10"));
    // The charset is looked up by its number, 204, while the row keeps the name RUSSIAN.
    Pick(m.cmbCharset, GetCharsetName(QStringLiteral("204")));
    EXPECT_EQ(Row(QStringLiteral("German"), "FontCharset"), QStringLiteral("RUSSIAN"));
    // Guards the next step: with no fonts in the box, itemText(0) would be empty and there would
    // be nothing to pick.
    ASSERT_GT(m.cmbFontName->count(), 0);
    Pick(m.cmbFontName, m.cmbFontName->itemText(0));
    EXPECT_EQ(Row(QStringLiteral("German"), "FontName"), m.cmbFontName->itemText(0));

    // The focused one changing is nothing to store.
    m.vtLChange(m.vtL->FocusedNode());
    EXPECT_TRUE(log.Contains(QStringLiteral("vtLChange - this node is the focused one so no changes to process")));
    // Moving away stores the four shown values of the language left.
    m.fldLID->setText(QStringLiteral("0xBEEF"));
    // Neither this nor the identifier above sends textEdited, so if 0xBEEF and 14 reach the row,
    // the move to French must have stored them.
    m.cmbSize->setEditText(QStringLiteral("14"));
    ASSERT_TRUE(m.vtL->MakeCurrent(m.NodeOf(QStringLiteral("French (France)"))));
    EXPECT_EQ(Row(QStringLiteral("German"), "LID"), QStringLiteral("0xBEEF"));
    EXPECT_EQ(Row(QStringLiteral("German"), "FontSize"), QStringLiteral("14"));
    // The French row keeps its own identifier, which shows that the boxes were stored for the
    // language left before they were refilled for the one entered.
    EXPECT_EQ(Row(QStringLiteral("French (France)"), "LID"), QStringLiteral("0x040c"));
    EXPECT_EQ(m.fldLID->text(), QStringLiteral("0x040c"));
}

// Takes the Add dialog through its refusals one after another and then cancels, so that neither
// the list nor the loaded language may change.
TEST_F(TrLanguages, TheAddDialogOffersUnlistedNamesFillsTheIdentifierAndRefusesDuplicates)
{
    TfrmMain &f = GermanWelcome();
    AddFrench();
    ExpectManager([&](TfrmLanguageManager &m) {
        ExpectAdd([&](TfrmLanguagesVamo &v) {
            // With German alone in the project the box offers 135 names, as the next test counts.
            // French (France) is now in use, so 135 - 1 = 134 remain.
            EXPECT_EQ(v.cmbLanguage->count(), 134) << "French (France) is listed already";
            // MatchFixedString ignores letter case, so the name would be found in any spelling of
            // its capitals.
            EXPECT_EQ(v.cmbLanguage->findText(QStringLiteral("French (France)"), Qt::MatchFixedString), -1);
            EXPECT_TRUE(v.xbxUseBase->isChecked());
            EXPECT_FALSE(v.fldOtherTranslation->isEnabled());
            // The translations that can serve as a source are the two the project already has.
            EXPECT_EQ(v.fldOtherTranslation->count(), 2);
            Pick(v.cmbLanguage, QStringLiteral("English (United States)"));
            EXPECT_EQ(v.fldLID->text(), QStringLiteral("0x0409"));
            // Manual mode: any name; an empty identifier and a name of another letter case are refused.
            v.xbxManual->click();
            EXPECT_TRUE(v.cmbLanguage->isEditable());
            // The identifier still holds 0x0409 from the pick above, so the empty name alone
            // causes this refusal. The second round reverses it: a name is given and the
            // identifier is cleared.
            v.cmbLanguage->setEditText(QString());
            answers.ExpectBox(QStringLiteral("Each language needs a Language name and Identifier."), IDOK);
            v.btnOK->click();
            v.cmbLanguage->setEditText(QStringLiteral("german"));
            v.fldLID->clear();
            answers.ExpectBox(QStringLiteral("Each language needs a Language name and Identifier."), IDOK);
            v.btnOK->click();
            // With both values filled in, the duplicate test is reached. "german" differs from the
            // existing "German" only in letter case and still counts as the same language.
            v.fldLID->setText(QStringLiteral("0x0407"));
            answers.ExpectBox(QStringLiteral("This language already exists. You can type in any name for your language, as long as it is "
                                             "unique. Thank you."),
                              IDOK);
            v.btnOK->click();
            EXPECT_EQ(v.result(), 0) << "still open";
            v.btnCancel->click();
        });
        m.btnAddLanguage->click();
        EXPECT_EQ(m.result(), 0) << "a cancelled add keeps the manager open";
        EXPECT_EQ(Names(m).size(), 2);
        m.btnCancel->click();
    });
    // Opens the manager and comes back after its handler has returned, so the check below sees the
    // final state of the window.
    f.fldTrLanguageButton->trigger();
    EXPECT_EQ(f.fldTrLanguage.Text(), QStringLiteral("German"));
}

// Follows a successful add from the dialog to the loaded language: the log, the window's language
// field, the new database, its row in the project and the topic tree.
TEST_F(TrLanguages, AddingALanguageRunsTheCascadeAndTheWindowLoadsIt)
{
    TfrmMain &f = GermanWelcome();
    LogCapture log;
    ExpectManager([&](TfrmLanguageManager &m) {
        ExpectAdd([&](TfrmLanguagesVamo &v) {
            EXPECT_EQ(v.cmbLanguage->count(), 135);
            Pick(v.cmbLanguage, QStringLiteral("French (France)"));
            v.btnOK->click();
        });
        // The steps end here without a click on the manager's OK: a successful add closes the
        // manager by itself and hands the new language to the window.
        m.btnAddLanguage->click();
    });
    f.fldTrLanguageButton->trigger();
    EXPECT_TRUE(log.Contains(QStringLiteral("New Language=French (France), LID=0x040c")));
    EXPECT_EQ(f.fldTrLanguage.Text(), QStringLiteral("French (France)"));
    EXPECT_TRUE(QFileInfo::exists(dm->TranslationDatabaseFile(QStringLiteral("French (France)"))));
    // The new language's database starts at revision 1.0, read from the file itself and not from
    // the window.
    EXPECT_EQ(Sqlite(dm->TranslationDatabaseFile(QStringLiteral("French (France)")), QStringLiteral("select TrRevision from TranslatedRevisions")),
              QStringLiteral("1.0"));
    EXPECT_EQ(Row(QStringLiteral("French (France)"), "LID"), QStringLiteral("0x040c"));
    EXPECT_EQ(f.vtTrT->TotalCount(), 14) << "the new language is loaded";
}

// Two adds that fail in different places. After either one the manager must still be open, and at
// the end the disk and the project table must be as they were.
TEST_F(TrLanguages, AFailedCascadeKeepsTheManagerOpenAndAPathNameMakesNothing)
{
    TfrmMain &f = GermanWelcome();
    const QString translations = f.Settings.CurrentProjectDataPath + QStringLiteral("Translations");
    // Taken before anything is tried and compared at the end, so a half-made language folder would
    // show up whatever its name.
    const QStringList before = QDir(translations).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ExpectManager([&](TfrmLanguageManager &m) {
        // Base unticked with no translation chosen: the engine says the other one does not exist.
        ExpectAdd([&](TfrmLanguagesVamo &v) {
            Pick(v.cmbLanguage, QStringLiteral("Italian (Italy)"));
            // The box starts ticked, so one click unticks it and enables the list of other
            // translations.
            v.xbxUseBase->click();
            EXPECT_TRUE(v.fldOtherTranslation->isEnabled());
            v.btnOK->click();
        });
        // Queued after the Add dialog because it appears later: the Add dialog accepts the input
        // and closes, and the cascade then reports the failure over the manager.
        answers.ExpectBox(QStringLiteral("The other Translation language does not exist"), IDOK);
        m.btnAddLanguage->click();
        EXPECT_EQ(m.result(), 0);
        EXPECT_EQ(Names(m), QStringList{QStringLiteral("German")});
        // A typed name that is a path.
        ExpectAdd([&](TfrmLanguagesVamo &v) {
            v.xbxManual->click();
            // Taken from the Translations folder, this name leads one level up to the folder x in
            // the project's data path, which is looked for at the end.
            v.cmbLanguage->setEditText(QStringLiteral("../x"));
            v.fldLID->setText(QStringLiteral("0x0001"));
            v.btnOK->click();
        });
        answers.ExpectBox(QStringLiteral("not valid"), IDOK);
        m.btnAddLanguage->click();
        EXPECT_EQ(m.result(), 0);
        m.btnCancel->click();
    });
    f.fldTrLanguageButton->trigger();
    EXPECT_EQ(QDir(translations).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_FALSE(QFileInfo::exists(f.Settings.CurrentProjectDataPath + QStringLiteral("x")));
    EXPECT_EQ(Sqlite(project, QStringLiteral("select count(*) from TranslatedProject")), QStringLiteral("1"));
}

// Deletes down to an empty list. The focus has to move to a remaining language, and the folder,
// the row and the loaded language have to go with their entry.
TEST_F(TrLanguages, DeletingMovesTheFocusAndRemovesTheFolderAndRows)
{
    TfrmMain &f = GermanWelcome();
    AddFrench();
    TfrmLanguageManager m(f.Host(), &f);
    m.show();
    // The names are read from the list because the table decides the order; the test works with
    // either language in last place.
    const QString last = m.NodeLanguage(m.vtL->GetLast()), first = m.NodeLanguage(m.vtL->GetFirst());
    // The folder is worked out while the language still exists, to be compared after the deletion.
    const QString lastFolder = QFileInfo(dm->TranslationDatabaseFile(last)).absolutePath();
    ASSERT_TRUE(QDir(lastFolder).exists());
    // No to the question changes nothing.
    ASSERT_TRUE(m.vtL->MakeCurrent(m.vtL->GetLast()));
    answers.ExpectBox(QStringLiteral("Are you sure you want to permanently delete this Language?"), IDNO);
    m.btnDeleteLanguage->click();
    EXPECT_EQ(Names(m).size(), 2);
    // The last of two: the previous one is focused.
    answers.ExpectBox(QStringLiteral("Are you sure you want to permanently delete this Language?"), IDYES);
    // A successful deletion shows two boxes, the question first and then the completion, so they
    // are queued in that order.
    answers.ExpectBox(QStringLiteral("Language Deletion Complete."), IDOK);
    m.btnDeleteLanguage->click();
    EXPECT_EQ(Names(m), QStringList{first});
    EXPECT_EQ(m.NodeLanguage(m.vtL->FocusedNode()), first);
    // The property boxes must follow the new focus, so the identifier depends on which language
    // was left.
    EXPECT_EQ(m.fldLID->text(), first == u"German" ? QStringLiteral("0x0407") : QStringLiteral("0x040c"));
    EXPECT_FALSE(QDir(lastFolder).exists());
    // Asking for count(*) gives "0" for a missing row, where a plain field would give no row at
    // all.
    EXPECT_EQ(Row(last, "count(*)"), QStringLiteral("0"));
    // The only one: an empty list; then Delete and OK do nothing.
    answers.ExpectBox(QStringLiteral("Are you sure you want to permanently delete this Language?"), IDYES);
    answers.ExpectBox(QStringLiteral("Language Deletion Complete."), IDOK);
    m.btnDeleteLanguage->click();
    EXPECT_EQ(m.vtL->GetFirst(), nullptr);
    EXPECT_EQ(m.vtL->FocusedNode(), nullptr);
    EXPECT_TRUE(m.fldLID->text().isEmpty());
    EXPECT_EQ(Sqlite(project, QStringLiteral("select count(*) from TranslatedProject")), QStringLiteral("0"));
    EXPECT_TRUE(f.fldTrLanguage.isEmpty()) << "the loaded language went with it";
    EXPECT_EQ(f.pcTrContents->tabText(f.pcTrContents->indexOf(f.tsTrContents)), QStringLiteral("Contents (0)"));
    EXPECT_EQ(f.pcTrContents->tabText(f.pcTrContents->indexOf(f.tsTrPopups)), QStringLiteral("Popups (0)"));
    // No box is queued for this click: on an empty list Delete asks nothing, and OK below leaves
    // the manager open with result 0.
    m.btnDeleteLanguage->click();
    m.btnOKClick();
    EXPECT_EQ(m.result(), 0);
}

// Covers the two messages the deletion test does not reach: one for a deletion that fails and one
// for a list with entries but no focus.
TEST_F(TrLanguages, NoFocusedLanguageAndAFailedDeletionAreTold)
{
    TfrmMain &f = GermanWelcome();
    // A row whose name cannot be a folder: the deletion refuses it.
    Execute(dm->db, QStringLiteral("INSERT INTO TranslatedProject (TrLanguage, LID) VALUES ('../x', '0x0001')"), {});
    // Reopened so that the row just inserted is in the list the manager builds.
    dm->dsTr.Close();
    dm->dsTr.Open();
    TfrmLanguageManager m(f.Host(), &f);
    m.show();
    ASSERT_EQ(Names(m).size(), 2);
    ASSERT_TRUE(m.vtL->MakeCurrent(m.NodeOf(QStringLiteral("../x"))));
    answers.ExpectBox(QStringLiteral("Are you sure you want to permanently delete this Language?"), IDYES);
    // This box takes the place of the completion message, and the entry must remain because
    // nothing was deleted.
    answers.ExpectBox(QStringLiteral("The Language failed to be deleted."), IDOK);
    m.btnDeleteLanguage->click();
    EXPECT_EQ(Names(m).size(), 2) << "the entry stays and no completion is claimed";
    m.vtL->ClearSelection();
    // Selection and focus are separate in the tree, so both are cleared. Unlike an empty list,
    // where Delete is silent, a list with entries but none in focus asks for a choice.
    m.vtL->SetFocusedNode(nullptr);
    answers.ExpectBox(QStringLiteral("Please select a Language to Delete."), IDOK);
    m.btnDeleteLanguage->click();
}

// Starts with no languages at all. Delete and OK must do nothing, and the first language added
// must load just as a later one does.
TEST_F(TrLanguages, ANewProjectHasAnEmptyManagerWhoseAddStillWorks)
{
    TfrmMain &f = Create();
    f.show();
    // Lets the events posted while the window opened run before the manager is used.
    QCoreApplication::processEvents();
    ExpectManager([&](TfrmLanguageManager &m) {
        EXPECT_EQ(m.vtL->GetFirst(), nullptr);
        EXPECT_TRUE(m.fldLID->text().isEmpty());
        // No box is queued for Delete or for OK, and the result of 0 shows that OK did not close
        // the manager.
        m.btnDeleteLanguage->click();
        m.btnOK->click();
        EXPECT_EQ(m.result(), 0);
        ExpectAdd([&](TfrmLanguagesVamo &v) {
            Pick(v.cmbLanguage, QStringLiteral("German (Germany)"));
            v.btnOK->click();
        });
        m.btnAddLanguage->click();
    });
    f.fldTrLanguageButton->trigger();
    EXPECT_EQ(f.fldTrLanguage.Text(), QStringLiteral("German (Germany)"));
    EXPECT_EQ(f.vtTrT->TotalCount(), 14);
}

// Unloading clears the window and the remembered language but leaves the files and the connection
// in place.
TEST_F(TrLanguages, UnloadEmptiesTheLanguageAndKeepsTheDatabaseConnected)
{
    TfrmMain &f = GermanWelcome();
    QAction *unload = f.Action(QStringLiteral("mnuPopTrUnloadthisLanguage"));
    ASSERT_TRUE(unload->isVisible());
    ASSERT_TRUE(unload->isEnabled());
    unload->trigger();
    EXPECT_TRUE(f.fldTrLanguage.isEmpty());
    // The project's record of the last language is cleared too, not just the field in the window.
    EXPECT_TRUE(f.GetProjectProperty(pp::LastTranslationLanguage).isEmpty());
    EXPECT_EQ(f.vtTrT->TotalCount(), 0);
    EXPECT_EQ(f.pcTrContents->tabText(f.pcTrContents->indexOf(f.tsTrContents)), QStringLiteral("Contents (0)"));
    // QIcon has no comparison operator, but copies of one icon share a cache key, so equal keys
    // mean that the tab carries the first picture of imgTr.
    for (QWidget *tab : {f.tsTrHelpText, f.tsTrIndex, f.tsTrV, f.tsTrGeneral, f.tsTrDoc, f.tsTrWebsite, f.tsTrStrings, f.tsTrStatus})
        EXPECT_EQ(f.pcTranslations->tabIcon(f.pcTranslations->indexOf(tab)).cacheKey(), f.imgTr.value(0).cacheKey());
    EXPECT_FALSE(f.pcTranslations->isEnabled());
    EXPECT_FALSE(unload->isVisible());
    // The database connection stays open although no language is shown.
    EXPECT_TRUE(dm->dbTr.Connected());
    EXPECT_TRUE(Sqlite(project, QStringLiteral("select count(*) from Project")).toInt() > 0);
}

// Tells the author's click, which stores the switch and recounts the status icons, from a change
// by code, which just shows or hides the tab.
TEST_F(TrLanguages, EnableOptionsFollowTheBoxesAndRecountOnlyOnTheAuthorsClick)
{
    TfrmMain &f = GermanWelcome();
    auto *box = qobject_cast<QCheckBox *>(f.Control(QStringLiteral("xbxTrEnableS")));
    auto *button = qobject_cast<QWidget *>(f.Control(QStringLiteral("btnTrStatusStrings")));
    ASSERT_TRUE(box && button);
    const int tab = f.pcTranslations->indexOf(f.tsTrStrings);
    const bool wasOn = box->isChecked();
    // The box may start in either state; this brings it to ticked, so that the next click always
    // switches it off.
    if (!wasOn)
        box->click();
    // A marker value: any recount overwrites it, so a later look at the property tells whether one
    // has taken place.
    f.pcTranslations->setProperty("StatusIcon", -5);
    box->click();
    EXPECT_FALSE(f.pcTranslations->isTabVisible(tab));
    // isHidden asks about the button's own flag, while isVisible would also be false when a parent
    // is not shown.
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(f.GetProjectProperty(1), QStringLiteral("No"));
    EXPECT_NE(f.pcTranslations->property("StatusIcon").toInt(), -5) << "the icons were counted again";
    box->click();
    EXPECT_TRUE(f.pcTranslations->isTabVisible(tab));
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(f.GetProjectProperty(1), QStringLiteral("Yes"));
    // A load sets the boxes from the switches without recounting here.
    f.SetProjectProperty(1, QStringLiteral("No"));
    f.pcTranslations->setProperty("StatusIcon", -5);
    // setChecked emits toggled but not clicked. The tab therefore hides, while the marker -5 stays
    // because nothing was recounted.
    box->setChecked(false);
    EXPECT_FALSE(f.pcTranslations->isTabVisible(tab));
    EXPECT_EQ(f.pcTranslations->property("StatusIcon").toInt(), -5);
}

// Runs the compaction twice through the menu: first for the report, the kept data and the backup,
// then to show that the second backup replaces the first.
TEST_F(TrLanguages, CompactAndRepairKeepsABackupAndReportsTheSizes)
{
    TfrmMain &f = GermanWelcome();
    const QString file = dm->TranslationDatabaseFile(QStringLiteral("German"));
    const QString backup = CompactStem(file) + QStringLiteral(".Backup");
    const QString topics = Sqlite(file, QStringLiteral("select count(*) from TranslatedTopics"));
    // The compaction empties this table, so a row is put in to be missed afterwards; the topics,
    // counted above, must survive.
    Execute(dm->dbTr, QStringLiteral("INSERT INTO TranslatedPreCompile (PageID) VALUES ('1')"), {});
    answers.ExpectBox(QStringLiteral("compact and repair this TRANSLATION"), IDYES);
    answers.ExpectBox(QStringLiteral("Your TRANSLATION has been successfully Compacted."), IDOK);
    f.Action(QStringLiteral("mnuTrCompactandRepair"))->trigger();
    ASSERT_FALSE(answers.Seen().empty());
    // The report is the text of the last box seen. Its lines are separated by a carriage return
    // alone, hence the split at character 13.
    const QString report = answers.Seen().back().text;
    const QStringList lines = report.split(QChar(13));
    ASSERT_EQ(lines.size(), 4) << report.toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("The original size was: ")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("The new size is: ")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Total space saved = ")));
    // Takes the last word of each line as the number. If a line ended in anything else, toLongLong
    // would give 0 and the comparison with the real file size below would fail.
    const qint64 oldSize = lines[1].section(u' ', -1).toLongLong(), newSize = lines[2].section(u' ', -1).toLongLong();
    EXPECT_EQ(lines[3], QStringLiteral("Total space saved = %1 bytes").arg(oldSize - newSize));
    EXPECT_EQ(newSize, QFileInfo(file).size());
    EXPECT_TRUE(QFileInfo::exists(backup));
    EXPECT_EQ(Sqlite(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(Sqlite(file, QStringLiteral("select count(*) from TranslatedTopics")), topics);
    EXPECT_EQ(Sqlite(file, QStringLiteral("select count(*) from TranslatedPreCompile")), QStringLiteral("0"));
    EXPECT_TRUE(dm->dbTr.Connected());
    EXPECT_EQ(f.vtTrT->TotalCount(), 14);

    // A second run replaces the backup with the database as it was before it.
    Execute(dm->dbTr, QStringLiteral("CREATE TABLE Marker (x INTEGER)"), {});
    answers.ExpectBox(QStringLiteral("compact and repair this TRANSLATION"), IDYES);
    answers.ExpectBox(QStringLiteral("Your TRANSLATION has been successfully Compacted."), IDOK);
    f.Action(QStringLiteral("mnuTrCompactandRepair"))->trigger();
    // The Marker table was made after the first run, so it can be in the backup only if the second
    // run wrote a new one.
    EXPECT_EQ(Sqlite(backup, QStringLiteral("select count(*) from sqlite_master where name = 'Marker'")), QStringLiteral("1"));
    // The file named from the stem with "1.mdb" must not be left behind after a run.
    EXPECT_FALSE(QFileInfo::exists(CompactStem(file) + QStringLiteral("1.mdb")));
}

// Three ways a compaction ends without a result: the author says No, the copy fails its check, or
// another author is in the project. None may leave a backup, and in the last two the language must
// be loaded again.
TEST_F(TrLanguages, CompactAndRepairRefusesWhileAnotherAuthorWorksAndKeepsAFailedCopyOut)
{
    TfrmMain &f = GermanWelcome();
    const QString file = dm->TranslationDatabaseFile(QStringLiteral("German"));
    const QString backup = CompactStem(file) + QStringLiteral(".Backup");
    // No: nothing happens.
    answers.ExpectBox(QStringLiteral("compact and repair this TRANSLATION"), IDNO);
    f.mnuTrCompactandRepairClick();
    EXPECT_FALSE(QFileInfo::exists(backup));

    // The copy fails its check: the database stays as it was and the language is loaded.
    f.TrCompactCheck = [](const QString &, const QString &) { return QStringLiteral("made to fail"); };
    // Free pages that a compaction would drop: the size tells the original from a copy.
    Execute(dm->dbTr, QStringLiteral("CREATE TABLE Filler (x MEMO)"), {});
    // 50 rows of 8000 characters make about 400,000 characters. Dropping the table puts their
    // pages on SQLite's free list and leaves the file as large as it was.
    for (int i = 0; i < 50; ++i)
        Execute(dm->dbTr, QStringLiteral("INSERT INTO Filler (x) VALUES (:X)"), {{QStringLiteral("X"), QString(8000, u'a')}});
    Execute(dm->dbTr, QStringLiteral("DROP TABLE Filler"), {});
    const qint64 before = QFileInfo(file).size();
    answers.ExpectBox(QStringLiteral("compact and repair this TRANSLATION"), IDYES);
    // The text returned by the check function means failure and is quoted in the message.
    answers.ExpectBox(QStringLiteral("did not pass its check (made to fail)"), IDOK);
    f.mnuTrCompactandRepairClick();
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_TRUE(dm->dbTr.Connected());
    EXPECT_EQ(f.vtTrT->TotalCount(), 14);
    EXPECT_EQ(QFileInfo(file).size(), before);
    // A compacted file would have no free pages, so a count other than 0 shows that the original
    // file is still in place.
    EXPECT_NE(Sqlite(file, QStringLiteral("PRAGMA freelist_count")), QStringLiteral("0"));
    // Removed so that the last case is stopped by the other author's slot and not by this check.
    f.TrCompactCheck = nullptr;

    // Another author's slot: the lock warning, nothing compacted, the language back.
    dm->ProjectSettings().WriteString(QStringLiteral("Multi-Users"), QStringLiteral("User07"), QStringLiteral("bob@elsewhere#5"));
    // The question still comes first; the slot written above is noticed after the author has
    // agreed.
    answers.ExpectBox(QStringLiteral("compact and repair this TRANSLATION"), IDYES);
    answers.ExpectBox(QStringLiteral("This Project is open by another user."), IDOK);
    f.mnuTrCompactandRepairClick();
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_TRUE(dm->dbTr.Connected());
    EXPECT_EQ(f.vtTrT->TotalCount(), 14);
}

// Size of Pages is one of the translation's reports, and like Diagnosis it is only offered when
// the program's own project file lies beside the program.
TEST_F(TrLanguages, SizeOfPagesSitsUnderReportsAndShowsOnlyBesideTheProjectFile)
{
    // The pass without the file has to come first, since the marker is still there once it has
    // been made.
    for (const bool besides : {false, true}) {
        if (besides)
            Marker("QuorvaneV9.dpr");
        // A new window for each pass, so that the menu is set up with the marker file absent and
        // then present.
        TfrmMain &f = Create();
        f.show();
        QCoreApplication::processEvents();
        QAction *size = f.Action(QStringLiteral("mnuTranslationSizeOfPages"));
        auto *reports = qobject_cast<QMenu *>(f.Control(QStringLiteral("mnuTrReports")));
        ASSERT_TRUE(size && reports);
        // Exactly once, so an action added twice to the menu would fail as well.
        EXPECT_EQ(reports->actions().count(size), 1);
        EXPECT_FALSE(f.mnuTools->actions().contains(size));
        EXPECT_EQ(size->text(), QStringLiteral("Size of Pages"));
        EXPECT_EQ(size->isVisible(), besides);
        EXPECT_EQ(f.Action(QStringLiteral("mnuDiagnosis"))->isVisible(), besides);
    }
}

// Gives one topic 150 lines and another 102, runs the action and reads both back: the first is cut
// to 101 lines and the second stays as it was.
TEST_F(TrLanguages, SizeOfPagesTrimsOnlyOverlongTopicLists)
{
    TfrmMain &f = GermanWelcome();
    QAction *size = f.Action(QStringLiteral("mnuTranslationSizeOfPages"));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->parent(), f.Control(QStringLiteral("mnuTrReports")));
    // Builds n lines, each ending in a line break, with the heading first: lines(3) is TrProps,
    // line1, line2. The text "lineN" therefore sits at index N after a split.
    const auto lines = [](int n) {
        QString text;
        for (int i = 0; i < n; ++i)
            text += (i == 0 ? QStringLiteral("TrProps") : QStringLiteral("line%1").arg(i)) + QStringLiteral("\r\n");
        return text;
    };
    const QString ids = Sqlite(dm->TranslationDatabaseFile(QStringLiteral("German")), QStringLiteral("select ID from TranslatedTopics order by ID limit 2"));
    const QStringList two = ids.split(u'\n');
    ASSERT_EQ(two.size(), 2);
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET TranslationProperties = :P WHERE ID = :I"),
            {{QStringLiteral("P"), lines(150)}, {QStringLiteral("I"), two[0].toInt()}});
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET TranslationProperties = :P WHERE ID = :I"),
            {{QStringLiteral("P"), lines(102)}, {QStringLiteral("I"), two[1].toInt()}});
    // The rows were changed directly in the database, so the topic dataset is reopened to pick up
    // the new texts before the action runs.
    dm->dsTrT.Close();
    dm->dsTrT.Open();
    answers.ExpectBox(QStringLiteral("Done"), IDOK);
    size->trigger();
    const QString db = dm->TranslationDatabaseFile(QStringLiteral("German"));
    const auto stored = [&](const QString &sql) {
        DataSet d(&dm->dbTr);
        d.SetCommandText(sql);
        d.Open();
        return d.FieldByName(u"TranslationProperties").AsString();
    };
    const QStringList trimmed = stored(QStringLiteral("select TranslationProperties from TranslatedTopics where ID = ") + two[0]).split(QStringLiteral("\r\n"));
    ASSERT_GE(trimmed.size(), 101);
    // Text that ends in a line break leaves an empty last piece when split, and that piece is not
    // a line. For example, 101 ended lines split into 102 pieces, and 102 - 1 = 101.
    EXPECT_EQ(trimmed.size() - (trimmed.back().isEmpty() ? 1 : 0), 101);
    EXPECT_EQ(trimmed[0], QStringLiteral("TrProps"));
    // The heading and line1 to line26 are kept at their places; index 27, checked next, is already
    // blank.
    EXPECT_EQ(trimmed.mid(24, 3), (QStringList{QStringLiteral("line24"), QStringLiteral("line25"), QStringLiteral("line26")}));
    EXPECT_TRUE(trimmed[27].isEmpty());
    EXPECT_EQ(stored(QStringLiteral("select TranslationProperties from TranslatedTopics where ID = ") + two[1]), lines(102));
    Q_UNUSED(db);
}

// Goes through the file dialog and the name and folder dialog twice, once for an archive and once
// for a database, and then checks that the chosen folder was left as it was.
TEST_F(TrLanguages, OpenAnotherTranslationCollectsANameAndAFolder)
{
    TfrmMain &f = GermanWelcome();
    QAction *open = f.Action(QStringLiteral("mnuOpenAnotherTranslation"));
    ASSERT_TRUE(open);
    EXPECT_TRUE(f.mnuFile->actions().contains(open));
    const QString folder = Dir() + QStringLiteral("/incoming");
    QDir().mkpath(folder);
    // One byte is enough for each file, since the test expects neither to be opened or unpacked.
    for (const char *n : {"TRDATA.ZIP", "Other.mdb"}) {
        QFile out(folder + QLatin1Char('/') + QLatin1String(n));
        out.open(QIODevice::WriteOnly);
        out.write("x");
    }
    const auto choose = [&](const QString &name) {
        // The name is copied into the handler because choose has returned by the time the file
        // dialog opens. The starting folder is checked before the handler changes it.
        answers.ExpectDialog(QStringLiteral("GetOpenFileName"), [&, name](QDialog &d) {
            auto &fd = static_cast<QFileDialog &>(d);
            EXPECT_EQ(QDir(fd.directory()).absolutePath(), QDir(f.Settings.CurrentProjectDataPath).absolutePath());
            fd.setDirectory(folder);
            fd.selectFile(folder + QLatin1Char('/') + name);
            return int(mrOk);
        });
    };
    choose(QStringLiteral("TRDATA.ZIP"));
    answers.ExpectDialog(QStringLiteral("TfrmTrAddAnotherProject"), [&](QDialog &d) {
        auto &t = static_cast<TfrmTrAddAnotherProject &>(d);
        t.show();
        // TRDATA.ZIP leaves the name empty for the author to fill in, while Other.mdb below is
        // offered as the name.
        EXPECT_TRUE(t.fldProjectName->text().isEmpty());
        EXPECT_EQ(QDir(t.fldProjectDir->text()).absolutePath(), QDir(folder).absolutePath());
        answers.ExpectBox(QStringLiteral("Please type in a new Project Name or press Cancel. Thank you."), IDOK);
        t.btnOK->click();
        // Blanks pass the first test and are trimmed to nothing.
        t.fldProjectName->setText(QStringLiteral("   "));
        // With the folder empty as well, the message about the folder shows that the blank name
        // got past the name test; the empty name field afterwards shows that it was trimmed.
        t.fldProjectDir->clear();
        answers.ExpectBox(QStringLiteral("Please type in a new Project Folder or press Cancel. Thank you."), IDOK);
        t.btnOK->click();
        EXPECT_TRUE(t.fldProjectName->text().isEmpty());
        t.btnCancel->click();
        return t.result();
    });
    open->trigger();

    choose(QStringLiteral("Other.mdb"));
    answers.ExpectDialog(QStringLiteral("TfrmTrAddAnotherProject"), [&](QDialog &d) {
        auto &t = static_cast<TfrmTrAddAnotherProject &>(d);
        t.show();
        EXPECT_EQ(t.fldProjectName->text(), QStringLiteral("Other.mdb"));
        t.fldProjectName->setText(QStringLiteral("Other"));
        // No keeps the dialog open for another name, and Yes to the same question below accepts
        // it.
        answers.ExpectBox(QStringLiteral("This Project already exists."), IDNO);
        t.btnOK->click();
        EXPECT_EQ(t.result(), 0);
        answers.ExpectBox(QStringLiteral("This Project already exists."), IDYES);
        t.btnOK->click();
        return t.result();
    });
    open->trigger();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2) << "nothing opened or unpacked";
}

// The Language Manager and Add a Language as the author sees them, adding "French (France)"
// with the base language, then the Translations tab on the new language: every page red.
// Pictures go to QV_SCREENSHOT with "-manager", "-add" and "-tab" before the extension, or
// into the test's folder.
TEST_F(TrLanguages, ScreenshotsOfAddingALanguage)
{
    // Besides the pictures, this checks the loaded language, the 14 topics and their status, so it
    // is useful without anyone looking at the files.
    TfrmMain &f = GermanWelcome();
    f.resize(1280, 800);
    QString shot = qEnvironmentVariable("QV_SCREENSHOT", Dir() + QStringLiteral("/languages.png"));
    const auto named = [&](const char *part) {
        QString n = shot;
        // Inserts the part before the last dot, so languages.png becomes languages-add.png. The
        // path must therefore have an extension.
        n.insert(n.lastIndexOf(QLatin1Char('.')), QLatin1String(part));
        return n;
    };
    const auto settle = [] {
        // Handling one event can post others, such as a layout followed by a repaint, so several
        // passes are made before a picture is taken.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    ExpectManager([&](TfrmLanguageManager &m) {
        settle();
        // Taken before the add is started, while the list still shows German alone.
        EXPECT_TRUE(m.grab().save(named("-manager")));
        ExpectAdd([&](TfrmLanguagesVamo &v) {
            Pick(v.cmbLanguage, QStringLiteral("French (France)"));
            settle();
            EXPECT_TRUE(v.grab().save(named("-add")));
            v.btnOK->click();
        });
        m.btnAddLanguage->click();
    });
    f.fldTrLanguageButton->trigger();
    settle();
    ASSERT_EQ(f.fldTrLanguage.Text(), QStringLiteral("French (France)"));
    EXPECT_EQ(f.pcTrContents->tabText(f.pcTrContents->indexOf(f.tsTrContents)), QStringLiteral("Contents (14)"));
    ASSERT_EQ(f.vtTrT->TotalCount(), 14);
    // A language made from the base has nothing translated yet, so each topic must carry picture
    // 0. The title is printed to name the topic that does not.
    for (PVirtualNode n = f.vtTrT->GetFirst(); n; n = f.vtTrT->GetNext(n))
        EXPECT_EQ(Rec(f.vtTrT, n)->ImageIndex, 0) << Rec(f.vtTrT, n)->Title.toStdString();
    EXPECT_TRUE(f.grab().save(named("-tab")));
}

} // namespace
} // namespace qv::test
