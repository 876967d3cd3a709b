#pragma once
// The main window: menus, tool bars, page controls, trees, page editors, status bar and the
// panels, built in code under the names the rest of the system uses; its creation, first
// showing (command line, unattended compile, first project), shutdown, UI language, the
// read-only notice and the layout services. It is the data modules' host.

#include "common/KxIni.h"
#include "data/qv_DataHost.h"
#include "mainwindow/qv_CommandLine.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_PageLinks.h"
#include "editor/qv_EditorCommands.h"
#include "platform/richtext/RVActions.h"
#include "platform/richtext/RVHyperlinkAction.h"
#include "platform/richtext/RVStyle.h"
#include "pages/qv_IndexLinks.h"
#include "tools/qv_GlobalChanges.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QAction;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDate;
class QFrame;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QRectF;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QsciScintilla;

namespace qv {

class RichViewEdit;
class RVActionSet;
class DataSet;
class Field;
class RVControl;
class Tdm;
class Tdm2;
class VirtualTree;
struct VirtualNode;
struct PageTreeShape;
class TfrmMain;
class TCondition;
class TfrmCompile;
class RVPrint;
class RVControl;
class TfrmFind;
class RVEditorBase;
class TfrmAddTopic;
class TPageCommandLinks;
class TfrmDeleteAll;
enum class DropMode;
enum class RestorePointKind;
enum class TOutputFile;
class RVAddictSpell3;
class TRVThesaurus3;
class TPDFDocument;
class TMainHost;
class TTrPageRegistry;
class TTrListHost;
class TfrmMainTrIndex;
class TfrmMainTrV;
class TfrmMainTrGeneralW;
class TfrmMainTrStrings;
class TTrPageHost;

// Set when the main window starts to close or cannot be built.
extern bool BO_CLOSING;
// The text the read-only notice shows (set by the page loaders).
extern QString NoticeText;
// The one main window.
extern TfrmMain *frmMain;
// Puts back the message box and dialog answers that an unattended run replaced.
// While nobody is there to answer (an unattended compile, the end of a session), every box
// and dialog but the compile dialog is logged and answered Cancel (No, or OK).
void InstallUnattendedAnswers();
void RemoveUnattendedAnswers();
// The text of the last box answered for the unattended run since the previous call, and forgets it.
QString TakeUnattendedMessage();
// A standard icon of the style, made when it is first drawn or measured (a run without a
// person draws none); the style's number as QStyle::StandardPixmap.
QIcon DeferredStandardIcon(int standardPixmap);
// A picture file's icon, read when it is first drawn or measured; a file that is not there
// gives the null icon at once, as reading it would.
QIcon DeferredFileIcon(const QString &file);
// A button's picture from the icon theme (by the button's name, a translation button by its
// twin's), made when first drawn; the style's own picture where the theme has none; null
// when neither has one.
QIcon ButtonIcon(const QString &name);
// The theme's name of that picture, empty when the theme has none of the button's names.
QString ButtonThemeIconName(const QString &name);

// The notice panel: paints the captured frame while a fade runs.
class TFadePanel : public QWidget {
public:
    explicit TFadePanel(QWidget *parent) : QWidget(parent) {}
    QImage Frame; // null: the panel paints its children normally
protected:
    void paintEvent(QPaintEvent *event) override;
};

class TfrmMain : public QMainWindow, public TDataHost {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // ---- settings and state ---------------------------------------------------------
    TIniSettings Settings;           // kxIni
    QString ProgramDir;              // beside the program: marker files, samples, help file
    QStringList Arguments;           // the command line without the program
    bool DiagnosticMode = false;
    bool BO_FormLoaded = false;
    bool DisableResizingCode = false;
    bool Activated = false;          // the first activation has run
    bool BO_SAVE_CANCELLED = false;
    bool BO_RV_MODIFIED = false;
    bool Unattended = false;         // an unattended compile drives this run
    int CloseTopicHintsAfterXseconds = 3;
    int SavedNonscrollHeight = 55;
    QString TranslationSortOrder;
    QString ScreenFontName;
    int ScreenFontCharset = 1;
    QString WindowsUserName;
    QString RecentProjectNames[11];
    QString RecentProjectPaths[11];
    QString FormattingActionsLanguage; // language of the rich-text formatting actions
    QStringList WorkingLists[8];
    TCommandLine CommandLine;
    int UnattendedExitCode = 0;     // 0 while every target compiled
    QStringList UnattendedReport;   // one line per target

    std::unique_ptr<Tdm> DataModule;
    std::unique_ptr<Tdm2> DataModule2;

    // ---- controls -------------------------------------------------------------------
    QMenu *mnuFile = nullptr, *mnuEdit = nullptr, *mnuInsert = nullptr, *mnuFormat = nullptr, *mnuTable = nullptr,
          *mnuProject = nullptr, *mnuTools = nullptr, *mnuTr = nullptr, *mnuHelp = nullptr;
    QMenu *popContents = nullptr, *popNav = nullptr, *popPopup = nullptr, *popIndex = nullptr, *popRV = nullptr,
          *popEdit = nullptr, *popTrT = nullptr, *popTrContents = nullptr, *popTrRv = nullptr, *popTrOrigNS = nullptr,
          *popTrOrig = nullptr, *popTrLanugage = nullptr;
    QToolBar *barMain = nullptr, *barFormatting = nullptr, *barTrFormatting = nullptr;
    QStatusBar *barStatus = nullptr;
    QLabel *labStatus = nullptr, *statusShared = nullptr, *statusEditConflict = nullptr, *statusUnicode = nullptr;
    QTabWidget *pcMain = nullptr, *pcLeft = nullptr, *pcRtf = nullptr, *pcIndexProperties = nullptr,
               *pcTranslations = nullptr, *pcTrContents = nullptr, *pcTrEdit = nullptr;
    QWidget *tsContentsTopics = nullptr, *tsIndexMain = nullptr, *tsTranslations = nullptr, *tsTasks = nullptr,
            *tsC = nullptr, *tsP = nullptr, *tsRvEdit = nullptr, *tsProperties = nullptr, *tsTrHelpText = nullptr,
            *tsTrContents = nullptr, *tsTrPopups = nullptr, *tsTrStrings = nullptr, *tsTopicsThatUseThisKeyword = nullptr,
            *tsIndexHtml = nullptr;
    QSplitter *splitContents = nullptr, *splitScrollNonscroll = nullptr, *splitIndex = nullptr,
              *trMainSplitter = nullptr;
    QWidget *pnlCntLeft = nullptr, *pnlCntRight = nullptr, *pnlRvEdits = nullptr, *pnlRvScrollContainer = nullptr,
            *pnlScrollArea = nullptr, *pnlPopupContainer = nullptr, *pnlHTPropsParent = nullptr, *pnlBottom = nullptr,
            *pnlNoticeHeading = nullptr, *pnlIndexContainer = nullptr, *pnlKeywordsContainer = nullptr,
            *pnlIndexTopics = nullptr, *pnlTranslate = nullptr, *pnlDatePicker = nullptr, *pnlTT = nullptr,
            *pnlTopSpacer = nullptr;
    VirtualTree *vtC = nullptr, *vtP = nullptr, *vtI = nullptr, *vtNav = nullptr, *vtTrT = nullptr, *vtTrP = nullptr,
                *vtTrC = nullptr;
    RichViewEdit *rvScroll = nullptr, *rvNonscroll = nullptr, *rvTrScroll = nullptr, *rvTrNonscroll = nullptr,
                 *rvTrOriginal = nullptr, *rvTrOriginalNonscroll = nullptr;
    QTableWidget *gridTasks = nullptr, *gridIndexTopicsUsed = nullptr, *gridShowAllKeywords = nullptr;
    QCalendarWidget *rxCalendar = nullptr;
    QLineEdit *fldTrLanguageEdit = nullptr, *fldProjectEdit = nullptr;
    QComboBox *cmbS = nullptr, *cmbTrS = nullptr, *cmbTrStatusFilter = nullptr;
    TFadePanel *pnlFade = nullptr;
    QLabel *labTopShadow = nullptr, *labTopWhite = nullptr, *imgEnglishReadOnly = nullptr;
    QTimer *Timer1 = nullptr, *timMultiUser = nullptr, *timerResizeFix = nullptr;
    QAction *RzSpacer30 = nullptr, *N31 = nullptr;

    // Every named control (menus, items, widgets) by its name.
    QObject *Control(const QString &name) const { return m_controls.value(name); }
    const QHash<QString, QObject *> &Controls() const { return m_controls; }
    QString ControlCaption(const QString &name) const;
    QString ControlHintText(const QString &name) const;
    QAction *Action(const QString &name) const;

    // ---- creation and first showing ----------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormResize();
    bool FormCloseQuery();
    void FormDestroy();
    void btnExitClick();
    // A termination signal (a log-out): the window closes as File > Exit closes it, with the
    // open page saved without asking and no box waiting for an answer.
    void EndOnSignal(int signal);
    // Save All: asks about unsaved page edits (Cancel sets BO_SAVE_CANCELLED).
    virtual void btnSaveProjectClick();
    void Timer1Timer();
    void timMultiUserTimer();
    void RecoverFromDatabaseOpenProblem();
    void JvApplication1Exception(QObject *sender, const std::exception &error);
    void JvApplication1Hint();
    void AppMessages(QObject *receiver, QMouseEvent *event);
    // The unattended compile of the command line: the INI file's targets or the switch's one.
    void RunUnattendedCompile();
    // Ends a run without a person whose project did not open: the message line, exit code 3.
    void EndUnattendedRun(const QString &message);
    // Ends the program with the code (an unattended run closes the project first).
    void TerminateApplication() override;
    void Terminate(int exitCode);

    // ---- UI language ------------------------------------------------------------------
    void LoadLanguage(const QString &name, QStringList &list);
    void LoadEnglish();
    void LoadInternationalStrings();
    // The page counts of the Contents and Popups tabs (original and translated) from their trees.
    void RefreshPageCountCaptions();
    int TabPageCount(const QString &tab) const;
    void ReLoadOtherFormsInternationalStrings();

