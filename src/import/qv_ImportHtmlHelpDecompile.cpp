/*
 * Builds a dialog that shows the entries of a compiled help file as a tree, dumps the bytes read
 * last as hex, and unpacks the file to disk. LoadFile gives the path to m_extractor and mirrors
 * its nodes in TreeView1. btnTraverseTreeClick then unpacks from that same extractor, so a load
 * has to come first, and leaves the list of files in Memo1. m_progress ties the two steps
 * together: btnLoadChmClick opens that window, and the unpacking writes into it and closes it.
 * Visibility of the two tabs is the one state behind the menu items and tool buttons that switch
 * them.
 */
#include "import/qv_ImportHtmlHelpDecompile.h"
#include "import/qv_ImportQuiet.h"

#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_generic.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

namespace {
// These two are tab indexes and must match the order of the addTab calls in the constructor.
constexpr int kFormattedPage = 0;
constexpr int kHexPage = 1;
// One past Qt::UserRole, because LoadFile keeps the node's type under Qt::UserRole itself.
constexpr int kImageRole = Qt::UserRole + 1; // the image index the tree shows
} // namespace

void THexDumpModel::SetData(const QByteArray &data)
{
    // The row count follows from m_data, so the change has to sit between the reset calls;
    // otherwise an attached view would go on using rows that may no longer exist.
    beginResetModel();
    m_data = data;
    endResetModel();
}

// A flat table: a valid parent is a cell, and cells have no children, hence 0 for both counts.
int THexDumpModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : HexDumpRowCount(m_data); }
int THexDumpModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant THexDumpModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    // The row is formatted anew for each cell asked for and nothing is cached, so a large stream
    // costs only what the view shows.
    const THexRow r = HexDumpRow(m_data, index.row());
    switch (index.column()) {
    case 0: return r.Offset;
    case 1: return r.Hex;
    // Stands for column 2, the last one that columnCount allows.
    default: return r.Ascii;
    }
}

QVariant THexDumpModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *names[] = {"Offset", "Hex", "ASCII"};
    // The range test guards the three-element array; another section gets an invalid QVariant,
    // which means no header text.
    return section >= 0 && section < 3 ? QString::fromLatin1(names[section]) : QVariant();
}

