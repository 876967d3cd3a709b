// The objects page documents hold: what they store, how they load back, and how readers
// tell opening from closing markers.

#include "editor/Condition.h"
#include "editor/ExpandablePara.h"
#include "editor/qv_EditorAdaptations.h"
#include "editor/qv_EditorCommands.h"
#include "editor/zelButton.h"
#include "editor/zelButtonPanel.h"
#include "common/qv_UITexts.h"
#include "platform/richtext/RVStream.h"
#include "QStringPrinter.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// A document with one control, saved and read back through the document stream.
std::unique_ptr<RVControl> RoundTrip(std::unique_ptr<RVControl> control, const QString &itemName)
{
    // Two documents with separate style objects are used, so whatever the returned control holds
    // came through the saved bytes and not through a shared pointer.
    auto style = std::make_shared<RVStyle>(RVStyle::MakeDefault());
    RVDocument doc(style);
    doc.AddControl(itemName, std::move(control), 0);
    const QByteArray stream = RVStream::SaveRVF(doc);
    RVDocument back(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
    RVStream::LoadRVF(stream, back);
    // The ASSERT macros return without a value, which a function with a result cannot do, so these
    // checks are EXPECT.
    EXPECT_EQ(back.ItemCount(), 1);
    EXPECT_EQ(back.GetItem(0).Text, itemName);
    // The loaded control belongs to a document that ends with this function, so the caller gets a
    // clone of its own.
    return back.GetItem(0).Control->Clone();
}

class PageObjects : public ::testing::Test {
protected:
    // This runs before each test of the fixture, so it is called several times in one process and
    // has to bear that.
    void SetUp() override { InstallEditorAdaptations(); }
};

TEST_F(PageObjects, ConditionMarkerStoresItsIdAndHintAndLoadsBackUndressed)
{
    // The false is the Use flag. It decides which of the two pictures handed to MakeBeginIfMarker
    // the marker shows.
    TConditionRow beta{7, QStringLiteral("Beta"), false, 0x00FF00, 0x000080};
    auto marker = MakeBeginIfMarker(beta, QStringLiteral("IF"), 0xFFFFFF, ConditionIncludePicture(), ConditionExcludePicture());
    EXPECT_EQ(marker->ElLabel.Caption, QStringLiteral("IF Beta"));
    EXPECT_EQ(marker->imgInclude.Picture, ConditionExcludePicture()) << "Use off shows the exclude picture";
    // The width follows the caption: the label's own width plus a fixed 23.
    EXPECT_EQ(marker->Width(), marker->ElLabel.Width() + 17 + 6);

    // The move leaves marker null, so what concerns the dressed marker has to be checked before
    // this step.
    auto loaded = RoundTrip(std::move(marker), QStringLiteral("Condition"));
    auto *c = dynamic_cast<TCondition *>(loaded.get());
    ASSERT_TRUE(c) << "the registered class is built on load";
    // The control's own Caption holds the condition's id as text, 7, and its Hint holds the word
    // IF. The name Beta stands in the label alone, which is why it must be absent from the saved
    // body.
    EXPECT_EQ(c->Caption(), QStringLiteral("7"));
    EXPECT_EQ(c->Hint(), QStringLiteral("IF"));
    EXPECT_EQ(c->Height(), 18);
    EXPECT_EQ(c->StringProp(QStringLiteral("BevelOuter")), QStringLiteral("bvNone"));
    // The children are not stored: the label is the constructor's until the page is dressed.
    EXPECT_EQ(c->ElLabel.Caption, QStringLiteral("Test"));
    EXPECT_TRUE(c->imgInclude.Picture.isNull());
    EXPECT_FALSE(c->SaveBody().contains("Beta"));
}

// IsOpening goes by the hint, compared whole and with letter case: "If" fails, and so do the empty
// hint and "END IF", although that contains IF. Each hint is judged after a round trip, so its
// storage is tested too.
TEST_F(PageObjects, OnlyExactlyIfOpensACondition)
{
    const struct {
        const char *hint;
        bool opening;
    } cases[] = {{"IF", true}, {"If", false}, {"SI", false}, {"END IF", false}, {"ENDIF", false}, {"", false}};
    for (const auto &c : cases) {
        TCondition m;
        m.SetHint(QLatin1String(c.hint));
        auto back = RoundTrip(m.Clone(), QStringLiteral("Condition"));
        EXPECT_EQ(dynamic_cast<TCondition &>(*back).IsOpening(), c.opening) << c.hint;
    }
}

TEST_F(PageObjects, ExpandableParaMarkersAndBeginWordsOfAnyLanguage)
{
    // The label is the given text, then "#" and the id. A closing marker puts ".  " in front, and
    // its arrow points left instead of right.
    auto start = MakeExpandableParaMarker(12, true, QStringLiteral("BEGIN ExpandableParagraph"), QStringLiteral("BEGIN"));
    EXPECT_EQ(start->ElLabel.Caption, QStringLiteral("BEGIN ExpandableParagraph#12"));
    EXPECT_EQ(start->Arrow.Shape, TjvXShape::stFatArrowRight);
    auto end = MakeExpandableParaMarker(12, false, QStringLiteral("END ExpandableParagraph"), QStringLiteral("END"));
    EXPECT_EQ(end->ElLabel.Caption, QStringLiteral(".  END ExpandableParagraph#12"));
    EXPECT_EQ(end->Arrow.Shape, TjvXShape::stFatArrowLeft);
    // Unlike a condition, which knows one opening word, a paragraph marker counts as a start with
    // any of these four.
    for (const char *word : {"BEGIN", "DEBUT", "ZACZNIJ", "KEZDET"}) {
        TExpandablePara m;
        m.SetHint(QLatin1String(word));
        EXPECT_TRUE(dynamic_cast<TExpandablePara &>(*RoundTrip(m.Clone(), QStringLiteral("ExpandablePara"))).IsStart()) << word;
    }
    auto back = RoundTrip(std::move(end), QStringLiteral("ExpandablePara"));
    EXPECT_FALSE(dynamic_cast<TExpandablePara &>(*back).IsStart());
    // The stored Caption is the bare id, without the "#" the label shows.
    EXPECT_EQ(back->StringProp(QStringLiteral("Caption")), QStringLiteral("12"));
}

TEST_F(PageObjects, ControlObjectKeepsEmptyMacroCommandAndButtonValues)
{
    // Macro, CommandValue and ButtonValue are deliberately not set here, so the checks below see
    // what the constructor gave them, carried through the stream.
    auto panel = std::make_unique<TzelButtonPanel>();
    panel->SetProperty(QStringLiteral("HHType"), QStringLiteral("ShortCut"));
    panel->SetLines({QStringLiteral("<OBJECT>"), QStringLiteral("</OBJECT>")});
    panel->SetProperty(QStringLiteral("Font.Color"), qlonglong(0xFFFFFF));
    panel->SetProperty(QStringLiteral("BevelInner"), QStringLiteral("bvRaised"));
    auto back = RoundTrip(std::move(panel), QStringLiteral("ShortCut"));
    auto &p = dynamic_cast<TzelButtonPanel &>(*back);
    for (const char *name : {"Macro", "CommandValue", "ButtonValue"}) {
        // An empty string by itself would not show that the property is there, so its presence is
        // checked as well.
        EXPECT_TRUE(p.HasProperty(QLatin1String(name))) << name;
        EXPECT_EQ(p.StringProp(QLatin1String(name)), QString()) << name;
    }
    EXPECT_EQ(p.HHType(), QStringLiteral("ShortCut"));
    EXPECT_EQ(p.Lines(), (QStringList{QStringLiteral("<OBJECT>"), QStringLiteral("</OBJECT>")}));
    EXPECT_EQ(p.IntProp(QStringLiteral("Font.Color")), 0xFFFFFF);
    EXPECT_EQ(p.StringProp(QStringLiteral("BevelInner")), QStringLiteral("bvRaised"));
    // Stored even though empty: a reader of the stored names finds all five.
    RVControl bag(QStringLiteral("TzelButtonPanel"));
    // A plain RVControl is loaded instead of a second TzelButtonPanel, whose constructor could
    // supply the names itself. What the bag lists therefore came from the saved body.
    bag.LoadBody(p.SaveBody());
    for (const char *name : {"Macro", "HHType", "CommandValue", "ButtonValue", "Lines"})
        EXPECT_TRUE(bag.PropertyNames().contains(QLatin1String(name))) << name;
}

TEST_F(PageObjects, MacroButtonKeepsItsMacro)
{
    auto b = std::make_unique<TzelButton>();
    b->SetProperty(QStringLiteral("Caption"), QStringLiteral("Run"));
    // The macro mixes a backquote, apostrophes, a comma and parentheses, which have to come back
    // from the stream unchanged.
    b->SetProperty(QStringLiteral("Macro"), QStringLiteral("JI(`a.hlp',`x')"));
    auto back = RoundTrip(std::move(b), QStringLiteral("Run"));
    EXPECT_EQ(dynamic_cast<TzelButton &>(*back).Macro(), QStringLiteral("JI(`a.hlp',`x')"));
}

} // namespace
