// "Insert Image": file types, the OK checks, favourites, window placement and the
// replacement of a chosen SHG file by its PNG copy.

#include "dialogs/qv_InsertImage.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_UITexts.h"
#include "platform/images/Images.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/ProfileIni.h"

#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cerrno>

using namespace qv;
using qv::test::ScriptedAnswerer;

namespace {

QImage InsertPicture()
{
    QImage img(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 10, y * 15, 99));
    return img;
}

class InsertImageTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        savedIni = kxIni;
        settings.IniFile = PathOf("HelpSettings.ini");
        settings.DirSharedImages = Dir();
        kxIni = &settings;
        FlushProfileCache();
        savedUi = UIStrings;
        savedEn = EnglishUIStrings;
        UIStrings = &ui;
        EnglishUIStrings = &en;
        ASSERT_TRUE(LoadUITextTable(QStringLiteral("English"), ui));
    }
    void TearDown() override
    {
        kxIni = savedIni;
        UIStrings = savedUi;
        EnglishUIStrings = savedEn;
        FlushProfileCache();
    }
    void Open(TfrmInsertImage &dlg, const QString &type = QStringLiteral("All (*.gif;*.jpg;*.jpeg;*.bmp;*.png;*.shg)"))
    {
        dlg.StartFolder = Dir();
        dlg.cbxFileType->setCurrentText(type);
        dlg.FormShow();
    }
    QString WriteShg(const QString &name)
    {
        THotSpots spots;
        const std::tuple<int, int, int, int, const char *, int> rows[] = {
            {1, 2, 10, 8, "intro", 0}, {3, 4, 20, 12, "intro#sec2", 1}, {0, 0, 5, 5, "Beep()", 2},
            {2, 2, 6, 6, "https://example.org/", 3}, {5, 5, 9, 9, "A hint", 4}};
        for (const auto &[x, y, r, b, hint, kind] : rows) {
            THotSpot &s = spots.Add();
            s.SetRect(x, y, b, r);
            s.Hint = QString::fromLatin1(hint);
            s.ID = kind;
        }
        THotSpotTable table;
        FillHotSpotTable(spots, table);
        QString error;
        const QString path = PathOf(name);
        EXPECT_TRUE(WriteShgFile(path, table, images::ImageToPackedDib(InsertPicture()), 1252, error));
        return path;
    }
    TIniSettings settings;
    TIniSettings *savedIni = nullptr;
    QStringList ui, en;
    QStringList *savedUi = nullptr, *savedEn = nullptr;
};

} // namespace

TEST_F(InsertImageTest, FileTypesFilterIgnoringCase)
{
    for (const char *n : {"a.gif", "b.jpg", "c.jpeg", "d.bmp", "e.png", "f.shg", "G.SHG", "notes.txt"})
        WriteFile(QString::fromLatin1(n), "x");
    TfrmInsertImage dlg;
    Open(dlg);
    EXPECT_EQ(dlg.ListedFileNames(),
              (QStringList{"a.gif", "b.jpg", "c.jpeg", "d.bmp", "e.png", "f.shg", "G.SHG"}));
    dlg.cbxFileType->setCurrentText(QStringLiteral("*.shg"));
    EXPECT_EQ(dlg.ListedFileNames(), (QStringList{"f.shg", "G.SHG"}));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Insert Image"));
}

TEST_F(InsertImageTest, OkRefusesMissingExtensionAndMissingFile)
{
    TfrmInsertImage dlg;
    Open(dlg);
    const QString noExt = WriteFile("README", "x");
    dlg.SelectFile(noExt);
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("the name of this image file has no extension, such as .gif or .png. Rename the file"), IDOK, QStringLiteral("Warning"));
    dlg.btnOKClick();
    EXPECT_NE(dlg.result(), mrOk);

    const QString missing = PathOf("gone.png");
    dlg.SelectFile(missing);
    ScriptedAnswerer::Global().ExpectBox(
        QStringLiteral("The following file does not exist. Please select an existing file: ") + missing, IDOK);
    dlg.btnOKClick();
    EXPECT_NE(dlg.result(), mrOk);
    ScriptedAnswerer::Global().VerifyAllUsed();
}

