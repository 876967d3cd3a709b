// The formatting toolbar of the variable and template editors.

#include "dialogs/qv_DialogRichTextToolbar.h"

#include "common/qv_UITexts.h"
#include "dialogs/qv_DialogRichText.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QColorDialog>
#include <QFont>
#include <QToolButton>

namespace qv {

void SetFontStyleOfSelection(RichViewEdit &editor, int flags, bool on)
{
    ConvertSelectionTextStyles(editor, [flags, on](RVTextStyle &ts) {
        ts.Style = on ? (ts.Style | flags) : (ts.Style & ~flags);
    });
}

void SetColorOfSelection(RichViewEdit &editor, int color, bool back)
{
    ConvertSelectionTextStyles(editor, [color, back](RVTextStyle &ts) { (back ? ts.BackColor : ts.Color) = color; });
}

void SetAlignmentOfSelection(RichViewEdit &editor, int alignment)
{
    RVStyle &style = editor.Style();
    const int current = editor.CurParaStyleNo();
    RVParaStyle ps = style.ParaStyles.IsValid(current) ? style.ParaStyles[current] : RVParaStyle();
    ps.Alignment = alignment;
    const int paraNo = style.FindOrAddParaStyle(ps);
    editor.ApplyParaStyle(paraNo);
    editor.Format();
}

TDialogFormatBar::TDialogFormatBar(QWidget *parent, QBoxLayout &into, std::function<RichViewEdit *()> target)
    : m_target(std::move(target)), m_parent(parent)
{
    auto tool = [&](const char *name, const QString &text, bool toggle) {
        auto *b = new QToolButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setCheckable(toggle);
        b->setAutoRaise(true);
        into.addWidget(b);
        return b;
    };
    btnBold = tool("btnBold", QStringLiteral("B"), true);
    btnItalic = tool("btnItalic", QStringLiteral("I"), true);
    btnUnderline = tool("btnUnderline", QStringLiteral("U"), true);
    QFont f = btnBold->font();
    f.setBold(true);
    btnBold->setFont(f);
    f = btnItalic->font();
    f.setItalic(true);
    btnItalic->setFont(f);
    f = btnUnderline->font();
    f.setUnderline(true);
    btnUnderline->setFont(f);
    btnAlignLeft = tool("btnAlignLeft", QStringLiteral("\u2261"), true);
    btnAlignCenter = tool("btnAlignCenter", QStringLiteral("\u2263"), true);
    btnAlignRight = tool("btnAlignRight", QStringLiteral("\u2261"), true);
    btnAlignLeft->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-left")));
    btnAlignCenter->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-center")));
    btnAlignRight->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-right")));
    // Exactly one alignment is down.
    grpAlign = new QButtonGroup(parent);
    grpAlign->setExclusive(true);
    grpAlign->addButton(btnAlignLeft, rvaLeft);
    grpAlign->addButton(btnAlignCenter, rvaCenter);
    grpAlign->addButton(btnAlignRight, rvaRight);
    btnAlignLeft->setChecked(true);
    btnNumbering = tool("btnNumbering", QStringLiteral("1."), false);
    btnBullets = tool("btnBullets", QStringLiteral("\u2022"), false);
    // The editor has no operation yet that makes paragraphs list items.
    btnNumbering->setEnabled(false);
    btnBullets->setEnabled(false);
    btnTextBackColor = tool("btnTextBackColor", QStringLiteral("ab"), false);
    btnTextColor = tool("btnTextColor", QStringLiteral("A"), false);

    QObject::connect(btnBold, &QToolButton::clicked, parent, [this] { BoldClick(); });
    QObject::connect(btnItalic, &QToolButton::clicked, parent, [this] { ItalicClick(); });
    QObject::connect(btnUnderline, &QToolButton::clicked, parent, [this] { UnderlineClick(); });
    QObject::connect(grpAlign, &QButtonGroup::idClicked, parent, [this](int id) { AlignClick(id); });
    QObject::connect(btnTextColor, &QToolButton::clicked, parent, [this] { TextColorClick(); });
    QObject::connect(btnTextBackColor, &QToolButton::clicked, parent, [this] { TextBackColorClick(); });
    SetHints();
}

void TDialogFormatBar::SetHints()
{
    const struct {
        QToolButton *button;
        const char *key, *fallback;
    } hints[] = {
        {btnBold, "IDS_BOLD_HINT", "Bold"},
        {btnItalic, "IDS_ITALIC_HINT", "Italic"},
        {btnUnderline, "IDS_UNDERLINE_HINT", "Underline"},
        {btnAlignLeft, "IDS_ALIGN_LEFT_HINT", "Align Left"},
        {btnAlignCenter, "IDS_ALIGN_CENTER_HINT", "Center"},
        {btnAlignRight, "IDS_ALIGN_RIGHT_HINT", "Align Right"},
        {btnNumbering, "IDS_NUMBERING_HINT", "Numbering"},
        {btnBullets, "IDS_BULLETS_HINT", "Bullets"},
        {btnTextBackColor, "IDS_TEXT_BACK_COLOR_HINT", "Text Background Color"},
        {btnTextColor, "IDS_TEXT_COLOR_HINT", "Text Color"},
    };
    for (const auto &h : hints)
        h.button->setToolTip(LoadStrWDef(QLatin1String(h.key), QLatin1String(h.fallback)));
}

void TDialogFormatBar::CaretToButtons()
{
    RichViewEdit *editor = m_target ? m_target() : nullptr;
    if (!editor || m_updating)
        return;
    m_updating = true;
    const RVStyle &style = editor->Style();
    const int styleNo = editor->CurTextStyleNo();
    const int ts = style.TextStyles.IsValid(styleNo) ? style.TextStyles[styleNo].Style : 0;
    btnBold->setChecked(ts & fsBold);
    btnItalic->setChecked(ts & fsItalic);
    btnUnderline->setChecked(ts & fsUnderline);
    const int paraNo = editor->CurParaStyleNo();
    const int alignment = style.ParaStyles.IsValid(paraNo) ? style.ParaStyles[paraNo].Alignment : rvaLeft;
    if (QAbstractButton *b = grpAlign->button(alignment))
        b->setChecked(true);
    else
        btnAlignLeft->setChecked(true); // justified text: the nearest button
    m_updating = false;
}

void TDialogFormatBar::ToggleFontStyle(int flag)
{
    RichViewEdit *editor = m_target ? m_target() : nullptr;
    if (!editor)
        return;
    // Like the page editor's toggles: the caret's style decides whether the bit goes on.
    const RVStyle &style = editor->Style();
    const int styleNo = editor->CurTextStyleNo();
    const bool on = !(style.TextStyles.IsValid(styleNo) && (style.TextStyles[styleNo].Style & flag));
    SetFontStyleOfSelection(*editor, flag, on);
    CaretToButtons();
    editor->setFocus();
}

void TDialogFormatBar::AlignClick(int alignment)
{
    RichViewEdit *editor = m_target ? m_target() : nullptr;
    if (!editor)
        return;
    SetAlignmentOfSelection(*editor, alignment);
    CaretToButtons();
    editor->setFocus();
}

bool TDialogFormatBar::ChooseColor(int current, int &chosen)
{
    QColorDialog own(m_parent);
    QColorDialog &cd = ColorDialog ? *ColorDialog : own;
    cd.setCurrentColor(ColorToQColor(current, Qt::black));
    if (ShowModal(cd) != QDialog::Accepted)
        return false;
    chosen = QColorToColor(cd.currentColor());
    return true;
}

void TDialogFormatBar::TextColorClick()
{
    RichViewEdit *editor = m_target ? m_target() : nullptr;
    if (!editor)
        return;
    const RVStyle &style = editor->Style();
    const int styleNo = editor->CurTextStyleNo();
    int color = style.TextStyles.IsValid(styleNo) ? style.TextStyles[styleNo].Color : kColorBlack;
    if (ChooseColor(color, color))
        SetColorOfSelection(*editor, color, false);
    editor->setFocus();
}

void TDialogFormatBar::TextBackColorClick()
{
    RichViewEdit *editor = m_target ? m_target() : nullptr;
    if (!editor)
        return;
    const RVStyle &style = editor->Style();
    const int styleNo = editor->CurTextStyleNo();
    int color = style.TextStyles.IsValid(styleNo) ? style.TextStyles[styleNo].BackColor : kColorNone;
    if (ChooseColor(color == kColorNone ? kColorWhite : color, color))
        SetColorOfSelection(*editor, color, true);
    editor->setFocus();
}

} // namespace qv
