#pragma once
// The diagnostic-log sender: mails the program's diagnostic log to the support mailbox and,
// when the author asks, first uploads the project's or the current translation's data,
// zipped, to the support file server. The author's address and comments travel inside the
// log, written into it just before it is attached.
//
// The servers, accounts, mailbox and the installation identifier are program settings
// (section "Support" of the settings file); the two passwords live in the secrets store.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qv {

class TfrmMain;

// The settings of the support servers.
struct TSupportServers {
    QString MailHost;
    QString MailUser;
    QString MailPassword;   // from the secrets store
    QString Mailbox;        // sender and recipient
    QString FileHost;
    int FilePort = 21;
    QString FileUser;
    QString FilePassword;   // from the secrets store
    QString InstallationID; // names the uploaded archives
    bool RequireTls = false;
    static TSupportServers Load(const QString &iniFile, const QString &secretsFile = QString());
};

// Archives whose size in whole millions of bytes is above 100 are not sent.
bool ArchiveTooLargeToSend(qint64 bytes);

class TfrmSendLog : public QDialog {
public:
    explicit TfrmSendLog(TfrmMain &main, QWidget *parent = nullptr);

    QLabel *labInfo = nullptr, *labEmail = nullptr, *labPort = nullptr, *labNotes = nullptr, *labStatus = nullptr;
    QLineEdit *fldEmail = nullptr;
    QLineEdit *fldPort = nullptr; // a number; anything else counts as 25
    QPlainTextEdit *rvNotes = nullptr;
    QCheckBox *xbxAttach = nullptr, *xbxProject = nullptr, *xbxImages = nullptr, *xbxTr = nullptr,
              *xbxTrImages = nullptr;
    QPushButton *btnSend = nullptr, *btnCancel = nullptr;
    QToolButton *btnHelp = nullptr;

    QString SecretsFile; // empty: the user's secrets file

    void FormCreate();
    void FormShow();
    void btnOKClick();
    void xbxAttachClick();
    void SMTPStatus(const QString &status);
    void btnHelpClick();
    // What the last Send did, for the author's next try and for tests.
    QString LastSubject;
    bool LastUploadFailed = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Zips and uploads one archive; true when it went up. *withData tells whether the
    // archive held a database copy or images.
    bool UploadData(const TSupportServers &servers, bool translation, bool *withData, bool *stop);
    TfrmMain &m_main;
};

} // namespace qv
