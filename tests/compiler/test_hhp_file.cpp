// The HTML Help project file's lines: options, window lines and their bit sums, the
// placeholders, tidying, and the option blobs.
#include "compiler/qv_HhpFile.h"

#include "common/qv_CodePages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Inputs for a project with one window and fixed names, which the tests vary. props holds project
// properties by number.
THhpHeadInputs Head(QHash<int, QString> props = {})
{
    THhpHeadInputs in;
    in.Now = QDateTime(QDate(2026, 1, 2), QTime(3, 4));
    in.ProductTitle = QStringLiteral("Quorvane");
    in.Base = QStringLiteral("MyHelp");
    in.Ext = QStringLiteral(".htm");
    // A property that was not given reads as an empty string. The lambda keeps its own copy of
    // props, since it is used after Head has returned.
    in.P = [props](int n) { return props.value(n); };
    in.DefaultTopic = QStringLiteral("Installing.htm");
    in.Title = QStringLiteral("My Help");
    THhpWindow main;
    main.Name = QStringLiteral("Main");
    main.Title = QStringLiteral("My Help");
    main.Flags = {{QStringLiteral("HShowButtonBarAndContents"), true}};
    in.Windows.push_back(main);
    return in;
}

// Writes the head alone, without files or tail, so that a test can look for single option lines.
QStringList HeadLines(const THhpHeadInputs &in)
{
    THhpProjectFile f;
    f.WriteHead(in);
    return f.Lines();
}

} // namespace

