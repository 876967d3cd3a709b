// The main window's variable, control-object, style-box, paragraph and style-cascade
// commands, on a project made from the template.

#include "common/qv_GetResponse.h"
#include "common/qv_SectionText.h"
#include "data/qv_dm.h"
#include "dialogs/qv_EditLink.h"
#include "dialogs/qv_InsertVariable.h"
#include "dialogs/qv_StyleGallery.h"
#include "dialogs/qv_TagEditor.h"
#include "dialogs/qv_Templates.h"
#include "mainwindow/qv_CommandForms.h"
#include "tools/qv_StylesCascadeChanges.h"
#include "editor/zelButtonPanel.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_RestorePoints.h"
#include "platform/richtext/RVStream.h"
#include "platform/system/Paths.h"
#include "platform/tree/VirtualTree.h"
#include "platform/zip/Zip.h"
#include "EditorCommandsFixture.h"
#include "LogCapture.h"
#include "ScriptedAnswerer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>

namespace qv {
// The cascade tests call this directly instead of going through the gallery command, so the state
// it works from (old masters, changed StyleIDs, reopened style table) has to be set up first;
// Prepared() does that.
void RunStyleCascade(TfrmMain &f);
}

using namespace qv;
using qv::test::AnswererScope;
using qv::test::EditorCommandsTest;

namespace {

// Queues the answer for the variable dialog and returns at once, so it has to be called before the
// command that opens the dialog. The text is captured by value because the handler runs after this
// function has returned.
void ChooseVariable(AnswererScope &answerer, const QString &text)
{
    answerer->ExpectDialog(QStringLiteral("TfrmInsertVariable"), [text](QDialog &d) {
        dynamic_cast<TfrmInsertVariable &>(d).ChosenVariable = text;
        return int(mrOk);
    });
}

// Answers the tag editor with the lines (none: Cancel).
void AnswerTagEditor(AnswererScope &answerer, const QStringList &lines, QString *caption = nullptr)
{
    // The handler holds its own copy of the lines but only a pointer to the caption, so the
    // caller's variable must still exist when the dialog opens.
    answerer->ExpectDialog(QStringLiteral("frmTagEditor"), [lines, caption](QDialog &d) {
        if (caption)
            *caption = d.windowTitle();
        // The caption is taken before this test, so it is filled in for a cancelled dialog too.
        if (lines.isEmpty())
            return int(mrCancel);
        dynamic_cast<TfrmTagEditor &>(d).mHTML->setPlainText(lines.join(QLatin1Char('\n')));
        return int(mrOk);
    });
}

// Answers the name prompt with the text (a null text: Cancel); *shown gets the text it showed.
void AnswerName(AnswererScope &answerer, const QString &text, QString *shown = nullptr)
{
    answerer->ExpectDialog(QStringLiteral("frmGetResponse"), [text, shown](QDialog &d) {
        auto &prompt = dynamic_cast<TfrmGetResponse &>(d);
        if (shown)
            *shown = prompt.editText->text();
        // isVisibleTo asks whether the button would show if the prompt did, so the check does not
        // depend on the prompt being on screen.
        EXPECT_FALSE(prompt.btnHelp->isVisibleTo(&prompt));
        // The test is for null, not for empty: an empty but non-null text goes on to OK with an
        // empty field, which callers use as a case separate from Cancel.
        if (text.isNull())
            return int(mrCancel);
        prompt.editText->setText(text);
        return int(mrOk);
    });
}

// Finds the one control object among the editor's items, and optionally its item text. With none
// it returns null, so callers assert on the pointer before using it; with several it returns the
// last.
TzelButtonPanel *OnlyPanel(RichViewEdit &ed, QString *itemName = nullptr)
{
    TzelButtonPanel *found = nullptr;
    int count = 0;
    for (int i = 0; i < ed.ItemCount(); ++i)
        if (auto *p = dynamic_cast<TzelButtonPanel *>(ed.GetItemControl(i))) {
            found = p;
            ++count;
            if (itemName)
                *itemName = ed.GetItemText(i);
        }
    // An EXPECT because a fatal ASSERT can't be used in a function that returns a value; the
    // caller has to stop the test itself.
    EXPECT_EQ(count, 1);
    return found;
}

// A text style of the editor's sheet equal to the master style with the StyleID.
int AddMasterCopy(TfrmMain &f, RichViewEdit &ed, const char *id)
{
    // The master sheet names its styles by StyleID written as text, so Heading is looked up as "1"
    // and not by its display name.
    const int m = f.rvsMaster.TextStyleByName(QLatin1String(id));
    EXPECT_GE(m, 0) << id;
    // The returned index is valid for this editor's sheet, so documents that use it must be built
    // on the same sheet.
    return ed.Style().TextStyles.Add(f.rvsMaster.TextStyles[m]);
}

} // namespace

