// The WinHelp project, topic and footnote readers on hand-written sources in the decompiler's
// "{\up #}{\footnote # ...}" form and in the word processors' "\super" form.

#include "ImportFixture.h"
#include "import/qv_HpjFile.h"
#include "import/qv_WinHelpFootnotes.h"
#include "import/qv_WinHelpProject.h"
#include "import/qv_WinHelpTopics.h"
#include "platform/richtext/formats/RVRtfReader.h"

using namespace qv;
using qv::test::ImportTest;

namespace {

QByteArray B(const char *s) { return QByteArray(s); }

// ---- footnotes -------------------------------------------------------------------------

TEST(WinHelpFootnotes, DecompilerFormGivesTheValueAndLeavesNoTrace)
{
    QByteArray page = B("\\pard Text {\\up #}{\\footnote # IDH_X} more{\\up $}{\\footnote $ The Title}\\par ");
    TFootnotes f;
    ASSERT_TRUE(ExtractFootnotesV2(page, f));
    ASSERT_EQ(f.Hash.size(), 1);
    EXPECT_EQ(f.Hash[0], B("IDH_X"));
    EXPECT_EQ(f.Title, B("The Title"));
    EXPECT_EQ(page, B("\\pard Text  more\\par "));
}

TEST(WinHelpFootnotes, FormsOfTheDecompilerAndOfWordProcessorsGiveTheSameValues)
{
    const struct {
        const char *name;
        const char *page;
    } forms[] = {
        {"decompiler, plain", "{\\up #}{\\footnote\\pard\\plain{\\up #} IDH_X}{\\up K}{\\footnote\\pard\\plain{\\up K} alpha;beta}"
                              "{\\up K}{\\footnote\\pard\\plain{\\up K} gamma}{\\up +}{\\footnote\\pard\\plain{\\up +} main:0003}Body"},
        {"super groups", "{\\cs15\\super #}{\\footnote \\pard\\plain \\s16\\fs20 {\\cs15\\super #} IDH_X}"
                         "{\\cs15\\super K}{\\footnote \\pard\\plain {\\cs15\\super K} alpha;beta}"
                         "{\\cs15\\super K}{\\footnote \\pard\\plain {\\cs15\\super K} gamma}"
                         "{\\cs15\\super +}{\\footnote \\pard\\plain {\\cs15\\super +} main:0003}Body"},
        {"mark before the group", "{\\super #{\\footnote {\\super #} IDH_X}}{\\super K{\\footnote {\\super K} alpha;beta}}"
                                  "{\\super K{\\footnote {\\super K} gamma}}{\\super +{\\footnote {\\super +} main:0003}}Body"},
    };
    for (const auto &form : forms) {
        QByteArray page(form.page);
        TFootnotes f;
        ASSERT_TRUE(ExtractFootnotesV2(page, f)) << form.name;
        EXPECT_EQ(f.Hash, QList<QByteArray>{B("IDH_X")}) << form.name;
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the comma inside the braces.
        EXPECT_EQ(f.Key, (QList<QByteArray>{B("alpha;beta"), B("gamma")})) << form.name;
        EXPECT_EQ(f.BrowseName, B("main")) << form.name;
        EXPECT_EQ(f.BrowseNumber, B("0003")) << form.name;
        EXPECT_EQ(f.Title, B("alpha")) << form.name << ": no $, the first keyword up to ';'";
        EXPECT_FALSE(page.contains("\\footnote")) << form.name;
        EXPECT_FALSE(page.contains("IDH_X")) << form.name;
        // Only the end of the page is compared, because a mark's superscript group can leave a
        // brace in front of the text.
        EXPECT_TRUE(page.endsWith("Body")) << form.name << ": " << page.constData();
    }
}

TEST(WinHelpFootnotes, BrowseWithoutColonAndTitleFromTheContextString)
{
    // Without a colon the browse value yields neither a name nor a number. With no $ and no K
    // footnote, the title falls back to the # value, the last choice after those two.
    QByteArray page = B("{\\up #}{\\footnote # IDH_ONLY}{\\up +}{\\footnote + loose}Text");
    TFootnotes f;
    ASSERT_TRUE(ExtractFootnotesV2(page, f));
    EXPECT_TRUE(f.BrowseName.isEmpty());
    EXPECT_TRUE(f.BrowseNumber.isEmpty());
    EXPECT_EQ(f.Title, B("IDH_ONLY"));
    EXPECT_EQ(page, B("Text"));
}

TEST(WinHelpFootnotes, MacroAndBuildTagFootnotesRemoveOnlyThemselves)
{
    // The macro footnote follows a "\plain" whose letters must not be taken for a mark.
    QByteArray page = B("\\pard\\plain Keep this text{\\up !}{\\footnote\\pard\\plain{\\up !} CloseWindow(`main')}"
                        " and this{\\super *}{\\footnote {\\super *} BUILD_TAG} too{\\up #}{\\footnote # IDH_M}");
    TFootnotes f;
    ASSERT_TRUE(ExtractFootnotesV2(page, f));
    // The superscript group's own "{" stays; the page's braces are balanced when it is stored.
    EXPECT_EQ(page, B("\\pard\\plain Keep this text and this{ too"));
    EXPECT_EQ(f.Hash, QList<QByteArray>{B("IDH_M")});
    // Both lists stay empty, which shows that no letter of "\plain" or "Keep" was read as the mark
    // of a footnote.
    EXPECT_TRUE(f.A.isEmpty());
    EXPECT_TRUE(f.Key.isEmpty());
}

TEST(WinHelpFootnotes, CancelLeavesThePageAsItWas)
{
    const QByteArray original = B("{\\super K}{\\footnote {\\super K} key}Text");
    QByteArray page = original;
    TFootnotes f;
    // A callback that answers true stops the work. The result false then tells a cancelled page
    // from a finished one, and the caller keeps a page that is not half cut.
    EXPECT_FALSE(ExtractFootnotesV2(page, f, [] { return true; }));
    EXPECT_EQ(page, original);
}

TEST(WinHelpFootnotes, FootnoteWithoutItsRepeatedMarkEndsAtItsFirstBrace)
{
    // No group repeats the mark here, so the value runs from the word \footnote to the first
    // closing brace, and the bare # in front goes with it. The later bold group must not be drawn
    // into the note.
    QByteArray page = B("#{\\footnote IDH_BARE} kept {\\b bold}");
    TFootnotes f;
    ASSERT_TRUE(ExtractFootnotesV2(page, f));
    EXPECT_EQ(f.Hash, QList<QByteArray>{B("IDH_BARE")});
    EXPECT_EQ(page, B(" kept {\\b bold}"));
}

// Word writes an accented letter as "\'e9" (and, for letters outside the code page, as
// "\uN" with a fallback): these are text, and only formatting words are cut from a value.
TEST(WinHelpFootnotes, EscapedLettersInWordsFootnotesAreText)
{
    const struct {
        const char *page;
        const char *title, *key;
    } cases[] = {
        {"{\\cs15\\super $}{\\footnote \\pard\\plain \\s16\\fs20 {\\cs15\\super $} Introduction to the Caf\\'e9}"
         "{\\cs15\\super K}{\\footnote \\pard\\plain \\s16\\fs20 {\\cs15\\super K} introduction;caf\\'e9;getting started}Body",
         "Introduction to the Caf\xe9", "introduction;caf\xe9;getting started"},
        // Formatting inside the value still goes; the letter after it stays.
        {"{\\cs15\\super $}{\\footnote \\pard\\plain {\\cs15\\super $} \\f1\\fs20 Cr\\'e8me br\\'fbl\\'e9e}"
         "{\\cs15\\super K}{\\footnote \\pard\\plain {\\cs15\\super K} \\lang1036 cr\\'e8me}Body",
         "Cr\xe8me br\xfbl\xe9" "e", "cr\xe8me"},
        // "\u233" with its fallback "\'e9", and "\uc0\u8364" (no fallback) in code page 1252.
        {"{\\cs15\\super $}{\\footnote \\pard\\plain {\\cs15\\super $} Caf\\u233\\'e9 prices}"
         "{\\cs15\\super K}{\\footnote \\pard\\plain {\\cs15\\super K} prices;\\uc0\\u8364 }Body",
         "Caf\xe9 prices", "prices;\x80"},
    };
    for (const auto &c : cases) {
        QByteArray page(c.page);
        TFootnotes f;
        ASSERT_TRUE(ExtractFootnotesV2(page, f)) << c.page; // the ANSI code page, 1252
        EXPECT_EQ(f.Title, QByteArray(c.title)) << c.page;
        EXPECT_EQ(f.Key, QList<QByteArray>{QByteArray(c.key)}) << c.page;
        EXPECT_TRUE(page.endsWith("Body")) << page.constData();
    }
}

// ---- the project file ------------------------------------------------------------------

TEST(WinHelpProject, SectionHeadersAndTheFilesList)
{
    EXPECT_EQ(ExtractRtfFileNames({QStringLiteral("[files]"), QStringLiteral("a.rtf"), QStringLiteral("B.RTF")}),
              (QStringList{QStringLiteral("a.rtf"), QStringLiteral("B.RTF")}));
    // The header has to stand alone on its line, in either letter case. With text after it the
    // section is not recognised and the list stays empty.
    EXPECT_TRUE(ExtractRtfFileNames({QStringLiteral("[FILES] ;x"), QStringLiteral("a.rtf")}).isEmpty());
    // A blank line ends the list just as a new section does, so b.rtf is not read.
    EXPECT_EQ(ExtractRtfFileNames({QStringLiteral("[FILES]"), QStringLiteral("a.rtf"), QString(), QStringLiteral("b.rtf")}),
              QStringList{QStringLiteral("a.rtf")});
    EXPECT_EQ(ExtractRtfFileNames({QStringLiteral("[FILES]"), QStringLiteral("a.rtf"), QStringLiteral("[MAP]"), QStringLiteral("x.rtf 1")}),
              QStringList{QStringLiteral("a.rtf")});
}

TEST(WinHelpProject, MapLinesWithDefineOrTabGiveTheSamePair)
{
    // "lonely" has no value and gives no pair, and "after 1" stands beyond the blank line and is
    // not taken. ALIAS pairs go into the same two lists, with a context string instead of a number
    // as the value. Repeated pairs are kept, and a name and its value share one index.
    const THelpIdPairs p = ReadHelpIdPairs({QStringLiteral("[MAP]"), QStringLiteral("#define IDH_START 100"),
                                            QStringLiteral("IDH_START\t100"), QStringLiteral("#DEFINE  IDH_B   7 "),
                                            QStringLiteral("lonely"), QStringLiteral(" "), QStringLiteral("after 1"),
                                            QStringLiteral("[ALIAS]"), QStringLiteral("old_name = IDH_START")});
    EXPECT_EQ(p.Names, (QStringList{QStringLiteral("IDH_START"), QStringLiteral("IDH_START"), QStringLiteral("IDH_B"),
                                    QStringLiteral("old_name")}));
    EXPECT_EQ(p.Values, (QStringList{QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("7"), QStringLiteral("IDH_START")}));
}

// Two topics have a number as their context string and two share IDH_TWIN. The topics' HelpIDs lie
// just above NextHelpID, like numbers the import has handed out itself, while the popups show one
// HelpID already set and one still 0.
const char *const kPagesForMap = R"(
UPDATE Project SET NextHelpID = 10000, NextPopupHelpID = 1;
INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, HelpID, ContextString) VALUES
  (1, 0, 1, 'T', 'Start', 10001, '100'), (2, 0, 2, 'T', 'Twin one', 10002, 'IDH_TWIN'),
  (3, 0, 3, 'T', 'Twin two', 10003, 'IDH_TWIN'), (4, 0, 4, 'T', 'Intro', 10004, 'intro'),
  (5, 0, 5, 'T', 'Aliased', 10005, '55');
