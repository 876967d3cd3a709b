// Commands of the main window driven through its own controls: what saves first goes on
// after a Cancel of long ago, the index's Add without a chosen keyword, the translator's
// return package without a language, outputs and logs no viewer opens, the multi-page delete
// window however it closes, the formatting controls on a page that cannot be edited, the
// table commands, the index tab's page lists and the Escape key of the dialogs.

#include "common/qv_CheckBoxQuestion.h"
#include "dialogs/qv_AddKeyword.h"
#include "mainwindow/qv_OutputFiles.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_PageNodeData.h"
#include "platform/richtext/RVFormatActions.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Process.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_DeleteAll.h"
#include "MainWindowFixture.h"
#include "WindowAnswers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QDirIterator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextTable>
#include <QTimer>

using namespace qv;
using qv::test::MainWindowTest;
using qv::test::Answers;
using qv::test::Click;

namespace {

QByteArray PageBlob(const QString &text)
{
    RichViewEdit editor;
    editor.setPlainText(text);
    return CompressStream(editor.SaveRVF());
}

int Count(const QString &sql)
{
    DataSet q(&dm->db);
    q.SetCommandText(sql);
    q.Open();
    return q.Fields(0).AsInteger();
}

class WindowCommandsTest : public MainWindowTest {
protected:
    // A shown window on two topics (1, 2), a heading (3) and two popups (7, 8), topic 1 open.
    TfrmMain &Window()
    {
        const QString file = MakeProject(QStringLiteral("commands"));
        {
            Connection c;
            c.Open(file);
            c.Execute(QStringLiteral("DELETE FROM Topics"));
            c.Execute(QStringLiteral("DELETE FROM Popups"));
            c.Execute(QStringLiteral("DELETE FROM Keys"));
            c.Execute(QStringLiteral("DELETE FROM KeysTopics"));
            for (int id : {1, 2, 3})
                c.Execute(QStringLiteral("INSERT INTO Topics (ID, ParentID, Sequence, PageType, ImageIndex, Title, HelpID, "
                                         "ContextString, RV) VALUES (:I, 0, :S, :T, :X, :N, :H, :C, :B)"),
                          {{QStringLiteral("I"), id}, {QStringLiteral("S"), id * 10000},
                           {QStringLiteral("T"), id == 3 ? QStringLiteral("H") : QStringLiteral("T")},
                           {QStringLiteral("X"), id == 3 ? 1 : 9}, {QStringLiteral("N"), QStringLiteral("Seite %1").arg(id)},
                           {QStringLiteral("H"), 100 + id}, {QStringLiteral("C"), QStringLiteral("seite%1").arg(id)},
                           {QStringLiteral("B"), id == 3 ? QVariant() : QVariant(PageBlob(QStringLiteral("Text %1").arg(id)))}});
            for (int id : {7, 8})
                c.Execute(QStringLiteral("INSERT INTO Popups (ID, Title, HelpID, ContextString, RV) VALUES (:I, :T, :H, :C, :B)"),
                          {{QStringLiteral("I"), id}, {QStringLiteral("T"), QStringLiteral("Pop %1").arg(id)},
                           {QStringLiteral("H"), 20000 + id}, {QStringLiteral("C"), QStringLiteral("pop%1").arg(id)},
                           {QStringLiteral("B"), PageBlob(QStringLiteral("Popup text %1").arg(id))}});
            c.Close();
        }
        SetIni("IDE", "LastProject", file);
        TfrmMain &f = Create();
        f.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(dm && dm->db.Connected());
        f.BO_SAVE_WITHOUT_ASKING = false;
        Open(f, 1);
        EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 1);
        return f;
    }
    static void Open(TfrmMain &f, int topic)
    {
        f.pcLeft->setCurrentWidget(f.tsC);
        f.GetNodeWithIDAndMakeCurrent(f.vtC, topic);
        f.vtCFocusChanged(f.vtC, f.vtC->FocusedNode(), 0);
        QCoreApplication::processEvents();
    }
    static void OpenPopup(TfrmMain &f, int popup)
    {
        ASSERT_TRUE(f.ChangeLeftTab(f.tsP));
        f.GetNodeWithIDAndMakeCurrent(f.vtP, popup);
        f.vtPFocusChanged(f.vtP, f.vtP->FocusedNode(), 0);
        QCoreApplication::processEvents();
    }
    // The author types into the open topic, clicks another page, answers Cancel to the save
    // question, and then stores the page with the Save button.
    static void CancelOnceThenSave(TfrmMain &f)
    {
        {
            Answers answers;
            answers.dialog = [](QDialog &) { return int(mrCancel); };
            f.rvScroll->moveCursor(QTextCursor::Start);
            f.rvScroll->InsertText(QStringLiteral("typed "));
            ASSERT_TRUE(f.BO_RV_MODIFIED);
            EXPECT_FALSE(f.vtC->MakeCurrent(f.GetNodeWithID(f.vtC, 2)));
            ASSERT_TRUE(answers.Saw(QStringLiteral("frmSave"))) << answers.seen.join(u'|').toStdString();
            EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 1) << "Cancel keeps the author on the page";
        }
        Answers none;
        Click(f, "btnSaveProject");
        EXPECT_FALSE(f.BO_RV_MODIFIED);
        EXPECT_TRUE(none.seen.isEmpty()) << none.seen.join(u'|').toStdString();
    }
};

