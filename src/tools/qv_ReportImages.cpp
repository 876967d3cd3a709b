/*
 * Shows which images the project's pages use, how much room they take and which are missing, from
 * the Images table and a scan of the images folder. The constructor builds the tabs and counts the
 * folder; the first show loads the names and selects the start page. After that, focus drives the
 * lists: a name lists its pages, a page lists its images, and an image name loads a preview.
 * m_reportReady holds these handlers back while lists are filled. A refresh stores open edits, has
 * the host rebuild the rows in batches and loads the names again.
 */
#include "tools/qv_ReportImages.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "import/qv_PagePickTrees.h"
#include "import/qv_PostBatch.h"
#include "pages/qv_PageNodeData.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Paths.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

// The event handlers catch what their work throws and log it here, because Qt does not support
// exceptions passing out of a handler into its event loop.
void LogFailure(const QString &routine, const std::exception &e) { SiMain().LogError(routine + QStringLiteral(" exception: ") + What(e)); }
// A text by key; the English default while no interface texts are loaded.
QString Text(const char *key, const char *def)
{
    const QString s = LoadStrWDef(QLatin1String(key), QLatin1String(def));
    return s.isEmpty() ? QLatin1String(def) : s;
}

// Bound to a scope, so the cursor is restored on early returns and exceptions too. Qt keeps
// override cursors on a stack, so nested uses balance.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Indexes into the host's page icons. They also record what a row is: OpenPageOf takes a row for a
// topic when its ImageIndex is kTopicImage, so the two values must stay different.
constexpr int kTopicImage = 9, kPopupImage = 53;
// An index from 0 to 3 means the same type here, in kTypeRow and in the count and bytes arrays, so
// the order must agree everywhere. kTypeRow has the total as its fifth entry.
const char *const kTypeExt[] = {"jpg", "gif", "png", "bmp"};
const char *const kTypeRow[] = {"JPGs", "GIFs", "PNGs", "BMPs", "Total"};

// The lists here borrow the page trees' node data. In a row for an image, Title is the file name,
// HelpID the number of uses as text and Locked the missing flag; in a row for a page, TableID is
// the page's ID and ImageIndex its kind. A null node gives null, which the focus handlers rely on.
TPageNodeData *Rec(VirtualTree &tree, PVirtualNode node) { return node ? tree.GetNodeData<TPageNodeData>(node) : nullptr; }

// The lists' sort: names case-blind as the popups list sorts titles, "Used" by number.
int CompareRows(const TPageNodeData &a, const TPageNodeData &b, int column)
{
    if (column == 1) {
        // The use count is kept as text and turned into a number here, so that 9 sorts before 10;
        // compared as text it would come after.
        const qint64 x = a.HelpID.toLongLong(), y = b.HelpID.toLongLong();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (column == 2)
        return a.ContextString.compare(b.ContextString, Qt::CaseInsensitive);
    return ComparePickTitles(a.Title, b.Title);
}

// The file of an image name in the images folder, letter case aside; none for a name that
// would leave the folder or a file that is not there.
std::optional<QString> ImageFile(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || name.isEmpty() || !SafeJoin(folder, name))
        return std::nullopt;
    std::optional<QString> file = FindFileNoCase(folder, name);
    // A folder can bear the name of an image, and only a file is of use to the preview.
    if (file && !QFileInfo(*file).isFile())
        return std::nullopt;
    return file;
}

// Which of the four types a name counts as: by its last three letters, only for names
// longer than four characters; -1 for none.
int TypeOfInUseName(const QString &name)
{
    // The length test turns away a bare ".jpg", which has four characters. "photo.JPG" gives 0 and
    // "x.bmp" gives 3, while "logo.jpeg" ends in "peg" and gives -1, so it is left out of the
    // figures by type.
    const QString lower = name.toLower();
    if (lower.size() <= 4)
        return -1;
    for (int t = 0; t < 4; ++t)
        if (lower.endsWith(QLatin1String(kTypeExt[t])))
            return t;
    return -1;
}

} // namespace

qint64 ImageSizeInKB(qint64 bytes)
{
    // Rounds down but shows at least 1 for a file that has content: 500 bytes give 1, 2047 give 1
    // and 2048 give 2. Only zero or less gives 0.
    if (bytes <= 0)
        return 0;
    return bytes < 1024 ? 1 : bytes / 1024;
}

