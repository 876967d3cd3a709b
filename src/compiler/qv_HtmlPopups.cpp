// Popups in the HTML outputs: what each popup kind adds to the pages, the popup pages
// (flyover, web and HTML popups), the plain-text popup files and the WinHelp popup project.

#include "compiler/qv_HtmlPages.h"

#include "common/KxIni.h"
#include "common/qv_Charsets.h"
#include "common/qv_Log.h"
#include "common/qv_PageImages.h"
#include "common/qv_PageVariables.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "compiler/qv_HtmlText.h"
#include "compiler/qv_WinHelp.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "pages/qv_PageBlob.h"
#include "data/qv_dm2.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "platform/system/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include "platform/system/CheckedFile.h"
#include <QSet>

namespace qv {

namespace {

// Both ActiveX objects that AddPopupSupport writes, the one for plain-text popups and those for
// WinHelp popups, carry this class, so a change here reaches both kinds.
const QString kClassId = QStringLiteral("clsid:adb880a6-d8ff-11cf-9377-00aa003b7a11");

QString PopupProcessing() { return LoadStrWDef(QStringLiteral("IDS_2_PROCESSING"), QStringLiteral("Processing")); }

// The file name goes in as given, relative to the output folder; WritePopupPages turns it into a
// climbing address afterwards for a popup kept in a sub-folder.
QString Script(const QString &file)
{
    return QStringLiteral("<script type=\"text/javascript\" language=\"JavaScript\" src=\"") + file + QStringLiteral("\"></script>");
}

QString BaseName(THtmlHelpRun &run) { return run.Base; }

// Where the popup files that are not pages go: without a project object the run's output folder,
// otherwise the project's HTML Help folder, with a separate one for translations.
QString HhFolder(THtmlHelpRun &run)
{
    if (!run.kx)
        return run.OutputFolder;
    return run.Tr ? run.kx->DirTrHtmlHelp : run.kx->DirHtmlHelp;
}

// Lines are joined with CRLF and one more CRLF ends the file, so a list whose last entry is empty
// ends in a blank line. False means the file could not be opened, fully written or committed; the
// caller decides whether to throw or to show a message.
bool SaveUtf8Lines(const QStringList &lines, const QString &path)
{
    CheckedFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // These three bytes are the UTF-8 byte order mark. They stand in front of the first line, so a
    // caller that needs its first real line free of them starts the list with a blank one.
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += lines.join(QStringLiteral("\r\n")).toUtf8();
    bytes += "\r\n";
    // A short write is cancelled before returning, so an incomplete file never reaches the commit.
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// A popup's stored text; one that cannot be read is written empty and the compile warns.
RVDocument LoadPopupText(TfrmCompile &d, const QByteArray &blob, const QString &what, const QString &title)
{
    // Built on the first call and shared by all later ones, which is possible because nothing
    // changes it.
    static const RVStyle kTemplate;
    QString problem;
    RVDocument doc = PageDocumentOfBlob(blob, kTemplate, what, &problem);
    if (!problem.isEmpty())
        d.CompileWarning(UnreadablePageWarning(title, problem, true));
    return doc;
}

// The popups of the compile: the project's, or the current translation's.
struct PopupQuery {
    THtmlHelpRun &run;
    DataSet q;
    // The query is opened here but not positioned; callers walk it with First, Eof and Next, and
    // the accessors below read whichever row it stands on. The run is held by reference and has to
    // outlive this object.
    explicit PopupQuery(THtmlHelpRun &r) : run(r)
    {
        if (!r.Tr) {
            q.SetConnection(&r.dm.db);
            q.SetCommandText(QStringLiteral("select * from Popups"));
        } else if (BO_SPLIT_TR) {
            // Split translations have a connection of their own, so the table is read without a
            // language filter.
            q.SetConnection(&r.dm.dbTr);
            q.SetCommandText(QStringLiteral("select * from TranslatedPopups"));
        } else {
            // In the project database every language's popups share the table.
            q.SetConnection(&r.dm.db);
            q.SetCommandText(QStringLiteral("select * from TranslatedPopups where TrLanguage=:L"));
            q.ParamByName(QStringLiteral("L")).SetValue(r.Dialog.CurrentTranslationLanguage());
        }
        q.Open();
    }
    // Popups and TranslatedPopups are read by the same code, so a column the opened table does not
    // have gives an empty text here, and false or 0 in the two accessors below, rather than an
    // error.
    QString S(QStringView f) { return q.FindField(f) ? q.FieldByName(f).AsString() : QString(); }
    bool B(QStringView f) { return q.FindField(f) && q.FieldByName(f).AsBoolean(); }
    int I(QStringView f) { return q.FindField(f) ? q.FieldByName(f).AsInteger() : 0; }
    int ID() { return I(u"ID"); }
    QString ContextString() { return S(u"ContextString"); }
    int HelpID() { return I(u"HelpID"); }
    QString Title() { return run.Tr ? S(u"TranslatedTitle") : S(u"Title"); }
    // Without the column the date is invalid; PopupReserved tests for that before it formats the
    // date.
    QDateTime Modified() { return q.FindField(u"ModifiedDateTime") ? q.FieldByName(u"ModifiedDateTime").AsDateTime() : QDateTime(); }
    // Positions dm.dsP on the popup (the export events read it); its Revised mark.
    bool Revised()
    {
        // The move of dm.dsP is a side effect callers depend on, so call this for each popup
        // before its export, even where the mark itself would not matter. If the popups view is
        // closed, lacks the row or has no Revised column, the mark comes from the query's own row.
        DataSet &p = run.dm.dsP;
        if (p.Active() && p.Locate(QStringLiteral("ID"), ID()) && p.FindField(u"Revised"))
            return p.FieldByName(u"Revised").AsBoolean();
        return B(u"Revised");
    }
    QByteArray Blob()
    {
        // The stored text sits in a different column for translations, in this project and in a
        // referenced one alike.
        const char16_t *field = run.Tr ? u"RVTranslation" : u"RV";
        const int referenced = I(u"ReferencedProject");
        // A popup may borrow its text from another project: with ReferencedProject 2 and
        // ReferencedID 17, the text is that of row 17 in the data set of referenced project 2. If
        // that data set is not open or the row is not there, the popup's own column is used.
        if (referenced >= 1 && dm2) {
            DataSet *ref = run.Tr ? dm2->GetTrReferencedDataSet(referenced, false) : dm2->GetReferencedDataSet(referenced, false);
            if (ref && ref->Active() && ref->Locate(QStringLiteral("ID"), I(u"ReferencedID")) && ref->FindField(QStringView(field)))
                return ref->FieldByName(QStringView(field)).AsBytes();
        }
        return q.FindField(QStringView(field)) ? q.FieldByName(QStringView(field)).AsBytes() : QByteArray();
    }
};

// The popup's reserved variables; in text (escaped for HTML) or in a document.
std::vector<std::pair<QString, QString>> PopupReserved(PopupQuery &p)
{
    const QLocale locale;
    // The clock is read once, so the date, the time and the combined marker of one popup agree
    // with each other.
    const QDateTime now = HtmlRunNow(), modified = p.Modified();
    // The order counts for ReplaceReservedInText, which goes through the list from the top: the
    // title comes first, so a [$TODAY] inside a title is still filled in by a later round. A popup
    // without a valid modification date gets empty texts, which makes those two markers vanish
    // from the page.
    return {
        {QStringLiteral("[$TITLE]"), p.Title()},
        {QStringLiteral("[$HELPID]"), QString::number(p.HelpID())},
        {QStringLiteral("[$CONTEXT_STRING]"), p.ContextString()},
        {QStringLiteral("[$TODAY]"), locale.toString(now.date(), QLocale::ShortFormat)},
        {QStringLiteral("[$TIME]"), locale.toString(now.time(), QLocale::ShortFormat)},
        {QStringLiteral("[$DATE_AND_TIME]"), locale.toString(now, QLocale::ShortFormat)},
        {QStringLiteral("[$DATE_LAST_MODIFIED]"), modified.isValid() ? locale.toString(modified.date(), QLocale::ShortFormat) : QString()},
        {QStringLiteral("[$DATE_AND_TIME_LAST_MODIFIED]"), modified.isValid() ? locale.toString(modified, QLocale::ShortFormat) : QString()},
    };
}

// Works on written HTML, so each value is escaped first: the title "A & B" goes in as "A &amp; B".
// Use ReplaceReservedInDocument while the popup is still a document.
void ReplaceReservedInText(PopupQuery &p, THtmlText &t)
{
    for (const auto &[marker, value] : PopupReserved(p))
        t.ReplaceEvery(marker, value.toHtmlEscaped());
}

void ReplaceReservedInDocument(PopupQuery &p, RVDocument &doc)
{
    const TopicVariableFields fields{p.Title(), p.HelpID(), p.ContextString(), p.Modified()};
    const QDateTime now = HtmlRunNow();
    // Items are handled one at a time, so a marker has to lie whole within one text item to be
    // replaced. The test for "[$" spares items without a marker the replacement and the write
    // back.
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItem(i).IsText() && doc.GetItemText(i).contains(QLatin1String("[$")))
            doc.SetItemText(i, ReplaceTopicVariables(doc.GetItemText(i), fields, now));
}

// Flyover and Html share most of their path. Web pages ignore the exclude column, have their
// reserved variables replaced in the document before export and get no popup scripts. Only Html
// applies the project's background colour and adds to run.PopupFiles.
enum class PopupPages { Flyover, Web, Html };

// The popup pages of one phase; false after an error the author was told of.
void WritePopupPages(THtmlHelpRun &run, PopupPages kind)
{
    // A page that cannot be written ends the phase with an exception naming the file, while an
    // unreadable text or an unusable context string only gives a warning and the loop goes on.
    TfrmCompile &d = run.Dialog;
    const char *log = kind == PopupPages::Flyover ? "  Saving Flyover Popups" : kind == PopupPages::Web ? "  Saving HTML Popups" : "  Saving HTML ActiveX Popups";
    LogMessage(QLatin1String(log));
    if (kind != PopupPages::Flyover)
        WriteLogLine(kind == PopupPages::Web ? QStringLiteral("  Saving HTML Popups in Website") : QStringLiteral("  Saving HTML Popups"), 0);
    // Read for flyover and HTML popup pages only. The flyover pages of a web run, for example, are
    // left out by ExcludeWebsiteHelp, while the site's own popup pages are written whatever that
    // column says.
    const QString excludeField = run.Web ? QStringLiteral("ExcludeWebsiteHelp") : run.Wx ? QStringLiteral("ExcludeWxWidgets") : QStringLiteral("ExcludeHtmlHelp");
    d.WritingPopupsPass = true;
    d.WritingPagesPass = false;
    d.WebsiteRun = run.Web;
    if (!run.PageWriterStarted) {
        // A web run writes its popups first (its flyovers read them): AutoLink's phrases are
        // made here then, once, for the pages that follow.
        d.StartPageWriterRun();
        d.BuildAutoLinkSearchArrays();
        // Set only after both calls have succeeded, so later phases skip the preparation and an
        // attempt that threw does not count as done.
        run.PageWriterStarted = true;
    }
    // Every popup row must be reachable for the export events, whatever the popups view shows;
    // the view and the flags are put back on every way out.
    struct Restore {
        THtmlHelpRun &run;
        bool filtered;
        ~Restore()
        {
            // An exception leaving a destructor would end the program, so a view that refuses its
            // filter is only logged.
            try {
                if (filtered)
                    run.dm.dsP.SetFiltered(true);
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("CompileHtmlHelp exception: ") + QString::fromUtf8(e.what()));
            }
            // Outside the try block, so the flag is cleared even when the filter could not be put
            // back.
            run.Dialog.WritingPopupsPass = false;
        }
    } restore{run, run.dm.dsP.Filtered()};
    // The guard has noted the old state by now, so from here on every exit, exceptions included,
    // turns the filter on again if it was on.
    if (restore.filtered)
        run.dm.dsP.SetFiltered(false);
    const int codePage = HtmlPageCodePage(run);
    const QString bodyColour = [&run] {
        bool ok = false;
        // The colour is stored as a number in text form. Anything that is not a number, and 0 as
        // well, becomes 16777215, which is FFFFFF in hexadecimal: white.
        const qlonglong v = run.MainWindow.GetProjectProperty(pp::ScrollColor).trimmed().toLongLong(&ok);
        return ColorToHtml(TColor(ok && v != 0 ? v : 16777215));
    }();
    // Starts with the names already in run.PopupFiles, so a popup is not listed a second time,
    // whether the first entry came from this loop or from before it.
    QSet<QString> listed(run.PopupFiles.begin(), run.PopupFiles.end());
    PopupQuery p(run);
    for (p.q.First(); !p.q.Eof(); p.q.Next()) {
        // Fetched into a variable ahead of the test so that dm.dsP is positioned on this popup in
        // any case.
        const bool revised = p.Revised();
        if (revised || (kind != PopupPages::Web && p.B(excludeField)))
            continue;
        const QString cs = p.ContextString();
        // Checked before a path is built or a folder made, so a context string that leads outside
        // leaves nothing on the disk.
        const std::optional<QString> relative = PageRelativeFile(cs, run.Ext);
        if (!relative) {
            d.CompileWarning(QStringLiteral("The context string \"%1\" of the popup \"%2\" leads out of the output folder, so the popup is "
                                            "left out: give it a context string without \"..\" or a leading folder separator.")
                                 .arg(cs, p.Title()));
            continue;
        }
        if (kind != PopupPages::Web)
            run.Status(PopupProcessing() + QLatin1Char(' ') + p.Title());
        ProcessMessages();
        RVDocument doc = LoadPopupText(d, p.Blob(), cs, p.Title());
        // Runs ahead of the reserved variables, so a reserved marker that comes in with a
        // variable's text is still filled in by the later replacement.
        d.ReplaceVariables(doc, cs);
        // Every kind of popup page names itself with its variables replaced: a marker left in
        // the title is text the reader never should see.
        const TopicVariableFields fields{p.Title(), p.HelpID(), cs, p.Modified()};
        const QString shownTitle = d.ReplaceAllDmVariables(ReplaceTopicVariables(p.Title(), fields, HtmlRunNow()));
        QString title;
        if (kind == PopupPages::Web) {
            // The written page goes through ReplaceReservedInText as well; that later pass deals
            // with markers found outside the document's text items.
            ReplaceReservedInDocument(p, doc);
            title = shownTitle.toHtmlEscaped();
        } else {
            doc.DeleteUnusedStyles(true, true, true);
            title = GetHtmlCodesForWideString(shownTitle);
        }
        const QString file = run.OutputFolder + QLatin1Char('/') + *relative;
        // A context string with folder parts needs its folder before the first save: for
        // "Sub/Page.htm" this makes Sub below the output folder.
        QDir().mkpath(QFileInfo(file).absolutePath());
        RVHtmlSaveOptions options;
        // Code page 0 stands for UTF-8. With 0 the UTF-8 flag is set, conversion is off and 1252
        // merely fills the code page option; with 1251 the flag is left out, conversion is on and
        // the option holds 1251.
        options.SaveOptions = (codePage == 0 ? int(rvsoUTF8) : 0) | (run.KeepImageDimensions ? int(rvsoImageSizes) : 0);
        options.AnsiCodePage = codePage == 0 ? 1252 : codePage;
        options.ConvertToAnsi = codePage != 0;
        options.UseIntCharset = run.IntCharset;
        options.IntCharset = run.HtmlCharset;
        options.RightToLeft = run.RightToLeft;
        options.PictureFiles = &run.Pictures;
        d.ConnectExportEvents(options);
        THtmlText t(codePage);
        t.SetBytes(RVHtmlWriter::SaveHTMLToBytes(doc, QFileInfo(file).absolutePath(), options, false));
        // The page is stored as exported, then edited in memory and stored again under the same
        // name below. Either save failing ends the phase.
        if (!t.Save(file))
            throw std::runtime_error(("The popup file could not be written: " + file).toStdString());
        run.Pause();

        // Searches from the top each time and changes the first match only; without a match the
        // page stays as it is. Put writes over what Find has found, so a call that means to insert
        // before a tag has to repeat that tag in its new text.
        auto replaceFirst = [&t](const QString &a, const QString &b) {
            t.Top();
            if (t.Find(a))
                t.Put(b);
        };
        if (kind == PopupPages::Web) {
            t.Top();
            // The mark has to open the file, hence the move to the top. Internet Explorer reads it
            // on a page opened from disk and applies the Internet zone's rules. 0014 is the length
            // of the address after it: "about:internet" has 14 characters.
            t.Put(QStringLiteral("<!-- saved from url=(0014)about:internet -->\r"));
            replaceFirst(QStringLiteral("<TITLE></TITLE>"), QStringLiteral("<TITLE>") + title + QStringLiteral("</TITLE>"));
            if (run.RightToLeft)
                replaceFirst(QStringLiteral("<html>"), QStringLiteral("<html dir=rtl>"));
            ReplaceReservedInText(p, t);
            // The marker carries a line break through the export as ordinary text. Coming after
            // the reserved variables, this also catches one brought in by a value.
            t.ReplaceEvery(QStringLiteral("[$#VK_RETURN_HERE]"), QStringLiteral("\r"));
        } else {
            replaceFirst(QStringLiteral("<TITLE></TITLE>"), QStringLiteral("<TITLE>") + title + QStringLiteral("</TITLE>"));
            // Both scripts go at the end of the head, and the closing tag is written again because
            // the match is replaced whole.
            replaceFirst(QStringLiteral("</HEAD>"), Script(QStringLiteral("QVUtilities.js")) + Script(QStringLiteral("QVHtmlPopups.js")) + QStringLiteral("</HEAD>"));
            // The exported body tag is expected to say white already, so a white project colour
            // needs no edit.
            if (kind == PopupPages::Html && bodyColour != QLatin1String("#FFFFFF"))
                replaceFirst(QStringLiteral("<body bgcolor=\"#ffffff\""), QStringLiteral("<body bgcolor=\"") + bodyColour + QLatin1Char('"'));
            ReplaceReservedInText(p, t);
            t.ReplaceEvery(QStringLiteral("[$#VK_RETURN_HERE]"), QStringLiteral("\r"));
            if (run.RightToLeft)
                replaceFirst(QStringLiteral("<html>"), QStringLiteral("<html dir=rtl>"));
        }
        // A popup kept in a sub-folder finds the scripts and pictures of the output folder.
        if (const int depth = int(relative->count(u'/')); depth > 0) {
            // One "/" in "Sub/Page.htm" gives depth 1, so addresses have to climb one folder. This
            // step comes after the script lines were added; done earlier, it would miss them and
            // they would be looked for inside Sub.
            QByteArray bytes = t.Bytes();
            if (ClimbToOutputFolder(bytes, depth))
                t.SetBytes(bytes);
        }
        if (!t.Save(file))
            throw std::runtime_error(("The popup file could not be written: " + file).toStdString());
        run.Pause();
        // The list takes the context string as stored, not the converted path: "Sub\Page" with the
        // extension ".htm" is listed as "Sub\Page.htm", although the file was written to
        // "Sub/Page.htm".
        if (kind == PopupPages::Html && !listed.contains(cs + run.Ext)) {
            listed.insert(cs + run.Ext);
            run.PopupFiles << cs + run.Ext;
        }
    }
}

// The first paragraph of a popup as plain text: only the first non-empty one is used.
QString FirstParagraph(const RVDocument &doc)
{
    QString plain = doc.GetPlainText(80);
    // The text ends up between double quotes in the script file, where a double quote of its own
    // would close the string early.
    plain.replace(QLatin1Char('"'), QLatin1Char('\''));
    QStringList lines = plain.split(QStringLiteral("\r\n"));
    // A blank first line is passed over: "", "Hello", "More" gives "Hello". An empty popup splits
    // into a single empty line, which is removed too, and the result is an empty text.
    if (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    return lines.isEmpty() ? QString() : lines.first();
}

// Builds three files side by side in one pass: rvY is the topic text file, rvX the header with the
// help IDs and rvZ the script with one variable per popup. A popup that is skipped is missing from
// all three, so they stay in step. A file that cannot be written ends the phase with an exception.
void WriteTextPopups(THtmlHelpRun &run)
{
    TfrmCompile &d = run.Dialog;
    TDataHost &mw = run.MainWindow;
    QStringList rvX{QStringLiteral(" ")}, rvY{QStringLiteral(" ")}, rvZ;
    const QString face = mw.GetProjectProperty(pp::DialogFontName).isEmpty() ? QStringLiteral("Arial") : mw.GetProjectProperty(pp::DialogFontName);
    const QString size = mw.GetProjectProperty(pp::DialogFontSize).isEmpty() ? QStringLiteral("8") : mw.GetProjectProperty(pp::DialogFontSize);
    // Without font settings in the project this line reads popFont="Arial,8".
    rvZ << QStringLiteral("popFont=\"") + face + QLatin1Char(',') + size + QLatin1Char('"');
    PopupQuery p(run);
    for (p.q.First(); !p.q.Eof(); p.q.Next()) {
        if (p.Revised() || p.B(u"ExcludeHtmlHelp"))
            continue;
        ProcessMessages();
        run.Status(PopupProcessing() + QLatin1Char(' ') + p.Title());
        RVDocument doc = LoadPopupText(d, p.Blob(), p.ContextString(), p.Title());
        d.ReplaceVariables(doc, p.ContextString());
        // Done in the document, as the outcome is plain text and must not receive HTML escapes.
        ReplaceReservedInDocument(p, doc);
        const QString text = FirstParagraph(doc);
        const QString cs = p.ContextString();
        // A hyphen cannot be part of a JavaScript name, so "my-popup" becomes the variable
        // popup_my_popup. The topic file uses the same changed name; the header below keeps the
        // context string as it is.
        const QString cs2 = QString(cs).replace(QLatin1Char('-'), QLatin1Char('_'));
        rvY << QStringLiteral(".topic ") + cs2 << text << QString();
        // One backslash would start an escape and break the script of every popup.
        rvZ << QStringLiteral("popup_") + cs2 + QStringLiteral("=\"") + QString(text).replace(QLatin1Char('\\'), QStringLiteral("\\\\")) +
                   QLatin1Char('"');
        rvX << QStringLiteral("#define ") + cs + QLatin1Char(' ') + QString::number(p.HelpID());
        // Set only once a popup has really been added. The three files are written even if there
        // was none.
        run.HasPopups = true;
    }
    const QString folder = HhFolder(run), name = BaseName(run);
    rvX << QString();
    // The lists are held by reference, so this table is good only while the three locals live. The
    // script's name, "CS", the base name and ".js", has to match the one AddPopupSupport links
    // into the pages.
    const struct {
        const char *log, *ext;
        const QStringList &lines;
    } files[] = {{"Saving Popup txt file: ", ".txt", rvY}, {"Saving Popup Header file: ", ".h", rvX}, {"Saving Popup JavaScript file: ", ".js", rvZ}};
    for (const auto &f : files) {
        const QString path = folder + QStringLiteral("/CS") + name + QLatin1String(f.ext);
        LogMessage(QLatin1String(f.log) + path);
        if (!SaveUtf8Lines(f.lines, path))
            throw std::runtime_error(("The popup file could not be written: " + path).toStdString());
        run.Pause();
    }
}

// The visible text of a link field, as the field's text from its result on.
QByteArray FieldText(QByteArray sel)
{
    // Taking out each blank together with the backslash after it fuses the formatting words into
    // one, so that the first blank left is where the visible text starts. Traced: "t\cf1 \b
    // Hello}}" becomes "t\cf1b Hello}}", the cut after the first blank leaves "Hello}}", and
    // dropping the two closing braces gives "Hello".
    for (qsizetype i = sel.indexOf(" \\"); i >= 0; i = sel.indexOf(" \\", i))
        sel.remove(i, 2);
    const qsizetype blank = sel.indexOf(' ');
    if (blank >= 0)
        sel.remove(0, blank + 1);
    sel.chop(2);
    return sel;
}

// Gathers all popups in one document, turns it into RTF in memory, edits that text in three passes
// (links, switched-off conditions, footnotes) and only then writes it, followed by the project
// file that names it. Save failures are shown to the author and returned as Failed.
THtmlPhaseResult WriteWinHelpPopupProject(THtmlHelpRun &run)
{
    TfrmCompile &d = run.Dialog;
    TDataHost &mw = run.MainWindow;
    const QString folder = HhFolder(run), name = BaseName(run);
    QStringList map, rvX;
    // The blank first line takes the byte order mark that SaveUtf8Lines writes, so [Options]
    // stands clean on a line of its own.
    rvX << QString() << QStringLiteral("[Options]");
    if (mw.GetProjectProperty(pp::DoubleByte) == QLatin1String("Y"))
        rvX << QStringLiteral("DBCS=Yes");
    // Reads the current translation's row; a closed or empty data set or an absent column gives an
    // empty text, and the option that depends on it is then left out.
    auto trText = [&run](const char16_t *f) {
        DataSet &t = run.dm.dsTr;
        return t.Active() && !t.IsEmpty() && t.FindField(QStringView(f)) ? t.FieldByName(QStringView(f)).AsString() : QString();
    };
    // The language's name follows the semicolon as a comment; the number before it is what counts.
    // No language set means no LCID line.
    if (run.Tr && !trText(u"LID").isEmpty())
        rvX << QStringLiteral("LCID=") + GetLanguageID(trText(u"LID")) + QStringLiteral(" 0x0 0x0 ;") + trText(u"TrLanguage");
    else if (!run.Tr && !mw.GetProjectProperty(pp::HelpLanguage).isEmpty())
        rvX << QStringLiteral("LCID=") + GetLanguageID(mw.GetProjectProperty(pp::HelpLanguage)) + QStringLiteral(" 0x0 0x0 ;") + mw.GetProjectProperty(pp::HelpLanguage);
    rvX << QStringLiteral("TITLE=WinHelp Popups");
    const QString charset = run.Tr ? trText(u"FontCharset") : mw.GetProjectProperty(pp::HelpCharset);
    if (!charset.isEmpty())
        rvX << QStringLiteral("CHARSET=") + GetCharsetNumber(charset);
    // [Bitmaps] is left open on purpose: its pictures become known only while the RTF is produced,
    // and they are appended as the first thing when the list is completed further down. Nothing
    // else may be added to rvX in between.
    rvX << QStringLiteral("BMROOT=..\\Images") << QString() << QStringLiteral("[Windows]") << QStringLiteral("main=\"\",,,,") << QString()
        << QStringLiteral("[Bitmaps]");

    RVDocument rvAll;
    PopupQuery p(run);
    for (p.q.First(); !p.q.Eof(); p.q.Next()) {
        LogMessage(QStringLiteral("dm.dsP.FieldByName(ID).AsInteger=%1, dm.qGenericID=%1").arg(p.ID()));
        if (p.Revised() || p.B(u"ExcludeHtmlHelp"))
            continue;
        ProcessMessages();
        map << p.ContextString() + QLatin1Char(' ') + QString::number(p.HelpID());
        run.Status(PopupProcessing() + QLatin1Char(' ') + p.Title());
        // The markers are plain text, so the RTF writer passes them through, and they turn into
        // real footnotes at the very end. Paragraph -1 continues the last paragraph, which an
        // empty document does not have, so the first popup starts with 0.
        rvAll.AddNL(QStringLiteral("[$#FOOTNOTE]") + p.ContextString() + QStringLiteral("[$#2BAR]"), 0, rvAll.IsEmpty() ? 0 : -1);
        rvAll.AddNL(QStringLiteral("[$#FOOTNOTE_TITLE]") + p.Title() + QStringLiteral("[$#2BAR]"), 0, -1);
        LogMessage(QStringLiteral("Preparing rvScroll"));
        RVDocument doc = LoadPopupText(d, p.Blob(), p.ContextString(), p.Title());
        doc.DeleteUnusedStyles(true, true, true);
        // These values differ from popup to popup, so they have to go in before the texts are
        // merged. The project's variables are replaced once, over the merged document, after the
        // loop.
        ReplaceReservedInDocument(p, doc);
        if (!doc.IsEmpty()) {
            LogMessage(QStringLiteral("Inserting Popup text now"));
            // A text that cannot be appended is logged and the loop goes on; the popup still has
            // its footnotes and page break, so its topic exists without that text.
            try {
                rvAll.AppendDocument(doc, true);
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("InsertRVFFromStreamEd F8AN37 exception: ") + QString::fromUtf8(e.what()));
                WriteLogLine(QStringLiteral("* EXCEPT InsertRVFFromStreamEd F8AN37: ") + QString::fromUtf8(e.what()), 0);
            }
        }
        LogMessage(QStringLiteral("Adding PageBreak"));
        rvAll.AddNL(QStringLiteral(" "), 0, 0);
        // WinHelp divides topics at page breaks; without one, neighbouring popups would run into a
        // single topic.
        rvAll.AddPageBreak(0);
    }
    rvAll.DeleteUnusedStyles(true, true, true);
    d.ReplaceVariables(rvAll);

    const QString rtf = folder + QLatin1Char('/') + name + QStringLiteral("Popups.rtf");
    LogMessage(QStringLiteral("Saving Popup Rtf file: ") + rtf);
    WriteLogLine(QStringLiteral("  Saving Popup Rtf file: ") + rtf, 0);
    run.Status(LoadStrWV(QStringLiteral("IDS_SAVING_FILE"), QStringLiteral("WinHelp Popup")) + QStringLiteral("..."));
    RVRtfSaveOptions options;
    // Links have to be written as HYPERLINK fields, since that is the form the link pass below
    // searches for.
    options.LinkMode = rvrlField;
    // The WinHelp generator's component events write the pictures as WinHelp references; the
    // project lists each of them once.
    TWinHelpCompile winHelp(d);
    QStringList images;
    options.OnSaveComponentToFile = [&winHelp, &images](const RVDocument &doc, int itemNo, RVControl *control, RVSaveFormat format,
                                                        QString &out) {
        winHelp.rvAllSaveComponentToFile(doc, itemNo, control, format, out);
        // Takes the file name out of a picture reference: six characters open it and two close it,
        // so "\{bml a.bmp\}" with its 13 characters gives the 5 from position 6, "a.bmp".
        if (out.startsWith(QLatin1String("\\{bml ")) && out.endsWith(QLatin1String("\\}"))) {
            const QString reference = out.mid(6, out.size() - 8);
            if (!images.contains(reference))
                images << reference;
        }
    };
    // Puts the item's tag into the field unchanged. The link pass looks for each LinkID in exactly
    // that place, so the two have to stay the same text.
    options.OnWriteHyperlink = [](const RVDocument &doc, int itemNo, RVSaveFormat, QString &target, QString &) {
        target = doc.GetItemTag(itemNo);
    };
    QByteArray text;
    try {
        text = RVRtfWriter::SaveRTFToBytes(rvAll, options);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Saving ") + rtf + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
        d.pnlProgress->setVisible(false);
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_COULD_NOT_BE_SAVED"), rtf, MB_OK | MB_ICONWARNING, &d);
        return THtmlPhaseResult::Failed;
    }
    ProcessMessages();
    LogMessage(QStringLiteral("File saved!"));

    run.Status(LoadStrWDef(QStringLiteral("IDS_2_VERIFYING_LINKS"), QStringLiteral("Verifying Links..")));
    LogMessage(QStringLiteral("  Verifying Links.."));
    DataSet links(&run.dm.db);
    links.SetCommandText(QStringLiteral("select * from Links"));
    links.Open();
    for (links.First(); !links.Eof(); links.Next()) {
        ProcessMessages();
        const QString linkId = links.FieldByName(u"LinkID").AsString();
        const QByteArray prefix = "{\\field{\\*\\fldinst HYPERLINK \"" + linkId.toLatin1() + "\"}{\\fldrslt";
        // One field at most is replaced for each row of Links. A link that belongs to a topic page
        // or a skipped popup is not found here and is passed over.
        const qsizetype at = text.indexOf(prefix);
        if (at < 0)
            continue;
        // The first double brace after the prefix is taken as the end of both the field's result
        // and the field itself.
        const qsizetype end = text.indexOf("}}", at + prefix.size());
        if (end < 0)
            continue;
        const QByteArray field = text.mid(at, end + 2 - at);
        LogMessage(QStringLiteral("  Found LinkID:") + linkId + QStringLiteral(", ") + QString::fromLatin1(field));
        // Starts one byte early, on the last letter of \fldrslt, so that FieldText has a leading
        // word to cut away together with the formatting.
        const QByteArray visible = FieldText(text.mid(at + prefix.size() - 1, end + 2 - (at + prefix.size() - 1)));
        const QString to = links.FieldByName(u"LinkToCS").AsString();
        // Only the part of the bookmark before " [" counts: "Intro [note]" adds "Intro".
        QString target = to + links.FieldByName(u"Bookmark").AsString().section(QStringLiteral(" ["), 0, 0);
        const QString window = links.FieldByName(u"Window").AsString(), helpFile = links.FieldByName(u"HelpFile").AsString();
        if (!window.isEmpty())
            target += QLatin1Char('>') + window;
        if (!helpFile.isEmpty() && helpFile.contains(QLatin1String(".HLP"), Qt::CaseInsensitive))
            target += QLatin1Char('@') + helpFile;
        const QString type = links.FieldByName(u"LinkType").AsString().toUpper();
        const QByteArray t = target.toLatin1();
        QByteArray replacement;
        if (type == QLatin1String("T"))
            replacement = "{\\uldb " + visible + "\\uldb\\v " + t + "}";
        else if (type == QLatin1String("P"))
            replacement = "{\\ul " + visible + "\\ul\\v " + t + "}";
        else if (type == QLatin1String("M"))
            replacement = "{\\uldb " + visible + "\\v " + t + "}";
        else if (type == QLatin1String("I") && (to.startsWith(QLatin1String("HTTP"), Qt::CaseInsensitive) ||
                                                 to.startsWith(QLatin1String("MAILTO"), Qt::CaseInsensitive) ||
                                                 to.startsWith(QLatin1String("WWW"), Qt::CaseInsensitive)))
            replacement = "{\\uldb " + visible + "\\v !EF(\"" + to.toLatin1() + "\",\"\",5,\"\")}";
        else if (type == QLatin1String("I"))
            replacement = "{\\uldb " + visible + "\\v " + to.toLatin1() + "}";
        else
            replacement = field;
        text.replace(at, field.size(), replacement);
        LogMessage(QStringLiteral("  Link Replaced, ") + QString::fromLatin1(replacement));
    }

    // The blocks of switched-off conditions, which the component events mark.
    {
        // The shared routine works on a THtmlText, so the RTF bytes are only carried through one;
        // the last argument keeps the single blocks out of the log.
        THtmlText blocks;
        blocks.SetBytes(text);
        RemoveOffConditionBlocks(run, blocks, false);
        text = blocks.Bytes();
    }

    run.Status(LoadStrWDef(QStringLiteral("IDS_2_REPLACING"), QStringLiteral("Replacing")) + QStringLiteral(" hidden sections..."));
    WriteLogLine(QStringLiteral("  Replacing footnotes.."), 0);
    LogMessage(QStringLiteral("Replacing Footnotes"));
    // "[$#FOOTNOTE]Intro[$#2BAR]" becomes a # footnote, which gives the topic its context string;
    // the $ footnote holds the title. Each opening text leaves two groups open, and the double
    // brace of [$#2BAR] closes them, so the markers have to come in pairs. The closing bracket
    // belongs to the marker, which keeps the first from matching inside the second.
    const std::pair<const char *, const char *> footnotes[] = {
        {"[$#FOOTNOTE]", "{\\cs16\\super #{\\*\\footnote \\pard\\plain \\s15\\widctlpar {\\cs16\\super #} "},
        {"[$#FOOTNOTE_TITLE]", "{\\cs16\\super ${\\*\\footnote \\pard\\plain \\s15\\widctlpar {\\cs16\\super $} "},
        {"[$#2BAR]", "}}"},
    };
    for (const auto &[marker, rtfText] : footnotes) {
        // Counted before the replacement, after which there would be nothing left to count.
        const int count = int(text.count(marker));
        text.replace(marker, rtfText);
        LogMessage(QStringLiteral("%1 %2").arg(QLatin1String(marker)).arg(count));
    }
    LogMessage(QStringLiteral("Footnotes Replaced"));
    LogMessage(QStringLiteral("Saving Updated Popup Rtf file: ") + rtf);
    run.Status(LoadStrWDef(QStringLiteral("IDS_SAVING_CHANGES"), QStringLiteral("Saving changes...")));
    {
        CheckedFile f(rtf);
        // The tests run from left to right, so the commit is reached only after every byte was
        // written.
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit()) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_COULD_NOT_BE_SAVED"), rtf, MB_OK | MB_ICONWARNING, &d);
            return THtmlPhaseResult::Failed;
        }
    }
    run.Pause();

    // The pictures come first because they complete the [Bitmaps] section opened above; the other
    // sections follow with their own headings.
    rvX << images << QString() << QStringLiteral("[Files]") << name + QStringLiteral("Popups.rtf") << QString() << QStringLiteral("[MAP]") << map;
    const QString hpj = folder + QLatin1Char('/') + name + QStringLiteral("Popups.hpj");
    LogMessage(QStringLiteral("Saving Popup Project file: ") + hpj);
    run.Status(LoadStrWV(QStringLiteral("IDS_SAVING_FILE"), LoadStrW(QStringLiteral("IDS_PROJECT"))) + QStringLiteral("..."));
    if (!SaveUtf8Lines(rvX, hpj)) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_COULD_NOT_BE_SAVED"), hpj, MB_OK | MB_ICONWARNING, &d);
        return THtmlPhaseResult::Failed;
    }

    run.Status(LoadStrWV(QStringLiteral("IDS_COMPILING_FILE"), QStringLiteral("WinHelp Popups")) + QStringLiteral("..."));
    ProcessMessages();
    const QStringList command = TWinHelpCompile(d).CompilerCommand();
    if (command.isEmpty()) {
        // The popup sources stay beside the HTML Help files; the HTML Help compile goes on.
        LogMessage(QStringLiteral("No WinHelp compiler is set up; the popup sources stay in ") + folder);
        // Told once per run; the flag is set before the box opens.
        if (!run.WinHelpCompilerMissingTold) {
            run.WinHelpCompilerMissingTold = true;
            WideMessageBoxDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_WINHELP_COMPILER_NOT_SET"),
                              QStringLiteral("No WinHelp compiler is set up. The WinHelp project and its RTF files are in "
                                             "%s, ready to be compiled on Windows."),
                              QDir::toNativeSeparators(folder), MB_OK | MB_ICONINFORMATION, &d);
        }
        return THtmlPhaseResult::Ok;
    }
    // The first entry of the command is the program itself; the others come ahead of the switches
    // and the project file.
    QStringList arguments = command.mid(1);
    arguments << QStringLiteral("/c") << QStringLiteral("/e") << FileArgument(hpj);
    WriteLogLine(QStringLiteral("  Compiling Popup HLP file: ") + command.join(QLatin1Char(' ')) + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')), 0);
    d.RunAndWait(command.first(), arguments, folder);
    return THtmlPhaseResult::Ok;
}

} // namespace

