// The Pocket PC compile: the PegHelp file line by line, the style groups, the contents,
// the links, the conditional text, the index, the encodings, the link file and the state
// the compile leaves behind.

#include "PocketPCFixture.h"

#include "LogCapture.h"
#include "compiler/qv_HtmlPages.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/system/CheckedFile.h"

#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Compiles a small three-page project into one PegHelp file and compares what is written, logged,
// opened and left on disk with expected text. The usual path is to change the project database or
// the dialog's controls, call Compile(), then look at the result through Text(), Lines() or
// Read(). Changes have to come before Compile(). GoogleTest builds a new fixture object for each
// test, but process-wide state such as BO_HTML_CONVERT_TO_ANSI and the CheckedFile write function
// outlives it. The style group test needs no project and runs without the fixture. kBreak is the
// separator line that the tests match whole.
const char *const kBreak = "<!-- ************************* Topic Break ************************* -->";

// A stand-alone property store for the style groups.
class Props : public TDataHost {};

} // namespace

// Compares the complete list of lines, so an added, missing or reordered line fails as surely as a
// changed one. The raw bytes are checked too, because the line ends at the start and the end of
// the file are part of the expectation.
TEST_F(PocketPCTest, TinyProjectMatchesTheLineTemplates)
{
    dialog->xbxPPCAutoCreateContents->setChecked(true);
    ASSERT_TRUE(Compile());
    const QByteArray bytes = Read(Out("Help.htm"));
    ASSERT_FALSE(bytes.startsWith("\r\n")) << "no blank first line";
    const QString font = "<font face=\"Arial\" size=\"2\" color=\"#000000\">";
    // The heading "Getting started" has a plain line, and its three pages have indented links.
    // Each page then gives an anchor paragraph, its text, a rule and the break. The break follows
    // the last page too, so it stands directly before the closing tags.
    const QStringList golden = {
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">",
        "<!-- saved from url=(0014)about:internet -->",
        "<HTML><HEAD><META HTTP-EQUIV=\"Htm-Help\" CONTENT=\"Help.htm#Main_Contents\">",
        "<TITLE>My Help</TITLE></HEAD>",
        "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\">",
        "<!-- PegHelp --><P><A NAME=\"Main_Contents\"\"></A><A NAME=\"Contents\"></A><FONT face=\"Verdana\" size=2 color=#000000>My Help</P>",
        "<FONT face=\"Verdana\" size=2 color=#000000>",
        "Getting started<BR>",
        "&nbsp;<A HREF=\"Help.htm#Installing\">Installing</A><BR>",
        "&nbsp;<A HREF=\"Help.htm#First_steps\">First steps</A><BR>",
        "&nbsp;<A HREF=\"Help.htm#Last_words\">Last words</A><BR>",
        "<!-- PegHelp --><HR>",
        kBreak,
        "<p>" + font + "<A NAME=\"Installing\"></A></font></p>",
        "<p>" + font + "To install, run setup.</font></p>",
        "<BR><!-- PegHelp --><HR>",
        kBreak,
        "<p>" + font + "<A NAME=\"First_steps\"></A></font></p>",
        "<p>" + font + "Your first steps.</font></p>",
        "<BR><!-- PegHelp --><HR>",
        kBreak,
        "<p>" + font + "<A NAME=\"Last_words\"></A></font></p>",
        "<p>" + font + "The end.</font></p>",
        "<BR><!-- PegHelp --><HR>",
        kBreak,
        "</BODY></HTML>",
    };
    EXPECT_EQ(Lines(), golden) << bytes.constData();
    EXPECT_TRUE(bytes.endsWith("</BODY></HTML>\r\n"));
    // The style rules mend what they read.
    EXPECT_EQ(host.GetProjectProperty(105), "") << "an empty font is Verdana, which the device has";
    // The compile writes the mended value back to the project. Size 10 here is the "size=2" of the
    // contents lines above.
    EXPECT_EQ(host.GetProjectProperty(106), "10");
    EXPECT_EQ(host.GetProjectProperty(107), "#000000");
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(host.ini.DirHtmlHelp + "/~scroll901.html")) << "the work file is deleted";
}

