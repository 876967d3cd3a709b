// The compile dialog's controls, FormCreate and its UI texts.

#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileGenerators.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/system/SystemInfo.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace qv {

namespace {

// Builds the compile dialog and moves its settings between the project and the controls. The
// constructor first creates the controls, then FormCreate fills them from numbered project
// properties, preferences and the open web and document rows, and sets their captions. The
// Show...Options methods write option structs into the controls, and HtmlOptions, DocumentOptions
// and PocketPCOptions read them back. One table ties each target's keyword to its tab and button,
// and it serves both command line runs and the question which target is shown. The helpers at the
// top make widgets whose object names match their members.
template <typename T>
T *Named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// The box is made without a parent. Adding it to a layout that is installed on a page makes the
// page its parent and owner.
QCheckBox *Box(QBoxLayout *lay, const char *name)
{
    auto *b = Named(new QCheckBox, name);
    lay->addWidget(b);
    return b;
}

// The label must exist before the call, as it becomes the caption of the new row; form and label
// then move to the page together.
QLineEdit *Edit(QFormLayout *form, QLabel *label, const char *name)
{
    auto *e = Named(new QLineEdit, name);
    form->addRow(label, e);
    return e;
}

// Returns a label without a parent, so the caller has to put it into a layout or it would have no
// owner.
QLabel *Label(const char *name, const QString &text = QString())
{
    return Named(new QLabel(text), name);
}

QLabel *Heading(QBoxLayout *lay, const char *name, const QString &text)
{
    auto *l = Label(name, text);
    QFont f = l->font();
    f.setBold(true);
    // The heading grows with the user's font instead of having a fixed size: 10 points become 13.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    l->setFont(f);
    lay->addWidget(l);
    return l;
}

QVBoxLayout *Column(QWidget *page)
{
    auto *lay = new QVBoxLayout(page);
    // Keeps the rows together at the top; otherwise the layout would spread them over the height
    // of a tall tab.
    lay->setAlignment(Qt::AlignTop);
    return lay;
}

// A clickable label that looks like a link (AutoLink and flyover settings).
// A caption drawn as a link: its text is plain (it comes from the text tables), so a click
// on it raises linkActivated itself, which a plain-text label never does.
class TClickLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QLabel::mouseReleaseEvent(e);
        // Counts as a click only when the left button is released over the label, so dragging off
        // it before letting go cancels, as with a button.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            emit linkActivated(QString());
    }
};

// The signal carries an empty link, so a handler must know by its connection which label was
// clicked.
QLabel *LinkLabel(QBoxLayout *lay, const char *name)
{
    auto *l = Named(new TClickLabel, name);
    l->setStyleSheet(QStringLiteral("color: #0000C0; text-decoration: underline;"));
    l->setCursor(Qt::PointingHandCursor);
    lay->addWidget(l);
    return l;
}

} // namespace

// The order matters: FormCreate writes into controls through member pointers that BuildControls
// sets. The data module and the host are kept by reference and must outlive the dialog.
TfrmCompile::TfrmCompile(Tdm &dm, TCompileHost &host, QWidget *parent)
    : QDialog(parent), Generators(CompileGenerators()), m_dm(dm), m_host(host)
{
    setObjectName(QStringLiteral("frmCompile"));
    BuildControls();
    FormCreate();
}

TfrmCompile::~TfrmCompile() = default;

// Within the class this hides the free MainWindow() that gives the main widget; here the name
// means the data host.
TDataHost &TfrmCompile::MainWindow() const { return m_dm.Host(); }

QString TfrmCompile::P(int n) const { return m_dm.Host().GetProjectProperty(n); }
// Writes to the project at once and does not wait for OK, so a value set while the dialog loads
// stays after Cancel.
void TfrmCompile::SetP(int n, const QString &value) { m_dm.Host().SetProjectProperty(n, value); }
// Empty when the host has no settings object; the callers pass the path on without testing it.
QString TfrmCompile::Settings() const { return m_dm.Host().kxIni ? m_dm.Host().kxIni->IniFile : QString(); }
bool TfrmCompile::TranslationCompiled() const { return xbxCompileTr->isChecked(); }

void TfrmCompile::BuildControls()
{
    auto *root = new QVBoxLayout(this);
    auto *middle = new QHBoxLayout;
    root->addLayout(middle, 1);

    RzPanel9 = Named(new QWidget, "RzPanel9");
    auto target = [&](const char *name, const QString &caption) {
        auto *b = Named(new QPushButton(caption), name);
        // Needed for the pressed look: setChecked, which ShowTargetButtonDown uses, does nothing
        // on a button that is not checkable.
        b->setCheckable(true);
        b->setParent(RzPanel9);
        return b;
    };
    btnWinHelp = target("btnWinHelp", QStringLiteral(".HLP"));
    btnHtmlHelp = target("btnHtmlHelp", QStringLiteral(".CHM"));
    // Three buttons start without a caption because theirs depend on the language; LoadUITexts
    // fills them in.
    btnWebsite = target("btnWebsite", QString());
    btnDoc = target("btnDoc", QString());
    btnPDF = target("btnPDF", QStringLiteral("PDF"));
    btnPocketPC = target("btnPocketPC", QString());
    btnWx = target("btnWx", QStringLiteral("wxWidgets"));
    middle->addWidget(RzPanel9);

    pcNav = Named(new QTabWidget, "pcNav");
    // The target buttons choose the tab; the tab headers stay hidden.
    pcNav->tabBar()->hide();
    middle->addWidget(pcNav, 1);
    BuildWinHelpTab();
    BuildHtmlHelpTab();
    BuildWebsiteTab();
    BuildDocTab();
    BuildPDFTab();
    BuildPocketPCTab();
    BuildWxTab();
    // The array copies the pointers, so it has to come after the tab builders; before them the tab
    // members do not point to their pages.
    const std::pair<QPushButton *, QWidget *> pairs[] = {{btnWinHelp, tsWinHelp}, {btnHtmlHelp, tsHtmlHelp},
                                                         {btnWebsite, tsWebsite}, {btnDoc, tsDoc},
                                                         {btnPDF, tsPDF},         {btnPocketPC, tsPocketPC},
                                                         {btnWx, tsWxWidgets}};
    // The closure takes its own copies of button and tab, since the array is gone once this method
    // returns while the buttons live on.
    for (const auto &[button, tab] : pairs)
        connect(button, &QPushButton::clicked, this, [this, button = button, tab = tab] {
            // The tab changes first, so that ActiveTarget already names the new target when the
            // next two calls run.
            pcNav->setCurrentWidget(tab);
            ShowTargetButtonDown(button);
            btnTargetClick(button);
        });

    pnlTr = Named(new QWidget, "pnlTr");
    auto *trLay = new QVBoxLayout(pnlTr);
    trLay->setContentsMargins(0, 0, 0, 0);
    grpTranslations = Named(new QGroupBox, "grpTranslations");
    auto *grpLay = new QHBoxLayout(grpTranslations);
    labLanguage = Label("labLanguage");
    xbxCompileTr = Named(new QCheckBox, "xbxCompileTr");
    grpLay->addWidget(labLanguage);
    grpLay->addWidget(xbxCompileTr);
    grpLay->addStretch();
    trLay->addWidget(grpTranslations);
    root->addWidget(pnlTr);
    // Connected to clicked, which only a user's action sends. The setChecked calls in
    // LoadInitialValues therefore do not run this handler.
    connect(xbxCompileTr, &QCheckBox::clicked, this, &TfrmCompile::xbxHlpCompileTrClick);

    pnlProgress = Named(new QWidget, "pnlProgress");
    auto *progLay = new QVBoxLayout(pnlProgress);
    labTitle = Label("labTitle", QStringLiteral("Compiling..."));
    labTitleShadow = Label("labTitleShadow", QStringLiteral("Compiling..."));
    labTitleShadow->hide();
    grpStatus = Named(new QGroupBox(QStringLiteral("Status")), "grpStatus");
    auto *statusLay = new QHBoxLayout(grpStatus);
    labStatus = Label("labStatus");
    btnCancelCompile = Named(new QPushButton(QStringLiteral("&Cancel")), "btnCancelCompile");
    statusLay->addWidget(labStatus, 1);
    statusLay->addWidget(btnCancelCompile);
    progLay->addWidget(labTitle);
    progLay->addWidget(labTitleShadow);
    progLay->addWidget(grpStatus);
    pnlProgress->hide();
    root->addWidget(pnlProgress);
    // What the output lost (variables, links, pictures): one line a loss, shown once there is one.
    lstWarnings = Named(new QListWidget, "lstWarnings");
    // Many losses scroll inside this height instead of pushing the dialog's other parts away, and
    // long lines wrap.
    lstWarnings->setMaximumHeight(120);
    lstWarnings->setWordWrap(true);
    lstWarnings->hide();
    root->addWidget(lstWarnings);

    auto *bar = new QHBoxLayout;
    btnHelp = Named(new QPushButton(QStringLiteral("&Help")), "btnHelp");
    btnOptions = Named(new QPushButton, "btnOptions");
    btnOK = Named(new QPushButton, "btnOK");
    btnCancel = Named(new QPushButton, "btnCancel");
    bar->addWidget(btnHelp);
    bar->addWidget(btnOptions);
    bar->addStretch();
    bar->addWidget(btnOK);
    bar->addWidget(btnCancel);
    root->addLayout(bar);
    // Enter presses OK while no other button has taken over as the default.
    btnOK->setDefault(true);
    timerCheckCompileAgain = new QTimer(this);
    timerCheckCompileAgain->setObjectName(QStringLiteral("timerCheckCompileAgain"));
    timerCheckCompileAgain->setSingleShot(true);
    // With an interval of 0 the timer fires once, as soon as control is back in the event loop. A
    // compile started from showEvent thus begins after the show handling has finished.
    timerCheckCompileAgain->setInterval(0);
    // The target is tested again because it may have been cleared between the start of the timer
    // and its firing.
    connect(timerCheckCompileAgain, &QTimer::timeout, this, [this] {
        if (!CommandLineTarget.isEmpty())
            btnOKClick();
    });
    connect(btnOK, &QPushButton::clicked, this, &TfrmCompile::btnOKClick);
    // Cancel leaves through reject and does not go through btnOKClick; defaults that loading has
    // put into the project are not taken back.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes after the builders because it needs their controls, and before FormCreate loads
    // values. Signals sent by loading can therefore reach its handlers, which is why the loaders
    // block the copy folder fields while they fill them.
    ConnectControlHandlers();
    resize(720, 560);
}

