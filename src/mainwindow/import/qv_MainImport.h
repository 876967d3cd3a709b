#pragma once
// The main window's side of the importers: making the new project an import writes into,
// the host the wizards reach the window through, and the registration of the import
// dialogs under the names the window's commands open.

#include "import/qv_NewImportProject.h"

#include <memory>

namespace qv {

class TfrmMain;
class TImportHost;
class THtmlHelpPageImport;
class TImportHtmlFilesHost;
struct THtmlFilePage;

// Copies the template into Folder/Name.mdb (refusing the open project's own file), fills the
// Project row and the numbered properties, applies a WinHelp source's COPYRIGHT, LCID and
// windows, and leaves the new project open in the window, first in the recent list.
bool CreateBasicProject(TfrmMain &window, const TNewProjectRequest &request);

// The window as the import wizards see it (one per window, made on first use).
TImportHost &ImportHost(TfrmMain &window);

// For the life of an import's page walk: the page property controls take only the state the
// last page asked for, once, when the walk ends (each page load disabled and enabled them,
// a tenth of a page's cost).
class TPagePropertyControlsHold {
public:
    TPagePropertyControlsHold();
    ~TPagePropertyControlsHold();
    TPagePropertyControlsHold(const TPagePropertyControlsHold &) = delete;
    TPagePropertyControlsHold &operator=(const TPagePropertyControlsHold &) = delete;
};

// After an import walk saved page id: the contents' data set lets go of the page's stored
// text (both regions, packed), which it would otherwise keep for every page of the walk; it
// is read again when asked for.
void ReleaseSavedPageText(int id);
// Opens, marks changed and saves every page of the contents tree in tree order, then
// collapses the tree and opens its first page.
void SaveEveryContentsPage(TfrmMain &window);
// The HTML Help import's walk over the contents tree, each page read from its file and saved;
// then the first page open.
void ReadInEachHtmlHelpPage(TfrmMain &window, THtmlHelpPageImport &pages);
void OpenFirstContentsPage(TfrmMain &window);

// The Multi-Project Register as a command form (called while the window wires its commands).
void RegisterProjectRegisterForm(TfrmMain &window);
// "Import MS Office Document" as a command form.
void RegisterImportWordForm(TfrmMain &window);
// "Import Html Files Wizard" as a command form; its host is the window.
void RegisterImportHtmlFilesForm(TfrmMain &window);
std::unique_ptr<TImportHtmlFilesHost> MakeImportHtmlFilesHost(TfrmMain &window);
// One converted HTML file made the window's new current topic, both regions filled.
void ImportHtmlFilePage(TfrmMain &window, const THtmlFilePage &page);
// "Import Pages" from other projects as a command form.
void RegisterImportPagesForm(TfrmMain &window);
// "Add a Referenced Page from Another Project" as a command form.
void RegisterAddReferencedPageForm(TfrmMain &window);

// Called once while the window wires its commands.
void RegisterImportForms(TfrmMain &window);

} // namespace qv
