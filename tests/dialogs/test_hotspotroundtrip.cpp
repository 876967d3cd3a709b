// A hotspot image's whole way: drawn and linked in the hotspot editor, written as the SHG
// the help refers to, chosen again in "Insert Image" and turned back into a PNG. Each
// dialog is tested alone elsewhere; this catches the two disagreeing about the file.

#include "dialogs/qv_HotSpotEditor.h"
#include "dialogs/qv_InsertImage.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_UITexts.h"
#include "platform/images/Images.h"
#include "platform/shg/Shg.h"
#include "platform/system/ProfileIni.h"

#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ScriptedAnswerer;

namespace {

QImage RoundTripPicture()
{
    QImage img(160, 90, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 3) % 256, (y * 5) % 256, (x * y) % 256));
    return img;
}

class HotSpotRoundTrip : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // A folder name with a dot and non-ASCII letters: names are cut from the file name only.
        images = PathOf(QString::fromUtf8("Bilder.v2 – ä"));
        ASSERT_TRUE(QDir().mkpath(images));
        savedIni = kxIni;
        settings.IniFile = PathOf("HelpSettings.ini");
        settings.DirSharedImages = images;
        settings.DefaultHtmlExtension = QStringLiteral(".htm");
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
        SetTopicPicker({});
        FlushProfileCache();
    }
    TIniSettings settings;
    TIniSettings *savedIni = nullptr;
    QStringList ui, en;
    QStringList *savedUi = nullptr, *savedEn = nullptr;
    QString images;
};

} // namespace

TEST_F(HotSpotRoundTrip, EditorShgComesBackThroughInsertImage)
{
    const QString png = images + QStringLiteral("/Pic.png");
    ASSERT_TRUE(RoundTripPicture().save(png));

    TfrmHotSpotEditor ed;
    ed.Picture = QImage(png);
    ed.ImageFileName = png;
    ed.btZoomRSTClick();
    ed.FormShow();
    // One hotspot of every kind, entered through the fields as the author does.
    struct Row { QRect box; int kind; const char *link; const char *anchor; const char *width; };
    const Row rows[] = {
        {QRect(5, 5, 20, 15), 0, "intro.htm", "sec2", ""},
        {QRect(30, 5, 25, 15), 1, "glossary", "", "300"},
        {QRect(60, 5, 20, 20), 2, "Beep()", "", ""},
        {QRect(90, 5, 30, 12), 3, "https://example.org/", "", ""},
        {QRect(5, 40, 40, 20), 4, "A hint", "", ""},
    };
    for (const Row &r : rows) {
        ed.btnRectangleClick();
        ed.PaintBoxMouseDown(Qt::LeftButton, r.box.topLeft());
        ed.PaintBoxMouseMove(r.box.topLeft() + QPoint(r.box.width(), r.box.height()));
        ed.PaintBoxMouseUp(r.box.topLeft() + QPoint(r.box.width(), r.box.height()));
        ed.cbxType->setCurrentIndex(r.kind);
        ed.fldLink->setText(QString::fromLatin1(r.link));
        ed.fldAnchor->setText(QString::fromLatin1(r.anchor));
        ed.fldPopupWidth->setText(QString::fromLatin1(r.width));
    }
    ed.btnZoomInClick(); // a zoom step on the way must change nothing that is stored
    test::LogCapture log;
    ed.btnOKClick();
    ASSERT_EQ(ed.result(), mrOk);
    EXPECT_EQ(ed.HotSpots.Items(0).Hint, "intro.htm#sec2");
    EXPECT_EQ(ed.HotSpots.Items(1).PopupWidth, 300);

    const QString shg = images + QStringLiteral("/Pic.shg");
    ASSERT_EQ(ed.WrittenShgFile(), shg);
    EXPECT_EQ(QDir(images).entryList(QDir::Files), (QStringList{"Pic.png", "Pic.shg"})); // nothing else left behind
    QFile f(shg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    shg::ImportResult res;
    ASSERT_TRUE(shg::SHGImport(f.readAll(), res));
    EXPECT_EQ(res.hotSpotBlock, HotSpotBlockFromTable(ed.HotSpotTable, 1252));
    EXPECT_EQ(images::PackedDibToImage(res.dib).convertToFormat(QImage::Format_RGB32), RoundTripPicture());

    TfrmInsertImage dlg;
    dlg.StartFolder = images;
    dlg.cbxFileType->setCurrentText(QStringLiteral("*.shg"));
    dlg.FormShow();
    EXPECT_EQ(dlg.ListedFileNames(), QStringList{"Pic.shg"});
    dlg.SelectFile(shg);
    ASSERT_EQ(dlg.HotSpotTable.RowCount(), 6);
    EXPECT_EQ(dlg.HotSpotTable.Cell(THotSpotTable::colNr, 0), "Nr.");
    EXPECT_EQ(dlg.HotSpotTable.Cell(THotSpotTable::colType, 0), "Type");
    ASSERT_EQ(dlg.HotSpots.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        const QRect &box = rows[i].box;
        const THotSpot &h = dlg.HotSpots.Items(i);
        EXPECT_EQ(h.JumpType, rows[i].kind) << i;
        EXPECT_EQ(h.Hint, ed.HotSpots.Items(i).Hint) << i;
        EXPECT_EQ(QRect(h.X(), h.Y(), h.Width(), h.Height()),
                  QRect(box.x(), box.y(), box.x() + box.width(), box.y() + box.height())) << i; // right and bottom edges
        EXPECT_EQ(dlg.HotSpotTable.Cell(THotSpotTable::colID, i + 1), QString::number(i + 1)) << i;
    }

    // The PNG of the SHG's name is the original picture: replaced only with consent.
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("already exists"), IDYES);
    dlg.btnOKClick();
    ASSERT_EQ(dlg.result(), mrOk);
    EXPECT_EQ(dlg.ChosenFile(), png);
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), RoundTripPicture());
    EXPECT_TRUE(log.Contains(QStringLiteral("Saved SHG as png: ") + png));
    ScriptedAnswerer::Global().VerifyAllUsed();
}