    // ---- notice panel and its fade ------------------------------------------------------
    void ShowNoticePanel();
    void ShowFadingPanel();
    // The read-only notice, which starts to fade a moment later while the window goes on.
    void FlashNoticePanel();
    bool m_fadeStartPending = false;
    void BuildFadeFrames();
    void StartFadeThread();
    void DrawNextFadeFrame();
    void rvScrollKeyUp();
    void StopFadeThread();
    QImage FadeFrames;              // 15 frames side by side; null when none
    int FadeFrameIndex = 0;
    std::atomic<bool> FadeActive{false};
    std::atomic<bool> FadeThreadRunning{false};
    std::atomic<int> FadeInterval{92};
    int FadeFramesDrawn = 0;        // frames put on the panel since the notice was shown

    // ---- layout services --------------------------------------------------------------
    void pcMainTabClick();
    // The help tip of the translations tab (how to add a language) and its link.
    void ShowTranslationsHelpTip();
    void AdvAlertWindow1AnchorClick(const QString &anchor);
    QFrame *AdvAlertWindow1 = nullptr;
    void splitScrollNonscrollResize();
    void timerResizeFixTimer();
    void LoadRightToLeftSettings() override;
    QString TovinsGetKeyboardLayoutName();
    QString TovinsGetKeyboardLocalizedName();
    void ShowLoadingMessage(const QString &) {}

    // ---- data host --------------------------------------------------------------------
    void LoadVContentsTree() override;
    void LoadVPopupsTree() override;
    void LoadVIndexTree() override;
    void ClearPageEditors() override;
    void ShowOpeningViews() override;
    int ContentsNodeCount() override;
    int FocusedContentsPageID() override;
    void HideSplash() override;
    void InitializeMainFileMenu() override;
    QString MakeTempFileName() override;
    void vtCFocusChanged() override;
    void GetNodeWithIDAndMakeCurrent(int pageId) override;
    void SelectFirstContentsNode() override;
    bool IndexTreeHasNodes() override;
    void SelectFirstIndexNodeAndShow() override;

    // ---- page trees and page blobs -----------------------------------------------------
    void LoadVNavTree();
    void LoadVTrContentsTree();
    void LoadVTrPopupsTree();
    int I_LOADING_TREE_KIND = 0;          // the tree the last fill was for
    bool BO_NAV_TREE_LOADED = false;      // the navigation list is filled on demand
    int I_CURRENTLY_LOADED_TOPIC_ID = -1;
    int I_CURRENT_KEYWORD_ID = -1;
    // Loads the topic of a contents node into the editors (null: the first node).
    void LoadTopic(VirtualNode *node, bool fromContents);
    void LoadTopicProperties();
    void SaveV5TopicProperties();
    bool BO_LOADING_TOPIC = false;
    bool BO_TOPIC_DELETED = false;
    int I_DELETED_TOPIC_ID = -1;
    bool BO_PAGE_REFERENCED = false;
    int I_REFERENCED_PROJECT_ID = 0;
    // A notice panel over the editor area by name (made on first use).
    QWidget *NoticePanel(const QString &name, const QString &text = QString());
    // The record's TableID of a node (0 without one).
    int TableIDOf(VirtualTree *tree, VirtualNode *node);
    // The first node in tree order whose record has the ID.
    VirtualNode *GetNodeWithID(VirtualTree *tree, int id);
    // The two scratch streams of the open page.
    TPageStreams PageStreams;
    QByteArray &PlainPageStream = PageStreams.PlainPageStream;
    QByteArray &CompressedPageStream = PageStreams.CompressedPageStream;
    QByteArray CompressStream(const QByteArray &source) { return qv::CompressStream(source); }
    QByteArray UnCompressStream(const QByteArray &source) { return qv::UnCompressStream(source); }
    void CompressStreamVar(const QByteArray &source, QByteArray &dest) { qv::CompressStreamVar(source, dest); }
    void UnCompressStreamVar(const QByteArray &source, QByteArray &dest) { qv::UnCompressStreamVar(source, dest); }
    void CompressStreamV6() { qv::CompressStreamV6(PageStreams); }
    void UnCompressStreamV6(PageBlobState *state = nullptr) { qv::UnCompressStreamV6(PageStreams, state); }

    // ---- project commands: new, open, recent list, save as, rename, title, compact, delete,
    // the program settings dialog ----
    QLineEdit *fldFilenameEdit = nullptr, *fldHelpTitleEdit = nullptr; // hidden project fields
    void BuildProjectCommands();          // recent items, hidden fields, menu connections
    void ShowProjectFields();             // the hidden fields show fldProject/fldFilename/fldHelpTitle
    void mnuFileNewProjectClick();
    void btnOpenProjectClick();
    void mnuFileRecent1Click(QObject *sender);
    void MoveProjectNameToTopOfMRU(const QString &name, const QString &folder);
    void SaveRecentProjectList();
    void mnuSaveProjectAsClick();
    void mnuRenameProjectClick();
    void mnuSetProjectTitleClick();
    void fldFilenameChange(const QString &text);   // typed by the author
    void fldHelpTitleChange(const QString &text);  // typed by the author
    void mnuCompactClick();
    void mnuDeleteProjectClick();
    void mnuProjectSettingsClick();
    void mnuPopSetProjectBackgroundColorsClick();
    // The project file of a recent slot (folder + "/" + name + ".mdb"); empty for an empty slot.
    QString RecentProjectFile(int slot) const;
    // Opens slot 0's project again after a failed open; the recovery dialog when that fails.
    // The project that was open before a failed open; slot 0 of the recent list when none was.
    void ReopenPreviousProject(const QString &previousFile = QString());
    // Step 9 of Open Project: the last page worked on, then the first index entry.
    void ReselectPagesAfterOpen();
    // The open project's file (the settings' IDE/LastProject, else the data module's).
    QString CurrentProjectFileName() const;
    // Opens the settings dialog; true when it closed with OK.
    bool RunSettingsDialog(bool onBackgroundColors);
    // The step of Compact and Repair that puts the compacted copy in the original's place
    // (tests stop it or make it fail); empty: ReplaceFileAtomically.
    std::function<bool(const QString &from, const QString &to)> CompactReplace;
    // ---- page saving, selection protocol and popups --------------------------------------
    // Flags of the page protocol (see the page store's files for their meanings).
    bool BO_SAVING = false;             // a page's text is being written
    bool BO_SAVE_RUNNING = false;       // Save All or a page save runs
    bool BO_TOPIC_LEAVE_OK = false;     // the contents tree may move its focus
    bool BO_POPUP_LEAVE_OK = false;     // the popups list may move its focus
    bool BO_LEFT_TAB_SWITCHING = false; // pcLeft is changing its tab
    bool BO_LOADING_POPUP = false;
    bool BO_IMPORTING = false;
    bool BO_ADDING_TOPIC = false;
    bool BO_TR_RV_MODIFIED = false;
    bool BO_PAGE_UNREADABLE = false;    // a blob of the open page could not be read
    int I_CURRENT_POPUP_ID = -1;
    bool &BO_SAVE_WITHOUT_ASKING = SaveAllWithoutAsking;
    bool &BO_RESEQUENCING = Resequencing;
    bool &BO_VTC_READY = ContentsTreeReady;
    int &I_RESTORE_POINT_COUNT = RestorePointsKept;
    RichViewEdit *ActiveEditor = nullptr;  // the page editor that last received the focus
    // The neighbours page storage calls (defaults until they are wired; tests put doubles).
    TPageEditorLink &PageEditorLink() { return *m_pageEditorLink; }
    TPagePropsPanel &PagePropsPanel() { return *m_pagePropsPanel; }
    TTranslationPages &TranslationPages() { return *m_translationPages; }
    void SetPageEditorLink(std::unique_ptr<TPageEditorLink> link);
    void SetPagePropsPanel(std::unique_ptr<TPagePropsPanel> panel);
    void SetTranslationPages(std::unique_ptr<TTranslationPages> pages);
    // What the outputs, translation, import and project-tool classes use of this window.
    TMainHost &Host();
    // The tick count that stamps restore points (replaceable for tests).
    std::function<uint32_t()> RestorePointTicks;
    // The restore point a page save writes of the stored text first (when the project keeps
    // any); a failure is logged and the save goes on.
    void SavePageRestorePoint(const QString &dataPath, RestorePointKind kind, int id, const QByteArray &scrolling,
                              const QByteArray &nonscrolling = {});

