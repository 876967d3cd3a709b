/*
 * Builds a dialog of six check boxes and four rich-text editors for a project's automatic-link
 * settings. The constructor creates the controls and then fills them through LoadSettings; OK runs
 * SaveChanges before the dialog closes. The check boxes travel as Yes or No project properties
 * through dm->Host(), the editors as RVF bytes in columns of the Project table. Loading and saving
 * pair editors with columns by position, so kLists and the two local eds arrays have to stay in
 * the same order.
 */
#include "dialogs/qv_AutoLinkSettings.h"

#include "common/qv_Log.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/richtext/RichViewEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {
const char *const kLists[4] = {"AutoLinkInternetPrefixes", "AutoLinkEmailExtensions", "AutoLinkExceptions", "AutoLinkCustom"};
}

TfrmAutoLinkSettings::TfrmAutoLinkSettings(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAutoLinkSettings"));
    setWindowTitle(QStringLiteral("AutoLink Settings"));
    auto *lay = new QVBoxLayout(this);
    for (int i = 0; i < 6; ++i) {
        xbxRule[i] = new QCheckBox(QStringLiteral("Rule %1").arg(RuleProperties[i]), this);
        xbxRule[i]->setObjectName(QStringLiteral("xbxRule%1").arg(RuleProperties[i]));
        lay->addWidget(xbxRule[i]);
    }
    auto *form = new QFormLayout;
    // The pointer comes in by reference, so each call sets the member itself; LoadSettings needs
    // all four set before it runs.
    auto editor = [this, form](RichViewEdit *&ed, const char *name, const QString &label) {
        ed = new RichViewEdit(this);
        ed->setObjectName(QLatin1String(name));
        ed->setMinimumHeight(60);
        form->addRow(label, ed);
    };
    editor(rvNetPrefixes, "rvNetPrefixes", QStringLiteral("Internet prefixes"));
    editor(rvEmailExtensions, "rvEmailExtensions", QStringLiteral("E-mail extensions"));
    editor(rvExceptions, "rvExceptions", QStringLiteral("Exceptions"));
    editor(rvCustom, "rvCustom", QStringLiteral("Custom links"));
    lay->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    lay->addWidget(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadSettings();
}

void TfrmAutoLinkSettings::LoadSettings()
{
    if (!dm || !dm->db.Connected())
        return;
    // Only the exact text "Yes" ticks a box; any other value leaves it clear.
    for (int i = 0; i < 6; ++i)
        xbxRule[i]->setChecked(dm->Host().GetProjectProperty(RuleProperties[i]) == QLatin1String("Yes"));
    DataSet q(&dm->db);
    q.SetCommandText(QStringLiteral("select * from Project"));
    q.Open();
    RichViewEdit *eds[4] = {rvNetPrefixes, rvEmailExtensions, rvExceptions, rvCustom};
    for (int i = 0; i < 4; ++i) {
        eds[i]->Clear();
        const QByteArray data = q.IsEmpty() ? QByteArray() : q.FieldByName(QLatin1String(kLists[i])).AsBytes();
        // The try sits inside the loop, so one list that cannot be read does not keep the later
        // ones from loading.
        try {
            if (!data.isEmpty())
                eds[i]->LoadRVF(data);
        } catch (const std::exception &e) {
            // A damaged list shows empty and is written again only when the author saves.
            SiMain().LogError(QStringLiteral("TfrmAutoLinkSettings exception: ") + QString::fromUtf8(e.what()));
        }
        eds[i]->Format();
    }
}

void TfrmAutoLinkSettings::SaveChanges()
{
    if (!dm)
        return;
    RichViewEdit *eds[4] = {rvNetPrefixes, rvEmailExtensions, rvExceptions, rvCustom};
    ParameterList params;
    QString sets;
    for (int i = 0; i < 4; ++i) {
        if (i)
            sets += QStringLiteral(", ");
        // The text grows to "AutoLinkInternetPrefixes = :L0, AutoLinkEmailExtensions = :L1" and so
        // on, with the values bound as L0 to L3. An empty document is stored as empty bytes, which
        // LoadSettings takes as nothing to load.
        sets += QLatin1String(kLists[i]) + QStringLiteral(" = :L") + QString::number(i);
        params.SetValue(QStringLiteral("L") + QString::number(i), eds[i]->IsEmptyDocument() ? QByteArray() : eds[i]->SaveRVF());
    }
    // Without a WHERE clause this sets the lists in every row of Project. It runs before the
    // properties are stored, so an error raised here leaves the rules unwritten.
    dm->db.Execute(QStringLiteral("UPDATE Project SET ") + sets, params);
    for (int i = 0; i < 6; ++i)
        dm->Host().SetProjectProperty(RuleProperties[i], xbxRule[i]->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void TfrmAutoLinkSettings::btnOKClick()
{
    // The dialog closes only after SaveChanges returns; an exception is logged and leaves it open
    // with the author's input.
    try {
        SaveChanges();
        accept();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("TfrmAutoLinkSettings.SaveChanges exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
