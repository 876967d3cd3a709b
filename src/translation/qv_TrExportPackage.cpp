#include "translation/qv_TrExportPackage.h"

#include "common/qv_Log.h"
#include "common/qv_RunMarker.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_ProjectFolders.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"
#include "platform/zip/Zip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <memory>

namespace qv {

namespace {

void Log(const QString &text) { SiMain().LogMessage(text); }

// Where a package table's rows come from and which of them go.
struct TTableSpec {
    const char *Table;
    const char *Section;   // status text: a text key, or the text itself when it is no key
    bool FromTr = false;   // the translated tables' connection (else the project's)
    bool ByLanguage = false;
    bool ByRevision = false;
    bool Pages = false;    // topics and popups: pages of referenced projects and marked pages stay out
    const char *PageProperties = nullptr;
    QStringList Columns;   // named columns; empty: every column of the source row
    int FirstColumns = 0;  // only the source row's first columns (0: all)
    bool Tolerant = false; // a column the package lacks is logged and skipped instead of ending the export
    bool Status = true;    // status text and Cancel before each row
};

const QStringList &PopupColumns()
{
    static const QStringList c = QStringList{"ID", "TrLanguage", "TrRevision", "OriginalTitle", "TranslatedTitle",
                                             "StatusIndex", "ParentID", "Filename", "ContextString", "HelpID", "Filter",
                                             "ModifiedDateTime", "Completed", "PrimaryEditor", "PlainText", "ReadOnly",
                                             "ExternalOnly", "TranslatedVersion", "CompileFor", "Revised", "UserFlag",
                                             "RtfNeedsWriting", "HtmlNeedsWriting", "Properties", "Rtf", "RtfPrepared",
                                             "Plain", "Html", "RVOriginal", "RVTranslation", "BuildTags"};
    return c;
}

const QStringList &TopicColumns()
{
    static const QStringList c = QStringList{
        "ID",           "TrLanguage",         "TrRevision",     "ParentID",          "Sequence",
        "StatusIndex",  "ImageIndex",         "PageType",       "OriginalTitle",     "TranslatedTitle",
        "Filename",     "OriginalSearchKeys", "TranslatedSearchKeys", "ContextString", "HelpID",
        "ModifiedDateTime", "Completed",      "ReadOnly",       "ExternalOnly",      "BrowseID",
        "BrowseName",   "TranslatedVersion",  "RtfNeedsWriting", "HtmlNeedsWriting", "TranslationProperties",
        "Rtf",          "RtfNonscroll",       "RtfPrepared",    "Html",              "HtmlNonscroll",
        "Bookmarks",    "RVOriginal",         "RVNonscrollOriginal", "RVTranslation", "RVNonscrollTranslation",
        "BuildTags"};
    return c;
}

TTableSpec TableDef(const char *table, const char *section, bool fromTr = false, bool byLanguage = false, bool byRevision = false)
{
    TTableSpec s;
    s.Table = table;
    s.Section = section;
    s.FromTr = fromTr;
    s.ByLanguage = byLanguage;
    s.ByRevision = byRevision;
    return s;
}

QString SectionText(const char *section)
{
    const QString s = QLatin1String(section);
    return IsTextKey(s) ? LoadStrW(s) : s;
}

QString StatusText(const QString &section)
{
    return FillPlaceholders(LoadStrW(QStringLiteral("IDS_TR_EXPORTING")), section) + QStringLiteral("...");
}

QString Bracketed(const QString &name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

QSet<QString> ColumnSet(Connection &c, const QString &table)
{
    QSet<QString> names;
    for (const ColumnInfo &col : c.GetColumns(table))
        names.insert(col.name.toLower());
    return names;
}

// The mode of the project database, owner reading and writing kept.
QFileDevice::Permissions PackageMode(const QString &projectDatabase)
{
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    return QFileInfo(projectDatabase).isFile() ? QFile::permissions(projectDatabase) | own : own;
}

// Every file below the images folder, named from "Images", the folder markers left out.
QStringList PackageImageNames(const QString &trDataFolder)
{
    QStringList names;
    const QDir base(trDataFolder);
    QDirIterator it(trDataFolder + QStringLiteral("/Images"), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName() != kProjectFolderMarker)
            names << base.relativeFilePath(path);
    }
    names.sort();
    return names;
}

} // namespace

bool TrPageKeptFromTranslator(const QString &translationProperties)
{
    const QStringList items = TPropertyStore::SplitItems(translationProperties);
    if (tg::DoNotSendToTranslator >= items.size())
        return false;
    const QString v = items[tg::DoNotSendToTranslator].trimmed();
    return v.compare(u"Yes", Qt::CaseInsensitive) == 0 || v.compare(u"Y", Qt::CaseInsensitive) == 0;
}

QString TrPackageDatabaseName(const QString &projectName, const QString &revision)
{
    return revision.isEmpty() ? projectName + QStringLiteral(".mdb")
                              : projectName + QStringLiteral("Revision") + revision + QStringLiteral(".mdb");
}

QString TrPackageZipName(const QString &revision)
{
    return revision.isEmpty() ? QStringLiteral("TrData.zip") : QStringLiteral("TrRevision.zip");
}

TTrPackageExport::TTrPackageExport(Tdm &dm, TTrPackageRequest request) : m_dm(dm), m_req(std::move(request)) {}

bool TTrPackageExport::Cancelled(const QString &status)
{
    if (!m_cancelled && m_req.Step && m_req.Step(status)) {
        Log(QStringLiteral("USER PRESSED CANCEL on Progress screen"));
        m_cancelled = true;
    }
    return m_cancelled;
}

TTrPackageResult TTrPackageExport::Run()
{
    TTrPackageResult result;
    const QString warning = QStringLiteral("IDS_WARNING");
    // The name comes from the project's own name: it must stay a file of the target folder.
    const QString dbName = TrPackageDatabaseName(m_req.ProjectName, m_req.Revision);
    const std::optional<QString> dbPath = dbName.contains(QLatin1Char('/')) || dbName.contains(QLatin1Char('\\'))
                                              ? std::nullopt
                                              : SafeJoin(m_req.TargetFolder, dbName);
    if (!dbPath) {
        Log(QStringLiteral("frmTrExport.btnOKClick: the package name \"%1\" would leave the folder %2").arg(dbName, m_req.TargetFolder));
        MessageBox(QStringLiteral("The package cannot be named \"%1\": the name of the project or revision would place it "
                                  "outside the folder %2. Please choose another revision or rename the project.")
                       .arg(dbName, m_req.TargetFolder),
                   LoadStrW(warning), MB_OK | MB_ICONWARNING);
        result.Outcome = TrPackageOutcome::Refused;
        return result;
    }
    // The package's database and images are made in a work folder of their own and reach the
    // target folder only inside the finished package: a run cut short leaves no file under
    // the name of a finished one, and the next start says that no package was made.
    const TRunMarker running(QStringLiteral("IDS_RUN_UNFINISHED_TR_PACKAGE"),
                             m_req.ProjectName + QStringLiteral(" (") + m_req.TargetFolder + QLatin1Char(')'));
    const QString work = m_req.TargetFolder + QStringLiteral("/.") + dbName + QStringLiteral(".work");
    // A run that ends without its package (cancelled, refused, failed) leaves the partly filled
    // database in the target folder, where the translator's tools look for it.
    struct WorkFolder {
        QString path, database, kept;
        bool packaged = false;
        ~WorkFolder()
        {
            if (!packaged && QFileInfo::exists(database) && !ReplaceFileAtomically(database, kept))
                Log(QStringLiteral("The package database %1 could not be moved to %2").arg(database, kept));
            if (QFileInfo(path).isDir() && !QDir(path).removeRecursively())
                Log(QStringLiteral("The work folder %1 could not be removed").arg(path));
        }
    } workFolder{work, work + QLatin1Char('/') + dbName, *dbPath};
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work))
        throw Exception(QStringLiteral("The folder %1 could not be made").arg(work));
    const QString &dbFile = workFolder.database;
    result.DatabaseFile = *dbPath;

    // The template is copied byte for byte.
    if (!QFileInfo(m_req.TemplateFile).isFile()) {
        WideMessageBox(warning, QStringLiteral("IDS_MSG_MASTER_DB_NOT_FOUND"), QString(), MB_OK | MB_ICONWARNING);
        result.Outcome = TrPackageOutcome::Refused;
        return result;
    }
    if (!FileCopy(m_req.TemplateFile, dbFile))
        throw Exception(QStringLiteral("The template %1 could not be copied to %2").arg(m_req.TemplateFile, *dbPath));
    // The package holds the project's texts: it is as private as the project database.
    const QFileDevice::Permissions mode = PackageMode(m_dm.db.FileName());
    QFile(dbFile).setPermissions(mode);
    ProcessMessages();
    Log(QStringLiteral("Export: ") + *dbPath);

    {
        auto module = std::make_unique<Tdm2>(m_dm);
        if (!module->OpenProjectDatabase(dbFile)) {
            result.Outcome = TrPackageOutcome::Refused;
            return result;
        }
        Connection &package = module->db2;
        // Older templates lack the notes of the strings; the error of one that has them is harmless.
        for (const char *table : {"TranslatedStrings", "Strings"}) {
            try {
                module->dsCommand.SetCommandText(
                    QStringLiteral("ALTER TABLE %1 ADD COLUMN Notes OleObject").arg(QLatin1String(table)));
                module->dsCommand.Execute();
            } catch (const std::exception &e) {
                SiMain().LogError(QStringLiteral("CheckTrTopicTableStructure exception: ") + What(e));
            }
        }
        CopyTables(package, result);
        if (m_cancelled) {
            result.Outcome = TrPackageOutcome::Cancelled;
            return result;
        }
    } // the module closes the package database

    if (Cancelled(LoadStrW(QStringLiteral("IDS_ZIPPING_IMAGES_AND_DATA")) + QStringLiteral("..."))) {
        result.Outcome = TrPackageOutcome::Cancelled;
        return result;
    }
    if (m_req.TrDataFolder.isEmpty()) {
        MessageBox(QStringLiteral("Please reload your Translation Language as it needs refreshing before Export. Thank you"),
                   LoadStrW(warning), MB_OK | MB_ICONWARNING);
        result.Outcome = TrPackageOutcome::Refused;
        return result;
    }

    // Earlier versions made the images archive in the target folder itself.
    QFile::remove(m_req.TargetFolder + QStringLiteral("/Images.zip"));
    const QString imagesZip = work + QStringLiteral("/Images.zip");
    Log(QStringLiteral("Calling ZIP"));
    // Members named relative to the translation data folder: "Images/a.png". A language
    // without an images folder gets an empty archive, so the data zip always has two members.
    // The program's folder marker is no image of the translation.
    ZipFiles(m_req.TrDataFolder, PackageImageNames(m_req.TrDataFolder), imagesZip, 6, mode);
    Log(QStringLiteral("Calling ZIP Finished"));

    const QString zipName = TrPackageZipName(m_req.Revision);
    const QString dataZip = m_req.TargetFolder + QLatin1Char('/') + zipName;
    Log(QStringLiteral("Calling ZIP 2"));
    // The archive replaces an earlier package only once it is whole.
    const ZipPackResult packed = ZipFiles(work, {dbName, QStringLiteral("Images.zip")}, dataZip, 6, mode);
    if (packed.added.size() != 2)
        throw Exception(QStringLiteral("The package %1 could not be given both of its files").arg(dataZip));
    Log(QStringLiteral("Calling ZIP 2 Finished"));
    workFolder.packaged = true;
    Log(QStringLiteral("Zipped: ") + dataZip);
    result.DataZip = dataZip;
    result.Outcome = result.LostRows > 0 ? TrPackageOutcome::RowsLost : TrPackageOutcome::Done;
    return result;
}

