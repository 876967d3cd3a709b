// Popups in the HTML outputs and the web site's search data and top page, compiled for
// real on the tiny project.
#include "HtmlPagesFixture.h"

using namespace qv;
using namespace qv::test;

namespace {

// Checks popups in each form the outputs know (HTML pages, plain text, WinHelp, flyover) and the
// search entries and top page of the web site. The popup form is chosen through project property
// 53, which has to be set before the run. Popup texts go into the database through SetPopup, links
// tie them to pages, and the written files are read back. Two tests call the code under test
// directly and not through Run: the one for translated popups and the one for the search word
// list.
class PopupsTest : public HtmlPagesTest {
protected:
    void SetPopup(int id, const RVDocument &doc)
    {
        // An UPDATE for an ID without a row changes nothing and reports nothing, so new popups
        // have to be inserted before their text is set. The Requery after it lets the open data
        // sets see the new text.
        dmod->db.Execute("UPDATE Popups SET RV = :B WHERE ID = :I", {{"B", Blob(doc)}, {"I", id}});
        Requery();
    }
    // The lines of a UTF-8 file with its byte-order mark.
    QStringList Utf8Lines(const QString &path)
    {
        // Three bytes are cut off whether or not the mark is there, so without it the check fails
        // and the first line comes back damaged. A file that ends in a line break gives an empty
        // last entry.
        const QByteArray bytes = Read(path);
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << path.toStdString();
        return QString::fromUtf8(bytes.mid(3)).split("\r\n");
    }
};

} // namespace

TEST_F(PopupsTest, HtmlPopupPagesAndTheirProjectLines)
{
    SetPopup(1, TextDoc({"Popup [$TITLE] text."}));
    ASSERT_TRUE(Run());
    const QByteArray html = Read(Out("A_note.htm"));
    ExpectSoundPage(Out("A_note.htm"));
    EXPECT_TRUE(html.contains("<TITLE>A note</TITLE>"));
    EXPECT_TRUE(html.contains("src=\"QVUtilities.js\"></script><script type=\"text/javascript\" language=\"JavaScript\" src=\"QVHtmlPopups.js\"></script></HEAD>"));
    EXPECT_TRUE(BodyText(html).contains("Popup A note text."));
    EXPECT_TRUE(HhpLines().contains("A_note.htm"));

    // Without popups the placeholder leaves an empty line.
    Exec("DELETE FROM Popups");
    ASSERT_TRUE(Run());
    const QStringList l = HhpLines();
    EXPECT_FALSE(l.contains("A_note.htm"));
    EXPECT_FALSE(l.contains("[$POPUPS_GO_HERE]"));
    // Finds the next section heading after [FILES], so that an empty line elsewhere in the project
    // file can't satisfy the check.
    const qsizetype files = l.indexOf("[FILES]"), next = l.indexOf(QRegularExpression("^\\[[A-Z ]+\\]$"), files + 1);
    EXPECT_TRUE(l.mid(files, next - files).contains(QString())) << "an empty line where the popups were";
}

TEST_F(PopupsTest, PlainTextPopups)
{
    host.SetProjectProperty(53, "Text");
    Exec("INSERT INTO Popups (ID, ParentID, Title, ContextString, HelpID) VALUES (2, 0, 'Dash', 'a-b', 77), (3, 0, 'Blank', 'blank', 78);");
    // The three popups cover the choice of text: the first paragraph that isn't empty, looked for
    // in the first two only. Popup 1 gives its first, popup 2 its second, and popup 3 stays empty
    // although its third has text. Popup 1 also has characters that need care in a script: double
    // quotes become single ones, and the backslash is doubled.
    SetPopup(1, TextDoc({"Say \"hi\" to C:\\temp", "Second paragraph"}));
    SetPopup(2, TextDoc({"", "Dashed text"}));
    SetPopup(3, TextDoc({"", "", "Too far down"}));
    ASSERT_TRUE(Run());
    const QString name = "CSMyHelp";
    const QStringList txt = Utf8Lines(Out(name + ".txt")), js = Utf8Lines(Out(name + ".js")), h = Utf8Lines(Out(name + ".h"));
    EXPECT_EQ(js.value(0), "popFont=\"Arial,8\"");
    EXPECT_TRUE(js.contains("popup_A_note=\"Say 'hi' to C:\\\\temp\"")) << js.join("|").toStdString();
    EXPECT_TRUE(js.contains("popup_a_b=\"Dashed text\""));
    EXPECT_TRUE(js.contains("popup_blank=\"\"")) << "two empty leading paragraphs give an empty popup";
    // The dash can't be part of a script name, so "a-b" becomes a_b in the script and in the topic
    // file, while the header keeps it as it is.
    EXPECT_TRUE(txt.contains(".topic a_b"));
    EXPECT_EQ(txt.value(txt.indexOf(".topic a_b") + 1), "Dashed text");
    EXPECT_TRUE(h.contains("#define a-b 77"));
    // The pages carry the script and the text-popup object.
    const QByteArray page = Read(Out("Installing.htm"));
    EXPECT_TRUE(page.contains("src=\"CSMyHelp.js\"></script></HEAD>"));
    EXPECT_TRUE(page.contains("<object id=TxtPopup type=\"application/x-oleobject\"\r\n\tclassid=\"clsid:adb880a6-d8ff-11cf-9377-00aa003b7a11\">\r\n</object></body>"));
    const QStringList l = HhpLines();
    EXPECT_TRUE(l.contains("#include CSMyHelp.h"));
    EXPECT_TRUE(l.contains("CSMyHelp.txt"));
}

