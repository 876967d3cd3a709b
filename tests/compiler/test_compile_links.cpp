// The href of each kind of link in exported pages, by Links row, popup style and target.
#include "ExportFixture.h"

#include "data/qv_PropertyStore.h"

#include <optional>

using namespace qv;
using namespace qv::test;

// Asks the compile dialog for the address of a link and compares it with the text the exported
// page should carry. SetUp stores one Links row for each kind of link, and Url wraps a LinkID in a
// one-item document and passes it to the dialog's URL handler. The answer depends on the row and
// also on the current page, the chosen target and the popup style, so tests set these before
// asking. Later tests send links through the real HTML writer and check the image files that an
// expandable paragraph brings along.
class LinkTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // The page's external address sits in its own property 21. The project's property 21, set
        // further down, is a separate value and names an image.
        TPropertyStore props;
        props.Set(21, "http://ext.example/page.htm");
        dmod->db.Execute("INSERT INTO Topics (ID, PageType, Title, ContextString, ExternalOnly, Properties) "
                         "VALUES (3, 'T', 'Ext', 'Ext', 1, :P)",
                         {{"P", props.ToUtf16(true)}});
        // Row 1 keeps a bookmark with its caption, 'step2 [Step 2]', of which only step2 may reach
        // the address. Row 5 has a popup width of 0, for which the expected calls use 250. Rows 7
        // and 8 are both macros, but only the first contains an address.
        Exec("INSERT INTO Links (LinkID, LinkType, LinkToCS, LinkFromCS, Bookmark) VALUES (1, 'T', 'Intro', 'Setup', 'step2 [Step 2]');"
             "INSERT INTO Links (LinkID, LinkType, LinkToCS, Window) VALUES (2, 'T', 'Setup', 'Main');"
             "INSERT INTO Links (LinkID, LinkType, LinkToCS, HelpFile) VALUES (3, 'T', 'Setup', 'other.chm');"
             "INSERT INTO Links (LinkID, LinkType, LinkToCS) VALUES (4, 'T', 'Ext');"
             "INSERT INTO Links (LinkID, LinkType, LinkToCS, HtmlPopupWidth) VALUES (5, 'P', 'Pop-Up-1', 0);"
             "INSERT INTO Links (LinkID, LinkType, LinkToCS, Window) VALUES (6, 'I', 'http://x.org', 'Main');"
             "INSERT INTO Links (LinkID, LinkType, LinkToCS) VALUES (7, 'M', 'ExecFile(''http://x.org/a.htm'')');"
             "INSERT INTO Links (LinkID, LinkType, LinkToCS) VALUES (8, 'M', 'CloseWindow(main)');"
             "INSERT INTO Links (LinkID, LinkType, LinkToCS, LinkFromCS, Bookmark) VALUES (9, 'P', 'Pop-Up-1', 'Intro', 'part');"
             "INSERT INTO Links (LinkID, LinkType, LinkToCS, HelpFile, Bookmark) VALUES (10, 'X', '', 'open.gif', '');"
             "INSERT INTO Links (LinkID, LinkType, LinkToCS) VALUES (11, 'T', 'Setup');");
        host.SetProjectProperty(21, "closed.gif");
        CurrentPage("Setup");
    }
    // The handler finds the link through the item's tag, which holds the LinkID as text. The url
    // starts empty, so an empty result means that no address was given.
    QString Url(int linkId)
    {
        RVDocument doc;
        doc.AddNL("link", 0, 0);
        doc.SetItemTag(0, QString::number(linkId));
        QString url;
        dialog->RvScrollURLNeeded(doc, 0, url);
        return url;
    }
};

