// The HTML Help options dialog: its controls, captions and the small handlers.

#include "settings/qv_HHP.h"

#include "common/qv_ColorBox.h"
#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "platform/system/Exception.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "platform/richtext/FontFamilies.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "settings/qv_HhpG.h"
#include "settings/qv_HhpPopups.h"
#include "settings/qv_HhpW.h"
#include "settings/qv_OptionsShared.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

// Wrapping is off so that each line of a section stays one line on screen, however long it is.
RichViewEdit *Section(QWidget *parent, const char *name)
{
    auto *e = Named(new RichViewEdit(parent), name);
    e->setLineWrapMode(QTextEdit::NoWrap);
    return e;
}

} // namespace

// One instance is shared by all callers and created on the first call. Because a reference is
// returned, whatever a caller sets here stays in force for later dialogs too.
THhpPopupsSeams &HhpPopupsSeams()
{
    static THhpPopupsSeams seams;
    return seams;
}

// The order matters: BuildControls makes the tab pages, the popups page is then built on this
// dialog, and FormCreate comes last because it puts captions on controls that must already exist.
// Without an owner the dialog attaches itself to the main window.
TfrmHHP::TfrmHHP(TDataHost &host, Tdm &dm, QWidget *owner) : QDialog(owner ? owner : MainWindow()), m_host(host), m_dm(dm)
{
    setObjectName(QStringLiteral("frmHHP"));
    BuildControls();
    popups = new THhpPopupsPage(*this);
    FormCreate();
}

// The body of the destructor runs before the members and child widgets go, so the two embedded
// pages are released while the controls of this dialog are still alive.
TfrmHHP::~TfrmHHP() { FormDestroy(); }

// Builds the frame, the seven tab pages and the button row. Captions are left out on purpose:
// LoadInternationalStrings sets them afterwards, so a control added here needs its text there as
// well.
void TfrmHHP::BuildControls()
{
    resize(860, 620);
    auto *outer = new QVBoxLayout(this);
    labHBlue = Named(new QLabel(this), "labHBlue");
    QFont f = labHBlue->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    labHBlue->setFont(f);
    labHGrey = Named(new QLabel(this), "labHGrey");
    labHWhite = Named(new QLabel(this), "labHWhite");
    // These two labels never enter the layout and stay hidden, though they receive the same
    // caption as the visible heading.
    labHGrey->hide();
    labHWhite->hide();
    outer->addWidget(labHBlue);
    pcMain = Named(new QTabWidget(this), "pcMain");
    outer->addWidget(pcMain, 1);

    tsGeneral = Named(new QWidget, "tsGeneral");
    pnlHhpGParent = Named(new QWidget(tsGeneral), "pnlHhpGParent");
    (new QVBoxLayout(tsGeneral))->addWidget(pnlHhpGParent);
    // The panels on the General and Windows tabs get an empty layout here, ready to take content
    // that this method does not create.
    new QVBoxLayout(pnlHhpGParent);
    tsW = Named(new QWidget, "tsW");
    pnlHhpWParent = Named(new QWidget(tsW), "pnlHhpWParent");
    (new QVBoxLayout(tsW))->addWidget(pnlHhpWParent);
    new QVBoxLayout(pnlHhpWParent);
    tsContents = BuildContentsPage();
    tsPopups = Named(new QWidget, "tsPopups");
    new QVBoxLayout(tsPopups);
    tsAppSupport = BuildAppSupportPage();
    tsMerging = BuildMergingPage();
    tsAdvanced = BuildAdvancedPage();
    // The order of this list is the order of the tabs. The pages have no parent until addTab hands
    // them to the tab widget, which then owns them. The object name is only a first caption; later
    // code finds a tab by its page pointer rather than by number, so pages can be reordered here
    // without touching the captions or the help lookup.
    for (QWidget *p : {tsGeneral, tsW, tsContents, tsPopups, tsAppSupport, tsMerging, tsAdvanced})
        pcMain->addTab(p, p->objectName());

    auto *bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    btnHelp = Named(new QPushButton(this), "btnHelp");
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    btnOK = Named(new QPushButton(this), "btnOK");
    btnCancel = Named(new QPushButton(this), "btnCancel");
    // Enter presses OK when no other button takes the key.
    btnOK->setDefault(true);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &TfrmHHP::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmHHP::btnHelpClick);
}

