// HTML Help sources: compiled files made by chmcmd unpacked and checked against chmlib's own
// extractor, the viewer form, and the contents and index readers on a template project.

#include "ImportFixture.h"
#include "MakeChm.h"
#include "LogCapture.h"
#include "RequireTool.h"
#include "ScriptedAnswerer.h"
#include "import/qv_ChmExtract.h"
#include "import/qv_HhcReader.h"
#include "import/qv_HhkReader.h"
#include "import/qv_ImportHtmlHelpDecompile.h"
#include "import/qv_ImportHtmlHelpSource.h"
#include "platform/chm/Chm.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include <map>
#include <tuple>

using namespace qv;
using qv::test::ImportTest;
using qv::test::LogCapture;
using qv::test::TempDirTest;

namespace {

using qv::test::Files;
using qv::test::MakeChm;

// An unreadable path gives the hash of no bytes, since reading an unopened QFile returns an empty
// array. Two missing files would therefore compare equal, so a caller needs its own check that the
// file exists.
QByteArray Sha(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A missing file reads as empty here too. That is why the test of empty.htm asks isFile() as well
// as the size.
QByteArray Bytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Paths of the files below folder, relative to it, sorted.
QStringList FilesBelow(const QString &folder)
{
    QStringList out;
    // Hidden files are listed so that an unpacked name beginning with a dot still counts. Folders
    // themselves are not returned, so an empty folder goes unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, and the callers compare whole lists, so the paths must be
    // sorted first.
    out.sort();
    return out;
}

// Keeps the order of the paths it is given, unlike FilesBelow, because the callers check the order
// in which files were unpacked.
QStringList Relative(const QString &folder, const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths)
        out << QDir(folder).relativeFilePath(p);
    return out;
}

// The result points into the caller's vector and holds only while that vector is unchanged. It is
// null when no node has exactly this path.
const TChmNode *NodeAt(const std::vector<TChmNode> &nodes, const QString &path)
{
    for (const TChmNode &n : nodes)
        if (n.Path == path)
            return &n;
    return nullptr;
}

class ChmExtractTest : public TempDirTest {
protected:
    // Each file stands for one case: a page at the top, a file in a folder whose 1234 bytes need a
    // thousands separator in the caption, a name whose "(2)" resembles a size suffix, and a stream
    // with no bytes. Several tests expect these exact names and sizes.
    Files Small()
    {
        return {{QStringLiteral("index.htm"), "<html><body>Hi</body></html>"},
                {QStringLiteral("images/logo.gif"), QByteArray(1234, 'G')},
                {QStringLiteral("notes (2).htm"), "<p>two</p>"},
                {QStringLiteral("empty.htm"), QByteArray()}};
    }
};

} // namespace

TEST_F(ChmExtractTest, UnpacksStreamsInTreeOrderAndLeavesTheSystemStreams)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    const QString chm = MakeChm(PathOf("src"), QStringLiteral("small"), Small(), QStringLiteral("Full-text search=Yes"));
    // Hashed before Load, so the comparison at the end of the test covers both loading and
    // extracting.
    const QByteArray before = Sha(chm);
    TChmExtractor x;
    ASSERT_TRUE(x.Load(chm)) << x.Error().toStdString();
    const std::vector<TChmNode> &nodes = x.Nodes();
    ASSERT_TRUE(NodeAt(nodes, "#SYSTEM") && NodeAt(nodes, "$FIftiMain")) << "the tree shows the system streams";
    const TChmNode *images = NodeAt(nodes, "images"), *logo = NodeAt(nodes, "images/logo.gif");
    ASSERT_TRUE(images && logo);
    EXPECT_EQ(ChmNodeCaption(*images), "images");
    EXPECT_EQ(images->Type, kChmStorage);
    EXPECT_EQ(ChmNodeCaption(*logo), "logo.gif (1,234)");
    EXPECT_EQ(nodes[size_t(logo->Parent)].Path, "images");
    // Parent is an index into the same vector, with -1 for a node at the top. Because it is
    // smaller than the node's own index, one forward pass can attach each node to a parent it has
    // already met.
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_LT(nodes[i].Parent, int(i)) << "a parent comes before its children";

    const QString out = PathOf("Projects/~decompiled001");
    QStringList status;
    const QStringList files = Relative(out, x.Extract(out, [&](const QString &s) { status << s; }));
    // Tree order: exactly the streams that are not system streams, in node order.
    QStringList expected;
    // The expected list is taken from the loaded tree, so files the compiler adds by itself do not
    // upset the comparison. Storage nodes are skipped because a folder is not reported as a file.
    // The loop over the four names below then guards against a tree that lost a source file.
    for (const TChmNode &n : nodes)
        if (n.Type == kChmStream && !n.Path.startsWith('#') && !n.Path.startsWith('$'))
            expected << n.Path;
    EXPECT_EQ(files, expected);
    for (const char *name : {"index.htm", "images/logo.gif", "notes (2).htm", "empty.htm"})
        EXPECT_TRUE(files.contains(QLatin1String(name))) << name;
    EXPECT_EQ(Bytes(out + "/notes (2).htm"), QByteArray("<p>two</p>"));
    // The existence check matters for a stream of no bytes, because QFileInfo also reports size 0
    // for a file that is missing.
    EXPECT_TRUE(QFileInfo(out + "/empty.htm").isFile());
    EXPECT_EQ(QFileInfo(out + "/empty.htm").size(), 0);
    for (const QString &f : FilesBelow(out))
        EXPECT_FALSE(f.startsWith('#') || f.startsWith('$')) << f.toStdString();
    EXPECT_TRUE(status.contains("De-compiling: images/logo.gif"));
    EXPECT_EQ(Sha(chm), before) << "the author's file is never changed";
}

