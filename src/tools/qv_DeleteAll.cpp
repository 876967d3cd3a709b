/*
 * Builds a small modeless window whose buttons and drop-down menus do no work themselves: each
 * runs one of the callbacks handed to the constructor, and an empty callback is passed over. The
 * constructor creates the controls without captions, and LoadInternationalStrings fills them in,
 * at the end of construction and again at each showing. The Close callback hangs on the window
 * being hidden and not on a button.
 */
#include "tools/qv_DeleteAll.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"

#include <QBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace qv {

namespace {
QString DeleteAllText(const char *key, const char *english) { return LoadStrWDef(QLatin1String(key), QLatin1String(english)); }
} // namespace

TfrmDeleteAll::TfrmDeleteAll(TDeleteAllCommands commands, QWidget *owner) : QDialog(owner), m_do(std::move(commands))
{
    setObjectName(QStringLiteral("TfrmDeleteAll"));
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    labInfo = new QLabel(this);
    labInfo->setWordWrap(true);
    btnDelete = new QPushButton(this);
    btnCheckAll = new QPushButton(this);
    btnUnCheckAll = new QPushButton(this);
    btnCancel = new QPushButton(this);
    popCheck = new QMenu(this);
    popUncheck = new QMenu(this);
    // The entries get no text here. LoadInternationalStrings finds them by position, so in both
    // menus the entry for all pages has to be added before the one for the branch.
    QAction *checkAll = popCheck->addAction(QString());
    QAction *checkBranch = popCheck->addAction(QString());
    QAction *uncheckAll = popUncheck->addAction(QString());
    QAction *uncheckBranch = popUncheck->addAction(QString());
    checkAll->setObjectName(QStringLiteral("mnuPopPrintIndexTree"));
    checkBranch->setObjectName(QStringLiteral("mnuPopCheckCurrentBranch"));
    uncheckAll->setObjectName(QStringLiteral("munPopUncheckAll"));
    uncheckBranch->setObjectName(QStringLiteral("mnuPopUncheckBranch"));
    btnCheckAll->setMenu(popCheck);
    btnUnCheckAll->setMenu(popUncheck);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(labInfo);
    lay->addWidget(btnDelete);
    auto *row = new QHBoxLayout;
    row->addWidget(btnCheckAll);
    row->addWidget(btnUnCheckAll);
    row->addStretch(1);
    row->addWidget(btnCancel);
    lay->addLayout(row);
    resize(380, 150);

    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(checkAll, &QAction::triggered, this, [this] { if (m_do.All) m_do.All(true); });
    connect(uncheckAll, &QAction::triggered, this, [this] { if (m_do.All) m_do.All(false); });
    connect(checkBranch, &QAction::triggered, this, [this] { if (m_do.Branch) m_do.Branch(true); });
    connect(uncheckBranch, &QAction::triggered, this, [this] { if (m_do.Branch) m_do.Branch(false); });
    // Comes last because it writes to the label, the buttons and both menus' entries, which must
    // exist by then.
    LoadInternationalStrings();
}

void TfrmDeleteAll::LoadInternationalStrings()
{
    try {
        setWindowTitle(DeleteAllText("IDS_DELETE_MULTIPLE_PAGES", "Delete Multiple Pages"));
        labInfo->setText(DeleteAllText("IDS_MULTI_PAGE_DELETE_INFO",
                              "Click the check-box next to each page that you want to delete. All pages with a checked box will be "
                              "deleted when you click the button below."));
        btnDelete->setText(DeleteAllText("IDS_DELETE_CHECKED", "Delete all checked Pages"));
        btnCheckAll->setText(DeleteAllText("IDS_CHECK", "C&heck..."));
        btnUnCheckAll->setText(DeleteAllText("IDS_UNCHECK", "&Un-check..."));
        btnCancel->setText(DeleteAllText("IDS_CLOSE", "&Close"));
        // The fixed indexes 0 and 1 rest on the constructor adding two entries to each menu. A Qt
        // list does not throw on a bad index, so the catch below would not cover a missing entry.
        const QList<QAction *> c = popCheck->actions(), u = popUncheck->actions();
        c[0]->setText(DeleteAllText("IDS_MULTI_DELETE_CHECK_ALL", "&All Pages"));
        u[0]->setText(c[0]->text());
        c[1]->setText(DeleteAllText("IDS_CHECK_UNCHECK_THE_CURRENT_BRANCH", "The current &branch"));
        u[1]->setText(c[1]->text());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmDeleteAll.LoadInternationalStrings exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmDeleteAll::showEvent(QShowEvent *e)
{
    LoadInternationalStrings();
    QDialog::showEvent(e);
}

void TfrmDeleteAll::btnDeleteClick()
{
    // The window is not hidden here, so it stays up after a deletion unless the callback closes
    // it.
    if (m_do.Delete)
        m_do.Delete();
}

// Rejecting the dialog hides it, and hideEvent then runs the Close callback. Calling that here as
// well would run it twice.
void TfrmDeleteAll::btnCancelClick() { reject(); }

void TfrmDeleteAll::hideEvent(QHideEvent *e)
{
    // Close, Escape, the window frame and the end of a deletion all hide the window: the
    // check boxes go whichever way it closes (not when the desktop merely minimises it).
    if (!e->spontaneous() && m_do.Close)
        m_do.Close();
    QDialog::hideEvent(e);
}

} // namespace qv