TEST(HhpFile, OptionCases)
{
    // present and absent hold whole lines. An absent line proves little unless another case shows
    // the same line as present, so most switches appear on both sides.
    struct Case {
        const char *name;
        QHash<int, QString> props;
        bool indexTab;
        bool defaultTopic;
        QStringList present, absent;
    };
    // Property 4 puts "$global_" before the window's name. The font line joins name, size and
    // character set, "Arial,10,0" for ANSI, and the language line begins with the Windows language
    // number, 0x0409 for English (United States).
    const Case cases[] = {
        {"plain", {}, true, true, {"Default Window=Main", "Index file=MyHelp.hhk", "Default topic=Installing.htm"}, {"Create CHI file=Yes"}},
        {"merged", {{4, "Y"}}, true, true, {"Default Window=$global_Main"}, {"Default Window=Main"}},
        {"no index tab", {}, false, true, {}, {"Index file=MyHelp.hhk"}},
        {"every topic excluded", {}, true, false, {}, {}},
        {"switches on", {{79, "Y"}, {82, "Y"}, {83, "Y"}, {85, "Y"}, {70, "Y"}, {81, "stop.stp"}}, true, true,
         {"Binary Index=Yes", "Binary TOC=Yes", "Create CHI file=Yes", "Flat=Yes", "Full-text search=Yes",
          "Full text search stop list file=stop.stp"},
         {"Binary Index=No"}},
        {"font and language", {{65, "English (United States)"}, {66, "ANSI"}, {67, "Arial"}, {68, "10"}}, true, true,
         {"Default Font=Arial,10,0", "Language=0x0409 English (United States)"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        THhpHeadInputs in = Head(c.props);
        in.IncludeIndexTab = c.indexTab;
        // The topic is taken away altogether, not set to an empty string.
        if (!c.defaultTopic)
            in.DefaultTopic.reset();
        const QStringList lines = HeadLines(in);
        for (const QString &line : c.present)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        for (const QString &line : c.absent)
            EXPECT_FALSE(lines.contains(line)) << line.toStdString();
        // Looks for the beginning of the line, so a "Default topic=" line without a page would be
        // caught too.
        if (!c.defaultTopic) {
            for (const QString &line : lines)
                EXPECT_FALSE(line.startsWith("Default topic=")) << line.toStdString();
        }
    }
}

TEST(HhpFile, WindowLines)
{
    struct Case {
        const char *name;
        QString window;
        QStringList flags;
        bool merged, indexTab;
        QString contents;
        QString expected;
    };
    // Buttons add up as bits: 0x2044 is 0x2000 for print, 0x40 for home and 0x4 for back. Without
    // an index tab the bit for advanced search is taken out, leaving 0x40020 for the saved
    // position. In the case after it that bit was never set, and the value must stay 0x20; a plain
    // subtraction would wrap round to a huge number.
    const Case cases[] = {
        {"main with buttons", "Main", {"HShowButtonBarAndContents", "HBBack", "HBPrint", "HBHome"}, false, true, "",
         R"(Main="T","MyHelp.hhc","MyHelp.hhk","","","","","","",0x20,200,0x2044,[10,20,610,420],0x0,0x0,,,0,,0)"},
        {"merged prefix", "Main", {"HShowButtonBarAndContents"}, true, true, "",
         R"($global_Main="T","MyHelp.hhc","MyHelp.hhk","","","","","","",0x20,200,0x0,[10,20,610,420],0x0,0x0,,,0,,0)"},
        {"no navigation pane", "Main", {}, false, true, "",
         R"(Main="T","","MyHelp.hhk","","","","","","",0x2000,200,0x0,[10,20,610,420],0x0,0x0,,,0,,0)"},
        {"other window without contents file", "Second", {"HShowButtonBarAndContents"}, false, true, "",
         R"(Second="T","","","","","","","","",0x20,200,0x0,[10,20,610,420],0x0,0x0,,,0,,0)"},
        {"no index tab clears advanced search only when set", "Main",
         {"HShowButtonBarAndContents", "HShowAdvancedSearch", "HSavePosition"}, false, false, "",
         R"(Main="T","MyHelp.hhc","","","","","","","",0x40020,200,0x0,[10,20,610,420],0x0,0x0,,,0,,0)"},
        {"no index tab without advanced search does not wrap", "Main", {"HShowButtonBarAndContents"}, false, false, "",
         R"(Main="T","MyHelp.hhc","","","","","","","",0x20,200,0x0,[10,20,610,420],0x0,0x0,,,0,,0)"},
        {"every bit", "Main",
         {"HShowButtonBarAndContents", "HSavePosition", "HShowAdvancedSearch", "HShowFavorites", "HShowSearchTab",
          "HSyncContentsAndTopics", "HAutoShowContents", "HBFontZoom", "HBJump2", "HBJump1", "HBPrint", "HBOptions",
          "HBLocate", "HBHome", "HBRefresh", "HBStop", "HBForward", "HBBack", "HBHideShow", "HSPopup", "HSVisible",
          "HSMinimizeBox", "HSStaticEdge", "HSANoParentModify"},
         false, true, "own.hhc",
         R"(Main="T","own.hhc","MyHelp.hhk","","","","","","",0x61521,200,0x1C387E,[10,20,610,420],0x90010000,0x20004,,,0,,0)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        THhpWindow w;
        w.Name = c.window;
        w.Title = "T";
        w.ContentsFileName = c.contents;
        // The line gives the corners, not the size: left 10 and width 600 make 610, top 20 and
        // height 400 make 420.
        w.HContentsWidth = 200;
        w.Left = 10;
        w.Top = 20;
        w.Width = 600;
        w.Height = 400;
        // Flags that are not named count as off, so each case lists just the ones that add a bit.
        for (const QString &f : c.flags)
            w.Flags.insert(f, true);
        THhpHeadInputs in = Head();
        in.IncludeIndexTab = c.indexTab;
        // The merged prefix comes from the third argument here, not from property 4. Compared as
        // std::string so that a failure prints both lines readably.
        EXPECT_EQ(THhpProjectFile::WindowLine(w, in, c.merged).toStdString(), c.expected.toStdString());
    }
}

TEST(HhpFile, PageFieldsGetTheExtensionAndTheOpenFlagAndTab)
{
    THhpWindow w;
    w.Name = "Main";
    w.Title = "T";
    // A page name without an extension gets the one of the project: "Intro" becomes "Intro.htm",
    // while "home.html" keeps its own.
    w.DefaultTopic = "Intro";
    w.HHomeURL = "home.html";
    w.HJump1URL = "Jump";
    w.HJump1Caption = "Caption";
    // An empty address stays empty and does not turn into a bare ".htm"; its caption is written
    // all the same.
    w.HJump2URL = "";
    w.HJump2Caption = "Two";
    // These two give the "1,2" near the end of the line: contents closed at the start, and the tab
    // to open with.
    w.HOpenWithContentsClosed = true;
    w.HDefaultTab = 2;
    EXPECT_EQ(THhpProjectFile::WindowLine(w, Head(), false).toStdString(),
              R"(Main="T","","MyHelp.hhk","Intro.htm","home.html","Jump.htm","Caption","","Two",0x2000,0,0x0,[0,0,0,0],0x0,0x0,,1,2,,0)");
}

TEST(HhpFile, FilesPlaceholdersAndTidying)
{
    THhpProjectFile f;
    THhpFilesInputs files;
    // A blob holding a single question mark stands for no lines.
    files.HhpFiles = HhpBlobLines("?");
    files.BrowseButtons = true; // both names empty: two bare "Images/" lines
    files.ExpandableParagraphs = true;
    files.ExpandHiddenImage = "Hidden.gif";
    files.ExpandVisibleImage = "Visible.gif";
    files.PopupKind = "Html";
    f.StartFiles(files, false);
    f.AddLine("Images/"); // a third bare line, from a page
    f.AddLine("Page.htm");
    THhpTailInputs tail;
    // The bare folder is dropped, "images/B.png" counts as a repeat of "Images/b.png" and the
    // first spelling is kept. Sorting ignores case as well: by character codes "C.png" would come
    // before "a.png".
    tail.ImageReferences = {"Images/b.png", "Images\\", "images/B.png", "Images/a.png", "Images/C.png"};
    // Fills in the images at their placeholder but leaves the one for popups, which
    // ReplacePopupsPlaceholder takes out later.
    const QStringList written = f.Finish(tail, "MyHelp", "Html");
    EXPECT_EQ(written, QStringList({"Images/a.png", "Images/b.png", "Images/C.png"}));
    const QStringList l = f.Lines();
    const int files0 = int(l.indexOf("[FILES]"));
    ASSERT_GE(files0, 0);
    // "?" added nothing, so no empty line follows [FILES].
    EXPECT_EQ(l.mid(files0 + 1, 10), QStringList({"QVUtilities.js", "QVHtmlPopups.js", "Images/Hidden.gif", "Images/Visible.gif",
                                                  "Images/a.png", "Images/b.png", "Images/C.png", "[$POPUPS_GO_HERE]", "Images/",
                                                  "Page.htm"}));
    // Three bare lines went in, two for the browse buttons and one from the page; the one that is
    // left stands before Page.htm.
    EXPECT_EQ(l.count("Images/"), 1);
    f.ReplacePopupsPlaceholder({});
    EXPECT_FALSE(f.Lines().contains("[$POPUPS_GO_HERE]"));
}

TEST(HhpFile, AuthorsFilesLinesFollowAnEmptyLineThatTidyingRemoves)
{
    THhpProjectFile f;
    THhpFilesInputs files;
    // The project file keeps these lines exactly as the author wrote them. The list to pack is
    // made of real names: blanks and the leading "?" go, and a lone "?" gives nothing.
    files.HhpFiles = {"extra.htm", " ?other.htm ", "?"};
    files.PopupKind = "Text";
    files.Base = "MyHelp";
    const QStringList packed = f.StartFiles(files, true);
    // A book packs the support files its pages name along with the author's lines.
    EXPECT_EQ(packed, QStringList({"extra.htm", "other.htm", "QVUtilities.js", "CSMyHelp.txt", "CSMyHelp.js"}));
    THhpTailInputs tail;
    // Popups add the section [TEXT POPUPS] with the text file and its header.
    tail.HasPopups = true;
    tail.MapList = {"#define A 1"};
    f.Finish(tail, "MyHelp", "Text");
    const QStringList l = f.Lines();
    const int at = int(l.indexOf("[FILES]"));
    EXPECT_EQ(l.mid(at + 1, 6), QStringList({"extra.htm", " ?other.htm ", "?", "QVUtilities.js", "CSMyHelp.txt", "CSMyHelp.js"}));
    EXPECT_FALSE(l.contains("[$IMAGES_GO_HERE]"));
    EXPECT_TRUE(l.contains("#include CSMyHelp.h"));
    const int popups = int(l.indexOf("[TEXT POPUPS]"));
    EXPECT_EQ(l.mid(popups + 1, 2), QStringList({"CSMyHelp.txt", "CSMyHelp.h"}));
}

TEST(HhpFile, BlobTexts)
{
    struct Case {
        const char *name;
        QByteArray blob;
        QStringList lines;
    };
    // Text before the first mark is dropped, while a later mark stays as the characters ÿþ. The
    // UTF-16 text holds zero bytes, so its length is given: 2 bytes for the mark and 2 for each of
    // three characters make 8. The literals are split after \xFE because a following "a" would be
    // read as another hex digit.
    const Case cases[] = {
        {"empty", "", {}},
        {"question mark", "?", {}},
        {"lines", "a=1\r\nb=2\r\n", {"a=1", "b=2"}},
        {"mark read as ANSI goes with what precedes it", "xx\xFF\xFE" "a=1\r\nb\xFF\xFE=2", {"a=1", "b\u00FF\u00FE=2"}},
        {"UTF-16 with its mark", QByteArray("\xFF\xFE" "a\0=\0\xE9\0", 8), {QString::fromUtf8("a=é")}},
        {"UTF-8", "caf\xC3\xA9", {QString::fromUtf8("café")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HhpBlobLines(c.blob), c.lines);
    }
}

TEST(HhpFile, SavedFileIsReadBackInItsCodePage)
{
    QTemporaryDir dir;
    THhpProjectFile f;
    f.AddLine("[OPTIONS]");
    // Code page 1252 has the é but not the Chinese character, which is saved as "?" and reported
    // through lossy.
    f.AddLine(QString::fromUtf8("Compiled file=Caf\u00E9\u4E2D.chm"));
    const QString path = dir.filePath("x.hhp");
    bool lossy = false;
    ASSERT_TRUE(f.Save(path, 1252, false, &lossy));
    EXPECT_TRUE(lossy);
    EXPECT_EQ(THhpProjectFile::CompiledFileOf(path, 1252, false), QString::fromUtf8("Caf\u00E9?.chm"));
    // Saved as UTF-8 both characters survive. The file then begins with the mark EF BB BF, and its
    // reader has to be told the same encoding.
    ASSERT_TRUE(f.Save(path, 1252, true));
    EXPECT_EQ(THhpProjectFile::CompiledFileOf(path, 1252, true), QString::fromUtf8("Caf\u00E9\u4E2D.chm"));
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().startsWith("\xEF\xBB\xBF[OPTIONS]\r\n"));
    // A folder where the file should be: not saved, nothing reported as written.
    QDir().mkpath(dir.filePath("taken.hhp"));
    EXPECT_FALSE(f.Save(dir.filePath("taken.hhp"), 1252, false));
}
