/*
 * Runs a three-step dialog that copies pages of another registered project into the open one and
 * marks them as references to their source. Step 1 picks the project, Next opens its database and
 * fills a check tree with a preview, and Finish copies the checked rows and shows a log. The
 * source is read through m_source (dsVTDb for pages, dsA for links, dsX for passing queries), the
 * target is written through dm. AddPopups switches the steps between topics and popups, and a TRun
 * carries what one Finish must remember from page to page.
 */
#include "import/qv_AddReferencedPage.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_HotImage.h"
#include "editor/qv_EditorAdaptations.h"
#include "editor/qv_EditorCommands.h"
#include "editor/qv_MarkerDressing.h"
#include "import/qv_ImportQuery.h"
#include "import/qv_PagePickTrees.h"
#include "import/qv_PostBatch.h"
#include "import/qv_ProjectRegister.h"
#include "host/qv_MainHost.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/DataSet.h"
#include "platform/database/NoCase.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/TreeRowsBuilder.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace qv {

namespace {

// While a run adds pages, the texts its log repeats for every page are looked up once (a
// lookup walks the whole text table).
QHash<const char *, QString> *g_addReferencedRunTexts = nullptr;

// Scope guard for the text cache: while it lives, the global pointer leads to its own map, and its
// destructor clears the pointer on a normal end and on an exception alike. One may exist at a
// time, since a second would take over the pointer and null it on leaving. Copying is barred
// because a copy's destructor would end the cache early.
struct TAddReferencedRunTexts {
    QHash<const char *, QString> texts;
    TAddReferencedRunTexts() { g_addReferencedRunTexts = &texts; }
    ~TAddReferencedRunTexts() { g_addReferencedRunTexts = nullptr; }
    TAddReferencedRunTexts(const TAddReferencedRunTexts &) = delete;
    TAddReferencedRunTexts &operator=(const TAddReferencedRunTexts &) = delete;
};

// Outside a run this is a plain lookup; inside one the result is kept in the guard's map. The map
// is keyed by the address of key, not by its characters, so keys must be string literals or live
// as long as the run. The same key at two addresses costs a second lookup but gives the same text.
QString Text(const char *key, const char *def)
{
    if (!g_addReferencedRunTexts)
        return LoadStrWDef(QLatin1String(key), QLatin1String(def));
    const auto it = g_addReferencedRunTexts->constFind(key);
    if (it != g_addReferencedRunTexts->constEnd())
        return it.value();
    return g_addReferencedRunTexts->insert(key, LoadStrWDef(QLatin1String(key), QLatin1String(def))).value();
}
// The value is filled in after the cached lookup, so the cache holds the pattern with its %s and
// one entry serves each page title.
QString TextV(const char *key, const QString &value, const char *def)
{
    return FillPlaceholders(Text(key, def), value);
}
void LogFailure(const char *routine, const std::exception &e)
{
    SiMain().LogError(QLatin1String(routine) + QStringLiteral(" exception: ") + What(e));
}

constexpr int kHelpContext = 10226;
const QSize kClientSize(739, 559);
constexpr int kNonscrollHeight = 48;
// Colour numbers here hold blue in the high byte and red in the low one: 0xE1FFFF is red FF, green
// FF, blue E1, and 0x800000 in LogStyles is navy.
constexpr int kPopupBackground = 0xE1FFFF; // a pale cream, as popups show

const char *const kNoProjects = "There are no Projects here. You need to add Projects to the \"Multi-Project Register\" first.";
const char *const kCannotBeFound = "This Project cannot be found.";
const char *const kMissing = "At least one of the Projects in the Registry cannot be found. Please check that the Project "
                             "folders have not changed. Problem Projects are in red.";
const char *const kAlreadyReferenced = "This page is already Referenced from a different Project. You must reference a "
                                       "page directly from its original Project.";
const char *const kNoneChecked = "No Pages have been checked. Please check all the pages you wish to add.";
const char *const kTotalAdded = "A total of %s pages were added. Please review the Log and click [Close] when ready.";

void Box(const char *titleKey, const char *titleDef, const char *key, const char *def, const QString &param = QString())
{
    WideMessageBoxDef(QLatin1String(titleKey), QLatin1String(key), QLatin1String(def), param, MB_OK | MB_ICONINFORMATION);
    (void)titleDef;
}

// Copies by column name and passes over a name that either table lacks, so a source project with
// fewer columns still gives what it has. The target must already be in an append or edit; posting
// is left to the caller.
void CopyReferencedColumns(DataSet &from, DataSet &to, std::initializer_list<const char *> names)
{
    for (const char *n : names) {
        Field *f = from.FindField(QLatin1String(n));
        Field *t = to.FindField(QLatin1String(n));
        if (f && t)
            t->SetValue(f->Value());
    }
}

// Copied by AddTopic and AddPopup in an edit and post of their own, after the page's content has
// been posted. A failure on these columns therefore leaves the content in place.
const std::initializer_list<const char *> kReferencedExclusions = {"ExcludeHtmlHelp", "ExcludeWinHelp",   "ExcludeWebsiteHelp",
                                                         "ExcludePrintable", "ExcludeRTF",       "ExcludePDF",
                                                         "ExcludePocketPC", "ExcludeEBook",     "StatusIndex"};

// Tells a control by its class name; the null test comes before ClassName() because an item may
// carry the control style without a control.
bool IsReferencedControl(const RVItem &item, const char *className)
{
    return item.StyleNo == rvsControl && item.Control && item.Control->ClassName() == QLatin1String(className);
}

// Every item of the document and of its table cells, at any depth.
void EachReferencedItem(RVDocument &doc, const std::function<void(RVDocument &, RVItem &)> &visit)
{
    for (int i = 0; i < doc.ItemCount(); ++i) {
        RVItem &item = doc.GetItem(i);
        // A table is not passed to visit itself; the walk goes into its cells instead and skips
        // positions that have no cell. visit receives the cell's own document, so a style number
        // is looked up where the item lives.
        if (item.Table) {
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(r, c))
                        EachReferencedItem(cell->Doc, visit);
            continue;
        }
        visit(doc, item);
    }
}

// The RVF of a stored region: unpacked, or the blob itself when it is not an archive.
QByteArray RegionRVF(const QByteArray &blob)
{
    if (blob.isEmpty())
        return {};
    PageBlobState state = PageBlobState::Unpacked;
    const QByteArray rvf = UnCompressStream(blob, &state);
    return rvf.isEmpty() || state != PageBlobState::Unpacked ? blob : rvf;
}

// Builds the style sheet of the log. The ls numbers given to Log are indexes into its text styles,
// so a new kind of log line needs an entry here as well.
std::shared_ptr<RVStyle> LogStyles()
{
    auto st = std::make_shared<RVStyle>();
    // Creates the entries before they are assigned by index below; an ls number has to stay under
    // 22 to be valid.
    while (st->TextStyles.Count() < 22)
        st->TextStyles.Add();
    RVTextStyle base;
    base.Unicode = true;
    base.Standard = false;
    RVTextStyle heading = base;
    heading.StyleName = QStringLiteral("Log heading");
    heading.Size = 14;
    heading.Style = fsBold;
    heading.Color = 0x800000;     // navy
    heading.BackColor = 0xFFE6CC; // light blue
    st->TextStyles[lsHeading] = heading;
    RVTextStyle progress = base;
    progress.StyleName = QStringLiteral("Log progress");
    progress.FontName = QStringLiteral("Courier New");
    progress.Color = kColorBlack;
    progress.BackColor = 0xCCFFCC; // light green
    st->TextStyles[lsProgress] = progress;
    RVTextStyle warning = base;
    warning.StyleName = QStringLiteral("Log warning");
    warning.FontName = QStringLiteral("Courier New");
    warning.Size = 8;
    warning.Style = fsBold;
    warning.Color = kColorRed;
    st->TextStyles[lsWarning] = warning;
    // Starts from the progress style, so image lines share its font and light green background and
    // differ in name and colour.
    RVTextStyle image = progress;
    image.StyleName = QStringLiteral("Log image");
    image.Color = 0x800080; // purple
    st->TextStyles[lsImage] = image;
    return st;
}

// Reads a stored number, with blanks around it allowed. Empty text, text that is no number and 0
// all give the fallback: " 255 " gives 255, "0" gives the fallback.
int SourceNumber(const QString &value, int fallback)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok && n != 0 ? n : fallback;
}

} // namespace

// Reads the two preview backgrounds out of the source project's property blob. The fallbacks are
// 0xFFFFFF, white, for the scrolling region and 0xFF9966, a light blue in blue-green-red order,
// for the fixed one. An exception is logged and the colours set up to then are returned, so a
// damaged blob does not stop the user from choosing pages.
TSourceColours SourceColoursOf(const QByteArray &propertiesBlob)
{
    TSourceColours c;
    try {
        TPropertyStore store;
        store.LoadFromUtf16(propertiesBlob);
        store.RepairLineBreakGlyphs();
        c.Scroll = SourceNumber(store.Get(pp::ScrollColor), 16777215);
        c.Nonscroll = SourceNumber(store.Get(pp::NonscrollColor), 16750950);
    } catch (const std::exception &e) {
        LogFailure("SourceColours", e);
    }
    return c;
}

