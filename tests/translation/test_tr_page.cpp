// Loading and leaving a translated page on the German Welcome project: the four documents and
// their blobs (zipped, plain, empty, damaged), the heading and referenced rules, the refused
// move, the title and revision handlers, the status buttons and the Status tab's counters.

#include "TranslationFixture.h"

#include "LogCapture.h"
#include "data/qv_PropertyStore.h"
#include "pages/qv_PageBlob.h"
#include "platform/richtext/RichViewEdit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <sqlite3.h>

using namespace qv;
using namespace qv::test;

namespace {

// Tests write their starting state straight into the databases, have the form load it, and then
// compare three places: the widgets, the tree records and the stored rows. Page numbers in the
// tests are IDs of topics in the German Welcome project, so a test that counts on a page being red
// or a heading depends on that project's data.
class TrPage : public TranslationTest {
protected:
    // The RVF of a one-paragraph document.
    static QByteArray Rvf(const QString &text)
    {
        // A throwaway editor produces the bytes, so they have the format the page loads. The
        // result is uncompressed; callers wrap it in CompressStream where the test needs the
        // zipped kind.
        RichViewEdit ed;
        ed.LoadText(text, 0, 0);
        return ed.SaveRVF();
    }
    // Stores blobs into one translated topic and loads the language again.
    void SetBlobs(int id, const QList<QPair<QString, QByteArray>> &blobs)
    {
        // The column name is put into the SQL text because a name cannot be bound, while the bytes
        // and the ID are bound. A null QByteArray() is swapped for one that is empty but not null,
        // so callers can pass QByteArray() to mean an empty blob.
        for (const auto &[field, bytes] : blobs)
            Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedTopics SET %1 = :B WHERE ID = :I").arg(field),
                    {{QStringLiteral("B"), bytes.isNull() ? QByteArray("") : bytes}, {QStringLiteral("I"), id}});
        Reload();
    }
    // Needed after each direct write to a translated topic, since the form works on what it loaded
    // earlier. The current ID goes to -1 first: a page whose ID is still current is not loaded
    // again when it gets the focus.
    void Reload()
    {
        frm->I_TR_CURRENT_TOPIC_ID = -1;
        dm->LoadTranslationLanguage(QStringLiteral("German"));
    }
    // Reads the counter by the file's name and not from the form's labels or datasets, so a change
    // seen here has been stored. Tests take a reading first and compare differences, which keeps
    // them independent of the project's starting totals.
    int Counter(const char *field)
    {
        return Sqlite(dm->dbTr.FileName(), QStringLiteral("select %1 from TranslatedStatus").arg(QLatin1String(field))).toInt();
    }
    QAbstractButton *Button(const char *name) { return qobject_cast<QAbstractButton *>(frm->Control(QLatin1String(name))); }
    // The Translations tab is put in front and the window activated before events run, because
    // several tests give an editor the focus and send it keys.
    TfrmMain &Open()
    {
        TfrmMain &f = GermanWelcome();
        f.pcMain->setCurrentWidget(f.tsTranslations);
        f.activateWindow();
        QCoreApplication::processEvents();
        return f;
    }
};

