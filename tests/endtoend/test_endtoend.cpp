// Each shipped sample walked as a new author walks it: copied, opened in the main window,
// three pages opened from the contents tree, one page edited through the window's own
// controls, saved, closed and opened again; then compiled by the program itself, unattended,
// to every output that is built, and each output read back with the program its readers use
// (chmlib for the help file, LibreOffice for the WinHelp sources, libzip for the book).

#include "EndToEnd.h"
#include "MainWindowFixture.h"
#include "RequireTool.h"
#include "ScriptedAnswerer.h"
#include "dialogs/qv_EditLink.h"
#include "dialogs/qv_InsertVariable.h"
#include "mainwindow/qv_CommandLine.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <iostream>
#include <sqlite3.h>

using namespace qv;
using namespace qv::e2e;
using qv::test::AnswererScope;

namespace {

// One test parameter. The name does fourfold duty: it is the folder under Sample Projects, the
// base name of the project's .mdb and of its descriptor .txt, the base name expected of the
// compiled help file and its lists, and the suffix of the test's own name. The code page is handed
// to Decode for the contents and index lists, the #SYSTEM file and the .hpj and .cnt files.
struct Sample {
    const char *name;
    const char *codePage; // of the 8-bit lists and WinHelp sources
};

// Each row gives every TEST_P below one more instance. The code page has to be the one the
// sample's 8-bit text is written in, otherwise accented titles decode to other letters and the
// comparisons with the contents tree fail.
const Sample kSamples[] = {
    {"Welcome", "CP1252"}, {"Willkommen", "CP1252"}, {"Bienvenue", "CP1252"}, {"Benvenuto", "CP1252"}, {"Witamy", "CP1250"},
};

// The rows of a query on a project file, columns joined by '|'.
QStringList Rows(const QString &file, const QString &sql)
{
    // An unopened database gives one row, "<cannot open>", while a statement that does not prepare
    // gives no rows, so a misspelt column looks like an empty table. A NULL column becomes an
    // empty string. The '|' is not escaped, so callers put free text last and read it to the end:
    // from "welcome|A|B" section(0, 0) gives "welcome" and section(1) gives "A|B".
    QStringList rows;
    sqlite3 *db = nullptr;
    // SQLite usually hands out a handle even when opening fails, so the failing path has to close
    // it too. The read-only flag keeps a check from changing the project, or from creating an
    // empty one where none exists.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("<cannot open>")};
    }
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cols;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
            rows << cols.join(u'|');
        }
    }
    // The statement goes before the connection: sqlite3_close refuses with SQLITE_BUSY while a
    // statement is still alive. When the prepare failed, st is null and finalizing it does
    // nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// A file that cannot be opened reads as empty, the same as a file of no bytes. Callers that care
