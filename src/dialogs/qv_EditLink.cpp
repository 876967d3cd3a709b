/*
 * Lets the author choose a link's target (topic, popup, internet or macro) with its anchor,
 * window, frame and popup width, and also serves as a plain topic picker. A caller constructs the
 * dialog, fills the contents tree and presets the fields; the first show then fills the recent
 * links and popups and looks for the row of the preset target. Choosing a row in one of the three
 * trees goes through TargetChosen, which sets the target, the kind and the anchor list. OK checks
 * the target, records it as recent and closes with mrOk, after which the caller reads the fields.
 * Source trees and flags come from the one object behind LinkDialogHost, and a row found by
 * LocateW is read from dm->dsFind before the next lookup.
 */
#include "dialogs/qv_EditLink.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_Notice.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "dialogs/qv_HotSpotEditor.h"
#include "dialogs/qv_InsertImage.h"
#include "pages/qv_PageBlob.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/tree/HeaderSort.h"
#include "platform/tree/VirtualTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString kRecentSection = QStringLiteral("RecentlyUsedLinks");
const QString kPrefs = QStringLiteral("Preferences");
constexpr int kHelpContextEditLink = 10163;
// OK rebuilds the stored list from the entries shown, so 19 shown plus the new target make at most
// the 20 of kMaxStoredRecent.
constexpr int kMaxShownRecent = 19;  // keys "0" to "18"
constexpr int kMaxStoredRecent = 20; // key "0" and up to 19 more
const QColor kSortColumnColor(0xF7, 0xF7, 0xF7); // 16250871

// The path is asked for at each use and is empty while kxIni is null.
QString EditLinkIniFile() { return kxIni ? kxIni->IniFile : QString(); }

// These three tables are indexed by link kind. The same number is the row in cbxType and the
// leading digit of a stored recent link, so the order cannot change without making stored entries
// mean another kind.
const char *const kKindKeys[4] = {"IDS_TOPIC", "IDS_POPUP", "IDS_INTERNET", "IDS_MACRO"};
const char *const kKindDefaults[4] = {"Topic", "Popup", "Internet", "Macro"};
const char *const kLinkToKeys[4] = {"IDS_LINK_TOPIC", "IDS_LINK_POPUP", "IDS_LINK_INTERNET", "IDS_LINK_MACRO"};

TPageNodeData *Rec(VirtualTree *tree, VirtualNode *node) { return tree->GetNodeData<TPageNodeData>(node); }

// A HelpID as an integer; false when it is not a number.
bool HelpIdValue(const QString &text, qlonglong *value)
{
    // toLongLong gives 0 when the text is not a number, so *value is written in either case and
    // only the result tells the two apart.
    bool ok = false;
    *value = text.trimmed().toLongLong(&ok);
    return ok;
}

int CompareCaseless(const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// Compares the beginning of a title with typed text over the shorter of the two lengths.
int PrefixCompare(const QString &text, const QString &typed)
{
    // Typed text longer than the title still matches when the title is its beginning: "Pri"
    // against "Print" compares 3 characters and gives 0. An empty title matches everything for the
    // same reason.
    const qsizetype n = std::min(text.size(), typed.size());
    return QString::compare(text.left(n), typed.left(n), Qt::CaseInsensitive);
}

QIcon KindIcon(int kind)
{
    // The mask in colors[kind & 3] keeps the index within the four colours whatever number comes
    // in: 4 gives entry 0 and -1 gives entry 3.
    static const QColor colors[4] = {QColor(40, 90, 200), QColor(200, 140, 20), QColor(30, 150, 60),
                                     QColor(150, 50, 150)};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colors[kind & 3]);
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 12, 12);
    return QIcon(pm);
}

// Appends the anchor names in document order and calls itself for each table cell, so anchors in
// nested tables are found too. An anchor is a control of class TRzToolButton with its text in the
// Hint property. Names that occur twice are kept twice.
void CollectAnchors(const RVDocument &doc, QStringList &names)
{
    for (const RVItem &item : doc.Items()) {
        if (item.Control && item.Control->ClassName() == QLatin1String("TRzToolButton")) {
            QString name = item.Control->StringProp(QStringLiteral("Hint"));
            // The hint may carry a HelpID after the name: "Intro [12]" is cut at " [" and gives
            // "Intro". A hint without " [" is taken whole.
            const qsizetype cut = name.indexOf(QLatin1String(" ["));
            if (cut >= 0)
                name.truncate(cut);
            names.append(name);
        } else if (item.Table) {
            const RVTable &table = *item.Table;
            for (int r = 0; r < table.RowCount(); ++r)
                for (int c = 0; c < table.ColCount(); ++c)
                    if (const RVTableCell *cell = table.Cell(r, c))
                        CollectAnchors(cell->Doc, names);
        }
    }
}

} // namespace

// The letter is what a link row stores as its type. A number outside the known kinds, such as the
// -1 of a combo box without a selection, gives "T".
QString LinkTypeLetter(int kind)
{
    switch (kind) {
    case lkPopup: return QStringLiteral("P");
    case lkInternet: return QStringLiteral("I");
    case lkMacro: return QStringLiteral("M");
    default: return QStringLiteral("T");
    }
}

// The reverse of LinkTypeLetter. The comparison is exact, so "p", an empty string or an unknown
// letter reads as a topic link.
int LinkKindOfLetter(const QString &letter)
{
    if (letter == QLatin1String("P"))
        return lkPopup;
    if (letter == QLatin1String("I"))
        return lkInternet;
    if (letter == QLatin1String("M"))
        return lkMacro;
    return lkTopic;
}

// One object for the whole program, created at the first call and returned by reference, so what
// the program sets in it is seen by every later dialog. The dialog code tests its pointers and
// callbacks before use, so a member left unset only leaves out the part that needs it.
TLinkDialogHost &LinkDialogHost()
{
    static TLinkDialogHost host;
    return host;
}

// Copies a tree in two passes: the byte array carries the nodes and their structure, then the loop
// copies the record of each node. The target's record type has to be set first, otherwise its
// nodes have no TPageNodeData to copy into.
void FillContentsView(VirtualTree &target, VirtualTree &source)
{
    target.SetNodeDataType<TPageNodeData>();
    target.BeginUpdate();
    try {
        target.LoadFromByteArray(source.SaveToByteArray());
        VirtualNode *s = source.GetFirst();
        VirtualNode *t = target.GetFirst();
        // Both trees are walked in step, which pairs the right records only because the loaded
        // tree has the same node order as its source. The loop ends with the shorter of the two.
        for (; s && t; s = source.GetNext(s), t = target.GetNext(t)) {
            const TPageNodeData *from = source.GetNodeData<TPageNodeData>(s);
            TPageNodeData *to = target.GetNodeData<TPageNodeData>(t);
            if (!from || !to)
                continue;
            to->HelpID = from->HelpID;
            to->ContextString = from->ContextString;
            to->TableID = from->TableID;
            to->Title = from->Title;
            to->PageKind = from->PageKind;
            to->ImageIndex = from->ImageIndex;
            to->ReferencedProject = from->ReferencedProject;
        }
    } catch (...) {
        // BeginUpdate must be matched on the failing path too, or the tree would stay in its
        // update state; the exception then goes on to the caller.
        target.EndUpdate();
        throw;
    }
    target.EndUpdate();
}