// The memory of one Finish, made anew by FinishIt and handed to AddTopic, AddPopup and CheckText.
// Its ID sets are built from dm->db as it is constructed, so a project must be open by then.
struct TfrmAddReferencedPage::TRun {
    QHash<int, int> NewIDs; // source ID -> new ID
    // The next Sequence for an added topic; FinishIt raises it past the project's highest before
    // the first page.
    int Sequence = 2;
    // ID of the first popup added, 0 until there is one; the host gets it at the end to show that
    // popup.
    int FirstPopup = 0;
    // The project's keywords, folded as the NOCASE collation compares them: Keys has no index
    // on Keyword, so asking the table for each added keyword scanned it once a keyword.
    QSet<QString> Keywords;
    // Keywords is filled by the first added topic that has keywords, so a run of popups, or of
    // topics without keywords, does not read the Keys table.
    bool KeywordsRead = false;
    // The HelpIDs and context strings of both tables, for the clash tests and the link checks.
    TTakenPageIds Topics{dm->db, QStringLiteral("Topics")}, Popups{dm->db, QStringLiteral("Popups")};
};

// Builds all three steps at once; the texts and the project list follow in FormShow, after the
// caller has set the mode. m_source is made from *dm, so the dialog needs an open project. Without
// an owner it hangs on the main window.
TfrmAddReferencedPage::TfrmAddReferencedPage(TAddReferencedPageHost &host, QWidget *owner)
    : QDialog(owner ? owner : MainWindow()), m_host(host), m_source(std::make_unique<Tdm2>(*dm))
{
    setObjectName(QStringLiteral("TfrmAddReferencedPage"));
    setWindowTitle(QStringLiteral("Add a Referenced Page from Another Project"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientSize);
    // The previews read the page editor's control classes.
    InstallEditorAdaptations();
    RegisterHotImageClass();

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default, so Enter in a tree or preview would press
        // one of them; for Next in step 2 that would start the copying.
        b->setAutoDefault(false);
        return b;
    };

    labMainTitle = new QLabel(this);
    labMainTitle->setObjectName(QStringLiteral("labMainTitle"));
    QFont f = labMainTitle->font();
    f.setBold(true);
    labMainTitle->setFont(f);
    pcSteps = new QStackedWidget(this);
    pcSteps->setObjectName(QStringLiteral("pcSteps"));

    // Step 1: the registered projects.
    tsProject = new QWidget;
    tsProject->setObjectName(QStringLiteral("tsProject"));
    labRegistered = new QLabel(QStringLiteral("Registered Projects:"), tsProject);
    vtV = new VirtualTree(tsProject);
    vtV->setObjectName(QStringLiteral("vtV"));
    // The project tree borrows the page record: TableID holds the register ID, Title the project
    // name, and Locked means that the project file was not found.
    vtV->SetNodeDataType<TPageNodeData>();
    vtV->SetImages({style()->standardIcon(QStyle::SP_FileIcon)});
    vtV->Header.AddColumn(QString(), 600);
    vtV->Header.SetVisible(false);
    vtV->OnGetText = [](VirtualTree *t, PVirtualNode n, int, QString &text) {
        if (const auto *d = t->GetNodeData<TPageNodeData>(n))
            text = d->Title;
    };
    vtV->OnGetImageIndex = [](VirtualTree *, PVirtualNode, ImageKind, int, bool &, int &index) { index = 0; };
    // Shows projects whose file LoadVTree could not find in red. Errors are caught per painted
    // text, so they do not leave the paint.
    vtV->OnPaintText = [](VirtualTree *t, TreeTextStyle &style, PVirtualNode n, int) {
        try {
            if (const auto *d = t->GetNodeData<TPageNodeData>(n); d && d->Locked)
                style.FontColor = Qt::red;
        } catch (const std::exception &e) {
            LogFailure("Font color", e);
        }
    };
    vtV->OnFocusChanged = [this](VirtualTree *, PVirtualNode n, int) { vtVFocusChanged(n); };
    labClickToAddRegister = new QLabel(QStringLiteral("To add another Project to the Register, click here."), tsProject);
    labClickToAddRegister->setObjectName(QStringLiteral("labClickToAddRegister"));
    labClickToAddRegister->setCursor(Qt::PointingHandCursor);
    labClickToAddRegister->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    // A QLabel has no clicked signal, so eventFilter watches its mouse release instead.
    labClickToAddRegister->installEventFilter(this);
    {
        auto *l = new QVBoxLayout(tsProject);
        l->addWidget(labRegistered);
        l->addWidget(vtV, 1);
        l->addWidget(labClickToAddRegister);
    }

    // Step 2: the source's pages beside the preview.
    tsPages = new QWidget;
    tsPages->setObjectName(QStringLiteral("tsPages"));
    trees = new TPagePickingTrees(tsPages);
    // The mode, not the user, chooses between topics and popups, so the tab bar is hidden and
    // btnNextClick sets the page. The trees' own check buttons give way to those below the
    // splitter, which also offer the current branch.
    trees->pcPages->tabBar()->hide();
    for (QWidget *b : {static_cast<QWidget *>(trees->btnCheckAll), static_cast<QWidget *>(trees->btnUnCheckAll)})
        b->hide();
    vtC = trees->vtC;
    vtP = trees->vtP;
    for (VirtualTree *t : {vtC, vtP}) {
        t->OnDblClick = nullptr; // a double click adds nothing here
        // Both trees ask vtCChecking before a box changes, so a page that is itself a reference is
        // refused as it is ticked, not at Finish.
        t->OnChecking = [this](VirtualTree *tree, PVirtualNode n, CheckState &state, bool &allowed) {
            allowed = vtCChecking(*tree, n, state == CheckState::Checked);
        };
    }
    vtC->OnFocusChanged = [this](VirtualTree *, PVirtualNode n, int) { vtCFocusChanged(n); };
    vtP->OnFocusChanged = [this](VirtualTree *, PVirtualNode n, int) { vtPFocusChanged(n); };
    vtP->OnGetImageIndex = [](VirtualTree *, PVirtualNode, ImageKind, int column, bool &, int &index) {
        if (column <= 0)
            index = 53;
    };

    auto preview = std::make_shared<RVStyle>();
    pnlRVs = new QWidget;
    pnlRVs->setObjectName(QStringLiteral("pnlRVs"));
    rvNonscroll = new RichViewEdit(pnlRVs);
    rvNonscroll->setObjectName(QStringLiteral("rvNonscroll"));
    rvNonscroll->setFixedHeight(kNonscrollHeight);
    rvScroll = new RichViewEdit(pnlRVs);
    rvScroll->setObjectName(QStringLiteral("rvScroll"));
    rvPopup = new RichViewEdit;
    rvPopup->setObjectName(QStringLiteral("rvPopup"));
    for (RichViewEdit *e : {rvNonscroll, rvScroll, rvPopup})
        e->setReadOnly(true);
    rvPopup->SetBackgroundColor(kPopupBackground);
    {
        auto *l = new QVBoxLayout(pnlRVs);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(1);
        l->addWidget(rvNonscroll);
        l->addWidget(rvScroll, 1);
    }
    pnlHeading = new QWidget;
    pnlHeading->setObjectName(QStringLiteral("pnlHeading"));
    pnlHeading->hide();
    // Stacks the topic regions, the heading panel and the popup preview in one column.
    // btnNextClick and vtCFocusChanged show one of them at a time, and the layout gives that one
    // the whole height.
    auto *previewSide = new QWidget;
    {
        auto *l = new QVBoxLayout(previewSide);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(pnlRVs, 1);
        l->addWidget(pnlHeading, 1);
        l->addWidget(rvPopup, 1);
    }
    auto *split = new QSplitter(Qt::Horizontal, tsPages);
    split->addWidget(trees);
    split->addWidget(previewSide);
    split->setStretchFactor(0, 45);
    split->setStretchFactor(1, 55);
    // The starting widths, 45 and 55 percent of 739, come to 332 and 406 pixels; the stretch
    // factors above apply when the splitter itself is resized.
    split->setSizes({45 * kClientSize.width() / 100, 55 * kClientSize.width() / 100});

    xbxBelow = new QCheckBox(QStringLiteral("Add these Topics below the selected page?"), tsPages);
    xbxBelow->setObjectName(QStringLiteral("xbxBelow"));
    xbxBelow->setChecked(true);
    // The four check buttons are created as children of the dialog; adding them to the layout of
    // tsPages moves them to that page, so they show in step 2 alone.
    btnCheck = button("btnCheck", QStringLiteral("C&heck..."));
    btnUncheck = button("btnUncheck", QStringLiteral("&Un-check..."));
    auto *checkMenu = new QMenu(btnCheck);
    checkMenu->addAction(Text("IDS_MULTI_DELETE_CHECK_ALL", "&All Pages"), this, [this] { btnCheckAllClick(); });
    checkMenu->addAction(Text("IDS_CHECK_UNCHECK_THE_CURRENT_BRANCH", "The current &branch"), this,
                         [this] { mnuPopCheckCurrentBranchClick(); });
    btnCheck->setMenu(checkMenu);
    auto *uncheckMenu = new QMenu(btnUncheck);
    uncheckMenu->addAction(Text("IDS_MULTI_DELETE_CHECK_ALL", "&All Pages"), this, [this] { btnUnCheckAllClick(); });
    uncheckMenu->addAction(Text("IDS_CHECK_UNCHECK_THE_CURRENT_BRANCH", "The current &branch"), this,
                           [this] { mnuPopUncheckBranchClick(); });
    btnUncheck->setMenu(uncheckMenu);
    // Popups are loaded as a flat list without branches, so their mode has two plain buttons in
    // place of the two menus.
    btnCheckAllPopups = button("btnCheckAllPopups", QStringLiteral("Check &All Pages"));
    btnUnCheckAllPopups = button("btnUnCheckAllPopups", QStringLiteral("&Un-check All Pages"));
    connect(btnCheckAllPopups, &QPushButton::clicked, this, [this] { btnCheckAllClick(); });
    connect(btnUnCheckAllPopups, &QPushButton::clicked, this, [this] { btnUnCheckAllClick(); });
    {
        auto *row = new QHBoxLayout;
        row->addWidget(xbxBelow);
        row->addStretch(1);
        for (QPushButton *b : {btnCheck, btnUncheck, btnCheckAllPopups, btnUnCheckAllPopups})
            row->addWidget(b);
        auto *l = new QVBoxLayout(tsPages);
        l->addWidget(split, 1);
        l->addLayout(row);
    }

    // Step 3: the log.
    tsLog = new QWidget;
    tsLog->setObjectName(QStringLiteral("tsLog"));
    rvLog = new RichViewEdit(tsLog);
    rvLog->setObjectName(QStringLiteral("rvLog"));
    rvLog->SetStyle(LogStyles());
    {
        auto *l = new QVBoxLayout(tsLog);
        l->addWidget(rvLog);
    }

    // The stack takes ownership of the parentless pages. Their order matters: Step() is the index
    // plus one, and btnNextClick takes step 2 as the moment to finish.
    pcSteps->addWidget(tsProject);
    pcSteps->addWidget(tsPages);
    pcSteps->addWidget(tsLog);

    btnPrevious = button("btnPrevious", QStringLiteral("&Previous"));
    btnNext = button("btnNext", QStringLiteral("&Next"));
    btnClose = button("btnClose", QStringLiteral("&Close"));
    btnPrint = button("btnPrint", QStringLiteral("&Print"));
    // There is nothing to print until FinishIt has filled the log and shows this button.
    btnPrint->hide();
    btnHelp = new QToolButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(QStringLiteral("?"));
    btnPrevious->setEnabled(false);
    connect(btnPrevious, &QPushButton::clicked, this, [this] { btnPreviousClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    // reject() leads to done(), where the source project is closed; the title bar's close button
    // takes the same way.
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnHelp, &QToolButton::clicked, this, [this] { btnHelpClick(); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnPrint);
    buttons->addStretch(1);
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnClose);
    auto *main = new QVBoxLayout(this);
    main->addWidget(labMainTitle);
    main->addWidget(pcSteps, 1);
    main->addLayout(buttons);
    pcSteps->setCurrentWidget(tsProject);

    // Controls of a previewed page are prepared from the source project.
    for (RichViewEdit *e : {rvScroll, rvPopup})
        e->OnControlAction = [this](RVControlAction action, int, RVControl *control) {
            if (action == rvcaAfterRVFLoad && control)
                rvScrollControlAction(*control);
        };
}

TfrmAddReferencedPage::~TfrmAddReferencedPage() = default;

// Loads on the first show, not in the constructor, so a caller can still set ParentTableID and
// AddPopups on the finished object. The flag is set before FormShow because that can open a
// message box, whose event loop may bring another show event.
void TfrmAddReferencedPage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool TfrmAddReferencedPage::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true ends the event here, so the label does not handle the release as well.
    if (watched == labClickToAddRegister && event->type() == QEvent::MouseButtonRelease) {
        labClickToAddRegisterClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Counts from 1 as the titles do: project 1, pages 2, log 3.
int TfrmAddReferencedPage::Step() const { return pcSteps->currentIndex() + 1; }

// A dynamic property that was not set reads as an invalid QVariant and leaves the member as it is,
// so callers may use either way. btnNextClick calls this again before the trees are chosen, so a
// value set while step 1 is open still counts.
void TfrmAddReferencedPage::TakeCallerProperties()
{
    // A caller that knows the form only as a dialog hands over the page and the mode so.
    if (const QVariant v = property("ParentTableID"); v.isValid())
        ParentTableID = v.toInt();
    if (const QVariant v = property("AddPopups"); v.isValid())
        AddPopups = v.toBool();
}

void TfrmAddReferencedPage::FormShow()
{
    try {
        // Set here as well as in showEvent, so a direct call counts as the first show and the list
        // is not loaded twice.
        m_shown = true;
        TakeCallerProperties();
        LoadVTree();
        labMainTitle->setText(Text("IDS_SELECT_PROJECT_TO_ADD_A_PAGE_FROM", "1. Select the Project to add a Page from"));
        labRegistered->setText(Text("IDS_REGISTERED_PROJECTS", "Registered Projects:"));
        labClickToAddRegister->setText(
            Text("IDS_ADD_PROJECT_TO_REGISTER", "To add another Project to the Register, click here."));
        btnNext->setText(Text("IDS_NEXT", "&Next"));
        btnPrevious->setText(Text("IDS_PREVIOUS", "&Previous"));
        btnClose->setText(Text("IDS_CLOSE", "&Close"));
        xbxBelow->setText(Text("IDS_ADD_BELOW_SELECTED_PAGE", "Add these Topics below the selected page?"));
        btnCheck->setText(Text("IDS_CHECK", "C&heck..."));
        btnUncheck->setText(Text("IDS_UNCHECK", "&Un-check..."));
        setWindowTitle(Text("IDS_ADD_REFERENCED_PAGE_FROM_ANOTHER_PROJECT", "Add a Referenced Page from Another Project"));
        btnHelp->setToolTip(Text("IDS_HELP", "Help"));
    } catch (const std::exception &e) {
        LogFailure("TfrmVariables.FormShow", e);
    }
}

// Refills the project list from ProjectRegister, checks each project's file on disk and focuses
// the first entry. It runs when the dialog opens and again after the register has been edited.
void TfrmAddReferencedPage::LoadVTree()
{
    try {
        LogMessage(QStringLiteral("LoadVTree"));
        vtV->BeginUpdate();
        vtV->Clear();
        bool missing = false;
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select * from ProjectRegister"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            PVirtualNode n = vtV->AddChild(nullptr);
            auto *d = vtV->GetNodeData<TPageNodeData>(n);
            d->TableID = q.FieldByName(u"ID").AsInteger();
            d->Title = q.FieldByName(u"ReferencedProject").AsString();
            const QString path =
                JoinRegisterPath(q.FieldByName(u"FolderPath").AsString(), q.FieldByName(u"FolderPath2").AsString());
            // An empty path counts as missing too; isFile() also turns down a path that leads to a
            // folder.
            d->Locked = path.isEmpty() || !QFileInfo(path).isFile();
            missing = missing || d->Locked;
        }
        q.Close();
        vtV->EndUpdate();
        vtV->Invalidate();
        // Forgets the previewed page, so ShowRow does not take a page of the next project with the
        // same ID for the one already shown.
        m_lastShownId = -1;
        if (PVirtualNode first = vtV->GetFirst()) {
            vtV->ClearSelection();
            vtV->SetSelected(first, true);
            vtV->SetFocusedNode(first);
        }
        // One warning after the loop, however many projects are missing; the red entries tell
        // which.
        if (missing)
            Box("IDS_WARNING", "Warning", "IDS_PROJECTS_MISSING", kMissing);
    } catch (const std::exception &e) {
        // An error between BeginUpdate and EndUpdate would leave the tree frozen, while a second
        // EndUpdate after a finished load would upset the pairing; hence the test.
        if (vtV->IsUpdating())
            vtV->EndUpdate();
        QApplication::restoreOverrideCursor();
        LogFailure("LoadVTree", e);
    }
}

// Keeps dm->dsRegister on the row of the focused project. btnNextClick reads the project's folder
// from that dataset, not from the tree.
void TfrmAddReferencedPage::vtVFocusChanged(PVirtualNode node)
{
    try {
        const auto *d = node ? vtV->GetNodeData<TPageNodeData>(node) : nullptr;
        if (!d)
            return;
        DataSet &r = dm->dsRegister;
        if (!r.Active())
            r.Open();
        // dsRegister may have been opened before a project was added to the register; when the ID
        // is not among its rows they are read again and the search is repeated.
        if (!r.Locate(QStringLiteral("ID"), d->TableID)) {
            r.Requery();
            r.Locate(QStringLiteral("ID"), d->TableID);
        }
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        LogFailure("vtVFocusChanged", e);
    }
}

void TfrmAddReferencedPage::labClickToAddRegisterClick()
{
    try {
        // The list is reloaded whatever the register dialog did, so added, removed and moved
        // projects show at once.
        m_host.ShowProjectRegister(this);
        LoadVTree();
    } catch (const std::exception &e) {
        LogFailure("labClickToAddRegisterClick", e);
    }
}

// Serves as Next in step 1 and as Finish in step 2. In step 1 it checks the chosen project, opens
// its database, reads its colours and fills the tree; the checks that fail return early and leave
// the dialog in step 1.
void TfrmAddReferencedPage::btnNextClick()
{
    if (Step() == 2) {
        FinishIt();
        return;
    }
    try {
        TakeCallerProperties();
        if (vtV->RootNodeCount() == 0) {
            Box("IDS_WARNING", "Warning", "IDS_NO_PROJECTS_HERE", kNoProjects);
            return;
        }
        // The list has an entry at this point, so GetFirst() gives a node when nothing is focused.
        PVirtualNode n = vtV->FocusedNode() ? vtV->FocusedNode() : vtV->GetFirst();
        const auto *d = vtV->GetNodeData<TPageNodeData>(n);
        // Called directly, so that dsRegister stands on the chosen project even when no focus
        // change came before, as with an unfocused first entry.
        vtVFocusChanged(n);
        DataSet &r = dm->dsRegister;
        const QString path = JoinRegisterPath(r.FieldByName(u"FolderPath").AsString(), r.FieldByName(u"FolderPath2").AsString());
        BusyCursor busy;
        // Tested again although LoadVTree did so, because the file may have gone since the list
        // was loaded. The busy cursor is lifted before the box, so that the user can answer it
        // with a normal pointer.
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            QApplication::restoreOverrideCursor();
            Box("IDS_WARNING", "Warning", "IDS_PROJECT_CANNOT_BE_FOUND", kCannotBeFound);
            return;
        }
        // Becomes the ReferencedProject of the copied pages and names the register row whose usage
        // counts they raise.
        m_registerId = d->TableID;
        m_projectName = d->Title;
        // The preview's pictures come from the source project: a project file in /work/guide gives
        // /work/guide/Images.
        m_sourceImages = QFileInfo(path).absolutePath() + QStringLiteral("/Images");
        if (!m_source->OpenProjectDatabase(path))
            return;
        // dsX is shared by passing queries, so it is closed before it gets a new connection and
        // command, and closed again once the colours are read. AddTopic uses it the same way for
        // keywords.
        DataSet &x = m_source->dsX;
        x.Close();
        x.SetConnection(&m_source->db2);
        x.SetCommandText(QStringLiteral("select * from Project"));
        x.Open();
        // With no row in Project an empty blob is passed on, instead of reading a field where
        // there is no record.
        m_colours = SourceColoursOf(x.IsEmpty() ? QByteArray() : x.FieldByName(u"Properties").AsBytes());
        x.Close();
        rvScroll->SetBackgroundColor(m_colours.Scroll);
        rvNonscroll->SetBackgroundColor(m_colours.Nonscroll);

        labMainTitle->setText(Text("IDS_CHOOSE_THE_PAGES_TO_ADD",
                                   "2. Select the Pages that you want to reference from the current Project"));
        // The IDs of two projects overlap, so the last shown ID means nothing in the newly opened
        // one.
        m_lastShownId = -1;
        m_host.ForgetCurrentPopup();
        // From here the mode decides which tree, preview and check buttons the user sees; the
        // other set stays hidden.
        trees->pcPages->setCurrentWidget(AddPopups ? trees->tsPopups : trees->tsContents);
        pnlRVs->setVisible(!AddPopups);
        pnlHeading->setVisible(false);
        rvPopup->setVisible(AddPopups);
        xbxBelow->setVisible(!AddPopups);
        btnCheck->setVisible(!AddPopups);
        btnUncheck->setVisible(!AddPopups);
        btnCheckAllPopups->setVisible(AddPopups);
        btnUnCheckAllPopups->setVisible(AddPopups);
        pcSteps->setCurrentWidget(tsPages);
        LoadVContentsTree();
        btnNext->setText(Text("IDS_FINISH", "&Finish"));
        btnPrevious->setEnabled(true);
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        LogFailure("btnNext", e);
    }
}

