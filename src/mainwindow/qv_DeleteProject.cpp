#include "mainwindow/qv_DeleteProject.h"

#include "common/qv_generic.h"
#include "data/qv_ProjectFolders.h"
#include "mainwindow/qv_NewProject.h"
#include "platform/forms/Dialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

const std::vector<TDeletePart> &DeleteProjectParts()
{
    // The order of deletion; the database's own folders go after the file.
    static const std::vector<TDeletePart> parts = {
        {"xbxDeleteTranslations", {QStringLiteral("Translations")}},
        {"xbxDeletePDF", {QStringLiteral("PDF")}},
        {"xbxWeb", {QStringLiteral("Website")}},
        {"xbxDoc", {QStringLiteral("Documents")}},
        {"xbxHtmlHelp", {QStringLiteral("HtmlHelp")}},
        {"xbxWinHelp", {QStringLiteral("WinHelp")}},
        {"xbxImages", {QStringLiteral("Images")}},
        {"xbxDeleteDatabase",
         {QStringLiteral("Misc"), QStringLiteral("Reports"), QStringLiteral("Restore Points"), QStringLiteral("wxWidgets")}},
    };
    return parts;
}

TDeletePlan PlanProjectDeletion(const QString &dataPath, const QStringList &checkedBoxes)
{
    TDeletePlan plan;
    for (const TDeletePart &part : DeleteProjectParts()) {
        if (!checkedBoxes.contains(QLatin1String(part.box)))
            continue;
        for (const QString &folder : part.folders) {
            const QString full = dataPath + folder;
            if (!QFileInfo::exists(full) && !QFileInfo(full).isSymLink())
                continue;
            (IsProjectFolder(full) ? plan.deleted : plan.kept) << folder;
        }
    }
    return plan;
}

