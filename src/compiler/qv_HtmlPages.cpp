// The page loop of the HTML page compiler ("FOR EACH TOPIC"): each page of the contents
// tree that takes part gets its list lines, and, unless quick compile leaves it alone,
// its file: region texts, export, assembly, popup support, AutoLink and the stamps the
// next quick compile compares.

#include "compiler/qv_HtmlPages.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_PageVariables.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "compiler/qv_Compile.h"
#include "compiler/qv_CompileHost.h"
#include "compiler/qv_HtmlText.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "pages/qv_PageBlob.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/formats/RVHtmlWriter.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qv {

namespace {

QString Processing() { return LoadStrWDef(QStringLiteral("IDS_2_PROCESSING"), QStringLiteral("Processing")); }


// Bookmarks are tool button controls in the text, and their Hint holds the name and the help id
// that AddBookmarks takes apart. The items are visited in document order and tables are entered
// cell by cell, to any depth. Hints are added to the list, which is not cleared first.
void CollectBookmarkHints(const RVDocument &doc, QStringList &hints)
{
    for (const RVItem &item : doc.Items()) {
        if (item.Control && item.Control->ClassName() == QLatin1String("TRzToolButton"))
            hints << item.Control->StringProp(QStringLiteral("Hint"));
        // A cell holds a document of its own, so the same function is called for it. A position
        // for which the table returns no cell is skipped.
        if (item.Table)
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (const RVTableCell *cell = item.Table->Cell(r, c))
                        CollectBookmarkHints(cell->Doc, hints);
    }
}

// Looks for the column before it reads it, so a table without that column gives empty text.
QString Field(DataSet &ds, const char16_t *name)
{
    return ds.FindField(QStringView(name)) ? ds.FieldByName(QStringView(name)).AsString() : QString();
}

// Carries one pass over the contents tree. Run loads the settings of a page into the property
// stores of the main window, and the other methods read them from there through Props and TrProps.
// They are therefore valid only for the page on which Run currently stands, and must not be called
// before the stores are filled.
struct PageLoop {
    THtmlHelpRun &run;
    TfrmCompile &d;
    Tdm &dm;
    TDataHost &mw;
    // The column that keeps a page out of this kind of output. A translated run reads the same
    // column from the translation's row.
    QString excludeField;
    // The web site's pages written, synced when the loop ends.
    QStringList webPages;

    explicit PageLoop(THtmlHelpRun &r)
        : run(r), d(r.Dialog), dm(r.dm), mw(r.MainWindow),
          excludeField(r.Web ? QStringLiteral("ExcludeWebsiteHelp") : r.Wx ? QStringLiteral("ExcludeWxWidgets") : QStringLiteral("ExcludeHtmlHelp"))
    {
    }

    // Both stores belong to the main window and hold one page at a time; Run overwrites them with
    // each page.
    TPropertyStore &Props() { return mw.Props.rvPageProperties; }
    TPropertyStore &TrProps() { return mw.Props.rvTranslationPageProperties; }

    // The quick-compile decision: true when the page must be written again.
    bool NeedsWriting(const THtmlPage &page, DataSet &row)
    {
        LogMessage(QStringLiteral("QuickCompile: File=") + page.RelativeFile);
        LogMessage(QStringLiteral("File we are checking is: ") + page.File);
        const QString stored = run.Tr ? TrProps().Get(24) : Props().Get(24);
        LogMessage(QStringLiteral("QuickCompile: StoredFileDate=") + stored);
        const bool exists = QFileInfo::exists(page.File);
        if (exists) {
            const QString actual = GetFileDateTimeStr(page.File);
            LogMessage(QStringLiteral("QuickCompile: ActualFileDate=") + actual);
            if (actual == stored)
                LogMessage(QStringLiteral("QuickCompile: This page does not need to be processed"));
        }
        // Only the modification stamps decide here: property 27 holds the stamp that StoreStamps
        // saved at the last compile, so an edit since then makes the two differ. The file dates
        // compared above go to the log alone.
        bool marked;
        if (run.Tr) {
            LogMessage(QStringLiteral("QuickCompile: TR LastModifiedDate=") + TrProps().Get(26));
            LogMessage(QStringLiteral("QuickCompile: TR LastModifiedDateAsItWasWhenWeLastCompiled=") + TrProps().Get(27));
            // A translated page keeps its own modification stamp in property 26, so an edit to the
            // translation marks it.
            marked = TrProps().Get(26) != TrProps().Get(27);
        } else {
            // The stamp is compared as text, in the form AsString gives, which is also the form
            // StoreStamps saves. Another format in one of the two places would mark every page as
            // changed.
            const QString modified = row.FieldByName(u"ModifiedDateTime").AsString();
            LogMessage(QStringLiteral("QuickCompile: LastModifiedDate=") + modified);
            LogMessage(QStringLiteral("QuickCompile: LastModifiedDateAsItWasWhenWeLastCompiled=") + Props().Get(27));
            marked = modified != Props().Get(27);
        }
        LogMessage(marked ? QStringLiteral("QuickCompile: This page needs to be processed")
                          : QStringLiteral("QuickCompile: This page does not need to be processed"));
        if (!exists) {
            marked = true;
            LogMessage(QStringLiteral("QuickCompile: This page does not exist, so needs to be processed"));
        } else if (!marked && run.Web && !ReturnsToThisFrameset(page)) {
            // Written for another home page (renamed since) or with the return switched
            // otherwise: opened on its own, the page would go to a frameset that is not this one.
            marked = true;
            LogMessage(QStringLiteral("QuickCompile: This page returns to another frameset, so needs to be processed"));
        }
        return marked;
    }

