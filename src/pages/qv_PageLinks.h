#pragma once
// What page loading and saving ask of the page editor, the page-properties panel and the
// translation pages. The main window holds one of each; until those parts wire their own,
// the defaults below keep the pages working (and tests put doubles in their place).

#include "platform/richtext/RVControl.h"

#include <QString>

namespace qv {

class RichViewEdit;

// The page editor's side of page storage.
class TPageEditorLink {
public:
    virtual ~TPageEditorLink() = default;
    // Told before and after each control of the hidden pre-save editor is written: a
    // hotspot image loses its picture, which lives in the project's images folder.
    virtual void PreSaverControlAction(RVControlAction action, int itemNo, RVControl *control);
    // Rebuilds the page's rows of the Images table ("T" + ID for a topic).
    virtual void UpdateImagesTable(const QString & /*pageKey*/) {}
    // Merges the project's master styles into the page editors.
    struct MasterStylesResult {
        bool StylesChanged = false; // the page's styles changed: it is modified
        bool SaveAfterLoad = false; // the style list was cleaned: it must be saved
    };
    virtual MasterStylesResult LoadMasterStylesForCurrentPage() { return {}; }
    // The editors' control actions after a page loaded asked for a save.
    virtual bool SaveRequestedAfterLoad() { return false; }
    // The list of image names of the open page is emptied before a page loads.
    virtual void ClearPageImageNames() {}
};

// The page-properties panel docked below the editors.
class TPagePropsPanel {
public:
    virtual ~TPagePropsPanel() = default;
    virtual void LoadLocalPageProperties(bool /*isTopic*/) {}
    virtual void EnablePagePropertyControls(bool /*enabled*/) {}
    virtual void ShowHeadingIsEditable(bool /*show*/) {}
    virtual void LoadTopicConTree() {}
    virtual void LoadKeywords() {}
    // The tabs popups do not have (keywords, WinHelp, HTML Help).
    virtual void ShowTopicOnlyTabs(bool /*show*/) {}
    virtual void SetReferencedLabel(const QString & /*caption*/, bool /*visible*/) {}
};

// The translation side: its pages and what the translated page shows.
class TTranslationPages {
public:
    virtual ~TTranslationPages() = default;
    // The translated page's cascade lock is on: the original may be edited and is saved.
    virtual bool OriginalOpenForEditing() { return false; }
    // A translated page was loaded into the translation editors.
    virtual bool TranslatedPageLoaded() { return false; }
    // The translated tree's save-before-leave flag is cleared when the author cancels.
    virtual void ClearSaveBeforeLeave(bool /*popup*/) {}
    // The variables page shows: it stores its focused variable.
    virtual bool VariablesPageShown() { return false; }
    virtual void StoreFocusedVariable() {}
    // The translation editor pages store their edits, in the order Save All gives.
    virtual void SaveChanges() {}
    // A translation editor page holds edits that only Save All writes (so Save All goes on).
    virtual bool HasUnsavedEdits() { return false; }
    // The translated navigation list (not the translated contents tree) is shown.
    virtual bool NavigationListShown() { return false; }
    // Next and Previous while a translation view is active: its own list moves.
    virtual void MoveToNeighbour(bool /*forward*/) {}
    // Refresh All Pages after the author switched to the translations: the translated page
    // of the focused node is loaded and stored.
    virtual void RefreshFocusedPage() {}
    // A document of the translated page in the editors could not be read when it loaded
    // (field "RVTranslation", "RVNonscrollTranslation", ...): it is never written back.
    virtual bool DocumentUnreadable(const QString & /*field*/) { return false; }
};

} // namespace qv
