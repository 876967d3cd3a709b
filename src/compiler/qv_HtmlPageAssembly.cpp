// Page file assembly: the exported scrolling region becomes the final page. Colours and
// background, the two-region layout with the browse links, the markers the editor and the
// export leave (reserved variables, expandable paragraphs, conditional text, the embedded
// title and keys, line breaks), the head and the objects of secondary-window links.

#include "compiler/qv_HtmlPages.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_PageVariables.h"
#include "common/qv_generic.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "compiler/qv_HtmlText.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace qv {

namespace {

// Reads project property n as a decimal number. Empty text, text that is no number and the value 0
// all count as not set and give def, so a stored 0 does not come out as black.
QString ProjectColour(TDataHost &mw, int n, TColor def)
{
    bool ok = false;
    const qlonglong v = mw.GetProjectProperty(n).trimmed().toLongLong(&ok);
    return ColorToHtml(ok && v != 0 ? TColor(v) : def);
}

// "#RRGGBB" and, when the page or the project has one, the background image attribute.
QString BodyAttributes(THtmlHelpRun &run, const THtmlPage &page)
{
    // Props points at the property store that the page loop refills for each page, so the values
    // read here belong to this page only as long as the loop has not moved on.
    const TPropertyStore &p = *page.Props;
    QString colour;
    // A colour of the page's own goes before the project's. Here a stored 0 is kept as a colour,
    // unlike in ProjectColour; only text that is no number falls back to 16777215.
    if (p.Get(16) == QLatin1String("Yes")) {
        bool ok = false;
        const qlonglong v = p.Get(17).trimmed().toLongLong(&ok);
        colour = ColorToHtml(TColor(ok ? v : 16777215));
    } else {
        colour = ProjectColour(run.MainWindow, 29, 16777215);
    }
    QString background;
    const QString projectImage = run.MainWindow.GetProjectProperty(pp::HtmlBackgroundImage);
    // The project's image is used unless property 18 is Yes. With Yes and an empty property 19
    // neither branch runs, and the page has no background image at all.
    if (p.Get(18) != QLatin1String("Yes") && !projectImage.isEmpty()) {
        // The callers put the result between two quotes, so this text closes the bgcolor value
        // itself and leaves its own last quote to them. With a.png the tag ends up holding
        // bgcolor="#FFFFFF" background="Images/a.png".
        background = QStringLiteral("\" background=\"Images/") + projectImage;
    } else if (p.Get(18) == QLatin1String("Yes") && !p.Get(19).isEmpty()) {
        const QString name = p.Get(19);
        background = QStringLiteral("\" background=\"Images/") + name;
        if (run.kx) {
            const std::optional<QString> from = SafeJoin(run.Tr ? run.kx->DirTrSharedImages : run.kx->DirSharedImages, name);
            const std::optional<QString> to = SafeJoin(run.OutputFolder + QStringLiteral("/Images"), name);
            // The copy needs both paths. If it fails, the failure is logged and the page is still
            // written with the attribute in place.
            if (from && to) {
                // The image name may hold folders, so the folder of the target file is made and
                // not just Images.
                QDir().mkpath(QFileInfo(*to).absolutePath());
                if (QString error; !CopyFileChecked(*from, *to, &error))
                    LogMessage(QStringLiteral("FileCopy failed: ") + *from + QStringLiteral(": ") + error);
            }
        }
    }
    return colour + background;
}

// The mark of the web, from which Internet Explorer takes the security zone of a page opened from
// disk. 0014 is the length of about:internet, so the two change together. Both layouts put it at
// the very top of a web page.
const char *const kSavedFromUrl = "<!-- saved from url=(0014)about:internet -->\r";

// The folder part of a page's file ("guide/" of "guide/start.htm", empty beside the home
// page), each name percent-encoded: it stands inside a script string and the home page's
// query, which decodes it.
QString FolderInQuery(const QString &relativeFile)
{
    // For guide/start.htm the parts are guide and start.htm, and dropping the last leaves the
    // folders. A name without a slash leaves no parts and gives an empty string.
    QStringList parts = relativeFile.split(QLatin1Char('/'));
    parts.removeLast();
    QString folder;
    // Encoding part by part keeps the slashes as separators; encoding the whole path at once would
    // turn them into %2F.
    for (const QString &part : parts)
        folder += QString::fromLatin1(QUrl::toPercentEncoding(part)) + QLatin1Char('/');
    return folder;
}

// The text between the end of the body tag and "</body>" of a written region.
QByteArray BodyOf(const QByteArray &html)
{
    const qsizetype body = THtmlText::IndexOfNoCase(html, "<body", 0);
    if (body < 0)
        return {};
    // The tag may carry attributes, so the content starts behind the next closing bracket and not
    // at a fixed distance.
    const qsizetype open = html.indexOf('>', body);
    if (open < 0)
        return {};
    const qsizetype close = THtmlText::IndexOfNoCase(html, "</body>", open);
    // Without a closing tag the rest of the bytes is taken. Otherwise the length leaves out both
    // brackets' positions: open at 10 and close at 25 give the 14 bytes from 11 to 24.
    return close < 0 ? html.mid(open + 1) : html.mid(open + 1, close - open - 1);
}

// Rebuilds the exported scrolling region in t as a page with two regions. The nonscrolling region
// is exported by itself and only the content of its body is used. The pieces then go in from the
// top of the page to its end: style rules, head scripts, the new body tag with the table, the
// start of the QVScroll part and its closing tag. Keep that order when adding a piece, because
// each search relies on where the step before left the caret.
void TwoRegionLayout(THtmlHelpRun &run, const THtmlPage &page, const RVDocument &nonscrollDoc, THtmlText &t, const QString &g)
{
    TfrmCompile &d = run.Dialog;
    LogMessage(QStringLiteral("  Saving Nonscroll as HTML"));
    // DeleteUnusedStyles changes the document and the caller's is const, so a copy is trimmed.
    RVDocument nonscroll = nonscrollDoc;
    nonscroll.DeleteUnusedStyles(true, true, true);
    // The bytes of this export are put into t without conversion, so both must have the same
    // encoding. A code page of 0 means UTF-8; any other value makes the export convert its text to
    // that code page.
    const int codePage = t.CodePage();
    RVHtmlSaveOptions options;
    options.SaveOptions = (codePage == 0 ? int(rvsoUTF8) : 0) | (run.KeepImageDimensions ? int(rvsoImageSizes) : 0);
    options.AnsiCodePage = codePage == 0 ? 1252 : codePage;
    options.ConvertToAnsi = codePage != 0;
    options.UseIntCharset = run.IntCharset;
    options.IntCharset = run.HtmlCharset;
    options.RightToLeft = run.RightToLeft;
    options.PictureFiles = &run.Pictures;
    d.ConnectExportEvents(options);
    QByteArray body;
    // When the export fails, body stays empty and the page is still built, with an empty upper
    // region. The error goes to both logs.
    try {
        body = BodyOf(RVHtmlWriter::SaveHTMLToBytes(nonscroll, run.OutputFolder, options, false));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("InsertRVFFromStreamEd F8AN33 exception: ") + QString::fromUtf8(e.what()));
        WriteLogLine(QStringLiteral("* EXCEPT InsertRVFFromStreamEd F8AN33: ") + QString::fromUtf8(e.what()), 0);
    }