void TTrPackageExport::CopyTables(Connection &package, TTrPackageResult &result)
{
    Connection &project = *m_req.ProjectDb;
    Connection &tr = m_req.TrDb && m_req.TrDb->Connected() ? *m_req.TrDb : project;
    const bool all = m_req.Revision.isEmpty();

    // The Project row: the template's first row, updated in place.
    {
        DataSet src(&project);
        src.SetCommandText(QStringLiteral("select * from Project"));
        src.Open();
        DataSet dst(&package);
        dst.SetCommandText(QStringLiteral("select * from Project"));
        dst.Open();
        if (dst.IsEmpty())
            dst.Append();
        else
            dst.Edit();
        for (const char *name : {"Project", "Properties", "HhpOptions", "HpjOptions", "HpjCitation", "BuildTags", "HtmlHeader"})
            dst.FieldByName(QLatin1String(name)).SetValue(src.IsEmpty() ? QVariant() : src.FieldByName(QLatin1String(name)).Value());
        dst.Post();
    }
    if (Cancelled(LoadStrW(QStringLiteral("IDS_SAVING_CHANGES"))))
        return;

    // The Documentation row, column by column by position, saved now and then as a long
    // row is written in parts.
    if (Cancelled(StatusText(LoadStrW(QStringLiteral("IDS_DOCUMENTATION")))))
        return;
    {
        DataSet src(&project);
        src.SetCommandText(QStringLiteral("select * from Documentation"));
        src.Open();
        if (!src.IsEmpty()) {
            DataSet dst(&package);
            dst.SetCommandText(QStringLiteral("select * from Documentation"));
            dst.Open();
            if (dst.IsEmpty())
                dst.Append();
            else
                dst.Edit();
            for (int i = 0; i < src.FieldCount(); ++i) {
                Field &f = src.Fields(i);
                Field &to = dst.FieldByName(f.FieldName());
                // The row's own counter stays the template's.
                if (!to.ReadOnly())
                    to.SetValue(f.Value());
                if (i == 30 || i == 60 || i == 100) {
                    dst.Post();
                    dst.Edit();
                }
            }
            dst.Post();
        }
    }

    std::vector<TTableSpec> defs;
    if (all) {
        defs.push_back(TableDef("Conditions", "Conditions"));
        defs.push_back(TableDef("Strings", "IDS_STRINGS"));
    }
    defs.push_back(TableDef("Styles", "IDS_STYLE"));
    defs.push_back(TableDef("TranslatedDocumentation", "IDS_DOCUMENTATION", true, true));
    defs.push_back(TableDef("TranslatedKeys", "IDS_KEYWORDS", true, true, true));
    TTableSpec keysTopics = TableDef("TranslatedKeysTopics", "IDS_KEYWORDS", true, true);
    keysTopics.Tolerant = true;
    defs.push_back(keysTopics);
    TTableSpec popups = TableDef("TranslatedPopups", "IDS_POPUPS", true, true, true);
    popups.Pages = true;
    popups.PageProperties = "Properties";
    popups.Columns = PopupColumns();
    popups.Tolerant = true;
    defs.push_back(popups);
    defs.push_back(TableDef("TranslatedProject", "IDS_PROJECT", false, true));
    defs.push_back(TableDef("TranslatedRevisions", "IDS_REVISIONS", true, true));
    defs.push_back(TableDef("TranslatedStatus", "IDS_STATUS", true, true));
    TTableSpec strings = TableDef("TranslatedStrings", "IDS_STRINGS", true, true, true);
    strings.FirstColumns = 10;
    defs.push_back(strings);
    TTableSpec topics = TableDef("TranslatedTopics", "IDS_TOPICS", true, true, true);
    topics.Pages = true;
    topics.PageProperties = "TranslationProperties";
    topics.Columns = TopicColumns();
    topics.Tolerant = true;
    defs.push_back(topics);
    defs.push_back(TableDef("TranslatedVariables", "IDS_VARIABLES", true, true, true));
    defs.push_back(TableDef("TranslatedWebsite", "IDS_WEBSITE", true, true));
    defs.push_back(TableDef("TranslatedWindows", "IDS_WINDOWS", true, true, true));
    TTableSpec website = TableDef("Website", "IDS_WEBSITE");
    website.Status = false;
    defs.push_back(website);

    for (const TTableSpec &entry : defs) {
        const QString table = QLatin1String(entry.Table);
        Log(QStringLiteral("Exporting ") + table);
        if (table == u"Website")
            Log(QStringLiteral("Assigning Fields"));
        if (table == u"TranslatedStrings") {
            int size = 0;
            for (const ColumnInfo &c : package.GetColumns(table))
                if (c.name.compare(u"TranslatedString", Qt::CaseInsensitive) == 0)
                    size = c.size;
            Log(QStringLiteral("EXPORT TranslatedString FieldSize=%1").arg(size));
            if (size == 50) {
                // A 50-character column would cut the translations short.
                Log(QStringLiteral("Altering Field Size"));
                try {
                    package.Execute(QStringLiteral("ALTER TABLE TranslatedStrings ALTER COLUMN TranslatedString TEXT(255)"));
                } catch (const std::exception &e) {
                    Log(QStringLiteral("Altering Field Size exception: ") + What(e));
                }
            }
        }

        DataSet src(entry.FromTr ? &tr : &project);
        QString sql = QStringLiteral("select * from %1").arg(table);
        if (entry.ByLanguage)
            sql += QStringLiteral(" where TrLanguage = :X");
        if (entry.ByRevision && !all)
            sql += QStringLiteral(" and TrRevision = :R");
        src.SetCommandText(sql);
        if (entry.ByLanguage)
            src.ParamByName(QStringLiteral("X")).SetValue(m_req.Language);
        if (entry.ByRevision && !all)
            src.ParamByName(QStringLiteral("R")).SetValue(m_req.Revision);
        src.Open();

        // The columns written, as source field and package column.
        const QSet<QString> target = ColumnSet(package, table);
        std::vector<Field *> fields;
        QStringList names;
        const auto take = [&](Field *f, const QString &name) {
            if (!target.contains(name.toLower())) {
                if (!entry.Tolerant)
                    throw Exception(QStringLiteral("The package table %1 has no column %2").arg(table, name));
                Log(QStringLiteral("tr export - %1.%2 is not in the package; not written").arg(table, name));
                return;
            }
            fields.push_back(f);
            names << name;
        };
        if (!entry.Columns.isEmpty()) {
            for (const QString &name : entry.Columns) {
                if (Field *f = src.FindField(name))
                    take(f, f->FieldName());
                else
                    Log(QStringLiteral("tr export - %1.%2 is not in the translation; not written").arg(table, name));
            }
        } else {
            const int n = entry.FirstColumns > 0 ? std::min(entry.FirstColumns, src.FieldCount()) : src.FieldCount();
            for (int i = 0; i < n; ++i)
                take(&src.Fields(i), src.Fields(i).FieldName());
        }
        QStringList cols, params;
        for (int i = 0; i < names.size(); ++i) {
            cols << Bracketed(names[i]);
            params << QStringLiteral(":p%1").arg(i);
        }
        const QString insert =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(Bracketed(table), cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
        Field *referenced = entry.Pages ? src.FindField(QStringLiteral("ReferencedProject")) : nullptr;
        Field *pageProps = entry.PageProperties ? src.FindField(QLatin1String(entry.PageProperties)) : nullptr;
        Field *idField = src.FindField(QStringLiteral("ID"));
        const QString status = StatusText(SectionText(entry.Section));

        // One transaction per table: the rows land together, and a cancelled export keeps
        // the tables copied so far.
        package.BeginTrans();
        try {
            for (src.First(); !src.Eof(); src.Next()) {
                if (entry.Status && Cancelled(status))
                    break;
                if (entry.Pages) {
                    // Pages taken from a referenced project, and pages the author keeps back.
                    if (referenced && !referenced->IsNull() && referenced->AsInteger() >= 1)
                        continue;
                    if (pageProps && TrPageKeptFromTranslator(pageProps->AsString()))
                        continue;
                }
                ParameterList values;
                for (int i = 0; i < int(fields.size()); ++i)
                    values.SetValue(QStringLiteral("p%1").arg(i), fields[size_t(i)]->Value());
                try {
                    package.Execute(insert, values);
                } catch (const std::exception &e) {
                    if (table == u"Styles")
                        SiMain().LogError(QStringLiteral("Styles exception: ") + What(e));
                    const QString row = QStringLiteral("%1 ID %2: %3")
                                            .arg(table, idField ? idField->AsString() : QStringLiteral("?"), What(e));
                    SiMain().LogError(QStringLiteral("tr export - row not saved, ") + row);
                    if (result.LostRows++ == 0)
                        result.FirstLostRow = row;
                }
            }
            package.CommitTrans();
        } catch (...) {
            try {
                package.CommitTrans();
            } catch (const std::exception &cleanup) {
                // The export's own error goes on to the caller; this only keeps the rows already written.
                LogErrorLine(QStringLiteral("TTrPackageExport.CopyTables commit after error"), What(cleanup));
            }
            throw;
        }
        if (m_cancelled)
            return;
    }
}

} // namespace qv
