/*
 * Turns an HTML Help project file or a compiled help file into a new project through a two-step
 * wizard. Leaving the first step runs CheckSource, which fills the shared member Source with the
 * page list, unpacking a compiled file first, and puts a proposed name, title and folder into the
 * second step. Finish works from that Source, so a successful check has to come before it. It
 * creates the project, then reads contents, pages and index in that order, because the contents
 * reader yields the page and anchor maps the later readers take. Problems that do not stop the run
 * are collected and told together at the end.
 */
#include "import/qv_ImportHtmlHelp.h"

#include "platform/database/DataSet.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "import/qv_HhkReader.h"
#include "import/qv_ImportHost.h"
#include "import/qv_ImportQuery.h"
#include "import/qv_ImportHtmlHelpDecompile.h"
#include "import/qv_ImportHtmlHelpPages.h"
#include "import/qv_ImportHtmlHelpSource.h"
#include "import/qv_ImportQuiet.h"
#include "import/qv_PostBatch.h"
#include "host/qv_MainHost.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/system/SystemInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

namespace qv {

namespace {

// One key per kind of source, passed along with the path from Settings(), so a project file and a
// compiled file are remembered apart.
const QString kLastHhp = QStringLiteral("LastImportedHtmlHelpHHPFile");
const QString kLastChm = QStringLiteral("LastImportedHtmlHelpCHMFile");

// For messages written out here in English or built at run time, as opposed to those named by an
// IDS_ key.
void Plain(QWidget *owner, const QString &text) { WideMessageBox(QString(), text, QString(), MB_OK, owner); }

} // namespace

TfrmImportHtmlHelp::TfrmImportHtmlHelp(TImportHost &host, QWidget *owner)
    : TfrmImportWizard(QStringLiteral("TfrmImportHtmlHelp"), QSize(560, 380), owner), m_host(host)
{
    // The two lists run in parallel: the tenth name belongs to the tenth widget. A widget added to
    // one list needs its name at the same position in the other.
    AddSourceStep({"tsPick", "labHHPHeading", "labHHP", "fldHHP", "btnHHP", "labOR", "labCHMHeading", "labCHM", "fldCHM", "btnCHM"},
                  {tsPick, labHHPHeading, labHHP, fldHHP, btnHHP, labOR, labCHMHeading, labCHM, fldCHM, btnCHM},
                  QStringLiteral("IDS_IMPORT_HH_STEP1"));
    // The last page is the step with the new project's fields; CheckSource finds it by the same
    // index.
    SetStepSubtitle(pcMain->count() - 1, QStringLiteral("IDS_IMPORT_HH_STEP2"));
    // An HTML Help import always makes a new project.
    rbCurrentProject->hide();
    rbNewProject->hide();

    btnHelp = new QPushButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnDiagnostic = new QPushButton(QStringLiteral("Diagnostic View"), this);
    btnDiagnostic->setObjectName(QStringLiteral("btnDiagnostic"));
    // Tested once, here: the button appears only when this file lies in the program folder.
    btnDiagnostic->setVisible(QFileInfo::exists(ProgramFolder() + QStringLiteral("/QuorvaneV5.dpr")));
    ButtonRow->insertWidget(0, btnDiagnostic);
    ButtonRow->addWidget(btnHelp);

    connect(btnHHP, &QToolButton::clicked, this, &TfrmImportHtmlHelp::fldHHPButtonClick);
    connect(btnCHM, &QToolButton::clicked, this, &TfrmImportHtmlHelp::fldCHMButtonClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmImportHtmlHelp::btnHelpClick);
    connect(btnDiagnostic, &QPushButton::clicked, this, &TfrmImportHtmlHelp::btnDiagnosticClick);
    // Has to follow the creation of btnHelp, whose text FormShow sets.
    FormShow();
}

void TfrmImportHtmlHelp::FormShow()
{
    setWindowTitle(LoadStrW(QStringLiteral("IDS_HTMLHELP_IMPORT_WIZARD")));
    labHHPHeading->setText(LoadStrW(QStringLiteral("IDS_IMPORT_HHP")));
    labHHP->setText(LoadStrW(QStringLiteral("IDS_SELECT_HHP")));
    labOR->setText(LoadStrW(QStringLiteral("IDS_OR")));
    labCHMHeading->setText(LoadStrW(QStringLiteral("IDS_DECOMPILE_CHM")));
    labCHM->setText(LoadStrW(QStringLiteral("IDS_SELECT_CHM")));
    btnHelp->setText(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    NewProject->LoadTexts();
}

// The path of the settings file, or an empty string when the main window holds no settings object.
QString TfrmImportHtmlHelp::Settings() const
{
    const TIniSettings *ini = m_host.Main().Data().kxIni;
    return ini ? ini->IniFile : QString();
}

// Both kinds of source share one routine with the fields swapped: first the field of the chosen
// kind, then the other one. CheckSource takes the project file whenever fldHHP holds text, so a
// leftover there would win over a compiled file.
void TfrmImportHtmlHelp::ChooseHhp(const QString &file) { ChooseSource(fldHHP, fldCHM, Settings(), kLastHhp, file); }

void TfrmImportHtmlHelp::ChooseChm(const QString &file) { ChooseSource(fldCHM, fldHHP, Settings(), kLastChm, file); }

void TfrmImportHtmlHelp::fldHHPButtonClick()
{
    // A browsed file goes through ChooseHhp, so it is handled just like one set from code.
    BrowseForSource(Settings(), kLastHhp, QStringLiteral("IDS_SELECT_HTMHELP_PROJECT"), QStringLiteral("HtmlHelp Projects|*.hhp"),
                    [this](const QString &file) { ChooseHhp(file); }, QStringLiteral("fldHHPButtonClick"));
}

void TfrmImportHtmlHelp::fldCHMButtonClick()
{
    BrowseForSource(Settings(), kLastChm, QStringLiteral("IDS_SELECT_HTMHELP_FILE"), QStringLiteral("HtmlHelp Files|*.chm"),
                    [this](const QString &file) { ChooseChm(file); }, QStringLiteral("fldCHMButtonClick"));
}

void TfrmImportHtmlHelp::btnHelpClick() { m_host.Main().ShowHelpContext(10315); }

void TfrmImportHtmlHelp::btnDiagnosticClick()
{
    // The viewer lives for this call only and starts with the file in the field; Source is not
    // touched here.
    TfrmImportHtmlHelpDecompile viewer(this);
    viewer.fldChmFile->setText(fldCHM->text());
    ShowModal(viewer);
}

// Only the first step has something to check. For any other step the left side is already true and
// CheckSource does not run, so a compiled file is not unpacked again.
bool TfrmImportHtmlHelp::LeaveStep(int step) { return step != 0 || CheckSource(); }

void TfrmImportHtmlHelp::Propose(const QString &name, const QString &title, const QString &folder)
{
    NewProject->fldProjectName->setText(name);
    NewProject->fldTitle->setText(title);
    QString f = folder;
    // Trailing slashes go, so "/docs/help//" becomes "/docs/help"; the size test leaves a lone "/"
    // standing.
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    NewProject->fldProjectDir->setText(f);
}

// Lists the pages of a project file into Source. Each failed test returns false, and the second
// step's fields are filled only after the last one has passed.
bool TfrmImportHtmlHelp::CheckProjectFile(const QString &hhp)
{
    if (!QFileInfo(hhp).isFile()) {
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_HHP_FILE_DOES_NOT_EXIST"), QStringLiteral("HHP"), MB_OK, this);
        return false;
    }
    // Replaced as a whole, so that a second attempt with another file keeps no pages or compiled
    // file name from the first.
    Source = THtmlHelpSource();
    Source.HhpFile = hhp;
    const TImportProposal proposal = ProposeFromProjectFile(hhp);
    // The callback asks about a file that was not found and hands back true for Yes. When the
    // listing itself returns false, the check ends without a further message.
    const bool listed = GetListOfFiles(hhp, Source.Files, [this](const QString &missing) {
        return WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_IMPORT_FILE_NOT_FOUND"),
                              QLatin1Char('[') + missing + QLatin1Char(']'), MB_YESNO, this) == IDYES;
    });
    if (!listed)
        return false;
    int pages = 0;
    // A name returned here is a file that does not exist and ends the check; the number of pages
    // comes back through the pointer, and zero ends it too.
    const QString missing = KeepProjectPages(Source.Files, &pages);
    if (!missing.isEmpty()) {
        Plain(this, QStringLiteral("The following file in your Project does not exist. Please remove it from your HHP file: ") + missing);
        return false;
    }
    if (pages == 0) {
        Plain(this, QStringLiteral("There are no files listed in this HHP Project file, so Quorvane does not know what files to "
                                   "import. You can edit the [Files] section of the HHP file and add all the file names and try again."));
        return false;
    }
    Propose(proposal.Name, proposal.Title, proposal.Folder);
    return true;
}

// Unpacks a compiled file into the folder Source names and lists the pages found there. The
// unpacking is done by the diagnostic viewer's own methods, called here without showing that
// window.
bool TfrmImportHtmlHelp::CheckCompiledFile(const QString &chm)
{
    if (!QFileInfo(chm).isFile()) {
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_HHP_FILE_DOES_NOT_EXIST"), QStringLiteral("CHM"), MB_OK, this);
        return false;
    }
    // Compares the last three characters in lower case, so "Guide.CHM" passes and "Guide.hhp" does
    // not.
    if (chm.right(3).toLower() != QLatin1String("chm")) {
        Plain(this, QStringLiteral("Please select a .CHM file to de-compile."));
        return false;
    }
    Source = THtmlHelpSource();
    Source.ChmFile = chm;
    const QString folder = Source.Unpacked();
    QDir().mkpath(folder);
    ProcessMessages();
    // The folder itself is tested rather than the result of mkpath, so one that was already there
    // is accepted as well.
    if (!QFileInfo(folder).isDir()) {
        Plain(this, QStringLiteral("Quorvane was unable to create a temporary folder. Please ensure you have the necessary "
                                   "permissions to create new folders."));
        return false;
    }
    LogMessage(QStringLiteral("Creating frmImportHtmlHelpDecompile"));
    {
        // The viewer is gone at the end of this block, so the file list has to be copied into
        // Source before then. It gets Source's unpack folder before loading, so that the files
        // land where the later steps look.
        TfrmImportHtmlHelpDecompile viewer(this);
        viewer.UnpackFolder = Source.UnpackFolder;
        viewer.fldChmFile->setText(chm);
        LogMessage(QStringLiteral("btnLoadChmClick(Self)"));
        viewer.btnLoadChmClick();
        ProcessMessages();
        // The damage the reader found is what the author needs to hear, not that no file is listed.
        if (viewer.Extractor().Nodes().empty() && !viewer.Extractor().Error().isEmpty()) {
            // Reached only with an error and no entries at all; a damaged file that still gave
            // some entries goes on to the unpacking.
            LogMessage(QStringLiteral("Load CHM: ") + viewer.Extractor().Error());
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("The compiled help file could not be read.\n\n") +
                                                              viewer.Extractor().Error(),
                           QString(), MB_OK | MB_ICONWARNING, this);
            return false;
        }
        LogMessage(QStringLiteral("btnTraverseTreeClick(Self)"));
        try {
            viewer.btnTraverseTreeClick();
        } catch (const std::exception &e) {
            // Caught here and not left to CheckSource, so that the message can name the folder and
            // say that nothing was imported.
            LogMessage(QStringLiteral("btnTraverseTreeClick exception: ") + QString::fromUtf8(e.what()));
            WideMessageBox(QStringLiteral("IDS_WARNING"),
                           QStringLiteral("The files of the compiled help file could not be unpacked into ") + folder +
                               QStringLiteral(", so nothing was imported.\n\n") + QString::fromUtf8(e.what()),
                           QString(), MB_OK | MB_ICONWARNING, this);
            return false;
        }
        ProcessMessages();
        LogMessage(QStringLiteral("Finished Decompile"));
        // The memo holds one file per line. Empty parts are dropped, so "a.htm\nb.htm\n" gives two
        // entries and not a third, empty one.
        Source.DecompiledFiles = viewer.Memo1->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Entries the unpacking refused are not lost without a word.
        if (const QString leftOut = ChmLeftOutMessage(viewer.Extractor().LeftOut()); !leftOut.isEmpty()) {
            LogMessage(leftOut);
            Plain(this, leftOut);
        }
    }
    LogMessage(QStringLiteral("Now add file names to our STL_FILES list"));
    Source.Files = PagesOfUnpackedFiles(Source.DecompiledFiles);
    for (const QString &page : std::as_const(Source.Files))
        if (!QFileInfo(page).isFile()) {
            Plain(this, QStringLiteral("The following file in your Project does not exist. Please remove it from your HHP file: ") + page);
            return false;
        }
    // Needs its own test, since the loop above passes an empty list without complaint.
    if (Source.Files.isEmpty()) {
        Plain(this, QStringLiteral("There are no files listed in this CHM file."));
        return false;
    }
    const TImportProposal proposal = ProposeFromCompiledFile(chm);
    LogMessage(QStringLiteral("Decompile process is now finished"));
    Propose(proposal.Name, proposal.Title, proposal.Folder);
    return true;
}

