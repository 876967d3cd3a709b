// The compile command, Compile again, the output option dialogs, showing the compiled
// outputs and the compilers' error logs, and the program's help.

#include "mainwindow/qv_Main.h"

#include "common/qv_generic.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "editor/qv_EditorSwitches.h"
#include "mainwindow/qv_CommandForms.h"
#include "mainwindow/qv_MainCompileHost.h"
#include "mainwindow/qv_OutputFiles.h"
#include "pages/qv_PageProperties.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/system/Process.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QBoxLayout>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>

namespace qv {

namespace {

// Gives an empty string while kxIni is null, so callers can ask for the name without a null test
// of their own.
QString CompileIniFile() { return kxIni ? kxIni->IniFile : QString(); }

// Compiled HTML Help goes to xchm when it is installed; every other output (and a CHM
// without xchm) to the desktop's viewer. Nothing waits for the viewer: noViewer runs when
// none could be started, at once or when the desktop's opener says so.
void OpenInViewer(const QString &path, const std::function<void()> &noViewer)
{
    // The suffix test ignores case, so "Guide.CHM" is tried with xchm just as "guide.chm" is.
    if (path.endsWith(QLatin1String(".chm"), Qt::CaseInsensitive)) {
        const QString xchm = QStandardPaths::findExecutable(QStringLiteral("xchm"));
        // StartDetached gives 0 when the program started. With any other result control falls
        // through to the desktop's opener, so an xchm that fails to start still leaves a second
        // chance.
        if (!xchm.isEmpty() && StartDetached(xchm, {FileArgument(path)}) == 0)
            return;
    }
    ShellOpenAsync(path, noViewer);
}

// Reads a stored property as a whole number and gives the fallback when the text is not one: " 3 "
// gives 3, while "" and "A4" give the fallback. A parsed 0 or negative number is returned as it
// is, with no range check.
int PropertyInt(const QString &value, int fallback)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

} // namespace

// Runs after the project has been saved and before the compile dialog is created, so the dialog
// starts from stored defaults and a freshly opened dsTGeneric.
void TfrmMain::PrepareCompile()
{
    // Property 155 says the AutoLink defaults are stored.
    if (GetProjectProperty(pp::AutoLinkInitialised) != QLatin1String("Yes"))
        AutoLinkAddDefaultProperties();
    // Reopening drops the rows held so far. The sort is set once the dataset is open and groups
    // rows by parent, then by Sequence: (2,1), (1,2), (1,1) becomes (1,1), (1,2), (2,1).
    dm->dsTGeneric.Close();
    dm->dsTGeneric.Open();
    dm->dsTGeneric.SetSort(QStringLiteral("ParentID, Sequence"));
}

// Saves, prepares the data, shows the compile dialog on the tab used last, then cleans up and
// saves again. The work is split over three try blocks so that a failure while compiling is logged
// but still lets the cleanup and the closing save run.
void TfrmMain::btnCompileClick()
{
    // These tests come before the first save, so a click that arrives during a save or before the
    // form and contents tree are ready changes nothing.
    if (BO_SAVING || !BO_FormLoaded || !ContentsTreeReady) {
        LogMessage(QStringLiteral("btnCompileClick: not now (saving, starting or contents tree not ready)"));
        return;
    }
    if (!dm || !dm->db.Connected())
        return;
    // Host, dialog and failure text are declared outside the try block because the cleanup after
    // it needs them whether or not the compile threw.
    std::unique_ptr<TMainCompileHost> host;
    std::unique_ptr<TfrmCompile> dialog;
    QString failure;
    try {
        // 2. - 4.
        btnSaveProjectClick();
        PrepareCompile();
        // 5. - 6.
        BusyCursor busy;
        host = std::make_unique<TMainCompileHost>(*dm, *this);
        // The flag is copied to the host before the dialog is constructed, because the dialog
        // receives the host in its constructor.
        host->CompileAgainRequested = BO_COMPILE_AGAIN;
        dialog = std::make_unique<TfrmCompile>(*dm, *host, this);
        dialog->setObjectName(QStringLiteral("TfrmCompile"));
        // An optional hook: when set, it sees the dialog after construction but before the
        // remembered tab is selected and before the dialog is shown.
        if (OnCompileDialogCreated)
            OnCompileDialogCreated(*dialog);
        // Without a stored choice the dialog opens as if "HtmlHelp" had been used last.
        const QString choice =
            ReadIniString(CompileIniFile(), QStringLiteral("UserSettings"), QStringLiteral("LastCompileChoice"), QStringLiteral("HtmlHelp"));
        struct Choice {
            const char *name;
            QWidget *tab;
            QPushButton *button;
            bool fallsBack;
        };
        // Links each stored name to its tab and to the button that selects it. Entries with
        // fallsBack set are replaced by the WinHelp pair when their button is hidden; the others
        // are used as they stand.
        const Choice choices[] = {
            {"WinHelp", dialog->tsWinHelp, dialog->btnWinHelp, false},
            {"HtmlHelp", dialog->tsHtmlHelp, dialog->btnHtmlHelp, true},
            {"wxWidgets", dialog->tsWxWidgets, dialog->btnWx, true},
            {"Website", dialog->tsWebsite, dialog->btnWebsite, true},
            {"Doc", dialog->tsDoc, dialog->btnDoc, false},
            {"PDF", dialog->tsPDF, dialog->btnPDF, false},
            {"PocketPC", dialog->tsPocketPC, dialog->btnPocketPC, false},
        };
        // A stored name that matches no entry selects nothing, and the dialog keeps the tab it was
        // created with.
        for (const Choice &c : choices) {
            if (choice != QLatin1String(c.name))
                continue;
            QPushButton *button = c.button;
            QWidget *tab = c.tab;
            // The dialog has not been shown yet, so isVisible() would be false for every button.
            // isHidden() is true just for a button that was hidden explicitly. With "Website"
            // stored and btnWebsite hidden, both button and tab become those of WinHelp.
            if (c.fallsBack && button->isHidden()) {
                button = dialog->btnWinHelp;
                tab = dialog->tsWinHelp;
            }
            dialog->pcNav->setCurrentWidget(tab);
            // Clicking in code runs the same handlers as a click by the user, so whatever depends
            // on the chosen output is set up too. The tab is selected before the click because a
            // handler may look at the current tab.
            button->click();
            // Selected a second time in case a click handler moved pcNav to another page.
            dialog->pcNav->setCurrentWidget(tab);
        }
        // 7.
        PDF_PAGE_SIZE = PropertyInt(GetProjectProperty(pp::PrintPageSize), 2);
        // Like the page size above, this is set from the project on each compile before the dialog
        // runs, so no value from an earlier project lingers. Text that is not a number gives size
        // 2 and orientation 0.
        PDF_PAGE_ORIENTATION = PropertyInt(GetProjectProperty(pp::PrintOrientation), 0);
        // 8.
        if (ShowModal(*dialog) == mrOk) {
            // The tab in front when the dialog closed with OK becomes the next default; after a
            // cancel the earlier choice stays. The names must match those in choices, since that
            // table is searched for them next time. After a fallback to WinHelp, OK therefore
            // stores "WinHelp" if that tab is still current.
            const std::pair<QWidget *, const char *> names[] = {
                {dialog->tsWinHelp, "WinHelp"}, {dialog->tsHtmlHelp, "HtmlHelp"}, {dialog->tsWebsite, "Website"},
                {dialog->tsDoc, "Doc"},         {dialog->tsPDF, "PDF"},           {dialog->tsPocketPC, "PocketPC"},
                {dialog->tsWxWidgets, "wxWidgets"}};
            for (const auto &[tab, name] : names)
                if (dialog->pcNav->currentWidget() == tab)
                    WriteIniString(CompileIniFile(), QStringLiteral("UserSettings"), QStringLiteral("LastCompileChoice"),
                                   QLatin1String(name));
        }
    } catch (const std::exception &e) {
        // The text is kept rather than shown here, so that the dialog and host are released before
        // the memory warning further down needs a window of its own.
        failure = What(e);
        SiMain().LogError(QStringLiteral("btnCompileClick exception: ") + failure);
    }
    // 9. Always.
    try {
        // The dialog was constructed with a reference to the host, so it has to go first. Both are
        // released here, not at the end of the method, so that they are gone before the referenced
        // projects are closed and memory is given back. After an early exception either pointer
        // may be null, and reset() then does nothing.
        dialog.reset();
        host.reset();
        if (dm2)
            dm2->CloseReferencedTrProjects();
        ProcessMessages();
        ForceMemoryFreedom();
        // The left-hand tab decides which page is current: a topic in dsT when the contents tab is
        // in front, otherwise a popup in dsP, each with its own ID.
        const bool contents = pcLeft && pcLeft->currentWidget() == tsC;
        DataSet &pages = contents ? dm->dsT : dm->dsP;
        const int id = contents ? CurrentTopicID : CurrentPopupID;
        // An ID of 0 or less means there is no page to reload. Locate also moves the dataset to
        // the record, and the read of Properties below relies on that position.
        if (pages.Active() && id > 0 && pages.Locate(QStringLiteral("ID"), id)) {
            TPropertyStore &props = Props.rvPageProperties;
            // The current page's properties are rebuilt from its record. Clearing first matters
            // because an empty blob loads nothing, and values from before would otherwise remain.
            props.Clear();
            const QByteArray blob = pages.FieldByName(u"Properties").AsBytes();
            if (!blob.isEmpty())
                props.LoadFromUtf16(blob);
            // Runs after the load, so it completes what the record held; for a record with an
            // empty blob it starts from an empty store.
            CompletePageProperties(props, TPropertyStore::PageStoreFill::Blanks);
            // Filling the store in code is not an edit by the user, so the modified mark is taken
            // off before the save that follows.
            props.SetModified(false);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnCompileClick exception: ") + What(e));
    }
    // The out-of-memory case is recognised by its message text, since only the text was kept. An
    // exception reading "Not enough storage is available" brings up the warning; other failures
    // appear in the log alone.
    if (failure.contains(QLatin1String("Not enough storage")))
        WideMessageBox(QStringLiteral("IDS_WARNING"),
                       QStringLiteral("Your machine has run out of memory. Please close other applications and then retry."),
                       QString(), MB_OK | MB_ICONWARNING);
    // 10.
    try {
        // This save also runs after a failed compile. Its own try block keeps an exception here
        // from leaving the click handler.
        btnSaveProjectClick();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnCompileClick exception: ") + What(e));
    }
}

// Runs the ordinary compile command with BO_COMPILE_AGAIN raised; btnCompileClick passes the flag
// on to the host it creates.
void TfrmMain::mnuCompileAgainClick()
{
    BO_COMPILE_AGAIN = true;
    // The flag must not outlive this call, or the next ordinary compile would count as a repeat.
    // Catching here lets control reach the reset below, which also follows when btnCompileClick
    // returns early.
    try {
        btnCompileClick();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuCompileAgainClick exception: ") + What(e));
    }
    BO_COMPILE_AGAIN = false;
}

// ---- option dialogs ----

void TfrmMain::mnuProjectCompilerOptionsClick()
{
    if (BO_SAVING)
        return;
    try {
        // Kept outside the inner block so that the answer survives it: the form is destroyed and
        // the busy cursor ended before the project is saved.
        int result = mrNone;
        {
            BusyCursor busy;
            LogMessage(QStringLiteral("Opening WinHelp Options"));
            auto form = CreateCommandForm(QStringLiteral("TfrmHPJ"), this);
            LogMessage(QStringLiteral("Form Created"));
            result = ShowModal(*form);
        }
        // After OK the project is saved and the window names are read again, in that order. After
        // a cancel neither happens.
        if (result == mrOk) {
            btnSaveProjectClick();
            LoadWindowNames();
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuProjectCompilerOptionsClick exception: ") + What(e));
    }
}

// Follows the same pattern as the WinHelp options, but OK only reloads the window names and does
// not save the project here.
void TfrmMain::mnuHtmlHelpCompilerOptionsClick()
{
    if (BO_SAVING)
        return;
    try {
        LogMessage(QStringLiteral("mnuHtmlHelpCompilerOptionsClick"));
        int result = mrNone;
        {
            // The inner block ends the form and the busy cursor before LoadWindowNames runs.
            BusyCursor busy;
            auto form = CreateCommandForm(QStringLiteral("TfrmHHP"), this);
            LogMessage(QStringLiteral("  About to show form"));
            result = ShowModal(*form);
        }
        if (result == mrOk) {
            LogMessage(QStringLiteral("  Applying Color changes and loading window names"));
            LoadWindowNames();
        }
        LogMessage(QStringLiteral("END mnuHtmlHelpCompilerOptionsClick"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuHtmlHelpCompilerOptionsClick exception: ") + What(e));
        LogMessage(QStringLiteral("* Exception: ") + What(e));
    }
}

void TfrmMain::mnuWebsiteOptionsClick()
{
    if (BO_SAVING)
        return;
    try {
        BusyCursor busy;
        auto form = CreateCommandForm(QStringLiteral("TfrmWebsite"), this);
        ShowModal(*form);
        // Events still queued when the dialog closes are handled while the form exists, before it
        // is destroyed on the next line.
        ProcessMessages();
        // Destroyed before the formatting actions get their new control, so nothing the form does
        // on its way out can replace that choice. With no ActiveEditor the control falls back to
        // rvScroll.
        form.reset();
        // The top-section editor was the formatting actions' control while the dialog was open.
        RVAControlPanel1.SetDefaultControl(ActiveEditor ? ActiveEditor : rvScroll);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuWebsiteOptionsClick exception: ") + What(e));
    }
}

void TfrmMain::mnuDocClick()
{
    if (BO_SAVING)
        return;
    try {
        BusyCursor busy;
        auto form = CreateCommandForm(QStringLiteral("TfrmDoc"), this);
        ShowModal(*form);
        // Destroyed here so that the form is gone before the control is set below. That call
        // stands after the catch, so it also runs when creating or showing the form threw;
        // unwinding has then already removed the form.
        form.reset();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuDocClick exception: ") + What(e));
    }
    // The document editors were the formatting actions' control while the dialog was open.
    RVAControlPanel1.SetDefaultControl(ActiveEditor ? ActiveEditor : rvScroll);
}

void TfrmMain::mnuPDFOptionsClick()
{
    if (BO_SAVING)
        return;
    try {
        // The form is declared outside the inner block because it must outlive the busy cursor,
        // which covers its creation but not the time the dialog is open. The dialog's result is
        // not used here.
        std::unique_ptr<QDialog> form;
        {
            BusyCursor busy;
            form = CreateCommandForm(QStringLiteral("TfrmPDF"), this);
        }
        ShowModal(*form);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPDFOptionsClick exception: ") + What(e));
    }
}

// Works as mnuPDFOptionsClick does, with the busy cursor ending before the dialog is shown.
void TfrmMain::mnuPocketPCOptionsClick()
{
    if (BO_SAVING)
        return;
    try {
        std::unique_ptr<QDialog> form;
        {
            BusyCursor busy;
            form = CreateCommandForm(QStringLiteral("TfrmPPC"), this);
        }
        ShowModal(*form);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPocketPCOptionsClick exception: ") + What(e));
    }
}

// ---- the Project menu and its Display submenu ----

namespace {
// Ties a menu action, looked up by its name, to the output file whose existence decides whether
// the action is visible.
struct TDisplayEntry {
    const char *action;
    TOutputFile output;
};
// An output added here also needs a place in the order list of mnuProjectClick; otherwise the
// Display submenu stays hidden when that output is the only one present.
const TDisplayEntry kDisplayEntries[] = {
    {"mnuDisplayHLP", TOutputFile::WinHelp},          {"mnuDisplayCHM", TOutputFile::HtmlHelp},
    {"mnuDisplayWebHelp", TOutputFile::Website},      {"mnuDisplayPrintableDoc", TOutputFile::PrintableDoc},
    {"mnuDisplayRTF", TOutputFile::Rtf},              {"mnuDisplayPDF", TOutputFile::Pdf},
    {"mnuDisplayPocketPCHelp", TOutputFile::PocketPC}, {"mnuDisplaywxWidgetsHelp", TOutputFile::WxWidgets},
};
} // namespace

// Decides which entries the Project menu shows by looking at the files on disk each time. Without
// kxIni the entries keep the visibility they had.
void TfrmMain::mnuProjectClick()
{
    try {
        if (!kxIni)
            return;
        auto prop = [this](int n) { return GetProjectProperty(n); };
        auto exists = [&](TOutputFile f) { return OutputFileExists(f, *kxIni, prop); };
        QAction *display = Action(QStringLiteral("mnuProjectDisplayHelpFile"));
        QAction *errors = Action(QStringLiteral("mnuViewErrorLog"));
        // Both entries start hidden and are shown again only when a matching file is found. Either
        // action may be missing, hence the null tests.
        if (display)
            display->setVisible(false);
        if (errors)
            errors->setVisible(false);
        // One log of either kind is enough to show the entry; btnViewErrorLogClick then sorts out
        // which of the two can be opened.
        if (errors && (exists(TOutputFile::HtmlHelpErrorLog) || exists(TOutputFile::WinHelpErrorLog)))
            errors->setVisible(true);
        const TOutputFile order[] = {TOutputFile::HtmlHelp, TOutputFile::Website, TOutputFile::PrintableDoc,
                                     TOutputFile::WinHelp,  TOutputFile::Rtf,     TOutputFile::Pdf,
                                     TOutputFile::PocketPC, TOutputFile::WxWidgets};
        // One existing output is enough to show the submenu, so the search stops at the first. The
        // order affects how soon it ends, not the result.
        for (TOutputFile f : order)
            if (exists(f)) {
                if (display)
                    display->setVisible(true);
                break;
            }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuProjectClick exception: ") + What(e));
    }
}

void TfrmMain::btnDisplayCompiledHelpFileClick()
{
    try {
        if (!kxIni)
            return;
        auto prop = [this](int n) { return GetProjectProperty(n); };
        // Unlike mnuProjectClick, this tests every output, because each has an entry of its own.
        // With only a PDF on disk, mnuDisplayPDF is shown and the other seven are hidden. A name
        // without an action is passed over.
        for (const TDisplayEntry &entry : kDisplayEntries)
            if (QAction *a = Action(QLatin1String(entry.action)))
                a->setVisible(OutputFileExists(entry.output, *kxIni, prop));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnDisplayCompiledHelpFileClick exception: ") + What(e));
    }
}

namespace {

// No desktop viewer took the file: the author learns which file it was, to open it by hand.
void TellNoViewerOpened(const QString &path)
{
    LogMessage(QStringLiteral("No viewer opened ") + path);
    WideMessageBoxDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_NO_VIEWER_OPENED_FILE"),
                      QStringLiteral("No program on this computer could show the file %s."), QDir::toNativeSeparators(path),
                      MB_OK | MB_ICONINFORMATION);
}

// Opens an output with the desktop's viewer, or tells that it is missing.
void ShowOutput(TfrmMain &main, TOutputFile output, const QString &missingKey, const QString &parameter)
{
    const QString path = kxIni ? OutputFilePath(output, *kxIni, [&main](int n) { return main.GetProjectProperty(n); })
                               : QString();
    // isFile() also turns down a folder that has the expected name. An empty path gets the same
    // message to the user as a missing file, and the log tells the two apart.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (path.isEmpty())
            LogMessage(QStringLiteral("No output path: the project's file name properties lead outside the output folder"));
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), missingKey, parameter, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The path is captured by value because the callback may run after this function has returned.
    OpenInViewer(path, [path] { TellNoViewerOpened(path); });
}

} // namespace

void TfrmMain::mnuDisplayCHMClick()
{
    // The folder change applies to the whole process and remains after this method returns. It
    // happens before the file is opened, and only when the folder exists.
    try {
        // Popups of the WinHelp kind are found beside the compiled file.
        if (GetProjectProperty(pp::HtmlPopupKind) == QLatin1String("WinHelp") && kxIni && QFileInfo(kxIni->DirHtmlHelp).isDir())
            QDir::setCurrent(kxIni->DirHtmlHelp);
        ShowOutput(*this, TOutputFile::HtmlHelp, QStringLiteral("IDS_MSG_COMPILED_FILE_NOT_FOUND"), QString());
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuDisplayCHMClick exception: ") + What(e));
    }
}

// Checks the system first, then the compiled file, then the configured viewer, and stops with a
// message at the first that fails. Nothing is started until all three are settled.
void TfrmMain::mnuDisplayHLPClick()
{
    try {
        const QString os = CheckWindowsVersion();
        if (os == QLatin1String("Vista")) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_WINHELP_VISTA"), QString(),
                           MB_OK | MB_ICONINFORMATION);
            return;
        }
        const QString path =
            kxIni ? OutputFilePath(TOutputFile::WinHelp, *kxIni, [this](int n) { return GetProjectProperty(n); }) : QString();
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_COMPILED_FILE_NOT_FOUND"), QString(),
                           MB_OK | MB_ICONINFORMATION);
            return;
        }
        // A WinHelp viewer is a configured command; none is installed with the desktop.
        const QString viewer = ReadIniString(CompileIniFile(), QStringLiteral("IDE"), QStringLiteral("WinHelpViewer"), QString());
        // A setting of nothing but blanks counts as not configured.
        if (viewer.trimmed().isEmpty()) {
            MessageBox(QStringLiteral("No viewer for WinHelp files is configured. Please name one as \"WinHelpViewer\" "
                                      "in the [IDE] section of the program settings."),
                       QStringLiteral("Quorvane"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        BusyCursor busy;
        // The setting may hold arguments as well as a program, with quotes around parts that
        // contain spaces: wine "/opt/old help/viewer.exe" gives the program wine and one argument.
        // The help file is appended after these, as an argument of its own.
        QStringList args = QProcess::splitCommand(viewer);
        const QString program = args.isEmpty() ? QString() : args.takeFirst();
        // Any result but 0 means the viewer did not start, and the error then names the program
        // without its arguments.
        if (StartDetached(program, args << FileArgument(path)) != 0)
            ShowExecuteError(2, program);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuDisplayHLPClick exception: ") + What(e));
    }
}

void TfrmMain::mnuDisplayWebHelpClick()
{
    try {
        ShowOutput(*this, TOutputFile::Website, QStringLiteral("IDS_MSG_COMPILED_FILE_NOT_FOUND"), QString());
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuDisplayWebHelpClick exception: ") + What(e));
    }
}

void TfrmMain::mnuDisplayRTFClick()
{
    try {
        // The parameter names the kind of document for the not-found message, which RTF and PDF
        // share; the CHM and website messages pass an empty one.
        ShowOutput(*this, TOutputFile::Rtf, QStringLiteral("IDS_MSG_DOCUMENT_FILE_NOT_FOUND"), QStringLiteral("RTF"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuDisplayRTFClick exception: ") + What(e));
    }
}

void TfrmMain::mnuDisplayPDFClick()
{
    try {
        ShowOutput(*this, TOutputFile::Pdf, QStringLiteral("IDS_MSG_DOCUMENT_FILE_NOT_FOUND"), QStringLiteral("PDF"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuDisplayPDFClick exception: ") + What(e));
    }
}

namespace {
// Serves both the project's own Pocket PC output and the Tr one; the caller picks which by the
// output value. An empty path ends the call with a log entry and no message.
void OpenPocketPC(TfrmMain &main, TOutputFile output)
{
    const QString path = kxIni ? OutputFilePath(output, *kxIni, [&main](int n) { return main.GetProjectProperty(n); })
                               : QString();
    if (path.isEmpty()) {
        LogMessage(QStringLiteral("No Pocket PC output path: its file name leads outside the output folder"));
        return;
    }
    // Opened without a test; a failing open is silent.
    ShellOpenAsync(path, {});
}

// Needs the book first and a viewer second. The viewer comes from the settings, or else from
// HelpView.exe in the Compilers folder under ProgramDir. The user is told when either cannot be
// found.
void OpenWxWidgets(TfrmMain &main, TOutputFile output)
{
    const QString book = kxIni ? OutputFilePath(output, *kxIni, [&main](int n) { return main.GetProjectProperty(n); })
                               : QString();
    if (book.isEmpty() || !QFileInfo(book).isFile()) {
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_COMPILED_FILE_NOT_FOUND"), QString(),
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    QString viewer = ReadIniString(CompileIniFile(), QStringLiteral("IDE"), QStringLiteral("wxWidgetsHelpViewer"), QString());
    if (viewer.isEmpty()) {
        const QString beside = main.ProgramDir + QStringLiteral("/Compilers/HelpView.exe");
        if (!QFileInfo::exists(beside)) {
            MessageBox(QStringLiteral("The \"HelpView.exe\" file, which is used to display your wxWidgets file, needs to be "
                                      "specified first. Please select \"Project Settings\" and specify its location in the "
                                      "\"Folder Paths\" tab."),
                       QStringLiteral("Quorvane"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        viewer = beside;
        // Storing the viewer that was found means later calls take it from the settings and skip
        // the search. It is written only after the file has been seen to exist.
        WriteIniString(CompileIniFile(), QStringLiteral("IDE"), QStringLiteral("wxWidgetsHelpViewer"), viewer);
    }
    // The book is one argument of its own; no shell sees it.
    ExecuteFile(&main, viewer, {FileArgument(book)}, QString(), 1, false);
}
} // namespace

void TfrmMain::mnuDisplayPocketPCHelpClick()
{
    try {
        OpenPocketPC(*this, TOutputFile::PocketPC);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuDisplayPocketPCHelpClick exception: ") + What(e));
    }
}

void TfrmMain::mnuTrDisplayPocketPCHelpClick()
{
    try {
        // Differs from mnuDisplayPocketPCHelpClick only in the output asked for, so changes to the
        // opening steps belong in OpenPocketPC.
        OpenPocketPC(*this, TOutputFile::TrPocketPC);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuTrDisplayPocketPCHelpClick exception: ") + What(e));
    }
}

void TfrmMain::mnuDisplaywxWidgetsHelpClick()
{
    try {
        OpenWxWidgets(*this, TOutputFile::WxWidgets);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuDisplaywxWidgetsHelpClick exception: ") + What(e));
    }
}

void TfrmMain::mnuTrDisplaywxWidgetsHelpClick()
{
    try {
        // The Tr book goes through the same steps and the same viewer setting as the project's
        // own.
        OpenWxWidgets(*this, TOutputFile::TrWxWidgets);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuTrDisplaywxWidgetsHelpClick exception: ") + What(e));
    }
}

// ---- error logs ----

void TfrmMain::btnViewErrorLogClick()
{
    try {
        if (!kxIni)
            return;
        auto prop = [this](int n) { return GetProjectProperty(n); };
        // Each log is tested by itself, so after a failed HTML Help compile that left only its own
        // log, just that entry shows.
        if (QAction *a = Action(QStringLiteral("mnuViewHtmlHelpErrorLog")))
            a->setVisible(OutputFileExists(TOutputFile::HtmlHelpErrorLog, *kxIni, prop));
        if (QAction *a = Action(QStringLiteral("mnuViewWinHelpErrorLog")))
            a->setVisible(OutputFileExists(TOutputFile::WinHelpErrorLog, *kxIni, prop));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnViewErrorLogClick exception: ") + What(e));
    }
}

namespace {
// A log no desktop viewer opened, shown read-only in a window of the program's own that
// names the file; it stays open beside the main window until the author closes it.
void ShowErrorLogWindow(TfrmMain &main, const QString &path)
{
    QFile file(path);
    // The log is read whole and decoded with the system's local 8-bit encoding. A file that cannot
    // be opened gives an empty text, and the window still appears with the file's name.
    const QString text = file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    auto *window = new QDialog(&main);
    window->setObjectName(QStringLiteral("frmErrorLog"));
    // The window deletes itself on closing, and as a child of the main window it is deleted along
    // with it if still open then. No pointer to it is kept, so each call makes a new window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->setWindowTitle(QFileInfo(path).fileName());
    auto *layout = new QVBoxLayout(window);
    auto *label = new QLabel(window);
    label->setObjectName(QStringLiteral("labErrorLogFile"));
    label->setWordWrap(true);
    // Lets the author select and copy the path shown in the label.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setText(LoadStrWExV(QStringLiteral("IDS_MSG_NO_VIEWER_SHOWN_HERE"), QDir::toNativeSeparators(path),
                               QStringLiteral("No program on this computer could show the file %s, so it is shown here.")));
    layout->addWidget(label);
    auto *view = new QPlainTextEdit(window);
    view->setObjectName(QStringLiteral("memErrorLog"));
    view->setReadOnly(true);
    // Long messages scroll sideways, so one line on screen stays one line of the log.
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setPlainText(text);
    layout->addWidget(view, 1);
    auto *close = new QPushButton(LoadStrWDef(QStringLiteral("IDS_CLOSE"), QStringLiteral("&Close")), window);
    close->setObjectName(QStringLiteral("btnClose"));
    QObject::connect(close, &QPushButton::clicked, window, &QDialog::close);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    // The row was created without a parent; adding it hands it to the window's layout, which
    // deletes it with the window.
    layout->addLayout(row);
    window->resize(720, 480);
    window->show();
}

// The log opens in the desktop's text viewer; no file type is registered for it (that
// would change the author's desktop for every ".err" file). Nothing here waits for a
// helper program beyond the opener itself.
void OpenErrorLog(TfrmMain &main, TOutputFile log)
{
    const QString path = kxIni ? OutputFilePath(log, *kxIni, [&main](int n) { return main.GetProjectProperty(n); })
                               : QString();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_ERROR_LOG_NOT_FOUND"), QString(),
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The opener may report failure later, when the main window could already be gone. The
    // QPointer turns null in that case and only the log entry is made. The path is copied for the
    // same reason.
    ShellOpenAsync(path, [window = QPointer<TfrmMain>(&main), path] {
        LogMessage(QStringLiteral("No viewer opened ") + path + QStringLiteral("; shown in the program's own window"));
        if (window)
            ShowErrorLogWindow(*window, path);
    });
}
} // namespace

void TfrmMain::mnuViewHtmlHelpErrorLogClick()
{
    try {
        OpenErrorLog(*this, TOutputFile::HtmlHelpErrorLog);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuViewHtmlHelpErrorLogClick exception: ") + What(e));
    }
}

void TfrmMain::mnuViewWinHelpErrorLogClick()
{
    try {
        OpenErrorLog(*this, TOutputFile::WinHelpErrorLog);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuViewWinHelpErrorLogClick exception: ") + What(e));
    }
}

// ---- program help ----

void TfrmMain::mnuHelpContentsClick()
{
    try {
        LogMessage(QStringLiteral("mnuHelpContentsClick"));
        LogMessage(QStringLiteral("ChDir for Help to: ") + ProgramDir);
        // A failed change of folder is logged, and the help is still tried.
        if (!QDir::setCurrent(ProgramDir))
            LogMessage(QStringLiteral("CHDir Failed"));
        // The Project0 setting only decides which line goes into the log; the help opens the same
        // way in both cases.
        if (!ReadIniString(CompileIniFile(), QStringLiteral("UserSettings"), QStringLiteral("Project0"), QString()).isEmpty())
            LogMessage(QStringLiteral("Program has run before"));
        else
            LogMessage(QStringLiteral("First Time Program run"));
        if (!ShowProgramHelp(0))
            LogMessage(QStringLiteral("Help file open failed - must be because we have updated to the latest update"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuHelpContentsClick exception: ") + What(e));
        LogMessage(QStringLiteral("* mnuHelpContentsClick Exception: ") + What(e));
    }
}

void TfrmMain::mnuHelpSearchClick()
{
    // The desktop's help viewers search from their own window: the help opens at its start,
    // and a help that is not installed says so, as Contents does.
    try {
        LogMessage(QStringLiteral("mnuHelpSearchClick"));
        // The result is not looked at here, whereas mnuHelpContentsClick logs a failure.
        ShowProgramHelp(0);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuHelpSearchClick exception: ") + What(e));
    }
}

// Returns at once with 259 when the process was started and -1 when it was not or an exception was
// caught. The 259 says nothing about how the program ends, because its real exit code is not
// waited for.
int TfrmMain::WinExecAndNoWaiting(const QString &commandLine, int showCommand)
{
    try {
        // Started without a shell; "still running" is the only exit code known at once.
        constexpr int kStillActive = 259;
        return StartProcess(commandLine, showCommand) == 0 ? kStillActive : -1;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("WinExecAndNoWaiting exception: ") + What(e));
        return -1;
    }
}

} // namespace qv