TEST_F(ChmExtractTest, ThousandPagesByteForByteAsChmlibExtractsThem)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    QV_REQUIRE_TOOL(extract, "extract_chmLib", "libchm-bin");
    Files pages;
    // Numbers are padded to four digits, so page 7 is Page0007.htm. The run of "x" is i % 37 long,
    // from 0 to 36 characters, so page lengths vary and a wrong offset or length would show in the
    // byte comparison.
    for (int i = 1; i <= 1000; ++i)
        pages[QStringLiteral("Page%1.htm").arg(i, 4, 10, QLatin1Char('0'))] =
            QStringLiteral("<html><body><p>Page %1 %2</p></body></html>").arg(i).arg(QString(i % 37, 'x')).toUtf8();
    // The length is given because the data holds zero bytes. Without it the array would end before
    // the first of them, after 7 bytes instead of 10.
    pages[QStringLiteral("images/logo.gif")] = QByteArray("GIF89a\x01\x00\x01\x00", 10);
    const QString chm = MakeChm(PathOf("big"), QStringLiteral("big"), pages);
    TChmExtractor x;
    ASSERT_TRUE(x.Load(chm));
    const QString out = PathOf("ours");
    const QStringList files = x.Extract(out);
    // Extract returns paths with their folder, hence the slash in the pattern. The four digits
    // match just the numbered pages, not the gif or files added by the compiler.
    EXPECT_EQ(files.filter(QRegularExpression("/Page\\d{4}\\.htm$")).size(), 1000);

    // chmlib's extractor of the same (repaired) file: every file it writes but the system
    // streams, with the same bytes.
    const QString repaired = PathOf("repaired.chm");
    // The repair runs on a copy, so the file our own extractor has read stays as MakeChm left it.
    ASSERT_TRUE(QFile::copy(chm, repaired));
    RepairChmHeader(repaired);
    const QString theirs = PathOf("theirs");
    QProcess p;
    p.start(extract, {repaired, theirs});
    // Two minutes are allowed, because the default wait of QProcess is 30 seconds and a thousand
    // files on a slow machine may need longer.
    ASSERT_TRUE(p.waitForFinished(120000));
    QStringList expected;
    for (const QString &f : FilesBelow(theirs))
        if (!f.startsWith('#') && !f.startsWith('$'))
            expected << f;
    // The lists of names are compared before the bytes, so a file that one side lacks is reported
    // as a name and not as a difference in content.
    EXPECT_EQ(FilesBelow(out), expected);
    // ASSERT stops at the first file that differs, where EXPECT could print a thousand failures
    // from one cause.
    for (const QString &f : expected)
        ASSERT_EQ(Bytes(out + '/' + f), Bytes(theirs + '/' + f)) << f.toStdString();
}

TEST_F(ChmExtractTest, NamesLeadingOutsideTheFolderAreWrittenNowhere)
{
    struct Case {
        const char *entry;
        bool extracted;
    } cases[] = {{"/../x.htm", false}, {"//etc/x", false}, {"/a/../../x", false}, {"/C:x", false}, {"/ok/x.htm", true}};
    QList<ChmEntry> entries;
    for (const Case &c : cases)
        entries.append({QLatin1String(c.entry), 3, false});
    // BuildTree and Unpack are called without a .chm, so names that a compiler would not write can
    // be tried. The reader passed to Unpack returns the same three bytes for whichever node it is
    // asked for.
    const std::vector<TChmNode> nodes = TChmExtractor::BuildTree(entries);
    // The target lies one level below "deep", so a name that climbs one step, such as ../x.htm,
    // would land in "deep", where the listing below would find it.
    const QString out = PathOf("deep/out");
    LogCapture log;
    const QStringList files =
        Relative(out, TChmExtractor::Unpack(nodes, out, [](const TChmNode &) { return QByteArray("abc"); }, {}));
    EXPECT_EQ(files, QStringList{"ok/x.htm"});
    EXPECT_EQ(FilesBelow(PathOf("deep")), QStringList{"out/ok/x.htm"}) << "nothing beside or above the folder";
    EXPECT_FALSE(QFileInfo::exists(PathOf("deep/x.htm")));
    EXPECT_FALSE(QFileInfo::exists(PathOf("x")));
    EXPECT_TRUE(log.Contains("Not unpacked, the name leads outside the folder: ../x.htm"));
    EXPECT_TRUE(log.Contains("Not unpacked, the name leads outside the folder: C:x"));
}

TEST_F(ChmExtractTest, DamagedFilesGiveAnEmptyTreeAndNoFile)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    const QString chm = MakeChm(PathOf("src"), QStringLiteral("small"), Small());
    const QByteArray whole = Bytes(chm);
    QByteArray noise(20000, '\0');
    // The noise comes from a formula, so each run tests the same bytes. 251 is prime, so the
    // pattern repeats after 251 bytes, and the first byte is 13, which means the data does not
    // begin with the "ITSF" signature.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    // The damage goes from plain to subtle: two thirds missing, the last 16 bytes missing, 96
    // bytes of header alone, noise, nothing at all, and a correct signature followed by noise. The
    // last one gets past a check that looks at the signature and nothing more.
    const std::pair<const char *, QByteArray> damaged[] = {
        {"truncated.chm", whole.left(whole.size() / 3)}, {"cut.chm", whole.left(whole.size() - 16)},
        {"header.chm", whole.left(0x60)},
        {"random.chm", noise}, {"empty.chm", QByteArray()}, {"itsf.chm", QByteArray("ITSF") + noise}};
    for (const auto &[name, bytes] : damaged) {
        const QString path = WriteFile(QLatin1String(name), bytes);
        TChmExtractor x;
        // The result is not checked here, because the test is about what follows: after a load of
        // a damaged file, Nodes() is empty and Extract returns an empty list instead of failing.
        x.Load(path);
        const QString out = PathOf(QStringLiteral("out-") + name);
        const QStringList files = x.Extract(out);
        EXPECT_TRUE(x.Nodes().empty()) << name;
        EXPECT_TRUE(files.isEmpty()) << name;
    }
    TChmExtractor missing;
    EXPECT_FALSE(missing.Load(PathOf("nothing.chm")));
    EXPECT_TRUE(missing.Nodes().empty());
}

// A directory chunk that names itself as the next one: refused as a damaged file, at once.
TEST_F(ChmExtractTest, DirectoryChunkNamingItselfIsRefused)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    const QString chm = MakeChm(PathOf("src"), QStringLiteral("small"), Small());
    ASSERT_TRUE(qv::test::MakeDirectorySelfLoop(chm));
    TChmExtractor x;
    EXPECT_FALSE(x.Load(chm));
    EXPECT_FALSE(x.Error().isEmpty());
    EXPECT_TRUE(x.Nodes().empty());
    EXPECT_TRUE(x.Extract(PathOf("out")).isEmpty());
    // The braces are needed. Written as ChmFile(chm), the statement would declare a new variable
    // named chm and would not open the file.
    EXPECT_THROW(ChmFile{chm}, ChmError) << "no reader of the file walks the chain";
}