TEST_F(LinkTest, EveryLinkKindGetsItsAddress)
{
    struct Case {
        const char *name;
        std::function<void()> arrange;
        int link;
        QString expected;
    };
    // These helpers return the arranging function instead of acting at once, so the setting is
    // made when its case runs. The argument is captured by value because the helper has returned
    // by then.
    auto style = [this](const char *s) { return [this, s] { host.SetProjectProperty(53, s); }; };
    auto web = [this](bool flyovers) {
        return [this, flyovers] {
            dialog->WebsiteRun = true;
            dialog->pcNav->setCurrentWidget(dialog->tsWebsite);
            dialog->xbxFlyoverPopups->setChecked(flyovers);
        };
    };
    const Case cases[] = {
        {"bookmark into another page", [] {}, 1, "Intro.htm#step2"},
        {"bookmark into the same page", [this] { CurrentPage("Intro"); }, 1, "#step2"},
        {"secondary window", [] {}, 2, "JavaScript:QVHHSW2.Click()"},
        {"secondary window on the web", web(false), 2, "Setup.htm"},
        {"other help file", [] {}, 3, "ms-its:other.chm::/Setup"},
        {"external-only page", [] {}, 4, "http://ext.example/page.htm"},
        {"plain topic", [] {}, 11, "Setup.htm"},
        {"html popup, width 0", style("Html"), 5, "JavaScript:DisplayHtmlPopup('MyHelp.chm::/Pop-Up-1.htm',-1,-1,250)"},
        // A book has no compiled help file for the popup call to name: the link opens the page.
        {"html popup in a book", [&] { style("Html")(); dialog->pcNav->setCurrentWidget(dialog->tsWxWidgets); }, 5, "Pop-Up-1.htm"},
        {"html popup with bookmark in a book", [&] { style("Html")(); dialog->pcNav->setCurrentWidget(dialog->tsWxWidgets); }, 9,
         "Pop-Up-1.htm#part"},
        {"text popup", style("Text"), 5, "JavaScript:TxtPopup.TextPopup(popup_Pop_Up_1,popFont,7,7,-1,-1)"},
        {"winhelp popup", style("WinHelp"), 5, "JavaScript:QVWHPop5.Click()"},
        {"flyover popup", style("Flyover"), 5,
         "JavaScript:void(0);\" onMouseover=\"QVDisplayFlyoverPopup('QVFlyoverPopup1',250)\" onMouseout=\"QVHideFlyoverPopup()"},
        {"web popup", web(false), 5, "Pop-Up-1.htm"},
        // The popup page decides, not the page that holds the link.
        {"web popup with bookmark from its holder", [&] { web(false)(); CurrentPage("Intro"); }, 9, "Pop-Up-1.htm#part"},
        {"web flyover", web(true), 5,
         "JavaScript:void(0);\" onMouseover=\"QVDisplayFlyoverPopup('QVFlyoverPopup1',250)\" onMouseout=\"QVHideFlyoverPopup()"},
        {"internet in a window", [] {}, 6, "http://x.org\" target=\"_blank"},
        {"macro with an address", [] {}, 7, "http://x.org/a.htm"},
        {"macro without one", [] {}, 8, ""},
        {"missing row", [] {}, 99, "99"},
        {"documentation target", [this] { dialog->pcNav->setCurrentWidget(dialog->tsDoc); }, 1, ""},
    };
    // Asked one by one, and inside a compile, where the pages' rows are read once.
    for (const bool compiling : {false, true}) {
        // Held in an optional so that the scope exists in the second pass only and lasts through
        // all its cases.
        std::optional<TfrmCompile::LookupScope> scope;
        if (compiling)
            scope.emplace(*dialog);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (compiling ? " (compiling)" : ""));
            // Undoes what the case before may have changed: run type, target and current page.
            // This has to come before arrange, which overrides parts of it. Project property 53 is
            // not put back, so a case that depends on the popup style must set it itself.
            dialog->WebsiteRun = false;
            dialog->pcNav->setCurrentWidget(dialog->tsHtmlHelp);
            dialog->StartPage();
            CurrentPage("Setup");
            c.arrange();
            EXPECT_EQ(Url(c.link), c.expected);
        }
    }
}

