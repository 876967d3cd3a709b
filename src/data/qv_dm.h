#pragma once
// The data module: the one shared access path to the open project database (`db`), the
// translation database of the current language (`dbTr`) and their datasets. Every
// subsystem moves, edits and posts these datasets directly.
//
//   Tdm dm(host);
//   if (dm.OpenProjectDatabase(file, false)) { dm.dsT.Locate("ID", id); ... }
//
// The module also holds the operations that keep a project's identifiers consistent (help
// IDs, context strings, keywords, link IDs), shared use by several authors (slots and
// topic locks) and the loading and deleting of translation languages.

#include "data/qv_dm_SettingsFile.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace qv {

class TDataHost;

// The largest help ID a project can hold (ten digits).
constexpr qint64 kMaxHelpID = 9999999999LL;

// Translation data lives in per-language databases (false for the rest of the run when the
// author declines to split an old project's translations out of its database).
extern bool BO_SPLIT_TR;
// Set from project properties 208 and 209 when a project loads: refresh translated
// referenced pages when a language is first loaded; skip referenced projects that cannot
// be opened without a notice.
extern bool BO_REFRESH_TR_REFERENCED;
extern bool BO_SILENT_REFERENCED;

class Tdm {
public:
    explicit Tdm(TDataHost &host);
    ~Tdm();
    Tdm(const Tdm &) = delete;
    Tdm &operator=(const Tdm &) = delete;

    TDataHost &Host() { return m_host; }

    // Connections.
    Connection db, dbTr;
    Command dsCommand, dsDeleteTrLanguage;

    // Project datasets.
    DataSet ds, dsT, dsTGeneric, dsVTDb, dsVtDbPopups, dsP, dsPGeneric, dsK, dsKT, dsIPBFN, qKT, qKTU, qContents,
        dsLinks, dsStyles, dsV, dsW, dsConditions, dsStrings, dsTasks, dsWeb, dsDoc, dsPre, dsImages, dsRegister,
        dsMulti, dsTr;
    // Translation datasets (re-pointed at dbTr when a translation database opens).
    DataSet dsTrT, dsTrR, dsTrP, dsTrK, dsTrKT, dsTrWeb, dsTrDoc, dsTrVar, dsTrStatus, dsTrW, dsTrSt, dsTrPre;
    // Work datasets: whoever uses one next closes it, sets connection, text and parameters.
    DataSet dsX, dsX2, dsX3, dsFind, dsAddTopic, dsAddKeyword, dsMigImages, qGeneric, qGeneric2, qT, qPNOTUSED;

    // Opening and closing (the only road by which a project becomes the open project).
    bool OpenProjectDatabase(const QString &fileName, bool newDatabase);
    bool CloseProjectDatabase();
    bool GetTopicFromTable(int pageId);
    void StripOutAnyWindowReferencesFromImportedWinHelpProjects();
    const QString &CurrentProjectFile() const { return m_projectFile; }
    // Wait before the second connection attempt (milliseconds).
    int ConnectRetryDelayMs = 1000;
    // How long an open waits for another program's lock before the author is asked.
    int AskWhenBusyAfterMs = 2000;
    // Set while the program opens the project only to compile it and then end, with no one at
    // the window: what only the window's commands read (the KeysTopics datasets, the text of
    // the first page in the editors) is not loaded.
    bool OpeningForCompileOnly = false;

    // Structure checks (run while opening).
    void CheckProjectTableStructure();
    void CheckTopicTableStructure();
    void CheckVariablesTableStructure();
    // Variable contents that are plain text rewritten as document streams.
    void ConvertPlainVariableContents();
    void CheckImagesTableStructure();
    void CheckTrTopicTableStructure();
    void CheckTrStringsTableStructure();
    // Opens PreCompile, Images or ProjectRegister, creating the table when it is missing.
    void OpenOrCreateOptionalTable(DataSet &d, const QString &table);

    // Identifiers.
    // Up to kMaxHelpID (ten digits); 0 after an error.
    qint64 GetNextHelpID();
    qint64 GetNextPopupHelpID();
    QString GetContextString(const QString &title, const QString &fallback);
    QString GetUniqueContextString(const QString &candidate);
    QString GetKeywords(const QString &contextString, int translated);
    int TotalKeywordsForTopic(const QString &contextString);
    int GetNewLinkID(const QString &linkFrom, const QString &linkTo, const QString &linkType, const QString &helpFile,
                     const QString &window, const QString &frame, const QString &bookmark, const QString &popupWidth);
    // The parent keyword of the first index row (tree order) whose keyword is `keyword`.
    QString IndexParentFromKeys(const QString &keyword, bool *found);
    // True when the table has a row whose column holds the value; dsFind is left on it.
    // Tables named "Translated..." (but TranslatedProject) are on dbTr while BO_SPLIT_TR.
    // Unlike common's LocateW (which this module feeds with the same datasets), a failed
    // lookup raises: the identifier routines must not hand out a value they could not check.
    bool LocateW(const QString &table, const QString &column, const QVariant &value);

    // Insert guards of dsStrings and dsTasks.
    bool boAllowStringsInsert = false;
    bool boAllowTaskInsert = false;
    bool boFullReplica = false;
    bool QuietIndexSort = false;

