#pragma once
// The program's command line: an unattended-compile INI file, or a project with switches.

#include <QString>
#include <QStringList>

namespace qv {

enum class TCommandLineMode { None, IniFile, Project };

struct TCommandLine {
    TCommandLineMode Mode = TCommandLineMode::None;
    QString File;       // the INI file or the project named by the first argument
    // The one value slot the switches with a value share (the last one met wins).
    QString Value;
    bool ValueIsTarget = false;   // the slot holds a "-compile=" target
    bool OpenTopic = false, OpenPopup = false, OpenTranslated = false;
    bool StayOpen = false;
    int ArgumentCount = 0;
    // More than one argument without "-stayopen" or "-open": the window keeps out of sight.
    bool KeepOutOfSight = false;

    static TCommandLine Parse(const QStringList &arguments);
};

// The seven target names of the compile switch and the INI file.
const QStringList &CompileTargetNames();
bool IsCompileTarget(const QString &name);

} // namespace qv

namespace qv {

// Exit codes of a run that ends by itself (an unattended compile or a fatal error).
enum TExitCode : int {
    ExitOK = 0,
    ExitTargetFailed = 1,    // a target failed, was unknown or had no compiler
    ExitIniMissing = 2,      // the INI file named on the command line does not exist
    ExitProjectNotOpened = 3,
    ExitFatalError = 4,
    ExitCannotStart = 5,     // the database engine is missing
};

} // namespace qv
