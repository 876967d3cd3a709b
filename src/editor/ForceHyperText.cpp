/*
 * Gives text in a Jump style its own mouse cursor, through a static handler handed to the
 * rich-text editor.
 */
#include "editor/ForceHyperText.h"

#include "platform/richtext/RichViewEdit.h"

namespace qv {

bool TRVTextItemInfoEx::MouseMove(const RVTextStyle &style, int &cursor)
{
    // The cursor is left untouched here.
    if (!style.Jump)
        return false;
    cursor = style.JumpCursor;
    return true;
}

void TRVTextItemInfoEx::Install() { RichViewEdit::SetTextItemMouseMove(&TRVTextItemInfoEx::MouseMove); }

} // namespace qv
