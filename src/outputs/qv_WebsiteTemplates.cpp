// The web compile's template steps: the search pages and the search form, the contents
// scripts, and the contents data file "QVTocTab.js".

#include "outputs/qv_WebsiteRun.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_PageImages.h"
#include "common/qv_PageVariables.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_HtmlHelpLists.h"
#include "compiler/qv_HtmlPages.h"
#include "compiler/qv_HtmlSupportFiles.h"
#include "compiler/qv_HtmlText.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/system/CodePages.h"
#include "platform/system/Paths.h"

#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

namespace qv {

// Gives the number only, and the callers add "em" or a comma. The size is looked up as text and
// has to match a key exactly.
QString PointSizeToEm(const QString &size)
{
    // From "4" on the value is the size less 2, divided by 10: "12" gives 1.0 and "30" gives 2.8.
    // "2" is the exception with 0.1. The table is built at the first call and kept for later ones.
    static const QHash<QString, QString> table = {
        {"2", "0.1"},  {"4", "0.2"},  {"5", "0.3"},  {"6", "0.4"},  {"7", "0.5"},  {"8", "0.6"},  {"9", "0.7"},  {"10", "0.8"},
        {"11", "0.9"}, {"12", "1.0"}, {"13", "1.1"}, {"14", "1.2"}, {"15", "1.3"}, {"16", "1.4"}, {"17", "1.5"}, {"18", "1.6"},
        {"20", "1.8"}, {"22", "2.0"}, {"24", "2.2"}, {"26", "2.4"}, {"28", "2.6"}, {"30", "2.8"}};
    // Sizes without an entry, such as "19", "12.5", " 12" or an empty field, get the value of
    // "10".
    return table.value(size, QStringLiteral("0.8"));
}

QString WebsiteVariableText(TWebsiteRun &run, const QString &marker, const QString &def)
{
    const QString text = run.Dialog.ReplaceDmVariables(marker);
    // An unchanged marker means that no value was found for it. An empty value is treated alike,
    // so an author cannot blank out a text this way and gets def instead.
    return text == marker || text.isEmpty() ? def : text;
}

// Returns the whole opening tag, with either an image or a colour, not both. Choosing the image
// has a side effect: the file is copied to the site's Images folder.
QString WebsiteBodyTag(TWebsiteRun &run, const char16_t *useImage, const char16_t *image, const char16_t *colour)
{
    const QString name = run.Web(image).trimmed();
    if (run.WebFlag(useImage) && !name.isEmpty()) {
        // The name comes from a project field, so both paths go through SafeJoin, which may give
        // no path. Each result is therefore tested before it is dereferenced.
        const auto from = SafeJoin(run.TplDir + QStringLiteral("/Images"), name);
        const auto to = SafeJoin(run.OutDir + QStringLiteral("/Images"), name);
        // A chosen image that is not there leaves the page its colour.
        if (from && to && QFileInfo(*from).isFile()) {
            CopyWebFile(*from, *to);
            // The file paths above use the name as entered, but an address needs forward slashes:
            // "sub\a.gif" becomes "Images/sub/a.gif".
            QString src = name;
            src.replace(QLatin1Char('\\'), QLatin1Char('/'));
            return QStringLiteral("<body background=\"Images/") + src + QStringLiteral("\">");
        }
        LogMessage(QStringLiteral("The background image is missing from the templates: ") + name);
    }
    return QStringLiteral("<body bgcolor=\"") + run.Web(colour) + QStringLiteral("\">");
}

QString WebsitePageStyle(const QString &size, const QString &font, const QString &colour)
{
    // The returned text ends with "</head>" because it takes the place of that tag, and without it
    // the head would stay open. The size goes in as points, not through PointSizeToEm as in the
    // contents scripts.
    return QStringLiteral("<style type=\"text/css\"><!-- body{font-size: ") + size + QStringLiteral("pt; font-family: \"") + font +
           QStringLiteral("\"; color: ") + colour + QStringLiteral(";} --></style></head>");
}

// Gives the text with a single carriage return between lines and none at the end, so "a\r\nb\r\n"
// comes out as "a\rb". A blob that does not look like UTF-16 gives an empty text, and PutHeader
// then adds nothing to the page.
QString HtmlHeaderTextOfBlob(const QByteArray &blob, int codePage)
{
    QByteArray data = blob;
    // A leading FF FE is taken as proof of UTF-16, and the length is then not tested. Without the
    // mark an odd number of bytes rules it out, since each UTF-16 unit takes two.
    if (data.startsWith("\xFF\xFE"))
        data = data.mid(2);
    else if (data.size() % 2 != 0)
        return {}; // no UTF-16 text at all
    QStringDecoder utf16(QStringDecoder::Utf16LE);
    QString text = utf16(data);
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);
    // What the ANSI view of the text begins with: bytes that were never UTF-16 read as
    // characters the code page lacks.
    QString head;
    for (const QChar c : text.left(2))
        head += FitsCodePage(QString(c), codePage) ? c : QLatin1Char('?');
    if (text.isEmpty() || (text.size() == 1 && head == QLatin1String("?")) || head.startsWith(QLatin1String("??")))
        return {};
    // The pairs must be replaced first. Otherwise the next line would turn "\r\n" into two line
    // feeds and so double the lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
}

