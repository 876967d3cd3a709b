// The diagnostic-log sender against local mail and file servers.

#include "MainWindowFixture.h"

#include "TestServers.h"
#include "mainwindow/qv_SendLog.h"
#include "platform/system/Process.h"
#include "platform/system/Secrets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qv::test {
namespace {

class SendLogTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        Si().SetEnabled(false);
        DiagnosticLogFile.clear();
        MainWindowTest::TearDown();
    }
    TfrmMain &Shown()
    {
        SetIni("IDE", "LastProject", MakeProject(QStringLiteral("shown")));
        TfrmMain &f = Create();
        f.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dm && dm->db.Connected());
        logFolder = Dir() + QStringLiteral("/logs/");
        QDir().mkpath(logFolder);
        EXPECT_TRUE(StartDiagnosticLog(logFolder, 1));
        secrets = Dir() + QStringLiteral("/secrets.json");
        SecretStore(secrets).Set(QStringLiteral("SupportFileServerPassword"), QStringLiteral("ftp-secret-9"));
        SetIni("Support", "MailServer", QStringLiteral("127.0.0.1"));
        SetIni("Support", "SupportMailbox", QStringLiteral("support@example.org"));
        SetIni("Support", "FileServer", QStringLiteral("127.0.0.1"));
        SetIni("Support", "FileServerUser", QStringLiteral("user"));
        SetIni("Support", "InstallationID", QStringLiteral("INST1"));
        return f;
    }
    static QByteArray Read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString logFolder, secrets;
};

TEST_F(SendLogTest, TheAddressIsCheckedAndTheCommentsReachTheMailedLog)
{
    TfrmMain &f = Shown();
    TTestServer mail(QStringLiteral("smtp"), Dir() + QStringLiteral("/mail"));
    ASSERT_GT(mail.Port, 0) << mail.Errors().toStdString();
    TfrmSendLog dlg(f);
    dlg.SecretsFile = secrets;
    // No translation loaded: its boxes stay off even with data attached.
    dlg.xbxAttach->setChecked(true);
    EXPECT_FALSE(dlg.xbxTr->isEnabled());
    EXPECT_TRUE(dlg.xbxProject->isEnabled());
    dlg.xbxAttach->setChecked(false);

    AnswererScope answers;
    dlg.fldEmail->setText(QStringLiteral("a@b"));
    answers->ExpectBox(QStringLiteral("Please enter your E-mail address. Support will use this to respond to you."), IDOK);
    dlg.btnOKClick();
    EXPECT_EQ(Ini("Preferences", "EmailAddress"), QStringLiteral("<none>"));

    dlg.fldEmail->setText(QStringLiteral("author@example.org"));
    dlg.fldPort->setText(QStringLiteral("abc"));
    dlg.rvNotes->setPlainText(QString(400, QLatin1Char('n')) + QString(100, QLatin1Char('z')));
    // "abc" is port 25, where no test server listens: the failure is shown and the dialog stays.
    answers->ExpectBox(QStringLiteral("There was a problem sending the log."), IDOK);
    dlg.btnOKClick();
    EXPECT_EQ(ReadProjectSettingInteger(QStringLiteral("Internet Preferences"), QStringLiteral("SmtpPort"), 0), 25);
    EXPECT_TRUE(dlg.labStatus->text().startsWith(QStringLiteral("Status: ERROR: "))) << dlg.labStatus->text().toStdString();
    EXPECT_EQ(dlg.result(), 0);

    dlg.fldPort->setText(QString::number(mail.Port));
    answers->ExpectBox(QStringLiteral("has been sent to Support"), IDOK);
    dlg.btnOKClick();
    EXPECT_EQ(dlg.result(), int(mrOk));
    EXPECT_EQ(Ini("Preferences", "EmailAddress"), QStringLiteral("author@example.org"));
    const QString box = Dir() + QStringLiteral("/mail/");
    EXPECT_EQ(Read(box + QStringLiteral("msg0.subject")), QByteArray("Quorvane Diagnostic Log"));
    const QByteArray log = Read(box + QStringLiteral("msg0.att-QuorvaneDiagnosticLog.log"));
    EXPECT_TRUE(log.contains("Customers Notes: " + QByteArray(400, 'n') + "...")) << log.right(600).toStdString();
    EXPECT_FALSE(log.contains("nz"));
    EXPECT_TRUE(log.contains("E-mail: author@example.org"));
}

