#pragma once
// The compile dialog: the one place from which every output is produced. The author picks
// a target, adjusts its tab and presses OK; OK stores the tab's options as project
// properties and settings and starts exactly one generator (qv_CompileGenerators.h). The
// generators are given the dialog and share its state: the running and cancel flags, the
// unattended INI file and command-line target, the translation box and the services below.
//
// A command-line compile (the main window's unattended loop):
//   TfrmCompile dlg(*dm, host);
//   dlg.CommandLineIniFile = iniFile;          // empty without an INI file
//   dlg.SelectCommandLineTarget("htmlhelp");    // sets CommandLineTarget, tab and button
//   const bool made = dlg.RunCommandLineCompile(); // OK as the dialog's timer would press it
//
// The concerns live in files of their own: qv_Compile.cpp (controls, FormCreate, texts),
// qv_Compile_OK.cpp (OK per tab), qv_Compile_CommandLineIni.cpp, qv_Compile_Variables.cpp,
// qv_Compile_ExternalCompilers.cpp, qv_Compile_HtmlHelpChecks.cpp, qv_Compile_Browse.cpp.

#include "compiler/qv_CompileHost.h"
#include "compiler/qv_CompileOptions.h"
#include "editor/qv_EditorSwitches.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace qv {

class DataSet;
class RVControl;
class RVDocument;
class RVStyle;
struct RVHtmlSaveOptions;
struct RVRtfSaveOptions;
class RichViewEdit;
class TCompileGenerators;
class TDataHost;
class TIniSettings;
class Tdm;
struct ProcessResult;

// BO_RTF_BOOKMARK_LINKS, the RTF writer's links as Word bookmark fields ([Preferences]
// "LinksInRtf") as the compile dialog found it when last shown, is one of the page editor's
// output switches (editor/qv_EditorSwitches.h).

class TfrmCompile : public QDialog {
    Q_OBJECT
public:
    // The dialog reads and writes the project through the data module and the main
    // window's fields and property stores (dm.Host()); host gives it the rest.
    TfrmCompile(Tdm &dm, TCompileHost &host, QWidget *parent = nullptr);
    ~TfrmCompile() override;

    // ---- State (see the header comment) ----
    bool CompileRunning = false;
    bool CancelRequested = false;
    QString CommandLineIniFile;
    QString CommandLineTarget;
    bool AutoLinkSkipsNonscroll = true;
    QStringList BrowseBeforeList, BrowseAfterList;
    std::shared_ptr<TCompileGenerators> Generators;

    // ---- Command-line compile ----
    // Sets CommandLineTarget, makes the target's tab active with its button down ("rtf" also
    // ticks cbxDocRtf). False for an unknown keyword (nothing changes).
    bool SelectCommandLineTarget(const QString &keyword);
    // What the dialog's one-shot timer does for a pending command-line compile: OK. True
    // when the generator made its output (the modal result is then OK). Shown modally with
    // a target set, the dialog presses OK itself; a loop that must never wait on a window
    // calls this instead of showing the dialog.
    bool RunCommandLineCompile();
    // The first file the last compile could not write, as the message names it ("The file
    // ... could not be written: the disk is full"); empty when every write succeeded.
    QString WriteFailure;
    // The tab a target keyword selects; nullptr for an unknown keyword.
    QWidget *TabForTarget(const QString &keyword) const;
    // The keyword of the active tab ("winhelp", "htmlhelp", ...).
    QString ActiveTarget() const;

    // ---- Handlers ----
    void FormCreate();
    void btnOKClick();
    void xbxAutoBrowseClick();
    void xbxHlpCompileTrClick();

    // ---- Unattended compile settings ----
    void ProcessCommandLineIniExcludes(const QString &target);
    void ProcessCommandLineIniConditions();
    void ProcessCommandLineIniVariables();

    // ---- Warnings: what a compiled output lost ----
    // One line for something a page lost in the output (a variable, a link, a picture). The
    // line goes into the dialog's warning list, the diagnostic log and Warnings, which an
    // unattended run prints; the same line twice in one run is kept once.
    void CompileWarning(const QString &line);
    QStringList Warnings;
    QListWidget *lstWarnings = nullptr;

