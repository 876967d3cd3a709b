// The WinHelp options dialog: its controls, captions and the small handlers.

#include "settings/qv_Hpj.h"

#include "common/qv_ColorBox.h"
#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/richtext/FontFamilies.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "settings/qv_OptionsShared.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// Makes a heading label in bold and two points larger than the inherited size, so a 9-point
// default gives an 11-point heading. The page headings and labWinHelpBlue come from here.
QLabel *Title(QWidget *parent, const char *name)
{
    auto *l = Named(new QLabel(parent), name);
    // f is a copy of the label's font, so the changes below take effect only when setFont hands it
    // back.
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    return l;
}

// A page with a title line above its content.
QVBoxLayout *PageLayout(QWidget *page, QLabel *title)
{
    // Constructing the layout with the page as parent installs it as that page's layout. Callers
    // append their rows to the returned layout, so the title stays on top.
    auto *v = new QVBoxLayout(page);
    v->addWidget(title);
    return v;
}

} // namespace

// A null owner is replaced by the main window, which keeps the dialog above it. BuildControls has
// to come before FormCreate, because the captions, lists and field values loaded there go straight
// into the control pointers without a null check.
TfrmHPJ::TfrmHPJ(TDataHost &host, Tdm &dm, QWidget *owner, bool hidden)
    : QDialog(owner ? owner : MainWindow()), m_host(host), m_dm(dm), m_hidden(hidden)
{
    setObjectName(QStringLiteral("frmHPJ"));
    BuildControls();
    FormCreate();
}

TfrmHPJ::~TfrmHPJ() = default;

// Creates an unwrapped editor and registers the dialog as its event filter. Since eventFilter
// restyles pnlCitation, that panel must exist before any editor made here can receive focus; all
// of them are built before the dialog is shown.
RichViewEdit *TfrmHPJ::SectionEditor(QWidget *parent, const char *name)
{
    auto *e = Named(new RichViewEdit(parent), name);
    // Without wrapping, one line on screen is one line of the section's text, and long entries
    // scroll sideways.
    e->setLineWrapMode(QTextEdit::NoWrap);
    // The focus colours of the citation panel follow every section editor but the three
    // contents-file ones.
    e->installEventFilter(this);
    return e;
}

// Lays out the navigation buttons on the left, the page stack on the right and the OK, Cancel and
// Help row below. The Build functions return pages without a parent, and pcNav takes them over
// through addTab. Captions are not set here but in LoadInternationalStrings, which runs
// afterwards.
void TfrmHPJ::BuildControls()
{
    resize(760, 540);
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    outer->addLayout(top, 1);

    auto *buttons = new QVBoxLayout;
    top->addLayout(buttons);
    // The pointer is taken by reference so that the lambda fills the member itself. The order of
    // the calls below is the order of the buttons from top to bottom.
    auto button = [&](QToolButton *&b, const char *name) {
        b = Named(new QToolButton(this), name);
        // A checkable button flips its own state on a click, so clicking the button of the page
        // already shown would release it. ShowPage sets the state again after every click and so
        // keeps it pressed.
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(150);
        // Expanding in width makes all six buttons as wide as the column, whatever the length of
        // their captions.
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(b);
    };
    button(btnGS, "btnGS");
    button(btnCI, "btnCI");
    button(btnWI, "btnWI");
    button(btnAS, "btnAS");
    button(btnCP, "btnCP");
    button(btnAO, "btnAO");
    buttons->addStretch(1);

    auto *right = new QVBoxLayout;
    top->addLayout(right, 1);
    labWinHelpBlue = Title(this, "labWinHelpBlue");
    labWinHelpGrey = Named(new QLabel(this), "labWinHelpGrey");
    labWinHelpWhite = Named(new QLabel(this), "labWinHelpWhite");
    // The grey and white labels receive the same caption as the blue one later on, but they are
    // hidden and belong to no layout, so they take up no room.
    labWinHelpGrey->hide();
    labWinHelpWhite->hide();
    right->addWidget(labWinHelpBlue);
    pcNav = Named(new QTabWidget(this), "pcNav");
    // With the tab bar hidden the tab widget serves as a page stack, driven by the buttons on the
    // left.
    pcNav->tabBar()->hide();
    right->addWidget(pcNav, 1);
    tsGeneralOptions = BuildGeneralPage();
    tsTitleCopyright = BuildCopyrightPage();
    tsWindows = BuildWindowsPage();
    tsAppSupport = BuildAppSupportPage();
    tsContents = BuildContentsPage();
    tsAdvancedOptions = BuildAdvancedPage();
    // addTab makes pcNav the owner of each page. The object names given as tab texts are not seen,
    // because the tab bar is hidden, and so need no translation.
    for (QWidget *p : {tsGeneralOptions, tsTitleCopyright, tsWindows, tsAppSupport, tsContents, tsAdvancedOptions})
        pcNav->addTab(p, p->objectName());
    // This editor is a child of the dialog itself, is in no layout and is hidden at once, so it
    // does not disturb the visible pages.
    rvWindows = SectionEditor(this, "rvWindows");
    rvWindows->hide();

    auto *bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    btnHelp = Named(new QPushButton(this), "btnHelp");
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    btnOK = Named(new QPushButton(this), "btnOK");
    btnCancel = Named(new QPushButton(this), "btnCancel");
    // Pressing Enter in a field that does not use the key itself triggers the default button,
    // which is OK.
    btnOK->setDefault(true);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    connect(btnOK, &QPushButton::clicked, this, &TfrmHPJ::btnOKClick);
    // Cancel goes directly to QDialog::reject, so it closes the dialog with the Rejected result
    // and does not pass through btnOKClick.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmHPJ::btnHelpClick);
    connect(btnGS, &QToolButton::clicked, this, &TfrmHPJ::btnGSClick);
    connect(btnCI, &QToolButton::clicked, this, &TfrmHPJ::btnCIClick);
    connect(btnWI, &QToolButton::clicked, this, &TfrmHPJ::btnWIClick);
    connect(btnAS, &QToolButton::clicked, this, &TfrmHPJ::btnASClick);
    connect(btnCP, &QToolButton::clicked, this, &TfrmHPJ::btnCPClick);
    connect(btnAO, &QToolButton::clicked, this, &TfrmHPJ::btnAOClick);
}

