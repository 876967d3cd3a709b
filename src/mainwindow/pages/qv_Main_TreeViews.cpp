// How the page views look: texts, icons, state images and colours of the contents tree, the
// navigation list and the popups list, their sort rules and header clicks, incremental
// search, and saving the navigation list as a comma-separated file.

#include "mainwindow/qv_Main.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_TreeViewRules.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/system/Exception.h"
#include "platform/tree/HeaderSort.h"
#include "platform/tree/VirtualTree.h"

#include "data/qv_PropertyNumbers.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include "platform/system/CheckedFile.h"

namespace qv {

namespace {


// Colours are stored as the system's BGR numbers.
QColor BgrColor(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The status-image column shows the state image of column 0 only.
void StateImage(const TPageNodeData &rec, ImageKind kind, int column, int &index, bool &handled)
{
    // The result in handled tells the caller that this was a request for the state image, so that
    // it stops before choosing an ordinary icon. For other kinds index is left as it came.
    handled = kind == ImageKind::State;
    if (handled)
        index = column == 0 ? StateImageOf(rec.SecondText) : -1;
}

} // namespace

// Gives the four views their handlers, columns, colours and menus. It is meant to run once per
// window: the menu commands are connected to lambdas, which Qt cannot recognise as duplicates, so
// a second run would make each command act twice.
void TfrmMain::ConnectTreeViews()
{
    // Contents tree. The text comes from the record, so a renamed entry shows its new title
    // without its node being rebuilt.
    vtC->OnGetText = [this](VirtualTree *t, PVirtualNode n, int, QString &text) {
        // Exceptions are caught inside the handler, so that they do not pass into the tree that
        // asked for the text.
        try {
            // Until BO_FormLoaded is set, or when a node has no record, the text stays as the tree
            // passed it in.
            if (const TPageNodeData *rec = t->GetNodeData<TPageNodeData>(n); rec && BO_FormLoaded)
                text = rec->Title;
        } catch (const std::exception &e) {
            // After a failure the cell shows nothing, and the error goes both to the message log
            // and to the log file line.
            text.clear();
            LogMessage(QStringLiteral("vtCGetText exception: ") + What(e));
            WriteLogLine(QStringLiteral("* EXCEPT vtCGetText: ") + What(e), 3);
        }
    };
    vtC->OnGetImageIndex = [this](VirtualTree *t, PVirtualNode n, ImageKind kind, int column, bool &, int &index) {
        try {
            const TPageNodeData *rec = t->GetNodeData<TPageNodeData>(n);
            if (!rec || !BO_FormLoaded)
                return;
            // A state request ends in this block. With status images switched off the index is
            // forced to -1, whatever StateImage has found; without the return, the line below
            // would overwrite it with the entry's ordinary icon.
            bool state = false;
            StateImage(*rec, kind, column, index, state);
            if (state) {
                if (!BO_SHOW_STATUS_IMAGES)
                    index = -1;
                return;
            }
            // The icon depends on the record and on whether the node is expanded, so both are
            // passed. No column is tested here, unlike in the two lists, which give an icon to
            // column 0 only.
            index = ContentsIcon(*rec, t->Expanded(n));
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("vtCGetImageIndex exception: ") + What(e));
        }
    };
    // One handler serves three views. It ignores the column, so a revised page is red across its
    // whole row; other rows keep the style the tree has prepared.
    const auto revisedRed = [](VirtualTree *t, TreeTextStyle &style, PVirtualNode n, int) {
        if (const TPageNodeData *rec = t->GetNodeData<TPageNodeData>(n); rec && rec->Revised)
            style.FontColor = Qt::red;
    };
    vtC->OnPaintText = revisedRed;
    vtNav->OnPaintText = revisedRed;
    vtP->OnPaintText = revisedRed;
    // Entries are dragged onto each other; every drag over the tree is a move.
    vtC->SetDragMode(DragMode::Automatic);
    // A drag-over handler that has been set before this point is kept; this one is only the
    // default.
    if (!vtC->OnDragOver)
        vtC->OnDragOver = [](VirtualTree *, VirtualTree *, Qt::KeyboardModifiers, DragState, const QPoint &, DropMode,
                             DragEffect &effect, bool &accept) {
            effect = DragEffect::Move;
            accept = true;
        };
    // The colour is changed just for rows excluded from some output; for the others the colour
    // passed in stands.
    vtC->OnBeforeItemErase = [](VirtualTree *t, PVirtualNode n, QColor &color) {
        if (const TPageNodeData *rec = t->GetNodeData<TPageNodeData>(n); rec && ExcludedFromAnyOutput(*rec))
            color = BgrColor(kExcludedRowColor);
    };

