// Every enabled item of the main menu, chosen once on the Welcome sample after the author
// answered Cancel to a save question, does something the author can see: a window or a
// viewer opens, the project, the page, a tree or the clipboard changes, the window's own
// state changes, or a message is shown. Boxes and dialogs are answered as a cautious author
// would (No, Cancel), so nothing waits for a person and nothing is thrown away.

#include "pages/qv_PageNodeData.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Process.h"
#include "platform/tree/VirtualTree.h"
#include "MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>
#include <sqlite3.h>

using namespace qv;
using qv::test::MainWindowTest;

namespace {

// What the author can see of the window and the project, as one comparable text.
QString Looks(TfrmMain &f)
{
    QStringList parts;
    parts << QStringLiteral("db:%1").arg(dm && dm->db.Connected() ? sqlite3_total_changes(dm->db.Handle()) : -1);
    parts << QStringLiteral("project:") + (dm ? dm->CurrentProjectFile() : QString());
    for (RichViewEdit *ed : {f.rvScroll, f.rvNonscroll, f.rvTrScroll, f.rvTrNonscroll})
        if (ed)
            parts << QStringLiteral("ed:%1:%2:%3:%4")
                         .arg(ed->toPlainText(), QString::number(ed->Modified()), QString::number(ed->textCursor().position()),
                              QString::number(ed->textCursor().anchor()));
    for (VirtualTree *t : {f.vtC, f.vtP, f.vtI, f.vtNav, f.vtTrC, f.vtTrT, f.vtTrP}) {
        if (!t)
            continue;
        QString shape;
        for (PVirtualNode n = t->GetFirst(); n; n = t->GetNext(n))
            shape += QString::number(t->GetNodeLevel(n)) + t->Text(n) + QString::number(int(t->CheckType(n))) +
                     QString::number(t->Expanded(n)) + QLatin1Char(t->Selected(n) ? '*' : ' ');
        parts << QStringLiteral("tree:") + shape + QStringLiteral("|focus:") + t->Text(t->FocusedNode());
    }
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    parts << QStringLiteral("clip:") + (clip ? clip->formats().join(u',') + clip->text() : QString());
    // The window's own state: tabs, what is shown, what is ticked, what the status bar says.
    for (QTabWidget *tabs : f.findChildren<QTabWidget *>())
        parts << QStringLiteral("tab:") + tabs->objectName() + QString::number(tabs->currentIndex());
    for (auto it = f.Controls().cbegin(); it != f.Controls().cend(); ++it) {
        if (auto *w = qobject_cast<QWidget *>(it.value()))
            parts << it.key() + QLatin1Char(w->isVisibleTo(&f) ? 'v' : 'h');
        if (auto *a = qobject_cast<QAction *>(it.value()); a && a->isCheckable())
            parts << it.key() + QLatin1Char(a->isChecked() ? 'x' : 'o');
        if (auto *l = qobject_cast<QLabel *>(it.value()))
            parts << it.key() + QLatin1Char(':') + l->text();
    }
    parts << QStringLiteral("status:") + f.statusBar()->currentMessage();
    parts << QStringLiteral("title:") + f.windowTitle();
    parts << QStringLiteral("shown:%1").arg(f.isVisible());
    return parts.join(u'\n');
}

QSet<QWidget *> ShownWindows()
{
    QSet<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out.insert(w);
    return out;
}

QString MenuPathOf(QAction *a)
{
    QStringList path{a->objectName().isEmpty() ? a->text() : a->objectName()};
    for (QObject *o : a->associatedObjects())
        if (auto *m = qobject_cast<QMenu *>(o))
            path.prepend(m->objectName().isEmpty() ? m->title() : m->objectName());
    return path.join(u'/');
}

// The items of a menu and its submenus as the author finds them when opening each.
void Items(QMenu *menu, QList<QAction *> &out)
{
    emit menu->aboutToShow();
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || qobject_cast<QWidgetAction *>(a))
            continue;
        if (a->menu())
            Items(a->menu(), out);
        else
            out << a;
    }
    emit menu->aboutToHide();
}

class MenuWalkTest : public MainWindowTest {};

