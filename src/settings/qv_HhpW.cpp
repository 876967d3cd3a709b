/*
 * Builds and runs the page that edits HTML Help window definitions: a window list with a title
 * field above three tabs for layout, buttons, and files and options. The constructor creates the
 * controls, connects them and then lets FormCreate translate the captions and bring the simulated
 * button bar into line with the check boxes. Window data is not read or written here directly: the
 * handlers ask the owning dialog to save one window's properties and load another's. The name of
 * the window being edited is shared through WS_CURRENT_WINDOW, so handlers that switch windows
 * save under that name before they load. Without a dialog the page still builds, with its English
 * captions, but adding, deleting and switching windows do nothing.
 */
#include "settings/qv_HhpW.h"

#include "common/KxIni.h"
#include "common/qv_ColorBox.h"
#include "common/qv_Colors.h"
#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "settings/qv_HHP.h"
#include "settings/qv_HhpG.h"
#include "settings/qv_OptionsShared.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {
// The caption passes through QLatin1String, so only Latin-1 text may be given here; translated
// captions are set later as QString by LoadInternationalStrings.
QCheckBox *Box(QWidget *parent, const char *name, const char *caption)
{
    return Named(new QCheckBox(QLatin1String(caption), parent), name);
}

QLabel *Label(QWidget *parent, const char *name, const char *caption)
{
    return Named(new QLabel(QLatin1String(caption), parent), name);
}

// The button gets no signal here; the constructor connects each pick button to its own handler
// once all tabs exist.
QToolButton *PickButton(QWidget *parent, const char *name)
{
    auto *b = Named(new QToolButton(parent), name);
    b->setText(QStringLiteral("..."));
    return b;
}

// The grey of a custom button's boxes while its heading box is clear.
constexpr TColor kUnusedBoxColor = 14540253; // hex DDDDDD

} // namespace

// The order matters: pcWindows must exist before the three Build methods add their tabs to it,
// those methods create the senders that are connected next, and FormCreate comes last because it
// touches controls on every tab. The dialog may be null; it is kept as a plain pointer, while the
// owner becomes the Qt parent.
TfrmHhpW::TfrmHhpW(TfrmHHP *dialog, QWidget *owner) : QWidget(owner), m_dialog(dialog)
{
    setObjectName(QStringLiteral("frmHhpW"));
    // An exception while building is logged and goes no further, so the constructor still
    // completes and the caller gets a page object either way.
    try {
        pnlHhpW = Named(new QWidget(this), "pnlHhpW");
        auto *v = new QVBoxLayout(pnlHhpW);
        auto *top = new QGridLayout;
        cmbWindows = Named(new QComboBox(pnlHhpW), "cmbWindows");
        cmbWindows->setMinimumWidth(160);
        btnAddWindow = Named(new QToolButton(pnlHhpW), "btnAddWindow");
        btnAddWindow->setText(QStringLiteral("+"));
        btnAddWindow->setToolTip(QStringLiteral("Add Window"));
        btnDeleteWindow = Named(new QToolButton(pnlHhpW), "btnDeleteWindow");
        btnDeleteWindow->setText(QStringLiteral("-"));
        btnDeleteWindow->setToolTip(QStringLiteral("Delete Window"));
        labWindowName = Label(pnlHhpW, "labWindowName", "Window Name:");
        labTitle = Label(pnlHhpW, "labTitle", "Title:");
        fldWindowTitle = Named(new QLineEdit(pnlHhpW), "fldWindowTitle");
        auto *nameRow = new QHBoxLayout;
        nameRow->addWidget(cmbWindows);
        nameRow->addWidget(btnAddWindow);
        nameRow->addWidget(btnDeleteWindow);
        nameRow->addStretch(1);
        top->addWidget(labWindowName, 0, 0);
        top->addLayout(nameRow, 0, 1);
        top->addWidget(labTitle, 1, 0);
        top->addWidget(fldWindowTitle, 1, 1);
        top->setColumnStretch(1, 1);
        v->addLayout(top);

        pcWindows = Named(new QTabWidget(pnlHhpW), "pcWindows");
        v->addWidget(pcWindows, 1);
        BuildLayoutTab();
        BuildButtonsTab();
        BuildFilesAndOptionsTab();

        // The signal activated fires only when the user picks an entry, not when code changes the
        // selection, so refilling or selecting in the list does not start a save and load of its
        // own. It also fires when the same entry is picked again.
        connect(cmbWindows, qOverload<int>(&QComboBox::activated), this, &TfrmHhpW::cmbWindowsChange);
        connect(btnAddWindow, &QToolButton::clicked, this, &TfrmHhpW::btnAddWindowClick);
        connect(btnDeleteWindow, &QToolButton::clicked, this, &TfrmHhpW::btnDeleteWindowClick);
        // The colour boxes report through a callback member instead of a Qt signal. The lambdas
        // capture this, which holds because the boxes are descendants of this page and are
        // destroyed with it.
        cobNonscroll->OnChange = [this] { cobNonscrollChange(); };
        cobScroll->OnChange = [this] { cobScrollChange(); };
        // Toggled, not clicked: a window loaded into the boxes updates the bar as well.
        for (QCheckBox *b : ClickBoxes())
            connect(b, &QCheckBox::toggled, this, &TfrmHhpW::btnWHideClick);
        connect(btnHomeUrl, &QToolButton::clicked, this, &TfrmHhpW::fldHomeUrlButtonClick);
        connect(btnButton1Url, &QToolButton::clicked, this, &TfrmHhpW::fldButton1UrlButtonClick);
        connect(btnButton2Url, &QToolButton::clicked, this, &TfrmHhpW::fldButton2UrlButtonClick);
        connect(btnWinDefaultTopic, &QToolButton::clicked, this, &TfrmHhpW::fldWinDefaultTopicButtonClick);
        // Must stay after the connections and the tab building: it ends in a refresh that reads
        // the check boxes and dereferences the simulated buttons and text boxes.
        FormCreate();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Create exception: ") + What(e));
    }
}