// Covers how a stored blob becomes an editor's content, and what the modified flags say
// afterwards. Page 3 mixes two zipped documents, a plain one and an empty one; page 4 has an empty
// translation, which counts as changed as soon as it is loaded.
TEST_F(TrPage, ATopicLoadsItsFourDocumentsFromEveryKindOfBlob)
{
    TfrmMain &f = Open();
    SetBlobs(3, {{QStringLiteral("RVNonscrollTranslation"), CompressStream(Rvf(QStringLiteral("Kopf gezippt")))},
                 {QStringLiteral("RVNonscrollOriginal"), Rvf(QStringLiteral("Head plain"))},
                 {QStringLiteral("RVTranslation"), CompressStream(Rvf(QStringLiteral("Text gezippt")))},
                 {QStringLiteral("RVOriginal"), QByteArray()}});
    // Another page first, so that the empty original follows a full one.
    ASSERT_TRUE(Click(f.vtTrT, 2));
    // Without this check the zero expected further down would prove nothing, as the editor might
    // have been empty all along.
    EXPECT_GT(f.rvTrOriginal->ItemCount(), 0);
    // Capture starts after page 2 has loaded, so the order collected below comes from page 3
    // alone.
    LogCapture log;
    ASSERT_TRUE(Click(f.vtTrT, 3));
    QStringList order;
    // The match is on the end of the line because the wanted texts contain one another. A line
    // ending in "Loading Tr Nonscroll Original" also contains "Loading Tr Nonscroll", but ends
    // with just one of the four, so it is counted once.
    for (const QString &l : log.Lines())
        for (const char *want : {"Loading Tr Nonscroll", "Loading Tr Nonscroll Original", "Loading Tr Scroll", "Loading Tr Scroll Original"})
            if (l.endsWith(QLatin1String(want)))
                order << QLatin1String(want);
    EXPECT_EQ(order, (QStringList{"Loading Tr Nonscroll", "Loading Tr Nonscroll Original", "Loading Tr Scroll",
                                  "Loading Tr Scroll Original"}));
    EXPECT_TRUE(f.rvTrNonscroll->GetPlainText().contains(QStringLiteral("Kopf gezippt")));
    EXPECT_TRUE(f.rvTrOriginalNonscroll->GetPlainText().contains(QStringLiteral("Head plain")));
    EXPECT_TRUE(f.rvTrScroll->GetPlainText().contains(QStringLiteral("Text gezippt")));
    EXPECT_EQ(f.rvTrOriginal->ItemCount(), 0) << "an empty blob after a full one is an empty editor";
    // Filling the editors must not look like typing, or leaving an untouched page would ask
    // whether to save it.
    EXPECT_FALSE(f.rvTrScroll->Modified());
    EXPECT_FALSE(f.BO_TR_RV_MODIFIED);
    EXPECT_TRUE(f.TrUnreadableDocuments.isEmpty());

    // An empty scrolling translation is due for saving: leaving asks.
    SetBlobs(4, {{QStringLiteral("RVTranslation"), QByteArray()}});
    log.Clear();
    ASSERT_TRUE(Click(f.vtTrT, 4));
    EXPECT_TRUE(log.Contains(QStringLiteral("This data is not compressed")));
    EXPECT_TRUE(f.rvTrScroll->Modified());
    // The answer has to be queued before the click, since the question comes up inside it. With No
    // the move goes through, and the page's pending change is dropped.
    answers.ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrNo); });
    EXPECT_TRUE(Click(f.vtTrT, 2));
    EXPECT_EQ(f.I_TR_CURRENT_TOPIC_ID, 2);
    // Saving without asking: no question.
    Click(f.vtTrT, 4);
    // Page 4 is still empty in the database after the No above, so it is due for saving again.
    // This time no answer is queued, and the move must succeed without one.
    f.BO_SAVE_WITHOUT_ASKING = true;
    EXPECT_TRUE(Click(f.vtTrT, 2));

    // A popup's two documents.
    log.Clear();
    // A popup has no non-scrolling region, so a single translation and a single original are
    // expected in the log, under their own wording.
    ASSERT_TRUE(f.ChangeTrContentsTab(f.tsTrPopups));
    EXPECT_TRUE(log.Contains(QStringLiteral("Loading TrScroll")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Loading TrOriginal")));
    EXPECT_TRUE(f.rvTrScroll->GetPlainText().contains(QStringLiteral("Kontext"))) << f.rvTrScroll->GetPlainText().toStdString();
}

// Mended: a damaged blob is never written back.
TEST_F(TrPage, ADamagedTranslationStaysAsStoredAndTheOthersLoad)
{
    TfrmMain &f = Open();
    // The text is zipped first and the archive cut afterwards: the first half still begins like a
    // compressed blob but its end is gone, so reading fails part of the way through.
    QByteArray damaged = CompressStream(Rvf(QStringLiteral("Wird abgeschnitten, lang genug fuer ein Archiv")));
    damaged.truncate(damaged.size() / 2);
    SetBlobs(6, {{QStringLiteral("RVTranslation"), damaged}});
    const QString trFile = dm->dbTr.FileName();
    // Taken after the damage is stored and before the page is opened. Hex turns the blob into
    // text, so one string comparison covers every byte.
    const QString before = Sqlite(trFile, QStringLiteral("select hex(RVTranslation) from TranslatedTopics where ID = 6"));
    LogCapture log;
    ASSERT_TRUE(Click(f.vtTrT, 6));
    EXPECT_TRUE(log.Contains(QStringLiteral("LoadRVFFromStream ABC45 exception: ")));
    EXPECT_TRUE(log.Contains(QStringLiteral("* EXCEPT LoadRVFFromStream ABC45: ")));
    // The editor that failed is left empty and locked. The lock matters, because text typed there
    // would otherwise replace a blob that could not be read.
    EXPECT_EQ(f.rvTrScroll->ItemCount(), 0);
    EXPECT_TRUE(f.rvTrScroll->isReadOnly());
    // The sum asks that at least one of the neighbours has content; the damage in one column must
    // not stop the other documents from loading.
    EXPECT_GT(f.rvTrNonscroll->ItemCount() + f.rvTrOriginal->ItemCount(), 0);
    EXPECT_FALSE(f.rvTrNonscroll->isReadOnly());

    // Typing elsewhere, then Save All: the damaged blob stays byte for byte.
    f.rvTrNonscroll->LoadText(QStringLiteral("Neuer Kopf"), 0, 0);
    // LoadText is not typing, so both marks that an edit leaves behind are set by hand: the
    // editor's own flag and the form's BO_TR_RV_MODIFIED.
    f.rvTrNonscroll->SetModified(true);
    f.BO_TR_RV_MODIFIED = true;
    f.btnSaveProjectClick(f.Control(QStringLiteral("btnSaveProject")));
    EXPECT_EQ(Sqlite(trFile, QStringLiteral("select hex(RVTranslation) from TranslatedTopics where ID = 6")), before);
    EXPECT_NE(Sqlite(trFile, QStringLiteral("select length(RVNonscrollTranslation) from TranslatedTopics where ID = 6")),
              QStringLiteral("0"));
    // The next page is editable again.
    ASSERT_TRUE(Click(f.vtTrT, 7));
    // The lock belongs to the damaged page and not to the editor, which is shared by all topics;
    // loading the next page has to lift it.
    EXPECT_FALSE(f.rvTrScroll->isReadOnly());
}

// Checks the guards around a change of page: the same ID loads nothing, Cancel in the save
// question takes the move back, and a load in progress blocks moves altogether.
TEST_F(TrPage, TheSamePageIsNotReloadedAndCancelKeepsTheOldEntry)
{
    TfrmMain &f = Open();
    ASSERT_TRUE(Click(f.vtTrT, 3));
    f.rvTrScroll->SetModified(true);
    LogCapture log;
    // The handler is called directly with the node that is already current. The modified flag set
    // above works as a marker: a reload would have cleared it, as the second call shows.
    f.vtTrTFocusChanged(f.vtTrT, Entry(f.vtTrT, 3));
    EXPECT_FALSE(log.Contains(QStringLiteral("vtTrTFocusChanged: Loading")));
    EXPECT_TRUE(f.rvTrScroll->Modified());
    // With the ID at -1 the same node counts as a new page, so the identical call now loads it and
    // the flag is cleared.
    f.I_TR_CURRENT_TOPIC_ID = -1;
    f.vtTrTFocusChanged(f.vtTrT, Entry(f.vtTrT, 3));
    EXPECT_TRUE(log.Contains(QStringLiteral("vtTrTFocusChanged: Loading \"Was ein Hilfeprojekt enthält\"")));
    EXPECT_FALSE(f.rvTrScroll->Modified());

    // Cancel: the move is refused once, the old entry stays selected and focused.
    f.rvTrScroll->SetModified(true);
    answers.ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrCancel); });
    EXPECT_FALSE(Click(f.vtTrT, 5));
    // Refusal has to leave four things in step: the focused node, the selection of the old entry,
    // that of the new one, and the current ID. If they differed, the tree would point at one page
    // while the editors held another.
    EXPECT_EQ(f.TableIDOf(f.vtTrT, f.vtTrT->FocusedNode()), 3);
    EXPECT_TRUE(f.vtTrT->Selected(Entry(f.vtTrT, 3)));
    EXPECT_FALSE(f.vtTrT->Selected(Entry(f.vtTrT, 5)));
    EXPECT_EQ(f.I_TR_CURRENT_TOPIC_ID, 3);
    // Cancel kept the edit, so the modified flag is still set and the second attempt brings up the
    // question again. No then lets the move through.
    answers.ExpectDialog(QStringLiteral("frmSave"), [](QDialog &) { return int(mrNo); });
    EXPECT_TRUE(Click(f.vtTrT, 5)) << "the next attempt asks again";
    EXPECT_EQ(f.I_TR_CURRENT_TOPIC_ID, 5);

    // While a page loads, every move is refused.
    f.BO_LOADING_TR_TOPIC = true;
    EXPECT_FALSE(Click(f.vtTrT, 6));
    f.BO_LOADING_TR_TOPIC = false;
    EXPECT_TRUE(Click(f.vtTrT, 6));
}