TEST_F(PocketPCTest, FileNamesFollowTheVersion)
{
    // The name is cut at its first dot, so "Help.old.htm" keeps only "Help". The flag then picks
    // the extension: false gives .htp, true gives .htm.
    EXPECT_EQ(PocketPCFileName("Help.old.htm", false), "Help.htp");
    EXPECT_EQ(PocketPCFileName("Help", true), "Help.htm");
    // A Windows CE shortcut holds the length of the path, a # and the path: "\windows\" has 9
    // characters and "help.htm" has 8, which makes 17.
    EXPECT_EQ(PocketPCLinkFileLine("help.htm"), "17#\\windows\\help.htm");

    // The field asks for .htm but the 2.0 button is checked, so the button decides. The page file,
    // the link file's target and the address in the head must all agree on Help.htp, or the device
    // would look for a file that is not there.
    dialog->fldPocketPCFileName->setText("Help.old.htm");
    dialog->rbtnPPCv20->setChecked(true);
    dialog->xbxPPCLinkFile->setChecked(true);
    ASSERT_TRUE(Compile());
    EXPECT_TRUE(QFileInfo::exists(Out("Help.htp")));
    EXPECT_EQ(Read(Out("Help.lnk")), "17#\\windows\\Help.htp\r\n");
    EXPECT_TRUE(Lines("Help.htp").at(2).contains("CONTENT=\"Help.htp#Main_Contents\""));

    // The version buttons change the field.
    dialog->fldPocketPCFileName->setText("Help.htp");
    // click() emits clicked() as a user's press does, while setChecked() emits only toggled().
    // Each press goes to the button that is not checked, so the version changes both times.
    dialog->rbtnPPCv2002->click();
    EXPECT_EQ(dialog->fldPocketPCFileName->text(), "Help.htm");
    dialog->rbtnPPCv20->click();
    EXPECT_EQ(dialog->fldPocketPCFileName->text(), "Help.htp");
    dialog->btnPocketPCClick();
    EXPECT_EQ(dialog->pcNav->currentWidget(), dialog->tsPocketPC);
    EXPECT_TRUE(dialog->btnPocketPC->isChecked());
}

// PocketPCStyle() takes a property store and a font test as arguments, so the table can run it
// without a dialog or a database. The prefix opens the font, the style tags and the alignment; the
// closing holds the end tags of the style and the alignment but none for FONT.
TEST(PocketPCStyles, GroupsGivePrefixAndClosing)
{
    struct Case {
        const char *name;
        TPocketPCGroup group;
        QStringList props; // font, size, colour, style, alignment
        QString prefix, closing;
    };
    // Point sizes map to HTML sizes: 8 to 1, 10 to 2, 12 to 3, 14 to 4, 18 to 5 and 24 to 6, while
    // 9 leaves the attribute empty and the unreadable "x" gives 2. The three style digits switch
    // bold, italic and underline in that order, so "110" is bold italic and "001" underline. The
    // Index group has looser rules: it keeps an unknown font and a colour without #, and reads
    // alignment X as right.
    const Case cases[] = {
        {"size 9 has no HTML size", TPocketPCGroup::Entries, {"Arial", "9", "#112233", "000", ""},
         "<FONT face=\"Arial\" size= color=#112233>", ""},
        {"size 12 is 3", TPocketPCGroup::Entries, {"Arial", "12", "#112233", "", ""}, "<FONT face=\"Arial\" size=3 color=#112233>", ""},
        {"a colour without # is black", TPocketPCGroup::Title, {"Arial", "8", "red", "", ""}, "<FONT face=\"Arial\" size=1 color=#000000>", ""},
        {"style 110", TPocketPCGroup::EndLinks, {"Tahoma", "24", "#000000", "110", ""},
         "<FONT face=\"Tahoma\" size=6 color=#000000><B><I>", "</B></I>"},
        {"alignment X gives no DIV", TPocketPCGroup::Entries, {"Arial", "10", "#000000", "001", "X"},
         "<FONT face=\"Arial\" size=2 color=#000000><U>", "</U>"},
        {"the index: X is right-aligned", TPocketPCGroup::Index, {"Arial", "10", "", "", "X"},
         "<FONT face=\"Arial\" size=2 color=#000000><DIV align=right>", "</DIV>"},
        {"the index: C is centred", TPocketPCGroup::Index, {"Arial", "10", "blue", "", "C"},
         "<FONT face=\"Arial\" size=2 color=blue><DIV align=center>", "</DIV>"},
        {"centred title", TPocketPCGroup::Title, {"Arial", "14", "#000000", "100", "C"},
         "<FONT face=\"Arial\" size=4 color=#000000><B><DIV align=center>", "</B></DIV>"},
        {"an unknown font becomes Verdana", TPocketPCGroup::Entries, {"No Such Font", "x", "#000000", "", "R"},
         "<FONT face=\"Verdana\" size=2 color=#000000><DIV align=right>", "</DIV>"},
        {"the index keeps an unknown font", TPocketPCGroup::Index, {"No Such Font", "18", "", "", ""},
         "<FONT face=\"No Such Font\" size=5 color=#000000>", ""},
    };
    for (const Case &c : cases) {
        // A new store for each case keeps the properties of one case out of the next.
        Props p;
        // A group's value is the number of its first property; font, size, colour, style and
        // alignment follow at +0 to +4.
        for (int i = 0; i < 5; ++i)
            p.SetProjectProperty(int(c.group) + i, c.props[i]);
        // The font test is passed in, so the result does not depend on the fonts of the machine
        // that runs the test. Only "No Such Font" counts as missing.
        const TPocketPCStyle s = PocketPCStyle(p, c.group, [](const QString &f) { return f != "No Such Font"; });
        EXPECT_EQ(s.Prefix, c.prefix) << c.name;
        EXPECT_EQ(s.Closing, c.closing) << c.name;
    }
    EXPECT_TRUE(PocketPCFontInstalled("Verdana")) << "the device's fonts count as installed";
    EXPECT_TRUE(PocketPCFontInstalled("Courier New"));
}

