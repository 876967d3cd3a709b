#include "platform/forms/FolderBox.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>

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

} // namespace qv
