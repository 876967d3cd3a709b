#pragma once
// What the four list-shaped translation pages share (index, variables, windows, strings):
// the list with its columns, status pictures, colours and header-click sorting, moving the
// dataset to the focused entry, the guards of loading and saving, the three status buttons
// with the counters they move, the revision box, printing the list and the typing rule.
// Each page owns one TTrListPage per list and gives it its list's name, dataset, counters,
// columns and log names; the fields and the per-page exceptions stay in the page.

#include "pages/qv_PageNodeData.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace qv {

class DataSet;
class RVStyle;
class TDataHost;
class Tdm;
class VirtualTree;
struct VirtualNode;
struct HeaderClickInfo;

// The lists and their ready flags.
enum class TTrList { Index, Variables, Windows, Strings, ProjectStrings };

// What the list pages use of the main window.
class TTrListHost {
public:
    virtual ~TTrListHost() = default;
    virtual Tdm *DataModule() = 0;
    virtual TDataHost &Data() = 0;
    virtual bool Closing() = 0;      // the window is closing: nothing is saved
    virtual bool TrReady() = 0;      // translation edits may be saved
    virtual bool RightToLeft() = 0;
    // The list's ready flag: while clear the page neither loads nor saves entries.
    virtual bool &ListReady(TTrList list) = 0;
    // Refills the list from the loaded language (the window's list loaders).
    virtual void LoadList(TTrList list) = 0;
    virtual void UpdateTrStatusIcons() = 0;
    // The window's revision combo: "All", then every revision of the language.
    virtual QStringList RevisionComboItems() = 0;
    virtual QList<QIcon> StatusImages() = 0;       // imgTr
    virtual QList<QIcon> StatusButtonImages() = 0; // imgTrUp
    virtual QWidget *DialogParent() = 0;
    // The strings page prints with the focus on the language field.
    virtual QWidget *LanguageField() = 0;
    // The page editor's style boxes stop following the caret while a page loads a document.
    virtual void SetUpdatingStyleBoxes(bool on) = 0;
    virtual void TranslationStyleChanged() = 0;
    virtual QMenu *EditMenu() = 0;
    // The program's folder (the developer marker file lies there).
    virtual QString ProgramDir() = 0;

    // What the strings page uses besides.
    virtual void SaveAll() {}
    virtual bool MachineTranslationShown() { return false; }
    // The pictures pasted into the notes get files in the images folder.
    virtual void SaveUnknownImages(class RichViewEdit & /*editor*/) {}
    // The notes as stored: the pre-saver empties every image's picture, names and sizes stay.
    virtual QByteArray WithoutPictures(class RichViewEdit & /*editor*/, const QByteArray &rvf) { return rvf; }
    // An image of the notes: its click (and, in the project's notes, end of resize) handlers
    // and the cursors of the window's template image.
    virtual void DressNoteImage(class RVControl & /*image*/, bool /*projectNotes*/) {}
    // The picture of a resized image rebuilt at its size, as the page editors do.
    virtual void LoadResizedImage(const QString & /*file*/, class RVControl & /*image*/, class RichViewEdit & /*editor*/) {}
    virtual QImage InvalidPicture() { return {}; }
    // The notes editor becomes the target of the formatting actions and the font boxes.
    virtual void NotesEntered(class RichViewEdit & /*editor*/) {}
};

// The record field a column shows and sorts by.
enum class TTrColumn { Status, Title, Original, Extra, Revision };

struct TTrListConfig {
    TTrList List = TTrList::Index;
    QString ListName;                        // "vtTrI"
    std::function<DataSet *(Tdm &)> Dataset; // the area's dataset of dm
    QString Counters;                        // "Index": IndexR, IndexA, IndexG; empty: none
    // "SynchTrIndexWithCurrentTrIndexEntry, ID=" with ", TrKeyword=" and its field; an empty
    // SynchLog logs nothing.
    QString SynchLog, SynchLabel, SynchField;
    QString StatusLogNames[3];               // "btnTrKStatusRedClick", ...
    QString ButtonPrefix;                    // "btnTrKStatus": Red, Amber, Green follow
    struct Column {
        QString Key;        // UI-text key, or empty for a fixed caption
        QString Caption;    // the caption when there is no key, and the default
        int Width = 100;
        TTrColumn Field = TTrColumn::Title;
    };
    QList<Column> Columns;
    bool StatusImage = true; // column 0 shows the status picture
    bool StatusControls = true; // the list has status buttons and a revision box
};

