#pragma once
// A project made from the template in a test folder, opened through the data module with a
// main window stand-in that records what the data module asks of it.

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_ContextStrings.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "platform/system/SystemInfo.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QFile>
#include <memory>

namespace qv::test {

class FakeHost : public TDataHost {
public:
    FakeHost()
    {
        kxIni = &ini;
    }
    QString MakeTempFileName() override { return ProjectsFolder + QStringLiteral("QVTempFile.txt"); }
    int ContentsNodeCount() override { return contentsNodes; }
    void vtCFocusChanged() override { ++focusChanges; }
    void GetNodeWithIDAndMakeCurrent(int id) override { madeCurrent = id; }
    QString TrIndexTranslatedKeyword(const QString &original, bool *found) override
    {
        *found = trIndex.contains(original);
        return trIndex.value(original);
    }
    void LoadTranslationSide() override { ++translationLoads; }
    void SharedStatusChanged() override { ++sharedChanges; }

    TIniSettings ini;
    int contentsNodes = 0, focusChanges = 0, madeCurrent = 0, translationLoads = 0, sharedChanges = 0;
    QHash<QString, QString> trIndex;
};

inline QString TemplateFile(const char *name)
{
    return ProgramFolder() + QStringLiteral("/Templates/") + QLatin1String(name);
}

class DataTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        LoadUILanguage(QStringLiteral("English"));
        BO_SPLIT_TR = true;
        host.ProjectsFolder = Dir() + QStringLiteral("/Projects/");
        QDir().mkpath(host.ProjectsFolder);
        host.ini.IniFile = host.ProjectsFolder + QStringLiteral("HelpSettings.ini");
        dmod = std::make_unique<Tdm>(host);
        dmod->ConnectRetryDelayMs = 0;
        dmod->AuthorIdentity = QStringLiteral("alice@host1");
        dm = dmod.get();
    }
    void TearDown() override
    {
        if (dmod)
            dmod->CloseProjectDatabase();
        dm = nullptr;
        dmod.reset();
        // The host's projects folder is the process-wide one: the next test starts afresh.
        qv::ProjectsFolder = savedProjectsFolder;
        TempDirTest::TearDown();
    }
    // A copy of the project template, optionally changed by SQL before it is opened.
    QString MakeProject(const QString &name = QStringLiteral("Manual"), const QString &sql = {})
    {
        const QString folder = Dir() + QStringLiteral("/") + name;
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/") + name + QStringLiteral(".mdb");
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(TemplateFile("MasterDatabase.mdb"), file));
        QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Connection c;
        c.Open(file);
        c.Execute(QStringLiteral("UPDATE Project SET Project = :P"), {{QStringLiteral("P"), name}});
        if (!sql.isEmpty())
            c.ExecuteScript(sql);
        c.Close();
        return file;
    }
    bool Open(const QString &file) { return dmod->OpenProjectDatabase(file, false); }

    const QString savedProjectsFolder = qv::ProjectsFolder; // before the host fills it
    FakeHost host;
    std::unique_ptr<Tdm> dmod;
};

} // namespace qv::test