// Builds the page with the help title, first topic, language and dialog font. The language,
// character set and size lists stay empty here and are filled in LoadInternationalStrings. The
// caller must add the returned page to pcNav, which then owns it.
QWidget *TfrmHPJ::BuildGeneralPage()
{
    auto *page = Named(new QWidget, "tsGeneralOptions");
    labGeneral = Title(page, "labGeneral");
    auto *v = PageLayout(page, labGeneral);
    auto *form = new QFormLayout;
    v->addLayout(form);
    labHelpTitle = Named(new QLabel(page), "labHelpTitle");
    fldHelpTitle = Named(new QLineEdit(page), "fldHelpTitle");
    form->addRow(labHelpTitle, fldHelpTitle);
    labDefaultTopic = Named(new QLabel(page), "labDefaultTopic");
    fldDefaultTopic = Named(new QLineEdit(page), "fldDefaultTopic");
    // The pick button is an action inside the text box at its right end, so it needs no cell of
    // its own in the form. The line edit owns the action.
    QAction *pick = fldDefaultTopic->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("fldDefaultTopicButton"));
    connect(pick, &QAction::triggered, this, &TfrmHPJ::fldDefaultTopicButtonClick);
    form->addRow(labDefaultTopic, fldDefaultTopic);
    labLang2 = Named(new QLabel(page), "labLang2");
    cbxLanguage = Named(new QComboBox(page), "cbxLanguage");
    form->addRow(labLang2, cbxLanguage);
    labCharSet = Named(new QLabel(page), "labCharSet");
    cbxCharSet = Named(new QComboBox(page), "cbxCharSet");
    form->addRow(labCharSet, cbxCharSet);

    grpDialogFont = Named(new QGroupBox(page), "grpDialogFont");
    auto *g = new QFormLayout(grpDialogFont);
    labFont3 = Named(new QLabel(grpDialogFont), "labFont3");
    cbxDialogFontname = Named(new QFontComboBox(grpDialogFont), "cbxDialogFontname");
    UsePlainFontFamilies(*cbxDialogFontname);
    // An editable box also accepts a typed font name that is not in the list, such as one that is
    // not installed on this machine.
    cbxDialogFontname->setEditable(true);
    g->addRow(labFont3, cbxDialogFontname);
    labSize = Named(new QLabel(grpDialogFont), "labSize");
    cbxDialogSize = Named(new QComboBox(grpDialogFont), "cbxDialogSize");
    g->addRow(labSize, cbxDialogSize);
    labCharSet3 = Named(new QLabel(grpDialogFont), "labCharSet3");
    cbxDialogCharset = Named(new QComboBox(grpDialogFont), "cbxDialogCharset");
    g->addRow(labCharSet3, cbxDialogCharset);
    v->addWidget(grpDialogFont);

    xbxFTS = Named(new QCheckBox(page), "xbxFTS");
    xbxCompress = Named(new QCheckBox(page), "xbxCompress");
    xbxDBCS = Named(new QCheckBox(page), "xbxDBCS");
    // All three boxes share xbxFTSClick, which looks at the state of xbxFTS and not at which box
    // was clicked. Clearing xbxCompress while xbxFTS is checked therefore checks it again at once.
    for (QCheckBox *b : {xbxFTS, xbxCompress, xbxDBCS}) {
        v->addWidget(b);
        // The clicked signal comes from the user, not from setChecked, so loading values into the
        // boxes does not run the handler.
        connect(b, &QCheckBox::clicked, this, &TfrmHPJ::xbxFTSClick);
    }
    v->addStretch(1);
    return page;
}