// Reads the stored form, one kind digit followed by the target: "1Intro" gives kind 1 and the
// target "Intro". The first character is dropped from the target even when it is no valid digit.
// An empty value gives a default link.
TRecentLink ParseRecentLink(const QString &value)
{
    TRecentLink link;
    if (value.isEmpty())
        return link;
    const QChar c = value.at(0);
    // Only the four kinds exist; any other first character reads as a topic link.
    if (c >= QLatin1Char('0') && c <= QLatin1Char('3'))
        link.Kind = c.unicode() - '0';
    link.Target = value.mid(1);
    return link;
}

// Puts the new target first and keeps the others in their order. Entries A, B, C with the target B
// become B, A, C.
QList<TRecentLink> UpdatedRecentLinks(const QList<TRecentLink> &entries, int kind, const QString &target)
{
    QList<TRecentLink> out;
    out.append({kind < 0 || kind > 3 ? 0 : kind, target});
    for (const TRecentLink &e : entries) {
        // Only the target text is compared, not the kind, so a target chosen again as another kind
        // replaces its old entry instead of standing beside it.
        if (e.Target == target)
            continue;
        if (out.size() >= kMaxStoredRecent)
            break;
        out.append(e);
    }
    return out;
}

// Unpacks the stored page, loads it into a temporary document and collects its anchors. An empty,
// damaged or unreadable page gives an empty list rather than an exception, so the caller needs no
// handling of its own.
QStringList AnchorNamesOfBlob(const QByteArray &rvBlob)
{
    QStringList names;
    if (rvBlob.isEmpty())
        return names;
    try {
        QByteArray rvf;
        PageBlobState state = PageBlobState::Unpacked;
        UnCompressStreamVar(rvBlob, rvf, &state);
        if (state == PageBlobState::Damaged || rvf.isEmpty())
            return names;
        RVDocument doc;
        RVStream::LoadRVF(rvf, doc);
        CollectAnchors(doc, names);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("LoadTargetAnchors"), QString::fromUtf8(e.what()));
        // Names collected before the failure are dropped, so the result is either the complete
        // list or an empty one.
        names.clear();
    }
    return names;
}

// Brings the stored placement onto the screen that holds the main window. Sizes below 400 count as
// unusable and become 692 by 588. The first screen in the list is taken to start at x = 0 with the
// second to its right, so the caller has to put the primary screen first. The top is passed on
// unchanged.
TLinkPlacement EditLinkPlacement(const QList<QRect> &screens, int mainLeft, int storedLeft, int storedTop,
                                 int storedWidth, int storedHeight)
{
    TLinkPlacement p;
    p.Width = storedWidth < 400 ? 692 : storedWidth;
    p.Height = storedHeight < 400 ? 588 : storedHeight;
    p.Top = storedTop;
    p.Left = storedLeft;
    if (screens.size() > 1) {
        const int firstWidth = screens[0].width();
        const bool mainOnSecond = mainLeft > firstWidth - 5;
        const bool leftOnSecond = storedLeft - 5 > firstWidth;
        // Only a mismatch moves the dialog, to the middle of the main window's screen. With
        // screens 1920 and 1280 wide, the main window at 2000, a stored left of 100 and a width of
        // 692, the new left is 1920 + 640 - 346 = 2214. The other way round it is 960 - 346 = 614.
        if (mainOnSecond != leftOnSecond) {
            if (mainOnSecond)
                p.Left = firstWidth + screens[1].width() / 2 - p.Width / 2;
            else
                p.Left = firstWidth / 2 - p.Width / 2;
        }
    }
    return p;
}

// ---- the form ------------------------------------------------------------------------