// Covers four ways a topic can differ from a plain page: a heading, a heading turned into a page,
// a ghost page and an excluded page. Contents line and page text are checked separately, because a
// topic may have one without the other.
TEST_F(PocketPCTest, ContentsKeepHeadingsAndLeaveGhostsOut)
{
    dialog->xbxPPCAutoCreateContents->setChecked(true);
    // Image index 46 makes topic 3 (First_steps) a ghost. Topics 5 and 6 are both of type H, and
    // only 6 gets property 22 below. Topic 4 (Last_words) is excluded from this output alone.
    Exec("UPDATE Topics SET ImageIndex = 46 WHERE ID = 3;"
         "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) VALUES (5, 0, 2, 'Extras', 'Extras', 40, 'H');"
         "INSERT INTO Topics (ID, ParentID, Sequence, Title, ContextString, HelpID, PageType) VALUES (6, 0, 3, 'Notes', 'Notes', 50, 'H');"
         "UPDATE Topics SET ExcludePocketPC = 1 WHERE ID = 4;");
    // Both headings get text, so its absence for topic 5 comes from the heading rule and not from
    // an empty page.
    SetPage(5, {"Heading text that is not written."});
    SetPage(6, {"Editable heading text."});
    SetPageProperty(6, 22, "Yes");
    ASSERT_TRUE(Compile());
    const QString text = Text();
    // The line ends on both sides show that the heading stands alone on its line, with neither a
    // link nor an indent.
    EXPECT_TRUE(text.contains("\nExtras<BR>\n")) << "a heading keeps its line";
    EXPECT_FALSE(text.contains("Heading text that is not written."));
    EXPECT_TRUE(text.contains("<A NAME=\"Notes\"></A>") && text.contains("Editable heading text.")) << "property 22 makes a page";
    EXPECT_FALSE(text.contains("HREF=\"Help.htm#First_steps\"")) << "a ghost page has no line";
    EXPECT_TRUE(text.contains("<A NAME=\"First_steps\"></A>") && text.contains("Your first steps.")) << "but a page";
    // The bare context string is searched for, which covers the anchor and every link to it at
    // once.
    EXPECT_FALSE(text.contains("Last_words")) << "excluded from Pocket PC";
    EXPECT_FALSE(text.contains("The end."));
}

// Runs one compile for each combination of the link boxes and the index box, and checks the line
// that ends every page.
TEST_F(PocketPCTest, EndOfPageLinks)
{
    struct Case {
        const char *name;
        bool contents, index, includeIndex;
        QString pageEnd;
    };
    const QString p = "<FONT face=\"Verdana\" size=2 color=#000000>";
    // The link to the index needs both its own box and an included index. The style prefix is
    // written once, before the first link, and is left out when there is no link at all; the two
    // links are parted by two hard spaces.
    const Case cases[] = {
        {"both", true, true, true,
         "<BR>" + p + "<A HREF=\"Help.htm#Contents\">Contents</A>&nbsp;&nbsp;<A HREF=\"Help.htm#Index\">Index</A><!-- PegHelp --><HR>"},
        {"link to index without an index", true, true, false, "<BR>" + p + "<A HREF=\"Help.htm#Contents\">Contents</A><!-- PegHelp --><HR>"},
        {"index only", false, true, true, "<BR>" + p + "<A HREF=\"Help.htm#Index\">Index</A><!-- PegHelp --><HR>"},
        {"none", false, false, true, "<BR><!-- PegHelp --><HR>"},
    };
    for (const Case &c : cases) {
        dialog->xbxLinkToContents->setChecked(c.contents);
        dialog->xbxLinkToIndex->setChecked(c.index);
        dialog->xbxPPCIndex->setChecked(c.includeIndex);
        ASSERT_TRUE(Compile()) << c.name;
        const QStringList l = Lines();
        const qsizetype at = l.indexOf(QString(kBreak));
        // indexOf() gives -1 when the break is missing, and 0 would leave no line before it.
        // Stopping here keeps at(at - 1) in range.
        ASSERT_GT(at, 0) << c.name;
        EXPECT_EQ(l.at(at - 1), c.pageEnd) << c.name;
        // One line for each of the project's three pages.
        EXPECT_EQ(l.count(c.pageEnd), 3) << c.name;
    }
    // The labels come from the variables when the project has them.
    AddVariable("[$PPC_CONTENTS]", {"Inhalt"});
    // The last case switched this link off, so it has to come on again before the label can show.
    dialog->xbxLinkToContents->setChecked(true);
    ASSERT_TRUE(Compile());
    EXPECT_TRUE(Text().contains("<A HREF=\"Help.htm#Contents\">Inhalt</A>"));
}

