// The spelling component on Debian's dictionaries: acceptance, suggestions, the user
// dictionary across runs, the ignore list, missing dictionaries, the interactive check
// with its answers, and the thesaurus over the MyThes data.

#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/spell/Spell.h"
#include "platform/spell/SpellDialogs.h"
#include "platform/spell/Thesaurus.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::AnswererScope;

namespace {

class SpellTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        QString error;
        ASSERT_TRUE(spell.LoadDictionary(SpellLanguageOf(QStringLiteral("English")), error)) << error.toStdString();
    }
    RVAddictSpell3 spell;
};

TEST_F(SpellTest, AcceptsWordsOfTheDictionaryAndSuggestsForOthers)
{
    EXPECT_TRUE(spell.WordAcceptable(QStringLiteral("house")));
    EXPECT_TRUE(spell.WordAcceptable(QStringLiteral("2024"))) << "numbers are no words to check";
    EXPECT_FALSE(spell.WordAcceptable(QStringLiteral("hellp")));
    EXPECT_TRUE(spell.Suggestions(QStringLiteral("hellp")).contains(QStringLiteral("help")));
    EXPECT_TRUE(spell.Suggestions(QStringLiteral("xqzvbnmw")).isEmpty());
}

TEST_F(SpellTest, LanguagesFindTheirDictionariesAndAMissingOneNamesItsPackage)
{
    struct Case {
        const char *language, *dictionary, *word;
    };
    for (const Case &c : {Case{"German", "de_DE", "Straße"}, Case{"Polish", "pl_PL", "żółw"},
                          Case{"Hungarian", "hu_HU", "ház"}, Case{"Japanese", "en_US", "house"}}) {
        RVAddictSpell3 s;
        QString error;
        ASSERT_TRUE(s.LoadDictionary(SpellLanguageOf(QLatin1String(c.language)), error)) << c.language;
        EXPECT_EQ(s.DictionaryCode(), QLatin1String(c.dictionary));
        EXPECT_TRUE(s.WordAcceptable(QString::fromUtf8(c.word))) << c.language;
    }
    RVAddictSpell3 none;
    QString error;
    EXPECT_FALSE(none.LoadDictionary({QStringLiteral("xx_XX"), QStringLiteral("hunspell-xx")}, error, {Dir()}));
    EXPECT_TRUE(error.contains(QLatin1String("hunspell-xx"))) << error.toStdString();
    EXPECT_TRUE(none.WordAcceptable(QStringLiteral("hellp"))) << "without a dictionary nothing is marked";
}

TEST_F(SpellTest, TheUserDictionarySurvivesARestartAndTheIgnoreListDoesNot)
{
    const QString file = PathOf(QStringLiteral("UserDictionary.txt"));
    spell.SetUserDictionaryFile(file);
    ASSERT_FALSE(spell.WordAcceptable(QStringLiteral("Quorvanix")));
    EXPECT_TRUE(spell.AddToUserDictionary(QStringLiteral("Quorvanix")));
    EXPECT_TRUE(spell.AddToUserDictionary(QStringLiteral("Ωmegaword")));
    spell.AddToIgnoreList(QStringLiteral("zzyzzx"));
    EXPECT_TRUE(spell.WordAcceptable(QStringLiteral("Quorvanix")));
    EXPECT_TRUE(spell.WordAcceptable(QStringLiteral("zzyzzx")));

    RVAddictSpell3 next;
    QString error;
    ASSERT_TRUE(next.LoadDictionary(SpellLanguageOf(QStringLiteral("English")), error));
    next.SetUserDictionaryFile(file);
    EXPECT_TRUE(next.WordAcceptable(QStringLiteral("Quorvanix")));
    EXPECT_TRUE(next.WordAcceptable(QStringLiteral("Ωmegaword"))) << "the list is UTF-8";
    EXPECT_FALSE(next.WordAcceptable(QStringLiteral("zzyzzx")));
    EXPECT_EQ(ReadFile(file), QStringLiteral("Quorvanix\nΩmegaword\n").toUtf8());
}

