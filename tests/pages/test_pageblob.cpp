/*
 * Page streams are packed into zip blobs and unpacked again, with unzip and Python's zipfile as
 * outside judges of the format. Three call shapes run side by side: one returning the bytes, one
 * filling an output argument, and one working on a struct holding both the plain and the
 * compressed stream. The last two can also report a state that tells unpacked, legacy and damaged
 * input apart, and a captured log shows which cases are reported. The final test reads image names
 * out of the documents inside such blobs, first one blob at a time and then many in one call.
 */
#include "pages/qv_PageBlob.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"
#include "platform/zip/Zip.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qv;

namespace {

class PageBlobTest : public qv::test::TempDirTest {};

// Plain RVF as the editor writes it (the text form begins with a digit header line).
const QByteArray Rvf = QByteArrayLiteral("-8 1 3\r\n0 0 0 0 0 0 0\r\nHallo Seite \xc3\xa4\r\n") +
                       QByteArray(4000, 'x');

// The return value is decoded as UTF-8, which replaces invalid sequences, so callers that need
// exact bytes pass out as well. Only standard output is read.
QString RunTool(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    // ASSERT_TRUE needs a function returning void, so a timeout of 20 seconds is only recorded
    // here and the function carries on with whatever output there is.
    EXPECT_TRUE(p.waitForFinished(20000));
    const QByteArray o = p.readAllStandardOutput();
    if (out)
        *out = o;
    return QString::fromUtf8(o);
}

// Flips one byte of the deflated data, so the archive stays well-formed but its CRC fails.
QByteArray WithBadCrc(QByteArray blob)
{
    // A zip local file header has 30 fixed bytes followed by the entry name. With the 13 letters
    // of DummyFileName the data starts at 43, and the byte changed below is at 48. This holds only
    // while the header carries no extra field and the entry keeps this name.
    const int dataStart = 30 + int(QByteArray("DummyFileName").size());
    blob[dataStart + 5] = char(blob[dataStart + 5] ^ 0x55);
    return blob;
}

TEST_F(PageBlobTest, EmptyStreamIsAZeroLengthBlobEveryWay)
{
    EXPECT_TRUE(CompressStream({}).isEmpty());
    // Outputs start with old content throughout these tests, so a call that returns without
    // touching its output fails the check.
    QByteArray dest = "left over";
    CompressStreamVar({}, dest);
    EXPECT_TRUE(dest.isEmpty());
    TPageStreams s{{}, "left over"};
    CompressStreamV6(s);
    EXPECT_TRUE(s.CompressedPageStream.isEmpty());

    // The capture is created after the packing calls, so the check for an empty log is about
    // unpacking.
    qv::test::LogCapture log;
    EXPECT_TRUE(UnCompressStream({}).isEmpty());
    dest = "left over";
    UnCompressStreamVar({}, dest);
    EXPECT_TRUE(dest.isEmpty());
    s = {"left over", {}};
    UnCompressStreamV6(s);
    EXPECT_TRUE(s.PlainPageStream.isEmpty());
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(PageBlobTest, BlobIsOneDeflatedEntryThatUnzipReads)
{
    const QByteArray blob = CompressStream(Rvf);
    const QString file = WriteFile(QStringLiteral("page.zip"), blob);
    const QString listing = RunTool(QStringLiteral("unzip"), {QStringLiteral("-v"), file});
    // The method column of unzip -v starts with Defl: for a deflated entry and ends in a letter
    // for the level, so any level passes while a stored entry fails.
    EXPECT_TRUE(listing.contains(QStringLiteral("Defl:N")) || listing.contains(QStringLiteral("Defl:")))
        << listing.toStdString();
    // With -Z1 unzip prints bare names, one per line, so equality with a single name also proves
    // that there is no second entry.
    const QString names = RunTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), file});
    EXPECT_EQ(names.trimmed(), QStringLiteral("DummyFileName"));
    QByteArray content;
    RunTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("DummyFileName")}, &content);
    EXPECT_EQ(content, Rvf);

    // All packers give the same archive and every unpacker returns the bytes.
    QByteArray var;
    CompressStreamVar(Rvf, var);
    TPageStreams s{Rvf, {}};
    CompressStreamV6(s);
    // The three blobs are compared by what they unpack to, not byte for byte: three blobs through
    // three unpackers make nine round trips.
    for (const QByteArray &b : {blob, var, s.CompressedPageStream}) {
        EXPECT_EQ(UnCompressStream(b), Rvf);
        QByteArray out = "stale";
        UnCompressStreamVar(b, out);
        EXPECT_EQ(out, Rvf);
        TPageStreams back{"stale", b};
        UnCompressStreamV6(back);
        EXPECT_EQ(back.PlainPageStream, Rvf);
    }
}