namespace {

// Puts a text on one line. A "\r\n" pair becomes one blank, while a line feed alone vanishes
// without one.
QString OneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    return text;
}

// The header text after "</title>", from the start.
void PutHeader(TWebsiteRun &run, THtmlText &t)
{
    // Put replaces what Find has just found, so the tag is written again in front of the header.
    // The caller goes on searching from the position left here and not from the top.
    t.Top();
    if (t.Find(QStringLiteral("</title>")))
        t.Put(QStringLiteral("</title>") + run.HeaderText);
}

void PutBodyAndStyle(TWebsiteRun &run, THtmlText &t, const char16_t *use, const char16_t *image, const char16_t *colour)
{
    t.Top();
    PutMarker(t, QStringLiteral("<body>"), WebsiteBodyTag(run, use, image, colour));
    // The search only runs forward, and "</head>" stands before the body tag just replaced, so it
    // would be missed without going back to the top.
    t.Top();
    PutMarker(t, QStringLiteral("</head>"), WebsitePageStyle(run.Web(u"SSize"), run.Web(u"SFont"), run.Web(u"SFontColor")));
}

// The search pages' texts are the author's plain text (variables of those names): escaped, so
// that a "<", "&" or double quote shows as itself in the page and in the button's caption.
QString GoText(TWebsiteRun &run) { return WebsiteVariableText(run, QStringLiteral("[$GO]"), LoadStrW(QStringLiteral("IDS_GO"))).toHtmlEscaped(); }

// Writes one row of the contents table. The texts are put between double quotes as they come, so a
// caller must already have dealt with quotes and backslashes, by JsString where a text can contain
// them.
QString TocRow(const QStringList &texts)
{
    QStringList quoted;
    for (const QString &t : texts)
        quoted << QLatin1Char('"') + t + QLatin1Char('"');
    return QStringLiteral("tocTab[ir++] = new Array (") + quoted.join(QStringLiteral(", ")) + QStringLiteral(");");
}

// An entry may have fewer properties than the number asked for. The empty text returned then
// counts as "not Yes" in the tests of BuildTocTab.
QString Prop(const TContentsEntry &e, int n) { return n < e.Properties.size() ? e.Properties.at(n) : QString(); }

QString TrWeb(TWebsiteRun &run, const char16_t *field)
{
    DataSet &w = run.dm.dsTrWeb;
    const QStringView f(field);
    // The order matters: the rows are asked about only when the data set is open, and the field is
    // read only once it is known to exist. A project without translated website data thus gives an
    // empty text, not an error.
    if (!w.Active() || w.IsEmpty() || !w.FindField(f))
        return {};
    return w.FieldByName(f).AsString();
}

} // namespace