    // The restore-point dialog over a page's two editors; true when a restore point was put
    // into them (both marked modified).
    bool RunRestorePointDialog(const QString &folder, bool popup, const QString &title, int count, RichViewEdit *nonscroll,
                               RichViewEdit *scroll);
    // Save All (the Save button saves without asking; every other sender lets pages ask).
    void btnSaveProjectClick(QObject *sender);
    // False when this run was cancelled or could not store a page (BO_SAVE_CANCELLED tells
    // the same of the last run): a command that saves first goes on only after true.
    bool SaveAll(QObject *sender);
    // What the last Save All could not store, as its box says it ("This page could not be
    // saved: ..."); empty when everything was stored or the author cancelled. A command that
    // copies the project reads it to tell why it stopped.
    QString LastSaveFailure;
    // Set by such a command around its Save All: the failure is told once, in its own box,
    // instead of in Save All's box first.
    bool SaveFailureToldByCaller = false;
    // Save All before a command that closes the project (open another, new, compact): false
    // when something could not be stored (Save All's box said what) or the author cancelled,
    // and the command stops, so that the edits stay in the window instead of being dropped
    // with the project.
    virtual bool SavedBeforeClosing();
    // Save All's write of the project's row and the translation's (qv_Main_SharedUse.cpp):
    // only the settings this author changed, merged with what others stored meanwhile;
    // false (the author told) when a row could not be written.
    bool SaveProjectRows();
    // Shared use: the status bar follows the data module's fields, and the timer its switch.
    void SharedStatusChanged() override;
    // The page loaders' lock test: whether this author may edit the page shown; when not,
    // Clear All Locks is offered and the notice says who holds it.
    bool TakePageLock(bool isTopic);
    void actSaveExecute();
    // The page savers; false when the author chose Cancel or the page could not be stored.
    bool SaveV5TopicHelpText(bool noConfirm);
    bool SaveTopicHelpText(bool noConfirm);
    bool SavePopupHelpText(bool noConfirm);
    bool SaveTrTopicHelpText(bool noConfirm);
    bool SaveTrPopupHelpText(bool noConfirm);
    // The editors' change handler: unsaved edits unless the editor is read-only.
    void rvScrollChange(RichViewEdit *editor = nullptr);
    void rvPreSaverControlAction(RVControlAction action, int itemNo, RVControl *control);
    // Page property documents of the page rows.
    void LoadPageProperties(DataSet &ds);
    void LoadPageProperties2(DataSet &ds);
    void LoadCompilingPageProperties(DataSet &ds);
    void LoadTranslationPageProperties(DataSet &ds);
    void SaveTopicProperties();
    void SavePopupProperties();
    void ForcePagePropertiesToBeSaved();
    void ApplyProjectBackgroundColors();
    // The selection protocol of the contents tree and the popups list.
    void vtCChange(VirtualTree *sender, VirtualNode *node);
    void vtCFocusChanging(VirtualTree *sender, VirtualNode *oldNode, VirtualNode *newNode, int oldColumn,
                          int newColumn, bool &allowed);
    void vtCFocusChanged(VirtualTree *sender, VirtualNode *node, int column);
    void vtPChange(VirtualTree *sender, VirtualNode *node);
    void vtPFocusChanging(VirtualTree *sender, VirtualNode *oldNode, VirtualNode *newNode, int oldColumn,
                          int newColumn, bool &allowed);
    void vtPFocusChanged(VirtualTree *sender, VirtualNode *node, int column);
    // The Contents/Popups tab change; refused only when the author cancels a save question.
    void pcLeftChanging(int newIndex, bool &allowChange);
    // Changes pcLeft's tab as the author's click does.
    bool ChangeLeftTab(QWidget *page);
    // The topics' layout of the editors: the non-scrolling region back at its height.
    void ShowNonscrollRegion();
    // The popups' layout: no non-scrolling region; its height is kept for the topics.
    void HideNonscrollRegion();
    // Shows a page list (tsC or tsP) with the editors and the property tabs laid out for its
    // pages, without the tab's change handler (no save, no load): for the commands that have
    // saved already and load the page they want themselves.
    void ShowPageListLayout(QWidget *page);
    bool GetNodeWithIDAndMakeCurrent(VirtualTree *tree, int id);
    bool SynchTopicsWithCurrentContentsEntry();
    bool SynchPopupsWithCurrentPopupEntry();
    bool SynchTrTopicsWithCurrentTrContentsEntry();
    bool SynchTrPopupsWithCurrentTrPopupsEntry();
    bool SynchKeysWithCurrentIndexEntry();
    bool BO_VTTR_READY = false;
    // Restore to an earlier point (both menu items).
    void mnuPopRestoretoanearlierPointClick();

    // ---- index tree and keywords --------------------------------------------------------
    int I_INDEX_SEQUENCE = 0;       // the order number the renumbering walk wrote last
    bool BO_VTI_READY = false;      // the index tree's handlers are wired
    // The keyword dialogs (default: Cancel until they are wired; tests put doubles).
    TIndexDialogs &IndexDialogs() { return *m_indexDialogs; }
    void SetIndexDialogs(std::unique_ptr<TIndexDialogs> dialogs);
    void ConnectIndexTree();
    void btnIndexAddClick();
    void btnIndexDeleteClick();
    void btnIndexMoveUpClick();
    void btnIndexMoveDownClick();
    void btnIndexMoveLeftClick();
    void btnIndexMoveRightClick();
    void vtIDragDrop(VirtualTree *sender, VirtualTree *source, const QMimeData *data, const QPoint &point,
                     DragEffect &effect, DropMode mode);
    void btnIndexSortAscendingClick();
    void SortIndexTree(bool silent);
    void IndexTreeCallBack(VirtualTree *sender, VirtualNode *node);
    // Writes Keys.Sequence 1, 2, 3 ... in full tree order.
    void RenumberIndex();
    void ReparentIndexNode(VirtualNode *node, const QString &titleLabel);
    void btnEditKeywordClick();
    void mnuPopAddKeywordClick();
    void AddNewKeyword();
    // Adds the keyword (when new) and its page row, unless the page has it already.
    void AddKeywordForPage(const QString &keyword, const QString &title, const QString &contextString);
    void btnIndexHideTopicsClick();
    void btnIndexShowTopicsClick();
    void ElPopupButton2Click();
    void btnIndexShowAllKeysClick();
    void vtIFocusChanged(VirtualTree *sender, VirtualNode *node, int column);
    void vtIChange(VirtualTree *sender, VirtualNode *node);
    void vtIDblClick();
    std::unique_ptr<TIndexDialogs> m_indexDialogs = std::make_unique<TIndexDialogs>();

    // ---- navigation list and moving between pages ------------------------------------------
    bool BO_NAV_SELECTING = false;  // the navigation list is making its page current
    void ConnectNavigation();
    // The navigation list in place of the contents tree (and back).
    void ShowNavigationView(bool show);
    bool NavigationViewShown() const { return m_navigationShown; }
    void btnNavViewClick();
    void btnContentsTreeViewClick();
    void vtNavFocusChanging(VirtualTree *sender, VirtualNode *oldNode, VirtualNode *newNode, int oldColumn,
                            int newColumn, bool &allowed);
    void vtNavFocusChanged(VirtualTree *sender, VirtualNode *node, int column);
    void MoveToNeighbour(bool forward);
    void mnuNextClick();
    void mnuPreviousClick();
    void mnuGoToTopicNumberClick();
    void TogglebetweenHelpTextandTopicList1Click();
    void mnuRefreshAllPagesClick();
    bool m_navigationShown = false;

    // ---- page views: icons, colours, sorting, search, the navigation CSV ----------------
    bool BO_SORT_BY_STATUS_IMAGE = false; // the help-ID column sorts by status number
    bool BO_SHOW_STATUS_IMAGES = true;    // project property 211 is not "No"
    void ConnectTreeViews();
    // A left click on a header: sort by that column, ascending first, then toggling.
    void HeaderClickSort(VirtualTree *tree, const HeaderClickInfo &info, bool scrollToFocused);
    // "HelpID,Title,ContextString" and one line per row of the navigation list.
    QString NavigationCsv();
    void munPopNavSaveNavigationTreeasClick();

    // ---- status images of pages -------------------------------------------------------
    // 1 for "popStatusImage01" ... 20 for "...20"; 0 for another name.
    static int StatusNumberOfItem(const QString &itemName);
    void popStatusImage01Click(int status);
    void popPStatusImage01Click(int status);
    void SetPageStatus(bool popup, int status);
    void SortListBy(VirtualTree *tree, int column, bool byStatus);
    void popNavSortByStatusImageClick();
    void popNavSortByHelpIDClick();
    void popNavSortByTitleClick();
    void popNavSortByContextStringClick();
    void popPSortByStatusImageClick();
    void popPSortByHelpIDClick();
    void popPSortByTitleClick();
    void popPSortByContextStringClick();

    // ---- page views, more: context menu of the contents tree, printing, status-image list ----
    bool BO_SNAPSHOT_HINTS = false;       // the hover panel over the contents tree is on
    void ConnectContentsMenu();
    void popContentsPopup();
    void mnuPopEnableSnapShotInformationClick();
    void mnuShowStatusImagesClick();
    void popContentsExpandClick();
    void popContentsCollapseClick();
    void popContentsEditClick();
    // Prints a view through the print dialog; false when cancelled or failed.
    bool PrintView(VirtualTree *tree);
    // Reads properties 210-212 and the list file into imgStatusImages and the status menus.
    void LoadStatusImages() override;
    void mnuStatusImagesClick();
    QList<QIcon> imgStatusImages;
    QStringList StatusImageCaptions; // caption of status n at n-1, empty when not shown
    // The menu items "popStatusImage01".. and "popPStatusImage01".., made on first load.
    void MakeStatusMenus();
    // The views' icons by number (imgCustom 1-56).
    void LoadCustomImages();
    QList<QIcon> imgCustom;

    // ---- contents hover panel ---------------------------------------------------------------
    bool BO_HINT_HIDE_REQUEST = false;
    int HintMouseX = -1, HintMouseY = -1;
    QRect HintNodeRect;
    int &I_HINT_SECONDS = CloseTopicHintsAfterXseconds; // the panel stays open this long
    QTimer *timerVTCHints = nullptr, *timHint = nullptr;
    // The waits run as timers: 75 checks 20 ms apart for a still mouse, then 200 ms passes
    // while the panel is open; the mouse position in vtC comes from the cursor (tests set it).
    QTimer *timHintStill = nullptr, *timHintOpen = nullptr;
    int HintStillPasses = 0, HintOpenPassesLeft = 0;
    std::function<QPoint()> HintCursorPos;
    QLabel *labTTHelpID = nullptr, *labTTContextString = nullptr, *labTTModified = nullptr, *labTTTitle = nullptr,
           *labTTStatusCaption = nullptr, *labTTReferenced = nullptr;
    QWidget *pnlTTx = nullptr, *pnlSP_Status = nullptr, *pnlSP_Ref = nullptr;
    void ConnectHoverPanel();
    void vtCHotChange();
    void vtCMouseMove(const QPoint &pos);
    void timerVTCHintsTimer();
    void timHintTimer();
    void HideHintPanel();
    // Fills pnlTT for a node and gives its height (73, 91 or 109).
    int FillHintPanel(VirtualNode *node);

