#pragma once
// "Send Translation to Customer": the translator's side of the exchange. The open project is
// a translator package, which holds the translated tables itself; the dialog copies the
// current language's rows (all, or one revision's) into a copy of "MasterImport.mdb" and
// zips it as the single member "MasterImport.mdb" for the translator to send back.
//
// Shown for one use by the window's command, which hands the revision names in the dynamic
// property "fldRevision" (a QStringList) before showing it.

#include "platform/net/Net.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace qv {

class TMainHost;

// The modal window of a file download: caption, file, progress, transfer rate, time left
// and Cancel, repainted from the transfer's progress while libcurl runs.
class TfrmDownload : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDownload(QWidget *owner = nullptr);

    QLabel *labFile = nullptr, *labProgress = nullptr, *labRate = nullptr, *labTimeLeft = nullptr;
    QProgressBar *pbDownload = nullptr;
    QPushButton *btnCancel = nullptr;
    bool CancelPressed = false;
    // The name shown; empty: the target file's.
    QString FileName;

    // Shows the window, fetches the file and hides it again.
    NetResult Run(const HttpDownload &download);
    // Told after each repaint (tests photograph the window here).
    std::function<void(TfrmDownload &)> OnProgress;

private:
    void ShowProgress(qint64 done, qint64 total, qint64 elapsedMs);
};

class TfrmTrToCustomer : public QDialog {
    Q_OBJECT
public:
    TfrmTrToCustomer(TMainHost &host, QWidget *owner = nullptr);

    QLabel *labOne = nullptr, *lab2 = nullptr, *labRev = nullptr, *labFN = nullptr;
    QComboBox *fldRevision = nullptr;
    QLineEdit *fldFilename = nullptr;
    QCheckBox *xbxDisplayFolder = nullptr;
    QPushButton *btnHelp = nullptr, *btnOK = nullptr, *btnCancel = nullptr;

    // "Templates" beside the program; tests point it elsewhere.
    QString TemplateFolder;
    // The largest template a download may bring.
    qint64 MaxTemplateBytes;
    // The download window, while one runs.
    std::function<void(TfrmDownload &)> OnDownloadProgress;
    // Before each package row is tested for Cancel, with the progress box and its text.
    std::function<void(QWidget &progressBox, const QString &status)> OnPackageRow;

    void FormShow();
    void fldRevisionSelect();
    void btnOKClick();
    void btnHelpClick();

    // "<project data>/Send to Customer".
    QString SendFolder() const;
    // The proposed zip for a revision entry ("All" or a revision name).
    QString ProposedZipName(const QString &revisionEntry) const;
    QString TemplateFile() const;

    // Escape closes with Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    // The revision names arrive as the dynamic property "fldRevision".
    bool event(QEvent *event) override;

private:
    void FillRevisions();
    // Asks for and fetches a missing template; false when it is still missing (told).
    bool EnsureTemplate();
    bool DownloadTemplate();
    QString IniFileName() const;

    TMainHost &m_host;
    bool m_shown = false;
};

} // namespace qv
