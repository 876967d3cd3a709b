// The page stage of the printed document: each page of the contents tree built in rvDOC
// and appended to rvAll, or taken from its stored compiled form.

#include "outputs/qv_DocStages.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "editor/qv_EditorSwitches.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QLocale>

namespace qv {

namespace {

// Everything here reads the row that the set stands on at the moment, so nothing may move
// TopicsRows while a page is being built.
DataSet &PageRow(DocCompileState &st) { return *st.TopicsRows; }

int PageId(DocCompileState &st) { return PageRow(st).FieldByName(u"ID").AsInteger(); }

// Page ID 57 gives "$T57". Title-only headings and full pages use the same form, so a page is
// reached by one tag whichever way it was added.
QString PageTag(DocCompileState &st) { return QStringLiteral("$T") + QString::number(PageId(st)); }

// Trimmed and upper-cased, so a stored "h " still compares equal to "H" in the tests below.
QString PageType(DocCompileState &st) { return PageRow(st).FieldByName(u"PageType").AsString().trimmed().toUpper(); }

bool VariablesExist(DocCompileState &st) { return st.dm.dsV.Active() && !st.dm.dsV.IsEmpty(); }

// One stored region of the page: its own row, the translated row, or the row of the
// referenced project it comes from. Decompressed; empty when there is none.
QByteArray LoadRegion(DocCompileState &st, bool nonscroll)
{
    // In a translation the row may be null; the region is then empty, with no fallback to the
    // untranslated text.
    DataSet *row = st.boTranslation ? st.TrTopicsRow : st.TopicsRows.get();
    // Both buffers are shared through st and are emptied before the early return, so a missing row
    // cannot hand back the bytes of the region loaded before.
    st.PageBlobStream.clear();
    st.PageRVFStream.clear();
    if (!row)
        return {};
    const char16_t *field = nonscroll ? (st.boTranslation ? u"RVNonscrollTranslation" : u"RVNonscroll")
                                      : (st.boTranslation ? u"RVTranslation" : u"RV");
    bool found = false;
    Field *refField = row->FindField(u"ReferencedProject");
    // An absent or null field counts as 0, which means the page holds its own text.
    const int referenced = refField && !refField->IsNull() ? refField->AsInteger() : 0;
    if (referenced >= 1 && dm2) {
        DataSet *ref = st.boTranslation ? dm2->GetTrReferencedDataSet(referenced, true) : dm2->GetReferencedDataSet(referenced, true);
        Field *refId = row->FindField(u"ReferencedID");
        // The referenced set is moved to the row whose ID equals this page's ReferencedID. If the
        // set, the row or the field is missing, found stays false and the page's own field is read
        // instead.
        if (ref && refId && ref->Locate(QStringLiteral("ID"), refId->AsInteger())) {
            if (Field *f = ref->FindField(field)) {
                st.PageBlobStream = f->AsBytes();
                found = true;
            }
        }
    }
    if (!found)
        if (Field *f = row->FindField(field))
            st.PageBlobStream = f->AsBytes();
    QString problem;
    st.PageRVFStream = PageTextOfBlob(st.PageBlobStream, st.PageTitle, &problem);
    // A problem is logged and shown as a warning but does not end the load: whatever
    // PageTextOfBlob returned still goes to the caller.
    if (!problem.isEmpty()) {
        LogInsertFailure(nonscroll ? 45 : 46, problem);
        st.Dialog.CompileWarning(UnreadablePageWarning(st.PageTitle, problem));
    }
    return st.PageRVFStream;
}

void ReplacePlaceholders(DocCompileState &st, RVDocument &doc)
{
    DataSet &row = PageRow(st);
    const QLocale locale = QLocale::system();
    // Taken once, so the date and time markers of one region agree even if the clock moves on
    // during the replacements.
    const QDateTime now = QDateTime::currentDateTime();
    // An invalid date gives empty text below, so the two "last modified" markers vanish instead of
    // printing a wrong date.
    const QDateTime modified = row.FieldByName(u"ModifiedDateTime").AsDateTime();
    const QString title = st.boTranslation && st.TrTopicsRow ? st.TrTopicsRow->FieldByName(u"TranslatedTitle").AsString()
                                                             : row.FieldByName(u"Title").AsString();
    const std::pair<const char *, QString> values[] = {
        {"[$TITLE]", title},
        {"[$HELPID]", row.FieldByName(u"HelpID").AsString()},
        {"[$CONTEXT_STRING]", row.FieldByName(u"ContextString").AsString()},
        {"[$TODAY]", locale.toString(now.date(), QLocale::ShortFormat)},
        {"[$TIME]", locale.toString(now.time(), QLocale::LongFormat)},
        {"[$DATE_AND_TIME]", locale.toString(now, QLocale::ShortFormat)},
        {"[$DATE_LAST_MODIFIED]", modified.isValid() ? locale.toString(modified.date(), QLocale::ShortFormat) : QString()},
        {"[$DATE_AND_TIME_LAST_MODIFIED]", modified.isValid() ? locale.toString(modified, QLocale::ShortFormat) : QString()},
    };
    // The markers are replaced in table order with the title first, so a title that itself
    // contains [$TODAY] has that marker filled in by a later pass.
    for (const auto &[marker, value] : values)
        ReplaceAllText(doc, QLatin1String(marker), value);
}

// Symbol fonts and text too small for the PDF writer.
void PrepareRegionForPdf(RVDocument &doc)
{
    for (RVTextStyle &t : doc.Style().TextStyles) {
        // Size 5 and anything below becomes 6; 6 and above stay as they are.
        if (t.Size <= 5)
            t.Size = 6;
        // Matches names such as Wingdings and Webdings in any letter case. Their characters are
        // picked by symbol code, so the style must not be treated as Unicode text.
        if (t.FontName.contains(QLatin1String("dings"), Qt::CaseInsensitive))
            t.Unicode = false;
    }
}

void RecolourWhiteText(DocCompileState &st, RVDocument &doc)
{
    // White is tested on the low 24 bits alone. The default and "none" colours are compared by
    // their full value, so that neither is taken for white because of its low bits.
    const int colour = st.DocColor(u"HTTColor", kColorBlack);
    for (RVTextStyle &t : doc.Style().TextStyles)
        if ((t.Color & 0xFFFFFF) == kColorWhite && t.Color != kColorDefault && t.Color != kColorNone)
            t.Color = colour;
}

// Loads one region into RvNonscroll, processes it and copies it to the end of rvDOC.
void AddRegion(DocCompileState &st, bool nonscroll)
{
    const QByteArray rvf = LoadRegion(st, nonscroll);
    // A stream that does not load is reported with the page title and then thrown on;
    // LoadPageAndProcess catches it for each region separately and carries on with the page.
    try {
        LoadRVFInto(st.RvNonscroll, rvf);
    } catch (const std::exception &e) {
        st.Dialog.CompileWarning(UnreadablePageWarning(st.PageTitle, QStringLiteral("its page stream does not load (") + What(e) + QLatin1Char(')')));
        throw;
    }
    const bool vars = VariablesExist(st);
    // Kept as a lambda because the two output branches below run it at different points.
    auto variables = [&] {
        if (vars) {
            LogMessage(nonscroll ? QStringLiteral("Replacing Variables rvNonscroll - Early Stage 1")
                                 : QStringLiteral("Replacing Variables Help Text"));
            st.Dialog.ReplaceVariables(st.RvNonscroll, st.PageTitle);
        }
    };
    // The order differs by output. For PDF the white text is recoloured before the variables are
    // replaced, otherwise after, so a style that came in with a variable's value would be
    // recoloured only outside PDF. The highlight cleanup follows the variables for PDF and
    // precedes them otherwise.
    if (st.Pdf()) {
        if (nonscroll)
            RecolourWhiteText(st, st.RvNonscroll);
        variables();
        TfrmCompile::RemoveInvisibleHighlightColors(st.RvNonscroll.Style());
    } else {
        TfrmCompile::RemoveInvisibleHighlightColors(st.RvNonscroll.Style());
        variables();
        if (nonscroll)
            RecolourWhiteText(st, st.RvNonscroll);
    }
    LogMessage(nonscroll ? QStringLiteral("Start Reserved Variables in Nonscroll") : QStringLiteral("Start Reserved Variables in Help Text"));
    // Runs after the variables, so a variable whose value contains [$TITLE] or another marker gets
    // it filled in too.
    ReplacePlaceholders(st, st.RvNonscroll);
    LogMessage(nonscroll ? QStringLiteral("End Reserved Variables Nonscroll") : QStringLiteral("End Reserved Variables Help Text"));
    // Last step before the copy, so it also reaches styles that the replacements above may have
    // added.
    if (st.Pdf())
        PrepareRegionForPdf(st.RvNonscroll);
    AppendDocumentTo(st.rvDOC, st.RvNonscroll);
    // RvNonscroll is the work document for both regions, despite its name, and is emptied for the
    // next one.
    st.RvNonscroll.Clear();
}

void AddHorizontalLine(RVDocument &doc)
{
    RVBreakInfo line;
    line.Width = 1;
    line.Style = 0;
    line.Color = 0;
    doc.AddBreak(0, line);
}

void AddEmptyParagraphs(RVDocument &doc, int count)
{
    // A count of zero or less adds nothing.
    for (int i = 0; i < count; ++i)
        doc.AddNL(QString(), 0, 0);
}

// The paragraph style for an alignment field: 0 left, 1 the first centred, 2 the first
// right-aligned style of the sheet; anything unreadable is 0.
int AlignedParaStyle(const RVStyle &sheet, int alignment)
{
    // -1 stands for left and for any value other than 1 and 2; the search below is then skipped.
    const int wanted = alignment == 1 ? rvaCenter : alignment == 2 ? rvaRight : -1;
    if (wanted < 0)
        return 0;
    for (int i = 0; i < sheet.ParaStyles.Count(); ++i)
        if (sheet.ParaStyles[i].Alignment == wanted)
            return i;
    // A sheet without a style of the wanted alignment falls back to style 0, as for left.
    return 0;
}

// A run-time text style for a title from the Documentation fields prefix + "Font", ...
int TitleStyle(DocCompileState &st, RVStyle &sheet, const QString &prefix, bool translated)
{
    // With prefix "HTT" the fields read are HTTFont, HTTSize, HTTColor and so on, and the style is
    // named "HTT Title". Each call adds a further style to the sheet, and the index returned is
    // valid for that sheet only.
    RVTextStyle t;
    t.StyleName = prefix + QStringLiteral(" Title");
    t.Standard = false;
    const QString font = st.DocString(QString(prefix + QStringLiteral("Font")), translated);
    // An empty font field leaves the font name that a new style starts with.
    if (!font.isEmpty())
        t.FontName = font;
    t.Size = st.DocInt(QString(prefix + QStringLiteral("Size")), 10, translated);
    t.Color = st.DocColor(QString(prefix + QStringLiteral("Color")), kColorBlack, translated);
    // The three flags are combined as bits, so bold and underline can both be set in one value.
    t.Style = (st.DocBool(QString(prefix + QStringLiteral("StyleBold")), translated) ? fsBold : 0) |
              (st.DocBool(QString(prefix + QStringLiteral("StyleItalic")), translated) ? fsItalic : 0) |
              (st.DocBool(QString(prefix + QStringLiteral("StyleUnderline")), translated) ? fsUnderline : 0);
    t.Unicode = true;
    return sheet.TextStyles.Add(t);
}

QString RtfBookmarks(DocCompileState &st)
{
    // Page index 12 gives the pair bkmkstart p12 and bkmkend p12, a bookmark with no text inside.
    // arg fills both places with the same value, which RTF needs to match the end to its start.
    QString codes = QStringLiteral("{\\*\\bkmkstart p%1}{\\*\\bkmkend p%1}").arg(st.iPageIndex);
    // A second bookmark at the same spot is named after the context string, so the page can be
    // reached by that name as well as by its number.
    if (BO_RTF_BOOKMARK_LINKS) {
        const QString cs = PageRow(st).FieldByName(u"ContextString").AsString();
        codes += QStringLiteral("{\\*\\bkmkstart %1}{\\*\\bkmkend %1}").arg(cs);
    }
    return codes;
}

// The page's RTF bookmarks as an "RTFCodes" item at item itemNo of doc, in its paragraph.
void InsertRtfBookmarks(DocCompileState &st, RVDocument &doc, int itemNo)
{
    const int style = RtfCodeStyle(doc.Style());
    RVItem codes = RVItem::MakeText(RtfBookmarks(st), style, 0, true);
    // With no neighbour to join, the item forms the paragraph itself.
    if (doc.IsEmpty()) {
        doc.AddItem(std::move(codes));
        return;
    }
    // Past the end, the codes continue the last paragraph instead of opening a new one, which
    // would print as an extra empty line.
    if (itemNo >= doc.ItemCount()) {
        codes.ParaStart = false;
        codes.ParaNo = doc.GetItem(doc.ItemCount() - 1).ParaNo;
        doc.AddItem(std::move(codes));
        return;
    }
    // The codes take over the paragraph start of the item they go in front of, and that item
    // becomes a continuation. Without the swap the paragraph would be split or lose its beginning.
    // The old item must be changed before InsertItem, as inserting may move items and leave this
    // reference invalid.
    RVItem &at = doc.GetItem(itemNo);
    codes.ParaStart = at.ParaStart;
    codes.LineBreak = at.LineBreak;
    codes.ParaNo = at.ParaNo;
    at.ParaStart = false;
    at.LineBreak = false;
    doc.InsertItem(itemNo, std::move(codes));
}

// The heading added as its title paragraph only (both routines).
void AddHeadingTitle(DocCompileState &st, bool fromLoad)
{
    // Translated title fields are used only for a PDF heading being built now; a heading that
    // comes through LoadProcessedPage uses the plain ones. The alignment below asks for the
    // translated field in either case.
    const bool translated = st.Pdf() && fromLoad;
    const int para = AlignedParaStyle(st.rvAll.Style(), st.DocInt(u"HTHAlignment", 0, true));
    if (fromLoad)
        UpdateCompileStatus(st, st.Text(QStringLiteral("IDS_PROGRESS_PREPARING_HEADING_TOPIC_STYLES")) + QStringLiteral("..."));
    LogMessage(QStringLiteral("Adding Heading Title Style"));
    const int style = TitleStyle(st, st.rvAll.Style(), QStringLiteral("HTH"), translated);
    // With boDoNotAddHeadings an empty paragraph is still added, so that the tag or bookmark has
    // an item to stand on.
    st.rvAll.AddNL(st.boDoNotAddHeadings ? QString() : st.PageTitle, style, para);
    const int titleItem = st.rvAll.ItemCount() - 1;
    // Passing the item count places the bookmarks behind the title, in the title's own paragraph.
    if (st.RtfFile())
        InsertRtfBookmarks(st, st.rvAll, st.rvAll.ItemCount());
    else
        st.rvAll.SetItemTag(titleItem, PageTag(st));
    if (st.DocBool(u"HTHAddLine"))
        AddHorizontalLine(st.rvAll);
    AddEmptyParagraphs(st.rvAll, st.DocInt(u"NoLinesAfterHeadingTitle", 0));
}

// Both switches are needed; otherwise a heading is printed as its title paragraph only.
bool PrintedInFull(DocCompileState &st) { return st.boEditableHeading && st.boPrintEditableHeadings; }

// The item of the top level that holds the cell document, from item from on; -1 when none.
int TopItemHolding(RVDocument &doc, const RVDocument *cellDoc, int from)
{
    // Cells are searched to any depth, and documents are compared by address. Text in a table
    // nested inside a cell of top-level item 4 gives 4. A negative from starts at the first item.
    for (int i = std::max(from, 0); i < doc.ItemCount(); ++i) {
        RVTable *table = doc.GetTable(i);
        if (!table)
            continue;
        for (int r = 0; r < table->RowCount(); ++r)
            for (int c = 0; c < table->ColCount(); ++c)
                if (RVTableCell *cell = table->Cell(r, c))
                    if (&cell->Doc == cellDoc || TopItemHolding(cell->Doc, cellDoc, 0) >= 0)
                        return i;
    }
    return -1;
}

// Cuts every block from the begin text to the next end text of the same level; the
// count cut. A begin text without its end stays.
int CutConditionBlocks(RVDocument &doc, const QString &begin, const QString &end, const QString &id)
{
    int cut = 0;
    // Cells first, each a level of its own.
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (RVTable *table = doc.GetTable(i))
            for (int r = 0; r < table->RowCount(); ++r)
                for (int c = 0; c < table->ColCount(); ++c)
                    if (RVTableCell *cell = table->Cell(r, c))
                        cut += CutConditionBlocks(cell->Doc, begin, end, id);
    // Where the next search begins. Each round moves it forward or cuts text; the guard bounds the
    // loop in any case.
    int item = 0, offset = 0;
    for (int guard = 0; guard < 100000; ++guard) {
        const RVDocument::TextMatch b = doc.FindText(begin, item, offset);
        if (!b)
            break;
        // The cells were dealt with above, so a begin text still found in one has no end there.
        // The search goes on behind the whole table that holds it; otherwise it would find the
        // same text again.
        if (b.Doc != &doc) {
            const int holder = TopItemHolding(doc, b.Doc, item);
            if (holder < 0)
                break;
            item = holder + 1;
            offset = 0;
            if (item >= doc.ItemCount())
                break;
            continue;
        }
        // The end is looked for right behind the begin text and counts only on this level. If
        // there is none, the begin text is stepped over: "[$X$IF_CON7]" at offset 4 is 12
        // characters long, so the search resumes at offset 16 of the same item.
        const RVDocument::TextMatch e = doc.FindText(end, b.ItemNo, b.Offset + int(begin.size()));
        if (!e || e.Doc != &doc) {
            item = b.ItemNo;
            offset = b.Offset + int(begin.size());
            continue;
        }
        // Both marker texts go together with what stands between them.
        doc.DeleteRange(b.ItemNo, b.Offset, e.ItemNo, e.Offset + int(end.size()));
        LogMessage(QStringLiteral("Deleted Conditional Text for ID: ") + id);
        ++cut;
        // The cut can remove or join items, so the old position may no longer exist. Item and
        // offset are held within what is left before the next search.
        item = std::min(b.ItemNo, std::max(doc.ItemCount() - 1, 0));
        offset = std::min(b.Offset, doc.IsEmpty() ? 0 : doc.GetItem(item).Length());
        if (doc.IsEmpty())
            break;
    }
    return cut;
}

// False when the compile was cancelled.
bool RemoveExcludedConditionalText(DocCompileState &st)
{
    // Without an open conditions set nothing is cut, and the markers stay in the text.
    DataSet &conditions = st.dm.dsConditions;
    if (!conditions.Active())
        return true;
    // For PDF the whole set is gone through a second time, over the text as the first sweep left
    // it.
    const int sweeps = st.Pdf() ? 2 : 1;
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        LogMessage(st.Pdf() ? (sweep == 0 ? QStringLiteral("PDF Conditional Includes/Excludes")
                                          : QStringLiteral("PDF Conditional Includes/Excludes SWEEP 2"))
                            : QStringLiteral("Conditional Includes/Excludes"));
        for (conditions.First(); !conditions.Eof(); conditions.Next()) {
            LogMessage(QStringLiteral("Conditions"));
            ProcessMessages();
            // The answer is false on cancel; the caller then gives up the page with NotAdded.
            if (!UpdateCompileStatus(st, st.Text(QStringLiteral("IDS_PROGRESS_PROCESSING_CONDITIONALS")) + QStringLiteral("...")))
                return false;
            const QString id = conditions.FieldByName(u"ID").AsString();
            // Every row of the set has its blocks cut; no other field is looked at here. ID 7 cuts
            // from "[$X$IF_CON7]" to "[$X$END_CON7]", and the closing bracket keeps ID 7 from
            // matching the markers of ID 70.
            CutConditionBlocks(st.rvDOC, QStringLiteral("[$X$IF_CON") + id + QLatin1Char(']'),
                               QStringLiteral("[$X$END_CON") + id + QLatin1Char(']'), id);
        }
    }
    return true;
}

// The rounds of the embedded objects; false when the page is not to be added.
bool ResolveEmbeddedObjects(DocCompileState &st)
{
    // Both flags live in st across pages, so they are reset before the page's objects are
    // processed. LoadPageAndProcess reads boPageHasConditions after this returns.
    st.boControlsFailed = false;
    st.boPageHasConditions = false;
    for (int round = 0; round < 1000; ++round) {
        LogMessage(QStringLiteral("Removing Protection in case we are processing TR"));
        // Repeated in every round, so it also covers styles that the round before may have brought
        // in.
        for (RVTextStyle &t : st.rvDOC.Style().TextStyles)
            t.Protection = 0;
        bool done = false;
        // A PDF round makes twelve calls and only the answer of the last one decides whether
        // another round follows. A failure in any call ends the page at once.
        const int calls = st.Pdf() ? 12 : 1;
        for (int call = 0; call < calls; ++call) {
            done = ProcessAllControls(st.rvDOC, st.boControlsFailed, st);
            if (st.boControlsFailed)
                return false;
        }
        if (done)
            return true;
    }
    LogMessage(QStringLiteral("ProcessAllControls kept asking for another round; the page goes on as it is"));
    return true;
}

void SetPageAnchor(DocCompileState &st)
{
    LogMessage(QStringLiteral("BEGIN Set Page Number Tag"));
    RVDocument &doc = st.rvDOC;
    const QString tag = PageTag(st);
    // RTF gets bookmark codes in front of the first item; the other outputs get a tag on an
    // existing item.
    if (st.RtfFile()) {
        InsertRtfBookmarks(st, doc, 0);
    } else if (!doc.IsEmpty()) {
        int item = 0;
        // With fewer than four items the tag goes on item 0. From four on, the printable output
        // uses item 2, and the others take item 2 if it has no tag, else item 1 if that has none,
        // else item 0, whose tag is replaced.
        if (doc.ItemCount() >= 4) {
            if (st.Printable())
                item = 2;
            else
                item = doc.GetItemTag(2).isEmpty() ? 2 : doc.GetItemTag(1).isEmpty() ? 1 : 0;
        }
        doc.SetItemTag(item, tag);
    }
    LogMessage(QStringLiteral("END Set Page Number Tag"));
}

} // namespace