// A heading normally shows a label in place of its editors. Page 1 is checked in that state, then
// page 8 is given the property that turns the editors on.
TEST_F(TrPage, AHeadingShowsItsTextOnlyWhenEditable)
{
    TfrmMain &f = Open();
    auto *label = qobject_cast<QLabel *>(f.Control(QStringLiteral("labNoTextToTranslateThisPage")));
    ASSERT_TRUE(Click(f.vtTrT, 1));
    // isHidden reports the widget's own state, whatever its parents do, so these checks hold even
    // if the surrounding tab is not on screen.
    EXPECT_TRUE(f.splitTrScrollNonscroll->isHidden());
    EXPECT_TRUE(f.splitTrScrollNonscrollOriginal->isHidden());
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), LoadStrW(QStringLiteral("IDS_NO_HELP_TEXT_TO_TRANSLATE")));
    EXPECT_EQ(f.fldTrTitle.Text(), QStringLiteral("Quorvane kennenlernen"));

    // Property 22 of the project's heading: both regions, and the translation takes it over.
    TPropertyStore props;
    // Slots 0 to 29 are filled so that the stored list is complete: slot 0 gets "N", slot 22 gets
    // "Yes" and the rest are empty strings.
    for (int n = 0; n < 30; ++n)
        props.Set(n, n == 22 ? QStringLiteral("Yes") : n == 0 ? QStringLiteral("N") : QString());
    Execute(dm->db, QStringLiteral("UPDATE Topics SET Properties = :P WHERE ID = 8"), {{QStringLiteral("P"), props.ToUtf16(true)}});
    // The row was changed behind the dataset's back, so the dataset is closed and opened again to
    // read the new properties before the page is clicked.
    dm->dsTGeneric.Close();
    dm->dsTGeneric.Open();
    ASSERT_TRUE(Click(f.vtTrT, 8));
    EXPECT_FALSE(f.splitTrScrollNonscroll->isHidden());
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(f.Props.GetTranslationPageProperty(22), QStringLiteral("Yes"));
}

