// The link dialog: the guess for a new link, the OK checks, the anchors of the target,
// the recent links, the three views and the placement.

#include "PageDialogsFixture.h"

#include "dialogs/qv_EditLink.h"

#include "LogCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using namespace qv;
using qv::test::AnchorControl;
using qv::test::PageBlob;
using qv::test::ScriptedAnswerer;

namespace {

const QString kRecent = QStringLiteral("RecentlyUsedLinks");

// Scrolling text with anchors at the top level and in a table whose second cell holds a
// nested table; the names come out as Intro, Step1, Step2, Deep, Step2.
QByteArray AnchorPage()
{
    RVDocument doc;
    doc.AddNL(QStringLiteral("Shipping"), 0, 0);
    doc.AddControl(QStringLiteral("Bookmark"), AnchorControl(QStringLiteral("Intro")), 0);
    // One row with two cells. The nested documents are given the style of the outer document.
    auto table = std::make_unique<RVTable>(1, 2, doc.StylePtr());
    table->Cell(0, 0)->Doc.AddControl(QStringLiteral("Bookmark"), AnchorControl(QStringLiteral("Step1")), 0);
    auto inner = std::make_unique<RVTable>(1, 1, doc.StylePtr());
    // The stored name carries a suffix in brackets, which the list of anchors drops: "Step2 [12]"
    // comes out as "Step2".
    inner->Cell(0, 0)->Doc.AddControl(QStringLiteral("Bookmark"), AnchorControl(QStringLiteral("Step2 [12]")), 0);
    inner->Cell(0, 0)->Doc.AddControl(QStringLiteral("Bookmark"), AnchorControl(QStringLiteral("Deep")), 0);
    // The nested table changes owner here and inner is null afterwards, so its cell has to be
    // filled first. The same holds for table on the next line.
    table->Cell(0, 1)->Doc.AddTable(std::move(inner), 0);
    doc.AddTable(std::move(table), 0);
    // Gives the name Step2 a second time, to show that repeated names are kept rather than merged.
    doc.AddControl(QStringLiteral("Bookmark"), AnchorControl(QStringLiteral("Step2")), 0);
    return PageBlob(doc);
}

// Its anchor goes into the non-scrolling part of the Shipping Rates page and must not turn up in
// the dialog's list.
QByteArray NonscrollWithAnchor()
{
    RVDocument doc;
    doc.AddControl(QStringLiteral("Bookmark"), AnchorControl(QStringLiteral("TitleAnchor")), 0);
    return PageBlob(doc);
}

QStringList Items(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Builds a small project: a heading with two topics, a topic at the top level and two popups. The
// IDs of the records are kept in members, so the tests can say which row they expect to be
// focused.
class EditLinkTest : public qv::test::PageDialogsTest {
protected:
    void SetUp() override
    {
        PageDialogsTest::SetUp();
        // The heading comes first because the next topics need its ID as their parent. The help
        // IDs 5, 30, 40 and 10 are in neither numeric nor text order, so a sort in the navigation
        // view is bound to move rows.
        chapter = Topic(0, 1, "H", QStringLiteral("Chapter"), QStringLiteral("Chapter"), QStringLiteral("5"), {}, {}, 1);
        shipping = Topic(chapter, 1, "T", QStringLiteral("Shipping Rates"), QStringLiteral("ShippingRates"),
                         QStringLiteral("30"), AnchorPage(), NonscrollWithAnchor());
        returns = Topic(chapter, 2, "T", QStringLiteral("Returns"), QStringLiteral("Returns"), QStringLiteral("40"));
        // Its title shares "Ship" with Shipping Rates, which the find tests need, and its page
        // content cannot be read, which the anchor test needs.
        ship2 = Topic(0, 2, "T", QStringLiteral("Shipment tracking"), QStringLiteral("Tracking"), QStringLiteral("10"),
                      QByteArray("PK\x03\x04 damaged"));
        price = Popup(QStringLiteral("Price list"), QStringLiteral("PriceList"), QStringLiteral("7"));
        // Added after "Price list" but expected before it in the popup list.
        Popup(QStringLiteral("abc popup"), QStringLiteral("AbcPopup"), QStringLiteral("8"), 2);
        // Runs last, so that the trees are loaded from the complete set of records.
        LoadTrees();
    }
    // A dialog as the link command opens it.
    std::unique_ptr<TfrmEditLink> Make(const QString &text = {})
    {
        auto dlg = std::make_unique<TfrmEditLink>();
        FillContentsView(*dlg->vtC, mainC);
        // The text must be in place before FormShow, which makes its guess from it. The tests
        // therefore call FormShow themselves, after any further presets.
        dlg->fldText->setText(text);
        return dlg;
    }
    // Gives null when no row is focused, so a test can tell "nothing chosen" from a wrong row.
    const TPageNodeData *Focused(VirtualTree *tree)
    {
        return tree->FocusedNode() ? tree->GetNodeData<TPageNodeData>(tree->FocusedNode()) : nullptr;
    }
    int chapter = 0, shipping = 0, returns = 0, ship2 = 0, price = 0;
};

TEST_F(EditLinkTest, ContentsViewCopiesTheMainTreeNodeForNode)
{
    TfrmEditLink dlg;
    FillContentsView(*dlg.vtC, mainC);
    ASSERT_EQ(dlg.vtC->TotalCount(), mainC.TotalCount());
    // Both trees are walked in step. Equal order together with equal levels fixes the shape of the
    // copy, and the equal counts checked above mean that neither tree has rows left over.
    for (VirtualNode *a = mainC.GetFirst(), *b = dlg.vtC->GetFirst(); a; a = mainC.GetNext(a), b = dlg.vtC->GetNext(b)) {
        // Stops the test before a missing node would be dereferenced below.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(mainC.GetNodeLevel(a), dlg.vtC->GetNodeLevel(b));
        const TPageNodeData *x = mainC.GetNodeData<TPageNodeData>(a);
        const TPageNodeData *y = dlg.vtC->GetNodeData<TPageNodeData>(b);
        EXPECT_EQ(x->TableID, y->TableID);
        EXPECT_EQ(x->Title, y->Title);
        EXPECT_EQ(x->ContextString, y->ContextString);
        EXPECT_EQ(x->HelpID, y->HelpID);
        EXPECT_EQ(x->PageKind, y->PageKind);
        EXPECT_EQ(x->ImageIndex, y->ImageIndex);
    }
    // A heading with image 1 shows 2 while open, 1 when closed; pages show their own image.
    VirtualNode *head = dlg.vtC->GetFirst();
    dlg.vtC->SetExpanded(head, true);
    EXPECT_EQ(dlg.vtC->ImageIndex(head), 2);
    dlg.vtC->SetExpanded(head, false);
    EXPECT_EQ(dlg.vtC->ImageIndex(head), 1);
    // The first child is a topic, and its image does not depend on being open or closed.
    EXPECT_EQ(dlg.vtC->ImageIndex(dlg.vtC->GetFirstChild(head)), 9);
}

TEST_F(EditLinkTest, NewLinkTextGuessesTheTarget)
{
    struct Case {
        const char *text;
        int kind;
        const char *target;
        int topicRow; // 0: none chosen in vtC
        bool popupChosen;
    };
    // The cases cover both ways to guess. Text that looks like a web address becomes an internet
    // link, whatever the case of its prefix. Otherwise the text is compared with the titles,
    // ignoring case: "shipping RATES" finds the topic and gives its context string ShippingRates.
    // Text that matches nothing leaves an empty target of kind topic.
    const Case cases[] = {
        {"www.x.com", lkInternet, "www.x.com", 0, false},
        {"HTTP://x", lkInternet, "HTTP://x", 0, false},
        {"Http://y/z", lkInternet, "Http://y/z", 0, false},
        {"shipping RATES", lkTopic, "ShippingRates", 1, false},
        {"PRICE LIST", lkPopup, "PriceList", 0, true},
        {"Nothing like it", lkTopic, "", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto dlg = Make(QString::fromUtf8(c.text));
        dlg->cbxType->setCurrentIndex(lkMacro); // the last kind used must not survive an empty target
        dlg->FormShow();
        EXPECT_EQ(dlg->cbxType->currentIndex(), c.kind);
        EXPECT_EQ(dlg->fldLinkTo->text(), QString::fromUtf8(c.target));
        const TPageNodeData *row = Focused(dlg->vtC);
        if (c.topicRow) {
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->TableID, shipping);
            EXPECT_EQ(dlg->pc->currentWidget(), dlg->tsTopics);
            EXPECT_EQ(dlg->fldChosenTitle->text(), QStringLiteral("Shipping Rates"));
            // The scrolling region's anchors in document order, the non-scrolling one left out.
            EXPECT_EQ(Items(dlg->fldBookmark), (QStringList{QStringLiteral("Intro"), QStringLiteral("Step1"),
                                                            QStringLiteral("Step2"), QStringLiteral("Deep"),
                                                            QStringLiteral("Step2")}));
        } else {
            EXPECT_EQ(row, nullptr);
        }
        if (c.popupChosen) {
            ASSERT_NE(Focused(dlg->vtP), nullptr);
            EXPECT_EQ(Focused(dlg->vtP)->TableID, price);
            EXPECT_EQ(dlg->pc->currentWidget(), dlg->tsPopups);
        } else {
            EXPECT_EQ(Focused(dlg->vtP), nullptr);
        }
        // isHidden is asked instead of isVisible because the dialog is never really shown, and the
        // children of a window that is not shown are not visible in Qt.
        EXPECT_EQ(!dlg->xbxURLNewWindow->isHidden(), c.kind == lkInternet);
    }
}

TEST_F(EditLinkTest, ExistingTargetChoosesItsRowAndAnchor)
{
    auto dlg = Make(QStringLiteral("whatever"));
    // A target that is already set wins over the text, so "whatever" leads to no guess here.
    dlg->fldLinkTo->setText(QStringLiteral("ShippingRates"));
    dlg->cbxType->setCurrentIndex(lkTopic);
    // Set before FormShow, which fills the anchor list. Deep is the fourth name in that list, so a
    // box left on its first entry would fail the check.
    dlg->InitialAnchor = QStringLiteral("Deep");
    dlg->FormShow();
    ASSERT_NE(Focused(dlg->vtC), nullptr);
    EXPECT_EQ(Focused(dlg->vtC)->TableID, shipping);
    EXPECT_EQ(dlg->fldBookmark->currentText(), QStringLiteral("Deep"));
    EXPECT_EQ(dlg->labLinkTo->text(), QStringLiteral("Link to the following Topic:"));
    EXPECT_EQ(dlg->labHtmlPopupWidth->text(), QStringLiteral("Html Popup Width:"));
}

TEST_F(EditLinkTest, AnchorsOfStoredPages)
{
    EXPECT_EQ(AnchorNamesOfBlob(AnchorPage()),
              (QStringList{QStringLiteral("Intro"), QStringLiteral("Step1"), QStringLiteral("Step2"),
                           QStringLiteral("Deep"), QStringLiteral("Step2")}));
    // A damaged archive, bytes that are no page and an empty value all give an empty list instead
    // of an error.
    EXPECT_TRUE(AnchorNamesOfBlob(QByteArray("PK\x03\x04 damaged")).isEmpty());
    EXPECT_TRUE(AnchorNamesOfBlob(QByteArray("not a page at all")).isEmpty());
    EXPECT_TRUE(AnchorNamesOfBlob(QByteArray()).isEmpty());

    // A damaged page gives an empty list and the dialog goes on: OK still takes the target.
    auto dlg = Make();
    dlg->FormShow();
    dlg->fldFindTopic->setText(QStringLiteral("Shipment"));
    dlg->fldFindTopicChange();
    // "Shipment" finds the topic whose page is damaged. Its target is taken over although its
    // anchors cannot be read.
    EXPECT_EQ(dlg->fldLinkTo->text(), QStringLiteral("Tracking"));
    EXPECT_EQ(dlg->fldBookmark->count(), 0);
    dlg->btnOKClick();
    EXPECT_EQ(dlg->result(), mrOk);
    EXPECT_TRUE(linkConfirmed);
}

TEST_F(EditLinkTest, OkChecksTheTarget)
{
    struct Case {
        int kind;
        const char *target;
        const char *helpFile;
        const char *refusal; // part of the message, or null when OK goes through
    };
    // An empty target is refused for topics and popups. An unknown name is refused only for a
    // topic in this project: naming another help file lets NoSuchPage through, and an unknown
    // popup passes without a check. "shippingrates" shows that the lookup ignores case.
    const Case cases[] = {
        {lkTopic, "", "", "Please select a Topic to link this Text too. You can click the ellipsis button to choose "
                          "a Topic. Thank you."},
        {lkPopup, "", "", "Please select a Topic to link this Text too."},
        {lkTopic, "NoSuchPage", "", "Each page has a unique id called a Context String"},
        {lkTopic, "NoSuchPage", "other.chm", nullptr},
        {lkTopic, "shippingrates", "", nullptr},
        {lkPopup, "NoSuchPopup", "", nullptr},
        {lkInternet, "www.nowhere", "", nullptr},
        {lkMacro, "JumpId(x)", "", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.target) + "/" + std::to_string(c.kind));
        qv::test::AnswererScope answers;
        auto dlg = Make();
        dlg->FormShow();
        // Kind, target and help file are set after FormShow, so nothing it fills in can replace
        // them.
        dlg->cbxType->setCurrentIndex(c.kind);
        dlg->fldLinkTo->setText(QString::fromUtf8(c.target));
        dlg->fldHelpFile->setText(QString::fromUtf8(c.helpFile));
        if (c.refusal)
            answers->ExpectBox(QString::fromUtf8(c.refusal), IDOK, QStringLiteral("Warning"));
        // The capture starts just before OK, so lookups made while the dialog was being prepared
        // do not count.
        qv::test::LogCapture log;
        dlg->btnOKClick();
        EXPECT_EQ(dlg->result(), c.refusal ? int(mrNone) : int(mrOk));
        // Only a topic target without another help file is looked up.
        const bool lookedUp = log.Contains(QStringLiteral("LocateW. wsTable=Topics"));
        // *c.target and *c.helpFile test the first character, that is, whether the string is
        // non-empty. "shippingrates" without a help file is looked up; "NoSuchPage" with other.chm
        // is not.
        EXPECT_EQ(lookedUp, c.kind == lkTopic && *c.target && !*c.helpFile);
    }
}

TEST_F(EditLinkTest, RecentLinksAreReadAndRewrittenByOk)
{
    SetIni(kRecent, QStringLiteral("0"), QStringLiteral("2www.a.com"));
    // This kind and the one on the next line are not among the four known ones, 7 being out of
    // range and x no digit. Both are read as 0, and the first character is still cut off, leaving
    // "abc" twice.
    SetIni(kRecent, QStringLiteral("1"), QStringLiteral("7abc"));
    SetIni(kRecent, QStringLiteral("2"), QStringLiteral("xabc"));
    SetIni(kRecent, QStringLiteral("3"), QStringLiteral("1PriceList"));
    SetIni(kRecent, QStringLiteral("4"), QStringLiteral("0Returns"));
    auto dlg = Make();
    dlg->FormShow();
    ASSERT_EQ(dlg->cmbRecent->count(), 5);
    EXPECT_EQ(dlg->cmbRecent->itemText(1), QStringLiteral("abc"));
    EXPECT_EQ(dlg->cmbRecent->itemData(1).toInt(), 0);
    EXPECT_EQ(dlg->cmbRecent->itemText(2), QStringLiteral("abc"));
    EXPECT_EQ(dlg->cmbRecent->itemData(2).toInt(), 0);
    EXPECT_EQ(dlg->cmbRecent->itemData(0).toInt(), lkInternet);

    // Choosing a listed target takes its kind; the row choice then changes the kind again.
    dlg->cmbRecent->setCurrentIndex(3);
    // Entry 3 is "1PriceList", so the kind becomes popup and the target PriceList.
    dlg->cmbRecentSelect();
    EXPECT_EQ(dlg->cbxType->currentIndex(), lkPopup);
    EXPECT_EQ(dlg->fldLinkTo->text(), QStringLiteral("PriceList"));
    dlg->cbxType->setCurrentIndex(lkMacro); // the current kind goes with it to the front
    qv::test::LogCapture log;
    dlg->btnOKClick();
    ASSERT_EQ(dlg->result(), mrOk);
    // The old PriceList entry is taken out and put in front with the kind now selected, which
    // turns 1 into 3. The entries that stood before it move down by one, and Returns, which stood
    // after it, keeps its place.
    EXPECT_EQ(Ini(kRecent, QStringLiteral("0")), QStringLiteral("3PriceList"));
    EXPECT_EQ(Ini(kRecent, QStringLiteral("1")), QStringLiteral("2www.a.com"));
    // Rewriting the list also replaces the two unusable kinds by 0. The repeated "abc" stays,
    // since only the target being confirmed is looked for among the old entries.
    EXPECT_EQ(Ini(kRecent, QStringLiteral("2")), QStringLiteral("0abc"));
    EXPECT_EQ(Ini(kRecent, QStringLiteral("3")), QStringLiteral("0abc"));
    EXPECT_EQ(Ini(kRecent, QStringLiteral("4")), QStringLiteral("0Returns"));
    // The kind confirmed with OK is stored as well and preselected by the next dialog.
    EXPECT_EQ(Ini(QStringLiteral("IDE"), QStringLiteral("LinkLastTypeUsed")), QStringLiteral("3"));
    EXPECT_TRUE(log.Contains(QStringLiteral("cmbRecent=3PriceList")));
    EXPECT_TRUE(log.Contains(QStringLiteral("cmbRecent=0Returns")));
    // The placement is kept as well.
    EXPECT_EQ(Ini(QStringLiteral("Preferences"), QStringLiteral("EditLinkWidth")), QString::number(dlg->width()));
    EXPECT_EQ(Ini(QStringLiteral("Preferences"), QStringLiteral("EditLinkHeight")), QString::number(dlg->height()));
}

TEST_F(EditLinkTest, RecentListShowsNineteenAndKeepsTwenty)
{
    for (int i = 0; i < 25; ++i)
        SetIni(kRecent, QString::number(i), QStringLiteral("2site%1").arg(i));
    auto dlg = Make();
    dlg->FormShow();
    // Of the 25 stored links the box takes site0 to site18.
    EXPECT_EQ(dlg->cmbRecent->count(), 19);
    dlg->cbxType->setCurrentIndex(lkInternet);
    dlg->fldLinkTo->setText(QStringLiteral("new.site"));
    dlg->btnOKClick();
    EXPECT_EQ(Ini(kRecent, QStringLiteral("0")), QStringLiteral("2new.site"));
    // OK puts the new link in front of the 19 that were shown, which makes 20. The last one,
    // site18, therefore lands under key 19.
    EXPECT_EQ(Ini(kRecent, QStringLiteral("19")), QStringLiteral("2site18"));

    // An entry is recognised by its target alone: b was stored with kind 0, is confirmed with kind
    // 1, and appears once, in front, with the new kind.
    const QList<TRecentLink> moved = UpdatedRecentLinks({{2, QStringLiteral("a")}, {0, QStringLiteral("b")}}, 1,
                                                        QStringLiteral("b"));
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved[0].Kind, 1);
    EXPECT_EQ(moved[0].Target, QStringLiteral("b"));
    EXPECT_EQ(moved[1].Target, QStringLiteral("a"));
}