TEST_F(SpellTest, AUserDictionaryFromElsewhereIsReadOnceAWordInItsOrder)
{
    // A byte-order mark, Windows line ends, blanks, empty lines and repeated words.
    const QString file = PathOf(QStringLiteral("Other.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBFQuorvanix\r\n  Zeta \r\n\r\nQuorvanix\nAlpha");
    f.close();
    spell.SetUserDictionaryFile(file);
    EXPECT_EQ(spell.UserWords(), (QStringList{"Quorvanix", "Zeta", "Alpha"}));
    EXPECT_TRUE(spell.WordAcceptable(QStringLiteral("Quorvanix")));
    EXPECT_TRUE(spell.WordAcceptable(QStringLiteral("Alpha")));
    EXPECT_TRUE(spell.AddToUserDictionary(QStringLiteral("Zeta")));
    EXPECT_EQ(spell.UserWords().size(), 3) << "a word already there is not added twice";
}

TEST_F(SpellTest, TheCheckCarriesOutEachAnswerAndStopsOnCancel)
{
    AnswererScope answers;
    RichViewEdit ed;
    ed.LoadText(QStringLiteral("Ths is wrogn and wrogn again, Quorvanix."), 0, 0);
    QStringList asked;
    spell.OnQuestion = [&](TSpellQuestion &q) {
        asked << q.Word;
        if (q.Word == QLatin1String("Ths")) {
            q.Replacement = QStringLiteral("This");
            return TSpellAnswer::Change;
        }
        if (q.Word == QLatin1String("wrogn"))
            return TSpellAnswer::IgnoreAll;
        return TSpellAnswer::Add;
    };
    answers->ExpectBox(QStringLiteral("The spelling check is complete."), IDOK);
    spell.CheckRichViewEdit(ed, 3);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Ths"), QStringLiteral("wrogn"), QStringLiteral("Quorvanix")}));
    EXPECT_EQ(ed.GetItemText(0), QStringLiteral("This is wrogn and wrogn again, Quorvanix."));
    EXPECT_FALSE(spell.UserCancelled());

    // Cancel stops at once; with emExceptCancel no closing message comes.
    ed.LoadText(QStringLiteral("badd wordz"), 0, 0);
    asked.clear();
    spell.OnQuestion = [&](TSpellQuestion &q) {
        asked << q.Word;
        return TSpellAnswer::Cancel;
    };
    spell.CheckRichViewEdit(ed, 3);
    EXPECT_TRUE(spell.UserCancelled());
    EXPECT_EQ(asked, QStringList{QStringLiteral("badd")});
    spell.EndMessage = RVAddictSpell3::emNever;
    spell.OnQuestion = [](TSpellQuestion &) { return TSpellAnswer::Ignore; };
    spell.CheckRichViewEdit(ed, 3);
    EXPECT_FALSE(spell.UserCancelled());
}

// A variable marker is a name the output replaces: neither the check nor the live
// underline takes it for a word, and the words beside it are checked as ever.
TEST_F(SpellTest, AVariableMarkerIsNoWord)
{
    AnswererScope answers;
    RichViewEdit ed;
    ed.LoadText(QStringLiteral("Version [$ProductVersion] of [$ProdName], wrogn."), 0, 0);
    QStringList asked;
    spell.OnQuestion = [&](TSpellQuestion &q) {
        asked << q.Word;
        return TSpellAnswer::Ignore;
    };
    spell.EndMessage = RVAddictSpell3::emNever;
    spell.CheckRichViewEdit(ed, 3);
    EXPECT_EQ(asked, QStringList{QStringLiteral("wrogn")});
    ed.OnSpellingCheck = [this](const QString &word, int, bool &misspelled) { misspelled = !spell.WordAcceptable(word); };
    QTextCursor c = ed.textCursor();
    QString word;
    int start = -1;
    for (const char *inside : {"ProductVersion", "ProdName"}) {
        c.setPosition(int(ed.toPlainText().indexOf(QLatin1String(inside))) + 3);
        ed.setTextCursor(c);
        EXPECT_FALSE(ed.GetMisspelledWordAtCaret(word, start)) << inside << ": " << word.toStdString();
    }
    c.setPosition(int(ed.toPlainText().indexOf(QStringLiteral("wrogn"))) + 1);
    ed.setTextCursor(c);
    EXPECT_TRUE(ed.GetMisspelledWordAtCaret(word, start));
    EXPECT_EQ(word, QStringLiteral("wrogn"));
}

TEST_F(SpellTest, TheCheckDialogShowsTheWordAndReturnsTheChoice)
{
    AnswererScope answers;
    RichViewEdit ed;
    ed.LoadText(QStringLiteral("a hellp here"), 0, 0);
    spell.EndMessage = RVAddictSpell3::emNever;
    answers->ExpectDialog(QStringLiteral("TSpellCheckDialog"), [](QDialog &d) {
        auto &dialog = static_cast<TSpellCheckDialog &>(d);
        EXPECT_GT(dialog.lstSuggestions->count(), 0);
        EXPECT_TRUE(dialog.memContext->toPlainText().contains(QLatin1String("a hellp here")));
        dialog.fldChangeTo->setText(QStringLiteral("help"));
        dialog.btnChange->click();
        return dialog.result();
    });
    spell.CheckRichViewEdit(ed, 3);
    EXPECT_EQ(ed.GetItemText(0), QStringLiteral("a help here"));
}

TEST_F(SpellTest, TheThesaurusListsMeaningsFromDebiansData)
{
    TRVThesaurus3 th;
    const QString file = TRVThesaurus3::FindData(ThesaurusLanguageOf(QStringLiteral("English")), Dir());
    ASSERT_FALSE(file.isEmpty()) << "mythes-en-us";
    th.SetFilename(file);
    ASSERT_TRUE(th.Loaded());
    const QList<TThesaurusMeaning> meanings = th.LookUp(QStringLiteral("Happy"));
    ASSERT_FALSE(meanings.isEmpty());
    bool glad = false;
    for (const auto &m : meanings)
        glad = glad || m.Synonyms.contains(QStringLiteral("glad"));
    EXPECT_TRUE(glad);
    EXPECT_TRUE(TRVThesaurus3::FindData({QStringLiteral("th_xx_XX"), QStringLiteral("mythes-xx")}, Dir()).isEmpty());

    // Without data the dialog still opens, empty, and changes nothing.
    AnswererScope answers;
    TRVThesaurus3 empty;
    RichViewEdit ed;
    ed.LoadText(QStringLiteral("happy"), 0, 0);
    answers->ExpectDialog(QStringLiteral("TThesaurusDialog"), [](QDialog &d) {
        auto &dialog = static_cast<TThesaurusDialog &>(d);
        EXPECT_EQ(dialog.lstMeanings->count(), 0);
        EXPECT_FALSE(dialog.labNoData->isHidden());
        return int(mrCancel);
    });
    empty.ShowThesaurus(ed);
    EXPECT_EQ(ed.GetItemText(0), QStringLiteral("happy"));
}

} // namespace
