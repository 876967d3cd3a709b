// The commands on whole projects: New Project, Open Project, the recent-project list, Save
// Project As, Rename Project, Set Project Title and the hidden project fields.

#include "mainwindow/qv_Main.h"

#include "common/qv_GetResponse.h"
#include "common/qv_Log.h"
#include "common/qv_generic.h"
#include "data/qv_ProjectFolders.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_NewProject.h"
#include "platform/database/DatabaseError.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Paths.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

namespace qv {

namespace {

// Gives the failures of this group of commands one form in the log: the routine's name, "
// exception: " and the error's text.
void LogFailure(const char *routine, const std::exception &e)
{
    SiMain().LogError(QLatin1String(routine) + QStringLiteral(" exception: ") + What(e));
}

// "Guide.mdb" -> "Guide" (any letter case); other names stay.
QString WithoutMdb(QString name)
{
    if (name.contains(QStringLiteral(".mdb"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

// Removes slashes from the end but keeps a lone "/", so the root stays a valid folder: "/home/a//"
// becomes "/home/a". A backslash at the end is removed only if no folder of exactly that name
// exists, because on some systems a backslash can be part of a name.
QString NoTrailingSlash(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) ||
                                 (folder.endsWith(QLatin1Char('\\')) && !QFileInfo::exists(folder))))
        folder.chop(1);
    return folder;
}

// Copies the files of one folder into another (a name already taken gets a free one);
// returns the files that could not be copied.
QStringList CopyFilesOfFolder(const QString &source, const QString &destination)
{
    QStringList failed;
    const QDir src(source);
    // Takes plain files, hidden ones included, in name order; subfolders are not entered.
    for (const QFileInfo &fi : src.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        // The marker file is passed over and is not counted as a failure.
        if (fi.fileName() == kProjectFolderMarker)
            continue;
        QString target = destination + QLatin1Char('/') + fi.fileName();
        // Counts up from 2 until a name is free: if "logo.png" is taken, "logo (2).png" is tried,
        // then "logo (3).png". Only the last suffix is split off, so "a.b.png" becomes "a.b
        // (2).png", and a name without a suffix gets no dot.
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = destination + QLatin1Char('/') + QStringLiteral("%1 (%2)").arg(fi.completeBaseName()).arg(n)
                + (fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix());
        // One failed file does not stop the others; its full source path goes into the returned
        // list.
        if (!FileCopy(fi.absoluteFilePath(), target))
            failed << fi.absoluteFilePath();
    }
    return failed;
}

// Copies a project or translation database that this window has closed but other authors
// may still be writing into: through SQLite's backup, under one read lock, so that the copy
// holds one committed state of the file and never a commit half written (a plain file copy
// can take pages from before and after another author's commit).
// False with *reason saying in words why (the lock another author held, a full disk).
bool CopyDatabase(const QString &source, const QString &target, QString *reason)
{
    // An exception of the backup is turned into false and a text, so callers can go on with their
    // next step. The reason pointer is written without a check and must not be null; on success it
    // is left untouched.
    try {
        Connection::BackupFile(source, target);
        return true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("Copying the database failed: ") + What(e));
        LogMessage(QStringLiteral("FileCopy Failed: ") + What(e));
        *reason = ReasonOf(e);
        return false;
    }
}

// A box's own text and, after it, why: "... Nothing has been opened or renamed.\n\nThe disk
// is full."
QString WithReason(const QString &text, QString reason)
{
    // This check also protects the line below, which changes the first character and needs a text
    // that has one.
    if (reason.isEmpty())
        return text;
    reason[0] = reason[0].toUpper();
    return text + QStringLiteral("\n\n") + reason + QLatin1Char('.');
}

// The default text promises that nothing has been opened or renamed, so this is for failures
// before the copy exists; mnuSaveProjectAsClick uses its copied flag to choose between this and
// another message.
QString CopyFailedText(const QString &file, const QString &reason)
{
    return WithReason(LoadStrWExV(QStringLiteral("IDS_MSG_PROJECT_COPY_FAILED"), file,
                                  QStringLiteral("The file [%s] could not be written. Please check that the folder can be written "
                                                 "to and that the file is not in use. Nothing has been opened or renamed.")),
                      reason);
}

// Gives the first Windows row named exactly "Main" the title. A new project without one
// (the template holds no window rows) gets it, in the project's default colours.
void SetMainWindowTitle(DataSet &w, const QString &title, bool addWhenMissing)
{
    // Read again first, so that the search sees the rows as they are stored now.
    w.Refresh();
    for (w.First(); !w.IsEmpty() && !w.Eof(); w.Next()) {
        if (w.FieldByName(u"Name").AsString() == u"Main") {
            w.Edit();
            w.FieldByName(u"Title").SetAsString(title);
            w.Post();
            // Stops at the first match, so a second row of the same name would keep its title.
            return;
        }
    }
    // Save Project As passes false: its copy brings the window rows of the project it came from,
    // and a missing "Main" is then not invented.
    if (!addWhenMissing)
        return;
    w.Append();
    w.FieldByName(u"Name").SetAsString(QStringLiteral("Main"));
    w.FieldByName(u"Title").SetAsString(title);
    w.FieldByName(u"BackColorNonscroll").SetAsInteger(16750950);
    w.FieldByName(u"BackColorScroll").SetAsInteger(16777215);
    w.Post();
}

} // namespace

// ---- the hidden fields, the menu items and their connections ------------------------------

void TfrmMain::BuildProjectCommands()
{
    // The hidden project fields (a one-pixel panel in the design): only typing reaches the
    // handlers; the program's own updates go through ShowProjectFields.
    auto *pnl = new QWidget(this);
    // Registering a widget or action under its name is what lets Control and Action find it later,
    // as InitializeMainFileMenu does with the recent items.
    Register(pnl, QStringLiteral("pnlProjectFields"));
    pnl->setGeometry(0, 0, 1, 1);
    pnl->hide();
    fldProjectEdit = new QLineEdit(pnl);
    Register(fldProjectEdit, QStringLiteral("fldProject"));
    // The project name can be shown here but not typed; it changes through the rename and save
    // commands.
    fldProjectEdit->setReadOnly(true);
    fldFilenameEdit = new QLineEdit(pnl);
    Register(fldFilenameEdit, QStringLiteral("fldFilename"));
    fldHelpTitleEdit = new QLineEdit(pnl);
    Register(fldHelpTitleEdit, QStringLiteral("fldHelpTitle"));
    // textEdited is sent for typing but not for setText. With textChanged, ShowProjectFields would
    // write the values it shows back into the project properties.
    connect(fldFilenameEdit, &QLineEdit::textEdited, this, &TfrmMain::fldFilenameChange);
    connect(fldHelpTitleEdit, &QLineEdit::textEdited, this, &TfrmMain::fldHelpTitleChange);

    // The recent projects sit at the foot of the File menu, before Exit.
    QAction *exitItem = Action(QStringLiteral("mnuFileExit"));
    QList<QAction *> items = mnuFile->actions();
    const qsizetype exitAt = items.indexOf(exitItem);
    // Uses the separator just above Exit as the place to insert before, so that line stays between
    // the recent projects and Exit. With a separator at 7 and Exit at 8, the items go in before 7.
    // If Exit is first in the menu or not in it, the test on exitAt avoids a wrong index and
    // exitItem itself is used.
    QAction *before = exitAt > 0 && items.at(exitAt - 1)->isSeparator() ? items.at(exitAt - 1) : exitItem;
    QAction *sep = new QAction(mnuFile);
    sep->setSeparator(true);
    Register(sep, QStringLiteral("mnuFileRecentSeparator"));
    mnuFile->insertAction(before, sep);
    // Each item goes in before the same action, so they end up in the order 1 to 10. The action
    // passes itself to the handler, which reads the slot from its object name.
    for (int k = 1; k <= 10; ++k) {
        auto *a = new QAction(mnuFile);
        Register(a, QStringLiteral("mnuFileRecent%1").arg(k));
        mnuFile->insertAction(before, a);
        connect(a, &QAction::triggered, this, [this, a] { mnuFileRecent1Click(a); });
    }
    // The separator and the items start hidden; InitializeMainFileMenu shows those that have a
    // project.
    sep->setVisible(false);
    for (int k = 1; k <= 10; ++k)
        Action(QStringLiteral("mnuFileRecent%1").arg(k))->setVisible(false);

    // Connects a handler to the action of that name or, if there is none, to the button of that
    // name. A name found as neither is skipped silently, so a misspelt one shows up only as a
    // command that does nothing.
    auto item = [this](const char *name, void (TfrmMain::*handler)()) {
        if (QAction *a = Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, handler);
        else if (auto *b = qobject_cast<QAbstractButton *>(Control(QLatin1String(name))))
            connect(b, &QAbstractButton::clicked, this, handler);
    };
    item("mnuFileNewProject", &TfrmMain::mnuFileNewProjectClick);
    item("mnuFileOpenProject", &TfrmMain::btnOpenProjectClick);
    item("btnOpenProject", &TfrmMain::btnOpenProjectClick);
    item("mnuSaveProjectAs", &TfrmMain::mnuSaveProjectAsClick);
    item("mnuRenameProject", &TfrmMain::mnuRenameProjectClick);
    item("mnuSetProjectTitle", &TfrmMain::mnuSetProjectTitleClick);
    item("mnuDeleteProject", &TfrmMain::mnuDeleteProjectClick);
    item("mnuCompact", &TfrmMain::mnuCompactClick);
    item("mnuProjectSettings", &TfrmMain::mnuProjectSettingsClick);
    item("btnProjectSettings", &TfrmMain::mnuProjectSettingsClick);
    item("mnuPopSetProjectBackgroundColors", &TfrmMain::mnuPopSetProjectBackgroundColorsClick);
}

// Copies the three stored values into their fields. The fields are created together in
// BuildProjectCommands, so testing one of them covers a call made before that.
void TfrmMain::ShowProjectFields()
{
    if (!fldProjectEdit)
        return;
    fldProjectEdit->setText(fldProject);
    fldFilenameEdit->setText(fldFilename);
    fldHelpTitleEdit->setText(fldHelpTitle);
}

// Prefers the file of the open database and otherwise falls back on the last project in the
// settings file, so the result can name a project that is not open now. It is empty when neither
// is known.
QString TfrmMain::CurrentProjectFileName() const
{
    if (dm && !dm->CurrentProjectFile().isEmpty())
        return dm->CurrentProjectFile();
    return Settings.IniFile.isEmpty() ? QString()
                                      : ReadIniString(Settings.IniFile, QStringLiteral("IDE"), QStringLiteral("LastProject"), {});
}

// ---- the recent-project list ----------------------------------------------------------------

QString TfrmMain::RecentProjectFile(int slot) const
{
    // Slots run from 0 to 10, both included; a slot outside that range or without a name gives an
    // empty path. The stored folder and name may or may not carry a slash and ".mdb": "/work/"
    // with "Guide.mdb" and "/work" with "Guide" both give "/work/Guide.mdb".
    if (slot < 0 || slot > 10 || RecentProjectNames[slot].isEmpty())
        return {};
    return NoTrailingSlash(RecentProjectPaths[slot]) + QLatin1Char('/') + WithoutMdb(RecentProjectNames[slot]) +
           QStringLiteral(".mdb");
}

// Refreshes what depends on the current project: the window title, the hidden fields and the
// recent items. The title is built from fldProject, so that must hold the new name before this
// runs.
void TfrmMain::InitializeMainFileMenu()
{
    try {
        setWindowTitle(fldProject.isEmpty() ? QStringLiteral("Quorvane") : QStringLiteral("Quorvane - ") + fldProject);
        ShowProjectFields();
        QAction *sep = Action(QStringLiteral("mnuFileRecentSeparator"));
        if (!sep)
            return;
        sep->setVisible(false);
        // All ten are hidden first, so items left from a longer list do not stay visible.
        for (int k = 1; k <= 10; ++k)
            Action(QStringLiteral("mnuFileRecent%1").arg(k))->setVisible(false);
        // Starts at 1, because slot 0 is the project opened last and is not offered. The loop
        // stops at the first empty slot and so relies on a list without gaps, which
        // MoveProjectNameToTopOfMRU produces.
        for (int k = 1; k <= 10; ++k) {
            if (RecentProjectNames[k].isEmpty())
                break;
            QAction *a = Action(QStringLiteral("mnuFileRecent%1").arg(k));
            // "&" would underline the next letter instead of showing itself.
            a->setText(QString(RecentProjectNames[k]).replace(QLatin1Char('&'), QStringLiteral("&&")));
            a->setVisible(true);
            sep->setVisible(true);
        }
    } catch (const std::exception &e) {
        LogFailure("InitializeMainFileMenu", e);
    }
}

// Rebuilds the whole list with the given project in front and the rest in their old order: with A,
// B, C in slots 0 to 2, opening C gives C, A, B. Then it refreshes the menu and saves the list.
void TfrmMain::MoveProjectNameToTopOfMRU(const QString &name, const QString &folder)
{
    try {
        QList<QPair<QString, QString>> list;
        list << qMakePair(WithoutMdb(name), NoTrailingSlash(folder));
        // Compares names alone and ignores letter case, so the given project does not appear a
        // second time further down. Projects of one name in different folders share a single
        // entry, the one met first.
        auto listed = [&list](const QString &n) {
            for (const auto &p : list)
                if (p.first.compare(n, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        // Entries that are empty, already listed or whose file no longer exists are dropped here,
        // which also closes the gaps they would leave.
        for (int i = 0; i <= 10; ++i) {
            const QString n = WithoutMdb(RecentProjectNames[i]);
            if (n.isEmpty() || listed(n) || !QFileInfo::exists(RecentProjectFile(i)))
                continue;
            list << qMakePair(n, NoTrailingSlash(RecentProjectPaths[i]));
            RecentProjectNames[i].clear();
            RecentProjectPaths[i].clear();
        }
        // Slots past the rebuilt list are emptied too: what stays there was skipped (a
        // missing file or a repeated name) and would only come back stale.
        for (int i = 0; i <= 10; ++i) {
            try {
                // Eleven slots are filled from a list that can hold twelve entries, so when a new
                // project joins a full list the oldest one falls off the end.
                RecentProjectNames[i] = i < list.size() ? list.at(i).first : QString();
                RecentProjectPaths[i] = i < list.size() ? list.at(i).second : QString();
            } catch (const std::exception &e) {
                // Only one slot of the recent-projects menu.
                LogErrorLine(QStringLiteral("TfrmMain.MoveProjectNameToTopOfMRU"), What(e));
            }
        }
        InitializeMainFileMenu();
        SaveRecentProjectList();
    } catch (const std::exception &e) {
        LogFailure("MoveProjectNameToTopOfMRU", e);
    }
}

// Writes the keys Project0 to Project10 and ProjectPath0 to ProjectPath10. Empty slots are written
// as well, so that a dropped entry does not survive in the file. Without a settings file nothing
// is saved.
void TfrmMain::SaveRecentProjectList()
{
    if (Settings.IniFile.isEmpty())
        return;
    for (int i = 0; i <= 10; ++i) {
        WriteIniString(Settings.IniFile, QStringLiteral("UserSettings"), QStringLiteral("Project%1").arg(i), RecentProjectNames[i]);
        WriteIniString(Settings.IniFile, QStringLiteral("UserSettings"), QStringLiteral("ProjectPath%1").arg(i),
                       RecentProjectPaths[i]);
    }
}

void TfrmMain::ReopenPreviousProject(const QString &previousFile)
{
    RecentProjectNames[0] = WithoutMdb(RecentProjectNames[0]);
    // Slot 0 names the project opened last by a command, not always the one the author had
    // open: a project opened at start-up (the last project, the command line) is not in the
    // list, and the author gets that one back.
    const QString previous = !previousFile.isEmpty() && QFileInfo(previousFile).isFile() ? previousFile : RecentProjectFile(0);
    // If there is no earlier project, or it does not open either, the window is handed to the
    // general recovery.
    if (previous.isEmpty() || !dm || !dm->OpenProjectDatabase(previous, false))
        RecoverFromDatabaseOpenProblem();
}

// ---- opening ---------------------------------------------------------------------------------

void TfrmMain::btnOpenProjectClick()
{
    // Opens a project chosen by the author. A save in progress, or unsaved work the author does
    // not let go, stops it before anything changes.
    if (BO_SAVING)
        return;
    try {
        if (!SavedBeforeClosing())
            return;
        pcMain->setCurrentWidget(tsContentsTopics);
        // The left side leaves tsP for tsC; any other left page stays as it is.
        if (pcLeft->currentWidget() == tsP)
            pcLeft->setCurrentWidget(tsC);
        FileDialogOptions o;
        o.filter = QStringLiteral("Quorvane Projects (*.mdb)|*.mdb");
        o.initialDir = Settings.CurrentProjectDataPath;
        QString file;
        if (GetOpenFileName(o, file)) {
            if (file.isEmpty()) {
                WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_SELECT_A_QUORVANE_PROJECT"), QString(),
                               MB_OK | MB_ICONINFORMATION);
                return;
            }
            const QFileInfo fi(file);
            const QString name = fi.fileName();
            const QString folder = NoTrailingSlash(fi.absolutePath());
            // Runs only once a file has been chosen, so a cancelled dialog leaves the editors
            // filled.
            ClearPageEditors();
            RecentProjectNames[0] = WithoutMdb(RecentProjectNames[0]);
            // Read before the open, while the database still names the project the author had;
            // ReopenPreviousProject needs it if the open fails.
            const QString previous = CurrentProjectFileName();
            if (!dm || !dm->OpenProjectDatabase(fi.absoluteFilePath(), false)) {
                ReopenPreviousProject(previous);
                return;
            }
            MoveProjectNameToTopOfMRU(name, folder);
        }
        // Also reached when the file dialog is cancelled, and then selects a topic again in the
        // project that is still open.
        ReselectPagesAfterOpen();
    } catch (const std::exception &e) {
        LogFailure("btnOpenProjectClick", e);
        // Has its own handler so that an error while refreshing the page cannot escape from the
        // handler of the first one.
        try {
            vtCFocusChanged();
        } catch (const std::exception &cleanup) {
            // The open's own error is logged above; this only refreshes the shown page.
            LogErrorLine(QStringLiteral("TfrmMain.btnOpenProjectClick refresh"), What(cleanup));
        }
    }
}

// Chooses the topic to show: the last one worked on from the settings file or, without a positive
// number there, the project's start page. An empty contents tree ends it at once.
void TfrmMain::ReselectPagesAfterOpen()
{
    LogMessage(QStringLiteral("Making last worked on Topic, current"));
    if (ContentsNodeCount() <= 0)
        return;
    int id = Settings.IniFile.isEmpty() ? -1 : ReadIniInteger(Settings.IniFile, QStringLiteral("Settings"), QStringLiteral("LastTopic"), -1);
    if (id <= 0) {
        const QString p5 = GetProjectProperty(pp::StartPageID).trimmed();
        // A start page whose first character has a code from 65 to 122, which covers the letters,
        // is not taken as a number. "12" begins with code 49 and gives topic 12; "Intro" begins
        // with 73 and leaves the id as it was.
        if (!p5.isEmpty() && (p5.at(0).unicode() < 65 || p5.at(0).unicode() > 122)) {
            bool ok = false;
            const int v = p5.toInt(&ok);
            if (ok)
                id = v;
        }
    }
    ContentsTreeReady = true;
    // Zero is not searched for but means the first node of the tree; other ids are looked up, and
    // the page is then refreshed through vtCFocusChanged.
    if (id == 0) {
        SelectFirstContentsNode();
    } else {
        GetNodeWithIDAndMakeCurrent(id);
        vtCFocusChanged();
    }
    // The index is handled separately, and only if it has nodes to select.
    if (IndexTreeHasNodes())
        SelectFirstIndexNodeAndShow();
}

// Works like Open Project but takes the file from the list. It goes by the sender's object name,
// so the names given in BuildProjectCommands must keep their form.
void TfrmMain::mnuFileRecent1Click(QObject *sender)
{
    if (BO_SAVING)
        return;
    try {
        LogMessage(QStringLiteral("mnuFileRecent1Click"));
        if (!SavedBeforeClosing())
            return;
        int slot = 0;
        // Tries the ten names in turn: "mnuFileRecent3" gives slot 3. A sender that matches none
        // leaves 0, and the method ends.
        for (int k = 1; k <= 10 && slot == 0; ++k)
            if (sender && sender->objectName() == QStringLiteral("mnuFileRecent%1").arg(k))
                slot = k;
        if (slot == 0)
            return;
        LogMessage(QStringLiteral("wsProject=") + RecentProjectNames[slot]);
        LogMessage(QStringLiteral("wsPath=") + RecentProjectPaths[slot]);
        const QString name = WithoutMdb(RecentProjectNames[slot]);
        const QString folder = RecentProjectPaths[slot];
        const QString file = RecentProjectFile(slot);
        // As in btnOpenProjectClick, this is read before the open so that a failure can bring the
        // author's project back.
        const QString previous = CurrentProjectFileName();
        if (file.isEmpty() || !dm || !dm->OpenProjectDatabase(file, false)) {
            ReopenPreviousProject(previous);
            return;
        }
        MoveProjectNameToTopOfMRU(name, folder);
    } catch (const std::exception &e) {
        LogFailure("mnuFileRecent1Click", e);
    }
}

// ---- New Project -------------------------------------------------------------------------------

void TfrmMain::mnuFileNewProjectClick()
{
    // Creates a project as a copy of the master database, opens it to fill in its own rows, opens
    // it again and then writes the first property values. The recent list comes last, so a project
    // that could not be set up does not enter it.
    if (BO_SAVING)
        return;
    try {
        LogMessage(QStringLiteral("-- New Project"));
        if (!SavedBeforeClosing())
            return;
        TfrmNewProject dialog(this);
        if (ShowModal(dialog) != mrOk)
            return;
        // Not over the dialog: the author types into it.
        BusyCursor busy;
        const QString name = dialog.fldProjectName->text();
        const QString folder = NoTrailingSlash(dialog.fldProjectDir->text());
        QDir().mkpath(folder);
        // Tests the outcome and not the result of mkpath, so it covers a folder that was there
        // already as well as one that could not be made or a file in its place.
        if (!QFileInfo(folder).isDir()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_FOLDER_NOT_CREATED"), QString(), MB_OK);
            return;
        }
        const QString title = dialog.fldTitle->text();
        LogMessage(QStringLiteral("Copying Master Database"));
        // With no Templates folder set, the default one under the documents folder is used, and it
        // is stored in the settings through SetDirTemplates.
        if (Settings.DirTemplates.isEmpty()) {
            LogMessage(QStringLiteral("initialising Templates folder"));
            Settings.SetDirTemplates(GetMyDocumentsFolder() + QStringLiteral("/Quorvane Projects/Templates"));
        }
        const QString master = Settings.DirTemplates + QStringLiteral("/MasterDatabase.mdb");
        if (!QFileInfo::exists(master)) {
            LogMessage(QStringLiteral("Cannot find: ") + master);
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_MASTER_DB_NOT_FOUND"), QString(), MB_OK);
            return;
        }
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".mdb");
        // The open project is never replaced by a template under the author's hands.
        if (dm && dm->db.Connected() && SameFile(file, CurrentProjectFileName())) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_IS_OPEN"), file, MB_OK);
            return;
        }
        LogMessage(QStringLiteral("Copying master..."));
        if (!FileCopy(master, file)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_COPY_FAILED"), file, MB_OK);
            return;
        }
        // Adds write permission for the owner to whatever the copy already has, since a project
        // file that stays read-only could not be edited.
        QFile(file).setPermissions(QFile(file).permissions() | QFileDevice::WriteOwner);
        const QString images = MakeProjectFolder(folder + QLatin1Char('/'), QStringLiteral("Images"));
        const QString cover = Settings.DirTemplates + QStringLiteral("/Images/DocFrontCoverExample.jpg");
        // The example cover is optional: if it is missing or cannot be copied, the project is
        // still created and at most a log line is written.
        if (!images.isEmpty() && QFileInfo::exists(cover) &&
            !FileCopy(cover, images + QStringLiteral("/DocFrontCoverExample.jpg")))
            LogMessage(QStringLiteral("Could not copy ") + cover);

        pcMain->setCurrentWidget(tsContentsTopics);
        pcLeft->setCurrentWidget(tsC);
        LogMessage(QStringLiteral("Opening New Project: ") + name);
        // This first open, with true as its second argument, is the one under which the new
        // project's rows are filled in; the open further down passes false and is the one the
        // author goes on with.
        if (!dm || !dm->OpenProjectDatabase(file, true)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_COULD_NOT_BE_OPENED"), file, MB_OK);
            return;
        }
        LogMessage(QStringLiteral("Updating Windows"));
        SetMainWindowTitle(dm->dsW, title, true);
        // Called after the "Main" row is written, so that the list of window names includes it.
        LoadWindowNames();
        dm->ds.Refresh();
        dm->ds.First();
        // The row must be current and in edit state before a field is set; Post below stores all
        // of these changes together.
        dm->ds.Edit();
        dm->ds.FieldByName(u"Project").SetAsString(name);
        dm->ds.FieldByName(u"Created").SetAsDateTime(QDateTime::currentDateTime());
        dm->ds.FieldByName(u"NextHelpID").SetAsInteger(10000);
        dm->ds.FieldByName(u"NextPopupHelpID").SetAsInteger(1);
        // The property document in its stored form: text, one item a line.
        TPropertyStore store;
        store.LoadFromUtf16(dm->ds.FieldByName(u"Properties").AsBytes());
        dm->ds.FieldByName(u"Properties").SetAsBytes(store.ToUtf16(true));
        dm->ds.Post();

        // The rows are posted before this second open, so the database it loads already has the
        // new name, date and property document.
        if (!dm->OpenProjectDatabase(file, false)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_COULD_NOT_BE_OPENED"), file, MB_OK);
            return;
        }
        // These are set by hand because MoveProjectNameToTopOfMRU, at the end, builds the window
        // title and the hidden fields from them.
        fldProject = name;
        fldFilename = name;
        fldHelpTitle = title;
        const QString yes = QStringLiteral("Yes"), no = QStringLiteral("No"), y = QStringLiteral("Y"), n = QStringLiteral("N");
        // Starting values by property number; each number occurs once. The project name goes into
        // both 7 and 47, the title into 8, and an empty pair of braces stores an empty text.
        const std::pair<int, QString> first[] = {
            {7, name}, {8, title}, {0, yes}, {1, no}, {2, yes}, {3, yes}, {4, n}, {10, {}}, {11, n}, {24, n}, {26, {}},
            {27, {}}, {30, y}, {34, y}, {40, yes}, {47, name}, {49, QStringLiteral("index.html")},
            {48, QStringLiteral("Print")}, {50, n}, {51, y}, {52, y}, {53, QStringLiteral("Flyover")},
            {204, QStringLiteral("Long Arrow Pale Blue")}, {58, y}};
        for (const auto &[number, value] : first)
            SetProjectProperty(number, value);
        // Keeps an image path that exists and lies on a fixed or network drive, and replaces
        // anything else, an empty value included, by the picture of that name in the Templates
        // folder.
        const auto browseImage = [this](int number, const QString &value, const char *image) {
            if (value.isEmpty() || !IsFixedOrNetworkDrive(value) || !QFileInfo::exists(value))
                SetProjectProperty(number, Settings.DirTemplates + QStringLiteral("/Images/") + QLatin1String(image));
        };
        browseImage(54, GetProjectProperty(pp::BrowseLeftImage).trimmed(), "BrowseBlueLeft.png");
        browseImage(55, GetProjectProperty(pp::BrowseRightImage), "BrowseBlueRight.png");
        // A layout code of "0409" becomes "0x0409" and "040C" becomes "0x040c"; both the language
        // name and the character set are looked up from this one text.
        const QString language = QStringLiteral("0x") + TovinsGetKeyboardLayoutName().toLower();
        SetProjectProperty(pp::HelpLanguage, GetLanguageName(language));
        SetProjectProperty(pp::HelpCharset, GetCharsetNameForLanguage(language));
        SetProjectProperty(pp::TemplatesFolder, Settings.DirTemplates);

        dm->dsDoc.Refresh();
        dm->dsDoc.First();
        // The title and creator are filled in only if the database has a Documentation row; none
        // is added here.
        if (!dm->dsDoc.IsEmpty()) {
            dm->dsDoc.Edit();
            dm->dsDoc.FieldByName(u"PDFTitle").SetAsString(title);
            dm->dsDoc.FieldByName(u"PDFCreator").SetAsString(QStringLiteral("Quorvane"));
            dm->dsDoc.Post();
        }
        StoreDefaultWebTopSection(*dm, title);
        MoveProjectNameToTopOfMRU(name, folder);
    } catch (const std::exception &e) {
        LogFailure("mnuFileNewProjectClick", e);
    }
}

// ---- Save Project As ---------------------------------------------------------------------------

void TfrmMain::mnuSaveProjectAsClick()
{
    // Saves the project, copies images, translations and the Misc folder, then closes the
    // database, copies it and goes on in the copy. A failed side file is collected and told at the
    // end; a failed copy of the project itself stops the command and returns to the old one.
    if (BO_SAVING)
        return;
    // Declared outside the try because the handler needs them: an empty newFile means no copy was
    // begun, copied tells which message fits, and current is the project to go back to.
    QString newFile, current;
    bool copied = false;
    try {
        LogMessage(QStringLiteral("New Project"));
        // The copy is made from the stored project: what Save All could not store would be
        // missing from it, and the window then goes on in the copy. So a failed save stops
        // here, with nothing copied and the edits kept in this window; a Cancel of the page's
        // question stops too, silently.
        bool saved = false;
        {
            SaveFailureToldByCaller = true;
            // The destructor clears the flag on the way out, also when SaveAll throws, so that
            // later saves report their own failures again.
            struct Restore {
                bool &flag;
                ~Restore() { flag = false; }
            } restore{SaveFailureToldByCaller};
            saved = SaveAll(this);
        }
        // Both conditions count: a save that returns true but has left a failure text is treated
        // as failed, and an empty text with false is a cancel.
        if (!saved || !LastSaveFailure.isEmpty()) {
            LogMessage(QStringLiteral("Save Project As stopped: ") +
                       (LastSaveFailure.isEmpty() ? QStringLiteral("the save was cancelled") : LastSaveFailure));
            if (!LastSaveFailure.isEmpty())
                WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_SAVE_AS_NOT_SAVED"), LastSaveFailure,
                               MB_OK | MB_ICONWARNING);
            return;
        }
        TfrmNewProject dialog(this);
        dialog.SaveAsMode = true;
        dialog.SaveAsCaption = ControlCaption(QStringLiteral("mnuSaveProjectAs"));
        // Suggests a name that differs from the current one, "Guide1" for "Guide", so the proposal
        // passes the comparison below as it stands.
        dialog.fldProjectName->setText(fldProject + QStringLiteral("1"));
        dialog.fldTitle->setText(fldHelpTitle);
        if (ShowModal(dialog) != mrOk)
            return;
        BusyCursor busy;
        const QString newName = dialog.fldProjectName->text();
        const QString newFolder = NoTrailingSlash(dialog.fldProjectDir->text());
        newFile = newFolder + QLatin1Char('/') + newName + QStringLiteral(".mdb");
        current = CurrentProjectFileName();
        // Three tests: the name, the path without regard to letter case, and SameFile for two
        // spellings of one file. The first refuses an unchanged name even in another folder.
        if (newName.toUpper() == fldProject.toUpper() || newFile.toUpper() == current.toUpper() || SameFile(newFile, current)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("Your New Project name is the same as the current project name."),
                           QString(), MB_OK);
            return;
        }
        QDir().mkpath(newFolder);
        if (!QFileInfo(newFolder).isDir()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_FOLDER_NOT_CREATED"), QString(), MB_OK);
            return;
        }
        const QString newTitle = dialog.fldTitle->text();
        const QString base = newFolder + QLatin1Char('/');
        const QString dataPath = Settings.CurrentProjectDataPath;
        // Collects one line for each item that was not copied; none of these stops the command.
        QStringList problems; // every copy that fails, and what was left out