// Fills the first tab with four groups in a two by two grid. It expects pcWindows to exist and
// creates the colour boxes whose callbacks the constructor sets afterwards.
void TfrmHhpW::BuildLayoutTab()
{
    // Created without a parent; addTab at the end of the method hands the page to the tab widget,
    // which then owns it. The other two tab pages are built the same way.
    tsLayout = Named(new QWidget, "tsLayout");
    auto *g = new QGridLayout(tsLayout);
    grpCoordinates = Named(new QGroupBox(QStringLiteral("Window Co-ordinates"), tsLayout), "grpCoordinates");
    auto *f = new QFormLayout(grpCoordinates);
    // Takes the member pointers by reference and assigns them, so one call creates both the number
    // box and its label and places them as one form row.
    auto spin = [&](QSpinBox *&s, const char *name, QLabel *&label, const char *labelName, const char *caption) {
        s = Named(new QSpinBox(grpCoordinates), name);
        // QSpinBox clamps whatever it is given to this range: a value of 1280 set from code would
        // be shown and read back as 1024, and a negative one as 0.
        s->setRange(0, 1024);
        label = Label(grpCoordinates, labelName, caption);
        f->addRow(label, s);
    };
    spin(fldLeft, "fldLeft", labLeft, "labLeft", "Left:");
    spin(fldTop, "fldTop", labTop, "labTop", "Top:");
    spin(fldWidth, "fldWidth", labWidth, "labWidth", "Width:");
    spin(fldHeight, "fldHeight", labHeight, "labHeight", "Height:");
    g->addWidget(grpCoordinates, 0, 0);

    grpColors = Named(new QGroupBox(QStringLiteral("Background Colors"), tsLayout), "grpColors");
    auto *c = new QGridLayout(grpColors);
    cobNonscroll = Named(new TColorBox(grpColors), "cobNonscroll");
    cobScroll = Named(new TColorBox(grpColors), "cobScroll");
    pnlNonscroll = Named(new QWidget(grpColors), "pnlNonscroll");
    pnlScroll = Named(new QWidget(grpColors), "pnlScroll");
    pnlNonscroll->setMinimumSize(80, 16);
    pnlScroll->setMinimumSize(80, 40);
    // A plain child widget does not paint its own background by default, so without auto fill a
    // palette colour given to the sample panels would stay invisible.
    pnlNonscroll->setAutoFillBackground(true);
    pnlScroll->setAutoFillBackground(true);
    labNonscroll = Label(grpColors, "labNonscroll", "Header (Nonscroll Region)");
    labScroll = Label(grpColors, "labScroll", "Topic Text (Scroll Region)");
    c->addWidget(labNonscroll, 0, 0);
    c->addWidget(cobNonscroll, 1, 0);
    c->addWidget(labScroll, 2, 0);
    c->addWidget(cobScroll, 3, 0);
    // The two samples stacked as the window shows them: the header above the topic text.
    c->addWidget(pnlNonscroll, 0, 1, 2, 1);
    // Starts at row 2 in column 1 and spans two rows, so the sample stands beside the scroll label
    // and its colour box in rows 2 and 3.
    c->addWidget(pnlScroll, 2, 1, 2, 1);
    c->setColumnStretch(1, 1);
    g->addWidget(grpColors, 0, 1);

    grpNavigation = Named(new QGroupBox(QStringLiteral("Navigation Pane"), tsLayout), "grpNavigation");
    auto *n = new QVBoxLayout(grpNavigation);
    auto *w = new QHBoxLayout;
    fldContentsWidth = Named(new QSpinBox(grpNavigation), "fldContentsWidth");
    // The range is wider than that of the window co-ordinates: a pane width of 1500 is kept here,
    // whereas the window width box would cut it to 1024.
    fldContentsWidth->setRange(0, 10000);
    labContentsWidth = Label(grpNavigation, "labContentsWidth", "Width:");
    w->addWidget(labContentsWidth);
    w->addWidget(fldContentsWidth);
    w->addStretch(1);
    n->addLayout(w);
    xbxShowButtonBarAndContents = Box(grpNavigation, "xbxShowButtonBarAndContents", "Show button bar and Contents");
    xbxOpenWithContentsClosed = Box(grpNavigation, "xbxOpenWithContentsClosed", "Open with Contents Closed");
    xbxAutoShowHide = Box(grpNavigation, "xbxAutoShowHide", "Auto Show/Hide Contents");
    xbxSynchContentsAndTopics = Box(grpNavigation, "xbxSynchContentsAndTopics", "Synchronize Contents and Topics");
    xbxStorePosition = Box(grpNavigation, "xbxStorePosition", "Store Window Position in Registry");
    for (QCheckBox *b : {xbxShowButtonBarAndContents, xbxOpenWithContentsClosed, xbxAutoShowHide, xbxSynchContentsAndTopics,
                         xbxStorePosition})
        n->addWidget(b);
    g->addWidget(grpNavigation, 1, 0);

    grpTabs = Named(new QGroupBox(QStringLiteral("Visible Tabs"), tsLayout), "grpTabs");
    auto *t = new QVBoxLayout(grpTabs);
    xbxSearchTab = Box(grpTabs, "xbxSearchTab", "Search Tab");
    xbxAdvancedSearch = Box(grpTabs, "xbxAdvancedSearch", "Advanced Search");
    xbxFavoritesTab = Box(grpTabs, "xbxFavoritesTab", "Favorites Tab");
    xbxIndexTab = Box(grpTabs, "xbxIndexTab", "Index Tab");
    for (QCheckBox *b : {xbxSearchTab, xbxAdvancedSearch, xbxFavoritesTab, xbxIndexTab})
        t->addWidget(b);
    auto *d = new QHBoxLayout;
    cmbDefaultTab = Named(new QComboBox(grpTabs), "cmbDefaultTab");
    labDefaultTab = Label(grpTabs, "labDefaultTab", "Default Tab:");
    d->addWidget(labDefaultTab);
    d->addWidget(cmbDefaultTab, 1);
    t->addLayout(d);
    g->addWidget(grpTabs, 1, 1);
    // Row 2 holds nothing and takes all spare height, which keeps the groups at the top when the
    // dialog grows.
    g->setRowStretch(2, 1);
    pcWindows->addTab(tsLayout, QStringLiteral("Layout"));
}