QString WithThousands(qint64 value)
{
    // Commas go in from the right, so an insertion does not shift the places still to come. For
    // 1234567 they go in at 4 and then at 1, giving 1,234,567; for 123 the loop starts at 0 and
    // does nothing. The sign is kept out until the end so that it is not counted as a digit.
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// ---- preview ----------------------------------------------------------------------------

TImagePreview::TImagePreview(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(120, 90);
    // A label's size hint follows its pixmap. Ignoring the hint lets the splitters size the
    // preview freely; otherwise a large picture would push the layout apart and hinder shrinking
    // the pane again. The minimum size still holds.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void TImagePreview::SetPicture(const QImage &picture)
{
    // The picture is kept at full size and each fit starts from it, so repeated resizing does not
    // add up scaling losses. A null image is allowed and empties the label.
    m_picture = picture;
    Fit();
}

void TImagePreview::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    Fit();
}

void TImagePreview::Fit()
{
    if (m_picture.isNull()) {
        clear();
        return;
    }
    // Pictures are only ever shrunk. In a room of 400 by 400 an 800 by 600 picture is shown at 400
    // by 300, and a 100 by 80 one at its own size.
    const QSize room = contentsRect().size();
    QImage shown = m_picture;
    if (m_picture.width() > room.width() || m_picture.height() > room.height())
        shown = m_picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    setPixmap(QPixmap::fromImage(shown));
}

// ---- the form ---------------------------------------------------------------------------

VirtualTree *TfrmReportImages::MakeList(QWidget *parent, const char *name)
{
    // Common set-up of the image and page lists: node data, sorting, search as you type and the
    // texts of the columns. The caller adds the columns, and their order matters, because column 1
    // is read as the use count both for display and for sorting.
    auto *t = new VirtualTree(parent);
    t->setObjectName(QLatin1String(name));
    t->SetNodeDataType<TPageNodeData>();
    t->SetShowRoot(false);
    t->SetFullRowSelect(true);
    t->SetToggleOnDblClick(false);
    t->Header.SetVisible(true);
    t->Header.SetShowSortGlyphs(true);
    t->Header.SetSortColumn(0);
    t->Header.SetSortDirection(SortDirection::Ascending);
    t->SetAutoSort(true);
    t->SetIncrementalSearch(IncrementalSearchMode::All);
    t->SetIncrementalSearchTimeout(2000);
    t->OnGetText = [](VirtualTree *tree, PVirtualNode n, int column, QString &text) {
        if (const auto *d = tree->GetNodeData<TPageNodeData>(n))
            text = column == 1 ? d->HelpID : column == 2 ? d->ContextString : d->Title;
    };
    t->OnCompareNodes = [](VirtualTree *tree, PVirtualNode a, PVirtualNode b, int column, int &result) {
        const auto *x = tree->GetNodeData<TPageNodeData>(a);
        const auto *y = tree->GetNodeData<TPageNodeData>(b);
        result = x && y ? CompareRows(*x, *y, column) : 0;
    };
    t->OnHeaderClick = [](VirtualTree *tree, const HeaderClickInfo &info) {
        if (info.Button != Qt::LeftButton || info.Column < 0)
            return;
        VirtualTreeHeader &h = tree->Header;
        // Has to be read before the sort column is set. A click on the column already sorted by
        // turns ascending into descending and back, and a click on another column starts
        // ascending. The lists begin ascending on column 0, so the first click there gives
        // descending.
        const bool flip = h.SortColumn() == info.Column;
        h.SetSortColumn(info.Column);
        h.SetSortDirection(flip && h.SortDirection() == SortDirection::Ascending ? SortDirection::Descending
                                                                                 : SortDirection::Ascending);
        tree->SortTree(info.Column, h.SortDirection());
    };
    return t;
}

// Builds the widgets, connects the handlers and counts the images folder, but leaves the lists
// empty until the dialog is shown. dm may be null, in which case the lists stay empty. The host is
// called from handlers for as long as the dialog lives, so it has to outlive it.
TfrmReportImages::TfrmReportImages(TImagesReportHost &host, Tdm *dm, QWidget *parent)
    : QDialog(parent), m_host(host), m_dm(dm)
{
    setObjectName(QStringLiteral("frmReportImages"));
    setWindowTitle(QStringLiteral("Images Report"));
    resize(900, 620);
    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    const QList<QIcon> icons = m_host.PageImages();

    // Summary: the links and counts on the left, the tables on the right.
    tsSummary = new QWidget;
    tsSummary->setObjectName(QStringLiteral("tsSummary"));
    {
        auto *left = new QVBoxLayout;
        // QLabel emits linkActivated only for an anchor, so the caption is wrapped in one whose
        // target serves no purpose. The text is escaped because it becomes part of the label's
        // markup.
        auto link = [this](const char *name, const QString &text) {
            auto *l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), tsSummary);
            l->setObjectName(QLatin1String(name));
            l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
            return l;
        };
        labProjectSummary = link("labProjectSummary", QStringLiteral("Project Summary"));
        connect(labProjectSummary, &QLabel::linkActivated, this, [this] { labProjectSummaryClick(); });
        left->addWidget(labProjectSummary);
        auto *counts = new QGridLayout;
        auto number = [this](const char *name) {
            auto *l = new QLabel(QStringLiteral("0"), tsSummary);
            l->setObjectName(QLatin1String(name));
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return l;
        };
        labTotalImagesInUseNumber = number("labTotalImagesInUseNumber");
        labAvailableNumber = number("labAvailableNumber");
        labTotalMissingNumber = number("labTotalMissingNumber");
        labAvailable = link("labAvailable", QStringLiteral("Available Images:"));
        connect(labAvailable, &QLabel::linkActivated, this, [this] { labAvailableClick(); });
        counts->addWidget(new QLabel(QStringLiteral("Total number of Images in use:"), tsSummary), 0, 0);
        counts->addWidget(labTotalImagesInUseNumber, 0, 1);
        counts->addWidget(labAvailable, 1, 0);
        counts->addWidget(labAvailableNumber, 1, 1);
        counts->addWidget(new QLabel(QStringLiteral("Total number of Missing Images:"), tsSummary), 2, 0);
        counts->addWidget(labTotalMissingNumber, 2, 1);
        left->addLayout(counts);
        left->addSpacing(12);
        auto *heading = new QLabel(QStringLiteral("Summary of each Compile Format"), tsSummary);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        left->addWidget(heading);
        labHtmlHelp = link("labHtmlHelp", QStringLiteral("HtmlHelp (.CHM)"));
        connect(labHtmlHelp, &QLabel::linkActivated, this, [this] { labHtmlHelpClick(); });
        left->addWidget(labHtmlHelp);
        for (const char *format : {"Website Help", "MS Word RTF", "PDF", "PocketPC Help", "wxWidgets"})
            left->addWidget(new QLabel(QLatin1String(format), tsSummary));
        left->addStretch(1);

        pcS = new QStackedWidget(tsSummary);
        pcS->setObjectName(QStringLiteral("pcS"));
        // One three-column table: a caption, then "File Type", "Quantity", "Size in KB".
        auto table = [](QWidget *page, QGridLayout *grid, int top, const QString &caption, std::array<QLabel *, kRows> *numbers,
                        std::array<QLabel *, kRows> *sizes, const char *prefix) {
            // A table takes kRows + 2 grid rows from top: the caption, the headings, then one row
            // for each type. The value labels are handed back through numbers and sizes for later
            // filling; without a prefix they stay blank and have no object name.
            auto *title = new QLabel(caption, page);
            QFont f = title->font();
            f.setBold(true);
            title->setFont(f);
            grid->addWidget(title, top, 0, 1, 3);
            grid->addWidget(new QLabel(QStringLiteral("File Type"), page), top + 1, 0);
            grid->addWidget(new QLabel(QStringLiteral("Quantity"), page), top + 1, 1, Qt::AlignRight);
            grid->addWidget(new QLabel(QStringLiteral("Size in KB"), page), top + 1, 2, Qt::AlignRight);
            for (int r = 0; r < kRows; ++r) {
                grid->addWidget(new QLabel(QLatin1String(kTypeRow[r]), page), top + 2 + r, 0);
                auto *n = new QLabel(page);
                auto *s = new QLabel(page);
                if (prefix) {
                    n->setObjectName(QStringLiteral("lab%1%2Number").arg(QLatin1String(prefix), QLatin1String(kTypeRow[r])));
                    s->setObjectName(QStringLiteral("lab%1%2Size").arg(QLatin1String(prefix), QLatin1String(kTypeRow[r])));
                    n->setText(QStringLiteral("0"));
                    s->setText(QStringLiteral("0"));
                }
                grid->addWidget(n, top + 2 + r, 1, Qt::AlignRight);
                grid->addWidget(s, top + 2 + r, 2, Qt::AlignRight);
                if (numbers)
                    (*numbers)[size_t(r)] = n;
                if (sizes)
                    (*sizes)[size_t(r)] = s;
            }
        };
        tsAll = new QWidget;
        tsAll->setObjectName(QStringLiteral("tsAll"));
        auto *allGrid = new QGridLayout(tsAll);
        table(tsAll, allGrid, 0, QStringLiteral("All files available in your \"Images\" folder"), &labProjNumber, &labProjSize, "Proj");
        // With the five rows of kTypeRow the first table fills grid rows 0 to 6, row 7 is this
        // gap, the second table fills 8 to 14, and row 15 takes up the spare height. A change in a
        // table's height has to be carried through all these sums.
        allGrid->setRowMinimumHeight(kRows + 2, 16);
        table(tsAll, allGrid, kRows + 3, QStringLiteral("All files in use in your Project"), &labInUseNumber, &labInUseSize, "InUse");
        allGrid->setRowStretch(2 * kRows + 5, 1);
        allGrid->setColumnStretch(3, 1);
        // The HTML Help page has the table without figures: they are not worked out per format.
        tsHtmlHelp = new QWidget;
        tsHtmlHelp->setObjectName(QStringLiteral("tsHtmlHelp"));
        auto *hhGrid = new QGridLayout(tsHtmlHelp);
        table(tsHtmlHelp, hhGrid, 0, QStringLiteral("HtmlHelp (.CHM)"), nullptr, nullptr, nullptr);
        hhGrid->setRowStretch(kRows + 2, 1);
        hhGrid->setColumnStretch(3, 1);
        pcS->addWidget(tsAll);
        pcS->addWidget(tsHtmlHelp);

        auto *row = new QHBoxLayout(tsSummary);
        row->addLayout(left);
        row->addSpacing(24);
        row->addWidget(pcS, 1);
    }

    // All images: the names with their use, the preview, and the pages that use the name.
    tsAllImages = new QWidget;
    tsAllImages->setObjectName(QStringLiteral("tsAllImages"));
    const QString usedIn = QStringLiteral("The above image is used in the following Topics and Popups. "
                                                           "(Double-click the Title to go to that page)");
    auto namesList = [this](QWidget *page, const char *name) {
        VirtualTree *t = MakeList(page, name);
        t->Header.AddColumn(QStringLiteral("Image name"), 200);
        t->Header.AddColumn(QStringLiteral("Used"), 60, Qt::AlignRight);
        return t;
    };
    // usedIn and icons are captured by reference, which holds only because this lambda is run
    // inside the constructor. The image handler it installs outlives the constructor and captures
    // nothing.
    auto pagesList = [this, &usedIn, &icons](QWidget *page, const char *name) {
        VirtualTree *t = MakeList(page, name);
        t->Header.AddColumn(usedIn, 600);
        t->SetImages(icons);
        t->OnGetImageIndex = [](VirtualTree *tree, PVirtualNode n, ImageKind, int column, bool &, int &index) {
            if (const auto *d = tree->GetNodeData<TPageNodeData>(n); d && column <= 0)
                index = d->ImageIndex;
        };
        return t;
    };
    {
        vtNames = namesList(tsAllImages, "vtNames");
        imgPreview = new TImagePreview(tsAllImages);
        imgPreview->setObjectName(QStringLiteral("imgPreview"));
        vtTP = pagesList(tsAllImages, "vtTP");
        auto *top = new QSplitter(Qt::Horizontal);
        top->addWidget(vtNames);
        top->addWidget(imgPreview);
        top->setSizes({300, 500});
        auto *split = new QSplitter(Qt::Vertical, tsAllImages);
        split->addWidget(top);
        split->addWidget(vtTP);
        split->setSizes({330, 170});
        auto *l = new QVBoxLayout(tsAllImages);
        l->addWidget(split);
    }

    // The page trees are the page-picking trees, without check boxes, filled by the opener.
    m_pick = new TPagePickingTrees(this);
    // Only the picker's two trees are wanted. The picker itself stays hidden as a child of the
    // dialog while its trees are moved into the tab pages below.
    m_pick->hide();
    m_pick->SetPageImages(icons);
    vtC = m_pick->vtC;
    vtP = m_pick->vtP;
    vtP->Header.SetColumnText(0, Text("IDS_POPUP_TITLE", "Popup Title"));
    vtP->Header.SetColumnWidth(0, 290);
    // Puts a page tree beside the list of the focused page's images, with the preview under that
    // list. Setting the splitter as parent takes the tree out of the hidden picker, and from then
    // on the splitter owns it. The list is returned, and the preview comes back through the
    // reference.
    auto pageImages = [this](QWidget *page, VirtualTree *tree, const char *listName, const char *previewName,
                             TImagePreview *&preview) {
        VirtualTree *list = MakeList(page, listName);
        list->Header.AddColumn(QStringLiteral("Image name"), 278);
        list->Header.AddColumn(QStringLiteral("Used"), 60, Qt::AlignRight);
        preview = new TImagePreview(page);
        preview->setObjectName(QLatin1String(previewName));
        auto *right = new QSplitter(Qt::Vertical);
        right->addWidget(list);
        right->addWidget(preview);
        auto *split = new QSplitter(Qt::Horizontal, page);
        tree->setParent(split);
        split->addWidget(tree);
        split->addWidget(right);
        split->setSizes({420, 380});
        auto *l = new QVBoxLayout(page);
        l->addWidget(split);
        return list;
    };
    tsTopics = new QWidget;
    tsTopics->setObjectName(QStringLiteral("tsTopics"));
    vtCI = pageImages(tsTopics, vtC, "vtCI", "imgCPreview", imgCPreview);
    tsPopups = new QWidget;
    tsPopups->setObjectName(QStringLiteral("tsPopups"));
    vtPI = pageImages(tsPopups, vtP, "vtPI", "imgPPreview", imgPPreview);

    tsMissing = new QWidget;
    tsMissing->setObjectName(QStringLiteral("tsMissing"));
    {
        vtMissingNames = namesList(tsMissing, "vtMissingNames");
        vtMissingTP = pagesList(tsMissing, "vtMissingTP");
        auto *split = new QSplitter(Qt::Vertical, tsMissing);
        split->addWidget(vtMissingNames);
        split->addWidget(vtMissingTP);
        auto *l = new QVBoxLayout(tsMissing);
        l->addWidget(split);
    }

    pc->addTab(tsSummary, QStringLiteral("Summary"));
    pc->addTab(tsAllImages, QStringLiteral("All Images"));
    pc->addTab(tsTopics, QStringLiteral("Images within Topics"));
    pc->addTab(tsPopups, QStringLiteral("Images within Popups"));
    pc->addTab(tsMissing, QStringLiteral("Missing Images"));

    // Missing names are red in every list of images.
    for (VirtualTree *t : {vtNames, vtCI, vtPI, vtMissingNames})
        t->OnPaintText = [](VirtualTree *tree, TreeTextStyle &style, PVirtualNode n, int) {
            if (const auto *d = tree->GetNodeData<TPageNodeData>(n); d && d->Locked)
                style.FontColor = Qt::red;
        };
    // Binds a tree's focus change to a member handler. The handlers accept a null node, since Rec
    // turns it into null data and they then leave their lists empty.
    auto focus = [this](VirtualTree *t, void (TfrmReportImages::*handler)(PVirtualNode)) {
        t->OnFocusChanged = [this, handler](VirtualTree *, PVirtualNode n, int) { (this->*handler)(n); };
    };
    focus(vtNames, &TfrmReportImages::vtNamesFocusChanged);
    focus(vtMissingNames, &TfrmReportImages::vtMissingNamesFocusChanged);
    focus(vtC, &TfrmReportImages::vtCFocusChanged);
    focus(vtP, &TfrmReportImages::vtPFocusChanged);
    focus(vtCI, &TfrmReportImages::vtCIFocusChanged);
    focus(vtPI, &TfrmReportImages::vtPIFocusChanged);
    vtTP->OnDblClick = [this](VirtualTree *) { vtTPDblClick(); };
    vtMissingTP->OnDblClick = [this](VirtualTree *) { vtMissingTPDblClick(); };

    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    // In a dialog Qt makes an auto-default button the one that Enter presses. Help and Refresh are
    // taken out of that, so Enter in a list cannot open the help or start a long refresh; Cancel
    // is left as the candidate.
    btnHelp->setAutoDefault(false);
    btnRefreshReport = new QPushButton(QStringLiteral("&Refresh Images Report"), this);
    btnRefreshReport->setObjectName(QStringLiteral("btnRefreshReport"));
    btnRefreshReport->setAutoDefault(false);
    btnCancel = new QPushButton(Text("IDS_CANCEL", "&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnRefreshReport);
    buttons->addWidget(btnCancel);
    auto *box = new QVBoxLayout(this);
    box->addWidget(pc, 1);
    box->addLayout(buttons);
    connect(btnRefreshReport, &QPushButton::clicked, this, [this] { btnRefreshReportClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { m_host.ShowHelp(10163); });

    // Has to come before LoadImageNames, which copies the folder total out of labProjNumber into
    // the Available Images figure.
    CountAvailableImages();
}

void TfrmReportImages::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt can send a show event again, for example when a hidden dialog is shown once more, and the
    // lists are to be loaded only the first time. The flag is set before FormShow because loading
    // processes messages, during which another show event could arrive.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmReportImages::CountAvailableImages()
{
    try {
        qint64 count[4] = {}, bytes[4] = {};
        const QString folder = m_host.ImagesFolder();
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            const QDir dir(folder);
            for (int t = 0; t < 4; ++t) {
                const QString ext = QLatin1String(kTypeExt[t]);
                // QDir name filters ignore letter case unless told otherwise, so PHOTO.JPG is
                // found as well. A folder that is empty as a name or does not exist skips the scan
                // and leaves the figures at 0.
                const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.") + ext},
                                                              QDir::Files | QDir::Hidden | QDir::System);
                for (const QFileInfo &fi : files) {
                    const QString name = fi.fileName();
                    // QDir::Hidden lets hidden files through, and on Unix those are the names with
                    // a leading dot; they are left out here, as is a file called just ".jpg".
                    if (name.startsWith(QLatin1Char('.')))
                        continue;
                    const QString lower = name.toLower();
                    if (lower.size() <= 3 ? lower != ext : !lower.endsWith(ext))
                        continue;
                    ++count[t];
                    bytes[t] += fi.size();
                }
            }
        }
        qint64 totalCount = 0, totalBytes = 0;
        for (int t = 0; t < 4; ++t) {
            labProjNumber[size_t(t)]->setText(WithThousands(count[t]));
            labProjSize[size_t(t)]->setText(WithThousands(ImageSizeInKB(bytes[t])));
            totalCount += count[t];
            totalBytes += bytes[t];
        }
        labProjNumber[kTotal]->setText(WithThousands(totalCount));
        // The total is worked out from the bytes, not from the rounded rows above, so it need not
        // equal their sum. Two types of 1600 bytes each show 1 and 1, but together 3200 bytes show
        // 3.
        labProjSize[kTotal]->setText(WithThousands(ImageSizeInKB(totalBytes)));
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("FormCreate"), e);
    }
}