INSERT INTO Popups (ID, Title, HelpID, ContextString) VALUES (1, 'Had one', 2, 'POP_HAD'), (2, 'Zero', 0, 'POP_ZERO');
)";

TEST_F(ImportTest, MapAliasAndRtxNumbersReachThePages)
{
    ASSERT_TRUE(Open(MakeProject(QStringLiteral("Manual"), QLatin1String(kPagesForMap))));
    const QString hpjFile = WriteFile(QStringLiteral("src/Help.hpj"),
                                      "[OPTIONS]\r\nTITLE=x\r\n[MAP]\r\nIDH_START 100\r\nIDH_TWIN 300\r\nPOP_HAD 400\r\n"
                                      "POP_ZERO 401\r\n\r\n[ALIAS]\r\n55=IDH_FIFTY\r\n");
    const QString rtx = WriteFile(QStringLiteral("src/Help.rtx"), "ContextID=\"INTRO\"\r\n  contextNo=77\r\n");
    qv::test::LogCapture log;
    ExtractHelpIDs(*dm, THpjFile(hpjFile), rtx);
    // The context string 100 becomes IDH_START through the MAP line with that number, and 55
    // becomes IDH_FIFTY through ALIAS; both topics keep their HelpID. Only the first IDH_TWIN
    // takes 300, so the two do not end up with the same HelpID. INTRO in the RTX file finds intro
    // despite the letter case.
    EXPECT_EQ(Column(QStringLiteral("select ContextString||'='||HelpID from Topics order by ID")),
              QStringLiteral("IDH_START=10001,IDH_TWIN=300,IDH_TWIN=10003,intro=77,IDH_FIFTY=10005"));
    // A popup keeps a HelpID it already has, so POP_HAD stays at 2 although MAP gives 400, and
    // only the 0 of POP_ZERO gives way to 401.
    EXPECT_EQ(Column(QStringLiteral("select ContextString||'='||HelpID from Popups order by ID")), QStringLiteral("POP_HAD=2,POP_ZERO=401"));
    EXPECT_TRUE(log.Contains(QStringLiteral("  Assigning ForeHelp TOPIC HelpID. CS=intro")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Changing via ALIAS, ContextString from 100 to IDH_START")));
}

// ---- topic files -----------------------------------------------------------------------

const char *const kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times;}}"
                            "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
                            "{\\stylesheet{\\s0 Normal;}{\\s1\\keepn heading 1;}}";

