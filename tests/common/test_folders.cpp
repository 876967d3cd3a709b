// Projects and temporary folders, start-up settings and the small services beside them.

#include "common/qv_generic.h"

#include "LogCapture.h"
#include "TempDir.h"
#include "platform/system/ProfileIni.h"
#include "platform/system/SystemInfo.h"

#include <QApplication>
#include <QDir>
#include <QFile>

using namespace qv;

namespace {

// Puts the process-wide names back after each test.
class FoldersTest : public qv::test::TempDirTest {
protected:
    // The four process-wide names are captured here because the tests assign them directly. The
    // list is positional, and TearDown reads it back by index, so both must change together.
    void SetUp() override
    {
        TempDirTest::SetUp();
        saved = {ProjectsFolder, TempFolder, WS_TEMPFILE, DiagnosticLogFile};
    }
    void TearDown() override
    {
        // LoadStartupSettings can leave the diagnostic log switched on, as the first-start test
        // expects, so it is turned off before its file name changes back.
        Si().SetEnabled(false);
        ProjectsFolder = saved[0];
        TempFolder = saved[1];
        WS_TEMPFILE = saved[2];
        DiagnosticLogFile = saved[3];
        FlushProfileCache();
    }
    QStringList saved;
};

TEST_F(FoldersTest, AFirstStartUsesTheProjectsFolderForTemporaryFilesAndLogs)
{
    // An empty ProjectsFolder stands for a first start, so the folder has to be derived from the
    // documents folder.
    ProjectsFolder.clear();
    LoadStartupSettings();
    EXPECT_EQ(GetMyDocumentsFolder(), DocumentsFolder());
    // The documents folder carries no closing slash while ProjectsFolder does. File names are
    // appended straight to ProjectsFolder, so losing its slash would merge folder and file name.
    EXPECT_FALSE(GetMyDocumentsFolder().endsWith(QLatin1Char('/')));
    EXPECT_EQ(ProjectsFolder, DocumentsFolder() + QStringLiteral("/Quorvane Projects v9/"));
    EXPECT_EQ(TempFolder, ProjectsFolder);
    EXPECT_TRUE(Si().Enabled());
    EXPECT_EQ(DiagnosticLogFile, ProjectsFolder + QStringLiteral("QuorvaneDiagnosticLog.log"));
    LogMessage(QStringLiteral("Starting..."));
    EXPECT_TRUE(QFile::exists(DiagnosticLogFile));
    EXPECT_EQ(MakeTempFileName(), ProjectsFolder + QStringLiteral("QVTempFile.txt"));
    EXPECT_EQ(MakeTempFileName2(), ProjectsFolder + QStringLiteral("QVTempFile2.txt"));
}

TEST_F(FoldersTest, TheStoredTemporaryFolderIsJoinedWithOneSeparator)
{
    // The settings file written next lies directly in this folder, which is where
    // LoadStartupSettings is expected to find it.
    ProjectsFolder = Dir() + QStringLiteral("/Projects/");
    WriteFile(QStringLiteral("Projects/HelpSettings.ini"),
              ("[Settings]\r\nSaveDiagnosticLogs=0\r\nCreateTemporaryFilesInThisFolder=" + Dir() + "/tmp\r\n").toUtf8());
    LoadStartupSettings();
    EXPECT_EQ(TempFolder, Dir() + QStringLiteral("/tmp"));
    EXPECT_FALSE(Si().Enabled());
    EXPECT_EQ(MakeTempFileName(), Dir() + QStringLiteral("/tmp/QVTempFile.txt"));
    // The same file name must result whether or not the folder ends in a separator: "/tmp" gains a
    // slash, "/tmp/" gains none.
    TempFolder = Dir() + QStringLiteral("/tmp/");
    EXPECT_EQ(MakeTempFileName(), Dir() + QStringLiteral("/tmp/QVTempFile.txt"));
    // A closing backslash counts as a separator too, so no slash follows it.
    TempFolder = QStringLiteral("C:\\Temp\\");
    EXPECT_EQ(MakeTempFileName2(), QStringLiteral("C:\\Temp\\QVTempFile2.txt"));
    // None read yet: the system's temporary folder, never the folder the program started from.
    TempFolder.clear();
    EXPECT_EQ(MakeTempFileName(), QDir::tempPath() + QStringLiteral("/QVTempFile.txt"));
    EXPECT_EQ(MakeTempFileName2(), QDir::tempPath() + QStringLiteral("/QVTempFile2.txt"));
}

TEST(TempFileNames, NextTempFileNameCountsUpKeepingTheFolder)
{
    // This test has no fixture to restore the global, so it saves the name itself and puts it back
    // at the end.
    const QString saved = WS_TEMPFILE;
    // A name without a number gets 1, and otherwise the whole number is raised, so 24 becomes 25
    // and not 245. The match is case-sensitive: the lower-case name stays as it is, like the
    // unrelated one.
    const std::pair<const char *, const char *> cases[] = {
        {"/p/QVTempFile.txt", "/p/QVTempFile1.txt"},
        {"/p/QVTempFile2.txt", "/p/QVTempFile3.txt"},
        {"/p/QVTempFile24.txt", "/p/QVTempFile25.txt"},
        {"/p/qvtempfile2.txt", "/p/qvtempfile2.txt"},
        {"/p/Other.txt", "/p/Other.txt"},
        {"QVTempFile3.txt", "QVTempFile4.txt"},
    };
    for (const auto &[from, to] : cases) {
        WS_TEMPFILE = QString::fromLatin1(from);
        NextTempFileName();
        EXPECT_EQ(WS_TEMPFILE, QString::fromLatin1(to)) << from;
    }
    WS_TEMPFILE = saved;
}

TEST_F(FoldersTest, DeleteTempFileDeletesAndIgnoresAMissingFile)
{
    WS_TEMPFILE = PathOf(QStringLiteral("QVTempFile.txt"));
    // Nothing exists at this path yet, so the first call covers the missing file and the second
    // one the real deletion.
    DeleteTempFile();
    WriteFile(QStringLiteral("QVTempFile.txt"), "page");
    DeleteTempFile();
    EXPECT_FALSE(QFile::exists(WS_TEMPFILE));
}

TEST_F(FoldersTest, DeleteFolderRemovesEverything)
{
    WriteFile(QStringLiteral("gone/sub/a.txt"), "a");
    // Directory listings in Qt leave out dot files by default. One left behind would keep the
    // folder from being removed.
    WriteFile(QStringLiteral("gone/.hidden"), "b");
    EXPECT_TRUE(DeleteFolder(PathOf(QStringLiteral("gone"))));
    EXPECT_FALSE(QDir(PathOf(QStringLiteral("gone"))).exists());
    // A folder that does not exist counts as deleted.
    EXPECT_TRUE(DeleteFolder(PathOf(QStringLiteral("never-there"))));
}

TEST(Colours, ColorToHtmlWritesRedFirstAndResolvesSystemColours)
{
    EXPECT_EQ(ColorToHtml(0x0000FF), QStringLiteral("#FF0000"));
    // The number holds blue in the high byte and red in the low one: 0x804020 is blue 80, green
    // 40, red 20, hence #204080.
    EXPECT_EQ(ColorToHtml(0x804020), QStringLiteral("#204080"));
    const QColor window = QApplication::palette().color(QPalette::Base);
    // With 0xFF in the top byte the low byte is a system colour index, not a colour. Index 5
    // resolves to the palette's Base colour, and the unknown index 0xEE gives an empty string.
    EXPECT_EQ(ColorToHtml(0xFF000005), window.name().toUpper());
    EXPECT_EQ(ColorToHtml(0xFF0000EE), QString());
}

TEST(Processes, StartProcessTellsWhetherTheProgramStarted)
{
    qv::test::LogCapture log;
    // Quotes group both the program and an argument containing a space. Zero means that the
    // program was started.
    EXPECT_EQ(StartProcess(QStringLiteral("\"/bin/sh\" -c \"exit 0\"")), 0);
    EXPECT_EQ(StartProcess(QStringLiteral("/no/such/program --x")), -1);
    // The message names the program without its arguments.
    EXPECT_TRUE(log.Contains(QStringLiteral("StartProcess exception: cannot start /no/such/program")));
    EXPECT_EQ(StartProcess(QString()), -1);
}

TEST(LabelWidths, WiderTextsMeasureWiderAndBoldIsNotNarrower)
{
    // Widths depend on the installed font, so they are compared with each other and not with fixed
    // pixel counts. Bold may be equally wide, hence the weaker comparison.
    const int narrow = QVGetLabelWidth(QStringLiteral("ii"));
    const int wide = QVGetLabelWidth(QStringLiteral("WWWWWWWW"));
    EXPECT_GT(wide, narrow);
    EXPECT_GE(QVGetBoldLabelWidth(QStringLiteral("WWWWWWWW")), wide);
}

} // namespace