    // ---- page commands, more: renaming popups, merge entries, editable headings, cascades ----
    void popPopupEditTitleClick(QObject *sender = nullptr);
    void mnuInsertMergeClick(QObject *sender = nullptr);
    void btnMakeHeadingEditableClick(QObject *sender = nullptr);
    void IterateContentsTreeAndCascadeProperties(VirtualTree *sender, VirtualNode *node, void *data, bool &abort);
    // The panel's "apply to child pages": the walk over the focused heading's descendants.
    void CascadePropertiesToChildPages();
    void mnuResetHelpIDsClick(QObject *sender = nullptr);

    // Opens the program's help file ("Quorvane.chm" beside the program) at a context
    // number; a missing file or viewer is told (logged in an unattended run).
    bool ShowProgramHelp(int helpContext);

    // Writes a picture of the window (the screenshot hook of the environment).
    bool SaveScreenshot(const QString &file);

    // ---- compile and output commands, printing, tasks, imports, utilities, log sender ----
    bool BO_COMPILE_AGAIN = false;   // "Compile again!" runs
    // The cover switches and the page count of printed documents are the program-wide
    // BO_DOC_FRONT_COVER, BO_DOC_BACK_COVER and I_DOC_PAGE_COUNT (editor/qv_EditorSwitches.h).
    int I_PDF_PAGE_WIDTH = 0, I_PDF_PAGE_HEIGHT = 0;
    // Told of each compile dialog once it exists, before the last choice is selected.
    std::function<void(TfrmCompile &)> OnCompileDialogCreated;
    void ConnectProjectToolCommands(); // wires the handlers below into the menus and buttons
    void btnCompileClick();
    // What every compile does before the dialog is made, from the window or unattended: the
    // AutoLink defaults stored once, the contents rows read afresh in tree order.
    void PrepareCompile();
    void mnuCompileAgainClick();
    void mnuHtmlHelpCompilerOptionsClick();
    void mnuProjectCompilerOptionsClick();
    void mnuWebsiteOptionsClick();
    void mnuDocClick();
    void mnuPDFOptionsClick();
    void mnuPocketPCOptionsClick();
    void mnuProjectClick();
    void btnDisplayCompiledHelpFileClick();
    void mnuDisplayCHMClick();
    void mnuDisplayHLPClick();
    void mnuDisplayWebHelpClick();
    void mnuDisplayRTFClick();
    void mnuDisplayPDFClick();
    void mnuDisplayPocketPCHelpClick();
    void mnuDisplaywxWidgetsHelpClick();
    void mnuTrDisplayPocketPCHelpClick();
    void mnuTrDisplaywxWidgetsHelpClick();
    void btnViewErrorLogClick();
    void mnuViewHtmlHelpErrorLogClick();
    void mnuViewWinHelpErrorLogClick();
    void mnuHelpContentsClick();
    void mnuHelpSearchClick();
    int WinExecAndNoWaiting(const QString &commandLine, int showCommand);
    // Printing and the printable document.
    void mnuFilePrintPagePreviewClick();
    void mnuFilePrintPageClick();
    void PrintCurrentPage(bool preview);
    void mnuDisplayPrintableDocClick();
    // The printable document of an output with the header and footer of a row's fields.
    void ShowPrintableDocument(TOutputFile output, DataSet &bands, const char16_t *headerField, const char16_t *footerField,
                               const char *headerCode, const char *footerCode, const QString &routine);
    std::function<void(RVPrint &print)> PrintableDocPreview; // tests replace the preview
    // The page pre-paint of RVPrint1, for every page printed or previewed: the page number.
    void RVPrint1PagePrepaint(RVPrint &sender, int pageNo, QPainter &painter, bool preview, const QRectF &pageRect,
                              const QRectF &printRect);
    // RVPrint1 anew, its pages numbered by RVPrint1PagePrepaint.
    RVPrint &NewRVPrint1();
    int GetPDFPageWidth(int pageSize, int orientation);
    std::unique_ptr<RVPrint> RVPrint1;
    // Task list.
    void LoadTasksGrid();
    void btnAddTaskClick();
    // Next and Previous on the Tasks tab: the neighbouring task row, in the grid and its dataset.
    void MoveTaskRow(bool forward);
    void btnDeleteTaskClick();
    void btnTaskPri1Click(QObject *sender);
    void gridTasksColEnter(int column);
    void gridTasksMouseDown();
    void rxCalendarClick(const QDate &date);
    void btnCalOkClick();
    void btnCalCancelClick();
    QPushButton *btnCalOk = nullptr, *btnCalCancel = nullptr;
    // Imports and referenced projects.
    void mnuImportWinHelpClick();
    void mnuImportCHMHtmlHelpProjectClick();
    void mnuImportHtmlFilesClick();
    void mnuImportMSOfficeDocumentsClick();
    void mnuImportPagesfromotherProjectsClick();
    void mnuHMFilesClick();
    void mnuProjectRegisterClick();
    void mnuPopAddaTopicfromanotherProjectClick();
    void ImportHtmlFile(bool add, const QString &fileName, const QString &title);
    void InitialiseReferencedProjects() override;
    QStringList ImportList2; // the HTML files import's "file=context string"
    // Project utilities.
    void mnuBackupRestoreProjectClick();
    void BackupProjectNow(const QString &reason);
    void mnuClearAllLocksClick();
    void mnuCleartheWindowsHtmlHelpRememberedSettingsClick();
    void mnuTemplatesClick();
    void LoadControls();
    void mnuDumpPropertiesFieldsClick();
    void mnuAboutClick();
    void mnuSendDiagnosticLogtoSupportClick();
    // ---- page editor: active editor, edit commands, conditional text, expandable paragraphs
    RichViewEdit *ActiveTrEditor = nullptr; // the translation editor used last
    bool PageSaveInProgress = false;        // the page text is being saved
    int I_CONDITION_ID = 0;                 // the open Begin IF; 0 when none
    RVAControlPanel RVAControlPanel1;
    RVRuler *RVRuler1 = nullptr;
    std::unique_ptr<RVActionInsertTable> rvActionInsertTable1;
    // The formatting, list, table, clipboard and undo actions the menus and tool bars are
    // bound to, and the editor they work on.
    RVActionSet *rvActions = nullptr;
    void BuildRichTextActions();
    RichViewEdit *RichTextActionTarget() const;
    TfrmFind *frmFind = nullptr;
    // The hidden templates the embedded objects take their handlers and looks from.
    QWidget *pnlHidden = nullptr;
    std::unique_ptr<RVControl> hsTemplate, tagTemplate, ExpandableParaTemplate, btnBookmarkTemplate;
    QImage imgConditionInclude, imgConditionExclude;
    // Until their own changes land: the horizontal line dialog, the spell checker of the
    // all-popups run and the hot image's end-dock handler.
    THorizontalLineDialogHook ShowHorizontalLineDialog;
    TSpellCheckerHook *PopupSpellChecker = nullptr;
    std::function<void(RVControl *image, RVEditorBase &target)> HotImageEndDock;
    void BuildEditorParts();
    // The editor the Format and Insert commands work on: ActiveEditor on the contents page,
    // ActiveTrEditor on the translations page, else none.
    RichViewEdit *WorkingEditor() const;
    void RvScrollEnter(RichViewEdit *sender);
    void rvScrollClick();
    // The editors' change handler; the test and the mark are always the scrolling region's.
    void rvScrollControlResized(RVEditorBase &editor, int itemNo, RVControl *control);
    void mnuPCutClick();
    void mnuPCopyClick();
    void mnuPPasteClick();
    void mnuPSelectAllClick();
    void mnuEditClick();
    void btnRvFindClick();
    void btnReplaceClick();
    void btnFindNextClick() {}
    void mnuConvertToUnicodeClick();
    // The conversion itself; a read-only page of the contents page is left as it is (and,
    // from the menu, the author told why): marking it changed would have it saved.
    void ConvertToUnicodeUnlessReadOnly(bool fromMenu);
    void mnuFormatClick();
    void mnuFormatLineClick();
    void mnuClearProtectionSettingsClick();
    void mnuTableInsertTableClick();
    void AllPopups1Click();
    void Showcharactercodes1Click();
    void Showstyleinfo1Click();
    void mnuConditionsClick();
    void mnuInsertConditionBeginIfClick();
    // Inserts a Begin IF or END IF marker at the caret and makes openCondition the open one
    // (0: none), joined to the marker's undo step.
    void InsertConditionMarker(RichViewEdit *target, std::unique_ptr<TCondition> marker, int openCondition);
    void mnuInsertConditionEndIfClick();
    void mnuInsertClick();
    void mnuExpandableParagraphClick();
    void ExpandableParaTemplateDblClick() {}
    // ---- page commands: adding, moving, deleting, converting and editing entries ----------
    void btnContentsAddClick(QObject *sender);
    void btnAddPopupClick(QObject *sender);
    void mnuAddTopicHeadingClick(QObject *sender);
    // Renumber 10000, 20000, ... in tree order: the top level, or the level of a node.
    void SequenceContentsRootNodes();
    void ResequenceContentsCurrentLevel(VirtualNode *node);
    // The one add-page dialog, made on first use.
    TfrmAddTopic &AddTopicDialog();
    // Makes the open page's text styles Unicode (stands in for the editor's conversion).
    std::function<void()> ConvertPageToUnicode;
    void mnuEditDeleteTopicClick(QObject *sender);
    void btnDeletePopupClick(QObject *sender);
    void mnuDeleteMultiplePagesClick(QObject *sender);
    // Link removal and the delete-several-pages dialog (a default until they are wired).
    TPageCommandLinks &PageCommandLinks();
    void SetPageCommandLinks(std::shared_ptr<TPageCommandLinks> links) { m_pageCommandLinks = std::move(links); }
    // Called between the steps of a page command's transaction (tests force failures).
    std::function<void(const QString &step)> PageCommandStep;
    void btnContentsMoveUpClick(QObject *sender);
    void btnContentsMoveDownClick(QObject *sender);
    void btnContentsMoveLeftClick(QObject *sender);
    void btnContentsMoveRightClick(QObject *sender);
    // A drop of the focused entry onto target (above, on or below it).
    void vtCDragDrop(VirtualTree *sender, VirtualNode *target, DropMode mode);
    void mnuCheckforCircularReferencesClick(QObject *sender);
    // The moved entry's ParentID and its level's Sequence after a move.
    void FinishContentsMove(VirtualNode *node);
    // Wires the contents tree's drop to the page commands.
    void ConnectPageCommands();
    void btnTopicToPopupClick(QObject *sender);
    void btnPopupToTopicClick(QObject *sender);
    void popPConvertAllPopupsToTopicsClick(QObject *sender);
    // Renames the focused contents entry (typed: the key that started the edit, or none).
    void EditContentsTitle(QChar typed = QChar(), int caret = -1);
    // ---- control actions, OLE objects and images in pages ---------------------------------
    bool BO_PAGE_CHANGED_ON_LOAD = false;   // a picture of the loaded page changed on disk
    QStringList PageImageNames;             // image file names of the page in the editors
    QStringList ImportedImageNames;         // image file names an HTML import met, in order
    QStringList mBookmarks;                 // bookmark names an HTML import met
    bool PastedImagesSaved = false;
    RVControl *CurrentOleContainer = nullptr;
    QImage Image1;                          // the conversions' scratch picture
    bool Image1Transparent = false;
    int pnlImageBackColor = 0xFFFFFF;       // colour number behind Image1
    // Handlers that controls are attached to by name, filled by the commands that own them
    // ("tagTemplateDblClick", "btnBookmarkTemplateDblClick").
    QHash<QString, std::function<void(RVEditorBase &editor, int itemNo, RVControl *control)>> NamedControlHandlers;
    void BuildImageParts();
    void rvScrollControlAction(RichViewEdit *editor, RVControlAction action, int itemNo, RVControl *control);
    void rvGenericControlAction(RVControlAction action, int itemNo, RVControl *control);
    // The anchor footnote of the RTF export; false leaves the editor's output.
    bool rvScrollSaveComponentToFile(RichViewEdit *editor, const QString &path, QString &outText, int saveFormat,
                                     RVControl *control);
    void mnuPasteasOLEContainerClick();
    void OleContainerActivate(RVControl *container);
    void OleContainerDeactivate(RVControl *container);
    void OleContainerResize(RVControl *container);
    void CloseCurrentOleContainer();
    void mnuInsertImageClick();
    void LoadAndAssignImage(const QString &fileName, RVControl *image);
    // The same with the caller's log line and the editor whose colour the background takes.
    void LoadAndAssignImage(const QString &fileName, RVControl *image, const QString &logLine, RichViewEdit *colorSource);
    QString CopyImageToTheImagesDir(const QString &fileName, const QByteArray &data, const QByteArray &format);
    void SaveAllUnknownImages(RVEditorBase &scope, RichViewEdit &editor);
    void SaveAllImportedImages2();
    void EnumerateImages(RVEditorBase &scope);
    void ConvertImportedLinks(const QString &importFolder);
    // The link items of an editor whose tags are addresses or file names as another program
    // wrote them get rows of Links (by the HTML import's rules) and those rows' IDs as tags.
    void ConvertLinkTags(RichViewEdit &editor, const QString &importFolder, const QString &current);
    void ConvertImage1BitmapToPNG(const QString &fileName);
    void ConvertPNGToImage1Bitmap(const QString &fileName);
    void ConvertImage1BitmapToJpg(const QString &fileName);
    void ConvertJpgToImage1Bitmap(const QString &fileName);
    void ConvertImage1BitmapToGif(const QString &fileName);
    void ConvertGifToImage1Bitmap(const QString &fileName);
    void LoadFileIntoImage1(const QString &fileName); // by the file's extension
    void LoadResizeAndSave(const QString &source, const QString &target, int width, int height);
    void LoadResizedImage(const QString &fileName, RVControl *image);
    void hsTemplateClick(RVControl *image);
    void hsTemplateOrigClick(RVControl *image);
    void hsTemplateEndDock(RVControl *image);
    void hsTemplateDblClick(RVControl *image);
    void UpdateImagesTable(const QString &pageKey);
    void mnuImagesReportClick();
    // The images folder of the page in the editors (a referenced project's own "Images").
    QString PageImagesFolder();