// A topic with a "K" footnote, one whose title paragraph keeps with the next, a popup, a
// page without "#"; bookmarks, revision marks, line breaks and CR LF on the way.
QByteArray ThreeTopicsFile()
{
    QByteArray f(kHeader);
    f += "\r\n\\pard\\plain{\\up #}{\\footnote\\pard\\plain{\\up #} IDH_ONE}{\\up $}{\\footnote\\pard\\plain{\\up $} One}"
         "{\\up K}{\\footnote\\pard\\plain{\\up K} first;second}{\\up K}{\\footnote\\pard\\plain{\\up K} third}"
         "{\\up +}{\\footnote\\pard\\plain{\\up +} main : 0003}"
         "{\\*\\bkmkstart here}Page one\\insrsid123 text\\line next{\\charrsid77\\b  bold}\\par\r\n\\page\r\n";
    // Of the two blanks after \b0 the first ends the control word and the second is text, which
    // gives the title "Two été".
    f += "\\pard\\plain\\keepn{\\up #}{\\footnote\\pard\\plain{\\up #} IDH_TWO}{\\up $}{\\footnote\\pard\\plain{\\up $} \\b Two\\b0  "
         "\\'e9t\\'e9}{\\fs28 Title of two}\\par \\pard\\plain Body of two\\par \\page ";
    // A plain page whose only footnote is # is stored as a popup. That is why the cases below that
    // want a topic add a K footnote.
    f += "\\pard\\plain{\\up #}{\\footnote\\pard\\plain{\\up #} IDH_POP}Popup text\\par \\page ";
    f += "\\pard\\plain No footnote here\\par}";
    return f;
}

