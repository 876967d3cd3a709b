/*
 * Connects to project databases other than the open one and hands out datasets on them. The
 * single-file open routines all go through OpenOne; the import and referenced-project routines
 * then fill their datasets with OpenOn. Referenced projects live in ten slots, matched by position
 * to the rows of the open project's register and found later by the row's ID.
 * OpenReferencedProjects belongs before OpenReferencedTrProjects: it resets the slot IDs and
 * refreshes the project name from which the translation path is built. The open and close routines
 * log exceptions and return false instead of passing them on.
 */
#include "data/qv_dm2.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"

#include <QFileInfo>

namespace qv {

// The constructor does not set this pointer; whoever creates the module assigns it, and the
// destructor clears it.
Tdm2 *dm2 = nullptr;

namespace {

// Re-points a dataset that may still be open on another file, hence the close before the
// connection and text change. Exceptions pass to the caller, which logs them.
void OpenOn(DataSet &d, Connection &c, const QString &sql)
{
    d.Close();
    d.SetConnection(&c);
    d.SetCommandText(sql);
    d.Open();
}

} // namespace

// Keeps a reference to the first data module, which must therefore outlive this one.
Tdm2::Tdm2(Tdm &dm) : m_dm(dm)
{
    // The slots are allocated once and live as long as the module, so dataset pointers handed out
    // by the getters stay valid across a reopen, though their rows change.
    for (auto &s : m_slots)
        s = std::make_unique<Slot>();
    dsCommand.SetConnection(&db2);
}

Tdm2::~Tdm2()
{
    // Another instance may be the global one; its pointer is then left alone.
    if (dm2 == this)
        dm2 = nullptr;
}

// Puts the connection on a new file, giving up whatever it had open, and returns true only after a
// first query has succeeded. With warnOnlyWithTexts set, the warning about an exception depends on
// the interface texts being available.
bool Tdm2::OpenOne(Connection &c, const QString &fileName, const char *okLog, const char *routine, bool warnOnlyWithTexts)
{
    try {
        if (c.Connected()) {
            // The previous file's half-done work is dropped, not made permanent.
            try {
                if (c.InTransaction())
                    c.RollbackTrans();
            } catch (const std::exception &e) {
                // Closing drops the open transaction all the same; the failed rollback is only logged.
                LogErrorLine(QLatin1String(routine) + QStringLiteral(" rollback"), What(e));
            }
            c.Close();
        }
        // The old file is already closed here, so a missing file leaves the connection closed.
        // This message does not depend on warnOnlyWithTexts.
        if (!QFileInfo::exists(fileName)) {
            MessageBox(QStringLiteral("Shutdown - no database - ") + fileName, QString());
            return false;
        }
        c.Open(fileName, OpenMode::ReadWrite);
        // SQLite reads a file lazily, so opening one that is not a database can succeed. Reading
        // the schema table brings the error out here instead of in a later query.
        c.Execute(QStringLiteral("select count(*) from sqlite_master"));
        SiMain().LogMessage(QLatin1String(okLog));
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QLatin1String(routine) + QStringLiteral(" exception: ") + What(e));
        c.Close();
        // "Unknown" as the text of IDS_WARNING counts as having no texts to show; the log line
        // above is written either way.
        if (!warnOnlyWithTexts || LoadStrW(QStringLiteral("IDS_WARNING")) != u"Unknown")
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_OPEN_FAILED"), What(e), MB_OK | MB_ICONWARNING);
        return false;
    }
}

// Connects db2 only. No dataset is opened, and dsCommand has been bound to db2 since construction.
bool Tdm2::OpenProjectDatabase(const QString &fileName)
{
    return OpenOne(db2, fileName, "Export/Import Project opened successfully", "OpenProjectDatabase", true);
}

bool Tdm2::OpenImportProjectDatabase(const QString &fileName)
{
    if (!OpenOne(db3, fileName, "Import Project opened successfully", "OpenImportProjectDatabase", false))
        return false;
    // A query that fails here, for instance on a missing table, gives false although db3 is still
    // connected; the next OpenOne on db3 closes it.
    try {
        OpenOn(dsIT, db3, QStringLiteral("select * from Topics order by ParentID, Sequence"));
        OpenOn(dsIP, db3, QStringLiteral("select * from Popups order by Title"));
        OpenOn(dsILinks, db3, QStringLiteral("select * from Links order by LinkID"));
        OpenOn(dsICon, db3, QStringLiteral("select * from Conditions order by Condition"));
        OpenOn(dsIVar, db3, QStringLiteral("select * from Variables  order by Variable"));
        OpenOn(dsIK, db3, QStringLiteral("select * from Keys"));
        OpenOn(dsIKT, db3, QStringLiteral("select * from KeysTopics"));
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("OpenImportProjectDatabase exception: ") + What(e));
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_OPEN_FAILED"), What(e), MB_OK | MB_ICONWARNING);
        return false;
    }
}

