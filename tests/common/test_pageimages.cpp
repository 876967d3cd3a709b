#include "common/qv_PageImages.h"
#include "common/qv_UITexts.h"

#include "TempDir.h"

#include "platform/richtext/RVControl.h"
#include "platform/system/Exception.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using qv::HotSpotShape;
using qv::ImageMapHotSpot;

ImageMapHotSpot Spot(HotSpotShape shape, int x, int y, int w, int h, const char *link, int kind)
{
    ImageMapHotSpot s;
    s.Shape = shape;
    s.X = x;
    s.Y = y;
    s.Width = w;
    s.Height = h;
    s.Hint = s.ContextString = QString::fromUtf8(link);
    s.JumpType = s.ID = kind;
    return s;
}

const char *const kPage =
    "<html><body><p><img src=\"images/other.gif\" usemap=\"#other\">"
    "<IMG SRC=\"images/Map%20Pic.GIF\" WIDTH=200 USEMAP=\"#nav\" BORDER=0></p>\n"
    "<map name=\"other\"><area shape=rect coords=\"1,1,2,2\" href=\"no.htm\"></map>\n"
    "<MAP NAME=\"nav\">\n"
    "<AREA SHAPE=RECT COORDS=\"10,20,110,70\" HREF=\"intro.htm#top\">\n"
    "<area shape=\"circle\" coords=\"50,50,20\" href=\"http://example.com/page.htm\" alt=\"x\">\n"
    "<area shape=poly coords=\"0,0,30,0,15,40\" href='Setup.HTML'>\n"
    "<area coords=\"5,5,x,15\" href=\"https://example.com\">\n"
    "<area shape=default href=\"all.htm\">\n"
    "<area shape=rect coords=\"1,2,3,4\" nohref>\n"
    "</MAP></body></html>";

TEST(ImageMaps, AreasKeepTheirShapesLinksAndAnchors)
{
    const auto spots = qv::ReadImageMapHotSpots(QString::fromUtf8(kPage), QStringLiteral("map pic.gif"));
    ImageMapHotSpot poly = Spot(HotSpotShape::Polygon, 0, 0, 30, 40, "Setup", qv::hsJumpToPage);
    poly.Points = {QPoint(0, 0), QPoint(30, 0), QPoint(15, 40)};
    const QList<ImageMapHotSpot> expected{
        Spot(HotSpotShape::Rectangle, 10, 20, 100, 50, "intro#top", qv::hsJumpToPage),
        Spot(HotSpotShape::Ellipse, 30, 30, 40, 40, "http://example.com/page.htm", qv::hsOutsideLink),
        poly,
        Spot(HotSpotShape::Rectangle, 0, 5, 5, 10, "https://example.com", qv::hsOutsideLink),
    };
    ASSERT_EQ(spots.size(), expected.size());
    for (qsizetype i = 0; i < spots.size(); ++i)
        EXPECT_EQ(spots[i], expected[i]) << "area " << i << ": " << spots[i].ContextString.toStdString();
}

TEST(ImageMaps, ManyAreasAreAllRead)
{
    QString page = QStringLiteral("<img src=a.png usemap=#m><map name=m>");
    for (int i = 0; i < 12; ++i)
        page += QStringLiteral("<area coords=\"%1,0,%2,10\" href=\"p%3.htm\">").arg(i * 10).arg(i * 10 + 5).arg(i);
    page += QStringLiteral("</map>");
    const auto spots = qv::ReadImageMapHotSpots(page, QStringLiteral("a.png"));
    ASSERT_EQ(spots.size(), 12);
    EXPECT_EQ(spots[11].ContextString, QStringLiteral("p11"));
    EXPECT_EQ(spots[11].X, 110);
}

TEST(ImageMaps, ImagesWithoutMapsGiveNoHotspots)
{
    for (const char *page : {"<img src=\"a.png\"><map name=m><area coords=\"1,1,2,2\" href=x.htm></map>",
                             "<img src=\"b.png\" usemap=\"#m\"><map name=m><area coords=\"1,1,2,2\" href=x.htm></map>",
                             "<img src=\"a.png\" usemap=\"#gone\">", ""})
        EXPECT_TRUE(qv::ReadImageMapHotSpots(QString::fromUtf8(page), QStringLiteral("a.png")).isEmpty()) << page;
}

TEST(ImageMaps, HotspotLinesRoundTrip)
{
    auto spots = qv::ReadImageMapHotSpots(QString::fromUtf8(kPage), QStringLiteral("Map Pic.gif"));
    spots[0].Hint = QStringLiteral("semi;colon 100% ü");
    EXPECT_EQ(qv::HotSpotsFromLines(qv::HotSpotsToLines(spots)), spots);
}