// The bound on one variable's replacements holds for each page, not for the whole file:
// three pages of 150 markers each are all filled in.
TEST_F(PocketPCTest, EveryPagesVariablesAreReplaced)
{
    AddVariable("[$Product]", {"Widget"}, true);
    const QStringList markers(150, QStringLiteral("[$Product] here"));
    for (const int page : {2, 3, 4})
        SetPage(page, markers);
    ASSERT_TRUE(Compile());
    const QString text = Text();
    EXPECT_FALSE(text.contains("[$Product]"));
    // 3 pages of 150 lines give 450. The count also catches markers that were removed without
    // their value being put in.
    EXPECT_EQ(text.count("Widget"), 450);
}

// Puts one link of each kind on the first page and checks which become anchors' targets in the
// single file and which fall back to plain text. Text of a link that cannot be followed must
// survive.
TEST_F(PocketPCTest, LinksLeadToAnchorsInTheOneFile)
{
    // Each row is joined to a text item by its LinkID, which the item carries as its tag. The rows
    // are, in order, a bookmark, a plain topic link, a topic link with a window, a popup, a macro
    // and a topic in another file.
    Exec("INSERT INTO Links (LinkID, LinkToCS, LinkType, LinkFromCS, Bookmark) VALUES (1, 'Last_words', 'T', 'Installing', 'Top [2]');"
         "INSERT INTO Links (LinkID, LinkToCS, LinkType, LinkFromCS) VALUES (2, 'First_steps', 'T', 'Installing');"
         "INSERT INTO Links (LinkID, LinkToCS, LinkType, LinkFromCS, Window) VALUES (3, 'First_steps', 'T', 'Installing', 'Side');"
         "INSERT INTO Links (LinkID, LinkToCS, LinkType, LinkFromCS) VALUES (4, 'A_note', 'P', 'Installing');"
         "INSERT INTO Links (LinkID, LinkToCS, LinkType, LinkFromCS) VALUES (5, 'ExecFile', 'M', 'Installing');"
         "INSERT INTO Links (LinkID, LinkToCS, LinkType, LinkFromCS, HelpFile) VALUES (6, 'Setup', 'T', 'Installing', 'other.htm');");
    auto sheet = std::make_shared<RVStyle>(RVStyle::MakeScrollSheet());
    RVTextStyle jump;
    jump.Jump = true;
    // The colour value keeps red in its lowest byte, so 0xFF0000 is written to HTML as #0000ff.
    jump.Color = 0xFF0000; // blue
    jump.Style = fsUnderline;
    const int j = sheet->TextStyles.Add(jump);
    RVDocument doc(sheet);
    doc.AddNL("Links: ", 0, 0);
    const char *texts[] = {"bookmark", "topic", "windowed", "popup", "macro", "other file", "no row"};
    // Tags 1 to 6 match the rows above; 99 has no row and stands for a link whose record is gone.
    const char *tags[] = {"1", "2", "3", "4", "5", "6", "99"};
    for (int i = 0; i < 7; ++i) {
        doc.AddNL(QLatin1String(texts[i]), j, -1);
        // The tag goes to the item added last, so it must be set before the next text is added.
        doc.SetItemTag(doc.ItemCount() - 1, QLatin1String(tags[i]));
    }
    SetPageDoc(2, doc);
    RVDocument last;
    // The control's hint is the same "Top [2]" as the Bookmark column of row 1. The part in
    // brackets is dropped on both sides, so anchor and link meet as "Top".
    last.AddControl("top", Control("TRzToolButton", {{"Hint", "Top [2]"}}), 0);
    last.AddNL("The end.", 0, -1);
    SetPageDoc(4, last);

    ASSERT_TRUE(Compile());
    const QString text = Text();
    EXPECT_TRUE(text.contains("<a name=\"Top\">")) << text.toStdString();
    EXPECT_TRUE(text.contains("<a href=\"Help.htm#Top\">")) << "a bookmark on another page";
    EXPECT_TRUE(text.contains("<a href=\"Help.htm#First_steps\"><font face=\"Arial\" size=\"2\" color=\"#0000ff\"><u>topic</u>"))
        << "topic links keep their colour and underline";
    EXPECT_TRUE(text.contains("<a href=\"other.htm#Setup\">"));
    // The pattern starts with the end of an opening tag followed by the link's font and underline,
    // so it matches only text still dressed as a link. The second check makes sure the words
    // themselves were not lost.
    for (const char *plain : {"windowed", "popup", "macro", "no row"}) {
        EXPECT_FALSE(text.contains(QStringLiteral("\"><font face=\"Arial\" size=\"2\" color=\"#0000ff\"><u>%1").arg(QLatin1String(plain))))
            << plain;
        EXPECT_TRUE(text.contains(QLatin1String(plain))) << plain;
    }
    EXPECT_TRUE(text.contains("color=\"#000000\">popup</font>")) << "an unlinked popup is black and not underlined";
    // Bookmark, topic and other file make three. The search is case-sensitive, so links that the
    // compile writes itself as "<A HREF=" are not counted.
    EXPECT_EQ(text.count("<a href="), 3) << text.toStdString();
}

