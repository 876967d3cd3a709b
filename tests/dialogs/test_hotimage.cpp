// The hot image control: its defaults, its stored form (hotspots as lines, no picture)
// and the cursor over its hotspots.

#include "common/qv_PageImages.h"
#include "dialogs/qv_HotImage.h"
#include "platform/richtext/RVControl.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {
// One hotspot of the default shape and one ellipse, with values that are awkward to store as text:
// a semicolon and a space in the name, a '#' in one target and a space in the other.
THotSpots TwoSpots()
{
    THotSpots spots;
    THotSpot &a = spots.Add();
    a.SetX(10);
    a.SetY(5);
    a.SetWidth(20);
    a.SetHeight(10);
    a.Hint = QStringLiteral("intro#top");
    a.ContextString = QStringLiteral("intro");
    a.Name = QStringLiteral("Intro; page");
    a.JumpType = a.ID = 1;
    a.PopupWidth = 300;
    THotSpot &b = spots.Add();
    b.SetShapeType(stEllipse);
    // The order is left, top, bottom, right. This gives x 40, y 0, width 80 - 40 = 40 and height
    // 30 - 0 = 30, the rectangle the read-back test expects.
    b.SetRect(40, 0, 30, 80);
    b.Hint = QStringLiteral("http://x.org/a b");
    b.JumpType = b.ID = 3;
    return spots;
}
} // namespace

TEST(HotImage, NewControlHasNoHotspotsAndDefaultCursor)
{
    TqvHotImage image;
    EXPECT_EQ(image.ClassName(), QStringLiteral("TqvHotImage"));
    EXPECT_EQ(image.HotSpots().Count(), 0);
    EXPECT_EQ(image.IntProp(QStringLiteral("HotSpotCursor")), crDefault);
    // Properties that were never set read as 0 and, as the next check shows, are not written
    // either.
    for (const char *p : {"ActualWidth", "ActualHeight", "TotalHotspots", "HtmlAlignment", "BorderThickness", "HSpacing",
                          "VSpacing", "WinHelpAlignment", "HelpContext"})
        EXPECT_EQ(image.IntProp(QLatin1String(p)), 0) << p;
    EXPECT_TRUE(image.SaveBody() == RVControl(QStringLiteral("TqvHotImage")).SaveBody())
        << "a fresh control stores nothing but what was set";
}

TEST(HotImage, StoredControlReadsBackWithItsHotspotsAndWithoutItsPicture)
{
    // Must come before CreateFromStream, which otherwise has no class to build for this name and
    // falls back to the plain property bag.
    RegisterHotImageClass();
    TqvHotImage image;
    image.SetProperty(QStringLiteral("ImageName"), QStringLiteral("Logo.png"));
    image.SetProperty(QStringLiteral("Width"), qlonglong(90));
    image.SetProperty(QStringLiteral("Height"), qlonglong(80));
    image.SetHotSpots(TwoSpots());
    // Taken before the picture is set, so the comparison below shows that the picture adds no byte
    // to the stored form.
    const QByteArray bare = image.SaveBody();
    image.Picture = QImage(90, 80, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; filling it gives the picture defined content.
    image.Picture.fill(Qt::red);
    EXPECT_EQ(image.SaveBody(), bare) << "the picture lives at run time only";

    std::unique_ptr<RVControl> back = RVControlRegistry::Instance().CreateFromStream(QStringLiteral("TqvHotImage"), bare);
    // Only a cast that checks the real type can tell the registered class from a plain RVControl.
    // The pointer is borrowed; back keeps ownership.
    auto *read = dynamic_cast<TqvHotImage *>(back.get());
    ASSERT_NE(read, nullptr) << "registered in place of the property bag";
    EXPECT_TRUE(read->Picture.isNull());
    EXPECT_EQ(read->ImageName(), QStringLiteral("Logo.png"));
    const THotSpots spots = read->HotSpots();
    ASSERT_EQ(spots.Count(), 2);
    EXPECT_EQ(spots.Items(0).BoundsRect(), QRect(10, 5, 20, 10));
    EXPECT_EQ(spots.Items(0).Name, QStringLiteral("Intro; page"));
    EXPECT_EQ(spots.Items(0).PopupWidth, 300);
    EXPECT_EQ(spots.Items(0).JumpType, 1);
    EXPECT_EQ(spots.Items(0).ContextString, QStringLiteral("intro"));
    EXPECT_EQ(spots.Items(1).ShapeType(), stEllipse);
    EXPECT_EQ(spots.Items(1).BoundsRect(), QRect(40, 0, 40, 30));
    EXPECT_EQ(spots.Items(1).Hint, QStringLiteral("http://x.org/a b"));

    // The lines are those the common image code writes and every output reads.
    const QList<ImageMapHotSpot> lines = HotSpotsFromLines(read->Property(QStringLiteral("HotSpots")).toStringList());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].X, 10);
    EXPECT_EQ(lines[1].Shape, HotSpotShape::Ellipse);
}

TEST(HotImage, CursorShowsHotspotCursorOverAHotspotIncludingItsEdges)
{
    TqvHotImage image;
    image.SetProperty(QStringLiteral("Width"), qlonglong(100));
    image.SetProperty(QStringLiteral("Height"), qlonglong(50));
    image.SetProperty(QStringLiteral("HotSpotCursor"), qlonglong(101));
    THotSpots spots;
    THotSpot &s = spots.Add();
    s.SetX(10);
    s.SetY(10);
    s.SetWidth(20);
    s.SetHeight(20);
    image.SetHotSpots(spots);
    struct Case {
        int x, y, cursor;
    };
    // The spot covers 10 to 30 in both directions, and the far edge 10 + 20 = 30 still counts as
    // inside, so 31 is the first x past it. The last two points lie beside the 100 wide control,
    // where the arrow shows too.
    for (const Case &c : {Case{15, 15, 101}, Case{30, 30, 101}, Case{10, 10, 101}, Case{31, 15, crArrow},
                          Case{5, 5, crArrow}, Case{101, 15, crArrow}, Case{-1, 15, crArrow}})
        EXPECT_EQ(image.CursorAt(c.x, c.y), c.cursor) << c.x << "," << c.y;
}