TfrmDeleteProject::TfrmDeleteProject(QWidget *owner) : QDialog(owner ? owner : MainWindow())
{
    setObjectName(QStringLiteral("frmDeleteProject"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *lay = new QVBoxLayout(this);
    auto label = [&](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        lay->addWidget(l);
        return l;
    };
    labWarning = label("labWarning");
    QFont bold = labWarning->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    labWarning->setFont(bold);
    labWarning->setStyleSheet(QStringLiteral("color: #c00000;"));
    labAction = label("labAction");
    labCheck = label("labCheck");
    auto box = [&](QCheckBox *&b, const char *name, bool on) {
        b = new QCheckBox(this);
        b->setObjectName(QLatin1String(name));
        b->setChecked(on);
        lay->addWidget(b);
        connect(b, &QCheckBox::toggled, this, &TfrmDeleteProject::UpdatePlan);
    };
    box(xbxDeleteDatabase, "xbxDeleteDatabase", false);
    box(xbxImages, "xbxImages", false);
    box(xbxWinHelp, "xbxWinHelp", true);
    box(xbxHtmlHelp, "xbxHtmlHelp", true);
    box(xbxDoc, "xbxDoc", true);
    box(xbxWeb, "xbxWeb", true);
    box(xbxDeletePDF, "xbxDeletePDF", true);
    box(xbxDeleteTranslations, "xbxDeleteTranslations", true);

    labPlan = new QLabel(this);
    labPlan->setObjectName(QStringLiteral("labPlan"));
    labPlan->setWordWrap(true);
    labPlan->setTextFormat(Qt::PlainText);
    labPlan->setStyleSheet(QStringLiteral("QLabel { background: #fffbe6; border: 1px solid #d8c890; padding: 4px; }"));
    lay->addWidget(labPlan);

    grpAfter = new QGroupBox(this);
    grpAfter->setObjectName(QStringLiteral("grpAfter"));
    auto *gl = new QVBoxLayout(grpAfter);
    auto radio = [&](QRadioButton *&r, const char *name) {
        r = new QRadioButton(grpAfter);
        r->setObjectName(QLatin1String(name));
        gl->addWidget(r);
    };
    radio(cbxNew, "cbxNew");
    radio(cbx1, "cbx1");
    radio(cbx2, "cbx2");
    radio(cbx3, "cbx3");
    radio(cbx4, "cbx4");
    cbxNew->setChecked(true);
    lay->addWidget(grpAfter);

    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setFixedWidth(28);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    lay->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, &TfrmDeleteProject::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, &TfrmDeleteProject::btnHelpClick);
    FormCreate();
}

QCheckBox *TfrmDeleteProject::Box(const QString &name) const { return findChild<QCheckBox *>(name); }

QStringList TfrmDeleteProject::CheckedBoxes() const
{
    QStringList out;
    for (const TDeletePart &part : DeleteProjectParts())
        if (QCheckBox *b = Box(QLatin1String(part.box)); b && b->isChecked())
            out << QLatin1String(part.box);
    return out;
}

void TfrmDeleteProject::UpdatePlan()
{
    if (DataPath.isEmpty()) {
        labPlan->hide();
        return;
    }
    const TDeletePlan plan = PlanProjectDeletion(DataPath, CheckedBoxes());
    QStringList lines;
    QStringList gone;
    if (xbxDeleteDatabase->isChecked() && !ProjectFile.isEmpty())
        gone << QFileInfo(ProjectFile).fileName();
    gone << plan.deleted;
    lines << LoadStrWDef(QStringLiteral("IDS_DELETE_PROJECT_WILL_DELETE"), QStringLiteral("These will be deleted:"));
    lines << (gone.isEmpty() ? QStringLiteral("  -") : QStringLiteral("  ") + gone.join(QStringLiteral(", ")));
    if (!plan.kept.isEmpty()) {
        lines << LoadStrWDef(QStringLiteral("IDS_DELETE_PROJECT_KEEPS"),
                             QStringLiteral("These folders were not made by Quorvane and will be kept:"));
        lines << QStringLiteral("  ") + plan.kept.join(QStringLiteral(", "));
    }
    labPlan->setText(lines.join(QLatin1Char('\n')));
    labPlan->show();
}

void TfrmDeleteProject::FormCreate()
{
    try {
        setWindowTitle(LoadStrW(QStringLiteral("IDS_DELETE_PROJECT")));
        labWarning->setText(LoadStrW(QStringLiteral("IDS_WARNING")));
        labAction->setText(LoadStrW(QStringLiteral("IDS_3_DELPROJ_1")));
        labCheck->setText(LoadStrW(QStringLiteral("IDS_3_DELPROJ_2")));
        const struct {
            QCheckBox *box;
            const char *key;
        } boxes[] = {{xbxDeleteDatabase, "IDS_3_DELPROJ_3"}, {xbxImages, "IDS_3_DELPROJ_4"},   {xbxWinHelp, "IDS_3_DELPROJ_5"},
                     {xbxHtmlHelp, "IDS_3_DELPROJ_6"},       {xbxDoc, "IDS_3_DELPROJ_7"},      {xbxWeb, "IDS_3_DELPROJ_8"},
                     {xbxDeletePDF, "IDS_3_DELPROJ_9"},      {xbxDeleteTranslations, "IDS_3_DELPROJ_10"}};
        for (const auto &b : boxes)
            b.box->setText(LoadStrW(QLatin1String(b.key)));
        // Longer texts of other languages get the full width.
        if (xbxDeleteDatabase->text() != u"Delete your Projects .mdb Database file")
            for (const auto &b : boxes)
                b.box->setMinimumWidth(380);
        grpAfter->setTitle(LoadStrW(QStringLiteral("IDS_3_DELPROJ_11")));
        cbxNew->setText(LoadStrW(QStringLiteral("IDS_CREATE_NEW_PROJECT")));
        btnOK->setText(LoadStrW(QStringLiteral("IDS_DELETE")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("TfrmDeleteProject.FormCreate exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmDeleteProject::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
    xbxDeleteDatabase->setFocus();
}

void TfrmDeleteProject::FormShow()
{
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    UpdatePlan();
}

void TfrmDeleteProject::btnOKClick() { done(mrOk); }

void TfrmDeleteProject::btnHelpClick() { ShowHelpContext(10280); }

} // namespace qv
