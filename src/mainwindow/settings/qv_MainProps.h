#pragma once
// The page-properties panel of the main window: the host with its Conditions and Keywords
// tabs, and the General tab. Made once by the main window and docked into its properties
// tab; every switch writes at once into the current page (there is no OK button).

#include "settings/qv_PageConditions.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QToolButton;

namespace qv {

class DataSet;
class RichViewEdit;
class TfrmMain;
class TfrmMainPropsGeneral;
class TfrmMainPropsHtmlHelp;
class TfrmMainPropsWinHelp;
class VirtualTree;
struct VirtualNode;

class TfrmMainProps : public QWidget {
public:
    TfrmMainProps(TfrmMain &main, TfrmMainPropsGeneral &general, TfrmMainPropsHtmlHelp &html,
                  TfrmMainPropsWinHelp &winhelp, QWidget *parent = nullptr);

    QWidget *pnlHTProps = nullptr, *pnlGeneralParent = nullptr, *pnlHtmlHelpParent = nullptr,
            *pnlWinHelpParent = nullptr;
    QTabWidget *pcProperties = nullptr;
    QWidget *tsPPGeneral = nullptr, *tsPPHtml = nullptr, *tsWinHelp = nullptr, *tsConditions = nullptr,
            *tsKeywords = nullptr;
    // Keywords tab.
    QLabel *labListAllKeywords = nullptr;
    QTableWidget *gridKeywords = nullptr; // the rows of dm.qKTU
    QPushButton *btnAddKeyword = nullptr, *btnDeleteKeyword = nullptr;
    // Conditions tab.
    QGroupBox *grpCon = nullptr;
    QLabel *labStatus1 = nullptr, *labStatus2 = nullptr, *labConThisPage = nullptr, *labListProjectConditions = nullptr,
           *labConNote1 = nullptr, *labConNote2 = nullptr;
    QPushButton *btnRefresh = nullptr;
    QToolButton *btnAdd = nullptr, *btnDelete = nullptr;
    VirtualTree *vtTCon = nullptr, *vtCon = nullptr;
    QMenu *popAdd = nullptr, *popRemove = nullptr;
    QAction *mnuPopAdd = nullptr, *mnuPopAddBelow = nullptr, *mnuPopAddtoAllPages = nullptr, *mnuPopRemove = nullptr,
            *mnuPopRemoveBelow = nullptr, *mnuPopRemoveAll = nullptr;
    // Hidden line buffers of the condition lists.
    QWidget *pnlHidden = nullptr;
    QStringList rvC, rvC2;

    void LoadInternationalStrings();
    void LoadLocalPageProperties(bool isTopic, DataSet &row);
    void LoadKeywords();
    void pcPropertiesChange(int index);
    void pcPropertiesTabClick(int index);
    void EnablePagePropertyControls(bool enabled);
    // While held (an import's page walk, which loads every page and disables the controls
    // for each load), the controls take only the state asked for last, when the hold ends;
    // not while the panel is shown.
    void HoldPagePropertyControls(bool hold);
    void ShowHeadingIsEditable(bool visible);
    void AssignWindowNames();
    void btnAddKeywordClick();
    void btnDeleteKeywordClick();
    // The main window's command that asks for a keyword and adds it to the current topic.
    std::function<void()> AddNewKeyword;
    // The popup tabs: General and Conditions only.
    void ShowTopicOnlyTabs(bool show);

    // Conditions.
    void LoadVConditionsTree();
    void LoadTopicConTree();            // the current popup's list (dm.dsP)
    void LoadV5TopicConTree(DataSet &row);
    void UpdateConditionStatus();
    void RefreshAllPages();
    void AddConditionToAllPages(const QString &name);
    void RemoveConditionFromAllPages(const QString &name);
    void mnuPopAddClick();
    void mnuPopAddBelowClick();
    void mnuPopAddtoAllPagesClick();
    void mnuPopRemoveClick();
    void mnuPopRemoveBelowClick();
    void mnuPopRemoveAllClick();
    void btnAddDropDown();
    void btnDeleteDropDown();
    void vtConChecked(VirtualTree *sender, VirtualNode *node);
    void vtConFocusChanged(VirtualTree *sender, VirtualNode *node, int column);
    bool ConditionsReady = false;
    int LastConditionID = -1;
    QString CurrentConditionName;
    TConditionStatus Status = TConditionStatus::NoConditions;

