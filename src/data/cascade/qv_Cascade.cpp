#include "data/cascade/qv_Cascade.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/cascade/qv_CascadeRun.h"
#include "data/qv_DataHost.h"
#include "data/qv_ProjectFolders.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Paths.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

namespace qv {

bool UpdateIcons = false;
bool UpdateImages = false;
bool StringsPageReady = true;

namespace {

QString DatabaseName(Tdm &dm, const QString &language)
{
    return dm.TranslationDatabaseFile(language);
}

// Rolls back quietly: the run is already failing.
void RollBack(Connection &c)
{
    try {
        if (c.Connected() && c.InTransaction())
            c.RollbackTrans();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("RollbackTrans exception: ") + What(e));
    }
}

} // namespace

// ---------------- helpers of a run ----------------

TCascade::Run::Run(TCascade &o, Tdm &d, TCascadeChangeLog &l) : dm(d), owner(o), log(l) {}

void TCascade::Run::OpenTr(DataSet &d, const QString &table, const QString &order)
{
    d.Close();
    d.SetConnection(&dm.dbTr);
    d.SetCommandText(QStringLiteral("select * from ") + table + QStringLiteral(" where TrLanguage=:X") + order);
    d.ParamByName(QStringLiteral("X")).SetValue(language);
    d.Open();
}

void TCascade::Run::OpenBase(DataSet &d, const QString &sql)
{
    d.Close();
    d.SetConnection(&dm.db);
    d.SetCommandText(sql);
    d.Open();
}

void TCascade::Run::OpenOther(DataSet &d, const QString &table)
{
    d.Close();
    d.SetConnection(&other);
    d.SetCommandText(QStringLiteral("select * from ") + table);
    d.Open();
}

void TCascade::Run::OpenArea(DataSet &tr, DataSet &base, DataSet &oth, const QString &baseSql, const QString &trTable)
{
    OpenBase(base, baseSql);
    OpenTr(tr, trTable);
    if (!useBase)
        OpenOther(oth, trTable);
}

bool TCascade::Run::AddIfNew(DataSet &tr, DataSet &base, const std::function<void()> &insertRow, const QString &kind,
                             const QString &name, bool &changed)
{
    if (tr.Locate(QStringLiteral("ID"), base.FieldByName(u"ID").AsInteger()))
        return false;
    insertRow();
    log.Alert(QStringLiteral("    NEW! Added ") + kind + QStringLiteral(": ") + Q(name));
    changed = true;
    return true;
}

void TCascade::Run::AreaAdded(const QString &area)
{
    Diag(QStringLiteral("Added ") + area);
    log.Line(QStringLiteral("    Added ") + area);
}

void TCascade::Run::MarkChanged(DataSet &tr, bool &changed)
{
    tr.FieldByName(u"TrRevision").SetAsString(revision);
    changed = true;
    if (UpdateIcons)
        tr.FieldByName(u"StatusIndex").SetAsInteger(0);
}

void TCascade::Run::Append(DataSet &d, const QString &table)
{
    if (owner.BeforeInsert)
        owner.BeforeInsert(table);
    d.Append();
}

void TCascade::Run::Recount(const QString &table, const char *r, const char *a, const char *g)
{
    int counts[3] = {0, 0, 0};
    DataSet q(&dm.dbTr);
    q.SetCommandText(QStringLiteral("select StatusIndex, count(*) as N from ") + table
                     + QStringLiteral(" where TrLanguage=:X group by StatusIndex"));
    q.ParamByName(QStringLiteral("X")).SetValue(language);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const int s = q.FieldByName(u"StatusIndex").AsInteger();
        if (s >= 0 && s <= 2 && !q.FieldByName(u"StatusIndex").IsNull())
            counts[s] += q.FieldByName(u"N").AsInteger();
    }
    status.FieldByName(QLatin1String(r)).SetAsInteger(counts[0]);
    status.FieldByName(QLatin1String(a)).SetAsInteger(counts[1]);
    status.FieldByName(QLatin1String(g)).SetAsInteger(counts[2]);
}

