// The list-shaped translation pages on the German Welcome project: the index keywords, the
// text variables and the output windows — their loaders, the typing rule, the status buttons
// and counters, saving the entry being left, sorting, the revision box and printing.

#include "TranslationFixture.h"

#include "LogCapture.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"
#include "translation/qv_MainTrGeneral.h"
#include "translation/qv_MainTrGeneralW.h"
#include "translation/qv_MainTrIndex.h"
#include "translation/qv_MainTrV.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace qv;
using namespace qv::test;

namespace {

// Drives the translation list pages through the real main form and checks each step against the
// SQLite file behind them. A test writes rows with Sql, calls Reload so the lists and their nodes
// are rebuilt from those rows, acts on a page by clicks, keys or direct handler calls, and then
// reads the stored result back with Tr or Counter. Reload has to come between a direct SQL change
// and the look at a list, because the nodes carry their own copy of the row's texts and status.
// The German language must be loaded, through Open or GermanWelcome, before the helpers find
// anything to read.
class TrListPages : public TranslationTest {
protected:
    // Brings the translations tab to the front after the project is loaded and lets pending events
    // run, so the pages have settled before a test touches them.
    TfrmMain &Open()
    {
        TfrmMain &f = GermanWelcome();
        f.pcMain->setCurrentWidget(f.tsTranslations);
        QCoreApplication::processEvents();
        return f;
    }
    // Loads the whole language again, so it also moves the pages back to their first entries; a
    // test that needs a certain entry has to click it afterwards.
    void Reload() { dm->LoadTranslationLanguage(QStringLiteral("German")); }
    // Reads by file name rather than through the pages' datasets, so a value seen here has really
    // been stored. Several rows come back joined by line feeds and several columns need to be
    // joined in the SQL if the text is to be compared exactly.
    QString Tr(const QString &sql) { return Sqlite(dm->dbTr.FileName(), sql); }
    // The field name goes straight into the statement, so it must be a column of TranslatedStatus.
    // An empty or non-numeric result turns into 0.
    int Counter(const char *field) { return Tr(QStringLiteral("select %1 from TranslatedStatus").arg(QLatin1String(field))).toInt(); }
    // Values that are not plain text, such as documents, go in as named parameters; the others are
    // written into the statement.
    void Sql(const QString &sql, const QList<QPair<QString, QVariant>> &params = {}) { Execute(dm->dbTr, sql, params); }
    // The ID of a keyword's translated row.
    int KeyID(const QString &original)
    {
        // The keyword is placed between quotes as it stands, so it must not contain one. A missing
        // keyword gives 0, and so would two matching rows, since their joined text is no number.
        return Tr(QStringLiteral("select ID from TranslatedKeys where KeywordOriginal = '%1'").arg(original)).toInt();
    }
    // Builds a valid stored document from plain text by passing it through a throwaway editor, so
    // rows inserted by hand load like rows the program saved.
    static QByteArray Rvf(const QString &text)
    {
        RichViewEdit ed;
        ed.LoadText(text, 0, 0);
        return ed.SaveRVF();
    }
    static void Key(QWidget *w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(w, key, mods);
    }
};

TEST_F(TrListPages, TheLoadersFillTheListsInStatusOrderWithTheirColumns)
{
    // The capture has to exist before Open, because the three load messages are written while the
    // language loads.
    LogCapture log;
    TfrmMain &f = Open();
    TfrmMainTrIndex &ix = *f.frmMainTrIndex;
    EXPECT_TRUE(log.Contains(QStringLiteral("LoadVTrIndexTree - German")));
    EXPECT_TRUE(log.Contains(QStringLiteral("LoadVTrVTree - German")));
    EXPECT_TRUE(log.Contains(QStringLiteral("LoadVTrWTree - German")));
    const int rows = Tr(QStringLiteral("select count(*) from TranslatedKeys where TrLanguage = 'German'")).toInt();
    // The test below changes three different keywords, so a project with fewer would prove
    // nothing.
    ASSERT_GT(rows, 2);
    EXPECT_EQ(ix.vtTrI->TotalCount(), rows);
    EXPECT_EQ(ix.vtTrI->RootNodeCount(), rows);

    // Statuses 2, 1 and 3 on three keywords: the list follows StatusIndex.
    const int a = KeyID(QStringLiteral("welcome")), b = KeyID(QStringLiteral("index")), c = KeyID(QStringLiteral("links"));
    Sql(QStringLiteral("UPDATE TranslatedKeys SET StatusIndex = 2, KeywordTranslated = 'Willkommen', TrRevision = '1.0' WHERE ID = %1").arg(a));
    Sql(QStringLiteral("UPDATE TranslatedKeys SET StatusIndex = 1 WHERE ID = %1").arg(b));
    Sql(QStringLiteral("UPDATE TranslatedKeys SET StatusIndex = 3 WHERE ID = %1").arg(c));
    Reload();
    // Collects the statuses in list order. The other keywords keep lower numbers, so the single 3
    // must end up last.
    QList<int> statuses;
    for (PVirtualNode n = ix.vtTrI->GetFirst(); n; n = ix.vtTrI->GetNext(n))
        statuses << Rec(ix.vtTrI, n)->ImageIndex;
    QList<int> sorted = statuses;
    // Comparing the list with its own sorted copy checks the order without fixing which keyword
    // comes first among equal statuses.
    std::stable_sort(sorted.begin(), sorted.end());
    EXPECT_EQ(statuses, sorted);
    EXPECT_EQ(statuses.back(), 3);
    const TPageNodeData *rec = Rec(ix.vtTrI, Entry(ix.vtTrI, a));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->SecondText, QStringLiteral("Willkommen"));
    EXPECT_EQ(rec->OriginalText, QStringLiteral("welcome"));
    EXPECT_EQ(rec->TrRevision, QStringLiteral("1.0"));
    EXPECT_EQ(rec->ImageIndex, 2);
    // Column 0 shows the status as a caption, 2 as Translated and 1 as Part-Translated, while
    // column 1 shows the translated keyword.
    EXPECT_EQ(ix.vtTrI->Text(Entry(ix.vtTrI, a), 1), QStringLiteral("Willkommen"));
    EXPECT_EQ(ix.vtTrI->Text(Entry(ix.vtTrI, a), 0), QStringLiteral("Translated"));
    EXPECT_EQ(ix.vtTrI->Text(Entry(ix.vtTrI, b), 0), QStringLiteral("Part-Translated"));
    EXPECT_EQ(ix.vtTrI->Text(Entry(ix.vtTrI, c), 0), QString()) << "no status text for 3";
    // The status picture belongs to column 0 only and its index is the status number itself; -1
    // means that the column has no picture.
    EXPECT_EQ(ix.vtTrI->ImageIndex(Entry(ix.vtTrI, a), ImageKind::Normal, 0), 2);
    EXPECT_EQ(ix.vtTrI->ImageIndex(Entry(ix.vtTrI, a), ImageKind::Normal, 1), -1);