void TfrmCompile::BuildWinHelpTab()
{
    tsWinHelp = Named(new QWidget, "tsWinHelp");
    auto *lay = Column(tsWinHelp);
    Heading(lay, "labWinHelpHeading", QStringLiteral("WinHelp (.HLP)"));
    auto *form = new QFormLayout;
    lay->addLayout(form);
    labFilename = Label("labFilename");
    fldHlpFileName = Edit(form, labFilename, "fldHlpFileName");
    labHelpTitle = Label("labHelpTitle");
    fldHelpTitle = Edit(form, labHelpTitle, "fldHelpTitle");
    xbxHlpCompress = Box(lay, "xbxHlpCompress");
    xbxAutoBrowse = Box(lay, "xbxAutoBrowse");
    xbxAutomaticallySortIndexHLP = Box(lay, "xbxAutomaticallySortIndexHLP");
    // Both boxes share one handler, again on clicked, so filling them from the project does not
    // run it.
    connect(xbxAutoBrowse, &QCheckBox::clicked, this, &TfrmCompile::xbxAutoBrowseClick);
    connect(xbxAutomaticallySortIndexHLP, &QCheckBox::clicked, this, &TfrmCompile::xbxAutoBrowseClick);
    auto *copyRow = new QHBoxLayout;
    xbxCopyWinHelpFilesTo = Named(new QCheckBox, "xbxCopyWinHelpFilesTo");
    btnShowWinHelp = Named(new QToolButton, "btnShowWinHelp");
    btnShowWinHelp->setText(QStringLiteral("..."));
    btnShowWinHelp->setCheckable(true);
    copyRow->addWidget(xbxCopyWinHelpFilesTo);
    copyRow->addWidget(btnShowWinHelp);
    copyRow->addStretch();
    lay->addLayout(copyRow);
    grpCopyWinHelp = Named(new QGroupBox, "grpCopyWinHelp");
    auto *g = new QVBoxLayout(grpCopyWinHelp);
    fldCopyWinHelpFilesTo = Named(new QLineEdit, "fldCopyWinHelpFilesTo");
    labCopiedFiles = Label("labCopiedFiles");
    lblCopyFileHlp = Label("lblCopyFileHlp", QStringLiteral(".hlp"));
    lblCopyFileCnt = Label("lblCopyFileCnt", QStringLiteral(".cnt"));
    // The list type is spelled out because a text field and labels are mixed here, and the
    // compiler could not deduce one common pointer type.
    for (QWidget *w : std::initializer_list<QWidget *>{fldCopyWinHelpFilesTo, labCopiedFiles, lblCopyFileHlp, lblCopyFileCnt})
        g->addWidget(w);
    // Matches the unpressed button next to it. From here on the button's toggled signal shows and
    // hides the group, so the two must start in agreement.
    grpCopyWinHelp->setVisible(false);
    connect(btnShowWinHelp, &QToolButton::toggled, grpCopyWinHelp, &QWidget::setVisible);
    lay->addWidget(grpCopyWinHelp);
    // From here pcNav owns the page and the widgets on it.
    pcNav->addTab(tsWinHelp, QStringLiteral("WinHelp"));
}

void TfrmCompile::BuildHtmlHelpTab()
{
    tsHtmlHelp = Named(new QWidget, "tsHtmlHelp");
    auto *lay = Column(tsHtmlHelp);
    Heading(lay, "labHtmlHelpHeading", QStringLiteral("HtmlHelp (.CHM)"));
    auto *form = new QFormLayout;
    lay->addLayout(form);
    labHHFilename = Label("labHHFilename");
    fldChmFileName = Edit(form, labHHFilename, "fldChmFileName");
    labWarningSpacesInName = Label("labWarningSpacesInName", QStringLiteral("Warning: Spaces in the CHM file name can cause problems."));
    labWarningSpacesInName->setStyleSheet(QStringLiteral("color: #C00000;"));
    labWarningSpacesInName->hide();
    // The empty caption puts the warning into the field column, right below the file name it
    // speaks of. Hidden, it leaves the form's other rows as they are.
    form->addRow(QString(), labWarningSpacesInName);
    labChmTitle = Label("labChmTitle");
    fldChmTitle = Edit(form, labChmTitle, "fldChmTitle");
    xbxIncludeNonscroll = Box(lay, "xbxIncludeNonscroll");
    xbxAddBrowseButtons = Box(lay, "xbxAddBrowseButtons");
    xbxAnsi = Box(lay, "xbxAnsi");
    xbxUseIntCharset = Box(lay, "xbxUseIntCharset");
    xbxAutomaticallySortIndexHtml = Box(lay, "xbxAutomaticallySortIndexHtml");
    auto *quick = new QHBoxLayout;
    xbxQuickCompile = Named(new QCheckBox, "xbxQuickCompile");
    labQuickCompileNote = Label("labQuickCompileNote");
    quick->addWidget(xbxQuickCompile);
    // The note is a separate label beside the box, so a click on it does not toggle the setting.
    quick->addWidget(labQuickCompileNote);
    quick->addStretch();
    lay->addLayout(quick);
    auto *autolink = new QHBoxLayout;
    xbxAutolink = Named(new QCheckBox, "xbxAutolink");
    autolink->addWidget(xbxAutolink);
    // LinkLabel adds itself to the row, so it must be called after the box is added and before the
    // stretch, or the order on screen changes.
    labAutolinks = LinkLabel(autolink, "labAutolinks");
    autolink->addStretch();
    lay->addLayout(autolink);
    xbxHtmlHelpConvertBmps2Jpgs = Box(lay, "xbxHtmlHelpConvertBmps2Jpgs");
    xbxDisplayCHMAfterCompile = Box(lay, "xbxDisplayCHMAfterCompile");
    xbxDisplayCHMAfterCompileUsingCopy = Box(lay, "xbxDisplayCHMAfterCompileUsingCopy");
    auto *copyRow = new QHBoxLayout;
    xbxCopyHtmlFilesTo = Named(new QCheckBox, "xbxCopyHtmlFilesTo");
    btnShowHtml = Named(new QToolButton, "btnShowHtml");
    btnShowHtml->setText(QStringLiteral("..."));
    btnShowHtml->setCheckable(true);
    copyRow->addWidget(xbxCopyHtmlFilesTo);
    copyRow->addWidget(btnShowHtml);
    copyRow->addStretch();
    lay->addLayout(copyRow);
    grpCopyHtml = Named(new QGroupBox, "grpCopyHtml");
    auto *g = new QVBoxLayout(grpCopyHtml);
    // A text field in spite of its prefix: it holds the copy folder, which ShowHtmlOptions fills
    // and HtmlOptions reads.
    btnCopyHtmlFilesTo = Named(new QLineEdit, "btnCopyHtmlFilesTo");
    labHHCopiedFiles = Label("labHHCopiedFiles");
    lblCopyFileHtmlChm = Label("lblCopyFileHtmlChm", QStringLiteral("x.chm"));
    lblCopyFileHtmlHlp = Label("lblCopyFileHtmlHlp", QStringLiteral("x_popups.hlp"));
    for (QWidget *w : std::initializer_list<QWidget *>{btnCopyHtmlFilesTo, labHHCopiedFiles, lblCopyFileHtmlChm, lblCopyFileHtmlHlp})
        g->addWidget(w);
    // Starts hidden like the WinHelp copy group, in step with its unpressed button.
    grpCopyHtml->setVisible(false);
    connect(btnShowHtml, &QToolButton::toggled, grpCopyHtml, &QWidget::setVisible);
    lay->addWidget(grpCopyHtml);
    pcNav->addTab(tsHtmlHelp, QStringLiteral("HtmlHelp"));
}

