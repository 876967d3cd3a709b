// The hotspot model: building shapes from boxes, the copy, hit tests and scaling.

#include "dialogs/HotSpots.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(HotSpotModel, BoxWritesBuildShapes)
{
    THotSpots list;
    THotSpot &r = list.Add();
    r.SetX(10);
    r.SetY(20);
    r.SetWidth(30);
    r.SetHeight(40);
    EXPECT_EQ(r.Points(), (TPoints{{10, 20}, {40, 20}, {40, 60}, {10, 60}}));
    EXPECT_EQ(r.Right(), 40);
    EXPECT_EQ(r.Bottom(), 60);

    THotSpot &poly = list.Add();
    poly.SetShapeType(stPolygon);
    poly.SetWidth(50);
    EXPECT_TRUE(poly.Points().isEmpty()); // a polygon is never rebuilt from its box

    THotSpot &e = list.Add();
    e.SetShapeType(stEllipse);
    e.SetRect(10, 20, 70, 110);
    ASSERT_EQ(e.Points().size(), 13);
    EXPECT_EQ(e.Points()[3], QPointF(60, 20));
    EXPECT_EQ(e.Points()[6], QPointF(110, 45));
    EXPECT_EQ(e.Points()[9], QPointF(60, 70));
    EXPECT_NEAR(e.Points()[2].x(), 60 - 27.61423749154, 1e-9);
    EXPECT_EQ(e.HitTest(60, 45), 1);
    EXPECT_EQ(e.HitTest(110, 45), 2);
    EXPECT_EQ(e.HitTest(12, 22), 0);

    // Dragging the right end 10 pixels outwards widens it about its centre.
    e.ResizeEllipse({120, 45}, {110, 45}, {110, 45});
    EXPECT_EQ(e.X(), 5);
    EXPECT_EQ(e.Width(), 110);
    EXPECT_EQ(e.Height(), 50);
    // Never narrower than 10 pixels.
    e.ResizeEllipse({0, 45}, {115, 45}, {115, 45});
    EXPECT_EQ(e.Width(), 110);
}

TEST(HotSpotModel, CopyLeavesLinkExtrasAndScaleNeedsAReference)
{
    THotSpots a;
    THotSpot &s = a.Add();
    s.SetRect(1, 2, 12, 11);
    s.Hint = "intro";
    s.ID = 1;
    s.JumpType = 1;
    s.PopupWidth = 300;
    THotSpots b;
    b.Assign(a);
    EXPECT_EQ(b.Items(0).BoundsRect(), s.BoundsRect());
    EXPECT_EQ(b.Items(0).ID, 1);
    EXPECT_EQ(b.Items(0).JumpType, 0);
    EXPECT_EQ(b.Items(0).PopupWidth, 0);

    b.Scale(200, 200);
    EXPECT_EQ(b.Items(0).X(), 1);
    b.RefWidth = b.RefHeight = 100;
    b.Scale(200, 300);
    EXPECT_EQ(b.Items(0).X(), 2);
    EXPECT_EQ(b.Items(0).Y(), 6);
    EXPECT_EQ(b.Items(0).Right(), 22);
    EXPECT_EQ(b.Items(0).Bottom(), 36);
}

TEST(HotSpotModel, OutlineHitTests)
{
    THotSpots list;
    THotSpot &r = list.Add();
    r.SetRect(10, 10, 60, 110);
    r.SetShapeType(stPolygon);
    int first = -1, second = -1;
    struct Case { int x, y, result, first, second; };
    const Case cases[] = {
        {10, 10, 2, 0, -1},   // vertex 0
        {108, 58, 2, 2, -1},  // near vertex 2, within 5 pixels
        {50, 10, 3, 0, 1},    // top edge
        {10, 30, 3, 0, 3},    // closing edge
        {50, 30, 1, -1, -1},  // inside
        {200, 30, 0, -1, -1}, // outside the box
    };
    for (const auto &c : cases) {
        first = second = -1;
        EXPECT_EQ(r.HitTestEx(c.x, c.y, first, second), c.result) << c.x << "," << c.y;
        if (c.first >= 0) {
            EXPECT_EQ(first, c.first) << c.x << "," << c.y;
        }
        if (c.second >= 0) {
            EXPECT_EQ(second, c.second) << c.x << "," << c.y;
        }
    }
}