    // ---- links, anchors, following links, the link analyzer and window names ----------------
    bool LinkDialogConfirmed = false;   // set by the link dialog's OK
    QString ChosenAnchorName;           // the anchor submenu's last choice
    std::unique_ptr<RVActionInsertHyperlink> rvActionInsertHyperlink1;
    void BuildLinkCommands();
    int LinkFontColor() const;          // Preferences/LinkFontColor, default pure blue
    // The referenced or locked warning of a read-only page.
    void ShowReadOnlyPageWarning();
    // True, after the referenced or locked warning, when the command would change a page of
    // the contents page whose editor is read-only; the command then asks nothing and stops.
    bool RefusesReadOnlyPage(RichViewEdit *editor);
    // The current page's context string (contents, popups or translation page).
    QString CurrentPageContextString();
    void mnuInsertLinkClick();
    void EditLink(bool insertNew, QString &text, QString &target, bool &proceed);
    void mnuPopCreateLinkSubClick();
    void mnuPopLinkAnchor0Click(QAction *sender);
    void CreateAnchorLink(bool insertNew, QString &text, QString &target, bool &proceed);
    void mnuEditUnlinkClick();
    void DeleteCurrentLink();
    void mnuPopTrDeleteLinkClick();
    bool SelectLinkUnderCaret(RichViewEdit &editor);
    void RenameAnchorInLinks(const QString &oldText, const QString &newText);
    void SyncTopicDatasetToTree();
    // Removing the links to a page that is being deleted: raises on failure, so the
    // deleting command's transaction takes everything back.
    int DeleteAllLinks(const QString &contextString);
    // Following links and the navigation history.
    bool LiveLinkMode = false;
    std::function<bool()> CtrlKeyHeld;  // the Ctrl key test (tests hold it down)
    QMenu *popLinkNavBack = nullptr, *popLinkNavForward = nullptr;
    QAction *mnuPopNavBack[20] = {};
    int NavBackGlyph = 101, NavForwardGlyph = 103, LiveLinksGlyph = 98;
    void rvScrollRVDblClick(RichViewEdit *sender);
    // clicked: a Ctrl+click on the link (rvScrollJump), which leaves the contents view as it
    // is and records no popup in the history.
    void FollowLink(bool clicked = false);
    void rvScrollJump(RVEditorBase &editor, int itemNo);
    void rvScrollMouseMove(RVEditorBase *editor, int itemNo);
    QString rvScrollURLNeeded(const QString &tag);
    void LiveLinkTo(const QString &target);
    void ResetNavigationHistory() override;
    void btnLiveLinksClick();
    void mnuPopNavBack0Click(QAction *sender);
    // Anchors.
    void mnuInsertBookmarkClick();
    void btnBookmarkTemplateDblClick(RVEditorBase &editor, int itemNo, RVControl *anchor);
    std::unique_ptr<RVControl> MakeAnchorObject(const QString &hint, const QString &caption) const;
    // The link analyzer.
    void mnuLinkAnalyzerClick();
    void mnuTrLinkAnalyzerClick();
    void RunLinkAnalyzer(bool translation);
    RichViewEdit *rvLog = nullptr, *rvGeneric = nullptr;
    QString LastLinkAnalysisFile;       // the report the last run saved
    // Shows the report (the print preview; tests replace it).
    std::function<void(RichViewEdit &report)> ShowLinkAnalysisPreview;
    // Deal with Duplicated Text (translation/qv_Main_TrDuplicated.cpp).
    void ConnectTrDuplicatedText();
    void mnuTrDealwithDuplicatedTextClick();
    QString LastDuplicatedTextReport;                                   // the report the last run saved
    std::function<void(RichViewEdit &report)> ShowDuplicatedTextPreview; // tests replace the preview
    std::function<void(const char *routine)> DuplicatedTextFailHook;     // tests make a routine fail
    // Backup/Restore Project's dialog (tools/qv_Main_Backups.cpp).
    void ConnectBackups();
    // Delete Multiple Pages (tools/qv_Main_DeleteAll.cpp): the window made with the main
    // window and the deletion of the ticked pages of the contents tree or the popups list.
    void ConnectDeleteAll();
    void ShowDeleteAllWindow();
    VirtualTree *DeleteAllTarget() const;
    void DeleteAllCheckBoxes(bool on);
    void CheckAllPages(bool on);
    void CheckCurrentBranch(bool on);
    void DeleteCheckedPages();
    TfrmDeleteAll *frmDeleteAll = nullptr; // a child of the window
    std::function<void(int pageId)> DeleteAllFailHook; // tests make one page's deletion fail
    // Save Translation to a New Project (translation/qv_Main_TrNewProject.cpp).
    void mnuTrSaveTranslationtoaNewProjectClick();
    std::function<void(const QString &table)> TrNewProjectFailHook; // tests make a table's step fail
    // Window names and the AutoLink defaults.
    QComboBox *fldIndexWindow = nullptr;
    void LoadWindowNames() override;
    void AutoLinkAddDefaultProperties();
    void mnuAutoLinkSettingsClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void BuildControls();
    void BuildMenus();
    void BuildToolBars();
    void BuildStatusBar();
    void BuildTabPages();
    void BuildRemainingTableControls();
    void Register(QObject *object, const QString &name);
    QMenu *MenuFor(const QString &name, QMenu *container);
    QWidget *AddTab(QTabWidget *tabs, const QString &name, const QString &caption);
    void SetCaption(QObject *control, const QString &text);
    void SetPlacementFromSettings();
    void CreateDataModules();
    void SplashTick();
    void LoadTopicIntoEditors(int pageId);
    void LoadPopupIntoEditors(int popupId);
    // Loads one region's blob; true when it is damaged (the editor is left empty).
    bool LoadPageBlob(RichViewEdit *editor, const QByteArray &blob);
    void FadeWorker();
    void WriteUnattendedLine(const QString &line);

