// The WinHelp generator: project and contents files against hand-written golden files,
// the pre-compile checks, the page passes and their parts, the rewriting of the markers,
// the link and control forms, and a whole run with a stand-in compiler.
#include "CompileFixture.h"
#include "LogCapture.h"
#include "ScriptedAnswerer.h"

#include "common/mz_IniFuncs.h"
#include "compiler/qv_WinHelp.h"
#include "data/qv_PropertyStore.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/formats/RVRtfReader.h"
#include "platform/system/Process.h"
#include "platform/zip/Zip.h"

#include <QRegularExpression>
#include <QLocale>
#include <QTimer>

using namespace qv;
using namespace qv::test;

namespace {

// The fixed time every generator gets, so dates in the written files are the same at each run and
// can be compared with golden files and expected headers.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 26, 53));

// Gives an empty array for a file that can't be opened, so a file that was not written shows up as
// a failed content check.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The golden files sit beside this test in the source tree, which the test runner names.
QString Golden(const char *name)
{
    // Without QV_SOURCE_DIR the path starts at the root of the file system, so the golden tests
    // depend on the runner setting it.
    return qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/tests/compiler/winhelp/") + QLatin1String(name);
}

// Builds a control the way a loaded page would hold it: by class name, with its values as named
// properties.
std::unique_ptr<RVControl> Control(const char *cls, std::initializer_list<std::pair<const char *, QVariant>> props)
{
    auto c = RVControlRegistry::Instance().Create(QLatin1String(cls));
    // A class the registry can't create becomes a plain RVControl carrying the same class name, so
    // the tests can still use it by name and properties.
    if (!c)
        c = std::make_unique<RVControl>(QLatin1String(cls));
    for (const auto &[k, v] : props)
        c->SetProperty(QLatin1String(k), v);
    return c;
}

// A page region as the page columns store it.
QByteArray Stored(const RVDocument &doc) { return ZipPackEntry(RVStream::SaveRVF(doc), QStringLiteral("DummyFileName")); }

// All paragraphs share one newly added paragraph style with the given alignment. A centred region
// has to end up as \qc in the RTF.
QByteArray Text(const QStringList &paragraphs, int alignment = rvaLeft)
{
    RVDocument doc;
    const int para = doc.Style().ParaStyles.Add();
    doc.Style().ParaStyles[para].Alignment = alignment;
    for (const QString &p : paragraphs)
        doc.AddNL(p, 0, para);
    return Stored(doc);
}

// Starts from an initialised page store, so properties that aren't listed hold their initial
// values; the pairs are property number and text.
QByteArray PageProps(std::initializer_list<std::pair<int, QString>> items)
{
    TPropertyStore s;
    s.InitialisePageStore();
    for (const auto &[n, v] : items)
        s.Set(n, v);
    return s.ToUtf16(true);
}

// Fixture around an empty project named MyHelp. A test fills the database and the dialog first,
// then takes a Generator, and either runs the whole compile or calls single passes in their order:
// project file, topics, popups, rewriting. The default locale, the shell hook and
// BO_RTF_WINHELP_LINKS are shared by the whole process.
class WinHelpTest : public CompileTest {
protected:
    void SetUp() override
    {
        CompileTest::SetUp();
        // The header files carry a date in the locale's short format; the C locale makes it
        // independent of the machine.
        QLocale::setDefault(QLocale::c());
        OpenProject({}, QStringLiteral("MyHelp"));
        host.ini.DirWinHelp = host.ini.CurrentProjectDataPath + "WinHelp";
        host.ini.DirTemplates = host.ini.CurrentProjectDataPath + "Templates";
        host.ini.IniFile = Dir() + "/HelpSettings.ini";
        QDir().mkpath(host.ini.DirWinHelp);
        // Property 7 is the file name and 8 the title. The host's own fields repeat them, so both
        // have to be set alike.
        host.SetProjectProperty(7, "MyHelp");
        host.SetProjectProperty(8, "My Help");
        host.fldProject = host.fldFilename = "MyHelp";
        host.fldHelpTitle = "My Help";
        dialog->fldHlpFileName->setText("MyHelp.hlp");
        // With automatic browsing off, browse footnotes come from the BrowseID and BrowseName of
        // the topics; a test that wants numbered ones turns it on.
        dialog->xbxAutoBrowse->setChecked(false);
    }
    void TearDown() override
    {
        // The hooks capture local lists of their test by reference, so a hook left behind would
        // write into a list that is gone. Clearing here also covers a test that ends early at an
        // ASSERT.
        SetShellOpenHook({});
        BO_RTF_WINHELP_LINKS = false;
        CompileTest::TearDown();
    }
    // A fresh generator with empty file list and project lines. Clock, output folder and base name
    // are set here because many tests call single passes without Compile32bit.
    std::unique_ptr<TWinHelpCompile> Generator()
    {
        auto g = std::make_unique<TWinHelpCompile>(*dialog);
        g->Now = kNow;
        g->ProductTitle = "Quorvane";
        g->OutFolder = host.ini.DirWinHelp;
        g->Base = "MyHelp";
        return g;
    }
    // Table and column names can't be bound as parameters and are put into the text; bytes and ID
    // are bound. The row must exist already, since an UPDATE without a match changes nothing.
    void SetBlob(const char *table, const char *column, int id, const QByteArray &bytes)
    {
        dmod->db.Execute(QStringLiteral("UPDATE %1 SET %2=:B WHERE ID=:I").arg(table, column),
                         {{QStringLiteral("B"), bytes}, {QStringLiteral("I"), id}});
    }
    // The tiny project: a heading with two topics, one popup, two keywords (one under the
    // other), a variable and a condition that is switched off.
    void TinyProject()
    {
        // The parent links matter below: Install under Setup becomes the keyword "Setup:Install",
        // and the heading gets neither an RTF page nor a [MAP] line. The Beta condition has Use 0,
        // so its text must go.
        Exec("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID) VALUES "
             "(1, 0, 1, 'H', 'Getting started', 'Getting_started', 1),"
             "(2, 1, 1, 'T', 'Installing', 'Installing', 2),"
             "(3, 1, 2, 'T', 'First steps', 'First_steps', 3);"
             "INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (1, 'Tip', 'Tip', 10001);"
             "INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (1, 0, 1, 'Setup'), (2, 1, 1, 'Install');"
             "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('Setup', 'Installing'), ('Install', 'Installing');"
             "INSERT INTO Conditions (ID, Condition, Use) VALUES (1, 'Beta', 0);"
             "INSERT INTO Windows (Name, Title, Left, Top, Width, Height, BackColorScroll, BackColorNonscroll, "
             "WBBack, WBPrint, WBContents, WBIndex) VALUES ('Main', 'My Help', 10, 20, 600, 400, 16777215, 16777215, 1, 1, 1, 1);"
             "INSERT INTO Links (LinkID, LinkToCS, LinkType) VALUES (1, 'First_steps', 'T');");
        // Datasets that were opened with the project don't show the rows just inserted until they
        // are requeried; closed ones read them when they open.
        for (DataSet *d : {&dmod->dsK, &dmod->dsLinks})
            if (d->Active())
                d->Requery();
        AddVariable("[$PRODUCT]", {"Widget"}, true);
        SetBlob("Topics", "Properties", 3, PageProps({{11, "Main"}}));
        SetBlob("Topics", "Properties", 2, PageProps({}));
        // Centred, so that the nonscrolling region has to carry its alignment through the
        // rewriting.
        SetBlob("Topics", "RVNonscroll", 2, Text({"Installing"}, rvaCenter));
        // Scrolling text of Installing: a variable, a link and conditional text over two paragraphs.
        RVDocument doc;
        const int jump = doc.Style().TextStyles.Add();
        doc.Style().TextStyles[jump].Jump = true;
        // The last argument is the paragraph style: 0 starts a new paragraph, -1 continues the
        // current one. The link below therefore stands in the same line as this text.
        doc.AddNL("Install [$PRODUCT] now. See ", 0, 0);
        doc.AddNL("first steps", jump, -1);
        // The tag holds the LinkID, here 1, which the Links row resolves to First_steps.
        doc.GetItem(doc.ItemCount() - 1).Tag = "1";
        // Caption is the ID of the condition, Hint tells start from end. The start stands before
        // "Beta only" and the end after "still beta", so the cut has to cross a paragraph break.
        doc.AddControl("c1", Control("TCondition", {{"Caption", "1"}, {"Hint", "IF"}}), 0);
        doc.AddNL("Beta only", 0, -1);
        doc.AddNL("still beta", 0, 0);
        doc.AddControl("c2", Control("TCondition", {{"Caption", "1"}, {"Hint", "END"}}), -1);
        doc.AddNL("The end.", 0, 0);
        SetBlob("Topics", "RV", 2, Stored(doc));
        SetBlob("Topics", "RV", 3, Text({"Start here."}));
        SetBlob("Popups", "RV", 1, Text({"A tip."}));
        Exec("");
    }
};

} // namespace

