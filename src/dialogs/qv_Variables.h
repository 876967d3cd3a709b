#pragma once
// "Variables": the project's text variables. A list of placeholders ("[$NAME]") on the
// left; the description, the plain-text flag and the value (a rich-text document) of the
// focused one on the right. Moving to another entry saves the one being left; OK saves the
// one in the editor; Cancel drops only what was not saved yet.
//
//   TfrmVariables f(dm.dsV);
//   ShowModal(f);
//
// The unattended compile creates the form without showing it, to use rvV as a scratch
// editor: nothing is read or written until FormShow.

#include "platform/richtext/RichViewEdit.h"

#include <QDialog>
#include <QImage>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace qv {

class DataSet;
class RVAControlPanel;
class TDialogFormatBar;

class TfrmVariables : public QDialog {
public:
    // dsV: the project's Variables table (the data module's dsV); it must stay open while
    // the dialog lives.
    explicit TfrmVariables(DataSet &dsV, QWidget *parent = nullptr);
    ~TfrmVariables() override;

    QLabel *labV, *labDesc, *labReplace;
    QListWidget *vtV;
    QLineEdit *fldDescription;
    QCheckBox *xbxPlainText;
    QComboBox *cmbFont, *cmbSizes;
    QToolButton *btnImage;
    // Bold ... text colour, working on rvV.
    std::unique_ptr<TDialogFormatBar> FormatBar;
    RichViewEdit *rvV;
    QPushButton *btnAdd, *btnDelete, *btnOK, *btnCancel;
    QToolButton *btnHelp;

    bool ListReady = false;
    qint64 CurrentID = -1;
    bool IgnoreCaret = true;
    bool UpdatingBoxes = false;
    // The main window's formatting actions (set by the opener): rvV is their target while
    // the dialog is open; the opener gives them back to the page editor.
    void SetActionsPanel(RVAControlPanel *panel);

    // Handlers, also driven by tests.
    void FormShow();
    void LoadVTree();
    // Saves the variable in the editor before the list moves on (the entry being left).
    void vtVChange();
    // Loads the focused entry's variable.
    void vtVFocusChanged();
    void btnAddVariableClick();
    void btnDeleteVariableClick();
    void btnOKClick();
    void btnHelpClick();
    void rvVCurTextStyleChanged();
    void cmbFontSelect();
    void cmbSizesSelect();
    void btnImageClick();
    // Dresses the hot images of a value just loaded.
    void rvVControlAction(RVControlAction action, int itemNo, RVControl *control);
    // The pictures the dressed hot images show, by control.
    const QImage *PictureOf(const RVControl *control) const;

    // Moves the list to an entry as a click does: the variable being left is saved, then
    // the entry is loaded.
    void FocusEntry(int row);
    qint64 EntryID(int row) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Positions dsV on the row with the ID; false (logged, author told, list reloaded)
    // when another author has deleted it.
    bool LocateVariable(qint64 id, const QString &routine);
    bool ExistsInDatabase(qint64 id);
    // Logs, tells the author and reloads the list.
    void ReportDeleted(qint64 id, const QString &routine);
    void SaveCurrentVariable(const QString &routine);
    void ClearEditor();

    DataSet &m_dsV;
    std::map<const RVControl *, QImage> m_pictures;
    bool m_shown = false;
    bool m_moving = false;
    // The stored value could not be read: it is written back only once the author edits it.
    bool m_valueUnreadable = false;
};

} // namespace qv
