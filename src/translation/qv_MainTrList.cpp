/*
 * Runs a status-coloured list whose nodes mirror rows of a dataset. The constructor builds the
 * widgets from a TTrListConfig and hooks the tree's callbacks to CellText, Compare and
 * HeaderClick. Nodes and rows are tied by TableID and the ID field, so code that reads or writes
 * the row calls Synch first to bring the dataset to the focused node. StatusClick then updates
 * counters, row, node record and buttons in that order, while Fill reloads the list with the
 * host's ready flag cleared. Helpers at namespace level build headings, grey fields and key hooks
 * and classify keys.
 */
#include "translation/qv_MainTrList.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "pages/qv_TreeViewRules.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/tree/HeaderSort.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_TrStatus.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>

namespace qv {

namespace {


const QColor kFirstColumn(247, 247, 247);
const QColor kSecondColumn(236, 245, 255);
const QColor kSortColumn(247, 247, 247);

// Takes the difference in 64 bits, so two int picture indexes can be subtracted without overflow
// before the result shrinks to -1, 0 or 1.
int Sign(qint64 d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// The position in both tables is the status number: the colour completes a button's object name,
// the text key gives its hint.
const char *const kColours[] = {"Red", "Amber", "Green"};
const char *const kStatusHints[] = {"IDS_UNTRANSLATED", "IDS_PART_TRANSLATED", "IDS_TRANSLATED"};

// An event filter that lets a page see a key press while the field still holds its old text. It is
// a child of the field, so it is deleted together with it.
class TKeyDown : public QObject {
public:
    TKeyDown(QWidget *field, std::function<void(const QKeyEvent &)> handler) : QObject(field), m_handler(std::move(handler))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // An empty handler is skipped, as calling an empty std::function would throw.
        if (event->type() == QEvent::KeyPress && m_handler)
            m_handler(*static_cast<QKeyEvent *>(event));
        // Returning false passes the event on; true would swallow the key and the field would not
        // react to it.
        return false;
    }

private:
    std::function<void(const QKeyEvent &)> m_handler;
};

} // namespace

// The new object is not leaked, because the field becomes its parent.
void OnKeyDown(QWidget *field, std::function<void(const QKeyEvent &)> handler) { new TKeyDown(field, std::move(handler)); }

// Status 1 with prefix "Index" gives "IndexA". A status outside 0 to 2 gives an empty string,
// which StatusClick takes as no counter to lower.
QString TrCounterField(const QString &prefix, int status)
{
    static const char *const suffix[] = {"R", "A", "G"};
    return status >= 0 && status <= 2 ? prefix + QLatin1String(suffix[status]) : QString();
}

QString TrQuoted(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

QLabel *TrHeading(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    return l;
}

// Needs a page built with StatusControls; without them both pointers are null, and they are not
// tested here.
void TTrListPage::NameRevisionBox(const QString &name)
{
    RevisionBox->setObjectName(name);
    RevisionShape->setObjectName(name + QStringLiteral("Shape"));
}

// Also relies on StatusControls, since the buttons, label and box go into the layout unchecked.
void TTrListPage::AddStatusRow(QVBoxLayout *side, QLabel *heading)
{
    side->addWidget(heading);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    for (QToolButton *b : StatusButtons)
        row->addWidget(b);
    row->addSpacing(12);
    row->addWidget(labRevision);
    row->addWidget(RevisionBox);
    row->addStretch(1);
    side->addLayout(row);
    side->addWidget(RevisionShape);
    RevisionShape->hide();
}

QAction *TTrListPage::AddPrintCommand(QMenu *menu, std::function<void()> print)
{
    QAction *a = menu->addAction(QStringLiteral("&Print Translation List"));
    a->setObjectName(QStringLiteral("popTrTPrintTranslationList"));
    List->PopupMenu = menu;
    // The menu is the connection's context, so the connection ends with the menu. The print
    // callback must not be empty, as it is called untested.
    QObject::connect(a, &QAction::triggered, menu, [print = std::move(print)] { print(); });
    return a;
}

void MakeOriginalField(QWidget *field)
{
    QPalette p = field->palette();
    p.setColor(QPalette::Base, QColor(221, 221, 221));
    field->setPalette(p);
    field->setAutoFillBackground(true);
    // A QLineEdit also becomes read-only; another kind of widget gets just the colour, and its
    // caller has to block editing.
    if (auto *e = qobject_cast<QLineEdit *>(field))
        e->setReadOnly(true);
}

// Calls the host for its pictures while constructing, so the host must already be able to answer.
// The tree callbacks capture this object, so it must stay at the same address and exist whenever
// the tree calls back.
TTrListPage::TTrListPage(TTrListHost &host, TTrListConfig config, QWidget *parent)
    : Host(host), Config(std::move(config))
{
    List = new VirtualTree(parent);
    List->setObjectName(Config.ListName);
    List->SetNodeDataType<TPageNodeData>();
    List->SetFullRowSelect(true);
    List->SetRightClickSelect(true);
    List->SetMultiSelect(false);
    List->SetShowRoot(false);
    List->header()->setMinimumSectionSize(16);
    VirtualTreeHeader &h = List->Header;
    for (int c = 0; c < Config.Columns.size(); ++c)
        h.AddColumn(Config.Columns[c].Caption, Config.Columns[c].Width, Qt::AlignLeft, DesignColor(c));
    h.SetVisible(true);
    h.SetShowSortGlyphs(true);
    h.SetColumnsResizable(true);
    // The status column is the sort column from the start; a loaded list keeps the loader's order.
    h.SetSortColumn(0);
    h.SetSortDirection(SortDirection::Ascending);
    if (Config.StatusImage)
        List->SetImages(Host.StatusImages());
    List->OnGetText = [this](VirtualTree *, PVirtualNode n, int column, QString &text) { text = CellText(n, column); };
    List->OnGetImageIndex = [this](VirtualTree *, PVirtualNode n, ImageKind kind, int column, bool &, int &index) {
        const TPageNodeData *rec = Record(n);
        // For an overlay the index is left as the tree passed it; a state picture or a column
        // other than the first gets -1, meaning no picture.
        if (!rec || kind == ImageKind::Overlay)
            return;
        index = kind != ImageKind::State && column == 0 && Config.StatusImage ? rec->ImageIndex : -1;
    };
    List->OnCompareNodes = [this](VirtualTree *, PVirtualNode a, PVirtualNode b, int column, int &result) {
        result = Compare(a, b, column);
    };
    List->OnHeaderClick = [this](VirtualTree *, const HeaderClickInfo &info) { HeaderClick(info); };

    // Without status controls the box, label and buttons stay null. Most methods below test for
    // that and then do nothing.
    if (!Config.StatusControls)
        return;
    RevisionBox = new QComboBox(parent);
    RevisionBox->setObjectName(QStringLiteral("fldRevision"));
    // A drop-down list that cannot be typed into, showing whatever revision a row carries.
    RevisionBox->setEditable(true);
    // The line edit exists only once the box is editable, so this has to follow setEditable.
    RevisionBox->lineEdit()->setReadOnly(true);
    RevisionBox->setMaxVisibleItems(4);
    RevisionShape = new QFrame(parent);
    RevisionShape->setFrameShape(QFrame::Box);
    RevisionShape->setFixedHeight(2);
    labRevision = new QLabel(QStringLiteral("Revision:"), parent);
    labRevision->setObjectName(QStringLiteral("labRevision"));
    const QList<QIcon> up = Host.StatusButtonImages();
    for (int n = 0; n < 3; ++n) {
        auto *b = new QToolButton(parent);
        b->setObjectName(Config.ButtonPrefix + QLatin1String(kColours[n]));
        b->setCheckable(false);
        b->setIconSize(QSize(16, 16));
        if (up.size() > n)
            b->setIcon(up.value(n));
        b->setAutoRaise(true);
        StatusButtons[n] = b;
    }
    // Red is pressed when the page is created.
    ShowStatus(0);
}

// An invalid QColor stands for a column without a colour of its own, here the third and later
// ones.
QColor TTrListPage::DesignColor(int column) const
{
    return column == 0 ? kFirstColumn : column == 1 ? kSecondColumn : QColor();
}

// The result is null while there is no data module or when the configuration names no dataset, so
// callers test it.
DataSet *TTrListPage::Data() const
{
    Tdm *d = Host.DataModule();
    return d && Config.Dataset ? Config.Dataset(*d) : nullptr;
}

bool TTrListPage::Ready() const { return Host.ListReady(Config.List); }

TPageNodeData *TTrListPage::Record(VirtualNode *node) const
{
    return node ? List->GetNodeData<TPageNodeData>(node) : nullptr;
}

TPageNodeData *TTrListPage::FocusedRecord() const { return Record(List->FocusedNode()); }

bool TTrListPage::Synch()
{
    const TPageNodeData *rec = FocusedRecord();
    DataSet *ds = Data();
    if (!rec || !ds || !ds->Active())
        return false;
    // The current row is compared first, which saves a Locate when the dataset already stands on
    // the entry. The IsEmpty test keeps the ID from being read where there is no row.
    bool found = !ds->IsEmpty() && ds->FieldByName(u"ID").AsInteger() == rec->TableID;
    if (!found)
        found = ds->Locate(QStringLiteral("ID"), rec->TableID);
    if (found && !Config.SynchLog.isEmpty())
        LogMessage(Config.SynchLog + ds->FieldByName(u"ID").AsString() + Config.SynchLabel +
                   ds->FieldByName(Config.SynchField).AsString());
    return found;
}

// The data module is tested before its connection is read, so the order of the conditions matters.
// Passing testTrReady as false leaves out the host's TrReady check.
bool TTrListPage::MaySave(bool testTrReady) const
{
    Tdm *d = Host.DataModule();
    DataSet *ds = Data();
    if (Host.Closing() || !Ready() || !d || !d->db.Connected() || (testTrReady && !Host.TrReady()))
        return false;
    return ds && ds->Active() && List->TotalCount() > 0 && List->FocusedNode();
}

QString TTrListPage::Revision() const { return RevisionBox ? RevisionBox->currentText() : QString(); }

void TTrListPage::SetRevision(const QString &revision)
{
    if (!RevisionBox)
        return;
    // Selecting a known item keeps the box's index in line with its text. The text is then set in
    // either case, so a revision missing from the list is still shown, and Revision() returns it.
    const int i = RevisionBox->findText(revision);
    if (i >= 0)
        RevisionBox->setCurrentIndex(i);
    RevisionBox->setEditText(revision);
}

void TTrListPage::EditRow(DataSet &ds)
{
    if (ds.State() != DataSetState::Edit && ds.State() != DataSetState::Insert)
        ds.Edit();
}

void TTrListPage::ShowStatus(int status, bool allTransparentFirst)
{
    if (!StatusButtons[0])
        return;
    // This runs before the range check, so an invalid status still makes the buttons transparent
    // here, while their Pressed property, and so PressedStatus, keeps the former value.
    if (allTransparentFirst)
        for (QToolButton *b : StatusButtons)
            b->setAutoRaise(true);
    if (status < 0 || status > 2)
        return;
    const QList<QIcon> up = Host.StatusButtonImages();
    for (int n = 0; n < 3; ++n) {
        QToolButton *b = StatusButtons[n];
        const bool pressed = n == status;
        // The buttons are not checkable; this property is the record of which one is down, and
        // PressedStatus reads it back.
        b->setProperty("Pressed", pressed);
        // Up: transparent; pressed: opaque with the full colour.
        b->setAutoRaise(!pressed);
        // Pictures 0 to 2 are the raised buttons and 5 to 7 the pressed ones, hence at least eight
        // are needed. For status 1 the buttons get pictures 0, 6 and 2.
        if (up.size() > 7)
            b->setIcon(up.value(pressed ? n + 5 : n));
        b->setStyleSheet(pressed ? QStringLiteral("QToolButton { border: 1px solid #808080; background: #e8e8e8; }")
                                 : QString());
    }
}

int TTrListPage::PressedStatus() const
{
    if (!StatusButtons[0])
        return -1;
    for (int n = 0; n < 3; ++n)
        if (StatusButtons[n]->property("Pressed").toBool())
            return n;
    return -1;
}

// Expects a status from 0 to 2, because the name of the counter to raise is used without a test.
// Exceptions end in the log and do not reach the button's click handler.
void TTrListPage::StatusClick(int status, const StatusSteps &steps)
{
    try {
        Tdm *d = Host.DataModule();
        DataSet *ds = Data();
        if (!d || !ds || !List->FocusedNode() || !Synch())
            return;
        DataSet &counters = d->dsTrStatus;
        if (!Config.Counters.isEmpty() && counters.Active()) {
            EditRow(counters);
            // The old status must be read before the row is overwritten below. Going from 0 to 2
            // with prefix "Index" turns IndexR 5 and IndexG 3 into 4 and 4; clicking the status
            // the row already has subtracts and adds one on the same counter.
            const int old = ds->FieldByName(u"StatusIndex").AsInteger();
            if (const QString f = TrCounterField(Config.Counters, old); !f.isEmpty())
                counters.FieldByName(f).SetAsInteger(counters.FieldByName(f).AsInteger() - 1);
            const QString now = TrCounterField(Config.Counters, status);
            counters.FieldByName(now).SetAsInteger(counters.FieldByName(now).AsInteger() + 1);
            counters.Post();
        }
        if (steps.BeforeWrite)
            steps.BeforeWrite();
        // The page's save step may have moved the dataset, so the focused row is found again
        // before the status is written into it.
        if (!Synch())
            return;
        EditRow(*ds);
        ds->FieldByName(u"StatusIndex").SetAsInteger(status);
        ds->CheckBrowseMode();
        // The status is read back from the dataset, so the list's picture follows what the row
        // holds and not merely what was clicked.
        const int stored = ds->FieldByName(u"StatusIndex").AsInteger();
        UpdateFocused([stored](TPageNodeData &r) { r.ImageIndex = stored; });
        if (steps.Scroll)
            List->ScrollIntoView(List->FocusedNode(), false);
        ShowStatus(status);
        Host.UpdateTrStatusIcons();
        if (steps.AfterIcons)
            steps.AfterIcons();
    } catch (const std::exception &e) {
        // The clamp keeps the index inside the three log names even for a status out of range.
        LogMessage(Config.StatusLogNames[std::clamp(status, 0, 2)] + QStringLiteral(" exception: ") + What(e));
    }
}

void TTrListPage::HeaderClick(const HeaderClickInfo &info)
{
    if (info.Button != Qt::LeftButton)
        return;
    // DesignColor is handed over so that the sorting code can look up a column's normal colour.
    SortByHeaderClick(*List, info.Column, kSortColumn, [this](int column) { return DesignColor(column); });
}

// Nodes without a record and unknown columns compare as equal. Status sorts by its number, so red,
// amber and green follow each other whatever the translated status words are.
int TTrListPage::Compare(VirtualNode *a, VirtualNode *b, int column) const
{
    const TPageNodeData *x = Record(a), *y = Record(b);
    if (!x || !y || column < 0 || column >= Config.Columns.size())
        return 0;
    switch (Config.Columns[column].Field) {
    case TTrColumn::Status: return Sign(qint64(x->ImageIndex) - y->ImageIndex);
    case TTrColumn::Title: return AnsiCompareText(x->Title, y->Title);
    case TTrColumn::Original: return AnsiCompareText(x->OriginalText, y->OriginalText);
    case TTrColumn::Extra: return AnsiCompareText(x->SecondText, y->SecondText);
    case TTrColumn::Revision: return AnsiCompareText(x->TrRevision, y->TrRevision);
    }
    return 0;
}

QString TTrListPage::CellText(VirtualNode *node, int column) const
{
    const TPageNodeData *rec = Record(node);
    if (!rec || column < 0 || column >= Config.Columns.size())
        return {};
    switch (Config.Columns[column].Field) {
    case TTrColumn::Status: return TrStatusWord(rec->ImageIndex);
    case TTrColumn::Title: return rec->Title;
    case TTrColumn::Original: return rec->OriginalText;
    case TTrColumn::Extra: return rec->SecondText;
    case TTrColumn::Revision: return rec->TrRevision;
    }
    return {};
}

void TTrListPage::AssignRevisionComboItems(const QString &logName)
{
    try {
        LogMessage(logName);
        if (!RevisionBox)
            return;
        // The text has to be taken before clear(), which empties the box.
        const QString shown = RevisionBox->currentText();
        RevisionBox->clear();
        const QStringList items = Host.RevisionComboItems();
        // The first item is the window's "All" entry, which no row carries: "All", "A", "B"
        // becomes "A", "B". With one item or none the box stays empty.
        if (items.size() > 1)
            RevisionBox->addItems(items.mid(1));
        // Adding items to an empty combo box selects the first one; blanking the text keeps that
        // revision from appearing as the entry's own.
        RevisionBox->setEditText(QString());
        // The entry shown keeps its revision in the box: the language load fills the box after
        // the first entry is loaded, and an empty box would be saved into that entry's row.
        const TPageNodeData *rec = FocusedRecord();
        // A shown revision that still exists wins over the record, since it may be an edit not yet
        // saved. Otherwise the record's revision is shown, even if the new list lacks it.
        if (!shown.isEmpty() && RevisionBox->findText(shown) >= 0)
            SetRevision(shown);
        else if (rec)
            SetRevision(rec->TrRevision);
    } catch (const std::exception &e) {
        LogMessage(logName + QStringLiteral(" exception: ") + What(e));
    }
}

void TTrListPage::LoadColumnCaptions()
{
    for (int c = 0; c < Config.Columns.size(); ++c) {
        const auto &col = Config.Columns[c];
        // Without a text table the design caption stays.
        const QString text = col.Key.isEmpty() ? QString() : LoadStrWDef(col.Key, col.Caption);
        List->Header.SetColumnText(c, text.isEmpty() ? col.Caption : text);
    }
}

void TTrListPage::LoadStatusHints()
{
    if (!StatusButtons[0])
        return;
    for (int n = 0; n < 3; ++n)
        StatusButtons[n]->setToolTip(LoadStrW(QLatin1String(kStatusHints[n])));
    labRevision->setText(LoadStrW(QStringLiteral("IDS_REVISION")) + QLatin1Char(':'));
}

void TTrListPage::LayoutRevisionBox()
{
    if (!RevisionBox)
        return;
    labRevision->adjustSize();
    // Measured from the text and not from the widget's width, which may include extra space. A 60
    // pixel caption leaves a box of 37 pixels, placed 66 pixels right of the label's left edge;
    // from 97 pixels on the box has width 0.
    const int width = QFontMetrics(labRevision->font()).horizontalAdvance(labRevision->text());
    if (width <= 44)
        return;
    // A long caption leaves the box less room: 97 pixels for both together.
    const int boxWidth = 97 - width;
    RevisionBox->setFixedWidth(std::max(boxWidth, 0));
    RevisionBox->move(labRevision->x() + width + 6, RevisionBox->y());
    RevisionShape->setFixedWidth(RevisionBox->width());
    RevisionShape->move(RevisionBox->x() + 2, RevisionShape->y());
}

void TTrListPage::Print(QWidget *focusMeanwhile, const QString &logName)
{
    try {
        QPrinter &printer = Printer();
        QPrintDialog dialog(&printer, Host.DialogParent());
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        // Cancelling leaves before the focus is touched.
        if (ShowModal(dialog) != QDialog::Accepted)
            return;
        if (focusMeanwhile)
            focusMeanwhile->setFocus();
        List->Print(printer, false);
        List->setFocus();
    } catch (const std::exception &e) {
        LogMessage(logName + QStringLiteral(" exception: ") + What(e));
    }
}

void TTrListPage::Fill(const std::function<void(VirtualNode *)> &focusChanged, int loadedBefore)
{
    // This is a reference to the host's own flag, so the assignments below are seen at once by
    // Ready and MaySave. It stays clear while the list is refilled and its first node focused, so
    // those steps neither save nor load an entry.
    bool &ready = Host.ListReady(Config.List);
    ready = false;
    Host.LoadList(Config.List);
    if (PVirtualNode first = List->GetFirst()) {
        List->ClearSelection();
        List->SetSelected(first, true);
        List->SetFocusedNode(first);
    }
    ready = true;
    // The remembered ID belongs to the list before the refill, so it is replaced before
    // focusChanged compares against it. An empty list ends here with the flag set and nothing
    // loaded.
    LoadedID = loadedBefore;
    if (List->FocusedNode() && focusChanged)
        focusChanged(List->FocusedNode());
}

void TTrListPage::MoveToNeighbour(bool forward, const std::function<void(VirtualNode *)> &focusChanged)
{
    PVirtualNode node = List->FocusedNode();
    if (!node)
        return;
    PVirtualNode target = forward ? List->GetNext(node) : List->GetPrevious(node);
    // At either end of the list there is no neighbour, and the focused entry stays as it is.
    if (!target)
        return;
    if (List->MakeCurrent(target) && focusChanged)
        focusChanged(List->FocusedNode());
}

// The record is handed over by reference for the duration of the call; the callback should not
// keep it, as a refill replaces the nodes.
void TTrListPage::UpdateFocused(const std::function<void(TPageNodeData &)> &change)
{
    TPageNodeData *rec = FocusedRecord();
    if (!rec)
        return;
    List->BeginUpdate();
    change(*rec);
    List->EndUpdate();
}

// Maps Qt keys to Windows virtual-key codes, on which the typing rule is stated. A key without a
// mapping gives 0 and so does not count as typing.
int TTrListPage::VirtualKeyCode(const QKeyEvent &event)
{
    const int key = event.key();
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    // Qt's codes for letters and digits equal the virtual-key codes, so they pass unchanged.
    // Keypad digits have their own range: 5 gives 53 on the main row and 101 on the keypad.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (event.modifiers() & Qt::KeypadModifier) ? 96 + (key - Qt::Key_0) : key;
    // Punctuation and the other printable keys sit on the OEM codes, all above 40.
    if (key > 0x20 && key < 0x1000000)
        return 186;
    return 0;
}

bool TTrListPage::CountingKey(const QKeyEvent &event)
{
    const int vk = VirtualKeyCode(event);
    // Arrows (37 to 40), Backspace (8), Enter (13) and Space (32) do not count, while Insert (45),
    // Delete (46) and the function keys do. Ctrl is 17 and needs its own test.
    return vk > 40 || vk == 17;
}

} // namespace qv
