// Translation languages: opening a language's database, loading it into the translation
// side, deleting it, and splitting an old project's translations into databases of their own.
#include "data/qv_dm.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_ProjectFolders.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm2.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Paths.h"
#include "platform/system/Exception.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace qv {

namespace {

// The data set is closed first because its connection and query are about to be replaced. The SQL
// has to contain the parameter :X; binding the language there keeps quotes in a name from breaking
// the statement.
void OpenWithLanguage(DataSet &d, Connection *c, const QString &sql, const QString &language)
{
    d.Close();
    d.SetConnection(c);
    d.SetCommandText(sql);
    d.ParamByName(QStringLiteral("X")).SetValue(language);
    d.Open();
}

// The per-language tables of old projects, in the order they are copied and dropped.
const char *const kOldTables[] = {"TranslatedTopics",     "TranslatedPopups",    "TranslatedRevisions",
                                  "TranslatedStatus",     "TranslatedWindows",   "TranslatedKeys",
                                  "TranslatedKeysTopics", "TranslatedDocumentation", "TranslatedWebsite",
                                  "TranslatedVariables",  "TranslatedStrings"};

} // namespace

// A language name becomes both a folder name and part of a file name, so it must stay a single
// path component. "French" passes; "a/b", "C:", "..", a blank name and a name with a tab in it are
// refused.
bool Tdm::IsValidLanguageName(const QString &language)
{
    if (language.trimmed().isEmpty() || language == u"." || language == u"..")
        return false;
    for (QChar c : language)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32)
            return false;
    return true;
}

// For project "Guide" and language "French" the relative name is "Translations/French/[Guide]
// French.mdb". The project name comes from the open project record, or from the host's field while
// `ds` is closed. A name that SafeJoin refuses gives an empty string, which the callers' existence
// tests treat as a file that is not there.
QString Tdm::TranslationDatabaseFile(const QString &language) const
{
    const QString project =
        FileStemOfName(ds.Active() ? const_cast<DataSet &>(ds).FieldByName(u"Project").AsString() : m_host.fldProject);
    const QString name = QStringLiteral("Translations/") + language + QStringLiteral("/[") + project + QStringLiteral("] ")
        + language + QStringLiteral(".mdb");
    // Both names come from project data; neither may lead out of the project's folder.
    if (const auto path = SafeJoin(m_host.kxIni->CurrentProjectDataPath, name))
        return *path;
    SiMain().LogWarning(QStringLiteral("The translation file name \"%1\" leads outside the project folder").arg(name));
    return {};
}

// Moves the shared connection `dbTr` to another language's file. Failures are shown to the user
// here, so a caller that gets false need only stop or clean up. `m_trFile` is assigned as the last
// step and therefore changes only after a successful open.
bool Tdm::OpenTranslationDatabase(const QString &fileName)
{
    try {
        if (dbTr.Connected()) {
            // Half-done work of the previous language is not made permanent by switching.
            try {
                if (dbTr.InTransaction())
                    dbTr.RollbackTrans();
            } catch (const std::exception &e) {
                // Closing drops the open transaction all the same; the failed rollback is only logged.
                LogErrorLine(QStringLiteral("Tdm.OpenTranslationDatabase rollback"), What(e));
            }
            dbTr.Close();
        }
        // The previous language is already closed at this point, so a missing file leaves `dbTr`
        // without any database.
        if (!QFileInfo::exists(fileName)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_PROJECT_NOT_FOUND"), fileName, MB_OK | MB_ICONWARNING);
            return false;
        }
        dbTr.Open(fileName, OpenMode::ReadWrite);
        // SQLite does not read a file's contents when it is opened. This small query forces a
        // read, so a file that is no database fails here, inside this try block, and not at some
        // later query.
        dbTr.Execute(QStringLiteral("select count(*) from sqlite_master"));
        SiMain().LogMessage(QStringLiteral("Translation Project Database [") + fileName + QStringLiteral("] opened successfully"));
        TellUndoneChange(dbTr);
        // The data sets are only closed and pointed at `dbTr` here. They get their queries later,
        // when LoadTranslationLanguage opens each one for its language.
        for (DataSet *d : {&dsTrT, &dsTrK, &dsTrR, &dsTrP, &dsTrWeb, &dsTrDoc, &dsTrVar, &dsTrStatus, &dsTrKT, &dsTrSt, &dsTrW}) {
            d->Close();
            d->SetConnection(&dbTr);
        }
        m_trFile = fileName;
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("dm OpenTranslationDatabase exception: ") + What(e));
        // An error after the open, for instance from the test query, must not leave the connection
        // on a file that was reported as failed.
        dbTr.Close();
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_OPEN_FAILED"), What(e), MB_OK | MB_ICONWARNING);
        return false;
    }
}

