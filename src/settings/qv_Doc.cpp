// The printed-document options dialog: the style groups, its controls and captions, the
// page buttons and help.

#include "settings/qv_Doc.h"

#include "common/qv_ColorBox.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "dialogs/qv_DialogRichText.h"
#include "dialogs/qv_DialogRichTextToolbar.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "settings/qv_DocHT.h"
#include "settings/qv_DocLayout.h"
#include "settings/qv_DocPages.h"
#include "settings/qv_OptionsShared.h"
#include "platform/richtext/FontFamilies.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// Returns the pointer it was given, so a widget can be created, named and stored in one expression
// with its own type kept.
template <class T> T *Named(T *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

QString DocText(const char *key) { return LoadStrW(QLatin1String(key)); }
QString DocColon(const char *key) { return DocText(key) + QLatin1Char(':'); }

// Accepts blanks around a decimal whole number: " 12 " gives 12, while "12.5" and empty text give
// false and leave value at 0. Callers for which empty text is allowed must test for it first.
bool DocWholeNumber(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// A checkable button for one format switch. The text is a letter that stays visible where no icon
// is set or the icon theme has none.
QToolButton *Toggle(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = Named(new QToolButton(parent), name);
    b->setCheckable(true);
    b->setText(text);
    b->setMinimumWidth(26);
    return b;
}

// An empty panel with a layout that has no margins, so what is put into it fills the whole tab.
QWidget *Host(QWidget *parent, const char *name)
{
    auto *w = Named(new QWidget(parent), QLatin1String(name));
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    return w;
}

// A white box holding sample labels.
QWidget *SampleBox(QWidget *parent, const char *name)
{
    auto *w = Named(new QWidget(parent), QLatin1String(name));
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // white set below would not show.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    w->setMinimumHeight(120);
    return w;
}

// Sets the look a sample has until a style group's ApplyTo replaces it. Plain text format keeps Qt
// from reading the sample as markup.
QLabel *Sample(QWidget *parent, const char *name, const QString &text, bool bold, bool italic, bool underline)
{
    auto *l = Named(new QLabel(text, parent), QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    l->setFont(f);
    return l;
}

} // namespace

// Built on the first call and shared by reference. The sizes are kept as text because Load looks a
// stored size up with findText; in a box without typing, a size that is not listed here selects
// nothing.
const QStringList &DocFontSizes()
{
    static const QStringList sizes = {QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
                                      QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                                      QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
                                      QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")};
    return sizes;
}

const QStringList &DocPageSizeNames()
{
    static const QStringList names = {
        QStringLiteral("Letter"),           QStringLiteral("A4"),          QStringLiteral("A3"),
        QStringLiteral("Legal"),            QStringLiteral("B5"),          QStringLiteral("C5"),
        QStringLiteral("8x11"),             QStringLiteral("B4"),          QStringLiteral("A5"),
        QStringLiteral("Folio"),            QStringLiteral("Executive"),   QStringLiteral("Envelope B4"),
        QStringLiteral("Envelope B5"),      QStringLiteral("Envelope C6"), QStringLiteral("Envelope DL"),
        QStringLiteral("Envelope Monarch"), QStringLiteral("Envelope #9"), QStringLiteral("Envelope #10"),
        QStringLiteral("Envelope #11")};
    return names;
}

// ---- one style group ----

TDocStyleGroup::TDocStyleGroup(QWidget *parent, const Kind &kind) : m_kind(kind)
{
    // The prefix names both the widgets and the database fields. With "KW" the font box is
    // cmbKWFont, and Load and Store use the fields KWFont, KWSize, KWColor and KWStyleBold, so a
    // changed prefix also changes which fields are read.
    const QString p = QLatin1String(kind.Prefix);
    Panel = Named(new QWidget(parent), QStringLiteral("pnl%1Style").arg(p));
    auto *g = new QGridLayout(Panel);
    g->setContentsMargins(0, 0, 0, 0);
    labFont = Named(new QLabel(Panel), QStringLiteral("lab%1Font").arg(p));
    labSize = Named(new QLabel(Panel), QStringLiteral("lab%1Size").arg(p));
    labColor = Named(new QLabel(Panel), QStringLiteral("lab%1Color").arg(p));
    cmbFont = Named(new QComboBox(Panel), QStringLiteral("cmb%1Font").arg(p));
    // Every installed family; a stored name that is not installed stays as the box's text.
    cmbFont->setEditable(true);
    // Typed names are used as they are but not added to the list when Enter is pressed.
    cmbFont->setInsertPolicy(QComboBox::NoInsert);
    cmbFont->addItems(FontFamilyList());
    cmbFont->setMinimumContentsLength(14);
    // Filling the box can select its first entry, so the choice is taken back: nothing is chosen
    // until Load runs.
    cmbFont->setCurrentIndex(-1);
    cmbSize = Named(new QComboBox(Panel), QStringLiteral("cmb%1Size").arg(p));
    // The kind decides whether a size can be typed. Load, Store and ApplyTo test the same flag,
    // because a typed box holds free text while a list box holds one of its entries or nothing.
    cmbSize->setEditable(kind.TypedSize);
    if (kind.TypedSize)
        cmbSize->setInsertPolicy(QComboBox::NoInsert);
    cmbSize->addItems(DocFontSizes());
    cmbSize->setCurrentIndex(-1);
    cmbSize->setMinimumContentsLength(3);
    cobColor = Named(new TColorBox(Panel), QStringLiteral("cob%1Color").arg(p));
    btnBold = Toggle(Panel, QStringLiteral("btn%1Bold").arg(p), QStringLiteral("B"));
    btnItalic = Toggle(Panel, QStringLiteral("btn%1Italic").arg(p), QStringLiteral("I"));
    btnUnderline = Toggle(Panel, QStringLiteral("btn%1Underline").arg(p), QStringLiteral("U"));
    {
        QFont f = btnBold->font();
        f.setBold(true);
        btnBold->setFont(f);
        f = btnItalic->font();
        f.setItalic(true);
        btnItalic->setFont(f);
        f = btnUnderline->font();
        f.setUnderline(true);
        btnUnderline->setFont(f);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(1);
    for (QToolButton *b : {btnBold, btnItalic, btnUnderline})
        buttons->addWidget(b);
    // Groups without an alignment field get no alignment buttons, and the three pointers stay
    // null. Alignment and SetAlignment rely on that and test btnLeft for all three.
    if (kind.AlignField) {
        buttons->addSpacing(8);
        btnLeft = Toggle(Panel, QStringLiteral("btn%1Left").arg(p), QStringLiteral("L"));
        btnCenter = Toggle(Panel, QStringLiteral("btn%1Center").arg(p), QStringLiteral("C"));
        btnRight = Toggle(Panel, QStringLiteral("btn%1Right").arg(p), QStringLiteral("R"));
        // With a theme icon the tool button shows the icon; without one it falls back to the
        // letter set above.
        btnLeft->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-left")));
        btnCenter->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-center")));
        btnRight->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-right")));
        for (QToolButton *b : {btnLeft, btnCenter, btnRight}) {
            buttons->addWidget(b);
            // Uses clicked, which setChecked does not emit, so raising the other two buttons does
            // not come back into this handler. The lambda holds this, so the group must stay at
            // its address for as long as the buttons can be clicked.
            QObject::connect(b, &QToolButton::clicked, Panel, [this, b](bool down) {
                // At most one is down; clicking the one that is down leaves all up.
                if (down)
                    for (QToolButton *o : {btnLeft, btnCenter, btnRight})
                        if (o != b)
                            o->setChecked(false);
                if (OnChange)
                    OnChange();
            });
        }
    }
    buttons->addStretch(1);
    g->addWidget(labFont, 0, 0);
    g->addWidget(cmbFont, 0, 1, 1, 3);
    g->addWidget(labSize, 1, 0);
    g->addWidget(cmbSize, 1, 1);
    g->addWidget(labColor, 1, 2, Qt::AlignRight);
    g->addWidget(cobColor, 1, 3);
    g->addLayout(buttons, 2, 1, 1, 3);
    g->setColumnStretch(3, 1);

    // OnChange is looked up at the time of the change, not now: the dialog assigns it after the
    // group is built, and until then changes are ignored.
    auto changed = [this] {
        if (OnChange)
            OnChange();
    };
    for (QToolButton *b : {btnBold, btnItalic, btnUnderline})
        QObject::connect(b, &QToolButton::clicked, Panel, changed);
    // Unlike clicked, currentTextChanged also fires when code changes the box, so Load sets it off
    // too. That is why the dialog's handlers test m_loading before they redraw a sample.
    QObject::connect(cmbFont, &QComboBox::currentTextChanged, Panel, changed);
    QObject::connect(cmbSize, &QComboBox::currentTextChanged, Panel, changed);
    cobColor->OnChange = changed;
}

void TDocStyleGroup::SetTexts()
{
    labFont->setText(DocColon("IDS_FONT"));
    labSize->setText(DocColon("IDS_SIZE"));
    labColor->setText(DocColon("IDS_COLOR"));
}

// Fills the controls from the current row of doc, which must have a field for the prefix and each
// suffix used here. OnChange can run several times on the way, while part of the controls still
// show old values.
void TDocStyleGroup::Load(DataSet &doc)
{
    const QString p = QLatin1String(m_kind.Prefix);
    auto field = [&](const char *suffix) -> Field & { return doc.FieldByName(p + QLatin1String(suffix)); };
    const QString font = field("Font").AsString();
    // MatchFixedString ignores letter case, so a stored "arial" selects the installed "Arial". A
    // name that is not found is put into the box as text instead.
    const int at = cmbFont->findText(font, Qt::MatchFixedString);
    if (at >= 0 && !font.isEmpty())
        cmbFont->setCurrentIndex(at);
    else
        cmbFont->setCurrentText(font);
    // A null size becomes empty text, the counterpart of Store clearing the field for an empty
    // box.
    const QString size = field("Size").IsNull() ? QString() : field("Size").AsString();
    if (m_kind.TypedSize)
        cmbSize->setCurrentText(size);
    else
        cmbSize->setCurrentIndex(size.isEmpty() ? -1 : cmbSize->findText(size, Qt::MatchExactly));
    cobColor->SetSelected(TColor(field("Color").AsInteger()));
    btnBold->setChecked(field("StyleBold").AsBoolean());
    btnItalic->setChecked(field("StyleItalic").AsBoolean());
    btnUnderline->setChecked(field("StyleUnderline").AsBoolean());
    // SetAlignment ignores a value outside 0 to 2, so the buttons then keep their earlier state.
    if (m_kind.AlignField)
        SetAlignment(doc.FieldByName(QLatin1String(m_kind.AlignField)).AsInteger());
}

// The reverse of Load: writes the controls into the same fields. The row must be ready for
// changes, and the caller has to post it.
void TDocStyleGroup::Store(DataSet &doc) const
{
    const QString p = QLatin1String(m_kind.Prefix);
    auto field = [&](const char *suffix) -> Field & { return doc.FieldByName(p + QLatin1String(suffix)); };
    field("Font").SetAsString(PlainFontFamily(cmbFont->currentText()));
    // A list box with nothing chosen gives no text, which clears the field.
    const QString size = (m_kind.TypedSize || cmbSize->currentIndex() >= 0) ? cmbSize->currentText().trimmed() : QString();
    int n = 0;
    // Empty text clears the field, a whole number is stored, and anything else throws. Example:
    // "12" stores 12, while "12pt" throws. The font field is already set by then, so the caller
    // must not post the row after an exception; SizeIsValid finds such text beforehand.
    if (size.isEmpty())
        field("Size").Clear();
    else if (DocWholeNumber(size, n))
        field("Size").SetAsInteger(n);
    else
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(size));
    field("Color").SetAsInteger(int(cobColor->Selected()));
    field("StyleBold").SetAsBoolean(btnBold->isChecked());
    field("StyleItalic").SetAsBoolean(btnItalic->isChecked());
    field("StyleUnderline").SetAsBoolean(btnUnderline->isChecked());
    if (m_kind.AlignField) {
        // With no button down Alignment gives -1 and the field keeps its stored value; -1 itself
        // is never written.
        const int alignment = Alignment();
        if (alignment >= 0)
            doc.FieldByName(QLatin1String(m_kind.AlignField)).SetAsInteger(alignment);
    }
}

// Gives the number kept in the alignment field: 0 left, 1 centre, 2 right. The result is -1 both
// for a group without alignment buttons and for one with none of them down.
int TDocStyleGroup::Alignment() const
{
    if (!btnLeft)
        return -1;
    if (btnLeft->isChecked())
        return 0;
    if (btnCenter->isChecked())
        return 1;
    if (btnRight->isChecked())
        return 2;
    return -1;
}

// Puts one button down and the other two up. Setting them from code emits no clicked signal, so
// OnChange does not run from here.
void TDocStyleGroup::SetAlignment(int alignment)
{
    if (!btnLeft || alignment < 0 || alignment > 2)
        return;
    btnLeft->setChecked(alignment == 0);
    btnCenter->setChecked(alignment == 1);
    btnRight->setChecked(alignment == 2);
}

// Applies the rule Store uses for typed sizes, without throwing, so a wrong entry can be found
// before a row is touched. Empty is valid because Store clears the field for it.
bool TDocStyleGroup::SizeIsValid() const
{
    const QString text = cmbSize->currentText().trimmed();
    int n = 0;
    return text.isEmpty() || DocWholeNumber(text, n);
}

// Shows the group's choices on a sample label. The size comes from the box if it is a number above
// zero, else from fallbackSize if that is above zero. With neither, strict throws and otherwise
// the label keeps its size. Example: an empty box with fallbackSize 10 gives 10 points.
void TDocStyleGroup::ApplyTo(QLabel &label, int fallbackSize, bool strict) const
{
    // Works on a copy, so an exception over the size leaves the label as it was.
    QFont f = label.font();
    f.setFamily(cmbFont->currentText());
    int size = 0;
    const QString sizeText = (m_kind.TypedSize || cmbSize->currentIndex() >= 0) ? cmbSize->currentText() : QString();
    // The test for more than zero keeps a typed "0" away from setPointSize, which needs a positive
    // size.
    if (DocWholeNumber(sizeText, size) && size > 0)
        f.setPointSize(size);
    else if (fallbackSize > 0)
        f.setPointSize(fallbackSize);
    else if (strict)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(sizeText));
    f.setBold(btnBold->isChecked());
    f.setItalic(btnItalic->isChecked());
    f.setUnderline(btnUnderline->isChecked());
    label.setFont(f);
    QPalette pal = label.palette();
    pal.setColor(QPalette::WindowText, TColorToQColor(cobColor->Selected()));
    label.setPalette(pal);
    // With no alignment chosen, or none offered, the label keeps the one the page builder gave it,
    // such as the right-aligned page numbers.
    switch (Alignment()) {
    case 0:
        label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case 1:
        label.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        break;
    case 2:
        label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        break;
    }
}

// ---- the dialog ----

TfrmDoc::TfrmDoc(TDataHost &host, Tdm &dm, QWidget *owner, TDocWindowParts parts)
    : QDialog(owner ? owner : MainWindow()), Parts(std::move(parts)), m_host(host), m_dm(dm)
{
    setObjectName(QStringLiteral("frmDoc"));
    setProperty("HelpContext", 10205);
    // The position in this list is the document number that EditorOf takes, from 0 for the front
    // cover to 5 for the back cover. Reordering one without the other would pair a document with
    // the wrong editor.
    m_documents = {{"FrontCover", "FrontCoverModified", "F8AN10", "FC"}, {"Foreword", "ForewordModified", "F8AN11", "FW"},
                   {"Header", "HeaderModified", "F8AN12", "Header"},     {"Footer", "FooterModified", "F8AN13", "Footer"},
                   {"Appendix", "AppendixModified", "F8AN14", "Appendix"}, {"BackCover", "BackCoverModified", "F8AN14", "BC"}};
    // The controls must exist before FormCreate, which writes captions into them.
    BuildControls();
    FormCreate();
}

// Runs while the dialog's child widgets still exist, since the QDialog base deletes them only
// after this body.
TfrmDoc::~TfrmDoc() { FormDestroy(); }

// May run more than once, because resetting an empty pointer does nothing. Afterwards the editor
// accessors such as rvFrontCover() return null.
void TfrmDoc::FormDestroy()
{
    // The page forms go in this order; their panels live on in the dialog until it goes.
    frmDocLayout.reset();
    frmDocFC.reset();
    frmDocFW.reset();
    frmDocHT.reset();
    frmDocAP.reset();
    frmDocBC.reset();
}

// Sets up the frame: the button column on the left, the tab pages beside it and the dialog buttons
// below. The page builders make the pages and connect their signals; the texts come later from
// ApplyTexts.
void TfrmDoc::BuildControls()
{
    resize(1060, 900);
    auto *outer = new QVBoxLayout(this);
    auto *middle = new QHBoxLayout;
    outer->addLayout(middle, 1);
    middle->addWidget(BuildButtonColumn());
    pcMain = Named(new QTabWidget(this), QStringLiteral("pcMain"));
    // The pages are switched by the buttons in the column, so the tab bar is not shown. The object
    // names used as tab captions below are therefore not visible to the author.
    pcMain->tabBar()->hide();
    middle->addWidget(pcMain, 1);

    tsLayout = Named(new QWidget, QStringLiteral("tsLayout"));
    {
        auto *v = new QVBoxLayout(tsLayout);
        pnlDocLayoutParent = Host(tsLayout, "pnlDocLayoutParent");
        v->addWidget(pnlDocLayoutParent);
    }
    tsTOC = BuildTOCPage();
    tsRV = BuildDocumentPage();
    tsIndex = BuildIndexPage();
    // The pages were made without a parent; addTab gives them to the tab widget, which deletes
    // them with the dialog.
    for (QWidget *p : {tsLayout, tsTOC, tsRV, tsIndex})
        pcMain->addTab(p, p->objectName());

    auto *bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    btnHelp = Named(new QPushButton(this), QStringLiteral("btnHelp"));
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    btnOK = Named(new QPushButton(this), QStringLiteral("btnOK"));
    btnCancel = Named(new QPushButton(this), QStringLiteral("btnCancel"));
    // Enter in a field or an editor must not close the dialog.
    for (QPushButton *b : {btnOK, btnCancel, btnHelp}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &TfrmDoc::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmDoc::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmDoc::btnHelpClick);
}

// Creates the eight page buttons from one table. Each entry holds the address of the member to
// fill, the object name and the click handler, so a new page needs its row here and also entries
// in ShowPage, ApplyTexts and btnHelpClick.
QWidget *TfrmDoc::BuildButtonColumn()
{
    auto *column = Named(new QWidget(this), QStringLiteral("pnlButtons"));
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    const std::tuple<QPushButton **, const char *, void (TfrmDoc::*)()> buttons[] = {
        {&btnWinHelp, "btnWinHelp", &TfrmDoc::btnWinHelpClick},       {&btnFrontCover, "btnFrontCover", &TfrmDoc::btnFrontCoverClick},
        {&btnForeword, "btnForeword", &TfrmDoc::btnForewordClick},    {&btnTOC, "btnTOC", &TfrmDoc::btnTOCClick},
        {&btnHelpText, "btnHelpText", &TfrmDoc::btnHelpTextClick},    {&btnAppendix, "btnAppendix", &TfrmDoc::btnAppendixClick},
        {&btnIndex, "btnIndex", &TfrmDoc::btnIndexClick},             {&btnBackCover, "btnBackCover", &TfrmDoc::btnBackCoverClick}};
    for (const auto &[button, name, handler] : buttons) {
        *button = Named(new QPushButton(column), QLatin1String(name));
        (*button)->setAutoDefault(false);
        (*button)->setFlat(true);
        (*button)->setMinimumHeight(48);
        (*button)->setMinimumWidth(110);
        v->addWidget(*button);
        // The handler is a member pointer from the table, so the connection ends by itself when
        // the dialog goes.
        connect(*button, &QPushButton::clicked, this, handler);
    }
    v->addStretch(1);
    return column;
}

// Builds the contents page: the settings for title, headings, topics and page numbers, with a
// white sample beside them. Each change leads to btnTitleAlignRightClick, which redraws the
// sample.
QWidget *TfrmDoc::BuildTOCPage()
{
    auto *page = Named(new QWidget, QStringLiteral("tsTOC"));
    auto *g = new QGridLayout(page);
    labTOCPageHeading = Named(new QLabel(page), QStringLiteral("labTOCPageHeading"));
    QFont heading = labTOCPageHeading->font();
    heading.setBold(true);
    heading.setPointSize(heading.pointSize() + 4);
    labTOCPageHeading->setFont(heading);
    g->addWidget(labTOCPageHeading, 0, 0, 1, 2);

    grpTOCTitle = Named(new QGroupBox(page), QStringLiteral("grpTOCTitle"));
    {
        auto *t = new QGridLayout(grpTOCTitle);
        labTocTitleCaption = Named(new QLabel(grpTOCTitle), QStringLiteral("labTocTitleCaption"));
        fldTocTitle = Named(new QLineEdit(grpTOCTitle), QStringLiteral("fldTocTitle"));
        fldTocTitle->setMaxLength(255);
        // The three values are the field prefix, the alignment field and whether sizes can be
        // typed. This group reads TOCTitleFont and its companions, takes its alignment from
        // TOCTitleAlign and offers listed sizes only.
        TOCTitle = std::make_unique<TDocStyleGroup>(grpTOCTitle, TDocStyleGroup::Kind{"TOCTitle", "TOCTitleAlign", false});
        t->addWidget(labTocTitleCaption, 0, 0);
        t->addWidget(fldTocTitle, 0, 1);
        t->addWidget(TOCTitle->Panel, 1, 0, 1, 2);
        t->setColumnStretch(1, 1);
    }
    grpHeadings = Named(new QGroupBox(page), QStringLiteral("grpHeadings"));
    {
        auto *t = new QVBoxLayout(grpHeadings);
        // The null alignment field leaves out the left, centre and right buttons, as for the
        // topics below.
        TOCH = std::make_unique<TDocStyleGroup>(grpHeadings, TDocStyleGroup::Kind{"TOCH", nullptr, false});
        t->addWidget(TOCH->Panel);
    }
    grpTopics = Named(new QGroupBox(page), QStringLiteral("grpTopics"));
    {
        auto *t = new QVBoxLayout(grpTopics);
        TOCT = std::make_unique<TDocStyleGroup>(grpTopics, TDocStyleGroup::Kind{"TOCT", nullptr, false});
        t->addWidget(TOCT->Panel);
    }
    grpPageNums = Named(new QGroupBox(page), QStringLiteral("grpPageNums"));
    {
        auto *t = new QGridLayout(grpPageNums);
        xbxTocShowPageNumbers = Named(new QCheckBox(grpPageNums), QStringLiteral("xbxTocShowPageNumbers"));
        labTrailing = Named(new QLabel(grpPageNums), QStringLiteral("labTrailing"));
        fldTrailingCharacter = Named(new QLineEdit(grpPageNums), QStringLiteral("fldTrailingCharacter"));
        // Limits the field to the single character it is meant for.
        fldTrailingCharacter->setMaxLength(1);
        fldTrailingCharacter->setMaximumWidth(40);
        t->addWidget(xbxTocShowPageNumbers, 0, 0, 1, 2);
        t->addWidget(labTrailing, 1, 0);
        t->addWidget(fldTrailingCharacter, 1, 1, Qt::AlignLeft);
        t->setColumnStretch(1, 1);
    }
    QWidget *sample = SampleBox(page, "pnlTOCSample");
    {
        auto *s = new QGridLayout(sample);
        labTOCTitle = Sample(sample, "labTOCTitle", QStringLiteral("Table of Contents"), true, true, false);
        // The starting alignment; ApplyTo replaces it as soon as the group used for this label has
        // an alignment button down.
        labTOCTitle->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        labHeading = Sample(sample, "labHeading", QStringLiteral("Heading Sample One"), true, false, false);
        labHeadingPageNumber = Sample(sample, "labHeadingPageNumber", QStringLiteral("1"), true, false, false);
        labHeadingPageNumber->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labTopic = Sample(sample, "labTopic", QStringLiteral("Topic Sample One"), false, false, false);
        labTopicPageNumber = Sample(sample, "labTopicPageNumber", QStringLiteral("2"), false, false, false);
        labTopicPageNumber->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labHidden = Sample(sample, "labHidden", QString(), false, false, false);
        labHidden->hide();
        s->addWidget(labTOCTitle, 0, 0, 1, 2);
        s->addWidget(labHeading, 1, 0);
        s->addWidget(labHeadingPageNumber, 1, 1);
        s->addWidget(labTopic, 2, 0);
        s->addWidget(labTopicPageNumber, 2, 1);
        s->setColumnStretch(0, 1);
        s->setRowStretch(3, 1);
    }
    g->addWidget(grpTOCTitle, 1, 0);
    g->addWidget(sample, 1, 1);
    g->addWidget(grpHeadings, 2, 0);
    g->addWidget(grpTopics, 2, 1);
    g->addWidget(grpPageNums, 3, 0);
    g->setRowStretch(4, 1);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);

    // One handler serves the three groups, because the sample shows them together. It is assigned
    // after the groups are built, so filling their boxes called nothing.
    for (TDocStyleGroup *group : {TOCTitle.get(), TOCH.get(), TOCT.get()})
        group->OnChange = [this] { btnTitleAlignRightClick(); };
    connect(xbxTocShowPageNumbers, &QCheckBox::clicked, this, &TfrmDoc::btnTitleAlignRightClick);
    // Only the author types the title; the text set from the row is previewed with the rest.
    connect(fldTocTitle, &QLineEdit::textEdited, this, [this] {
        // The flag is up just for this one refresh, which lets the code behind it tell typing in
        // the title from other changes.
        m_titleTyping = true;
        btnTitleAlignRightClick();
        m_titleTyping = false;
    });
    return page;
}

// Builds the index page in the same way as the contents page: title, alphabetical headings and
// keywords, with a sample beside them. Changes lead to fldKTitleChange or grpUseAHClick, which
// both redraw the sample.
QWidget *TfrmDoc::BuildIndexPage()
{
    auto *page = Named(new QWidget, QStringLiteral("tsIndex"));
    auto *g = new QGridLayout(page);
    labIndexPageHeading = Named(new QLabel(page), QStringLiteral("labIndexPageHeading"));
    QFont heading = labIndexPageHeading->font();
    heading.setBold(true);
    heading.setPointSize(heading.pointSize() + 4);
    labIndexPageHeading->setFont(heading);
    g->addWidget(labIndexPageHeading, 0, 0, 1, 2);

    grpIndex = Named(new QGroupBox(page), QStringLiteral("grpIndex"));
    {
        auto *t = new QGridLayout(grpIndex);
        labKTitleCaption = Named(new QLabel(grpIndex), QStringLiteral("labKTitleCaption"));
        fldKTitle = Named(new QLineEdit(grpIndex), QStringLiteral("fldKTitle"));
        fldKTitle->setMaxLength(255);
        // The alignment field is passed by its full name because it does not follow from the
        // prefix: "KAlignment" here, "TOCTitleAlign" on the contents page.
        K = std::make_unique<TDocStyleGroup>(grpIndex, TDocStyleGroup::Kind{"K", "KAlignment", false});
        t->addWidget(labKTitleCaption, 0, 0);
        t->addWidget(fldKTitle, 0, 1);
        t->addWidget(K->Panel, 1, 0, 1, 2);
        t->setColumnStretch(1, 1);
    }
    auto *ah = Named(new QWidget(page), QStringLiteral("pnlAH"));
    {
        auto *t = new QVBoxLayout(ah);
        // Without margins and spacing the check box sits directly on the group box below and reads
        // as its heading.
        t->setContentsMargins(0, 0, 0, 0);
        t->setSpacing(0);
        grpUseAH = Named(new QCheckBox(ah), QStringLiteral("grpUseAH"));
        grpAH = Named(new QGroupBox(ah), QStringLiteral("grpAH"));
        auto *inner = new QVBoxLayout(grpAH);
        KAH = std::make_unique<TDocStyleGroup>(grpAH, TDocStyleGroup::Kind{"KAH", nullptr, false});
        inner->addWidget(KAH->Panel);
        t->addWidget(grpUseAH);
        t->addWidget(grpAH);
    }
    grpKeywords = Named(new QGroupBox(page), QStringLiteral("grpKeywords"));
    {
        auto *t = new QVBoxLayout(grpKeywords);
        KW = std::make_unique<TDocStyleGroup>(grpKeywords, TDocStyleGroup::Kind{"KW", nullptr, false});
        t->addWidget(KW->Panel);
    }
    QWidget *sample = SampleBox(page, "pnlIndexSample");
    {
        auto *s = new QVBoxLayout(sample);
        labIndex = Sample(sample, "labIndex", QStringLiteral("Index"), true, false, false);
        labIndex->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        labAH = Sample(sample, "labAH", QStringLiteral("-A-"), true, false, false);
        labKW = Sample(sample, "labKW", QStringLiteral("Keyword  8"), false, false, false);
        s->addWidget(labIndex);
        s->addWidget(labAH);
        s->addWidget(labKW);
        s->addStretch(1);
    }
    g->addWidget(grpIndex, 1, 0);
    g->addWidget(sample, 1, 1);
    g->addWidget(ah, 2, 0);
    g->addWidget(grpKeywords, 2, 1);
    g->setRowStretch(3, 1);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);

    for (TDocStyleGroup *group : {K.get(), KAH.get(), KW.get()})
        group->OnChange = [this] { fldKTitleChange(); };
    // Here textChanged is used, which fires for text set by code too, so the m_loading test in the
    // handler is what keeps a load from redrawing the sample.
    connect(fldKTitle, &QLineEdit::textChanged, this, &TfrmDoc::fldKTitleChange);
    connect(grpUseAH, &QCheckBox::clicked, this, &TfrmDoc::grpUseAHClick);
    return page;
}

