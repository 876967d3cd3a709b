// The Multi-Project Register as the window's Project Register command and the referenced-page
// wizard open it.

#include "mainwindow/qv_Main.h"

#include "import/qv_ProjectRegister.h"
#include "mainwindow/import/qv_MainImport.h"
#include "mainwindow/qv_CommandForms.h"
#include "host/qv_MainHost.h"

#include <QTabWidget>

namespace qv {

namespace {

class TMainRegisterHost : public TProjectRegisterHost {
public:
    explicit TMainRegisterHost(TfrmMain &window) : m(window) {}
    TMainHost &Main() override { return m.Host(); }
    void ForgetLoadedPages() override
    {
        m.I_CURRENTLY_LOADED_TOPIC_ID = -1;
        m.I_CURRENT_POPUP_ID = -1;
    }
    void ShowContentsPageText() override
    {
        if (m.pcMain && m.tsContentsTopics)
            m.pcMain->setCurrentWidget(m.tsContentsTopics);
        if (m.tsC)
            m.ChangeLeftTab(m.tsC);
        if (m.pcRtf && m.tsRvEdit)
            m.pcRtf->setCurrentWidget(m.tsRvEdit);
    }

private:
    TfrmMain &m;
};

// The dialog owns its host, so that it lives exactly as long as the dialog.
class TMainProjectRegister : public TfrmProjectRegister {
public:
    TMainProjectRegister(std::unique_ptr<TMainRegisterHost> host, QWidget *parent)
        : TfrmProjectRegister(*host, parent), m_host(std::move(host))
    {
    }

private:
    std::unique_ptr<TMainRegisterHost> m_host;
};

} // namespace

void RegisterProjectRegisterForm(TfrmMain &window)
{
    TfrmMain *w = &window;
    RegisterCommandForm(QStringLiteral("TfrmProjectRegister"), [w](QWidget *parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TMainProjectRegister>(std::make_unique<TMainRegisterHost>(*w), parent);
    });
}

} // namespace qv