// Each case starts with a project that has no pages. The path in hpj matters for its folder, where
// topic files are looked for; the Help.rtf it lists is not written, since the cases pass bytes or
// write a file of their own.
class TopicReaderTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // The counters hold the last number used, so the first topic gets 10001 and the first
        // popup gets 2.
        ASSERT_TRUE(Open(MakeProject(QStringLiteral("Manual"),
                                     QStringLiteral("UPDATE Project SET NextHelpID = 10000, NextPopupHelpID = 1;"))));
        hpj = WriteFile(QStringLiteral("src/Help.hpj"), "[FILES]\r\nHelp.rtf\r\n");
    }
    // Returns the first field of the first row as raw bytes, so that stored RTF is compared
    // without being decoded as text. An empty result means either no row or an empty column, so a
    // check for emptiness needs another one that proves the row exists.
    QByteArray Blob(const QString &sql)
    {
        DataSet q(&dm->db);
        q.SetCommandText(sql);
        q.Open();
        return q.IsEmpty() ? QByteArray() : q.Fields(0).AsBytes();
    }
    QString hpj;
};

TEST_F(TopicReaderTest, ThreePagesGiveTwoTopicsAndAPopup)
{
    TWinHelpTopicReader reader(*dm, hpj);
    reader.TopicSequence = 1;
    ASSERT_TRUE(reader.ImportRtfBytes(ThreeTopicsFile()));
    EXPECT_EQ(Column(QStringLiteral("select Title||'|'||ContextString||'|'||HelpID||'|'||Sequence||'|'||PageType||'|'||ImageIndex from Topics order by ID")),
              QString::fromUtf8("One|IDH_ONE|10001|1|T|9,Two été|IDH_TWO|10002|2|T|9"));
    EXPECT_EQ(Column(QStringLiteral("select Title||'|'||ContextString||'|'||HelpID from Popups")), QStringLiteral("IDH_POP|IDH_POP|2")) << "no $: the title is the context string";
    EXPECT_TRUE(Blob(QStringLiteral("select Rtf from Popups")).contains("Popup text"));
    EXPECT_EQ(Value(QStringLiteral("select NextHelpID||'/'||NextPopupHelpID from Project")), QStringLiteral("10002/2"));
    // The values of both K footnotes are joined with ";". "main : 0003" is split at the colon and
    // trimmed, and the number is stored as 3, without its zeros.
    EXPECT_EQ(Value(QStringLiteral("select SearchKeys||'|'||BrowseName||'|'||BrowseID from Topics where ID = (select min(ID) from Topics)")),
              QStringLiteral("first;second;third|main|3"));

    const QByteArray one = Blob(QStringLiteral("select Rtf from Topics where ContextString = 'IDH_ONE'"));
    // The whole header is repeated in front of the region because font and colour numbers in the
    // text refer to the tables in it.
    EXPECT_TRUE(one.startsWith(kHeader)) << one.constData();
    for (const char *gone : {"{\\*\\bkmk", "\\insrsid", "\\charrsid", "\r\n", "\\footnote", "\\line"})
        EXPECT_FALSE(one.contains(gone)) << gone;
    EXPECT_TRUE(one.contains("text\\par next")) << one.constData();
    EXPECT_TRUE(Blob(QStringLiteral("select RtfNonscroll from Topics where ContextString = 'IDH_ONE'")).isEmpty());

    const QByteArray two = Blob(QStringLiteral("select Rtf from Topics where ContextString = 'IDH_TWO'"));
    const QByteArray twoNs = Blob(QStringLiteral("select RtfNonscroll from Topics where ContextString = 'IDH_TWO'"));
    // The \keepn paragraph, up to its \par, goes to the nonscrolling region, and what follows it
    // goes to Rtf, so no text is stored twice.
    EXPECT_TRUE(twoNs.contains("Title of two")) << twoNs.constData();
    EXPECT_FALSE(two.contains("Title of two")) << two.constData();
    EXPECT_TRUE(two.contains("Body of two"));
    // Every stored region is a whole RTF document the reader loads.
    for (const QByteArray &rtf : {one, two, twoNs, Blob(QStringLiteral("select Rtf from Popups"))}) {
        RVDocument doc;
        ASSERT_NO_THROW(RVRtfReader::LoadRTF(doc, rtf)) << rtf.constData();
        EXPECT_GT(doc.ItemCount(), 0);
        // Counting every brace is enough here because none of these pages contains an escaped one.
        EXPECT_EQ(rtf.count('{'), rtf.count('}')) << rtf.constData();
    }
    EXPECT_EQ(reader.TopicsStored, 2);
    EXPECT_EQ(reader.PopupsStored, 1);
}