// Makes the page with font, colour and frame style settings for the contents pane. The page is
// returned without a parent; BuildControls passes it to the tab widget.
QWidget *TfrmHHP::BuildContentsPage()
{
    auto *page = Named(new QWidget, "tsContents");
    auto *grid = new QGridLayout(page);
    grpInt = Named(new QGroupBox(page), "grpInt");
    auto *i = new QFormLayout(grpInt);
    labFont = Named(new QLabel(grpInt), "labFont");
    cmbContentsFont = Named(new QFontComboBox(grpInt), "cmbContentsFont");
    // Goes together with PlainFontFamily in cmbContentsFontChange, which is applied to the text
    // before it is passed on.
    UsePlainFontFamilies(*cmbContentsFont);
    // Being editable, the box can show a font name that is not in its list, which SetContentsFont
    // relies on.
    cmbContentsFont->setEditable(true);
    labSize = Named(new QLabel(grpInt), "labSize");
    cmbContentsSize = Named(new QComboBox(grpInt), "cmbContentsSize");
    FillSizeList(cmbContentsSize);
    labCharSet = Named(new QLabel(grpInt), "labCharSet");
    cmbContentsCharset = Named(new QComboBox(grpInt), "cmbContentsCharset");
    i->addRow(labFont, cmbContentsFont);
    i->addRow(labSize, cmbContentsSize);
    i->addRow(labCharSet, cmbContentsCharset);
    grid->addWidget(grpInt, 0, 0);
    grpColors = Named(new QGroupBox(page), "grpColors");
    auto *c = new QGridLayout(grpColors);
    labBack = Named(new QLabel(grpColors), "labBack");
    cobContentsBackground = Named(new TColorBox(grpColors), "cobContentsBackground");
    xbxContentsBackgroundColor = Named(new QCheckBox(grpColors), "xbxContentsBackgroundColor");
    labFore = Named(new QLabel(grpColors), "labFore");
    cobContentsForeground = Named(new TColorBox(grpColors), "cobContentsForeground");
    xbxContentsForegroundColor = Named(new QCheckBox(grpColors), "xbxContentsForegroundColor");
    c->addWidget(labBack, 0, 0);
    c->addWidget(cobContentsBackground, 0, 1);
    c->addWidget(xbxContentsBackgroundColor, 0, 2);
    c->addWidget(labFore, 1, 0);
    c->addWidget(cobContentsForeground, 1, 1);
    c->addWidget(xbxContentsForegroundColor, 1, 2);
    grid->addWidget(grpColors, 0, 1);
    grpWinFrame = Named(new QGroupBox(page), "grpWinFrame");
    auto *w = new QGridLayout(grpWinFrame);
    // Each row pairs the address of a member pointer with its object name, so the loop below can
    // both create the box and store it in the right member. A new style box needs a row here and
    // one in the caption table of LoadInternationalStrings.
    const std::pair<QCheckBox **, const char *> boxes[] = {
        {&xbxPlusMinusSquares, "xbxPlusMinusSquares"},
        {&xbxDrawLinesBetweenItems, "xbxDrawLinesBetweenItems"},
        {&xbxStartLineFromRoot, "xbxStartLineFromRoot"},
        {&xbxAutoTrackSelection, "xbxAutoTrackSelection"},
        {&xbxContentsBorder, "xbxContentsBorder"},
        {&xbxContentsDialogFrame, "xbxContentsDialogFrame"},
        {&xbxSelectEntireRow, "xbxSelectEntireRow"},
        {&xbxRaisedEdge, "xbxRaisedEdge"},
        {&xbxOnlyExpandSingleHeading, "xbxOnlyExpandSingleHeading"},
        {&xbxShowSelectionWhenFocusLost, "xbxShowSelectionWhenFocusLost"},
        {&xbxScrollBarOnLeft, "xbxScrollBarOnLeft"},
        {&xbxR2LReadingOrder, "xbxR2LReadingOrder"}};
    int n = 0;
    for (const auto &[box, name] : boxes) {
        *box = Named(new QCheckBox(grpWinFrame), name);
        // Fills two columns row by row: the sixth box, with n = 5, lands in row 2, column 1.
        w->addWidget(*box, n / 2, n % 2);
        ++n;
    }
    grid->addWidget(grpWinFrame, 1, 0, 1, 2);
    grid->setRowStretch(2, 1);
    // textActivated is emitted when the user picks an entry and not when code changes the box, so
    // only user choices are passed on to the General page.
    connect(cmbContentsFont, &QComboBox::textActivated, this, &TfrmHHP::cmbContentsFontChange);
    connect(cmbContentsSize, &QComboBox::textActivated, this, &TfrmHHP::cmbContentsSizeChange);
    connect(cmbContentsCharset, &QComboBox::textActivated, this, &TfrmHHP::cmbContentsCharsetChange);
    return page;
}