    // ---- The tabs' options as values (compiler/qv_CompileOptions.h) ----
    // Every tab's value is read from the project by one reader when the dialog is made and
    // shown on its tab (showing reads the options of the restore table again); the tab's boxes
    // then hold it while the author edits it. OK takes the value of what the tab shows, stores
    // it and the generator compiles it; an unattended run, which never shows the dialog, has
    // the same value from the same reader.
    TOptionSources OptionSources() const;
    void ShowPocketPCOptions(const TPocketPCOptions &options);
    void ShowHtmlOptions(THtmlTab tab, const THtmlOptions &options);
    void ShowDocumentOptions(const TDocumentOptions &options);
    // The value of what the tab shows now.
    TPocketPCOptions PocketPCOptions() const;
    TDocumentOptions DocumentOptions() const;
    THtmlOptions HtmlOptions(THtmlTab tab) const;

    // ---- Showing what was compiled ----
    // Gives the compiled file to the desktop's viewer without waiting for it. When none
    // could be started the author is told, over this dialog while it is open and else over
    // the window it belongs to, which file it was and how to open it.
    void DisplayCompiledFile(const QString &file);
    // The author is told that no viewer showed file; missing names the setting to make
    // (empty: the desktop has no viewer for the file's kind).
    void TellNoViewer(const QString &file, const QString &missing = QString());

    // ---- Compile-time variables ----
    // Every marker of every variable replaced in the document (or the editor's document).
    // page names the page in warnings (empty: the document is not one page's).
    void ReplaceVariables(RVDocument &doc, const QString &page = QString());
    void ReplaceVariables(RichViewEdit &editor);
    QString ReplaceDmVariables(const QString &text);
    QString ReplaceAllDmVariables(const QString &text);

    // ---- External compilers and their logs ----
    // Starts program with its arguments (no shell) in folder and waits without a time
    // limit; the exit code, -1 when it could not start. *output receives what the child
    // wrote (the HTML Help compiler's log).
    int RunAndWait(const QString &program, const QStringList &arguments, const QString &folder = QString(),
                   QByteArray *output = nullptr);
    void RemoveWarningsFromErrorLog(const QString &fileName);
    void RemoveWarningsFromCHMErrorLog(const QString &fileName);
    // The HTML Help compiler: chmcmd in the folder of P32 when it is there, else from PATH;
    // empty when there is none.
    QString HtmlHelpCompilerProgram();

    // ---- HTML Help pre-compile checks ----
    // Project name, file name and title fill one another in (the title from the first help
    // window); false when one stays empty. The WinHelp checks use it too.
    bool CompleteProjectNameFields();
    bool CompileHtmlHelpCheckBasics();
    void DeleteAllTempBulletImages();

    // ---- Browse sequences ----
    void PrepareBrowseSequences(bool website);
    void GetAutoBrowseBeforeAndAfter(int pageId, QString &before, QString &after);

