// String, file, shell and colour helpers.

#include "common/qv_generic.h"

#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"
#include "platform/system/Exception.h"
#include "platform/system/Process.h"
#include "platform/system/SystemInfo.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>

using namespace qv;
using qv::test::ScriptedAnswerer;

namespace {

// One row of the replacement table. The name becomes part of the test's name, so GoogleTest needs
// it to be unique and free of spaces and punctuation. The texts are read as UTF-8.
struct ReplaceCase {
    const char *name;
    const char *text;
    const char *search;
    const char *replacement;
    TFindReplaceFlags flags;
    const char *expected;
};

class FindAndReplaceCases : public testing::TestWithParam<ReplaceCase> {};

TEST_P(FindAndReplaceCases, GiveTheExpectedText)
{
    const ReplaceCase &c = GetParam();
    QString text = QString::fromUtf8(c.text);
    // The text is changed in place, so the variable itself is compared afterwards.
    FindAndReplace(text, QString::fromUtf8(c.search), QString::fromUtf8(c.replacement), c.flags);
    EXPECT_EQ(text, QString::fromUtf8(c.expected));
}

// Without flags only the first match is replaced and case is ignored: "a-B-b" becomes "a-x-b". The
// search goes on behind the inserted text, so replacing "a" by "aa" in "aXa" ends with "aaXaa"
// instead of matching its own output forever. For whole words, the start and end of the text and a
// full stop are boundaries, while the "cat" inside "concat" is not a match.
INSTANTIATE_TEST_SUITE_P(
    Helpers, FindAndReplaceCases,
    testing::Values(
        ReplaceCase{"FirstOnlyIgnoringCase", "a-B-b", "b", "x", 0, "a-x-b"},
        ReplaceCase{"AllBackslashesDoubledOnce", "C:\\a\\b\\", "\\", "\\\\", frReplaceAll, "C:\\\\a\\\\b\\\\"},
        ReplaceCase{"ReplacementHoldingTheSearchEnds", "aXa", "a", "aa", frReplaceAll, "aaXaa"},
        ReplaceCase{"EmptySearchChangesNothing", "abc", "", "x", frReplaceAll, "abc"},
        ReplaceCase{"MatchCase", "b-B-b", "B", "x", frMatchCase | frReplaceAll, "b-x-b"},
        ReplaceCase{"AllIgnoringCase", "\u00C9t\u00E9", "\u00E9", "e", frReplaceAll, "ete"},
        ReplaceCase{"WholeWordsOnly", "cat concat cat.", "cat", "dog", frWholeWord | frReplaceAll, "dog concat dog."},
        ReplaceCase{"WholeWordAtTheVeryEnds", "cat", "cat", "dog", frWholeWord, "dog"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Helpers, CharacterHelpers)
{
    EXPECT_EQ(RemoveTrailingBackslash(QStringLiteral("C:\\x\\")), QStringLiteral("C:\\x"));
    EXPECT_EQ(RemoveTrailingBackslash(QStringLiteral("C:\\x")), QStringLiteral("C:\\x"));
    EXPECT_EQ(RemoveTrailingBackslash(QString()), QString());
    // Positions count from 1, which leaves 0 free for "not found": the last dot of "a.b.c" is at
    // 4.
    EXPECT_EQ(LastCharPos(QStringLiteral("a.b.c"), QLatin1Char('.')), 4);
    EXPECT_EQ(LastCharPos(QStringLiteral("abc"), QLatin1Char('.')), 0);
    EXPECT_EQ(CountChar(QStringLiteral("a,b,,c"), QLatin1Char(',')), 3);
    EXPECT_EQ(RemoveChar(QStringLiteral("a-b-c"), QLatin1Char('-')), QStringLiteral("abc"));
    EXPECT_EQ(ReplaceChar(QStringLiteral("a b"), QLatin1Char(' '), QStringLiteral("%20")), QStringLiteral("a%20b"));
    EXPECT_EQ(ReplaceCharByChar(QStringLiteral("a b"), QLatin1Char(' '), QLatin1Char('_')), QStringLiteral("a_b"));
    EXPECT_EQ(LastChar(QStringLiteral("abc")), QStringLiteral("c"));
    EXPECT_EQ(LastChar(QString()), QString());
    QString path = QStringLiteral("a/b/c");
    // The argument is changed as well as returned, so a caller that still needs the slashes must
    // keep a copy.
    EXPECT_EQ(SlashesToBackslashes(path), QStringLiteral("a\\b\\c"));
    EXPECT_EQ(path, QStringLiteral("a\\b\\c"));

    // Besides letters, digits and the underscore, characters between Z and a in the ASCII table
    // pass, such as [ and ^. The brace just after z fails, as do accented letters. An empty text
    // passes, so callers that need content must test for it separately.
    for (const char *yes : {"", "Abc_9", "a[b", "z^`"})
        EXPECT_TRUE(IsAlphaNumeric(QString::fromUtf8(yes))) << yes;
    for (const char *no : {"a b", "a-b", "caf\u00E9", "{"})
        EXPECT_FALSE(IsAlphaNumeric(QString::fromUtf8(no))) << no;
}

TEST(Helpers, HtmlColoursReadBlueGreenRed)
{
    EXPECT_EQ(HtmlToColor(QStringLiteral("#FFFFFF")), 16777215u);
    EXPECT_EQ(HtmlToColor(QStringLiteral("FFFFFF")), 16777215u);
    // White reads the same in either byte order, so this value is the one that shows it: red FF
    // lands in the low byte and blue 00 in the high one.
    EXPECT_EQ(HtmlToColor(QStringLiteral("#FF8000")), 0x0080FFu);
    // Unreadable digits and an empty text both give 0, which is also the value of black, so the
    // result alone cannot tell them apart.
    EXPECT_EQ(HtmlToColor(QStringLiteral("#GG0000")), 0u);
    EXPECT_EQ(HtmlToColor(QString()), 0u);
    EXPECT_EQ(ColorToHtml(HtmlToColor(QStringLiteral("#12AB9F"))), QStringLiteral("#12AB9F"));
}

TEST(Helpers, WideStringHelpers)
{
    // The start and the result both count from 1 over the whole text, not from the start position:
    // searching "xabab" from 3 finds the second "ab" at 4. A start below 1 behaves like 1, and an
    // empty search text gives 0.
    EXPECT_EQ(WidePosFrom(QStringLiteral("ab"), QStringLiteral("xabab"), 1), 2);
    EXPECT_EQ(WidePosFrom(QStringLiteral("ab"), QStringLiteral("xabab"), 3), 4);
    EXPECT_EQ(WidePosFrom(QStringLiteral("ab"), QStringLiteral("xabab"), -5), 2);
    EXPECT_EQ(WidePosFrom(QString(), QStringLiteral("x"), 1), 0);
    EXPECT_EQ(WideCompareTextLocale(QStringLiteral("apple"), QStringLiteral("APPLE")), 0);
    // By character code "B" comes before "a", so -1 shows that the order is alphabetical and not
    // by code.
    EXPECT_EQ(WideCompareTextLocale(QStringLiteral("apple"), QStringLiteral("Banana")), -1);
    // With flags of 0 the comparison does tell upper from lower case.
    EXPECT_NE(WideCompareLocale(QStringLiteral("apple"), QStringLiteral("APPLE"), 0), 0);
    // Error number 2 is ENOENT on POSIX systems.
    EXPECT_EQ(SystemErrorText(2), QStringLiteral("No such file or directory"));
    EXPECT_EQ(GetFullPathW(QStringLiteral("/a/b/../c")), QStringLiteral("/a/c"));
    EXPECT_EQ(GetWindowsUserName(), UserName()) << "the whole name, however long";
    EXPECT_TRUE(GetCurrentFolder().endsWith(QLatin1Char('/')));
}

class FileHelpersTest : public qv::test::TempDirTest {};

TEST_F(FileHelpersTest, ListingSkipsDotEntriesAndComparesTheEnding)
{
    // Each name tests one rule: a differing case, an ending without its dot, a hidden file,
    // another type, and a name that is nothing but the ending.
    for (const char *n : {"a.qvt", "B.QVT", "xqvt", ".hidden.qvt", "q.txt", "qvt"})
        WriteFile(QString::fromLatin1(n), "x");
    // A folder whose name has the ending is listed like a file.
    QDir().mkpath(PathOf(QStringLiteral("sub.qvt")));
    // The old entry must be gone afterwards, as the call replaces the list's content instead of
    // adding to it.
    QStringList list{QStringLiteral("old")};
    ListFilesInFolderWithExtension(Dir() + QStringLiteral("/*.*"), QStringLiteral(".qvt"), list);
    list.sort();
    EXPECT_EQ(list, (QStringList{QStringLiteral("B.QVT"), QStringLiteral("a.qvt"), QStringLiteral("sub.qvt")}));
    // The ending is compared literally and no dot is supplied. Without one, "xqvt" and "qvt" match
    // too.
    ListFilesInFolderWithExtension(Dir() + QStringLiteral("/*.*"), QStringLiteral("qvt"), list);
    list.sort();
    EXPECT_EQ(list, (QStringList{QStringLiteral("B.QVT"), QStringLiteral("a.qvt"), QStringLiteral("qvt"),
                                 QStringLiteral("sub.qvt"), QStringLiteral("xqvt")}));

    qv::test::LogCapture log;
    // Refilled so that the missing folder has something to clear. A caller gets an empty list and
    // a log line, not the previous result.
    list = QStringList{QStringLiteral("old")};
    ListFilesInFolderWithExtension(Dir() + QStringLiteral("/none/*.*"), QStringLiteral(".qvt"), list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(log.Contains(QStringLiteral("ListFilesInFolderWithExtension - Folder does not exist: ")));

    ListFilesByMask(Dir() + QStringLiteral("/*.TXT"), list);
    EXPECT_EQ(list, QStringList{QStringLiteral("q.txt")});
}

TEST_F(FileHelpersTest, SizesCopiesAndTimes)
{
    // A missing file gives -1, which keeps it apart from an empty file with size 0.
    EXPECT_EQ(GetFileSizeBytes(PathOf(QStringLiteral("missing"))), -1);
    EXPECT_EQ(GetFileSizeBytes(WriteFile(QStringLiteral("empty"), QByteArray())), 0);
    const QString src = WriteFile(QStringLiteral("src.bin"), QByteArray(5000, 'z'));
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The source is made a month old so that a copy stamped with the current time would fail the
    // comparison below.
    const QDateTime old = QDateTime::currentDateTime().addDays(-30);
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    f.close();

    qv::test::LogCapture log;
    EXPECT_FALSE(FileCopy(PathOf(QStringLiteral("missing")), PathOf(QStringLiteral("dst"))));
    // A missing source is reported by the return value alone, without a log entry.
    EXPECT_TRUE(log.Lines().isEmpty());
    ASSERT_TRUE(FileCopy(src, PathOf(QStringLiteral("dst.bin"))));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("dst.bin"))), QByteArray(5000, 'z'));
    // Whole seconds are compared, as file systems differ in how finely they store times.
    EXPECT_EQ(QFileInfo(PathOf(QStringLiteral("dst.bin"))).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    // Times come back in steps of two seconds, as in DOS file times, so they can differ from the
    // file's real time by a second.
    EXPECT_EQ(GetFileDate(src).time().second() % 2, 0);
    // Unlike GetFileSizeBytes, which returns -1, this one throws for a missing file, so callers
    // have to catch.
    EXPECT_THROW(GetFileDate(PathOf(QStringLiteral("missing"))), Exception);

    // The target already exists with size 0, so the size of 5000 proves that it was replaced.
    EXPECT_TRUE(CopyFileOverwrite(src, PathOf(QStringLiteral("empty"))));
    EXPECT_EQ(GetFileSizeBytes(PathOf(QStringLiteral("empty"))), 5000);
    EXPECT_TRUE(FolderExists(Dir()));
    EXPECT_FALSE(FolderExists(src));
}

TEST_F(FileHelpersTest, FolderCopyKeepsWhatIsThereAndRenamesTheNewcomer)
{
    WriteFile(QStringLiteral("from/a.txt"), "new");
    WriteFile(QStringLiteral("from/sub/b.txt"), "b");
    WriteFile(QStringLiteral("to/a.txt"), "old");
    // The folders are merged. A file whose name is taken arrives under a numbered name, here "a
    // (2).txt", and the existing one keeps its content.
    WinCopyThisFolder(PathOf(QStringLiteral("from")), PathOf(QStringLiteral("to")));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("to/a.txt"))), QByteArray("old"));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("to/a (2).txt"))), QByteArray("new"));
    EXPECT_EQ(ReadFile(PathOf(QStringLiteral("to/sub/b.txt"))), QByteArray("b"));
    // A missing source must not leave an empty target folder behind.
    WinCopyThisFolder(PathOf(QStringLiteral("nowhere")), PathOf(QStringLiteral("to2")));
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("to2"))));
    // Into itself: refused rather than copied without end.
    qv::test::LogCapture log;
    WinCopyThisFolder(PathOf(QStringLiteral("from")), PathOf(QStringLiteral("from/sub/deeper")));
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("from/sub/deeper"))));
    // The refusal is logged and does not reach the caller as an exception.
    EXPECT_TRUE(log.Contains(QStringLiteral("WinCopyThisFolder exception: ")));
}

