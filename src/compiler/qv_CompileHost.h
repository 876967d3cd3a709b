#pragma once
// What the compile dialog uses of the main window besides its fields and property stores
// (the data module's host): the contents and index trees, "Refresh All Pages" and the
// product title. The defaults work from the open project alone, so that tests and a
// window-less compile need no main window.

#include <QString>
#include <vector>

namespace qv {

class Tdm;

class TCompileHost {
public:
    explicit TCompileHost(Tdm &dm) : m_dm(dm) {}
    virtual ~TCompileHost();
    TCompileHost(const TCompileHost &) = delete;
    TCompileHost &operator=(const TCompileHost &) = delete;

    // A node of the contents tree: its page ID and condition mark.
    struct ContentsNode {
        int TableID = 0;
        bool Revised = false;
        int Level = 0; // 0 at the top
    };
    // Every node of the contents tree in tree order (a parent before its children,
    // siblings in order). By default the rows and the shape of the main window's tree: the
    // Topics rows by ParentID and Sequence, a row that is its own parent at the top, and a
    // row whose parent does not exist left out with everything below it.
    virtual std::vector<ContentsNode> ContentsTreeOrder();
    // Sorts the index tree and renumbers its keywords.
    virtual void SortIndexTree(bool quiet);
    // The page-properties panel's "Refresh All Pages".
    virtual void RefreshAllPages();
    // The main window's commands the dialog opens ("mnuHtmlHelpCompilerOptionsClick",
    // "mnuAutoLinkSettingsClick", ...). False when the host has no such command (logged).
    virtual bool RunMenuCommand(const QString &command);
    // Opens the program's help at a context number.
    virtual void ShowHelpContext(int helpContext);
    // Set by "Compile again!" while it opens the dialog.
    bool CompileAgainRequested = false;
    // Written into the heads of generated files.
    QString ProductTitle = QStringLiteral("Quorvane");

protected:
    Tdm &m_dm;
};

} // namespace qv
