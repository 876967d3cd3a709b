// Links in the page editors on a real main window: creating, editing and deleting them,
// the anchor submenu, removing the links to a deleted page, following links and their
// history, hover texts and export URLs.

#include "EditorCommandsFixture.h"
#include "ScriptedAnswerer.h"
#include "common/qv_CheckBoxQuestion.h"
#include "dialogs/qv_EditLink.h"
#include "editor/qv_EditorAdaptations.h"
#include "editor/qv_LinkModel.h"
#include "pages/qv_PageBlob.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Process.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <sqlite3.h>

using namespace qv;
using qv::test::AnswererScope;
using qv::test::EditorCommandsTest;

namespace {

// Runs the link commands of a real main window and checks what they leave in the editors, the
// database and the status label. A test calls Project() for a known set of pages, loads text whose
// link item has a Jump style and a LinkID as its tag, places the caret or selection, and then
// calls the window's handlers directly. The dialogs and message boxes a handler will raise are
// queued on an AnswererScope beforehand. Rows reads the database through sqlite3 itself and
// flattens the result, columns joined by "|" and rows by ",", so one string comparison covers a
// whole query. LinkRemovalTest adds stored page blobs, because removing links to a page rewrites
// text that is not open in an editor.
QString Rows(const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    QStringList rows;
    // A statement that does not compile gives a visible marker, since an empty string would look
    // like a query without rows.
    if (sqlite3_prepare_v2(dm->db.Handle(), sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return QStringLiteral("<bad sql>");
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList cols;
        // A NULL column has no text and shows up as an empty field between the bars.
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
        rows << cols.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    return rows.join(QLatin1Char(','));
}

// The returned index belongs to the style table passed in, so pass the one that the document
// holding the link items uses.
int LinkStyle(RVStyle &st, int color = 0xFF0000)
{
    RVTextStyle link = st.TextStyles[0];
    link.Jump = true;
    link.Color = color;
    link.Style |= fsUnderline;
    return st.TextStyles.Add(link);
}

class LinksTest : public EditorCommandsTest {
protected:
    // Topics 1 "Intro" and 2 "Other", popup 3 "Pop"; Intro is open.
    TfrmMain &Project()
    {
        TfrmMain &f = Ready();
        // Pages and links left by the fixture are wiped, so the IDs 1, 2 and 3 are known and a
        // count of Links starts at 0.
        for (const char *sql : {"DELETE FROM Topics", "DELETE FROM Popups", "DELETE FROM Links",
                                "INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) VALUES "
                                "(1, 0, 10000, 'T', 'Intro', 'intro'), (2, 0, 20000, 'T', 'Other', 'other')",
                                "INSERT INTO Popups (ID, Title, ContextString) VALUES (3, 'Pop', 'pop')"})
            dm->db.Execute(QString::fromLatin1(sql));
        f.LoadVContentsTree();
        f.LoadVPopupsTree();
        f.ContentsTreeReady = true;
        f.BO_TOPIC_LEAVE_OK = true;
        f.GetNodeWithIDAndMakeCurrent(f.vtC, 1);
        // The focus handler is called by hand, so opening Intro does not depend on the tree
        // raising the event.
        f.vtCFocusChanged(f.vtC, f.vtC->FocusedNode(), 0);
        // The editors are emptied after the page has been opened, so whatever that loaded is gone
        // and both accept changes.
        for (RichViewEdit *ed : {f.rvScroll, f.rvNonscroll}) {
            ed->Clear();
            ed->setReadOnly(false);
        }
        f.ActiveEditor = f.rvScroll;
        // Cleared after the editors are prepared, so that opening the page does not leave the
        // modified flag set.
        f.BO_RV_MODIFIED = false;
        f.BO_PAGE_REFERENCED = false;
        f.BO_SAVE_WITHOUT_ASKING = true;
        return f;
    }
    // "Go to " + the link text in the link style with the tag.
    static void LinkText(RichViewEdit &ed, const QString &tag, const QString &text = QStringLiteral("there"))
    {
        // The document shares the editor's style object, which is why an index made with
        // ed.Style() below fits its items.
        RVDocument doc(ed.StylePtr());
        doc.AddNL(QStringLiteral("Go to "), 0, 0);
        doc.AddNL(text, LinkStyle(ed.Style()), -1);
        // Item 1 is the link, between "Go to " at 0 and " now" at 2. Tests that use this helper
        // place the caret with SetCaret(1, n) and read GetItemTag(1).
        doc.GetItem(1).Tag = tag;
        doc.AddNL(QStringLiteral(" now"), 0, -1);
        ed.LoadDocument(doc);
    }
    // Takes the type first, whereas GetNewLinkID wants the two context strings before it. Returns
    // the new LinkID, which tests write into the text as the tag.
    static int AddLink(const char *type, const char *from, const char *to, const char *bookmark = "")
    {
        return dm->GetNewLinkID(QLatin1String(from), QLatin1String(to), QLatin1String(type), QString(), QString(),
                                QString(), QLatin1String(bookmark), QStringLiteral("0"));
    }
};

TEST_F(LinksTest, CreatingIsRefusedWithoutTextOnReadOnlyPagesAndOnPopupsWhenDeclined)
{
    TfrmMain &f = Project();
    RVDocument doc(f.rvScroll->StylePtr());
    doc.AddNL(QStringLiteral("plain words"), 0, 0);
    f.rvScroll->LoadDocument(doc);
    // Taken before the first refusal and compared after the last, so a change made by one of the
    // refused commands in between would show.
    const QByteArray before = f.rvScroll->SaveRVF();
    AnswererScope answerer;
    answerer->ExpectBox(QStringLiteral("Please select some text first. For example, double-click the current word and then "
                                       "create your Link"),
                        IDOK);
    f.mnuInsertLinkClick();

    // Selects "plain", which satisfies the check for selected text; the refusals that follow
    // therefore come from the page's state.
    f.rvScroll->SetLinearSelection(0, 5);
    f.rvScroll->setReadOnly(true);
    // The editor is read-only in both steps. This flag alone decides whether the user is told that
    // the page is referenced or that it is locked.
    f.BO_PAGE_REFERENCED = true;
    answerer->ExpectBox(QStringLiteral("This page is Referenced (Read Only)"), IDOK);
    f.mnuInsertLinkClick();
    f.BO_PAGE_REFERENCED = false;
    answerer->ExpectBox(QStringLiteral("This page is currently locked"), IDOK);
    f.mnuInsertLinkClick();
    f.rvScroll->setReadOnly(false);

    // With the popups tab in front the command asks first, and cancelling the question must stop
    // it before a row or a tag is written.
    f.pcLeft->setCurrentWidget(f.tsP);
    bool asked = false;
    answerer->ExpectDialog(QStringLiteral("frmCheckBoxQuestion"), [&](QDialog &d) {
        asked = static_cast<TfrmCheckBoxQuestion &>(d).lab->text().startsWith(QStringLiteral("Popups do not support links"));
        return int(mrCancel);
    });
    f.mnuInsertLinkClick();
    EXPECT_TRUE(asked);
    EXPECT_EQ(f.rvScroll->SaveRVF(), before);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Links")), QStringLiteral("0"));
}

TEST_F(LinksTest, NewTopicLinkWritesItsRowAndTagsTheTextInBlue)
{
    TfrmMain &f = Project();
    SetIni("Preferences", "LinkFontColor", QStringLiteral("255")); // red in the settings
    RVDocument doc(f.rvScroll->StylePtr());
    doc.AddNL(QStringLiteral("Read the other page"), 0, 0);
    f.rvScroll->LoadDocument(doc);
    // "Read the " is 9 characters long, so offset 9 with length 5 covers "other".
    f.rvScroll->SetLinearSelection(9, 5); // "other"
    AnswererScope answerer;
    answerer->ExpectDialog(QStringLiteral("TfrmEditLink"), [&](QDialog &d) {
        auto &dlg = static_cast<TfrmEditLink &>(d);
        EXPECT_EQ(dlg.fldText->text(), QStringLiteral("other"));
        EXPECT_EQ(dlg.fldHtmlPopupWidth->text(), QStringLiteral("250"));
        dlg.cbxType->setCurrentIndex(lkTopic);
        dlg.fldLinkTo->setText(QStringLiteral("other"));
        // The dialog starts with a width of 250. Setting it to 0 does not reach the database: the
        // row checked below still holds 250.
        dlg.fldHtmlPopupWidth->setText(QStringLiteral("0"));
        f.LinkDialogConfirmed = true; // what the dialog's OK does
        return int(mrOk);
    });
    f.mnuInsertLinkClick();

    EXPECT_EQ(Rows(QStringLiteral("SELECT LinkFromCS, LinkToCS, LinkType, HtmlPopupWidth FROM Links")),
              QStringLiteral("intro|other|T|250"));
    const QString id = Rows(QStringLiteral("SELECT LinkID FROM Links"));
    RichViewEdit &ed = *f.rvScroll;
    int linkItem = -1;
    // Linking part of a text splits it into several items, so the link is looked up by its text
    // instead of by a fixed index.
    for (int i = 0; i < ed.ItemCount(); ++i)
        if (ed.GetItemText(i) == QLatin1String("other"))
            linkItem = i;
    ASSERT_GE(linkItem, 0);
    EXPECT_EQ(ed.GetItemTag(linkItem), id);
    const RVTextStyle &style = ed.Style().TextStyles[ed.GetItemStyle(linkItem)];
    EXPECT_TRUE(style.Jump);
    EXPECT_EQ(style.JumpCursor, 101);
    EXPECT_TRUE(style.Style & fsUnderline);
    // 16711680 is 0xFF0000, which is blue here because red sits in the low byte; the setting 255
    // would be red.
    EXPECT_EQ(style.Color, 16711680) << "the dialog's OK ends in pure blue whatever the setting says";
    EXPECT_TRUE(f.BO_RV_MODIFIED);
}

TEST_F(LinksTest, ARowThatCannotBeWrittenLeavesTheTextUnlinked)
{
    TfrmMain &f = Project();
    // The trigger aborts each INSERT into Links, so the command gets past its dialog and then
    // fails to obtain a row.
    ASSERT_EQ(sqlite3_exec(dm->db.Handle(),
                           "CREATE TRIGGER no_links BEFORE INSERT ON Links BEGIN SELECT RAISE(ABORT, 'full'); END", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    RVDocument doc(f.rvScroll->StylePtr());
    doc.AddNL(QStringLiteral("Read more"), 0, 0);
    f.rvScroll->LoadDocument(doc);
    const QByteArray before = f.rvScroll->SaveRVF();
    // Offset 5, length 4 is "more".
    f.rvScroll->SetLinearSelection(5, 4);
    AnswererScope answerer;
    answerer->ExpectDialog(QStringLiteral("TfrmEditLink"), [](QDialog &d) {
        static_cast<TfrmEditLink &>(d).fldLinkTo->setText(QStringLiteral("other"));
        return int(mrOk);
    });
    answerer->ExpectBox(QStringLiteral("The link could not be created"), IDOK);
    f.mnuInsertLinkClick();
    // A tag of "0" would mean that the result of the failed insert had been written into the text
    // as if it were a LinkID.
    for (int i = 0; i < f.rvScroll->ItemCount(); ++i)
        EXPECT_NE(f.rvScroll->GetItemTag(i), QStringLiteral("0"));
    EXPECT_EQ(f.rvScroll->SaveRVF(), before);

    // The same for a link to an anchor of the page.
    f.rvScroll->SetLinearSelection(5, 4);
    // The ampersand marks the menu's shortcut letter and must be removed: the chosen anchor is
    // "sec".
    QAction entry(QStringLiteral("&sec"));
    answerer->ExpectBox(QStringLiteral("The link could not be created"), IDOK);
    f.mnuPopLinkAnchor0Click(&entry);
    EXPECT_EQ(f.ChosenAnchorName, QStringLiteral("sec"));
    EXPECT_EQ(f.rvScroll->SaveRVF(), before);
}

TEST_F(LinksTest, EditingAPastedLinkGivesItARowOfItsOwn)
{
    TfrmMain &f = Project();
    // The row belongs to page "other", while the text carrying its tag is in Intro. That is the
    // state after a link is copied from one page to another.
    const int foreign = AddLink("T", "other", "pop");
    LinkText(*f.rvScroll, QString::number(foreign));
    // The caret stands inside the link with nothing selected; the command extends this to the
    // whole link, as the dialog's text shows.
    f.rvScroll->SetCaret(1, 2);
    AnswererScope answerer;
    answerer->ExpectDialog(QStringLiteral("TfrmEditLink"), [](QDialog &d) {
        auto &dlg = static_cast<TfrmEditLink &>(d);
        EXPECT_EQ(dlg.labOriginalCS->text(), QStringLiteral("pop"));
        EXPECT_EQ(dlg.fldText->text(), QStringLiteral("there")) << "the whole link is selected";
        dlg.cbxType->setCurrentIndex(lkPopup);
        dlg.fldLinkTo->setText(QStringLiteral("pop"));
        return int(mrOk);
    });
    f.mnuInsertLinkClick();
    // The row of the other page must stay as it was, because the link there still uses it. The
    // edit lands in a second row, from "intro", with the next LinkID.
    EXPECT_EQ(Rows(QStringLiteral("SELECT LinkID, LinkFromCS, LinkToCS, LinkType FROM Links ORDER BY LinkID")),
              QString::number(foreign) + QStringLiteral("|other|pop|T,") + QString::number(foreign + 1) +
                  QStringLiteral("|intro|pop|P"));
    EXPECT_EQ(f.rvScroll->GetItemTag(1), QString::number(foreign + 1));
}

TEST_F(LinksTest, TranslationEditsAlwaysMakeANewRow)
{
    TfrmMain &f = Project();
    // This row does come from the open page, so the ownership rule for pasted links would allow
    // changing it in place. In a translation a new row is made even so.
    const int own = AddLink("T", "intro", "other");
    f.pcMain->setCurrentWidget(f.tsTranslations);
    // The translation editor is prepared as unprotected and writable, and is made the active one,
    // before the command runs.
    f.Action(QStringLiteral("mnuTrUnprotect"))->setCheckable(true);
    f.Action(QStringLiteral("mnuTrUnprotect"))->setChecked(true);
    f.rvTrScroll->setReadOnly(false);
    f.ActiveTrEditor = f.rvTrScroll;
    LinkText(*f.rvTrScroll, QString::number(own));
    // Round 1 moves the tag from own to own + 1. Round 2 edits a row that the translation itself
    // created and still gets own + 2, so three rows exist at the end.
    for (int round = 1; round <= 2; ++round) {
        f.rvTrScroll->SetCaret(1, 2);
        AnswererScope answerer;
        answerer->ExpectDialog(QStringLiteral("TfrmEditLink"), [](QDialog &) { return int(mrOk); });
        f.mnuInsertLinkClick();
        EXPECT_EQ(f.rvTrScroll->GetItemTag(1), QString::number(own + round)) << round;
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Links")), QStringLiteral("3"));
    // The row that the page's main text refers to keeps its target.
    EXPECT_EQ(Rows(QStringLiteral("SELECT LinkFromCS, LinkToCS FROM Links WHERE LinkID = ") + QString::number(own)),
              QStringLiteral("intro|other"));
}

TEST_F(LinksTest, ExpandableParagraphLinksAndBadTags)
{
    TfrmMain &f = Project();
    // In a row of type X the image names take the place of a page: "plus.gif" is stored as the
    // target and appears in the dialog as the hidden image.
    const int x = dm->GetNewLinkID(QStringLiteral("intro"), QStringLiteral("plus.gif"), QStringLiteral("X"),
                                   QStringLiteral("minus.gif"), QString(), QString(), QStringLiteral("none"), QString());
    LinkText(*f.rvScroll, QString::number(x));
    f.rvScroll->SetCaret(1, 1);
    AnswererScope answerer;
    // The type of the row selects the dialog. An X row opens this one instead of TfrmEditLink.
    answerer->ExpectDialog(QStringLiteral("frmExpandableParagraph"), [](QDialog &d) {
        EXPECT_EQ(d.findChild<QLineEdit *>(QStringLiteral("fldHiddenImage"))->text(), QStringLiteral("plus.gif"));
        return int(mrOk);
    });
    f.mnuInsertLinkClick();

    struct Case {
        const char *name, *tag;
    } cases[] = {{"not a number", "abc"}, {"no row", "999"}};
    // A tag that is no number and a number without a row end in the same message, and the tag
    // stays in the text so that the user can delete the link.
    for (const Case &c : cases) {
        LinkText(*f.rvScroll, QLatin1String(c.tag));
        f.rvScroll->SetCaret(1, 1);
        answerer->ExpectBox(QStringLiteral("This link no longer exists. Please right-click and Delete it"), IDOK);
        f.mnuInsertLinkClick();
        EXPECT_EQ(f.rvScroll->GetItemTag(1), QLatin1String(c.tag)) << c.name;
    }
}

TEST_F(LinksTest, DeleteLinkChangesOnlyThatItemAndKeepsTheRow)
{
    TfrmMain &f = Project();
    const int id = AddLink("T", "intro", "other");
    RichViewEdit &ed = *f.rvScroll;
    RVDocument doc(ed.StylePtr());
    // Both links use one style index. Unlinking "one" therefore has to give that item another
    // style; clearing Jump in the shared style would unlink "two" as well.
    const int link = LinkStyle(ed.Style());
    doc.AddNL(QStringLiteral("one"), link, 0);
    doc.GetItem(0).Tag = QString::number(id);
    doc.AddNL(QStringLiteral(" and "), 0, -1);
    doc.AddNL(QStringLiteral("two"), link, -1);
    doc.GetItem(2).Tag = QStringLiteral("77");
    ed.LoadDocument(doc);
    ed.SetCaret(0, 1);
    f.mnuEditUnlinkClick();
    EXPECT_TRUE(ed.GetItemTag(0).isEmpty());
    EXPECT_FALSE(ed.Style().TextStyles[ed.GetItemStyle(0)].Jump);
    EXPECT_EQ(ed.GetItemTag(2), QStringLiteral("77"));
    EXPECT_EQ(ed.GetItemStyle(2), link) << "the other link keeps the shared style";
    EXPECT_TRUE(ed.Style().TextStyles[link].Jump);
    // Deleting a link in the editor touches the text alone. Its row is still in the database.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Links")), QStringLiteral("1"));

    AnswererScope answerer;
    const QString noLink = QStringLiteral("Either there is no link here, or some of the highlighted text is outside the link. "
                                          "Please do not select any text, then right-click within the link and select "
                                          "\"Delete Link\". Thank you");
    answerer->ExpectBox(noLink, IDOK);
    // Item 1 is the plain " and " between the links.
    ed.SetCaret(1, 2);
    f.mnuEditUnlinkClick();
    answerer->ExpectBox(noLink, IDOK);
    // In "one and two" the range from 2 to 10 starts in the unlinked "one" and ends two characters
    // into "two".
    ed.SetLinearSelection(2, 8); // from the plain text into the link
    f.mnuEditUnlinkClick();
    // The selection still reaches outside the link, yet the locked message is the one expected, so
    // the read-only check comes first.
    ed.setReadOnly(true);
    answerer->ExpectBox(QStringLiteral("This page is currently locked"), IDOK);
    f.mnuEditUnlinkClick();
}

TEST_F(LinksTest, AnchorSubmenuOffersTheFirst31SortedNamesAndMakesASamePageLink)
{
    TfrmMain &f = Project();
    // The anchor type has to be registered before the anchors are made and loaded.
    InstallEditorAdaptations();
    RVDocument doc(f.rvScroll->StylePtr());
    doc.AddNL(QStringLiteral("Jump"), 0, 0);
    for (int i = 40; i > 0; --i) {
        // Names are added from a40 down to a01, so the expected order can come only from sorting.
        // The last one has a help ID, to show that the menu leaves it out.
        const QString hint = QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')) + (i == 1 ? QStringLiteral(" [5]") : QString());
        doc.AddControl(QString(AnchorItemName), f.MakeAnchorObject(hint, QStringLiteral("intro")), -1);
    }
    f.rvScroll->LoadDocument(doc);
    // Opening the parent menu is what fills the anchor submenu, so this call must come before its
    // entries are read.
    f.mnuPopCreateLinkSubClick();
    QAction *sub = f.Action(QStringLiteral("mnuPopLinkAnchor"));
    ASSERT_TRUE(sub && sub->menu());
    EXPECT_TRUE(sub->isVisible());
    QStringList shown;
    // Hidden entries are skipped, because the submenu may hold actions that are not offered at the
    // moment.
    for (QAction *a : sub->menu()->actions())
        if (a->isVisible())
            shown << a->text();
    ASSERT_EQ(shown.size(), 31);
    EXPECT_EQ(shown.first(), QStringLiteral("a01")) << "the name without its help ID";
    EXPECT_EQ(shown.last(), QStringLiteral("a31"));

    f.rvScroll->SetLinearSelection(0, 4);
    f.mnuPopLinkAnchor0Click(sub->menu()->actions().first());
    // A link to an anchor of the same page goes from "intro" to "intro", with the anchor's name in
    // Bookmark. The width is 400 here, while a link made through the dialog got 250.
    EXPECT_EQ(Rows(QStringLiteral("SELECT LinkFromCS, LinkToCS, LinkType, Bookmark, HtmlPopupWidth FROM Links")),
              QStringLiteral("intro|intro|T|a01|400"));
    EXPECT_EQ(f.rvScroll->GetItemTag(0), Rows(QStringLiteral("SELECT LinkID FROM Links")));

    f.rvScroll->Clear();
    // The submenu is rebuilt from the emptied text; without anchors it is hidden.
    f.mnuPopCreateLinkSubClick();
    EXPECT_FALSE(sub->isVisible());
}

// ---- removing the links to a deleted page ----------------------------------------------

class LinkRemovalTest : public LinksTest {
protected:
    // Gives a page in its stored form, compressed RVF. The document works on its own copy of the
    // style table, so styles added by the callback do not reach the open editor.
    QByteArray Blob(const std::function<void(RVDocument &)> &build)
    {
        RVDocument doc(std::make_shared<RVStyle>(frm->rvScroll->Style()));
        build(doc);
        return CompressStream(RVStream::SaveRVF(doc));
    }
    // Table and field names cannot be bound as parameters and are put into the SQL text; the blob
    // and the ID are bound.
    void SetBlob(const char *table, const char *field, int id, const QByteArray &blob)
    {
        dm->db.Execute(QStringLiteral("UPDATE %1 SET %2 = :B WHERE ID = :I").arg(QLatin1String(table), QLatin1String(field)),
                       {{QStringLiteral("B"), blob}, {QStringLiteral("I"), id}});
    }
    // Collects text items with a Jump style, cells included, whatever their tag. The pointers lead
    // into the document passed in, so use them while it exists and is unchanged.
    static QList<const RVItem *> LinkItems(RVDocument &doc)
    {
        QList<const RVItem *> out;
        ForEachItem(doc, [&](RVDocument &d, int i, const QList<int> &) {
            if (d.GetItem(i).IsText() && d.Style().TextStyles[d.GetItem(i).StyleNo].Jump)
                out << &d.GetItem(i);
        });
        return out;
    }
    // The reverse of Blob and SetBlob. Rows reads columns as text, which would stop at a zero
    // byte, so the blob travels as hex digits and is decoded here.
    RVDocument Stored(const char *table, const char *field, int id)
    {
        const QByteArray blob = QByteArray::fromHex(
            Rows(QStringLiteral("SELECT hex(%1) FROM %2 WHERE ID = %3").arg(QLatin1String(field), QLatin1String(table)).arg(id))
                .toLatin1());
        return RVStream::ReadRVF(UnCompressStream(blob), frm->rvScroll->Style());
    }
    // Topic "other" links to "intro" from both regions (the scrolling one inside a table
    // cell, plus a pasted copy); popup "pop" links to it; an "I" row names it by chance.
    void Linked()
    {
        const int t = AddLink("T", "other", "intro");
        const int p = AddLink("P", "pop", "intro");
        // This row and the next must survive the removal of links to "intro": the first has the
        // right target but is an internet link, the second is a topic link to "pop".
        AddLink("I", "other", "intro");
        AddLink("T", "other", "pop");
        // Writes "see " and the tagged link, with a table between them on request. The table is
        // then item 1, which the later GetTable(1) relies on, and its cell link carries the same
        // tag as the pasted copy.
        auto linked = [](RVDocument &d, int tag, bool inTable) {
            RVTextStyle st = d.Style().TextStyles[0];
            st.Jump = true;
            const int link = d.Style().TextStyles.Add(st);
            d.AddNL(QStringLiteral("see "), 0, 0);
            if (inTable) {
                auto table = std::make_unique<RVTable>(1, 1, d.StylePtr());
                table->Cell(0, 0)->Doc.AddNL(QStringLiteral("cell link"), link, 0);
                table->Cell(0, 0)->Doc.GetItem(0).Tag = QString::number(tag);
                d.AddTable(std::move(table), 0);
            }
            d.AddNL(QStringLiteral("intro"), link, 0);
            d.GetItem(d.ItemCount() - 1).Tag = QString::number(tag);
        };
        SetBlob("Topics", "RVNonscroll", 2, Blob([&](RVDocument &d) { linked(d, t, false); }));
        SetBlob("Topics", "RV", 2, Blob([&](RVDocument &d) { linked(d, t, true); }));
        SetBlob("Popups", "RV", 3, Blob([&](RVDocument &d) { linked(d, p, false); }));
    }
    // Covers the link rows and the raw bytes of the pages in one string. The fixed row order makes
    // two snapshots comparable.
    QString Snapshot()
    {
        return Rows(QStringLiteral("SELECT LinkID, LinkType, LinkFromCS, LinkToCS FROM Links ORDER BY LinkID")) +
               QLatin1Char('/') + Rows(QStringLiteral("SELECT ID, hex(RV), hex(RVNonscroll) FROM Topics ORDER BY ID")) +
               QLatin1Char('/') + Rows(QStringLiteral("SELECT ID, hex(RV) FROM Popups ORDER BY ID"));
    }
};

TEST_F(LinkRemovalTest, NobodyLinkingGivesZeroAndWritesNothing)
{
    TfrmMain &f = Project();
    Linked();
    const QString before = Snapshot();
    EXPECT_EQ(f.DeleteAllLinks(QStringLiteral("nobody")), 0);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(LinkRemovalTest, EveryLinkingItemIsUnlinkedAndOtherKindsStay)
{
    TfrmMain &f = Project();
    Linked();
    // The result counts unlinked text items, not rows: 2 + 1 + 1 = 4 items, though only two rows
    // are deleted.
    EXPECT_EQ(f.DeleteAllLinks(QStringLiteral("intro")), 4) << "two in the scrolling text, one in the other region, one popup";
    EXPECT_EQ(Rows(QStringLiteral("SELECT LinkType, LinkToCS FROM Links ORDER BY LinkID")), QStringLiteral("I|intro,T|pop"));
    for (auto [table, field, id] : {std::tuple{"Topics", "RVNonscroll", 2}, std::tuple{"Topics", "RV", 2},
                                    std::tuple{"Popups", "RV", 3}}) {
        RVDocument doc = Stored(table, field, id);
        EXPECT_TRUE(LinkItems(doc).isEmpty()) << table << "." << field;
    }
    // The unlinked text itself must remain in the cell, without its tag and in black.
    RVDocument sc = Stored("Topics", "RV", 2);
    const RVItem &cell = sc.GetTable(1)->Cell(0, 0)->Doc.GetItem(0);
    EXPECT_EQ(cell.Text, QStringLiteral("cell link"));
    EXPECT_TRUE(cell.Tag.isEmpty());
    EXPECT_EQ(sc.Style().TextStyles[cell.StyleNo].Color, kColorBlack);
}

TEST_F(LinkRemovalTest, DeleteTopicCommandReportsTheCountAndAFailureTakesEverythingBack)
{
    TfrmMain &f = Project();
    Linked();
    const QString before = Snapshot();
    // Throws when the command reaches its "index" step, to make the deletion fail partway.
    f.PageCommandStep = [](const QString &step) {
        if (step == QLatin1String("index"))
            throw std::runtime_error("forced");
    };
    {
        AnswererScope answerer;
        // One box is queued for this run: the command fails before it could report how many links
        // were removed.
        answerer->ExpectBox(QStringLiteral("There are other Topics that link to this."), IDYES);
        f.GetNodeWithIDAndMakeCurrent(f.vtC, 1);
        f.mnuEditDeleteTopicClick(nullptr);
    }
    EXPECT_EQ(Snapshot(), before) << "rows and pages as they were";

    f.PageCommandStep = nullptr;
    // Without its row the popup's link no longer counts as a link to "intro", so the report falls
    // from 4 to 3.
    dm->db.Execute(QStringLiteral("DELETE FROM Links WHERE LinkFromCS = 'pop'"));
    AnswererScope answerer;
    answerer->ExpectBox(QStringLiteral("There are other Topics that link to this."), IDYES);
    answerer->ExpectBox(QStringLiteral("Link Integrity has removed 3 links that would otherwise have been orphaned."), IDOK);
    // The command deletes the page that is current in the tree, so topic 1 is selected again
    // first.
    f.GetNodeWithIDAndMakeCurrent(f.vtC, 1);
    f.mnuEditDeleteTopicClick(nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Topics WHERE ID = 1")), QStringLiteral("0"));
}

// ---- following links ---------------------------------------------------------------------

TEST_F(LinksTest, DoubleClickFollowsWithCtrlOrLiveLinksAndEditsOtherwise)
{
    TfrmMain &f = Project();
    const int id = AddLink("T", "intro", "other");
    bool ctrl = false;
    // The handler asks this function for the state of the Ctrl key, and it reads the local
    // variable, so the test can "press" the key by setting ctrl.
    f.CtrlKeyHeld = [&] { return ctrl; };
    LinkText(*f.rvScroll, QString::number(id));
    f.rvScroll->SetCaret(1, 1);
    {
        AnswererScope answerer;
        // With neither Ctrl nor live-link mode a double click is the edit command, which is also
        // why the read-only page below answers with the locked message.
        answerer->ExpectDialog(QStringLiteral("TfrmEditLink"), [](QDialog &) { return int(mrCancel); });
        f.rvScrollRVDblClick(f.rvScroll);
    }
    f.rvScroll->setReadOnly(true);
    {
        AnswererScope answerer;
        answerer->ExpectBox(QStringLiteral("This page is currently locked"), IDOK);
        f.rvScrollRVDblClick(f.rvScroll);
    }
    f.rvScroll->setReadOnly(false);
    f.btnLiveLinksClick();
    EXPECT_EQ(f.LiveLinksGlyph, 99);
    f.rvScrollRVDblClick(f.rvScroll);
    EXPECT_EQ(f.FocusedContentsPageID(), 2) << "live-link mode follows";
    // Entry 0 describes the page that was left: its title as the text and its ID as the data,
    // which going back uses to find the page.
    EXPECT_TRUE(f.mnuPopNavBack[0]->isVisible());
    EXPECT_EQ(f.mnuPopNavBack[0]->text(), QStringLiteral("Intro"));
    EXPECT_EQ(f.mnuPopNavBack[0]->data().toInt(), 1);
    EXPECT_EQ(f.NavBackGlyph, 100);

    f.mnuPopNavBack0Click(f.mnuPopNavBack[0]);
    EXPECT_EQ(f.FocusedContentsPageID(), 1) << "going back";
    EXPECT_EQ(f.mnuPopNavBack[0]->text(), QStringLiteral("Intro")) << "going back does not change the history";

    // A reset empties the history and switches live-link mode off too; both glyphs return to their
    // idle values, 101 and 98.
    f.ResetNavigationHistory();
    EXPECT_FALSE(f.LiveLinkMode);
    EXPECT_FALSE(f.mnuPopNavBack[0]->isVisible());
    EXPECT_EQ(f.NavBackGlyph, 101);
    EXPECT_EQ(f.LiveLinksGlyph, 98);

    RVDocument plain(f.rvScroll->StylePtr());
    plain.AddNL(QStringLiteral("plain"), 0, 0);
    f.rvScroll->LoadDocument(plain);
    // Ctrl would make a link be followed, but there is no link under the caret, so page 1 stays
    // current.
    ctrl = true;
    f.rvScrollRVDblClick(f.rvScroll); // plain text: nothing at all
    EXPECT_EQ(f.FocusedContentsPageID(), 1);
}

TEST_F(LinksTest, HistoryKeepsTheLast20)
{
    TfrmMain &f = Project();
    dm->db.Execute(QStringLiteral("DELETE FROM Topics"));
    for (int i = 1; i <= 25; ++i)
        dm->db.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) "
                                      "VALUES (:I, 0, :S, 'T', :N, :N)"),
                       {{QStringLiteral("I"), i}, {QStringLiteral("S"), i * 10}, {QStringLiteral("N"), QStringLiteral("p%1").arg(i)}});
    // The tree must be rebuilt before the loop, which looks up the new pages by ID.
    f.LoadVContentsTree();
    for (int i = 1; i <= 25; ++i) {
        f.GetNodeWithIDAndMakeCurrent(f.vtC, i);
        // Even with an empty target the current page is added to the history.
        f.LiveLinkTo(QString());
    }
    for (int i = 0; i < 20; ++i) {
        // The newest page comes first: entry 0 is p25, entry 1 is p24 and entry 19 is p6. The
        // pages p1 to p5 have dropped out.
        EXPECT_EQ(f.mnuPopNavBack[i]->text(), QStringLiteral("p%1").arg(25 - i));
        EXPECT_EQ(f.mnuPopNavBack[i]->property("ImageIndex").toInt(), 9);
    }
    EXPECT_EQ(f.mnuPopNavBack[19]->data().toInt(), 6) << "entry 19 is the oldest kept";
}

TEST_F(LinksTest, InternetLinksOpenOnlyWebAndMailAddresses)
{
    TfrmMain &f = Project();
    QStringList opened;
    // Takes the place of the shell and records the address, so the test starts no browser or mail
    // program.
    SetShellOpenHook([&](const QString &target) {
        opened << target;
        return true;
    });
    f.CtrlKeyHeld = [] { return true; };
    struct Case {
        const char *target;
        const char *opened;
    } cases[] = {{"www.example.com", "http://www.example.com"}, {"mailto:a@example.com", "mailto:a@example.com"},
                 {"/bin/sh", nullptr}, {"file:///etc/passwd", nullptr}};
    for (const Case &c : cases) {
        opened.clear();
        const int id = AddLink("I", "intro", c.target);
        LinkText(*f.rvScroll, QString::number(id));
        f.rvScroll->SetCaret(1, 1);
        AnswererScope answerer;
        // A null expectation marks a refused target. The user then sees the target as stored, and
        // the hook must not have been called.
        if (!c.opened)
            answerer->ExpectBox(QStringLiteral("This link was not opened: ") + QLatin1String(c.target), IDOK);
        f.FollowLink();
        EXPECT_EQ(opened, c.opened ? QStringList{QLatin1String(c.opened)} : QStringList()) << c.target;
    }
    // The hook refers to the local list, so it has to be removed before that list goes out of
    // scope.
    SetShellOpenHook({});
}

TEST_F(LinksTest, SamePageAnchorInACellGetsTheCaretOnlyForItsWholeHint)
{
    TfrmMain &f = Project();
    InstallEditorAdaptations();
    // Two rows with the same pages that differ in the bookmark: one holds the anchor's whole hint,
    // the other the name without the help ID.
    const int whole = AddLink("T", "intro", "intro", "sec [5]");
    const int bare = AddLink("T", "intro", "intro", "sec");
    f.CtrlKeyHeld = [] { return true; };
    RVDocument doc(f.rvScroll->StylePtr());
    const int link = LinkStyle(doc.Style());
    doc.AddNL(QStringLiteral("go"), link, 0);
    doc.AddNL(QStringLiteral("bare"), link, 0);
    auto table = std::make_unique<RVTable>(1, 2, doc.StylePtr());
    table->Cell(0, 1)->Doc.AddNL(QStringLiteral("x"), 0, 0);
    // The anchor sits in column 1, so the final check on col tells its cell from the empty one
    // beside it.
    table->Cell(0, 1)->Doc.AddControl(QString(AnchorItemName), f.MakeAnchorObject(QStringLiteral("sec [5]"), QStringLiteral("intro")), -1);
    doc.AddTable(std::move(table), 0);
    f.rvScroll->LoadDocument(doc);
    f.rvScroll->SetItemTagEd(0, QString::number(whole));
    f.rvScroll->SetItemTagEd(1, QString::number(bare));

    // The link that must not arrive is followed first. After a successful jump a cell editor would
    // be open, and the check for none would prove nothing.
    f.rvScroll->SetCaret(1, 1);
    f.FollowLink();
    EXPECT_EQ(f.rvScroll->InplaceEditor(), nullptr) << "a bare name does not reach an anchor with a help ID";
    f.rvScroll->SetCaret(0, 1);
    f.FollowLink();
    ASSERT_NE(f.rvScroll->InplaceEditor(), nullptr) << "the caret went into the cell";
    int row = -1, col = -1;
    EXPECT_TRUE(f.rvScroll->GetEditedCell(row, col));
    EXPECT_EQ(col, 1);
}

TEST_F(LinksTest, HoverTextsAndExportUrls)
{
    TfrmMain &f = Project();
    f.BO_FormLoaded = true;
    const int anchor = AddLink("T", "intro", "other", "sec");
    const int x = AddLink("X", "intro", "plus.gif");
    struct Case {
        QString tag, status;
    } cases[] = {
        {QString::number(anchor), QStringLiteral("[%1] - You can press Ctrl + Click to go to: other#sec").arg(anchor)},
        {QString::number(x), QStringLiteral("Expandable Paragraph#%1").arg(x)},
        {QStringLiteral("abc"), QStringLiteral("This link is broken. Please right-click and select Delete Link then re-create it")},
    };
    for (const Case &c : cases) {
        // Loads a fresh text for each tag, with the link at item 1. The mouse handler is given
        // that index, and index 0 further down for the plain "Go to ".
        LinkText(*f.rvScroll, c.tag);
        f.rvScrollMouseMove(f.rvScroll, 1);
        EXPECT_EQ(f.labStatus->text(), c.status) << c.tag.toStdString();
    }
    f.rvScrollMouseMove(f.rvScroll, 0);
    EXPECT_TRUE(f.labStatus->text().isEmpty()) << "plain text clears the status";

    f.Settings.DefaultHtmlExtension = QStringLiteral(".htm");
    // The target is the open page itself, so the URL needs no file name and is just "#top". The
    // link to the other page gets its name, the extension and the anchor.
    const int self = AddLink("T", "intro", "intro", "top");
    const int web = AddLink("I", "intro", "http://example.com");
    EXPECT_EQ(f.rvScrollURLNeeded(QString::number(anchor)), QStringLiteral("other.htm#sec"));
    EXPECT_EQ(f.rvScrollURLNeeded(QString::number(self)), QStringLiteral("#top"));
    EXPECT_EQ(f.rvScrollURLNeeded(QString::number(web)), QStringLiteral("http://example.com"));
    // No row has this ID, so the tag comes back unchanged as the URL.
    EXPECT_EQ(f.rvScrollURLNeeded(QStringLiteral("999")), QStringLiteral("999"));
}

} // namespace
