// The dialogs of the formatting actions: Font, Bullets and Numbering, Symbol and Table
// Properties. Each one starts from what the selection holds and applies what the author
// changed as one undo step.

#include "platform/richtext/RVFormatActions.h"

#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVFormatShared.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVTextMapping.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/FontFamilies.h"

#include <QCoreApplication>
#include <QPainter>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRawFont>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <set>

namespace qv {

// Builds four modal dialogs over the target editor and writes their results back through Run. Each
// dialog follows the same path: leave if the editor is missing or read-only or holds no suitable
// table, read the present values into local variables and widgets, show the form, and go on only
// when ShowModal returns mrOk. The document is changed only inside the function handed to Run, so
// Cancel leaves it as it was. The Font and Table dialogs also keep the starting values, to tell
// what was changed from what was merely shown. The OK and Cancel buttons close a form with mrOk
// and mrCancel, the codes the callers test.
QDialogButtonBox *rvformat::OkCancel(QDialog &d)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    buttons->setObjectName(QStringLiteral("btnsOkCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, [&d] { d.done(mrOk); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, [&d] { d.done(mrCancel); });
    return buttons;
}

using rvformat::OkCancel;

namespace {

// A push button that shows a colour (or "Mixed" / "None" in words).
void ShowColor(QPushButton *b, int color, bool known)
{
    // Mixed is tested before the colour itself: the value passed along then belongs to the first
    // style only, and a swatch of it would claim that the whole selection has that colour.
    if (!known) {
        b->setText(QStringLiteral("Mixed"));
        b->setIcon(QIcon());
        return;
    }
    if (color == kColorNone || color == kColorDefault) {
        // No colour: an empty, crossed swatch, so that the button does not read like the
        // None button beside it.
        QPixmap swatch(28, 14);
        swatch.fill(Qt::white);
        QPainter p(&swatch);
        p.setPen(Qt::gray);
        // A one-pixel outline reaches one pixel past the given width and height, so 27 by 13 just
        // fills the 28 by 14 pixmap.
        p.drawRect(0, 0, 27, 13);
        p.drawLine(0, 13, 27, 0);
        // The painter has to finish before the pixmap is copied into an icon.
        p.end();
        b->setText(QString());
        b->setIcon(QIcon(swatch));
        b->setIconSize(swatch.size());
        b->setToolTip(QCoreApplication::translate("qv", "None"));
        return;
    }
    QPixmap swatch(28, 14);
    swatch.fill(ColorToQColor(color, Qt::black));
    b->setIcon(QIcon(swatch));
    // The colour is also given in words, as upper-case hex: pure red reads #FF0000.
    b->setText(ColorToQColor(color, Qt::black).name().toUpper());
    b->setToolTip(b->text());
}

// The text style the caret or the selection starts with.
RVTextStyle FirstStyle(const RVStyle &st, const std::vector<int> &styles)
{
    // An empty list or a style number the sheet does not hold gives a default text style, so
    // callers get a usable value without checking.
    return !styles.empty() && st.TextStyles.IsValid(styles.front()) ? st.TextStyles[styles.front()] : RVTextStyle();
}

} // namespace

// ---------------- Font ----------------

// The font of the selection: every box starts empty (or in the middle state) where the
// selection holds different values, and only what the author changes is applied.
class TRVFontForm : public QDialog {
public:
    // Only builds the controls. FontDialog fills them afterwards through the public fields and
    // reads them back after OK; in between, each change of a control runs UpdatePreview.
    explicit TRVFontForm(QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("TRVFontForm"));
        setWindowTitle(QStringLiteral("Font"));
        auto *outer = new QVBoxLayout(this);
        auto *top = new QHBoxLayout;
        outer->addLayout(top);

        auto *fontBox = new QGroupBox(QStringLiteral("Font"), this);
        auto *fontLay = new QFormLayout(fontBox);
        cmbFont = new QComboBox(fontBox);
        cmbFont->setObjectName(QStringLiteral("cmbFont"));
        // Editable, so that the box can stay empty for a selection of several fonts and can take a
        // name that is not in the list.
        cmbFont->setEditable(true);
        cmbFont->setMinimumWidth(220);
        cmbFont->addItems(FontFamilyList());
        cmbSize = new QComboBox(fontBox);
        cmbSize->setObjectName(QStringLiteral("cmbSize"));
        cmbSize->setEditable(true);
        for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
            cmbSize->addItem(QString::number(s));
        fontLay->addRow(QStringLiteral("&Font:"), cmbFont);
        fontLay->addRow(QStringLiteral("&Size:"), cmbSize);
        top->addWidget(fontBox, 1);

        auto *styleBox = new QGroupBox(QStringLiteral("Style and effects"), this);
        auto *styleLay = new QVBoxLayout(styleBox);
        const char *names[] = {"cbBold", "cbItalic", "cbUnderline", "cbStrikeOut"};
        const char *captions[] = {"&Bold", "&Italic", "&Underline", "S&trikeout"};
        // The order bold, italic, underline, strikeout is shared with the bits arrays in
        // UpdatePreview and FontDialog, which use the same index. A reordering here has to be made
        // in both of them.
        for (int i = 0; i < 4; ++i) {
            cbStyle[i] = new QCheckBox(QLatin1String(captions[i]), styleBox);
            cbStyle[i]->setObjectName(QLatin1String(names[i]));
            styleLay->addWidget(cbStyle[i]);
        }
        auto *colorLay = new QFormLayout;
        btnColor = new QPushButton(styleBox);
        btnColor->setObjectName(QStringLiteral("btnColor"));
        btnBackColor = new QPushButton(styleBox);
        btnBackColor->setObjectName(QStringLiteral("btnBackColor"));
        btnNoBackColor = new QPushButton(QStringLiteral("No&ne"), styleBox);
        btnNoBackColor->setObjectName(QStringLiteral("btnNoBackColor"));
        auto *highlight = new QHBoxLayout;
        highlight->addWidget(btnBackColor);
        highlight->addWidget(btnNoBackColor);
        colorLay->addRow(QStringLiteral("&Color:"), btnColor);
        colorLay->addRow(QStringLiteral("Highlight:"), highlight);
        // Removing the highlight is a change like any other: BackColorSet tells a chosen
        // kColorNone from a highlight the author did not touch.
        connect(btnNoBackColor, &QPushButton::clicked, this, [this] {
            BackColor = kColorNone;
            BackColorSet = true;
            UpdatePreview();
        });
        styleLay->addLayout(colorLay);
        top->addWidget(styleBox);

        auto *previewBox = new QGroupBox(QStringLiteral("Preview"), this);
        auto *previewLay = new QVBoxLayout(previewBox);
        lblPreview = new QLabel(QStringLiteral("AaBbYyZz 123"), previewBox);
        lblPreview->setObjectName(QStringLiteral("lblPreview"));
        lblPreview->setAlignment(Qt::AlignCenter);
        lblPreview->setMinimumHeight(70);
        lblPreview->setAutoFillBackground(true);
        previewLay->addWidget(lblPreview);
        outer->addWidget(previewBox);
        outer->addWidget(OkCancel(*this));

        // These connections come last on purpose. Filling the combo boxes above already changes
        // their current text, and UpdatePreview at that moment would use widget pointers that are
        // not set yet.
        connect(cmbFont, &QComboBox::currentTextChanged, this, [this] { UpdatePreview(); });
        connect(cmbSize, &QComboBox::currentTextChanged, this, [this] { UpdatePreview(); });
        for (QCheckBox *cb : cbStyle)
            connect(cb, &QCheckBox::stateChanged, this, [this] { UpdatePreview(); });
    }

    // The look the selection would take: the boxes the author set, the first style for the rest.
    void UpdatePreview()
    {
        // Works on a copy, so that a box emptied or reset later falls back to the first style of
        // the selection again.
        RVTextStyle ts = Base;
        if (!cmbFont->currentText().trimmed().isEmpty())
            ts.FontName = PlainFontFamily(cmbFont->currentText());
        // Only whole numbers from 1 to 1638 count, the same limit FontDialog applies after OK.
        // While the box holds nothing, "abc", 0 or 2000, the preview keeps the base size.
        bool ok = false;
        const int size = cmbSize->currentText().trimmed().toInt(&ok);
        if (ok && size > 0 && size <= 1638)
            ts.Size = size;
        static const int bits[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
        // A box in the middle state leaves the bit of the base style alone. With a bold first
        // style and a mixed Bold box the sample stays bold until the author clicks the box.
        for (int i = 0; i < 4; ++i)
            if (cbStyle[i]->checkState() != Qt::PartiallyChecked)
                ts.Style = cbStyle[i]->isChecked() ? (ts.Style | bits[i]) : (ts.Style & ~bits[i]);
        if (ColorSet)
            ts.Color = Color;
        if (BackColorSet)
            ts.BackColor = BackColor;
        QFont font = TextStyleFont(ts);
        // The preview shows the size in screen points, capped to the box.
        font.setPointSize(qBound(6, ts.Size, 40));
        lblPreview->setFont(font);
        QPalette pal = lblPreview->palette();
        pal.setColor(QPalette::WindowText, ColorToQColor(ts.Color, Qt::black));
        pal.setColor(QPalette::Window, ts.BackColor == kColorNone || ts.BackColor == kColorDefault
                                           ? QColor(Qt::white)
                                           : ColorToQColor(ts.BackColor, Qt::white));
        lblPreview->setPalette(pal);
        // A colour picked in this dialog wins over the one found in the selection and ends the
        // Mixed display, because ColorSet alone is enough to make the colour known.
        ShowColor(btnColor, ColorSet ? Color : Base.Color, ColorSet || ColorKnown);
        ShowColor(btnBackColor, BackColorSet ? BackColor : Base.BackColor, BackColorSet || BackColorKnown);
    }

    // Qt parents own the widgets. The pointers are public because FontDialog fills and reads the
    // controls directly.
    QComboBox *cmbFont, *cmbSize;
    // Indexed as bold, italic, underline, strikeout.
    QCheckBox *cbStyle[4];
    QPushButton *btnColor, *btnBackColor, *btnNoBackColor;
    QLabel *lblPreview;
    // The first text style of the selection; it supplies what the preview cannot take from the
    // boxes and the starting colour for the colour dialog.
    RVTextStyle Base;
    // False when the selection holds more than one value of that colour; the button then says
    // Mixed.
    bool ColorKnown = true, BackColorKnown = true;
    // True once the author has chosen a colour, or None for the highlight. Only then does OK write
    // that colour to the text.
    bool ColorSet = false, BackColorSet = false;
    // These hold a choice only when the matching Set flag is true; until then they are mere
    // defaults and must not be applied.
    int Color = kColorBlack, BackColor = kColorNone;
};

// Gathers the distinct values of the selection's text styles, shows a value where all styles agree
// and an empty or Mixed control where they differ, then compares the controls with those starting
// values after OK. What did not change is left out of the conversion, so a selection of several
// fonts can be made bold without losing its fonts.
void RVActionSet::FontDialog()
{
    RichViewEdit *ed = Target();
    if (!ed || ed->isReadOnly())
        return;
    const RVStyle &st = ed->Style();
    std::vector<int> styles = SelectionTextStyles(*ed);
    // A set of exactly one element means that all styles agree on that property.
    std::set<QString> names;
    std::set<int> sizes, colors, backColors;
    // Counts, for each of the four bits, the styles that have it. With three styles, a count of 0
    // gives an unchecked box, 3 a checked one, and 1 or 2 the middle state.
    int on[4] = {0, 0, 0, 0};
    static const int bits[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
    for (int s : styles) {
        const RVTextStyle ts = st.TextStyles.IsValid(s) ? st.TextStyles[s] : RVTextStyle();
        names.insert(ts.FontName);
        sizes.insert(ts.Size);
        colors.insert(ts.Color);
        backColors.insert(ts.BackColor);
        for (int i = 0; i < 4; ++i)
            on[i] += (ts.Style & bits[i]) ? 1 : 0;
    }
    TRVFontForm form(ed->window());
    form.Base = FirstStyle(st, styles);
    form.ColorKnown = colors.size() == 1;
    form.BackColorKnown = backColors.size() == 1;
    // An empty string stands for differing values. The same strings are the yardstick after OK, so
    // they must hold exactly what the boxes start with.
    const QString name0 = names.size() == 1 ? *names.begin() : QString();
    const QString size0 = sizes.size() == 1 ? QString::number(*sizes.begin()) : QString();
    // The list choice is cleared before the text is set; clearing it afterwards would empty the
    // edit field again.
    form.cmbFont->setCurrentIndex(-1);
    form.cmbFont->setEditText(name0);
    form.cmbSize->setCurrentIndex(-1);
    form.cmbSize->setEditText(size0);
    Qt::CheckState state0[4];
    for (int i = 0; i < 4; ++i) {
        state0[i] = on[i] == 0 ? Qt::Unchecked : on[i] == int(styles.size()) ? Qt::Checked : Qt::PartiallyChecked;
        // Only a mixed selection shows the middle state; once the author clicks, only on
        // and off remain.
        form.cbStyle[i]->setTristate(state0[i] == Qt::PartiallyChecked);
        form.cbStyle[i]->setCheckState(state0[i]);
        // The clicked signal comes from the author and not from setCheckState, so filling the box
        // above does not trigger this. The first click on a mixed box therefore means on for the
        // whole selection, the second one off.
        QObject::connect(form.cbStyle[i], &QCheckBox::clicked, &form, [cb = form.cbStyle[i]] {
            if (cb->isTristate()) {
                cb->setTristate(false);
                cb->setCheckState(Qt::Checked);
            }
        });
    }
    // Starts the colour dialog from the choice already made in this form, else from the first
    // style. A cancelled choice leaves both the colour and its Set flag as they were.
    auto pick = [this, ed, &form](bool back) {
        int current = back ? (form.BackColorSet ? form.BackColor : form.Base.BackColor)
                           : (form.ColorSet ? form.Color : form.Base.Color);
        // The two "no colour" values are not real colours to start from, so white stands in for
        // the highlight and black for the text.
        if (current == kColorNone || current == kColorDefault)
            current = back ? kColorWhite : kColorBlack;
        int chosen = current;
        if (!PickColor(*ed, current, chosen))
            return;
        (back ? form.BackColor : form.Color) = chosen;
        (back ? form.BackColorSet : form.ColorSet) = true;
        form.UpdatePreview();
    };
    QObject::connect(form.btnColor, &QPushButton::clicked, &form, [pick] { pick(false); });
    QObject::connect(form.btnBackColor, &QPushButton::clicked, &form, [pick] { pick(true); });
    // Needed even though the controls report changes: setting a value a control already has emits
    // no signal, and the colour fields have none at all.
    form.UpdatePreview();
    if (ShowModal(form) != mrOk)
        return;
    const QString name = PlainFontFamily(form.cmbFont->currentText());
    bool sizeOk = false;
    const int size = form.cmbSize->currentText().trimmed().toInt(&sizeOk);
    // An empty box is no request: it is either a mixed selection left alone or a name the author
    // deleted.
    const bool nameChanged = !name.isEmpty() && name != name0;
    // Compared as text with the starting value. For a uniform 12 typing 12 again changes nothing;
    // for a mixed selection size0 is empty, so any valid number counts.
    const bool sizeChanged = sizeOk && size > 0 && size <= 1638 && form.cmbSize->currentText().trimmed() != size0;
    int setBits = 0, clearBits = 0;
    for (int i = 0; i < 4; ++i) {
        const Qt::CheckState s = form.cbStyle[i]->checkState();
        // A box that ends in its starting state is not a change, even if it was clicked in
        // between. Each bit goes into at most one of the two masks, which is why the order of
        // setting and clearing below does not matter.
        if (s == state0[i] || s == Qt::PartiallyChecked)
            continue;
        (s == Qt::Checked ? setBits : clearBits) |= bits[i];
    }
    const bool colorChanged = form.ColorSet, backChanged = form.BackColorSet;
    // Without a change Run is not called, so that OK alone does not run an empty edit.
    if (!nameChanged && !sizeChanged && !setBits && !clearBits && !colorChanged && !backChanged)
        return;
    const int color = form.Color, backColor = form.BackColor;
    Run([&](RichViewEdit &e) {
        ConvertSelectionTextStyles(e, [&](RVTextStyle &ts) {
            if (nameChanged)
                ts.FontName = name;
            if (sizeChanged)
                ts.Size = size;
            // Other bits survive. Bold and italic text with underline in setBits and italic in
            // clearBits ends as bold and underlined; with both masks zero the style stays as it
            // is.
            ts.Style = (ts.Style | setBits) & ~clearBits;
            if (colorChanged)
                ts.Color = color;
            if (backChanged)
                ts.BackColor = backColor;
        });
    });
}

// ---------------- Bullets and Numbering ----------------

namespace {
// The list kinds the document model and the writers carry, with the marker each shows.
struct ListKind {
    int Type; // -1: no list
    // For numbered kinds %s marks the place of the number. The text is compared with a level's
    // FormatString to find the current row, so both must be spelled alike.
    const char *Marker;
    const char *Caption;
};
// Several rows share a type, such as the three bullet rows, so a row is identified by type and
// marker together. The order matters too: for a marker not listed here the dialog falls back to
// the first row of the same type.
const ListKind kListKinds[] = {
    {-1, "", "None"},
    {rvlstBullet, "\u2022", "\u2022  Bullets"},
    {rvlstBullet, "\u25E6", "\u25E6  Circles"},
    {rvlstBullet, "\u25AA", "\u25AA  Squares"},
    {rvlstText, "\u2013", "\u2013  Dashes"},
    {rvlstDecimal, "%s.", "1.  2.  3."},
    {rvlstDecimal, "%s)", "1)  2)  3)"},
    {rvlstLowerAlpha, "%s.", "a.  b.  c."},
    {rvlstUpperAlpha, "%s.", "A.  B.  C."},
    {rvlstLowerRoman, "%s.", "i.  ii.  iii."},
    {rvlstUpperRoman, "%s.", "I.  II.  III."},
};
// Counts on the numbered kinds having consecutive values from rvlstDecimal to rvlstUpperRoman. A
// new numbered kind outside that range would lose its start number in the dialog.
bool Numbered(int type) { return type >= rvlstDecimal && type <= rvlstUpperRoman; }
} // namespace

// Each row of the list carries its type and marker as item data. The row chosen at OK is turned
// into a list style of the sheet and applied to the selection, or the list is removed when the
// None row was chosen.
void RVActionSet::BulletsAndNumberingDialog()
{
    RichViewEdit *ed = Target();
    if (!ed || ed->isReadOnly())
        return;
    QDialog form(ed->window());
    form.setObjectName(QStringLiteral("TRVListForm"));
    form.setWindowTitle(QStringLiteral("Bullets and Numbering"));
    auto *lay = new QVBoxLayout(&form);
    auto *list = new QListWidget(&form);
    list->setObjectName(QStringLiteral("lstKinds"));
    list->setMinimumSize(260, 280);
    QFont big = list->font();
    big.setPointSize(big.pointSize() + 3);
    list->setFont(big);
    // The caret's list preselects its kind and its first number.
    const RVStyle &st = ed->Style();
    // When the caret is in no list this is -1, which IsValid rejects, so level stays null. Only
    // the first level of the list style is looked at.
    const int current = CaretListStyle(*ed);
    const RVListLevel *level = st.ListStyles.IsValid(current) && !st.ListStyles[current].Levels.empty()
                                   ? &st.ListStyles[current].Levels[0]
                                   : nullptr;
    for (const ListKind &k : kListKinds) {
        auto *item = new QListWidgetItem(QString::fromUtf8(k.Caption), list);
        item->setData(Qt::UserRole, k.Type);
        item->setData(Qt::UserRole + 1, QString::fromUtf8(k.Marker));
        // Without a list the None row is the current one, being the only row with a negative type.
        const bool isCurrent = level ? level->ListType == k.Type && level->FormatString == QString::fromUtf8(k.Marker)
                                     : k.Type < 0;
        if (isCurrent && !list->currentItem())
            list->setCurrentItem(item);
    }
    // The list has a known type but a marker that is not offered. A decimal list with the format
    // "(%s)", for example, preselects "1.  2.  3.", the first decimal row.
    if (!list->currentItem() && level)
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == level->ListType) {
                list->setCurrentRow(i);
                break;
            }
    lay->addWidget(list);
    auto *startRow = new QHBoxLayout;
    auto *cbStart = new QCheckBox(QStringLiteral("&Start at:"), &form);
    cbStart->setObjectName(QStringLiteral("cbStartFrom"));
    auto *seStart = new QSpinBox(&form);
    seStart->setObjectName(QStringLiteral("seStartFrom"));
    seStart->setRange(0, 9999);
    seStart->setValue(1);
    // The first number is that of the selection's first paragraph.
    if (const RVItem *m = rvformat::MarkerOf(*ed, ed->document()->findBlock(ed->textCursor().selectionStart()));
        m && m->Marker.UseStartFrom) {
        cbStart->setChecked(true);
        seStart->setValue(m->Marker.StartFrom);
    }
    startRow->addWidget(cbStart);
    startRow->addWidget(seStart);
    startRow->addStretch();
    lay->addLayout(startRow);
    // Captures local variables by reference, which holds because the form runs and ends within
    // this function. The number can be edited only for a numbered kind with the box ticked.
    auto follow = [&] {
        const bool numbered = list->currentItem() && Numbered(list->currentItem()->data(Qt::UserRole).toInt());
        cbStart->setEnabled(numbered);
        seStart->setEnabled(numbered && cbStart->isChecked());
    };
    QObject::connect(list, &QListWidget::currentRowChanged, &form, follow);
    QObject::connect(cbStart, &QCheckBox::toggled, &form, follow);
    // Changing the number means starting there.
    QObject::connect(seStart, &QSpinBox::valueChanged, &form, [cbStart] { cbStart->setChecked(true); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, &form, [&form] { form.done(mrOk); });
    // The current row was chosen before the signals were connected, so the controls have to be
    // brought in line once by hand.
    follow();
    lay->addWidget(OkCancel(form));
    if (ShowModal(form) != mrOk || !list->currentItem())
        return;
    const int type = list->currentItem()->data(Qt::UserRole).toInt();
    const QString marker = list->currentItem()->data(Qt::UserRole + 1).toString();
    // The box may still be ticked, though disabled, after the author moved from a numbered kind to
    // bullets, so the kind is tested as well. Without a start number -1 is passed on.
    const int startFrom = Numbered(type) && cbStart->isChecked() ? seStart->value() : -1;
    Run([&](RichViewEdit &e) {
        if (type < 0) {
            RemoveListFromSelection(e);
            return;
        }
        // The list style is found in the sheet of the editor being changed, and its number is then
        // applied to the selection.
        rvformat::ApplyList(e, rvformat::ListStyleOfMarker(e.Style(), type, marker), startFrom);
    });
}

// ---------------- Symbol ----------------

namespace {
// Character ranges the symbol grid offers, by their usual names.
const struct {
    const char *Name;
    // Both ends are included. All ranges lie below 0x10000, so each character is a single QChar;
    // the grid and the code label index the text on that basis and would split characters from a
    // higher range.
    char32_t From, To;
} kSubsets[] = {
    {"Latin-1 Supplement", 0xA1, 0xFF},   {"Latin Extended-A", 0x100, 0x17F},
    {"Greek", 0x391, 0x3C9},              {"Cyrillic", 0x401, 0x45F},
    {"General Punctuation", 0x2010, 0x2044}, {"Currency Symbols", 0x20A0, 0x20BF},
    {"Letterlike Symbols", 0x2100, 0x214F}, {"Number Forms", 0x2153, 0x2188},
    {"Arrows", 0x2190, 0x21FF},           {"Mathematical Operators", 0x2200, 0x22FF},
    {"Box Drawing", 0x2500, 0x257F},      {"Geometric Shapes", 0x25A0, 0x25FF},
    {"Miscellaneous Symbols", 0x2600, 0x26FF}, {"Dingbats", 0x2700, 0x27BF},
};
// With no gaps in the font a row covers sixteen code points.
constexpr int kSymbolColumns = 16;
} // namespace

// Two lambdas drive the form: fill rebuilds the grid from font and subset, preview shows the
// current cell large with its code. The chosen character is then inserted as ordinary text, with a
// text style added only if its font differs from the caret's.
void RVActionSet::InsertSymbolDialog()
{
    RichViewEdit *ed = Target();
    if (!ed || ed->isReadOnly())
        return;
    const RVStyle &st = ed->Style();
    const int caretStyle = ed->CurTextStyleNo();
    const QString caretFont = st.TextStyles.IsValid(caretStyle) ? st.TextStyles[caretStyle].FontName : QString();

    QDialog form(ed->window());
    form.setObjectName(QStringLiteral("TRVSymbolForm"));
    form.setWindowTitle(QStringLiteral("Symbol"));
    auto *lay = new QVBoxLayout(&form);
    auto *pick = new QFormLayout;
    auto *cmbFont = new QComboBox(&form);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFont->addItems(FontFamilyList());
    // Matches the whole name without regard to case. A font that is not in the list leaves the box
    // on its first entry.
    const int fontIndex = cmbFont->findText(caretFont, Qt::MatchFixedString);
    if (fontIndex >= 0)
        cmbFont->setCurrentIndex(fontIndex);
    auto *cmbSubset = new QComboBox(&form);
    cmbSubset->setObjectName(QStringLiteral("cmbSubset"));
    for (const auto &s : kSubsets)
        cmbSubset->addItem(QLatin1String(s.Name));
    pick->addRow(QStringLiteral("&Font:"), cmbFont);
    pick->addRow(QStringLiteral("S&ubset:"), cmbSubset);
    lay->addLayout(pick);

    auto *body = new QHBoxLayout;
    auto *grid = new QTableWidget(&form);
    grid->setObjectName(QStringLiteral("grdSymbols"));
    grid->setColumnCount(kSymbolColumns);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(28);
    grid->verticalHeader()->setDefaultSectionSize(28);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room for sixteen columns of 28 pixels with 24 to spare, 472 in all, and for eight rows.
    grid->setMinimumSize(kSymbolColumns * 28 + 24, 8 * 28);
    body->addWidget(grid, 1);
    auto *side = new QVBoxLayout;
    auto *lblPreview = new QLabel(&form);
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    lblPreview->setAlignment(Qt::AlignCenter);
    lblPreview->setFixedSize(96, 96);
    lblPreview->setFrameShape(QFrame::Box);
    lblPreview->setAutoFillBackground(true);
    QPalette white = lblPreview->palette();
    white.setColor(QPalette::Window, Qt::white);
    lblPreview->setPalette(white);
    auto *lblCode = new QLabel(&form);
    lblCode->setObjectName(QStringLiteral("lblCode"));
    lblCode->setAlignment(Qt::AlignCenter);
    side->addWidget(lblPreview);
    side->addWidget(lblCode);
    side->addStretch();
    body->addLayout(side);
    lay->addLayout(body);

    // The grid holds the characters of the subset the chosen font has.
    auto fill = [&] {
        QFont font(cmbFont->currentText());
        font.setPointSize(13);
        // The raw font answers for its own glyphs, without the substitutes Qt takes from other
        // fonts when drawing. If no raw font can be had, the test is skipped and the whole subset
        // is offered.
        const QRawFont raw = QRawFont::fromFont(font);
        const auto &subset = kSubsets[qMax(0, cmbSubset->currentIndex())];
        QString chars;
        // U+00AD is the soft hyphen, normally invisible, which would leave a cell that looks
        // empty.
        for (char32_t u = subset.From; u <= subset.To; ++u)
            if (u != 0xAD && (!raw.isValid() || raw.supportsCharacter(u)))
                chars += QString::fromUcs4(&u, 1);
        grid->clear();
        // Rounds up to full rows: 94 characters give (94 + 15) / 16 = 6 rows, the last with 14
        // cells in use. No characters give no rows.
        grid->setRowCount(int((chars.size() + kSymbolColumns - 1) / kSymbolColumns));
        for (int i = 0; i < chars.size(); ++i) {
            auto *cell = new QTableWidgetItem(QString(chars[i]));
            cell->setTextAlignment(Qt::AlignCenter);
            cell->setFont(font);
            // Character 17, counted from 0, lands in row 1, column 1. Places after the last
            // character get no item, so currentItem is null there.
            grid->setItem(i / kSymbolColumns, i % kSymbolColumns, cell);
        }
        grid->setCurrentCell(0, 0);
    };
    auto preview = [&] {
        const QString text = grid->currentItem() ? grid->currentItem()->text() : QString();
        QFont font(cmbFont->currentText());
        font.setPointSize(36);
        lblPreview->setFont(font);
        lblPreview->setText(text);
        // Padded to four digits: U+00E9 for 0xE9, U+2192 for an arrow. An empty cell clears the
        // label.
        lblCode->setText(text.isEmpty() ? QString()
                                        : QStringLiteral("U+") + QString::number(text.at(0).unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    };
    // The preview is refreshed explicitly because the font of the sample depends on the box and
    // not only on the current cell.
    QObject::connect(cmbFont, &QComboBox::currentIndexChanged, &form, [&] { fill(); preview(); });
    QObject::connect(cmbSubset, &QComboBox::currentIndexChanged, &form, [&] { fill(); preview(); });
    QObject::connect(grid, &QTableWidget::currentCellChanged, &form, [&] { preview(); });
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &form, [&form] { form.done(mrOk); });
    fill();
    preview();
    auto *buttons = OkCancel(form);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Insert"));
    lay->addWidget(buttons);
    // OK with the caret of the grid on an unused place of the last row, or on an empty grid,
    // inserts nothing.
    if (ShowModal(form) != mrOk || !grid->currentItem() || grid->currentItem()->text().isEmpty())
        return;
    const QString text = grid->currentItem()->text();
    const QString fontName = cmbFont->currentText();
    Run([&](RichViewEdit &e) {
        // The symbol is text in the font it was chosen from; typing after it goes on in the
        // caret's own style.
        const int style = e.CurTextStyleNo();
        RVStyle &sheet = e.Style();
        int symbolStyle = style;
        // When the caret's style already uses that font, compared without regard to case, the text
        // goes in with that style and the sheet gains nothing.
        if (sheet.TextStyles.IsValid(style) && !fontName.isEmpty()
            && sheet.TextStyles[style].FontName.compare(fontName, Qt::CaseInsensitive) != 0) {
            // Changes a copy: the style in the sheet may be shared by other text, which would
            // change its font too.
            RVTextStyle ts = sheet.TextStyles[style];
            ts.FontName = fontName;
            ts.Unicode = true;
            // An equal style already in the sheet is used again, so repeated symbols from one font
            // do not pile up styles.
            symbolStyle = sheet.FindOrAddTextStyle(ts);
        }
        e.SetCurTextStyleNo(symbolStyle);
        e.InsertText(text);
        e.SetCurTextStyleNo(style);
    });
}

// ---------------- Table Properties ----------------

void RVActionSet::TablePropertiesDialog(RichViewEdit &editor)
{
    // The table is looked up once, before the form opens, and the same scope, item number and
    // table pointer are used after OK. The table must therefore stay in place while the dialog is
    // up.
    RVCaretTable t;
    if (!FindCaretTable(editor, t) || editor.isReadOnly())
        return;
    // Serves only as a carrier for the table's properties; its one cell plays no part. It goes
    // back whole after OK, so properties the form does not offer keep the values read here.
    RVTable props(1, 1);
    ReadTableProps(t.Table->format(), props);
    QDialog form(editor.window());
    form.setObjectName(QStringLiteral("TRVTablePropertiesForm"));
    form.setWindowTitle(QStringLiteral("Table Properties"));
    auto *outer = new QVBoxLayout(&form);
    auto *top = new QHBoxLayout;
    outer->addLayout(top);
    auto group = [&](const QString &caption) {
        auto *box = new QGroupBox(caption, &form);
        auto *lay = new QFormLayout(box);
        top->addWidget(box);
        return lay;
    };
    auto spin = [&](QFormLayout *lay, const char *name, const QString &caption, int lo, int hi, int value) {
        auto *s = new QSpinBox(&form);
        s->setObjectName(QLatin1String(name));
        // The range comes before the value, since a spin box cuts a value to its present range: a
        // width of 500 set under Qt's default maximum of 99 would become 99.
        s->setRange(lo, hi);
        s->setValue(value);
        lay->addRow(caption, s);
        return s;
    };
    // Colours: a button that shows the colour, with None for a transparent table.
    auto colorButton = [&](QFormLayout *lay, const char *name, const QString &caption, int &color, bool allowNone) {
        // The colour is a reference to a local variable of the dialog function, which outlives the
        // form. The buttons write there and not to props, which is filled only after OK.
        auto *b = new QPushButton(&form);
        b->setObjectName(QLatin1String(name));
        ShowColor(b, color, true);
        auto *row = new QHBoxLayout;
        row->addWidget(b);
        if (allowNone) {
            auto *none = new QPushButton(QCoreApplication::translate("qv", "None"), &form);
            none->setObjectName(QLatin1String(name) + QStringLiteral("None"));
            QObject::connect(none, &QPushButton::clicked, &form, [b, &color] {
                color = kColorNone;
                ShowColor(b, color, true);
            });
            row->addWidget(none);
        }
        lay->addRow(caption, row);
        QObject::connect(b, &QPushButton::clicked, &form, [this, &editor, b, &color] {
            int chosen = color;
            // A table without a colour starts the choice at white. The variable is written only
            // when a colour was really chosen.
            if (PickColor(editor, color == kColorNone || color == kColorDefault ? kColorWhite : color, chosen)) {
                color = chosen;
                ShowColor(b, color, true);
            }
        });
    };

    QFormLayout *table = group(QStringLiteral("Table"));
    auto *cmbWidth = new QComboBox(&form);
    cmbWidth->setObjectName(QStringLiteral("cmbWidthKind"));
    cmbWidth->addItems({QStringLiteral("Automatic"), QStringLiteral("Percent of the page"), QStringLiteral("Pixels")});
    // The sign of BestWidth carries the unit: -50 is 50 percent, 300 is 300 pixels and 0 is
    // automatic. The form splits this into a kind and a positive number and joins them again after
    // OK.
    cmbWidth->setCurrentIndex(props.BestWidth < 0 ? 1 : props.BestWidth > 0 ? 2 : 0);
    table->addRow(QStringLiteral("Width &kind:"), cmbWidth);
    // Width in percent of the page or in pixels, as the kind says.
    QSpinBox *seWidth = spin(table, "seWidth", QStringLiteral("&Width:"), 0, 10000, props.BestWidth < 0 ? -props.BestWidth : props.BestWidth);
    auto followWidth = [cmbWidth, seWidth] {
        seWidth->setEnabled(cmbWidth->currentIndex() != 0);
        seWidth->setSuffix(cmbWidth->currentIndex() == 2 ? QStringLiteral(" px") : QStringLiteral(" %"));
        // Lowering the maximum also cuts the value: going from 300 pixels to percent gives 100,
        // and going back to pixels leaves it at 100.
        seWidth->setMaximum(cmbWidth->currentIndex() == 2 ? 10000 : 100);
    };
    QObject::connect(cmbWidth, &QComboBox::currentIndexChanged, &form, followWidth);
    followWidth();
    int tableColor = props.Color, borderColor = props.BorderColor, cellBorderColor = props.CellBorderColor;
    colorButton(table, "btnColor", QStringLiteral("Background:"), tableColor, true);

    QFormLayout *borders = group(QStringLiteral("Borders"));
    QSpinBox *seBorder = spin(borders, "seBorderWidth", QStringLiteral("&Border width:"), 0, 20, props.BorderWidth);
    colorButton(borders, "btnBorderColor", QStringLiteral("Border color:"), borderColor, false);
    QSpinBox *seCellBorder = spin(borders, "seCellBorderWidth", QStringLiteral("&Cell border width:"), 0, 20, props.CellBorderWidth);
    colorButton(borders, "btnCellBorderColor", QStringLiteral("Cell border color:"), cellBorderColor, false);

    QFormLayout *cells = group(QStringLiteral("Cells"));
    QSpinBox *sePadding = spin(cells, "seCellPadding", QStringLiteral("Cell &padding:"), 0, 100, props.CellPadding);
    QSpinBox *seSpacing = spin(cells, "seCellSpacing", QStringLiteral("Cell &spacing:"), 0, 100, props.CellSpacing);

    // Column widths in percent of the table (0: automatic), from the first cell of each column.
    auto *columnsBox = new QGroupBox(QStringLiteral("Column widths (% of the table, 0 automatic)"), &form);
    auto *columnsLay = new QHBoxLayout(columnsBox);
    const int columns = t.Table->columns();
    std::vector<QSpinBox *> seColumns;
    std::vector<int> widths0;
    for (int c = 0; c < columns; ++c) {
        int width = 0;
        // Looks down the column for the first cell that starts in it and spans it alone, since the
        // width of a merged cell says nothing about one column. If row 0 merges columns 0 and 1,
        // row 1 supplies both widths; if no such cell exists, 0 is shown.
        for (int r = 0; r < t.Table->rows(); ++r) {
            const QTextTableCell cell = t.Table->cellAt(r, c);
            if (cell.column() != c || cell.columnSpan() != 1)
                continue;
            RVTableCell cp;
            ReadCellProps(cell.format(), cp);
            // Cell widths use the same sign rule as the table. A width in pixels is not a
            // percentage and shows as 0.
            width = cp.BestWidth < 0 ? -cp.BestWidth : 0;
            break;
        }
        auto *s = new QSpinBox(columnsBox);
        s->setObjectName(QStringLiteral("seColumn%1").arg(c + 1));
        s->setRange(0, 100);
        s->setValue(width);
        s->setPrefix(QStringLiteral("%1: ").arg(c + 1));
        columnsLay->addWidget(s);
        seColumns.push_back(s);
        // Keeps the number as shown, for the comparison after OK.
        widths0.push_back(width);
    }
    columnsLay->addStretch();
    outer->addWidget(columnsBox);
    outer->addWidget(OkCancel(form));
    if (ShowModal(form) != mrOk)
        return;

    switch (cmbWidth->currentIndex()) {
    // At least 1 percent, because 0 would turn into the automatic width although the author chose
    // percent. The pixel case below has the same lower limit.
    case 1: props.BestWidth = -qBound(1, seWidth->value(), 100); break;
    case 2: props.BestWidth = qMax(1, seWidth->value()); break;
    default: props.BestWidth = 0; break;
    }
    props.Color = tableColor;
    props.BorderWidth = seBorder->value();
    props.BorderColor = borderColor;
    props.CellBorderWidth = seCellBorder->value();
    props.CellBorderColor = cellBorderColor;
    props.CellPadding = sePadding->value();
    props.CellSpacing = seSpacing->value();
    // Column widths are written only if one of the boxes differs from its start. Otherwise a cell
    // width in pixels, shown as 0, would be overwritten by a mere change of the border.
    bool columnsChanged = false;
    for (int c = 0; c < columns; ++c)
        columnsChanged = columnsChanged || seColumns[size_t(c)]->value() != widths0[size_t(c)];

    Run([&](RichViewEdit &e) {
        QTextCursor step(e.document());
        // Joins the table's properties, the cell widths and the column constraints into one undo
        // step; the matching endEditBlock has to be reached.
        step.beginEditBlock();
        t.Scope->SetTableProperties(t.ItemNo, props);
        if (columnsChanged) {
            // Every single cell of a column takes its width; the screen follows in the
            // table's column constraints.
            for (int r = 0; r < t.Table->rows(); ++r)
                for (int c = 0; c < columns; ++c) {
                    const QTextTableCell cell = t.Table->cellAt(r, c);
                    // For a place covered by a merged cell, cellAt returns the cell that covers
                    // it, with that cell's own row and column. The test skips such places and
                    // cells spanning several columns, so a cell two rows high is written once, at
                    // its top row.
                    if (cell.row() != r || cell.column() != c || cell.columnSpan() != 1)
                        continue;
                    RVTableCell cp;
                    // Reads the cell's properties first, so that only the width differs when they
                    // are written back.
                    ReadCellProps(cell.format(), cp);
                    // Percent is stored as a negative number: 30 becomes -30, and 0 stays 0 for
                    // automatic.
                    cp.BestWidth = -seColumns[size_t(c)]->value();
                    t.Scope->SetCellProperties(t.ItemNo, r, c, cp);
                }
            // Fetched after the calls above, so that setFormat puts back what they left in the
            // table's format and not an older state of it.
            QTextTableFormat tf = t.Table->format();
            QList<QTextLength> lengths;
            for (int c = 0; c < columns; ++c) {
                const int w = seColumns[size_t(c)]->value();
                // One entry per column, in order. For 0 the default QTextLength has variable
                // length and lets the layout choose the width.
                lengths << (w > 0 ? QTextLength(QTextLength::PercentageLength, w) : QTextLength());
            }
            tf.setColumnWidthConstraints(lengths);
            t.Table->setFormat(tf);
        }
        step.endEditBlock();
    });
}

} // namespace qv