// Runs only the popup phases on a run object filled in by hand, and so has to set the kind, base
// name and folder that the phases read.
TEST_F(PopupsTest, TranslationPopupsOfTheCurrentLanguageOnly)
{
    host.SetProjectProperty(53, "Text");
    dmod->db.ExecuteScript("CREATE TABLE IF NOT EXISTS TranslatedPopups (ID INTEGER, TrLanguage TEXT, TranslatedTitle TEXT, ContextString TEXT,"
                           " HelpID INTEGER, RVTranslation BLOB, ExcludeHtmlHelp BOOLEAN DEFAULT 0, Revised BOOLEAN DEFAULT 0);");
    // Both rows have the same ID, context string and help ID, so only TrLanguage can tell them
    // apart.
    dmod->db.Execute("INSERT INTO TranslatedPopups (ID, TrLanguage, TranslatedTitle, ContextString, HelpID, RVTranslation) VALUES"
                     " (1, 'German', 'Notiz', 'A_note', 1000, :G), (1, 'French', 'Note', 'A_note', 1000, :F)",
                     {{"G", Blob(TextDoc({"Deutsch"}))}, {"F", Blob(TextDoc({"Francais"}))}});
    // The translations in the project database.
    const bool split = BO_SPLIT_TR;
    // With the switch off, the translations are looked for in the project database, where the
    // table was created above.
    BO_SPLIT_TR = false;
    THtmlHelpRun run(*dialog, 0);
    run.Tr = true;
    run.PopupKind = "Text";
    run.Base = "MyHelp";
    run.OutputFolder = host.ini.DirHtmlHelp;
    // Lets the translated output go to the usual folder, where Out looks for it.
    host.ini.DirTrHtmlHelp = host.ini.DirHtmlHelp;
    host.fldTrLanguage = "German";
    const THtmlPhaseResult result = HtmlPopupPhases(run);
    // The switch is global, so it is put back before the ASSERT, which would leave the test at
    // once on failure and carry the changed value into later tests.
    BO_SPLIT_TR = split;
    ASSERT_EQ(result, THtmlPhaseResult::Ok);
    const QStringList js = Utf8Lines(Out("CSMyHelp.js"));
    EXPECT_TRUE(js.contains("popup_A_note=\"Deutsch\""));
    EXPECT_FALSE(js.join(' ').contains("Francais"));
}

