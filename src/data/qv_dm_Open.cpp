// Opening and closing a project database, and the structure checks that bring a database
// made by an older version up to the current tables and columns.
#include "data/qv_dm.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_RV.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_ProjectFields.h"
#include "data/qv_ProjectFolders.h"
#include "platform/database/DatabaseError.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>

namespace qv {

namespace {

// An empty name is skipped because QDir takes it for the current directory. mkpath also makes
// missing parent folders. Its result is not passed on, so a caller that depends on the folder
// looks for it afterwards, as OpenRest does for the temporary folder.
void MakeFolder(const QString &folder)
{
    if (!folder.isEmpty() && !QDir(folder).exists())
        QDir().mkpath(folder);
}

// One column for an ALTER TABLE statement. Both texts go into the SQL unquoted, so they must be
// valid SQL as they stand. No default is given, so rows that already exist hold NULL in the new
// column.
struct ColumnAdd {
    const char *column;
    const char *type;
};

// The page columns later versions added, in the order the checks add them.
const ColumnAdd kPageColumns[] = {
    {"ExcludeHtmlHelp", "LOGICAL"}, {"ExcludeWinHelp", "LOGICAL"}, {"ExcludeWebsiteHelp", "LOGICAL"},
    {"ExcludePrintable", "LOGICAL"}, {"ExcludeRTF", "LOGICAL"}, {"ExcludePDF", "LOGICAL"},
    {"ExcludePocketPC", "LOGICAL"}, {"ExcludeEBook", "LOGICAL"}, {"AuthorNotes", "OleObject"},
    {"ExcludeWxWidgets", "LOGICAL"}, {"ReferencedProject", "Integer"}, {"ReferencedID", "Integer"},
    {"StatusIndex", "Integer"},
};

// Used for both TranslatedTopics and TranslatedPopups. The list differs from the one for the
// original pages: AuthorNotes and StatusIndex are absent, and CascadeLock is added.
const ColumnAdd kTrPageColumns[] = {
    {"ExcludeHtmlHelp", "LOGICAL"}, {"ExcludeWinHelp", "LOGICAL"}, {"ExcludeWebsiteHelp", "LOGICAL"},
    {"ExcludePrintable", "LOGICAL"}, {"ExcludeRTF", "LOGICAL"}, {"ExcludePDF", "LOGICAL"},
    {"ExcludePocketPC", "LOGICAL"}, {"ExcludeEBook", "LOGICAL"}, {"ExcludeWxWidgets", "LOGICAL"},
    {"ReferencedProject", "Integer"}, {"ReferencedID", "Integer"}, {"CascadeLock", "LOGICAL"},
};

// What is needed to open, repair or create a table that a project may lack. CREATE TABLE needs at
// least one column, so the first stands apart; the rest go through AddMissingColumns, and one list
// thus serves both a new table and an incomplete one.
struct OptionalTable {
    const char *table;
    const char *firstColumn; // CREATE TABLE t (first)
    std::vector<ColumnAdd> columns;
    const char *primaryKey;  // empty when the key comes with the counter
    const char *orderedSql;
    const char *sort;
    // Put in front of the error text in the log, both when opening fails and when creating fails.
    const char *warning;
};

// For PreCompile, creation runs "CREATE TABLE PreCompile (PageID TEXT(20))", then one ALTER TABLE
// for each of its twelve further columns, then the primary key on PageID. ProjectRegister has an
// empty key text, so its last step is left out.
const OptionalTable kOptionalTables[] = {
    {"PreCompile", "PageID TEXT(20)",
     {{"PDF", "OleObject"}, {"PDFModified", "DateTime"}, {"RTF", "OleObject"}, {"RTFModified", "DateTime"},
      {"Printable", "OleObject"}, {"PrintableModified", "DateTime"}, {"WinHelp", "OleObject"},
      {"WinHelpModified", "DateTime"}, {"Web", "OleObject"}, {"WebModified", "DateTime"}, {"CHM", "OleObject"},
      {"CHMModified", "DateTime"}},
     "PageID", "select * from PreCompile order by PageID", "PageID", "dsPre exception: "},
    {"Images", "PageID TEXT(20)",
     {{"ImageName", "TEXT(255)"}, {"Used", "Integer"}, {"ISize", "Integer"}, {"Missing", "LOGICAL"}},
     "PageID, ImageName", "select * from Images order by PageID", "PageID", "dsImages exception: "},
    {"ProjectRegister", "ID Counter",
     {{"ParentID", "Integer"}, {"ReferencedProject", "TEXT(50)"}, {"FolderPath", "TEXT(255)"},
      {"FolderPath2", "TEXT(255)"}, {"DateAdded", "DateTime"}, {"AvailableTopics", "Integer"},
      {"UsedTopics", "Integer"}, {"AvailablePopups", "Integer"}, {"UsedPopups", "Integer"}},
     "", "select * from ProjectRegister order by ReferencedProject", "ReferencedProject", "dsRegister exception: "},
};

// Case is ignored because SQLite ignores it in column names: with an exact match, a column spelled
// "pageid" would seem to be missing and adding "PageID" would fail as a duplicate.
bool HasColumn(const std::vector<ColumnInfo> &cols, const QString &name)
{
    for (const ColumnInfo &c : cols)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The columns no page can do without: a project lacking one would open and compile every
// page empty, so it is refused as a project whose table is missing is.
void CheckRequiredColumns(Connection &c)
{
    static const struct {
        const char *table;
        std::initializer_list<const char *> columns;
    } kRequired[] = {
        {"Project", {"Project", "Properties", "NextHelpID", "NextPopupHelpID"}},
        {"Topics", {"ID", "ParentID", "Sequence", "PageType", "Title", "ContextString", "HelpID", "RV", "RVNonscroll", "Properties"}},
        {"Popups", {"ID", "Title", "ContextString", "HelpID", "RV", "Properties"}},
    };
    for (const auto &t : kRequired) {
        const QString table = QLatin1String(t.table);
        const std::vector<ColumnInfo> have = c.GetColumns(table);
        // An empty column list is taken as a missing table, so the message names the table and not
        // just its first column. Both messages thrown here reach the author through
        // ReportTableOpenFailure, where they count as "not a project" and not as "locked".
        if (have.empty())
            throw Exception(QStringLiteral("no such table: ") + table);
        for (const char *col : t.columns)
            if (!HasColumn(have, QLatin1String(col)))
                throw Exception(QStringLiteral("no such column: %1.%2").arg(table, QLatin1String(col)));
    }
}

// Adds each listed column the table lacks, one statement per column, so that a table that
// already has some of them still gains the rest. Returns the columns that failed.
QStringList AddMissingColumns(Connection &c, const QString &table, const ColumnAdd *begin, const ColumnAdd *end)
{
    // The columns are read once, before the loop. A failed ALTER TABLE does not throw to the
    // caller; its column name is returned instead, so a caller that cares must look at the list,
    // as CheckImagesTableStructure does.
    QStringList failed;
    const std::vector<ColumnInfo> have = c.GetColumns(table);
    for (const ColumnAdd *a = begin; a != end; ++a) {
        const QString col = QLatin1String(a->column);
        if (HasColumn(have, col))
            continue;
        try {
            c.Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, col, QLatin1String(a->type)));
            SiMain().LogMessage(QStringLiteral("Added %1.%2").arg(table, col));
        } catch (const std::exception &e) {
            SiMain().LogWarning(QStringLiteral("Adding %1.%2 failed: %3").arg(table, col, What(e)));
            failed << col;
        }
    }
    return failed;
}

} // namespace

