// SHG reading and writing: the hotspot block layout, hand-made files in each packing,
// write-then-read round trips, and damaged input.

#include "platform/shg/HotSpotBlock.h"
#include "platform/shg/Shg.h"
#include "platform/shg/ShgCodec.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace qv::shg;

namespace {

// Little byte builder of the test's own, so that hand-made files do not lean on the
// writer under test.
struct Bytes {
    QByteArray b;
    Bytes &u8(int v) { b.append(char(v & 0xFF)); return *this; }
    Bytes &u16(int v) { return u8(v).u8(v >> 8); }
    Bytes &u32(uint32_t v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
    Bytes &cu16(int v) { return v < 128 ? u8(v * 2) : u16(v * 2 + 1); }
    Bytes &cu32(uint32_t v) { return v < 32768 ? u16(int(v * 2)) : u32(v * 2 + 1); }
    Bytes &raw(const QByteArray &r) { b += r; return *this; }
    Bytes &str(const char *s) { b += s; b += '\0'; return *this; }
};

QByteArray HandBlock(const QList<std::tuple<int, int, int, int, QByteArray, QByteArray, int>> &rows)
{
    // Built from the layout table alone: header, 64-byte records, then the strings.
    uint32_t total = 564;
    for (const auto &r : rows)
        total += 64 + std::get<4>(r).size() + 1 + std::get<5>(r).size() + 1;
    QByteArray block(total, '\0');
    auto at16 = [&](int o, int v) { block[o] = char(v & 0xFF); block[o + 1] = char(v >> 8); };
    auto at32 = [&](int o, uint32_t v) { at16(o, int(v & 0xFFFF)); at16(o + 2, int(v >> 16)); };
    at16(0, 12199);
    at16(2, int(rows.size()));
    at32(520, total);
    int s = 564 + 64 * int(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const auto &[l, t, r, b, macro, id, type] = rows[i];
        const int rec = 564 + 64 * i;
        at16(rec, l); at16(rec + 2, t); at16(rec + 4, r); at16(rec + 6, b);
        at32(rec + 8, uint32_t(s));
        block.replace(s, macro.size(), macro);
        s += int(macro.size()) + 1;
        at32(rec + 12, uint32_t(s));
        block.replace(s, id.size(), id);
        s += int(id.size()) + 1;
        at32(rec + 24, uint32_t(type));
    }
    return block;
}

// A bitmap picture record as the format describes it; offsets relative to the type byte.
QByteArray BitmapFile(int bits, int width, int height, int colorsUsed, int colorsImportant, int packing,
                      const QByteArray &palette, const QByteArray &packed, const QByteArray &hot = {})
{
    Bytes head;
    head.u8(6).u8(packing).cu32(96).cu32(96).cu16(1).cu16(bits).cu32(width).cu32(height)
        .cu32(colorsUsed).cu32(colorsImportant).cu32(packed.size()).cu32(hot.size());
    const int fixed = int(head.b.size()) + 8 + int(palette.size());
    head.u32(fixed).u32(hot.isEmpty() ? 0 : fixed + packed.size()).raw(palette).raw(packed).raw(hot);
    Bytes file;
    file.u16(0x506C).u16(1).u32(8).raw(head.b);
    return file.b;
}

uint32_t DibU32(const QByteArray &dib, int at) { return GetU32(dib, at); }

} // namespace

TEST(ShgBlock, TwoMacroHotspotsMatchTheLayoutTable)
{
    const QList<BlockHotSpot> spots = {
        {10, 20, 30, 40, true, true, "Macro(1)", "1", 2},
        {1, 2, 3, 4, true, true, "m", "2", 2},
    };
    const QByteArray block = BuildHotSpotBlock(spots);
    ASSERT_EQ(block.size(), 707);
    EXPECT_EQ(GetU16(block, 0), 12199);
    EXPECT_EQ(GetU16(block, 2), 2);
    EXPECT_EQ(GetU32(block, 520), 707u);
    EXPECT_EQ(GetU32(block, 564 + 8), 692u);
    EXPECT_EQ(GetU32(block, 628 + 8), 692u + 9 + 2);
    EXPECT_EQ(block, HandBlock({{10, 20, 30, 40, "Macro(1)", "1", 2}, {1, 2, 3, 4, "m", "2", 2}}));

    QList<BlockHotSpot> back;
    ASSERT_TRUE(ParseHotSpotBlock(block, back));
    EXPECT_EQ(back, spots);
}

TEST(ShgBlock, ReadsOnlyInsideItsOwnSize)
{
    const QByteArray good = HandBlock({{1, 2, 3, 4, "abc", "1", 0}});
    struct Case { const char *name; std::function<void(QByteArray &)> damage; };
    const Case cases[] = {
        {"count past the size", [](QByteArray &b) { b[2] = 3; }},
        {"size past the bytes", [](QByteArray &b) { SetU32(b, 520, uint32_t(b.size() + 1)); }},
        {"string offset past the size", [](QByteArray &b) { SetU32(b, 564 + 8, uint32_t(b.size())); }},
        {"string without terminator inside the size", [](QByteArray &b) { SetU32(b, 520, uint32_t(b.size() - 1)); b.chop(1); b[b.size() - 1] = 'x'; }},
        {"wrong magic", [](QByteArray &b) { b[0] = 0; }},
        {"shorter than the header", [](QByteArray &b) { b.truncate(100); }},
    };
    for (const auto &c : cases) {
        QByteArray b = good;
        c.damage(b);
        QList<BlockHotSpot> spots = {BlockHotSpot{}};
        QString why;
        EXPECT_FALSE(ParseHotSpotBlock(b, spots, &why)) << c.name;
        EXPECT_TRUE(spots.isEmpty()) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
    }
}

TEST(ShgCodec, CompressedNumbersAndPackings)
{
    const QByteArray stream = Bytes().u8(0x0A).u16(0x0101).u16(0x1000).u32(0x00020001).b;
    ByteReader r(stream);
    EXPECT_EQ(r.CompressedU16(), 5);   // even byte: halved
    EXPECT_EQ(r.CompressedU16(), 128); // odd: two bytes halved
    EXPECT_EQ(r.CompressedU32(), 2048u);
    EXPECT_EQ(r.CompressedU32(), 65536u);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.U8(), 0);
    EXPECT_FALSE(r.Ok());