void TfrmReportImages::FormShow()
{
    try {
        btnHelp->setToolTip(Text("IDS_HELP", "Help"));
        LoadImageNames();
        SelectStartPage();
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("FormShow"), e);
    }
    // Set whatever happened above: with the flag down the focus handlers return at once, and the
    // lists would not answer the user.
    m_reportReady = true;
    pc->setCurrentWidget(tsSummary);
}

void TfrmReportImages::SelectStartPage()
{
    // Down during the search, because ProcessMessages can deliver focus changes for nodes on the
    // way. It goes up just before MakeCurrent, so that the focus on the wanted page does fill its
    // image list.
    m_reportReady = false;
    auto findIn = [this](VirtualTree *tree) {
        for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n)) {
            ProcessMessages();
            // A StartPageID of 0 or less matches nothing. Then, or when the page is not in its
            // tree, no node is made current there, and the call of first for the other tree raises
            // the flag. StartPageID and StartPageIsTopic have to be set before the dialog is first
            // shown.
            if (const TPageNodeData *d = Rec(*tree, n); d && d->TableID == StartPageID && StartPageID > 0) {
                m_reportReady = true;
                tree->MakeCurrent(n);
                tree->ScrollIntoView(n);
                return;
            }
        }
    };
    auto first = [this](VirtualTree *tree) {
        m_reportReady = true;
        if (PVirtualNode n = tree->GetFirst())
            tree->MakeCurrent(n);
    };
    if (StartPageIsTopic) {
        findIn(vtC);
        first(vtP);
    } else {
        findIn(vtP);
        first(vtC);
    }
}