    // Navigation list.
    vtNav->Header.SetShowSortGlyphs(true);
    vtNav->Header.SetColumnsMovable(true);
    vtNav->Header.SetColumnsResizable(true);
    // Columns 0 and 2 are addressed by number below, so the list must already have three columns.
    // With fewer, their alignment and colours are left alone.
    if (vtNav->Header.ColumnCount() >= 3) {
        vtNav->Header.SetColumnAlignment(0, Qt::AlignRight);
        vtNav->Header.SetColumnColor(0, BgrColor(kSortColumnColor));
        vtNav->Header.SetColumnColor(2, BgrColor(16774636));
    }
    vtNav->SetGridLines(true);
    vtNav->SetIncrementalSearch(IncrementalSearchMode::All);
    vtNav->SetIncrementalSearchTimeout(2000);
    // Works as for the contents tree, but without waiting for BO_FormLoaded: a node with a record
    // gets its icon at once.
    vtNav->OnGetImageIndex = [this](VirtualTree *t, PVirtualNode n, ImageKind kind, int column, bool &, int &index) {
        try {
            const TPageNodeData *rec = t->GetNodeData<TPageNodeData>(n);
            if (!rec)
                return;
            bool state = false;
            StateImage(*rec, kind, column, index, state);
            if (state) {
                if (!BO_SHOW_STATUS_IMAGES)
                    index = -1;
                return;
            }
            index = column == 0 ? NavigationIcon(*rec) : -1;
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("vtNavGetImageIndex exception: ") + What(e));
        }
    };
    // A negative result puts a before b. A node without a record compares as equal to any other,
    // because result is zeroed before the records are tested.
    vtNav->OnCompareNodes = [this](VirtualTree *t, PVirtualNode a, PVirtualNode b, int column, int &result) {
        const TPageNodeData *x = t->GetNodeData<TPageNodeData>(a), *y = t->GetNodeData<TPageNodeData>(b);
        result = 0;
        if (!x || !y)
            return;
        if (column == 0) {
            // Column 0 compares numbers, not text, so 9 comes before 10, where a text comparison
            // would put "10" first. With BO_SORT_BY_STATUS_IMAGE the key is SecondText, the same
            // field that StateImageOf turns into the state image.
            const qint64 p = NumberOrZero(BO_SORT_BY_STATUS_IMAGE ? x->SecondText : x->HelpID);
            const qint64 q = NumberOrZero(BO_SORT_BY_STATUS_IMAGE ? y->SecondText : y->HelpID);
            // The values are compared rather than subtracted: the difference of two 64-bit numbers
            // could overflow or be cut when stored in the int result.
            result = p < q ? -1 : p > q ? 1 : 0;
        } else if (column == 1) {
            result = AnsiCompareText(x->Title, y->Title);
        } else {
            result = AnsiCompareText(x->ContextString, y->ContextString);
        }
    };
    // The last argument asks for the focused row to be scrolled back into view after the sort, and
    // also selects the name used in the log.
    vtNav->OnHeaderClick = [this](VirtualTree *t, const HeaderClickInfo &info) { HeaderClickSort(t, info, true); };
    // Compares the typed text with the row's text in the focused column. When no column has the
    // focus and the number is negative, std::max turns it into column 0. After an exception result
    // keeps the value the tree passed in.
    const auto search = [](VirtualTree *t, PVirtualNode n, const QString &typed, int &result) {
        try {
            LogMessage(QStringLiteral("IncrementalSearch=") + typed);
            result = PrefixCompareText(typed, t->Text(n, std::max(0, t->FocusedColumn())));
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("IncrementalSearch exception: ") + What(e));
        }
    };
    vtNav->OnIncrementalSearch = search;
    vtI->OnIncrementalSearch = search;

    // Popups list: title, help ID and context string, sorted by title from the start.
    vtP->Header.ClearColumns();
    // The order of these three calls fixes the column numbers: 0 title, 1 help ID, 2 context
    // string. The text, compare and image handlers below test these numbers, so a column added or
    // moved here must be followed there.
    vtP->Header.AddColumn(QStringLiteral("Popup Title"), 150, Qt::AlignLeft, BgrColor(kSortColumnColor));
    vtP->Header.AddColumn(QStringLiteral("HelpID"), 78, Qt::AlignRight);
    vtP->Header.AddColumn(QStringLiteral("Context String"), 150);
    vtP->Header.SetVisible(true);
    vtP->Header.SetShowSortGlyphs(true);
    vtP->Header.SetColumnsMovable(true);
    vtP->Header.SetColumnsResizable(true);
    vtP->SetGridLines(true);
    vtP->SetIncrementalSearch(IncrementalSearchMode::All);
    vtP->SetIncrementalSearchTimeout(2000);
    vtP->OnGetText = [this](VirtualTree *t, PVirtualNode n, int column, QString &text) {
        try {
            const TPageNodeData *rec = t->GetNodeData<TPageNodeData>(n);
            if (!rec || !BO_FormLoaded)
                return;
            // Any column other than 1 and 2 shows the title, which matches the last branch of the
            // compare handler.
            text = column == 1 ? rec->HelpID : column == 2 ? rec->ContextString : rec->Title;
        } catch (const std::exception &e) {
            text.clear();
            LogMessage(QStringLiteral("vtPGetText exception: ") + What(e));
            WriteLogLine(QStringLiteral("* EXCEPT vtPGetText: ") + What(e), 3);
        }
    };
    vtP->OnCompareNodes = [this](VirtualTree *t, PVirtualNode a, PVirtualNode b, int column, int &result) {
        result = 0;
        const TPageNodeData *x = t->GetNodeData<TPageNodeData>(a), *y = t->GetNodeData<TPageNodeData>(b);
        if (!x || !y || !BO_FormLoaded)
            return;
        if (column == 1) {
            // A value that is not a number leaves the pair as it is.
            bool okX = false, okY = false;
            // As in the navigation list, the status setting replaces the help ID by SecondText as
            // the key, although the column still shows the help ID.
            const QString &p = BO_SORT_BY_STATUS_IMAGE ? x->SecondText : x->HelpID;
            const QString &q = BO_SORT_BY_STATUS_IMAGE ? y->SecondText : y->HelpID;
            // Blanks around the number are dropped first, so " 12 " counts as 12. An empty text
            // fails the conversion and so leaves the pair equal.
            const qint64 u = p.trimmed().toLongLong(&okX), v = q.trimmed().toLongLong(&okY);
            if (!okX || !okY) {
                // When both values fail, the log names the first node's value; the second's
                // appears only if the first was a number.
                LogMessage(QStringLiteral("vtPCompareNodes exception: '") + (okX ? q : p) +
                           QStringLiteral("' is not a valid integer value"));
                return;
            }
            result = u < v ? -1 : u > v ? 1 : 0;
        } else if (column == 2) {
            result = AnsiCompareText(x->ContextString, y->ContextString);
        } else {
            result = AnsiCompareText(x->Title, y->Title);
        }
    };
    // Clicks before BO_FormLoaded are ignored, in step with the compare handler, which would call
    // all pairs equal until then. The list is not scrolled to its focused row afterwards.
    vtP->OnHeaderClick = [this](VirtualTree *t, const HeaderClickInfo &info) {
        if (BO_FormLoaded)
            HeaderClickSort(t, info, false);
    };
    // Column and direction are given before automatic sorting is switched on, so that it has its
    // sort order from the start.
    vtP->Header.SetSortColumn(0);
    vtP->Header.SetSortDirection(SortDirection::Ascending);
    vtP->SetAutoSort(true);
    vtP->OnGetImageIndex = [this](VirtualTree *t, PVirtualNode n, ImageKind kind, int column, bool &, int &index) {
        try {
            const TPageNodeData *rec = t->GetNodeData<TPageNodeData>(n);
            if (!rec || !BO_FormLoaded)
                return;
            bool state = false;
            StateImage(*rec, kind, column, index, state);
            if (state) {
                if (!BO_SHOW_STATUS_IMAGES)
                    index = -1;
                return;
            }
            index = column == 0 ? PopupIcon(*rec) : -1;
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("vtPGetImageIndex exception: ") + What(e));
        }
    };
    if (QAction *save = Action(QStringLiteral("munPopNavSaveNavigationTreeas")))
        connect(save, &QAction::triggered, this, &TfrmMain::munPopNavSaveNavigationTreeasClick);
    ConnectContentsMenu();
    LoadCustomImages();
    MakeStatusMenus();
    ConnectHoverPanel();
    for (VirtualTree *t : {vtC, vtNav, vtP, vtI})
        t->SetColor(BgrColor(16774636)); // the page views' light blue background
    // Each view's context menu, unless another part has given it one already.
    const std::pair<VirtualTree *, QMenu *> menus[] = {{vtC, popContents}, {vtNav, popNav}, {vtP, popPopup}, {vtI, popIndex}};
    for (const auto &[tree, menu] : menus) {
        if (tree && !tree->PopupMenu)
            tree->PopupMenu = menu;
        // Each command of a view's menu acts on its focused row: the right click moves the
        // focus to the row clicked first.
        if (tree)
            tree->SetRightClickSelect(true);
    }
}