        const QString images = MakeProjectFolder(base, QStringLiteral("Images"));
        if (!images.isEmpty() && FolderExists(Settings.DirSharedImages))
            problems << CopyFilesOfFolder(Settings.DirSharedImages, images);

        // The languages are read from the project that is still open, so this loop has to finish,
        // and the query be closed, before CloseProjectDatabase.
        DataSet languages(&dm->db);
        languages.SetCommandText(QStringLiteral("select * from TranslatedProject"));
        languages.Open();
        // The translation database that may be open in this window is closed before the files are
        // copied.
        if (!languages.IsEmpty())
            dm->dbTr.Close();
        for (languages.First(); !languages.Eof(); languages.Next()) {
            const QString l = languages.FieldByName(u"TrLanguage").AsString();
            const QString p = languages.FieldByName(u"Project").AsString();
            // The language becomes part of folder and file names, so a name that does not pass the
            // check is reported and left out before a folder is made for it.
            if (!Tdm::IsValidLanguageName(l)) {
                problems << QStringLiteral("Translations/") + l;
                continue;
            }
            const QString oldFolder = dataPath + QStringLiteral("Translations/") + l;
            const QString newLanguage = MakeProjectFolder(base, QStringLiteral("Translations/") + l);
            if (newLanguage.isEmpty()) {
                problems << base + QStringLiteral("Translations/") + l;
                continue;
            }
            const auto oldDb = SafeJoin(oldFolder, QStringLiteral("[") + p + QStringLiteral("] ") + l + QStringLiteral(".mdb"));
            if (oldDb && QFileInfo::exists(*oldDb)) {
                // The project name is part of the file name: "[Guide] French.mdb" becomes
                // "[Guide1] French.mdb". The Project column has to match it, which the UPDATE
                // further down takes care of.
                const QString target = newLanguage + QStringLiteral("/[") + newName + QStringLiteral("] ") + l + QStringLiteral(".mdb");
                if (QString why; !CopyDatabase(*oldDb, target, &why))
                    problems << *oldDb + QStringLiteral(": ") + why;
                // The language's images are copied even if its database was not; both failures
                // would then appear in the list.
                const QString newImages = MakeProjectFolder(base, QStringLiteral("Translations/") + l + QStringLiteral("/Images"));
                if (!newImages.isEmpty() && FolderExists(oldFolder + QStringLiteral("/Images")))
                    problems << CopyFilesOfFolder(oldFolder + QStringLiteral("/Images"), newImages);
            }
        }
        languages.Close();

