#pragma once
// The start of the demo programs that look at forms in the real main window: boxes are
// printed and answered instead of waiting for someone, and the window opens on a project as
// the program opens it at start.

#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/SystemInfo.h"

#include <QApplication>
#include <QSize>
#include <cstdio>

namespace qv::demo {

// Every message box prints its first `shown` characters and gets `answer`.
inline void AnswerBoxes(int answer = IDOK, int shown = 120)
{
    SetMessageBoxHook([answer, shown](const MessageBoxRequest &r) {
        std::printf("box: %s\n", qPrintable(r.text.left(shown)));
        return answer;
    });
}

// Shows the window on the project; false, after saying so, when the project did not open.
inline bool OpenWindow(TfrmMain &f, const QString &project, QSize size = QSize(1200, 800))
{
    f.ProgramDir = ProgramFolder();
    f.Arguments = {project};
    f.FormCreate();
    f.resize(size);
    f.show();
    QApplication::processEvents();
    if (!dm || !dm->db.Connected()) {
        std::printf("the project did not open\n");
        return false;
    }
    return true;
}

} // namespace qv::demo