    // Page storage: wiring, one region's write, the save question.
    void ConnectPageStore();
    void WritePageRegion(RichViewEdit *editor, Field &field, bool shared, const QString &nonscrollError,
                         bool logAsError);
    int AskToSavePage(const QString &promptKey, const QString &title);
    void PageSaveFailed(const QString &routine, const std::exception &error, const QString &title = {});
    // Keeps what could not be stored as LastSaveFailure and shows the box, unless the command
    // that saved tells of it itself.
    void TellSaveFailure(const QString &text);
    // The translated topic and popup savers around their own writes of the row.
    bool SaveTranslatedPage(bool popup, bool noConfirm, VirtualTree *tree, DataSet &ds, const std::function<void()> &write);
    std::unique_ptr<TPageEditorLink> m_pageEditorLink = std::make_unique<TPageEditorLink>();
    std::unique_ptr<TPagePropsPanel> m_pagePropsPanel = std::make_unique<TPagePropsPanel>();
    std::unique_ptr<TTranslationPages> m_translationPages = std::make_unique<TTranslationPages>();
    std::shared_ptr<TMainHost> m_host; // made on first use
    QHash<QString, QObject *> m_controls;
    bool m_shown = false;
    bool m_closeDone = false;
    bool m_endingOnSignal = false;
    bool m_exitConfirmed = false; // Exit has run Save All already
    bool IsItOkToContinue(VirtualNode *&node);
    void ShowNoTopicsYet() override;
    void ConnectNoTopicsYetPanel();
    void SetPageEditorsReadOnly(bool on);
    bool FillTree(VirtualTree *tree, const PageTreeShape &shape, const QString &errorText,
                  const QString &language = QString());
    QString m_navProject; // the project the navigation list belongs to
    std::thread m_fadeThread;
    std::mutex m_fadeMutex;
    std::condition_variable m_fadeCv;
    bool m_framePending = false;

public:
    // Paragraph dialog, style gallery and the colour dialog they share.
    void ConnectFormatDialogs();
    void mnuFormatParagraphClick();
    void mnuFormatStyleGalleryClick();
    RichViewEdit *LastFocusedEditor() const;
    QStringList ChangedStyleIDs;
    QDialog *cd = nullptr; // a QColorDialog, made on first use
    TfrmAddTopic *m_frmAddTopic = nullptr; // page commands; a child of the window
    std::shared_ptr<TPageCommandLinks> m_pageCommandLinks;

public:
    // ---- page editor: context menu, image commands, word counts, spelling, save as, plain paste, PDF
    void BuildPageEditorMenus();
    void popRVPopup();
    // Shows popRV at a point of an editor's viewport (the right click).
    void ShowPageEditorMenu(RichViewEdit *editor, const QPoint &viewportPos);
    void mnuPopDeleteImageClick();
    void mnuPopTrDeleteImageClick();
    void mnuPopResetImagetoOriginalSizeClick();
    void mnuPopTrResetImagetoOriginalSizeClick();
    void mnuPopSaveImagetoanewnameClick();
    void mnuPopReplaceImageClick();
    void mnuPopTrReplaceImageClick();
    void mnuPopRefreshImageClick();
    void rvScrollPaste(RichViewEdit *editor, const QMimeData &data, bool &doDefault);
    // Writes the pasted pictures of a scratch editor to the images folder as hot images;
    // true when one was met (the images part of the page editor puts it).
    std::function<bool(RichViewEdit &scratch)> SavePastedImages;
    // A hot image's file changed: the holder of pictures reloads it (null: nothing to do).
    std::function<void(RVControl &image, const QString &file)> ReloadHotImagePicture;
    RichViewEdit *PasteScratchEditor();
    static int GetWordListFromText(const QString &text, const QString &delimiters, bool keepDelimiters,
                                   bool positions, QStringList *list);
    int CountRvWords(RichViewEdit *editor);
    void GetWebsiteFullSearchTextWordList(RichViewEdit *editor, const QString &stopWordFile,
                                          const QString &delimiters, QString &result);
    void mnuWordCountClick();
    void mnuTrWordCountClick();
    std::shared_ptr<RVAddictSpell3> RVAddictSpell31;
    std::shared_ptr<TRVThesaurus3> RVThesaurus31;
    // Empty while a dictionary is open; else why spelling is off (names the package).
    QString SpellingUnavailableMessage;
    void StartSpelling(const QString &uiLanguage);
    // What an unattended run left out of its start (the spelling, the translation pages in
    // their places), once the window stays open for a person.
    void FinishDeferredStart();
    void mnuSpellClick();
    void mnuSpellAllTopicsClick();
    void rvScrollSpellingCheck(const QString &word, bool &misspelled, int styleNo);
    void rvNonscrollSpellingCheck(const QString &word, bool &misspelled, int styleNo);
    void mnuPopSpellAddtoDictionaryClick();
    void mnuPopSpellIgnoreAllClick();
    void mnuPopSpellSuggest1Click(QAction *item);
    void mnuThesaurusClick();
    enum TSaveAsKind { saHtml, saRtf, saTemplate, saRvf };
    void mnuPopSaveAsClick(TSaveAsKind kind);
    void mnuSaveAsHtmlClick() { mnuPopSaveAsClick(saHtml); }
    void mnuSaveAsRtfClick() { mnuPopSaveAsClick(saRtf); }
    // Replaces the working editor's page by an RTF document (one undo step).
    void mnuLoadRTFDocumentClick();
    void mnuSaveAsQVTClick() { mnuPopSaveAsClick(saTemplate); }
    void mnuSaveAsRVFClick();
    RichViewEdit *rvUnicode = nullptr;
    void mnuPopPasteAsPlainTextClick();
    void mnuPopTrPasteAsPlainTextClick();
    void mnuPPasteAsPlainTextClick();
    void mnuMainPasteAsPlainTextClick();
    std::shared_ptr<TPDFDocument> PdfDocument;
    void RecreatePdfDocument();
private:
    RichViewEdit *m_pasteScratch = nullptr;
    std::unique_ptr<TSpellCheckerHook> m_popupChecker;
    RVEditorBase *HotImageScope(RichViewEdit *editor, int &itemNo, RVControl *&image);
    void ReplaceImage(RichViewEdit *editor, const QString &folder, bool &modifiedFlag);
    void ResetImageToOriginalSize(RichViewEdit *editor);
    void PasteAsPlainText(RichViewEdit *target, bool applyCaretStyle, const QString &routine);
    QString ClipboardAsPlainText(bool removeUnusedStyles);
    QString SpellWordAtCaret(bool select);
public:
    // ---- master styles, style boxes, variables, HTML Help control objects, style cascade ----
    void BuildStyleCommands(); // boxes, menu items and handlers (at creation)
    RVStyle rvsMaster;                   // the project's styles, each named by its StyleID
    RVStyle rvsOldMaster;                // the masters before the gallery changed them
    QStringList StyleNameMap;            // "StyleID=StyleName" per style box entry
    QStringList SL_CHANGES_STYLES;       // StyleIDs the gallery changed
    QString DefaultTextStyleName;
    bool BO_STYLE_OPTIONS_CLEARED = false;
    bool BO_UPDATING_STYLE_BOXES = false;
    bool BO_LOADING_TR_VARIABLE = false; // the translation variables page loads a variable
    QComboBox *cmbFont = nullptr, *cmbSizes = nullptr, *cmbFontTr = nullptr, *cmbSizesTr = nullptr;
    RichViewEdit *rvPreSaver = nullptr;  // hidden: links check and the cascade's pages
    void BuildMasterStyles() override;
    TPageEditorLink::MasterStylesResult LoadMasterStylesForCurrentPage();
    void LoadTrMasterStylesForCurrentPage();
    void RvScrollCurTextStyleChanged();
    void cmbSSelect(int index);
    void cmbFontSelect();
    void cmbSizesSelect();
    void cmbFontTrSelect();
    void cmbSizesTrSelect();
    void rvGenericStyleConversion(RVEditorBase &sender, int styleNo, int &newStyleNo, int code);
    void RvGeneric2StyleConversion(RVEditorBase &sender, int styleNo, int &newStyleNo, int code);
    // The pause before the default text style is applied (tests make it instant).
    std::function<void(int ms)> StyleBoxPause;
    void mnuVariablesClick();
    void mnuInsertVariableClick();
    void mnuHHTagClick();
    void mnuHHShortCutClick();
    void mnuHHRelatedTopicsClick();
    void mnuHHCloseWindowClick();
    void mnuHHALinkClick();
    void mnuHHSplashClick();
    void mnuHHWinHelpClick();
    void mnuHHKeywordSearchClick();
    void mnuHHIndexFileClick();
    void mnuHHTCardClick();
    void mnuHHALinkNameClick();
    void tagTemplateDblClick(RVControl *sender);
    void ApplyStyleChangesForCurrentPage(RichViewEdit &editor);
    void LoadTopicHidden(int kind, int id);
    // The per-page frame of the cascade and the global changes: the row found, its status
    // shown, a restore point written, both regions read, the operation applied and what
    // changed written in one post. A region that cannot be read leaves the page as stored.
    void LoadTopicHidden(int kind, int id, const TPageOperation &operation);
    // The same frame on the current translation's page rows.
    void LoadranslationTopicHidden(int kind, int id, const TPageOperation &operation);
    bool CascadeRestorePoints = false;   // the cascade dialog's (or global changes') restore-point choice
    // Format > Global Changes: the wizard, then the chosen change on every stored page.
    void mnuFormatGlobalChangesClick();

public:
    // ---- page XML files and the XML view of the page editor (translation/qv_Main_PageXml.cpp) ----
    RichViewEdit *rvXML = nullptr;      // hidden: documents pass through it on their way into XML
    QWidget *tsXML = nullptr;           // the "XML" tab of pcRtf
    QsciScintilla *fldXML = nullptr;    // the page as XML text
    QToolButton *btnSaveXML = nullptr, *btnXMLCut = nullptr, *btnXMLCopy = nullptr, *btnXMLPaste = nullptr,
                *btnXMLUndo = nullptr, *btnXMLRedo = nullptr, *btnXMLFind = nullptr, *btnXMLReplace = nullptr;
    void BuildPageXmlParts();
    void mnuPopSaveXMLClick();
    void SaveMainRvToXML();
    void mnuPopTrExportToXMLClick();
    void mnuLoadXMLClick();
    void mnuPopTrImportFromXMLClick();
    // The load commands after their dialog: the chosen name (original or translated page).
    void LoadPageXmlFile(QString fileName, bool translated);
    void pcRtfTabClick(int index);
    void fldXMLChange();
    void btnXMLCutClick();
    void btnXMLCopyClick();
    void btnXMLPasteClick();
    void btnXMLUndoClick();
    void btnXMLRedoClick();
    void btnXMLFindClick();
    void btnXMLReplaceClick();
    void rvXMLControlAction(RVControlAction action, int itemNo, RVControl *control);

