#pragma once
// A folder box over a file list, as the shell's folder combo and file list are used by the
// dialogs that pick files: the folder box shows (and takes a typed) folder, the list shows
// its folders and the files that match the type filter in icons, list or details view.
// The list reads folders in the background; Entries waits until it has caught up.

#include <QFileInfoList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QFileSystemModel;
class QListView;
class QStackedWidget;
class QTreeView;
class QAbstractItemView;
class QFileIconProvider;

namespace qv {

class TFolderBox;

// Runs the event loop until `ready` holds or `timeoutMs` has passed, waking each time the
// model reports rows or a folder read (it reads folders in the background). True when ready.
bool WaitForFolderModel(QFileSystemModel &model, const std::function<bool()> &ready, int timeoutMs);

class TShellFileList : public QWidget {
public:
    explicit TShellFileList(QWidget *parent = nullptr);
    ~TShellFileList() override;

    TFolderBox *Drives = nullptr; // the folder box
    QFileSystemModel *Model = nullptr;
    QStackedWidget *Views = nullptr;
    QListView *List = nullptr;   // icons and list view
    QTreeView *Details = nullptr; // details view

    enum class View { Icons = 0, List = 1, Details = 2 };

    QString Folder() const;
    void SetFolder(const QString &folder);
    void UpOneLevel();
    void SetView(View view);
    View CurrentView() const { return m_view; }
    // "*.html;*.htm"; "*.*" or empty shows every file.
    void SetFilter(const QString &masks);
    void SetMultiSelect(bool on);
    // The view the author works in now.
    QAbstractItemView *ActiveView() const;

    // The entries the list shows (folders first, then files, as the list orders them).
    QFileInfoList Entries();
    // The selected entries in list order.
    QFileInfoList SelectedEntries();
    // Selects the entries of these names (none: clears the selection).
    void Select(const QStringList &names);

private:
    void WaitForModel();
    std::unique_ptr<QFileIconProvider> m_icons;
    QStringList m_masks;
    View m_view = View::List;
};

} // namespace qv