TEST_F(EditorCommandsTest, InsertedVariablesGetAStyleOfTheirOwn)
{
    // The third case repeats the first, to show that an equal style left by the earlier insertion
    // is not used again.
    struct Case {
        const char *text;
        bool projectLook;
    } cases[] = {{"[$TITLE]", false}, {"[$NEXT_TOPIC_HINT]", true}, {"[$TITLE]", false}};
    TfrmMain &f = Ready();
    AnswererScope answerer;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        f.rvScroll->Clear();
        // Taken after Clear and before the command. Styles are appended, so this count is also the
        // index the new style will get: with 5 styles before, it is number 5.
        const int before = f.rvScroll->Style().TextStyles.Count();
        ChooseVariable(answerer, QLatin1String(c.text));
        f.mnuInsertVariableClick();
        RVStyle &sheet = f.rvScroll->Style();
        ASSERT_EQ(sheet.TextStyles.Count(), before + 1) << "one style per insertion, also when an equal one exists";
        const RVTextStyle &s = sheet.TextStyles[before];
        EXPECT_EQ(s.FontName, QStringLiteral("Arial"));
        EXPECT_EQ(s.Size, 10);
        EXPECT_TRUE(s.Unicode);
        EXPECT_EQ(s.Protection != 0, c.projectLook);
        EXPECT_EQ(s.Color, c.projectLook ? 16711680 : RVTextStyle().Color);
        // The command leaves two items: the variable in its new style, then a space in style 0.
        ASSERT_EQ(f.rvScroll->ItemCount(), 2);
        EXPECT_EQ(f.rvScroll->GetItemText(0), QLatin1String(c.text));
        EXPECT_EQ(f.rvScroll->GetItemStyle(0), before);
        EXPECT_EQ(f.rvScroll->GetItemText(1), QStringLiteral(" "));
        EXPECT_EQ(f.rvScroll->GetItemStyle(1), 0);
        EXPECT_TRUE(f.BO_RV_MODIFIED);
        if (c.projectLook) {
            // Offset 3 lies inside the variable's text, after "[$N", so the letter would have to
            // go into the middle of the protected item.
            f.rvScroll->SetCaret(0, 3);
            EXPECT_FALSE(f.rvScroll->InsertText(QStringLiteral("x"))) << "typing into a project variable is refused";
            EXPECT_EQ(f.rvScroll->GetItemText(0), QLatin1String(c.text));
        }
    }

    // On the translations page only the help-text tab takes a variable.
    f.pcMain->setCurrentWidget(f.tsTranslations);
    // This is a tab other than the help text. The dialog is still answered with OK and a variable,
    // yet neither an item nor a style may appear in the translation editor.
    f.pcTranslations->setCurrentWidget(f.tsTrStrings);
    f.rvTrScroll->Clear();
    const int trStyles = f.rvTrScroll->Style().TextStyles.Count();
    ChooseVariable(answerer, QStringLiteral("[$TODAY]"));
    f.mnuInsertVariableClick();
    EXPECT_EQ(f.rvTrScroll->ItemCount(), 0);
    EXPECT_EQ(f.rvTrScroll->Style().TextStyles.Count(), trStyles);
    answerer->VerifyAllUsed();
}

TEST_F(EditorCommandsTest, ControlObjectsTakeTheirKindsLook)
{
    TfrmMain &f = Ready();
    AnswererScope answerer;
    // The object must hand these lines back unchanged, which the Lines() check below compares.
    const QStringList lines = {QStringLiteral("<OBJECT id=hhctrl>"), QStringLiteral("</OBJECT>")};
    QString caption;
    AnswerTagEditor(answerer, lines, &caption);
    f.mnuHHShortCutClick();
    EXPECT_EQ(caption, QStringLiteral("Short Cut"));
    QString itemName;
    TzelButtonPanel *p = OnlyPanel(*f.rvScroll, &itemName);
    ASSERT_TRUE(p);
    EXPECT_EQ(itemName, QStringLiteral("ShortCut"));
    EXPECT_EQ(p->HHType(), QStringLiteral("ShortCut"));
    EXPECT_EQ(p->Caption(), QStringLiteral("Short Cut"));
    EXPECT_EQ(p->Width(), 60);
    EXPECT_EQ(p->Height(), 18);
    EXPECT_EQ(p->Color(), 0x0000FF);
    EXPECT_EQ(p->Property(QStringLiteral("Font.Color")).toLongLong(), 0xFFFFFF);
    EXPECT_EQ(p->StringProp(QStringLiteral("BevelInner")), QStringLiteral("bvRaised"));
    EXPECT_EQ(p->StringProp(QStringLiteral("BevelOuter")), QStringLiteral("bvLowered"));
    EXPECT_EQ(p->Lines(), lines);
    EXPECT_TRUE(f.BO_RV_MODIFIED);

    // Cancelling the tag editor inserts nothing.
    f.rvScroll->Clear();
    // An empty list makes the helper answer Cancel.
    AnswerTagEditor(answerer, {});
    f.mnuHHRelatedTopicsClick();
    EXPECT_EQ(f.rvScroll->ItemCount(), 0);

    // The training card is "TCard" whatever the UI language; the caption of the other kinds
    // is taken from the language of the moment.
    ASSERT_TRUE(LoadUILanguage(QStringLiteral("German")));
    AnswerTagEditor(answerer, lines);
    f.mnuHHTCardClick();
    p = OnlyPanel(*f.rvScroll);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Caption(), QStringLiteral("TCard"));
    EXPECT_EQ(p->Width(), 40);
    EXPECT_EQ(p->Color(), 0x808000);
    // The previous object has to go first, since OnlyPanel expects exactly one in the editor.
    f.rvScroll->Clear();
    AnswerTagEditor(answerer, lines);
    f.mnuHHCloseWindowClick();
    p = OnlyPanel(*f.rvScroll);
    ASSERT_TRUE(p);
    // The expected caption comes from a lookup in the language loaded above, with the English text
    // as fallback, so no translation is written into the test.
    EXPECT_EQ(p->Caption(), LoadStrWDef(QStringLiteral("IDS_CLOSE_WINDOW"), QStringLiteral("Close Window")));
    // This kind is sized from its caption, label width plus 12, so a label of 70 gives 82. The
    // short cut and the training card were checked against fixed widths.
    EXPECT_EQ(p->Width(), QVGetLabelWidth(p->Caption()) + 12);
    answerer->VerifyAllUsed();
}

TEST_F(EditorCommandsTest, TheTagEditorGetsTheProjectsWindowsPickerAndExtraFiles)
{
    TfrmMain &f = Ready();
    AnswererScope answerer;
    // The checks run inside the handler, so without this flag a dialog that did not open would let
    // them be skipped unnoticed.
    bool asked = false;
    // Capturing by reference is fine here because the handler runs during the click below, while
    // the locals still exist.
    answerer->ExpectDialog(QStringLiteral("frmTagEditor"), [&](QDialog &d) {
        auto &dlg = dynamic_cast<TfrmTagEditor &>(d);
        asked = true;
        EXPECT_EQ(dlg.WindowNames, LinkDialogHost().WindowNames());
        EXPECT_TRUE(bool(dlg.PickTopic));
        // Calling an empty std::function throws, so both are tested first. ASSERT can't be used in
        // a handler that returns a value, hence the recorded failure and the early return.
        if (!dlg.ReadHhpFiles || !dlg.WriteHhpFiles) {
            ADD_FAILURE() << "the extra HTML Help files are not connected";
            return int(mrCancel);
        }
        // The list goes to the Project row's section and reads back from it.
        const QString list = QStringLiteral("?extra.css\r\nImages\\b.ico");
        dlg.WriteHhpFiles(list);
        // The bytes are compared while the dialog is still open: the list reaches the row through
        // the callback and does not wait for OK.
        EXPECT_EQ(dm->ds.FieldByName(u"HhpFiles").AsBytes(), SectionBytes(list));
        EXPECT_EQ(dlg.ReadHhpFiles(), list);
        return int(mrCancel);
    });
    f.mnuHHRelatedTopicsClick();
    EXPECT_TRUE(asked);
    answerer->VerifyAllUsed();
}

