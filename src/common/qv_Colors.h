#pragma once
// Colour numbers of the forms and stored settings: 0x00BBGGRR, red in the low byte.

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace qv {

using TColor = quint32;

inline QColor TColorToQColor(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
inline TColor QColorToTColor(const QColor &c) { return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16); }

// Fills a widget's background with a solid colour.
inline void SetPanelColor(QWidget *w, TColor c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, TColorToQColor(c));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace qv