// One Cancel to a save question long ago stops none of the commands that save first: each
// opens its dialog or does its work.
TEST_F(WindowCommandsTest, CommandsThatSaveFirstStillActAfterACancelledSaveQuestion)
{
    struct Case {
        const char *control;
        std::function<void(TfrmMain &)> before; // puts the window where the command applies
        QString seen;                           // the dialog or box it shows, or empty
        std::function<bool()> done;             // what it did, when it shows nothing
        std::function<int(QDialog &)> dialog;   // the author's answer, Cancel when empty
    };
    const auto popup = [](TfrmMain &f) { OpenPopup(f, 7); };
    const auto ok = [](QDialog &) { return int(mrOk); };
    const QList<Case> cases = {
        {"btnContentsAdd", {}, QStringLiteral("TfrmAddTopic"), {}, {}},
        {"mnuAddTopicHeading", {}, QStringLiteral("TfrmAddTopic"), {}, {}},
        {"popContentsEdit", {}, QStringLiteral("TfrmChangeTitle"), {}, {}},
        {"mnuInsertMerge", {}, QStringLiteral("TfrmGetResponse"), {}, {}},
        {"mnuResetHelpIDs", {}, QStringLiteral("TfrmResetHelpIDs"), {}, {}},
        {"btnMakeHeadingEditable", [](TfrmMain &f) { Open(f, 3); }, {},
         [] { return Count(QStringLiteral("select ImageIndex from Topics where ID = 3")) == 21; }, {}},
        {"mnuContentsConvertTopicToPopup", [](TfrmMain &f) { Open(f, 2); }, {},
         [] { return Count(QStringLiteral("select count(*) from Popups where Title = 'Seite 2'")) == 1; }, ok},
        {"btnAddPopup", popup, QStringLiteral("TfrmGetResponse"), {}, {}},
        {"popPopupEditTitle", popup, QStringLiteral("TfrmGetResponse"), {}, {}},
        {"btnPopupToTopic", popup, {}, [] { return Count(QStringLiteral("select count(*) from Topics where Title = 'Pop 7'")) == 1; },
         ok},
        {"popPConvertAllPopupsToTopics", popup, QStringLiteral("box: "), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        TfrmMain &f = Window();
        CancelOnceThenSave(f);
        if (c.before)
            c.before(f);
        Answers answers;
        answers.dialog = c.dialog;
        Click(f, c.control);
        if (!c.seen.isEmpty()) {
            EXPECT_TRUE(answers.Saw(c.seen)) << "seen: " << answers.seen.join(u'|').toStdString();
        }
        if (c.done) {
            EXPECT_TRUE(c.done()) << "seen: " << answers.seen.join(u'|').toStdString();
        }
        frm.reset();
    }
}

// The Cancel that counts is the one of the save the command has just run: then it stops.
TEST_F(WindowCommandsTest, ACommandStopsWhenItsOwnSaveIsCancelled)
{
    TfrmMain &f = Window();
    f.rvScroll->moveCursor(QTextCursor::Start);
    f.rvScroll->InsertText(QStringLiteral("typed "));
    Answers answers;
    Click(f, "mnuInsertMerge");
    ASSERT_EQ(answers.seen.size(), 1) << answers.seen.join(u'|').toStdString();
    EXPECT_TRUE(answers.Saw(QStringLiteral("frmSave"))) << "Cancel: no prompt follows";
    answers.seen.clear();
    answers.dialog = [](QDialog &d) { return d.objectName() == QLatin1String("frmSave") ? int(mrYes) : int(mrCancel); };
    Click(f, "mnuInsertMerge");
    ASSERT_EQ(answers.seen.size(), 2) << answers.seen.join(u'|').toStdString();
    EXPECT_TRUE(answers.seen[0].contains(QStringLiteral("frmSave")));
    EXPECT_TRUE(answers.seen[1].contains(QStringLiteral("TfrmGetResponse")));
}

// Right after the Index tab opens no keyword is focused: Add puts the new keyword last at the
// top level instead of dropping it.
TEST_F(WindowCommandsTest, IndexAddWithoutAFocusedKeywordAddsItAtTheTopLevel)
{
    TfrmMain &f = Window();
    dm->db.Execute(QStringLiteral("INSERT INTO Keys (ID, ParentID, Sequence, Keyword) VALUES (1, 0, 1, 'Apfel'), (2, 1, 2, 'Zweig'), "
                                  "(3, 0, 3, 'Birne')"));
    dm->dsK.Requery();
    f.LoadVIndexTree();
    f.pcMain->setCurrentWidget(f.tsIndexMain);
    f.vtI->SetFocusedNode(nullptr);
    QCoreApplication::processEvents();
    Answers answers;
    answers.dialog = [](QDialog &d) {
        auto *dlg = dynamic_cast<TfrmAddKeyword *>(&d);
        if (!dlg)
            return int(mrCancel);
        dlg->fldKeyword->setText(QStringLiteral("Kirsche"));
        dlg->fldTopicTitle->setText(QStringLiteral("Seite 2"));
        dlg->labCS->setText(QStringLiteral("seite2"));
        return int(mrOk);
    };
    Click(f, "btnIndexAdd");
    EXPECT_TRUE(answers.Saw(QStringLiteral("TfrmAddKeyword")));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from Keys where Keyword = 'Kirsche' and ParentID = 0")), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from KeysTopics where Keyword = 'Kirsche' and ContextString = 'seite2'")), 1);
    QStringList shape;
    for (PVirtualNode n = f.vtI->GetFirst(); n; n = f.vtI->GetNext(n))
        shape << QString(f.vtI->GetNodeLevel(n), u'.') + f.vtI->Text(n);
    EXPECT_EQ(shape, (QStringList{"Apfel", ".Zweig", "Birne", "Kirsche"}));
    EXPECT_EQ(Count(QStringLiteral("select Sequence from Keys where Keyword = 'Kirsche'")), 4);
    ASSERT_TRUE(f.vtI->FocusedNode());
    EXPECT_EQ(f.vtI->Text(f.vtI->FocusedNode()), QStringLiteral("Kirsche"));
    // The page list shows the new keyword's page under titled columns.
    ASSERT_EQ(f.gridIndexTopicsUsed->rowCount(), 1);
    EXPECT_EQ(f.gridIndexTopicsUsed->item(0, 0)->text(), QStringLiteral("Seite 2"));
    EXPECT_EQ(f.gridIndexTopicsUsed->item(0, 1)->text(), QStringLiteral("seite2"));
}