TEST_F(EditorCommandsTest, ALinkNameObjectAndItsEditing)
{
    TfrmMain &f = Ready();
    AnswererScope answerer;
    // A null text stands for Cancel; the second prompt below is confirmed with an empty name. Both
    // must leave the editor without items.
    AnswerName(answerer, QString());
    f.mnuHHALinkNameClick();
    AnswerName(answerer, QStringLiteral(""));
    f.mnuHHALinkNameClick();
    EXPECT_EQ(f.rvScroll->ItemCount(), 0) << "a cancelled or empty name inserts nothing";

    AnswerName(answerer, QStringLiteral("Intro"));
    f.mnuHHALinkNameClick();
    QString itemName;
    TzelButtonPanel *p = OnlyPanel(*f.rvScroll, &itemName);
    ASSERT_TRUE(p);
    EXPECT_EQ(itemName, QStringLiteral("ALinkName"));
    EXPECT_EQ(p->HHType(), QStringLiteral("ALinkName"));
    // The name sits in the second of three lines, and that is the line an edit replaces.
    const QStringList intro = {
        QStringLiteral("<OBJECT type=\"application/x-oleobject\" classid=\"clsid:1e2a7bd0-dab9-11d0-b93a-00c04fc99f9e\">"),
        QStringLiteral("\t<param name=\"ALink Name\" value=\"Intro\">"), QStringLiteral("</OBJECT>")};
    EXPECT_EQ(p->Lines(), intro);

    // Editing: the prompt shows the name; an empty answer keeps it; a new name replaces line 2.
    QString shown;
    // Inserting the object may have set the flag already; clearing it makes the checks below speak
    // for the edit alone.
    f.BO_RV_MODIFIED = false;
    AnswerName(answerer, QStringLiteral(""), &shown);
    // A double click on this kind opens the name prompt again, while the free tag in the next test
    // opens the tag editor.
    f.tagTemplateDblClick(p);
    EXPECT_EQ(shown, QStringLiteral("Intro"));
    EXPECT_EQ(p->Lines(), intro);
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    AnswerName(answerer, QStringLiteral("Basics"));
    f.tagTemplateDblClick(p);
    // value(1) gives an empty string when the line is missing, so a broken object fails the
    // comparison instead of stopping the run.
    EXPECT_EQ(p->Lines().value(1), QStringLiteral("\t<param name=\"ALink Name\" value=\"Basics\">"));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    answerer->VerifyAllUsed();
}

TEST_F(EditorCommandsTest, EditingAnObjectThroughTheTagEditor)
{
    TfrmMain &f = Ready();
    AnswererScope answerer;
    const QStringList lines = {QStringLiteral("<b>free</b>")};
    AnswerTagEditor(answerer, lines);
    f.mnuHHTagClick();
    TzelButtonPanel *p = OnlyPanel(*f.rvScroll);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Caption(), QStringLiteral("<TAG>"));
    // The property must be absent altogether; a stored value equal to the default would fail here.
    EXPECT_FALSE(p->Property(QStringLiteral("Font.Color")).isValid()) << "the free tag keeps the default font colour";

    // The editor must open with the object's current lines, joined by line breaks, before the
    // answer is given.
    answerer->ExpectDialog(QStringLiteral("frmTagEditor"), [&](QDialog &d) {
        EXPECT_EQ(dynamic_cast<TfrmTagEditor &>(d).mHTML->toPlainText(), lines.join(QLatin1Char('\n')));
        return int(mrCancel);
    });
    f.tagTemplateDblClick(p);
    EXPECT_EQ(p->Lines(), lines) << "Cancel leaves the lines";

    // A double click in the translation editor marks the translated page.
    f.pcMain->setCurrentWidget(f.tsTranslations);
    // The object still sits in the page editor; the tab in front is what makes the edit count for
    // the translation. The flag is cleared so that only the double click can set it.
    f.BO_TR_RV_MODIFIED = false;
    AnswerTagEditor(answerer, {QStringLiteral("<i>new</i>")});
    f.tagTemplateDblClick(p);
    EXPECT_EQ(p->Lines(), QStringList{QStringLiteral("<i>new</i>")});
    EXPECT_TRUE(f.BO_TR_RV_MODIFIED);
    answerer->VerifyAllUsed();
}