TEST_F(PageBlobTest, UnpacksAnArchiveWrittenByPythonZipfile)
{
    const QString file = PathOf(QStringLiteral("py.zip"));
    // The doubled backslashes reach Python as \r\n inside its bytes literal, which turns them into
    // CR and LF. The single \n ends a line of the script itself.
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.writestr('DummyFileName', b'-8 1 3\\r\\nfrom python')\n");
    RunTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, file});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(UnCompressStream(f.readAll()), QByteArray("-8 1 3\r\nfrom python"));
}

TEST_F(PageBlobTest, PlainRvfIsTheLegacyForm)
{
    qv::test::LogCapture log;
    QByteArray out = "stale";
    PageBlobState state{};
    UnCompressStreamVar(Rvf, out, &state);
    EXPECT_EQ(out, Rvf);
    EXPECT_EQ(state, PageBlobState::Legacy);
    EXPECT_EQ(log.Lines().filter(QStringLiteral("UnCompressStreamVar - passed stream is not compressed.")).size(), 1);

    // Without clearing, the message from the first call would satisfy the check on the second one.
    log.Clear();
    TPageStreams s{"stale", Rvf};
    UnCompressStreamV6(s);
    EXPECT_EQ(s.PlainPageStream, Rvf);
    EXPECT_TRUE(log.Contains(QStringLiteral("UnCompressStreamVar - passed stream is not compressed.")));

    log.Clear();
    // This form has no state to report, so it treats plain input as a failure: empty result and a
    // logged exception, where the other two hand the text through.
    EXPECT_TRUE(UnCompressStream(Rvf).isEmpty());
    EXPECT_TRUE(log.Contains(QStringLiteral(" EXCEPTION: UnCompressStream: ")));
}

TEST_F(PageBlobTest, ArchiveWithAnotherEntryNameUnpacksEmptyWithoutLog)
{
    const QString file = PathOf(QStringLiteral("other.zip"));
    RunTool(QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                        "    z.writestr('Other', b'not the page')\n"),
         file});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray blob = f.readAll();
    // An empty blob also unpacks to nothing without a log line, so the test would pass without
    // ever reading an archive.
    ASSERT_FALSE(blob.isEmpty());
    qv::test::LogCapture log;
    QByteArray out = "stale";
    PageBlobState state{};
    UnCompressStreamVar(blob, out, &state);
    EXPECT_TRUE(out.isEmpty());
    // Unpacked therefore does not promise any text; a readable archive lacking the expected entry
    // counts as well.
    EXPECT_EQ(state, PageBlobState::Unpacked);
    EXPECT_TRUE(UnCompressStream(blob).isEmpty());
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
}

TEST_F(PageBlobTest, DamagedArchiveUnpacksToNothingAndIsLogged)
{
    const QByteArray bad = WithBadCrc(CompressStream(Rvf));
    qv::test::LogCapture log;
    QByteArray out = "stale";
    PageBlobState state{};
    UnCompressStreamVar(bad, out, &state);
    EXPECT_TRUE(out.isEmpty()) << "no part of a document, no legacy copy";
    EXPECT_EQ(state, PageBlobState::Damaged);
    EXPECT_TRUE(log.Contains(QStringLiteral(" EXCEPTION: UnCompressStreamVar: ")));
    // Damaged input must not take the legacy path, which would hand the raw archive bytes on as
    // page text.
    EXPECT_FALSE(log.Contains(QStringLiteral("passed stream is not compressed")));

    log.Clear();
    TPageStreams s{"stale", bad};
    UnCompressStreamV6(s, &state);
    EXPECT_TRUE(s.PlainPageStream.isEmpty());
    EXPECT_EQ(state, PageBlobState::Damaged);
    EXPECT_TRUE(log.Contains(QStringLiteral(" EXCEPTION: UnCompressStreamVar: ")));

    log.Clear();
    EXPECT_TRUE(UnCompressStream(bad).isEmpty());
    EXPECT_TRUE(log.Contains(QStringLiteral(" EXCEPTION: UnCompressStream: ")));

    // A truncated entry with the directory still in place is damage too.
    QByteArray cut = CompressStream(Rvf);
    const int dataStart = 30 + 13;
    // Removes bytes 53 to 72, so everything behind them sits 20 bytes earlier than the offsets
    // stored in the archive say.
    cut.remove(dataStart + 10, 20);
    UnCompressStreamVar(cut, out, &state);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_NE(state, PageBlobState::Unpacked);
}

// A control of a class the registry builds, with the given properties.
std::unique_ptr<RVControl> Control(const QString &className, const QVariantMap &properties)
{
    auto c = RVControlRegistry::Instance().Create(className);
    // QVariantMap iterates in key order, so properties are set in that order and not as written at
    // the call.
    for (auto it = properties.begin(); it != properties.end(); ++it)
        c->SetProperty(it.key(), it.value());
    return c;
}

