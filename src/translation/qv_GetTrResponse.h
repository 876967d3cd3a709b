#pragma once
// The link dialog of the translation editors: the link's current text and the translated
// text that replaces it, optionally brought down to the ANSI code page.

#include <QByteArray>
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class TfrmGetTrResponse : public QDialog {
    Q_OBJECT
public:
    // iniFile: the program settings file holding the "Convert Unicode to Ansi" choice.
    explicit TfrmGetTrResponse(const QString &iniFile, QWidget *owner = nullptr);

    QLabel *labTitle = nullptr, *labTr = nullptr;
    QLineEdit *fldText = nullptr, *fldTr = nullptr;
    QCheckBox *xbxAnsi = nullptr;
    QPushButton *btnHelp = nullptr, *btnOK = nullptr, *btnCancel = nullptr;

    // The translated text in the ANSI code page, kept by OK while "Convert Unicode to Ansi"
    // is ticked (characters the code page lacks come back as its substitute).
    QByteArray AnsiText;
    // The text the caller takes: the ANSI text widened again when converted, else fldTr.
    QString ResultText() const;

    void FormCreate();
    void FormShow();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_iniFile;
};

} // namespace qv
