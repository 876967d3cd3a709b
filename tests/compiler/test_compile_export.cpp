// What embedded page objects become in exported pages: hot images with their files and
// image maps, anchors, HTML Help controls, condition and expandable-paragraph markers and
// OLE snapshots, through the HTML and RTF writers.
#include "ExportFixture.h"

#include "dialogs/qv_HotImage.h"

#include <QImageReader>

using namespace qv;
using namespace qv::test;

namespace {
// Returns hotspots of three kinds: a topic jump with JumpType left at its default, a popup with 1
// and a plain hint with 4. Popup and hint start as copies of the one before, so a change to the
// first spreads unless the field is set again; the hint keeps the popup's size of 20 by 20.
QList<ImageMapHotSpot> ScreenSpots()
{
    ImageMapHotSpot topic;
    topic.X = 10, topic.Y = 20, topic.Width = 50, topic.Height = 25;
    topic.Hint = "Setup#step2";
    ImageMapHotSpot popup = topic;
    popup.X = 70, popup.Y = 0, popup.Width = 20, popup.Height = 20;
    popup.JumpType = popup.ID = 1;
    popup.Hint = "Pop-Up-1";
    ImageMapHotSpot hint = popup;
    hint.X = 0, hint.Y = 60;
    hint.JumpType = hint.ID = 4;
    hint.Hint = "Just a hint";
    return {topic, popup, hint};
}

QVariantHash ScreenProps() { return {{"HtmlAltText", "Screen"}, {"HtmlAlignment", 1}}; }
} // namespace

TEST_F(ExportTest, HotImageIsResampledAndWrittenWithItsImageMap)
{
    WriteImage(ImagesDir() + "/shot.png", 240, 160);
    host.SetProjectProperty(53, "Html");
    std::vector<std::unique_ptr<RVControl>> controls;
    // HotImage takes the shown size first and the picture's own size second, so 240 by 160 shown
    // at 120 by 80 forces resampling.
    controls.push_back(HotImage("shot.png", 120, 80, 240, 160, ScreenSpots(), ScreenProps()));
    const QByteArray html = SaveHtml(std::move(controls));

    // The coordinates are left, top, right and bottom, so the topic hotspot at 10,20 with a size
    // of 50 by 25 ends at 10 + 50 = 60 and 20 + 25 = 45. The map name is counted from 1.
    EXPECT_TRUE(html.contains("<img border=\"0\" src=\"Images/shot.png\" usemap=\"#map1\" alt=\"Screen\" align=\"left\" "
                              "width=\"120\" height=\"80\"><map name=\"map1\"><area shape=\"RECT\" coords=\"10,20,60,45,\" "
                              "HREF=\"Setup.htm#step2\">"))
        << html.constData();
    EXPECT_TRUE(html.contains("DisplayHtmlPopup('MyHelp.chm::/Pop-Up-1.htm',-1,-1,240)")) << html.constData();
    EXPECT_TRUE(html.contains("nohref alt=\"Just a hint\">"));
    EXPECT_TRUE(html.contains("</map>"));

    const QList<HtmlElement> els = ParseElements(html);
    QStringList tags;
    for (const HtmlElement &e : els)
        tags << e.tag;
    EXPECT_EQ(tags, (QStringList{"img", "map", "area", "area", "area"}));
    EXPECT_EQ(els[2].attrs.value("href"), "Setup.htm#step2");
    EXPECT_TRUE(els[4].attrs.contains("nohref"));

    const QSize written = QImageReader(HtmlHelpDir() + "/Images/shot.png").size();
    EXPECT_EQ(written, QSize(120, 80));
    EXPECT_TRUE(dialog->HtmlHelpImageFiles.contains("Images/shot.png"));
}