// Makes the page for the generated source files. The three check boxes share one handler, which
// keeps at most one of them on after a click.
QWidget *TfrmHHP::BuildAppSupportPage()
{
    auto *page = Named(new QWidget, "tsAppSupport");
    auto *v = new QVBoxLayout(page);
    grpVB = Named(new QGroupBox(page), "grpVB");
    auto *g = new QGridLayout(grpVB);
    xbxGenerateBasFile = Named(new QCheckBox(grpVB), "xbxGenerateBasFile");
    labPrecede = Named(new QLabel(grpVB), "labPrecede");
    fldPrecede = Named(new QLineEdit(grpVB), "fldPrecede");
    labConstantPrefix = Named(new QLabel(grpVB), "labConstantPrefix");
    fldConstantPrefix = Named(new QLineEdit(grpVB), "fldConstantPrefix");
    labAppend = Named(new QLabel(grpVB), "labAppend");
    rvVbAppend = Section(grpVB, "rvVbAppend");
    g->addWidget(xbxGenerateBasFile, 0, 0, 1, 2);
    g->addWidget(labPrecede, 1, 0);
    g->addWidget(fldPrecede, 1, 1);
    g->addWidget(labConstantPrefix, 2, 0);
    g->addWidget(fldConstantPrefix, 2, 1);
    g->addWidget(labAppend, 3, 0, 1, 2);
    g->addWidget(rvVbAppend, 4, 0, 1, 2);
    v->addWidget(grpVB, 1);
    xbxGenerateHhFile = Named(new QCheckBox(page), "xbxGenerateHhFile");
    xbxGeneratePasFile = Named(new QCheckBox(page), "xbxGeneratePasFile");
    v->addWidget(xbxGenerateHhFile);
    v->addWidget(xbxGeneratePasFile);
    // The lambda passes on which box was clicked, since the handler decides by that. clicked is
    // not emitted by setChecked, so the handler can clear the other boxes without being called
    // again.
    for (QCheckBox *b : {xbxGenerateBasFile, xbxGenerateHhFile, xbxGeneratePasFile})
        connect(b, &QCheckBox::clicked, this, [this, b] { xbxGenerateBasFileClick(b); });
    return page;
}