TEST_F(FileHelpersTest, ExecuteFileReportsWhatCouldNotStart)
{
    const QString missing = PathOf(QStringLiteral("gone.hlp"));
    // One box is queued for two failing calls on this file: the first passes false as the last
    // argument and shows it, the second passes true and only returns the code.
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("File was not found.\r\n") + missing, IDOK,
                                         QStringLiteral("Win Exe Error"));
    EXPECT_EQ(ExecuteFile(nullptr, missing, {}, QString(), 1, false), 2);
    EXPECT_EQ(ExecuteFile(nullptr, missing, {}, QString(), 1, true), 2);
    // Code 3 stands for a missing folder and 2 for a missing file, as in the Windows error
    // numbers.
    EXPECT_EQ(ExecuteFile(nullptr, PathOf(QStringLiteral("nodir/x.hlp")), {}, QString(), 1, true), 3);

    QStringList opened;
    // The hook receives the open requests in place of the desktop. It captures a local list by
    // reference, so it has to be removed before this test returns.
    SetShellOpenHook([&](const QString &f) {
        opened << f;
        return true;
    });
    const QString doc = WriteFile(QStringLiteral("doc.chm"), "x");
    // As with the Windows shell call, results above 32 mean success and lower ones are error
    // codes.
    EXPECT_GT(ExecuteFile(nullptr, doc, {}, QString(), 1, false), 32);
    EXPECT_TRUE(ShellOpen(doc, nullptr));
    EXPECT_EQ(opened, (QStringList{doc, doc}));
    SetShellOpenHook({});
    EXPECT_EQ(ExecuteErrorText(20, QString()),
              QStringLiteral("Dynamic-link library (DLL) file was invalid.  One of the DLLs required to run this "
                             "application was corrupt."));
}