// Fills the second tab: the simulated bar on top, the check boxes for the standard buttons in the
// middle, and below them the three heading boxes with their text boxes. The bar is only a picture
// of the result; its buttons are not connected to anything and follow the check boxes through
// btnWHideClick.
void TfrmHhpW::BuildButtonsTab()
{
    tsButtons = Named(new QWidget, "tsButtons");
    auto *v = new QVBoxLayout(tsButtons);

    grpSimulatedBar = Named(new QGroupBox(QStringLiteral("Button Bar"), tsButtons), "grpSimulatedBar");
    auto *bar = new QHBoxLayout(grpSimulatedBar);
    bar->setSpacing(1);
    // Each entry holds the address of a member pointer, so the loop can create the button and
    // store it in the member. The order of the entries is the order from left to right on the bar.
    const std::pair<QToolButton **, std::pair<const char *, const char *>> sims[] = {
        {&sbHide, {"sbHide", "Hide"}},       {&sbLocate, {"sbLocate", "Locate"}},   {&sbBack, {"sbBack", "Back"}},
        {&sbForward, {"sbForward", "Forward"}}, {&sbStop, {"sbStop", "Stop"}},     {&sbHome, {"sbHome", "Home"}},
        {&sbRefresh, {"sbRefresh", "Refresh"}}, {&sbFont, {"sbFont", "Font"}},     {&sbPrint, {"sbPrint", "Print"}},
        {&sbOptions, {"sbOptions", "Options"}}, {&sbJump1, {"sbJump1", "Jump1"}}, {&sbJump2, {"sbJump2", "Jump2"}}};
    for (const auto &[button, names] : sims) {
        *button = Named(new QToolButton(grpSimulatedBar), names.first);
        (*button)->setText(QLatin1String(names.second));
        (*button)->setMinimumWidth(48);
        bar->addWidget(*button);
    }
    // The stretch takes the free width, so when buttons are hidden the remaining ones close up to
    // the left instead of spreading out.
    bar->addStretch(1);
    v->addWidget(grpSimulatedBar);

    auto *boxes = new QGridLayout;
    // Home and the two custom buttons are left out of this table because their check boxes are the
    // headings created further down.
    const std::pair<QCheckBox **, std::pair<const char *, const char *>> buttons[] = {
        {&btnWHide, {"btnWHide", "Hide/Show"}},    {&btnWLocate, {"btnWLocate", "Locate"}},
        {&btnWBack, {"btnWBack", "Back"}},         {&btnWForward, {"btnWForward", "Forward"}},
        {&btnWStop, {"btnWStop", "Stop"}},         {&btnWRefresh, {"btnWRefresh", "Refresh"}},
        {&btnWFont, {"btnWFont", "Font"}},         {&btnWPrint, {"btnWPrint", "Print"}},
        {&btnWOptions, {"btnWOptions", "Options"}}};
    int i = 0;
    for (const auto &[box, names] : buttons) {
        *box = Box(tsButtons, names.first, names.second);
        // Three boxes to a row, filled from left to right: Stop has index 4, so it lands in row 4
        // / 3 = 1 and column 4 % 3 = 1. The nine entries make three full rows.
        boxes->addWidget(*box, i / 3, i % 3);
        ++i;
    }
    v->addLayout(boxes);

    // Each heading box with its text boxes below it: labels 92 wide, boxes 232 wide from 95.
    auto heading = [&](QCheckBox *&box, const char *name, const char *caption) {
        box = Box(tsButtons, name, caption);
        v->addSpacing(6);
        v->addWidget(box);
    };
    // Creates a label and a text box into the members passed by reference. The pick button is
    // passed by value, so it must be created before the call; a null pointer leaves it out, as for
    // the caption rows. The indent is extra space to the left of the label.
    auto row = [&](QLabel *&label, const char *labelName, const char *caption, QLineEdit *&edit, const char *editName,
                   QToolButton *pick, int indent) {
        auto *h = new QHBoxLayout;
        h->setSpacing(3);
        h->addSpacing(indent);
        label = Label(tsButtons, labelName, caption);
        label->setFixedWidth(92);
        edit = Named(new QLineEdit(tsButtons), editName);
        edit->setFixedWidth(232);
        h->addWidget(label);
        h->addWidget(edit);
        if (pick)
            h->addWidget(pick);
        // Keeps the fixed-width label and text box at the left edge when the tab is wider than
        // they need.
        h->addStretch(1);
        v->addLayout(h);
    };
    heading(grpHome, "grpHome", "Home Button");
    // Created before the row call that places it, since row receives the pointer's value at that
    // moment.
    btnHomeUrl = PickButton(tsButtons, "btnHomeUrl");
    row(labHomeUrl, "labHomeUrl", "Topic / URL:", fldHomeUrl, "fldHomeUrl", btnHomeUrl, 0);
    heading(grpButton1, "grpButton1", "Custom Button 1");
    row(labButton1Caption, "labButton1Caption", "Caption:", fldButton1Caption, "fldButton1Caption", nullptr, 0);
    btnButton1Url = PickButton(tsButtons, "btnButton1Url");
    row(labButton1Url, "labButton1Url", "Topic / URL:", fldButton1Url, "fldButton1Url", btnButton1Url, 0);
    heading(grpButton2, "grpButton2", "Custom Button 2");
    row(labButton2Caption, "labButton2Caption", "Caption:", fldButton2Caption, "fldButton2Caption", nullptr, 0);
    btnButton2Url = PickButton(tsButtons, "btnButton2Url");
    row(labButton2Url, "labButton2Url", "Topic / URL:", fldButton2Url, "fldButton2Url", btnButton2Url, 0);
    v->addStretch(1);
    pcWindows->addTab(tsButtons, QStringLiteral("Buttons"));
}

