#include "import/qv_NewProjectStep.h"

#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qv {

namespace {
QString WithoutTrailingSlash(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}
} // namespace

TNewProjectStep::TNewProjectStep(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NewProjectStep"));
    auto *grid = new QGridLayout(this);
    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(340);
        e->installEventFilter(this);
        return e;
    };
    labNewProject = label("labNewProject");
    fldProjectName = edit("fldProjectName");
    labTitle = label("labTitle");
    fldTitle = edit("fldTitle");
    labProjectFolder = label("labProjectFolder");
    fldProjectDir = edit("fldProjectDir");
    btnProjectDir = new QToolButton(this);
    btnProjectDir->setObjectName(QStringLiteral("btnProjectDir"));
    btnProjectDir->setText(QStringLiteral("..."));
    grid->addWidget(labNewProject, 0, 0);
    grid->addWidget(fldProjectName, 0, 1, 1, 2);
    grid->addWidget(labTitle, 1, 0);
    grid->addWidget(fldTitle, 1, 1, 1, 2);
    grid->addWidget(labProjectFolder, 2, 0);
    grid->addWidget(fldProjectDir, 2, 1);
    grid->addWidget(btnProjectDir, 2, 2);
    grid->setRowStretch(3, 1);
    connect(fldProjectName, &QLineEdit::textChanged, this, [this] { fldProjectNameChange(); });
    connect(btnProjectDir, &QToolButton::clicked, this, &TNewProjectStep::fldProjectDirButtonClick);
    LoadTexts();
}

void TNewProjectStep::LoadTexts()
{
    labNewProject->setText(LoadStrW(QStringLiteral("IDS_NEW_PROJECT_NAME")) + QLatin1Char(':'));
    labTitle->setText(LoadStrW(QStringLiteral("IDS_TITLE")) + QLatin1Char(':'));
    labProjectFolder->setText(LoadStrW(QStringLiteral("IDS_PROJECT_FOLDER")));
}

bool TNewProjectStep::eventFilter(QObject *watched, QEvent *event)
{
    // Only what the author types stops a field from following the name.
    if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->text().isEmpty()) {
        if (watched == fldTitle)
            TitleEdited = true;
        else if (watched == fldProjectDir)
            FolderEdited = true;
    }
    return QWidget::eventFilter(watched, event);
}

void TNewProjectStep::fldProjectNameChange()
{
    if (!FolderEdited)
        fldProjectDir->setText(ProjectsFolder + fldProjectName->text());
    if (!TitleEdited)
        fldTitle->setText(fldProjectName->text());
}

void TNewProjectStep::fldProjectDirButtonClick()
{
    try {
        QString folder = fldProjectDir->text();
        if (!FolderExists(folder))
            folder = ProjectsFolder;
        if (BrowseForFolder(LoadStrW(QStringLiteral("IDS_PROJECT_FOLDER")), folder, this)) {
            FolderEdited = true;
            fldProjectDir->setText(folder);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldProjectDirButtonClick exception: ") + QString::fromUtf8(e.what()));
    }
}

QString TNewProjectStep::ProjectFile() const
{
    return WithoutTrailingSlash(fldProjectDir->text().trimmed()) + QLatin1Char('/') + fldProjectName->text().trimmed() +
           QStringLiteral(".mdb");
}

bool TNewProjectStep::Check()
{
    if (fldProjectName->text().trimmed().isEmpty() || fldTitle->text().trimmed().isEmpty() ||
        fldProjectDir->text().trimmed().isEmpty()) {
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_ENTER_NEW_PROJECT_DETAILS"), QString(), MB_OK, this);
        return false;
    }
    if (QFileInfo::exists(ProjectFile()) &&
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_PROJECT_ALREADY_EXISTS"), QString(),
                       MB_YESNO | MB_ICONWARNING, this) != IDYES)
        return false;
    return true;
}

TNewProjectRequest TNewProjectStep::Request() const
{
    TNewProjectRequest r;
    r.Folder = WithoutTrailingSlash(fldProjectDir->text().trimmed());
    r.Name = fldProjectName->text().trimmed();
    r.Title = fldTitle->text().trimmed();
    return r;
}

} // namespace qv
