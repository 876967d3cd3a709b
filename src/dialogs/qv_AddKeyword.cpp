#include "dialogs/qv_AddKeyword.h"

#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "dialogs/qv_DialogButtons.h"
#include "dialogs/qv_EditLink.h"
#include "platform/forms/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace qv {

TfrmAddKeyword::TfrmAddKeyword(QWidget *parent) : QDialog(parent ? parent : MainWindow())
{
    setObjectName(QStringLiteral("TfrmAddKeyword"));
    auto *grid = new QGridLayout(this);
    labKeyword = new QLabel(this);
    fldKeyword = new QLineEdit(this);
    fldKeyword->setObjectName(QStringLiteral("fldKeyword"));
    labTopicTitle = new QLabel(this);
    fldTopicTitle = new QLineEdit(this);
    fldTopicTitle->setObjectName(QStringLiteral("fldTopicTitle"));
    fldTopicTitle->setReadOnly(true);
    btnTopicTitle = new QToolButton(this);
    btnTopicTitle->setObjectName(QStringLiteral("btnTopicTitle"));
    btnTopicTitle->setText(QStringLiteral("..."));
    labCS = new QLabel(this);
    labCS->setObjectName(QStringLiteral("labCS"));
    labCS->hide();
    grid->addWidget(labKeyword, 0, 0, 1, 2);
    grid->addWidget(fldKeyword, 1, 0, 1, 2);
    grid->addWidget(labTopicTitle, 2, 0, 1, 2);
    grid->addWidget(fldTopicTitle, 3, 0);
    grid->addWidget(btnTopicTitle, 3, 1);
    AddOkCancelRow(grid, 4, this, btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnTopicTitle, &QToolButton::clicked, this, [this] { fldTopicTitleButtonClick(); });
    FormCreate();
    setFixedSize(420, sizeHint().height());
    CentreOnMainWindow(this);
}

void TfrmAddKeyword::FormCreate()
{
    try {
        setWindowTitle(LoadStrW(QStringLiteral("IDS_ADD_KEYWORD")));
        labKeyword->setText(LoadStrW(QStringLiteral("IDS_NEW_KEYWORD")));
        labTopicTitle->setText(LoadStrW(QStringLiteral("IDS_LINK_TO_TOPIC")));
        btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmAddKeyword.FormCreate"), QString::fromUtf8(e.what()));
    }
}

void TfrmAddKeyword::fldTopicTitleButtonClick()
{
    try {
        QString cs, title;
        if (PickTopic(cs, title, this)) {
            fldTopicTitle->setText(title);
            labCS->setText(cs);
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("fldDefaultTopicButtonClick"), QString::fromUtf8(e.what()));
    }
}

void TfrmAddKeyword::btnOKClick()
{
    try {
        const QString keyword = fldKeyword->text();
        if (keyword.isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_NO_KEYWORD"), QString(),
                           MB_OK | MB_ICONWARNING, this);
            fldKeyword->setFocus();
            return;
        }
        if (fldTopicTitle->text().isEmpty()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_SELECT_TOPIC_LINK"),
                           QStringLiteral("IDS_KEYWORD"), MB_OK | MB_ICONWARNING, this);
            fldTopicTitle->setFocus();
            return;
        }
        // The database compares without regard to letter case, as pages join keywords.
        if (LocateW(QStringLiteral("Keys"), QStringLiteral("Keyword"), keyword)) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_KEYWORD_EXISTS"), QString(),
                           MB_OK | MB_ICONINFORMATION, this);
            return;
        }
        done(mrOk);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("frmAddKeyword.btnOKClick"), QString::fromUtf8(e.what()));
    }
}

void TfrmAddKeyword::reject() { done(mrCancel); }

} // namespace qv
