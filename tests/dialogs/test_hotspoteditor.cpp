// The hotspot editor: drawing, moving and resizing with the mouse, zoom, the selected
// hotspot's fields, picking a target, and OK writing the SHG file.

#include "dialogs/qv_HotSpotEditor.h"

#include "common/KxIni.h"
#include "common/qv_CodePages.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_EditLink.h"
#include "platform/images/Images.h"
#include "platform/shg/HotSpotBlock.h"
#include "platform/shg/Shg.h"

#include "LogCapture.h"
#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ScriptedAnswerer;

namespace {

// Each channel changes differently with x and y, so a picture that comes back from the SHG file
// flipped, shifted or with swapped channels no longer equals this one. The size of 200 x 100 is
// the base for the zoom sums below.
QImage Picture()
{
    QImage img(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x, y * 2, (x + y) % 256));
    return img;
}

// The editor reads its settings and texts through global pointers. The fixture points them at its
// own members for the length of a test and keeps the old values to put back.
class HotSpotEditorTest : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        savedIni = kxIni;
        settings.IniFile = PathOf("HelpSettings.ini");
        // Makes ".htm" the extension that the editor drops from a link target, as in
        // "intro.htm#sec2".
        settings.DefaultHtmlExtension = QStringLiteral(".htm");
        kxIni = &settings;
        savedUi = UIStrings;
        savedEn = EnglishUIStrings;
        UIStrings = &ui;
        EnglishUIStrings = &en;
        ASSERT_TRUE(LoadUITextTable(QStringLiteral("English"), ui));
        // Two dots on purpose: only the last suffix may be replaced, which gives "my.photo.shg".
        image = PathOf("my.photo.png");
        ASSERT_TRUE(Picture().save(image));
    }
    // The globals point into this object, so they must be put back before it is destroyed. The
    // picker is cleared for the same reason: a test's lambda may refer to its local variables.
    void TearDown() override
    {
        kxIni = savedIni;
        UIStrings = savedUi;
        EnglishUIStrings = savedEn;
        SetTopicPicker({});
    }
    // Brings the editor to the unzoomed state, in which a mouse position equals a picture pixel.
    // The tests rely on this when they compare drag points with hotspot bounds directly.
    void Prepare(TfrmHotSpotEditor &ed)
    {
        ed.Picture = Picture();
        ed.ImageFileName = image;
        ed.btZoomRSTClick();
        ed.FormShow();
    }
    // The first move matters: hovering sets Handle, and the button press then decides from it
    // whether to resize. Without that move the press would act on the handle of an earlier
    // position.
    static void Drag(TfrmHotSpotEditor &ed, QPoint from, QPoint to)
    {
        ed.PaintBoxMouseMove(from);
        ed.PaintBoxMouseDown(Qt::LeftButton, from);
        ed.PaintBoxMouseMove(to);
        ed.PaintBoxMouseUp(to);
    }
    // Leaves the rectangle tool active and the new hotspot selected. Call btnPointerClick before a
    // drag that should move or resize.
    static void DrawRect(TfrmHotSpotEditor &ed, QPoint from, QPoint to)
    {
        ed.btnRectangleClick();
        Drag(ed, from, to);
    }
    TIniSettings settings;
    TIniSettings *savedIni = nullptr;
    QStringList ui, en;
    QStringList *savedUi = nullptr, *savedEn = nullptr;
    QString image;
};

} // namespace

