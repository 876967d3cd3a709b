#include "import/qv_ImportQuiet.h"

#include "platform/richtext/RVFormatActions.h"
#include "platform/richtext/RichViewEdit.h"

#include <QScrollBar>
#include <QTextDocument>
#include <QWidget>

namespace qv {

namespace {
int g_quietWalks = 0;
} // namespace

bool TImportQuiet::Active() { return g_quietWalks > 0; }

TImportQuiet::TImportQuiet(QWidget *window) : m_window(window)
{
    ++g_quietWalks;
    if (!window)
        return;
    m_updates = window->updatesEnabled();
    window->setUpdatesEnabled(false);
    // A document of page size 0 x 0 is not laid out (Qt's layout waits for one); the text,
    // the items and the undo history are untouched.
    for (RichViewEdit *editor : window->findChildren<RichViewEdit *>()) {
        QTextDocument *doc = editor->document();
        if (!doc || doc->pageSize().isNull())
            continue;
        m_editors.emplace_back(editor, doc->pageSize());
        doc->setPageSize(QSizeF(0, 0));
    }
    // Checked once, when the walk ends, in what the editors then hold.
    for (RichViewEdit *editor : window->findChildren<RichViewEdit *>())
        if (editor->LiveSpelling()) {
            editor->SetLiveSpelling(false);
            m_spelling.emplace_back(editor);
        }
    for (RichViewEdit *editor : window->findChildren<RichViewEdit *>())
        if (editor->OnCurTextStyleChanged)
            m_styleBoxes.push_back({editor, std::exchange(editor->OnCurTextStyleChanged, nullptr), editor->CurTextStyleNo()});
    // The style boxes and the formatting buttons follow the caret of the page being made only
    // once it is done.
    for (RVActionSet *actions : window->findChildren<RVActionSet *>()) {
        actions->SetHeld(true);
        m_actions.emplace_back(actions);
    }
}

TImportQuiet::~TImportQuiet()
{
    --g_quietWalks;
    for (const QPointer<RVActionSet> &actions : m_actions)
        if (actions)
            actions->SetHeld(false);
    // The spelling marks first, while the documents are not laid out: each block they mark
    // would otherwise lay the page out again (a table's cells the whole table), and a long
    // reference page took minutes. The page size put back lays each page out once.
    for (const QPointer<RichViewEdit> &editor : m_spelling)
        if (editor)
            editor->SetLiveSpelling(true);
    // Laid out with the vertical scroll bar already there: a long page that showed it only
    // after its layout would narrow the viewport and be laid out a second time (for a page
    // of one big table, most of its import). A short page hides it again, laid out anew at
    // the little cost a short page has.
    for (const auto &[editor, size] : m_editors) {
        if (!editor || !editor->document() || !editor->document()->pageSize().isNull())
            continue;
        const bool barHeld = editor->isVisible() && editor->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                             !editor->verticalScrollBar()->isVisible();
        if (barHeld)
            editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        if (editor->document()->pageSize().isNull())
            editor->document()->setPageSize(barHeld ? QSizeF(editor->viewport()->width(), size.height()) : size);
        if (barHeld)
            editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    // Told once, if the caret's style is not the one it had.
    for (HeldStyleBoxes &held : m_styleBoxes)
        if (held.editor && !held.editor->OnCurTextStyleChanged) {
            held.editor->OnCurTextStyleChanged = std::move(held.changed);
            if (held.editor->CurTextStyleNo() != held.style)
                held.editor->OnCurTextStyleChanged();
        }
    if (m_window)
        m_window->setUpdatesEnabled(m_updates);
}

TPacedStatus::TPacedStatus(std::function<void(const QString &)> show, int intervalMs)
    : m_show(std::move(show)), m_interval(intervalMs)
{
}

void TPacedStatus::operator()(const QString &text)
{
    if (m_shown.isValid() && !m_shown.hasExpired(m_interval))
        return;
    m_shown.start();
    if (m_show)
        m_show(text);
}

} // namespace qv
