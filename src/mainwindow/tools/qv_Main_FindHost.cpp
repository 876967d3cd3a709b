// The find window's view of the main window: which tree and handler the tabs shown stand for,
// loading pages through those handlers, Save All and the page-modified flags.

#include "mainwindow/qv_Main.h"
#include "mainwindow/tools/qv_Main_ToolsHosts.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_PropertyStore.h"
#include "data/qv_dm.h"
#include "editor/qv_MasterStyles.h"
#include "pages/qv_PageBlob.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_PageProperties.h"
#include "pages/qv_RestorePoints.h"
#include "platform/database/DataSet.h"
#include "platform/database/DatabaseError.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/system/SystemInfo.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_FindHost.h"
#include "tools/qv_FindStored.h"

#include <QDateTime>
#include <QTabWidget>
#include <memory>
#include <optional>
#include <utility>

namespace qv {

namespace {

class TMainFindHost final : public TFindHost {
public:
    explicit TMainFindHost(TfrmMain &main) : m(main) {}

    bool TranslationMode() override { return m.pcMain && m.pcMain->currentWidget() != m.tsContentsTopics; }
    bool StringsPageShown() override
    {
        return m.pcMain && m.pcMain->currentWidget() == m.tsTranslations && m.pcTranslations &&
               m.pcTranslations->currentWidget() == m.tsTrStrings;
    }

    VirtualTree *ModeTree() override
    {
        if (!m.pcMain)
            return nullptr;
        if (m.pcMain->currentWidget() == m.tsContentsTopics) {
            if (m.pcLeft->currentWidget() != m.tsC)
                return m.vtP;
            return OnPage("pcTopics", "tsHT") ? m.vtC : m.vtNav;
        }
        if (m.pcTrContents->currentWidget() != m.tsTrContents)
            return m.vtTrP;
        return OnPage("pcTrC", "tsTrNav") ? m.vtTrT : m.vtTrC;
    }

    void LoadFocusedPage(VirtualTree *tree, bool reload) override
    {
        if (!tree)
            return;
        VirtualNode *node = tree->FocusedNode();
        if (reload) {
            m.I_CURRENTLY_LOADED_TOPIC_ID = -1;
            m.I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
            m.CurrentPopupID = -1;
            m.CurrentTrTopicID = -1;
            m.CurrentTrPopupID = -1;
        }
        if (tree == m.vtC)
            m.vtCFocusChanged(tree, node, 0);
        else if (tree == m.vtNav)
            m.vtNavFocusChanged(tree, node, 0);
        else if (tree == m.vtP)
            m.vtPFocusChanged(tree, node, 0);
        else if (tree == m.vtTrT || tree == m.vtTrC)
            m.vtTrTFocusChanged(tree, node, 0);
        else if (tree == m.vtTrP)
            m.vtTrPFocusChanged(tree, node, 0);
    }

    void SaveAll() override { m.btnSaveProjectClick(); }
    // As the Save button saves: without the page-changed question.
    void SavePageWithoutAsking() override { m.btnSaveProjectClick(m.Control(QStringLiteral("btnSaveProject"))); }

    void MarkOpenPageModified() override
    {
        if (TranslationMode())
            m.BO_TR_RV_MODIFIED = true;
        else
            m.BO_RV_MODIFIED = true;
    }

    void ForgetOpenPageChanges() override
    {
        if (TranslationMode()) {
            m.BO_TR_RV_MODIFIED = false;
            for (RichViewEdit *e : {m.rvTrScroll, m.rvTrNonscroll})
                if (e)
                    e->SetModified(false);
        } else {
            m.BO_RV_MODIFIED = false;
            for (RichViewEdit *e : {m.rvScroll, m.rvNonscroll})
                if (e)
                    e->SetModified(false);
        }
    }

    void TrimWorkingSet() override { ForceMemoryFreedom(); }

    void EndWalk() override
    {
        m.PageSaveInProgress = false;
        m.BO_SAVING = false;
        m.BO_LOADING_TOPIC = false;
        m.BO_VTC_READY = true;
        if (m.vtC)
            m.vtC->setEnabled(true);
    }

