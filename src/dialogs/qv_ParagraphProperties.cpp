/*
 * Edits the layout, border and background of a paragraph style and shows the result live in a
 * small sample text. RunParagraphProperties copies the style at the editor's current paragraph,
 * LoadFromStyle spreads the copy over the controls, and ApplyToStyle collects it again after OK.
 * In between, a changed control leads to UpdatePreview, which writes the control values into style
 * 1 of the sample's own style sheet. The two colours have no value-holding control, so they live
 * in BorderColor and ChosenBackColor. The page builders and small helpers are free functions that
 * return their widgets to the caller for wiring.
 */
#include "dialogs/qv_ParagraphProperties.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RichViewEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace qv {

namespace styledialog {

// The English text stands in when no table is loaded, so no message goes out empty.
QString Key(const char *k, const char *def)
{
    const QString s = LoadStrWDef(QString::fromLatin1(k), QString::fromLatin1(def));
    // Covers a lookup that succeeds but yields an empty string, which the default passed above may
    // not catch.
    return s.isEmpty() ? QString::fromLatin1(def) : s;
}

// The range also limits what LoadFromStyle can show: QSpinBox clamps, so a style value of 150 put
// into a -100 to 100 box reads back as 100.
QSpinBox *Spin(QWidget *parent, int lo, int hi)
{
    auto *s = new QSpinBox(parent);
    s->setRange(lo, hi);
    return s;
}

// The button stays down when pressed but knows nothing of its neighbours; where only one may be
// down, a QButtonGroup or the click handlers have to see to it.
QToolButton *Toggle(QWidget *parent, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setCheckable(true);
    b->setAutoRaise(false);
    return b;
}

// Text and background exclude each other: no colour shows noneText on a plain button, a colour
// shows only the fill. Both are set each time, so a button can switch either way without keeping
// traces of its former state.
void SetSwatch(QAbstractButton *b, int color, const QString &noneText)
{
    if (color == kColorNone) {
        b->setText(noneText);
        b->setStyleSheet(QString());
    } else {
        b->setText(QString());
        // Only the low 24 bits carry the colour, so anything in the high byte is masked off before
        // the conversion; name() then gives the #rrggbb form a style sheet accepts.
        b->setStyleSheet(QStringLiteral("background-color: %1;").arg(ColorToQColor(color & 0xFFFFFF).name()));
    }
}

} // namespace styledialog

using namespace styledialog;

// Builds the widgets and adds the tab, but leaves colours, captions of the cells and connections
// to the caller. The cells are not grouped, so the caller must also keep just one of them down.
// padMinimum lets a caller decide whether negative padding can be entered.
TBackgroundPage BuildBackgroundPage(QTabWidget *tabs, int cellCount, int padMinimum)
{
    TBackgroundPage b;
    b.Page = new QWidget(tabs);
    auto *bkp = new QGridLayout(b.Page);
    auto *grpBack = new QGroupBox(Key("IDS_BACK_COLOR", "Background Color"), b.Page);
    auto *gg = new QGridLayout(grpBack);
    for (int i = 0; i < cellCount; ++i) {
        auto *cell = new QToolButton(grpBack);
        cell->setCheckable(true);
        cell->setMinimumSize(22, 22);
        // Cell 0, the no-colour entry, fills the top row; the others follow in rows of eight. Cell
        // 9 gives 1 + 8 / 8 = 2 and 8 % 8 = 0, so it starts row 2, and cell 40 ends up in row 5,
        // column 7.
        if (i == 0)
            gg->addWidget(cell, 0, 0, 1, 8);
        else
            gg->addWidget(cell, 1 + (i - 1) / 8, (i - 1) % 8);
        b.Cells << cell;
    }
    b.MoreColors = new QPushButton(Key("IDS_MORE_COLORS", "&More Colors"), grpBack);
    // Row 7 is free as long as there are at most 49 cells, one on top and six rows of eight; a
    // larger palette would run into this button.
    gg->addWidget(b.MoreColors, 7, 0, 1, 8);
    bkp->addWidget(grpBack, 0, 0);
    auto *grpPad = new QGroupBox(Key("IDS_PADDING_BETWEEN_CP", "Padding between Color edge and Paragraph"), b.Page);
    auto *gp = new QGridLayout(grpPad);
    b.PadTop = Spin(grpPad, padMinimum, 100);
    b.PadLeft = Spin(grpPad, padMinimum, 100);
    b.PadRight = Spin(grpPad, padMinimum, 100);
    b.PadBottom = Spin(grpPad, padMinimum, 100);
    // The four boxes form a cross, each on the side of the paragraph it pads.
    gp->addWidget(b.PadTop, 0, 1);
    gp->addWidget(b.PadLeft, 1, 0);
    gp->addWidget(b.PadRight, 1, 2);
    gp->addWidget(b.PadBottom, 2, 1);
    bkp->addWidget(grpPad, 0, 1);
    tabs->addTab(b.Page, Key("IDS_BACKGROUND", "Background"));
    return b;
}

