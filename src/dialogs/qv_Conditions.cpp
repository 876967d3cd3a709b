/*
 * Edits the rows of the Conditions table through a list with one line per condition, next to the
 * notes and colours of the current one. The first show loads the list; after that a change of
 * current row runs vtConChange, which saves modified notes under m_loadedID, and then
 * vtConFocusChanged, which loads the new row's notes. The handlers share one dataset cursor, m_ds,
 * so they locate their row again before touching its fields. m_loaded is false while code rebuilds
 * or repaints the list, and the list handlers return at once then. Actions on all pages are passed
 * to the registered panel.
 */
#include "dialogs/qv_Conditions.h"

#include "dialogs/qv_ConditionsPanel.h"
#include "dialogs/qv_InsertImage.h"

#include "common/qv_ColorBox.h"
#include "common/qv_GetResponse.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

namespace {
constexpr int kHelpContextConditions = 10225;
constexpr qint64 kNewConditionColor = 10092543; // light yellow
// A plain pointer that is not owned or deleted here. Whoever registers a panel must set nullptr
// before destroying it, or the page actions would call into a dead object.
IConditionsPanel *g_panel = nullptr;

// Called from the catch blocks of the dialog's handlers, so that a database or notes error ends in
// the log and does not travel out through Qt's signal delivery.
void LogFailure(const QString &routine, const std::exception &e)
{
    SiMain().LogError(routine + QStringLiteral(" exception: ") + What(e));
}

// The English name is the lookup text given to ColorNameText for display; the value is in the
// stored byte order, so Maroon is 0x000080, red 128 with no green or blue.
struct NamedColor {
    const char *name;
    qint64 value;
};
// The standard colours of the colour boxes, as stored (red in the low byte).
const NamedColor kStandardColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000},   {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},   {"White", 0xFFFFFF},
    {"Cream", 0xF0FBFF},  {"Light Yellow", kNewConditionColor},
};
} // namespace

void SetConditionsPanel(IConditionsPanel *panel) { g_panel = panel; }
IConditionsPanel *ConditionsPanel() { return g_panel; }

// Takes red from the lowest byte, green from the next and blue from the third; higher bits are
// ignored. For example 10092543 is 0x99FFFF, which gives red 255, green 255, blue 153.
QColor ConditionColorToQColor(qint64 stored)
{
    return QColor(int(stored & 0xFF), int((stored >> 8) & 0xFF), int((stored >> 16) & 0xFF));
}

// The inverse of ConditionColorToQColor for opaque colours; alpha is not stored. Red 255, green
// 255, blue 153 gives 255 + 65280 + 10027008 = 10092543.
qint64 QColorToConditionColor(const QColor &c)
{
    return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16);
}

// Paints from the item's role data, not from the table, so the roles must be set before the call.
// On an item already in the list this raises itemChanged, which is why callers clear m_loaded
// around it.
static void PaintItem(QTreeWidgetItem *item)
{
    const qint64 back = item->data(0, RoleConditionColor).toLongLong();
    item->setBackground(0, ConditionColorToQColor(back));
    bool ok = false;
    // The font colour is held as text, so it may fail to parse. The bad text is then logged and
    // the item keeps its default text colour, with the background already painted.
    const qint64 font = item->data(0, RoleConditionFontColor).toString().toLongLong(&ok);
    if (!ok) {
        SiMain().LogError(QStringLiteral("Font color exception: ") + item->data(0, RoleConditionFontColor).toString());
        return;
    }
    item->setForeground(0, ConditionColorToQColor(font));
}