    // ---- Controls (named as the design names them) ----
    QWidget *RzPanel9 = nullptr;
    QPushButton *btnWinHelp = nullptr, *btnHtmlHelp = nullptr, *btnWebsite = nullptr, *btnDoc = nullptr,
                *btnPDF = nullptr, *btnPocketPC = nullptr, *btnWx = nullptr;
    QTabWidget *pcNav = nullptr;
    QWidget *tsWinHelp = nullptr, *tsHtmlHelp = nullptr, *tsWebsite = nullptr, *tsDoc = nullptr, *tsPDF = nullptr,
            *tsPocketPC = nullptr, *tsWxWidgets = nullptr;
    // WinHelp
    QLabel *labFilename = nullptr, *labHelpTitle = nullptr;
    QLineEdit *fldHlpFileName = nullptr, *fldHelpTitle = nullptr, *fldCopyWinHelpFilesTo = nullptr;
    QCheckBox *xbxHlpCompress = nullptr, *xbxAutoBrowse = nullptr, *xbxAutomaticallySortIndexHLP = nullptr,
              *xbxCopyWinHelpFilesTo = nullptr;
    QGroupBox *grpCopyWinHelp = nullptr;
    QLabel *labCopiedFiles = nullptr, *lblCopyFileHlp = nullptr, *lblCopyFileCnt = nullptr;
    QToolButton *btnShowWinHelp = nullptr;
    // HTML Help
    QLabel *labHHFilename = nullptr, *labChmTitle = nullptr, *labWarningSpacesInName = nullptr,
           *labQuickCompileNote = nullptr, *labAutolinks = nullptr;
    QLineEdit *fldChmFileName = nullptr, *fldChmTitle = nullptr, *btnCopyHtmlFilesTo = nullptr;
    QCheckBox *xbxIncludeNonscroll = nullptr, *xbxAddBrowseButtons = nullptr, *xbxAnsi = nullptr,
              *xbxUseIntCharset = nullptr, *xbxAutomaticallySortIndexHtml = nullptr, *xbxQuickCompile = nullptr,
              *xbxAutolink = nullptr, *xbxHtmlHelpConvertBmps2Jpgs = nullptr, *xbxDisplayCHMAfterCompile = nullptr,
              *xbxDisplayCHMAfterCompileUsingCopy = nullptr, *xbxCopyHtmlFilesTo = nullptr;
    QGroupBox *grpCopyHtml = nullptr;
    QLabel *labHHCopiedFiles = nullptr, *lblCopyFileHtmlChm = nullptr, *lblCopyFileHtmlHlp = nullptr;
    QToolButton *btnShowHtml = nullptr;
    // Website
    QLabel *labWebsite = nullptr, *labHomePage = nullptr, *labAutolinksWeb = nullptr, *labConfigureFlyover = nullptr;
    QLineEdit *fldWebsiteHomePage = nullptr;
    QCheckBox *xbxWebContents = nullptr, *xbxWebIndex = nullptr, *xbxWebSearch = nullptr, *xbxWebFTS = nullptr,
              *xbxIncludeNonscrollWeb = nullptr, *xbxAddBrowseButtonsWeb = nullptr, *xbxQuickCompileWeb = nullptr,
              *xbxAutolinkWeb = nullptr, *xbxEnableSSL = nullptr, *xbxAppleMAC = nullptr, *xbxFlyoverPopups = nullptr,
              *xbxAnsiWebsite = nullptr;
    // Documentation
    QLabel *labDocumentation = nullptr, *labDocFilename = nullptr;
    QGroupBox *grpDocType = nullptr;
    QRadioButton *cbxDocPrintable = nullptr, *cbxDocRtf = nullptr, *cbxDocPDF = nullptr;
    QLineEdit *fldDocFileName = nullptr;
    QCheckBox *xbxConvertPngToJpg = nullptr, *xbxAddPageBreakAfterHeading = nullptr, *xbxAddPageBreakAfterTopic = nullptr,
              *xbxFirstTopicAfterHeadingStartsNewPage = nullptr, *xbxExternalImages = nullptr,
              *xbxSaveStyleNames = nullptr, *xbxDocOptimize = nullptr, *xbxPrintEditableHeadingsRTF = nullptr,
              *xbxRtfConvertBMPs2JPGs = nullptr;
    QGroupBox *grpIncludePageNumbers = nullptr; // checkable
    QRadioButton *cbxPNHeader = nullptr, *cbxPNFooter = nullptr;
    // PDF
    QLabel *labPDFFilename = nullptr, *labPDFTitle = nullptr, *labPDFNote = nullptr;
    QLineEdit *fldPDFFilename = nullptr, *fldPDFTitle = nullptr;
    QCheckBox *xbxPDFCompress = nullptr, *xbxPDFDisplayPDF = nullptr, *xbxPDFOptimize = nullptr, *xbxPDFLinks = nullptr,
              *xbxPrintEditableHeadingsPDF = nullptr;
    QPushButton *btnDocOptions = nullptr, *btnPDFSpecificOptions = nullptr;
    // Pocket PC
    QGroupBox *grpPPCVersion = nullptr, *grpPPCBottom = nullptr;
    QRadioButton *rbtnPPCv2002 = nullptr, *rbtnPPCv20 = nullptr;
    QLabel *labPPCFilename = nullptr, *labPPCContentsTopic = nullptr, *labDefaultTopic = nullptr,
           *labPPCImageFolder = nullptr;
    QLineEdit *fldPocketPCFileName = nullptr, *fldPPCContentsTopic = nullptr, *fldPPCImagesFolder = nullptr;
    QCheckBox *xbxPPCAutoCreateContents = nullptr, *xbxPPCIndex = nullptr, *xbxPPCKeywords = nullptr,
              *xbxPPCLinkFile = nullptr, *xbxPPCDisplay = nullptr, *xbxPPSaveAsUTF8 = nullptr,
              *xbxLinkToContents = nullptr, *xbxLinkToIndex = nullptr;
    // wxWidgets
    QLabel *labWxFilename = nullptr, *labWxAutolinks = nullptr, *labWxCopiedFiles = nullptr, *lblCopyFileWx = nullptr;
    QLineEdit *fldWxFileName = nullptr, *btnCopyWxFilesTo = nullptr;
    QCheckBox *xbxWxIncludeNonscroll = nullptr, *xbxWxAddBrowseButtons = nullptr, *xbxWxAnsi = nullptr,
              *xbxWxUseIntCharset = nullptr, *xbxWxAutomaticallySortIndexHtml = nullptr, *xbxWxQuickCompile = nullptr,
              *xbxWxAutolink = nullptr, *xbxWxConvertBmps2Jpgs = nullptr, *xbxWxSaveContentsAsUnicode = nullptr,
              *xbxCopyWxFileTo = nullptr;
    QGroupBox *grpCopyWx = nullptr;
    QToolButton *btnShowWx = nullptr;
    // Translation, bottom bar, progress panel
    QWidget *pnlTr = nullptr;
    QGroupBox *grpTranslations = nullptr;
    QLabel *labLanguage = nullptr;
    QCheckBox *xbxCompileTr = nullptr;
    QPushButton *btnHelp = nullptr, *btnOptions = nullptr, *btnOK = nullptr, *btnCancel = nullptr;
    QWidget *pnlProgress = nullptr;
    QLabel *labTitle = nullptr, *labTitleShadow = nullptr, *labStatus = nullptr;
    QGroupBox *grpStatus = nullptr;
    QPushButton *btnCancelCompile = nullptr;
    // One shot: started when the dialog is shown for a command-line compile; presses OK.
    QTimer *timerCheckCompileAgain = nullptr;

