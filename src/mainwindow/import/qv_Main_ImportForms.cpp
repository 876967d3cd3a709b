// The import dialogs the window's commands open, and the host the wizards reach it through.

#include "mainwindow/qv_Main.h"

#include "import/qv_ImportHost.h"
#include "import/qv_ImportList.h"
#include "import/qv_ImportHtmlHelp.h"
#include "import/qv_ImportWinHelp.h"
#include "mainwindow/import/qv_MainImport.h"
#include "mainwindow/qv_CommandForms.h"
#include "host/qv_MainHost.h"

#include <QAction>
#include <QMenu>


namespace qv {

namespace {

// A child of the window, so that it goes when the window goes.
class TMainImportHost : public QObject, public TImportHost {
public:
    // Passing the window as parent gives it ownership and also puts the host among its children,
    // where ImportHost finds it again.
    explicit TMainImportHost(TfrmMain &window) : QObject(&window), m(window) {}
    TMainHost &Main() override { return m.Host(); }
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // free function of the same name.
    bool CreateBasicProject(const TNewProjectRequest &request) override { return qv::CreateBasicProject(m, request); }
    void SaveEveryContentsPage() override { qv::SaveEveryContentsPage(m); }
    QStringList &ImportedImages() override { return m.ImportedImageNames; }
    void ReadInEachPage(THtmlHelpPageImport &pages) override { ReadInEachHtmlHelpPage(m, pages); }
    void OpenFirstContentsPage() override { qv::OpenFirstContentsPage(m); }

private:
    TfrmMain &m;
};

} // namespace

TImportHost &ImportHost(TfrmMain &window)
{
    // The window's child list serves as the store, so no separate pointer has to be kept or reset.
    // The first call finds nothing and makes the host; later calls return that same one.
    for (QObject *child : window.children())
        if (auto *host = dynamic_cast<TMainImportHost *>(child))
            return *host;
    // Not a leak: the window deletes it as its child, and callers must not delete it or use the
    // reference after the window is gone.
    return *new TMainImportHost(window);
}

void RegisterImportForms(TfrmMain &window)
{
    TfrmMain *w = &window;
    // ".HM File" joins the Import menu; its caption is the same in every language.
    auto *import = qobject_cast<QMenu *>(window.Control(QStringLiteral("mnuImport")));
    // Without an Import menu nothing is added, and the object name set below is what keeps a
    // second call from adding the entry twice.
    if (import && !window.findChild<QAction *>(QStringLiteral("mnuHMFiles"))) {
        auto *hm = new QAction(QStringLiteral(".HM File"), import);
        hm->setObjectName(QStringLiteral("mnuHMFiles"));
        import->addAction(hm);
        // With the window as context object, the connection ends when the window is destroyed.
        QObject::connect(hm, &QAction::triggered, &window, [w] { w->mnuHMFilesClick(); });
    }
    RegisterCommandForm(QStringLiteral("TfrmImportList"), [w](QWidget *parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmImportList>(w->Host(), parent);
    });
    // The two help wizards share the window's one import host, fetched only when a dialog is
    // opened, while the list import above takes the main host directly.
    RegisterCommandForm(QStringLiteral("TfrmImportHtmlHelp"), [w](QWidget *parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmImportHtmlHelp>(ImportHost(*w), parent);
    });
    RegisterCommandForm(QStringLiteral("TfrmImportWinHelp"), [w](QWidget *parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmImportWinHelp>(ImportHost(*w), parent);
    });
}

} // namespace qv