TEST_F(InsertImageTest, ATypedNameReplacesTheChoiceOnlyAsAFullPath)
{
    const QString listed = PathOf("listed.png");
    const QString typed = PathOf("typed.png");
    ASSERT_TRUE(InsertPicture().save(listed));
    ASSERT_TRUE(InsertPicture().save(typed));
    struct Case { const char *name; QString text; QString chosen; };
    const Case cases[] = {
        {"bare name", QStringLiteral("typed.png"), listed},
        {"full path", typed, typed},
    };
    for (const auto &c : cases) {
        TfrmInsertImage dlg;
        Open(dlg);
        dlg.SelectFile(listed);
        dlg.fldFilename->setText(c.text);
        dlg.btnOKClick();
        EXPECT_EQ(dlg.result(), mrOk) << c.name;
        EXPECT_EQ(dlg.ChosenFile(), c.chosen) << c.name;
    }
}

TEST_F(InsertImageTest, FavouritesKeepTheFirstTwentyAndDefaultSizeOpensCentred)
{
    const QString ini = settings.IniFile;
    WriteIniInteger(ini, "Preferences", "InsertImageTop", 5);
    WriteIniInteger(ini, "Preferences", "InsertImageLeft", 7);
    const QString pic = PathOf("p.png");
    ASSERT_TRUE(InsertPicture().save(pic));
    {
        TfrmInsertImage dlg;
        Open(dlg);
        EXPECT_NE(dlg.pos(), QPoint(7, 5));
        EXPECT_EQ(dlg.size(), QSize(646, 588));
        for (int i = 0; i < 25; ++i)
            dlg.fldFavorites->addItem(QStringLiteral("/folder/%1").arg(i));
        dlg.SelectFile(pic);
        dlg.btnOKClick();
        EXPECT_EQ(dlg.result(), mrOk);
        EXPECT_EQ(dlg.ChosenFile(), pic);
    }
    FlushProfileCache();
    EXPECT_EQ(ReadIniString(ini, "InsertImageFavorites", "0", ""), "/folder/0");
    EXPECT_EQ(ReadIniString(ini, "InsertImageFavorites", "19", ""), "/folder/19");
    EXPECT_EQ(ReadIniString(ini, "InsertImageFavorites", "20", ""), "");
    TfrmInsertImage again;
    Open(again);
    EXPECT_EQ(again.fldFavorites->count(), 20);

    WriteIniInteger(ini, "Preferences", "InsertImageWidth", 700);
    WriteIniInteger(ini, "Preferences", "InsertImageTop", 5);
    WriteIniInteger(ini, "Preferences", "InsertImageLeft", 7);
    TfrmInsertImage moved;
    Open(moved);
    EXPECT_EQ(moved.pos(), QPoint(7, 5));
}

TEST_F(InsertImageTest, ChosenShgFillsTableAndListAndBecomesAPng)
{
    const QString shg = WriteShg("Pic.SHG");
    TfrmInsertImage dlg;
    Open(dlg);
    dlg.SelectFile(shg);
    ASSERT_EQ(dlg.HotSpotTable.RowCount(), 6);
    EXPECT_EQ(dlg.HotSpotTable.Cell(0, 0), "Nr.");
    EXPECT_EQ(dlg.HotSpotTable.Cell(THotSpotTable::colMacro, 2), "intro#sec2");
    EXPECT_EQ(dlg.HotSpotTable.Cell(THotSpotTable::colType, 4), "3");
    ASSERT_EQ(dlg.HotSpots.Count(), 5);
    EXPECT_EQ(dlg.HotSpots.Items(1).Width(), 20);  // right edge
    EXPECT_EQ(dlg.HotSpots.Items(1).Height(), 12); // bottom edge

    // An existing other file of the PNG name survives a No; the dialog stays open.
    const QString png = PathOf("Pic.png");
    WriteFile("Pic.png", "keep me");
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("already exists"), IDNO);
    dlg.btnOKClick();
    EXPECT_NE(dlg.result(), mrOk);
    EXPECT_EQ(ReadFile(png), "keep me");

    test::LogCapture log;
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("already exists"), IDYES);
    dlg.btnOKClick();
    EXPECT_EQ(dlg.result(), mrOk);
    EXPECT_EQ(dlg.ChosenFile(), png);
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), InsertPicture());
    EXPECT_TRUE(log.Contains(QStringLiteral("Saved SHG as png: ") + png));
    ScriptedAnswerer::Global().VerifyAllUsed();
}

