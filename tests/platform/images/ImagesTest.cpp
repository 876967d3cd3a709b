// Packed DIBs to pictures and back, and image files to DIBs.

#include "platform/images/Images.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using namespace qv::images;

namespace {

struct Dib {
    QByteArray b;
    Dib(int w, int h, int bits, int clrUsed, int clrImportant)
    {
        put32(40).put32(uint32_t(w)).put32(uint32_t(h)).put16(1).put16(bits).put32(0).put32(0)
            .put32(3780).put32(3780).put32(uint32_t(clrUsed)).put32(uint32_t(clrImportant));
    }
    Dib &put16(int v) { b.append(char(v & 0xFF)); b.append(char(v >> 8)); return *this; }
    Dib &put32(uint32_t v) { return put16(int(v & 0xFFFF)).put16(int(v >> 16)); }
    Dib &bgr(int r, int g, int bl) { b.append(char(bl)); b.append(char(g)); b.append(char(r)); b.append('\0'); return *this; }
    Dib &raw(const QByteArray &r) { b += r; return *this; }
};

} // namespace

TEST(PackedDib, EachBitDepthGivesItsPixels)
{
    // Every picture is 3 x 2; rows bottom-up, padded to 4 bytes.
    Dib one(3, 2, 1, 2, 0);
    one.bgr(0, 0, 0).bgr(255, 255, 255).raw(QByteArray("\xA0\0\0\0\x40\0\0\0", 8));
    Dib four(3, 2, 4, 0, 2); // 16 colours, only 2 "important": index 15 must still be its own colour
    for (int i = 0; i < 16; ++i)
        four.bgr(i * 16, 0, 255 - i * 16);
    four.raw(QByteArray("\x01\xF0\0\0\xF0\x10\0\0", 8));
    Dib eight(3, 2, 8, 3, 0);
    eight.bgr(255, 0, 0).bgr(0, 255, 0).bgr(0, 0, 255).raw(QByteArray("\x00\x01\x02\0\x02\x01\x00\0", 8));
    Dib rgb(3, 2, 24, 0, 0);
    rgb.raw(QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\0\0\0\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\0\0\0", 24));
    Dib rgbx(3, 2, 32, 0, 0);
    rgbx.raw(QByteArray("\x01\x02\x03\0\x04\x05\x06\0\x07\x08\x09\0\x0A\x0B\x0C\0\x0D\x0E\x0F\0\x10\x11\x12\0", 24));

    struct Case { const char *name; QByteArray dib; QRgb topLeft, topRight, bottomLeft, bottomMiddle; };
    const Case cases[] = {
        {"1-bit", one.b, qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0)},
        {"4-bit, two important colours", four.b, qRgb(240, 0, 15), qRgb(16, 0, 239), qRgb(0, 0, 255), qRgb(16, 0, 239)},
        {"8-bit", eight.b, qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)},
        {"24-bit", rgb.b, qRgb(0x0C, 0x0B, 0x0A), qRgb(0x12, 0x11, 0x10), qRgb(3, 2, 1), qRgb(6, 5, 4)},
        {"32-bit", rgbx.b, qRgb(0x0C, 0x0B, 0x0A), qRgb(0x12, 0x11, 0x10), qRgb(3, 2, 1), qRgb(6, 5, 4)},
    };
    for (const auto &c : cases) {
        QString why;
        const QImage img = PackedDibToImage(c.dib, &why);
        ASSERT_FALSE(img.isNull()) << c.name << ": " << why.toStdString();
        EXPECT_EQ(img.size(), QSize(3, 2)) << c.name;
        EXPECT_EQ(img.pixel(0, 0), c.topLeft) << c.name;
        EXPECT_EQ(img.pixel(2, 0), c.topRight) << c.name;
        EXPECT_EQ(img.pixel(0, 1), c.bottomLeft) << c.name;
        EXPECT_EQ(img.pixel(1, 1), c.bottomMiddle) << c.name;
    }
}

TEST(PackedDib, DamagedDibsAreRefused)
{
    Dib eight(3, 2, 8, 3, 0);
    eight.bgr(1, 1, 1).bgr(2, 2, 2).bgr(3, 3, 3).raw(QByteArray(8, '\0'));
    QByteArray shortRows = eight.b;
    shortRows.chop(1);
    QByteArray hugeTable = eight.b;
    hugeTable[32] = char(0xFF);
    hugeTable[33] = char(0xFF);
    QByteArray rle = eight.b;
    rle[16] = 1;
    for (const QByteArray &bad : {shortRows, hugeTable, rle, QByteArray(12, '\0')}) {
        QString why;
        EXPECT_TRUE(PackedDibToImage(bad, &why).isNull());
        EXPECT_FALSE(why.isEmpty());
    }
}

class ImageFiles : public qv::test::TempDirTest {};

TEST_F(ImageFiles, FileToDibAndBackKeepsPixels)
{
    QImage src(17, 9, QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, qRgb(x * 15, y * 28, (x * y) % 256));
    for (const char *ext : {"png", "bmp", "jpg"}) {
        const QString path = PathOf(QStringLiteral("Bild.%1").arg(QLatin1String(ext)));
        ASSERT_TRUE(src.save(path));
        QString why;
        const QByteArray dib = FileToPackedDib(path, &why);
        ASSERT_FALSE(dib.isEmpty()) << ext << why.toStdString();
        const QImage back = PackedDibToImage(dib);
        const QImage expected = QImage(path).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), expected) << ext;
    }
    QString why;
    EXPECT_TRUE(FileToPackedDib(WriteFile("broken.png", "not a picture"), &why).isEmpty());
    EXPECT_TRUE(why.contains("broken.png"));
}