    const struct {
        VirtualTree *list;
        QStringList captions;
        QList<int> widths;
    } columns[] = {
        {ix.vtTrI, {"Status", "Translated Keyword", "Original Keyword", "Revision"}, {24, 150, 150, 80}},
        {f.frmMainTrV->vtTrV, {"Status", "Variable", "Revision"}, {24, 150, 80}},
        {f.frmMainTrGeneralW->vtTrW, {"Status", "Window Name", "Revision"}, {24, 104, 70}},
    };
    for (const auto &col : columns) {
        // An assertion rather than an expectation, since the loop below would otherwise ask for
        // columns that are not there.
        ASSERT_EQ(col.list->Header.ColumnCount(), col.captions.size());
        for (int i = 0; i < col.captions.size(); ++i) {
            EXPECT_EQ(col.list->Header.ColumnText(i), col.captions[i]);
            EXPECT_EQ(col.list->Header.ColumnWidth(i), col.widths[i]) << col.captions[i].toStdString();
        }
        // The status column is grey and the second column light blue on all three lists; the
        // sorting test relies on the same two colours.
        EXPECT_EQ(col.list->Header.ColumnColor(0), QColor(247, 247, 247));
        EXPECT_EQ(col.list->Header.ColumnColor(1), QColor(236, 245, 255));
    }
    EXPECT_EQ(f.frmMainTrV->vtTrV->TotalCount(), 1);
    EXPECT_EQ(f.frmMainTrGeneralW->vtTrW->TotalCount(), 1);
    EXPECT_TRUE(f.BO_TR_INDEX_READY && f.BO_TR_VARIABLES_READY && f.BO_TR_WINDOWS_READY);
    // The first entry is shown.
    EXPECT_EQ(ix.L.LoadedID, Rec(ix.vtTrI, ix.vtTrI->GetFirst())->TableID);
    EXPECT_EQ(ix.fldTrIndexOriginal->text(), Rec(ix.vtTrI, ix.vtTrI->GetFirst())->OriginalText);

    // No language: nothing is loaded, the list stays.
    log.Clear();
    // An empty language must end the load before the list is cleared, so the row count is compared
    // with the one taken before. The field is put back afterwards because the form is still open.
    f.fldTrLanguage = QString();
    f.LoadVTrIndexTree();
    EXPECT_TRUE(log.Contains(QStringLiteral("No Language to load")));
    EXPECT_EQ(ix.vtTrI->TotalCount(), rows);
    f.fldTrLanguage = QStringLiteral("German");
}

// Sends one key to each of twelve untouched keywords and compares status, counters and list node
// before and after. Moving, blank and Backspace keys leave the status at 0; a letter, a digit,
// Delete, a comma and even Control alone raise it to 2.
TEST_F(TrListPages, TheFirstCountingKeyTurnsAnUntranslatedKeywordGreen)
{
    TfrmMain &f = Open();
    TfrmMainTrIndex &ix = *f.frmMainTrIndex;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool counts;
    } keys[] = {
        {Qt::Key_Left, Qt::NoModifier, false},   {Qt::Key_Down, Qt::NoModifier, false},
        {Qt::Key_Backspace, Qt::NoModifier, false}, {Qt::Key_Space, Qt::NoModifier, false},
        {Qt::Key_Return, Qt::NoModifier, false}, {Qt::Key_Tab, Qt::NoModifier, false},
        {Qt::Key_Home, Qt::NoModifier, false},   {Qt::Key_D, Qt::NoModifier, true},
        {Qt::Key_7, Qt::NoModifier, true},       {Qt::Key_Delete, Qt::NoModifier, true},
        {Qt::Key_Control, Qt::NoModifier, true}, {Qt::Key_Comma, Qt::NoModifier, true},
    };
    int entry = 0;
    for (const auto &k : keys) {
        // A fresh untranslated keyword for every key.
        PVirtualNode n = ix.vtTrI->GetFirst();
        // Walks to the position numbered by entry, so the first key uses node 0 and the last one
        // node 11. Reusing a keyword would spoil the check, as one that is already green cannot
        // turn green again.
        for (int i = 0; i < entry && n; ++i)
            n = ix.vtTrI->GetNext(n);
        ASSERT_TRUE(n);
        ++entry;
        const int id = Rec(ix.vtTrI, n)->TableID;
        ASSERT_TRUE(ix.vtTrI->MakeCurrent(n));
        // The key acts on the keyword loaded into the fields, so the load must have followed the
        // focus before the key is sent.
        ASSERT_EQ(ix.L.LoadedID, id);
        // Read after the move to the new keyword, so that only the key press lies between these
        // numbers and the ones compared below. With 10 red and 2 green, a counting key must leave
        // 9 and 3.
        const int red = Counter("IndexR"), green = Counter("IndexG");
        Key(ix.fldTrIndexTranslated, k.key, k.mods);
        const QString status = Tr(QStringLiteral("select StatusIndex from TranslatedKeys where ID = %1").arg(id));
        EXPECT_EQ(status, k.counts ? QStringLiteral("2") : QStringLiteral("0")) << int(k.key);
        EXPECT_EQ(Counter("IndexR"), k.counts ? red - 1 : red) << int(k.key);
        EXPECT_EQ(Counter("IndexG"), k.counts ? green + 1 : green) << int(k.key);
        EXPECT_EQ(Rec(ix.vtTrI, n)->ImageIndex, k.counts ? 2 : 0);
        if (k.counts) {
            EXPECT_EQ(ix.L.PressedStatus(), 2);
        }
    }
    // Later letters change nothing.
    const int green = Counter("IndexG");
    // The field still shows the last keyword, which the comma has just turned green, so four more
    // letters must not count it again.
    QTest::keyClicks(ix.fldTrIndexTranslated, QStringLiteral("ruck"));
    EXPECT_EQ(Counter("IndexG"), green);
}