TEST_F(WinHelpTest, SourcesOfTheTinyProjectMatchTheGoldenFiles)
{
    TinyProject();
    auto g = Generator();
    {
        AnswererScope answers;
        // No compiler path is set in the preferences, so the run writes all its sources, tells the
        // user and returns false.
        answers->ExpectBox("No WinHelp compiler is set up. The WinHelp project and its RTF files are in", IDOK);
        BO_RTF_WINHELP_LINKS = false;
        // The run reads the clock through the generator's Now.
        EXPECT_FALSE(g->Compile32bit()) << "without a compiler nothing is compiled";
    }
    // The run turns the link mode on for its own passes and must leave it off, since the flag is
    // global and other exports share it.
    EXPECT_FALSE(BO_RTF_WINHELP_LINKS);
    const QString out = host.ini.DirWinHelp + "/";
    // The part number runs on from topics to popups, so the first popup file is P002 and not P001.
    EXPECT_EQ(g->RtfFileList, (QStringList{"MyHelp001.rtf", "MyHelpP002.rtf"}));
    // Latin-1 maps every byte to one character: a byte-for-byte comparison with a readable diff.
    EXPECT_EQ(QString::fromLatin1(ReadAll(out + "MyHelp.cnt")).toStdString(), QString::fromLatin1(ReadAll(Golden("MyHelp.cnt"))).toStdString());
    EXPECT_EQ(QString::fromLatin1(ReadAll(out + "MyHelp.hpj")).toStdString(), QString::fromLatin1(ReadAll(Golden("MyHelp.hpj"))).toStdString());
    EXPECT_FALSE(QFileInfo::exists(out + "MyHelp.hlp"));
}

TEST_F(WinHelpTest, RewrittenPartsReadBackWithTheirFootnotes)
{
    TinyProject();
    Exec("INSERT INTO Links (LinkID, LinkToCS, LinkType, Window, HelpFile) VALUES (2, 'Installing', 'T', 'Main', 'other.HLP');");
    host.SetProjectProperty(65, "English (United States)");
    host.SetProjectProperty(66, "ANSI");
    auto g = Generator();
    // Compile32bit is not used here, so the test turns the link mode on itself. With the mode off
    // the link would keep its tag "1" instead of becoming a jump to First_steps.
    BO_RTF_WINHELP_LINKS = true;
    // The order counts: the project lines are begun first, the two passes write RTF with markers
    // and fill the file list, and the rewriting then turns the markers in these files into WinHelp
    // RTF.
    ASSERT_TRUE(g->H32CreateProjectFile());
    ASSERT_TRUE(g->TopicPass());
    ASSERT_TRUE(g->PopupPass());
    ASSERT_TRUE(g->RewriteRtfFiles());

    const QByteArray topics = ReadAll(host.ini.DirWinHelp + "/MyHelp001.rtf");
    EXPECT_FALSE(topics.contains("[$#")) << topics.constData();
    EXPECT_FALSE(topics.contains("[$X$")) << "switched-off text goes with its markers";
    EXPECT_FALSE(topics.contains("Beta only"));
    EXPECT_FALSE(topics.contains("still beta"));
    EXPECT_TRUE(topics.contains("The end."));
    EXPECT_TRUE(topics.contains("Widget")) << topics.constData();
    EXPECT_FALSE(topics.contains("[$PRODUCT]"));
    EXPECT_TRUE(topics.contains("{\\cs16\\super #{\\*\\footnote \\pard\\plain \\s15\\widctlpar {\\cs16\\super #} Installing}}"));
    EXPECT_TRUE(topics.contains("\\uldb\\v First_steps}"));
    EXPECT_TRUE(topics.contains("{\\pard\\qc\\plain \\keepn {")) << "the centred region";
    // Cuts out the nonscrolling region, from its opening \keepn group to the closing sequence. A
    // \pard inside would reset the paragraph and with it \keepn, and the region would end too
    // early.
    const qsizetype keep = topics.indexOf("\\keepn {"), end = topics.indexOf("}\\par\\pard }");
    ASSERT_GT(end, keep);
    EXPECT_FALSE(topics.mid(keep, end - keep).contains("\\pard")) << "no paragraph reset inside the region";

    // Reading the file back shows that the rewritten groups nest properly: a misplaced brace would
    // put the wrong text into a footnote or lose it.
    std::vector<RVRtfFootnote> notes;
    RVDocument back;
    RVRtfReader::LoadRTF(back, topics, {}, &notes);
    QStringList seen;
    for (const RVRtfFootnote &n : notes)
        seen << n.Mark + "=" + n.Text.trimmed();
    EXPECT_TRUE(seen.contains("#=Installing")) << seen.join(" | ").toStdString();
    EXPECT_TRUE(seen.contains("$=Installing"));
    // Both keywords of the topic share one K footnote, split by semicolons, and the child keyword
    // carries its parent in front of a colon.
    EXPECT_TRUE(seen.contains("K=Setup;Setup:Install"));
    EXPECT_TRUE(seen.contains("#=First_steps"));
    EXPECT_TRUE(seen.contains("$=First steps"));

    const QByteArray popups = ReadAll(host.ini.DirWinHelp + "/MyHelpP002.rtf");
    // The vector is used again, so it is emptied and the count of two below belongs to the popup
    // file alone.
    notes.clear();
    RVRtfReader::LoadRTF(back, popups, {}, &notes);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].Mark, "#");
    EXPECT_EQ(notes[0].Text.trimmed(), "Tip");
    for (const QByteArray &rtf : {topics, popups})
        EXPECT_GE(rtf.count('{'), rtf.count('}') ) << "the first part keeps one opening brace more at most";
    // The lines stand in page order, topics before popups, each with context string and HelpID.
    // Getting_started has HelpID 1 but is a heading and is not in the map.
    EXPECT_EQ(g->HpjLines.mid(g->HpjLines.indexOf("[MAP]") + 1, 3), (QStringList{"Installing 2", "First_steps 3", "Tip 10001"}));
}

