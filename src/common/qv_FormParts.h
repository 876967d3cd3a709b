#pragma once
// Small parts the shared dialogs are built from.

#include "common/qv_Colors.h"
#include "common/qv_UITexts.h"

#include <QString>
#include <QWidget>

namespace qv {

// A solid panel at a fixed place.
inline QWidget *MakePanel(QWidget *parent, const QRect &geometry, TColor color, const char *name)
{
    auto *p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setGeometry(geometry);
    SetPanelColor(p, color);
    return p;
}

// A control with the object name its form's code and tests find it by.
template <class T> T *Named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// A label's text: the UI text of the key followed by a colon.
inline QString TextWithColon(const char *key) { return LoadStrW(QLatin1String(key)) + QLatin1Char(':'); }

// Centres a top-level form on the main window (or on its owner, or the screen).
void CentreOnMainWindow(QWidget *form, QWidget *owner = nullptr);

constexpr TColor kFrameColor = 15460314; // red 218, green 231, blue 235
constexpr TColor kInnerColor = 14540253; // light grey 221

} // namespace qv
