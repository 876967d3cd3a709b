#pragma once
// Message boxes and modal dialogs. Every box and every modal dialog of the system goes
// through here, so that tests can replace the user with a scripted answerer.

#include <QElapsedTimer>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace qv {

// Message box flags, with the values the system's code and stored settings use.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};

// Results of a message box.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Modal results of dialogs (the numbers match the message box results).
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

struct MessageBoxRequest {
    QString text;
    QString caption;
    unsigned flags = MB_OK;
};

// Shows a message box and returns the button pressed (IDOK ... IDNO). Closing the box
// without a button gives IDCANCEL where a Cancel button exists, otherwise the only
// or default button.
int MessageBox(const QString &text, const QString &caption, unsigned flags = MB_OK);

// The words of a message box's standard buttons in the interface's language: asked with the
// button's result (IDOK, IDCANCEL, IDYES, IDNO ...); an empty word keeps Qt's own.
using ButtonTextSource = std::function<QString(int result)>;
void SetMessageBoxButtonTexts(ButtonTextSource source);

// Runs a dialog modally and returns its modal result (what the dialog passed to done()).
int ShowModal(QDialog &dialog);

// Hooks for tests; an empty function restores the real behaviour.
using MessageBoxHook = std::function<int(const MessageBoxRequest &)>;
using ModalHook = std::function<int(QDialog &)>;
void SetMessageBoxHook(MessageBoxHook hook);
void SetModalHook(ModalHook hook);
// The hooks in force, so that a caller can put them back after replacing them for a while.
MessageBoxHook CurrentMessageBoxHook();
ModalHook CurrentModalHook();

// Lets pending events run during a long operation on the GUI thread.
void ProcessMessages();

// For the steps of a long loop (pages, entries, variables): the events run at most every
// few milliseconds, not at every step, since processing them cost more than many a step.
class TMessagePump {
public:
    void NowAndThen();

private:
    QElapsedTimer m_since;
};

// Shows the busy cursor for its lifetime; nests.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// The window message boxes and dialogs belong to when no parent is given.
void SetMainWindow(QWidget *window);
QWidget *MainWindow();

} // namespace qv
