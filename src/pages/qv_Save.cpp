#include "pages/qv_Save.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"

#include <algorithm>
#include <exception>

namespace qv {

TfrmSave::TfrmSave(QWidget *owner) : QDialog(owner ? owner : MainWindow())
{
    setObjectName(QStringLiteral("frmSave"));
    // No title-bar buttons: the three answers are the only ways out (Esc is Cancel).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    labPrompt = new QLabel(this);
    labPrompt->setObjectName(QStringLiteral("labPrompt"));
    labPrompt->setWordWrap(true);
    labPrompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labPrompt->move(16, 16);
    btnYes = new QPushButton(QStringLiteral("&Yes"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnYes->setDefault(true);
    btnNo = new QPushButton(QStringLiteral("&No"), this);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    xbxAutoSave = new QCheckBox(QStringLiteral("Save all changes without asking?"), this);
    xbxAutoSave->setObjectName(QStringLiteral("xbxAutoSave"));
    xbxAutoSave->setChecked(false);
    for (QPushButton *b : {btnYes, btnNo, btnCancel})
        b->resize(96, 28);
    connect(btnYes, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(btnNo, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    resize(360, 150);
    FormCreate();
}

void TfrmSave::FormCreate()
{
    try {
        if (kxIni && !kxIni->Language.isEmpty() && kxIni->Language != QLatin1String("English")) {
            xbxAutoSave->setText(LoadStrW(QStringLiteral("IDS_SAVE_WITHOUT_ASKING")));
            btnYes->setText(LoadStrW(QStringLiteral("IDS_YES")));
            btnNo->setText(LoadStrW(QStringLiteral("IDS_NO")));
            btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmSave.FormCreate"), QString::fromUtf8(e.what()));
    }
}

void TfrmSave::FormShow()
{
    try {
        const int h = std::max(labPrompt->heightForWidth(328), labPrompt->sizeHint().height());
        labPrompt->resize(328, h);
        const int bottom = labPrompt->y() + h;
        int x = 360 - 16;
        for (QPushButton *b : {btnCancel, btnNo, btnYes}) {
            x -= b->width();
            b->move(x, bottom + 15);
            x -= 8;
        }
        xbxAutoSave->adjustSize();
        xbxAutoSave->move(16, bottom + 47);
        resize(360, xbxAutoSave->y() + 60);
        if (QWidget *main = MainWindow(); main && main->isVisible())
            move(main->geometry().center() - rect().center());
    } catch (const std::exception &e) {
        // Only where the buttons stand.
        LogErrorLine(QStringLiteral("TfrmSave.FormShow"), What(e));
    }
}

void TfrmSave::showEvent(QShowEvent *e)
{
    FormShow();
    QDialog::showEvent(e);
}

} // namespace qv