// LZX knows windows of 32 KB to 2 MB; chmlib's decoder has no state for any other and its
// first compressed read wrote through a null pointer, ending the program on a damaged file.
TEST_F(ChmExtractTest, AnLzxWindowOutsideWhatLzxKnowsIsRefused)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    // Sizes in bytes are the units times 32768: 2 gives 64 KB, 128 gives 4 MB and 0x8000 gives 1
    // GB. The largest window LZX knows, 2 MB, would be 64 units, so the second case lies one
    // doubling above the limit.
    struct Case {
        const char *name;
        quint32 window, reset; // in 32 KB units
        bool readable;
    } cases[] = {
        {"64k.chm", 2, 2, true},     // what compilers write
        {"4m.chm", 128, 64, false},  // lowest bit 22
        {"1g.chm", 0x8000, 0x4000, false},   // lowest bit 30
    };
    for (const Case &c : cases) {
        const QString chm = MakeChm(PathOf(QStringLiteral("src-") + c.name), QStringLiteral("small"), Small());
        ASSERT_TRUE(qv::test::SetLzxWindow(chm, c.window, c.reset)) << c.name;
        TChmExtractor x;
        // One column decides three results that must agree: a readable file loads, leaves no error
        // text and yields files, while a refused one does the opposite in all three.
        EXPECT_EQ(x.Load(chm), c.readable) << c.name;
        EXPECT_EQ(x.Error().isEmpty(), c.readable) << c.name;
        EXPECT_EQ(x.Extract(PathOf(QStringLiteral("out-") + c.name)).isEmpty(), !c.readable) << c.name;
        if (!c.readable) {
            EXPECT_THROW(ChmFile{chm}, ChmError) << c.name;
        }
    }
}

// Entries whose names lead outside the folder are left out, and counted with their names.
TEST_F(ChmExtractTest, EntriesLeftOutAreNamed)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    Files files = Small();
    files[QStringLiteral("up/one.htm")] = "<p>one</p>";
    files[QStringLiteral("up/two.htm")] = "<p>two</p>";
    const QString chm = MakeChm(PathOf("src"), QStringLiteral("small"), files);
    // Another writer's names: "/../one.htm" where chmcmd wrote "/up/one.htm" (same length).
    QByteArray bytes = Bytes(chm);
    // Shows that the folder name stands as plain bytes in the compiled file. If it did not, the
    // replacement below would change nothing and the test would be run on an ordinary file.
    ASSERT_GT(bytes.count("/up/"), 0);
    // Both strings are four bytes long, so the name lengths and offsets recorded in the file's
    // directory still fit after the change.
    bytes.replace("/up/", "/../");
    WriteFile(QStringLiteral("dots.chm"), bytes);
    TChmExtractor x;
    ASSERT_TRUE(x.Load(PathOf("dots.chm"))) << x.Error().toStdString();
    const QStringList written = Relative(PathOf("out"), x.Extract(PathOf("out")));
    EXPECT_TRUE(written.contains("index.htm"));
    EXPECT_EQ(x.LeftOut(), (QStringList{"../one.htm", "../two.htm"}));
    EXPECT_FALSE(QFileInfo::exists(PathOf("one.htm")));
    // The same extractor is used again on the unchanged file. LeftOut describes the latest
    // extraction, so the two names from the run before must be gone.
    x.Load(chm);
    x.Extract(PathOf("out2"));
    EXPECT_TRUE(x.LeftOut().isEmpty());
}

TEST(ChmHexDump, RowsOffsetsAndPrintableBytes)
{
    QByteArray data;
    // Bytes 0 to 15 are the letters A to P and fill the first row. Bytes 16 and 17 are the control
    // codes 29 and 30, on either side of the limit for showing a dot, and 18 and 19 are S and T.
    for (int i = 0; i < 20; ++i)
        data.append(char(i == 16 ? 29 : i == 17 ? 30 : 'A' + i));
    // Rows hold 16 bytes and the count rounds up: 20 bytes give 2 rows, 16 give 1 and none give 0.
    ASSERT_EQ(HexDumpRowCount(data), 2);
    EXPECT_EQ(HexDumpRowCount(QByteArray()), 0);
    EXPECT_EQ(HexDumpRowCount(QByteArray(16, 'x')), 1);
    const THexRow first = HexDumpRow(data, 0), second = HexDumpRow(data, 1);
    EXPECT_EQ(first.Offset, "000000");
    // A second space follows the 4th, 8th and 12th byte, but not the 16th. A short row is not
    // padded, so the second row ends right after the double space behind its fourth byte.
    EXPECT_EQ(first.Hex, "41 42 43 44  45 46 47 48  49 4A 4B 4C  4D 4E 4F 50 ");
    EXPECT_EQ(second.Offset, "000010");
    EXPECT_EQ(second.Hex, "1D 1E 53 54  ");
    EXPECT_EQ(second.Ascii, QString(".") + QChar(30) + "ST") << "29 shows a dot, 30 itself";
}

TEST(ChmCaptions, OnlyTheSizeSuffixIsTakenOff)
{
    // One bracketed number at the end is removed, so "notes (2) (10)" keeps its "(2)". The
    // function cannot tell a size from a number that belongs to the name, and a bare "old (2)"
    // becomes "old". It should therefore be given captions of streams or names without such an
    // ending.
    const std::pair<const char *, const char *> cases[] = {
        {"logo.gif (1,234)", "logo.gif"}, {"notes (2) (10)", "notes (2)"}, {"images", "images"}, {"old (2)", "old"}};
    for (const auto &[caption, name] : cases)
        EXPECT_EQ(ChmCaptionName(caption), name) << caption;
    TChmNode stream{"notes (2)", "/notes (2)", 1234567, kChmStream, -1, "notes (2)"};
    EXPECT_EQ(ChmNodeCaption(stream), "notes (2) (1,234,567)");
    // Going to a caption and back returns the name, even though the name itself ends in a
    // bracketed number.
    EXPECT_EQ(ChmCaptionName(ChmNodeCaption(stream)), "notes (2)");
}

