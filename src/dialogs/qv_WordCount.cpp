// "Word Count".

#include "dialogs/qv_WordCount.h"

#include "platform/forms/Dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

// Builds a form of nine read-only figures with a line for the last update, and leaves the work to
// whoever opens it. No figure is computed here: Refresh passes the dialog to the OnRefresh
// callback, which can then write into the fields, and View Details shows the text held in Details.
// Close ends the dialog with mrOk.
TfrmWordCount::TfrmWordCount(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmWordCount"));
    setWindowTitle(QStringLiteral("Word Count"));
    auto *main = new QVBoxLayout(this);
    grp = new QGroupBox(this);
    grp->setObjectName(QStringLiteral("grp"));
    auto *form = new QFormLayout(grp);
    // The member pointer is taken by reference, so a call both sets the member and adds its row.
    // Rows appear in the order of the calls below.
    auto field = [this, form](QLineEdit *&f, const char *name, const QString &label) {
        f = new QLineEdit(grp);
        f->setObjectName(QLatin1String(name));
        f->setReadOnly(true);
        f->setAlignment(Qt::AlignRight);
        form->addRow(label, f);
    };
    field(fldStatsTopicsBase, "fldStatsTopicsBase", QStringLiteral("Topics:"));
    field(fldStatsPopupsBase, "fldStatsPopupsBase", QStringLiteral("Popups:"));
    field(fldStatsIndexBase, "fldStatsIndexBase", QStringLiteral("Index:"));
    field(fldStatsVariablesBase, "fldStatsVariablesBase", QStringLiteral("Variables:"));
    field(fldStatsGeneralBase, "fldStatsGeneralBase", QStringLiteral("General:"));
    field(fldStatsDocBase, "fldStatsDocBase", QStringLiteral("Documentation:"));
    field(fldStatsWebBase, "fldStatsWebBase", QStringLiteral("Website:"));
    field(fldStatsStringsBase, "fldStatsStringsBase", QStringLiteral("Strings:"));
    field(fldStatsTotalBase, "fldStatsTotalBase", QStringLiteral("Total:"));
    labLastUpdated = new QLabel(grp);
    labLastUpdated->setObjectName(QStringLiteral("labLastUpdated"));
    // Added without a caption, so the label spans both columns; it stays blank until a text is set
    // from outside.
    form->addRow(labLastUpdated);
    main->addWidget(grp);
    auto *buttons = new QHBoxLayout;
    btnDetails = new QPushButton(QStringLiteral("&View Details"), this);
    btnDetails->setObjectName(QStringLiteral("btnDetails"));
    btnRefresh = new QPushButton(QStringLiteral("&Refresh"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnDetails);
    buttons->addWidget(btnRefresh);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    main->addLayout(buttons);
    connect(btnDetails, &QPushButton::clicked, this, [this] { btnDetailsClick(); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(mrOk); });
}

void TfrmWordCount::btnRefreshClick()
{
    // The callback is optional; without one the button has no effect and the figures stay as they
    // are.
    if (OnRefresh)
        OnRefresh(*this);
}

void TfrmWordCount::btnDetailsClick()
{
    // With no details there is no message box, rather than an empty one.
    if (!Details.isEmpty())
        MessageBox(Details, windowTitle(), MB_OK | MB_ICONINFORMATION);
}

} // namespace qv
