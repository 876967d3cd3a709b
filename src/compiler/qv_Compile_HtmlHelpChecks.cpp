// Before the HTML page compiler writes anything: the project has a name, a file name and a
// title, its folders and the HTML Help compiler exist, it has pages, and the output name is
// one the compiler accepts. Then the previous compile's leftovers go.

#include "compiler/qv_Compile.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Paths.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace qv {

namespace {

QString FirstNonEmpty(std::initializer_list<QString> candidates)
{
    for (const QString &c : candidates)
        if (!c.isEmpty())
            return c;
    return {};
}

int ChecksWarn(QWidget *owner, const char *key, const QString &value = QString())
{
    return WideMessageBox(QStringLiteral("IDS_WARNING"), QLatin1String(key), value, MB_OK | MB_ICONWARNING, owner);
}

// Deletes base/name only when that lies inside base; a name such as "../x" deletes nothing.
void DeleteInside(const QString &base, const QString &name)
{
    if (const auto path = SafeJoin(base, name); path && QFileInfo(*path).isFile())
        QFile::remove(*path);
}

} // namespace

void TfrmCompile::DeleteAllTempBulletImages()
{
    LogMessage(QStringLiteral("DeleteAllTempBulletImages"));
    try {
        if (pcNav->currentWidget() != tsHtmlHelp || xbxQuickCompile->isChecked())
            return;
        const TIniSettings *kx = MainWindow().kxIni;
        if (!kx)
            return;
        const QDir images((TranslationCompiled() ? kx->DirTrHtmlHelp : kx->DirHtmlHelp) + QStringLiteral("/Images"));
        for (const char *mask : {"QVBullets*.jpg", "QVOle*.jpg"})
            for (const QString &name : images.entryList({QLatin1String(mask)}, QDir::Files)) {
                if (name.startsWith(QLatin1Char('.')))
                    continue;
                LogMessage(name);
                QFile::remove(images.filePath(name));
            }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("DeleteAllTempBulletImages exception: ") + QString::fromUtf8(e.what()));
    }
}

bool TfrmCompile::CompleteProjectNameFields()
{
    TDataHost &mw = MainWindow();
    if (mw.fldHelpTitle.isEmpty() && m_dm.dsW.Active() && !m_dm.dsW.IsEmpty()) {
        m_dm.dsW.First();
        mw.fldHelpTitle = m_dm.dsW.FieldByName(u"Title").AsString();
        SetP(8, mw.fldHelpTitle);
    }
    if (mw.fldProject.isEmpty() && !mw.fldFilename.isEmpty()) {
        mw.fldProject = mw.fldFilename;
        SetP(7, mw.fldProject);
    }
    if (mw.fldProject.isEmpty())
        mw.fldProject = FirstNonEmpty({mw.fldHelpTitle, mw.fldFilename, P(8)});
    if (mw.fldFilename.isEmpty())
        mw.fldFilename = FileStemOfName(FirstNonEmpty({mw.fldHelpTitle, mw.fldProject, P(8)}));
    if (mw.fldHelpTitle.isEmpty())
        mw.fldHelpTitle = FirstNonEmpty({mw.fldProject, P(8)});
    return !mw.fldProject.isEmpty() && !mw.fldFilename.isEmpty() && !mw.fldHelpTitle.isEmpty();
}