TfrmImportHtmlHelpDecompile::TfrmImportHtmlHelpDecompile(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmImportHtmlHelpDecompile"));
    setWindowTitle(QStringLiteral("HH File Viewer"));
    resize(900, 600);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    MainMenu1 = new QMenuBar(this);
    QMenu *file = MainMenu1->addMenu(QStringLiteral("&File"));
    mmOpen = file->addAction(QStringLiteral("&Open..."), this, &TfrmImportHtmlHelpDecompile::mmOpenClick);
    mmExit = file->addAction(QStringLiteral("E&xit"), this, &TfrmImportHtmlHelpDecompile::mmExitClick);
    QMenu *view = MainMenu1->addMenu(QStringLiteral("&View"));
    mmFormatted = view->addAction(QStringLiteral("Formatted"), this, &TfrmImportHtmlHelpDecompile::FormattedToolButtonClick);
    mmHexDump = view->addAction(QStringLiteral("Hex Dump"), this, &TfrmImportHtmlHelpDecompile::HexDumpToolButtonClick);
    // A click flips the check mark of a checkable action or button before its handler runs.
    // SyncToggles afterwards sets it to what the tabs really show.
    mmFormatted->setCheckable(true);
    mmHexDump->setCheckable(true);
    outer->setMenuBar(MainMenu1);

    ToolBar1 = new QToolBar(this);
    ToolButton1 = new QToolButton(ToolBar1);
    ToolButton1->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    ToolButton1->setToolTip(QStringLiteral("Open HH file"));
    connect(ToolButton1, &QToolButton::clicked, this, &TfrmImportHtmlHelpDecompile::mmOpenClick);
    ToolBar1->addWidget(ToolButton1);
    FormattedToolButton = new QToolButton(ToolBar1);
    FormattedToolButton->setText(QStringLiteral("Formatted"));
    FormattedToolButton->setCheckable(true);
    connect(FormattedToolButton, &QToolButton::clicked, this, &TfrmImportHtmlHelpDecompile::FormattedToolButtonClick);
    ToolBar1->addWidget(FormattedToolButton);
    HexDumpToolButton = new QToolButton(ToolBar1);
    HexDumpToolButton->setText(QStringLiteral("Hex Dump"));
    HexDumpToolButton->setCheckable(true);
    connect(HexDumpToolButton, &QToolButton::clicked, this, &TfrmImportHtmlHelpDecompile::HexDumpToolButtonClick);
    ToolBar1->addWidget(HexDumpToolButton);
    btnTraverseTree = new QPushButton(QStringLiteral("Traverse Tree"), ToolBar1);
    // An exception must not travel through Qt's event loop, so the button catches it here.
    // btnTraverseTreeClick itself lets it out, and code that calls the method directly has to
    // handle it.
    connect(btnTraverseTree, &QPushButton::clicked, this, [this] {
        try {
            btnTraverseTreeClick();
        } catch (const std::exception &e) {
            // The throw skipped the method's own clean-up of the progress window. The pointer is
            // cleared at once, so that neither the destructor nor the next load deletes the window
            // a second time.
            if (m_progress) {
                m_progress->deleteLater();
                m_progress = nullptr;
            }
            MessageBox(QString::fromUtf8(e.what()), windowTitle(), MB_OK | MB_ICONERROR);
        }
    });
    ToolBar1->addWidget(btnTraverseTree);
    fldChmFile = new QLineEdit(ToolBar1);
    fldChmFile->setMinimumWidth(300);
    ToolBar1->addWidget(fldChmFile);
    btnLoadChm = new QPushButton(QStringLiteral("Load CHM"), ToolBar1);
    connect(btnLoadChm, &QPushButton::clicked, this, &TfrmImportHtmlHelpDecompile::btnLoadChmClick);
    ToolBar1->addWidget(btnLoadChm);
    outer->addWidget(ToolBar1);

    auto *split = new QSplitter(this);
    TreeView1 = new QTreeWidget(split);
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { TreeView1Change(); });
    PageControl1 = new QTabWidget(split);

    auto *formatted = new QWidget(PageControl1);
    auto *fl = new QVBoxLayout(formatted);
    auto *bar = new QHBoxLayout;
    // Takes the member pointer by reference, so it both creates the button and fills the field;
    // the order of the calls is the order in the bar.
    auto button = [&](QToolButton *&b, const QString &text) {
        b = new QToolButton(formatted);
        b->setText(text);
        bar->addWidget(b);
    };
    button(BackBtn, QStringLiteral("Back"));
    button(ForwardBtn, QStringLiteral("Forward"));
    button(HomeBtn, QStringLiteral("Home"));
    button(StopBtn, QStringLiteral("Stop"));
    button(RefreshBtn, QStringLiteral("Refresh"));
    lblAddress = new QLabel(formatted);
    bar->addWidget(lblAddress, 1);
    fl->addLayout(bar);
    // Nothing loads a document into it, so there is nothing to go back or forward to.
    WebBrowser1 = new QTextBrowser(formatted);
    fl->addWidget(WebBrowser1);
    BackBtn->setEnabled(false);
    ForwardBtn->setEnabled(false);
    connect(BackBtn, &QToolButton::clicked, WebBrowser1, &QTextBrowser::backward);
    connect(ForwardBtn, &QToolButton::clicked, WebBrowser1, &QTextBrowser::forward);
    connect(RefreshBtn, &QToolButton::clicked, WebBrowser1, &QTextBrowser::reload);
    StopBtn->setEnabled(false);
    connect(HomeBtn, &QToolButton::clicked, this, &TfrmImportHtmlHelpDecompile::HomeBtnClick);
    connect(WebBrowser1, &QTextBrowser::backwardAvailable, BackBtn, &QToolButton::setEnabled);
    connect(WebBrowser1, &QTextBrowser::forwardAvailable, ForwardBtn, &QToolButton::setEnabled);
    connect(WebBrowser1, &QTextBrowser::sourceChanged, this, [this](const QUrl &u) { lblAddress->setText(u.toString()); });
    PageControl1->addTab(formatted, QStringLiteral("Formatted"));

    ListView1 = new QTableView(PageControl1);
    // setModel takes no ownership: m_hex is a member of the form. It comes before the column
    // widths because the header has no sections to size until a model is set.
    ListView1->setModel(&m_hex);
    ListView1->verticalHeader()->hide();
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ListView1->setColumnWidth(0, 66);
    ListView1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    ListView1->horizontalHeader()->setMinimumSectionSize(66);
    ListView1->setColumnWidth(2, 144);
    PageControl1->addTab(ListView1, QStringLiteral("Hex Dump"));
    split->addWidget(TreeView1);
    split->addWidget(PageControl1);
    split->setStretchFactor(1, 1);
    outer->addWidget(split, 1);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setVisible(false);
    outer->addWidget(Memo1);

    StatusBar1 = new QStatusBar(this);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel1 = new QLabel(StatusBar1);
    // Only a starting width: resizeEvent replaces both the minimum and the maximum set here.
    StatusPanel0->setFixedWidth(400);
    StatusPanel1->setFixedWidth(180);
    // The first panel takes what the bar leaves; it never asks for more, or the form would
    // widen itself after every resize.
    StatusPanel0->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1);
    outer->addWidget(StatusBar1);

    // Last, because it reads the window title and sets the tabs and toggles, which must all exist
    // by now.
    FormCreate();
}