// The index tab's page lists have column titles, not Qt's numbers.
TEST_F(WindowCommandsTest, TheIndexPageListsHaveColumnTitles)
{
    TfrmMain &f = Window();
    f.pcMain->setCurrentWidget(f.tsIndexMain);
    QCoreApplication::processEvents();
    const auto titles = [](QTableWidget *grid) {
        QStringList out;
        for (int c = 0; c < grid->columnCount(); ++c)
            out << (grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString::number(c + 1));
        return out;
    };
    EXPECT_EQ(titles(f.gridIndexTopicsUsed), (QStringList{"Title", "Context String"}));
    EXPECT_EQ(titles(f.gridShowAllKeywords), QStringList{"Keyword"});
    EXPECT_TRUE(f.gridIndexTopicsUsed->verticalHeader()->isHidden());
    EXPECT_TRUE(f.gridShowAllKeywords->verticalHeader()->isHidden());
}

// Send Translation to Customer opens its dialog whatever language is loaded.
TEST_F(WindowCommandsTest, SendTranslationToCustomerOpensItsDialogWithoutALanguage)
{
    TfrmMain &f = Window();
    ASSERT_TRUE(f.fldTrLanguage.isEmpty());
    for (const char *control : {"mnuTASendTranslationToCustomer", "btnTrToCustomer"}) {
        SCOPED_TRACE(control);
        Answers answers;
        for (QMenu *menu : f.findChildren<QMenu *>())
            emit menu->aboutToShow();
        Click(f, control);
        EXPECT_TRUE(answers.Saw(QStringLiteral("TfrmTrToCustomer"))) << answers.seen.join(u'|').toStdString();
    }
}