QWidget *TfrmHPJ::BuildCopyrightPage()
{
    auto *page = Named(new QWidget, "tsTitleCopyright");
    labCopyright = Title(page, "labCopyright");
    auto *v = PageLayout(page, labCopyright);
    labHelpVersion = Named(new QLabel(page), "labHelpVersion");
    labHelpVersion->setWordWrap(true);
    v->addWidget(labHelpVersion);
    fldCopyright = Named(new QLineEdit(page), "fldCopyright");
    v->addWidget(fldCopyright);
    labCopiedText = Named(new QLabel(page), "labCopiedText");
    labCopiedText->setWordWrap(true);
    v->addWidget(labCopiedText);
    pnlCitation = Named(new QWidget(page), "pnlCitation");
    auto *pc = new QVBoxLayout(pnlCitation);
    // The margin of 2 pixels leaves space between the panel's edge and the editor for the 1-pixel
    // border set by the focus handlers.
    pc->setContentsMargins(2, 2, 2, 2);
    rvCitation = SectionEditor(pnlCitation, "rvCitation");
    pc->addWidget(rvCitation);
    v->addWidget(pnlCitation, 1);
    auto *iconRow = new QHBoxLayout;
    labIcon = Named(new QLabel(page), "labIcon");
    fldIcon = Named(new QLineEdit(page), "fldIcon");
    QAction *browse = fldIcon->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("fldIconButton"));
    connect(browse, &QAction::triggered, this, &TfrmHPJ::fldIconButtonClick);
    imgIcon = Named(new QLabel(page), "imgIcon");
    // LoadIconPreview scales to the size of this label, so the fixed 36 by 36 also decides how
    // large the preview is, and a large icon cannot stretch the row.
    imgIcon->setFixedSize(36, 36);
    iconRow->addWidget(labIcon);
    iconRow->addWidget(fldIcon, 1);
    iconRow->addWidget(imgIcon);
    v->addLayout(iconRow);
    return page;
}