TEST_F(EditorCommandsTest, StyleBoxesFollowTheCaret)
{
    TfrmMain &f = Ready();
    f.BO_FormLoaded = true;
    ASSERT_GT(f.cmbS->count(), 3);
    // The template's masters: "Normal text" (0) and "Heading" (1) among them.
    EXPECT_TRUE(f.StyleNameMap.contains(QStringLiteral("1=Heading")));
    // Box entries are told apart by their data, not their position: UserRole carries a number and
    // UserRole + 1 the master's name.
    EXPECT_EQ(f.cmbS->itemData(0, Qt::UserRole).toInt(), 2);
    EXPECT_EQ(f.DefaultTextStyleName, QStringLiteral("Normal text"));

    RichViewEdit &ed = *f.rvScroll;
    const int heading = AddMasterCopy(f, ed, "1");
    RVTextStyle sameAsDefault = f.rvsMaster.TextStyles[0];
    sameAsDefault.StyleName = QStringLiteral("2"); // another master's name on style 0's formatting
    // Style 0 of the page takes over master 0 with its name, which lets the caret in "Body" select
    // "Normal text" below.
    ed.Style().TextStyles[0] = f.rvsMaster.TextStyles[0];
    RVTextStyle hand = f.rvsMaster.TextStyles[0];
    hand.Size = 17;
    // Without a name the style can't be matched to a master, though apart from its size it equals
    // the default.
    hand.StyleName.clear();
    const int unnamed = ed.Style().TextStyles.Add(hand);
    // Built on the editor's own sheet, so the indexes returned by Add mean the same styles in the
    // document.
    RVDocument doc(ed.StylePtr());
    doc.AddNL(QStringLiteral("Heading"), heading, 0);
    doc.AddNL(QStringLiteral("Body"), 0, 0);
    doc.AddNL(QStringLiteral("Odd"), unnamed, 0);
    ed.LoadDocument(doc);

    // Moves the caret into an item and calls the handler by hand. ActiveEditor is set first so
    // that the boxes are filled from this editor.
    auto caretTo = [&](int item) {
        ed.SetCaret(item, 1);
        f.ActiveEditor = &ed;
        f.RvScrollCurTextStyleChanged();
    };
    caretTo(0);
    EXPECT_EQ(f.cmbS->currentData(Qt::UserRole + 1).toString(), QStringLiteral("Heading"));
    // The font and size boxes show the style found at the caret, so they are filled even when the
    // style box selects nothing, as with size 17 below.
    EXPECT_EQ(f.cmbFont->currentText(), ed.Style().TextStyles[heading].FontName);
    EXPECT_EQ(f.cmbSizes->currentText(), QString::number(ed.Style().TextStyles[heading].Size));
    caretTo(1);
    EXPECT_EQ(f.cmbS->currentData(Qt::UserRole + 1).toString(), QStringLiteral("Normal text"));
    caretTo(2);
    EXPECT_EQ(f.cmbS->currentIndex(), -1) << "a style without a master name selects nothing";
    EXPECT_EQ(f.cmbSizes->currentText(), QStringLiteral("17"));
    // The flag must be down again once the caret moves have filled the boxes.
    EXPECT_FALSE(f.BO_UPDATING_STYLE_BOXES);

    // A size that is no number changes nothing.
    ed.SetSelectionBounds(1, 0, 1, 4);
    const int styles = ed.Style().TextStyles.Count();
    // Setting the text does not run the command, so the handler is called separately.
    f.cmbSizes->setEditText(QStringLiteral("abc"));
    f.cmbSizesSelect();
    EXPECT_EQ(ed.GetItemStyle(1), 0);
    EXPECT_EQ(ed.Style().TextStyles.Count(), styles);
}

TEST_F(EditorCommandsTest, ChoosingATextStyleOverLinksAsksFirst)
{
    TfrmMain &f = Ready();
    // An empty pause keeps the test from waiting inside the style box command.
    f.StyleBoxPause = [](int) {};
    RichViewEdit &ed = *f.rvScroll;
    RVTextStyle link = ed.Style().TextStyles[0];
    // Jump is what makes a style a link; the colour is only its look.
    link.Jump = true;
    link.Color = kColorBlue;
    const int linkStyle = ed.Style().TextStyles.Add(link);
    const int heading = AddMasterCopy(f, ed, "1");
    RVDocument doc(ed.StylePtr());
    doc.AddNL(QStringLiteral("plain"), 0, 0);
    doc.AddNL(QStringLiteral("link"), linkStyle, 0);
    ed.LoadDocument(doc);
    // The entry is searched by master name, so the test does not depend on the order of the box.
    // It stays -1 if the name is missing, and the assert then ends the test.
    int headingEntry = -1;
    for (int i = 0; i < f.cmbS->count(); ++i)
        if (f.cmbS->itemData(i, Qt::UserRole + 1).toString() == QStringLiteral("Heading"))
            headingEntry = i;
    ASSERT_GE(headingEntry, 0);

    AnswererScope answerer;
    // Without links no question.
    ed.SetSelectionBounds(0, 0, 0, 5);
    f.cmbSSelect(headingEntry);
    // The page already holds a copy of the master, and the text gets that very index: an equal
    // style is used again here, unlike with inserted variables.
    EXPECT_EQ(ed.GetItemStyle(0), heading);
    // Over a link: No keeps everything.
    ed.SetSelectionBounds(1, 0, 1, 4);
    answerer->ExpectBox(QStringLiteral("You have links in the selected text"), IDNO, QStringLiteral("Please Confirm"));
    f.cmbSSelect(headingEntry);
    EXPECT_EQ(ed.GetItemStyle(1), linkStyle);
    // The selection is not set again: after No it still covers the link, so the same choice brings
    // the same question.
    answerer->ExpectBox(QStringLiteral("You have links in the selected text"), IDYES);
    f.cmbSSelect(headingEntry);
    EXPECT_EQ(ed.GetItemStyle(1), heading);
    answerer->VerifyAllUsed();
}

TEST_F(EditorCommandsTest, ConversionOfLinksAppendsAPlainStyleEachTime)
{
    TfrmMain &f = Ready();
    RichViewEdit &ed = *f.rvPreSaver;
    RVTextStyle link;
    link.Jump = true;
    link.Color = kColorBlue;
    link.Style = fsUnderline;
    const int l = ed.Style().TextStyles.Add(link);
    RVDocument doc(ed.StylePtr());
    doc.AddNL(QStringLiteral("go there"), l, 0);
    ed.LoadDocument(doc);
    // The second round starts from text that is already plain and still adds a style, so the sheet
    // grows by one per conversion and equal styles are not shared.
    for (int round = 1; round <= 2; ++round) {
        const int before = ed.Style().TextStyles.Count();
        ed.SelectAll();
        ed.ApplyStyleConversion(747);
        ASSERT_EQ(ed.Style().TextStyles.Count(), before + 1) << round;
        // Looked up through the item and not as the last style, so this also proves that the text
        // was moved to the new style.
        const RVTextStyle &plain = ed.Style().TextStyles[ed.GetItemStyle(0)];
        EXPECT_FALSE(plain.Jump);
        EXPECT_EQ(plain.Color, kColorBlack);
        // Style is a set of bits; masking leaves other attributes out of the check.
        EXPECT_EQ(plain.Style & fsUnderline, 0);
    }
}