// Reads the source's topics or popups and builds the matching tree with empty check boxes, then
// previews the first page. Returns true once the tree is built; a failure is logged and gives
// false. dsVTDb stays open afterwards, since the preview and the copying read their rows from it.
bool TfrmAddReferencedPage::LoadVContentsTree()
{
    SiMain().LogMessage(QStringLiteral("TfrmAddReferencedPage.LoadVContentsTree"));
    bool ok = false;
    DataSet &ds = m_source->dsVTDb;
    try {
        // Clearing and filling the tree can set off focus changes; while this is false the focus
        // handlers return at once and do not load pages from a half-built tree.
        m_treesReady = false;
        VirtualTree &tree = AddPopups ? *vtP : *vtC;
        const int mode = AddPopups ? lmProjectPopups : lmProjectContents;
        ds.Close();
        ds.SetConnection(&m_source->db2);
        ds.SetCommandText(AddPopups ? QStringLiteral("select * from Popups order by Title")
                                    : QStringLiteral("select * from Topics order by ParentID, Sequence"));
        ds.Open();
        // Two lists in step: rows[i] tells where node i goes, records[i] what it holds. Sorted by
        // ParentID, a child can come before its parent: page 5 under 9 precedes page 9 under 12.
        // So the rows are gathered with their keys first and the tree is built from the whole
        // list.
        std::vector<TreeRow> rows;
        std::vector<TPageNodeData> records;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            TPageNodeData rec;
            TPagePickingTrees::vtdbInitNode(rec, ds, mode);
            TreeRow row;
            row.Key = ds.FieldByName(u"ID").AsInt64();
            // Popups keep the default parent key and stay at the top level; for topics a missing
            // ParentID counts as 0, which is the top level too.
            if (!AddPopups)
                if (Field *p = ds.FindField(u"ParentID"))
                    row.ParentKey = p->IsNull() ? 0 : p->AsInt64();
            row.Text = rec.Title;
            rows.push_back(row);
            records.push_back(std::move(rec));
        }
        SiMain().LogMessage(QStringLiteral("vtDb now loaded"));
        tree.Clear();
        tree.BeginUpdate();
        try {
            // row is the index in both lists, which lets the callback give the node its record.
            TreeRowsBuilder::Build(tree, rows, [&records](VirtualTree &t, PVirtualNode node, std::size_t row) {
                if (TPageNodeData *d = t.GetNodeData<TPageNodeData>(node))
                    *d = records[row];
                t.SetCheckType(node, CheckType::CheckBox);
                t.SetCheckStateDirect(node, CheckState::Unchecked);
            });
        } catch (...) {
            // Ends the update before the error goes on to the outer handler, which logs it;
            // otherwise the tree would stay frozen.
            tree.EndUpdate();
            throw;
        }
        tree.EndUpdate();
        if (AddPopups)
            tree.SortTree(0, SortDirection::Ascending);
        SiMain().LogMessage(QStringLiteral("Finished loading nodes"));
        ok = true;
        // Set before the first node is focused, or the focus handler would turn that first preview
        // away.
        m_treesReady = true;
        if (PVirtualNode first = tree.GetFirst()) {
            tree.ClearSelection();
            tree.SetSelected(first, true);
            tree.SetFocusedNode(first);
            // Still -1 means that focusing the node did not bring up its page, so the handler is
            // called directly; otherwise the page would be loaded twice.
            if (m_lastShownId == -1)
                AddPopups ? vtPFocusChanged(first) : vtCFocusChanged(first);
        } else {
            // Without pages the handler finds no first node and empties the preview, so nothing of
            // an earlier project stays on view.
            AddPopups ? vtPFocusChanged(nullptr) : vtCFocusChanged(nullptr);
        }
    } catch (const std::exception &e) {
        // Also after an error the flag must come back, or the focus handlers would ignore the user
        // from then on.
        m_treesReady = true;
        QApplication::restoreOverrideCursor();
        LogFailure("TfrmAddReferencedPageLoadVContentsTree", e);
    }
    SiMain().LogMessage(QStringLiteral("TfrmAddReferencedPage.LoadVContentsTree"));
    return ok;
}

