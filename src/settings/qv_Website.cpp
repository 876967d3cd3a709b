// The web-site options dialog: its controls, captions, help and the Ranking page's rule.

#include "settings/qv_Website.h"

#include "common/KxIni.h"
#include "common/qv_ColorBox.h"
#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVActions.h"
#include "platform/richtext/RichViewEdit.h"
#include "dialogs/qv_DialogRichTextToolbar.h"
#include "settings/qv_OptionsShared.h"
#include "platform/system/Exception.h"
#include "platform/richtext/FontFamilies.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

QString Text(const char *key) { return LoadStrW(QLatin1String(key)); }
// Adds the colon in code, so one text key serves captions with and without it: IDS_SIZE gets a
// colon on the Index and Search pages and none on the Contents page.
QString Colon(const char *key) { return Text(key) + QLatin1Char(':'); }
QString Def(const char *key, const char *def) { return LoadStrWDef(QLatin1String(key), QLatin1String(def)); }

// Editable, so that a font name missing from the list can still be typed or shown. NoInsert keeps
// typed names from being added to the list when Enter is pressed.
QComboBox *FontBox(QWidget *parent, const char *name)
{
    auto *box = Named(new QComboBox(parent), name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(FontFamilyList());
    box->setMinimumContentsLength(16);
    return box;
}

QComboBox *SizeBox(QWidget *parent, const char *name)
{
    auto *box = Named(new QComboBox(parent), name);
    box->addItems(WebsiteFontSizes());
    // Adding items to an empty combo box selects the first one. Clearing the selection keeps "8"
    // from looking like a chosen size before a value is loaded.
    box->setCurrentIndex(-1);
    return box;
}

// The font, size and colour of the index and search pages, in a group of their own.
void FontSizeColorRows(QGroupBox *grp, QLabel *&labFont, QComboBox *&font, QLabel *&labSize, QComboBox *&size,
                       QLabel *&labColor, TColorBox *&color, const char *prefix)
{
    const QString p = QLatin1String(prefix);
    auto *f = new QGridLayout(grp);
    labFont = new QLabel(grp);
    font = FontBox(grp, qPrintable(QStringLiteral("cmb%1Font").arg(p)));
    labSize = new QLabel(grp);
    size = SizeBox(grp, qPrintable(QStringLiteral("cmb%1Size").arg(p)));
    labColor = new QLabel(grp);
    color = new TColorBox(grp);
    labFont->setObjectName(QStringLiteral("lab%1Font").arg(p));
    labSize->setObjectName(QStringLiteral("lab%1Size").arg(p));
    labColor->setObjectName(QStringLiteral("lab%1FontColor").arg(p));
    color->setObjectName(QStringLiteral("cob%1FontColor").arg(p));
    f->addWidget(labFont, 0, 0);
    f->addWidget(font, 0, 1);
    f->addWidget(labSize, 1, 0);
    f->addWidget(size, 1, 1, Qt::AlignLeft);
    f->addWidget(labColor, 2, 0);
    f->addWidget(color, 2, 1, Qt::AlignLeft);
    f->setColumnStretch(1, 1);
}

// A width of 0 means no limit; any other value is a maximum, not a fixed width.
QLineEdit *Edit(QWidget *parent, const char *name, int width = 0)
{
    auto *e = Named(new QLineEdit(parent), name);
    if (width)
        e->setMaximumWidth(width);
    return e;
}

// A text field with a "..." button beside it (the button edit of the form).
QWidget *ButtonEdit(QWidget *parent, QLineEdit *&field, QToolButton *&button, const char *name)
{
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    field = Named(new QLineEdit(row), name);
    button = Named(new QToolButton(row), (QByteArray(name) + "Button").constData());
    button->setText(QStringLiteral("..."));
    h->addWidget(field, 1);
    h->addWidget(button);
    return row;
}

// Lets the caption tables in ApplyTexts mix labels, buttons, check boxes and group boxes. The
// dynamic type decides which setter is called; a widget of another kind is left alone without
// notice, so a new kind in a table needs a branch here.
void SetText(QWidget *w, const QString &t)
{
    if (auto *l = qobject_cast<QLabel *>(w)) {
        // Captions such as "<head> section" are text, never markup.
        l->setTextFormat(Qt::PlainText);
        l->setText(t);
    } else if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setText(t);
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        g->setTitle(t);
}

} // namespace

// The folder set for web images wins; otherwise it is derived from the templates folder, so "/t"
// gives "/t/Website/Images". The result is empty when there are no settings or neither folder is
// set. The folder is not checked for existence.
QString WebImagesFolder()
{
    if (!kxIni)
        return {};
    if (!kxIni->DirWebImages.isEmpty())
        return kxIni->DirWebImages;
    return kxIni->DirTemplates.isEmpty() ? QString() : kxIni->DirTemplates + QStringLiteral("/Website/Images");
}

