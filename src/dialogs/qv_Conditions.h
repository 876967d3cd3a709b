#pragma once
// The project's conditions: add, delete, include or exclude, colours and notes, and the
// project-wide actions. Every change but the notes goes to the Conditions table at once;
// OK saves the notes of the current row, Cancel drops them and undoes nothing else.

#include <QColor>
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class DataSet;
class RichViewEdit;

// A stored colour (red in the low byte) as a Qt colour and back.
QColor ConditionColorToQColor(qint64 stored);
qint64 QColorToConditionColor(const QColor &c);

// The row data of a list item of the conditions lists.
enum ConditionItemRole { RoleConditionID = 0x0100, RoleConditionColor, RoleConditionFontColor, RoleConditionUse };

// Fills a conditions list from the Conditions table in the order the database returns
// them, rows painted with their colours and checked by Use. Returns the number of rows.
int FillConditionsList(QTreeWidget &list, DataSet &conditions);

class TfrmConditions : public QDialog {
    Q_OBJECT
public:
    // conditions: the data module's conditions dataset (opened here when closed).
    explicit TfrmConditions(DataSet &conditions, QWidget *parent = nullptr);

    QTreeWidget *vtCon = nullptr;
    RichViewEdit *rvNotes = nullptr;
    QComboBox *cobColor = nullptr;
    QComboBox *cobFontColor = nullptr;
    QToolButton *btnAdd = nullptr;
    QToolButton *btnDelete = nullptr;
    QToolButton *btnBackColor = nullptr;
    QToolButton *btnFontColor = nullptr;
    QToolButton *btnRefresh = nullptr;
    QToolButton *btnGloballyAdd = nullptr;
    QToolButton *btnGloballyRemove = nullptr;
    QLabel *lblConditions = nullptr;
    QLabel *lblNotes = nullptr;
    QLabel *lblExclude = nullptr;
    QLabel *lblInclude = nullptr;
    QLabel *lblHelpNote = nullptr;
    QLabel *lblEffects = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QToolButton *btnHelp = nullptr;

    void FormCreate();
    void FormShow();
    void btnOKClick();
    void btnHelpClick();
    void btnAddClick();
    void btnDeleteClick();
    void btnRefreshClick();
    void btnGloballyAddClick();
    void btnGloballyRemoveClick();
    // The colour boxes: the chosen colour is written to the focused condition.
    void cobColorChange(const QColor &c);
    void cobFontColorChange(const QColor &c);
    void vtConFocusChanged();
    void vtConChange(QTreeWidgetItem *leaving);
    void vtConChecked(QTreeWidgetItem *item);

    // The ID whose notes are in the editor (-1: none).
    int LoadedNotesID() const { return m_loadedID; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void LoadVConditionsTree();
    void SaveNotesOf(int id);
    void SelectItem(QTreeWidgetItem *item);
    QTreeWidgetItem *FocusedItem() const;
    bool LocateFocused();
    void FillColorBox(QComboBox *box);
    void SetBoxColor(QComboBox *box, const QColor &c);
    void ColorBoxActivated(QComboBox *box, int index, bool font);

    DataSet &m_ds;
    bool m_loaded = false;
    bool m_shown = false;
    bool m_settingBoxes = false;
    int m_loadedID = -1;
};

} // namespace qv