TEST_F(EditorCommandsTest, MergeOfAPageWithTooManyStylesCleansUp)
{
    TfrmMain &f = Ready();
    RichViewEdit &ed = *f.rvScroll;
    const int first = ed.Style().TextStyles.Count();
    // Sizes run from 30 to 549, so no two of these styles are equal. Only number first + 5 is used
    // by text, with size 35, and that size identifies it after the clean-up has renumbered the
    // styles.
    for (int i = 0; i < 520; ++i) {
        RVTextStyle s;
        s.Size = 30 + i;
        ed.Style().TextStyles.Add(s);
    }
    RVDocument doc(ed.StylePtr());
    doc.AddNL(QStringLiteral("text"), first + 5, 0);
    ed.LoadDocument(doc);
    // Cleared so that a true value afterwards can only come from the load.
    f.BO_PAGE_CHANGED_ON_LOAD = false;
    // Must exist before the call, or the message would be missed.
    qv::test::LogCapture log;
    const auto result = f.LoadMasterStylesForCurrentPage();
    EXPECT_TRUE(log.Contains(QStringLiteral("TextStyle Count is MAD! DeleteUnusedStyles")));
    EXPECT_TRUE(f.BO_PAGE_CHANGED_ON_LOAD);
    EXPECT_TRUE(result.SaveAfterLoad);
    // Of the 520 added styles just the one in use may survive, beside the masters merged in and
    // the few the page needs.
    EXPECT_LT(ed.Style().TextStyles.Count(), 20);
    EXPECT_EQ(ed.GetItemText(0), QStringLiteral("text"));
    // The item's style number is read afresh because deleting styles shifts the indexes; first + 5
    // no longer applies.
    EXPECT_EQ(ed.Style().TextStyles[ed.GetItemStyle(0)].Size, 35);
    // Every master text style is now in the page, named by its StyleID.
    for (const RVTextStyle &m : f.rvsMaster.TextStyles)
        EXPECT_GE(ed.Style().TextStyleByName(m.StyleName), 0) << m.StyleName.toStdString();
}

TEST_F(EditorCommandsTest, ParagraphCommandAppendsAStyleOfTheRightEditor)
{
    TfrmMain &f = Ready();
    AnswererScope answerer;
    RichViewEdit &ed = *f.rvScroll;
    RVDocument doc(ed.StylePtr());
    doc.AddNL(QStringLiteral("para"), 0, 0);
    ed.LoadDocument(doc);
    ed.SetCaret(0, 1);
    // Also the index of the paragraph style that OK will append, which the item's paragraph number
    // is compared with below.
    const int paras = ed.Style().ParaStyles.Count();
    answerer->ExpectDialog(QStringLiteral("frmParagraphProperties"), [](QDialog &) { return int(mrCancel); });
    f.mnuFormatParagraphClick();
    EXPECT_EQ(ed.Style().ParaStyles.Count(), paras);
    EXPECT_EQ(ed.GetItemPara(0), 0);
    answerer->ExpectDialog(QStringLiteral("frmParagraphProperties"), [](QDialog &) { return int(mrOk); });
    f.mnuFormatParagraphClick();
    ASSERT_EQ(ed.Style().ParaStyles.Count(), paras + 1) << "OK without changes still appends a style";
    EXPECT_EQ(ed.GetItemPara(0), paras);
    EXPECT_FALSE(ed.Style().ParaStyles[paras].Standard);
    EXPECT_EQ(ed.Style().ParaStyles[paras].BiDiMode, int(rvbdLeftToRight));

    // In the translation editor only its own sheet grows.
    f.pcMain->setCurrentWidget(f.tsTranslations);
    RichViewEdit &tr = *f.rvTrScroll;
    tr.setReadOnly(false);
    RVDocument trDoc(tr.StylePtr());
    trDoc.AddNL(QStringLiteral("übersetzt"), 0, 0);
    tr.LoadDocument(trDoc);
    // The translation tab has an active editor of its own; it is named by hand, as no focus change
    // does it here.
    f.ActiveTrEditor = &tr;
    const int trParas = tr.Style().ParaStyles.Count();
    // Counted again because the OK above has already added one to the page's sheet.
    const int pageParas = ed.Style().ParaStyles.Count();
    answerer->ExpectDialog(QStringLiteral("frmParagraphProperties"), [](QDialog &) { return int(mrOk); });
    f.mnuFormatParagraphClick();
    EXPECT_EQ(tr.Style().ParaStyles.Count(), trParas + 1);
    EXPECT_EQ(ed.Style().ParaStyles.Count(), pageParas);
    answerer->VerifyAllUsed();
}

