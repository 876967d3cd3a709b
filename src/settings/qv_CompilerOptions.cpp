/*
 * Opens the two compiler-option dialogs, loads one of them unseen, and registers the settings
 * hooks during static initialisation. A shown dialog is first built completely and then run
 * modally, and the caller learns only whether it ended with OK.
 */
#include "settings/qv_CompilerOptions.h"

#include "common/qv_Log.h"
#include "platform/forms/Dialogs.h"
#include "settings/qv_HHP.h"
#include "settings/qv_Hpj.h"
#include "settings/dlg_WebColor.h"

#include <memory>

namespace qv {

bool ShowWinHelpCompilerOptions(TDataHost &host, Tdm &dm, QWidget *owner)
{
    std::unique_ptr<TfrmHPJ> dialog;
    {
        // The inner block ends the busy cursor before the modal loop starts; the dialog is held
        // outside it so that it lives on.
        BusyCursor busy;
        dialog = std::make_unique<TfrmHPJ>(host, dm, owner);
    }
    return ShowModal(*dialog) == mrOk;
}

bool ShowHtmlHelpCompilerOptions(TDataHost &host, Tdm &dm, QWidget *owner)
{
    std::unique_ptr<TfrmHHP> dialog;
    {
        BusyCursor busy;
        dialog = std::make_unique<TfrmHHP>(host, dm, owner);
    }
    LogMessage(QStringLiteral("  About to show form"));
    return ShowModal(*dialog) == mrOk;
}

void LoadWinHelpCompilerOptionsHidden(TDataHost &host, Tdm &dm)
{
    try {
        // Constructed and destroyed at once. A standard exception from the load is logged and does
        // not reach the caller.
        TfrmHPJ dialog(host, dm, nullptr, true);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("LoadWinHelpCompilerOptionsHidden"), QString::fromUtf8(e.what()));
    }
}

void RegisterSettingsHooks() { RegisterWebColorPicker(); }

namespace {
// The program links this unit with the options commands, and with it the hooks.
const bool g_hooksRegistered = (RegisterSettingsHooks(), true);
} // namespace

} // namespace qv