    // The current page: a topic while the left page control shows the contents.
    bool CurrentIsTopic() const;
    DataSet &CurrentRow() const;

private:
    void BuildConditionsTab();
    void BuildKeywordsTab();
    void FillPageList(const QStringList &lines);
    QString FocusedConditionName() const;
    void SetPageNodeMark(bool topic, int pageId, bool revised);
    void SetRevised(DataSet &row, bool revised);
    // Every node below the focused contents node, in tree order.
    QList<VirtualNode *> NodesBelowFocused() const;
    TfrmMain &m_main;
    TfrmMainPropsGeneral &m_general;
    TfrmMainPropsHtmlHelp &m_html;
    TfrmMainPropsWinHelp &m_winhelp;
    bool m_controlsHeld = false, m_controlsAsked = false, m_controlsEnabled = true;
};

class TfrmMainPropsGeneral : public QWidget {
public:
    explicit TfrmMainPropsGeneral(TfrmMain &main, QWidget *parent = nullptr);

    QWidget *pnlGeneral = nullptr;
    QLabel *labTitle = nullptr, *labPageType = nullptr, *labHelpID = nullptr, *labCS = nullptr,
           *labLastUpdated = nullptr, *imgGhost = nullptr, *labReferenced = nullptr;
    QLineEdit *fldPPTitle = nullptr, *fldPPHelpID = nullptr, *fldPPCS = nullptr, *fldPPLastUpdated = nullptr;
    QToolButton *btnPPTitle = nullptr, *btnPPHelpID = nullptr, *btnPPCS = nullptr;
    QComboBox *fldPPPageType = nullptr;
    QCheckBox *xbxGhost = nullptr, *xbxLock = nullptr, *xbxHtmlHelp = nullptr, *xbxWinHelp = nullptr,
              *xbxWebsiteHelp = nullptr, *xbxPrintableDoc = nullptr, *xbxRtf = nullptr, *xbxPDF = nullptr,
              *xbxPocketPC = nullptr, *xbxWx = nullptr, *xbxDocNoNewPage = nullptr,
              *xbxAutoLinkIgnoreThisPage = nullptr;
    QGroupBox *grpExcludes = nullptr;
    QPushButton *btnCheckAll = nullptr, *btnApplyToChildPages = nullptr, *btnRefresh = nullptr,
                *btnEditOriginal = nullptr;
    bool Loading = false;
    int PendingKey = 0;

    void LoadInternationalStrings();
    void LoadPageRow(bool isTopic, DataSet &row);
    void LoadLocalPageProperties(bool isTopic);
    void fldPPPageTypeSelect(int index);
    void xbxGhostClick();
    void xbxLockClick();
    void ExclusionClick(QCheckBox *box);
    void btnCheckAllClick();
    void xbxDocNoNewPageClick();
    void xbxAutoLinkIgnoreThisPageClick();
    void StorePageFlag(int n, QCheckBox *box, const QString &routine);
    void btnApplyToChildPagesClick();
    void btnRefreshClick();
    void btnEditOriginalClick();
    // HelpID and context string (the change dialogs).
    void fldPPHelpIDButtonClick();
    void fldPPCSButtonClick();
    // Key-downs of the read-only fields: an editing key opens the change; true when it did.
    bool fldPPHelpIDKeyDown(int key, const QString &text);
    bool fldPPCSKeyDown(int key, const QString &text);
    // The title is renamed by the page commands: the contents entry's or the popup's rename.
    void fldPPTitleButtonClick(QChar typed = QChar(), int caret = -1);
    // Edit the Original's start of the second instance (program, arguments); replaceable
    // for tests. The wait that follows ends when the second instance has recorded its project,
    // or after this long.
    std::function<bool(const QString &, const QStringList &)> StartDetached;
    int EditOriginalWaitMs = 10000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool CurrentIsTopic() const;
    DataSet &CurrentRow() const;
    bool Referenced() const;
    // Writes the new name into the page, its Links and KeysTopics rows in one transaction.
    bool StoreNewContextString(bool topic, int pageId, const QString &oldCS, const QString &newCS);
    void ArrangeOptionalRows(bool isTopic);
    bool AutoLinkOffered() const;
    void SetNodeFlags(const std::function<void(struct TPageNodeData &)> &set, bool allViews);
    TfrmMain &m_main;
};

extern TfrmMainProps *frmMainProps;
extern TfrmMainPropsGeneral *frmMainPropsGeneral;
extern TfrmMainPropsHtmlHelp *frmMainPropsHtmlHelp;
extern TfrmMainPropsWinHelp *frmMainPropsWinHelp;
// Set by a tab's loader; cleared for every loaded page.
extern bool BO_PP_GENERAL_LOADED, BO_PP_HTMLHELP_LOADED, BO_PP_WINHELP_LOADED, BO_PP_KEYWORDS_LOADED;

// Makes the panel, docks it into the main window's properties tab and installs it as the
// page store's panel.
void CreatePagePropertiesPanel(TfrmMain &main);
// The Properties tab was brought to the front: its tab in front is filled from the current page
// unless it holds that page already (pcRtfTabClick).
void FillPropertiesTabInFront();

} // namespace qv