TEST_F(HotSpotEditorTest, DrawingMakesOrderedRectanglesOfAtLeastTen)
{
    TfrmHotSpotEditor ed;
    Prepare(ed);
    DrawRect(ed, {30, 40}, {30, 40}); // a click without drag
    ASSERT_EQ(ed.HotSpots.Count(), 1);
    EXPECT_EQ(ed.HotSpots.Items(0).BoundsRect(), QRect(30, 40, 10, 10));
    // A drawn rectangle carries the polygon shape type; there is no separate type to expect here.
    EXPECT_EQ(ed.HotSpots.Items(0).ShapeType(), stPolygon);
    EXPECT_EQ(ed.Selected, 0);

    // Both drags span x 50 to 80 and y 20 to 70, so each must give width 30 and height 50,
    // whatever corner they start from.
    DrawRect(ed, {80, 70}, {50, 20}); // left and up
    DrawRect(ed, {50, 20}, {80, 70});
    EXPECT_EQ(ed.HotSpots.Items(1).BoundsRect(), ed.HotSpots.Items(2).BoundsRect());
    EXPECT_EQ(ed.HotSpots.Items(1).BoundsRect(), QRect(50, 20, 30, 50));

    // The corner handle never makes it smaller than 10 x 10.
    ed.btnPointerClick();
    ed.PaintBoxMouseMove({79, 69});
    // Hotspots 1 and 2 lie exactly on top of each other, and the one with the lower index gets the
    // handle.
    ASSERT_EQ(ed.Handle, 1);
    ed.PaintBoxMouseDown(Qt::LeftButton, {79, 69});
    EXPECT_EQ(ed.Mode, TfrmHotSpotEditor::CornerResize);
    // The target lies left of and above the hotspot's own corner at 50, 20, so the size would turn
    // negative; it stops at the minimum instead.
    ed.PaintBoxMouseMove({20, 10});
    ed.PaintBoxMouseUp({20, 10});
    EXPECT_EQ(ed.HotSpots.Items(1).Width(), 10);
    EXPECT_EQ(ed.HotSpots.Items(1).Height(), 10);
}

TEST_F(HotSpotEditorTest, AnEllipseIsResizedByItsOutline)
{
    TfrmHotSpotEditor ed;
    Prepare(ed);
    THotSpot &e = ed.HotSpots.Add();
    e.SetShapeType(stEllipse);
    // Left 10, top 20, bottom 70, right 110: the ellipse is 100 wide and 50 high, and its
    // rightmost point is at 110, 45. That is where the mouse goes next.
    e.SetRect(10, 20, 70, 110);
    ed.PaintBoxMouseMove({110, 45});
    ASSERT_EQ(ed.Handle, 0);
    ed.PaintBoxMouseDown(Qt::LeftButton, {110, 45});
    EXPECT_EQ(ed.Mode, TfrmHotSpotEditor::EllipseResize);
    ed.PaintBoxMouseMove({130, 45});
    ed.PaintBoxMouseUp({130, 45});
    EXPECT_EQ(ed.Mode, TfrmHotSpotEditor::Idle);
    // The outline was pulled 20 pixels to the right, so 100 becomes 120.
    EXPECT_EQ(ed.HotSpots.Items(0).Width(), 120);
    EXPECT_EQ(ed.Selected, 0);
}

TEST_F(HotSpotEditorTest, MovingByOnePixelKeepsThePlace)
{
    TfrmHotSpotEditor ed;
    Prepare(ed);
    DrawRect(ed, {20, 20}, {60, 50});
    ed.btnPointerClick();
    // A shift of one pixel in each direction counts as an unsteady click, not as a move. The grab
    // point is the middle of the hotspot, away from its corner handle.
    Drag(ed, {40, 35}, {41, 36});
    EXPECT_EQ(ed.HotSpots.Items(0).X(), 20);
    EXPECT_EQ(ed.HotSpots.Items(0).Y(), 20);
    // 10 right and 5 up, taken from the unchanged place: 20 + 10 = 30 and 20 - 5 = 15.
    Drag(ed, {40, 35}, {50, 30});
    EXPECT_EQ(ed.HotSpots.Items(0).X(), 30);
    EXPECT_EQ(ed.HotSpots.Items(0).Y(), 15);
}