void TfrmReportImages::LoadImageNames()
{
    LogMessage(QStringLiteral("LoadImageNames"));
    try {
        m_reportReady = false;
        // The titles kept by TitleOf are dropped along with the lists, so a reload after a refresh
        // reads them again from the datasets.
        m_titles = {};
        vtNames->Clear();
        vtMissingNames->Clear();
        vtTP->Clear();
        vtMissingTP->Clear();
        imgPreview->SetPicture(QImage());
        if (!m_dm)
            return;
        vtNames->BeginUpdate();
        vtMissingNames->BeginUpdate();
        int rows = 0;
        m_missing = 0;
        qint64 count[4] = {}, bytes[4] = {};
        try {
            ProcessMessages();
            TWaitCursor wait;
            if (m_dm->dsImages.Active())
                m_dm->dsImages.Requery();
            DataSet q(&m_dm->db);
            // The Images table has a row for each image on each page, and this makes one row for
            // each name. An image used twice on one page and once on another comes out with Used
            // 3. Size and missing flag belong to the file rather than the page, so the value of
            // one row in the group is enough.
            q.SetCommandText(QStringLiteral("SELECT DISTINCT [ImageName], First(ISize) as ISize, Sum(Used) as Used, "
                                            "First(Missing) as Missing FROM Images GROUP BY ImageName ORDER BY ImageName"));
            q.Open();
            for (q.First(); !q.Eof(); q.Next()) {
                ++rows;
                const QString name = q.FieldByName(u"ImageName").AsString();
                const QString used = QString::number(q.FieldByName(u"Used").AsInteger());
                const Field &missingField = q.FieldByName(u"Missing");
                // A null flag counts as present, as in ImagesOfPage. A missing name is listed
                // twice: in red among all images, and again on the Missing Images tab.
                const bool missing = !missingField.IsNull() && missingField.AsBoolean();
                PVirtualNode n = vtNames->AddChild(nullptr);
                TPageNodeData *d = Rec(*vtNames, n);
                d->Title = name;
                d->HelpID = used;
                d->Locked = missing;
                if (missing) {
                    ++m_missing;
                    TPageNodeData *m = Rec(*vtMissingNames, vtMissingNames->AddChild(nullptr));
                    m->Title = name;
                    m->HelpID = used;
                    m->Locked = true;
                }
                // Names of other types are counted in rows but in none of the four types. With
                // five JPGs and one "logo.svg" the tab caption says 6 and the Total row 5.
                if (const int t = TypeOfInUseName(name); t >= 0) {
                    ++count[t];
                    const Field &size = q.FieldByName(u"ISize");
                    bytes[t] += size.IsNull() ? 0 : size.AsInt64();
                }
            }
            q.Close();
        } catch (...) {
            // Both lists began their updates before this block, so both are released before the
            // exception goes on to the outer handler, which logs it. Otherwise they would be left
            // in their updating state.
            vtMissingNames->EndUpdate();
            vtNames->EndUpdate();
            throw;
        }
        vtMissingNames->EndUpdate();
        vtNames->EndUpdate();
        // Must be up before the first names are made current, since it is the focus handlers that
        // fill the page lists and the preview.
        m_reportReady = true;
        if (PVirtualNode first = vtNames->GetFirst())
            vtNames->MakeCurrent(first);
        if (PVirtualNode first = vtMissingNames->GetFirst())
            vtMissingNames->MakeCurrent(first);

        // The caption is written out in full each time, so a refresh replaces the old count and
        // does not append a second one.
        pc->setTabText(pc->indexOf(tsAllImages), QStringLiteral("All Images") + QStringLiteral(" (") +
                                                     QString::number(rows) + QLatin1Char(')'));
        labTotalImagesInUseNumber->setText(QString::number(rows));
        labTotalMissingNumber->setText(QString::number(m_missing));
        labTotalMissingNumber->setStyleSheet(m_missing ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
        qint64 typed = 0, typedBytes = 0;
        for (int t = 0; t < 4; ++t) {
            labInUseNumber[size_t(t)]->setText(QString::number(count[t]));
            labInUseSize[size_t(t)]->setText(WithThousands(ImageSizeInKB(bytes[t])));
            typed += count[t];
            typedBytes += bytes[t];
        }
        labInUseNumber[kTotal]->setText(WithThousands(typed));
        labInUseSize[kTotal]->setText(WithThousands(ImageSizeInKB(typedBytes)));
        labAvailableNumber->setText(labProjNumber[kTotal]->text());
    } catch (const std::exception &e) {
        m_reportReady = true;
        LogFailure(QStringLiteral("LoadImageNames"), e);
    }
}

void TfrmReportImages::ShowPreview(VirtualTree &tree, PVirtualNode node, TImagePreview &preview)
{
    // Emptied first, so an image that is missing, outside the folder or unreadable leaves a blank
    // preview and not the picture of the name before it. QImage is null for a file it cannot
    // decode, which also shows as blank.
    preview.SetPicture(QImage());
    const TPageNodeData *d = Rec(tree, node);
    if (!d || d->Title.isEmpty())
        return;
    if (const std::optional<QString> file = ImageFile(m_host.ImagesFolder(), d->Title))
        preview.SetPicture(QImage(*file));
}

void TfrmReportImages::PagesUsing(PVirtualNode node, VirtualTree &names, VirtualTree &pages, TImagePreview *preview)
{
    // Shared by the list of all names and the list of missing ones. While the lists are being
    // loaded, focus moves are ignored here, which saves a query and a file read for each of them.
    if (!m_reportReady)
        return;
    if (preview)
        ShowPreview(names, node, *preview);
    pages.Clear();
    const TPageNodeData *d = Rec(names, node);
    if (!d || !m_dm)
        return;
    TWaitCursor wait;
    DataSet q(&m_dm->db);
    q.SetCommandText(QStringLiteral("select * from Images where ImageName=:X"));
    // Passed as a parameter, so an apostrophe in a file name cannot break the statement.
    q.ParamByName(QStringLiteral("X")).SetValue(d->Title);
    q.Open();
    pages.BeginUpdate();
    try {
        for (q.First(); !q.Eof(); q.Next()) {
            // Reads back the key that ImagesOfPage puts together: "T12" is topic 12 and "P7" is
            // popup 7. Only the leading T is tested, so a key with another first letter is listed
            // as a popup.
            const QString key = q.FieldByName(u"PageID").AsString();
            bool ok = false;
            const int id = key.mid(1).toInt(&ok);
            if (!ok)
                break; // a key that names no page ends the list
            const bool topic = key.startsWith(QLatin1Char('T'));
            const QVariant title = TitleOf(topic, id);
            TPageNodeData *p = Rec(pages, pages.AddChild(nullptr));
            // An Images row can name a page that is not in the dataset. The row is still listed,
            // with its ID, so the number of lines agrees with the rows found.
            p->Title = title.isNull() || !title.isValid() ? QStringLiteral("Not Found") : title.toString();
            p->ImageIndex = topic ? kTopicImage : kPopupImage;
            p->TableID = id;
        }
    } catch (...) {
        // Ends the update before the exception travels on to the focus handler, which logs it.
        pages.EndUpdate();
        throw;
    }
    pages.EndUpdate();
    if (PVirtualNode first = pages.GetFirst())
        pages.MakeCurrent(first);
}

QVariant TfrmReportImages::TitleOf(bool topic, int id)
{
    DataSet &rows = topic ? m_dm->dsT : m_dm->dsP;
    // A closed dataset gives no title, and nothing is remembered for it, so a later call can still
    // build the table once the dataset is open. The caller has already made sure that m_dm is set.
    if (!rows.Active())
        return {};
    // The titles by ID, as a lookup in the dataset finds them (the first row of an ID), taken
    // once for all the lists: an image on every page lists every page.
    std::optional<QHash<qint64, QVariant>> &titles = m_titles[topic ? 0 : 1];
    if (!titles) {
        titles.emplace();
        const Field &ids = rows.FieldByName(u"ID"), &names = rows.FieldByName(u"Title");
        titles->reserve(rows.RecordCount());
        // Row numbers run from 1 to RecordCount. Rows with a null ID are passed over, because as a
        // number they would turn into ID 0.
        for (int r = 1; r <= rows.RecordCount(); ++r) {
            const QVariant key = rows.RowValue(r, ids);
            if (!key.isNull() && key.isValid() && !titles->contains(key.toLongLong()))
                titles->insert(key.toLongLong(), rows.RowValue(r, names));
        }
    }
    // An unknown ID gives an invalid QVariant, which PagesUsing shows as "Not Found".
    return titles->value(id);
}

void TfrmReportImages::vtNamesFocusChanged(PVirtualNode node)
{
    try {
        PagesUsing(node, *vtNames, *vtTP, imgPreview);
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("vtNamesFocusChanged"), e);
    }
}

