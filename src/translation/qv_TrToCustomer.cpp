/*
 * Exports a translation into a zip for the customer. The dialog proposes a file name from project,
 * language and revision; OK then makes sure the template database exists, downloading it if the
 * user agrees, copies it to a work file in the send folder, lets TTrReturnPackageWriter fill it
 * and packs it. Both the download and the export run on the window's own thread and process
 * messages from their callbacks, which is how a Cancel click gets through. The order matters:
 * changes are saved before the tables are copied, and the package database is closed before it is
 * zipped. The dialog closes with mrOk only after a zip was made.
 */
#include "translation/qv_TrToCustomer.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "host/qv_MainHost.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"
#include "platform/system/SystemInfo.h"
#include "platform/zip/Zip.h"
#include "translation/qv_TrReturnPackage.h"
#include "platform/system/Exception.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDynamicPropertyChangeEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace qv {

namespace {


const QString kTemplateName = QStringLiteral("MasterImport.mdb");
// The download carries the extension .dat, while the local template and the entry in the zip are
// both named .mdb.
const QString kDownloadPath = QStringLiteral("/download/international/MasterImport.dat");

// From 1048576 bytes up the size is shown in MB with one decimal, so 1572864 gives 1.5 MB. Below
// that it is whole KB rounded up: 1 byte shows as 1 KB and only 0 as 0 KB.
QString Bytes(qint64 n)
{
    if (n >= 1 << 20)
        return QStringLiteral("%1 MB").arg(double(n) / double(1 << 20), 0, 'f', 1);
    return QStringLiteral("%1 KB").arg((n + 1023) / 1024);
}

} // namespace

// ---- the download window ----

TfrmDownload::TfrmDownload(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TfrmDownload"));
    // Run uses show() and not exec(), so the modality set here is what keeps the user out of the
    // other windows during the transfer.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(LoadStrWDef(QStringLiteral("IDS_DOWNLOADING"), QStringLiteral("Downloading...")));
    resize(440, 170);
    labFile = new QLabel(this);
    pbDownload = new QProgressBar(this);
    pbDownload->setRange(0, 100);
    labProgress = new QLabel(this);
    labRate = new QLabel(this);
    labTimeLeft = new QLabel(this);
    btnCancel = new QPushButton(LoadStrW(QStringLiteral("IDS_CANCEL")), this);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(labFile);
    lay->addWidget(pbDownload);
    lay->addWidget(labProgress);
    lay->addWidget(labRate);
    lay->addWidget(labTimeLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    // Only sets a flag; the transfer learns of it when its next progress callback returns.
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelPressed = true; });
    ShowProgress(0, 0, 0);
}

// A total of 0 means the size is unknown: the bar stays at 0, the "of" part is left out and the
// time left is a dash. With 524288 of 2097152 bytes after 2000 ms, the bar shows 25, the rate is
// 256 KB/s and 6 s are left.
void TfrmDownload::ShowProgress(qint64 done, qint64 total, qint64 elapsedMs)
{
    const QString progress = LoadStrWDef(QStringLiteral("IDS_PROGRESS"), QStringLiteral("Progress :"));
    const QString rate = LoadStrWDef(QStringLiteral("IDS_TRANSFER_RATE"), QStringLiteral("Transfer rate :"));
    const QString left = LoadStrWDef(QStringLiteral("IDS_ESTIMATED_TIME_LEFT"), QStringLiteral("Estimated time left :"));
    const QString of = LoadStrWDef(QStringLiteral("IDS_OF"), QStringLiteral("of"));
    pbDownload->setValue(total > 0 ? int(done * 100 / total) : 0);
    labProgress->setText(progress + QLatin1Char(' ') + Bytes(done) +
                         (total > 0 ? QLatin1Char(' ') + of + QLatin1Char(' ') + Bytes(total) : QString()));
    // The average since the start, not the current speed; zero elapsed time gives 0 instead of a
    // division by zero.
    const double perSecond = elapsedMs > 0 ? double(done) * 1000.0 / double(elapsedMs) : 0.0;
    labRate->setText(rate + QLatin1Char(' ') + Bytes(qint64(perSecond)) + QStringLiteral("/s"));
    QString timeLeft = QStringLiteral("-");
    if (total > 0 && perSecond > 0)
        timeLeft = QStringLiteral("%1 s").arg(qint64(double(total - done) / perSecond));
    labTimeLeft->setText(left + QLatin1Char(' ') + timeLeft);
}

