// Anchors (insert, rename through the anchor dialog, edit by clicking), the link analyzer's
// report and repairs, the default window and the AutoLink defaults.

#include "EditorCommandsFixture.h"
#include "ScriptedAnswerer.h"
#include "settings/qv_AutoLinkSettings.h"
#include "dialogs/qv_Bookmarks.h"
#include "dialogs/qv_EditAnchor.h"
#include "settings/qv_LinkAnalyzer.h"
#include "editor/qv_EditorAdaptations.h"
#include "editor/qv_LinkModel.h"
#include "pages/qv_PageBlob.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVRtfReader.h"
#include "platform/tree/VirtualTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <sqlite3.h>

using namespace qv;
using qv::test::AnswererScope;
using qv::test::EditorCommandsTest;

namespace {

// Drives the main form through its anchor, link analyzer, window list and AutoLink commands, and
// checks the outcome in the editor, the project database and the report file. AnchorsTest prepares
// a small project and a page with nested anchors; AnalyzerTest adds stored pages with links and a
// run that reads the report back. Dialogs and message boxes are answered by an AnswererScope,
// whose expectations are queued before the command that opens them. AnalyzerRows flattens a query
// into one string, columns joined by '|' and rows by ',', so that table contents fit into one
// comparison.
QString AnalyzerRows(const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    QStringList rows;
    // A statement that SQLite cannot prepare returns a visible text, so it can be told apart from
    // a query that found no rows and gives an empty string.
    if (sqlite3_prepare_v2(dm->db.Handle(), sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return QStringLiteral("<bad sql>");
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList cols;
        // The column text is null for an SQL NULL, and fromUtf8 turns that into an empty string.
        // NULL and '' therefore look alike: a row of two such columns reads "|".
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
        rows << cols.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    return rows.join(QLatin1Char(','));
}

class AnchorsTest : public EditorCommandsTest {
protected:
    // Puts the fixture's form on a known project: topics 1 and 2, popup 3, no links, topic 1
    // current, both editors empty and writable. The order matters. The rows are changed before the
    // trees are loaded from them, and the editors are cleared after topic 1 has been focused, so
    // nothing the focus change put into them remains.
    TfrmMain &Project()
    {
        TfrmMain &f = Ready();
        InstallEditorAdaptations();
        for (const char *sql : {"DELETE FROM Topics", "DELETE FROM Popups", "DELETE FROM Links",
                                "INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString) VALUES "
                                "(1, 0, 10000, 'T', 'Intro', 'intro'), (2, 0, 20000, 'T', 'Other', 'other')",
                                "INSERT INTO Popups (ID, Title, ContextString) VALUES (3, 'Pop', 'pop')"})
            dm->db.Execute(QString::fromLatin1(sql));
        f.LoadVContentsTree();
        f.LoadVPopupsTree();
        f.ContentsTreeReady = true;
        f.BO_TOPIC_LEAVE_OK = true;
        f.BO_SAVE_WITHOUT_ASKING = true;
        f.GetNodeWithIDAndMakeCurrent(f.vtC, 1);
        f.vtCFocusChanged(f.vtC, f.vtC->FocusedNode(), 0);
        for (RichViewEdit *ed : {f.rvScroll, f.rvNonscroll}) {
            ed->Clear();
            ed->setReadOnly(false);
        }
        f.ActiveEditor = f.rvScroll;
        // Cleared last, so a later check of this flag sees what the test's own command did and not
        // the preparation above.
        f.BO_RV_MODIFIED = false;
        return f;
    }
    // "start" [cell: anchor "b [9]"] anchor "a"
    static void Anchors(TfrmMain &f)
    {
        // The document is built on the editor's own style object, so style number 0 means the same
        // here as in the editor that loads it.
        RVDocument doc(f.rvScroll->StylePtr());
        doc.AddNL(QStringLiteral("start"), 0, 0);
        auto table = std::make_unique<RVTable>(1, 1, doc.StylePtr());
        // A cell has a document of its own, so this anchor is not an item of the page itself. The
        // page's items are 0 "start", 1 the table and 2 the anchor "a"; code that walks just the
        // top level would miss "b [9]".
        table->Cell(0, 0)->Doc.AddNL(QStringLiteral("in "), 0, 0);
        table->Cell(0, 0)->Doc.AddControl(QString(AnchorItemName), f.MakeAnchorObject(QStringLiteral("b [9]"), QStringLiteral("intro")), -1);
        doc.AddTable(std::move(table), 0);
        doc.AddControl(QString(AnchorItemName), f.MakeAnchorObject(QStringLiteral("a"), QStringLiteral("intro")), 0);
        f.rvScroll->LoadDocument(doc);
    }
    // Lists the anchor names in document order, going into table cells on the way. For the page
    // built by Anchors that is "b [9]" and then "a".
    static QStringList Hints(TfrmMain &f)
    {
        QStringList h;
        CollectAnchorNames(f.rvScroll->GetDocument(), h);
        return h;
    }
};

// Starts the command while the heading editor is active and expects the anchor at the caret of the
// scrolling editor, which also becomes the active one. The dialog lists the existing names sorted,
// "a" before "b [9]", while Hints gives them in page order, so the two expected lists differ in
// order on purpose.
TEST_F(AnchorsTest, InsertFromTheNonScrollingRegionGoesIntoTheScrollingOne)
{
    TfrmMain &f = Project();
    Anchors(f);
    f.rvNonscroll->setPlainText(QStringLiteral("heading"));
    f.ActiveEditor = f.rvNonscroll;
    // The caret stands behind the five letters of "start", which is item 0. The new anchor thus
    // becomes item 1, ahead of the table, and its name comes first in the page order.
    f.rvScroll->SetCaret(0, 5);
    AnswererScope answerer;
    answerer->ExpectDialog(QStringLiteral("frmBookmarks"), [](QDialog &d) {
        auto &b = static_cast<TfrmBookmarks &>(d);
        EXPECT_EQ(b.ExistingAnchors, (QStringList{QStringLiteral("a"), QStringLiteral("b [9]")}));
        b.fldBookmark->setText(QStringLiteral("fresh"));
        // The help id is written behind the name in brackets: "fresh" and 5 make the hint "fresh
        // [5]".
        b.fldHelpID->setText(QStringLiteral("5"));
        return int(mrOk);
    });
    f.mnuInsertBookmarkClick();
    EXPECT_EQ(f.ActiveEditor, f.rvScroll);
    EXPECT_EQ(Hints(f), (QStringList{QStringLiteral("fresh [5]"), QStringLiteral("b [9]"), QStringLiteral("a")}));
    RVControl *anchor = f.rvScroll->GetItemControl(1);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(f.rvScroll->GetItemText(1), QStringLiteral("Bookmark"));
    EXPECT_EQ(anchor->ClassName(), QStringLiteral("TRzToolButton"));
    // The caption carries the context string of the topic that holds the anchor, here topic 1,
    // which Project made current.
    EXPECT_EQ(anchor->StringProp(QStringLiteral("Caption")), QStringLiteral("intro"));
    EXPECT_EQ(f.rvNonscroll->toPlainText(), QStringLiteral("heading"));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
}

// Makes the same rename twice on one page, first refusing and then accepting the question whether
// to apply it. The refusal has to come first: it leaves the old names in place, so the second
// round starts from the same page and finds "b [9]" at the same position in the list.
TEST_F(AnchorsTest, RenamesInTheDialogReachCellsAndCancelAnsweredNoChangesNothing)
{
    TfrmMain &f = Project();
    Anchors(f);
    // The saved form of the page before the first round, to prove byte for byte that answering No
    // leaves the page as it was.
    const QByteArray before = f.rvScroll->SaveRVF();
    for (int answer : {IDNO, IDYES}) {
        AnswererScope answerer;
        answerer->ExpectDialog(QStringLiteral("frmBookmarks"), [](QDialog &d) {
            auto &b = static_cast<TfrmBookmarks &>(d);
            b.vt->setCurrentItem(b.vt->topLevelItem(1)); // sorted: "a", then "b [9]" in the cell
            b.btnEditAnchorClick();
            return int(mrCancel);
        });
        // This dialog opens from within the bookmarks dialog, through btnEditAnchorClick, so it is
        // answered while the first callback is still running. The name alone is replaced; the help
        // id field keeps its 9, which makes the new hint "bee [9]".
        answerer->ExpectDialog(QStringLiteral("frmEditAnchor"), [](QDialog &d) {
            static_cast<TfrmEditAnchor &>(d).fldBookmark->setText(QStringLiteral("bee"));
            return int(mrOk);
        });
        // Leaving the bookmarks dialog with Cancel after an edit brings up this question, and its
        // answer, not the dialog's result, decides whether the page changes.
        answerer->ExpectBox(QStringLiteral("You have changed one or more Anchors. Do you want to apply these changes to this "
                                           "topic?"),
                            answer);
        f.mnuInsertBookmarkClick();
        if (answer == IDNO) {
            EXPECT_EQ(f.rvScroll->SaveRVF(), before);
            EXPECT_FALSE(f.BO_RV_MODIFIED);
        }
    }
    EXPECT_EQ(Hints(f), (QStringList{QStringLiteral("bee [9]"), QStringLiteral("a")}));
    EXPECT_TRUE(f.BO_RV_MODIFIED);
}

// Edits one anchor three times through its double-click handler, each round starting from the hint
// the last one left. Two links point into the page: the row whose bookmark equals the whole hint
// follows the renames, the row that holds just the name part does not.
TEST_F(AnchorsTest, ClickingAnAnchorEditsItAndItsOwnLinks)
{
    TfrmMain &f = Project();
    Anchors(f);
    // The two links differ in the bookmark argument alone, "two words [9]" here and "two words"
    // below. Their ids are kept so that both rows can be read again at the end.
    const int whole = dm->GetNewLinkID(QStringLiteral("intro"), QStringLiteral("intro"), QStringLiteral("T"), QString(),
                                       QString(), QString(), QStringLiteral("two words [9]"), QString());
    const int bare = dm->GetNewLinkID(QStringLiteral("intro"), QStringLiteral("intro"), QStringLiteral("T"), QString(),
                                      QString(), QString(), QStringLiteral("two words"), QString());
    RVDocument doc(f.rvScroll->StylePtr());
    doc.AddNL(QStringLiteral("see "), 0, 0);
    doc.AddControl(QString(AnchorItemName), f.MakeAnchorObject(QStringLiteral("two words [9]"), QStringLiteral("intro")), -1);
    f.rvScroll->LoadDocument(doc);
    // Refers to the control inside the loaded page, item 1 after "see ". The hint is read back
    // through this reference after each round, so it has to stay the same object while it is
    // edited.
    RVControl &anchor = *f.rvScroll->GetItemControl(1);
    struct Case {
        // A help id of "0" and an empty one both give the bare name, while "12" is added in
        // brackets.
        const char *help, *hint;
    } cases[] = {{"0", "renamed"}, {"", "renamed"}, {"12", "renamed [12]"}};
    // The hint the dialog is about to show. It equals the two-word name in the first round alone,
    // so the checks of how that name is split into fields run once.
    QString previous = QStringLiteral("two words [9]");
    for (const Case &c : cases) {
        AnswererScope answerer;
        answerer->ExpectDialog(QStringLiteral("frmEditAnchor"), [&](QDialog &d) {
            auto &e = static_cast<TfrmEditAnchor &>(d);
            if (previous == QLatin1String("two words [9]")) {
                EXPECT_EQ(e.fldBookmark->text(), QStringLiteral("two words")) << "a name with blanks survives";
                EXPECT_EQ(e.fldHelpID->text(), QStringLiteral("9"));
            }
            e.fldBookmark->setText(QStringLiteral("renamed"));
            e.fldHelpID->setText(QLatin1String(c.help));
            return int(mrOk);
        });
        f.btnBookmarkTemplateDblClick(*f.rvScroll, 1, &anchor);
        EXPECT_EQ(anchor.StringProp(QStringLiteral("Hint")), QLatin1String(c.hint)) << c.help;
        previous = anchor.StringProp(QStringLiteral("Hint"));
    }
    // The row must have followed each change of the hint to end here: "two words [9]" became
    // "renamed", stayed so in the second round and then became "renamed [12]". Had the first round
    // missed it, the later ones would no longer have matched its bookmark.
    EXPECT_EQ(AnalyzerRows(QStringLiteral("SELECT Bookmark FROM Links WHERE LinkID = %1").arg(whole)), QStringLiteral("renamed [12]"));
    QStringList hints;
    CollectAnchorNames(f.rvScroll->GetDocument(), hints);
    EXPECT_EQ(hints, QStringList{QStringLiteral("renamed [12]")}) << "the page keeps the new hint";
    EXPECT_TRUE(f.BO_RV_MODIFIED);
    EXPECT_EQ(AnalyzerRows(QStringLiteral("SELECT Bookmark FROM Links WHERE LinkID = %1").arg(bare)), QStringLiteral("two words"))
        << "a bookmark that is not the whole hint stays";
}

// ---- the link analyzer ------------------------------------------------------------------

class AnalyzerTest : public AnchorsTest {
protected:
    // Builds a page in the form that SetRV stores: the word "Text ", then the given links with
    // blanks between them, saved as RVF and compressed. The second string of a pair becomes the
    // item's tag, which carries the link id as text.
    QByteArray Page(const QList<std::pair<QString, QString>> &links)
    {
        // Works on a copy of the editor's style, because the link style added below must not turn
        // up in the style list of the open page.
        RVDocument doc(std::make_shared<RVStyle>(frm->rvScroll->Style()));
        RVTextStyle st = doc.Style().TextStyles[0];
        // The jump flag is what makes a text item a link; the rest is taken over from style 0.
        st.Jump = true;
        const int link = doc.Style().TextStyles.Add(st);
        doc.AddNL(QStringLiteral("Text "), 0, 0);
        for (const auto &[text, tag] : links) {
            doc.AddNL(text, link, -1);
            // The tag belongs to the item just added, so it is set before the separating blank
            // becomes the last item.
            doc.GetItem(doc.ItemCount() - 1).Tag = tag;
            doc.AddNL(QStringLiteral(" "), 0, -1);
        }
        return CompressStream(RVStream::SaveRVF(doc));
    }
    // Writes a page straight into its row, past the editor. The table name is put into the SQL
    // text because a parameter can stand for a value but not for a name; the blob and the id are
    // bound.
    void SetRV(const char *table, int id, const QByteArray &blob)
    {
        dm->db.Execute(QStringLiteral("UPDATE %1 SET RV = :B WHERE ID = :I").arg(QLatin1String(table)),
                       {{QStringLiteral("B"), blob}, {QStringLiteral("I"), id}});
    }
    // Runs the analyzer through its options dialog and returns the plain text of the RTF report it
    // wrote. Reading the report back through the RTF reader lets the callers look for sentences
    // without regard to control words.
    QString Run(TfrmMain &f, bool brokenOnly)
    {
        f.Settings.CurrentProjectDataPath = Dir() + QStringLiteral("/data/");
        bool previewed = false;
        f.ShowLinkAnalysisPreview = [&](RichViewEdit &) { previewed = true; };
        AnswererScope answerer;
        answerer->ExpectDialog(QStringLiteral("frmLinkAnalyzer"), [&](QDialog &d) {
            static_cast<TfrmLinkAnalyzer &>(d).xbxBrokenOnly->setChecked(brokenOnly);
            return int(mrOk);
        });
        f.RunLinkAnalyzer(false);
        EXPECT_TRUE(previewed);
        EXPECT_EQ(f.LastLinkAnalysisFile, Dir() + QStringLiteral("/data/Reports/LinkAnalysis.rtf"));
        RVDocument doc;
        RVRtfReader::LoadRTFFromFile(doc, f.LastLinkAnalysisFile);
        return doc.GetPlainText();
    }
};

// Stores six links in topic 1 and one in popup 3 and analyzes twice. The first run also repairs
// two rows: the plain link's source changes from "elsewhere" to "intro", the page that really
// holds it, and the link of type P to the topic "other" becomes type T. The second run lists
// broken links alone.
TEST_F(AnalyzerTest, ReportListsEveryLinkAndRepairsDamagedRows)
{
    TfrmMain &f = Project();
    const int topic = dm->GetNewLinkID(QStringLiteral("elsewhere"), QStringLiteral("other"), QStringLiteral("T"), {}, {}, {}, {}, {});
    const int anchor = dm->GetNewLinkID(QStringLiteral("intro"), QStringLiteral("other"), QStringLiteral("T"), {}, {}, {},
                                        QStringLiteral("sec"), {});
    const int web = dm->GetNewLinkID(QStringLiteral("intro"), QStringLiteral("http://example.com"), QStringLiteral("I"), {}, {}, {}, {}, {});
    const int wasPopup = dm->GetNewLinkID(QStringLiteral("intro"), QStringLiteral("other"), QStringLiteral("P"), {}, {}, {}, {}, {});
    // No topic has the context string "deleted", so this link has a row but no destination. The
    // report must tell that apart from a tag whose row is missing.
    const int gone = dm->GetNewLinkID(QStringLiteral("intro"), QStringLiteral("deleted"), QStringLiteral("T"), {}, {}, {}, {}, {});
    // The tags are the link ids from above, except "x", which is no number and stands for a link
    // to nothing.
    SetRV("Topics", 1, Page({{QStringLiteral("plain"), QString::number(topic)},
                             {QStringLiteral("anch"), QString::number(anchor)},
                             {QStringLiteral("web"), QString::number(web)},
                             {QStringLiteral("wasp"), QString::number(wasPopup)},
                             {QStringLiteral("gone"), QString::number(gone)},
                             {QStringLiteral("word"), QStringLiteral("x")}}));
    // Adding 100 puts the tag past the ids of the five links created above, so the popup's link
    // names a row that does not exist.
    SetRV("Popups", 3, Page({{QStringLiteral("back"), QString::number(topic + 100)}}));
    f.rvScroll->Clear(); // the open page was stored above; nothing to save over it
    const QString text = Run(f, false);

    EXPECT_EQ(AnalyzerRows(QStringLiteral("SELECT LinkFromCS FROM Links WHERE LinkID = %1").arg(topic)), QStringLiteral("intro"));
    EXPECT_EQ(AnalyzerRows(QStringLiteral("SELECT LinkType FROM Links WHERE LinkID = %1").arg(wasPopup)), QStringLiteral("T"));
    for (const char *part : {"[Topic]: Intro", "Topic - Anchor", "Check URLs manually.", "Verified OK",
                             "The destination page no longer exists.", "This link does not link to anything.", "[Popup]: Pop",
                             "This link no longer exists.", "Summary", "Bad Links", "Good Links"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part;
    EXPECT_FALSE(text.contains(QStringLiteral("[Topic]: Other"))) << "a page without links has no heading";

    const QString broken = Run(f, true);
    EXPECT_FALSE(broken.contains(QStringLiteral("Verified OK")));
    EXPECT_FALSE(broken.contains(QStringLiteral("Check URLs manually.")));
    EXPECT_TRUE(broken.contains(QStringLiteral("The destination page no longer exists.")));
}

// Both dialogs are queued before the compile command starts, since the settings open from inside
// the compile dialog's callback.
TEST_F(AnchorsTest, TheCompileDialogsAutoLinkLabelOpensTheSettings)
{
    TfrmMain &f = Project();
    AnswererScope answerer;
    bool shown = false;
    answerer->ExpectDialog(QStringLiteral("TfrmCompile"), [](QDialog &d) {
        auto *label = d.findChild<QLabel *>(QStringLiteral("labAutolinks"));
        // A soft check with a guard is used because the ASSERT macros return without a value,
        // which a callback returning int does not allow.
        EXPECT_NE(label, nullptr);
        if (label) {
            // A real click: press and release on the caption.
            const QPointF at(2, 2);
            QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            // On release the left button is already up, so the set of pressed buttons is empty.
            // sendEvent delivers directly, without waiting for the event loop.
            QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(label, &press);
            QCoreApplication::sendEvent(label, &release);
        }
        return int(mrCancel);
    });
    answerer->ExpectDialog(QStringLiteral("frmAutoLinkSettings"), [&](QDialog &) {
        shown = true;
        return int(mrCancel);
    });
    f.btnCompileClick();
    EXPECT_TRUE(shown);
}

// Opens the analyzer's options for the project and for its translation and cancels them. The
// report path and both sentences must fit the command used: data/Reports for the project,
// data/German/Reports for the translation.
TEST_F(AnalyzerTest, TheOptionsLinkToTheReportThisRunWrites)
{
    TfrmMain &f = Project();
    f.Settings.CurrentProjectDataPath = Dir() + QStringLiteral("/data/");
    f.Settings.CurrentTrProjectDataPath = Dir() + QStringLiteral("/data/German/");
    struct Case {
        bool translation;
        const char *report, *first, *folder;
    } cases[] = {{false, "/data/Reports/LinkAnalysis.rtf",
                  "This feature will check all the links in your Project. All links to Topics and Popups are verified.",
                  "It will also be saved in the Reports folder of your Project."},
                 {true, "/data/German/Reports/LinkAnalysis.rtf",
                  "This feature will check all the links in your Translation. All links to Topics and Popups are verified.",
                  "It will also be saved in the Reports folder of your TRANSLATION."}};
    for (const Case &c : cases) {
        // The translation command stops at a message box when no language is entered, as
        // TranslationNeedsALanguage shows, so one is filled in first.
        if (c.translation && f.fldTrLanguageEdit)
            f.fldTrLanguageEdit->setText(QStringLiteral("German"));
        AnswererScope answerer;
        answerer->ExpectDialog(QStringLiteral("frmLinkAnalyzer"), [&](QDialog &d) {
            auto &o = static_cast<TfrmLinkAnalyzer &>(d);
            EXPECT_EQ(o.ReportFile, Dir() + QLatin1String(c.report));
            EXPECT_EQ(o.labThis->text(), QLatin1String(c.first));
            EXPECT_EQ(o.labReportsFolder->text(), QLatin1String(c.folder));
            return int(mrCancel);
        });
        if (c.translation)
            f.mnuTrLinkAnalyzerClick();
        else
            f.mnuLinkAnalyzerClick();
    }
}

// No options dialog is queued, so the message box is the one thing the command may show here.
TEST_F(AnalyzerTest, TranslationNeedsALanguage)
{
    TfrmMain &f = Project();
    if (f.fldTrLanguageEdit)
        f.fldTrLanguageEdit->clear();
    AnswererScope answerer;
    answerer->ExpectBox(QStringLiteral("There is no language selected"), IDOK);
    f.mnuTrLinkAnalyzerClick();
}

// ---- window names and AutoLink defaults ---------------------------------------------------

TEST_F(AnchorsTest, EmptyWindowsTableGainsMainAndTheListReadsIt)
{
    TfrmMain &f = Project();
    dm->db.Execute(QStringLiteral("DELETE FROM Windows"));
    // The rows were deleted by direct SQL, so the dataset has to be queried again before the list
    // is loaded from it.
    dm->dsW.Requery();
    f.LoadWindowNames();
    EXPECT_EQ(AnalyzerRows(QStringLiteral("SELECT Name, Width, Height, BackColorNonscroll, BackColorScroll, WBBrowse, HSThickFrame "
                                  "FROM Windows")),
              QStringLiteral("Main|500|400|16750950|16777215|1|1"));
    QStringList items;
    for (int i = 0; i < f.fldIndexWindow->count(); ++i)
        items << f.fldIndexWindow->itemText(i);
    // The list begins with a blank entry, so one window makes two entries and two windows make
    // three.
    EXPECT_EQ(items, (QStringList{QString(), QStringLiteral("Main")}));

    // The table is no longer empty, so the next load must not add another default: Main and Popup
    // stay two rows.
    dm->db.Execute(QStringLiteral("INSERT INTO Windows (Name) VALUES ('Popup')"));
    dm->dsW.Requery();
    f.LoadWindowNames();
    EXPECT_EQ(f.fldIndexWindow->count(), 3);
    EXPECT_EQ(AnalyzerRows(QStringLiteral("SELECT COUNT(*) FROM Windows")), QStringLiteral("2"));
}

// Property 155 records that the defaults have been added. Emptied, it makes the command fill in
// the lists and the other properties before the dialog shows; at "Yes" it keeps a second opening
// from adding them again.
TEST_F(AnchorsTest, AutoLinkDefaultsAreAddedOnce)
{
    TfrmMain &f = Project();
    f.SetProjectProperty(155, QString());
    // Reads the stored lists through a fresh settings dialog that is not shown. Empty parts are
    // dropped, so a line break at the end does not count as an entry.
    auto lines = [] {
        TfrmAutoLinkSettings d;
        return std::pair{d.rvNetPrefixes->GetPlainText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
                         d.rvEmailExtensions->GetPlainText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)};
    };
    for (int n : {156, 157, 158, 159, 160, 182})
        f.SetProjectProperty(n, QString());
    // hex() makes the binary columns comparable as text and gives an empty string for NULL, so a
    // missing list shows as a '|' at the start or end of the row.
    const QString blobs = QStringLiteral("SELECT hex(AutoLinkInternetPrefixes), hex(AutoLinkEmailExtensions) FROM Project");
    QString firstBlobs;
    for (int round = 0; round < 2; ++round) {
        AnswererScope answerer;
        answerer->ExpectDialog(QStringLiteral("frmAutoLinkSettings"), [&](QDialog &d) {
            // Everything is stored before the dialog shows.
            EXPECT_EQ(f.GetProjectProperty(155), QStringLiteral("Yes"));
            const QString stored = AnalyzerRows(blobs);
            EXPECT_FALSE(stored.startsWith(QLatin1Char('|')) || stored.endsWith(QLatin1Char('|'))) << "both lists are stored";
            auto &s = static_cast<TfrmAutoLinkSettings &>(d);
            for (QCheckBox *b : {s.xbxSearchTitles, s.xbxSearchKeywords, s.xbxSearchUrls, s.xbxSearchEmail,
                                 s.xbxFirstOccurence, s.xbxIgnoreNonscroll})
                EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
            return int(mrCancel);
        });
        f.mnuAutoLinkSettingsClick();
        const auto [prefixes, extensions] = lines();
        EXPECT_EQ(prefixes, (QStringList{QStringLiteral("http:"), QStringLiteral("www."), QStringLiteral("https:"),
                                         QStringLiteral("mailto:")}))
            << round;
        EXPECT_EQ(extensions.size(), 9) << round;
        if (round == 0)
            firstBlobs = AnalyzerRows(blobs);
        else
            EXPECT_EQ(AnalyzerRows(blobs), firstBlobs) << "a second opening adds nothing";
    }
    EXPECT_EQ(f.GetProjectProperty(155), QStringLiteral("Yes"));
    for (int n : {156, 157, 158, 159, 160, 182})
        EXPECT_EQ(f.GetProjectProperty(n), QStringLiteral("Yes")) << n;

    // Prefixes of its own: "http:" joins the last line.
    {
        TfrmAutoLinkSettings d;
        d.rvNetPrefixes->LoadText(QStringLiteral("ftp:"), 0, 0);
        d.rvEmailExtensions->Clear();
        d.SaveChanges();
    }
    // Property 155 still reads "Yes" from the rounds above, and the defaults would not be added
    // without this reset.
    f.SetProjectProperty(155, QString());
    f.AutoLinkAddDefaultProperties();
    // "ftp:" was stored without a line break behind it, so the first default continues that line
    // and the other three get lines of their own.
    EXPECT_EQ(lines().first, (QStringList{QStringLiteral("ftp:http:"), QStringLiteral("www."), QStringLiteral("https:"),
                                          QStringLiteral("mailto:")}));
}

} // namespace
