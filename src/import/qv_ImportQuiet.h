#pragma once
// A page walk of an import (hundreds of pages loaded, changed and saved in the window's
// editors) without the window repainting each page behind the progress box, and without the
// editors laying out their whole document again after every change of a link, a picture or
// a bookmark (each layout cost the length of the page, so a long page cost its square), nor
// the formatting buttons and the style boxes taking the caret's state after each of those
// changes, nor the live
// spelling checking each paragraph again after every such change (no one sees its marks
// until the walk is over). The
// progress box (a window of its own) still repaints; the walk's end lays the editors out
// once and repaints the window.

#include <QElapsedTimer>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QTextEdit;
class QWidget;

namespace qv {

class RVActionSet;
class RichViewEdit;

class TImportQuiet {
public:
    // window: the main window whose page editors the walk works in (nullptr: nothing).
    explicit TImportQuiet(QWidget *window);
    ~TImportQuiet();
    TImportQuiet(const TImportQuiet &) = delete;
    TImportQuiet &operator=(const TImportQuiet &) = delete;
    // Whether such a walk runs: its pages pass through the editors without the author, so
    // the page loader takes no page lock for them (a lock round with a disk wait a page).
    static bool Active();

private:
    QPointer<QWidget> m_window;
    bool m_updates = true;
    std::vector<std::pair<QPointer<QTextEdit>, QSizeF>> m_editors;
    std::vector<QPointer<RVActionSet>> m_actions;
    std::vector<QPointer<RichViewEdit>> m_spelling;
    struct HeldStyleBoxes {
        QPointer<RichViewEdit> editor;
        std::function<void()> changed;
        int style; // the caret's text style when the walk began
    };
    std::vector<HeldStyleBoxes> m_styleBoxes;
};

// The status line of a walk that names every file or page it takes: shown (which paints the
// progress box) for the first, then at most every `intervalMs`; painting it for each of a
// thousand pages was a tenth of an import, and no one reads thirty names a second.
class TPacedStatus {
public:
    explicit TPacedStatus(std::function<void(const QString &)> show, int intervalMs = 40);
    void operator()(const QString &text);

private:
    std::function<void(const QString &)> m_show;
    int m_interval;
    QElapsedTimer m_shown;
};

} // namespace qv