// Prepares the folders, selects the connection, opens the translation data sets on it and then
// lets the host fill its lists from them. An empty language unloads the translation side instead.
// There is no return value: exceptions are logged and shown here, and `TranslationLoaded` is
// raised only once the host has been filled.
void Tdm::LoadTranslationLanguage(const QString &language)
{
    const QString block = QStringLiteral("BEGIN LoadTranslationLanguage :") + language;
    SiMain().LogSeparator();
    SiMain().EnterMethod(block);
    bool panel = m_host.TranslationsTabShown();
    if (panel)
        m_host.ShowMessagePanel(LoadStrW(QStringLiteral("IDS_LOADING_TRANSLATION_LANGUAGE")));
    // A load that ends early does not leave the panel standing.
    struct PanelGuard {
        TDataHost &host;
        // A reference, so that clearing `panel` at the end of a complete load also disarms the
        // guard, and the panel is not hidden a second time.
        bool &shown;
        ~PanelGuard()
        {
            if (shown)
                host.HideMessagePanel();
        }
    } panelGuard{m_host, panel};
    try {
        m_host.TranslationsEnabled = true;
        // The name is tested before any path is built from it. An empty name is let through
        // because it stands for unloading.
        if (!language.isEmpty() && !IsValidLanguageName(language))
            throw Exception(QStringLiteral("\"%1\" is not a valid translation language name").arg(language));
        TIniSettings &ini = *m_host.kxIni;
        if (!language.isEmpty()) {
            // "Translations/" is appended without a separator, so `CurrentProjectDataPath` has to
            // end in one.
            ini.CurrentTrProjectDataPath = ini.CurrentProjectDataPath + QStringLiteral("Translations/") + language;
            ini.DirTrWinHelp = ini.CurrentTrProjectDataPath + QStringLiteral("/WinHelp");
            ini.DirTrSharedImages = ini.CurrentTrProjectDataPath + QStringLiteral("/Images");
            ini.DirTrHtmlHelp = ini.CurrentTrProjectDataPath + QStringLiteral("/HtmlHelp");
            ini.DirTrDoc = ini.CurrentTrProjectDataPath + QStringLiteral("/Documents");
            ini.DirTrWeb = ini.CurrentTrProjectDataPath + QStringLiteral("/Website");
            ini.DirTrPDF = ini.CurrentTrProjectDataPath + QStringLiteral("/PDF");
            for (const char *f : {"WinHelp", "Images", "HtmlHelp", "Documents", "Website", "Website/Images", "PDF"})
                MakeProjectFolder(ini.CurrentProjectDataPath, QStringLiteral("Translations/") + language + u'/' + QLatin1String(f));
        }
        m_host.LoadTrControls();
        // Lowered before the editors are cleared and raised again after LoadTranslationSide, so
        // the returns in between leave the side marked as not loaded.
        m_host.TranslationLoaded = false;
        m_host.ClearTranslationEditors();
        m_host.fldTrTitle.clear();
        // Unloading branches off only here, after the editors and the title have been cleared,
        // because both cases need that.
        if (language.isEmpty()) {
            m_host.ClearTranslationSide();
            m_host.TranslationsEnabled = false;
            SiMain().LogMessage(QStringLiteral("No language to load"));
            SiMain().LeaveMethod(QStringLiteral("END LoadTranslationLanguage :") + language);
            return;
        }
        SiMain().LogMessage(QStringLiteral("Loading TrProject"));
        // Puts `dsTr` on the row of this language; the project properties further down are read
        // from the current row.
        dsTr.Locate(QStringLiteral("TrLanguage"), language);
        // Translated tables live either in the main project database or, with BO_SPLIT_TR, in the
        // language's own file. The queries on them below go through `trc`, so the rest of the load
        // need not know which case applies.
        Connection *trc = &db;
        if (BO_SPLIT_TR) {
            const QString file = TranslationDatabaseFile(language);
            SiMain().LogMessage(QStringLiteral("Calling: OpenTranslationDatabase for - ") + file);
            // Tested ahead of OpenTranslationDatabase because that method closes the current
            // database before it looks for the new file. The empty path of a refused name ends up
            // here as well.
            if (!QFileInfo::exists(file)) {
                WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_PROJECT_NOT_FOUND"), file, MB_OK | MB_ICONWARNING);
                SiMain().LeaveMethod(QStringLiteral("END LoadTranslationLanguage :") + language);
                return;
            }
            if (!OpenTranslationDatabase(file)) {
                SiMain().LeaveMethod(QStringLiteral("END LoadTranslationLanguage :") + language);
                return;
            }
            if (!ini.IniFile.isEmpty())
                WriteIniString(ini.IniFile, QStringLiteral("Settings"), QStringLiteral("LastTranslationLanguageFile"), file);
            trc = &dbTr;
        }
        SiMain().LogMessage(QStringLiteral("Loading TrStatus"));
        OpenWithLanguage(dsTrStatus, trc, QStringLiteral("select * from TranslatedStatus where TrLanguage=:X"), language);
        SiMain().LogMessage(QStringLiteral("Enabling options"));
        // Values shorter than two characters count as not set and become "Yes"; a stored "No" has
        // exactly two and is kept. The loop relies on the property numbers from TrOfferVariables
        // to TrOfferDocumentation being consecutive.
        for (int n = pp::TrOfferVariables; n <= pp::TrOfferDocumentation; ++n)
            if (m_host.GetProjectProperty(n).size() < 2)
                m_host.SetProjectProperty(n, QStringLiteral("Yes"));

        TPropertyStore &trp = m_host.Props.rvTrProperties;
        trp.Clear();
        // Locate may have found nothing and left another language's row current, so the name is
        // compared, ignoring case, before the properties are taken. Without a match the store
        // stays empty.
        if (dsTr.Active() && !dsTr.IsEmpty()
            && dsTr.FieldByName(u"TrLanguage").AsString().compare(language, Qt::CaseInsensitive) == 0)
            trp.LoadFromUtf16(dsTr.FieldByName(u"Properties").AsBytes());
        // The snapshot is taken between loading and repairing, so it holds the items as they were
        // stored. Resetting the modified flag afterwards keeps the repair itself from looking like
        // an edit by the user.
        m_host.Props.StoredTrProjectItems = trp.Items();
        trp.RepairLineBreakGlyphs();
        trp.SetModified(false);

        SiMain().LogMessage(QStringLiteral("Opening Translation Windows table"));
        OpenWithLanguage(dsTrW, trc, QStringLiteral("select * from TranslatedWindows where TrLanguage=:X order by ID"), language);
        SiMain().LogMessage(QStringLiteral("Opening Translation Topics table"));
        OpenWithLanguage(dsTrT, trc, QStringLiteral("select * from TranslatedTopics where TrLanguage=:X order by ParentID, Sequence"), language);
        CheckTrTopicTableStructure();
        SiMain().LogMessage(QStringLiteral("  Total Topics=%1").arg(dsTrT.RecordCount()));
        // A null in the first row triggers one UPDATE that covers the null rows of the whole
        // table, whatever their language. The data set was filled before that statement ran, so it
        // is closed and reopened to show the zeros.
        if (!dsTrT.IsEmpty() && dsTrT.FieldByName(u"ReferencedProject").IsNull()) {
            SiMain().LogMessage(QStringLiteral("TRANSLATION ReferencedProject Fields need to be set to ZERO"));
            trc->Execute(QStringLiteral("UPDATE TranslatedTopics SET ReferencedProject = 0 WHERE ReferencedProject IS NULL"));
            dsTrT.Close();
            dsTrT.Open();
        }
        OpenWithLanguage(dsTrP, trc, QStringLiteral("select * from TranslatedPopups where TrLanguage=:X order by OriginalTitle"), language);
        // Has to follow the opening of both topics and popups, since it walks through and edits
        // both data sets.
        UpdateReferencedPagesInTranslationLanguage(language);
        m_host.CurrentTrTopicID = m_host.CurrentTrPopupID = -1;
        SiMain().LogMessage(QStringLiteral("Opening Translation Keys table"));
        OpenWithLanguage(dsTrK, trc, QStringLiteral("select * from TranslatedKeys where TrLanguage=:X order by ParentID, Sequence"), language);
        dsTrK.SetSort(QStringLiteral("ParentID, Sequence"));
        OpenWithLanguage(dsTrKT, trc, QStringLiteral("select * from TranslatedKeysTopics where TrLanguage=:X"), language);
        OpenWithLanguage(dsTrDoc, trc, QStringLiteral("select * from TranslatedDocumentation where TrLanguage=:X"), language);
        OpenWithLanguage(dsTrWeb, trc, QStringLiteral("select * from TranslatedWebsite where TrLanguage=:X"), language);
        OpenWithLanguage(dsTrVar, trc, QStringLiteral("select * from TranslatedVariables where TrLanguage=:X"), language);
        SiMain().LogMessage(QStringLiteral("Opening Project Strings table"));
        // The Strings table is read from the main database in either mode, which is why this data
        // set uses `db` and not `trc`.
        dsStrings.Close();
        dsStrings.SetConnection(&db);
        dsStrings.SetCommandText(QStringLiteral("select * from Strings order by StringID"));
        dsStrings.Open();
        SiMain().LogMessage(QStringLiteral("db"));
        CheckTrStringsTableStructure();
        SiMain().LogMessage(QStringLiteral("Opening Translation Strings table"));
        OpenWithLanguage(dsTrSt, trc, QStringLiteral("select * from TranslatedStrings where TrLanguage=:X order by StringID"), language);
        const int size = dsTrSt.FieldByName(u"TranslatedString").Size();
        SiMain().LogMessage(QStringLiteral("TranslatedString FieldSize=%1").arg(size));
        // A field of 50 characters is widened to 255. The data set is closed while the table is
        // altered and reopened whether or not that worked; a failure is only logged and the load
        // goes on with the field as it is.
        if (size == 50) {
            SiMain().LogMessage(QStringLiteral("Altering Field Size"));
            dsTrSt.Close();
            try {
                trc->Execute(QStringLiteral("ALTER TABLE TranslatedStrings ALTER COLUMN TranslatedString TEXT(255)"));
            } catch (const std::exception &e) {
                SiMain().LogError(QStringLiteral("ALTER TABLE TranslatedStrings to 255 exception: ") + What(e));
            }
            dsTrSt.Open();
        }
        if (!dsTrStatus.IsEmpty()) {
            // Counts this language's strings by status: 0 goes to StringsR, 1 to StringsA and 2 to
            // StringsG. Statuses 0, 0, 2 and 5 give 2, 0 and 1, since the 5 is outside the range
            // and would otherwise index past the array.
            int counts[3] = {0, 0, 0};
            for (dsTrSt.First(); !dsTrSt.Eof(); dsTrSt.Next()) {
                const int s = dsTrSt.FieldByName(u"StatusIndex").AsInteger();
                if (s >= 0 && s <= 2)
                    ++counts[s];
            }
            // The count left the cursor at the end; it goes back to the first string before the
            // host fills its lists.
            dsTrSt.First();
            dsTrStatus.Edit();
            dsTrStatus.FieldByName(u"StringsR").SetAsInteger(counts[0]);
            dsTrStatus.FieldByName(u"StringsA").SetAsInteger(counts[1]);
            dsTrStatus.FieldByName(u"StringsG").SetAsInteger(counts[2]);
            dsTrStatus.Post();
        }
        OpenWithLanguage(dsTrR, trc, QStringLiteral("select * from TranslatedRevisions where TrLanguage=:X"), language);
        // The lists and pages are filled for the language being loaded.
        m_host.fldTrLanguage = language;
        m_host.LoadTranslationSide();
        m_host.UpdateTrStatusIcons();
        m_host.TranslationLoaded = true;

        SiMain().LogMessage(QStringLiteral(" tbl TrPreCompile"));
        // This table is read without a language condition, so OpenWithLanguage does not fit. The
        // lambda is shared by the first attempt and by the retry after the table has been created.
        auto openPre = [&] {
            dsTrPre.Close();
            dsTrPre.SetConnection(trc);
            dsTrPre.SetCommandText(QStringLiteral("select * from TranslatedPreCompile order by PageID"));
            dsTrPre.Open();
            dsTrPre.SetSort(QStringLiteral("PageID"));
        };
        // A failed open is taken to mean that the table does not exist yet. It is then built with
        // PageID, a content and a Modified column for each of six outputs, and the primary key: 1
        // + 12 + 1 = 14 statements. If that fails too, the error is logged and the language still
        // loads.
        try {
            openPre();
        } catch (const std::exception &e) {
            SiMain().LogMessage(QStringLiteral("dsPre exception: ") + What(e));
            try {
                QStringList st{QStringLiteral("CREATE TABLE TranslatedPreCompile (PageID TEXT(20))")};
                for (const char *c : {"PDF", "RTF", "Printable", "WinHelp", "Web", "CHM"}) {
                    st << QStringLiteral("ALTER TABLE TranslatedPreCompile ADD COLUMN %1 OleObject").arg(QLatin1String(c));
                    st << QStringLiteral("ALTER TABLE TranslatedPreCompile ADD COLUMN %1Modified DateTime").arg(QLatin1String(c));
                }
                st << QStringLiteral("ALTER TABLE TranslatedPreCompile ADD PRIMARY KEY(PageID)");
                RunGroup(*trc, st);
                openPre();
            } catch (const std::exception &e2) {
                SiMain().LogError(QStringLiteral("dsTrPre 2 exception: ") + What(e2));
            }
        }
        m_host.SetProjectProperty(pp::LastTranslationLanguage, language);
        m_host.fldTrLanguage = language;
        if (dsTr.Active() && !dsTr.IsEmpty() && dsTr.FieldByName(u"ImageIndex").AsInteger() == 47) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_MIGRATE_PROJECT"), QStringLiteral("IDS_TRANSLATION"), MB_OK);
            // The migration is a hook that may be unset, so it is tested before the call.
            if (MigrateTranslationLanguageDataFromV2)
                MigrateTranslationLanguageDataFromV2(language);
        }
        SiMain().LogMessage(QStringLiteral("LoadTranslationLanguage END"));
        m_host.TranslationLoaded = true;
        // Disarms the guard first, because the panel is hidden explicitly on the next line.
        panel = false;
        m_host.HideMessagePanel();
        m_host.ShowUnloadLanguageCommand();
    } catch (const std::exception &e) {
        const QString msg = What(e);
        SiMain().LogError(QStringLiteral("LoadTranslationLanguage exception: ") + msg);
        m_host.HideSplash();
        // The exclusive-use case can be told apart only by the wording of the error text, so this
        // literal has to match that message exactly.
        if (msg.contains(u"already opened exclusively by another user"))
            MessageBox(QStringLiteral("WARNING! This Translation Project has already been opened exclusively by someone else. Please ask "
                                      "them to allow you to share it and then re-open it. Thank you"),
                       QString());
        else
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_OPEN_FAILED"), msg, MB_OK | MB_ICONWARNING);
    }
    SiMain().LeaveMethod(QStringLiteral("END LoadTranslationLanguage :") + language);
}