TEST_F(EditLinkTest, LastKindUsedOutsideTheFourKindsCountsAsTopic)
{
    const std::pair<const char *, int> cases[] = {{"2", 2}, {"3", 3}, {"-1", 0}, {"4", 0}, {"77", 0}, {"x", 0}};
    for (const auto &[stored, kind] : cases) {
        SCOPED_TRACE(stored);
        SetIni(QStringLiteral("IDE"), QStringLiteral("LinkLastTypeUsed"), QString::fromLatin1(stored));
        // The constructor already reads the stored kind, so the ini value has to be written before
        // the dialog is created. FormShow is not needed here.
        TfrmEditLink dlg;
        EXPECT_EQ(dlg.cbxType->currentIndex(), kind);
    }
    // The first element fixes the type of the list, and the other braces are converted to it.
    // Whatever the first character is, the rest becomes the target; only the kind falls back to 0.
    for (const auto &[value, kind] : {std::pair{"3m", 3}, {"4m", 0}, {"9m", 0}, {"xm", 0}, {"0m", 0}}) {
        const TRecentLink r = ParseRecentLink(QString::fromLatin1(value));
        EXPECT_EQ(r.Kind, kind) << value;
        EXPECT_EQ(r.Target, QStringLiteral("m"));
    }
}

TEST_F(EditLinkTest, PagePickerModeShowsOnlyTheTopicsAndStillRecords)
{
    qv::test::AnswererScope answers;
    // The script runs while PickTopic is waiting for its dialog, so the checks on the picker's
    // appearance have to be made in here.
    answers->ExpectDialog(QStringLiteral("TfrmEditLink"), [&](QDialog &d) {
        auto &dlg = static_cast<TfrmEditLink &>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Pick Topic"));
        EXPECT_TRUE(dlg.pnlTop->isHidden());
        EXPECT_TRUE(dlg.pnlMid->isHidden());
        // The tabs are looked up by widget because Qt asks for visibility by index.
        EXPECT_FALSE(dlg.pc->isTabVisible(dlg.pc->indexOf(dlg.tsPopups)));
        EXPECT_FALSE(dlg.pc->isTabVisible(dlg.pc->indexOf(dlg.tsAdvanced)));
        EXPECT_TRUE(dlg.pc->isTabVisible(dlg.pc->indexOf(dlg.tsTopics)));
        // The heading and the three topics. Popups are not part of this view.
        EXPECT_EQ(dlg.vtC->TotalCount(), 4);
        dlg.FormShow();
        EXPECT_TRUE(dlg.ChooseTopicRow(returns));
        dlg.btnOKClick();
        // Hands back the result that OK produced, so the picker succeeds only if OK really
        // accepted the row.
        return dlg.result();
    });
    QString cs, title;
    ASSERT_TRUE(PickTopic(cs, title));
    EXPECT_EQ(cs, QStringLiteral("Returns"));
    EXPECT_EQ(title, QStringLiteral("Returns"));
    // A picked topic is remembered like a confirmed link, with kind 0 in front of its context
    // string.
    EXPECT_EQ(Ini(kRecent, QStringLiteral("0")), QStringLiteral("0Returns"));
    EXPECT_EQ(Ini(QStringLiteral("IDE"), QStringLiteral("LinkLastTypeUsed")), QStringLiteral("0"));
}