TEST(ChmTempFiles, PrivateFolderEmptiedOfFilesOnly)
{
    TTempFiles t;
    ASSERT_FALSE(t.Folder().isEmpty());
    EXPECT_NE(t.Folder(), QDir::tempPath() + "/~chmview/");
    // Other users of the machine may neither read nor write the folder, since what is unpacked
    // there can be private.
    EXPECT_EQ(QFileInfo(t.Folder()).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
    // The temporary QFile closes at the end of the statement, so an empty, closed file is waiting
    // for DeleteAll.
    QFile(t.Folder() + "a.txt").open(QIODevice::WriteOnly);
    QDir().mkpath(t.Folder() + "sub");
    t.DeleteAll();
    EXPECT_FALSE(QFileInfo::exists(t.Folder() + "a.txt"));
    EXPECT_TRUE(QFileInfo(t.Folder() + "sub").isDir());
}

TEST_F(ChmExtractTest, ViewerShowsTheTreeUnpacksAndKeepsOnePageVisible)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    const QString chm = MakeChm(PathOf("src"), QStringLiteral("small"), Small());
    TfrmImportHtmlHelpDecompile f;
    // Set before loading so that whatever the form unpacks lands in the test's own folder.
    f.UnpackFolder = PathOf("unpacked");
    f.fldChmFile->setText(chm);
    f.btnLoadChmClick();
    EXPECT_TRUE(f.windowTitle().startsWith("HH File Viewer - "));
    QTreeWidgetItem *images = nullptr;
    for (int i = 0; i < f.TreeView1->topLevelItemCount(); ++i)
        if (f.TreeView1->topLevelItem(i)->text(0) == "images")
            images = f.TreeView1->topLevelItem(i);
    ASSERT_TRUE(images);
    EXPECT_EQ(images->data(0, Qt::UserRole + 1).toInt(), 1);
    ASSERT_EQ(images->childCount(), 1);
    EXPECT_EQ(images->child(0)->text(0), "logo.gif (1,234)");
    EXPECT_EQ(images->child(0)->data(0, Qt::UserRole + 1).toInt(), 5);
    f.btnTraverseTreeClick();
    // The memo holds one full path per line, so the paths can be looked up as whole lines and not
    // as parts of a longer one.
    const QStringList listed = f.Memo1->toPlainText().split('\n');
    EXPECT_TRUE(listed.contains(PathOf("unpacked/images/logo.gif")));
    EXPECT_TRUE(listed.contains(PathOf("unpacked/index.htm")));

    // The toggles: either page may go, never both.
    EXPECT_TRUE(f.FormattedToolButton->isChecked() && f.HexDumpToolButton->isChecked());
    // Both pages start visible. Hiding the formatted page works and also clears its menu item.
    // Hiding the hex page is then refused because it is the last one. Once the menu has brought
    // the formatted page back, the same click on the hex button succeeds.
    f.FormattedToolButtonClick();
    EXPECT_FALSE(f.PageControl1->isTabVisible(0));
    EXPECT_FALSE(f.mmFormatted->isChecked());
    f.HexDumpToolButtonClick();
    EXPECT_TRUE(f.PageControl1->isTabVisible(1)) << "hiding the last page is refused";
    EXPECT_TRUE(f.HexDumpToolButton->isChecked());
    f.mmFormatted->trigger();
    EXPECT_TRUE(f.PageControl1->isTabVisible(0));
    f.HexDumpToolButtonClick();
    EXPECT_FALSE(f.PageControl1->isTabVisible(1));
    EXPECT_TRUE(f.WebBrowser1->document()->isEmpty()) << "nothing loads the formatted pane";

    // Shown as a person sees it, when asked for a picture.
    const QString shot = qEnvironmentVariable("QV_SCREENSHOT");
    if (!shot.isEmpty()) {
        // The steps above left the hex page hidden, so it is switched on again for the picture.
        f.mmHexDump->trigger();
        f.TreeView1->expandAll();
        f.show();
        // Lets the form handle its pending show and paint events before it is grabbed.
        ProcessMessages();
        f.grab().save(shot);
    }
}

TEST_F(ChmExtractTest, ViewerOpensAFileFromItsOwnMenu)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    const QString chm = MakeChm(PathOf("src"), QStringLiteral("small"), Small());
    TfrmImportHtmlHelpDecompile f;
    auto &answers = qv::test::ScriptedAnswerer::Global();
    // The answer must be queued before the action runs, because the dialog opens and is answered
    // inside trigger(). The cast relies on the dialog being a QFileDialog.
    answers.ExpectDialog(QStringLiteral("GetOpenFileName"), [chm](QDialog &d) {
        static_cast<QFileDialog &>(d).selectFile(chm);
        return int(mrOk);
    });
    f.mmOpen->trigger();
    answers.VerifyAllUsed();
    EXPECT_EQ(f.fldChmFile->text(), chm);
    EXPECT_EQ(f.windowTitle(), "HH File Viewer - " + chm);
    // The four sources alone make four items at the top level: three pages and the images folder.
    EXPECT_GT(f.TreeView1->topLevelItemCount(), 3);
    // Cancelled: the tree stays.
    answers.ExpectDialog(QStringLiteral("GetOpenFileName"), [](QDialog &) { return int(mrCancel); });
    f.ToolButton1->click();
    // Proves that the button did open the dialog. Without this check a button that does nothing
    // would also leave the tree as it was.
    answers.VerifyAllUsed();
    EXPECT_GT(f.TreeView1->topLevelItemCount(), 3);
}

// ---- the contents reader ----

namespace {

// Fixture for the contents and index readers. It opens a template project, reached through dm, and
// points source at proj/x.hhp. A test writes x.hhc or x.hhk beside that name, runs a reader and
// checks the tables by query. THhkReader links keywords to pages that are already there, so a test
// of links runs THhcReader first.
class SitemapTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use dm
        // without checking it.
        ASSERT_TRUE(Open(MakeProject()));
        // Just the path is set and no .hhp is written here. The readers find x.hhc and x.hhk by
        // the same base name in the same folder.
        source.HhpFile = PathOf("proj/x.hhp");
        QDir().mkpath(PathOf("proj"));
    }
    void Hhc(const QString &body) { WriteFile("proj/x.hhc", Sitemap(body)); }
    void Hhk(const QString &body) { WriteFile("proj/x.hhk", Sitemap(body)); }
    // The body is placed inside one open list, which is closed after it. A body can therefore end
    // that list with "</UL>" and open another, and the closing tag here then ends the second.
    static QByteArray Sitemap(const QString &body)
    {
        return ("<HTML><HEAD></HEAD><BODY>\n<OBJECT type=\"text/site properties\">\n</OBJECT>\n<UL>\n" + body + "\n</UL>\n</BODY></HTML>\n").toUtf8();
    }
    // Without a file the Local line is left out, which makes a bare heading. The name goes in
    // unescaped, so a test that wants an ampersand writes the entity itself.
    static QString Entry(const QString &name, const QString &local = {})
    {
        QString s = "<LI> <OBJECT type=\"text/sitemap\">\n  <param name=\"Name\" value=\"" + name + "\">\n";
        if (!local.isEmpty())
            s += "  <param name=\"Local\" value=\"" + local + "\">\n";
        return s + "  </OBJECT>\n";
    }
    // Title:type:image:parent title, in Sequence order, for the imported pages.
    QString Tree()
    {
        // Pages that were in the project before the import are moved to sequence 40000 and up, so
        // the limit leaves the imported ones. The left join keeps pages at the top level, whose
        // missing parent is shown as "-".
        return Column("select t.Title||':'||t.PageType||':'||t.ImageIndex||':'||coalesce(p.Title,'-') from Topics t "
                      "left join Topics p on p.ID = t.ParentID where t.Sequence < 40000 order by t.Sequence");
    }
    THtmlHelpSource source;
};

} // namespace

TEST_F(SitemapTest, ListsNestHeadingsAndJoinedListsAreSiblings)
{
    Hhc(Entry("Book") + "<UL>\n" + Entry("Inside", "in.htm") + Entry("Deeper", "deep.htm") + "<UL>\n" +
        Entry("Leaf", "leaf.htm") + "</UL>\n" + "</UL>\n" + Entry("Last of first", "l1.htm") + "</UL>\n<UL>\n" +
        Entry("First of second", "f2.htm"));
    ASSERT_TRUE(THhcReader(*dm, source).Read());
    // An entry with a nested list becomes a heading, type H with image 1, even when it names a
    // file, as "Deeper" does. An entry without one is a page, T with image 9. "First of second"
    // comes from a second list at the top and has no parent, like the entries of the first list.
    EXPECT_EQ(Tree(), "Book:H:1:-,Inside:T:9:Book,Deeper:H:1:Book,Leaf:T:9:Deeper,Last of first:T:9:-,"
                      "First of second:T:9:-");
}