// Goes back to the project list without closing the source. Marks made in step 2 do not last: the
// next Next opens the project again and rebuilds the tree unchecked.
void TfrmAddReferencedPage::btnPreviousClick()
{
    btnPrevious->setEnabled(false);
    btnNext->setText(Text("IDS_NEXT", "&Next"));
    pcSteps->setCurrentWidget(tsProject);
    labMainTitle->setText(Text("IDS_SELECT_PROJECT_TO_ADD_A_PAGE_FROM", "1. Select the Project to add a Page from"));
}

void TfrmAddReferencedPage::btnPrintClick()
{
    try {
        m_host.PrintPreview(*rvLog);
    } catch (const std::exception &) {
        // a preview that cannot be shown leaves the log as it is
    }
}

void TfrmAddReferencedPage::btnHelpClick() { m_host.Main().ShowHelpContext(kHelpContext); }

// Refuses to tick a page that its own project holds as a reference, so references do not chain;
// unticking is let through. 55 is the ImageIndex that AddTopic writes into a referenced topic, and
// 56 is refused in the same way.
bool TfrmAddReferencedPage::vtCChecking(VirtualTree &tree, PVirtualNode node, bool checking)
{
    const TPageNodeData *d = node ? tree.GetNodeData<TPageNodeData>(node) : nullptr;
    if (!checking || !d || (d->ImageIndex != 55 && d->ImageIndex != 56))
        return true;
    Box("IDS_INFORMATION", "Information", "IDS_PAGE_IS_ALREADY_REFERENCED", kAlreadyReferenced);
    return false;
}