    QByteArray out;
    // Run-length: 3 x 'a', then 2 literal bytes.
    ASSERT_TRUE(UnpackRunLength(QByteArray("\x03" "a" "\x82" "bc", 5), out, 100));
    EXPECT_EQ(out, "aaabc");
    // LZ77: flags 0b10 -> literal 'x', then copy 3+2 bytes from distance 1.
    ASSERT_TRUE(UnpackLz77(QByteArray("\x02" "x" "\x00\x20", 4), out, 100));
    EXPECT_EQ(out, "xxxxxx");
    EXPECT_FALSE(UnpackLz77(QByteArray("\x01" "\x05\x00", 3), out, 100)); // reaches before the start
    EXPECT_FALSE(UnpackRunLength(QByteArray("\x7f" "a", 2), out, 10));    // past the limit
    EXPECT_FALSE(UnpackRunLength(QByteArray("\x85" "ab", 3), out, 100));  // literal run cut short

    QByteArray data;
    for (int i = 0; i < 20000; ++i)
        data.append(char((i / 7) % 5 == 0 ? 0 : QRandomGenerator::global()->bounded(4)));
    QByteArray back;
    ASSERT_TRUE(UnpackRunLength(PackRunLength(data), back, data.size()));
    EXPECT_EQ(back, data);
    ASSERT_TRUE(UnpackLz77(PackLz77(data), back, data.size()));
    EXPECT_EQ(back, data);
    EXPECT_LT(PackLz77(data).size(), data.size());
}