void TfrmReportImages::vtMissingNamesFocusChanged(PVirtualNode node)
{
    try {
        // Without a preview, since these images have no file to show.
        PagesUsing(node, *vtMissingNames, *vtMissingTP, nullptr);
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("vtMissingNamesFocusChanged"), e);
    }
}

void TfrmReportImages::ImagesOfPage(PVirtualNode node, bool topic)
{
    if (!m_reportReady)
        return;
    VirtualTree &tree = topic ? *vtC : *vtP;
    VirtualTree &list = topic ? *vtCI : *vtPI;
    (topic ? imgCPreview : imgPPreview)->SetPicture(QImage());
    // The list and its preview are emptied before the node is looked at, so losing the focus or
    // landing on a node without data leaves nothing of the previous page behind.
    list.Clear();
    const TPageNodeData *d = Rec(tree, node);
    if (!d || !m_dm)
        return;
    DataSet q(&m_dm->db);
    q.SetCommandText(QStringLiteral("select * from Images where PageID=:X"));
    // The table holds topics and popups together and their IDs may coincide, so the letter is part
    // of the key: topic 12 is "T12" and popup 12 is "P12".
    q.ParamByName(QStringLiteral("X")).SetValue((topic ? QStringLiteral("T") : QStringLiteral("P")) + QString::number(d->TableID));
    q.Open();
    list.BeginUpdate();
    for (q.First(); !q.Eof(); q.Next()) {
        TPageNodeData *r = Rec(list, list.AddChild(nullptr));
        r->Title = q.FieldByName(u"ImageName").AsString();
        r->HelpID = QString::number(q.FieldByName(u"Used").AsInteger());
        const Field &missing = q.FieldByName(u"Missing");
        r->Locked = !missing.IsNull() && missing.AsBoolean();
    }
    list.EndUpdate();
    // Making the first image current sets off vtCIFocusChanged or vtPIFocusChanged, and that loads
    // the preview; this method itself only empties it.
    if (PVirtualNode first = list.GetFirst())
        list.MakeCurrent(first);
}

