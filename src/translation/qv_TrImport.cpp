/*
 * Brings a translator's return package, a zip whose first entry is a SQLite database, into the
 * current project's tables. The dialog unpacks that database into the import folder and refuses it
 * unless its size, first bytes, structure, project and language fit; only then does the importer
 * write. The importer walks a fixed list of table specs, updating rows that exist and inserting
 * none, with one transaction per table and a recount of the status counters after each table that
 * has them. Callbacks link the two: one reports each row and can cancel, the other reports a row
 * that is gone. For XML sources the dialog only stores the choices and hands over to the import
 * window, and a separate helper zips the translation database as a backup.
 */
#include "translation/qv_TrImport.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "host/qv_MainHost.h"
#include "platform/database/Connection.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"
#include "platform/zip/Zip.h"
#include "tools/qv_BackupZip.h"
#include "translation/qv_TrReturnPackage.h"
#include "translation/qv_TrSqlite.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <sqlite3.h>

#include <memory>

namespace qv {

namespace {

// Serves twice: the first entry of the zip must carry exactly this name, and the unpacked copy in
// the import folder gets it too.
const QString kWorkName = QStringLiteral("MasterImport.mdb");
// A database file begins so; a smaller one holds not even its first page.
const QByteArray kSqliteHead("SQLite format 3\0", 16);
constexpr qint64 kMinPackageBytes = 512;

// One package table: the columns written into the translation, how its destination row is
// found, and the box for a row that is gone.
struct TImportSpec {
    // The same table name is used in the package and in the destination; ImportTable also looks
    // the spec up by it.
    QString Table;
    // Order matters: the position in this list is both the column index in the SELECT and, plus
    // one, the parameter number in the UPDATE.
    QStringList Columns;
    // True pairs rows by language and ID. Tables that hold one row of settings per language have
    // no ID to pair by, so they use the language's first row instead.
    bool ById = true;          // false: the language's first row
    QString MissingKey;        // empty: skipped silently
    QString MissingColumn;     // the package column named in the box
    QString StatusKey;         // IDS_IMPORTING + this; empty: see the table's own rule
    // Set for the tables that have an entry in kCounters; for a table without one the recount
    // would find nothing to do.
    bool Recount = false;
};

// Built on the first call and kept for the life of the program, so references and pointers into it
// stay valid. The order of the entries is the order in which Import writes the tables.
const std::vector<TImportSpec> &ImportSpecs()
{
    static const std::vector<TImportSpec> entries = [] {
        // Takes the columns from the same list that describes what is read from a return package,
        // so the two cannot drift apart. An unknown table gives an empty list, which would leave
        // ImportTable's UPDATE with nothing to set, so each spec's name must occur there.
        const auto cols = [](const QString &table) {
            for (const auto &[t, c] : TrReturnPackageReadColumns())
                if (t == table)
                    return c;
            return QStringList();
        };
        // Works on its own copy of the list; names in drop that the table does not have are simply
        // passed over.
        const auto without = [](QStringList list, const QStringList &drop) {
            for (const QString &d : drop)
                list.removeAll(d);
            return list;
        };
        // These columns identify a row rather than translate it. They are kept out of the UPDATE
        // so that a package cannot rename or renumber the project's rows; ImportTable still reads
        // ID, and where needed the name, as extra columns.
        const QStringList idAndNames = {QStringLiteral("ID"), QStringLiteral("KeywordOriginal"), QStringLiteral("StringID"),
                                        QStringLiteral("Variable")};
        return std::vector<TImportSpec>{
            {QStringLiteral("TranslatedDocumentation"), cols(QStringLiteral("TranslatedDocumentation")), false, {}, {},
             QStringLiteral("IDS_DOCUMENTATION"), false},
            {QStringLiteral("TranslatedKeys"), without(cols(QStringLiteral("TranslatedKeys")), idAndNames), true,
             QStringLiteral("IDS_IMPORT_KEYWORD_NOT_EXIST"), QStringLiteral("KeywordOriginal"), QStringLiteral("IDS_KEYWORDS"), true},
            {QStringLiteral("TranslatedPopups"), without(cols(QStringLiteral("TranslatedPopups")), idAndNames), true,
             QStringLiteral("IDS_TR_IMPORT_POPUP_MISSING"), QStringLiteral("TranslatedTitle"), QStringLiteral("IDS_POPUPS"), true},
            {QStringLiteral("TranslatedProject"), without(cols(QStringLiteral("TranslatedProject")), {QStringLiteral("Project")}),
             false, {}, {}, {}, false},
            {QStringLiteral("TranslatedStrings"), without(cols(QStringLiteral("TranslatedStrings")), idAndNames), true,
             QStringLiteral("IDS_IMPORTED_STRINGID_NO_LONGER_EXISTS"), QStringLiteral("StringID"), {}, true},
            {QStringLiteral("TranslatedTopics"), without(cols(QStringLiteral("TranslatedTopics")), idAndNames), true,
             QStringLiteral("IDS_IMPORTED_TOPIC_NO_LONGER_EXISTS"), QStringLiteral("TranslatedTitle"), {}, true},
            {QStringLiteral("TranslatedVariables"), without(cols(QStringLiteral("TranslatedVariables")), idAndNames), true,
             QStringLiteral("IDS_IMPORT_VARIABLE_NO_LONGER_EXISTS"), QStringLiteral("Variable"), QStringLiteral("IDS_VARIABLES"), true},
            {QStringLiteral("TranslatedWebsite"), cols(QStringLiteral("TranslatedWebsite")), false, {}, {},
             QStringLiteral("IDS_WEBSITE"), false},
            {QStringLiteral("TranslatedWindows"), without(cols(QStringLiteral("TranslatedWindows")), idAndNames), true, {}, {},
             QStringLiteral("IDS_WINDOWS"), true},
        };
    }();
    return entries;
}

// Ties a translated table to its three count columns in TranslatedStatus: R receives the rows with
// StatusIndex 0, A those with 1 and G those with 2. Announce is the word used in the log line, and
// null means that line is left out.
struct TCounters {
    const char *Table, *R, *A, *G, *Announce;
};
// A table that is to be recounted needs its row here, and its spec needs Recount set; either one
// alone has no effect during an import.
const TCounters kCounters[] = {
    {"TranslatedKeys", "IndexR", "IndexA", "IndexG", "Keywords"},
    {"TranslatedPopups", "PopupsR", "PopupsA", "PopupsG", "Popups"},
    {"TranslatedStrings", "StringsR", "StringsA", "StringsG", "Strings"},
    {"TranslatedTopics", "TopicsR", "TopicsA", "TopicsG", "Topics"},
    {"TranslatedVariables", "VR", "VA", "VG", nullptr},
    {"TranslatedWindows", "WR", "WA", "WG", "Windows"},
};

} // namespace

// Counts afresh from the rows instead of adjusting the old numbers, so it can be repeated at will.
// An empty table name recounts every entry of kCounters, a name without an entry does nothing. The
// status row of the language must already exist, since an UPDATE creates none.
void RecountTranslationStatus(Connection &translation, const QString &language, const QString &table)
{
    for (const TCounters &c : kCounters) {
        if (!table.isEmpty() && table != QLatin1String(c.Table))
            continue;
        // The language is left as the named parameter :L, which the subqueries and the outer WHERE
        // share, so binding it once serves all four places. Only the table name and the status
        // number are put in as text.
        const QString count = QStringLiteral("(SELECT count(*) FROM \"%1\" WHERE TrLanguage = :L AND StatusIndex = %2)");
        const QString t = QLatin1String(c.Table);
        // For TranslatedKeys this sets IndexR to the count of status 0, IndexA to that of status 1
        // and IndexG to that of status 2, all in one statement, so the three numbers come from the
        // same state of the table.
        translation.Execute(QStringLiteral("UPDATE TranslatedStatus SET %1 = %2, %3 = %4, %5 = %6 WHERE TrLanguage = :L")
                                .arg(QLatin1String(c.R), count.arg(t).arg(0), QLatin1String(c.A), count.arg(t).arg(1),
                                     QLatin1String(c.G), count.arg(t).arg(2)),
                            {{QStringLiteral("L"), language}});
    }
}

// Limits for unpacking a set of XML files: 256 MiB for one entry, 2 GiB for all together and
// 100000 entries.
ZipBudget TrXmlSetZipBudget()
{
    ZipBudget b;
    // The cast comes before the shift so the arithmetic is done in 64 bits: 256 << 20 is
    // 268435456, and 2 << 30 in the next line is 2147483648, one more than a 32-bit int can hold.
    b.MaxEntryBytes = qint64(256) << 20;
    b.MaxTotalBytes = qint64(2) << 30;
    b.MaxEntries = 100000;
    return b;
}

// ---- the package import ----

TTrPackageImporter::TTrPackageImporter(QString language, Connection &package, Connection &translation, Connection &project)
    : m_language(std::move(language)), m_package(package), m_translation(translation), m_project(project)
{
}

// Without a Log callback the lines go to the program's own log, so an importer can run without any
// set-up.
void TTrPackageImporter::Line(const QString &text) const
{
    if (Log)
        Log(text);
    else
        LogMessage(text);
}

// Reads one value from the package's row with the lowest rowid. A table without rows gives an
// empty string, just as an empty value does, so callers cannot tell the two apart. Table and
// column are pasted into the SQL and must be fixed names, not user input.
QString TTrPackageImporter::FirstValue(const QString &table, const QString &column) const
{
    TrStmt st = PrepareTrStmt(m_package.Handle(), QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY rowid LIMIT 1").arg(column, table));
    return sqlite3_step(st.get()) == SQLITE_ROW ? TrColumnText(st.get(), 0) : QString();
}

// Together with PackageLanguage this tells whom the package was made for. Import does not check
// either; the caller has to compare them before calling it.
QString TTrPackageImporter::PackageProject() const { return FirstValue(QStringLiteral("TranslatedProject"), QStringLiteral("Project")); }
QString TTrPackageImporter::PackageLanguage() const
{
    return FirstValue(QStringLiteral("TranslatedProject"), QStringLiteral("TrLanguage"));
}

// Runs the specs in order, each table in its own transaction. A cancel ends the run at once and
// keeps the tables already committed; an exception leaves through here too, after only the table
// at hand was rolled back.
TTrPackageImportResult TTrPackageImporter::Import()
{
    TTrPackageImportResult result;
    for (const TImportSpec &entry : ImportSpecs()) {
        // The declared column size is looked up without regard to case and stays 0 when the column
        // is not found, in which case only the log line is written.
        if (entry.Table == QLatin1String("TranslatedStrings")) {
            int size = 0;
            for (const ColumnInfo &c : m_package.GetColumns(entry.Table))
                if (c.name.compare(QLatin1String("TranslatedString"), Qt::CaseInsensitive) == 0)
                    size = c.size;
            Line(QStringLiteral("IMPORT TranslatedString FieldSize=") + QString::number(size));
            // Only a package that declares the column with 50 characters is altered. If the ALTER
            // fails, that is logged and the table is imported all the same.
            if (size == 50) {
                Line(QStringLiteral("Altering Field Size"));
                try {
                    m_package.Execute(QStringLiteral("ALTER TABLE TranslatedStrings ALTER COLUMN TranslatedString TEXT(255)"));
                } catch (const std::exception &e) {
                    Line(QStringLiteral("Altering Field Size exception: ") + What(e));
                }
            }
        }
        // False means the author cancelled, not that something failed; failures arrive as
        // exceptions. Returning here also skips the remaining tables and the general titles.
        if (!ImportTable(entry.Table, result)) {
            result.Cancelled = true;
            return result;
        }
        // Must come after ImportTable has committed the new StatusIndex values, because the counts
        // are taken from the destination's rows.
        if (entry.Recount)
            Recount(entry.Table);
    }
    // The general titles' status is the translator's; every other counter was recounted.
    const QString general = FirstValue(QStringLiteral("TranslatedStatus"), QStringLiteral("GeneralTitles"));
    // A missing or non-numeric value in the package turns into 0 through toInt, and that 0 is then
    // stored.
    ParameterList p;
    p.SetValue(QStringLiteral("G"), general.toInt());
    p.SetValue(QStringLiteral("L"), m_language);
    m_translation.Execute(QStringLiteral("UPDATE TranslatedStatus SET GeneralTitles = :G WHERE TrLanguage = :L"), p);
    return result;
}

// Copies one table row by row with a prepared UPDATE and never inserts. Returns false on a cancel,
// after committing the rows written so far; on an error it rolls the whole table back and
// rethrows. The name must be one from ImportSpecs, since the entry is used without a further
// check.
bool TTrPackageImporter::ImportTable(const QString &table, TTrPackageImportResult &result)
{
    const TImportSpec *entry = nullptr;
    for (const TImportSpec &s : ImportSpecs())
        if (s.Table == table)
            entry = &s;
    Line(QStringLiteral("Importing ") + table);
    // TranslatedProject lives in the project database even when the translation has a database of
    // its own; the other tables go to the translation connection.
    Connection &dest = table == QLatin1String("TranslatedProject") ? m_project : m_translation;

    // The columns to write come first, then ID, then the name shown for a missing row. With five
    // columns they sit at 0 to 4, ID at 5 and the name at 6. A name that is also written, such as
    // TranslatedTitle, is just read twice.
    QStringList read = entry->Columns;
    const int firstExtra = int(read.size());
    if (entry->ById)
        read << QStringLiteral("ID");
    if (!entry->MissingColumn.isEmpty())
        read << entry->MissingColumn;
    QStringList quoted;
    for (const QString &c : read)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    TrStmt src = PrepareTrStmt(m_package.Handle(),
                       QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(quoted.join(QLatin1Char(',')), table));
    // Explicit parameter numbers keep the UPDATE in step with the bindings below: source column 0
    // becomes ?1, column 1 becomes ?2, and so on.
    QStringList sets;
    for (int i = 0; i < entry->Columns.size(); ++i)
        sets << QStringLiteral("\"%1\" = ?%2").arg(entry->Columns[i]).arg(i + 1);
    // The parameters of the WHERE clause follow those of the columns: with five columns the
    // language is ?6 and the ID ?7.
    const int langParam = int(entry->Columns.size()) + 1;
    // The language is part of the condition because the same ID can occur once per language.
    // Without an ID the subquery picks the language's lowest rowid, so exactly one row is changed
    // even if there are more.
    QString where = entry->ById ? QStringLiteral("TrLanguage = ?%1 AND ID = ?%2").arg(langParam).arg(langParam + 1)
                               : QStringLiteral("rowid = (SELECT rowid FROM \"%1\" WHERE TrLanguage = ?%2 ORDER BY rowid LIMIT 1)")
                                     .arg(table)
                                     .arg(langParam);
    TrStmt upd = PrepareTrStmt(dest.Handle(), QStringLiteral("UPDATE \"%1\" SET %2 WHERE %3").arg(table, sets.join(QLatin1Char(',')), where));
    const QByteArray language = m_language.toUtf8();

    // Positions of the columns shown as status text. Each is -1 for a table that lacks the column,
    // so it may be used only in the branch for the table that has it.
    const int titleColumn = int(entry->Columns.indexOf(QStringLiteral("TranslatedTitle")));
    const int stringColumn = int(entry->Columns.indexOf(QStringLiteral("TranslatedString")));
    const int helpTitleColumn = int(entry->Columns.indexOf(QStringLiteral("TranslatedHelpTitle")));
    const QString importing = LoadStrW(QStringLiteral("IDS_IMPORTING"));

    // One transaction around the whole table: a failure halfway leaves it as it was, and SQLite
    // need not commit after each row.
    dest.BeginTrans();
    bool go = true;
    try {
        int rc;
        while ((rc = sqlite3_step(src.get())) == SQLITE_ROW) {
            QString status;
            if (table == QLatin1String("TranslatedProject"))
                status = TrColumnText(src.get(), helpTitleColumn) + QStringLiteral("...");
            else if (table == QLatin1String("TranslatedStrings"))
                status = TrColumnText(src.get(), stringColumn);
            else if (table == QLatin1String("TranslatedTopics"))
                status = TrColumnText(src.get(), titleColumn) + QStringLiteral("...");
            else
                status = importing + LoadStrW(entry->StatusKey);
            // Asked before the row is written, so the row at which the author cancels is not
            // imported. Without a callback the import cannot be cancelled.
            if (OnRow && !OnRow(status)) {
                go = false;
                break;
            }
            // SQLite refuses new bindings on a statement that has been stepped until it is reset.
            // Reset keeps the old values, which does no harm as every parameter is bound again
            // below.
            sqlite3_reset(upd.get());
            // Passing the value on as it is keeps its type, so NULL stays NULL and numbers or
            // blobs are not turned into text. Source columns count from 0, parameters from 1.
            for (int i = 0; i < entry->Columns.size(); ++i)
                sqlite3_bind_value(upd.get(), i + 1, sqlite3_column_value(src.get(), i));
            // The importer's own language is bound, not the one in the package row;
            // PackageLanguage exists so that the caller can make sure they agree.
            sqlite3_bind_text(upd.get(), langParam, language.constData(), int(language.size()), SQLITE_TRANSIENT);
            if (entry->ById)
                sqlite3_bind_value(upd.get(), langParam + 1, sqlite3_column_value(src.get(), firstExtra));
            if (sqlite3_step(upd.get()) != SQLITE_DONE)
                throw Exception(table + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(dest.Handle())));
            // SQLite counts a matched row as changed even when the new values equal the old, so 0
            // here means that no such row exists.
            if (sqlite3_changes(dest.Handle()) > 0) {
                ++result.RowsUpdated;
                continue;
            }
            // For a table with one row per language a missing row is neither counted nor reported.
            // If the package holds several rows, each overwrites the same destination row and the
            // last one stays.
            if (!entry->ById)
                continue;
            // Counted before the test for a message, so rows of TranslatedWindows, which has no
            // message, still appear in the total.
            ++result.RowsMissing;
            if (entry->MissingKey.isEmpty())
                continue;
            // The name column was appended last to the SELECT, hence the last index. Only specs
            // with a MissingKey reach this point, and each of those also names a MissingColumn.
            QString value = TrColumnText(src.get(), int(read.size()) - 1);
            // String IDs are shown in brackets, so an ID of IDS_OK would appear as [IDS_OK].
            if (table == QLatin1String("TranslatedStrings"))
                value = QLatin1Char('[') + value + QLatin1Char(']');
            if (OnMissingRow)
                OnMissingRow(LoadStrW(entry->MissingKey) + QLatin1Char(' ') + value);
        }
        // The loop also ends when reading the package fails, and that must not pass for the end of
        // the table. After a cancel rc is still SQLITE_ROW, so the test on go keeps a cancel from
        // being taken for an error.
        if (go && rc != SQLITE_DONE)
            throw Exception(table + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_package.Handle())));
    } catch (...) {
        // The UPDATE is released before the transaction ends, here and before the commit below, so
        // none of this method's statements on the destination is open at that moment.
        upd.reset();
        dest.RollbackTrans();
        throw;
    }
    upd.reset();
    dest.CommitTrans();
    return go;
}

