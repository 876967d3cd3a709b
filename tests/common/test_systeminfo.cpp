// System information and environment checks.

#include "common/qv_generic.h"

#include "LogCapture.h"
#include "TempDir.h"
#include "platform/system/ProfileIni.h"
#include "platform/system/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QWidget>

using namespace qv;

namespace {

// Goes from version numbers to a name and from that name to the answer whether it is supported.
// The two steps meet only in the text, so changing a name can change the support answer. Version
// 5.2 has no name of its own yet is accepted, while 10.0 gets the same kind of "Unknown" text and
// is refused.
TEST(SystemInfo, WindowsNamesAndWhichAreSupported)
{
    const struct {
        int major, minor;
        const char *name;
        bool supported;
    } cases[] = {
        {4, 0, "Windows 95", false},   {4, 10, "Windows 98", false}, {4, 90, "Windows ME", false},
        {5, 0, "Windows 2000", false}, {5, 1, "Windows XP", true},   {5, 2, "Unknown (Windows 5.2)", true},
        {6, 0, "Vista", true},         {6, 1, "Windows 7", true},    {6, 2, "Windows 8", true},
        {10, 0, "Unknown (Windows 10.0)", false},
    };
    for (const auto &c : cases) {
        const QString name = GetWindowsNameFor(c.major, c.minor);
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        EXPECT_EQ(IsSupportedWindowsName(name), c.supported) << c.name;
    }
    // This system reports itself as a later one, accepted without a message box.
    qv::test::LogCapture log;
    // The reported name must be one that passes the support check above, or a message box would
    // come up.
    EXPECT_EQ(CheckWindowsVersion(), QStringLiteral("Windows 8"));
    EXPECT_TRUE(log.Contains(QStringLiteral("OS=Windows 8")));
}

TEST(SystemInfo, EditingKeys)
{
    // The two lists pin the edges: 220 still counts as an editing key and 221 does not. The values
    // 37 to 40 are refused although they lie between the accepted 8 and 46.
    for (int k : {8, 46, 48, 57, 65, 90, 112, 220})
        EXPECT_TRUE(IsEditingKey(k)) << k;
    for (int k : {221, 32, 9, 37, 38, 39, 40, 13, 0})
        EXPECT_FALSE(IsEditingKey(k)) << k;
}

TEST(SystemInfo, DatabaseVersionAndDisplay)
{
    EXPECT_TRUE(GetADOVersion().startsWith(QLatin1Char('3')));
    EXPECT_GT(GetColorDepth(), 0);
    // These calls give nothing to compare; the test asks only that they return, also when the
    // memory use is logged a second time.
    TrimWorkingSet();
    LogMemoryUsed();
    LogMemoryUsed();
}

class SystemFilesTest : public qv::test::TempDirTest {};

TEST_F(SystemFilesTest, FileTimesDrivesAndReadOnlyFiles)
{
    // A missing path gives an empty text, not an error, whereas a folder has a time just like a
    // file.
    EXPECT_EQ(GetFileDateTimeStr(PathOf(QStringLiteral("missing"))), QString());
    EXPECT_FALSE(GetFileDateTimeStr(Dir()).isEmpty());
    const QString f = WriteFile(QStringLiteral("p.mdb"), "x");
    EXPECT_EQ(GetFileModifiedTime(f).timeSpec(), Qt::UTC);
    // For a missing file the time is invalid, so callers must test isValid before comparing times.
    EXPECT_FALSE(GetFileModifiedTime(PathOf(QStringLiteral("missing"))).isValid());

    EXPECT_FALSE(IsFixedOrNetworkDrive(QString()));
    // Compares the two answers instead of expecting true or false, so it checks only that the case
    // of the drive letter does not matter.
    EXPECT_EQ(IsFixedOrNetworkDrive(QStringLiteral("c:\\x")), IsFixedOrNetworkDrive(QStringLiteral("C:\\x")));
    EXPECT_FALSE(IsFixedOrNetworkDrive(QStringLiteral("\\\\server\\share")));
    EXPECT_TRUE(IsFixedOrNetworkDrive(Dir()));
    // Neither the file nor its folders exist yet; the answer must still come out as for the
    // temporary folder above them, so a target can be checked before it is created.
    EXPECT_TRUE(IsFixedOrNetworkDrive(PathOf(QStringLiteral("not/yet/there.mdb"))));

    EXPECT_FALSE(IsFileReadOnly(f));
    // A missing file counts as read-only, so a false answer also means that the file is there.
    EXPECT_TRUE(IsFileReadOnly(PathOf(QStringLiteral("missing.mdb"))));

    EXPECT_EQ(GetSpecialFolderPath(5), DocumentsFolder());
    // An unknown folder number gives an empty path.
    EXPECT_EQ(GetSpecialFolderPath(9999), QString());
}

TEST_F(SystemFilesTest, RegisterFileTypeWritesTheDesktopEntriesAndTellsWhetherItCanOpen)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With an empty open command only the MIME package is written and the result is false, as
    // nothing can open the type. This call must come first, because the check for the absent
    // desktop entry would fail after the second one.
    EXPECT_FALSE(RegisterFileType(QStringLiteral("QvErr"), QStringLiteral(".ERR"), QStringLiteral("Error list"),
                                  QStringLiteral("quorvane"), QStringLiteral("0"), QString()));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/mime/packages/quorvane-qverr.xml")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/applications/quorvane-qverr.desktop")));
    EXPECT_TRUE(RegisterFileType(QStringLiteral("QvErr"), QStringLiteral(".ERR"), QStringLiteral("Error list"),
                                 QStringLiteral("quorvane"), QStringLiteral("0"), QStringLiteral("\"/opt/q/quorvane\" \"%1\"")));
    const QByteArray entry = ReadFile(data + QStringLiteral("/applications/quorvane-qverr.desktop"));
    // The "%1" of the given command becomes "%f", the desktop entry's own placeholder for a file.
    // The type name is lower-cased for the MIME type, QvErr giving qverr.
    EXPECT_TRUE(entry.contains("Exec=\"/opt/q/quorvane\" \"%f\""));
    EXPECT_TRUE(entry.contains("MimeType=application/x-qverr;"));
}

