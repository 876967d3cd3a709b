// The project-wide tools driven through the real main window's commands on the Welcome sample
// (and on a generated project): the find window's texts and Esc, Replace All across the
// project, Find Strings on the translation editor's grids, the word count of the index,
// Global Changes "Add" on empty regions and the status reset's question.

#include "TranslationFixture.h"

#include "LogCapture.h"
#include "RequireTool.h"
#include "common/qv_UITexts.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_PropertyStore.h"
#include "mainwindow/tools/qv_Main_ToolsHosts.h"
#include "data/qv_dm.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_RestorePoints.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Paths.h"
#include "tools/qv_Find.h"
#include "tools/qv_FindHost.h"
#include "tools/qv_FormatGlobalChanges.h"
#include "tools/qv_GlobalChanges.h"
#include "tools/qv_StatusImages.h"
#include "tools/qv_WordCount.h"
#include "common/qv_GetResponse.h"
#include "translation/qv_MainTrIndex.h"
#include "translation/qv_MainTrStrings.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <map>

namespace qv::test {
namespace {

// One stored topic as sqlite3 reads it back.
struct StoredTopic {
    // The two regions are hex text, in which a NULL and an empty blob both read as an empty
    // string.
    QString rv, nonscroll, modified;
    // The date counts too, so a page saved again with identical text but a new date is unequal.
    bool operator==(const StoredTopic &o) const { return rv == o.rv && nonscroll == o.nonscroll && modified == o.modified; }
};

// The window's own find host, but the pages of odd IDs are loaded into the editors as every
// page was before: the page-by-page walk beside the one that changes stored pages directly.
class PageByPageForOddPages final : public TFindHostRelay {
public:
    using TFindHostRelay::TFindHostRelay;
    // Answers Load for an odd ID without asking the window's host, which sends the page to the
    // editors: 5 % 2 is 1, so page 5 is loaded, while page 6 is left to the host's own decision. A
    // missing node also goes to the host.
    StoredRead ReadStoredPage(VirtualTree *tree, VirtualNode *node, StoredPage &page) override
    {
        const TPageNodeData *rec = node ? tree->GetNodeData<TPageNodeData>(node) : nullptr;
        return rec && rec->TableID % 2 ? StoredRead::Load : TFindHostRelay::ReadStoredPage(tree, node, page);
    }
    // Notes the focused page's ID before passing the call on. Even pages are noted too when the
    // host decides to load them, and that is how PairedWalk learns of them.
    void LoadFocusedPage(VirtualTree *tree, bool reload) override
    {
        if (const TPageNodeData *rec = tree && tree->FocusedNode() ? tree->GetNodeData<TPageNodeData>(tree->FocusedNode()) : nullptr)
            Loaded.push_back(rec->TableID);
        TFindHostRelay::LoadFocusedPage(tree, reload);
    }
    // IDs in the order of loading; a page loaded twice stands here twice.
    std::vector<int> Loaded;
};

// Pages 2k-1 and 2k of a walk, after it: whether each changed, and whether they agree.
struct TWalkPair {
    // Changed belongs to page 2k-1 and DirectChanged to page 2k, both judged by the modified date.
    // SameColumns covers the two regions and the properties, but not the date.
    bool Changed = false, DirectChanged = false, SameColumns = false, SameRestorePoints = false;
    bool DirectLoaded = false; // page 2k went to the editors too
};

// Fixture for tools run on a real window. The Replace All tests share one course: Window opens the
// project, OpenFirst sets the starting page, the expected message is queued, the tool runs, and
// then Topics and RestorePoints read the result from the database file and the disk. Reading
// outside the window means that a change still held in an editor does not pass for a saved one.
class ToolsWindow : public TranslationTest {
protected:
    // The window as the program opens it: no UI texts exist before it reads its language.
    TfrmMain &Window()
    {
        FreeUIStringLists();
        TfrmMain &f = Create();
        f.show();
        QCoreApplication::processEvents();
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and would
        // not compile in a function that returns one.
        EXPECT_TRUE(dm && dm->db.Connected());
        return f;
    }
    static QAction *Menu(TfrmMain &f, const char *name)
    {
        // A name without an action is reported here with that name.
        QAction *a = f.Action(QLatin1String(name));
        EXPECT_TRUE(a) << name;
        return a;
    }
    std::map<int, StoredTopic> Topics(const QString &file)
    {
        std::map<int, StoredTopic> out;
        // Hex keeps the blobs free of the bar and the line break that separate fields and rows. A
        // NULL operand turns a whole || expression into NULL, so without ifnull a topic without a
        // date would lose its row.
        const QString rows = Sqlite(file, QStringLiteral("select ID || '|' || ifnull(hex(RV), '') || '|' || ifnull(hex(RVNonscroll), '') "
                                                         "|| '|' || ifnull(ModifiedDateTime, '') from Topics order by ID"));
        for (const QString &line : rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char('|'));
            // Empty fields are kept by this split, so "7|AB||2020" still gives four parts and
            // reads as a topic with an empty header. A row with any other number of parts is left
            // out of the map.
            if (f.size() == 4)
                out[f[0].toInt()] = {f[1], f[2], f[3]};
        }
        return out;
    }
    // Takes the hex text of a region back to its blob and reads the document from it. A blob that
    // cannot be read gives an empty string, just as a region without text does, so a comparison of
    // two empty results says little.
    static QString PlainOf(const QString &hex)
    {
        const std::optional<RVDocument> doc = ReadStoredRegion(QByteArray::fromHex(hex.toLatin1()));
        return doc ? doc->GetPlainText() : QString();
    }
    // Every restore-point file of the project's topics, by topic.
    static std::map<int, int> RestorePoints(const QString &dataPath)
    {
        // The folder name carries the topic ID: "T12" without its first letter is 12. A topic
        // without a folder has no entry, so callers ask count before at; without the root folder
        // the map is empty.
        std::map<int, int> out;
        const QDir root(IncludeTrailingSlash(dataPath) + QStringLiteral("Restore Points"));
        for (const QString &d : root.entryList({QStringLiteral("T*")}, QDir::Dirs | QDir::NoDotAndDotDot))
            out[d.mid(1).toInt()] = int(QDir(root.filePath(d)).entryList(QDir::Files).size());
        return out;
    }
    // Edit > Replace..., the texts and options typed, Replace All clicked.
    static void ReplaceAll(TfrmMain &f, const QString &find, const QString &with, bool wholeWord)
    {
        // The click at the end runs the whole replacement, messages included, before it returns.
        // The expected answers therefore have to be queued before this helper is called, and the
        // results can be read straight after it.
        Menu(f, "mnuEditReplace")->trigger();
        TfrmFind &w = *f.frmFind;
        // Leaves this helper alone; the calling test carries on after the failure.
        ASSERT_TRUE(w.isVisible());
        w.fldFind->setText(find);
        w.fldReplace->setText(with);
        // All three options are set, since the window is reused and may still hold those of an
        // earlier search. With Match Case off, "lantern" also finds "Lantern".
        w.xbxWholeWord->setChecked(wholeWord);
        w.xbxMatchCase->setChecked(false);
        w.xbxJustCurrentTopic->setChecked(false);
        w.btnReplaceAll->click();
    }
    // The first entry of the contents opened, so that a walk covers the whole project.
    static void OpenFirst(TfrmMain &f)
    {
        // Checked first, because the next line takes the ID from that node.
        ASSERT_TRUE(f.vtC->GetFirst());
        ASSERT_TRUE(Click(f.vtC, f.TableIDOf(f.vtC, f.vtC->GetFirst())));
        QCoreApplication::processEvents();
    }
    static void Escape(QWidget *w)
    {
        // Sent straight to the widget, so the test does not depend on which window the desktop has
        // made active. Qt offers a key event that the widget ignores to its parents, so the window
        // gets its chance to handle Esc.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
    static QByteArray PageBlob(const QString &text)
    {
        // Each line of the text becomes a paragraph in style 0. An empty text still gives one
        // empty paragraph, so the result is a stored document and not an empty blob.
        RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
        for (const QString &para : text.split(QLatin1Char('\n')))
            doc.AddNL(para, 0, 0);
        return CompressStream(RVStream::SaveRVF(doc));
    }
    // Replace All with the pages of odd IDs loaded into the editors and the others as the
    // window's host takes them; the project's pages are pairs of equal pages (2k-1, 2k).
    std::vector<TWalkPair> PairedWalk(TfrmMain &f, const QString &file, const QString &find, const QString &with, bool wholeWord)
    {
        // The test's host wraps the one the window would use. The reference is taken before the
        // move, because the window owns the object from then on and the pointer here is empty; it
        // serves as long as the window keeps this host.
        auto owned = std::make_unique<PageByPageForOddPages>(MakeFindHost(f));
        PageByPageForOddPages &walk = *owned;
        f.frmFind->AdoptHost(std::move(owned));
        // Five fields by position, used as indexes below: 0 the ID, 1 the main text, 2 the header,
        // 3 the properties, 4 the modified date.
        const QString columns = QStringLiteral("select ID || '|' || ifnull(hex(RV), '') || '|' || ifnull(hex(RVNonscroll), '') || "
                                               "'|' || ifnull(hex(Properties), '') || '|' || ifnull(ModifiedDateTime, '') from "
                                               "Topics order by ID");
        const QStringList before = Sqlite(file, columns).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The number is left out, since the callers bring different projects; what was replaced is
        // judged from the stored columns instead.
        answers.ExpectBox(QStringLiteral("replacements."), IDOK);
        ReplaceAll(f, find, with, wholeWord);
        answers.VerifyAllUsed();
        // Looks through the boxes shown so far, so a question about saving a changed page would be
        // caught here.
        for (const SeenBox &b : answers.Seen())
            EXPECT_FALSE(b.text.contains("has changed")) << b.text.toStdString();
        const QStringList after = Sqlite(file, columns).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(after.size(), before.size());
        const QString points = IncludeTrailingSlash(f.kxIni->CurrentProjectDataPath) + QStringLiteral("Restore Points/T");
        // Gives the restore-point files of one topic as a list of contents that can be compared
        // with another topic's. Of the file name just the first two characters are kept, so that
        // names differing further on do not make equal points unequal.
        const auto pointFiles = [&points](int id) {
            QStringList contents;
            const QDir d(points + QString::number(id));
            for (const QString &name : d.entryList(QDir::Files, QDir::Name)) {
                QFile in(d.filePath(name));
                EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << name.toStdString();
                contents << name.left(2) + QString::fromLatin1(in.readAll().toHex());
            }
            // Sorted by what is compared, so the order of the file names has no effect; equal
            // files stay in the list and still count.
            contents.sort();
            return contents;
        };
        std::vector<TWalkPair> pairs;
        // Rows are counted from 0 and pages from 1: k = 3 takes rows 6 and 7, which are pages 7
        // and 8. This holds while the IDs run from 1 without gaps. An odd row at the end has no
        // partner and is not compared.
        for (int k = 0; 2 * k + 1 < int(std::min(before.size(), after.size())); ++k) {
            const QStringList loaded = after[2 * k].split(QLatin1Char('|')), direct = after[2 * k + 1].split(QLatin1Char('|'));
            const QStringList old = before[2 * k + 1].split(QLatin1Char('|')), oldLoaded = before[2 * k].split(QLatin1Char('|'));
            // The ifnull calls keep empty columns as empty fields, so another number of parts
            // means that the row was not read as expected. Such a pair is reported and left out,
            // which also makes the result shorter than the caller expects.
            if (loaded.size() != 5 || direct.size() != 5 || old.size() != 5 || oldLoaded.size() != 5) {
                ADD_FAILURE() << "row " << k;
                continue;
            }
            TWalkPair p;
            p.Changed = loaded[4] != oldLoaded[4];
            p.DirectChanged = direct[4] != old[4];
            // Fields 1 to 3. The ID differs within a pair by design, and the two dates are written
            // at different moments, so neither is compared.
            p.SameColumns = direct.mid(1, 3) == loaded.mid(1, 3);
            p.SameRestorePoints = pointFiles(2 * k + 2) == pointFiles(2 * k + 1);
            // Asks whether page 2k + 2 was loaded at all; how often does not matter.
            p.DirectLoaded = std::count(walk.Loaded.begin(), walk.Loaded.end(), 2 * k + 2) > 0;
            pairs.push_back(p);
        }
        return pairs;
    }
};

// ---------------- the find window's texts and Esc ----------------

TEST_F(ToolsWindow, FindAndReplaceShowTheirEnglishCaptionsAndEscClosesLikeCancel)
{
    TfrmMain &f = Window();
    Menu(f, "mnuEditFind")->trigger();
    TfrmFind &w = *f.frmFind;
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Find");
    EXPECT_EQ(w.pcFind->tabText(w.pcFind->indexOf(w.tsHelpText)), "Search Help Text");
    EXPECT_EQ(w.pcFind->tabText(w.pcFind->indexOf(w.tsOther)), "Search Other Fields");
    // The captions are read here, while the window is open to find; the ones that belong to
    // replacing are checked after it has been opened for that.
    const std::pair<QString, QString> captions[] = {
        {w.labFind->text(), "Find what:"},
        {w.btnFindNext->text(), "Find &Next"},
        {w.btnCancel->text(), "&Cancel"},
        {w.xbxWholeWord->text(), "Match Whole Word Only"},
        {w.xbxMatchCase->text(), "Match Case"},
        {w.xbxJustCurrentTopic->text(), "Just the current Topic"},
        {w.grpDirection->title(), "Direction"},
        {w.rbtnUp->text(), "Up"},
        {w.rbtnDown->text(), "Down"},
        {w.labField->text(), "Look in this Field:"},
        {w.xbxFieldPartial->text(), "Partial Match"},
        {w.btnCan->text(), "&Cancel"},
    };
    // The English table's texts (where it has none, the window's own English ones).
    for (const auto &[shown, wanted] : captions)
        EXPECT_EQ(shown, wanted);
    // The same window serves both commands, and the replace part is hidden when it opens to find.
    EXPECT_FALSE(w.pnlReplace->isVisible());

    // Esc in the find box closes the window and stops a walk, as Cancel does.
    w.SearchCancelled = false;
    w.fldFind->setFocus();
    Escape(w.fldFind);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.SearchCancelled);