// Builds the one page that the front cover, foreword, help text, appendix and back cover share. A
// single toolbar stands above five inner tabs, and its commands go to whichever editor is current.
QWidget *TfrmDoc::BuildDocumentPage()
{
    auto *page = Named(new QWidget, QStringLiteral("tsRV"));
    auto *v = new QVBoxLayout(page);
    labRvPage = Named(new QLabel(page), QStringLiteral("labRvPage"));
    QFont heading = labRvPage->font();
    heading.setBold(true);
    heading.setPointSize(heading.pointSize() + 4);
    labRvPage->setFont(heading);
    v->addWidget(labRvPage);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    cmbRvFonts = Named(new QComboBox(page), QStringLiteral("cmbRvFonts"));
    FillFontBox(*cmbRvFonts);
    cmbRvFonts->setMinimumContentsLength(16);
    cmbRvFontSize = Named(new QComboBox(page), QStringLiteral("cmbRvFontSize"));
    // Sizes outside the list can be typed here; the connections at the end of this method apply
    // them on Enter.
    cmbRvFontSize->setEditable(true);
    cmbRvFontSize->setInsertPolicy(QComboBox::NoInsert);
    cmbRvFontSize->addItems(DocFontSizes());
    cmbRvFontSize->setMinimumContentsLength(3);
    bar->addWidget(cmbRvFonts);
    bar->addWidget(cmbRvFontSize);
    // Passes a function rather than an editor, because m_current changes as the author moves
    // between documents and may be null. The toolbar asks for it when it needs it.
    formatBar = std::make_unique<TDialogFormatBar>(page, *bar, [this]() -> RichViewEdit * { return m_current; });
    // The document toolbar has no lists.
    formatBar->btnNumbering->hide();
    formatBar->btnBullets->hide();
    btnPrintPreview = Named(new QToolButton(page), QStringLiteral("btnPrintPreview"));
    btnPrintPreview->setIcon(QIcon::fromTheme(QStringLiteral("document-print-preview")));
    btnPrintPreview->setText(QStringLiteral("Preview"));
    btnPrintPreview->setAutoRaise(true);
    btnHLine = Named(new QToolButton(page), QStringLiteral("btnHLine"));
    btnHLine->setText(QStringLiteral("\u2015"));
    btnHLine->setAutoRaise(true);
    btnImage = Named(new QPushButton(page), QStringLiteral("btnImage"));
    btnImage->setAutoDefault(false);
    btnImage->setText(QStringLiteral("&Picture..."));
    bar->addWidget(btnPrintPreview);
    bar->addWidget(btnHLine);
    bar->addWidget(btnImage);
    bar->addStretch(1);
    v->addLayout(bar);

    pcRV = Named(new QTabWidget(page), QStringLiteral("pcRV"));
    // The inner tab bar is hidden as well; ShowDocumentTab chooses the tab.
    pcRV->tabBar()->hide();
    // Each row names a tab and the panel inside it, with the addresses of the members to fill. The
    // panels stay empty here.
    const std::tuple<QWidget **, const char *, QWidget **, const char *> tabs[] = {
        {&tsFrontCover, "tsFrontCover", &pnlDocFCParent, "pnlDocFCParent"},
        {&tsForeword, "tsForeword", &pnlDocFWParent, "pnlDocFWParent"},
        {&tsHelpText, "tsHelpText", &pnlDocHTParent, "pnlDocHTParent"},
        {&tsAppendix, "tsAppendix", &pnlDocAPParent, "pnlDocAPParent"},
        {&tsBackCover, "tsBackCover", &pnlDocBCParent, "pnlDocBCParent"}};
    for (const auto &[tab, tabName, host, hostName] : tabs) {
        *tab = Named(new QWidget, QLatin1String(tabName));
        auto *t = new QVBoxLayout(*tab);
        t->setContentsMargins(0, 0, 0, 0);
        *host = Host(*tab, hostName);
        t->addWidget(*host);
        pcRV->addTab(*tab, QLatin1String(tabName));
    }
    v->addWidget(pcRV, 1);

    // Uses activated, which Qt emits for a choice by the user and not when code changes the box,
    // so showing the font at the caret does not apply it again.
    connect(cmbRvFonts, &QComboBox::activated, this, [this](int) { cmbRvFontsSelect(); });
    // Enter applies a typed name. The test is needed because a combo box has a line edit only
    // while it is editable.
    if (QLineEdit *e = cmbRvFonts->lineEdit())
        connect(e, &QLineEdit::returnPressed, this, &TfrmDoc::cmbRvFontsSelect);
    connect(cmbRvFontSize, &QComboBox::activated, this, [this](int) { cmbRvFontSizeSelect(); });
    if (QLineEdit *e = cmbRvFontSize->lineEdit())
        connect(e, &QLineEdit::returnPressed, this, &TfrmDoc::cmbRvFontSizeSelect);
    connect(btnImage, &QPushButton::clicked, this, &TfrmDoc::btnImageClick);
    connect(btnPrintPreview, &QToolButton::clicked, this, &TfrmDoc::btnPrintPreviewClick);
    connect(btnHLine, &QToolButton::clicked, this, &TfrmDoc::btnHLineClick);
    return page;
}