// Shows the window, downloads in the calling thread and hides the window again, whatever the
// result. The caller gets the NetResult unchanged and must judge it.
NetResult TfrmDownload::Run(const HttpDownload &download)
{
    labFile->setText(LoadStrWDef(QStringLiteral("IDS_FILE"), QStringLiteral("File")) + QStringLiteral(": ") +
                     (FileName.isEmpty() ? QFileInfo(download.TargetFile).fileName() : FileName));
    CancelPressed = false;
    show();
    raise();
    ProcessMessages();
    QElapsedTimer clock;
    clock.start();
    // Far enough in the past for the first callback to paint at once.
    qint64 lastPaint = -1000;
    const NetResult r = HttpGetFile(download, [&](qint64 done, qint64 total) {
        // libcurl calls back often; the window is repainted a few times a second.
        if (clock.elapsed() - lastPaint >= 100 || (total > 0 && done == total)) {
            lastPaint = clock.elapsed();
            ShowProgress(done, total, clock.elapsed());
            // The click on Cancel is delivered here, so CancelPressed can change just before it is
            // returned below.
            ProcessMessages();
            if (OnProgress)
                OnProgress(*this);
        }
        return !CancelPressed;
    });
    hide();
    return r;
}

// ---- the dialog ----

TfrmTrToCustomer::TfrmTrToCustomer(TMainHost &host, QWidget *owner) : QDialog(owner), m_host(host)
{
    setObjectName(QStringLiteral("TfrmTrToCustomer"));
    setModal(true);
    resize(560, 260);
    TemplateFolder = ProgramFolder() + QStringLiteral("/Templates");
    MaxTemplateBytes = kMaxReturnTemplateBytes;
    labOne = new QLabel(this);
    lab2 = new QLabel(this);
    lab2->setWordWrap(true);
    labRev = new QLabel(this);
    fldRevision = new QComboBox(this);
    fldRevision->setObjectName(QStringLiteral("fldRevision"));
    labFN = new QLabel(this);
    fldFilename = new QLineEdit(this);
    fldFilename->setObjectName(QStringLiteral("fldFilename"));
    xbxDisplayFolder = new QCheckBox(this);
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    btnCancel->setAutoDefault(false);
    btnHelp->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(labRev, 0, 0);
    grid->addWidget(fldRevision, 0, 1);
    grid->addWidget(labFN, 1, 0);
    grid->addWidget(fldFilename, 1, 1);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(labOne);
    lay->addWidget(lab2);
    lay->addSpacing(8);
    lay->addLayout(grid);
    lay->addWidget(xbxDisplayFolder);
    lay->addStretch(1);
    lay->addLayout(buttons);

    // activated comes from the user's own choice and not from changes in code, so FillRevisions
    // does not replace a file name already typed.
    connect(fldRevision, qOverload<int>(&QComboBox::activated), this, [this] { fldRevisionSelect(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
}

// The host's settings go before the global ones; without either the name is empty.
QString TfrmTrToCustomer::IniFileName() const
{
    const TIniSettings *ini = m_host.Data().kxIni ? m_host.Data().kxIni : kxIni;
    return ini ? ini->IniFile : QString();
}

// Esc and the window's close button arrive here, so they give the same result as the Cancel
// button.
void TfrmTrToCustomer::reject()
{
    done(mrCancel);
}

void TfrmTrToCustomer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come again, for instance after minimizing. Running FormShow just once keeps
    // what the user has typed.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

// Callers hand over the revision list as the dynamic property "fldRevision"; setting it fills the
// combo box at once, so no method of this class has to be called.
bool TfrmTrToCustomer::event(QEvent *e)
{
    if (e->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent *>(e)->propertyName() == QByteArrayLiteral("fldRevision"))
        FillRevisions();
    return QDialog::event(e);
}

void TfrmTrToCustomer::FillRevisions()
{
    const QString all = LoadStrW(QStringLiteral("IDS_ALL"));
    QStringList list = property("fldRevision").toStringList();
    // The list may already hold the translated "All" entry. Taking it out first leaves it exactly
    // once, at the top: 3, All, 4 becomes All, 3, 4.
    list.removeAll(all);
    fldRevision->clear();
    fldRevision->addItem(all);
    fldRevision->addItems(list);
    fldRevision->setCurrentIndex(0);
}

QString TfrmTrToCustomer::SendFolder() const
{
    const TIniSettings *ini = m_host.Data().kxIni ? m_host.Data().kxIni : kxIni;
    const QString data = ini ? ini->CurrentProjectDataPath : QString();
    return IncludeTrailingSlash(data) + QStringLiteral("Send to Customer");
}

// The part for all revisions is a fixed "All" in the name, although the list entry it is compared
// with is translated. Project Demo with language es gives "Demo-es All.zip", and for the entry 3
// "Demo-es Revision3.zip".
QString TfrmTrToCustomer::ProposedZipName(const QString &revisionEntry) const
{
    const QString all = LoadStrW(QStringLiteral("IDS_ALL"));
    const QString part = revisionEntry == all || revisionEntry.isEmpty() ? QStringLiteral("All")
                                                                           : QStringLiteral("Revision") + revisionEntry;
    TDataHost &d = m_host.Data();
    return SendFolder() + QLatin1Char('/') + d.fldProject + QLatin1Char('-') + d.fldTrLanguage.Text() + QLatin1Char(' ') +
           part + QStringLiteral(".zip");
}

QString TfrmTrToCustomer::TemplateFile() const
{
    return IncludeTrailingSlash(TemplateFolder) + kTemplateName;
}

void TfrmTrToCustomer::FormShow()
{
    try {
        // Created on opening, so the proposed path already points into an existing folder.
        QDir().mkpath(SendFolder());
        fldFilename->setText(ProposedZipName(fldRevision->currentText()));
        setWindowTitle(LoadStrW(QStringLiteral("IDS_SEND_TR_TO_CUST")));
        labOne->setText(LoadStrW(QStringLiteral("IDS_SEND_TR_TO_CUST_INFO1")));
        lab2->setText(LoadStrW(QStringLiteral("IDS_SEND_TR_TO_CUST_INFO2")));
        labRev->setText(LoadStrW(QStringLiteral("IDS_SELECT_REV_OR_ALL")));
        labFN->setText(LoadStrW(QStringLiteral("IDS_FILE_NAME")) + QLatin1Char(':'));
        btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
        xbxDisplayFolder->setText(LoadStrWDef(QStringLiteral("IDS_OPEN_FOLDER_OF_ZIP_FILE_IN_EXPLORER"),
                                              QStringLiteral("Once the zip file has been created, display the folder in Explorer")));
        btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
        // The box is ticked unless the ini file holds something other than 1; btnOKClick writes
        // the value back after a successful export.
        xbxDisplayFolder->setChecked(
            ReadIniInteger(IniFileName(), QStringLiteral("Preferences"), QStringLiteral("DisplaySendToCustomerZipFolder"), 1) == 1);
    } catch (const std::exception &e) {
        // A failure here is only logged; the dialog stays open with whatever was set up to that
        // point.
        LogMessage(QStringLiteral("TfrmTrToCustomer.FormShow exception: ") + What(e));
    }
}

void TfrmTrToCustomer::fldRevisionSelect()
{
    try {
        fldFilename->setText(ProposedZipName(fldRevision->currentText()));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldRevisionSelect exception: ") + What(e));
    }
}

void TfrmTrToCustomer::btnHelpClick()
{
    m_host.ShowHelpContext(10036);
}

// Fetches the template into its place and tells the reason for a failure only in the log; the
// messages to the user are EnsureTemplate's. Until the last step the file at TemplateFile() is
// untouched, so a broken or refused download never takes its name.
bool TfrmTrToCustomer::DownloadTemplate()
{
    const QString location =
        ReadIniString(IniFileName(), QStringLiteral("Support"), QStringLiteral("DownloadLocation"), QString()).trimmed();
    if (location.isEmpty()) {
        LogMessage(QStringLiteral("No download location is set ([Support] DownloadLocation)"));
        return false;
    }
    QDir().mkpath(TemplateFolder);
    // The file arrives under a name of its own and becomes the template only once checked.
    const QString arriving = IncludeTrailingSlash(TemplateFolder) + QStringLiteral("~MasterImport.download");
    // Clears what an interrupted earlier download may have left.
    QFile::remove(arriving);
    HttpDownload d;
    QString base = location;
    // kDownloadPath starts with a slash, so the ones at the end of the location go.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    d.Url = base + kDownloadPath;
    d.TargetFile = arriving;
    // The same limit is given to the transfer and to the check of the finished file.
    d.MaxBytes = MaxTemplateBytes;
    LogMessage(QStringLiteral("Downloading ") + UrlForLog(d.Url));
    TfrmDownload window(this);
    window.OnProgress = OnDownloadProgress;
    // Without this the window would show the temporary name of the arriving file.
    window.FileName = kTemplateName;
    const NetResult r = window.Run(d);
    ProcessMessages();
    if (!r.Ok) {
        LogMessage(QStringLiteral("Download failed: ") + r.Error);
        QFile::remove(arriving);
        return false;
    }
    const QString why = CheckReturnPackageTemplate(arriving, MaxTemplateBytes);
    if (!why.isEmpty()) {
        LogMessage(QStringLiteral("The downloaded template is refused: ") + why);
        QFile::remove(arriving);
        return false;
    }
    if (!ReplaceFileAtomically(arriving, TemplateFile())) {
        LogMessage(QStringLiteral("The downloaded template could not be put in place: ") + TemplateFile());
        QFile::remove(arriving);
        return false;
    }
    return true;
}

// Returns true only if the template is on disk at the end, however it got there. When it is
// already present, nothing is asked.
bool TfrmTrToCustomer::EnsureTemplate()
{
    const QString file = TemplateFile();
    if (QFileInfo(file).isFile())
        return true;
    const int answer = WideMessageBoxDef(
        QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_DOWNLOAD_MISSING_FILE"),
        QStringLiteral("The following file was not found: \"%s\". Quorvane can download it and continue or you can manually "
                       "locate and copy this file to the correct folder. Answer [Yes] to have Quorvane download it or [No] to "
                       "manage this process manually."),
        QDir::toNativeSeparators(file), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
        DownloadTemplate();
        // The file itself decides, not the result of DownloadTemplate, whose reasons are in the
        // log.
        if (!QFileInfo(file).isFile()) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_COULD_NOT_CONNECT_TO_THE_INTERNET"), QString(),
                           MB_OK | MB_ICONINFORMATION);
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_REQUIRED_FILE_NOT_FOUND"),
                           QDir::toNativeSeparators(file), MB_OK | MB_ICONINFORMATION);
            return false;
        }
        return true;
    }
    // Looks again after the answer No, since the user may have copied the file into place while
    // the question was open.
    if (!QFileInfo(file).isFile()) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_MASTER_IMPORT_NOT_FOUND"), QString(),
                       MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// Runs the whole export. Every return before the end leaves the dialog open, so the user can
// change the name or revision and press OK again.
void TfrmTrToCustomer::btnOKClick()
{
    LogMessage(QStringLiteral("frmTrToCustomer.btnOKClick"));
    BusyCursor busy;
    // Declared outside the try block so that the handler can take the window away before it shows
    // its message.
    std::unique_ptr<TfrmProgress> progress;
    try {
        const QString language = m_host.Data().fldTrLanguage;
        if (fldFilename->text().trimmed().isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_ENTER_ZIP_TO_SEND_TO_CUSTOMER"), QString(),
                           MB_OK | MB_ICONWARNING);
            fldFilename->setFocus();
            return;
        }
        QString revision = fldRevision->currentText();
        // An empty revision stands for all of them from here on.
        if (revision == LoadStrW(QStringLiteral("IDS_ALL")))
            revision.clear();
        // Asked before anything is saved or copied, so a refusal leaves the project as it was.
        if (!EnsureTemplate())
            return;

        progress = std::make_unique<TfrmProgress>(this);
        progress->SetTitle(LoadStrW(QStringLiteral("IDS_EXPORTING_STATUS")));
        progress->labStatus->setText(LoadStrW(QStringLiteral("IDS_SAVING_CHANGES")));
        progress->CancelPressed = false;
        progress->show();
        progress->raise();
        // The writer reads from the databases, so pending edits have to be stored there first.
        m_host.SaveAll();

        LogMessage(QStringLiteral("Copying Master Database"));
        const QString sendFolder = SendFolder();
        QDir().mkpath(sendFolder);
        const QString work = sendFolder + QLatin1Char('/') + kTemplateName;
        // Removes the database that a cancelled run has left under the same name.
        QFile::remove(work);
        // The package database is a work file: a failed export leaves none half made (a
        // cancelled one keeps what it copied until the next run replaces it).
        struct WorkFile {
            QString path;
            // Set on cancellation only; the other ways out, exceptions included, let the
            // destructor remove the file.
            bool keep = false;
            ~WorkFile()
            {
                if (!keep)
                    QFile::remove(path);
            }
        } workFile{work};
        if (!FileCopy(TemplateFile(), work))
            throw Exception(QStringLiteral("The template could not be copied to ") + work);
        // The copy must be writable even if the template is read-only, and only its owner needs
        // access.
        QFile(work).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ProcessMessages();
        LogMessage(QStringLiteral("Export to Customer: ") + work);

        Tdm *data = m_host.DataModule();
        if (!data)
            throw Exception(QStringLiteral("No project is open"));
        data->dsX.Close();
        data->dsX.SetFiltered(false);
        // Created after workFile and so destroyed before it: on an early exit the database is
        // closed first and its file removed afterwards.
        auto module = std::make_unique<Tdm2>(*data);
        if (!module->OpenProjectDatabase(work))
            return;

        // Translations are read from dbTr when BO_SPLIT_TR is set; otherwise data->db serves as
        // both sources.
        TTrReturnPackageWriter writer(language, revision, data->db, BO_SPLIT_TR ? data->dbTr : data->db, module->db2);
        TfrmProgress *box = progress.get();
        writer.OnRow = [this, box](const QString &status) {
            // The label is touched only when the text changes, since this runs for the rows of the
            // tables one after another.
            if (!status.isEmpty() && box->labStatus->text() != status)
                box->labStatus->setText(status);
            ProcessMessages();
            if (OnPackageRow)
                OnPackageRow(*box, box->labStatus->text());
            // False makes the writer stop, which then shows as copied.Cancelled below.
            return !box->CancelPressed;
        };
        // The template is prepared before CopyTables puts rows into it.
        writer.PrepareTemplate();
        const TTrReturnPackageResult copied = writer.CopyTables();
        if (copied.Cancelled) {
            workFile.keep = true;
            LogMessage(QStringLiteral("USER PRESSED CANCEL on Progress screen"));
            progress->hide();
            return;
        }
        // Closes the package database, so that the file is complete and free before it is packed.
        module.reset();
        progress->labStatus->setText(LoadStrW(QStringLiteral("IDS_ZIPPING_IMAGES_AND_DATA")));
        ProcessMessages();

        QString zip = fldFilename->text().trimmed();
        // A bare name such as out.zip goes into the send folder, not into the process's current
        // folder.
        if (QFileInfo(zip).isRelative())
            zip = sendFolder + QLatin1Char('/') + zip;
        try {
            // As private as the project database whose texts it carries.
            const QString projectDb = data->db.FileName();
            // Takes over the project file's mode and adds read and write for the owner, so 0640
            // stays 0640 and 0440 becomes 0640. Without such a file the zip is for the owner
            // alone.
            const QFileDevice::Permissions mode = QFileInfo(projectDb).isFile()
                                                      ? QFile::permissions(projectDb) | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
            const ZipPackResult packed = ZipFiles(sendFolder, {kTemplateName}, zip, 6, mode);
            // The zip must report exactly the one database as added; anything else is handled like
            // a failed zip.
            if (packed.added != QStringList{kTemplateName})
                throw Exception(QStringLiteral("The package database was not added"));
        } catch (const std::exception &e) {
            // Caught apart from the outer handler to give the zip message instead of the general
            // one. The return lets workFile delete the database, so the next try builds it anew.
            LogMessage(QStringLiteral("Zipping failed: ") + What(e));
            progress->hide();
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_ZIP_FILE_PROBLEM"), QString(), MB_OK | MB_ICONWARNING);
            return;
        }
        // Removed now and not at the end of the block, so it does not lie beside the zip while the
        // message below waits.
        QFile::remove(work);
        progress.reset();
        LogMessage(QStringLiteral("Zipped: ") + zip);
        if (copied.RowsLeftOut > 0) {
            // The zip is made, but the customer must know it is not complete.
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_EXPORT_FAILED"),
                           QStringLiteral("%1 rows could not be written into the package (%2)")
                               .arg(copied.RowsLeftOut)
                               .arg(copied.FirstError),
                           MB_OK | MB_ICONWARNING);
        } else {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_SEND_ZIP_TO_CUST"), QDir::toNativeSeparators(zip),
                           MB_OK | MB_ICONINFORMATION);
        }
        // The choice is remembered only after a successful export; cancelled and failed runs leave
        // the setting as it was.
        if (xbxDisplayFolder->isChecked()) {
            WriteIniInteger(IniFileName(), QStringLiteral("Preferences"), QStringLiteral("DisplaySendToCustomerZipFolder"), 1);
            // Opens the folder of the zip, which differs from the send folder when the user typed
            // another path.
            ShellOpen(QFileInfo(zip).absolutePath());
        } else {
            WriteIniInteger(IniFileName(), QStringLiteral("Preferences"), QStringLiteral("DisplaySendToCustomerZipFolder"), 0);
        }
        done(mrOk);
    } catch (const std::exception &e) {
        // By now the objects of the try block are gone, so the package database is closed and its
        // work file removed before the message appears.
        LogMessage(QStringLiteral("frmTrToCustomer.btnOKClick exception: ") + What(e));
        progress.reset();
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_EXPORT_FAILED"), What(e), MB_OK | MB_ICONWARNING);
    }
}

} // namespace qv