// Adds the two toggles when no action of that name exists, then connects the commands. The order
// matters: bind looks actions up by name and passes over those it does not find, so toggles
// created after it would do nothing when clicked.
void TfrmMain::ConnectContentsMenu()
{
    // The two toggles have no row in the text table; their captions come from popContentsPopup.
    if (popContents) {
        for (const char *name : {"mnuPopEnableSnapShotInformation", "mnuShowStatusImages"})
            if (!Action(QLatin1String(name))) {
                // The action belongs to popContents and goes with it. Its name serves as a first
                // caption until the menu is about to open.
                auto *a = new QAction(QLatin1String(name), popContents);
                Register(a, QLatin1String(name));
                popContents->addAction(a);
            }
    }
    // The handler is connected with the window as its context, so Qt drops the connection when the
    // window is destroyed.
    const auto bind = [this](const char *name, auto handler) {
        if (QAction *a = Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, handler);
    };
    bind("popContentsExpand", [this] { popContentsExpandClick(); });
    bind("popContentsCollapse", [this] { popContentsCollapseClick(); });
    bind("popContentsEdit", [this] { popContentsEditClick(); });
    // The four print commands share PrintView; the tree passed in decides what is printed and
    // which routine name an error is logged under.
    bind("popContentsPrint", [this] { PrintView(vtC); });
    bind("mnuPrintNavigationTree", [this] { PrintView(vtNav); });
    bind("popPopupPrintPopupsList", [this] { PrintView(vtP); });
    bind("mnuPopPrintIndexTree", [this] { PrintView(vtI); });
    bind("mnuPopEnableSnapShotInformation", [this] { mnuPopEnableSnapShotInformationClick(); });
    bind("mnuShowStatusImages", [this] { mnuShowStatusImagesClick(); });
    // The captions are set afresh at each opening, since the toggles and the focused entry may
    // have changed since the last one.
    if (popContents)
        connect(popContents, &QMenu::aboutToShow, this, [this] { popContentsPopup(); });
}

