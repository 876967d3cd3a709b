// The web site's search data (one script line per page) and its top frame page with the
// contents, index and search buttons.

#include "compiler/qv_HtmlPages.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_PageVariables.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "compiler/qv_HtmlText.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "pages/qv_PageBlob.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QLineEdit>
#include <QSet>
#include <QUrl>

namespace qv {

namespace {

// Delimiters match in either letter case, since both sides are compared in upper case. Several
// delimiters in a row give no empty word: "one, two" split at comma and space gives "one" and
// "two".
QStringList SplitWords(const QString &text, const QString &delimiters)
{
    QStringList words;
    const QString upperDelimiters = delimiters.toUpper();
    QString word;
    for (const QChar c : text) {
        if (upperDelimiters.contains(c.toUpper())) {
            if (!word.isEmpty())
                words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no delimiter behind it and is added here.
    if (!word.isEmpty())
        words << word;
    return words;
}

// Copies one image under the same name into another folder. An empty name, or one SafeJoin gives
// no path for, is skipped, and a failed copy is only logged, so a lost picture does not stop the
// compile.
void CopyImage(const QString &fromFolder, const QString &toFolder, const QString &name, bool onlyWhenMissing)
{
    const std::optional<QString> from = SafeJoin(fromFolder, name), to = SafeJoin(toFolder, name);
    if (!from || !to || name.isEmpty())
        return;
    if (onlyWhenMissing && QFileInfo::exists(*to))
        return;
    // The name may hold folder parts, so the folder of the destination itself is made, not just
    // toFolder.
    QDir().mkpath(QFileInfo(*to).absolutePath());
    if (QString error; !CopyFileChecked(*from, *to, &error))
        LogMessage(QStringLiteral("FileCopy failed: ") + *from + QStringLiteral(": ") + error);
}

// The off condition a control marks: its ID, with begin true for a Begin IF; nullopt for
// any other item.
std::optional<std::pair<int, bool>> OffConditionMark(const RVItem &item, const QList<int> &off)
{
    if (!item.Control || item.Control->ClassName() != QLatin1String("TCondition"))
        return std::nullopt;
    bool ok = false;
    const int id = item.Control->StringProp(QStringLiteral("Caption")).trimmed().toInt(&ok);
    // A caption that is no number, or a condition that is not switched off, marks nothing, so its
    // text stays.
    if (!ok || !off.contains(id))
        return std::nullopt;
    return std::make_pair(id, item.Control->StringProp(QStringLiteral("Hint")) == QLatin1String("IF"));
}

// Cuts each block of a switched-off condition, by the rule the page file follows: from a
// Begin IF to the next End IF of the same condition at the same level; a begin without its
// end keeps what follows.
void CutOffConditionBlocks(RVDocument &doc, const QList<int> &off)
{
    // Each table cell has a document of its own and is cut by itself first. A begin in a cell
    // therefore never pairs with an end outside it.
    for (RVItem &item : doc.Items())
        if (item.Table)
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(r, c))
                        CutOffConditionBlocks(cell->Doc, off);
    for (int i = 0; i < doc.ItemCount(); ++i) {
        const auto begin = OffConditionMark(doc.GetItem(i), off);
        if (!begin || !begin->second)
            continue;
        for (int j = i + 1; j < doc.ItemCount(); ++j) {
            const auto end = OffConditionMark(doc.GetItem(j), off);
            if (end && end->first == begin->first && !end->second) {
                // Both marks go along with what lies between them, including marks of other
                // conditions.
                doc.DeleteRange(i, doc.GetOffsBeforeItem(i), j, doc.GetOffsAfterItem(j));
                // What followed the block has moved up to place i, so the loop must look at that
                // place again; otherwise a block starting right behind this one would be missed.
                --i;
                break;
            }
        }
    }
}

} // namespace

RVDocument ShownPageText(THtmlHelpRun &run, const RVDocument &doc)
{
    const QList<int> off = OffConditionIds(run);
    // The cuts are made in a copy, as the caller's document is const. With no condition switched
    // off the copy is returned uncut.
    RVDocument shown(doc);
    if (!off.isEmpty())
        CutOffConditionBlocks(shown, off);
    return shown;
}

// Makes the short text shown for a page from its first 100 characters, with line breaks turned
// into spaces. The dots are added to short texts as well: "Intro" and "Text" on two lines give
// "Intro Text...", and an empty page gives just the dots.
QString WebSummary(const RVDocument &scroll)
{
    QString plain = scroll.GetPlainText(80);
    // The editor counts a paragraph break as one character.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    QString s = plain.left(100);
    if (s.isEmpty())
        s = plain;
    // Trimming comes before the breaks become spaces, so blank lines at either end of the excerpt
    // leave nothing behind.
    s = s.trimmed();
    s.remove(QLatin1Char('\n'));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s.left(100) + QStringLiteral("...");
}

// Returns the page's words in page order, joined by commas. Words keep their letter case, and a
// word that occurs twice is listed twice.
QString GetWebsiteFullSearchTextWordList(const RVDocument &doc, const QString &stopWordFile, const QString &delimiters)
{
    LogMessage(QStringLiteral("GetWebsiteFullSearchTextWordList"));
    QString result;
    try {
        // Line breaks are added to the delimiters, or the last word of a line would run together
        // with the first of the next.
        const QStringList words = SplitWords(doc.GetPlainText(80), delimiters + QStringLiteral("\r\n"));
        LogMessage(QStringLiteral("wlist.count=%1").arg(words.size()));
        // No list, or one that cannot be read, leaves out no word: the page is still found
        // by every word it holds.
        QSet<QString> stop;
        if (!stopWordFile.isEmpty()) {
            QFile f(stopWordFile);
            if (f.open(QIODevice::ReadOnly)) {
                // Trimming also removes the carriage return that a file with CR LF line ends
                // leaves on each line. Stop words are kept case folded, and the page's words are
                // folded the same way for the lookup.
                for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
                    if (const QString w = line.trimmed(); !w.isEmpty())
                        stop.insert(w.toCaseFolded());
            } else {
                LogMessage(QStringLiteral("The stop-word list cannot be read, no word is left out: ") + stopWordFile);
            }
        }
        int added = 0;
        for (const QString &w : words) {
            // Besides the stop words, words of one or two characters and those with a colon or
            // slash are left out: "of" and "C:\temp" go, "Print" stays.
            if (stop.contains(w.toCaseFolded()) || w.size() <= 2 || w.startsWith(QLatin1Char('[')) || w.contains(QLatin1Char(':')) ||
                w.contains(QLatin1Char('\\')) || w.contains(QLatin1Char('/')))
                continue;
            result += w + QLatin1Char(',');
            ++added;
        }
        if (result.endsWith(QLatin1Char(',')))
            result.chop(1);
        LogMessage(QStringLiteral("wsLine=") + result + QStringLiteral(" iAdded=%1").arg(added));
    } catch (const std::exception &e) {
        // The result lives outside the try block, so the words gathered before the failure are
        // still returned.
        LogMessage(QStringLiteral("GetWebsiteFullSearchTextWordList exception: ") + QString::fromUtf8(e.what()));
    }
    return result;
}

// Appends one script line for the page, an element of the array s whose text holds five fields:
// title, file, summary, keywords and words. The summary and the word list are made from the same
// cut text, so they agree on what the page shows.
void AddWebSearchEntry(THtmlHelpRun &run, const THtmlPage &page, const RVDocument &text)
{
    TfrmCompile &d = run.Dialog;
    // The record holds what the page shows: no words of a block its condition leaves out.
    const RVDocument scroll = ShownPageText(run, text);
    // Without full text search this stays empty, but the field is still written, so the number of
    // fields does not change.
    QString words;
    if (run.Options.FullTextSearch)
        words = GetWebsiteFullSearchTextWordList(scroll, run.ExcludeWordListPath, run.WordDelimiters);
    // Field 1 reaches the page through "/" between its folder parts; no field may carry a
    // backslash into the script string.
    QString file = page.RelativeFile;
    // This must happen before the fields are made, because they drop backslashes:
    // "guide\intro.htm" would become "guideintro.htm" instead of "guide/intro.htm".
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const TopicVariableFields fields{page.Title, page.HelpID, page.ContextString, page.Modified};
    // Each field on its own, its variables replaced first: "^" separates the fields, so a
    // "^" of a title, a variable's text or a keyword would shift the file name's place onto
    // text of the author's (or a translator's), which the results page makes a link of. The
    // fields the page shows keep the character as an HTML code; the file name keeps it
    // percent-encoded; the fields only searched lose it.
    auto field = [&](const QString &text, const QString &caret) {
        // Variables are replaced before the characters are treated, as their values can bring in
        // line breaks, quotes and carets too.
        QString f = d.ReplaceAllDmVariables(ReplaceTopicVariables(text, fields, HtmlRunNow()));
        f.remove(QLatin1Char('\r'));
        f.remove(QLatin1Char('\n'));
        // The record stands in a script string in double quotes, which a double quote in the text
        // would end.
        f.replace(QLatin1Char('"'), QLatin1Char('`'));
        f.remove(QLatin1Char('\\'));
        f.replace(QLatin1Char('^'), caret);
        return f;
    };
    const QString shown = QStringLiteral("&#94;"), searched = QStringLiteral(" ");
    // A title "A^B" goes in as "A&#94;B" and a file "a^b.htm" as "a%5Eb.htm", so the only carets
    // left in the record are the four that join the fields.
    const QString entry = QStringList{field(page.ShownTitle, shown), field(file, QStringLiteral("%5E")), field(WebSummary(scroll), shown),
                                      field(run.dm.GetKeywords(page.ContextString, run.Tr ? 1 : 0), searched), field(words, searched)}
                              .join(QLatin1Char('^'));
    d.rvWebsiteIndex << QStringLiteral("s[%1] = \"").arg(run.WebSearchCount) + entry + QStringLiteral("\";");
    LogMessage(QStringLiteral("  Adding Website Search entry: ") + entry);
    // The count is the next array index and grows only after the line is added, so the indexes run
    // on without gaps.
    ++run.WebSearchCount;
}

// Writes the top frame's page in two stages: the author's text is exported to HTML and saved, then
// the text in memory gets its head, body tag and buttons and is saved again over the first file. A
// failed save throws, so the result is true whenever the function returns.
bool WriteWebTopPage(THtmlHelpRun &run)
{
    TfrmCompile &d = run.Dialog;
    LogMessage(QStringLiteral("Saving Website QVTop.html"));
    DataSet &web = run.Tr ? run.dm.dsTrWeb : run.dm.dsWeb;
    // Both helpers answer with an empty text or false when the settings are closed, have no record
    // or lack the field, so the page is written even then, without buttons.
    auto text = [&web](QStringView f) { return web.Active() && !web.IsEmpty() && web.FindField(f) ? web.FieldByName(f).AsString() : QString(); };
    auto flag = [&web](QStringView f) { return web.Active() && !web.IsEmpty() && web.FindField(f) && web.FieldByName(f).AsBoolean(); };
    QByteArray blob;
    const QStringView blobField = run.Tr ? QStringView(u"RVTranslated") : QStringView(u"RV");
    if (web.Active() && !web.IsEmpty() && web.FindField(blobField))
        blob = web.FieldByName(blobField).AsBytes();
    static const RVStyle kTemplate;
    QString problem;
    // An unreadable text leads to a warning only; the page still gets its buttons.
    RVDocument doc = PageDocumentOfBlob(blob, kTemplate, QStringLiteral("the web site's top page"), &problem);
    if (!problem.isEmpty())
        d.CompileWarning(QStringLiteral("The top page of the web site: its text could not be read (") + problem +
                         QStringLiteral("), so the top frame shows no text of its own; write it again in the web site's settings"));
    // Variables are replaced in the document, before the export, so their values pass through the
    // HTML writer like the rest of the text.
    d.ReplaceVariables(doc);
    const int codePage = HtmlPageCodePage(run);
    RVHtmlSaveOptions options;
    // Code page 0 stands for UTF-8. The writer then gets the UTF-8 option and no ANSI conversion;
    // otherwise it converts to the given code page.
    options.SaveOptions = codePage == 0 ? int(rvsoUTF8) : 0;
    options.AnsiCodePage = codePage == 0 ? 1252 : codePage;
    options.ConvertToAnsi = codePage != 0;
    d.ConnectExportEvents(options);
    const QString webFolder = run.OutputFolder;
    const QString file = webFolder + QStringLiteral("/QVTop") + run.Ext;
    // The text object must have the code page the writer used, since Find and Put encode their
    // texts with it before they touch the bytes.
    THtmlText t(codePage);
    t.SetBytes(RVHtmlWriter::SaveHTMLToBytes(doc, webFolder, options, false));
    if (!t.Save(file))
        throw std::runtime_error(("The top page could not be written: " + file).toStdString());
    run.Pause();

    LogMessage(QStringLiteral("Website Conditional Includes/Excludes in Html"));
    // This changes only the text in memory; the file gets it with the save at the end.
    RemoveOffConditionBlocks(run, t, true);

    t.Top();
    // The first Put replaces the empty title, and each further one inserts behind the one before,
    // so these calls must stay in the order of the page. Without an empty title none of this is
    // written, the HTML header included.
    if (t.Find(QStringLiteral("<TITLE></TITLE>"))) {
        t.Put(QStringLiteral("<title>Top</title>"));
        t.Put(QStringLiteral("<meta name=\"generator\" content=\"") + d.Host().ProductTitle + QStringLiteral("\">"));
        t.Put(run.HtmlHeader);
        t.Put(QStringLiteral("<script type=\"text/javascript\">\r"));
        t.Put(QStringLiteral("\tfunction contentsFixator(){\r"));
        t.Put(QStringLiteral("\t\tvar chromium = window.chrome, vendName = window.navigator.vendor, protoc = document.location.protocol;\r"));
        // In Chrome, a page opened from disk sends its parent to the home page by name; in all
        // other cases the parent is sent to its own address again.
        t.Put(QStringLiteral("\t    if(chromium !== null && chromium !== undefined && vendName === \"Google Inc.\" && protoc.indexOf('file') > -1){\r"));
        // The author's file name, percent-encoded: a quote in it cannot end the string.
        t.Put(QStringLiteral("\t    \tparent.location = '") + QString::fromLatin1(QUrl::toPercentEncoding(run.Options.HomePage, "/")) +
              QStringLiteral("';") + QStringLiteral("\r"));
        t.Put(QStringLiteral("\t    } else {\r"));
        t.Put(QStringLiteral("\t    \tparent.location.href = parent.location.href;\r"));
        t.Put(QStringLiteral("\t    }\r"));
        t.Put(QStringLiteral("\t}\r"));
        t.Put(QStringLiteral("</script>\r"));
    }
    t.Top();
    // Nothing is selected after Top, so this is inserted before everything else. It is the mark by
    // which Internet Explorer treats a local page as one from the Internet zone; 0014 is the
    // length of "about:internet".
    t.Put(QStringLiteral("<!-- saved from url=(0014)about:internet -->\r"));
    if (run.RightToLeft) {
        t.Top();
        // Only a tag without attributes matches; one that already has some stays as it is.
        if (t.Find(QStringLiteral("<html>")))
            t.Put(QStringLiteral("<html dir=rtl>"));
    }
    // Find searches forward only, so each search for another place starts from the top again.
    t.Top();
    if (t.Find(QStringLiteral("<body"))) {
        const qsizetype start = t.SelStart();
        // The selection is widened from "<body" to the end of the tag, so the next Put replaces
        // the whole tag with all the attributes the writer gave it.
        if (t.Find(QStringLiteral(">")))
            t.Select(start, t.SelEnd());
        const QString images = webFolder + QStringLiteral("/Images");
        const QString templatesImages = run.kx ? run.kx->DirTemplates + QStringLiteral("/Website/Images") : QString();
        if (flag(u"UseBackImage")) {
            t.Put(QStringLiteral("<body background=\"Images/") + text(u"TopBackImage") +
                  QStringLiteral("\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">"));
            // The background comes from the shared images and overwrites an earlier copy, so a
            // changed picture reaches the site.
            if (run.kx)
                CopyImage(run.kx->DirSharedImages, images, text(u"TopBackImage"), false);
        } else {
            t.Put(QStringLiteral("<body bgcolor=\"") + text(u"TopBackColor") +
                  QStringLiteral("\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">"));
        }
        // The position is right behind the new body tag, so the buttons come before the author's
        // own text.
        t.Put(QStringLiteral("<div id=\"Tabs\" style=\"position:absolute; left:0px; "));
        t.Put(QStringLiteral("top:[$TOP_POS]px; width:320px; height:16716px; z-index:1\">"));
        if (flag(u"UseContentsImage")) {
            // A translated run copies the picture only when it is missing and so keeps one already
            // in the output; an untranslated run overwrites it. The other two buttons follow the
            // same rule.
            CopyImage(templatesImages, images, text(u"ContentsImage"), run.Tr);
            // The link itself leads nowhere; the click calls the function written into the head
            // above.
            t.Put(QStringLiteral("<a href=\"JavaScript:void(0)\" onclick=\"contentsFixator()\">"));
            t.Put(QStringLiteral("<img src=\"Images/") + text(u"ContentsImage") + QStringLiteral("\" alt=\"") + run.ContentsHint +
                  QStringLiteral("\" border=\"0\"></a>"));
        }
        if (flag(u"UseIndexImage")) {
            CopyImage(templatesImages, images, text(u"IndexImage"), run.Tr);
            // This button and the search button load their pages into the frame named "toc", not
            // into the top frame.
            t.Put(QStringLiteral("<a href=\"QVKeywords") + run.Ext + QStringLiteral("\" target=\"toc\"><img src=\"Images/") + text(u"IndexImage") +
                  QStringLiteral("\" alt=\"") + run.IndexHint + QStringLiteral("\" border=\"0\"></a>"));
        }
        if (flag(u"UseSearchImage")) {
            CopyImage(templatesImages, images, text(u"SearchImage"), run.Tr);
            t.Put(QStringLiteral("<a href=\"QVSearch") + run.Ext + QStringLiteral("\" target=\"toc\"><img src=\"Images/") + text(u"SearchImage") +
                  QStringLiteral("\" alt=\"") + run.SearchHint + QStringLiteral("\" border=\"0\"></a>"));
        }
        t.Put(QStringLiteral("</div>"));
    }
    t.Top();
    // Fills in the distance from the top that the button block left open. Only the first
    // occurrence is replaced.
    if (t.Find(QStringLiteral("[$TOP_POS]")))
        t.Put(text(u"ImagePosFromTop"));
    if (!t.Save(file))
        throw std::runtime_error(("The top page could not be written: " + file).toStdString());
    run.Pause();
    LogMessage(QStringLiteral("  Saved ") + file);
    return true;
}

} // namespace qv