TEST_F(PocketPCTest, ConditionalTextOfUnusedConditionsIsDeleted)
{
    // Condition 1 is in use, while 2 and 3 are not. Condition 3 would lose its text like 2 if it
    // had an end marker, which makes the missing end the only reason for it to stay.
    Exec("INSERT INTO Conditions (ID, Condition, Use) VALUES (1, 'Used', 1), (2, 'Unused', 0), (3, 'Open', 0);");
    RVDocument doc;
    doc.AddNL("Start ", 0, 0);
    // Caption holds the condition's ID and Hint tells whether the control starts or ends the
    // range.
    doc.AddControl("if1", Control("TCondition", {{"Caption", "1"}, {"Hint", "IF"}}), 0, -1);
    doc.AddNL("kept text", 0, -1);
    doc.AddControl("end1", Control("TCondition", {{"Caption", "1"}, {"Hint", "END"}}), 0, -1);
    doc.AddControl("if2", Control("TCondition", {{"Caption", "2"}, {"Hint", "IF"}}), 0, -1);
    doc.AddNL("gone text", 0, -1);
    doc.AddControl("end2", Control("TCondition", {{"Caption", "2"}, {"Hint", "END"}}), 0, -1);
    doc.AddControl("if3", Control("TCondition", {{"Caption", "3"}, {"Hint", "IF"}}), 0, -1);
    doc.AddNL("open text", 0, -1);
    SetPageDoc(2, doc);
    // The capture has to exist before the compile, as the deletion is logged while the pages are
    // processed.
    LogCapture log;
    ASSERT_TRUE(Compile());
    const QString text = Text();
    EXPECT_TRUE(text.contains("kept text"));
    EXPECT_FALSE(text.contains("gone text"));
    EXPECT_TRUE(log.Contains("Deleted Conditional Text for ID: 2 ["));
    EXPECT_TRUE(text.contains("[$X$IF_CON3]") && text.contains("open text")) << "a start marker without its end stays";
}

TEST_F(PocketPCTest, IndexEntriesFollowTheAnchorOnOneLine)
{
    // "options" is a child of "setup", "lonely" has no row in KeysTopics, and "hidden" leads only
    // to the page that is excluded below. The last two must vanish for different reasons.
    Exec("INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (1, 0, 1, 'setup'), (2, 1, 1, 'options'), (3, 0, 2, 'lonely'),"
         " (4, 0, 3, 'hidden');"
         "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('setup', 'Installing'), ('options', 'First_steps'),"
         " ('hidden', 'Last_words');"
         "UPDATE Topics SET ExcludePocketPC = 1 WHERE ID = 4;");
    dialog->xbxPPCIndex->setChecked(true);
    ASSERT_TRUE(Compile());
    const QStringList l = Lines();
    // Each level adds one hard space: "setup" has one and its child "options" two. Both entries
    // share the anchor's line, so the whole line is looked up as one string.
    const qsizetype at = l.indexOf(QString("<A NAME=\"Index\"></A>&nbsp;<A HREF=\"Help.htm#Installing\">setup</A><BR>"
                                           "&nbsp;&nbsp;<A HREF=\"Help.htm#First_steps\">options</A><BR>"));
    ASSERT_GT(at, 0) << l.join("\n").toStdString();
    EXPECT_EQ(l.at(at - 1), "<FONT face=\"Verdana\" size=2 color=#000000>");
    EXPECT_EQ(l.at(at + 1), "<!-- PegHelp --><HR>");
    // The index closes the file, with no topic break between its rule and the end tags, unlike the
    // end of the last page.
    EXPECT_EQ(l.at(at + 2), "</BODY></HTML>");
    EXPECT_FALSE(l.join("\n").contains("lonely")) << "a keyword without pages";
    EXPECT_FALSE(l.join("\n").contains("hidden")) << "a keyword refused for Pocket PC";
}

// With the keyword box checked, each page gets a KEYWORD line in the head. A child keyword is
// written with its parent, as in "setup:options", and several keywords are joined with semicolons.
TEST_F(PocketPCTest, SearchKeywordsInTheHead)
{
    Exec("INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (1, 0, 1, 'setup'), (2, 1, 1, 'options');"
         "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('setup', 'Installing'), ('options', 'Installing');");
    Requery();
    dialog->xbxPPCKeywords->setChecked(true);
    ASSERT_TRUE(Compile());
    const QStringList l = Lines();
    EXPECT_EQ(l.at(3), "<KEYWORD VALUE=\"setup;setup:options\" TITLE=\"Installing\" HREF=\"Help.htm#Installing\">") << l.join("\n").toStdString();
    // A page without keywords still gets its line, with an empty value.
    EXPECT_EQ(l.at(4), "<KEYWORD VALUE=\"\" TITLE=\"First steps\" HREF=\"Help.htm#First_steps\">");
    // The three KEYWORD lines take places 3 to 5, which moves the title from place 3 to place 6.
    EXPECT_EQ(l.at(6), "<TITLE>My Help</TITLE></HEAD>");
}