TEST_F(SitemapTest, TagsSharingTheirLineStillJoinLists)
{
    // "</UL></UL>" on one line has to count as two closings, for the child list and for the first
    // list. If it counted once, B would end up below A.
    Hhc(Entry("A", "a.htm") + "<UL>" + Entry("Child", "c.htm") + "</UL></UL>\n<UL>" + Entry("B", "b.htm"));
    ASSERT_TRUE(THhcReader(*dm, source).Read());
    EXPECT_EQ(Tree(), "A:H:1:-,Child:T:9:A,B:T:9:-");
}

// Writers that open the first list on the line of "<BODY>" or of the first entry: nothing is
// lost, in the contents and in the index alike.
TEST_F(SitemapTest, FirstListOpenedOnASharedLine)
{
    const QString entries = Entry("A", "a.htm") + Entry("B", "b.htm") + "</UL>\n</BODY></HTML>\n";
    // The heads vary in place, case and indentation. The second also puts an extra "<LI>" before
    // the first entry, which must not produce an entry of its own.
    const QString heads[] = {"<HTML><BODY><UL>\n", "<HTML><BODY>\n<ul><LI> ", "<HTML><BODY>\n  <UL>\n"};
    for (const QString &head : heads) {
        // The deletes go straight to the database, past the open data sets, so both are requeried
        // to drop the rows they still hold from the round before.
        dm->db.Execute("DELETE FROM Topics");
        dm->db.Execute("DELETE FROM KeysTopics");
        dm->dsT.Requery();
        dm->dsKT.Requery();
        WriteFile("proj/x.hhc", (head + entries).toUtf8());
        WriteFile("proj/x.hhk", (head + entries).toUtf8());
        ASSERT_TRUE(THhcReader(*dm, source).Read());
        EXPECT_EQ(Tree(), "A:T:9:-,B:T:9:-") << head.toStdString();
        // The index is read after the contents, because its links need the pages with context
        // strings a and b.
        ASSERT_TRUE(THhkReader(*dm, source).Read());
        EXPECT_EQ(Column("select Keyword||'>'||ContextString from KeysTopics order by Keyword"), "A>a,B>b") << head.toStdString();
    }
    // With no list anywhere, every line lies before the first list and nothing remains.
    QStringList none = {"<HTML>", "<BODY>no list</BODY>"};
    DropToFirstList(none);
    EXPECT_TRUE(none.isEmpty());
}

// Writers that put a whole entry on one line, lists and all, give the tree the entries on
// lines of their own give.
TEST_F(SitemapTest, EntriesWrittenOnOneLineGiveTheSameTree)
{
    auto oneLine = [](const QString &name, const QString &local) {
        return "<LI><OBJECT type=\"text/sitemap\"><PARAM name=\"Name\" value=\"" + name + "\"><PARAM name=\"Local\" value=\"" + local +
               "\"></OBJECT>\n";
    };
    const QString multi = Entry("Chapter 1: Docks", "Chapter1.html") + "<UL>\n" + Entry("Mooring", "moor.html") +
                          Entry("Knots", "knots.html") + "</UL>\n" + Entry("Chapter 2: Sails", "Chapter2.html");
    const QString single = oneLine("Chapter 1: Docks", "Chapter1.html") + "<UL>\n" + oneLine("Mooring", "moor.html") +
                           oneLine("Knots", "knots.html") + "</UL>\n" + oneLine("Chapter 2: Sails", "Chapter2.html");
    // The same, with the lists opened and closed on the entries' lines.
    const QString packed = "<LI><OBJECT type=\"text/sitemap\"><PARAM name=\"Name\" value=\"Chapter 1: Docks\"><PARAM name=\"Local\" "
                           "value=\"Chapter1.html\"></OBJECT><UL>" +
                           oneLine("Mooring", "moor.html").trimmed() + oneLine("Knots", "knots.html").trimmed() + "</UL>" +
                           oneLine("Chapter 2: Sails", "Chapter2.html");
    const QString expected = "Chapter 1: Docks:H:1:-,Mooring:T:9:Chapter 1: Docks,Knots:T:9:Chapter 1: Docks,Chapter 2: Sails:T:9:-";
    for (const QString &body : {multi, single, packed}) {
        dm->db.Execute("DELETE FROM Topics");
        dm->dsT.Requery();
        Hhc(body);
        ASSERT_TRUE(THhcReader(*dm, source).Read());
        EXPECT_EQ(Tree(), expected) << body.toStdString();
        // The context string is the file name without its extension, for a heading that has a file
        // as well as for a page: Chapter1.html gives Chapter1.
        EXPECT_EQ(Column("select ContextString from Topics where Sequence < 40000 order by Sequence"),
                  "Chapter1,moor,knots,Chapter2")
            << body.toStdString();
    }
}

TEST_F(SitemapTest, TitlesFilesAndContextStrings)
{
    Hhc(Entry("Tom &amp; Jerry", "tj.htm") + Entry("   ", "blank.htm") + Entry("Intro", "html/intro%20page.htm") +
        Entry("Getting Started") + Entry("Again", "html/intro%20page.htm"));
    ASSERT_TRUE(THhcReader(*dm, source).Read());
    // Entities in titles and %20 in files are decoded, and a blank title becomes "Unknown". A bare
    // file name stays as written, while one with a folder is resolved against the project's
    // folder. "Getting Started" has no file, so its context string comes from the title without
    // the space. "Again" repeats a file already used, so it gets the unique string "intro page1"
    // and no Filename.
    EXPECT_EQ(Column("select Title||'|'||ContextString||'|'||coalesce(Filename,'') from Topics where Sequence < 40000 order by Sequence"),
              "Tom & Jerry|tj|tj.htm,Unknown|blank|blank.htm,Intro|intro page|" + PathOf("proj/html/intro page.htm") +
                  ",Getting Started|GettingStarted|,Again|intro page1|");
    // The file's second entry opens its page: no second page of the same file.
    EXPECT_EQ(Value("select Properties is not null from Topics where Title = 'Again'"), "1");
    // Each imported page must carry a modification time, including those that have no file.
    EXPECT_EQ(Value("select count(*) from Topics where ModifiedDateTime is null and Sequence < 40000"), "0");
}