// Follows one keyword from red to green, green again and back to red, then starts from the status
// 3 that no button stands for. Each click must save the text, move one counter to another and
// update the pressed look together.
TEST_F(TrListPages, StatusButtonsMoveTheCountersAndGreenCarriesTheKeywordIntoTheFirstPageRow)
{
    TfrmMain &f = Open();
    TfrmMainTrIndex &ix = *f.frmMainTrIndex;
    const int id = KeyID(QStringLiteral("welcome"));
    // Two page rows of the same original keyword: only the first takes the translation.
    Sql(QStringLiteral("DELETE FROM TranslatedKeysTopics WHERE KeywordOriginal = 'welcome'"));
    // Both rows are identical, so only their rowid tells them apart; the later query orders by it
    // to show that the first row alone was changed.
    for (int n = 0; n < 2; ++n)
        Sql(QStringLiteral("INSERT INTO TranslatedKeysTopics (TrLanguage, KeywordOriginal, KeywordTranslated) "
                           "VALUES ('German', 'welcome', 'welcome')"));
    Reload();
    ASSERT_TRUE(Click(ix.vtTrI, id));
    // Setting the text from code sends no key event, so the status is still red here and the
    // button does all the work.
    ix.fldTrIndexTranslated->setText(QStringLiteral("Willkommen"));
    const int red = Counter("IndexR"), green = Counter("IndexG");
    ix.btnTrKStatusGreen->click();
    EXPECT_EQ(Tr(QStringLiteral("select StatusIndex || '|' || KeywordTranslated from TranslatedKeys where ID = %1").arg(id)),
              QStringLiteral("2|Willkommen"));
    EXPECT_EQ(Counter("IndexR"), red - 1);
    EXPECT_EQ(Counter("IndexG"), green + 1);
    // The two rows come back as two lines, the first with the new translation and the second
    // untouched.
    EXPECT_EQ(Tr(QStringLiteral("select KeywordTranslated from TranslatedKeysTopics where KeywordOriginal = 'welcome' order by rowid")),
              QStringLiteral("Willkommen\nwelcome"));
    EXPECT_EQ(Rec(ix.vtTrI, Entry(ix.vtTrI, id))->SecondText, QStringLiteral("Willkommen"));
    // The pressed look is held in two places, the Pressed property and a switched-off auto-raise,
    // and both must agree.
    EXPECT_TRUE(ix.btnTrKStatusGreen->property("Pressed").toBool());
    EXPECT_FALSE(ix.btnTrKStatusGreen->autoRaise());
    EXPECT_TRUE(ix.btnTrKStatusRed->autoRaise());

    // Green again: the counters stay, the row is posted.
    ix.btnTrKStatusGreen->click();
    EXPECT_EQ(Counter("IndexG"), green + 1);

    // Red on a green keyword: its edited text is saved first, then the status drops.
    ix.fldTrIndexTranslated->setText(QStringLiteral("Willkommen!"));
    ix.btnTrKStatusRed->click();
    EXPECT_EQ(Tr(QStringLiteral("select StatusIndex || '|' || KeywordTranslated from TranslatedKeys where ID = %1").arg(id)),
              QStringLiteral("0|Willkommen!"));
    // Both counters are back at the values read before the first click, which shows that green to
    // red undoes exactly what red to green did.
    EXPECT_EQ(Counter("IndexR"), red);
    EXPECT_EQ(Counter("IndexG"), green);
    EXPECT_EQ(Tr(QStringLiteral("select count(*) from TranslatedKeysTopics where KeywordTranslated = 'Willkommen!'")),
              QStringLiteral("0")) << "red leaves the page rows alone";

    // A stored 3: green counts one more green and takes none away; loading it presses nothing.
    const int other = KeyID(QStringLiteral("index"));
    Sql(QStringLiteral("UPDATE TranslatedKeys SET StatusIndex = 3 WHERE ID = %1").arg(other));
    Reload();
    ix.btnTrKStatusAmber->click();
    ASSERT_TRUE(Click(ix.vtTrI, id));
    // Amber is pressed on purpose before moving on: a pressed status of 1 after the next load can
    // only be left over from here, so it tells an untouched set of buttons from one that was
    // reset.
    ix.btnTrKStatusAmber->click();
    ASSERT_TRUE(Click(ix.vtTrI, other));
    EXPECT_EQ(ix.L.PressedStatus(), 1) << "a stored 3 leaves the buttons as they were";
    // Taken after the keyword with status 3 is shown. That status has no counter, so going to
    // green adds one to green and the sum of the three grows by one.
    const int r = Counter("IndexR"), a = Counter("IndexA"), g = Counter("IndexG");
    ix.btnTrKStatusGreen->click();
    EXPECT_EQ(Counter("IndexR"), r);
    EXPECT_EQ(Counter("IndexA"), a);
    EXPECT_EQ(Counter("IndexG"), g + 1);
}

