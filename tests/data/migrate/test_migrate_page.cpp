/*
 * Runs the conversion of a whole page region, from old RTF bytes to the document in a rich text
 * editor. The tests cover image references resolved through the MigrateImages table and the shared
 * image folder, WinHelp bitmap and button references, variable marking and hotspots. Each
 * conversion gets a new form, while the data module and the state last for the whole test, so
 * table rows used up by one reference are gone for the next.
 */
#include "MigrateFixture.h"

#include "common/qv_RV.h"
#include "data/migrate/qv_MigratePage.h"
#include "platform/richtext/RVControl.h"

#include <QImage>

using namespace qv;
using qv::test::MigrateTest;

namespace {

class PageTest : public MigrateTest {
protected:
    void SetUp() override
    {
        MigrateTest::SetUp();
        OpenProject("INSERT INTO Topics (Title, ContextString, PageType) VALUES ('Intro', 'intro', 'T');"
                    "CREATE TABLE MigrateImages (ID INTEGER, ImageName TEXT, Alignment TEXT);"
                    "CREATE TABLE MigrateObjects (ID INTEGER, ObjectType TEXT, Caption TEXT, Macro TEXT, Lines LONGTEXT);"
                    "INSERT INTO Variables (Variable, ReplaceWith) VALUES ('Product', 'Quorvane');");
        dm->dsTGeneric.First();
        shared = Dir() + "/Shared";
        QDir().mkpath(shared + "/images");
        host.ini.DirSharedImages = shared;
        // The twin image exists only as .jpg, so that a reference to twin.bmp has to find it under
        // another extension.
        for (const char *name : {"pic.png", "twin.jpg", "images/logo.png"})
            Picture(shared + "/" + name);
    }
    static void Picture(const QString &path)
    {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(path));
    }
    // Reopens dsMigImages after the inserts, since the migration looks up its image rows through
    // this data set.
    void Images(const QString &sql)
    {
        dm->db.ExecuteScript(sql);
        dm->dsMigImages.Close();
        dm->dsMigImages.SetCommandText("select * from MigrateImages");
        dm->dsMigImages.Open();
    }
    RVDocument Convert(const QString &body, TPageRegion region = TPageRegion::TopicScroll)
    {
        // The form is a member so that the editor outlives this call; replacing it drops the
        // content of an earlier conversion.
        form = std::make_unique<TfrmRV>();
        MigratePageRegion(*dm, state, ("{\\rtf1\\ansi " + body + "}").toLatin1(), *form->RvScroll, region);
        return form->RvScroll->GetDocument();
    }
    // For a control item, Text holds its name, which for a migrated image is the full file path.
    static QStringList Controls(const RVDocument &doc)
    {
        QStringList names;
        for (const RVItem &i : doc.Items())
            if (i.StyleNo == rvsControl)
                names << i.Text;
        return names;
    }
    QString shared;
    std::unique_ptr<TfrmRV> form;
};

} // namespace

TEST_F(PageTest, ImageReferencesFindTheirFilesOrDisappear)
{
    // Row 2 holds an old absolute path and is found by its file name in the shared folder. Row 4
    // names a file that does not exist, so its reference leaves nothing in the page.
    Images("INSERT INTO MigrateImages VALUES (1, 'pic.png', 'bml'), (2, 'C:\\old\\pic.png', 'bmc'),"
           " (3, 'twin.bmp', 'bmr'), (4, 'gone.png', 'bmc');");
    const RVDocument doc = Convert("A[$QVIMAGE1]B[$QVIMAGE1]C[$QVIMAGE2]D[$QVIMAGE3]E[$QVIMAGE4]F[$QVIMAGEx]G");
    EXPECT_EQ(Controls(doc), (QStringList{shared + "/pic.png", shared + "/pic.png", shared + "/twin.jpg"}));
    // The second reference to 1 finds no row (the first consumed it) and keeps its digits.
    EXPECT_EQ(doc.GetPlainText().trimmed(), "AB1CDEFxG");
    // The row for the missing picture is used up too, not just those that gave an image.
    EXPECT_EQ(Count("select count(*) from MigrateImages"), 0);
}