    // The form is reused and not built again, so w stays valid, and the flag that Esc has just set
    // must have been cleared by showing it.
    Menu(f, "mnuEditReplace")->trigger();
    ASSERT_TRUE(w.isVisible());
    EXPECT_FALSE(w.SearchCancelled) << "showing clears the cancel flag";
    EXPECT_EQ(w.labReplace->text(), "Replace with:");
    EXPECT_EQ(w.btnReplace->text(), "&Replace");
    // One access key: the English text carries its own.
    EXPECT_EQ(w.btnReplaceAll->text(), "Replace &All");
    EXPECT_EQ(w.windowTitle(), "Replace");
    Escape(w.fldReplace);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ToolsWindow, TheFindWindowTakesTheUILanguageReadAfterItWasMade)
{
    // Written before the window is created, because the language is read while it opens.
    SetIni("IDE", "Language", QStringLiteral("German"));
    TfrmMain &f = Window();
    Menu(f, "mnuEditReplace")->trigger();
    TfrmFind &w = *f.frmFind;
    // Opened to replace, the window says so; German's Replace All text has its access key,
    // so no second "&" is put before it.
    EXPECT_EQ(w.windowTitle(), "Ersetzen");
    EXPECT_EQ(w.btnReplaceAll->text(), "&Alle ersetzen");
    EXPECT_EQ(w.labFind->text(), "Suchen nach:");
    EXPECT_EQ(w.btnCancel->text(), "&Abbrechen");
    EXPECT_EQ(w.btnReplace->text(), "&Ersetzen");
    w.btnCancel->click();
}

// ---------------- Replace All across the project ----------------

// "region" -> "area", whole word, the whole project: no page question, the summary counts
// the three, the database holds exactly them, and every other page is as it was stored.
TEST_F(ToolsWindow, ReplaceAllOnWelcomeSavesOnlyTheChangedPageWithoutAQuestion)
{
    TfrmMain &f = Window();
    // Room for more than one saved state, so the files written by this run add to those that were
    // there.
    f.I_RESTORE_POINT_COUNT = 3;
    const QString dataPath = f.kxIni->CurrentProjectDataPath;
    OpenFirst(f);
    // Read after the first page was opened, so that anything written while opening is not put down
    // to the replacement.
    const std::map<int, StoredTopic> before = Topics(project);
    const std::map<int, int> pointsBefore = RestorePoints(dataPath);
    // A query without a row gives an empty string and so 0, which the next line catches.
    const int writing = Sqlite(project, "select ID from Topics where ContextString = 'writing_pages'").toInt();
    ASSERT_GT(writing, 0);
    const QString oldText = PlainOf(before.at(writing).rv);
    // Pins the sample's text: the pattern finds whole words in any letter case, as the search
    // options do, and the message expected below depends on there being three.
    ASSERT_EQ(oldText.count(QRegularExpression("\\bregion\\b", QRegularExpression::CaseInsensitiveOption)), 3) << oldText.toStdString();

    answers.ExpectBox("has made 3 replacements.", IDOK);
    ReplaceAll(f, "region", "area", true);
    EXPECT_FALSE(f.frmFind->isVisible()) << "a walk over the project closes the window";
    answers.VerifyAllUsed();
    for (const SeenBox &b : answers.Seen())
        EXPECT_FALSE(b.text.contains("has changed")) << b.text.toStdString();

    const std::map<int, StoredTopic> after = Topics(project);
    ASSERT_EQ(after.size(), before.size());
    for (const auto &[id, old] : before) {
        if (id == writing)
            continue;
        EXPECT_TRUE(after.at(id) == old) << "page " << id << " was rewritten";
    }
    // The expected text comes from the old one by the same whole-word rule. The replacement is
    // typed as it stands, so "Region" and "region" both become "area".
    QString expected = oldText;
    expected.replace(QRegularExpression("\\bregion\\b", QRegularExpression::CaseInsensitiveOption), "area");
    EXPECT_EQ(PlainOf(after.at(writing).rv), expected);
    EXPECT_NE(after.at(writing).modified, before.at(writing).modified);
    EXPECT_EQ(PlainOf(after.at(writing).nonscroll), PlainOf(before.at(writing).nonscroll)) << "the header holds no match";
    // A restore point only for the page that was saved.
    std::map<int, int> pointsAfter = RestorePoints(dataPath);
    // Saving the page adds two files. A topic without a folder before the run has no entry and
    // counts as 0, hence the bare 2.
    EXPECT_EQ(pointsAfter[writing], pointsBefore.count(writing) ? pointsBefore.at(writing) + 2 : 2);
    // With the saved page taken out of both maps, one comparison finds an extra file as well as a
    // new folder for any other topic.
    pointsAfter.erase(writing);
    std::map<int, int> othersBefore = pointsBefore;
    othersBefore.erase(writing);
    EXPECT_EQ(pointsAfter, othersBefore);
    // Back on the first page, nothing left to save.
    EXPECT_EQ(f.vtC->FocusedNode(), f.vtC->GetFirst());
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    EXPECT_FALSE(f.rvScroll->Modified());
    EXPECT_FALSE(f.rvNonscroll->Modified());
}

// A replacement that finds nothing leaves the open page unmodified, in the page alone and
// across the project.
TEST_F(ToolsWindow, ReplaceAllThatFindsNothingLeavesTheOpenPageUnmodified)
{
    TfrmMain &f = Window();
    OpenFirst(f);
    // Moves on from the first entry, so the project-wide run further down starts from a page other
    // than the first.
    ASSERT_TRUE(Click(f.vtC, Sqlite(project, "select ID from Topics where ContextString = 'writing_pages'").toInt()));
    const std::map<int, StoredTopic> before = Topics(project);
    Menu(f, "mnuEditReplace")->trigger();
    TfrmFind &w = *f.frmFind;
    w.fldFind->setText("nowhere-to-be-found");
    w.fldReplace->setText("x");
    w.xbxJustCurrentTopic->setChecked(true);
    answers.ExpectBox("The search item was not found.", IDOK);
    w.btnReplaceAll->click();
    EXPECT_TRUE(w.isVisible()) << "the page alone: the window stays";
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    EXPECT_FALSE(f.rvScroll->Modified());
    EXPECT_FALSE(f.rvNonscroll->Modified());
    // Closed so that the helper opens it afresh; the helper also clears the "current topic"
    // option, which was ticked for the first half.
    w.btnCancel->click();

    answers.ExpectBox("The search item was not found.", IDOK);
    ReplaceAll(f, "nowhere-to-be-found", "x", false);
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    EXPECT_FALSE(f.rvScroll->Modified());
    // The date is part of the comparison, so even a save that changed no text would fail here.
    EXPECT_TRUE(Topics(project) == before);
}

// A match inside a table cell goes through the page editor, whose formatting actions follow
// the caret into the cell while the replacement is typed: the run ends with the cell's text
// replaced, in the open page and in a stored one.
TEST_F(ToolsWindow, ReplaceAllInsideTableCellsReplacesTheCellText)
{
    const QString file = MakeProject(QStringLiteral("tables"));
    // Makes a page with a paragraph, a table of two by two cells and a closing paragraph. The word
    // to be replaced stands in the first cell, through the argument, and in the last one, so a
    // page made with it holds two matches, both inside the table.
    const auto tablePage = [](const QString &before, const QString &cell) {
        RVDocument doc(std::make_shared<RVStyle>(RVStyle::MakeDefault()));
        doc.AddNL(before, 0, 0);
        auto table = std::make_unique<RVTable>(2, 2, doc.StylePtr());
        table->Cell(0, 0)->Doc.AddNL(cell, 0, 0);
        table->Cell(0, 1)->Doc.AddNL(QStringLiteral("second"), 0, 0);
        table->Cell(1, 0)->Doc.AddNL(QStringLiteral("third"), 0, 0);
        table->Cell(1, 1)->Doc.AddNL(QStringLiteral("a lantern again"), 0, 0);
        // The table passes to the document here and the pointer is empty afterwards, so the cells
        // have to be filled first.
        doc.AddTable(std::move(table), 0);
        doc.AddNL(QStringLiteral("after"), 0, 0);
        return CompressStream(RVStream::SaveRVF(doc));
    };
    {
        Connection c;
        c.Open(file, OpenMode::ReadWrite);
        // The project's own topics go, which frees IDs 1 and 2 and makes the number of
        // replacements exact.
        c.Execute(QStringLiteral("DELETE FROM Topics"));
        for (int id : {1, 2})
            Execute(c, QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, RV, RVNonscroll, "
                                      "ModifiedDateTime, ReferencedProject) VALUES (:I, 0, :I, 'T', :T, :T, :R, :N, "
                                      "'2020-01-02 03:04:05', 0)"),
                    {{"I", id}, {"T", QStringLiteral("page_%1").arg(id)},
                     {"R", tablePage(QStringLiteral("Page %1").arg(id), QStringLiteral("the lantern in a cell"))},
                     {"N", PageBlob(QStringLiteral("Heading %1").arg(id))}});
        c.Close();
    }
    // Names the project that the window will open, so it has to be written before the window is
    // created.
    SetIni("IDE", "LastProject", file);
    TfrmMain &f = Window();
    f.BO_SAVE_WITHOUT_ASKING = true;
    OpenFirst(f);
    // Two cells on each of two pages.
    answers.ExpectBox(QStringLiteral("has made 4 replacements."), IDOK);
    ReplaceAll(f, "lantern", "lamp", true);
    answers.VerifyAllUsed();
    // The open page's replacement may still be in the editor alone; it has to be saved before the
    // file is read below.
    f.SaveAll(nullptr);
    for (const auto &[id, topic] : Topics(file)) {
        const QString text = PlainOf(topic.rv);
        EXPECT_FALSE(text.contains(QStringLiteral("lantern"))) << id << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("the lamp in a cell"))) << id << ": " << text.toStdString();
    }
}

