// The notice of a project without pages: shown in place of the editors when the contents
// tree is empty, after an open, a New Project or the delete of the last page; its picture
// and its two texts add the first page.

#include "mainwindow/qv_Main.h"

#include "platform/richtext/RichViewEdit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace qv {

namespace {
// A click on a text of the empty-project notice: the label is a button there.
class TNoticeClick : public QObject {
public:
    TNoticeClick(QObject *parent, std::function<void()> onClick) : QObject(parent), m_onClick(std::move(onClick)) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_onClick();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onClick;
};
} // namespace

void TfrmMain::ConnectNoTopicsYetPanel()
{
    auto *panel = qobject_cast<QWidget *>(Control(QStringLiteral("pnlNoTopicsYet")));
    auto *box = panel ? qobject_cast<QBoxLayout *>(panel->layout()) : nullptr;
    if (!box)
        return;
    // The picture and both texts add the first page, as the Add button above the tree does.
    for (const char *name : {"labClickAddTopicBtn", "labAddTopicMoreInfo"})
        if (auto *label = qobject_cast<QLabel *>(Control(QLatin1String(name)))) {
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            label->setCursor(Qt::PointingHandCursor);
            label->installEventFilter(new TNoticeClick(label, [this, label] { btnContentsAddClick(label); }));
        }
    if (auto *first = qobject_cast<QLabel *>(Control(QStringLiteral("labClickAddTopicBtn")))) {
        QFont f = first->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.3);
        first->setFont(f);
    }
    if (auto *image = qobject_cast<QWidget *>(Control(QStringLiteral("Image11"))))
        image->setCursor(Qt::PointingHandCursor);
    // Shown in the middle of the editor area.
    box->insertStretch(0, 1);
    box->addStretch(1);
}

} // namespace qv