void TfrmAddReferencedPage::btnCheckAllClick()
{
    try {
        trees->btnCheckAllClick();
    } catch (const std::exception &e) {
        LogFailure("btnCheckAllClick", e);
    }
}

void TfrmAddReferencedPage::btnUnCheckAllClick()
{
    try {
        trees->btnUnCheckAllClick();
    } catch (const std::exception &e) {
        LogFailure("btnUnCheckAllClick", e);
    }
}

// Ticks or unticks the focused page and everything below it in the tree of the current mode;
// without a focused page it does nothing.
void TfrmAddReferencedPage::SetBranch(bool checked)
{
    VirtualTree &tree = AddPopups ? *vtP : *vtC;
    PVirtualNode top = tree.FocusedNode();
    if (!top)
        return;
    tree.BeginUpdate();
    try {
        const auto set = [&](PVirtualNode n) {
            // Errors are caught per node, so one bad node does not keep the rest of the branch
            // from being set.
            try {
                tree.SetCheckStateDirect(n, checked ? CheckState::Checked : CheckState::Unchecked);
                tree.InvalidateNode(n);
            } catch (const std::exception &e) {
                LogFailure("IndexTreeCallBack", e);
            }
        };
        set(top);
        // GetNext runs in tree order, where a branch lies in one piece, so the first node without
        // top among its ancestors ends the walk. With A holding B, B holding C, and D beside A:
        // from A the walk sets B and C, then climbs from D without meeting A and stops.
        for (PVirtualNode n = tree.GetFirstChild(top); n; n = tree.GetNext(n)) {
            bool below = false;
            for (PVirtualNode p = tree.NodeParent(n); p; p = tree.NodeParent(p))
                if (p == top) {
                    below = true;
                    break;
                }
            if (!below)
                break;
            set(n);
        }
    } catch (...) {
        tree.EndUpdate();
        throw;
    }
    tree.EndUpdate();
}

void TfrmAddReferencedPage::mnuPopCheckCurrentBranchClick()
{
    try {
        SetBranch(true);
    } catch (const std::exception &e) {
        LogFailure("mnuPopCheckCurrentBranchClick", e);
    }
}

void TfrmAddReferencedPage::mnuPopUncheckBranchClick()
{
    try {
        SetBranch(false);
    } catch (const std::exception &e) {
        LogFailure("btnUnCheckAllClick", e);
    }
}

// ---- the preview ----

void TfrmAddReferencedPage::LoadBlob(RichViewEdit &editor, DataSet &row, const char16_t *field)
{
    // Empties the editor first, so a missing column, an empty blob or a failed load leaves a blank
    // preview and not the page shown before.
    editor.Clear();
    editor.verticalScrollBar()->setValue(0);
    Field *f = row.FindField(QStringView(field));
    const QByteArray blob = f && !f->IsNull() ? f->AsBytes() : QByteArray();
    if (blob.isEmpty()) {
        editor.Format();
        return;
    }
    PageBlobState state = PageBlobState::Unpacked;
    QByteArray rvf = UnCompressStream(blob, &state);
    // Data that does not unpack is taken to be stored plain and is loaded as it is.
    if (rvf.isEmpty() || state != PageBlobState::Unpacked) {
        if (&editor == rvScroll)
            SiMain().LogMessage(QStringLiteral("This data is not compressed"));
        rvf = blob;
    }
    try {
        editor.LoadRVF(rvf);
    } catch (const std::exception &e) {
        // Drops what a failed load may have left; the background and Format() below still follow,
        // so the editor ends up empty and laid out.
        editor.Clear();
        SiMain().LogError(QStringLiteral("LoadRVFFromStream ABC") + QString::number(&editor == rvNonscroll ? 1 : 2) +
                          QStringLiteral(" exception: ") + What(e));
    }
    // A loaded document brings its own background; the preview keeps the source project's.
    if (&editor == rvScroll)
        editor.SetBackgroundColor(m_colours.Scroll);
    else if (&editor == rvNonscroll)
        editor.SetBackgroundColor(m_colours.Nonscroll);
    editor.Format();
}