// Find Next through a generated project: the pages whose stored text cannot hold the word are
// passed over without loading them, and the hits are those of the walk that loads every page,
// in the same order: header before body, table cells, letter case as asked; nothing in a
// heading without text of its own, in an empty page or across two runs of text.
TEST_F(ToolsWindow, FindNextReadsStoredPagesAndStopsWhereThePageByPageWalkStops)
{
    const QString file = MakeProject(QStringLiteral("find"));
    constexpr int kPages = 30;
    // The body depends on the ID. Page 10 has the step line and a line with the word twice; page
    // 17 has the word split between two runs, page 19 has it in capitals and page 22 in a table
    // cell. The step line itself never holds it, so a page such as 4 has no match in its body.
    const auto page = [](int id) {
        RVStyle sheet = RVStyle::MakeDefault();
        RVTextStyle bold = sheet.TextStyles[0];
        bold.Style = fsBold;
        const int b = sheet.TextStyles.Add(bold);
        RVDocument doc(std::make_shared<RVStyle>(sheet));
        doc.AddNL(QStringLiteral("Step %1 of the task.").arg(id), 0, 0);
        if (id % 5 == 0)
            doc.AddNL(QStringLiteral("Light the lantern, then the second lantern."), 0, 0);
        if (id == 17) { // "lan" and "tern" in two runs
            doc.AddNL(QStringLiteral("the lan"), 0, 0);
            // Paragraph -1 continues the paragraph begun above, so a reader sees "the lantern"
            // while neither run holds the whole word.
            doc.AddNL(QStringLiteral("tern"), b, -1);
        }
        if (id == 19)
            doc.AddNL(QStringLiteral("A LANTERN in capitals."), 0, 0);
        if (id == 22) {
            auto table = std::make_unique<RVTable>(1, 2, doc.StylePtr());
            table->Cell(0, 0)->Doc.AddNL(QStringLiteral("cell"), 0, 0);
            table->Cell(0, 1)->Doc.AddNL(QStringLiteral("a lantern in a cell"), 0, 0);
            doc.AddTable(std::move(table), 0);
        }
        return CompressStream(RVStream::SaveRVF(doc));
    };
    {
        Connection c;
        c.Open(file, OpenMode::ReadWrite);
        c.Execute(QStringLiteral("DELETE FROM Topics"));
        for (int id = 1; id <= kPages; ++id) {
            // Page 11 is a heading whose stored header does contain the word, and page 13 has both
            // regions empty. Neither is among the expected pages further down.
            const QString type = id == 11 ? QStringLiteral("H") : QStringLiteral("T");
            const QVariant body = id == 13 ? QVariant(QByteArray()) : QVariant(page(id));
            const QString header = id % 7 == 0 || id == 11 || id == 13 ? QStringLiteral("Lantern heading %1").arg(id)
                                                                       : QStringLiteral("Heading %1").arg(id);
            Execute(c, QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, RV, RVNonscroll, "
                                      "ModifiedDateTime, ReferencedProject) VALUES (:I, 0, :I, :Y, :T, :T, :R, :N, "
                                      "'2020-01-02 03:04:05', 0)"),
                    {{"I", id}, {"Y", type}, {"T", QStringLiteral("page_%1").arg(id)}, {"R", body},
                     {"N", id == 13 ? QVariant(QByteArray()) : QVariant(PageBlob(header))}});
        }
        c.Close();
    }
    SetIni("IDE", "LastProject", file);
    TfrmMain &f = Window();
    // All pages lie in the contents tree; the expected page lists below rely on that.
    ASSERT_EQ(f.vtC->TotalCount(), kPages);

    // The window's own host, or every page loaded (pageByPage).
    class Walk final : public TFindHostRelay {
    public:
        Walk(std::unique_ptr<TFindHost> inner, bool pageByPage) : TFindHostRelay(std::move(inner)), m_pageByPage(pageByPage) {}
        // Maybe leaves the question open, so the search has to load the page to find out. With the
        // flag off, the window's own host decides from the stored text.
        StoredHit StoredPageMayHold(VirtualTree *tree, VirtualNode *node, const QString &find, bool matchCase) override
        {
            return m_pageByPage ? StoredHit::Maybe : TFindHostRelay::StoredPageMayHold(tree, node, find, matchCase);
        }
        void LoadFocusedPage(VirtualTree *tree, bool reload) override
        {
            if (const TPageNodeData *rec = tree && tree->FocusedNode() ? tree->GetNodeData<TPageNodeData>(tree->FocusedNode()) : nullptr)
                Loaded.push_back(rec->TableID);
            TFindHostRelay::LoadFocusedPage(tree, reload);
        }
        std::vector<int> Loaded;

    private:
        bool m_pageByPage;
    };
    // Where a click stopped. The header flag is needed because the header and the body each count
    // their positions from their own start.
    struct Hit {
        int page;
        bool header;
        int start;
        bool operator==(const Hit &o) const { return page == o.page && header == o.header && start == o.start; }
    };
    // Find Next from the first page until the end message: where each click stopped.
    const auto walk = [&](bool pageByPage, bool matchCase, std::vector<int> *loaded) {
        // The first page is opened before the test's host is put in place, so this load does not
        // appear in its list.
        OpenFirst(f);
        auto owned = std::make_unique<Walk>(MakeFindHost(f), pageByPage);
        Walk &host = *owned;
        f.frmFind->AdoptHost(std::move(owned));
        Menu(f, "mnuEditFind")->trigger();
        TfrmFind &w = *f.frmFind;
        // Emptied first, because the box still holds the same word from the previous round and Qt
        // reports no change when an equal text is set.
        w.fldFind->clear();
        w.fldFind->setText(QStringLiteral("lantern"));
        w.xbxJustCurrentTopic->setChecked(false);
        w.xbxMatchCase->setChecked(matchCase);
        std::vector<Hit> hits;
        answers.ExpectBox(QStringLiteral("finished searching"), IDOK);
        // The closing message adds to the seen boxes, and that growth ends the loop. The limit of
        // 100 clicks keeps a search that never ends from hanging the test.
        const size_t seen = answers.Seen().size();
        for (int i = 0; i < 100 && answers.Seen().size() == seen; ++i) {
            w.btnFindNext->click();
            if (answers.Seen().size() != seen)
                break;
            // No message came, so the click found something: its position is the selection in
            // whichever region the window names.
            int start = 0, length = 0;
            (w.MatchInNonscroll ? f.rvNonscroll : f.rvScroll)->GetLinearSelection(start, length);
            hits.push_back({f.TableIDOf(f.vtC, f.vtC->FocusedNode()), w.MatchInNonscroll, start});
        }
        answers.VerifyAllUsed();
        EXPECT_EQ(f.TableIDOf(f.vtC, f.vtC->FocusedNode()), kPages) << "the walk ends on the last page";
        if (loaded)
            *loaded = host.Loaded;
        return hits;
    };
    for (bool matchCase : {false, true}) {
        SCOPED_TRACE(matchCase ? "match case" : "any case");
        std::vector<int> loaded;
        // The same search twice, first with the window's host and then with every page loaded. The
        // hits must agree in page, region, position and order.
        const std::vector<Hit> stored = walk(false, matchCase, &loaded);
        const std::vector<Hit> everyPage = walk(true, matchCase, nullptr);
        EXPECT_TRUE(stored == everyPage) << stored.size() << " hits against " << everyPage.size();
        // Neighbouring hits on one page are merged, so the two on page 5 give a single entry.
        std::vector<int> pages;
        for (const Hit &h : stored)
            if (pages.empty() || pages.back() != h.page)
                pages.push_back(h.page);
        // Pages 5, 10, ... twice in the body; 7, 14, ... in the header (capitalised); 19 in
        // capitals; 22 in a cell.
        std::vector<int> expected;
        // With any letter case this gives 5, 7, 10, 14, 15, 19, 20, 21, 22, 25, 28, 30; with Match
        // Case it gives 5, 10, 15, 20, 22, 25, 30. The headers begin with a capital, which is why
        // the multiples of 7 drop out unless they are also multiples of 5.
        for (int id = 1; id <= kPages; ++id)
            if (id % 5 == 0 || id == 22 || (!matchCase && (id % 7 == 0 || id == 19)))
                expected.push_back(id);
        EXPECT_EQ(pages, expected);
        // Loaded: the pages with a hit and the last one, where the walk ends.
        std::vector<int> wanted = expected;
        // With 30 pages the last one is already a hit, as a multiple of 5; the addition matters
        // when the number of pages is changed to one without a match at the end.
        if (wanted.back() != kPages)
            wanted.push_back(kPages);
        // An exact comparison: a page loaded without need, loaded twice or in another order fails
        // it.
        EXPECT_EQ(loaded, wanted);
    }
}