TEST_F(PopupsTest, WinHelpPopupProject)
{
    host.SetProjectProperty(53, "WinHelp");
    Exec("INSERT INTO Links (LinkID, LinkToCS, LinkType, LinkFromCS) VALUES (11, 'www.example.com', 'I', 'A_note'),"
         " (12, 'First_steps', 'T', 'A_note'), (13, 'A_note', 'P', 'Installing');");
    auto styles = std::make_shared<RVStyle>();
    RVTextStyle jump;
    jump.Jump = true;
    // Text in a jump style is a link, and the item's tag names its row in Links. Items count from
    // 0: "See " is 0, "the site" 1, " or " 2 and "the steps" 3, hence the tags on 1 and 3.
    const int j = styles->TextStyles.Add(jump);
    RVDocument doc(styles);
    doc.AddNL("See ", 0, 0);
    doc.AddNL("the site", j, -1);
    doc.SetItemTag(1, "11");
    doc.AddNL(" or ", 0, -1);
    doc.AddNL("the steps", j, -1);
    doc.SetItemTag(3, "12");
    {
        // The picture has to be a real file, since the project lists it under the name pic.bmp.
        // The document shows it twice, and it must still be listed once.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(host.ini.DirSharedImages + "/pic.png", "PNG"));
    }
    doc.AddControl("pic", MakeControl("TqvHotImage", {{"ImageName", "pic.png"}, {"Width", 8}, {"Height", 8}, {"ActualWidth", 8}, {"ActualHeight", 8}}), 0);
    doc.AddControl("pic2", MakeControl("TqvHotImage", {{"ImageName", "pic.png"}, {"Width", 8}, {"Height", 8}, {"ActualWidth", 8}, {"ActualHeight", 8}}), 0);
    Exec("INSERT INTO Conditions (ID, Condition, Use) VALUES (4, 'Internal', 0);");
    doc.AddControl("if", MakeControl("TCondition", {{"Caption", "4"}, {"Hint", "IF"}}), 0);
    doc.AddNL("hidden words", 0, -1);
    doc.AddControl("end", MakeControl("TCondition", {{"Caption", "4"}, {"Hint", "END"}}), -1);
    SetPopup(1, doc);
    // Has to exist before Run, so that the message about the absent compiler is answered and the
    // test doesn't wait for a user.
    AnswererScope answers;
    answers->ExpectBox("", IDOK); // no WinHelp compiler here: told once, the compile goes on
    ASSERT_TRUE(Run());
    const QByteArray rtf = Read(Out("MyHelpPopups.rtf"));
    EXPECT_TRUE(rtf.contains("{\\uldb the site\\v !EF(\"www.example.com\",\"\",5,\"\")}")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("{\\uldb the steps\\uldb\\v First_steps}"));
    EXPECT_TRUE(rtf.contains("{\\cs16\\super #{\\*\\footnote \\pard\\plain \\s15\\widctlpar {\\cs16\\super #} A_note}}"));
    const QStringList hpj = Utf8Lines(Out("MyHelpPopups.hpj"));
    EXPECT_TRUE(hpj.contains("TITLE=WinHelp Popups"));
    EXPECT_TRUE(hpj.contains("A_note 1000"));
    EXPECT_TRUE(hpj.contains("MyHelpPopups.rtf"));
    const qsizetype bitmaps = hpj.indexOf("[Bitmaps]");
    EXPECT_EQ(hpj.value(bitmaps + 1), "pic.bmp");
    EXPECT_EQ(hpj.count("pic.bmp"), 1);
    EXPECT_FALSE(rtf.contains("hidden words"));
    EXPECT_FALSE(rtf.contains("[$X$"));
    const QByteArray page = Read(Out("Installing.htm"));
    // The 13 is the LinkID of the popup link from Installing, not the number of the popup.
    EXPECT_TRUE(page.contains("<object id=\"QVWHPop13\" type=\"application/x-oleobject\""));
    EXPECT_TRUE(page.contains("<param name=\"Item1\" value=\"MyHelpPopups.hlp\">"));
}

TEST_F(PopupsTest, FlyoverPopupsGoIntoThePagesThatUseThem)
{
    host.SetProjectProperty(53, "Flyover");
    // The link row alone does not put the popup on the page's text; the jump item below carries 21
    // as its tag. The DIV is then named after the popup's ID, which is 1.
    Exec("INSERT INTO Links (LinkID, LinkToCS, LinkType, LinkFromCS) VALUES (21, 'A_note', 'P', 'Installing');");
    SetPopup(1, TextDoc({"Flying text"}));
    auto styles = std::make_shared<RVStyle>();
    RVTextStyle jump;
    jump.Jump = true;
    const int j = styles->TextStyles.Add(jump);
    RVDocument doc(styles);
    doc.AddNL("a note", j, 0);
    doc.SetItemTag(0, "21");
    SetPageDoc(2, doc);
    ASSERT_TRUE(Run());
    const QByteArray page = Read(Out("Installing.htm"));
    ExpectSoundPage(Out("Installing.htm"));
    EXPECT_TRUE(page.contains("src=\"QVFlyoverPopups.js\"></script><link rel=\"stylesheet\" type=\"text/css\" href=\"QVFlyoverPopupStyle.css\" /></HEAD>"));
    const QList<HtmlElement> divs = ParseElements(page, {"div"});
    EXPECT_TRUE(std::any_of(divs.begin(), divs.end(), [](const HtmlElement &e) { return e.attrs.value("id") == "QVFlyoverPopup1"; }));
    EXPECT_TRUE(BodyText(page).contains("Flying text"));
}

