// The Project Settings command and the background-colours command of the page menu.

#include "mainwindow/qv_Main.h"

#include "common/qv_generic.h"
#include "data/qv_PropertyNumbers.h"
#include "mainwindow/qv_Settings.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"

#include <QAction>
#include <QTabWidget>

namespace qv {

namespace {

// The editors take the project's region colours (properties 28 and 29).
void RecolourEditors(TfrmMain &m)
{
    bool ok = false;
    const int scroll = m.GetProjectProperty(pp::ScrollColor).trimmed().toInt(&ok);
    if (ok && m.rvScroll)
        m.rvScroll->SetBackgroundColor(scroll);
    const int nonscroll = m.GetProjectProperty(pp::NonscrollColor).trimmed().toInt(&ok);
    if (ok && m.rvNonscroll)
        m.rvNonscroll->SetBackgroundColor(nonscroll);
}

} // namespace

bool TfrmMain::RunSettingsDialog(bool onBackgroundColors)
{
    btnSaveProjectClick();
    const QString backImage = GetProjectProperty(pp::HtmlBackgroundImage);
    const bool rightToLeft = GetProjectProperty(pp::RightToLeft) == u"Y";
    TfrmSettings dialog(*this);
    dialog.OpenOnBackgroundColors = onBackgroundColors;
    if (ShowModal(dialog) != mrOk)
        return false;
    if (GetProjectProperty(pp::HtmlBackgroundImage) != backImage) {
        // The same page is loaded again only when no page counts as loaded.
        I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
        I_CURRENTLY_LOADED_TOPIC_ID = -1;
        vtCFocusChanged();
    }
    if ((GetProjectProperty(pp::RightToLeft) == u"Y") != rightToLeft)
        LoadRightToLeftSettings();
    const bool sorted = GetProjectProperty(pp::SortIndexAutomatically) == u"Yes";
    // The sort column is what makes the tree keep keywords added later in order too.
    vtI->Header.SetSortDirection(SortDirection::Ascending);
    vtI->Header.SetSortColumn(sorted ? 0 : NoColumn);
    vtI->SetAutoSort(sorted);
    if (sorted)
        vtI->SortTree(0, SortDirection::Ascending);
    if (auto *b = qobject_cast<QWidget *>(Control(QStringLiteral("btnIndexSortAscending"))))
        b->setVisible(!sorted);
    RecolourEditors(*this);
    return true;
}

void TfrmMain::mnuProjectSettingsClick()
{
    if (BO_SAVING)
        return;
    try {
        const bool ok = RunSettingsDialog(false);
        const QString ini = Settings.IniFile;
        auto readI = [&ini](const char *section, const char *key, int def) {
            return ini.isEmpty() ? def : ReadIniInteger(ini, QLatin1String(section), QLatin1String(key), def);
        };
        if (ok)
            pcMain->setTabVisible(pcMain->indexOf(tsTasks), readI("IDE", "ShowTasks", 0) == 1);
        // Whatever the answer: the rules, status images and hint settings are read again.
        LoadCSRules();
        LoadStatusImages();
        if (QAction *a = Action(QStringLiteral("mnuProjectCompilerOptions")))
            a->setVisible((ini.isEmpty() ? QStringLiteral("0")
                                         : ReadIniString(ini, QStringLiteral("Preferences"),
                                                         QStringLiteral("ShowWinHelpOptionsUnderVista"), QStringLiteral("0"))) !=
                          u"0");
        Settings.setProperty("BO_SNAPSHOT_HINTS", false);
        BO_SNAPSHOT_HINTS = false; // the window's own flag: the hover panel is off again
        CloseTopicHintsAfterXseconds = readI("IDE", "CloseTopicHintsAfterXseconds", 3);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuProjectSettingsClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::mnuPopSetProjectBackgroundColorsClick()
{
    if (BO_SAVING)
        return;
    try {
        RunSettingsDialog(true);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopSetProjectBackgroundColorsClick exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
