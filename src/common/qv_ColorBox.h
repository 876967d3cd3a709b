#pragma once
// A colour list: the sixteen standard colours, "None" (the no-colour value 536870911), the
// colour it was given when that is none of them, and "Custom..." which asks the colour
// dialog (through the modal runner, object name "ColorDialog"). Values are platform
// colour numbers, red in the low byte. OnChange runs only on the author's choice, never
// when the value is set from code.

#include "common/qv_Colors.h"

#include <QComboBox>
#include <functional>

namespace qv {

constexpr TColor kColorBoxNone = 536870911; // hex 1FFFFFFF

// The shown name of a standard colour ("Light Yellow", "Custom...") in the author's language.
QString ColorNameText(const QString &englishName);

class TColorBox : public QComboBox {
    Q_OBJECT
public:
    explicit TColorBox(QWidget *parent = nullptr);

    TColor Selected() const { return m_value; }
    void SetSelected(TColor color);
    std::function<void()> OnChange;

    // The colour dialog asked by "Custom..."; tests may answer it through the modal runner.
    static TColor AskColor(QWidget *parent, TColor start, bool *ok);

private:
    void Rebuild();
    void Activated(int index);
    TColor m_value = kColorBoxNone;
};

} // namespace qv
