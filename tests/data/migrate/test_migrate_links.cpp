/*
 * Checks two ways of converting old RTF hotspots, in which underlined text is followed by hidden
 * \v text that names the target. One rewrites a byte array, the other the file named by
 * state.MigrationWorkFile; both add a Links row per hotspot and put [$LINKn] and [$END] markers
 * into the RTF. A later stage works in an editor: it uses the ids left in state.NewLinkIDs to find
 * the markers and turn the text between them into jumps. The current topic or popup row supplies
 * the link's source.
 */
#include "MigrateFixture.h"

#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVRtfReader.h"

#include <QFile>

using namespace qv;
using qv::test::LinkRow;
using qv::test::LogCapture;
using qv::test::MigrateTest;

namespace {

class LinksTest : public MigrateTest {
protected:
    void SetUp() override
    {
        MigrateTest::SetUp();
        OpenProject("INSERT INTO Topics (Title, ContextString, PageType) VALUES ('Intro', 'intro_page', 'T');"
                    "INSERT INTO Popups (Title, ContextString) VALUES ('Tip', 'tip_popup');");
        // Both cursors need a row, because the popup flag decides which data set gives LinkFromCS.
        dm->dsTGeneric.First();
        dm->dsPGeneric.First();
    }
    QString April05(const QString &rtf, bool popup = false)
    {
        QByteArray bytes = rtf.toLatin1();
        MigrateLinksApril05(*dm, state, bytes, popup);
        return QString::fromLatin1(bytes);
    }
    // The file is closed before the migration so that the text is on disk and the path is free to
    // be reopened. The checks are EXPECT because ASSERT macros cannot be used in a function that
    // returns a value.
    QString WorkFile(const QString &rtf, bool popup = false)
    {
        QFile f(state.MigrationWorkFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(rtf.toLatin1());
        f.close();
        MigrateLinks(*dm, state, popup);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromLatin1(f.readAll());
    }
};

struct April05Case {
    const char *name, *rtf, *expected, *to, *type, *window;
};

const April05Case kApril05[] = {
    {"JumpInBracedGroups", R"({\rtf1 {\uldb Contents}{\v intro}})", R"({\rtf1 [$LINK1]{Contents}[$END]})", "intro", "T", ""},
    {"PopupFromSingleUnderline", R"({\ul Note}{\v note_popup})", R"([$LINK1]{Note}[$END])", "note_popup", "P", ""},
    {"WindowAfterGreaterThan", R"({\uldb Go}{\v topic>win})", R"([$LINK1]{Go}[$END])", "topic", "T", "win"},
    {"PercentDropped", R"({\uldb Go}{\v %topic})", R"([$LINK1]{Go}[$END])", "topic", "T", ""},
    {"MacroFromPassOne", R"({\uldb Run}{\v !Exit()})", R"([$LINK1]{Run}[$END])", "Exit()", "M", ""},
    {"InternetFromPassTwo", R"({\uldb Site}{\v\uldb http://www.x.com})", R"([$LINK1]{Site}[$END])", "http://www.x.com", "I", ""},
    {"WebTargetInPassThreeStaysJump", R"({\uldb Site}{\v http://www.x.com})", R"([$LINK1]{Site}[$END])", "http://www.x.com", "T", ""},
    {"NoStartMarkerTakesAllBefore", R"(Text{\v intro})", R"([$LINK1]Text[$END])", "intro", "T", ""},
    {"ExecfileEndsAtFirstBackslash", R"({\uldb Run}{\v !ExecFile(c:\\a.exe)})", R"([$LINK1]{Run}{[$END]\\a.exe)})", "ExecFile(c:", "M", ""},
};

} // namespace

TEST_F(LinksTest, April05RewritesEachHotspotForm)
{
    for (const April05Case &c : kApril05) {
        SCOPED_TRACE(c.name);
        dm->db.Execute("DELETE FROM Links");
        // Resets SQLite's autoincrement counter. Without it the second case would get id 2, and
        // the expected texts all contain $LINK1.
        dm->db.Execute("DELETE FROM sqlite_sequence WHERE name='Links'");
        // The rows were deleted by direct SQL, so the open data set must read the table again.
        dm->dsLinks.Requery();
        EXPECT_EQ(April05(QString::fromLatin1(c.rtf)), QString::fromLatin1(c.expected));
        const auto links = Links();
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].to, QString::fromLatin1(c.to));
        EXPECT_EQ(links[0].type, QString::fromLatin1(c.type));
        EXPECT_EQ(links[0].window, QString::fromLatin1(c.window));
        EXPECT_EQ(links[0].from, QStringLiteral("intro_page"));
        EXPECT_EQ(links[0].width, 250);
        // The same state serves all the cases, so a list of just one id shows that each call
        // starts it afresh instead of appending.
        EXPECT_EQ(state.NewLinkIDs, QStringList{QStringLiteral("1")});
    }
}