TEST_F(LinkTest, AnExternalOnlyPageIsFoundWithoutRegardToCase)
{
    Exec("INSERT INTO Links (LinkID, LinkType, LinkToCS) VALUES (12, 'T', 'EXT');");
    // Created after the link row is stored. The page is stored as Ext and the link asks for EXT,
    // so the rows read once for the compile must be matched without regard to case.
    const TfrmCompile::LookupScope scope(*dialog);
    EXPECT_EQ(Url(12), "http://ext.example/page.htm");
}

TEST_F(LinkTest, LinksAndAnchorsThroughTheHtmlWriter)
{
    auto jump = std::make_shared<RVStyle>();
    RVTextStyle link;
    // Marks the style as a link style; the items below use its index, so the writer treats them as
    // links.
    link.Jump = true;
    const int jumpStyle = jump->TextStyles.Add(link);
    RVDocument doc(jump);
    doc.AddNL("Intro", jumpStyle, 0);
    doc.SetItemTag(0, "1");
    doc.AddNL("site", jumpStyle, 0);
    doc.SetItemTag(1, "6");
    doc.AddNL("macro", jumpStyle, 0);
    doc.SetItemTag(2, "8");
    // An anchor is a control in the text, and its Hint becomes the name that a bookmark such as
    // #step2 jumps to.
    doc.AddControl("anchor", Control("TRzToolButton", {{"Hint", "step2"}}), 0);
    RVHtmlSaveOptions options;
    // Connects the writer to the dialog. The items carry only LinkIDs as tags, and it takes the
    // dialog to turn them into addresses.
    dialog->ConnectExportEvents(options);
    const QByteArray html = RVHtmlWriter::SaveHTMLToBytes(doc, QString(), options, true);
    const QList<HtmlElement> as = ParseElements(html, {"a"});
    // The anchor has no closing tag, as the design writes it; a parser may repeat it.
    ASSERT_GE(as.size(), 3) << html.constData();
    EXPECT_EQ(as[0].attrs.value("href"), "Intro.htm#step2");
    // A parser sees the embedded quote as the end of href, so address and target arrive as two
    // attributes.
    EXPECT_EQ(as[1].attrs.value("href"), "http://x.org");
    EXPECT_EQ(as[1].attrs.value("target"), "_blank");
    EXPECT_EQ(as[2].attrs.value("name"), "step2");
    // Link 8 yields an empty address, so its text must not be wrapped in a link.
    EXPECT_FALSE(html.contains("macro</a>"));
    EXPECT_TRUE(html.contains("<a name=\"step2\">"));
}

TEST_F(LinkTest, ExpandableParagraphImagesComeFromTheTemplatesIntoThePagesImageFolder)
{
    for (const char *name : {"closed.gif", "open.gif"})
        WriteImage(host.ini.DirTemplates + "/Images/" + name, 9, 9, "PNG");
    // Link 10 names open.gif in its HelpFile, and the project names closed.gif. The LinkID also
    // numbers the paragraph and image ids, as in ExpPara10. Asking for the address has a side
    // effect: it brings both images into the output folder.
    const QString url = Url(10);
    EXPECT_EQ(url, "QVToggleHiddenParagraphs(ExpPara10, ExpParaStateImage10,'Images/closed.gif','Images/open.gif')\"  "
                   "href=\"#dummy\"><img src=\"Images/open.gif\" id=\"ExpParaStateImage10\" border=0");
    EXPECT_TRUE(QFileInfo::exists(HtmlHelpDir() + "/Images/closed.gif"));
    EXPECT_TRUE(QFileInfo::exists(HtmlHelpDir() + "/Images/open.gif"));
    // The copied image must also be listed among the help project's image files, under its path
    // relative to the pages.
    EXPECT_TRUE(dialog->HtmlHelpImageFiles.contains("Images/open.gif"));
    // A wxWidgets run uses the HTML Help folders as its pages do; nothing lands in the
    // current folder.
    QFile::remove(HtmlHelpDir() + "/Images/open.gif");
    dialog->pcNav->setCurrentWidget(dialog->tsWxWidgets);
    Url(10);
    EXPECT_TRUE(QFileInfo::exists(HtmlHelpDir() + "/Images/open.gif"));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("open.gif")));
}