    // Topics of the contents tree are read and stored in their rows here, as the page loader
    // and the topic saver read and store them through the editors.
    StoredRead ReadStoredPage(VirtualTree *tree, VirtualNode *node, StoredPage &page) override
    {
        if (!dm || !dm->db.Connected() || TranslationMode() || tree != m.vtC || !node)
            return StoredRead::Load;
        const TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(node);
        if (!rec || rec->TableID <= 0 || rec->TableID == m.I_V5_CURRENTLY_LOADED_TOPIC_ID)
            return StoredRead::Load;
        try {
            if (!m_row) {
                m_row = std::make_unique<DataSet>(&dm->db);
                // What the loader looks at and the saver writes; parsed once for the walk.
                m_row->SetCommandText(QStringLiteral("SELECT ID, PageType, Properties, ImageIndex, ReferencedProject, RV, "
                                                     "RVNonscroll, ModifiedDateTime FROM Topics WHERE ID = :X"));
            }
            DataSet &q = *m_row;
            q.Close();
            q.ParamByName(QStringLiteral("X")).SetValue(rec->TableID);
            q.Open();
            // A page gone meanwhile is told of by the loader.
            if (q.RecordCount() != 1)
                return StoredRead::Load;
            // Referenced and locked pages open read-only.
            if (rec->Locked || (!q.FieldByName(u"ReferencedProject").IsNull() && q.FieldByName(u"ReferencedProject").AsInteger() >= 1))
                return StoredRead::Nothing;
            TPropertyStore props;
            const QByteArray stored = q.FieldByName(u"Properties").AsBytes();
            if (!stored.isEmpty())
                props.LoadFromUtf16(stored);
            CompletePageProperties(props, TPropertyStore::PageStoreFill::Blanks);
            const QString type = q.FieldByName(u"PageType").AsString();
            const bool editableHeading = props.Get(gp::HeadingEditable) == QLatin1String("Yes");
            // The loader makes such a heading editable and stores that.
            if (!editableHeading && q.FieldByName(u"ImageIndex").AsInteger() == 21)
                return StoredRead::Load;
            if (props.Get(gp::ExternalFile) == QLatin1String("Yes"))
                return StoredRead::Nothing;
            if (type != QLatin1String("T") && !(type == QLatin1String("H") && editableHeading))
                return StoredRead::Nothing;
            for (auto [field, doc] : {std::pair{u"RVNonscroll", &page.Header}, std::pair{u"RV", &page.Main}}) {
                const QByteArray blob = q.FieldByName(field).AsBytes();
                // An empty region is the editor's own empty document, styled as the page before.
                if (blob.isEmpty())
                    return StoredRead::Load;
                PageBlobState state = PageBlobState::Unpacked;
                QByteArray plain;
                UnCompressStreamVar(blob, plain, &state);
                if (state == PageBlobState::Damaged)
                    return StoredRead::Nothing;
                if (plain.isEmpty())
                    plain = blob;
                bool hadStyles = false;
                *doc = RVStream::ReadRVF(plain, RVStyle::MakeDefault(), &hadStyles);
                // Without styles of its own the text takes the editor's sheet of the page before.
                if (!hadStyles)
                    return StoredRead::Load;
            }
            m_ownBackColor = props.Get(gp::OwnBackColor) == QLatin1String("Yes") ? std::optional<int>(props.Get(gp::BackColor).toInt())
                                                                                  : std::nullopt;
            page.ID = rec->TableID;
            return StoredRead::Read;
        } catch (const std::exception &e) {
            // The loader clears and locks a page it cannot read.
            LogMessage(QStringLiteral("ReadStoredPage exception: ") + What(e));
            return StoredRead::Nothing;
        }
    }

    // Find Next reads the topics of the contents tree from their rows: what the loader would
    // put into the editors, without the editors.
    StoredHit StoredPageMayHold(VirtualTree *tree, VirtualNode *node, const QString &find, bool matchCase) override
    {
        if (!dm || !dm->db.Connected() || TranslationMode() || tree != m.vtC || !node)
            return StoredHit::Maybe;
        const TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(node);
        if (!rec || rec->TableID <= 0 || rec->TableID == m.I_V5_CURRENTLY_LOADED_TOPIC_ID)
            return StoredHit::Maybe;
        try {
            if (!m_text) {
                m_text = std::make_unique<DataSet>(&dm->db);
                m_text->SetCommandText(QStringLiteral("SELECT PageType, Properties, ImageIndex, ReferencedProject, RV, "
                                                      "RVNonscroll FROM Topics WHERE ID = :X"));
                m_sheet = RVStyle::MakeDefault();
            }
            DataSet &q = *m_text;
            q.Close();
            q.ParamByName(QStringLiteral("X")).SetValue(rec->TableID);
            q.Open();
            // A page gone meanwhile is told of by the loader; a referenced page shows the text
            // of its own project.
            if (q.RecordCount() != 1 ||
                (!q.FieldByName(u"ReferencedProject").IsNull() && q.FieldByName(u"ReferencedProject").AsInteger() >= 1))
                return StoredHit::Maybe;
            TPropertyStore props;
            const QByteArray stored = q.FieldByName(u"Properties").AsBytes();
            if (!stored.isEmpty())
                props.LoadFromUtf16(stored);
            CompletePageProperties(props, TPropertyStore::PageStoreFill::Blanks);
            const QString type = q.FieldByName(u"PageType").AsString();
            const bool editableHeading = type == QLatin1String("H") && props.Get(gp::HeadingEditable) == QLatin1String("Yes");
            // The loader makes such a heading editable.
            if (type == QLatin1String("H") && !editableHeading && q.FieldByName(u"ImageIndex").AsInteger() == 21)
                return StoredHit::Maybe;
            // External pages, headings and merge entries hide the editors: nothing is found.
            if (props.Get(gp::ExternalFile) == QLatin1String("Yes") || (type != QLatin1String("T") && !editableHeading))
                return StoredHit::No;
            for (const char16_t *field : {u"RVNonscroll", u"RV"}) {
                const QByteArray blob = q.FieldByName(field).AsBytes();
                // An empty region, or one that cannot be read, leaves its editor empty.
                if (blob.isEmpty())
                    continue;
                PageBlobState state = PageBlobState::Unpacked;
                QByteArray plain;
                UnCompressStreamVar(blob, plain, &state);
                if (state == PageBlobState::Damaged)
                    continue;
                if (plain.isEmpty())
                    plain = blob;
                if (StoredTextMayMatch(RVStream::ReadRVF(plain, m_sheet), find, matchCase))
                    return StoredHit::Maybe;
            }
            return StoredHit::No;
        } catch (const std::exception &e) {
            // The loader tells what it makes of the page.
            LogMessage(QStringLiteral("StoredPageMayHold exception: ") + What(e));
            return StoredHit::Maybe;
        }
    }