TEST_F(TopicReaderTest, AFileWithoutPageBreaksIsOnePage)
{
    TWinHelpTopicReader reader(*dm, hpj);
    QByteArray f(kHeader);
    f += "\\pard{\\up #}{\\footnote # IDH_ALONE}{\\up K}{\\footnote K only}Alone\\par}";
    ASSERT_TRUE(reader.ImportRtfBytes(f));
    EXPECT_EQ(Column(QStringLiteral("select ContextString||'|'||Title from Topics")), QStringLiteral("IDH_ALONE|only"));
    const QByteArray rtf = Blob(QStringLiteral("select Rtf from Topics"));
    EXPECT_TRUE(rtf.endsWith("Alone\\par}")) << rtf.constData();
}

TEST_F(TopicReaderTest, NumericHashValuesGiveTheNumber)
{
    TWinHelpTopicReader reader(*dm, hpj);
    QByteArray f(kHeader);
    // A # value that is a number becomes the HelpID and the other # value the context string,
    // whichever comes first: 42 precedes IDH_NUM, while 43 follows IDH_OTHER. The third page has
    // no number and gets 10001 from the counter, so 42 and 43 have not moved it.
    f += "{\\up #}{\\footnote # 42}{\\up #}{\\footnote # IDH_NUM}{\\up K}{\\footnote K k}A\\page "
         "{\\up #}{\\footnote # IDH_OTHER}{\\super #}{\\footnote {\\super #} 43}{\\up K}{\\footnote K k}B\\page "
         "{\\up #}{\\footnote # IDH_NEXT}{\\up K}{\\footnote K k}C}";
    ASSERT_TRUE(reader.ImportRtfBytes(f));
    EXPECT_EQ(Column(QStringLiteral("select ContextString||'='||HelpID from Topics order by ID")),
              QStringLiteral("IDH_NUM=42,IDH_OTHER=43,IDH_NEXT=10001"));
}