// Logs around RecountTranslationStatus for one table. A table whose Announce is null, such as
// TranslatedVariables, is recounted like the others but without the first line.
void TTrPackageImporter::Recount(const QString &table)
{
    for (const TCounters &c : kCounters) {
        if (table != QLatin1String(c.Table))
            continue;
        if (c.Announce)
            Line(QStringLiteral("Forcing Refresh of %1 Status Index Count.").arg(QLatin1String(c.Announce)));
        RecountTranslationStatus(m_translation, m_language, table);
        Line(QStringLiteral("Status Index Count Refreshed."));
    }
}

// ---- the backup before an XML import ----

QString BackupTranslationDatabase(const QString &translationDataFolder, const QString &language, const QString &databaseFile)
{
    // An empty path or a missing file raises an exception instead of returning an empty name, so a
    // caller cannot go on believing that a backup exists.
    if (databaseFile.isEmpty() || !QFileInfo(databaseFile).isFile())
        throw Exception(QStringLiteral("The translation database was not found: ") + databaseFile);
    // The writer every backup goes through: seconds in the name and a free name, so a second
    // import within the same minute never replaces the backup taken before the first.
    TBackupZip zip(TBackupKind::TranslationImport, translationDataFolder);
    return zip.QuickBackup(databaseFile, BackupArchiveName(language, BackupMomentText(QDateTime::currentDateTime()), QString()));
}

