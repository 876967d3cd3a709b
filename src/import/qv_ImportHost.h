#pragma once
// What the import wizards use of the main window beyond the common host: making the new
// project they import into. The main window implements it; tests hand the wizards a double.

#include "import/qv_NewImportProject.h"

#include <QStringList>

namespace qv {

class TMainHost;
class THtmlHelpPageImport;

class TImportHost {
public:
    TImportHost() = default;
    virtual ~TImportHost() = default;
    TImportHost(const TImportHost &) = delete;
    TImportHost &operator=(const TImportHost &) = delete;

    virtual TMainHost &Main() = 0;
    // Copies the template, fills the Project row and the numbered properties, takes a
    // WinHelp source's copyright, language and windows, and leaves the project open in the
    // window; false (with the reason shown and the progress box closed) when it could not.
    virtual bool CreateBasicProject(const TNewProjectRequest &request) = 0;
    // Every page of the contents tree, in tree order, opened in the page editor, marked
    // changed and saved once; then the tree collapsed and its first page open. An error ends
    // only the walk (logged).
    virtual void SaveEveryContentsPage() = 0;
    // The window's list of the pictures an HTML import met on the current page, which its
    // image save pairs with the page's pictures.
    virtual QStringList &ImportedImages() = 0;
    // The HTML Help page import: every page of the contents tree opened, its file read by
    // `pages`, both regions loaded into the editors, its pictures and links made the project's
    // own, and saved. An error ends the walk (logged); the pages saved so far stay.
    virtual void ReadInEachPage(THtmlHelpPageImport &pages) = 0;
    // The first page of the contents tree selected, focused and open.
    virtual void OpenFirstContentsPage() = 0;
};

} // namespace qv