// A failed text lookup is logged and the dialog still opens, with the captions after that point
// left as they were.
void TfrmDoc::FormCreate()
{
    try {
        ApplyTexts();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmDoc.FormCreate exception: ") + What(e));
    }
}

// Puts the translated texts into the finished controls. It needs the widgets, the six style groups
// and formatBar, so it must run after BuildControls.
void TfrmDoc::ApplyTexts()
{
    setWindowTitle(DocText("IDS_DOC_OPTIONS"));
    const std::pair<QWidget *, const char *> plain[] = {
        {btnWinHelp, "IDS_LAYOUT"},         {btnFrontCover, "IDS_FRONT_COVER"},
        {btnForeword, "IDS_FOREWORD"},      {btnTOC, "IDS_TOC"},
        {btnHelpText, "IDS_HELP_TEXT"},     {btnAppendix, "IDS_APPENDIX"},
        {btnIndex, "IDS_INDEX"},            {btnBackCover, "IDS_BACK_COVER"},
        {labRvPage, "IDS_FRONT_COVER"},     {labTOCPageHeading, "IDS_TABLE_OF_CONTENTS"},
        {grpTOCTitle, "IDS_TOC_TITLE"},     {grpHeadings, "IDS_HEADINGS"},
        {grpTopics, "IDS_TOPICS"},          {grpPageNums, "IDS_PAGE_NUMBERS"},
        {xbxTocShowPageNumbers, "IDS_SHOW_PAGE_NUMBERS"}, {labTrailing, "IDS_TRAILING_CHARCTER"},
        {labIndexPageHeading, "IDS_INDEX"}, {grpIndex, "IDS_INDEX_TITLE"},
        {grpUseAH, "IDS_ALPHABETICAL_HEADINGS"}, {grpKeywords, "IDS_KEYWORDS"},
        {btnOK, "IDS_OK"},                  {btnCancel, "IDS_CANCEL"}};
    // The table mixes widget types that share no text setter in QWidget, so the cast picks the
    // right call. Buttons and check boxes both arrive as QAbstractButton; grpUseAH is a check box
    // and takes that branch, while group boxes have a title instead of a text.
    for (const auto &[w, key] : plain) {
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(DocText(key));
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(DocText(key));
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            g->setTitle(DocText(key));
    }
    // These captions end in a colon, which DocColon adds, so they cannot go through the table
    // above.
    labTocTitleCaption->setText(DocColon("IDS_TITLE"));
    labKTitleCaption->setText(DocColon("IDS_TITLE"));
    for (TDocStyleGroup *group : {TOCTitle.get(), TOCH.get(), TOCT.get(), K.get(), KAH.get(), KW.get()})
        group->SetTexts();
    btnHelp->setText(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    formatBar->SetHints();
    btnPrintPreview->setToolTip(DocText("IDS_PRINT_PAGE_PREVIEW"));
    btnHLine->setToolTip(DocText("IDS_HORIZONTAL_LINE_HINT"));
    btnImage->setToolTip(DocText("IDS_INSERT_IMAGE_HINT"));
    // As wide as its translated caption plus the box.
    grpUseAH->setMinimumWidth(QVGetLabelWidth(grpUseAH->text()) + 22);
}

void TfrmDoc::showEvent(QShowEvent *event)
{
    // The base class handles the event first. A dialog gets a show event each time it is shown
    // again, and m_shown, once set, keeps FormShow from running a second time.
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

// ---- page buttons ----

void TfrmDoc::ShowPage(QPushButton *button)
{
    // Remembered for btnHelpClick, which finds the help page through this button.
    m_shownButton = button;
    // The chosen page's button is drawn opaque, the other seven flat.
    for (QPushButton *b : {btnWinHelp, btnFrontCover, btnForeword, btnTOC, btnHelpText, btnAppendix, btnIndex, btnBackCover})
        b->setFlat(b != button);
}

// Switches both levels: the outer tab to the shared document page and the inner one to the
// document. The heading above the toolbar belongs to all five documents, so it has to be set on
// each switch.
void TfrmDoc::ShowDocumentTab(QWidget *tab, QPushButton *button, const char *captionKey)
{
    pcMain->setCurrentWidget(tsRV);
    pcRV->setCurrentWidget(tab);
    labRvPage->setText(DocText(captionKey));
    ShowPage(button);
}

// Makes an editor the target for pictures and moves the focus into it. A null editor, from a page
// form that does not exist, clears the target and does nothing more.
void TfrmDoc::FocusPictureTarget(RichViewEdit *editor)
{
    // Set before the calls that can throw, so the target is right even if entering the editor
    // fails; that failure is logged and the page stays shown.
    m_pictureTarget = editor;
    if (!editor)
        return;
    try {
        editor->setFocus();
        EnterEditor(editor);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmDoc.FocusPictureTarget"), What(e));
    }
}

// Shows the layout page. It has no document editor, so the picture target stays as it was, as on
// the contents and index pages.
void TfrmDoc::btnWinHelpClick()
{
    pcMain->setCurrentWidget(tsLayout);
    ShowPage(btnWinHelp);
}

void TfrmDoc::btnFrontCoverClick()
{
    // The tab comes first, so that the editor is visible when it is given the focus. The other
    // document buttons keep the same order.
    ShowDocumentTab(tsFrontCover, btnFrontCover, "IDS_FRONT_COVER");
    FocusPictureTarget(rvFrontCover());
}

void TfrmDoc::btnForewordClick()
{
    ShowDocumentTab(tsForeword, btnForeword, "IDS_FOREWORD");
    FocusPictureTarget(rvForeword());
}

void TfrmDoc::btnTOCClick()
{
    pcMain->setCurrentWidget(tsTOC);
    ShowPage(btnTOC);
}

void TfrmDoc::btnHelpTextClick()
{
    // The picture target stays: the picture command chooses between header and footer.
    ShowDocumentTab(tsHelpText, btnHelpText, "IDS_HELP_TEXT");
}

void TfrmDoc::btnAppendixClick()
{
    ShowDocumentTab(tsAppendix, btnAppendix, "IDS_APPENDIX");
    // The page form can be missing, so it is tested before use; rvAppendix() makes the same test
    // and then gives null. Scrolling comes before the focus, as for the back cover.
    if (frmDocAP)
        frmDocAP->ScrollEditorIntoView();
    FocusPictureTarget(rvAppendix());
}

void TfrmDoc::btnIndexClick()
{
    pcMain->setCurrentWidget(tsIndex);
    ShowPage(btnIndex);
}

void TfrmDoc::btnBackCoverClick()
{
    ShowDocumentTab(tsBackCover, btnBackCover, "IDS_BACK_COVER");
    if (frmDocBC)
        frmDocBC->ScrollEditorIntoView();
    FocusPictureTarget(rvBackCover());
}

// Looks the shown page up by its button and opens that page's help. Before any page has been
// chosen m_shownButton matches no entry, and the click does nothing.
void TfrmDoc::btnHelpClick()
{
    const std::pair<QPushButton *, int> contexts[] = {{btnWinHelp, 10206}, {btnFrontCover, 10207}, {btnForeword, 10208},
                                                      {btnTOC, 10209},     {btnHelpText, 10210},   {btnAppendix, 10211},
                                                      {btnIndex, 10212},   {btnBackCover, 10213}};
    for (const auto &[button, context] : contexts)
        if (button == m_shownButton)
            ShowOptionsHelp(this, context);
}

// Serves the three style groups, the page-number box and the title field of the contents page, not
// just the button in its name.
void TfrmDoc::btnTitleAlignRightClick()
{
    // During a load the controls change one after another, and each change would redraw the sample
    // from half-loaded values.
    if (!m_loading)
        SimulateTOC();
}

// Called for the title text and for the three style groups of the index page, with the same guard
// against redrawing during a load.
void TfrmDoc::fldKTitleChange()
{
    if (!m_loading)
        SimulateIndex();
}

void TfrmDoc::grpUseAHClick()
{
    if (!m_loading)
        SimulateIndex();
}

// Turns both optimisation properties off in the project. The value is the single letter "N", which
// code that reads them has to compare with.
void TfrmDoc::ResetCompileOptimisation()
{
    m_host.SetProjectProperty(pp::PdfOptimize, QStringLiteral("N"));
    m_host.SetProjectProperty(pp::PrintOptimize, QStringLiteral("N"));
}

// This accessor and the five below return null while their page form does not exist, before it is
// created and after FormDestroy, so callers must test the result.
RichViewEdit *TfrmDoc::rvFrontCover() const { return frmDocFC ? frmDocFC->rvFrontCover : nullptr; }
RichViewEdit *TfrmDoc::rvForeword() const { return frmDocFW ? frmDocFW->rvForeword : nullptr; }
RichViewEdit *TfrmDoc::rvHeader() const { return frmDocHT ? frmDocHT->rvHeader : nullptr; }
RichViewEdit *TfrmDoc::rvFooter() const { return frmDocHT ? frmDocHT->rvFooter : nullptr; }
RichViewEdit *TfrmDoc::rvAppendix() const { return frmDocAP ? frmDocAP->rvAppendix : nullptr; }
RichViewEdit *TfrmDoc::rvBackCover() const { return frmDocBC ? frmDocBC->rvBackCover : nullptr; }

// Maps a document number to its editor, in the order of m_documents. A number outside 0 to 5 gives
// null, and so does a document whose page form does not exist.
RichViewEdit *TfrmDoc::EditorOf(int document) const
{
    switch (document) {
    case 0:
        return rvFrontCover();
    case 1:
        return rvForeword();
    case 2:
        return rvHeader();
    case 3:
        return rvFooter();
    case 4:
        return rvAppendix();
    case 5:
        return rvBackCover();
    default:
        return nullptr;
    }
}

} // namespace qv
