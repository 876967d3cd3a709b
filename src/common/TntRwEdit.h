#pragma once
// The one-line Unicode edit of most dialogs: a flat one-pixel border that takes the
// focused colour while the mouse is over the box or the box has the focus.

#include "common/qv_Colors.h"

#include <QLineEdit>

namespace qv {

class TTntRwEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(quint32 BorderColorFocused READ BorderColorFocused WRITE SetBorderColorFocused)
    Q_PROPERTY(quint32 BorderColorActive READ BorderColorActive WRITE SetBorderColorActive)

public:
    explicit TTntRwEdit(QWidget *parent = nullptr);

    static constexpr TColor kDefaultBorderColor = 14065456;        // red 48, green 159, blue 214
    static constexpr TColor kDefaultBorderColorFocused = 13382400; // red 0, green 51, blue 204

    TColor BorderColor() const { return m_borderColor; }
    // A new value also becomes the drawn colour at once.
    void SetBorderColor(TColor c);
    TColor BorderColorFocused() const { return m_borderColorFocused; }
    void SetBorderColorFocused(TColor c) { m_borderColorFocused = c; }
    TColor BorderColorActive() const { return m_borderColorActive; }
    void SetBorderColorActive(TColor c) { m_borderColorActive = c; }

    // The handlers of mouse and focus changes, callable from tests.
    void MouseEnter();
    void MouseLeave();

protected:
    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    TColor m_borderColor = kDefaultBorderColor;
    TColor m_borderColorFocused = kDefaultBorderColorFocused;
    TColor m_borderColorActive = kDefaultBorderColor;
};

} // namespace qv
