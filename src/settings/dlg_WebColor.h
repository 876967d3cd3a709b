#pragma once
// "Pick a Color": 234 web colours in 13 rows of 18; the result is "#RRGGBB". Reached through
// common's PickWebColor.

#include <QDialog>
#include <QString>
#include <vector>

class QLabel;
class QMouseEvent;
class QPushButton;

namespace qv {

class TWebSwatch;

class TfrmWebColor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWebColor(QWidget *owner = nullptr);

    static constexpr int kRows = 13, kColumns = 18;
    QWidget *pnlGrid = nullptr;
    QLabel *pnlHtmlColor = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
    TWebSwatch *shBlack = nullptr;

    void FormCreate();
    // Marks the colour's swatch (the last in reading order when it occurs twice).
    void SelectHtmlColor(const QString &text);
    // The one mouse-down handler of all swatches, for any button.
    void Shape1MouseDown(TWebSwatch *swatch);

    // The swatches in reading order (row by row).
    const std::vector<TWebSwatch *> &Swatches() const { return m_swatches; }
    TWebSwatch *Swatch(int row, int column) const { return m_swatches[size_t(row * kColumns + column)]; }
    TWebSwatch *SelectedSwatch() const { return m_selected; }
    QString Result() const;

    // The colour text of the swatch at a place: "#" and six upper-case digits.
    static QString SwatchColorText(int row, int column);

private:
    std::vector<TWebSwatch *> m_swatches;
    TWebSwatch *m_selected = nullptr;
};

class TWebSwatch : public QWidget {
public:
    TWebSwatch(TfrmWebColor *form, QWidget *parent, const QColor &color);
    QColor Color;
    QColor FrameColor = Qt::white;
    int FrameWidth = 1;
    QString ColorText() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    TfrmWebColor *m_form;
};

// Registers the picker as common's PickWebColor.
void RegisterWebColorPicker();

} // namespace qv
