/*
 * Shows the project's topics as a tree and lets the user choose one. The constructor builds the
 * controls, connects them and then calls LoadContents, which reads the Topics table and hangs each
 * row under its parent. Whenever the current item changes, vtCFocusChanged copies its context
 * string and title into the two fields, where the caller finds the choice after the dialog is
 * accepted.
 */
#include "settings/qv_PickTopic.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"

#include <QDialogButtonBox>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

TfrmPickTopic::TfrmPickTopic(Tdm &dm, QWidget *owner) : QDialog(owner ? owner : nullptr)
{
    setObjectName(QStringLiteral("frmPickTopic"));
    resize(420, 480);
    auto *layout = new QVBoxLayout(this);
    vtC = new QTreeWidget(this);
    vtC->setObjectName(QStringLiteral("vtC"));
    vtC->setHeaderHidden(true);
    layout->addWidget(vtC, 1);
    fldLinkTo = new QLineEdit(this);
    fldLinkTo->setObjectName(QStringLiteral("fldLinkTo"));
    layout->addWidget(fldLinkTo);
    // Never placed in the layout and kept hidden: it only carries the chosen title for the caller.
    fldChosenTitle = new QLineEdit(this);
    fldChosenTitle->setVisible(false);
    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(LoadStrW(QStringLiteral("IDS_OK")), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(LoadStrW(QStringLiteral("IDS_CANCEL")), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(vtC, &QTreeWidget::currentItemChanged, this, [this] { vtCFocusChanged(); });
    connect(vtC, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    LoadContents(dm);
}

void TfrmPickTopic::LoadContents(Tdm &dm)
{
    vtC->clear();
    try {
        struct Row {
            int id, parent, sequence;
            QString title, cs;
        };
        std::vector<Row> rows;
        DataSet d(&dm.db);
        d.SetCommandText(QStringLiteral("select ID, ParentID, Sequence, Title, ContextString from Topics"));
        d.Open();
        for (d.First(); !d.Eof(); d.Next())
            rows.push_back({d.FieldByName(u"ID").AsInteger(), d.FieldByName(u"ParentID").AsInteger(),
                            d.FieldByName(u"Sequence").AsInteger(), d.FieldByName(u"Title").AsString(),
                            d.FieldByName(u"ContextString").AsString()});
        // Orders siblings by Sequence; the stable sort keeps rows with equal numbers in the order
        // they were read.
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
            return a.parent != b.parent ? a.parent < b.parent : a.sequence < b.sequence;
        });
        QHash<int, QTreeWidgetItem *> items;
        // All ids are gathered first, so that a parent that comes later can be told from one that
        // does not exist.
        QSet<int> ids;
        for (const Row &r : rows)
            ids.insert(r.id);
        // Parents first: rows come sorted by parent, so walk until every placeable row is placed.
        std::vector<const Row *> pending;
        for (const Row &r : rows)
            pending.push_back(&r);
        bool placed = true;
        // Each pass places the rows whose parent already has an item. With topic 5 under 9 and 9
        // under 0, the first pass places 9 and the second 5. A pass that places nothing ends the
        // loop; otherwise two rows that name each other as parent would keep it running forever.
        while (!pending.empty() && placed) {
            placed = false;
            std::vector<const Row *> rest;
            for (const Row *r : pending) {
                QTreeWidgetItem *parent = items.value(r->parent);
                // A row waits only while its parent exists but has no item yet. Rows with parent
                // 0, an unknown parent or themselves as parent go to the top level.
                if (!parent && r->parent != 0 && ids.contains(r->parent) && r->parent != r->id) {
                    rest.push_back(r);
                    continue;
                }
                auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(vtC);
                item->setText(0, r->title);
                item->setData(0, Qt::UserRole, r->cs);
                items.insert(r->id, item);
                placed = true;
            }
            pending.swap(rest);
        }
        vtC->expandAll();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmPickTopic.LoadContents"), QString::fromUtf8(e.what()));
    }
}

void TfrmPickTopic::vtCFocusChanged()
{
    // There may be no current item, for example after the tree is cleared; the fields then keep
    // their last values.
    if (QTreeWidgetItem *item = vtC->currentItem()) {
        fldLinkTo->setText(item->data(0, Qt::UserRole).toString());
        fldChosenTitle->setText(item->text(0));
    }
}

} // namespace qv