        const QString misc = MakeProjectFolder(base, QStringLiteral("Misc"));
        if (!misc.isEmpty() && FolderExists(dataPath + QStringLiteral("Misc")))
            problems << CopyFilesOfFolder(dataPath + QStringLiteral("Misc"), misc);

        // The project is closed first, so that this window writes nothing more to the file while
        // it is copied.
        if (!dm->CloseProjectDatabase()) {
            MessageBox(QStringLiteral("Could not close the current project. Please save it first"), QString());
            return;
        }
        LogMessage(QStringLiteral("Copying Current Database"));
        if (QString why; !CopyDatabase(current, newFile, &why)) {
            // Nothing is opened or renamed in a copy that is not there: the author goes on in
            // the project that was open.
            WideMessageBox(QStringLiteral("IDS_WARNING"), CopyFailedText(newFile, why), QString(), MB_OK);
            if (!dm->OpenProjectDatabase(current, false))
                RecoverFromDatabaseOpenProblem();
            return;
        }
        // From here on the new file exists, and an error is reported as a project that could not
        // be opened and no longer as a failed copy.
        copied = true;
        pcMain->setCurrentWidget(tsContentsTopics);
        pcLeft->setCurrentWidget(tsC);
        LogMessage(QStringLiteral("Opening New Project: ") + newName);
        // Used by both opens below: tells the author and goes back to the old project. The copied
        // file stays on disk.
        auto failedOpen = [&] {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_COULD_NOT_BE_OPENED"), newFile, MB_OK);
            if (!dm->OpenProjectDatabase(current, false))
                RecoverFromDatabaseOpenProblem();
        };
        if (!dm->OpenProjectDatabase(newFile, true)) {
            failedOpen();
            return;
        }
        LogMessage(QStringLiteral("Updating Windows"));
        SetMainWindowTitle(dm->dsW, newTitle, false);
        LoadWindowNames();
        dm->ds.Refresh();
        dm->ds.First();
        // Only the name and the creation date change here; the help id counters that a new project
        // sets are kept from the original.
        dm->ds.Edit();
        dm->ds.FieldByName(u"Project").SetAsString(newName);
        dm->ds.FieldByName(u"Created").SetAsDateTime(QDateTime::currentDateTime());
        dm->ds.Post();
        // Gives every translation row the new name in one statement. The name is passed as a
        // parameter, so a quote in it does not break the SQL.
        dm->db.Execute(QStringLiteral("UPDATE TranslatedProject SET Project = :P"), {{QStringLiteral("P"), newName}});
        if (!dm->OpenProjectDatabase(newFile, false)) {
            failedOpen();
            return;
        }
        fldProject = newName;
        // Output file name and help title follow the new names in the copy's properties, while the
        // original project keeps its own.
        SetProjectProperty(pp::OutputFileName, newName);
        fldFilename = newName;
        SetProjectProperty(pp::HelpTitle, newTitle);
        fldHelpTitle = newTitle;
        // Only the PDF title is replaced; the creator and the other document options come over
        // with the copy.
        dm->dsDoc.Refresh();
        dm->dsDoc.First();
        if (!dm->dsDoc.IsEmpty()) {
            dm->dsDoc.Edit();
            dm->dsDoc.FieldByName(u"PDFTitle").SetAsString(newTitle);
            dm->dsDoc.Post();
        }
        // Needs fldProject to be set already, because it refreshes the window title too.
        MoveProjectNameToTopOfMRU(newName, newFolder);
        if (!problems.isEmpty())
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_SAVE_AS_NOT_COPIED"),
                           problems.join(QStringLiteral("\n")), MB_OK);
    } catch (const std::exception &e) {
        LogFailure("mnuSaveProjectAsClick", e);
        // A copy stopped half way (the project file locked by another author for longer
        // than the wait, say) is said, with why; the author goes on in a project that is open.
        if (!newFile.isEmpty()) {
            if (copied)
                WideMessageBox(QStringLiteral("IDS_WARNING"),
                               WithReason(LoadStrWV(QStringLiteral("IDS_MSG_PROJECT_COULD_NOT_BE_OPENED"), newFile), ReasonOf(e)), QString(),
                               MB_OK);
            else
                WideMessageBox(QStringLiteral("IDS_WARNING"), CopyFailedText(newFile, ReasonOf(e)), QString(), MB_OK);
            // Reopens the old project only if no database is connected, so an error that came
            // after a successful open leaves the author in that project.
            if (dm && !dm->db.Connected() && !current.isEmpty() && !dm->OpenProjectDatabase(current, false))
                RecoverFromDatabaseOpenProblem();
        }
    }
}

