#include "mainwindow/qv_DatabaseProblem.h"

#include "common/qv_UITexts.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

QString TfrmMDAC::DownloadAddress = QStringLiteral("https://www.sqlite.org/download.html");

TfrmDatabaseProblem::TfrmDatabaseProblem(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmDatabaseProblem"));
    setWindowTitle(LoadStrWDef(QStringLiteral("IDS_SELECT_PROJECT"), QStringLiteral("Select a Project")));
    auto *l = new QVBoxLayout(this);
    labWhat = new QLabel(LoadStrWDef(QStringLiteral("IDS_WHAT_WOULD_YOU_LIKE_TO_DO_NOW"),
                                     QStringLiteral("What would you like to do now?")), this);
    labWhat->setObjectName(QStringLiteral("labWhat"));
    QFont f = labWhat->font();
    f.setBold(true);
    labWhat->setFont(f);
    l->addWidget(labWhat);
    btnOpen = new QPushButton(LoadStrWDef(QStringLiteral("IDS_3_OPEN_EXISTING_PROJECT"),
                                          QStringLiteral("&Open an existing Project")), this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setMinimumHeight(48);
    l->addWidget(btnOpen);
    btnNew = new QPushButton(LoadStrWDef(QStringLiteral("IDS_3_CREATE_NEW_PROJECT"),
                                         QStringLiteral("Create a &New Project")), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnNew->setMinimumHeight(48);
    l->addWidget(btnNew);
    auto *row = new QHBoxLayout;
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    SetControlHint(btnHelp, LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    btnHelp->hide();
    row->addWidget(btnHelp);
    row->addStretch(1);
    btnCancel = new QPushButton(LoadStrWDef(QStringLiteral("IDS_CANCEL"), QStringLiteral("Cancel")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(btnCancel);
    l->addLayout(row);
    connect(btnOpen, &QPushButton::clicked, this, &TfrmDatabaseProblem::btnOpenClick);
    connect(btnNew, &QPushButton::clicked, this, &TfrmDatabaseProblem::btnNewClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmDatabaseProblem::btnOpenClick()
{
    CreateNew = false;
    done(mrOk);
}

void TfrmDatabaseProblem::btnNewClick()
{
    CreateNew = true;
    done(mrOk);
}

TfrmMDAC::TfrmMDAC(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmMDAC"));
    setWindowTitle(QStringLiteral("Microsft Data Access Components"));
    auto *l = new QVBoxLayout(this);
    for (const char *line : {"Quorvane has detected a problem with your version of the Microsoft Data Access Components (MDAC).",
                             "To resolve this you need to update to the latest version of MDAC, currently v2.8, by clicking on the link below.",
                             "This has been known to be caused by applying Service Packs, but is easily fixed."}) {
        auto *lab = new QLabel(QString::fromUtf8(line), this);
        lab->setWordWrap(true);
        l->addWidget(lab);
    }
    auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(DownloadAddress), this);
    link->setOpenExternalLinks(true);
    l->addWidget(link);
    for (const char *line : {"Once you have downloaded and installed MDAC 2.8 restart Quorvane and this problem will be resolved.",
                             "Click OK to close Quorvane for the moment."}) {
        auto *lab = new QLabel(QString::fromUtf8(line), this);
        lab->setWordWrap(true);
        l->addWidget(lab);
    }
    btnClose = new QPushButton(QStringLiteral("&Close Quorvane"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    l->addWidget(btnClose);
    connect(btnClose, &QPushButton::clicked, this, [this] { done(mrOk); });
}

} // namespace qv