// Builds the window page: the row for choosing, adding and deleting a window, its title, and three
// tabs for colours, size and buttons. These controls are shared by all windows, so they show one
// window at a time.
QWidget *TfrmHPJ::BuildWindowsPage()
{
    auto *page = Named(new QWidget, "tsWindows");
    labWindows = Title(page, "labWindows");
    auto *v = PageLayout(page, labWindows);
    auto *row = new QHBoxLayout;
    labWinName = Named(new QLabel(page), "labWinName");
    cmbWindows = Named(new QComboBox(page), "cmbWindows");
    cmbWindows->setMinimumWidth(160);
    btnAddWindow = Named(new QToolButton(page), "btnAddWindow");
    btnAddWindow->setText(QStringLiteral("+"));
    btnDeleteWindow = Named(new QToolButton(page), "btnDeleteWindow");
    btnDeleteWindow->setText(QStringLiteral("-"));
    row->addWidget(labWinName);
    row->addWidget(cmbWindows);
    row->addWidget(btnAddWindow);
    row->addWidget(btnDeleteWindow);
    row->addStretch(1);
    v->addLayout(row);
    auto *titleRow = new QHBoxLayout;
    labTitle = Named(new QLabel(page), "labTitle");
    fldWindowTitle = Named(new QLineEdit(page), "fldWindowTitle");
    titleRow->addWidget(labTitle);
    titleRow->addWidget(fldWindowTitle, 1);
    v->addLayout(titleRow);

    pcWindow = Named(new QTabWidget(page), "pcWindow");
    v->addWidget(pcWindow, 1);
    tsBackColors = Named(new QWidget, "tsBackColors");
    {
        auto *g = new QGridLayout(tsBackColors);
        labHeader = Named(new QLabel(tsBackColors), "labHeader");
        cobNonscroll = Named(new TColorBox(tsBackColors), "cobNonscroll");
        pnlNonscroll = Named(new QWidget(tsBackColors), "pnlNonscroll");
        labTopicText = Named(new QLabel(tsBackColors), "labTopicText");
        cobScroll = Named(new TColorBox(tsBackColors), "cobScroll");
        pnlScroll = Named(new QWidget(tsBackColors), "pnlScroll");
        pnlNonscroll->setMinimumSize(120, 30);
        pnlScroll->setMinimumSize(120, 80);
        g->addWidget(labHeader, 0, 0);
        g->addWidget(cobNonscroll, 0, 1);
        g->addWidget(labTopicText, 1, 0);
        g->addWidget(cobScroll, 1, 1);
        auto *preview = new QVBoxLayout;
        // Without spacing the two panels touch, and together they look like one window with its
        // header area above the topic area.
        preview->setSpacing(0);
        preview->addWidget(pnlNonscroll);
        preview->addWidget(pnlScroll, 1);
        // The preview covers rows 0 to 2 of the third column. Row 2 holds nothing else and takes
        // the spare height, which keeps the two colour boxes at the top while the preview grows.
        g->addLayout(preview, 0, 2, 3, 1);
        g->setRowStretch(2, 1);
    }
    // The three tabs are added without text. LoadInternationalStrings names them by position, 0
    // for colours, 1 for size and 2 for buttons, so a change of order here must be made there as
    // well.
    pcWindow->addTab(tsBackColors, QString());
    tsSize = Named(new QWidget, "tsSize");
    {
        auto *h = new QHBoxLayout(tsSize);
        grpSize = Named(new QGroupBox(tsSize), "grpSize");
        auto *f = new QFormLayout(grpSize);
        // Creates a spin box with its label and stores both in the members passed by reference.
        auto spin = [&](QSpinBox *&s, QLabel *&l, const char *name, const char *label) {
            s = Named(new QSpinBox(grpSize), name);
            // QSpinBox clamps values set from code too: a stored 12000 would show as 10000 and a
            // -5 as 0.
            s->setRange(0, 10000);
            l = Named(new QLabel(grpSize), label);
            f->addRow(l, s);
        };
        spin(fldLeft, labLeft, "fldLeft", "labLeft");
        spin(fldTop, labTop, "fldTop", "labTop");
        spin(fldWidth, labWidth, "fldWidth", "labWidth");
        spin(fldHeight, labHeight, "fldHeight", "labHeight");
        h->addWidget(grpSize);
        grpAttributes = Named(new QGroupBox(tsSize), "grpAttributes");
        auto *a = new QVBoxLayout(grpAttributes);
        xbxAutoSize = Named(new QCheckBox(grpAttributes), "xbxAutoSize");
        xbxMaximize = Named(new QCheckBox(grpAttributes), "xbxMaximize");
        xbxKeepOnTop = Named(new QCheckBox(grpAttributes), "xbxKeepOnTop");
        for (QCheckBox *b : {xbxAutoSize, xbxMaximize, xbxKeepOnTop})
            a->addWidget(b);
        a->addStretch(1);
        h->addWidget(grpAttributes, 1);
        // Auto-size and maximize share one handler, while xbxKeepOnTop has none connected here and
        // can be set independently of it.
        connect(xbxAutoSize, &QCheckBox::clicked, this, &TfrmHPJ::xbxAutoSizeClick);
        connect(xbxMaximize, &QCheckBox::clicked, this, &TfrmHPJ::xbxAutoSizeClick);
    }
    pcWindow->addTab(tsSize, QString());
    tsButtons = Named(new QWidget, "tsButtons");
    {
        auto *g = new QGridLayout(tsButtons);
        xbxContents = Named(new QCheckBox(tsButtons), "xbxContents");
        xbxIndex = Named(new QCheckBox(tsButtons), "xbxIndex");
        labOR = Named(new QLabel(tsButtons), "labOR");
        xbxHelpTopics = Named(new QCheckBox(tsButtons), "xbxHelpTopics");
        xbxFind = Named(new QCheckBox(tsButtons), "xbxFind");
        xbxPrint = Named(new QCheckBox(tsButtons), "xbxPrint");
        xbxBack = Named(new QCheckBox(tsButtons), "xbxBack");
        xbxOptions = Named(new QCheckBox(tsButtons), "xbxOptions");
        xbxBrowse = Named(new QCheckBox(tsButtons), "xbxBrowse");
        g->addWidget(xbxContents, 0, 0);
        g->addWidget(xbxIndex, 1, 0);
        // The word "or" spans rows 0 and 1, between Contents and Index on the left and Help Topics
        // on the right, so the page reads as a choice between the pair and the single button.
        g->addWidget(labOR, 0, 1, 2, 1);
        g->addWidget(xbxHelpTopics, 0, 2, 2, 1);
        g->addWidget(xbxFind, 2, 0);
        g->addWidget(xbxPrint, 3, 0);
        g->addWidget(xbxBack, 2, 2);
        g->addWidget(xbxOptions, 3, 2);
        g->addWidget(xbxBrowse, 4, 0);
        g->setRowStretch(5, 1);
        for (QCheckBox *b : {xbxContents, xbxIndex, xbxHelpTopics})
            connect(b, &QCheckBox::clicked, this, &TfrmHPJ::xbxContentsClick);
    }
    pcWindow->addTab(tsButtons, QString());

    // The activated signal is sent when the user picks an entry, even the current one again, but
    // not when code changes the index. Refilling the list or selecting a window from code
    // therefore does not run cmbWindowsSelect.
    connect(cmbWindows, qOverload<int>(&QComboBox::activated), this, &TfrmHPJ::cmbWindowsSelect);
    connect(btnAddWindow, &QToolButton::clicked, this, &TfrmHPJ::btnAddWindowClick);
    connect(btnDeleteWindow, &QToolButton::clicked, this, &TfrmHPJ::btnDeleteWindowClick);
    // The colour boxes report through a callback member instead of a Qt signal, so assigning
    // OnChange again would replace this handler, not add a second one.
    cobNonscroll->OnChange = [this] { cobNonscrollChange(); };
    cobScroll->OnChange = [this] { cobScrollChange(); };
    return page;
}

