// Before the WinHelp compile writes anything: the icon exists, the project has a name, file
// name and title, the folders and the configured compiler exist, the first page has a page
// type, the file name is one the WinHelp compiler accepts, and the old help file can go.

#include "compiler/qv_WinHelp.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Paths.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>

namespace qv {

namespace {

bool ProgramExists(const QString &program)
{
    if (program.contains(QLatin1Char('/')))
        return QFileInfo(program).isFile() && QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

bool TWinHelpCompile::Compile32CheckBasics()
{
    LogMessage(QStringLiteral("Compile32CheckBasics"));
    auto fail = [this](const char *key) {
        if (m_dialog.pnlProgress)
            m_dialog.pnlProgress->hide();
        WideMessageBox(QStringLiteral("IDS_WARNING"), QLatin1String(key), QString(), MB_OK | MB_ICONWARNING, &m_dialog);
        return false;
    };
    try {
        TDataHost &mw = m_dm.Host();
        const bool tr = Translation();
        // 1.
        if (!P(27).isEmpty() && !QFileInfo::exists(P(27)))
            return fail("IDS_2_ICON_DOESNT_EXIST");
        // 2. - 3.
        if (!m_dialog.CompleteProjectNameFields())
            return fail("IDS_2_ENTER_FILENAME_TITLE");
        // The files are named after P7: a name filled in above must reach it, or they would
        // be written as ".hpj", ".cnt" and ".hlp".
        if (P(7).isEmpty())
            SetP(7, mw.fldFilename);
        // 4.
        if (tr && m_dialog.labLanguage->text().isEmpty())
            return fail("IDS_2_SELECT_TR_LANG_TO_COMPILE");
        // 5.
        const TIniSettings *kx = mw.kxIni;
        const QString out = kx ? (tr ? kx->DirTrWinHelp : kx->DirWinHelp) : QString();
        const QString images = kx ? (tr ? kx->DirTrSharedImages : kx->DirSharedImages) : QString();
        if (!FolderExists(out) || !FolderExists(images)) {
            if (m_dialog.pnlProgress)
                m_dialog.pnlProgress->hide();
            MessageBox(tr ? QStringLiteral("Your Translation Project directories no longer exist. Please change them in Project Options. Thank you.")
                          : QStringLiteral("Your Project directories no longer exist. Please change them in Project Options. Thank you."),
                       ProductTitle);
            return false;
        }
        // 6. A compiler that is set up must be there; none set up only ends the compile
        // after the sources are written.
        const QStringList command = CompilerCommand();
        if (!command.isEmpty() && !ProgramExists(command.first()))
            return fail("IDS_2_HCW_COMPILER_MISSING");
        // 7.
        DataSet &pages = m_dm.dsTGeneric;
        pages.Close();
        pages.Open();
        pages.First();
        if (pages.IsEmpty() || pages.FieldByName(u"PageType").AsString().isEmpty())
            return fail("IDS_2_NO_PAGE_TYPE");
        // 9 before 8: a name the compiler refuses must not cost the old help file.
        if (!WinHelpPlainFileName(m_dialog.fldHlpFileName->text()))
            return fail("IDS_2_WINHELP_PLAIN_CHARS_IN_FILENAME");
        // 8. Only a help file inside the output folder is deleted.
        const auto hlp = SafeJoin(out, P(7) + QStringLiteral(".hlp"));
        if (!hlp)
            return fail("IDS_2_WINHELP_PLAIN_CHARS_IN_FILENAME");
        for (int attempt = 0; attempt < 2 && QFileInfo::exists(*hlp); ++attempt)
            QFile::remove(*hlp);
        if (QFileInfo::exists(*hlp)) {
            LogMessage(QStringLiteral("File was not deleted!!! STOPPING"));
            return fail("IDS_2_CLOSE_HELP_FILE_BEFORE_COMPILE");
        }
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Compile32CheckBasics exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace qv