TEST_F(InsertImageTest, OnlyTheExtensionMakesAFileAnShg)
{
    const QString png = PathOf("plan.shg.png");
    ASSERT_TRUE(InsertPicture().save(png, "PNG"));
    TfrmInsertImage dlg;
    Open(dlg);
    dlg.SelectFile(png);
    EXPECT_FALSE(dlg.imgPreview->pixmap().isNull());
    dlg.btnOKClick();
    EXPECT_EQ(dlg.result(), mrOk);
    EXPECT_EQ(dlg.ChosenFile(), png);
}

TEST_F(InsertImageTest, APngThatCannotBeWrittenKeepsTheDialogOpen)
{
    const QString shg = WriteShg("Blocked.shg");
    ASSERT_TRUE(QDir().mkpath(PathOf("Blocked.png"))); // a folder where the PNG would go
    TfrmInsertImage dlg;
    Open(dlg);
    dlg.SelectFile(shg);
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("already exists"), IDYES);
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("could not be saved"), IDOK);
    dlg.btnOKClick();
    EXPECT_NE(dlg.result(), mrOk);
    EXPECT_EQ(dlg.ChosenFile(), shg);
    ScriptedAnswerer::Global().VerifyAllUsed();
}

TEST_F(InsertImageTest, MetafileOnlyAndDamagedShgStayShg)
{
    // A metafile-only SHG, byte by byte: one picture of type 8, unpacked.
    QByteArray wmf("\x01\x00\x09\x00\x00\x03\x0c\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00", 24);
    QByteArray pic("\x08\x00\x10\x40\x01\x20\x00", 7);          // type, packing, mapping 8, 320 x 32
    pic += char(wmf.size() * 2); pic += '\0';                     // unpacked size
    pic += char(wmf.size() * 2); pic += '\0';                     // packed size
    pic += QByteArray("\x00\x00", 2);                             // no hotspots
    const int at = int(pic.size()) + 8;
    pic += char(at); pic += QByteArray(3, '\0'); pic += QByteArray(4, '\0');
    pic += wmf;
    const QString meta = WriteFile("drawing.shg", QByteArray("lP\x01\x00\x08\x00\x00\x00", 8) + pic);
    const QString broken = WriteFile("broken.shg", ReadFile(WriteShg("whole.shg")).left(60));

    for (const QString &file : {meta, broken}) {
        TfrmInsertImage dlg;
        Open(dlg);
        test::LogCapture log;
        dlg.SelectFile(file);
        EXPECT_EQ(dlg.HotSpots.Count(), 0);
        if (file == broken) {
            EXPECT_TRUE(dlg.imgPreview->pixmap().isNull());
        }
        dlg.btnOKClick();
        EXPECT_EQ(dlg.result(), mrOk);
        EXPECT_EQ(dlg.ChosenFile(), file);
        EXPECT_TRUE(log.Contains("SaveShgFile: There is no bitmap - must be a WMF metafile - we dont save them"));
        EXPECT_FALSE(QFile::exists(PngFileNameForShg(file)));
    }

    // The metafile's work file refused by a full disk: the frame is shown and the author told why.
    TfrmInsertImage dlg;
    Open(dlg);
    test::AnswererScope answers;
    answers->ExpectBox(QStringLiteral("/picture.wmf could not be written: the disk is full. Check that there is room"), IDOK,
                       QStringLiteral("Warning"));
    CheckedFile::SetWriteFunctionForTesting([](int, const void *, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    dlg.SelectFile(meta);
    CheckedFile::SetWriteFunctionForTesting(nullptr);
    EXPECT_FALSE(dlg.imgPreview->pixmap().isNull()) << "the placeholder stands for the drawing";
    EXPECT_EQ(dlg.ChosenFile(), meta);
}
