#include "platform/forms/FolderBox.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace qv {

TFolderBox::TFolderBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // A folder typed, or chosen from the list, is the folder shown from then on: the text the
    // box was given then stands for it.
    connect(this, &QComboBox::textActivated, this, [this](const QString &text) { m_folder = text; });
}

void TFolderBox::SetFolder(const QString &folder)
{
    m_folder = folder;
    if (findText(folder) < 0)
        insertItem(0, folder);
    setCurrentIndex(findText(folder));
    setToolTip(folder);
    ShowFolder();
}

void TFolderBox::ShowFolder()
{
    QLineEdit *edit = lineEdit();
    // While the author edits, the text is theirs (the box then holds the whole path).
    if (!edit || hasFocus())
        return;
    // The room QLineEdit leaves for its text: its contents less its text margins and the two
    // pixels it keeps on each side.
    const QMargins margins = edit->textMargins();
    const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
    const QString shown = room > 0 ? edit->fontMetrics().elidedText(m_folder, Qt::ElideLeft, room) : m_folder;
    edit->setText(shown);
    // Shown from its start: the end is what fits.
    edit->setCursorPosition(0);
}

// The box holds the focus for its text field.
void TFolderBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    if (QLineEdit *edit = lineEdit(); edit && edit->text() != m_folder) {
        edit->setText(m_folder);
        edit->setCursorPosition(int(m_folder.size()));
    }
}

void TFolderBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // A path typed but not taken with Enter leaves the folder as it was.
    ShowFolder();
}

void TFolderBox::keyPressEvent(QKeyEvent *event)
{
    QComboBox::keyPressEvent(event);
    // Enter takes the folder typed; passed on, it also pressed the dialog's default button
    // (OK with no file chosen yet, which then asked for one).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

void TFolderBox::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    ShowFolder();
}

namespace {

// A folder too long for the drop-down's row shows by its end.
class TLeftElidingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideLeft;
    }
};

} // namespace

TFolderList::TFolderList(QWidget *parent) : QComboBox(parent)
{
    // The box takes the width its row gives it: a long folder does not widen the dialog.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(16);
    setItemDelegate(new TLeftElidingDelegate(this));
    view()->setTextElideMode(Qt::ElideLeft);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { UpdateTips(); });
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { UpdateTips(); });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { UpdateTips(); });
    connect(model(), &QAbstractItemModel::modelReset, this, [this] { UpdateTips(); });
}

void TFolderList::UpdateTips()
{
    for (int i = 0; i < count(); ++i)
        if (itemData(i, Qt::ToolTipRole).toString() != itemText(i))
            setItemData(i, itemText(i), Qt::ToolTipRole);
    setToolTip(currentText());
}

QString TFolderList::ShownText() const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    // The style draws the text one pixel in from each side of the field.
    return fontMetrics().elidedText(opt.currentText, Qt::ElideLeft, qMax(0, field.width() - 2));
}

void TFolderList::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    opt.currentText = ShownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void TFolderList::showPopup()
{
    // Wide enough for the longest folder, as far as the screen allows.
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, view()->fontMetrics().horizontalAdvance(itemText(i)));
    const int extra = 2 * view()->frameWidth() + view()->verticalScrollBar()->sizeHint().width() +
                      2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 16;
    // The drop-down's frame goes round the list.
    const auto *frame = qobject_cast<const QFrame *>(view()->parentWidget());
    const int room = (screen() ? screen()->availableGeometry().width() : widest + extra) - (frame ? 2 * frame->frameWidth() : 0);
    view()->setMinimumWidth(qMin(widest + extra, room));
    QComboBox::showPopup();
}

} // namespace qv