// Does more than answer: it also adds the page break to rvAll. It must therefore run once for a
// page, directly before its content is appended. The answer is false for types other than H and T
// and after an exception. boLastPageWasHeading carries the state from one page to the next.
bool DoWeInsertHelpText(DocCompileState &st)
{
    try {
        LogMessage(QStringLiteral("DoWeInsertHelpText"));
        const QString type = PageType(st);
        // Page property 31 set to "Y" suppresses the break of this one page, whatever the document
        // properties 41 and 42 say.
        const bool ownBreakOff = st.PageProperty(31) == QLatin1String("Y");
        if (type == QLatin1String("H")) {
            st.boLastPageWasHeading = true;
            // The first body page gets no break, since nothing of the body stands before it.
            if (!st.boFirstBodyPage && st.Property(41) == QLatin1String("Yes")) {
                LogMessage(QStringLiteral("Inserting Heading Page Break"));
                st.rvAll.AddNL(QStringLiteral(" "), 0, -1);
                if (!ownBreakOff)
                    InsertPageBreak(st.rvAll);
                else
                    LogMessage(QStringLiteral("Should have inserted Heading Page Break, but user property 31 over-rode it."));
            }
            return true;
        }
        if (type == QLatin1String("T")) {
            if (st.boFirstBodyPage || st.Property(42) != QLatin1String("Yes"))
                return true;
            // Clearing the flag makes the topic right after a heading start a new page like any
            // other topic.
            if (st.Options.FirstTopicAfterHeadingNewPage)
                st.boLastPageWasHeading = false;
            // For a heading followed by two topics, with property 42 at "Yes" and the option above
            // off, the first topic stays on the heading's page and clears the flag, and the second
            // one gets a break.
            if (st.boLastPageWasHeading) {
                LogMessage(QStringLiteral("skipping adding a page break cos boLastPageWasHeading := False"));
            } else if (!ownBreakOff) {
                LogMessage(QStringLiteral("Inserting Topic Page Break"));
                st.rvAll.AddNL(QStringLiteral(" "), 0, 0);
                InsertPageBreak(st.rvAll);
            } else {
                LogMessage(QStringLiteral("Should have inserted Topic Page Break, but user property 31 over-rode it."));
            }
            st.boLastPageWasHeading = false;
            return true;
        }
        return false;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("DoWeInsertHelpText Exception: ") + What(e));
        return false;
    }
}