// A template that cannot be loaded is passed over and its page is not written, while the other two
// go on. PutMarker searches onward from the last replacement, so the calls have to follow the
// order of the markers in each template. One that stands earlier would be left as it is.
void FillSearchPages(TWebsiteRun &run)
{
    // The results page.
    if (THtmlText t(run.CodePage); t.Load(run.TplFile(QStringLiteral("QVSearchResults.htm")))) {
        PutHeader(run, t);
        PutMarker(t, QStringLiteral("[$GO]"), GoText(run));
        PutMarker(t, QStringLiteral("[$PAGES_FOUND]"),
                  WebsiteVariableText(run, QStringLiteral("[$PAGES_FOUND]"), LoadStrW(QStringLiteral("IDS_SEARCH_PAGES_FOUND"))).toHtmlEscaped());
        // The background fields differ between the two pages, but the font, size and colour of the
        // text come from the same S fields for both. The call stands last because it moves the
        // position back to the top.
        PutBodyAndStyle(run, t, u"SResultsUseBackImage", u"SResultsBackImage", u"SResultsBackColor");
        SaveEncoded(run, run.OutFile(QStringLiteral("QVSearchResults") + run.Ext), t);
    }
    // The search page.
    if (THtmlText t(run.CodePage); t.Load(run.TplFile(QStringLiteral("QVSearch.htm")))) {
        PutHeader(run, t);
        PutMarker(t, QStringLiteral("[$GO]"), GoText(run));
        // The line breaks go before the escaping. A double quote in the author's text then becomes
        // an entity and cannot end an attribute.
        PutMarker(t, QStringLiteral("[$TYPE]"),
                  OneLine(WebsiteVariableText(run, QStringLiteral("[$TYPE]"), LoadStrW(QStringLiteral("IDS_TYPE_SEARCH_TEXT")))).toHtmlEscaped());
        PutMarker(t, QStringLiteral("[$NO_LOCAL_SEARCH]"),
                  OneLine(WebsiteVariableText(run, QStringLiteral("[$NO_LOCAL_SEARCH]"),
                                              LoadStrWDef(QStringLiteral("IDS_NO_LOCAL_SEARCH_TEXT"),
                                                          QStringLiteral("In this browser, the Search feature will only work once you "
                                                                         "have uploaded your website to the internet."))))
                      .toHtmlEscaped());
        PutMarker(t, QStringLiteral("[$EXACT]"),
                  OneLine(WebsiteVariableText(run, QStringLiteral("[$EXACT]"), LoadStrW(QStringLiteral("IDS_SEARCH_INFO")))).toHtmlEscaped());
        PutBodyAndStyle(run, t, u"SUseBackImage", u"SBackImage", u"SBackColor");
        SaveEncoded(run, run.OutFile(QStringLiteral("QVSearch") + run.Ext), t);
    }
    // The search form script.
    if (THtmlText t(run.CodePage); t.Load(run.TplFile(QStringLiteral("QVSearchForm.js")))) {
        // This has to be the very name under which the results page is saved above, extension
        // included, or the form would lead to a page that does not exist.
        PutMarker(t, QStringLiteral("[$RESULTS]"), QStringLiteral("QVSearchResults") + run.Ext);
        SaveEncoded(run, run.OutFile(QStringLiteral("QVSearchForm.js")), t);
    }
}

