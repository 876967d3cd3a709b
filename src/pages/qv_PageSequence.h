#pragma once
// Sibling order of contents entries: the Sequence a new entry gets between its neighbours,
// whether its level must be renumbered, and the names of a page template's two files.

#include <QString>
#include <optional>

namespace qv {

// The Sequence of a new entry from its neighbours on the level (absent: none there).
//   only child 10000; first: next / 2 (0 when next <= 0); last: previous + 10000;
//   between: previous + (next - previous) / 2.
int NewEntrySequence(std::optional<int> previous, std::optional<int> next);

// True when the new value does not order the entry strictly between its neighbours (a tie
// or a value of 0 or less), so the level has to be renumbered to keep siblings distinct.
bool LevelNeedsRenumbering(std::optional<int> previous, std::optional<int> next, int value);

// The scrolling and non-scrolling files of a template path; either file may be the one
// chosen ("X.qvt" or "XNonscroll.qvt").
struct TemplateFiles {
    QString Scroll;
    QString Nonscroll;
    bool ChoseNonscroll = false;
};
TemplateFiles TemplateFilesOf(const QString &path);

} // namespace qv

namespace qv {

// The context-string candidate of an editable heading's title: digits and the characters
// from "A" to "z" are kept, a space upper-cases the next kept one, the rest is dropped
// ("My new page 2" -> "MyNewPage2").
QString HeadingContextStringCandidate(const QString &title);

} // namespace qv