// A generated project with "save without asking" on: only the pages with a match are
// written (both regions searched), each once; the rest keep blob, date and restore points.
TEST_F(ToolsWindow, ReplaceAllOnAGeneratedProjectRewritesOnlyPagesWithAMatch)
{
    // The project is written before the window opens it, as another program would leave it.
    const QString file = MakeProject(QStringLiteral("generated"));
    constexpr int kPages = 40;
    std::map<int, QString> bodies, headers;
    {
        Connection c;
        c.Open(file, OpenMode::ReadWrite);
        c.Execute(QStringLiteral("DELETE FROM Topics"));
        for (int id = 1; id <= kPages; ++id) {
            // Multiples of 3 hold the whole word twice. The others hold "lanterns", which a
            // whole-word search has to pass over.
            bodies[id] = id % 3 == 0 ? QStringLiteral("Step %1: open the lantern, then close the lantern.").arg(id)
                                     : QStringLiteral("Step %1: nothing here but lanterns.").arg(id);
            headers[id] = id % 7 == 0 ? QStringLiteral("Lantern heading %1").arg(id) : QStringLiteral("Heading %1").arg(id);
            // The fixed old date makes a save visible, since a page written during the test gets a
            // different one.
            Execute(c, QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, RV, RVNonscroll, "
                                      "ModifiedDateTime, ReferencedProject) VALUES (:I, 0, :I, 'T', :T, :T, :R, :N, "
                                      "'2020-01-02 03:04:05', 0)"),
                    {{"I", id}, {"T", QStringLiteral("page_%1").arg(id)}, {"R", PageBlob(bodies[id])}, {"N", PageBlob(headers[id])}});
        }
        c.Close();
    }
    SetIni("IDE", "LastProject", file);
    TfrmMain &f = Window();
    f.BO_SAVE_WITHOUT_ASKING = true;
    f.I_RESTORE_POINT_COUNT = 2;
    OpenFirst(f);
    ASSERT_EQ(f.vtC->TotalCount(), kPages);
    // Shows that the generated project is the one opened, and that its first page is in the
    // editor.
    ASSERT_EQ(f.rvScroll->GetPlainText().trimmed(), bodies[1]);
    const std::map<int, StoredTopic> before = Topics(file);
    const std::map<int, int> pointsBefore = RestorePoints(f.kxIni->CurrentProjectDataPath);
    int expected = 0;
    // Up to 40 there are 13 multiples of 3 with two matches each and 5 multiples of 7 with one in
    // the header: 26 + 5 = 31. Page 21 is in both groups and adds 3.
    for (int id = 1; id <= kPages; ++id)
        expected += (id % 3 == 0 ? 2 : 0) + (id % 7 == 0 ? 1 : 0);

    answers.ExpectBox(QStringLiteral("has made %1 replacements.").arg(expected), IDOK);
    ReplaceAll(f, "lantern", "lamp", true);

    const std::map<int, StoredTopic> after = Topics(file);
    const std::map<int, int> points = RestorePoints(f.kxIni->CurrentProjectDataPath);
    for (int id = 1; id <= kPages; ++id) {
        const bool match = id % 3 == 0 || id % 7 == 0;
        if (!match) {
            EXPECT_TRUE(after.at(id) == before.at(id)) << "page " << id << " was rewritten";
            // A topic that has no restore-point folder is missing from the map and counts as 0 on
            // either side.
            EXPECT_EQ(points.count(id) ? points.at(id) : 0, pointsBefore.count(id) ? pointsBefore.at(id) : 0) << id;
            continue;
        }
        // Both regions are worked out for each matching page, although one of them may hold no
        // match; that one is then expected to read as before.
        QString body = bodies[id], header = headers[id];
        body.replace(QRegularExpression("\\blantern\\b", QRegularExpression::CaseInsensitiveOption), "lamp");
        header.replace(QRegularExpression("\\blantern\\b", QRegularExpression::CaseInsensitiveOption), "lamp");
        EXPECT_EQ(PlainOf(after.at(id).rv).trimmed(), body) << id;
        EXPECT_EQ(PlainOf(after.at(id).nonscroll).trimmed(), header) << id;
        EXPECT_NE(after.at(id).modified, before.at(id).modified) << id;
        EXPECT_EQ(points.count(id) ? points.at(id) : 0, 2) << "one restore point pair for page " << id;
    }
    EXPECT_FALSE(f.BO_RV_MODIFIED);
}