void TfrmMain::popContentsPopup()
{
    // Captions follow the two toggles and the kind of the focused entry.
    const auto caption = [this](const char *item, const char *key) {
        // The present caption is handed over as the default text for the key.
        if (QAction *a = Action(QLatin1String(item)))
            a->setText(LoadStrWDef(QLatin1String(key), a->text()));
    };
    // Each caption names what a click will do, not the present state: while hints are on, it
    // offers to hide them.
    caption("mnuPopEnableSnapShotInformation",
            BO_SNAPSHOT_HINTS ? "IDS_HIDE_SNAPSHOT_INFORMATION" : "IDS_SHOW_SNAPSHOT_INFORMATION");
    caption("mnuShowStatusImages", BO_SHOW_STATUS_IMAGES ? "IDS_HIDE_STATUS_IMAGES" : "IDS_SHOW_STATUS_IMAGES");
    // Page kind 0 is a heading, any other kind an entry. With no record under the focus the
    // caption stays as it was at the last opening.
    if (const TPageNodeData *rec = vtC->GetNodeData<TPageNodeData>(vtC->FocusedNode()))
        caption("mnuPopDeletethisContentsentry", rec->PageKind != 0 ? "IDS_DELETE_CONTENTS_ENTRY" : "IDS_DELETE_HEADING");
}