// Underlining alone makes no hotspot; without a hidden run the bytes come back unchanged.
TEST_F(LinksTest, April05LeavesTextWithoutHiddenRunsAlone)
{
    LogCapture log;
    const QString rtf = R"({\rtf1 {\ul plain} text})";
    EXPECT_EQ(April05(rtf), rtf);
    EXPECT_TRUE(log.Contains("No jumps on this page"));
    EXPECT_TRUE(Links().empty());
}

TEST_F(LinksTest, April05CutsLongHiddenTextAndTakesThePopupsContextString)
{
    // Of the 250 characters, 201 go into the target, and the other 49 stay in the page behind
    // [$END]. The popup flag makes the source tip_popup instead of intro_page.
    const QString rtf = QStringLiteral("{\\ul A}{\\v ") + QString(250, QLatin1Char('a')) + QStringLiteral("}");
    const QString out = April05(rtf, true);
    const auto links = Links();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].to, QString(201, QLatin1Char('a')));
    EXPECT_EQ(links[0].from, QStringLiteral("tip_popup"));
    EXPECT_EQ(out, QStringLiteral("[$LINK1]{A}{[$END]") + QString(49, QLatin1Char('a')) + QStringLiteral("}"));
}

TEST_F(LinksTest, April05HandlesSeveralLinksInPassOrder)
{
    // Ids follow the order of the passes, not the position in the text. The macro is handled first
    // and gets 1 although it stands last; then come the single-underlined popup with 2 and the
    // double-underlined jump with 3.
    const QString out = April05(R"({\rtf1 {\ul One}{\v p1} and {\uldb Two}{\v t2} {\uldb M}{\v !Macro()}})");
    EXPECT_EQ(out, R"({\rtf1 [$LINK2]{One}[$END] and [$LINK3]{Two}[$END] [$LINK1]{M}[$END]})");
    const auto links = Links();
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].type, "M");
    EXPECT_EQ(links[1].to, "p1");
    EXPECT_EQ(links[1].type, "P");
    EXPECT_EQ(links[2].to, "t2");
    EXPECT_EQ(links[2].type, "T");
    EXPECT_EQ(state.NewLinkIDs, (QStringList{"1", "2", "3"}));
}

TEST_F(LinksTest, StageTwoMakesBlueUnderlinedJumps)
{
    // This call also fills state.NewLinkIDs, which the editor stage below depends on, so both must
    // share the same state.
    const QString out = April05(R"({\rtf1\ansi {\uldb Contents}{\v intro} and more})");
    RichViewEdit editor;
    RVDocument doc(editor.StylePtr());
    RVRtfReader::LoadRTF(doc, out.toLatin1());
    editor.LoadDocument(doc);
    MigrateLinksWeJustAdded(*dm, state, editor);

    const RVDocument result = editor.GetDocument();
    int found = 0;
    for (const RVItem &item : result.Items()) {
        EXPECT_FALSE(item.Text.contains("[$")) << item.Text.toStdString();
        if (item.Text == QStringLiteral("Contents")) {
            ++found;
            const RVTextStyle &s = editor.Style().TextStyles[item.StyleNo];
            EXPECT_TRUE(s.Jump);
            EXPECT_EQ(s.Color, kColorBlue);
            EXPECT_EQ(s.HoverColor, kColorBlue);
            EXPECT_TRUE(s.Style & fsUnderline);
            // The tag ties the jump to its Links row by id.
            EXPECT_EQ(item.Tag, state.NewLinkIDs.value(0));
        }
    }
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(result.GetPlainText().contains(" and more"));
}

