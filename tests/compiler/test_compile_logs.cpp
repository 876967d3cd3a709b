// Running the external compilers and filtering their logs.
#include "CompileFixture.h"

#include <QRegularExpression>

using namespace qv;
using namespace qv::test;

namespace {

// Covers what surrounds an external compiler: finding the program, running it, and cleaning the
// log it leaves. The log tests write a raw log, let the dialog rewrite it in place and compare the
// lines after a fixed three-line head. The two filters have different rules, so each has its own
// table of cases. The tests for running and finding a compiler use small shell scripts in place of
// the real programs.
class LogsTest : public CompileTest {
protected:
    void SetUp() override
    {
        CompileTest::SetUp();
        OpenProject();
    }
    // Splitting text that ends in CR LF leaves one empty piece at the end. That piece is checked,
    // as proof of the final line end, and then dropped, so an empty line at the end of the
    // returned list is a real one from the log.
    QStringList Filtered(bool chm, const QByteArray &log)
    {
        const QString file = WriteFile(chm ? "help.err" : "winhelp.err", log);
        chm ? dialog->RemoveWarningsFromCHMErrorLog(file) : dialog->RemoveWarningsFromErrorLog(file);
        QStringList lines = QString::fromUtf8(ReadFile(file)).split("\r\n");
        EXPECT_EQ(lines.value(lines.size() - 1), QString()) << "every line ends with CR LF";
        lines.removeLast();
        return lines;
    }
};

void ExpectHead(const QStringList &lines)
{
    // A failed ASSERT leaves only this helper, and the caller goes on. Its mid(3) copes with that,
    // as it gives an empty list when there are fewer lines.
    ASSERT_GE(lines.size(), 3);
    const QString rule(71, '-');
    EXPECT_EQ(lines[0], rule);
    EXPECT_TRUE(lines[1].startsWith(" Created with Quorvane on ")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], rule);
}

} // namespace

TEST_F(LogsTest, WinHelpLogDropsNoiseAndTheLineAfterIt)
{
    struct Case {
        const char *name;
        QByteArray log;
        QStringList body;
    };
    // In the second case the line after HC3071 is itself noise and starts the skip anew, so "gone"
    // is dropped as well and "kept" is the first to survive. In the last case HC2002 goes alone:
    // "real error" right after it must stay.
    const Case cases[] = {
        {"HC1012 and the line after it", "first\r\nHC1012: Warning\r\ndetail\r\nlast", {"first", "last"}},
        {"two in a row, then one more line", "HC3071 x\r\nHC4012 y\r\ngone\r\nkept\r\n", {"kept"}},
        {"the last line holds HC1012", "a\r\nb HC1012", {"a"}},
        {"blank lines only", "\r\n \r\n\r\n", {}},
        {"mapped messages",
         "The full-text search index cannot be created because neither Phrase nor Hall compression has been selected.\r\n"
         "Table cell borders are not supported.\r\nHC2002: Note: x\r\nreal error",
         {"Full Text Search was not created in this help file. To enable this option plese check the \"Compress\" option on the compile screen.",
          "real error"}},
    };
    for (const Case &c : cases) {
        const QStringList lines = Filtered(false, c.log);
        ExpectHead(lines);
        EXPECT_EQ(lines.mid(3), c.body) << c.name;
    }
}

