#pragma once
// The HTML page compiler's driver: one routine turns the project's pages into an HTML
// Help file, a wxWidgets help book or (in web mode) the web site's pages. It derives the
// compile state from the dialog, the project properties and the settings, writes the
// project file, the support files and the programmer's header files, and runs the later
// stages through the seams below: the page loop, the popup phases and the flyover pages,
// then the contents and index files and the compile itself. Until those stages exist
// their defaults do the least that keeps the lists right (the page loop adds each page's
// list lines) or say they are missing (the last stages), and tests fill them with lines.

#include "compiler/qv_CompileOptions.h"
#include "compiler/qv_HelpContextHeaders.h"
#include "compiler/qv_HhpFile.h"
#include "compiler/qv_HtmlSupportFiles.h"
#include "platform/richtext/formats/RVHtmlWriter.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

class TDataHost;
class TIniSettings;
class TfrmCompile;
class Tdm;

enum class THtmlPhaseResult { Ok, Cancelled, Failed };

// The compile state of one run, shared with the stages behind the seams.
struct THtmlHelpRun {
    THtmlHelpRun(TfrmCompile &dialog, int webPages);
    TfrmCompile &Dialog;
    Tdm &dm;
    TDataHost &MainWindow;
    TIniSettings *kx = nullptr;

    bool Web = false, Wx = false, Tr = false;
    int PauseCount = 0;
    bool FramesetReturn = true, ResizeImages = true, KeepImageDimensions = true, SaveListsAsText = false;
    bool SearchHighlighting = true, HighlightAsOnePhrase = true;
    QString WordDelimiters;
    bool RightToLeft = false;
    bool IncludeNonscroll = false, BrowseButtons = false, Ansi = false, IntCharset = false, QuickCompile = false;
    // The code page description the pages declare when IntCharset is on ("1251 ANSI - Cyrillic").
    QString HtmlCharset;
    QString Ext, OutputFolder, Base, PopupKind, HomePage;
    bool Flyovers = false;
    QString NextHint, PreviousHint, ContentsHint, IndexHint, SearchHint;
    QString HtmlHeader;
    QStringList ImageReferences;
    bool Merged = false;
    QStringList MapList, BookmarkMapList, BookmarkAliasList, PopupFiles;
    QStringList ZipList; // the wxWidgets book's file list
    int OleImageCounter = 0, WinHelpPopupCounter = 0;
    RVHtmlPictureFiles Pictures; // the pictures the page, nonscroll and popup exports write
    bool PagesFlag = false, PopupsFlag = false;
    bool HasPopups = false;
    QString ExcludeWordListPath;
    TBrowseImages BrowseImages;
    THhpProjectFile Hhp;
    THelpContextHeaders Headers;

    // The tab's options as the compile takes them, after an unattended INI file's.
    THtmlOptions Options;

    // ---- The page loop, the popups and the web search data ----
    int WebSearchCount = 0;          // search entries of this compile
    bool PageWriterStarted = false;  // the export events' counters set for this run
    QList<int> OffConditions;        // switched-off build conditions, read once
    bool OffConditionsRead = false;
    // The links to topics that open in a window or frame of their own, by the case-folded
    // context string of the page holding them (in LinkID order); read once.
    struct TWindowLink {
        QString LinkID, LinkToCS, Window, Frame, Bookmark;
    };
    QHash<QString, QList<TWindowLink>> WindowLinks;
    bool WindowLinksRead = false;
    bool WinHelpCompilerMissingTold = false;

    // What the page loop writes for one page besides its file: its [FILES] line, its [MAP]
    // line and its header lines.
    void AddPageListLines(const QString &contextString, int helpId);
    // The network pause between file writes.
    void Pause();
    // The progress panel's status text.
    void Status(const QString &text);
};

struct TTrFilters {
    int Revision = 0, Status = 0; // entries of cmbRevision and cmbTrStatusFilter
};

struct THtmlCompileSeams {
    std::function<THtmlPhaseResult(THtmlHelpRun &)> FlyoverPages, PageLoop, PopupPhases, ContentsAndIndex, CompileAndShow;
    // Applies the current flyover theme to a copied "QVFlyoverPopups.js" (and its style sheet).
    std::function<void(THtmlHelpRun &run, const QString &script)> ApplyFlyoverTheme;
    // The main window's translation filters, and setting them (which reselects the pages).
    std::function<TTrFilters()> GetTrFilters;
    std::function<void(const TTrFilters &)> SetTrFilters;
    // Referenced projects, the page properties panel, the clock and the pause's wait.
    std::function<void(bool translation)> OpenReferencedProjects;
    std::function<void()> CloseReferencedTrProjects;
    std::function<void(int pageId)> LoadPageProperties;
    std::function<QDateTime()> Now;
    std::function<void(int milliseconds)> Wait;
};

// The process-wide seams; empty members take their defaults.
void SetHtmlCompileSeams(THtmlCompileSeams seams);
THtmlCompileSeams &HtmlCompileSeams();

// The unattended INI's options of the target (webPages 1: "Website Options") put into the
// dialog ahead of the page writer: the web-site generator applies them before its own first
// step, and the page writer of that compile then leaves them as they are.
void ApplyUnattendedOptionsAhead(TfrmCompile &dialog, int webPages);

// TCompileGenerators::CompileHtmlHelp. webPages 0: HTML Help or wxWidgets by the active
// tab; 1: the web site's pages.
bool CompileHtmlHelpDriver(TfrmCompile &dialog, int webPages);

// A page loop that writes no page file: every page of the contents tree that the target compiles adds
// its list lines (no page file is written).
THtmlPhaseResult PageListLinesOnly(THtmlHelpRun &run);

} // namespace qv