// Page documents of several kinds, each stored twice (pages 2k-1 and 2k): Replace All gives
// both pages of a pair the same stored text, properties, restore points and date change,
// whether the walk loads the page into the editors or changes its stored text.
TEST_F(ToolsWindow, ReplaceAllInStoredPagesStoresWhatThePageByPageWalkStores)
{
    RVStyle sheet = RVStyle::MakeDefault();
    // Three variants of text style 0 are added to the sheet. The page kinds below refer to styles
    // by index, so the order of additions matters.
    for (int look : {fsBold, fsItalic, fsUnderline}) {
        RVTextStyle t = sheet.TextStyles[0];
        t.Style = look;
        sheet.TextStyles.Add(t);
    }
    // Makes a page from runs of text and style number. A leading bar starts a new paragraph and is
    // not stored; the first run starts one in any case. So "Note: ", "lantern first" and "|plain"
    // give two paragraphs, the first made of two runs.
    const auto blob = [&sheet](const std::vector<std::pair<QString, int>> &runs, bool picture = false) {
        RVDocument doc(std::make_shared<RVStyle>(sheet));
        for (const auto &[text, style] : runs) {
            const bool para = text.startsWith(QLatin1Char('|'));
            doc.AddItem(RVItem::MakeText(para ? text.mid(1) : text, style, 0, para || doc.IsEmpty()));
        }
        if (picture) {
            // A small image as an item that is not text, added after the runs when the page kind
            // asks for it.
            QImage dot(2, 2, QImage::Format_RGB32);
            dot.fill(Qt::red);
            doc.AddPicture(QStringLiteral("dot"), RVPicture::FromImage(dot), 0);
        }
        return CompressStream(RVStream::SaveRVF(doc));
    };
    TPropertyStore ownColour;
    ownColour.Set(gp::OwnBackColor, QStringLiteral("Yes"));
    ownColour.Set(gp::BackColor, QStringLiteral("255"));
    // One row for each kind of page. The direct flag speaks of the even page alone, as the odd one
    // is always sent to the editors; the changes flag holds for both. The two are independent: the
    // page without a match and the heading need no editors and stay unchanged, while a match that
    // fills a whole item changes but goes through the editors.
    const struct {
        const char *what;
        QByteArray body, header, properties;
        const char *type;
        bool direct;  // the even page is changed without the editors
        bool changes; // the page holds a match the editors replace
    } kinds[] = {
        {"inside items", blob({{"Open the lantern, then close the lantern.", 0}, {"|Lanterns and a LANTERN.", 0}}),
         blob({{"Lantern heading", 0}}), {}, "T", true, true},
        {"after another style", blob({{"Note: ", 1}, {"lantern first", 0}, {"|plain", 2}}), blob({{"No match", 0}}), {}, "T", true,
         true},
        {"no match", blob({{"Nothing here but lanterns.", 0}}), blob({{"Heading", 0}}), {}, "T", true, false},
        {"own background", blob({{"a lantern", 0}}), blob({{"Heading", 0}}), ownColour.ToUtf16(true), "T", true, true},
        {"a whole item", blob({{"x ", 0}, {"lantern", 1}}), blob({{"Heading", 0}}), {}, "T", false, true},
        {"a picture", blob({{"a lantern", 0}}, true), blob({{"Heading", 0}}), {}, "T", false, true},
        {"an empty header", blob({{"a lantern", 0}}), {}, {}, "T", false, true},
        {"a heading", blob({{"a lantern", 0}}), blob({{"Heading", 0}}), {}, "H", true, false},
    };
    const QString file = MakeProject(QStringLiteral("pairs"));
    const int kindCount = int(std::size(kinds));
    {
        Connection c;
        c.Open(file, OpenMode::ReadWrite);
        c.Execute(QStringLiteral("DELETE FROM Topics"));
        // Kind k fills pages 2k + 1 and 2k + 2 with equal contents: "own background", at k = 3, is
        // pages 7 and 8. PairedWalk relies on this numbering.
        for (int k = 0; k < kindCount; ++k)
            for (int id : {2 * k + 1, 2 * k + 2})
                Execute(c, QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, Title, ContextString, RV, RVNonscroll, "
                                          "Properties, ModifiedDateTime, ReferencedProject) VALUES (:I, 0, :I, :P, :T, :T, :R, :N, :O, "
                                          "'2020-01-02 03:04:05', 0)"),
                        {{"I", id}, {"P", QString::fromLatin1(kinds[k].type)}, {"T", QStringLiteral("page_%1").arg(id)},
                         {"R", kinds[k].body}, {"N", kinds[k].header}, {"O", kinds[k].properties}});
        c.Close();
    }
    SetIni("IDE", "LastProject", file);
    TfrmMain &f = Window();
    f.BO_SAVE_WITHOUT_ASKING = true;
    f.I_RESTORE_POINT_COUNT = 2;
    OpenFirst(f);
    const std::vector<TWalkPair> pairs = PairedWalk(f, file, "lantern", "lamp", true);
    // Has to hold before the loop, which uses one index for both lists.
    ASSERT_EQ(pairs.size(), std::size(kinds));
    for (size_t k = 0; k < pairs.size(); ++k) {
        SCOPED_TRACE(kinds[k].what);
        EXPECT_EQ(pairs[k].Changed, kinds[k].changes);
        EXPECT_EQ(pairs[k].DirectChanged, pairs[k].Changed) << "the date changes with the page";
        EXPECT_TRUE(pairs[k].SameColumns);
        EXPECT_TRUE(pairs[k].SameRestorePoints);
        // Loaded and direct are opposites for the even page. Going back to page 1 at the end does
        // not disturb this, since its ID is odd.
        EXPECT_EQ(pairs[k].DirectLoaded, !kinds[k].direct);
    }
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    EXPECT_EQ(f.vtC->FocusedNode(), f.vtC->GetFirst());
}