TEST_F(WinHelpTest, RewritingTurnsMarkersIntoWinHelpRtf)
{
    // Where first is true the input counts as the first file of the project, which may keep one
    // opening brace more than it closes.
    struct Case {
        const char *name;
        QByteArray in;
        QByteArray out;
        bool first = false;
    };
    // The brace cases count openings against closings: "{{{{x}" has four and one, so three are
    // added, but two in the first file; "{x}}" is left as it is. For the conditions, 7 is switched
    // off and goes with its text across the paragraph break, while the marker of 8 stays. In a
    // region the inner \pard is dropped and \plain kept.
    const Case cases[] = {
        {"footnote", "[$#FOOTNOTE]Installing[$#2BAR]\\par\r\n",
         "{\\cs16\\super #{\\*\\footnote \\pard\\plain \\s15\\widctlpar {\\cs16\\super #} Installing}}\\par\r\n"},
        {"lower case", "[$#footnote_title]T[$#2bar]", "{\\cs16\\super ${\\*\\footnote \\pard\\plain \\s15\\widctlpar {\\cs16\\super $} T}}"},
        {"custom", "[$#FOOTNOTE_CUSTOM_PART1]@[$#FOOTNOTE_CUSTOM_PART2]@[$#FOOTNOTE_CUSTOM_PART3]x[$#2BAR]",
         "{\\cs16\\super @{\\*\\footnote \\pard\\plain \\s15\\widctlpar {\\cs16\\super @} x}}"},
        {"region", "a[$#KEEPN]b\\par\r\n\\pard\\plain c[$#ENDKEEPN]d\\keepn",
         "a{\\pard\\plain \\keepn {b\\par\r\n\\plain c}\\par\\pard }d"},
        {"centred region", "\\pard x[$#KEEPN][$#2QC]y[$#ENDKEEPN]", "\\pard x{\\pard\\qc\\plain \\keepn {y}\\par\\pard }"},
        {"right scrolling", "[$#2QR2]z", "\\pard \\qr z"},
        {"region without its end", "[$#KEEPN]x", "[$#KEEPN]x"},
        {"conditional text", "a[$X$IF_CON7]b\\par\r\nc[$X$END_CON7]d [$X$IF_CON8]keep",
         "ad [$X$IF_CON8]keep"},
        {"list tab", "\\par\\pard x\\par\r\n{\\listtext\\pard\\plain \\tab}", "\\tx360\\par\\pard x\\par\r\n{\\listtext\\pard\\plain \\tab}"},
        {"list text alone", "{\\listtext}", "{\\listtext}"},
        {"tab position", "\\plain\\tx720 x", "\\tx720 x"},
        {"three braces missing", "{{{{x}", "{{{{x}}}}"},
        {"first file: two", "{{{{x}", "{{{{x}}}", true},
        {"more closing braces stay", "{x}}", "{x}}"},
    };
    // The list {7} holds the IDs of the conditions that are switched off.
    for (const Case &c : cases)
        EXPECT_EQ(RewriteWinHelpRtf(c.in, {7}, c.first), c.out) << c.name;
}