// Reads through a second dataset on the same connection, so the cursor and any open state of the
// one passed in stay as they were; that one supplies nothing but its connection.
int FillConditionsList(QTreeWidget &list, DataSet &conditions)
{
    list.clear();
    DataSet q(conditions.GetConnection());
    q.SetCommandText(QStringLiteral("select * from Conditions"));
    q.Open();
    // Items are built outside the list and added in one go at the end. While they belong to no
    // tree, setting their data, check state and colours raises no itemChanged.
    QList<QTreeWidgetItem *> items;
    for (q.First(); !q.Eof(); q.Next()) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, q.FieldByName(u"Condition").AsString());
        item->setData(0, RoleConditionID, q.FieldByName(u"ID").AsInteger());
        // A null background becomes white (0xFFFFFF) and a null font colour becomes "0", black, so
        // a row without colours is still readable.
        item->setData(0, RoleConditionColor,
                      q.FieldByName(u"Color").IsNull() ? qint64(0xFFFFFF) : q.FieldByName(u"Color").AsInt64());
        item->setData(0, RoleConditionFontColor,
                      q.FieldByName(u"FontColor").IsNull() ? QStringLiteral("0") : q.FieldByName(u"FontColor").AsString());
        const bool use = q.FieldByName(u"Use").AsBoolean();
        // Keeps the value last known to be in the table beside the visible check mark.
        // vtConChecked compares the two to tell a user's click from other item changes.
        item->setData(0, RoleConditionUse, use);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren);
        item->setCheckState(0, use ? Qt::Checked : Qt::Unchecked);
        PaintItem(item);
        items.append(item);
    }
    q.Close();
    list.addTopLevelItems(items);
    return int(items.size());
}