    // ---- Run state of the HTML page writer, read and advanced by the export events ----
    bool WebsiteRun = false;
    bool WritingPagesPass = false, WritingPopupsPass = false;
    bool CurrentPageReferenced = false;
    bool ResizeImages = true, WriteImageDimensions = true;
    bool ConvertDiacritics = false;
    int OleImageCount = 0, ImageMapCount = 0, FlyoverCount = 0, WinHelpPopupCount = 0;
    // Relative image paths the HTML Help project lists; sorted, no duplicates.
    QStringList HtmlHelpImageFiles;
    // The picture and size each image file of the run was last written from.
    QHash<QString, QString> WrittenImages;
    void AddHtmlHelpImageFile(const QString &relativePath);
    // The flyover boxes of the current page, put before "</body>" by the page writer.
    QString rvFlyover, rvAllFlyovers;
    // The web site's search script lines ("s[n] = ...;"), one per page the page compiler
    // wrote; prepared and completed by the web-site generator.
    QStringList rvWebsiteIndex;
    // The translation language being compiled (the main window's fldTrLanguage by default).
    QString CurrentTranslationLanguage() const;
    // What a new run and a new page reset.
    void StartPageWriterRun();
    void StartPage();

    // ---- Export events of the page writer (both editors, HTML and RTF) ----
    void RvScrollSaveComponentToFile(const RVDocument &doc, int itemNo, RVControl *saveMe, int saveFormat, QString &outStr);
    void RvScrollURLNeeded(const RVDocument &doc, int itemNo, QString &url);
    // The events wired into writer options, for the page writer.
    void ConnectExportEvents(RVHtmlSaveOptions &options);
    void ConnectExportEvents(RVRtfSaveOptions &options);
    // Resamples the image to width x height in its own format; false (logged) when it
    // could not be read or written.
    static bool LoadResizeThenSaveImage(const QString &source, const QString &destination, int width, int height);
    // Silent; false when nothing was written.
    static bool ConvertBmpToJpeg(const QString &sourceBmp, const QString &destinationJpg);
    QString WinHelpPopupObject(const QString &target, int number) const;