// Builds the page for the generated .bas and .hh files. The two generate boxes exclude each other
// through xbxGenerateBasFileClick, although they sit in different parents and so could not be
// linked by the group box.
QWidget *TfrmHPJ::BuildAppSupportPage()
{
    auto *page = Named(new QWidget, "tsAppSupport");
    labAppSupport = Title(page, "labAppSupport");
    auto *v = PageLayout(page, labAppSupport);
    grpVB = Named(new QGroupBox(page), "grpVB");
    auto *g = new QGridLayout(grpVB);
    xbxGenerateBasFile = Named(new QCheckBox(grpVB), "xbxGenerateBasFile");
    labPrecede = Named(new QLabel(grpVB), "labPrecede");
    fldPrecede = Named(new QLineEdit(grpVB), "fldPrecede");
    labPrefix = Named(new QLabel(grpVB), "labPrefix");
    fldConstantPrefix = Named(new QLineEdit(grpVB), "fldConstantPrefix");
    labAppend = Named(new QLabel(grpVB), "labAppend");
    rvVbAppend = SectionEditor(grpVB, "rvVbAppend");
    g->addWidget(xbxGenerateBasFile, 0, 0, 1, 2);
    g->addWidget(labPrecede, 1, 0);
    g->addWidget(fldPrecede, 1, 1);
    g->addWidget(labPrefix, 2, 0);
    g->addWidget(fldConstantPrefix, 2, 1);
    g->addWidget(labAppend, 3, 0, 1, 2);
    g->addWidget(rvVbAppend, 4, 0, 1, 2);
    v->addWidget(grpVB, 1);
    xbxGenerateHhFile = Named(new QCheckBox(page), "xbxGenerateHhFile");
    v->addWidget(xbxGenerateHhFile);
    // The clicked signal carries only the checked state, so each lambda passes its own box to tell
    // the shared handler which of the two the user touched.
    connect(xbxGenerateBasFile, &QCheckBox::clicked, this, [this] { xbxGenerateBasFileClick(xbxGenerateBasFile); });
    connect(xbxGenerateHhFile, &QCheckBox::clicked, this, [this] { xbxGenerateBasFileClick(xbxGenerateHhFile); });
    return page;
}

// Builds the contents-file page with three editors, one per tab. They are created directly and not
// through SectionEditor, which leaves them without the event filter, so focus in them does not
// recolour the citation panel.
QWidget *TfrmHPJ::BuildContentsPage()
{
    auto *page = Named(new QWidget, "tsContents");
    labContentsP = Title(page, "labContentsP");
    auto *v = PageLayout(page, labContentsP);
    pcContents = Named(new QTabWidget(page), "pcContents");
    v->addWidget(pcContents, 1);
    tsLinks = Named(new QWidget, "tsLinks");
    (new QVBoxLayout(tsLinks))->addWidget(RvLinkFiles = Named(new RichViewEdit(tsLinks), "RvLinkFiles"));
    auto *index = new QWidget;
    labIndexFiles = Named(new QLabel(index), "labIndexFiles");
    auto *vi = new QVBoxLayout(index);
    vi->addWidget(RvIndexFiles = Named(new RichViewEdit(index), "RvIndexFiles"));
    auto *tabs = new QWidget;
    labTabs = Named(new QLabel(tabs), "labTabs");
    auto *vt = new QVBoxLayout(tabs);
    vt->addWidget(RvTabs = Named(new RichViewEdit(tabs), "RvTabs"));
    // These two labels are never placed in a layout. They hold the translated texts that
    // LoadInternationalStrings copies to the tabs at positions 1 and 2.
    labIndexFiles->hide();
    labTabs->hide();
    pcContents->addTab(tsLinks, QString());
    pcContents->addTab(index, QString());
    pcContents->addTab(tabs, QString());
    // SectionEditor was not used for these editors, so wrapping has to be turned off here.
    for (RichViewEdit *e : {RvLinkFiles, RvIndexFiles, RvTabs})
        e->setLineWrapMode(QTextEdit::NoWrap);
    return page;
}

