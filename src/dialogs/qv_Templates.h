#pragma once
// "Templates": the page template manager. A list of the templates of the templates folder,
// the non-scrolling region above and the scrolling region below. Leaving a changed
// template asks whether to save it; Add, Rename and Delete work on the file pairs.
//
//   TfrmTemplates f(&dm.dsV);
//   ShowModal(f);   // always mrCancel; everything is on disk

#include "platform/richtext/RichViewEdit.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QAction;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;

namespace qv {

class DataSet;
class RVAControlPanel;
class TDialogFormatBar;

class TfrmTemplates : public QDialog {
public:
    // dsV: the project's variables for Insert Variable (may be null: the command then
    // offers the reserved variables only).
    explicit TfrmTemplates(DataSet *dsV = nullptr, QWidget *parent = nullptr);
    ~TfrmTemplates() override;

    QLabel *labTemplates, *labVT, *labNote;
    QLineEdit *fldTemplates;
    QListWidget *vt;
    QSplitter *splitScrollNonscroll;
    RichViewEdit *rvNonscroll, *rvScroll, *rvNew;
    QComboBox *cmbFont, *cmbSizes;
    QToolButton *btnSave, *btnAdd, *btnDeleteTemplate, *btnRename, *btnImage;
    QPushButton *btnClose;
    QToolButton *btnHelp;
    // Bold ... text colour, working on the current editor.
    std::unique_ptr<TDialogFormatBar> FormatBar;
    // The main window's formatting actions (set by the opener): the current editor is
    // their target while the dialog is open; the opener gives them back afterwards.
    RVAControlPanel *ActionsPanel = nullptr;
    // The project's conditions for the markers in templates (set by the opener; without
    // it every condition marker shows as lost).
    DataSet *Conditions = nullptr;
    // Dresses hot images and condition / expandable-paragraph markers after a load.
    void rvScrollControlAction(RichViewEdit *editor, RVControlAction action, int itemNo, RVControl *control);

    bool ListReady = false;
    QString CurrentName;
    RichViewEdit *Current = nullptr;
    bool UpdatingBoxes = false;

    void FormShow();
    void FillTemplatesList();
    void vtFocusChanged();
    void vtChange();
    // With ask, "Do you want to save your changes?" first; No keeps the files.
    void SaveTemplate(bool ask);
    void btnSaveClick() { SaveTemplate(false); }
    void btnAddClick();
    void btnDeleteTemplateClick();
    void btnRenameClick();
    void btnCloseClick();
    void btnHelpClick();
    void InsertTitleVariable1Click();
    void mnuPopInsertVariableClick();
    void ConverttoUnicode1Click();
    void cmbFontSelect();
    void cmbSizesSelect();
    void btnImageClick();
    void rvScrollEnter(RichViewEdit *editor);
    // The folder button: the folder dialog, then ApplyTemplatesFolder.
    void fldTemplatesButtonClick();
    // A new folder (created when missing) becomes the templates folder: the opener's hook
    // stores it in the project and saves everything, and the author may have the old
    // folder's files copied. The same folder only refills the list.
    void ApplyTemplatesFolder(const QString &folder);
    // Set by the opener: store the folder as project property 183 and run Save All.
    std::function<void(const QString &folder)> OnTemplatesFolderChanged;

    // Moves the list to an entry as a click does.
    void FocusEntry(int row);
    // The folder templates are written to (shown in the folder box), and the folders they
    // are read from: the written one first, then the configured templates folder when that
    // cannot be written (the shipped templates of an installed program).
    QString Folder() const;
    QStringList ReadFolders;
    QString FolderOf(const QString &name) const;
    void UseTemplatesFolder(const QString &configured);

    // ---- the style box: the project's master styles ----
    QComboBox *cmbS = nullptr;
    QStringList MasterStyleNames;  // the main window's "StyleID=StyleName" lines (set by the opener)
    QString DefaultTextStyleName;  // shown for text style 0
    void BuildMasterStyles();
    void cmbSSelect(int index);
    void CaretToStyleBox();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

public:
    // ---- the editors' context menu with the program's spell checker
    QMenu *popRV = nullptr;
    void BuildSpellingMenu();
    void popRVPopup();
    void mnuPopSpellSuggest1Click(QAction *item);
    void mnuPopSpellAddtoDictionaryClick();
    void mnuPopSpellIgnoreAllClick();

private:
    void ClearEditors();
    // Asks for a template name; empty when cancelled, refused or empty.
    QString AskName(const QString &initial, const QString &except);

    DataSet *m_dsV;
    bool m_shown = false;
    bool m_moving = false;
};

} // namespace qv