TEST_F(PocketPCTest, Utf8KeepsUnicodeTextAndKeywords)
{
    const QString greek = QString::fromUtf8("Καλημέρα");
    // One arg() call fills every %1, so the keyword and its link to the topic get the same text.
    Exec(QStringLiteral("INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (1, 0, 1, '%1');"
                        "INSERT INTO KeysTopics (Keyword, ContextString) VALUES ('%1', 'Installing');")
             .arg(greek));
    RVDocument doc;
    // The style must be marked as Unicode for the Greek text to be handled as Unicode text rather
    // than in a character set.
    doc.Style().TextStyles[0].Unicode = true;
    doc.AddNL(greek + " page", 0, 0);
    SetPageDoc(2, doc);
    dialog->xbxPPCIndex->setChecked(true);
    dialog->xbxPPSaveAsUTF8->setChecked(true);
    ASSERT_TRUE(Compile());
    const QByteArray bytes = Read(Out("Help.htm"));
    // The three bytes are the UTF-8 byte order mark; the ANSI compile further down must not write
    // them.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = Text();
    EXPECT_TRUE(text.contains(greek + " page")) << text.toStdString();
    EXPECT_TRUE(text.contains("<A HREF=\"Help.htm#Installing\">" + greek + "</A>"));

    // In ANSI the page text takes its character set's code page (Greek: 1253) and the
    // keyword the project's.
    dialog->xbxPPSaveAsUTF8->setChecked(false);
    ASSERT_TRUE(Compile());
    EXPECT_FALSE(Read(Out("Help.htm")).startsWith("\xEF\xBB\xBF"));
}

TEST_F(PocketPCTest, TheAnsiSwitchIsRestoredAfterEveryCompile)
{
    // The switch is a global that other HTML output reads, so a value left behind by this compile
    // would change later exports.
    BO_HTML_CONVERT_TO_ANSI = false;
    ASSERT_TRUE(Compile());
    EXPECT_FALSE(BO_HTML_CONVERT_TO_ANSI);
    // Also when the compile fails on the way.
    host.ini.CurrentProjectDataPath = "/proc/no-such-folder/";
    // No folder can be created under /proc, so the compile fails on its way and the restoring has
    // to work on the failure path too.
    EXPECT_FALSE(Compile());
    EXPECT_FALSE(BO_HTML_CONVERT_TO_ANSI);
    // So an ANSI HTML page export without the conversion writes character references again.
    RVDocument doc;
    doc.Style().TextStyles[0].Unicode = true;
    doc.AddNL(QString::fromUtf8("Καλημέρα"), 0, 0);
    RVHtmlSaveOptions o;
    o.SaveOptions = 0;
    // 922 is U+039A, the capital kappa that starts the greeting.
    EXPECT_TRUE(RVHtmlWriter::SaveHTMLToBytes(doc, QString(), o, true).contains("&#922;"));
}

// A name or sub-folder that would lead out of the output folder must stop the compile with a
// message, for relative and absolute paths alike.
TEST_F(PocketPCTest, NamesThatLeaveTheFolderAreRefused)
{
    struct Case {
        const char *name;
        QString file, sub, box;
    };
    const Case cases[] = {
        {"a file name with a path", "../../evil.htm", "", "is not a file name in the Pocket PC folder"},
        {"a sub-folder outside", "Help.htm", "../../up", "leaves the Pocket PC folder"},
        {"an absolute sub-folder", "Help.htm", "/tmp", "leaves the Pocket PC folder"},
    };
    for (const Case &c : cases) {
        AnswererScope answers;
        // The expected message is announced before the compile, which asks for the answer while it
        // runs.
        answers->ExpectBox(c.box, IDOK);
        // Both fields are set in every case, so a bad name from one case cannot be the reason the
        // next is refused.
        dialog->fldPocketPCFileName->setText(c.file);
        dialog->fldPPCImagesFolder->setText(c.sub);
        EXPECT_FALSE(Compile()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(Dir() + "/evil.htm")) << c.name;
    }
}