// Runs the statements in order and stops at the first that fails. Nothing is rolled back here: the
// statements before the failed one stay in effect unless the caller holds a transaction and undoes
// it. An empty logOnFailure keeps the failure out of the log, and an empty list counts as success.
bool Tdm::RunGroup(Connection &c, const QStringList &statements, const QString &logOnFailure)
{
    for (const QString &s : statements) {
        try {
            c.Execute(s);
        } catch (const std::exception &e) {
            if (!logOnFailure.isEmpty())
                SiMain().LogError(logOnFailure + What(e));
            return false;
        }
    }
    return true;
}

// Every undone change is logged, but the author is told at most once for each call of
// ConnectProject, which resets m_undoneTold. The splash is hidden first so that it does not stand
// over the message.
void Tdm::TellUndoneChange(const Connection &c)
{
    if (!c.RolledBackJournal())
        return;
    SiMain().LogWarning(QStringLiteral("The last change to %1 did not finish (its rollback journal was left behind) and was undone")
                            .arg(c.FileName()));
    if (m_undoneTold)
        return;
    m_undoneTold = true;
    m_host.HideSplash();
    WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("The last change to this project did not finish and was undone"),
                   QString(), MB_OK | MB_ICONINFORMATION);
}

// Opens the project file and reads from it once, repeating until it succeeds or a failure is
// final. A wrong file format ends at once, a lock can be retried, and other errors get one silent
// second try. The std::exception handler must stay last, because handlers are tried in order and
// it would catch the special cases too. Each failure closes db, so a failed call leaves no
// connection behind.
bool Tdm::ConnectProject(const QString &fileName)
{
    m_undoneTold = false;
    // A lock of another program is told to the author after a short wait, and the author
    // chooses to try again or to stop, instead of the splash standing for the full busy
    // timeout twice; an unattended compile waits the full time, as nobody can answer.
    const int busyMs = db.BusyTimeout();
    // Puts the full wait back on every way out, including the returns inside the loop. Without it,
    // the shortened wait would also apply to all later statements on this connection.
    const auto restoreBusy = qScopeGuard([this, busyMs] { db.SetBusyTimeout(busyMs); });
    // The minimum can only shorten the wait. If the timeout were 5000 ms and the limit 1500 ms,
    // 1500 would be used; a timeout of 500 ms would stay 500.
    if (!OpeningForCompileOnly)
        db.SetBusyTimeout(std::min(busyMs, AskWhenBusyAfterMs));
    // The count is shared by all handlers. After a Retry on a locked file, attempt is 2, so an
    // error of the general kind on that try is reported at once, without another silent try.
    for (int attempt = 1;; ++attempt) {
        try {
            db.Open(fileName, OpenMode::ReadWrite);
            // SQLite opens a file without reading it, so only this query shows whether the content
            // is usable. A journal left behind is also played back at the first read, which is why
            // TellUndoneChange is asked after it.
            db.Execute(QStringLiteral("select count(*) from sqlite_master")); // reads the header: damaged files fail here
            TellUndoneChange(db);
            return true;
        } catch (const DatabaseFormatError &e) {
            // An Access (Jet) file or another kind of file: no second try helps.
            SiMain().LogError(QStringLiteral("Connect to database exception: ") + What(e));
            db.Close();
            m_host.HideSplash();
            WideMessageBox(QStringLiteral("IDS_WARNING"),
                           LoadStrW(QStringLiteral("IDS_MSG_PROJECT_CANNOT_OPEN_NOT_QV")) + QStringLiteral("\n\n") + ReasonOf(e) + QLatin1Char('.'),
                           QString(), MB_OK | MB_ICONWARNING);
            return false;
        } catch (const DatabaseBusyError &e) {
            SiMain().LogError(QStringLiteral("Connect to database exception: ") + What(e));
            db.Close();
            m_host.HideSplash();
            // An unattended compile gets exactly two tries: the first busy error continues here.
            // The second shows a message with only an OK button, whose answer is not IDRETRY, so
            // the function returns false. With an author present, the loop goes on for as long as
            // Retry is clicked.
            if (OpeningForCompileOnly && attempt == 1) {
                SiMain().LogMessage(QStringLiteral("Trying again"));
                continue;
            }
            const unsigned buttons = OpeningForCompileOnly ? MB_OK : MB_RETRYCANCEL;
            // A run without a person has no Retry to click: its line names only the cause.
            if (WideMessageBox(QStringLiteral("IDS_WARNING"),
                               OpeningForCompileOnly
                                   ? QStringLiteral("The Project [%s] is in use: another program has locked it.")
                                   : QStringLiteral("The Project [%s] is in use: another program has locked it. Click Retry to "
                                                    "try again when it is free, or Cancel to stop opening it."),
                               fileName, buttons | MB_ICONWARNING) != IDRETRY)
                return false;
            SiMain().LogMessage(QStringLiteral("Trying again"));
        } catch (const std::exception &e) {
            if (attempt == 1) {
                SiMain().LogError(QStringLiteral("Connect to database exception: ") + What(e));
                m_host.HideSplash();
                // Lets the window repaint without the splash before the sleep below, which blocks
                // this thread and with it all painting.
                ProcessMessages();
                db.Close();
                if (ConnectRetryDelayMs > 0)
                    QThread::msleep(ulong(ConnectRetryDelayMs));
                ProcessMessages();
                SiMain().LogMessage(QStringLiteral("Trying again"));
            } else {
                // The second general failure is final. The exception arrives here as
                // std::exception, so a damaged file is told apart by its dynamic type.
                SiMain().LogError(QStringLiteral("#2 Connect to database exception: ") + What(e));
                db.Close();
                // A damaged file is not a question of rights or locks: say so, and how to recover.
                const bool damaged = dynamic_cast<const DatabaseDamagedError *>(&e) != nullptr;
                WideMessageBox(QStringLiteral("IDS_WARNING"),
                               damaged ? QStringLiteral("IDS_MSG_PROJECT_DAMAGED") : QStringLiteral("IDS_MSG_PROJECT_COULD_NOT_BE_OPENED"),
                               fileName, MB_OK | MB_ICONWARNING);
                return false;
            }
        }
    }
}

