// The contents of the printed document and the page numbers its pages got: the contents
// table built before the pages, the page array read from the first pagination, and the
// page of an item.

#include "outputs/qv_DocStages.h"

#include "common/qv_Log.h"
#include "common/qv_PageVariables.h"
#include "common/qv_UITexts.h"
#include "compiler/qv_Compile.h"
#include "data/qv_dm.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QHash>
#include <algorithm>

namespace qv {

namespace {

constexpr int kTitleStyle = 0, kHeadingStyle = 1, kTopicStyle = 2;
const QString kIndentUnit = QStringLiteral("    ");

// Text style n of the sheet as the options say; the sheet grows to hold it.
void SetTextStyle(RVStyle &sheet, int n, const QString &font, int size, int color, bool bold, bool italic, bool underline)
{
    while (sheet.TextStyles.Count() <= n) {
        RVTextStyle s = sheet.TextStyles[0];
        s.Standard = true; // kept by the style clean-up, as a design-time style is
        sheet.TextStyles.Add(s);
    }
    RVTextStyle &s = sheet.TextStyles[n];
    if (!font.isEmpty())
        s.FontName = font;
    if (size > 0)
        s.Size = size;
    s.Color = color;
    s.Style = (bold ? fsBold : 0) | (italic ? fsItalic : 0) | (underline ? fsUnderline : 0);
}

// Paragraph style of an alignment setting: 0 left, 1 centred, 2 right; -1 for others.
int ParaOfAlignment(int align) { return align == 0 ? 0 : align == 1 ? 2 : align == 2 ? 3 : -1; }

TopicVariableFields FieldsOf(const TContentsEntry &node, const QString &title)
{
    TopicVariableFields f;
    f.Title = title;
    f.HelpID = node.HelpID;
    f.ContextString = node.ContextString;
    return f;
}

// The RTF format prefix of a contents entry: its size in half points and its font style.
QString RtfPrefix(const DocCompileState &st, const char16_t *size, const char16_t *bold, const char16_t *italic,
                  const char16_t *underline)
{
    QString p = QStringLiteral("\\fs") + QString::number(2 * st.DocInt(size, 10));
    if (st.DocBool(bold))
        p += QStringLiteral("\\b");
    if (st.DocBool(italic))
        p += QStringLiteral("\\i");
    if (st.DocBool(underline))
        p += QStringLiteral("\\ul");
    return p;
}

void SetCellText(RVTableCell &cell, const QString &text, int styleNo, int paraNo, const QString &tag = QString())
{
    cell.Doc.Clear();
    RVItem item = RVItem::MakeText(text, styleNo, paraNo, true);
    item.Tag = tag;
    cell.Doc.AddItem(std::move(item));
}

} // namespace

void AddTOC(DocCompileState &st)
{
    if (!st.DocBool(u"IncludeTOC"))
        return;
    LogMessage(QStringLiteral("AddTOC"));
    if (!UpdateCompileStatus(st, LoadStrW(QStringLiteral("IDS_PROGRESS_ADDING_TOC_STYLES")) + QStringLiteral("...")))
        return;

    // Styles: from the translated row when a translation is compiled.
    const bool trStyles = st.Dialog.xbxCompileTr && st.Dialog.xbxCompileTr->isChecked();
    RVStyle &sheet = st.rvTOC.Style();
    st.rvTOC.Clear();
    auto style = [&](int n, const char16_t *prefix) {
        const QString p = QString::fromUtf16(prefix);
        auto f = [&](const char *name) { return p + QLatin1String(name); };
        SetTextStyle(sheet, n, st.DocString(f("Font"), trStyles), st.DocInt(f("Size"), 10, trStyles),
                     st.DocInt(f("Color"), 0, trStyles), st.DocBool(f("StyleBold"), trStyles),
                     st.DocBool(f("StyleItalic"), trStyles), st.DocBool(f("StyleUnderline"), trStyles));
    };
    style(kTitleStyle, u"TOCTitle");
    style(kHeadingStyle, u"TOCH");
    style(kTopicStyle, u"TOCT");

    // Title and the contents' anchor.
    st.rvTOC.Clear();
    const int titlePara = ParaOfAlignment(st.DocInt(u"TOCTitleAlign", 0, trStyles));
    const QString title = st.boTranslation ? st.DocString(u"TOCTitleTranslated", true) : st.DocString(u"TOCTitle");
    st.rvTOC.AddNL(title, kTitleStyle, titlePara < 0 ? 0 : titlePara);
    RVItem anchor = RVItem::MakeText(QString(), kTitleStyle, 0, true);
    anchor.Tag = QStringLiteral("$CONTENTS");
    st.rvTOC.AddItem(std::move(anchor));

    // Count pass: the table is made once with its final size.
    const std::vector<TContentsEntry> &nodes = st.Tree.Nodes;
    int n = 0;
    // One row per entry written (headings and topics): no empty rows end the contents.
    auto entry = [](const TContentsEntry &node) { return node.PageType == QLatin1String("H") || node.PageType == QLatin1String("T"); };
    for (const TContentsEntry &node : nodes) {
        if (!IsPageExcluded(st, node) && entry(node)) {
            ++n;
            ProcessMessages();
        }
    }
    LogMessage(QStringLiteral("Our TOC needs ") + QString::number(n) + QStringLiteral(" rows"));
    auto table = std::make_unique<RVTable>(std::max(n, 1), 2, st.rvTOC.StylePtr());

    const bool rtf = st.RtfFile();
    int codeStyle = -1;
    QString headingPrefix, topicPrefix;
    if (rtf) {
        codeStyle = RtfCodeStyle(sheet);
        headingPrefix = RtfPrefix(st, u"TOCHSize", u"TOCHStyleBold", u"TOCHStyleItalic", u"TOCHStyleUnderline");
        topicPrefix = RtfPrefix(st, u"TOCTSize", u"TOCTStyleBold", u"TOCTStyleItalic", u"TOCTStyleUnderline");
        st.SL_ContextPages.clear();
    }
    const bool showNumbers = st.DocBool(u"TOCShowPageNumbers");

    // Fill pass: k counts every node, excluded ones too, as the page bookmarks do.
    int r = 0;
    for (int k = 0; k < int(nodes.size()); ++k) {
        const TContentsEntry &node = nodes[size_t(k)];
        if (IsPageExcluded(st, node)) {
            LogMessage(QStringLiteral("    EXCLUDE"));
            continue;
        }
        ProcessMessages();
        QString text = kIndentUnit.repeated(std::max(0, node.Level)) + (st.boTranslation ? node.TrTitle : node.Title);
        text = ReplaceTopicVariables(text, FieldsOf(node, st.boTranslation ? node.TrTitle : node.Title));
        text = st.Pdf() ? st.Dialog.ReplaceAllDmVariables(text) : st.Dialog.ReplaceDmVariables(text);
        if (!UpdateCompileStatus(st, st.Text(QStringLiteral("IDS_2_ADDING_TOC_ENTRY")) + QLatin1Char(' ') + text))
            return;
        const bool heading = node.PageType == QLatin1String("H");
        if (!entry(node))
            continue;
        if (r < table->RowCount()) {
            const int entryStyle = heading ? kHeadingStyle : kTopicStyle;
            SetCellText(*table->Cell(r, 0), text, entryStyle, 0);
            RVTableCell &number = *table->Cell(r, 1);
            number.BestWidth = -10;
            number.Doc.Clear();
            if (rtf) {
                SetCellText(number,
                            QStringLiteral("{") + (heading ? headingPrefix : topicPrefix) +
                                QStringLiteral("\\field{\\*\\fldinst {PAGEREF p") + QString::number(k) +
                                QStringLiteral(" \\\\h \\\\* MERGEFORMAT }}{\\fldrslt {}}}"),
                            codeStyle, 3);
                st.SL_ContextPages << node.ContextString + QLatin1Char('=') + QString::number(k);
            } else if (showNumbers) {
                SetCellText(number, QString::number(k), entryStyle, 3, QStringLiteral("$M") + QString::number(node.Id));
            }
        }
        ++r;
    }
    // The number column keeps its width on the empty rows too.
    for (int row = 0; row < table->RowCount(); ++row)
        table->Cell(row, 1)->BestWidth = -10;
    table->BestWidth = -100; // across the print area, so that 10 % leaves the titles room
    table->CellPadding = 0;
    table->BorderSpacing = 0;
    table->CellSpacing = 0;
    RVTable &added = st.rvTOC.AddTable(std::move(table), 0);
    (void)added;
    st.rvTOC.Items().back().Text = QStringLiteral("TOC");

    // Into the document: the contents start a page of their own after a cover or foreword.
    try {
        if (st.DocBool(u"IncludeFrontPage") || st.DocBool(u"IncludeForewordPage"))
            InsertPageBreak(st.rvAll);
        AppendDocumentTo(st.rvAll, st.rvTOC);
    } catch (const std::exception &e) {
        LogInsertFailure(44, What(e));
    }
    if (!st.Pdf()) {
        // The caret after a table stands in a paragraph of its own; word processors drop a
        // break that follows a table's last row directly.
        if (!st.rvAll.IsEmpty() && st.rvAll.Items().back().StyleNo == rvsTable)
            st.rvAll.AddNL(QString(), 0, 0);
        InsertPageBreak(st.rvAll);
    }
    if (st.DocBool(u"AddBlankAfterTOC"))
        AddBlankPage(st);
}

int GetPageNumberForItem(int itemNo, DocCompileState &st)
{
    try {
        LogMessage(QStringLiteral("GetPageNumberForItem: ") + QString::number(itemNo));
        // The first items as numbers, read once for the many items asked about.
        if (st.PageStartNumbers.Of != st.PageStartItems) {
            st.PageStartNumbers.Of = st.PageStartItems;
            st.PageStartNumbers.Numbers.clear();
            for (const QString &entry : std::as_const(st.PageStartItems)) {
                bool ok = false;
                const int n = entry.toInt(&ok);
                if (!ok)
                    break; // the walk below stops there as it always did
                st.PageStartNumbers.Numbers.push_back(n);
            }
            const std::vector<int> &n = st.PageStartNumbers.Numbers;
            st.PageStartNumbers.Ascending =
                n.size() == size_t(st.PageStartItems.size()) && std::is_sorted(n.begin(), n.end());
        }
        const std::vector<int> &starts = st.PageStartNumbers.Numbers;
        const int pages = int(st.PageStartItems.size());
        if (st.PageStartNumbers.Ascending && pages > 0) {
            // The walk below stops at the first page the next page's first item is beyond
            // itemNo: with first items in order, a search finds it without the walk.
            const int p = std::min(pages, int(std::upper_bound(starts.begin() + 1, starts.end(), itemNo) - starts.begin()));
            const int end = p < pages ? starts[size_t(p)] : st.rvAll.ItemCount();
            if (itemNo < end) {
                LogMessage(QStringLiteral("Page=%1. iStart=%2 iEnd=%3").arg(p).arg(starts[size_t(p - 1)]).arg(end));
                return p;
            }
            return 1;
        }
        for (int p = 1; p <= pages; ++p) {
            if (p > int(starts.size()))
                throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(st.PageStartItems.at(p - 1)));
            const int start = starts[size_t(p - 1)];
            int end = st.rvAll.ItemCount();
            if (p < pages) {
                if (p >= int(starts.size()))
                    throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(st.PageStartItems.at(p)));
                end = starts[size_t(p)];
            }
            if (itemNo < end) {
                LogMessage(QStringLiteral("Page=%1. iStart=%2 iEnd=%3").arg(p).arg(start).arg(end));
                return p;
            }
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("GetPageNumberForItem exception: ") + What(e));
    }
    return 1;
}