    // The region rules go right behind the opening of the style sheet, ahead of the exported
    // styles. Setting the position to the end of the match drops the selection, so that the next
    // Put adds text and does not replace the opening.
    t.Top();
    if (t.Find(QStringLiteral("<STYLE type=\"text/css\"><!--")))
        t.SetPosition(t.SelEnd());
    const QString settings = run.kx ? run.kx->IniFile : QString();
    // One text serves both region rules below, so that the two are either both positioned
    // absolutely or both left in the normal flow. A web run has it whatever the setting says.
    const QString s = ReadIniInteger(settings, QStringLiteral("Preferences"), QStringLiteral("NonscrollPrintingAbsolute"), 0) == 1 || run.Web
                          ? QStringLiteral(" position: absolute;")
                          : QString();
    if (!run.Wx) {
        t.Put(QStringLiteral("\r#QVNonScroll\r{padding: 6px 6px 0px 6px; border-bottom: none; background: ") +
              ProjectColour(run.MainWindow, 28, 16750950) + QStringLiteral("; vertical-align: top;") +
              QStringLiteral("z-index: 2; visibility: visible;") + s +
              (run.Web ? QStringLiteral(" left: 0; top: 0; width: 100%!important; line-height: 0; font-size: 0; overflow:hidden; }")
                       : QStringLiteral(" left: 0; top: 0; width: 100%; }")) +
              QStringLiteral("\r"));
        t.Put(QStringLiteral("#QVNonScroll > table {padding: 6px;}\r"));
        t.Put(QStringLiteral("#MainSection {overflow: hidden; }\r"));
        t.Put(QStringLiteral("#QVScroll\r{left: 0; top: 0px;") + s + QStringLiteral(" margin: 0; ") + QStringLiteral("padding: 10px; z-index: 1; ") +
              QStringLiteral("background-repeat: no-repeat; background-position: bottom right; ") +
              QStringLiteral("background-attachment: fixed; }") + QStringLiteral("\r"));
    }
    // The closing head tag is now selected, and the first Put that follows overwrites it,
    // whichever branch that is in. The last Put of the head therefore writes the tag again.
    t.Find(QStringLiteral("</HEAD>"));
    if (run.Web && run.FramesetReturn) {
        t.Put(QStringLiteral("<script type=\"text/javascript\" language=\"JavaScript\" src=\"QVUtilities.js\"></script>\r"));
        t.Put(QStringLiteral("<script src=\"QVSearchHighlight.js\"></script>\r"));
        t.Put(QStringLiteral("<script src=\"QVSearchHighlight2.js\"></script>\r"));
        t.Put(QStringLiteral("<!-- If this page is displayed outside of the Website Help Frameset, then reload in the Frame set -->\r"));
        t.Put(QLatin1String(kFramesetReturnTest) + QStringLiteral("\r"));
        // The climb is 0 at this stage: a page in a sub-folder gets its "../" later, from
        // ClimbToOutputFolder in WritePage. ReturnsToThisFrameset looks for the line in its
        // climbed form.
        t.Put(FramesetReturnLine(run, page, 0) + QStringLiteral("\r"));
        t.Put(QStringLiteral("</script>\r"));
    }
    t.Put(QStringLiteral("<script type=\"text/javascript\" language=\"JavaScript\" src=\"QVNonscroll.js\"></script></HEAD>"));