// An output or log that no viewer opens: the author is told which file it is, and the log is
// shown in the program's own window, without the window waiting for helper programs.
TEST_F(WindowCommandsTest, OutputsAndLogsNoViewerOpensAreNamedOrShown)
{
    TfrmMain &f = Window();
    auto prop = [&f](int n) { return f.GetProjectProperty(n); };
    const QString log = OutputFilePath(TOutputFile::HtmlHelpErrorLog, *kxIni, prop);
    const QString chm = OutputFilePath(TOutputFile::HtmlHelp, *kxIni, prop);
    ASSERT_FALSE(log.isEmpty());
    ASSERT_FALSE(chm.isEmpty());
    QDir().mkpath(QFileInfo(log).absolutePath());
    QDir().mkpath(QFileInfo(chm).absolutePath());
    {
        QFile l(log);
        ASSERT_TRUE(l.open(QIODevice::WriteOnly));
        l.write("HHC5003: Error: Compilation failed while compiling welcome.htm.\n");
        QFile c(chm);
        ASSERT_TRUE(c.open(QIODevice::WriteOnly));
        c.write("ITSF");
    }
    QStringList opened;
    SetShellOpenHook([&opened](const QString &file) {
        opened << file;
        return false; // no viewer for anything
    });
    // Without xchm the compiled help goes to the desktop's opener, which fails here.
    const QString path = qgetenv("PATH");
    qputenv("PATH", QByteArray());
    for (QMenu *menu : f.findChildren<QMenu *>())
        emit menu->aboutToShow();
    {
        Answers answers;
        QElapsedTimer took;
        took.start();
        Click(f, "mnuViewHtmlHelpErrorLog");
        EXPECT_LT(took.elapsed(), 2000) << "the window waited for a helper program";
        EXPECT_EQ(opened, QStringList{log});
        auto *shown = f.findChild<QPlainTextEdit *>(QStringLiteral("memErrorLog"));
        ASSERT_TRUE(shown) << "the log is shown in the program's own window";
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(shown->toPlainText().contains(QStringLiteral("HHC5003")));
        auto *named = shown->window()->findChild<QLabel *>(QStringLiteral("labErrorLogFile"));
        ASSERT_TRUE(named);
        EXPECT_TRUE(named->text().contains(QDir::toNativeSeparators(log))) << named->text().toStdString();
        shown->window()->close();
        QCoreApplication::processEvents();
        EXPECT_TRUE(answers.seen.isEmpty()) << answers.seen.join(u'|').toStdString();
    }
    {
        Answers answers;
        opened.clear();
        Click(f, "mnuDisplayCHM");
        EXPECT_EQ(opened, QStringList{chm});
        ASSERT_EQ(answers.seen.size(), 1) << answers.seen.join(u'|').toStdString();
        EXPECT_TRUE(answers.seen[0].contains(QDir::toNativeSeparators(chm))) << answers.seen[0].toStdString();
    }
    qputenv("PATH", path.toUtf8());
    SetShellOpenHook({});
}

