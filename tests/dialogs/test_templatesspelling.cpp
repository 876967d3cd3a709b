// The templates manager's spelling items over the program's spell checker: suggestions for
// the misspelled word at the caret, choosing one, Ignore All and Add to Dictionary.

#include "dialogs/qv_Templates.h"

#include "platform/spell/Spell.h"
#include "TempDir.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using namespace qv;

namespace {

class TemplatesSpellingTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        QString error;
        ASSERT_TRUE(spell.LoadDictionary(SpellLanguageOf(QStringLiteral("English")), error));
        spell.SetUserDictionaryFile(PathOf(QStringLiteral("UserDictionary.txt")));
        SetSharedSpellChecker(&spell);
    }
    void TearDown() override { SetSharedSpellChecker(nullptr); }
    static QAction *Item(TfrmTemplates &f, const char *name)
    {
        return f.popRV->findChild<QAction *>(QLatin1String(name));
    }
    RVAddictSpell3 spell;
};

TEST_F(TemplatesSpellingTest, TheMenuSuggestsAndTheChoiceReplacesTheWord)
{
    TfrmTemplates f;
    f.rvScroll->LoadText(QStringLiteral("good hellp zzqxv"), 0, 0);
    f.Current = f.rvScroll;
    f.rvScroll->SetCaret(0, 2);
    f.popRVPopup();
    EXPECT_FALSE(Item(f, "mnuPopSpellSuggest1")->isVisible()) << "a right word";
    EXPECT_FALSE(Item(f, "mnuPopSpellIgnoreAll")->isVisible());

    f.rvScroll->SetCaret(0, 7);
    f.popRVPopup();
    QAction *first = Item(f, "mnuPopSpellSuggest1");
    ASSERT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isEnabled());
    EXPECT_TRUE(Item(f, "mnuPopSpellAddtoDictionary")->isVisible());
    first->setText(QStringLiteral("he&lp"));
    first->trigger();
    EXPECT_EQ(f.rvScroll->GetItemText(0), QStringLiteral("good help zzqxv"));

    f.rvScroll->SetCaret(0, 12);
    f.popRVPopup();
    EXPECT_EQ(Item(f, "mnuPopSpellSuggest1")->text(), QStringLiteral("(no suggestions)"));
    EXPECT_FALSE(Item(f, "mnuPopSpellSuggest1")->isEnabled());
    Item(f, "mnuPopSpellIgnoreAll")->trigger();
    EXPECT_TRUE(spell.WordAcceptable(QStringLiteral("zzqxv")));

    f.rvNonscroll->LoadText(QStringLiteral("Quorvanic"), 0, 0);
    f.Current = f.rvNonscroll;
    f.rvNonscroll->SetCaret(0, 3);
    f.popRVPopup();
    Item(f, "mnuPopSpellAddtoDictionary")->trigger();
    EXPECT_EQ(spell.UserWords(), QStringList{QStringLiteral("Quorvanic")});
}

} // namespace
