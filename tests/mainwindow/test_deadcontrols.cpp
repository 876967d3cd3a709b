// Every control of the real main window that an author can use does something: an enabled
// menu item, tool-bar action or command button without a handler of its own is a dead
// control. Controls of parts that are not built must be disabled instead. The formatting
// keys of the page editor reach the same actions the controls are bound to.

#include "MainWindowFixture.h"
#include "platform/richtext/RichViewEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QWidgetAction>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// QObject::receivers is protected; the count is all this check needs. The member is named through
// a derived class (where it is accessible) and called on the object as a QObject, which is
// defined behaviour, unlike a cast of the object to a class it is not.
class Receivers : public QObject {
public:
    static int Of(const QObject *o, const char *signal)
    {
        constexpr auto receivers = &Receivers::receivers;
        return (o->*receivers)(signal);
    }
};

// Connections the menus and groups make for themselves do not count as a handler.
int OwnHandlers(QAction *a)
{
    int n = Receivers::Of(a, SIGNAL(triggered(bool))) + Receivers::Of(a, SIGNAL(toggled(bool)));
    if (!qobject_cast<QMenu *>(a->parent()))
        for (QObject *o : a->associatedObjects())
            if (qobject_cast<QMenu *>(o))
                --n; // a menu hears the items it does not own
    if (a->actionGroup())
        --n;
    return n;
}

int OwnHandlers(QAbstractButton *b)
{
    int n = Receivers::Of(b, SIGNAL(clicked(bool))) + Receivers::Of(b, SIGNAL(toggled(bool)))
            + Receivers::Of(b, SIGNAL(pressed())) + Receivers::Of(b, SIGNAL(released()));
    if (b->group())
        n -= 4;
    return n;
}

QString NameOf(const QObject *o)
{
    const QString n = o->objectName();
    return n.isEmpty() ? QStringLiteral("<unnamed %1>").arg(QLatin1String(o->metaObject()->className())) : n;
}

class DeadControls : public qv::test::MainWindowTest {};

TEST_F(DeadControls, NoEnabledControlOfTheMainWindowLacksAHandler)
{
    TfrmMain &f = CreateShown();
    f.pcMain->setCurrentWidget(f.tsContentsTopics);
    QCoreApplication::processEvents();

    QStringList dead;
    const QList<QMenu *> menus = f.findChildren<QMenu *>();
    // The menus' own preparation runs first: it enables and hides items as the window's
    // state asks.
    for (QMenu *menu : menus)
        emit menu->aboutToShow();
    for (QMenu *menu : menus) {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || a->menu() || qobject_cast<QWidgetAction *>(a) || !a->isEnabled())
                continue;
            if (OwnHandlers(a) <= 0)
                dead << NameOf(menu) + QStringLiteral("/") + NameOf(a);
        }
    }
    for (QAbstractButton *b : f.findChildren<QAbstractButton *>()) {
        // Command buttons of the window's own (check boxes hold settings; Qt's own widgets
        // carry buttons of theirs).
        if (!qobject_cast<QPushButton *>(b) && !qobject_cast<QToolButton *>(b))
            continue;
        if (b->objectName().isEmpty() || f.Control(b->objectName()) != b || !b->isEnabled())
            continue;
        if (auto *tb = qobject_cast<QToolButton *>(b); tb && tb->defaultAction())
            continue;
        if (OwnHandlers(b) <= 0)
            dead << NameOf(b);
    }
    dead.sort();
    EXPECT_TRUE(dead.isEmpty()) << dead.size() << " dead controls: " << dead.join(QStringLiteral(", ")).toStdString();
}

} // namespace

namespace {

// The word-processor keys reach the formatting actions from the focused page editor, and
// the tool bar's buttons show the result.
TEST_F(DeadControls, FormattingKeysOfThePageEditorReachTheActions)
{
    TfrmMain &f = CreateShown();
    f.pcMain->setCurrentWidget(f.tsContentsTopics);
    // A page open: a project without pages shows no editor.
    qv::test::ReplaceTopics({{1, 0}});
    f.LoadVContentsTree();
    f.ContentsTreeReady = true;
    f.SelectFirstContentsNode();
    f.vtCFocusChanged();
    RichViewEdit &ed = *f.rvScroll;
    ASSERT_TRUE(ed.isVisible());
    ed.setReadOnly(false);
    ed.LoadText(QStringLiteral("one two"), 0, 0);
    f.activateWindow();
    ed.setFocus();
    QCoreApplication::processEvents();
    ed.SetLinearSelection(0, 3);
    QTest::keyClick(&ed, Qt::Key_B, Qt::ControlModifier);
    ed.SetLinearCaretPos(1);
    EXPECT_TRUE(ed.Style().TextStyles[ed.CurTextStyleNo()].Style & fsBold);
    auto *btnBold = qobject_cast<QAbstractButton *>(f.Control(QStringLiteral("btnBold")));
    ASSERT_NE(btnBold, nullptr);
    EXPECT_TRUE(btnBold->isChecked());
    QTest::keyClick(&ed, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(ed.Style().ParaStyles[ed.CurParaStyleNo()].Alignment, rvaCenter);
    QTest::keyClick(&ed, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&ed, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(ed.Style().TextStyles[ed.CurTextStyleNo()].Style & fsBold);
    EXPECT_FALSE(btnBold->isChecked());
    QTest::keyClick(&ed, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(btnBold->isChecked());
}

} // namespace
