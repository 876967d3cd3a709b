#pragma once
// The Language Manager: the project's translation languages with each one's identifier and
// font; adds a language (its translation database made by the cascade with revision "1.0"),
// deletes one, and hands the chosen language back in the window's language field.

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class TMainHost;
class VirtualTree;
struct VirtualNode;
using PVirtualNode = VirtualNode *;

class TfrmLanguageManager : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLanguageManager(TMainHost &host, QWidget *owner = nullptr);

    // The language asked for by the caller (the loaded one); empty for none.
    QString Preselection;

    QLabel *labLanguages = nullptr, *labLID = nullptr, *labFont = nullptr, *labSize = nullptr, *labCharset = nullptr;
    VirtualTree *vtL = nullptr;
    QGroupBox *grpProperties = nullptr;
    QLineEdit *fldLID = nullptr;
    QComboBox *cmbFontName = nullptr, *cmbSize = nullptr, *cmbCharset = nullptr;
    QPushButton *btnAddLanguage = nullptr, *btnDeleteLanguage = nullptr, *btnOK = nullptr, *btnCancel = nullptr,
                *btnHelp = nullptr;

    void FormCreate();
    void FormShow();
    void LoadVLTree();
    // Name and StatusOverall of a list entry.
    QString NodeLanguage(PVirtualNode node) const;
    int NodeStatus(PVirtualNode node) const;
    // The entry of a language; null when none.
    PVirtualNode NodeOf(const QString &language) const;
    void FocusNode(PVirtualNode node);

    void vtLFocusChanged(PVirtualNode node);
    void vtLChange(PVirtualNode node);
    // The user's own edits of the properties (typed or chosen, never filled by code).
    void fldLIDChange();
    void cmbFontNameSelect();
    void cmbSizeChange();
    void cmbCharsetChange();
    void btnAddLanguageClick();
    void btnDeleteLanguageClick();
    void btnOKClick();
    void btnHelpClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Makes the language's TranslatedProject row the current one of dsTr; false when none.
    bool LocateLanguage(const QString &language);
    void WriteField(const QString &field, const QVariant &value);
    void SelectItem(QComboBox *box, const QString &text);

    TMainHost &m_host;
    QString m_shown;
    bool m_loaded = false, m_formShown = false;
};

// The sizes the size box offers.
const QStringList &LanguageFontSizes();
// A size text as stored: the integer, 10 when it is none.
int LanguageFontSize(const QString &text);

} // namespace qv