// The Welcome sample's topics, each stored twice: "the" -> "THE" over the whole project
// stores the same in both pages of each pair, in the editors or not.
TEST_F(ToolsWindow, ReplaceAllInStoredPagesOfTheWelcomeSampleStoresWhatThePageByPageWalkStores)
{
    // Pages 2k-1 and 2k: the k-th topic of the sample, both at the top of the contents.
    Sqlite(project, "CREATE TABLE pairsrc AS SELECT * FROM Topics; "
                    "CREATE TABLE pairmap AS SELECT ID AS old, ROW_NUMBER() OVER (ORDER BY ID) AS k FROM Topics; "
                    "UPDATE pairsrc SET ID = 2 * (SELECT k FROM pairmap WHERE old = pairsrc.ID) - 1; "
                    "UPDATE pairsrc SET ParentID = 0, Sequence = ID; "
                    "DELETE FROM Topics; INSERT INTO Topics SELECT * FROM pairsrc; "
                    "UPDATE pairsrc SET ID = ID + 1, Sequence = ID + 1; INSERT INTO Topics SELECT * FROM pairsrc; "
                    "DROP TABLE pairsrc; DROP TABLE pairmap;");
    // The pairs are in place before the window reads the project. The sample's third topic by ID,
    // for example, is now pages 5 and 6, both with parent 0 and a sequence equal to their ID.
    TfrmMain &f = Window();
    f.I_RESTORE_POINT_COUNT = 2;
    OpenFirst(f);
    // Counted after the doubling, so it is twice the sample's number of topics.
    const int topics = Sqlite(project, "select count(*) from Topics").toInt();
    ASSERT_GT(topics, 10);
    const std::vector<TWalkPair> pairs = PairedWalk(f, project, "the", "THE", true);
    // No row was skipped: every topic belongs to a compared pair.
    ASSERT_EQ(int(pairs.size()) * 2, topics);
    int changed = 0, direct = 0;
    for (size_t k = 0; k < pairs.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(pairs[k].DirectChanged, pairs[k].Changed);
        EXPECT_TRUE(pairs[k].SameColumns);
        EXPECT_TRUE(pairs[k].SameRestorePoints);
        changed += pairs[k].Changed;
        // Counts the pairs that changed and whose even page stayed out of the editors.
        direct += pairs[k].Changed && !pairs[k].DirectLoaded;
    }
    // Two pages that both stay unchanged would also agree, so these two lines make sure that the
    // comparison had real changes to judge, in the editors and outside them.
    EXPECT_GT(changed, 3);
    EXPECT_GT(direct, 0) << "some pages changed without the editors";
}