TEST_F(HotSpotEditorTest, ZoomKeepsHotspotsAndStopsBeforeZero)
{
    TfrmHotSpotEditor ed;
    Prepare(ed);
    DrawRect(ed, {10, 10}, {50, 40});
    ed.fldPopupWidth->setText("300");
    ed.cbxType->setCurrentIndex(1);
    ed.fldLink->setText("intro");
    // Deselecting writes the fields back into the hotspot, so the width and type typed above are
    // stored before the zoom starts.
    ed.SelectHotSpot(-1);
    ed.HotSpots.Items(0).ContextString = "intro";
    ed.btnZoomInClick();
    ed.btnZoomInClick();
    EXPECT_EQ(ed.ZoomDelta, 20);
    const THotSpot &h = ed.HotSpots.Items(0);
    EXPECT_EQ(h.PopupWidth, 300);
    EXPECT_EQ(h.JumpType, 1);
    EXPECT_EQ(h.ContextString, "intro");
    // Hotspots are kept in picture pixels, so zooming leaves their numbers alone.
    EXPECT_EQ(h.BoundsRect(), QRect(10, 10, 40, 30));

    // Drawn while zoomed: 220 x 120 on screen for 200 x 100 pixels.
    ed.btnZoomOutClick();
    ed.btnZoomOutClick();
    for (int i = 0; i < 8; ++i)
        ed.btnZoomInClick();
    // Each step adds 10 to both sides, so eight steps show the picture at 280 x 180. This gives
    // the two unequal scales 280 / 200 = 1.4 and 180 / 100 = 1.8.
    EXPECT_EQ(ed.ZoomDelta, 80);
    DrawRect(ed, {56, 36}, {140, 90}); // scale 1.4 x 1.8
    // Back to picture pixels: 56 / 1.4 = 40 and 36 / 1.8 = 20 for the first corner, 140 / 1.4 =
    // 100 and 90 / 1.8 = 50 for the second, hence 60 x 30.
    EXPECT_EQ(ed.HotSpots.Items(1).BoundsRect(), QRect(40, 20, 60, 30));

    TfrmHotSpotEditor small;
    // Smaller than the other picture and with a width below its height, so the width sets the
    // limit for zooming out.
    small.Picture = QImage(25, 30, QImage::Format_RGB32);
    small.btZoomRSTClick();
    small.btnZoomOutClick();
    small.btnZoomOutClick();
    EXPECT_EQ(small.ZoomDelta, -20);
    small.btnZoomOutClick(); // 25 - 30 would reach below 0
    EXPECT_EQ(small.ZoomDelta, -20);
}

TEST_F(HotSpotEditorTest, SelectedFieldsSplitAnchorsAndCheckWidths)
{
    TfrmHotSpotEditor ed;
    Prepare(ed);
    THotSpot &h = ed.HotSpots.Add();
    h.SetRect(1, 1, 20, 20);
    h.Hint = "intro.htm#sec2";
    h.ID = 0;
    THotSpot &m = ed.HotSpots.Add();
    m.SetRect(30, 30, 40, 40);
    m.Hint = "Beep()";
    m.ID = 2;
    ed.SelectHotSpot(0);
    // The target is split at '#', and the default extension is dropped from the part before it.
    EXPECT_EQ(ed.fldLink->text(), "intro");
    EXPECT_EQ(ed.fldAnchor->text(), "sec2");
    EXPECT_EQ(ed.fldPopupWidth->text(), "250");
    ed.fldPopupWidth->setText("abc");
    // Changing the selection first stores the fields in the hotspot being left, then loads the new
    // one. The unreadable width "abc" becomes 250, and link and anchor are joined again without
    // the extension.
    ed.SelectHotSpot(1);
    EXPECT_EQ(ed.HotSpots.Items(0).Hint, "intro#sec2");
    EXPECT_EQ(ed.HotSpots.Items(0).PopupWidth, 250);
    EXPECT_EQ(ed.fldAnchor->text(), "");
    // A number can be refused as well: 5 is replaced by 250 when the fields are stored.
    ed.fldPopupWidth->setText("5");
    ed.SelectHotSpot(-1);
    EXPECT_EQ(ed.HotSpots.Items(1).PopupWidth, 250);
    EXPECT_EQ(ed.HotSpots.Items(1).Hint, "Beep()");
}