// ---- Rename Project, Set Project Title and the hidden fields ------------------------------------

void TfrmMain::mnuRenameProjectClick()
{
    // Saves first, asks for the new name and hands the row changes to RenameProject as a function;
    // a false result means the rename was refused, and the author is told which project is still
    // in use.
    if (BO_SAVING)
        return;
    try {
        LogMessage(QStringLiteral("mnuRenameProjectClick"));
        btnSaveProjectClick();
        TfrmGetResponse prompt(this);
        prompt.setWindowTitle(LoadStrWDef(QStringLiteral("IDS_RENAME_PROJECT"), QStringLiteral("Rename Project")));
        prompt.lblTitle->setText(LoadStrWDef(QStringLiteral("IDS_NEW_PROJECT_NAME"), QStringLiteral("New Project Name")));
        prompt.editText->setText(fldProject);
        prompt.btnHelp->hide();
        // Cancel and an empty name both end the command with nothing renamed, though the save
        // above has been done.
        if (ShowModal(prompt) != mrOk || prompt.editText->text().isEmpty())
            return;
        const QString text = prompt.editText->text();
        // Kept for the refusal message, because the function below assigns the new name to
        // fldProject.
        const QString oldName = fldProject;
        // The settings and page-lock files carry the name: another author's window would go
        // on with the old files and no longer see this author's page locks.
        const bool renamed = dm->RenameProject(text, [&] {
            // The translation rows are changed one by one and the query is closed before the
            // project row is touched.
            DataSet rows(&dm->db);
            rows.SetCommandText(QStringLiteral("select * from TranslatedProject"));
            rows.Open();
            for (rows.First(); !rows.Eof(); rows.Next()) {
                rows.Edit();
                rows.FieldByName(u"Project").SetAsString(text);
                rows.Post();
            }
            rows.Close();
            dm->ds.First();
            // Edit is called only if the row is not already being edited or inserted, so a change
            // already begun is continued and stored by the same Post.
            if (dm->ds.State() != DataSetState::Edit && dm->ds.State() != DataSetState::Insert)
                dm->ds.Edit();
            dm->ds.FieldByName(u"Project").SetAsString(text);
            dm->ds.Post();
            // Set after both tables are written, so an error on the way leaves the window with the
            // old name.
            fldProject = text;
        });
        if (!renamed) {
            LogMessage(QStringLiteral("Rename Project refused: another author has the project open"));
            WideMessageBoxDef(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_RENAME_IN_USE"),
                              QStringLiteral("The Project \"%s\" has not been renamed: another author has it open, and its "
                                             "settings and page locks are kept under its name. Please ask the other authors "
                                             "to close this Project, then rename it again."),
                              oldName, MB_OK | MB_ICONWARNING);
            return;
        }
        ShowProjectFields();
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_RENAMED"), QString(), MB_OK);
    } catch (const std::exception &e) {
        LogFailure("mnuRenameProjectClick", e);
    }
}