void TfrmReportImages::vtCFocusChanged(PVirtualNode node)
{
    try {
        ImagesOfPage(node, true);
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("vtCFocusChanged"), e);
    }
}

void TfrmReportImages::vtPFocusChanged(PVirtualNode node)
{
    try {
        ImagesOfPage(node, false);
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("vtPFocusChanged"), e);
    }
}

void TfrmReportImages::vtCIFocusChanged(PVirtualNode node)
{
    try {
        // The flag is tested here because ShowPreview does not test it; the names list gets there
        // through PagesUsing, which has already done so.
        if (m_reportReady)
            ShowPreview(*vtCI, node, *imgCPreview);
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("vtCIFocusChanged"), e);
    }
}

void TfrmReportImages::vtPIFocusChanged(PVirtualNode node)
{
    try {
        if (m_reportReady)
            ShowPreview(*vtPI, node, *imgPPreview);
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("vtPIFocusChanged"), e);
    }
}

void TfrmReportImages::OpenPageOf(VirtualTree &pages)
{
    const TPageNodeData *d = Rec(pages, pages.FocusedNode());
    // The kind of page is read back from the icon that PagesUsing gave the row. With no row
    // focused d is null and the double click does nothing.
    if (d && d->TableID > 0)
        m_host.OpenPage(d->ImageIndex == kTopicImage, d->TableID);
}

