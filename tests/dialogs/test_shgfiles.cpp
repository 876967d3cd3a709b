// Writing and reading SHG files around the hotspot table and the working list.

#include "dialogs/qv_ShgFiles.h"

#include "platform/images/Images.h"
#include "platform/shg/HotSpotBlock.h"
#include "platform/shg/Shg.h"
#include "platform/shg/ShgCodec.h"
#include "platform/system/Exception.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace qv;

namespace {

QImage ShgPicture(int w = 40, int h = 30)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 6, y * 8, (x ^ y) * 4));
    return img;
}

void AddSpot(THotSpots &list, int x, int y, int w, int h, const QString &hint, int kind)
{
    THotSpot &s = list.Add();
    s.SetRect(x, y, y + h, x + w);
    s.Hint = hint;
    s.ID = kind;
    s.JumpType = kind;
}

// A metafile drawing one rectangle, with its placeable header.
QByteArray TinyWmf(QByteArray *header)
{
    auto w16 = [](QByteArray &b, int v) { b.append(char(v & 0xFF)); b.append(char((v >> 8) & 0xFF)); };
    QByteArray recs;
    auto rec = [&](int fn, std::initializer_list<int> params) {
        const int size = 3 + int(params.size());
        w16(recs, size); w16(recs, size >> 16); w16(recs, fn);
        for (int p : params) w16(recs, p);
    };
    rec(0x020B, {0, 0});        // SetWindowOrg
    rec(0x020C, {100, 200});    // SetWindowExt (y, x)
    rec(0x041B, {80, 180, 10, 20}); // Rectangle (bottom, right, top, left)
    rec(0x0000, {});
    QByteArray wmf;
    const int words = 9 + int(recs.size() / 2);
    w16(wmf, 1); w16(wmf, 9); w16(wmf, 0x0300); w16(wmf, words & 0xFFFF); w16(wmf, words >> 16);
    w16(wmf, 0); w16(wmf, 7); w16(wmf, 0); w16(wmf, 0);
    wmf += recs;
    QByteArray h;
    w16(h, 0xCDD7); w16(h, 0x9AC6); w16(h, 0); w16(h, 0); w16(h, 0); w16(h, 200); w16(h, 100); w16(h, 96);
    w16(h, 0); w16(h, 0);
    int sum = 0;
    for (int i = 0; i < 20; i += 2) sum ^= uint8_t(h[i]) | (uint8_t(h[i + 1]) << 8);
    w16(h, sum);
    *header = h;
    return wmf;
}

class ShgFiles : public test::TempDirTest {};

} // namespace

TEST(ShgNames, TheNameTheHelpRefersTo)
{
    const std::pair<const char *, const char *> cases[] = {
        {"my.photo.png", "my.photo.shg"}, {"my.a.png", "my.a.shg"}, {"Pic.gif", "Pic.shg"}, {"x.jpeg", "x.jshg"}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ShgFileNameFor(in), out) << in;
    EXPECT_EQ(PngFileNameForShg("/img/Pic.SHG"), "/img/Pic.png");
}

TEST(ShgTable, BlockFromTableHoldsCoordinatesAndRefusesWhatItCannotWrite)
{
    THotSpots spots;
    AddSpot(spots, -7, 3, 10, 10, "intro", 0);
    AddSpot(spots, 65530, 70000, 100, 5, "Beep()", 2);
    THotSpotTable table;
    FillHotSpotTable(spots, table);
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.Cell(THotSpotTable::colRight, 1), "3");
    QList<shg::BlockHotSpot> back;
    ASSERT_TRUE(shg::ParseHotSpotBlock(HotSpotBlockFromTable(table, 1252), back));
    EXPECT_EQ(back[0].left, 0); // below 0 is written as 0, never wrapped
    EXPECT_EQ(back[0].right, 3);
    EXPECT_EQ(back[1].top, 65535);
    EXPECT_EQ(back[1].right, 65535);
    EXPECT_EQ(back[1].id, "2");
    EXPECT_EQ(back[1].type, 2u);

    THotSpotTable bad = table;
    bad.SetCell(THotSpotTable::colLeft, 1, "abc");
    EXPECT_THROW(HotSpotBlockFromTable(bad, 1252), Exception);
    THotSpotTable cyrillic = table;
    cyrillic.SetCell(THotSpotTable::colMacro, 2, QString::fromUtf8("Привет"));
    try {
        HotSpotBlockFromTable(cyrillic, 1252);
        FAIL() << "a text outside the code page was written";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8("Привет")));
    }
    EXPECT_NO_THROW(HotSpotBlockFromTable(cyrillic, 1251));
}