TEST_F(SitemapTest, GhostPagesExistingPagesAndHelpIds)
{
    dm->db.Execute("INSERT INTO Topics (ParentID, Sequence, PageType, Title, HelpID, ContextString) VALUES "
                   "(0, 1, 'T', 'Old one', 70, 'old1'), (0, 2, 'T', 'Old two', 12, 'old2')");
    // The rows were inserted by plain SQL, so the data set must be requeried before the reader can
    // see the old pages and their help ids.
    dm->dsT.Requery();
    Hhc(Entry("A", "a.htm") + Entry("B", "sub/b.htm"));
    source.Files = {"a.htm", "sub/b.htm", "", "sub/ghost.htm", "other.html"};
    ASSERT_TRUE(THhcReader(*dm, source).Read());
    // New help ids continue after the highest existing one, 70, so the first page gets 71. Listed
    // files that the contents do not mention follow at the top level with image 46, titled by
    // their file name, and the empty line is skipped. The old pages keep their ids and move to
    // 40000 and 40001 in their old order.
    EXPECT_EQ(Column("select Title||':'||Sequence||':'||HelpID||':'||ImageIndex||':'||ParentID from Topics order by Sequence"),
              "A:1:71:9:0,B:2:72:9:0,ghost:3:73:46:0,other:4:74:46:0,Old one:40000:70:0:0,Old two:40001:12:0:0");
    EXPECT_EQ(Value("select Filename from Topics where Title = 'ghost'"), PathOf("proj/sub/ghost.htm"));
}

TEST_F(SitemapTest, FindingTheContentsFile)
{
    LogCapture log;
    EXPECT_FALSE(THhcReader(*dm, source).Read()) << "no contents file, no page";
    EXPECT_EQ(Value("select count(*) from Topics"), "0");
    source.Files = {"a.htm"};
    EXPECT_FALSE(THhcReader(*dm, source).Read());
    EXPECT_EQ(Value("select count(*) from Topics"), "0") << "not even the listed files";

    // The project's [OPTIONS], relative to its folder.
    WriteFile("proj/x.hhp", "[OPTIONS]\nContents file=toc/Table.hhc\n");
    WriteFile("proj/toc/Table.hhc", Sitemap(Entry("From options", "o.htm")));
    THhcReader byOption(*dm, source);
    EXPECT_TRUE(byOption.Read());
    EXPECT_EQ(byOption.ContentsFile(), PathOf("proj/toc/Table.hhc"));

    // A compiled source: the scan of the unpacked files comes before [OPTIONS].
    THtmlHelpSource compiled;
    compiled.ChmFile = PathOf("Help/Guide.chm");
    compiled.UnpackFolder = PathOf("unpacked");
    WriteFile("unpacked/sub/found.hhc", Sitemap(Entry("Scanned", "s.htm")));
    // The first listed file is not a contents file, so the scan has to go past it and pick the one
    // ending in .hhc, even in a subfolder.
    compiled.DecompiledFiles = {PathOf("unpacked/a.htm"), PathOf("unpacked/sub/found.hhc")};
    THhcReader scanned(*dm, compiled);
    EXPECT_TRUE(scanned.Read());
    EXPECT_EQ(scanned.ContentsFile(), PathOf("unpacked/sub/found.hhc"));
    EXPECT_TRUE(log.Contains("Had to scan for the Contents file, but have it now: " + PathOf("unpacked/sub/found.hhc")));

    // The first candidate wins over both.
    WriteFile("unpacked/Guide.hhc", Sitemap(Entry("First", "f.htm")));
    THhcReader first(*dm, compiled);
    EXPECT_TRUE(first.Read());
    EXPECT_EQ(first.ContentsFile(), PathOf("unpacked/Guide.hhc"));
}

TEST_F(SitemapTest, CompiledLocalValuesStayInsideTheUnpackedFiles)
{
    THtmlHelpSource compiled;
    compiled.ChmFile = PathOf("Help/Guide.chm");
    compiled.UnpackFolder = PathOf("unpacked");
    WriteFile("unpacked/Guide.hhc", Sitemap(Entry("Good", "html/good.htm") + Entry("Up", "../../etc/passwd") +
                                            Entry("Root", "/etc/hosts") + Entry("Plain", "plain.htm")));
    LogCapture log;
    ASSERT_TRUE(THhcReader(*dm, compiled).Read());
    // The name that climbs out still gives a page, but one without a file. The rooted path is
    // taken as starting at the unpack folder, so /etc/hosts becomes unpacked/etc/hosts and does
    // not reach the system's own file.
    EXPECT_EQ(Column("select Title||'='||coalesce(Filename,'') from Topics order by Sequence"),
              "Good=" + PathOf("unpacked/html/good.htm") + ",Up=,Root=" + PathOf("unpacked/etc/hosts") + ",Plain=plain.htm");
    EXPECT_TRUE(log.Contains("the entry gets no file: ../../etc/passwd"));
}

TEST_F(SitemapTest, DeeperThanNineLevelsKeepsAParent)
{
    QString body;
    // Opens eleven lists, each inside the one before. Together with the outer list from Sitemap,
    // "Bottom" stands at level 12.
    for (int i = 1; i <= 11; ++i)
        body += Entry(QStringLiteral("L%1").arg(i), QStringLiteral("l%1.htm").arg(i)) + "<UL>\n";
    body += Entry("Bottom", "bottom.htm");
    for (int i = 1; i <= 11; ++i)
        body += "</UL>\n";
    // Of these two closings, the first ends the outer list and the second has nothing left to
    // close. "After" must still arrive at the top level, with parent 0.
    body += "</UL>\n</UL>\n" + Entry("After", "after.htm");
    Hhc(body);
    ASSERT_TRUE(THhcReader(*dm, source).Read());
    EXPECT_EQ(Value("select p.Title from Topics t join Topics p on p.ID = t.ParentID where t.Title = 'L9'"), "L8");
    // Nesting stops at nine levels. L9 is the ninth, below L8, and entries written deeper are
    // placed beside it, so L11 and Bottom also get L8 as their parent.
    EXPECT_EQ(Value("select p.Title from Topics t join Topics p on p.ID = t.ParentID where t.Title = 'L11'"), "L8");
    EXPECT_EQ(Value("select p.Title from Topics t join Topics p on p.ID = t.ParentID where t.Title = 'Bottom'"), "L8");
    EXPECT_EQ(Value("select ParentID from Topics where Title = 'After'"), "0") << "above the top level is the top level";
    EXPECT_EQ(Value("select count(*) from Topics where ParentID is null"), "0");
}

TEST_F(SitemapTest, ContentsDecodedByBomMetaOrAnsiCodePage)
{
    // The byte order mark is a literal of its own because C, a and f are hex digits and would be
    // read as part of the \xBF escape. The second case has neither mark nor meta tag but is valid
    // UTF-8. The last is not valid UTF-8, so it falls to the ANSI code page, where E9 is é.
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray("\xEF\xBB\xBF") + "Caf\xC3\xA9", "Café"},
        {"Caf\xC3\xA9", "Café"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\xC4\xE0", "Да"},
        {"Caf\xE9", "Café"}};
    for (const auto &[bytes, text] : cases)
        EXPECT_TRUE(DecodeSitemapText(bytes).endsWith(text)) << bytes.toHex().toStdString() << " " << DecodeSitemapText(bytes).toStdString();
}

