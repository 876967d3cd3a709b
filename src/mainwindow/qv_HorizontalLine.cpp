/*
 * Lets the user pick the colour and thickness of a horizontal line and previews the line while
 * choosing. The selection lives in the two combo boxes: a colour is the item data of cob, a
 * thickness is the row of fldWidth plus one. The drop-down rows and the closed box both paint
 * through fldWidthDrawItem, which reads SelectedColor, so a change of colour has to repaint
 * fldWidth. m_lastColorIndex remembers the last real colour, and cobActivated goes back to it when
 * the colour dialog is cancelled.
 */
#include "mainwindow/qv_HorizontalLine.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace qv {

namespace {

const QString kCustom = QStringLiteral("Custom...");

// Paints the thickness entries through the dialog's own drawing routine.
class TWidthDelegate : public QStyledItemDelegate {
public:
    TWidthDelegate(const TfrmHorizontalLine &form, QObject *parent) : QStyledItemDelegate(parent), m_form(form) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        m_form.fldWidthDrawItem(*painter, index.row(), option.state & QStyle::State_Selected, option.rect);
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {80, 18}; }

private:
    const TfrmHorizontalLine &m_form;
};

// The closed box shows the selected thickness the same way.
class TWidthBox : public QComboBox {
public:
    TWidthBox(const TfrmHorizontalLine &form, QWidget *parent) : QComboBox(parent), m_form(form) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base class draws the frame and arrow first; the preview then covers the number, and
        // the 22 pixels left out at the right keep the arrow visible.
        QComboBox::paintEvent(event);
        if (currentIndex() < 0)
            return;
        QPainter p(this);
        QRect r = rect().adjusted(3, 3, -22, -3);
        m_form.fldWidthDrawItem(p, currentIndex(), false, r);
    }

private:
    const TfrmHorizontalLine &m_form;
};

// The colour goes into the item's data besides the swatch, because SelectedColor and
// SetSelectedColor work from that data and not from the name.
void AddColor(QComboBox *box, const QString &name, const QColor &color)
{
    QPixmap swatch(14, 14);
    swatch.fill(color);
    box->addItem(QIcon(swatch), name, color);
}

} // namespace