TEST(ShgImport, HandMadeBitmapsInEachPacking)
{
    // 8-bit, 2 x 2, uncompressed: rows of 4 bytes, bottom row first.
    const QByteArray pal8 = Bytes().u32(0x000000FF).u32(0x0000FF00).u32(0x00FF0000).b;
    const QByteArray rows8 = QByteArray("\x00\x01\x00\x00\x02\x00\x00\x00", 8);
    // 24-bit, 2 x 1: one row of 6 bytes padded to 8.
    const QByteArray rows24 = QByteArray("\x10\x20\x30\x10\x20\x30\x00\x00", 8);
    const QByteArray rle24 = QByteArray("\x83\x10\x20\x30\x83\x10\x20\x30\x02\x00", 10);
    // LZ77: flags 0b1000 -> 3 literals, a copy of 3 from distance 3, then two zero literals.
    const QByteArray lz24 = QByteArray("\x08\x10\x20\x30\x02\x00\x00\x00", 8);
    // 4-bit, 3 x 1, 16 colours of which 2 are important: the whole table must survive.
    Bytes pal16;
    for (int i = 0; i < 16; ++i)
        pal16.u32(uint32_t(i * 0x00101010));
    const QByteArray rows4 = QByteArray("\x0F\x50\x00\x00", 4);

    struct Case { const char *name; QByteArray file; int bits; int w; int h; int paletteBytes; QByteArray rows; };
    const Case cases[] = {
        {"8-bit uncompressed", BitmapFile(8, 2, 2, 3, 0, 0, pal8, rows8), 8, 2, 2, 12, rows8},
        {"24-bit run-length", BitmapFile(24, 2, 1, 0, 0, 1, {}, rle24), 24, 2, 1, 0, rows24},
        {"24-bit LZ77", BitmapFile(24, 2, 1, 0, 0, 2, {}, lz24), 24, 2, 1, 0, rows24},
        {"4-bit two important colours", BitmapFile(4, 3, 1, 16, 2, 0, pal16.b, rows4), 4, 3, 1, 64, rows4},
    };
    for (const auto &c : cases) {
        ImportResult res;
        QString why;
        ASSERT_TRUE(SHGImport(c.file, res, &why)) << c.name << ": " << why.toStdString();
        EXPECT_TRUE(res.metafile.isEmpty()) << c.name;
        EXPECT_TRUE(res.hotSpotBlock.isEmpty()) << c.name;
        EXPECT_EQ(DibU32(res.dib, 0), 40u) << c.name;
        EXPECT_EQ(DibU32(res.dib, 4), uint32_t(c.w)) << c.name;
        EXPECT_EQ(DibU32(res.dib, 8), uint32_t(c.h)) << c.name;
        EXPECT_EQ(GetU16(res.dib, 14), c.bits) << c.name;
        EXPECT_EQ(res.dib.size(), 40 + c.paletteBytes + c.rows.size()) << c.name;
        EXPECT_EQ(res.dib.mid(40 + c.paletteBytes), c.rows) << c.name;
    }
    ImportResult four;
    ASSERT_TRUE(SHGImport(cases[3].file, four));
    EXPECT_EQ(DibU32(four.dib, 36), 2u);
    EXPECT_EQ(four.dib.mid(40, 64), pal16.b);
}