TEST_F(HotSpotEditorTest, PickingATargetMapsTheKinds)
{
    TfrmHotSpotEditor ed;
    Prepare(ed);
    DrawRect(ed, {10, 10}, {30, 30});
    std::vector<int> asked;
    TopicPick answer;
    // The picker notes the link type it is asked with and returns answer as it stands at that
    // moment, so each assignment below sets the reply to the next click.
    SetTopicPicker([&](const TopicPick &r) {
        asked.push_back(r.linkType);
        return std::optional<TopicPick>(answer);
    });
    ed.cbxType->setCurrentIndex(2); // macro
    answer = {1, "intro", "sec2", ""};
    ed.btnPickTopicClick();
    EXPECT_EQ(ed.cbxType->currentIndex(), 1);
    // The pick came with an empty width, and a popup needs one, so 250 is filled in.
    EXPECT_EQ(ed.fldPopupWidth->text(), "250");
    EXPECT_EQ(ed.fldLink->text(), "intro");
    EXPECT_EQ(ed.fldAnchor->text(), "sec2");
    ed.cbxType->setCurrentIndex(3); // internet
    answer = {3, "Beep()", "", ""};
    ed.btnPickTopicClick();
    EXPECT_EQ(ed.cbxType->currentIndex(), 2);
    // The editor's list and the picker number macro and internet the other way round: index 2 asks
    // with 3, and index 3 asks with 2. The replies are mapped back in the same way, 3 to index 2.
    EXPECT_EQ(asked, (std::vector<int>{3, 2}));
    EXPECT_EQ(LinkTypeForKind(4), 2);
}

TEST_F(HotSpotEditorTest, WithoutAPickerOfItsOwnTheLinkDialogPicks)
{
    TfrmHotSpotEditor ed;
    Prepare(ed);
    DrawRect(ed, {10, 10}, {30, 30});
    // An empty picker makes the editor open TfrmEditLink instead.
    SetTopicPicker({});
    ed.cbxType->setCurrentIndex(2); // macro
    ed.fldLink->setText("Beep()");
    ed.fldPopupWidth->setText("");
    // Queued before the click, because the lambda runs while btnPickTopicClick is still waiting
    // for the dialog. The cast is unchecked and relies on the dialog name given here.
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("TfrmEditLink"), [](QDialog &d) {
        auto &link = static_cast<TfrmEditLink &>(d);
        EXPECT_EQ(link.cbxType->currentIndex(), 3); // the link dialog's macro
        EXPECT_EQ(link.fldLinkTo->text(), "Beep()");
        link.cbxType->setCurrentIndex(1);
        link.fldLinkTo->setText("glossary");
        link.fldHtmlPopupWidth->setText("");
        return int(mrOk);
    });
    ed.btnPickTopicClick();
    ScriptedAnswerer::Global().VerifyAllUsed();
    EXPECT_EQ(ed.cbxType->currentIndex(), 1);
    EXPECT_EQ(ed.fldLink->text(), "glossary");
    EXPECT_EQ(ed.fldPopupWidth->text(), "250");
}

TEST_F(HotSpotEditorTest, OkNeedsATargetAndWritesNoShgWithoutHotspots)
{
    {
        TfrmHotSpotEditor ed;
        Prepare(ed);
        ed.btnOKClick();
        EXPECT_EQ(ed.result(), mrOk);
        EXPECT_FALSE(QFile::exists(PathOf("my.photo.shg")));
    }
    TfrmHotSpotEditor ed;
    Prepare(ed);
    DrawRect(ed, {10, 10}, {30, 30});
    ed.fldLink->setText("intro");
    DrawRect(ed, {50, 50}, {70, 70});
    // Hotspot 0 has its target, so selecting it puts the selection on the wrong one. OK must then
    // find hotspot 1 and select it itself.
    ed.SelectHotSpot(0);
    ScriptedAnswerer::Global().ExpectBox(
        QStringLiteral("Each HotSpot needs a Topic destination to Link To. Please select a Topic to Link To"), IDOK,
        QStringLiteral("Information"));
    ed.btnOKClick();
    EXPECT_NE(ed.result(), mrOk);
    EXPECT_EQ(ed.Selected, 1);
    EXPECT_EQ(ed.pcMain->currentWidget(), ed.tsHotSpots);
    ScriptedAnswerer::Global().VerifyAllUsed();
}

