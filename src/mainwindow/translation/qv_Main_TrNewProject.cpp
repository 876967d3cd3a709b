// Translations > Save Translation to a New Project: the project database is copied under
// a temporary name in the chosen folder, converted to the loaded language's texts, given its
// name once every table is done, joined by the translation's images and opened.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "mainwindow/qv_NewProject.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Paths.h"
#include "translation/qv_TrNewProject.h"
#include "translation/qv_TrPages.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace qv {

namespace {

// Strips trailing slashes so that the paths built below as folder, slash and name get one
// separator: "C:/Help//" becomes "C:/Help". The size test keeps a lone "/", which would otherwise
// turn into an empty path.
QString NoSlash(QString s)
{
    while (s.size() > 1 && s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}
} // namespace

void TfrmMain::mnuTrSaveTranslationtoaNewProjectClick()
{
    if (BO_SAVING_PAGE || !dm)
        return;
    LogMessage(QStringLiteral("mnuTrSaveTranslationtoaNewProjectClick"));
    const QString language = fldTrLanguage;
    if (language.isEmpty()) {
        MessageBox(QStringLiteral("There is no Translation Language. Please add on first"), QString(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Both are declared outside the try so that the catch and the last lines can reach them. A
    // non-empty temp means a conversion file may exist and has to be deleted; progress stays null
    // until the dialog has been accepted and the paths checked.
    std::unique_ptr<TfrmProgress> progress;
    QString temp;
    try {
        // The save comes first because the copy further down is taken from the project file on
        // disk, not from what the editors hold.
        btnSaveProjectClick();
        TfrmNewProject dialog(this);
        // With the project "Manual" and the language "German" the dialog suggests "Manual -
        // German".
        dialog.fldProjectName->setText(fldProject + QStringLiteral(" - ") + language);
        // The general titles page shows the translated help title; without it the row holds it.
        QString title;
        // A flag rather than a test for an empty title: a title field the user has emptied still
        // counts, and the row is not asked in its place.
        bool fromPage = false;
        if (TTrPage *general = TrPages().Find(QStringLiteral("TfrmMainTrGeneral")))
            if (auto *field = qobject_cast<QLineEdit *>(general->Control(QStringLiteral("fldTrHelpTitle")))) {
                title = field->text();
                fromPage = true;
            }
        if (!fromPage && dm->dsTr.Active() && !dm->dsTr.IsEmpty())
            title = dm->dsTr.FieldByName(u"TranslatedHelpTitle").AsString();
        dialog.fldTitle->setText(title);
        dialog.TitleEdited = true;
        if (ShowModal(dialog) != mrOk)
            return;

        BusyCursor busy;
        const QString name = dialog.fldProjectName->text();
        const QString folder = NoSlash(dialog.fldProjectDir->text());
        QDir().mkpath(folder);
        // The folder itself is tested instead of the result of mkpath, which also catches a path
        // that already exists as a file.
        if (!QFileInfo(folder).isDir()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_FOLDER_NOT_CREATED"), QString(), MB_OK);
            return;
        }
        const QString current = CurrentProjectFileName();
        const QString newFile = folder + QLatin1Char('/') + name + QStringLiteral(".mdb");
        // Copying the project over itself would then overwrite its own texts.
        if (SameFile(newFile, current) || QFileInfo(newFile).absoluteFilePath() == QFileInfo(current).absoluteFilePath()) {
            MessageBox(QStringLiteral("The new project cannot be the open project itself. Please choose another name or folder."),
                       QString(), MB_OK | MB_ICONWARNING);
            return;
        }
        progress = std::make_unique<TfrmProgress>(this);
        progress->SetTitle(LoadStrWDef(QStringLiteral("IDS_2_PROCESSING"), QStringLiteral("Processing")));
        progress->labStatus->setText(LoadStrWDef(QStringLiteral("IDS_SAVING_CHANGES"), QStringLiteral("Saving changes...")));
        // Nothing in this method reacts to a cancel, so the button is not offered.
        progress->btnCancelCompile->setVisible(false);
        progress->show();
        progress->raise();
        LogMessage(QStringLiteral("Copying Current Project"));

        // The copy is converted under a name of its own: an earlier file of the new name stays
        // as it was until the conversion is complete.
        temp = folder + QStringLiteral("/~") + name + QStringLiteral(".converting.mdb");
        // Clears away what an interrupted run may have left. For "Manual - German" the file is
        // "~Manual - German.converting.mdb", in the same folder as the final one, so that giving
        // it its name later needs no move between drives.
        QFile::remove(temp);
        if (!FileCopy(current, temp) || !QFileInfo::exists(temp)) {
            progress->hide();
            QFile::remove(temp);
            MessageBox(QStringLiteral("The current project could not be copied. Please close this program and try again."), QString(),
                       MB_OK | MB_ICONWARNING);
            return;
        }
        ProcessMessages();
        // The copy is opened through dm2, so dm keeps the current project open and its translation
        // tables can serve as the source.
        if (!dm2 || !dm2->OpenProjectDatabase(temp)) {
            progress->hide();
            QFile::remove(temp);
            return;
        }
        // A try of its own, because a failure here has more to undo than the outer catch does: the
        // copy must be closed before its file can be deleted, and the user is told the reason.
        try {
            // These are pointers to the live tables of dm, not copies, so dm must not change
            // databases until Run has returned.
            TTrNewProjectSources src{&dm->dsTr, &dm->dsTrW, &dm->dsTrVar, &dm->dsTrWeb, &dm->dsTrDoc,
                                     &dm->dsTrK, &dm->dsTrSt, &dm->dsTrT, &dm->dsTrP};
            TTrNewProjectConversion conversion(dm2->db2, src);
            TfrmProgress *box = progress.get();
            conversion.ShowStatus = [box](const QString &s) {
                box->labStatus->setText(s);
                ProcessMessages();
            };
            conversion.Log = [](const QString &l) { LogMessage(l); };
            conversion.FailHook = TrNewProjectFailHook;
            conversion.Run({name, dialog.fldTitle->text(), language});
            // Closed before the file is given its name, since Windows can refuse to rename a
            // database file that is still open.
            dm2->db2.Close();
        } catch (const std::exception &e) {
            dm2->db2.Close();
            QFile::remove(temp);
            progress->hide();
            SiMain().LogError(QStringLiteral("mnuTrSaveTranslationtoaNewProjectClick exception: ") + What(e));
            MessageBox(QStringLiteral("The translation could not be saved as a new project: ") + What(e), QString(),
                       MB_OK | MB_ICONWARNING);
            return;
        }
        if (!ReplaceFileAtomically(temp, newFile)) {
            QFile::remove(temp);
            progress->hide();
            MessageBox(QStringLiteral("The current project could not be copied. Please close this program and try again."), QString(),
                       MB_OK | MB_ICONWARNING);
            return;
        }
        // The file no longer exists under the temporary name. Clearing temp tells the outer catch
        // that there is nothing left to delete.
        temp.clear();
        if (FolderExists(Settings.DirTrSharedImages))
            WinCopyThisFolder(Settings.DirTrSharedImages, folder + QStringLiteral("/Images"));
        progress->hide();
        ClearPageEditors();
        // If the new project does not open, the one that was open before is loaded again, and only
        // if that fails too does the recovery run. The new file stays on disk.
        if (!dm->OpenProjectDatabase(newFile, false)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_PROJECT_COULD_NOT_BE_OPENED"), newFile, MB_OK);
            if (!dm->OpenProjectDatabase(current, false))
                RecoverFromDatabaseOpenProblem();
            return;
        }
        // Reached only with the new project open, so a project that failed to open is not moved up
        // the list of recent ones.
        MoveProjectNameToTopOfMRU(name, folder);
        ReselectPagesAfterOpen();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuTrSaveTranslationtoaNewProjectClick exception: ") + What(e));
        if (!temp.isEmpty())
            QFile::remove(temp);
    }
    if (progress)
        progress->hide();
}

} // namespace qv