TEST_F(PageBlobTest, ImageNamesOfABlobAreThoseItsDocumentHolds)
{
    auto style = std::make_shared<RVStyle>();
    style->TextStyles.Add();
    style->ParaStyles.Add();
    RVDocument doc(style);
    doc.AddNL(QStringLiteral("Text"), 0, 0);
    doc.AddControl(QStringLiteral("a"), Control(QStringLiteral("TqvHotImage"), {{QStringLiteral("ImageName"), QStringLiteral("One.png")}}), 0);
    // This control has an ImageName too but is absent from the expected list: the class decides,
    // not the property.
    doc.AddControl(QStringLiteral("b"), Control(QStringLiteral("TzelButton"), {{QStringLiteral("ImageName"), QStringLiteral("button.png")}}), 0);
    doc.AddControl(QStringLiteral("c"), Control(QStringLiteral("TqvHotImage"), {{QStringLiteral("Width"), qlonglong(8)}}), 0);
    auto table = std::make_unique<RVTable>(1, 2, style);
    table->Cell(0, 1)->Doc.AddControl(QStringLiteral("d"), Control(QStringLiteral("TqvHotImage"), {{QStringLiteral("ImageName"), QStringLiteral("cell.gif")}}), 0);
    doc.AddTable(std::move(table), 0);
    doc.AddControl(QStringLiteral("e"), Control(QStringLiteral("TqvHotImage"), {{QStringLiteral("ImageName"), QStringLiteral("one.PNG")}}), 0);
    const QByteArray rvf = RVStream::SaveRVF(doc);
    // Document order, repeats and letter case kept, an image without a name as an empty one.
    const QStringList expected{QStringLiteral("One.png"), QString(), QStringLiteral("cell.gif"), QStringLiteral("one.PNG")};

    qv::test::LogCapture log;
    for (const QByteArray &blob : {CompressStream(rvf), rvf}) {
        // The entry already in the list must survive, since names are appended.
        QStringList names{QStringLiteral("before")};
        AppendPageBlobImageNames(blob, *style, names);
        EXPECT_EQ(names, QStringList{QStringLiteral("before")} + expected);
    }
    QStringList none;
    AppendPageBlobImageNames({}, *style, none);
    EXPECT_TRUE(none.isEmpty());

    // Text that cannot be read raises, whether the archive or the document is damaged.
    EXPECT_THROW(AppendPageBlobImageNames(WithBadCrc(CompressStream(rvf + QByteArray(4000, 'x'))), *style, none), Exception);
    QByteArray badBody = rvf;
    const qsizetype at = badBody.indexOf("ImageName");
    // A failed search gives -1, and the write below would then silently hit byte 8. ImageName has
    // nine letters, so at + 9 is the byte right behind the first one found.
    ASSERT_GT(at, 0);
    badBody[at + 9] = char(0x7F); // the property's type
    EXPECT_THROW(AppendPageBlobImageNames(CompressStream(badBody), *style, none), Exception);
    // Neither throwing call may leave part of its names behind.
    EXPECT_TRUE(none.isEmpty());

    // Read side by side, a blob gives the same names, or is left to the caller: every blob
    // that is not a proper archive, cannot be read or holds other controls. Nothing is logged.
    RVDocument pictures(style);
    pictures.AddNL(QStringLiteral("Only pictures"), 0, 0);
    pictures.AddControl(QStringLiteral("a"), Control(QStringLiteral("TqvHotImage"), {{QStringLiteral("ImageName"), QStringLiteral("only.png")}}), 0);
    const QByteArray onlyPictures = CompressStream(RVStream::SaveRVF(pictures));
    // Order matters: the loop at the end expects a result for indexes 0 and 1 only and none for 2
    // to 6.
    const std::vector<QByteArray> blobs{onlyPictures, {}, CompressStream(rvf), rvf, WithBadCrc(CompressStream(rvf + QByteArray(4000, 'x'))),
                                        CompressStream(badBody), ZipPackEntry(rvf, QStringLiteral("Other"))};
    std::vector<QByteArray> many;
    for (int i = 0; i < 20; ++i)
        many.insert(many.end(), blobs.begin(), blobs.end());
    log.Clear();
    const std::vector<std::optional<QStringList>> read = PageBlobsImageNames(many, *style);
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join(u'\n').toStdString();
    // Results are matched to blobs by position, so the sizes must agree before indexing. Twenty
    // rounds of seven make 140, and i = 9 is kind 2.
    ASSERT_EQ(read.size(), many.size());
    for (size_t i = 0; i < many.size(); ++i) {
        const size_t kind = i % blobs.size();
        if (kind <= 1) {
            ASSERT_TRUE(read[i]) << kind;
            // An empty blob yields a list that is present but empty, which differs from no result
            // at all.
            EXPECT_EQ(*read[i], kind == 0 ? QStringList{QStringLiteral("only.png")} : QStringList()) << kind;
        } else {
            EXPECT_FALSE(read[i]) << kind;
        }
    }
}

} // namespace