namespace {

// Stored pages for the cascade: each holds a heading in the old Heading master style and a
// hand-formatted heading.
class StyleCascadeTest : public EditorCommandsTest {
protected:
    // Builds one page as RVF. The heading copies the old master's formatting but carries no style
    // name, so a cascade has to recognise it by its look. The second line differs from it in size
    // alone, 13, and must therefore be left as it is.
    QByteArray PageRVF(TfrmMain &f, int extra = 0)
    {
        RVStyle sheet = RVStyle::MakeDefault();
        const int m = f.rvsMaster.TextStyleByName(QStringLiteral("1"));
        RVTextStyle heading = f.rvsMaster.TextStyles[m];
        heading.StyleName.clear();
        const int h = sheet.TextStyles.Add(heading);
        RVTextStyle hand = heading;
        hand.Size = 13;
        const int o = sheet.TextStyles.Add(hand);
        RVDocument doc(std::make_shared<RVStyle>(sheet));
        doc.AddNL(QStringLiteral("Heading"), h, 0);
        // extra adds that many exclamation marks, none for 0, so that the two parts of one topic
        // can have different bytes.
        doc.AddNL(QStringLiteral("Hand made") + QString(extra, QLatin1Char('!')), o, 0);
        return RVStream::SaveRVF(doc);
    }
    void AddTopic(int id, const QByteArray &rv, const QByteArray &nonscroll)
    {
        // Parameters are used twice: the ID is also the sequence, and the title is also the
        // context string, so topic 2 is "Topic2" in both.
        dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, RV, "
                                      "RVNonscroll) VALUES (:I, 0, :I, 'T', :T, :T, :R, :N)"),
                       {{QStringLiteral("I"), id}, {QStringLiteral("T"), QStringLiteral("Topic%1").arg(id)},
                        {QStringLiteral("R"), rv}, {QStringLiteral("N"), nonscroll}});
    }
    QByteArray Stored(const char *column, int id)
    {
        // Requery makes rows written since the last read visible. It also moves the dataset, so
        // the current topic row is a different one after this call.
        dm->dsT.Requery();
        EXPECT_TRUE(dm->dsT.Locate(QStringLiteral("ID"), id));
        return dm->dsT.FieldByName(QLatin1String(column)).AsBytes();
    }
    // The font size of each item in document order, which is enough to tell the two lines apart:
    // {20, 13} means that the heading was restyled and the hand-made line was not.
    static std::vector<int> Sizes(const QByteArray &blob)
    {
        const RVDocument doc = RVStream::ReadRVF(UnCompressStream(blob), RVStyle::MakeDefault());
        std::vector<int> out;
        for (const RVItem &item : doc.Items())
            out.push_back(doc.Style().TextStyles[item.StyleNo].Size);
        return out;
    }
    // Three topics (1 open, 2 compressed, 3 stored uncompressed) and Heading changed to size 20.
    TfrmMain &Prepared(bool openFirst = true)
    {
        TfrmMain &f = Ready();
        AddTopic(1, CompressStream(PageRVF(f)), {});
        AddTopic(2, CompressStream(PageRVF(f)), CompressStream(PageRVF(f, 1)));
        AddTopic(3, PageRVF(f), {});
        // A popup with the same content, to show that the cascade covers both tables.
        dm->db.Execute(QStringLiteral("INSERT INTO Popups (ID, ParentID, Title, ContextString, RV) VALUES (7, 0, 'Tip', "
                                      "'tip', :R)"),
                       {{QStringLiteral("R"), CompressStream(PageRVF(f))}});
        // The trees are loaded after the rows are inserted; otherwise there would be no node for
        // topic 1 to make current.
        f.LoadVContentsTree();
        f.LoadVPopupsTree();
        f.ContentsTreeReady = true;
        f.pcLeft->setCurrentWidget(f.tsC);
        if (openFirst)
            f.GetNodeWithIDAndMakeCurrent(1);
        // The run replaces rvsMaster with the changed styles, so the old look has to be set aside
        // before it; the unnamed headings are matched against this copy.
        f.rvsOldMaster = f.rvsMaster;
        dm->db.Execute(QStringLiteral("UPDATE Styles SET Size = 20 WHERE StyleID = 1"));
        // Reopening makes the dataset read the row that the UPDATE changed behind it.
        dm->dsStyles.Close();
        dm->dsStyles.Open();
        f.SL_CHANGES_STYLES = {QStringLiteral("1")};
        // Topic 1's bytes before the cascade, to prove later that storage was not touched.
        open = Stored("RV", 1);
        return f;
    }
    // Queues the answer to the cascade dialog. Everything is captured by copy because the handler
    // runs later; label is a pointer and must stay valid until then.
    void AnswerCascade(AnswererScope &answerer, int result, bool backup, bool restorePoints, QString *label = nullptr)
    {
        answerer->ExpectDialog(QStringLiteral("frmStylesCascadeChanges"), [=](QDialog &d) {
            auto &c = dynamic_cast<TfrmStylesCascadeChanges &>(d);
            // Has to come before the boxes are set below, or it would test the answer and not the
            // initial state.
            EXPECT_TRUE(c.xbxBackup->isChecked()) << "ticked when the settings say nothing";
            if (label)
                *label = c.lblChanges->text();
            c.xbxBackup->setChecked(backup);
            c.xbxRestorePoints->setChecked(restorePoints);
            return result;
        });
    }
    // Ends in a slash, so folder names can be appended directly.
    QString DataPath() const { return IncludeTrailingSlash(kxIni->CurrentProjectDataPath); }
    QByteArray open;
};

} // namespace

TEST_F(StyleCascadeTest, OkCarriesTheChangeIntoStoredPagesOnly)
{
    TfrmMain &f = Prepared();
    f.I_RESTORE_POINT_COUNT = 0;
    AnswererScope answerer;
    QString label;
    // Style 2 is listed without being altered in the table: the label counts the entries of the
    // list, hence "2 Styles".
    f.SL_CHANGES_STYLES << QStringLiteral("2");
    AnswerCascade(answerer, mrOk, false, true, &label);
    answerer->ExpectBox(QStringLiteral("Style Changes cascaded successfully"), IDOK);
    RunStyleCascade(f);
    answerer->VerifyAllUsed();
    EXPECT_EQ(label, QStringLiteral("You have made changes to 2 Styles."));

    EXPECT_EQ(Sizes(Stored("RV", 2)), (std::vector<int>{20, 13})) << "the hand-formatted heading stays";
    EXPECT_EQ(Sizes(Stored("RVNonscroll", 2)), (std::vector<int>{20, 13}));
    // "PK" opens a zip archive, the form CompressStream writes; topic 3 went in as plain RVF.
    const QByteArray three = Stored("RV", 3);
    EXPECT_TRUE(three.startsWith("PK")) << "a page stored uncompressed is written compressed";
    EXPECT_EQ(Sizes(three), (std::vector<int>{20, 13}));
    EXPECT_EQ(Stored("RV", 1), open) << "the open topic reaches storage when it is saved";
    dm->dsP.Requery();
    ASSERT_TRUE(dm->dsP.Locate(QStringLiteral("ID"), 7));
    EXPECT_EQ(Sizes(dm->dsP.FieldByName(u"RV").AsBytes()), (std::vector<int>{20, 13})) << "popups too";
    // The open topic is changed in the editor only, so it has to be marked for saving.
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    // Restore points off by count: none written, the folders made.
    for (int id : {1, 2, 3}) {
        const QString folder = RestorePointFolder(DataPath(), RestorePointKind::Topic, id);
        // The open topic 1 is not rewritten in storage and gets no folder; topics 2 and 3 get
        // theirs, empty because the count is 0.
        EXPECT_EQ(QDir(folder).exists(), id != 1) << id;
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()) << id;
    }
    // The answers given in the dialog are remembered: backup off is stored as 0, restore points on
    // as 1.
    EXPECT_EQ(Ini("Preferences", "CascadeStyleChangesBackupFirst"), QStringLiteral("0"));
    EXPECT_EQ(Ini("Preferences", "CascadeStyleChangesRestorePoints"), QStringLiteral("1"));
}

