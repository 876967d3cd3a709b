// Horizontal lines: their width, style, colour and tag changed together as one undo step.

#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QTextCursor>

namespace qv {

namespace {
// charFormat() describes the character before the cursor, so the cursor ends at pos + 1 to read
// the character at pos itself. Both positions must exist in the document.
QTextCharFormat BreakFormatAt(QTextDocument *doc, int pos)
{
    QTextCursor c(doc);
    c.setPosition(pos);
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
    return c.charFormat();
}
} // namespace

bool RVEditorBase::GetBreakInfo(int itemNo, RVBreakInfo &info, QString &tag) const
{
    // Returns false for a wrong number or another kind of item, leaving info and tag untouched;
    // they are written only once the stored item is found.
    if (itemNo < 0 || itemNo >= ItemCount() || GetItemStyle(itemNo) != rvsBreak)
        return false;
    const int pos = m_editor->ObjectPosition(Scope(), itemNo);
    if (pos < 0)
        return false;
    const RVItem *item = m_editor->m_map->StoredItem(BreakFormatAt(m_editor->document(), pos).intProperty(rvfpItemId));
    if (!item)
        return false;
    info = item->Break;
    tag = GetItemTag(itemNo);
    return true;
}

bool RVEditorBase::SetBreakInfoEd(int itemNo, const RVBreakInfo &info, const QString &tag)
{
    RVBreakInfo before;
    QString tagBefore;
    // Comes before the read-only test, so a wrong item throws even in a read-only editor.
    if (!GetBreakInfo(itemNo, before, tagBefore))
        throw Exception(QStringLiteral("Item %1 is no horizontal line.").arg(itemNo));
    RichViewEdit &ed = *m_editor;
    if (ed.isReadOnly())
        return false;
    // Equal values count as success but add no undo step and call no change handler.
    if (before == info && tagBefore == tag)
        return true;
    const int pos = ed.ObjectPosition(Scope(), itemNo);
    const int id = BreakFormatAt(ed.document(), pos).intProperty(rvfpItemId);
    // A line keeps its tag with its look in the stored item: one step undoes both.
    auto look = [](RVBreakInfo b, QString t) {
        return [b, t](RVItem &i) {
            i.Break = b;
            i.Tag = t;
        };
    };
    // Each closure sets the whole look and tag rather than a difference, so undo and redo do not
    // depend on the state they find.
    ed.ChangePayload(id, pos, 1, look(before, tagBefore), look(info, tag));
    return true;
}

bool RichViewEdit::GetCurrentBreakInfo(RVBreakInfo &info, QString &tag)
{
    RVEditorBase &e = InnermostEditor();
    const int item = e.GetCurrentItemNo();
    return item >= 0 && e.GetBreakInfo(item, info, tag);
}

bool RichViewEdit::SetCurrentBreakInfo(const RVBreakInfo &info, const QString &tag)
{
    RVEditorBase &e = InnermostEditor();
    const int item = e.GetCurrentItemNo();
    RVBreakInfo old;
    QString oldTag;
    // Asking for the line at the caret through GetCurrentBreakInfo merely returns false when there
    // is none; setting it throws.
    if (item < 0 || !e.GetBreakInfo(item, old, oldTag))
        throw Exception(QStringLiteral("There is no horizontal line at the caret."));
    return e.SetBreakInfoEd(item, info, tag);
}

} // namespace qv