void BuildPageArray(DocCompileState &st)
{
    const bool printable = !st.Pdf();
    if (printable)
        SiMain().EnterMethod(QStringLiteral("BuildPageArray"));
    else
        LogMessage(QStringLiteral("BuildPageArray"));
    st.PageStartItems.clear();
    st.SL_Pages.clear();
    st.SL_ContextPages.clear();

    for (int p = 1; p <= st.RVPrint.PagesCount(); ++p) {
        const int first = st.RVPrint.GetFirstItemOnPage(p);
        st.PageStartItems << QString::number(first);
        LogMessage(QStringLiteral("SL: %1 = %2").arg(p).arg(first));
    }

    QHash<QString, QString> pageOfId; // the first entry of an ID, as a list lookup finds it
    for (int i = 0; i < st.rvAll.ItemCount(); ++i) {
        try {
            const QString tag = st.rvAll.GetItemTag(i);
            if (tag.size() <= 2)
                continue;
            if (tag.startsWith(QLatin1String("$T"))) {
                const QString id = tag.mid(2), page = QString::number(GetPageNumberForItem(i, st));
                st.SL_Pages << id + QLatin1Char('=') + page;
                if (!pageOfId.contains(id))
                    pageOfId.insert(id, page);
            } else if (tag == QLatin1String("$CONTENTS")) {
                st.iTOCPageNumber = GetPageNumberForItem(i, st);
            }
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("XX exception: ") + What(e));
        }
    }

    // The contents' provisional numbers become the pages found.
    for (int i = 0; i < st.rvAll.ItemCount(); ++i) {
        RVItem &item = st.rvAll.GetItem(i);
        if (item.StyleNo != rvsTable || !item.Table || item.Text != QLatin1String("TOC"))
            continue;
        RVTable &table = *item.Table;
        for (int r = 0; r < table.RowCount(); ++r) {
            try {
                RVTableCell *cell = table.Cell(r, 1);
                if (!cell || cell->Doc.IsEmpty())
                    continue;
                const QString tag = cell->Doc.GetItemTag(0);
                if (tag.size() > 2 && tag.startsWith(QLatin1String("$M")))
                    cell->Doc.SetItemText(0, pageOfId.value(tag.mid(2)));
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("XXd exception: ") + What(e));
            }
        }
        table.Changed = true;
        break;
    }

    // Context strings of the pages found, for the index and the PDF links.
    QHash<int, QString> contextOf;
    for (const TContentsEntry &node : st.Tree.Nodes)
        if (node.HasRow)
            contextOf.insert(node.Id, node.ContextString);
    for (const QString &entry : std::as_const(st.SL_Pages)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        bool ok = false;
        const int id = entry.left(eq).toInt(&ok);
        if (ok && contextOf.contains(id))
            st.SL_ContextPages << contextOf.value(id) + QLatin1Char('=') + entry.mid(eq + 1);
    }
    if (printable)
        SiMain().LeaveMethod(QStringLiteral("BuildPageArray"));
}

} // namespace qv