TfrmHorizontalLine::TfrmHorizontalLine(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmHorizontalLine"));
    setWindowTitle(QStringLiteral("Horizontal Line Properties"));
    setProperty("HelpContext", HelpContext);
    auto *grid = new QGridLayout(this);
    labColor = new QLabel(QStringLiteral("Color:"), this);
    labColor->setObjectName(QStringLiteral("labColor"));
    labWidth = new QLabel(QStringLiteral("Width:"), this);
    labWidth->setObjectName(QStringLiteral("labWidth"));
    cob = new QComboBox(this);
    cob->setObjectName(QStringLiteral("cob"));
    const std::pair<const char *, QColor> colors[] = {
        {"Black", Qt::black},     {"Maroon", QColor(128, 0, 0)},  {"Green", QColor(0, 128, 0)},
        {"Olive", QColor(128, 128, 0)}, {"Navy", QColor(0, 0, 128)}, {"Purple", QColor(128, 0, 128)},
        {"Teal", QColor(0, 128, 128)}, {"Gray", QColor(128, 128, 128)}, {"Silver", QColor(192, 192, 192)},
        {"Red", Qt::red},         {"Lime", Qt::green},            {"Yellow", Qt::yellow},
        {"Blue", Qt::blue},       {"Fuchsia", Qt::magenta},       {"Aqua", Qt::cyan},
        {"White", Qt::white}};
    for (const auto &[name, color] : colors)
        AddColor(cob, QLatin1String(name), color);
    // This entry has no colour data, which is how cobActivated tells it from a colour. It must
    // stay last, since SetSelectedColor inserts in front of the final entry.
    cob->addItem(kCustom);
    fldWidth = new TWidthBox(*this, this);
    fldWidth->setObjectName(QStringLiteral("fldWidth"));
    fldWidth->setEditable(false);
    fldWidth->setMinimumWidth(120);
    fldWidth->setItemDelegate(new TWidthDelegate(*this, fldWidth));
    for (int i = 1; i <= 6; ++i)
        fldWidth->addItem(QString::number(i));
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    grid->addWidget(labColor, 0, 0);
    grid->addWidget(cob, 0, 1);
    grid->addWidget(labWidth, 1, 0);
    grid->addWidget(fldWidth, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(btnOK, &QPushButton::clicked, this, &TfrmHorizontalLine::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated is sent for the user's own choice and not for setCurrentIndex, so selecting a
    // colour from code does not open the colour dialog.
    connect(cob, &QComboBox::activated, this, &TfrmHorizontalLine::cobActivated);
    connect(cob, &QComboBox::currentIndexChanged, fldWidth, [this] { fldWidth->update(); });
    FormCreate();
}

void TfrmHorizontalLine::FormCreate()
{
    try {
        // With no settings object, an empty language or English, the texts set by the constructor
        // stay.
        if (kxIni && kxIni->Language != QLatin1String("English") && !kxIni->Language.isEmpty()) {
            setWindowTitle(LoadStrW(QStringLiteral("IDS_HORIZONTAL_LINE")));
            labColor->setText(LoadStrW(QStringLiteral("IDS_COLOR")) + QStringLiteral(":"));
            labWidth->setText(LoadStrW(QStringLiteral("IDS_WIDTH")) + QStringLiteral(":"));
            btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
            btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("TfrmHorizontalLine.FormCreate exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmHorizontalLine::btnOKClick() { done(mrOk); }

TColor TfrmHorizontalLine::SelectedColor() const
{
    // An entry without colour data, or no entry at all, gives an invalid QColor, which is answered
    // as black.
    const QColor c = cob->currentData().value<QColor>();
    return QColorToTColor(c.isValid() ? c : QColor(Qt::black));
}

void TfrmHorizontalLine::SetSelectedColor(TColor color)
{
    const QColor wanted = TColorToQColor(color);
    // A colour that is already listed is selected, so asking for it again adds no second entry.
    for (int i = 0; i < cob->count(); ++i)
        if (cob->itemData(i).value<QColor>() == wanted) {
            cob->setCurrentIndex(i);
            m_lastColorIndex = i;
            return;
        }
    // A colour of its own goes before the custom entry.
    QPixmap swatch(14, 14);
    swatch.fill(wanted);
    // With the 16 standard colours and the custom entry count is 17: the new colour takes index 16
    // and the custom entry moves on to 17.
    const int at = cob->count() - 1;
    cob->insertItem(at, QIcon(swatch), wanted.name(), wanted);
    cob->setCurrentIndex(at);
    m_lastColorIndex = at;
}

void TfrmHorizontalLine::cobActivated(int index)
{
    if (cob->itemText(index) != kCustom || cob->itemData(index).isValid()) {
        m_lastColorIndex = index;
        return;
    }
    // The current entry is the custom one by now, so the starting colour has to come from the
    // remembered index.
    QColorDialog dialog(TColorToQColor(QColorToTColor(cob->itemData(m_lastColorIndex).value<QColor>())), this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    if (ShowModal(dialog) == QDialog::Accepted && dialog.currentColor().isValid())
        SetSelectedColor(QColorToTColor(dialog.currentColor()));
    else
        cob->setCurrentIndex(m_lastColorIndex);
}

int TfrmHorizontalLine::LineWidth() const { return fldWidth->currentIndex() < 0 ? 0 : fldWidth->currentIndex() + 1; }

// Thickness 3 selects row 2; 0 or 7 gives -1, an empty box, for which LineWidth answers 0.
void TfrmHorizontalLine::SetLineWidth(int width) { fldWidth->setCurrentIndex(width >= 1 && width <= 6 ? width - 1 : -1); }

void TfrmHorizontalLine::fldWidthDrawItem(QPainter &painter, int index, bool selected, const QRect &rect) const
{
    painter.save();
    painter.setClipRect(rect);
    // Filling first also covers the number that the closed box has already drawn underneath.
    painter.fillRect(rect, palette().color(QPalette::Base));
    const int y = (rect.top() + rect.bottom()) / 2;
    QPen pen(TColorToQColor(SelectedColor()));
    // Row 0 is drawn 1 pixel thick and row 5 is drawn 6 pixels thick.
    pen.setWidth(index + 1);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(rect.left() + 3, y, rect.right() - 3, y);
    if (selected) {
        QPen frame(palette().color(QPalette::Highlight));
        frame.setWidth(2);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(1, 1, -1, -1));
    }
    painter.setClipping(false);
    painter.restore();
}

} // namespace qv