// Checks when the fields are written back and when they are reloaded. The clicks go back and forth
// between two keywords while the text in the field belongs to only one of them, so a save to the
// wrong row would show up as a changed translation.
TEST_F(TrListPages, LeavingAKeywordSavesItsRevisionAndReFocusingKeepsEdits)
{
    TfrmMain &f = Open();
    TfrmMainTrIndex &ix = *f.frmMainTrIndex;
    const int id = KeyID(QStringLiteral("welcome")), next = KeyID(QStringLiteral("index"));
    Sql(QStringLiteral("UPDATE TranslatedKeys SET KeywordTranslated = 'Drucken', TrRevision = '1.0' WHERE ID = %1").arg(id));
    // The box offers the revisions stored for the language, so 1.1 must be in the table before the
    // reload fills it.
    Sql(QStringLiteral("INSERT INTO TranslatedRevisions (TrLanguage, TrRevision) VALUES ('German', '1.1')"));
    Reload();
    EXPECT_GE(ix.fldRevisionK->findText(QStringLiteral("1.1")), 0) << "the load fills the box with every revision";
    ASSERT_TRUE(Click(ix.vtTrI, id));
    // Only the revision changes, the text stays as loaded; the later click on another keyword must
    // still store it.
    ix.L.SetRevision(QStringLiteral("1.1"));
    LogCapture log;
    ASSERT_TRUE(Click(ix.vtTrI, next));
    EXPECT_EQ(Tr(QStringLiteral("select KeywordTranslated || '|' || TrRevision from TranslatedKeys where ID = %1").arg(id)),
              QStringLiteral("Drucken|1.1"));
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("vtTrIChange: Saving \"Drucken\""))) << log.Lines().join('\n').toStdString();
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("About to Save. Translation = \"Drucken\", Revision=\"1.1\"")));
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("Saved")));
    // The node is brought up to date by the save itself, as no reload happens in between.
    EXPECT_EQ(Rec(ix.vtTrI, Entry(ix.vtTrI, id))->TrRevision, QStringLiteral("1.1"));

    // The entry shown is focused again: nothing reloads, the typed text stays.
    ix.fldTrIndexTranslated->setText(QStringLiteral("ungespeichert"));
    // Calls the handler with the node that is already shown. A reload at this point would replace
    // the typed text with the stored one.
    ix.vtTrIFocusChanged(ix.vtTrI->FocusedNode());
    EXPECT_EQ(ix.fldTrIndexTranslated->text(), QStringLiteral("ungespeichert"));

    // A clear ready flag: list events touch no row.
    f.BO_TR_INDEX_READY = false;
    ASSERT_TRUE(Click(ix.vtTrI, id));
    EXPECT_EQ(Tr(QStringLiteral("select KeywordTranslated from TranslatedKeys where ID = %1").arg(next)),
              Rec(ix.vtTrI, Entry(ix.vtTrI, next))->SecondText);
    EXPECT_EQ(ix.fldTrIndexTranslated->text(), QStringLiteral("ungespeichert")) << "nothing loaded either";
    f.BO_TR_INDEX_READY = true;

    // Back on the entry the fields show: leaving the other one wrote nothing from them.
    ASSERT_TRUE(Click(ix.vtTrI, next));
    EXPECT_EQ(Tr(QStringLiteral("select KeywordTranslated from TranslatedKeys where ID = %1").arg(id)), QStringLiteral("Drucken"));
    EXPECT_EQ(ix.fldTrIndexTranslated->text(), QStringLiteral("ungespeichert"));

    // Save All writes the focused keyword.
    ix.fldTrIndexTranslated->setText(QStringLiteral("Index"));
    ix.SaveChanges();
    EXPECT_EQ(Tr(QStringLiteral("select KeywordTranslated from TranslatedKeys where ID = %1").arg(next)), QStringLiteral("Index"));
}