    // Whether a web page's file, left from an earlier compile, comes back into the frameset of
    // this compile's home page (or, with the return switched off, holds no return at all). A
    // page in one region never has the return, whatever the setting.
    bool ReturnsToThisFrameset(const THtmlPage &page)
    {
        QFile file(page.File);
        // A file that cannot be read counts as not matching, so the page is written again.
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        const bool returns = bytes.contains(kFramesetReturnTest);
        if (!run.FramesetReturn)
            return !returns;
        // The return is switched on but the file has none. That is right for a page in one region
        // only, since TwoRegionLayout alone writes the return; the two-region text tells them
        // apart.
        if (!returns)
            return !bytes.contains(kTwoRegionPageTest);
        // The number of slashes is the depth: guide/start.htm gives 1, and so one "../", as
        // ClimbToOutputFolder left it when the page was written.
        const int depth = int(page.RelativeFile.count(u'/'));
        // The home page and the folder are percent-encoded and the rest is plain ASCII, so the
        // Latin-1 bytes are the same as in a page in UTF-8.
        return bytes.contains(FramesetReturnLine(run, page, depth).toLatin1());
    }

    // The list lines of a page that takes part (not in web mode).
    void AddListLines(const THtmlPage &page)
    {
        // A page with its own file goes into the project's file list by name, an external one only
        // when ExternalPageFile accepts it. The map line and the header entry below are written in
        // both cases, so the help id of an external page is defined as well.
        if (Props().Get(20) != QLatin1String("Yes")) {
            run.Hhp.AddLine(page.ContextString + run.Ext);
            if (run.Wx) {
                run.ZipList << page.RelativeFile;
                LogMessage(QStringLiteral("VCLZip.FilesList.Add: ") + page.RelativeFile);
            }
        } else if (const std::optional<QString> external = ExternalPageFile(page)) {
            run.Hhp.AddLine(*external);
            if (run.Wx)
                run.ZipList << *external;
        }
        // For the context string start and the help id 120 this gives "#define start 120".
        run.MapList << QStringLiteral("#define ") + page.ContextString + QLatin1Char(' ') + QString::number(page.HelpID);
        run.Headers.AddPage(page.ContextString, page.HelpID);
    }

    // The file an external page names, as the project file lists it: only a file of the
    // output folder goes in. A web address, an absolute path or a missing file would make the
    // help compiler refuse the whole project; the contents entry still names it.
    std::optional<QString> ExternalPageFile(const THtmlPage &page)
    {
        // The name may point to a place inside the file; guide.htm#top is looked up and listed as
        // guide.htm.
        const QString name = Props().Get(21).trimmed().section(QLatin1Char('#'), 0, 0).trimmed();
        // Matches a letter and further scheme characters up to a colon, as in "http:" or
        // "mailto:". A drive letter such as "C:" fits too, so Windows paths with a drive are left
        // out here as well, without a warning.
        static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
        if (name.isEmpty() || scheme.match(name).hasMatch())
            return std::nullopt;
        // The slashes are changed only for the look on disk; the list gets the name as the author
        // wrote it.
        QString relative = name;
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const std::optional<QString> inFolder = relative.startsWith(QLatin1Char('/')) ? std::nullopt : SafeJoin(run.OutputFolder, relative);
        if (inFolder && QFileInfo(*inFolder).isFile())
            return name;
        LogMessage(QStringLiteral("External file not in the output folder, left out of the file list: ") + name);
        d.CompileWarning(QStringLiteral("Page ") + page.ShownTitle + QStringLiteral(": the file ") + name +
                         QStringLiteral(" that the page stands for is not in the folder ") + run.OutputFolder +
                         QStringLiteral(", so the compiled help does not hold it; copy it there or give the page a web address"));
        return std::nullopt;
    }