void TfrmCompile::BuildWebsiteTab()
{
    tsWebsite = Named(new QWidget, "tsWebsite");
    auto *lay = Column(tsWebsite);
    // Created empty; LoadUITexts gives this heading its text in the current language, unlike the
    // fixed headings of the two help tabs.
    labWebsite = Heading(lay, "labWebsite", QString());
    auto *form = new QFormLayout;
    lay->addLayout(form);
    labHomePage = Label("labHomePage");
    fldWebsiteHomePage = Edit(form, labHomePage, "fldWebsiteHomePage");
    xbxWebContents = Box(lay, "xbxWebContents");
    xbxWebIndex = Box(lay, "xbxWebIndex");
    xbxWebSearch = Box(lay, "xbxWebSearch");
    xbxWebFTS = Box(lay, "xbxWebFTS");
    xbxWebFTS->setContentsMargins(20, 0, 0, 0);
    // Full-text search can be changed only while search is on. The signal comes only when the tick
    // changes, so ShowHtmlOptions also sets the enabled state itself for the case that loading
    // changes nothing.
    connect(xbxWebSearch, &QCheckBox::toggled, xbxWebFTS, &QWidget::setEnabled);
    xbxIncludeNonscrollWeb = Box(lay, "xbxIncludeNonscrollWeb");
    xbxAddBrowseButtonsWeb = Box(lay, "xbxAddBrowseButtonsWeb");
    xbxQuickCompileWeb = Box(lay, "xbxQuickCompileWeb");
    auto *autolink = new QHBoxLayout;
    xbxAutolinkWeb = Named(new QCheckBox, "xbxAutolinkWeb");
    autolink->addWidget(xbxAutolinkWeb);
    labAutolinksWeb = LinkLabel(autolink, "labAutolinksWeb");
    autolink->addStretch();
    lay->addLayout(autolink);
    xbxEnableSSL = Box(lay, "xbxEnableSSL");
    xbxAppleMAC = Box(lay, "xbxAppleMAC");
    auto *flyover = new QHBoxLayout;
    xbxFlyoverPopups = Named(new QCheckBox, "xbxFlyoverPopups");
    flyover->addWidget(xbxFlyoverPopups);
    labConfigureFlyover = LinkLabel(flyover, "labConfigureFlyover");
    flyover->addStretch();
    lay->addLayout(flyover);
    xbxAnsiWebsite = Box(lay, "xbxAnsiWebsite");
    pcNav->addTab(tsWebsite, QStringLiteral("Website"));
}

void TfrmCompile::BuildDocTab()
{
    tsDoc = Named(new QWidget, "tsDoc");
    auto *lay = Column(tsDoc);
    labDocumentation = Heading(lay, "labDocumentation", QString());
    grpDocType = Named(new QGroupBox, "grpDocType");
    // Radio buttons exclude each other within one parent. The three kinds sit in this group box
    // and the page number pair in another, so neither choice disturbs the other.
    auto *g = new QVBoxLayout(grpDocType);
    cbxDocPrintable = Named(new QRadioButton, "cbxDocPrintable");
    cbxDocRtf = Named(new QRadioButton, "cbxDocRtf");
    cbxDocPDF = Named(new QRadioButton, "cbxDocPDF");
    g->addWidget(cbxDocPrintable);
    g->addWidget(cbxDocRtf);
    g->addWidget(cbxDocPDF);
    auto *form = new QFormLayout;
    labDocFilename = Label("labDocFilename");
    fldDocFileName = Edit(form, labDocFilename, "fldDocFileName");
    // The row is filled before the form joins the group's layout; joining is what gives the label
    // and the field their parent.
    g->addLayout(form);
    lay->addWidget(grpDocType);
    xbxConvertPngToJpg = Box(lay, "xbxConvertPngToJpg");
    xbxAddPageBreakAfterHeading = Box(lay, "xbxAddPageBreakAfterHeading");
    xbxAddPageBreakAfterTopic = Box(lay, "xbxAddPageBreakAfterTopic");
    xbxFirstTopicAfterHeadingStartsNewPage = Box(lay, "xbxFirstTopicAfterHeadingStartsNewPage");
    grpIncludePageNumbers = Named(new QGroupBox, "grpIncludePageNumbers");
    // The tick in the group's title is itself the setting for page numbers. Clearing it greys out
    // the two radio buttons, which still keep their choice.
    grpIncludePageNumbers->setCheckable(true);
    auto *pn = new QHBoxLayout(grpIncludePageNumbers);
    cbxPNHeader = Named(new QRadioButton, "cbxPNHeader");
    cbxPNFooter = Named(new QRadioButton, "cbxPNFooter");
    pn->addWidget(cbxPNHeader);
    pn->addWidget(cbxPNFooter);
    pn->addStretch();
    lay->addWidget(grpIncludePageNumbers);
    xbxExternalImages = Box(lay, "xbxExternalImages");
    xbxSaveStyleNames = Box(lay, "xbxSaveStyleNames");
    xbxDocOptimize = Box(lay, "xbxDocOptimize");
    xbxPrintEditableHeadingsRTF = Box(lay, "xbxPrintEditableHeadingsRTF");
    xbxRtfConvertBMPs2JPGs = Box(lay, "xbxRtfConvertBMPs2JPGs");
    pcNav->addTab(tsDoc, QStringLiteral("Documentation"));
}

void TfrmCompile::BuildPDFTab()
{
    tsPDF = Named(new QWidget, "tsPDF");
    auto *lay = Column(tsPDF);
    Heading(lay, "labPDFHeading", QStringLiteral("PDF"));
    auto *form = new QFormLayout;
    lay->addLayout(form);
    labPDFFilename = Label("labPDFFilename");
    fldPDFFilename = Edit(form, labPDFFilename, "fldPDFFilename");
    labPDFTitle = Label("labPDFTitle");
    fldPDFTitle = Edit(form, labPDFTitle, "fldPDFTitle");
    xbxPDFCompress = Box(lay, "xbxPDFCompress");
    xbxPDFDisplayPDF = Box(lay, "xbxPDFDisplayPDF");
    xbxPDFOptimize = Box(lay, "xbxPDFOptimize");
    xbxPDFLinks = Box(lay, "xbxPDFLinks");
    xbxPrintEditableHeadingsPDF = Box(lay, "xbxPrintEditableHeadingsPDF");
    labPDFNote = Label("labPDFNote");
    // Without wrapping, the long note would set the least width of the whole dialog.
    labPDFNote->setWordWrap(true);
    lay->addWidget(labPDFNote);
    auto *row = new QHBoxLayout;
    btnDocOptions = Named(new QPushButton, "btnDocOptions");
    btnPDFSpecificOptions = Named(new QPushButton, "btnPDFSpecificOptions");
    row->addWidget(btnDocOptions);
    row->addWidget(btnPDFSpecificOptions);
    row->addStretch();
    lay->addLayout(row);
    pcNav->addTab(tsPDF, QStringLiteral("PDF"));
}