// Works on the copy in the output folder, not on the template, so that file must be there before
// the call. It may already have been filled by an earlier run, which is why the settings further
// down are recognised in each of their forms.
void FillTocParas(TWebsiteRun &run)
{
    const QString path = run.OutFile(QStringLiteral("QVTocParas.js"));
    THtmlText t(run.CodePage);
    // Unlike a missing search page, an unreadable file raises an error here, which the caller has
    // to handle.
    if (!t.Load(path))
        throw std::runtime_error(("The contents parameters could not be read: " + path).toStdString());
    t.Top();
    PutMarker(t, QStringLiteral("[$BACK_COLOR]"), run.Web(u"BackColor"));
    PutMarker(t, QStringLiteral("[$HEADING_COLOR]"), run.Web(u"HeadingColor"));
    PutMarker(t, QStringLiteral("[$LAST_VISITED_COLOR]"), run.Web(u"LastVisitedColor"));
    PutMarker(t, QStringLiteral("[$ACTIVE_COLOR]"), run.Web(u"Activecolor"));
    PutMarker(t, QStringLiteral("[$TITLE_COLOR]"), run.Web(u"TitleColor"));
    PutMarker(t, QStringLiteral("mLevel = 1,"), run.P(35) == QLatin1String("Yes") ? QStringLiteral("mLevel = 9,") : QStringLiteral("mLevel = -1,"));
    const QString title = PointSizeToEm(run.Web(u"TitleSize")), heading = PointSizeToEm(run.Web(u"HeadingSize"));
    PutMarker(t, QStringLiteral("[$TITLE_SIZE]"), title);
    PutMarker(t, QStringLiteral("[$HEADING_SIZE]"), heading);
    // Replaces the first "0.8," behind the heading size just written. The position already stands
    // after that value, so a heading size of 0.8 put in by the previous call is not taken for this
    // one.
    PutMarker(t, QStringLiteral("0.8,"), heading + QLatin1Char(','));
    PutMarker(t, QStringLiteral("[$TITLE_SIZE_IE]"), title);
    PutMarker(t, QStringLiteral("[$HEADING_SIZE_IE]"), heading);
    PutMarker(t, QStringLiteral("[$TITLE_FONT]"), run.Web(u"TitleFont"));
    PutMarker(t, QStringLiteral("[$HEADING_FONT]"), run.Web(u"HeadingFont"));

    const QString section = QStringLiteral("Website");
    const int scroll = ReadProjectSettingInteger(section, QStringLiteral("AutoScroll"), 1);
    // Either form may be in the file, and it is changed only when the setting asks for the other.
    // The position is not reset between the three settings, so they are looked for in this order,
    // behind the heading font.
    if (t.Find(QStringLiteral("tocScroll=false,"))) {
        if (scroll == 1)
            t.Put(QStringLiteral("tocScroll=true,"));
    } else if (t.Find(QStringLiteral("tocScroll=true,"))) {
        if (scroll == 0)
            t.Put(QStringLiteral("tocScroll=false,"));
    }
    const int collapse = ReadProjectSettingInteger(section, QStringLiteral("AutoCollapseHeadings"), 0);
    // The form (2,0) is replaced in any case, by (2,1) for a setting of 1 and by (2,2) for other
    // values. The two later forms are switched only by an exact 0 or 1.
    if (t.Find(QStringLiteral("tocBehaviour = new Array(2,0)"))) {
        t.Put(collapse == 1 ? QStringLiteral("tocBehaviour = new Array(2,1)") : QStringLiteral("tocBehaviour = new Array(2,2)"));
    } else if (t.Find(QStringLiteral("tocBehaviour = new Array(2,1)"))) {
        if (collapse == 0)
            t.Put(QStringLiteral("tocBehaviour = new Array(2,2)"));
    } else if (t.Find(QStringLiteral("tocBehaviour = new Array(2,2)"))) {
        if (collapse == 1)
            t.Put(QStringLiteral("tocBehaviour = new Array(2,1)"));
    }
    const int names = ReadProjectSettingInteger(section, QStringLiteral("ShowPageNamesInURL"), 1);
    if (t.Find(QStringLiteral("URLMatchesCurrentPage = true;"))) {
        if (names == 0)
            t.Put(QStringLiteral("URLMatchesCurrentPage = false;"));
    } else if (t.Find(QStringLiteral("URLMatchesCurrentPage = false;"))) {
        if (names == 1)
            t.Put(QStringLiteral("URLMatchesCurrentPage = true;"));
    } else {
        // The file has neither form from the current position on, so the line is added at its end,
        // after a line break if the last line lacks one.
        QByteArray bytes = t.Bytes();
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += "\r\n";
        bytes += names == 1 ? "URLMatchesCurrentPage = true;" : "URLMatchesCurrentPage = false;";
        t.SetBytes(bytes);
    }
    // Saved as the bytes stand, in the ANSI code page whether Apple Mac support is on or off,
    // whereas QVDisplayToc.js goes through SaveEncoded.
    SaveAnsi(path, t.Bytes());
    LogMessage(QStringLiteral("Updated and Saved variables in: QVTocParas.js"));
}

