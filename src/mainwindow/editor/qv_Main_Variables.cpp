// Variables in pages: the variables dialog, inserting a variable at the caret, and the page
// templates dialog's opener.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "dialogs/qv_InsertVariable.h"
#include "dialogs/qv_Templates.h"
#include "dialogs/qv_Variables.h"
#include "editor/qv_MasterStyles.h"
#include "mainwindow/qv_CommandForms.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QTabWidget>

namespace qv {

void TfrmMain::mnuVariablesClick()
{
    if (PageSaveInProgress)
        return;
    try {
        if (!dm)
            return;
        TfrmVariables dialog(dm->dsV, this);
        dialog.SetActionsPanel(&RVAControlPanel1);
        ShowModal(dialog);
        // The dialog's editor had the actions; they go back to the page editor.
        RVAControlPanel1.SetDefaultControl(ActiveEditor);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuVariablesClick exception: ") + What(e));
    }
}

void TfrmMain::mnuInsertVariableClick()
{
    if (PageSaveInProgress)
        return;
    try {
        if (!dm || RefusesReadOnlyPage(ActiveEditor))
            return;
        QString chosen;
        {
            TfrmInsertVariable dialog(dm->dsV, this);
            if (ShowModal(dialog) != mrOk)
                return;
            chosen = dialog.ChosenVariable;
        }
        if (chosen.isEmpty())
            return;
        RichViewEdit *ed = nullptr;
        if (pcMain->currentWidget() == tsContentsTopics)
            ed = ActiveEditor;
        else if (pcMain->currentWidget() == tsTranslations && pcTranslations->currentWidget() == tsTrHelpText)
            ed = ActiveTrEditor;
        if (!ed)
            return;
        // A style of its own every time, so that the variable keeps its look and protection.
        const int styleNo = ed->Style().TextStyles.Add(VariableTextStyle(chosen));
        ed->Format();
        ed->SetCurTextStyleNo(styleNo);
        ed->InsertText(chosen);
        ed->SetModified(true);
        // Typing goes on in the normal style.
        ed->SetCurTextStyleNo(0);
        ed->InsertText(QStringLiteral(" "));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuInsertVariableClick exception: ") + What(e));
    }
}

// The templates dialog, opened by the Tools menu's command through the command forms: a
// new templates folder is stored as project property 183 and saved at once.
void RegisterTemplatesForm(TfrmMain &f)
{
    RegisterCommandForm(QStringLiteral("TfrmTemplates"), [&f](QWidget *parent) -> std::unique_ptr<QDialog> {
        auto form = std::make_unique<TfrmTemplates>(dm ? &dm->dsV : nullptr, parent);
        form->MasterStyleNames = f.StyleNameMap;
        form->DefaultTextStyleName = f.DefaultTextStyleName;
        form->ActionsPanel = &f.RVAControlPanel1;
        if (dm)
            form->Conditions = &dm->dsConditions;
        form->OnTemplatesFolderChanged = [&f](const QString &folder) {
            f.SetProjectProperty(pp::TemplatesFolder, folder);
            f.btnSaveProjectClick();
        };
        return form;
    });
}

} // namespace qv
