#pragma once
// What the find window uses of the main window: which tree and handler the tabs shown at the
// moment stand for, loading a page through that handler, Save All, the page-modified flags,
// opening a page by its ID and the strings grids of the translation editor. The main window
// implements it (src/mainwindow/tools); tests hand the window a double.

#include "platform/richtext/RVDocument.h"

#include <QString>
#include <memory>
#include <utility>

namespace qv {

class Connection;
class VirtualTree;
struct VirtualNode;

class TFindHost {
public:
    TFindHost() = default;
    virtual ~TFindHost() = default;
    TFindHost(const TFindHost &) = delete;
    TFindHost &operator=(const TFindHost &) = delete;

    // The main window shows its translations page rather than the project's pages.
    virtual bool TranslationMode() = 0;
    // Translation mode with the translation editor's strings page in front.
    virtual bool StringsPageShown() = 0;
    // The tree of the mode table for the tabs shown now (contents, navigation list, popups or
    // their translated forms); nullptr when neither the pages nor the translations are shown.
    virtual VirtualTree *ModeTree() = 0;
    // Loads the page of the tree's focused node through the mode table's handler; reload
    // loads it again even when it is the page open now.
    virtual void LoadFocusedPage(VirtualTree *tree, bool reload) = 0;
    // Save All (pending edits of the open page included).
    virtual void SaveAll() = 0;
    // Saves the open page without asking: a replace-all run stores what it changed itself.
    virtual void SavePageWithoutAsking() { SaveAll(); }
    // Drops what loading the open page marked as changed (a page may ask to be stored again
    // after it is read), so that a walk saves only the pages it changed itself.
    virtual void ForgetOpenPageChanges() {}
    // Marks the open page modified (the project's page or the translated one).
    virtual void MarkOpenPageModified() = 0;
    // Gives memory back before the next page of a long walk is loaded.
    virtual void TrimWorkingSet() {}
    // A walk has ended: the saving and loading flags are cleared and the contents tree is
    // ready and enabled again.
    virtual void EndWalk() = 0;

    // ---- pages a replace-all walk changes without loading them ----------------------------
    // A page of the walk read from its row: its two regions as stored.
    struct StoredPage {
        int ID = 0;
        RVDocument Header, Main;
    };
    enum class StoredRead {
        Load,     // the walk loads the page into the editors (not a page read here)
        Nothing,  // the editors would hold it read-only or not at all: nothing is replaced
        Read,     // page holds the stored regions
    };
    virtual StoredRead ReadStoredPage(VirtualTree * /*tree*/, VirtualNode * /*node*/, StoredPage & /*page*/)
    {
        return StoredRead::Load;
    }
    // The regions as the page's load would give them to the editors (the project's master
    // styles, the page's background); false when the walk must load the page itself.
    virtual bool PrepareStoredPage(StoredPage & /*page*/) { return false; }
    // Stores the changed page as its save from the editors stores it (restore point, both
    // regions, ModifiedDateTime); false when it could not be stored.
    virtual bool WriteStoredPage(StoredPage & /*page*/) { return false; }
    // Around a walk's stored writes, so that they are committed together.
    virtual void BeginStoredWrites() {}
    virtual void EndStoredWrites() {}

    // ---- Find Next through pages that are not open --------------------------------------
    // Whether the editors could find the text in the node's page, told from its row: No when
    // no text the loader would put into the editors holds it (letter case ignored unless
    // matchCase), Maybe when one may or when only loading the page tells.
    enum class StoredHit { No, Maybe };
    virtual StoredHit StoredPageMayHold(VirtualTree * /*tree*/, VirtualNode * /*node*/, const QString & /*find*/,
                                        bool /*matchCase*/)
    {
        return StoredHit::Maybe;
    }
    // Around a Find Next walk's reads.
    virtual void EndStoredReads() {}