void TfrmCompile::BuildPocketPCTab()
{
    tsPocketPC = Named(new QWidget, "tsPocketPC");
    auto *lay = Column(tsPocketPC);
    Heading(lay, "labPocketPCHeading", QStringLiteral("Pocket PC"));
    grpPPCVersion = Named(new QGroupBox, "grpPPCVersion");
    // The version pair has its own group box as parent, so it forms one exclusive choice.
    auto *v = new QHBoxLayout(grpPPCVersion);
    rbtnPPCv2002 = Named(new QRadioButton, "rbtnPPCv2002");
    rbtnPPCv20 = Named(new QRadioButton(QStringLiteral("v2.0")), "rbtnPPCv20");
    v->addWidget(rbtnPPCv2002);
    v->addWidget(rbtnPPCv20);
    v->addStretch();
    lay->addWidget(grpPPCVersion);
    auto *form = new QFormLayout;
    lay->addLayout(form);
    labPPCFilename = Label("labPPCFilename");
    fldPocketPCFileName = Edit(form, labPPCFilename, "fldPocketPCFileName");
    labPPCContentsTopic = Label("labPPCContentsTopic", QStringLiteral("Contents:"));
    fldPPCContentsTopic = Edit(form, labPPCContentsTopic, "fldPPCContentsTopic");
    labDefaultTopic = Label("labDefaultTopic", QStringLiteral("(Or use your first Topic as your Contents)"));
    form->addRow(QString(), labDefaultTopic);
    xbxPPCAutoCreateContents = Box(lay, "xbxPPCAutoCreateContents");
    xbxPPCIndex = Box(lay, "xbxPPCIndex");
    xbxPPCKeywords = Box(lay, "xbxPPCKeywords");
    xbxPPCLinkFile = Box(lay, "xbxPPCLinkFile");
    xbxPPCDisplay = Box(lay, "xbxPPCDisplay");
    // A second form, because the image folder comes below the boxes and the first form is already
    // placed above them.
    auto *imgForm = new QFormLayout;
    lay->addLayout(imgForm);
    labPPCImageFolder = Label("labPPCImageFolder");
    fldPPCImagesFolder = Edit(imgForm, labPPCImageFolder, "fldPPCImagesFolder");
    xbxPPSaveAsUTF8 = Box(lay, "xbxPPSaveAsUTF8");
    grpPPCBottom = Named(new QGroupBox, "grpPPCBottom");
    auto *b = new QHBoxLayout(grpPPCBottom);
    xbxLinkToContents = Named(new QCheckBox, "xbxLinkToContents");
    xbxLinkToIndex = Named(new QCheckBox, "xbxLinkToIndex");
    b->addWidget(xbxLinkToContents);
    b->addWidget(xbxLinkToIndex);
    b->addStretch();
    lay->addWidget(grpPPCBottom);
    pcNav->addTab(tsPocketPC, QStringLiteral("Pocket PC"));
    // On clicked rather than toggled: only a user's choice rewrites the extension. When
    // ShowPocketPCOptions sets the version, the stored file name stays as it was.
    connect(rbtnPPCv20, &QRadioButton::clicked, this, &TfrmCompile::rbtnPPCv20Click);
    connect(rbtnPPCv2002, &QRadioButton::clicked, this, &TfrmCompile::rbtnPPCv2002Click);
}

namespace {
// The text up to its first "." (all of it without one) and the extension.
QString WithPocketPCExtension(const QString &name, const QString &ext)
{
    // Everything after the first dot goes, not just the last part: "guide.v2.htm" with ".htp"
    // becomes "guide.htp". An empty name gives the bare extension.
    return name.section(QLatin1Char('.'), 0, 0) + ext;
}
} // namespace

