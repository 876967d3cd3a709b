#include "mainwindow/qv_SendLog.h"

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "platform/forms/Dialogs.h"
#include "platform/net/Net.h"
#include "platform/system/Paths.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Secrets.h"
#include "platform/zip/Zip.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString kSection = QStringLiteral("Support");
QString Dashes() { return QString(69, QLatin1Char('-')); }

// Copies a folder's files (and those of its sub-folders) below target; false with *error
// naming the file that could not be copied and why.
bool CopyFolderTree(const QString &source, const QString &target, QString *error)
{
    const QDir from(source);
    QDirIterator it(source, QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString to = target + QLatin1Char('/') + from.relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(to).absolutePath())) {
            *error = QStringLiteral("The folder %1 could not be made.").arg(QFileInfo(to).absolutePath());
            return false;
        }
        if (!CopyFileChecked(file, to, error, FileSync::Intermediate))
            return false;
    }
    return true;
}

} // namespace

TSupportServers TSupportServers::Load(const QString &iniFile, const QString &secretsFile)
{
    TSupportServers s;
    auto read = [&](const char *key, const QString &def = QString()) {
        return ReadIniString(iniFile, kSection, QLatin1String(key), def);
    };
    s.MailHost = read("MailServer");
    s.MailUser = read("MailUser");
    s.Mailbox = read("SupportMailbox");
    s.FileHost = read("FileServer");
    bool ok = false;
    const int port = read("FileServerPort", QStringLiteral("21")).toInt(&ok);
    s.FilePort = ok && port > 0 && port < 65536 ? port : 21;
    s.FileUser = read("FileServerUser");
    s.InstallationID = read("InstallationID");
    s.RequireTls = read("RequireTls", QStringLiteral("0")) == QLatin1String("1");
    const SecretStore secrets(secretsFile.isEmpty() ? SecretStore::DefaultPath() : secretsFile);
    s.MailPassword = secrets.Get(QStringLiteral("SupportMailPassword"));
    s.FilePassword = secrets.Get(QStringLiteral("SupportFileServerPassword"));
    return s;
}

bool ArchiveTooLargeToSend(qint64 bytes) { return bytes / 1000000 > 100; }

TfrmSendLog::TfrmSendLog(TfrmMain &main, QWidget *parent) : QDialog(parent), m_main(main)
{
    setObjectName(QStringLiteral("TfrmSendLog"));
    setWindowTitle(QStringLiteral("Send Diagnsotic Log to Support"));
    setProperty("HelpContext", 10163);
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    labInfo = static_cast<QLabel *>(named(new QLabel(QStringLiteral("Send Log Info:"), this), "labInfo"));
    labEmail = static_cast<QLabel *>(named(new QLabel(QStringLiteral("Your Email Address"), this), "labEmail"));
    labPort = static_cast<QLabel *>(named(new QLabel(QStringLiteral("Port"), this), "labPort"));
    labNotes = static_cast<QLabel *>(named(new QLabel(QStringLiteral("Comments to Support"), this), "labNotes"));
    labStatus = static_cast<QLabel *>(named(new QLabel(QStringLiteral("Status:"), this), "labStatus"));
    labStatus->setWordWrap(true);
    fldEmail = static_cast<QLineEdit *>(named(new QLineEdit(this), "fldEmail"));
    fldPort = static_cast<QLineEdit *>(named(new QLineEdit(this), "fldPort"));
    fldPort->setMaximumWidth(70);
    rvNotes = static_cast<QPlainTextEdit *>(named(new QPlainTextEdit(this), "rvNotes"));
    xbxAttach = static_cast<QCheckBox *>(named(new QCheckBox(QStringLiteral("Attach your Project files for diagnosis?"), this), "xbxAttach"));
    xbxProject = static_cast<QCheckBox *>(named(new QCheckBox(QStringLiteral("Project .mdb file"), this), "xbxProject"));
    xbxProject->setChecked(true);
    xbxImages = static_cast<QCheckBox *>(named(new QCheckBox(LoadStrWDef(QStringLiteral("IDS_IMAGES"), QStringLiteral("Images")), this), "xbxImages"));
    xbxTr = static_cast<QCheckBox *>(named(new QCheckBox(QStringLiteral("Current Translation .mdb file"), this), "xbxTr"));
    xbxTrImages = static_cast<QCheckBox *>(named(new QCheckBox(QStringLiteral("Translation Images"), this), "xbxTrImages"));
    btnSend = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("&Send"), this), "btnSend"));
    btnSend->setDefault(true);
    btnCancel = static_cast<QPushButton *>(named(new QPushButton(QStringLiteral("&Cancel"), this), "btnCancel"));
    btnHelp = static_cast<QToolButton *>(named(new QToolButton(this), "btnHelp"));
    btnHelp->setText(QStringLiteral("?"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labInfo);
    auto *grid = new QGridLayout;
    grid->addWidget(labEmail, 0, 0);
    grid->addWidget(fldEmail, 0, 1);
    grid->addWidget(labPort, 0, 2);
    grid->addWidget(fldPort, 0, 3);
    layout->addLayout(grid);
    layout->addWidget(labNotes);
    layout->addWidget(rvNotes, 1);
    layout->addWidget(xbxAttach);
    auto *boxes = new QGridLayout;
    boxes->setContentsMargins(20, 0, 0, 0);
    boxes->addWidget(xbxProject, 0, 0);
    boxes->addWidget(xbxImages, 0, 1);
    boxes->addWidget(xbxTr, 1, 0);
    boxes->addWidget(xbxTrImages, 1, 1);
    layout->addLayout(boxes);
    layout->addWidget(labStatus);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnSend);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(520, 440);

    connect(xbxAttach, &QCheckBox::toggled, this, [this] { xbxAttachClick(); });
    connect(btnSend, &QPushButton::clicked, this, &TfrmSendLog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QToolButton::clicked, this, &TfrmSendLog::btnHelpClick);
    FormCreate();
}

