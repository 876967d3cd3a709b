#include "common/qv_Notice.h"

#include "common/qv_FormParts.h"
#include "common/qv_UITexts.h"
#include "common/qv_Log.h"
#include "platform/system/Exception.h"

namespace qv {

TfrmNotice::TfrmNotice(QWidget *owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmNotice"));
    setWindowTitle(QStringLiteral("Notice"));
    setFixedSize(377, 108);
    SetPanelColor(this, 0x000000);
    MakePanel(this, QRect(4, 4, 369, 100), 0xFFFFFF, "pnlWhite");
    pnlRed = MakePanel(this, QRect(8, 8, 361, 92), 16770765, "pnlRed");

    labTitle = new QLabel(QStringLiteral("Loading Navigation View"), pnlRed);
    labTitle->setObjectName(QStringLiteral("labTitle"));
    labTitle->setGeometry(6, 6, 348, 25);
    labTitle->setAlignment(Qt::AlignCenter);
    QFont f = labTitle->font();
    f.setBold(true);
    labTitle->setFont(f);

    labNotice = new QLabel(pnlRed);
    labNotice->setObjectName(QStringLiteral("labNotice"));
    labNotice->setGeometry(12, 36, 336, 44);
    labNotice->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    labNotice->setWordWrap(true);
}

void TfrmNotice::FormShow()
{
    try {
        labTitle->setText(LoadStrW(QStringLiteral("IDS_LOADING_NAV_VIEW")));
        labNotice->setText(LoadStrW(QStringLiteral("IDS_LOADING_NAV_NOTICE")));
    } catch (const std::exception &e) {
        // Only the notice's words.
        LogErrorLine(QStringLiteral("TfrmNotice.FormShow"), What(e));
    }
}

void TfrmNotice::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    CentreOnMainWindow(this, parentWidget());
    FormShow();
}

} // namespace qv
