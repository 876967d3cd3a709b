#include "FuzzTarget.h"

#include "common/KxIni.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "import/qv_WinHelpContents.h"
#include "platform/system/SystemInfo.h"

#include <QFile>
#include <memory>

namespace {

// The new project a WinHelp import places its contents into: a copy of the program's empty
// project, opened once per process, whose topics are put back before every input.
struct TCntProject {
    qv::TDataHost host;
    qv::TIniSettings ini;
    std::unique_ptr<qv::Tdm> dm;
    TCntProject()
    {
        const QString file = qv::fuzz::ScratchFolder() + QStringLiteral("/Cnt.mdb");
        QFile::copy(qv::ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), file);
        QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        host.kxIni = &ini;
        qv::kxIni = &ini;
        host.ProjectsFolder = qv::fuzz::ScratchFolder() + QStringLiteral("/");
        ini.IniFile = qv::fuzz::ScratchFolder() + QStringLiteral("/HelpSettings.ini");
        dm = std::make_unique<qv::Tdm>(host);
        qv::dm = dm.get();
        if (!dm->OpenProjectDatabase(file, false))
            __builtin_trap();
    }
};

TCntProject &Project()
{
    static TCntProject p;
    return p;
}

} // namespace

// A WinHelp contents file (.cnt) placed into the new project's tree: books, entries that move
// the imported topics (one of them named with a dot, so that the plain English context
// strings are made too), and the unlisted topics marked.
QV_FUZZ_TARGET(cnt)
{
    TCntProject &p = Project();
    p.dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
    p.dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID) VALUES "
                                    "(1, 0, 1, 'T', 'Start', 'IDH_START', 1), (2, 0, 2, 'T', 'Setup', 'setup.page', 2), "
                                    "(3, 0, 3, 'T', 'Other', '', 3)"));
    p.dm->db.Execute(QStringLiteral("DELETE FROM Popups"));
    qv::TWinHelpContents contents(*p.dm);
    contents.ReadInContents(qv::fuzz::WriteScratch(QStringLiteral("input.cnt"), data, size));
    contents.CreatePlainEnglishContextStrings();
}
