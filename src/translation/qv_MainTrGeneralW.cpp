/*
 * Shows the translated output windows in a list beside editable translations and their originals,
 * and writes edits straight to the current row of dsTrW. The list, revision box, status buttons
 * and row positioning come from the shared helper L, set up by WindowsConfig. Focusing a node
 * loads its row into the fields and remembers its ID in L.LoadedID. Typing then goes through
 * FieldChange, which posts the row, copies the revision into the node's record and may raise the
 * status. Reading or writing a row here comes after a successful L.Synch.
 */
#include "translation/qv_MainTrGeneralW.h"


#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "platform/database/DataSet.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace qv {

namespace {

// Describes this page to the shared list helper: which table it works on, which names it logs and
// which columns it shows. The dataset is given as a function of the data module, so its address is
// taken from whatever module is passed in and not stored here.
TTrListConfig WindowsConfig()
{
    TTrListConfig c;
    c.List = TTrList::Windows;
    c.ListName = QStringLiteral("vtTrW");
    c.Dataset = [](Tdm &d) { return &d.dsTrW; };
    c.Counters = QStringLiteral("W");
    c.StatusLogNames[0] = QStringLiteral("btnTrWStatusRedClick");
    c.StatusLogNames[1] = QStringLiteral("btnTrWStatusAmberClick");
    c.StatusLogNames[2] = QStringLiteral("btnTrWStatusGreenClick");
    c.ButtonPrefix = QStringLiteral("btnTrWStatus");
    // The status column has an empty text ID and so no caption of its own to translate; the other
    // two pair a text ID with an English caption.
    c.Columns = {{QString(), QStringLiteral("Status"), 24, TTrColumn::Status},
                 {QStringLiteral("IDS_WINDOW_NAME"), QStringLiteral("Window Name"), 104, TTrColumn::Title},
                 {QStringLiteral("IDS_REVISION"), QStringLiteral("Revision"), 70, TTrColumn::Revision}};
    return c;
}

// The parent owns the new field. With original set, the field also goes through MakeOriginalField,
// which sets the source texts apart from the ones the translator edits.
QLineEdit *MakeField(QWidget *parent, const char *name, bool original)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (original)
        MakeOriginalField(e);
    return e;
}

