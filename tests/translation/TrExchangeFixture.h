/*
 * Builds a translator's package in a temporary project file, opens it through the data module and
 * offers a host double to the dialogs under test. The package is filled over a connection of its
 * own, which is committed and closed before the data module opens the file. Questions put to the
 * user are answered from a script and files opened in the shell are recorded, both installed for
 * the length of one test. Two helpers run outside programs, so a test can check a written file
 * without the code that wrote it.
 */
#pragma once
// The translator exchange without a window: a translator package ("Manual", language
// "French", with a German row or two that must never travel) opened as the project through
// the data module, and a main-window double that gives the dialogs the data module, the
// project name, the language and Save All.

#include "DataFixture.h"
#include "LogCapture.h"
#include "host/qv_MainHost.h"
#include "platform/database/Connection.h"
#include "platform/forms/Application.h"
#include "platform/system/Process.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace qv::test {

// Answers the dialogs with fixed, mostly empty values and records the few calls a test wants to
// check. It holds the data host by reference, so that host must outlive it.
class TrMainHost : public TMainHost {
public:
    explicit TrMainHost(TDataHost &data) : m_data(data) {}
    // Setting NoDataModule lets a test show a dialog the state without a project. ProjectFile does
    // not look at the flag and still reads dm.
    Tdm *DataModule() override { return NoDataModule ? nullptr : dm; }
    TDataHost &Data() override { return m_data; }
    QString ProjectFile() override { return dm ? dm->CurrentProjectFile() : QString(); }
    bool TranslationMode() override { return true; }
    std::vector<TreeNode> TreeOrder(Tree) override { return {}; }
    PageRef CurrentPage() override { return {}; }
    bool OpenPage(Tree, int) override { return false; }
    RichViewEdit *ActiveEditor() override { return nullptr; }
    bool SaveAll() override
    {
        // Reports success without writing anything; a test reads the counter to see whether a
        // dialog asked for the save.
        ++SaveAlls;
        return true;
    }
    bool PageSaveInProgress() override { return false; }
    void LoadCompilingPageProperties(DataSet &) override {}
    QString GetPageProperty(int) override { return {}; }
    void RefreshPageProperties() override {}
    QWidget *DialogParent() override { return nullptr; }
    int ShowOptionDialog(QDialog &) override { return 0; }
    void ShowProgress(const QString &, int, int) override {}
    void ShowHelpContext(int context) override { HelpShown = context; }
    void BringToFront() override {}

    int SaveAlls = 0, HelpShown = 0;
    bool NoDataModule = false;

private:
    TDataHost &m_data;
};

class TrExchangeTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        answers.Install();
        // The hook captures this fixture, so TearDown must replace it before the object is gone.
        // Returning true reports the file as opened while nothing is started.
        SetShellOpenHook([this](const QString &f) {
            Opened << f;
            return true;
        });
    }
    void TearDown() override
    {
        SetShellOpenHook({});
        // Checked while the answers are still installed: a scripted answer left over means that an
        // expected question was not asked.
        answers.VerifyAllUsed();
        answers.Uninstall();
        DataTest::TearDown();
    }

    static QString SchemaScript(const char *name)
    {
        QFile f(qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/resources/schema/") + QLatin1String(name));
        // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT.
        // After a failed open the script is just empty.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        QString s = QString::fromUtf8(f.readAll());
        // The script runs on a file that already has its project tables, and SQLite does not
        // change the page size of such a file without a VACUUM. The text must match exactly, or
        // nothing is removed.
        s.remove(QStringLiteral("PRAGMA page_size = 4096;"));
        return s;
    }

    // A translator package: the project tables and the translated tables in one file, with
    // French rows of revisions "1.0", "2.0" and "O'Brien" and a few German rows.
    QString MakePackage(int topics = 6)
    {
        const QString file = MakeProject(QStringLiteral("Manual"));
        Connection c;
        c.Open(file);
        c.ExecuteScript(SchemaScript("TranslationDatabase.sql"));
        const QStringList revs = {QStringLiteral("1.0"), QStringLiteral("2.0"), QStringLiteral("O'Brien")};
        // One transaction around all the rows spares a commit for every insert and leaves no
        // half-filled package if a statement throws.
        c.BeginTrans();
        auto exec = [&](const QString &sql, const ParameterList &p = {}) { c.Execute(sql, p); };
        for (const QString &lang : {QStringLiteral("French"), QStringLiteral("German")}) {
            // German gets 2 rows whatever the number of topics, so an export that lets them
            // through shows up in the counts.
            const int n = lang == QLatin1String("French") ? topics : 2;
            for (int i = 1; i <= n; ++i) {
                // The revisions go round in threes: rows 1 and 4 get "1.0", 2 and 5 "2.0", 3 and 6
                // "O'Brien". With the default 6 topics each French revision has two rows. The
                // apostrophe tests callers that put a revision into SQL text; here it is bound as
                // a parameter and needs no doubling.
                const QString rev = revs[(i - 1) % 3];
                ParameterList p;
                // One parameter list serves all the inserts of this row, though some of them use
                // only part of it.
                p.SetValue(QStringLiteral("I"), i);
                p.SetValue(QStringLiteral("L"), lang);
                p.SetValue(QStringLiteral("R"), rev);
                p.SetValue(QStringLiteral("T"), QStringLiteral("%1 title %2").arg(lang).arg(i));
                // Bound as bytes, so the column receives a blob: row 3 holds "document 3".
                p.SetValue(QStringLiteral("D"), QByteArray("document ") + QByteArray::number(i));
                exec(QStringLiteral("INSERT INTO TranslatedTopics (ID, TrLanguage, TrRevision, StatusIndex, OriginalTitle, TranslatedTitle, "
                                    "RVTranslation, RVNonscrollTranslation, ExcludePDF, CascadeLock, Html) "
                                    "VALUES (:I, :L, :R, 1, 'Title', :T, :D, :D, 1, 1, 'html')"),
                     p);
                exec(QStringLiteral("INSERT INTO TranslatedPopups (ID, TrLanguage, TrRevision, StatusIndex, OriginalTitle, TranslatedTitle, "
                                    "RVTranslation, ExcludePocketPC, ExcludeEBook, Html) VALUES (:I, :L, :R, 1, 'Popup', :T, :D, 1, 1, 'html')"),
                     p);
                exec(QStringLiteral("INSERT INTO TranslatedKeys (ID, TrLanguage, TrRevision, StatusIndex, KeywordOriginal, KeywordTranslated) "
                                    "VALUES (:I, :L, :R, 2, 'key', :T)"),
                     p);
                exec(QStringLiteral("INSERT INTO TranslatedKeysTopics (TrLanguage, KeywordOriginal, KeywordTranslated, ContextString) "
                                    "VALUES (:L, 'key', :T, 'ctx')"),
                     p);
                // The string ID is joined in SQL, so row 2 becomes IDS_2 in both languages and
                // only TrLanguage tells the two apart.
                exec(QStringLiteral("INSERT INTO TranslatedStrings (TrLanguage, ID, StatusIndex, TrRevision, StringID, OriginalString, "
                                    "TranslatedString) VALUES (:L, :I, 1, :R, 'IDS_' || :I, 'orig', :T)"),
                     p);
                exec(QStringLiteral("INSERT INTO TranslatedVariables (ID, TrLanguage, TrRevision, StatusIndex, Variable, ReplaceWithTranslated) "
                                    "VALUES (:I, :L, :R, 1, 'var', :D)"),
                     p);
                exec(QStringLiteral("INSERT INTO TranslatedWindows (TrLanguage, ID, TrRevision, StatusIndex, Name, TranslatedTitle) "
                                    "VALUES (:L, :I, :R, 1, 'main', :T)"),
                     p);
            }
            // From here on there is one row per language, not one per topic, so these inserts need
            // the language alone.
            ParameterList p;
            p.SetValue(QStringLiteral("L"), lang);
            exec(QStringLiteral("INSERT INTO TranslatedDocumentation (TrLanguage, TrRevision, TOCTitleTranslated, HeaderTranslated) "
                                "VALUES (:L, '1.0', 'Inhalt', x'0102')"),
                 p);
            exec(QStringLiteral("INSERT INTO TranslatedWebsite (TrLanguage, TrRevision, TitleTextTranslated) VALUES (:L, '1.0', 'Site')"), p);
            exec(QStringLiteral("INSERT INTO TranslatedStatus (TrLanguage, GeneralTitles) VALUES (:L, 1)"), p);
            exec(QStringLiteral("INSERT INTO TranslatedRevisions (TrLanguage, TrRevision) VALUES (:L, '1.0')"), p);
            exec(QStringLiteral("INSERT INTO TranslatedProject (Project, TrLanguage, TranslatedHelpTitle) VALUES ('Manual', :L, 'Titel')"),
                 p);
        }
        c.CommitTrans();
        // Closed before the path is returned, so the data module does not meet a second connection
        // on the file.
        c.Close();
        return file;
    }

    // The package opened as the translator's project, "French" the current language.
    void OpenPackage(int topics = 6)
    {
        const QString file = MakePackage(topics);
        // A translator's package keeps its translated tables in the project database.
        BO_SPLIT_TR = false;
        // ASSERT leaves only this function. A test that must not go on after a failed open has to
        // check for the fatal failure itself.
        ASSERT_TRUE(Open(file));
        host.fldProject = QStringLiteral("Manual");
        host.fldTrLanguage = QStringLiteral("French");
        // The data path ends in a slash, ready for a file name to be appended.
        host.ini.CurrentProjectDataPath = QFileInfo(file).absolutePath() + QLatin1Char('/');
    }

    // The sqlite3 tool's answer to one statement on a file (trimmed).
    static QString Sqlite(const QString &file, const QString &sql)
    {
        // A separate process sees only what has been committed to the file, so the answer does not
        // depend on the state of the program's own connection.
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
        // Also reached when the tool could not be started. The marker text then fails the caller's
        // comparison instead of passing for an empty result.
        if (!p.waitForFinished(30000))
            return QStringLiteral("<sqlite3 did not finish>");
        // Error output is appended, so a bad statement shows its message in the failed comparison.
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    }
    static QString Run(const QString &program, const QStringList &args, const QString &outFile = {})
    {
        QProcess p;
        // With an output file the program's output goes there byte for byte, and the returned
        // string is empty.
        if (!outFile.isEmpty())
            p.setStandardOutputFile(outFile);
        p.start(program, args);
        if (!p.waitForFinished(60000))
            return QStringLiteral("<did not finish>");
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    ScriptedAnswerer &answers = ScriptedAnswerer::Global();
    // The base class, and with it host, is built before this member and destroyed after it, which
    // keeps the reference valid.
    TrMainHost main{host};
    QStringList Opened;
};

} // namespace qv::test