TEST_F(HotSpotEditorTest, OkWritesTheShgTheHelpRefersTo)
{
    TfrmHotSpotEditor ed;
    Prepare(ed);
    const std::tuple<QRect, const char *, int> spots[] = {
        {QRect(0, 0, 20, 20), "intro", 0}, {QRect(30, 5, 20, 20), "intro#sec2", 1},
        {QRect(60, 5, 20, 20), "Beep()", 2}, {QRect(90, 5, 20, 20), "https://example.org/", 3},
        {QRect(120, 5, 20, 20), "A hint", 4}};
    for (const auto &[r, hint, kind] : spots) {
        THotSpot &h = ed.HotSpots.Add();
        // Right and bottom are summed by hand, because QRect::right() and bottom() lie one pixel
        // short of left + width and top + height.
        h.SetRect(r.left(), r.top(), r.top() + r.height(), r.left() + r.width());
        h.Hint = QString::fromLatin1(hint);
        h.ID = kind;
    }
    // Moved past the left edge: the SHG holds 0, the page keeps what the editor has.
    ed.btnPointerClick();
    // Moves the first hotspot by -10, from x 0 to x -10.
    Drag(ed, {10, 10}, {0, 10});
    EXPECT_EQ(ed.HotSpots.Items(0).X(), -10);
    test::LogCapture log;
    ed.btnOKClick();
    EXPECT_EQ(ed.result(), mrOk);
    const QString shg = PathOf("my.photo.shg");
    EXPECT_EQ(ed.WrittenShgFile(), shg);
    EXPECT_TRUE(log.Contains("Finished"));
    QFile f(shg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    shg::ImportResult res;
    ASSERT_TRUE(shg::SHGImport(f.readAll(), res));
    // The file must hold the same block as one built straight from the editor's table with code
    // page 1252.
    EXPECT_EQ(res.hotSpotBlock, HotSpotBlockFromTable(ed.HotSpotTable, 1252));
    QList<shg::BlockHotSpot> back;
    ASSERT_TRUE(shg::ParseHotSpotBlock(res.hotSpotBlock, back));
    EXPECT_EQ(back[0].left, 0);
    EXPECT_EQ(back[3].type, 3u);
    // The picture in the SHG may use another pixel format, so it is converted first; after that
    // the comparison is exact to the pixel.
    EXPECT_EQ(images::PackedDibToImage(res.dib).convertToFormat(QImage::Format_RGB32), Picture());
    EXPECT_FALSE(QFile::exists(PathOf("~tmp.bmp")));
}

TEST_F(HotSpotEditorTest, AFailedExportIsToldAndTheDialogStillCloses)
{
    TfrmHotSpotEditor ed;
    Prepare(ed);
    // Picture stays in memory, so drawing still works; only the export, which goes by this file
    // name, fails.
    ed.ImageFileName = PathOf("missing.png");
    DrawRect(ed, {10, 10}, {30, 30});
    ed.fldLink->setText("intro");
    test::LogCapture log;
    ScriptedAnswerer::Global().ExpectBox(PathOf("missing.shg"), IDOK);
    ed.btnOKClick();
    EXPECT_EQ(ed.result(), mrOk);
    EXPECT_TRUE(log.Contains(PathOf("missing.shg")));
    EXPECT_FALSE(QFile::exists(PathOf("missing.shg")));
    // The failed export costs no hotspot: they stay in the editor for the caller.
    EXPECT_EQ(ed.HotSpots.Count(), 1);

    // A target the code page cannot hold is named; no SHG is written.
    TfrmHotSpotEditor cy;
    Prepare(cy);
    DrawRect(cy, {10, 10}, {30, 30});
    cy.fldLink->setText(QString::fromUtf8("Привет"));
    // Code page 1252 has no Cyrillic letters, so the target cannot be converted when OK builds the
    // hotspot data. Here the image file exists, so the text alone stops the export.
    SetAnsiCodePage(1252);
    ScriptedAnswerer::Global().ExpectBox(QString::fromUtf8("Привет"), IDOK);
    cy.btnOKClick();
    EXPECT_EQ(cy.result(), mrOk);
    EXPECT_FALSE(QFile::exists(PathOf("my.photo.shg")));
    ScriptedAnswerer::Global().VerifyAllUsed();
}