// Only the text of the error arrives here, so a lock is recognised by its words. "database is
// locked" leads to the message about exclusive use, while "no such column: Topics.RV" leads to the
// one that says the file is not a usable project.
void Tdm::ReportTableOpenFailure(const QString &message)
{
    SiMain().LogError(QStringLiteral("Table open exception: ") + message);
    m_host.HideSplash();
    const bool locked = message.contains(u"already opened exclusively by another user")
        || message.contains(u"locked", Qt::CaseInsensitive) || message.contains(u"busy", Qt::CaseInsensitive);
    WideMessageBox(QStringLiteral("IDS_WARNING"),
                   locked ? QStringLiteral("IDS_MSG_PROJECT_OPENED_EXCLUSIVELY") : QStringLiteral("IDS_MSG_PROJECT_CANNOT_OPEN_NOT_QV"),
                   QString(), MB_OK | MB_ICONWARNING);
}

// Runs before OpenTables opens ds, so that the data set finds the new columns when it reads its
// fields. A column that cannot be added is only logged.
void Tdm::CheckProjectTableStructure()
{
    static const ColumnAdd autoLink[] = {{"AutoLinkExceptions", "OleObject"},
                                         {"AutoLinkCustom", "OleObject"},
                                         {"AutoLinkInternetPrefixes", "OleObject"},
                                         {"AutoLinkEmailExtensions", "OleObject"}};
    AddMissingColumns(db, QStringLiteral("Project"), std::begin(autoLink), std::end(autoLink));
}

// Needs dsT open, because the Topics columns are looked up among its fields. An error is logged as
// a warning and goes no further, so the project can still open without the later columns.
void Tdm::CheckTopicTableStructure()
{
    SiMain().EnterMethod(QStringLiteral("Tdm.CheckTopicTableStructure"));
    try {
        bool all = true;
        for (const ColumnAdd &a : kPageColumns)
            all = all && dsT.FindField(QLatin1String(a.column)) != nullptr;
        // Popups are checked in the database's own column list because OpenTables has not yet
        // reopened dsP at this point.
        const bool popupsAll = [&] {
            const auto cols = db.GetColumns(QStringLiteral("Popups"));
            for (const ColumnAdd &a : kPageColumns)
                if (!HasColumn(cols, QLatin1String(a.column)))
                    return false;
            return true;
        }();
        if (!all || !popupsAll) {
            // The data set is closed while its table is altered and opened again afterwards, since
            // its field list was built at the earlier opening and would not show the added
            // columns.
            dsT.Close();
            const QStringList failed = AddMissingColumns(db, QStringLiteral("Topics"), std::begin(kPageColumns), std::end(kPageColumns));
            if (failed.contains(QStringLiteral("ReferencedProject")) && boFullReplica)
                MessageBox(QStringLiteral("This Project is \"Replicated\". It needs to be updated, but it cannot, because the original "
                                          "Project is either stored in a Version Control System or an MS Wallet. This Program needs "
                                          "to update the original, otherwise some functions will not work correctly."),
                           QString());
            AddMissingColumns(db, QStringLiteral("Popups"), std::begin(kPageColumns), std::end(kPageColumns));
            dsT.Open();
        }
    } catch (const std::exception &e) {
        SiMain().LogWarning(QStringLiteral("CheckTopicTableStructure: ") + What(e));
    }
    SiMain().LeaveMethod(QStringLiteral("Tdm.CheckTopicTableStructure"));
}

