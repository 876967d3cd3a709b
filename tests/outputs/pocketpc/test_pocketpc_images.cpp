// Pocket PC images: "2bp" files that are real 24-bit Windows bitmaps at the shown size, and
// the img tag that points to them.

#include "PocketPCFixture.h"

#include "LogCapture.h"

#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Checks how pictures on a topic page become "2bp" files and img tags. One test calls the tag
// builder directly with a table of control properties. The others share a fixture: pictures drawn
// in memory are saved into the shared images folder or placed straight into a document, a page is
// built from them, and the project is compiled. Only after the compile are the output files, the
// page text and the captured log compared with what is expected. Images must therefore be in place
// before Compile is called.
QImage Picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // Red grows from left to right and green from top to bottom, by integer division: at width 40
    // the last column gets 39 * 255 / 40 = 248.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    return img;
}

// The bit count of a Windows bitmap file (BITMAPINFOHEADER at 14, biBitCount at 28).
int BitCount(const QByteArray &bmp) { return bmp.size() > 30 && bmp.startsWith("BM") ? quint8(bmp[28]) | (quint8(bmp[29]) << 8) : -1; }

} // namespace

TEST(PocketPCImageTag, AttributesFollowTheObject)
{
    struct Case {
        const char *name;
        QVariantHash props;
        QString sub, tag;
    };
    // Tags are compared as whole strings, so blanks count. The align, vspace and hspace attributes
    // bring a blank on both sides, which gives two blanks between neighbours and one before the
    // closing bracket; alt and style bring only a leading one.
    const Case cases[] = {
        {"plain", {{"BorderThickness", 0}}, "", "<img border=\"0\" src=\"photo.2bp\">"},
        {"sub-folder, alt, align right, vspace", {{"BorderThickness", 1}, {"HtmlAltText", "A photo"}, {"HtmlAlignment", 2}, {"VSpacing", 3}},
         "pics", "<img border=\"1\" src=\"pics\\photo.2bp\" alt=\"A photo\"  align=\"right\"  vspace=\"3\" >"},
        {"hspace 0 writes none", {{"HSpacing", 0}, {"HtmlStyle", "x: y"}}, "", "<img border=\"0\" src=\"photo.2bp\" style=\"x: y\">"},
        {"lowsrc and hspace", {{"HtmlAltRes", "low.gif"}, {"HSpacing", 4}, {"HtmlAlignment", 10}}, "",
         "<img border=\"0\" src=\"photo.2bp\" lowsrc=\"low.gif\"  align=\"center\"  hspace=\"4\" >"},
        {"link with a target", {{"Url", "http://example.com/"}, {"Target", "_blank"}}, "",
         "<a href=\"http://example.com/\" target=\"_blank\"><img border=\"0\" src=\"photo.2bp\"></a>"},
        {"link with an event", {{"Url", "x.htm"}, {"HtmlEvent", "onclick=\"go()\""}}, "",
         "<a href=\"x.htm\" onclick=\"go()\"><img border=\"0\" src=\"photo.2bp\"></a>"},
    };
    for (const Case &c : cases) {
        auto img = Control("TqvHotImage", c.props);
        EXPECT_EQ(PocketPCImageTag(*img, c.sub, "photo.2bp"), c.tag) << c.name;
    }
}

class PocketPCImagesTest : public PocketPCTest {
protected:
    void AddImage(const QString &name, const QImage &image, const char *format)
    {
        // A failed ASSERT here leaves only this helper; the calling test goes on and is still
        // reported as failed.
        ASSERT_TRUE(image.save(host.ini.DirSharedImages + "/" + name, format));
    }
    // A page of images, each shown at the size given.
    void PageOfImages(const std::vector<std::tuple<QString, QSize, QSize>> &images)
    {
        RVDocument doc;
        doc.AddNL("Pictures:", 0, 0);
        // Numbers the control names from img1, so the same picture can stand on a page several
        // times under different names.
        int n = 0;
        for (const auto &[name, natural, shown] : images)
            doc.AddControl(QStringLiteral("img%1").arg(++n),
                           Control("TqvHotImage", {{"ImageName", name},
                                                   {"ActualWidth", natural.width()},
                                                   {"ActualHeight", natural.height()},
                                                   {"Width", shown.width()},
                                                   {"Height", shown.height()}}),
                           0, -1);
        SetPageDoc(2, doc);
    }
};