TfrmEditLink::TfrmEditLink(QWidget *parent) : QDialog(parent ? parent : MainWindow())
{
    setObjectName(QStringLiteral("TfrmEditLink"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // The order is fixed: BindViews sets up the trees that BuildControls creates, and FormCreate
    // names header columns that BindViews adds.
    BuildControls();
    BindViews();
    FormCreate();
}

// The combo boxes are still alive here, since Qt deletes child widgets in the base class
// destructor, which runs after this body.
TfrmEditLink::~TfrmEditLink() { FormDestroy(); }

// Creates every control and its connections but leaves nearly all captions empty; FormCreate fills
// them from the language texts. Each widget gets a parent or a layout that belongs to the dialog,
// so Qt frees them with it.
void TfrmEditLink::BuildControls()
{
    auto *root = new QVBoxLayout(this);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *top = new QGridLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    labLinkType = new QLabel(pnlTop);
    cbxType = new QComboBox(pnlTop);
    cbxType->setObjectName(QStringLiteral("cbxType"));
    labLinkTo = new QLabel(pnlTop);
    fldLinkTo = new QLineEdit(pnlTop);
    fldLinkTo->setObjectName(QStringLiteral("fldLinkTo"));
    labRecent = new QLabel(pnlTop);
    cmbRecent = new QComboBox(pnlTop);
    cmbRecent->setObjectName(QStringLiteral("cmbRecent"));
    cmbRecent->setMaxVisibleItems(10);
    top->addWidget(labLinkType, 0, 0);
    top->addWidget(cbxType, 1, 0);
    top->addWidget(labLinkTo, 0, 1);
    top->addWidget(fldLinkTo, 1, 1);
    top->addWidget(labRecent, 2, 0, 1, 2);
    top->addWidget(cmbRecent, 3, 0, 1, 2);
    top->setColumnStretch(1, 1);
    root->addWidget(pnlTop);

    pnlMid = new QWidget(this);
    pnlMid->setObjectName(QStringLiteral("pnlMid"));
    auto *mid = new QHBoxLayout(pnlMid);
    mid->setContentsMargins(0, 4, 0, 0);
    labClickBelow = new QLabel(pnlMid);
    labClickBelow->setWordWrap(true);
    mid->addWidget(labClickBelow);
    root->addWidget(pnlMid);

    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    tsTopics = new QWidget(pc);
    tsPopups = new QWidget(pc);
    tsAdvanced = new QWidget(pc);
    pc->addTab(tsTopics, QString());
    pc->addTab(tsPopups, QString());
    pc->addTab(tsAdvanced, QString());
    root->addWidget(pc, 1);

    auto *topics = new QVBoxLayout(tsTopics);
    pcTopics = new QTabWidget(tsTopics);
    pcTopics->setObjectName(QStringLiteral("pcTopics"));
    tsC = new QWidget(pcTopics);
    tsNav = new QWidget(pcTopics);
    pcTopics->addTab(tsC, QString());
    pcTopics->addTab(tsNav, QString());
    vtC = new VirtualTree(tsC);
    vtC->setObjectName(QStringLiteral("vtC"));
    (new QVBoxLayout(tsC))->addWidget(vtC);
    vtNav = new VirtualTree(tsNav);
    vtNav->setObjectName(QStringLiteral("vtNav"));
    (new QVBoxLayout(tsNav))->addWidget(vtNav);
    topics->addWidget(pcTopics, 1);
    auto *findTopic = new QHBoxLayout;
    labFindTopic = new QLabel(tsTopics);
    fldFindTopic = new QLineEdit(tsTopics);
    fldFindTopic->setObjectName(QStringLiteral("fldFindTopic"));
    findTopic->addWidget(labFindTopic);
    findTopic->addWidget(fldFindTopic, 1);
    topics->addLayout(findTopic);

    auto *popups = new QVBoxLayout(tsPopups);
    vtP = new VirtualTree(tsPopups);
    vtP->setObjectName(QStringLiteral("vtP"));
    popups->addWidget(vtP, 1);
    auto *findPopup = new QHBoxLayout;
    labFindPopup = new QLabel(tsPopups);
    fldFindPopup = new QLineEdit(tsPopups);
    fldFindPopup->setObjectName(QStringLiteral("fldFindPopup"));
    findPopup->addWidget(labFindPopup);
    findPopup->addWidget(fldFindPopup, 1);
    popups->addLayout(findPopup);

    auto *adv = new QGridLayout(tsAdvanced);
    labBookmark = new QLabel(tsAdvanced);
    fldBookmark = new QComboBox(tsAdvanced);
    fldBookmark->setObjectName(QStringLiteral("fldBookmark"));
    fldBookmark->setMaxVisibleItems(20);
    labHelpFile = new QLabel(tsAdvanced);
    fldHelpFile = new QLineEdit(tsAdvanced);
    fldHelpFile->setObjectName(QStringLiteral("fldHelpFile"));
    btnHelpFile = new QToolButton(tsAdvanced);
    btnHelpFile->setText(QStringLiteral("..."));
    labWindow = new QLabel(tsAdvanced);
    cbxWindow = new QComboBox(tsAdvanced);
    cbxWindow->setObjectName(QStringLiteral("cbxWindow"));
    xbxURLNewWindow = new QCheckBox(tsAdvanced);
    xbxURLNewWindow->setObjectName(QStringLiteral("xbxURLNewWindow"));
    labFrame = new QLabel(tsAdvanced);
    fldFrame = new QLineEdit(tsAdvanced);
    fldFrame->setObjectName(QStringLiteral("fldFrame"));
    labHtmlPopupWidth = new QLabel(tsAdvanced);
    fldHtmlPopupWidth = new QLineEdit(tsAdvanced);
    fldHtmlPopupWidth->setObjectName(QStringLiteral("fldHtmlPopupWidth"));
    int row = 0;
    adv->addWidget(labBookmark, row, 0);
    adv->addWidget(fldBookmark, row++, 1, 1, 2);
    adv->addWidget(labHelpFile, row, 0);
    adv->addWidget(fldHelpFile, row, 1);
    adv->addWidget(btnHelpFile, row++, 2);
    adv->addWidget(labWindow, row, 0);
    adv->addWidget(cbxWindow, row++, 1, 1, 2);
    adv->addWidget(xbxURLNewWindow, row++, 1, 1, 2);
    adv->addWidget(labFrame, row, 0);
    adv->addWidget(fldFrame, row++, 1, 1, 2);
    adv->addWidget(labHtmlPopupWidth, row, 0);
    adv->addWidget(fldHtmlPopupWidth, row++, 1, 1, 2);
    // After the last row++ the counter is 6, one past the rows in use. Giving that empty row the
    // stretch keeps the fields together at the top of the page.
    adv->setRowStretch(row, 1);
    adv->setColumnStretch(1, 1);

    // The next three controls are never laid out or shown; they carry values between the dialog
    // and its callers. fldText brings in the text of the link, labOriginalCS keeps the target an
    // existing link had, and fldChosenTitle holds the title of the row chosen last.
    fldText = new QLineEdit(this);
    fldText->setObjectName(QStringLiteral("fldText"));
    fldText->hide();
    labOriginalCS = new QLabel(this);
    labOriginalCS->setObjectName(QStringLiteral("labOriginalCS"));
    labOriginalCS->hide();
    fldChosenTitle = new QLineEdit(this);
    fldChosenTitle->setObjectName(QStringLiteral("fldChosenTitle"));
    fldChosenTitle->hide();

    auto *buttons = new QHBoxLayout;
    btnHelp = new QPushButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(QStringLiteral("?"));
    // Push buttons in a QDialog take Enter when they have the focus unless autoDefault is off.
    // Switching it off for Help and Cancel leaves Enter to OK.
    btnHelp->setAutoDefault(false);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    // Only the author's choices: a kind set by program leaves the label alone.
    connect(cbxType, &QComboBox::activated, this, [this] { cbxTypeSelect(); });
    connect(cmbRecent, &QComboBox::activated, this, [this] { cmbRecentSelect(); });
    connect(btnHelpFile, &QToolButton::clicked, this, [this] { fldHelpFileButtonClick(); });
    connect(xbxURLNewWindow, &QCheckBox::clicked, this, [this] { xbxURLNewWindowClick(); });
    // The signal comes on the mouse press, before the tab bar has changed the page, and with -1
    // when no tab is under the pointer. Setting the index here first lets pcTabClick see the
    // clicked page as the current one.
    connect(pc, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            pc->setCurrentIndex(index);
        pcTabClick();
    });
    connect(pcTopics, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            pcTopics->setCurrentIndex(index);
        pcTopicsTabClick();
    });
    // textEdited fires for typing only, so a text set by program starts no search.
    connect(fldFindTopic, &QLineEdit::textEdited, this, [this] { fldFindTopicChange(); });
    connect(fldFindPopup, &QLineEdit::textEdited, this, [this] { fldFindPopupChange(); });
}