// Builds the page in rvDOC, keeps its stream for storing and only then appends it to rvAll. Stored
// means StoredPage holds the compressed page, TitleOnly means a heading went straight into rvAll
// with nothing to store, and NotAdded covers cancel, failed objects, other page types and
// exceptions.
TPageResult LoadPageAndProcess(DocCompileState &st)
{
    // The tables of this page found to fit, for the object walks that follow.
    std::unordered_map<const RVTable *, RVItem> fitting;
    st.FittingTables = &fitting;
    // st points at a map local to this call. The guard clears the pointer on every way out,
    // exceptions included, so it never outlives the map.
    struct Forget {
        DocCompileState &st;
        ~Forget() { st.FittingTables = nullptr; }
    } forget{st};
    try {
        LogMessage(st.Pdf() ? QStringLiteral("BEGIN PDF LoadPageAndProcess") : QStringLiteral("LoadPageAndProcess"));
        st.PageBlobStream.clear();
        st.rvDOC.Clear();
        CleanUpStyles(st.rvDOC);
        const QString type = PageType(st);
        if (type == QLatin1String("H")) {
            LogMessage(QStringLiteral("HEADING"));
            st.boLastPageWasHeading = true;
            // Such a heading skips rvDOC altogether: first its page break, then the title, both
            // directly in rvAll.
            if (!PrintedInFull(st)) {
                LogMessage(QStringLiteral("Adding the Heading as a Title only"));
                if (!DoWeInsertHelpText(st))
                    return TPageResult::NotAdded;
                AddHeadingTitle(st, true);
                return TPageResult::TitleOnly;
            }
        }
        // Title block.
        if (st.DocBool(u"UseExistingNonscroll")) {
            // The page's own nonscrolling region serves as title block. If it fails to load, the
            // page continues without one.
            try {
                AddRegion(st, true);
            } catch (const std::exception &e) {
                st.rvDOC.Clear();
                LogInsertFailure(45, What(e));
            }
        } else {
            const bool translated = st.Pdf();
            const int para = AlignedParaStyle(st.rvDOC.Style(), st.DocInt(u"HTTAlignment", 0, true));
            LogMessage(QStringLiteral("Adding Topic Title Style"));
            const int style = TitleStyle(st, st.rvDOC.Style(), QStringLiteral("HTT"), translated);
            st.rvDOC.AddNL(st.PageTitle, style, para);
            st.rvDOC.SetItemTag(st.rvDOC.ItemCount() - 1, PageTag(st));
        }
        if (st.DocBool(u"HTTAddLine"))
            AddHorizontalLine(st.rvDOC);
        AddEmptyParagraphs(st.rvDOC, st.DocInt(u"NoLinesAfterTopicTitle", 0));
        // Page text.
        LogMessage(QStringLiteral("Add Help Text"));
        // A failure here empties rvDOC, title block included; the closing text, lines and anchor
        // are still added afterwards.
        try {
            AddRegion(st, false);
        } catch (const std::exception &e) {
            st.rvDOC.Clear();
            LogInsertFailure(46, What(e));
        }
        // Closing text.
        if (!st.DocString(u"TextAfterHelpText").isEmpty()) {
            const QString text = st.DocString(u"TextAfterHelpText", true);
            const int alignment = st.DocInt(u"TextAfterHelpTextAlignment", 0);
            // Alignments 0, 1 and 2 map to the fixed paragraph styles 0, 2 and 3, not to a search
            // by AlignedParaStyle. Any other value leaves the closing text out. Whether there is a
            // text is decided by the untranslated field, while the translated one is printed.
            if (alignment >= 0 && alignment <= 2) {
                st.rvDOC.AddNL(QString(), 0, 0);
                st.rvDOC.AddTextNL(text, 0, alignment == 0 ? 0 : alignment == 1 ? 2 : 3, 0);
            }
        }
        if (st.DocBool(u"AfterHTAddHLine"))
            AddHorizontalLine(st.rvDOC);
        AddEmptyParagraphs(st.rvDOC, st.DocInt(u"BlankLinesAfterHT", 0));
        // Embedded objects, protection, conditions, links.
        if (!ResolveEmbeddedObjects(st))
            return TPageResult::NotAdded;
        if (st.Pdf())
            RemoveControlProtection(st.rvDOC, st);
        // Cut after the embedded objects are in place, so that conditional text they bring is
        // covered, and before links and variables, so that no work goes into text about to be
        // dropped.
        if (st.boPageHasConditions && !RemoveExcludedConditionalText(st))
            return TPageResult::NotAdded;
        if (st.Pdf())
            LogMessage(QStringLiteral("  Attempting to run DeleteLinks"));
        DeleteLinks(st.rvDOC, st);
        if (!UpdateCompileStatus(st, st.Text(QStringLiteral("IDS_PROGRESS_REPLACING_VARIABLES")) + QStringLiteral("...")))
            return TPageResult::NotAdded;
        // AddRegion replaced variables in the two regions only. This pass covers the closing text
        // and whatever the objects inserted, and the controls are then processed once more for any
        // that arrived with a value. Its outcome does not decide whether the page is added.
        if (VariablesExist(st)) {
            st.Dialog.ReplaceVariables(st.rvDOC, st.PageTitle);
            bool failed = false;
            ProcessAllControls(st.rvDOC, failed, st);
        }
        // Set after the steps that insert or delete items, which could move or remove the anchor,
        // and before saving, so the stored form carries it.
        SetPageAnchor(st);
        // Append and store.
        LogMessage(QStringLiteral("rvDOC.SaveRVFToStream(s, False);"));
        // Saved before DoWeInsertHelpText, so the stored page holds no page break;
        // LoadProcessedPage decides on the break afresh from the pages around it.
        st.PageBlobStream = RVStream::SaveRVF(st.rvDOC);
        if (!DoWeInsertHelpText(st))
            return TPageResult::NotAdded;
        // The trace of the insertion belongs to the RTF and printable compile; the PDF's
        // pages write it at the debug level only.
        const auto trace = st.Pdf() ? LogDebug : LogMessage;
        trace(QStringLiteral("Add processed page to rvAll"));
        CleanUpAppendedStyles(st);
        AppendDocumentTo(st.rvAll, st.rvDOC);
        trace(QStringLiteral("Finished rvAll.InsertRVFFromStreamEd(s);"));
        st.rvDOC.Clear();
        CleanUpStyles(st.rvDOC);
        // From here PageRVFStream holds the compressed page, not a readable stream as after
        // LoadRegion.
        CompressStreamVar(st.PageBlobStream, st.PageRVFStream);
        st.StoredPage = st.PageRVFStream;
        if (st.Pdf())
            LogMessage(QStringLiteral("END OF LoadPageAndProcess"));
        return TPageResult::Stored;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("LoadPageAndProcess exception: ") + What(e));
        if (!st.Pdf())
            WriteLogLine(QStringLiteral("* LoadPageAndProcess Exception: ") + What(e), 0);
        // Only rvDOC is emptied; a page break already added to rvAll stays there.
        st.rvDOC.Clear();
        return TPageResult::NotAdded;
    }
}

void LoadProcessedPage(DocCompileState &st)
{
    try {
        LogMessage(QStringLiteral("LoadProcessedPage"));
        // Comes first, as the break has to stand in front of the page in rvAll.
        if (!DoWeInsertHelpText(st))
            return;
        if (PageType(st) == QLatin1String("H")) {
            st.boLastPageWasHeading = true;
            // Title-only headings have no stored form, so they are built again from the current
            // fields.
            if (!PrintedInFull(st)) {
                AddHeadingTitle(st, false);
                return;
            }
        }
        // OutputKind names the field to read, so each kind of output has its own stored form.
        // PreCompileDataSet must already stand on this page's row.
        st.PageBlobStream = st.PreCompileDataSet->FieldByName(st.OutputKind).AsBytes();
        UnCompressStreamVar(st.PageBlobStream, st.PageRVFStream);
        CleanUpAppendedStyles(st);
        AppendRVFTo(st.rvAll, st.PageRVFStream);
    } catch (const std::exception &e) {
        // The exception ends here and nothing is returned, so the log is the only trace of a page
        // that could not be taken from storage.
        LogMessage(QStringLiteral("LoadProcessedPage exception: ") + What(e));
    }
}

} // namespace qv
