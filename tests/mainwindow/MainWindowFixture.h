/*
 * Prepares the surroundings of a TfrmMain, builds it and undoes the effects afterwards, so that
 * tests in one process do not inherit state. SetUp lays out folders and clears the settings; a
 * test then adds marker files, settings or a project before Create runs FormCreate. The
 * application object, ProjectsFolder and dm are global, so TearDown resets hooks and the folder,
 * and ReplaceTopics works on whichever project is open.
 */
#pragma once
// A main window built as the program builds it, with its own folder "beside the program"
// for marker files, a fresh settings file, and projects made from the template.

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "platform/database/Connection.h"
#include "platform/forms/Application.h"
#include "platform/system/Exception.h"
#include "platform/system/KeyboardLayout.h"
#include "platform/system/ProfileIni.h"
#include "platform/system/SystemInfo.h"
#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace qv::test {

// The open project's topics replaced by (ID, ParentID) rows titled "Seite <ID>", in order.
inline void ReplaceTopics(const QList<QPair<int, int>> &rows)
{
    dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
    // Sequence runs through the whole list, not per parent: rows (5,0), (7,5) get 1 and 2, titled
    // "Seite 5" and "Seite 7".
    int seq = 0;
    for (const auto &[id, parent] : rows)
        dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title) VALUES (:I, :P, :S, 'T', :T)"),
                       {{QStringLiteral("I"), id}, {QStringLiteral("P"), parent}, {QStringLiteral("S"), ++seq},
                        {QStringLiteral("T"), QStringLiteral("Seite %1").arg(id)}});
}

class MainWindowTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // Must come first, since the program folder is placed under Dir().
        TempDirTest::SetUp();
        programDir = Dir() + QStringLiteral("/program");
        QDir().mkpath(programDir);
        projects = GetMyDocumentsFolder() + QStringLiteral("/Quorvane Projects v9/");
        QDir().mkpath(projects);
        iniFile = projects + QStringLiteral("HelpSettings.ini");
        QFile::remove(iniFile);
        // The file was deleted behind the profile functions' back; without the flush, values
        // cached by an earlier test could still be answered.
        FlushProfileCache();
        TApplication::Instance()->ClearTerminated();
    }
    void TearDown() override
    {
        // The window goes first, while its hooks, settings and folders still exist.
        frm.reset();
        TApplication::Instance()->ClearTerminated();
        TApplication::Instance()->SetOnException({});
        TApplication::Instance()->SetOnHint({});
        TApplication::Instance()->SetLeftButtonHook({});
        QFile::remove(iniFile);
        FlushProfileCache();
        qv::ProjectsFolder = savedProjectsFolder;
        TempDirTest::TearDown();
    }
    void Marker(const char *name) { QFile(programDir + QLatin1Char('/') + QLatin1String(name)).open(QIODevice::WriteOnly); }
    void SetIni(const char *section, const char *key, const QString &value)
    {
        WritePrivateProfileString(QLatin1String(section), QString::fromLatin1(key), value, iniFile);
    }
    QString Ini(const char *section, const char *key)
    {
        return GetPrivateProfileString(QLatin1String(section), QLatin1String(key), QStringLiteral("<none>"), 255, iniFile);
    }
    TfrmMain &Create(const QStringList &arguments = {})
    {
        // Assigning alone would construct the new window before destroying the old one. References
        // from earlier calls dangle after this.
        frm.reset();
        frm = std::make_unique<TfrmMain>();
        frm->ProgramDir = programDir;
        frm->Arguments = arguments;
        frm->FormCreate();
        return *frm;
    }
    // Shown on a project of its own (the last project of the settings).
    TfrmMain &CreateShown()
    {
        // Create gets no argument here, so the project is found through this setting, which must
        // be written beforehand.
        SetIni("IDE", "LastProject", MakeProject(QStringLiteral("shown")));
        TfrmMain &f = Create();
        f.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dm && dm->db.Connected());
        return f;
    }
    // A project copied from the template, named after its file.
    QString MakeProject(const QString &name = QStringLiteral("p"))
    {
        const QString folder = Dir() + QStringLiteral("/") + name;
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/") + name + QStringLiteral(".mdb");
        // QFile::copy refuses to overwrite, so a repeated name needs the old file gone.
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(ProgramFolder() + QStringLiteral("/Templates/MasterDatabase.mdb"), file));
        // The copy takes over the template's permissions; a read-only template would otherwise
        // block the UPDATE below.
        QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Connection c;
        c.Open(file);
        c.Execute(QStringLiteral("UPDATE Project SET Project = :P"), {{QStringLiteral("P"), name}});
        c.Close();
        return file;
    }

    // Captured when the fixture is constructed, hence before SetUp or any window can change the
    // global.
    const QString savedProjectsFolder = qv::ProjectsFolder;
    QString programDir, projects, iniFile;
    std::unique_ptr<TfrmMain> frm;
};

} // namespace qv::test

// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