// Makes the page for merged help projects. Its lower fields depend on xbxMaster, and
// xbxMasterClick keeps them in step.
QWidget *TfrmHHP::BuildMergingPage()
{
    auto *page = Named(new QWidget, "tsMerging");
    auto *v = new QVBoxLayout(page);
    xbxMerged = Named(new QCheckBox(page), "xbxMerged");
    xbxMaster = Named(new QCheckBox(page), "xbxMaster");
    xbxAddSlaveSupport = Named(new QCheckBox(page), "xbxAddSlaveSupport");
    labInternal = Named(new QLabel(page), "labInternal");
    fldDisplaySlaveTopic = Named(new QLineEdit(page), "fldDisplaySlaveTopic");
    labSlaveHelp = Named(new QLabel(page), "labSlaveHelp");
    labSlaveHelp->setWordWrap(true);
    // How a Windows reader opens a slave topic through the master file: kept as written.
    labSlaveExample = Named(new QLabel(QStringLiteral("hh.exe -mapid 1000 ms-its:Master.chm::/DisplaySlaveTopic.xhtm"), page),
                            "labSlaveExample");
    v->addWidget(xbxMerged);
    v->addSpacing(12);
    v->addWidget(xbxMaster);
    v->addWidget(xbxAddSlaveSupport);
    auto *row = new QHBoxLayout;
    row->addWidget(labInternal);
    row->addWidget(fldDisplaySlaveTopic, 1);
    v->addLayout(row);
    v->addWidget(labSlaveHelp);
    v->addWidget(labSlaveExample);
    v->addStretch(1);
    // clicked reports user clicks only. Code that sets xbxMaster itself has to call xbxMasterClick
    // afterwards, or the dependent fields keep their old state.
    connect(xbxMaster, &QCheckBox::clicked, this, &TfrmHHP::xbxMasterClick);
    return page;
}

// Makes the page with one raw text editor per project file section, each on an inner tab of its
// own.
QWidget *TfrmHHP::BuildAdvancedPage()
{
    auto *page = Named(new QWidget, "tsAdvanced");
    auto *v = new QVBoxLayout(page);
    labNote = Named(new QLabel(page), "labNote");
    v->addWidget(labNote);
    pcAdvanced = Named(new QTabWidget(page), "pcAdvanced");
    v->addWidget(pcAdvanced, 1);
    // The order of this table is tied to LoadInternationalStrings, which captions the inner tabs
    // by number: 0 to 5 from its sections array and 6 as the head section. Moving or inserting an
    // editor here without the same change there puts captions on the wrong tabs.
    const std::pair<RichViewEdit **, const char *> editors[] = {
        {&rvOptions, "rvOptions"}, {&rvMergeFiles, "rvMergeFiles"}, {&rvFiles, "rvFiles"}, {&rvMap, "rvMap"},
        {&rvAlias, "rvAlias"},     {&rvTextPopups, "rvTextPopups"}, {&rvHead, "rvHead"}};
    for (const auto &[editor, name] : editors) {
        auto *tab = new QWidget;
        (new QVBoxLayout(tab))->addWidget(*editor = Section(tab, name));
        // The caption stays empty until LoadInternationalStrings fills it in.
        pcAdvanced->addTab(tab, QString());
    }
    return page;
}

// Sets the captions under a busy cursor, which lasts until the end of the try block. A standard
// exception is logged and not passed on, so the constructor still finishes and the dialog can
// open.
void TfrmHHP::FormCreate()
{
    try {
        BusyCursor busy;
        ProcessMessages();
        LoadInternationalStrings();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmHHP.FormCreate"), What(e));
    }
}

// FormShow runs after the base class has handled the event, and on every show event, not just the
// first.
void TfrmHHP::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmHHP::FormDestroy()
{
    try {
        // The Windows page is released before the General page. Resetting a pointer that is
        // already empty does nothing, so this also works when the pages were never made.
        frmHhpW.reset();
        frmHhpG.reset();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmHHP.FormDestroy"), What(e));
    } catch (...) {
        // Called from the destructor, which must not throw; the pages hold no unsaved state of their own.
    }
}

