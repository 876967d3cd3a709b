/*
 * Builds the panel and swaps its glyph pointer, requesting a repaint.
 */
#include "common/RWElGraphicButton.h"

namespace qv {

TElGraphicButton::TElGraphicButton(QWidget *parent) : QFrame(parent) {}

void TElGraphicButton::SetGlyph(QPixmap *glyph)
{
    m_glyph = glyph;
    update();
}

} // namespace qv
