/*
 * Answers message boxes and modal dialogs from one first-in, first-out queue shared by both kinds.
 * The Expect methods append to it, Install routes the hooks to OnBox and OnDialog, and these
 * compare a request with the front entry only, so order matters. A mismatch adds a test failure,
 * returns a fallback answer and leaves the entry queued.
 */
#include "ScriptedAnswerer.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace qv::test {

ScriptedAnswerer &ScriptedAnswerer::Global()
{
    static ScriptedAnswerer a;
    return a;
}

void ScriptedAnswerer::ExpectBox(const QString &textPart, int result, const QString &captionPart)
{
    Expectation e;
    e.textPart = textPart;
    e.captionPart = captionPart;
    e.result = result;
    m_queue.push_back(std::move(e));
}

void ScriptedAnswerer::ExpectDialog(const QString &className, std::function<int(QDialog &)> handler)
{
    Expectation e;
    e.isDialog = true;
    e.className = className;
    e.handler = std::move(handler);
    m_queue.push_back(std::move(e));
}

void ScriptedAnswerer::Install()
{
    // Both hooks hold this object's address, so Uninstall must run before the object goes.
    qv::SetMessageBoxHook([this](const qv::MessageBoxRequest &r) { return OnBox(r); });
    qv::SetModalHook([this](QDialog &d) { return OnDialog(d); });
}

void ScriptedAnswerer::Uninstall()
{
    qv::SetMessageBoxHook({});
    qv::SetModalHook({});
}

void ScriptedAnswerer::Reset()
{
    m_queue.clear();
    m_seen.clear();
}

void ScriptedAnswerer::VerifyAllUsed()
{
    if (!m_queue.empty()) {
        const auto &e = m_queue.front();
        ADD_FAILURE() << m_queue.size() << " expected box(es) or dialog(s) never appeared; first: "
                      << (e.isDialog ? ("dialog " + e.className) : ("box with text \"" + e.textPart + "\"")).toStdString();
    }
    // Emptied after a failure too, so leftovers are not matched in a later test; m_seen stays
    // until Reset.
    m_queue.clear();
}

int ScriptedAnswerer::OnBox(const qv::MessageBoxRequest &req)
{
    m_seen.push_back({req.caption, req.text, req.flags});
    if (!m_queue.empty() && !m_queue.front().isDialog) {
        const Expectation e = m_queue.front();
        // An empty textPart matches any text, since contains() is true for an empty string.
        if (req.text.contains(e.textPart) && (e.captionPart.isEmpty() || req.caption.contains(e.captionPart))) {
            m_queue.pop_front();
            return e.result;
        }
    }
    ADD_FAILURE() << "Unexpected message box: title \"" << req.caption.toStdString() << "\", text \""
                  << req.text.toStdString() << "\"";
    // Answer the way that does least: Cancel where offered, otherwise No, otherwise OK.
    switch (req.flags & qv::MB_TYPEMASK) {
    case qv::MB_OKCANCEL:
    case qv::MB_YESNOCANCEL:
    case qv::MB_RETRYCANCEL: return qv::IDCANCEL;
    case qv::MB_YESNO: return qv::IDNO;
    case qv::MB_ABORTRETRYIGNORE: return qv::IDABORT;
    default: return qv::IDOK;
    }
}

int ScriptedAnswerer::OnDialog(QDialog &dialog)
{
    const QString cls = QString::fromLatin1(dialog.metaObject()->className());
    if (!m_queue.empty() && m_queue.front().isDialog) {
        // Copied because pop_front destroys the entry before its handler runs. The handler can
        // therefore queue more expectations or open a nested dialog, which is matched against the
        // next entry.
        const Expectation e = m_queue.front();
        if (e.className == cls || e.className == dialog.objectName()) {
            m_queue.pop_front();
            return e.handler ? e.handler(dialog) : qv::mrOk;
        }
    }
    ADD_FAILURE() << "Unexpected modal dialog: class " << cls.toStdString() << ", title \""
                  << dialog.windowTitle().toStdString() << "\"";
    return qv::mrCancel;
}

} // namespace qv::test