static QTreeWidget *MakeConditionsList(QWidget *owner)
{
    auto *list = new QTreeWidget(owner);
    list->setObjectName(QStringLiteral("vtCon"));
    list->setColumnCount(1);
    list->header()->hide();
    list->setRootIsDecorated(false);
    list->setSortingEnabled(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// A dataset that is already open is left alone with its own command text and cursor position; a
// closed one is opened on the whole table.
static void EnsureOpen(DataSet &ds)
{
    if (!ds.Active()) {
        ds.SetCommandText(QStringLiteral("select * from Conditions"));
        ds.Open();
    }
}

TfrmConditions::TfrmConditions(DataSet &conditions, QWidget *parent) : QDialog(parent), m_ds(conditions)
{
    setObjectName(QStringLiteral("frmConditions"));
    auto *lay = new QVBoxLayout(this);
    // The tool buttons in two rows, the condition's own commands above those over every
    // page: in one row the captions of most languages made the window wider than the screens
    // it must fit (German 1,115 pixels, French 1,191).
    auto *bar = new QHBoxLayout;
    auto *pagesBar = new QHBoxLayout;
    // Creates a text-only tool button and appends it to the given row, so the order of the calls
    // below is the order on screen.
    auto tool = [this](QHBoxLayout *row, const char *name) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(b);
        return b;
    };
    btnAdd = tool(bar, "btnAdd");
    btnDelete = tool(bar, "btnDelete");
    btnBackColor = tool(bar, "btnBackColor");
    cobColor = new QComboBox(this);
    cobColor->setObjectName(QStringLiteral("cobColor"));
    bar->addWidget(cobColor);
    btnFontColor = tool(bar, "btnFontColor");
    cobFontColor = new QComboBox(this);
    cobFontColor->setObjectName(QStringLiteral("cobFontColor"));
    bar->addWidget(cobFontColor);
    bar->addStretch();
    btnRefresh = tool(pagesBar, "btnRefresh");
    btnGloballyAdd = tool(pagesBar, "btnGloballyAdd");
    btnGloballyRemove = tool(pagesBar, "btnGloballyRemove");
    pagesBar->addStretch();
    lay->addLayout(bar);
    lay->addLayout(pagesBar);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    lblConditions = new QLabel(this);
    left->addWidget(lblConditions);
    vtCon = MakeConditionsList(this);
    left->addWidget(vtCon);
    body->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    lblNotes = new QLabel(this);
    right->addWidget(lblNotes);
    rvNotes = new RichViewEdit(this);
    rvNotes->setObjectName(QStringLiteral("rvNotes"));
    right->addWidget(rvNotes);
    body->addLayout(right, 2);
    lay->addLayout(body);

    // The effects heading (shown in languages other than English) above the two effects it heads.
    for (QLabel **l : {&lblEffects, &lblInclude, &lblExclude, &lblHelpNote}) {
        *l = new QLabel(this);
        (*l)->setWordWrap(true);
        lay->addWidget(*l);
    }
    auto *bottom = new QHBoxLayout;
    btnHelp = new QToolButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(QStringLiteral("?"));
    bottom->addWidget(btnHelp);
    bottom->addStretch();
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    lay->addLayout(bottom);
    // The layout widens the window where a language's captions need more.
    resize(900, 440);

    // Both boxes must be filled before any row is shown, because SetBoxColor takes the last entry
    // to be the custom one.
    FillColorBox(cobColor);
    FillColorBox(cobFontColor);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QToolButton::clicked, this, [this] { btnHelpClick(); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { btnAddClick(); });
    connect(btnDelete, &QToolButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnRefresh, &QToolButton::clicked, this, [this] { btnRefreshClick(); });
    connect(btnGloballyAdd, &QToolButton::clicked, this, [this] { btnGloballyAddClick(); });
    connect(btnGloballyRemove, &QToolButton::clicked, this, [this] { btnGloballyRemoveClick(); });
    // The button just drops down the neighbouring colour box; the choice itself arrives through
    // that box's activated signal.
    connect(btnBackColor, &QToolButton::clicked, this, [this] { cobColor->showPopup(); });
    connect(btnFontColor, &QToolButton::clicked, this, [this] { cobFontColor->showPopup(); });
    // The activated signal is raised by a user's choice and not by setCurrentIndex, so showing a
    // row's colours in the boxes does not write them back to the table.
    connect(cobColor, &QComboBox::activated, this, [this](int i) { ColorBoxActivated(cobColor, i, false); });
    connect(cobFontColor, &QComboBox::activated, this, [this](int i) { ColorBoxActivated(cobFontColor, i, true); });
    // The order of the two calls matters: vtConChange must save the old notes while m_loadedID and
    // the editor still belong to the row being left, before vtConFocusChanged replaces both.
    connect(vtCon, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *, QTreeWidgetItem *previous) {
        vtConChange(previous);
        vtConFocusChanged();
    });
    // Qt raises itemChanged for data and colour changes as well as for check marks, so
    // vtConChecked has to sort out the real clicks.
    connect(vtCon, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) { vtConChecked(item); });
    FormCreate();
}