    // ---- AutoLink ----
    void BuildAutoLinkSearchArrays();
    void AutoLink(const QString &fileName);
    // The run's end: closing line and "AutoLinkLog.txt" in the data folder's "Reports".
    void FinishAutoLink(const QString &dataFolder);
    QStringList AutoLinkPhrases, AutoLinkPrefixes, AutoLinkExtensions;
    QStringList rvDOC; // the AutoLink log, one line a paragraph
    // Code page of 8-bit page files (UTF-8 pages when 0).
    int AutoLinkCodePage = 0;

    // ---- Index keyword filter and clean-up ----
    bool IncludeKeyword(const QString &keyword, const QString &outputType);
    // The context strings of the keyword's index rows (KeysTopics, the keyword matched
    // without case), in the order of the rows.
    QStringList KeywordPages(const QString &keyword);
    // The first page whose context string matches without case: its context string as
    // stored and whether a switched-off condition leaves it out; nothing when there is none.
    struct TPageRow {
        QString ContextString;
        bool Revised = false;
    };
    std::optional<TPageRow> PageNoCase(const QString &contextString);

    // While a scope lives (OK and every generator open one; they nest), the keyword filter,
    // the keywords' pages and the link addresses read the keyword and page rows once instead
    // of one query per keyword or link. The rows are read when first asked for, after the
    // checks that may still change them. Without a scope every question reads them afresh.
    class LookupScope {
    public:
        explicit LookupScope(TfrmCompile &dialog);
        ~LookupScope();
        LookupScope(const LookupScope &) = delete;
        LookupScope &operator=(const LookupScope &) = delete;

    private:
        TfrmCompile &m_dialog;
    };
    static void RemoveInvisibleHighlightColors(RVStyle &style);
    static void RemoveInvisibleHighlightColors(RichViewEdit &editor);

    // ---- Dialog controls ----
    void FormShow();
    void FormClose();
    void UpdateTargetButtons();
    void btnTargetClick(QPushButton *button);
    void btnOptionsClick();
    void btnHelpClick();
    void btnShowHtmlClick();
    void btnShowWinHelpClick();
    void btnShowWxClick();
    void btnCopyHtmlFilesToButtonClick();
    void btnCopyHtmlFilesToChange();
    void xbxCopyHtmlFilesToClick();
    void fldCopyWinHelpFilesToButtonClick();
    void fldCopyWinHelpFilesToChange();
    void xbxCopyWinHelpFilesToClick();
    void btnCopyWxFilesToButtonClick();
    void btnCopyWxFilesToChange();
    void xbxCopyWxFileToClick();
    void xbxAddPageBreakAfterTopicClick();
    void xbxAddPageBreakAfterHeadingClick();
    void grpIncludePageNumbersClick();
    void cbxPNHeaderClick();
    void xbxAnsiClick();
    void xbxWebSearchClick();
    void cbxDocRtfClick();
    void btnDocOptionsClick();
    void labAutolinksClick();
    void labConfigureFlyoverClick();
    void fldChmFileNameChange();
    // The Pocket PC target and its two versions: the file name keeps its base name and takes
    // ".htp" (v2.0) or ".htm" (2002 and later).
    void btnPocketPCClick();
    void rbtnPPCv20Click();
    void rbtnPPCv2002Click();
    void btnCancelCompileClick();
    void timerCheckCompileAgainTimer();
    // The hidden keyword list of the translated index: texts, sorted by vtICompareNodes.
    QStringList vtI;
    static int vtICompareNodes(const QString &a, const QString &b);
    void SortVtI();
    QTimer *timerCompileAgain = nullptr; // 1 s after showing: "Compile again!"

    // ---- HTML Help contents and index files ----
    bool SaveHtmlHelpContents(const QString &fileName);
    bool SaveTrHtmlHelpContents(const QString &fileName);
    void RemoveTrExcludedContentsEntries(const QString &fileName);
    bool SaveHtmlHelpIndex(const QString &fileName);
    bool SaveTrHtmlHelpIndex(const QString &fileName);
    // A flat index when closing list tags outnumber opening ones; false after an error.
    bool PostProcessHHKFile(const QString &fileName);