// With the data set closed the whole reference goes, digits included, unlike a reference whose row
// is missing from an open table.
TEST_F(PageTest, ImageReferencesWithoutTheWorkTableAreRemoved)
{
    dm->dsMigImages.Close();
    const RVDocument doc = Convert("A[$QVIMAGE7]B");
    EXPECT_EQ(doc.GetPlainText().trimmed(), "AB");
}

TEST_F(PageTest, BitmapReferencesAndButtons)
{
    // Braces of WinHelp references are escaped in RTF.
    const RVDocument doc = Convert("x \\{bmc images/logo.png\\} y \\{bml missing.png\\} z \\{button Go, JumpId(`a.hlp',`x')\\} "
                                   "\\{button NoComma\\} w \\{bmr open");
    EXPECT_EQ(Controls(doc).value(0), shared + "/images/logo.png");
    // The second control is the Go button. The button without a comma makes no control and its
    // text is removed, whereas a bitmap that is not found or has no closing brace stays as text.
    ASSERT_EQ(Controls(doc).size(), 2);
    const QString text = doc.GetPlainText();
    EXPECT_TRUE(text.contains("{bml missing.png}"));
    EXPECT_TRUE(text.contains("{bmr open"));
    EXPECT_FALSE(text.contains("button"));
    EXPECT_FALSE(text.contains("NoComma"));
}

TEST_F(PageTest, OnlyTheFirstOccurrenceOfAVariableIsMarked)
{
    const RVDocument doc = Convert("Product and Product again");
    int marked = 0;
    for (const RVItem &i : doc.Items())
        if (i.IsText() && doc.Style().TextStyles[i.StyleNo].BackColor == 0x00FFFF) {
            ++marked;
            EXPECT_EQ(i.Text, "Product");
            EXPECT_TRUE(doc.Style().TextStyles[i.StyleNo].Protection & rvprModifyProtect);
        }
    EXPECT_EQ(marked, 1);
    // Marking only styles and protects the name; the value Quorvane is not put into the text.
    EXPECT_EQ(doc.GetPlainText().trimmed(), "Product and Product again");
}

TEST_F(PageTest, LinksAndEndMarkersAreConverted)
{
    const RVDocument doc = Convert("{\\uldb Contents}{\\v intro} plain");
    EXPECT_EQ(doc.GetPlainText().trimmed(), "Contents plain");
    bool jump = false;
    for (const RVItem &i : doc.Items())
        if (i.IsText() && i.Text == "Contents")
            jump = doc.Style().TextStyles[i.StyleNo].Jump;
    EXPECT_TRUE(jump);
}

TEST_F(PageTest, ObjectErrorInATranslatedPopupReachesTheCaller)
{
    // Without the table the object step fails. For a popup the error stays inside the conversion,
    // but for a translated popup it must reach the caller.
    dm->db.Execute("DROP TABLE MigrateObjects");
    EXPECT_NO_THROW(Convert("text", TPageRegion::Popup));
    EXPECT_ANY_THROW(Convert("text", TPageRegion::TranslatedPopup));
}

TEST(SplitButtonText, UnquotesCaptionAndMacro)
{
    QString c, m;
    // The split is at the first comma, so the comma between the macro's own arguments survives.
    // Its inner quotes stay as well, because only quotes at the ends of a part are removed.
    ASSERT_TRUE(SplitButtonText(" Go , JumpId(`a.hlp',`x') ", c, m));
    EXPECT_EQ(c, "Go");
    EXPECT_EQ(m, "JumpId(`a.hlp',`x')");
    // Either quote character counts, and a leading one is dropped even without a closing partner.
    ASSERT_TRUE(SplitButtonText("`Quoted', 'Exit()", c, m));
    EXPECT_EQ(c, "Quoted");
    EXPECT_EQ(m, "Exit()");
    EXPECT_FALSE(SplitButtonText("NoComma", c, m));
}

// Calls the migration directly, because Convert would wrap the words in an RTF header and hide the
// plain text case.
TEST_F(PageTest, PlainOldTextStaysText)
{
    form = std::make_unique<TfrmRV>();
    MigratePageRegion(*dm, state, "Just words, Product", *form->RvScroll, TPageRegion::Popup);
    EXPECT_EQ(form->RvScroll->GetDocument().GetPlainText().trimmed(), "Just words, Product");
}