class TTrListPage {
public:
    TTrListPage(TTrListHost &host, TTrListConfig config, QWidget *parent);
    TTrListPage(const TTrListPage &) = delete;
    TTrListPage &operator=(const TTrListPage &) = delete;

    TTrListHost &Host;
    const TTrListConfig Config;
    VirtualTree *List = nullptr;
    // The revision box and its frame; the label before it. Status buttons red, amber, green.
    QComboBox *RevisionBox = nullptr;
    QFrame *RevisionShape = nullptr;
    QLabel *labRevision = nullptr;
    QToolButton *StatusButtons[3] = {nullptr, nullptr, nullptr};
    // The row ID of the entry whose fields are shown; 0 at first, -1 forces the next load.
    int LoadedID = 0;

    DataSet *Data() const;
    bool Ready() const;
    TPageNodeData *Record(VirtualNode *node) const;
    TPageNodeData *FocusedRecord() const;
    // Moves the dataset to the focused entry's row; false without a focused entry or row.
    bool Synch();
    // The first guards of a save: window closing, ready flags, connection, dataset, list.
    bool MaySave(bool testTrReady) const;
    // The revision box's text, and setting it whether or not the box holds the revision.
    QString Revision() const;
    void SetRevision(const QString &revision);
    // Puts the row into edit state unless it is in edit or insert state.
    static void EditRow(DataSet &ds);

    // Status buttons: presses the button of the status (others up); a status outside 0 to
    // 2 leaves them as they were. allTransparentFirst: the strings page's order.
    void ShowStatus(int status, bool allTransparentFirst = false);
    int PressedStatus() const;
    // The status command: counters, the page's save step, the row, the entry, the icons.
    struct StatusSteps {
        std::function<void()> BeforeWrite; // after the counters are posted
        std::function<void()> AfterIcons;  // after UpdateTrStatusIcons
        bool Scroll = true;
    };
    void StatusClick(int status, const StatusSteps &steps);

    void HeaderClick(const HeaderClickInfo &info);
    int Compare(VirtualNode *a, VirtualNode *b, int column) const;
    QString CellText(VirtualNode *node, int column) const;
    // Names the revision box and its frame ("fldRevisionK", "fldRevisionKShape").
    void NameRevisionBox(const QString &name);
    // The page's heading, then the status buttons with the revision box in a row, then the
    // revision frame (hidden), as the first things of the page's side column.
    void AddStatusRow(QVBoxLayout *side, QLabel *heading);
    // The list's popup menu gets "Print Translation List" (popTrTPrintTranslationList).
    QAction *AddPrintCommand(QMenu *menu, std::function<void()> print);
    // Fills the box with the window's revisions but "All"; logs the page's routine name.
    void AssignRevisionComboItems(const QString &logName);
    // Captions, hints, and the narrower box beside a wide "Revision:" label.
    void LoadColumnCaptions();
    void LoadStatusHints();
    void LayoutRevisionBox();
    // The print dialog, then the list without its header, the focus elsewhere meanwhile.
    void Print(QWidget *focusMeanwhile, const QString &logName);
    // The refill of the language load: the list, the first entry focused and loaded, the
    // ready flag set.
    void Fill(const std::function<void(VirtualNode *)> &focusChanged, int loadedBefore = 0);
    // Next and Previous: the neighbour becomes current and is loaded.
    void MoveToNeighbour(bool forward, const std::function<void(VirtualNode *)> &focusChanged);
    // Changes the focused entry's record between the list's begin and end of update.
    void UpdateFocused(const std::function<void(TPageNodeData &)> &change);

    // Keys that count as typing (virtual-key code above 40, or Ctrl).
    static bool CountingKey(const QKeyEvent &event);
    static int VirtualKeyCode(const QKeyEvent &event);

private:
    QColor DesignColor(int column) const;
};

// The three status counters' field names of a prefix ("Index" -> IndexR, IndexA, IndexG).
QString TrCounterField(const QString &prefix, int status);
// The text in double quotes, as the pages' log lines show names.
QString TrQuoted(const QString &s);
// A bold heading label ("TRANSLATION", "ORIGINAL").
QLabel *TrHeading(QWidget *parent, const QString &name, const QString &text);
// The grey of read-only original fields (221, 221, 221).
void MakeOriginalField(QWidget *field);
// Calls back on every key press in the field before the field handles the key.
void OnKeyDown(QWidget *field, std::function<void(const QKeyEvent &)> handler);

} // namespace qv
