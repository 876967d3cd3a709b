#include "platform/forms/ShellFileList.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/FolderBox.h"

#include <QApplication>
#include <QComboBox>
#include <QFileIconProvider>
#include <QStyle>
#include <QDir>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace qv {

namespace {
// The desktop's icons where it has a theme, else the style's file and folder pictures, so
// that the icons view shows pictures on any desktop.
class TFileIcons : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo &info) const override
    {
        const QIcon themed = QFileIconProvider::icon(info);
        if (!themed.isNull() && !themed.availableSizes().isEmpty())
            return themed;
        return QApplication::style()->standardIcon(info.isDir() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    }
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
};
} // namespace

TShellFileList::TShellFileList(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Drives = new TFolderBox(this);
    Drives->setObjectName(QStringLiteral("shDrives"));
    Model = new QFileSystemModel(this);
    Model->setFilter(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot);
    Model->setNameFilterDisables(false);
    Model->setReadOnly(true);
    m_icons = std::make_unique<TFileIcons>();
    Model->setIconProvider(m_icons.get());
    Views = new QStackedWidget(this);
    List = new QListView(Views);
    List->setObjectName(QStringLiteral("shList"));
    List->setModel(Model);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->setResizeMode(QListView::Adjust);
    Details = new QTreeView(Views);
    Details->setObjectName(QStringLiteral("shDetails"));
    Details->setModel(Model);
    Details->setRootIsDecorated(false);
    Details->setItemsExpandable(false);
    Details->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One selection whichever view shows it.
    Details->setSelectionModel(List->selectionModel());
    Details->header()->resizeSection(0, 260);
    Views->addWidget(List);
    Views->addWidget(Details);
    layout->addWidget(Drives);
    layout->addWidget(Views, 1);
    connect(Drives, &QComboBox::textActivated, this, [this](const QString &f) { SetFolder(f); });
    SetView(View::List);
}

TShellFileList::~TShellFileList()
{
    // The model asks its provider until it goes.
    delete Model;
    Model = nullptr;
}

QString TShellFileList::Folder() const { return Drives->Folder(); }

void TShellFileList::SetFolder(const QString &folder)
{
    const QString path = QDir::cleanPath(folder.isEmpty() ? QDir::homePath() : folder);
    const QModelIndex root = Model->setRootPath(path);
    List->setRootIndex(root);
    Details->setRootIndex(root);
    List->selectionModel()->clearSelection();
    Drives->SetFolder(path);
}

void TShellFileList::UpOneLevel()
{
    QDir d(Folder());
    if (d.cdUp())
        SetFolder(d.absolutePath());
}

void TShellFileList::SetView(View view)
{
    m_view = view;
    List->setViewMode(view == View::Icons ? QListView::IconMode : QListView::ListMode);
    List->setIconSize(view == View::Icons ? QSize(32, 32) : QSize(16, 16));
    List->setGridSize(view == View::Icons ? QSize(120, 64) : QSize());
    List->setFlow(view == View::Icons ? QListView::LeftToRight : QListView::TopToBottom);
    List->setWrapping(true);
    Views->setCurrentIndex(view == View::Details ? 1 : 0);
}

void TShellFileList::SetFilter(const QString &masks)
{
    const QString m = masks.trimmed();
    m_masks = m.isEmpty() || m == QLatin1String("*.*") ? QStringList() : m.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    Model->setNameFilters(m_masks);
}

void TShellFileList::SetMultiSelect(bool on)
{
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    List->setSelectionMode(mode);
    Details->setSelectionMode(mode);
}

QAbstractItemView *TShellFileList::ActiveView() const
{
    return m_view == View::Details ? static_cast<QAbstractItemView *>(Details) : List;
}

void TShellFileList::WaitForModel()
{
    const QString folder = QDir::cleanPath(Folder());
    const QModelIndex root = Model->index(folder);
    if (!root.isValid())
        return;
    while (Model->canFetchMore(root))
        Model->fetchMore(root);
    QDir dir(folder);
    const qsizetype expected =
        dir.entryList(m_masks, QDir::Files | QDir::NoDotAndDotDot).size() + dir.entryList(QDir::AllDirs | QDir::NoDotAndDotDot).size();
    // The model reads folders in the background: wait (two seconds at most) until it has.
    WaitForFolderModel(*Model, [&] { return Model->rowCount(root) >= expected; }, 2000);
    ProcessMessages();
}

bool WaitForFolderModel(QFileSystemModel &model, const std::function<bool()> &ready, int timeoutMs)
{
    if (ready())
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto check = [&] {
        if (ready())
            loop.quit();
    };
    QObject::connect(&model, &QFileSystemModel::directoryLoaded, &loop, check);
    QObject::connect(&model, &QFileSystemModel::rowsInserted, &loop, check);
    QObject::connect(&model, &QFileSystemModel::rowsRemoved, &loop, check);
    QObject::connect(&model, &QFileSystemModel::layoutChanged, &loop, check);
    QObject::connect(&model, &QFileSystemModel::modelReset, &loop, check);
    deadline.start(timeoutMs);
    loop.exec();
    return ready();
}

QFileInfoList TShellFileList::Entries()
{
    WaitForModel();
    QFileInfoList out;
    const QModelIndex root = List->rootIndex();
    for (int r = 0; r < Model->rowCount(root); ++r)
        out << Model->fileInfo(Model->index(r, 0, root));
    return out;
}

QFileInfoList TShellFileList::SelectedEntries()
{
    QFileInfoList out;
    const QModelIndex root = List->rootIndex();
    for (int r = 0; r < Model->rowCount(root); ++r) {
        const QModelIndex i = Model->index(r, 0, root);
        if (List->selectionModel()->isSelected(i))
            out << Model->fileInfo(i);
    }
    return out;
}

void TShellFileList::Select(const QStringList &names)
{
    WaitForModel();
    QItemSelectionModel *s = List->selectionModel();
    s->clearSelection();
    const QModelIndex root = List->rootIndex();
    for (int r = 0; r < Model->rowCount(root); ++r) {
        const QModelIndex i = Model->index(r, 0, root);
        if (names.contains(Model->fileName(i)))
            s->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

} // namespace qv
