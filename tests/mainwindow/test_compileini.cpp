#include "mainwindow/qv_CommandLine.h"
#include "mainwindow/qv_CompileIni.h"
#include "TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

TEST(CommandLine, ModesAndSwitches)
{
    struct Case {
        QStringList args;
        TCommandLineMode mode;
        QString value;
        bool target, topic, popup, translated, stayOpen, outOfSight;
    } cases[] = {
        {{}, TCommandLineMode::None, {}, false, false, false, false, false, false},
        {{"run.INI"}, TCommandLineMode::IniFile, {}, false, false, false, false, false, false},
        {{"C:/p/Help.MDB"}, TCommandLineMode::Project, {}, false, false, false, false, false, false},
        {{"p.mdb", "-compile=WebSite"}, TCommandLineMode::Project, "website", true, false, false, false, false, true},
        {{"p.mdb", "-compile=website", "-stayopen"}, TCommandLineMode::Project, "website", true, false, false, false,
         true, false},
        {{"p.mdb", "-opentopic=120"}, TCommandLineMode::Project, "120", false, true, false, false, true, false},
        {{"p.mdb", "-opentrtopic=120:Chinese_Simplified"}, TCommandLineMode::Project, "120:Chinese_Simplified", false,
         true, false, true, true, false},
        {{"p.mdb", "-openpopup=7"}, TCommandLineMode::Project, "7", false, false, true, false, true, false},
        // The last switch with a value wins the shared slot.
        {{"p.mdb", "-opentopic=5", "-compile=pdf"}, TCommandLineMode::Project, "pdf", true, false, false, false, true,
         false},
        {{"notes.txt", "other"}, TCommandLineMode::None, {}, false, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        const TCommandLine l = TCommandLine::Parse(c.args);
        const std::string what = c.args.join(u' ').toStdString();
        EXPECT_EQ(l.Mode, c.mode) << what;
        EXPECT_EQ(l.Value, c.value) << what;
        EXPECT_EQ(l.ValueIsTarget, c.target) << what;
        EXPECT_EQ(l.OpenTopic, c.topic) << what;
        EXPECT_EQ(l.OpenPopup, c.popup) << what;
        EXPECT_EQ(l.OpenTranslated, c.translated) << what;
        EXPECT_EQ(l.StayOpen, c.stayOpen) << what;
        EXPECT_EQ(l.KeepOutOfSight, c.outOfSight) << what;
    }
    EXPECT_TRUE(IsCompileTarget(QStringLiteral(" PDF ")));
    EXPECT_FALSE(IsCompileTarget(QStringLiteral("epub")));
}

class CompileIniTest : public qv::test::TempDirTest {
protected:
    QString Write(const QByteArray &text)
    {
        const QString file = Dir() + QStringLiteral("/run.ini");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return file;
    }
};

TEST_F(CompileIniTest, TypedValues)
{
    TCompileIni ini;
    ASSERT_TRUE(ini.Load(Write("[Compile Options]\r\nFormatToCompileTo= PDF \r\nSecondCompile=\r\nThirdCompile=WebSite\r\n"
                               "[Project]\r\nProjectFileName=/data/p.mdb\r\n"
                               "[Translations]\r\nLanguageToLoad=German\r\nCompileTranslation=y\r\n"
                               "[ExcludeTopics]\r\nIntro=Y\r\nOld=N\r\nOther=y\r\n"
                               "[Conditions]\r\nWeb=Y\r\n"
                               "[Variables]\r\nProductName=Quorvane 9\r\nEmpty=\r\n"
                               "[WinHelp Options]\r\nFileName=manual.v2.hlp\r\nCompress=Y\r\nAutomaticBrowseSequence=no\r\n"
                               "[RTF Options]\r\nIncludePageNumbersInFooter=Y\r\n"
                               "[PDF Options]\r\nTitle= The Manual \r\n")));
    EXPECT_EQ(ini.FormatToCompileTo, QStringLiteral("pdf"));
    EXPECT_EQ(ini.Targets, QStringList({QStringLiteral("pdf"), QStringLiteral("website")}));
    EXPECT_TRUE(ini.CloseAfterCompile);
    EXPECT_EQ(ini.ProjectFileName, QStringLiteral("/data/p.mdb"));
    EXPECT_EQ(ini.LanguageToLoad, QStringLiteral("German"));
    EXPECT_EQ(ini.CompileTranslation, TYesNo::No);
    // Only "Y" and "N" act on exclusions: "y" reads as unset and is dropped.
    ASSERT_EQ(ini.ExcludeTopics.size(), 2);
    EXPECT_EQ(ini.ExcludeTopics[0], qMakePair(QStringLiteral("Intro"), TYesNo::Yes));
    EXPECT_EQ(ini.ExcludeTopics[1], qMakePair(QStringLiteral("Old"), TYesNo::No));
    EXPECT_EQ(ini.Conditions.size(), 1);
    ASSERT_EQ(ini.Variables.size(), 1);
    EXPECT_EQ(ini.Variables[0].second, QStringLiteral("Quorvane 9"));
    EXPECT_EQ(ini.WinHelp.FileName, QStringLiteral("manual"));
    EXPECT_EQ(ini.WinHelp.Compress, TYesNo::Yes);
    EXPECT_EQ(ini.WinHelp.AutomaticBrowseSequence, TYesNo::No);
    EXPECT_EQ(ini.WinHelp.AutomaticallySortTheIndex, TYesNo::Unset);
    EXPECT_TRUE(ini.Rtf.PageNumbersOn());
    EXPECT_EQ(ini.Pdf.Title, QStringLiteral("The Manual"));
}

TEST_F(CompileIniTest, DefaultsAndEmptyTargets)
{
    TCompileIni ini;
    ASSERT_TRUE(ini.Load(Write("[Compile Options]\r\nSecondCompile=rtf\r\nCloseAfterCompile=N\r\n")));
    // Without FormatToCompileTo nothing is compiled.
    EXPECT_TRUE(ini.Targets.isEmpty());
    EXPECT_FALSE(ini.CloseAfterCompile);
    EXPECT_FALSE(ini.Rtf.PageNumbersOn());
    EXPECT_FALSE(ini.Load(Dir() + QStringLiteral("/missing.ini")));
    EXPECT_EQ(ParseYesNo(QStringLiteral("")), TYesNo::Unset);
    EXPECT_EQ(ParseYesNo(QStringLiteral("Yes")), TYesNo::No);
    EXPECT_EQ(CutAtFirstDot(QStringLiteral("a.b.c")), QStringLiteral("a"));
}