// The original side keeps its label row and title at the top, whether the editors below them
// show (a topic) or not (a heading, here on its Properties tab); the copy button shows its whole
// caption. Under Xvfb QV_SCREENSHOT names the pictures' stem.
TEST_F(TrPage, TheOriginalSideKeepsItsRowsAtTheTop)
{
    TfrmMain &f = Open();
    // A fixed window size gives the pixel limits below a known amount of room.
    f.resize(1400, 900);
    QCoreApplication::processEvents();
    auto *copy = qobject_cast<QAbstractButton *>(f.Control(QStringLiteral("btnCopyOriginalToTr")));
    auto *label = qobject_cast<QWidget *>(f.Control(QStringLiteral("labTrOriginal")));
    // Positions are measured against the title's parent. mapTo needs an ancestor of the widget
    // being mapped, so the label and the original's editor must also sit somewhere inside it.
    QWidget *side = f.fldTrTitleOriginal->parentWidget();
    ASSERT_TRUE(copy && label && side);
    auto *tabs = qobject_cast<QTabWidget *>(f.Control(QStringLiteral("pcTrEdit")));
    auto *properties = qobject_cast<QWidget *>(f.Control(QStringLiteral("tsTrPropProperties")));
    ASSERT_TRUE(tabs && properties);
    const QString stem = qEnvironmentVariable("QV_SCREENSHOT");
    const struct {
        int id;
        bool heading;
        const char *shot;
    } pages[] = {{6, false, "topic"}, {1, true, "heading"}};
    for (const auto &p : pages) {
        ASSERT_TRUE(Click(f.vtTrT, p.id));
        if (p.heading)
            tabs->setCurrentWidget(properties);
        QCoreApplication::processEvents();
        ASSERT_EQ(f.splitTrScrollNonscrollOriginal->isHidden(), p.heading);
        // Both tops are taken in the same coordinates. With a label top of 4 and a button 24 high,
        // the title must start between 5 and 39, because 4 + 24 + 12 = 40 is already too low.
        const int labelTop = label->mapTo(side, QPoint()).y();
        const int titleTop = f.fldTrTitleOriginal->mapTo(side, QPoint()).y();
        EXPECT_LT(labelTop, 20) << p.shot;
        EXPECT_GT(titleTop, labelTop) << p.shot;
        EXPECT_LT(titleTop, labelTop + copy->height() + 12) << p.shot << ": the title right below the row";
        if (!p.heading) {
            // Mapping the point (0, height) gives the editor's bottom edge. In a side 800 high it
            // has to lie below 780, which leaves under 20 pixels for margins.
            EXPECT_GT(f.rvTrOriginal->mapTo(side, QPoint(0, f.rvTrOriginal->height())).y(), side->height() - 20)
                << "the editors fill the side";
        }
        // Pictures are taken only on request. A stem of "shot" gives shot-topic.png and
        // shot-heading.png.
        if (!stem.isEmpty())
            f.grab().save(stem + QLatin1Char('-') + QLatin1String(p.shot) + QStringLiteral(".png"));
    }
    EXPECT_EQ(copy->text(), QStringLiteral("Copy Original Text to the Translation"));
    // horizontalAdvance is the width of the caption in the button's own font, so a narrower button
    // would have to cut the text.
    EXPECT_GE(copy->width(), copy->fontMetrics().horizontalAdvance(copy->text()));
    EXPECT_EQ(copy->toolTip(), LoadStrW(QStringLiteral("IDS_COPY_ORIGINAL_TO_TRANSLATION")));
}