TEST_F(PocketPCTest, DisplayOpensTheFileOnlyInteractively)
{
    dialog->xbxPPCDisplay->setChecked(true);
    ASSERT_TRUE(Compile());
    EXPECT_EQ(opened, QStringList{Out("Help.htm")});
    // Emptied so that the check after the second compile sees only what that one opened. The
    // display box stays checked, which leaves unattended running as the reason that nothing opens.
    opened.clear();

    // Unattended: the INI file's settings, nothing opened.
    const QString ini = PathOf("compile.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Every setting differs from what the dialog shows: "Unattended.old" is cut to "Unattended", N
    // for the version gives .htp, and the link file and the index were not checked in this test.
    f.write("[PocketPC Options]\r\nFileName=Unattended.old\r\nVersion2002orGreater=N\r\nCreateALinkFile=Y\r\nIncludeIndex=Y\r\n");
    // Closing flushes the text to disk before the compile reads it.
    f.close();
    dialog->CommandLineIniFile = ini;
    dialog->CommandLineTarget = "pocketpc";
    ASSERT_TRUE(Compile());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Out("Unattended.htp")));
    EXPECT_TRUE(QFileInfo::exists(Out("Unattended.lnk")));
    EXPECT_TRUE(Text("Unattended.htp").contains("<A NAME=\"Index\"></A>"));
}

// A cancelled compile must report failure, keep its cancel flag, hide the progress panel and leave
// no output file.
TEST_F(PocketPCTest, CancelStopsWithNothingSaved)
{
    // The progress panel's Cancel, pressed while the compile processes its messages.
    QTimer::singleShot(0, dialog.get(), [this] { dialog->btnCancelCompileClick(); });
    EXPECT_FALSE(Compile());
    EXPECT_TRUE(dialog->CancelRequested);
    EXPECT_FALSE(QFileInfo::exists(Out("Help.htm")));
    EXPECT_FALSE(dialog->pnlProgress->isVisible());
}

TEST_F(PocketPCTest, AnotherAuthorCanChangeTheProjectAsSoonAsTheCompileEnds)
{
    // The compile holds the file's read lock while it reads the pages; none is left behind.
    ASSERT_TRUE(Compile());
    Connection other;
    other.Open(dmod->db.FileName());
    // Without a waiting time, a lock that is still held makes the update throw at once instead of
    // being waited out.
    other.SetBusyTimeout(0);
    // Setting the title to itself needs write access but leaves the project's data as it was.
    EXPECT_NO_THROW(other.Execute(QStringLiteral("UPDATE Topics SET Title = Title")));
    other.Close();
}

TEST_F(PocketPCTest, ThePagesOwnFieldsReplaceTheirMarkersInAnyLetters)
{
    // The markers are written in small, capital and mixed letters on purpose. The last argument
    // fills the page's fixed region, which is written only because the nonscroll box is checked
    // below.
    SetPage(2, {QStringLiteral("[$title] is [$HELPID] at [$Context_String] on [$TODAY]."), QStringLiteral("No marker here.")},
            {QStringLiteral("Heading [$TITLE]")});
    dialog->xbxIncludeNonscroll->setChecked(true);
    ASSERT_TRUE(Compile());
    // The expected values are read from the same topic row, so the test follows the fixture's data
    // instead of repeating it.
    DataSet row(&dmod->db);
    row.SetCommandText(QStringLiteral("select Title, HelpID, ContextString from Topics where ID = 2"));
    row.Open();
    const QString title = row.FieldByName(u"Title").AsString();
    const QString line = title + QStringLiteral(" is ") + row.FieldByName(u"HelpID").AsString() + QStringLiteral(" at ") +
                         row.FieldByName(u"ContextString").AsString() + QStringLiteral(" on ") +
                         QLocale().toString(HtmlRunNow().date(), QLocale::ShortFormat) + QLatin1Char('.');
    const QString text = Text();
    // The text reaches the file as HTML, so the expected line is escaped in the same way before it
    // is searched for.
    EXPECT_TRUE(text.contains(line.toHtmlEscaped())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Heading ") + title.toHtmlEscaped())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("No marker here.")));
    EXPECT_FALSE(text.contains(QStringLiteral("[$"), Qt::CaseInsensitive));
}

// A page's own field may hold a project variable: what the reserved marker brings in is
// replaced too, in the text and in a table cell, while a page without markers is kept as it is.
TEST_F(PocketPCTest, VariablesThatThePagesOwnFieldsBringAreReplaced)
{
    AddVariable("[$Product]", {"Widget"}, true);
    // The replacement has to run in two steps: [$TITLE] becomes "About [$Product]", and that
    // becomes "About Widget".
    Exec("UPDATE Topics SET Title = 'About [$Product]' WHERE ID = 2;");
    RVDocument page = Paragraphs({QStringLiteral("[$TITLE] at once.")});
    auto table = std::make_unique<RVTable>(1, 1);
    // The cell is filled before the table is moved into the page, since the pointer is empty
    // afterwards.
    table->Cell(0, 0)->Doc.AddNL(QStringLiteral("Cell: [$Title]"), 0, 0);
    page.AddTable(std::move(table));
    SetPageDoc(2, page);
    Requery();
    ASSERT_TRUE(Compile());
    const QString text = Text();
    // The content comes as a run of its own: the words are read without the tags.
    const QString words = QString(text).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    EXPECT_TRUE(words.contains(QStringLiteral("About Widget at once."))) << text.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("Cell: About Widget"))) << text.toStdString();
    // The page without markers keeps its text.
    EXPECT_TRUE(text.contains(QStringLiteral("Your first steps.")));
    EXPECT_FALSE(text.contains(QStringLiteral("[$"))) << text.toStdString();
}

