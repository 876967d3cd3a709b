// The WinHelp compile from start to end: checks, project file head, page passes, project
// file tail, rewriting, contents file, the configured compiler, its log and the result.

#include "compiler/qv_WinHelp.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "platform/system/CheckedFile.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"
#include "settings/qv_CompilerOptions.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

namespace qv {

QString WinHelpPartNumber(int number) { return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')); }

bool WinHelpPlainFileName(const QString &fileName)
{
    QString name = fileName;
    if (name.contains(QLatin1String(".hlp")))
        name.chop(4);
    for (QChar c : name) {
        const ushort u = c.unicode();
        if (!(u == ' ' || u == '-' || (u >= '0' && u <= '9') || (u >= 65 && u <= 122)))
            return false;
    }
    return true;
}

QString WinHelpWindowLine(const WinHelpWindow &w)
{
    int flags = 4;
    const std::pair<bool, int> bits[] = {{w.Find, 32768}, {w.Back, 16384},    {w.Print, 8192},
                                         {w.HelpTopics, 4096}, {w.Index, 2048}, {w.Contents, 1024},
                                         {w.Browse, 512}, {w.Options, 256},   {w.Maximize, 1}};
    for (const auto &[on, bit] : bits)
        if (on)
            flags += bit;
    const QString ending = w.KeepOnTop && w.AutoSizeHeight ? QStringLiteral(",f3")
                           : w.KeepOnTop                   ? QStringLiteral(",1")
                           : w.AutoSizeHeight              ? QStringLiteral(",f2")
                                                           : QString();
    return w.Name + QStringLiteral("=\"") + w.Caption + QStringLiteral("\",(") + QString::number(w.Left) +
           QLatin1Char(',') + QString::number(w.Top) + QLatin1Char(',') + QString::number(w.Width) + QLatin1Char(',') +
           QString::number(w.Height) + QStringLiteral("),") + QString::number(flags) + QStringLiteral(",(r") +
           QString::number(w.BackColorScroll) + QStringLiteral("),(r") + QString::number(w.BackColorNonscroll) +
           QLatin1Char(')') + ending;
}

QStringList TWinHelpCompile::BlobLines(const QByteArray &blob)
{
    QString text = TPropertyStore::DecodeUtf16(blob);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.trimmed().isEmpty() || text.trimmed() == QLatin1String("?"))
        return {};
    return text.split(QLatin1Char('\n'));
}

TWinHelpCompile::TWinHelpCompile(TfrmCompile &dialog)
    : ProductTitle(dialog.Host().ProductTitle), m_dialog(dialog), m_dm(dialog.DataModule())
{
}

TWinHelpCompile::~TWinHelpCompile() = default;

QString TWinHelpCompile::P(int n) const { return m_dm.Host().GetProjectProperty(n); }
void TWinHelpCompile::SetP(int n, const QString &value) { m_dm.Host().SetProjectProperty(n, value); }
QString TWinHelpCompile::Settings() const { return m_dm.Host().kxIni ? m_dm.Host().kxIni->IniFile : QString(); }
bool TWinHelpCompile::Translation() const { return m_dialog.xbxCompileTr && m_dialog.xbxCompileTr->isChecked(); }

void TWinHelpCompile::Status(const QString &text)
{
    if (m_dialog.labStatus)
        m_dialog.labStatus->setText(text);
    ProcessMessages();
}

QStringList TWinHelpCompile::CompilerCommand() const
{
    const QString command =
        ReadIniString(Settings(), QStringLiteral("Preferences"), QStringLiteral("WinHelpCompiler"), QString()).trimmed();
    if (command.isEmpty())
        return {};
    // A program path holding blanks may stand unquoted (settings readers drop the quotes).
    if (QFileInfo(command).isFile())
        return {command};
    return QProcess::splitCommand(command);
}

bool TWinHelpCompile::Stop(const char *key, const QString &value)
{
    WideMessageBox(QStringLiteral("IDS_WARNING"), QLatin1String(key), value, MB_OK | MB_ICONWARNING, &m_dialog);
    Finish();
    return false;
}

void TWinHelpCompile::Finish()
{
    if (m_dialog.pnlProgress)
        m_dialog.pnlProgress->hide();
    if (m_dm.Host().Props.ReloadPageProperties)
        m_dm.Host().Props.ReloadPageProperties(false);
    BO_RTF_WINHELP_LINKS = false;
}

namespace {

void ApplyUnattendedOptions(TfrmCompile &d, TDataHost &mw)
{
    const QString ini = d.CommandLineIniFile;
    auto value = [&](const char *section, const char *key) {
        return ReadIniString(ini, QLatin1String(section), QLatin1String(key), QString()).trimmed();
    };
    if (QString name = value("WinHelp Options", "FileName"); !name.isEmpty()) {
        if (name.contains(QLatin1Char('.')))
            name = name.left(name.indexOf(QLatin1Char('.')));
        mw.SetProjectProperty(pp::OutputFileName, name);
        d.fldHlpFileName->setText(name + QStringLiteral(".hlp"));
    }
    if (const QString v = value("WinHelp Options", "Compress"); !v.isEmpty())
        mw.SetProjectProperty(pp::CompressHelp, v == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N"));
    if (const QString v = value("WinHelp Options", "AutomaticBrowseSequence"); !v.isEmpty())
        d.xbxAutoBrowse->setChecked(v == QLatin1String("Y"));
    if (const QString v = value("WinHelp Options", "AutomaticallySortTheIndex"); !v.isEmpty()) {
        d.xbxAutomaticallySortIndexHLP->setChecked(v == QLatin1String("Y"));
        if (v == QLatin1String("Y"))
            d.Host().SortIndexTree(true);
    }
    if (const QString v = value("WinHelp Options", "CopyFileTo"); !v.isEmpty()) {
        d.fldCopyWinHelpFilesTo->setText(v);
        mw.SetProjectProperty(pp::HlpCopyFolder, v);
        d.xbxCopyWinHelpFilesTo->setChecked(true);
    }
    if (const QString v = value("Translations", "CompileTranslation"); !v.isEmpty())
        d.xbxCompileTr->setChecked(v == QLatin1String("Y"));
    d.ProcessCommandLineIniExcludes(QStringLiteral("winhelp"));
    d.ProcessCommandLineIniConditions();
    d.ProcessCommandLineIniVariables();
}

void RemoveInside(const QString &folder, const QString &name)
{
    if (const auto path = SafeJoin(folder, name); path && QFileInfo(*path).isFile())
        QFile::remove(*path);
}

} // namespace

bool TWinHelpCompile::Compile32bit()
{
    LogMessage(QStringLiteral("Compile32bit V2"));
    LogMessage(QStringLiteral("BEGIN Compile32bit V2"));
    BO_RTF_WINHELP_LINKS = true;
    TDataHost &mw = m_dm.Host();
    try {
        if (!m_dialog.CommandLineIniFile.isEmpty())
            ApplyUnattendedOptions(m_dialog, mw);

        m_dialog.btnCancelCompile->setText(LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("&Cancel")));
        m_dialog.grpStatus->setTitle(LoadStrWDef(QStringLiteral("IDS_STATUS"), QStringLiteral("Status")));
        m_dialog.pnlProgress->show();
        m_dialog.CancelRequested = false;
        m_dialog.btnCancelCompile->show();
        const QString compiling = LoadStrWDef(QStringLiteral("IDS_COMPILING"), QStringLiteral("Compiling..."));
        m_dialog.labTitle->setText(compiling);
        m_dialog.labTitleShadow->setText(compiling);
        Status(LoadStrWExV(QStringLiteral("IDS_COMPILING_FILE"), QStringLiteral(".HLP"), QStringLiteral("Compiling...")) +
               QStringLiteral("..."));

        if (!Compile32CheckBasics()) {
            Finish();
            return false;
        }
        const TIniSettings *kx = mw.kxIni;
        OutFolder = Translation() ? kx->DirTrWinHelp : kx->DirWinHelp;
        Base = P(7);
        if (Base.contains(QLatin1Char('.')))
            Base = Base.left(Base.indexOf(QLatin1Char('.')));
        Base = FileStemOfName(Base);
        LogMessage(QStringLiteral("WinHelp file=") + OutFolder + QStringLiteral("/") + P(7));

        // The options dialog's load, unseen: it writes the defaults its lists need.
        LoadWinHelpCompilerOptionsHidden(mw, m_dm);
        if (P(65).isEmpty())
            SetP(65, QStringLiteral("English (United States)"));
        if (P(66).isEmpty())
            SetP(66, QStringLiteral("ANSI"));
        H32CreateProjectFile();
        rvAll.Clear();
        LogMessage(QStringLiteral("CheckTime: Beginning Topics"));

        if (!TopicPass() || !PopupPass()) {
            if (Cancelled) {
                LogMessage(QStringLiteral("USER PRESSED CANCEL on Progress screen"));
                m_dialog.CompileRunning = false;
                m_dialog.btnOK->setEnabled(true);
                Finish();
                return false;
            }
            return Stop("IDS_FILE_COULD_NOT_BE_SAVED", StopMessagePath);
        }

        if (!SaveHeaderFiles())
            return Stop("IDS_FILE_COULD_NOT_BE_SAVED", StopMessagePath);
        H32FinishProjectFile();
        const QString hpj = QDir(OutFolder).filePath(Base + QStringLiteral(".hpj"));
        // A project file that could not be written must not leave an older one to compile.
        if (!SaveProjectFile(hpj)) {
            QFile::remove(hpj);
            return Stop("IDS_FILE_COULD_NOT_BE_SAVED", hpj);
        }

        Status(LoadStrWDef(QStringLiteral("IDS_2_VERIFYING_LINKS"), QStringLiteral("Verifying Links..")));
        if (!RewriteRtfFiles())
            return Stop("IDS_FILE_COULD_NOT_BE_SAVED", StopMessagePath);

        Status(LoadStrWDef(QStringLiteral("IDS_2_SAVING_CONTENTS"), QStringLiteral("Saving Contents...")));
        const QString cnt = QDir(OutFolder).filePath(Base + QStringLiteral(".cnt"));
        if (!SaveWinHelpContents(cnt))
            return Stop("IDS_FILE_COULD_NOT_BE_SAVED", cnt);

        LogMessage(QStringLiteral("STAGE 6"));
        LogMessage(QStringLiteral("Deleting Temp File"));
        try {
            DeleteTempFile();
        } catch (const std::exception &) {
        }
        const QStringList command = CompilerCommand();
        if (command.isEmpty()) {
            // Nothing to compile with here: the sources stay, ready for a compile on Windows.
            LogMessage(QStringLiteral("No WinHelp compiler is set up; the sources stay in ") + OutFolder);
            WideMessageBoxDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_WINHELP_COMPILER_NOT_SET"),
                              QStringLiteral("No WinHelp compiler is set up. The WinHelp project and its RTF files are in "
                                             "%s, ready to be compiled on Windows."),
                              QDir::toNativeSeparators(OutFolder), MB_OK | MB_ICONINFORMATION, &m_dialog);
            Finish();
            return false;
        }
        LogMessage(QStringLiteral("Compiling now..."));
        Status(compiling);
        if (!QFileInfo::exists(hpj))
            return Stop("IDS_FILE_COULD_NOT_BE_SAVED", hpj);
        QStringList arguments = command.mid(1);
        arguments << QStringLiteral("/c") << QStringLiteral("/e") << FileArgument(hpj);
        LogMessage(QStringLiteral("Calling: ") + command.join(QLatin1Char(' ')) + QStringLiteral(" /c /e \"") + hpj +
                   QStringLiteral("\""));
        m_dialog.RunAndWait(command.first(), arguments, OutFolder);
        ProcessMessages();

