#pragma once
// The program entry: error handling from the first step, the diagnostic log, the database
// engine check, the splash, the main window and the message loop.

#include <QObject>
#include <exception>

namespace qv {

// The error handler in force until the main window's own takes over.
class TGlobalExceptionClass {
public:
    void GlobalExceptionHandlerThatLogs(QObject *sender, const std::exception &error);
};

// Copies the sample projects beside the program into the projects folder when they are
// missing there, as an installer would.
void InstallSampleProjects(const QString &programDir, const QString &projectsFolder);

int RunProgram(int argc, char **argv);

} // namespace qv
