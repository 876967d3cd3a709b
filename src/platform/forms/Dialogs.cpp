#include "platform/forms/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace qv {
namespace {
MessageBoxHook &boxHook()
{
    static MessageBoxHook h;
    return h;
}
ModalHook &modalHook()
{
    static ModalHook h;
    return h;
}
ButtonTextSource &buttonTexts()
{
    static ButtonTextSource source;
    return source;
}
QPointer<QWidget> &mainWindow()
{
    static QPointer<QWidget> w;
    return w;
}

struct ButtonChoice {
    QMessageBox::StandardButton button;
    int result;
};

std::vector<ButtonChoice> buttonsFor(unsigned type)
{
    switch (type) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}
} // namespace

int MessageBox(const QString &text, const QString &caption, unsigned flags)
{
    if (boxHook())
        return boxHook()(MessageBoxRequest{text, caption, flags});

    QMessageBox box(mainWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    const auto buttons = buttonsFor(flags & MB_TYPEMASK);
    QMessageBox::StandardButtons all;
    for (const auto &s : buttons)
        all |= s.button;
    box.setStandardButtons(all);
    if (buttonTexts())
        for (const auto &s : buttons)
            if (const QString word = buttonTexts()(s.result); !word.isEmpty())
                box.button(s.button)->setText(word);
    const size_t def = (flags & MB_DEFMASK) >> 8;
    box.setDefaultButton(buttons[def < buttons.size() ? def : 0].button);
    // Escape: Cancel where there is one; a single-button box closes with its button.
    for (const auto &s : buttons)
        if (s.result == IDCANCEL)
            box.setEscapeButton(s.button);
    if (buttons.size() == 1)
        box.setEscapeButton(buttons[0].button);

    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto &s : buttons)
        if (s.button == clicked)
            return s.result;
    for (const auto &s : buttons)
        if (s.result == IDCANCEL)
            return IDCANCEL;
    return buttons[def < buttons.size() ? def : 0].result;
}

int ShowModal(QDialog &dialog)
{
    if (modalHook())
        return modalHook()(dialog);
    return dialog.exec();
}

void SetMessageBoxButtonTexts(ButtonTextSource source) { buttonTexts() = std::move(source); }
void SetMessageBoxHook(MessageBoxHook hook) { boxHook() = std::move(hook); }
void SetModalHook(ModalHook hook) { modalHook() = std::move(hook); }
MessageBoxHook CurrentMessageBoxHook() { return boxHook(); }
ModalHook CurrentModalHook() { return modalHook(); }

void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TMessagePump::NowAndThen()
{
    if (m_since.isValid() && m_since.elapsed() < 10)
        return;
    ProcessMessages();
    m_since.start();
}

BusyCursor::BusyCursor()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

void SetMainWindow(QWidget *window) { mainWindow() = window; }
QWidget *MainWindow() { return mainWindow(); }

} // namespace qv
