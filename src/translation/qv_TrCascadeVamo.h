#pragma once
// "Cascade Changes": the revision a cascade goes into (an existing one or a new one of at
// most five characters), the status-icon, image and backup switches, and what serves as
// the original text (the base language or another translation).

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class TfrmTrCascadeVamo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTrCascadeVamo(QWidget *owner = nullptr);

    QLabel *labLanguage = nullptr, *labRevision = nullptr, *labNewRevision = nullptr, *labOther = nullptr;
    QLineEdit *fldLanguage = nullptr, *fldNewRevision = nullptr;
    QComboBox *fldRevision = nullptr;
    QCheckBox *xbxUpdateIcons = nullptr, *xbxUpdateImages = nullptr, *xbxBackup = nullptr, *xbxUseBase = nullptr;
    QGroupBox *grpBase = nullptr;
    QComboBox *fldOtherTranslation = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    // Filled by the caller before the dialog shows: every translation of the project
    // (TranslatedProject), properties 22 and 23 of the loaded language.
    QStringList Translations;
    QString UseBaseProperty, OtherTranslationProperty;
    // OK stores properties 22 and 23 through this (the translation project's store).
    std::function<void(const QString &useBase, const QString &other)> StoreProperties;
    std::function<void(int)> OnHelp;

    // The revision the cascade goes into.
    QString Revision() const;

    void FormShow();
    void xbxUseBaseClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};

} // namespace qv
