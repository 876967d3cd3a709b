#include "platform/forms/TextFit.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QWidget>

namespace qv {

namespace {

bool InLayout(const QLayout *layout, const QWidget *w)
{
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w)
            return true;
        if (item->layout() && InLayout(item->layout(), w))
            return true;
    }
    return false;
}

bool ManagedByLayout(const QWidget *w) { return w->parentWidget() && InLayout(w->parentWidget()->layout(), w); }

// The width the control's text needs; 0 for a control that shows no caption of its own.
int NeededWidth(const QWidget *w)
{
    if (auto *b = qobject_cast<const QAbstractButton *>(w)) {
        if (b->text().isEmpty())
            return 0;
        if (auto *t = qobject_cast<const QToolButton *>(b); t && t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull())
            return 0;
        return b->sizeHint().width();
    }
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().isEmpty() || l->wordWrap() || l->pixmap().isNull() == false)
            return 0;
        return l->sizeHint().width();
    }
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title().isEmpty() ? 0 : g->minimumSizeHint().width();
    return 0;
}

// A control placed by coordinates takes room its parent may not have: the parents placed so
// grow with it, up to the first one a layout sizes.
void GrowParents(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; w = p, p = p->parentWidget()) {
        const int right = w->x() + w->width();
        if (right <= p->width() - (p->isWindow() ? 0 : 0))
            return;
        if (p->isWindow()) {
            if (p->minimumWidth() == p->maximumWidth())
                p->setFixedWidth(right + 8);
            else
                p->resize(right + 8, p->height());
            return;
        }
        if (ManagedByLayout(p)) {
            p->setMinimumWidth(qMax(p->minimumWidth(), right + 4));
            return;
        }
        p->resize(right + 4, p->height());
    }
}

} // namespace

void FitTexts(QWidget &window)
{
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if (w->isWindow())
            continue;
        // A label that breaks its text into lines gets the height of its lines.
        if (auto *l = qobject_cast<QLabel *>(w); l && l->wordWrap() && !l->text().isEmpty() && l->width() > 0) {
            const int lines = l->heightForWidth(l->width());
            if (l->maximumHeight() < lines) {
                l->setMaximumHeight(QWIDGETSIZE_MAX);
                l->setMinimumHeight(lines);
            }
            continue;
        }
        const int needed = NeededWidth(w);
        if (needed <= 0)
            continue;
        if (w->maximumWidth() < needed) {
            if (w->minimumWidth() == w->maximumWidth())
                w->setFixedWidth(needed);
            else
                w->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        if (!ManagedByLayout(w) && w->width() < needed && w->testAttribute(Qt::WA_Resized)) {
            w->resize(needed, w->height());
            GrowParents(w);
        }
    }
    if (QLayout *layout = window.layout()) {
        // A page of a tab widget that is not shown never tells the tab widget that its texts
        // grew: every layout measures again.
        for (QWidget *w : window.findChildren<QWidget *>()) {
            if (w->isWindow())
                continue;
            w->updateGeometry();
            if (w->layout())
                w->layout()->invalidate();
        }
        layout->invalidate();
        layout->activate();
        const QSize need = layout->totalMinimumSize().expandedTo(layout->minimumSize());
        if (need.width() > window.width() || need.height() > window.height()) {
            if (window.minimumSize() == window.maximumSize()) {
                window.setFixedSize(window.size().expandedTo(need));
            } else {
                // A minimum the form set itself keeps the layout's from applying.
                window.setMinimumSize(window.minimumSize().expandedTo(need));
                window.resize(window.size().expandedTo(need));
            }
        }
    }
}

} // namespace qv