TEST_F(SystemFilesTest, SaveWindowPlacementWritesTheNormalRectangleAndState)
{
    const QString ini = PathOf(QStringLiteral("HelpSettings.ini"));
    QWidget w;
    w.setGeometry(10, 20, 300, 200);
    w.show();
    // Maximized before saving, so that the stored rectangle can be told from the one on screen: it
    // must still be the normal 300 by 200.
    w.setWindowState(Qt::WindowMaximized);
    SaveWindowPlacement(&w, QStringLiteral("MainWindow"), ini);
    ProfileIni f(ini, IniEncoding::Utf8);
    EXPECT_EQ(f.ReadString(QStringLiteral("MainWindow"), QStringLiteral("Form State"), QString()), QStringLiteral("Maximized"));
    // Differences are compared, which leaves open where the window system places the window. Right
    // is an exclusive edge, as Right minus Left gives 300; QRect::right would make it 299.
    EXPECT_EQ(f.ReadInt(QStringLiteral("MainWindow"), QStringLiteral("Right"), 0) -
                  f.ReadInt(QStringLiteral("MainWindow"), QStringLiteral("Left"), 0),
              300);
    EXPECT_EQ(f.ReadInt(QStringLiteral("MainWindow"), QStringLiteral("Bottom"), 0) -
                  f.ReadInt(QStringLiteral("MainWindow"), QStringLiteral("Top"), 0),
              200);
}

TEST_F(SystemFilesTest, FirstTimeHelpShowsOncePerTopicAndReportsAViewerThatFails)
{
    TIniSettings settings;
    settings.IniFile = PathOf(QStringLiteral("HelpSettings.ini"));
    TIniSettings *saved = kxIni;
    // DisplayFTH works with the global settings object, so it is pointed at a local one and put
    // back at the end.
    kxIni = &settings;
    QList<int> shown;
    bool viewerWorks = true;
    // The opener captures local variables by reference and therefore must be taken out again
    // before the test returns.
    SetHelpOpener([&](const QString &file, int context) {
        EXPECT_TRUE(file.endsWith(QStringLiteral("/Quorvane.chm")));
        shown << context;
        return viewerWorks;
    });
    EXPECT_TRUE(DisplayFTH(QStringLiteral("EditableHeadings"), 10325));
    // The first call opens the topic and stores 1 under its name; the second finds the mark and
    // returns true without calling the opener, so the list keeps one entry.
    EXPECT_TRUE(DisplayFTH(QStringLiteral("EditableHeadings"), 10325));
    EXPECT_EQ(shown, QList<int>{10325});
    EXPECT_EQ(ReadIniInteger(settings.IniFile, QStringLiteral("FirstTimeHelp"), QStringLiteral("EditableHeadings"), 0), 1);

    // A stored 7 counts as shown too, not just the 1 that is written after a display.
    WriteIniInteger(settings.IniFile, QStringLiteral("FirstTimeHelp"), QStringLiteral("Old"), 7);
    EXPECT_TRUE(DisplayFTH(QStringLiteral("Old"), 1));
    EXPECT_EQ(shown.size(), 1);

    viewerWorks = false;
    qv::test::LogCapture log;
    // The topic is new, so the opener is called; its false result becomes a false return and a log
    // line.
    EXPECT_FALSE(DisplayFTH(QStringLiteral("Other"), 2));
    EXPECT_TRUE(log.Contains(QStringLiteral("DisplayFTH exception: the help viewer could not be started")));
    SetHelpOpener({});
    kxIni = saved;
}

} // namespace
