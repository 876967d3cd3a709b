// The style gallery's window over its model: the tree, the Layout, Border, Background and
// Font pages and the two samples; every change of a control is saved at once.

#include "dialogs/qv_StyleGallery.h"

#include "common/qv_GetResponse.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_InsertImage.h"
#include "dialogs/qv_ParagraphProperties.h"
#include "platform/richtext/FontFamilies.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RichViewEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

using namespace styledialog;

namespace {

// The character sets of the font page, in the list's order.
struct TCharsetEntry {
    // The number a style stores as decimal text in its Charset. It is also the item data in
    // cmbCharset and the suffix of the caption's key, so entry 204 uses IDS_CHARSET_204.
    int Number;
    // The English caption handed to Key together with that key.
    const char *English;
};
// The order matters: the constructor adds the combo box items by walking this table, and LoadStyle
// uses a table position directly as the combo box index. An item left out or sorted differently in
// one place would select the wrong set in the other.
const TCharsetEntry kCharsets[] = {
    {0, "ANSI"}, {178, "ARABIC Simplified"}, {179, "ARABIC Traditional"}, {186, "BALTIC"}, {136, "CHINESEBIG5"},
    {1, "DEFAULT"}, {238, "EASTEUROPE"}, {134, "GB2312"}, {161, "GREEK"}, {129, "HANGEUL"}, {177, "HEBREW"},
    {77, "MAC"}, {255, "OEM"}, {254, "PC437"}, {204, "RUSSIAN"}, {128, "SHIFTJIS"}, {2, "SYMBOL"}, {222, "THAI"},
    {162, "TURKISH"}, {130, "JOHAB"}, {163, "VIETNAMESE"}};

// The list position of a stored character-set number; -1 when no entry stands for it.
int CharsetIndex(const QString &number)
{
    // Stays false for an empty or non-numeric text, and the loop condition tests it, so such a
    // text skips the search and gives -1. "204" parses to 204 and gives position 14, the entry for
    // RUSSIAN.
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    for (int i = 0; ok && i < int(std::size(kCharsets)); ++i)
        if (kCharsets[i].Number == n)
            return i;
    // LoadStyle tests for this before touching the list, because setting a combo box to index -1
    // would clear its selection.
    return -1;
}

} // namespace