// The multi-page delete window takes the trees' check boxes away however it is closed.
TEST_F(WindowCommandsTest, DeleteMultiplePagesLeavesNoCheckBoxesHoweverItCloses)
{
    TfrmMain &f = Window();
    const auto boxes = [&f] {
        int n = 0;
        for (VirtualTree *t : {f.vtC, f.vtP})
            for (PVirtualNode node = t->GetFirst(); node; node = t->GetNext(node))
                n += t->CheckType(node) == CheckType::CheckBox;
        return n;
    };
    const QList<std::pair<const char *, std::function<void(QDialog &)>>> closings = {
        {"Close button", [](QDialog &d) { static_cast<TfrmDeleteAll &>(d).btnCancel->click(); }},
        {"Escape", [](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"window frame", [](QDialog &d) { d.close(); }},
    };
    for (const auto &[how, close] : closings) {
        SCOPED_TRACE(how);
        Click(f, "mnuDeleteMultiplePages");
        auto *window = f.findChild<TfrmDeleteAll *>();
        ASSERT_TRUE(window && window->isVisible());
        ASSERT_GT(boxes(), 0);
        close(*window);
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(boxes(), 0);
    }
}

// On a heading whose text cannot be edited the formatting controls are off, so no click
// marks the page changed; a writable page turns them on again.
TEST_F(WindowCommandsTest, FormattingControlsAreOffWhileThePageCannotBeEdited)
{
    TfrmMain &f = Window();
    f.rvScroll->setFocus();
    QCoreApplication::processEvents();
    auto *bold = qobject_cast<QAbstractButton *>(f.Control(QStringLiteral("btnBold")));
    ASSERT_TRUE(bold);
    ASSERT_TRUE(bold->isEnabled()) << "a topic's text is editable";
    Open(f, 3);
    ASSERT_TRUE(f.rvScroll->isReadOnly()) << "a heading has no text of its own";
    for (const char *name : {"btnBold", "btnItalic", "btnAlignCenter", "btnBullets"}) {
        auto *b = qobject_cast<QAbstractButton *>(f.Control(QLatin1String(name)));
        ASSERT_TRUE(b) << name;
        EXPECT_FALSE(b->isEnabled()) << name;
        b->click();
    }
    EXPECT_FALSE(f.BO_RV_MODIFIED);
    {
        Answers answers;
        Open(f, 2);
        EXPECT_TRUE(answers.seen.isEmpty()) << "no question for a page never touched: " << answers.seen.join(u'|').toStdString();
    }
    EXPECT_EQ(f.I_V5_CURRENTLY_LOADED_TOPIC_ID, 2);
    EXPECT_TRUE(bold->isEnabled());
}

// Split Cells is offered only on a merged cell, as Merge Cells only on several.
TEST_F(WindowCommandsTest, SplitCellsIsOfferedOnlyOnAMergedCell)
{
    TfrmMain &f = Window();
    RichViewEdit &ed = *f.rvScroll;
    ed.setFocus();
    ed.moveCursor(QTextCursor::End);
    ASSERT_TRUE(InsertTableAtCaret(ed, 2, 2));
    QCoreApplication::processEvents();
    QAction *split = f.Action(QStringLiteral("mnuSplitCells"));
    QAction *merge = f.Action(QStringLiteral("mnuMergeCells"));
    ASSERT_TRUE(split && merge);
    const auto showTable = [&f] { emit f.mnuTable->aboutToShow(); };
    showTable();
    EXPECT_FALSE(split->isEnabled()) << "one cell, not merged";
    EXPECT_FALSE(merge->isEnabled());
    QTextCursor c = ed.textCursor();
    QTextTable *table = c.currentTable();
    ASSERT_TRUE(table);
    QTextCursor cells = table->cellAt(0, 0).firstCursorPosition();
    cells.setPosition(table->cellAt(0, 1).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    ed.setTextCursor(cells);
    showTable();
    ASSERT_TRUE(merge->isEnabled());
    merge->trigger();
    ed.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    showTable();
    ASSERT_EQ(table->cellAt(0, 0).columnSpan(), 2);
    EXPECT_TRUE(split->isEnabled()) << "a merged cell";
    split->trigger();
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 1);
    showTable();
    EXPECT_FALSE(split->isEnabled());
}

} // namespace

namespace {

// On a real display (xvfb-run, QT_QPA_PLATFORM=xcb) with the key sent by the X server: the
// Escape key closes the Tag Editor and the Office import wizard as their Cancel buttons do.
TEST_F(WindowCommandsTest, OnScreenEscapeClosesTheTagEditorAndTheOfficeImportAsCancelDoes)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "needs a display";
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    TfrmMain &f = Window();
    f.resize(1200, 800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.rvScroll->setFocus();
    const ModalHook saved = CurrentModalHook();
    SetModalHook({});
    for (const auto &[control, dialogClass] : {std::pair{"mnuHHTag", "TfrmTagEditor"},
                                              std::pair{"mnuImportMSOfficeDocuments", "TfrmImportWord"}}) {
        SCOPED_TRACE(control);
        const char *wanted = dialogClass; // a plain copy: clang lets no lambda capture a structured binding
        bool pressed = false, forced = false;
        QString shown;
        QElapsedTimer up;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d)
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *top = qobject_cast<QDialog *>(w);
                        top && top->isVisible() &&
                        (QLatin1String(top->metaObject()->className()).contains(QLatin1String(wanted)) ||
                         top->objectName() == QLatin1String(wanted)))
                        d = top;
            if (!d || !d->isVisible())
                return;
            if (shown.isEmpty()) {
                shown = QLatin1String(d->metaObject()->className()) + QLatin1Char(' ') + d->objectName();
                up.start();
                d->activateWindow();
            }
            if (!pressed && QApplication::activeWindow() == d && up.elapsed() > 300) {
                pressed = true;
                QProcess::execute(xdotool, {QStringLiteral("key"), QStringLiteral("Escape")});
            } else if (!pressed && up.elapsed() > 2000) {
                // The window never took the keyboard by itself (no window manager): the key goes
                // to its window through the X server all the same.
                pressed = true;
                QProcess::execute(xdotool, {QStringLiteral("key"), QStringLiteral("--window"),
                                            QString::number(d->winId()), QStringLiteral("Escape")});
            } else if (up.elapsed() > 8000) {
                forced = true; // Escape did not close it: Cancel so that the test goes on
                if (QWidget *w = QApplication::focusWidget())
                    shown += QStringLiteral(" (the keyboard was with ") + QLatin1String(w->metaObject()->className()) +
                             QLatin1Char(' ') + w->objectName() + QLatin1Char(')');
                d->reject();
            }
        });
        poll.start();
        Click(f, control);
        poll.stop();
        EXPECT_FALSE(shown.isEmpty()) << "no " << dialogClass << " was shown";
        EXPECT_TRUE(pressed) << "the dialog never had the keyboard";
        EXPECT_FALSE(forced) << "Escape left the dialog open: " << shown.toStdString();
        EXPECT_FALSE(QApplication::activeModalWidget());
    }
    SetModalHook(saved);
    EXPECT_EQ(f.rvScroll->toPlainText(), QStringLiteral("Text 1")) << "nothing was inserted";
}

} // namespace