    void EndStoredReads() override { m_text.reset(); }

    bool PrepareStoredPage(StoredPage &page) override
    {
        // As the loader merges the master styles into the two editors' sheets.
        RVStyle &s = page.Main.Style(), &n = page.Header.Style();
        if (s.TextStyles.Count() > 500 || n.TextStyles.Count() > 500)
            return false;
        ClearPageStyleNames(s);
        ClearPageStyleNames(n);
        auto mergeText = [this](RVStyle &sheet, bool scrollSheet) {
            const RVStyle before = sheet;
            try {
                MergeMasterTextStyles(sheet, m.rvsMaster, scrollSheet, true);
            } catch (const std::exception &e) {
                sheet = before;
                SiMain().LogError(QStringLiteral("rvsScroll.TextStyles.Add exception: ") + What(e));
            }
        };
        mergeText(s, true);
        mergeText(n, false);
        for (RVStyle *sheet : {&s, &n})
            if (!sheet->TextStyles.IsEmpty())
                sheet->TextStyles[0].Options = 0;
        MergeMasterParaStyles(s, m.rvsMaster);
        MergeMasterParaStyles(n, m.rvsMaster);
        if (m_ownBackColor)
            page.Main.Layout.Color = *m_ownBackColor;
        return true;
    }

    bool WriteStoredPage(StoredPage &page) override
    {
        if (!m_row || !m_row->Active() || m_row->FieldByName(u"ID").AsInteger() != page.ID)
            return false;
        DataSet &q = *m_row;
        try {
            SaveRestorePoint(page.ID, q.FieldByName(u"RV").AsBytes(), q.FieldByName(u"RVNonscroll").AsBytes());
            // As the topic saver writes the editors' documents.
            auto pack = [](RVDocument &doc) {
                doc.DeleteUnusedStyles(true, true, false);
                return CompressStream(RVStream::SaveRVF(doc));
            };
            const QByteArray header = pack(page.Header), main = pack(page.Main);
            q.Edit();
            q.FieldByName(u"RVNonscroll").SetAsBytes(header);
            q.FieldByName(u"RV").SetAsBytes(main);
            q.FieldByName(u"ModifiedDateTime").SetAsDateTime(QDateTime::currentDateTime());
            q.Post();
            return true;
        } catch (const std::exception &e) {
            SiMain().LogError(QStringLiteral("WriteStoredPage exception: ") + What(e));
            try {
                if (q.State() == DataSetState::Edit)
                    q.Cancel();
            } catch (...) {
                // The write has failed and is logged above; the caller reports the page as not saved.
            }
            return false;
        }
    }

    void BeginStoredWrites() override
    {
        m_ownTransaction = dm && dm->db.Connected() && !dm->db.InTransaction();
        if (m_ownTransaction) {
            dm->db.BeginTrans();
            // Every restore point of the walk, stored pages' and those the editors save, is
            // written unsynced and synced with the others when the writes end.
            m_batch = std::make_unique<TRestorePointBatch>();
        }
    }