// Decides whether the wizard may leave the first step. An exception from either check is logged,
// shown and turned into false, so it does not escape into the button handler.
bool TfrmImportHtmlHelp::CheckSource()
{
    try {
        const QString hhp = fldHHP->text().trimmed(), chm = fldCHM->text().trimmed();
        if (hhp.isEmpty() && chm.isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_PLEASE_CHOOSE_HHP_CHM_FILE"), QString(), MB_OK, this);
            return false;
        }
        // With both fields filled the project file is used and the compiled file is ignored.
        if (!hhp.isEmpty())
            return CheckProjectFile(hhp);
        if (!CheckCompiledFile(chm))
            return false;
        // The message comes with step 2 up.
        ShowStep(pcMain->count() - 1);
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_YOUR_CHM_HAS_BEEN_DECOMPILED"), QString(), MB_OK, this);
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnNextClick exception: ") + QString::fromUtf8(e.what()));
        Plain(this, QStringLiteral("Sorry there was a problem: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmImportHtmlHelp::btnFinishClick()
{
    // Declared outside the try block so that the handler below can still hide it before showing
    // its message.
    TfrmProgress progress(this);
    try {
        progress.SetTitle(LoadStrW(QStringLiteral("IDS_IMPORTING")));
        progress.labStatus->setText(QStringLiteral("Extracting Topics..."));
        progress.show();
        ProcessMessages();
        // Each status text runs the message loop, so the progress window repaints during the long
        // import. The page import takes over the same status further down.
        Source.Status = TPacedStatus([&progress](const QString &text) {
            progress.labStatus->setText(text);
            ProcessMessages();
        });
        QStringList problems, refused;
        TNewProjectRequest request = NewProject->Request();
        request.RestoreTemplate = true;
        request.Progress = &progress;
        // A false result returns without setting Imported or calling done, so the wizard stays
        // open.
        if (!m_host.CreateBasicProject(request))
            return;
        Tdm *dmp = m_host.Main().DataModule();
        if (!dmp)
            return;
        Tdm &dm = *dmp;
        TDataHost &data = m_host.Main().Data();
        ProcessMessages();
        {
            // The whole run in one journal: a commit per posted row or saved page waited for
            // the disk a dozen times a page. What was written before an error is kept.
            TPostBatch batch(dm.db);
            // Set before the first reader is built, because the contents, page and index readers
            // all work with this Source.
            Source.PageExtension = data.kxIni ? data.kxIni->DefaultHtmlExtension : QString();
            THhcReader contents(dm, Source);
            // Contents that cannot be read do not stop the import: the problem is noted for the
            // closing message and the pages still follow.
            if (!contents.Read())
                problems << (contents.ContentsFile().isEmpty()
                                 ? QStringLiteral("The contents file (.hhc) was not found: the pages have no contents tree.")
                                 : QStringLiteral("The contents file could not be read: ") + contents.ContentsFile());
            data.LoadVContentsTree();
            data.ContentsTreeReady = true;

            const QString images = data.kxIni ? data.kxIni->DirSharedImages : QString();
            THtmlHelpPageImport pages(Source, images, m_host.ImportedImages());
            pages.Status = Source.Status;
            // These can be handed over only after contents.Read() has run, and must be in place
            // before ReadInEachPage. Refused starts with the contents' entries and is taken back
            // afterwards, with duplicates removed.
            pages.AnchorsOfPage = contents.AnchorsOfPage;
            pages.Refused = contents.Refused;
            pages.CopyAllImagesNow();
            m_host.ReadInEachPage(pages);
            refused = pages.Refused;
            refused.removeDuplicates();
            problems << pages.ProblemsToTell();
            // Links to a file whose page was given another context string (an "index.html"
            // beside the web site's home page) go to that page.
            for (auto it = contents.Renamed.constBegin(); it != contents.Renamed.constEnd(); ++it)
                dm.db.Execute(QStringLiteral("UPDATE Links SET LinkToCS = :NEW WHERE LinkType = 'T' AND LinkToCS = :OLD"),
                              {{QStringLiteral("NEW"), it.value()}, {QStringLiteral("OLD"), it.key()}});

            // The index reader needs the contents reader's map from file to page, set before Read.
            THhkReader index(dm, Source);
            index.SetPageOfFile(contents.PageOfFile);
            index.Read();
        }
        // Loaded after the batch's block has closed, when the index has been read.
        data.LoadVIndexTree();
        data.LoadVNavTree();
        progress.hide();
        m_host.OpenFirstContentsPage();
        // At most 20 names are shown: with 23 refused entries the list ends in "... and 3 more".
        if (!refused.isEmpty())
            problems << QStringLiteral("These contents entries name files outside the source folder; their files were not "
                                       "imported:\n") +
                            refused.mid(0, 20).join(QLatin1Char('\n')) +
                            (refused.size() > 20 ? QStringLiteral("\n... and %1 more").arg(refused.size() - 20) : QString());
        if (problems.isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_IMPORT_FINISHED"), QString(), MB_OK, this);
        } else {
            // The figures are row counts taken from the tables now, not a tally kept during the
            // run.
            const auto count = [&dm](const QString &table) { return CountOf(dm.db, QStringLiteral("select count(*) from ") + table); };
            const QString counts =
                QStringLiteral("%1 pages and %2 keywords were imported.").arg(count(QStringLiteral("Topics"))).arg(count(QStringLiteral("Keys")));
            WideMessageBox(QStringLiteral("IDS_WARNING"),
                           QStringLiteral("The import finished with problems:\n\n") + problems.join(QStringLiteral("\n\n")) +
                               QStringLiteral("\n\n") + counts,
                           QString(), MB_OK | MB_ICONWARNING, this);
        }
        // Reached with or without noted problems, but not after an early return or an exception;
        // Imported is set before done closes the wizard.
        Imported = true;
        done(mrOk);
    } catch (const std::exception &e) {
        // Hidden first so that the progress window does not stand in front of the message. The
        // wizard stays open, as done is not called here.
        progress.hide();
        LogMessage(QStringLiteral("btnNextClick exception: ") + QString::fromUtf8(e.what()));
        Plain(this, QStringLiteral("Sorry there was a problem: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
