// The formatting toolbar of the variable and template editors, and the template editor's
// dressing after load: hot images painted by their own class, condition and
// expandable-paragraph markers, and Convert to Unicode reaching table cells.

#include "dialogs/qv_DialogRichTextToolbar.h"
#include "dialogs/qv_HotImage.h"
#include "dialogs/qv_Templates.h"
#include "dialogs/qv_TemplatesPair.h"
#include "dialogs/qv_Variables.h"

#include "common/KxIni.h"
#include "common/qv_UITexts.h"
#include "editor/Condition.h"
#include "editor/ExpandablePara.h"
#include "editor/qv_EditorAdaptations.h"
#include "platform/database/DataSet.h"
#include "platform/database/Connection.h"
#include "platform/richtext/RVActions.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include "ScriptedAnswerer.h"
#include "TempDir.h"

#include <QColorDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ScriptedAnswerer;

namespace {

// The English UI texts for the hints and messages.
class UiTextsTest : public qv::test::TempDirTest {
protected:
    // Points the global text tables at members of this fixture. GoogleTest makes a new fixture
    // object for each test, so TearDown has to put the old pointers back before these lists are
    // gone. The second list stays empty.
    void SetUp() override
    {
        TempDirTest::SetUp();
        savedUi = UIStrings;
        savedEn = EnglishUIStrings;
        UIStrings = &ui;
        EnglishUIStrings = &en;
        ASSERT_TRUE(LoadUITextTable(QStringLiteral("English"), ui));
    }
    void TearDown() override
    {
        UIStrings = savedUi;
        EnglishUIStrings = savedEn;
    }
    QStringList ui, en;
    QStringList *savedUi = nullptr, *savedEn = nullptr;
};

// An editor and a format bar on one host widget. The order of the members matters: the bar is
// built last because it takes the host and the row, and it is destroyed first. The row and the
// editor are children of the host, which deletes them.
struct BarFixture {
    QWidget host;
    QHBoxLayout *row = new QHBoxLayout(&host);
    RichViewEdit *editor = new RichViewEdit(&host);
    // The bar receives a function instead of an editor, so it can ask for its target when it needs
    // one.
    TDialogFormatBar bar{&host, *row, [this] { return editor; }};
    BarFixture()
    {
        editor->LoadText(QStringLiteral("one two"), 0, 0);
        editor->SetLinearSelection(0, 3); // "one"
    }
    // Goes from the item to its style number and from there to the style table. Ask again after
    // each click, since formatting can give an item another style number.
    const RVTextStyle &StyleOfItem(int itemNo) const
    {
        return editor->Style().TextStyles[editor->GetDocument().GetItemStyle(itemNo)];
    }
};

using DialogFormatBar = UiTextsTest;

TEST_F(DialogFormatBar, FontStyleButtonsToggleOnTheSelectionOnly)
{
    // Pointers to the click methods let one loop take the three buttons through the same steps.
    // Each flag is a single bit of the Style field, hence the & in the checks.
    const struct {
        const char *name;
        void (TDialogFormatBar::*click)();
        int flag;
    } cases[] = {
        {"bold", &TDialogFormatBar::BoldClick, fsBold},
        {"italic", &TDialogFormatBar::ItalicClick, fsItalic},
        {"underline", &TDialogFormatBar::UnderlineClick, fsUnderline},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so that a bit set by one button cannot show up in the check
        // of the next.
        BarFixture f;
        (f.bar.*c.click)();
        const RVDocument doc = f.editor->GetDocument();
        // Formatting "one" must split the text into "one" and " two". With a single item, the last
        // item would also be the first, and the two style checks below would contradict each
        // other.
        ASSERT_GE(doc.ItemCount(), 2);
        EXPECT_EQ(doc.GetItemText(0), QStringLiteral("one"));
        EXPECT_TRUE(f.StyleOfItem(0).Style & c.flag);
        EXPECT_FALSE(f.StyleOfItem(doc.ItemCount() - 1).Style & c.flag); // " two" untouched
        // Pressed again on the same text: the bit goes off and the button follows.
        f.editor->SetLinearSelection(0, 3);
        // Brings the buttons in line with the selected text, which now has the style, before the
        // second click has to take it off.
        f.bar.CaretToButtons();
        (f.bar.*c.click)();
        EXPECT_FALSE(f.StyleOfItem(0).Style & c.flag);
    }
}

TEST_F(DialogFormatBar, AlignmentIsExclusiveAndColoursComeFromTheColourDialog)
{
    BarFixture f;
    // The paragraph and the buttons are checked separately, because the format could be right
    // while two buttons stay pressed.
    f.bar.AlignClick(rvaCenter);
    EXPECT_EQ(f.editor->Style().ParaStyles[f.editor->CurParaStyleNo()].Alignment, rvaCenter);
    EXPECT_TRUE(f.bar.btnAlignCenter->isChecked());
    EXPECT_FALSE(f.bar.btnAlignLeft->isChecked());
    f.bar.AlignClick(rvaRight);
    EXPECT_TRUE(f.bar.btnAlignRight->isChecked());
    EXPECT_FALSE(f.bar.btnAlignCenter->isChecked());

    f.editor->SetLinearSelection(0, 3);
    // The answer is queued first, since the colour dialog runs inside TextColorClick and that call
    // returns only after it is closed.
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("QColorDialog"), [](QDialog &d) {
        static_cast<QColorDialog &>(d).setCurrentColor(QColor(255, 0, 0));
        return int(QDialog::Accepted);
    });
    f.bar.TextColorClick();
    EXPECT_EQ(f.StyleOfItem(0).Color, kColorRed);
    // Cancel changes nothing.
    ScriptedAnswerer::Global().ExpectDialog(QStringLiteral("QColorDialog"), [](QDialog &) { return int(QDialog::Rejected); });
    f.editor->SetLinearSelection(0, 3);
    f.bar.TextBackColorClick();
    // The item is already red by now, so the check reads the background colour, the one the
    // cancelled dialog would have set.
    EXPECT_EQ(f.StyleOfItem(0).BackColor, kColorNone);
}