// Gives the three trees their record type, columns, texts, images, sorting and focus handlers. The
// handlers look up the node's record at each call, so the trees need no other copy of the data.
void TfrmEditLink::BindViews()
{
    for (VirtualTree *t : {vtC, vtNav, vtP}) {
        t->SetNodeDataType<TPageNodeData>();
        t->SetIncrementalSearch(IncrementalSearchMode::All);
        // A double click means OK in these trees, so it must not expand or collapse the node as
        // well.
        t->SetToggleOnDblClick(false);
        t->OnDblClick = [this](VirtualTree *) { vtDblClick(); };
        t->OnFreeNode = [](VirtualTree *tree, VirtualNode *node) {
            // Assigning an empty record releases the strings held by the node that is being freed.
            if (TPageNodeData *r = tree->GetNodeData<TPageNodeData>(node))
                *r = TPageNodeData();
        };
    }

    vtC->header()->setStretchLastSection(true);
    vtC->OnGetText = [](VirtualTree *t, VirtualNode *n, int, QString &text) {
        if (const TPageNodeData *r = Rec(t, n))
            text = r->Title;
    };
    vtC->OnGetImageIndex = [](VirtualTree *t, VirtualNode *n, ImageKind kind, int, bool &, int &index) {
        if (kind != ImageKind::Normal && kind != ImageKind::Selected)
            return;
        const TPageNodeData *r = Rec(t, n);
        if (!r)
            return;
        index = r->ImageIndex;
        // Images 1 and 2, and likewise 3 and 4, are a pair for the collapsed and the expanded
        // state. A record with image 2 on a collapsed node therefore shows 1. Other image numbers
        // and other page kinds are shown as stored.
        if (r->PageKind == 0) {
            const bool open = t->Expanded(n);
            if (r->ImageIndex == 1 || r->ImageIndex == 2)
                index = open ? 2 : 1;
            else if (r->ImageIndex == 3 || r->ImageIndex == 4)
                index = open ? 4 : 3;
        }
    };
    vtC->OnIncrementalSearch = [](VirtualTree *t, VirtualNode *n, const QString &typed, int &result) {
        const TPageNodeData *r = Rec(t, n);
        // Zero means a match, so a node without a record answers 1 and is passed over.
        result = r ? PrefixCompare(r->Title, typed) : 1;
    };
    vtC->OnFocusChanged = [this](VirtualTree *, VirtualNode *n, int) { vtCFocusChanged(n); };

    // The column numbers matter elsewhere: 0 is the HelpID, 1 the title and 2 the context string
    // in the text, compare and caption code. The popup tree below has the title in 0 and the
    // HelpID in 1.
    vtNav->Header.AddColumn(QStringLiteral("HelpID"), 68, Qt::AlignRight);
    vtNav->Header.AddColumn(QString(), 280);
    vtNav->Header.AddColumn(QStringLiteral("ContextString"), 251);
    vtNav->Header.SetVisible(true);
    vtNav->SetShowRoot(false);
    vtNav->SetFullRowSelect(true);
    vtNav->SetIncrementalSearchTimeout(2000);
    vtNav->OnGetText = [](VirtualTree *t, VirtualNode *n, int column, QString &text) {
        const TPageNodeData *r = Rec(t, n);
        if (!r)
            return;
        text = column == 0 ? r->HelpID : column == 1 ? r->Title : r->ContextString;
    };
    vtNav->OnGetImageIndex = [](VirtualTree *t, VirtualNode *n, ImageKind kind, int column, bool &, int &index) {
        if (column > 0 || (kind != ImageKind::Normal && kind != ImageKind::Selected))
            return;
        // This list is flat and has no expanded state, so the pairs always show their second
        // image: 1 becomes 2 and 3 becomes 4.
        if (const TPageNodeData *r = Rec(t, n))
            index = (r->ImageIndex == 1 || r->ImageIndex == 2) ? 2
                    : (r->ImageIndex == 3 || r->ImageIndex == 4) ? 4
                                                                 : r->ImageIndex;
    };
    vtNav->OnCompareNodes = [](VirtualTree *t, VirtualNode *a, VirtualNode *b, int column, int &result) {
        const TPageNodeData *x = Rec(t, a), *y = Rec(t, b);
        if (!x || !y)
            return;
        // HelpIDs are compared as numbers, so 9 comes before 10. An empty or non-numeric HelpID
        // counts as 0 and sorts together with "0".
        if (column == 0) {
            qlonglong u = 0, v = 0;
            if (!HelpIdValue(x->HelpID, &u))
                u = 0;
            if (!HelpIdValue(y->HelpID, &v))
                v = 0;
            result = u < v ? -1 : u > v ? 1 : 0;
        } else if (column == 1) {
            result = CompareCaseless(x->Title, y->Title);
        } else {
            result = CompareCaseless(x->ContextString, y->ContextString);
        }
    };
    vtNav->OnIncrementalSearch = [](VirtualTree *t, VirtualNode *n, const QString &typed, int &result) {
        // The search looks in the focused column; max() turns the -1 of a tree without one into
        // column 0.
        result = PrefixCompare(t->Text(n, std::max(0, t->FocusedColumn())), typed);
    };
    vtNav->OnHeaderClick = [this](VirtualTree *, const HeaderClickInfo &info) {
        if (info.Button == Qt::LeftButton)
            vtNavHeaderClick(info.Column);
    };
    vtNav->OnFocusChanged = [this](VirtualTree *, VirtualNode *n, int) { vtNavFocusChanged(n); };
    vtNav->SetAutoSort(true);

    vtP->Header.AddColumn(QString(), 266);
    vtP->Header.AddColumn(QStringLiteral("HelpID"), 78, Qt::AlignRight);
    vtP->Header.AddColumn(QStringLiteral("Context String"), 281);
    vtP->Header.SetVisible(true);
    vtP->SetShowRoot(false);
    vtP->SetFullRowSelect(true);
    vtP->SetIncrementalSearchTimeout(2000);
    vtP->OnGetText = [](VirtualTree *t, VirtualNode *n, int column, QString &text) {
        const TPageNodeData *r = Rec(t, n);
        if (!r)
            return;
        text = column == 0 ? r->Title : column == 1 ? r->HelpID : r->ContextString;
    };
    vtP->OnGetImageIndex = [](VirtualTree *t, VirtualNode *n, ImageKind kind, int column, bool &, int &index) {
        if (column > 0 || (kind != ImageKind::Normal && kind != ImageKind::Selected))
            return;
        // FillPopupsView copies no ImageIndex, so the image is derived from ReferencedProject,
        // which it does copy.
        if (const TPageNodeData *r = Rec(t, n))
            index = r->ReferencedProject > 0 ? 56 : 53;
    };
    vtP->OnCompareNodes = [](VirtualTree *t, VirtualNode *a, VirtualNode *b, int column, int &result) {
        const TPageNodeData *x = Rec(t, a), *y = Rec(t, b);
        if (!x || !y)
            return;
        if (column == 1) {
            qlonglong u = 0, v = 0;
            if (!HelpIdValue(x->HelpID, &u) || !HelpIdValue(y->HelpID, &v))
                result = 0;
            else
                result = u < v ? -1 : u > v ? 1 : 0;
        } else if (column == 0) {
            result = CompareCaseless(x->Title, y->Title);
        } else {
            result = CompareCaseless(x->ContextString, y->ContextString);
        }
    };
    vtP->OnHeaderClick = [this](VirtualTree *, const HeaderClickInfo &info) {
        if (info.Button == Qt::LeftButton)
            vtPHeaderClick(info.Column);
    };
    vtP->OnFocusChanged = [this](VirtualTree *, VirtualNode *n, int) { vtPFocusChanged(n); };
    vtP->SetAutoSort(true);

    // The fill methods read the sort column and direction back from the header, so these settings
    // decide the first order: HelpID for the navigation view, title for the popups.
    vtNav->Header.SetSortColumn(0);
    vtNav->Header.SetSortDirection(SortDirection::Ascending);
    vtNav->Header.SetColumnColor(0, kSortColumnColor);
    vtP->Header.SetSortColumn(0);
    vtP->Header.SetSortDirection(SortDirection::Ascending);
    vtP->Header.SetColumnColor(0, kSortColumnColor);
}

