/*
 * Turns the selection into a hyperlink in two steps: a form event supplies the target, then a
 * style conversion swaps each selected text style for a link version of it. The editor's
 * conversion handler is shared state, borrowed for that one pass and put back whether the pass
 * returns or throws. The tag is set last, once the link styles are in place.
 */
#include "platform/richtext/RVHyperlinkAction.h"

#include "platform/richtext/RichViewEdit.h"

namespace qv {

int RVActionInsertHyperlink::LinkStyleOf(RichViewEdit &editor, int styleNo) const
{
    RVStyle &st = editor.Style();
    // Works on a copy, so the sheet's own entry keeps its look; a number outside the sheet starts
    // from a default RVTextStyle.
    RVTextStyle link = st.TextStyles.IsValid(styleNo) ? st.TextStyles[styleNo] : RVTextStyle();
    link.Color = Color;
    link.HoverColor = HoverColor;
    link.HoverBackColor = HoverBackColor;
    // The flags only add: with a bit cleared, the link keeps what the source style already had.
    if (PropertiesToApply & rvhpUnderline)
        link.Style |= fsUnderline;
    if (PropertiesToApply & rvhpCursor)
        link.JumpCursor = JumpCursor;
    if (PropertiesToApply & rvhpJump)
        link.Jump = true;
    link.Standard = false;
    return st.FindOrAddTextStyle(link);
}

bool RVActionInsertHyperlink::Execute(RichViewEdit &editor)
{
    if (!OnHyperlinkForm)
        return false;
    RVEditorBase &inner = editor.InnermostEditor();
    const RVStyle &st = editor.Style();
    const int caretStyle = inner.GetCurrentTextStyle();
    const bool onLink = st.TextStyles.IsValid(caretStyle) && st.TextStyles[caretStyle].Jump;
    QString text = editor.GetSelText();
    QString target = onLink ? inner.GetCurrentTag() : QString();
    bool proceed = false;
    OnHyperlinkForm(!onLink, text, target, proceed);
    // The form event may have changed the editor, so the innermost editor, selection and read-only
    // state are read after it returns.
    RVEditorBase &after = editor.InnermostEditor();
    if (!proceed || !after.SelectionExists() || editor.isReadOnly())
        return true;
    // Each style of the selection becomes its own link style, so fonts and sizes stay.
    auto saved = editor.OnStyleConversion;
    editor.OnStyleConversion = [this, &editor](RVEditorBase &, int styleNo, int &newStyleNo, int) {
        newStyleNo = LinkStyleOf(editor, styleNo);
    };
    try {
        editor.ApplyStyleConversion(0);
    } catch (...) {
        editor.OnStyleConversion = saved;
        throw;
    }
    editor.OnStyleConversion = saved;
    editor.SetCurrentTag(target);
    return true;
}

} // namespace qv
