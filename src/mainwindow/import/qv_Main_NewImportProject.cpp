// The new project an import wizard writes its pages into.

#include "mainwindow/qv_Main.h"

#include "common/qv_Progress.h"
#include "common/qv_generic.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "import/qv_HpjFile.h"
#include "import/qv_ImportQuery.h"
#include "import/qv_NewImportProject.h"
#include "mainwindow/import/qv_MainImport.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>

namespace qv {

namespace {

// The progress window is optional, and it is only hidden here: the request does not give up its
// pointer.
void CloseProgress(const TNewProjectRequest &r)
{
    if (r.Progress)
        r.Progress->hide();
}

// The result is false in every case, so a failed check can show its message and leave
// CreateBasicProject in one return statement. The progress window goes first, before the modal
// message box waits for an answer.
bool Refuse(const TNewProjectRequest &r, const char *title, const char *text, const QString &parameter = QString())
{
    CloseProgress(r);
    WideMessageBox(QLatin1String(title), QLatin1String(text), parameter, MB_OK);
    return false;
}

// The recent list makes room at the top: the first four entries move down one place (an
// empty one is not moved), the fifth is overwritten.
void PutFirstInRecentList(TfrmMain &f, const QString &name, const QString &folder)
{
    // Runs from the bottom up, so that an entry is copied down before the one above it overwrites
    // its place. With A, B, C in places 0 to 2, C goes to 3, B to 2 and A to 1, which frees place
    // 0.
    for (int i = 3; i >= 0; --i) {
        if (f.RecentProjectNames[i].isEmpty())
            continue;
        f.RecentProjectNames[i + 1] = f.RecentProjectNames[i];
        f.RecentProjectPaths[i + 1] = f.RecentProjectPaths[i];
    }
    f.RecentProjectNames[0] = name;
    f.RecentProjectPaths[0] = folder;
    f.SaveRecentProjectList();
    f.InitializeMainFileMenu();
}

} // namespace

// Copies the template database into the project folder, writes the project's own values into it,
// opens it as the current project and then sets properties, windows and document data through the
// main window. False means that a check refused or an exception was logged.
bool CreateBasicProject(TfrmMain &f, const TNewProjectRequest &r)
{
    try {
        const QString folder = r.Folder;
        // The outcome of mkpath is not looked at: the isDir test decides, so a folder that exists
        // already is accepted as well.
        QDir().mkpath(folder);
        if (!QFileInfo(folder).isDir())
            return Refuse(r, "IDS_INFORMATION", "IDS_MSG_PROJECT_FOLDER_NOT_CREATED");

        LogMessage(QStringLiteral("Copying Master Database"));
        // The default folder is stored in the settings only when none is set; a folder chosen
        // earlier stays.
        if (f.Settings.DirTemplates.isEmpty())
            f.Settings.SetDirTemplates(GetMyDocumentsFolder() + QStringLiteral("/Quorvane Projects/Templates"));
        const QString master = EnsureProjectTemplate(f.Settings.DirTemplates, f.ProgramDir, r.RestoreTemplate);
        if (master.isEmpty())
            return Refuse(r, "IDS_INFORMATION", "IDS_MSG_MASTER_DB_NOT_FOUND");

        const QString file = folder + QLatin1Char('/') + r.Name + QStringLiteral(".mdb");
        // The open project's database is in use: a copy over it would pull it away under the
        // window's feet.
        if (dm && dm->db.Connected() && SameFile(file, f.CurrentProjectFileName()))
            return Refuse(r, "IDS_WARNING", "IDS_MSG_PROJECT_IS_OPEN", file);
        if (!FileCopy(master, file))
            return Refuse(r, "IDS_INFORMATION", "IDS_MSG_PROJECT_COULD_NOT_BE_OPENED", file);
        // The database is written from here on, so the owner's write permission is added to
        // whatever permissions the copy came with.
        QFile(file).setPermissions(QFile(file).permissions() | QFileDevice::WriteOwner);

        PutFirstInRecentList(f, r.Name, folder);
        f.pcMain->setCurrentWidget(f.tsContentsTopics);
        f.pcLeft->setCurrentWidget(f.tsC);

        // This first open serves to fill in the project row of the copy. The second open below
        // then finds the new name and counters already posted.
        if (!dm || !dm->OpenProjectDatabase(file, true))
            return Refuse(r, "IDS_INFORMATION", "IDS_MSG_PROJECT_COULD_NOT_BE_OPENED", file);
        DataSet &p = dm->ds;
        p.Refresh();
        p.First();
        // The row that came with the template is edited in place; no second row is added.
        p.Edit();
        p.FieldByName(u"Project").SetAsString(r.Name);
        p.FieldByName(u"Created").SetAsDateTime(QDateTime::currentDateTime());
        // Both counters are set outright, so values the template has used up do not carry over
        // into the new project.
        p.FieldByName(u"NextHelpID").SetAsInteger(10000);
        p.FieldByName(u"NextPopupHelpID").SetAsInteger(1);
        // The template's properties in their stored form: text, one item a line.
        TPropertyStore store;
        store.LoadFromUtf16(p.FieldByName(u"Properties").AsBytes());
        p.FieldByName(u"Properties").SetAsBytes(store.ToUtf16(true));
        p.Post();
        // A template without the window "Main" gets one when the project opens, titled with
        // the help title the window shows then: the project open before this one.
        const bool templateMain =
            CountOf(dm->db, QStringLiteral("select count(*) from Windows where Name = :V"), QStringLiteral("Main")) > 0;

        // The count above has to come before this open: once the open has added a missing "Main",
        // the count could no longer tell whether the template had one.
        if (!dm->OpenProjectDatabase(file, false))
            return Refuse(r, "IDS_INFORMATION", "IDS_MSG_PROJECT_COULD_NOT_BE_OPENED", file);
        f.fldProject = r.Name;
        f.fldFilename = r.Name;
        f.fldHelpTitle = r.Title;
        f.ShowProjectFields();

        const bool winHelp = !r.Hpj.isEmpty();
        if (!templateMain && !winHelp)
            SetMainWindowTitle(dm->dsW, r.Title);
        const THpjFile hpj(winHelp ? r.Hpj : QString());
        const QString yes = QStringLiteral("Yes"), no = QStringLiteral("No"), y = QStringLiteral("Y"), n = QStringLiteral("N");
        // Pairs of property number and value, written in list order. An empty value is written too
        // and replaces what the template held.
        const std::pair<int, QString> first[] = {{7, r.Name}, {8, r.Title}, {0, yes}, {1, no}, {2, yes},
                                                 {3, yes},    {4, n},       {10, {}}, {11, n}, {24, n}};
        for (const auto &[number, value] : first)
            f.SetProjectProperty(number, value);
        if (winHelp)
            f.SetProjectProperty(26, hpj.Option(QStringLiteral("COPYRIGHT")));
        const std::pair<int, QString> second[] = {{27, {}}, {30, y}, {34, y}, {47, r.Name}, {49, QStringLiteral("index.html")},
                                                  {48, QStringLiteral("Print")}, {50, n}, {51, y}, {52, y}, {58, y}};
        for (const auto &[number, value] : second)
            f.SetProjectProperty(number, value);

        if (winHelp) {
            // Without an LCID option property 65 keeps the value it has.
            const QString lcid = hpj.Option(QStringLiteral("LCID"));
            if (!lcid.isEmpty())
                f.SetProjectProperty(65, LanguageFromLcid(lcid));
            LogMessage(QStringLiteral("Updating Windows"));
            DataSet &w = dm->dsW;
            // The title is set before the window lines are applied, so a definition for the same
            // window is applied on top of it.
            SetMainWindowTitle(w, r.Title);
            for (const QString &line : r.WindowLines) {
                const auto definition = ParseWindowDefinition(line);
                // A line that does not parse is passed over, and the remaining ones still count.
                if (!definition)
                    continue;
                LogMessage(QStringLiteral("WindowName=") + definition->Name);
                ApplyWindowDefinition(w, *definition);
            }
            // Read after the loop, so that the two colours are the ones left once every definition
            // has been applied. Without a "Main" window, properties 28 and 29 stay as they are.
            if (w.Locate(QStringLiteral("Name"), QStringLiteral("Main"))) {
                f.SetProjectProperty(28, w.FieldByName(u"BackColorNonscroll").AsString());
                f.SetProjectProperty(29, w.FieldByName(u"BackColorScroll").AsString());
            }
        }

        f.btnSaveProjectClick();
        if (winHelp)
            f.LoadWindowNames();
        DataSet &doc = dm->dsDoc;
        doc.Refresh();
        doc.First();
        // The template may come with or without a document row: an existing first row is edited,
        // and one is added only to an empty table.
        if (doc.IsEmpty())
            doc.Append();
        else
            doc.Edit();
        doc.FieldByName(u"PDFTitle").SetAsString(r.Title);
        doc.FieldByName(u"PDFCreator").SetAsString(QStringLiteral("Quorvane"));
        doc.Post();
        return true;
    } catch (const std::exception &e) {
        // Unlike a refusal, an exception shows no message box; its text goes to the log alone.
        CloseProgress(r);
        LogMessage(QStringLiteral("CreateBasicProject exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace qv