// Takes two variables through load, edit, leave and return, with stored documents that are very
// large, replaced behind the editor's back, or unreadable. The steps build on each other, so their
// order matters.
TEST_F(TrListPages, VariablesAreSavedWhenLeftReducedWhenHugeAndShownRightToLeft)
{
    LogCapture trace;
    TfrmMain &f = GermanWelcome();
    // A second variable, and a huge translated value on the first.
    QByteArray huge;
    {
        RichViewEdit ed;
        ed.LoadText(QStringLiteral("Groß"), 0, 0);
        // Adds 4000 text styles that no text uses. They are saved with the document all the same
        // and make a one-word value larger than 100000 bytes.
        for (int i = 0; i < 4000; ++i) {
            RVTextStyle ts;
            ts.FontName = QStringLiteral("Unused%1").arg(i);
            ed.Style().TextStyles.Add(ts);
        }
        huge = ed.SaveRVF();
    }
    ASSERT_GT(huge.size(), 100000);
    // Read while German has a single variable; after the insert below the query would return two
    // lines and the number would become 0.
    const int first = Tr(QStringLiteral("select ID from TranslatedVariables where TrLanguage = 'German'")).toInt();
    Sql(QStringLiteral("UPDATE TranslatedVariables SET ReplaceWithTranslated = :B, TrRevision = '1.0' WHERE ID = %1").arg(first),
        {{QStringLiteral("B"), huge}});
    // Takes the next free ID from the table itself. Both documents are bound as parameters because
    // they are binary.
    Sql(QStringLiteral("INSERT INTO TranslatedVariables (ID, TrLanguage, Variable, ReplaceWithOriginal, ReplaceWithTranslated, "
                       "TrRevision, StatusIndex) SELECT max(ID) + 1, 'German', '[$Other]', :O, :T, '1.0', 0 FROM TranslatedVariables"),
        {{QStringLiteral("O"), Rvf(QStringLiteral("Other"))}, {QStringLiteral("T"), Rvf(QStringLiteral("Andere"))}});
    Reload();
    TfrmMainTrV &v = *f.frmMainTrV;
    // The translation reads right to left: the list loads again as after a language load.
    f.BO_TR_RIGHT_TO_LEFT = true;
    v.LoadFields();
    const int second = Tr(QStringLiteral("select ID from TranslatedVariables where Variable = '[$Other]'")).toInt();
    ASSERT_EQ(v.vtTrV->TotalCount(), 2);
    ASSERT_TRUE(Click(v.vtTrV, first));
    EXPECT_TRUE(v.rvTrV->Modified()) << "a huge value is marked for writing back";
    // Of more than 4000 styles fewer than 100 may be left, as loading drops those the text does
    // not use.
    EXPECT_LT(v.rvTrV->Style().TextStyles.Count(), 100);
    // Only the translation follows the language's direction; the original keeps its own and cannot
    // be edited.
    EXPECT_EQ(v.rvTrV->BiDiMode(), rvbdRightToLeft);
    EXPECT_NE(v.rvTrVOriginal->BiDiMode(), rvbdRightToLeft);
    EXPECT_TRUE(v.rvTrVOriginal->isReadOnly());

    // Leaving writes the reduced document although nothing was typed.
    ASSERT_TRUE(Click(v.vtTrV, second));
    // The smaller document reaches the row only because loading marked the editor as modified,
    // since no key was pressed.
    EXPECT_LT(Tr(QStringLiteral("select length(ReplaceWithTranslated) from TranslatedVariables where ID = %1").arg(first)).toInt(), 100000);
    EXPECT_TRUE(v.rvTrV->GetPlainText().contains(QStringLiteral("Andere"))) << trace.Lines().join('\n').toStdString();

    // Typed, left, back: the value comes from the row.
    v.rvTrV->InsertText(QStringLiteral("Neu "));
    // The first click away saves the typed text and the second click reads it back from the row,
    // so the words seen next cannot be leftovers in the editor. A fresh load must also leave it
    // unmodified.
    ASSERT_TRUE(Click(v.vtTrV, first));
    ASSERT_TRUE(Click(v.vtTrV, second));
    EXPECT_TRUE(v.rvTrV->GetPlainText().contains(QStringLiteral("Neu")) && v.rvTrV->GetPlainText().contains(QStringLiteral("Andere")))
        << v.rvTrV->GetPlainText().toStdString();
    EXPECT_FALSE(v.rvTrV->Modified());

    // Only the revision: the document is written again too.
    Sql(QStringLiteral("UPDATE TranslatedVariables SET ReplaceWithTranslated = X'00' WHERE ID = %1").arg(second));
    dm->dsTrVar.Refresh();
    v.L.SetRevision(QStringLiteral("2.0"));
    v.SaveChanges();
    EXPECT_EQ(Tr(QStringLiteral("select TrRevision from TranslatedVariables where ID = %1").arg(second)), QStringLiteral("2.0"));
    EXPECT_GT(Tr(QStringLiteral("select length(ReplaceWithTranslated) from TranslatedVariables where ID = %1").arg(second)).toInt(), 1);

    // A damaged value leaves the editor empty and says so.
    Sql(QStringLiteral("UPDATE TranslatedVariables SET ReplaceWithTranslated = CAST('kaputt' AS BLOB), ReplaceWithOriginal = CAST('auch kaputt' AS BLOB) WHERE ID = %1")
            .arg(first));
    LogCapture log;
    Reload();
    ASSERT_TRUE(Click(v.vtTrV, first) || v.L.LoadedID == first);
    if (v.L.LoadedID != first) { // the damaged row sorts first and is shown already
        // No row has the ID -1, so the handler cannot take the focused entry for the one already
        // shown and has to load it.
        v.L.LoadedID = -1;
        v.vtTrVFocusChanged(v.vtTrV->FocusedNode());
    }
    // The two messages differ only in their number, and both are needed: a failure in one editor
    // must not keep the other from being tried.
    EXPECT_TRUE(log.Contains(QStringLiteral("InsertRVFFromStreamEd F8AN69 exception: "))) << log.Lines().join('\n').toStdString();
    EXPECT_TRUE(log.Contains(QStringLiteral("InsertRVFFromStreamEd F8AN70 exception: ")));
    EXPECT_EQ(v.rvTrV->ItemCount(), 0);
}

// The variable being edited is never left here, so its text reaches the file only if saving the
// project stores the focused entry of the visible tab before anything else.
TEST_F(TrListPages, SaveAllWithTheVariablesTabShownStoresTheFocusedVariableFirst)
{
    TfrmMain &f = Open();
    TfrmMainTrV &v = *f.frmMainTrV;
    f.pcTranslations->setCurrentWidget(f.tsTrV);
    const int id = Rec(v.vtTrV, v.vtTrV->FocusedNode())->TableID;
    v.rvTrV->InsertText(QStringLiteral("Gespeichert "));
    LogCapture log;
    f.btnSaveProjectClick(nullptr);
    EXPECT_TRUE(log.Contains(QStringLiteral("vtTrVChange: Saving ")));
    // The document is binary and the query helper returns text, so it travels as hexadecimal
    // digits and is turned back into bytes here.
    const QByteArray stored = QByteArray::fromHex(
        Tr(QStringLiteral("select hex(ReplaceWithTranslated) from TranslatedVariables where ID = %1").arg(id)).toLatin1());
    RichViewEdit check;
    // Loads the stored bytes into a fresh editor and looks at the text, which does not depend on
    // how the document is laid out in the file.
    check.LoadRVF(stored);
    EXPECT_TRUE(check.GetPlainText().contains(QStringLiteral("Gespeichert"))) << check.GetPlainText().toStdString();
}