    if (!t.Find(QStringLiteral("<body>"))) {
        // The export without a style sheet writes its colour into the tag: replace the whole
        // tag, so that the page does not get a second body.
        if (t.Find(QStringLiteral("<body"))) {
            // The start has to be kept before the next search moves the selection; Select then
            // spans the tag from its first byte to its closing bracket.
            const qsizetype start = t.SelStart();
            if (t.Find(QStringLiteral(">")))
                t.Select(start, t.SelEnd());
        }
    }
    // The id ties the body to the #MainSection rule above, which hides the overflow; g may bring
    // the background attribute along with the colour.
    t.Put(QStringLiteral("<body bgcolor=\"") + g + QStringLiteral("\" scroll=\"no\" id=\"MainSection\">"));
    // ReturnsToThisFrameset searches written pages for this same text to tell a page with two
    // regions from one with a single region, so it has to reach the file unchanged.
    t.Put(QLatin1String(kTwoRegionPageTest));
    t.Put(QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\">"));
    t.Put(QStringLiteral("<tr><td width=\"100%\" align=\"left\">"));
    t.PutBytes(body);
    t.Put(QStringLiteral("</td>"));

    if (run.BrowseButtons) {
        QString before, after;
        // A name that stays empty means there is no page on that side, and its button is left out
        // below.
        d.GetAutoBrowseBeforeAndAfter(page.ID, before, after);
        t.Put(QStringLiteral("<td width=\"120\" align=\"right\" nowrap><font face=\"Verdana\" size=\"2\">"));
        auto link = [](const QString &file, const QString &image, const QString &hint) {
            return QStringLiteral("<a href=\"") + file + QStringLiteral("\"><img src=\"Images/") + image + QStringLiteral("\" border=\"0\" alt=\"") +
                   hint + QStringLiteral("\"></a>");
        };
        const QString previous = before.isEmpty() ? QString() : link(before, run.BrowseImages.LeftName(), run.PreviousHint);
        const QString next = after.isEmpty() ? QString() : link(after, run.BrowseImages.RightName(), run.NextHint);
        // Right-to-left pages have the next link before the previous one. The spacing belongs to
        // the link and not to the place: two spaces follow previous and one follows next in both
        // orders.
        if (!run.RightToLeft) {
            if (!previous.isEmpty())
                t.Put(previous + QStringLiteral("&nbsp;&nbsp;"));
            if (!next.isEmpty())
                t.Put(next + QStringLiteral("&nbsp;"));
        } else {
            if (!next.isEmpty())
                t.Put(next + QStringLiteral("&nbsp;"));
            if (!previous.isEmpty())
                t.Put(previous + QStringLiteral("&nbsp;&nbsp;"));
        }
        t.Put(QStringLiteral("</font></td>"));
    }
    t.Put(run.Web ? QStringLiteral("</tr></table></div><div id=\"QVScroll\"><div id=\"width_height\"></div>")
                  : QStringLiteral("</tr></table></div><div id=\"QVScroll\">"));
    // The match takes in both closing tags, and they are written back behind the tag that closes
    // the QVScroll part opened above.
    if (t.Find(QStringLiteral("</body></html>")))
        t.Put(QStringLiteral("</div></body></html>"));
    // The script stands at the end of the page, so the text it has to highlight is already loaded
    // when it runs.
    if (run.Web && run.SearchHighlighting) {
        t.Put(QStringLiteral("<script type=\"text/javascript\">\r"));
        t.Put(QStringLiteral("var getsearch_key=getParameterByName('key');\r"));
        // For the search key "red car" the first form marks the two words only where they stand
        // together; the second splits at the space and marks red and car each by itself.
        if (run.HighlightAsOnePhrase) {
            t.Put(QStringLiteral("$('body').highlight(getsearch_key);\r"));
        } else {
            t.Put(QStringLiteral("var splited=getsearch_key.split(\" \");\r"));
            t.Put(QStringLiteral("for(var fgh=0;fgh<splited.length;fgh++){\r"));
            t.Put(QStringLiteral("\t$('body').highlight(splited[fgh]);\r"));
            t.Put(QStringLiteral("}\r"));
        }
        t.Put(QStringLiteral("$('.highlight').css('background-color',HighlightColor);\r"));
        t.Put(QStringLiteral("</script>\r"));
    }
    if (run.Web) {
        t.Top();
        t.Put(QLatin1String(kSavedFromUrl));
    }
}