// Brings Variables up to date in two independent steps: ReplaceWith becomes a blob, and PlainText
// is added. A file that needs neither returns early with dsV untouched. Otherwise dsV is closed
// for the changes and reopened, so the caller sets its sort order only after this call.
void Tdm::CheckVariablesTableStructure()
{
    const Field *replaceWith = dsV.FindField(u"ReplaceWith");
    // Earlier files kept the variable's content in a memo column, which reads it as text;
    // the column becomes a blob. A content that is a document stream keeps its bytes; one
    // that is plain text becomes the stream the Variables dialog would have stored for it.
    const bool memo = replaceWith && replaceWith->DataType() != FieldType::Blob;
    const bool plain = dsV.FindField(u"PlainText") != nullptr;
    if (plain && !memo)
        return;
    dsV.Close();
    if (memo) {
        try {
            // SQLite cannot change the type of a column in place, so the old one is renamed, a new
            // one takes its name, the values are copied, and only then is the old one dropped. The
            // cast to BLOB keeps the bytes of the text as they are.
            db.ExecuteScript(QStringLiteral("ALTER TABLE Variables RENAME COLUMN ReplaceWith TO ReplaceWithMemo;"
                                            "ALTER TABLE Variables ADD COLUMN ReplaceWith BLOB;"
                                            "UPDATE Variables SET ReplaceWith = CAST(ReplaceWithMemo AS BLOB);"
                                            "ALTER TABLE Variables DROP COLUMN ReplaceWithMemo;"));
        } catch (const std::exception &e) {
            SiMain().LogWarning(QStringLiteral("CheckVariablesTableStructure: ") + What(e));
        }
    }
    if (!plain) {
        try {
            db.Execute(QStringLiteral("ALTER TABLE Variables ADD COLUMN PlainText LOGICAL"));
        } catch (const std::exception &e) {
            SiMain().LogWarning(QStringLiteral("CheckVariablesTableStructure: ") + What(e));
        }
    }
    dsV.Open();
    // Comes after the reopening because the conversion reads and writes ReplaceWith through dsV,
    // which knows the blob column only from then on.
    if (memo)
        ConvertPlainVariableContents();
}

// Walks all variables and rewrites those whose content is neither empty nor already a document
// stream. Each row is posted on its own, so rows converted before an error stay converted; the
// error itself is only logged.
void Tdm::ConvertPlainVariableContents()
{
    try {
        for (dsV.First(); !dsV.Eof(); dsV.Next()) {
            const QByteArray bytes = dsV.FieldByName(u"ReplaceWith").AsBytes();
            if (bytes.isEmpty() || RVStream::IsRVF(bytes))
                continue;
            // The bytes are tried as UTF-8 first, because text in another encoding rarely passes
            // as valid UTF-8. A byte E9 followed by plain letters, for example, is an error, and
            // the whole text is then read as Latin-1, where E9 is "é". Latin-1 has a character for
            // each byte value, so this second reading cannot fail.
            QStringDecoder utf8(QStringDecoder::Utf8);
            QString text = utf8(bytes);
            if (utf8.hasError())
                text = QString::fromLatin1(bytes);
            dsV.Edit();
            dsV.FieldByName(u"ReplaceWith").SetAsBytes(PlainTextToRVF(text));
            dsV.Post();
            SiMain().LogMessage(QStringLiteral("CheckVariablesTableStructure: the text of ") +
                                dsV.FieldByName(u"Variable").AsString() + QStringLiteral(" became a document stream"));
        }
        // Puts the cursor back on the first row after the walk has left it past the last one.
        dsV.First();
    } catch (const std::exception &e) {
        // An error between Edit and Post leaves the row in edit state. Cancelling drops the
        // unfinished edit, so that later work on dsV does not start with it pending.
        if (dsV.State() != DataSetState::Browse)
            dsV.Cancel();
        SiMain().LogWarning(QStringLiteral("CheckVariablesTableStructure: ") + What(e));
    }
}

// Called only when dsImages is open. OpenOrCreateOptionalTable has already tried to add the same
// columns, so this normally returns at once.
void Tdm::CheckImagesTableStructure()
{
    if (dsImages.FindField(u"ISize") && dsImages.FindField(u"Missing"))
        return;
    try {
        dsImages.Close();
        static const ColumnAdd cols[] = {{"ISize", "Integer"}, {"Missing", "LOGICAL"}};
        const QStringList failed = AddMissingColumns(db, QStringLiteral("Images"), std::begin(cols), std::end(cols));
        if (!failed.isEmpty())
            SiMain().LogError(QStringLiteral("CheckImagesTableStructure exception: could not add ") + failed.join(u", "));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("CheckImagesTableStructure exception: ") + What(e));
    }
    // Outside the try block, so the data set is opened again even when the columns could not be
    // added.
    dsImages.Open();
}

