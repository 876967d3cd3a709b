// OLE objects in pages. Objects of Windows programs cannot be created or opened here: a
// page keeps its objects exactly as stored, shows a placeholder for each, and tells the
// author when one is activated. Pasting finds nothing it could embed.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "editor/OleContainer.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"

#include <QTabWidget>
#include <exception>

namespace qv {

namespace {
// The item of a control in the editor (any scope): its editor and item number.
bool FindControlItem(RichViewEdit *editor, RVControl *control, RVEditorBase *&scope, int &itemNo)
{
    if (!editor || !control || !editor->SelectControl(control))
        return false;
    scope = &editor->InnermostEditor();
    itemNo = scope->GetCurrentItemNo();
    return itemNo >= 0 && scope->GetItemControl(itemNo) == control;
}

void ReplaceControl(RichViewEdit *editor, RVControl *control)
{
    RVEditorBase *scope = nullptr;
    int itemNo = -1;
    if (FindControlItem(editor, control, scope, itemNo))
        scope->ControlChanged(itemNo);
}
} // namespace

void TfrmMain::mnuPasteasOLEContainerClick()
{
    try {
        // Nothing on a Linux clipboard can become an object of a Windows program, so no
        // container is made; the author is told why nothing was pasted.
        LogMessage(QStringLiteral("mnuPasteasOLEContainerClick: nothing embeddable on the clipboard"));
        WideMessageBoxDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_OLE_NOTHING_TO_PASTE"),
                          QStringLiteral("The clipboard holds nothing that can be embedded as an OLE object."),
                          QString(), MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPasteasOLEContainerClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::OleContainerActivate(RVControl *container)
{
    try {
        const bool translations = pcMain->currentWidget() == tsTranslations;
        if (!translations && ActiveEditor && ActiveEditor->isReadOnly()) {
            if (pnlFade->isVisible())
                return;
            FlashNoticePanel();
        }
        if (container != CurrentOleContainer)
            CloseCurrentOleContainer();
        CurrentOleContainer = container;
        if (auto *ole = dynamic_cast<TOleContainer *>(container))
            ole->Active = true;
        // The object stays as it was stored: nothing is marked modified.
        WideMessageBoxDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_OLE_CANNOT_OPEN"),
                          QStringLiteral("Objects of Windows programs cannot be opened here. The object stays unchanged."),
                          QString(), MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("OleContainerActivate exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::OleContainerDeactivate(RVControl *container)
{
    try {
        ReplaceControl(pcMain->currentWidget() == tsTranslations ? ActiveTrEditor : ActiveEditor, container);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("OleContainerDeactivate exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::OleContainerResize(RVControl *container)
{
    try {
        // The editor the object lies in, also a translation editor.
        ReplaceControl(pcMain->currentWidget() == tsTranslations ? ActiveTrEditor : ActiveEditor, container);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("OleContainerResize exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::CloseCurrentOleContainer()
{
    if (!CurrentOleContainer)
        return;
    if (auto *ole = dynamic_cast<TOleContainer *>(CurrentOleContainer))
        ole->Close();
    CurrentOleContainer = nullptr;
}

} // namespace qv
