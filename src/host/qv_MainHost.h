#pragma once
// What the outputs, translation, import and project-tool classes use of the main window:
// the open project and page, the page trees, the editor the formatting acts on, Save All,
// the page-properties panel, the window's dialogs and its progress line. Those classes
// include this header and never the window's own, so that they build and are tested
// without a window (a test hands them a double); the main window implements it, and its
// command handlers stay thin forwards to them.

#include "pages/qv_PageNodeData.h"

#include <QString>
#include <vector>

class QDialog;
class QWidget;

namespace qv {

class DataSet;
class RichViewEdit;
class TDataHost;
class Tdm;

class TMainHost {
public:
    TMainHost() = default;
    virtual ~TMainHost() = default;
    TMainHost(const TMainHost &) = delete;
    TMainHost &operator=(const TMainHost &) = delete;

    // ---- the open project ---------------------------------------------------------------
    // The data module; null while no project is open.
    virtual Tdm *DataModule() = 0;
    // The window's hidden fields (project name, help title, translation language), the
    // numbered property stores and the refills of the trees after an import.
    virtual TDataHost &Data() = 0;
    // The open project's database file; empty while none is open.
    virtual QString ProjectFile() = 0;
    // The translation mode is shown (the translation trees and editors are the current ones).
    virtual bool TranslationMode() = 0;

    // ---- the page trees -----------------------------------------------------------------
    enum class Tree { Contents, Popups, Index, TrContents, TrTopics, TrPopups };
    struct TreeNode {
        int Level = 0;        // 0 for a top-level node
        TPageNodeData Record; // a copy of the node's record
    };
    // Every node of the tree in tree order (a parent before its children, whatever their
    // expansion); empty when the tree has not been built.
    virtual std::vector<TreeNode> TreeOrder(Tree tree) = 0;
    // The page the author has open: the focused entry of the page list that is shown.
    struct PageRef {
        bool Popup = false;
        bool Translated = false;
        int ID = 0; // 0: none
    };
    virtual PageRef CurrentPage() = 0;
    // Focuses the entry with the ID in the tree, which loads its page; false when no entry
    // has it.
    virtual bool OpenPage(Tree tree, int id) = 0;

    // ---- editors, saving and page properties ----------------------------------------------
    // The editor the formatting and insert commands act on; null when none is shown.
    virtual RichViewEdit *ActiveEditor() = 0;
    // Save All, without questions; false when it could not save (nothing was lost: the
    // edits stay in the editors).
    virtual bool SaveAll() = 0;
    // A page's text is being written: commands that open dialogs wait until it is done.
    virtual bool PageSaveInProgress() = 0;
    // Loads the numbered properties of the page row the dataset stands on, which
    // GetPageProperty then returns.
    virtual void LoadCompilingPageProperties(DataSet &pageRow) = 0;
    virtual QString GetPageProperty(int n) = 0;
    // The page-properties panel shows the open page's properties again.
    virtual void RefreshPageProperties() = 0;

    // ---- dialogs and progress ----------------------------------------------------------
    // The parent of the window's dialogs.
    virtual QWidget *DialogParent() = 0;
    // Shows an option dialog modally as the window's commands do (busy cursor, the open
    // editor again the formatting target afterwards); returns its result, or -1 without
    // showing it while a page is being saved.
    virtual int ShowOptionDialog(QDialog &dialog) = 0;
    // The progress line of the window: a caption with done of total; total 0 clears it.
    virtual void ShowProgress(const QString &caption, int done, int total) = 0;
    // The program's help at a context number.
    virtual void ShowHelpContext(int helpContext) = 0;
    // Brings the window to the front (before a finished output is opened).
    virtual void BringToFront() = 0;
};

} // namespace qv