    // Brings the file of an external page from the HTML Help folder into the web folder. A file
    // already there is kept.
    void CopyExternalPageToWeb()
    {
        const QString name = Props().Get(21).trimmed();
        if (!run.Web || !run.kx || name.isEmpty() || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')))
            return;
        const QString web = run.Tr ? run.kx->DirTrWeb : run.kx->DirWeb;
        const QString hh = run.Tr ? run.kx->DirTrHtmlHelp : run.kx->DirHtmlHelp;
        const std::optional<QString> to = SafeJoin(web, name), from = SafeJoin(hh, name);
        // Through the checked copy: a copy the disk could not take fails the compile.
        if (to && from && !QFileInfo::exists(*to) && !CopyFileOverwrite(*from, *to))
            LogMessage(QStringLiteral("The page file %1 could not be copied to %2").arg(*from, *to));
    }

    // The row the region texts come from: a referenced project's row when there is one.
    DataSet &TextRow(DataSet &own)
    {
        // A value below 1, or a table without the column, means that the page holds its own text.
        const int referenced = own.FindField(u"ReferencedProject") ? own.FieldByName(u"ReferencedProject").AsInteger() : 0;
        if (referenced < 1 || !dm2)
            return own;
        DataSet *ref = run.Tr ? dm2->GetTrReferencedDataSet(referenced, true) : dm2->GetReferencedDataSet(referenced, true);
        const int refId = own.FieldByName(u"ReferencedID").AsInteger();
        // Locate moves the referenced set to the row, and the caller gets that set itself, so the
        // row is valid only until the set is moved again.
        if (ref && ref->Active() && ref->Locate(QStringLiteral("ID"), refId))
            return *ref;
        LogMessage(QStringLiteral("Referenced page not found, the page's own text is used: ") + QString::number(refId));
        return own;
    }

    // A region's stored text; one that cannot be read is written empty and the compile
    // warns about the page.
    RVDocument LoadRegion(const QByteArray &blob, const THtmlPage &page)
    {
        // One empty style serves as the template for all pages; it is const, so that loading one
        // page cannot alter it for the next.
        static const RVStyle kTemplate;
        QString problem;
        RVDocument doc = PageDocumentOfBlob(blob, kTemplate, page.ContextString, &problem);
        if (!problem.isEmpty())
            d.CompileWarning(UnreadablePageWarning(page.ShownTitle, problem));
        return doc;
    }

    // Loads the regions and fills in their variables. The nonscrolling one is left as the caller
    // passed it when run.IncludeNonscroll is off, which Run uses for pages that need only a search
    // entry.
    void LoadTexts(DataSet &row, DataSet *trRow, const THtmlPage &page, RVDocument &nonscroll, RVDocument &scroll)
    {
        // A translated run takes the translation's row and its columns, and either row may in turn
        // point to a page of a referenced project, so the texts can come from another data set
        // than the page's settings.
        DataSet &source = TextRow(run.Tr && trRow ? *trRow : row);
        const char16_t *nsField = run.Tr ? u"RVNonscrollTranslation" : u"RVNonscroll";
        const char16_t *sField = run.Tr ? u"RVTranslation" : u"RV";
        auto blob = [&source](const char16_t *f) {
            return source.FindField(QStringView(f)) ? source.FieldByName(QStringView(f)).AsBytes() : QByteArray();
        };
        if (run.IncludeNonscroll) {
            LogMessage(QStringLiteral("  Nonscroll"));
            nonscroll = LoadRegion(blob(nsField), page);
            d.ReplaceVariables(nonscroll, page.ContextString);
            // A variable's value may name a further variable, so a "[$" that is still there gets
            // one more pass. It is not repeated beyond that, so values that name each other cannot
            // loop.
            if (nonscroll.FindText(QStringLiteral("[$")))
                d.ReplaceVariables(nonscroll, page.ContextString);
            TfrmCompile::RemoveInvisibleHighlightColors(nonscroll.Style());
        }
        LogMessage(QStringLiteral("  Scroll"));
        scroll = LoadRegion(blob(sField), page);
        LogMessage(QStringLiteral("  Replacing Variables"));
        d.ReplaceVariables(scroll, page.ContextString);
        TfrmCompile::RemoveInvisibleHighlightColors(scroll.Style());
    }

    void AddBookmarks(const THtmlPage &page, const RVDocument &scroll)
    {
        QStringList hints;
        CollectBookmarkHints(scroll, hints);
        for (const QString &hint : hints) {
            // A hint without " [" carries no help id and gives no map entry.
            const qsizetype at = hint.indexOf(QLatin1String(" ["));
            if (at < 0)
                continue;
            const QString name = hint.left(at);
            // For "Intro [12]" the bracket pair starts at 5, so the name is Intro and the rest
            // from 7 is "12]"; chop takes off the bracket and leaves 12.
            QString helpId = hint.mid(at + 2);
            helpId.chop(1);
            if (helpId.isEmpty() || helpId == QLatin1String("0"))
                continue;
            // On the page start, the hint "Intro [12]" gives "#define startIntro 12" and the alias
            // "startIntro=start.htm#Intro". Both lists must use the same joined name, as the alias
            // refers to the name that the map defines.
            run.BookmarkMapList << QStringLiteral("#define ") + page.ContextString + name + QLatin1Char(' ') + helpId;
            run.BookmarkAliasList << page.ContextString + name + QLatin1Char('=') + page.ContextString + run.Ext + QLatin1Char('#') + name;
        }
    }

    void StoreStamps(const THtmlPage &page, DataSet &row, DataSet *trRow)
    {
        // The date is read from the finished file, so this must come after the last write in
        // WritePage.
        const QString written = GetFileDateTimeStr(page.File);
        LogMessage(QStringLiteral("  StoringCompiledDateTime=") + written + QStringLiteral(" - ") + page.RelativeFile);
        if (run.Tr && trRow) {
            TPropertyStore &p = TrProps();
            p.Set(24, written);
            p.Set(25, p.Get(26));
            // With 27 equal to 26 the next quick compile sees the translation as unchanged until
            // 26 moves on.
            p.Set(27, p.Get(26));
            LogMessage(QStringLiteral("QuickCompile: TrTopc last modified dt=") + p.Get(25));
            if (trRow->FindField(u"TranslationProperties")) {
                trRow->Edit();
                trRow->FieldByName(u"TranslationProperties").SetAsString(p.Items().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
                trRow->Post();
            }
            // The stamps are not an edit by the author, so the store goes back to unmodified.
            p.SetModified(false);
            return;
        }
        TPropertyStore &p = Props();
        p.Set(24, written);
        const QDateTime modified = row.FieldByName(u"ModifiedDateTime").AsDateTime();
        // Property 25 takes the date as the locale shows it, while 27 takes the raw text that
        // NeedsWriting compares.
        p.Set(25, modified.isValid() ? QLocale().toString(modified, QLocale::ShortFormat) : QString());
        p.Set(27, row.FieldByName(u"ModifiedDateTime").AsString());
        LogMessage(QStringLiteral("QuickCompile: Topc last modified dt=") + p.Get(25));
        // Only the properties are written back. Changing ModifiedDateTime here would make the page
        // look edited, and the next quick compile would write it again.
        row.Edit();
        row.FieldByName(u"Properties").SetAsBytes(p.ToUtf16(true));
        row.Post();
        p.SetModified(false);
    }

    // Region texts, export, assembly, popup support, AutoLink and stamps.
    void WritePage(THtmlPage &page, DataSet &row, DataSet *trRow)
    {
        RVDocument nonscroll, scroll;
        LoadTexts(row, trRow, page, nonscroll, scroll);
        // The search entry is made before the title and keys are added to the text below, so their
        // markers do not get into the site's search. The bookmark lists serve the help formats and
        // are not filled for a web site.
        if (!run.Web)
            AddBookmarks(page, scroll);
        else
            AddWebSearchEntry(run, page, scroll);

        // The title and keys travel through the export's character encoding; the assembly
        // moves them into the head.
        const TopicVariableFields fields{page.Title, page.HelpID, page.ContextString, page.Modified};
        const QDateTime now = HtmlRunNow();
        const QString keys = run.Tr && trRow ? Field(*trRow, u"TranslatedSearchKeys") : Field(row, u"SearchKeys");
        const QString title = d.ReplaceAllDmVariables(ReplaceTopicVariables(page.ShownTitle, fields, now));
        const QString keywords = d.ReplaceAllDmVariables(ReplaceTopicVariables(keys, fields, now));
        // Finishing cuts this text out again by the same four markers, so they must be spelled
        // alike in both places. In an empty document it has to begin a paragraph (0); otherwise -1
        // goes on in the last paragraph, and no blank line is left behind.
        scroll.AddNL(QStringLiteral("[$XTITLE$]") + title + QStringLiteral("[$XTITELEND$][$XKEYS$]") + keywords + QStringLiteral("[$XKEYSEND$]"),
                     0, scroll.IsEmpty() ? 0 : -1);
        // This has to follow AddNL, so that the style used by the added text counts as used and is
        // not removed.
        scroll.DeleteUnusedStyles(true, true, true);

        // Export.
        QDir().mkpath(QFileInfo(page.File).absolutePath());
        d.StartPage();
        const int codePage = HtmlPageCodePage(run);
        RVHtmlSaveOptions options;
        // A code page of 0 selects UTF-8, and then the 1252 set below is not used for a
        // conversion. List markers become text on request, but not for wxWidgets help.
        options.SaveOptions = (codePage == 0 ? int(rvsoUTF8) : 0) | (run.KeepImageDimensions ? int(rvsoImageSizes) : 0) |
                              (run.SaveListsAsText && !run.Wx ? int(rvsoListMarkersAsText) : 0);
        options.ImagesPrefix = QStringLiteral("Images\\QVBullets");
        options.PictureFiles = &run.Pictures;
        options.AnsiCodePage = codePage == 0 ? 1252 : codePage;
        options.ConvertToAnsi = codePage != 0;
        options.UseIntCharset = run.IntCharset;
        options.IntCharset = run.HtmlCharset;
        options.RightToLeft = run.RightToLeft;
        d.ConnectExportEvents(options);
        const QByteArray raw = RVHtmlWriter::SaveHTMLToBytes(scroll, QFileInfo(page.File).absolutePath(), options, !run.Wx);
        // The export is assembled in memory and written once: the file is what the page
        // writer leaves, not a half-made page.
        THtmlText text(codePage);
        text.SetBytes(raw);

        AssemblePageFile(run, page, nonscroll, text);
        AddPopupSupport(run, page, text);
        // Help pages are work files of the compiled file; a web site's pages are the output,
        // synced together when the loop ends.
        QString error;
        // The exception ends the whole loop, not just this page; HtmlPageLoop still keeps the
        // stamps of the pages before it.
        if (!text.Save(page.File, FileSync::Intermediate, &error))
            throw std::runtime_error(error.toStdString());
        if (run.Web)
            webPages << page.File;
        run.Pause();

        // AutoLink works on the file and not on the text in memory, so the page must be saved
        // before it.
        d.AutoLink(page.File);
        // The file is read back because AutoLink may have changed it. The climb comes after
        // AutoLink, so that addresses it wrote are included. For guide/start.htm the depth is 1;
        // pages beside the home page need no climb.
        if (const int depth = int(page.RelativeFile.count(u'/')); depth > 0) {
            THtmlText written(codePage);
            if (written.Load(page.File)) {
                QByteArray bytes = written.Bytes();
                // The file is written a second time only when an address really changed.
                if (ClimbToOutputFolder(bytes, depth)) {
                    written.SetBytes(bytes);
                    if (!written.Save(page.File, FileSync::Intermediate, &error))
                        throw std::runtime_error(error.toStdString());
                }
            }
        }
        StoreStamps(page, row, trRow);
    }

    // Hides the progress panel, writes the text to both logs and returns the result, so that Run
    // can leave with a single return.
    THtmlPhaseResult Cancel(const char *log)
    {
        d.pnlProgress->setVisible(false);
        LogMessage(QLatin1String(log));
        WriteLogLine(QLatin1String(log), 0);
        return THtmlPhaseResult::Cancelled;
    }

    // Takes the nodes of the contents tree in their order and puts each through a chain of tests:
    // row found, translation found, not left out, usable context string, file not yet taken. A
    // page that fails one is passed over with continue. The rest get their list lines and then a
    // new file, or in a web run at least a search entry.
    THtmlPhaseResult Run()
    {
        LogMessage(QStringLiteral("FOR EACH TOPIC"));
        // These flags tell the rest of the compiler which pass is running. They are reset after
        // the loop, and HtmlPageLoop resets the pages flags when an exception skips that.
        run.PagesFlag = true;
        run.PopupsFlag = false;
        d.WritingPagesPass = true;
        d.WritingPopupsPass = false;
        d.WebsiteRun = run.Web;
        // Done once per run, so a further pass in the same run goes on with what was built here.
        if (!run.PageWriterStarted) {
            d.StartPageWriterRun();
            d.BuildAutoLinkSearchArrays();
            run.PageWriterStarted = true;
        }
        d.AutoLinkCodePage = HtmlPageCodePage(run);
        run.WebSearchCount = 0;

        DataSet &row = dm.dsTGeneric;
        if (!row.Active())
            row.Open();
        // Each page's row is reached by its bookmark; the export events read the current row.
        QHash<int, Bookmark> rows;
        for (row.First(); !row.Eof(); row.Next())
            rows.insert(row.FieldByName(u"ID").AsInteger(), row.GetBookmark());
        DataSet *trRows = run.Tr ? &dm.dsTrT : nullptr;
        if (trRows && !trRows->Active())
            trRows->Open();

        const std::vector<TCompileHost::ContentsNode> nodes = d.Host().ContentsTreeOrder();
        int visit = 0;
        QHash<QString, QString> written; // each page file once: folded file name -> the page's title
        for (const TCompileHost::ContentsNode &node : nodes) {
            ++visit;
            const auto found = rows.constFind(node.TableID);
            if (found == rows.constEnd()) {
                // Compiling whatever row happens to be current would write another page's text.
                LogMessage(QStringLiteral("Could not find ID:") + QString::number(node.TableID));
                continue;
            }
            row.GotoBookmark(*found);
            const QString rowTitle = row.FieldByName(u"Title").AsString();
            LogMessage(QStringLiteral("  vtC Node#") + QString::number(visit));
            LogMessage(QStringLiteral("CURRENT HTML PAGE BEING PROCESSED = ") + rowTitle);
            DataSet *tr = nullptr;
            if (trRows) {
                if (!trRows->Locate(QStringLiteral("ID"), node.TableID)) {
                    LogMessage(QStringLiteral("Could not find ID:") + QString::number(node.TableID) + QStringLiteral(" (translation)"));
                    // The contents and the browse buttons still name the page: the author
                    // learns why its file is missing and what brings it back.
                    d.CompileWarning(QStringLiteral("The page \"%1\" has no translation in %2, so it is left out: run Cascade Changes "
                                                    "and compile again.")
                                         .arg(rowTitle, run.MainWindow.fldTrLanguage));
                    continue;
                }
                tr = trRows;
            }
            // The tests and methods below read the page's settings from this store, so it must be
            // filled before the first of them.
            Props().LoadFromUtf16(row.FieldByName(u"Properties").AsBytes());
            Props().InitialisePageStore(TPropertyStore::PageStoreFill::Empty);
            if (tr) {
                TrProps().SetItems(TPropertyStore::SplitItems(Field(*tr, u"TranslationProperties")));
                TrProps().NormaliseTranslationPageStore();
            }

            THtmlPage page;
            page.ID = node.TableID;
            page.Title = rowTitle;
            // Title stays in the project's own language and is used in the warnings. ShownTitle is
            // the translation when there is one, and goes to the status line and the page's head.
            page.ShownTitle = tr ? Field(*tr, u"TranslatedTitle") : rowTitle;
            page.ContextString = row.FieldByName(u"ContextString").AsString();
            page.HelpID = row.FieldByName(u"HelpID").AsInteger();
            page.Modified = row.FieldByName(u"ModifiedDateTime").AsDateTime();
            page.Props = &Props();

            // In a translated run the translation's own setting decides; the one in the original
            // row is not looked at.
            const bool excluded = tr ? tr->FieldByName(excludeField).AsBoolean() : row.FieldByName(excludeField).AsBoolean();
            if (node.Revised || excluded)
                continue;
            const bool topic = row.FieldByName(u"PageType").AsString().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
            // A page that has neither type T nor a Yes in property 22 gets no file and no list
            // lines, though it still shows in the status line.
            const bool ownPage = topic || Props().Get(22) == QLatin1String("Yes");
            const std::optional<QString> relative = PageRelativeFile(page.ContextString, run.Ext);
            if (ownPage && !relative) {
                // The author is told which page is missing from the output and why.
                d.CompileWarning(page.ContextString.trimmed().isEmpty()
                                     ? QStringLiteral("The page \"%1\" has no context string, so it is left out: give it a context string of its own.")
                                           .arg(rowTitle)
                                     : QStringLiteral("The context string \"%1\" of the page \"%2\" leads out of the output folder, so the page is "
                                                      "left out: give it a context string without \"..\" or a leading folder separator.")
                                           .arg(page.ContextString, rowTitle));
                continue;
            }
            if (ownPage && relative && Props().Get(20) != QLatin1String("Yes")) {
                // The key is case-folded, because Start.htm and start.htm are one file on Windows.
                // The first page in the tree keeps the name. External pages are not checked, as no
                // file is written for them.
                const QString key = relative->toCaseFolded();
                if (const auto first = written.constFind(key); first != written.constEnd()) {
                    d.CompileWarning(QStringLiteral("The pages \"%1\" and \"%2\" have the same context string \"%3\", so they would "
                                                    "be written into one file; \"%2\" is left out: give it a context string of its own.")
                                         .arg(*first, rowTitle, page.ContextString));
                    continue;
                }
                written.insert(key, rowTitle);
            }
            if (relative) {
                page.RelativeFile = *relative;
                page.File = run.OutputFolder + QLatin1Char('/') + *relative;
            }
            // Without quick compile every page that gets this far is written.
            bool regenerate = true;
            if (run.QuickCompile && relative)
                regenerate = NeedsWriting(page, row);

            run.Status(Processing() + QLatin1Char(' ') + page.ShownTitle);
            LogMessage(QStringLiteral("  Processing Page: ") + page.ShownTitle);
            // The test comes before the messages are handled, so a click on Cancel takes effect at
            // the next page, or after the loop when this was the last.
            if (d.CancelRequested)
                return Cancel("USER PRESSED CANCEL on Progress screen");
            ProcessMessages();
            LogMessage(QStringLiteral("Saving ") + page.ShownTitle);
            if (!ownPage)
                continue;
            d.CurrentPageReferenced = row.FieldByName(u"ReferencedProject").AsInteger() >= 1;
            if (!run.Web)
                AddListLines(page);
            LogMessage(QStringLiteral("GetPageProperty(gp::ExternalFile)=") + Props().Get(20));
            if (Props().Get(20) == QLatin1String("Yes")) {
                LogMessage(QStringLiteral("  External file - ignoring"));
                CopyExternalPageToWeb();
                continue;
            }
            if (regenerate) {
                WritePage(page, row, tr);
            } else if (run.Web) {
                // The site's search must keep every page, also one quick compile leaves alone.
                RVDocument nonscroll, scroll;
                const bool include = run.IncludeNonscroll;
                // The search entry needs only the scrolling region, so the flag is off for this
                // one call and LoadTexts skips the other. It is put back at once, since later
                // pages depend on it.
                run.IncludeNonscroll = false;
                LoadTexts(row, tr, page, nonscroll, scroll);
                run.IncludeNonscroll = include;
                AddWebSearchEntry(run, page, scroll);
            }
            LogMessage(QStringLiteral("NEXT TOPIC"));
        }
        LogMessage(QStringLiteral("END OF TOPIC SAVING"));
        if (run.BrowseButtons) {
            d.BrowseBeforeList.clear();
            d.BrowseAfterList.clear();
        }
        d.WritingPagesPass = false;
        run.PagesFlag = false;
        // Catches a cancel that arrived after the last test in the loop, so that no top page is
        // written for a stopped run.
        if (d.CancelRequested)
            return Cancel("USER PRESSED CANCEL on Progress screen: B2");
        if (run.Web && !WriteWebTopPage(run))
            return THtmlPhaseResult::Failed;
        return THtmlPhaseResult::Ok;
    }
};

} // namespace

// Turns a context string into the page's file name below the output folder, with forward slashes:
// guide\start with .htm gives guide/start.htm. Blank strings and names that are absolute or lead
// out of the folder give no value, and the callers must then leave the page without a file.
std::optional<QString> PageRelativeFile(const QString &contextString, const QString &ext)
{
    if (contextString.trimmed().isEmpty())
        return std::nullopt;
    QString rel = contextString + ext;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A colon in second place means a drive letter, as in "C:start".
    if (rel.startsWith(QLatin1Char('/')) || (rel.size() >= 2 && rel.at(1) == QLatin1Char(':')))
        return std::nullopt;
    // Whole parts are compared, so "a..b" is allowed while "a/../b" is not. An empty part comes
    // from a doubled slash, as in "a//b".
    for (const QString &part : rel.split(QLatin1Char('/')))
        if (part == QLatin1String("..") || part.isEmpty())
            return std::nullopt;
    // Only whether SafeJoin accepts the name matters here; the joined path is not used, so the
    // folder given to it has no effect on the result.
    if (!SafeJoin(QStringLiteral("/out"), rel))
        return std::nullopt;
    return rel;
}

// Returns 0 for UTF-8 and otherwise a Windows code page. In an ANSI run the charset given for the
// pages is tried first, then that of the translation or the project, and 1252 when neither gives a
// number. An ANSI run therefore never gets 0.
int HtmlPageCodePage(const THtmlHelpRun &run)
{
    if (!run.Ansi)
        return 0;
    int cp = 0;
    if (run.IntCharset)
        cp = RVHtmlWriter::CodePageOfDescription(run.HtmlCharset, 0);
    if (cp == 0) {
        // The calls below are not const, though nothing in the run is changed here.
        THtmlHelpRun &r = const_cast<THtmlHelpRun &>(run);
        const QString charset = r.Tr ? (r.dm.dsTr.Active() && !r.dm.dsTr.IsEmpty() ? r.dm.dsTr.FieldByName(u"FontCharset").AsString() : QString())
                                     : r.MainWindow.GetProjectProperty(pp::HelpCharset);
        cp = CodePageOfCharsetName(charset);
    }
    return cp <= 0 ? 1252 : cp;
}

// The clock can be replaced through HtmlCompileSeams, which makes the dates in the pages
// repeatable; without a replacement the system time is used.
QDateTime HtmlRunNow()
{
    const auto &now = HtmlCompileSeams().Now;
    return now ? now() : QDateTime::currentDateTime();
}

QList<int> OffConditionIds(THtmlHelpRun &run)
{
    // A flag of its own is needed, because an empty list is also a valid result when all
    // conditions are on. Without it the table would be read again for each page.
    if (run.OffConditionsRead)
        return run.OffConditions;
    run.OffConditionsRead = true;
    DataSet q(&run.dm.db);
    q.SetCommandText(QStringLiteral("select ID, Use from Conditions"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        if (!q.FieldByName(u"Use").AsBoolean())
            run.OffConditions << q.FieldByName(u"ID").AsInteger();
    return run.OffConditions;
}

// Makes sure that the files are on disk, in two passes. The first starts the writing for all files
// without waiting; the second waits for each one. The disk can so work on many files at once,
// where a single pass would finish one before it starts the next.
void SyncWrittenFiles(const QStringList &files)
{
    std::vector<QByteArray> paths;
    paths.reserve(size_t(files.size()));
    // The paths keep the order of files, because the second pass uses the same index to name a
    // failed file in its message.
    for (const QString &f : files)
        paths.push_back(QFile::encodeName(f));
    for (const QByteArray &path : paths) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue; // told below
        (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        ::close(fd);
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        const int fd = ::open(paths[i].constData(), O_RDONLY | O_CLOEXEC);
        // The error is taken straight after open, before another call can change errno.
        int errnum = fd < 0 ? errno : 0;
        if (fd >= 0) {
            // EINVAL and EROFS mean that the file system offers no sync for this file or is
            // read-only, which says nothing about lost data, so they do not count as a failure.
            if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS)
                errnum = errno;
            ::close(fd);
        }
        // The first file that fails ends the wait and the exception carries its name; the files
        // after it are not checked.
        if (errnum != 0)
            throw std::runtime_error(WriteFailureMessage(files[qsizetype(i)], WriteErrorText(errnum)).toStdString());
    }
}

THtmlPhaseResult HtmlPageLoop(THtmlHelpRun &run)
{
    PageLoop loop(run);
    // The stamps of all pages go in one transaction: a commit per page would wait for the
    // disk a thousand times. The stamps of the pages written so far are kept on every way out.
    Connection &db = run.dm.db;
    // When a transaction is already open it belongs to the caller, and so does its commit; this
    // function then neither begins nor ends one.
    const bool ownTransaction = db.Connected() && !db.InTransaction();
    if (ownTransaction)
        db.BeginTrans();
    // Called on both ways out. If the sync below throws after a commit, the second call finds no
    // open transaction and does nothing.
    auto commit = [&] {
        if (ownTransaction && db.InTransaction())
            db.CommitTrans();
    };
    try {
        // A cancelled or failed result also passes through the commit and the sync, so the pages
        // finished until then keep their stamps.
        const THtmlPhaseResult result = loop.Run();
        commit();
        // A web site's pages are what the author keeps.
        SyncWrittenFiles(loop.webPages);
        return result;
    } catch (...) {
        // An exception skips the end of Run, where these two are normally reset.
        run.Dialog.WritingPagesPass = false;
        run.PagesFlag = false;
        // An error from the commit is only logged, so that the caller gets the exception that
        // stopped the loop and not this later one.
        try {
            commit();
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("CompileHtmlHelp exception: ") + QString::fromUtf8(e.what()));
        }
        throw;
    }
}

} // namespace qv