// Builds one tab with a section editor for each entry of a table, so the six editors are set up
// alike.
QWidget *TfrmHPJ::BuildAdvancedPage()
{
    auto *page = Named(new QWidget, "tsAdvancedOptions");
    labAdvOp = Title(page, "labAdvOp");
    auto *v = PageLayout(page, labAdvOp);
    labAdvTip = Named(new QLabel(page), "labAdvTip");
    v->addWidget(labAdvTip);
    pcAdvanced = Named(new QTabWidget(page), "pcAdvanced");
    v->addWidget(pcAdvanced, 1);
    // The table stores the addresses of the member pointers, which lets the loop assign the
    // members themselves.
    const std::pair<RichViewEdit **, const char *> editors[] = {{&rvOptions, "rvOptions"}, {&rvConfig, "rvConfig"},
                                                                {&rvFiles, "rvFiles"},     {&rvMap, "rvMap"},
                                                                {&rvAlias, "rvAlias"},     {&rvOther, "rvOther"}};
    // This list runs parallel to the editors above and must keep the same order and length: the
    // fourth editor, rvMap, gets the fourth caption, "[Map]". The captions are fixed text and are
    // not replaced in LoadInternationalStrings.
    const char *captions[] = {"[Options]", "[Config]", "[Files]", "[Map]", "[Alias]", "Other"};
    int i = 0;
    for (const auto &[editor, name] : editors) {
        auto *tab = new QWidget;
        (new QVBoxLayout(tab))->addWidget(*editor = SectionEditor(tab, name));
        pcAdvanced->addTab(tab, QLatin1String(captions[i++]));
    }
    return page;
}

// Fills the finished controls and opens the first page. A standard exception is logged and goes no
// further, so the constructor still completes, but the steps after the failing one are skipped: if
// LoadFieldsEtc throws, no navigation button is marked as pressed.
void TfrmHPJ::FormCreate()
{
    LogMessage(QStringLiteral("BEGIN TfrmHPJ.FormCreate"));
    try {
        // This fills the language, character set and size lists, so they have their entries by the
        // time LoadFieldsEtc runs.
        LoadInternationalStrings();
        LoadFieldsEtc();
        btnGSClick();
        pcAdvanced->setCurrentIndex(0);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("FormCreate"), QString::fromUtf8(e.what()));
    }
    LogMessage(QStringLiteral("END TfrmHPJ.FormCreate"));
}

// Runs on every show event and not just the first, so whatever is added here must bear repetition.
// The help tooltip falls back to "Help" when the string table gives no text.
void TfrmHPJ::FormShow()
{
    unsetCursor();
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
}

void TfrmHPJ::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Watches the focus of every editor made by SectionEditor, without asking which one it is. Moving
// from rvMap to rvAlias sends a FocusOut and then a FocusIn, so the panel ends in the focused
// colour.
bool TfrmHPJ::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        rvCitationEnter();
    else if (event->type() == QEvent::FocusOut)
        rvCitationExit();
    // The filter just observes. Passing on the base result, rather than returning true, lets the
    // editor still receive its focus event and show its cursor.
    return QDialog::eventFilter(watched, event);
}