void TCascade::Run::AreaHeading(const QString &heading)
{
    log.BlueLine();
    log.Line(heading);
}

void TCascade::Run::Summary(bool changed, bool untranslated, const QString &untranslatedLine, const QString &noChangesLine)
{
    if (untranslated)
        log.Line(untranslatedLine);
    else if (!changed)
        log.Line(noChangesLine);
}

QString TCascade::Run::Deletion(const QString &kind, const QString &name)
{
    return QStringLiteral("    DELETION! ") + kind + QLatin1Char(' ') + Q(name)
        + QStringLiteral(" has been deleted from the Translation as it no longer exists in the Base Language");
}

void CopyColumn(DataSet &to, const char *toName, DataSet &from, const char *fromName)
{
    Field *t = to.FindField(QLatin1String(toName));
    Field *f = from.FindField(QLatin1String(fromName));
    if (t && f)
        t->SetValue(f->Value());
}

bool SameValue(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty())
        || (a.typeId() == QMetaType::QByteArray && a.toByteArray().isEmpty());
    const bool bn = b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty())
        || (b.typeId() == QMetaType::QByteArray && b.toByteArray().isEmpty());
    if (an || bn)
        return an == bn;
    return a == b;
}

QString Text(DataSet &d, const char *name)
{
    Field *f = d.FindField(QLatin1String(name));
    return f ? f->AsString() : QString();
}

QSet<int> IdsOf(DataSet &d)
{
    QSet<int> ids;
    for (d.First(); !d.Eof(); d.Next())
        ids.insert(d.FieldByName(u"ID").AsInteger());
    return ids;
}

void Diag(const QString &text)
{
    SiMain().LogMessage(text);
}

bool Flag(DataSet &d, const char *name)
{
    Field *f = d.FindField(QLatin1String(name));
    return f && f->AsBoolean();
}

// ---------------- the run ----------------

TCascade::TCascade(Tdm &dm) : m_dm(dm) {}
TCascade::~TCascade() = default;

