#pragma once
// The stages of the printed-document compile, in the order the driver runs them:
//   PrepareDocumentCompile, AddFrontCover, AddForeword, ProcessAllControls over rvAll,
//   PrepareHeaderAndFooter, AddTOC, (RTF) ReadRtfPageReferenceOptions, the page loop
//   (IsPageExcluded, LoadPageAndProcess / LoadProcessedPage), then the output stage:
//   FinishPdf or FinishRtfOrPrintable, which paginate, call BuildPageArray, AddAppendix,
//   AddIndex and AddBackCover and write the file.
// Every stage works on the DocCompileState of the compile. Where the PDF and the RTF /
// printable compile differ, one routine tests st.Pdf(), st.RtfFile() or st.Printable().
//
// Files: driver and shared helpers qv_DocCompile*.cpp; pages qv_DocPages*.cpp; embedded
// objects and links qv_DocObjects*.cpp; covers, foreword, appendix, header and footer
// qv_DocCovers*.cpp; PDF output qv_DocPdf*.cpp; contents and page numbers qv_DocToc*.cpp;
// RTF and printable output qv_DocRtf*.cpp; index qv_DocIndex*.cpp. Stages not built yet
// have placeholders in qv_DocStagesPending.cpp.

#include "outputs/qv_DocCompileState.h"

#include <QString>

namespace qv {

// ---- Driver and shared helpers (qv_DocCompile*.cpp) ----

// Shows the text in labStatus (the RTF / printable compile then lets pending messages
// run). False when the compile was cancelled: the progress panel is hidden, the compile
// is no longer running, OK is enabled again and st.Stopped is set.
bool UpdateCompileStatus(DocCompileState &st, const QString &text);
// Options, output path, documents, margins and paper; false stops the compile.
bool PrepareDocumentCompile(DocCompileState &st);
// Whether the node's page stays out of this output; also sets st.boExcludePage and
// st.boEditableHeading (page property 22 "Yes").
bool IsPageExcluded(DocCompileState &st, const TContentsEntry &node);
// "[$TODAY]", "[$TIME]" and "[$DATE_AND_TIME]" in rvAll.
void ProcessReservedVariablesInRvAll(DocCompileState &st);
// A page break at the end of doc followed by an empty text item; nothing when doc ends on a
// page that a break has begun and that holds nothing but blanks yet.
void InsertPageBreak(RVDocument &doc);
// A new paragraph holding one blank (text style 0, paragraph style 0) at the end of doc.
void AddBlankParagraph(RVDocument &doc);
// A blank page at the end of rvAll: a page holding one blank paragraph, then a page break,
// so that what follows starts on the page after it.
void AddBlankPage(DocCompileState &st);
// The first text style whose options are exactly the RTF-code option, added when none.
int RtfCodeStyle(RVStyle &sheet);
// The two log lines of a failed document insertion ("InsertRVFFromStreamEd F8AN<code> ...").
void LogInsertFailure(int code, const QString &message);
// The style clean-up: deletes the run-time styles no item uses; the design-time styles stay.
void CleanUpStyles(RVDocument &doc);
// The same for rvAll before a page is added: only the styles added since the last clean-up
// can have lost their use (items are only added meanwhile), so only they and the items
// since are looked at. Gives the sheet a full clean-up would give.
void CleanUpAppendedStyles(DocCompileState &st);
// A full clean-up of rvAll, which the next CleanUpAppendedStyles starts from.
void CleanUpAllStyles(DocCompileState &st);
// Adds src's items at the end of target (an append) or at a position (an insertion),
// merging the styles; styles target has no equal of come in as run-time styles.
void AppendDocumentTo(RVDocument &target, const RVDocument &src);
int InsertDocumentAt(RVDocument &target, int itemNo, int offset, const RVDocument &src);
// The same from a document stream (RVF); a damaged stream raises qv::Exception.
void AppendRVFTo(RVDocument &target, const QByteArray &rvf);
// Replaces target's items and styles by the stream's.
void LoadRVFInto(RVDocument &target, const QByteArray &rvf);
// Replaces every occurrence of find (letter case ignored, inside one text item, table cells
// included); the count replaced.
int ReplaceAllText(RVDocument &doc, const QString &find, const QString &value);

// ---- Pages (qv_DocPages*.cpp) ----

// What became of a page that was built.
enum class TPageResult {
    NotAdded,  // not a heading or topic, failed, or cancelled: nothing is stored
    TitleOnly, // a heading added as its title: nothing to store but the date
    Stored,    // added; st.StoredPage holds it compressed for the PreCompile row
};
// Builds the current page in rvDOC and appends it to rvAll; the driver stores the result
// and the page's date in its PreCompile row.
TPageResult LoadPageAndProcess(DocCompileState &st);
// Appends the current page from its stored PreCompile blob.
void LoadProcessedPage(DocCompileState &st);
// The page-break rule before the page; whether the page is added at all.
bool DoWeInsertHelpText(DocCompileState &st);

// ---- Embedded objects and links (qv_DocObjects*.cpp) ----

// Resolves the embedded objects of one document level (rvDOC, rvAll or a table cell's).
// True when the walk reached the end; false when it stopped early and must run again.
// An error sets controlsFailed.
bool ProcessAllControls(RVDocument &level, bool &controlsFailed, DocCompileState &st);
// Clears the delete protection of the markers and images left (PDF).
void RemoveControlProtection(RVDocument &level, DocCompileState &st);
// Keeps, rewrites or unlinks every hyperlink of the level, table cells included.
void DeleteLinks(RVDocument &level, DocCompileState &st);

// ---- Covers, foreword, appendix, header and footer (qv_DocCovers*.cpp) ----

void AddFrontCover(DocCompileState &st);
void AddForeword(DocCompileState &st);
// Fills rvHeader and rvFooter and, for RTF, st.RtfHeaderGroup and st.RtfFooterGroup.
void PrepareHeaderAndFooter(DocCompileState &st);
void AddAppendix(DocCompileState &st);
void AddBackCover(DocCompileState &st);

// ---- Contents and page numbers (qv_DocToc*.cpp) ----

// The contents table in rvTOC, inserted into rvAll (nothing when IncludeTOC is false).
void AddTOC(DocCompileState &st);
// After a pagination of rvAll by st.RVPrint: PageStartItems, SL_Pages, SL_ContextPages,
// iTOCPageNumber and the contents' page numbers.
void BuildPageArray(DocCompileState &st);
// The page (from 1) on which top-level item itemNo of the paginated rvAll lies.
int GetPageNumberForItem(int itemNo, DocCompileState &st);

// ---- Index (qv_DocIndex*.cpp) ----

void AddIndex(DocCompileState &st);

// ---- Output stages (qv_DocPdf*.cpp, qv_DocRtf*.cpp) ----

// RTF / printable: the links-as-page-references options ([Valdrix]), read after AddTOC.
void ReadRtfPageReferenceOptions(DocCompileState &st);
// After the page loop: font substitution, PDF options, both paginations with
// BuildPageArray, AddAppendix, AddIndex and AddBackCover, drawing, outline, end of
// document. The driver's result: true when the document was ended.
bool FinishPdf(DocCompileState &st);
// After the page loop: pagination, page numbers, appendix, index, back cover, transfer
// to RvScroll and the RTF file or the printable document with its preview. The driver's
// result: true once the document was handed to its output.
bool FinishRtfOrPrintable(DocCompileState &st);

} // namespace qv