void TfrmConditions::FormCreate()
{
    const QString conditions = LoadStrWDef(QStringLiteral("IDS_CONDITIONS"), QStringLiteral("Conditions"));
    setWindowTitle(conditions);
    lblConditions->setText(conditions);
    btnBackColor->setText(LoadStrWDef(QStringLiteral("IDS_3_BACK_COLOR"), QStringLiteral("Background Color")));
    btnFontColor->setText(LoadStrWDef(QStringLiteral("IDS_3_FONT_COLOR"), QStringLiteral("Font Color")));
    lblNotes->setText(LoadStrWDef(QStringLiteral("IDS_NOTES"), QStringLiteral("Notes")) + QStringLiteral(":"));
    btnAdd->setText(QStringLiteral("&") + LoadStrWDef(QStringLiteral("IDS_ADD"), QStringLiteral("Add")));
    btnDelete->setText(LoadStrWDef(QStringLiteral("IDS_DELETE"), QStringLiteral("&Delete")));
    btnAdd->setToolTip(LoadStrW(QStringLiteral("IDS_ADD_CONDITION_HINT")));
    btnDelete->setToolTip(LoadStrW(QStringLiteral("IDS_DELETE_CONDITION_HINT")));
    btnBackColor->setToolTip(LoadStrW(QStringLiteral("IDS_BACK_COLOR_CONDITION_HINT")));
    btnFontColor->setToolTip(LoadStrW(QStringLiteral("IDS_FONT_COLOR_CONDITION_HINT")));
    btnRefresh->setToolTip(LoadStrWDef(QStringLiteral("IDS_REFRESH_ALL_PAGES_HINT"),
                                       QStringLiteral("Refreshes any changes to Project Conditions across all Pages")));
    btnGloballyAdd->setToolTip(LoadStrW(QStringLiteral("IDS_GLOBALLY_APPLY_HINT")));
    btnGloballyRemove->setToolTip(LoadStrW(QStringLiteral("IDS_GLOBALLY_REMOVE_HINT")));
    btnRefresh->setText(LoadStrWDef(QStringLiteral("IDS_REFRESH_ALL_PAGES"), QStringLiteral("Refresh All Pages")));
    btnGloballyAdd->setText(LoadStrWDef(QStringLiteral("IDS_GLOBALLY_APPLY"), QStringLiteral("Globally Apply")));
    btnGloballyRemove->setText(LoadStrWDef(QStringLiteral("IDS_GLOBALLY_REMOVE"), QStringLiteral("Globally Remove")));
    lblExclude->setText(LoadStrWDef(QStringLiteral("IDS_EXCLUDE_CONDITION"),
                                    QStringLiteral("An Un-checked Condition will EXCLUDE any Pages/Text that have this Condition")));
    lblInclude->setText(LoadStrWDef(QStringLiteral("IDS_INCLUDE_CONDITION"),
                                    QStringLiteral("A Checked Condition will INCLUDE any Pages/Text that have this Condition")));
    const QString note = LoadStrW(QStringLiteral("IDS_CONDITIONS_HELP_NOTE"));
    lblHelpNote->setText(note);
    // The note is shown just when the loaded text equals this English sentence exactly; a
    // translated or reworded text hides the label.
    lblHelpNote->setVisible(note == QStringLiteral("Note: Click the Condition name in the list to select it"));
    // The English fallback list is empty only while the UI itself is English.
    const bool english = !EnglishUIStrings || EnglishUIStrings->isEmpty();
    lblEffects->setVisible(!english);
    if (!english)
        lblEffects->setText(LoadStrWDef(QStringLiteral("IDS_CONDITIONS_EFFECTS"),
                                        QStringLiteral("The Effects of Checking/Un-checking a Condition")));
    btnOK->setText(LoadStrWDef(QStringLiteral("IDS_OK"), QStringLiteral("OK")));
    btnCancel->setText(LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("Cancel")));
}

// Loads the list on the first show alone. Hiding and showing the same dialog again keeps the list
// and any unsaved notes.
void TfrmConditions::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmConditions::FormShow()
{
    // Set here too, so that a direct call of FormShow before the window appears is not followed by
    // a second load from showEvent.
    m_shown = true;
    LoadVConditionsTree();
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
}

void TfrmConditions::LoadVConditionsTree()
{
    // Clearing and refilling the list can change the current item; with m_loaded false the
    // handlers ignore that and do not save or load notes halfway through.
    m_loaded = false;
    try {
        EnsureOpen(m_ds);
        FillConditionsList(*vtCon, m_ds);
        // Forgetting the loaded ID makes the next vtConFocusChanged load the notes even if the
        // same condition becomes current again. Modified notes must be saved before this point,
        // since SaveNotesOf drops them for -1.
        m_loadedID = -1;
        m_loaded = true;
        if (QTreeWidgetItem *first = vtCon->topLevelItem(0))
            SelectItem(first);
    } catch (const std::exception &e) {
        // Set again after a failure as well, or the list handlers would stay silent for the rest
        // of the dialog's life.
        m_loaded = true;
        LogFailure(QStringLiteral("LoadVConditionsTree"), e);
    }
}

