#pragma once
// The text item class of every editor of the program: over text in a hypertext style the
// mouse shows the style's hypertext cursor, in editors being edited too.

namespace qv {

struct RVTextStyle;

class TRVTextItemInfoEx {
public:
    // The item's handler of a mouse move: true (cursor set) over a hypertext style.
    static bool MouseMove(const RVTextStyle &style, int &cursor);
    // Makes the class the editors' text item class.
    static void Install();
};

} // namespace qv