void TfrmEditLink::FormCreate()
{
    try {
        const TLinkDialogHost &host = LinkDialogHost();
        if (!host.PageImages.isEmpty())
            for (VirtualTree *t : {vtC, vtNav, vtP})
                t->SetImages(host.PageImages);

        cbxType->clear();
        // The icons are kept in m_kindImages by kind because FillRecentList uses them again for
        // its entries.
        for (int k = 0; k < 4; ++k) {
            m_kindImages.append(KindIcon(k));
            cbxType->addItem(m_kindImages[k],
                             LoadStrWDef(QString::fromLatin1(kKindKeys[k]), QString::fromLatin1(kKindDefaults[k])));
        }
        int last = ReadIniInteger(EditLinkIniFile(), QStringLiteral("IDE"), QStringLiteral("LinkLastTypeUsed"), 0);
        if (last < 0 || last > 3) // -1 and anything that is not one of the four kinds
            last = 0;
        cbxType->setCurrentIndex(last);
        cbxWindow->clear();
        if (host.WindowNames)
            cbxWindow->addItems(host.WindowNames());

        setWindowTitle(LoadStrW(QStringLiteral("IDS_EDIT_LINK")));
        labLinkType->setText(LoadStrW(QStringLiteral("IDS_LINK_TYPE")));
        labLinkTo->setText(LoadStrW(QStringLiteral("IDS_LINK_TOPIC")));
        labRecent->setText(LoadStrW(QStringLiteral("IDS_RECENTLY_USED_LINKS")));
        labClickBelow->setText(LoadStrW(QStringLiteral("IDS_CLICK_BELOW")));
        pc->setTabText(0, LoadStrW(QStringLiteral("IDS_TOPICS")));
        pc->setTabText(1, LoadStrW(QStringLiteral("IDS_POPUPS")));
        pc->setTabText(2, LoadStrW(QStringLiteral("IDS_ADVANCED")));
        pcTopics->setTabText(0, LoadStrW(QStringLiteral("IDS_CONTENTS_VIEW")));
        pcTopics->setTabText(1, LoadStrW(QStringLiteral("IDS_NAV_VIEW")));
        const QString find = LoadStrW(QStringLiteral("IDS_FIND2")) + QStringLiteral(":");
        labFindTopic->setText(find);
        labFindPopup->setText(find);
        vtP->Header.SetColumnText(0, LoadStrW(QStringLiteral("IDS_POPUP_TITLE")));
        labBookmark->setText(LoadStrW(QStringLiteral("IDS_BOOKMARK")) + QStringLiteral(":"));
        labHelpFile->setText(LoadStrW(QStringLiteral("IDS_LINK_TO_ANOTHER_HELP_FILE")));
        labWindow->setText(LoadStrW(QStringLiteral("IDS_WINDOW")) + QStringLiteral(":"));
        labFrame->setText(LoadStrW(QStringLiteral("IDS_FRAME")) + QStringLiteral(":"));
        labHtmlPopupWidth->setText(LoadStrW(QStringLiteral("IDS_HTML_POPUP_WIDTH")));
        vtNav->Header.SetColumnText(1, LoadStrW(QStringLiteral("IDS_TITLE")));
        xbxURLNewWindow->setText(LoadStrW(QStringLiteral("IDS_DISPLAY_URL_IN_A_NEW_WINDOW")));
        btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));

        QList<QRect> screens;
        if (QScreen *primary = QGuiApplication::primaryScreen())
            screens.append(primary->geometry());
        // The primary screen was added first because EditLinkPlacement takes entry 0 as the left
        // screen; here the others follow without repeating it.
        for (QScreen *s : QGuiApplication::screens())
            if (s != QGuiApplication::primaryScreen())
                screens.append(s->geometry());
        const QString ini = EditLinkIniFile();
        const int height = ReadIniInteger(ini, kPrefs, QStringLiteral("EditLinkHeight"), 504);
        const int width = ReadIniInteger(ini, kPrefs, QStringLiteral("EditLinkWidth"), 692);
        const int topPos = ReadIniInteger(ini, kPrefs, QStringLiteral("EditLinkTop"), 0);
        const int left = ReadIniInteger(ini, kPrefs, QStringLiteral("EditLinkLeft"), 0);
        const QWidget *main = MainWindow();
        const TLinkPlacement place =
            EditLinkPlacement(screens, main ? main->x() : 0, left, topPos, width, height);
        resize(place.Width, place.Height);
        // The position is kept because ApplyPosition uses it again when the dialog is shown and
        // when it is activated.
        m_position = QPoint(place.Left, place.Top);
        ApplyPosition();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmEditLink.FormCreate"), QString::fromUtf8(e.what()));
    }
}

void TfrmEditLink::ApplyPosition()
{
    // Nothing stored: the window system's own placement stays.
    if (m_position.isNull())
        return;
    QPoint p = pos();
    // Each coordinate is judged by itself, with 0 standing for nothing stored. A stored left of 0
    // and top of 120 moves the window down to 120 and keeps its horizontal place.
    if (m_position.x() != 0)
        p.setX(m_position.x());
    if (m_position.y() != 0)
        p.setY(m_position.y());
    move(p);
}

// Reduces the dialog to the topics page. fldLinkTo is hidden along with the top panel but still
// filled when a row is chosen, and that is where PickTopic reads its result.
void TfrmEditLink::SetPagePickerMode(bool keepCaption)
{
    if (!keepCaption)
        setWindowTitle(LoadStrW(QStringLiteral("IDS_PICK_TOPIC")));
    labOriginalCS->clear();
    pnlTop->hide();
    pnlMid->hide();
    pc->setTabVisible(pc->indexOf(tsPopups), false);
    pc->setTabVisible(pc->indexOf(tsAdvanced), false);
}

void TfrmEditLink::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow sets the same flag, so it runs once whether it is called directly or by the first
    // show. A dialog hidden and shown again keeps what the author entered.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

bool TfrmEditLink::event(QEvent *event)
{
    const bool r = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return r;
}

void TfrmEditLink::FormActivate() { ApplyPosition(); }

// Reads the keys "0", "1" and so on up to the first empty value, so a gap in the numbering hides
// everything after it. Each entry's kind goes into its item data, from where cmbRecentSelect and
// btnOKClick take it.
void TfrmEditLink::FillRecentList()
{
    cmbRecent->clear();
    const QString ini = EditLinkIniFile();
    for (int i = 0; i < kMaxShownRecent; ++i) {
        const QString value = ReadIniString(ini, kRecentSection, QString::number(i), QString());
        if (value.isEmpty())
            break;
        const TRecentLink link = ParseRecentLink(value);
        cmbRecent->addItem(m_kindImages.value(link.Kind), link.Target, link.Kind);
    }
    // Adding to an empty combo box selects its first entry; -1 takes that back, so nothing looks
    // chosen before the author picks something.
    cmbRecent->setCurrentIndex(-1);
}

// Every node of the source becomes a top-level row, whatever its depth there. Without a source
// tree the list is simply empty.
void TfrmEditLink::FillPopupsView()
{
    vtP->BeginUpdate();
    vtP->Clear();
    if (VirtualTree *source = LinkDialogHost().Popups) {
        for (VirtualNode *n = source->GetFirst(); n; n = source->GetNext(n)) {
            const TPageNodeData *from = source->GetNodeData<TPageNodeData>(n);
            if (!from)
                continue;
            TPageNodeData *to = Rec(vtP, vtP->AddChild(nullptr));
            to->Title = from->Title;
            to->ContextString = from->ContextString;
            to->TableID = from->TableID;
            to->HelpID = from->HelpID;
            to->ReferencedProject = from->ReferencedProject;
        }
    }
    vtP->EndUpdate();
    // Sorted once after all rows are in, by the column the header currently marks.
    vtP->SortTree(vtP->Header.SortColumn(), vtP->Header.SortDirection());
}

