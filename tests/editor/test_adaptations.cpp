// What the program changes in the rich-text editor: control resizing, old anchor buttons,
// the output switches in every RTF and HTML save, the formatting guard, the hand over
// links, horizontal lines, the insert-table action and the ruler.

#include "editor/Condition.h"
#include "editor/qv_EditorAdaptations.h"
#include "editor/qv_EditorSwitches.h"
#include "platform/richtext/RVActions.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "ScriptedAnswerer.h"
#include "QStringPrinter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTextCursor>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::AnswererScope;

namespace {

// Checks the editor's adaptations through its public calls: each test builds a small document on a
// fresh style sheet, loads it or hands it to a writer, and compares the result. SetUp installs the
// adaptations before each test, and TearDown puts the global output switches back, since the
// writers read them from shared state. Tests that meet a message box or dialog script the answer
// beforehand with an AnswererScope.
class Adaptations : public ::testing::Test {
protected:
    void SetUp() override { InstallEditorAdaptations(); }
    void TearDown() override
    {
        // The switches are process-wide, and a failed ASSERT leaves a test early, so they are
        // reset here and not at the end of the tests that set them.
        BO_RTF_WINHELP_LINKS = BO_RTF_BOOKMARK_LINKS = BO_RIGHT_TO_LEFT = false;
        BO_HTML_CONVERT_TO_ANSI = BO_HTML_USE_INT_CHARSET = false;
        S_HTML_CHARSET.clear();
    }
    // Every call makes a new sheet, so a test may change its styles without touching another test.
    std::shared_ptr<RVStyle> Sheet() { return std::make_shared<RVStyle>(RVStyle::MakeScrollSheet()); }
};

TEST_F(Adaptations, ResizeToThePresentSizeRecordsNothingAnyOtherMarksThePage)
{
    RichViewEdit ed;
    RVDocument doc(Sheet());
    doc.AddNL(QStringLiteral("a"), 0, 0);
    doc.AddControl(QStringLiteral("Condition"), std::make_unique<TCondition>(), 0);
    // A plain RVControl that carries just the class name and the properties of a hot image.
    auto image = std::make_unique<RVControl>(QStringLiteral("TqvHotImage"));
    image->SetProperty(QStringLiteral("Width"), qlonglong(40));
    image->SetProperty(QStringLiteral("Height"), qlonglong(30));
    doc.AddControl(QString(), std::move(image), 0);
    ed.LoadDocument(doc);
    bool modified = false;
    RVControl *docked = nullptr;
    // The two callbacks stand in for the main window: one records that the page was marked as
    // modified, the other which image was passed on for docking.
    ed.OnControlResized = [&](RVEditorBase &e, int itemNo, RVControl *c) {
        AfterControlResized(e, itemNo, c, [&] { modified = true; }, [&](RVControl *img, RVEditorBase &) { docked = img; });
    };
    const QSize present = ed.GetItemControl(1)->Size();
    const int steps = ed.document()->availableUndoSteps();
    // Asking for the size the control already has returns false, adds no undo step and leaves the
    // page unmarked.
    EXPECT_FALSE(ed.ResizeControl(1, present.width(), present.height()));
    EXPECT_EQ(ed.document()->availableUndoSteps(), steps);
    EXPECT_FALSE(modified);

    EXPECT_TRUE(ed.ResizeControl(1, present.width() + 5, 18)) << "a marker is no hot image, and still marks the page";
    EXPECT_TRUE(modified);
    EXPECT_EQ(ed.document()->availableUndoSteps(), steps + 1);
    EXPECT_EQ(docked, nullptr);

    modified = false;
    // From 40 by 30 to 80 by 60 is a real change on an image, so this time the docking callback
    // gets it, and HelpContext becomes 1 as the lasting sign of a manual resize.
    EXPECT_TRUE(ed.ResizeControl(2, 80, 60));
    EXPECT_TRUE(modified);
    EXPECT_EQ(docked, ed.GetItemControl(2));
    EXPECT_EQ(ed.GetItemControl(2)->IntProp(QStringLiteral("HelpContext")), 1) << "the author's resize is remembered";
}

TEST_F(Adaptations, OldAnchorButtonLoadsAsToolButtonHintedWithItsCaption)
{
    // The anchor name is the first word, without leading blanks or # signs. With an empty hint it
    // comes from the caption, which is then cut to it as well: "  Intro_1 more" gives Intro_1
    // twice. With a hint, "##Sec2 x" gives Sec2 and the caption "Cap" stays.
    const struct {
        const char *hint, *caption, *wantHint, *wantCaption;
    } cases[] = {
        {"", "  Intro_1 more", "Intro_1", "Intro_1"},
        {"##Sec2 x", "Cap", "Sec2", "Cap"},
    };
    for (const auto &c : cases) {
        RVDocument doc(Sheet());
        auto old = std::make_unique<RVControl>(QStringLiteral("TElGraphicButton"));
        old->SetProperty(QStringLiteral("Hint"), QLatin1String(c.hint));
        old->SetProperty(QStringLiteral("Caption"), QLatin1String(c.caption));
        doc.AddControl(QStringLiteral("Anchor"), std::move(old), 0);
        // The document is saved with the old class name still in it, so the conversion has to
        // happen while the editor reads the stream.
        const QByteArray stream = RVStream::SaveRVF(doc);
        RichViewEdit ed;
        ed.LoadRVF(stream);
        RVControl *b = ed.GetItemControl(0);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->ClassName(), QStringLiteral("TRzToolButton")) << c.caption;
        EXPECT_EQ(b->IntProp(QStringLiteral("ImageIndex")), 143);
        EXPECT_EQ(b->Size(), QSize(25, 25));
        EXPECT_EQ(b->StringProp(QStringLiteral("Hint")), QLatin1String(c.wantHint));
        EXPECT_EQ(b->StringProp(QStringLiteral("Caption")), QLatin1String(c.wantCaption));
        // Inserting the same stream (as a paste does) converts it too.
        ed.Clear();
        ASSERT_TRUE(ed.InsertRVFFromStream(stream));
        ASSERT_TRUE(ed.GetItemControl(0));
        EXPECT_EQ(ed.GetItemControl(0)->ClassName(), QStringLiteral("TRzToolButton"));
    }
}

