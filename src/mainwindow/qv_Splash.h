#pragma once
// The start-up window: the product picture, the version and an animated loading line.

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace qv {

class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    // programDir: where the marker files and "Reseller.dat" lie.
    explicit TfrmSplash(const QString &programDir, QWidget *parent = nullptr);
    ~TfrmSplash() override;

    QLabel *imgFH = nullptr, *labVersion = nullptr, *labVersionNew = nullptr, *labStatus7 = nullptr,
           *urlEmail = nullptr, *urlWeb = nullptr, *labDistributor = nullptr, *labDistributorName = nullptr;
    QPushButton *btnOK = nullptr;
    QTimer *Timer1 = nullptr;
    QString LoadingText;
    int TickCount = 0;
    bool Diagnostic = false;
    QString SampleProjectPath;

    void FormCreate();
    void ReShowNewDate();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_programDir;
};

extern TfrmSplash *frmSplash;

// The word of the loading line by the marker files beside the program.
QString SplashLoadingWord(const QString &programDir);
// "v" followed by the program's version.
QString ProgramVersionText();

} // namespace qv