TEST_F(StyleCascadeTest, CancelLeavesStoredPagesButRenamesTheOpenPage)
{
    TfrmMain &f = Prepared();
    // Taken before the run, to compare the stored page byte for byte.
    const QByteArray two = Stored("RV", 2);
    AnswererScope answerer;
    AnswerCascade(answerer, mrCancel, true, true);
    RunStyleCascade(f);
    answerer->VerifyAllUsed();
    EXPECT_EQ(Stored("RV", 2), two);
    const int m = f.rvsMaster.TextStyleByName(QStringLiteral("1"));
    ASSERT_GE(m, 0);
    EXPECT_EQ(f.rvsMaster.TextStyles[m].Size, 20) << "the masters follow the gallery";
    // The backup box was ticked, but on Cancel no backup may be made.
    EXPECT_FALSE(QDir(DataPath() + QStringLiteral("Backups")).exists());
}

TEST_F(StyleCascadeTest, BackupAndRestorePointRotation)
{
    TfrmMain &f = Prepared();
    // A name with characters that the backup's file name has to lose: the dot is dropped and the
    // slash becomes a hyphen, giving "MyGuide-2".
    f.fldProject = QStringLiteral("My.Guide/2");
    // With two points present and a limit of two, the point written by the cascade must push out
    // the oldest.
    f.I_RESTORE_POINT_COUNT = 2;
    uint32_t tick = 0x100;
    // A counter replaces the clock, so each point gets a different number and none can collide
    // with the two written below.
    f.RestorePointTicks = [&tick] { return tick++; };
    // Two points of topic 2 already there, the older one first.
    const QString folder = RestorePointFolder(DataPath(), RestorePointKind::Topic, 2);
    // The tick becomes eight hex digits in the file names, 0x10 giving 00000010, with one TS and
    // one TN file for each point.
    WriteRestorePoint(folder, RestorePointKind::Topic, 2, 0x10, "old", "old");
    QFile oldest(folder + QStringLiteral("/TS00000010.qvr"));
    ASSERT_TRUE(oldest.exists());
    {
        // Both points are written within moments of each other; moving this one back a minute
        // makes it clearly the older by file time too. Qt needs the file open to set its time.
        QFile touch(oldest.fileName());
        touch.open(QIODevice::ReadWrite);
        touch.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }
    WriteRestorePoint(folder, RestorePointKind::Topic, 2, 0x20, "newer", "newer");
    // Read before the cascade, since the restore point must hold the page as it was.
    const QByteArray stored = Stored("RV", 2);

    AnswererScope answerer;
    AnswerCascade(answerer, mrOk, true, true);
    answerer->ExpectBox(QStringLiteral("Style Changes cascaded successfully"), IDOK);
    RunStyleCascade(f);
    answerer->VerifyAllUsed();

    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Both files of the oldest point have to go together.
    EXPECT_FALSE(files.contains(QStringLiteral("TS00000010.qvr")));
    EXPECT_FALSE(files.contains(QStringLiteral("TN00000010.qvr")));
    EXPECT_TRUE(files.contains(QStringLiteral("TS00000020.qvr")));
    QString fresh;
    // The new point is found by excluding the known one, because its number depends on how many
    // points the run wrote before it.
    for (const QString &name : files)
        if (name.startsWith(QStringLiteral("TS")) && name != QStringLiteral("TS00000020.qvr"))
            fresh = name;
    ASSERT_FALSE(fresh.isEmpty()) << files.join(QLatin1Char(' ')).toStdString();
    QFile point(folder + QLatin1Char('/') + fresh);
    ASSERT_TRUE(point.open(QIODevice::ReadOnly));
    EXPECT_EQ(point.readAll(), stored) << "the point holds the stored blob byte for byte";

    const QStringList zips = QDir(DataPath() + QStringLiteral("Backups")).entryList({QStringLiteral("*.zip")}, QDir::Files);
    ASSERT_EQ(zips.size(), 1);
    EXPECT_TRUE(zips[0].startsWith(QStringLiteral("Backup of [MyGuide-2] "))) << zips[0].toStdString();
    // A time in the file name must not bring in a colon, which Windows does not allow there.
    EXPECT_FALSE(zips[0].contains(QLatin1Char(':')));
    const auto entries = ZipListArchive(DataPath() + QStringLiteral("Backups/") + zips[0]);
    // The archive holds the database and nothing else.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QStringLiteral("shown.mdb"));
    // The working folder must be gone once the archive is complete.
    EXPECT_FALSE(QDir(DataPath() + QStringLiteral("Backups/~kx")).exists());
}

TEST_F(StyleCascadeTest, AnUnreadablePageIsLeftAsStored)
{
    TfrmMain &f = Prepared();
    // Bytes that can be read neither as a compressed page nor as RVF.
    dm->db.Execute(QStringLiteral("UPDATE Topics SET RV = :R WHERE ID = 3"), {{QStringLiteral("R"), QByteArray("not a page")}});
    f.I_RESTORE_POINT_COUNT = 0;
    qv::test::LogCapture log;
    AnswererScope answerer;
    AnswerCascade(answerer, mrOk, false, false);
    answerer->ExpectBox(QStringLiteral("Style Changes cascaded successfully"), IDOK);
    RunStyleCascade(f);
    answerer->VerifyAllUsed();
    EXPECT_EQ(Stored("RV", 3), QByteArray("not a page"));
    // The failure is reported in the log only; the success box still appears at the end.
    EXPECT_TRUE(log.Contains(QStringLiteral("LoadTopicHidden exception: ")));
    EXPECT_EQ(Sizes(Stored("RV", 2)), (std::vector<int>{20, 13})) << "the cascade goes on";
}

