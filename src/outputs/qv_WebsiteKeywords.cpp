// The web site's keywords page "QVKeywords" + extension: the project's index keywords,
// indented by level, each linking to its first page in the frame "content".

#include "outputs/qv_WebsiteRun.h"

#include "common/qv_Log.h"
#include "common/qv_PageVariables.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_HtmlPages.h"
#include "compiler/qv_HtmlText.h"
#include "compiler/qv_KeywordTree.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/database/Connection.h"
#include "platform/database/DataSet.h"

#include <QHash>

namespace qv {

namespace {

// Turns the index keywords into one HTML page with a row for each keyword kept. The two public
// functions read the keys and build the tree, from the project or from the translation, and hand
// it to WriteKeywordsPage, which filters, indents and links the rows and saves the page. For a
// translation the tree holds the translated texts, while a table from key id to the project's
// keyword serves the conditions and page lookups.
QString HtmlText(QString text)
{
    // The ampersand has to go first: done last, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

// The page a keyword without sub-keywords links to: the first KeysTopics row's page. Null
// when the keyword is left out (that page is excluded by conditions); an empty text when it
// has no page to link to.
std::optional<QString> FirstPageOf(TWebsiteRun &run, const QString &keyword)
{
    // The compile's keyword and page rows, read once (not two queries per keyword).
    const QStringList pages = run.Dialog.KeywordPages(keyword);
    if (pages.isEmpty())
        return QString();
    const std::optional<TfrmCompile::TPageRow> page = run.Dialog.PageNoCase(pages.front());
    if (!page)
        return QString();
    // Only the first page counts: when it is left out the keyword goes too, even if it has further
    // pages.
    if (page->Revised)
        return std::nullopt;
    // A context string "intro" with the extension ".htm" gives "intro.htm".
    return page->ContextString.isEmpty() ? QString() : page->ContextString + run.Ext;
}

QString PreparedKeyword(TWebsiteRun &run, const QString &keyword)
{
    const TopicVariableFields none;
    // Topic variables are replaced with empty fields, as no page's values are at hand here; the
    // remaining variables are then replaced in that result.
    return run.Dialog.ReplaceAllDmVariables(ReplaceTopicVariables(keyword, none, HtmlRunNow()));
}

// The loop over the tree and the page around it; true once the loop has finished.
bool WriteKeywordsPage(TWebsiteRun &run, const QString &fileName, const KeyTree &tree, const QHash<int, QString> &baseText,
                       const char *routine)
{
    // Set once the rows are complete and before the file is saved, so an error while saving is
    // logged and the function still returns true.
    bool looped = false;
    try {
        const QString linkColour = run.Web(u"IFontColor");
        QStringList rows;
        for (const int n : tree.Order()) {
            const KeyNode &node = tree.Nodes[size_t(n)];
            // In a project run the table is empty and the node's own text is used. In a
            // translation run this is the project's keyword, by which the conditions and pages are
            // looked up.
            const QString base = baseText.value(node.Id, node.Text);
            run.Status(LoadStrW(QStringLiteral("IDS_PROGRESS_PROCESSING_INDEX_ENTRY")) + QLatin1Char(' ') + node.Text);
            // This drops one row only; the keywords below it are tested on their own.
            if (!run.Dialog.IncludeKeyword(base, QStringLiteral("Website")))
                continue;
            QString indent;
            // Five spaces for each level, so level 2 is indented by ten. They are non-breaking
            // because HTML would fold ordinary ones into one.
            for (int i = 0; i < node.Level * 5; ++i)
                indent += QStringLiteral("&nbsp;");
            const QString shown = HtmlText(PreparedKeyword(run, node.Text));
            // A keyword with sub-keywords becomes a heading without a link, and its own pages are
            // not looked up.
            if (tree.HasChildren(n)) {
                rows << QStringLiteral("<div>") + indent + QStringLiteral("<b><i>") + shown + QStringLiteral("</i></b></div>");
                continue;
            }
            const std::optional<QString> link = FirstPageOf(run, base);
            if (!link)
                continue;
            if (link->isEmpty())
                rows << QStringLiteral("<div>") + indent + shown + QStringLiteral("</div>");
            else
                rows << QStringLiteral("<div>") + indent + QStringLiteral("<a href=\"") + HtmlText(*link) +
                            QStringLiteral("\" target=\"content\" onclick=\"setUrlByHref(this)\"><font color=") + linkColour +
                            QStringLiteral(">") + shown + QStringLiteral("</font></a></div>");
        }
        looped = true;

        run.Status(LoadStrWV(QStringLiteral("IDS_SAVING_FILE"), fileName) + QStringLiteral("..."));
        QStringList page;
        // The number is the length of "about:internet", 14 characters. Browsers that honour this
        // mark treat the local page as one from the internet zone.
        page << QStringLiteral("<!-- saved from url=(0014)about:internet -->");
        page << QStringLiteral("<html>") << QStringLiteral("<head>");
        page << QStringLiteral("<title></title><script language=\"JavaScript1.3\" type=\"text/javascript\" src=\"QVTocParas.js\"></script>"
                               "<script language=\"JavaScript\" type=\"text/javascript\" src=\"QVUrlEngine.js\"></script>");
        page << WebsitePageStyle(run.Web(u"ISize"), run.Web(u"IFont"), run.Web(u"IFontColor"));
        run.Status(LoadStrW(QStringLiteral("IDS_PROGRESS_SETTING_BACKGROUND_COLOR")) + QStringLiteral("..."));
        page << WebsiteBodyTag(run, u"IUseBackImage", u"IBackImage", u"IBackColor");
        page << rows;
        page << QStringLiteral("</body>") << QStringLiteral("</html>");
        run.Status(LoadStrWV(QStringLiteral("IDS_SAVING_FILE"), LoadStrW(QStringLiteral("IDS_INDEX"))) + QStringLiteral("..."));
        THtmlText t(run.CodePage);
        QByteArray bytes;
        // Each line is encoded on its own and ends with CR LF, which the mark in the first line
        // needs to be recognised.
        for (const QString &line : page)
            bytes += t.Encode(line) + "\r\n";
        SaveAnsi(fileName, bytes);
    } catch (const std::exception &e) {
        LogMessage(QLatin1String(routine) + QStringLiteral(" exception: ") + QString::fromUtf8(e.what()));
    }
    return looped;
}

} // namespace

bool SaveWebsiteIndex(TWebsiteRun &run, const QString &fileName)
{
    KeyTree tree;
    try {
        tree = BuildTree(ReadKeys(&run.dm.db, false), false);
        // Sorting needs exactly "Yes"; with another value the tree keeps the order BuildTree gave
        // it.
        if (run.MainWindow.GetProjectProperty(pp::SortIndexAutomatically) == QLatin1String("Yes"))
            SortByKeyword(tree);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("SaveWebsiteIndex exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
    return WriteKeywordsPage(run, fileName, tree, {}, "SaveWebsiteIndex");
}

bool SaveTrWebsiteIndex(TWebsiteRun &run, const QString &fileName)
{
    KeyTree tree;
    QHash<int, QString> base;
    try {
        // The project's keywords are read first, keyed by id, so that a translated node finds its
        // original text by the same id.
        for (const KeyRow &r : ReadKeys(&run.dm.db, false))
            base.insert(r.Id, r.Keyword);
        // The translated keywords, sorted by their own text, a repeated text kept once.
        try {
            // The translated keys are read through the connection of dsTrK, or through dbTr when
            // that data set has none.
            Connection *c = run.dm.dsTrK.GetConnection() ? run.dm.dsTrK.GetConnection() : &run.dm.dbTr;
            tree = BuildTree(ReadKeys(c, true), true);
            LogMessage(QStringLiteral("vtDb now loaded, TotalCount=") + QString::number(tree.Nodes.size()));
            SortByTextWithoutRepeats(tree);
        } catch (const std::exception &e) {
            // A failure here does not end the routine: the page is still written from what the
            // tree holds, which may be nothing. A failure to read the project's keywords above
            // returns false without a page.
            LogMessage(QStringLiteral("LoadTrVIndexTree exception: ") + QString::fromUtf8(e.what()));
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("SaveTrWebsiteIndex exception: ") + QString::fromUtf8(e.what()));
        return false;
    }
    return WriteKeywordsPage(run, fileName, tree, base, "SaveTrWebsiteIndex");
}

} // namespace qv
