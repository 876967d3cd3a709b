/*
 * Asks for two starting numbers, one for topics and one for popups, and starts the renumbering of
 * the project's HelpIDs from them. The constructor builds the fields and buttons and connects
 * them; btnOKClick checks the input, gathers the start values, the step and the page order into a
 * TResetHelpIDs, and hands that to ResetHelpIDs. The dialog closes with mrOk only after that call
 * returns, so refused input leaves it open for correction.
 */
#include "import/qv_ResetHelpIDs.h"

#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "import/qv_HelpIDs.h"
#include "host/qv_MainHost.h"
#include "platform/forms/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace qv {

TfrmResetHelpIDs::TfrmResetHelpIDs(QWidget *owner) : QDialog(owner ? owner : MainWindow())
{
    setObjectName(QStringLiteral("TfrmResetHelpIDs"));
    setWindowTitle(LoadStrWDef(QStringLiteral("IDS_RESET_HELPIDS"), QStringLiteral("Reset HelpIDs")));
    // CustomizeWindowHint drops the default title bar buttons, so the title and the close button
    // have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    labInfo = new QLabel(LoadStrW(QStringLiteral("IDS_RESET_HELID_INFO")), this);
    labInfo->setObjectName(QStringLiteral("labInfo"));
    labInfo->setWordWrap(true);
    labInfo->setMinimumWidth(380);
    layout->addWidget(labInfo);
    auto *grid = new QGridLayout;
    auto field = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        // The pattern keeps out signs, letters and spaces but accepts an empty field, a zero and
        // any number of digits, so btnOKClick still has to check for these.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->setMaximumWidth(120);
        return e;
    };
    labStart = new QLabel(LoadStrW(QStringLiteral("IDS_RESET_HELID_START")), this);
    labStart->setObjectName(QStringLiteral("labStart"));
    fldTID = field("fldTID");
    labPop = new QLabel(LoadStrW(QStringLiteral("IDS_RESET_HELID_POPUP_START")), this);
    labPop->setObjectName(QStringLiteral("labPop"));
    fldPID = field("fldPID");
    grid->addWidget(labStart, 0, 0);
    grid->addWidget(fldTID, 0, 1);
    grid->addWidget(labPop, 1, 0);
    grid->addWidget(fldPID, 1, 1);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    auto *row = new QHBoxLayout;
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    btnHelp->hide();
    btnOK = new QPushButton(LoadStrWDef(QStringLiteral("IDS_OK"), QStringLiteral("&OK")), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("&Cancel")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(btnHelp);
    row->addStretch();
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    layout->addLayout(row);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnOK, &QPushButton::clicked, this, &TfrmResetHelpIDs::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmResetHelpIDs::btnOKClick()
{
    LogMessage(QStringLiteral("TfrmResetHelpIDs.btnOKClick"));
    try {
        if (fldTID->text().trimmed().isEmpty() || fldPID->text().trimmed().isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_TYPE_STARTING_HELPID"), QString(), MB_OK, this);
            return;
        }
        bool okT = false, okP = false;
        // Digits beyond the qint64 range make the conversion fail: 9223372036854775808, one above
        // the maximum, gives 0 with okT false and is refused below with the same message as a
        // zero.
        const qint64 topics = fldTID->text().trimmed().toLongLong(&okT);
        const qint64 popups = fldPID->text().trimmed().toLongLong(&okP);
        if (!okT || !okP || topics <= 0 || popups <= 0) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_HELPID_GREATER_ZERO"), QString(), MB_OK, this);
            return;
        }
        Tdm *dm = Host ? Host->DataModule() : nullptr;
        if (!dm)
            return;
        BusyCursor busy;
        TResetHelpIDs reset;
        reset.TopicStart = topics;
        reset.PopupStart = popups;
        reset.Step = ReadProjectSettingInteger(QStringLiteral("UserSettings"), QStringLiteral("IncrementHelpIdBy"), 1);
        // A step of 0 would give every page the same number.
        if (reset.Step < 1)
            reset.Step = 1;
        // Collects the topics' TableIDs in the order of the Contents tree. Popups get no such list
        // here, just their start value.
        for (const TMainHost::TreeNode &n : Host->TreeOrder(TMainHost::Tree::Contents))
            reset.ContentsOrder.push_back(n.Record.TableID);
        reset.BetweenPages = [] { ProcessMessages(); };
        ResetHelpIDs(*dm, reset);
        done(mrOk);
    } catch (const std::exception &e) {
        // Exceptions end here because they must not travel through Qt's event handling. One thrown
        // by ResetHelpIDs skips done(mrOk), so the dialog stays open.
        LogMessage(QStringLiteral("frmResetHelpIDs.btnOKClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