bool TCascade::CascadeTrChangesSPLIT(const QString &Language, const QString &Revision, const QString &OtherLanguage,
                                     bool UseBaseLanguage, const QString &LID)
{
    Tdm &dm = m_dm;
    TDataHost &host = dm.Host();
    const QString entry = QStringLiteral("dm.CascadeTrChangesSPLIT for: ") + Language + QStringLiteral(", Revision: ") + Revision;
    SiMain().EnterMethod(entry);
    const QString shownLanguage = host.fldTrLanguage;
    BusyCursor busy;

    if (!Tdm::IsValidLanguageName(Language) || (!UseBaseLanguage && !OtherLanguage.isEmpty() && !Tdm::IsValidLanguageName(OtherLanguage))) {
        // No other language chosen at all is told below as the other language that does not exist.
        MessageBox(QStringLiteral("The language name is not valid: ") + (UseBaseLanguage ? Language : OtherLanguage), QString());
        SiMain().LeaveMethod(entry);
        return false;
    }

    Run run(*this, dm, m_log);
    run.language = Language;
    run.revision = Revision.left(5);
    run.otherLanguage = OtherLanguage;
    run.useBase = UseBaseLanguage;
    run.lid = LID;

    if (!UseBaseLanguage) {
        const QString otherFile = DatabaseName(dm, OtherLanguage);
        if (!QFileInfo::exists(otherFile)) {
            MessageBox(QStringLiteral("The other Translation language does not exist, so you cannot use it as a base for this "
                                      "translation. \r")
                           + otherFile,
                       QString());
            SiMain().LeaveMethod(entry);
            return false;
        }
        try {
            run.other.Open(otherFile, OpenMode::ReadOnly);
        } catch (const std::exception &e) {
            SiMain().LogError(QStringLiteral("OpenTrImportProjectDatabase exception: ") + What(e));
            MessageBox(QStringLiteral("The other Translation language could not be opened, so you cannot use it as a base for "
                                      "this translation. \r")
                           + otherFile,
                       QString());
            SiMain().LeaveMethod(entry);
            return false;
        }
        // Up to date: every page that gets a translation has one in the other language, and
        // it has none of pages since deleted. Row counts alone would always differ for
        // projects with index-only pages or popups without a context string.
        auto ids = [](Connection &c, const char *sql) {
            QSet<int> out;
            DataSet q(&c);
            q.SetCommandText(QLatin1String(sql));
            q.Open();
            for (q.First(); !q.Eof(); q.Next())
                out.insert(q.Fields(0).AsInteger());
            return out;
        };
        bool upToDate = false;
        try {
            const QSet<int> otherTopics = ids(run.other, "select ID from TranslatedTopics");
            const QSet<int> otherPopups = ids(run.other, "select ID from TranslatedPopups");
            upToDate = otherTopics.contains(ids(dm.db, "select ID from Topics where PageType IS NULL OR PageType <> 'I'"))
                && ids(dm.db, "select ID from Topics").contains(otherTopics)
                && otherPopups.contains(ids(dm.db, "select ID from Popups where ContextString <> ''"))
                && ids(dm.db, "select ID from Popups").contains(otherPopups);
        } catch (const std::exception &e) {
            SiMain().LogError(QStringLiteral("dm.CascadeTrChangesSPLIT exception: ") + What(e));
        }
        if (!upToDate) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_OTHER_LANGUAGE_AS_BASE_IS_OUT_OF_DATE"), OtherLanguage,
                           MB_OK | MB_ICONWARNING);
            SiMain().LeaveMethod(entry);
            return false;
        }
    }

    TfrmProgress progress;
    progress.SetTitle(LoadStrWDef(QStringLiteral("IDS_CASCADING"), QStringLiteral("Cascading...")));
    progress.labStatus->setText(LoadStrWDef(QStringLiteral("IDS_SAVING_CHANGES"), QStringLiteral("Saving changes...")));
    progress.show();
    progress.raise();
    ProcessMessages();
    auto setStatus = [&](const QString &key, const QString &def) { progress.labStatus->setText(LoadStrWDef(key, def)); };

    const QString file = DatabaseName(dm, Language);
    SiMain().LogMessage(QStringLiteral("Path=") + file);
    bool created = false;
    if (!QFileInfo::exists(file)) {
        SiMain().LogMessage(QStringLiteral("Creating Folder..."));
        QDir().mkpath(QFileInfo(file).absolutePath());
        SiMain().LogMessage(QStringLiteral("Copying Master Database"));
        TIniSettings &ini = *host.kxIni;
        QString templ = ini.DirTemplates.isEmpty() ? QString() : QDir(ini.DirTemplates).filePath(QStringLiteral("TrMaster.mdb"));
        const QString shipped = ProgramFolder() + QStringLiteral("/Templates/TrMaster.mdb");
        if (!QFileInfo::exists(templ) && QFileInfo::exists(shipped)) {
            if (ini.DirTemplates.isEmpty() || !QDir().mkpath(ini.DirTemplates) || !FileCopy(shipped, templ))
                templ = shipped;
        }
        if (!QFileInfo::exists(templ)) {
            MessageBox(QStringLiteral("The TrMaster.mdb file was not found. It should be in the Templates directory. Please "
                                      "re-install or contact support for a replacement. Thank you"),
                       QString());
            SiMain().LeaveMethod(entry);
            return false;
        }
        if (!FileCopy(templ, file)) {
            MessageBox(QStringLiteral("The translation database could not be created: ") + file, QString());
            SiMain().LeaveMethod(entry);
            return false;
        }
        QFile(file).setPermissions(QFile(file).permissions() | QFileDevice::WriteOwner);
        created = true;
        SiMain().LogMessage(QStringLiteral("TrMaster.mdb copied, opening TranslationDatabase..."));
        ProcessMessages();
        if (!dm.OpenTranslationDatabase(file)) {
            QFile::remove(file);
            SiMain().LeaveMethod(entry);
            return false;
        }
        try {
            SiMain().LogMessage(QStringLiteral("Now adding basic info to CheckProject table."));
            DataSet cp(&dm.dbTr);
            cp.SetCommandText(QStringLiteral("select * from CheckProject"));
            cp.Open();
            if (cp.IsEmpty())
                cp.Append();
            else
                cp.Edit();
            cp.FieldByName(u"Project").SetAsString(dm.ds.Active() ? dm.ds.FieldByName(u"Project").AsString() : host.fldProject);
            cp.FieldByName(u"Language").SetAsString(Language);
            cp.Post();
        } catch (const std::exception &e) {
            SiMain().LogError(QStringLiteral("dm.CascadeTrChangesSPLIT exception: ") + What(e));
            dm.dbTr.Close();
            QFile::remove(file);
            MessageBox(QStringLiteral("The translation database could not be created: ") + What(e), QString());
            SiMain().LeaveMethod(entry);
            return false;
        }
    } else if (!dm.dbTr.Connected() || QFileInfo(dm.dbTr.FileName()) != QFileInfo(file)) {
        if (!dm.OpenTranslationDatabase(file)) {
            SiMain().LeaveMethod(entry);
            return false;
        }
    }

    SiMain().LogMessage(QStringLiteral("Clearing Log."));
    m_log.Clear();
    StringsPageReady = false;

    bool ok = true;
    bool stopped = false;
    QString failure;
    DataSet revisionRow;
    try {
        dm.db.BeginTrans();
        dm.dbTr.BeginTrans();

        run.OpenTr(revisionRow, QStringLiteral("TranslatedRevisions"));
        bool found = false;
        for (revisionRow.First(); !revisionRow.Eof(); revisionRow.Next())
            if (revisionRow.FieldByName(u"TrRevision").AsString() == run.revision) {
                found = true;
                break;
            }
        if (found) {
            revisionRow.Edit();
            revisionRow.FieldByName(u"ModifiedDateTime").SetAsDateTime(QDateTime::currentDateTime());
            SiMain().LogMessage(QStringLiteral("Updating existing Revision"));
        } else {
            run.Append(revisionRow, QStringLiteral("TranslatedRevisions"));
            revisionRow.FieldByName(u"TrLanguage").SetAsString(Language);
            revisionRow.FieldByName(u"TrRevision").SetAsString(run.revision);
            revisionRow.FieldByName(u"Added").SetAsDateTime(QDateTime::currentDateTime());
            SiMain().LogMessage(QStringLiteral("Adding New Language! Revision"));
        }
        revisionRow.Post();

        run.OpenTr(run.status, QStringLiteral("TranslatedStatus"));
        if (run.status.IsEmpty()) {
            run.Append(run.status, QStringLiteral("TranslatedStatus"));
            run.status.FieldByName(u"TrLanguage").SetAsString(Language);
            run.status.Post();
        }
        run.status.Edit();

        setStatus(QStringLiteral("IDS_CASCADING_PROJECT_DATA"), QStringLiteral("Cascading Project data..."));
        {
            DataSet tp(&dm.db);
            tp.SetCommandText(QStringLiteral("select * from TranslatedProject where TrLanguage=:X"));
            tp.ParamByName(QStringLiteral("X")).SetValue(Language);
            tp.Open();
            run.existing = !tp.IsEmpty();
        }
        const QString now = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) + QLatin1Char(' ')
            + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        const QString title = run.existing ? LoadStrWDef(QStringLiteral("IDS_CASCADING_CHANGES"), QStringLiteral("Cascading Changes"))
                                           : LoadStrWDef(QStringLiteral("IDS_CREATING_NEW_TRANSLATION"),
                                                         QStringLiteral("Creating New Translation"));
        m_log.Line(title + QStringLiteral(". Language=[") + Language + QStringLiteral("] Revision=[") + run.revision
                   + QStringLiteral("] ") + now);
        if (!UseBaseLanguage)
            m_log.Line(QStringLiteral("Using the \"") + OtherLanguage + QStringLiteral("\" Translation as the Base Language"));
        m_log.BlueLine();

        run.ProjectData();
        run.Windows();
        ForceMemoryFreedom();
        run.AreaHeading(QStringLiteral("Topics"));
        run.Topics();
        ForceMemoryFreedom();
        run.AreaHeading(QStringLiteral("Popups"));
        run.Popups();
        ForceMemoryFreedom();
        run.AreaHeading(QStringLiteral("Index"));
        run.Index();
        run.KeysTopics();
        run.AreaHeading(QStringLiteral("Documentation"));
        setStatus(QStringLiteral("IDS_CASCADING_DOCUMENTATION"), QStringLiteral("Cascading Documentation..."));
        run.Documentation();
        run.AreaHeading(QStringLiteral("Website"));
        setStatus(QStringLiteral("IDS_CASCADING_WEBSITE"), QStringLiteral("Cascading Website..."));
        run.Website();
        run.AreaHeading(QStringLiteral("Variables"));
        run.Variables();
        run.AreaHeading(QStringLiteral("Strings"));
        run.Strings();

        run.status.Post();
        // The change log belongs to the same transaction as the rows it describes.
        m_log.BlueLine();
        const QString base = host.kxIni->CurrentProjectDataPath;
        SiMain().LogMessage(QStringLiteral("Creating Tr Project Dirs. Base=") + base);
        const QString trFolder = base + QStringLiteral("Translations");
        if (!QDir(trFolder).exists()) {
            MakeProjectFolder(base, QStringLiteral("Translations"));
            m_log.Line(QStringLiteral("Folders created: ") + trFolder);
        }
        const QString langFolder = SafeJoinOrThrow(trFolder, Language);
        // Marked as the program's, so that deleting the project takes them along.
        for (const char *sub : {"WinHelp", "Images", "HtmlHelp", "Documents"})
            MakeProjectFolder(base, QStringLiteral("Translations/") + Language + QLatin1Char('/') + QLatin1String(sub));
        setStatus(QStringLiteral("IDS_CASCADING_IMAGES"), QStringLiteral("Cascading Images"));
        m_log.Line(QStringLiteral("Images"));
        run.Images(langFolder + QStringLiteral("/Images"));

        revisionRow.Edit();
        revisionRow.FieldByName(u"Log").SetAsBytes(m_log.SaveRVF());
        revisionRow.Post();
        revisionRow.Close();

        SiMain().LogMessage(QStringLiteral("Commiting"));
        dm.dbTr.CommitTrans();
        dm.db.CommitTrans();
        ForceMemoryFreedom();
        StringsPageReady = true;
    } catch (const CascadeStop &) {
        ok = false;
        stopped = true;
    } catch (const std::exception &e) {
        ok = false;
        failure = What(e);
        SiMain().LogError(QStringLiteral("dm.CascadeTrChangesSPLIT -A- exception: ") + failure);
    }
    if (!ok) {
        revisionRow.Close();
        run.status.Close();
        RollBack(dm.dbTr);
        RollBack(dm.db);
        LogMessage(QStringLiteral("Rolled Back Transaction"));
        if (created) {
            // Nothing of a language whose first run failed stays behind.
            dm.dbTr.Close();
            QFile::remove(file);
        }
        if (!failure.isEmpty())
            MessageBox(QStringLiteral("Cascading the changes into the ") + Language
                           + QStringLiteral(" translation failed, and nothing was changed: ") + failure,
                       QString());
        if ((stopped || created) && !shownLanguage.isEmpty())
            dm.LoadTranslationLanguage(shownLanguage);
    }
    try {
        if (dm.dsTr.Active())
            dm.dsTr.Requery();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("dm.CascadeTrChangesSPLIT exception: ") + What(e));
    }
    if (dm2)
        dm2->CloseReferencedTrProjects();
    run.other.Close();
    SiMain().LeaveMethod(entry);
    return ok;
}

} // namespace qv
