#pragma once
// The application object: the error event for exceptions that escape an event handler,
// termination that also works before the message loop runs, "short|long" hints with an
// application hint event, and a hook that sees every left-button press.

#include <QApplication>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

class QAction;
class QMouseEvent;

namespace qv {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    // The running instance, or null when the application is a plain QApplication.
    static TApplication *Instance();

    // Receives an exception that escaped an event handler (sender = the event's receiver).
    // Without a handler the exception is dropped after a log line; it never leaves notify.
    using ExceptionHandler = std::function<void(QObject *sender, const std::exception &error)>;
    void SetOnException(ExceptionHandler handler) { m_onException = std::move(handler); }
    const ExceptionHandler &OnException() const { return m_onException; }
    // Hands an error to the handler in force, as notify does.
    void HandleException(QObject *sender, const std::exception &error);

    // Ends the message loop with the exit code without closing the main window. Called
    // before the loop runs, Run() returns at once with that code.
    void Terminate(int exitCode = 0);
    bool Terminated() const { return m_terminated; }
    // Forgets an earlier Terminate (a test that goes on after one).
    void ClearTerminated() { m_terminated = false; m_exitCode = 0; }
    int TerminateCode() const { return m_exitCode; }
    // The message loop: returns at once after an earlier Terminate.
    int Run();

    // The current hint (the long part of the hint under the mouse) and its change event.
    const QString &Hint() const { return m_hint; }
    void SetHint(const QString &hint);
    void SetOnHint(std::function<void()> handler) { m_onHint = std::move(handler); }
    void SetShowHints(bool on) { m_showHints = on; }
    bool ShowHints() const { return m_showHints; }

    // Sees every left-button press before its receiver; the press is never consumed.
    using MouseHook = std::function<void(QObject *receiver, QMouseEvent *event)>;
    void SetLeftButtonHook(MouseHook hook) { m_leftButtonHook = std::move(hook); }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    ExceptionHandler m_onException;
    std::function<void()> m_onHint;
    MouseHook m_leftButtonHook;
    QString m_hint;
    bool m_terminated = false;
    bool m_showHints = true;
    bool m_running = false;
    int m_exitCode = 0;
};

// "Open|Opens a project": the tool tip part before the first "|" and the status part after
// it; a hint without "|" is both.
QString GetShortHint(const QString &hint);
QString GetLongHint(const QString &hint);
// Gives a control or menu item its "short|long" hint: tool tip, status text and the whole
// hint kept as the property "qvHint".
void SetControlHint(QWidget *control, const QString &hint);
void SetControlHint(QAction *action, const QString &hint);
QString ControlHint(const QObject *control);

// Qt's own dialogs and buttons (file and print dialogs, standard buttons) in the language of
// the locale name ("de", "pt_BR", "zh_CN"); "en" or an empty name gives Qt's English.
// Returns whether a translation was found.
bool UseQtTranslation(const QString &localeName);

} // namespace qv