// ---------------- Find Strings ----------------

TEST_F(ToolsWindow, FindStringsStepsThroughTheStringGridsAndSaysWhenItIsDone)
{
    TfrmMain &f = GermanWelcome();
    const struct {
        const char *id, *text, *tr;
    } rows[] = {{"S1", "Open file", "Datei öffnen"}, {"S2", "Close", "Schließen"}, {"S3", "Open folder", "Ordner öffnen"},
                {"S4", "Quit", "Beenden"}};
    // Each string goes into two databases: the source text into the project's, its translation
    // into the translation's. The next ID is the highest so far plus 1, and since max gives one
    // row even for an empty table, the first insert there gets 1.
    for (const auto &r : rows) {
        Execute(dm->db, "INSERT INTO Strings (StringID, String) VALUES (:I, :S)", {{"I", QString::fromUtf8(r.id)}, {"S", QString::fromUtf8(r.text)}});
        Execute(dm->dbTr,
                "INSERT INTO TranslatedStrings (ID, TrLanguage, StringID, OriginalString, TranslatedString, TrRevision, StatusIndex) "
                "SELECT coalesce(max(ID), 0) + 1, 'German', :I, :S, :T, '1.0', 0 FROM TranslatedStrings",
                {{"I", QString::fromUtf8(r.id)}, {"S", QString::fromUtf8(r.text)}, {"T", QString::fromUtf8(r.tr)}});
    }
    // The rows were written behind the window's back, so the language is loaded again before the
    // grid is shown.
    dm->LoadTranslationLanguage(QStringLiteral("German"));
    f.pcMain->setCurrentWidget(f.tsTranslations);
    f.pcTranslations->setCurrentWidget(f.tsTrStrings);
    QCoreApplication::processEvents();
    TfrmMainTrStrings &page = *f.frmMainTrStrings;
    ASSERT_EQ(page.vtTrS->TotalCount(), 4);

    // The tool-bar's Find button (the menu item is off on this page).
    auto *find = qobject_cast<QAbstractButton *>(f.Control("btnRvFind"));
    // The cast gives null for a missing control as well as for one that is not a button, so this
    // check covers both before the click.
    ASSERT_TRUE(find && find->isEnabled());
    find->click();
    TfrmFind &w = *f.frmFind;
    ASSERT_TRUE(w.isVisible());
    ASSERT_EQ(w.pcFind->currentWidget(), w.tsStrings);
    EXPECT_FALSE(w.pcFind->isTabVisible(w.pcFind->indexOf(w.tsHelpText)));
    // Gives the focused row's second text, or its title when that is empty, and an empty string
    // when no row has the focus.
    const auto rowOf = [](VirtualTree *t) {
        const TPageNodeData *rec = t->FocusedNode() ? t->GetNodeData<TPageNodeData>(t->FocusedNode()) : nullptr;
        return rec ? rec->SecondText.isEmpty() ? rec->Title : rec->SecondText : QString();
    };

    // Translations grid, column "Original": the rows after the focused one that hold "Open".
    page.vtTrS->SetFocusedNode(page.vtTrS->GetFirst());
    ASSERT_EQ(rowOf(page.vtTrS), "S1");
    ASSERT_EQ(w.fldFindString->currentText(), "Original");
    w.fldFindStringField->setText("Open");
    w.btnFindNextString->click();
    EXPECT_EQ(rowOf(page.vtTrS), "S3");
    EXPECT_EQ(page.fldTrStringOriginal->text(), "Open folder") << "the grid's own focus handler shows the string";
    // After S3 only "Quit" is left, so the search ends with the message and the focus stays where
    // it was.
    answers.ExpectBox("has finished searching.", IDOK);
    w.btnFindNextString->click();
    EXPECT_EQ(rowOf(page.vtTrS), "S3");
    // Up, on the translation column.
    w.fldFindString->setCurrentIndex(0);
    // The first entry is the translation column. Going up from S3, "Schließen" does not match and
    // "Datei öffnen" does.
    w.rbtnUpString->setChecked(true);
    w.fldFindStringField->setText("öffnen");
    w.btnFindNextString->click();
    EXPECT_EQ(rowOf(page.vtTrS), "S1");

    // The project's grid, by identifier.
    w.rbtnGridOriginal->click();
    // The grid is chosen first, because the column picked by index on the next line comes from
    // that grid's list.
    ASSERT_EQ(w.fldFindString->count(), 2);
    w.fldFindString->setCurrentIndex(0);
    w.rbtnDownString->setChecked(true);
    // The focus starts on the first row, so the search has to go down through the grid to reach
    // S4.
    page.vtS->SetFocusedNode(page.vtS->GetFirst());
    w.fldFindStringField->setText("S4");
    w.btnFindNextString->click();
    EXPECT_EQ(rowOf(page.vtS), "S4");
    w.btnCancelString->click();
}

// ---------------- Word Count ----------------

TEST_F(ToolsWindow, WordCountCountsTheIndexKeywordsAndLabelsTheirRows)
{
    // Provides the soffice name that starts the converter further down.
    QV_REQUIRE_TOOL(soffice, "soffice", "libreoffice-writer-nogui");
    TfrmMain &f = Window();
    const QStringList keywords = Sqlite(project, "select Keyword from Keys").split('\n', Qt::SkipEmptyParts);
    // Fixes the sample's number of keywords, so that the sums below are not made over an empty
    // list.
    ASSERT_EQ(keywords.size(), 13);
    int words = 0;
    // Words are separated by single spaces here: a keyword with one space counts as 2, one without
    // as 1.
    for (const QString &k : keywords)
        words += int(k.count(' ')) + 1;
    QString report, shown;
    // Replaces the preview, so its text can be kept for the check below.
    f.ShowLinkAnalysisPreview = [&](RichViewEdit &r) { shown = r.GetPlainText(); };
    // Runs while the menu command is still busy. The report's file name is copied out, because the
    // dialog need not exist once the command returns.
    answers.ExpectDialog("TfrmWordCount", [&](QDialog &d) {
        auto &w = static_cast<TfrmWordCount &>(d);
        w.btnRefresh->click();
        EXPECT_EQ(w.fldStatsIndexBase->text(), QString::number(words));
        report = w.ReportFileName;
        return int(mrCancel);
    });
    Menu(f, "mnuWordCount")->trigger();
    ASSERT_FALSE(report.isEmpty());
    // The count is stored in the project although the dialog was ended with Cancel.
    EXPECT_EQ(f.GetProjectProperty(140), QString::number(words));
    for (const QString &k : keywords)
        EXPECT_TRUE(shown.contains(k)) << k.toStdString();

    // The report file as LibreOffice reads it: each keyword labels its row, with its count.
    QTemporaryDir plain;
    // The converter names its output after the input, so the copy called report.rtf is what makes
    // report.txt appear below.
    const QString rtf = plain.path() + "/report.rtf";
    ASSERT_TRUE(QFile::copy(report, rtf));
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    // A profile folder of its own keeps the conversion apart from the user's settings and from a
    // LibreOffice that is already running.
    office.start(soffice, {"-env:UserInstallation=" + QUrl::fromLocalFile(plain.path() + "/lo").toString(), "--headless",
                           "--norestore", "--convert-to", "txt:Text (encoded):UTF8", "--outdir", plain.path(), rtf});
    // Waits up to four minutes. A converter still running then is killed, so that the test can end
    // with whatever output it gave.
    const bool done = office.waitForFinished(240000);
    if (!done)
        office.kill();
    ASSERT_TRUE(done) << office.readAll().toStdString();
    QFile txt(plain.path() + "/report.txt");
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(txt.readAll()).split('\n');
    // The keywords are looked for from this heading on, since the same words may also stand alone
    // on a line earlier in the report.
    const qsizetype indexAt = lines.indexOf(QRegularExpression("^\\s*Index\\s*$"));
    ASSERT_GE(indexAt, 0) << "no Index section";
    for (const QString &k : keywords) {
        // Escaped, so that a keyword with characters such as a bracket or a dot is taken
        // literally.
        const qsizetype at = lines.indexOf(QRegularExpression("^\\s*" + QRegularExpression::escape(k) + "\\s*$"), indexAt);
        ASSERT_GT(at, indexAt) << k.toStdString();
        ASSERT_LT(at + 1, lines.size());
        // In the plain text the cells of a row follow each other line by line, so the count stands
        // on the line after its keyword.
        EXPECT_EQ(lines[at + 1].trimmed(), QString::number(k.count(' ') + 1)) << k.toStdString();
    }
}

