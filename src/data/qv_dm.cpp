/*
 * Sets up the project's datasets with their connections and queries, binds their event handlers
 * and offers lookups and small repairs on top of them. The constructor prepares the datasets
 * without opening them, and registers this module as the source for the shared LocateW until it is
 * destroyed or a newer module takes over. Translated tables can live in a second database, dbTr,
 * and the lookup picks the connection by table name. The PDF password is kept in a secrets file
 * under a key made from the project's path, and project-named files are kept inside the data
 * folder.
 */
#include "data/qv_dm.h"

#include "common/qv_Log.h"
#include "common/KxIni.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "platform/database/JetSql.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Paths.h"
#include "platform/system/Secrets.h"
#include "platform/system/SystemInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

namespace qv {

// While this is true, LocateW looks for translated tables in dbTr; when false, everything is
// looked up in db.
bool BO_SPLIT_TR = true;
bool BO_REFRESH_TR_REFERENCED = false;
bool BO_SILENT_REFERENCED = false;
Tdm *dm = nullptr;

namespace {
// The module whose datasets common's LocateW works on: the one created last.
Tdm *locateWModule = nullptr;
} // namespace

Tdm::Tdm(TDataHost &host) : m_host(host)
{
    for (Command *c : {&dsCommand, &dsDeleteTrLanguage})
        c->SetConnection(&db);
    dsDeleteTrLanguage.SetConnection(&dbTr);

    struct Def {
        DataSet *d;
        const char *sql;
    };
    const Def defs[] = {
        {&ds, "select * from Project"},
        {&dsT, "select * from Topics order by ParentID, Sequence"},
        {&dsTGeneric, "select * from Topics order by ParentID, Sequence"},
        {&dsVTDb, "select * from Topics order by ParentID, Sequence"},
        {&dsVtDbPopups, "select * from Topics order by ParentID, Sequence"},
        {&dsP, "select * from Popups order by Title"},
        {&dsPGeneric, "select * from Popups order by Title"},
        {&dsK, "select * from Keys order by ParentID, Sequence"},
        {&dsKT, "KeysTopics"},
        {&dsIPBFN, "KeysTopics"},
        {&qKT, "select * from KeysTopics where Keyword=:K"},
        {&qKTU, "select * from KeysTopics where ContextString=:CS"},
        {&qContents, "select * from KeysTopics where Keyword=:K"},
        {&dsLinks, "select * from Links order by LinkID"},
        {&dsStyles, "select * from Styles order by StyleName"},
        {&dsV, "select * from Variables  order by Variable"},
        {&dsW, "select * from Windows"},
        {&dsConditions, "select * from Conditions order by Condition"},
        {&dsStrings, "select * from Strings"},
        {&dsTasks, "select * from Tasks order by Done, Priority"},
        {&dsWeb, "select * from Website"},
        {&dsDoc, "select *  from Documentation"},
        {&dsPre, "select * from PreCompile"},
        {&dsImages, "select * from Images"},
        {&dsRegister, "select * from ProjectRegister"},
        {&dsMulti, "select * from Multi"},
        {&dsTr, "select * from TranslatedProject"},
        {&dsTrT, "select * from TranslatedTopics where TrLanguage=:X"},
        {&dsTrR, "select * from TranslatedRevisions where TrLanguage=:X"},
        {&dsTrP, "select * from TranslatedPopups"},
        {&dsTrK, "select * from TranslatedKeys"},
        {&dsTrKT, "select * from TranslatedKeysTopics"},
        {&dsTrWeb, "select * from TranslatedWebsite"},
        {&dsTrDoc, "select * from TranslatedDocumentation"},
        {&dsTrVar, "select * from TranslatedVariables"},
        {&dsTrStatus, "select * from TranslatedStatus"},
        {&dsTrW, "select * from TranslatedWindows"},
        {&dsTrSt, "select * from TranslatedStrings"},
    };
    // Every dataset listed above gets db here, the translated ones included; dsTrPre is set apart
    // below because it uses dbTr.
    for (const Def &d : defs) {
        d.d->SetConnection(&db);
        d.d->SetCommandText(QString::fromLatin1(d.sql));
    }
    dsTrPre.SetConnection(&dbTr);
    dsTrPre.SetCommandText(QStringLiteral("select * from TranslatedPreCompile"));
    // These are working datasets with a starting query only: LocateW, for one, gives dsFind a new
    // connection and text at each call.
    for (DataSet *w : {&dsX, &dsX2, &dsX3, &dsFind, &dsAddTopic, &dsAddKeyword, &dsMigImages}) {
        w->SetConnection(&db);
        w->SetCommandText(QStringLiteral("select * from Keys"));
    }
    for (DataSet *q : {&qGeneric, &qGeneric2, &qT, &qPNOTUSED})
        q->SetConnection(&db);
    dsP.SetFilter(QStringLiteral(" ( ParentID=0)"));
    dsStyles.SetFilter(QStringLiteral("DefaultStyle=False"));
    dsTrSt.SetAutoCalcFields(false);
    // The calculated field has to be declared before rows are calculated, since the handler bound
    // in BindHandlers looks it up by name.
    dsTasks.AddCalcField(QStringLiteral("OK"), FieldType::Integer);
    BindHandlers();
    // The form is user@machine. Two instances run by one user on one machine share it and differ
    // only in the process number stored next.
    AuthorIdentity = UserName() + QLatin1Char('@') + QSysInfo::machineHostName();
    InstanceProcessId = QCoreApplication::applicationPid();
    locateWModule = this;
    // The function reads BO_SPLIT_TR when it is called, so a later change of the flag counts. It
    // also holds this module's address, which is why the destructor has to withdraw it.
    SetLocateWSources([this] { return LocateWSources{&dsFind, &db, &dbTr, BO_SPLIT_TR}; });
}

// Only the module registered last withdraws the sources. Destroying an older one must not cut off
// a newer one that has replaced it.
Tdm::~Tdm()
{
    if (locateWModule == this) {
        SetLocateWSources({});
        locateWModule = nullptr;
    }
    if (dm == this)
        dm = nullptr;
}

void Tdm::BindHandlers()
{
    // Rows go into Strings and Tasks only through the commands that add them.
    dsStrings.BeforeInsert = [this](DataSet &) {
        // Throwing before the insert begins stops it, so a command that adds rows has to raise the
        // flag first.
        if (!boAllowStringsInsert)
            throw Abort();
    };
    dsTasks.BeforeInsert = [this](DataSet &) {
        if (!boAllowTaskInsert)
            throw Abort();
    };
    dsTasks.OnCalcFields = [](DataSet &d) { d.FieldByName(u"OK").SetAsInteger(d.FieldByName(u"Done").AsInteger()); };
    // The pages of the selected keyword always have the keywords of the selected page beside them.
    qKT.OnDataChange = [this](DataSet &d, Field *f) {
        // A call that names a field concerns one value of the row; only a call without a field
        // reruns the second query.
        if (f != nullptr)
            return;
        try {
            qKTU.Close();
            qKTU.SetCommandText(QStringLiteral("select * from KeysTopics where ContextString=:CS"));
            // With no row in qKT the parameter is an empty string, so qKTU is queried afresh
            // instead of still showing the previous page's keywords.
            qKTU.ParamByName(QStringLiteral("CS")).SetValue(d.IsEmpty() ? QString() : d.FieldByName(u"ContextString").AsString());
            qKTU.Open();
        } catch (const std::exception &e) {
            SiMain().LogError(QStringLiteral("srcQKTDataChange exception: ") + QString::fromUtf8(e.what()));
        }
    };
}

// The matching rows stay open in dsFind for the caller until the next lookup closes them.
// "TranslatedTopics" goes to dbTr when the split is on, while "TranslatedProject" stays in db
// although its name contains the same word.
bool Tdm::LocateW(const QString &table, const QString &column, const QVariant &value)
{
    const bool tr = table.contains(u"Translated", Qt::CaseInsensitive)
        && table.compare(u"TranslatedProject", Qt::CaseInsensitive) != 0;
    dsFind.Close();
    dsFind.SetConnection(tr && BO_SPLIT_TR ? &dbTr : &db);
    // Table and column names cannot be query parameters, so they are quoted into the text; the
    // value is bound as V and needs no quoting.
    dsFind.SetCommandText(QStringLiteral("select * from %1 where %2 = :V").arg(QuoteName(table), QuoteName(column)));
    dsFind.ParamByName(QStringLiteral("V")).SetValue(value);
    dsFind.Open();
    return !dsFind.IsEmpty();
}

// On true, qT is left open on the one row asked for, ready for the caller to use.
bool Tdm::GetTopicFromTable(int pageId)
{
    try {
        // qT may still hold an edit from its last use. It is posted before the query is replaced,
        // and cancelled when posting throws, so that the dataset can be closed and reused.
        if (qT.Active() && (qT.State() == DataSetState::Edit || qT.State() == DataSetState::Insert)) {
            try {
                qT.Post();
            } catch (const std::exception &) {
                qT.Cancel();
            }
        }
        qT.Close();
        qT.SetConnection(&db);
        qT.SetCommandText(QStringLiteral("SELECT * FROM Topics WHERE ID = :X"));
        qT.ParamByName(QStringLiteral("X")).SetValue(pageId);
        qT.Open();
        // IDs are expected to be unique, so any count but one, usually zero, is reported to the
        // user as a deleted topic.
        if (qT.RecordCount() != 1) {
            MessageBox(QStringLiteral("It appears that this Topic has been deleted by another user."), QString());
            SiMain().LogWarning(QStringLiteral("WARNING! This topic has been deleted by another user: %1").arg(pageId));
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EXCEPTION: GetTopicFromTable: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void Tdm::StripOutAnyWindowReferencesFromImportedWinHelpProjects()
{
    try {
        dsLinks.First();
        while (!dsLinks.Eof()) {
            const QString to = dsLinks.FieldByName(u"LinkToCS").AsString();
            // The text is cut at the first ">": "Intro>Main" leaves "Intro" in LinkToCS and puts
            // "Main" in Window. A converted link holds no ">" any more, so a second run passes it
            // by.
            const qsizetype gt = to.indexOf(u'>');
            if (gt >= 0) {
                dsLinks.Edit();
                dsLinks.FieldByName(u"LinkToCS").SetAsString(to.left(gt));
                dsLinks.FieldByName(u"Window").SetAsString(to.mid(gt + 1));
                dsLinks.Post();
            }
            dsLinks.Next();
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("StripOutAnyWindowReferencesFromImportedWinHelpProjects exception: ")
                          + QString::fromUtf8(e.what()));
    }
}

// The canonical path resolves links, so a project reached by two paths has one key. It is empty
// for a file that does not exist, hence the absolute path in that case. Moving the project changes
// its key, and the password is then not found under the new one.
QString Tdm::PdfPasswordKey(const QString &projectFile)
{
    const QFileInfo fi(projectFile);
    return QStringLiteral("pdf-password:") + (fi.exists() ? fi.canonicalFilePath() : fi.absoluteFilePath());
}

QString Tdm::GetPdfPassword() const
{
    // SecretsFile overrides the default place when set. SetPdfPassword chooses the same way, and
    // the two must agree or a saved password would not be read back.
    const SecretStore store(SecretsFile.isEmpty() ? SecretStore::DefaultPath() : SecretsFile);
    return store.Get(PdfPasswordKey(m_projectFile));
}

bool Tdm::SetPdfPassword(const QString &password)
{
    SecretStore store(SecretsFile.isEmpty() ? SecretStore::DefaultPath() : SecretsFile);
    // An empty password means removal. When Remove reports false, the call still succeeds if the
    // key is not there, as nothing was left to delete.
    return password.isEmpty() ? store.Remove(PdfPasswordKey(m_projectFile)) || !store.Contains(PdfPasswordKey(m_projectFile))
                              : store.Set(PdfPasswordKey(m_projectFile), password);
}

void Tdm::MovePdfPasswordToSecrets()
{
    try {
        if (!dsDoc.Active() || dsDoc.IsEmpty() || !dsDoc.FindField(u"PDFPassword"))
            return;
        const QString stored = dsDoc.FieldByName(u"PDFPassword").AsString();
        if (stored.isEmpty())
            return;
        // The column is emptied only once the secrets file holds the password.
        if (!SetPdfPassword(stored)) {
            SiMain().LogWarning(QStringLiteral("The PDF password could not be moved to the secrets file"));
            return;
        }
        // Should the edit or the post throw, the password stands in both places; the column is
        // still filled, so the next run stores it again and retries.
        dsDoc.Edit();
        dsDoc.FieldByName(u"PDFPassword").Clear();
        dsDoc.Post();
        SiMain().LogMessage(QStringLiteral("The PDF password was moved to the secrets file"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("MovePdfPasswordToSecrets exception: ") + QString::fromUtf8(e.what()));
    }
}

QString Tdm::ProjectSettingsFileName() const
{
    if (!m_host.kxIni || m_host.fldProject.isEmpty())
        return {};
    return ProjectNamedFile(QStringLiteral(".HelpSettings"));
}

// Joins the project's name and the suffix inside the data folder. The result is an empty string
// when the settings are absent or no path inside the folder can be formed, so callers have to test
// for it.
QString Tdm::ProjectNamedFile(const QString &suffix) const
{
    if (!m_host.kxIni)
        return {};
    const QString &folder = m_host.kxIni->CurrentProjectDataPath;
    if (const auto path = SafeJoin(folder, FileStemOfName(m_host.fldProject) + suffix))
        return *path;
    // completeBaseName drops only the last extension, so a project file "Guide.v2.abc" gives
    // "Guide.v2" as the replacement name.
    const QString own = QFileInfo(m_projectFile).completeBaseName();
    SiMain().LogWarning(QStringLiteral("The project name \"%1\" leads outside the project folder; \"%2\" names its files")
                            .arg(m_host.fldProject, own));
    // The replacement name passes the same check as the first one, and a refusal here ends in an
    // empty string.
    return SafeJoin(folder, own + suffix).value_or(QString());
}

} // namespace qv