// Fills the third tab from tables of check boxes, one table per group, and adds the group with the
// file names. The groups are created first and placed in the grid at the end, because two of them
// share one column layout.
void TfrmHhpW::BuildFilesAndOptionsTab()
{
    tsFilesAndOptions = Named(new QWidget, "tsFilesAndOptions");
    auto *g = new QGridLayout(tsFilesAndOptions);
    using Entry = std::pair<QCheckBox **, std::pair<const char *, const char *>>;
    // Creates the group box, then each check box in it, storing every pointer through the address
    // given in its entry. The number of columns must not be zero, as it is used as a divisor.
    auto group = [&](QGroupBox *&grp, const char *name, const char *caption, std::initializer_list<Entry> entries,
                     int columns) {
        grp = Named(new QGroupBox(QLatin1String(caption), tsFilesAndOptions), name);
        auto *l = new QGridLayout(grp);
        int i = 0;
        for (const auto &[box, names] : entries) {
            *box = Box(grp, names.first, names.second);
            // With two columns, Client Edge at index 5 of the frame styles goes to row 5 / 2 = 2,
            // column 5 % 2 = 1. With one column the index is simply the row.
            l->addWidget(*box, i / columns, i % columns);
            ++i;
        }
    };
    group(grpFrameStyle, "grpFrameStyle", "Window Frame and Style",
          {{&xbxWSToolWindow, {"xbxWSToolWindow", "Tool Window"}}, {&xbxWSDialogFrame, {"xbxWSDialogFrame", "Dialog Frame"}},
           {&xbxWSPopup, {"xbxWSPopup", "Popup"}}, {&xbxWSThickFrame, {"xbxWSThickFrame", "Thick Frame"}},
           {&xbxWSBorder, {"xbxWSBorder", "Border"}}, {&xbxWSClientEdge, {"xbxWSClientEdge", "Client Edge"}},
           {&xbxWSStaticEdge, {"xbxWSStaticEdge", "Static Edge"}}, {&xbxWSHScroll, {"xbxWSHScroll", "Horizontal Scroll"}},
           {&xbxWSVScroll, {"xbxWSVScroll", "Vertical Scroll"}}, {&xbxWSTransparent, {"xbxWSTransparent", "Transparent"}},
           {&xbxWSMaxBox, {"xbxWSMaxBox", "Maximize Box"}}, {&xbxWSMinBox, {"xbxWSMinBox", "Minimize Box"}},
           {&xbxWSSystemBox, {"xbxWSSystemBox", "System Menu"}}, {&xbxWSVisible, {"xbxWSVisible", "Visible"}}},
          2);
    group(grpBehavior, "grpBehavior", "Behavior",
          {{&xbxWSOpenMinimized, {"xbxWSOpenMinimized", "Open Minimized"}},
           {&xbxWSOpenMaximized, {"xbxWSOpenMaximized", "Open Maximized"}}, {&xbxWSTopmost, {"xbxWSTopmost", "Topmost"}}},
          1);
    group(grpInternational, "grpInternational", "International Options",
          {{&xbxWSLeftScrollBar, {"xbxWSLeftScrollBar", "Left Scroll Bar"}},
           {&xbxWSRTLReadingOrder, {"xbxWSRTLReadingOrder", "Right-to-Left Reading Order"}},
           {&xbxWSRightAlignedText, {"xbxWSRightAlignedText", "Right-aligned Text"}}},
          1);
    group(grpAdvanced, "grpAdvanced", "Advanced",
          {{&xbxWSNoParentModify, {"xbxWSNoParentModify", "No Parent Modify"}},
           {&xbxWSAcceptFiles, {"xbxWSAcceptFiles", "Accept Files"}},
           {&xbxWSContextHelp, {"xbxWSContextHelp", "Context Help"}}, {&xbxWSDisabled, {"xbxWSDisabled", "Disabled"}},
           {&xbxWSControlParentWindow, {"xbxWSControlParentWindow", "Control Parent Window"}},
           {&xbxWSChildWindow, {"xbxWSChildWindow", "Child Window"}},
           {&xbxWSClipChildWindows, {"xbxWSClipChildWindows", "Clip Child Windows"}},
           {&xbxWSClipSiblingWindows, {"xbxWSClipSiblingWindows", "Clip Sibling Windows"}}},
          2);
    grpFiles = Named(new QGroupBox(QStringLiteral("Files"), tsFilesAndOptions), "grpFiles");
    auto *files = new QFormLayout(grpFiles);
    // Long captions (most languages) put the box under its label rather than squeeze it.
    files->setRowWrapPolicy(QFormLayout::WrapLongRows);
    fldWinDefaultTopic = Named(new QLineEdit(grpFiles), "fldWinDefaultTopic");
    btnWinDefaultTopic = PickButton(grpFiles, "btnWinDefaultTopic");
    fldWinContents = Named(new QLineEdit(grpFiles), "fldWinContents");
    fldWinIndex = Named(new QLineEdit(grpFiles), "fldWinIndex");
    for (QLineEdit *e : {fldWinDefaultTopic, fldWinContents, fldWinIndex})
        e->setMinimumWidth(160);
    labWinDefaultTopic = Label(grpFiles, "labWinDefaultTopic", "Default Topic:");
    labWinContents = Label(grpFiles, "labWinContents", "Contents File Name:");
    labWinIndex = Label(grpFiles, "labWinIndex", "Index File Name:");
    // The text box and its pick button are joined in a layout of their own because a form row has
    // room for just one field; the stretch factor gives the spare width to the text box.
    auto *topicRow = new QHBoxLayout;
    topicRow->setSpacing(2);
    topicRow->addWidget(fldWinDefaultTopic, 1);
    topicRow->addWidget(btnWinDefaultTopic);
    files->addRow(labWinDefaultTopic, topicRow);
    files->addRow(labWinContents, fldWinContents);
    files->addRow(labWinIndex, fldWinIndex);

    // Behavior and International Options are short, so they are stacked in one grid cell beside
    // the tall frame style group; the stretch below them keeps both at the top.
    auto *right = new QVBoxLayout;
    right->addWidget(grpBehavior);
    right->addWidget(grpInternational);
    right->addStretch(1);
    g->addWidget(grpFrameStyle, 0, 0);
    g->addLayout(right, 0, 1);
    g->addWidget(grpAdvanced, 1, 0);
    g->addWidget(grpFiles, 1, 1);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    g->setRowStretch(2, 1);
    pcWindows->addTab(tsFilesAndOptions, QStringLiteral("Files and Options"));
}