// Windows differ from keywords and variables: each key stores the title at once, and the first
// edit gives amber, not green. The test therefore checks the row after single letters and takes
// snapshots of the whole table to show that merely moving about stores nothing.
TEST_F(TrListPages, AWindowIsSavedAsItsTitleIsTypedAndTheFirstEditTurnsItAmber)
{
    TfrmMain &f = GermanWelcome();
    // The empty translated title matters at the end, where loading this window empties the field
    // and that must not be taken for an edit.
    Sql(QStringLiteral("INSERT INTO TranslatedWindows (ID, TrLanguage, Name, OriginalTitle, TranslatedTitle, TrRevision, StatusIndex) "
                       "SELECT max(ID) + 1, 'German', 'Second', 'Second Window', '', '1.0', 0 FROM TranslatedWindows"));
    Reload();
    TfrmMainTrGeneralW &w = *f.frmMainTrGeneralW;
    ASSERT_EQ(w.vtTrW->TotalCount(), 2);
    const int main = Tr(QStringLiteral("select ID from TranslatedWindows where Name = 'Main'")).toInt();
    const int second = Tr(QStringLiteral("select ID from TranslatedWindows where Name = 'Second'")).toInt();
    // A dump of all rows in ID order, so a change to any column of any window shows up in a single
    // comparison.
    const QString before = Tr(QStringLiteral("select * from TranslatedWindows order by ID"));
    ASSERT_TRUE(Click(w.vtTrW, second));
    ASSERT_TRUE(Click(w.vtTrW, main));
    EXPECT_EQ(Tr(QStringLiteral("select * from TranslatedWindows order by ID")), before) << "loading writes nothing";
    EXPECT_EQ(w.fldTrWTitleOriginal->text(), QStringLiteral("Welcome to Quorvane"));

    // The page as the translator has it: shown, the title field focused.
    w.show();
    QApplication::setActiveWindow(&f);
    w.fldTrWTitle->setFocus();
    QCoreApplication::processEvents();
    // QTest delivers keys to a widget even when it has no focus, so the focus is checked on its
    // own before typing begins.
    ASSERT_TRUE(w.fldTrWTitle->hasFocus());
    // With everything selected the first letter replaces the old title, which is why the stored
    // text is exactly W and then Wi.
    w.fldTrWTitle->selectAll();
    const int red = Counter("WR"), amber = Counter("WA");
    LogCapture log;
    QTest::keyClicks(w.fldTrWTitle, QStringLiteral("W"));
    EXPECT_TRUE(log.Contains(QStringLiteral("Saving Tr Window changes: W")));
    EXPECT_EQ(Tr(QStringLiteral("select TranslatedTitle || '|' || StatusIndex from TranslatedWindows where ID = %1").arg(main)),
              QStringLiteral("W|1"));
    EXPECT_EQ(Counter("WR"), red - 1);
    EXPECT_EQ(Counter("WA"), amber + 1);
    QTest::keyClicks(w.fldTrWTitle, QStringLiteral("i"));
    EXPECT_EQ(Tr(QStringLiteral("select TranslatedTitle || '|' || StatusIndex from TranslatedWindows where ID = %1").arg(main)),
              QStringLiteral("Wi|1"));
    // The second letter stores a new title, but the window is amber already and must not be
    // counted twice.
    EXPECT_EQ(Counter("WA"), amber + 1);

    // Green windows stay green while typed in; a revision picked is stored alone.
    w.btnTrWStatusGreenClick();
    QTest::keyClicks(w.fldTrWTitle, QStringLiteral("l"));
    EXPECT_EQ(Tr(QStringLiteral("select StatusIndex from TranslatedWindows where ID = %1").arg(main)), QStringLiteral("2"));
    // Title and status as they stand before the revision is picked; the same query afterwards must
    // give the same text, which shows that only the revision column was written.
    const QString texts = Tr(QStringLiteral("select TranslatedTitle, StatusIndex from TranslatedWindows where ID = %1").arg(main));
    w.fldRevisionW->clear();
    w.fldRevisionW->addItems({QStringLiteral("1.0"), QStringLiteral("1.1")});
    // Selecting from code is followed by a direct call of the handler, which stands in for the
    // user's pick from the list.
    w.fldRevisionW->setCurrentIndex(1);
    w.fldRevisionWSelect();
    EXPECT_EQ(Tr(QStringLiteral("select TrRevision from TranslatedWindows where ID = %1").arg(main)), QStringLiteral("1.1"));
    EXPECT_EQ(Tr(QStringLiteral("select TranslatedTitle, StatusIndex from TranslatedWindows where ID = %1").arg(main)), texts);

    // Moving to another window writes nothing.
    const QString now = Tr(QStringLiteral("select * from TranslatedWindows order by ID"));
    // Takes the focus off the title first, as a mouse click on the list would, so that the change
    // of text caused by loading does not come while the field is being edited.
    w.vtTrW->setFocus();
    ASSERT_TRUE(Click(w.vtTrW, second));
    EXPECT_EQ(Tr(QStringLiteral("select * from TranslatedWindows order by ID")), now);
    EXPECT_EQ(w.fldTrWTitle->text(), QString()) << log.Lines().join('\n').toStdString();
}