TEST_F(TopicReaderTest, KeepnWithoutAParagraphAfterItMakesTheRestTheRegion)
{
    TWinHelpTopicReader reader(*dm, hpj);
    QByteArray f(kHeader);
    // This page has only a # footnote and still goes to Topics, because \keepn gives it a
    // nonscrolling region.
    f += "\\pard\\keepn{\\up #}{\\footnote # IDH_K}Only a title\\par}";
    ASSERT_TRUE(reader.ImportRtfBytes(f));
    const QByteArray ns = Blob(QStringLiteral("select RtfNonscroll from Topics"));
    EXPECT_TRUE(ns.contains("Only a title")) << ns.constData();
    EXPECT_FALSE(Blob(QStringLiteral("select Rtf from Topics")).contains("Only a title"));
}

TEST_F(TopicReaderTest, TopicFilesAreFoundBesideTheProjectFile)
{
    const QByteArray page = QByteArray(kHeader) + "{\\up #}{\\footnote # IDH_F}{\\up K}{\\footnote K k}Found\\par}";
    WriteFile(QStringLiteral("src/Sub/Topics.RTF"), page);
    TWinHelpTopicReader reader(*dm, hpj);
    // A relative name is followed below the project file's folder, with backslashes as separators
    // and letter case ignored.
    EXPECT_EQ(reader.ResolveTopicFile(QStringLiteral("sub\\topics.rtf")), PathOf(QStringLiteral("src/Sub/Topics.RTF")));
    // An absolute path that does not exist is reduced to its file name, which is looked for
    // directly in the project file's folder. The copy in Sub does not count, so the answer is
    // empty until src/Topics.rtf is written.
    EXPECT_EQ(reader.ResolveTopicFile(QStringLiteral("C:\\Old Place\\Sub\\TOPICS.rtf")), QString()) << "not beside it";
    WriteFile(QStringLiteral("src/Topics.rtf"), page);
    EXPECT_EQ(reader.ResolveTopicFile(QStringLiteral("C:\\Old Place\\Sub\\TOPICS.rtf")), PathOf(QStringLiteral("src/Topics.rtf")));
    EXPECT_EQ(reader.ResolveTopicFile(QStringLiteral("/gone/Topics.rtf")), PathOf(QStringLiteral("src/Topics.rtf")));
    EXPECT_TRUE(reader.ImportRtfFile(QStringLiteral("/gone/Topics.rtf")));
    EXPECT_EQ(Value(QStringLiteral("select ContextString from Topics")), QStringLiteral("IDH_F"));

    qv::test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("The RTF file in your Project file could not be found - "), IDOK);
    EXPECT_FALSE(reader.ImportRtfFile(QStringLiteral("missing.rtf")));
}

TEST_F(TopicReaderTest, DamagedFilesStoreWhatCouldBeCutAndNeverHang)
{
    const QByteArray good = ThreeTopicsFile();
    // The second piece ends inside the first page break, leaving "\pa". The others have groups
    // that never close, closing braces without an opening one, no bytes at all, footnote words
    // without a mark, and nothing but opening braces.
    const QList<QByteArray> damaged = {good.left(good.size() / 2), good.left(good.indexOf("\\page") + 3),
                                       QByteArray(kHeader) + "{{{{{\\up #}{\\footnote # IDH_D}text", QByteArray("}}}}\\page\\page"),
                                       QByteArray(), QByteArray("{\\rtf1 \\footnote\\footnote{\\footnote"), QByteArray(200, '{')};
    for (const QByteArray &bytes : damaged) {
        // The reader is new for each input but the database is not, so rows add up and the query
        // takes the newest first. An input that stores nothing leads to the previous row again, or
        // to an empty value, which counts as balanced. The import's result is ignored because
        // either answer is acceptable.
        TWinHelpTopicReader reader(*dm, hpj);
        reader.ImportRtfBytes(bytes);
        for (const QByteArray &rtf : {Blob(QStringLiteral("select Rtf from Topics order by ID desc"))}) {
            qsizetype open = 0, close = 0;
            for (char c : rtf)
                open += c == '{', close += c == '}';
            EXPECT_EQ(open, close) << rtf.constData();
        }
    }
}