// Both strings are read as Latin-1, so an English literal works here but UTF-8 text would be
// garbled. The texts passed in are placeholders until LoadInternationalStrings replaces them.
QLabel *GeneralWLabel(QWidget *parent, const char *name, const char *text)
{
    auto *l = new QLabel(QLatin1String(text), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// L is built first and creates the tree, the revision box and the status buttons; the body then
// only copies their pointers into this page's members. Those widgets have to exist before the
// layout and the connections below use them.
TfrmMainTrGeneralW::TfrmMainTrGeneralW(TTrListHost &host, QWidget *parent) : QWidget(parent), L(host, WindowsConfig(), this)
{
    setObjectName(QStringLiteral("frmMainTrGeneralW"));
    vtTrW = L.List;
    fldRevisionW = L.RevisionBox;
    L.NameRevisionBox(QStringLiteral("fldRevisionW"));
    btnTrWStatusRed = L.StatusButtons[0];
    btnTrWStatusAmber = L.StatusButtons[1];
    btnTrWStatusGreen = L.StatusButtons[2];
    labTranslation = TrHeading(this, QStringLiteral("labTranslation"), QStringLiteral("TRANSLATION"));
    labOriginal = TrHeading(this, QStringLiteral("labOriginal"), QStringLiteral("ORIGINAL"));
    labWindowTitle = GeneralWLabel(this, "labWindowTitle", "Window Title:");
    labOrigWindowTitle = GeneralWLabel(this, "labOrigWindowTitle", "Window Title:");
    fldTrWTitle = MakeField(this, "fldTrWTitle", false);
    fldTrWTitleOriginal = MakeField(this, "fldTrWTitleOriginal", true);
    grpHtmlHelpSpecific = new QGroupBox(QStringLiteral("HtmlHelp Specific"), this);
    grpHtmlHelpSpecific->setObjectName(QStringLiteral("grpHtmlHelpSpecific"));
    grpOrigHtmlHelpSpecific = new QGroupBox(QStringLiteral("HtmlHelp Specific"), this);
    grpOrigHtmlHelpSpecific->setObjectName(QStringLiteral("grpOrigHtmlHelpSpecific"));
    labCustom1Cap = GeneralWLabel(grpHtmlHelpSpecific, "labCustom1Cap", "Custom Button 1 Caption:");
    labCustom2Cap = GeneralWLabel(grpHtmlHelpSpecific, "labCustom2Cap", "Custom Button 2 Caption:");
    fldTrWB1 = MakeField(grpHtmlHelpSpecific, "fldTrWB1", false);
    fldTrWB2 = MakeField(grpHtmlHelpSpecific, "fldTrWB2", false);
    labOrigCustom1Cap = GeneralWLabel(grpOrigHtmlHelpSpecific, "labOrigCustom1Cap", "Custom Button 1 Caption:");
    labOrigCustom2Cap = GeneralWLabel(grpOrigHtmlHelpSpecific, "labOrigCustom2Cap", "Custom Button 2 Caption:");
    fldTrWB1Original = MakeField(grpOrigHtmlHelpSpecific, "fldTrWB1Original", true);
    fldTrWB2Original = MakeField(grpOrigHtmlHelpSpecific, "fldTrWB2Original", true);
    // Both groups get the same grid, captions in column 0 and fields in column 1, so translation
    // and original line up row by row. A button added to one group needs its counterpart in the
    // other.
    for (auto [grp, l1, f1, l2, f2] :
         {std::tuple{grpHtmlHelpSpecific, labCustom1Cap, fldTrWB1, labCustom2Cap, fldTrWB2},
          std::tuple{grpOrigHtmlHelpSpecific, labOrigCustom1Cap, fldTrWB1Original, labOrigCustom2Cap, fldTrWB2Original}}) {
        auto *g = new QGridLayout(grp);
        g->addWidget(l1, 0, 0);
        g->addWidget(f1, 0, 1);
        g->addWidget(l2, 1, 0);
        g->addWidget(f2, 1, 1);
    }

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    // Stretch 2 against 3 gives the tree about two fifths of the width and the fields three
    // fifths, as far as their minimum sizes allow.
    root->addWidget(vtTrW, 2);
    auto *side = new QVBoxLayout;
    root->addLayout(side, 3);
    L.AddStatusRow(side, labTranslation);
    side->addWidget(labWindowTitle);
    side->addWidget(fldTrWTitle);
    side->addWidget(grpHtmlHelpSpecific);
    side->addSpacing(12);
    side->addWidget(labOriginal);
    side->addWidget(labOrigWindowTitle);
    side->addWidget(fldTrWTitleOriginal);
    side->addWidget(grpOrigHtmlHelpSpecific);
    side->addStretch(1);

    popTrW = new QMenu(this);
    popTrW->setObjectName(QStringLiteral("popTrW"));
    popTrTPrintTranslationList = L.AddPrintCommand(popTrW, [this] { popTrTPrintTranslationListClick(); });

    vtTrW->OnFocusChanged = [this](VirtualTree *, PVirtualNode n, int) { vtTrWFocusChanged(n); };
    // textChanged also fires when code calls setText, for instance while a window is being loaded.
    // FieldChange therefore tests the keyboard focus before it saves.
    connect(fldTrWTitle, &QLineEdit::textChanged, this, [this] { fldTrWTitleChange(); });
    connect(fldTrWB1, &QLineEdit::textChanged, this, [this] { fldTrWB1Change(); });
    connect(fldTrWB2, &QLineEdit::textChanged, this, [this] { fldTrWB2Change(); });
    // textActivated comes only from a choice by the user, so setting the revision from code while
    // a row loads does not write that row back.
    connect(fldRevisionW, &QComboBox::textActivated, this, [this] { fldRevisionWSelect(); });
    connect(btnTrWStatusRed, &QToolButton::clicked, this, [this] { btnTrWStatusRedClick(); });
    connect(btnTrWStatusAmber, &QToolButton::clicked, this, [this] { btnTrWStatusAmberClick(); });
    connect(btnTrWStatusGreen, &QToolButton::clicked, this, [this] { btnTrWStatusGreenClick(); });
    // Runs last because the captions are set on labels and groups created above. If it fails, the
    // page stays usable with the English texts from the constructor.
    try {
        FormCreate();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainTrGeneralW.FormCreate exception: ") + What(e));
    }
}

TfrmMainTrGeneralW::~TfrmMainTrGeneralW() = default;

// Can run again after a change of interface language, since it only replaces texts. An exception
// ends the remaining replacements, is logged, and leaves the later captions as they were.
void TfrmMainTrGeneralW::LoadInternationalStrings()
{
    try {
        L.LoadColumnCaptions();
        labTranslation->setText(LoadStrW(QStringLiteral("IDS_TRANSLATION")));
        labOriginal->setText(LoadStrW(QStringLiteral("IDS_ORIGINAL")).toUpper());
        L.LoadStatusHints();
        L.LayoutRevisionBox();
        // The colon is added here, so the text resource must not bring its own. One string serves
        // both the translated and the original label.
        const QString title = LoadStrW(QStringLiteral("IDS_WINDOW_TITLE")) + QLatin1Char(':');
        labWindowTitle->setText(title);
        labOrigWindowTitle->setText(title);
        grpHtmlHelpSpecific->setTitle(LoadStrW(QStringLiteral("IDS_HTMLHELP_SPECIFIC")));
        grpOrigHtmlHelpSpecific->setTitle(LoadStrW(QStringLiteral("IDS_HTMLHELP_SPECIFIC")));
        const QString b1 = LoadStrW(QStringLiteral("IDS_CUSTOMER_BUTTON_1_CAPTION")) + QLatin1Char(':');
        const QString b2 = LoadStrW(QStringLiteral("IDS_CUSTOMER_BUTTON_2_CAPTION")) + QLatin1Char(':');
        labCustom1Cap->setText(b1);
        labOrigCustom1Cap->setText(b1);
        labCustom2Cap->setText(b2);
        labOrigCustom2Cap->setText(b2);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainTrGeneralW.LoadInternationalStrings exception: ") + What(e));
    }
}

// The callback lets the list helper load the fields for a node through the same routine that a
// focus change uses.
void TfrmMainTrGeneralW::LoadFields() { L.Fill([this](PVirtualNode n) { vtTrWFocusChanged(n); }); }

// The list passed in is ignored; L receives only the routine name for its log.
void TfrmMainTrGeneralW::AssignRevisionComboItems(const QStringList &)
{
    L.AssignRevisionComboItems(QStringLiteral("TfrmMainTrGeneralW.AssignRevisionComboItems"));
}

// Loads the fields from the row of the focused window. Nothing happens while the list is not
// ready, without a node, or when the node is already the loaded one.
void TfrmMainTrGeneralW::vtTrWFocusChanged(VirtualNode *node)
{
    try {
        if (!L.Ready() || !node || !vtTrW->FocusedNode())
            return;
        const TPageNodeData *rec = L.Record(node);
        // The order matters: the cheap ID comparison comes first, and the dataset is positioned
        // only when another window really has to be loaded.
        if (!rec || rec->TableID == L.LoadedID || !L.Synch())
            return;
        DataSet &ds = *L.Data();
        LogMessage(QStringLiteral("vtTrWFocusChanged: Loading Window ") + TrQuoted(ds.FieldByName(u"Name").AsString()));
        L.LoadedID = ds.FieldByName(u"ID").AsInteger();
        // The fields do not have the keyboard focus now, so their change events save nothing.
        fldTrWTitle->setText(ds.FieldByName(u"TranslatedTitle").AsString());
        fldTrWTitleOriginal->setText(ds.FieldByName(u"OriginalTitle").AsString());
        fldTrWB1->setText(ds.FieldByName(u"TranslatedHJump1Caption").AsString());
        fldTrWB1Original->setText(ds.FieldByName(u"OriginalHJump1Caption").AsString());
        fldTrWB2->setText(ds.FieldByName(u"TranslatedHJump2Caption").AsString());
        fldTrWB2Original->setText(ds.FieldByName(u"OriginalHJump2Caption").AsString());
        L.SetRevision(ds.FieldByName(u"TrRevision").AsString());
        L.ShowStatus(ds.FieldByName(u"StatusIndex").AsInteger());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("treeTrWAfterSelectionChange exception: ") + What(e));
    }
}

// Tells whether an edit may reach the database. The tests run left to right, so the data module
// and the dataset are checked for null before they are used, and an empty or unfocused list
// refuses the write.
bool TfrmMainTrGeneralW::MayWrite() const
{
    Tdm *d = L.Host.DataModule();
    DataSet *ds = L.Data();
    return !L.Host.Closing() && d && d->db.Connected() && L.Host.TrReady() && ds && ds->Active() &&
           vtTrW->TotalCount() > 0 && vtTrW->FocusedNode();
}

// Common save path of the three text fields; column names the target and routine only serves the
// log. For example, changing the title from "Main" to "Haupt" in a row with StatusIndex 0 posts
// the title and the chosen revision, then marks the window amber, status 1. With StatusIndex 1 or
// 2 the status stays as it is.
void TfrmMainTrGeneralW::FieldChange(QLineEdit *field, const QString &column, const QString &routine)
{
    try {
        // Synch comes last, so the dataset is not moved for a change made by code or at a time
        // when writing is not allowed.
        if (!field->hasFocus() || !MayWrite() || !L.Synch())
            return;
        DataSet &ds = *L.Data();
        if (field->text() != ds.FieldByName(column).AsString()) {
            LogMessage(QStringLiteral("Saving Tr Window changes: ") + fldTrWTitle->text());
            TTrListPage::EditRow(ds);
            // Each text edit also stamps the row with the revision now shown in the box, even if
            // the user did not touch the box.
            const QString revision = L.Revision();
            ds.FieldByName(column).SetAsString(field->text());
            ds.FieldByName(u"TrRevision").SetAsString(revision);
            ds.Post();
            // The list node keeps its own copy of the revision, so it has to follow the posted
            // row.
            L.UpdateFocused([&](TPageNodeData &r) { r.TrRevision = revision; });
        }
        if (ds.FieldByName(u"StatusIndex").AsInteger() == 0)
            btnTrWStatusAmberClick();
    } catch (const std::exception &e) {
        const QString line = QStringLiteral("TfrmMainTrGeneralW.") + routine + QStringLiteral(" exception: ") + What(e);
        LogOptionalMessage(line);
        LogMessage(line);
    }
}

// Writes the chosen revision without comparing it to the stored one and without touching the
// status or the texts.
void TfrmMainTrGeneralW::fldRevisionWSelect()
{
    try {
        if (!MayWrite() || !L.Synch())
            return;
        DataSet &ds = *L.Data();
        LogMessage(QStringLiteral("Saving Tr Window changes: ") + fldTrWTitle->text());
        const QString revision = L.Revision();
        TTrListPage::EditRow(ds);
        ds.FieldByName(u"TrRevision").SetAsString(revision);
        ds.Post();
        L.UpdateFocused([&](TPageNodeData &r) { r.TrRevision = revision; });
    } catch (const std::exception &e) {
        const QString line = QStringLiteral("TfrmMainTrGeneralW.fldRevisionWChange exception: ") + What(e);
        LogOptionalMessage(line);
        LogMessage(line);
    }
}

// Turns off the scroll step of the shared status routine. No save step is needed here, since the
// texts are already posted as they change.
void TfrmMainTrGeneralW::StatusClick(int status)
{
    TTrListPage::StatusSteps steps;
    steps.Scroll = false;
    L.StatusClick(status, steps);
}

void TfrmMainTrGeneralW::popTrTPrintTranslationListClick()
{
    L.Print(fldRevisionW, QStringLiteral("popTrTPrintTranslationListClick"));
}

// The helper picks the next or previous node; the callback then fills the fields for it.
void TfrmMainTrGeneralW::MoveToNeighbour(bool forward)
{
    L.MoveToNeighbour(forward, [this](PVirtualNode n) { vtTrWFocusChanged(n); });
}

} // namespace qv