// The boxes whose toggling runs btnWHideClick. That method reads only twelve of them, the nine
// standard buttons and the three headings; for the window style boxes a toggle just applies the
// same state again. The member pointers are copied at the time of the call, so the tabs must
// already be built.
QList<QCheckBox *> TfrmHhpW::ClickBoxes() const
{
    return {grpHome, grpButton1, grpButton2, btnWHide, btnWLocate, btnWBack, btnWForward, btnWStop, btnWRefresh,
            btnWFont, btnWPrint, btnWOptions, xbxWSToolWindow, xbxWSDialogFrame, xbxWSPopup, xbxWSThickFrame,
            xbxWSBorder, xbxWSClientEdge, xbxWSStaticEdge, xbxWSHScroll, xbxWSVScroll, xbxWSTransparent, xbxWSMaxBox,
            xbxWSMinBox, xbxWSSystemBox, xbxWSVisible, xbxWSOpenMinimized, xbxWSOpenMaximized, xbxWSTopmost,
            xbxWSLeftScrollBar, xbxWSRTLReadingOrder, xbxWSRightAlignedText, xbxWSNoParentModify, xbxWSAcceptFiles,
            xbxWSContextHelp, xbxWSDisabled, xbxWSControlParentWindow, xbxWSChildWindow, xbxWSClipChildWindows,
            xbxWSClipSiblingWindows};
}

// Translation comes before the first refresh of the bar. The busy cursor is a local object whose
// lifetime covers the whole method.
void TfrmHhpW::FormCreate()
{
    BusyCursor busy;
    ProcessMessages();
    LoadInternationalStrings();
    // Needed once by hand: toggled fires only on a change, and the boxes start out clear, so
    // without this call the bar would show every button although no box is checked.
    btnWHideClick();
}

