#pragma once
// What the page commands need from subsystems that wire their own parts later: removing
// the links to a page from the pages that hold them, and the delete-several-pages dialog.
// Tests put doubles; the defaults work on the rows alone.

#include <QString>

namespace qv {

class TPageCommandLinks {
public:
    virtual ~TPageCommandLinks() = default;
    // Removes every link to the context string; the number removed. The default drops the
    // Links rows (the page texts keep their hotspots until the editor's removal is wired).
    virtual int DeleteAllLinks(const QString &contextString);
    // Shows the delete-several-pages dialog without blocking.
    virtual void ShowDeleteAll() {}
};

} // namespace qv
