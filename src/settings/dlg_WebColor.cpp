/*
 * Shows a grid of clickable colour squares and hands the chosen colour back as upper-case text.
 * SwatchColor works out a colour from its place, the constructor creates the squares row by row,
 * and a press on one goes to the form's Shape1MouseDown, which moves the mark and rewrites the
 * readout label. That label's text is what Result returns, so the result can be a colour that no
 * square shows.
 */
#include "settings/dlg_WebColor.h"

#include "common/qv_WebColorHook.h"
#include "common/qv_generic.h"
#include "platform/forms/Dialogs.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace qv {

namespace {

constexpr int kLevels[6] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};

// Rows 0 to 11 hold the 216 mixes of the six levels once each. Blue rises over rows 0 to 5 and
// falls over rows 6 to 11, and green runs backwards in the middle block. Example: row 2, column 8
// gives block 1 and j 2, so red 0x66, green kLevels[3] = 0x99 and blue 0x66: #669966. The row must
// be 0 to 12 and the column 0 to 17, because they index the tables directly.
QColor SwatchColor(int r, int c)
{
    if (r == 12) {
        // Greys: black twice, #111111 .. #EEEEEE, white twice.
        const int v = c <= 1 ? 0 : c >= 16 ? 0xFF : 0x11 * (c - 1);
        return QColor(v, v, v);
    }
    const int block = c / 6, j = c % 6;
    const int green = block == 1 ? kLevels[5 - j] : kLevels[j];
    if (r < 6) {
        static const int reds[3] = {0x33, 0x66, 0xFF};
        return QColor(reds[block], green, kLevels[r]);
    }
    static const int reds[3] = {0x00, 0x99, 0xCC};
    return QColor(reds[block], green, kLevels[11 - r]);
}

QString ColorText(const QColor &c)
{
    // Padded to six digits, or a colour without red would come out short: #0033FF would read
    // #33FF.
    return QStringLiteral("#%1").arg((c.red() << 16) | (c.green() << 8) | c.blue(), 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TWebSwatch::TWebSwatch(TfrmWebColor *form, QWidget *parent, const QColor &color) : QWidget(parent), Color(color), m_form(form)
{
    resize(20, 20);
}

QString TWebSwatch::ColorText() const { return qv::ColorText(Color); }

void TWebSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), FrameColor);
    p.fillRect(rect().adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth), Color);
}

void TWebSwatch::mousePressEvent(QMouseEvent *) { m_form->Shape1MouseDown(this); }

QString TfrmWebColor::SwatchColorText(int row, int column) { return ColorText(SwatchColor(row, column)); }

TfrmWebColor::TfrmWebColor(QWidget *owner) : QDialog(owner ? owner : MainWindow())
{
    setObjectName(QStringLiteral("frmWebColor"));
    setWindowTitle(QStringLiteral("Pick a Color"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(367, 310);
    auto *grid = new QFrame(this);
    grid->setObjectName(QStringLiteral("pnlGrid"));
    grid->setFrameShape(QFrame::Panel);
    grid->setFrameShadow(QFrame::Sunken);
    grid->setGeometry(1, 1, 365, 265);
    grid->setAutoFillBackground(true);
    pnlGrid = grid;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            auto *s = new TWebSwatch(this, grid, SwatchColor(r, c));
            s->setObjectName(QStringLiteral("Shape_%1_%2").arg(r).arg(c));
            s->move(2 + 20 * c, 2 + 20 * r);
            m_swatches.push_back(s);
        }
    // Needs the filled grid, because Swatch indexes m_swatches by row * kColumns + column.
    shBlack = Swatch(12, 0);
    auto *readout = new QLabel(this);
    readout->setObjectName(QStringLiteral("pnlHtmlColor"));
    readout->setFrameShape(QFrame::Panel);
    readout->setFrameShadow(QFrame::Sunken);
    readout->setAlignment(Qt::AlignCenter);
    readout->setStyleSheet(QStringLiteral("color: black"));
    readout->setGeometry(8, 276, 150, 26);
    pnlHtmlColor = readout;
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setGeometry(200, 276, 76, 26);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(283, 276, 76, 26);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

void TfrmWebColor::FormCreate()
{
    // Current without its frame changed: nothing looks selected yet.
    m_selected = shBlack;
    pnlHtmlColor->setText(QStringLiteral("#000000"));
}

QString TfrmWebColor::Result() const { return pnlHtmlColor->text(); }

void TfrmWebColor::Shape1MouseDown(TWebSwatch *swatch)
{
    if (!swatch)
        return;
    // The old mark goes before the new one is set, so pressing the selected swatch again leaves it
    // marked.
    if (m_selected) {
        m_selected->FrameColor = Qt::white;
        m_selected->FrameWidth = 1;
        m_selected->update();
    }
    m_selected = swatch;
    swatch->FrameColor = Qt::black;
    swatch->FrameWidth = 2;
    swatch->update();
    pnlHtmlColor->setText(swatch->ColorText());
}

void TfrmWebColor::SelectHtmlColor(const QString &text)
{
    QString t = text.toUpper();
    // Text shorter than "#RRGGBB", empty included, falls back to black.
    if (t.size() < 7)
        t = QStringLiteral("#000000");
    pnlHtmlColor->setText(t);
    // Does not stop at a hit: "#000000" matches (11, 0), (12, 0) and (12, 1), and the mark ends on
    // (12, 1). Text that matches no swatch stays in the readout and moves no mark.
    for (TWebSwatch *s : m_swatches)
        if (s->ColorText() == t)
            Shape1MouseDown(s);
}

void RegisterWebColorPicker()
{
    SetPickWebColorHook([](const QString &current) {
        TfrmWebColor dialog;
        dialog.SelectHtmlColor(current);
        // Cancel returns the caller's own text, without the upper-casing or the fallback to black.
        if (ShowModal(dialog) == mrOk)
            return dialog.Result();
        return current;
    });
}

} // namespace qv