QTreeWidgetItem *TfrmConditions::FocusedItem() const { return vtCon->currentItem(); }

void TfrmConditions::SelectItem(QTreeWidgetItem *item)
{
    // Qt raises no signal when the item is already current, so the notes are loaded by a direct
    // call. If they are loaded already, vtConFocusChanged sees the same ID and returns.
    if (vtCon->currentItem() == item) {
        vtConFocusChanged();
        return;
    }
    vtCon->setCurrentItem(item); // raises vtConChange and vtConFocusChanged
    if (item)
        vtCon->scrollToItem(item);
}

// Moves m_ds onto the row of the current item, so that the caller can use FieldByName straight
// after. Returns false when no item is current or its row is no longer in the table.
bool TfrmConditions::LocateFocused()
{
    QTreeWidgetItem *item = FocusedItem();
    return item && m_ds.Locate(QStringLiteral("ID"), item->data(0, RoleConditionID).toInt());
}

void TfrmConditions::vtConFocusChanged()
{
    if (!m_loaded)
        return;
    try {
        QTreeWidgetItem *item = FocusedItem();
        if (!item)
            return;
        const int id = item->data(0, RoleConditionID).toInt();
        // Loading the same row again would throw away notes typed since it was loaded, so an
        // unchanged ID ends the call here.
        if (id == m_loadedID) {
            SiMain().LogMessage(QStringLiteral("vtCFocusChanged leaving, TableID=I_CURRENTLY_LOADED_ID. ID=") +
                                QString::number(id) + QStringLiteral(", Title=") + item->text(0));
            return;
        }
        // Set before the notes are read, so from here on the editor counts as belonging to this
        // ID, even if its row is not found and the editor stays empty.
        m_loadedID = id;
        rvNotes->Clear();
        if (m_ds.Locate(QStringLiteral("ID"), id)) {
            const QByteArray notes = m_ds.FieldByName(u"Notes").AsBytes();
            if (!notes.isEmpty()) {
                try {
                    rvNotes->LoadRVF(notes);
                } catch (const std::exception &e) {
                    // Notes that cannot be read leave an empty, unmodified editor. The stored
                    // bytes are therefore kept unless the user types something and it is saved.
                    rvNotes->Clear();
                    SiMain().LogError(QStringLiteral("LoadRVFFromStream ABC57 exception: ") + What(e));
                }
            }
            m_settingBoxes = true;
            SetBoxColor(cobColor, ConditionColorToQColor(item->data(0, RoleConditionColor).toLongLong()));
            // Text that is not a number converts to 0 here, so the box shows black where PaintItem
            // logs the value and leaves the default colour.
            SetBoxColor(cobFontColor, ConditionColorToQColor(item->data(0, RoleConditionFontColor).toString().toLongLong()));
            m_settingBoxes = false;
        }
        rvNotes->Format();
        rvNotes->moveCursor(QTextCursor::Start);
        // Loading counts as no edit. Without this reset, merely moving through the list could
        // write each row's notes back.
        rvNotes->SetModified(false);
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("vtConFocusChanged"), e);
    }
}

// Leaves m_ds on the row it saved, so a caller that needs another row must locate it afterwards.
// The Modified flag is cleared on both paths, which stops a later handler from saving the same
// text again.
void TfrmConditions::SaveNotesOf(int id)
{
    // Only into the row the notes belong to: a deleted row's notes are dropped.
    if (id < 0 || !m_ds.Locate(QStringLiteral("ID"), id)) {
        rvNotes->SetModified(false);
        return;
    }
    m_ds.Edit();
    // Styles no longer used by the text are removed before saving, so they do not pile up in the
    // stored notes.
    rvNotes->DeleteUnusedStyles(true, true, true);
    m_ds.FieldByName(u"Notes").SetAsBytes(rvNotes->SaveRVF());
    rvNotes->SetModified(false);
    m_ds.Post();
}