// about the difference check for emptiness afterwards.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Paths come back relative to the root and with forward slashes, so they can be joined to another
// folder or compared with names in an archive. A root that does not exist gives an empty list.
QStringList FilesUnder(const QString &root, const QStringList &patterns)
{
    QStringList out;
    for (QDirIterator it(root, patterns, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        out << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order; sorting makes first() and the order of failure messages the
    // same from run to run.
    out.sort();
    return out;
}

// What the author did in the window, to be found again in the project and every output.
struct Edits {
    // Zero means that no page was loaded: OpenAndEdit returns early with the fields filled so far
    // when the tree is too small or a page does not open. Callers therefore look at the test's
    // failures before they use the record.
    int pageId = 0;
    QString page, title;     // context string and title of the edited page
    QString target;          // context string of the page the new link leads to
    QString sentence;        // typed as a paragraph of its own
    QString keyword;         // a word of the sentence, added to the index for the page
    QString linkText;        // the word that became the link
};

// Fixture of all the tests here. SetUp gives each test its own copy of one sample, so edits never
// reach the installed one. The window and the unattended compile then work on that same project
// file one after the other, which is why the tests that use the window close it before they
// compile.
class SampleRoad : public qv::test::MainWindowTest, public testing::WithParamInterface<Sample> {
protected:
    // A fatal failure in here keeps googletest from running the test body, so the bodies may count
    // on the project file, the title and the variable's content being there. TearDown still runs,
    // and then finds no window to close.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        name = QString::fromLatin1(GetParam().name);
        const QString source = ProgramFolder() + QStringLiteral("/Sample Projects/") + name;
        folder = Dir() + QLatin1Char('/') + name;
        // The Images folder is made even for a sample that brings no file for it.
        QDir().mkpath(folder + QStringLiteral("/Images"));
        // Copied as the program copies the samples into the author's folder: with their
        // dates, which the pages' image controls compare with their files.
        for (const QString &rel : FilesUnder(source, {QStringLiteral("*")})) {
            // A file may lie in a subfolder that the copy does not have yet, so its folder is made
            // first.
            QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + rel).absolutePath());
            ASSERT_TRUE(FileCopy(source + QLatin1Char('/') + rel, folder + QLatin1Char('/') + rel)) << rel.toStdString();
            // Whatever permissions came along with the copy, the owner has to be able to write:
            // Save changes the project, one test updates it through SQLite, and the compile puts
            // files into this folder.
            QFile(folder + QLatin1Char('/') + rel).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        project = folder + QLatin1Char('/') + name + QStringLiteral(".mdb");
        ASSERT_TRUE(QFile::exists(project)) << "the build made no " << project.toStdString();
        // The expected title and variable content are read from the sample's descriptor in the
        // source tree, not from the project under test. A project built with a wrong title
        // therefore differs from what is expected instead of agreeing with itself.
        const auto d = DescriptorSections(qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/resources/samples/") + name +
                                          QLatin1Char('/') + name + QStringLiteral(".txt"));
        // Looks one key up in one section. The value is everything after the first '=', so
        // "Title=A=B" gives "A=B". A section or key that is not there gives an empty string, which
        // the assertions below turn into a failure.
        auto value = [&](const char *section, const char *key) {
            const auto it = d.find(QLatin1String(section));
            if (it == d.end())
                return QString();
            for (const QString &line : it->second)
                if (line.section(u'=', 0, 0).trimmed() == QLatin1String(key))
                    return line.section(u'=', 1).trimmed();
            return QString();
        };
        title = value("Project", "Title");
        // The marker as the author sees it in the editor. The outputs must show variableText in
        // its place and must not show the marker.
        variable = QStringLiteral("[$ProductName]");
        variableText = value("Variables", "ProductName");
        // These two checks give the later ones their meaning: contains() is true for an empty
        // string, so an empty title or variable content would let every search for it succeed.
        ASSERT_FALSE(title.isEmpty()) << "the sample's descriptor was not found (QV_SOURCE_DIR)";
        ASSERT_FALSE(variableText.isEmpty());
        // Must be set before the window is created, since the window finds the project to open
        // through this setting.
        SetIni("IDE", "LastProject", project);
    }
    void TearDown() override
    {
        // Comes before the base class cleans up, because a test that failed halfway may still have
        // its window open on the project.
        CloseTheWindow();
        MainWindowTest::TearDown();
    }

    // The window opened on the project, as the program opens it at start.
    TfrmMain &OpenTheWindow()
    {
        // The returned reference, and every node or editor taken from it, is good until
        // CloseTheWindow destroys the window. The fixed size matters because entries are opened by
        // mouse clicks at coordinates and need room on screen.
        TfrmMain &f = Create();
        f.resize(1400, 900);
        f.show();
        // Events are run for up to 60 seconds until the database is connected and the contents
        // tree has entries. Running out of time is recorded as a failure, but the function still
        // goes on and returns the window.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dm && dm->db.Connected() && f.vtC->TotalCount() > 0; }, 60000));
        // All branches are opened so that entries at any depth have a place on screen that
        // OpenPage can click.
        f.vtC->FullExpand();
        QCoreApplication::processEvents();
        return f;
    }
    void CloseTheWindow()
    {
        // Without a window this does nothing, so a test may close its window itself and TearDown
        // can call this again.
        if (!frm)
            return;
        // The window is closed as a user closes it, so that its own closing code runs, and pending
        // events are handled before the object is destroyed. References obtained from
        // OpenTheWindow dangle from here on.
        frm->close();
        QCoreApplication::processEvents();
        frm.reset();
    }
    static void Press(TfrmMain &f, const char *name)
    {
        // The name is looked up among the window's known controls first, then among all its child
        // objects by Qt object name. A button gets a real mouse click and an action is triggered;
        // any other object, or none, fails the test.
        QObject *o = f.Control(QLatin1String(name));
        if (!o)
            o = f.findChild<QObject *>(QLatin1String(name));
        if (auto *b = qobject_cast<QAbstractButton *>(o)) {
            // A disabled button swallows the click and a disabled action ignores the trigger, so
            // without this check the step would silently do nothing. The ASSERT leaves just this
            // function; the caller goes on with its next step.
            ASSERT_TRUE(b->isEnabled()) << name;
            QTest::mouseClick(b, Qt::LeftButton);
        } else if (auto *a = qobject_cast<QAction *>(o)) {
            ASSERT_TRUE(a->isEnabled()) << name;
            a->trigger();
        } else {
            FAIL() << "the window has no control " << name;
        }
        QCoreApplication::processEvents();
    }
    static void Trigger(TfrmMain &f, const char *action)
    {
        // For commands that are reached as actions of the window and not through a button. A
        // dialog opened by the command comes up inside trigger(), so its answer has to be
        // registered before this call.
        QAction *a = f.Action(QLatin1String(action));
        ASSERT_TRUE(a) << "the window has no action " << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
        QCoreApplication::processEvents();
    }
    // The contents tree's entries in order: titles, and the topics' nodes.
    static QStringList TreeTitles(TfrmMain &f)
    {
        QStringList titles;
        for (PVirtualNode n = f.vtC->GetFirst(); n; n = f.vtC->GetNext(n))
            titles << f.vtC->Text(n);
        return titles;
    }
    QList<PVirtualNode> Topics(TfrmMain &f)
    {
        // An entry without children counts as a page; an entry with children is left out, whatever
        // it opens. The nodes belong to this window's tree and cannot be carried over to a
        // reopened window.
        QList<PVirtualNode> out;
        for (PVirtualNode n = f.vtC->GetFirst(); n; n = f.vtC->GetNext(n))
            if (f.vtC->ChildCount(n) == 0)
                out << n;
        return out;
    }
    // A page opened by a click on its entry, as the author opens it.
    void OpenPage(TfrmMain &f, PVirtualNode node)
    {
        // The click goes to coordinates in the visible part of the tree, so the entry has to be
        // scrolled in and the scrolling carried out before its rectangle is asked for.
        f.vtC->ScrollIntoView(node);
        QCoreApplication::processEvents();
        QTest::mouseClick(f.vtC->viewport(), Qt::LeftButton, {}, f.vtC->GetDisplayRect(node).center());
        // The assertions leave OpenPage alone and not its caller, so callers look at
        // HasFatalFailure before they type into whatever page is loaded.
        ASSERT_EQ(f.vtC->FocusedNode(), node) << f.vtC->Text(node).toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.I_V5_CURRENTLY_LOADED_TOPIC_ID > 0 && f.rvScroll->isVisible(); }, 60000));
        ASSERT_TRUE(f.rvNonscroll->toPlainText().contains(f.vtC->Text(node)))
            << "the page's title is not shown above its text: " << f.vtC->Text(node).toStdString();
    }
    // Gives the first entry with this title when several share it, and nullptr when there is none.
    PVirtualNode NodeTitled(TfrmMain &f, const QString &text)
    {
        for (PVirtualNode n = f.vtC->GetFirst(); n; n = f.vtC->GetNext(n))
            if (f.vtC->Text(n) == text)
                return n;
        return nullptr;
    }
    // The first row as text, or an empty string when the query finds nothing. Converted with
    // toInt, an empty result becomes 0.
    QString Cell(const QString &sql) { return Rows(project, sql).value(0); }

    // Steps 1 and 2: three pages opened, the third edited, everything saved and the project
    // closed and opened again, with each edit checked in the reopened window.
    Edits OpenAndEdit(QStringList *treeTitles)
    {
        // Returns by value and uses EXPECT with early returns, because ASSERT works just in
        // functions returning void. A record returned early is incomplete, and the test then stops
        // at its own HasFailure check.
        Edits e;
        TfrmMain &f = OpenTheWindow();
        *treeTitles = TreeTitles(f);
        const QList<PVirtualNode> topics = Topics(f);
        EXPECT_GE(topics.size(), 3);
        // EXPECT_GE records the failure but does not stop, so this check is what keeps topics[2]
        // within the list.
        if (topics.size() < 3)
            return e;
        // After the loop the third page is the loaded one, and it is the page that all the edits
        // below go into.
        for (int i = 0; i < 3; ++i)
            OpenPage(f, topics[i]);
        if (HasFatalFailure())
            return e;
        e.pageId = f.I_V5_CURRENTLY_LOADED_TOPIC_ID;
        e.page = Cell(QStringLiteral("select ContextString from Topics where ID=%1").arg(e.pageId));
        e.title = f.vtC->Text(topics[2]);
        // The link's target is the first page by parent and sequence. The check below makes sure
        // that it is not the edited page, since a link from a page to itself would not show that
        // the link leads elsewhere.
        e.target = Cell(QStringLiteral("select ContextString from Topics where PageType='T' order by ParentID, Sequence limit 1"));
        const int targetId = Cell(QStringLiteral("select ID from Topics where ContextString='%1'").arg(e.target)).toInt();
        EXPECT_NE(targetId, e.pageId);
        // The word has to be one that no sample uses. Later checks count on that: one row in Keys,
        // one page in KeysTopics and exactly one hit in the web site's search.
        e.keyword = QStringLiteral("roadworthy");
        // The keyword stands last with no full stop after it, so that Ctrl+Shift+Left from the end
        // of the line selects exactly the word.
        e.sentence = QStringLiteral("An author typed this sentence and marked it ") + e.keyword;
        e.linkText = QStringLiteral("start");
        f.SaveAllWithoutAsking = true;

        RichViewEdit &ed = *f.rvScroll;
        ed.setFocus();
        // Ctrl+End and Return start a new paragraph after the page's last one. The sentence then
        // stands by itself and can be searched for whole in every output.
        QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&ed, Qt::Key_Return);
        QTest::keyClicks(&ed, e.sentence);
        EXPECT_TRUE(f.BO_RV_MODIFIED) << "typing did not change the page";
        // The sentence's last word, selected with the keyboard, goes into the index.
        QTest::keyClick(&ed, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        // The next command works on the selection, so the selection is checked first: a wrong one
        // would put another word into the index and show up much later.
        EXPECT_EQ(ed.GetSelText(), e.keyword);
        Trigger(f, "mnuPopAddKeyword");
        // The sample's variable, chosen from the list of the Insert Variable dialog.
        QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
        // The Ctrl+End just before has also dropped the selection. With the keyword still
        // selected, Return would replace it and the sentence would lose its last word.
        QTest::keyClick(&ed, Qt::Key_Return);
        QTest::keyClicks(&ed, QStringLiteral("Made with "));
        {
            // The answer is registered before the command is triggered, because the dialog opens
            // and is answered while Trigger is still running. The lambda plays the user and its
            // return value is the dialog's result.
            AnswererScope answers;
            answers->ExpectDialog(QStringLiteral("TfrmInsertVariable"), [&](QDialog &d) {
                auto &dialog = static_cast<TfrmInsertVariable &>(d);
                d.show(); // as the window shows it: the dialog lists the variables
                QCoreApplication::processEvents();
                const QList<QListWidgetItem *> items = dialog.vtV->findItems(variable, Qt::MatchExactly);
                EXPECT_EQ(items.size(), 1) << "the dialog does not list " << variable.toStdString();
                // Leaves the lambda before items.first() would read an empty list. The cast gives
                // this return the type of d.result(), since all returns of a lambda must agree.
                if (items.isEmpty())
                    return int(mrCancel);
                // The entry is made current and clicked, then OK is pressed, so the result
                // returned is the one the dialog's own OK code has set.
                dialog.vtV->setCurrentItem(items.first());
                QTest::mouseClick(dialog.vtV->viewport(), Qt::LeftButton, {}, dialog.vtV->visualItemRect(items.first()).center());
                dialog.btnOK->click();
                return d.result();
            });
            Trigger(f, "mnuInsertVariable");
        }
        // The editor holds the marker itself, "[$ProductName]". Its content appears first in the
        // compiled outputs, where the same paragraph is looked for as "Made with " followed by
        // variableText.
        EXPECT_TRUE(ed.toPlainText().contains(variable)) << ed.toPlainText().toStdString();
        // A link to the sample's first page, last: typing after a link goes on in its style.
        QTest::keyClick(&ed, Qt::Key_Return);
        QTest::keyClicks(&ed, QStringLiteral("Back to the ") + e.linkText);
        // As with the keyword, the word to be linked is the last one typed, so one Ctrl+Shift+Left
        // selects it and the link is laid on that word alone.
        QTest::keyClick(&ed, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(ed.GetSelText(), e.linkText);
        {
            AnswererScope answers;
            answers->ExpectDialog(QStringLiteral("TfrmEditLink"), [&](QDialog &d) {
                auto &link = static_cast<TfrmEditLink &>(d);
                d.show(); // as the window shows it: the dialog fills itself
                QCoreApplication::processEvents();
                // The type is chosen before the target is filled in, so that the text entered is
                // taken as a page's context string.
                link.cbxType->setCurrentIndex(lkTopic);
                link.fldLinkTo->setText(e.target);
                link.btnOK->click();
                return d.result();
            });
            Trigger(f, "mnuInsertLink");
        }
        // The checks below and the compile read the project file and not the window's memory, so
        // nothing typed so far counts until it is saved here.
        Press(f, "btnSaveProject");
        EXPECT_FALSE(f.BO_RV_MODIFIED) << "Save left the page unsaved";
        CloseTheWindow();

        // The project as the reopened window shows it.
        TfrmMain &again = OpenTheWindow();
        // From here on only the new window is used: f and ed refer to the one that has just been
        // destroyed. Adding text, a keyword and a link must not have added, renamed or moved an
        // entry of the contents.
        EXPECT_EQ(TreeTitles(again), *treeTitles);
        // The page is searched for by title because the node pointers of the first window went
        // away with its tree.
        PVirtualNode node = NodeTitled(again, e.title);
        EXPECT_TRUE(node) << "the edited page is gone from the contents: " << e.title.toStdString();
        if (!node)
            return e;
        OpenPage(again, node);
        const QString text = again.rvScroll->toPlainText();
        EXPECT_TRUE(text.contains(e.sentence)) << "page " << e.page.toStdString() << " lost the typed sentence: " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Made with ") + variable)) << "page " << e.page.toStdString() << " lost the variable";
        // One row is expected for this pair of pages. Its columns come back joined, so a row with
        // LinkID 12 and LinkType 0 reads "12|0", and the part before the bar is what the linked
        // text has to carry.
        const QStringList link = Rows(project, QStringLiteral("select LinkID, LinkType from Links where LinkFromCS='%1' and LinkToCS='%2'")
                                                   .arg(e.page, e.target));
        EXPECT_EQ(link.size(), 1) << "page " << e.page.toStdString() << ": the link to " << e.target.toStdString() << " has no row";
        bool tagged = false;
        // Goes through the pieces of text in the reopened page, looking for one that is exactly
        // the link word and whose tag is the LinkID. This ties the visible word to its database
        // row; either of them alone would be a dead link.
        for (int i = 0; i < again.rvScroll->ItemCount(); ++i)
            tagged = tagged || (again.rvScroll->GetItemText(i) == e.linkText &&
                                again.rvScroll->GetItemTag(i) == link.value(0).section(u'|', 0, 0));
        EXPECT_TRUE(tagged) << "page " << e.page.toStdString() << ": the link text does not carry the link's row";
        // The whole list is compared, so a second page under the keyword fails as well as none.
        EXPECT_EQ(Rows(project, QStringLiteral("select ContextString from KeysTopics where Keyword='%1'").arg(e.keyword)),
                  QStringList{e.page})
            << "the keyword " << e.keyword.toStdString() << " does not lead to page " << e.page.toStdString();
        // The keyword itself has to be stored once; a duplicate row would give it two entries in
        // the index.
        EXPECT_EQ(Rows(project, QStringLiteral("select count(*) from Keys where Keyword='%1'").arg(e.keyword)), QStringList{"1"});
        CloseTheWindow();
        return e;
    }

    // Step 3: the program compiles the project by itself, as a script would run it, with
    // the project's own settings (the INI file names only the targets and the project).
    ProgramRun Compile(const QStringList &targets)
    {
        // Each set of targets gets a home folder of its own, such as "home-HtmlHelp-wxWidgets" for
        // two targets, so that settings left by one run do not reach the next. The project folder
        // is shared by all runs, so the edits made in the window are in each of them.
        return CompileUnattended(ProgramFolder() + QStringLiteral("/quorvane"), folder, project, targets,
                                 Dir() + QStringLiteral("/home-") + targets.join(u'-'));
    }
    // The sample's own words for the printed headings and page numbers ([Outputs]).
    QString OutputText(const char *key) const
    {
        // Reads the descriptor anew with the same key and value rules as SetUp. A key that the
        // sample does not set gives an empty string.
        const auto d = DescriptorSections(qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/resources/samples/") + name +
                                          QLatin1Char('/') + name + QStringLiteral(".txt"));
        const auto it = d.find(QStringLiteral("Outputs"));
        if (it != d.end())
            for (const QString &line : it->second)
                if (line.section(u'=', 0, 0).trimmed() == QLatin1String(key))
                    return line.section(u'=', 1).trimmed();
        return {};
    }
    // A word deep in the sample's longest page (in its last half, not among its first 200
    // characters) and that page's name, for the web site's full-text search.
    std::pair<QString, QString> DeepWord() const
    {
        // Works on the page sources in the source tree, so the word is chosen independently of the
        // web site that is to find it. Length is counted in visible characters, popup pages are
        // passed over, and of two equally long pages the first in sorted order stays.
        const QString pages = qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/resources/samples/") + name + QStringLiteral("/pages");
        QString longest, text;
        for (const QString &page : FilesUnder(pages, {QStringLiteral("*.html")})) {
            const QString t = VisibleText(DecodePage(ReadAll(pages + QLatin1Char('/') + page)));
            if (t.size() > text.size() && !page.startsWith(QLatin1String("popup")))
                longest = QFileInfo(page).completeBaseName(), text = t;
        }
        static const QRegularExpression word(QStringLiteral("\\b\\p{L}{8,}\\b"));
        // Matching starts in the middle of the text: in a page of 3000 characters, at character
        // 1500. A word of eight or more letters that also occurs in the first 200 characters is
        // passed over, because a search that had indexed just the page's beginning would find it
        // too.
        for (auto it = word.globalMatch(text, text.size() / 2); it.hasNext();) {
            const QString w = it.next().captured(0);
            if (!text.left(200).contains(w, Qt::CaseInsensitive))
                return {w, longest};
        }
        return {};
    }

    // Step 4 for an HTML output: pages, contents, index, markers, addresses.
    struct HtmlOutput {
        QString name;                                          // "help file", "book"
        // The two functions hide where the output lies: the same checks run over a folder of
        // extracted files and over an archive held in memory. Both take a path relative to the
        // output's root, and both refer to variables of the caller, so the record must not outlive
        // them.
        std::function<QByteArray(const QString &)> read;       // a file of the output, or empty
        std::function<bool(const QString &)> exists;
        QStringList files;                                     // every file, relative
    };
    // Wrong content is reported here as test failures, while addresses that lead nowhere are
    // returned in problems, so the caller decides whether they count for this output. pagesChecked
    // is added to and not reset, so it has to start at a set value.
    LinkCheck CheckHtmlOutput(const HtmlOutput &out, const QStringList &treeTitles, const QStringList &keywords,
                              const Edits &e, int *pagesChecked)
    {
        const char *cp = GetParam().codePage;
        const QString base = name;
        // The contents, in the contents tree's order; the index equal to the project's keywords.
        const QString hhc = Decode(out.read(base + QStringLiteral(".hhc")), cp);
        // The lists are read with the sample's code page, while pages go through DecodePage.
        const QString hhk = Decode(out.read(base + QStringLiteral(".hhk")), cp);
        EXPECT_FALSE(hhc.isEmpty()) << out.name.toStdString() << ": no contents file " << base.toStdString() << ".hhc";
        // The page files' extension, as the program's settings give it (".htm" or ".html").
        QString ext = QStringLiteral(".htm");
        // The first contents entry that opens a page decides: "welcome.html" gives ".html". Page
        // names are built below as context string plus this extension, so a wrong one would report
        // every page as absent.
        for (const SitemapEntry &entry : SitemapEntries(hhc))
            if (!entry.locals.isEmpty()) {
                ext = QLatin1Char('.') + QFileInfo(entry.locals.first()).suffix();
                break;
            }
        QStringList contents;
        LinkCheck links;
        // Names are collected in order and with repeats, so the comparison with the tree also
        // catches a swapped or doubled entry.
        for (const SitemapEntry &entry : SitemapEntries(hhc)) {
            contents << entry.name;
            for (const QString &local : entry.locals) {
                ++links.links;
                // cleanPath turns an address like "a/../b.htm" into "b.htm". The book is looked up
                // by exact name, where the uncleaned form would not be found.
                if (!out.exists(QDir::cleanPath(local)))
                    links.problems << QStringLiteral("contents entry ") + entry.name + QStringLiteral(" opens ") + local +
                                          QStringLiteral(", which is not in the output");
            }
        }
        EXPECT_EQ(contents, treeTitles) << out.name.toStdString() << ": the contents differ from the contents tree";
        // A set, unlike the contents: the index may be sorted in its own way and may repeat a
        // name, so just the names present are compared.
        QSet<QString> index;
        for (const SitemapEntry &entry : SitemapEntries(hhk)) {
            index << entry.name;
            for (const QString &local : entry.locals) {
                ++links.links;
                if (!out.exists(QDir::cleanPath(local)))
                    links.problems << QStringLiteral("index entry ") + entry.name + QStringLiteral(" opens ") + local +
                                          QStringLiteral(", which is not in the output");
            }
            // If the keyword has no entry at all, this is not reached; the comparison with the
            // project's keywords below reports it, since they were read after the keyword had been
            // added.
            if (entry.name == e.keyword) {
                EXPECT_TRUE(entry.locals.contains(e.page + ext))
                    << out.name.toStdString() << ": the new keyword does not open page " << e.page.toStdString();
            }
        }
        EXPECT_EQ(index, QSet<QString>(keywords.begin(), keywords.end())) << out.name.toStdString() << ": the index differs from the keywords";
        for (const QString &list : {hhc, hhk})
            EXPECT_EQ(MarkersIn(list), QStringList()) << out.name.toStdString() << ": a marker in the contents or index";

        // Every page: the contents tree's pages with their titles; no marker; every address.
        const QStringList topics = Rows(project, QStringLiteral("select ContextString, Title from Topics where PageType='T'"));
        for (const QString &row : topics) {
            // The row is "context string|title". The context string plus the extension is the file
            // name, and everything after the first bar is the title, even if it has a bar in it.
            const QString page = row.section(u'|', 0, 0) + ext;
            const QString html = DecodePage(out.read(page));
            EXPECT_FALSE(html.isEmpty()) << out.name.toStdString() << ": page " << page.toStdString() << " is missing";
            EXPECT_EQ(TitleOf(html), row.section(u'|', 1)) << out.name.toStdString() << ": page " << page.toStdString() << "'s title";
        }
        for (const QString &file : out.files) {
            // The list holds every file of the output, pictures and scripts included, while the
            // checks below make sense for pages alone. Both extensions are taken, whatever the
            // project uses for its own pages.
            if (!file.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) && !file.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
                continue;
            ++*pagesChecked;
            const QString html = DecodePage(out.read(file));
            // Just what a reader sees is searched for markers: the visible text and the title, not
            // attributes or scripts.
            EXPECT_EQ(MarkersIn(VisibleText(html) + TitleOf(html)), QStringList())
                << out.name.toStdString() << ": page " << file.toStdString() << " shows a variable marker";
            // Relative addresses are resolved against the page's own folder. QFileInfo gives "."
            // for "welcome.html", which has to become an empty string, while "sub/a.html" gives
            // "sub".
            links.Merge(CheckAddresses(file, html, QFileInfo(file).path() == u"." ? QString() : QFileInfo(file).path(), out.exists));
        }

        // The edits of step 2.
        const QString edited = DecodePage(out.read(e.page + ext));
        const QString shown = VisibleText(edited);
        EXPECT_TRUE(shown.contains(e.sentence)) << out.name.toStdString() << ": page " << e.page.toStdString() << " lacks the typed sentence";
        EXPECT_TRUE(shown.contains(QStringLiteral("Made with ") + variableText))
            << out.name.toStdString() << ": page " << e.page.toStdString() << " lacks the variable's content " << variableText.toStdString()
            << ": " << shown.toStdString();
        // The link is searched for in the raw page, because the visible text no longer has its
        // address. Other tags, for instance for font or colour, may stand between the anchor and
        // the word. The target and the word are escaped, otherwise the dot of ".htm" would match
        // any character.
        const QRegularExpression link(QStringLiteral("<a\\b[^>]*href=\"%1\"[^>]*>(\\s*<[^>]*>)*\\s*%2\\s*(<[^>]*>\\s*)*</a>")
                                          .arg(QRegularExpression::escape(e.target + ext), QRegularExpression::escape(e.linkText)),
                                      QRegularExpression::CaseInsensitiveOption);
        EXPECT_TRUE(link.match(edited).hasMatch())
            << out.name.toStdString() << ": page " << e.page.toStdString() << " lacks the link to " << e.target.toStdString();
        return links;
    }

    // Filled by SetUp and then just read. folder and project name the test's own copy, title and
    // variableText are what the descriptor says, and variable is the marker that stands for
    // variableText in the pages.
    QString name, folder, project, title, variable, variableText;
};

