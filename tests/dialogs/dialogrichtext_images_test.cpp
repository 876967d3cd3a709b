// Hot images in the rich-text dialogs: the copy into the images folder, the control's
// fields and hotspots, and the dressing after a load (missing file, resized image, names
// that leave the folder).

#include "dialogs/qv_DialogRichTextImages.h"
#include "platform/images/Resample.h"

#include "common/KxIni.h"
#include "common/qv_PageImages.h"
#include "common/qv_Pictures.h"
#include "common/qv_UITexts.h"
#include "dialogs/HotSpots.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RichViewEdit.h"

#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ScriptedAnswerer;

namespace {

// Checks how a picture file becomes a hot image control, and how such a control gets its picture
// back after a load. Each test has a temporary folder with an images folder and a separate source
// folder, while the global settings and UI texts point at members of the fixture. Picture makes
// the input files. InsertHotImageFile can open dialogs, so a test queues the answer before calling
// it; the dressing test calls DressHotImageAfterLoad directly on controls it builds itself.
class DialogImagesTest : public qv::test::TempDirTest {
protected:
    // The old pointers are saved before the assertions that can stop this method. GoogleTest runs
    // TearDown even after a fatal failure here, so it must find the values to put back.
    void SetUp() override
    {
        TempDirTest::SetUp();
        savedIni = kxIni;
        settings.IniFile = PathOf("HelpSettings.ini");
        images = PathOf("Bilder ü");
        settings.DirSharedImages = images;
        kxIni = &settings;
        savedUi = UIStrings;
        savedEn = EnglishUIStrings;
        UIStrings = &ui;
        EnglishUIStrings = &en;
        ASSERT_TRUE(LoadUITextTable(QStringLiteral("English"), ui));
        ASSERT_TRUE(QDir().mkpath(images));
        ASSERT_TRUE(QDir().mkpath(PathOf("source")));
    }
    void TearDown() override
    {
        kxIni = savedIni;
        UIStrings = savedUi;
        EnglishUIStrings = savedEn;
    }
    // Writes a picture in one plain colour and returns its path, so the call can stand where a
    // path is needed. The checks use EXPECT, so a failed save marks the test as failed but does
    // not end it.
    static QString Picture(const QString &path, int w, int h, const char *format)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(200, 30, 40));
        if (QByteArray(format) == "GIF") {
            // Qt reads GIF but does not write it: the project's own converter does.
            const QString png = path + QStringLiteral(".png");
            // For photo.gif the intermediate file is photo.gif.png. It is removed again, which
            // leaves only the requested file in the folder.
            EXPECT_TRUE(img.save(png, "PNG"));
            EXPECT_TRUE(ConvertPngToGif(png, path));
            QFile::remove(png);
        } else {
            EXPECT_TRUE(img.save(path, format));
        }
        return path;
    }
    // Answers the notice about the copy with OK, finding the dialog by its class name. It must be
    // called before the insertion, which runs the dialog modally and returns only once it is
    // closed.
    void ExpectCopyNotice()
    {
        ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("qv::TfrmCheckBoxQuestion"),
                                                [](QDialog &) { return int(mrOk); });
    }

    TIniSettings settings;
    TIniSettings *savedIni = nullptr;
    QStringList ui, en;
    QStringList *savedUi = nullptr, *savedEn = nullptr;
    QString images;
};

TEST_F(DialogImagesTest, InsertedImagesGetTheirTypeAndTransparency)
{
    struct Case {
        const char *name, *format, *type;
        bool transparent;
    };
    // The two formats differ in the last field: a GIF is expected to be marked transparent, a BMP
    // is not.
    for (const Case &c : {Case{"photo.bmp", "BMP", "bmp", false}, Case{"photo.gif", "GIF", "gif", true}}) {
        SCOPED_TRACE(c.name);
        RichViewEdit editor;
        const QString source = Picture(PathOf("source/") + c.name, 30, 20, c.format);
        ExpectCopyNotice();
        std::unique_ptr<RVControl> control = InsertHotImageFile(editor, source, images, nullptr);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(QFileInfo::exists(images + "/" + c.name));
        EXPECT_EQ(control->StringProp("ImageType"), QString::fromLatin1(c.type));
        EXPECT_EQ(control->StringProp("ImageName"), QString::fromLatin1(c.name));
        EXPECT_EQ(control->BoolProp("Transparent"), c.transparent);
        EXPECT_EQ(control->IntProp("ActualWidth"), 30);
        EXPECT_EQ(control->IntProp("ActualHeight"), 20);
        // The call both puts an item into the editor and returns a control that the caller owns.
        EXPECT_EQ(editor.ItemCount(), 1);
    }
}

TEST_F(DialogImagesTest, AFileAlreadyInTheFolderIsUsedNeitherCopiedNorAnnounced)
{
    // The two files share a name but not a size, so the width shows which one was used: 12 means
    // the file in the folder, 40 would mean the source.
    const QString kept = Picture(images + "/logo.PNG", 12, 8, "PNG");
    const QByteArray before = ReadFile(kept);
    const QString source = Picture(PathOf("source/logo.PNG"), 40, 40, "PNG");
    RichViewEdit editor;
    std::unique_ptr<RVControl> control = InsertHotImageFile(editor, source, images, nullptr); // no box expected
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ReadFile(kept), before);
    EXPECT_EQ(control->IntProp("Width"), 12);
    // A single file also rules out a copy stored under a changed name.
    EXPECT_EQ(QDir(images).entryList(QDir::Files).size(), 1);
}

