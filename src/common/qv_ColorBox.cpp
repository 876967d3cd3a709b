/*
 * Keeps one colour value and rebuilds the whole list around it whenever it changes. SetSelected
 * stores the value and calls Rebuild, which adds an extra entry if no fixed one matches. A choice
 * by the author goes through Activated, which may ask the colour dialog first, then takes the same
 * path and reports a real change through OnChange.
 */
#include "common/qv_ColorBox.h"

#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

namespace qv {

namespace {

struct NamedColor {
    TColor value;
    const char *name;
};
// The standard colours of the platform's colour lists, in their order.
const NamedColor kStandard[] = {
    {0x000000, "Black"},  {0x000080, "Maroon"}, {0x008000, "Green"}, {0x008080, "Olive"},
    {0x800000, "Navy"},   {0x800080, "Purple"}, {0x808000, "Teal"},  {0x808080, "Gray"},
    {0xC0C0C0, "Silver"}, {0x0000FF, "Red"},    {0x00FF00, "Lime"},  {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},   {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Aqua"}, {0xFFFFFF, "White"},
};
// Colours are unsigned and stored as non-negative 64-bit numbers, so a negative mark cannot equal
// one.
constexpr int kCustomData = -2;

QIcon Swatch(TColor c)
{
    QPixmap pm(16, 12);
    // None needs its own case: TColorToQColor keeps only the low 24 bits and would paint it white.
    pm.fill(c == kColorBoxNone ? Qt::transparent : TColorToQColor(c));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 11);
    if (c == kColorBoxNone)
        p.drawLine(0, 11, 15, 0);
    return QIcon(pm);
}

} // namespace

QString ColorNameText(const QString &englishName)
{
    if (englishName == u"None")
        return LoadStrWDef(QStringLiteral("IDS_NONE"), englishName);
    if (englishName == u"Custom...")
        return LoadStrWDef(QStringLiteral("IDS_COLOR_CUSTOM"), englishName);
    // "Light Yellow" becomes IDS_COLOR_LIGHT_YELLOW.
    QString key = QStringLiteral("IDS_COLOR_") + englishName.toUpper();
    key.replace(u' ', u'_');
    return LoadStrWDef(key, englishName);
}

TColorBox::TColorBox(QWidget *parent) : QComboBox(parent)
{
    Rebuild();
    connect(this, qOverload<int>(&QComboBox::activated), this, &TColorBox::Activated);
}

// Reads m_value, so that must be set first. An extra colour from an earlier value disappears here
// once another is selected.
void TColorBox::Rebuild()
{
    const QSignalBlocker block(this);
    clear();
    bool known = m_value == kColorBoxNone;
    for (const NamedColor &c : kStandard) {
        addItem(Swatch(c.value), ColorNameText(QLatin1String(c.name)), qlonglong(c.value));
        known = known || c.value == m_value;
    }
    addItem(Swatch(kColorBoxNone), ColorNameText(QStringLiteral("None")), qlonglong(kColorBoxNone));
    // The entry is named in red, green, blue order: 0x336699 shows as "#996633".
    if (!known)
        addItem(Swatch(m_value), TColorToQColor(m_value).name().toUpper(), qlonglong(m_value));
    addItem(ColorNameText(QStringLiteral("Custom...")), kCustomData);
    setCurrentIndex(findData(qlonglong(m_value)));
}

void TColorBox::SetSelected(TColor color)
{
    m_value = color;
    Rebuild();
}

TColor TColorBox::AskColor(QWidget *parent, TColor start, bool *ok)
{
    QColorDialog dialog(start == kColorBoxNone ? QColor(Qt::white) : TColorToQColor(start), parent);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    *ok = ShowModal(dialog) == mrOk;
    return *ok ? QColorToTColor(dialog.currentColor()) : start;
}

void TColorBox::Activated(int index)
{
    const QVariant data = itemData(index);
    TColor chosen = m_value;
    if (data.toLongLong() == kCustomData) {
        bool ok = false;
        chosen = AskColor(this, m_value, &ok);
        // The list already stands on "Custom..." by now, so a cancelled dialog has to move it back
        // to the colour still in force.
        if (!ok) {
            const QSignalBlocker block(this);
            setCurrentIndex(findData(qlonglong(m_value)));
            return;
        }
    } else {
        chosen = TColor(data.toLongLong());
    }
    // Compared before SetSelected overwrites m_value; OnChange runs last so that its handler reads
    // the new colour from Selected.
    const bool changed = chosen != m_value;
    SetSelected(chosen);
    if (changed && OnChange)
        OnChange();
}

} // namespace qv