// Flips the snapshot hints and keeps the choice in the ini file. Without an ini file the switch
// still works, but is not stored.
void TfrmMain::mnuPopEnableSnapShotInformationClick()
{
    const QString iniFile = kxIni ? kxIni->IniFile : QString();
    // The flag is flipped only after this write, so the value is the opposite of the current flag:
    // hints that are on are stored as 0.
    if (!iniFile.isEmpty())
        WriteIniInteger(iniFile, QStringLiteral("IDE"), QStringLiteral("EnableTopicHints"), BO_SNAPSHOT_HINTS ? 0 : 1);
    BO_SNAPSHOT_HINTS = !BO_SNAPSHOT_HINTS;
    // A hint panel that is still showing is taken away at once when the hints go off.
    if (!BO_SNAPSHOT_HINTS)
        HideHintPanel();
}

// This choice is kept as a property of the project, while the snapshot toggle goes to the ini
// file. The flag is not assigned here: the opposite of its value is stored as Yes or No, and
// LoadStatusImages runs after that.
void TfrmMain::mnuShowStatusImagesClick()
{
    SetProjectProperty(pp::ShowStatusImages, BO_SHOW_STATUS_IMAGES ? QStringLiteral("No") : QStringLiteral("Yes"));
    LoadStatusImages();
}

void TfrmMain::popContentsExpandClick() { vtC->FullExpand(); }
void TfrmMain::popContentsCollapseClick() { vtC->FullCollapse(); }
void TfrmMain::popContentsEditClick() { EditContentsTitle(); }

// Returns true once the tree has been printed, and false when the dialog is cancelled or an
// exception is logged. The tree must not be null, as both the printing and the error path use it.
bool TfrmMain::PrintView(VirtualTree *tree)
{
    // Maps a tree's object name to the routine named in the log; a tree with another name is
    // logged as "Print".
    static const QHash<QString, QString> routine = {
        {QStringLiteral("vtC"), QStringLiteral("popContentsPrintClick")},
        {QStringLiteral("vtNav"), QStringLiteral("mnuPrintNavigationTreeClick")},
        {QStringLiteral("vtP"), QStringLiteral("popPopupsPrintClick")},
        {QStringLiteral("vtI"), QStringLiteral("PrintIndexTree1Click")}};
    try {
        // The dialog works on this same printer object, so what the user chooses there is in force
        // for the Print call.
        QPrinter &printer = Printer();
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        if (ShowModal(dialog) != QDialog::Accepted)
            return false;
        tree->Print(printer, false);
        // The navigation list hands the focus back to the contents tree.
        (tree == vtNav ? vtC : tree)->setFocus();
        return true;
    } catch (const std::exception &e) {
        LogMessage(routine.value(tree->objectName(), QStringLiteral("Print")) + QStringLiteral(" exception: ") + What(e));
        return false;
    }
}