TEST_F(PopupsTest, WebSearchEntries)
{
    Exec("INSERT INTO KeysTopics (Keyword, ContextString, Title) VALUES ('setup', 'Installing', 'Installing');"
         "UPDATE Topics SET Title = 'First \"steps\"' WHERE ID = 3;");
    // Longer than the excerpt allows: of the 150 characters 100 remain, followed by three dots.
    const QString longText = QString("x").repeated(150);
    SetPage(4, {longText});
    ASSERT_TRUE(Run(1));
    const QStringList s = dialog->rvWebsiteIndex;
    // Guards the index accesses below. An entry has five fields parted by '^': title, file,
    // excerpt, keywords and words. For Installing, "To install, run setup." leaves install, run
    // and setup as words, because "To" is too short, and the keyword comes from the KeysTopics
    // row.
    ASSERT_EQ(s.size(), 3);
    // Full-text search is on by default; without a stop-word list only the short words go.
    EXPECT_EQ(s[0].toStdString(), "s[0] = \"Installing^Installing.htm^To install, run setup....^setup^install,run,setup.\";");
    // The entry is a quoted script string, so double quotes in the title are turned into
    // backquotes and don't end it.
    EXPECT_EQ(s[1].section('^', 0, 0), "s[1] = \"First `steps`");
    EXPECT_EQ(s[2].section('^', 2, 2), QString("x").repeated(100) + "...");
    for (const QString &line : s) {
        EXPECT_EQ(line.count('^'), 4) << line.toStdString();
        EXPECT_FALSE(line.contains('\\'));
    }

    // Quick compile: a page left alone keeps its entry, made from its stored text.
    dialog->xbxQuickCompileWeb->setChecked(true);
    dialog->rvWebsiteIndex.clear();
    ASSERT_TRUE(Run(1));
    // Emptied again so that the entries compared below can only come from the last run, in which
    // the pages were left alone.
    dialog->rvWebsiteIndex.clear();
    ASSERT_TRUE(Run(1));
    EXPECT_EQ(dialog->rvWebsiteIndex, s);
}

TEST_F(PopupsTest, WebTopPage)
{
    Exec("INSERT INTO Conditions (ID, Condition, Use) VALUES (3, 'Internal', 0);");
    RVDocument top;
    // The author's text contains the same placeholder that the tab bar uses, to show that the
    // typed one survives.
    top.AddNL("Top [$TOP_POS]", 0, 0);
    top.AddControl("if", MakeControl("TCondition", {{"Caption", "3"}, {"Hint", "IF"}}), 0);
    top.AddNL("secret one", 0, -1);
    top.AddControl("end", MakeControl("TCondition", {{"Caption", "3"}, {"Hint", "END"}}), -1);
    top.AddControl("if2", MakeControl("TCondition", {{"Caption", "3"}, {"Hint", "IF"}}), 0);
    top.AddNL("secret two", 0, -1);
    top.AddControl("end2", MakeControl("TCondition", {{"Caption", "3"}, {"Hint", "END"}}), -1);
    DataSet &web = dmod->dsWeb;
    if (!web.Active())
        web.Open();
    // Fields can only be set while a row is being added or edited, so an empty table gets a new
    // row and otherwise the present one is changed. Post then stores it for the run.
    if (web.IsEmpty()) {
        web.Append();
    } else {
        web.Edit();
    }
    web.FieldByName(u"RV").SetAsBytes(Blob(top));
    // The contents image gets a file name below but is switched off here, so the page must show
    // just the other two, index before search.
    web.FieldByName(u"UseContentsImage").SetAsBoolean(false);
    web.FieldByName(u"UseIndexImage").SetAsBoolean(true);
    web.FieldByName(u"UseSearchImage").SetAsBoolean(true);
    web.FieldByName(u"IndexImage").SetAsString("Index.png");
    web.FieldByName(u"SearchImage").SetAsString("Search.png");
    web.FieldByName(u"ContentsImage").SetAsString("Contents.png");
    web.FieldByName(u"TopBackColor").SetAsString("#336699");
    web.FieldByName(u"ImagePosFromTop").SetAsInteger(12);
    web.Post();
    ASSERT_TRUE(Run(1));
    const QByteArray html = Read(Web("QVTop.htm"));
    EXPECT_TRUE(html.startsWith("<!-- saved from url=(0014)about:internet -->"));
    EXPECT_TRUE(html.contains("<title>Top</title>"));
    EXPECT_TRUE(html.contains("<body bgcolor=\"#336699\" leftmargin=\"0\""));
    EXPECT_TRUE(html.contains("top:12px;"));
    EXPECT_EQ(html.count("[$TOP_POS]"), 1) << "only the first is replaced: the tab bar's";
    EXPECT_LT(html.indexOf("top:12px;"), html.indexOf("[$TOP_POS]"));
    const QString text = BodyText(html);
    EXPECT_FALSE(text.contains("secret one") || text.contains("secret two")) << "every block of the condition goes";
    const QList<HtmlElement> imgs = ParseElements(html, {"img"});
    QStringList srcs;
    for (const HtmlElement &e : imgs)
        srcs << e.attrs.value("src");
    EXPECT_EQ(srcs, QStringList({"Images/Index.png", "Images/Search.png"}));
}

