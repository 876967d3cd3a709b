// Covers, foreword, appendix, header and footer of the printed document.

#include "outputs/qv_DocStages.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "pages/qv_PageBlob.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/formats/RVRtfWriter.h"
#include "platform/system/Exception.h"

#include <cfenv>
#include <cmath>

namespace qv {

namespace {

// One of the six documents: the translated field in translation mode.
QByteArray DocumentBlob(DocCompileState &st, const QString &field)
{
    return st.boTranslation ? st.DocBytes(QString(field + QStringLiteral("Translated")), true) : st.DocBytes(field);
}

// The document of a blob into doc's end (its styles merged); nothing for an empty blob.
void AppendBlob(RVDocument &doc, const QByteArray &blob)
{
    if (!blob.isEmpty())
        AppendRVFTo(doc, blob);
}

// The document through the scratch editor, its objects resolved, then into rvAll.
void AppendProcessed(DocCompileState &st, const QByteArray &blob)
{
    // Callers pass st.PageBlobStream itself as blob, and the save below overwrites that member, so
    // the blob must be loaded before it and not read after it. Working in the scratch editor also
    // limits the object walk to the new text: what rvAll already holds is not walked again.
    LoadRVFInto(st.RvNonscroll, blob);
    ProcessAllControls(st.RvNonscroll, st.boControlsFailed, st);
    st.PageBlobStream = RVStream::SaveRVF(st.RvNonscroll);
    st.RvNonscroll.Clear();
    AppendRVFTo(st.rvAll, st.PageBlobStream);
}

// Millimetres to twips, halves to the even number.
long Twips(int mm)
{
    // std::lrint follows the current rounding mode, so the mode is set for this one call and then
    // put back for the rest of the thread. 15 mm is 850.5 twips and gives 850, 25 mm is 1417.5 and
    // gives 1418.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long t = std::lrint(mm * 56.7);
    std::fesetround(saved);
    return t;
}

// Turns stored text into one line of escaped RTF text. The "\r\n" pair is replaced before the
// single '\n', so that a pair leaves one space and no stray '\r'. Trimming makes a header or
// footer of nothing but blanks come out empty, which PrepareHeaderAndFooter tests for.
QString RtfText(const QString &text)
{
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String(" "));
    plain.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QString::fromLatin1(RVRtfWriter::EscapeText(plain.trimmed(), 1252));
}

// The page-number text with its fields: PAGE where "[PAGE_NO]" stood (at the end when it
// is missing), NUMPAGES where "[PAGE_TOTAL]" stood, the rest of the text in order.
QString PageNumberFields(const QString &format)
{
    static const QString page = QStringLiteral("{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}");
    static const QString total = QStringLiteral("{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}");
    const QString pageMarker = QStringLiteral("[PAGE_NO]"), totalMarker = QStringLiteral("[PAGE_TOTAL]");
    // Only the first of each marker becomes a field; a repeated marker stays in the output as
    // plain text.
    const int p = int(format.indexOf(pageMarker));
    const int t = int(format.indexOf(totalMarker));
    struct Cut {
        int at, length;
        QString field;
    };
    std::vector<Cut> cuts;
    if (p >= 0)
        cuts.push_back({p, int(pageMarker.size()), page});
    // Cuts must not overlap, because the loop below takes the text from the end of one cut to the
    // start of the next.
    if (t >= 0 && (p < 0 || t >= p + pageMarker.size() || t + totalMarker.size() <= p))
        cuts.push_back({t, int(totalMarker.size()), total});
    // Either marker may come first in the format, so the cuts are put in text order. "Page
    // [PAGE_NO] of [PAGE_TOTAL]" gives cuts at 5 (length 9) and 18 (length 12), and the output is
    // "Page ", the PAGE field, " of ", the NUMPAGES field.
    std::sort(cuts.begin(), cuts.end(), [](const Cut &a, const Cut &b) { return a.at < b.at; });
    QString out;
    int from = 0;
    for (const Cut &c : cuts) {
        out += QString::fromLatin1(RVRtfWriter::EscapeText(format.mid(from, c.at - from), 1252)) + c.field;
        from = c.at + c.length;
    }
    out += QString::fromLatin1(RVRtfWriter::EscapeText(format.mid(from), 1252));
    if (p < 0)
        out += page;
    return out;
}

} // namespace

