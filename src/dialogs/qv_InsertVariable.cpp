// The insert-variable dialog.

#include "dialogs/qv_InsertVariable.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "dialogs/qv_InsertImage.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace qv {

namespace {
constexpr int kInsertVariableHelpContext = 10226;
// LoadVTree stores each variable's ID in its list entry under this role, and btnOKClick reads it
// back to find the record.
constexpr int kIdRole = Qt::UserRole + 1;
} // namespace

QStringList ReservedVariables()
{
    return {QStringLiteral("[$TITLE]"),       QStringLiteral("[$HELPID]"),
            QStringLiteral("[$CONTEXT_STRING]"), QStringLiteral("[$TODAY]"),
            QStringLiteral("[$TIME]"),        QStringLiteral("[$DATE_AND_TIME]"),
            QStringLiteral("[$DATE_LAST_MODIFIED]"), QStringLiteral("[$DATE_AND_TIME_LAST_MODIFIED]")};
}

TfrmInsertVariable::TfrmInsertVariable(DataSet &dsV, QWidget *parent) : QDialog(parent), m_dsV(dsV)
{
    setObjectName(QStringLiteral("TfrmInsertVariable"));
    setWindowTitle(QStringLiteral("Insert Variable"));
    resize(520, 380);
    labProjectVariables = new QLabel(this);
    labReservedVariables = new QLabel(this);
    vtV = new QListWidget(this);
    vtRV = new QListWidget(this);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnHelp = new QToolButton(this);
    btnHelp->setText(QStringLiteral("?"));
    btnOK->setDefault(true);

    auto *lists = new QGridLayout;
    lists->addWidget(labProjectVariables, 0, 0);
    lists->addWidget(labReservedVariables, 0, 1);
    lists->addWidget(vtV, 1, 0);
    lists->addWidget(vtRV, 1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnHelp);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(lists, 1);
    main->addLayout(bottom);

    for (QListWidget *list : {vtV, vtRV}) {
        // The current entry becomes null when a list loses its current row; that must not wipe the
        // choice, so only real entries are passed on.
        connect(list, &QListWidget::currentItemChanged, this,
                [this, list](QListWidgetItem *current) {
                    if (current)
                        vtVFocusChanged(list);
                });
        // A click on the entry that is already current still makes it the choice.
        connect(list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem *) { vtVFocusChanged(list); });
        connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) { vtVDblClick(); });
    }
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QToolButton::clicked, this, [this] { btnHelpClick(); });
}

void TfrmInsertVariable::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TfrmInsertVariable::FormShow()
{
    // Set before loading, so a FormShow called directly ahead of the first show keeps showEvent
    // from loading a second time.
    m_shown = true;
    try {
        // Database errors are caught inside LoadVTree, so the captions below are still set when
        // the variables cannot be read.
        LoadVTree();
        setWindowTitle(LoadStrW(QStringLiteral("IDS_INSERT_VARIABLE")));
        labProjectVariables->setText(LoadStrW(QStringLiteral("IDS_PROJECT_VARIABLES")));
        labReservedVariables->setText(LoadStrW(QStringLiteral("IDS_RESERVED_VARIABLES")));
        btnOK->setText(QStringLiteral("&") + LoadStrW(QStringLiteral("IDS_INSERT")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
        const QString help = LoadStrW(QStringLiteral("IDS_HELP"));
        // A text equal to its own key counts as missing, so the tooltip then reads Help instead of
        // IDS_HELP.
        btnHelp->setToolTip(help.isEmpty() || help == QLatin1String("IDS_HELP") ? QStringLiteral("Help") : help);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmInsertVariable.FormShow exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmInsertVariable::LoadVTree()
{
    ListReady = false;
    ChosenVariable.clear();
    {
        // Clearing the lists and setting rows would otherwise emit currentItemChanged and run
        // vtVFocusChanged half-way through the load; the choice is set by hand below instead.
        const QSignalBlocker blockV(vtV);
        const QSignalBlocker blockRV(vtRV);
        vtV->clear();
        vtRV->clear();
        try {
            // A data set of its own on the same connection, so the loop steps through its rows and
            // not through those of m_dsV.
            DataSet list(m_dsV.GetConnection());
            list.SetCommandText(QStringLiteral("select * from Variables ORDER BY Variables.Variable"));
            list.Open();
            for (list.First(); !list.Eof(); list.Next()) {
                auto *item = new QListWidgetItem(list.FieldByName(u"Variable").AsString(), vtV);
                item->setData(kIdRole, list.FieldByName(u"ID").AsInt64());
            }
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("LoadVTree exception: ") + QString::fromUtf8(e.what()));
        }
        CurrentID = -1;
        // The first variable is chosen in advance, so OK works at once: with rows Author and
        // Version, ChosenVariable starts as Author. Without rows, or when the query failed before
        // the first one, it stays empty.
        if (vtV->count() > 0) {
            vtV->setCurrentRow(0);
            ChosenVariable = vtV->item(0)->text();
        }
        vtRV->addItems(ReservedVariables());
        vtRV->setCurrentRow(-1);
    }
    ListReady = true;
}

// Both lists can show a current entry at the same time, so the highlight alone does not tell the
// choice; the list touched last does, through ChosenVariable.
void TfrmInsertVariable::vtVFocusChanged(QListWidget *list)
{
    if (QListWidgetItem *item = list->currentItem())
        ChosenVariable = item->text();
}

void TfrmInsertVariable::FocusEntry(QListWidget *list, int row)
{
    list->setCurrentRow(row);
    list->setFocus();
}

// Closes with mrOk only when there is a variable to hand over; with no choice, no matching record
// or an exception the dialog stays open.
void TfrmInsertVariable::btnOKClick()
{
    try {
        if (!ChosenVariable.isEmpty()) {
            done(mrOk);
            return;
        }
        // Reached only while ChosenVariable is empty: the entry's stored ID then finds the record,
        // and the name is read from it rather than from the list.
        QListWidgetItem *item = vtV->currentItem();
        if (vtV->count() == 0 || !item)
            return;
        if (m_dsV.Locate(QStringLiteral("ID"), item->data(kIdRole))) {
            ChosenVariable = m_dsV.FieldByName(u"Variable").AsString();
            done(mrOk);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnOKClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmInsertVariable::btnHelpClick() { ShowProgramHelp(kInsertVariableHelpContext, this); }

} // namespace qv