TEST_F(TrPage, AReferencedPageIsReadOnlyAndNamesItsProject)
{
    TfrmMain &f = Open();
    // This register row is what ReferencedProject = 1 points at below. It has to be stored and the
    // register reopened before the page loads, as the page takes the project's name from there.
    dm->db.Execute(QStringLiteral("INSERT INTO ProjectRegister (ID, ReferencedProject, FolderPath) VALUES (1, 'Handbuch', '/x')"));
    dm->dsRegister.Close();
    dm->dsRegister.Open();
    dm->dbTr.Execute(QStringLiteral("UPDATE TranslatedTopics SET ReferencedProject = 1 WHERE ID = 9"));
    Reload();
    ASSERT_TRUE(Click(f.vtTrT, 9));
    const QString text = QStringLiteral("This Topic is Referenced from the following Project: \"Handbuch\"");
    // The same sentence is expected in the status bar, in the editor's tooltip and in the label on
    // the page, so a change of wording has to reach all three.
    EXPECT_EQ(f.labStatus->text(), text);
    EXPECT_EQ(f.rvTrScroll->toolTip(), text);
    EXPECT_EQ(f.labReferenced->text(), text);
    EXPECT_FALSE(f.labReferenced->isHidden());
    EXPECT_TRUE(f.rvTrScroll->isReadOnly());
    EXPECT_TRUE(f.rvTrNonscroll->isReadOnly());
    EXPECT_TRUE(f.fldTrTitleEdit->isReadOnly());

    // A status change is refused with the warning; a key shows it once.
    const int red = Counter("TopicsR");
    // The box is the visible refusal and the unchanged red counter the stored one; both are
    // needed, since a warning alone would not show that nothing was written.
    answers.ExpectBox(QStringLiteral("This page is Referenced from another Project"), IDOK, QStringLiteral("Warning"));
    f.btnTrStatusGreenClick();
    EXPECT_EQ(Counter("TopicsR"), red);
    // Clearing the flag makes the next key count as the first on this page. Three keys follow but
    // one box is queued, so the warning belongs to the first key and not to each of them.
    f.BO_TR_PAGE_STARTED = false;
    answers.ExpectBox(QStringLiteral("This page is Referenced from another Project"), IDOK);
    f.rvTrScroll->setFocus();
    QTest::keyClicks(f.rvTrScroll, QStringLiteral("abc"));
    EXPECT_EQ(Counter("TopicsR"), red);

    // Page 10 is an ordinary topic. It shows that the locks, the label and the tooltip are taken
    // back on the next load.
    ASSERT_TRUE(Click(f.vtTrT, 10));
    EXPECT_FALSE(f.rvTrScroll->isReadOnly());
    EXPECT_FALSE(f.fldTrTitleEdit->isReadOnly());
    EXPECT_TRUE(f.labReferenced->isHidden());
    EXPECT_TRUE(f.rvTrScroll->toolTip().isEmpty());
}