// Builds "see there" with the second word in text style 4, a link style of the sheet, and the
// target in the item's tag, from where the writers take it.
RVDocument LinkDocument(std::shared_ptr<RVStyle> sheet, const QString &target)
{
    RVDocument doc(std::move(sheet));
    doc.AddNL(QStringLiteral("see "), 0, 0);
    RVItem link = RVItem::MakeText(QStringLiteral("there"), 4, 0, false);
    link.Tag = target;
    doc.AddItem(std::move(link));
    return doc;
}

TEST_F(Adaptations, RtfHyperlinksFollowTheSwitchesInEverySave)
{
    BO_RTF_WINHELP_LINKS = true;
    const QByteArray local = RVRtfWriter::SaveRTFToBytes(LinkDocument(Sheet(), QStringLiteral("#sec")));
    EXPECT_TRUE(local.contains("{\\uldb ")) << local.constData();
    // The tag follows the link text directly, with no separator or escaping.
    EXPECT_TRUE(local.contains("there#sec")) << "the target goes out unchanged";
    EXPECT_FALSE(local.contains("HYPERLINK"));
    EXPECT_FALSE(local.contains("\\\\l"));
    const QByteArray popup = RVRtfWriter::SaveRTFToBytes(LinkDocument(Sheet(), QStringLiteral("}{\\ul\\v pop}")));
    EXPECT_TRUE(popup.contains("{\\ul ")) << popup.constData();
    EXPECT_FALSE(popup.contains("{\\uldb "));

    BO_RTF_WINHELP_LINKS = false;
    BO_RTF_BOOKMARK_LINKS = true;
    const QByteArray bookmark = RVRtfWriter::SaveRTFToBytes(LinkDocument(Sheet(), QStringLiteral("sec")));
    // RTF doubles a literal backslash, so the field switch \l appears as two backslashes and an l.
    // The group after the instruction starts straight with \cf here, whereas the plain link below
    // has \fldrslt.
    EXPECT_TRUE(bookmark.contains("HYPERLINK \\\\l \"sec\"}{\\cf")) << bookmark.constData();
    BO_RTF_BOOKMARK_LINKS = false;
    const QByteArray plain = RVRtfWriter::SaveRTFToBytes(LinkDocument(Sheet(), QStringLiteral("http://x/")));
    EXPECT_TRUE(plain.contains("HYPERLINK \"http://x/\"}{\\fldrslt ")) << plain.constData();
}

