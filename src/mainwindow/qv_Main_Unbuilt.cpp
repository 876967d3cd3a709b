// The main window's controls whose commands belong to parts of the system not built yet:
// they keep their captions and stay disabled, so that no enabled control does nothing.

#include "mainwindow/qv_Main.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPointer>

namespace qv {

namespace {
const char *const kUnbuilt[] = {
    // The translated Properties tab's button: nothing applies a translated page's settings
    // to its child pages.
    "btnApplyToChildPages",
};

// Keeps a button disabled whatever the window's start-up or its pages switch on.
class TStayDisabled : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange)
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->isEnabled())
                w->setEnabled(false);
        return false;
    }
};

void DisableNow(TfrmMain &f)
{
    for (const char *name : kUnbuilt) {
        QObject *o = f.Control(QLatin1String(name));
        if (auto *b = qobject_cast<QAbstractButton *>(o))
            b->setEnabled(false);
        else if (QAction *a = f.Action(QLatin1String(name)))
            a->setEnabled(false);
    }
}
} // namespace

void DisableUnbuiltControls(TfrmMain &f)
{
    DisableNow(f);
    auto *keep = new TStayDisabled(&f);
    for (const char *name : kUnbuilt)
        if (auto *b = qobject_cast<QAbstractButton *>(f.Control(QLatin1String(name))))
            b->installEventFilter(keep);
    // The menus' own preparation may enable items again: the last word is this one.
    for (QMenu *menu : f.findChildren<QMenu *>()) {
        QPointer<TfrmMain> window(&f);
        QObject::connect(menu, &QMenu::aboutToShow, &f, [window] {
            if (window)
                DisableNow(*window);
        });
    }
}

} // namespace qv