// Follows one edit through everything that mirrors it: the counters, the status button, the stored
// title and the records of both trees. The second half does the same for a revision.
TEST_F(TrPage, TypingTheTitleMakesThePagePartTranslatedOnceAndPostsIt)
{
    TfrmMain &f = Open();
    ASSERT_TRUE(Click(f.vtTrT, 11));
    const int red = Counter("TopicsR"), amber = Counter("TopicsA");
    f.fldTrTitleEdit->setFocus();
    // Moves the cursor to the end without selecting, so the keys are appended and do not replace
    // the title.
    f.fldTrTitleEdit->end(false);
    QTest::keyClick(f.fldTrTitleEdit, Qt::Key_X);
    EXPECT_EQ(Counter("TopicsR"), red - 1);
    EXPECT_EQ(Counter("TopicsA"), amber + 1);
    EXPECT_EQ(f.TrStatusButtonPressed(), 1);
    QTest::keyClicks(f.fldTrTitleEdit, QStringLiteral("yz"));
    EXPECT_EQ(Counter("TopicsA"), amber + 1) << "more typing changes nothing";
    // Works out to "Variablenxyz": the stored title "Variablen", then the x from the first key and
    // the yz from the later ones.
    const QString title = QStringLiteral("Variablenyz").replace(QStringLiteral("yz"), QStringLiteral("xyz"));
    EXPECT_EQ(Sqlite(dm->dbTr.FileName(), QStringLiteral("select TranslatedTitle from TranslatedTopics where ID = 11")), title);
    // The topic tree and the contents tree keep separate records for the same page, so both have
    // to be checked.
    EXPECT_EQ(Rec(f.vtTrT, Entry(f.vtTrT, 11))->Title, title);
    EXPECT_EQ(Rec(f.vtTrC, Entry(f.vtTrC, 11))->Title, title);
    EXPECT_EQ(Rec(f.vtTrT, Entry(f.vtTrT, 11))->ImageIndex, 1);
    EXPECT_EQ(f.vtTrT->Text(Entry(f.vtTrT, 11), 0), QStringLiteral("Part-Translated"));

    // A revision chosen with the contents tree shown is stored on the page.
    dm->dbTr.Execute(QStringLiteral("INSERT INTO TranslatedRevisions (TrLanguage, TrRevision) VALUES ('German', '2.0')"));
    // The new revision was inserted directly, and loading the language again is what brings it
    // into the drop-down list.
    Reload();
    f.pcTrC->setCurrentWidget(f.tsTrHT);
    ASSERT_TRUE(Click(f.vtTrC, 12));
    f.fldRevisionTEdit->setFocus();
    const int two = f.fldRevisionTEdit->findText(QStringLiteral("2.0"));
    ASSERT_GE(two, 0);
    f.fldRevisionTEdit->setCurrentIndex(two);
    // QComboBox sends textActivated when the user picks an entry, not when the index is set from
    // code, so the test emits it to reach the handler.
    emit f.fldRevisionTEdit->textActivated(QStringLiteral("2.0"));
    EXPECT_EQ(Sqlite(dm->dbTr.FileName(), QStringLiteral("select TrRevision from TranslatedTopics where ID = 12")),
              QStringLiteral("2.0"));
    EXPECT_EQ(Rec(f.vtTrT, Entry(f.vtTrT, 12))->TrRevision, QStringLiteral("2.0"));
}