TEST_F(Adaptations, HtmlTextAndListIndentsFollowTheSwitches)
{
    auto sheet = Sheet();
    RVListStyle list;
    RVListLevel level;
    // The padding is the left indent less the marker indent, 30 - 10 = 20 pixels, and the margin
    // is the marker indent, 10. Right-to-left output moves both to the right side and adds a text
    // indent of -20.
    level.MarkerIndent = 10;
    level.LeftIndent = 30;
    list.Levels.push_back(level);
    const int listNo = sheet->ListStyles.Add(list);
    sheet->TextStyles[11].Charset = 204;
    RVDocument doc(sheet);
    doc.AddListMarker(listNo, 0, 1, 0);
    doc.AddItem(RVItem::MakeText(QStringLiteral("Ж  é"), 11, 0, false));
    RVHtmlSaveOptions ansi;
    ansi.SaveOptions = 0;

    BO_RIGHT_TO_LEFT = true;
    const QByteArray rtl = RVHtmlWriter::SaveHTMLToBytes(doc, QString(), ansi, true);
    EXPECT_TRUE(rtl.contains("text-indent: -20px; padding-right: 20px; margin-right: 10px;")) << rtl.constData();
    BO_RIGHT_TO_LEFT = false;
    EXPECT_TRUE(RVHtmlWriter::SaveHTMLToBytes(doc, QString(), ansi, true).contains("padding-left: 20px; margin-left: 10px;"));

    // Without conversion, characters beyond ASCII become numeric references: Ж is 1046 and é is
    // 233. Of two blanks in a row the first turns into &nbsp; so that a browser keeps both.
    const QByteArray refs = RVHtmlWriter::SaveHTMLToBytes(doc, QString(), ansi, true);
    EXPECT_TRUE(refs.contains("&#1046;&nbsp; &#233;")) << refs.constData();
    // Charset 204 is the Russian one, with code page 1251, where Ж is the single byte C6.
    BO_HTML_CONVERT_TO_ANSI = true;
    const QByteArray converted = RVHtmlWriter::SaveHTMLToBytes(doc, QString(), ansi, true);
    EXPECT_TRUE(converted.contains("\xc6&nbsp; ")) << "two blanks, the text in its charset's code page";
    // A charset description that is no entry of the table: the style's charset decides.
    BO_HTML_USE_INT_CHARSET = true;
    S_HTML_CHARSET = QStringLiteral("1253 Greek");
    EXPECT_TRUE(RVHtmlWriter::SaveHTMLToBytes(doc, QString(), ansi, true).contains("\xc6&nbsp; "));
    // This description does match an entry, so the Greek code page overrides the style's charset;
    // it has no Ж, and the byte C6 no longer appears in its place.
    S_HTML_CHARSET = QStringLiteral("1253 ANSI - Greek");
    EXPECT_FALSE(RVHtmlWriter::SaveHTMLToBytes(doc, QString(), ansi, true).contains("\xc6&nbsp; "));
}

TEST_F(Adaptations, FailedRestylingShowsTheMessageInsteadOfEscaping)
{
    AnswererScope answerer;
    // The box must be scripted before the failing call, because it opens from inside
    // ApplyStyleConversion.
    answerer->ExpectBox(QStringLiteral("The formatting change failed. This can happen if the Style you have applied is not "
                                       "unique. Please restart Quorvane then go to the Style Gallery and ensure all Styles "
                                       "are unique."),
                        IDOK);
    RichViewEdit ed;
    RVDocument doc(Sheet());
    doc.AddNL(QStringLiteral("Some text"), 0, 0);
    ed.LoadDocument(doc);
    ed.SelectAll();
    // Throws from within the conversion, as a clash of styles would. The guard has to catch it,
    // show the message and leave the text as it was.
    ed.OnStyleConversion = [](RVEditorBase &, int, int &, int) { throw std::runtime_error("two styles alike"); };
    EXPECT_NO_THROW(ed.ApplyStyleConversion(1));
    EXPECT_EQ(ed.GetItemText(0), QStringLiteral("Some text"));
}