void TfrmConditions::vtConChange(QTreeWidgetItem *leaving)
{
    if (!m_loaded || vtCon->topLevelItemCount() == 0)
        return;
    try {
        Q_UNUSED(leaving);
        // Saves by m_loadedID and not by the item passed in, because that ID is what ties the
        // editor's content to a row. Unmodified notes cause no write.
        if (rvNotes->Modified())
            SaveNotesOf(m_loadedID);
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("vtConChange"), e);
    }
}

void TfrmConditions::vtConChecked(QTreeWidgetItem *item)
{
    if (!m_loaded || !item)
        return;
    try {
        // Any state but unchecked counts as include. If the stored value already matches, nothing
        // is written.
        const bool use = item->checkState(0) != Qt::Unchecked;
        if (item->data(0, RoleConditionUse).toBool() == use)
            return; // a repaint, not a click
        // Clicking a check box need not make its row current. Selecting it first saves the other
        // row's notes and moves m_ds, so the Locate for this row has to come after.
        if (FocusedItem() != item)
            SelectItem(item);
        if (!m_ds.Locate(QStringLiteral("ID"), item->data(0, RoleConditionID).toInt()))
            return;
        m_ds.Edit();
        m_ds.FieldByName(u"Use").SetAsBoolean(use);
        m_ds.Post();
        // Updated after Post, so the role follows the table. This raises itemChanged again, but
        // the nested call finds role and check mark equal and returns.
        item->setData(0, RoleConditionUse, use);
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("vtConChecked"), e);
    }
}

void TfrmConditions::btnAddClick()
{
    try {
        TfrmGetResponse prompt(this);
        prompt.setWindowTitle(LoadStrWDef(QStringLiteral("IDS_NEW_CONDITION"), QStringLiteral("New Condition")));
        prompt.lblTitle->setText(LoadStrWDef(QStringLiteral("IDS_CONDITION_NAME"), QStringLiteral("Condition Name:")));
        prompt.btnHelp->hide();
        prompt.editText->clear();
        if (ShowModal(prompt) != mrOk)
            return;
        const QString name = prompt.editText->text().trimmed();
        if (name.isEmpty())
            return;
        EnsureOpen(m_ds);
        // Names are compared without regard to case, so "draft" is refused when "Draft" exists.
        // The name was trimmed before, so outer spaces do not make it different either.
        if (m_ds.Locate(QStringLiteral("Condition"), name, LocateOption::CaseInsensitive)) {
            MessageBox(LoadStrWDef(QStringLiteral("IDS_CONDITION_MUST_BE_UNIQUE"),
                                   QStringLiteral("A Condition with this name already exists. Please type in a unique "
                                                  "Condition name. Thank you.")),
                       LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
            return;
        }
        // Must come before the reload below, which resets m_loadedID to -1; the pending notes
        // would then have no row to go to.
        if (rvNotes->Modified())
            SaveNotesOf(m_loadedID);
        m_ds.Append();
        m_ds.FieldByName(u"Condition").SetAsString(name);
        m_ds.FieldByName(u"Use").SetAsBoolean(true);
        m_ds.FieldByName(u"Color").SetAsInt64(kNewConditionColor);
        m_ds.FieldByName(u"FontColor").SetAsInteger(0);
        m_ds.Post();
        // The row is read back from the database and found by its name, which the check above
        // keeps unique, to learn the ID it was given.
        m_ds.Requery();
        int newID = -1;
        if (m_ds.Locate(QStringLiteral("Condition"), name, LocateOption::CaseInsensitive))
            newID = m_ds.FieldByName(u"ID").AsInteger();
        // The reload selects the first row; the loop then moves on to the new one. If its ID was
        // not found, newID stays -1 and the first row normally remains current.
        LoadVConditionsTree();
        for (int i = 0; i < vtCon->topLevelItemCount(); ++i)
            if (vtCon->topLevelItem(i)->data(0, RoleConditionID).toInt() == newID)
                SelectItem(vtCon->topLevelItem(i));
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("btnAddVariableClick"), e);
    }
}

