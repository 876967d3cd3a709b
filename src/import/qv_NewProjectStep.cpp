/*
 * Lets the author name a new project and turns the three fields into a database path or a creation
 * request. Typing reaches the step in two stages: the event filter sees the key press first and
 * marks title or folder as the author's own, then a change of the name rewrites whichever of the
 * two is still unmarked. Request trims the fields but tests nothing, so Check has to have returned
 * true before its result is used.
 */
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
QString StepWithoutTrailingSlash(QString folder)
{
    // The size test keeps a lone "/" from becoming an empty path; "C:/work//" loses both slashes
    // and gives "C:/work".
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}
} // namespace

TNewProjectFields AddNewProjectFields(QWidget *owner, QGridLayout *grid, QObject *keyFilter)
{
    auto label = [owner](const char *name) {
        auto *l = new QLabel(owner);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [owner, keyFilter](const char *name) {
        auto *e = new QLineEdit(owner);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(340);
        if (keyFilter)
            e->installEventFilter(keyFilter);
        return e;
    };
    TNewProjectFields f;
    f.labNewProject = label("labNewProject");
    f.fldProjectName = edit("fldProjectName");
    f.labTitle = label("labTitle");
    f.fldTitle = edit("fldTitle");
    f.labProjectFolder = label("labProjectFolder");
    f.fldProjectDir = edit("fldProjectDir");
    f.btnProjectDir = new QToolButton(owner);
    f.btnProjectDir->setObjectName(QStringLiteral("btnProjectDir"));
    f.btnProjectDir->setText(QStringLiteral("..."));
    grid->addWidget(f.labNewProject, 0, 0);
    grid->addWidget(f.fldProjectName, 0, 1, 1, 2);
    grid->addWidget(f.labTitle, 1, 0);
    grid->addWidget(f.fldTitle, 1, 1, 1, 2);
    grid->addWidget(f.labProjectFolder, 2, 0);
    grid->addWidget(f.fldProjectDir, 2, 1);
    grid->addWidget(f.btnProjectDir, 2, 2);
    return f;
}

TNewProjectStep::TNewProjectStep(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NewProjectStep"));
    auto *grid = new QGridLayout(this);
    // Assigns just the field part of this object. The step is its own key filter, so eventFilter
    // can compare the watched object with these pointers.
    static_cast<TNewProjectFields &>(*this) = AddNewProjectFields(this, grid, this);
    grid->setRowStretch(3, 1);
    // textChanged also fires for setText, so a name set by code proposes folder and title as
    // typing does.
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
    // The two are joined without a separator, so ProjectsFolder must end in one: "C:/Projects/"
    // and "Manual" give "C:/Projects/Manual".
    if (!FolderEdited)
        fldProjectDir->setText(ProjectsFolder + fldProjectName->text());
    if (!TitleEdited)
        fldTitle->setText(fldProjectName->text());
}

void TNewProjectStep::fldProjectDirButtonClick()
{
    try {
        QString folder = fldProjectDir->text();
        // A proposed folder need not exist yet; the browse then starts from the projects folder.
        if (!FolderExists(folder))
            folder = ProjectsFolder;
        if (BrowseForFolder(LoadStrW(QStringLiteral("IDS_PROJECT_FOLDER")), folder, this)) {
            // A picked folder counts as typed: without the flag the next change of the name would
            // overwrite it.
            FolderEdited = true;
            fldProjectDir->setText(folder);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldProjectDirButtonClick exception: ") + QString::fromUtf8(e.what()));
    }
}

QString TNewProjectStep::ProjectFile() const
{
    // Folder "C:/work/Manual/" and name "Manual" give "C:/work/Manual/Manual.mdb"; cutting the
    // trailing slash first keeps it from being doubled.
    return StepWithoutTrailingSlash(fldProjectDir->text().trimmed()) + QLatin1Char('/') + fldProjectName->text().trimmed() +
           QStringLiteral(".mdb");
}

bool TNewProjectStep::Check()
{
    // Trimmed before the test, so a field holding nothing but spaces counts as empty.
    if (fldProjectName->text().trimmed().isEmpty() || fldTitle->text().trimmed().isEmpty() ||
        fldProjectDir->text().trimmed().isEmpty()) {
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_ENTER_NEW_PROJECT_DETAILS"), QString(), MB_OK, this);
        return false;
    }
    // The question comes up only when the file is there, and any answer but Yes keeps the author
    // on the step.
    if (QFileInfo::exists(ProjectFile()) &&
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_PROJECT_ALREADY_EXISTS"), QString(),
                       MB_YESNO | MB_ICONWARNING, this) != IDYES)
        return false;
    return true;
}

TNewProjectRequest TNewProjectStep::Request() const
{
    TNewProjectRequest r;
    r.Folder = StepWithoutTrailingSlash(fldProjectDir->text().trimmed());
    r.Name = fldProjectName->text().trimmed();
    r.Title = fldTitle->text().trimmed();
    return r;
}

} // namespace qv