// Chooses between the two page forms. When the nonscrolling region is switched off or empty, the
// exported page keeps its structure and only the body tag is changed; otherwise TwoRegionLayout
// rebuilds it. The attributes are worked out once before the choice, and that call also copies the
// page's own background image.
void Layout(THtmlHelpRun &run, const THtmlPage &page, const RVDocument &nonscroll, THtmlText &t)
{
    const QString g = BodyAttributes(run, page);
    if (!run.IncludeNonscroll || IsRichViewEmpty(nonscroll)) {
        t.Top();
        if (t.Find(QStringLiteral("<body>")))
            t.Put(QStringLiteral("<body bgcolor=\"") + g + QStringLiteral("\">"));
        if (run.Web) {
            t.Top();
            t.Put(QLatin1String(kSavedFromUrl));
        }
        return;
    }
    TwoRegionLayout(run, page, nonscroll, t, g);
}

// A paragraph's opening tag just before the DIV tag at divStart goes behind that tag (the
// text `endOfTag` ends it), so that the DIV holds whole paragraphs.
void MoveParagraphTagBehind(THtmlText &t, qsizetype divStart, const QByteArray &endOfTag)
{
    const QByteArray &b = t.Bytes();
    // Only a tag that ends directly in front of the DIV is moved. With other text between them, or
    // with the DIV at the very start, nothing changes.
    if (divStart <= 0 || b.at(divStart - 1) != '>')
        return;
    const qsizetype p = THtmlText::LastIndexOfNoCase(b, "<P", divStart);
    if (p < 0)
        return;
    // The tag is taken out first and put back behind the end of the DIV tag, so a P tag followed
    // by a DIV tag becomes a DIV tag followed by the P tag. Cut changes the bytes that b refers
    // to, so the positions found before it no longer hold.
    const QByteArray tag = t.Cut(p, divStart);
    if (t.Find(endOfTag))
        t.SetPosition(t.SelEnd());
    t.PutBytes(tag);
}