// Refreshes the topics and popups that were taken over from other projects with the current
// content of their source. Both data sets must be open. An error is logged and goes no further, so
// the language can still load with the content it already had.
void Tdm::UpdateReferencedPagesInTranslationLanguage(const QString &language)
{
    if (!BO_REFRESH_TR_REFERENCED || !dm2)
        return;
    SiMain().EnterMethod(QStringLiteral("UpdateReferencedPagesInTranslationLanguage"));
    try {
        // Looks for a reference before any other project is opened, since opening them is needed
        // only when at least one row has a ReferencedProject above zero. Popups are not scanned if
        // a topic already qualifies.
        auto anyReferenced = [](DataSet &d) {
            for (d.First(); !d.Eof(); d.Next())
                if (d.FieldByName(u"ReferencedProject").AsInteger() > 0)
                    return true;
            return false;
        };
        if (anyReferenced(dsTrT) || anyReferenced(dsTrP)) {
            dm2->OpenReferencedTrProjects(language);
            // `topics` selects which of the source project's data sets is searched. A row whose
            // source project or source record cannot be found is skipped and keeps its earlier
            // content. Each name in `fields` must exist in both the source and the target table.
            auto refresh = [&](DataSet &d, bool topics, std::initializer_list<const char16_t *> fields) {
                for (d.First(); !d.Eof(); d.Next()) {
                    const int reg = d.FieldByName(u"ReferencedProject").AsInteger();
                    if (reg <= 0)
                        continue;
                    DataSet *src = dm2->GetTrReferencedDataSet(reg, topics);
                    if (!src || !src->Active() || !src->Locate(QStringLiteral("ID"), d.FieldByName(u"ReferencedID").AsInteger()))
                        continue;
                    d.Edit();
                    for (const char16_t *f : fields)
                        d.FieldByName(QStringView(f)).SetValue(src->FieldByName(QStringView(f)).Value());
                    // Source statuses 0 to 2 are stored as 9 to 11, so a source status of 1
                    // becomes 10. Other values stay as the field loop copied them. This has to
                    // come after that loop, because StatusIndex is one of the copied fields and
                    // would overwrite the shifted value.
                    const int s = src->FieldByName(u"StatusIndex").AsInteger();
                    if (s >= 0 && s <= 2)
                        d.FieldByName(u"StatusIndex").SetAsInteger(s + 9);
                    d.Post();
                }
                d.First();
            };
            refresh(dsTrT, true,
                    {u"RVOriginal", u"RVNonscrollOriginal", u"RVTranslation", u"RVNonscrollTranslation", u"BuildTags", u"ModifiedDateTime",
                     u"StatusIndex", u"OriginalTitle", u"TranslatedTitle", u"OriginalSearchKeys", u"TranslatedSearchKeys", u"Bookmarks"});
            refresh(dsTrP, false,
                    {u"RVOriginal", u"RVTranslation", u"BuildTags", u"ModifiedDateTime", u"StatusIndex", u"OriginalTitle", u"TranslatedTitle"});
            dm2->CloseReferencedTrProjects();
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("UpdateReferencedPagesInTranslationLanguage exception: ") + What(e));
    }
    SiMain().LeaveMethod(QStringLiteral("UpdateReferencedPagesInTranslationLanguage"));
}