// Shows the tab and presses the button, but unlike a click on the button itself does not call
// btnTargetClick.
void TfrmCompile::btnPocketPCClick()
{
    try {
        pcNav->setCurrentWidget(tsPocketPC);
        ShowTargetButtonDown(btnPocketPC);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnPocketPCClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// Version 2.0 files end in .htp, those of the other version in .htm. Only the file name field
// changes here; the project's properties are left alone.
void TfrmCompile::rbtnPPCv20Click()
{
    try {
        if (rbtnPPCv20->isChecked())
            fldPocketPCFileName->setText(WithPocketPCExtension(fldPocketPCFileName->text(), QStringLiteral(".htp")));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rbtnPPCv20Click exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmCompile::rbtnPPCv2002Click()
{
    try {
        if (rbtnPPCv2002->isChecked())
            fldPocketPCFileName->setText(WithPocketPCExtension(fldPocketPCFileName->text(), QStringLiteral(".htm")));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rbtnPPCv2002Click exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmCompile::BuildWxTab()
{
    tsWxWidgets = Named(new QWidget, "tsWxWidgets");
    auto *lay = Column(tsWxWidgets);
    Heading(lay, "labWxHeading", QStringLiteral("wxWidgets (.HTB)"));
    auto *form = new QFormLayout;
    lay->addLayout(form);
    labWxFilename = Label("labWxFilename");
    fldWxFileName = Edit(form, labWxFilename, "fldWxFileName");
    xbxWxIncludeNonscroll = Box(lay, "xbxWxIncludeNonscroll");
    xbxWxAddBrowseButtons = Box(lay, "xbxWxAddBrowseButtons");
    xbxWxAnsi = Box(lay, "xbxWxAnsi");
    xbxWxUseIntCharset = Box(lay, "xbxWxUseIntCharset");
    xbxWxAutomaticallySortIndexHtml = Box(lay, "xbxWxAutomaticallySortIndexHtml");
    xbxWxQuickCompile = Box(lay, "xbxWxQuickCompile");
    auto *autolink = new QHBoxLayout;
    xbxWxAutolink = Named(new QCheckBox, "xbxWxAutolink");
    autolink->addWidget(xbxWxAutolink);
    labWxAutolinks = LinkLabel(autolink, "labWxAutolinks");
    autolink->addStretch();
    lay->addLayout(autolink);
    xbxWxConvertBmps2Jpgs = Box(lay, "xbxWxConvertBmps2Jpgs");
    xbxWxSaveContentsAsUnicode = Box(lay, "xbxWxSaveContentsAsUnicode");
    // Has its text set here because LoadUITexts gives it none, and no HTML Help box exists whose
    // caption it could take.
    xbxWxSaveContentsAsUnicode->setText(QStringLiteral("Save Contents and Index as Unicode"));
    auto *copyRow = new QHBoxLayout;
    xbxCopyWxFileTo = Named(new QCheckBox, "xbxCopyWxFileTo");
    btnShowWx = Named(new QToolButton, "btnShowWx");
    btnShowWx->setText(QStringLiteral("..."));
    btnShowWx->setCheckable(true);
    copyRow->addWidget(xbxCopyWxFileTo);
    copyRow->addWidget(btnShowWx);
    copyRow->addStretch();
    lay->addLayout(copyRow);
    grpCopyWx = Named(new QGroupBox, "grpCopyWx");
    auto *g = new QVBoxLayout(grpCopyWx);
    // Again a text field that holds a folder, whatever its prefix says.
    btnCopyWxFilesTo = Named(new QLineEdit, "btnCopyWxFilesTo");
    labWxCopiedFiles = Label("labWxCopiedFiles");
    lblCopyFileWx = Label("lblCopyFileWx", QStringLiteral("x.htb"));
    g->addWidget(btnCopyWxFilesTo);
    g->addWidget(labWxCopiedFiles);
    g->addWidget(lblCopyFileWx);
    grpCopyWx->setVisible(false);
    connect(btnShowWx, &QToolButton::toggled, grpCopyWx, &QWidget::setVisible);
    lay->addWidget(grpCopyWx);
    pcNav->addTab(tsWxWidgets, QStringLiteral("wxWidgets"));
}

// Leaves exactly the given button pressed. setChecked does not send clicked, so this can be called
// from a click handler without starting that handler again.
void TfrmCompile::ShowTargetButtonDown(QPushButton *button)
{
    for (QPushButton *b : {btnWinHelp, btnHtmlHelp, btnWebsite, btnDoc, btnPDF, btnPocketPC, btnWx})
        b->setChecked(b == button);
    UpdateTargetButtons();
}

namespace {
// Holds pointers to members rather than widgets, so one constant table serves any dialog object;
// this->*t.tab turns an entry into that dialog's widget.
struct TargetInfo {
    const char *keyword;
    QWidget *TfrmCompile::*tab;
    QPushButton *TfrmCompile::*button;
};
// The keywords are both what the command line is matched against and what ActiveTarget returns, so
// changing one changes both. The documentation tab goes by "rtf" whichever kind of document is
// chosen on it.
const TargetInfo kTargets[] = {
    {"winhelp", &TfrmCompile::tsWinHelp, &TfrmCompile::btnWinHelp},
    {"htmlhelp", &TfrmCompile::tsHtmlHelp, &TfrmCompile::btnHtmlHelp},
    {"wxwidgets", &TfrmCompile::tsWxWidgets, &TfrmCompile::btnWx},
    {"website", &TfrmCompile::tsWebsite, &TfrmCompile::btnWebsite},
    {"rtf", &TfrmCompile::tsDoc, &TfrmCompile::btnDoc},
    {"pdf", &TfrmCompile::tsPDF, &TfrmCompile::btnPDF},
    {"pocketpc", &TfrmCompile::tsPocketPC, &TfrmCompile::btnPocketPC},
};
} // namespace

// Case does not matter: "PDF" finds the same tab as "pdf". An unknown keyword gives a null
// pointer, which the caller has to test.
QWidget *TfrmCompile::TabForTarget(const QString &keyword) const
{
    for (const auto &t : kTargets)
        if (keyword.compare(QLatin1String(t.keyword), Qt::CaseInsensitive) == 0)
            return this->*t.tab;
    return nullptr;
}

// The reverse of TabForTarget. It asks which tab is current and not which button is pressed, and
// is empty when the current page is not in the table.
QString TfrmCompile::ActiveTarget() const
{
    for (const auto &t : kTargets)
        if (pcNav->currentWidget() == this->*t.tab)
            return QLatin1String(t.keyword);
    return {};
}

// Call this after construction, because FormCreate clears the target. An unknown keyword gives
// false and changes neither the target nor the tab.
bool TfrmCompile::SelectCommandLineTarget(const QString &keyword)
{
    for (const auto &t : kTargets) {
        if (keyword.compare(QLatin1String(t.keyword), Qt::CaseInsensitive) != 0)
            continue;
        // Stores the table's spelling and not the caller's, so "RTF" becomes "rtf" and the exact
        // comparison below works.
        CommandLineTarget = QLatin1String(t.keyword);
        pcNav->setCurrentWidget(this->*t.tab);
        ShowTargetButtonDown(this->*t.button);
        // This tab offers several kinds of document, and the project may have another one stored,
        // so the radio button has to be set too.
        if (CommandLineTarget == QLatin1String("rtf"))
            cbxDocRtf->setChecked(true);
        return true;
    }
    return false;
}

// FormShow runs first, so whatever it prepares is done before a command line compile starts. The
// compile itself waits for the timer and does not run inside the show event.
void TfrmCompile::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
    if (!CommandLineTarget.isEmpty())
        timerCheckCompileAgain->start();
}

// Compiles without showing the window, so neither showEvent nor the timer takes part. Success is
// read from the dialog result, which is Accepted only when the work begun by btnOKClick accepted
// the dialog before returning.
bool TfrmCompile::RunCommandLineCompile()
{
    if (CommandLineTarget.isEmpty())
        return false;
    // The tabs were loaded from the project when the dialog was made, as for a dialog that is
    // shown: OK stores and compiles the same value either way.
    btnOKClick();
    return result() == QDialog::Accepted;
}

// An exception is logged and ends the remaining steps, so the dialog still opens, with the values
// and captions set up to then.
void TfrmCompile::FormCreate()
{
    try {
        const QString ini = Settings();
        // 1. The wxWidgets viewer, when the program brings one.
        btnWx->show();
        // The viewer found beside the program is written only while the setting is empty, so a
        // viewer the user has chosen is kept.
        if (ReadIniString(ini, QStringLiteral("IDE"), QStringLiteral("wxWidgetsHelpViewer"), QString()).isEmpty()) {
            const QString viewer = ProgramFolder() + QStringLiteral("/Compilers/HelpView.exe");
            if (QFileInfo::exists(viewer))
                WriteIniString(ini, QStringLiteral("IDE"), QStringLiteral("wxWidgetsHelpViewer"), viewer);
        }
        // 2.
        xbxPDFOptimize->show();
        pnlTr->hide();
        // Clears what a command line run would have set; SelectCommandLineTarget must therefore
        // come later.
        CommandLineTarget.clear();
        CommandLineIniFile.clear();
        // 3.
        LoadInitialValues();
        // 4. Browse-button images of the templates folder.
        if (TIniSettings *kx = MainWindow().kxIni) {
            const QString images = kx->DirTemplates + QStringLiteral("/Images/");
            const std::pair<int, const char *> browse[] = {{54, "BrowseBlueLeft.png"}, {55, "BrowseBlueRight.png"}};
            for (const auto &[n, file] : browse) {
                // A single blank counts as unset, like an empty value. A default image is entered
                // only if its file exists, so the project does not get a path that leads nowhere.
                const QString v = P(n);
                if ((v.isEmpty() || v == QLatin1String(" ")) && QFileInfo::exists(images + QLatin1String(file)))
                    SetP(n, images + QLatin1String(file));
            }
        }
        // 5.
        cbxDocPDF->hide();
        // 6. and 7.
        LoadUITexts();
        // HTML Help is the tab shown at first. It is chosen without a click, so btnTargetClick
        // does not run; a command line target replaces this choice later.
        pcNav->setCurrentWidget(tsHtmlHelp);
        ShowTargetButtonDown(btnHtmlHelp);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("frmCompile.FormCreate exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmCompile::LoadInitialValues()
{
    // An exact comparison, case included. Some properties hold "Y" and others "Yes" or "No", so
    // the text must fit the property: a stored "Yes" does not pass as "Y".
    auto is = [this](int n, const char *v) { return P(n) == QLatin1String(v); };

    // The property holds the name without an extension: "Guide" is shown as "Guide.hlp".
    fldHlpFileName->setText(P(7) + QStringLiteral(".hlp"));
    xbxAutoBrowse->setChecked(is(58, "Y"));
    fldHelpTitle->setText(P(8));
    xbxHlpCompress->setChecked(is(71, "Y"));
    pnlTr->show();
    xbxCompileTr->setChecked(is(50, "Y"));
    labLanguage->setText(MainWindow().fldTrLanguage);
    // Without a translation language the group is hidden and the box cleared, even if the project
    // stores "Y". TranslationCompiled then answers false, although the user cannot see the box.
    if (MainWindow().fldTrLanguage.isEmpty()) {
        pnlTr->hide();
        xbxCompileTr->setChecked(false);
    }
    // A value of one character counts as unset, like the blank above. The default goes into the
    // project itself, and before LoadOptions runs, so the option readers find it there.
    if (P(49).size() < 2)
        SetP(49, QStringLiteral("index.html"));
    if (P(48).size() <= 1)
        SetP(48, QStringLiteral("Print"));
    // On unless the project says exactly "No"; a project without a value gets true.
    AutoLinkSkipsNonscroll = !is(182, "No");
    LoadOptions();
}

// Packs the places where options are stored into functions and rows, so that the Read functions
// need no access to the dialog. The property function holds this dialog's pointer, so the result
// must not be kept longer than the dialog.
TOptionSources TfrmCompile::OptionSources() const
{
    TOptionSources from;
    from.Property = [this](int n) { return P(n); };
    const QString ini = Settings();
    // Takes its own copy of the path, since the local variable is gone by the time the function is
    // called.
    from.Preference = [ini](const QString &key, int def) { return ReadIniInteger(ini, QStringLiteral("Preferences"), key, def); };
    // Reads the current project's settings file at each call. If the file cannot be read,
    // ReadProjectSettingString logs it and gives def, so one bad file does not stop the loading.
    from.ProjectSetting = [](const QString &section, const QString &key, const QString &def) {
        return ReadProjectSettingString(section, key, def);
    };
    // Needs an open dataset that has a row; otherwise Web stays as it was constructed and no field
    // is read. The values go in by position: contents, index, search.
    if (m_dm.dsWeb.Active() && !m_dm.dsWeb.IsEmpty())
        from.Web = TWebRow{m_dm.dsWeb.FieldByName(u"UseContentsImage").AsBoolean(), m_dm.dsWeb.FieldByName(u"UseIndexImage").AsBoolean(),
                           m_dm.dsWeb.FieldByName(u"UseSearchImage").AsBoolean()};
    // The same rule for the document row. Its order is page numbers, in header, PDF title, PDF
    // compress, and DocumentOptions fills the struct in the same order.
    if (m_dm.dsDoc.Active() && !m_dm.dsDoc.IsEmpty())
        from.Document = TDocumentRow{m_dm.dsDoc.FieldByName(u"IncludePageNumbers").AsBoolean(),
                                     m_dm.dsDoc.FieldByName(u"PNShowInHeader").AsBoolean(), m_dm.dsDoc.FieldByName(u"PDFTitle").AsString(),
                                     m_dm.dsDoc.FieldByName(u"PDFCompress").AsBoolean()};
    return from;
}

// Gathers the sources once and lets each option struct read from them, so all tabs show the same
// state of the project.
void TfrmCompile::LoadOptions()
{
    const TOptionSources from = OptionSources();
    ConvertDiacritics = P(213) == QLatin1String("Yes");
    BO_RTF_BOOKMARK_LINKS = from.Preference(QStringLiteral("LinksInRtf"), 0) != 0;
    for (THtmlTab tab : {THtmlTab::HtmlHelp, THtmlTab::WxWidgets, THtmlTab::Website})
        ShowHtmlOptions(tab, THtmlOptions::Read(tab, from));
    ShowDocumentOptions(TDocumentOptions::Read(from));
    ShowPocketPCOptions(TPocketPCOptions::Read(from.Property));
    // The WinHelp tab's copy folder and the index sort it shares with HTML Help.
    xbxAutomaticallySortIndexHLP->setChecked(xbxAutomaticallySortIndexHtml->isChecked());
    // Blocks the field's signals to the end of the method, so that loading the folder does not
    // look like typing. The check box beside it is not blocked.
    const QSignalBlocker blockFolder(fldCopyWinHelpFilesTo);
    xbxCopyWinHelpFilesTo->setChecked(P(38) == QLatin1String("Yes"));
    fldCopyWinHelpFilesTo->setText(P(39));
}

// Fills one tab from its options. HtmlOptions is the reverse, so a setting added here needs its
// line there too, or a change made in the dialog would be lost.
void TfrmCompile::ShowHtmlOptions(THtmlTab tab, const THtmlOptions &o)
{
    switch (tab) {
    // The braces are needed for the blocker declared inside: a jump to a later case may not pass
    // over its construction.
    case THtmlTab::HtmlHelp: {
        fldChmFileName->setText(o.FileName);
        fldChmTitle->setText(o.Title);
        xbxIncludeNonscroll->setChecked(o.IncludeNonscroll);
        xbxAddBrowseButtons->setChecked(o.BrowseButtons);
        xbxAnsi->setChecked(o.Ansi);
        xbxUseIntCharset->setChecked(o.IntCharset);
        xbxAutomaticallySortIndexHtml->setChecked(o.SortIndex);
        xbxQuickCompile->setChecked(o.QuickCompile);
        xbxHtmlHelpConvertBmps2Jpgs->setChecked(o.BmpsToJpegs);
        xbxAutolink->setChecked(o.AutoLink);
        // Lasts to the closing brace, so the folder field is still silent while xbxAnsiClick runs.
        const QSignalBlocker blockFolder(btnCopyHtmlFilesTo);
        xbxCopyHtmlFilesTo->setChecked(o.CopyTo);
        btnCopyHtmlFilesTo->setText(o.CopyFolder);
        xbxDisplayCHMAfterCompile->setChecked(o.DisplayAfterCompile);
        xbxDisplayCHMAfterCompileUsingCopy->setChecked(o.DisplayUsingCopy);
        // Showing the copied file makes sense only while copying is on. Its tick is kept when it
        // is greyed out.
        xbxDisplayCHMAfterCompileUsingCopy->setEnabled(o.CopyTo);
        // Called directly because setChecked does not send clicked; it brings the controls that go
        // with the ANSI box in line with the loaded value.
        xbxAnsiClick();
        break;
    }
    case THtmlTab::WxWidgets: {
        fldWxFileName->setText(o.FileName);
        // The list of copied files names the real output file, here the same name as in the file
        // name field.
        lblCopyFileWx->setText(o.FileName);
        xbxWxIncludeNonscroll->setChecked(o.IncludeNonscroll);
        xbxWxAddBrowseButtons->setChecked(o.BrowseButtons);
        xbxWxAnsi->setChecked(o.Ansi);
        xbxWxUseIntCharset->setChecked(o.IntCharset);
        xbxWxAutomaticallySortIndexHtml->setChecked(o.SortIndex);
        xbxWxQuickCompile->setChecked(o.QuickCompile);
        xbxWxConvertBmps2Jpgs->setChecked(o.BmpsToJpegs);
        xbxWxAutolink->setChecked(o.AutoLink);
        xbxWxSaveContentsAsUnicode->setChecked(o.ContentsAsUnicode);
        const QSignalBlocker blockFolder(btnCopyWxFilesTo);
        xbxCopyWxFileTo->setChecked(o.CopyTo);
        btnCopyWxFilesTo->setText(o.CopyFolder);
        xbxAnsiClick();
        break;
    }
    case THtmlTab::Website:
        fldWebsiteHomePage->setText(o.HomePage);
        xbxWebContents->setChecked(o.Buttons.UseContentsImage);
        xbxWebIndex->setChecked(o.Buttons.UseIndexImage);
        xbxWebSearch->setChecked(o.Buttons.UseSearchImage);
        xbxWebFTS->setChecked(o.FullTextSearch);
        // Set directly as well, since the connection from the search box fires only if loading
        // changed its tick.
        xbxWebFTS->setEnabled(o.Buttons.UseSearchImage);
        xbxIncludeNonscrollWeb->setChecked(o.IncludeNonscroll);
        xbxAddBrowseButtonsWeb->setChecked(o.BrowseButtons);
        xbxAnsiWebsite->setChecked(o.Ansi);
        xbxQuickCompileWeb->setChecked(o.QuickCompile);
        xbxAutolinkWeb->setChecked(o.AutoLink);
        xbxFlyoverPopups->setChecked(o.Flyovers);
        xbxEnableSSL->setChecked(o.EnableSsl);
        xbxAppleMAC->setChecked(o.AppleMac);
        break;
    }
}

void TfrmCompile::ShowDocumentOptions(const TDocumentOptions &o)
{
    // In an exclusive group, ticking one button releases the others, and the ticked one cannot be
    // cleared by setChecked(false). So the false calls do no harm, and if all three values were
    // false the earlier choice would stay.
    cbxDocPrintable->setChecked(o.Printable);
    cbxDocRtf->setChecked(o.Rtf);
    cbxDocPDF->setChecked(o.PdfKind);
    fldDocFileName->setText(o.DocFileName);
    xbxSaveStyleNames->setChecked(o.SaveStyleNames);
    xbxPrintEditableHeadingsRTF->setChecked(o.PrintEditableHeadingsRtf);
    xbxExternalImages->setChecked(o.ExternalImages);
    xbxConvertPngToJpg->setChecked(o.ConvertPngToJpg);
    xbxRtfConvertBMPs2JPGs->setChecked(o.RtfBmpsToJpegs);
    xbxFirstTopicAfterHeadingStartsNewPage->setChecked(o.FirstTopicAfterHeadingNewPage);
    xbxAddPageBreakAfterHeading->setChecked(o.HeadingsStartNewPage);
    xbxAddPageBreakAfterTopic->setChecked(o.TopicsStartNewPage);
    xbxDocOptimize->setChecked(o.DocOptimize);
    grpIncludePageNumbers->setChecked(o.Row.IncludePageNumbers);
    cbxPNHeader->setChecked(o.Row.PageNumbersInHeader);
    // One stored flag drives both buttons, so the footer is the opposite of the header and
    // DocumentOptions needs to read only the header.
    cbxPNFooter->setChecked(!o.Row.PageNumbersInHeader);
    fldPDFTitle->setText(o.Row.PdfTitle);
    xbxPDFCompress->setChecked(o.Row.PdfCompress);
    fldPDFFilename->setText(o.PdfFileName);
    xbxPDFDisplayPDF->setChecked(o.PdfDisplay);
    xbxPDFOptimize->setChecked(o.PdfOptimize);
    xbxPDFLinks->setChecked(o.PdfLinks);
    xbxPrintEditableHeadingsPDF->setChecked(o.PrintEditableHeadingsPdf);
}

void TfrmCompile::ShowPocketPCOptions(const TPocketPCOptions &o)
{
    fldPocketPCFileName->setText(o.FileName);
    // The pair shows a single flag. Setting it does not send clicked, so the extension handlers
    // leave the file name shown above alone.
    rbtnPPCv20->setChecked(o.Version20);
    rbtnPPCv2002->setChecked(!o.Version20);
    xbxPPCAutoCreateContents->setChecked(o.AutoCreateContents);
    fldPPCContentsTopic->setText(o.ContentsTopic);
    xbxPPCIndex->setChecked(o.Index);
    xbxPPCKeywords->setChecked(o.Keywords);
    xbxPPCLinkFile->setChecked(o.LinkFile);
    xbxPPCDisplay->setChecked(o.Display);
    xbxPPSaveAsUTF8->setChecked(o.SaveAsUtf8);
    fldPPCImagesFolder->setText(o.ImagesFolder);
    xbxLinkToContents->setChecked(o.LinkToContents);
    xbxLinkToIndex->setChecked(o.LinkToIndex);
}

// Reads the controls as they stand, stored or not. Settings for which a tab has no control are set
// to false here or keep the defaults of a new THtmlOptions; the website tab, for example, leaves
// FileName untouched.
THtmlOptions TfrmCompile::HtmlOptions(THtmlTab tab) const
{
    THtmlOptions o;
    switch (tab) {
    case THtmlTab::Website:
        o.IncludeNonscroll = xbxIncludeNonscrollWeb->isChecked();
        o.BrowseButtons = xbxAddBrowseButtonsWeb->isChecked();
        o.Ansi = xbxAnsiWebsite->isChecked();
        o.QuickCompile = xbxQuickCompileWeb->isChecked();
        // The website tab has no box for this, so the value is fixed rather than taken from
        // another tab's box.
        o.BmpsToJpegs = false;
        o.AutoLink = xbxAutolinkWeb->isChecked();
        o.DisplayAfterCompile = false;
        o.HomePage = fldWebsiteHomePage->text();
        // Filled by position in the order contents, index, search, the same as in OptionSources.
        // Swapping two would compile without a warning.
        o.Buttons = TWebRow{xbxWebContents->isChecked(), xbxWebIndex->isChecked(), xbxWebSearch->isChecked()};
        o.FullTextSearch = xbxWebFTS->isChecked();
        o.Flyovers = xbxFlyoverPopups->isChecked();
        o.EnableSsl = xbxEnableSSL->isChecked();
        o.AppleMac = xbxAppleMAC->isChecked();
        return o;
    case THtmlTab::WxWidgets:
        o.FileName = fldWxFileName->text();
        o.IncludeNonscroll = xbxWxIncludeNonscroll->isChecked();
        o.BrowseButtons = xbxWxAddBrowseButtons->isChecked();
        o.Ansi = xbxWxAnsi->isChecked();
        o.IntCharset = xbxWxUseIntCharset->isChecked();
        o.SortIndex = xbxWxAutomaticallySortIndexHtml->isChecked();
        o.QuickCompile = xbxWxQuickCompile->isChecked();
        o.BmpsToJpegs = xbxWxConvertBmps2Jpgs->isChecked();
        o.AutoLink = xbxWxAutolink->isChecked();
        o.CopyTo = xbxCopyWxFileTo->isChecked();
        o.CopyFolder = btnCopyWxFilesTo->text();
        o.DisplayAfterCompile = false;
        o.ContentsAsUnicode = xbxWxSaveContentsAsUnicode->isChecked();
        // Flyover popups have a box only on the website tab.
        o.Flyovers = false;
        return o;
    case THtmlTab::HtmlHelp:
        o.FileName = fldChmFileName->text();
        o.Title = fldChmTitle->text();
        o.IncludeNonscroll = xbxIncludeNonscroll->isChecked();
        o.BrowseButtons = xbxAddBrowseButtons->isChecked();
        o.Ansi = xbxAnsi->isChecked();
        o.IntCharset = xbxUseIntCharset->isChecked();
        o.SortIndex = xbxAutomaticallySortIndexHtml->isChecked();
        o.QuickCompile = xbxQuickCompile->isChecked();
        o.BmpsToJpegs = xbxHtmlHelpConvertBmps2Jpgs->isChecked();
        o.AutoLink = xbxAutolink->isChecked();
        o.CopyTo = xbxCopyHtmlFilesTo->isChecked();
        o.CopyFolder = btnCopyHtmlFilesTo->text();
        o.DisplayAfterCompile = xbxDisplayCHMAfterCompile->isChecked();
        // Reports the tick even while the box is greyed out, so whoever uses it has to look at
        // CopyTo as well.
        o.DisplayUsingCopy = xbxDisplayCHMAfterCompileUsingCopy->isChecked();
        o.Flyovers = false;
        return o;
    }
    // Reached only if tab is none of the three values above; the result then holds nothing but
    // defaults.
    return o;
}

// The reverse of ShowDocumentOptions. It covers the documentation and the PDF tab together,
// because both share one option struct.
TDocumentOptions TfrmCompile::DocumentOptions() const
{
    TDocumentOptions o;
    o.DocFileName = fldDocFileName->text();
    o.Printable = cbxDocPrintable->isChecked();
    o.Rtf = cbxDocRtf->isChecked();
    o.PdfKind = cbxDocPDF->isChecked();
    o.SaveStyleNames = xbxSaveStyleNames->isChecked();
    o.PrintEditableHeadingsRtf = xbxPrintEditableHeadingsRTF->isChecked();
    o.ExternalImages = xbxExternalImages->isChecked();
    o.ConvertPngToJpg = xbxConvertPngToJpg->isChecked();
    o.RtfBmpsToJpegs = xbxRtfConvertBMPs2JPGs->isChecked();
    o.FirstTopicAfterHeadingNewPage = xbxFirstTopicAfterHeadingStartsNewPage->isChecked();
    o.HeadingsStartNewPage = xbxAddPageBreakAfterHeading->isChecked();
    o.TopicsStartNewPage = xbxAddPageBreakAfterTopic->isChecked();
    o.DocOptimize = xbxDocOptimize->isChecked();
    // Positional again: page numbers, in header, title, compress. The first three types are not
    // all different, so a swap of the two flags would go unnoticed by the compiler.
    o.Row = TDocumentRow{grpIncludePageNumbers->isChecked(), cbxPNHeader->isChecked(), fldPDFTitle->text(), xbxPDFCompress->isChecked()};
    o.PdfFileName = fldPDFFilename->text();
    o.PdfDisplay = xbxPDFDisplayPDF->isChecked();
    o.PdfOptimize = xbxPDFOptimize->isChecked();
    o.PdfLinks = xbxPDFLinks->isChecked();
    o.PrintEditableHeadingsPdf = xbxPrintEditableHeadingsPDF->isChecked();
    return o;
}

TPocketPCOptions TfrmCompile::PocketPCOptions() const
{
    TPocketPCOptions o;
    o.FileName = fldPocketPCFileName->text();
    // The other radio button is not read; its state is the opposite of this one.
    o.Version20 = rbtnPPCv20->isChecked();
    o.AutoCreateContents = xbxPPCAutoCreateContents->isChecked();
    o.ContentsTopic = fldPPCContentsTopic->text();
    o.Index = xbxPPCIndex->isChecked();
    o.Keywords = xbxPPCKeywords->isChecked();
    o.LinkFile = xbxPPCLinkFile->isChecked();
    o.Display = xbxPPCDisplay->isChecked();
    o.SaveAsUtf8 = xbxPPSaveAsUTF8->isChecked();
    o.ImagesFolder = fldPPCImagesFolder->text();
    o.LinkToContents = xbxLinkToContents->isChecked();
    o.LinkToIndex = xbxLinkToIndex->isChecked();
    return o;
}

// Runs after the controls exist and replaces the captions they were built with. Texts with a
// fallback use LoadStrWDef, which is given the English words to use.
void TfrmCompile::LoadUITexts()
{
    QString caption = LoadStrW(QStringLiteral("IDS_COMPILE"));
    // A menu text with trailing dots loses them in the title: "Compile..." becomes "Compile".
    if (caption.contains(QLatin1String("...")))
        caption.chop(3);
    setWindowTitle(caption);
    // Takes any widget that has setText, so labels, boxes and buttons share one helper. Group
    // boxes have setTitle instead and are set one by one.
    auto set = [](auto *w, const char *key) { w->setText(LoadStrW(QLatin1String(key))); };
    set(btnWebsite, "IDS_WEBSITE");
    set(btnDoc, "IDS_DOCUMENTATION");
    set(labDocumentation, "IDS_DOCUMENTATION");
    set(btnPocketPC, "IDS_POCKETPC");
    // The ampersand makes the first letter the shortcut key, so "Help" answers to Alt+H.
    btnHelp->setText(QStringLiteral("&") + LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    // The page is looked up by its widget and not by a number, so the order of the tab builders
    // can change.
    pcNav->setTabText(pcNav->indexOf(tsDoc), LoadStrW(QStringLiteral("IDS_DOCUMENTATION")));
    pcNav->setTabText(pcNav->indexOf(tsWebsite), LoadStrW(QStringLiteral("IDS_WEBSITE")));
    labPPCContentsTopic->setText(LoadStrWDef(QStringLiteral("IDS_CONTENTS"), QStringLiteral("Contents")) + QLatin1Char(':'));
    set(btnOptions, "IDS_OPTIONS");
    set(btnOK, "IDS_OK");
    set(btnCancel, "IDS_CANCEL");
    grpTranslations->setTitle(LoadStrW(QStringLiteral("IDS_TRANSLATIONS")));
    set(xbxCompileTr, "IDS_COMPILE_TRANSLATION");
    // Looked up once and given to the file name labels of six tabs.
    const QString fileName = LoadStrW(QStringLiteral("IDS_FILE_NAME")) + QStringLiteral(":");
    for (QLabel *l : {labFilename, labHHFilename, labWxFilename, labDocFilename, labPDFFilename, labPPCFilename})
        l->setText(fileName);
    const QString title = LoadStrW(QStringLiteral("IDS_TITLE")) + QStringLiteral(":");
    for (QLabel *l : {labPDFTitle, labHelpTitle, labChmTitle})
        l->setText(title);
    set(xbxHlpCompress, "IDS_COMPRESS");
    set(xbxAutoBrowse, "IDS_2_AUTO_BROWSE_SEQUENCE");
    set(xbxAutomaticallySortIndexHLP, "IDS_2_AUTO_SORT_INDEX");
    set(xbxAutomaticallySortIndexHtml, "IDS_2_AUTO_SORT_INDEX");
    set(xbxCopyWinHelpFilesTo, "IDS_2_COPY_COMPILED_FILES_TO");
    set(xbxCopyHtmlFilesTo, "IDS_2_COPY_COMPILED_FILES_TO");
    // The same sentence stands above the copied files in each of the three copy groups.
    for (QLabel *l : {labCopiedFiles, labWxCopiedFiles, labHHCopiedFiles})
        set(l, "IDS_2_FOLLOWING_FILES_COPIED");
    set(xbxIncludeNonscroll, "IDS_2_INCLUDE_NONSCROLL");
    set(xbxIncludeNonscrollWeb, "IDS_2_INCLUDE_NONSCROLL");
    set(xbxAddBrowseButtons, "IDS_2_ADD_BROWSE_BUTTONS");
    set(xbxAddBrowseButtonsWeb, "IDS_2_ADD_BROWSE_BUTTONS");
    set(xbxAnsi, "IDS_2_CONVERT_UNICODE_TO_ANSI");
    set(xbxAnsiWebsite, "IDS_2_CONVERT_UNICODE_TO_ANSI");
    set(xbxUseIntCharset, "IDS_2_USE_INTERNATIONAL_CHARSET");
    set(xbxQuickCompile, "IDS_2_QUICK_COMPILE");
    set(xbxQuickCompileWeb, "IDS_2_QUICK_COMPILE");
    set(labQuickCompileNote, "IDS_2_QUICK_COMPILE_NOTE");
    set(labWebsite, "IDS_WEBSITE_HELP");
    set(labHomePage, "IDS_2_HOME_PAGE");
    // Only the current language's text: no English fallback for this one.
    xbxWebContents->setText(UIStrings ? LookupUIText(*UIStrings, QStringLiteral("IDS_2_INCLUDE_CONTENTS")) : QString());
    set(xbxWebIndex, "IDS_2_INCLUDE_INDEX");
    set(xbxWebSearch, "IDS_2_INCLUDE_SEARCH");
    set(xbxAppleMAC, "IDS_ENABLE_APPLE_MAC_SUPPORT");
    set(xbxEnableSSL, "IDS_ADD_SSL_SUPPORT");
    grpDocType->setTitle(LoadStrW(QStringLiteral("IDS_2_TYPE_OF_DOC")));
    set(cbxDocPrintable, "IDS_PRINTABLE_DOCUMENT");
    set(cbxDocRtf, "IDS_MSWORD_RTF_DOCUMENT");
    set(cbxDocPDF, "IDS_PDF_DOCUMENT");
    set(xbxAddPageBreakAfterHeading, "IDS_2_HEADINGS_START_NEW_PAGE");
    set(xbxAddPageBreakAfterTopic, "IDS_2_TOPICS_START_NEW_PAGE");
    set(xbxFirstTopicAfterHeadingStartsNewPage, "IDS_2_FIRST_TOPIC_AFTER_HEADING");
    grpIncludePageNumbers->setTitle(LoadStrW(QStringLiteral("IDS_2_INCLUDE_PAGE_NUMBERS")));
    set(cbxPNHeader, "IDS_2_SHOW_IN_HEADER");
    set(cbxPNFooter, "IDS_2_SHOW_IN_FOOTER");
    set(xbxConvertPngToJpg, "IDS_2_CONVERT_PNG_JPG");
    set(xbxSaveStyleNames, "IDS_SAVE_STYLE_NAMES");
    set(xbxExternalImages, "IDS_2_STORE_IMAGES_EXTERNALLY");
    set(xbxPDFCompress, "IDS_2_PDF_COMPRESS");
    set(xbxPDFDisplayPDF, "IDS_2_DISPLAY_PDF_AFTER_COMPILE");
    set(labPDFNote, "IDS_PDF_NOTE");
    btnDocOptions->setText(QStringLiteral("&") + LoadStrW(QStringLiteral("IDS_DOC_OPTIONS")));
    btnPDFSpecificOptions->setText(QStringLiteral("&") + LoadStrW(QStringLiteral("IDS_PDF_SPECIFIC_OPTIONS")));
    grpPPCVersion->setTitle(LoadStrW(QStringLiteral("IDS_POCKETPC_VERSION")));
    set(rbtnPPCv2002, "IDS_PPC_V2_GREATER");
    set(labPPCImageFolder, "IDS_PPC_IMAGE_FOLDER");
    set(xbxPPCAutoCreateContents, "IDS_AUTO_CREATE_CONTENTS");
    set(xbxPPCIndex, "IDS_INCLUDE_INDEX");
    set(xbxPPCKeywords, "IDS_INCLUDE_SEARCH_KEYWORDS");
    set(xbxPPCLinkFile, "IDS_PPC_CREATE_LINK_FILE");
    set(xbxPPCDisplay, "IDS_PPC_DISPLAY_IN_BROWSER");
    xbxPPSaveAsUTF8->setText(LoadStrWDef(QStringLiteral("IDS_SAVE_AS_UTF8"), QStringLiteral("Save as UTF-8")));
    grpPPCBottom->setTitle(LoadStrW(QStringLiteral("IDS_PPC_BOTTOM_OF_PAGE")));
    set(xbxLinkToContents, "IDS_LINK_TO_CONTENTS");
    set(xbxLinkToIndex, "IDS_LINK_TO_INDEX");
    set(xbxWebFTS, "IDS_FULL_TEXT_SEARCH");
    set(xbxPDFOptimize, "IDS_OPTIMIZE_COMPILE_TIME");
    set(xbxDocOptimize, "IDS_OPTIMIZE_COMPILE_TIME");
    set(xbxPDFLinks, "IDS_USE_LINKS_IN_PDF");
    set(xbxPrintEditableHeadingsPDF, "IDS_PRINT_EDITABLE_HEADINGS");
    set(xbxPrintEditableHeadingsRTF, "IDS_PRINT_EDITABLE_HEADINGS");
    set(xbxAutolink, "IDS_AUTOLINK_COMPILE");
    set(xbxAutolinkWeb, "IDS_AUTOLINK_COMPILE");
    set(xbxFlyoverPopups, "IDS_USER_FLYOVER_POPUPS");
    set(labConfigureFlyover, "IDS_CONFIGURE_FLYOVER_POPUPS");
    set(labAutolinks, "IDS_CLICK_HERE_AUTOLINK_OPTIONS");
    set(labAutolinksWeb, "IDS_CLICK_HERE_AUTOLINK_OPTIONS");
    set(xbxRtfConvertBMPs2JPGs, "IDS_CONVERT_BMPS_TO_JPGS");
    set(xbxHtmlHelpConvertBmps2Jpgs, "IDS_CONVERT_BMPS_TO_JPGS");
    xbxDisplayCHMAfterCompile->setText(
        LoadStrWDef(QStringLiteral("IDS_DISPLAY_CHM_FILE_AFTER_COMPILING"), QStringLiteral("Display CHM file after compiling")));
    xbxDisplayCHMAfterCompileUsingCopy->setText(LoadStrWDef(QStringLiteral("IDS_DISPLAY_CHM_FILE_AFTER_COMPILING_FROM_COPIED_FOLDER"),
                                                            QStringLiteral("Display the CHM from the copied folder?")));
    // The wxWidgets twins take the HTML Help boxes' captions.
    const std::pair<QAbstractButton *, QAbstractButton *> twins[] = {
        {xbxWxIncludeNonscroll, xbxIncludeNonscroll},
        {xbxWxAddBrowseButtons, xbxAddBrowseButtons},
        {xbxWxAnsi, xbxAnsi},
        {xbxWxUseIntCharset, xbxUseIntCharset},
        {xbxWxAutomaticallySortIndexHtml, xbxAutomaticallySortIndexHtml},
        {xbxWxQuickCompile, xbxQuickCompile},
        {xbxWxConvertBmps2Jpgs, xbxHtmlHelpConvertBmps2Jpgs},
        {xbxWxAutolink, xbxAutolink},
        {xbxCopyWxFileTo, xbxCopyHtmlFilesTo}};
    // Copies the text the originals have at this moment, so it must stay after the lines that set
    // them. A caption set later on an HTML Help box would not reach its twin.
    for (const auto &[twin, original] : twins)
        twin->setText(original->text());
    labWxAutolinks->setText(labAutolinks->text());
    // The three buttons show only dots, so the tooltip is what tells the user their purpose.
    for (QToolButton *b : {btnShowWinHelp, btnShowHtml, btnShowWx})
        b->setToolTip(QStringLiteral("Show/Hide Copy options"));
}

} // namespace qv
