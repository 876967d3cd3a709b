// The change-title dialog and the add-page pane.

#include "PageDialogsFixture.h"

#include "dialogs/qv_AddKeyword.h"
#include "dialogs/qv_AddTopic.h"
#include "dialogs/qv_ChangeTitle.h"
#include "dialogs/qv_EditKeyword.h"
#include "dialogs/qv_EditLink.h"
#include "dialogs/qv_TemplateFiles.h"
#include "platform/richtext/RichViewEdit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace qv;

namespace {

// Input and result line up by one rule per file name, so a change to TemplateNamesOf shows here as
// a missing, extra or differently cut name. Order of the input is kept.
TEST(TemplateNames, ListingRule)
{
    // The names cover the edges. IntroNonscroll.qvt is the companion of Intro.qvt and gets no
    // entry of its own, Plain.QVT has its extension in capitals, and readme.txt is no template.
    // Nonscroll.qvt has nothing before the suffix, and Xnonscroll.qvt spells it with a small n, so
    // both stay in the list.
    const QStringList files{QStringLiteral("Intro.qvt"), QStringLiteral("IntroNonscroll.qvt"),
                            QStringLiteral("Plain.QVT"), QStringLiteral("A.qvt"), QStringLiteral("Nonscroll.qvt"),
                            QStringLiteral("readme.txt"), QStringLiteral("Xnonscroll.qvt")};
    // Seven files give five names. A.qvt is expected with its extension still on, unlike the
    // longer names.
    EXPECT_EQ(TemplateNamesOf(files),
              (QStringList{QStringLiteral("Intro"), QStringLiteral("Plain"), QStringLiteral("A.qvt"),
                           QStringLiteral("Nonscroll"), QStringLiteral("Xnonscroll")}));
}

// Adds template files on disk to the page dialog fixture. The tests drive the dialogs by calling
// their handlers and setting their widgets directly, then read back widgets, result and ini
// values.
class TitleAndAddPageTest : public qv::test::PageDialogsTest {
protected:
    // An empty nonscrollText leaves the second file unwritten, so a template can have a scrolling
    // part alone. The function has to return void because the ASSERT macros return from it; such a
    // failure ends this helper, not the calling test.
    void WriteTemplate(const QString &name, const QString &scrollText, const QString &nonscrollText = {})
    {
        RVDocument doc;
        doc.AddNL(scrollText, 0, 0);
        // The path comes from the program's own helper, so the naming rule for the two files isn't
        // repeated in the tests.
        QFile f(TemplateScrollFile(host.ini.DirTemplates, name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(RVStream::SaveRVF(doc));
        f.close();
        if (!nonscrollText.isEmpty()) {
            RVDocument ns;
            ns.AddNL(nonscrollText, 0, 0);
            QFile g(TemplateNonscrollFile(host.ini.DirTemplates, name));
            ASSERT_TRUE(g.open(QIODevice::WriteOnly));
            g.write(RVStream::SaveRVF(ns));
        }
    }
};

// A dialog opened by a key press must not lose that key: FormShow inserts TypedText at
// CaretPosition, so both fields and the title have to be set before it runs.
TEST_F(TitleAndAddPageTest, ChangeTitleTypesTheStartingKeyAtTheCaret)
{
    TfrmChangeTitle dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Change Title"));
    dlg.fldTitle->setText(QStringLiteral("Intro"));
    dlg.CaretPosition = 2;
    dlg.TypedText = QStringLiteral("K");
    dlg.FormShow();
    // Caret 2 in "Intro" splits it into "In" and "tro". The capital K arrives as a small k between
    // them, and the caret moves behind it, from 2 to 3.
    EXPECT_EQ(dlg.fldTitle->text(), QStringLiteral("Inktro"));
    EXPECT_EQ(dlg.fldTitle->cursorPosition(), 3);
    EXPECT_TRUE(dlg.xbxUpdateNonscroll->isChecked());
    EXPECT_TRUE(dlg.xbxUpdateIndex->isChecked());

    // Page kind 2 has neither box checked nor enabled; kinds 0 and 1 have both. OK must answer
    // mrOk for all three.
    for (int kind : {0, 1, 2}) {
        TfrmChangeTitle d;
        d.SetPageKind(kind);
        EXPECT_EQ(d.xbxUpdateNonscroll->isChecked(), kind != 2);
        EXPECT_EQ(d.xbxUpdateIndex->isChecked(), kind != 2);
        EXPECT_EQ(d.xbxUpdateNonscroll->isEnabled(), kind != 2);
        EXPECT_EQ(d.xbxUpdateIndex->isEnabled(), kind != 2);
        d.btnOKClick();
        EXPECT_EQ(d.result(), mrOk);
    }
}

TEST_F(TitleAndAddPageTest, LongTitleIsCutOnceAndTheContextStringFollows)
{
    qv::test::AnswererScope answers;
    TfrmAddTopic pane;
    // The box is queued before the text is set, because the warning comes up inside setText.
    answers->ExpectBox(QStringLiteral("The maximum number of characters in the Title is 255."), IDOK,
                       QStringLiteral("Warning"));
    pane.fldTitle->setText(QString(300, QLatin1Char('a')));
    EXPECT_EQ(pane.fldTitle->text().size(), 255);
    // The context string is built from the 255 characters that remain, not from the 300 that were
    // set. A second warning for the same title would have no queued answer.
    EXPECT_EQ(pane.fldCS->text(), ParseContextString(QString(255, QLatin1Char('a'))));
    answers->VerifyAllUsed();

    pane.fldTitle->setText(QStringLiteral("Shipping Rates"));
    EXPECT_EQ(pane.fldCS->text(), QStringLiteral("ShippingRates"));
    // Emptying the title keeps the last context string. That leaves the missing title as the one
    // thing wrong when OK is pressed next.
    pane.fldTitle->clear();
    EXPECT_EQ(pane.fldCS->text(), QStringLiteral("ShippingRates"));
    answers->ExpectBox(QStringLiteral("Please type in a Title or press Cancel. Thank you"), IDOK,
                       QStringLiteral("Warning"));
    pane.btnOKClick();
    // mrNone shows that the refused OK left the pane unanswered, so the same pane can be corrected
    // and tried again below.
    EXPECT_EQ(pane.result(), mrNone);

    // Now the title is filled and the context string is emptied by hand, so OK gets past the title
    // check and stops at the second one.
    pane.fldTitle->setText(QStringLiteral("Шоп"));
    pane.fldCS->clear();
    answers->ExpectBox(QStringLiteral("Each Page needs a unique Context String"), IDOK, QStringLiteral("Warning"));
    pane.btnOKClick();
    EXPECT_EQ(pane.result(), mrNone);
    pane.fldCS->setText(QStringLiteral("Shop"));
    pane.btnOKClick();
    EXPECT_EQ(pane.result(), mrOk);
}

// The horizontal choice limits the vertical one: current level allows Above and Below, indent
// allows Below alone. A vertical choice that is no longer allowed falls back to Below.
TEST_F(TitleAndAddPageTest, PositionButtonsFollowTheAuthorsClicks)
{
    TfrmAddTopic pane;
    pane.rbtnLeft->click();
    pane.rbtnTop->click();
    EXPECT_TRUE(pane.rbtnTop->isChecked());
    // Top was checked and is about to be disabled, so the check has to move to Below.
    pane.rbtnCurrentLevel->click();
    EXPECT_TRUE(pane.rbtnBelow->isChecked());
    EXPECT_FALSE(pane.rbtnTop->isEnabled());
    EXPECT_FALSE(pane.rbtnBottom->isEnabled());
    EXPECT_TRUE(pane.rbtnAbove->isEnabled());

    // Going back to Left makes Above a valid choice again, which the click on Indent then has to
    // take away.
    pane.rbtnLeft->click();
    pane.rbtnAbove->click();
    pane.rbtIndent->click();
    EXPECT_TRUE(pane.rbtnBelow->isChecked());
    EXPECT_TRUE(pane.rbtnBelow->isEnabled());
    for (QRadioButton *b : {pane.rbtnTop, pane.rbtnAbove, pane.rbtnBottom})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    // Checked by program, a button changes nothing else.
    pane.rbtnLeft->setChecked(true);
    // setChecked emits no clicked signal, so Top is still disabled from the earlier click on
    // Indent although Left is now checked.
    EXPECT_FALSE(pane.rbtnTop->isEnabled());

    // Topic with a heading current indents; Heading names the title a heading's.
    pane.CurrentIsHeading = true;
    // Left is checked first so that the Indent found after the click on Topic is a real change.
    pane.rbtnLeft->setChecked(true);
    pane.btnTopic->click();
    EXPECT_TRUE(pane.rbtIndent->isChecked());
    EXPECT_EQ(pane.lblTitle->text(), QStringLiteral("Topic Title:"));
    pane.btnHeading->click();
    EXPECT_TRUE(pane.btnHeading->isChecked());
    EXPECT_FALSE(pane.btnTopic->isChecked());
    EXPECT_EQ(pane.lblTitle->text(), QStringLiteral("Heading Title:"));
}

// Covers what FormShow does with the TemplateFile it is given: which node gets focus, what the two
// previews show and which file name remains.
TEST_F(TitleAndAddPageTest, TemplatePreselection)
{
    struct Case {
        const char *name;
        QStringList templates;
        const char *given;
        const char *selected; // null: none
        const char *result;
    };
    // With a single template on disk, that one wins over the given name. With several, the given
    // name is looked up, and if it's absent nothing is selected and the name stays as it was.
    const Case cases[] = {
        {"one template whatever was given", {QStringLiteral("Plain")}, "NavyTitle.qvt", "Plain", "Plain.qvt"},
        {"several, the given one", {QStringLiteral("Intro"), QStringLiteral("Plain")}, "Plain.qvt", "Plain",
         "Plain.qvt"},
        {"several, the given one absent", {QStringLiteral("Intro"), QStringLiteral("Plain")}, "NavyTitle.qvt",
         nullptr, "NavyTitle.qvt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This check must stay ahead of the recursive delete, which would otherwise remove
        // whatever folder the ini value points to.
        ASSERT_TRUE(host.ini.DirTemplates.startsWith(Dir()));
        QDir(host.ini.DirTemplates).removeRecursively();
        QDir().mkpath(host.ini.DirTemplates);
        for (const QString &t : c.templates)
            WriteTemplate(t, QStringLiteral("Body of ") + t, QStringLiteral("Head of ") + t);
        TfrmAddTopic pane;
        pane.TemplateFile = QString::fromUtf8(c.given);
        pane.FormShow();
        // Two files are written per template here, so the count also shows that the nonscrolling
        // parts get no nodes.
        EXPECT_EQ(pane.vt->TotalCount(), c.templates.size());
        EXPECT_EQ(pane.TemplateFile, QString::fromUtf8(c.result));
        VirtualNode *focused = pane.vt->FocusedNode();
        if (c.selected) {
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(pane.TemplateName(focused), QString::fromUtf8(c.selected));
            EXPECT_TRUE(pane.vt->Selected(focused));
            EXPECT_TRUE(pane.rvScrollX->GetPlainText().contains(QStringLiteral("Body of ") + QString::fromUtf8(c.selected)));
            EXPECT_TRUE(pane.rvNonscrollX->GetPlainText().contains(QStringLiteral("Head of ") + QString::fromUtf8(c.selected)));
        } else {
            EXPECT_EQ(focused, nullptr);
            EXPECT_TRUE(pane.rvScrollX->IsEmptyDocument());
        }
    }
}

// Hiding the template list is a display setting: it changes the height and the stored flag, but
// the template file handed back must not be lost.
TEST_F(TitleAndAddPageTest, HiddenTemplatesStillReturnTheTemplateFile)
{
    WriteTemplate(QStringLiteral("Intro"), QStringLiteral("x"));
    WriteTemplate(QStringLiteral("Plain"), QStringLiteral("y"));
    // The flag is set before the pane is built, as the height and button text are checked without
    // any FormShow.
    SetIni(QStringLiteral("IDE"), QStringLiteral("AddTopicShowTemplates"), QStringLiteral("1"));
    TfrmAddTopic pane;
    EXPECT_EQ(pane.PaneHeight(), 548);
    EXPECT_EQ(pane.btnShowHideTemplates->text(), QStringLiteral("&Hide Templates"));
    pane.btnShowHideTemplatesClick();
    EXPECT_EQ(pane.PaneHeight(), 290);
    EXPECT_EQ(Ini(QStringLiteral("IDE"), QStringLiteral("AddTopicShowTemplates")), QStringLiteral("0"));
    // isVisibleTo asks whether the label would show if the pane did. isVisible would be false
    // anyway, since the pane is never shown.
    EXPECT_FALSE(pane.labTemplate->isVisibleTo(&pane));

    pane.TemplateFile = QStringLiteral("Plain.qvt");
    pane.FormShow();
    pane.fldTitle->setText(QStringLiteral("New page"));
    pane.btnOKClick();
    EXPECT_EQ(pane.result(), mrOk);
    EXPECT_EQ(pane.TemplateFile, QStringLiteral("Plain.qvt"));

    pane.btnShowHideTemplatesClick();
    EXPECT_EQ(pane.PaneHeight(), 548);
    EXPECT_EQ(Ini(QStringLiteral("IDE"), QStringLiteral("AddTopicShowTemplates")), QStringLiteral("1"));
}

} // namespace

namespace {

// The dialogs share no setup here: the key goes straight to each one by sendEvent, which needs
// neither a shown window nor focus and returns after the key is handled.
TEST_F(TitleAndAddPageTest, EscapeAnswersCancelInEveryPageDialog)
{
    TfrmChangeTitle title;
    TfrmAddTopic pane;
    TfrmAddKeyword addKeyword;
    TfrmEditKeyword editKeyword;
    TfrmEditLink link;
    // The list type is spelled out because the addresses have five different pointer types, from
    // which no common element type is deduced.
    for (QDialog *d : std::initializer_list<QDialog *>{&title, &pane, &addKeyword, &editKeyword, &link}) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(d, &escape);
        EXPECT_EQ(d->result(), mrCancel) << d->objectName().toStdString();
    }
}

} // namespace

namespace {

// One pane goes through all cases in turn, so each preset also has to undo the limits of the one
// before.
TEST_F(TitleAndAddPageTest, AddCommandPresetsFollowTheCurrentPage)
{
    TfrmAddTopic pane;
    // Text is put in first so that the empty fields found later are the work of PresetForAdd.
    pane.fldTitle->setText(QStringLiteral("left over"));
    struct Case {
        int currentKind;
        // Pointers to members let the table name buttons without tying them to an object; the loop
        // applies them with pane.*.
        QRadioButton *TfrmAddTopic::*horizontal;
        QRadioButton *TfrmAddTopic::*vertical;
        std::vector<QRadioButton *TfrmAddTopic::*> enabled;
    };
    // The order matters: kind 0 leaves just Below enabled, and kind -1 after it must bring all
    // four buttons back.
    const Case cases[] = {
        {1, &TfrmAddTopic::rbtnCurrentLevel, &TfrmAddTopic::rbtnBelow,
         {&TfrmAddTopic::rbtnAbove, &TfrmAddTopic::rbtnBelow}},
        {0, &TfrmAddTopic::rbtIndent, &TfrmAddTopic::rbtnBelow, {&TfrmAddTopic::rbtnBelow}},
        {-1, &TfrmAddTopic::rbtnLeft, &TfrmAddTopic::rbtnTop,
         {&TfrmAddTopic::rbtnTop, &TfrmAddTopic::rbtnAbove, &TfrmAddTopic::rbtnBelow, &TfrmAddTopic::rbtnBottom}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.currentKind);
        pane.PresetForAdd(c.currentKind);
        EXPECT_TRUE(pane.fldTitle->text().isEmpty());
        EXPECT_TRUE(pane.fldCS->text().isEmpty());
        EXPECT_TRUE(pane.btnTopic->isChecked());
        EXPECT_EQ(pane.CurrentIsHeading, c.currentKind == 0);
        EXPECT_TRUE((pane.*c.horizontal)->isChecked());
        EXPECT_TRUE((pane.*c.vertical)->isChecked());
        // Buttons outside the enabled list must be disabled, so the check works in both
        // directions.
        for (auto b : {&TfrmAddTopic::rbtnTop, &TfrmAddTopic::rbtnAbove, &TfrmAddTopic::rbtnBelow,
                       &TfrmAddTopic::rbtnBottom})
            EXPECT_EQ((pane.*b)->isEnabled(), std::find(c.enabled.begin(), c.enabled.end(), b) != c.enabled.end())
                << (pane.*b)->objectName().toStdString();
    }
    EXPECT_EQ(pane.TemplateFile, QStringLiteral("NavyTitle.qvt"));
    // The call names no pane, so the choice reaches this one through stored state, and it's the
    // next PresetForAdd that picks it up in place of NavyTitle.qvt.
    TfrmAddTopic::RememberTemplate(QStringLiteral("Plain.qvt"));
    FlushProfileCache();
    pane.PresetForAdd(1);
    EXPECT_EQ(pane.TemplateFile, QStringLiteral("Plain.qvt"));
    EXPECT_EQ(pane.lblTitle->text(), QStringLiteral("Topic Title:"));
}

} // namespace

// The text alone isn't enough: a button with an icon would show that picture too, so the icon has
// to be null as well.
TEST_F(TitleAndAddPageTest, HelpButtonsShowAQuestionMark)
{
    TfrmAddTopic addTopic;
    addTopic.FormCreate();
    TfrmChangeTitle changeTitle;
    TfrmEditLink editLink;
    editLink.FormCreate();
    for (QPushButton *help : {addTopic.btnHelp, changeTitle.btnHelp, editLink.btnHelp}) {
        EXPECT_EQ(help->text(), QStringLiteral("?"));
        EXPECT_TRUE(help->icon().isNull()) << "the style's help picture is no question mark";
    }
}