TEST_F(DialogFormatBar, HintsAreTheMainToolbarTexts)
{
    BarFixture f;
    EXPECT_EQ(f.bar.btnBold->toolTip(), LoadStrW(QStringLiteral("IDS_BOLD_HINT")));
    // Two empty strings would pass the comparison above, so the hint must also contain some text.
    EXPECT_FALSE(f.bar.btnBold->toolTip().isEmpty());
    EXPECT_TRUE(f.bar.btnBold->isCheckable());
    // Bold is a state that the button can show; text colour only opens a dialog, so its button
    // never stays pressed.
    EXPECT_FALSE(f.bar.btnTextColor->isCheckable());
}

// Adds to the UI texts what the template dialog reads from the settings: a folder for templates
// and one for shared images, both new for each test.
class TemplateDressingTest : public UiTextsTest {
protected:
    void SetUp() override
    {
        UiTextsTest::SetUp();
        // Both calls come before any template is loaded, because the test below expects the loaded
        // controls to be of their own classes.
        InstallEditorAdaptations();
        RegisterHotImageClass();
        savedIni = kxIni;
        folder = PathOf("Vorlagen");
        images = PathOf("Images");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(images));
        settings.IniFile = PathOf("HelpSettings.ini");
        settings.DirTemplates = folder;
        settings.DirSharedImages = images;
        kxIni = &settings;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: first the settings pointer of this class, then the
        // text tables of the base.
        kxIni = savedIni;
        UiTextsTest::TearDown();
    }

    TIniSettings settings;
    TIniSettings *savedIni = nullptr;
    QString folder, images;
};