void TfrmMain::mnuSetProjectTitleClick()
{
    // Changes the title property and then saves the project at once. Unlike the rename, an empty
    // text is accepted; only closing the prompt without OK leaves the title as it was.
    try {
        TfrmGetResponse prompt(this);
        prompt.setWindowTitle(LoadStrWDef(QStringLiteral("IDS_MENU_SET_PROJECT_TITLE"), QStringLiteral("Set Project Title")));
        prompt.lblTitle->setText(LoadStrWDef(QStringLiteral("IDS_TITLE"), QStringLiteral("Project title")) + QLatin1Char(':'));
        prompt.editText->setText(GetProjectProperty(pp::HelpTitle));
        prompt.btnHelp->hide();
        if (ShowModal(prompt) != mrOk)
            return;
        SetProjectProperty(pp::HelpTitle, prompt.editText->text());
        btnSaveProjectClick();
    } catch (const std::exception &e) {
        LogFailure("mnuSetProjectTitleClick", e);
    }
}

void TfrmMain::fldFilenameChange(const QString &text)
{
    try {
        // Runs at every keystroke. Text without a dot is stored straight away; text with one
        // brings the message and leaves the last accepted value in place, so after "guide" and
        // then "guide." the property is still "guide".
        if (!text.contains(QLatin1Char('.'))) {
            SetProjectProperty(pp::OutputFileName, text);
            fldFilename = text;
        } else {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_NO_EXTENSIONS_PLEASE"), QString(),
                           MB_OK | MB_ICONINFORMATION);
        }
    } catch (const std::exception &e) {
        LogFailure("fldFilenameChange", e);
        WriteLogLine(QStringLiteral("* fldFilenameChange Exception: ") + What(e), 3);
    }
}

void TfrmMain::fldHelpTitleChange(const QString &text)
{
    try {
        // Stored at every keystroke with no restriction on the text; the property is written
        // first, so fldHelpTitle changes only if that succeeded.
        SetProjectProperty(pp::HelpTitle, text);
        fldHelpTitle = text;
    } catch (const std::exception &e) {
        LogFailure("fldHelpTitleChange", e);
        WriteLogLine(QStringLiteral("* fldHelpTitleChange Exception: ") + What(e), 3);
    }
}

} // namespace qv
