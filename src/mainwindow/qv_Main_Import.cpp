// The import commands, adding pages of registered projects, the HTML importers' way of
// adding a topic per imported file, and the refresh of referenced pages.

#include "mainwindow/qv_Main.h"

#include "common/qv_HtmlCleanup.h"
#include "common/qv_PageImages.h"
#include "common/qv_RichTextHelpers.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "import/qv_ImportHtmlFiles.h"
#include "mainwindow/import/qv_MainImport.h"
#include "host/qv_MainHost.h"
#include "mainwindow/qv_CommandForms.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <sqlite3.h>

#include <optional>

namespace qv {

namespace {

QString ImportIniFile() { return kxIni ? kxIni->IniFile : QString(); }

// The ends of the commands that open a wizard while BO_IMPORTING is set.
struct TImporting {
    explicit TImporting(bool &flag) : m_flag(flag) { m_flag = true; }
    ~TImporting() { m_flag = false; }
    bool &m_flag;
};

// Whether a topic or a popup has the context string, compared as the columns compare: one
// statement for both tables instead of a data set of each table's matching rows opened for
// every name tried.
bool ContextStringTaken(Connection &db, const QString &cs)
{
    sqlite3_stmt *st = nullptr;
    const char *sql = "SELECT EXISTS (SELECT 1 FROM Topics WHERE ContextString = ?1) "
                      "OR EXISTS (SELECT 1 FROM Popups WHERE ContextString = ?1)";
    const QByteArray value = cs.toUtf8();
    int rc = sqlite3_prepare_v2(db.Handle(), sql, -1, &st, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(st, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    const bool taken = rc == SQLITE_ROW && sqlite3_column_int(st, 0) != 0;
    const QString error = rc == SQLITE_ROW ? QString() : QString::fromUtf8(sqlite3_errmsg(db.Handle()));
    sqlite3_finalize(st);
    if (!error.isNull())
        throw Exception(error);
    return taken;
}

} // namespace

// The four imports build a new project (the WinHelp and HTML Help ones always) or reload the
// open one's pages afterwards: a page that could not be saved first would lose its edits, so
// they stop after Save All's box.
void TfrmMain::mnuImportWinHelpClick()
{
    try {
        if (!SavedBeforeClosing())
            return;
        {
            TImporting importing(BO_IMPORTING);
            auto form = CreateCommandForm(QStringLiteral("TfrmImportWinHelp"), this);
            ShowModal(*form);
        }
        TrimWorkingSet();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuImportWinHelpClick exception: ") + What(e));
        LogMessage(QStringLiteral("* EXCEPT mnuImportWinHelpClick: ") + What(e));
    }
}

void TfrmMain::mnuImportCHMHtmlHelpProjectClick()
{
    try {
        if (!SavedBeforeClosing())
            return;
        // The pictures the wizard's image requests meet, paired by the page's image save.
        ImportedImageNames.clear();
        {
            TImporting importing(BO_IMPORTING);
            auto form = CreateCommandForm(QStringLiteral("TfrmImportHtmlHelp"), this);
            ShowModal(*form);
        }
        ImportedImageNames.clear();
        // The decompiled files are kept only for the program's own developers.
        if (!QFileInfo::exists(ProgramDir + QStringLiteral("/Quorvane.dpr")))
            DeleteFolder(ProjectsFolder + QStringLiteral("~decompiled001"));
        TrimWorkingSet();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuImportCHMHtmlHelpProjectClick exception: ") + What(e));
    }
}

void TfrmMain::mnuImportHtmlFilesClick()
{
    try {
        if (!SavedBeforeClosing())
            return;
        const QString start = ReadIniString(ImportIniFile(), QStringLiteral("LastUsed"),
                                            QStringLiteral("LastVisitedHtmlFilesImportFolder"),
                                            kxIni ? kxIni->DirHtmlHelp : QString());
        ImportList2.clear();
        auto form = CreateCommandForm(QStringLiteral("TfrmImportHtmlFiles"), this);
        if (QFileInfo(start).isDir())
            form->setProperty("StartFolder", start);
        {
            TImporting importing(BO_IMPORTING);
            ShowModal(*form);
            // The wizard tells the folder it showed last through the same property.
            const QString shown = form->property("StartFolder").toString();
            if (!shown.isEmpty())
                WriteIniString(ImportIniFile(), QStringLiteral("LastUsed"), QStringLiteral("LastVisitedHtmlFilesImportFolder"), shown);
            pcMain->setCurrentWidget(tsContentsTopics);
            ShowPageListLayout(tsC);
            I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
            if (vtC->FocusedNode())
                vtCFocusChanged();
        }
        ImportList2.clear();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuImportHtmlFilesClick exception: ") + What(e));
    }
}

void TfrmMain::mnuImportMSOfficeDocumentsClick()
{
    try {
        if (!SavedBeforeClosing())
            return;
        {
            TImporting importing(BO_IMPORTING);
            auto form = CreateCommandForm(QStringLiteral("TfrmImportWord"), this);
            ShowModal(*form);
        }
        TrimWorkingSet();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("frmImportWord exception: ") + What(e));
        LogMessage(QStringLiteral("* EXCEPT frmImportWord: ") + What(e));
    }
}

void TfrmMain::mnuImportPagesfromotherProjectsClick()
{
    try {
        auto form = CreateCommandForm(QStringLiteral("TfrmImportPages"), this);
        ShowModal(*form);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuImportPagesfromotherProjectsClick exception: ") + What(e));
    }
}

void TfrmMain::mnuHMFilesClick()
{
    try {
        auto form = CreateCommandForm(QStringLiteral("TfrmImportList"), this);
        ShowModal(*form);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuHMFilesClick exception: ") + What(e));
    }
}

void TfrmMain::mnuProjectRegisterClick()
{
    try {
        auto form = CreateCommandForm(QStringLiteral("TfrmProjectRegister"), this);
        ShowModal(*form);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuProjectRegisterClick exception: ") + What(e));
    }
}

void TfrmMain::mnuPopAddaTopicfromanotherProjectClick()
{
    try {
        btnSaveProjectClick();
        auto form = CreateCommandForm(QStringLiteral("TfrmAddReferencedPage"), this);
        form->setProperty("ParentTableID", TableIDOf(vtC, vtC->FocusedNode()));
        // Topics only from the Contents tab of the contents view; popups from anywhere else.
        const bool popups = !(pcMain->currentWidget() == tsContentsTopics && pcLeft->currentWidget() == tsC);
        if (!popups && pcRtf && tsRvEdit && pcRtf->currentWidget() != tsRvEdit)
            pcRtf->setCurrentWidget(tsRvEdit);
        form->setProperty("AddPopups", popups);
        ShowModal(*form);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopAddaTopicfromanotherProjectClick exception: ") + What(e));
        LogMessage(QStringLiteral("* EXCEPT mnuPopAddaTopicfromanotherProjectClick: ") + What(e));
    }
}

// ---- adding imported files ----

void TfrmMain::ImportHtmlFile(bool add, const QString &fileName, const QString &title)
{
    try {
        LogMessage(QStringLiteral("ImportHtmlFile: ") + fileName + QStringLiteral(", ") + title);
        LogMessage(QStringLiteral("  TfrmMain.ImportHtmlFile: ") + fileName + QStringLiteral(", ") + title);
        pcMain->setCurrentWidget(tsContentsTopics);
        if (!add || !dm || !dm->db.Connected())
            return;
        ShowPageListLayout(tsC);

        // 2. The sequence after the last top-level entry.
        int sequence = 0;
        if (VirtualNode *last = vtC->GetLastChild(nullptr)) {
            const QVariant s = dm->dsT.Lookup(QStringLiteral("ID"), TableIDOf(vtC, last), QStringLiteral("Sequence"));
            sequence = s.isValid() && !s.isNull() ? s.toInt() : 0;
        }

        // 3. A context string no topic and no popup has.
        LogMessage(QStringLiteral("    Getting Context String"));
        // The name less its extension, as the links to the file are made ("dist.readme.html"
        // gives "dist.readme"): the links land on the page.
        const QString name = QFileInfo(fileName).fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        QString base = dot < 0 ? name : name.left(dot);
        base.replace(QLatin1Char(' '), QLatin1Char('_'));
        // "index" stays free for the web site's home page, which a page of that name would
        // overwrite (generators name their first page index.html).
        auto taken = [&](const QString &cs) {
            return cs.compare(QLatin1String("index"), Qt::CaseInsensitive) == 0 || ContextStringTaken(dm->db, cs);
        };
        QString cs = base;
        for (int n = 1; taken(cs); ++n)
            cs = base + QString::number(n);
        LogMessage(QStringLiteral("    stCS=") + cs);
        ImportList2 << name + QLatin1Char('=') + cs;

        // 4. The row.
        LogMessage(QStringLiteral("    Adding Node"));
        LogMessage(QStringLiteral("    Adding Record"));
        const qint64 helpId = dm->GetNextHelpID();
        DataSet &t = dm->dsT;
        t.CheckBrowseMode();
        t.Append();
        t.FieldByName(u"ImageIndex").SetAsInteger(9);
        t.FieldByName(u"PageType").SetAsString(QStringLiteral("T"));
        t.FieldByName(u"HelpID").SetAsInt64(helpId);
        t.FieldByName(u"ParentID").SetAsInteger(0);
        t.FieldByName(u"Sequence").SetAsInteger(sequence + 1);
        t.FieldByName(u"ContextString").SetAsString(cs);
        t.FieldByName(u"Title").SetAsString(title);
        t.FieldByName(u"BrowseID").SetAsInt64(helpId);
        t.Post();
        LogMessage(QStringLiteral("    Posting"));
        const int id = t.FieldByName(u"ID").AsInteger();

        // 5. The node.
        LogMessage(QStringLiteral("    Setting Node Data"));
        vtC->BeginUpdate();
        VirtualNode *node = vtC->AddChild(nullptr);
        auto fill = [&](TPageNodeData *d) {
            if (!d)
                return;
            d->Title = title;
            d->HelpID = QString::number(helpId);
            d->ContextString = cs;
            d->TableID = id;
            d->ImageIndex = 9;
            d->PageKind = 1;
        };
        fill(vtC->GetNodeData<TPageNodeData>(node));
        LogMessage(QStringLiteral("dm.dsT.FieldByName(ID).AsInteger=") + QString::number(id));
        vtC->EndUpdate();
        vtC->ClearSelection();
        vtC->SetSelected(node, true);
        vtC->SetFocusedNode(node);
        vtC->ScrollIntoView(node);

        // 6. The navigation list, when it has been filled.
        if (vtNav && vtNav->TotalCount() > 0) {
            try {
                LogMessage(QStringLiteral("    Addin Nav Node"));
                VirtualNode *nav = vtNav->AddChild(nullptr);
                fill(vtNav->GetNodeData<TPageNodeData>(nav));
                LogMessage(QStringLiteral("    NavNode=") + QString::number(helpId) + QStringLiteral(" - ") + cs);
                vtNav->ClearSelection();
                vtNav->SetSelected(nav, true);
                vtNav->SetFocusedNode(nav);
                vtNav->ScrollIntoView(nav);
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("add contents - adding Nav Node exception: ") + What(e));
            }
        }

        // 7. The page's keyword.
        try {
            LogMessage(QStringLiteral("    Update the KeysTopics"));
            DataSet &kt = dm->dsKT;
            kt.CheckBrowseMode();
            kt.Append();
            kt.FieldByName(u"Keyword").SetAsString(title);
            kt.FieldByName(u"ContextString").SetAsString(cs);
            kt.FieldByName(u"Title").SetAsString(title);
            kt.Post();
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("Error ImportHtmlFile: Update the KeysTopics exception: ") + What(e));
            SiMain().LogError(QStringLiteral("ImportHtmlFile: Update the KeysTopics exception: ") + What(e));
        }