        const QString err = QDir(OutFolder).filePath(Base + QStringLiteral(".err"));
        if (QFileInfo::exists(err))
            m_dialog.RemoveWarningsFromErrorLog(err);
        RemoveInside(OutFolder, Base + QStringLiteral(".hpj"));
        RemoveInside(OutFolder, Base + QStringLiteral(".rtf"));
        LogMessage(QStringLiteral("CheckTime: Compiled"));
        if (ReadIniInteger(Settings(), QStringLiteral("Preferences"), QStringLiteral("DeleteRtfFiles"), 0) == 1)
            for (const QString &name : RtfFileList)
                RemoveInside(OutFolder, name);

        const QString hlp = QDir(OutFolder).filePath(Base + QStringLiteral(".hlp"));
        if (!QFileInfo::exists(hlp)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_COMPILE_WAS_UNSUCCESSFUL"), QString(),
                           MB_OK | MB_ICONWARNING, &m_dialog);
            if (QFileInfo::exists(err))
                ShellOpenAsync(err, [err] { LogMessage(QStringLiteral("No viewer opened ") + err); });
            Finish();
            // No help file is no success; a command-line run still closes its dialog.
            if (!m_dialog.CommandLineTarget.isEmpty())
                m_dialog.reject();
            return false;
        }
        if (!Translation() && m_dialog.xbxCopyWinHelpFilesTo->isChecked() && FolderExists(P(39))) {
            // The copies there keep their place until the new ones are complete; a failed copy
            // is a failed write of the compile, which names the file.
            ProcessMessages();
            QString error;
            if (!CopyFileChecked(hlp, QDir(P(39)).filePath(Base + QStringLiteral(".hlp")), &error))
                LogMessage(QStringLiteral("Could not copy the help file: ") + error);
            else if (const QString cnt = QDir(kx->DirWinHelp).filePath(Base + QStringLiteral(".cnt"));
                     QFileInfo::exists(cnt) && !CopyFileChecked(cnt, QDir(P(39)).filePath(Base + QStringLiteral(".cnt")), &error))
                LogMessage(QStringLiteral("Could not copy the contents file: ") + error);
        }
        if (m_dialog.CommandLineTarget.isEmpty())
            m_dialog.DisplayCompiledFile(hlp);
        Finish();
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Compile32bit exception: ") + QString::fromUtf8(e.what()));
        if (m_dialog.pnlProgress)
            m_dialog.pnlProgress->hide();
        WideMessageBox(QStringLiteral("IDS_WARNING"), CompileFailedText(QString::fromUtf8(e.what())), QString(),
                       MB_OK | MB_ICONWARNING, &m_dialog);
        Finish();
        return false;
    }
}

} // namespace qv