TEST_F(EditLinkTest, FindBoxesSearchFromTheFocusedRowWithoutWrapping)
{
    auto dlg = Make();
    dlg->FormShow();
    // Types into the find box and returns the ID of the focused row, or 0 when there is none. A
    // search without a hit leaves the focus alone, so the ID of the previous hit comes back.
    auto find = [&](const char *text) {
        dlg->fldFindTopic->setText(QString::fromUtf8(text));
        dlg->fldFindTopicChange();
        return Focused(dlg->vtC) ? Focused(dlg->vtC)->TableID : 0;
    };
    EXPECT_EQ(find("ship"), shipping);       // lower-case text, capitalised title
    EXPECT_EQ(find("Shipping R"), shipping); // further typing keeps the row
    EXPECT_EQ(find("Shipm"), ship2);         // found after the focused row
    EXPECT_EQ(find("Ret"), ship2);           // before the focused row: not found, no wrap
    // The failed search for "Ret" has not touched the target of the last hit either.
    EXPECT_EQ(dlg->fldLinkTo->text(), QStringLiteral("Tracking"));

    dlg->fldFindPopup->setText(QStringLiteral("price"));
    dlg->fldFindPopupChange();
    EXPECT_EQ(Focused(dlg->vtP), nullptr); // the popup box minds letter case
    dlg->fldFindPopup->setText(QStringLiteral("Price"));
    dlg->fldFindPopupChange();
    ASSERT_NE(Focused(dlg->vtP), nullptr);
    EXPECT_EQ(Focused(dlg->vtP)->TableID, price);
    // Focusing a popup switches the kind to popup, and the anchor list is empty.
    EXPECT_EQ(dlg->cbxType->currentIndex(), lkPopup);
    EXPECT_EQ(dlg->fldBookmark->count(), 0);
}

