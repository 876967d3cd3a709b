// The HTML Help import's page walk: each page of the new project's contents tree is opened,
// its HTML file read into both page editors, its pictures and links made the project's own,
// and saved.

#include "mainwindow/qv_Main.h"

#include "common/qv_HtmlCleanup.h"
#include "common/qv_PageImages.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "import/qv_ImportHtmlHelpPages.h"
#include "import/qv_ImportQuiet.h"
#include "mainwindow/import/qv_MainImport.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"

#include <QFileInfo>
#include <QTabWidget>

namespace qv {

void ReadInEachHtmlHelpPage(TfrmMain &f, THtmlHelpPageImport &pages)
{
    LogMessage(QStringLiteral("ReadInEachPage"));
    QString current; // the title of the page being read in
    try {
        if (!dm)
            return;
        f.pcLeft->setCurrentWidget(f.tsC);
        // Every page is new and empty before its first save: a restore point of that would
        // bring back nothing, and writing one took a folder, a file and a disk wait a page.
        struct KeepCount {
            int &count, saved;
            ~KeepCount() { count = saved; }
        } restorePoints{f.I_RESTORE_POINT_COUNT, f.I_RESTORE_POINT_COUNT};
        f.I_RESTORE_POINT_COUNT = 0;
        const TImportQuiet quiet(&f);
        const TPagePropertyControlsHold controls;
        VirtualTree &tree = *f.vtC;
        const int count = tree.TotalCount();
        PVirtualNode node = tree.GetFirst();
        for (int i = 0; i < count && node; ++i, node = tree.GetNext(node)) {
            ProcessMessages();
            tree.ClearSelection();
            tree.SetSelected(node, true);
            tree.SetFocusedNode(node);
            if (f.I_CURRENTLY_LOADED_TOPIC_ID != tree.GetNodeData<TPageNodeData>(node)->TableID)
                f.vtCFocusChanged();
            const int id = tree.GetNodeData<TPageNodeData>(node)->TableID;
            DataSet &t = dm->dsT;
            t.CheckBrowseMode();
            if (!t.Locate(QStringLiteral("ID"), id))
                continue;
            const QString cs = t.FieldByName(u"ContextString").AsString();
            const bool heading = t.FieldByName(u"PageType").AsString() == u"H";
            const QString stored = t.FieldByName(u"FileName").AsString();
            if (!stored.isEmpty()) {
                t.Edit();
                t.FieldByName(u"FileName").SetAsString(QString());
                t.Post();
            }
            QString file = pages.PageFile(stored, cs);
            current = t.FieldByName(u"Title").AsString();
            LogMessage(QStringLiteral("IMPORTING: ") + file);
            if (file.isEmpty())
                continue;
            file = pages.ResolvePageFile(file);
            if (QFileInfo::exists(file) && !pages.Contains(file)) {
                LogMessage(QStringLiteral("The page's file lies outside the source folder and is not read: ") + file);
                const QString entry = t.FieldByName(u"Title").AsString() + QStringLiteral(": ") + file;
                if (!pages.Refused.contains(entry))
                    pages.Refused << entry;
                continue;
            }
            f.mBookmarks.clear();
            const THtmlHelpPage page = pages.ReadPage(file, pages.AnchorsOfPage.value(cs));
            if (page.HasText && heading)
                f.Props.SetPageProjectProperty(22, QStringLiteral("Yes"));

            ProcessMessages();
            // A heading was loaded without text of its own, so its editor is read-only: the
            // conversion of its links and anchors below must still change it.
            struct Writable {
                RichViewEdit &ed;
                const bool readOnly = ed.isReadOnly();
                ~Writable() { ed.setReadOnly(readOnly); }
            } writable{*f.rvScroll};
            f.rvScroll->setReadOnly(false);
            if (!THtmlHelpPageImport::LoadScrollRegion(*f.rvScroll, page, file, f.kxIni ? f.kxIni->DirWinHelp : QString()))
                pages.Problems << QStringLiteral("The text of the page \"%1\" could not be read in from %2; the page is empty.")
                                      .arg(current, file);
            if (page.HasNonscroll) {
                LogMessage(QStringLiteral("IMH:   Nonscroll"));
                f.rvNonscroll->Clear();
                f.rvNonscroll->LoadRVF(page.Nonscroll);
                f.rvNonscroll->Format();
                f.rvNonscroll->SetModified(true);
            }
            f.BO_RV_MODIFIED = true;
            if (!page.Background.isEmpty()) {
                f.Props.SetPageProjectProperty(18, QStringLiteral("Yes"));
                f.Props.SetPageProjectProperty(19, QFileInfo(page.Background).fileName());
                if (!f.ImportedImageNames.isEmpty())
                    f.ImportedImageNames.first().clear();
            }
            // The pictures' pass formats the page first: a format here as well scanned the
            // whole page once more, and read it again afterwards.
            if (f.rvScroll->ItemCount() > 0)
                f.rvScroll->SetCaret(0, 0);
            // Once formatted by the pictures' pass is enough: a picture put in makes no
            // format outdated, and what is laid out waits for the walk's end anyway.
            // The page's image maps become the hotspots of its pictures; a picture put in
            // later by other means must not take a map of this page.
            S_IMPORT_HTML_FILE = file;
            f.SaveAllImportedImages2();
            S_IMPORT_HTML_FILE.clear();
            f.mBookmarks = pages.Lists.Bookmarks;
            t.Locate(QStringLiteral("ID"), id);
            f.ConvertImportedLinks(pages.BaseFolder());
            f.SaveTopicHelpText(true);
            f.SaveTopicProperties();
            ReleaseSavedPageText(id);
            for (int k = 0; k < 3; ++k)
                ProcessMessages();
        }
        // Once for the walk: handing the freed memory back after every page cost a
        // fiftieth of the import.
        ForceMemoryFreedom();
    } catch (const std::exception &e) {
        // The pages from this one on keep no text: the import must not end as finished.
        LogMessage(QStringLiteral("ReadInEachPage exception: ") + QString::fromUtf8(e.what()));
        pages.Problems << QStringLiteral("The pages from \"%1\" on were not read in: %2").arg(current, QString::fromUtf8(e.what()));
    }
}

void OpenFirstContentsPage(TfrmMain &f)
{
    f.I_CURRENTLY_LOADED_TOPIC_ID = -1;
    if (PVirtualNode first = f.vtC->GetFirst()) {
        f.ContentsTreeReady = true;
        f.vtC->ClearSelection();
        f.vtC->SetSelected(first, true);
        f.vtC->SetFocusedNode(first);
        if (f.I_CURRENTLY_LOADED_TOPIC_ID == -1)
            f.vtCFocusChanged();
    }
}

} // namespace qv
