// The translated page lists of translation mode: the contents tree vtTrC, the navigation list
// vtTrT and the popups list vtTrP — their columns, status pictures, sorting, the colour of
// excluded pages, the switch between the contents tree and the navigation list, and the
// expand, collapse and print commands.

#include "mainwindow/qv_Main.h"

#include "common/qv_CodePages.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_TreeViewRules.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/CodePages.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_TrStatus.h"
#include "platform/system/Exception.h"

#include <QLineEdit>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>

namespace qv {

namespace {


// $FFF5EC: the lists' background.
constexpr int kTrListColor = 16774636;

QColor Bgr(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Titles compare as the ANSI code page holds them.
int AnsiTitleCompare(const QString &a, const QString &b)
{
    const int cp = AnsiCodePage();
    return AnsiCompareText(CodePageToWide(WideToCodePage(a, cp), cp), CodePageToWide(WideToCodePage(b, cp), cp));
}

int Sign(qint64 d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

} // namespace

void TfrmMain::LoadTrStatusImages()
{
    // Drawn beside the program at build time: tr00..tr12 by status, trup00..trup07 for the buttons.
    // Each is read when first drawn: a run without a person draws none of them.
    const QString folder = ProgramFolder() + QStringLiteral("/Images/Views/");
    imgTr.clear();
    for (int n = 0; n <= 12; ++n)
        imgTr.append(DeferredFileIcon(folder + QStringLiteral("tr%1.png").arg(n, 2, 10, QLatin1Char('0'))));
    imgTrUp.clear();
    for (int n = 0; n <= 7; ++n)
        imgTrUp.append(DeferredFileIcon(folder + QStringLiteral("trup%1.png").arg(n, 2, 10, QLatin1Char('0'))));
    for (VirtualTree *t : {vtTrC, vtTrT, vtTrP})
        t->SetImages(imgTr);
}

void TfrmMain::ConnectTranslatedLists()
{
    LoadTrStatusImages();
    const struct {
        VirtualTree *list;
        const char *titles[6];
    } lists[] = {
        {vtTrT, {"Status", "Translated Title", "Original Title", "Revision", "HelpID", "Context String"}},
        {vtTrP, {"Status", "Translated Popup Title", "Original Popup Title", "Revision", "HelpID", "Context String"}},
    };
    static const int widths[] = {24, 150, 150, 80, 78, 150};
    for (const auto &l : lists) {
        VirtualTreeHeader &h = l.list->Header;
        // The status column is narrower than the style's least section width; flat lists keep
        // no room for tree lines in it.
        l.list->header()->setMinimumSectionSize(16);
        l.list->SetShowRoot(false);
        h.ClearColumns();
        for (int c = 0; c < 6; ++c) {
            h.AddColumn(QLatin1String(l.titles[c]), widths[c], c == 4 ? Qt::AlignRight : Qt::AlignLeft);
            h.SetColumnVisible(c, c < 2);
        }
        h.SetVisible(true);
        h.SetShowSortGlyphs(true);
        h.SetColumnsMovable(true);
        h.SetColumnsResizable(true);
        h.SetSortColumn(0);
        h.SetSortDirection(SortDirection::Ascending);
        l.list->SetColor(Bgr(kTrListColor));
        l.list->PopupMenu = popTrT;
        l.list->SetRightClickSelect(true);
        l.list->OnGetText = [this](VirtualTree *t, PVirtualNode n, int column, QString &text) { vtTrTGetText(t, n, column, text); };
        l.list->OnGetImageIndex = [this](VirtualTree *t, PVirtualNode n, ImageKind kind, int column, bool &, int &index) {
            vtTrTGetImageIndex(t, n, int(kind), column, index);
        };
        l.list->OnCompareNodes = [this](VirtualTree *t, PVirtualNode a, PVirtualNode b, int column, int &result) {
            vtTrTCompareNodes(t, a, b, column, result);
        };
        l.list->OnHeaderClick = [this](VirtualTree *t, const HeaderClickInfo &info) {
            if (!BO_FormLoaded || info.Button != Qt::LeftButton || info.Column < 0)
                return;
            // The column left goes back to the list's colour, the sort column is $F7F7F7.
            const int old = t->Header.SortColumn();
            HeaderClickSort(t, info, false);
            if (old >= 0 && old != info.Column)
                t->Header.SetColumnColor(old, Bgr(kTrListColor));
        };
    }
    // One wide column for the titles, as the project's contents tree has.
    if (vtTrC->Header.ColumnCount() == 0)
        vtTrC->Header.AddColumn(QString(), 400);
    else
        vtTrC->Header.SetColumnWidth(0, 400);
    vtTrC->header()->hide();
    vtTrC->SetColor(Bgr(kTrListColor));
    vtTrC->PopupMenu = popTrContents;
    vtTrC->SetRightClickSelect(true);
    vtTrC->OnGetText = [this](VirtualTree *t, PVirtualNode n, int, QString &text) {
        if (const TPageNodeData *rec = t->GetNodeData<TPageNodeData>(n); rec && BO_FormLoaded)
            text = rec->Title;
    };
    vtTrC->OnGetImageIndex = [this](VirtualTree *t, PVirtualNode n, ImageKind kind, int, bool &, int &index) {
        vtTrTGetImageIndex(t, n, int(kind), 0, index);
    };
    // Pages left out of any output are painted light red in the three lists and in the
    // project's popups list.
    for (VirtualTree *t : {vtTrC, vtTrT, vtTrP, vtP}) {
        t->OnBeforeCellPaint = [this](VirtualTree *tree, PVirtualNode n, int, QColor &cell) {
            if (!BO_FormLoaded)
                return;
            if (const TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(n); rec && ExcludedFromAnyOutput(*rec))
                cell = Bgr(kExcludedRowColor);
        };
    }
    // The list pages, which take the status pictures loaded above, are made with the other
    // translation pages when first needed (CreateTrPages).
}

void TfrmMain::vtTrTGetText(VirtualTree *sender, PVirtualNode node, int column, QString &text)
{
    const TPageNodeData *rec = sender->GetNodeData<TPageNodeData>(node);
    if (!rec)
        return;
    switch (column) {
    case 0: text = TrStatusWord(rec->ImageIndex); break;
    case 1: text = rec->Title; break;
    case 2: text = rec->OriginalText; break;
    case 3: text = rec->TrRevision; break;
    case 4: text = rec->HelpID; break;
    case 5: text = rec->ContextString; break;
    default: break;
    }
}

void TfrmMain::vtTrTGetImageIndex(VirtualTree *sender, PVirtualNode node, int kind, int column, int &index)
{
    const TPageNodeData *rec = sender->GetNodeData<TPageNodeData>(node);
    if (!rec)
        return;
    const auto k = ImageKind(kind);
    if (k == ImageKind::State) {
        index = -1;
        return;
    }
    if (k == ImageKind::Overlay)
        return;
    index = column == 0 ? rec->ImageIndex : -1;
}

void TfrmMain::vtTrTCompareNodes(VirtualTree *sender, PVirtualNode a, PVirtualNode b, int column, int &result)
{
    const TPageNodeData *x = sender->GetNodeData<TPageNodeData>(a), *y = sender->GetNodeData<TPageNodeData>(b);
    if (!x || !y)
        return;
    switch (column) {
    case 0: result = Sign(qint64(x->ImageIndex) - y->ImageIndex); break;
    case 1: result = AnsiTitleCompare(x->Title, y->Title); break;
    case 2: result = AnsiTitleCompare(x->OriginalText, y->OriginalText); break;
    case 3: result = AnsiCompareText(x->TrRevision, y->TrRevision); break;
    case 5: result = AnsiCompareText(x->ContextString, y->ContextString); break;
    case 4: {
        bool okX = false, okY = false;
        const qint64 p = x->HelpID.trimmed().toLongLong(&okX), q = y->HelpID.trimmed().toLongLong(&okY);
        if (!okX || !okY) {
            LogMessage(QStringLiteral("vtTrTCompareNodes exception: '") + (okX ? y->HelpID : x->HelpID) +
                       QStringLiteral("' is not a valid integer value"));
            return;
        }
        result = Sign(p - q);
        break;
    }
    default: break;
    }
}

// Focuses, in one list, the entries of the page focused in the other.
static void FocusSamePage(TfrmMain &f, VirtualTree *from, VirtualTree *to)
{
    const int id = f.TableIDOf(from, from->FocusedNode());
    for (PVirtualNode n = to->GetFirst(); n; n = to->GetNext(n))
        if (f.TableIDOf(to, n) == id) {
            to->ScrollIntoView(n);
            to->ClearSelection();
            to->SetSelected(n, true);
            to->SetFocusedNode(n);
        }
}

void TfrmMain::btnShowTrNavClick()
{
    try {
        if (!vtTrC->FocusedNode())
            return;
        FocusSamePage(*this, vtTrC, vtTrT);
        pcTrC->setCurrentWidget(tsTrNav);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnShowTrNavClick"), What(e));
    }
}

void TfrmMain::btnShowTrCClick()
{
    try {
        if (!vtTrT->FocusedNode())
            return;
        FocusSamePage(*this, vtTrT, vtTrC);
        pcTrC->setCurrentWidget(tsTrHT);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnShowTrCClick"), What(e));
    }
}

void TfrmMain::popTrContentsExpandClick()
{
    try {
        vtTrC->FullExpand();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("popTrContentsExpandClick"), What(e));
    }
}

void TfrmMain::popTrContentsCollapseClick()
{
    try {
        vtTrC->FullCollapse();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("popTrContentsCollapseClick"), What(e));
    }
}

namespace {

// The print dialog, then the list without its header; the focus waits elsewhere meanwhile.
void PrintTrList(TfrmMain &f, VirtualTree *list, QWidget *focusMeanwhile, const QString &routine)
{
    try {
        QPrinter &printer = Printer();
        QPrintDialog dialog(&printer, &f);
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        if (ShowModal(dialog) != QDialog::Accepted)
            return;
        if (focusMeanwhile)
            focusMeanwhile->setFocus();
        list->Print(printer, false);
        list->setFocus();
    } catch (const std::exception &e) {
        LogMessage(routine + QStringLiteral(" exception: ") + What(e));
    }
}

} // namespace

void TfrmMain::popTrContentsPrintClick()
{
    PrintTrList(*this, vtTrC, fldProjectEdit, QStringLiteral("popTrContentsPrintClick"));
}

void TfrmMain::popTrTPrintTranslationListClick()
{
    // The navigation list while the Contents tab shows, whichever view it has.
    PrintTrList(*this, pcTrContents->currentWidget() == tsTrContents ? vtTrT : vtTrP, fldTrLanguageEdit,
                QStringLiteral("popTrTPrintTranslationListClick"));
}

} // namespace qv
