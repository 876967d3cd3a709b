/*
 * Sets up an in-page button's caption, size and macro with their defaults and draws it through the
 * application's current widget style, so its look follows the platform. It is painted as enabled
 * and raised, with no pressed state.
 */
#include "editor/zelButton.h"

#include "editor/qv_MarkerParts.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionButton>

namespace qv {

TzelButton::TzelButton() : RVControl(QStringLiteral("TzelButton"))
{
    DeclareProperty(QStringLiteral("Caption"), QString());
    DeclareProperty(QStringLiteral("Width"), qlonglong(75));
    DeclareProperty(QStringLiteral("Height"), qlonglong(25));
    DeclareProperty(QStringLiteral("Macro"), QString());
}

void TzelButton::Paint(QPainter &painter, const QRectF &rect) const
{
    QStyleOptionButton opt;
    opt.rect = rect.toRect();
    opt.text = StringProp(QStringLiteral("Caption"));
    opt.state = QStyle::State_Enabled | QStyle::State_Raised;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &opt, &painter);
}

} // namespace qv