// ---- the index reader ----

TEST_F(SitemapTest, IndexEntriesLinkEveryPageOfTheirEntry)
{
    Hhc(Entry("Print", "print.htm") + Entry("Setup", "setup.htm") + Entry("Other", "other.htm"));
    ASSERT_TRUE(THhcReader(*dm, source).Read());
    // The first Name of an entry is the keyword, and the Name before each Local is the title of
    // that link. "Printing" thus gets one link titled "Print Options", and "Both" gets two, to
    // print and other.
    Hhk("<LI> <OBJECT type=\"text/sitemap\">\n <param name=\"Name\" value=\"Printing\">\n"
        " <param name=\"Name\" value=\"Print Options\">\n <param name=\"Local\" value=\"print.htm\">\n </OBJECT>\n" +
        Entry("Setup", "setup.htm") + Entry("Setup", "setup.htm") +
        "<LI> <OBJECT type=\"text/sitemap\">\n <param name=\"Name\" value=\"Both\">\n <param name=\"Local\" value=\"print.htm\">\n"
        " <param name=\"Name\" value=\"Other page\">\n <param name=\"Local\" value=\"other.htm\">\n </OBJECT>\n" +
        Entry("Parent only") + "<UL>\n" + Entry("child", "other.htm") + "</UL>\n" + Entry("Missing", "gone.htm") +
        Entry("setup", "setup.htm"));
    LogCapture log;
    ASSERT_TRUE(THhkReader(*dm, source).Read());
    // The repeated "Setup" entry leaves one link, while "setup" in lower case counts as a keyword
    // of its own.
    EXPECT_EQ(Column("select Keyword||'>'||ContextString||'>'||Title from KeysTopics order by Keyword, ContextString"),
              "Both>other>Other page,Both>print>Both,child>other>child,Printing>print>Print Options,Setup>setup>Setup,"
              "setup>setup>setup");
    // Keywords are numbered from 0 in alphabetical order across upper and lower case. "Missing" is
    // in the table although it has no link, while "Parent only", which names no file, is left out
    // and its child is still added.
    EXPECT_EQ(Column("select Keyword||':'||Sequence from Keys order by Sequence"),
              "Both:0,child:1,Missing:2,Printing:3,Setup:4,setup:5");
    EXPECT_TRUE(log.Contains("Keyword [Missing] not added, because ContextString [gone] was not found."));
}

TEST_F(SitemapTest, KeywordsRenumberedWithinEachParent)
{
    dm->db.Execute("INSERT INTO Keys (ParentID, Sequence, Keyword) VALUES (0, 9, 'zeta'), (5, 3, 'b'), (5, 1, 'c'), (5, 7, 'a')");
    dm->dsK.Requery();
    Hhc(Entry("P", "p.htm"));
    ASSERT_TRUE(THhcReader(*dm, source).Read());
    Hhk(Entry("alpha", "p.htm"));
    ASSERT_TRUE(THhkReader(*dm, source).Read());
    // Each parent's keywords are sorted by name and numbered from 0, whatever their old numbers
    // were. Under parent 5, c had 1, b had 3 and a had 7, and they become a 0, b 1 and c 2. The
    // new "alpha" pushes "zeta" to 1 under parent 0.
    EXPECT_EQ(Column("select ParentID||'/'||Keyword||':'||Sequence from Keys order by ParentID, Sequence"),
              "0/alpha:0,0/zeta:1,5/a:0,5/b:1,5/c:2");
}

TEST_F(SitemapTest, OurCompilersContentsAndIndexReadBack)
{
    // The contents and index files the HTML Help compile writes.
    const QString dir = qEnvironmentVariable("QV_SOURCE_DIR") + "/tests/compiler/htmlhelp/";
    ASSERT_TRUE(QFile::copy(dir + "MyHelp.hhc", PathOf("proj/x.hhc")));
    ASSERT_TRUE(QFile::copy(dir + "MyHelp.hhk", PathOf("proj/x.hhk")));
    ASSERT_TRUE(THhcReader(*dm, source).Read());
    EXPECT_EQ(Column("select t.Title||':'||t.ContextString||':'||coalesce(p.Title,'-') from Topics t left join Topics p "
                     "on p.ID = t.ParentID order by t.Sequence"),
              "Café basics:CafBasics:-,Installing:Installing:Café basics,First steps:First_steps:Café basics");
    ASSERT_TRUE(THhkReader(*dm, source).Read());
    // One keyword may lead to several pages: "First steps" links to its own page and to
    // Installing.
    EXPECT_EQ(Column("select Keyword||'>'||ContextString||'>'||Title from KeysTopics order by Keyword, ContextString"),
              "First steps>First_steps>First steps,First steps>Installing>Installing,Installing>Installing>Installing,"
              "Using>First_steps>First steps");
}

