// "Import MS Office Document" as the window's command opens it.

#include "mainwindow/qv_Main.h"

#include "import/qv_ImportWord.h"
#include "mainwindow/import/qv_MainImport.h"
#include "mainwindow/qv_CommandForms.h"
#include "host/qv_MainHost.h"
#include "platform/richtext/RichViewEdit.h"

namespace qv {

namespace {

class TMainImportWordHost : public TImportWordHost {
public:
    explicit TMainImportWordHost(TfrmMain &window) : m(window) {}
    TMainHost &Main() override { return m.Host(); }
    const RVStyle &MasterStyle() override { return m.rvsMaster; }
    void SaveAllUnknownImages(RichViewEdit &editor) override { m.SaveAllUnknownImages(editor, editor); }
    bool CreateBasicProject(const TNewProjectRequest &request) override { return qv::CreateBasicProject(m, request); }

private:
    TfrmMain &m;
};

// The wizard owns its host, so that it lives exactly as long as the wizard.
class TMainImportWord : public TfrmImportWord {
public:
    TMainImportWord(std::unique_ptr<TMainImportWordHost> host, QWidget *parent)
        : TfrmImportWord(*host, parent), m_host(std::move(host))
    {
    }

private:
    std::unique_ptr<TMainImportWordHost> m_host;
};

} // namespace

void RegisterImportWordForm(TfrmMain &window)
{
    TfrmMain *w = &window;
    RegisterCommandForm(QStringLiteral("TfrmImportWord"), [w](QWidget *parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TMainImportWord>(std::make_unique<TMainImportWordHost>(*w), parent);
    });
}

} // namespace qv