TEST_F(ExportTest, HotImageCopiesBytesWhenShownAtNaturalSizeOrResizingIsOff)
{
    WriteImage(ImagesDir() + "/shot.png", 240, 160);
    const QByteArray original = FileBytes(ImagesDir() + "/shot.png");
    struct Case {
        const char *name;
        int w, h;
        bool resize;
    };
    for (const Case &c : {Case{"natural size", 240, 160, true}, Case{"resizing off", 120, 80, false}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(HtmlHelpDir() + "/Images/shot.png");
        // Either condition is enough for a plain copy: at natural size there is nothing to
        // resample, and with resizing off the smaller shown size is not applied to the file.
        dialog->ResizeImages = c.resize;
        ComponentHtml(HotImage("shot.png", c.w, c.h, 240, 160));
        EXPECT_EQ(FileBytes(HtmlHelpDir() + "/Images/shot.png"), original);
    }
}

TEST_F(ExportTest, ImageMapsAreNumberedAcrossPagesOfOneRun)
{
    WriteImage(ImagesDir() + "/shot.png", 20, 20);
    const QList<ImageMapHotSpot> spots{Spot(0, "Intro")};
    QStringList names;
    for (int page = 0; page < 2; ++page) {
        dialog->StartPage();
        std::vector<std::unique_ptr<RVControl>> controls;
        controls.push_back(HotImage("shot.png", 20, 20, 20, 20, spots));
        // Page 0 carries two maps and page 1 carries one. StartPage must leave the map counter
        // running, so the second page begins at map3 and not again at map1.
        if (page == 0)
            controls.push_back(HotImage("shot.png", 20, 20, 20, 20, spots));
        for (const HtmlElement &e : ParseElements(SaveHtml(std::move(controls)), {"map"}))
            names << e.attrs.value("name");
    }
    EXPECT_EQ(names, (QStringList{"map1", "map2", "map3"}));
}

TEST_F(ExportTest, PopupHotspotsFollowThePopupStyle)
{
    WriteImage(ImagesDir() + "/shot.png", 20, 20);
    Exec("INSERT INTO Links (LinkID, LinkType, LinkToCS) VALUES (17, 'T', 'Intro')");
    host.ini.DefaultHtmlExtension = ".htm";
    // The popup page has to exist in the output folder because the Flyover style copies the inside
    // of its body into rvAllFlyovers, as the last check shows.
    QFile popupPage(HtmlHelpDir() + "/Pop-Up-1.htm");
    ASSERT_TRUE(popupPage.open(QIODevice::WriteOnly));
    popupPage.write("<html><body bgcolor=\"#FFFFFF\"><p>Popup text</p></body></html>");
    popupPage.close();
    struct Case {
        const char *style;
        const char *href;
        bool book = false;
    };
    // The Text style makes the popup's name part of a script identifier, so Pop-Up-1 turns into
    // popup_Pop_Up_1: a hyphen would be read as a minus sign. The Flyover text leaves off its last
    // quote because the pattern in the loop adds it.
    const Case cases[] = {
        {"Html", "JavaScript:DisplayHtmlPopup('MyHelp.chm::/Pop-Up-1.htm',-1,-1,240)"},
        // The book's viewer opens the popup page the book holds.
        {"Html", "Pop-Up-1.htm", true},
        {"Text", "JavaScript:TxtPopup.TextPopup(popup_Pop_Up_1,popFont,7,7,-1,-1)"},
        {"WinHelp", "JavaScript:QVWHPop4318.Click()"},
        {"Flyover", "JavaScript:void(0);\" onMouseover=\"QVDisplayFlyoverPopup('QVFlyoverPopup1',240)\" "
                    "onMouseout=\"QVHideFlyoverPopup()"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        host.SetProjectProperty(53, c.style);
        dialog->pcNav->setCurrentWidget(c.book ? dialog->tsWxWidgets : dialog->tsHtmlHelp);
        dialog->StartPageWriterRun();
        dialog->StartPage();
        const QString out = ComponentHtml(HotImage("shot.png", 20, 20, 20, 20, {Spot(1, "Pop-Up-1")}));
        EXPECT_TRUE(out.contains(QStringLiteral("HREF=\"%1\">").arg(c.href))) << qPrintable(out);
        if (QByteArray(c.style) == "WinHelp") {
            // The popup object follows the map.
            EXPECT_TRUE(out.contains("</map><object id=\"QVWHPop4318\" type=\"application/x-oleobject\"")) << qPrintable(out);
            EXPECT_TRUE(out.contains("<param name=\"Item1\" value=\"MyHelpPopups.hlp\">"));
            EXPECT_TRUE(out.endsWith("<param name=\"Item2\" value=\"Pop-Up-1\">\r</object>"));
        }
        if (QByteArray(c.style) == "Flyover") {
            EXPECT_EQ(dialog->rvAllFlyovers, "<div id=\"QVFlyoverPopup1\" class=\"QVFlyoverPopupStyle\" style=\"width: 240px\">"
                                             "<p>Popup text</p></div>");
        }
    }
}

// The hotspot editor keeps a popup's width beside the hotspot lines; every popup style
// opens the window that wide, and a damaged line shifts no width onto another hotspot.
TEST_F(ExportTest, PopupHotspotsOpenAsWideAsTheHotspotEditorSetThem)
{
    WriteImage(ImagesDir() + "/shot.png", 40, 20);
    QFile popupPage(HtmlHelpDir() + "/Pop-Up-1.htm");
    ASSERT_TRUE(popupPage.open(QIODevice::WriteOnly));
    popupPage.write("<html><body><p>Popup text</p></body></html>");
    popupPage.close();
    // A lambda builds a new control for each use because ComponentHtml takes it over. The hotspots
    // start at 0 and 20 with widths 360 and 0, and a width of 0 means the standard 240.
    auto image = [] {
        auto img = HotImage("shot.png", 40, 20, 40, 20);
        THotSpots spots;
        for (const auto &[x, width] : {std::pair{0, 360}, std::pair{20, 0}}) {
            THotSpot &s = spots.Add();
            s.SetX(x), s.SetY(0), s.SetWidth(10), s.SetHeight(10);
            s.JumpType = s.ID = 1;
            s.Hint = "Pop-Up-1";
            s.PopupWidth = width;
        }
        SetHotSpotsOfControl(*img, spots);
        return img;
    };
    struct Case {
        const char *style;
        const char *wide, *standard;
    };
    for (const Case &c : {Case{"Html", "-1,-1,360)", "-1,-1,240)"},
                          Case{"Flyover", "('QVFlyoverPopup1',360)", "('QVFlyoverPopup2',240)"}}) {
        SCOPED_TRACE(c.style);
        host.SetProjectProperty(53, c.style);
        dialog->StartPageWriterRun();
        dialog->StartPage();
        const QString out = ComponentHtml(image());
        EXPECT_TRUE(out.contains(QLatin1String(c.wide))) << qPrintable(out);
        EXPECT_TRUE(out.contains(QLatin1String(c.standard))) << qPrintable(out);
    }

    // A damaged first line: the second hotspot keeps its own width.
    host.SetProjectProperty(53, "Html");
    auto img = image();
    // Hotspot lines and extras are paired by position. The unreadable first line drops out
    // together with its 500, so the second hotspot gets 300; pairing the extras with just the
    // readable lines would give it 500.
    img->SetProperty("HotSpots", QStringList{"damaged"} + img->Property("HotSpots").toStringList().mid(1));
    img->SetProperty(kHotSpotExtras, QStringList{"500;", "300;"});
    const QString out = ComponentHtml(std::move(img));
    EXPECT_TRUE(out.contains("-1,-1,300)")) << qPrintable(out);
    EXPECT_FALSE(out.contains("500")) << qPrintable(out);
}

TEST_F(ExportTest, BmpBecomesJpegOnlyWhenTheJpegIsWritten)
{
    dialog->xbxHtmlHelpConvertBmps2Jpgs->setChecked(true);
    // The page and the folder must agree: once the JPEG is written, the tag names photo.jpg and no
    // BMP is put beside it. FF D8 are the bytes that open a JPEG file.
    WriteImage(ImagesDir() + "/photo.bmp", 30, 20, "BMP");
    const QString out = ComponentHtml(HotImage("photo.bmp", 30, 20, 30, 20));
    EXPECT_TRUE(out.contains("src=\"Images/photo.jpg\"")) << qPrintable(out);
    EXPECT_FALSE(QFileInfo::exists(HtmlHelpDir() + "/Images/photo.bmp"));
    EXPECT_TRUE(FileBytes(HtmlHelpDir() + "/Images/photo.jpg").startsWith("\xFF\xD8"));

    // A BMP that cannot be read stays as it is, and the tag names it.
    QFile bad(ImagesDir() + "/broken.bmp");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a bitmap");
    bad.close();
    LogCapture log;
    // The two sizes are equal, so no resizing is asked for and the failure comes from the
    // conversion.
    const QString kept = ComponentHtml(HotImage("broken.bmp", 30, 20, 30, 20));
    EXPECT_TRUE(kept.contains("src=\"Images/broken.bmp\"")) << qPrintable(kept);
    EXPECT_TRUE(QFileInfo::exists(HtmlHelpDir() + "/Images/broken.bmp"));
    EXPECT_TRUE(log.Contains("could not be converted"));

    // A book follows its own tab's box: unticked there, the BMP stays a BMP.
    dialog->pcNav->setCurrentWidget(dialog->tsWxWidgets);
    // The HTML Help box is still ticked from above, so a BMP kept here proves that the wxWidgets
    // tab's own box is asked.
    dialog->xbxWxConvertBmps2Jpgs->setChecked(false);
    WriteImage(ImagesDir() + "/book.bmp", 30, 20, "BMP");
    const QString book = ComponentHtml(HotImage("book.bmp", 30, 20, 30, 20));
    EXPECT_TRUE(book.contains("src=\"Images/book.bmp\"")) << qPrintable(book);
    EXPECT_FALSE(QFileInfo::exists(HtmlHelpDir() + "/Images/book.jpg"));
}

TEST_F(ExportTest, BadImagesNeverLeaveAPageWithoutItsPictureNorTouchFilesOutside)
{
    // An undecodable image that must be resized is copied as it is, after its log line.
    QFile bad(ImagesDir() + "/bad.png");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("garbage");
    bad.close();
    LogCapture log;
    // Showing 10 by 10 out of 20 by 20 asks for resizing, which needs the file decoded; equal
    // sizes would take the copying path and never meet the error.
    ComponentHtml(HotImage("bad.png", 10, 10, 20, 20));
    EXPECT_TRUE(log.Contains("LoadResizeThenSaveImage exception: "));
    EXPECT_EQ(FileBytes(HtmlHelpDir() + "/Images/bad.png"), QByteArray("garbage"));

    // A name that climbs out of the image folder is taken as missing.
    WriteImage(host.ini.CurrentProjectDataPath + "x.png", 10, 10);
    // The name ../x.png leads from the image folder to this file, and the same step from the
    // Images folder of the output would land on x.png in the folder above. Both ends are checked:
    // nothing is written there, and the source keeps its bytes.
    const QByteArray outside = FileBytes(host.ini.CurrentProjectDataPath + "x.png");
    log.Clear();
    ComponentHtml(HotImage("../x.png", 5, 5, 10, 10));
    EXPECT_TRUE(log.Contains("leaves its folder"));
    EXPECT_FALSE(QFileInfo::exists(HtmlHelpDir() + "/x.png"));
    EXPECT_EQ(FileBytes(host.ini.CurrentProjectDataPath + "x.png"), outside);
}

TEST_F(ExportTest, ReferencedProjectImagesGoToTheirOwnFolder)
{
    const QString other = Dir() + "/Other";
    WriteImage(other + "/Images/ref.png", 8, 8);
    Exec(QStringLiteral("INSERT INTO ProjectRegister (ID, FolderPath, FolderPath2) VALUES (2, '%1/', 'Other.mdb');"
                        "UPDATE Topics SET ReferencedProject = 2 WHERE ID = 2;")
             .arg(other));
    // The page is made current after its ReferencedProject is set to 2, and that number gives the
    // folder Referenced02Images, padded to two digits. The test puts the picture under Other
    // alone, so finding it proves that the registered path was used.
    CurrentPage("Setup");
    const QString out = ComponentHtml(HotImage("ref.png", 8, 8, 8, 8));
    EXPECT_TRUE(out.contains("src=\"Images/Referenced02Images/ref.png\"")) << qPrintable(out);
    EXPECT_TRUE(QFileInfo::exists(HtmlHelpDir() + "/Images/Referenced02Images/ref.png"));
}

TEST_F(ExportTest, LinkAroundThePictureAndDimensionsOff)
{
    WriteImage(ImagesDir() + "/shot.png", 20, 20);
    dialog->WriteImageDimensions = false;
    const QString out = ComponentHtml(HotImage("shot.png", 20, 20, 20, 20, {},
                                               {{"Url", "http://x.org"}, {"Target", "_blank"}, {"HSpacing", 4}}));
    // The whole output is compared, so the absence of width, height and alternative text is
    // checked along with the link around the image.
    EXPECT_EQ(out, "<a href=\"http://x.org\" target=\"_blank\"><img border=\"0\" src=\"Images/shot.png\" hspace=\"4\"></a>");
    // Links into compiled help files are dropped on the web site.
    dialog->pcNav->setCurrentWidget(dialog->tsWebsite);
    const QString web = ComponentHtml(HotImage("shot.png", 20, 20, 20, 20, {}, {{"Url", "other.chm::/a.htm"}}));
    EXPECT_FALSE(web.contains("<a ")) << qPrintable(web);
}

TEST_F(ExportTest, MarkersAnchorsAndHtmlHelpControls)
{
    Exec("INSERT INTO Conditions (ID, Condition, Use) VALUES (7, 'Seven', 0);"
         "INSERT INTO Conditions (ID, Condition, Use) VALUES (8, 'Eight', 1);"
         "INSERT INTO Links (LinkID, LinkType, LinkToCS, Bookmark) VALUES (12, 'X', 'closed.gif', 'none');");
    // The rows were inserted through SQL behind the dataset, which has to be queried again to show
    // them.
    dmod->dsConditions.Requery();
    struct Case {
        const char *name;
        QString cls;
        QVariantHash props;
        bool website;
        QString expected;
    };
    // A condition leaves markers in the page when its row exists with Use 0; with Use 1 or without
    // a row it adds nothing. An expandable block needs its Links row, so 12 gives a hidden block
    // and 13 gives nothing. The anchor keeps step2 and drops the bracketed part. Every line a
    // control writes is followed by a line-break marker.
    const Case cases[] = {
        {"condition start, not used", "TCondition", {{"Caption", "7"}, {"Hint", "IF"}}, false, "[$X$IF_CON7]"},
        {"condition end, not used", "TCondition", {{"Caption", "7"}, {"Hint", "END"}}, false, "[$X$END_CON7]"},
        {"condition used", "TCondition", {{"Caption", "8"}, {"Hint", "IF"}}, false, ""},
        {"condition missing", "TCondition", {{"Caption", "99"}, {"Hint", "IF"}}, false, ""},
        {"expandable start", "TExpandablePara", {{"Caption", "12"}, {"Hint", "BEGIN"}}, false,
         "<[$BEGIN_DIV] ID=\"ExpPara12\" style=\"display:none\">"},
        {"expandable end", "TExpandablePara", {{"Caption", "12"}, {"Hint", "END"}}, false, "<[$END_DIV]/DIV>"},
        {"expandable without row", "TExpandablePara", {{"Caption", "13"}, {"Hint", "BEGIN"}}, false, ""},
        {"anchor", "TRzToolButton", {{"Hint", "step2 [1234]"}, {"Caption", "Intro"}}, false, "<a name=\"step2\">"},
        {"control in HTML Help", "TzelButtonPanel", {{"HHType", "ShortCut"}, {"Lines", QStringList{"<OBJECT>", "</OBJECT>"}}},
         false, "<OBJECT>[$#VK_RETURN_HERE]</OBJECT>[$#VK_RETURN_HERE]"},
        {"control on the web", "TzelButtonPanel", {{"HHType", "ShortCut"}, {"Lines", QStringList{"<OBJECT>"}}}, true, ""},
        {"TAG on the web", "TzelButtonPanel", {{"HHType", "TAG"}, {"Lines", QStringList{"<b>"}}}, true,
         "<b>[$#VK_RETURN_HERE]"},
        {"other control", "TLabel", {{"Caption", "x"}}, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialog->WebsiteRun = c.website;
        EXPECT_EQ(ComponentHtml(Control(c.cls, c.props)), c.expected);
    }
}

TEST_F(ExportTest, OleObjectsAreSnapshotsInHtmlAndPictureFieldsInRtf)
{
    auto ole = [] { return Control("TOleContainer", {{"OleClassName", "Paint.Picture"}, {"Width", 40}, {"Height", 30}}); };
    const QString html = ComponentHtml(ole());
    EXPECT_EQ(html, "<img src=\"Images/QVOle1.jpg\">");
    EXPECT_TRUE(FileBytes(HtmlHelpDir() + "/Images/QVOle1.jpg").startsWith("\xFF\xD8"));
    // Without a class name nothing is written and no number is used up: the RTF snapshot below is
    // QVOle2, straight after QVOle1. The counter therefore runs on from the HTML output to the RTF
    // output.
    EXPECT_EQ(ComponentHtml(Control("TOleContainer", {})), "");

    RVDocument doc;
    doc.AddControl("ole", ole(), 0);
    doc.AddControl("hot", HotImage("shot.png", 5, 5, 5, 5), 0);
    RVRtfSaveOptions options;
    dialog->ConnectExportEvents(options);
    const QByteArray rtf = RVRtfWriter::SaveRTFToBytes(doc, options);
    const QString path = HtmlHelpDir() + "/Images/QVOle2.jpg";
    // The path is escaped for RTF, where a bare backslash would start a control word; the test
    // runs it through the writer's own EscapeText to get the same spelling.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\plain{\\field{\\*\\fldinst{ INCLUDEPICTURE \"%1\" \\\\* MERGEFORMAT \\\\d }}{\\fldrslt {}}}")
                                 .arg(QString::fromLatin1(RVRtfWriter::EscapeText(path, 1252)))
                                 .toLatin1()))
        << rtf.constData();
    // The hot image in the same document leaves no reference to its file in the RTF.
    EXPECT_FALSE(rtf.contains("shot.png"));
}
