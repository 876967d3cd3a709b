// The shipped UI text tables of the ten translated languages, and the script that checks
// every table against the English one.

#include "common/qv_UITexts.h"

#include "TempDir.h"

#include <QProcess>

#include <functional>

using namespace qv;

namespace {

// These are the base names of the table files; English is left out because the others are measured
// against it. The fixtures below load or write one table for each name.
const char *const kTranslated[] = {"French", "German", "Italian", "Spanish", "Portuguese",
                                   "Polish", "Hungarian", "Japanese", "ChineseSimplified",
                                   "ChineseTraditional"};

// A table as the resources hold it: UTF-16LE with a byte-order mark, CR LF lines.
QByteArray TableFile(const QStringList &lines, bool theEnd)
{
    QString text = lines.join(QStringLiteral("\r\n"));
    // Without the end marker the last line has no line break after it, so an empty list gives a
    // file of nothing but the byte-order mark.
    if (theEnd)
        text += QStringLiteral("\r\n$THE_END\r\n");
    QByteArray b("\xFF\xFE", 2);
    // The size counts 16-bit units, hence the factor of two. The bytes are copied in the machine's
    // own order, which matches the mark FF FE on a little-endian machine.
    b.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return b;
}

// Redirects the global text tables to lists of the fixture and restores them afterwards. English
// is loaded once for each test into en, while ui is left empty for the test to fill with the
// language it wants.
class ShippedTables : public testing::Test {
protected:
    void SetUp() override
    {
        savedUi = UIStrings;
        savedEn = EnglishUIStrings;
        UIStrings = &ui;
        EnglishUIStrings = &en;
        ASSERT_TRUE(LoadUITextTable(QStringLiteral("English"), en));
    }
    void TearDown() override
    {
        UIStrings = savedUi;
        EnglishUIStrings = savedEn;
    }
    QStringList ui, en;

private:
    QStringList *savedUi = nullptr, *savedEn = nullptr;
};

TEST_F(ShippedTables, EachLanguageFillsItsOwnSentenceWithTheValue)
{
    for (const char *language : kTranslated) {
        SCOPED_TRACE(language);
        // The lookup functions read through the global pointer to ui, so loading a language
        // switches them over. Each load has to replace the previous table, or the size comparison
        // below would fail.
        ASSERT_TRUE(LoadUITextTable(QString::fromLatin1(language), ui));
        if (ui.size() < 10)
            continue; // not translated on this branch yet; the table check names it
        EXPECT_EQ(ui.size(), en.size());
        const QString english = LookupUIText(en, QStringLiteral("IDS_COMPACTED2"));
        const QString filled = LoadStrWV(QStringLiteral("IDS_COMPACTED2"), QStringLiteral("12 KB"));
        EXPECT_TRUE(filled.contains(QStringLiteral("12 KB"))) << filled.toStdString();
        EXPECT_FALSE(filled.contains(QStringLiteral("%s"))) << filled.toStdString();
        // Fills the English sentence with the same value and asks for a difference, which catches
        // a text copied from English without translation.
        EXPECT_NE(filled, QString(english).replace(QStringLiteral("%s"), QStringLiteral("12 KB")));
        // The shared-use caption of the status bar has a text of its own.
        EXPECT_FALSE(LoadStrWDef(QStringLiteral("IDS_STATUS_SHARED_BY"), QString()).isEmpty());
        // A begin marker made in any language is still a begin marker.
        EXPECT_TRUE(IsBeginCaption(LookupUIText(ui, QStringLiteral("IDS_BEGIN"))));
    }
}

TEST_F(ShippedTables, FrenchKeepsTheComparedBeginWord)
{
    ASSERT_TRUE(LoadUITextTable(QStringLiteral("French"), ui));
    // The word is held exactly, in capitals and without an accent, because a changed spelling
    // would no longer match where begin captions are compared.
    EXPECT_EQ(LookupUIText(ui, QStringLiteral("IDS_BEGIN")), QStringLiteral("DEBUT"));
}

// Runs the table checker on a temporary folder of generated tables, so its rules are tested apart
// from the shipped texts. A test alters the French table only, and what the script reports can be
// traced to that change.
class CheckScript : public qv::test::TempDirTest {
protected:
    // Writes English with ten entries, the given French table and empty stubs for the rest,
    // runs the script and returns its exit code; its output goes to `output`.
    int Run(const QStringList &french, bool frenchTheEnd = false)
    {
        QStringList english;
        for (int i = 0; i < 10; ++i)
            english << QStringLiteral("IDS_K%1=Text %1").arg(i);
        // This eleventh entry is the only one with a placeholder and serves the placeholder check.
        english << QStringLiteral("IDS_VALUE=The size is: %s");
        WriteFile(QStringLiteral("English.txt"), TableFile(english, true));
        // The loop writes a stub for French as well, so the real French table has to be written
        // after it.
        for (const char *language : kTranslated)
            WriteFile(QString::fromLatin1(language) + QStringLiteral(".txt"), TableFile({}, false));
        WriteFile(QStringLiteral("French.txt"), TableFile(french, frenchTheEnd));
        QProcess p;
        // Messages and errors arrive in one text, so the tests can search it whichever channel the
        // script used.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("python3"),
                {qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/scripts/check-ui-tables.py"),
                 QStringLiteral("--skip-stubs"), Dir()});
        EXPECT_TRUE(p.waitForFinished(60000));
        output = QString::fromUtf8(p.readAll());
        return p.exitCode();
    }
    // A complete table that passes the check: IDS_K0 to IDS_K9 at the indexes 0 to 9 and IDS_VALUE
    // at 10. The cases below rely on these positions.
    static QStringList French()
    {
        QStringList t;
        for (int i = 0; i < 10; ++i)
            t << QStringLiteral("IDS_K%1=Texte %1").arg(i);
        t << QStringLiteral("IDS_VALUE=La taille est : %s");
        return t;
    }
    QString output;
};