TEST_F(StyleCascadeTest, WithoutAnOpenPageEveryStoredPageIsRestyled)
{
    TfrmMain &f = Prepared(false);
    // No topic was opened, so no node has the focus and no page is in the editor.
    ASSERT_EQ(f.vtC->FocusedNode(), nullptr);
    f.CurrentTopicID = -1;
    f.I_RESTORE_POINT_COUNT = 0;
    AnswererScope answerer;
    AnswerCascade(answerer, mrOk, false, false);
    answerer->ExpectBox(QStringLiteral("Style Changes cascaded successfully"), IDOK);
    RunStyleCascade(f);
    answerer->VerifyAllUsed();
    // Topic 1 is included this time: it was left alone in storage only while it was open.
    for (int id : {1, 2, 3})
        EXPECT_EQ(Sizes(Stored("RV", id)), (std::vector<int>{20, 13})) << id;
}

TEST_F(EditorCommandsTest, TemplatesManagerStyleBoxUsesTheMasterStyles)
{
    TfrmMain &f = Ready();
    // The form owns the dialog, so the cast pointer below is good only as long as form is.
    auto form = CreateCommandForm(QStringLiteral("TfrmTemplates"), &f);
    auto *templates = dynamic_cast<TfrmTemplates *>(form.get());
    ASSERT_TRUE(templates) << "the Tools command opens the templates manager";
    EXPECT_EQ(templates->MasterStyleNames, f.StyleNameMap);
    // Called by hand because the dialog is not shown here; its box must then match the main
    // window's entry for entry.
    templates->BuildMasterStyles();
    ASSERT_EQ(templates->cmbS->count(), f.cmbS->count());
    for (int i = 0; i < f.cmbS->count(); ++i)
        EXPECT_EQ(templates->cmbS->itemData(i, Qt::UserRole), f.cmbS->itemData(i, Qt::UserRole)) << i;

    RichViewEdit &ed = *templates->rvScroll;
    // The style commands work on Current, which is set by hand since no editor has received the
    // focus.
    templates->Current = &ed;
    RVTextStyle link = ed.Style().TextStyles[0];
    link.Jump = true;
    const int linkStyle = ed.Style().TextStyles.Add(link);
    // Added beforehand so that the index the text should end up with is known.
    const int heading = AddMasterCopy(f, ed, "1");
    RVDocument doc(ed.StylePtr());
    doc.AddNL(QStringLiteral("link"), linkStyle, 0);
    ed.LoadDocument(doc);
    int entry = -1;
    for (int i = 0; i < templates->cmbS->count(); ++i)
        if (templates->cmbS->itemData(i, Qt::UserRole + 1).toString() == QStringLiteral("Heading"))
            entry = i;
    ASSERT_GE(entry, 0);
    AnswererScope answerer;
    ed.SelectAll();
    answerer->ExpectBox(QStringLiteral("You have links in the selected text"), IDNO);
    templates->cmbSSelect(entry);
    EXPECT_EQ(ed.GetItemStyle(0), linkStyle);
    answerer->ExpectBox(QStringLiteral("You have links in the selected text"), IDYES);
    templates->cmbSSelect(entry);
    EXPECT_EQ(ed.GetItemStyle(0), heading);
    // Offset 2 is inside the restyled item, so the box must come back to the entry chosen above.
    ed.SetCaret(0, 2);
    templates->CaretToStyleBox();
    EXPECT_EQ(templates->cmbS->currentIndex(), entry);
    answerer->VerifyAllUsed();
}

TEST_F(EditorCommandsTest, GalleryWithoutStyleChangesAsksNothingMore)
{
    TfrmMain &f = Ready();
    // A full copy, to show afterwards that the masters were left alone.
    const RVStyle masters = f.rvsMaster;
    AnswererScope answerer;
    // No change at all, then a change that touches no style's formatting: neither brings
    // the cascade question (an unexpected dialog fails the test).
    answerer->ExpectDialog(QStringLiteral("frmStyleGallery"), [](QDialog &) { return int(mrCancel); });
    f.mnuFormatStyleGalleryClick();
    answerer->ExpectDialog(QStringLiteral("frmStyleGallery"), [](QDialog &d) {
        // The flag alone says that something was modified; with no style listed as changed, there
        // is nothing to cascade.
        dynamic_cast<TfrmStyleGallery &>(d).Model().StylesModified = true;
        return int(mrCancel);
    });
    f.mnuFormatStyleGalleryClick();
    answerer->VerifyAllUsed();
    EXPECT_TRUE(f.SL_CHANGES_STYLES.isEmpty());
    EXPECT_EQ(f.rvsMaster, masters) << "the masters are not rebuilt";
    EXPECT_EQ(f.rvsOldMaster.TextStyles, masters.TextStyles) << "the old masters are kept for the cascade";
}

TEST_F(EditorCommandsTest, TemplatesCommandStoresANewTemplatesFolder)
{
    TfrmMain &f = Ready();
    AnswererScope answerer;
    const QString folder = Dir() + QStringLiteral("/Vorlagen");
    answerer->ExpectDialog(QStringLiteral("TfrmTemplates"), [&](QDialog &d) {
        auto &templates = dynamic_cast<TfrmTemplates &>(d);
        EXPECT_TRUE(templates.OnTemplatesFolderChanged);
        // Tested again because the EXPECT does not stop the handler, and calling an empty callback
        // would throw.
        if (templates.OnTemplatesFolderChanged)
            templates.OnTemplatesFolderChanged(folder);
        // The dialog is cancelled after the callback ran, and the folder must be stored all the
        // same.
        return int(mrCancel);
    });
    f.mnuTemplatesClick();
    answerer->VerifyAllUsed();
    EXPECT_EQ(f.GetProjectProperty(183), folder);
    // Once the dialog has closed, the control panel must point at the main window's editor and not
    // at one that belonged to the dialog.
    EXPECT_EQ(f.RVAControlPanel1.DefaultControl(), f.ActiveEditor);
}