// Gives the keywords known texts and statuses, then sends header clicks straight to the list's
// handler and compares the resulting order and column colours. The second half turns to the
// revision box, what it offers and how wide it is.
TEST_F(TrListPages, HeaderClicksSortAndColourTheColumnAndTheRevisionBoxOffersTheRevisions)
{
    TfrmMain &f = Open();
    TfrmMainTrIndex &ix = *f.frmMainTrIndex;
    // Starts each keyword from its own original, so the three changed below stand at places the
    // test can rely on.
    Sql(QStringLiteral("UPDATE TranslatedKeys SET KeywordTranslated = KeywordOriginal"));
    Sql(QStringLiteral("UPDATE TranslatedKeys SET KeywordTranslated = 'Apple' WHERE KeywordOriginal = 'index'"));
    Sql(QStringLiteral("UPDATE TranslatedKeys SET KeywordTranslated = 'apple', StatusIndex = 2 WHERE KeywordOriginal = 'links'"));
    Sql(QStringLiteral("UPDATE TranslatedKeys SET KeywordTranslated = 'Zebra', StatusIndex = 1 WHERE KeywordOriginal = 'pages'"));
    Reload();
    const auto texts = [&](int column) {
        QStringList out;
        for (PVirtualNode n = ix.vtTrI->GetFirst(); n; n = ix.vtTrI->GetNext(n))
            out << ix.vtTrI->Text(n, column);
        return out;
    };
    const auto click = [&](int column, Qt::MouseButton button = Qt::LeftButton) {
        HeaderClickInfo info;
        info.Column = column;
        info.Button = button;
        ix.vtTrI->OnHeaderClick(ix.vtTrI, info);
    };
    click(1);
    QStringList up = texts(1);
    // The two spellings of apple must be neighbours in either order, so their distance is 1 or -1.
    // An order that puts capitals first, such as Apple, Zebra, apple, would give 2 and fail.
    EXPECT_EQ(up.indexOf(QStringLiteral("apple")) - up.indexOf(QStringLiteral("Apple")), up.indexOf(QStringLiteral("apple")) > up.indexOf(QStringLiteral("Apple")) ? 1 : -1)
        << up.join(',').toStdString();
    EXPECT_LT(up.indexOf(QStringLiteral("Apple")), up.indexOf(QStringLiteral("Zebra")));
    EXPECT_EQ(ix.vtTrI->Header.ColumnColor(1), QColor(247, 247, 247));
    EXPECT_EQ(ix.vtTrI->Header.ColumnColor(0), QColor(247, 247, 247)) << "the first column keeps its grey";
    // A second click on the same column turns the direction round and a third turns it back; the
    // list must then match the first result entry by entry, including the two spellings of apple.
    click(1);
    EXPECT_EQ(ix.vtTrI->Header.SortDirection(), SortDirection::Descending);
    QStringList down = texts(1);
    EXPECT_GT(down.indexOf(QStringLiteral("Apple")), down.indexOf(QStringLiteral("Zebra")));
    click(1);
    EXPECT_EQ(ix.vtTrI->Header.SortDirection(), SortDirection::Ascending);
    EXPECT_EQ(texts(1), up);
    // Another column: the previous one gets its own colour back.
    click(2);
    // The sorted column is painted grey and returns to light blue when another one takes over, so
    // a single column besides the status column is marked at a time.
    EXPECT_EQ(ix.vtTrI->Header.ColumnColor(1), QColor(236, 245, 255));
    EXPECT_EQ(ix.vtTrI->Header.ColumnColor(2), QColor(247, 247, 247));
    // The status column orders by number.
    click(0);
    QList<int> statuses;
    for (PVirtualNode n = ix.vtTrI->GetFirst(); n; n = ix.vtTrI->GetNext(n))
        statuses << Rec(ix.vtTrI, n)->ImageIndex;
    EXPECT_TRUE(std::is_sorted(statuses.begin(), statuses.end()));
    // A right click does nothing.
    const QStringList order = texts(1);
    click(1, Qt::RightButton);
    EXPECT_EQ(texts(1), order);
    EXPECT_EQ(ix.vtTrI->Header.SortColumn(), 0);

    // The language's only revision besides "All".
    LogCapture log;
    // Even when called with an empty list, the box offers the one revision the language has.
    f.TrPages().AssignRevisionComboItems({});
    EXPECT_TRUE(log.Contains(QStringLiteral("TfrmMainTrV.AssignRevisionComboItems")));
    EXPECT_TRUE(log.Contains(QStringLiteral("TfrmMainTrGeneralW.AssignRevisionComboItems")));
    ASSERT_EQ(f.frmMainTrV->fldRevisionV->count(), 1);
    EXPECT_EQ(f.frmMainTrV->fldRevisionV->itemText(0), QStringLiteral("1.0"));

    // A wide revision label narrows the box.
    TfrmMainTrV &v = *f.frmMainTrV;
    v.show();
    v.L.labRevision->setText(QStringLiteral("Überarbeitungsstand:"));
    v.L.LayoutRevisionBox();
    const int width = QFontMetrics(v.L.labRevision->font()).horizontalAdvance(v.L.labRevision->text());
    // Makes sure the label is wide enough for the narrowing to apply at all.
    ASSERT_GT(width, 44);
    // The box gives up what the label takes: a label of 60 pixels leaves 97 - 60 = 37, and one of
    // 120 leaves 0 rather than a negative width.
    EXPECT_EQ(v.fldRevisionV->width(), std::max(0, 97 - width));
}