// Turns the markers of expandable paragraphs into DIV tags, in one pass for the opening and one
// for the closing tags. The bracket in front of each marker is already in the text; the marker
// fills the place of the tag's name.
void ExpandableParagraphs(THtmlText &t)
{
    LogMessage(QStringLiteral("  Expandable Paragraphs"));
    // With onclick in place of href the browser runs the script and has no address to go to.
    t.ReplaceEvery(QStringLiteral("href=\"QVToggleHiddenParagraphs"), QStringLiteral("onclick=\"QVToggleHiddenParagraphs"));
    t.Top();
    while (t.Find(QByteArrayLiteral("[$BEGIN_DIV]"))) {
        t.PutBytes("DIV");
        // The caret stands behind the three letters just written, so the opening bracket is four
        // bytes back: with the caret at 104, bytes 100 to 103 must be the bracket and DIV.
        // Otherwise the marker did not stand in a tag and no paragraph tag is moved.
        const qsizetype divStart = t.Position() - 4;
        if (divStart >= 0 && t.Bytes().mid(divStart, 4) == "<DIV")
            MoveParagraphTagBehind(t, divStart, QByteArrayLiteral("\">"));
    }
    t.Top();
    while (t.Find(QByteArrayLiteral("[$END_DIV]"))) {
        // This marker stands between the opening bracket and "/DIV>", so deleting it makes the
        // closing tag whole. The caret is then just behind the bracket, one byte past the tag's
        // start.
        t.DeleteSelection();
        const qsizetype divStart = t.Position() - 1;
        if (divStart >= 0 && t.Bytes().at(divStart) == '<')
            MoveParagraphTagBehind(t, divStart, QByteArrayLiteral("/DIV>"));
    }
}

// The text between two markers, both deleted; empty when the first is missing.
QByteArray TakeBetween(THtmlText &t, const QByteArray &open, const QByteArray &close, bool *found)
{
    t.Top();
    *found = t.Find(open);
    if (!*found)
        return {};
    t.DeleteSelection();
    // This position stays right while the closing marker is deleted, since that lies further back
    // in the text.
    const qsizetype from = t.Position();
    if (!t.Find(close))
        return {};
    t.DeleteSelection();
    // The caret now stands where the closing marker was. A text of 5 bytes whose opening marker
    // began at 50 is cut from 50 to 55.
    return t.Cut(from, t.Position());
}

// Runs one step and turns an exception into a log line that starts with what, so one failed step
// does not cost the whole page. Changes the step made before it failed stay in the text.
void Guarded(const char *what, const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &e) {
        LogMessage(QLatin1String(what) + QString::fromUtf8(e.what()));
    }
}