void FillDisplayToc(TWebsiteRun &run)
{
    const QString path = run.OutFile(QStringLiteral("QVDisplayToc.js"));
    THtmlText t(run.CodePage);
    if (!t.Load(path))
        throw std::runtime_error(("The contents script could not be read: " + path).toStdString());
    // The project's own text decides whether there is a block, in translation mode too. Only the
    // words are then taken from the translated row.
    if (!run.Web(u"CopyrightText").isEmpty()) {
        const QString font = run.Web(u"CopyrightFont").isEmpty() ? QStringLiteral("Verdana") : run.Web(u"CopyrightFont");
        const QString text = GetHtmlCodesForWideString(run.Tr ? TrWeb(run, u"CopyrightTextTranslated") : run.Web(u"CopyrightText"));
        // These are the four characters of two script escapes, not real line breaks, because the
        // block stands inside a script string, which a real break would cut off.
        const QString nr = QStringLiteral("\\n\\r");
        QString block = QStringLiteral("<hr>") + nr + QStringLiteral(" <div style=\\\"font-family: ") + font + QStringLiteral("; font-size:") +
                        PointSizeToEm(run.Web(u"CopyrightSize")) + QStringLiteral("em; color:") + run.Web(u"CopyrightColor") +
                        QStringLiteral("\\\">") + nr + QStringLiteral(" ") + text + nr + QStringLiteral("  </div>");
        block.replace(QLatin1Char('"'), QLatin1Char('\''));
        t.Top();
        PutMarker(t, QStringLiteral("[$X$COPYRIGHT]"), block);
    }
    t.Top();
    PutMarker(t, QStringLiteral("[$TOPIC_IMG]"), run.Web(u"ImageTopic"));
    PutMarker(t, QStringLiteral("[$OPEN_IMG]"), run.Web(u"ImageOpen"));
    PutMarker(t, QStringLiteral("[$CLOSED_IMG]"), run.Web(u"ImageClosed"));
    // The topic image is filled in twice because PutMarker replaces one place per call and the
    // marker is expected again behind the closed image.
    PutMarker(t, QStringLiteral("[$TOPIC_IMG]"), run.Web(u"ImageTopic"));
    t.Top();
    PutMarker(t, QStringLiteral("[$HOME_INDEX_PAGE]"), JsString(run.HomePage)); // stands in a script string
    SaveEncoded(run, path, t);
}