void TfrmConditions::btnDeleteClick()
{
    try {
        QTreeWidgetItem *item = FocusedItem();
        if (!item || vtCon->topLevelItemCount() == 0)
            return;
        if (MessageBox(LoadStrWDef(QStringLiteral("IDS_CONFIRM_DELETE_CONDITION"),
                                   QStringLiteral("Are you sure you want to permanently delete this Condition?")),
                       LoadStrWDef(QStringLiteral("IDS_CONFIRM"), QStringLiteral("Please Confirm")),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        const int id = item->data(0, RoleConditionID).toInt();
        if (!m_ds.Locate(QStringLiteral("ID"), id))
            return;
        m_ds.Delete();
        const int index = vtCon->indexOfTopLevelItem(item);
        // The neighbour is picked while the index still holds: the following row, else the one
        // before. Of three rows, deleting index 2 finds nothing at 3 and takes index 1; deleting
        // the sole row leaves no neighbour.
        QTreeWidgetItem *next = vtCon->topLevelItem(index + 1);
        if (!next && index > 0)
            next = vtCon->topLevelItem(index - 1);
        // The deleted row's unsaved notes go nowhere.
        rvNotes->SetModified(false);
        m_loadedID = -1;
        // Deleting the current item makes the list choose another by itself. The handlers are kept
        // quiet until the current item has been reset, so that the chosen neighbour is loaded once
        // by SelectItem.
        m_loaded = false;
        delete item;
        vtCon->setCurrentItem(nullptr);
        vtCon->clearSelection();
        m_loaded = true;
        SiMain().LogMessage(QStringLiteral("vtCon entry deleted"));
        if (next)
            SelectItem(next);
        else
            rvNotes->Clear();
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("btnDeleteClick"), e);
    }
}

void TfrmConditions::btnRefreshClick()
{
    try {
        if (vtCon->topLevelItemCount() == 0)
            return;
        // The panel is fetched anew for each click, as it may be registered or withdrawn while the
        // dialog is open. Without one the click is logged and changes nothing.
        if (IConditionsPanel *p = ConditionsPanel())
            p->btnRefreshClick();
        else
            SiMain().LogWarning(QStringLiteral("btnRefreshClick: no page properties panel"));
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("btnRefreshClick"), e);
    }
}

void TfrmConditions::btnGloballyAddClick()
{
    try {
        if (vtCon->topLevelItemCount() == 0 || !LocateFocused())
            return;
        // The panel works with names, not IDs, so the name is read from the row on which
        // LocateFocused has just placed m_ds.
        const QString name = m_ds.FieldByName(u"Condition").AsString();
        if (IConditionsPanel *p = ConditionsPanel())
            p->AddConditionToAllPages(name);
        else
            SiMain().LogWarning(QStringLiteral("btnGloballyAddClick: no page properties panel"));
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("btnGloballyAddClick"), e);
    }
}

void TfrmConditions::btnGloballyRemoveClick()
{
    try {
        if (vtCon->topLevelItemCount() == 0 || !LocateFocused())
            return;
        // Removes the condition from the pages through the panel; its row in the Conditions table
        // is not deleted here.
        const QString name = m_ds.FieldByName(u"Condition").AsString();
        if (IConditionsPanel *p = ConditionsPanel())
            p->RemoveConditionFromAllPages(name);
        else
            SiMain().LogWarning(QStringLiteral("btnGloballyRemoveClick: no page properties panel"));
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("btnGloballyRemoveClick"), e);
    }
}