// The window steps run once, and each block then compiles the same edited project to another
// output. An ASSERT in a block ends the whole test, so later outputs stay unchecked; an EXPECT
// lets the road go on. Inside the helper functions and lambdas an ASSERT ends just the helper.
TEST_P(SampleRoad, FromTheWindowToEveryOutput)
{
    QElapsedTimer clock;
    clock.start();
    // The tools are asked for before the window is opened, so a machine without one finds out at
    // once and not after minutes of work. chmcmd and chromedriver are not called by this test
    // itself, they just have to be there.
    QV_REQUIRE_TOOL(extract, "extract_chmLib", "libchm-bin");
    QV_REQUIRE_TOOL(chmcmd, "chmcmd", "fp-utils");
    QV_REQUIRE_TOOL(soffice, "soffice", "libreoffice-writer-nogui");
    QV_REQUIRE_TOOL(chromedriver, "chromedriver", "chromium-driver");

    QStringList treeTitles;
    const Edits e = OpenAndEdit(&treeTitles);
    ASSERT_FALSE(HasFailure()) << "the window steps failed; the outputs would not show them";
    // Read after the edits, so the list holds the new keyword too and the index of each output has
    // to show it.
    const QStringList keywords = Rows(project, QStringLiteral("select Keyword from Keys"));

    // HTML Help and the wxWidgets book in one run: it ends with 0 only when both compiled.
    const ProgramRun html = Compile({QStringLiteral("HtmlHelp"), QStringLiteral("wxWidgets")});
    ASSERT_TRUE(html.finished) << "the unattended compile waited for a person";
    EXPECT_EQ(html.code, int(ExitOK)) << html.output.toStdString();
    // Warnings do not change the exit code, so they are looked for in the program's output, where
    // they read like "htmlhelp: warning: Page ...".
    EXPECT_FALSE(html.output.contains(QStringLiteral(": warning: "))) << "the compile lost something:\n" << html.output.toStdString();
    const QString chm = OutputOf(html, QStringLiteral("htmlhelp")), htb = OutputOf(html, QStringLiteral("wxwidgets"));
    ASSERT_TRUE(chm.endsWith(QLatin1String(".chm"))) << html.output.toStdString();
    ASSERT_TRUE(htb.endsWith(QLatin1String(".htb"))) << html.output.toStdString();
    EXPECT_EQ(QFileInfo(chm).completeBaseName(), name) << "the help file is not named after the project";

    int pages = 0;
    LinkCheck links;
    {
        SCOPED_TRACE("the help file, read with extract_chmLib");
        const QString to = Dir() + QStringLiteral("/extracted");
        // The namespace has to be written out: inside a test body a plain Run would be looked up
        // in the test class first and find googletest's own Test::Run.
        const ProgramRun x = e2e::Run(extract, {chm, to});
        ASSERT_EQ(x.code, 0) << x.output.toStdString();
        HtmlOutput out{QStringLiteral("help file"), [&](const QString &rel) { return ReadAll(to + QLatin1Char('/') + rel); },
                       [&](const QString &rel) { return QFileInfo(to + QLatin1Char('/') + rel).isFile(); },
                       FilesUnder(to, {QStringLiteral("*")})};
        links.Merge(CheckHtmlOutput(out, treeTitles, keywords, e, &pages));
        // The help file's own title: the project's, in the window's code page.
        const QString system = Decode(ReadAll(to + QStringLiteral("/#SYSTEM")), GetParam().codePage);
        EXPECT_TRUE(system.contains(title)) << "the help file's title is not the project's: " << title.toStdString();
    }
    {
        SCOPED_TRACE("the wxWidgets book, read with libzip");
        QString error;
        // The whole archive is held in memory by file name, and the two functions below look names
        // up in it. It has to stay alive as long as out is used.
        const std::map<QString, QByteArray> book = ReadZip(htb, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        QStringList files;
        for (const auto &[file, bytes] : book)
            files << file;
        HtmlOutput out{QStringLiteral("book"),
                       [&](const QString &rel) {
                           const auto it = book.find(rel);
                           return it == book.end() ? QByteArray() : it->second;
                       },
                       [&](const QString &rel) { return book.count(rel) > 0; }, files};
        // Counted apart from pages, so the number of pages printed at the end is that of the help
        // file. The links of the book are still added to the total.
        int bookPages = 0;
        // The book's own addresses are checked by TheBookHoldsEveryFileItsPagesName.
        LinkCheck bookLinks = CheckHtmlOutput(out, treeTitles, keywords, e, &bookPages);
        bookLinks.problems.clear();
        links.Merge(bookLinks);
    }
    EXPECT_EQ(links.problems, QStringList()) << "addresses that lead nowhere";

    {
        SCOPED_TRACE("the WinHelp sources, read with LibreOffice");
        // Without a WinHelp compiler (none exists here) no .hlp is made and the target says
        // so; the sources are kept either way.
        const ProgramRun win = Compile({QStringLiteral("WinHelp")});
        ASSERT_TRUE(win.finished) << "the unattended compile waited for a person";
        // Two endings are accepted, each with its own message: exit code OK together with an
        // absolute path after "winhelp:", or the code for a failed target together with "winhelp:
        // failed". A code that disagrees with the message fails.
        EXPECT_TRUE(win.code == int(ExitOK) ? win.output.contains(QStringLiteral("winhelp: /"))
                                            : win.code == int(ExitTargetFailed) && win.output.contains(QStringLiteral("winhelp: failed")))
            << win.code << ": " << win.output.toStdString();
        // Exactly one project file may lie under the folder, and the folder it is in is taken as
        // the place of all the other WinHelp sources.
        const QStringList hpjs = FilesUnder(folder, {QStringLiteral("*.hpj")});
        ASSERT_EQ(hpjs.size(), 1) << hpjs.join(u' ').toStdString();
        const QString hpj = folder + QLatin1Char('/') + hpjs.first();
        const QString sources = QFileInfo(hpj).absolutePath();
        const QString hpjText = Decode(ReadAll(hpj), GetParam().codePage);
        EXPECT_TRUE(hpjText.contains(QStringLiteral("TITLE=") + title)) << hpjText.toStdString();
        const QStringList cnts = FilesUnder(sources, {QStringLiteral("*.cnt")});
        ASSERT_FALSE(cnts.isEmpty());
        const QString cnt = Decode(ReadAll(sources + QLatin1Char('/') + cnts.first()), GetParam().codePage);
        EXPECT_TRUE(cnt.contains(QStringLiteral(":Title ") + title)) << cnt.toStdString();
        for (const QString &t : treeTitles)
            EXPECT_TRUE(cnt.contains(t)) << "the WinHelp contents lack " << t.toStdString();
        // The context headers are valid C.
        for (const QString &h : FilesUnder(sources, {QStringLiteral("*.hh")}))
            for (const QString &line : QString::fromLatin1(ReadAll(sources + QLatin1Char('/') + h)).split(u'\n'))
                if (line.startsWith(QLatin1String("#define "))) {
                    // Wanted are a C identifier, spaces and a decimal number. A name that starts
                    // with a digit or contains a hyphen fails. The spaces allowed at the end take
                    // in the carriage return that splitting at the line feed leaves behind.
                    EXPECT_TRUE(QRegularExpression(QStringLiteral("^#define [A-Za-z_][A-Za-z0-9_]* +\\d+\\s*$")).match(line).hasMatch())
                        << h.toStdString() << ": " << line.toStdString();
                }
        const QStringList rtfs = FilesUnder(sources, {QStringLiteral("*.rtf")});
        ASSERT_FALSE(rtfs.isEmpty());
        const QString txt = Dir() + QStringLiteral("/winhelp-text");
        // LibreOffice gets a profile folder inside the test's own directory. With the user's
        // profile it would depend on personal settings, and it could hand the job over to an
        // instance already running and return before the text exists.
        QStringList args{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                         QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(Dir() + QStringLiteral("/lo-profile")).toString(QUrl::FullyEncoded),
                         QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), txt};
        for (const QString &rtf : rtfs)
            args << sources + QLatin1Char('/') + rtf;
        const ProgramRun lo = e2e::Run(soffice, args);
        ASSERT_EQ(lo.code, 0) << lo.output.toStdString();
        QString text;
        // The texts of all RTF files are joined, since a title or the sentence may be in any of
        // them.
        for (const QString &rtf : rtfs)
            text += QString::fromUtf8(ReadAll(txt + QLatin1Char('/') + QFileInfo(rtf).completeBaseName() + QStringLiteral(".txt")));
        ASSERT_FALSE(text.isEmpty()) << "LibreOffice read nothing of " << rtfs.join(u' ').toStdString();
        for (const QString &row : Rows(project, QStringLiteral("select Title from Topics where PageType='T'")))
            EXPECT_TRUE(text.contains(row)) << "the WinHelp pages lack the page " << row.toStdString();
        EXPECT_EQ(MarkersIn(text), QStringList()) << "a variable marker in the WinHelp pages";
        EXPECT_TRUE(text.contains(e.sentence)) << "the WinHelp page " << e.page.toStdString() << " lacks the typed sentence";
        // On failure the message shows 120 characters from shortly before the place: found at 50,
        // it starts at 30. When the words are not there, indexOf gives -1, the start would be -21,
        // and qMax makes it 0.
        EXPECT_TRUE(text.contains(QStringLiteral("Made with ") + variableText))
            << "the WinHelp page " << e.page.toStdString() << " lacks the variable's content: "
            << text.mid(qMax(0, int(text.indexOf(QStringLiteral("Made with"))) - 20), 120).toStdString();
    }
    {
        SCOPED_TRACE("the Pocket PC file");
        const ProgramRun ppc = Compile({QStringLiteral("PocketPC")});
        ASSERT_TRUE(ppc.finished) << "the unattended compile waited for a person";
        EXPECT_EQ(ppc.code, int(ExitOK)) << ppc.output.toStdString();
        const QString file = OutputOf(ppc, QStringLiteral("pocketpc"));
        ASSERT_TRUE(file.endsWith(QLatin1String(".htm")) || file.endsWith(QLatin1String(".htp"))) << ppc.output.toStdString();
        QByteArray bytes = ReadAll(file);
        // The byte order mark tells how the file is encoded, with Latin-1 assumed when there is
        // none. It is cut off because the check of the first line below compares from the very
        // first byte.
        const bool utf8 = bytes.startsWith("\xEF\xBB\xBF");
        if (utf8)
            bytes.remove(0, 3);
        // The raw bytes are compared, so the carriage return and line feed after the first and the
        // last line are part of the check.
        EXPECT_TRUE(bytes.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n"));
        EXPECT_TRUE(bytes.endsWith("</BODY></HTML>\r\n"));
        const QString text = utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
        // Just pages that the project does not keep out of this output are expected, those with
        // both ExcludePocketPC and Revised at 0.
        for (const QString &cs : Rows(project, QStringLiteral("select ContextString from Topics where PageType='T' and ExcludePocketPC=0 and Revised=0")))
            EXPECT_TRUE(text.contains(QStringLiteral("<A NAME=\"") + cs + QStringLiteral("\"></A>"))) << "no page " << cs.toStdString();
        EXPECT_TRUE(text.contains(e.sentence)) << "the Pocket PC file lacks the typed sentence";
        // The variable's content may carry formatting of its own, so the phrase is looked for in
        // the visible text, where tags between the words no longer matter.
        const QString shown = VisibleText(text);
        EXPECT_TRUE(shown.contains(QStringLiteral("Made with ") + variableText))
            << "the Pocket PC file lacks the variable's content: "
            << shown.mid(qMax(0, int(shown.indexOf(QStringLiteral("Made with"))) - 20), 120).toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("[$PegHelpBreak]")) || text.contains(QLatin1String("[$$ANCH")));
    }
    {
        SCOPED_TRACE("the web site, read in headless Chromium over 127.0.0.1");
        const ProgramRun web = Compile({QStringLiteral("Website")});
        ASSERT_TRUE(web.finished) << "the unattended compile waited for a person";
        EXPECT_EQ(web.code, int(ExitOK)) << web.output.toStdString();
        const QString home = OutputOf(web, QStringLiteral("website"));
        // The path reported is the start page, a file; the folder around it is the whole site.
        ASSERT_TRUE(QFileInfo(home).isFile()) << web.output.toStdString();
        const QString site = QFileInfo(home).absolutePath();
        // Every page of the site: no marker shown, every address a file of the site.
        LinkCheck webLinks;
        for (const QString &file : FilesUnder(site, {QStringLiteral("*.htm"), QStringLiteral("*.html")})) {
            const QString html = DecodePage(ReadAll(site + QLatin1Char('/') + file));
            EXPECT_EQ(MarkersIn(VisibleText(html) + TitleOf(html)), QStringList()) << "the web page " << file.toStdString() << " shows a marker";
            webLinks.Merge(CheckAddresses(file, html, QString(), [&](const QString &rel) { return QFileInfo(site + QLatin1Char('/') + rel).isFile(); }));
        }
        EXPECT_EQ(webLinks.problems, QStringList()) << "web addresses that lead nowhere";
        links.Merge(webLinks);
        // The site as a visitor reads it, as the sample's settings make it (the compile set
        // none): the contents, the edited page, the new keyword from the Index tab, the typed
        // sentence's keyword and a word deep in a long page from the Search tab, and every
        // page entry of the contents opening its page.
        const auto [deep, deepPage] = DeepWord();
        // Without such a word the search would be run for an empty string, so this has to stop
        // before the browser starts.
        ASSERT_FALSE(deep.isEmpty()) << "the sample has no long page";
        QProcess browser;
        // The keyword is passed twice on purpose: once to be looked up in the Index tab and once
        // to be typed into the Search tab. The word deep in a page follows as one more search.
        browser.start(QStringLiteral("/usr/bin/python3"),
                      {qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/tests/outputs/website/website_browser.py"), QStringLiteral("sample"), site,
                       Dir() + QStringLiteral("/web-") + name, QFileInfo(home).fileName(), e.title, e.keyword, e.keyword, deep,
                       QStringLiteral("--every-entry")});
        // False after three minutes, and also when the script could not be started at all.
        ASSERT_TRUE(browser.waitForFinished(180000));
        const QByteArray said = browser.readAllStandardOutput();
        ASSERT_EQ(browser.exitCode(), 0) << browser.readAllStandardError().toStdString();
        // The result is the last line of the script's output, as one JSON object; earlier lines
        // are ignored. Trimming first matters, because a final line break would otherwise make the
        // last piece empty.
        const QJsonObject r = QJsonDocument::fromJson(said.trimmed().split('\n').last()).object();
        EXPECT_EQ(r[QStringLiteral("title")].toString(), Cell(QStringLiteral("select TitleText from Website"))) << "the contents pane's title";
        QStringList rows;
        for (const QJsonValue &v : r[QStringLiteral("rows")].toArray())
            rows << v.toString().simplified();
        EXPECT_EQ(rows, treeTitles) << "the contents pane differs from the contents tree";
        for (const QJsonValue &v : r[QStringLiteral("tabs")].toArray())
            EXPECT_GT(v.toObject()[QStringLiteral("width")].toInt(), 0) << "the tab picture " << v.toObject()[QStringLiteral("src")].toString().toStdString() << " did not load";
        // The loop above passes when the list is empty, so the number of tabs is checked as well.
        EXPECT_EQ(r[QStringLiteral("tabs")].toArray().size(), 3);
        const QJsonObject page = r[QStringLiteral("page")].toObject();
        // The ending compared is a slash, the context string and the start page's extension, as in
        // "/welcome.html". The slash keeps a page whose name merely ends in the same letters from
        // passing.
        EXPECT_TRUE(page[QStringLiteral("file")].toString().endsWith(QLatin1Char('/') + e.page + QFileInfo(home).suffix().prepend(QLatin1Char('.'))))
            << page[QStringLiteral("file")].toString().toStdString();
        EXPECT_TRUE(page[QStringLiteral("text")].toString().contains(e.sentence)) << "the web page lacks the typed sentence";
        EXPECT_TRUE(page[QStringLiteral("text")].toString().contains(QStringLiteral("Made with ") + variableText)) << "the web page lacks the variable's content";
        EXPECT_TRUE(r[QStringLiteral("keywordPage")].toString().contains(QLatin1Char('/') + e.page + QLatin1Char('.')))
            << "the keyword " << e.keyword.toStdString() << " does not open its page: " << r[QStringLiteral("keywordPage")].toString().toStdString();
        QStringList hits;
        // The query part of an address is cut off: "welcome.html?x=1" becomes "welcome.html". One
        // hit is expected, because just the edited page has the word.
        for (const QJsonValue &v : r[QStringLiteral("search")].toArray())
            hits << v.toObject()[QStringLiteral("href")].toString().section(u'?', 0, 0);
        EXPECT_EQ(hits.size(), 1) << hits.join(u' ').toStdString();
        EXPECT_TRUE(hits.value(0).startsWith(e.page + QLatin1Char('.'))) << "the search for " << e.keyword.toStdString() << " does not find its page";
        QStringList deepHits;
        // Cut at the first dot too, so that "welcome.html" can be compared with a page's bare
        // name. Other pages may use this word as well, so it is enough that the page is among the
        // hits.
        for (const QJsonValue &v : r[QStringLiteral("more")].toObject()[deep].toArray())
            deepHits << v.toObject()[QStringLiteral("href")].toString().section(u'?', 0, 0).section(u'.', 0, 0);
        EXPECT_TRUE(deepHits.contains(deepPage)) << "the search for " << deep.toStdString() << ", deep in page " << deepPage.toStdString()
                                                 << ", finds only: " << deepHits.join(u' ').toStdString();
        int entries = 0;
        for (const QJsonValue &v : r[QStringLiteral("entries")].toArray()) {
            const QJsonObject o = v.toObject();
            EXPECT_EQ(o[QStringLiteral("title")].toString(), o[QStringLiteral("entry")].toString()) << "the contents entry does not open its page";
            ++entries;
        }
        // The entries are counted against the project's pages, because the loop above would also
        // pass if the script had opened none or left some out.
        EXPECT_EQ(entries, int(Rows(project, QStringLiteral("select ID from Topics where PageType='T'")).size()));
    }
    // The printed outputs: the titles of the pages they hold, the typed sentence, the
    // variable's content and no marker, read as a reader of each format shows them.
    auto printedText = [&](const QString &pdf) {
        // The "-" sends the text to standard output. simplified() turns line breaks and runs of
        // spaces into single spaces, so a sentence that the page layout broke over two lines is
        // still found as one string.
        const ProgramRun t = e2e::Run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        return t.output.simplified();
    };
    // exclusion is the name of the Topics column that keeps a page out of this format, ExcludePDF
    // or ExcludeRTF, and it goes into the query as a column. Titles are simplified like the text,
    // otherwise a double space in a title could not match.
    auto checkPrinted = [&](const QString &text, const char *exclusion) {
        ASSERT_FALSE(text.isEmpty());
        for (const QString &t : Rows(project, QStringLiteral("select Title from Topics where PageType='T' and Revised=0 and %1=0")
                                                  .arg(QLatin1String(exclusion))))
            EXPECT_TRUE(text.contains(t.simplified())) << "the document lacks the page " << t.toStdString();
        EXPECT_TRUE(text.contains(e.sentence)) << "the document lacks the typed sentence";
        EXPECT_TRUE(text.contains((QStringLiteral("Made with ") + variableText).simplified())) << "the document lacks the variable's content";
        EXPECT_EQ(MarkersIn(text), QStringList()) << "a variable marker in the document";
    };
    {
        SCOPED_TRACE("the PDF, read with poppler and qpdf");
        const ProgramRun pdf = Compile({QStringLiteral("PDF")});
        ASSERT_TRUE(pdf.finished) << "the unattended compile waited for a person";
        EXPECT_EQ(pdf.code, int(ExitOK)) << pdf.output.toStdString();
        const QString file = OutputOf(pdf, QStringLiteral("pdf"));
        ASSERT_TRUE(file.endsWith(QLatin1String(".pdf"))) << pdf.output.toStdString();
        // qpdf ends with 0 just when it has neither errors nor warnings, so a damaged structure is
        // noticed even if pdftotext can still read the file.
        const ProgramRun check = e2e::Run(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
        EXPECT_EQ(check.code, 0) << check.output.toStdString();
        checkPrinted(printedText(file), "ExcludePDF");
        // Page by page: no empty first page, "Page 1", "Page 2"... (in the sample's language)
        // on every page, the contents and index headed in that language, and each letter of
        // the index once.
        EXPECT_EQ(PrintedPageProblems(PdfPageTexts(file), OutputText("PageNumberFormat"), {OutputText("ContentsTitle"), OutputText("IndexTitle")}),
                  QStringList());
    }
    {
        SCOPED_TRACE("the RTF, read with LibreOffice");
        const ProgramRun rtf = Compile({QStringLiteral("RTF")});
        ASSERT_TRUE(rtf.finished) << "the unattended compile waited for a person";
        EXPECT_EQ(rtf.code, int(ExitOK)) << rtf.output.toStdString();
        const QString file = OutputOf(rtf, QStringLiteral("rtf"));
        ASSERT_TRUE(file.endsWith(QLatin1String(".rtf"))) << rtf.output.toStdString();
        // Converting to PDF lets the RTF go through the same checks as the PDF output. The profile
        // folder is the one already used for the WinHelp sources.
        const QString pdfOfRtf = ConvertToPdf(soffice, file, Dir() + QStringLiteral("/rtf-pdf"), Dir() + QStringLiteral("/lo-profile"));
        ASSERT_FALSE(pdfOfRtf.isEmpty()) << "LibreOffice did not read " << file.toStdString();
        checkPrinted(printedText(pdfOfRtf), "ExcludeRTF");
        // No empty pages before the contents; the same headings and page numbers as the PDF.
        EXPECT_EQ(PrintedPageProblems(PdfPageTexts(pdfOfRtf), OutputText("PageNumberFormat"), {OutputText("ContentsTitle"), OutputText("IndexTitle")}),
                  QStringList());
    }
    const double seconds = clock.elapsed() / 1000.0;
    std::cout << "[figures] " << name.toStdString() << ": " << pages << " pages, " << links.links << " links checked, "
              << links.pictures << " pictures checked, " << seconds << " s for the whole road" << std::endl;
    // Put into the test report by googletest, so the figures can be read there as well as in the
    // printed line.
    RecordProperty("pages", pages);
    RecordProperty("links", links.links);
    RecordProperty("pictures", links.pictures);
}

