// UI text tables, lookups with their fallbacks, keyed message boxes and the question
// with a don't-ask-again box.

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_CheckBoxQuestion.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"

#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QFileInfo>

using namespace qv;
using qv::test::ScriptedAnswerer;

namespace {

// A table as the resources hold it: UTF-16LE with a byte-order mark.
QByteArray Table(const QString &text)
{
    QByteArray b("\xFF\xFE", 2);
    b.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return b;
}

// Installs given lists for one test and puts the process's lists back afterwards.
class UITextsTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        savedUi = UIStrings;
        savedEn = EnglishUIStrings;
        UIStrings = &ui;
        EnglishUIStrings = &en;
        savedIni = kxIni;
        settings.IniFile = PathOf(QStringLiteral("HelpSettings.ini"));
        kxIni = &settings;
    }
    void TearDown() override
    {
        UIStrings = savedUi;
        EnglishUIStrings = savedEn;
        kxIni = savedIni;
    }
    void UseEnglish()
    {
        ASSERT_TRUE(LoadUITextTable(QStringLiteral("English"), ui));
        en.clear();
    }

    QStringList ui, en;
    TIniSettings settings;

private:
    QStringList *savedUi = nullptr, *savedEn = nullptr;
    TIniSettings *savedIni = nullptr;
};

struct ReadCase {
    const char *name;
    const char *text;
    QStringList expected;
};

class TableReading : public testing::TestWithParam<ReadCase> {};

