// The formatting toolbar of the variable and template editors.

#include "dialogs/qv_DialogRichTextToolbar.h"

#include "common/qv_UITexts.h"
#include "dialogs/qv_DialogRichText.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QColorDialog>
#include <QFont>
#include <QToolButton>

namespace qv {

// Builds the buttons, then ties them to the actions, which find their editor through target. The
// connections have parent as their context but capture this, so the bar must stay alive as long as
// parent's buttons and actions can signal.
TDialogFormatBar::TDialogFormatBar(QWidget *parent, QBoxLayout &into, std::function<RichViewEdit *()> target)
    : m_parent(parent), m_actions(new RVActionSet(std::move(target), parent))
{
    // A shared colour dialog keeps its custom colours between the buttons' uses.
    m_actions->ChooseColor = [this](int current, int &chosen) {
        // ColorDialog is looked up on each use, so the host may set it after the bar is built. The
        // local dialog serves when it is null.
        QColorDialog own(m_parent);
        QColorDialog &cd = ColorDialog ? *ColorDialog : own;
        cd.setCurrentColor(ColorToQColor(current, Qt::black));
        // Cancel returns false and leaves chosen untouched.
        if (ShowModal(cd) != QDialog::Accepted)
            return false;
        chosen = QColorToColor(cd.currentColor());
        return true;
    };
    // Each call appends to the layout, so the order of the calls is the order of the buttons. The
    // two colour buttons pass false for toggle: they open a dialog and have no pressed state to
    // show.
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
    // One copy is reused, but reloaded from each button before its attribute is set; otherwise the
    // italic button would turn bold as well.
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
    // Where the icon theme lacks one of these, the icon is null and the button shows its text
    // glyph.
    btnAlignLeft->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-left")));
    btnAlignCenter->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-center")));
    btnAlignRight->setIcon(QIcon::fromTheme(QStringLiteral("format-justify-right")));
    // Exactly one alignment is down.
    grpAlign = new QButtonGroup(parent);
    grpAlign->setExclusive(true);
    // These ids are used as indexes into the action name arrays of CaretToButtons and AlignClick,
    // so left, center and right must stay 0, 1 and 2 in step with those arrays.
    grpAlign->addButton(btnAlignLeft, rvaLeft);
    grpAlign->addButton(btnAlignCenter, rvaCenter);
    grpAlign->addButton(btnAlignRight, rvaRight);
    // Only marks the button. idClicked answers to clicks, not to setChecked, so no alignment is
    // applied to the document here or in CaretToButtons.
    btnAlignLeft->setChecked(true);
    btnNumbering = tool("btnNumbering", QStringLiteral("1."), true);
    btnBullets = tool("btnBullets", QStringLiteral("\u2022"), true);
    btnTextBackColor = tool("btnTextBackColor", QStringLiteral("ab"), false);
    btnTextColor = tool("btnTextColor", QStringLiteral("A"), false);

    RVActionSet &act = *m_actions;
    RVActionSet::Bind(btnBold, act.Action(QStringLiteral("rvActionFontBold1")));
    RVActionSet::Bind(btnItalic, act.Action(QStringLiteral("rvActionFontItalic1")));
    RVActionSet::Bind(btnUnderline, act.Action(QStringLiteral("rvActionFontUnderline1")));
    RVActionSet::Bind(btnNumbering, act.Action(QStringLiteral("rvActionParaNumbering1")));
    RVActionSet::Bind(btnBullets, act.Action(QStringLiteral("rvActionParaBullets1")));
    RVActionSet::Bind(btnTextColor, act.Action(QStringLiteral("rvActionFontColor1")));
    RVActionSet::Bind(btnTextBackColor, act.Action(QStringLiteral("rvActionFontBackColor1")));
    // The group keeps one alignment down; the actions do the work and say which.
    QObject::connect(grpAlign, &QButtonGroup::idClicked, parent, [this](int id) { AlignClick(id); });
    // Justify is watched although it has no button, because CaretToButtons shows it on the left
    // one.
    for (const char *name : {"rvActionAlignLeft1", "rvActionAlignCenter", "rvActionAlignRight1", "rvActionAlignJustify1"})
        QObject::connect(act.Action(QLatin1String(name)), &QAction::changed, parent, [this] { CaretToButtons(); });
    SetHints();
}

void TDialogFormatBar::SetHints()
{
    // Pairs each button with its text key and an English fallback. The table holds the member
    // pointers, so the buttons must exist before this is called.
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

// Deletes nothing itself: the buttons, the group and the action set belong to the parent widget.
TDialogFormatBar::~TDialogFormatBar() = default;

void TDialogFormatBar::Trigger(const char *action)
{
    // Refreshed first so that the action starts from the state of the editor that is current now.
    // QAction ignores trigger while it is disabled, so a stale state could swallow the click.
    m_actions->UpdateState();
    if (QAction *a = m_actions->Action(QLatin1String(action)))
        a->trigger();
}

void TDialogFormatBar::CaretToButtons()
{
    m_actions->UpdateState();
    static const char *const aligns[] = {"rvActionAlignLeft1", "rvActionAlignCenter", "rvActionAlignRight1"};
    // The index serves as both the array position and the group id. Checking one button releases
    // the others through the exclusive group; if no alignment action is checked, the last button
    // stays down.
    for (int i = 0; i < 3; ++i)
        if (m_actions->Action(QLatin1String(aligns[i]))->isChecked())
            if (QAbstractButton *b = grpAlign->button(i))
                b->setChecked(true);
    if (m_actions->Action(QStringLiteral("rvActionAlignJustify1"))->isChecked())
        btnAlignLeft->setChecked(true); // justified text: the nearest button
}

void TDialogFormatBar::AlignClick(int alignment)
{
    static const char *const aligns[] = {"rvActionAlignLeft1", "rvActionAlignCenter", "rvActionAlignRight1"};
    // An id outside 0 to 2 triggers nothing and only refreshes the buttons. Id 2 triggers
    // "rvActionAlignRight1".
    if (alignment >= 0 && alignment < 3)
        Trigger(aligns[alignment]);
    // The click has already pressed the button in the group. Reading the state back puts the mark
    // where the text's alignment really is, even if the action changed nothing.
    CaretToButtons();
}

} // namespace qv
