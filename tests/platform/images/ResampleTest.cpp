// Mitchell resampling of page pictures.

#include "platform/images/Resample.h"

#include <gtest/gtest.h>

using namespace qv::images;

namespace {
QImage Filled(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}
} // namespace

TEST(Resample, OneColourPictureKeepsItsColourAtEverySize)
{
    const QColor colour(200, 30, 90);
    struct Case {
        int fromW, fromH, toW, toH;
    };
    for (const Case &c : {Case{10, 10, 40, 40}, Case{64, 48, 7, 5}, Case{3, 50, 50, 3}, Case{1, 1, 9, 4}}) {
        SCOPED_TRACE(testing::Message() << c.fromW << "x" << c.fromH << " -> " << c.toW << "x" << c.toH);
        const QImage out = MitchellResample(Filled(c.fromW, c.fromH, colour), c.toW, c.toH);
        ASSERT_EQ(out.size(), QSize(c.toW, c.toH));
        EXPECT_EQ(out.format(), QImage::Format_RGB888);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                ASSERT_EQ(out.pixelColor(x, y), colour) << x << "," << y;
    }
}

TEST(Resample, EdgesStaySharpAndTransparencyIsDropped)
{
    // Left half black, right half white: the halves keep their colour away from the seam.
    QImage img(20, 4, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 20; ++x)
            img.setPixelColor(x, y, x < 10 ? QColor(0, 0, 0) : QColor(255, 255, 255));
    const QImage out = MitchellResample(img, 40, 8);
    EXPECT_EQ(out.pixelColor(1, 4), QColor(0, 0, 0));
    EXPECT_EQ(out.pixelColor(38, 4), QColor(255, 255, 255));
    EXPECT_FALSE(out.hasAlphaChannel());

    QImage inPlace = img;
    MitchellResampleInPlace(inPlace, 5, 5);
    EXPECT_EQ(inPlace.size(), QSize(5, 5));
}

TEST(Resample, NothingToResampleGivesANullPicture)
{
    EXPECT_TRUE(MitchellResample(QImage(), 10, 10).isNull());
    EXPECT_TRUE(MitchellResample(Filled(4, 4, Qt::red), 0, 10).isNull());
    EXPECT_TRUE(MitchellStretch(Filled(4, 4, Qt::red), 10, -1, qRgb(0, 0, 0)).isNull());
}

TEST(Resample, StretchBlendsTheOuterColourAtTheEdgesOnly)
{
    const QImage out = MitchellStretch(Filled(8, 8, QColor(255, 0, 0)), 32, 32, qRgb(0, 0, 255));
    ASSERT_EQ(out.size(), QSize(32, 32));
    EXPECT_EQ(out.format(), QImage::Format_ARGB32);
    EXPECT_EQ(out.pixelColor(16, 16), QColor(255, 0, 0)) << "the middle is the picture's";
    const QColor corner = out.pixelColor(0, 0);
    EXPECT_GT(corner.blue(), 0) << "the outer colour shows at the edge";
    EXPECT_GT(corner.red(), 0);
}