// Replaces the English captions set while building with those of the UI language. For English the
// built-in captions stay as they are, and only the width adjustment at the end is done.
void TfrmHhpW::LoadInternationalStrings()
{
    const TIniSettings *ini = m_dialog ? m_dialog->Host().kxIni : nullptr;
    // No settings, an empty language and the name English in any letter case all count as English.
    // A null dialog gives null settings and so ends up here too.
    const bool english = !ini || ini->Language.isEmpty() || ini->Language.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0;
    if (!english) {
        auto key = [](const char *k) { return LoadStrW(QLatin1String(k)); };
        // For texts stored without the colon their label needs: a text of "Title" becomes
        // "Title:".
        auto colon = [&key](const char *k) { return key(k) + QLatin1Char(':'); };
        labWindowName->setText(colon("IDS_WINDOW_NAME"));
        labTitle->setText(colon("IDS_TITLE"));
        btnAddWindow->setToolTip(key("IDS_ADD_WINDOW"));
        btnDeleteWindow->setToolTip(key("IDS_DELETE_WINDOW"));
        // The tab is found through its page widget and not by a fixed number, so the captions stay
        // right if the order of the tabs changes.
        pcWindows->setTabText(pcWindows->indexOf(tsLayout), key("IDS_LAYOUT"));
        pcWindows->setTabText(pcWindows->indexOf(tsButtons), key("IDS_BUTTONS"));
        pcWindows->setTabText(pcWindows->indexOf(tsFilesAndOptions), key("IDS_FILES_AND_OPTIONS"));
        const std::pair<QGroupBox *, const char *> groups[] = {
            {grpCoordinates, "IDS_WINDOWS_COORDINATES"}, {grpColors, "IDS_BACK_COLORS"},
            {grpNavigation, "IDS_NAVIGATION_PANE"},      {grpTabs, "IDS_VISIBLE_TABS"},
            {grpSimulatedBar, "IDS_SIMULATED_BAR"},      {grpFrameStyle, "IDS_WINDOW_FRAME_STYLE"},
            {grpBehavior, "IDS_BEHAVIOR"},               {grpInternational, "IDS_INTERNATIONAL_OPTIONS"},
            {grpAdvanced, "IDS_ADVANCED"},               {grpFiles, "IDS_FILES"}};
        // Keys and controls are paired in the table above, so a new group needs one more entry
        // there; one that is left out keeps its English title.
        for (const auto &[g, k] : groups)
            g->setTitle(key(k));
        labNonscroll->setText(key("IDS_DUP_NONSCROLL_ABOVE_HT"));
        labScroll->setText(key("IDS_HELP_TEXT"));
        const std::pair<QLabel *, const char *> colonLabels[] = {{labLeft, "IDS_LEFT"},   {labTop, "IDS_TOP"},
                                                                 {labWidth, "IDS_WIDTH"}, {labHeight, "IDS_HEIGHT"},
                                                                 {labContentsWidth, "IDS_WIDTH"}};
        for (const auto &[l, k] : colonLabels)
            l->setText(colon(k));
        const std::pair<QCheckBox *, const char *> boxes[] = {
            {xbxShowButtonBarAndContents, "IDS_SHOW_BUTTON_BAR_CONTENTS"},
            {xbxOpenWithContentsClosed, "IDS_OPEN_CONTENTS_CLOSED"},
            {xbxAutoShowHide, "IDS_AUTO_SHOW_HIDE_CONTENTS"},
            {xbxSynchContentsAndTopics, "IDS_SYNCH_CONTENTS_TOPICS"},
            {xbxStorePosition, "IDS_STORE_WINDOWS_POSITION"},
            {xbxSearchTab, "IDS_SEARCH_TAB"},
            {xbxAdvancedSearch, "IDS_ADV_SEARCH"},
            {xbxFavoritesTab, "IDS_FAVORITES_TAB"},
            {xbxWSToolWindow, "IDS_TOOL_WINDOW"},
            {xbxWSDialogFrame, "IDS_DIALOG_FRAME"},
            {xbxWSPopup, "IDS_POPUP"},
            {xbxWSThickFrame, "IDS_THICK_FRAME"},
            {xbxWSBorder, "IDS_BORDER"},
            {xbxWSClientEdge, "IDS_CLIENT_EDGE"},
            {xbxWSStaticEdge, "IDS_STATIC_EDGE"},
            {xbxWSHScroll, "IDS_HORIZONTAL_SCROLL"},
            {xbxWSVScroll, "IDS_VERTICAL_SCROLL"},
            {xbxWSTransparent, "IDS_TRANSPARENT"},
            {xbxWSMaxBox, "IDS_MAXIMIZE_BOX"},
            {xbxWSMinBox, "IDS_MINIMIZE_BOX"},
            {xbxWSSystemBox, "IDS_SYSTEM_MENU"},
            {xbxWSVisible, "IDS_VISIBLE"},
            {xbxWSOpenMinimized, "IDS_OPEN_MINIMIZED"},
            {xbxWSOpenMaximized, "IDS_OPEN_MAXIMIZED"},
            {xbxWSTopmost, "IDS_TOPMOST"},
            {xbxWSLeftScrollBar, "IDS_LEFT_SCROLL_BAR"},
            {xbxWSRTLReadingOrder, "IDS_R2L_READING_ORDER"},
            {xbxWSRightAlignedText, "IDS_RIGHT_ALIGNED_TEXT"},
            {xbxWSNoParentModify, "IDS_NO_PARENT_MODIFY"},
            {xbxWSAcceptFiles, "IDS_ACCEPT_FILES"},
            {xbxWSContextHelp, "IDS_CONTEXT_HELP"},
            {xbxWSDisabled, "IDS_DISABLED"},
            {xbxWSClipSiblingWindows, "IDS_CLIP_SIBLING_WINDOWS"},
            {xbxWSClipChildWindows, "IDS_CLIP_CHILD_WINDOWS"},
            {xbxWSChildWindow, "IDS_CHILD_WINDOW"},
            {xbxWSControlParentWindow, "IDS_CONTROL_PARENT_WINDOW"},
            {btnWHide, "IDS_HIDE_SHOW"},
            {btnWLocate, "IDS_LOCATE"},
            {btnWBack, "IDS_BACK"},
            {btnWForward, "IDS_FORWARD"},
            {btnWStop, "IDS_STOP"},
            {btnWRefresh, "IDS_REFRESH"},
            {btnWFont, "IDS_FONT"},
            {btnWPrint, "IDS_PRINT"},
            {btnWOptions, "IDS_OPTIONS"},
            {grpHome, "IDS_HOME_BUTTON"}};
        for (const auto &[b, k] : boxes)
            b->setText(key(k));
        // Only the current language's own text; English has no say here.
        QString indexTab = UIStrings ? LookupUIText(*UIStrings, QStringLiteral("IDS_INDEX_TAB")) : QString();
        // A missing string table and a missing or empty entry both give an empty string, and then
        // the English caption is set.
        xbxIndexTab->setText(indexTab.isEmpty() ? QStringLiteral("Index Tab") : indexTab);
        labDefaultTab->setText(key("IDS_DEFAULT_TAB"));
        labWinDefaultTopic->setText(key("IDS_DEFAULT_TOPIC"));
        labWinContents->setText(key("IDS_CONTENTS_FILENAME"));
        labWinIndex->setText(key("IDS_INDEX_FILENAME"));
        // The two jump buttons are not in this table because both use the same text and need a
        // number added to tell them apart.
        const std::pair<QToolButton *, const char *> sims[] = {
            {sbHide, "IDS_HIDE"},       {sbLocate, "IDS_LOCATE"}, {sbBack, "IDS_BACK"},   {sbForward, "IDS_FORWARD"},
            {sbStop, "IDS_STOP"},       {sbHome, "IDS_HOME"},     {sbRefresh, "IDS_REFRESH"}, {sbFont, "IDS_FONT"},
            {sbPrint, "IDS_PRINT"},     {sbOptions, "IDS_OPTIONS"}};
        for (const auto &[b, k] : sims)
            b->setText(key(k));
        // The digit follows directly to keep the small button short, as in Jump1; the headings
        // below put a space before the number.
        sbJump1->setText(key("IDS_JUMP") + QLatin1Char('1'));
        sbJump2->setText(key("IDS_JUMP") + QLatin1Char('2'));
        grpButton1->setText(key("IDS_CUSTOM_BUTTON") + QStringLiteral(" 1"));
        grpButton2->setText(key("IDS_CUSTOM_BUTTON") + QStringLiteral(" 2"));
        for (QLabel *l : {labButton1Caption, labButton2Caption})
            l->setText(colon("IDS_CAPTION"));
        // These three texts, like the default tab and file labels above, are used as stored, with
        // no colon added.
        for (QLabel *l : {labHomeUrl, labButton1Url, labButton2Url})
            l->setText(key("IDS_TOPIC_URL"));
    }
    // The heading boxes take the width of their caption (longer in most languages).
    for (QCheckBox *b : {grpHome, grpButton1, grpButton2})
        b->setFixedWidth(QVGetLabelWidth(b->text()) + 22);
}