// Takes the language off the screen, deletes its rows, closes its database and finally removes its
// folder. The result is true when the whole sequence ran; a table that could not be cleared is
// logged and does not change the result.
bool Tdm::DeleteTrLanguage(const QString &language)
{
    const QString block = QStringLiteral("DeleteTrLanguage=") + language;
    SiMain().EnterMethod(block);
    bool deleted = false;
    try {
        if (!IsValidLanguageName(language))
            throw Exception(QStringLiteral("\"%1\" is not a valid translation language name").arg(language));
        // Remembered now because `fldTrLanguage` is cleared just below, while the later steps
        // still need to know whether this language was the open one.
        const bool loaded = !m_host.fldTrLanguage.isEmpty() && m_host.fldTrLanguage == language;
        if (loaded) {
            SiMain().LogMessage(QStringLiteral("Clearing frmMain language"));
            m_host.fldTrLanguage.clear();
            m_host.ClearTranslationEditors();
            m_host.ClearTranslationSide();
        }
        // Errors are caught for each table separately, so one failing table does not keep the
        // others from being cleared. With split databases the statement runs on whichever language
        // file is open; the TrLanguage condition leaves another language's rows alone.
        auto deleteFrom = [&](Connection &c, const char *table) {
            if (!c.Connected())
                return;
            try {
                c.Execute(QStringLiteral("DELETE * from %1 where TrLanguage=:X").arg(QLatin1String(table)), {{QStringLiteral("X"), language}});
            } catch (const std::exception &e) {
                SiMain().LogMessage(QStringLiteral("DeleteTrLanguage: %1: %2").arg(QLatin1String(table), What(e)));
            }
        };
        for (const char *t : {"TranslatedDocumentation", "TranslatedKeys", "TranslatedKeysTopics", "TranslatedPopups"})
            deleteFrom(BO_SPLIT_TR ? dbTr : db, t);
        if (dsTr.Active() && dsTr.Locate(QStringLiteral("TrLanguage"), language))
            dsTr.Delete();
        for (const char *t : {"TranslatedRevisions", "TranslatedStatus", "TranslatedStrings", "TranslatedTopics", "TranslatedVariables",
                              "TranslatedWebsite", "TranslatedWindows"})
            deleteFrom(BO_SPLIT_TR ? dbTr : db, t);
        // This log is looked for in the main database in both modes, so it does not follow
        // BO_SPLIT_TR as the other tables do.
        if (db.TableExists(QStringLiteral("TrExportImportLog")))
            deleteFrom(db, "TrExportImportLog");
        // The data sets and the connection have to let go of the file before the folder is
        // removed, as Windows does not delete a database file that is still open.
        if (loaded && dbTr.Connected()) {
            for (DataSet *d : {&dsTrT, &dsTrK, &dsTrR, &dsTrP, &dsTrWeb, &dsTrDoc, &dsTrVar, &dsTrStatus, &dsTrKT, &dsTrSt, &dsTrW, &dsTrPre})
                d->Close();
            dbTr.Close();
        }
        // Only a folder inside the project's translation folder is ever removed.
        const QString base = m_host.kxIni->CurrentProjectDataPath + QStringLiteral("Translations");
        // Comparing with `base` covers a join that resolves to the translation folder itself;
        // removing that would take every language with it.
        const auto folder = SafeJoin(base, language);
        if (folder && QDir(*folder).exists() && QDir(*folder) != QDir(base))
            QDir(*folder).removeRecursively();
        if (loaded) {
            m_host.fldTrTitle.clear();
            m_host.TranslationsEnabled = false;
        }
        m_host.SetProjectProperty(pp::LastTranslationLanguage, QString());
        deleted = true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("DeleteTrLanguage exception: ") + What(e));
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_DELETE_LANGUAGE_FAILED"), What(e), MB_OK | MB_ICONWARNING);
    }
    SiMain().LeaveMethod(block);
    return deleted;
}