// The returned struct only carries pointers. The widgets belong to the page through their Qt
// parents, while the button group, which is no widget, belongs to owner and has to live as long as
// the page is used.
TBorderPage BuildBorderPage(QTabWidget *tabs, QObject *owner)
{
    TBorderPage b;
    b.Page = new QWidget(tabs);
    auto *bp = new QGridLayout(b.Page);
    auto *grpSettings = new QGroupBox(Key("IDS_SETTINGS", "Settings"), b.Page);
    auto *gset = new QFormLayout(grpSettings);
    b.Color = new QPushButton(grpSettings);
    b.Color->setObjectName(QStringLiteral("cobBorderColor"));
    b.Width = Spin(grpSettings, 0, 100);
    b.InternalWidth = Spin(grpSettings, -100, 100);
    gset->addRow(Key("IDS_COLOR", "Color") + QLatin1Char(':'), b.Color);
    gset->addRow(Key("IDS_THICKNESS", "Thickness:"), b.Width);
    gset->addRow(Key("IDS_SPACE_BETWEEN_BORDERS", "Space between borders:"), b.InternalWidth);
    bp->addWidget(grpSettings, 0, 0);

    auto *grpSides = new QGroupBox(Key("IDS_BORDER_SIDES", "Border Sides"), b.Page);
    auto *gsd = new QHBoxLayout(grpSides);
    b.VisibleTop = Toggle(grpSides, Key("IDS_TOP", "Top"));
    b.VisibleLeft = Toggle(grpSides, Key("IDS_LEFT", "Left"));
    b.VisibleRight = Toggle(grpSides, Key("IDS_RIGHT", "Right"));
    b.VisibleBottom = Toggle(grpSides, Key("IDS_BOTTOM", "Bottom"));
    // The sides are independent of each other, so they get no button group; any combination can be
    // down.
    for (QToolButton *side : {b.VisibleTop, b.VisibleLeft, b.VisibleRight, b.VisibleBottom})
        gsd->addWidget(side);
    bp->addWidget(grpSides, 0, 1);

    auto *grpOffsets = new QGroupBox(Key("IDS_SPACING_BETWEEN_BP", "Spacing between Border and Paragraph"), b.Page);
    auto *go = new QGridLayout(grpOffsets);
    b.OffsetTop = Spin(grpOffsets, -100, 100);
    b.OffsetLeft = Spin(grpOffsets, -100, 100);
    b.OffsetRight = Spin(grpOffsets, -100, 100);
    b.OffsetBottom = Spin(grpOffsets, -100, 100);
    go->addWidget(b.OffsetTop, 0, 1);
    go->addWidget(b.OffsetLeft, 1, 0);
    go->addWidget(b.OffsetRight, 1, 2);
    go->addWidget(b.OffsetBottom, 2, 1);
    bp->addWidget(grpOffsets, 1, 0);

    auto *grpType = new QGroupBox(Key("IDS_BORDER_TYPE", "Border Type"), b.Page);
    auto *gt = new QGridLayout(grpType);
    // A QButtonGroup is exclusive by default, so pressing one border type releases the one before.
    b.Types = new QButtonGroup(owner);
    const char *names[] = {"None", "Single", "Double", "Triple", "Thick Inside", "Thick Outside"};
    // The index serves as the button's id in the group and is also used as the style's BorderStyle
    // number, by BorderStyleValue on the way out and LoadFromStyle on the way in. Reordering the
    // buttons would therefore change the meaning of stored styles. Only the last three captions
    // are taken from names.
    for (int i = 0; i < 6; ++i) {
        b.Type[i] = Toggle(grpType, i == 0   ? Key("IDS_NONE", "None")
                                    : i == 1 ? Key("IDS_SINGLE", "Single")
                                    : i == 2 ? Key("IDS_DOUBLE", "Double")
                                             : QString::fromLatin1(names[i]));
        b.Types->addButton(b.Type[i], i);
        // Two rows of three: type 4 goes to row 1, column 1.
        gt->addWidget(b.Type[i], i / 3, i % 3);
    }
    // An exclusive group starts with nothing checked until a button is set, so None is pressed
    // here.
    b.Type[0]->setChecked(true);
    bp->addWidget(grpType, 1, 1);
    tabs->addTab(b.Page, Key("IDS_BORDER", "Border"));
    return b;
}