// Derives the whole look of the bar and the text boxes from the check boxes each time and keeps no
// state of its own, so it can be called at any moment and repeatedly. Nothing is saved here.
void TfrmHhpW::btnWHideClick()
{
    try {
        // Pairs each simulated button with the box that controls it. Home, Jump1 and Jump2 depend
        // on the heading boxes, so clearing Custom Button 1 removes Jump1 from the bar.
        const std::pair<QToolButton *, QCheckBox *> bar[] = {
            {sbHide, btnWHide},       {sbLocate, btnWLocate},   {sbBack, btnWBack},   {sbForward, btnWForward},
            {sbStop, btnWStop},       {sbHome, grpHome},        {sbRefresh, btnWRefresh}, {sbFont, btnWFont},
            {sbPrint, btnWPrint},     {sbOptions, btnWOptions}, {sbJump1, grpButton1}, {sbJump2, grpButton2}};
        for (const auto &[button, box] : bar)
            button->setVisible(box->isChecked());
        // A custom button has two text boxes, caption and address, so its heading appears twice.
        const std::pair<QCheckBox *, QLineEdit *> heads[] = {{grpHome, fldHomeUrl},
                                                             {grpButton1, fldButton1Caption}, {grpButton1, fldButton1Url},
                                                             {grpButton2, fldButton2Caption}, {grpButton2, fldButton2Url}};
        for (const auto &[box, edit] : heads) {
            QPalette p = edit->palette();
            // Only the background colour changes: the text box stays enabled and keeps its text,
            // so clearing a heading and checking it again loses nothing. The normal colour is read
            // from the page's own palette, since the text box's palette may still hold the grey
            // from an earlier call.
            p.setColor(QPalette::Base, box->isChecked() ? palette().color(QPalette::Base) : TColorToQColor(kUnusedBoxColor));
            edit->setPalette(p);
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnWHideClick"), What(e));
    }
}

// Common body of the four pick buttons. The target is written only when the chooser reports a
// choice; otherwise its old text remains. The routine name is used only for the log line, so that
// an error can be traced to the button pressed.
void TfrmHhpW::PickInto(QLineEdit *target, const QString &routine)
{
    try {
        QString cs;
        // The windows page's chooser keeps the link dialog's own caption.
        if (PickTopic(this, cs, QString()))
            target->setText(cs);
    } catch (const std::exception &e) {
        LogErrorLine(routine, What(e));
    }
}

void TfrmHhpW::fldHomeUrlButtonClick() { PickInto(fldHomeUrl, QStringLiteral("fldHomeUrlButtonClick")); }
void TfrmHhpW::fldButton1UrlButtonClick() { PickInto(fldButton1Url, QStringLiteral("fldButton1UrlButtonClick")); }
void TfrmHhpW::fldButton2UrlButtonClick() { PickInto(fldButton2Url, QStringLiteral("fldButton2UrlButtonClick")); }
void TfrmHhpW::fldWinDefaultTopicButtonClick() { PickInto(fldWinDefaultTopic, QStringLiteral("fldWinDefaultTopicButtonClick")); }

// Switches the page to the window just picked: the old window is saved first, then the new one is
// loaded over the same controls. In the reverse order the old window's unsaved edits would be
// overwritten before they could be stored.
void TfrmHhpW::cmbWindowsChange()
{
    if (!m_dialog)
        return;
    try {
        // The list already shows the new window at this point, so the old one must be named
        // through WS_CURRENT_WINDOW. Saving under the list's text would write the old window's
        // values to the new window.
        m_dialog->SaveWindowProperties(WS_CURRENT_WINDOW);
        m_dialog->LoadWindowProperties(cmbWindows->currentText());
    } catch (const std::exception &e) {
        // Saving the window's row logs its own failure; the list shows the window chosen.
        LogErrorLine(QStringLiteral("TfrmHhpW.cmbWindowsChange"), What(e));
    }
}

// Replaces the names in this page's list and in the default window list of the general page. After
// refilling, cmbWindows stands on its first entry, so callers must select the window they want and
// load it, as the add and delete handlers do.
void TfrmHhpW::RefillWindowLists(const QStringList &names)
{
    {
        // Keeps the clearing and refilling silent: other listeners would otherwise see the
        // selection become empty and then jump to the first name.
        const QSignalBlocker block(cmbWindows);
        cmbWindows->clear();
        cmbWindows->addItems(names);
    }
    // The general page keeps its choice when the window still exists.
    if (m_dialog && m_dialog->frmHhpG) {
        QComboBox *general = m_dialog->frmHhpG->fldDefaultWindow;
        // Read before the list is cleared, because clearing also drops the current text; it is
        // selected again once the signals are released.
        const QString chosen = general->currentText();
        {
            const QSignalBlocker block(general);
            general->clear();
            general->addItems(names);
        }
        SelectExactText(general, chosen);
    }
}

// Saves the shown window, asks for a name, inserts the window and then moves the page to it. The
// save comes before the question, so the edits are stored even when no name is given; in that case
// the lists and the page stay as they are.
void TfrmHhpW::btnAddWindowClick()
{
    if (!m_dialog)
        return;
    try {
        // The shown window keeps its edits: the new one replaces them on the page.
        m_dialog->SaveWindowProperties(WS_CURRENT_WINDOW);
        Tdm &dm = m_dialog->Dm();
        const QString name = AskNewWindowName(this, dm, QStringLiteral("IDS_INFORMATION"));
        if (name.isEmpty())
            return;
        // A failed insert is logged and rolled back; the lists are refreshed all the same.
        InsertNewWindow(dm, name, m_dialog->Host().fldHelpTitle);
        const QStringList names = RefreshWindowNames(m_dialog->Host(), dm);
        ProcessMessages();
        RefillWindowLists(names);
        // Refilling has left the list on its first entry, so the new name is selected before its
        // properties are loaded; this keeps the list and the controls on the same window.
        SelectExactText(cmbWindows, name);
        m_dialog->LoadWindowProperties(name);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnAddWindowClick"), What(e));
    }
}

// Deletes the window shown in the list and returns the page to Main. The shown values are
// deliberately not saved first, since they belong to the window that is going away. When the
// deletion does not take place, the page is left untouched.
void TfrmHhpW::btnDeleteWindowClick()
{
    if (!m_dialog)
        return;
    try {
        Tdm &dm = m_dialog->Dm();
        if (!AskAndDeleteWindow(this, dm, cmbWindows->currentText(), QStringLiteral("IDS_INFORMATION")))
            return;
        // Cleared before the lists and the page are reloaded, so the shared name no longer refers
        // to the deleted window while that happens.
        WS_CURRENT_WINDOW.clear();
        RefillWindowLists(RefreshWindowNames(m_dialog->Host(), dm));
        SelectExactText(cmbWindows, QStringLiteral("Main"));
        // Selecting a name in the list does not load anything, because activated fires only for
        // the user, so the properties have to be loaded explicitly.
        m_dialog->LoadWindowProperties(QStringLiteral("Main"));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnDeleteWindowClick"), What(e));
    }
}

// Paints the header sample and stores the colour at once instead of waiting for a change of
// window. The sample comes first, so it shows the new colour even when there is no dialog or the
// save throws.
void TfrmHhpW::cobNonscrollChange()
{
    try {
        SetPanelColor(pnlNonscroll, cobNonscroll->Selected());
        if (m_dialog)
            m_dialog->SaveWindowProperties(cmbWindows->currentText());
    } catch (const std::exception &e) {
        // Saving the window's row logs its own failure; the panel shows the colour chosen.
        LogErrorLine(QStringLiteral("TfrmHhpW.cobNonscrollChange"), What(e));
    }
}

// The counterpart for the topic text area. The save covers the window's properties as a whole, so
// other pending edits on the page are handed over for storing together with the colour.
void TfrmHhpW::cobScrollChange()
{
    try {
        SetPanelColor(pnlScroll, cobScroll->Selected());
        if (m_dialog)
            m_dialog->SaveWindowProperties(cmbWindows->currentText());
    } catch (const std::exception &e) {
        // Saving the window's row logs its own failure; the panel shows the colour chosen.
        LogErrorLine(QStringLiteral("TfrmHhpW.cobScrollChange"), What(e));
    }
}

} // namespace qv
