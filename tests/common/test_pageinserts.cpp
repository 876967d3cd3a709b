#include "common/qv_PageImages.h"
#include "common/qv_PageObjects.h"
#include "common/qv_UITexts.h"

#include "LogCapture.h"
#include "TempDir.h"

#include "platform/richtext/RichViewEdit.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using qv::RichViewEdit;

class PageInserts : public qv::test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        qv::RVDocument d(std::make_shared<qv::RVStyle>(qv::RVStyle::MakeScrollSheet()));
        d.AddNL(QStringLiteral("before [OBJ] after"), 0, 0);
        ed.LoadDocument(d);
        ASSERT_TRUE(ed.SearchText(QStringLiteral("[OBJ]"), qv::rvseoDown));
    }
    void TearDown() override { qv::S_IMPORT_HTML_FILE.clear(); }
    QString Picture(const QString &name)
    {
        QImage img(16, 12, QImage::Format_RGB32);
        img.fill(Qt::blue);
        const QString p = PathOf(name);
        EXPECT_TRUE(img.save(p, "png"));
        return p;
    }
    // The single control item, checked to stand where the selection was.
    qv::RVControl *InsertedControl(const QString &name)
    {
        const qv::RVDocument doc = ed.GetDocument();
        EXPECT_EQ(doc.GetPlainText(), QStringLiteral("before  after"));
        for (int i = 0; i < ed.ItemCount(); ++i)
            if (ed.GetItemStyle(i) == qv::rvsControl) {
                EXPECT_EQ(ed.GetItemText(i), name);
                EXPECT_EQ(doc.GetItem(i).VAlign, qv::rvvaBaseline);
                return ed.GetItemControl(i);
            }
        ADD_FAILURE() << "no control inserted";
        return nullptr;
    }
    RichViewEdit ed;
};

TEST_F(PageInserts, ImageReplacesTheSelectionWithItsHotspots)
{
    const QString pic = Picture(QStringLiteral("nav.png"));
    qv::S_IMPORT_HTML_FILE = WriteFile(QStringLiteral("p.htm"), "<img src=\"nav.png\" usemap=\"#m\"><map name=\"m\">"
                                                                 "<area shape=circle coords=\"8,6,4\" href=\"a.htm\"></map>");
    qv::InsertImageInRV(pic, QStringLiteral("bmr"), ed);
    qv::RVControl *c = InsertedControl(pic);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ClassName(), QStringLiteral("TqvHotImage"));
    EXPECT_EQ(c->StringProp(QStringLiteral("ImageName")), QStringLiteral("nav.png"));
    EXPECT_EQ(c->IntProp(QStringLiteral("WinHelpAlignment")), 2);
    const auto spots = qv::HotSpotsFromLines(c->Property(QStringLiteral("HotSpots")).toStringList());
    ASSERT_EQ(spots.size(), 1);
    EXPECT_EQ(spots[0].Shape, qv::HotSpotShape::Ellipse);
    EXPECT_EQ(spots[0].X, 4);
}

TEST_F(PageInserts, MissingUnreadableAndShgImagesInsertNothing)
{
    qv::test::LogCapture log;
    qv::InsertImageInRV(PathOf(QStringLiteral("gone.png")), QStringLiteral("bmc"), ed);
    EXPECT_TRUE(log.Contains(QStringLiteral("File does not exist: ") + PathOf(QStringLiteral("gone.png"))));
    qv::InsertImageInRV(WriteFile(QStringLiteral("bad.png"), "junk"), QStringLiteral("bmc"), ed);
    EXPECT_TRUE(log.Contains(QStringLiteral("InsertImageInRV exception: ")));
    qv::InsertImageInRV(WriteFile(QStringLiteral("Old.SHG.files/map.bmp"), "x"), QStringLiteral("bmc"), ed);
    EXPECT_TRUE(log.Contains(QStringLiteral("InsertSHGImageInRV exception: ")));
    EXPECT_EQ(ed.GetPlainText(), QStringLiteral("before [OBJ] after"));
    EXPECT_EQ(ed.GetSelText(), QStringLiteral("[OBJ]"));
}

TEST_F(PageInserts, ObjectPanelsReadTheWorkFile)
{
    const QString work = WriteFile(QStringLiteral("~memoX.txt"), "<OBJECT type=\"x\">\r\n</OBJECT>\r\n");
    qv::InsertObjectInCode(QStringLiteral("ShortCut"), QString(), QString(), ed, work);
    qv::RVControl *c = InsertedControl(QStringLiteral("ShortCut"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ClassName(), QStringLiteral("TzelButtonPanel"));
    EXPECT_EQ(c->Property(QStringLiteral("Lines")).toStringList(),
              QStringList({QStringLiteral("<OBJECT type=\"x\">"), QStringLiteral("</OBJECT>")}));
}

TEST_F(PageInserts, ButtonsNeedNoWorkFile)
{
    qv::InsertObjectInCode(QStringLiteral("Button"), QStringLiteral("Go"), QStringLiteral("JI(`a')"), ed,
                           PathOf(QStringLiteral("missing.txt")));
    qv::RVControl *c = InsertedControl(QStringLiteral("Go"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ClassName(), QStringLiteral("TzelButton"));
    EXPECT_EQ(c->StringProp(QStringLiteral("Macro")), QStringLiteral("JI(`a')"));
}

TEST_F(PageInserts, AMissingWorkFileLeavesTheReference)
{
    qv::test::LogCapture log;
    qv::InsertObjectInCode(QStringLiteral("TAG"), QString(), QString(), ed, PathOf(QStringLiteral("missing.txt")));
    EXPECT_TRUE(log.Contains(QStringLiteral("InsertObjectInCode exception: ")));
    EXPECT_EQ(ed.GetPlainText(), QStringLiteral("before [OBJ] after"));
}

} // namespace