void TfrmSendLog::FormCreate()
{
    try {
        const QString ini = kxIni ? kxIni->IniFile : QString();
        if (kxIni && !kxIni->Language.isEmpty() && kxIni->Language != QLatin1String("English")) {
            setWindowTitle(LoadStrW(QStringLiteral("IDS_SEND_DIAGNOSTIC_LOG")));
            labInfo->setText(LoadStrW(QStringLiteral("IDS_SEND_LOG_INFO")) + QStringLiteral(":"));
            labStatus->setText(LoadStrW(QStringLiteral("IDS_STATUS")) + QStringLiteral(":"));
            labEmail->setText(LoadStrW(QStringLiteral("IDS_YOUR_EMAIL_ADDRESS")));
            labNotes->setText(LoadStrW(QStringLiteral("IDS_COMMENTS_TO_SUPPORT")));
            btnSend->setText(LoadStrW(QStringLiteral("IDS_SEND")));
            btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
            xbxAttach->setText(LoadStrW(QStringLiteral("IDS_ATTACH_PROJECT_FOR_DIAGNOSIS")));
            xbxProject->setText(LoadStrW(QStringLiteral("IDS_PROJECT_MDB_FILE")));
            xbxTrImages->setText(LoadStrW(QStringLiteral("IDS_TRANSLATION_IMAGES")));
            xbxTr->setText(LoadStrW(QStringLiteral("IDS_CURRENT_TRANSLATION_MDB_FILE")));
        }
        fldEmail->setText(ReadIniString(ini, QStringLiteral("Preferences"), QStringLiteral("EmailAddress"), QString()));
        xbxAttachClick();
        fldPort->setText(QString::number(ReadProjectSettingInteger(QStringLiteral("Internet Preferences"),
                                                                   QStringLiteral("SmtpPort"), 25)));
        if (m_main.fldTrLanguage.isEmpty()) {
            xbxTr->setEnabled(false);
            xbxTrImages->setEnabled(false);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("TfrmSendLog.FormCreate exception: ") + What(e));
    }
}

void TfrmSendLog::FormShow()
{
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
}

void TfrmSendLog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmSendLog::xbxAttachClick()
{
    const bool on = xbxAttach->isChecked();
    xbxProject->setEnabled(on);
    xbxImages->setEnabled(on);
    if (!m_main.fldTrLanguage.isEmpty()) {
        xbxTr->setEnabled(on);
        xbxTrImages->setEnabled(on);
    }
}