TEST_P(TableReading, FollowsTheReadingRules)
{
    QStringList list{QStringLiteral("left over")};
    ReadUITextTable(Table(QString::fromUtf8(GetParam().text)), list);
    EXPECT_EQ(list, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    UITexts, TableReading,
    testing::Values(
        ReadCase{"EndMarkerStops", "IDS_A=1\r\nIDS_B=2\r\n$THE_END\r\nIDS_C=3\r\n", {"IDS_A=1", "IDS_B=2"}},
        ReadCase{"NoEndMarkerReadsToTheEndAndLastLineNeedsNoCrLf", "IDS_A=1\r\nIDS_B=x=y", {"IDS_A=1", "IDS_B=x=y"}},
        ReadCase{"ThirdEmptyLineEnds", "IDS_A=1\r\n\r\nIDS_B=2\r\n\r\nIDS_C=3\r\n\r\nIDS_D=4\r\n",
                 {"IDS_A=1", "", "IDS_B=2", "", "IDS_C=3"}},
        ReadCase{"ThreeEmptyLinesInARowStopThere", "IDS_A=1\r\n\r\n\r\n\r\nIDS_B=2\r\n", {"IDS_A=1", "", ""}},
        ReadCase{"FirstCharacterTheCodePageLacksIsDropped", "IDS_A=1\r\n\u4E2DIDS_B=2\r\n?IDS_C=3\r\n",
                 {"IDS_A=1", "IDS_B=2", "IDS_C=3"}},
        ReadCase{"TextMayHoldAnything", "IDS_A=100% sure, \u0416\u0443\u043A\r\n", {"IDS_A=100% sure, \u0416\u0443\u043A"}},
        ReadCase{"EmptyTable", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UITextTables, EveryLanguageIsCompiledInAndEnglishHoldsTheDialogTexts)
{
    for (const QString &language : UILanguageNames()) {
        const QByteArray data = UITextTableData(language);
        ASSERT_TRUE(data.startsWith("\xFF\xFE")) << language.toStdString();
        EXPECT_EQ(UITextTableData(language.toUpper()), data) << "names match without regard to case";
    }
    EXPECT_TRUE(UITextTableData(QStringLiteral("Klingon")).isEmpty());

    QStringList english;
    ASSERT_TRUE(LoadUITextTable(QStringLiteral("English"), english));
    EXPECT_GT(english.size(), 2000);
    const QString raw = QString::fromUtf16(reinterpret_cast<const char16_t *>(UITextTableData(QStringLiteral("English")).constData() + 2));
    EXPECT_TRUE(raw.contains(QStringLiteral("\r\n$THE_END\r\n")));
    const std::pair<const char *, const char *> texts[] = {
        {"IDS_OK", "&OK"},
        {"IDS_CANCEL", "&Cancel"},
        {"IDS_HELP", "Help"},
        {"IDS_WARNING", "Warning"},
        {"IDS_PLEASE_ENTER_TEXT", "Please type in some text or click on Cancel to exit"},
        {"IDS_CONFIRM", "Please Confirm"},
        {"IDS_DONT_ASK_ME_AGAIN", "Please don't show me this again"},
        {"IDS_STATUS", "Status"},
        {"IDS_PLEASE_WAIT", "Please wait"},
        {"IDS_LOADING_NAV_VIEW", "Loading Navigation View"},
        {"IDS_LOADING_NAV_NOTICE",
         "Because this is the first time you requested the Navigation view, it will take a moment to load."},
        {"IDS_BEGIN", "BEGIN"},
        {"IDS_COMPACTED2", "The original size was: %s"},
        {"IDS_LANG_0c0a", "Spain (International Sort)"},
        // Texts with double quotes inside run to their end.
        {"IDS_MSG_NO_LINK_HERE", "Either there is no link here, or some of the highlighted text is outside the link. "
                                 "Please do not select any text, then right-click within the link and select \"Delete "
                                 "Link\". Thank you"},
        {"IDS_LINKS_CANNOT_BE_EDITED_IN_PROTECTED_EDITOR",
         "You cannot edit links while in Protected Mode. Please select \"Translations | Allow Unprotected Editing\" "
         "first, then try again. Thank you."},
        {"IDS_REQUIRED_FILE_NOT_FOUND", "The following required file was not found: \"%s\"."},
    };
    for (const auto &[key, text] : texts)
        EXPECT_EQ(LookupUIText(english, QString::fromLatin1(key)), QString::fromUtf8(text)) << key;

    QStringList french;
    ASSERT_TRUE(LoadUITextTable(QStringLiteral("French"), french));
    EXPECT_EQ(LookupUIText(french, QStringLiteral("IDS_BEGIN")), QStringLiteral("DEBUT"));
}

TEST_F(UITextsTest, AnEmptyTextInTheLanguageFallsBackToEnglish)
{
    // A Polish table with an empty text (the shipped one is fully translated).
    ReadUITextTable(Table(QStringLiteral("IDS_BEGIN=ZACZNIJ\r\nIDS_FILE=")), ui);
    ASSERT_TRUE(LoadUITextTable(QStringLiteral("English"), en));
    EXPECT_TRUE(ui.contains(QStringLiteral("IDS_FILE=")));
    EXPECT_EQ(LoadStrW(QStringLiteral("IDS_FILE")), QStringLiteral("File"));
    EXPECT_EQ(LoadStrW(QStringLiteral("IDS_BEGIN")), QStringLiteral("ZACZNIJ"));
    EXPECT_TRUE(IsBeginCaption(QStringLiteral("ZACZNIJ")));
}

TEST(UITextTables, EveryKeyTheSourcesUseHasAnEnglishText)
{
    const QString root = qEnvironmentVariable("QV_SOURCE_DIR"); // set by the test runner
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("python3"), {root + QStringLiteral("/scripts/missing-ui-texts.py"), root + QStringLiteral("/src"),
                                        root + QStringLiteral("/resources/uitexts/English.txt")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << "keys without an English text (add each with scripts/add-ui-text.py \"KEY=English text\"):\n"
                               << p.readAll().toStdString();
}

TEST_F(UITextsTest, TheScriptNamesAKeyTheTableLacks)
{
    const QString root = qEnvironmentVariable("QV_SOURCE_DIR"); // set by the test runner
    WriteFile(QStringLiteral("src/a.cpp"), "f(\"IDS_OK\"); g(\"IDS_NOT_THERE_AT_ALL\"); h(\"IDS_LANG_\");");
    QProcess p;
    p.start(QStringLiteral("python3"), {root + QStringLiteral("/scripts/missing-ui-texts.py"), PathOf(QStringLiteral("src")),
                                        root + QStringLiteral("/resources/uitexts/English.txt")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(QStringLiteral("IDS_NOT_THERE_AT_ALL\t"))) << out.toStdString();
    EXPECT_EQ(out.count(QLatin1Char('\n')), 1);
}

TEST_F(UITextsTest, LoadStrWFallsBackToEnglishForEmptyAndUnknown)
{
    ui = {QStringLiteral("IDS_A=Bonjour"), QStringLiteral("IDS_B=Unknown"), QStringLiteral("IDS_C="),
          QStringLiteral("ids_a=second")};
    en = {QStringLiteral("IDS_A=Hello"), QStringLiteral("IDS_B=Bee"), QStringLiteral("IDS_C=Sea")};
    EXPECT_EQ(LoadStrW(QStringLiteral("IDS_A")), QStringLiteral("Bonjour"));
    EXPECT_EQ(LoadStrW(QStringLiteral("Ids_a")), QStringLiteral("Bonjour")) << "case ignored, first line wins";
    EXPECT_EQ(LoadStrW(QStringLiteral("IDS_B")), QStringLiteral("Bee"));
    EXPECT_EQ(LoadStrW(QStringLiteral("IDS_C")), QStringLiteral("Sea"));
    EXPECT_EQ(LoadStrW(QStringLiteral("IDS_NONE")), QString());
    // The default-taking lookups have no English fallback.
    EXPECT_EQ(LoadStrWDef(QStringLiteral("IDS_C"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(LoadStrWDef(QStringLiteral("IDS_B"), QStringLiteral("dflt")), QStringLiteral("Unknown"));

    UIStrings = nullptr;
    EXPECT_EQ(LoadStrW(QStringLiteral("IDS_A")), QStringLiteral("Unknown"));
    EXPECT_EQ(LoadStrWV(QStringLiteral("IDS_A"), QStringLiteral("x")), QStringLiteral("Unknown"));
    EXPECT_EQ(LoadStrWDef(QStringLiteral("IDS_A"), QStringLiteral("d")), QStringLiteral("d")) << "no texts yet: the default";
}

// Lookups are answered from an index of the list: it must follow every change of the list
// and find what the first-match rule over the lines finds, for keys in any letters.
TEST_F(UITextsTest, LookupsFollowTheListAndMatchKeysAsTheLinesRuleDoes)
{
    ui = {QStringLiteral("IDS_A=one"), QStringLiteral("no equals sign"), QStringLiteral("=empty key"),
          QStringLiteral("ids_a=second")};
    EXPECT_EQ(LoadStrWDef(QStringLiteral("IDS_A"), QStringLiteral("d")), QStringLiteral("one"));
    ui[0] = QStringLiteral("IDS_A=changed");
    EXPECT_EQ(LoadStrWDef(QStringLiteral("IDS_A"), QStringLiteral("d")), QStringLiteral("changed"));
    ui.removeFirst();
    EXPECT_EQ(LoadStrWDef(QStringLiteral("IDS_A"), QStringLiteral("d")), QStringLiteral("second"));
    ui << QStringLiteral("IDS_NEW=added");
    EXPECT_EQ(LoadStrWDef(QStringLiteral("ids_new"), QStringLiteral("d")), QStringLiteral("added"));
    EXPECT_EQ(LoadStrWDef(QString(), QStringLiteral("d")), QStringLiteral("empty key"));
    // A language switch refills the same list.
    UseEnglish();
    EXPECT_EQ(LoadStrW(QStringLiteral("IDS_BEGIN")), QStringLiteral("BEGIN"));
    ASSERT_TRUE(LoadUITextTable(QStringLiteral("French"), ui));
    EXPECT_EQ(LoadStrW(QStringLiteral("IDS_BEGIN")), QStringLiteral("DEBUT"));

    // Keys that fold alike in other scripts: Kelvin sign and K, final and capital sigma;
    // sharp s is not "SS" to a case-insensitive comparison.
    const QStringList lines = {QStringLiteral("IDS_\u212A=kelvin"), QStringLiteral("IDS_\u03C2=final sigma"),
                               QStringLiteral("IDS_STRASSE=ss"),    QStringLiteral("IDS_STRA\u00DFE=sharp s"),
                               QStringLiteral("IDS_\U0001D400=math bold A")};
    const QStringList keys = {QStringLiteral("IDS_k"),      QStringLiteral("IDS_K"),         QStringLiteral("IDS_\u03A3"),
                              QStringLiteral("IDS_\u03C3"), QStringLiteral("ids_strasse"),   QStringLiteral("IDS_STRA\u1E9EE"),
                              QStringLiteral("IDS_STRA\u00DFE"), QStringLiteral("IDS_\U0001D400"), QStringLiteral("IDS_A")};
    for (const QString &key : keys) {
        QString linear;
        for (const QString &line : lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq >= 0 && QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0) {
                linear = line.mid(eq + 1);
                break;
            }
        }
        EXPECT_EQ(LookupUIText(lines, key), linear) << key.toStdString();
    }
}

TEST_F(UITextsTest, PlaceholdersAreFilledByTheValueOrItsText)
{
    UseEnglish();
    EXPECT_EQ(LoadStrWV(QStringLiteral("IDS_COMPACTED2"), QStringLiteral("12 KB")),
              QStringLiteral("The original size was: 12 KB"));
    EXPECT_EQ(LoadStrWV(QStringLiteral("IDS_COMPACTED2"), QStringLiteral("IDS_PROJECT")),
              QStringLiteral("The original size was: Project"));
    EXPECT_EQ(LoadStrWV(QStringLiteral("IDS_NO_SUCH_KEY"), QStringLiteral("x")), QString());

    ui = {QStringLiteral("IDS_NONE=no placeholder"), QStringLiteral("IDS_TWO=%s and %s, 100%")};
    EXPECT_EQ(LoadStrWExV(QStringLiteral("IDS_NONE"), QStringLiteral("v"), QStringLiteral("def %s")),
              QStringLiteral("no placeholder"));
    EXPECT_EQ(LoadStrWExV(QStringLiteral("IDS_TWO"), QStringLiteral("v"), QStringLiteral("def %s")),
              QStringLiteral("v and v, 100%"));
    EXPECT_EQ(LoadStrWExV(QStringLiteral("IDS_MISSING"), QStringLiteral("v"), QStringLiteral("def %s")),
              QStringLiteral("def v"));
    // A value holding "%s" stands in each place once.
    EXPECT_EQ(LoadStrWV(QStringLiteral("IDS_TWO"), QStringLiteral("%s")), QStringLiteral("%s and %s, 100%"));
}

TEST(UITexts, CountOccurrencesRestartsAfterEachFirstCharacter)
{
    EXPECT_EQ(CountOccurrences(QStringLiteral("%s x %s"), QStringLiteral("%s")), 2);
    EXPECT_EQ(CountOccurrences(QStringLiteral("aaaa"), QStringLiteral("aa")), 3);
    EXPECT_EQ(CountOccurrences(QStringLiteral("abc"), QString()), 0);
}

TEST_F(UITextsTest, WideMessageBoxLooksUpKeysAndFillsPlaceholdersOnce)
{
    UseEnglish();
    ui << QStringLiteral("IDS_T=Title %s") << QStringLiteral("IDS_X=File %s is gone");
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("File %s is gone"), IDOK, QStringLiteral("Title %s"));
    EXPECT_EQ(WideMessageBox(QStringLiteral("IDS_T"), QStringLiteral("IDS_X"), QString(), MB_OK), IDOK);

    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("File a%sb is gone"), IDYES, QStringLiteral("Title a%sb"));
    EXPECT_EQ(WideMessageBox(QStringLiteral("IDS_T"), QStringLiteral("IDS_X"), QStringLiteral("a%sb"), MB_YESNO), IDYES);

    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("File Project is gone"), IDNO, QStringLiteral("Warning"));
    EXPECT_EQ(WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_X"), QStringLiteral("IDS_PROJECT"),
                             MB_YESNO),
              IDNO);

    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("fallback text"), IDOK);
    EXPECT_EQ(WideMessageBoxDef(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_NOT_A_KEY_HERE"),
                                QStringLiteral("fallback text"), QString(), MB_OK),
              IDOK);
    ASSERT_EQ(ScriptedAnswerer::Global().Seen().size(), 4u);
    EXPECT_EQ(ScriptedAnswerer::Global().Seen()[2].flags, unsigned(MB_YESNO));
}

TEST_F(UITextsTest, CheckBoxQuestionsAsksUntilToldNotTo)
{
    UseEnglish();
    const QString file = settings.IniFile;
    const QString key = QStringLiteral("DeleteTask");

    // Cancel: 7 and nothing stored, even with the box ticked.
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("qv::TfrmCheckBoxQuestion"), [](QDialog &d) {
        auto &q = static_cast<TfrmCheckBoxQuestion &>(d);
        EXPECT_EQ(q.windowTitle(), QStringLiteral("Please Confirm"));
        EXPECT_EQ(q.lab->text(), QStringLiteral("Delete it?"));
        q.xbxDontAskAgain->setChecked(true);
        return int(mrCancel);
    });
    EXPECT_EQ(CheckBoxQuestions(QStringLiteral("IDS_CONFIRM"), QStringLiteral("Delete it?"), key), 7);
    EXPECT_FALSE(QFileInfo::exists(file));

    // OK without the tick: go ahead, ask again next time.
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("qv::TfrmCheckBoxQuestion"), [](QDialog &) { return int(mrOk); });
    EXPECT_EQ(CheckBoxQuestions(QStringLiteral("IDS_CONFIRM"), QStringLiteral("Delete it?"), key), 0);
    EXPECT_FALSE(ReadIniBool(file, QStringLiteral("CheckBoxQuestions"), key));

    // OK with the tick stores "1"; afterwards nothing is shown.
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("qv::TfrmCheckBoxQuestion"), [](QDialog &d) {
        static_cast<TfrmCheckBoxQuestion &>(d).xbxDontAskAgain->setChecked(true);
        return int(mrOk);
    });
    EXPECT_EQ(CheckBoxQuestions(QStringLiteral("IDS_CONFIRM"), QStringLiteral("Delete it?"), key), 0);
    EXPECT_EQ(ReadIniString(file, QStringLiteral("CheckBoxQuestions"), key, QString()), QStringLiteral("1"));
    EXPECT_EQ(CheckBoxQuestions(QStringLiteral("IDS_CONFIRM"), QStringLiteral("Delete it?"), key), 0);
}

