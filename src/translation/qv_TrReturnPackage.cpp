/*
 * Copies one language's translated rows from the project's databases into a package database,
 * table by table, and checks beforehand that a file has the structure such a package needs. The
 * fixed table list drives both the template check and the copy, while the column list serves only
 * the structure check. A writer works on connections that its caller opened: PrepareTemplate
 * adjusts the package's columns first, then CopyTables walks the list and CopyTable moves the rows
 * of one table in a transaction of its own. Columns are matched by name when the copy runs, so any
 * change to the package's structure has to come before it.
 */
#include "translation/qv_TrReturnPackage.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/database/Connection.h"
#include "platform/system/Exception.h"
#include "translation/qv_TrSqlite.h"

#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <memory>

namespace qv {

// Each entry gives the name, the revision filter, the column limit and the status key. Tables
// without the revision filter travel whole for the language even when a revision is chosen:
// TranslatedKeys is then narrowed to that revision, while TranslatedKeysTopics is not. The list is
// built on the first call and shared by reference afterwards.
const std::vector<TTrReturnTable> &TrReturnPackageTables()
{
    static const std::vector<TTrReturnTable> tables = {
        {QStringLiteral("TranslatedDocumentation"), false, 0, QStringLiteral("IDS_DOCUMENTATION")},
        {QStringLiteral("TranslatedKeys"), true, 0, QStringLiteral("IDS_KEYWORDS")},
        {QStringLiteral("TranslatedKeysTopics"), false, 0, QStringLiteral("IDS_KEYWORDS")},
        {QStringLiteral("TranslatedPopups"), true, 33, QStringLiteral("IDS_POPUPS")},
        {QStringLiteral("TranslatedProject"), false, 0, QString()},
        {QStringLiteral("TranslatedStatus"), false, 0, QStringLiteral("-")},
        {QStringLiteral("TranslatedStrings"), true, 0, QStringLiteral("IDS_STRINGS")},
        {QStringLiteral("TranslatedTopics"), true, 41, QStringLiteral("IDS_TOPICS")},
        {QStringLiteral("TranslatedVariables"), true, 0, QStringLiteral("IDS_VARIABLES")},
        {QStringLiteral("TranslatedWebsite"), false, 0, QStringLiteral("IDS_WEBSITE")},
        {QStringLiteral("TranslatedWindows"), true, 0, QStringLiteral("-")},
    };
    return tables;
}

// A column added here becomes a requirement: MissingReturnPackageStructure reports it for any
// package without it, and CheckReturnPackageTemplate then rejects the file. TrLanguage is not
// listed because the check adds it to each table. TranslatedKeysTopics has no entry, so only its
// presence is checked, through the table list.
const std::vector<std::pair<QString, QStringList>> &TrReturnPackageReadColumns()
{
    static const std::vector<std::pair<QString, QStringList>> columns = {
        {QStringLiteral("TranslatedDocumentation"),
         {QStringLiteral("MiscStatusIndex"), QStringLiteral("FrontCoverStatusIndex"), QStringLiteral("ForewordStatusIndex"),
          QStringLiteral("AppendixStatusIndex"), QStringLiteral("BackCoverStatusIndex"), QStringLiteral("PDFStatusIndex"),
          QStringLiteral("HeaderStatusIndex"), QStringLiteral("FooterStatusIndex"), QStringLiteral("TOCTitleTranslated"),
          QStringLiteral("TOCTitleFont"), QStringLiteral("TOCTitleSize"), QStringLiteral("TOCHFont"), QStringLiteral("TOCHSize"),
          QStringLiteral("TOCTFont"), QStringLiteral("TOCTSize"), QStringLiteral("KTitleTranslated"), QStringLiteral("KFont"),
          QStringLiteral("KSize"), QStringLiteral("KAHFont"), QStringLiteral("KAHSize"), QStringLiteral("KWFont"),
          QStringLiteral("KWSize"), QStringLiteral("PDFTitleTranslated"), QStringLiteral("PDFSubjectTranslated"),
          QStringLiteral("PDFKeywordsTranslated"), QStringLiteral("FrontCoverTranslated"), QStringLiteral("BackCoverTranslated"),
          QStringLiteral("ForewordTranslated"), QStringLiteral("HeaderTranslated"), QStringLiteral("FooterTranslated"),
          QStringLiteral("AppendixTranslated")}},
        {QStringLiteral("TranslatedKeys"),
         {QStringLiteral("ID"), QStringLiteral("KeywordOriginal"), QStringLiteral("KeywordTranslated"),
          QStringLiteral("TrRevision"), QStringLiteral("StatusIndex")}},
        {QStringLiteral("TranslatedPopups"),
         {QStringLiteral("ID"), QStringLiteral("TranslatedTitle"), QStringLiteral("RVTranslation"), QStringLiteral("TrRevision"),
          QStringLiteral("StatusIndex")}},
        {QStringLiteral("TranslatedProject"),
         {QStringLiteral("Project"), QStringLiteral("TranslatedHelpTitle"), QStringLiteral("TranslatedCopyright"),
          QStringLiteral("HpjCitationTranslated")}},
        {QStringLiteral("TranslatedStrings"),
         {QStringLiteral("ID"), QStringLiteral("StringID"), QStringLiteral("TranslatedString"), QStringLiteral("TrRevision"),
          QStringLiteral("StatusIndex")}},
        {QStringLiteral("TranslatedTopics"),
         {QStringLiteral("ID"), QStringLiteral("TranslatedTitle"), QStringLiteral("RVTranslation"),
          QStringLiteral("RVNonscrollTranslation"), QStringLiteral("TrRevision"), QStringLiteral("StatusIndex")}},
        {QStringLiteral("TranslatedVariables"),
         {QStringLiteral("ID"), QStringLiteral("Variable"), QStringLiteral("ReplaceWithTranslated"), QStringLiteral("TrRevision"),
          QStringLiteral("StatusIndex")}},
        {QStringLiteral("TranslatedWebsite"),
         {QStringLiteral("MiscStatusIndex"), QStringLiteral("TopStatusIndex"), QStringLiteral("TitleTextTranslated"),
          QStringLiteral("TitleFontTranslated"), QStringLiteral("TitleSizeTranslated"), QStringLiteral("HeadingFontTranslated"),
          QStringLiteral("HeadingSizeTranslated"), QStringLiteral("CopyrightTextTranslated"),
          QStringLiteral("CopyrightFontTranslated"), QStringLiteral("CopyrightSizeTranslated"), QStringLiteral("IFontTranslated"),
          QStringLiteral("ISizeTranslated"), QStringLiteral("SFontTranslated"), QStringLiteral("SSizeTranslated"),
          QStringLiteral("RVTranslated")}},
        {QStringLiteral("TranslatedWindows"),
         {QStringLiteral("ID"), QStringLiteral("TranslatedTitle"), QStringLiteral("TranslatedHJump1Caption"),
          QStringLiteral("TranslatedHJump2Caption"), QStringLiteral("TrRevision"), QStringLiteral("StatusIndex")}},
        {QStringLiteral("TranslatedStatus"), {QStringLiteral("GeneralTitles")}},
    };
    return columns;
}

// A missing table is reported once by its name alone, without its columns. Column names are
// compared in lower case, as SQLite ignores case in them, but are reported in the spelling of the
// list.
QStringList MissingReturnPackageStructure(const Connection &package)
{
    QStringList missing;
    for (const auto &[table, columns] : TrReturnPackageReadColumns()) {
        if (!package.TableExists(table)) {
            missing << table;
            continue;
        }
        QSet<QString> have;
        for (const ColumnInfo &c : package.GetColumns(table))
            have.insert(c.name.toLower());
        for (const QString &c : QStringList{QStringLiteral("TrLanguage")} + columns)
            if (!have.contains(c.toLower()))
                missing << table + QLatin1Char('.') + c;
    }
    return missing;
}

// The checks run from cheap to costly and the first that fails decides the answer, so a file over
// the limit is never opened. A file of exactly maxBytes still passes.
QString CheckReturnPackageTemplate(const QString &file, qint64 maxBytes)
{
    const QFileInfo fi(file);
    if (!fi.isFile())
        return QStringLiteral("The file was not found: ") + file;
    if (fi.size() > maxBytes)
        return QStringLiteral("The file is larger than %1 bytes: %2").arg(maxBytes).arg(file);
    try {
        Connection c;
        c.Open(file, OpenMode::ReadOnly);
        QStringList missing;
        // This pass uses the copy list, which also holds TranslatedKeysTopics.
        for (const TTrReturnTable &t : TrReturnPackageTables())
            if (!c.TableExists(t.Name))
                missing << t.Name;
        // Columns are looked at only once all the tables are there; otherwise an absent table
        // would be named twice in the message.
        if (missing.isEmpty())
            missing = MissingReturnPackageStructure(c);
        c.Close();
        if (!missing.isEmpty())
            return QStringLiteral("The file lacks ") + missing.join(QStringLiteral(", ")) + QStringLiteral(": ") + file;
    } catch (const std::exception &e) {
        return What(e);
    }
    return QString();
}

// One source serves both roles here, so TranslatedProject and the other tables come from the same
// connection. The writer keeps references only: the connections must stay alive as long as it
// does.
TTrReturnPackageWriter::TTrReturnPackageWriter(QString language, QString revision, Connection &source, Connection &work)
    : m_language(std::move(language)), m_revision(std::move(revision)), m_project(source), m_source(source), m_work(work)
{
}

TTrReturnPackageWriter::TTrReturnPackageWriter(QString language, QString revision, Connection &project, Connection &translation,
                                               Connection &work)
    : m_language(std::move(language)), m_revision(std::move(revision)), m_project(project), m_source(translation), m_work(work)
{
}

void TTrReturnPackageWriter::Line(const QString &text) const
{
    if (Log)
        Log(text);
    else
        LogMessage(text);
}

// Call it before CopyTables, which leaves out source columns the package does not have. SQLite
// refuses to add a column that already exists, so on a template that has Notes the statement
// fails; that is logged and the work goes on.
void TTrReturnPackageWriter::PrepareTemplate()
{
    try {
        m_work.Execute(QStringLiteral("ALTER TABLE TranslatedStrings ADD COLUMN Notes OleObject"));
    } catch (const std::exception &e) {
        Line(QStringLiteral("TranslatedStrings ADD COLUMN Notes OleObject exception: ") + What(e));
    }
}

// Acts only on a declared size of exactly 50. The size stays 0 when the column is not found, and
// then nothing is altered. A failed alteration is logged and does not stop the copy.
void TTrReturnPackageWriter::WidenTranslatedString()
{
    int size = 0;
    for (const ColumnInfo &c : m_work.GetColumns(QStringLiteral("TranslatedStrings")))
        if (c.name.compare(QLatin1String("TranslatedString"), Qt::CaseInsensitive) == 0)
            size = c.size;
    Line(QStringLiteral("IMPORT TranslatedString FieldSize=") + QString::number(size));
    if (size == 50) {
        Line(QStringLiteral("Altering Field Size"));
        try {
            m_work.Execute(QStringLiteral("ALTER TABLE TranslatedStrings ALTER COLUMN TranslatedString TEXT(255)"));
        } catch (const std::exception &e) {
            Line(QStringLiteral("Altering Field Size exception: ") + What(e));
        }
    }
}

// A cancel keeps what was copied so far, including the rows already written to the table in
// progress. An exception from CopyTable passes through to the caller instead: the tables before it
// stay committed, but the counts are lost with the result.
TTrReturnPackageResult TTrReturnPackageWriter::CopyTables()
{
    TTrReturnPackageResult result;
    for (const TTrReturnTable &t : TrReturnPackageTables()) {
        // The widening has to precede CopyTable, whose insert is prepared against the table as it
        // then stands.
        if (t.Name == QLatin1String("TranslatedStrings"))
            WidenTranslatedString();
        if (!CopyTable(t, result)) {
            result.Cancelled = true;
            break;
        }
    }
    return result;
}

// Returns false only when OnRow cancels. A row that cannot be written is counted and skipped,
// while a failure to read the source throws and undoes this table alone.
bool TTrReturnPackageWriter::CopyTable(const TTrReturnTable &t, TTrReturnPackageResult &result)
{
    Line(QStringLiteral("Exporting ") + t.Name);
    QString status;
    // An empty key gives the general text alone, a real key appends its own text to it, and "-"
    // leaves status empty, which tells OnRow to keep the text already shown.
    if (t.StatusKey.isEmpty())
        status = LoadStrW(QStringLiteral("IDS_EXPORTING_STATUS"));
    else if (t.StatusKey != QLatin1String("-"))
        status = LoadStrW(QStringLiteral("IDS_EXPORTING_STATUS")) + LoadStrW(t.StatusKey);

    // The revision is a bound value compared exactly, whatever it holds.
    const bool byRevision = t.ByRevision && !m_revision.isEmpty();
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE TrLanguage = ?1").arg(TrSqlName(t.Name));
    // The explicit collation overrides one declared on the column, so "r1" does not match "R1"
    // even where the column ignores case.
    if (byRevision)
        sql += QStringLiteral(" AND TrRevision = ?2 COLLATE BINARY");
    // A fixed order makes the rows arrive in the package in the sequence they have in the source.
    sql += QStringLiteral(" ORDER BY rowid");
    // The language header lives in the project database whether or not the rest is split off.
    Connection &source = t.Name == QLatin1String("TranslatedProject") ? m_project : m_source;
    TrStmt read = PrepareTrStmt(source.Handle(), sql);
    const QByteArray language = m_language.toUtf8(), revision = m_revision.toUtf8();
    // The length is given in bytes of the UTF-8 form, not in characters, and SQLITE_TRANSIENT
    // makes SQLite keep its own copy.
    sqlite3_bind_text(read.get(), 1, language.constData(), int(language.size()), SQLITE_TRANSIENT);
    if (byRevision)
        sqlite3_bind_text(read.get(), 2, revision.constData(), int(revision.size()), SQLITE_TRANSIENT);

    // Source columns in their order, up to the table's limit; one the package cannot hold is
    // logged and left out, and the columns after it still travel.
    QSet<QString> target;
    for (const ColumnInfo &c : m_work.GetColumns(t.Name))
        target.insert(c.name.toLower());
    int count = sqlite3_column_count(read.get());
    // The limit counts source columns before any are left out: with 41, only indexes 0 to 40 are
    // considered, and a column dropped among them is not replaced by a later one. Columns past the
    // limit are not logged.
    if (t.MaxColumns > 0 && count > t.MaxColumns)
        count = t.MaxColumns;
    // Holds the source index for each insert parameter. If the source has ID, Extra and
    // TranslatedTitle and the package lacks Extra, from is {0, 2} and names has two entries, so ?1
    // takes source column 0 and ?2 takes source column 2.
    std::vector<int> from;
    QStringList names;
    int idColumn = -1;
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(read.get(), i));
        Line(QStringLiteral("A.FieldDefs[i].Name=") + name);
        if (!target.contains(name.toLower())) {
            Line(QStringLiteral("%1.%2 cannot be written into the package and is left out").arg(t.Name, name));
            continue;
        }
        // This is the index in the source row, used only to name a row in the log. It stays -1
        // when the package has no ID column either, since such a column was skipped above.
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            idColumn = i;
        from.push_back(i);
        names << TrSqlName(name);
    }
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?%1").arg(i + 1);
    sqlite3 *work = m_work.Handle();
    TrStmt write = PrepareTrStmt(work, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(TrSqlName(t.Name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    const bool popups = t.Name == QLatin1String("TranslatedPopups");

    // One transaction per table spares a commit for each row and lets a read error take back the
    // whole table.
    m_work.BeginTrans();
    bool go = true;
    try {
        int rc;
        while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
            // Asked before the row is written, so the row at which the user cancels does not
            // travel.
            if (OnRow && !OnRow(status)) {
                go = false;
                break;
            }
            // SQLite rejects new bindings on a statement that has been stepped and not reset. The
            // old values need no clearing, because the loop below binds all the parameters again.
            sqlite3_reset(write.get());
            // Binding the value itself keeps its storage type, so NULLs, numbers and blobs pass
            // without a conversion through text.
            for (size_t k = 0; k < from.size(); ++k)
                sqlite3_bind_value(write.get(), int(k + 1), sqlite3_column_value(read.get(), from[k]));
            if (sqlite3_step(write.get()) != SQLITE_DONE) {
                // The message is fetched first, since a later call on the same connection may
                // replace it.
                const QString why = QString::fromUtf8(sqlite3_errmsg(work));
                // "-" stands for a table without a usable ID column, whereas a NULL ID gives an
                // empty text.
                const QString id = idColumn >= 0 ? QString::fromUtf8(reinterpret_cast<const char *>(
                                                       sqlite3_column_text(read.get(), idColumn)))
                                                 : QStringLiteral("-");
                if (popups)
                    Line(QStringLiteral("TrPopup exception: ") + why);
                Line(QStringLiteral("%1 row ID=%2 was left out: %3").arg(t.Name, id, why));
                if (result.FirstError.isEmpty())
                    result.FirstError = why;
                ++result.RowsLeftOut;
                continue;
            }
            ++result.RowsWritten;
        }
        // After a cancel rc is still SQLITE_ROW, which is no error, hence the test of go. Any
        // other end than SQLITE_DONE means the rows were not read to the end, and the throw leads
        // to the rollback below.
        if (go && rc != SQLITE_DONE)
            throw Exception(QString::fromUtf8(sqlite3_errmsg(source.Handle())));
    } catch (...) {
        // The insert statement is finalized before the transaction ends, here and on the normal
        // path, so that it is not still open on the connection at that moment.
        write.reset();
        m_work.RollbackTrans();
        throw;
    }
    write.reset();
    // Reached after a cancel too, which is why the rows copied up to then remain in the package.
    m_work.CommitTrans();
    return go;
}

} // namespace qv
