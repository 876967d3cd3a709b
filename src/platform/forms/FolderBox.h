#pragma once
// The folder box of the file pickers: an editable box of folders that shows a folder too long
// for it by its end, after a leading "…" (the folder's own name is what the author looks
// for), and the whole path as its tool tip and while the author edits it. The box's text is
// then not the folder: Folder() is.

#include <QComboBox>
#include <QString>

namespace qv {

class TFolderBox : public QComboBox {
public:
    explicit TFolderBox(QWidget *parent = nullptr);

    // The folder shown (the whole path, also while the box shows it cut).
    QString Folder() const { return m_folder; }
    // Shows the folder and puts it first among the box's folders when it is not there yet.
    void SetFolder(const QString &folder);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // As much of the folder's end as the box can show, unless the author is editing it.
    void ShowFolder();

    QString m_folder;
};

} // namespace qv