    // ---- find by field ------------------------------------------------------------------
    enum class PageList { Topics, Popups, TrTopics, TrPopups };
    // Brings the list's tab to the front.
    virtual void ShowPageList(PageList list) = 0;
    // Makes the page with the ID current in the list's tree (GetNodeWithIDAndMakeCurrent);
    // false when the tree could make no page current.
    virtual bool MakePageCurrent(PageList list, int id) = 0;
    // Calls the list's focus-change handler with its focused node (loads the page).
    virtual void LoadPageOfList(PageList list) = 0;
    // The project database and the connection that holds the translation tables.
    virtual Connection *ProjectConnection() = 0;
    virtual Connection *TranslationConnection() = 0;
    virtual QString TrLanguage() = 0;

    // ---- the strings grids ------------------------------------------------------------------
    // vtS (original) or vtTrS (translations) of the translation editor; nullptr when absent.
    virtual VirtualTree *StringsGrid(bool original) = 0;
    // The text of a column of a grid row (columns as the Find Strings field list numbers them).
    virtual QString StringsGridText(bool original, VirtualNode *node, int column) = 0;
};

// A host that hands every call to another one: the base of a host that changes a few of its
// answers (a benchmark or test that walks some pages the other way).
class TFindHostRelay : public TFindHost {
public:
    explicit TFindHostRelay(std::unique_ptr<TFindHost> inner) : m_inner(std::move(inner)) {}
    bool TranslationMode() override { return m_inner->TranslationMode(); }
    bool StringsPageShown() override { return m_inner->StringsPageShown(); }
    VirtualTree *ModeTree() override { return m_inner->ModeTree(); }
    void LoadFocusedPage(VirtualTree *tree, bool reload) override { m_inner->LoadFocusedPage(tree, reload); }
    void SaveAll() override { m_inner->SaveAll(); }
    void SavePageWithoutAsking() override { m_inner->SavePageWithoutAsking(); }
    void ForgetOpenPageChanges() override { m_inner->ForgetOpenPageChanges(); }
    void MarkOpenPageModified() override { m_inner->MarkOpenPageModified(); }
    void TrimWorkingSet() override { m_inner->TrimWorkingSet(); }
    void EndWalk() override { m_inner->EndWalk(); }
    StoredRead ReadStoredPage(VirtualTree *tree, VirtualNode *node, StoredPage &page) override
    {
        return m_inner->ReadStoredPage(tree, node, page);
    }
    bool PrepareStoredPage(StoredPage &page) override { return m_inner->PrepareStoredPage(page); }
    bool WriteStoredPage(StoredPage &page) override { return m_inner->WriteStoredPage(page); }
    void BeginStoredWrites() override { m_inner->BeginStoredWrites(); }
    void EndStoredWrites() override { m_inner->EndStoredWrites(); }
    StoredHit StoredPageMayHold(VirtualTree *tree, VirtualNode *node, const QString &find, bool matchCase) override
    {
        return m_inner->StoredPageMayHold(tree, node, find, matchCase);
    }
    void EndStoredReads() override { m_inner->EndStoredReads(); }
    void ShowPageList(PageList list) override { m_inner->ShowPageList(list); }
    bool MakePageCurrent(PageList list, int id) override { return m_inner->MakePageCurrent(list, id); }
    void LoadPageOfList(PageList list) override { m_inner->LoadPageOfList(list); }
    Connection *ProjectConnection() override { return m_inner->ProjectConnection(); }
    Connection *TranslationConnection() override { return m_inner->TranslationConnection(); }
    QString TrLanguage() override { return m_inner->TrLanguage(); }
    VirtualTree *StringsGrid(bool original) override { return m_inner->StringsGrid(original); }
    QString StringsGridText(bool original, VirtualNode *node, int column) override
    {
        return m_inner->StringsGridText(original, node, column);
    }

private:
    std::unique_ptr<TFindHost> m_inner;
};

} // namespace qv