TEST_F(WinHelpTest, FootnotesOfATopicFollowItsProperties)
{
    // BrowseID 7 is short enough to need padding, 0 stands for no browse sequence, and
    // 123456789012 is longer than the padded width and too big for 32 bits.
    Exec("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID, BrowseID, BrowseName) VALUES "
         "(1, 0, 1, 'T', 'One', 'one', 1, 7, 'seq'),"
         "(2, 0, 2, 'T', 'Two', 'two', 2, 0, ''),"
         "(3, 0, 3, 'T', 'Three', 'three', 3, 123456789012, 'long');");
    // By the footnotes they lead to: 5 holds A keywords, 6 B keywords, 7 the topic macro, 8 the
    // mark of the custom footnote and 9 its text.
    SetBlob("Topics", "Properties", 1, PageProps({{5, "alpha"}, {6, "N"}, {7, "Macro(1)"}, {8, "@"}, {9, "note"}}));
    SetBlob("Topics", "Properties", 2, PageProps({{7, "Has blank"}}));
    // Each run starts with a new generator and writes the same file again. RewriteRtfFiles is not
    // called, so the returned bytes still hold the markers and can be checked directly.
    auto run = [&](bool autoBrowse) {
        dialog->xbxAutoBrowse->setChecked(autoBrowse);
        auto g = Generator();
        g->H32CreateProjectFile();
        EXPECT_TRUE(g->TopicPass());
        return ReadAll(host.ini.DirWinHelp + "/" + g->RtfFileList.first());
    };
    const QByteArray manual = run(false);
    // The number is filled with zeros to eleven digits, which makes sorting as text the same as
    // sorting by number. The twelve digits in the next line must come through uncut.
    EXPECT_TRUE(manual.contains("[$#FOOTNOTE_BROWSE]seq : 00000000007[$#2BAR]"));
    EXPECT_TRUE(manual.contains("[$#FOOTNOTE_BROWSE]long : 123456789012[$#2BAR]"));
    EXPECT_TRUE(manual.contains("[$#FOOTNOTE_A]alpha[$#2BAR]"));
    EXPECT_FALSE(manual.contains("[$#FOOTNOTE_B]")) << "\"N\" is no B keyword";
    // Topic 1 has "Macro(1)" and topic 2 "Has blank"; the count of one shows that the second was
    // skipped.
    EXPECT_EQ(manual.count("[$#FOOTNOTE_TOPICMACRO]"), 1) << "a macro holding a blank is not written";
    EXPECT_TRUE(manual.contains("[$#FOOTNOTE_CUSTOM_PART1]@[$#FOOTNOTE_CUSTOM_PART2]@[$#FOOTNOTE_CUSTOM_PART3]note[$#2BAR]"));
    EXPECT_EQ(manual.count("\\page"), 2) << "no page break after the last topic";
    const QByteArray automatic = run(true);
    // Automatic browsing puts aside the stored names and numbers: topic 3 gets "main" and 3 in
    // place of "long" and 123456789012.
    EXPECT_TRUE(automatic.contains("[$#FOOTNOTE_BROWSE]main : 00000000001[$#2BAR]"));
    EXPECT_TRUE(automatic.contains("[$#FOOTNOTE_BROWSE]main : 00000000003[$#2BAR]"));
}

TEST_F(WinHelpTest, PagesAreCutIntoPartsOfAThousandTopicsAndFiftyPopups)
{
    // 2500 topics and 120 popups don't divide evenly into parts, so the short last part of each
    // kind is covered too.
    QStringList rows, popups;
    for (int i = 1; i <= 2500; ++i)
        rows << QStringLiteral("(%1, 0, %1, 'T', 'T%1', 'cs%1', %1)").arg(i);
    for (int i = 1; i <= 120; ++i)
        popups << QStringLiteral("(%1, 'P%1', 'p%1', %2)").arg(i).arg(10000 + i);
    Exec("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, HelpID) VALUES " + rows.join(',') +
         ";INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES " + popups.join(',') + ";");
    auto g = Generator();
    g->H32CreateProjectFile();
    ASSERT_TRUE(g->TopicPass());
    ASSERT_TRUE(g->PopupPass());
    // Three topic parts take 001 to 003, and the popups go on with P004.
    EXPECT_EQ(g->RtfFileList, (QStringList{"MyHelp001.rtf", "MyHelp002.rtf", "MyHelp003.rtf", "MyHelpP004.rtf",
                                           "MyHelpP005.rtf", "MyHelpP006.rtf"}));
    QList<int> counts;
    // The closing bracket in "[$#FOOTNOTE]" keeps _TITLE and the other kinds out of the count,
    // which leaves one match for each page.
    for (const QString &name : g->RtfFileList)
        counts << int(ReadAll(host.ini.DirWinHelp + "/" + name).count("[$#FOOTNOTE]"));
    // The second part of each kind holds one page more than the first: 1000 + 1001 + 499 make
    // 2500, and 50 + 51 + 19 make 120. Moving the point where a part is closed changes these
    // numbers.
    EXPECT_EQ(counts, (QList<int>{1000, 1001, 499, 50, 51, 19}));
}

TEST_F(WinHelpTest, HeadingsOnlyGiveOneEmptyTopicPartAndOnePopupPart)
{
    // A heading gives no topic page and there are no popups, yet a file of each kind must be
    // written and listed.
    Exec("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) VALUES (1, 0, 1, 'H', 'Only', 'only');");
    auto g = Generator();
    g->H32CreateProjectFile();
    ASSERT_TRUE(g->TopicPass());
    ASSERT_TRUE(g->PopupPass());
    g->H32FinishProjectFile();
    EXPECT_EQ(g->RtfFileList, (QStringList{"MyHelp001.rtf", "MyHelpP002.rtf"}));
    const int files = int(g->HpjLines.indexOf("[FILES]"));
    // The empty line right after the two names ends the [FILES] section, so a third file would
    // fail here.
    EXPECT_EQ(g->HpjLines.mid(files + 1, 3), (QStringList{"MyHelp001.rtf", "MyHelpP002.rtf", ""}));
}

TEST_F(WinHelpTest, WindowLines)
{
    WinHelpWindow w;
    w.Name = "Main";
    w.Caption = "My Help";
    w.Left = 1, w.Top = 2, w.Width = 3, w.Height = 4;
    // 16777215 is 0xFFFFFF, white. Colours are written in decimal with an "r" in front.
    w.BackColorScroll = w.BackColorNonscroll = 16777215;
    w.Back = w.Print = w.Contents = w.Index = true;
    EXPECT_EQ(WinHelpWindowLine(w), "Main=\"My Help\",(1,2,3,4),27652,(r16777215),(r16777215)");
    // With these flags the button number changes and a last field appears: "f3" while the height
    // is automatic, plain "1" once AutoSizeHeight is taken back below. Without any of them, as
    // above, the line ends at the colours.
    w.Find = w.HelpTopics = w.Browse = w.Options = w.Maximize = w.KeepOnTop = w.AutoSizeHeight = true;
    EXPECT_EQ(WinHelpWindowLine(w), "Main=\"My Help\",(1,2,3,4),65285,(r16777215),(r16777215),f3");
    w.AutoSizeHeight = false;
    EXPECT_TRUE(WinHelpWindowLine(w).endsWith("),1"));
}

TEST_F(WinHelpTest, ProjectFileAsUtf8StartsWithAByteOrderMark)
{
    // The preference is read from the settings file, so it is set before the project file is
    // created and saved.
    WriteIniString(host.ini.IniFile, "Preferences", "SaveHPJAsUnicode", "1");
    auto g = Generator();
    g->H32CreateProjectFile();
    g->H32FinishProjectFile();
    const QString path = host.ini.DirWinHelp + "/MyHelp.hpj";
    ASSERT_TRUE(g->SaveProjectFile(path));
    // EF BB BF is the UTF-8 byte order mark. The comment line of the project file follows at once,
    // with nothing between them.
    EXPECT_TRUE(ReadAll(path).startsWith("\xEF\xBB\xBF;Created with Quorvane on "));
}