    void EndStoredWrites() override
    {
        // The next walk may find another project open.
        m_row.reset();
        // The restore points reach the disk before the pages they stand before.
        m_batch.reset();
        if (!std::exchange(m_ownTransaction, false) || !dm)
            return;
        try {
            dm->db.CommitTrans();
        } catch (const std::exception &e) {
            SiMain().LogError(QStringLiteral("EndStoredWrites exception: ") + What(e));
            try {
                dm->db.RollbackTrans();
            } catch (const std::exception &re) {
                // The author is told below that the pages were not saved.
                LogErrorLine(QStringLiteral("EndStoredWrites.Rollback"), What(re));
            }
            MessageBox(LoadStrWExV(QStringLiteral("IDS_REPLACE_ALL_NOT_SAVED"), ReasonOf(e),
                                   QStringLiteral("The pages Replace All changed could not be saved: %s.")),
                       LoadStrWDef(QStringLiteral("IDS_WARNING"), QStringLiteral("Warning")), MB_OK | MB_ICONWARNING);
        }
    }

    // As the topic saver takes one (a failed restore point does not stop the save); within the
    // walk's writes its files join the batch.
    void SaveRestorePoint(int id, const QByteArray &scrolling, const QByteArray &nonscrolling)
    {
        m.SavePageRestorePoint(kxIni ? kxIni->CurrentProjectDataPath : QString(), RestorePointKind::Topic, id, scrolling,
                               nonscrolling);
    }

    void ShowPageList(PageList list) override
    {
        switch (list) {
        case PageList::Topics:
            m.ShowPageListLayout(m.tsC);
            break;
        case PageList::Popups:
            m.ShowPageListLayout(m.tsP);
            break;
        case PageList::TrTopics:
            m.pcTrContents->setCurrentWidget(m.tsTrContents);
            break;
        case PageList::TrPopups:
            m.pcTrContents->setCurrentWidget(m.tsTrPopups);
            break;
        }
    }

    bool MakePageCurrent(PageList list, int id) override { return m.GetNodeWithIDAndMakeCurrent(TreeOf(list), id); }

    void LoadPageOfList(PageList list) override
    {
        VirtualTree *tree = TreeOf(list);
        VirtualNode *node = tree->FocusedNode();
        switch (list) {
        case PageList::Topics:
            m.vtCFocusChanged(tree, node, 0);
            break;
        case PageList::Popups:
            m.vtPFocusChanged(tree, node, 0);
            break;
        case PageList::TrTopics:
            m.vtTrTFocusChanged(tree, node, 0);
            break;
        case PageList::TrPopups:
            m.vtTrPFocusChanged(tree, node, 0);
            break;
        }
    }

    Connection *ProjectConnection() override { return dm && dm->db.Connected() ? &dm->db : nullptr; }
    Connection *TranslationConnection() override
    {
        if (!dm)
            return nullptr;
        // Translations that still lie in the project database are read there.
        return dm->dbTr.Connected() ? &dm->dbTr : ProjectConnection();
    }
    QString TrLanguage() override { return m.fldTrLanguage; }

    // The translation editor's strings page: vtS (the project's strings) and vtTrS.
    VirtualTree *StringsGrid(bool original) override { return original ? m.ProjectStringsList : m.TrStringsList; }
    QString StringsGridText(bool original, VirtualNode *node, int column) override
    {
        VirtualTree *grid = StringsGrid(original);
        const TPageNodeData *rec = grid && node ? grid->GetNodeData<TPageNodeData>(node) : nullptr;
        if (!rec)
            return {};
        // The field list's order: Original "StringID", "String"; Translations "Translated",
        // "Original", "Revision", "StringID".
        if (original)
            return column == 0 ? rec->Title : column == 1 ? rec->OriginalText : QString();
        switch (column) {
        case 0: return rec->Title;
        case 1: return rec->OriginalText;
        case 2: return rec->TrRevision;
        case 3: return rec->SecondText;
        }
        return {};
    }

private:
    bool OnPage(const char *tabs, const char *page) const
    {
        auto *pc = qobject_cast<QTabWidget *>(m.Control(QLatin1String(tabs)));
        QObject *ts = m.Control(QLatin1String(page));
        return !pc || pc->currentWidget() == ts;
    }
    VirtualTree *TreeOf(PageList list) const
    {
        switch (list) {
        case PageList::Topics:
            return m.vtC;
        case PageList::Popups:
            return m.vtP;
        case PageList::TrTopics:
            return m.vtTrT;
        case PageList::TrPopups:
            return m.vtTrP;
        }
        return m.vtC;
    }
    TfrmMain &m;
    std::unique_ptr<DataSet> m_row; // the stored page of the walk
    std::unique_ptr<DataSet> m_text; // the pages Find Next reads
    RVStyle m_sheet;
    std::optional<int> m_ownBackColor;
    bool m_ownTransaction = false;
    std::unique_ptr<TRestorePointBatch> m_batch;
};

} // namespace

std::unique_ptr<TFindHost> MakeFindHost(TfrmMain &main) { return std::make_unique<TMainFindHost>(main); }

} // namespace qv
