#pragma once
// Stands in for the user at message boxes and modal dialogs. Tests queue what they expect
// (a box whose caption and text contain given parts, or a dialog of a given class) with the
// answer; anything else fails the test and names the box's caption and text.

#include "platform/forms/Dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QDialog;

namespace qv::test {

struct SeenBox {
    QString caption;
    QString text;
    unsigned flags = 0;
};

class ScriptedAnswerer {
public:
    static ScriptedAnswerer &Global();

    // Expect a message box whose text contains textPart (and caption contains captionPart
    // when not empty); answer it with result (IDOK, IDYES, ...).
    void ExpectBox(const QString &textPart, int result, const QString &captionPart = QString());

    // Expect a modal dialog whose class name (metaObject()->className() or objectName())
    // equals className. The handler may set the dialog's controls; it returns the modal result.
    void ExpectDialog(const QString &className, std::function<int(QDialog &)> handler);

    // Every box shown so far in this test, expected or not.
    const std::vector<SeenBox> &Seen() const { return m_seen; }
    int PendingCount() const { return int(m_queue.size()); }

    void Install();
    void Uninstall();
    void Reset();
    // Fails the running test when expectations are left over.
    void VerifyAllUsed();

private:
    struct Expectation {
        bool isDialog = false;
        QString textPart;
        QString captionPart;
        int result = 0;
        QString className;
        std::function<int(QDialog &)> handler;
    };
    int OnBox(const qv::MessageBoxRequest &req);
    int OnDialog(QDialog &dialog);

    std::deque<Expectation> m_queue;
    std::vector<SeenBox> m_seen;
};

// Installs a fresh expectation scope for one test body: verifies on destruction.
class AnswererScope {
public:
    AnswererScope() { ScriptedAnswerer::Global().Reset(); }
    ~AnswererScope() { ScriptedAnswerer::Global().VerifyAllUsed(); }
    ScriptedAnswerer *operator->() { return &ScriptedAnswerer::Global(); }
};

} // namespace qv::test