TEST_F(WinHelpTest, LinkAndControlForms)
{
    // One row for each kind of link, with the values that change its form: window and help file, a
    // leading "%", a web address, two local files, macros with and without "!", and a bookmark
    // ending in a bracketed number.
    Exec("INSERT INTO Links (LinkID, LinkToCS, LinkType, Window, HelpFile, Bookmark) VALUES "
         "(1, 'Installing', 'T', 'Main', 'other.HLP', ''),"
         "(2, '%Tip', 'P', '', 'x.chm', ''),"
         "(3, 'www.x.org', 'I', '', '', ''),"
         "(4, 'manual.pdf', 'I', '', '', ''),"
         "(5, 'Close()', 'M', '', '', ''),"
         "(6, '!Exit()', 'M', '', '', ''),"
         "(7, 'Page', 'T', '', '', 'mark [12]'),"
         "(8, 'notes.txt', 'I', '', '', '');"
         "INSERT INTO Conditions (ID, Condition, Use) VALUES (1, 'Off', 0), (2, 'On', 1);");
    // The links were added after the project was opened, so an open dataset must be read again
    // before the generator looks them up.
    if (dmod->dsLinks.Active())
        dmod->dsLinks.Requery();
    else
        dmod->dsLinks.Open();
    auto g = Generator();
    BO_RTF_WINHELP_LINKS = true;
    RVDocument doc;
    const QStringList expected = {"\\uldb\\v Installing>Main@other.HLP}", "\\ul\\v Tip}", "\\uldb\\v !EF(\"www.x.org\",\"\",5,\"\")}",
                                  "\\uldb\\v manual.pdf}", "\\v !Close()}", "\\v !Exit()}", "\\uldb\\v Pagemark}",
                                  "\\uldb\\v !EF(\"notes.txt\",\"\",5,\"\")}"};
    for (int i = 0; i < expected.size(); ++i) {
        doc.AddNL("x", 0, 0);
        // Item i carries the LinkID i + 1 as its tag, which ties each expected text to its row
        // above.
        doc.GetItem(i).Tag = QString::number(i + 1);
        QString url;
        g->rvAllURLNeeded(doc, i, url);
        EXPECT_EQ(url, expected[i]) << i + 1;
    }
    BO_RTF_WINHELP_LINKS = false;
    QString url;
    // Item 0 still has the tag "1", so the same call now shows the result without the link mode.
    g->rvAllURLNeeded(doc, 0, url);
    EXPECT_EQ(url, "1") << "outside WinHelp mode the tag stays";

    QDir().mkpath(host.ini.DirSharedImages);
    // The picture is 4 by 4 so that the 2 by 3 copy checked at the end can come from scaling
    // alone.
    QImage(4, 4, QImage::Format_RGB32).save(host.ini.DirSharedImages + "/pic.png");
    struct Case {
        std::unique_ptr<RVControl> control;
        QString out;
    };
    // Alignments 0, 1 and 2 become bml, bmc and bmr. Hot spots need an .shg, a plain picture a
    // .bmp, and a picture that isn't there the template's ImageNotFound. The bookmark gives
    // Pagemark, the same name the link above jumps to. Condition 1 is off and gets its markers,
    // with an empty Hint as the end; condition 2 is on and writes nothing.
    Case cases[] = {
        {Control("TqvHotImage", {{"ImageName", "pic.png"}, {"WinHelpAlignment", 1}, {"HotSpots", QStringList{"r;1;1;2;2;T;1;;a;b"}}}),
         "\\{bmc pic.shg\\}"},
        {Control("TqvHotImage", {{"ImageName", "pic.png"}, {"WinHelpAlignment", 0}, {"ActualWidth", 4}, {"ActualHeight", 4},
                                 {"Width", 2}, {"Height", 3}}),
         "\\{bml pic.bmp\\}"},
        {Control("TqvHotImage", {{"ImageName", "gone.png"}, {"WinHelpAlignment", 2}}),
         "\\{bmr " + QDir(host.ini.DirTemplates).filePath("Images/ImageNotFound.bmp") + "\\}"},
        {Control("TzelButton", {{"Caption", "Go"}, {"Macro", "JI(`a')"}}), "\\{button Go,JI(`a')\\}"},
        {Control("TRzToolButton", {{"Caption", "Page"}, {"Hint", "mark [12]"}}), "{#{\\footnote{#} Pagemark}}"},
        {Control("TCondition", {{"Caption", "1"}, {"Hint", "IF"}}), "[$X$IF_CON1]"},
        {Control("TCondition", {{"Caption", "1"}, {"Hint", ""}}), "[$X$END_CON1]"},
        {Control("TCondition", {{"Caption", "2"}, {"Hint", "IF"}}), ""},
    };
    for (Case &c : cases) {
        QString out;
        g->rvAllSaveComponentToFile(doc, 0, c.control.get(), rvsfRTF, out);
        EXPECT_EQ(out, c.out) << c.control->ClassName().toStdString();
    }
    // The second case shows the picture at 2 by 3 although its actual size is 4 by 4, so the copy
    // must follow Width and Height.
    EXPECT_EQ(QImage(host.ini.DirSharedImages + "/pic.bmp").size(), QSize(2, 3)) << "a BMP copy at the shown size";
}

