#include "common/qv_Pictures.h"

#include "LogCapture.h"
#include "TempDir.h"

#include "platform/system/Exception.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

using qv::test::LogCapture;

TEST(PictureNames, ChangeFileExt3UsesTheRealExtension)
{
    struct Case {
        QString name, ext, out;
    } cases[] = {
        {QStringLiteral("photo.jpeg"), QStringLiteral("bmp"), QStringLiteral("photo.bmp")},
        {QStringLiteral("a.gif"), QStringLiteral("png"), QStringLiteral("a.png")},
        {QStringLiteral("Logo.PNG"), QStringLiteral("bmp"), QStringLiteral("Logo.bmp")},
        {QStringLiteral("picture"), QStringLiteral("bmp"), QStringLiteral("picture.bmp")},
        {QStringLiteral("x.gi"), QStringLiteral("bmp"), QStringLiteral("x.bmp")},
        {QStringLiteral("/data/img.v2/picture"), QStringLiteral("jpg"), QStringLiteral("/data/img.v2/picture.jpg")},
        {QStringLiteral("C:\\img.v2\\pic"), QStringLiteral("jpg"), QStringLiteral("C:\\img.v2\\pic.jpg")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qv::ChangeFileExt3(c.name, c.ext), c.out) << c.name.toStdString();
}

TEST(PictureNames, GetFileExtUpperGivesTheExtension)
{
    EXPECT_EQ(qv::GetFileExtUpper(QStringLiteral("a.gif")), QStringLiteral("GIF"));
    EXPECT_EQ(qv::GetFileExtUpper(QStringLiteral("x.gi")), QStringLiteral("GI"));
    EXPECT_EQ(qv::GetFileExtUpper(QStringLiteral("photo.jpeg")), QStringLiteral("JPEG"));
    EXPECT_EQ(qv::GetFileExtUpper(QStringLiteral("picture")), QString());
    EXPECT_EQ(qv::GetFileExtUpper(QStringLiteral("old.d/picture")), QString());
    EXPECT_EQ(qv::GetFileExtUpper(QStringLiteral("a.b.Png")), QStringLiteral("PNG"));
}

class Pictures : public qv::test::TempDirTest {
protected:
    // A 32x8 picture of four 8-pixel columns, red, green, blue and white (wide enough for
    // JPEG to keep them apart); the last one transparent when asked.
    static QImage Sample(bool withAlpha = false)
    {
        QImage img(32, 8, withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        const QColor cols[] = {Qt::red, Qt::green, Qt::blue, withAlpha ? QColor(0, 0, 0, 0) : QColor(Qt::white)};
        for (int x = 0; x < 32; ++x)
            for (int y = 0; y < 8; ++y)
                img.setPixelColor(x, y, cols[x / 8]);
        return img;
    }
    // The middle of column c.
    static QPoint Col(int c) { return QPoint(c * 8 + 4, 4); }
    QString Save(const QString &name, const char *format, bool withAlpha = false)
    {
        const QString p = PathOf(name);
        EXPECT_TRUE(Sample(withAlpha).save(p, format));
        return p;
    }
    static QByteArray FormatOf(const QString &path)
    {
        QImageReader r(path);
        r.setDecideFormatFromContent(true);
        return r.format();
    }
    static QStringList Files(const QString &dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }
};

TEST_F(Pictures, ConversionsWriteTheTargetFormatBesideTheSource)
{
    struct Case {
        const char *srcName, *srcFormat;
        bool (*convert)(const QString &, const QString &);
        const char *outName, *outFormat, *logLine;
    } cases[] = {
        {"a.jpg", "jpg", qv::ConvertJpgToBmp, "a.bmp", "bmp", "Converted JpgToBmp: "},
        {"b.jpg", "jpg", qv::ConvertJpgToPng, "b.png", "png", nullptr},
        {"Logo.PNG", "png", qv::ConvertPngToBmp, "Logo.bmp", "bmp", "Converted PngToBmp: "},
        {"d.png", "png", qv::ConvertPngToJpg, "d.jpg", "jpeg", nullptr},
        {"e.gif.png", "png", qv::ConvertPngToBmp, "e.gif.bmp", "bmp", nullptr},
    };
    for (const auto &c : cases) {
        LogCapture log;
        const QString src = Save(QString::fromLatin1(c.srcName), c.srcFormat);
        ASSERT_TRUE(c.convert(src, QString())) << c.srcName;
        const QString out = PathOf(QString::fromLatin1(c.outName));
        ASSERT_TRUE(QFileInfo::exists(out)) << c.outName;
        EXPECT_EQ(FormatOf(out), QByteArray(c.outFormat)) << c.outName;
        EXPECT_EQ(QImage(out).size(), QSize(32, 8));
        if (c.logLine) {
            EXPECT_TRUE(log.Contains(QLatin1String(c.logLine) + src)) << c.outName;
        }
    }
}

TEST_F(Pictures, BmpOutputIs24BitAndTransparentPartsBecomeWhite)
{
    const QString src = Save(QStringLiteral("t.png"), "png", true);
    ASSERT_TRUE(qv::ConvertPngToBmp(src, PathOf(QStringLiteral("t.bmp"))));
    const QByteArray bmp = ReadFile(PathOf(QStringLiteral("t.bmp")));
    ASSERT_GT(bmp.size(), 30);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(quint8(bmp[28]), 24); // bits per pixel
    const QImage back(PathOf(QStringLiteral("t.bmp")));
    EXPECT_EQ(back.pixelColor(Col(0)), QColor(Qt::red));
    EXPECT_EQ(back.pixelColor(Col(3)), QColor(Qt::white));
}

TEST_F(Pictures, ThrowingConversionsRaiseAndLeaveNoFile)
{
    const QString missing = PathOf(QStringLiteral("missing.bmp"));
    EXPECT_THROW(qv::ConvertBmpToPng(missing), qv::Exception);
    const QString junk = WriteFile(QStringLiteral("junk.gif"), "not a picture at all");
    EXPECT_THROW(qv::ConvertGifToBmp(junk), qv::Exception);
    const QString bmp = Save(QStringLiteral("ok.bmp"), "bmp");
    EXPECT_THROW(qv::ConvertBmpToPng(bmp, PathOf(QStringLiteral("no/such/folder/x.png"))), qv::Exception);
    EXPECT_EQ(Files(Dir()), QStringList({QStringLiteral("junk.gif"), QStringLiteral("ok.bmp")}));
    qv::ConvertBmpToPng(bmp);
    EXPECT_EQ(FormatOf(PathOf(QStringLiteral("ok.png"))), QByteArray("png"));
}

TEST_F(Pictures, GuardedConversionsLogTheFailureAndReportIt)
{
    LogCapture log;
    EXPECT_FALSE(qv::ConvertJpgToBmp(PathOf(QStringLiteral("nothing.jpg"))));
    EXPECT_TRUE(log.Contains(QStringLiteral("ConvertJpgToBmp exception: ")));
    EXPECT_FALSE(qv::ConvertBmpToJpg(PathOf(QStringLiteral("nothing.bmp")), PathOf(QStringLiteral("x.jpg"))));
    EXPECT_TRUE(log.Contains(QStringLiteral("ConvertBmpToJpg exception: ")));
    const QString png = Save(QStringLiteral("p.png"), "png");
    EXPECT_FALSE(qv::ConvertPngToJpgViaBmp(png, QString()));
    EXPECT_FALSE(qv::ConvertBmpToJpg(png, QString()));
    EXPECT_EQ(Files(Dir()), QStringList{QStringLiteral("p.png")});
}

TEST_F(Pictures, AnyReadablePictureToJpeg)
{
    const QString png = Save(QStringLiteral("p.png"), "png", true);
    ASSERT_TRUE(qv::ConvertBmpToJpg(png, PathOf(QStringLiteral("p1.jpg"))));
    ASSERT_TRUE(qv::ConvertPngToJpgViaBmp(png, PathOf(QStringLiteral("p2.jpg"))));
    for (const char *n : {"p1.jpg", "p2.jpg"}) {
        const QImage img(PathOf(QLatin1String(n)));
        ASSERT_FALSE(img.isNull()) << n;
        EXPECT_GT(img.pixelColor(Col(3)).lightness(), 240) << n; // transparent part is white
        EXPECT_GT(img.pixelColor(Col(0)).red(), 200) << n;
    }
    EXPECT_EQ(Files(Dir()).size(), 3); // no temporary bitmap left behind
}

TEST_F(Pictures, ConvertGraphicGivesTheBmpToUse)
{
    LogCapture log;
    Save(QStringLiteral("image.png"), "png");
    Save(QStringLiteral("photo.jpeg"), "jpg");
    Save(QStringLiteral("Shot.BMP"), "bmp");
    Save(QStringLiteral("scan.tif"), "tif");

    EXPECT_EQ(qv::ConvertGraphic(Dir(), QStringLiteral("image.png")), QStringLiteral("image.bmp"));
    EXPECT_EQ(FormatOf(PathOf(QStringLiteral("image.bmp"))), QByteArray("bmp"));
    EXPECT_TRUE(log.Contains(QStringLiteral("Converted PngToBmp: ")));

    EXPECT_EQ(qv::ConvertGraphic(Dir(), QStringLiteral("photo.jpeg")), QStringLiteral("photo.bmp"));
    EXPECT_EQ(FormatOf(PathOf(QStringLiteral("photo.bmp"))), QByteArray("bmp"));

    EXPECT_EQ(qv::ConvertGraphic(Dir(), QStringLiteral("Shot.BMP")), QStringLiteral("Shot.BMP"));
    // Image names are matched without regard to case; the answer names the real file.
    EXPECT_EQ(qv::ConvertGraphic(Dir() + QLatin1Char('/'), QStringLiteral("shot.bmp")), QStringLiteral("Shot.BMP"));

    EXPECT_EQ(qv::ConvertGraphic(Dir(), QStringLiteral("scan.tif")), QStringLiteral("scan.bmp"));
    EXPECT_EQ(FormatOf(PathOf(QStringLiteral("scan.bmp"))), QByteArray("bmp"));
}

TEST_F(Pictures, ConvertGraphicReportsFailures)
{
    LogCapture log;
    WriteFile(QStringLiteral("broken.gif"), "GIF89a but nothing more");
    struct Case {
        QString name;
    } cases[] = {{QStringLiteral("missing.png")}, {QStringLiteral("broken.gif")}, {QStringLiteral("../outside.png")}};
    for (const auto &c : cases) {
        QString error;
        log.Clear();
        EXPECT_EQ(qv::ConvertGraphic(Dir(), c.name, &error), QString()) << c.name.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(log.Contains(QStringLiteral("ConvertGraphic exception: ") + error));
    }
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("broken.bmp"))));
}