// Fills the lists and sets every translated caption. One try block covers it all, so an exception
// is logged here and the captions after that point stay unset, while FormCreate carries on with
// LoadFieldsEtc.
void TfrmHPJ::LoadInternationalStrings()
{
    LogMessage(QStringLiteral("  LoadInternationalStrings"));
    try {
        ProcessMessages();
        FillLanguageList(cbxLanguage);
        FillCharsetList(cbxCharSet);
        FillCharsetList(cbxDialogCharset);
        FillSizeList(cbxDialogSize);
        // Picks the setter by the widget's type: setText for labels and for buttons, which include
        // check boxes and tool buttons, and setTitle for group boxes. A widget of another type is
        // passed over silently. With colon set, the text comes from TextWithColon instead of
        // LoadStrW.
        auto text = [](QWidget *w, const char *key, bool colon = false) {
            const QString t = colon ? TextWithColon(key) : LoadStrW(QLatin1String(key));
            if (auto *l = qobject_cast<QLabel *>(w))
                l->setText(t);
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                b->setText(t);
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                g->setTitle(t);
        };
        setWindowTitle(LoadStrW(QStringLiteral("IDS_HLP_COMPILER_OPTIONS")));
        for (QLabel *l : {labWinHelpBlue, labWinHelpGrey, labWinHelpWhite})
            text(l, "IDS_HLP_COMPILER_OPTIONS");
        text(labGeneral, "IDS_GENERAL_SETTINGS");
        text(labHelpTitle, "IDS_HELP_TITLE", true);
        text(labDefaultTopic, "IDS_DISPLAY_THIS_TOPIC_FIRST");
        text(labLang2, "IDS_LANGUAGE", true);
        text(labCharSet, "IDS_CHARACTER_SET");
        text(grpDialogFont, "IDS_DIALOG_FONT_SETTINGS");
        text(labFont3, "IDS_FONT", true);
        text(labSize, "IDS_SIZE", true);
        text(labCharSet3, "IDS_CHARACTER_SET");
        text(xbxFTS, "IDS_GENERATE_FULL_TEXT_SEARCH");
        text(xbxCompress, "IDS_COMPRESS");
        text(xbxDBCS, "IDS_USE_DBCS");
        text(labCopyright, "IDS_COPYRIGHT_AND_ICON");
        text(labHelpVersion, "IDS_WINHELP_HELP_VERSION_HINT");
        text(labCopiedText, "IDS_WINHELP_COPIED_TEXT_HINT");
        text(labIcon, "IDS_ICON", true);
        text(labAppSupport, "IDS_APPLICATION_SUPPORT");
        text(grpVB, "IDS_VB");
        text(xbxGenerateBasFile, "IDS_GENERATE_BAS_FILE");
        text(labPrecede, "IDS_PRECEDE_EACH_LINE");
        text(labPrefix, "IDS_CONSTANT_PREFIX");
        text(labAppend, "IDS_APPEND_THE_FOLLOWING");
        text(xbxGenerateHhFile, "IDS_GENERATE_HH_FILE");
        text(labContentsP, "IDS_CONTENTS_PROPERTIES");
        // The positions 0, 1 and 2 follow the order of the addTab calls in BuildContentsPage.
        pcContents->setTabText(0, LoadStrW(QStringLiteral("IDS_LINK_FILES")));
        text(labIndexFiles, "IDS_INDEX_FILES");
        // The caption is taken from the hidden label, so the label has to be set first.
        pcContents->setTabText(1, labIndexFiles->text());
        text(labTabs, "IDS_TABS");
        pcContents->setTabText(2, labTabs->text());
        text(labAdvOp, "IDS_ADVANCED_OPTIONS");
        text(labAdvTip, "IDS_HHP_NOTE");
        text(btnOK, "IDS_OK");
        text(btnCancel, "IDS_CANCEL");
        text(btnGS, "IDS_GENERAL_SETTINGS");
        text(btnCI, "IDS_COPYRIGHT_AND_ICON");
        text(btnWI, "IDS_WINDOWS");
        text(btnAS, "IDS_APPLICATION_SUPPORT");
        text(btnCP, "IDS_CONTENTS_PROPERTIES");
        text(btnAO, "IDS_ADVANCED_OPTIONS");
        btnHelp->setText(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
        // The window page.
        text(labWindows, "IDS_WINDOWS");
        text(labWinName, "IDS_WINDOW_NAME", true);
        btnAddWindow->setToolTip(LoadStrW(QStringLiteral("IDS_ADD_WINDOW")));
        btnDeleteWindow->setToolTip(LoadStrW(QStringLiteral("IDS_DELETE_WINDOW")));
        text(labTitle, "IDS_TITLE", true);
        // The positions in pcWindow follow the order in which BuildWindowsPage adds its tabs.
        pcWindow->setTabText(0, LoadStrW(QStringLiteral("IDS_BACK_COLORS")));
        text(labHeader, "IDS_HEADER_NONSCROLL");
        text(labTopicText, "IDS_TOPIC_TEXT_SCROLL");
        pcWindow->setTabText(1, LoadStrW(QStringLiteral("IDS_SIZE_AND_POSITION")));
        text(grpSize, "IDS_SIZE_AND_POSITION");
        text(labLeft, "IDS_LEFT", true);
        text(labTop, "IDS_TOP", true);
        text(labWidth, "IDS_WIDTH", true);
        text(labHeight, "IDS_HEIGHT", true);
        text(grpAttributes, "IDS_ATTRIBUTES");
        text(xbxAutoSize, "IDS_AUTO_SIZE_WINHELP_HEIGHT");
        text(xbxMaximize, "IDS_MAX_WINDOW");
        text(xbxKeepOnTop, "IDS_KEEP_WINDOW_ON_TOP");
        pcWindow->setTabText(2, LoadStrW(QStringLiteral("IDS_BUTTONS")));
        text(xbxContents, "IDS_CONTENTS");
        text(labOR, "IDS_OR");
        text(xbxHelpTopics, "IDS_HELP_TOPICS");
        text(xbxIndex, "IDS_INDEX");
        text(xbxFind, "IDS_FIND2");
        text(xbxPrint, "IDS_PRINT");
        text(xbxBack, "IDS_BACK");
        text(xbxOptions, "IDS_OPTIONS");
        text(xbxBrowse, "IDS_BROWSE");
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("LoadInternationalStrings"), QString::fromUtf8(e.what()));
    }
}

// Shows a page and brings all six navigation buttons in line with it. The page must already have
// been added to pcNav, as setCurrentWidget does not switch to a widget it does not hold.
void TfrmHPJ::ShowPage(QWidget *page, QToolButton *pressed)
{
    pcNav->setCurrentWidget(page);
    // The pressed button stands out; the others are drawn flat.
    for (QToolButton *b : {btnGS, btnCI, btnWI, btnAS, btnCP, btnAO}) {
        // Setting every button, not just the new one, also releases the one pressed before, since
        // the buttons are in no exclusive group. For btnWI, its checked state becomes true and its
        // auto-raise false, and the other five get the reverse.
        b->setChecked(b == pressed);
        b->setAutoRaise(b != pressed);
    }
}

