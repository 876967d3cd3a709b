#pragma once
// A shown main window on a project of its own, its contents page active and the scrolling
// region editable, for the editor commands.

#include "MainWindowFixture.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "platform/richtext/RichViewEdit.h"

#include <QAction>
#include <QTabWidget>

namespace qv::test {

class EditorCommandsTest : public MainWindowTest {
protected:
    TfrmMain &Ready()
    {
        TfrmMain &f = CreateShown();
        f.pcMain->setCurrentWidget(f.tsContentsTopics);
        f.pcLeft->setCurrentWidget(f.tsC);
        for (RichViewEdit *ed : {f.rvScroll, f.rvNonscroll}) {
            ed->Clear();
            ed->setReadOnly(false);
        }
        f.ActiveEditor = f.rvScroll;
        f.BO_RV_MODIFIED = false;
        return f;
    }
    void TearDown() override
    {
        LoadUILanguage(QStringLiteral("English"));
        MainWindowTest::TearDown();
    }
    // Items of an editor: the control items with their item names.
    static std::vector<std::pair<QString, RVControl *>> Controls(RichViewEdit &ed)
    {
        std::vector<std::pair<QString, RVControl *>> out;
        for (int i = 0; i < ed.ItemCount(); ++i)
            if (RVControl *c = ed.GetItemControl(i))
                out.emplace_back(ed.GetItemText(i), c);
        return out;
    }
    static bool Visible(TfrmMain &f, const char *action) { return f.Action(QLatin1String(action))->isVisible(); }
};

} // namespace qv::test