TEST_F(EditLinkTest, NavigationViewIsBuiltOnFirstVisitAndSorts)
{
    auto dlg = Make();
    dlg->FormShow();
    // The list stays empty until its tab is visited, so opening the dialog does not pay for
    // loading it.
    EXPECT_EQ(dlg->vtNav->TotalCount(), 0);
    dlg->pcTopics->setCurrentWidget(dlg->tsNav);
    dlg->pcTopicsTabClick();
    EXPECT_TRUE(navRequested);
    EXPECT_EQ(navLoads, 1);
    ASSERT_EQ(dlg->vtNav->TotalCount(), mainNav.TotalCount());
    ASSERT_GT(dlg->vtNav->TotalCount(), 0);
    // Collects column 0, the help IDs, in the order in which the rows are shown.
    auto order = [&] {
        QStringList ids;
        for (VirtualNode *n = dlg->vtNav->GetFirst(); n; n = dlg->vtNav->GetNext(n))
            ids << dlg->vtNav->Text(n, 0);
        return ids;
    };
    // The IDs are compared as numbers. As text, 5 would come last, after 10, 30 and 40.
    EXPECT_EQ(order(), (QStringList{QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("30"),
                                    QStringLiteral("40")}));
    EXPECT_EQ(dlg->vtNav->Header.ColumnColor(0), QColor(0xF7, 0xF7, 0xF7));
    // A click on the column that is already sorted reverses it, so the largest number comes first.
    dlg->vtNavHeaderClick(0);
    EXPECT_EQ(order().first(), QStringLiteral("40"));
    // HelpID ascending: a row without a number comes first (as 0).
    for (VirtualNode *n = dlg->vtNav->GetFirst(); n; n = dlg->vtNav->GetNext(n))
        if (dlg->vtNav->Text(n, 1) == QLatin1String("Returns"))
            dlg->vtNav->GetNodeData<TPageNodeData>(n)->HelpID = QStringLiteral("n/a");
    // The row changed above was 40. The second reversal brings back ascending order, with "n/a"
    // first as 0 and 30 now the largest.
    dlg->vtNavHeaderClick(0);
    EXPECT_EQ(order().first(), QStringLiteral("n/a"));
    EXPECT_EQ(order().last(), QStringLiteral("30"));
    // Another column starts ascending, whatever the direction of the previous one was, and the
    // tint moves to it with the sort.
    dlg->vtNavHeaderClick(1);
    EXPECT_EQ(dlg->vtNav->Header.SortColumn(), 1);
    EXPECT_EQ(dlg->vtNav->Header.SortDirection(), SortDirection::Ascending);
    EXPECT_FALSE(dlg->vtNav->Header.ColumnColor(0).isValid());
    // 16250871 is 0xF7F7F7, the same tint as before. rgb() also carries the alpha value in its top
    // byte, which the mask removes.
    EXPECT_EQ(dlg->vtNav->Header.ColumnColor(1).rgb() & 0xFFFFFF, 16250871u & 0xFFFFFF);
    EXPECT_EQ(dlg->vtNav->Text(dlg->vtNav->GetFirst(), 1), QStringLiteral("Chapter"));

    // A second visit reuses the rows.
    dlg->pcTopicsTabClick();
    // The counter has not moved, so the second visit did not load the list again.
    EXPECT_EQ(navLoads, 1);

    // Choosing a row in the list chooses the topic.
    dlg->fldFindTopic->setText(QStringLiteral("ret"));
    dlg->fldFindTopicChange();
    EXPECT_EQ(dlg->fldLinkTo->text(), QStringLiteral("Returns"));
}