TEST_F(LinksTest, StageTwoSkipsMissingMarkersAndUnendedLinks)
{
    RichViewEdit editor;
    editor.LoadText(QStringLiteral("[$LINK7]open text"), 0, 0);
    // Id 5 has no marker in the text and must not stop the search for 7. Link 7 has no [$END], so
    // its start marker is removed but no jump is made.
    state.NewLinkIDs = {"5", "7"};
    MigrateLinksWeJustAdded(*dm, state, editor);
    const RVDocument result = editor.GetDocument();
    EXPECT_EQ(result.GetPlainText().trimmed(), QStringLiteral("open text"));
    for (const RVItem &item : result.Items())
        EXPECT_FALSE(editor.Style().TextStyles[item.StyleNo].Jump);
}

struct WorkFileCase {
    const char *name, *rtf, *expected, *to, *type, *window, *helpFile;
};

const WorkFileCase kWorkFile[] = {
    {"Jump", R"({\rtf1 {\uldb Contents}{\v intro}})", R"({\rtf1 {[$LINK1]Contents}{[$END]}})", "intro", "T", "", ""},
    {"Popup", R"({\ul Note}{\v note_popup})", R"({[$LINK1]Note}{[$END]})", "note_popup", "P", "", ""},
    {"Window", R"({\uldb Go}{\v topic>win})", R"({[$LINK1]Go}{[$END]})", "topic", "T", "win", ""},
    {"MacroKeepsBang", R"({\uldb Run}{\v Exit()!})", R"({[$LINK1]Run}{[$END]})", "Exit()!", "M", "", ""},
    {"HelpFile", R"({\uldb Other}{\v topic@other.hlp})", R"({[$LINK1]Other}{[$END]})", "topic", "T", "", "other.hlp"},
    {"AtWithoutHelpFile", R"({\uldb Mail}{\v me@example.org})", R"({[$LINK1]Mail}{[$END]})", "me@example.org", "I", "", ""},
    {"Web", R"({\uldb Site}{\v www.example.org})", R"({[$LINK1]Site}{[$END]})", "www.example.org", "I", "", ""},
    {"ExecfileReadsPastBackslashes", R"({\uldb Run}{\v !ExecFile(c:\\tools\\a.exe)})", R"({[$LINK1]Run}{[$END]})",
     R"(!ExecFile(c:\\tools\\a.exe))", "M", "", ""},
};

TEST_F(LinksTest, WorkFileVariantRewritesEachHotspotForm)
{
    for (const WorkFileCase &c : kWorkFile) {
        SCOPED_TRACE(c.name);
        dm->db.Execute("DELETE FROM Links");
        dm->db.Execute("DELETE FROM sqlite_sequence WHERE name='Links'");
        dm->dsLinks.Requery();
        EXPECT_EQ(WorkFile(QString::fromLatin1(c.rtf)), QString::fromLatin1(c.expected));
        const auto links = Links();
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].to, QString::fromLatin1(c.to));
        EXPECT_EQ(links[0].type, QString::fromLatin1(c.type));
        EXPECT_EQ(links[0].window, QString::fromLatin1(c.window));
        EXPECT_EQ(links[0].helpFile, QString::fromLatin1(c.helpFile));
        EXPECT_EQ(links[0].width, 250);
    }
}

// The help file found for one hotspot must be cleared before the next, since b has no @ part to
// overwrite it.
TEST_F(LinksTest, WorkFileHelpFileDoesNotLeakIntoTheNextLink)
{
    WorkFile(R"({\uldb A}{\v a@other.hlp} {\uldb B}{\v b})");
    const auto links = Links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].helpFile, "other.hlp");
    EXPECT_EQ(links[1].to, "b");
    EXPECT_EQ(links[1].helpFile, "");
}

TEST_F(LinksTest, UnreadableWorkFileIsLoggedAndMakesNoLinks)
{
    LogCapture log;
    // The folder is never created, so opening the file fails. The helper WorkFile is not used
    // because it would have to write there first. The error is logged and not thrown.
    state.MigrationWorkFile = PathOf("missing/~memoX.txt");
    MigrateLinks(*dm, state, false);
    EXPECT_TRUE(log.Contains("MigrateLinks exception: "));
    EXPECT_TRUE(Links().empty());
}