// Bold through the toolbar action and through Ctrl+B, a numbered list of two paragraphs and
// a 2x2 table with a typed cell, all through the window's controls, then read back from the
// compiled help file.
TEST_P(SampleRoad, FormattingThroughTheWindowControls)
{
    QV_REQUIRE_TOOL(extract, "extract_chmLib", "libchm-bin");
    TfrmMain &f = OpenTheWindow();
    const QList<PVirtualNode> topics = Topics(f);
    // One page is enough here, unlike in the long road; the first entry without children is
    // edited.
    ASSERT_GE(topics.size(), 1);
    OpenPage(f, topics[0]);
    ASSERT_FALSE(HasFatalFailure());
    const QString page = Cell(QStringLiteral("select ContextString from Topics where ID=%1").arg(f.I_V5_CURRENTLY_LOADED_TOPIC_ID));
    f.SaveAllWithoutAsking = true;
    RichViewEdit &ed = *f.rvScroll;
    ed.setFocus();
    QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&ed, Qt::Key_Return);
    // The line is typed plain first: text typed after a bold word goes on bold, and Ctrl+B
    // on it would make it plain again.
    QTest::keyClicks(&ed, QStringLiteral("first boldbyaction and boldbykey"));
    // Looked up here to make sure that the action exists; the formatting itself is done by a click
    // on btnBold further down.
    QAction *bold = f.findChild<QAction *>(QStringLiteral("rvActionFontBold1"));
    ASSERT_TRUE(bold) << "the window has no bold action";
    // The caret is at the end of the line, so the last word is selected first and made bold with
    // the key. The word in the middle follows, counted from the start of the line.
    QTest::keyClick(&ed, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ed.GetSelText(), QStringLiteral("boldbykey"));
    QTest::keyClick(&ed, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(&ed, Qt::Key_Home);
    QTest::keyClick(&ed, Qt::Key_Right, Qt::ControlModifier);
    // Home and Ctrl+Right have moved the caret past "first ". Extending by one word takes the
    // space after it too, which is why the selection is trimmed before it is compared.
    QTest::keyClick(&ed, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ed.GetSelText().trimmed(), QStringLiteral("boldbyaction"));
    Press(f, "btnBold");
    // Drops the selection and goes to the end of the line; with the word still selected, Return
    // would replace it.
    QTest::keyClick(&ed, Qt::Key_End);
    QTest::keyClick(&ed, Qt::Key_Return);
    QTest::keyClicks(&ed, QStringLiteral("numbered one"));
    QTest::keyClick(&ed, Qt::Key_Return);
    QTest::keyClicks(&ed, QStringLiteral("numbered two"));
    // Shift+Up from the end of the second line carries the selection into the first one, so the
    // numbering takes hold of both paragraphs and makes one list.
    QTest::keyClick(&ed, Qt::Key_Up, Qt::ShiftModifier);
    Press(f, "btnNumbering");
    QTest::keyClick(&ed, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&ed, Qt::Key_Return);
    {
        AnswererScope answers;
        // Here the dialog is not shown or clicked: the two numbers are set and the result is
        // returned directly, and the window reads the numbers after that.
        answers->ExpectDialog(QStringLiteral("TRVInsertTableForm"), [](QDialog &d) {
            auto *columns = d.findChild<QSpinBox *>(QStringLiteral("seColumns"));
            auto *rows = d.findChild<QSpinBox *>(QStringLiteral("seRows"));
            EXPECT_TRUE(columns && rows) << "the dialog asks for no columns and rows";
            if (!columns || !rows)
                return int(mrCancel);
            columns->setValue(2);
            rows->setValue(2);
            return int(mrOk);
        });
        Press(f, "btnInsertTable");
    }
    // No click comes between inserting the table and typing, so the caret has to be in a cell by
    // itself. The last check of this test fails if the word lands outside the table.
    QTest::keyClicks(&ed, QStringLiteral("cellwords"));
    Press(f, "btnSaveProject");
    CloseTheWindow();

    const ProgramRun html = Compile({QStringLiteral("HtmlHelp")});
    ASSERT_EQ(html.code, int(ExitOK)) << html.output.toStdString();
    const QString to = Dir() + QStringLiteral("/extracted");
    ASSERT_EQ(e2e::Run(extract, {OutputOf(html, QStringLiteral("htmlhelp")), to}).code, 0);
    // The page's extension is the project's setting: ".htm" or ".html".
    const QStringList pages = FilesUnder(to, {page + QStringLiteral(".htm"), page + QStringLiteral(".html")});
    ASSERT_EQ(pages.size(), 1) << "no single page " << page.toStdString() << " in the help file";
    const QString out = DecodePage(ReadAll(to + QLatin1Char('/') + pages.first()));
    // The dot matches line breaks too, so a pattern can span tags that the page puts on several
    // lines.
    auto has = [&](const char *pattern) {
        return QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption)
            .match(out)
            .hasMatch();
    };
    // Bold as a tag, or as a class whose style rule on the page sets a bold weight.
    QStringList boldClasses;
    // Collects the class names whose style rule sets bold or a weight from 600 to 900. A rule for
    // a class rvts7 with font-weight: bold gives "rvts7". Stopping at the closing brace keeps the
    // weight of the next rule from being credited to this one.
    static const QRegularExpression rule(QStringLiteral("\\.([A-Za-z_][\\w-]*)\\s*\\{[^}]*font-weight:\\s*(bold|[6-9]00)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = rule.globalMatch(out); it.hasNext();)
        boldClasses << it.next().captured(1);
    auto isBold = [&](const QString &word) {
        QString pattern = QStringLiteral("<(b|strong)\\b[^>]*>\\s*%1\\s*</(b|strong)>").arg(word);
        // The second form accepts an element with one of the bold classes, also among other
        // classes, if the word comes first in it. Without any bold class this part is left out,
        // since an empty list of names would match an empty class attribute.
        if (!boldClasses.isEmpty())
            pattern += QStringLiteral("|class=\"([^\"]*\\s)?(%1)(\\s[^\"]*)?\"[^>]*>\\s*%2\\b").arg(boldClasses.join(QLatin1Char('|')), word);
        return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(out).hasMatch();
    };
    EXPECT_TRUE(isBold(QStringLiteral("boldbyaction"))) << "page " << page.toStdString() << ": the word made bold by the toolbar is not bold";
    EXPECT_TRUE(isBold(QStringLiteral("boldbykey"))) << "page " << page.toStdString() << ": the word made bold by Ctrl+B is not bold";
    // Shows that the bold stops at the words chosen and does not run over the text between them.
    EXPECT_FALSE(isBold(QStringLiteral("and"))) << "page " << page.toStdString() << ": the word between the bold words is bold";
    // Both items have to be in one ordered list, one right after the other. Inside an item any
    // tags are allowed around the words, as the text typed after a bold word may carry formatting.
    EXPECT_TRUE(has("<ol\\b[^>]*>\\s*<li\\b[^>]*>.*numbered one.*</li>\\s*<li\\b[^>]*>.*numbered two.*</li>\\s*</ol>"))
        << "page " << page.toStdString() << ": no numbered list of the two paragraphs";
    // Between the cell's start and the word, tags are allowed unless they begin with t or close an
    // element, so the match cannot slip out of its cell into a later one.
    EXPECT_TRUE(has("<table\\b.*<td\\b[^>]*>[^<]*(<[^t/][^>]*>)*\\s*cellwords"))
        << "page " << page.toStdString() << ": the table cell's text is missing";
}

// A variable content stored as bare text (as older builds of the samples stored it) still
// gives its text in the help file, and the unattended run names each page that needed it.
TEST_P(SampleRoad, AnUnreadableVariableIsToldAndNeverLeftAsAMarker)
{
    QV_REQUIRE_TOOL(extract, "extract_chmLib", "libchm-bin");
    {
        // The project is changed directly, with no window open, and the connection is closed again
        // before the program opens the file.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(project).constData(), &db), SQLITE_OK);
        const QByteArray sql = "UPDATE Variables SET ReplaceWith = CAST('" + variableText.toUtf8() +
                               "' AS BLOB) WHERE Variable = '[$ProductName]'";
        // An UPDATE that hits no row also returns OK; that the row really changed shows in the
        // warnings expected below.
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const ProgramRun run = Compile({QStringLiteral("HtmlHelp")});
    ASSERT_TRUE(run.finished);
    // The bare text is still usable, so the run ends as a success and tells of the trouble in
    // warnings alone.
    EXPECT_EQ(run.code, int(ExitOK)) << run.output.toStdString();
    // These context strings are the same in every language's sample. Each page is looked for by
    // name, because one general warning would not tell the author where to look.
    for (const char *page : {"welcome", "compiling", "variables"})
        EXPECT_TRUE(run.output.contains(QStringLiteral("htmlhelp: warning: Page %1: the variable [$ProductName] holds no document stream")
                                            .arg(QLatin1String(page))))
            << page << " is not named:\n" << run.output.toStdString();
    const QString to = Dir() + QStringLiteral("/extracted");
    ASSERT_EQ(e2e::Run(extract, {OutputOf(run, QStringLiteral("htmlhelp")), to}).code, 0);
    for (const QString &file : FilesUnder(to, {QStringLiteral("*.html"), QStringLiteral("*.htm")}))
        EXPECT_EQ(MarkersIn(VisibleText(DecodePage(ReadAll(to + QLatin1Char('/') + file)))), QStringList()) << file.toStdString();
}

// The sample as installed, compiled before any edit: its PDF opens on the contents (no
// empty cover), numbers each page and heads the contents and the index in the sample's
// language, and its index is sorted (each letter heading once).
TEST_P(SampleRoad, ItsPdfBeforeAnyEditIsPrintedInItsLanguage)
{
    QV_REQUIRE_TOOL(pdftotext, "pdftotext", "poppler-utils");
    const ProgramRun pdf = Compile({QStringLiteral("PDF")});
    ASSERT_TRUE(pdf.finished) << "the unattended compile waited for a person";
    ASSERT_EQ(pdf.code, int(ExitOK)) << pdf.output.toStdString();
    const QStringList pages = PdfPageTexts(OutputOf(pdf, QStringLiteral("pdf")));
    ASSERT_GE(pages.size(), 2) << pdf.output.toStdString();
    // Nothing has been edited here, so a problem found by this check belongs to the sample as
    // shipped or to the printing, not to the window steps.
    EXPECT_EQ(PrintedPageProblems(pages, OutputText("PageNumberFormat"), {OutputText("ContentsTitle"), OutputText("IndexTitle")}),
              QStringList());
}

// Every address of the book's pages (scripts, pictures, popups) names a file of the book.
TEST_P(SampleRoad, TheBookHoldsEveryFileItsPagesName)
{
    const ProgramRun run = Compile({QStringLiteral("wxWidgets")});
    ASSERT_EQ(run.code, int(ExitOK)) << run.output.toStdString();
    QString error;
    const std::map<QString, QByteArray> book = ReadZip(OutputOf(run, QStringLiteral("wxwidgets")), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    LinkCheck links;
    for (const auto &[file, bytes] : book)
        if (file.endsWith(QLatin1String(".html")) || file.endsWith(QLatin1String(".htm")))
            links.Merge(CheckAddresses(file, QString::fromUtf8(bytes), QFileInfo(file).path() == u"." ? QString() : QFileInfo(file).path(),
                                       [&](const QString &rel) { return book.count(rel) > 0; }));
    // A book without a single address would have no problems either, so at least one has to have
    // been checked.
    EXPECT_GT(links.links, 0);
    EXPECT_EQ(links.problems, QStringList());
}

// Each picture a page shows in the help file is that page's own picture, as the sample has it.
TEST_P(SampleRoad, EveryPictureIsThePagesOwn)
{
    QV_REQUIRE_TOOL(extract, "extract_chmLib", "libchm-bin");
    const ProgramRun run = Compile({QStringLiteral("HtmlHelp")});
    ASSERT_EQ(run.code, int(ExitOK)) << run.output.toStdString();
    const QString to = Dir() + QStringLiteral("/extracted");
    ASSERT_EQ(e2e::Run(extract, {OutputOf(run, QStringLiteral("htmlhelp")), to}).code, 0);
    // The pages and pictures compared against come from the source tree, not from the copied
    // project.
    const QString sources = qEnvironmentVariable("QV_SOURCE_DIR") + QStringLiteral("/resources/samples/") + name;
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*\\bsrc=\"([^\"]+)\""), QRegularExpression::CaseInsensitiveOption);
    int compared = 0;
    for (const QString &page : FilesUnder(sources + QStringLiteral("/pages"), {QStringLiteral("*.html")})) {
        const QString source = QString::fromUtf8(ReadAll(sources + QStringLiteral("/pages/") + page));
        const QString cs = QFileInfo(page).completeBaseName();
        // A source page's base name is its context string, and the same name is looked for in the
        // help file with either extension. More than one match would leave open which page is
        // meant.
        const QStringList outPages = FilesUnder(to, {cs + QStringLiteral(".htm"), cs + QStringLiteral(".html")});
        ASSERT_EQ(outPages.size(), 1) << cs.toStdString();
        const QString out = DecodePage(ReadAll(to + QLatin1Char('/') + outPages.first()));
        // Pictures are paired by position, the first of the source page with the first of the
        // compiled page, because the compiled page may give them other file names.
        QStringList wanted, shown;
        for (auto it = img.globalMatch(source); it.hasNext();)
            wanted << it.next().captured(1);
        for (auto it = img.globalMatch(out); it.hasNext();)
            shown << it.next().captured(1);
        // Has to be an ASSERT: the loop below reads shown at each position of wanted.
        ASSERT_EQ(shown.size(), wanted.size()) << "page " << cs.toStdString() << " shows another number of pictures";
        for (int i = 0; i < wanted.size(); ++i) {
            // Both pictures are brought to the same pixel format, so that the same picture stored
            // with a palette in one place and in full colour in the other still counts as equal.
            const QImage a(sources + QStringLiteral("/Images/") + wanted[i]), b(to + QLatin1Char('/') + shown[i]);
            EXPECT_EQ(a.convertToFormat(QImage::Format_ARGB32), b.convertToFormat(QImage::Format_ARGB32))
                << "page " << cs.toStdString() << ": " << shown[i].toStdString() << " is not its picture " << wanted[i].toStdString();
            ++compared;
        }
    }
    // Samples without any picture would pass the loop untouched, so at least one comparison is
    // required.
    EXPECT_GT(compared, 0);
}

// The sample's name becomes the end of the test's name, for instance
// ShippedSamples/SampleRoad.EveryPictureIsThePagesOwn/Welcome. Googletest accepts just letters,
// digits and underscores there and wants each name once, which limits what a new sample may be
// called.
INSTANTIATE_TEST_SUITE_P(ShippedSamples, SampleRoad, testing::ValuesIn(kSamples),
                         [](const testing::TestParamInfo<Sample> &info) { return std::string(info.param.name); });

} // namespace