void TfrmEditLink::FormShow()
{
    m_shownOnce = true;
    try {
        BusyCursor busy;
        btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
        ApplyPosition();
        FillRecentList();
        // The popups must be in place before the search for the preset target, since
        // ChoosePopupRow walks vtP. The contents tree is filled by the caller before the dialog is
        // shown.
        FillPopupsView();
        if (fldLinkTo->text().isEmpty())
            cbxType->setCurrentIndex(lkTopic);

        // A preset target has precedence: its row is looked up by context string and chosen. Only
        // without one is the link text used to guess a target, first as an internet address, then
        // as the title of a topic, then as that of a popup.
        if (!fldLinkTo->text().isEmpty()) {
            const QString target = fldLinkTo->text();
            const int kind = cbxType->currentIndex();
            if (kind == lkTopic && LocateW(QStringLiteral("Topics"), QStringLiteral("ContextString"), target))
                ChooseTopicRow(dm->dsFind.FieldByName("ID").AsInteger());
            else if (kind == lkPopup && LocateW(QStringLiteral("Popups"), QStringLiteral("ContextString"), target))
                ChoosePopupRow(dm->dsFind.FieldByName("ID").AsInteger());
            // This has to follow the choice of the row, because choosing it clears and refills the
            // anchor list.
            SelectInitialAnchor();
            ApplyKind(cbxType->currentIndex());
            return;
        }

        const QString text = fldText->text();
        const QString head = text.left(3).toLower();
        // Three characters in lower case are enough to decide, so "HTTP" and "www" in any letter
        // case both lead to an internet link with the text itself as the target.
        if (head == QLatin1String("htt") || head == QLatin1String("www")) {
            cbxType->setCurrentIndex(lkInternet);
            fldLinkTo->setText(text);
            ApplyKind(lkInternet);
            return;
        }
        if (!text.isEmpty()) {
            // A title found among the topics is taken even when a popup has the same one.
            if (LocateW(QStringLiteral("Topics"), QStringLiteral("Title"), text)) {
                cbxType->setCurrentIndex(lkTopic);
                fldLinkTo->setText(dm->dsFind.FieldByName("ContextString").AsString());
                ChooseTopicRow(dm->dsFind.FieldByName("ID").AsInteger());
            } else if (LocateW(QStringLiteral("Popups"), QStringLiteral("Title"), text)) {
                cbxType->setCurrentIndex(lkPopup);
                fldLinkTo->setText(dm->dsFind.FieldByName("ContextString").AsString());
                ChoosePopupRow(dm->dsFind.FieldByName("ID").AsInteger());
            }
        }
        SelectInitialAnchor();
        fldFindTopic->setFocus();
        ApplyPosition();
        // A kind set by program does not fire the activated signal, so the label and the window
        // controls have to be brought into line here.
        ApplyKind(cbxType->currentIndex());
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("frmEditLink.FormShow"), QString::fromUtf8(e.what()));
    }
}

void TfrmEditLink::SelectInitialAnchor()
{
    if (InitialAnchor.isEmpty())
        return;
    // The match is exact, including letter case. An anchor that the page no longer has leaves the
    // selection as it was.
    const int i = fldBookmark->findText(InitialAnchor, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        fldBookmark->setCurrentIndex(i);
}

// Finds the row by database ID, not by title, since titles may repeat. The page is switched only
// when the row exists; a topic absent from the contents tree gives false and changes nothing.
bool TfrmEditLink::ChooseTopicRow(int tableId)
{
    for (VirtualNode *n = vtC->GetFirst(); n; n = vtC->GetNext(n)) {
        const TPageNodeData *r = Rec(vtC, n);
        if (r && r->TableID == tableId) {
            pc->setCurrentWidget(tsTopics);
            pcTopics->setCurrentWidget(tsC);
            ChooseRow(vtC, n);
            return true;
        }
    }
    return false;
}

bool TfrmEditLink::ChoosePopupRow(int tableId)
{
    for (VirtualNode *n = vtP->GetFirst(); n; n = vtP->GetNext(n)) {
        const TPageNodeData *r = Rec(vtP, n);
        if (r && r->TableID == tableId) {
            pc->setCurrentWidget(tsPopups);
            ChooseRow(vtP, n);
            return true;
        }
    }
    return false;
}

// Selects and focuses a row as a click does; the row-choice runs even when the row was
// focused already.
void TfrmEditLink::ChooseRow(VirtualTree *tree, VirtualNode *node)
{
    tree->ClearSelection();
    tree->SetSelected(node, true);
    // Focusing another node reaches the handler through OnFocusChanged. For the node that has the
    // focus already, the handler is called directly so that the target fields are still filled.
    if (tree->FocusedNode() != node)
        tree->SetFocusedNode(node);
    else if (tree == vtC)
        vtCFocusChanged(node);
    else if (tree == vtNav)
        vtNavFocusChanged(node);
    else
        vtPFocusChanged(node);
    tree->ScrollIntoView(node);
}

// An internet link offers the new-window check box in place of the window list; the other kinds
// have it the other way round. Only visibility and the label change here, not the values. A kind
// outside 0 to 3 is treated as a topic.
void TfrmEditLink::ApplyKind(int kind)
{
    if (kind < 0 || kind > 3)
        kind = lkTopic;
    labLinkTo->setText(LoadStrW(QString::fromLatin1(kLinkToKeys[kind])));
    const bool internet = kind == lkInternet;
    xbxURLNewWindow->setVisible(internet);
    cbxWindow->setVisible(!internet);
    labWindow->setVisible(!internet);
}

void TfrmEditLink::cbxTypeSelect() { ApplyKind(cbxType->currentIndex()); }

void TfrmEditLink::cmbRecentSelect()
{
    const int i = cmbRecent->currentIndex();
    if (i < 0 || cmbRecent->itemText(i).isEmpty())
        return;
    cbxType->setCurrentIndex(cmbRecent->itemData(i).toInt());
    fldLinkTo->setText(cmbRecent->itemText(i));
}

void TfrmEditLink::fldHelpFileButtonClick()
{
    try {
        FileDialogOptions options;
        options.filter = QStringLiteral("Help Files (*.chm / *.hlp)|*.hlp; *.chm");
        options.fileName = fldHelpFile->text();
        options.parent = this;
        QString file;
        if (GetOpenFileName(options, file))
            fldHelpFile->setText(file);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("frmEditLink.fldHelpFileButtonClick"), QString::fromUtf8(e.what()));
    }
}

void TfrmEditLink::xbxURLNewWindowClick()
{
    // The list takes no typing, so "_blank" becomes an entry of its own.
    const QString text = xbxURLNewWindow->isChecked() ? QStringLiteral("_blank") : QString();
    // When the box is cleared the search is for an empty entry. If the list has none, i stays -1
    // and the selection is removed.
    int i = cbxWindow->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0 && !text.isEmpty()) {
        cbxWindow->addItem(text);
        i = cbxWindow->count() - 1;
    }
    cbxWindow->setCurrentIndex(i);
}

void TfrmEditLink::pcTabClick()
{
    if (pc->currentWidget() == tsTopics)
        fldFindTopic->setFocus();
    else if (pc->currentWidget() == tsPopups)
        fldFindPopup->setFocus();
}

void TfrmEditLink::pcTopicsTabClick()
{
    try {
        // The navigation view is filled on its first visit only, which spares the cost when the
        // author never opens it. While it is still empty, each further click tries again.
        if (pcTopics->currentWidget() == tsNav && vtNav->TotalCount() == 0)
            FillNavigationView();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("frmEditLink.pcTopicsTabClick"), QString::fromUtf8(e.what()));
    }
}

