#include "platform/zip/Zip.h"
#include "TempDir.h"

#include <QRandomGenerator>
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
    EXPECT_THROW(ZipUnpackEntry(ZipPackEntry("abc", "RV"), "Other"), Exception);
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

} // namespace
