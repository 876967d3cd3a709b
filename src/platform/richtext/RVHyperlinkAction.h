#pragma once
// The insert-hyperlink action: asks its form event what the selection links to, then makes
// the selection a link in the action's colours and gives it the target as its item tag.

#include <functional>

#include <QString>

namespace qv {

class RichViewEdit;

// What the action gives a new link's style.
enum RVHyperlinkProperty : int { rvhpUnderline = 1, rvhpCursor = 2, rvhpJump = 4 };

class RVActionInsertHyperlink {
public:
    // insertNew: the caret is not on a link; text: the selected text; target: the tag the
    // link would get (the caret's tag for an existing link). proceed applies the link.
    using FormEvent = std::function<void(bool insertNew, QString &text, QString &target, bool &proceed)>;
    FormEvent OnHyperlinkForm;
    int Color = 0xFF0000;
    int HoverColor = 0xFF0000;
    int HoverBackColor = 0x1FFFFFFF; // none
    int PropertiesToApply = rvhpUnderline | rvhpCursor | rvhpJump;
    int JumpCursor = 101;

    // Runs the form event for the editor's selection; true when it ran (whatever it chose).
    bool Execute(RichViewEdit &editor);
    // The link style made from a text style of the editor's sheet (appended when new).
    int LinkStyleOf(RichViewEdit &editor, int styleNo) const;
};

} // namespace qv