bool TfrmCompile::CompileHtmlHelpCheckBasics()
{
    LogMessage(QStringLiteral("CompileHtmlHelpCheckBasics"));
    try {
        TDataHost &mw = MainWindow();
        const bool tr = TranslationCompiled();

        // 1. The three project fields complete one another.
        if (!CompleteProjectNameFields()) {
            LogMessage(QStringLiteral("Cannot Compile: fldProject.Text = ") + mw.fldProject + QStringLiteral(", fldFilename.Text = ") +
                       mw.fldFilename + QStringLiteral(", fldHelpTitle.Text = ") + mw.fldHelpTitle);
            ChecksWarn(this, "IDS_2_ENTER_FILENAME_TITLE");
            return false;
        }
        // 2.
        if (tr && labLanguage->text().isEmpty()) {
            ChecksWarn(this, "IDS_2_SELECT_TR_LANG_TO_COMPILE");
            return false;
        }
        // 3.
        const TIniSettings *kx = mw.kxIni;
        const QString outFolder = kx ? (tr ? kx->DirTrHtmlHelp : kx->DirHtmlHelp) : QString();
        const QString imagesFolder = kx ? (tr ? kx->DirTrSharedImages : kx->DirSharedImages) : QString();
        if (!FolderExists(outFolder) || !FolderExists(imagesFolder)) {
            MessageBox(tr ? QStringLiteral("Your Translation Project directories no longer exist. Please change them in Project Options. Thank you.")
                          : QStringLiteral("Your Project directories no longer exist. Please change them in Project Options. Thank you."),
                       m_host.ProductTitle);
            return false;
        }
        // 4.
        if (HtmlHelpCompilerProgram().isEmpty()) {
            ChecksWarn(this, "IDS_HHC_COMPILER_MISSING");
            return false;
        }
        // 5.
        DataSet &pages = m_dm.dsTGeneric;
        pages.Requery();
        pages.First();
        if (pages.IsEmpty() || pages.FieldByName(u"PageType").AsString().isEmpty()) {
            ChecksWarn(this, "IDS_2_NO_TOPICS");
            return false;
        }
        // 6.
        if (P(53) == QLatin1String("WinHelp") && fldChmFileName->text().contains(QLatin1Char(' '))) {
            ChecksWarn(this, "IDS_2_NO_SPACES_WHEN_USING_WINHELP_POPUPS");
            return false;
        }

        // 7. By the active tab.
        if (pcNav->currentWidget() == tsWxWidgets) {
            QString name = P(7);
            if (name.contains(QLatin1Char('.')))
                name = name.left(name.indexOf(QLatin1Char('.')));
            // No name would make a book called ".htb".
            if (name.trimmed().isEmpty()) {
                ChecksWarn(this, "IDS_2_ENTER_FILENAME_TITLE");
                return false;
            }
            const QString base = kx ? (tr ? IncludeTrailingSlash(kx->CurrentTrProjectDataPath) : IncludeTrailingSlash(kx->CurrentProjectDataPath))
                                    : QString();
            const QString folder = base + QStringLiteral("wxWidgets");
            QDir().mkpath(folder);
            const auto book = SafeJoin(folder, name + QStringLiteral(".htb"));
            if (!book) {
                ChecksWarn(this, "IDS_INVALID_CHAR_IN_FILENAME", QStringLiteral("\"/\""));
                return false;
            }
            DeleteInside(folder, name + QStringLiteral(".htb"));
            if (QFileInfo::exists(*book)) {
                ChecksWarn(this, "IDS_2_CLOSE_HELP_FILE_BEFORE_COMPILE");
                return false;
            }
            // A missing viewer does not stop the book: the author is told after the compile.
            return true;
        }

        // The name checks come before anything is deleted.
        const bool htmlHelpTab = pcNav->currentWidget() == tsHtmlHelp;
        QString name = htmlHelpTab ? fldChmFileName->text() : QString();
        if (name.contains(QLatin1String(".chm")))
            name.chop(4);
        for (const char *c : {"#", "\\", "/", "."})
            if (name.contains(QLatin1String(c))) {
                ChecksWarn(this, "IDS_INVALID_CHAR_IN_FILENAME", QStringLiteral("\"") + QLatin1String(c) + QStringLiteral("\""));
                return false;
            }
        if (!name.isEmpty() && kx && kx->CurrentProjectDataPath.contains(QLatin1Char('#'))) {
            WideMessageBox(QStringLiteral("IDS_WARNING"),
                           QStringLiteral("The # character is a part of your Project Folder path. This will cause the HtmlHelp compiler "
                                          "to fail. Please move this project to a path that does not contain this character, or rename "
                                          "the path. Thank you."),
                           QString(), MB_OK | MB_ICONWARNING, this);
            return false;
        }
        if (htmlHelpTab) {
            if (ReadIniInteger(Settings(), QStringLiteral("Preferences"), QStringLiteral("DeleteQVBulletImages"), 1) == 1)
                DeleteAllTempBulletImages();
            // The previous help file and its log, inside the output folder only.
            DeleteInside(outFolder, P(7) + QStringLiteral(".chm"));
            DeleteInside(outFolder, P(7) + QStringLiteral(".err"));
        }
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("CompileHtmlHelpCheckBasics exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace qv