TEST(Helpers, PaperSizesByTheirWindowsCodes)
{
    // Printer() is shared, so the size set by one call is still in force for the next. The last
    // check relies on this: A4 must survive the unknown code.
    SetPrinterPaperSize(5);
    EXPECT_EQ(Printer().pageLayout().pageSize().id(), QPageSize::Legal);
    SetPrinterPaperSize(9);
    EXPECT_EQ(Printer().pageLayout().pageSize().id(), QPageSize::A4);
    qv::test::LogCapture log;
    SetPrinterPaperSize(4242);
    EXPECT_EQ(Printer().pageLayout().pageSize().id(), QPageSize::A4) << "an unknown code changes nothing";
    EXPECT_TRUE(log.Contains(QStringLiteral("SetPrinterPaperSize: unknown paper size 4242")));
}

TEST_F(FileHelpersTest, AssociationsOfMissingDocumentsAreNotFound)
{
    // The error comes back as text in place of a path, so callers must compare the result before
    // using it.
    EXPECT_EQ(FindAssociatedExecutable(PathOf(QStringLiteral("none.doc"))), QStringLiteral("ERROR_FILE_NOT_FOUND"));
    // For a file that does not exist the path is returned as given.
    EXPECT_EQ(GetShortPath(PathOf(QStringLiteral("Long Name.txt"))), PathOf(QStringLiteral("Long Name.txt")));
}

TEST(Helpers, PickWebColorTakesTheChosenColourAndKeepsTheOldOnCancel)
{
    // The answer is queued before the call because the dialog runs inside it. The cast is valid
    // only for the class named here. The current colour must already be selected when the dialog
    // opens.
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("QColorDialog"), [](QDialog &d) {
        auto &c = static_cast<QColorDialog &>(d);
        EXPECT_EQ(c.currentColor().name().toUpper(), QStringLiteral("#112233"));
        c.setCurrentColor(QColor(255, 128, 0));
        return int(mrOk);
    });
    EXPECT_EQ(PickWebColor(QStringLiteral("#112233")), QStringLiteral("#FF8000"));
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("QColorDialog"), [](QDialog &) { return int(mrCancel); });
    // Cancelling returns the caller's own text, so the short form is not expanded to six digits.
    EXPECT_EQ(PickWebColor(QStringLiteral("#abc")), QStringLiteral("#abc"));
}

} // namespace