    // Shared use.
    bool MultiUserLogon();
    void MultiUserLogout();
    void LoadTopicLockFile();
    bool SaveTopicLockFile();
    bool MultiUserCanWeEditThisPage(bool isTopic);
    // True when no lock of this instance on the page (or, closing, on any page) is left in
    // the file; a lock that could not be removed is logged and stays this instance's.
    bool MultiUserClearModifyRequest(bool isTopic);
    bool MultiUserClearAllModifyRequestsOnClosingProject();
    // Stops the shared-use timer and forgets the slot (the project closed).
    void StopSharedUse();
    // Whether a running instance other than this one (another author's, or another run of
    // this author's, such as an unattended compile) holds a slot of the project's shared-use
    // list; read from the project settings file, so it answers with the project closed too.
    // Slots of processes of this machine that no longer run do not count.
    bool AnotherAuthorHasProjectOpen() const;
    static bool AnotherAuthorHasProjectOpen(const QString &settingsFile, const QString &instance);
    // The author ("user@host"); the same on every run of the same author.
    QString AuthorIdentity;
    // The process this instance runs in; with the author it names this instance's slot and
    // page locks ("user@host#pid"), so that two runs of one author never share them.
    qint64 InstanceProcessId = 0;
    QString InstanceIdentity() const;
    // Whether `holder` (a slot or lock owner) names an instance of this machine that no
    // longer runs, judged from `self`'s machine: an entry of a dead process, or one in the
    // form before instances had their own ("user@host") that equals `self`'s author.
    static bool HolderIsGone(const QString &holder, const QString &self);
    // False after a logon that found all ten slots taken by others: no editing rights.
    bool HasAuthorSlot() const { return m_haveSlot; }
    QString TopicLockFile, PopupLockFile;
    QStringList TopicLocks;
    // Clears every lock of the project for all authors: the Multi rows, both page-lock files
    // and the ten author slots. For an administrator after crashed sessions; false (logged)
    // when a step failed.
    bool ClearAllLocks();
    // Renames the open project to `newName`: `storeName` writes it into the database and the
    // window, and the settings and page-lock files, named after the project, take the new
    // name. False, with nothing changed, while another author has the project open.
    bool RenameProject(const QString &newName, const std::function<void()> &storeName);

    // The project settings file (<data path><project>.HelpSettings).
    TProjectSettingsFile &ProjectSettings() { return m_settings; }
    QString ProjectSettingsFileName() const;
    // "<data path><project><suffix>", kept inside the project's folder: a project name that
    // would lead outside it gives way to the project file's own name.
    QString ProjectNamedFile(const QString &suffix) const;

    // Translation languages.
    QString TranslationDatabaseFile(const QString &language) const;
    bool OpenTranslationDatabase(const QString &fileName);
    void LoadTranslationLanguage(const QString &language);
    void UpdateReferencedPagesInTranslationLanguage(const QString &language);
    // False (the author told why) when the language could not be deleted.
    bool DeleteTrLanguage(const QString &language);
    const QString &CurrentTranslationFile() const { return m_trFile; }
    // A language name must be one plain path component.
    static bool IsValidLanguageName(const QString &language);

    // The last stage of a version-2 project's conversion (set by the migrations).
    std::function<void()> MigrateDataFromV2;
    std::function<void(const QString &language)> MigrateTranslationLanguageDataFromV2;

    // The PDF password of the open project lives in the per-user secrets file, never in a
    // project or translation database. Opening a project moves an old stored one there.
    static QString PdfPasswordKey(const QString &projectFile);
    QString GetPdfPassword() const;
    bool SetPdfPassword(const QString &password);
    QString SecretsFile; // empty: the user's default secrets file

    // Splitting an old project's translations into per-language databases.
    bool SplitTranslations();

    // Named in the notice for projects too old to upgrade.
    QString SupportContact = QStringLiteral("Quorvane support");
    const QString &OriginalCaption() const { return m_originalCaption; }

private:
    bool OpenRest();
    void MovePdfPasswordToSecrets();
    void BindHandlers();
    bool ConnectProject(const QString &fileName);
    // After an open: when SQLite rolled back a journal of a run that did not finish, the log
    // says so for the file and the window once per project open.
    void TellUndoneChange(const Connection &c);
    void OpenTables(bool newDatabase);
    void ReportTableOpenFailure(const QString &message);
    bool RunGroup(Connection &c, const QStringList &statements, const QString &logOnFailure = {});
    qint64 NextHelpId(const char *table, const char *column, const char *routine);
    QStringList KeywordsOf(const QString &contextString);
    // The index's keyword -> parent map, kept until the index rows change (qv_dm_HelpIds.cpp).
    struct TKeywordParents;
    std::shared_ptr<TKeywordParents> m_keywordParents;
    bool CopyLanguageRows(const QString &language, const QString &target);
    // The page opens read-only because its lock could not be written: the conflict notice says why.
    void ShowLockNotWritten();

    TDataHost &m_host;
    QString m_projectFile;
    QString m_trFile;
    bool m_undoneTold = false;
    TProjectSettingsFile m_settings;
    bool m_haveSlot = true;
    // The topics whose locks this instance holds (only those can there be to clear).
    QSet<int> m_heldTopics;
    bool m_captionRemembered = false;
    QString m_originalCaption;
};

extern Tdm *dm;

} // namespace qv