// Works on the connection dsTrT uses, as translations may be kept in a database of their own.
// Topics are checked through the data set and popups through the column list. One flag covers both
// tables, because AddMissingColumns leaves alone what is already there.
void Tdm::CheckTrTopicTableStructure()
{
    SiMain().EnterMethod(QStringLiteral("Tdm.CheckTrTopicTableStructure"));
    try {
        bool all = true;
        for (const ColumnAdd &a : kTrPageColumns)
            all = all && dsTrT.FindField(QLatin1String(a.column)) != nullptr;
        Connection &c = *dsTrT.GetConnection();
        const auto popupCols = c.GetColumns(QStringLiteral("TranslatedPopups"));
        for (const ColumnAdd &a : kTrPageColumns)
            all = all && HasColumn(popupCols, QLatin1String(a.column));
        if (all) {
            SiMain().LogMessage(QStringLiteral("No need to add fields"));
        } else {
            // dsTrT is returned in the state it came in: a data set that was closed is not opened
            // as a side effect of the check.
            const bool wasOpen = dsTrT.Active();
            dsTrT.Close();
            AddMissingColumns(c, QStringLiteral("TranslatedTopics"), std::begin(kTrPageColumns), std::end(kTrPageColumns));
            AddMissingColumns(c, QStringLiteral("TranslatedPopups"), std::begin(kTrPageColumns), std::end(kTrPageColumns));
            if (wasOpen)
                dsTrT.Open();
        }
    } catch (const std::exception &e) {
        SiMain().LogWarning(QStringLiteral("CheckTrTopicTableStructure: ") + What(e));
    }
    SiMain().LeaveMethod(QStringLiteral("Tdm.CheckTrTopicTableStructure"));
}

// Adds CascadeLock to the translated strings in whichever database holds them, dbTr when the
// translations are split off and db otherwise. A failure is only logged and does not stop the
// caller.
void Tdm::CheckTrStringsTableStructure()
{
    try {
        Connection &c = BO_SPLIT_TR ? dbTr : db;
        if (HasColumn(c.GetColumns(QStringLiteral("TranslatedStrings")), QStringLiteral("CascadeLock"))) {
            SiMain().LogMessage(QStringLiteral("boAddField = False"));
            return;
        }
        c.Execute(QStringLiteral("ALTER TABLE TranslatedStrings ADD COLUMN CascadeLock Logical"));
    } catch (const std::exception &e) {
        SiMain().LogMessage(QStringLiteral("CheckTrTopicTableStructure exception: ") + What(e));
    }
}

// Tries to open the table and, if that fails for whatever reason, to create it. The table must be
// one of those in kOptionalTables. No error leaves this function: if both attempts fail, the
// project opens without the table, so callers check Active() before they rely on the data set.
void Tdm::OpenOrCreateOptionalTable(DataSet &d, const QString &table)
{
    const OptionalTable *def = nullptr;
    for (const OptionalTable &t : kOptionalTables)
        if (table == QLatin1String(t.table))
            def = &t;
    Q_ASSERT(def);
    // Used by both attempts. The data set is closed first so that the connection and the command
    // are set on a closed one, and the sort order is applied to the opened rows.
    auto open = [&] {
        d.Close();
        d.SetConnection(&db);
        d.SetCommandText(QLatin1String(def->orderedSql));
        d.Open();
        d.SetSort(QLatin1String(def->sort));
    };
    try {
        // A missing table is thrown as an error so that it takes the same way to the creation
        // below as a failed opening.
        if (!db.TableExists(table))
            throw DatabaseError(QStringLiteral("The table %1 does not exist").arg(table));
        // A table made by a version that stopped half-way gains its missing columns too.
        AddMissingColumns(db, table, def->columns.data(), def->columns.data() + def->columns.size());
        open();
        return;
    } catch (const std::exception &e) {
        SiMain().LogWarning(QLatin1String(def->warning) + What(e));
    }
    // If the table exists but could not be opened, CREATE TABLE fails as well, so its rows are not
    // replaced by an empty table. That failure ends in the log.
    try {
        d.Close();
        db.Execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, QLatin1String(def->firstColumn)));
        AddMissingColumns(db, table, def->columns.data(), def->columns.data() + def->columns.size());
        if (*def->primaryKey)
            db.Execute(QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY(%2)").arg(table, QLatin1String(def->primaryKey)));
        open();
    } catch (const std::exception &e) {
        SiMain().LogError(QLatin1String(def->warning) + What(e));
    }
}

