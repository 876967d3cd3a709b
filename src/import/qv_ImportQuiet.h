#pragma once
// A page walk of an import (hundreds of pages loaded, changed and saved in the window's
// editors) without the window repainting each page behind the progress box, and without the
// editors laying out their whole document again after every change of a link, a picture or
// a bookmark (each layout cost the length of the page, so a long page cost its square), nor
// the formatting buttons taking the caret's state after each of those changes. The
// progress box (a window of its own) still repaints; the walk's end lays the editors out
// once and repaints the window.

#include <QPointer>
#include <QSizeF>
#include <utility>
#include <vector>

class QTextEdit;
class QWidget;

namespace qv {

class RVActionSet;

class TImportQuiet {
public:
    // window: the main window whose page editors the walk works in (nullptr: nothing).
    explicit TImportQuiet(QWidget *window);
    ~TImportQuiet();
    TImportQuiet(const TImportQuiet &) = delete;
    TImportQuiet &operator=(const TImportQuiet &) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_updates = true;
    std::vector<std::pair<QPointer<QTextEdit>, QSizeF>> m_editors;
    std::vector<QPointer<RVActionSet>> m_actions;
};

} // namespace qv