        // 8. The index entry, unless the keyword is there already.
        if (!LocateW(QStringLiteral("Keys"), QStringLiteral("Keyword"), title)) {
            LogMessage(QStringLiteral("    Adding Index entry"));
            DataSet &k = dm->dsK;
            k.CheckBrowseMode();
            k.Append();
            k.FieldByName(u"ParentID").SetAsInteger(0);
            k.FieldByName(u"Sequence").SetAsInteger(0);
            k.FieldByName(u"Keyword").SetAsString(title);
            k.Post();
            if (vtI) {
                VirtualNode *key = vtI->AddChild(nullptr);
                if (auto *d = vtI->GetNodeData<TPageNodeData>(key)) {
                    d->SecondText = title;
                    d->TableID = k.FieldByName(u"ID").AsInteger();
                }
            }
            SetProjectProperty(pp::IndexChanged, QStringLiteral("Yes"));
        }
        LogMessage(QStringLiteral("  TfrmMain.ImportHtmlFile: END"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ImportHtmlFile exception: ") + What(e));
    }
}

// ---- the HTML files import ----

namespace {

// Twice: an empty text item that starts the first paragraph goes while more items follow.
void RemoveEmptyFirstLines(RichViewEdit &editor)
{
    for (int pass = 0; pass < 2; ++pass) {
        try {
            // The items as last read tell whether there is a line to remove; only then is the
            // document read again and loaded without it.
            if (editor.ItemCount() <= 1)
                return;
            const RVItem &head = editor.GetItem(0);
            if (!head.ParaStart || !head.IsText() || !head.Text.isEmpty())
                return;
            RVDocument doc = editor.GetDocument();
            if (doc.ItemCount() <= 1)
                return;
            const RVItem &first = doc.Items().front();
            if (!first.ParaStart || !first.IsText() || !first.Text.isEmpty())
                return;
            doc.DeleteItems(0, 1);
            editor.LoadDocument(doc);
            editor.Format();
        } catch (const std::exception &) {
            return; // the page keeps its line
        }
    }
}

// The selected first paragraph goes, with the empty line its text would leave, in one load of
// the rest: deleting the text and then removing that line read and loaded the page a second
// time. Only where that is the same page: the selection is the whole first paragraph of the
// page itself, nothing in it is protected, and what follows is a paragraph that is not an
// empty line (one more of those would go too). False leaves the editor as it was.
bool DropSelectedFirstParagraph(RichViewEdit &editor)
{
    if (editor.isReadOnly() || &editor.InnermostEditor() != static_cast<RVEditorBase *>(&editor))
        return false;
    int si, so, ei, eo;
    editor.GetSelectionBounds(si, so, ei, eo, true);
    if (si != 0 || ei < 0 || ei + 1 >= editor.ItemCount() || so != editor.GetOffsBeforeItem(0) ||
        eo != editor.GetOffsAfterItem(ei))
        return false;
    const RVStyle &sheet = editor.Style();
    const auto isProtected = [&](int styleNo) {
        return sheet.TextStyles.IsValid(styleNo) && sheet.TextStyles[styleNo].Protection != 0;
    };
    for (int i = 0; i <= ei; ++i) {
        const RVItem &item = editor.GetItem(i);
        if (item.StyleNo == rvsTable)
            return false;
        if (item.IsText() ? isProtected(item.StyleNo)
                          : (item.StyleNo == rvsTab ? isProtected(item.ExtraInt.value(0, 0))
                                                    : item.ExtraInt.value(rvepDeleteProtect, 0) != 0))
            return false;
    }
    const RVItem &next = editor.GetItem(ei + 1);
    if (!next.ParaStart || (next.IsText() && next.Text.isEmpty()))
        return false;
    RVDocument doc = editor.GetDocument();
    doc.DeleteItems(0, ei + 1);
    editor.LoadDocument(doc);
    editor.Format();
    return true;
}

class TMainImportHtmlFilesHost : public TImportHtmlFilesHost {
public:
    explicit TMainImportHtmlFilesHost(TfrmMain &window) : m(window) {}
    TMainHost &Main() override { return m.Host(); }
    bool CreateBasicProject(const TNewProjectRequest &request) override { return qv::CreateBasicProject(m, request); }
    QStringList &ImportedImages() override { return m.ImportedImageNames; }
    void AddImportedPage(const THtmlFilePage &page) override { ImportHtmlFilePage(m, page); }
    void SaveCurrentPage() override
    {
        if (m.I_CURRENTLY_LOADED_TOPIC_ID > 0 && dm && dm->dsT.Locate(QStringLiteral("ID"), m.I_CURRENTLY_LOADED_TOPIC_ID)) {
            m.SaveTopicHelpText(true);
            m.SaveTopicProperties();
            ReleaseSavedPageText(m.I_CURRENTLY_LOADED_TOPIC_ID);
        }
    }
    void FinishImport() override
    {
        // Links made to index.html go to the page it became, while no page is named "index".
        if (dm && !ContextStringTaken(dm->db, QStringLiteral("index")))
            for (const QString &entry : std::as_const(m.ImportList2)) {
                const QString name = entry.section(QLatin1Char('='), 0, 0), cs = entry.section(QLatin1Char('='), 1);
                const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                const QString stem = dot < 0 ? name : name.left(dot);
                if (stem.compare(QLatin1String("index"), Qt::CaseInsensitive) == 0)
                    dm->db.Execute(QStringLiteral("UPDATE Links SET LinkToCS = :CS WHERE LinkType = 'T' AND LinkToCS = :STEM"),
                                   {{QStringLiteral("CS"), cs}, {QStringLiteral("STEM"), stem}});
            }
        // The pages came in one node at a time, not through a reload of the tree: the tab
        // counts them now.
        m.pcLeft->setTabText(m.pcLeft->indexOf(m.tsC), LoadStrWDef(QStringLiteral("IDS_CONTENTS"), QStringLiteral("Contents")) +
                                                           QStringLiteral(" (") + QString::number(m.vtC->TotalCount()) +
                                                           QLatin1Char(')'));
        m.btnSaveProjectClick();
        m.I_CURRENTLY_LOADED_TOPIC_ID = -1;
        if (m.vtC->FocusedNode())
            m.vtCFocusChanged();
    }
    void NewPagesOnly(bool on) override
    {
        if (on == m_held)
            return;
        if (on) {
            m_restorePoints = std::exchange(m.I_RESTORE_POINT_COUNT, 0);
            m_controls.emplace();
            // The contents view takes the new rows once, when the walk ends: each page's own
            // update reset the view and laid out every row again (n² rows for n pages).
            m.vtC->BeginUpdate();
            // The status line is laid out once, when the walk ends: a page in Unicode shows
            // its label, the next page's load hides it, and each showing laid out the window.
            if (QLayout *line = m.barStatus ? m.barStatus->layout() : nullptr) {
                line->setEnabled(false);
                m_statusLine = line;
            }
        } else {
            m.I_RESTORE_POINT_COUNT = m_restorePoints;
            m_controls.reset();
            if (m_statusLine) {
                m_statusLine->setEnabled(true);
                m_statusLine->invalidate();
                m_statusLine->activate();
            }
            m.vtC->EndUpdate();
            if (PVirtualNode node = m.vtC->FocusedNode())
                m.vtC->ScrollIntoView(node);
        }
        m_held = on;
    }

private:
    TfrmMain &m;
    bool m_held = false;
    int m_restorePoints = 0;
    std::optional<TPagePropertyControlsHold> m_controls;
    QPointer<QLayout> m_statusLine;
};

// The wizard owns its host, so that it lives exactly as long as the wizard.
class TMainImportHtmlFiles : public TfrmImportHtmlFiles {
public:
    TMainImportHtmlFiles(std::unique_ptr<TImportHtmlFilesHost> host, QWidget *parent)
        : TfrmImportHtmlFiles(*host, parent), m_host(std::move(host))
    {
    }

private:
    std::unique_ptr<TImportHtmlFilesHost> m_host;
};

} // namespace

std::unique_ptr<TImportHtmlFilesHost> MakeImportHtmlFilesHost(TfrmMain &window)
{
    return std::make_unique<TMainImportHtmlFilesHost>(window);
}

void RegisterImportHtmlFilesForm(TfrmMain &window)
{
    TfrmMain *w = &window;
    RegisterCommandForm(QStringLiteral("TfrmImportHtmlFiles"), [w](QWidget *parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<TMainImportHtmlFiles>(MakeImportHtmlFilesHost(*w), parent);
    });
}

void ImportHtmlFilePage(TfrmMain &f, const THtmlFilePage &page)
{
    f.ImportHtmlFile(true, page.FileName, page.Title);
    ProcessMessages();
    if (!dm)
        return;
    const int id = f.TableIDOf(f.vtC, f.vtC->FocusedNode());
    RichViewEdit &scroll = *f.rvScroll, &nonscroll = *f.rvNonscroll;
    scroll.Clear();
    // Formatted by the pictures' pass below: a freshly loaded page holds no outdated format.
    scroll.LoadRVF(page.Scroll);
    RemoveEmptyFirstLines(scroll);

    LogMessage(QStringLiteral("IMH:   Adjusting [$#ALC]"));
    AdjustImportedAlignment(scroll, QStringLiteral("[$#ALC]"));
    AdjustImportedAlignment(scroll, QStringLiteral("[$#ALR]"));
    scroll.SetModified(true);
    if (page.UseNonscroll) {
        LogMessage(QStringLiteral("IMH:   Nonscroll"));
        nonscroll.Clear();
        nonscroll.LoadRVF(page.Nonscroll);
        nonscroll.Format();
        nonscroll.SetModified(true);
    }
    f.BO_RV_MODIFIED = true;
    f.LoadMasterStylesForCurrentPage();
    if (scroll.Style().TextStyles.IsValid(0) && scroll.Style().TextStyles[0].Unicode)
        f.mnuConvertToUnicodeClick();

    if (page.HasBackground) {
        LogMessage(QStringLiteral("IMH:   Override Back Image"));
        f.Props.SetPageProjectProperty(18, QStringLiteral("Yes"));
        f.Props.SetPageProjectProperty(19, QFileInfo(page.Background).fileName());
        // That picture is the page's background, not one of its text.
        if (page.BackgroundEntry >= 0 && page.BackgroundEntry < f.ImportedImageNames.size())
            f.ImportedImageNames[page.BackgroundEntry].clear();
    }

    // The pictures' pass formats the page first (formatting here as well scanned the whole
    // page once more, and read it again afterwards).
    LogMessage(QStringLiteral("IMH:   Scanning for Images"));
    MoveCursorToBOF(scroll);
    ProcessMessages();
    LogMessage(QStringLiteral("IMH:   SaveAllImportedImages2"));
    // Once formatted by the pictures' pass is enough: a picture put in makes no format
    // outdated, and what is laid out waits for the walk's end anyway.
    // The page's image maps become the hotspots of its pictures; a picture put in later by
    // other means must not take a map of this page.
    S_IMPORT_HTML_FILE = QDir(page.Folder).filePath(page.FileName);
    f.SaveAllImportedImages2();
    S_IMPORT_HTML_FILE.clear();
    MoveCursorToBOF(scroll);

    LogMessage(QStringLiteral("IMH:   Converting Links"));
    f.mBookmarks = page.Bookmarks;
    dm->dsT.CheckBrowseMode();
    dm->dsT.Locate(QStringLiteral("ID"), id);
    f.ConvertImportedLinks(page.Folder);
    ProcessMessages();

    // The first paragraph of a page without a header of its own becomes its header.
    if (page.UseNonscroll && page.NonscrollEmpty && scroll.ItemCount() > 1) {
        MoveCursorToBOF(scroll);
        SelectCurrentParagraph(scroll);
        if (!scroll.GetSelText().trimmed().isEmpty()) {
            const QByteArray first = scroll.SaveRVF(true);
            nonscroll.Clear();
            nonscroll.LoadRVF(first);
            nonscroll.Format();
            nonscroll.SetModified(true);
            if (!DropSelectedFirstParagraph(scroll)) {
                scroll.DeleteSelection();
                scroll.Format();
                RemoveEmptyFirstLines(scroll);
            }
            scroll.SetModified(true);
        }
    }
    if (dm->dsT.Locate(QStringLiteral("ID"), id))
        f.SaveTopicProperties();
}

// ---- referenced pages ----

namespace {

const char *const kTopicFields[] = {
    "PageType",     "Title",       "SearchKeys",  "HLPContentsJump",  "CHMContentsJump", "MarkAsNew",
    "Filter",       "Level",       "MergeFile",   "ModifiedDateTime", "Completed",       "PrimaryEditor",
    "ExternalOnly", "BrowseName",  "Version",     "CompileFor",       "Revised",         "UserFlag",
    "UserField",    "RtfNeedsWriting", "HtmlNeedsWriting", "Html",    "HtmlNonscroll",   "HtmlPrepared",
    "Bookmarks",    "RV",          "RVNonscroll", "BuildTags",        "StatusIndex"};
const char *const kPopupFields[] = {
    "Title",          "HLPContentsJump", "CHMContentsJump", "MarkAsNew", "Filter",     "Level",
    "MergeFile",      "ModifiedDateTime", "Completed",      "PrimaryEditor", "ExternalOnly", "Version",
    "CompileFor",     "Revised",         "UserFlag",        "UserField", "RtfNeedsWriting", "HtmlNeedsWriting",
    "Html",           "HtmlNonscroll",   "HtmlPrepared",    "Bookmarks", "RV",         "BuildTags",
    "StatusIndex"};

// Refreshes the referenced rows of one table; false when a post failed (the refresh stops).
template <size_t N>
bool RefreshReferenced(Tdm &dm, const char *table, bool topics, const char *const (&fields)[N], int found)
{
    DataSet &x = dm.dsX;
    x.Close();
    x.SetConnection(&dm.db);
    x.SetCommandText(QStringLiteral("select * from %1 where ReferencedProject > 0").arg(QLatin1String(table)));
    x.Open();
    // One transaction for the table: a post each would wait for the disk once per page. The
    // rows refreshed before a failed post are kept, as they would be without it.
    const bool own = !dm.db.InTransaction();
    if (own)
        dm.db.BeginTrans();
    const auto commit = [&dm, own] {
        if (own && dm.db.InTransaction())
            dm.db.CommitTrans();
    };
    for (x.First(); !x.Eof(); x.Next()) {
        DataSet *source = dm2 ? dm2->GetReferencedDataSet(x.FieldByName(u"ReferencedProject").AsInteger(), topics) : nullptr;
        if (!source || !source->Active())
            continue;
        const bool exists = source->Locate(QStringLiteral("ID"), x.FieldByName(u"ReferencedID").AsInteger());
        try {
            x.Edit();
            if (exists)
                for (const char *name : fields) {
                    Field *to = x.FindField(QLatin1String(name));
                    Field *from = source->FindField(QLatin1String(name));
                    if (to && from)
                        to->SetValue(from->Value());
                }
            // A page whose source is gone keeps its text and only shows that it is orphaned.
            x.FieldByName(u"ImageIndex").SetAsInteger(exists ? found : 58);
            x.Post();
        } catch (const std::exception &e) {
            if (x.State() != DataSetState::Browse)
                x.Cancel();
            LogMessage(QStringLiteral("InitialiseReferencedProjects Posting TOPICS exception. Probably being edited in a "
                                      "multi-user environment: ") +
                       What(e));
            x.Close();
            commit();
            return false;
        }
    }
    x.Close();
    commit();
    return true;
}

} // namespace

void TfrmMain::InitialiseReferencedProjects()
{
    try {
        SiMain().EnterMethod(QStringLiteral("InitialiseReferencedProjects"));
        if (!dm || !dm->db.Connected() || !dm2) {
            SiMain().LeaveMethod(QStringLiteral("InitialiseReferencedProjects"));
            return;
        }
        dm2->OpenReferencedProjects();
        const int refresh = ReadIniString(ImportIniFile(), QStringLiteral("Preferences"),
                                          QStringLiteral("RefreshReferencedPagesWhenProjectOpens"), QStringLiteral("1"))
                                .toInt();
        if (refresh == 0) {
            SiMain().LeaveMethod(QStringLiteral("InitialiseReferencedProjects"));
            return;
        }
        BusyCursor busy;
        LogMessage(QStringLiteral("  Topics"));
        if (!RefreshReferenced(*dm, "Topics", true, kTopicFields, 55))
            return;
        LogMessage(QStringLiteral("  Popups"));
        if (!RefreshReferenced(*dm, "Popups", false, kPopupFields, 56))
            return;
        LogMessage(QStringLiteral("  Register Table"));
        DataSet &r = dm->dsX2;
        r.Close();
        r.SetConnection(&dm->db);
        r.SetCommandText(QStringLiteral("select * from ProjectRegister"));
        r.Open();
        auto count = [this](const char *sql, int id) {
            DataSet &c = dm->dsX3;
            c.Close();
            c.SetConnection(&dm->db);
            c.SetCommandText(QLatin1String(sql));
            c.ParamByName(QStringLiteral("R")).SetValue(id);
            c.Open();
            const int n = c.Fields(0).AsInteger();
            c.Close();
            return n;
        };
        for (r.First(); !r.Eof(); r.Next()) {
            const int id = r.FieldByName(u"ID").AsInteger();
            r.Edit();
            r.FieldByName(u"UsedTopics").SetAsInteger(count("select count(*) from Topics where ReferencedProject = :R", id));
            r.FieldByName(u"UsedPopups").SetAsInteger(count("select count(*) from Popups where ReferencedProject = :R", id));
            r.Post();
        }
        r.Close();
        SiMain().LeaveMethod(QStringLiteral("InitialiseReferencedProjects"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("InitialiseReferencedProjects exception: ") + What(e));
        LogMessage(QStringLiteral("* EXCEPT InitialiseReferencedProjects: ") + What(e));
    }
}

} // namespace qv