// Prints to a PDF file and reads its text back, then repeats the command with a cancelled dialog
// and with a file that cannot be created. Next and Previous are tried last on the same list.
TEST_F(TrListPages, TheListPrintsWithoutItsHeaderAndNextMovesWithinIt)
{
    TfrmMain &f = Open();
    TfrmMainTrIndex &ix = *f.frmMainTrIndex;
    Sql(QStringLiteral("UPDATE TranslatedKeys SET KeywordTranslated = 'Druckbar' WHERE KeywordOriginal = 'welcome'"));
    Reload();
    const QString pdf = Dir() + QStringLiteral("/keywords.pdf");
    // The answer must be registered before the command is triggered, because the dialog opens and
    // closes inside that call. It turns the chosen printer into a PDF writer, so no real printer
    // is needed.
    answers.ExpectDialog(QStringLiteral("PrintDialog"), [&pdf](QDialog &d) {
        QPrinter *printer = static_cast<QPrintDialog &>(d).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    ix.popTrTPrintTranslationList->trigger();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The pdftotext tool must be installed; if it cannot start, the wait returns false and the
    // test stops here.
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Druckbar"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("welcome"))) << text.toStdString();
    // The column caption is searched for because it appears nowhere but in the header, while the
    // keywords above prove that the rows were printed.
    EXPECT_FALSE(text.contains(QStringLiteral("Translated Keyword"))) << text.toStdString();

    // Cancelled: nothing printed.
    QFile::remove(pdf);
    answers.ExpectDialog(QStringLiteral("PrintDialog"), [](QDialog &) { return int(QDialog::Rejected); });
    ix.popTrTPrintTranslationList->trigger();
    EXPECT_FALSE(QFile::exists(pdf));

    // A printer that cannot start: logged, no row touched.
    {
        const QString rows = Tr(QStringLiteral("select * from TranslatedKeys order by ID"));
        LogCapture failed;
        answers.ExpectDialog(QStringLiteral("PrintDialog"), [this](QDialog &d) {
            QPrinter *printer = static_cast<QPrintDialog &>(d).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            // The folder does not exist, so the PDF file cannot be opened and printing fails at
            // its start.
            printer->setOutputFileName(Dir() + QStringLiteral("/no such folder/keywords.pdf"));
            return int(QDialog::Accepted);
        });
        ix.popTrTPrintTranslationList->trigger();
        EXPECT_TRUE(failed.Contains(QStringLiteral("popTrTPrintTranslationListClick exception: ")))
            << failed.Lines().join('\n').toStdString();
        EXPECT_EQ(Tr(QStringLiteral("select * from TranslatedKeys order by ID")), rows);
    }

    // Next and Previous on the Index tab.
    f.pcTranslations->setCurrentWidget(f.tsTrIndex);
    // Begins at the first entry, so Next has a fixed target and Previous must lead back to the
    // very same node.
    ASSERT_TRUE(ix.vtTrI->MakeCurrent(ix.vtTrI->GetFirst()));
    const int second = Rec(ix.vtTrI, ix.vtTrI->GetNext(ix.vtTrI->GetFirst()))->TableID;
    f.mnuNextClick();
    EXPECT_EQ(Rec(ix.vtTrI, ix.vtTrI->FocusedNode())->TableID, second);
    EXPECT_EQ(ix.L.LoadedID, second);
    f.mnuPreviousClick();
    EXPECT_EQ(ix.vtTrI->FocusedNode(), ix.vtTrI->GetFirst());
}

// Under Xvfb: the index page typed into and sorted by two columns, the variables page typed into,
// the windows page with a typed title (QV_SCREENSHOT names the pictures' stem).
TEST_F(TrListPages, ScreenshotsOfTheListPages)
{
    TfrmMain &f = Open();
    f.resize(1400, 900);
    f.show();
    f.activateWindow();
    QCoreApplication::processEvents();
    const QString stem = qEnvironmentVariable("QV_SCREENSHOT");
    // Pending events run first so that the picture shows the finished state. Without a stem
    // nothing is saved, but the events are still handled and the later steps behave the same.
    const auto shoot = [&](const char *part) {
        QCoreApplication::processEvents();
        if (!stem.isEmpty())
            f.grab().save(stem + QLatin1Char('-') + QLatin1String(part) + QStringLiteral(".png"));
    };
    TfrmMainTrIndex &ix = *f.frmMainTrIndex;
    f.pcTranslations->setCurrentWidget(f.tsTrIndex);
    QCoreApplication::processEvents();
    const int red = Counter("IndexR");
    ASSERT_TRUE(Click(ix.vtTrI, KeyID(QStringLiteral("welcome"))));
    ix.fldTrIndexTranslated->setFocus();
    ix.fldTrIndexTranslated->selectAll();
    QTest::keyClicks(ix.fldTrIndexTranslated, QStringLiteral("Willkommen"));
    EXPECT_EQ(Counter("IndexR"), red - 1);
    // Moving to another keyword stores the typed one, which the query below then finds in the row.
    ASSERT_TRUE(Click(ix.vtTrI, KeyID(QStringLiteral("index"))));
    EXPECT_EQ(Tr(QStringLiteral("select KeywordTranslated from TranslatedKeys where KeywordOriginal = 'welcome'")),
              QStringLiteral("Willkommen"));
    shoot("index");
    HeaderClickInfo click;
    click.Column = 1;
    // Sorting by column 1 and then by column 2 leaves the second one marked in the picture.
    ix.L.HeaderClick(click);
    click.Column = 2;
    ix.L.HeaderClick(click);
    shoot("index-sorted");

    TfrmMainTrV &v = *f.frmMainTrV;
    f.pcTranslations->setCurrentWidget(f.tsTrV);
    QCoreApplication::processEvents();
    v.rvTrV->setFocus();
    v.rvTrV->InsertText(QStringLiteral("Quorvane auf Deutsch "));
    shoot("variables");
    // Inserted text stays in the editor until it is saved or the entry is left, so the page is
    // saved before the test moves on to the windows.
    v.SaveChanges();

    TfrmMainTrGeneralW &w = *f.frmMainTrGeneralW;
    f.pcTranslations->setCurrentWidget(f.tsTrGeneral);
    // The windows list sits on a tab within the General tab, so both tab controls have to be
    // switched before the title field can be seen and focused.
    frmMainTrGeneral->pcTrGeneral->setCurrentWidget(frmMainTrGeneral->tsTrGWindows);
    QCoreApplication::processEvents();
    w.fldTrWTitle->setFocus();
    w.fldTrWTitle->selectAll();
    QTest::keyClicks(w.fldTrWTitle, QStringLiteral("Willkommen bei Quorvane"));
    // Each letter was stored as it was typed, so the row holds the full title without a separate
    // save, and the status has moved to amber.
    EXPECT_EQ(Tr(QStringLiteral("select TranslatedTitle || '|' || StatusIndex from TranslatedWindows where Name = 'Main'")),
              QStringLiteral("Willkommen bei Quorvane|1"));
    // The box still shows the revision after the language load filled it: the save keeps it.
    EXPECT_EQ(Tr(QStringLiteral("select TrRevision from TranslatedWindows where Name = 'Main'")), QStringLiteral("1.0"));
    shoot("windows");
}

} // namespace