TEST_F(Pictures, GifWriting)
{
    const QString png = Save(QStringLiteral("g.png"), "png");
    if (!qv::GifWritingAvailable()) {
        LogCapture log;
        EXPECT_FALSE(qv::ConvertPngToGif(png));
        EXPECT_TRUE(log.Contains(QStringLiteral("giflib is not linked")));
        EXPECT_THROW(qv::ConvertBmpToGif(png), qv::Exception);
        EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("g.gif"))));
        GTEST_SKIP() << "this build has no GIF encoder";
    }
    ASSERT_TRUE(qv::ConvertPngToGif(png));
    const QImage gif(PathOf(QStringLiteral("g.gif")));
    ASSERT_EQ(gif.size(), QSize(32, 8));
    EXPECT_EQ(FormatOf(PathOf(QStringLiteral("g.gif"))), QByteArray("gif"));
    // Few colours survive exactly.
    EXPECT_EQ(gif.pixelColor(Col(0)), QColor(Qt::red));
    EXPECT_EQ(gif.pixelColor(Col(2)), QColor(Qt::blue));

    // A true-colour picture is reduced, and the GIF round-trips back to BMP.
    QImage grad(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            grad.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    ASSERT_TRUE(grad.save(PathOf(QStringLiteral("grad.jpg")), "jpg"));
    ASSERT_TRUE(qv::ConvertJpgToGif(PathOf(QStringLiteral("grad.jpg"))));
    qv::ConvertGifToBmp(PathOf(QStringLiteral("grad.gif")));
    const QImage back(PathOf(QStringLiteral("grad.bmp")));
    ASSERT_EQ(back.size(), QSize(64, 64));
    EXPECT_NEAR(back.pixelColor(40, 20).red(), 160, 40);
}

} // namespace