TEST_F(ShgFiles, WrittenFileReadsBackIntoTableListAndPicture)
{
    THotSpots spots;
    AddSpot(spots, 0, 0, 10, 10, "intro", 0);
    AddSpot(spots, 5, 6, 20, 10, "intro#sec2", 1);
    AddSpot(spots, 1, 1, 3, 3, "Beep()", 2);
    AddSpot(spots, 2, 2, 30, 20, "https://example.org/", 3);
    AddSpot(spots, 4, 4, 5, 5, "A hint", 4);
    THotSpotTable table;
    FillHotSpotTable(spots, table);
    const QByteArray dib = images::ImageToPackedDib(ShgPicture());
    const QString path = PathOf("my.photo.shg");
    QString error;
    ASSERT_TRUE(WriteShgFile(path, table, dib, 1252, error)) << error.toStdString();

    ShgPreview preview;
    THotSpotTable read;
    THotSpots list;
    ASSERT_TRUE(PreviewShgBytes(ReadSHGFile(path), preview, read, list, 1252));
    EXPECT_TRUE(preview.isBitmap);
    EXPECT_EQ(preview.picture.convertToFormat(QImage::Format_RGB32), ShgPicture());
    ASSERT_EQ(read.RowCount(), 6);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < THotSpotTable::ColumnCount; ++col)
            EXPECT_EQ(read.Cell(col, row), table.Cell(col, row)) << row << "," << col;
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Items(1).X(), 5);
    EXPECT_EQ(list.Items(1).Width(), 25); // the right edge
    EXPECT_EQ(list.Items(1).Height(), 16); // the bottom edge
    EXPECT_EQ(list.Items(1).Hint, "intro#sec2");
    EXPECT_EQ(list.Items(3).JumpType, 3);
    EXPECT_EQ(list.Items(3).Hint, "https://example.org/");

    // A failing export leaves no file.
    const QString other = PathOf("other.shg");
    EXPECT_FALSE(WriteShgFile(other, table, QByteArray("junk"), 1252, error));
    EXPECT_TRUE(error.contains(other));
    EXPECT_FALSE(QFile::exists(other));
}

TEST_F(ShgFiles, DamagedInputLeavesEverythingEmpty)
{
    THotSpots spots;
    AddSpot(spots, 0, 0, 10, 10, "intro", 0);
    THotSpotTable table;
    FillHotSpotTable(spots, table);
    const QByteArray file = shg::SHGExport(images::ImageToPackedDib(ShgPicture()), HotSpotBlockFromTable(table, 1252));
    for (const QByteArray &bad : {file.left(file.size() - 3), file.left(20), QByteArray("random bytes here")}) {
        test::LogCapture log;
        ShgPreview preview;
        THotSpotTable read;
        THotSpots list;
        AddSpot(list, 1, 1, 1, 1, "left over", 0);
        EXPECT_FALSE(PreviewShgBytes(bad, preview, read, list, 1252));
        EXPECT_TRUE(preview.picture.isNull());
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(read.RowCount(), 1);
        EXPECT_TRUE(log.Contains("PreviewShgFile: "));
    }

    QByteArray block = HotSpotBlockFromTable(table, 1252);
    shg::SetU32(block, 564 + 8, uint32_t(block.size() + 40));
    test::LogCapture log;
    THotSpotTable read;
    THotSpots list;
    EXPECT_FALSE(GetSegInfos(block, read, list, 1252));
    EXPECT_EQ(read.RowCount(), 1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(log.Contains("GetSegInfos: "));
}

TEST_F(ShgFiles, MetafileOnlyPreviewIsDrawnOrFramed)
{
    QByteArray header;
    const QByteArray wmf = TinyWmf(&header);
    const QImage drawn = MetafileToImage(header, wmf);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_LE(drawn.width(), 200);
    EXPECT_GT(drawn.width(), 0);

    SetMetafileConverter(PathOf("no-such-converter"));
    test::LogCapture log;
    const QImage framed = MetafileToImage(header, wmf);
    SetMetafileConverter(QString());
    EXPECT_EQ(framed.size(), QSize(200, 100));
    EXPECT_EQ(framed.pixel(0, 50), qRgb(128, 128, 128));
    EXPECT_TRUE(log.Contains("placeholder"));
}