// Puts dsVTDb on the row of the node and tells the caller whether to load it. False means nothing
// to load: the node has no record, its page is already on view, or its row cannot be found any
// more. The focus handlers read their columns from dsVTDb straight afterwards.
bool TfrmAddReferencedPage::ShowRow(VirtualTree &tree, PVirtualNode node, const QString &gone)
{
    const TPageNodeData *d = tree.GetNodeData<TPageNodeData>(node);
    if (!d) {
        SiMain().LogMessage(QStringLiteral("vtCFocusChanged Leaving NodeData=nil, must be deleting a Topic"));
        return false;
    }
    // Repeated focus events for one page stop here, which spares unpacking and laying it out
    // again.
    if (d->TableID == m_lastShownId) {
        SiMain().LogMessage(QStringLiteral("vtCFocusChanged: the shown page again"));
        return false;
    }
    tree.SetSelected(node, true);
    // Another user may have deleted the row since the tree was loaded: asked of the source
    // itself, not of the rows read then.
    if (CountOf(m_source->db2, AddPopups ? QStringLiteral("select count(*) from Popups where ID = :V")
                                         : QStringLiteral("select count(*) from Topics where ID = :V"),
                d->TableID) == 0) {
        MessageBox(gone, Text("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
        return false;
    }
    DataSet &ds = m_source->dsVTDb;
    if (!ds.Active()) {
        ds.SetConnection(&m_source->db2);
        ds.SetCommandText(AddPopups ? QStringLiteral("select * from Popups order by Title")
                                    : QStringLiteral("select * from Topics order by ParentID, Sequence"));
        ds.Open();
    }
    // Rows are often still in place after the tree was loaded, so the current row is compared
    // first and searched for only when it differs.
    const bool there = !ds.IsEmpty() && ds.FieldByName(u"ID").AsInteger() == d->TableID;
    if (!there && !ds.Locate(QStringLiteral("ID"), d->TableID)) {
        // The count above found the row in the database, so when Locate misses it, the rows in
        // memory are out of date and are read again once.
        ds.Requery();
        if (!ds.Locate(QStringLiteral("ID"), d->TableID))
            return false;
    }
    // Noted after the row has been found, so a failed attempt does not block the next click on the
    // same page.
    m_lastShownId = d->TableID;
    return true;
}

// Shows the focused topic in the preview. A null node, as after a reload, stands for the first
// topic; with no topics at all both regions are emptied.
void TfrmAddReferencedPage::vtCFocusChanged(PVirtualNode node)
{
    try {
        // Lets waiting events run before the load. They may start or end a reload of the tree,
        // which is why m_treesReady is tested after this call and not before.
        QApplication::processEvents();
        if (!m_treesReady) {
            SiMain().LogMessage(QStringLiteral("vtCFocusChanged  Exiting, BO_VTC_READY = False"));
            return;
        }
        if (!node) {
            node = vtC->GetFirst();
            if (!node) {
                rvNonscroll->Clear();
                rvScroll->Clear();
                rvNonscroll->Format();
                rvScroll->Format();
                return;
            }
            // This may call the handler again for the same node; the second pass through ShowRow
            // finds the ID already shown and returns false.
            vtC->SetFocusedNode(node);
        }
        if (!ShowRow(*vtC, node, QStringLiteral("WARNING! This Topic no longer exists. It may have been deleted by another user.")))
            return;
        try {
            BusyCursor busy;
            DataSet &ds = m_source->dsVTDb;
            const QString type = ds.FieldByName(u"PageType").AsString();
            if (type == QLatin1String("T")) {
                pnlRVs->setVisible(true);
                pnlHeading->setVisible(false);
                LoadBlob(*rvNonscroll, ds, u"RVNonscroll");
                LoadBlob(*rvScroll, ds, u"RV");
            } else if (type == QLatin1String("H") || type == QLatin1String("I")) {
                pnlRVs->setVisible(false);
                pnlHeading->setVisible(true);
            }
        } catch (const std::exception &e) {
            LogFailure("2 vtCFocusChanged", e);
        }
        SiMain().LogMessage(QStringLiteral("* END vtCFocusChanged"));
    } catch (const std::exception &e) {
        LogFailure("vtCFocusChanged", e);
    }
}

// The popup twin of vtCFocusChanged, with the same order of tests; a popup has a single region to
// load and no page types to tell apart.
void TfrmAddReferencedPage::vtPFocusChanged(PVirtualNode node)
{
    try {
        QApplication::processEvents();
        if (!m_treesReady)
            return;
        if (!node) {
            node = vtP->GetFirst();
            if (!node) {
                rvPopup->Clear();
                rvPopup->Format();
                return;
            }
            vtP->SetFocusedNode(node);
        }
        if (!ShowRow(*vtP, node, QStringLiteral("WARNING! This Popup no longer exists. It may have been deleted by another user.")))
            return;
        try {
            BusyCursor busy;
            LoadBlob(*rvPopup, m_source->dsVTDb, u"RV");
        } catch (const std::exception &e) {
            LogFailure("2 vtPFocusChanged", e);
        }
    } catch (const std::exception &e) {
        LogFailure("vtPFocusChanged", e);
    }
}

// Looks up a condition for the markers of a previewed page; an unknown number gives no value.
std::optional<TConditionRow> TfrmAddReferencedPage::SourceCondition(int id)
{
    // The page's conditions are the source project's: this project's rows with the same
    // numbers are other conditions.
    DataSet q(&m_source->db2);
    q.SetCommandText(QStringLiteral("select * from Conditions where ID = :V"));
    q.ParamByName(QStringLiteral("V")).SetValue(id);
    q.Open();
    if (q.IsEmpty())
        return std::nullopt;
    TConditionRow row;
    row.ID = id;
    row.Condition = q.FieldByName(u"Condition").AsString();
    // NULL in Use counts as not used, while a NULL colour keeps the default of TConditionRow.
    row.Use = !q.FieldByName(u"Use").IsNull() && q.FieldByName(u"Use").AsBoolean();
    if (!q.FieldByName(u"Color").IsNull())
        row.Color = q.FieldByName(u"Color").AsInt64();
    if (!q.FieldByName(u"FontColor").IsNull())
        row.FontColor = q.FieldByName(u"FontColor").AsInt64();
    return row;
}

// Prepares a control just loaded into a preview. Hot images get their picture, markers their look,
// and what is left is tested for the one button class that needs an image. Errors are logged here,
// so that one bad control does not break off the loading of its page.
void TfrmAddReferencedPage::rvScrollControlAction(RVControl &control)
{
    try {
        if (control.ClassName() == QLatin1String("TqvHotImage")) {
            try {
                // The picture is looked for in the source project's image folder, since the open
                // project may lack it or have another of the same name.
                const DressedImage dressed = DressHotImageAfterLoad(control, HotImageDressing{m_sourceImages, true});
                if (auto *image = dynamic_cast<TqvHotImage *>(&control)) {
                    image->PopupMenu = nullptr;
                    // A picture that is not found becomes a placeholder, so the reader sees that
                    // an image belongs there; the handler below does the same when the dressing
                    // throws.
                    image->Picture = dressed.Picture.isNull() ? MissingImagePlaceholder() : dressed.Picture;
                }
            } catch (const std::exception &e) {
                SiMain().LogError(QStringLiteral("Reload Image exception: ") + What(e));
                if (auto *image = dynamic_cast<TqvHotImage *>(&control))
                    image->Picture = MissingImagePlaceholder();
            }
            // With these three settings the picture is fitted to the size saved with the control,
            // and does not resize the control to its own.
            control.SetProperty(QStringLiteral("AutoSize"), false);
            control.SetProperty(QStringLiteral("Proportional"), false);
            control.SetProperty(QStringLiteral("Stretch"), true);
            return;
        }
        TMarkerDressing markers;
        // Sends condition lookups to the source database, where the numbers in this page belong.
        markers.FindCondition = [this](int id) { return SourceCondition(id); };
        if (DressMarkerAfterLoad(control, markers))
            return;
        if (control.ClassName() == QLatin1String("TRzToolButton"))
            control.SetProperty(QStringLiteral("ImageIndex"), qlonglong(34));
    } catch (const std::exception &e) {
        LogFailure("rvScrollControlAction", e);
    }
}

// ---- Finish ----

void TfrmAddReferencedPage::Log(const QString &text, int style)
{
    // The run's lines gather in a document that the log editor takes once at the end: an
    // editor laid out again per line would make a long run quadratic.
    if (!m_logDoc)
        m_logDoc = std::make_unique<RVDocument>(rvLog->StylePtr());
    // style is an index into LogStyles(), which the gathered document shares with rvLog.
    m_logDoc->AddNL(text, style, 0);
}

// Reads the editor and not the gathered document, so the lines of a run appear here once FinishIt
// has loaded them.
QString TfrmAddReferencedPage::LogText() const { return rvLog->GetDocument().GetPlainText(0); }

// Reads one stored region of an added page and logs what may not work in this project: links,
// variables, conditions and images. It changes nothing in the page. dsA must be open on the
// source's Links, as FinishIt leaves it for the run.
void TfrmAddReferencedPage::CheckText(const QByteArray &blob, TRun &run)
{
    RVDocument doc;
    try {
        const QByteArray rvf = RegionRVF(blob);
        if (!rvf.isEmpty())
            RVStream::LoadRVF(rvf, doc);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadRVF exception: ") + What(e));
        // An unreadable region is checked as an empty one: the error goes to the program's log and
        // the page stays added.
        doc.Clear();
    }
    DataSet &links = m_source->dsA;
    EachReferencedItem(doc, [&](RVDocument &d, RVItem &item) {
        // Links are text items whose style is a jump. The style number is tested first, because a
        // page may name a style that its document does not have.
        if (!item.IsText() || !d.Style().TextStyles.IsValid(item.StyleNo) || !d.Style().TextStyles[item.StyleNo].Jump)
            return;
        bool ok = false;
        // The tag of a link is the LinkID of its row in Links. Tags that are no positive number,
        // and numbers without a row, are passed over without a line in the log.
        const int linkId = item.Tag.trimmed().toInt(&ok);
        if (!ok || linkId <= 0 || !links.Locate(QStringLiteral("LinkID"), linkId))
            return;
        const QString type = links.FieldByName(u"LinkType").AsString().trimmed().toUpper();
        const QString to = links.FieldByName(u"LinkToCS").AsString();
        if (type == QLatin1String("T")) {
            // The target is looked up by context string among this project's topics, a set that
            // grows with each page the run adds. Popup links are tested the same way against the
            // popups.
            if (run.Topics.ContextString(to))
                Log(TextV("IDS_LINK_TO_TOPIC_VERIFIED", to, "Link to Topic \"%s'\" verified OK."), lsProgress);
            else
                Log(TextV("IDS_LINK_TO_TOPIC_NOT_VERIFIED", to,
                          "WARNING: A Link to a Topic \"%s\", will not work because that page does not exist in this Project."),
                    lsWarning);
        } else if (type == QLatin1String("P")) {
            if (run.Popups.ContextString(to))
                Log(TextV("IDS_LINK_TO_POPUP_VERIFIED", to, "Link to Popup \"%s'\" verified OK."), lsProgress);
            else
                Log(TextV("IDS_LINK_TO_POPUP_NOT_VERIFIED", to,
                          "WARNING: A Link to a Popup \"%s\", will not work because that page does not exist in this Project."),
                    lsWarning);
        } else if (type == QLatin1String("I")) {
            // An internet address does not depend on the project, so it is logged without being
            // looked up or opened.
            Log(TextV("IDS_LINK_TO_INTERNET_VERIFIED", to, "Link to Internet \"%s\" verified OK."), lsProgress);
        }
    });
    // The pass just notes whether "[$" occurs, so a page with many variables gets one warning and
    // not one for each.
    bool variables = false;
    EachReferencedItem(doc, [&](RVDocument &, RVItem &item) {
        if (item.IsText() && item.Text.contains(QLatin1String("[$")))
            variables = true;
    });
    if (variables)
        Log(Text("IDS_REFERENCED_PROJECT_VARIABLE_CHECK",
                 "WARNING: This Page uses Variables which may not exist in the current Project. Please check that Variables "
                 "in this Project match what you expect from your Referenced Project."),
            lsWarning);
    EachReferencedItem(doc, [&](RVDocument &, RVItem &item) {
        if (IsReferencedControl(item, "TCondition")) {
            Log(Text("IDS_REFERENCED_PROJECT_CONDITIONS_CHECK",
                     "WARNING: This Page uses Conditions. Conditions are Project Specific and cannot work across different "
                     "Projects."),
                lsWarning);
        } else if (IsReferencedControl(item, "TqvHotImage")) {
            // The item's own text serves as the image name; when it is empty, the control's
            // ImageName property is used.
            QString name = item.Text;
            if (name.isEmpty())
                name = item.Control->StringProp(QStringLiteral("ImageName"));
            Log(TextV("IDS_REFERENCED_PROJECT_ADDED_IMAGE_REFERENCE", name, "Added Image reference to: \"%s\"."), lsImage);
        }
    });
}

// A HelpID or context string this project holds already gets a new one, and the log says so.
void TfrmAddReferencedPage::FreeIds(bool popups, qint64 &helpId, QString &cs, TRun &run)
{
    // FreePageIds changes helpId and cs in place, so the old values are kept for the log line that
    // names both. The set and the source of a new number follow the kind of page, as topics and
    // popups are numbered apart.
    const qint64 oldHelpId = helpId;
    const QString oldCs = cs;
    const TFreedIds changed = FreePageIds(*dm, popups ? run.Popups : run.Topics, helpId, cs,
                                          [&] { return popups ? dm->GetNextPopupHelpID() : dm->GetNextHelpID(); });
    if (changed.HelpID) {
        Log(TextV("IDS_WARNING_HELPID_ALREADY_EXISTS", QString::number(oldHelpId),
                  "WARNING: HelpID \"%s\", already exists in this Project.") +
                QLatin1Char(' ') +
                TextV("IDS_WARNING_HELPID_REPLACED", QString::number(helpId), "To avoid conflicts it has been changed to %s"),
            lsWarning);
    }
    if (changed.ContextString) {
        Log(TextV("IDS_WARNING_CONTEXTSTRING_ALREADY_EXISTS", oldCs,
                  "WARNING: The ContextString \"%s\", already exists in this Project.") +
                QLatin1Char(' ') +
                TextV("IDS_WARNING_CONTEXTSTRING_REPLACED", cs, "To avoid conflicts it has been changed to \"%s\"."),
            lsWarning);
    }
}

// Adds one source topic in stages. A short row with the identity columns is posted first to get
// its ID; parent, content and exclusions follow in further edits. If a later stage fails, the
// error is logged, the topic stays with what was posted, and its keywords and checks are still
// done. Last, both regions are checked for links and other things tied to the source.
void TfrmAddReferencedPage::AddTopic(int tableId, TRun &run)
{
    DataSet &src = m_source->dsVTDb;
    DataSet &dst = dm->dsT;
    // A page deleted from the source since it was ticked is left out.
    if (!src.Locate(QStringLiteral("ID"), tableId))
        return;
    const QString title = src.FieldByName(u"Title").AsString();
    SiMain().LogMessage(QStringLiteral("Importing Topic Page: ") + title);
    if (src.FieldByName(u"PageType").AsString() == QLatin1String("T"))
        Log(TextV("IDS_ADDING_TOPIC", title, "Adding Topic \"%s\""), lsProgress);
    else
        Log(TextV("IDS_ADDING_HEADING", title, "Adding Heading \"%s\""), lsProgress);

    qint64 helpId = src.FieldByName(u"HelpID").AsInt64();
    const QString oldCs = src.FieldByName(u"ContextString").AsString();
    // oldCs has to survive the change by FreeIds: the source's keywords hang on the old string,
    // while the new rows are written with cs.
    QString cs = oldCs;
    FreeIds(false, helpId, cs, run);
    if (!dst.Active())
        dst.Open();
    dst.Append();
    // Marks the topic as a reference; vtCChecking refuses pages with this index when another
    // project wants to take them over.
    dst.FieldByName(u"ImageIndex").SetAsInteger(55);
    CopyReferencedColumns(src, dst, {"PageType", "Title"});
    dst.FieldByName(u"HelpID").SetAsInt64(helpId);
    // Starts at the top level; the second edit moves it once its new parent is known.
    dst.FieldByName(u"ParentID").SetAsInteger(0);
    // Numbers the topics in the order they are added, behind the existing ones: after a highest
    // Sequence of 17 they get 18, 19 and so on.
    dst.FieldByName(u"Sequence").SetAsInteger(run.Sequence++);
    dst.FieldByName(u"ContextString").SetAsString(cs);
    dst.FieldByName(u"BrowseID").SetAsInt64(helpId);
    dst.FieldByName(u"ReferencedProject").SetAsInteger(m_registerId);
    dst.FieldByName(u"ReferencedID").SetAsInteger(tableId);
    dst.Post();
    const int newId = dst.FieldByName(u"ID").AsInteger();
    // Enters the new IDs at once, so a later page of the same run with the same HelpID or context
    // string counts as a clash.
    run.Topics.Add(helpId, cs);
    // coalesce turns a count that was never set into 0, so the first page makes it 1; NULL + 1
    // would stay NULL.
    dm->db.Execute(QStringLiteral("UPDATE ProjectRegister SET UsedTopics = coalesce(UsedTopics, 0) + 1 WHERE ID = :I"),
                   {{QStringLiteral("I"), m_registerId}});
    // Recorded before the second stage, so children find this parent even when copying its content
    // fails.
    run.NewIDs.insert(tableId, newId);
    try {
        // The post leaves the new row current; a Locate would first index every row again.
        if (dst.FieldByName(u"ID").AsInteger() != newId && !dst.Locate(QStringLiteral("ID"), newId))
            throw std::runtime_error("the new row is gone");
        dst.Edit();
        // Say source page 12 became 40. Its child 15 has parent 12, which is in NewIDs, and goes
        // under 40. If 12 was not added, 15 stays at the top level. Only a page that was at the
        // top level in the source goes under ParentTableID, and only with the box ticked. A parent
        // must be added before its children for this to work.
        const int parent = src.FieldByName(u"ParentID").IsNull() ? 0 : src.FieldByName(u"ParentID").AsInteger();
        if (parent != 0 && run.NewIDs.contains(parent))
            dst.FieldByName(u"ParentID").SetAsInteger(run.NewIDs.value(parent));
        else if (parent == 0 && xbxBelow->isChecked() && ParentTableID > 0)
            dst.FieldByName(u"ParentID").SetAsInteger(ParentTableID);
        CopyReferencedColumns(src, dst, {"Filename", "SearchKeys", "HLPContentsJump", "CHMContentsJump", "MarkAsNew", "Filter", "Level",
                               "MergeFile", "ModifiedDateTime", "Completed", "PrimaryEditor"});
        // Set and not copied: a referenced topic is read-only here, whatever it was in its source.
        dst.FieldByName(u"ReadOnly").SetAsBoolean(true);
        CopyReferencedColumns(src, dst, {"ExternalOnly", "BrowseName", "Version", "CompileFor", "Revised", "UserFlag", "UserField",
                               "RtfNeedsWriting", "HtmlNeedsWriting", "Properties", "Rtf", "RtfNonscroll", "RtfPrepared", "Html",
                               "HtmlNonscroll", "HtmlPrepared", "Bookmarks", "RV", "RVNonscroll", "BuildTags"});
        dst.Post();
        dst.Edit();
        CopyReferencedColumns(src, dst, kReferencedExclusions);
        dst.Post();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("Import Topic exception CONTINUING: ") + What(e));
        // A dataset left in edit would get in the way of the next page's Append, so the open edit
        // is dropped.
        if (dst.State() != DataSetState::Browse)
            dst.Cancel();
    }

    // Keywords of the source page.
    DataSet &keys = m_source->dsX;
    // dsX last served another query; it is closed before it is pointed at the source's keywords.
    keys.Close();
    keys.SetConnection(&m_source->db2);
    keys.SetCommandText(QStringLiteral("select * from KeysTopics where ContextString = :C"));
    keys.ParamByName(QStringLiteral("C")).SetValue(oldCs);
    keys.Open();
    // Loads this project's keywords once, when a page first needs them, folded so that the test
    // below ignores letter case as the table does.
    if (!keys.IsEmpty() && !run.KeywordsRead) {
        DataSet all(&dm->db);
        all.SetCommandText(QStringLiteral("select Keyword from Keys"));
        all.Open();
        for (all.First(); !all.Eof(); all.Next())
            if (!all.Fields(0).IsNull())
                run.Keywords.insert(FoldCase(all.Fields(0).AsString()));
        all.Close();
        run.KeywordsRead = true;
    }
    for (keys.First(); !keys.Eof(); keys.Next()) {
        try {
            const QString keyword = keys.FieldByName(u"Keyword").AsString();
            const bool known = keyword.isNull()
                                   ? CountOf(dm->db, QStringLiteral("select count(*) from Keys where Keyword = :V"), keyword) > 0
                                   : run.Keywords.contains(FoldCase(keyword));
            if (!known) {
                dm->db.Execute(QStringLiteral("INSERT INTO Keys (Keyword) VALUES (:K)"), {{QStringLiteral("K"), keyword}});
                if (!keyword.isNull())
                    run.Keywords.insert(FoldCase(keyword));
                Log(TextV("IDS_ADDED_KEYWORD", keyword, "Added Keyword: \"%s\"."), lsProgress);
            }
            // Ties the keyword to the new page whether the keyword was known or not, under the
            // context string the page now has.
            dm->db.Execute(QStringLiteral("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES (:K, :C, :T)"),
                           {{QStringLiteral("K"), keyword}, {QStringLiteral("C"), cs}, {QStringLiteral("T"), title}});
        } catch (const std::exception &) {
            // one keyword that cannot be written is passed over
        }
    }
    keys.Close();

    CheckText(src.FieldByName(u"RVNonscroll").AsBytes(), run);
    CheckText(src.FieldByName(u"RV").AsBytes(), run);
    Log(Text("IDS_ADDED_OK", "Added OK"), lsProgress);
}

// Adds one source popup in the same stages as AddTopic: identity first, then content, then
// exclusions, with a failure logged and the run going on. It has no parent to find and no keywords
// to carry over, and ReadOnly is copied from the source.
void TfrmAddReferencedPage::AddPopup(int tableId, TRun &run)
{
    DataSet &src = m_source->dsVTDb;
    DataSet &dst = dm->dsP;
    if (!src.Locate(QStringLiteral("ID"), tableId))
        return;
    const QString title = src.FieldByName(u"Title").AsString();
    SiMain().LogMessage(QStringLiteral("Importing Popup Page: ") + title);
    Log(QStringLiteral("Adding Popup \"") + title + QLatin1Char('"'), lsProgress);
    qint64 helpId = src.FieldByName(u"HelpID").AsInt64();
    QString cs = src.FieldByName(u"ContextString").AsString();
    FreeIds(true, helpId, cs, run);
    if (!dst.Active())
        dst.Open();
    dst.Append();
    dst.FieldByName(u"ReferencedProject").SetAsInteger(m_registerId);
    dst.FieldByName(u"ReferencedID").SetAsInteger(tableId);
    dst.FieldByName(u"HelpID").SetAsInt64(helpId);
    dst.FieldByName(u"ParentID").SetAsInteger(0);
    dst.FieldByName(u"ContextString").SetAsString(cs);
    dst.FieldByName(u"Title").SetAsString(title);
    dst.Post();
    const int newId = dst.FieldByName(u"ID").AsInteger();
    run.Popups.Add(helpId, cs);
    // Kept from the first popup alone, so the host can open the start of what was added.
    if (run.FirstPopup == 0)
        run.FirstPopup = newId;
    dm->db.Execute(QStringLiteral("UPDATE ProjectRegister SET UsedPopups = coalesce(UsedPopups, 0) + 1 WHERE ID = :I"),
                   {{QStringLiteral("I"), m_registerId}});
    try {
        if (dst.FieldByName(u"ID").AsInteger() != newId && !dst.Locate(QStringLiteral("ID"), newId))
            throw std::runtime_error("the new row is gone");
        dst.Edit();
        CopyReferencedColumns(src, dst, {"Filename", "SearchKeys", "Filter", "ModifiedDateTime", "Completed", "PrimaryEditor", "PlainText",
                               "ReadOnly", "ExternalOnly", "Version", "CompileFor", "Revised", "UserFlag", "UserField",
                               "RtfNeedsWriting", "HtmlNeedsWriting", "Properties", "Rtf", "RtfPrepared", "Html", "Plain",
                               "Bookmarks", "RV", "RVNonscroll", "BuildTags"});
        dst.Post();
        dst.Edit();
        CopyReferencedColumns(src, dst, kReferencedExclusions);
        dst.Post();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("Import Popup exception CONTINUING: ") + What(e));
        if (dst.State() != DataSetState::Browse)
            dst.Cancel();
    }
    CheckText(src.FieldByName(u"RV").AsBytes(), run);
    Log(Text("IDS_ADDED_OK", "Added OK"), lsProgress);
}