TEST_F(TopicReaderTest, CancelStopsTheFileAndTheCurrentPageIsNotStored)
{
    bool cancel = false;
    int asked = 0;
    TWinHelpTopicReader reader(*dm, hpj);
    reader.Cancel = &cancel;
    // Cancel is pressed while the second page's footnotes are read.
    reader.Idle = [&] {
        // The fifth call falls within the second page, after IDH_ONE has been stored. The number
        // depends on how often the reader calls Idle, so a change to those calls can move the
        // cancel to another page and alter the rows expected below.
        if (++asked == 5)
            cancel = true;
    };
    EXPECT_FALSE(reader.ImportRtfBytes(ThreeTopicsFile()));
    EXPECT_EQ(Column(QStringLiteral("select ContextString from Topics")), QStringLiteral("IDH_ONE"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from Popups")), QStringLiteral("0"));
}

TEST_F(TopicReaderTest, EscapedBracesAreTextWhenRegionsAreBalanced)
{
    TWinHelpTopicReader reader(*dm, hpj);
    QByteArray f(kHeader);
    // The escaped \} comes first, while only the header's opening group is open. A depth count
    // that included it would drop to zero in the middle of the sentence and take the document as
    // closed there.
    f += "\\pard{\\up #}{\\footnote # IDH_E}{\\up K}{\\footnote K k}Braces \\} and \\{{\\b x}\\par}";
    ASSERT_TRUE(reader.ImportRtfBytes(f));
    const QByteArray rtf = Blob(QStringLiteral("select Rtf from Topics"));
    // The blank after \pard is not in the source, where the footnote groups stood between the word
    // and the text. Once they are cut, a separator is needed, or "\pardBraces" would read as one
    // unknown control word and the text would be lost.
    EXPECT_EQ(rtf, QByteArray(kHeader) + "\\pard Braces \\} and \\{{\\b x}\\par}") << rtf.constData();
}

// A topic file in Word's form: the footnotes' accented letters reach the stored title and keywords.
TEST_F(TopicReaderTest, WordsAccentedTitlesAndKeywordsArrive)
{
    TWinHelpTopicReader reader(*dm, hpj);
    QByteArray f(kHeader);
    f += "\r\n\\pard\\plain \\s0\\fs20 {\\cs15\\super #}{\\footnote \\pard\\plain \\s16\\fs20 {\\cs15\\super #} IDH_CAFE}"
         "{\\cs15\\super $}{\\footnote \\pard\\plain \\s16\\fs20 {\\cs15\\super $} Introduction to the Caf\\'e9}"
         "{\\cs15\\super K}{\\footnote \\pard\\plain \\s16\\fs20 {\\cs15\\super K} introduction;caf\\'e9;getting started}"
         "Welcome to the caf\\'e9.\\par }";
    ASSERT_TRUE(reader.ImportRtfBytes(f));
    EXPECT_EQ(Column(QStringLiteral("select Title||'|'||ContextString||'|'||SearchKeys from Topics")),
              QString::fromUtf8("Introduction to the Café|IDH_CAFE|introduction;café;getting started"));
}

TEST(WinHelpTopics, TitleWithFormattingIsPlainText)
{
    EXPECT_EQ(GetRtfTitle(B("{\\b Bold} and \\'e9t\\'e9"), 1252), QString::fromUtf8("Bold and été"));
    const TRtfSplit s = WinHelpImportPreprocessRtf2(QByteArray(kHeader) + "{\\*\\listtable{\\list{\\listlevel}}}\\pard body}");
    // The list table holds nested groups, so the header may end only at the brace that closes the
    // outermost one, not at the first closing brace.
    EXPECT_TRUE(s.Header.endsWith("{\\*\\listtable{\\list{\\listlevel}}}")) << s.Header.constData();
    // The body keeps the brace that closes the \rtf1 group opened in the header, so header and
    // body make a balanced document only when joined.
    EXPECT_EQ(s.Body, B("\\pard body}"));
}

} // namespace
