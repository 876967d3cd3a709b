/*
 * Shows two page trees side by side and, on Refresh, hands the key of each numbered page in them
 * to a callback. The constructor leaves both trees empty and the callback unset, so the trees need
 * their nodes and RefreshPage its function before the button has any effect.
 */
#include "dialogs/qv_ReportImages.h"

#include "pages/qv_PageNodeData.h"
#include "platform/tree/VirtualTree.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

TfrmReportImages::TfrmReportImages(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReportImages"));
    setWindowTitle(QStringLiteral("Images Report"));
    auto *box = new QVBoxLayout(this);
    auto *trees = new QHBoxLayout;
    vtC = new VirtualTree(this);
    vtC->setObjectName(QStringLiteral("vtC"));
    // The refresh loop reads node data as TPageNodeData, so both trees must be given that same
    // type.
    vtC->SetNodeDataType<TPageNodeData>();
    vtP = new VirtualTree(this);
    vtP->setObjectName(QStringLiteral("vtP"));
    vtP->SetNodeDataType<TPageNodeData>();
    trees->addWidget(vtC);
    trees->addWidget(vtP);
    box->addLayout(trees);
    auto *buttons = new QHBoxLayout;
    btnRefreshReport = new QPushButton(QStringLiteral("Refresh"), this);
    btnRefreshReport->setObjectName(QStringLiteral("btnRefreshReport"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addStretch();
    buttons->addWidget(btnRefreshReport);
    buttons->addWidget(btnClose);
    box->addLayout(buttons);
    connect(btnRefreshReport, &QPushButton::clicked, this, [this] { btnRefreshReportClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmReportImages::btnRefreshReportClick()
{
    // Calling an empty std::function throws, so without a callback the click does nothing.
    if (!RefreshPage)
        return;
    // A TableID of 12 becomes "T12" from vtC and "P12" from vtP. Nodes without a record or with an
    // ID of 0 or less are passed over, but the walk goes on to the nodes after them.
    for (auto [tree, prefix] : {std::pair{vtC, QStringLiteral("T")}, std::pair{vtP, QStringLiteral("P")}})
        for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
            if (auto *rec = tree->GetNodeData<TPageNodeData>(n); rec && rec->TableID > 0)
                RefreshPage(prefix + QString::number(rec->TableID));
}

} // namespace qv
