// The web compile's driver: checks, template copies, keywords page, search script,
// templates and contents data, the pages through the page writer, and the opening of the
// home page.

#include "outputs/qv_WebsiteCompile.h"

#include "outputs/qv_WebsiteRun.h"

#include "common/KxIni.h"
#include "common/qv_CodePages.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileGenerators.h"
#include "compiler/qv_HtmlHelpCompile.h"
#include "compiler/qv_HtmlText.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/CodePages.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "platform/system/CheckedFile.h"

namespace qv {

// Runs one web-site compile from the dialog. The run object carries the folders, code page,
// options and header text, which the driver fills in first and the later steps read. The driver
// stops at a refused home page name or an absent template, then copies templates, writes the
// keywords page and script data, and has the page writer make the pages; the search script is
// finished after them. The small functions ahead of the driver read project data, fill markers and
// save files, and the flyover and keywords code uses them too.
TWebsiteRun::TWebsiteRun(TfrmCompile &dialog)
    : Dialog(dialog), dm(dialog.DataModule()), MainWindow(dialog.MainWindow()), kx(dialog.MainWindow().kxIni)
{
}

QString TWebsiteRun::P(int n) const { return MainWindow.GetProjectProperty(n); }
void TWebsiteRun::SetP(int n, const QString &value) const { MainWindow.SetProjectProperty(n, value); }

// A closed or empty data set, or a field that is not there, reads as an empty string, so callers
// need no check of their own.
QString TWebsiteRun::Web(const char16_t *field) const
{
    DataSet &w = dm.dsWeb;
    const QStringView f(field);
    if (!w.Active() || w.IsEmpty() || !w.FindField(f))
        return {};
    return w.FieldByName(f).AsString();
}

// The tests run left to right, so FieldByName is reached only when there is a row and the field
// exists; otherwise the flag is false.
bool TWebsiteRun::WebFlag(const char16_t *field) const
{
    DataSet &w = dm.dsWeb;
    const QStringView f(field);
    return w.Active() && !w.IsEmpty() && w.FindField(f) && w.FieldByName(f).AsBoolean();
}

void TWebsiteRun::Status(const QString &text) const
{
    Dialog.labStatus->setText(text);
    // Pending events are handled here so that the label repaints during the long run. Handlers may
    // therefore run inside this call.
    ProcessMessages();
}

bool LoadTemplate(const TWebsiteRun &, const QString &path, THtmlText &text) { return text.Load(path); }

bool PutMarker(THtmlText &text, const QString &marker, const QString &value)
{
    // Find locates the marker and Put writes over it. An absent marker puts nothing and returns
    // false, so a template may do without it.
    if (!text.Find(marker))
        return false;
    text.Put(value);
    return true;
}

void SaveAnsi(const QString &path, const QByteArray &bytes) { WriteFileBytesOrThrow(path, bytes); }

void SaveEncoded(const TWebsiteRun &run, const QString &path, const THtmlText &text)
{
    // For Apple Mac the bytes go out in the text's own code page without a mark. Otherwise they
    // are decoded through that code page and saved as UTF-8 behind its three-byte mark: in code
    // page 1252 the byte E9 becomes C3 A9.
    if (run.AppleMac)
        SaveAnsi(path, text.Bytes());
    else
        SaveAnsi(path, QByteArray("\xEF\xBB\xBF") + CodePageToWide(text.Bytes(), text.CodePage()).toUtf8());
}

bool CopyWebFile(const QString &from, const QString &to)
{
    // An absent source returns before anything is touched, so an existing target stays as it was.
    // Past this check the old target is removed before the copy starts.
    if (!QFileInfo(from).isFile())
        return false;
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    if (!FileCopy(from, to)) {
        LogMessage(QStringLiteral("FileCopy failed: ") + from);
        return false;
    }
    return true;
}

namespace {

// The simple messages of the home page name's checks.
bool RefuseHomePage(TfrmCompile &d, const QString &text)
{
    MessageBox(text, QString(), MB_OK);
    d.fldWebsiteHomePage->setFocus();
    return false;
}

// Step 1, and the same rule for the name property 49 holds: a file name of the output folder.
bool HomePageNameAccepted(TfrmCompile &d, const QString &name)
{
    // The first test that fails shows its message and ends the check: "site/index.html" fails on
    // the slash, "index" on the missing dot, and "index.html" passes.
    if (name.isEmpty())
        return RefuseHomePage(d, QStringLiteral("Please type in a Home page name, such as \"index.html\"."));
    // Two dots in a row are refused anywhere, so "a..html" is turned down although it names no
    // folder.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")))
        return RefuseHomePage(d, QStringLiteral("Your home page name needs to be a file name without a folder, such as \"index.html\"."));
    if (!name.contains(QLatin1Char('.')))
        return RefuseHomePage(d, QStringLiteral("Your home page name needs to have an extension, such as \".html\"."));
    return true;
}

// Step 8: the header of the project or of the translation.
QString LoadHeaderText(TWebsiteRun &run)
{
    // The blob is turned into text with run.CodePage, so both Tr and CodePage must be set before
    // this is called.
    DataSet &ds = run.Tr ? run.dm.dsTr : run.dm.ds;
    if (!ds.Active() || ds.IsEmpty() || !ds.FindField(u"HtmlHeader"))
        return {};
    return HtmlHeaderTextOfBlob(ds.FieldByName(u"HtmlHeader").AsBytes(), run.CodePage);
}

void BringMainWindowToFront()
{
    if (QWidget *w = qv::MainWindow()) {
        w->raise();
        w->activateWindow();
    }
}

// A command-line target marks an unattended run: the finished site is not opened, and the dialog
// closes itself at the end.
bool Interactive(const TfrmCompile &d) { return d.CommandLineTarget.isEmpty(); }

} // namespace

// The order of the steps matters. Steps 1 to 3 write nothing to the output folder themselves, so a
// refusal there leaves the previous site's files in place. From step 4 on files are replaced, and
// a later failure leaves those already written.
bool CompileWebsiteOutput(TfrmCompile &d)
{
    // The keyword and page rows are read once for the pages, the search records and the
    // keywords page.
    const TfrmCompile::LookupScope lookups(d);
    // The INI's web-site keys decide the home page, Apple Mac support and full-text search
    // of steps 1-11 as well, not only the pages.
    if (!d.CommandLineIniFile.isEmpty())
        ApplyUnattendedOptionsAhead(d, 1);
    TWebsiteRun run(d);
    try {
        // 1.
        const QString home = d.HtmlOptions(THtmlTab::Website).HomePage.trimmed();
        if (!HomePageNameAccepted(d, home))
            return false;
        // 2.
        std::optional<BusyCursor> busy(std::in_place);
        // Tr is set before the folders because it chooses between the translation's output folder
        // and the project's.
        run.Tr = d.xbxCompileTr->isChecked();
        const THtmlOptions options = d.HtmlOptions(THtmlTab::Website);
        run.AppleMac = options.AppleMac;
        run.QuickCompile = options.QuickCompile;
        run.FullTextSearch = options.FullTextSearch;
        run.CodePage = AnsiCodePage();
        if (run.kx) {
            run.OutDir = run.Tr ? run.kx->DirTrWeb : run.kx->DirWeb;
            run.TplDir = run.kx->DirTemplates + QStringLiteral("/Website");
            run.Ext = run.kx->DefaultHtmlExtension;
        }
        // The name in the project property wins, and the dialog's name is the fallback when the
        // property is blank.
        run.HomePage = run.P(pp::WebHomePage).trimmed();
        if (run.HomePage.isEmpty())
            run.HomePage = home;
        // Only the dialog's name has been checked so far, so a different name from the property
        // has to pass the same rules.
        if (run.HomePage != home && !HomePageNameAccepted(d, run.HomePage))
            return false;
        const std::optional<QString> homeFile = SafeJoin(run.OutDir, run.HomePage);
        // An empty OutDir is refused too: the paths below are made by adding to it, and "/Images"
        // would then lie at the root of the file system.
        if (!homeFile || run.OutDir.isEmpty()) {
            // The busy cursor is given up before a message box opens, here and in the other exits
            // with a message.
            busy.reset();
            return RefuseHomePage(d, QStringLiteral("Your home page name needs to be a file name without a folder, such as \"index.html\"."));
        }
        // 3.
        for (const char *name : {"QVContent.css", "QVDisplayToc.js", "QVTocParas.js", "index.htm"}) {
            const QString path = run.TplFile(QLatin1String(name));
            // The first absent template ends the compile with its path in the message, before any
            // file is copied.
            if (!QFileInfo(path).isFile()) {
                busy.reset();
                WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_2_REQUIRED_FILE_MISSING"), QDir::toNativeSeparators(path),
                               MB_OK | MB_ICONWARNING, &d);
                return false;
            }
        }
        // 4.
        QDir().mkpath(run.OutDir + QStringLiteral("/Images"));
        // QVUrlEngine.js is copied here but is not among the files checked in step 3; when it is
        // absent CopyWebFile just returns false.
        for (const char *name : {"QVContent.css", "QVDisplayToc.js", "QVTocParas.js", "QVUrlEngine.js"})
            CopyWebFile(run.TplFile(QLatin1String(name)), run.OutFile(QLatin1String(name)));
        // The template takes the chosen home page name: with "start.html", index.htm is copied to
        // start.html in the output folder.
        CopyWebFile(run.TplFile(QStringLiteral("index.htm")), *homeFile);
        for (const char16_t *field : {u"ImageClosed", u"ImageOpen", u"ImageTopic"}) {
            const QString image = run.Web(field).trimmed();
            if (image.isEmpty())
                continue;
            // The image name comes from project data, so it must stay inside the folder on both
            // the template side and the output side before it is copied.
            const auto from = SafeJoin(run.TplDir + QStringLiteral("/Images"), image);
            const auto to = SafeJoin(run.OutDir + QStringLiteral("/Images"), image);
            if (from && to)
                CopyWebFile(*from, *to);
            else
                LogMessage(QStringLiteral("Contents image skipped, its name leaves its folder: ") + image);
        }
        LogMessage(QStringLiteral("Copied the Website template files to ") + run.OutDir);
        // 5.
        d.btnCancelCompile->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
        d.grpStatus->setTitle(LoadStrW(QStringLiteral("IDS_STATUS")));
        d.pnlProgress->setVisible(true);
        d.btnCancelCompile->setVisible(true);
        // Cleared before the long steps, so that a cancel left from an earlier compile does not
        // count for this one.
        d.CancelRequested = false;
        const QString preparing = LoadStrW(QStringLiteral("IDS_2_PREPARING_WEBSITE"));
        d.labTitle->setText(preparing);
        d.labTitleShadow->setText(preparing);
        run.Status(preparing);
        // 6.
        const QString keywords = run.OutFile(QStringLiteral("QVKeywords") + run.Ext);
        // The result is not used: a keywords page that fails logs its reason and the compile goes
        // on.
        if (run.Tr)
            SaveTrWebsiteIndex(run, keywords);
        else
            SaveWebsiteIndex(run, keywords);
        // 7.
        PrepareWebsiteSearch(run);
        // 8.
        run.HeaderText = LoadHeaderText(run);
        // 9.
        FillSearchPages(run);
        // 10.
        FillTocParas(run);
        FillDisplayToc(run);
        // 11.
        const QString tocTab = run.OutFile(QStringLiteral("QVTocTab.js"));
        run.Status(LoadStrWV(QStringLiteral("IDS_SAVING_FILE"), tocTab) + QStringLiteral("..."));
        SaveTocTab(run, tocTab);
        // 12. The bullet images of the previous compile go before the pages are written.
        DeleteAllTempBulletImagesWebsite(d);
        busy.reset();
        const bool pages = d.Generators ? d.Generators->CompileHtmlHelp(d, 1) : CompileHtmlHelpDriver(d, 1);
        // Without pages the search script is not finished and the home page is not opened; the
        // reason here goes to the log, not to a message box.
        if (!pages) {
            LogMessage(QStringLiteral("CompileWebsite: the pages were not written"));
            d.pnlProgress->setVisible(false);
            return false;
        }
        busy.emplace();
        // 13.
        FinishWebsiteSearch(run, run.OutFile(QStringLiteral("QVSearch.js")));
        // 14.
        BringMainWindowToFront();
        // 15.
        bool made = true;
        // The result of the copy in step 4 was not kept, so the file on disk decides whether the
        // compile counts as made.
        if (!QFileInfo(*homeFile).isFile()) {
            LogMessage(QStringLiteral("CompileWebsite: the home page is missing: ") + *homeFile);
            made = false;
            busy.reset();
            if (Interactive(d))
                WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_COMPILE_WAS_UNSUCCESSFUL"), QString(), MB_OK | MB_ICONWARNING, &d);
        } else if (Interactive(d)) {
            // Only a page is given to the desktop's opener, never a program or a script.
            const QString lower = run.HomePage.toLower();
            // The comparison uses the lower-case name: "Index.HTM" is opened, while "index.php" is
            // only logged.
            if (lower.endsWith(QLatin1String(".htm")) || lower.endsWith(QLatin1String(".html"))) {
                d.DisplayCompiledFile(*homeFile);
                busy.reset();
                DisplayFTH(QStringLiteral("ViewingWebsiteInChromeLocally"), 10430);
            } else {
                LogMessage(QStringLiteral("The home page is not opened, it is not an .htm or .html page: ") + run.HomePage);
            }
        }
        // 16.
        busy.reset();
        d.pnlProgress->setVisible(false);
        LogMessage(QStringLiteral("Website compiled to ") + run.OutDir);
        if (!Interactive(d))
            d.close();
        return made;
    } catch (const std::exception &e) {
        // The cursor object lives inside the try block, so it is already released when this
        // message box opens.
        const QString message = QString::fromUtf8(e.what());
        LogMessage(QStringLiteral("CompileWebsite exception: ") + message);
        d.pnlProgress->setVisible(false);
        WideMessageBox(QStringLiteral("IDS_WARNING"), CompileFailedText(message), QString(), MB_OK | MB_ICONWARNING, &d);
        return false;
    }
}

} // namespace qv
