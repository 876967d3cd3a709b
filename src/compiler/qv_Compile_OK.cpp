// OK of the compile dialog: the active tab's options become project properties and
// settings before exactly one generator runs, so that they stay when the compile fails.

#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileGenerators.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace qv {

namespace {
QString YN(const QAbstractButton *b) { return b->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"); }
// Property 45 is stored in this longer spelling, while properties 50, 58 and 71 take the
// one-letter form, so the two helpers cannot stand in for each other.
QString YesNo(const QAbstractButton *b) { return b->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"); }

// The name less its last four characters when it is longer than four and they are the
// extension in any case.
QString WithoutExtension(const QString &name, const QString &upperExt)
{
    // A bare ".hlp" is an empty name: the checks then fill it in from the title.
    if (name.size() >= 4 && name.right(4).toUpper() == upperExt)
        return name.left(name.size() - 4);
    // Only the name is converted to capitals, so the extension must be passed in capitals with its
    // dot. "Guide.Chm" against ".CHM" gives "Guide"; against ".HLP" it comes back whole.
    return name;
}

// A row already being edited or inserted keeps its state and its pending values.
void EditRow(DataSet &d)
{
    if (d.State() != DataSetState::Edit && d.State() != DataSetState::Insert)
        d.Edit();
}
} // namespace

// Runs one compile from the active tab: the tab's method stores its options and calls its
// generator, and a failed write then overrules a reported success. The running flag is cleared
// here after a website stop, a wxWidgets compile, a write failure or an exception; on the other
// paths it stays as the generator left it.
void TfrmCompile::btnOKClick()
{
    // A second OK (or the timer) while a compile runs does nothing.
    if (CompileRunning)
        return;
    CompileRunning = true;
    btnOK->setEnabled(false);
    // Each compile tells its own losses.
    Warnings.clear();
    lstWarnings->clear();
    lstWarnings->hide();
    // A generator that only logged a failed write must not pass for a success.
    WriteFailure.clear();
    // Stands outside the try and before any generator starts, so that the catch below can still
    // ask it for the first failed write.
    WriteFailureWatch writes;
    const LookupScope lookups(*this);
    try {
        LogMessage(QStringLiteral("Compile - OK clicked"));
        try {
            if (m_dm.dsLinks.Active())
                m_dm.dsLinks.Requery();
        } catch (const std::exception &) {
            // The generators then see the links as they were loaded.
        }
        // Stored for every tab, before the branch on the tab is taken.
        SetP(50, YN(xbxCompileTr));
        LogMessage(QStringLiteral("Saved Project Properties"));

        // A tab that matches none of the branches compiles nothing: made stays false and the
        // dialog stays open.
        QWidget *tab = pcNav->currentWidget();
        bool made = false;
        if (tab == tsWinHelp) {
            made = OkWinHelp();
        } else if (tab == tsHtmlHelp) {
            made = OkHtmlHelp();
        } else if (tab == tsWebsite) {
            // Tells a refused start from a generator that returned false. After a refusal
            // OkWebsite has already released the button, and the steps below are skipped.
            bool stopped = false;
            made = OkWebsite(&stopped);
            if (stopped)
                return;
        } else if (tab == tsDoc) {
            made = OkDoc();
        } else if (tab == tsPDF) {
            made = OkPDF();
        } else if (tab == tsPocketPC) {
            made = OkPocketPC();
        } else if (tab == tsWxWidgets) {
            made = OkWx();
            CompileRunning = false;
            btnOK->setEnabled(true);
        }
        // Read only once the generator has returned, since a write can fail up to its last step.
        WriteFailure = writes.FirstMessage();
        // The message box is for a generator that reported success. When it reported failure
        // itself, the text is only kept in WriteFailure and the result set below.
        if (made && !WriteFailure.isEmpty()) {
            LogMessage(QStringLiteral("The compile could not write its output: ") + WriteFailure);
            WideMessageBox(QStringLiteral("IDS_WARNING"), CompileFailedText(WriteFailure), QString(), MB_OK | MB_ICONWARNING, this);
            made = false;
            CompileRunning = false;
            btnOK->setEnabled(true);
        }
        // The list of what the output lost closes with the dialog: the author in the window
        // reads it once more before that (an unattended run prints it with its line).
        if (made && !Warnings.isEmpty() && CommandLineTarget.isEmpty())
            ShowOutputLosses();
        // Only a successful compile closes the dialog here; setResult changes the result code and
        // hides nothing, so after a failure the dialog can be used for another try.
        if (made)
            accept();
        else if (!WriteFailure.isEmpty())
            setResult(QDialog::Rejected); // also when the generator closed the dialog itself
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnOKClick exception: ") + QString::fromUtf8(e.what()));
        // The exception may have come from something other than a write, so the result is set to
        // Rejected only when a failed write was recorded too.
        WriteFailure = writes.FirstMessage();
        if (!WriteFailure.isEmpty())
            setResult(QDialog::Rejected);
        CompileRunning = false;
        btnOK->setEnabled(true);
    }
}

// Lists the first 15 warnings and counts the rest: with 20 of them the text ends in "(+5)".
void TfrmCompile::ShowOutputLosses()
{
    constexpr int kShown = 15;
    QString list;
    for (int i = 0; i < std::min(int(Warnings.size()), kShown); ++i)
        list += QStringLiteral("\n\n") + Warnings[i];
    if (Warnings.size() > kShown)
        list += QStringLiteral("\n\n(+%1)").arg(Warnings.size() - kShown);
    WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_COMPILE_OUTPUT_LOST"), list, MB_OK | MB_ICONWARNING, this);
}

// Everything is stored and the index sorted before the generator is called, because it is handed
// only the dialog and reads what it needs from there.
bool TfrmCompile::OkWinHelp()
{
    WriteIniInteger(Settings(), QStringLiteral("Preferences"), QStringLiteral("CompileShowCopyWinHelpOptions"),
                    btnShowWinHelp->isChecked() ? 1 : 0);
    // "Manual.hlp" is stored as "Manual", and the main window gets the same name, so that it and
    // property 7 agree.
    const QString name = WithoutExtension(fldHlpFileName->text(), QStringLiteral(".HLP"));
    SetP(7, name);
    MainWindow().fldFilename = name;
    SetP(58, YN(xbxAutoBrowse));
    SetP(8, fldHelpTitle->text());
    MainWindow().fldHelpTitle = fldHelpTitle->text();
    SetP(71, YN(xbxHlpCompress));
    SetP(45, YesNo(xbxAutomaticallySortIndexHLP));
    if (xbxAutomaticallySortIndexHLP->isChecked())
        m_host.SortIndexTree(true);
    return Generators->CompileWinHelp(*this);
}

void TfrmCompile::RegistryRestrictionChecks()
{
    // The zone restriction lives in the Windows registry; there is nothing to ask or write
    // here, and the log keeps its two lines so that compile logs read the same.
    LogMessage(QStringLiteral("Checking registry restrictions"));
    LogMessage(QStringLiteral("Finished Restriction checks"));
}

// Completes the file name first, then stores the options, sorts the index if asked and starts the
// generator. The order matters: the name goes into the field, property 7 and the main window, and
// all three must come from the completed one.
bool TfrmCompile::OkHtmlHelp()
{
    RegistryRestrictionChecks();
    WriteIniInteger(Settings(), QStringLiteral("Preferences"), QStringLiteral("CompileShowCopyHtmlOptions"),
                    btnShowHtml->isChecked() ? 1 : 0);
    THtmlOptions o = HtmlOptions(THtmlTab::HtmlHelp);
    // True for a name that is nothing but the extension, in any letter case; such a name has to be
    // filled in.
    const auto isBare = [](const QString &n) { return n.compare(QLatin1String(".chm"), Qt::CaseInsensitive) == 0; };
    if (isBare(o.FileName)) {
        // The first candidate that is not empty gives its stem: with no file name and the title
        // "User Guide", the title is used.
        for (const QString &candidate : {MainWindow().fldFilename, MainWindow().fldHelpTitle, MainWindow().fldProject})
            if (!candidate.isEmpty()) {
                o.FileName = FileStemOfName(candidate);
                break;
            }
        // Reached with a bare name when all three candidates were empty; the stored help title,
        // property 8, is then the last resort.
        if (isBare(o.FileName))
            o.FileName = P(8);
    }
    // The field shows the name as it is, while property 7 and the main window hold it without
    // ".chm".
    fldChmFileName->setText(o.FileName);
    const QString stored = WithoutExtension(o.FileName, QStringLiteral(".CHM"));
    SetP(7, stored);
    MainWindow().fldFilename = stored;
    // Store gets a setter instead of the project, so each value it saves passes through SetP.
    o.Store(THtmlTab::HtmlHelp, [this](int n, const QString &v) { SetP(n, v); });
    MainWindow().fldHelpTitle = o.Title;
    if (o.SortIndex) {
        LogMessage(QStringLiteral("Sorting Index"));
        m_host.SortIndexTree(true);
    }
    const auto trueFalse = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    WriteProjectSettingString(QStringLiteral("Compile_CHM"), QStringLiteral("DisplayCHMFileAfterCompile"), trueFalse(o.DisplayAfterCompile));
    WriteProjectSettingString(QStringLiteral("Compile_CHM"), QStringLiteral("DisplayCHMFileAfterCompileUsingCopyFolder"),
                              trueFalse(o.DisplayUsingCopy));
    LogMessage(QStringLiteral("Ready to begin CHM compile"));
    // The wxWidgets tab ends in this same call with the same arguments, so only the state of the
    // dialog tells the two outputs apart.
    return Generators->CompileHtmlHelp(*this, 0);
}

// Writes to stopped only when it refuses to start, so the caller must set it to false beforehand.
bool TfrmCompile::OkWebsite(bool *stopped)
{
    const QString home = fldWebsiteHomePage->text();
    // The stem ends at the first dot and is compared in lower case: "Index.html" gives "index". A
    // name without a dot gives an empty stem, which the check does not match.
    const int dot = home.indexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? QString() : home.left(dot).toLower();
    // A page named "index" would be written over the home page.
    if (stem == QLatin1String("index") && m_dm.LocateW(QStringLiteral("Topics"), QStringLiteral("ContextString"), QStringLiteral("index"))) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_HOME_PAGE_NOT_UNIQUE"), QString(), MB_OK | MB_ICONWARNING, this);
        // The caller returns at once after a refusal, so the flag and the button are reset here.
        CompileRunning = false;
        btnOK->setEnabled(true);
        *stopped = true;
        return false;
    }
    const THtmlOptions o = HtmlOptions(THtmlTab::Website);
    // The HTML Help tab shares the stored heading-region, browse-button and quick-compile
    // switches: it shows what the site was compiled with.
    xbxIncludeNonscroll->setChecked(o.IncludeNonscroll);
    xbxAddBrowseButtons->setChecked(o.BrowseButtons);
    xbxQuickCompile->setChecked(o.QuickCompile);
    o.Store(THtmlTab::Website, [this](int n, const QString &v) { SetP(n, v); });
    DataSet &web = m_dm.dsWeb;
    // These three image switches are kept in the website row; without an active row they are
    // passed over and the compile goes on.
    if (web.Active() && !web.IsEmpty()) {
        EditRow(web);
        web.FieldByName(u"UseContentsImage").SetAsBoolean(o.Buttons.UseContentsImage);
        web.FieldByName(u"UseIndexImage").SetAsBoolean(o.Buttons.UseIndexImage);
        web.FieldByName(u"UseSearchImage").SetAsBoolean(o.Buttons.UseSearchImage);
        // Posted before the generator starts, so that the row is not left in edit state during the
        // compile.
        web.Post();
    }
    return Generators->CompileWebsite(*this);
}

bool TfrmCompile::OkDoc()
{
    TDocumentOptions o = DocumentOptions();
    // The cut is at the first dot, not the last: "Manual.v2.rtf" becomes "Manual". A name of four
    // characters or fewer is left alone, dot or not.
    if (o.DocFileName.size() > 4 && o.DocFileName.contains(QLatin1Char('.'))) {
        o.DocFileName = o.DocFileName.left(o.DocFileName.indexOf(QLatin1Char('.')));
        fldDocFileName->setText(o.DocFileName);
    }
    SetP(7, o.DocFileName);
    MainWindow().fldFilename = o.DocFileName;
    // With neither kind of output chosen, the printable one is taken. The options were read before
    // this, so both the button and the local copy must change, or the stored choice would differ
    // from the one shown.
    if (!o.Printable && !o.Rtf) {
        cbxDocPrintable->setChecked(true);
        o.Printable = true;
        o.PdfKind = false;
    }
    o.StoreDocument([this](int n, const QString &v) { SetP(n, v); });
    return Generators->CompileRtfJuly005(*this);
}

bool TfrmCompile::OkPDF()
{
    // Comes before the options are read, so that they are taken with PDF as the chosen kind.
    cbxDocPDF->setChecked(true);
    const TDocumentOptions o = DocumentOptions();
    o.StorePdf([this](int n, const QString &v) { SetP(n, v); });
    DataSet &doc = m_dm.dsDoc;
    if (doc.Active() && !doc.IsEmpty()) {
        EditRow(doc);
        doc.FieldByName(u"PDFTitle").SetAsString(o.Row.PdfTitle);
        doc.FieldByName(u"PDFCompress").SetAsBoolean(o.Row.PdfCompress);
        // EditRow leaves a row that is being inserted in that state, and such a row is not posted
        // here.
        if (doc.State() == DataSetState::Edit)
            doc.Post();
    }
    return Generators->CompilePDFMay2005(*this);
}

bool TfrmCompile::OkPocketPC()
{
    PocketPCOptions().Store([this](int n, const QString &v) { SetP(n, v); });
    return Generators->CompilePocketPC(*this);
}

bool TfrmCompile::OkWx()
{
    WriteIniInteger(Settings(), QStringLiteral("Preferences"), QStringLiteral("CompileShowCopyWxOptions"), btnShowWx->isChecked() ? 1 : 0);
    const THtmlOptions o = HtmlOptions(THtmlTab::WxWidgets);
    // "Guide.htb" is stored as "Guide". It goes to property 7, which the WinHelp, HTML Help and
    // document tabs write too, so the last compile among them decides the name.
    const QString name = WithoutExtension(o.FileName, QStringLiteral(".HTB"));
    SetP(7, name);
    MainWindow().fldFilename = name;
    o.Store(THtmlTab::WxWidgets, [this](int n, const QString &v) { SetP(n, v); });
    if (o.SortIndex) {
        LogMessage(QStringLiteral("Sorting Index"));
        m_host.SortIndexTree(true);
    }
    // Kept in the program's settings and not in the project, so it holds for other projects as
    // well.
    WriteIniInteger(Settings(), QStringLiteral("Preferences"), QStringLiteral("CompileConvertToAnsi"), o.Ansi ? 1 : 0);
    // The HTML Help tab shares the stored AutoLink switch.
    xbxAutolink->setChecked(o.AutoLink);
    LogMessage(QStringLiteral("Ready to begin wxWidgets compile"));
    return Generators->CompileHtmlHelp(*this, 0);
}

namespace {

// How an author opens a compiled file when the desktop gave it to no program.
QString HowToOpen(const QString &file)
{
    // Takes what follows the last dot, so "Guide.v2.CHM" is recognised as "chm". Each answer
    // starts with a capital "Open" and has no full stop, because ShowNoViewer fits it into a
    // sentence.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("chm"))
        return QStringLiteral("Open it with a viewer of compiled HTML Help (xchm, for instance)");
    if (suffix == QLatin1String("htb"))
        return QStringLiteral("Open it with a wxWidgets help viewer");
    if (suffix == QLatin1String("pdf"))
        return QStringLiteral("Open it with a PDF viewer");
    if (suffix == QLatin1String("hlp"))
        return QStringLiteral("Open it with a WinHelp viewer");
    if (suffix == QLatin1String("rtf"))
        return QStringLiteral("Open it with a word processor (LibreOffice Writer, for instance)");
    // Whatever is not named above ends here, web pages and names without a suffix included.
    return QStringLiteral("Open it with a web browser");
}

void ShowNoViewer(QWidget *over, const QString &file, const QString &missing)
{
    // Without a stated reason the advice forms a sentence of its own. With one, the reason must
    // read on after "but", and the first letter of the advice is replaced by a small "o" to
    // continue the sentence; this relies on every answer of HowToOpen starting with "Open".
    const QString text = missing.isEmpty()
                             ? QStringLiteral("The compile made \"%1\", but no program could be started to display it. %2, or choose a "
                                              "program for this kind of file in your desktop's settings.")
                                   .arg(QDir::toNativeSeparators(file), HowToOpen(file))
                             : QStringLiteral("The compile made \"%1\", but %2, or %3.")
                                   .arg(QDir::toNativeSeparators(file), missing, HowToOpen(file).replace(0, 1, QStringLiteral("o")));
    WideMessageBox(QStringLiteral("IDS_INFORMATION"), text, QString(), MB_OK | MB_ICONINFORMATION, over);
}

} // namespace

void TfrmCompile::TellNoViewer(const QString &file, const QString &missing)
{
    LogMessage(QStringLiteral("No viewer displayed ") + file);
    // A box over a hidden dialog would have no visible window behind it, so the parent is used
    // once the dialog has closed.
    ShowNoViewer(isVisible() ? static_cast<QWidget *>(this) : parentWidget(), file, missing);
}

void TfrmCompile::DisplayCompiledFile(const QString &file)
{
    // The answer comes after this dialog may have closed: it is asked for again then.
    QPointer<TfrmCompile> dialog(this);
    // Both pointers turn null when their widgets are destroyed, and the file name is captured as a
    // copy, so the callback can run after this method and the dialog are gone. If the owner is
    // gone too, the box appears without a parent.
    QPointer<QWidget> owner(parentWidget());
    ShellOpenAsync(file, [dialog, owner, file] {
        if (dialog)
            dialog->TellNoViewer(file);
        else
            ShowNoViewer(owner, file, QString());
    });
}

void TfrmCompile::xbxAutoBrowseClick()
{
    try {
        // Stored at the click, so the choice is kept even when the dialog is closed without OK;
        // OkWinHelp writes the same property again.
        SetP(58, YN(xbxAutoBrowse));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("xbxAutoBrowseClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// Stores property 50 at once, as OK does later, and turns both copy options off while the box is
// checked. They are only disabled: their own check marks stay and count again once it is cleared.
void TfrmCompile::xbxHlpCompileTrClick()
{
    try {
        SetP(50, YN(xbxCompileTr));
        xbxCopyWinHelpFilesTo->setEnabled(!xbxCompileTr->isChecked());
        xbxCopyHtmlFilesTo->setEnabled(!xbxCompileTr->isChecked());
    } catch (const std::exception &e) {
        // Caught here because an exception must not leave a handler that Qt's event loop called.
        LogMessage(QStringLiteral("xbxHlpCompileTrClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
