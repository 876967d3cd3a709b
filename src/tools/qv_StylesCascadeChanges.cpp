/*
 * Builds the dialog that asks whether changed styles should be carried into the stored pages. The
 * constructor creates and wires the widgets, then calls FormCreate to fill in the texts. Nothing
 * is cascaded or backed up here: the dialog only closes with a result code, and the two check
 * boxes hold the user's choices for the caller to read.
 */
#include "tools/qv_StylesCascadeChanges.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {
QString CascadeText(const char *key, const char *english) { return LoadStrWDef(QLatin1String(key), QLatin1String(english)); }

// Makes an empty, centred label. The fixed width forces long text to wrap, so a longer translation
// makes the dialog taller rather than wider.
QLabel *Note(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignHCenter);
    l->setWordWrap(true);
    // Wrapped notes keep the dialog's one width.
    l->setFixedWidth(440);
    return l;
}
} // namespace

TfrmStylesCascadeChanges::TfrmStylesCascadeChanges(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStylesCascadeChanges"));
    auto *layout = new QVBoxLayout(this);
    // Ties the dialog to its layout's size hint, so the user cannot resize it and it adjusts by
    // itself when label texts are set later.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    lblChanges = Note(this, "lblChanges");
    // font() gives read-only access, so a copy is changed and set back.
    QFont bold = lblChanges->font();
    bold.setBold(true);
    lblChanges->setFont(bold);
    lblStyles2 = Note(this, "lblStyles2");
    lblStyles3 = Note(this, "lblStyles3");
    layout->addWidget(lblChanges);
    layout->addWidget(lblStyles2);
    layout->addWidget(lblStyles3);
    xbxBackup = new QCheckBox(this);
    xbxBackup->setObjectName(QStringLiteral("xbxBackup"));
    xbxRestorePoints = new QCheckBox(this);
    xbxRestorePoints->setObjectName(QStringLiteral("xbxRestorePoints"));
    layout->addSpacing(6);
    layout->addWidget(xbxBackup);
    layout->addWidget(xbxRestorePoints);
    layout->addSpacing(6);
    auto *row = new QHBoxLayout;
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    // Push buttons in a QDialog are auto-default unless told otherwise. Switching that off here
    // and on Cancel keeps Enter on the OK button.
    btnHelp->setAutoDefault(false);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    row->addWidget(btnHelp);
    row->addStretch(1);
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    layout->addLayout(row);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // The handler is optional, and calling an empty std::function would throw, hence the test at
    // click time.
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (OnHelp)
            OnHelp(HelpContext);
    });
    // Has to come last, because FormCreate writes into the labels, check boxes and buttons made
    // above.
    FormCreate();
}

// Sets the texts except that of lblChanges, which stays empty here for the caller to fill.
void TfrmStylesCascadeChanges::FormCreate()
{
    try {
        ProcessMessages();
        setWindowTitle(CascadeText("IDS_CASCADE_STYLE_CHANGES", "Cascade Style Changes"));
        lblStyles2->setText(CascadeText("IDS_CASCADE_STYLES_NOTE1",
                                 "Quorvane can now cascade these changes to every page in your Project. Please note that this "
                                 "may take some time, depending on the size of your Project."));
        lblStyles3->setText(CascadeText("IDS_CASCADE_STYLES_NOTE2",
                                 "Using the options below, Quorvane can automatically make a backup of your Project prior to "
                                 "these changes and create restore points for every page."));
        xbxBackup->setText(CascadeText("IDS_AUTO_BACKUP_PROJECT_FIRST", "Automatically Backup my Project first."));
        xbxRestorePoints->setText(CascadeText("IDS_AUTO_CREATE_RESTORE_POINTS", "Automatically create Restore Points for every Page."));
        // The mnemonic sits on the second letter, Alt+A, because Cancel uses Alt+C.
        btnOK->setText(CascadeText("IDS_CASCADE_STYLE_CHANGES_TO_WHOLE_PROJECT", "C&ascade Style Changes to Whole Project"));
        btnCancel->setText(CascadeText("IDS_CANCEL", "&Cancel"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("frmStylesCascadeChanges.FormCreate exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmStylesCascadeChanges::FormShow() { btnHelp->setToolTip(CascadeText("IDS_HELP", "Help")); }

void TfrmStylesCascadeChanges::btnOKClick() { done(mrOk); }

// Runs on every show, so the tooltip is read again each time the dialog opens.
void TfrmStylesCascadeChanges::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

} // namespace qv
