#include "platform/zip/Zip.h"
#include "TempDir.h"
#include "CraftedZip.h"

#include <QRandomGenerator>
#include <QStorageInfo>
#include <QScopeGuard>
#include <sys/stat.h>
#include <zip.h>

using namespace qv;

namespace {

class ZipTest : public qv::test::TempDirTest {};

QByteArray sampleBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (int i = 0; i < n; ++i)
        b[i] = char(i % 7 == 0 ? gen.bounded(256) : 'a' + i % 13);
    return b;
}

// An archive file written by libzip directly, with whatever entry names we like.
void writeRawArchive(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto &[name, data] : entries) {
        zip_source_t *s = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        ASSERT_GE(zip_file_add(z, name.constData(), s, ZIP_FL_ENC_RAW), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Sets the unpacked size that the local and the central header of the only entry give.
QByteArray withDeclaredSize(QByteArray archive, quint32 size)
{
    auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            archive[at + i] = char((size >> (8 * i)) & 0xFF);
    };
    const qsizetype local = archive.indexOf("PK\x03\x04");
    const qsizetype central = archive.indexOf("PK\x01\x02");
    EXPECT_EQ(local, 0);
    EXPECT_GT(central, 0);
    put(local + 22);
    put(central + 24);
    return archive;
}

// One entry of a hand-made archive, for the shapes ZipPackEntry never writes.
struct RawEntry {
    QByteArray name;
    QByteArray data;          // as it lies in the archive (deflated or stored)
    quint16 method = 8;
    quint32 crc = 0, size = 0;
    quint16 flags = 0;
    bool descriptor = false;  // CRC and sizes after the data, zero in the local header
    bool zip64 = false;       // sizes in a zip64 extra field
};

// The deflated data and CRC of a ZipPackEntry archive, as an entry to build others from.
RawEntry entryOf(const QByteArray &plain, const QByteArray &name = "RV", int level = 6)
{
    const QByteArray packed = ZipPackEntry(plain, QString::fromLatin1(name), level);
    auto u16 = [&](qsizetype at) { return quint16(uchar(packed[at]) | uchar(packed[at + 1]) << 8); };
    auto u32 = [&](qsizetype at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    RawEntry e;
    e.name = name;
    e.method = u16(8);
    e.crc = u32(14);
    e.size = u32(22);
    e.data = packed.mid(30 + u16(26) + u16(28), u32(18));
    return e;
}

QByteArray buildArchive(const QList<RawEntry> &entries, const QByteArray &comment = {})
{
    QByteArray out, central;
    auto put16 = [](QByteArray &b, quint32 v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto put32 = [&](QByteArray &b, quint32 v) { put16(b, v & 0xFFFF); put16(b, v >> 16); };
    for (const RawEntry &e : entries) {
        const quint32 offset = quint32(out.size());
        const quint16 flags = e.flags | (e.descriptor ? 0x0008 : 0);
        QByteArray extra;
        if (e.zip64) {
            put16(extra, 0x0001);
            put16(extra, 16);
            put32(extra, e.size), put32(extra, 0);
            put32(extra, quint32(e.data.size())), put32(extra, 0);
        }
        auto header = [&](QByteArray &b, bool local) {
            put16(b, e.zip64 ? 45 : 20);                 // version needed
            put16(b, flags);
            put16(b, e.method);
            put32(b, 0x00210000);                        // 1 January 1980
            const bool later = local && e.descriptor;
            put32(b, later ? 0 : e.crc);
            put32(b, later ? 0 : e.zip64 ? 0xFFFFFFFFu : quint32(e.data.size()));
            put32(b, later ? 0 : e.zip64 ? 0xFFFFFFFFu : e.size);
            put16(b, quint32(e.name.size()));
            put16(b, quint32(extra.size()));
        };
        put32(out, 0x04034b50);
        header(out, true);
        out += e.name + extra + e.data;
        if (e.descriptor) {
            put32(out, 0x08074b50);
            put32(out, e.crc);
            put32(out, quint32(e.data.size()));
            put32(out, e.size);
        }
        put32(central, 0x02014b50);
        put16(central, 20);                              // made by
        header(central, false);
        put16(central, 0), put16(central, 0), put16(central, 0), put32(central, 0);
        put32(central, offset);
        central += e.name + extra;
    }
    const quint32 cdOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put32(out, 0);
    put16(out, quint32(entries.size())), put16(out, quint32(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, cdOffset);
    put16(out, quint32(comment.size()));
    return out + comment;
}

TEST_F(ZipTest, PackAndUnpackRoundTripByteExact)
{
    for (int size : {0, 1, 1000, 200000}) {
        for (int level : {0, 1, 9}) {
            const QByteArray data = sampleBytes(size);
            const QByteArray packed = ZipPackEntry(data, "RV", level);
            EXPECT_EQ(ZipUnpackEntry(packed), data) << size << "/" << level;
            EXPECT_EQ(ZipUnpackEntry(packed, "RV"), data);
            // Packing is deterministic.
            EXPECT_EQ(ZipPackEntry(data, "RV", level), packed);
        }
    }
    const QByteArray text = QByteArray(100000, 'x');
    EXPECT_LT(ZipPackEntry(text, "RV", 9).size(), 1000);
    EXPECT_THROW(ZipUnpackEntry(ZipPackEntry("abc", "RV"), "Other"), ZipEntryMissingError);
}

TEST_F(ZipTest, EmptyInputIsTheCallersChoice)
{
    EXPECT_THROW(ZipUnpackEntry(QByteArray()), ZipNotArchiveError);
    EXPECT_EQ(ZipUnpackEntry(QByteArray(), {}, ZipEmptyInput::EmptyResult), QByteArray());
}

TEST_F(ZipTest, NotAZipIsToldApartFromADamagedZip)
{
    EXPECT_THROW(ZipUnpackEntry("this is plain text, not an archive"), ZipNotArchiveError);
    EXPECT_THROW(ZipUnpackEntry(sampleBytes(5000)), ZipNotArchiveError);

    const QByteArray good = ZipPackEntry(sampleBytes(50000), "RV", 6);
    // Damage the compressed data in the middle: the directory is intact, the data is not.
    QByteArray corrupt = good;
    for (int i = 100; i < 400; ++i)
        corrupt[i] = char(corrupt[i] ^ 0x5A);
    EXPECT_THROW(ZipUnpackEntry(corrupt), ZipDamagedError);
    // Cut off the front: the end record is still there but points into nothing.
    EXPECT_THROW(ZipUnpackEntry(good.mid(200)), ZipDamagedError);
    // Cut off the end record itself: no longer recognisable as a zip.
    EXPECT_THROW(ZipUnpackEntry(good.left(good.size() - 30)), ZipNotArchiveError);
    // Every truncation gives one of the two errors, never a crash or a wrong result.
    for (int cut = 1; cut < good.size(); cut += 97) {
        try {
            EXPECT_EQ(ZipUnpackEntry(good.left(cut)), QByteArray()) << cut;
            ADD_FAILURE() << "truncated archive accepted at " << cut;
        } catch (const ZipNotArchiveError &) {
        } catch (const ZipDamagedError &) {
        }
    }
}

TEST_F(ZipTest, ThreeOutcomesOfAFailedUnpack)
{
    const QByteArray other = ZipPackEntry("page", "Other");
    EXPECT_THROW(ZipUnpackEntry(other, "DummyFileName"), ZipEntryMissingError);
    EXPECT_EQ(ZipUnpackEntry(other, "Other"), "page");
    EXPECT_THROW(ZipUnpackEntry(sampleBytes(4096)), ZipNotArchiveError);
    EXPECT_THROW(ZipUnpackEntry(other.left(other.size() - 10), "Other"), ZipNotArchiveError);
    const QByteArray big = ZipPackEntry(sampleBytes(20000), "DummyFileName");
    EXPECT_THROW(ZipUnpackEntry(big.mid(40), "DummyFileName"), ZipDamagedError);
    // All three are the layer's errors, so a caller that catches those catches every outcome.
    EXPECT_THROW(ZipUnpackEntry(other, "DummyFileName"), ZipError);
}

TEST_F(ZipTest, UnpackingIsBoundedByTheCallersLimitAndTheHeaders)
{
    // 8 MB of zeros pack into a few kilobytes.
    const QByteArray zeros(8 << 20, '\0');
    const QByteArray bomb = ZipPackEntry(zeros, "DummyFileName", 9);
    ASSERT_LT(bomb.size(), 20000);
    EXPECT_THROW(ZipUnpackEntry(bomb, {}, ZipEmptyInput::Error, 1 << 20), ZipTooLargeError);
    EXPECT_EQ(ZipUnpackEntry(bomb, {}, ZipEmptyInput::Error, 8 << 20).size(), zeros.size());
    EXPECT_EQ(ZipUnpackEntry(bomb).size(), zeros.size());

    // Headers that claim more than the default allows are refused before anything is unpacked.
    EXPECT_THROW(ZipUnpackEntry(withDeclaredSize(bomb, 0xF0000000u)), ZipTooLargeError);
    // Data that runs past the size its headers give is damage, whatever it would grow to.
    EXPECT_THROW(ZipUnpackEntry(withDeclaredSize(bomb, 1000)), ZipDamagedError);
    EXPECT_THROW(ZipUnpackEntry(withDeclaredSize(ZipPackEntry(sampleBytes(5000), "RV", 0), 1000)), ZipDamagedError);

    // Extraction to disk has a limit of its own per entry.
    writeRawArchive(PathOf("big.zip"), {{"zeros.bin", zeros}, {"small.txt", "small"}});
    EXPECT_THROW(ZipExtractArchive(PathOf("big.zip"), PathOf("out"), 1 << 20), ZipTooLargeError);
    EXPECT_FALSE(QFile::exists(PathOf("out/zeros.bin")));
    EXPECT_EQ(ZipExtractArchive(PathOf("big.zip"), PathOf("out")).extracted, (QStringList{"zeros.bin", "small.txt"}));
}

TEST_F(ZipTest, ExtractionNeverWritesThroughALink)
{
    WriteFile("outside/keep.txt", "original");
    ASSERT_TRUE(QDir().mkpath(PathOf("target")));
    ASSERT_TRUE(QFile::link(PathOf("outside"), PathOf("target/linked")));
    ASSERT_TRUE(QFile::link(PathOf("outside/keep.txt"), PathOf("target/file.txt")));
    writeRawArchive(PathOf("links.zip"), {{"linked/keep.txt", "overwritten"},
                                          {"linked/new.txt", "new"},
                                          {"file.txt", "overwritten"},
                                          {"linked/", ""},
                                          {"sub/ok.txt", "ok"}});
    const auto r = ZipExtractArchive(PathOf("links.zip"), PathOf("target"));
    EXPECT_EQ(r.refused, (QStringList{"linked/keep.txt", "linked/new.txt", "file.txt", "linked/"}));
    EXPECT_EQ(r.extracted, (QStringList{"sub/ok.txt"}));
    EXPECT_EQ(ReadFile(PathOf("outside/keep.txt")), "original");
    EXPECT_FALSE(QFile::exists(PathOf("outside/new.txt")));
    EXPECT_EQ(QDir(PathOf("outside")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"keep.txt"});
    EXPECT_TRUE(QFileInfo(PathOf("target/file.txt")).isSymLink());

    // A target reached through a link of its own is fine: only links inside it are refused.
    ASSERT_TRUE(QFile::link(PathOf("target"), PathOf("alias")));
    EXPECT_EQ(ZipExtractArchive(PathOf("links.zip"), PathOf("alias")).extracted, (QStringList{"sub/ok.txt"}));
}

TEST_F(ZipTest, PacksAListOfFilesNamedRelativeToARoot)
{
    WriteFile("book/page1.htm", "one");
    WriteFile("book/images/a.png", sampleBytes(500));
    WriteFile("book/images/b.png", sampleBytes(700));
    WriteFile("book/book.hhp", "[OPTIONS]");
    WriteFile("book/unlisted.txt", "not packed");
    WriteFile("secret.txt", "outside the root");
    const auto r = ZipFiles(PathOf("book"), {"book.hhp", "page1.htm", "images", "images\\a.png", "gone.htm", "../secret.txt"},
                            PathOf("book.zip"));
    EXPECT_EQ(r.added, (QStringList{"book.hhp", "page1.htm", "images/a.png", "images/b.png"}));
    EXPECT_EQ(r.missing, QStringList{"gone.htm"});
    EXPECT_EQ(r.refused, QStringList{"../secret.txt"});
    QStringList names;
    for (const auto &e : ZipListArchive(PathOf("book.zip")))
        names << e.name;
    EXPECT_EQ(names, r.added);
    ZipExtractArchive(PathOf("book.zip"), PathOf("copy"));
    EXPECT_EQ(ReadFile(PathOf("copy/images/b.png")), sampleBytes(700));
    EXPECT_FALSE(QFile::exists(PathOf("copy/unlisted.txt")));
    EXPECT_THROW(ZipFiles(PathOf("nowhere"), {"a"}, PathOf("x.zip")), Exception);
}

TEST_F(ZipTest, FolderArchivesUseRelativeNames)
{
    WriteFile("src/a.txt", "alpha");
    WriteFile("src/sub/Bild ü.png", sampleBytes(3000));
    WriteFile("src/sub/deeper/c.bin", QByteArray());
    ZipFolder(PathOf("src"), PathOf("backup.zip"));

    QStringList names;
    for (const auto &e : ZipListArchive(PathOf("backup.zip")))
        names << e.name;
    EXPECT_EQ(names, (QStringList{"a.txt", "sub/Bild ü.png", "sub/deeper/c.bin"}));

    const auto r = ZipExtractArchive(PathOf("backup.zip"), PathOf("out"));
    EXPECT_TRUE(r.refused.isEmpty());
    EXPECT_EQ(r.extracted.size(), 3);
    EXPECT_EQ(ReadFile(PathOf("out/sub/Bild ü.png")), sampleBytes(3000));
    EXPECT_EQ(ReadFile(PathOf("out/a.txt")), "alpha");

    ZipFolder(PathOf("out/sub/deeper/empty-dir-does-not-exist-yet").section('/', 0, -2), PathOf("one.zip"));
    EXPECT_EQ(ZipListArchive(PathOf("one.zip")).size(), 1u);
    EXPECT_THROW(ZipFolder(PathOf("missing"), PathOf("x.zip")), Exception);
    EXPECT_THROW(ZipListArchive(PathOf("missing.zip")), Exception);
    WriteFile("text.zip", "not a zip at all");
    EXPECT_THROW(ZipListArchive(PathOf("text.zip")), ZipNotArchiveError);
}

TEST_F(ZipTest, ExtractionNeverLeavesTheTarget)
{
    writeRawArchive(PathOf("evil.zip"), {{"../evil.txt", "x"},
                                         {"/abs.txt", "x"},
                                         {"..\\win.txt", "x"},
                                         {"C:\\drive.txt", "x"},
                                         {"ok/../fine.txt", "fine"},
                                         {"good.txt", "good"}});
    const auto r = ZipExtractArchive(PathOf("evil.zip"), PathOf("target"));
    EXPECT_EQ(r.refused, (QStringList{"../evil.txt", "/abs.txt", "..\\win.txt", "C:\\drive.txt"}));
    EXPECT_EQ(r.extracted, (QStringList{"fine.txt", "good.txt"}));
    EXPECT_FALSE(QFile::exists(PathOf("evil.txt")));
    EXPECT_FALSE(QFile::exists(PathOf("win.txt")));
    EXPECT_FALSE(QFile::exists("/abs.txt"));
    EXPECT_EQ(QDir(Dir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), (QStringList{"evil.zip", "target"}));
}

TEST_F(ZipTest, OneNamedEntryIsStreamedIntoItsFileWithinItsBound)
{
    const QByteArray big = sampleBytes(300000);
    writeRawArchive(PathOf("package.zip"), {{"masterimport.mdb", "wrong case"}, {"MasterImport.mdb", big}, {"../../evil.mdb", "x"}});
    QDir().mkpath(PathOf("out"));
    ZipExtractEntryToFile(PathOf("package.zip"), "MasterImport.mdb", PathOf("out/MasterImport.mdb"));
    QFile f(PathOf("out/MasterImport.mdb"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), big);
    f.close();
    EXPECT_EQ(QDir(PathOf("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"MasterImport.mdb"});
    // Over the bound, or not there: the target stays as it was.
    EXPECT_THROW(ZipExtractEntryToFile(PathOf("package.zip"), "MasterImport.mdb", PathOf("out/small.mdb"), 1000), ZipTooLargeError);
    EXPECT_THROW(ZipExtractEntryToFile(PathOf("package.zip"), "Other.mdb", PathOf("out/other.mdb")), ZipEntryMissingError);
    EXPECT_EQ(QDir(PathOf("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"MasterImport.mdb"});
    // The first entry in directory order comes first in the listing.
    EXPECT_EQ(ZipListArchive(PathOf("package.zip")).front().name, QStringLiteral("masterimport.mdb"));
}

// Archives in shapes other than the one ZipPackEntry writes are read as libzip reads them,
// and one whose data does not match what its headers say is an error, never the bytes.
TEST_F(ZipTest, EveryShapeOfOneEntryArchiveGivesItsBytesOrAnError)
{
    const QByteArray plain = sampleBytes(30000);
    const RawEntry deflated = entryOf(plain);
    RawEntry stored = entryOf(plain, "RV", 0);
    ASSERT_EQ(stored.method, 0);
    RawEntry described = deflated, wide = deflated, utf8 = deflated, second = entryOf("second", "Other");
    described.descriptor = true;
    wide.zip64 = true;
    utf8.flags = 0x0800;
    struct Case {
        const char *what;
        QByteArray archive;
    };
    const Case readable[] = {
        {"as packed", buildArchive({deflated})},
        {"stored", buildArchive({stored})},
        {"data descriptor", buildArchive({described})},
        {"zip64 sizes", buildArchive({wide})},
        {"UTF-8 flag", buildArchive({utf8})},
        {"archive comment", buildArchive({deflated}, "a comment")},
        {"second entry after", buildArchive({deflated, second})},
        {"second entry before", buildArchive({second, deflated})},
    };
    for (const Case &c : readable) {
        EXPECT_EQ(ZipUnpackEntry(c.archive, "RV"), plain) << c.what;
        EXPECT_THROW(ZipUnpackEntry(c.archive, "rv"), ZipEntryMissingError) << c.what;
        EXPECT_THROW(ZipUnpackEntry(c.archive, "RV", ZipEmptyInput::Error, plain.size() - 1), ZipTooLargeError) << c.what;
    }
    EXPECT_EQ(ZipUnpackEntry(buildArchive({second, deflated})), "second");

    RawEntry badCrc = deflated, badStoredCrc = stored, flipped = stored, shortSize = deflated, longSize = deflated,
             encrypted = stored, described0 = described;
    badCrc.crc ^= 1;
    badStoredCrc.crc ^= 0x80000000u;
    flipped.data[1000] = char(flipped.data[1000] ^ 0x20);
    shortSize.size -= 1;
    longSize.size += 1;
    encrypted.flags = 0x0001;
    described0.crc ^= 1;
    const Case damaged[] = {
        {"CRC of deflated data", buildArchive({badCrc})},
        {"CRC of stored data", buildArchive({badStoredCrc})},
        {"stored byte changed", buildArchive({flipped})},
        {"size one short", buildArchive({shortSize})},
        {"size one long", buildArchive({longSize})},
        {"encrypted", buildArchive({encrypted})},
        {"CRC in a data descriptor", buildArchive({described0})},
    };
    for (const Case &c : damaged)
        EXPECT_THROW(ZipUnpackEntry(c.archive, "RV"), ZipError) << c.what;

    // Local and central headers that disagree.
    QByteArray disagree = buildArchive({deflated});
    disagree[14] = char(disagree[14] ^ 1);
    EXPECT_THROW(ZipUnpackEntry(disagree, "RV"), ZipError);
}

// The sum of an archive's entries, their number and the disk they land on bound an extraction
// as a whole; members that share one stream are refused; in every case before a file is made.
TEST_F(ZipTest, AnExtractionIsBoundedAsAWholeBeforeAnythingIsWritten)
{
    using qv::test::CraftedEntry;
    const QByteArray page = sampleBytes(40000);
    std::vector<CraftedEntry> distinct;
    for (int i = 0; i < 6; ++i)
        distinct.push_back(qv::test::DeflatedEntry(QByteArray("page") + QByteArray::number(i) + ".xml", page));
    const QString sound = qv::test::WriteCraftedZip(PathOf("sound.zip"), distinct);
    // 40 central entries naming the one deflated stream of the first.
    const QString shared = qv::test::WriteCraftedZip(
        PathOf("shared.zip"), qv::test::SharedStream(qv::test::DeflatedEntry("page0.xml", page), 40, "page%1.xml"));
    // Honest members of zeros whose sum is far above the archive's size.
    std::vector<CraftedEntry> zeros;
    for (int i = 0; i < 5; ++i)
        zeros.push_back(qv::test::DeflatedEntry(QByteArray("z") + QByteArray::number(i), {}, 8 << 20));
    const QString bomb = qv::test::WriteCraftedZip(PathOf("zeros.zip"), zeros);
    ASSERT_LT(QFileInfo(bomb).size(), 100000);

    qint64 free = -1;
    ZipSetFreeSpaceProbe([&](const QString &folder) { return free >= 0 ? free : QStorageInfo(QFileInfo(folder).absolutePath()).bytesAvailable(); });
    const auto restore = qScopeGuard([] { ZipSetFreeSpaceProbe({}); });
    const auto budget = [](qint64 entry, qint64 total, qint64 count) {
        ZipBudget b;
        b.MaxEntryBytes = entry;
        b.MaxTotalBytes = total;
        b.MaxEntries = count;
        return b;
    };
    struct Case {
        const char *what;
        QString archive;
        ZipBudget budget;
        qint64 freeBytes;
        bool refused;
    } cases[] = {
        {"sound, within everything", sound, budget(1 << 20, 1 << 20, 10), -1, false},
        {"members sharing one stream", shared, budget(1 << 20, 64 << 20, 100), -1, true},
        {"more members than allowed", sound, budget(1 << 20, 1 << 20, 5), -1, true},
        {"a sum above the total", bomb, budget(8 << 20, 32 << 20, 10), -1, true},
        {"a sum within the total", bomb, budget(8 << 20, 40 << 20, 10), -1, false},
        {"one member above its bound", bomb, budget((8 << 20) - 1, 64 << 20, 10), -1, true},
        {"a sum above the disk's free space", bomb, budget(8 << 20, 64 << 20, 10), 39 << 20, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        free = c.freeBytes;
        const QString out = PathOf("out");
        QDir(out).removeRecursively();
        if (c.refused) {
            EXPECT_THROW(ZipExtractArchive(c.archive, out, c.budget), ZipTooLargeError);
            EXPECT_TRUE(!QFileInfo::exists(out) || QDir(out).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        } else {
            EXPECT_EQ(ZipExtractArchive(c.archive, out, c.budget).extracted.size(), c.archive == sound ? 6 : 5);
        }
    }
    free = -1;
    // The shared stream is named as such, and the entry-size form of the call bounds the sum too.
    try {
        ZipExtractArchive(shared, PathOf("out2"), 1 << 20);
        ADD_FAILURE() << "extracted";
    } catch (const ZipBudgetError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("share their data")));
    }
    EXPECT_EQ(ZipExtractArchive(sound, PathOf("out3"), 1 << 20).extracted.size(), 6);
}

// One entry into one file: the bytes it must begin with are checked as soon as they arrive,
// and the entry must fit the disk; a refusal leaves no file, not even a partial one.
TEST_F(ZipTest, OneEntryIsRefusedByItsFirstBytesOrByTheDiskWithNothingLeft)
{
    const QByteArray head("SQLite format 3\0", 16);
    const QString db = qv::test::WriteCraftedZip(PathOf("db.zip"), {qv::test::StoredEntry("MasterImport.mdb", head + sampleBytes(4000))});
    // A member of zeros whose headers claim 3.5 GiB: refused after its first bytes.
    qv::test::CraftedEntry zero = qv::test::DeflatedEntry("MasterImport.mdb", {}, 1 << 20);
    zero.size = 0xE0000000u;
    const QString zeros = qv::test::WriteCraftedZip(PathOf("zeros.zip"), {zero});
    const QString text = qv::test::WriteCraftedZip(PathOf("text.zip"), {qv::test::StoredEntry("MasterImport.mdb", "short")});
    QDir().mkpath(PathOf("in"));
    const QString target = PathOf("in/MasterImport.mdb");
    const auto left = [&] { return QDir(PathOf("in")).entryList(QDir::Files | QDir::Hidden); };
    EXPECT_THROW(ZipExtractEntryToFile(zeros, "MasterImport.mdb", target, qint64(4) << 30, head), ZipUnexpectedContentError);
    EXPECT_TRUE(left().isEmpty());
    EXPECT_THROW(ZipExtractEntryToFile(text, "MasterImport.mdb", target, qint64(4) << 30, head), ZipUnexpectedContentError);
    EXPECT_TRUE(left().isEmpty());
    ZipSetFreeSpaceProbe([](const QString &) { return qint64(1000); });
    EXPECT_THROW(ZipExtractEntryToFile(db, "MasterImport.mdb", target, qint64(4) << 30, head), ZipBudgetError);
    ZipSetFreeSpaceProbe({});
    EXPECT_TRUE(left().isEmpty());
    ZipExtractEntryToFile(db, "MasterImport.mdb", target, qint64(4) << 30, head);
    EXPECT_EQ(ReadFile(target), head + sampleBytes(4000));
}

// An archive written with a mode has it from its first byte, whatever the umask.
TEST_F(ZipTest, AnArchiveTakesTheModeItIsGiven)
{
    WriteFile("src/a.txt", "alpha");
    const mode_t old = ::umask(022);
    const auto back = qScopeGuard([old] { ::umask(old); });
    ZipFiles(PathOf("src"), {"a.txt"}, PathOf("private.zip"), 6, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ZipFolder(PathOf("src"), PathOf("folder.zip"), 6, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ZipFiles(PathOf("src"), {"a.txt"}, PathOf("plain.zip"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(PathOf("private.zip")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(PathOf("folder.zip")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(PathOf("plain.zip")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(QDir(Dir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")), QStringList());
}

} // namespace