TEST_F(PopupsTest, WebPopupPagesLookAtTheConditionMarkOnly)
{
    // Popup 1 is excluded from the web site and must be written all the same. Popup 2 isn't
    // excluded but has Revised = 1, and that alone keeps it out.
    Exec("UPDATE Popups SET ExcludeWebsiteHelp = 1;"
         "INSERT INTO Popups (ID, ParentID, Title, ContextString, HelpID, Revised) VALUES (2, 0, 'Off', 'Off_popup', 1001, 1);");
    SetPopup(1, TextDoc({"Web popup [$HELPID]"}));
    ASSERT_TRUE(Run(1));
    const QByteArray html = Read(Web("A_note.htm"));
    ExpectSoundPage(Web("A_note.htm"));
    EXPECT_TRUE(html.startsWith("<!-- saved from url=(0014)about:internet -->\r\n"));
    EXPECT_TRUE(html.contains("<TITLE>A note</TITLE>"));
    EXPECT_TRUE(BodyText(html).contains("Web popup 1000"));
    EXPECT_FALSE(QFileInfo::exists(Web("Off_popup.htm")));
}

TEST_F(PopupsTest, FullTextSearchWords)
{
    // The list has "the" and "And" where the text has "The", "THE" and "and", so the words must be
    // matched in any letter case.
    WriteFile("stop.txt", "the\r\nAnd\r\n");
    const RVDocument doc = TextDoc({"The quick (brown) fox and [hidden] a:b c/d c\\d ab", "Fox-trot; THE end!"});
    // "Fox-trot" is parted at the dash, and fox and Fox both stay because they differ in case.
    // "[hidden]", "a:b", "c/d" and "c\d" are left out for the characters in them, and "ab" for its
    // two letters, while "end" with three is kept.
    EXPECT_EQ(GetWebsiteFullSearchTextWordList(doc, PathOf("stop.txt"), " ;,?!-()\""), "quick,brown,fox,Fox,trot,end");
    // No stop-word list, or one that cannot be read, leaves out no word (the page is still
    // found by every word it holds); an unreadable one says so in the log.
    const QString all = "The,quick,brown,fox,and,Fox,trot,THE,end";
    EXPECT_EQ(GetWebsiteFullSearchTextWordList(doc, QString(), " ;,?!-()\"").toStdString(), all.toStdString());
    LogCapture log;
    EXPECT_EQ(GetWebsiteFullSearchTextWordList(doc, PathOf("missing.txt"), " ;,?!-()\"").toStdString(), all.toStdString());
    EXPECT_TRUE(log.Contains("The stop-word list cannot be read, no word is left out: " + PathOf("missing.txt")));
    EXPECT_FALSE(log.Contains("GetWebsiteFullSearchTextWordList exception: "));
}