// Puts the translated texts on all controls in one pass. A standard exception ends the pass: it is
// logged, and the controls not yet reached keep the text they had.
void TfrmHHP::LoadInternationalStrings()
{
    try {
        // Picks the setter by the kind of widget: labels and buttons, check boxes included, take
        // setText, while a group box takes setTitle. A widget of another kind is silently left
        // alone. With colon set, the text comes from TextWithColon instead.
        auto text = [](QWidget *w, const char *key, bool colon = false) {
            const QString t = colon ? TextWithColon(key) : LoadStrW(QLatin1String(key));
            if (auto *l = qobject_cast<QLabel *>(w))
                l->setText(t);
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                b->setText(t);
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                g->setTitle(t);
        };
        // The variant for keys that come with an English fallback. It has no branch for group
        // boxes, so a group box passed here would keep its old title.
        auto textDef = [](QWidget *w, const char *key, const char *def) {
            const QString t = LoadStrWDef(QLatin1String(key), QLatin1String(def));
            if (auto *l = qobject_cast<QLabel *>(w))
                l->setText(t);
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                b->setText(t);
        };
        setWindowTitle(LoadStrW(QStringLiteral("IDS_HH_COMPILER_OPTIONS")));
        for (QLabel *l : {labHBlue, labHGrey, labHWhite})
            text(l, "IDS_HH_COMPILER_OPTIONS");
        const std::pair<QWidget *, const char *> pages[] = {{tsGeneral, "IDS_GENERAL"},     {tsW, "IDS_WINDOWS"},
                                                            {tsContents, "IDS_CONTENTS"},   {tsPopups, "IDS_POPUPS"},
                                                            {tsAppSupport, "IDS_APPLICATION_SUPPORT"}, {tsAdvanced, "IDS_ADVANCED"}};
        // Looking the tab up by its page keeps each caption with the right page whatever the tab
        // order is.
        for (const auto &[page, key] : pages)
            pcMain->setTabText(pcMain->indexOf(page), LoadStrW(QLatin1String(key)));
        // Kept out of the table above because it needs a fallback text, which the rows there
        // cannot carry.
        pcMain->setTabText(pcMain->indexOf(tsMerging), LoadStrWDef(QStringLiteral("IDS_MERGING"), QStringLiteral("Merging")));
        text(labNote, "IDS_HHP_NOTE");
        text(grpVB, "IDS_VB");
        text(xbxGenerateBasFile, "IDS_GENERATE_BAS_FILE");
        text(labPrecede, "IDS_PRECEDE_EACH_LINE");
        text(labConstantPrefix, "IDS_CONSTANT_PREFIX");
        text(labAppend, "IDS_APPEND_THE_FOLLOWING");
        text(xbxGenerateHhFile, "IDS_GENERATE_HH_FILE");
        textDef(xbxGeneratePasFile, "IDS_GENERATE_PAS_FILE", "Generate .PAS file?");
        text(grpInt, "IDS_INTERNATIONAL_SETTINGS");
        text(labFont, "IDS_FONT", true);
        text(labSize, "IDS_SIZE", true);
        text(labCharSet, "IDS_CHARACTER_SET");
        text(grpColors, "IDS_COLORS");
        text(labBack, "IDS_BACKGROUND", true);
        text(labFore, "IDS_FOREGROUND");
        text(xbxContentsBackgroundColor, "IDS_USE_DEFAULT");
        text(xbxContentsForegroundColor, "IDS_USE_DEFAULT");
        text(grpWinFrame, "IDS_WINDOW_FRAME_STYLE");
        const std::pair<QCheckBox *, const char *> styles[] = {
            {xbxPlusMinusSquares, "IDS_PLUS_MINUS_SQUARES"},
            {xbxDrawLinesBetweenItems, "IDS_DRAW_LINES_BETWEEN_ITEMS"},
            {xbxStartLineFromRoot, "IDS_START_LINE_FROM_ROOT"},
            {xbxAutoTrackSelection, "IDS_AUTO_TRACK_SELECTION"},
            {xbxContentsBorder, "IDS_BORDER"},
            {xbxContentsDialogFrame, "IDS_DIALOG_FRAME"},
            {xbxSelectEntireRow, "IDS_SELECT_ENTIRE_ROW"},
            {xbxRaisedEdge, "IDS_RAISED_EDGE"},
            {xbxOnlyExpandSingleHeading, "IDS_ONLY_EXPAND_SINGLE_HEADING"},
            {xbxShowSelectionWhenFocusLost, "IDS_SHOW_SELECTION_WHEN_FOCUS_LOST"},
            {xbxScrollBarOnLeft, "IDS_SCROLL_BAR_LEFT_SIDE"},
            {xbxR2LReadingOrder, "IDS_R2L_READING_ORDER"}};
        for (const auto &[box, key] : styles)
            text(box, key);
        text(xbxMerged, "IDS_PROJECT_PART_OF_MERGED");
        textDef(xbxMaster, "IDS_THIS_IS_THE_MASTER_PROJECT", "This is the Master Project");
        textDef(xbxAddSlaveSupport, "IDS_ADD_SLAVE_PROG_SUPPORT", "Add Support for accessing Slave Topics programmatically");
        textDef(labInternal, "IDS_INTERNAL_FILE_NAME", "Internal File Name:");
        labSlaveHelp->setText(LoadStrW(QStringLiteral("IDS_SLAVE_SYNTAX_HELP")));
        text(btnOK, "IDS_OK");
        text(btnCancel, "IDS_CANCEL");
        btnHelp->setText(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
        // Must list the sections in the order of the editors table in BuildAdvancedPage. The
        // brackets are added below, so a section text "Map" shows as "[Map]".
        const char *sections[] = {"IDS_OPTIONS", "IDS_MERGE_FILES", "IDS_FILES", "IDS_MAP", "IDS_ALIAS", "IDS_TEXT_POPUPS"};
        for (int i = 0; i < 6; ++i)
            pcAdvanced->setTabText(i, QLatin1Char('[') + LoadStrW(QLatin1String(sections[i])) + QLatin1Char(']'));
        // The seventh tab gets a fixed HTML tag name, which is not translated and has no brackets.
        pcAdvanced->setTabText(6, QStringLiteral("<HEAD>"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("LoadInternationalStrings exception: ") + QString::fromUtf8(e.what()));
        LogMessage(QStringLiteral("* LoadInternationalStrings Exception: ") + QString::fromUtf8(e.what()));
    }
}

// Chooses the help topic by the page in front. A context of 0 means there is no topic, and then
// the button does nothing.
void TfrmHHP::btnHelpClick()
{
    QWidget *page = pcMain->currentWidget();
    int context = 0;
    if (page == tsGeneral)
        context = 10180;
    else if (page == tsW)
        context = 10187;
    else if (page == tsContents)
        context = 10182;
    else if (page == tsAppSupport)
        context = 10184;
    else if (page == tsAdvanced)
        context = 10185;
    else if (page == tsPopups) {
        // Three sources are tried in order: a HelpContext set in the seams, the popups page
        // itself, and last the popup kind stored in the project.
        if (HhpPopupsSeams().HelpContext) {
            context = HhpPopupsSeams().HelpContext(*this);
        } else if (popups) {
            context = popups->HelpContext();
        } else {
            const QString style = m_host.GetProjectProperty(pp::HtmlPopupKind);
            // The stored kind is compared case-sensitively: "Html" gives 10191, while an unknown
            // or empty value gives 0 and so opens no help.
            context = style == QLatin1String("Text") ? 10190 : style == QLatin1String("Html") ? 10191
                    : style == QLatin1String("WinHelp") ? 10192 : style == QLatin1String("Flyover") ? 10360 : 0;
        }
    }
    // The merging page has no help of its own.
    if (context)
        ShowOptionsHelp(this, context);
}

// Makes the three file boxes exclude each other, while still letting all three be off. With the HH
// box on, a click on the BAS box skips the first branch, enters the second and clears HH and PAS.
void TfrmHHP::xbxGenerateBasFileClick(QCheckBox *clicked)
{
    if (clicked == xbxGenerateHhFile && xbxGenerateHhFile->isChecked()) {
        xbxGenerateBasFile->setChecked(false);
        xbxGeneratePasFile->setChecked(false);
    } else if (clicked == xbxGenerateBasFile && xbxGenerateBasFile->isChecked()) {
        xbxGenerateHhFile->setChecked(false);
        xbxGeneratePasFile->setChecked(false);
    } else if (xbxGeneratePasFile->isChecked()) {
        xbxGenerateHhFile->setChecked(false);
        xbxGenerateBasFile->setChecked(false);
    }
}

// Passes the chosen font on to the General page, which shares this setting with the contents page.
// While that page does not exist the choice simply stays in the box. The size and character set
// handlers below work the same way.
void TfrmHHP::cmbContentsFontChange()
{
    if (frmHhpG)
        frmHhpG->SetGeneralFont(PlainFontFamily(cmbContentsFont->currentText()));
}

// The size is handed over as the text shown, not as a number.
void TfrmHHP::cmbContentsSizeChange()
{
    if (frmHhpG)
        frmHhpG->SetGeneralSize(cmbContentsSize->currentText());
}

// Hands over the displayed name of the character set, the same text that SetContentsCharset looks
// for in the opposite direction.
void TfrmHHP::cmbContentsCharsetChange()
{
    if (frmHhpG)
        frmHhpG->SetGeneralCharset(cmbContentsCharset->currentText());
}

// The way back: sets the box on this page from outside. Its signals are blocked meanwhile, so the
// change is not reported as if it had been made here.
void TfrmHHP::SetContentsFont(const QString &fontName)
{
    try {
        const QSignalBlocker block(cmbContentsFont);
        cmbContentsFont->setCurrentText(fontName);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmHHP.SetContentsFont"), What(e));
    }
}

// Only a size that is in the list is taken. For any other text findText returns -1 and the box
// keeps its present choice, unlike the font box, which accepts any name.
void TfrmHHP::SetContentsSize(const QString &size)
{
    try {
        const int i = cmbContentsSize->findText(size, Qt::MatchExactly);
        if (i >= 0) {
            const QSignalBlocker block(cmbContentsSize);
            cmbContentsSize->setCurrentIndex(i);
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmHHP.SetContentsSize"), What(e));
    }
}

void TfrmHHP::SetContentsCharset(const QString &charset)
{
    try {
        // The match is exact and case-sensitive, so a name written differently from the list entry
        // leaves the box as it was.
        const int i = cmbContentsCharset->findText(charset, Qt::MatchExactly);
        if (i >= 0) {
            const QSignalBlocker block(cmbContentsCharset);
            cmbContentsCharset->setCurrentIndex(i);
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmHHP.SetContentsCharset"), What(e));
    }
}

// Enables the slave topic fields only while the project is marked as master. The texts and check
// marks in them are kept when they are disabled.
void TfrmHHP::xbxMasterClick()
{
    const bool on = xbxMaster->isChecked();
    // The casts give the list one element type; with three different widget classes it could not
    // be deduced.
    for (QWidget *w : {static_cast<QWidget *>(xbxAddSlaveSupport), static_cast<QWidget *>(labInternal),
                       static_cast<QWidget *>(fldDisplaySlaveTopic)})
        w->setEnabled(on);
    QPalette p = fldDisplaySlaveTopic->palette();
    // Both colours come from the palette of the dialog, not of the field, whose own Base colour is
    // overwritten here. That way switching the box off and on again brings back the normal
    // background.
    p.setColor(QPalette::Base, on ? palette().color(QPalette::Base) : palette().color(QPalette::Window));
    fldDisplaySlaveTopic->setPalette(p);
}

} // namespace qv