// One list, built at the first call and shared from then on; the reference stays valid until the
// program ends.
const QStringList &WebsiteFontSizes()
{
    static const QStringList sizes = {QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
                                      QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                                      QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
                                      QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")};
    return sizes;
}

// The order is fixed: the controls exist before the refresh triggers are connected, and beforeLoad
// runs between that and FormCreate. The callback can therefore reach every control built by
// BuildControls, but sees the dialog before FormCreate has run.
TfrmWebsite::TfrmWebsite(TDataHost &host, Tdm &dm, QWidget *owner, const RVStyle *masterStyles,
                         const std::function<void(TfrmWebsite &)> &beforeLoad)
    : QDialog(owner ? owner : MainWindow()), MasterStyles(masterStyles), m_host(host), m_dm(dm)
{
    setObjectName(QStringLiteral("frmWebsite"));
    setProperty("HelpContext", 10201);
    BuildControls();
    ConnectRefreshTriggers();
    if (beforeLoad)
        beforeLoad(*this);
    FormCreate();
}

// Empties the box while the dialog's own members still exist. Child widgets are deleted later, by
// the QWidget base destructor, when those members are already gone.
TfrmWebsite::~TfrmWebsite()
{
    if (cmbS)
        cmbS->clear();
}

// Lays out two nested splitters, the top pane above and the contents model beside the settings
// pages below, and then fills the tab widget. Each page builder creates its widgets, stores them
// in members and connects its own signals, so later steps may rely on all of these pointers.
void TfrmWebsite::BuildControls()
{
    resize(1180, 820);
    auto *outer = new QVBoxLayout(this);
    // The model of the site's frames: the top section across, the contents pane on the
    // left and, where the site shows its pages, the settings pages.
    auto *frames = new QSplitter(Qt::Vertical, this);
    frames->setObjectName(QStringLiteral("splFrames"));
    frames->addWidget(BuildTopPane());
    auto *lower = new QSplitter(Qt::Horizontal, frames);
    lower->setObjectName(QStringLiteral("splLower"));
    lower->addWidget(BuildContentsModel());
    pcMain = Named(new QTabWidget(lower), "pcMain");
    lower->addWidget(pcMain);
    // Gives spare width to the second part, the settings pages, while the contents model keeps its
    // size; the outer splitter does the same for its lower part.
    lower->setStretchFactor(1, 1);
    lower->setSizes({226, 740});
    frames->addWidget(lower);
    frames->setStretchFactor(1, 1);
    outer->addWidget(frames, 1);
    tsTopSection = BuildTopSectionPage();
    tsContents = BuildContentsPage();
    tsIndex = BuildIndexPage();
    tsSearch = BuildSearchPage();
    tsRanking = BuildRankingPage();
    tsHeader = BuildHeaderPage();
    // The pages are created without a parent and belong to the tab widget from here on. The object
    // name serves as tab text only until ApplyTexts runs. The list sets the order of the tabs;
    // ApplyTexts finds them by widget, so it does not depend on this order.
    for (QWidget *p : {tsTopSection, tsContents, tsIndex, tsSearch, tsRanking, tsHeader})
        pcMain->addTab(p, p->objectName());

    auto *bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    btnHelp = Named(new QPushButton(this), "btnHelp");
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    btnOK = Named(new QPushButton(this), "btnOK");
    btnCancel = Named(new QPushButton(this), "btnCancel");
    // No default button: Enter in a field must not close the dialog.
    for (QPushButton *b : {btnOK, btnCancel, btnHelp}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &TfrmWebsite::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmWebsite::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmWebsite::btnHelpClick);
}

QWidget *TfrmWebsite::BuildTopSectionPage()
{
    auto *page = Named(new QWidget, "tsTopSection");
    auto *g = new QGridLayout(page);
    labHeight = Named(new QLabel(page), "labHeight");
    fldTopSectionHeight = Edit(page, "fldTopSectionHeight", 80);
    labBackColor = Named(new QLabel(page), "labBackColor");
    cobBackColor = Named(new TColorBox(page), "cobBackColor");
    labBackImage = Named(new QLabel(page), "labBackImage");
    QWidget *back = ButtonEdit(page, fldBackImage, fldBackImageButton, "fldBackImage");
    g->addWidget(labHeight, 0, 0);
    g->addWidget(fldTopSectionHeight, 0, 1, Qt::AlignLeft);
    g->addWidget(labBackColor, 1, 0);
    g->addWidget(cobBackColor, 1, 1, Qt::AlignLeft);
    g->addWidget(labBackImage, 2, 0);
    g->addWidget(back, 2, 1, 1, 2);
    // Reference members bind each row to the dialog's own pointers, so assigning to t.box in the
    // loop sets xbxContentsTab and so on. This works through a const row because const does not
    // reach past a reference.
    struct Tab {
        QCheckBox *&box;
        const char *boxName;
        QLabel *&label;
        const char *labelName;
        QLineEdit *&field;
        QToolButton *&button;
        const char *fieldName;
    };
    const Tab tabs[] = {
        {xbxContentsTab, "xbxContentsTab", labContentsTab, "labContentsTab", fldContentsTab, fldContentsTabButton, "fldContentsTab"},
        {xbxIndexTab, "xbxIndexTab", labIndexTab, "labIndexTab", fldIndexTab, fldIndexTabButton, "fldIndexTab"},
        {xbxSearchTab, "xbxSearchTab", labSearchTab, "labSearchTab", fldSearchTab, fldSearchTabButton, "fldSearchTab"}};
    // Rows 0 to 2 are taken above. The three tabs use 3 to 5, and row ends at 6, the empty row
    // that takes the spare height.
    int row = 3;
    for (const Tab &t : tabs) {
        t.box = Named(new QCheckBox(page), t.boxName);
        t.label = Named(new QLabel(page), t.labelName);
        QWidget *edit = ButtonEdit(page, t.field, t.button, t.fieldName);
        g->addWidget(t.box, row, 0);
        g->addWidget(t.label, row, 1, Qt::AlignRight);
        g->addWidget(edit, row, 2);
        // The three boxes share one handler. Qt sends clicked for the user's action but not for
        // setChecked(), so code that sets a box while loading does not run it.
        connect(t.box, &QCheckBox::clicked, this, &TfrmWebsite::xbxContentsTabClick);
        ++row;
    }
    g->setColumnStretch(2, 1);
    g->setRowStretch(row, 1);
    // The button members are filled by the ButtonEdit calls above, so these connections cannot
    // move in front of the loop.
    connect(fldBackImageButton, &QToolButton::clicked, this, &TfrmWebsite::fldBackImageButtonClick);
    connect(fldContentsTabButton, &QToolButton::clicked, this, &TfrmWebsite::fldContentsTabButtonClick);
    connect(fldIndexTabButton, &QToolButton::clicked, this, &TfrmWebsite::fldIndexTabButtonClick);
    connect(fldSearchTabButton, &QToolButton::clicked, this, &TfrmWebsite::fldSearchTabButtonClick);
    cobBackColor->OnChange = [this] { cobBackColorChange(); };
    return page;
}

// Three of the six groups repeat the same font, size and colour rows and are built by one lambda.
// The ButtonEdit calls also set the field and button members, on which the table of pickers at the
// end depends.
QWidget *TfrmWebsite::BuildContentsPage()
{
    auto *page = Named(new QWidget, "tsContents");
    auto *grid = new QGridLayout(page);

    grpColorsWidth = Named(new QGroupBox(page), "grpColorsWidth");
    {
        auto *g = new QGridLayout(grpColorsWidth);
        labCBackColor = Named(new QLabel(grpColorsWidth), "labCBackColor");
        labCWidth = Named(new QLabel(grpColorsWidth), "labCWidth");
        labCActiveColor = Named(new QLabel(grpColorsWidth), "labCActiveColor");
        labCLastVisitedColor = Named(new QLabel(grpColorsWidth), "labCLastVisitedColor");
        fldCWidth = Edit(grpColorsWidth, "fldCWidth", 80);
        g->addWidget(labCBackColor, 0, 0);
        g->addWidget(ButtonEdit(grpColorsWidth, fldCBackColor, fldCBackColorButton, "fldCBackColor"), 0, 1);
        g->addWidget(labCWidth, 1, 0);
        g->addWidget(fldCWidth, 1, 1, Qt::AlignLeft);
        g->addWidget(labCActiveColor, 2, 0);
        g->addWidget(ButtonEdit(grpColorsWidth, fldCActiveColor, fldCActiveColorButton, "fldCActiveColor"), 2, 1);
        g->addWidget(labCLastVisitedColor, 3, 0);
        g->addWidget(ButtonEdit(grpColorsWidth, fldCLastVisitedColor, fldCLastVisitedColorButton, "fldCLastVisitedColor"), 3, 1);
    }
    // Title, entry and copyright groups share the font/size/colour rows.
    auto fontGroup = [this](QGroupBox *grp, QLabel *&labText, QLineEdit **text, const char *textName, QLabel *&labFont,
                            QComboBox *&font, const char *fontName, QLabel *&labSize, QLineEdit *&size,
                            const char *sizeName, QLabel *&labColor, QLineEdit *&color, QToolButton *&colorButton,
                            const char *colorName) {
        auto *g = new QGridLayout(grp);
        int r = 0;
        if (text) {
            labText = new QLabel(grp);
            *text = Edit(grp, textName);
            g->addWidget(labText, r, 0);
            g->addWidget(*text, r, 1, 1, 3);
            ++r;
        }
        labFont = new QLabel(grp);
        font = FontBox(grp, fontName);
        labSize = new QLabel(grp);
        size = Edit(grp, sizeName, 50);
        labColor = new QLabel(grp);
        g->addWidget(labFont, r, 0);
        g->addWidget(font, r, 1, 1, 3);
        ++r;
        g->addWidget(labSize, r, 0);
        g->addWidget(size, r, 1);
        g->addWidget(labColor, r, 2);
        g->addWidget(ButtonEdit(grp, color, colorButton, colorName), r, 3);
        g->setColumnStretch(3, 1);
        return g;
    };
    grpTOCTitle = Named(new QGroupBox(page), "grpTOCTitle");
    fontGroup(grpTOCTitle, labTOCTitle, &fldTOCTitle, "fldTOCTitle", labTOCFont, cmbTOCFont, "cmbTOCFont", labTOCSize,
              fldTOCSize, "fldTOCSize", labTOCColor, fldCTOCColor, fldCTOCColorButton, "fldCTOCColor");
    grpEntry = Named(new QGroupBox(page), "grpEntry");
    // Only satisfies the reference parameter: without a text field the lambda never touches the
    // label.
    QLabel *unused = nullptr;
    QGridLayout *entry = fontGroup(grpEntry, unused, nullptr, nullptr, labHFont, fldHFont, "fldHFont", labHSize, fldHSize,
                                   "fldHSize", labHColor, fldHColor, fldHColorButton, "fldHColor");
    xbxHBold = Named(new QCheckBox(grpEntry), "xbxHBold");
    // Row 2 is the first free one, because this group has no text row. It would collide with the
    // size row if a text field were added.
    entry->addWidget(xbxHBold, 2, 1, 1, 3);
    grpCopyright = Named(new QGroupBox(page), "grpCopyright");
    fontGroup(grpCopyright, labCText, &fldCText, "fldCText", labCFont, fldCFont, "fldCFont", labCSize, fldCSize, "fldCSize",
              labCColor, fldCColor, fldCColorButton, "fldCColor");

    grpImages = Named(new QGroupBox(page), "grpImages");
    {
        auto *g = new QGridLayout(grpImages);
        labImageTopic = Named(new QLabel(grpImages), "labImageTopic");
        labImageClosed = Named(new QLabel(grpImages), "labImageClosed");
        labImageOpen = Named(new QLabel(grpImages), "labImageOpen");
        labPosFromTop = Named(new QLabel(grpImages), "labPosFromTop");
        fldImageTopic = Edit(grpImages, "fldImageTopic");
        fldImageClosed = Edit(grpImages, "fldImageClosed");
        fldImageOpen = Edit(grpImages, "fldImageOpen");
        fldPosFromTop = Edit(grpImages, "fldPosFromTop", 60);
        xbxFrame = Named(new QCheckBox(grpImages), "xbxFrame");
        g->addWidget(labImageTopic, 0, 0);
        g->addWidget(fldImageTopic, 0, 1);
        g->addWidget(labImageClosed, 1, 0);
        g->addWidget(fldImageClosed, 1, 1);
        g->addWidget(labImageOpen, 2, 0);
        g->addWidget(fldImageOpen, 2, 1);
        g->addWidget(labPosFromTop, 3, 0);
        g->addWidget(fldPosFromTop, 3, 1, Qt::AlignLeft);
        g->addWidget(xbxFrame, 4, 0, 1, 2);
    }
    grpBehavior = Named(new QGroupBox(page), "grpBehavior");
    {
        auto *v = new QVBoxLayout(grpBehavior);
        xbxScroll = Named(new QCheckBox(grpBehavior), "xbxScroll");
        xbxCollapse = Named(new QCheckBox(grpBehavior), "xbxCollapse");
        xbxShowPageNameInUrl = Named(new QCheckBox(grpBehavior), "xbxShowPageNameInUrl");
        v->addWidget(xbxScroll);
        v->addWidget(xbxCollapse);
        v->addWidget(xbxShowPageNameInUrl);
    }
    grid->addWidget(grpColorsWidth, 0, 0);
    grid->addWidget(grpTOCTitle, 0, 1);
    grid->addWidget(grpEntry, 1, 0);
    grid->addWidget(grpCopyright, 1, 1);
    grid->addWidget(grpImages, 2, 0);
    grid->addWidget(grpBehavior, 2, 1);
    grid->setRowStretch(3, 1);

    // Copies the current values of the button pointers, so it has to come after every ButtonEdit
    // call of the page. A new colour field needs a row here, or its button does nothing.
    const std::pair<QToolButton *, void (TfrmWebsite::*)()> pickers[] = {
        {fldCBackColorButton, &TfrmWebsite::fldCBackColorButtonClick},
        {fldCActiveColorButton, &TfrmWebsite::fldCActiveColorButtonClick},
        {fldCLastVisitedColorButton, &TfrmWebsite::fldCLastVisitedColorButtonClick},
        {fldCTOCColorButton, &TfrmWebsite::fldCTOCColorButtonClick},
        {fldHColorButton, &TfrmWebsite::fldHColorButtonClick},
        {fldCColorButton, &TfrmWebsite::fldCColorButtonClick}};
    for (const auto &[button, handler] : pickers)
        connect(button, &QToolButton::clicked, this, handler);
    return page;
}

QWidget *TfrmWebsite::BuildIndexPage()
{
    auto *page = Named(new QWidget, "tsIndex");
    auto *g = new QGridLayout(page);
    xbxIUseBackImage = Named(new QCheckBox(page), "xbxIUseBackImage");
    labIBackColor = Named(new QLabel(page), "labIBackColor");
    cobIBackColor = Named(new TColorBox(page), "cobIBackColor");
    labIBackImage = Named(new QLabel(page), "labIBackImage");
    g->addWidget(xbxIUseBackImage, 0, 0, 1, 2);
    g->addWidget(labIBackColor, 1, 0);
    g->addWidget(cobIBackColor, 1, 1, Qt::AlignLeft);
    g->addWidget(labIBackImage, 2, 0);
    g->addWidget(ButtonEdit(page, fldIBackImage, fldIBackImageButton, "fldIBackImage"), 2, 1);
    grpIFont = Named(new QGroupBox(page), "grpIFont");
    // Sets the font, size and colour members, including cobIFontColor, whose OnChange is assigned
    // further down.
    FontSizeColorRows(grpIFont, labIFont, cmbIFont, labISize, cmbISize, labIFontColor, cobIFontColor, "I");
    g->addWidget(grpIFont, 3, 0, 1, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(4, 1);
    connect(fldIBackImageButton, &QToolButton::clicked, this, &TfrmWebsite::fldIBackImageButtonClick);
    // The colour boxes report changes through a callback member, not a Qt signal. Capturing this
    // is sound because the boxes are children of the dialog and go away with it.
    cobIBackColor->OnChange = [this] { cobIBackColorChange(); };
    cobIFontColor->OnChange = [this] { cobIFontColorChange(); };
    return page;
}

// The grid has four columns: background and font settings on the left in columns 0 and 1, the
// results group on the right in columns 2 and 3. The delimiter row above and the highlight group
// below span all four.
QWidget *TfrmWebsite::BuildSearchPage()
{
    auto *page = Named(new QWidget, "tsSearch");
    auto *g = new QGridLayout(page);
    labDelimiters = Named(new QLabel(page), "labDelimiters");
    fldDelimiters = Edit(page, "fldDelimiters", 200);
    // A row layout of its own keeps the delimiter caption from widening column 0, where the other
    // labels are.
    auto *delimiters = new QHBoxLayout;
    delimiters->setSpacing(6);
    delimiters->addWidget(labDelimiters);
    delimiters->addWidget(fldDelimiters);
    delimiters->addStretch(1);
    g->addLayout(delimiters, 0, 0, 1, 4);
    xbxSUseBackImage = Named(new QCheckBox(page), "xbxSUseBackImage");
    labSBackColor = Named(new QLabel(page), "labSBackColor");
    cobSBackColor = Named(new TColorBox(page), "cobSBackColor");
    labSBackImage = Named(new QLabel(page), "labSBackImage");
    g->addWidget(xbxSUseBackImage, 1, 0, 1, 2);
    g->addWidget(labSBackColor, 2, 0);
    g->addWidget(cobSBackColor, 2, 1, Qt::AlignLeft);
    g->addWidget(labSBackImage, 3, 0);
    g->addWidget(ButtonEdit(page, fldSBackImage, fldSBackImageButton, "fldSBackImage"), 3, 1);

    grpSFont = Named(new QGroupBox(page), "grpSFont");
    FontSizeColorRows(grpSFont, labSFont, cmbSFont, labSSize, cmbSSize, labSFontColor, cobSFontColor, "S");
    g->addWidget(grpSFont, 4, 0, 1, 2);

    grpSResults = Named(new QGroupBox(page), "grpSResults");
    {
        auto *r = new QGridLayout(grpSResults);
        xbxSResultsUseBackImage = Named(new QCheckBox(grpSResults), "xbxSResultsUseBackImage");
        labSResultsBackColor = Named(new QLabel(grpSResults), "labSResultsBackColor");
        cobSResultsBackColor = Named(new TColorBox(grpSResults), "cobSResultsBackColor");
        labSResultsBackImage = Named(new QLabel(grpSResults), "labSResultsBackImage");
        xbxPrefixSearchWithNumbers = Named(new QCheckBox(grpSResults), "xbxPrefixSearchWithNumbers");
        xbxHighlightSearchResults = Named(new QCheckBox(grpSResults), "xbxHighlightSearchResults");
        xbxHighlightSearchResults2 = Named(new QCheckBox(grpSResults), "xbxHighlightSearchResults2");
        cobHighlightColor = Named(new TColorBox(grpSResults), "cobHighlightColor");
        r->addWidget(xbxSResultsUseBackImage, 0, 0, 1, 3);
        r->addWidget(labSResultsBackColor, 1, 0);
        r->addWidget(cobSResultsBackColor, 1, 1, Qt::AlignLeft);
        r->addWidget(labSResultsBackImage, 2, 0);
        r->addWidget(ButtonEdit(grpSResults, fldSResultsBackImage, fldSResultsBackImageButton, "fldSResultsBackImage"), 2, 1, 1, 2);
        r->addWidget(xbxPrefixSearchWithNumbers, 3, 0, 1, 3);
        r->addWidget(xbxHighlightSearchResults, 4, 0, 1, 3);
        // The colour below the box it belongs to: beside its long caption (French) the group
        // made the dialog wider than a screen 1,024 pixels wide.
        r->addWidget(xbxHighlightSearchResults2, 5, 0, 1, 3);
        auto *colour = new QHBoxLayout;
        // Indents the colour box, so that it reads as belonging to the check box above it.
        colour->addSpacing(20);
        colour->addWidget(cobHighlightColor);
        colour->addStretch(1);
        r->addLayout(colour, 6, 0, 1, 3);
        r->setColumnStretch(2, 1);
    }
    // Spans rows 1 to 4, the height of everything on the left from the first check box to the font
    // group. A row added there needs a larger span here and a higher row number for the highlight
    // group.
    g->addWidget(grpSResults, 1, 2, 4, 2);

    grpHighlightBehavior = Named(new QGroupBox(page), "grpHighlightBehavior");
    {
        // Placed by position: the example moves the buttons above its pictures.
        grpHighlightBehavior->setMinimumHeight(110);
        cbxHighlightAsOnePhrase = Named(new QRadioButton(grpHighlightBehavior), "cbxHighlightAsOnePhrase");
        cbxHighlightAnyMatchingWord = Named(new QRadioButton(grpHighlightBehavior), "cbxHighlightAnyMatchingWord");
        btnShowExample = Named(new QPushButton(grpHighlightBehavior), "btnShowExample");
        btnShowExample->setAutoDefault(false);
        imgPhrase = Named(new QLabel(grpHighlightBehavior), "imgPhrase");
        imgIndividually = Named(new QLabel(grpHighlightBehavior), "imgIndividually");
        cbxHighlightAsOnePhrase->move(32, 27);
        cbxHighlightAnyMatchingWord->move(32, 59);
        // PlaceShowExample starts from the same point (440, 24); change the two together.
        btnShowExample->move(440, 24);
        // Hidden explicitly, which also makes PlaceShowExample ignore the pictures until they are
        // shown.
        imgPhrase->hide();
        imgIndividually->hide();
        connect(btnShowExample, &QPushButton::clicked, this, &TfrmWebsite::btnShowExampleClick);
    }
    g->addWidget(grpHighlightBehavior, 5, 0, 1, 4);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(6, 1);

    connect(fldSBackImageButton, &QToolButton::clicked, this, &TfrmWebsite::fldSBackImageButtonClick);
    connect(fldSResultsBackImageButton, &QToolButton::clicked, this, &TfrmWebsite::fldSResultsBackImageButtonClick);
    cobSBackColor->OnChange = [this] { cobSBackColorChange(); };
    cobSFontColor->OnChange = [this] { cobSFontColorChange(); };
    cobSResultsBackColor->OnChange = [this] { cobSResultsBackColorChange(); };
    cobHighlightColor->OnChange = [this] { cobHighlightColorChange(); };
    return page;
}

// Stacks the ranking switches above a group of three percentages. Every control except the
// enabling box itself is affected by xbxEnableRankingClick, so a control added here usually
// belongs in the list there too.
QWidget *TfrmWebsite::BuildRankingPage()
{
    auto *page = Named(new QWidget, "tsRanking");
    auto *g = new QGridLayout(page);
    xbxEnableRanking = Named(new QCheckBox(page), "xbxEnableRanking");
    xbxShowRankingCaption = Named(new QCheckBox(page), "xbxShowRankingCaption");
    labRankingCaption = Named(new QLabel(page), "labRankingCaption");
    fldRankingCaption = Edit(page, "fldRankingCaption", 240);
    xbxUsePercentageSymbol = Named(new QCheckBox(page), "xbxUsePercentageSymbol");
    g->addWidget(xbxEnableRanking, 0, 0, 1, 2);
    g->addWidget(xbxShowRankingCaption, 1, 0, 1, 2);
    g->addWidget(labRankingCaption, 2, 0);
    g->addWidget(fldRankingCaption, 2, 1, Qt::AlignLeft);
    g->addWidget(xbxUsePercentageSymbol, 3, 0, 1, 2);
    grpPercentages = Named(new QGroupBox(page), "grpPercentages");
    auto *p = new QGridLayout(grpPercentages);
    // Holds the addresses of the members, which are still unset at this point; the loop creates
    // each widget and stores it through its pointer. The row number of a pair is its place in the
    // table.
    const std::tuple<QLabel **, const char *, QSpinBox **, const char *> weights[] = {
        {&labPercentageTitle, "labPercentageTitle", &fldPercentageTitle, "fldPercentageTitle"},
        {&labPercentageKeywords, "labPercentageKeywords", &fldPercentageKeywords, "fldPercentageKeywords"},
        {&labPercentageHelpText, "labPercentageHelpText", &fldPercentageHelpText, "fldPercentageHelpText"}};
    int row = 0;
    for (const auto &[label, labelName, spin, spinName] : weights) {
        *label = Named(new QLabel(grpPercentages), labelName);
        *spin = Named(new QSpinBox(grpPercentages), spinName);
        (*spin)->setRange(0, 100);
        p->addWidget(*label, row, 0);
        p->addWidget(*spin, row, 1, Qt::AlignLeft);
        ++row;
    }
    p->setColumnStretch(1, 1);
    g->addWidget(grpPercentages, 4, 0, 1, 3);
    g->setColumnStretch(2, 1);
    g->setRowStretch(5, 1);
    connect(xbxEnableRanking, &QCheckBox::clicked, this, &TfrmWebsite::xbxEnableRankingClick);
    return page;
}

// A plain text edit keeps the HTML as typed: tags are neither interpreted nor turned into
// formatting.
QWidget *TfrmWebsite::BuildHeaderPage()
{
    auto *page = Named(new QWidget, "tsHeader");
    auto *v = new QVBoxLayout(page);
    labHEAD = Named(new QLabel(page), "labHEAD");
    fldHEAD = Named(new QPlainTextEdit(page), "fldHEAD");
    v->addWidget(labHEAD);
    v->addWidget(fldHEAD, 1);
    return page;
}

// A dialog gets a show event each time it is shown again. The flag limits the setup to the first
// one, so that a later show does not overwrite what the user has changed.
void TfrmWebsite::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

// Completes the dialog at its first show: captions first, then the search settings read from the
// project, and last the master styles. An exception is logged and skips the remaining steps, but
// the dialog stays open.
void TfrmWebsite::FormShow()
{
    if (m_shown)
        return;
    // Set before the work starts, so neither a nested call nor an exception can make the setup run
    // a second time.
    m_shown = true;
    try {
        {
            // The inner braces bound its lifetime: the cursor object is gone before
            // BuildMasterStyles starts.
            BusyCursor busy;
            if (ActionsPanel)
                ActionsPanel->SetDefaultControl(rvV);
            pcMain->setCurrentWidget(tsTopSection);
            ApplyTexts();
            // The fallback colour is six hexadecimal digits without a leading "#".
            cobHighlightColor->SetSelected(HtmlToColor(
                ReadProjectSettingString(QStringLiteral("Website"), QStringLiteral("SearchHighlightColor"), QStringLiteral("FFDF2B"))));
            // The setting is text, and only the exact word "True" counts as on; "true" or "1"
            // would leave the box unchecked. The phrase setting below is read the same way, with
            // "True" assumed when it is not set.
            xbxHighlightSearchResults2->setChecked(
                ReadProjectSettingString(QStringLiteral("Website"), QStringLiteral("EnableSearchHighlighting"), QStringLiteral("True"))
                == QLatin1String("True"));
            // The default set begins with a space, which is easily lost when this line is edited;
            // without it, words would not be separated at blanks by default.
            fldDelimiters->setText(
                ReadProjectSettingString(QStringLiteral("Website"), QStringLiteral("Delimiters"), QStringLiteral(" ;,?!-()\"")));
            // Exactly one of the two radio buttons is checked: any value but "True" selects the
            // one for individual words. They share a parent, so Qt clears the other one by itself.
            const bool phrase = ReadProjectSettingString(QStringLiteral("Website"),
                                                         QStringLiteral("BehaviorHighlightMatchingWordsAsOnePhrase"),
                                                         QStringLiteral("True"))
                                == QLatin1String("True");
            (phrase ? cbxHighlightAsOnePhrase : cbxHighlightAnyMatchingWord)->setChecked(true);
        }
        BuildMasterStyles();
        btnHelp->setToolTip(Text("IDS_HELP"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmWebsite.FormShow exception: ") + What(e));
    }
}

// Captions come from tables, one for each form of text: with a colon, plain, and with an English
// text to fall back on. SetText picks the right setter for each widget. The measuring steps at the
// end need the final captions and must stay after the loops.
void TfrmWebsite::ApplyTexts()
{
    setWindowTitle(Text("IDS_WEBSITE_OPTIONS"));
    const std::pair<QWidget *, const char *> pages[] = {{tsTopSection, "IDS_TOP_SECTION"}, {tsContents, "IDS_CONTENTS"},
                                                        {tsIndex, "IDS_INDEX"},            {tsSearch, "IDS_SEARCH"},
                                                        {tsRanking, "IDS_RANKING"}};
    for (const auto &[page, key] : pages)
        pcMain->setTabText(pcMain->indexOf(page), Text(key));
    // Set apart from the table above because this caption comes with an English text.
    pcMain->setTabText(pcMain->indexOf(tsHeader), Def("IDS_HEADER", "Header"));

    // For these captions the colon is added in code; it must not be part of the translated text as
    // well.
    const std::pair<QWidget *, const char *> colon[] = {
        {labHeight, "IDS_HEIGHT"},          {labBackColor, "IDS_3_BACK_COLOR"},   {labBackImage, "IDS_BACKGROUND_IMAGE"},
        {labContentsTab, "IDS_IMAGE"},      {labIndexTab, "IDS_IMAGE"},           {labSearchTab, "IDS_IMAGE"},
        {labIBackColor, "IDS_3_BACK_COLOR"}, {labIBackImage, "IDS_BACKGROUND_IMAGE"}, {labIFont, "IDS_FONT"},
        {labISize, "IDS_SIZE"},             {labIFontColor, "IDS_COLOR"},         {labSBackColor, "IDS_3_BACK_COLOR"},
        {labSBackImage, "IDS_BACKGROUND_IMAGE"}, {labSFont, "IDS_FONT"},          {labSSize, "IDS_SIZE"},
        {labSFontColor, "IDS_COLOR"},       {labSResultsBackColor, "IDS_3_BACK_COLOR"},
        {labSResultsBackImage, "IDS_BACKGROUND_IMAGE"}, {labPercentageTitle, "IDS_TITLE"},
        {labPercentageKeywords, "IDS_KEYWORDS"}, {labPercentageHelpText, "IDS_HELP_TEXT"}};
    for (const auto &[w, key] : colon)
        SetText(w, Colon(key));
    // The labels of the Contents page are in this table, so they show without a colon, although
    // several use the same keys as the labels in the table above.
    const std::pair<QWidget *, const char *> plain[] = {
        {xbxContentsTab, "IDS_SHOW_CONTENTS_TAB"}, {xbxIndexTab, "IDS_SHOW_INDEX_TAB"}, {xbxSearchTab, "IDS_SHOW_SEARCH_TAB"},
        {grpColorsWidth, "IDS_COLORS_AND_WIDTH"}, {labCBackColor, "IDS_3_BACK_COLOR"}, {labCWidth, "IDS_WIDTH"},
        {labCActiveColor, "IDS_ACTIVE_COLOR"}, {labCLastVisitedColor, "IDS_LAST_VISITED_COLOR"},
        {grpTOCTitle, "IDS_TOC_TITLE"}, {labTOCTitle, "IDS_TITLE"}, {labTOCFont, "IDS_FONT"}, {labTOCSize, "IDS_SIZE"},
        {labTOCColor, "IDS_COLOR"}, {grpEntry, "IDS_CONTENTS_ENTRY"}, {labHFont, "IDS_FONT"}, {labHSize, "IDS_SIZE"},
        {labHColor, "IDS_COLOR"}, {xbxHBold, "IDS_BOLD"}, {grpCopyright, "IDS_COPYRIGHT_NOTICE"}, {labCText, "IDS_TEXT"},
        {labCFont, "IDS_FONT"}, {labCSize, "IDS_SIZE"}, {labCColor, "IDS_COLOR"}, {grpImages, "IDS_IMAGES"},
        {labImageClosed, "IDS_HEADING_CLOSED"}, {labImageOpen, "IDS_HEADING_OPEN"}, {labImageTopic, "IDS_TOPIC"},
        {labPosFromTop, "IDS_POSITION_FROM_TOP"}, {xbxFrame, "IDS_RESIZABLE_FRAMES"},
        {xbxIUseBackImage, "IDS_USE_BACKGROUND_IMAGE"}, {xbxSUseBackImage, "IDS_USE_BACKGROUND_IMAGE"},
        {xbxSResultsUseBackImage, "IDS_USE_BACKGROUND_IMAGE"}, {grpIFont, "IDS_FONT_SETTINGS"},
        {grpSFont, "IDS_FONT_SETTINGS"}, {grpSResults, "IDS_SEARCH_RESULTS"},
        {xbxPrefixSearchWithNumbers, "IDS_PREFIX_RESULTS_WITH_NUMBERS"},
        {xbxHighlightSearchResults, "IDS_HIGHLIGHT_RESULTS_IN_BOLD"}, {xbxEnableRanking, "IDS_ENABLE_RANKING"},
        {xbxShowRankingCaption, "IDS_SHOW_RANKING_CAPTION"}, {labRankingCaption, "IDS_RANKING_CAPTION"},
        {xbxUsePercentageSymbol, "IDS_USE_PERCENTAGE_SYMBOL"}, {grpPercentages, "IDS_ALLOCATION_OF_PERCENTAGE_VALUES"},
        {grpHighlightBehavior, "IDS_HIGHLIGHT_BEHAVIOR"},
        {cbxHighlightAsOnePhrase, "IDS_HIGHLIGHT_MATCHING_WORDS_AS_ONE_PHRASE"},
        {cbxHighlightAnyMatchingWord, "IDS_HIGHLIGHT_MATCHING_WORDS_INDIVIDUALLY"}, {btnShowExample, "IDS_SHOW_AN_EXAMPLE"},
        {btnOK, "IDS_OK"}, {btnCancel, "IDS_CANCEL"}};
    for (const auto &[w, key] : plain)
        SetText(w, Text(key));
    // Each row carries an English text besides its key. The one for labHEAD contains "<head>",
    // which is why SetText forces plain text on labels.
    const std::tuple<QWidget *, const char *, const char *> withDefault[] = {
        {xbxShowPageNameInUrl, "IDS_WEBSITE_SHOW_PAGE_NAME_IN_URL", "Show the page name in the address bar"},
        {xbxScroll, "IDS_AUTO_SCROLL", "Automatically Scroll to the current page"},
        {xbxCollapse, "IDS_AUTO_COLLAPSE_OTHER_HEADINGS", "Automatically Collapse other headings"},
        {grpBehavior, "IDS_WEBSITE_BEHAVIOR", "When you click on a contents entry..."},
        {labHEAD, "IDS_WEBSITE_HEADER_INFO", "The text below will be added to the <head> section of every page:"},
        {xbxHighlightSearchResults2, "IDS_HIGHLIGHT_SEARCH_RESULTS_COLOR", "Highlight the search results using this color"},
        {labDelimiters, "IDS_WEBSITE_DELIMITERS", "Delimiters that separate words:"}};
    for (const auto &[w, key, def] : withDefault)
        SetText(w, Def(key, def));
    btnHelp->setText(Def("IDS_HELP", "Help"));
    formatBar->SetHints();
    btnHLine->setToolTip(Text("IDS_ADD_HORIZONTAL_LINE"));
    RzToolButton1->setText(QStringLiteral("&Picture..."));
    RzToolButton1->setToolTip(Text("IDS_INSERT_IMAGE"));
    // These three are placed by position and no layout sizes them, so they must be fitted to their
    // new captions before PlaceShowExample measures them.
    for (QWidget *w : std::initializer_list<QWidget *>{cbxHighlightAsOnePhrase, cbxHighlightAnyMatchingWord, btnShowExample})
        w->adjustSize();
    PlaceShowExample();

    // Check boxes as wide as their caption plus the box: no caption is cut in any language.
    for (QCheckBox *b : {xbxContentsTab, xbxIndexTab, xbxSearchTab})
        b->setMinimumWidth(QVGetLabelWidth(b->text()) + 26);
    for (QCheckBox *b : {xbxShowRankingCaption, xbxUsePercentageSymbol, xbxIUseBackImage, xbxSUseBackImage,
                         xbxSResultsUseBackImage})
        b->setMinimumWidth(QVGetBoldLabelWidth(b->text()) + 26);
}

// Depends on the current sizes of the radio buttons and pictures, so it has to run again whenever
// a caption changes or a picture is shown or hidden.
void TfrmWebsite::PlaceShowExample()
{
    // At its designed place unless a radio button's caption (French "Surligner tous les mots
    // correspondants comme une seule expression") or a picture reaches it there: then just
    // to their right, the group as wide as the button needs.
    const int gap = 12;
    // The vertical span never changes in the loop. A button 24 pixels high covers rows 24 to 47,
    // so the radio button at y = 27 can push it aside, while the one at y = 59 cannot, however
    // wide it is.
    QRect place(QPoint(440, 24), btnShowExample->size());
    for (QWidget *w : std::initializer_list<QWidget *>{cbxHighlightAsOnePhrase, cbxHighlightAnyMatchingWord, imgPhrase,
                                                      imgIndividually})
        if (!w->isHidden() && w->geometry().top() <= place.bottom() && w->geometry().bottom() >= place.top())
            place.moveLeft(qMax(place.left(), w->geometry().right() + 1 + gap));
    btnShowExample->move(place.topLeft());
    // QRect's right() is the last pixel inside, hence the + 1. A button 100 wide at 440 ends at
    // 539, so the group needs at least 552.
    grpHighlightBehavior->setMinimumWidth(place.right() + 1 + gap);
}

void TfrmWebsite::btnHelpClick()
{
    // The help shown follows the tab in front. A new tab needs a row in the table; without one the
    // button does nothing, as on the Header page.
    QWidget *page = pcMain->currentWidget();
    const std::pair<QWidget *, int> contexts[] = {
        {tsTopSection, 10201}, {tsContents, 10202}, {tsIndex, 10203}, {tsSearch, 10204}, {tsRanking, 10383}};
    // The Header page has no help of its own.
    for (const auto &[p, context] : contexts)
        if (p == page)
            ShowOptionsHelp(this, context);
}

// Brings the page in line with the check box. It is connected to clicked, which setChecked() does
// not send, so code that sets the box has to call this itself.
void TfrmWebsite::xbxEnableRankingClick()
{
    try {
        const bool on = xbxEnableRanking->isChecked();
        for (QWidget *w : std::initializer_list<QWidget *>{xbxShowRankingCaption, xbxUsePercentageSymbol, fldPercentageTitle,
                                                           fldPercentageKeywords, fldPercentageHelpText, labPercentageTitle,
                                                           labPercentageKeywords, labPercentageHelpText})
            w->setEnabled(on);
        // The caption stays editable; its colour tells whether it is in use.
        QPalette p = fldRankingCaption->palette();
        // Both colours are taken from the dialog's palette, not the field's, so switching back on
        // restores the normal background even though the field's own palette was changed before.
        p.setColor(QPalette::Base, palette().color(on ? QPalette::Base : QPalette::Button));
        fldRankingCaption->setPalette(p);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("xbxEnableRankingClick exception: ") + What(e));
    }
}

} // namespace qv