TEST_F(EditLinkTest, PopupsListOrderImagesAndHelpIdSort)
{
    auto dlg = Make();
    dlg->FormShow();
    ASSERT_EQ(dlg->vtP->TotalCount(), 2);
    VirtualNode *first = dlg->vtP->GetFirst();
    // The order ignores case: by character code the capital P of "Price list" would come before
    // the small a.
    EXPECT_EQ(dlg->vtP->Text(first, 0), QStringLiteral("abc popup"));
    EXPECT_EQ(dlg->vtP->ImageIndex(first), 56); // referenced from another project
    EXPECT_EQ(dlg->vtP->ImageIndex(dlg->vtP->GetNext(first)), 53);
    // The first click sorts by help ID ascending, 7 before 8, and the second one reverses it.
    dlg->vtPHeaderClick(1);
    EXPECT_EQ(dlg->vtP->Text(dlg->vtP->GetFirst(), 1), QStringLiteral("7"));
    dlg->vtPHeaderClick(1);
    EXPECT_EQ(dlg->vtP->Text(dlg->vtP->GetFirst(), 1), QStringLiteral("8"));
}

TEST_F(EditLinkTest, KindChangesTheLabelAndTheInternetControls)
{
    auto dlg = Make();
    dlg->FormShow();
    // Internet stands between other kinds, so the loop sees the controls change over and change
    // back again.
    const std::pair<int, const char *> cases[] = {{lkPopup, "Link to the following Popup:"},
                                                  {lkInternet, "Link to the following Internet url:"},
                                                  {lkMacro, "Use the following WinHelp Macro:"},
                                                  {lkTopic, "Link to the following Topic:"}};
    for (const auto &[kind, label] : cases) {
        dlg->cbxType->setCurrentIndex(kind);
        dlg->cbxTypeSelect();
        EXPECT_EQ(dlg->labLinkTo->text(), QString::fromUtf8(label));
        EXPECT_EQ(!dlg->xbxURLNewWindow->isHidden(), kind == lkInternet);
        // The window box and the new-window tick take turns: exactly one of them is available for
        // each kind.
        EXPECT_EQ(!dlg->cbxWindow->isHidden(), kind != lkInternet);
    }
    EXPECT_EQ(Items(dlg->cbxWindow), (QStringList{QString(), QStringLiteral("Main"), QStringLiteral("Wide")}));
    dlg->xbxURLNewWindow->setChecked(true);
    dlg->xbxURLNewWindowClick();
    // The tick is kept as the window name _blank, the usual HTML name for a new window. The row
    // test further down reads it back from there.
    EXPECT_EQ(dlg->cbxWindow->currentText(), QStringLiteral("_blank"));
}