// Copies the checked pages and moves on to the log. Returns false when nothing is checked or an
// error ends the run, and the dialog then stays in step 2; true after the closing message. The
// order matters: the numbering, the ID sets and the source datasets must be ready before the first
// page is added.
bool TfrmAddReferencedPage::FinishIt()
{
    try {
        VirtualTree &tree = AddPopups ? *vtP : *vtC;
        const std::vector<PVirtualNode> checked = trees->CheckedNodes(tree);
        if (checked.empty()) {
            Box("IDS_INFORMATION", "Information", "IDS_NO_PAGES_CHECKED", kNoneChecked);
            return false;
        }
        const QString count = QString::number(checked.size());
        rvLog->Clear();
        // Drops lines left from an earlier attempt, so the log tells of this run alone.
        m_logDoc.reset();
        const PVirtualNode projectNode = vtV->FocusedNode();
        const QString project = projectNode ? vtV->GetNodeData<TPageNodeData>(projectNode)->Title : m_projectName;
        Log(QStringLiteral("  ") + TextV("IDS_REFERENCED_PROJECT", project, "Referenced Project = \"%s\"") +
                QStringLiteral(". ") +
                (AddPopups ? TextV("IDS_ADDING_POPUPS", count, "Adding %s Popups.")
                           : TextV("IDS_ADDING_TOPICS", count, "Adding %s Topics.")) +
                QStringLiteral("  "),
            lsHeading);
        BusyCursor busy;
        TRun run;
        TAddReferencedRunTexts texts;
        {
            DataSet q(&dm->db);
            q.SetCommandText(QStringLiteral("select max(Sequence) from Topics"));
            q.Open();
            const int top = q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
            q.Close();
            // An empty Topics table gives NULL, taken as 0, and numbering starts at 2; a highest
            // value of 17 gives 18.
            run.Sequence = std::max(2, top + 1);
        }
        // CheckText finds link targets through this dataset, so it is opened once for the whole
        // run and closed after it.
        DataSet &links = m_source->dsA;
        links.Close();
        links.SetConnection(&m_source->db2);
        links.SetCommandText(QStringLiteral("select * from Links order by LinkID"));
        links.Open();
        DataSet &ds = m_source->dsVTDb;
        if (!ds.Active()) {
            ds.SetConnection(&m_source->db2);
            ds.SetCommandText(AddPopups ? QStringLiteral("select * from Popups order by Title")
                                        : QStringLiteral("select * from Topics order by ParentID, Sequence"));
            ds.Open();
        } else {
            // Reads the rows again, so that pages changed in the source since step 2 was opened
            // are copied as they are now.
            ds.Requery();
        }
        {
            // One journal for the run instead of one disk wait per row; what was written
            // before an error stays all the same.
            TPostBatch batch(dm->db);
            for (PVirtualNode n : checked) {
                // Keeps the window painted during a long run.
                QApplication::processEvents();
                const TPageNodeData *d = tree.GetNodeData<TPageNodeData>(n);
                if (!d)
                    continue;
                AddPopups ? AddPopup(d->TableID, run) : AddTopic(d->TableID, run);
            }
            batch.Commit();
        }
        links.Close();
        // Moves the gathered lines into the editor in one go; Format() follows once the log page
        // is shown.
        if (m_logDoc)
            rvLog->LoadDocument(*m_logDoc);
        m_logDoc.reset();
        SiMain().LogMessage(QStringLiteral("Finished Importing Topics"));
        SiMain().LogMessage(QStringLiteral("Finished Importing Popups"));
        m_lastShownId = -1;
        m_host.ForgetCurrentPopup();
        // By now the rows are committed, so the host can read them; for topics the second value is
        // 0.
        m_host.ShowAddedPages(AddPopups, run.FirstPopup);
        QApplication::restoreOverrideCursor();
        pcSteps->setCurrentWidget(tsLog);
        btnPrint->show();
        btnClose->setText(Text("IDS_CLOSE", "&Close"));
        // The run is done, and with both buttons gone the same pages cannot be added a second time
        // from this dialog.
        btnPrevious->hide();
        btnNext->hide();
        labMainTitle->setText(Text("IDS_EXAMINE_PRINT_LOG", "3. Examine, and optionally Print, the log."));
        rvLog->Format();
        Box("IDS_INFORMATION", "Information", "IDS_TOTAL_PAGES_ADDED", kTotalAdded, count);
        return true;
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        if (m_logDoc)
            rvLog->LoadDocument(*m_logDoc); // what was written before the failure
        m_logDoc.reset();
        LogFailure("FinishIt", e);
        return false;
    }
}

// Closes the datasets before the connection they read from.
void TfrmAddReferencedPage::FormClose()
{
    try {
        m_source->dsVTDb.Close();
        m_source->dsX.Close();
        m_source->dsA.Close();
        m_source->db2.Close();
    } catch (const std::exception &e) {
        LogFailure("FormClose", e);
    }
}

// OK, Close and the title bar all end in QDialog's done(), so the source is closed here. m_closed
// keeps a second call from closing it again.
void TfrmAddReferencedPage::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    QDialog::done(result);
}

} // namespace qv
