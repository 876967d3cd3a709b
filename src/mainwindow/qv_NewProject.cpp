/*
 * Runs the dialog that asks for a new project's name, title and folder, and builds the default top
 * section of its web site. Typing a name suggests a folder and a title; each suggestion stops once
 * its field counts as edited, marked by a "tag" property of 1 on the folder and by TitleEdited for
 * the title. FormShow runs in the constructor and again at every show, so SaveAsMode and
 * SaveAsCaption must be set before showing. OK checks the fields and closes with mrOk, after which
 * the caller reads them or ProjectFile.
 */
#include "mainwindow/qv_NewProject.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "dialogs/qv_InsertImage.h"
#include "import/qv_NewProjectStep.h"
#include "mainwindow/qv_Main.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/formats/RVHtmlReader.h"
#include "platform/system/Exception.h"
#include "platform/system/SystemInfo.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace qv {

// Without a main window the help file is opened straight from the program folder, so the call does
// not depend on frmMain.
bool ShowHelpContext(int helpContext)
{
    if (frmMain)
        return frmMain->ShowProgramHelp(helpContext);
    return ShowProgramHelpFile(ProgramFolder() + QStringLiteral("/Quorvane.chm"), helpContext);
}

// Judges the name as given, without trimming: " Demo" and "v1.2" pass, while "a/b", "..", blanks
// alone and names with control characters do not. btnOKClick trims before it asks.
bool IsValidProjectName(const QString &name)
{
    if (name.trimmed().isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name)
        if (c.unicode() < 32 || QStringView(u"/\\:*?\"<>|").contains(c))
            return false;
    return true;
}

