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

// A list of folders to choose from (not typed into), shown the same way: the chosen folder by
// its end after a leading "…" when it is too long for the box, whole as the tool tip; the
// drop-down as wide as the longest folder where the screen has room, and a folder longer still
// by its end, whole as its own tool tip. The items' texts are the whole folders.
class TFolderList : public QComboBox {
public:
    explicit TFolderList(QWidget *parent = nullptr);

    // What the box shows of the chosen folder.
    QString ShownText() const;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Each item's tool tip is its folder, the box's the chosen one.
    void UpdateTips();
};

} // namespace qv