TEST_F(LogsTest, ChmLogKeepsLocalPathsOfTheFilesNotCompiled)
{
    struct Case {
        const char *name;
        QByteArray log;
        QStringList body;
    };
    // Unlike the other filter, this one keeps empty lines, and it trims blanks, so "  two  "
    // becomes "two". After a failure the heading of the file list and the http entry go, while
    // Windows and Unix paths stay. With LF endings the final line break leaves an empty last line,
    // which is kept.
    const Case cases[] = {
        {"no failure: everything but alias warnings, empty lines too",
         "one\r\n\r\nHHC3015: Warning: An alias has been created to \"a.htm\"\r\n  two  \r\nthree", {"one", "", "two", "three"}},
        {"failure with a list of files",
         "HHC5003: Error: Compilation failed\r\nreason\r\nThe following files were not compiled:\r\nhttp://x/y.htm\r\nC:\\p\\a.htm\r\n/home/a/b.htm",
         {"reason", "C:\\p\\a.htm", "/home/a/b.htm"}},
        {"lines ended by LF alone", "one\nHHC3015: Warning: An alias has been created to \"b\"\ntwo\n", {"one", "two", ""}},
        {"chmcmd's notes on the pages' popup calls go, its other warnings stay",
         "Warning: Found file JavaScript:DisplayHtmlPopup('Help.chm::/pop.htm',-1,-1,250) while scanning a.htm, but couldn't find it on disk\r\n"
         "Warning: Found file javascript:void(0) while scanning b.htm, but couldn't find it on disk\r\n"
         "Warning: Found file Images/gone.png while scanning a.htm, but couldn't find it on disk\r\nWriting CHM Help.chm",
         {"Warning: Found file Images/gone.png while scanning a.htm, but couldn't find it on disk", "Writing CHM Help.chm"}},
    };
    for (const Case &c : cases) {
        const QStringList lines = Filtered(true, c.log);
        ExpectHead(lines);
        EXPECT_EQ(lines.mid(3), c.body) << c.name;
    }
}

TEST_F(LogsTest, AMissingLogIsNotCreatedAndAFailingFilterKeepsTheOldLog)
{
    const QString missing = PathOf("none.err");
    dialog->RemoveWarningsFromCHMErrorLog(missing);
    dialog->RemoveWarningsFromErrorLog(missing);
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A log that cannot be read (here a folder of that name) stays as it is; nothing
    // half-built replaces it and no work file is left behind.
    const QString unreadable = PathOf("folder.err");
    QDir().mkpath(unreadable);
    // Has to exist before the filters run, since it is used to check the messages they log.
    LogCapture log;
    dialog->RemoveWarningsFromErrorLog(unreadable);
    dialog->RemoveWarningsFromCHMErrorLog(unreadable);
    EXPECT_TRUE(QFileInfo(unreadable).isDir());
    // Only files are listed, so the folder does not count, but a leftover work file would.
    EXPECT_EQ(QDir(Dir()).entryList(QDir::Files), QStringList{});
    EXPECT_TRUE(log.Contains("RemoveWarningsFromErrorLog exception: "));
    EXPECT_TRUE(log.Contains("RemoveWarningsFromCHMErrorLog exception: "));
}

TEST_F(LogsTest, RunAndWaitGivesTheExitCodeTheOutputOrMinusOne)
{
    // The script echoes its first argument and the name of its working folder, then exits with 3,
    // so one run shows arguments, folder, output and exit code. Script name and argument both
    // contain a blank; a command line split at blanks would break either.
    const QString script = WriteFile("fake compiler.sh", "#!/bin/sh\necho \"compiling $1 in $(basename \"$PWD\")\"\nexit 3\n");
    QFile(script).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QByteArray output;
    EXPECT_EQ(dialog->RunAndWait(script, {"my project.hhp"}, Dir(), &output), 3);
    EXPECT_EQ(output.trimmed(), "compiling my project.hhp in " + QFileInfo(Dir()).fileName().toUtf8())
        << "one argument with its blank, no shell in between";
    // A program that cannot be started has no exit code, and -1 stands for that.
    EXPECT_EQ(dialog->RunAndWait(PathOf("no such compiler"), {}), -1);
}

TEST_F(LogsTest, TheHtmlHelpCompilerIsLookedUpInItsFolderFirst)
{
    const QString folder = Dir() + "/compilers";
    QDir().mkpath(folder);
    const QString own = folder + "/chmcmd";
    QFile f(own);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is never run here; it only has to exist under the expected name and be executable.
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    host.SetProjectProperty(32, folder);
    EXPECT_EQ(dialog->HtmlHelpCompilerProgram(), own);
    // This folder does not exist, so the search has to go on elsewhere. What it finds depends on
    // the machine, so the test only rules out the earlier program.
    host.SetProjectProperty(32, Dir() + "/elsewhere");
    EXPECT_NE(dialog->HtmlHelpCompilerProgram(), own) << "else the one on PATH, when there is one";
}
