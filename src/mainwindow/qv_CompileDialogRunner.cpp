#include "mainwindow/qv_CompileDialogRunner.h"

#include "platform/forms/Dialogs.h"

#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "mainwindow/qv_MainCompileHost.h"
#include "platform/system/Paths.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

namespace qv {

namespace {

// The file the web-site, PDF, RTF and Pocket PC compiles make, by the dialog's fields as the
// compile left them (a translation's outputs in the translation's folders).
QString OtherOutputFile(const TfrmCompile &dialog, const TIniSettings &kx, const QString &homePage, const QString &target)
{
    const bool tr = dialog.xbxCompileTr->isChecked();
    auto stem = [](const QString &name) { return name.trimmed().section(QLatin1Char('.'), 0, 0); };
    if (target == QLatin1String("website"))
        return (tr ? kx.DirTrWeb : kx.DirWeb) + QLatin1Char('/') + homePage.trimmed();
    if (target == QLatin1String("pdf"))
        return (tr ? kx.DirTrPDF : kx.DirPDF) + QLatin1Char('/') + stem(dialog.fldPDFFilename->text()) + QStringLiteral(".pdf");
    if (target == QLatin1String("rtf"))
        return (tr ? kx.DirTrDoc : kx.DirDoc) + QLatin1Char('/') + stem(dialog.fldDocFileName->text()) + QStringLiteral(".rtf");
    const QString folder = IncludeTrailingSlash(tr ? kx.CurrentTrProjectDataPath : kx.CurrentProjectDataPath) + QStringLiteral("PocketPC/");
    const TPocketPCOptions pocketPC = dialog.PocketPCOptions();
    return folder + stem(pocketPC.FileName) + (pocketPC.Version20 ? QStringLiteral(".htp") : QStringLiteral(".htm"));
}

} // namespace

TCompileResult TCompileDialogRunner::Compile(TfrmMain &main, const TCompileRequest &request)
{
    TCompileResult result;
    if (!main.DataModule || !main.DataModule->db.Connected()) {
        result.Message = QStringLiteral("no project is open");
        return result;
    }
    // The same preparation, host and loaded boxes as the window's Compile command: a script
    // makes the files the dialog makes.
    main.PrepareCompile();
    TMainCompileHost host(*main.DataModule, main);
    TfrmCompile dialog(*main.DataModule, host, &main);
    // The unattended run answers every other dialog Cancel; this one compiles.
    dialog.setObjectName(QStringLiteral("TfrmCompile"));
    dialog.CommandLineIniFile = request.IniFile;
    if (!dialog.SelectCommandLineTarget(request.Target)) {
        result.Message = QStringLiteral("this format cannot be compiled from the command line");
        return result;
    }
    // The message that stopped the compile is what the unattended line must say.
    QString lastMessage;
    struct HookScope {
        MessageBoxHook previous = CurrentMessageBoxHook();
        ~HookScope() { SetMessageBoxHook(previous); }
    } hook;
    if (hook.previous)
        SetMessageBoxHook([&lastMessage, previous = hook.previous](const MessageBoxRequest &r) {
            lastMessage = r.text;
            return previous(r);
        });
    result.Compiled = dialog.RunCommandLineCompile();
    result.Warnings = dialog.Warnings;
    if (!result.Compiled) {
        result.Message = !dialog.WriteFailure.isEmpty() ? dialog.WriteFailure
                         : !lastMessage.trimmed().isEmpty()
                             ? QStringLiteral("the compile did not succeed: ") + lastMessage.simplified()
                             : QStringLiteral("the compile did not succeed (the diagnostic log says why)");
        return result;
    }
    // The report names the file the compile made, where the target has one.
    if (const TIniSettings *kx = main.kxIni) {
        const QString base = FileStemOfName(main.GetProjectProperty(pp::OutputFileName).section(QLatin1Char('.'), 0, 0));
        const QString target = request.Target.trimmed().toLower();
        QString file;
        if (target == QLatin1String("htmlhelp"))
            file = kx->DirHtmlHelp + QLatin1Char('/') + base + QStringLiteral(".chm");
        else if (target == QLatin1String("wxwidgets"))
            file = kx->CurrentProjectDataPath + QStringLiteral("wxWidgets/") + base + QStringLiteral(".htb");
        else if (target == QLatin1String("winhelp"))
            file = kx->DirWinHelp + QLatin1Char('/') + base + QStringLiteral(".hlp");
        else if (target == QLatin1String("website") || target == QLatin1String("pdf") || target == QLatin1String("rtf") ||
                 target == QLatin1String("pocketpc"))
            file = OtherOutputFile(dialog, *kx, main.GetProjectProperty(pp::WebHomePage), target);
        if (!file.isEmpty() && QFileInfo::exists(file))
            result.OutputFile = QDir::cleanPath(file);
    }
    if (result.OutputFile.isEmpty())
        result.OutputFile = QStringLiteral("compiled");
    return result;
}

} // namespace qv