// Edits the page's text in place and leaves saving to the caller. Flyovers go first and end the
// work, so a page with them gets none of the other kinds' objects, and a web page without flyovers
// gets nothing. Call it once per page text: the scripts are checked for, but the objects and the
// flyover block are added each time.
void AddPopupSupport(THtmlHelpRun &run, const THtmlPage &page, THtmlText &t)
{
    TfrmCompile &d = run.Dialog;
    if (run.Flyovers) {
        t.Top();
        // The script's name is searched first, so a page that has it already keeps a single copy.
        // When that search fails, the position is still at the top and the head's end can be
        // found.
        if (!t.Find(QStringLiteral("\"QVFlyoverPopups.js\"")) && t.Find(QStringLiteral("</HEAD>")))
            t.Put(Script(QStringLiteral("QVFlyoverPopups.js")) +
                  QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"QVFlyoverPopupStyle.css\" /></HEAD>"));
        // The search goes on from the head, which lies before the end of the body, so no return to
        // the top is needed.
        if (!d.rvAllFlyovers.isEmpty() && t.Find(QStringLiteral("</body>")))
            t.Put(d.rvAllFlyovers + QStringLiteral("</body>"));
        return;
    }
    if (run.Web)
        return;
    if (run.PopupKind == QLatin1String("Html")) {
        t.Top();
        if (!t.Find(QStringLiteral("\"QVHtmlPopups.js\"")) && t.Find(QStringLiteral("</HEAD>"))) {
            t.Put(Script(QStringLiteral("QVHtmlPopups.js")) + QStringLiteral("</HEAD>"));
            LogMessage(QStringLiteral("Added QVHtmlPopups.js Support to HEAD"));
        }
    } else if (run.PopupKind == QLatin1String("Text")) {
        // Has to be the name under which WriteTextPopups saves its script file.
        const QString script = QStringLiteral("CS") + run.Base + QStringLiteral(".js");
        t.Top();
        if (!t.Find(script) && t.Find(QStringLiteral("</HEAD>")))
            t.Put(Script(script) + QStringLiteral("</HEAD>"));
        t.Top();
        if (t.Find(QStringLiteral("</body>")))
            t.Put(QStringLiteral("<object id=TxtPopup type=\"application/x-oleobject\"\r\tclassid=\"") + kClassId + QStringLiteral("\">\r</object>") +
                  QStringLiteral("</body>"));
        LogMessage(QStringLiteral("Added Plain Text Popup javascrip support to HEAD"));
    } else if (run.PopupKind == QLatin1String("WinHelp")) {
        DataSet q(&run.dm.db);
        // One object is needed for each popup link that starts on this page, and its id is built
        // from the LinkID.
        q.SetCommandText(QStringLiteral("select * from Links where (LinkType=\"P\") AND (LinkFromCS=:X)"));
        q.ParamByName(QStringLiteral("X")).SetValue(page.ContextString);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QString linkId = q.FieldByName(u"LinkID").AsString();
            LogMessage(QStringLiteral("Inserting WinHelp Popup reference for: ") + linkId);
            ProcessMessages();
            // The last insertion left the position behind the closing tag, so each round starts
            // again from the top. Every object goes right before that tag, which keeps them in the
            // order of the query.
            t.Top();
            if (t.Find(QStringLiteral("</body>")))
                t.Put(QStringLiteral("<object id=\"QVWHPop") + linkId + QStringLiteral("\" type=\"application/x-oleobject\"") + QStringLiteral("\r") +
                      QStringLiteral("    classid=\"") + kClassId + QStringLiteral("\">") + QStringLiteral("\r") +
                      QStringLiteral("    <param name=\"Command\" value=\"WinHelp, Popup\">") + QStringLiteral("\r") +
                      QStringLiteral("    <param name=\"Item1\" value=\"") + run.Base + QStringLiteral("Popups.hlp\">") + QStringLiteral("\r") +
                      QStringLiteral("    <param name=\"Item2\" value=\"") + q.FieldByName(u"LinkToCS").AsString() + QStringLiteral("\">") +
                      QStringLiteral("\r") + QStringLiteral("</object></body>"));
        }
        LogMessage(QStringLiteral("Added WinHelp Text Popup support to BODY"));
    }
}

THtmlPhaseResult HtmlFlyoverPopupPages(THtmlHelpRun &run)
{
    WritePopupPages(run, PopupPages::Flyover);
    return THtmlPhaseResult::Ok;
}

THtmlPhaseResult HtmlPopupPhases(THtmlHelpRun &run)
{
    // Only the WinHelp project can change this result; the other kinds report a failed write by an
    // exception. A web run is tested first, so its popup kind is not looked at.
    THtmlPhaseResult result = THtmlPhaseResult::Ok;
    if (run.Web) {
        WritePopupPages(run, PopupPages::Web);
    } else if (run.PopupKind == QLatin1String("Html")) {
        WritePopupPages(run, PopupPages::Html);
        LogMessage(QStringLiteral("  Add Popups to HHP file"));
    } else if (run.PopupKind == QLatin1String("Text")) {
        WriteTextPopups(run);
    } else if (run.PopupKind == QLatin1String("WinHelp")) {
        result = WriteWinHelpPopupProject(run);
    }
    run.Dialog.WritingPopupsPass = false;
    return result;
}

} // namespace qv
