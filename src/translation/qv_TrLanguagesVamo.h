#pragma once
// The "Add a Language" dialog: a language name (one of the known languages, or typed in
// manual mode), its identifier, and what the new translation takes as its original text
// (the base language or an existing translation).

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class Connection;

class TfrmLanguagesVamo : public QDialog {
    Q_OBJECT
public:
    // db: the project database, whose TranslatedProject table names the languages.
    explicit TfrmLanguagesVamo(Connection &db, QWidget *owner = nullptr);

    QLabel *labLanguage = nullptr, *labLID = nullptr, *labOther = nullptr;
    QComboBox *cmbLanguage = nullptr;
    QLineEdit *fldLID = nullptr;
    QCheckBox *xbxManual = nullptr;
    QGroupBox *grpBase = nullptr;
    QCheckBox *xbxUseBase = nullptr;
    QComboBox *fldOtherTranslation = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    // Shows a help topic of the program's.
    std::function<void(int)> OnHelp;

    // The result.
    QString LanguageName() const;
    QString LanguageID() const;
    bool UseBase() const;
    QString OtherTranslation() const;

    // Takes a name out of the language box (letter case ignored); false when it was not there.
    bool RemoveLanguage(const QString &name);

    void FormCreate();
    void FormShow();
    void cmbLanguageSelect();
    void xbxManualClick();
    void xbxUseBaseClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Connection &m_db;
    bool m_shown = false;
};

} // namespace qv