TEST_F(SendLogTest, ProjectDataGoesUpZippedAndTheSubjectSaysSo)
{
    TfrmMain &f = Shown();
    TTestServer mail(QStringLiteral("smtp"), Dir() + QStringLiteral("/mail"));
    TTestServer ftp(QStringLiteral("ftp"), Dir() + QStringLiteral("/ftp"), {QStringLiteral("user"), QStringLiteral("ftp-secret-9")});
    ASSERT_GT(mail.Port, 0);
    ASSERT_GT(ftp.Port, 0);
    SetIni("Support", "FileServerPort", QString::number(ftp.Port));
    QDir().mkpath(f.Settings.DirSharedImages);
    QFile image(f.Settings.DirSharedImages + QStringLiteral("/logo.png"));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write("png");
    image.close();

    TfrmSendLog dlg(f);
    dlg.SecretsFile = secrets;
    dlg.fldEmail->setText(QStringLiteral("author@example.org"));
    dlg.fldPort->setText(QString::number(mail.Port));
    dlg.xbxAttach->setChecked(true);
    dlg.xbxImages->setChecked(true);
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("has been sent to Support"), IDOK);
    dlg.btnOKClick();
    EXPECT_FALSE(dlg.LastUploadFailed);
    EXPECT_EQ(Read(Dir() + QStringLiteral("/mail/msg0.subject")), QByteArray("Diagnostic Log AND ftp UPLOAD of INST1.zip"));
    const QString archive = Dir() + QStringLiteral("/ftp/Customers/ToSupport/INST1.zip");
    const ProcessResult names = RunAndWait(
        TTestServer::Python(),
        {QStringLiteral("-c"), QStringLiteral("import sys, zipfile; print('\\n'.join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))"),
         archive},
        QString(), 30000);
    ASSERT_EQ(names.exitCode, 0) << names.output.toStdString();
    const QStringList entries = QString::fromUtf8(names.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(entries.contains(QStringLiteral("shown.mdb"))) << names.output.toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Images/logo.png"))) << names.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(f.Settings.CurrentProjectDataPath + QStringLiteral("~tempUploadFolder")));
}

TEST_F(SendLogTest, AFailedUploadIsShownAndTheSubjectDoesNotClaimIt)
{
    TfrmMain &f = Shown();
    TTestServer mail(QStringLiteral("smtp"), Dir() + QStringLiteral("/mail"));
    ASSERT_GT(mail.Port, 0);
    SetIni("Support", "FileServerPort", QStringLiteral("1")); // nobody listens
    TfrmSendLog dlg(f);
    dlg.SecretsFile = secrets;
    dlg.fldEmail->setText(QStringLiteral("author@example.org"));
    dlg.fldPort->setText(QString::number(mail.Port));
    dlg.xbxAttach->setChecked(true);
    AnswererScope answers;
    answers->ExpectBox(QStringLiteral("has been sent to Support"), IDOK);
    LogCapture capture;
    dlg.btnOKClick();
    EXPECT_TRUE(dlg.LastUploadFailed);
    EXPECT_TRUE(capture.Contains(QStringLiteral("FTP Connect error")));
    EXPECT_EQ(Read(Dir() + QStringLiteral("/mail/msg0.subject")), QByteArray("Quorvane Diagnostic Log"));
    for (const QString &line : capture.Lines())
        EXPECT_FALSE(line.contains(QStringLiteral("ftp-secret-9")));
}

TEST_F(SendLogTest, ArchivesAboveAHundredMillionBytesAreRefused)
{
    EXPECT_FALSE(ArchiveTooLargeToSend(100999999));
    EXPECT_TRUE(ArchiveTooLargeToSend(101000000));
    EXPECT_FALSE(ArchiveTooLargeToSend(0));
}

} // namespace
} // namespace qv::test
