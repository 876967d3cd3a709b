#pragma once
// What the data modules use of the main window: its hidden fields, status items, timer and
// the loaders of its trees and editors. The main window implements the hooks; until then,
// and in tests, the defaults do nothing and the fields are plain values.

#include "data/qv_ProjectProperties.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace qv {

class TIniSettings;

// A text of the window's that a control shows: the text and the control are one value. The
// window binds the control, which then follows every assignment; the control's own edits come
// back through SetFromControl. Reads as a QString everywhere.
class TTextField {
public:
    TTextField() = default;
    TTextField(const TTextField &) = delete;
    TTextField &operator=(const TTextField &other) { return *this = other.m_value; }
    TTextField &operator=(const QString &value)
    {
        if (value != m_value) {
            m_value = value;
            if (m_shown)
                m_shown(m_value);
        }
        return *this;
    }
    operator const QString &() const { return m_value; }
    operator QVariant() const { return m_value; }
    const QString &Text() const { return m_value; }
    bool isEmpty() const { return m_value.isEmpty(); }
    void clear() { *this = QString(); }
    QString trimmed() const { return m_value.trimmed(); }
    // The control that shows the text; it is told each new value.
    void Bind(std::function<void(const QString &)> shown)
    {
        m_shown = std::move(shown);
        if (m_shown)
            m_shown(m_value);
    }
    // The control changed: the text takes its value without telling it back.
    void SetFromControl(const QString &value) { m_value = value; }

private:
    QString m_value;
    std::function<void(const QString &)> m_shown;
};

class TDataHost {
public:
    TDataHost();
    virtual ~TDataHost();
    TDataHost(const TDataHost &) = delete;
    TDataHost &operator=(const TDataHost &) = delete;

    // The settings component (folders of the open project, the settings file's path).
    TIniSettings *kxIni = nullptr;
    // The numbered property stores and their eight operations.
    TProjectProperties Props;

    // The projects folder (documents folder + "/Quorvane Projects v9/"): common's process-wide
    // ProjectsFolder, which a host fills with that default while it is still empty.
    QString &ProjectsFolder;

    // Hidden fields.
    QString fldProject, fldFilename, fldHelpTitle;
    // The translation language, the translated page's title and revision (their controls'
    // texts in the main window).
    TTextField fldTrLanguage, fldTrTitle, fldRevisionT;
    QString Caption;            // the window caption
    QString WS_TEMPFILE;        // the current temporary file
    // Current-page markers; -1 is none.
    int CurrentTopicID = -1, CurrentPopupID = -1, CurrentTrTopicID = -1, CurrentTrPopupID = -1;
    int I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
    bool ContentsTreeReady = false, IndexTreeReady = false;
    // Switches that LoadProjectFields fills.
    bool StatusImagesOn = false, SaveAllWithoutAsking = false, Resequencing = false, TranslationLoaded = false;
    int RestorePointsKept = 5;
    bool TranslationsEnabled = false; // pcTranslations
    // Status bar items and the shared-use timer.
    int statusSharedImage = 0;
    QString statusSharedCaption;
    bool statusSharedVisible = false;
    QString statusEditConflictCaption;
    bool statusEditConflictVisible = false;
    bool timMultiUserEnabled = false;
    // The shared-use fields above changed: the window shows them again.
    virtual void SharedStatusChanged() {}

    // Property operations of the main window, kept under their names.
    QString GetProjectProperty(int n) { return Props.GetProjectProperty(n); }
    void SetProjectProperty(int n, const QString &v) { Props.SetProjectProperty(n, v); }
    QString GetTrProjectProperty(int n) { return Props.GetTrProjectProperty(n); }
    void SetTrProjectProperty(int n, const QString &v) { Props.SetTrProjectProperty(n, v); }

    // Refilling the page trees and clearing the page editors when a project opens or closes.
    virtual void LoadVContentsTree() {}
    virtual void LoadVPopupsTree() {}
    virtual void LoadVIndexTree() {}
    virtual void LoadVNavTree() {}
    virtual void LoadVConditionsTree() {}
    virtual void ClearPageEditors() {}
    // The views an opened project starts in: the contents tree, not the navigation list,
    // which is filled again only when the author next asks for it.
    virtual void ShowOpeningViews() {}
    virtual void ClearTranslationEditors() {}
    virtual void ClearTranslationTrees() {}
    virtual int ContentsNodeCount() { return 0; }
    virtual int FocusedContentsPageID() { return 0; }
    virtual void GetNodeWithIDAndMakeCurrent(int /*pageId*/) {}
    virtual void SelectFirstContentsNode() {}
    virtual void vtCFocusChanged() {}
    // The editor area of a project without contents entries.
    virtual void ShowNoTopicsYet() {}
    virtual bool IndexTreeHasNodes() { return false; }
    virtual void SelectFirstIndexNodeAndShow() {}
    // The index tree: the parent keyword of the first node (tree order) whose keyword is
    // `keyword`; *found tells whether such a node exists.
    // By default the index rows of the open project in tree order.
    virtual QString IndexParentKeyword(const QString &keyword, bool *found);
    // The translation index tree: the translated keyword of the first node whose original
    // keyword is `original`.
    virtual QString TrIndexTranslatedKeyword(const QString & /*original*/, bool *found)
    {
        *found = false;
        return {};
    }
    virtual void BuildMasterStyles() {}
    virtual void ResetNavigationHistory() {}
    virtual void LoadRightToLeftSettings() {}
    virtual void InitialiseReferencedProjects() {}
    virtual void InitializeMainFileMenu() {}
    virtual void LoadStatusImages() {}
    virtual void LoadWindowNames() {}
    virtual void HideSplash() {}
    // A fresh name for the temporary file through which page and property data pass. Kept
    // apart from common's MakeTempFileName, which names it in TempFolder: that folder
    // is empty until the start-up settings load, and the main window decides which to use.
    virtual QString MakeTempFileName();
    virtual void TerminateApplication() {}
    // Showing and clearing the open translation language: its controls, trees and pages.
    virtual void LoadTrControls() {}
    virtual void LoadTranslationSide() {} // trees, pages and editors from the open datasets
    virtual void ClearTranslationSide() {}
    virtual void UpdateTrStatusIcons() {}
    // The language load's message panel: shown while it runs when the translations are the
    // window's active tab, then "Completed" for a moment.
    virtual bool TranslationsTabShown() { return false; }
    virtual void ShowMessagePanel(const QString & /*text*/) {}
    virtual void HideMessagePanel() {}
    // A language is loaded: the command that unloads it is offered.
    virtual void ShowUnloadLanguageCommand() {}

    // The context-string rules from properties 176..181 and 200.
    void LoadCSRules();
};

} // namespace qv