// Opens the project's data sets in an order that lets each structure check run before the rows are
// sorted and used. Missing core tables or columns and failed openings throw, and
// OpenProjectDatabase turns this into a message. The optional tables and the column checks log
// their failures instead.
void Tdm::OpenTables(bool newDatabase)
{
    try {
        dsX.Close();
        dsX.SetConnection(&db);
        dsX.SetCommandText(QStringLiteral("select Project from Project AS Project"));
        dsX.Open();
        dsX.Close();
    } catch (const std::exception &e) {
        SiMain().LogMessage(QStringLiteral("Kazakh fix failed: ") + What(e));
    }
    // Stands before the first ALTER TABLE, so that a database which is not a project is refused
    // before columns are added to it.
    CheckRequiredColumns(db);
    CheckProjectTableStructure();
    ds.Close();
    ds.Open();
    SiMain().LogMessage(QStringLiteral("ds.Supports(coBookmark) = %1").arg(ds.SupportsBookmarks() ? u"True" : u"False"));

    dsT.Close();
    // Attached controls stay quiet until the structure check, the possible second opening and the
    // sorting are done.
    dsT.DisableControls();
    dsT.Open();
    CheckTopicTableStructure();
    dsT.SetSort(QStringLiteral("ParentID, Sequence"));
    // Right after the column is added, every row holds NULL in it, so one look at the current row
    // shows that the values must be filled in. The data set is then reopened, because the UPDATE
    // went past it straight to the database.
    if (!dsT.IsEmpty() && dsT.FieldByName(u"ReferencedProject").IsNull()) {
        // Only the rows without a value: a page that references another project keeps it.
        db.Execute(QStringLiteral("UPDATE Topics SET ReferencedProject = 0 WHERE ReferencedProject IS NULL"));
        dsT.Close();
        dsT.Open();
    }
    dsT.SetSort(QStringLiteral("ParentID, Sequence"));
    dsT.EnableControls();
    dsTGeneric.Close();
    dsTGeneric.Open();
    dsTGeneric.SetSort(QStringLiteral("ParentID, Sequence"));

    try {
        dsCommand.SetConnection(&db);
        dsCommand.SetCommandText(QStringLiteral("DELETE * from Popups where ContextString IS NULL AND HelpID=0"));
        dsCommand.Execute();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("Deleting Blank Popups exception: ") + What(e));
    }

    // A null sort leaves the rows in the order the data set's own command gives.
    auto reopen = [](DataSet &d, const char *sort) {
        d.Close();
        d.Open();
        if (sort)
            d.SetSort(QLatin1String(sort));
    };
    reopen(dsP, "Title");
    reopen(dsPGeneric, "Title");
    reopen(dsK, "ParentID, Sequence");
    reopen(dsLinks, "LinkID");
    reopen(dsStyles, "StyleType, StyleName");
    // No compile reads the index's page rows through these two; the window's index commands
    // (and a version-2 migration) open them when they are closed.
    if (OpeningForCompileOnly) {
        dsKT.Close();
        dsIPBFN.Close();
    } else {
        reopen(dsKT, nullptr);
        reopen(dsIPBFN, nullptr);
    }
    dsV.Close();
    dsV.Open();
    // Needs dsV open and may close and reopen it, so it sits between the opening and the sorting.
    CheckVariablesTableStructure();
    dsV.SetSort(QStringLiteral("Variable"));
    reopen(dsTr, "TrLanguage");
    reopen(dsW, "Name");
    reopen(dsConditions, "Condition");
    reopen(dsWeb, nullptr);
    reopen(dsDoc, nullptr);
    dsStrings.Close();
    dsStrings.SetConnection(&db);
    dsStrings.Open();

    dsTasks.Close();
    dsTasks.SetCommandText(QStringLiteral("select * from Tasks order by Priority, Done"));
    dsTasks.Open();
    dsTasks.SetSort(QStringLiteral("Priority, Done"));
    OpenOrCreateOptionalTable(dsPre, QStringLiteral("PreCompile"));
    OpenOrCreateOptionalTable(dsImages, QStringLiteral("Images"));
    // OpenOrCreateOptionalTable swallows its errors, so the data set can still be closed here, and
    // the check would then have no fields to look at.
    if (dsImages.Active())
        CheckImagesTableStructure();
    OpenOrCreateOptionalTable(dsRegister, QStringLiteral("ProjectRegister"));

    SiMain().LogMessage(QStringLiteral("Tables opened successfully"));
    try {
        m_host.ClearTranslationTrees();
    } catch (const std::exception &e) {
        // Clearing only empties a view; the tables are open and the project goes on opening.
        LogErrorLine(QStringLiteral("Tdm.OpenTables ClearTranslationTrees"), What(e));
    }
    m_host.ResetNavigationHistory();
    Q_UNUSED(newDatabase);
}

// Closes the current project and opens another: file checks, connection, tables, then either the
// short path for a new database or OpenRest. Failures are told to the author here or in the
// functions called, and the result is true only when the chosen path finished.
bool Tdm::OpenProjectDatabase(const QString &requested, bool newDatabase)
{
    // A copy: reopening passes CurrentProjectFile(), which closing the project clears.
    const QString fileName = requested;
    m_host.CurrentTopicID = m_host.CurrentPopupID = m_host.CurrentTrTopicID = m_host.CurrentTrPopupID = -1;
    const QString block = QStringLiteral("dm.OpenProjectDatabase - ") + fileName;
    SiMain().EnterMethod(block);
    SiMain().LogMessage(QStringLiteral("Opening Project BEGIN: ") + fileName);
    if (!m_captionRemembered) {
        m_originalCaption = m_host.Caption;
        m_captionRemembered = true;
    }
    bool result = false;
    bool opened = false; // the steps up to the trees succeeded
    try {
        const QFileInfo fi(fileName);
        // The file checks come before CloseProjectDatabase, so that a wrong path or a read-only
        // file leaves the current project open.
        if (!fi.exists() || !fi.isFile()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_COULD_NOT_BE_OPENED"), fileName, MB_OK | MB_ICONWARNING);
        } else if (!fi.isWritable()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_IS_READ_ONLY"), fileName, MB_OK | MB_ICONWARNING);
        } else if (!CloseProjectDatabase()) {
            MessageBox(QStringLiteral("Could not close the current project. Please save it first"), QString());
        } else {
            // Set only after the old project is closed, since closing clears it. OpenRest derives
            // all project folders from it.
            m_projectFile = fileName;
            m_host.ClearPageEditors();
            m_host.ShowOpeningViews();
            // Lets the opening views paint before connecting, which can block for the length of
            // the busy wait.
            ProcessMessages();
            if (ConnectProject(fileName)) {
                boFullReplica = false; // SQLite files are never replicas
                SiMain().LogMessage(QStringLiteral("FReplica.ReplicaType = jrRepTypeNotReplicable"));
                bool tablesOk = true;
                // Has its own handler so that table errors get the message of
                // ReportTableOpenFailure and do not also reach the general handler below.
                try {
                    OpenTables(newDatabase);
                } catch (const std::exception &e) {
                    tablesOk = false;
                    ReportTableOpenFailure(What(e));
                }
                if (tablesOk)
                    opened = true;
            }
        }
        if (opened)
            MovePdfPasswordToSecrets();
        // A new database gets only a temporary file name and its trees. OpenRest is not run for
        // it, so the project folders are not made and no shared-use slot is taken here.
        if (opened && newDatabase) {
            SiMain().LogMessage(QStringLiteral("Leave now to add new details to our new database"));
            m_host.WS_TEMPFILE = m_host.MakeTempFileName();
            MakeFolder(QFileInfo(m_host.WS_TEMPFILE).absolutePath());
            if (QFile::exists(m_host.WS_TEMPFILE) && !QFile::remove(m_host.WS_TEMPFILE))
                SiMain().LogMessage(QStringLiteral("Could not delete : ") + m_host.WS_TEMPFILE);
            m_host.LoadVContentsTree();
            m_host.ContentsTreeReady = true;
            m_host.LoadVIndexTree();
            m_host.IndexTreeReady = true;
            m_host.LoadVNavTree();
            m_host.LoadVConditionsTree();
            result = true;
        } else if (opened) {
            result = OpenRest();
        }
    } catch (const std::exception &e) {
        const QString msg = What(e);
        SiMain().LogError(QStringLiteral("OpenProjectDatabase exception: ") + msg);
        if (msg.contains(u"ExcludeHtml")) {
            MessageBox(QStringLiteral("This Project needs to be migrated with verstion 3.6 of Quorvane. Please contact ")
                           + SupportContact + QStringLiteral(" for assistance."),
                       QString());
            m_host.TerminateApplication();
        } else {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_OPEN_FAILED"), msg, MB_OK | MB_ICONWARNING);
        }
        result = false;
    }
    SiMain().LeaveMethod(block);
    OpeningForCompileOnly = false; // a later open in the same run is a full one
    if (result) {
        SiMain().LogMessage(QStringLiteral("Open Project END"));
        m_host.HideSplash();
        m_host.InitializeMainFileMenu();
    }
    return result;
}

