// Projects and translation languages of version 2, opened by the window: they are converted
// to the current shapes once, with the author told before and after.

#include "MainWindowFixture.h"

#include "platform/richtext/RichViewEdit.h"

#include <QCoreApplication>
#include <sqlite3.h>

using namespace qv;
using qv::test::AnswererScope;
using qv::test::MainWindowTest;

namespace {

// Each test builds a version 2 project through its own Connection, closes it, queues the answers
// to the message boxes and only then lets the window open the file, because the conversion runs
// during that opening. The outcome is read back from the files through a separate read-only SQLite
// handle, with columns joined by '|' and rows by ','. A NULL reads as empty text, and a file or
// statement that SQLite refuses gives an empty string too.
QString Query(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cols;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
            rows << cols.join(QLatin1Char('|'));
        }
    }
    // The statement goes first, since sqlite3_close refuses while one is still open. Both calls
    // accept null, and a failed open can still leave a handle to close.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows.join(QLatin1Char(','));
}

// A project's settings blob with item n set (UTF-16 with byte-order mark).
QByteArray SettingsWith(int n, const QString &value)
{
    // Items are found by position, so item n needs n empty ones before it: for n = 63 the text
    // holds 63 line breaks and then the value.
    QStringList items(n + 1);
    items[n] = value;
    const QString text = items.join(QStringLiteral("\r\n"));
    // utf16() hands out 16-bit units, so the byte count is twice the text's length.
    return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

class OldProjectTest : public MainWindowTest {
protected:
    // The project becomes the last one of the settings and the window opens it.
    TfrmMain &OpenInWindow(const QString &file)
    {
        SetIni("IDE", "LastProject", file);
        TfrmMain &f = Create();
        f.show();
        QCoreApplication::processEvents();
        // EXPECT and not ASSERT, because the fatal form returns without a value and this function
        // has to return a reference.
        EXPECT_TRUE(dm && dm->db.Connected());
        return f;
    }
};

TEST_F(OldProjectTest, AVersionTwoProjectIsMigratedWhenTheWindowOpensIt)
{
    const QString file = MakeProject(QStringLiteral("Old"));
    {
        Connection c;
        c.Open(file);
        c.ExecuteScript(QStringLiteral(R"(
            UPDATE Project SET Language = 'Migratev2';
            CREATE TABLE MigrateImages (ID INTEGER, ImageName TEXT, Alignment TEXT);
            CREATE TABLE MigrateObjects (ID INTEGER, ObjectType TEXT, Caption TEXT, Macro TEXT, Lines LONGTEXT);
            INSERT INTO Topics (ID, Title, ContextString, PageType, ParentID, Sequence, Rtf, RtfNonscroll, SearchKeys) VALUES
              (1, 'Intro', 'intro', 'T', 0, 1, '{\rtf1\ansi {\uldb Contents}{\v contents>main} and {\ul Note}{\v note_popup}}',
               '{\rtf1\ansi Intro heading}', 'Setup:Printer;Printing');
            INSERT INTO Popups (ID, Title, ContextString, Rtf) VALUES (1, 'Note', 'note_popup', '{\rtf1\ansi {\uldb Back}{\v intro}}');
        )"));
        c.Close();
    }
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("originally a v2 Project"), IDOK);
    answers->ExpectBox(QStringLiteral("successfully migrated"), IDOK);
    TfrmMain &f = OpenInWindow(file);

    EXPECT_EQ(Query(file, QStringLiteral("select Language from Project")), QString()) << "the mark is gone: no second migration";
    // In SQL, joining a NULL with || makes the whole text NULL, so coalesce keeps the rows of
    // links without a window.
    EXPECT_EQ(Query(file, QStringLiteral("select LinkFromCS||'>'||LinkToCS||':'||LinkType||':'||coalesce(Window,'') from Links order by LinkID")),
              QStringLiteral("intro>contents:T:main,intro>note_popup:P:,note_popup>intro:T:"));
    // 'Setup:Printer;Printing' is split at the colon as well as at the semicolon, which gives
    // three keywords for intro.
    EXPECT_EQ(Query(file, QStringLiteral("select group_concat(Keyword, ';') from (select Keyword from KeysTopics where ContextString='intro' order by Keyword)")),
              QStringLiteral("Printer;Printing;Setup"));
    EXPECT_EQ(f.rvScroll->GetPlainText(0).trimmed(), QStringLiteral("Contents and Note")) << "the page opens with its converted text";
}

TEST_F(OldProjectTest, AVersionTwoTranslationIsMigratedWhenTheWindowLoadsIt)
{
    const QString file = MakeProject(QStringLiteral("Old"));
    {
        Connection c;
        c.Open(file);
        c.Execute(QStringLiteral("UPDATE Project SET Properties = :P"), {{QStringLiteral("P"), SettingsWith(63, QStringLiteral("German"))}});
        c.ExecuteScript(QStringLiteral(R"(
            INSERT INTO TranslatedProject (Project, TrLanguage, ImageIndex) VALUES ('Old', 'German', 47);
            CREATE TABLE MigrateImages (ID INTEGER, ImageName TEXT, Alignment TEXT);
            CREATE TABLE MigrateObjects (ID INTEGER, ObjectType TEXT, Caption TEXT, Macro TEXT, Lines LONGTEXT);
            INSERT INTO Topics (ID, Title, ContextString, PageType, ParentID, Sequence) VALUES (1, 'Intro', 'intro', 'T', 0, 1);
            INSERT INTO Keys (ID, Keyword, Sequence) VALUES (1, 'File', 1);
            INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('File', 'intro', 'Intro');
        )"));
        c.Close();
    }
    // The test hands this path to nobody, so folder and file name have to follow the project and
    // language names exactly for the window to find the translation.
    const QString trFile = Dir() + QStringLiteral("/Old/Translations/German/[Old] German.mdb");
    QDir().mkpath(QFileInfo(trFile).absolutePath());
    ASSERT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/TrMaster.mdb"), trFile));
    // QFile::copy takes over the source's permissions, so a read-only template would give a copy
    // that the insert below could not change.
    QFile(trFile).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        Connection c;
        c.Open(trFile);
        // ID 1 ties this row to the project's topic intro, as the row has no context string of its
        // own.
        c.ExecuteScript(QStringLiteral(R"(
            INSERT INTO TranslatedTopics (ID, TrLanguage, TranslatedTitle, PageType, StatusIndex, Rtf, OriginalSearchKeys, TranslatedSearchKeys)
              VALUES (1, 'German', 'Einleitung', 'T', 2, '{\rtf1\ansi {\uldb Inhalt}{\v contents}}', 'File', 'Datei');
        )"));
        c.Close();
    }
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("originally a v2"), IDOK);
    answers->ExpectBox(QStringLiteral("successfully migrated"), IDOK);
    OpenInWindow(file);

    EXPECT_EQ(Query(file, QStringLiteral("select ImageIndex from TranslatedProject where TrLanguage='German'")), QStringLiteral("0"));
    EXPECT_EQ(Query(trFile, QStringLiteral("select KeywordTranslated from TranslatedKeys")), QStringLiteral("Datei"));
    // Rtf<>'' is not true for NULL either, so an emptied and a NULL column both count as
    // converted.
    EXPECT_EQ(Query(trFile, QStringLiteral("select count(*) from TranslatedTopics where Rtf<>''")), QStringLiteral("0"));
    // The link of the translated text is stored in the project file, not in the translation, under
    // topic 1's context string.
    EXPECT_EQ(Query(file, QStringLiteral("select LinkFromCS||'>'||LinkToCS from Links")), QStringLiteral("intro>contents"));
}

} // namespace