void TfrmSendLog::SMTPStatus(const QString &status)
{
    labStatus->setText(LoadStrWDef(QStringLiteral("IDS_STATUS"), QStringLiteral("Status")) + QStringLiteral(": ") + status);
    LogMessage(QStringLiteral("STATUS: - ") + status);
    repaint();
    ProcessMessages();
}

void TfrmSendLog::btnHelpClick() { m_main.ShowProgramHelp(10375); }

bool TfrmSendLog::UploadData(const TSupportServers &servers, bool translation, bool *withData, bool *stop)
{
    *withData = false;
    const bool database = translation ? xbxTr->isChecked() : xbxProject->isChecked();
    const bool images = translation ? xbxTrImages->isChecked() : xbxImages->isChecked();
    if (!database && !images)
        return false;
    if (!kxIni || !dm)
        return false;
    const QString dataPath = IncludeTrailingSlash(kxIni->CurrentProjectDataPath);
    const QString uploadFolder = dataPath + QStringLiteral("~tempUploadFolder");
    const QString stage = uploadFolder + QStringLiteral("/data");
    DeleteFolder(uploadFolder);
    if (!QDir().mkpath(stage))
        throw Exception(QStringLiteral("The folder could not be created: ") + stage);
    const QString archive =
        uploadFolder + (translation ? QStringLiteral("/Tr") : QStringLiteral("/")) + servers.InstallationID + QStringLiteral(".zip");
    QString copied;
    bool ok = false;
    try {
        if (database) {
            const QString file = translation ? dm->CurrentTranslationFile() : dm->CurrentProjectFile();
            Connection &connection = translation ? dm->dbTr : dm->db;
            copied = stage + QLatin1Char('/') + QFileInfo(file).fileName();
            // A consistent copy of the open database, not the bytes of a file being written.
            if (connection.Connected() && QFileInfo(connection.FileName()).canonicalFilePath() ==
                                              QFileInfo(file).canonicalFilePath())
                connection.BackupTo(copied);
            else if (!FileCopy(file, copied))
                throw Exception(QStringLiteral("The database could not be copied: ") + file);
            LogMessage((translation ? QStringLiteral("FTPing Translation ") : QStringLiteral("FTPing ")) +
                       QFileInfo(file).fileName());
            const QString settings = dm->ProjectSettingsFileName();
            QString error;
            if (QFileInfo(settings).isFile() &&
                !CopyFileChecked(settings, stage + QLatin1Char('/') + QFileInfo(settings).fileName(), &error, FileSync::Intermediate))
                throw Exception(QStringLiteral("The project settings %1 could not be copied: %2").arg(settings, error));
            *withData = true;
        }
        if (images) {
            const QString folder = translation ? kxIni->DirTrSharedImages : kxIni->DirSharedImages;
            if (QFileInfo(folder).isDir()) {
                // An archive without some of the pictures is not sent as if it held them all.
                if (QString error; !CopyFolderTree(folder, stage + QLatin1Char('/') + QDir(folder).dirName(), &error))
                    throw Exception(QStringLiteral("The images folder %1 could not be copied: %2").arg(folder, error));
                *withData = true;
            }
            LogMessage(translation ? QStringLiteral("FTPing Translation Images too") : QStringLiteral("FTPing Iamges folder too"));
        }
        {
            BusyCursor busy;
            ZipFolder(stage, archive);
            LogMessage(QStringLiteral("Zip complete"));
        }
        ProcessMessages();
        if (ArchiveTooLargeToSend(QFileInfo(archive).size())) {
            MessageBox(QStringLiteral("This data is too large. Please contact support for assistance with sending large files."),
                       QStringLiteral("Quorvane"), MB_OK | MB_ICONINFORMATION);
            *stop = true;
            DeleteFolder(uploadFolder);
            return false;
        }
        FtpUpload upload;
        upload.Host = servers.FileHost;
        upload.Port = servers.FilePort;
        upload.User = servers.FileUser;
        upload.Password = servers.FilePassword;
        upload.RemoteFolder = QStringLiteral("Customers/ToSupport");
        upload.LocalFile = archive;
        upload.RequireTls = servers.RequireTls;
        const NetResult sent = FtpPutFile(upload, [this](const QString &s) { SMTPStatus(s); });
        if (sent.Ok) {
            LogMessage(Dashes());
            LogMessage((translation ? QStringLiteral(" Uploaded the following Translation file: ")
                                    : QStringLiteral(" Uploaded the following file: ")) +
                       (copied.isEmpty() ? archive : copied));
            LogMessage(Dashes());
            ok = true;
        } else {
            LogMessage(QStringLiteral("FTP Connect error"));
            LastUploadFailed = true;
            SMTPStatus(QStringLiteral("ERROR: the upload failed: ") + sent.Error);
        }
        ProcessMessages();
    } catch (...) {
        DeleteFolder(uploadFolder);
        throw;
    }
    DeleteFolder(uploadFolder);
    return ok;
}