TEST(ShgImport, HandMadeHotspotsAndMetafile)
{
    // Hotspot data as described: always 1, count, macro data size, 15-byte records,
    // macro data, then name and target per hotspot.
    const QByteArray hot = Bytes().u8(1).u16(2).u32(7)
        .u8(0xE3).u8(0).u8(0).u16(5).u16(6).u16(10).u16(20).u32(ContextHash("intro"))
        .u8(0xC8).u8(0).u8(0).u16(0).u16(0).u16(3).u16(4).u32(0)
        .str("Beep()")
        .str("HS1").str("intro").str("HS2").str("Beep()").b;
    const QByteArray file = BitmapFile(24, 2, 1, 0, 0, 0, {}, QByteArray(8, '\0'), hot);
    ImportResult res;
    ASSERT_TRUE(SHGImport(file, res));
    EXPECT_EQ(res.hotSpotBlock, HandBlock({{5, 6, 15, 26, "intro", "HS1", 0}, {0, 0, 3, 4, "Beep()", "HS2", 2}}));

    // A metafile-only picture: type 8, mapping mode, width, height, sizes, offsets.
    const QByteArray wmf = QByteArray("\x01\x00\x09\x00\x00\x03\x0c\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 18);
    Bytes pic;
    pic.u8(8).u8(0).cu16(8).u16(320).u16(200).cu32(wmf.size()).cu32(wmf.size()).cu32(0);
    const int at = int(pic.b.size()) + 8;
    pic.u32(at).u32(0).raw(wmf);
    ImportResult meta;
    ASSERT_TRUE(SHGImport(Bytes().u16(0x706C).u16(1).u32(8).raw(pic.b).b, meta));
    EXPECT_TRUE(meta.dib.isEmpty());
    EXPECT_EQ(meta.metafile, wmf);
    ASSERT_EQ(meta.placeableHeader.size(), 22);
    EXPECT_EQ(GetU32(meta.placeableHeader, 0), 0x9AC6CDD7u);
    EXPECT_EQ(GetU16(meta.placeableHeader, 10), 320);
    EXPECT_EQ(GetU16(meta.placeableHeader, 12), 200);
}

TEST(ShgExport, WriteThenReadKeepsPixelsBlockAndEveryKindInEachPacking)
{
    const int w = 37, h = 23;
    const int stride = (w * 3 + 3) / 4 * 4;
    QByteArray dib = Bytes().u32(40).u32(w).u32(h).u16(1).u16(24).u32(0).u32(stride * h)
        .u32(3780).u32(3780).u32(0).u32(0).b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < stride; ++x)
            dib.append(char(x < w * 3 ? (x * 7 + y * 13) % 256 * ((x / 9) % 2) : 0));
    const QByteArray block = HandBlock({
        {0, 0, 10, 10, "intro", "1", 0}, {10, 10, 20, 20, "intro#sec2", "2", 1},
        {1, 2, 3, 4, "Beep()", "3", 2}, {5, 5, 36, 22, "http://example.org/", "4", 3},
        {2, 2, 4, 4, "A hint", "5", 4}});
    for (auto packing : {Packing::None, Packing::RunLength, Packing::Lz77, Packing::Both}) {
        QString why;
        const QByteArray file = SHGExport(dib, block, packing, &why);
        ASSERT_FALSE(file.isEmpty()) << why.toStdString();
        EXPECT_EQ(GetU16(file, 0), 0x506C);
        ImportResult res;
        ASSERT_TRUE(SHGImport(file, res, &why)) << int(packing) << why.toStdString();
        EXPECT_EQ(res.hotSpotBlock, block) << int(packing);
        EXPECT_EQ(res.dib, dib) << int(packing);
    }
    // No block, no hotspots.
    ImportResult bare;
    ASSERT_TRUE(SHGImport(SHGExport(dib, {}), bare));
    EXPECT_TRUE(bare.hotSpotBlock.isEmpty());

    // A top-down DIB is stored bottom-up.
    QByteArray topDown = dib;
    SetU32(topDown, 8, uint32_t(-h));
    ImportResult flipped;
    ASSERT_TRUE(SHGImport(SHGExport(topDown, {}), flipped));
    EXPECT_EQ(flipped.dib.mid(40, stride), dib.mid(40 + stride * (h - 1), stride));
}

TEST(ShgImport, DamagedBytesFailWithoutReadingOutside)
{
    QByteArray dib = Bytes().u32(40).u32(5).u32(4).u16(1).u16(8).u32(0).u32(32).u32(0).u32(0).u32(2).u32(0).b;
    dib += Bytes().u32(0).u32(0xFFFFFF).b + QByteArray(32, '\x01');
    const QByteArray block = HandBlock({{0, 0, 2, 2, "t", "1", 0}});
    for (auto packing : {Packing::None, Packing::RunLength, Packing::Lz77, Packing::Both}) {
        const QByteArray file = SHGExport(dib, block, packing);
        ASSERT_FALSE(file.isEmpty());
        // Every truncation: either fails, or still yields a sound picture (a hotspot-free cut).
        for (int n = 0; n < file.size(); ++n) {
            ImportResult res;
            const QByteArray cut = file.left(n); // a copy of its own, so ASan sees any overread
            if (SHGImport(cut, res)) {
                EXPECT_FALSE(res.dib.isEmpty() && res.metafile.isEmpty());
            }
        }
    }
    QRandomGenerator rng(34);
    for (int i = 0; i < 2000; ++i) {
        QByteArray junk = SHGExport(dib, block, Packing(i % 4));
        for (int k = 0; k < 4; ++k)
            junk[rng.bounded(int(junk.size()))] = char(rng.bounded(256));
        ImportResult res;
        SHGImport(junk, res); // must neither crash nor read outside
    }
    ImportResult res;
    EXPECT_FALSE(SHGImport(QByteArray("lP"), res));
    EXPECT_FALSE(SHGImport(QByteArray(), res));
    EXPECT_TRUE(SHGExport(QByteArray(10, 'x'), {}).isEmpty());
    EXPECT_TRUE(SHGExport(dib, QByteArray(600, '\0')).isEmpty());
}
