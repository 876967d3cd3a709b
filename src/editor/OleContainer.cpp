#include "editor/OleContainer.h"

#include <QPainter>
#include <exception>

namespace qv {

TOleContainer::TOleContainer() : RVControl(QStringLiteral("TOleContainer")) {}

QByteArray TOleContainer::SaveBody() const { return m_body.isEmpty() ? RVControl::SaveBody() : m_body; }

void TOleContainer::LoadBody(const QByteArray &body)
{
    m_body = body;
    // The size and the other properties are read for drawing only; a body in another
    // form still survives unchanged.
    try {
        RVControl::LoadBody(body);
        m_unreadable = false;
    } catch (const std::exception &) {
        m_unreadable = true;
    }
}

void TOleContainer::Paint(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    painter.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
    painter.setBrush(QColor(245, 245, 245));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::darkGray);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("OLE object"));
    painter.restore();
}

} // namespace qv