void TfrmSendLog::btnOKClick()
{
    BusyCursor busy;
    try {
        LogMessage(QStringLiteral("Send Diagnostic Log to Support"));
        const QString email = fldEmail->text().trimmed();
        if (email.isEmpty() || !email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.'))) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_PLEASE_ENTER_YOUR_EMAIL_ADDRESS"), QString(),
                           MB_OK | MB_ICONINFORMATION, this);
            fldEmail->setFocus();
            return;
        }
        const QString ini = kxIni ? kxIni->IniFile : QString();
        WriteIniString(ini, QStringLiteral("Preferences"), QStringLiteral("EmailAddress"), email);
        bool ok = false;
        int port = fldPort->text().trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            port = 25;
        fldPort->setText(QString::number(port));
        WriteProjectSettingInteger(QStringLiteral("Internet Preferences"), QStringLiteral("SmtpPort"), port);

        const TSupportServers servers = TSupportServers::Load(ini, SecretsFile);
        LastUploadFailed = false;
        bool uploaded = false;
        bool stop = false;
        if (xbxAttach->isChecked()) {
            bool withData = false;
            if (!m_main.fldTrLanguage.isEmpty() && UploadData(servers, true, &withData, &stop) && withData)
                uploaded = true;
            if (stop)
                return;
            if (UploadData(servers, false, &withData, &stop) && withData)
                uploaded = true;
            if (stop)
                return;
        }

        // The subject says only what really went up.
        LastSubject = uploaded ? QStringLiteral("Diagnostic Log AND ftp UPLOAD of ") + servers.InstallationID + QStringLiteral(".zip")
                               : QStringLiteral("Quorvane Diagnostic Log");
        QString notes = rvNotes->toPlainText().trimmed();
        if (notes.size() > 400)
            notes = notes.left(400) + QStringLiteral("...");
        if (!notes.isEmpty()) {
            LogMessage(Dashes());
            LogMessage(QStringLiteral("Customers Notes: ") + notes);
        }
        LogMessage(Dashes());
        LogMessage(QStringLiteral("E-mail: ") + email);

        SmtpMessage message;
        message.Host = servers.MailHost;
        message.Port = port;
        message.User = servers.MailUser;
        message.Password = servers.MailPassword;
        message.From = servers.Mailbox;
        message.To = QStringList{servers.Mailbox};
        message.Subject = LastSubject;
        message.RequireTls = servers.RequireTls;
        message.Body = QStringLiteral("Diagnostic log from ") + email;
        FlushDiagnosticLog();
        const QString log = !DiagnosticLogFile.isEmpty() ? DiagnosticLogFile : DiagnosticLogFileName(ProjectsFolder);
        message.Attachments << log;
        const NetResult sent = SendMail(message, [this](const QString &s) { SMTPStatus(s); });
        if (sent.Ok) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_LOG_SENT_SUCCESSFULLY"), QString(),
                           MB_OK | MB_ICONINFORMATION, this);
            done(mrOk);
            return;
        }
        labStatus->setText(LoadStrWDef(QStringLiteral("IDS_STATUS"), QStringLiteral("Status")) + QStringLiteral(": ERROR: ") +
                           sent.Error);
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_PROBLEM_SENDING_LOG"), QString(),
                       MB_OK | MB_ICONWARNING, this);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("TfrmSendLog.btnOKClick exception: ") + What(e));
        labStatus->setText(LoadStrWDef(QStringLiteral("IDS_STATUS"), QStringLiteral("Status")) + QStringLiteral(": ERROR: ") +
                           What(e));
    }
}

} // namespace qv