TfrmImportHtmlHelpDecompile::~TfrmImportHtmlHelpDecompile()
{
    // The window was created without a parent, so Qt does not delete it. One is still open when a
    // load was not followed by an unpacking; deleting null does nothing.
    delete m_progress;
}

void TfrmImportHtmlHelpDecompile::FormCreate()
{
    // Kept before a path is ever appended, so that LoadFile builds each title from the bare
    // caption instead of lengthening the last one.
    m_caption = windowTitle();
    PageControl1->setCurrentIndex(kFormattedPage);
    SyncToggles();
}

void TfrmImportHtmlHelpDecompile::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // Gives the first panel the rest of the bar: a bar 900 wide with the second panel at 180
    // leaves 720. When nothing is left over, the old limits stay.
    const int w = StatusBar1->width() - StatusPanel1->width();
    if (w > 0) {
        StatusPanel0->setMinimumWidth(0);
        StatusPanel0->setMaximumWidth(w);
    }
}

void TfrmImportHtmlHelpDecompile::LoadFile(const QString &path)
{
    // The tree and the dump are emptied before loading, so nothing of the previous file stays on
    // view if the load throws.
    TreeView1->clear();
    m_hex.SetData({});
    BusyCursor busy;
    m_extractor.Load(path); // an unreadable file leaves the tree empty
    setWindowTitle(m_caption + QStringLiteral(" - ") + path);
    TreeView1->setUpdatesEnabled(false);
    // Runs parallel to Nodes(): items[i] is the tree item of node i. A node with Parent 1 hangs
    // under items[1], a negative Parent means top level. This needs every parent to come before
    // its children in the list.
    std::vector<QTreeWidgetItem *> items;
    items.reserve(m_extractor.Nodes().size());
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon), file = style()->standardIcon(QStyle::SP_FileIcon);
    for (const TChmNode &n : m_extractor.Nodes()) {
        auto *item = n.Parent < 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(items[size_t(n.Parent)]);
        item->setText(0, ChmNodeCaption(n));
        item->setIcon(0, n.Type == kChmStorage ? folder : file);
        item->setData(0, kImageRole, n.Type == kChmStorage ? 1 : 5);
        item->setData(0, Qt::UserRole, n.Type);
        items.push_back(item);
    }
    TreeView1->setUpdatesEnabled(true);
}