// Loads the cover straight into rvAll and resolves the objects there. A failure empties the whole
// of rvAll, so this stage relies on nothing worth keeping being in it yet. The page break and the
// optional blank page follow in either case.
void AddFrontCover(DocCompileState &st)
{
    LogMessage(QStringLiteral("Adding Cover Page"));
    st.PageBlobStream = DocumentBlob(st, QStringLiteral("FrontCover"));
    try {
        AppendBlob(st.rvAll, st.PageBlobStream);
        if (st.Pdf()) {
            // PdfPicture reads this flag to choose between the cover's own no-resize switch and
            // the one for other pages, so it must be down again before any other text is
            // processed, also after an exception.
            st.boInFrontCover = true;
            ProcessAllControls(st.rvAll, st.boControlsFailed, st);
            st.boInFrontCover = false;
        } else {
            TfrmCompile::RemoveInvisibleHighlightColors(st.rvAll.Style());
            ProcessAllControls(st.rvAll, st.boControlsFailed, st);
        }
    } catch (const std::exception &e) {
        st.boInFrontCover = false;
        st.rvAll.Clear();
        LogInsertFailure(40, What(e));
    }
    // The cover keeps its page(s) to itself in the PDF too: without a foreword or contents
    // the first page's text followed it on the same page.
    InsertPageBreak(st.rvAll);
    if (st.DocBool(u"AddBlankAfterFP"))
        AddBlankPage(st);
    ProcessReservedVariablesInRvAll(st);
}

// The page break goes before the foreword in the PDF and after it in the other outputs, where it
// is added even if loading failed. Unlike the front cover, a failure here leaves the earlier
// content of rvAll in place.
void AddForeword(DocCompileState &st)
{
    LogMessage(QStringLiteral("Adding Foreword Page"));
    st.PageBlobStream = DocumentBlob(st, QStringLiteral("Foreword"));
    try {
        if (st.Pdf())
            InsertPageBreak(st.rvAll);
        AppendBlob(st.rvAll, st.PageBlobStream);
    } catch (const std::exception &e) {
        LogInsertFailure(41, What(e));
    }
    if (!st.Pdf())
        InsertPageBreak(st.rvAll);
    if (st.DocBool(u"AddBlankAfterForeword"))
        AddBlankPage(st);
    if (!st.Pdf())
        TfrmCompile::RemoveInvisibleHighlightColors(st.rvAll.Style());
}

// Loads header and footer into rvHeader and rvFooter for every output; RTF groups are built from
// their plain text only when the output is not PDF. If UpdateCompileStatus returns false, both
// header strings are left empty and the footer string as it was.
void PrepareHeaderAndFooter(DocCompileState &st)
{
    const QString numbers = PageNumberFields(st.DocString(u"PageNumberFormat"));
    st.RtfHeaderGroup.clear();
    st.RtfHeaderBand.clear();
    LogMessage(QStringLiteral("Preparing Header and Footer"));
    if (!UpdateCompileStatus(st, LoadStrW(QStringLiteral("IDS_PROGRESS_PREPARING_HEADER_AND_FOOTER")) + QStringLiteral("...")))
        return;
    // The header may be stored zipped.
    st.PageBlobStream = DocumentBlob(st, QStringLiteral("Header"));
    try {
        QByteArray unzipped;
        UnCompressStreamVar(st.PageBlobStream, unzipped);
        // The stored bytes are replaced only by a result that is non-empty and different. An
        // exception leaves them as they are too, and loading goes on with them.
        const bool replaced = !unzipped.isEmpty() && unzipped != st.PageBlobStream;
        if (replaced)
            st.PageBlobStream = unzipped;
        LogMessage(replaced ? (st.Pdf() ? QStringLiteral("Loading newly Header UnCompressed data") : QStringLiteral("Loading newly UnCompressed data"))
                            : (st.Pdf() ? QStringLiteral("Header Data is not compressed so leaving it as is")
                                        : QStringLiteral("Data is not compressed so leaving it as is")));
    } catch (const std::exception &) {
    }
    LogMessage(QStringLiteral("Adding Header"));
    QString header;
    try {
        LoadRVFInto(st.rvHeader, st.PageBlobStream);
        header = RtfText(st.rvHeader.GetPlainText());
    } catch (const std::exception &e) {
        st.rvHeader.Clear();
        LogInsertFailure(42, What(e));
    }
    const bool pageNumbers = st.PageNumbers();
    const bool inHeader = st.PageNumbersInHeader();
    const int pnSize = st.DocInt(u"PNSize", -1);
    // RTF's \fs counts half points: a size of 9 gives 18, and an unset size (-1) gives 20, which
    // is 10 points.
    const int fs = pnSize >= 0 ? pnSize * 2 : 20;
    if (!st.Pdf()) {
        const QString margins = QStringLiteral("\\margl%1\\margr%2\\margt%3\\margb%4")
                                    .arg(Twips(st.DocInt(u"LeftM", 0)))
                                    .arg(Twips(st.DocInt(u"RightM", 0)))
                                    .arg(Twips(st.DocInt(u"TopM", 0)))
                                    .arg(Twips(st.DocInt(u"BottomM", 0)));
        // Page numbers alone are enough for a header group, even with no header text.
        if (pageNumbers && inHeader)
            st.RtfHeaderBand = QStringLiteral("{\\header\\pard\\plain\\fs%1\\posxc ").arg(fs) + header + QLatin1Char(' ') + numbers +
                               QStringLiteral("\\par}");
        else if (!header.isEmpty())
            st.RtfHeaderBand = QStringLiteral("{\\header\\pard\\plain\\fs%1\\posxc ").arg(fs) + header + QStringLiteral(" \\par}");
        else
            st.RtfHeaderBand.clear();
        st.RtfHeaderGroup = st.RtfHeaderBand + margins;
    }
    LogMessage(QStringLiteral("Adding Footer"));
    st.PageBlobStream.clear();
    st.RtfFooterGroup.clear();
    st.PageBlobStream = DocumentBlob(st, QStringLiteral("Footer"));
    QString footer;
    try {
        LoadRVFInto(st.rvFooter, st.PageBlobStream);
        footer = RtfText(st.rvFooter.GetPlainText());
    } catch (const std::exception &e) {
        st.rvFooter.Clear();
        LogInsertFailure(43, What(e));
    }
    if (!st.Pdf()) {
        // Mirrors the header: the numbers go here only when they are not in the header, so they
        // appear in one place. With neither numbers nor text the group stays empty.
        if (pageNumbers && !inHeader)
            st.RtfFooterGroup = QStringLiteral("{\\footer\\pard\\plain\\fs%1\\posxc ").arg(fs) + footer + QLatin1Char(' ') + numbers +
                                QStringLiteral("\\par}");
        else if (!footer.isEmpty())
            st.RtfFooterGroup = QStringLiteral("{\\footer\\pard\\plain\\fs%1\\posxc ").arg(fs) + footer + QStringLiteral(" \\par}");
    }
}