// Works on the page once its layout stands, so markers from both regions are handled. Variables
// are filled first; then blocks of switched-off conditions go, before the title and keys are taken
// out, so that such a block inside a title does not reach the head.
void Finishing(THtmlHelpRun &run, const THtmlPage &page, THtmlText &t)
{
    TfrmCompile &d = run.Dialog;
    LogMessage(QStringLiteral("  Saving Scroll as HTML"));
    LogMessage(QStringLiteral("  Processing Raw Html"));
    if (run.RightToLeft) {
        t.Top();
        if (t.Find(QStringLiteral("<html>")))
            t.Put(QStringLiteral("<html dir=rtl>"));
    }
    LogMessage(QStringLiteral("  Reserved Variables"));
    // One moment serves the whole page, so that the date, the time and the two together agree even
    // when the clock moves on meanwhile.
    const QDateTime now = HtmlRunNow();
    const QLocale locale;
    // A page without a valid modification date gets empty text for both markers, so that no marker
    // is left standing in the page.
    const QString modifiedDate = page.Modified.isValid() ? locale.toString(page.Modified.date(), QLocale::ShortFormat) : QString();
    const QString modified = page.Modified.isValid() ? locale.toString(page.Modified, QLocale::ShortFormat) : QString();
    // The title and the context string are free text going into markup, so they are escaped; the
    // other values are numbers and dates in the format of the default locale.
    const std::pair<const char *, QString> reserved[] = {
        {"[$TITLE]", page.Title.toHtmlEscaped()},
        {"[$HELPID]", QString::number(page.HelpID)},
        {"[$CONTEXT_STRING]", page.ContextString.toHtmlEscaped()},
        {"[$TODAY]", locale.toString(now.date(), QLocale::ShortFormat)},
        {"[$TIME]", locale.toString(now.time(), QLocale::ShortFormat)},
        {"[$DATE_AND_TIME]", locale.toString(now, QLocale::ShortFormat)},
        {"[$DATE_LAST_MODIFIED]", modifiedDate},
        {"[$DATE_AND_TIME_LAST_MODIFIED]", modified},
    };
    // The title is replaced first, so a marker inside it, such as [$HELPID], is still filled by a
    // later turn.
    for (const auto &[marker, value] : reserved)
        t.ReplaceEvery(QLatin1String(marker), value);

    ExpandableParagraphs(t);
    LogMessage(QStringLiteral("  Conditions"));
    RemoveOffConditionBlocks(run, t, false);

    // These live outside the guarded steps because the first step fills them and the second writes
    // them. If the first fails early they are empty, and the head is still written.
    QByteArray title, keys;
    Guarded("  EXCEPTION: Extract our Embedded Title and Search Keys.. exception: ", [&] {
        LogMessage(QStringLiteral("  Removing [$XTITLE$]"));
        bool found = false;
        title = TakeBetween(t, "[$XTITLE$]", "[$XTITELEND$]", &found);
        LogMessage(found ? QStringLiteral("  ..Removed OK") : QStringLiteral("  ..None found"));
        keys = TakeBetween(t, "[$XKEYS$]", "[$XKEYSEND$]", &found);
    });
    Guarded("  EXCEPTION: Add Quorvane Header Info.. exception: ", [&] {
        t.Top();
        if (t.Find(QStringLiteral("<TITLE></TITLE>"))) {
            // The title and keys were cut from the exported page and already have its encoding, so
            // they go in as bytes. The product title and the header are strings and go through
            // Put.
            t.PutBytes("<TITLE>" + title + "</TITLE>");
            t.Put(QStringLiteral("<meta name=\"generator\" content=\"") + d.Host().ProductTitle + QStringLiteral("\">"));
            t.PutBytes("<meta name=\"keywords\" content=\"" + keys + "\">");
            t.Put(run.HtmlHeader);
        }
    });
    t.Top();
    if (t.Find(QStringLiteral("</HEAD>")))
        t.Put(QStringLiteral("<script type=\"text/javascript\" language=\"JavaScript\" src=\"QVUtilities.js\"></script></HEAD>"));
    Guarded("  EXCEPTION: Saving TAGS does not respect Carriage Returns.. exception: ",
            [&] { t.ReplaceEvery(QStringLiteral("[$#VK_RETURN_HERE]"), QStringLiteral("\r")); });
    // A line height of zero would draw the lines of a paragraph over one another. Both spellings
    // are removed, and the browser's own line height applies.
    Guarded("  EXCEPTION: sometimes makes line-height 0.. exception: ", [&] {
        t.ReplaceEvery(QStringLiteral(" line-height: 0%;"), QString());
        t.ReplaceEvery(QStringLiteral(" line-height: 0.0;"), QString());
    });
    Guarded("  EXCEPTION: RV also saves styles.. exception: ", [&] {
        t.Top();
        if (!t.Find(QStringLiteral("body {")))
            return;
        // The export's body rule is taken out piece by piece, each piece searched behind the one
        // before. If its background colour stayed, it would win over the bgcolor attribute that
        // the layout wrote. A piece that is not found is passed over.
        t.DeleteSelection();
        for (const char *line : {"  margin: 5px 5px 5px 5px;", "  background-color: #FFFFFF;", "}"})
            if (t.Find(QLatin1String(line)))
                t.DeleteSelection();
    });
    LogMessage(QStringLiteral("  Saving Early"));
}