TEST_F(MenuWalkTest, EveryEnabledItemOfTheMainMenuDoesSomethingAfterACancelledSaveQuestion)
{
    const QString sample = ProgramFolder() + QStringLiteral("/Sample Projects/Welcome/Welcome.mdb");
    ASSERT_TRUE(QFile::exists(sample));
    QDir().mkpath(Dir() + QStringLiteral("/Welcome"));
    const QString copy = Dir() + QStringLiteral("/Welcome/Welcome.mdb");
    ASSERT_TRUE(QFile::copy(sample, copy));
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    SetIni("IDE", "LastProject", copy);
    TfrmMain &f = Create();
    f.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dm && dm->db.Connected());
    f.SaveAllWithoutAsking = false;

    // Boxes: No to questions, Cancel where there is one, else OK. Dialogs: Cancel.
    int pageQuestions = 0;
    QStringList seen;
    const MessageBoxHook savedBoxes = CurrentMessageBoxHook();
    const ModalHook savedModal = CurrentModalHook();
    SetMessageBoxHook([&seen](const MessageBoxRequest &r) {
        seen << QStringLiteral("box ") + r.text.left(60);
        switch (r.flags & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL: return int(IDNO);
        case MB_OKCANCEL:
        case MB_RETRYCANCEL: return int(IDCANCEL);
        case MB_ABORTRETRYIGNORE: return int(IDABORT);
        default: return int(IDOK);
        }
    });
    bool cancelPageQuestion = true;
    SetModalHook([&](QDialog &d) {
        const QString cls = QLatin1String(d.metaObject()->className());
        if (d.objectName() == QLatin1String("frmSave")) {
            // The save question before a command is no sign of the command itself.
            ++pageQuestions;
            return int(cancelPageQuestion ? mrCancel : mrNo);
        }
        seen << QStringLiteral("dialog ") + cls + QLatin1Char(' ') + d.objectName();
        return int(mrCancel);
    });
    QStringList viewers;
    SetShellOpenHook([&viewers](const QString &file) {
        viewers << file;
        return true;
    });
    // A modal loop that went round the answerer is noted and closed, never waited for.
    QTimer unblock;
    unblock.setInterval(100);
    QObject::connect(&unblock, &QTimer::timeout, [&seen] {
        if (QWidget *w = QApplication::activePopupWidget()) {
            seen << QStringLiteral("popup ") + QLatin1String(w->metaObject()->className());
            w->close();
        }
        if (QWidget *w = QApplication::activeModalWidget()) {
            seen << QStringLiteral("modal ") + QLatin1String(w->metaObject()->className());
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        }
    });
    unblock.start();

    // The author types into a topic and answers Cancel when leaving it.
    PVirtualNode topic = nullptr;
    for (PVirtualNode n = f.vtC->GetFirst(); n && !topic; n = f.vtC->GetNext(n))
        if (const auto *rec = f.vtC->GetNodeData<TPageNodeData>(n); rec && rec->PageKind == 1 && f.vtC->GetNext(n))
            topic = n;
    ASSERT_TRUE(topic);
    f.vtC->MakeCurrent(topic);
    QCoreApplication::processEvents();
    ASSERT_FALSE(f.rvScroll->isReadOnly());
    // The author clicks into the page's text and types.
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    f.rvScroll->setFocus();
    QCoreApplication::processEvents();
    f.rvScroll->moveCursor(QTextCursor::Start);
    f.rvScroll->InsertText(QStringLiteral("Typed. "));
    ASSERT_TRUE(f.BO_RV_MODIFIED);
    EXPECT_FALSE(f.vtC->MakeCurrent(f.vtC->GetNext(topic)));
    ASSERT_EQ(pageQuestions, 1);
    // From now on the author answers No: the typing is dropped at the next question.
    cancelPageQuestion = false;
    seen.clear();

    QList<QAction *> items;
    for (QAction *top : f.menuBar()->actions())
        if (top->menu() && top->isVisible() && top->isEnabled())
            Items(top->menu(), items);
    ASSERT_GT(items.size(), 50);
    // Exit comes last: it closes the window.
    QAction *exit = f.Action(QStringLiteral("mnuFileExit"));
    if (items.removeAll(exit))
        items << exit;

    QStringList dead;
    const bool trace = qEnvironmentVariableIsSet("QV_WALK_TRACE");
    QElapsedTimer clock;
    clock.start();
    QStringList slow;
    for (QAction *a : std::as_const(items)) {
        // An earlier command may have changed what the menus offer.
        if (!a->isEnabled() || !f.isVisible())
            continue;
        const QString name = MenuPathOf(a);
        if (trace)
            std::fprintf(stderr, "walk: %s\n", name.toLocal8Bit().constData());
        seen.clear();
        viewers.clear();
        const QString before = Looks(f);
        const QSet<QWidget *> windows = ShownWindows();
        // Save with nothing changed rightly writes nothing: another author's row is left alone.
        const bool nothingToSave = a == f.Action(QStringLiteral("mnuFileSaveProject")) && !f.BO_RV_MODIFIED &&
                                   !f.rvScroll->Modified() && !f.rvNonscroll->Modified() && !f.Props.rvProperties.Modified();
        QElapsedTimer took;
        took.start();
        a->trigger();
        QCoreApplication::processEvents();
        if (took.elapsed() > 3000)
            slow << name + QStringLiteral(" %1 ms").arg(took.elapsed());
        QStringList opened;
        for (QWidget *w : ShownWindows())
            if (!windows.contains(w)) {
                opened << QLatin1String(w->metaObject()->className());
                w->close();
            }
        QCoreApplication::processEvents();
        const bool acted = !seen.isEmpty() || !viewers.isEmpty() || !opened.isEmpty() || Looks(f) != before;
        if (!acted && !nothingToSave) {
            QWidget *focus = QApplication::focusWidget();
            dead << name + QStringLiteral(" (page %1, %2, focus %3)")
                               .arg(f.I_V5_CURRENTLY_LOADED_TOPIC_ID)
                               .arg(f.rvScroll->isReadOnly() ? QStringLiteral("read-only") : QStringLiteral("writable"))
                               .arg(focus ? focus->objectName() : QStringLiteral("none"));
        }
    }
    unblock.stop();
    SetShellOpenHook({});
    SetModalHook(savedModal);
    SetMessageBoxHook(savedBoxes);
    std::printf("menu walk: %lld items in %lld ms\n", qint64(items.size()), qint64(clock.elapsed()));
    if (!slow.isEmpty())
        std::printf("slow items: %s\n", slow.join(QStringLiteral(", ")).toLocal8Bit().constData());
    EXPECT_TRUE(dead.isEmpty()) << dead.size() << " items did nothing: " << dead.join(QStringLiteral(", ")).toStdString();
}

} // namespace