// Asks the user, checks all names and targets, copies one language after another and drops the old
// tables only when every copy has succeeded. True means that the project can be used, split or
// not, so declining and an abandoned split return it too. False is returned only for a missing
// master file.
bool Tdm::SplitTranslations()
{
    if (!BO_SPLIT_TR)
        return true;
    SiMain().LogMessage(QStringLiteral("BO_SPLIT_TR=True"));
    // TranslatedTopics in the main database marks a project that is not split yet. The last step
    // drops that table, so a later call ends here.
    if (!dsTr.Active() || dsTr.IsEmpty() || !db.TableExists(QStringLiteral("TranslatedTopics")))
        return true;
    m_host.HideSplash();
    MessageBox(QStringLiteral("Up until now all Translations were stored in the main Project database. In this version there is a new "
                              "feature that will separate each Translation into their own database. In a moment you will be asked if you "
                              "want to do this now. Before you do please ensure you have backups of your Project and all sub-folders. "
                              "Click OK to continue."),
               QString());
    if (WideMessageBox(QStringLiteral("Split Translation Languages"),
                       QStringLiteral("Once you have split your Translations into separate databases you will not notice any difference in "
                                      "the way Quorvane handles these Translations. Do you wish to Split your Translation Languages into "
                                      "individual database files now?"),
                       QString(), MB_YESNO | MB_ICONQUESTION)
        != IDYES) {
        // With the flag off, LoadTranslationLanguage keeps reading the translations from the main
        // database.
        BO_SPLIT_TR = false;
        return true;
    }
    SiMain().LogMessage(QStringLiteral("Splitting Translations"));
    const QString master = m_host.kxIni->DirTemplates + QStringLiteral("/TrMaster.mdb");
    // The names are collected first because they are needed twice, for the check and for the
    // copying, independent of where the `dsTr` cursor stands.
    QStringList languages;
    for (dsTr.First(); !dsTr.Eof(); dsTr.Next())
        languages << dsTr.FieldByName(u"TrLanguage").AsString();
    dsTr.First();

    // Checked before anything is written: the split never overwrites a language's database.
    QString refusal;
    for (const QString &l : languages) {
        if (!IsValidLanguageName(l))
            refusal = QStringLiteral("The Translation language name \"%1\" cannot be used as a folder name.").arg(l);
        else if (QFileInfo::exists(TranslationDatabaseFile(l)))
            refusal = QStringLiteral("A Translation database already exists and was not replaced: ") + TranslationDatabaseFile(l);
        if (!refusal.isEmpty())
            break;
    }
    // A refusal found above takes precedence over a missing master file. It is reported further
    // down, once `abandon` exists.
    if (refusal.isEmpty() && !QFileInfo::exists(master)) {
        MessageBox(QStringLiteral("The TrMaster file was not found. It should be in the Templates directory. Please contact support for a "
                                  "replacement. Thank you"),
                   QString());
        return false;
    }
    // The split can take a while on a large project: the author sees which language is copied.
    std::optional<TfrmProgress> progress;
    // Held in an optional so that reset() can destroy the window before a closing message box
    // appears.
    progress.emplace();
    progress->SetTitle(QStringLiteral("Splitting"));
    progress->labStatus->setText(QStringLiteral("Splitting..."));
    progress->show();
    progress->raise();
    ProcessMessages();
    // Lists the databases created by this run. Only these are deleted when the split is abandoned,
    // so a file that was there before is never removed.
    QStringList made;
    // Undoes the split so far. The connection is closed before the files are deleted, since the
    // last one may still be open. `made` is captured by reference and so includes files added
    // after this point. Turning the flag off keeps the project on its old tables, and the true it
    // returns lets the caller carry on.
    auto abandon = [&](const QString &why) {
        progress.reset();
        SiMain().LogError(QStringLiteral("SplitTranslations: ") + why);
        if (dbTr.Connected())
            dbTr.Close();
        for (const QString &f : made)
            QFile::remove(f);
        BO_SPLIT_TR = false;
        MessageBox(QStringLiteral("The Translations could not be split into their own databases, and the Project was left as it was. ")
                       + why,
                   QString());
        return true;
    };
    if (!refusal.isEmpty())
        return abandon(refusal);
    for (const QString &l : languages) {
        progress->labStatus->setText(QStringLiteral("Language = ") + l);
        progress->repaint();
        ProcessMessages();
        SiMain().LogMessage(QStringLiteral("  SPLITTING - ") + l);
        const QString target = TranslationDatabaseFile(l);
        MakeProjectFolder(m_host.kxIni->CurrentProjectDataPath, QStringLiteral("Translations/") + l);
        SiMain().LogMessage(QStringLiteral("Copying Master Database"));
        // A database that came after the check above is not overwritten either.
        if (QFileInfo::exists(target))
            return abandon(QStringLiteral("A Translation database already exists and was not replaced: ") + target);
        if (QString error; !CopyFileChecked(master, target, &error))
            return abandon(QStringLiteral("Could not create ") + target + QStringLiteral(": ") + error);
        // Entered only after the copy has succeeded, so a target that this run did not create
        // stays off the list.
        made << target;
        // A copy of a read-only template may be read-only itself, and the next step opens it for
        // writing.
        QFile(target).setPermissions(QFile(target).permissions() | QFileDevice::WriteOwner);
        ProcessMessages();
        // This also closes the database of the language copied before.
        if (!OpenTranslationDatabase(target))
            return abandon(QStringLiteral("Could not open ") + target);
        if (!CopyLanguageRows(l, target))
            return abandon(QStringLiteral("Copying the rows of \"%1\" failed; see the diagnostic log.").arg(l));
    }
    progress.reset();
    SiMain().LogMessage(QStringLiteral("  Dropping excess tables..."));
    try {
        // One transaction covers all the drops. If the fifth one fails, the first four tables come
        // back as well.
        db.BeginTrans();
        for (const char *t : kOldTables)
            db.Execute(QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
        db.CommitTrans();
    } catch (const std::exception &e) {
        // The rollback has to precede `abandon`, which deletes the new databases: until the old
        // tables are restored, those files hold the other copy of the rows.
        if (db.InTransaction())
            db.RollbackTrans();
        return abandon(QStringLiteral("Dropping the old tables failed: ") + What(e));
    }
    SiMain().LogMessage(QStringLiteral("**********"));
    SiMain().LogMessage(QStringLiteral("FINISHED SPLITTING!"));
    SiMain().LogMessage(QStringLiteral("**********"));
    MessageBox(QStringLiteral("The Splitting of the Translations has completed successfully. You can continue to work on your Translations "
                              "as normal. When you have a moment, please select \"Tools | Maintenance\" and compact this Project to remove "
                              "the freed up space. Thank you."),
               QString());
    return true;
}

// Copies one language's rows from the old tables in `db` to the database open on `dbTr`, reading
// through `dsX` and writing through `dsX2`. All of it is one transaction on the target, so a
// failure leaves none of the rows there. The source is only read.
bool Tdm::CopyLanguageRows(const QString &language, const QString &target)
{
    try {
        dbTr.BeginTrans();
        // The table is emptied first, so that afterwards it holds exactly one row, naming this
        // project and language.
        dbTr.Execute(QStringLiteral("DELETE FROM CheckProject"));
        dbTr.Execute(QStringLiteral("INSERT INTO CheckProject (Project, Language) VALUES (:P, :L)"),
                     {{QStringLiteral("P"), ds.FieldByName(u"Project").AsString()}, {QStringLiteral("L"), language}});
        for (const char *tableName : kOldTables) {
            const QString table = QLatin1String(tableName);
            if (!db.TableExists(table) || !dbTr.TableExists(table))
                continue;
            // Only columns present on both sides are copied, matched without regard to case and
            // listed in the target's spelling. Source columns ID, Title, Old and target columns
            // id, title, New give id and title.
            QStringList cols;
            const auto targetCols = dbTr.GetColumns(table);
            for (const ColumnInfo &c : db.GetColumns(table))
                for (const ColumnInfo &t : targetCols)
                    if (t.name.compare(c.name, Qt::CaseInsensitive) == 0 && t.name.compare(u"PDFPassword", Qt::CaseInsensitive) != 0)
                        cols << t.name; // the PDF password stays in the secrets file
            dsX.Close();
            dsX.SetConnection(&db);
            dsX.SetCommandText(QStringLiteral("select * from %1 where TrLanguage=:X").arg(table));
            dsX.ParamByName(QStringLiteral("X")).SetValue(language);
            dsX.Open();
            // Kept for the comparison after the copying.
            const int source = dsX.RecordCount();
            dsX2.Close();
            dsX2.SetConnection(&dbTr);
            dsX2.SetCommandText(QStringLiteral("select * from %1").arg(table));
            dsX2.Open();
            for (dsX.First(); !dsX.Eof(); dsX.Next()) {
                ProcessMessages();
                dsX2.Append();
                for (const QString &c : cols)
                    dsX2.FieldByName(c).SetValue(dsX.FieldByName(c).Value());
                // Written after the copied columns, so it replaces the value from the source row
                // and gives every row the same spelling of the language name.
                dsX2.FieldByName(u"TrLanguage").SetAsString(language);
                dsX2.Post(); // a failed row ends the split; nothing is dropped
            }
            dsX2.Close();
            // Setting the column to itself changes no data; the statement is run for its count of
            // affected rows, which is the number of rows in the whole table. With 120 source rows
            // and a count of 119 the exception below rolls everything back. Rows already in the
            // target table would show up as a surplus in the same way.
            const int copied = dbTr.Execute(QStringLiteral("UPDATE %1 SET TrLanguage = TrLanguage").arg(table));
            if (copied != source)
                throw DatabaseError(QStringLiteral("%1: %2 of %3 rows copied").arg(table).arg(copied).arg(source));
        }
        // Reached only when the counts of all copied tables agree.
        dbTr.CommitTrans();
        Q_UNUSED(target);
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("SplitTranslations exception: ") + What(e));
        try {
            // The data set may still be open on `dbTr` with an unfinished row, so it is closed
            // before the transaction is rolled back.
            dsX2.Close();
            if (dbTr.InTransaction())
                dbTr.RollbackTrans();
        } catch (const std::exception &cleanup) {
            // The error is logged above and the caller gets false; this is only the tidying after it.
            LogErrorLine(QStringLiteral("Tdm.SplitTranslations cleanup"), What(cleanup));
        }
        return false;
    }
}

} // namespace qv