// The second half of opening an existing project, in order of need: folders, temporary file,
// translations, styles and project fields, the shared-use slot, the trees, and last the page to
// show. A false result ends the opening; an exception is handled by OpenProjectDatabase.
bool Tdm::OpenRest()
{
    TIniSettings &ini = *m_host.kxIni;
    // For a project file in /work/manual, p is "/work/manual/" and the PDF folder becomes
    // "/work/manual/PDF". The slash at the end is needed, as the names are simply appended.
    const QString p = QFileInfo(m_projectFile).absolutePath() + QLatin1Char('/');
    ini.CurrentProjectDataPath = p;
    ini.DirWinHelp = p + QStringLiteral("WinHelp");
    MakeProjectFolder(p, QStringLiteral("Misc"));
    ini.DirSharedImages = p + QStringLiteral("Images");
    ini.DirHtmlHelp = p + QStringLiteral("HtmlHelp");
    ini.DirWeb = p + QStringLiteral("Website");
    ini.DirPDF = p + QStringLiteral("PDF");
    ini.DirDoc = p + QStringLiteral("Documents");
    for (const char *f : {"WinHelp", "Images", "HtmlHelp", "Website", "Website/Images", "PDF", "Documents"})
        MakeProjectFolder(p, QLatin1String(f));
    const QString programTemplates = ProgramFolder() + QStringLiteral("/Templates");
    // Nothing is put between the two parts, so ProjectsFolder has to end with a slash.
    const QString userTemplates = m_host.ProjectsFolder + QStringLiteral("Templates");
    if (QDir(programTemplates).exists())
        ini.SetDirTemplates(programTemplates);
    // Checked second, so the author's own templates win when both folders exist. The theme and
    // status image folders below are built from the result and must come after it.
    if (QDir(userTemplates).exists())
        ini.SetDirTemplates(userTemplates);
    ini.DirThemes = ini.DirTemplates + QStringLiteral("/Themes");
    ini.DirStatusImages = ini.DirTemplates + QStringLiteral("/Status Images");

    m_host.WS_TEMPFILE = m_host.MakeTempFileName();
    const QString tempFolder = QFileInfo(m_host.WS_TEMPFILE).absolutePath();
    MakeFolder(tempFolder);
    if (QFile::exists(m_host.WS_TEMPFILE))
        QFile::remove(m_host.WS_TEMPFILE);
    // MakeFolder does not report a failure, so the folder is looked for again. If it is still
    // missing, the temporary file goes into the projects folder.
    if (!QDir(tempFolder).exists())
        m_host.WS_TEMPFILE = m_host.ProjectsFolder + QStringLiteral("QVTempFile3.txt");

    if (!SplitTranslations())
        return false;

    m_host.BuildMasterStyles();
    SiMain().LogMessage(QStringLiteral("Loading Project Fields"));
    m_host.ClearTranslationEditors();
    LoadProjectFields(m_host, *this);

    // False means an error, such as settings that could not be updated. A project whose ten slots
    // are taken still returns true and goes on opening; MultiUserCanWeEditThisPage then keeps its
    // pages read-only.
    if (!MultiUserLogon())
        return false;

    m_host.LoadRightToLeftSettings();
    if (!ini.IniFile.isEmpty())
        WriteIniString(ini.IniFile, QStringLiteral("IDE"), QStringLiteral("LastVisitedImageFolder"), ini.DirSharedImages);
    m_host.CurrentTopicID = m_host.CurrentPopupID = m_host.CurrentTrTopicID = m_host.CurrentTrPopupID = -1;
    m_host.InitialiseReferencedProjects();
    // Only the contents tree is guarded here: an error in it is logged and the opening goes on,
    // whereas an error in one of the following trees makes the whole opening fail.
    try {
        m_host.LoadVContentsTree();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("In LoadProject - call to frmMain.LoadVContentsTree failed") + What(e));
    }
    m_host.LoadVPopupsTree();
    m_host.LoadVIndexTree();
    m_host.LoadVNavTree();
    m_host.LoadVConditionsTree();

    // A Language value of "Migratev2" marks a project that still needs its data brought over.
    // MigrateDataFromV2 may be unset and is then skipped. The index tree was filled before the
    // migration, so it is loaded again.
    if (ds.FieldByName(u"Language").AsString() == u"Migratev2") {
        m_host.HideSplash();
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_MIGRATE_PROJECT"), QStringLiteral("IDS_PROJECT"), MB_OK);
        if (MigrateDataFromV2)
            MigrateDataFromV2();
        m_host.LoadVIndexTree();
    }
    if (!ini.IniFile.isEmpty())
        WriteIniString(ini.IniFile, QStringLiteral("IDE"), QStringLiteral("LastProject"), m_projectFile);

    if (m_host.ContentsNodeCount() > 0) {
        // The user name is the section, so that authors who share the settings file each come back
        // to their own last page.
        const QString section = UserName();
        int n = m_settings.ReadInteger(section, QStringLiteral("LastTopicWorkedOn"), 0);
        if (n == 0 && !ini.IniFile.isEmpty()) {
            bool ok = false;
            const int old = ReadIniString(ini.IniFile, QStringLiteral("Settings"), QStringLiteral("LastTopicWorkedOn"), QStringLiteral("0"))
                                .trimmed()
                                .toInt(&ok);
            if (ok && old > 0) {
                m_settings.WriteInteger(section, QStringLiteral("LastTopicWorkedOn"), old);
                WriteIniString(ini.IniFile, QStringLiteral("Settings"), QStringLiteral("LastTopicWorkedOn"), QStringLiteral("0"));
            }
        }
        m_host.ContentsTreeReady = true;
        if (n != 0)
            m_host.GetNodeWithIDAndMakeCurrent(n);
        else
            m_host.SelectFirstContentsNode();
        m_host.vtCFocusChanged();
    } else {
        // Nothing of the project closed may stay in the editors: a project without pages
        // says how to add the first.
        m_host.ContentsTreeReady = true;
        m_host.ShowNoTopicsYet();
    }
    m_host.IndexTreeReady = true;
    // Without this test, an empty index would be asked to select a node it does not have.
    if (m_host.IndexTreeHasNodes())
        m_host.SelectFirstIndexNodeAndShow();
    boAllowStringsInsert = false;
    boAllowTaskInsert = false;
    m_host.ContentsTreeReady = m_host.IndexTreeReady = true;
    return true;
}