TEST_F(UITextsTest, IsBeginCaptionKnowsTheFixedFormsAndTheCurrentLanguage)
{
    UseEnglish();
    en = ui;
    ui = {QStringLiteral("IDS_BEGIN=COME\u00C7AR")};
    for (const char *s : {"BEGIN", "DEBUT", "ZACZNIJ", "KEZDET", "COME\u00C7AR"})
        EXPECT_TRUE(IsBeginCaption(QString::fromUtf8(s))) << s;
    for (const char *s : {"Begin", "END", "", "debut"})
        EXPECT_FALSE(IsBeginCaption(QString::fromUtf8(s))) << s;
    UseEnglish();
    EXPECT_FALSE(IsBeginCaption(QString::fromUtf8("COME\u00C7AR")));
}

} // namespace

TEST_F(UITextsTest, MessageBoxButtonsSayTheWordsOfTheInterfacesLanguage)
{
    // A real box: the scripted answerer would never show its buttons.
    const MessageBoxHook saved = CurrentMessageBoxHook();
    SetMessageBoxHook({});
    struct Case {
        const char *language;
        unsigned flags;
        QStringList words;
    };
    const Case cases[] = {
        {"German", MB_YESNO, {"Ja", "Nein"}},
        {"French", MB_YESNOCANCEL, {"Oui", "Non", "&Annuler"}},
        {"Japanese", MB_OKCANCEL, {"OK(&O)", QString::fromUtf8("キャンセル(&C)")}},
        {"English", MB_YESNO, {"Yes", "No"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(LoadUILanguage(QString::fromLatin1(c.language)));
        QStringList shown;
        // Runs once the box's own event loop runs: reads its buttons and presses one.
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    for (QAbstractButton *b : box->buttons())
                        shown << b->text();
                    box->buttons().last()->click();
                }
        });
        MessageBox(QStringLiteral("?"), QStringLiteral("Title"), c.flags | MB_ICONQUESTION);
        shown.sort();
        QStringList expected = c.words;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
    SetMessageBoxHook(saved);
}
