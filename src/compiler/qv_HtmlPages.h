#pragma once
// The HTML page compiler's pages: the page loop over the contents tree, the assembly of
// each exported page file, the popup support and popup files of the four popup kinds, and
// the web site's search entries and top page. The driver (qv_HtmlHelpCompile.h) runs them
// as its page loop, flyover and popup phases.
//
// Files: qv_HtmlPages.cpp (the loop, region texts, export, quick compile and its stamps),
// qv_HtmlPageAssembly.cpp (layout, finishing, secondary windows), qv_HtmlPopups.cpp,
// qv_WebSearchData.cpp, qv_HtmlText.h (the text editing of written files).

#include "compiler/qv_HtmlHelpCompile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class RVDocument;
class TPropertyStore;
class THtmlText;

// The phases.
THtmlPhaseResult HtmlPageLoop(THtmlHelpRun &run);
// Files the author keeps, written unsynced one after another, reach the disk together: the
// writing of every file is started first and then each is waited for, so the file system
// commits them in one go (a sync as each was written waited for the disk once per file).
// Raises with the message of a file that cannot be synced.
void SyncWrittenFiles(const QStringList &files);
THtmlPhaseResult HtmlFlyoverPopupPages(THtmlHelpRun &run);
THtmlPhaseResult HtmlPopupPhases(THtmlHelpRun &run);

// A page being written, as the assembly and the popup support read it.
struct THtmlPage {
    int ID = 0;
    QString Title;      // the page row's own title (reserved variables)
    QString ShownTitle; // the title written into the page (translated in translation mode)
    QString ContextString;
    int HelpID = 0;
    QDateTime Modified;
    QString RelativeFile; // ContextString + extension, "/" between folder parts
    QString File;         // in the output folder
    const TPropertyStore *Props = nullptr;
};

// The file of a context string below the output folder ("Sub\Page" -> "Sub/Page.htm");
// nullopt for a name that would leave the folder ("..", an absolute path, a drive letter).
std::optional<QString> PageRelativeFile(const QString &contextString, const QString &ext);

// The code page of the run's 8-bit pages; 0 for UTF-8 pages.
int HtmlPageCodePage(const THtmlHelpRun &run);

// The clock of the run (a test's fixed clock when one is set).
QDateTime HtmlRunNow();

// The IDs of the build conditions that are switched off.
QList<int> OffConditionIds(THtmlHelpRun &run);

// ---- Page file assembly ----
// Layout, finishing and secondary windows of an exported page held in text; the file is
// saved by the caller. nonscroll: the page's non-scrolling region (empty when not used).
void AssemblePageFile(THtmlHelpRun &run, const THtmlPage &page, const RVDocument &nonscroll, THtmlText &text);
// The line of a web page's script that brings the page, opened outside the frameset, back into
// the frameset of the home page; climb: the "../" its addresses take to leave its sub-folder.
QString FramesetReturnLine(THtmlHelpRun &run, const THtmlPage &page, int climb);
// The text a web page holds when it returns to the frameset, whatever the home page. Only a
// page laid out in two regions, which holds the second text, has that script.
inline constexpr char kFramesetReturnTest[] = "<script>if (parent.location == self.location)";
inline constexpr char kTwoRegionPageTest[] = "<div id=\"QVNonScroll\">";
// Every block of each switched-off condition cut out of the text; logBlocks logs each.
void RemoveOffConditionBlocks(THtmlHelpRun &run, THtmlText &text, bool logBlocks);

// ---- Popups ----
// The popup kind's scripts, styles and objects in a page.
void AddPopupSupport(THtmlHelpRun &run, const THtmlPage &page, THtmlText &text);

// ---- Web site ----
// The first 100 characters of the scrolling text and "...".
QString WebSummary(const RVDocument &scroll);
// The page's full-text search words joined by ","; stop words from the file.
QString GetWebsiteFullSearchTextWordList(const RVDocument &doc, const QString &stopWordFile, const QString &delimiters);
// The page's text as its file shows it: the blocks of switched-off conditions cut out.
RVDocument ShownPageText(THtmlHelpRun &run, const RVDocument &doc);
// Adds the page's entry "s[n] = "...";" to the dialog's search script lines, from the text
// the page shows.
void AddWebSearchEntry(THtmlHelpRun &run, const THtmlPage &page, const RVDocument &scroll);
// The top frame page "QVTop" + extension.
bool WriteWebTopPage(THtmlHelpRun &run);

} // namespace qv