// The translation's word count counts the translated keywords of its index (and reads the
// translated project row where it is kept).
TEST_F(ToolsWindow, TheTranslationsWordCountCountsItsTranslatedKeywords)
{
    TfrmMain &f = GermanWelcome();
    // Every German keyword gets three words, which makes the expected total 3 times 13, or 39, and
    // different from a count of untouched keywords.
    Execute(dm->dbTr, "UPDATE TranslatedKeys SET KeywordTranslated = 'ein zwei drei' WHERE TrLanguage = 'German'", {});
    const int keys = Sqlite(dm->dbTr.FileName(), "select count(*) from TranslatedKeys where TrLanguage = 'German'").toInt();
    ASSERT_EQ(keys, 13);
    // The keywords were changed directly in the database, so the index tree is read again before
    // the count.
    f.LoadVTrIndexTree();
    // The preview has no part in this test, so an empty handler takes its place.
    f.ShowLinkAnalysisPreview = [](RichViewEdit &) {};
    answers.ExpectDialog("TfrmWordCount", [&](QDialog &d) {
        auto &w = static_cast<TfrmWordCount &>(d);
        w.btnRefresh->click();
        EXPECT_EQ(w.fldStatsIndexBase->text(), QString::number(3 * keys));
        return int(mrCancel);
    });
    // Created before the command, so that what is logged during the count is captured.
    LogCapture log;
    Menu(f, "mnuTrWordCount")->trigger();
    EXPECT_FALSE(log.Contains("Word Stats exception")) << log.Lines().join('\n').toStdString();
}

// ---------------- Global Changes "Add" ----------------

TEST_F(ToolsWindow, GlobalChangesAddGivesEmptyHeadersAndHeadingsTheParagraphToo)
{
    // An imported page: no header stored at all.
    const int imported = Sqlite(project, "select ID from Topics where ContextString = 'links'").toInt();
    ASSERT_GT(imported, 0);
    // Done before the window opens the project. NULL is a case of its own next to an empty blob,
    // and both have to receive the paragraph.
    Sqlite(project, QStringLiteral("UPDATE Topics SET RVNonscroll = NULL WHERE ID = %1").arg(imported));
    TfrmMain &f = Window();
    // Taken before the change, as afterwards these pages can no longer be told apart by their
    // length. It must not be empty, or the last loop would check nothing.
    const QStringList emptyMain = Sqlite(project, "select ID from Topics where ifnull(length(RV), 0) = 0").split('\n', Qt::SkipEmptyParts);
    EXPECT_FALSE(emptyMain.isEmpty()) << "the headings have no text of their own";
    answers.ExpectDialog("TfrmFormatGlobalChanges", [](QDialog &d) {
        auto &w = static_cast<TfrmFormatGlobalChanges &>(d);
        // The form is prepared by calling its show handler directly, because the answerer does not
        // show the dialog.
        w.FormShow();
        w.xbxAdd->setChecked(true);
        w.xbxBackup->setChecked(false);
        w.xbxRestorePoints->setChecked(false);
        // The form works in steps: what to do, the text to add, then the places for it. The fields
        // of a step are filled before this call moves on to the next.
        w.btnNextClick();
        w.rv->Clear();
        w.rv->LoadText("Reviewed for release", 0, 0);
        // A rich text view has to be formatted after its items were replaced, before it is used
        // further.
        w.rv->Format();
        w.btnNextClick();
        // Both regions and a new paragraph at the bottom; in an empty region that paragraph
        // becomes the whole text.
        w.xbxAddToNonscroll->setChecked(true);
        w.xbxAddToScroll->setChecked(true);
        w.xbxAddAsNewParaBottom->setChecked(true);
        w.btnNextClick();
        // Hands back the result left by the last step instead of a fixed code, so the command sees
        // how the form itself ended.
        return w.result();
    });
    answers.ExpectBox("Your Global Changes have completed successfully.", IDOK);
    Menu(f, "mnuFormatGlobalChanges")->trigger();

    const std::map<int, StoredTopic> after = Topics(project);
    ASSERT_FALSE(after.empty());
    for (const auto &[id, t] : after) {
        EXPECT_TRUE(PlainOf(t.rv).contains("Reviewed for release")) << "main text of page " << id;
        EXPECT_TRUE(PlainOf(t.nonscroll).contains("Reviewed for release")) << "header of page " << id;
    }
    // Equality, where the loop above asks for containment: a region that was empty must now hold
    // the added text and no other words.
    EXPECT_EQ(PlainOf(after.at(imported).nonscroll).trimmed(), "Reviewed for release");
    for (const QString &id : emptyMain)
        EXPECT_EQ(PlainOf(after.at(id.toInt()).rv).trimmed(), "Reviewed for release") << id.toStdString();
}

// ---------------- the status reset's question ----------------

TEST_F(ToolsWindow, TheStatusResetQuestionNamesTheCaptionWithoutItsAccelerator)
{
    TfrmMain &f = Window();
    // One string with the status of all topics, enough to notice a change in any of them.
    const QString before = Sqlite(project, "select group_concat(StatusIndex) from Topics");
    answers.ExpectDialog("TfrmStatusImages", [&](QDialog &d) {
        auto &w = static_cast<TfrmStatusImages &>(d);
        w.show(); // the answerer does not show it: its list is read when it is shown
        QCoreApplication::processEvents();
        EXPECT_EQ(w.fldCaption[3]->text(), "&Reviewed") << "the list's caption as stored";
        // Queued from inside the outer answer, because these two questions come up during the
        // click on the reset button below, while the first dialog is still being answered.
        answers.ExpectDialog("frmGetResponse", [](QDialog &p) {
            // The number typed counts from 1 while the captions count from 0, so 4 picks the
            // caption checked above at index 3.
            static_cast<TfrmGetResponse &>(p).editText->setText("4");
            return int(mrOk);
        });
        // The caption appears without its "&". The answer is No, so the status string read at the
        // end must be the one from the start.
        answers.ExpectBox("so that they all have the Status of \"Reviewed\". Do you wish", IDNO);
        w.btnResetAll->click();
        // Undoes the show above before the dialog is given back.
        w.hide();
        return int(mrCancel);
    });
    Menu(f, "mnuStatusImages")->trigger();
    EXPECT_EQ(Sqlite(project, "select group_concat(StatusIndex) from Topics"), before);
}

} // namespace
} // namespace qv::test