// A query per page would scan Links once per page: the rows that matter here (links to
// topics with a window or frame) are read in one pass and grouped by the page holding them.
void ReadWindowLinks(THtmlHelpRun &run)
{
    // The links are read once per run and kept, so a change to the table during the run is not
    // seen by later pages.
    run.WindowLinksRead = true;
    run.WindowLinks.clear();
    DataSet q(&run.dm.db);
    q.SetCommandText(QStringLiteral("select * from Links where (LinkType=\"T\")"));
    q.Open();
    // The fields are looked up once before the loop; their values follow the row as Next moves on.
    auto &from = q.FieldByName(u"LinkFromCS");
    auto &window = q.FieldByName(u"Window");
    auto &frame = q.FieldByName(u"Frame");
    for (q.First(); !q.Eof(); q.Next()) {
        THtmlHelpRun::TWindowLink l;
        l.Window = window.AsString();
        l.Frame = frame.AsString();
        if (l.Window.isEmpty() && l.Frame.isEmpty())
            continue;
        l.LinkID = q.FieldByName(u"LinkID").AsString();
        l.LinkToCS = q.FieldByName(u"LinkToCS").AsString();
        l.Bookmark = q.FieldByName(u"Bookmark").AsString();
        // The key is case-folded, and SecondaryWindows folds the page's context string in the same
        // way; both sides must keep doing so or links are missed.
        run.WindowLinks[from.AsString().toCaseFolded()].append(l);
    }
}

// Adds an HTML Help object to the page for each of its links that opens in a window or frame. The
// object's id is QVHHSW with the link's own id, which keeps several objects on one page apart. A
// page without such links is left as it is.
void SecondaryWindows(THtmlHelpRun &run, const THtmlPage &page, THtmlText &t)
{
    if (!run.WindowLinksRead)
        ReadWindowLinks(run);
    const auto links = run.WindowLinks.constFind(page.ContextString.toCaseFolded());
    if (links == run.WindowLinks.cend())
        return;
    const bool merged = run.MainWindow.GetProjectProperty(pp::MergedHtmlHelp) == QLatin1String("Y");
    const QString chm = run.MainWindow.GetProjectProperty(pp::OutputFileName);
    bool added = false;
    for (const THtmlHelpRun::TWindowLink &l : *links) {
        ProcessMessages();
        const QString &window = l.Window, &frame = l.Frame;
        // Each turn searches afresh from the top, because the Put before moved the caret. The
        // closing body tag is replaced and written back behind the object, so the objects stand in
        // the order of the links.
        t.Top();
        if (!t.Find(QStringLiteral("</body>")))
            continue;
        QString target = l.LinkToCS + run.Ext;
        const QString &bookmark = l.Bookmark;
        // The bookmark can carry a number behind its name, and only the name is the anchor: "Intro
        // [12]" on the page start.htm gives start.htm#Intro.
        if (!bookmark.isEmpty())
            target += QLatin1Char('#') + bookmark.section(QStringLiteral(" ["), 0, 0);
        // HTML Help shares window types between merged files when their names begin with $global_.
        // An empty name stays empty, so that a link with only a frame does not ask for a window.
        const QString w = !window.isEmpty() && merged ? QStringLiteral("$global_") + window : window;
        const QString &id = l.LinkID;
        // The item's value is a title and an address with a semicolon between them, and the title
        // is left empty here. For the output name help it reads ";help.chm::/start.htm#Intro", so
        // the output name must come without its extension.
        t.Put(QStringLiteral("<object id=\"QVHHSW") + id + QStringLiteral("\" type=\"application/x-oleobject\"") + QStringLiteral("\r") +
              QStringLiteral("    classid=\"clsid:adb880a6-d8ff-11cf-9377-00aa003b7a11\"") + QStringLiteral("\r") +
              QStringLiteral("    codebase=\"hhctrl.ocx#Version=4,74,9273,0\">") + QStringLiteral("\r") +
              QStringLiteral("    <param name=\"Command\" value=\"Related Topics\">") + QStringLiteral("\r") +
              QStringLiteral("    <param name=\"Frame\" value=\"") + frame + QStringLiteral("\">") + QStringLiteral("\r") +
              QStringLiteral("    <param name=\"Window\" value=\"") + w + QStringLiteral("\">") + QStringLiteral("\r") +
              QStringLiteral("    <param name=\"Item1\" value=\";") + chm + QStringLiteral(".chm::/") + target + QStringLiteral("\">") +
              QStringLiteral("\r") + QStringLiteral("</object></body>"));
        added = true;
    }
    if (added)
        LogMessage(QStringLiteral("  Added Secondary Window support to BODY"));
}

} // namespace