void TfrmImportHtmlHelpDecompile::btnLoadChmClick()
{
    // Two loads in a row without an unpacking between them would otherwise leave the first window
    // behind.
    delete m_progress;
    m_progress = new TfrmProgress();
    m_progress->SetTitle(QStringLiteral("De-compiling"));
    m_progress->labStatus->setText(QStringLiteral("De-compiling..."));
    m_progress->show();
    try {
        LoadFile(fldChmFile->text());
    } catch (const std::exception &e) {
        // The error goes to the log only and the method returns normally, so a caller has to judge
        // success by the tree.
        LogMessage(QStringLiteral("Load CHM: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmImportHtmlHelpDecompile::mmOpenClick()
{
    FileDialogOptions o;
    o.filter = QStringLiteral("*.CHM;*.CHI;*.CHQ;*.CHW;*.ITS|*.CHM;*.CHI;*.CHQ;*.CHW;*.ITS|All files|*");
    o.parent = this;
    QString chosen;
    // A cancelled dialog or a name that does not exist leaves the loaded file as it is.
    if (!GetOpenFileName(o, chosen) || !QFileInfo::exists(chosen))
        return;
    fldChmFile->setText(chosen);
    LoadFile(chosen);
}

void TfrmImportHtmlHelpDecompile::mmExitClick() { close(); }

void TfrmImportHtmlHelpDecompile::btnTraverseTreeClick()
{
    // The default is joined without a separator, so ProjectsFolder has to end with one for the
    // folder to lie inside it.
    const QString folder = UnpackFolder.isEmpty() ? ProjectsFolder + QStringLiteral("~decompiled001") : UnpackFolder;
    Memo1->clear();
    BusyCursor busy;
    // Called back while Extract runs. repaint() draws the label at once, since the event loop gets
    // no turn of its own until Extract returns. There is no progress window when the file came
    // through mmOpenClick, hence the test.
    TPacedStatus status([this](const QString &s) {
        if (m_progress) {
            m_progress->labStatus->setText(s);
            m_progress->repaint();
        }
        ProcessMessages();
    });
    // If this throws, Memo1 stays empty from the clear above, the dump keeps its old content and
    // m_progress stays open for whoever catches.
    const QStringList files = m_extractor.Extract(folder, status);
    Memo1->setPlainText(files.join(QLatin1Char('\n')));
    m_hex.SetData(m_extractor.LastData());
    delete m_progress;
    m_progress = nullptr;
}

void TfrmImportHtmlHelpDecompile::HomeBtnClick()
{
    // Home selects the first top-level entry of the tree; it does not touch the browser.
    if (TreeView1->topLevelItemCount())
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
}

void TfrmImportHtmlHelpDecompile::ShowPage(int page, bool visible)
{
    // With both pages shown, hiding one works; hiding the second is then refused because the other
    // is already gone.
    const int other = page == kFormattedPage ? kHexPage : kFormattedPage;
    if (!visible && !PageControl1->isTabVisible(other))
        return; // one page stays
    // A hidden tab keeps its index, unlike a removed one, so the page constants stay valid.
    PageControl1->setTabVisible(page, visible);
    if (visible)
        PageControl1->setCurrentIndex(page);
}

// setChecked emits neither clicked nor triggered, the signals the handlers hang on, so this cannot
// call them again.
void TfrmImportHtmlHelpDecompile::SyncToggles()
{
    const bool f = PageControl1->isTabVisible(kFormattedPage), h = PageControl1->isTabVisible(kHexPage);
    FormattedToolButton->setChecked(f);
    mmFormatted->setChecked(f);
    HexDumpToolButton->setChecked(h);
    mmHexDump->setChecked(h);
}

void TfrmImportHtmlHelpDecompile::FormattedToolButtonClick()
{
    // The new state comes from the tab, not from the button's check mark, which the click has
    // already flipped.
    ShowPage(kFormattedPage, !PageControl1->isTabVisible(kFormattedPage));
    SyncToggles();
}

void TfrmImportHtmlHelpDecompile::HexDumpToolButtonClick()
{
    ShowPage(kHexPage, !PageControl1->isTabVisible(kHexPage));
    SyncToggles();
}

} // namespace qv