// The page break and the optional blank page are added even when the appendix is empty or fails to
// load. The PDF takes the blob as stored; the other outputs resolve its objects in the scratch
// editor first.
void AddAppendix(DocCompileState &st)
{
    if (!st.DocBool(u"IncludeAppendix"))
        return;
    LogMessage(QStringLiteral("Adding Appendix"));
    InsertPageBreak(st.rvAll);
    st.PageBlobStream = DocumentBlob(st, QStringLiteral("Appendix"));
    try {
        if (st.Pdf())
            AppendBlob(st.rvAll, st.PageBlobStream);
        else if (!st.PageBlobStream.isEmpty())
            AppendProcessed(st, st.PageBlobStream);
    } catch (const std::exception &e) {
        LogInsertFailure(50, What(e));
    }
    if (st.DocBool(u"AddBlankAfterAppendix"))
        AddBlankPage(st);
}

void AddBackCover(DocCompileState &st)
{
    if (!st.Pdf())
        LogMessage(QStringLiteral("BEGIN AddBackCover"));
    if (st.DocBool(u"IncludeBackCover")) {
        InsertPageBreak(st.rvAll);
        if (st.DocBool(u"AddBlankAfterIndex"))
            AddBlankPage(st);
        st.PageBlobStream = DocumentBlob(st, QStringLiteral("BackCover"));
        const int before = st.rvAll.ItemCount();
        // The RTF starts the cover's section at the last break so far.
        st.BackCoverBreak = 0;
        // Counts the break items at the top level of rvAll. It runs after the breaks ahead of the
        // cover are in and before the cover is appended, so breaks inside the cover do not move
        // the number: with 8 breaks here it stays 8.
        for (const RVItem &item : st.rvAll.Items())
            if (item.StyleNo == rvsPageBreak)
                ++st.BackCoverBreak;
        try {
            if (!st.PageBlobStream.isEmpty())
                AppendProcessed(st, st.PageBlobStream);
        } catch (const std::exception &e) {
            LogInsertFailure(52, What(e));
        }
        // An empty back cover is still the last page, the one without a number: with
        // nothing after the break there was no such page, and the index's page lost its
        // number instead.
        if (st.rvAll.ItemCount() == before)
            AddBlankParagraph(st.rvAll);
    }
    st.PageBlobStream.clear();
    if (!st.Pdf())
        LogMessage(QStringLiteral("END AddBackCover"));
}

} // namespace qv
