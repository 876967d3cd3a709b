#pragma once
// One anchor's name and HelpID. The checks are shared with the insert-anchor dialog: a
// name of letters and digits only, an anchor text not yet in the topic, a HelpID that is
// empty or a whole number of 0 or more ("0" and empty both mean none).

#include <QDialog>
#include <QSize>
#include <QStringList>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

// "Name" or "Name [HelpID]"; an empty or "0" HelpID gives the bare name.
QString AnchorText(const QString &name, const QString &helpID);
// The warning text of the first failed check, or empty when the input is accepted.
// zeroIsNone: a HelpID of "0" makes the bare name for the existing-anchor test (a new
// anchor); otherwise only an empty box does (an anchor of the list edited unchanged and
// shown with "0" is its own bare text and must pass).
QString CheckAnchorInput(const QString &name, const QString &helpID, const QStringList &existing, bool zeroIsNone = true);
// The OK of both anchor dialogs: the problem of CheckAnchorInput shown as a warning; true
// when the input is accepted and the dialog may close.
bool AnchorInputAccepted(const QString &name, const QString &helpID, const QStringList &existing, bool zeroIsNone = true);
// The caption of both dialogs' button that shows or hides the advanced options.
QString AnchorAdvancedCaption(bool shown);
// Whether the advanced options show, remembered for both dialogs in the settings file.
bool AnchorAdvancedOptionsShown(const QString &settingsFile);
// Both dialogs with the advanced options shown or hidden: the dialog's fixed size, its button
// row 40 pixels above the bottom, the toggle's caption, and the choice remembered.
struct TAnchorButtonRow {
    QSize Size;
    int CancelX, OkX, ButtonWidth, AdvancedX, AdvancedWidth;
};
void LayOutAnchorDialog(QDialog &dialog, const TAnchorButtonRow &row, QPushButton *cancel, QPushButton *ok,
                        QPushButton *advanced, QToolButton *help, bool shown, const QString &settingsFile);
// The name and HelpID ("0" when none) of an anchor text: the name is the text before " [".
void SplitAnchorText(const QString &text, QString &name, QString &helpID);

// What both anchor dialogs need from outside: the program settings file and the
// project's next HelpID (which advances it).
struct TAnchorDialogEnv {
    QString settingsFile;
    std::function<qint64()> nextHelpID;
};

class TfrmEditAnchor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditAnchor(const TAnchorDialogEnv &env, QWidget *parent = nullptr);

    QLabel *lblBookmark = nullptr, *lblHelpID = nullptr;
    QLineEdit *fldBookmark = nullptr, *fldHelpID = nullptr;
    QPushButton *btnGetHelpID = nullptr, *btnAdvanced = nullptr, *btnOK = nullptr, *btnCancel = nullptr;
    QToolButton *btnHelp = nullptr;
    // The texts of the topic's anchors; filled by the insert-anchor dialog only.
    QStringList ExistingAnchors;

    void FormCreate();
    void FormShow();
    void btnOKClick();
    void btnGetHelpIDClick();
    void btnAdvancedClick();
    void btnHelpClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void SetAdvancedOptions(bool shown);
    TAnchorDialogEnv m_env;
    bool m_shown = false;
};

} // namespace qv
