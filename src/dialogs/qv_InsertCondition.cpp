/*
 * Lets the user pick one row of a conditions dataset from a flat tree and hands the choice back
 * through the dataset itself. The first show fills the tree by way of FormShow and
 * LoadVConditionsTree, which opens the dataset if it is closed. OK moves the dataset to the chosen
 * ID before closing, so the caller reads the result from the current row. The dataset is held by
 * reference and must outlive the dialog.
 */
#include "dialogs/qv_InsertCondition.h"

#include "dialogs/qv_Conditions.h"
#include "dialogs/qv_InsertImage.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

namespace {
constexpr int kHelpContextInsertCondition = 10225;
}

TfrmInsertCondition::TfrmInsertCondition(DataSet &conditions, QWidget *parent) : QDialog(parent), m_ds(conditions)
{
    setObjectName(QStringLiteral("frmInsertCondition"));
    setWindowTitle(QStringLiteral("Insert Condition"));
    auto *lay = new QVBoxLayout(this);
    vtCon = new QTreeWidget(this);
    vtCon->setObjectName(QStringLiteral("vtCon"));
    vtCon->setColumnCount(1);
    vtCon->header()->hide();
    vtCon->setRootIsDecorated(false);
    vtCon->setSelectionMode(QAbstractItemView::SingleSelection);
    lay->addWidget(vtCon);
    auto *bottom = new QHBoxLayout;
    btnHelp = new QToolButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(QStringLiteral("?"));
    bottom->addWidget(btnHelp);
    bottom->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    lay->addLayout(bottom);
    setFixedSize(300, 360);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QToolButton::clicked, this, [this] { btnHelpClick(); });
    // The boxes only show Use: every change is put back.
    connect(vtCon, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        // Filling the tree changes items too; boxes are put back only once m_loaded is set.
        if (!m_loaded)
            return;
        const Qt::CheckState shown = item->data(0, RoleConditionUse).toBool() ? Qt::Checked : Qt::Unchecked;
        if (item->checkState(0) != shown) {
            // Setting the state raises itemChanged again; blocking the tree's signals keeps this
            // handler from calling itself.
            QSignalBlocker block(vtCon);
            item->setCheckState(0, shown);
        }
    });
}

void TfrmInsertCondition::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // FormShow sets m_shown, so hiding and showing the dialog again keeps the rows and the
    // selection.
    if (!m_shown)
        FormShow();
}

void TfrmInsertCondition::FormShow()
{
    m_shown = true;
    LoadVConditionsTree();
    setWindowTitle(LoadStrWDef(QStringLiteral("IDS_INSERT_CONDITION"), QStringLiteral("Insert Condition")));
    btnOK->setText(LoadStrWDef(QStringLiteral("IDS_OK"), QStringLiteral("OK")));
    btnCancel->setText(LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("Cancel")));
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
}

void TfrmInsertCondition::LoadVConditionsTree()
{
    m_loaded = false;
    try {
        // A dataset that is already open is used as it is, with its own query; the command text is
        // set only on a closed one.
        if (!m_ds.Active()) {
            m_ds.SetCommandText(QStringLiteral("select * from Conditions"));
            m_ds.Open();
        }
        FillConditionsList(*vtCon, m_ds);
        if (QTreeWidgetItem *first = vtCon->topLevelItem(0))
            vtCon->setCurrentItem(first);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadVConditionsTree exception: ") + QString::fromUtf8(e.what()));
    }
    // Set after a failed load as well, so that rows added before the exception still refuse
    // changes to their boxes.
    m_loaded = true;
}

void TfrmInsertCondition::btnOKClick()
{
    try {
        if (vtCon->topLevelItemCount() == 0)
            return; // nothing to choose: stays open
        // The row is matched by the ID stored on the item, not by its position. If the ID is not
        // found the dialog stays open, as it does after an exception.
        if (QTreeWidgetItem *item = vtCon->currentItem())
            if (!m_ds.Locate(QStringLiteral("ID"), item->data(0, RoleConditionID).toInt()))
                return;
        done(mrOk);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnOKClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmInsertCondition::btnHelpClick() { ShowProgramHelp(kHelpContextInsertCondition, this); }

} // namespace qv