TEST_F(CheckScript, FailsOnlyOnMissingKeysPlaceholdersAndFormat)
{
    // One change to the good table, with the exit code and a piece of the output expected from it.
    struct Case {
        const char *what;
        std::function<void(QStringList &)> change;
        bool theEnd;
        int exitCode;
        const char *named;
    };
    // Missing or repeated keys, a lost %s, an empty line and an unexpected end marker give exit
    // code 1. A text equal to the English one is only reported and leaves the code at 0, since
    // some words are the same in both languages.
    const Case cases[] = {
        {"complete", [](QStringList &) {}, false, 0, "French.txt: 11 entries, 0 missing"},
        {"a key missing", [](QStringList &t) { t.removeAt(3); }, false, 1, "missing IDS_K3"},
        {"a placeholder lost", [](QStringList &t) { t[10] = QStringLiteral("IDS_VALUE=La taille"); }, false, 1,
         "IDS_VALUE has 0"},
        {"an empty line", [](QStringList &t) { t.insert(5, QString()); }, false, 1, "empty line"},
        {"a key twice", [](QStringList &t) { t << QStringLiteral("IDS_K1=Encore"); }, false, 1, "IDS_K1 again"},
        {"$THE_END where the table has none", [](QStringList &) {}, true, 1, "must not have"},
        {"a text the same as English", [](QStringList &t) { t[2] = QStringLiteral("IDS_K2=Text 2"); }, false, 0,
         "same as English: IDS_K2=Text 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the changes from adding up.
        QStringList t = French();
        c.change(t);
        // Run fills output before the comparison is made, so the message printed on a failure
        // belongs to this run.
        EXPECT_EQ(Run(t, c.theEnd), c.exitCode) << output.toStdString();
        EXPECT_TRUE(output.contains(QString::fromLatin1(c.named))) << output.toStdString();
    }
}

TEST_F(CheckScript, SaysWhichTablesItLeftOut)
{
    EXPECT_EQ(Run(French()), 0);
    // A stub holds no entries and is skipped without failing the run, but it must be named, so
    // that an untranslated language does not go unnoticed.
    EXPECT_TRUE(output.contains(QStringLiteral("German.txt: not yet translated (0 entries), skipped")))
        << output.toStdString();
}

} // namespace