namespace {

struct ProgramRun {
    bool finished = false;
    int code = -1;
    QString out, err, log;
};

// The built program's unattended compile of a copy of the Welcome sample, in a home of its own.
ProgramRun CompileUnattended(const QString &dir, const QStringList &extraEnv)
{
    const QString project = dir + QStringLiteral("/Welcome/Welcome.mdb");
    const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome");
    QDir(dir + QStringLiteral("/Welcome")).removeRecursively();
    for (QDirIterator it(sample, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString target = dir + QStringLiteral("/Welcome/") + QDir(sample).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        EXPECT_TRUE(QFile::copy(file, target)) << target.toStdString();
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QString home = dir + QStringLiteral("/home");
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("QV_QT_MESSAGES"));
    for (const QString &e : extraEnv)
        env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(ProgramFolder() + QStringLiteral("/quorvane"), {project, QStringLiteral("-compile=htmlhelp")});
    ProgramRun r;
    r.finished = p.waitForFinished(120000);
    if (!r.finished)
        p.kill();
    r.code = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    QFile log(home + QStringLiteral("/Documents/Quorvane Projects v9/QuorvaneDiagnosticLog.log"));
    if (log.open(QIODevice::ReadOnly))
        r.log = QString::fromUtf8(log.readAll());
    return r;
}

// An unattended compile's standard error carries the program's own messages only: Qt's
// platform notes go to the diagnostic log, unless QV_QT_MESSAGES asks for them.
TEST_F(MainWindowTest, AnUnattendedCompileKeepsQtsMessagesOffStandardError)
{
    const ProgramRun quiet = CompileUnattended(Dir() + QStringLiteral("/quiet"), {});
    ASSERT_TRUE(quiet.finished) << "the run waited for a person";
    EXPECT_EQ(quiet.code, 0) << quiet.out.toStdString() << quiet.err.toStdString();
    EXPECT_TRUE(quiet.out.startsWith(QStringLiteral("htmlhelp: "))) << quiet.out.toStdString();
    for (const char *chatter : {"This plugin does not support", "propagateSizeHints", "XDG_RUNTIME_DIR", "QStandardPaths"})
        EXPECT_FALSE(quiet.err.contains(QLatin1String(chatter))) << quiet.err.toStdString();
    EXPECT_TRUE(quiet.err.trimmed().isEmpty()) << quiet.err.toStdString();

    const ProgramRun debug = CompileUnattended(Dir() + QStringLiteral("/debug"), {QStringLiteral("QV_QT_MESSAGES=1")});
    ASSERT_TRUE(debug.finished);
    EXPECT_EQ(debug.code, 0);
    // Whatever Qt said in the quiet run is in its log, and on standard error when asked for.
    const QRegularExpression qt(QStringLiteral("Qt: ([^\\r\\n]+)"));
    for (auto m = qt.globalMatch(quiet.log); m.hasNext();) {
        const QString said = m.next().captured(1).trimmed().left(40);
        EXPECT_TRUE(debug.err.contains(said)) << said.toStdString() << " not on standard error: " << debug.err.toStdString();
    }
}

} // namespace