// A colour's position is its cell number on the background page, shared by the swatches,
// ShowChosenColor and gridColorColorChange. There are 41 entries, one for no colour and five rows
// of eight, so an insertion shifts the cells after it.
QList<int> TfrmParagraphProperties::GridColors()
{
    // "No colour" first, then the usual forty-colour palette's light and strong rows.
    return {kColorNone, 0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333,
            0x000080, 0x0066FF, 0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080,
            0x0000FF, 0x0099FF, 0x00CC99, 0x669933, 0xCCCC33, 0xFF6633, 0x800080, 0x999999,
            0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00, 0x663399, 0xC0C0C0,
            0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF};
}

TfrmParagraphProperties::TfrmParagraphProperties(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmParagraphProperties"));
    FormCreate();
}

TfrmParagraphProperties::~TfrmParagraphProperties() = default;

// Builds all pages and the sample first and connects the signals afterwards, so the initial
// setChecked calls do not start redraws while controls are still being created.
void TfrmParagraphProperties::FormCreate()
{
    try {
        setWindowTitle(Key("IDS_PARAGRAPH_PROPERTIES", "Paragraph Properties"));
        auto *top = new QVBoxLayout(this);
        pcMain = new QTabWidget(this);
        top->addWidget(pcMain);

        // Layout page.
        auto *layoutPage = new QWidget(pcMain);
        auto *lp = new QGridLayout(layoutPage);
        auto *grpAlign = new QGroupBox(Key("IDS_ALIGNMENT", "Alignment"), layoutPage);
        auto *ga = new QHBoxLayout(grpAlign);
        btnAlignLeft = Toggle(grpAlign, Key("IDS_LEFT", "Left"));
        btnAlignCenter = Toggle(grpAlign, Key("IDS_CENTER", "Center"));
        btnAlignRight = Toggle(grpAlign, Key("IDS_RIGHT", "Right"));
        btnAlignJustify = Toggle(grpAlign, QStringLiteral("Justify"));
        btnAlignLeft->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-left")));
        btnAlignCenter->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-center")));
        btnAlignRight->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-right")));
        btnAlignJustify->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-fill")));
        // Makes the four buttons exclusive. They get no ids of their own here, which is why
        // AlignmentValue asks the buttons themselves.
        m_align = new QButtonGroup(this);
        for (QToolButton *b : {btnAlignLeft, btnAlignCenter, btnAlignRight, btnAlignJustify}) {
            m_align->addButton(b);
            ga->addWidget(b);
        }
        btnAlignLeft->setChecked(true);
        lp->addWidget(grpAlign, 0, 0);

        auto *grpSpacing = new QGroupBox(Key("IDS_SPACING", "Spacing"), layoutPage);
        auto *gs = new QFormLayout(grpSpacing);
        fldSpacingBefore = Spin(grpSpacing, -100, 100);
        fldSpaceAfter = Spin(grpSpacing, -100, 100);
        cmbLineSpacing = new QComboBox(grpSpacing);
        cmbLineSpacing->addItems({Key("IDS_SINGLE", "Single"), Key("IDS_ONEANDHALF_LINES", "1.5 Lines"), Key("IDS_DOUBLE", "Double")});
        gs->addRow(Key("IDS_BEFORE", "Before:"), fldSpacingBefore);
        gs->addRow(Key("IDS_AFTER", "After:"), fldSpaceAfter);
        gs->addRow(Key("IDS_LINE_SPACING", "Line Spacing:"), cmbLineSpacing);
        lp->addWidget(grpSpacing, 1, 0);

        auto *grpIndents = new QGroupBox(Key("IDS_INDENTS", "Indents"), layoutPage);
        auto *gi = new QFormLayout(grpIndents);
        btnIndentLeft = Spin(grpIndents, -500, 500);
        btnIndentRight = Spin(grpIndents, -500, 500);
        btnFirstIndent = Spin(grpIndents, -500, 500);
        // This pair is not in a group: btnIndentedClick and btnHangingClick release the other
        // button by hand. Neither state is stored in the style; it is expressed by the sign of the
        // first-line indent.
        btnIndented = Toggle(grpIndents, Key("IDS_INDENTED", "Indented"));
        btnHanging = Toggle(grpIndents, Key("IDS_HANGING", "Hanging"));
        btnIndented->setChecked(true);
        auto *dir = new QHBoxLayout;
        dir->addWidget(btnIndented);
        dir->addWidget(btnHanging);
        gi->addRow(Key("IDS_LEFT", "Left") + QLatin1Char(':'), btnIndentLeft);
        gi->addRow(Key("IDS_RIGHT", "Right") + QLatin1Char(':'), btnIndentRight);
        gi->addRow(Key("IDS_FIRST_LINE", "First Line:"), btnFirstIndent);
        gi->addRow(QString(), dir);
        lp->addWidget(grpIndents, 0, 1, 2, 1);

        xbxR2L = new QCheckBox(Key("IDS_RIGHT_TO_LEFT", "Right-To-Left?"), layoutPage);
        xbxNoWrap = new QCheckBox(QStringLiteral("No Wrap"), layoutPage);
        // The author does not see this box. LoadFromStyle sets it from the style, but ApplyToStyle
        // leaves Options alone, so a style's no-wrap setting survives OK unchanged.
        xbxNoWrap->setVisible(false);
        lp->addWidget(xbxR2L, 2, 0);
        pcMain->addTab(layoutPage, Key("IDS_LAYOUT", "Layout"));

        // Border page.
        const TBorderPage border = BuildBorderPage(pcMain, this);
        cobBorderColor = border.Color;
        fldBorderWidth = border.Width;
        fldBorderInternalWidth = border.InternalWidth;
        fldBorderOffsetTop = border.OffsetTop;
        fldBorderOffsetLeft = border.OffsetLeft;
        fldBorderOffsetRight = border.OffsetRight;
        fldBorderOffsetBottom = border.OffsetBottom;
        btnBorderVisibleTop = border.VisibleTop;
        btnBorderVisibleLeft = border.VisibleLeft;
        btnBorderVisibleRight = border.VisibleRight;
        btnBorderVisibleBottom = border.VisibleBottom;
        m_border = border.Types;
        btnBorderTypeNone = border.Type[0];
        btnBorderTypeSingle = border.Type[1];
        btnBorderTypeDouble = border.Type[2];
        btnBorderTypeTriple = border.Type[3];
        btnBorderTypeThickInside = border.Type[4];
        btnBorderTypeThickOutside = border.Type[5];

        // Background page.
        const QList<int> colors = GridColors();
        // One cell per colour keeps gridColor and GridColors the same length, which the loops over
        // both rely on. Padding starts at 0 here, so it cannot be negative.
        const TBackgroundPage back = BuildBackgroundPage(pcMain, colors.size(), 0);
        gridColor = back.Cells;
        for (int i = 0; i < colors.size(); ++i) {
            SetSwatch(gridColor[i], colors[i], Key("IDS_TRANSPARENT", "Transparent"));
            // The index is captured by value, so each cell reports its own number and not the
            // loop's last one.
            connect(gridColor[i], &QToolButton::clicked, this, [this, i] { gridColorColorChange(i); });
        }
        btnMoreColors = back.MoreColors;
        fldPadTop = back.PadTop;
        fldPadLeft = back.PadLeft;
        fldPadRight = back.PadRight;
        fldPadBottom = back.PadBottom;

        // The sample: three paragraphs, the middle one in the style the dialog drives.
        auto *grpSample = new QGroupBox(Key("IDS_SAMPLE", "Sample"), this);
        auto *gsm = new QVBoxLayout(grpSample);
        rv = new RichViewEdit(grpSample);
        rv->setReadOnly(true);
        rv->setMinimumHeight(150);
        // The sample gets a style sheet of its own, so trying out values never touches the edited
        // document. The style added next is addressed as number 1 by SampleStyle, UpdatePreview
        // and LoadFromStyle, so no other may be added ahead of it.
        auto sheet = std::make_shared<RVStyle>(RVStyle::MakeDefault());
        sheet->ParaStyles.Add(RVParaStyle());
        rv->SetStyle(sheet);
        RVDocument doc(sheet);
        const QString text = Key("IDS_PREVIEW_TEXT", "Preview Text");
        doc.AddNL(text, 0, 0);
        doc.AddNL(text, 0, 1);
        doc.AddNL(text, 0, 0);
        rv->LoadDocument(doc);
        gsm->addWidget(rv);
        top->addWidget(grpSample);

        auto *buttons = new QHBoxLayout;
        btnHelp = new QPushButton(Key("IDS_HELP", "Help"), this);
        btnHelp->setVisible(false);
        btnOK = new QPushButton(Key("IDS_OK", "OK"), this);
        btnCancel = new QPushButton(Key("IDS_CANCEL", "Cancel"), this);
        btnOK->setDefault(true);
        buttons->addWidget(btnHelp);
        buttons->addStretch();
        buttons->addWidget(btnOK);
        buttons->addWidget(btnCancel);
        top->addLayout(buttons);

        connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
        connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
        connect(btnIndented, &QToolButton::clicked, this, [this] { btnIndentedClick(); });
        connect(btnHanging, &QToolButton::clicked, this, [this] { btnHangingClick(); });
        connect(btnMoreColors, &QPushButton::clicked, this, [this] { btnMoreColorsClick(); });
        // Every layout, border and padding control redraws the sample.
        for (QToolButton *b : {btnAlignLeft, btnAlignCenter, btnAlignRight, btnAlignJustify, btnBorderVisibleTop,
                               btnBorderVisibleLeft, btnBorderVisibleRight, btnBorderVisibleBottom, btnBorderTypeNone,
                               btnBorderTypeSingle, btnBorderTypeDouble, btnBorderTypeTriple, btnBorderTypeThickInside,
                               btnBorderTypeThickOutside})
            connect(b, &QToolButton::toggled, this, [this] { btnAlignLeftClick(); });
        // valueChanged also fires for values set in code, so LoadFromStyle and the sign flips of
        // the indent buttons redraw the sample through these connections as well.
        for (QSpinBox *s : {fldSpacingBefore, fldSpaceAfter, btnIndentLeft, btnIndentRight, btnFirstIndent, fldBorderWidth,
                            fldBorderInternalWidth, fldBorderOffsetTop, fldBorderOffsetLeft, fldBorderOffsetRight,
                            fldBorderOffsetBottom, fldPadTop, fldPadLeft, fldPadRight, fldPadBottom})
            connect(s, &QSpinBox::valueChanged, this, [this] { btnAlignLeftClick(); });
        connect(cmbLineSpacing, &QComboBox::currentIndexChanged, this, [this] { btnAlignLeftClick(); });
        // The border colour is no control value, so this handler stores it, repaints the button
        // and redraws by itself. A dialog supplied through ColorDialog is used in place of the
        // local one; cancelling leaves everything as it was.
        connect(cobBorderColor, &QPushButton::clicked, this, [this] {
            QColorDialog own(this);
            QColorDialog &cd = ColorDialog ? *ColorDialog : own;
            cd.setCurrentColor(ColorToQColor(BorderColor, Qt::black));
            if (ShowModal(cd) == QDialog::Accepted) {
                BorderColor = QColorToColor(cd.currentColor());
                SetSwatch(cobBorderColor, BorderColor, QString());
                UpdatePreview();
            }
        });
        // The empty text means that a border without a colour shows as a blank button.
        SetSwatch(cobBorderColor, BorderColor, QString());
        pcMain->setCurrentIndex(0);
        // Presses the cell that stands for the initial background colour, as no cell has been
        // checked so far.
        ShowChosenColor();
        resize(640, 560);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmParagraphProperties.FormCreate exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmParagraphProperties::showEvent(QShowEvent *event)
{
    btnHelp->setToolTip(Key("IDS_HELP", "Help"));
    QDialog::showEvent(event);
}

// Refers to the live style in the sample's sheet, so what the caller sees through it changes with
// the next redraw.
const RVParaStyle &TfrmParagraphProperties::SampleStyle() const { return rv->Style().ParaStyles[1]; }

int TfrmParagraphProperties::AlignmentValue() const
{
    // By the button's name: the style sheet numbers alignments in its own order.
    if (btnAlignCenter->isChecked())
        return rvaCenter;
    if (btnAlignRight->isChecked())
        return rvaRight;
    if (btnAlignJustify->isChecked())
        return rvaJustify;
    return rvaLeft;
}

int TfrmParagraphProperties::BorderStyleValue() const
{
    const int id = m_border->checkedId();
    // checkedId is -1 when no button is down; that counts as no border.
    return id < 0 ? rvbNone : id;
}

// The three entries stand for 100, 150 and 200 percent. Any other spacing has index -1, and the
// caller's own value comes back: a style with 120 keeps 120 until the author picks an entry.
int TfrmParagraphProperties::LineSpacingValue(int fallback) const
{
    switch (cmbLineSpacing->currentIndex()) {
    case 0: return 100;
    case 1: return 150;
    case 2: return 200;
    default: return fallback;
    }
}

// Writes the control values into the sample's middle paragraph. The list of fields matches
// ApplyToStyle except for the text direction, so a new property has to be added in both places for
// the sample to show what OK will store.
void TfrmParagraphProperties::UpdatePreview()
{
    // There is nothing to draw on until FormCreate has made the sample.
    if (!rv)
        return;
    try {
        // A reference into the sample's style sheet, so the assignments below take effect on the
        // paragraph without adding a style.
        RVParaStyle &p = rv->Style().ParaStyles[1];
        p.Alignment = AlignmentValue();
        p.SpaceBefore = fldSpacingBefore->value();
        p.SpaceAfter = fldSpaceAfter->value();
        p.LeftIndent = btnIndentLeft->value();
        p.RightIndent = btnIndentRight->value();
        p.FirstIndent = btnFirstIndent->value();
        // The sample's present spacing is the fallback, so with no entry selected it stays what
        // LoadFromStyle put there.
        p.LineSpacing = LineSpacingValue(p.LineSpacing);
        p.BorderStyle = BorderStyleValue();
        p.BorderColor = BorderColor;
        p.BorderWidth = fldBorderWidth->value();
        p.BorderInternalWidth = fldBorderInternalWidth->value();
        p.BorderVisibleTop = btnBorderVisibleTop->isChecked();
        p.BorderVisibleLeft = btnBorderVisibleLeft->isChecked();
        p.BorderVisibleRight = btnBorderVisibleRight->isChecked();
        p.BorderVisibleBottom = btnBorderVisibleBottom->isChecked();
        p.BorderTop = fldBorderOffsetTop->value();
        p.BorderLeft = fldBorderOffsetLeft->value();
        p.BorderRight = fldBorderOffsetRight->value();
        p.BorderBottom = fldBorderOffsetBottom->value();
        p.BackgroundColor = ChosenBackColor;
        p.PadTop = fldPadTop->value();
        p.PadLeft = fldPadLeft->value();
        p.PadRight = fldPadRight->value();
        p.PadBottom = fldPadBottom->value();
        // Lays the text out again, since indents, spacing and borders change where the lines go.
        rv->Format();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("UpdatePreview exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmParagraphProperties::btnIndentedClick()
{
    // The click has already toggled the button, so a click on the one that was down would release
    // it; setting both states keeps exactly one down.
    btnIndented->setChecked(true);
    btnHanging->setChecked(false);
    // Only the sign changes: -20 becomes 20, and the new value redraws the sample. Zero and
    // positive indents stay as they are.
    if (btnFirstIndent->value() < 0)
        btnFirstIndent->setValue(-btnFirstIndent->value());
}

void TfrmParagraphProperties::btnHangingClick()
{
    btnHanging->setChecked(true);
    btnIndented->setChecked(false);
    // The mirror case: 20 becomes -20, which makes the first line hang out to the left. A zero
    // indent stays zero, and a style stored that way loads as Indented.
    if (btnFirstIndent->value() > 0)
        btnFirstIndent->setValue(-btnFirstIndent->value());
}

// Sets every cell from ChosenBackColor, which also releases the previously chosen one. A colour
// outside the palette, as More Colors can give, leaves all cells up.
void TfrmParagraphProperties::ShowChosenColor()
{
    const QList<int> colors = GridColors();
    for (int i = 0; i < gridColor.size(); ++i)
        gridColor[i]->setChecked(colors[i] == ChosenBackColor);
}

void TfrmParagraphProperties::gridColorColorChange(int cell)
{
    const QList<int> colors = GridColors();
    // Guards the list access below against a cell number outside the palette; such a call changes
    // nothing.
    if (cell < 0 || cell >= colors.size())
        return;
    // Cell 0 gives kColorNone and so removes the background; cell 16 gives 0x808080.
    ChosenBackColor = colors[cell];
    // The click toggled the cell on its own, so choosing the same colour twice would leave it up;
    // this presses it again and releases the rest.
    ShowChosenColor();
    UpdatePreview();
}

void TfrmParagraphProperties::btnMoreColorsClick()
{
    try {
        QColorDialog own(this);
        QColorDialog &cd = ColorDialog ? *ColorDialog : own;
        // A colour dialog cannot start on no colour, so white is offered in that case.
        cd.setCurrentColor(ColorToQColor(ChosenBackColor == kColorNone ? kColorWhite : (ChosenBackColor & 0xFFFFFF)));
        if (ShowModal(cd) == QDialog::Accepted) {
            ChosenBackColor = QColorToColor(cd.currentColor());
            // If the picked colour happens to be in the palette, its cell is pressed; otherwise
            // the old cell is released.
            ShowChosenColor();
            UpdatePreview();
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnMoreColorsClick exception: ") + QString::fromUtf8(e.what()));
    }
}

// Fills the controls one by one. Each setter that changes something already redraws the sample
// with a mixture of old and new values, so only the state after the final UpdatePreview counts.
void TfrmParagraphProperties::LoadFromStyle(const RVParaStyle &s)
{
    // Options is a set of flags, of which only the no-wrap bit matters here.
    xbxNoWrap->setChecked(s.Options & rvpaoNoWrap);
    xbxR2L->setChecked(s.BiDiMode == rvbdRightToLeft);
    switch (s.Alignment) {
    case rvaCenter: btnAlignCenter->setChecked(true); break;
    case rvaRight: btnAlignRight->setChecked(true); break;
    case rvaJustify: btnAlignJustify->setChecked(true); break;
    default: btnAlignLeft->setChecked(true); break;
    }
    fldSpacingBefore->setValue(s.SpaceBefore);
    fldSpaceAfter->setValue(s.SpaceAfter);
    // The sample keeps a spacing no entry stands for, so that it draws what OK keeps.
    rv->Style().ParaStyles[1].LineSpacing = s.LineSpacing;
    // Must directly follow the assignment above. With 120 the index becomes -1, and the redraw
    // this triggers keeps the sample's 120; a redraw in between, with Single still selected, would
    // overwrite it with 100.
    cmbLineSpacing->setCurrentIndex(s.LineSpacing == 100 ? 0 : s.LineSpacing == 150 ? 1 : s.LineSpacing == 200 ? 2 : -1);
    btnIndentLeft->setValue(s.LeftIndent);
    btnIndentRight->setValue(s.RightIndent);
    btnFirstIndent->setValue(s.FirstIndent);
    // The sign alone decides: -20 presses Hanging, 0 and 20 press Indented. setChecked does not
    // emit clicked, so the handlers do not run and the indent just loaded is not flipped.
    btnHanging->setChecked(s.FirstIndent < 0);
    btnIndented->setChecked(s.FirstIndent >= 0);
    // button() returns null for a number without a button, and such a style is shown as None.
    if (QAbstractButton *b = m_border->button(s.BorderStyle))
        b->setChecked(true);
    else
        btnBorderTypeNone->setChecked(true);
    // Storing the colour emits no signal; the sample picks it up with the next redraw.
    BorderColor = s.BorderColor;
    SetSwatch(cobBorderColor, BorderColor, QString());
    fldBorderWidth->setValue(s.BorderWidth);
    fldBorderInternalWidth->setValue(s.BorderInternalWidth);
    btnBorderVisibleTop->setChecked(s.BorderVisibleTop);
    btnBorderVisibleLeft->setChecked(s.BorderVisibleLeft);
    btnBorderVisibleRight->setChecked(s.BorderVisibleRight);
    btnBorderVisibleBottom->setChecked(s.BorderVisibleBottom);
    fldBorderOffsetTop->setValue(s.BorderTop);
    fldBorderOffsetLeft->setValue(s.BorderLeft);
    fldBorderOffsetRight->setValue(s.BorderRight);
    fldBorderOffsetBottom->setValue(s.BorderBottom);
    ChosenBackColor = s.BackgroundColor;
    ShowChosenColor();
    fldPadTop->setValue(s.PadTop);
    fldPadLeft->setValue(s.PadLeft);
    fldPadRight->setValue(s.PadRight);
    fldPadBottom->setValue(s.PadBottom);
    // Needed even if no control changed its value: the two colours may differ and no signal
    // reports them.
    UpdatePreview();
}

// Overwrites only what the dialog lets the author edit. All other fields of s keep their values,
// so the caller should pass the style that was loaded and not a fresh one.
void TfrmParagraphProperties::ApplyToStyle(RVParaStyle &s) const
{
    s.BiDiMode = xbxR2L->isChecked() ? rvbdRightToLeft : rvbdLeftToRight;
    s.Alignment = AlignmentValue();
    s.SpaceBefore = fldSpacingBefore->value();
    s.SpaceAfter = fldSpaceAfter->value();
    // A spacing without an entry in the list is written back as it came, so opening the dialog and
    // pressing OK does not round 120 to 100.
    s.LineSpacing = LineSpacingValue(s.LineSpacing);
    s.LeftIndent = btnIndentLeft->value();
    s.RightIndent = btnIndentRight->value();
    s.FirstIndent = btnFirstIndent->value();
    s.BorderStyle = BorderStyleValue();
    s.BorderColor = BorderColor;
    s.BorderWidth = fldBorderWidth->value();
    s.BorderInternalWidth = fldBorderInternalWidth->value();
    s.BorderVisibleTop = btnBorderVisibleTop->isChecked();
    s.BorderVisibleLeft = btnBorderVisibleLeft->isChecked();
    s.BorderVisibleRight = btnBorderVisibleRight->isChecked();
    s.BorderVisibleBottom = btnBorderVisibleBottom->isChecked();
    s.BorderTop = fldBorderOffsetTop->value();
    s.BorderLeft = fldBorderOffsetLeft->value();
    s.BorderRight = fldBorderOffsetRight->value();
    s.BorderBottom = fldBorderOffsetBottom->value();
    s.BackgroundColor = ChosenBackColor;
    s.PadTop = fldPadTop->value();
    s.PadLeft = fldPadLeft->value();
    s.PadRight = fldPadRight->value();
    s.PadBottom = fldPadBottom->value();
}

} // namespace qv

namespace qv {

// Returns true only if a new style was applied; on Cancel the editor and its style sheet are
// untouched.
bool RunParagraphProperties(RichViewEdit &editor, QColorDialog *colorDialog, QWidget *parent)
{
    const int current = editor.GetCurrentParaStyle();
    // A copy, so the dialog never works on the style other paragraphs may share. When the current
    // number is not valid, the dialog starts from a default style instead.
    RVParaStyle copy = editor.Style().ParaStyles.IsValid(current) ? editor.Style().ParaStyles[current] : RVParaStyle();
    TfrmParagraphProperties dlg(parent);
    // Lends the caller's colour dialog to both colour buttons; with null, each click opens a
    // dialog of its own.
    dlg.ColorDialog = colorDialog;
    dlg.LoadFromStyle(copy);
    if (ShowModal(dlg) != QDialog::Accepted)
        return false;
    dlg.ApplyToStyle(copy);
    // The copy may stem from a standard style, and the flag would otherwise carry over to the new
    // one.
    copy.Standard = false;
    // Always a style of its own, also when an equal one exists: the next master-style merge
    // names it only when it equals a master style.
    editor.ApplyParaStyle(editor.Style().ParaStyles.Add(copy));
    return true;
}

} // namespace qv