class HotImages : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        savedUi = qv::UIStrings;
        savedEn = qv::EnglishUIStrings;
        qv::UIStrings = &ui;
        qv::EnglishUIStrings = &en;
        ASSERT_TRUE(qv::LoadUITextTable(QStringLiteral("English"), ui));
    }
    void TearDown() override
    {
        qv::UIStrings = savedUi;
        qv::EnglishUIStrings = savedEn;
        qv::I_IMPORT_IMAGE_WIDTH = qv::I_IMPORT_IMAGE_HEIGHT = 0;
        qv::S_IMPORT_HTML_FILE.clear();
    }
    QString Picture(const QString &name, const char *format)
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString p = PathOf(name);
        EXPECT_TRUE(img.save(p, format));
        return p;
    }
    QStringList ui, en;

private:
    QStringList *savedUi = nullptr, *savedEn = nullptr;
};

TEST_F(HotImages, ControlCarriesNameTypeSizeAndAlignment)
{
    auto bmp = qv::MakeHotImageControl(Picture(QStringLiteral("photo.BMP"), "bmp"), QStringLiteral("bml"));
    EXPECT_EQ(bmp->ClassName(), QStringLiteral("TqvHotImage"));
    EXPECT_EQ(bmp->StringProp(QStringLiteral("ImageType")), QStringLiteral("bmp"));
    EXPECT_EQ(bmp->StringProp(QStringLiteral("ImageName")), QStringLiteral("photo.BMP"));
    EXPECT_FALSE(bmp->BoolProp(QStringLiteral("Transparent")));
    EXPECT_EQ(bmp->IntProp(QStringLiteral("WinHelpAlignment")), 0);
    EXPECT_EQ(bmp->Size(), QSize(40, 30));
    EXPECT_FALSE(bmp->BoolProp(QStringLiteral("Stretch")));
    EXPECT_EQ(bmp->StringProp(QStringLiteral("Hint")),
              QStringLiteral("The current image is [photo.BMP]. You can double-click it to change its properties"));
    EXPECT_FALSE(bmp->HasProperty(QStringLiteral("HotSpots")));

    qv::I_IMPORT_IMAGE_WIDTH = 200;
    auto gif = qv::MakeHotImageControl(Picture(QStringLiteral("photo.gif"), "png"), QStringLiteral("bmc"));
    EXPECT_EQ(gif->StringProp(QStringLiteral("ImageType")), QStringLiteral("gif"));
    EXPECT_TRUE(gif->BoolProp(QStringLiteral("Transparent")));
    EXPECT_EQ(gif->IntProp(QStringLiteral("WinHelpAlignment")), 1);
    EXPECT_EQ(gif->Size(), QSize(200, 30));
    EXPECT_TRUE(gif->BoolProp(QStringLiteral("Stretch")));
    EXPECT_EQ(qv::MakeHotImageControl(Picture(QStringLiteral("r.png"), "png"), QStringLiteral("bmr"))
                  ->IntProp(QStringLiteral("WinHelpAlignment")),
              2);
}

TEST_F(HotImages, HotspotsComeFromTheImportedPage)
{
    const QString pic = Picture(QStringLiteral("Map Pic.gif"), "png");
    qv::S_IMPORT_HTML_FILE = WriteFile(QStringLiteral("page.htm"), kPage);
    auto control = qv::MakeHotImageControl(pic, QStringLiteral("bmc"));
    const auto spots = qv::HotSpotsFromLines(control->Property(QStringLiteral("HotSpots")).toStringList());
    ASSERT_EQ(spots.size(), 4);
    EXPECT_EQ(spots[0].ContextString, QStringLiteral("intro#top"));
    EXPECT_EQ(spots[1].Shape, HotSpotShape::Ellipse);
}

TEST_F(HotImages, UnreadablePicturesRaise)
{
    EXPECT_THROW(qv::MakeHotImageControl(PathOf(QStringLiteral("none.png")), QStringLiteral("bmc")), qv::Exception);
    EXPECT_THROW(qv::MakeHotImageControl(WriteFile(QStringLiteral("bad.png"), "junk"), QStringLiteral("bmc")),
                 qv::Exception);
}

} // namespace

TEST(HtmlCodes, TextComesOutAsTheHtmlExportWritesIt)
{
    struct Case {
        const char16_t *text;
        const char16_t *expected;
    } cases[] = {
        {u"Plain title", u"Plain title"},
        {u"Fish & <Chips>", u"Fish &amp; &lt;Chips&gt;"},
        {u"Café", u"Café"},          // in the ANSI page: kept as it is
        {u"Жук", u"&#1046;&#1091;&#1082;"}, // outside it: character references
        {u"", u""},
        {u" Topic 12, part (a): 50% off! ", u" Topic 12, part (a): 50% off! "},
        {u"say \"two\"  words", u"say &quot;two&quot;&nbsp; words"},
        {u"tab\there", u"tab&nbsp;&nbsp;&nbsp;&nbsp;here"},
        {u"bell\u0007gone", u"bellgone"},
        {u"cut[$XTITELEND$]here", u"cut"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qv::GetHtmlCodesForWideString(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
    // A long title is not broken into lines.
    const QString longTitle = QStringLiteral("keyword 00042 ").repeated(150).trimmed();
    EXPECT_EQ(qv::GetHtmlCodesForWideString(longTitle), longTitle);
}