// A cascade lock that cannot be stored is told, names the page and does not look taken; the
// same click on a writable file stores it.
TEST_F(TrPage, ACascadeLockThatCannotBeStoredIsToldAndDoesNotLookTaken)
{
    TfrmMain &f = Open();
    ASSERT_TRUE(Click(f.vtTrT, 11));
    auto *locked = qobject_cast<QWidget *>(f.Control(QStringLiteral("imgLocked")));
    auto *unlocked = qobject_cast<QWidget *>(f.Control(QStringLiteral("imgUnlocked")));
    ASSERT_TRUE(locked && unlocked);
    // The page must start unlocked and with the icon on screen, because the test clicks that icon
    // with the mouse.
    ASSERT_TRUE(unlocked->isVisible());
    const QString lockOf11 = QStringLiteral("select CascadeLock from TranslatedTopics where ID = 11 and TrLanguage = 'German'");
    const QString before = Sqlite(dm->dbTr.FileName(), lockOf11);
    const QString title = f.fldTrTitleOriginal->text();
    ASSERT_FALSE(title.isEmpty());

    // The translation file refuses every write, as a full disk or a file made read-only does.
    ASSERT_EQ(sqlite3_exec(dm->dbTr.Handle(), "PRAGMA query_only = ON", nullptr, nullptr, nullptr), SQLITE_OK);
    answers.ExpectBox(QStringLiteral("The cascade lock of the page \"%1\" could not be saved").arg(title), IDOK);
    QTest::mouseClick(unlocked, Qt::LeftButton);
    QCoreApplication::processEvents();
    // Confirms that the message really appeared before the icons are judged; unchanged icons alone
    // could also mean that the click did nothing.
    answers.VerifyAllUsed();
    EXPECT_TRUE(unlocked->isVisible());
    EXPECT_FALSE(locked->isVisible());
    // Writing has to be allowed again before the second click, which is expected to store the
    // lock.
    ASSERT_EQ(sqlite3_exec(dm->dbTr.Handle(), "PRAGMA query_only = OFF", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(Sqlite(dm->dbTr.FileName(), lockOf11), before);

    QTest::mouseClick(unlocked, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(locked->isVisible());
    EXPECT_FALSE(unlocked->isVisible());
    EXPECT_NE(Sqlite(dm->dbTr.FileName(), lockOf11), before);
}

// A status change takes one from the old counter and adds one to the new. The test walks through a
// plain change, a repeated click, the way back to red, the statuses 9 to 12, and typing.
TEST_F(TrPage, StatusButtonsMoveTheCountersAndTheStatusTabShowsThem)
{
    TfrmMain &f = Open();
    ASSERT_TRUE(Click(f.vtTrT, 13));
    const int red = Counter("TopicsR"), green = Counter("TopicsG");
    f.btnTrStatusGreenClick();
    EXPECT_EQ(Counter("TopicsR"), red - 1);
    EXPECT_EQ(Counter("TopicsG"), green + 1);
    EXPECT_EQ(Rec(f.vtTrT, Entry(f.vtTrT, 13))->ImageIndex, 2);
    EXPECT_EQ(Rec(f.vtTrC, Entry(f.vtTrC, 13))->ImageIndex, 2);
    EXPECT_EQ(f.TrStatusButtonPressed(), 2);
    EXPECT_EQ(qobject_cast<QLabel *>(f.Control(QStringLiteral("labTrStatusT2")))->text(), QString::number(green + 1));
    // The page's own status again: the counters stay.
    f.btnTrStatusGreenClick();
    EXPECT_EQ(Counter("TopicsR"), red - 1);
    EXPECT_EQ(Counter("TopicsG"), green + 1);
    // Going back to red undoes the first step, so the red counter returns to its starting value.
    // It also clears the started flag, so that later typing can turn the page amber again.
    f.btnTrStatusRedClick();
    EXPECT_FALSE(f.BO_TR_PAGE_STARTED);
    EXPECT_EQ(Counter("TopicsR"), red);

    // 9 to 12: nothing moves down, the new status still goes up; 12 leaves the buttons.
    for (const int status : {9, 10, 11, 12}) {
        dm->dbTr.Execute(QStringLiteral("UPDATE TranslatedTopics SET StatusIndex = :S WHERE ID = 14"), {{QStringLiteral("S"), status}});
        Reload();
        ASSERT_TRUE(Click(f.vtTrT, 3));
        // Page 3 is set to amber so that button 1 is down before page 14 loads. Statuses 9, 10 and
        // 11 then press buttons 0, 1 and 2 (status - 9), while 12 presses none and button 1 stays
        // down.
        f.btnTrStatusAmberClick();
        ASSERT_TRUE(Click(f.vtTrT, 14));
        EXPECT_EQ(f.TrStatusButtonPressed(), status == 12 ? 1 : status - 9) << status;
        // Read after the amber click on page 3, which may itself move the counters, so that the
        // differences below belong to page 14.
        const int r = Counter("TopicsR"), a = Counter("TopicsA"), g = Counter("TopicsG");
        f.btnTrStatusGreenClick();
        EXPECT_EQ(Counter("TopicsR"), r) << status;
        EXPECT_EQ(Counter("TopicsA"), a) << status;
        EXPECT_EQ(Counter("TopicsG"), g + 1) << status;
    }

    // Typing into a red page makes it amber once.
    ASSERT_TRUE(Click(f.vtTrT, 5));
    ASSERT_EQ(Rec(f.vtTrT, Entry(f.vtTrT, 5))->ImageIndex, 0);
    const int r = Counter("TopicsR"), a = Counter("TopicsA");
    f.rvTrScroll->setFocus();
    // Two keys are typed but the counters move by one: the second finds the page already amber.
    QTest::keyClicks(f.rvTrScroll, QStringLiteral("ab"));
    EXPECT_EQ(Counter("TopicsR"), r - 1);
    EXPECT_EQ(Counter("TopicsA"), a + 1);
    EXPECT_TRUE(f.BO_TR_RV_MODIFIED);
}

TEST_F(TrPage, UpdateTrStatusIconsFollowsTheCounters)
{
    TfrmMain &f = Open();
    // Each row holds the red, amber and green counts and the icon they should give. Nothing to do
    // (0, 0, 0) or green alone gives 2, red alone gives 0, and any amber or a mix such as 2 red
    // and 3 green gives 1.
    const struct {
        int r, a, g;
        int icon;
    } rows[] = {{0, 0, 0, 2}, {5, 0, 0, 0}, {0, 0, 5, 2}, {2, 0, 3, 1}, {0, 1, 0, 1}};
    for (const auto &row : rows) {
        Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedStatus SET IndexR = :R, IndexA = :A, IndexG = :G"),
                {{QStringLiteral("R"), row.r}, {QStringLiteral("A"), row.a}, {QStringLiteral("G"), row.g}});
        // UpdateTrStatusIcons works from this dataset, so it has to be read again after the direct
        // update.
        dm->dsTrStatus.Close();
        dm->dsTrStatus.Open();
        f.UpdateTrStatusIcons();
        EXPECT_EQ(f.TrSectionIcon(QStringLiteral("btnTrStatusK")), row.icon) << row.r << row.a << row.g;
        EXPECT_EQ(qobject_cast<QLabel *>(f.Control(QStringLiteral("labTrStatusK0")))->text(), QString::number(row.r));
        EXPECT_EQ(qobject_cast<QLabel *>(f.Control(QStringLiteral("labTrStatusK2")))->text(), QString::number(row.g));
    }
    // Without a language nothing changes.
    f.fldTrLanguage.clear();
    Execute(dm->dbTr, QStringLiteral("UPDATE TranslatedStatus SET IndexR = 7"), {});
    dm->dsTrStatus.Close();
    dm->dsTrStatus.Open();
    f.UpdateTrStatusIcons();
    // The label still shows the 0 of the last row, {0, 1, 0}, although the table now says 7:
    // without a language the method leaves the display alone.
    EXPECT_EQ(qobject_cast<QLabel *>(f.Control(QStringLiteral("labTrStatusK0")))->text(), QStringLiteral("0"));
}

} // namespace