void TfrmReportImages::vtTPDblClick()
{
    try {
        OpenPageOf(*vtTP);
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("vtTPDblClick"), e);
    }
}

void TfrmReportImages::vtMissingTPDblClick()
{
    try {
        OpenPageOf(*vtMissingTP);
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("vtMissingTPDblClick"), e);
    }
}

void TfrmReportImages::labProjectSummaryClick() { pcS->setCurrentWidget(tsAll); }

void TfrmReportImages::labHtmlHelpClick() { pcS->setCurrentWidget(tsHtmlHelp); }

void TfrmReportImages::labAvailableClick()
{
    try {
        const QString folder = m_host.ImagesFolder();
        // With no images folder known there is nothing to open, and the click is ignored.
        if (!folder.isEmpty())
            ShellOpen(folder, this);
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("labAvailableClick"), e);
    }
}

void TfrmReportImages::btnRefreshReportClick()
{
    try {
        // The rows are rebuilt from stored text, so every open edit is stored first.
        if (!m_host.SaveAllPages())
            return;
        {
            // The inner block ends the wait cursor and the batch before the names are read again
            // and the message box waits for the user.
            TWaitCursor wait;
            // Optional because there may be no data module. Commit is reached only when every
            // flush has returned; after an exception the batch is destroyed without it.
            std::optional<TPostBatch> batch;
            if (m_dm)
                batch.emplace(m_dm->db);
            // The pages go to the host a batch at a time, so that it can read their texts side
            // by side; pending messages and the memory trim come between batches.
            constexpr int kBatch = 1024;
            // Filled up to kBatch and then handed over: 2500 pages go out as 1024, 1024 and a last
            // 452. The list is emptied after each call, so no page is sent twice.
            QStringList keys;
            auto flush = [&] {
                ProcessMessages();
                m_host.RefreshPagesImages(keys, [](const QString &key, const std::exception &e) {
                    // A page whose text cannot be read is logged and the others go on.
                    LogFailure(QStringLiteral("btnRefreshReportClick ") + key, e);
                });
                keys.clear();
                ForceMemoryFreedom();
            };
            // Topics come first, then popups, and one batch may hold both, as the keys carry the
            // kind. The trees supply the pages, so a page that is not in them is not refreshed;
            // nodes without a positive ID stand for no page and are skipped.
            for (auto [tree, prefix] : {std::pair{vtC, QStringLiteral("T")}, std::pair{vtP, QStringLiteral("P")}})
                for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
                    if (const TPageNodeData *d = Rec(*tree, n); d && d->TableID > 0) {
                        keys << prefix + QString::number(d->TableID);
                        if (keys.size() == kBatch)
                            flush();
                    }
            // Sends what is left below a full batch; when the last batch was exactly full, nothing
            // is left and the host is not called with an empty list.
            if (!keys.isEmpty())
                flush();
            if (batch)
                batch->Commit();
        }
        m_host.ShowFirstContentsPage();
        // Comes after Commit, so that the grouped query counts the rebuilt rows.
        LoadImageNames();
        MessageBox(QStringLiteral("The Images Report had now been refreshed."), windowTitle(),
                   MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        LogFailure(QStringLiteral("btnRefreshReportClick"), e);
    }
}

} // namespace qv
