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

// An unattended run must know what to compile before any window opens: an existing INI
// file must name at least one known target (FormatToCompileTo first), and "-compile=" a
// known target. Empty when the run may start; otherwise the message for standard error,
// and the run ends with ExitIniMissing (a bad INI file or command line). A missing INI
// file is left to the start, which reports it.
QString CheckUnattendedTargets(const TCommandLine &commandLine);

// The project an INI file names, a relative name taken from the INI file's folder; empty
// when it names none.
QString IniProjectFile(const QString &iniFile, const QString &projectFileName);

} // namespace qv

namespace qv {

// Exit codes of a run that ends by itself (an unattended compile or a fatal error).
enum TExitCode : int {
    ExitOK = 0,
    ExitTargetFailed = 1,    // a target failed, was unknown or had no compiler
    ExitIniMissing = 2,      // the INI file named on the command line does not exist,
    ExitBadCommandLine = 2,  // or names no target; or "-compile=" names none
    ExitProjectNotOpened = 3,
    ExitFatalError = 4,
    ExitCannotStart = 5,     // the database engine is missing
};

} // namespace qv