TEST_F(PocketPCImagesTest, BitmapsAtTheShownSize)
{
    const QImage picture = Picture(40, 30);
    AddImage("same.bmp", picture, "BMP");
    AddImage("small.bmp", picture, "BMP");
    AddImage("photo.png", picture, "PNG");
    AddImage("photo2.jpeg", picture, "JPEG");
    // Only the last suffix gives way to "2bp": a.b.bmp has to come out as a.b.2bp.
    AddImage("a.b.bmp", picture, "BMP");
    PageOfImages({{"same.bmp", {40, 30}, {40, 30}},
                  {"small.bmp", {40, 30}, {20, 15}},
                  {"photo.png", {40, 30}, {40, 30}},
                  {"photo2.jpeg", {40, 30}, {40, 30}},
                  {"a.b.bmp", {40, 30}, {40, 30}},
                  {"missing.png", {10, 10}, {10, 10}}});
    ASSERT_TRUE(Compile());

    // Compared byte for byte, so a bitmap that was decoded and written again with any difference
    // would fail.
    EXPECT_EQ(Read(Out("same.2bp")), Read(host.ini.DirSharedImages + "/same.bmp")) << "a BMP at its own size is copied";
    struct Expect {
        const char *file;
        QSize size;
    };
    for (const Expect &e : {Expect{"small.2bp", {20, 15}}, Expect{"photo.2bp", {40, 30}}, Expect{"photo2.2bp", {40, 30}},
                            Expect{"a.b.2bp", {40, 30}}}) {
        const QByteArray bmp = Read(Out(e.file));
        EXPECT_EQ(BitCount(bmp), 24) << e.file;
        QImageReader reader(Out(e.file));
        // The suffix "2bp" names no image format Qt knows, so the reader has to go by the file's
        // content.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), "bmp") << e.file;
        EXPECT_EQ(reader.read().size(), e.size) << e.file;
    }
    // Only bitmaps are left in the output.
    QStringList files = QDir(Folder()).entryList(QDir::Files);
    files.removeAll("Help.htm");
    // The list is exact and in QDir's default name order. It also shows that missing.png, which
    // was never saved, produces no bitmap, although its tag is still expected in the page below.
    EXPECT_EQ(files, QStringList({"a.b.2bp", "photo.2bp", "photo2.2bp", "same.2bp", "small.2bp"}));
    const QString text = Text();
    for (const char *tag : {"<img border=\"0\" src=\"same.2bp\">", "<img border=\"0\" src=\"photo2.2bp\">",
                            "<img border=\"0\" src=\"missing.2bp\">"})
        EXPECT_TRUE(text.contains(QLatin1String(tag))) << tag << "\n" << text.toStdString();

    // What file(1) says of them, where it is installed.
    const QString file = QStandardPaths::findExecutable("file");
    // Without the tool this last check is passed over and the test can still succeed.
    if (!file.isEmpty()) {
        QProcess p;
        p.start(file, {Out("photo.2bp")});
        ASSERT_TRUE(p.waitForFinished(10000));
        const QString said = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(said.contains("PC bitmap, Windows 3.x format") && said.contains("x 24")) << said.toStdString();
    }
}

// A picture shown again at the same size is drawn once; the bitmap of a picture shown at two
// sizes is the one its last showing asks for, as when every showing drew it.
TEST_F(PocketPCImagesTest, ABitmapIsTheLastShowingsSize)
{
    AddImage("photo.png", Picture(40, 30), "PNG");
    // Must exist before Compile, since the conversions are counted from the lines logged during
    // it.
    LogCapture log;
    PageOfImages({{"photo.png", {40, 30}, {20, 15}}, {"photo.png", {40, 30}, {20, 15}}, {"photo.png", {40, 30}, {10, 8}},
                  {"photo.png", {40, 30}, {20, 15}}});
    ASSERT_TRUE(Compile());
    QImageReader reader(Out("photo.2bp"));
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.read().size(), QSize(20, 15));
    // Four showings give three conversions: 20x15 is drawn, the second 20x15 is reused, 10x8
    // replaces it, and the last 20x15 must be drawn again because the file then holds 10x8.
    EXPECT_EQ(log.Lines().filter("Image converted to 2bp").size(), 3);
    EXPECT_EQ(Text().count("<img border=\"0\" src=\"photo.2bp\">"), 4);
}

TEST_F(PocketPCImagesTest, SubFolderHoldsTheBitmaps)
{
    AddImage("photo.png", Picture(16, 16), "PNG");
    PageOfImages({{"photo.png", {16, 16}, {8, 8}}, {"../../evil.png", {4, 4}, {4, 4}}});
    dialog->fldPPCImagesFolder->setText("pics");
    LogCapture log;
    ASSERT_TRUE(Compile());
    EXPECT_TRUE(QFileInfo::exists(Out("pics/photo.2bp")));
    EXPECT_FALSE(QFileInfo::exists(Out("photo.2bp")));
    // The tag joins folder and file with a backslash, while the file on disk is looked up with a
    // forward slash.
    EXPECT_TRUE(Text().contains("<img border=\"0\" src=\"pics\\photo.2bp\">"));
    EXPECT_FALSE(Text().contains("evil")) << "a name leaving its folder gives no tag";
    EXPECT_TRUE(log.Contains("leaves its folder"));
}

TEST_F(PocketPCImagesTest, PlainPicturesBecomeBitmapsToo)
{
    RVDocument doc;
    doc.AddNL("A picture:", 0, 0);
    // This picture is held by the document itself and has no file in the shared images folder; its
    // output is expected under the name QVPicture1.
    doc.AddPicture("pic", RVPicture::FromImage(Picture(12, 10)), 0);
    SetPageDoc(2, doc);
    dialog->fldPPCImagesFolder->setText("pics");
    ASSERT_TRUE(Compile());
    // BitCount gives -1 for data that is too short or lacks the "BM" mark, so 24 also shows that a
    // bitmap was written.
    EXPECT_EQ(BitCount(Read(Out("pics/QVPicture1.2bp"))), 24);
    EXPECT_TRUE(Text().contains("src=\"pics\\QVPicture1.2bp\"")) << Text().toStdString();
    EXPECT_FALSE(QFileInfo::exists(host.ini.DirHtmlHelp + "/1.png")) << "nothing is left in the work folder";
}
