#pragma once
// A driver for tests that run the real program, as two authors would: with QV_DRIVER=stdin
// the window takes one command a line from standard input, each carried out through the
// window's own controls (a node made current as a click makes it, keys typed into the page
// editor, a button or menu item triggered), and answers on standard output. Message boxes are
// written out and answered from the queue of `answer` commands, or as in a run without a
// person. Without the variable nothing of this exists.
//
//   select <page ID>             the contents node of the page is made current
//   type <text>                  the text is typed into the page editor
//   click <control name>         a menu item, action or button is triggered
//   answer <Yes|No|Cancel|OK> [always] [text]   the answer to the next box or dialog
//   tick                         the shared-use timer's tick
//   state                        STATE and a JSON object of what the author sees
//   shot <file>                  a picture of the window
//
// Every command is answered "OK", "ERR <why>" or "STATE {...}" once the window is idle; "READY"
// comes once the project is open. "BOX <caption>: <text>" tells of each message box.

#include <QObject>
#include <QStringList>

class QSocketNotifier;
class QTimer;

namespace qv {

class TfrmMain;

class TTestDriver : public QObject {
public:
    explicit TTestDriver(TfrmMain &main);
    ~TTestDriver() override;
    // Starts the driver when the environment asks for it.
    static void StartIfAsked(TfrmMain &main);

private:
    void ReadInput();
    void RunPending();
    bool Idle() const;
    QString Run(const QString &command, const QString &argument);
    QString State() const;
    static void Reply(const QString &line);

    TfrmMain &m_main;
    QSocketNotifier *m_input = nullptr;
    QTimer *m_poll = nullptr;
    QByteArray m_buffer;
    QStringList m_pending;
    bool m_ready = false;
};

} // namespace qv