// Builds the controls first and connects their signals afterwards, so filling lists and checking
// default buttons here does not run the save handlers. The tree stays empty until LoadVStylesTree
// is called; until a style is loaded, the handlers rely on a negative m_style.StyleID to do
// nothing.
TfrmStyleGallery::TfrmStyleGallery(DataSet &styles, QStringList &changedStyleIDs, QWidget *parent)
    : QDialog(parent), m_model(std::make_unique<TStyleGalleryModel>(styles, changedStyleIDs))
{
    try {
        setObjectName(QStringLiteral("frmStyleGallery"));
        setWindowTitle(Key("IDS_STYLE_GALLERY", "Style Gallery"));
        auto *top = new QHBoxLayout(this);
        auto *left = new QVBoxLayout;
        vtStyles = new QTreeWidget(this);
        vtStyles->setHeaderHidden(true);
        left->addWidget(vtStyles);
        auto *addRow = new QHBoxLayout;
        btnAddParaStyle = new QPushButton(QStringLiteral("+ ¶"), this);
        btnAddParaStyle->setToolTip(Key("IDS_ADD_PARAGRAPH_STYLE", "Add a Paragraph Style"));
        btnAddTextStyle = new QPushButton(QStringLiteral("+ A"), this);
        btnAddTextStyle->setToolTip(Key("IDS_ADD_TEXT_STYLE", "Add a Text Style"));
        btnDeleteStyle = new QPushButton(QStringLiteral("−"), this);
        btnDeleteStyle->setToolTip(Key("IDS_DELETE_THIS_STYLE", "Delete this Style"));
        addRow->addWidget(btnAddParaStyle);
        addRow->addWidget(btnAddTextStyle);
        addRow->addWidget(btnDeleteStyle);
        left->addLayout(addRow);
        top->addLayout(left, 1);

        auto *right = new QVBoxLayout;
        auto *nameRow = new QHBoxLayout;
        labStyleName = new QLabel(Key("IDS_STYLE", "Style") + QLatin1Char(':'), this);
        fldStyleName = new QLineEdit(this);
        fldStyleName->setMaxLength(50);
        xbxDefaultStyle = new QCheckBox(Key("IDS_DEFAULT_STYLE", "Default Style"), this);
        xbxDefaultStyle->setEnabled(false);
        nameRow->addWidget(labStyleName);
        nameRow->addWidget(fldStyleName, 1);
        nameRow->addWidget(xbxDefaultStyle);
        right->addLayout(nameRow);

        pcStyles = new QTabWidget(this);
        tsLayout = new QWidget(pcStyles);
        auto *lf = new QFormLayout(tsLayout);
        auto *alignRow = new QHBoxLayout;
        // QButtonGroup is exclusive by default, so checking one alignment unchecks the previous
        // one. UpdatePreview depends on this: it tests center, right and justify in turn and takes
        // left when none of them is checked.
        auto *align = new QButtonGroup(this);
        btnAlignLeft = Toggle(tsLayout, QStringLiteral("Left"));
        btnAlignCenter = Toggle(tsLayout, QStringLiteral("Center"));
        btnAlignRight = Toggle(tsLayout, QStringLiteral("Right"));
        btnAlignJustify = Toggle(tsLayout, QStringLiteral("Justify"));
        for (QToolButton *b : {btnAlignLeft, btnAlignCenter, btnAlignRight, btnAlignJustify}) {
            align->addButton(b);
            alignRow->addWidget(b);
        }
        // One button is checked from the start, and an exclusive group does not let a click
        // uncheck its last checked button, so the page shows one alignment at any time.
        btnAlignLeft->setChecked(true);
        lf->addRow(Key("IDS_ALIGNMENT", "Alignment"), alignRow);
        // The range also bounds what can be saved, since UpdatePreview reads the number back from
        // the box. Negative values are allowed for all five measures; for the first-line indent
        // the sign decides between Indented and Hanging.
        fldSpacingBefore = Spin(tsLayout, -1000, 1000);
        fldSpaceAfter = Spin(tsLayout, -1000, 1000);
        cmbLineSpacing = new QComboBox(tsLayout);
        // The position of an entry is its meaning: LineSpacingEntry turns a stored spacing into
        // one of these indexes and LineSpacingOfEntry turns the index back. A new or moved entry
        // has to be matched in both.
        cmbLineSpacing->addItems({Key("IDS_SINGLE", "Single"), Key("IDS_ONEANDHALF_LINES", "1.5 Lines"), Key("IDS_DOUBLE", "Double")});
        fldIndentLeft = Spin(tsLayout, -1000, 1000);
        fldIndentRight = Spin(tsLayout, -1000, 1000);
        fldFirstIndent = Spin(tsLayout, -1000, 1000);
        lf->addRow(Key("IDS_BEFORE", "Before:"), fldSpacingBefore);
        lf->addRow(Key("IDS_AFTER", "After:"), fldSpaceAfter);
        lf->addRow(Key("IDS_LINE_SPACING", "Line Spacing:"), cmbLineSpacing);
        lf->addRow(Key("IDS_LEFT", "Left") + QLatin1Char(':'), fldIndentLeft);
        lf->addRow(Key("IDS_RIGHT", "Right") + QLatin1Char(':'), fldIndentRight);
        lf->addRow(Key("IDS_FIRST_LINE", "First Line:"), fldFirstIndent);
        // Indicators only: they follow the first-line indent.
        btnIndented = Toggle(tsLayout, Key("IDS_INDENTED", "Indented"));
        btnHanging = Toggle(tsLayout, Key("IDS_HANGING", "Hanging"));
        auto *ind = new QHBoxLayout;
        for (QToolButton *b : {btnIndented, btnHanging}) {
            // Mouse transparency stops clicks, and the missing focus keeps the keyboard from
            // toggling the button. Code can still check it, which is how ShowIndicators drives
            // both.
            b->setAttribute(Qt::WA_TransparentForMouseEvents);
            b->setFocusPolicy(Qt::NoFocus);
            ind->addWidget(b);
        }
        ind->addStretch();
        lf->addRow(QString(), ind);
        pcStyles->addTab(tsLayout, Key("IDS_LAYOUT", "Layout"));

        // Border page.
        const TBorderPage border = BuildBorderPage(pcStyles, this);
        // The builder returns pointers to the controls it made. They are copied into members
        // because LoadStyle writes to them and UpdatePreview reads them.
        tsBorder = border.Page;
        cobBorderColor = border.Color;
        fldBorderWidth = border.Width;
        fldBorderInternalWidth = border.InternalWidth;
        fldBorderTop = border.OffsetTop;
        fldBorderLeft = border.OffsetLeft;
        fldBorderRight = border.OffsetRight;
        fldBorderBottom = border.OffsetBottom;
        btnBorderVisibleTop = border.VisibleTop;
        btnBorderVisibleLeft = border.VisibleLeft;
        btnBorderVisibleRight = border.VisibleRight;
        btnBorderVisibleBottom = border.VisibleBottom;
        // The checked id of this group is stored unchanged as BorderStyle, while LoadStyle uses
        // BorderStyle as a position in btnBorderType. Ids and list positions therefore have to
        // agree, or a style would come back with another border type than the one chosen.
        m_borderType = border.Types;
        btnBorderType = QList<QToolButton *>(std::begin(border.Type), std::end(border.Type));

        // Background page.
        const TBackgroundPage background = BuildBackgroundPage(pcStyles, TfrmParagraphProperties::GridColors().size(), -100);
        tsBackground = background.Page;
        // Cell i stands for entry i of GridColors, which is why the page is built with that list's
        // size. Cell 0 is the exception: its colour comes from m_gridFirst.
        gridColor = background.Cells;
        // The index is captured by value, so each button keeps its own cell number after the loop
        // ends. The signal is clicked and not toggled, because ShowGrid checks and unchecks cells
        // itself and must not set off a save by doing so.
        for (int i = 0; i < gridColor.size(); ++i)
            connect(gridColor[i], &QToolButton::clicked, this, [this, i] { gridColorClick(i); });
        btnMoreColors = background.MoreColors;
        fldPadTop = background.PadTop;
        fldPadLeft = background.PadLeft;
        fldPadRight = background.PadRight;
        fldPadBottom = background.PadBottom;

        tsFont = new QWidget(pcStyles);
        auto *ff = new QFormLayout(tsFont);
        cmbFontname = new QFontComboBox(tsFont);
        UsePlainFontFamilies(*cmbFontname);
        cmbSize = new QComboBox(tsFont);
        for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
            cmbSize->addItem(QString::number(s));
        ff->addRow(Key("IDS_FONT", "Font") + QLatin1Char(':'), cmbFontname);
        ff->addRow(Key("IDS_SIZE", "Size") + QLatin1Char(':'), cmbSize);
        // The items follow the order of kCharsets, so an index found by CharsetIndex is valid here
        // as it stands.
        cmbCharset = new QComboBox(tsFont);
        // The shown name of each set; its number is the item's data, so a translated name maps back.
        for (const TCharsetEntry &c : kCharsets)
            cmbCharset->addItem(Key(("IDS_CHARSET_" + std::to_string(c.Number)).c_str(), c.English), c.Number);
        ff->addRow(Key("IDS_CHARACTER_SET", "Character Set"), cmbCharset);
        // The button merely shows the colour. The value itself lives in m_style.Color, which the
        // click handler sets before it asks for a save; the background and border colour buttons
        // work the same way.
        cobFontColor = new QPushButton(tsFont);
        cobFontColor->setObjectName(QStringLiteral("cobFontColor"));
        ff->addRow(Key("IDS_COLOR", "Color") + QLatin1Char(':'), cobFontColor);
        auto *fx = new QHBoxLayout;
        btnBold = Toggle(tsFont, QStringLiteral("B"));
        btnItalic = Toggle(tsFont, QStringLiteral("I"));
        btnUnderline = Toggle(tsFont, QStringLiteral("U"));
        btnStrikeOut = Toggle(tsFont, QStringLiteral("S"));
        btnOverline = Toggle(tsFont, QStringLiteral("O"));
        btnAllCaps = Toggle(tsFont, QStringLiteral("AA"));
        btnSuperScript = Toggle(tsFont, QStringLiteral("x²"));
        btnSubScript = Toggle(tsFont, QStringLiteral("x₂"));
        for (QToolButton *b : {btnBold, btnItalic, btnUnderline, btnStrikeOut, btnOverline, btnAllCaps, btnSuperScript, btnSubScript})
            fx->addWidget(b);
        ff->addRow(Key("IDS_STYLE_EFFECTS", "Style Effects"), fx);
        xbxBackColorNone = new QCheckBox(Key("IDS_NONE", "None"), tsFont);
        cobBackColor = new QPushButton(tsFont);
        cobBackColor->setObjectName(QStringLiteral("cobBackColor"));
        auto *back = new QHBoxLayout;
        back->addWidget(cobBackColor);
        back->addWidget(xbxBackColorNone);
        back->addStretch();
        ff->addRow(Key("IDS_3_BACK_COLOR", "Background Color") + QLatin1Char(':'), back);
        auto *code = new QHBoxLayout;
        // The three radio buttons exclude one another because they share the parent tsFont and are
        // auto-exclusive. Another radio button placed directly on this page would join them unless
        // it is put in a button group of its own.
        rbtnCodeNone = new QRadioButton(Key("IDS_NONE", "None"), tsFont);
        rbtnCodeHtml = new QRadioButton(Key("IDS_HTML", "HTML"), tsFont);
        rbtnCodeRtf = new QRadioButton(QStringLiteral("Rtf"), tsFont);
        rbtnCodeNone->setChecked(true);
        code->addWidget(rbtnCodeNone);
        code->addWidget(rbtnCodeHtml);
        code->addWidget(rbtnCodeRtf);
        ff->addRow(Key("IDS_CODE", "Code"), code);
        xbxUnicode = new QCheckBox(Key("IDS_UNICODE", "Unicode"), tsFont);
        ff->addRow(QString(), xbxUnicode);
        labFontSample = new QLabel(tsFont);
        labFontSample->setMinimumHeight(60);
        labFontSample->setAlignment(Qt::AlignCenter);
        ff->addRow(Key("IDS_SAMPLE", "Sample"), labFontSample);
        pcStyles->addTab(tsFont, Key("IDS_FONT", "Font"));
        right->addWidget(pcStyles, 1);

        // The paragraph sample: three paragraphs, the middle one in the style the pages drive.
        rv = new RichViewEdit(this);
        rv->setObjectName(QStringLiteral("rv"));
        rv->setReadOnly(true);
        rv->setMinimumHeight(120);
        // The sample needs two paragraph styles and two text styles: index 0 for the outer
        // paragraphs and index 1 for the middle one. The loops add what the default sheet lacks
        // and do nothing if it already has two. DrawSample and SampleParaStyle both rely on
        // paragraph style 1 being there.
        auto sheet = std::make_shared<RVStyle>(RVStyle::MakeDefault());
        while (sheet->ParaStyles.Count() < 2)
            sheet->ParaStyles.Add(RVParaStyle());
        while (sheet->TextStyles.Count() < 2)
            sheet->TextStyles.Add(RVTextStyle());
        rv->SetStyle(sheet);
        RVDocument doc(sheet);
        const QString preview = Key("IDS_PREVIEW_TEXT", "Preview Text");
        doc.AddNL(preview, 0, 0);
        doc.AddNL(preview, 1, 1);
        doc.AddNL(preview, 0, 0);
        rv->LoadDocument(doc);
        right->addWidget(rv);

        auto *buttons = new QHBoxLayout;
        btnHelp = new QPushButton(Key("IDS_HELP", "Help"), this);
        btnOK = new QPushButton(Key("IDS_OK", "OK"), this);
        btnClose = new QPushButton(Key("IDS_CLOSE", "Close"), this);
        buttons->addWidget(btnHelp);
        buttons->addStretch();
        buttons->addWidget(btnOK);
        buttons->addWidget(btnClose);
        right->addLayout(buttons);
        top->addLayout(right, 2);

        // OK and Close differ in the result code alone. Neither saves or undoes anything, because
        // the edits have already gone to the model by the time a button is pressed.
        connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
        connect(btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
        connect(btnHelp, &QPushButton::clicked, this, [this] { ShowProgramHelp(10080, this); });
        connect(btnAddParaStyle, &QPushButton::clicked, this, [this] { btnAddParaStyleClick(); });
        connect(btnAddTextStyle, &QPushButton::clicked, this, [this] { btnAddTextStyleClick(); });
        connect(btnDeleteStyle, &QPushButton::clicked, this, [this] { btnDeleteStyleClick(); });
        connect(fldStyleName, &QLineEdit::textChanged, this, [this] { fldStyleNameChange(); });
        // The item is null when the tree loses its current item, for example while it is cleared.
        // The m_loading test leaves out selections made by code: FocusStyle loads the style itself
        // after moving the selection.
        connect(vtStyles, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
            if (item && !m_loading)
                LoadStyle(item->data(0, Qt::UserRole).toInt());
        });
        // Changing the alignment toggles two buttons, the old one off and the new one on. Reacting
        // to the one switched on gives a single save per change.
        for (QToolButton *b : {btnAlignLeft, btnAlignCenter, btnAlignRight, btnAlignJustify})
            connect(b, &QToolButton::toggled, this, [this](bool on) { if (on) UpdatePreview(); });
        for (QSpinBox *s : {fldSpacingBefore, fldSpaceAfter, fldIndentLeft, fldIndentRight, fldFirstIndent})
            connect(s, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
        connect(cmbLineSpacing, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
        for (QSpinBox *s : {fldBorderWidth, fldBorderInternalWidth, fldBorderTop, fldBorderLeft, fldBorderRight,
                            fldBorderBottom, fldPadTop, fldPadLeft, fldPadRight, fldPadBottom})
            connect(s, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
        // These four are independent of one another, so switching one off is a change in its own
        // right and has to be saved as well.
        for (QToolButton *b : {btnBorderVisibleTop, btnBorderVisibleLeft, btnBorderVisibleRight, btnBorderVisibleBottom})
            connect(b, &QToolButton::toggled, this, [this] { UpdatePreview(); });
        // The same filter as for the alignment: the type buttons replace one another, and the one
        // switched on triggers the save.
        for (QToolButton *b : btnBorderType)
            connect(b, &QToolButton::toggled, this, [this](bool on) { if (on) UpdatePreview(); });
        connect(btnMoreColors, &QPushButton::clicked, this, [this] { btnMoreColorsClick(); });
        connect(cobBorderColor, &QPushButton::clicked, this, [this] { cobBorderColorClick(); });
        connect(cobFontColor, &QPushButton::clicked, this, [this] { cobFontColorClick(); });
        connect(cobBackColor, &QPushButton::clicked, this, [this] { cobBackColorClick(); });
        connect(cmbCharset, &QComboBox::currentIndexChanged, this, [this] { UpdateFontPreview(); });
        // The flag has to be set before UpdateFontPreview runs, since that method takes the font
        // name from the box only when it is set. While a style loads the box changes too, but that
        // is not the author's choice, so the flag is left alone.
        connect(cmbFontname, &QFontComboBox::currentFontChanged, this, [this] {
            if (!m_loading)
                m_fontChosen = true;
            UpdateFontPreview();
        });
        connect(cmbSize, &QComboBox::currentIndexChanged, this, [this] { UpdateFontPreview(); });
        for (QToolButton *b : {btnBold, btnItalic, btnUnderline, btnStrikeOut, btnOverline, btnAllCaps})
            connect(b, &QToolButton::toggled, this, [this] { UpdateFontPreview(); });
        // These two are not in an exclusive group because both may be off. Switching one on turns
        // the other off, whose own handler then gets "off" and does not answer back, so the two
        // cannot loop. Going from x₂ to x² ends with VShift 50.
        connect(btnSuperScript, &QToolButton::toggled, this, [this](bool on) {
            if (on)
                btnSubScript->setChecked(false);
            UpdateFontPreview();
        });
        connect(btnSubScript, &QToolButton::toggled, this, [this](bool on) {
            if (on)
                btnSuperScript->setChecked(false);
            UpdateFontPreview();
        });
        // The list's type is spelled out because check boxes and radio buttons have different
        // pointer types, from which a plain braced list could not deduce a common one.
        for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{xbxBackColorNone, xbxUnicode, rbtnCodeNone, rbtnCodeHtml, rbtnCodeRtf})
            connect(b, &QAbstractButton::toggled, this, [this] { UpdateFontPreview(); });
        // Puts the grid and the swatches in a defined state before any style is loaded.
        ShowGrid();
        SetSwatch(cobBorderColor, 0, QString());
        SetSwatch(cobFontColor, 0, QString());
        SetSwatch(cobBackColor, kColorNone, Key("IDS_NONE", "None"));
        resize(820, 620);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Style Gallery FormCreate exception: ") + QString::fromUtf8(e.what()));
    }
}

// The model is held by a unique_ptr, which needs the complete type to delete it. The type is known
// here, as the constructor above creates the model.
TfrmStyleGallery::~TfrmStyleGallery() = default;

// Rebuilds the tree from the model and loads its first style. A caller that wants another style
// selected calls FocusStyle afterwards, because the old items and the old selection are gone.
void TfrmStyleGallery::LoadVStylesTree()
{
    // Clearing the tree and adding items can change the current item. The flag keeps the tree's
    // handler from loading a style halfway through the rebuild.
    m_loading = true;
    vtStyles->clear();
    m_model->LoadVStylesTree();
    // Runs parallel to the model's Nodes, so a node's Parent index finds its tree item here. This
    // needs parents to come before their children: a node with Parent 2 can be placed only once
    // items 0 to 2 exist. A negative Parent makes a top-level item.
    QList<QTreeWidgetItem *> items;
    for (const TGalleryNode &n : m_model->Nodes) {
        auto *item = n.Parent < 0 ? new QTreeWidgetItem(vtStyles) : new QTreeWidgetItem(items.at(n.Parent));
        item->setText(0, n.Name);
        // The style's ID travels with the item; the selection handler and FocusStyle identify a
        // style by it and not by its name.
        item->setData(0, Qt::UserRole, n.StyleID);
        items << item;
    }
    vtStyles->expandAll();
    m_loading = false;
    // Forgets the style shown so far. Without this, LoadStyle would take the shortcut for an
    // unchanged ID when the first node is the style already shown, and the controls would keep old
    // values after a reload.
    m_style = TGalleryStyle();
    if (!items.isEmpty())
        FocusStyle(m_model->Nodes[0].StyleID);
}

// Selects the tree item with this ID and loads its style. An ID the tree does not hold leaves the
// selection and the pages as they are.
void TfrmStyleGallery::FocusStyle(int styleID)
{
    QTreeWidgetItemIterator it(vtStyles);
    for (; *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == styleID) {
            // The selection is moved with the handler silenced and the style is then loaded
            // directly. Relying on the signal would not be enough, since the tree sends none when
            // the item is already the current one.
            m_loading = true;
            vtStyles->setCurrentItem(*it);
            m_loading = false;
            LoadStyle(styleID);
            return;
        }
}

// Copies a style from the model into m_style and from there into the controls. m_loading is set
// meanwhile, so the signals the controls send do not save a half-filled page back to the model.
void TfrmStyleGallery::LoadStyle(int styleID)
{
    try {
        if (styleID == m_style.StyleID)
            return;
        // The model fills a local copy first. If Load reports failure, m_style and the controls
        // still belong together and show the previous style.
        TGalleryStyle s;
        if (!m_model->Load(styleID, s))
            return;
        m_loading = true;
        m_style = s;
        // The font box may show a substitute for the stored font, so a newly loaded style starts
        // with no font chosen.
        m_fontChosen = false;
        fldStyleName->setText(s.StyleName);
        xbxDefaultStyle->setChecked(s.DefaultStyle);
        const bool text = s.IsText();
        labStyleName->setText(text ? Key("IDS_TEXT_STYLE", "Text Style:") : Key("IDS_PARAGRAPH_STYLE", "Paragraph Style:"));
        // Read before any tab is hidden, because QTabWidget moves to another page by itself when
        // the current one disappears. Coming from a text style the Layout page is opened; going
        // from one paragraph style to another keeps the page the author was on.
        const bool fontInFront = pcStyles->currentWidget() == tsFont;
        for (QWidget *page : {tsLayout, tsBorder, tsBackground})
            pcStyles->setTabVisible(pcStyles->indexOf(page), !text);
        pcStyles->setTabVisible(pcStyles->indexOf(tsFont), text);
        if (text)
            pcStyles->setCurrentWidget(tsFont);
        else if (fontInFront || !pcStyles->currentWidget() || pcStyles->currentWidget() == tsFont)
            pcStyles->setCurrentWidget(tsLayout);
        rv->setVisible(!text);
        if (text) {
            cmbFontname->setCurrentFont(QFont(s.FontName));
            const int size = cmbSize->findText(QString::number(s.Size));
            if (size >= 0)
                cmbSize->setCurrentIndex(size);
            btnBold->setChecked(s.Bold);
            btnItalic->setChecked(s.Italic);
            btnUnderline->setChecked(s.Underline);
            btnStrikeOut->setChecked(s.StrikeOut);
            btnOverline->setChecked(s.Overline);
            btnAllCaps->setChecked(s.AllCaps);
            // The two buttons stand for the shifts 50 and -50; any other value leaves both
            // unchecked.
            btnSuperScript->setChecked(s.VShift == 50);
            btnSubScript->setChecked(s.VShift == -50);
            xbxBackColorNone->setChecked(s.BackColor == kColorNone);
            // A stored number no list item stands for leaves the list as it was.
            const int cs = CharsetIndex(s.Charset);
            if (cs >= 0)
                cmbCharset->setCurrentIndex(cs);
            SetSwatch(cobFontColor, s.Color, QString());
            SetSwatch(cobBackColor, s.BackColor, Key("IDS_NONE", "None"));
            (s.Code == TGalleryStyle::CodeRtf ? rbtnCodeRtf : s.Code == TGalleryStyle::CodeHtml ? rbtnCodeHtml : rbtnCodeNone)->setChecked(true);
            xbxUnicode->setChecked(s.Unicode);
        } else {
            (s.Alignment == rvaCenter ? btnAlignCenter : s.Alignment == rvaRight ? btnAlignRight
             : s.Alignment == rvaJustify ? btnAlignJustify : btnAlignLeft)->setChecked(true);
            fldSpacingBefore->setValue(s.SpaceBefore);
            fldSpaceAfter->setValue(s.SpaceAfter);
            cmbLineSpacing->setCurrentIndex(TStyleGalleryModel::LineSpacingEntry(s.LineSpacing));
            fldIndentLeft->setValue(s.LeftIndent);
            fldIndentRight->setValue(s.RightIndent);
            fldFirstIndent->setValue(s.FirstIndent);
            // Called here directly because UpdatePreview, which normally does it, returns at once
            // during loading. It reads the first-line box, so that box has to be filled before.
            ShowIndicators();
            SetSwatch(cobBorderColor, s.BorderColor, QString());
            fldBorderWidth->setValue(s.BorderWidth);
            fldBorderInternalWidth->setValue(s.BorderInternalWidth);
            btnBorderVisibleTop->setChecked(s.BorderVisibleTop);
            btnBorderVisibleLeft->setChecked(s.BorderVisibleLeft);
            btnBorderVisibleRight->setChecked(s.BorderVisibleRight);
            btnBorderVisibleBottom->setChecked(s.BorderVisibleBottom);
            // The six types have the numbers 0 to 5. A stored number outside that range, such as
            // 7, checks button 0.
            btnBorderType.value(s.BorderStyle >= 0 && s.BorderStyle < 6 ? s.BorderStyle : 0)->setChecked(true);
            fldBorderTop->setValue(s.BorderTop);
            fldBorderLeft->setValue(s.BorderLeft);
            fldBorderRight->setValue(s.BorderRight);
            fldBorderBottom->setValue(s.BorderBottom);
            // A colour the grid lacks goes into its first cell, chosen.
            const QList<int> colors = TfrmParagraphProperties::GridColors();
            const int cell = colors.indexOf(s.BackgroundColor);
            // Three cases: a colour at position 7 gives cell 7 chosen and a transparent first
            // cell. A colour the grid lacks has position -1, so it becomes the first cell's colour
            // and cell 0 is chosen. "No colour" gives a transparent first cell, chosen. In all
            // three GridChosenColor returns the stored colour again.
            m_gridFirst = cell > 0 || s.BackgroundColor == kColorNone ? kColorNone : s.BackgroundColor;
            m_gridChosen = cell > 0 ? cell : 0;
            ShowGrid();
            fldPadTop->setValue(s.PadTop);
            fldPadLeft->setValue(s.PadLeft);
            fldPadRight->setValue(s.PadRight);
            fldPadBottom->setValue(s.PadBottom);
        }
        if (!text)
            DrawSample(); // nothing is saved while a style loads
        m_loading = false;
        labFontSample->setText(QStringLiteral(">>>   ") + (SampleText.isEmpty() ? QStringLiteral("Text") : SampleText) + QStringLiteral("   <<<"));
    } catch (const std::exception &e) {
        // Without this reset an exception would leave the flag set, and UpdatePreview and
        // UpdateFontPreview would ignore later changes.
        m_loading = false;
        LogMessage(QStringLiteral("vtStylesFocusChanged exception: ") + QString::fromUtf8(e.what()));
    }
}

// Called when the model refuses to save the current style. Reloading the tree replaces m_style
// with the first style in it, so a caller must not use m_style after this returns.
void TfrmStyleGallery::SaveFailed()
{
    MessageBox(QStringLiteral("This style is no longer in the project (another author may have deleted it). "
                              "The list of styles has been loaded again."),
               Key("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
    LoadVStylesTree();
}

// Reads the Font page into m_style, redraws the font sample and saves. It serves text styles;
// UpdatePreview is its counterpart for paragraph styles. The text colour is not read from a
// control, so cobFontColorClick has to put it into m_style first.
void TfrmStyleGallery::UpdateFontPreview()
{
    if (m_loading || m_style.StyleID < 0 || !m_style.IsText())
        return;
    try {
        bool ok = false;
        const int size = cmbSize->currentText().toInt(&ok);
        // Thrown before m_style is touched. The handler below logs it, and nothing is changed or
        // saved.
        if (!ok)
            throw std::runtime_error("the size is not a number");
        m_style.StyleName = fldStyleName->text();
        // A font this machine lacks is shown by a stand-in; the stored name stays until the
        // author picks another font.
        if (m_fontChosen)
            m_style.FontName = PlainFontFamily(cmbFontname->currentFont().family());
        m_style.Size = size;
        m_style.Bold = btnBold->isChecked();
        m_style.Italic = btnItalic->isChecked();
        m_style.Underline = btnUnderline->isChecked();
        m_style.StrikeOut = btnStrikeOut->isChecked();
        m_style.Overline = btnOverline->isChecked();
        m_style.AllCaps = btnAllCaps->isChecked();
        // x₂ gives -50, x² gives 50 and neither gives 0, the reverse of what LoadStyle does.
        m_style.VShift = btnSubScript->isChecked() ? -50 : btnSuperScript->isChecked() ? 50 : 0;
        // A ticked "None" overrides whatever colour m_style holds. Unticking it brings no colour
        // back: BackColor stays at "none" until one is picked.
        if (xbxBackColorNone->isChecked())
            m_style.BackColor = kColorNone;
        m_style.Unicode = xbxUnicode->isChecked();
        // Stored as the decimal text that CharsetIndex parses, for example "204" for RUSSIAN. With
        // nothing selected the stored value is kept.
        if (cmbCharset->currentIndex() >= 0)
            m_style.Charset = QString::number(cmbCharset->currentData().toInt());
        SetSwatch(cobBackColor, m_style.BackColor, Key("IDS_NONE", "None"));
        m_style.Code = rbtnCodeRtf->isChecked() ? TGalleryStyle::CodeRtf : rbtnCodeHtml->isChecked() ? TGalleryStyle::CodeHtml : TGalleryStyle::CodeNone;
        QFont f(m_style.FontName, m_style.Size);
        f.setBold(m_style.Bold);
        f.setItalic(m_style.Italic);
        f.setUnderline(m_style.Underline);
        f.setStrikeOut(m_style.StrikeOut);
        f.setOverline(m_style.Overline);
        f.setCapitalization(m_style.AllCaps ? QFont::AllUppercase : QFont::MixedCase);
        labFontSample->setFont(f);
        QPalette pal = labFontSample->palette();
        // The mask keeps the low 24 bits, the three colour bytes, and drops anything above them.
        pal.setColor(QPalette::WindowText, ColorToQColor(m_style.Color & 0xFFFFFF, Qt::black));
        labFontSample->setPalette(pal);
        // A label paints its Window colour only when auto-fill is on, so switching it off is what
        // shows "no background"; a colour left in the palette from an earlier style then has no
        // effect.
        labFontSample->setAutoFillBackground(m_style.BackColor != kColorNone);
        if (m_style.BackColor != kColorNone) {
            pal.setColor(QPalette::Window, ColorToQColor(m_style.BackColor & 0xFFFFFF));
            labFontSample->setPalette(pal);
        }
        // Kept as the last step, since SaveFailed reloads the tree and with it m_style.
        if (!m_model->SaveTextStyle(m_style))
            SaveFailed();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("cmbFontnameChange exception: ") + QString::fromUtf8(e.what()));
    }
}

// Reads the Layout, Border and Background pages into m_style, redraws the sample and saves. The
// whole style is collected on any change, whichever control moved. The border colour is missing
// from the list because cobBorderColorClick writes it to m_style beforehand.
void TfrmStyleGallery::UpdatePreview()
{
    if (m_style.StyleID < 0 || m_style.IsText())
        return;
    try {
        if (m_loading)
            return;
        m_style.StyleName = fldStyleName->text();
        m_style.Alignment = btnAlignCenter->isChecked() ? rvaCenter : btnAlignRight->isChecked() ? rvaRight
            : btnAlignJustify->isChecked() ? rvaJustify : rvaLeft;
        m_style.SpaceBefore = fldSpacingBefore->value();
        m_style.SpaceAfter = fldSpaceAfter->value();
        m_style.LineSpacing = TStyleGalleryModel::LineSpacingOfEntry(cmbLineSpacing->currentIndex());
        m_style.LeftIndent = fldIndentLeft->value();
        m_style.RightIndent = fldIndentRight->value();
        m_style.FirstIndent = fldFirstIndent->value();
        m_style.BorderWidth = fldBorderWidth->value();
        m_style.BorderInternalWidth = fldBorderInternalWidth->value();
        m_style.BorderVisibleTop = btnBorderVisibleTop->isChecked();
        m_style.BorderVisibleLeft = btnBorderVisibleLeft->isChecked();
        m_style.BorderVisibleRight = btnBorderVisibleRight->isChecked();
        m_style.BorderVisibleBottom = btnBorderVisibleBottom->isChecked();
        // checkedId is -1 when no type button is checked, which is stored as no border.
        m_style.BorderStyle = m_borderType->checkedId() < 0 ? rvbNone : m_borderType->checkedId();
        m_style.BorderTop = fldBorderTop->value();
        m_style.BorderLeft = fldBorderLeft->value();
        m_style.BorderRight = fldBorderRight->value();
        m_style.BorderBottom = fldBorderBottom->value();
        m_style.BackgroundColor = GridChosenColor();
        m_style.PadTop = fldPadTop->value();
        m_style.PadLeft = fldPadLeft->value();
        m_style.PadRight = fldPadRight->value();
        m_style.PadBottom = fldPadBottom->value();
        // The indicator buttons have no handlers connected, so checking them from here does not
        // lead back into this method.
        ShowIndicators();
        // Drawn before the save, because a failed save can replace m_style with another style.
        DrawSample();
        if (!m_model->SaveParaStyle(m_style))
            SaveFailed();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnAlignLeftClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// Runs for each edit of the text, so the name is saved while it is being typed. Both update
// methods read the name box themselves; this one merely picks the method for the kind of style.
// LoadStyle's setText also raises the signal, hence the m_loading test.
void TfrmStyleGallery::fldStyleNameChange()
{
    if (m_loading || m_style.StyleID < 0)
        return;
    m_style.IsText() ? UpdateFontPreview() : UpdatePreview();
}

// Asks for the name of a new style. False means cancelled or left empty, and the callers then stop
// without a message. The name is passed on as typed, without trimming, so a single space counts as
// a name.
bool TfrmStyleGallery::AskName(bool paragraph, QString &name)
{
    TfrmGetResponse dlg(this);
    dlg.setWindowTitle(paragraph ? Key("IDS_NEW_PARAGRAPH_STYLE", "New Paragraph Style") : Key("IDS_NEW_TEXT_STYLE", "New Text Style"));
    dlg.lblTitle->setText(Key("IDS_STYLE_NAME", "Style Name:"));
    dlg.btnHelp->setVisible(false);
    if (ShowModal(dlg) != QDialog::Accepted)
        return false;
    name = dlg.editText->text();
    return !name.isEmpty();
}

void TfrmStyleGallery::btnAddParaStyleClick()
{
    try {
        QString name, message;
        if (!AskName(true, name))
            return;
        const int id = m_model->AddStyle(true, name, message);
        // A negative ID means no style was added. The model's message, if there is one, tells the
        // author why.
        if (id < 0) {
            if (!message.isEmpty())
                MessageBox(message, Key("IDS_INFORMATION", "Information"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        // The rebuild has to come first: the new style has no tree item before it, and FocusStyle
        // would find nothing.
        LoadVStylesTree();
        FocusStyle(id);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnAddParaStyleClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// Works like btnAddParaStyleClick, with false passed to AskName and AddStyle to ask for a text
// style.
void TfrmStyleGallery::btnAddTextStyleClick()
{
    try {
        QString name, message;
        if (!AskName(false, name))
            return;
        const int id = m_model->AddStyle(false, name, message);
        if (id < 0) {
            if (!message.isEmpty())
                MessageBox(message, Key("IDS_INFORMATION", "Information"), MB_OK | MB_ICONINFORMATION);
            return;
        }
        LoadVStylesTree();
        FocusStyle(id);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnAddTextStyleClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmStyleGallery::btnDeleteStyleClick()
{
    try {
        if (m_style.StyleID < 0)
            return;
        // A default style skips the confirmation: the model's message is shown as a warning, and
        // the tree and the selection stay as they are.
        if (m_style.DefaultStyle) {
            QString message;
            m_model->DeleteStyle(m_style.StyleID, message);
            MessageBox(message, Key("IDS_WARNING", "Warning"), MB_OK | MB_ICONWARNING);
            return;
        }
        if (MessageBox(Key("IDS_DELETE_STYLE", "Are you sure you want to permanently delete this Style?"),
                       Key("IDS_CONFIRM", "Please Confirm"), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        QString message;
        // The model names the style to select next. With a negative answer the first style remains
        // selected, as LoadVStylesTree leaves it.
        const int focus = m_model->DeleteStyle(m_style.StyleID, message);
        LoadVStylesTree();
        if (focus >= 0)
            FocusStyle(focus);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnDeleteStyleClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// Copies the paragraph settings of m_style into style 1 of the sample's sheet, the style of the
// middle paragraph. Nothing is saved here, which lets LoadStyle use it too. A paragraph setting
// added to TGalleryStyle needs a line here to show in the sample.
void TfrmStyleGallery::DrawSample()
{
    RVParaStyle &p = rv->Style().ParaStyles[1];
    p.Alignment = m_style.Alignment;
    p.SpaceBefore = m_style.SpaceBefore;
    p.SpaceAfter = m_style.SpaceAfter;
    p.LineSpacing = m_style.LineSpacing;
    p.LeftIndent = m_style.LeftIndent;
    p.RightIndent = m_style.RightIndent;
    p.FirstIndent = m_style.FirstIndent;
    p.BorderStyle = m_style.BorderStyle;
    p.BorderColor = m_style.BorderColor;
    p.BorderWidth = m_style.BorderWidth;
    p.BorderInternalWidth = m_style.BorderInternalWidth;
    p.BorderVisibleTop = m_style.BorderVisibleTop;
    p.BorderVisibleLeft = m_style.BorderVisibleLeft;
    p.BorderVisibleRight = m_style.BorderVisibleRight;
    p.BorderVisibleBottom = m_style.BorderVisibleBottom;
    p.BorderTop = m_style.BorderTop;
    p.BorderLeft = m_style.BorderLeft;
    p.BorderRight = m_style.BorderRight;
    p.BorderBottom = m_style.BorderBottom;
    p.BackgroundColor = m_style.BackgroundColor;
    p.PadTop = m_style.PadTop;
    p.PadLeft = m_style.PadLeft;
    p.PadRight = m_style.PadRight;
    p.PadBottom = m_style.PadBottom;
    // Comes after the last assignment, so the sample is laid out once from the complete set of
    // values.
    rv->Format();
}

// Gives read access to the style DrawSample fills.
const RVParaStyle &TfrmStyleGallery::SampleParaStyle() const { return rv->Style().ParaStyles[1]; }

// The sign of the first-line indent decides: 20 lights Indented, -20 lights Hanging and 0 neither.
// The value comes from the box and not from m_style.
void TfrmStyleGallery::ShowIndicators()
{
    const int first = fldFirstIndent->value();
    btnIndented->setChecked(first > 0);
    btnHanging->setChecked(first < 0);
}

// Cell 0 has no fixed colour and answers with m_gridFirst, which is either "none" or a colour of
// the author's own. Other cells look up the palette, and a position outside it gives "none".
int TfrmStyleGallery::GridChosenColor() const
{
    if (m_gridChosen == 0)
        return m_gridFirst;
    return TfrmParagraphProperties::GridColors().value(m_gridChosen, kColorNone);
}

// Repaints the cells from m_gridFirst and m_gridChosen, so those two have to be set before the
// call. Cells beyond the first index the palette without a check, which holds because the page is
// built with as many cells as the palette has colours.
void TfrmStyleGallery::ShowGrid()
{
    const QList<int> colors = TfrmParagraphProperties::GridColors();
    for (int i = 0; i < gridColor.size(); ++i) {
        SetSwatch(gridColor[i], i == 0 ? m_gridFirst : colors[i], Key("IDS_TRANSPARENT", "Transparent"));
        gridColor[i]->setChecked(i == m_gridChosen);
    }
}

// Picks a palette colour. With an own colour in cell 0, a click on cell 3 chooses entry 3 and
// drops the own colour; a click on cell 0 itself chooses "none". UpdatePreview then fetches the
// result through GridChosenColor.
void TfrmStyleGallery::gridColorClick(int cell)
{
    try {
        if (cell < 0 || cell >= gridColor.size())
            return;
        // A click on the grid gives the first cell back its "no colour".
        m_gridFirst = kColorNone;
        m_gridChosen = cell;
        ShowGrid();
        UpdatePreview();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("gridColorClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// Takes the colour to start from and returns the picked one in the same variable; on cancel it
// returns false and leaves the variable alone. A dialog set in ColorDialog is used in place of the
// local one.
bool TfrmStyleGallery::PickColor(int &color)
{
    QColorDialog own(this);
    QColorDialog &cd = ColorDialog ? *ColorDialog : own;
    cd.setOption(QColorDialog::DontUseNativeDialog);
    // "No colour" cannot be shown in the colour dialog, so the choice starts from white in that
    // case.
    cd.setCurrentColor(ColorToQColor(color == kColorNone ? kColorWhite : (color & 0xFFFFFF)));
    if (ShowModal(cd) != QDialog::Accepted)
        return false;
    color = QColorToColor(cd.currentColor());
    return true;
}

// A picked colour goes into cell 0, even one that the palette also holds; when the style is loaded
// again, LoadStyle finds it in the palette and chooses its proper cell. After a cancel the grid
// stays as it was and UpdatePreview works with the unchanged colour.
void TfrmStyleGallery::btnMoreColorsClick()
{
    try {
        int color = GridChosenColor();
        if (PickColor(color)) {
            m_gridFirst = color;
            m_gridChosen = 0;
            ShowGrid();
        }
        UpdatePreview();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnMoreColorsClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmStyleGallery::cobBorderColorClick()
{
    try {
        if (m_style.StyleID < 0 || m_style.IsText())
            return;
        int color = m_style.BorderColor;
        if (!PickColor(color))
            return;
        // Set before UpdatePreview, which saves m_style but does not read this colour from any
        // control.
        m_style.BorderColor = color;
        SetSwatch(cobBorderColor, color, QString());
        UpdatePreview();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnAlignLeftClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmStyleGallery::cobFontColorClick()
{
    try {
        // The colour belongs to text styles, so nothing happens without a loaded style or with a
        // paragraph style.
        if (m_style.StyleID < 0 || !m_style.IsText())
            return;
        int color = m_style.Color;
        if (!PickColor(color))
            return;
        // UpdateFontPreview takes the text colour from m_style, both for the sample and for the
        // save, so it has to be there first.
        m_style.Color = color;
        SetSwatch(cobFontColor, color, QString());
        UpdateFontPreview();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("cmbFontnameChange exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmStyleGallery::cobBackColorClick()
{
    try {
        if (m_style.StyleID < 0 || !m_style.IsText())
            return;
        int color = m_style.BackColor;
        if (!PickColor(color))
            return;
        // Storing the colour is not enough by itself: while "None" stays ticked, UpdateFontPreview
        // would overwrite it with "no colour". The box therefore has to be unticked before that
        // call.
        m_style.BackColor = color;
        {
            // A chosen colour unticks "None" without saving twice.
            const QSignalBlocker block(xbxBackColorNone);
            xbxBackColorNone->setChecked(false);
        }
        // Outside the block, so the check box sends signals again by now, and this one call does
        // the redraw and the save.
        UpdateFontPreview();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("cmbFontnameChange exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