TEST_F(SitemapTest, WelcomeSampleCompiledByTheProgramReadsBack)
{
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    const QString program = ProgramFolder() + "/quorvane";
    const QString sample = ProgramFolder() + "/Sample Projects/Welcome/Welcome.mdb";
    if (!QFileInfo::exists(program) || !QFileInfo::exists(sample))
        GTEST_SKIP() << "the program and its Welcome sample are not built";
    // The sample compiled to HTML Help by the program's own unattended run.
    const QString project = PathOf("welcome/Welcome.mdb");
    const QString chm = qv::test::CompileWelcomeChm(program, sample, PathOf("welcome"));
    ASSERT_FALSE(chm.isEmpty()) << "the unattended HTML Help compile made no .chm";

    TChmExtractor x;
    ASSERT_TRUE(x.Load(chm));
    THtmlHelpSource compiled;
    compiled.ChmFile = chm;
    compiled.UnpackFolder = PathOf("unpacked");
    compiled.DecompiledFiles = x.Extract(compiled.UnpackFolder);
    for (const QString &f : compiled.DecompiledFiles)
        if (f.endsWith(".html") || f.endsWith(".htm"))
            compiled.Files << f;
    ASSERT_TRUE(THhcReader(*dm, compiled).Read());
    ASSERT_TRUE(THhkReader(*dm, compiled).Read());

    // The contents in tree order, each entry with its depth, title and context string;
    // headings have no page of their own, so theirs is made from the title.
    auto tree = [](Connection &db, const QString &headingCs) {
        DataSet ds(&db);
        ds.SetCommandText("select ID, ParentID, Title, ContextString, PageType from Topics where ImageIndex <> 46 "
                          "order by ParentID, Sequence");
        ds.Open();
        // A multimap keeps entries with equal keys in the order they were inserted, so the
        // children of a parent stay in the Sequence order of the query.
        std::multimap<qint64, std::tuple<qint64, QString, QString, QString>> children;
        for (ds.First(); !ds.Eof(); ds.Next())
            children.emplace(ds.FieldByName(u"ParentID").AsInt64(),
                             std::tuple{ds.FieldByName(u"ID").AsInt64(), ds.FieldByName(u"Title").AsString(),
                                        ds.FieldByName(u"ContextString").AsString(), ds.FieldByName(u"PageType").AsString()});
        QStringList out;
        // Declared as std::function because the lambda calls itself by name, which a plain auto
        // variable does not allow. The walk starts at parent 0, the top level.
        std::function<void(qint64, int)> walk = [&](qint64 parent, int depth) {
            auto [from, to] = children.equal_range(parent);
            for (auto it = from; it != to; ++it) {
                const auto &[id, title, cs, type] = it->second;
                out << QStringLiteral("%1 %2 %3 %4").arg(depth).arg(type, title, type == "H" ? headingCs : cs);
                walk(id, depth + 1);
            }
        };
        walk(0, 0);
        return out;
    };
    Connection original;
    original.Open(project);
    // The lists are joined into one std::string, for which the test library prints a readable line
    // by line difference.
    EXPECT_EQ(tree(dm->db, "-").join('\n').toStdString(), tree(original, "-").join('\n').toStdString());
    // The comparison above replaces the context strings of headings with "-", so this checks
    // separately that none of them is empty.
    EXPECT_EQ(Value("select count(*) from Topics where PageType = 'H' and ContextString = ''"), "0");

    // Every keyword with all of its pages (the popups come in as pages of their own).
    auto links = [](Connection &db) {
        DataSet ds(&db);
        ds.SetCommandText("select Keyword, ContextString from KeysTopics order by Keyword, ContextString");
        ds.Open();
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.Fields(0).AsString() + ">" + ds.Fields(1).AsString();
        return out;
    };
    EXPECT_EQ(links(dm->db), links(original));
    EXPECT_EQ(Column("select ContextString from Topics where ImageIndex = 46 order by ContextString"),
              "popup_context_string,popup_keyword");
    original.Close();
}

// ---- what the wizard reads of its source ----

TEST_F(ChmExtractTest, ProjectFileListResolvesEachLineAgainstTheProjectFolder)
{
    // The section name is found in lower case, backslashes become slashes, spaces around a name
    // are dropped and blank lines are skipped. The list ends at [ALIAS], so x.htm is not taken.
    // From p/hh, the line ..\pages\a.htm leads to p/pages/a.htm.
    WriteFile("p/hh/Manual.hhp", "TITLE=Typed title\r\n[OPTIONS]\r\nLanguage=0x409\r\n[files]\r\n..\\pages\\a.htm\r\nb.htm\r\n"
                                 "  sub/c.html  \r\n\r\nstyle.css\r\nmissing.htm\r\n[ALIAS]\r\nx.htm\r\n");
    WriteFile("p/pages/a.htm", "a");
    WriteFile("p/hh/b.htm", "b");
    WriteFile("p/hh/sub/c.html", "c");
    WriteFile("p/hh/style.css", "c");
    QStringList asked;
    QStringList files;
    // The callback is asked just about files that do not exist. Returning true goes on without the
    // file, and returning false makes the whole call fail.
    ASSERT_TRUE(GetListOfFiles(PathOf("p/hh/Manual.hhp"), files, [&](const QString &p) { asked << p; return true; }));
    EXPECT_EQ(files, (QStringList{PathOf("p/pages/a.htm"), PathOf("p/hh/b.htm"), PathOf("p/hh/sub/c.html"), PathOf("p/hh/style.css")}))
        << "a missing page accepted is left out";
    EXPECT_EQ(asked, QStringList{PathOf("p/hh/missing.htm")});
    int pages = 0;
    EXPECT_EQ(KeepProjectPages(files, &pages), QString());
    // Of the four files found, style.css is no page and is not counted.
    EXPECT_EQ(pages, 3);
    // Declined: the reading ends.
    EXPECT_FALSE(GetListOfFiles(PathOf("p/hh/Manual.hhp"), files, [](const QString &) { return false; }));

    const TImportProposal proposal = ProposeFromProjectFile(PathOf("p/hh/Manual.hhp"));
    // This project names no compiled file, so the name comes from the .hhp itself. Other.hhp below
    // does name one, and "Guide" is taken from Guide.chm. The title is accepted before the first
    // section as well as inside [OPTIONS].
    EXPECT_EQ(proposal.Name, "Manual");
    EXPECT_EQ(proposal.Title, "Typed title");
    EXPECT_EQ(proposal.Folder, PathOf("p/hh"));
    WriteFile("p/hh/Other.hhp", "[OPTIONS]\nCompiled file=Guide.chm\nTitle=The Guide\n");
    EXPECT_EQ(ProposeFromProjectFile(PathOf("p/hh/Other.hhp")).Name, "Guide");
    EXPECT_EQ(ProposeFromProjectFile(PathOf("p/hh/Other.hhp")).Title, "The Guide");
    // The proposal is made from the path alone, since no such file has been written. The extension
    // is removed in upper case too.
    const TImportProposal compiled = ProposeFromCompiledFile(PathOf("Help/Guide.CHM"));
    EXPECT_EQ(compiled.Name, "Guide");
    EXPECT_EQ(compiled.Title, "Guide");
    EXPECT_EQ(compiled.Folder, PathOf("Help"));
}

TEST_F(ChmExtractTest, OnlyPagesCountAsFilesToImport)
{
    // Neither file exists, and the callback accepts that, so the list ends up without a page. The
    // second project reaches the same result by having no [FILES] section at all.
    WriteFile("q/only.hhp", "[FILES]\nimages/a.gif\nstyle.css\n");
    WriteFile("q/none.hhp", "[OPTIONS]\nTitle=x\n");
    for (const char *name : {"q/only.hhp", "q/none.hhp"}) {
        QStringList files;
        ASSERT_TRUE(GetListOfFiles(PathOf(name), files, [](const QString &) { return true; }));
        // Starts at -1 so that the 0 expected below must have been written by the call.
        int pages = -1;
        EXPECT_TRUE(KeepProjectPages(files, &pages).isEmpty());
        EXPECT_EQ(pages, 0) << name;
    }
    // The extension is matched without regard to case. A bare ".htm", with no name before the
    // extension, is not taken as a page.
    EXPECT_EQ(PagesOfUnpackedFiles({"/u/a.htm", "/u/b.HTML", "/u/c.gif", ".htm", "/u/x.hhc"}),
              (QStringList{"/u/a.htm", "/u/b.HTML"}));
}