TEST_F(DialogImagesTest, AFailedCopyIsReportedAndInsertsNothing)
{
    const QString source = Picture(PathOf("source/photo.png"), 10, 10, "PNG");
    const QString blocked = PathOf("not a folder");
    // An ordinary file sits where the images folder should be, so the copy fails whatever rights
    // the user running the test has.
    ASSERT_FALSE(WriteFile("not a folder", "x").isEmpty());
    RichViewEdit editor;
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("could not be copied"), IDOK);
    EXPECT_EQ(InsertHotImageFile(editor, source, blocked, nullptr), nullptr);
    EXPECT_EQ(editor.ItemCount(), 0);
}

TEST_F(DialogImagesTest, ShgHotspotsCoverTheirRightAndBottomEdges)
{
    const QString source = Picture(PathOf("source/map.png"), 200, 100, "PNG");
    THotSpots spots;
    THotSpot &s = spots.Add();
    s.Shape.Left = 10;
    s.Shape.Top = 20;
    s.Shape.Width = 110; // right edge, as the SHG reader leaves it
    s.Shape.Height = 70; // bottom edge
    s.ContextString = QStringLiteral("intro");
    s.JumpType = 3;
    RichViewEdit editor;
    ExpectCopyNotice();
    std::unique_ptr<RVControl> control = InsertHotImageFile(editor, source, images, &spots);
    ASSERT_NE(control, nullptr);
    const QList<ImageMapHotSpot> stored = HotSpotsFromLines(control->Property("HotSpots").toStringList());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].X, 10);
    EXPECT_EQ(stored[0].Y, 20);
    // The stored size is the distance between the edges: 110 - 10 = 100 across and 70 - 20 = 50
    // down.
    EXPECT_EQ(stored[0].Width, 100);
    EXPECT_EQ(stored[0].Height, 50);
    EXPECT_EQ(stored[0].ContextString, QStringLiteral("intro"));
    // The jump type of the source hotspot is kept in the ID of the stored one.
    EXPECT_EQ(stored[0].ID, 3);
}

TEST_F(DialogImagesTest, DressingFindsResamplesOrShowsThePlaceholder)
{
    Picture(images + "/big.png", 400, 200, "PNG");
    // This file really exists one level above the images folder. The placeholder expected for
    // "../outside.png" below therefore comes from refusing the name, not from a missing file.
    Picture(PathOf("outside.png"), 5, 5, "PNG");
    HotImageDressing how;
    how.ImagesFolder = images;
    // HelpContext carries the resized mark. With 1 the picture is resampled to the stored width
    // and height; with 0 it keeps the size of the file, as the 50 by 50 control below shows by
    // getting a 400 by 200 picture.
    auto hot = [](const QString &name, int w, int h, int resized) {
        RVControl c(QStringLiteral("TqvHotImage"));
        c.SetProperty("ImageName", name);
        c.SetProperty("Width", qlonglong(w));
        c.SetProperty("Height", qlonglong(h));
        c.SetProperty("HelpContext", qlonglong(resized));
        return c;
    };

    RVControl resized = hot("big.png", 200, 100, 1);
    DressedImage d = DressHotImageAfterLoad(resized, how);
    EXPECT_FALSE(d.Placeholder);
    EXPECT_EQ(d.Picture.size(), QSize(200, 100));
    // The page editor's resampler, not Qt's smooth scaling.
    QImage source(images + "/big.png");
    // Equality of two QImages covers the pixel format as well as the pixels, so the expected
    // picture is made from a source without alpha.
    if (source.hasAlphaChannel())
        source = source.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(d.Picture, images::MitchellResample(source, 200, 100));
    // The actual size stays that of the file, 400 by 200, although the picture was resampled to
    // 200 by 100.
    EXPECT_EQ(resized.IntProp("ActualWidth"), 400);
    EXPECT_EQ(resized.IntProp("ActualHeight"), 200);
    EXPECT_TRUE(resized.BoolProp("Stretch"));
    EXPECT_FALSE(resized.BoolProp("AutoSize"));

    // The name differs from the file only in case and must still be found, on file systems that
    // tell case apart as well.
    RVControl otherCase = hot("BIG.PNG", 50, 50, 0);
    d = DressHotImageAfterLoad(otherCase, how);
    EXPECT_FALSE(d.Placeholder);
    EXPECT_EQ(d.Picture.size(), QSize(400, 200));

    // A missing file, a way out through the parent folder, an absolute path and an empty name must
    // all end in the placeholder, which is itself a real picture.
    for (const char *bad : {"gone.png", "../outside.png", "/etc/passwd", ""}) {
        SCOPED_TRACE(bad);
        RVControl c = hot(QString::fromLatin1(bad), 60, 40, 0);
        d = DressHotImageAfterLoad(c, how);
        EXPECT_TRUE(d.Placeholder);
        EXPECT_FALSE(d.Picture.isNull());
        EXPECT_EQ(c.IntProp("Width"), 60); // the placeholder is stretched to the stored size
        EXPECT_TRUE(c.BoolProp("Stretch"));
    }

    // A control of another class gets no picture at all, not even the placeholder.
    RVControl label(QStringLiteral("TElLabel"));
    EXPECT_TRUE(DressHotImageAfterLoad(label, how).Picture.isNull());
}

} // namespace
