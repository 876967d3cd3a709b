/*
 * Paints a flat border over what the standard line edit draws. Mouse and focus handlers only
 * choose the active colour and request a repaint, and paintEvent uses whatever was chosen last.
 * Focus takes precedence: the mouse handlers change nothing while the box has it.
 */
#include "common/TntRwEdit.h"

#include <QFocusEvent>
#include <QPainter>

namespace qv {

TTntRwEdit::TTntRwEdit(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    // Room for the border ring and the background ring inside it.
    setTextMargins(2, 2, 2, 2);
    QPalette p = palette();
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
    setText(QString());
}

void TTntRwEdit::SetBorderColor(TColor c)
{
    if (c == m_borderColor)
        return;
    m_borderColor = c;
    m_borderColorActive = c;
    update();
}

void TTntRwEdit::MouseEnter()
{
    if (hasFocus())
        return;
    m_borderColorActive = m_borderColorFocused;
    update();
}

void TTntRwEdit::MouseLeave()
{
    if (hasFocus())
        return;
    m_borderColorActive = m_borderColor;
    update();
}

// A one-pixel outline covers one pixel more than the rectangle's size, hence the -1: at width 100
// the outer ring spans columns 0 to 99 and the inner one 1 to 98. The rings go on after the base
// painting, which would otherwise cover them.
void TTntRwEdit::paintEvent(QPaintEvent *e)
{
    QLineEdit::paintEvent(e);
    QPainter painter(this);
    const QColor back = palette().color(QPalette::Base);
    QRect r(0, 0, width(), height());
    painter.setPen(back);
    painter.drawRect(r.adjusted(1, 1, -2, -2));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(TColorToQColor(m_borderColorActive));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

void TTntRwEdit::enterEvent(QEnterEvent *e)
{
    QLineEdit::enterEvent(e);
    MouseEnter();
}

void TTntRwEdit::leaveEvent(QEvent *e)
{
    QLineEdit::leaveEvent(e);
    MouseLeave();
}

void TTntRwEdit::focusInEvent(QFocusEvent *e)
{
    // Entering by Tab must not select the text: pass the focus on as a plain one.
    QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
    (void)e;
    m_borderColorActive = m_borderColorFocused;
    update();
}

void TTntRwEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    m_borderColorActive = m_borderColor;
    update();
}

} // namespace qv