    // ---- machine translation (translation/qv_Main_MachineTranslation*.cpp): the page object in
    // place of the hidden browser, the Translate button's menu, the floating translation panel ----
    class TTrBrowser *WB = nullptr;
    bool SiteReached = false;    // the page object was prepared once in this run
    bool NavigationDone = false; // set when a navigation of WB completes
    QMenu *popTranslate = nullptr;
    QAction *mnuPopTranslateTitle = nullptr, *mnuPopTranslateHelpText = nullptr;
    class TfrmTranslate *frmTranslate = nullptr;
    QMenu *mnuTranslate = nullptr; // "Automated Translation": created hidden, nothing shows it
    QAction *mnuTranslationSettings = nullptr, *mnuTranslateAllStrings = nullptr;
    QPlainTextEdit *mTextToTranslate = nullptr, *mTranslation = nullptr, *mReversedTranslation = nullptr;
    QComboBox *cmdTranslateFrom = nullptr, *cmdTranslateTo = nullptr, *cmbCurrentTrField = nullptr;
    QCheckBox *xbxReverseTranslation = nullptr;
    QToolButton *btnTranslateString = nullptr, *btnTrSettings = nullptr, *btnTrPanelClose = nullptr;
    QPushButton *btnAssignPair = nullptr;
    QToolButton *btnCopyTranslationString = nullptr, *btnSelectAll = nullptr, *btnPasteTranslation = nullptr,
                *RzToolButton3 = nullptr, *RzToolButton5 = nullptr, *RzToolButton4 = nullptr,
                *RzToolButton7 = nullptr, *RzToolButton10 = nullptr, *RzToolButton8 = nullptr;
    QLabel *labTrPanelCaption = nullptr, *TntLabel5 = nullptr;
    QList<QIcon> imgFlags; // drawn badges: the language code on a 24-pixel tile
    void BuildMachineTranslationParts();
    void BuildTranslatePanel();
    void BuildMachineTranslationCommands();
    QString TranslateThroughWebPage(const QString &text);
    bool NavigateTranslationSite(const QString &address);
    bool ConnectTranslationSite();
    // The HTML of the element; nullopt when the document has none. Raises for no document.
    std::optional<QString> FindElementById(const class TTrHtmlDocument *document, const QString &id);
    void LoadHtmlIntoBrowser(class TTrBrowser &browser, const QString &html);
    void LoadTranslationScriptPage();
    void SetTranslationPageLanguages(const QString &sourceCode, const QString &targetCode);
    void mnuPopTranslateTitleClick();
    void mnuPopTranslateHelpTextClick();
    void LoadTranslateLanguages();
    QString GetTranslateFromCode();
    QString GetTranslateToCode();
    void btnTranslateStringClick();
    void btnAssignPairClick();
    void mnuTranslateClick();
    void mnuTranslationSettingsClick();
    void mnuTranslateAllStringsClick();
    void btnTrSettingsClick();
    void TntLabel5Click();
    void btnCopyTranslationStringClick();
    void RzToolButton3Click();
    void RzToolButton7Click();
    void btnSelectAllClick();
    void RzToolButton5Click();
    void RzToolButton10Click();
    void btnPasteTranslationClick();
    void RzToolButton4Click();
    void RzToolButton8Click();

public:
    // ---- translation mode: the Translations tab, the translated page lists and pages ----
    QAction *fldTrLanguageButton = nullptr;  // the button of fldTrLanguage: the Language Manager
    QLineEdit *fldTrTitleEdit = nullptr, *fldTrTitleOriginal = nullptr;
    QComboBox *cmbRevision = nullptr, *fldRevisionTEdit = nullptr;
    QToolButton *btnOnlineTranslation = nullptr;
    QTabWidget *pcTrC = nullptr;             // the contents tree (tsTrHT) or the navigation list (tsTrNav)
    QWidget *tsTrHT = nullptr, *tsTrNav = nullptr, *tsTrIndex = nullptr, *tsTrV = nullptr, *tsTrGeneral = nullptr,
            *tsTrDoc = nullptr, *tsTrWebsite = nullptr, *tsTrStatus = nullptr;
    QWidget *pnlMainTrIndexParent = nullptr, *pnlMainTrVParent = nullptr, *pnlMainTrGeneralParent = nullptr,
            *pnlMainTrDocParent = nullptr, *pnlMainTrWebParent = nullptr, *pnlMainTrStringsParent = nullptr;
    QWidget *pnlTranslationsTop = nullptr, *pnlTrRvEdits = nullptr, *pnlMessages = nullptr;
    QLabel *labMsgPanelCaption = nullptr, *labReferenced = nullptr;
    QSplitter *splitTrScrollNonscroll = nullptr, *splitTrScrollNonscrollOriginal = nullptr;
    QList<QIcon> imgTr;                      // the 13 status images, by StatusIndex
    QList<QIcon> imgTrUp;                    // the status buttons: 0-2 up, 5-7 pressed
    // State the translation-mode handlers share.
    bool &BO_SAVING_PAGE = BO_SAVING;
    bool &BO_TR_READY = TranslationLoaded;   // the language load's own flag
    bool &BO_TR_TREES_READY = BO_VTTR_READY;
    bool &BO_UPDATING_STYLE_COMBOS = BO_UPDATING_STYLE_BOXES;
    bool BO_TR_RIGHT_TO_LEFT = false;
    bool BO_TR_CONTROLS_LOADED = false;
    bool BO_LOADING_TR_TOPIC = false, BO_LOADING_TR_POPUP = false;
    bool BO_TR_TOPIC_LEAVE_OK = true, BO_TR_POPUP_LEAVE_OK = true;
    bool BO_TR_MODIFY_ON_LOAD = false;
    bool BO_LOADING_TR_EXCLUDES = false;
    bool BO_TR_PAGE_STARTED = false;
    // The translation pages' lists: while a flag is clear its page neither loads nor saves.
    bool BO_TR_INDEX_READY = false, BO_TR_VARIABLES_READY = false, BO_TR_WINDOWS_READY = false,
         BO_TR_STRINGS_READY = false, BO_PROJECT_STRINGS_READY = false;
    // The list pages (translation/qv_Main_TrListPages.cpp), children of the window until docked.
    TfrmMainTrIndex *frmMainTrIndex = nullptr;
    TfrmMainTrV *frmMainTrV = nullptr;
    TfrmMainTrGeneralW *frmMainTrGeneralW = nullptr;
    TfrmMainTrStrings *frmMainTrStrings = nullptr;
    VirtualTree *TrStringsList = nullptr, *ProjectStringsList = nullptr; // vtTrS and vtS of the strings page
    void CreateTrListPages();
    // What the window gives the list pages once they are made: their XML import and export
    // commands, and the strings page's machine translation.
    void WireTrListPagesImport();
    void WireTrListPagesExport();
    void WireTrStringsTranslation();
    TTrListHost &TrListHost();
    // Next and Previous on the shown list page; false when no list page shows.
    bool TrListMoveToNeighbour(bool forward);
    void StoreFocusedTrVariable();
    // The list loaders of the translation pages.
    void LoadVTrIndexTree();
    void LoadVTrVTree();
    void LoadVTrWTree();
    void LoadVTrStTree();
    void LoadVSTree();
    int &I_TR_CURRENT_TOPIC_ID = CurrentTrTopicID;
    int &I_TR_CURRENT_POPUP_ID = CurrentTrPopupID;
    int TrNonscrollSplitterPos = 55;         // remembered while the popups hide the region
    // Fields of the translated page in the editors whose document could not be read.
    QStringList TrUnreadableDocuments;
    // The Language Manager: shown with the current language; true for OK, with the chosen
    // language in fldTrLanguage. Not set while the manager is not part of the program.
    std::function<bool(const QString &current)> ShowLanguageManager;
    void SetLanguageManager(std::function<bool(const QString &current)> manager);
    // The languages and the upkeep of a language's database (the Language Manager behind the
    // language button, unloading, the Enable Options, Compact and Repair, Size of Pages, Open
    // Another Translation).
    void ConnectTrUpkeep();
    void mnuPopTrUnloadthisLanguageClick();
    void TrEnableOption(int n);
    void xbxTrEnableVClick();
    void xbxTrEnableSClick();
    void xbxTrEnableWClick();
    void xbxTrEnableDClick();
    void mnuTrCompactandRepairClick();
    void mnuTranslationSizeOfPagesClick();
    void mnuOpenAnotherTranslationClick();
    // The return side of the translator exchange (translation/qv_Main_TrImport.cpp): Send
    // Translation to Customer, Import from Translator and the translation XML readers.
    void ConnectTrReturnAndImport();
    void btnTrToCustomerClick();
    void mnuTrImportClick();
    // The whole XML set on the import dialog and the section readers, each true when the file
    // was accepted (translation/qv_Main_TrXmlImport.cpp).
    void ImportXMLTranslation(class TfrmTrImport &form);
    bool ImportGeneralSettingsFromXML(const QString &fileName, bool quiet);
    bool ImportContentsFromXML(const QString &fileName, bool reload, bool quiet);
    bool ImportIndexFromXML(const QString &fileName, bool quiet, bool reload);
    bool ImportStringsFromXML(const QString &fileName, bool quiet);
    bool ImportTrDocFromXML(const QString &fileName);
    bool ImportTrVariablesFromXML(const QString &fileName);
    void mnuTrImportFromXMLClick();
    // "Import from XML" of the index and strings pages' lists.
    void mnuPopTrIImportFromXMLClick();
    void mnuTrStringsImportFromXMLClick();
    // A section file chosen in the language's XML import folder; empty when none.
    QString ChooseTrXmlImportFile(const QString &sectionKey);
    // The XML import log's print preview (tests look at the log instead).
    std::function<void(RichViewEdit &log)> ShowXmlImportLogPreview;
    class TTrXmlImporter TrXmlImporter();
    // A line file's reading status; false with the reader's message unless quiet.
    bool TrXmlLineFileAccepted(int status, const QString &fileName, bool quiet);
    // Replaces the check of the translation's compacted copy (a test makes it fail).
    std::function<QString(const QString &original, const QString &copy)> TrCompactCheck;
    bool m_trEnableClick = false; // an Enable Options box is being clicked by the author
    // Hides the message panel half a second after it said "Completed", without holding the
    // window meanwhile; a panel shown again before then stays.
    QTimer *m_messagePanelHide = nullptr;
    // The translation pages docked into the tab, by form name.
    TTrPageRegistry &TrPages();
    // Makes the translation pages with the window (translation/qv_Main_TrPages.cpp) and
    // answers what they ask of it.
    void CreateTrPages();
    // The style sheets the pages' header, footer, citation and HTML-header editors share.
    std::shared_ptr<RVStyle> rvsHeader, rvsFooter, RvSUnicode;
    void ConnectTranslationMode();
    void ConnectTranslationEditors();
    void ConnectTranslatedPage();
    void ConnectTrStatus();
    void ConnectTrEditorKeys();
    void fldTrLanguageButtonClick();
    void mnuTrClick();
    void LoadTrControls() override;
    bool TranslationsTabShown() override;
    void ShowMessagePanel(const QString &text) override;
    void HideMessagePanel() override;
    void ShowUnloadLanguageCommand() override;
    void LoadTranslationSide() override;
    void ClearTranslationSide() override;
    void ClearTranslationEditors() override;
    // Contents <-> Popups of the translated lists; false when the change is refused.
    void pcTrContentsChanging(int newIndex, bool &allowChange);
    bool ChangeTrContentsTab(QWidget *page);
    void pcTranslationsTabClick();
    void rvTrScrollEnter(RichViewEdit *editor);
    void rvTrScrollCurTextStyleChanged();
    void cmbRevisionSelect() {}
    void cmbTrStatusFilterSelect() {}
    // "-opentrtopic=" / "-opentrpopup=": the translated page of the ID after its language loaded.
    void OpenTranslatedPageFromCommandLine(int id, bool popup, const QString &value);
    // The lists.
    void ConnectTranslatedLists();
    void LoadTrStatusImages();
    void vtTrTGetText(VirtualTree *sender, VirtualNode *node, int column, QString &text);
    void vtTrTGetImageIndex(VirtualTree *sender, VirtualNode *node, int kind, int column, int &index);
    void vtTrTCompareNodes(VirtualTree *sender, VirtualNode *a, VirtualNode *b, int column, int &result);
    void btnShowTrNavClick();
    void btnShowTrCClick();
    void popTrContentsExpandClick();
    void popTrContentsCollapseClick();
    void popTrContentsPrintClick();
    void popTrTPrintTranslationListClick();
    // The translation XML files (translation/qv_Main_TrXmlExport.cpp): the section writers,
    // the contents command of the translated lists and the Export to Translator dialog.
    void ConnectTrXmlExport();
    void popTrTPopup();
    void mnuTrExportToXMLClick();
    bool ExportGeneralSettingsToXML(const QString &file, const QString &revision, bool website);
    bool ExportContentsToXML(const QString &file, VirtualTree *list, bool quiet);
    bool ExportIndexToXML(RichViewEdit *work, const QString &file, bool quiet);
    bool ExportStringsToXML(const QString &file, const QString &revision, bool quiet);
    bool ExportTrDocToXML(const QString &file, const QString &revision, bool website);
    bool ExportTrVariablesToXML(const QString &file, const QString &revision);
    // A section file chosen in the save dialog (folder under language + " ExportTranslationToXML").
    bool ExportTrSectionFromMenu(const QString &sectionKey, bool storeFolder,
                                 const std::function<bool(const QString &file)> &write);
    QAction *N_TrTContents = nullptr;
    // The translated page in the editors.
    void vtTrTFocusChanged(VirtualTree *sender, VirtualNode *node, int column = 0);
    void vtTrPFocusChanged(VirtualTree *sender, VirtualNode *node, int column = 0);
    void vtTrTChange(VirtualTree *sender, VirtualNode *node);
    void vtTrPChange(VirtualTree *sender, VirtualNode *node);
    void vtTrTFocusChanging(VirtualTree *sender, VirtualNode *oldNode, VirtualNode *newNode, int oldColumn, int newColumn,
                            bool &allowed);
    void vtTrPFocusChanging(VirtualTree *sender, VirtualNode *oldNode, VirtualNode *newNode, int oldColumn, int newColumn,
                            bool &allowed);
    void fldTrTitleChange(const QString &text);
    void fldTrTitleOriginalChange(const QString &text);
    void fldRevisionTSelect(const QString &text);
    void rvTrScrollChange();
    // Protects the embedded items of a translation editor (links, variables, controls).
    void ProtectEditor(RichViewEdit *editor);
    // ---- the translation editors' behaviour (translation/qv_Main_TrEditors.cpp, qv_Main_TrLinks.cpp) ----
    void ConnectTrEditorBehaviour();
    void ConnectTrLinks();
    bool UnprotectedEditing() const;     // "Allow Unprotected Editing" is ticked
    void mnuTrUnprotectClick();
    void rvTrScrollControlAction(RichViewEdit *sender, RVControlAction action, int itemNo, RVControl *control);
    void rvTrOriginalControlAction(RichViewEdit *sender, RVControlAction action, int itemNo, RVControl *control);
    void rvTrScrollRVDblClick(RichViewEdit *sender);
    void rvTrScrollMouseMove(RVEditorBase *editor, int itemNo);
    void cmbTrSSelect(int index);
    void popTrRvPopup();
    // The style box's choice applied to an editor (page editor and translation editor alike).
    void ApplyStyleBoxChoice(QComboBox *box, int index, RichViewEdit *editor, const QString &routine);
    // ---- revisions, Cascade Changes and the cascade lock (translation/qv_Main_TrCascade.cpp) ----
    void ConnectTrCascade();
    void mnuRevisionsClick();
    // The revisions dialog with a revision shown first (empty: the first).
    void ShowTrRevisions(const QString &preselect);
    void mnuTrCascadeChangesClick();
    // The zip of the language's database and images before a cascade; false (with the
    // reason in TrBackupError) when it could not be made.
    bool BackupTranslationNow();
    QString TrBackupError;
    void SaveTrPropjectProperties();
    void imgLockedClick();
    void imgUnlockedClick();
    // The lock image and the original's editability of the translated page just loaded.
    void ShowCascadeLock(DataSet &row);
    // Tests: the moment the backup is named after, a step of the backup that fails, the
    // revisions dialog's print preview.
    std::function<QDateTime()> TrBackupClock;
    std::function<void(const QString &step)> TrBackupStep;
    std::function<void(RichViewEdit &document)> ShowTrRevisionsPreview;
    // ---- the translated page's commands (translation/qv_Main_TrPageCommands.cpp) ----
    void ConnectTrPageCommands();
    void btnCopyOriginalToTrClick();
    void popTrOrigCopyClick(RichViewEdit *original);
    void popTrOrigPasteClick(RichViewEdit *original);
    void btnRefreshClick();
    void btnEditOriginalClick();
    // Tests: the program Edit the Original starts (empty: this program).
    QString EditOriginalProgram;
    void mnuTrPopRestoretoanearlierPointClick();
    void TrExclusionClick(const char *boxName);
    void xbxDoNotSendToTranslatorClick();
    // The "do not send" box of the translated page just loaded.
    void FillDoNotSendBox();
    void mnuTrDisplayClick();
    void mnuTrDisplayOutputClick(TOutputFile output);
    void mnuTrViewErrorLogClick();
    void mnuTrViewErrorLogItemClick(TOutputFile log);
    void mnuTrExportClick();
    void mnuTrWindowsRegionalandLanguageOptionsClick();
    // Status and counters.
    void btnTrStatusRedClick() { TrStatusClick(0); }
    void btnTrStatusAmberClick() { TrStatusClick(1); }
    void btnTrStatusGreenClick() { TrStatusClick(2); }
    void TrStatusClick(int status);
    void rvTrScrollKeyPress();
    void UpdateTrStatusIcons() override;
    // Presses one status button (0-2), the others up; other values leave them.
    void PressTrStatusButton(int status);
    int TrStatusButtonPressed() const;
    // A section icon of the Status tab by its button's name ("btnTrStatusT", ...).
    int TrSectionIcon(const QString &button) const;
    void SetTrSectionIcon(const QString &button, int icon);
    QHash<QString, int> TrSectionIcons;

private:
    // The host outlives the pages it serves (members go in reverse order).
    std::unique_ptr<TTrPageHost> m_trPageHost;
    std::unique_ptr<TTrPageRegistry> m_trPages;
    std::shared_ptr<TTrListHost> m_trListHost; // shared: its type is complete only where it is made
    // One document of a translated page into its editor; false when it could not be read.
    bool LoadTrDocument(RichViewEdit *editor, DataSet &row, const char16_t *field, const QString &logBefore,
                        int unzippedNo, int plainNo, int fallbackNo, const QString &emptyLog, bool scrollingTranslation,
                        bool &emptyResult);
    void ApplyTrReferenced(DataSet &row, bool topic);
    void FillTrExclusionBoxes(DataSet &row);
    void ShowTrUnicodeIndicator(int itemsToLook);
    VirtualTree *VisibleTrTopicList() const;
    VirtualNode *TrNodeWithID(VirtualTree *tree, int id);
};

} // namespace qv