// ---- the dialog ----

TfrmTrImport::TfrmTrImport(TMainHost &host, TTrImportWindow &window, QWidget *owner)
    : QDialog(owner), m_host(host), m_window(window)
{
    setObjectName(QStringLiteral("TfrmTrImport"));
    setModal(true);
    resize(600, 330);
    xbxTAImport = new QCheckBox(this);
    xbxTAImport->setObjectName(QStringLiteral("xbxTAImport"));
    labSelect = new QLabel(this);
    fldFilename = new QLineEdit(this);
    fldFilename->setObjectName(QStringLiteral("fldFilename"));
    xbxImportXml = new QCheckBox(this);
    xbxImportXml->setObjectName(QStringLiteral("xbxImportXml"));
    xbxXML = new QRadioButton(this);
    fldXmlFolder = new QLineEdit(this);
    fldXmlFolder->setObjectName(QStringLiteral("fldXmlFolder"));
    xbxQVVD = new QRadioButton(this);
    fldXmlZipFile = new QLineEdit(this);
    fldXmlZipFile->setObjectName(QStringLiteral("fldXmlZipFile"));
    xbxBackup = new QCheckBox(this);
    xbxBackup->setText(QStringLiteral("Automatically Backup my current Translation first."));
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    btnCancel->setAutoDefault(false);
    btnHelp->setAutoDefault(false);

    // Puts a folder button inside the edit field and routes it to the given method. The action's
    // object name lets it be found from outside by name.
    const auto browse = [this](QLineEdit *field, const char *name, void (TfrmTrImport::*handler)()) {
        QAction *a = field->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    browse(fldFilename, "fldFilenameButton", &TfrmTrImport::fldFilenameButtonClick);
    browse(fldXmlFolder, "fldXmlFolderButton", &TfrmTrImport::fldXmlFolderButtonClick);
    browse(fldXmlZipFile, "fldXmlZipFileButton", &TfrmTrImport::fldXmlZipFileButtonClick);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(xbxTAImport);
    auto *package = new QGridLayout;
    package->setContentsMargins(20, 0, 0, 0);
    package->addWidget(labSelect, 0, 0);
    package->addWidget(fldFilename, 1, 0);
    lay->addLayout(package);
    lay->addSpacing(8);
    lay->addWidget(xbxImportXml);
    // The two radio buttons share the dialog as parent, so Qt keeps them exclusive by itself. The
    // two check boxes above have no such link; their click handlers clear the other one.
    auto *xml = new QGridLayout;
    xml->setContentsMargins(20, 0, 0, 0);
    xml->addWidget(xbxQVVD, 0, 0);
    xml->addWidget(fldXmlZipFile, 1, 0);
    xml->addWidget(xbxXML, 2, 0);
    xml->addWidget(fldXmlFolder, 3, 0);
    xml->addWidget(xbxBackup, 4, 0);
    lay->addLayout(xml);
    lay->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);

    // A click counts only when the author made it (the box has the focus).
    connect(xbxTAImport, &QCheckBox::clicked, this, [this] { xbxTAImportClick(); });
    connect(xbxImportXml, &QCheckBox::clicked, this, [this] { xbxImportXmlClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
}

// Qt calls this for Escape and for the window's close button, so those end with the same result
// code as the Cancel button.
void TfrmTrImport::reject()
{
    done(mrCancel);
}

void TfrmTrImport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window reappears. The flag makes FormShow run once, so
    // hiding and showing the dialog does not overwrite what the author has entered.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Prefers the host's settings object and falls back to the global one. With neither, the name is
// empty.
QString TfrmTrImport::IniFileName() const
{
    const TIniSettings *ini = m_host.Data().kxIni ? m_host.Data().kxIni : kxIni;
    return ini ? ini->IniFile : QString();
}

QString TfrmTrImport::ImportFolder() const
{
    const TIniSettings *ini = m_host.Data().kxIni ? m_host.Data().kxIni : kxIni;
    return IncludeTrailingSlash(ini ? ini->CurrentTrProjectDataPath : QString()) + QStringLiteral("Import");
}

// Gives the folder stored for this project and language, or the default below the project's
// Translations folder. For German the key would be "German ImportTranslationFromXML". An empty
// stored value counts as not remembered.
QString TfrmTrImport::XmlImportFolder(bool *remembered) const
{
    const TIniSettings *ini = m_host.Data().kxIni ? m_host.Data().kxIni : kxIni;
    const QString language = m_host.Data().fldTrLanguage;
    const QString def = IncludeTrailingSlash(ini ? ini->CurrentProjectDataPath : QString()) + QStringLiteral("Translations/") +
                        language + QLatin1Char('/') + LoadStrW(QStringLiteral("IDS_XML_IMPORT"));
    const QString stored =
        ReadIniString(IniFileName(), m_host.Data().fldProject, language + QStringLiteral(" ImportTranslationFromXML"), QString());
    if (remembered)
        *remembered = !stored.isEmpty();
    return stored.isEmpty() ? def : stored;
}

// Sets the dialog to one of its two sources: true for the package, false for XML. Changing the
// boxes from code does not emit clicked, so the click handlers do not run. The backup box is left
// alone.
void TfrmTrImport::EnableControls(bool package)
{
    xbxTAImport->setChecked(package);
    xbxImportXml->setChecked(!package);
    fldFilename->setEnabled(package);
    labSelect->setEnabled(package);
    xbxImportXml->setEnabled(true);
    for (QWidget *w : {static_cast<QWidget *>(xbxQVVD), static_cast<QWidget *>(fldXmlZipFile), static_cast<QWidget *>(xbxXML),
                       static_cast<QWidget *>(fldXmlFolder)})
        w->setEnabled(!package);
}

// Fills captions and restores the last choices. An exception is only logged, so the dialog still
// opens, with whatever had been set by then.
void TfrmTrImport::FormShow()
{
    try {
        setWindowTitle(LoadStrW(QStringLiteral("IDS_IMPORT_CAPTION")));
        labSelect->setText(LoadStrW(QStringLiteral("IDS_IMPORT_SELECT_FILE")));
        btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
        xbxTAImport->setText(LoadStrW(QStringLiteral("IDS_IMPORT_FROM_VD")));
        xbxImportXml->setText(LoadStrW(QStringLiteral("IDS_IMPORT_AN_XML_TRANSLATION")));
        // The pair of boxes is as wide as its captions and 22 pixels for the box itself.
        const QFontMetrics labels(MainWindow() ? MainWindow()->font() : font());
        xbxTAImport->setFixedWidth(labels.horizontalAdvance(xbxTAImport->text()) + 22);
        xbxImportXml->setFixedWidth(labels.horizontalAdvance(xbxImportXml->text()) + 22);
        xbxQVVD->setText(LoadStrW(QStringLiteral("IDS_IMPORT_XML_FROM_ZIP")));
        xbxXML->setText(LoadStrW(QStringLiteral("IDS_IMPORT_XML_FROM_FOLDER")));
        // Backup is on unless the settings say otherwise: a missing entry reads as 1, and any
        // value other than 1 clears the box.
        xbxBackup->setChecked(ReadIniInteger(IniFileName(), QStringLiteral("Preferences"), QStringLiteral("ImportTrAutoBackup"), 1) == 1);
        const TIniSettings *ini = m_host.Data().kxIni ? m_host.Data().kxIni : kxIni;
        fldXmlFolder->setText(ReadProjectSettingString(
            QStringLiteral("XML Preferences"), QStringLiteral("ImportXMLFilesFromFolder"),
            IncludeTrailingSlash(ini ? ini->CurrentTrProjectDataPath : QString()) + LoadStrW(QStringLiteral("IDS_XML_IMPORT"))));
        const bool xml = ReadProjectSettingInteger(QStringLiteral("XML Preferences"), QStringLiteral("ImportTrFromXML"), 0) == 1;
        if (ReadIniInteger(IniFileName(), QStringLiteral("Preferences"), QStringLiteral("ImportTrFromXMLSingleZip"), 1) == 1)
            xbxQVVD->setChecked(true);
        else
            xbxXML->setChecked(true);
        // Comes last, when both settings are known; without a stored choice xml is false and the
        // dialog starts with the package.
        EnableControls(!xml);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmTrImport.FormShow exception: ") + What(e));
    }
}

// A click that clears the box returns early and changes nothing else, so both boxes can end up
// clear; btnOKClick catches that case.
void TfrmTrImport::xbxTAImportClick()
{
    if (!xbxTAImport->hasFocus() || !xbxTAImport->isChecked())
        return;
    xbxImportXml->setChecked(false);
    fldFilename->setEnabled(true);
    labSelect->setEnabled(true);
    for (QWidget *w : {static_cast<QWidget *>(xbxQVVD), static_cast<QWidget *>(fldXmlZipFile), static_cast<QWidget *>(xbxXML),
                       static_cast<QWidget *>(fldXmlFolder)})
        w->setEnabled(false);
}

void TfrmTrImport::xbxImportXmlClick()
{
    if (!xbxImportXml->hasFocus() || !xbxImportXml->isChecked())
        return;
    xbxTAImport->setChecked(false);
    fldFilename->setEnabled(false);
    labSelect->setEnabled(false);
    // The XML box itself is in the list as well, so it is sure to be usable together with its
    // fields.
    for (QWidget *w : {static_cast<QWidget *>(xbxImportXml), static_cast<QWidget *>(xbxQVVD),
                       static_cast<QWidget *>(fldXmlZipFile), static_cast<QWidget *>(xbxXML), static_cast<QWidget *>(fldXmlFolder)})
        w->setEnabled(true);
}

void TfrmTrImport::fldFilenameButtonClick()
{
    FileDialogOptions o;
    o.title = LoadStrW(QStringLiteral("IDS_IMPORT_TR_ZIP_FILE"));
    o.initialDir = ImportFolder();
    o.filter = QStringLiteral("Zip Files|*.zip");
    o.defaultExt = QStringLiteral("zip");
    o.parent = this;
    QString chosen;
    if (GetOpenFileName(o, chosen))
        fldFilename->setText(chosen);
}

// The browser opens at the first of these that exists: the folder in the field, then the one from
// XmlImportFolder. Failing both, it starts at the language's import folder without a check.
void TfrmTrImport::fldXmlFolderButtonClick()
{
    QString start = fldXmlFolder->text().trimmed();
    if (start.isEmpty() || !QFileInfo(start).isDir()) {
        start = XmlImportFolder();
        if (!QFileInfo(start).isDir()) {
            const TIniSettings *ini = m_host.Data().kxIni ? m_host.Data().kxIni : kxIni;
            start = IncludeTrailingSlash(ini ? ini->CurrentProjectDataPath : QString()) + QStringLiteral("Translations/") +
                    m_host.Data().fldTrLanguage.Text() + QLatin1Char('/') + LoadStrW(QStringLiteral("IDS_IMPORT"));
        }
    }
    QString folder = start;
    if (BrowseForFolder(LoadStrW(QStringLiteral("IDS_IMPORT_XML_FROM_FOLDER")), folder, this))
        fldXmlFolder->setText(folder);
}

void TfrmTrImport::fldXmlZipFileButtonClick()
{
    bool remembered = false;
    const QString start = XmlImportFolder(&remembered);
    // Only the default folder is created. A remembered one was the author's choice and may be on a
    // drive that is not there now, so it is not made anew.
    if (!remembered)
        QDir().mkpath(start);
    FileDialogOptions o;
    o.title = LoadStrW(QStringLiteral("IDS_IMPORT_TR_ZIP_FILE"));
    o.initialDir = start;
    o.filter = QStringLiteral("Zip Files|*.zip");
    o.defaultExt = QStringLiteral("zip");
    o.parent = this;
    QString chosen;
    if (GetOpenFileName(o, chosen))
        fldXmlZipFile->setText(chosen);
}

void TfrmTrImport::btnHelpClick()
{
    m_host.ShowHelpContext(10357);
}

// Returns false after the author has been told that nothing was imported, so a caller must stop
// there for that message to be true.
bool TfrmTrImport::BackupTranslationBeforeImport()
{
    BusyCursor busy;
    const TIniSettings *ini = m_host.Data().kxIni ? m_host.Data().kxIni : kxIni;
    // The loaded language's own file: the settings key may name another instance's project.
    Tdm *data = m_host.DataModule();
    // Without a data module the path stays empty, which BackupTranslationDatabase rejects with an
    // exception, so that case ends in the warning below too.
    const QString file = data ? data->CurrentTranslationFile() : QString();
    try {
        const QString zip = BackupTranslationDatabase(ini ? ini->CurrentTrProjectDataPath : QString(), m_host.Data().fldTrLanguage, file);
        LogMessage(QStringLiteral("Translation backed up: ") + zip);
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("BackupTranslationBeforeImport exception: ") + What(e));
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("The translation could not be backed up, so nothing was imported: ") + What(e),
                       QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
}

// Stores the choices before the import starts, so they are remembered even if it fails or is
// cancelled. The backup setting is saved even when neither source is chosen.
void TfrmTrImport::btnOKClick()
{
    WriteIniInteger(IniFileName(), QStringLiteral("Preferences"), QStringLiteral("ImportTrAutoBackup"), xbxBackup->isChecked() ? 1 : 0);
    if (!xbxTAImport->isChecked() && !xbxImportXml->isChecked()) {
        MessageBox(QStringLiteral("Please choose to either Import from the Verdanel or from XML files. Thank you."), QString());
        return;
    }
    if (xbxImportXml->isChecked()) {
        WriteProjectSettingInteger(QStringLiteral("XML Preferences"), QStringLiteral("ImportTrFromXML"), 1);
        // Written only on the XML path, so a package import leaves the last choice between zip and
        // folder as it was.
        WriteIniInteger(IniFileName(), QStringLiteral("Preferences"), QStringLiteral("ImportTrFromXMLSingleZip"),
                        xbxQVVD->isChecked() ? 1 : 0);
        m_window.ImportXMLTranslation(*this);
        return;
    }
    WriteProjectSettingInteger(QStringLiteral("XML Preferences"), QStringLiteral("ImportTrFromXML"), 0);
    ImportPackage();
}

// Each check returns with its own message and leaves the dialog open for another try; only a
// complete import closes it with mrOk. The destination tables are first written in
// importer.Import, so a refused package changes none of them.
void TfrmTrImport::ImportPackage()
{
    // Declared outside the try block so that the handler at the end can still take the box down
    // before it shows its message.
    auto progress = std::make_unique<TfrmProgress>(this);
    LogMessage(QStringLiteral("frmTrImport.btnOKClick"));
    BusyCursor busy;
    try {
        const QString language = m_host.Data().fldTrLanguage;
        const QString zip = fldFilename->text().trimmed();
        if (zip.isEmpty() || !QFileInfo(zip).isFile()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"),
                           zip.isEmpty() ? QStringLiteral("IDS_SELECT_ZIP_FROM_TRANSLATOR") : QStringLiteral("IDS_SELECT_ZIP_FROM_TRANSLATOR2"),
                           QString(), MB_OK | MB_ICONWARNING);
            fldFilename->setFocus();
            return;
        }
        LogMessage(QStringLiteral("Unzipping ") + zip);
        std::vector<ZipEntryInfo> entries;
        try {
            entries = ZipListArchive(zip);
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("frmTrImport.btnOKClick exception: ") + What(e));
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_IMPORT_FAILED"), What(e), MB_OK | MB_ICONWARNING);
            return;
        }
        for (const ZipEntryInfo &e : entries)
            LogMessage(QStringLiteral("  ") + e.name);
        // The comparison is exact, including case, and looks at the first entry only. An archive
        // without entries passes here and is reported further down, when no unpacked file is
        // found.
        if (!entries.empty() && entries.front().name != kWorkName) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_IMPORT_FILE_NOT_CREATED_WITH_VD"), QString(),
                           MB_OK | MB_ICONWARNING);
            fldFilename->setFocus();
            return;
        }
        const QString folder = ImportFolder();
        QDir().mkpath(folder);
        const QString work = folder + QLatin1Char('/') + kWorkName;
        // A work file left by an earlier cancel must go first, or the later test for the file
        // could accept the old database as the new one.
        QFile::remove(work);
        // The work database goes on every way out but a cancel (which the next import
        // replaces): nothing half-unpacked or refused stays in the import folder.
        struct WorkFile {
            QString path;
            bool keep = false;
            ~WorkFile()
            {
                if (!keep)
                    QFile::remove(path);
            }
        } workFile{work};
        const auto notAPackage = [&](const QString &why) {
            LogMessage(QStringLiteral("frmTrImport.btnOKClick: not a return package: ") + why);
            WideMessageBox(QStringLiteral("IDS_WARNING"),
                           QStringLiteral("The file you entered is not a return package: ") + why +
                               QStringLiteral(" Please ask your Translator for the zip file made by Send Translation to Customer."),
                           QString(), MB_OK | MB_ICONWARNING);
            fldFilename->setFocus();
        };
        // Only the package database, inside the import folder, and bounded: its size is
        // checked before anything is unpacked, its first bytes before more is written.
        if (!entries.empty()) {
            // The size listed in the archive is judged first: 511 bytes are refused, 512 go on.
            const ZipEntryInfo &member = entries.front();
            if (member.size < kMinPackageBytes) {
                notAPackage(QStringLiteral("\"%1\" holds %2 bytes, too few for a database.").arg(kWorkName).arg(member.size));
                return;
            }
            if (member.size > kMaxReturnPackageBytes) {
                notAPackage(QStringLiteral("\"%1\" would unpack to %2 bytes, more than a translation holds (%3).")
                                .arg(kWorkName)
                                .arg(member.size)
                                .arg(kMaxReturnPackageBytes));
                return;
            }
            try {
                // The same size limit is passed on along with the 16 bytes, closing NUL included,
                // with which a SQLite file begins. An entry reported as missing is ignored here
                // because the test for the work file below gives the message.
                ZipExtractEntryToFile(zip, kWorkName, work, kMaxReturnPackageBytes, kSqliteHead);
            } catch (const ZipEntryMissingError &) {
            } catch (const ZipUnexpectedContentError &) {
                notAPackage(QStringLiteral("\"%1\" in it is not a database.").arg(kWorkName));
                return;
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("frmTrImport.btnOKClick exception: ") + What(e));
                WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_IMPORT_FAILED"), What(e), MB_OK | MB_ICONWARNING);
                return;
            }
        }
        LogMessage(QStringLiteral("Unzipped ") + work);
        ProcessMessages();
        if (!QFileInfo(work).isFile()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_IMPORT_FILE_NOT_FOUND2"), QString(), MB_OK | MB_ICONWARNING);
            return;
        }

        progress->SetTitle(LoadStrW(QStringLiteral("IDS_IMPORTING")));
        progress->labStatus->setText(LoadStrW(QStringLiteral("IDS_SAVING_CHANGES")));
        progress->CancelPressed = false;
        progress->show();
        progress->raise();
        // SaveAll comes before the importer writes, so the package's values land on top of
        // whatever it stores.
        m_host.SaveAll();
        Tdm *data = m_host.DataModule();
        if (!data)
            throw Exception(QStringLiteral("No project is open"));
        data->dsX.SetFiltered(false);
        // Declared after workFile and therefore destroyed before it on every return, which matters
        // because Windows does not delete a file that is still open.
        auto module = std::make_unique<Tdm2>(*data);
        if (!module->OpenProjectDatabase(work))
            return;

        // Refused before anything is written: a package that lacks what the import reads.
        const QStringList missing = MissingReturnPackageStructure(module->db2);
        if (!missing.isEmpty()) {
            progress->hide();
            LogMessage(QStringLiteral("The package lacks ") + missing.join(QStringLiteral(", ")));
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_IMPORT_FAILED"),
                           QStringLiteral("The translation package lacks ") + missing.join(QStringLiteral(", ")), MB_OK | MB_ICONWARNING);
            return;
        }
        // Without a split translation both names refer to the same database, and the importer is
        // simply given it twice.
        Connection &translation = BO_SPLIT_TR ? data->dbTr : data->db;
        TTrPackageImporter importer(language, module->db2, translation, data->db);
        const QString packageProject = importer.PackageProject();
        const QString packageLanguage = importer.PackageLanguage();
        // A package without a row in TranslatedProject yields an empty name here and is refused as
        // belonging to another project.
        if (packageProject != m_host.Data().fldProject) {
            progress->hide();
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_IMPORT_NOT_FOR_THIS_PROJECT"), packageProject,
                           MB_OK | MB_ICONWARNING);
            return;
        }
        if (packageLanguage != language) {
            progress->hide();
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_IMPORT_NOT_FOR_THIS_LANGUAGE"), packageLanguage,
                           MB_OK | MB_ICONWARNING);
            return;
        }
        // The callback holds a plain pointer, which is valid because the box is destroyed only
        // after Import has returned or thrown.
        TfrmProgress *box = progress.get();
        // Handling pending messages after each status is what lets a click on Cancel arrive at
        // all; without it CancelPressed could not change during the loop.
        importer.OnRow = [this, box](const QString &status) {
            box->labStatus->setText(status);
            ProcessMessages();
            if (OnPackageRow)
                OnPackageRow(*box, status);
            return !box->CancelPressed;
        };
        // The author sees a box for each missing row, and the import then goes on with the next
        // one.
        importer.OnMissingRow = [](const QString &text) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), text, QString(), MB_OK | MB_ICONWARNING);
        };
        const TTrPackageImportResult r = importer.Import();
        if (r.Cancelled) {
            // Set before returning, as the destructor of workFile would otherwise delete the
            // database.
            workFile.keep = true;
            LogMessage(QStringLiteral("USER PRESSED CANCEL on Progress screen"));
            progress->hide();
            return;
        }
        // The package's data module goes first, so that the work file can be deleted below. The
        // data sets are then closed or queried again and the language reloaded, so that the screen
        // shows the imported rows.
        module.reset();
        data->dsX.Close();
        if (data->dsTr.Active())
            data->dsTr.Requery();
        m_window.ReloadTranslationLanguage(language);
        progress->repaint();
        ProcessMessages();
        // Done here rather than left to workFile, so the file is gone while the success message is
        // still waiting; the destructor's second attempt then finds nothing to remove.
        QFile::remove(work);
        progress->hide();
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_IMPORT_SUCCESSFUL"), QString(), MB_OK | MB_ICONINFORMATION);
        progress.reset();
        done(mrOk);
    } catch (const std::exception &e) {
        // By now the locals of the try block are destroyed, so the package is released and the
        // work file removed. Tables committed before the error keep their imported rows.
        LogMessage(QStringLiteral("frmTrImport.btnOKClick exception: ") + What(e));
        progress.reset();
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_IMPORT_FAILED"), What(e), MB_OK | MB_ICONWARNING);
    }
}

} // namespace qv