    Tdm &DataModule() const { return m_dm; }
    TDataHost &MainWindow() const;
    TCompileHost &Host() const { return m_host; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void BuildWinHelpTab();
    void BuildHtmlHelpTab();
    void BuildWebsiteTab();
    void BuildDocTab();
    void BuildPDFTab();
    void BuildPocketPCTab();
    void BuildWxTab();
    void LoadInitialValues();
    void LoadUITexts();
    void ShowTargetButtonDown(QPushButton *button);

    // Once more, before the dialog closes, what the output lost (the warnings list).
    void ShowOutputLosses();
    bool OkWinHelp();
    bool OkHtmlHelp();
    bool OkWebsite(bool *stopped);
    bool OkDoc();
    bool OkPDF();
    bool OkPocketPC();
    bool OkWx();
    void RegistryRestrictionChecks();

    // The output folder of the page writer: web or HTML Help, translated or not.
    QString ExportBaseFolder(bool website) const;
    bool WebsitePageActive() const;
    // The wxWidgets book is being written.
    bool BookPageActive() const;
    // A flyover box for the popup page: appended to rvAllFlyovers; the area's address.
    QString FlyoverFor(const QString &popupContextString, const QString &width, bool websiteFolders);
    // Draws the OLE container into the next "QVOle{n}.jpg" under base/Images; the file path.
    QString OleSnapshot(RVControl &ole, const QString &base);
    QString HotImageHtml(RVControl &img);
    QString ExternalPageFile(const QString &contextString);
    QString ExpandableParagraphAddress(DataSet &links);
    bool AutoLinkOn() const;
    void ConnectControlHandlers();
    // Reads every tab's options from the project and shows them (LoadInitialValues).
    void LoadOptions();
    // Showing the dialog reads the options of its restore table again from the project into
    // the values the tabs show; the rest stay as the tabs hold them.
    void RestoreShownOptions();
    // After an options dialog: property 17, 41/42 (checked on "Yes" only) and the page-number
    // fields again, into the documentation value the tabs show.
    void ReadDocOptions();
    // A folder from the folder browser (through the modal runner); empty on Cancel.
    QString BrowseForFolder(const QString &start);
    QString P(int n) const;
    void SetP(int n, const QString &value);
    QString Settings() const; // the program settings file
    bool TranslationCompiled() const;

    // Variables of the project or the translation: marker, content, plain flag.
    struct VariableRow {
        QString Marker;
        QByteArray Content;
        bool PlainText = false;
    };
    std::vector<VariableRow> VariableRows();
    // A content read once per page: its plain text or its document.
    struct PreparedContent;
    // A content that is not a document stream is taken as plain text, with a warning
    // naming the variable (and the page, when one is given).
    QString ContentPlainText(const QByteArray &content, const QString &marker, const QString &page = QString());
    void WarnUnreadableVariable(const QString &marker, const QString &page, const QString &why);
    // from: where the search starts; moved to where this replacement began.
    bool ReplaceOne(RVDocument &doc, const VariableRow &row, std::unique_ptr<PreparedContent> &prepared, std::pair<int, int> &from,
                    const QString &page);
    // Plain texts of contents by their bytes, so that titles do not read a stream per marker.
    QHash<QByteArray, QString> m_plainTexts;

    // AutoLink's phrase list as the page files need it, made once per run.
    struct TAutoLinkPhrase {
        QString Line, Target;
        QByteArray Phrase, Anchor;
    };
    struct TAutoLinkPrepared {
        QStringList Source;
        int CodePage = -1;
        std::vector<TAutoLinkPhrase> Phrases;
    } m_autoLinkPrepared;

    // The keyword and page rows of the running compile (LookupScope).
    struct TPageFacts;
    struct TLookups;
    std::shared_ptr<TLookups> m_lookups; // shared: the type is complete only where it is used
    int m_lookupScopes = 0;
    // The scope's rows, or outside a scope rows read for this one question.
    std::shared_ptr<TLookups> Lookups();
    // The first page whose context string matches without case is only an external page.
    bool ExternalOnlyPage(const QString &contextString);

    Tdm &m_dm;
    TCompileHost &m_host;
};

} // namespace qv