void TfrmConditions::FillColorBox(QComboBox *box)
{
    for (const NamedColor &c : kStandardColors) {
        QPixmap swatch(16, 12);
        swatch.fill(ConditionColorToQColor(c.value));
        box->addItem(QIcon(swatch), ColorNameText(QString::fromLatin1(c.name)), QVariant::fromValue(ConditionColorToQColor(c.value)));
    }
    // The custom entry goes last and starts without a colour. SetBoxColor and ColorBoxActivated
    // recognise it by that position, so nothing may be appended after it.
    box->addItem(ColorNameText(QStringLiteral("Custom...")));
}

void TfrmConditions::SetBoxColor(QComboBox *box, const QColor &c)
{
    // The search stops before the custom entry. With the 18 standard colours this index is 18, and
    // a colour found at 0 to 17 is selected there, leaving the custom entry as it was.
    const int custom = box->count() - 1;
    for (int i = 0; i < custom; ++i)
        if (box->itemData(i).value<QColor>() == c) {
            box->setCurrentIndex(i);
            return;
        }
    // A colour not among the standard ones shows in the custom entry.
    QPixmap swatch(16, 12);
    swatch.fill(c);
    box->setItemIcon(custom, QIcon(swatch));
    box->setItemData(custom, QVariant::fromValue(c));
    box->setCurrentIndex(custom);
}

void TfrmConditions::ColorBoxActivated(QComboBox *box, int index, bool font)
{
    if (m_settingBoxes)
        return;
    QColor c = box->itemData(index).value<QColor>();
    if (index == box->count() - 1) {
        // The colour dialog starts from the colour last put in the custom entry, or from white
        // when it has none yet. Cancelling it writes nothing to the table.
        QColorDialog dlg(c.isValid() ? c : QColor(Qt::white), this);
        dlg.setObjectName(QStringLiteral("dlgColor"));
        if (ShowModal(dlg) != mrOk)
            return;
        c = dlg.currentColor();
        SetBoxColor(box, c);
    }
    font ? cobFontColorChange(c) : cobColorChange(c);
}

void TfrmConditions::cobColorChange(const QColor &c)
{
    try {
        QTreeWidgetItem *item = FocusedItem();
        if (!item || !LocateFocused())
            return;
        const qint64 v = QColorToConditionColor(c);
        m_ds.Edit();
        m_ds.FieldByName(u"Color").SetAsInt64(v);
        m_ds.Post();
        // The table is written first and the item follows, so a failed Post leaves the list
        // showing the old colour. While the item is repainted, vtConChecked is switched off.
        m_loaded = false;
        item->setData(0, RoleConditionColor, v);
        PaintItem(item);
        m_loaded = true;
    } catch (const std::exception &e) {
        m_loaded = true;
        LogFailure(QStringLiteral("treeCChanging"), e);
    }
}

void TfrmConditions::cobFontColorChange(const QColor &c)
{
    try {
        QTreeWidgetItem *item = FocusedItem();
        if (!item || !LocateFocused())
            return;
        const qint64 v = QColorToConditionColor(c);
        m_ds.Edit();
        m_ds.FieldByName(u"FontColor").SetAsInt64(v);
        m_ds.Post();
        m_loaded = false;
        // Stored as text, unlike the background colour, to match what FillConditionsList puts in
        // this role and PaintItem parses.
        item->setData(0, RoleConditionFontColor, QString::number(v));
        PaintItem(item);
        m_loaded = true;
    } catch (const std::exception &e) {
        m_loaded = true;
        LogFailure(QStringLiteral("cobFontColorChange"), e);
    }
}

void TfrmConditions::btnOKClick()
{
    try {
        if (rvNotes->Modified())
            SaveNotesOf(m_loadedID);
        // Reached only when saving raised no exception. If it did, the dialog stays open with the
        // typed notes still in the editor.
        done(mrOk);
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("treeCChanging"), e);
    }
}

void TfrmConditions::btnHelpClick() { ShowProgramHelp(kHelpContextConditions, this); }

} // namespace qv