// Cuts every complete block of a condition that is switched off, from its start marker to the
// nearest end marker with the same id, both included. Markers of conditions that are on are not
// touched. The caret is at the top afterwards, so a caller has to search again for its place.
void RemoveOffConditionBlocks(THtmlHelpRun &run, THtmlText &t, bool logBlocks)
{
    for (const int id : OffConditionIds(run)) {
        ProcessMessages();
        // The closing bracket is part of the marker, so that condition 1 does not match the start
        // of the marker for condition 12.
        const QByteArray open = "[$X$IF_CON" + QByteArray::number(id) + ']';
        const QByteArray close = "[$X$END_CON" + QByteArray::number(id) + ']';
        // A block whose end marker is missing stays; the search goes on behind its start.
        qsizetype from = 0;
        while (true) {
            const qsizetype a = THtmlText::IndexOfNoCase(t.Bytes(), open, from);
            if (a < 0)
                break;
            const qsizetype b = THtmlText::IndexOfNoCase(t.Bytes(), close, a + open.size());
            if (b < 0)
                break;
            const QByteArray cut = t.Cut(a, b + close.size());
            if (logBlocks) {
                LogMessage(QStringLiteral("Deleted Conditional Text for ID: ") + QString::number(id) + QStringLiteral(" [") + t.Decode(cut) +
                           QLatin1Char(']'));
            }
            // The text behind the block has moved up to a, so the search goes on exactly there and
            // also finds a block that followed directly.
            from = a;
        }
    }
    t.Top();
}

// The script takes only the file's own name from its address; a page in a sub-folder adds its
// folder, so that the frameset opens this page and not one of the same name beside the home
// page. The home page's address climbs out of that folder with the page's other addresses
// (ClimbToOutputFolder). The home page's name is the author's: percent-encoded, a quote or "<"
// in it cannot end the script's string.
QString FramesetReturnLine(THtmlHelpRun &run, const THtmlPage &page, int climb)
{
    // The slash is left unencoded, so that a home page in a sub-folder keeps its path.
    const QString home = QString::fromLatin1(QUrl::toPercentEncoding(run.MainWindow.GetProjectProperty(pp::WebHomePage), "/"));
    // For the home page index.htm, the page guide/start.htm and a climb of 1, the address begins
    // with "../index.htm?guide/" and the script adds the page's own name at run time. The assembly
    // writes this line and ReturnsToThisFrameset compares with it, so both must get it from here.
    return QStringLiteral("{location.href = \"") + QStringLiteral("../").repeated(climb) + home + QStringLiteral("?") +
           FolderInQuery(page.RelativeFile) + QStringLiteral("\"+extractFileNameWithoutKnownExtension(location.href);}");
}

// The layout comes first because it brings the nonscrolling region into the text, and the
// finishing step must see the markers of both regions. The window objects come last, so the
// replacements of the finishing step do not run over them.
void AssemblePageFile(THtmlHelpRun &run, const THtmlPage &page, const RVDocument &nonscroll, THtmlText &text)
{
    Layout(run, page, nonscroll, text);
    Finishing(run, page, text);
    SecondaryWindows(run, page, text);
}

} // namespace qv