TEST_F(WinHelpTest, ChecksRefuseWhatTheCompilerCannotUse)
{
    Exec("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) VALUES (1, 0, 1, 'T', 'One', 'one');");
    const QString hlp = host.ini.DirWinHelp + "/MyHelp.hlp";
    struct Case {
        const char *name;
        std::function<void()> arrange;
        const char *message; // nullptr: passes
    };
    // For the help file held open, a folder is made under the file's own name: it can't be removed
    // as a file, which acts like a lock and works on every system. An underscore, blanks and a
    // hyphen pass in the name; a dot before the ending does not.
    const Case cases[] = {
        {"missing icon", [&] { host.SetProjectProperty(27, Dir() + "/none.ico"); }, "Your Icon file does not exist."},
        {"underscore passes", [&] { dialog->fldHlpFileName->setText("my_file.hlp"); }, nullptr},
        {"blanks and hyphens pass", [&] { dialog->fldHlpFileName->setText("My File-2"); }, nullptr},
        {"a dot fails", [&] { dialog->fldHlpFileName->setText("my.file.hlp"); }, "WinHelp only allows plain characters"},
        {"help file held open", [&] { QDir().mkpath(hlp); }, "Please close your Help file before compiling."},
        {"compiler set up but missing", [&] {
             WriteIniString(host.ini.IniFile, "Preferences", "WinHelpCompiler", Dir() + "/nowhere/hcw");
         }, "The WinHelp compiler files were not found."},
    };
    for (const Case &c : cases) {
        // Everything a case may have changed is put back first, so each one fails for its own
        // reason and not for that of the case before.
        host.SetProjectProperty(27, "");
        dialog->fldHlpFileName->setText("MyHelp.hlp");
        WriteIniString(host.ini.IniFile, "Preferences", "WinHelpCompiler", "");
        QDir(hlp).removeRecursively();
        c.arrange();
        auto g = Generator();
        AnswererScope answers;
        if (c.message)
            answers->ExpectBox(QString::fromUtf8(c.message), IDOK);
        // The check must pass exactly where no message is expected.
        EXPECT_EQ(g->Compile32CheckBasics(), c.message == nullptr) << c.name;
    }
    // The last cases leave a folder or a compiler path behind, which would disturb the checks
    // below.
    QDir(hlp).removeRecursively();
    WriteIniString(host.ini.IniFile, "Preferences", "WinHelpCompiler", "");
    // A refused name keeps the old help file.
    { QFile f(hlp); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
    // The name has to be checked before the old help file is deleted; in the other order a typing
    // mistake would cost the user the last good file.
    dialog->fldHlpFileName->setText("my.file");
    {
        AnswererScope answers;
        answers->ExpectBox("WinHelp only allows plain characters", IDOK);
        EXPECT_FALSE(Generator()->Compile32CheckBasics());
    }
    EXPECT_TRUE(QFileInfo::exists(hlp));
    dialog->fldHlpFileName->setText("MyHelp.hlp");
    // Passing the checks removes the old help file, so one found after the compile has to come
    // from that compile.
    EXPECT_TRUE(Generator()->Compile32CheckBasics());
    EXPECT_FALSE(QFileInfo::exists(hlp)) << "the old help file goes";
}

TEST_F(WinHelpTest, AStandInCompilerMakesTheHelpFileWhichIsCopiedAndOpened)
{
    TinyProject();
    const QString stub = Dir() + "/hcw-stub";
    {
        QFile f(stub);
        // The script gets the project path as its third argument and strips ".hpj" from it to name
        // its output, as the generator expects the files beside the project file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Called with /c /e and the project path: writes name.hlp and name.err beside it.
        f.write("#!/bin/sh\nhpj=\"$3\"\nbase=\"${hpj%.hpj}\"\necho help > \"$base.hlp\"\n"
                "printf 'HC1012: Warning: lines\\r\\nkept line\\r\\n' > \"$base.err\"\n");
    }
    // The script needs the right to be executed, or the generator couldn't start it.
    QFile::setPermissions(stub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The path is stored in quotes, as a user would write one with blanks, and the generator has
    // to take them off.
    WriteIniString(host.ini.IniFile, "Preferences", "WinHelpCompiler", "\"" + stub + "\"");
    const QString copy = Dir() + "/copy";
    QDir().mkpath(copy);
    // Property 39 is the folder for the copies; the box in the dialog switches the copying on.
    host.SetProjectProperty(39, copy);
    dialog->xbxCopyWinHelpFilesTo->setChecked(true);
    QStringList opened;
    // The hook takes the place of opening a file with the desktop's program and records the name.
    // Returning true reports that the opening worked.
    SetShellOpenHook([&](const QString &f) { opened << f; return true; });
    AnswererScope answers;
    EXPECT_TRUE(Generator()->Compile32bit());
    const QString out = host.ini.DirWinHelp + "/";
    EXPECT_TRUE(QFileInfo::exists(out + "MyHelp.hlp"));
    EXPECT_FALSE(QFileInfo::exists(out + "MyHelp.hpj")) << "the project file goes after the compile";
    EXPECT_TRUE(QFileInfo::exists(out + "MyHelp001.rtf"));
    // The script wrote one HC1012 warning and one other line; the warning must be filtered out of
    // the log.
    EXPECT_FALSE(ReadAll(out + "MyHelp.err").contains("HC1012"));
    EXPECT_TRUE(QFileInfo::exists(copy + "/MyHelp.hlp"));
    EXPECT_TRUE(QFileInfo::exists(copy + "/MyHelp.cnt"));
    // The file is opened once, from the output folder and not from the copy.
    EXPECT_EQ(opened, QStringList{out + "MyHelp.hlp"});
    EXPECT_FALSE(BO_RTF_WINHELP_LINKS);
}

TEST_F(WinHelpTest, NoHelpFileIsNoSuccess)
{
    TinyProject();
    const QString stub = Dir() + "/hcw-fails";
    {
        QFile f(stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes an error log but no help file and ends with code 1. The missing help file has to
        // count as a failure.
        f.write("#!/bin/sh\nprintf 'HC3025: Error: broken\\r\\n' > \"${3%.hpj}.err\"\nexit 1\n");
    }
    QFile::setPermissions(stub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    WriteIniString(host.ini.IniFile, "Preferences", "WinHelpCompiler", "\"" + stub + "\"");
    QStringList opened;
    SetShellOpenHook([&](const QString &f) { opened << f; return true; });
    AnswererScope answers;
    answers->ExpectBox("Sorry, the compile failed to complete successfully.", IDOK);
    EXPECT_FALSE(Generator()->Compile32bit());
    // With no help file to show, the log is opened in its place, as the single file.
    EXPECT_EQ(opened, QStringList{host.ini.DirWinHelp + "/MyHelp.err"}) << "the error log is shown";
}

TEST_F(WinHelpTest, CancelKeepsThePartsWrittenSoFar)
{
    TinyProject();
    auto g = Generator();
    g->H32CreateProjectFile();
    ASSERT_TRUE(g->TopicPass());
    // The topic part is already on disk when the flag is set, so PopupPass stops by itself and
    // leaves that part alone.
    dialog->CancelRequested = true;
    EXPECT_FALSE(g->PopupPass());
    EXPECT_TRUE(g->Cancelled);
    EXPECT_TRUE(QFileInfo::exists(host.ini.DirWinHelp + "/MyHelp001.rtf"));

    // A cancel during a whole run ends it with False and the WinHelp link mode off.
    auto run = Generator();
    // The timer fires when the run first handles events, so the cancel comes from inside
    // Compile32bit, as a click on the button would.
    QTimer::singleShot(0, [&] { dialog->CancelRequested = true; });
    EXPECT_FALSE(run->Compile32bit());
    EXPECT_TRUE(run->Cancelled);
    EXPECT_FALSE(BO_RTF_WINHELP_LINKS);
}

TEST_F(WinHelpTest, ADamagedPageLosesOnlyItsText)
{
    TinyProject();
    // The zip entry itself is valid but its content is no document, so unpacking works and the
    // loading fails, which is the path to be tested.
    SetBlob("Topics", "RV", 3, ZipPackEntry("not a document stream", "DummyFileName"));
    LogCapture log;
    auto g = Generator();
    g->H32CreateProjectFile();
    ASSERT_TRUE(g->TopicPass());
    EXPECT_TRUE(log.Contains("* EXCEPT LoadRVFFromStream ABC60: "));
    // One warning for the damaged page, with the reason in brackets; the filter looks for the
    // page's title, so the user can find it.
    EXPECT_EQ(dialog->Warnings.filter(QRegularExpression("^Page First steps: its text could not be read \\(.+\\)")).size(), 1)
        << dialog->Warnings.join('\n').toStdString();
    const QByteArray topics = ReadAll(host.ini.DirWinHelp + "/MyHelp001.rtf");
    EXPECT_TRUE(topics.contains("[$#FOOTNOTE]First_steps[$#2BAR]")) << "the damaged page keeps its footnotes";
    EXPECT_TRUE(topics.contains("The end.")) << "the other page is complete";
}

TEST_F(WinHelpTest, ContentsFileEntries)
{
    // Mixes entries that are written with ones that must be left out: Excluded by its flag, Ghost
    // by its ImageIndex, External by property 20, "Says yes" because its macro is just "Yes", and
    // "a::b" among the includes. Root pages get level 1, their children 2.
    Exec("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, ExcludeWinHelp, ImageIndex) VALUES "
         "(1, 0, 1, 'H', 'Über [$PRODUCT]', 'h', 0, 0),"
         "(2, 1, 1, 'T', 'Excluded', 'ex', 1, 0),"
         "(3, 1, 2, 'T', 'Ghost', 'gh', 0, 46),"
         "(4, 1, 3, 'T', 'External', 'ext', 0, 0),"
         "(5, 1, 4, 'T', 'Other file', 'of', 0, 0),"
         "(6, 0, 2, 'M', 'Run it', 'm1', 0, 0),"
         "(7, 0, 3, 'M', 'Says yes', 'm2', 0, 0),"
         "(8, 0, 4, 'I', 'more.cnt', 'i1', 0, 0),"
         "(9, 0, 5, 'I', 'a::b', 'i2', 0, 0),"
         "(10, 1, 5, 'T', '[$unknown] café', 'cafe', 0, 0);");
    AddVariable("[$PRODUCT]", {"Widget"}, true);
    SetBlob("Topics", "Properties", 4, PageProps({{20, "Yes"}}));
    SetBlob("Topics", "Properties", 5, PageProps({{10, "@other.hlp"}, {11, "Main"}}));
    SetBlob("Topics", "Properties", 6, PageProps({{12, "CloseWindow()"}}));
    SetBlob("Topics", "Properties", 7, PageProps({{12, "Yes"}}));
    TPropertyStore tabs;
    // The "?" and the empty entry give no :Tab line, and the blanks around "Tab two" are trimmed.
    tabs.SetItems({"Tab one", "?", "", "  Tab two  "});
    dmod->db.Execute("UPDATE Project SET HlpCntTabs=:B", {{"B", tabs.ToUtf16(true)}});
    // The project row was changed behind the open dataset and has to be read again.
    dmod->ds.Requery();
    host.SetProjectProperty(66, "ANSI");
    const QString file = host.ini.DirWinHelp + "/Other";
    ASSERT_TRUE(Generator()->SaveWinHelpContents(file));
    // ":Base" takes its name from the file being saved, Other, and not from the project. The
    // literal is split after \xDC because the "b" and "e" of "ber" are hex digits and would be
    // read as part of the escape.
    EXPECT_EQ(ReadAll(file).toStdString(),
              std::string(":Base Other.hlp\r\n:Title My Help\r\n:Tab Tab one\r\n:Tab Tab two\r\n"
                          "1 \xDC" "ber Widget\r\n2 Other file=of@other.hlp>Main\r\n2 [$unknown] caf\xE9=cafe\r\n"
                          "1 Run it=!CloseWindow()\r\n:include more.cnt\r\n\r\n"))
        << "accented letters in the file's code page, never as HTML entities";
}

TEST_F(WinHelpTest, ContentsFileWalksTheWindowsTreeAndWarnsOfLostCharacters)
{
    // A page that is its own parent stands at the top, with its children a level below; a
    // page whose parent is gone is hidden in the window and left out with its children.
    Exec(QString::fromUtf8("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) VALUES "
                           "(1, 0, 1, 'H', 'Start', 'start'),"
                           "(2, 1, 1, 'T', 'First', 'first'),"
                           "(3, 3, 2, 'H', 'Self', 'self'),"
                           "(4, 3, 1, 'T', 'Okno główne', 'okno'),"
                           "(5, 99, 1, 'T', 'Orphan', 'orphan'),"
                           "(6, 5, 1, 'T', 'Orphan child', 'orphan_child');"));
    // With the character set left empty, the file is written in code page 1252 here.
    host.SetProjectProperty(66, "");
    const QString file = host.ini.DirWinHelp + "/MyHelp.cnt";
    AnswererScope answers;
    // The Polish "ł" is not in code page 1252 and becomes "?", while "ó" is and becomes \xF3. The
    // user hears of the loss in a box, and the log keeps it.
    answers->ExpectBox("MyHelp.cnt are not in code page 1252 and were written as \"?\"", IDOK);
    LogCapture log;
    ASSERT_TRUE(Generator()->SaveWinHelpContents(file));
    EXPECT_EQ(ReadAll(file).toStdString(),
              std::string(":Base MyHelp.hlp\r\n:Title My Help\r\n1 Start\r\n2 First=first\r\n1 Self\r\n2 Okno g?\xF3wne=okno\r\n\r\n"));
    EXPECT_TRUE(log.Contains("Some characters of " + file + " are not in code page 1252"));
}

TEST_F(WinHelpTest, HeaderFilesHoldTheirOwnHeadsAndLines)
{
    TinyProject();
    // Properties 73 and 76 switch on the two header files; 74 and 75 give the words before each
    // constant and the prefix of its name in the .bas file.
    host.SetProjectProperty(73, "Y");
    host.SetProjectProperty(76, "Y");
    host.SetProjectProperty(74, "Public Const");
    host.SetProjectProperty(75, "IDH_");
    auto g = Generator();
    g->H32CreateProjectFile();
    // Both passes must run before the header files are saved, since the lines for the pages are
    // gathered there.
    ASSERT_TRUE(g->TopicPass());
    ASSERT_TRUE(g->PopupPass());
    ASSERT_TRUE(g->SaveHeaderFiles());
    const QString rule(84, '-');
    // Formats the date as the generator does. The two agree because SetUp fixes the default locale
    // and Generator the clock.
    const QString now = QLocale().toString(kNow, QLocale::ShortFormat);
    // Splitting at the line ends shows the exact lines; the empty last entry means the file ends
    // with a line break. The heading has no line here either.
    EXPECT_EQ(QString::fromLatin1(ReadAll(host.ini.DirWinHelp + "/MyHelp.hh")).split("\r\n"),
              (QStringList{"/*" + rule, " Help Context Strings and HelpIDs for MyHelp", " Generated by Quorvane - " + now,
                           rule + "*/", "#define Installing 2", "#define First_steps 3", "#define Tip 10001", ""}));
    // The prefix IDH_ belongs to this file alone, and a line with one blank closes it.
    EXPECT_EQ(QString::fromLatin1(ReadAll(host.ini.DirWinHelp + "/MyHelp.bas")).split("\r\n"),
              (QStringList{"'" + rule, "' Help Context Strings and HelpIDs for MyHelp", "' Generated by Quorvane - " + now,
                           "'" + rule, "Public Const IDH_Installing = 2", "Public Const IDH_First_steps = 3",
                           "Public Const IDH_Tip = 10001", " ", ""}));
}

TEST_F(WinHelpTest, OkOnTheWinHelpTabReachesTheGenerator)
{
    TinyProject();
    // Puts the real generators into the dialog, so that OK runs the same way as in the program,
    // with the current tab choosing WinHelp.
    dialog->Generators = CompileGenerators();
    dialog->pcNav->setCurrentWidget(dialog->tsWinHelp);
    // The unattended file sets the name in place of the user. "Manual.v2.hlp" has two dots and is
    // cut at the first, which leaves "Manual" for all the files.
    const QString ini = WriteFile("unattended.ini", "[WinHelp Options]\r\nFileName=Manual.v2.hlp\r\n");
    dialog->CommandLineIniFile = ini;
    AnswererScope answers;
    answers->ExpectBox("No WinHelp compiler is set up.", IDOK);
    dialog->btnOKClick();
    EXPECT_EQ(host.GetProjectProperty(7), "Manual") << "the part before the first dot";
    // No compiler ran, so the project file stays here, while a successful compile deletes it.
    EXPECT_TRUE(QFileInfo::exists(host.ini.DirWinHelp + "/Manual.hpj")) << "the sources stay for a compile elsewhere";
    EXPECT_TRUE(QFileInfo::exists(host.ini.DirWinHelp + "/Manual001.rtf"));
    EXPECT_FALSE(BO_RTF_WINHELP_LINKS);
}

TEST_F(WinHelpTest, ATranslationCompileReadsOnlyItsLanguagesPopups)
{
    TinyProject();
    // This popup has no German row, so it must not appear, which the count of one at the end
    // confirms.
    Exec("INSERT INTO Popups (ID, Title, ContextString, HelpID) VALUES (2, 'Gone', 'Gone', 10002);");
    const QString trFile = Dir() + "/German.mdb";
    ASSERT_TRUE(QFile::copy(TemplateFile("TrMaster.mdb"), trFile));
    // A copy takes over the permissions of its template, which may be read-only, so the owner gets
    // the right to write before the database is opened.
    QFile(trFile).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dmod->dbTr.Open(trFile);
    // Three rows, one of which may come through: popup 1 in German. The French row shares its ID,
    // and the German row 3 has no Popups row behind it.
    dmod->dbTr.ExecuteScript("INSERT INTO TranslatedPopups (ID, TrLanguage, TranslatedTitle, HelpID) VALUES "
                             "(1, 'German', 'Hinweis', 10001), (1, 'French', 'Astuce', 10001), (3, 'German', 'Waise', 10003);");
    host.fldTrLanguage = "German";
    dialog->xbxCompileTr->setChecked(true);
    LogCapture log;
    auto g = Generator();
    g->H32CreateProjectFile();
    ASSERT_TRUE(g->PopupPass());
    // TopicPass was not run, so the first file in the list is the popup part.
    const QByteArray popups = ReadAll(host.ini.DirWinHelp + "/" + g->RtfFileList.first());
    EXPECT_TRUE(popups.contains("[$#FOOTNOTE_TITLE]Hinweis[$#2BAR]"));
    EXPECT_FALSE(popups.contains("Astuce")) << "another language's popup";
    EXPECT_FALSE(popups.contains("Waise")) << "a translated popup without its Popups row is left out";
    EXPECT_TRUE(log.Contains("POPUP: no Popups row for 3"));
    EXPECT_EQ(popups.count("[$#FOOTNOTE]"), 1);
    dmod->dbTr.Close();
}

TEST_F(WinHelpTest, AnEmptyFileNameIsFilledInForEveryFile)
{
    // A project whose WinHelp file name was never set shows ".hlp" in the field.
    TinyProject();
    // Property and host field are both emptied, so the title "My Help" is the one source left for
    // a name.
    host.SetProjectProperty(7, "");
    host.fldFilename.clear();
    dialog->fldHlpFileName->setText(".hlp");
    dialog->Generators = CompileGenerators();
    dialog->pcNav->setCurrentWidget(dialog->tsWinHelp);
    AnswererScope answers;
    answers->ExpectBox("No WinHelp compiler is set up.", IDOK);
    dialog->btnOKClick();
    // The checks fill the name from the title first.
    EXPECT_EQ(host.GetProjectProperty(7), "My Help");
    // An empty base name would have produced a file called just ".hpj".
    EXPECT_FALSE(QFileInfo::exists(host.ini.DirWinHelp + "/.hpj"));
    QFile hpj(host.ini.DirWinHelp + "/My Help.hpj");
    ASSERT_TRUE(hpj.open(QIODevice::ReadOnly));
    // The filled-in name has to reach the inside of the project file too, or the compiler would
    // make a help file without a name.
    EXPECT_TRUE(hpj.readAll().contains("HLP=My Help.hlp\r\n"));
}