// In translation every page's regions come from its translated row, read for all pages at
// once, and the file goes to the translation's folder.
TEST_F(PocketPCTest, TranslatedRegionsFillTheTranslationsFile)
{
    const QString trFolder = PathOf("tr") + "/";
    {
        // The inner scope ends the creating connection before dmod->dbTr opens the same file.
        Connection create;
        create.Open(PathOf("tr.db"), OpenMode::Create);
        create.ExecuteScript("CREATE TABLE TranslatedTopics (ID INTEGER, TrLanguage TEXT, TranslatedTitle TEXT, ContextString TEXT,"
                             " RVTranslation BLOB, RVNonscrollTranslation BLOB, TranslationProperties TEXT,"
                             " ExcludeHtmlHelp BOOLEAN DEFAULT 0, ExcludeWxWidgets BOOLEAN DEFAULT 0, ExcludeWebsiteHelp BOOLEAN DEFAULT 0,"
                             " ExcludePocketPC BOOLEAN DEFAULT 0, ExcludePDF BOOLEAN DEFAULT 0, ExcludeRTF BOOLEAN DEFAULT 0,"
                             " ExcludePrintable BOOLEAN DEFAULT 0);");
        // Only page 3 has a fixed region, and only page 4 is excluded, in its translated row and
        // not in the project's own topic.
        for (const int id : {2, 3, 4})
            create.Execute("INSERT INTO TranslatedTopics (ID, TrLanguage, TranslatedTitle, RVTranslation, RVNonscrollTranslation, ExcludePocketPC)"
                           " VALUES (:I, 'German', :T, :R, :N, :X)",
                           {{"I", id}, {"T", QString("Seite %1").arg(id)}, {"R", PageBlob(Paragraphs({QString("Deutscher Text %1").arg(id)}))},
                            {"N", id == 3 ? PageBlob(Paragraphs({"Kopf 3"})) : QByteArray()}, {"X", id == 4}});
    }
    dmod->dbTr.Open(PathOf("tr.db"));
    dmod->dsTrT.SetConnection(&dmod->dbTr);
    dmod->dsTrT.SetCommandText("select * from TranslatedTopics");
    dmod->dsTrT.Open();
    host.ini.CurrentTrProjectDataPath = trFolder;
    host.ini.DirTrSharedImages = trFolder + "Images";
    QDir().mkpath(host.ini.DirTrSharedImages);
    dialog->xbxCompileTr->setChecked(true);
    dialog->xbxIncludeNonscroll->setChecked(true);
    ASSERT_TRUE(Compile());
    // The file is read from the translation's folder directly, which shows that the compile wrote
    // it there.
    QFile f(trFolder + "PocketPC/Help.htm");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    for (const char *words : {"Deutscher Text 2", "Kopf 3", "Deutscher Text 3"})
        EXPECT_TRUE(text.contains(words)) << words << "\n" << text.toStdString();
    EXPECT_LT(text.indexOf("Kopf 3"), text.indexOf("Deutscher Text 3")) << "the fixed region comes first";
    EXPECT_FALSE(text.contains("Deutscher Text 4")) << "the translation leaves the page out";
    EXPECT_FALSE(text.contains("To install, run setup.")) << "no region of the project's own language";
}

// The disk is full when the file is written: the compile fails and logs which file could not
// be written and why, and the file of the last compile stays as it was, with no work file beside it.
TEST_F(PocketPCTest, AFullDiskFailsTheCompileAndKeepsTheLastFile)
{
    // The first compile succeeds and makes the file that has to survive the second.
    ASSERT_TRUE(Compile());
    const QByteArray last = Read(Out("Help.htm"));
    ASSERT_FALSE(last.isEmpty());
    // The changed text would give other bytes, so a file that was replaced after all could not
    // pass as the old one.
    SetPage(2, {"Written on a full disk."});
    // Stands in for the system's write: -1 with errno set to ENOSPC is how POSIX reports a full
    // disk.
    CheckedFile::SetWriteFunctionForTesting([](int, const void *, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    LogCapture log;
    // The result is kept and checked only after the real write function is back. An assertion that
    // left the test earlier would make writes fail in later tests as well.
    const bool made = Compile();
    CheckedFile::SetWriteFunctionForTesting(nullptr);
    EXPECT_FALSE(made);
    EXPECT_TRUE(log.Contains("CompilePocketPC exception: The file " + Out("Help.htm") + " could not be written: the disk is full"));
    EXPECT_EQ(Read(Out("Help.htm")), last);
    // Looks for hidden files and for names with something added, so a work file under either form
    // of the name would show up in the list.
    EXPECT_EQ(QDir(Folder()).entryList({"Help.htm*", ".Help.htm*"}, QDir::Files | QDir::Hidden), QStringList{"Help.htm"});
}