void TfrmEditLink::FillNavigationView()
{
    TfrmNotice notice(this);
    notice.show();
    // Pending events are handled now so that the notice can be painted before the long fill keeps
    // the program busy.
    ProcessMessages();
    TLinkDialogHost &host = LinkDialogHost();
    if (host.NavigationRequested)
        *host.NavigationRequested = true;
    vtNav->BeginUpdate();
    vtNav->Clear();
    VirtualTree *source = host.Navigation;
    // The program's own navigation tree may not be loaded yet. It is loaded on demand, but only
    // when the contents tree has nodes. The rows are read from the same tree object afterwards, so
    // the callback has to fill that one.
    if (source && source->TotalCount() == 0 && host.Contents && host.Contents->TotalCount() > 0 && host.LoadVNavTree)
        host.LoadVNavTree();
    if (source) {
        for (VirtualNode *n = source->GetFirst(); n; n = source->GetNext(n)) {
            const TPageNodeData *from = source->GetNodeData<TPageNodeData>(n);
            if (!from)
                continue;
            TPageNodeData *to = Rec(vtNav, vtNav->AddChild(nullptr));
            to->Title = from->Title;
            to->ContextString = from->ContextString;
            to->TableID = from->TableID;
            to->HelpID = from->HelpID;
            to->ImageIndex = from->ImageIndex;
            to->PageKind = from->PageKind;
        }
    }
    vtNav->EndUpdate();
    vtNav->SortTree(vtNav->Header.SortColumn(), vtNav->Header.SortDirection());
    notice.close();
}

// Returns the first row whose title begins with the text, going from the focused row to the end
// without starting over at the top. The focused row is included, so typing "Pr" and then "Pri" can
// stay on the same row. A title shorter than the text never matches.
VirtualNode *TfrmEditLink::FindFrom(VirtualTree *tree, const QString &text, bool caseless)
{
    const qsizetype n = text.size();
    const QString lower = text.toLower();
    VirtualNode *start = tree->FocusedNode() ? tree->FocusedNode() : tree->GetFirst();
    for (VirtualNode *node = start; node; node = tree->GetNext(node)) {
        const TPageNodeData *r = Rec(tree, node);
        if (!r)
            continue;
        const QString head = r->Title.left(n);
        if (head == text || (caseless && head.toLower() == lower))
            return node;
    }
    return nullptr;
}

void TfrmEditLink::fldFindTopicChange()
{
    try {
        const QString text = fldFindTopic->text();
        if (text.isEmpty())
            return;
        // The search works on the view in front. The navigation view is skipped while it has no
        // rows.
        VirtualTree *tree = pcTopics->currentWidget() == tsC ? vtC : vtNav;
        if (tree == vtNav && vtNav->TotalCount() == 0)
            return;
        if (VirtualNode *found = FindFrom(tree, text, true))
            ChooseRow(tree, found);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("frmEditLink.fldFindTopicChange"), QString::fromUtf8(e.what()));
    }
}

void TfrmEditLink::fldFindPopupChange()
{
    try {
        const QString text = fldFindPopup->text();
        if (text.isEmpty())
            return;
        if (VirtualNode *found = FindFrom(vtP, text, false))
            ChooseRow(vtP, found);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("frmEditLink.fldFindPopupChange"), QString::fromUtf8(e.what()));
    }
}

// The common end of a row choice in any of the three trees; routine only names the caller in the
// log. A node without a record leaves the fields unchanged.
void TfrmEditLink::TargetChosen(VirtualTree *tree, VirtualNode *node, bool popup, const QString &routine)
{
    try {
        const TPageNodeData *r = Rec(tree, node);
        if (!r)
            return;
        // The target has to be set before LoadTargetAnchors, which reads it from this field.
        fldLinkTo->setText(r->ContextString);
        fldChosenTitle->setText(r->Title);
        cbxType->setCurrentIndex(popup ? lkPopup : lkTopic);
        // Anchors are offered for topics only, so a popup empties the list and leaves none from
        // the topic chosen before.
        if (popup)
            fldBookmark->clear();
        else
            LoadTargetAnchors();
    } catch (const std::exception &e) {
        LogErrorLine(routine, QString::fromUtf8(e.what()));
    }
}

void TfrmEditLink::vtCFocusChanged(VirtualNode *node) { TargetChosen(vtC, node, false, QStringLiteral("edit link vtCFocusChanged")); }

void TfrmEditLink::vtNavFocusChanged(VirtualNode *node)
{
    TargetChosen(vtNav, node, false, QStringLiteral("edit link vtNavFocusChanged"));
}

void TfrmEditLink::vtPFocusChanged(VirtualNode *node) { TargetChosen(vtP, node, true, QStringLiteral("edit link vtPFocusChanged")); }

// A double click goes through the same checks as the button and does not close the dialog by
// itself.
void TfrmEditLink::vtDblClick() { btnOKClick(); }

void TfrmEditLink::SortHeader(VirtualTree *tree, int column) { SortByHeaderClick(*tree, column, kSortColumnColor); }

void TfrmEditLink::vtNavHeaderClick(int column)
{
    SortHeader(vtNav, column);
    // Sorting moves the rows, so the focused one may have left the visible part.
    if (vtNav->FocusedNode())
        vtNav->ScrollIntoView(vtNav->FocusedNode());
}

void TfrmEditLink::vtPHeaderClick(int column) { SortHeader(vtP, column); }

void TfrmEditLink::LoadTargetAnchors()
{
    // Cleared before any test, so that each early return leaves an empty list and not the anchors
    // of an earlier target.
    fldBookmark->clear();
    const QString target = fldLinkTo->text();
    if (target.isEmpty() || !dm)
        return;
    if (!LocateW(QStringLiteral("Topics"), QStringLiteral("ContextString"), target))
        return;
    QByteArray blob;
    try {
        // LocateW has just placed dm->dsFind on the topic, so its page is read from there without
        // a second query.
        blob = dm->dsFind.FieldByName("RV").AsBytes();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("LoadTargetAnchors"), QString::fromUtf8(e.what()));
        return;
    }
    fldBookmark->addItems(AnchorNamesOfBlob(blob));
    // The first item added became the current one; without this the link would get an anchor
    // nobody chose.
    fldBookmark->setCurrentIndex(-1);
}