// Builds the script that fills tocTab: a Top row, then one row for each entry that belongs on the
// site. The five columns are path, title, link, help number and context string.
QStringList BuildTocTab(TWebsiteRun &run)
{
    QStringList lines;
    lines << QStringLiteral("var tocTab = new Array();var ir=0;");
    const TContentsTree tree = TContentsTree::Load(run.Dialog, run.Tr);

    // The top row: the site's title and its start page.
    QString k = run.P(pp::DefaultTopic);
    if (k.isEmpty()) {
        for (const TContentsEntry &e : tree.Nodes)
            if (e.HasRow && e.PageType == QLatin1String("T")) {
                k = e.ContextString;
                LogMessage(QStringLiteral("No default topic: the contents start with the first topic, ") + k);
                break;
            }
    }
    // Without any topic the Top row is still written, with empty texts, so the table keeps its
    // first row.
    if (k.isEmpty()) {
        lines << TocRow({QStringLiteral("Top"), QString(), QString(), QString(), QString()});
    } else {
        QString title = run.Tr ? TrWeb(run, u"TitleTextTranslated") : run.Web(u"TitleText");
        TopicVariableFields fields;
        // Only when the site has no title of its own is the start page's title used, found by its
        // context string regardless of case. fields stays empty otherwise, as a site title belongs
        // to no topic.
        if (title.isEmpty()) {
            for (const TContentsEntry &e : tree.Nodes)
                if (e.HasRow && e.ContextString.compare(k, Qt::CaseInsensitive) == 0) {
                    title = run.Tr ? e.TrTitle : e.Title;
                    fields = {e.Title, e.HelpID, e.ContextString, QDateTime()};
                    break;
                }
        }
        // The heading of the contents shows what the page's own entry shows: its variables
        // replaced, then coded.
        title = run.Dialog.ReplaceAllDmVariables(ReplaceTopicVariables(title, fields, HtmlRunNow()));
        title.replace(QLatin1Char('"'), QLatin1Char('\''));
        title = GetHtmlCodesForWideString(title);
        lines << TocRow({QStringLiteral("Top"), JsString(title), JsString(k + run.Ext), QString(), QString()});
    }

    // One row per node; the path counts every sibling, written or not.
    std::vector<int> position(tree.Nodes.size(), 0);
    // Gives each entry its place among its siblings, counted from 0. All places must be set before
    // the rows are written, because a row's path also needs those of its parents.
    auto fill = [&](const std::vector<int> &children) {
        for (size_t n = 0; n < children.size(); ++n)
            position[size_t(children[n])] = int(n);
    };
    fill(tree.RootChildren);
    for (const TContentsEntry &e : tree.Nodes)
        fill(e.Children);

    for (size_t i = 0; i < tree.Nodes.size(); ++i) {
        const TContentsEntry &e = tree.Nodes[i];
        run.Status(QStringLiteral("TOC - ") + QString::number(position[i]));
        QStringList parts;
        // Climbs from the entry to its root and puts each place in front: the third child of the
        // second root entry gets "1.2". It stops after nine parts, the number also written as
        // nCols at the end, so for deeper entries the upper levels are the ones left out.
        for (int at = int(i); at >= 0 && parts.size() < 9; at = tree.ParentOf(at))
            parts.prepend(QString::number(position[size_t(at)]));
        // A skipped entry leaves a gap in the paths: of three siblings without the middle one, 0
        // and 2 remain. Its children are still tested on their own, and their paths include its
        // place.
        if (!e.HasRow || e.PageType == QLatin1String("I") || e.ImageIndex == 46 || e.Revised)
            continue;
        // In translation mode the translation's own exclusion flag decides and the project's is
        // not looked at. An entry without a translated row is left out.
        if (run.Tr ? (!e.HasTrRow || e.TrExcludeWebsiteHelp) : e.ExcludeWebsiteHelp)
            continue;
        QString link;
        // With property 20 at "Yes" the link is property 21 as typed, without the extension and
        // even when empty. Otherwise a topic, or an entry with property 22 at "Yes", links to its
        // own page, and the rest get a row without a link.
        if (Prop(e, 20) != QLatin1String("Yes")) {
            if (e.PageType == QLatin1String("T") || Prop(e, 22) == QLatin1String("Yes"))
                link = e.ContextString + run.Ext;
        } else {
            link = Prop(e, 21).trimmed();
        }
        const TopicVariableFields fields{e.Title, e.HelpID, e.ContextString, QDateTime()};
        // Variables first, HTML codes after: a variable's "<" or "&" is text the visitor reads,
        // and a marker whose name the codes would change (a letter outside the code page, an
        // "&") must still be found.
        QString title = run.Dialog.ReplaceAllDmVariables(ReplaceTopicVariables(run.Tr ? e.TrTitle : e.Title, fields, HtmlRunNow()));
        title = GetHtmlCodesForWideString(title);
        title.replace(QLatin1Char('"'), QLatin1Char('\''));
        // The path needs no JsString, as it holds only digits and dots. A row may read: "1.2",
        // "Setup", "setup.htm", "120", "setup".
        lines << TocRow({parts.join(QLatin1Char('.')), JsString(title), JsString(link), QString::number(e.HelpID), JsString(e.ContextString)});
    }
    lines << QStringLiteral("var nCols = 9;");
    return lines;
}

void SaveTocTab(TWebsiteRun &run, const QString &path)
{
    THtmlText t(run.CodePage);
    QByteArray bytes;
    // The list returned by BuildTocTab lives until the loop ends. The lines are encoded in the
    // run's code page and saved without a UTF-8 mark, with Apple Mac support on or off, unlike the
    // search script.
    for (const QString &line : BuildTocTab(run))
        bytes += t.Encode(line) + "\r\n";
    SaveAnsi(path, bytes);
}

} // namespace qv