TfrmNewProject::TfrmNewProject(QWidget *owner) : QDialog(owner ? owner : MainWindow())
{
    setObjectName(QStringLiteral("frmNewProject"));
    setWindowTitle(QStringLiteral("New Project"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout;
    // The returned field pointers are assigned to the base part of this object. The connects and
    // FormShow below use them, so this has to come first.
    static_cast<TNewProjectFields &>(*this) = AddNewProjectFields(this, grid);

    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setFixedWidth(28);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addSpacing(8);
    lay->addLayout(buttons);
    // The dialog keeps the size its layout asks for, so it adapts to longer translated texts and
    // the user cannot resize it.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    // textChanged also fires for setText from code, so a caller that fills in the name triggers
    // the suggestions too. A title or folder of the caller's own therefore has to be set after the
    // name.
    connect(fldProjectName, &QLineEdit::textChanged, this, [this] { fldProjectNameChange(); });
    connect(fldProjectDir, &QLineEdit::textChanged, this, [this] { fldProjectDirChange(); });
    connect(btnProjectDir, &QToolButton::clicked, this, &TfrmNewProject::fldProjectDirButtonClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmNewProject::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, &TfrmNewProject::btnHelpClick);
    // Key presses are watched separately because the title's text is also changed by code, which
    // must not count as editing.
    fldTitle->installEventFilter(this);
    FormShow(); // the texts, so that the first layout has them
}

QString TfrmNewProject::ProjectFile() const
{
    // Folder "C:/Work/Demo" and name "Demo" give "C:/Work/Demo/Demo.mdb".
    return fldProjectDir->text() + QLatin1Char('/') + fldProjectName->text() + QStringLiteral(".mdb");
}

void TfrmNewProject::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

bool TfrmNewProject::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys that carry text count as editing; an arrow key or Shift alone has none. The event
    // still goes on to the field.
    if (watched == fldTitle && event->type() == QEvent::KeyPress && !static_cast<QKeyEvent *>(event)->text().isEmpty())
        fldTitleKeyPress();
    return QDialog::eventFilter(watched, event);
}

void TfrmNewProject::FormShow()
{
    try {
        TitleEdited = false;
        if (SaveAsMode) {
            QString caption = SaveAsCaption;
            // Drops the first ampersand, a menu's shortcut mark: "Save &As" becomes "Save As".
            const qsizetype amp = caption.indexOf(QLatin1Char('&'));
            if (amp >= 0)
                caption.remove(amp, 1);
            setWindowTitle(caption);
            // In Save As mode the title counts as edited from the start, so a new name leaves it
            // alone.
            TitleEdited = true;
        } else {
            setWindowTitle(LoadStrW(QStringLiteral("IDS_NEW_PROJECT")));
        }
        labNewProject->setText(LoadStrW(QStringLiteral("IDS_NEW_PROJECT_NAME")) + QLatin1Char(':'));
        labTitle->setText(LoadStrW(QStringLiteral("IDS_TITLE")) + QLatin1Char(':'));
        labProjectFolder->setText(LoadStrW(QStringLiteral("IDS_PROJECT_FOLDER")));
        btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
        btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("TfrmNewProject.FormShow exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmNewProject::fldProjectNameChange()
{
    try {
        // A tag other than 1 means the folder is still a suggestion. ProjectsFolder is joined
        // without a separator and so must end in one: "C:/Projects/" and "Demo" give
        // "C:/Projects/Demo".
        if (fldProjectDir->property("tag").toInt() != 1) {
            // Blocked so that a suggestion does not reach fldProjectDirChange, where it could
            // count as the user's choice.
            const QSignalBlocker block(fldProjectDir);
            fldProjectDir->setText(ProjectsFolder + fldProjectName->text());
        }
        if (!TitleEdited)
            fldTitle->setText(fldProjectName->text());
    } catch (const std::exception &e) {
        // Only the suggested folder and title; the author sees both before OK.
        LogErrorLine(QStringLiteral("TfrmNewProject.fldProjectNameChange"), What(e));
    }
}

void TfrmNewProject::fldTitleKeyPress() { TitleEdited = true; }

void TfrmNewProject::fldProjectDirChange()
{
    try {
        // Focus tells typing from setText by code: text set while the focus is elsewhere leaves
        // the folder following the name.
        if (fldProjectDir->hasFocus())
            fldProjectDir->setProperty("tag", 1);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("fldProjectDirChange exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmNewProject::fldProjectDirButtonClick()
{
    try {
        QString folder = fldProjectDir->text();
        // A suggested folder may not exist yet; browsing then starts from the open project's
        // folder, or from an empty path when there are no settings.
        if (!FolderExists(folder))
            folder = kxIni ? kxIni->CurrentProjectDataPath : QString();
        if (BrowseForFolder(LoadStrW(QStringLiteral("IDS_PROJECT_FOLDER")), folder, this)) {
            // Marked here because the focus may be on the button, and fldProjectDirChange would
            // then not mark it.
            fldProjectDir->setProperty("tag", 1);
            fldProjectDir->setText(folder);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("fldProjectDirButtonClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmNewProject::btnHelpClick() { ShowHelpContext(10001); }

// Each failed check shows a warning and returns with the dialog still open; done is reached only
// when none of them objects.
void TfrmNewProject::btnOKClick()
{
    try {
        if (fldProjectName->text().isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TYPE_NEW_PROJECT_NAME"), QString(), MB_OK, this);
            return;
        }
        {
            // With signals on, trimming would run fldProjectNameChange, which could rewrite the
            // folder and title the user has just accepted.
            const QSignalBlocker block(fldProjectName);
            fldProjectName->setText(fldProjectName->text().trimmed());
        }
        // The name becomes a file name in the folder: blanks alone name nothing, and a
        // separator would put the database somewhere else.
        if (fldProjectName->text().isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TYPE_NEW_PROJECT_NAME"), QString(), MB_OK, this);
            return;
        }
        if (!IsValidProjectName(fldProjectName->text())) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_NAME_NOT_VALID"), QString(), MB_OK, this);
            return;
        }
        if (fldProjectDir->text().isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TYPE_NEW_PROJECT_FOLDER"), QString(), MB_OK, this);
            return;
        }
        // The file is only looked for, not deleted. No returns to the dialog; Yes accepts the
        // path, and dealing with the existing file is left to the caller.
        if (QFileInfo::exists(ProjectFile())) {
            if (WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_PROJECT_ALREADY_EXISTS"), QString(),
                               MB_YESNO | MB_ICONWARNING, this) == IDNO)
                return;
        }
        done(mrOk);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("TfrmNewProject.btnOKClick exception: ") + QString::fromUtf8(e.what()));
    }
}

QByteArray DefaultWebTopSection(const QString &title)
{
    RVDocument doc;
    RVHtmlReadOptions options;
    options.DefaultFontName = QStringLiteral("Arial");
    // The title is escaped so that "R&D <1>" stays text instead of being read as markup.
    RVHtmlReader::LoadHTML(doc,
                           QStringLiteral("<html><body><p style=\"margin-left:8px\"><font face=\"Arial\" size=\"4\" color=\"#000080\"><b>%1</b></font></p></body></html>")
                               .arg(title.toHtmlEscaped())
                               .toUtf8(),
                           options);
    return RVStream::SaveRVF(doc);
}

// Opens the Website dataset when it is closed and leaves it open on its first row. A second call
// changes nothing, because the field is then no longer empty.
void StoreDefaultWebTopSection(Tdm &dm, const QString &title)
{
    DataSet &web = dm.dsWeb;
    if (!web.Active())
        web.Open();
    web.First();
    // The order of the tests matters: the value is read only once a row and the field are known to
    // exist.
    if (web.IsEmpty() || !web.FindField(u"RV") || !web.FieldByName(u"RV").AsBytes().isEmpty())
        return;
    web.Edit();
    web.FieldByName(u"RV").SetAsBytes(DefaultWebTopSection(title));
    web.Post();
}

} // namespace qv
