// The insert-variable dialog: both lists, which entry wins, and Insert.

#include "dialogs/qv_InsertVariable.h"

#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"

#include "TempDir.h"

#include "common/qv_UITexts.h"

#include <QListWidget>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Runs the insert-variable dialog against a real database file and checks its two lists, the
// chosen entry and the result of Insert. SetUp points the global text tables at the fixture's own
// lists, creates the Variables table and opens dsV on it; each test adds rows through dsV, hands
// it to a dialog and calls the handlers directly. FormShow comes first, since the tests look at
// the lists and the choice only after it. TearDown puts the global pointers back before the lists
// they point to are destroyed.
class InsertVariableTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // Saved before the ASSERT below, because TearDown also runs when SetUp fails and would
        // otherwise restore null pointers.
        savedUi = UIStrings;
        savedEn = EnglishUIStrings;
        UIStrings = &ui;
        EnglishUIStrings = &en;
        ASSERT_TRUE(LoadUITextTable(QStringLiteral("English"), ui));
        db.Open(PathOf(QStringLiteral("Projekt ü.mdb")), OpenMode::Create);
        db.ExecuteScript(QStringLiteral("CREATE TABLE Variables (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                        "Variable TEXT(255) COLLATE NOCASE, ReplaceWith BLOB, "
                                        "Description TEXT(255), Modified DATETIME, PlainText BOOLEAN DEFAULT 0);"));
        dsV.SetCommandText(QStringLiteral("select * from Variables  order by Variable"));
        dsV.Open();
    }
    void TearDown() override
    {
        UIStrings = savedUi;
        EnglishUIStrings = savedEn;
    }
    void Add(const QString &placeholder)
    {
        dsV.Append();
        dsV.FieldByName(u"Variable").SetAsString(placeholder);
        dsV.Post();
    }
    QStringList ui, en;
    QStringList *savedUi = nullptr, *savedEn = nullptr;
    Connection db;
    // Declared after db because it takes its address; it is also destroyed first.
    DataSet dsV{&db};
};

QStringList Texts(const QListWidget &list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

TEST_F(InsertVariableTest, ReservedEntriesAreThereWithoutVariablesAndInsertWaitsForAChoice)
{
    TfrmInsertVariable f(dsV);
    f.FormShow();
    EXPECT_EQ(f.vtV->count(), 0);
    EXPECT_EQ(Texts(*f.vtRV),
              (QStringList{"[$TITLE]", "[$HELPID]", "[$CONTEXT_STRING]", "[$TODAY]", "[$TIME]", "[$DATE_AND_TIME]",
                           "[$DATE_LAST_MODIFIED]", "[$DATE_AND_TIME_LAST_MODIFIED]"}));
    EXPECT_TRUE(f.ChosenVariable.isEmpty());
    // With no choice made, Insert must leave the result at mrNone.
    f.btnOKClick();
    EXPECT_EQ(f.result(), int(mrNone));

    f.FocusEntry(f.vtRV, 3);
    f.vtVDblClick();
    EXPECT_EQ(f.result(), int(mrOk));
    EXPECT_EQ(f.ChosenVariable, QStringLiteral("[$TODAY]"));
}

TEST_F(InsertVariableTest, FirstByNameAtOnceAndTheLastFocusedEntryWins)
{
    // Added out of order and in mixed case: NOCASE puts alpha before Beta and ZETA, where a plain
    // byte order would start with Beta.
    Add(QStringLiteral("[$ZETA]"));
    Add(QStringLiteral("[$alpha]"));
    Add(QStringLiteral("[$Beta]"));
    {
        TfrmInsertVariable f(dsV);
        f.FormShow();
        EXPECT_EQ(Texts(*f.vtV), (QStringList{"[$alpha]", "[$Beta]", "[$ZETA]"}));
        // No entry was focused, so the choice comes from FormShow alone.
        f.btnOKClick();
        EXPECT_EQ(f.result(), int(mrOk));
        EXPECT_EQ(f.ChosenVariable, QStringLiteral("[$alpha]"));
    }
    TfrmInsertVariable f(dsV);
    f.FormShow();
    f.FocusEntry(f.vtRV, 0);
    f.FocusEntry(f.vtV, 2);
    EXPECT_EQ(f.ChosenVariable, QStringLiteral("[$ZETA]"));
    f.FocusEntry(f.vtRV, 1);
    f.btnOKClick();
    EXPECT_EQ(f.ChosenVariable, QStringLiteral("[$HELPID]"));
}

} // namespace