// Can be called with no project open and then returns true. Otherwise it gives back all that the
// project holds: the open transaction, the user slot, the connection, the data sets and the topic
// locks. On false, OpenProjectDatabase does not go on to the next project.
bool Tdm::CloseProjectDatabase()
{
    // Has to come first, because the focused page can be saved only while the project is still
    // open. Without an active ds there is no page to remember.
    try {
        if (ds.Active() && db.Connected())
            m_settings.WriteInteger(UserName(), QStringLiteral("LastTopicWorkedOn"), m_host.FocusedContentsPageID());
    } catch (const std::exception &e) {
        // Only the page to show at the next open is lost; closing the project must go on.
        LogErrorLine(QStringLiteral("Tdm.CloseProjectDatabase LastTopicWorkedOn"), What(e));
    }
    if (!db.Connected())
        return true;
    try {
        // Work left half-done by a failed multi-row change is not made permanent by closing.
        if (db.InTransaction()) {
            SiMain().LogWarning(QStringLiteral("CloseProjectDatabase: rolling back an open transaction"));
            try {
                db.RollbackTrans();
            } catch (const std::exception &e) {
                // Closing drops the open transaction all the same; the failed rollback is only logged.
                LogErrorLine(QStringLiteral("Tdm.CloseProjectDatabase rollback"), What(e));
            }
        }
        MultiUserLogout();
        db.Close();
        // This also empties a reference a caller may have passed to OpenProjectDatabase, which is
        // why that function works on a copy of the name.
        m_projectFile.clear(); // no project is open any more
        for (DataSet *d : {&ds, &dsT, &dsP, &dsTGeneric, &dsPGeneric, &dsK, &dsKT, &dsStyles, &dsLinks, &dsV, &dsW, &dsConditions,
                           &dsWeb, &dsDoc, &dsStrings, &dsTr, &dsTrT, &dsTrK, &dsTrR, &dsTrP, &dsTrWeb, &dsTrDoc, &dsTrVar,
                           &dsTrStatus, &dsTrKT, &dsTrSt, &dsTrW, &dsTasks, &dsIPBFN})
            d->Close();
        // The locks are in a file beside the project, so they can be removed after the database is
        // closed. A failure is logged there and its result is not used here: a lock left behind
        // does not stop the closing.
        MultiUserClearAllModifyRequestsOnClosingProject();
        // Comes last and sets m_haveSlot back to true, so that the read-only state of a fully used
        // project is not carried over to the next one.
        StopSharedUse();
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("CloseProjectDatabase exception: ") + What(e));
        return false;
    }
}

} // namespace qv