// Each of these six handlers pairs a page with its own button; FormCreate calls this one directly
// to choose the page shown first.
void TfrmHPJ::btnGSClick() { ShowPage(tsGeneralOptions, btnGS); }
void TfrmHPJ::btnCIClick() { ShowPage(tsTitleCopyright, btnCI); }
void TfrmHPJ::btnWIClick() { ShowPage(tsWindows, btnWI); }
void TfrmHPJ::btnASClick() { ShowPage(tsAppSupport, btnAS); }
void TfrmHPJ::btnCPClick() { ShowPage(tsContents, btnCP); }
void TfrmHPJ::btnAOClick() { ShowPage(tsAdvancedOptions, btnAO); }

// Opens the help topic of the visible page, for example 10196 while tsWindows is shown. The pages
// are distinct widgets, so at most one entry matches; a page added without an entry here would
// make the Help button do nothing.
void TfrmHPJ::btnHelpClick()
{
    const std::pair<QWidget *, int> contexts[] = {{tsGeneralOptions, 10194}, {tsTitleCopyright, 10195},
                                                  {tsWindows, 10196},        {tsAppSupport, 10197},
                                                  {tsContents, 10198},       {tsAdvancedOptions, 10199}};
    for (const auto &[page, context] : contexts)
        if (pcNav->currentWidget() == page)
            ShowOptionsHelp(this, context);
}

// The chosen topic replaces the field's text only if PickTopic returns true; otherwise the field
// keeps what it had.
void TfrmHPJ::fldDefaultTopicButtonClick()
{
    try {
        QString cs;
        if (PickTopic(this, cs))
            fldDefaultTopic->setText(cs);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("fldDefaultTopicButtonClick"), QString::fromUtf8(e.what()));
    }
}

// Shows the icon named in fldIcon. An empty path always clears the preview. If the file cannot be
// loaded, keepOnFailure decides between leaving the previous picture and clearing it.
void TfrmHPJ::LoadIconPreview(bool keepOnFailure)
{
    const QString path = fldIcon->text();
    if (path.isEmpty()) {
        imgIcon->clear();
        return;
    }
    QPixmap pm;
    // The picture is fitted into the label without distortion: 64 by 32 pixels become 36 by 18 in
    // the 36 by 36 label. Smaller icons are enlarged in the same way.
    if (pm.load(path))
        imgIcon->setPixmap(pm.scaled(imgIcon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else if (!keepOnFailure)
        imgIcon->clear();
}

// Lets the user choose an .ico file and then refreshes the preview from the field.
void TfrmHPJ::fldIconButtonClick()
{
    try {
        FileDialogOptions o;
        o.title = QStringLiteral("Select an Icon");
        o.filter = QStringLiteral("Icon (*.ico)|*.ico");
        o.parent = this;
        // The dialog starts in the folder of the current icon, so C:/proj/app.ico opens C:/proj. A
        // relative path is resolved against the current working directory.
        if (!fldIcon->text().isEmpty())
            o.initialDir = QFileInfo(fldIcon->text()).absolutePath();
        QString chosen;
        if (GetOpenFileName(o, chosen))
            fldIcon->setText(chosen);
        // This runs after a cancelled dialog as well, in which case it reloads the unchanged path.
        // Passing true keeps the old picture if the file cannot be read.
        LoadIconPreview(true);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("fldIconButtonClick"), QString::fromUtf8(e.what()));
    }
}

// Full-text search brings compression with it. The rule works one way: clearing xbxFTS leaves
// xbxCompress as it is.
void TfrmHPJ::xbxFTSClick()
{
    if (xbxFTS->isChecked())
        xbxCompress->setChecked(true);
}

// Keeps at most one of the two boxes checked, with the one just clicked winning. Clearing a box
// does not check the other, so both may be off. The setChecked calls send no clicked signal, so
// the handler does not call itself.
void TfrmHPJ::xbxGenerateBasFileClick(QCheckBox *clicked)
{
    if (clicked == xbxGenerateBasFile) {
        if (xbxGenerateBasFile->isChecked())
            xbxGenerateHhFile->setChecked(false);
    } else if (xbxGenerateHhFile->isChecked()) {
        xbxGenerateBasFile->setChecked(false);
    }
}

// The selector names the panel's object name, which keeps the border off the editor inside it;
// renaming the panel means changing both handlers. The colour is 0033CC while a watched editor has
// the focus.
void TfrmHPJ::rvCitationEnter() { pnlCitation->setStyleSheet(QStringLiteral("#pnlCitation { border: 1px solid #%1; }").arg(QStringLiteral("0033CC"))); }
// Replaces the whole style sheet of the panel with the unfocused colour. No style is set while the
// controls are built, so the panel has neither border until the first focus change.
void TfrmHPJ::rvCitationExit() { pnlCitation->setStyleSheet(QStringLiteral("#pnlCitation { border: 1px solid #%1; }").arg(QStringLiteral("309ED6"))); }

} // namespace qv