void TfrmEditLink::btnOKClick()
{
    try {
        const QString ini = EditLinkIniFile();
        // Size and position are stored before the checks, so they are remembered even when the
        // target is then refused.
        WriteIniInteger(ini, kPrefs, QStringLiteral("EditLinkHeight"), height());
        WriteIniInteger(ini, kPrefs, QStringLiteral("EditLinkWidth"), width());
        WriteIniInteger(ini, kPrefs, QStringLiteral("EditLinkTop"), y());
        WriteIniInteger(ini, kPrefs, QStringLiteral("EditLinkLeft"), x());

        const QString target = fldLinkTo->text();
        if (target.isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_SELECT_TOPIC_LINK"),
                           QStringLiteral("IDS_TEXT"), MB_OK | MB_ICONWARNING, this);
            fldLinkTo->setFocus();
            return;
        }
        int kind = cbxType->currentIndex();
        if (kind < 0 || kind > 3)
            kind = lkTopic;
        // A topic must exist in this project unless a help file is named, in which case the target
        // belongs to that file and cannot be looked up here. Popup, internet and macro targets are
        // accepted as typed.
        if (fldHelpFile->text().isEmpty() && kind == lkTopic &&
            !LocateW(QStringLiteral("Topics"), QStringLiteral("ContextString"), target)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_SELECT_CONTEXT_STRING"), QString(),
                           MB_OK | MB_ICONWARNING, this);
            fldLinkTo->setFocus();
            return;
        }
        WriteIniInteger(ini, QStringLiteral("IDE"), QStringLiteral("LinkLastTypeUsed"), kind);

        // The list starts from the entries shown, not from the settings file, and the new target
        // is put in front of them.
        QList<TRecentLink> entries;
        for (int i = 0; i < cmbRecent->count(); ++i)
            entries.append({cmbRecent->itemData(i).toInt(), cmbRecent->itemText(i)});
        const QList<TRecentLink> updated = UpdatedRecentLinks(entries, kind, target);
        for (int i = 0; i < updated.size(); ++i) {
            // Writes the form that ParseRecentLink reads: kind 1 and the target "Intro" are stored
            // as "1Intro".
            const QString value = QString::number(updated[i].Kind) + updated[i].Target;
            WriteIniString(ini, kRecentSection, QString::number(i), value);
            LogMessage(QStringLiteral("cmbRecent=") + value);
        }

        // The flag belongs to the program and is set before the dialog closes, so it is already
        // true when the caller goes on after the modal call.
        if (bool *confirmed = LinkDialogHost().LinkConfirmed)
            *confirmed = true;
        done(mrOk);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("frmEditLink.btnOKClick"), QString::fromUtf8(e.what()));
    }
}

void TfrmEditLink::btnHelpClick() { ShowProgramHelp(kHelpContextEditLink, this); }

void TfrmEditLink::FormDestroy()
{
    cmbRecent->clear();
    cbxType->clear();
}

// Must run before the dialog is shown, because FormShow decides by fldLinkTo, fldText and
// InitialAnchor where to start. A null existing row means a new link, which gets only the text and
// the popup width of 250.
void PresetLinkDialog(TfrmEditLink &dlg, const QString &linkText, const TLinkRow *existing)
{
    dlg.fldText->setText(linkText);
    dlg.fldHtmlPopupWidth->setText(QStringLiteral("250"));
    if (!existing)
        return;
    const int kind = LinkKindOfLetter(existing->LinkType);
    dlg.cbxType->setCurrentIndex(kind);
    dlg.fldLinkTo->setText(existing->LinkToCS);
    dlg.labOriginalCS->setText(existing->LinkToCS);
    dlg.fldHelpFile->setText(existing->HelpFile);
    // For an internet link, any window name at all checks the box; LinkRowFromDialog later writes
    // "_blank" for it.
    if (kind == lkInternet) {
        dlg.xbxURLNewWindow->setChecked(!existing->Window.isEmpty());
    } else {
        const int i = dlg.cbxWindow->findText(existing->Window, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0)
            dlg.cbxWindow->setCurrentIndex(i);
    }
    dlg.fldFrame->setText(existing->Frame);
    // The anchor list is still empty at this point, so the name is only noted; SelectInitialAnchor
    // picks it once the target's anchors are loaded.
    dlg.InitialAnchor = existing->Bookmark;
    // A stored width of 0 means none was given and leaves the 250 set above.
    if (existing->HtmlPopupWidth != 0)
        dlg.fldHtmlPopupWidth->setText(QString::number(existing->HtmlPopupWidth));
}

// The counterpart of PresetLinkDialog, read after OK. It takes the fields as they stand and checks
// nothing itself.
TLinkRow LinkRowFromDialog(const TfrmEditLink &dlg, const QString &linkFromCS)
{
    TLinkRow row;
    const int kind = dlg.cbxType->currentIndex();
    row.LinkType = LinkTypeLetter(kind);
    row.LinkFromCS = linkFromCS;
    row.LinkToCS = dlg.fldLinkTo->text();
    row.HelpFile = dlg.fldHelpFile->text();
    if (kind == lkInternet)
        row.Window = dlg.xbxURLNewWindow->isChecked() ? QStringLiteral("_blank") : QString();
    else
        row.Window = dlg.cbxWindow->currentText();
    row.Frame = dlg.fldFrame->text();
    row.Bookmark = dlg.fldBookmark->currentText();
    // Text that is empty or not a whole number becomes 0, which PresetLinkDialog shows as 250 when
    // the link is edited again.
    row.HtmlPopupWidth = dlg.fldHtmlPopupWidth->text().trimmed().toInt();
    return row;
}

bool PickTopic(QString &contextString, QString &title, QWidget *owner)
{
    return PickTopic(contextString, title, owner, LoadStrW(QStringLiteral("IDS_PICK_TOPIC")));
}

// Returns true only after OK; on Cancel contextString and title keep what the caller had in them.
// OK runs the same code as for a link, so a picked topic also enters the recent links.
bool PickTopic(QString &contextString, QString &title, QWidget *owner, const QString &caption)
{
    // Held by pointer so that the busy cursor can end with the inner block while the dialog lives
    // on to the end of the function.
    std::unique_ptr<TfrmEditLink> dlg;
    {
        BusyCursor busy;
        dlg = std::make_unique<TfrmEditLink>(owner);
    }
    // The mode's own caption is held back because the caller's is set next. An empty caption keeps
    // the title from FormCreate.
    dlg->SetPagePickerMode(true);
    if (!caption.isEmpty())
        dlg->setWindowTitle(caption);
    // The tree is filled before the modal call, as the dialog itself never fills its contents
    // view.
    if (VirtualTree *contents = LinkDialogHost().Contents)
        FillContentsView(*dlg->vtC, *contents);
    if (ShowModal(*dlg) != mrOk)
        return false;
    contextString = dlg->fldLinkTo->text();
    title = dlg->fldChosenTitle->text();
    return true;
}

// Registers a function that builds a new dialog for each request. It captures nothing and asks
// LinkDialogHost when it runs, so it may be installed before the program has set its trees there.
void InstallLinkDialogTopicPicker()
{
    SetTopicPicker([](const TopicPick &request) -> std::optional<TopicPick> {
        TfrmEditLink dlg;
        if (VirtualTree *contents = LinkDialogHost().Contents)
            FillContentsView(*dlg.vtC, *contents);
        dlg.cbxType->setCurrentIndex(request.linkType >= 0 && request.linkType <= 3 ? request.linkType : 0);
        dlg.fldLinkTo->setText(request.link);
        dlg.InitialAnchor = request.anchor;
        // A width that is empty, zero or not a number gives 0 and shows as 250; " 300 " is trimmed
        // and shows as 300.
        const int width = request.popupWidth.trimmed().toInt();
        dlg.fldHtmlPopupWidth->setText(width == 0 ? QStringLiteral("250") : QString::number(width));
        // An empty optional tells the requester that the author cancelled, which differs from a
        // result with an empty anchor.
        if (ShowModal(dlg) != mrOk)
            return std::nullopt;
        TopicPick result;
        result.linkType = dlg.cbxType->currentIndex();
        result.link = dlg.fldLinkTo->text();
        result.anchor = dlg.fldBookmark->currentText();
        // The width goes back as typed, without the conversion to a number that LinkRowFromDialog
        // makes.
        result.popupWidth = dlg.fldHtmlPopupWidth->text();
        return result;
    });
}

void TfrmEditLink::reject() { done(mrCancel); }

} // namespace qv
