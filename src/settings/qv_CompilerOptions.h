#pragma once
// The ways into the two compiler-option dialogs, for the main window's commands, the
// compile dialog's Options button and the WinHelp compile.

class QWidget;

namespace qv {

class TDataHost;
class Tdm;

// Shows the WinHelp options modally; true after OK (the caller then saves all, reloads the
// window names and re-applies the background colours).
bool ShowWinHelpCompilerOptions(TDataHost &host, Tdm &dm, QWidget *owner = nullptr);
// Shows the HTML Help options modally; true after OK (the caller then re-applies the
// background colours and reloads the window names).
bool ShowHtmlHelpCompilerOptions(TDataHost &host, Tdm &dm, QWidget *owner = nullptr);
// The WinHelp compile's hidden use: the dialog created and freed unseen, which runs its
// whole load and with it the defaults the load writes (properties 65 and 66).
void LoadWinHelpCompilerOptionsHidden(TDataHost &host, Tdm &dm);
// The settings' own dialogs that other subsystems reach through hooks (the web colour
// picker of PickWebColor). Runs once when this unit is linked; tests may call it again.
void RegisterSettingsHooks();

} // namespace qv