// Works on db4 alone, so the import source on db3 and its datasets are not disturbed.
bool Tdm2::OpenTrImportProjectDatabase(const QString &fileName)
{
    if (!OpenOne(db4, fileName, "TR Import Project opened successfully", "OpenTrImportProjectDatabase", false))
        return false;
    try {
        OpenOn(dsTrIT, db4, QStringLiteral("select * from TranslatedTopics order by ParentID, Sequence"));
        OpenOn(dsTrIP, db4, QStringLiteral("select * from TranslatedPopups order by TranslatedTitle"));
        OpenOn(dsTrIVar, db4, QStringLiteral("select * from TranslatedVariables"));
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("OpenTrImportProjectDatabase exception: ") + What(e));
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_OPEN_FAILED"), What(e), MB_OK | MB_ICONWARNING);
        return false;
    }
}

// The caller owns the connection and passes the one to reuse, such as a slot's db or dbTr; an open
// transaction on it is rolled back.
bool Tdm2::OpenReferencedProjectDatabase(const QString &fileName, Connection &connection)
{
    return OpenOne(connection, fileName, "Referenced Project opened successfully", "OpenReferencedProjectDatabase", true);
}

// A project that is missing or cannot be opened is skipped and the result stays true. An exception
// elsewhere in the loop, such as a failed table query, ends it: later rows stay unopened and the
// result is false.
bool Tdm2::OpenReferencedProjects()
{
    SiMain().EnterMethod(QStringLiteral("dm2.OpenReferencedProjects"));
    bool result = true;
    try {
        CloseReferencedProjects();
        // Without this reset, a slot whose row is skipped below would still answer to the ID of an
        // earlier open.
        for (auto &s : m_slots)
            s->id = 0;
        DataSet &reg = m_dm.dsRegister;
        if (reg.Active()) {
            int n = 0;
            // A skipped row still uses up its slot, because continue runs the loop's increment. If
            // the first row's file is missing and the second row has ID 7, slot 0 keeps ID 0 and
            // slot 1 gets 7. Rows after the tenth are not opened.
            for (reg.First(); !reg.Eof() && n < kSlots; reg.Next(), ++n) {
                Slot &slot = *m_slots[size_t(n)];
                // The two path fields are joined as they stand, with no separator added.
                const QString file = reg.FieldByName(u"FolderPath").AsString() + reg.FieldByName(u"FolderPath2").AsString();
                SiMain().LogMessage(QStringLiteral("Opening Referenced Project: ") + file);
                if (!QFileInfo::exists(file)) {
                    MessageBox(QStringLiteral("The following Referenced Project was not found. This can cause problems compiling. You can "
                                              "change it or remove it from the Project Registry. ")
                                   + file,
                               LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
                    continue;
                }
                // Set before the open, so the getters find this slot even if the open fails; a
                // non-null dataset from them is no proof that it is open.
                slot.id = reg.FieldByName(u"ID").AsInteger();
                if (!OpenReferencedProjectDatabase(file, slot.db)) {
                    if (!BO_SILENT_REFERENCED)
                        MessageBox(QStringLiteral("The following Referenced Project could not be opened at this time. This can cause "
                                                  "problems compiling. ")
                                       + file,
                                   LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
                    continue;
                }
                // dsX is only borrowed to read the name and stays on the last slot's connection
                // afterwards.
                OpenOn(dsX, slot.db, QStringLiteral("select * from Project"));
                const QString name = dsX.FieldByName(u"Project").AsString();
                // The register is written only on a difference, here and for the two counts below.
                // With 120 topics registered and 118 found, the row is changed to 118; with equal
                // values it is not touched.
                if (reg.FieldByName(u"ReferencedProject").AsString() != name) {
                    reg.Edit();
                    reg.FieldByName(u"ReferencedProject").SetAsString(name);
                    reg.Post();
                }
                OpenOn(slot.dsRT, slot.db, QStringLiteral("select * from Topics order by ParentID, Sequence"));
                if (reg.FieldByName(u"AvailableTopics").AsInteger() != slot.dsRT.RecordCount()) {
                    reg.Edit();
                    reg.FieldByName(u"AvailableTopics").SetAsInteger(slot.dsRT.RecordCount());
                    reg.Post();
                }
                OpenOn(slot.dsRP, slot.db, QStringLiteral("select * from Popups order by Title"));
                if (reg.FieldByName(u"AvailablePopups").AsInteger() != slot.dsRP.RecordCount()) {
                    reg.Edit();
                    reg.FieldByName(u"AvailablePopups").SetAsInteger(slot.dsRP.RecordCount());
                    reg.Post();
                }
                OpenOn(slot.dsRL, slot.db, QStringLiteral("select * from Links order by LinkID"));
            }
        }
        SiMain().LogMessage(QStringLiteral("END of dm2.OpenReferencedProjects"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("OpenReferencedProjects exception: ") + What(e));
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_OPEN_FAILED"), What(e), MB_OK | MB_ICONWARNING);
        result = false;
    }
    SiMain().LeaveMethod(QStringLiteral("dm2.OpenReferencedProjects"));
    return result;
}

// Closes the connections but keeps the slot IDs, so lookups still find the slots. The first
// exception ends the loop and leaves the later slots as they were.
bool Tdm2::CloseReferencedProjects()
{
    try {
        for (auto &s : m_slots)
            s->db.Close();
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("CloseReferencedProjects exception: ") + What(e));
        return false;
    }
}

// Slot IDs are not reset here, since the project datasets are found through the same IDs.
bool Tdm2::OpenReferencedTrProjects(const QString &language)
{
    SiMain().EnterMethod(QStringLiteral("dm2.OpenReferencedTrProjects"));
    bool result = true;
    try {
        CloseReferencedTrProjects();
        DataSet &reg = m_dm.dsRegister;
        // The language becomes both a folder and part of a file name. With an invalid one nothing
        // is opened, yet the result is true.
        if (reg.Active() && Tdm::IsValidLanguageName(language)) {
            int n = 0;
            for (reg.First(); !reg.Eof() && n < kSlots; reg.Next(), ++n) {
                Slot &slot = *m_slots[size_t(n)];
                const QString projectFile = reg.FieldByName(u"FolderPath").AsString() + reg.FieldByName(u"FolderPath2").AsString();
                // For a project file in /docs/a, registered name Guide and language German, this
                // gives /docs/a/Translations/German/[Guide] German.mdb.
                const QString file = QFileInfo(projectFile).absolutePath() + QStringLiteral("/Translations/") + language + QStringLiteral("/[")
                    + reg.FieldByName(u"ReferencedProject").AsString() + QStringLiteral("] ") + language + QStringLiteral(".mdb");
                SiMain().LogMessage(QStringLiteral("Opening Referenced TR Project: ") + file);
                // A referenced project need not have this language, so a missing file is passed
                // over without a message.
                if (!QFileInfo::exists(file))
                    continue;
                // Needed even after OpenReferencedProjects, which leaves the ID at 0 when the
                // project file itself was not found.
                slot.id = reg.FieldByName(u"ID").AsInteger();
                if (OpenReferencedProjectDatabase(file, slot.dbTr)) {
                    OpenOn(slot.dsRTrT, slot.dbTr, QStringLiteral("select * from TranslatedTopics"));
                    OpenOn(slot.dsRTrP, slot.dbTr, QStringLiteral("select * from TranslatedPopups"));
                } else if (!BO_SILENT_REFERENCED) {
                    MessageBox(QStringLiteral("The following Referenced Translation Project could not be opened at this time. This can "
                                              "cause problems compiling. ")
                                   + file,
                               QString());
                }
            }
        }
        SiMain().LogMessage(QStringLiteral("END of dm2.OpenReferencedTrProjects"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("OpenReferencedTrProjects exception: ") + What(e));
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_OPEN_FAILED"), What(e), MB_OK | MB_ICONWARNING);
        result = false;
    }
    SiMain().LeaveMethod(QStringLiteral("dm2.OpenReferencedTrProjects"));
    return result;
}

bool Tdm2::CloseReferencedTrProjects()
{
    try {
        for (auto &s : m_slots)
            s->dbTr.Close();
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("CloseReferencedTrProjects exception: ") + What(e));
        return false;
    }
}

Tdm2::Slot *Tdm2::SlotOf(int registerId)
{
    // 0 marks an empty slot, so searching for it would return the first unused one.
    if (registerId == 0)
        return nullptr;
    for (auto &s : m_slots)
        if (s->id == registerId)
            return s.get();
    return nullptr;
}

// Gives the topics or the popups of a referenced project, or null when no slot has the ID. The
// slot keeps ownership of the dataset.
DataSet *Tdm2::GetReferencedDataSet(int registerId, bool topics)
{
    Slot *s = SlotOf(registerId);
    return s ? (topics ? &s->dsRT : &s->dsRP) : nullptr;
}

// A slot can be found here although its translation was missing, so the dataset may be closed.
DataSet *Tdm2::GetTrReferencedDataSet(int registerId, bool topics)
{
    Slot *s = SlotOf(registerId);
    return s ? (topics ? &s->dsRTrT : &s->dsRTrP) : nullptr;
}

DataSet *Tdm2::GetReferencedLinksDataSet(int registerId)
{
    Slot *s = SlotOf(registerId);
    return s ? &s->dsRL : nullptr;
}

} // namespace qv