TEST_F(EditLinkTest, StoredSizeAndPlacement)
{
    // Both stored sizes are too small, so each falls back to its default, 588 high and 692 wide.
    // The constructor applies them, hence no FormShow.
    SetIni(QStringLiteral("Preferences"), QStringLiteral("EditLinkHeight"), QStringLiteral("399"));
    SetIni(QStringLiteral("Preferences"), QStringLiteral("EditLinkWidth"), QStringLiteral("120"));
    TfrmEditLink small;
    EXPECT_EQ(small.height(), 588);
    EXPECT_EQ(small.width(), 692);

    // The second monitor begins where the first ends, at 1600. Their middles are at 800 and at
    // 1600 + 600 = 2200.
    const QRect a(0, 0, 1600, 1000), b(1600, 0, 1200, 900);
    struct Case {
        const char *name;
        QList<QRect> screens;
        int mainLeft, storedLeft, width, height;
        TLinkPlacement want;
    };
    // With one monitor the stored left is kept, even 2500 on a screen 1600 wide. With two, it is
    // kept only if it falls on the monitor of the main window; otherwise the dialog is centred
    // there, for example 2200 - 350 = 1850 for a width of 700. The slack works in opposite
    // directions around 1600: a main window at 1596 already counts as on the second monitor, while
    // a stored left of 1605 still counts as on the first and 1606 does not.
    const Case cases[] = {
        {"one monitor keeps the stored left", {a}, 3000, 2500, 700, 500, {2500, 40, 700, 500}},
        {"small sizes take the defaults", {a}, 0, 10, 300, 200, {10, 40, 692, 588}},
        {"both on the first monitor", {a, b}, 100, 300, 700, 500, {300, 40, 700, 500}},
        {"both on the second monitor", {a, b}, 1700, 2000, 700, 500, {2000, 40, 700, 500}},
        {"main on the second, left on the first: centred there", {a, b}, 1700, 300, 700, 500,
         {1600 + 600 - 350, 40, 700, 500}},
        {"main on the first, left on the second: centred there", {a, b}, 100, 2000, 700, 500,
         {800 - 350, 40, 700, 500}},
        {"edges: both just past the slack", {a, b}, 1596, 1606, 700, 500, {1606, 40, 700, 500}},
        {"edges: the left within the slack counts as the first", {a, b}, 1596, 1605, 700, 500,
         {1600 + 600 - 350, 40, 700, 500}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The monitors are passed in as rectangles, so the result does not depend on the screens
        // of the machine running the test. The top of 40 comes back unchanged in each case.
        const TLinkPlacement p = EditLinkPlacement(c.screens, c.mainLeft, c.storedLeft, 40, c.width, c.height);
        EXPECT_EQ(p.Left, c.want.Left);
        EXPECT_EQ(p.Top, c.want.Top);
        EXPECT_EQ(p.Width, c.want.Width);
        EXPECT_EQ(p.Height, c.want.Height);
    }
}

TEST_F(EditLinkTest, IncrementalSearchInTheContentsView)
{
    auto dlg = Make();
    dlg->FormShow();
    VirtualNode *found = dlg->vtC->SearchIncrementally(QStringLiteral("RET"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(dlg->vtC->GetNodeData<TPageNodeData>(found)->TableID, returns);
    // The search does more than return the node: it chooses the row, so the target follows.
    EXPECT_EQ(dlg->fldLinkTo->text(), QStringLiteral("Returns"));
}

} // namespace

namespace {

TEST_F(EditLinkTest, LinkRowsGoInAndComeOut)
{
    struct Case {
        const char *name;
        TLinkRow stored;
        bool newWindow; // ticked after showing
        const char *windowOut;
    };
    // Each row is put into the dialog, confirmed unchanged and read back. The new-window tick has
    // no field of its own and is recognised by the window _blank. A popup width of 0 means none
    // was stored: the dialog shows 250, and 250 is what comes back, while 300 is kept.
    const Case cases[] = {
        {"topic with window and anchor",
         {QStringLiteral("T"), {}, QStringLiteral("ShippingRates"), {}, QStringLiteral("Wide"), QStringLiteral("f1"),
          QStringLiteral("Step1"), 0},
         false, "Wide"},
        {"internet in a new window",
         {QStringLiteral("I"), {}, QStringLiteral("www.x.com"), {}, QStringLiteral("_blank"), {}, {}, 300}, true,
         "_blank"},
        {"internet in the same window", {QStringLiteral("I"), {}, QStringLiteral("www.x.com"), {}, {}, {}, {}, 0},
         false, ""},
        {"macro", {QStringLiteral("M"), {}, QStringLiteral("Beep()"), {}, QStringLiteral("Main"), {}, {}, 0}, false,
         "Main"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TfrmEditLink dlg;
        FillContentsView(*dlg.vtC, mainC);
        // Has to run before FormShow. With the target filled in, "the text" is not used for a
        // guess, and the stored anchor can be selected once the list is filled.
        PresetLinkDialog(dlg, QStringLiteral("the text"), &c.stored);
        EXPECT_EQ(dlg.labOriginalCS->text(), c.stored.LinkToCS);
        EXPECT_EQ(dlg.fldHtmlPopupWidth->text(),
                  c.stored.HtmlPopupWidth ? QString::number(c.stored.HtmlPopupWidth) : QStringLiteral("250"));
        dlg.FormShow();
        EXPECT_EQ(dlg.xbxURLNewWindow->isChecked(), c.newWindow);
        dlg.btnOKClick();
        ASSERT_EQ(dlg.result(), mrOk);
        const TLinkRow row = LinkRowFromDialog(dlg, QStringLiteral("From"));
        EXPECT_EQ(row.LinkType, c.stored.LinkType);
        // The source page is supplied by the caller, not by the dialog, so it comes back as the
        // argument given above.
        EXPECT_EQ(row.LinkFromCS, QStringLiteral("From"));
        EXPECT_EQ(row.LinkToCS, c.stored.LinkToCS);
        EXPECT_EQ(row.Window, QString::fromUtf8(c.windowOut));
        EXPECT_EQ(row.Frame, c.stored.Frame);
        EXPECT_EQ(row.Bookmark, c.stored.Bookmark);
        EXPECT_EQ(row.HtmlPopupWidth, c.stored.HtmlPopupWidth ? c.stored.HtmlPopupWidth : 250);
    }
    // A new link starts at width 250 with its text kept for the guess.
    TfrmEditLink fresh;
    // A null row stands for a new link: there is no original target to remember.
    PresetLinkDialog(fresh, QStringLiteral("Returns"), nullptr);
    EXPECT_EQ(fresh.fldText->text(), QStringLiteral("Returns"));
    EXPECT_EQ(fresh.fldHtmlPopupWidth->text(), QStringLiteral("250"));
    EXPECT_TRUE(fresh.labOriginalCS->text().isEmpty());
}

} // namespace
