// The main window's creation, its first showing (command line, unattended compile, first
// project) and the application-wide error handler.

#include "mainwindow/qv_Main.h"

#include "dialogs/qv_InsertImage.h"

#include "common/qv_RunMarker.h"
#include "common/qv_generic.h"
#include "data/migrate/qv_MigrateV2.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "editor/qv_EditorSwitches.h"
#include "mainwindow/qv_CompileIni.h"
#include "mainwindow/qv_CompileRunner.h"
#include "mainwindow/qv_DatabaseProblem.h"
#include "mainwindow/qv_MainRules.h"
#include "mainwindow/qv_NewProject.h"
#include "mainwindow/qv_Settings.h"
#include "mainwindow/qv_Splash.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/KeyboardLayout.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include "platform/system/SystemInfo.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSplitter>
#include <QTabWidget>
#include <cstdio>

namespace qv {

namespace {

// Only the presence of the file counts here, not its content. The start uses such files as
// switches, for diagnostics and for the language of an installation.
bool Beside(const QString &dir, const char *name) { return QFile::exists(dir + QLatin1Char('/') + QLatin1String(name)); }

void Diag(bool on, const QString &text)
{
    // These boxes go through MessageBox like any other, so in an unattended run the hook below
    // answers them and the run does not stop.
    if (on)
        MessageBox(text, QStringLiteral("Quorvane"));
}

// While a run compiles without a person, every box and dialog but the compile dialog is
// logged and answered Cancel (No, or OK where there is neither).
struct TUnattendedAnswers {
    // The hooks found at installation are kept so that they can be put back. The modal one is also
    // called in between, for the compile dialog.
    MessageBoxHook previousBox;
    ModalHook previousModal;
    bool installed = false;
    // Holds the text of the latest box only; a newer one replaces it. Callers that want the reason
    // for one particular step therefore empty it just before that step.
    QString lastMessage; // what the run was told and no one read
};
// The record is built on first use and shared by the installer, the hooks and the remover. The
// hooks capture nothing and reach it through this function.
TUnattendedAnswers &unattendedAnswers()
{
    static TUnattendedAnswers a;
    return a;
}

} // namespace

void InstallUnattendedAnswers()
{
    auto &a = unattendedAnswers();
    // A second installation would save this program's own hook as the previous one. The compile
    // dialog would then be handed from the hook to itself without end.
    if (a.installed)
        return;
    a.previousBox = CurrentMessageBoxHook();
    a.previousModal = CurrentModalHook();
    a.installed = true;
    SetMessageBoxHook([](const MessageBoxRequest &r) {
        // The flags also carry the icon, so the button set is masked out before it is compared: a
        // box with MB_YESNO and a question icon still counts as MB_YESNO.
        const unsigned type = r.flags & MB_TYPEMASK;
        // OK is the answer for a box that matches none of the cases below, such as a plain message
        // with one button.
        int answer = IDOK;
        QString word = QStringLiteral("OK");
        if (type == MB_OKCANCEL || type == MB_YESNOCANCEL || type == MB_RETRYCANCEL) {
            answer = IDCANCEL;
            word = QStringLiteral("Cancel");
        } else if (type == MB_YESNO) {
            answer = IDNO;
            // A Yes/No box has no Cancel button, so the answer that declines is No. A question
            // that guards a change is thereby refused when no one is there to agree.
            word = QStringLiteral("No");
        } else if (type == MB_ABORTRETRYIGNORE) {
            answer = IDABORT;
            word = QStringLiteral("Abort");
        }
        LogMessage(QStringLiteral("Unattended run: message \"") + r.caption + QStringLiteral(": ") + r.text +
                   QStringLiteral("\" answered ") + word);
        // Kept beside the log so that the line written for a failed step can quote what the
        // program said about it.
        unattendedAnswers().lastMessage = r.text;
        return answer;
    });
    SetModalHook([](QDialog &dialog) {
        const QString cls = QString::fromLatin1(dialog.metaObject()->className());
        // The class name given by Qt includes the namespace, as in "qv::TfrmCompile", so only its
        // end is compared. The object name is the second way to know the dialog.
        if (cls.endsWith(u"TfrmCompile") || dialog.objectName() == u"TfrmCompile") {
            // The compile dialog has to run, because it is the work itself. It goes to the earlier
            // hook if there was one, and otherwise runs its own event loop.
            const ModalHook &prev = unattendedAnswers().previousModal;
            return prev ? prev(dialog) : dialog.exec();
        }
        LogMessage(QStringLiteral("Unattended run: dialog ") + (dialog.objectName().isEmpty() ? cls : dialog.objectName()) +
                   QStringLiteral(" answered Cancel"));
        // The dialog is never shown. Its caller sees the same result as if a person had cancelled
        // it, so code after a modal call must cope with Cancel.
        return int(mrCancel);
    });
}

// Reading also empties the record, so a message is told once. Some callers ignore the result and
// want only the emptying. Line breaks and runs of blanks become single spaces, which keeps the
// text on one line of output.
QString TakeUnattendedMessage()
{
    QString text = unattendedAnswers().lastMessage;
    unattendedAnswers().lastMessage.clear();
    return text.simplified();
}

void RemoveUnattendedAnswers()
{
    auto &a = unattendedAnswers();
    if (!a.installed)
        return;
    // The saved hooks are put back before the record is reset, because the reset drops them. It
    // also clears the installed flag, so the answers can be installed again later.
    SetMessageBoxHook(a.previousBox);
    SetModalHook(a.previousModal);
    a = TUnattendedAnswers();
}

namespace {

// Gives an empty name as long as the settings object does not exist, so the readers below can be
// called without testing for it themselves.
QString StartupIniFile() { return kxIni ? kxIni->IniFile : QString(); }
QString ReadS(const char *section, const char *key, const QString &def = {})
{
    return ReadIniString(StartupIniFile(), QLatin1String(section), QLatin1String(key), def);
}
int ReadI(const char *section, const char *key, int def)
{
    return ReadIniInteger(StartupIniFile(), QLatin1String(section), QLatin1String(key), def);
}

} // namespace

// ---- creation ------------------------------------------------------------------------

void TfrmMain::CreateDataModules()
{
    // The window owns both modules through the unique pointers; dm and dm2 are plain pointers to
    // the same objects. The second module is built on the first, so the order is fixed.
    DataModule = std::make_unique<Tdm>(*this);
    dm = DataModule.get();
    // A version-2 project or translation language is converted when it is opened.
    InstallMigrations(*DataModule);
    LogMessage(QStringLiteral(" Dm done"));
    DataModule2 = std::make_unique<Tdm2>(*DataModule);
    dm2 = DataModule2.get();
    LogMessage(QStringLiteral(" Dm2 done"));
    // The property pages, translation pages and reused dialogs join the window as they are built.
    LogMessage(QStringLiteral("Other Forms Done"));
}

// Prepares the window without opening a project; FormShow chooses and opens one afterwards. Later
// steps rest on earlier ones: the command line decides whether boxes may wait for a person, the
// projects folder gives the settings file, and the language decides the strings and the default
// splitter widths. An exception skips the remaining steps, is logged and does not leave the
// method.
void TfrmMain::FormCreate()
{
    try {
        CommandLine = TCommandLine::Parse(Arguments);
        // A run counts as unattended when an INI file drives it, or when the command line names a
        // project together with a target to compile. A project named without a target opens for a
        // person as usual.
        Unattended = CommandLine.Mode == TCommandLineMode::IniFile ||
                     (CommandLine.Mode == TCommandLineMode::Project && CommandLine.ValueIsTarget);
        // Done before anything else in the start can show a box, so that none waits for an answer
        // no one will give.
        if (Unattended)
            InstallUnattendedAnswers();

        SiMain().EnterMethod(QStringLiteral("Main Create"));
        // A file Test.txt in the program folder turns on the step-by-step boxes of the start.
        DiagnosticMode = Beside(ProgramDir, "Test.txt");
        Diag(DiagnosticMode, QStringLiteral("MAIN:001a - TfrmMain.FormCreate"));
        LogMessage(QStringLiteral("TfrmMain.FormCreate"));
        BusyCursor busy;
        // 3.
        statusShared->hide();
        statusEditConflict->hide();
        // Offered by the page loader when another author holds the page shown.
        if (QAction *clear = Action(QStringLiteral("mnuClearAllLocks")))
            clear->setVisible(false);
        // 4.
        Diag(DiagnosticMode, QStringLiteral("MAIN:001 - Checking Memory Used"));
        LogMemoryUsed();
        // The input method can be missing, in which case no source is set. The function keeps the
        // pointer and asks for the locale each time it is called.
        if (auto *im = QGuiApplication::inputMethod())
            SetInputLocaleSource([im] { return im->locale(); });
        LogMessage(QStringLiteral("Keyboard LocalizedName=") + TovinsGetKeyboardLocalizedName());
        Diag(DiagnosticMode, QStringLiteral("MAIN:001a - Language Set"));
        // 5.
        BO_CLOSING = false;
        // The folder is settled in three moves: the default name, its creation, and then a
        // possible move to another place. The names of the settings file and the log are built
        // from the final result, so they must come after it.
        ProjectsFolder = GetMyDocumentsFolder() + QStringLiteral("/Quorvane Projects v9/");
        QDir().mkpath(ProjectsFolder);
        // The settings dialog may have moved the settings to another projects folder.
        ProjectsFolder = FollowMovedSettingsFolder(ProjectsFolder);
        Settings.IniFile = ProjectsFolder + QStringLiteral("HelpSettings.ini");
        // A log name that was set earlier is kept.
        if (DiagnosticLogFile.isEmpty())
            DiagnosticLogFile = DiagnosticLogFileName(ProjectsFolder);
        // 6.
        WriteIniString(StartupIniFile(), QStringLiteral("Settings"), QStringLiteral("ExeToLoad"),
                       QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        Settings.RuntimeDebug = true;
        Diag(DiagnosticMode, QStringLiteral("MAIN:003 - Creating Debug Log"));
        Settings.Version = ProgramVersionText();
        // 7.
        SiMain().LogSeparator();
        LogMessage(QStringLiteral(" Quorvane ") + Settings.Version + QStringLiteral(" Debug Log ") +
                   QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        SiMain().LogSeparator();
        // 8.
        if (QAction *a = Action(QStringLiteral("mnuTrWindowsRegionalandLanguageOptions")))
            a->setVisible(true);
        Settings.MainHelpFile = ProgramDir + QStringLiteral("/Quorvane.chm");
        // 9.
        CloseTopicHintsAfterXseconds = ReadI("IDE", "CloseTopicHintsAfterXseconds", 3);
        // 10. The database engine gate.
        const QString v = GetADOVersion();
        // The text "0" is let through: it is not empty, so the gate below does not stop the start,
        // and the settings record that the version is to be ignored.
        if (v == u"0")
            WriteIniString(StartupIniFile(), QStringLiteral("Preferences"), QStringLiteral("IgnoreADOVersion"),
                           QStringLiteral("1"));
        // An empty version ends the start here. The steps below are skipped, including the data
        // modules, and the exit code tells the caller that the program could not start.
        if (v.isEmpty()) {
            SiMain().LeaveMethod(QStringLiteral("Main Create"));
            TfrmMDAC notice(this);
            ShowModal(notice);
            BO_CLOSING = true;
            Terminate(ExitCannotStart);
            return;
        }
        // 11.
        LogMessage(QStringLiteral("ADOVersion=") + v + QStringLiteral(", Windows version=") + OsName());
        DisableResizingCode = ReadI("IDE", "DisableResizingCode", 0) == 1;
        LogMessage(QStringLiteral("OS is ") + OsName());
        // 12. No skin manager: the platform's own style is the look.
        if (ReadS("UserSettings", "TurnOffGuiSkin") == u"True")
            LogMessage(QStringLiteral("Turning off GUI skin options, as per ini setting TurnOffGuiSkin"));
        // 13. UI language and spelling.
        Settings.Language = ReadS("IDE", "Language");
        // No stored language means that none has been chosen yet. The files beside the program
        // then decide the language and the dictionary, and the dictionary name is written to the
        // settings.
        if (Settings.Language.isEmpty()) {
            // The spell checker's main dictionary follows the marker files.
            Settings.DictionaryName = DictionaryForMarkers(ProgramDir);
            WriteIniString(StartupIniFile(), QStringLiteral("Spelling"), QStringLiteral("MainDictionary"),
                           Settings.DictionaryName);
            Settings.Language = ChooseUILanguage(QString(), ProgramDir);
        }
        FormattingActionsLanguage = FormattingActionsLanguageOf(Settings.Language);
        {
            const QString &l = Settings.Language;
            const bool spelling = l == u"English" || l == u"German" || l == u"Spanish" || l == u"Italian" ||
                                  l == u"French" || l == u"Polish";
            const bool noSpelling = l == u"ChineseSimplified" || l == u"ChineseTraditional" || l == u"Japanese" ||
                                    l == u"Hungarian";
            // The two lists settle whether the spelling commands are shown. A language in neither
            // list leaves the button and the menu entries as they were.
            if (spelling || noSpelling) {
                for (const char *n : {"btnSpell"})
                    if (auto *w = qobject_cast<QWidget *>(Control(QLatin1String(n))))
                        w->setVisible(spelling);
                for (const char *n : {"mnuSpell", "RzSpacer30", "N31"})
                    if (QAction *a = Action(QLatin1String(n)))
                        a->setVisible(spelling);
                // The thesaurus needs both the English interface and its data file, so English
                // without Roget.adt hides the command.
                if (QAction *a = Action(QStringLiteral("mnuThesaurus")))
                    a->setVisible(l == u"English" && Beside(ProgramDir, "Roget.adt"));
            }
        }
        // The dictionary and thesaurus of the language, live spelling of the page editors. A
        // run without a person checks no spelling: the dictionary is loaded only if the window
        // stays open for one (FinishDeferredStart).
        if (!Unattended)
            StartSpelling(Settings.Language);
        LogMessage(QStringLiteral("GUI Language = ") + Settings.Language + QStringLiteral(", ") +
                   FormattingActionsLanguage);
        BO_SPLIT_TR = true;
        // 14.
        Diag(DiagnosticMode, QStringLiteral("MAIN:005 - PDF"));
        tsTasks->setProperty("qvVisible", ReadI("IDE", "ShowTasks", 0) == 1);
        pcMain->setTabVisible(pcMain->indexOf(tsTasks), ReadI("IDE", "ShowTasks", 0) == 1);
        // 15.
        LogMessage(QStringLiteral("Loading Language Strings"));
        // The string list has to exist before LoadLanguage is given it to fill.
        CreateUIStringLists();
        LogMessage(QStringLiteral("Loading Language Strings 2"));
        Diag(DiagnosticMode, QStringLiteral("MAIN:006 - Load Language: ") + Settings.Language);
        LoadLanguage(Settings.Language, *UIStrings);
        LogMessage(QStringLiteral("Total Lang Strings=") + QString::number(UIStrings->size()));
        LoadInternationalStrings();
        LogMessage(QStringLiteral("Strings Loaded"));
        // 16.
        if (auto *app = TApplication::Instance()) {
            // These functions capture the window, so they may be called only as long as it lives.
            // The last one sends exceptions that reach the application to JvApplication1Exception.
            app->SetLeftButtonHook([this](QObject *r, QMouseEvent *e) { AppMessages(r, e); });
            app->SetOnHint([this] { JvApplication1Hint(); });
            app->SetShowHints(true);
            app->SetOnException([this](QObject *s, const std::exception &e) { JvApplication1Exception(s, e); });
        }
        for (auto &l : WorkingLists)
            l.clear();
        LogMessage(QStringLiteral("Lists Created"));
        LogMessage(QStringLiteral("Initializing Variables"));
        pcTranslations->setCurrentWidget(tsTrHelpText);
        pcTrContents->setCurrentWidget(tsTrContents);
        LogMessage(QStringLiteral("Hints"));
        LogMessage(QStringLiteral("splitter settings"));
        for (QSplitter *s : {splitContents, splitIndex, splitScrollNonscroll})
            s->setHandleWidth(6);
        // 17.
        TranslationSortOrder = ReadIniString(StartupIniFile(), QStringLiteral("Translations"), QStringLiteral("SortOrder"),
                                             QStringLiteral("PageType, Sequence"));
        ScreenFontName = ReadIniString(StartupIniFile(), QStringLiteral("IDE"), QStringLiteral("ScreenFont"),
                                       QStringLiteral("Tahoma"));
        bool ok = false;
        ScreenFontCharset = ReadS("IDE", "ScreenCharset", QStringLiteral("1")).toInt(&ok);
        // A text that is not a number makes toInt return 0, so the default of 1 has to be set
        // again explicitly.
        if (!ok)
            ScreenFontCharset = 1;
        if (QAction *a = Action(QStringLiteral("mnuTrUnprotect"))) {
            a->setCheckable(true);
            a->setChecked(ReadI("Translations", "AllowUnprotectedEditing", 0) == 1);
        }
        LogMessage(QStringLiteral("Assigning Fonts"));
        LogMessage(QStringLiteral("Creating Task Bitmaps"));
        // 18.
        LogMessage(QStringLiteral("cmbTrStatusFilter"));
        cmbTrStatusFilter->clear();
        // The four entries carry the values -1, 0, 1 and 2 as their data and have no text yet.
        // Code that reads the filter should go by the data and not by the position, which is one
        // higher.
        for (int i = 0; i < 4; ++i)
            cmbTrStatusFilter->addItem(QString(), i - 1);
        // 19.
        LogMessage(QStringLiteral("kxIni settings"));
        // The image paths are built on this folder and the two tags on the image paths, so the
        // folder must be set first.
        Settings.DirEditorImages = GetShortPath(Settings.DirTemplates + QStringLiteral("/EditorImages"));
        Settings.TempImageBookmark = Settings.DirEditorImages + QStringLiteral("/bookmark.gif");
        Settings.TempImageBookmarkID = QStringLiteral("LHXFLAGA");
        // Both values go in with one call to arg, which replaces the markers in a single pass. A
        // folder name that happens to contain "%2" is therefore not taken for a marker.
        Settings.TagBookmark = QStringLiteral("<IMG SRC=\"%1\" ID=\"%2\">").arg(Settings.TempImageBookmark,
                                                                              Settings.TempImageBookmarkID);
        Settings.TempImagePage = Settings.DirEditorImages + QStringLiteral("/Page.gif");
        Settings.TempImagePageID = QStringLiteral("LHXFLAGPAGE");
        Settings.TagPage = QStringLiteral("<IMG SRC=\"%1\" ID=\"%2\" style=\"MARGIN-TOP: 10.0pt; MARGIN-bottom : 10.0pt\">")
                               .arg(Settings.TempImagePage, Settings.TempImagePageID);
        Settings.MasterScript.clear();
        Settings.MasterCssFile = QStringLiteral("Talvorine.css");
        Settings.DefaultHtmlExtension = ReadIniString(StartupIniFile(), QStringLiteral("Defaults"),
                                                      QStringLiteral("HtmlExtension"), QStringLiteral(".html"));
        // 20.
        SavedNonscrollHeight = NonscrollHeightFromSetting(ReadI("Preferences", "HelpTextSplitter", 55));
        // 21.
        LogMessage(QStringLiteral("MRU"));
        // Eleven slots are read, 0 to 10, and the name and the path of a project share the same
        // number. A slot missing from the settings becomes empty.
        for (int i = 0; i <= 10; ++i) {
            RecentProjectNames[i] = ReadIniString(StartupIniFile(), QStringLiteral("UserSettings"),
                                                  QStringLiteral("Project%1").arg(i), {});
            RecentProjectPaths[i] = ReadIniString(StartupIniFile(), QStringLiteral("UserSettings"),
                                                  QStringLiteral("ProjectPath%1").arg(i), {});
        }
        // 22.
        Diag(DiagnosticMode, QStringLiteral("MAIN:008 - Creating other forms"));
        LogMessage(QStringLiteral("Other Forms..."));
        CreateDataModules();
        // 23.
        Diag(DiagnosticMode, QStringLiteral("MAIN:009 - Setting Project Options"));
        // The mark of a fresh installation is changed to No once, so later starts do not find it.
        if (ReadS("IDE", "JustInstalled") == u"Yes")
            WriteIniString(StartupIniFile(), QStringLiteral("IDE"), QStringLiteral("JustInstalled"), QStringLiteral("No"));
        // 24. and 25.
        SetPlacementFromSettings();
        // 26.
        LogMessage(QStringLiteral("  Loading Custom Colors"));
        try {
            for (int i = 0; i < 16; ++i) {
                // The sixteen colours are stored under the letters A to P. For i = 0 the key is
                // CustomColorA and the default text is "ColorA=FFFFFF".
                const QChar letter(u'A' + i);
                static const char *const defaults[] = {"FFFFFF", "F0F0F0", "E4E4E4", "D6D6D6", "C8C8C8", "BBBBBB",
                                                       "AEAEAE", "A0A0A0", "939393", "868686", "787878", "6B6B6B",
                                                       "5D5D5D", "505050", "282828", "000000"};
                const QString def = QStringLiteral("Color") + letter + QLatin1Char('=') + QLatin1String(defaults[i]);
                const QString text = ReadIniString(StartupIniFile(), QStringLiteral("UserSettings"),
                                                   QStringLiteral("CustomColor") + letter, def);
                // Takes what follows the equals sign: "ColorA=FFFFFF" gives "FFFFFF". In a text
                // without one, indexOf returns -1, the start becomes 0 and the whole text is used,
                // so a bare colour value works too.
                const QString hex = text.mid(text.indexOf(QLatin1Char('=')) + 1);
                QColorDialog::setCustomColor(i, QColor(QLatin1Char('#') + hex));
            }
        } catch (const std::exception &e) {
            // The colour dialog keeps its own colours; the start goes on.
            LogErrorLine(QStringLiteral("FormCreate.CustomColors"), What(e));
        }
        // 27.
        Diag(DiagnosticMode, QStringLiteral("MAIN:010 - Loading Controls"));
        LogMessage(QStringLiteral("  LoadControls"));
        // A run without a person shows no translation page: they are put in their places
        // when a translation is loaded, or when the window stays open (FinishDeferredStart).
        if (!Unattended && pcMain->isTabVisible(pcMain->indexOf(tsTranslations))) {
            LogMessage(QStringLiteral("MASTER - loading Tr Controls"));
            LoadTrControls();
        }
        // 28.
        Diag(DiagnosticMode, QStringLiteral("MAIN:011 - FormCreate finished OK."));
        SiMain().LeaveMethod(QStringLiteral("Main Create"));
    } catch (const std::exception &e) {
        const QString m = QString::fromUtf8(e.what());
        Diag(DiagnosticMode, QStringLiteral("MAIN: EXCEPTION - ") + m);
        SiMain().LogError(QStringLiteral("FormCreate exception: ") + m);
        WriteLogLine(QStringLiteral("* FormCreate Exception: ") + m, 3);
    }
}

// Needs the interface language, because the default widths of the contents and translation lists
// differ between English and the others. Window and splitters have separate handlers, so a failure
// in the first part does not keep the splitters from being set.
void TfrmMain::SetPlacementFromSettings()
{
    const bool english = Settings.Language == u"English";
    if (CommandLine.KeepOutOfSight) {
        // An unattended run keeps the window out of sight.
        setGeometry(-80, -80, 20, 20);
    } else {
        try {
            // A missing value, read as -1, stands for a window that has never been placed. It is
            // then fitted to the screen and maximized, and the starting position and size are
            // written to the settings.
            if (ReadI("Preferences", "Right", -1) == -1) {
                LogMessage(QStringLiteral("Maximizing Screen for first time loaded."));
                QScreen *s = QGuiApplication::primaryScreen();
                // Without a primary screen an area of 1024 by 768 is assumed, so the sizes written
                // below are still usable.
                const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
                setGeometry(0, 0, area.width(), area.height());
                setWindowState(windowState() | Qt::WindowMaximized);
                const QString p = QStringLiteral("Preferences");
                WriteIniInteger(StartupIniFile(), p, QStringLiteral("MainTop"), 0);
                WriteIniInteger(StartupIniFile(), p, QStringLiteral("MainLeft"), 0);
                WriteIniInteger(StartupIniFile(), p, QStringLiteral("MainHeight"), area.height());
                WriteIniInteger(StartupIniFile(), p, QStringLiteral("MainWidth"), area.width());
            } else {
                LogMessage(QStringLiteral("Setting Last Size and Position"));
                move(StoredPosition(ReadI("Preferences", "MainLeft", 0)), StoredPosition(ReadI("Preferences", "MainTop", 0)));
                LogMessage(QStringLiteral("Form State=") + ReadS("Preferences", "Form State"));
            }
        } catch (const std::exception &e) {
            const QString m = QString::fromUtf8(e.what());
            SiMain().LogError(QStringLiteral("FormCreate Size and Position Block exception: ") + m);
            WriteLogLine(QStringLiteral("* FormCreate Size and Position Block Exception: ") + m, 3);
        }
    }
    try {
        const int content = ReadI("Preferences", "ContentSplitter", english ? 203 : 242);
        // The right part gets what the left one leaves, but at least 200. A window 1000 wide with
        // a list of 203 gives 203 and 797; at a width of 300 the remaining 97 is raised to 200.
        splitContents->setSizes({content, qMax(200, width() - content)});
        const int nonscroll = NonscrollHeightFromSetting(ReadI("Preferences", "HelpTextSplitter", 55));
        splitScrollNonscroll->setSizes({nonscroll, qMax(200, height() - nonscroll)});
        const int tr = ReadI("Preferences", "MainTrContentSplitter", english ? 215 : 280);
        trMainSplitter->setSizes({tr, qMax(200, width() - tr)});
    } catch (const std::exception &e) {
        const QString m = QString::fromUtf8(e.what());
        SiMain().LogError(QStringLiteral("FormCreate Splitter Position Block exception: ") + m);
        WriteLogLine(QStringLiteral("* FormCreate Splitter Position Block Exception: ") + m, 3);
    }
}

// ---- first showing ----------------------------------------------------------------------

void TfrmMain::FormShow()
{
    // First the project and the target are found, then the project is opened, then a page named on
    // the command line is shown. After that the paths part: with a target the unattended compile
    // takes over, and without one the normal start is finished. Each return on the way is a run
    // that has ended or has been handed to another method.
    try {
        SiMain().LogSeparator();
        SiMain().EnterMethod(QStringLiteral("BEGIN TfrmMain.FormShow"));
        if (Beside(ProgramDir, "QuorvaneV9.dpr"))
            for (const char *n : {"mnuDiagnosis", "mnuTranslationSizeOfPages"})
                if (QAction *a = Action(QLatin1String(n)))
                    a->setVisible(true);
        if (QAction *a = Action(QStringLiteral("mnuProjectCompilerOptions")))
            a->setVisible(ReadS("Preferences", "ShowWinHelpOptionsUnderVista", QStringLiteral("0")) == u"1");
        InitializeMainFileMenu();
        if (QAction *a = Action(QStringLiteral("mnuImagesReport")))
            a->setVisible(false);
        LogMessage(QStringLiteral("PixelsPerInch=") + QString::number(logicalDpiY()));
        CommandLine.Value.clear();
        // The arguments are parsed afresh, so the whole record is replaced and not only the value
        // cleared above.
        CommandLine = TCommandLine::Parse(Arguments);
        // The Translations tab is shown once and left, so that its controls are laid out before
        // a person reaches them; a run without a person never shows it.
        if (!Unattended) {
            pcMain->setCurrentWidget(tsTranslations);
            pcMain->setCurrentWidget(tsContentsTopics);
        }
        ProcessMessages();
        try {
            WindowsUserName = GetWindowsUserName();
        } catch (const std::exception &e) {
            LogErrorLine(QStringLiteral("FormShow.GetWindowsUserName"), What(e));
        }
        BO_FormLoaded = true;

        // 8. The command line.
        QString project;
        // Read here for the project, the target and the language. RunUnattendedCompile loads the
        // file again into a record of its own.
        TCompileIni ini;
        QString target;
        // The command line or the INI file names the project: only that one is opened.
        bool projectNamed = false;
        if (CommandLine.Mode == TCommandLineMode::Project) {
            // A relative name is taken from the folder the program was started in.
            project = QFileInfo(CommandLine.File).absoluteFilePath();
            projectNamed = true;
            LogMessage(QStringLiteral("Command line Project = ") + project);
            if (!CommandLine.Value.isEmpty())
                LogMessage(QStringLiteral("stCommandLineCompileOptions = ") + CommandLine.Value);
            if (CommandLine.ValueIsTarget)
                target = CommandLine.Value;
        } else if (CommandLine.Mode == TCommandLineMode::IniFile) {
            // An INI file that cannot be loaded ends the run with an exit code of its own. The box
            // is answered by the hook, so the line written just before it is what a script gets to
            // see.
            if (!ini.Load(CommandLine.File)) {
                WriteUnattendedLine(QStringLiteral("The ini file [") + CommandLine.File + QStringLiteral("] does not exist."));
                MessageBox(QStringLiteral("The ini file [") + CommandLine.File + QStringLiteral("] does not exist."),
                           QStringLiteral("Quorvane"));
                SiMain().LeaveMethod(QStringLiteral("TfrmMain.FormShow"));
                Terminate(ExitIniMissing);
                return;
            }
            target = ini.FormatToCompileTo;
            project = IniProjectFile(CommandLine.File, ini.ProjectFileName);
            // An INI file may leave the project out. The last opened one is then used, and it does
            // not count as named.
            projectNamed = !project.isEmpty();
        }
        // 9. - 11.
        if (project.isEmpty()) {
            // Reached when neither the command line nor the INI file gave a project.
            project = ReadS("IDE", "LastProject");
            LogMessage(QStringLiteral("LastProject=") + project);
        }
        const QString sampleBeside = ProgramDir + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb");
        // A run without a person compiles the project it was given, or the last one, never a
        // sample in its stead.
        if (Unattended && project.isEmpty()) {
            EndUnattendedRun(QStringLiteral("No project to compile: the ini file [") + CommandLine.File +
                             QStringLiteral("] names none (ProjectFileName of section [Project]) and no project was "
                                            "opened before."));
            return;
        }
        if (project.isEmpty()) {
            WriteLogLine(QStringLiteral("Last Project has not been assigned, assigning..."), 3);
            static const struct {
                const char *marker, *sample;
            } samples[] = {{"German.txt", "Willkommen/Willkommen.mdb"},
                           {"French.txt", "Bienvenue/Bienvenue.mdb"},
                           {"Italian.txt", "Benvenuto/Benvenuto.mdb"},
                           {"Polish.txt", "Witamy/Witamy.mdb"}};
            // The first marker file found decides, because the project is no longer empty for the
            // rows after it. With no marker the Welcome sample is used, and a copy in the projects
            // folder goes before the one beside the program.
            for (const auto &s : samples)
                if (project.isEmpty() && Beside(ProgramDir, s.marker))
                    project = ProgramDir + QStringLiteral("/Sample Projects/") + QLatin1String(s.sample);
            if (project.isEmpty()) {
                const QString copied = ProjectsFolder + QStringLiteral("Sample Projects/Welcome/Welcome.mdb");
                project = QFile::exists(copied) ? copied : sampleBeside;
            }
            WriteLogLine(QStringLiteral("Now LastProject=") + project, 3);
        }
        // Turning off OpenLastProject empties the name, which leads to the recovery dialog below.
        // With any argument on the command line the setting is ignored, so a project given there
        // is not dropped.
        if (ReadIniString(StartupIniFile(), QStringLiteral("Preferences"), QStringLiteral("OpenLastProject"),
                          QStringLiteral("True")) != u"True" &&
            Arguments.isEmpty())
            project.clear();

        // 12. Opening.
        if (project.isEmpty()) {
            WriteLogLine(QStringLiteral("LastProject is blank, trying to Recover"), 3);
            RecoverFromDatabaseOpenProblem();
        } else {
            if (!QFileInfo(project).isFile()) {
                const QString missing = LoadStrWDef(QStringLiteral("IDS_PROJECT_DOES_NOT_EXIST"), QStringLiteral("The project [%s] does not exist."))
                                            .replace(QStringLiteral("%s"), project);
                if (Unattended) {
                    EndUnattendedRun(missing);
                    return;
                }
                // After this message the name still points to no file, so the second test of the
                // file below leads to the recovery dialog.
                if (projectNamed) {
                    // The author asked for this file: no other project opens in its stead.
                    LogMessage(missing);
                    MessageBox(missing, QStringLiteral("Quorvane"), MB_OK | MB_ICONWARNING);
                } else {
                    const QString recent = RecentProjectNames[1].isEmpty()
                                               ? QString()
                                               : RecentProjectPaths[0] + QLatin1Char('/') + RecentProjectNames[0] +
                                                     QStringLiteral(".mdb");
                    project = !recent.isEmpty() && QFile::exists(recent) ? recent : sampleBeside;
                }
            }
            // The watch has to exist before the opening starts, because the reason for a failed
            // write is asked of it afterwards.
            WriteFailureWatch openWrites;
            // Called only to empty the record, so that a message from an earlier step is not given
            // as the reason for a failed opening.
            TakeUnattendedMessage();
            // A run that compiles and ends shows its window to no one (a language to load
            // fills the translation side from the open page and trees: opened in full).
            if (dm && QFileInfo(project).isFile())
                dm->OpeningForCompileOnly = !target.isEmpty() && ini.LanguageToLoad.trimmed().isEmpty() &&
                                            (CommandLine.Mode == TCommandLineMode::IniFile ? ini.CloseAfterCompile
                                                                                           : !CommandLine.StayOpen);
            // Tested again because the block above may have put another project in place of the
            // missing one.
            if (!QFileInfo(project).isFile()) {
                WriteLogLine(QStringLiteral("LastProject does not exist, trying to Recover"), 3);
                RecoverFromDatabaseOpenProblem();
            } else if (!dm || !dm->OpenProjectDatabase(project, false)) {
                LogMessage(QStringLiteral("Open Project failed, recovering"));
                if (Unattended) {
                    // Opening writes beside the project (its settings, locks): a script is told
                    // when that is what failed, and why.
                    QString reason = openWrites.FirstMessage();
                    // The reasons are tried from the most exact to the least: a failed write, then
                    // a disk with fewer than 65536 bytes free, then the last message box. The
                    // first one found is used.
                    const QStorageInfo disk(QFileInfo(project).absolutePath());
                    if (reason.isEmpty() && disk.isValid() && disk.bytesAvailable() < 64 * 1024)
                        reason = QStringLiteral("the disk of ") + QFileInfo(project).absolutePath() + QStringLiteral(" is full");
                    // Else what the opening said in a box that no one reads (a lock, a damaged file).
                    if (reason.isEmpty())
                        reason = TakeUnattendedMessage();
                    EndUnattendedRun(QStringLiteral("The project [") + project + QStringLiteral("] could not be opened") +
                                     (reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason));
                    return;
                }
                RecoverFromDatabaseOpenProblem();
                SiMain().LeaveMethod(QStringLiteral("TfrmMain.FormShow"));
                return;
            } else if (CommandLine.Mode == TCommandLineMode::IniFile) {
                const QString language = ini.LanguageToLoad.trimmed();
                // A language that the opening has already loaded is not loaded a second time.
                if (!language.isEmpty() && language != fldTrLanguage) {
                    fldTrLanguage = language;
                    fldTrLanguageEdit->setText(language);
                    // Emptied first, so that the reason quoted in the warning below comes from
                    // loading this language.
                    TakeUnattendedMessage();
                    dm->LoadTranslationLanguage(language);
                    // A translation to compile fails its targets with the reason; otherwise the
                    // script is told that the language it named is not there.
                    if (Unattended && !TranslationLoaded && ini.CompileTranslation != TYesNo::Yes) {
                        const QString why = TakeUnattendedMessage();
                        WriteUnattendedLine(QStringLiteral("Warning: the translation language \"") + language +
                                            QStringLiteral("\" of LanguageToLoad could not be loaded") +
                                            (why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why));
                    }
                }
            }
        }
        // The recovery dialog may have ended the program. Terminate returns to its caller, so the
        // rest of the start has to be stopped here.
        if (TApplication::Instance() && TApplication::Instance()->Terminated())
            return;

        // 13.
        LogMessage(QStringLiteral("Closing Splash"));
        // The timer's handler, Timer1Timer, takes the splash window away.
        Timer1->start();
        // The file works as a one-time mark: its help page is shown and the file removed, so the
        // next start does not show it again.
        if (QFile::exists(ProjectsFolder + QStringLiteral("Update.dat"))) {
            ShowProgramHelp(10349);
            QFile::remove(ProjectsFolder + QStringLiteral("Update.dat"));
        }

        // 14. - 15. A page to open.
        if (!CommandLine.ValueIsTarget && (CommandLine.OpenTopic || CommandLine.OpenPopup)) {
            const QString value = CommandLine.Value.trimmed();
            const qsizetype colon = value.indexOf(QLatin1Char(':'));
            bool ok = false;
            // The value is a page number, or a number and a language: "120:My_Language" gives page
            // 120 and the language "My Language". "120" alone has no colon and stays in the
            // project's own language. A text such as "abc" leaves ok false and is reported.
            const int id = (colon < 0 ? value : value.left(colon)).toInt(&ok);
            if (!ok) {
                MessageBox(QStringLiteral("Topic ID: ") + value + QStringLiteral(" does not exist."), QStringLiteral("Quorvane"));
            } else if (colon >= 0) {
                const QString language = value.mid(colon + 1).replace(QLatin1Char('_'), QLatin1Char(' '));
                fldTrLanguage = language;
                fldTrLanguageEdit->setText(language);
                // The language must be loaded before the translated page is opened, since that
                // page comes from its database.
                if (dm)
                    dm->LoadTranslationLanguage(language);
                OpenTranslatedPageFromCommandLine(id, CommandLine.OpenPopup, value.left(colon));
            } else if (CommandLine.OpenTopic) {
                // A number that names no page is ignored: the start shows the page it would
                // have shown (making a missing ID current would pick the first page and say it
                // was deleted by another author).
                if (GetNodeWithID(vtC, id)) {
                    // Making the page current in the tree and loading it into the editors are two
                    // steps, and both are done here for a page that exists.
                    GetNodeWithIDAndMakeCurrent(id);
                    LoadTopicIntoEditors(id);
                } else {
                    LogMessage(QStringLiteral("-opentopic: no topic has the ID ") + QString::number(id));
                }
            } else {
                // As for a topic: the popup is made current in the popups list and loaded.
                ChangeLeftTab(tsP);
                if (!GetNodeWithID(vtP, id))
                    LogMessage(QStringLiteral("-openpopup: no popup has the ID ") + QString::number(id));
                else if (GetNodeWithIDAndMakeCurrent(vtP, id))
                    vtPFocusChanged(vtP, vtP->FocusedNode(), 0);
            }
            // The value has been used and is dropped, so nothing later opens the page again.
            CommandLine.Value.clear();
        }

        // A long run of an earlier start that was cut short is named now: its work may be half done.
        const QStringList unfinished = TRunMarker::TakeUnfinished();
        // Line breaks become spaces, so that each warning takes one line of the output.
        if (Unattended)
            for (const QString &text : unfinished)
                WriteUnattendedLine(QStringLiteral("Warning: ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));

        // 16. The unattended compile.
        if (!target.isEmpty()) {
            // Ends the program or finishes the start itself, depending on whether the window is to
            // stay. The normal path below must therefore not run after it.
            RunUnattendedCompile();
            SiMain().LeaveMethod(QStringLiteral("TfrmMain.FormShow"));
            return;
        }
        // 17. The normal start.
        FinishDeferredStart();
        // Over the window, once it stands.
        if (!Unattended && !unfinished.isEmpty())
            QTimer::singleShot(0, this, [unfinished] {
                for (const QString &text : unfinished)
                    WideMessageBox(QStringLiteral("IDS_WARNING"), text, QString(), MB_OK | MB_ICONWARNING);
            });
        LogMessage(QStringLiteral("Checking if we need to load Welcome page"));
        if (ReadI("Settings", "WelcomeScreen", -1) == 1) {
            LogMessage(QStringLiteral("  Loading Help File"));
            const int n = ReadI("Settings", "NumberOfTimesWelcomeScreenOpened", -1);
            // With no count stored, n is read as -1. The page is shown at -1, 0 and 1, and the
            // count goes up to 0, 1 and 2. The next start finds 2 and turns the welcome page off
            // without showing it.
            if (n > 1) {
                WriteIniInteger(StartupIniFile(), QStringLiteral("Settings"), QStringLiteral("WelcomeScreen"), 0);
            } else {
                WriteIniInteger(StartupIniFile(), QStringLiteral("Settings"), QStringLiteral("NumberOfTimesWelcomeScreenOpened"), n + 1);
                ShowProgramHelp(0);
            }
        }
        // rmdir removes only an empty folder, so one that still holds files is left as it is.
        QDir().rmdir(ProjectsFolder + QStringLiteral("~KxTemp"));
        SiMain().LeaveMethod(QStringLiteral("END TfrmMain.FormShow"));
    } catch (const std::exception &e) {
        const QString m = QString::fromUtf8(e.what());
        SiMain().LogError(QStringLiteral("FormShow exception: ") + m);
        WriteLogLine(QStringLiteral("* Exception: ") + m, 3);
    }
}

bool TfrmMain::ShowProgramHelp(int helpContext)
{
    // One way to the program's help for the window and its dialogs, with one message for a
    // help that is not installed.
    return ShowProgramHelpFile(ProgramDir + QStringLiteral("/Quorvane.chm"), helpContext);
}

// Each line goes to the report and to the log, and in an unattended run also to standard output,
// in the system's local encoding. The flush lets a script that reads the output see each line at
// once and not at the end of the run.
void TfrmMain::WriteUnattendedLine(const QString &line)
{
    UnattendedReport << line;
    LogMessage(line);
    if (Unattended) {
        std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stdout);
    }
}

void TfrmMain::EndUnattendedRun(const QString &message)
{
    // The project did not open: the line says why, and the run ends without the recovery
    // dialog, which has no one to answer it.
    WriteUnattendedLine(message);
    SiMain().LeaveMethod(QStringLiteral("TfrmMain.FormShow"));
    // Terminate returns, so callers leave their own method right after this one.
    Terminate(ExitProjectNotOpened);
}

// Compiles the targets one after another and gives each a line of output saying where the result
// is or why it failed. A failure does not stop the targets after it. The project must be open, and
// the translation loaded if one is to be compiled; FormShow sees to both before the call.
void TfrmMain::RunUnattendedCompile()
{
    // The page size and orientation of printed documents come from the project.
    bool ok = false;
    const int size = GetProjectProperty(pp::PrintPageSize).trimmed().toInt(&ok);
    // A property that is empty or not a number gives 2 for the size and, below, 0 for the
    // orientation.
    PDF_PAGE_SIZE = ok ? size : 2;
    const int orientation = GetProjectProperty(pp::PrintOrientation).trimmed().toInt(&ok);
    PDF_PAGE_ORIENTATION = ok ? orientation : 0;

    TCompileIni ini;
    QStringList targets;
    bool stayOpen = CommandLine.StayOpen;
    if (CommandLine.Mode == TCommandLineMode::IniFile && ini.Load(CommandLine.File)) {
        // With an INI file its own CloseAfterCompile decides, in place of the command line's
        // choice.
        stayOpen = !ini.CloseAfterCompile;
        targets = ini.Targets;
    } else if (CommandLine.ValueIsTarget) {
        // Brought to lower case and trimmed, so that the way the target was typed does not matter
        // for the tests below.
        targets << CommandLine.Value.trimmed().toLower();
    }
    // The code starts as success, is changed by any target that fails or is skipped, and is not
    // set back. Three targets with one failure therefore end with ExitTargetFailed.
    UnattendedExitCode = ExitOK;
    // A translation to compile needs its language loaded; without it every target would fail
    // deep inside the compile with a message about a closed table.
    QString noTranslation;
    if (CommandLine.Mode == TCommandLineMode::IniFile && ini.CompileTranslation == TYesNo::Yes && !TranslationLoaded) {
        const QString language = ini.LanguageToLoad.trimmed();
        noTranslation = language.isEmpty()
                            ? QStringLiteral("CompileTranslation=Y of section [Translations] asks for a translation, but no "
                                             "translation language is loaded: name one with LanguageToLoad")
                            : QStringLiteral("CompileTranslation=Y of section [Translations] asks for the translation \"") +
                                  language + QStringLiteral("\", which could not be loaded: its database ") +
                                  (dm ? dm->TranslationDatabaseFile(language) : language) +
                                  QStringLiteral(" is missing or cannot be opened");
    }
    for (const QString &target : targets) {
        // Only known targets get the translation message. An unknown one falls through to the next
        // test and is reported as unknown, which is the more useful reason.
        if (!noTranslation.isEmpty() && IsCompileTarget(target)) {
            WriteUnattendedLine(target + QStringLiteral(": failed: ") + noTranslation);
            UnattendedExitCode = ExitTargetFailed;
            continue;
        }
        if (!IsCompileTarget(target)) {
            WriteUnattendedLine(target + QStringLiteral(": skipped: unknown target"));
            UnattendedExitCode = ExitTargetFailed;
            continue;
        }
        ICompileRunner *runner = CompileRunner();
        if (!runner) {
            WriteUnattendedLine(target + QStringLiteral(": failed: no compiler for this format is built in yet"));
            UnattendedExitCode = ExitTargetFailed;
            continue;
        }
        TCompileRequest request;
        request.Target = target;
        request.IniFile = CommandLine.Mode == TCommandLineMode::IniFile ? CommandLine.File : QString();
        // Points to the local record, so the runner may use it only until Compile returns. Without
        // an INI file it is null, and a runner has to allow for that.
        request.Ini = request.IniFile.isEmpty() ? nullptr : &ini;
        TCompileResult result;
        try {
            result = runner->Compile(*this, request);
        } catch (const std::exception &e) {
            // An exception is turned into an ordinary failed result. It is then reported by the
            // same lines as any other failure, and the remaining targets still get their turn.
            result.Compiled = false;
            result.Message = QString::fromUtf8(e.what());
        }
        // Losses are told either way; they do not make the target fail.
        for (const QString &warning : result.Warnings)
            WriteUnattendedLine(target + QStringLiteral(": warning: ") + warning);
        if (result.Compiled) {
            WriteUnattendedLine(target + QStringLiteral(": ") + result.OutputFile);
        } else {
            WriteUnattendedLine(target + QStringLiteral(": failed: ") + result.Message);
            UnattendedExitCode = ExitTargetFailed;
        }
    }
    ProcessMessages();
    // Closing passes on the code gathered above. When the window stays open, the parts that were
    // put off for an unattended run are loaded now, because a person may use it.
    if (!stayOpen) {
        // The process gives its memory back as it ends.
        Terminate(UnattendedExitCode);
    } else {
        ForceMemoryFreedom();
        FinishDeferredStart();
    }
}

// Loads what FormCreate leaves out of an unattended run. Each part first tests whether it is
// already there, so the normal start can call this as well without loading anything twice.
void TfrmMain::FinishDeferredStart()
{
    if (!RVAddictSpell31)
        StartSpelling(Settings.Language);
    if (!BO_TR_CONTROLS_LOADED && pcMain->isTabVisible(pcMain->indexOf(tsTranslations)))
        LoadTrControls();
}

void TfrmMain::Terminate(int exitCode)
{
    // The close sequence does not run; a run that ends by itself still leaves the project
    // closed: its logon slot and page locks are given back.
    if (dm && dm->db.Connected()) {
        // A failure to close the project is logged and goes no further, so it cannot keep the
        // program from ending.
        try {
            dm->CloseProjectDatabase();
        } catch (const std::exception &e) {
            SiMain().LogError(QStringLiteral("Terminate exception: ") + QString::fromUtf8(e.what()));
        }
    }
    // Asks for the end with the given code and then returns, so callers must leave their own work
    // themselves.
    if (auto *app = TApplication::Instance())
        app->Terminate(exitCode);
    else
        QCoreApplication::exit(exitCode);
}

// An unattended run that ends this way reports that its project was not opened; for a person the
// same step is an ordinary exit.
void TfrmMain::TerminateApplication() { Terminate(Unattended ? int(ExitProjectNotOpened) : int(ExitOK)); }

void TfrmMain::RecoverFromDatabaseOpenProblem()
{
    try {
        TfrmDatabaseProblem dialog(this);
        // With the unattended answers installed the dialog is not shown and gives Cancel, so this
        // leads straight to the end of the program.
        const int result = ShowModal(dialog);
        if (result != mrOk) {
            Terminate(Unattended ? int(ExitProjectNotOpened) : int(ExitOK));
            return;
        }
        // New Project and Open Project are commands of their own; they report their failures.
        LogMessage(dialog.CreateNew ? QStringLiteral("mnuFileNewProjectClick") : QStringLiteral("btnOpenProjectClick"));
        // The dialog only records the choice. The command runs after it has been answered, just as
        // if it had been picked from the menu.
        if (dialog.CreateNew)
            mnuFileNewProjectClick();
        else
            btnOpenProjectClick();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("RecoverFromDatabaseOpenProblem exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::Timer1Timer()
{
    try {
        // Stopped first, so the handler runs once for each start of the timer.
        Timer1->stop();
        if (frmSplash) {
            frmSplash->hide();
            // The deletion waits until control is back in the event loop, while the pointer is
            // cleared at once. HideSplash tests that pointer and so never reaches a window about
            // to be deleted.
            frmSplash->deleteLater();
            frmSplash = nullptr;
        }
    } catch (const std::exception &e) {
        const QString m = QString::fromUtf8(e.what());
        SiMain().LogError(QStringLiteral("Timer1Timer exception: ") + m);
        WriteLogLine(QStringLiteral("* Timer1Timer Exception: ") + m, 3);
    }
}

// Only hides the window; Timer1Timer deletes it later. It can be called more than once, and also
// after the splash is gone.
void TfrmMain::HideSplash()
{
    if (frmSplash && frmSplash->isVisible())
        frmSplash->hide();
}

void TfrmMain::JvApplication1Exception(QObject *, const std::exception &error)
{
    try {
        const QString text = QString::fromUtf8(error.what());
        SiMain().LogError(QStringLiteral("GLOBAL exception: ") + text);
        LogMessage(text);
        // Most of the decision lies in the text of the error: unless it is known as fatal, it is
        // logged and the program goes on.
        if (!IsFatalApplicationError(text))
            return;
        SiMain().LogWarning(QStringLiteral("Forcing Shutting down within JvApplication1Exception"));
        // While the window is already closing, no box is shown, but the program is still ended
        // with the code for a fatal error.
        if (!BO_CLOSING)
            MessageBox(QStringLiteral("My apologies, but a serious error has occurred and Quorvane needs to close."),
                       QStringLiteral("Quorvane"));
        Terminate(ExitFatalError);
    } catch (...) {
        // The last handler of the event loop: there is nowhere further to report to.
    }
}

} // namespace qv