// Sorts on a left click on a column; other buttons, and clicks with a negative column, do nothing.
// The flag scrollToFocused also picks the log name, true standing for vtNav and false for vtP.
void TfrmMain::HeaderClickSort(VirtualTree *tree, const HeaderClickInfo &info, bool scrollToFocused)
{
    try {
        if (info.Button != Qt::LeftButton || info.Column < 0)
            return;
        SortByHeaderClick(*tree, info.Column, BgrColor(kSortColumnColor));
        // Sorting moves the rows, so the focused one may have left the visible part.
        if (scrollToFocused && tree->FocusedNode())
            tree->ScrollIntoView(tree->FocusedNode());
    } catch (const std::exception &e) {
        LogMessage((scrollToFocused ? QStringLiteral("vtNavHeaderClick exception: ") : QStringLiteral("vtPHeaderClick exception: ")) +
                   What(e));
    }
}

// Builds the whole text in memory, following the tree from first to last node, so the lines come
// in the list's current order. Nodes without a record give no line. A record with help ID 10,
// title Intro and context string Start gives 10,Intro,Start.
QString TfrmMain::NavigationCsv()
{
    // Titles may hold commas, quotes and line breaks: such fields are quoted so that every
    // line keeps its three columns.
    QString out = QStringLiteral("HelpID,Title,ContextString\r\n");
    for (PVirtualNode n = vtNav->GetFirst(); n; n = vtNav->GetNext(n))
        if (const TPageNodeData *rec = vtNav->GetNodeData<TPageNodeData>(n))
            out += CsvQuote(rec->HelpID) + QLatin1Char(',') + CsvQuote(rec->Title) + QLatin1Char(',') +
                   CsvQuote(rec->ContextString) + QStringLiteral("\r\n");
    return out;
}

// Asks for a file name, remembers its folder for this project and writes the list there.
// Cancelling leaves both the ini file and the disk untouched; errors are logged and not passed on.
void TfrmMain::munPopNavSaveNavigationTreeasClick()
{
    try {
        const QString section = fldProject;
        const QString iniFile = kxIni ? kxIni->IniFile : QString();
        FileDialogOptions options;
        options.filter = QStringLiteral("CSV|*.csv");
        options.fileName = LoadStrWDef(QStringLiteral("IDS_CONTENTS"), QStringLiteral("Contents")) + QStringLiteral(".csv");
        options.defaultExt = QStringLiteral("csv");
        // The dialog starts in the folder last used for this project, or else in Reports below the
        // project's data path.
        options.initialDir = ReadIniString(iniFile, section, QStringLiteral("SaveContentsListToFolder"),
                                           (kxIni ? kxIni->CurrentProjectDataPath : QString()) + QStringLiteral("Reports"));
        options.parent = this;
        QString file;
        if (!GetSaveFileName(options, file))
            return;
        // Looks for a dot in the file name alone, so a dot in a folder's name does not count:
        // "list" becomes "list.csv", while "list.txt" stays.
        if (!QFileInfo(file).fileName().contains(QLatin1Char('.')))
            file += QStringLiteral(".csv");
        // Stored before the file is written, so the folder is remembered even if writing fails.
        WriteIniString(iniFile, section, QStringLiteral("SaveContentsListToFolder"),
                       QFileInfo(file).absolutePath() + QLatin1Char('/'));
        BusyCursor busy;
        CheckedFile out(file);
        const QByteArray bytes = NavigationCsv().toUtf8();
        // The steps run from left to right and stop at the first failure. The count is compared in
        // bytes of the UTF-8 text, which can exceed the number of characters, and commit is
        // reached only after a complete write.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw Exception(QStringLiteral("Cannot write ") + file + QStringLiteral(": ") + out.errorString());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("munPopNavSaveNavigationTreeasClick exception: ") + What(e));
    }
}

} // namespace qv