TEST_F(TemplateDressingTest, HotImagesAndMarkersAreDressedAfterLoad)
{
    // One plain colour at a size of its own, so the size and a single pixel are enough to tell
    // this file from a placeholder.
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    ASSERT_TRUE(pic.save(images + "/logo.png"));

    Connection db;
    db.Open(PathOf("p.mdb"), OpenMode::Create);
    // The row gives condition 7 the name Beta, a Use of 0 and the colour 255. The checks on the
    // opening marker look for these three values.
    db.ExecuteScript(QStringLiteral("CREATE TABLE Conditions (ID INTEGER PRIMARY KEY, Condition TEXT(255), "
                                    "Use BOOLEAN, Color INTEGER, FontColor INTEGER);"
                                    "INSERT INTO Conditions VALUES (7, 'Beta', 0, 255, 65280);"));
    DataSet conditions(&db);
    conditions.SetCommandText(QStringLiteral("select * from Conditions"));
    conditions.Open();

    // This editor only produces the stored bytes; the dialog reads them back from the template
    // files into its own editors.
    RichViewEdit maker;
    RVDocument doc(maker.StylePtr());
    auto image = std::make_unique<TqvHotImage>();
    image->SetProperty("ImageName", QStringLiteral("logo.png"));
    image->SetProperty("Width", qlonglong(40));
    image->SetProperty("Height", qlonglong(30));
    doc.AddControl(QStringLiteral("logo.png"), std::move(image), 0);
    auto begin = std::make_unique<TCondition>();
    // The caption of a stored marker is the ID of its condition, not a name, and the hint tells
    // whether it opens or closes. ID 7 is found in the table, 99 is not.
    begin->SetProperty("Caption", QStringLiteral("7"));
    begin->SetProperty("Hint", QStringLiteral("IF"));
    doc.AddControl(QStringLiteral("c1"), std::move(begin), -1);
    auto end = std::make_unique<TCondition>();
    end->SetProperty("Caption", QStringLiteral("99")); // no such condition any more
    end->SetProperty("Hint", QStringLiteral("ENDIF"));
    doc.AddControl(QStringLiteral("c2"), std::move(end), -1);
    auto para = std::make_unique<TExpandablePara>();
    para->SetProperty("Caption", QStringLiteral("More"));
    para->SetProperty("Hint", QStringLiteral("BEGIN"));
    doc.AddControl(QStringLiteral("e1"), std::move(para), -1);
    maker.LoadDocument(doc);
    // The non-scrolling part is left empty, so the controls have to turn up in the scrolling
    // editor.
    TemplatePair::Write(folder, "Dressed", QByteArray(), maker.SaveRVF());

    TfrmTemplates f;
    // Set before FormShow, which loads the template and dresses its markers; the names and colours
    // must be available by then.
    f.Conditions = &conditions;
    f.FormShow();
    ASSERT_EQ(f.CurrentName, QStringLiteral("Dressed"));
    TqvHotImage *hot = nullptr;
    TCondition *opening = nullptr, *closing = nullptr;
    TExpandablePara *expandable = nullptr;
    // The controls are found by class instead of by position. A dynamic_cast of a null pointer
    // gives null, so an item without a control changes nothing. The pointers belong to the editor
    // and are only borrowed here.
    for (int i = 0; i < f.rvScroll->ItemCount(); ++i) {
        RVControl *c = f.rvScroll->GetItemControl(i);
        if (auto *h = dynamic_cast<TqvHotImage *>(c))
            hot = h;
        if (auto *m = dynamic_cast<TCondition *>(c))
            (m->IsOpening() ? opening : closing) = m;
        if (auto *e = dynamic_cast<TExpandablePara *>(c))
            expandable = e;
    }
    // Stops the test if one of the four was not found, because the lines below use the pointers
    // directly.
    ASSERT_TRUE(hot && opening && closing && expandable);
    EXPECT_EQ(hot->Picture.size(), QSize(40, 30));
    EXPECT_EQ(hot->Picture.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_TRUE(opening->ElLabel.Caption.endsWith(QStringLiteral(" Beta")));
    // The arrow takes the Color column, 255, not FontColor. It points right on an opening marker
    // and left on a closing one.
    EXPECT_EQ(opening->Arrow.BrushColor, 255);
    EXPECT_EQ(opening->Arrow.Shape, TjvXShape::stFatArrowRight);
    EXPECT_FALSE(opening->imgInclude.Picture.isNull()); // excluded: the exclude picture
    // A lost condition is named by its ID, not by whatever row the dataset stood on.
    EXPECT_TRUE(closing->ElLabel.Caption.endsWith(QStringLiteral(" #99")));
    EXPECT_FALSE(closing->ElLabel.Caption.contains(QStringLiteral("Beta")));
    EXPECT_EQ(closing->Arrow.Shape, TjvXShape::stFatArrowLeft);
    EXPECT_TRUE(expandable->ElLabel.Caption.endsWith(QStringLiteral("#More")));
    EXPECT_EQ(expandable->Arrow.Shape, TjvXShape::stFatArrowRight);
    EXPECT_EQ(expandable->Height(), 18);
    f.rvScroll->SetModified(false);
    f.rvNonscroll->SetModified(false);
}

TEST_F(TemplateDressingTest, ConvertToUnicodeReachesTableCells)
{
    RichViewEdit maker;
    RVStyle &st = maker.Style();
    // A copy of style 0 with Unicode switched off; Add returns its number, which the cell text
    // uses. The table is created on the same style table, so the number is valid inside the cell
    // too.
    RVTextStyle plain = st.TextStyles[0];
    plain.Unicode = false;
    plain.FontName = QStringLiteral("Courier New");
    const int narrow = st.TextStyles.Add(plain);
    RVDocument doc(maker.StylePtr());
    auto table = std::make_unique<RVTable>(1, 1, maker.StylePtr());
    // Each cell has a document of its own, so a conversion that walks only the items of the page
    // would miss this text.
    table->Cell(0, 0)->Doc.AddNL(QStringLiteral("Zelle \u00e4"), narrow, 0);
    doc.AddTable(std::move(table), 0);
    maker.LoadDocument(doc);
    TemplatePair::Write(folder, "Table", QByteArray(), maker.SaveRVF());

    TfrmTemplates f;
    f.FormShow();
    // Queued first, because the message appears while the click method is still running.
    ScriptedAnswerer::Global().ExpectBox(QStringLiteral("Your help text was successfully converted to Unicode."), IDOK);
    f.ConverttoUnicode1Click();
    RVDocument after = f.rvScroll->GetDocument();
    RVTable *t = nullptr;
    // Stops at the first table; for other items the pointer stays null and the search goes on. It
    // points into the document above, which must stay in scope for as long as the cell is read.
    for (int i = 0; i < after.ItemCount() && !t; ++i)
        t = after.GetTable(i);
    ASSERT_NE(t, nullptr);
    const RVDocument &cell = t->Cell(0, 0)->Doc;
    ASSERT_GE(cell.ItemCount(), 1);
    EXPECT_EQ(cell.GetItemText(0), QStringLiteral("Zelle \u00e4"));
    // Looks the number up in the dialog's style table rather than the maker's, since the numbers
    // belong to the editor that holds the document.
    EXPECT_TRUE(f.rvScroll->Style().TextStyles[cell.GetItemStyle(0)].Unicode);
    // The conversion changed the text, so both editors are marked unmodified and the form goes
    // away with no change pending.
    f.rvScroll->SetModified(false);
    f.rvNonscroll->SetModified(false);
}

// The panel and the page are declared before the form and so outlive it, which keeps the form's
// pointer to the panel valid.
TEST(DialogActionsPanel, TheDialogEditorsBecomeTheActionsTarget)
{
    RVAControlPanel panel;
    RichViewEdit page;
    panel.SetDefaultControl(&page);
    TfrmTemplates f;
    f.ActionsPanel = &panel;
    // The panel starts on the page, so each check proves a real switch: first to the scrolling
    // editor, then to the other one. The editor passed in decides the target.
    f.rvScrollEnter(f.rvScroll);
    EXPECT_EQ(panel.DefaultControl(), f.rvScroll);
    f.rvScrollEnter(f.rvNonscroll);
    EXPECT_EQ(panel.DefaultControl(), f.rvNonscroll);
}

} // namespace