TEST_F(Adaptations, LinkTextShowsItsStylesCursorWithoutAMouseMoveHandler)
{
    auto sheet = Sheet();
    sheet->TextStyles[5].JumpCursor = -3; // the cross
    RichViewEdit ed;
    ed.resize(400, 200);
    ed.show();
    RVDocument doc(sheet);
    doc.AddNL(QStringLiteral("plain words "), 0, 0);
    doc.AddItem(RVItem::MakeText(QStringLiteral("linkedtext"), 4, 0, false));
    doc.AddItem(RVItem::MakeText(QStringLiteral(" crosslinked"), 5, 0, false));
    ed.LoadDocument(doc);
    // With a handler set, that handler could be what picks the cursor; this makes sure the editor
    // does it alone.
    ASSERT_FALSE(ed.OnRVMouseMove);
    auto cursorOver = [&](int pos) {
        QTextCursor c(ed.document());
        c.setPosition(pos);
        // The caret rectangle is a thin line between two characters, so 3 pixels to the right puts
        // the pointer on the one that follows.
        const QPoint p = ed.cursorRect(c).center() + QPoint(3, 0);
        QMouseEvent move(QEvent::MouseMove, QPointF(p), ed.viewport()->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent delivers at once, so the new cursor shape can be read in the next statement.
        QApplication::sendEvent(ed.viewport(), &move);
        return ed.viewport()->cursor().shape();
    };
    // The texts are 12, 10 and 12 characters long: 3 is in the plain words, 15 in the link at 12
    // to 21, and 26 in the one that starts at 22.
    EXPECT_EQ(cursorOver(3), Qt::IBeamCursor);
    EXPECT_EQ(cursorOver(15), Qt::PointingHandCursor);
    EXPECT_EQ(cursorOver(26), Qt::CrossCursor);
}

TEST_F(Adaptations, HorizontalLineLookAndTagChangeAsOneStep)
{
    RichViewEdit ed;
    RVDocument doc(Sheet());
    doc.AddNL(QStringLiteral("above"), 0, 0);
    doc.AddBreak(0, RVBreakInfo{2, 0x0000FF, 0});
    ed.LoadDocument(doc);
    RVBreakInfo info;
    QString tag;
    // Item 0 is text, so the call reports false; for the same reason SetBreakInfoEd throws on it
    // at the end.
    EXPECT_FALSE(ed.GetBreakInfo(0, info, tag));
    ASSERT_TRUE(ed.GetBreakInfo(1, info, tag));
    EXPECT_EQ(info.Width, 2);
    const int steps = ed.document()->availableUndoSteps();
    ASSERT_TRUE(ed.SetBreakInfoEd(1, RVBreakInfo{5, 0x00FF00, 1}, QStringLiteral("line-tag")));
    // Look and tag change together in a single undo step, so one Undo brings back both.
    EXPECT_EQ(ed.document()->availableUndoSteps(), steps + 1);
    ASSERT_TRUE(ed.GetBreakInfo(1, info, tag));
    EXPECT_EQ(info, (RVBreakInfo{5, 0x00FF00, 1}));
    EXPECT_EQ(tag, QStringLiteral("line-tag"));
    EXPECT_EQ(ed.GetDocument().GetItem(1).Break, (RVBreakInfo{5, 0x00FF00, 1}));
    ed.Undo();
    ASSERT_TRUE(ed.GetBreakInfo(1, info, tag));
    EXPECT_EQ(info, (RVBreakInfo{2, 0x0000FF, 0}));
    EXPECT_EQ(tag, QString());
    EXPECT_THROW(ed.SetBreakInfoEd(0, RVBreakInfo{}, QString()), std::exception);
}

TEST_F(Adaptations, InsertTableActionAsksAndInsertsIntoThePanelsEditor)
{
    AnswererScope answerer;
    RichViewEdit ed;
    RVDocument doc(Sheet());
    doc.AddNL(QStringLiteral("x"), 0, 0);
    ed.LoadDocument(doc);
    RVAControlPanel panel;
    // The action has no editor of its own and finds its target through the panel.
    panel.SetDefaultControl(&ed);
    RVActionInsertTable action(&panel);
    // The cast in the answer relies on the class name expected here.
    answerer->ExpectDialog(QStringLiteral("TRVInsertTableForm"), [](QDialog &d) {
        auto &f = static_cast<TRVInsertTableForm &>(d);
        f.seRows->setValue(3);
        f.seColumns->setValue(4);
        return int(mrOk);
    });
    ASSERT_TRUE(action.Execute());
    const RVDocument now = ed.GetDocument();
    // The tables are counted over the whole document, since the insertion may shift or split the
    // items around the caret.
    int tables = 0;
    for (int i = 0; i < now.ItemCount(); ++i)
        if (now.GetItem(i).StyleNo == rvsTable) {
            ++tables;
            EXPECT_EQ(now.GetItem(i).Table->RowCount(), 3);
            EXPECT_EQ(now.GetItem(i).Table->ColCount(), 4);
        }
    EXPECT_EQ(tables, 1);
    answerer->ExpectDialog(QStringLiteral("TRVInsertTableForm"), [](QDialog &) { return int(mrCancel); });
    // A cancelled dialog makes Execute return false.
    EXPECT_FALSE(action.Execute());
}

TEST_F(Adaptations, RulerShowsTheIndentsOfTheParagraphAtTheCaret)
{
    RichViewEdit ed;
    RVDocument doc(Sheet());
    doc.AddNL(QStringLiteral("plain"), 0, 0);
    doc.AddNL(QStringLiteral("indented"), 0, 1);
    ed.LoadDocument(doc);
    RVRuler ruler;
    ruler.SetEditor(&ed);
    // The indented paragraph comes first, so the 0 read afterwards shows that the ruler followed
    // the caret back and is not just its starting value.
    ed.SetCaret(1, 2);
    EXPECT_EQ(ruler.LeftIndent(), 24);
    ed.SetCaret(0, 1);
    EXPECT_EQ(ruler.LeftIndent(), 0);
}

} // namespace
