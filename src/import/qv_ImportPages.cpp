/*
 * Copies checked topics and popups, with the images, links, variables and conditions they use,
 * from another project or a translation into the open project. LoadSource opens the source and
 * fills the two trees; btnOKClick then walks the topics before the popups. For each page a new row
 * is written, then its stored regions are loaded, adapted step by step and saved back. A
 * TImportPagesRun goes through these calls and carries the old and new IDs, renamed context
 * strings and new link numbers, from which parents, markers and links are put right. Links to
 * renamed pages can be corrected only after both walks.
 */
#include "import/qv_ImportPages.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "import/qv_ImportWizard.h"
#include "import/qv_ImportQuery.h"
#include "import/qv_PagePickTrees.h"
#include "import/qv_PostBatch.h"
#include "host/qv_MainHost.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/DataSet.h"
#include "platform/database/NoCase.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/CheckedFile.h"
#include "platform/system/Paths.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace qv {

namespace {

QString ImportPagesText(const char *key, const char *def) { return LoadStrWDef(QLatin1String(key), QLatin1String(def)); }

constexpr int kImportPagesHelpContext = 10336;
const QSize kDefaultSize(692, 504);
// The key under which the dialog's place is both loaded in FormShow and saved after an import.
const QString kPlacement = QStringLiteral("ImportPages");

// Copies a column when both rows have it (a translation lacks some of a project's).
void CopyColumn(DataSet &from, const char *fromName, DataSet &to, const char *toName)
{
    Field *f = from.FindField(QLatin1String(fromName));
    Field *t = to.FindField(QLatin1String(toName));
    if (f && t)
        t->SetValue(f->Value());
}
void CopyColumn(DataSet &from, DataSet &to, const char *name) { CopyColumn(from, name, to, name); }

void CopyColumns(DataSet &from, DataSet &to, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        CopyColumn(from, to, n);
}

// Both importers write these in an Edit and Post of their own, after the other columns, so an
// error here does not lose what was posted before.
const std::initializer_list<const char *> kExclusions = {"ExcludeHtmlHelp", "ExcludeWinHelp", "ExcludeWebsiteHelp",
                                                         "ExcludePrintable", "ExcludeRTF", "ExcludePDF",
                                                         "ExcludePocketPC", "ExcludeEBook"};

// Calls back for every item of the document and of every table cell inside it, at any
// depth. An error ends the walk of the document or cell it happened in (logged twice); the
// walk goes on with the rest.
void WalkItems(RVDocument &doc, const QString &step, const std::function<void(RVDocument &, RVItem &)> &visit)
{
    // Each call has its own try, so an error inside a cell is caught in the call for that cell and
    // the loop above goes on with the next one. In the failed document or cell, the items after
    // the error are not visited.
    try {
        for (int i = 0; i < doc.ItemCount(); ++i) {
            RVItem &item = doc.GetItem(i);
            if (item.Table) {
                for (int r = 0; r < item.Table->RowCount(); ++r)
                    for (int c = 0; c < item.Table->ColCount(); ++c)
                        if (RVTableCell *cell = item.Table->Cell(r, c)) {
                            WalkItems(cell->Doc, step, visit);
                            // The walk does not learn whether visit altered anything, so a table
                            // is marked changed once any of its cells has been walked. The table
                            // item itself is not passed to visit, only what its cells hold.
                            item.Table->Changed = true;
                        }
                continue;
            }
            visit(doc, item);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(step + QStringLiteral(" exception: ") + What(e));
        LogMessage(QStringLiteral("* ") + step + QStringLiteral(" exception: ") + What(e));
        QApplication::restoreOverrideCursor();
    }
}

// The same walk without the error rule: errors go to the caller.
void EachItem(RVDocument &doc, const std::function<void(RVItem &)> &visit)
{
    // MarkersStep uses this walk, so an error there leaves ProcessRegion and reaches the importer;
    // for a topic's scrolling region that is the case its catch handles.
    for (int i = 0; i < doc.ItemCount(); ++i) {
        RVItem &item = doc.GetItem(i);
        if (item.Table) {
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(r, c)) {
                        EachItem(cell->Doc, visit);
                        item.Table->Changed = true;
                    }
            continue;
        }
        visit(item);
    }
}

bool IsControl(const RVItem &item, const char *className)
{
    // The order matters: Control is tested before its class name is asked for, so an item without
    // a control gives false. The name must match exactly, case included.
    return item.StyleNo == rvsControl && item.Control && item.Control->ClassName() == QLatin1String(className);
}

} // namespace

// The source gets a Tdm2 of its own, built on the global dm, which must therefore exist before the
// dialog is made. The trees are created here but stay unfilled until LoadSource runs.
TfrmImportPages::TfrmImportPages(TImportPagesHost &host, QWidget *owner)
    : QDialog(owner ? owner : MainWindow()), m_host(host), m_source(std::make_unique<Tdm2>(*dm))
{
    setObjectName(QStringLiteral("TfrmImportPages"));
    setWindowTitle(ImportPagesText("IDS_IMPORT_PAGES", "Import Pages"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    labProject = new QLabel(ImportPagesText("IDS_PROJECT_OR_TRANSLATION", "Project or Translation:"), this);
    labProject->setObjectName(QStringLiteral("labProject"));
    fldSelectProject = new QLineEdit(this);
    fldSelectProject->setObjectName(QStringLiteral("fldSelectProject"));
    // The path cannot be typed, so it changes only through LoadSource, which also opens the
    // project and fills the trees.
    fldSelectProject->setReadOnly(true);
    fldSelectProjectButton = new QToolButton(this);
    fldSelectProjectButton->setObjectName(QStringLiteral("fldSelectProjectButton"));
    fldSelectProjectButton->setText(QStringLiteral("..."));
    connect(fldSelectProjectButton, &QToolButton::clicked, this, [this] { fldSelectProjectButtonClick(); });
    btnHelp = new QToolButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setText(QStringLiteral("?"));
    connect(btnHelp, &QToolButton::clicked, this, [this] { btnHelpClick(); });

    Trees = new TPagePickingTrees(this);
    vtC = Trees->vtC;
    vtP = Trees->vtP;
    Trees->SetPageImages(host.PageImages());
    // A double click in the trees does the same as OK and starts the import at once.
    Trees->OnDblClick = [this] { btnOKClick(); };

    btnOK = new QPushButton(ImportPagesText("IDS_OK", "&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    btnCancel = new QPushButton(ImportPagesText("IDS_CANCEL", "&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Push buttons in a dialog are auto-default and take over the Enter key when they have the
    // focus; with this off, Enter stays with OK.
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The field starts 7 pixels right of the label and ends 9 pixels before the panel's edge.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 9, 0);
    top->setSpacing(7);
    top->addWidget(labProject);
    auto *field = new QHBoxLayout;
    field->setSpacing(0);
    field->addWidget(fldSelectProject, 1);
    field->addWidget(fldSelectProjectButton);
    top->addLayout(field, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(Trees, 1);
    all->addLayout(bottom);
    resize(kDefaultSize);
}

// The source database is closed before the object that owns it is released. Errors are caught
// because an exception leaving a destructor would end the program.
TfrmImportPages::~TfrmImportPages()
{
    try {
        if (m_source)
            m_source->db3.Close();
        m_source.reset();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("FormDestroy exception: ") + What(e));
    }
}

// A dialog gets this event each time it is shown; m_shown lets FormShow run for the first one
// only, so a later show does not reset the window's place.
void TfrmImportPages::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

void TfrmImportPages::FormShow()
{
    // Set before the work, so an error below is not met again at the next show.
    m_shown = true;
    try {
        btnHelp->setToolTip(ImportPagesText("IDS_HELP", "Help"));
        SiMain().LogMessage(QStringLiteral("TfrmImportPages.FormShow"));
        LoadDialogPlacement(*this, kPlacement, kDefaultSize);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("FormShow exception: ") + What(e));
    }
}

bool TfrmImportPages::ImportSourceIsTranslation() const { return Trees->ImportSourceIsTranslation; }

void TfrmImportPages::btnHelpClick() { m_host.Main().ShowHelpContext(kImportPagesHelpContext); }

void TfrmImportPages::fldSelectProjectButtonClick()
{
    try {
        Trees->pcPages->setCurrentWidget(Trees->tsContents);
        FileDialogOptions o;
        o.title = ImportPagesText("IDS_SELECT_IMPORT_PROJECT", "Select the Project to Import Pages from");
        o.filter = QStringLiteral("Quorvane Projects (*.mdb)|*.mdb");
        TDataHost &data = m_host.Main().Data();
        o.initialDir = data.kxIni ? data.kxIni->CurrentProjectDataPath : QString();
        o.fileMustExist = false; // a missing file gets its own message
        o.parent = this;
        QString file;
        if (!GetOpenFileName(o, file))
            return;
        LoadSource(file);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("fldSelectProjectButtonClick exception: ") + What(e));
    }
}

// True means that the source is open and the trees are filled. A refusal is told to the user here,
// except a failed open, which returns false without a message from this method.
bool TfrmImportPages::LoadSource(const QString &file)
{
    if (QFileInfo(file).fileName().isEmpty()) {
        WideMessageBoxDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_SELECT_A_QUORVANE_PROJECT"),
                          QStringLiteral("Please select a valid Quorvane Project."), QString(), MB_OK | MB_ICONINFORMATION, this);
        return false;
    }
    fldSelectProject->setText(file);
    if (!QFileInfo::exists(file)) {
        MessageBox(QStringLiteral("This Project does not exist."), windowTitle(), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // The file name decides the kind: "[German] Guide.mdb" is opened as a translation, "Guide.mdb"
    // as a project. The answer is kept in Trees, and the later steps read it back through
    // ImportSourceIsTranslation to choose their tables and columns.
    const bool translation = QFileInfo(file).fileName().startsWith(QLatin1Char('['));
    Trees->ImportSourceIsTranslation = translation;
    const bool opened = translation ? m_source->OpenTrImportProjectDatabase(file) : m_source->OpenImportProjectDatabase(file);
    if (!opened)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Pictures are looked for beside the source file: for "C:/Docs/Guide.mdb" that is
    // "C:/Docs/Images".
    SourceImagesFolder = QFileInfo(file).absolutePath() + QStringLiteral("/Images");
    const bool loaded = translation ? Trees->LoadTrVContentsTree(*m_source) : Trees->LoadVContentsTree(*m_source);
    QApplication::restoreOverrideCursor();
    if (!loaded) {
        MessageBox(QStringLiteral("The Project you have selected was not created with this program."), windowTitle(),
                   MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}

// With no source chosen, OK acts as Cancel; with a source but nothing checked, it says so and
// stays. Otherwise the import runs in a fixed order: topics, popups, link targets, commit,
// refresh. An error ends the run, is logged, and leaves the dialog open.
void TfrmImportPages::btnOKClick()
{
    try {
        if (fldSelectProject->text().isEmpty()) {
            done(QDialog::Rejected);
            return;
        }
        const int checked = Trees->CheckedCount();
        if (checked == 0) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"),
                           QStringLiteral("No Pages have been checked. Please check all the pages you wish to import."), QString(),
                           MB_OK | MB_ICONINFORMATION, this);
            return;
        }
        TImportPagesRun run;
        // One journal for the run; what was written before an error is kept all the same.
        auto batch = std::make_unique<TPostBatch>(dm->db);
        TDataHost &data = m_host.Main().Data();
        TargetImagesFolder = data.kxIni ? data.kxIni->DirSharedImages : QString();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        int sequence = 1;
        {
            DataSet q(&dm->db);
            q.SetCommandText(QStringLiteral("select max(Sequence) from Topics"));
            q.Open();
            // The maximum is null when there are no topics, and sequence then stays 1. After the
            // increment the first imported topic gets 2 in that case, or 41 when the highest
            // number was 40, so imported topics follow the existing ones.
            if (!q.Fields(0).IsNull())
                sequence = std::max(1, q.Fields(0).AsInteger());
            q.Close();
        }
        ++sequence;
        // Pages are added in the order of this walk. ImportTopic finds a parent only among pages
        // already added in the run, so a child met before its parent would end up at the top
        // level.
        for (PVirtualNode n = vtC->GetFirst(); n; n = vtC->GetNext(n)) {
            ProcessMessages();
            if (vtC->CheckState(n) == CheckState::Checked)
                ImportTopic(vtC->GetNodeData<TPageNodeData>(n)->TableID, sequence, run);
        }
        SiMain().LogMessage(QStringLiteral("Finished Importing Topics"));
        for (PVirtualNode n = vtP->GetFirst(); n; n = vtP->GetNext(n)) {
            ProcessMessages();
            if (vtP->CheckState(n) == CheckState::Checked)
                ImportPopup(vtP->GetNodeData<TPageNodeData>(n)->TableID, run);
        }
        SiMain().LogMessage(QStringLiteral("Finished Importing Popups"));
        // A link can be written before the page it leads to has been imported and renamed, so the
        // targets are settled after both walks, and still inside the batch.
        RetargetLinks(run);
        batch->Commit();
        batch.reset();
        SaveDialogPlacement(*this, kPlacement);
        // Called after the batch is committed and released, so the host refreshes from the
        // finished import.
        m_host.RefreshAfterImport();
        QApplication::restoreOverrideCursor();
        if (checked == 1)
            WideMessageBoxDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_ONE_PAGE_IMPORTED"),
                              QStringLiteral("1 page was imported."), QString(), MB_OK | MB_ICONINFORMATION, this);
        else
            WideMessageBoxDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_X_PAGES_IMPORTED"),
                              QStringLiteral("%s pages were imported."), QString::number(checked), MB_OK | MB_ICONINFORMATION,
                              this);
        done(QDialog::Accepted);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnOKClick exception: ") + What(e));
        QApplication::restoreOverrideCursor();
    }
}

// A HelpID or context string the project holds already gets a new one; a renamed context
// string is logged and remembered, so that the run's links follow it.
void TfrmImportPages::FreeIds(const QString &table, qint64 &helpId, QString &cs, TImportPagesRun &run)
{
    const QString oldCs = cs;
    // The set of taken IDs is kept per table and built on first use. The reference stores it in
    // run, so later pages reuse it; the importers rely on it being there when they add their own
    // IDs.
    std::shared_ptr<TTakenPageIds> &taken = table == QLatin1String("Popups") ? run.PopupIds : run.TopicIds;
    if (!taken)
        taken = std::make_shared<TTakenPageIds>(dm->db, table);
    // helpId and cs are changed in place, and the caller writes whatever they hold afterwards. The
    // key is put in lower case because RetargetLinks looks targets up that way: a link to "INTRO"
    // follows a renamed "Intro".
    if (FreePageIds(*dm, *taken, helpId, cs, [this] { return dm->GetNextHelpID(); }).ContextString) {
        SiMain().LogMessage(QStringLiteral("Context string ") + oldCs + QStringLiteral(" is taken: imported as ") + cs);
        run.Renamed.insert(oldCs.toLower(), cs);
    }
}

// Writes the page in stages: a short row that yields the new ID, then the copied columns, then the
// exclusions, and last the adapted regions. An error while copying columns is logged and the
// regions are still written; an error in the regions goes to btnOKClick and ends the run. The
// source must stay on this row throughout, because the regions are read from it at the end.
void TfrmImportPages::ImportTopic(int tableId, int &sequence, TImportPagesRun &run)
{
    const bool tr = ImportSourceIsTranslation();
    DataSet &src = tr ? m_source->dsTrIT : m_source->dsIT;
    DataSet &dst = dm->dsT;
    if (!src.Locate(QStringLiteral("ID"), tableId))
        return;
    const QString title = src.FieldByName(tr ? u"TranslatedTitle" : u"Title").AsString();
    if (!tr)
        SiMain().LogMessage(QStringLiteral("Importing Topic Page: ") + title);
    qint64 helpId = src.FieldByName(u"HelpID").AsInt64();
    QString cs = src.FieldByName(u"ContextString").AsString();
    FreeIds(QStringLiteral("Topics"), helpId, cs, run);
    dst.Append();
    CopyColumns(src, dst, {"ImageIndex", "PageType"});
    dst.FieldByName(u"HelpID").SetAsInt64(helpId);
    // The page starts at the top level; its real parent is set below, if that page was imported
    // too.
    dst.FieldByName(u"ParentID").SetAsInteger(0);
    dst.FieldByName(u"Sequence").SetAsInteger(sequence++);
    dst.FieldByName(u"ContextString").SetAsString(cs);
    dst.FieldByName(u"Title").SetAsString(title);
    dst.FieldByName(u"BrowseID").SetAsInt64(helpId);
    dst.Post();
    const int newId = dst.FieldByName(u"ID").AsInteger();
    // Without this a later page of the same run could be given the same HelpID or context string,
    // since the set was read before this row existed.
    run.TopicIds->Add(helpId, cs);
    SiMain().LogInt(QStringLiteral("NewID"), newId);
    // SourceIDs and NewIDs grow together, and FirstAt holds the position in both. If source topic
    // 12 is the third page added, FirstAt gives 2 for "12", and NewIDs at 2 is its new ID.
    if (!run.FirstAt.contains(QString::number(tableId)))
        run.FirstAt.insert(QString::number(tableId), int(run.SourceIDs.size()));
    run.SourceIDs << QString::number(tableId);
    run.NewIDs << QString::number(newId);
    try {
        dst.Edit();
        const QString parent = src.FieldByName(u"ParentID").AsString();
        // A parent of "0" means top level in the source. A parent that was not checked is not
        // found either, and in both cases ParentID keeps the 0 written above.
        const int at = parent == QLatin1String("0") ? -1 : run.FirstAt.value(parent, -1);
        if (at >= 0)
            dst.FieldByName(u"ParentID").SetAsInteger(run.NewIDs.at(at).toInt());
        CopyColumn(src, dst, "Filename");
        CopyColumns(src, dst, {"HLPContentsJump", "CHMContentsJump", "MarkAsNew", "MergeFile", "ModifiedDateTime", "Completed",
                               "ReadOnly", "ExternalOnly", "BrowseName", "RtfNeedsWriting", "HtmlNeedsWriting"});
        // These columns are taken from a project source only; for a translation they keep what the
        // new row has.
        if (!tr)
            CopyColumns(src, dst, {"Properties", "CompileFor", "Level", "PrimaryEditor", "Version", "Revised", "Filter",
                                   "UserFlag", "UserField"});
        CopyColumns(src, dst, {"Rtf", "RtfNonscroll", "RtfPrepared", "Html", "HtmlNonscroll", "HtmlPrepared", "Bookmarks"});
        // A translation holds its text in columns of its own, which go into the ordinary ones
        // here. These are the unprocessed bytes, so a region whose processing throws is still
        // present as it was in the source.
        CopyColumn(src, tr ? "RVTranslation" : "RV", dst, "RV");
        CopyColumn(src, tr ? "RVNonscrollTranslation" : "RVNonscroll", dst, "RVNonscroll");
        CopyColumn(src, dst, "BuildTags");
        dst.Post();
        dst.Edit();
        CopyColumns(src, dst, kExclusions);
        dst.Post();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("Import Topic exception CONTINUING: ") + What(e));
        // An edit left open by the error is dropped, which returns the row to browsing before
        // WriteRegions edits it again.
        if (dst.State() != DataSetState::Browse)
            dst.Cancel();
    }
    SiMain().LogMessage(QStringLiteral("Loading Nonscroll"));
    const QByteArray nonscroll =
        ProcessRegion(src.FieldByName(tr ? u"RVNonscrollTranslation" : u"RVNonscroll").AsBytes(), cs, run);
    SiMain().LogMessage(QStringLiteral("Loading Scroll"));
    QByteArray scroll;
    try {
        scroll = ProcessRegion(src.FieldByName(tr ? u"RVTranslation" : u"RV").AsBytes(), cs, run);
    } catch (...) {
        // The processed header is stored all the same, as when each region was written alone.
        WriteRegions(dst, newId, {{u"RVNonscroll", nonscroll}});
        throw;
    }
    // Both regions in one write of the row.
    WriteRegions(dst, newId, {{u"RVNonscroll", nonscroll}, {u"RV", scroll}});
}

// Follows the same stages as ImportTopic, with the Popups table and its own set of taken IDs.
// Popups get no Sequence or BrowseID here. Only the scrolling region is adapted; RVNonscroll stays
// as it was copied.
void TfrmImportPages::ImportPopup(int tableId, TImportPagesRun &run)
{
    const bool tr = ImportSourceIsTranslation();
    DataSet &src = tr ? m_source->dsTrIP : m_source->dsIP;
    DataSet &dst = dm->dsP;
    if (!src.Locate(QStringLiteral("ID"), tableId))
        return;
    const QString title = src.FieldByName(tr ? u"TranslatedTitle" : u"Title").AsString();
    SiMain().LogMessage(QStringLiteral("Importing Popup Page: ") + title);
    qint64 helpId = src.FieldByName(u"HelpID").AsInt64();
    QString cs = src.FieldByName(u"ContextString").AsString();
    FreeIds(QStringLiteral("Popups"), helpId, cs, run);
    dst.Append();
    dst.FieldByName(u"HelpID").SetAsInt64(helpId);
    dst.FieldByName(u"ParentID").SetAsInteger(0);
    dst.FieldByName(u"ContextString").SetAsString(cs);
    dst.FieldByName(u"Title").SetAsString(title);
    dst.Post();
    const int newId = dst.FieldByName(u"ID").AsInteger();
    run.PopupIds->Add(helpId, cs);
    SiMain().LogInt(QStringLiteral("NewID"), newId);
    if (!run.FirstAt.contains(QString::number(tableId)))
        run.FirstAt.insert(QString::number(tableId), int(run.SourceIDs.size()));
    run.SourceIDs << QString::number(tableId);
    run.NewIDs << QString::number(newId);
    try {
        dst.Edit();
        const QString parent = src.FieldByName(u"ParentID").AsString();
        const int at = parent == QLatin1String("0") ? -1 : run.FirstAt.value(parent, -1);
        if (at >= 0)
            dst.FieldByName(u"ParentID").SetAsInteger(run.NewIDs.at(at).toInt());
        CopyColumns(src, dst, {"Filename", "ModifiedDateTime", "Completed", "PrimaryEditor", "PlainText", "ReadOnly",
                               "ExternalOnly", "CompileFor", "UserFlag", "UserField", "RtfNeedsWriting", "HtmlNeedsWriting",
                               "Revised"});
        if (!tr)
            CopyColumns(src, dst, {"Properties", "Version", "Filter", "Bookmarks"});
        CopyColumns(src, dst, {"Rtf", "RtfPrepared", "Html", "Plain"});
        CopyColumn(src, tr ? "RVTranslation" : "RV", dst, "RV");
        CopyColumn(src, tr ? "RVNonscrollTranslation" : "RVNonscroll", dst, "RVNonscroll");
        CopyColumn(src, dst, "BuildTags");
        dst.Post();
        dst.Edit();
        CopyColumns(src, dst, kExclusions);
        dst.Post();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("Import Popup exception CONTINUING: ") + What(e));
        if (dst.State() != DataSetState::Browse)
            dst.Cancel();
    }
    SiMain().LogMessage(QStringLiteral("Loading Scroll"));
    WriteRegions(dst, newId, {{u"RV", ProcessRegion(src.FieldByName(tr ? u"RVTranslation" : u"RV").AsBytes(), cs, run)}});
}

void TfrmImportPages::WriteRegions(DataSet &target, int newId,
                                   std::initializer_list<std::pair<const char16_t *, QByteArray>> regions)
{
    // The page's own posts leave its row current; a Locate would first index every row again,
    // a cost that grows with each page the run adds.
    if (target.FieldByName(u"ID").AsInteger() != newId && !target.Locate(QStringLiteral("ID"), newId))
        throw std::runtime_error("the new row " + std::to_string(newId) + " is gone");
    // One Edit and Post cover the regions passed in, however many there are, so the row is written
    // once.
    target.Edit();
    for (const auto &[field, blob] : regions)
        target.FieldByName(QStringView(field)).SetAsBytes(blob);
    target.Post();
}

// Turns a stored region into one that fits this project: unpacked, loaded, adapted, and packed
// again. LinksStep must come before MarkersStep, which needs the new numbers of expandable links
// that it records. An empty blob skips loading and comes out as a saved empty document.
QByteArray TfrmImportPages::ProcessRegion(const QByteArray &blob, const QString &newContextString, TImportPagesRun &run)
{
    RVDocument doc;
    if (!blob.isEmpty()) {
        PageBlobState state = PageBlobState::Unpacked;
        QByteArray rvf = UnCompressStream(blob, &state);
        // Anything that does not unpack is taken as plain RVF and tried as it stands.
        if (rvf.isEmpty() || state != PageBlobState::Unpacked)
            rvf = blob; // a region stored uncompressed
        try {
            RVStream::LoadRVF(rvf, doc);
        } catch (const std::exception &e) {
            SiMain().LogError(QStringLiteral("LoadRVF exception: ") + What(e));
            // A load that fails halfway may have left items behind; they are cleared so that the
            // steps do not work on part of a page.
            doc.Clear();
        }
    }
    ImagesStep(doc);
    // A translation's regions skip this step, so their link tags stay as they are and no
    // expandable links are recorded for the markers.
    if (!ImportSourceIsTranslation())
        LinksStep(doc, newContextString, run);
    VariablesStep(doc);
    MarkersStep(doc, run);
    // Comes last because LinksStep finds links through the text styles, and the styles in use are
    // settled only when the steps are done.
    doc.DeleteUnusedStyles(true, true, true);
    return CompressStream(RVStream::SaveRVF(doc));
}

// Copies the picture files that the region's image controls name. The document itself is not
// altered, and a picture that is missing or cannot be copied is logged without stopping the page.
void TfrmImportPages::ImagesStep(RVDocument &doc)
{
    WalkItems(doc, QStringLiteral("Images"), [this](RVDocument &, RVItem &item) {
        if (!IsControl(item, "TqvHotImage"))
            return;
        const QString name = item.Control->StringProp(QStringLiteral("ImageName"));
        if (name.isEmpty())
            return;
        // A name that leaves either images folder is refused: it could write anywhere.
        const std::optional<QString> to = SafeJoin(TargetImagesFolder, name);
        const std::optional<QString> from = SafeJoin(SourceImagesFolder, name);
        if (!to || !from) {
            SiMain().LogWarning(QStringLiteral("Image not copied, its name leaves the images folder: ") + name);
            return;
        }
        // A picture of that name in the project is kept and used for the imported page too; the
        // contents are not compared.
        if (QFileInfo::exists(*to))
            return;
        if (!QFileInfo::exists(*from)) {
            SiMain().LogMessage(QStringLiteral("Source image not found: ") + *from);
            return;
        }
        // The name may contain a folder, such as "icons/new.png", and that folder may not exist in
        // this project yet.
        QDir().mkpath(QFileInfo(*to).absolutePath());
        if (QString error; CopyFileChecked(*from, *to, &error))
            SiMain().LogMessage(QStringLiteral("Copied across new image: ") + name);
        else
            SiMain().LogMessage(QStringLiteral("Image could not be copied: ") + name + QStringLiteral(": ") + error);
    });
}

// Gives each link in the region a row in this project's Links table and puts the new number in the
// item's Tag. The target's context string is copied as the source has it; RetargetLinks changes it
// later if that page was renamed.
void TfrmImportPages::LinksStep(RVDocument &doc, const QString &newContextString, TImportPagesRun &run)
{
    DataSet &links = m_source->dsILinks;
    WalkItems(doc, QStringLiteral("Links"), [&](RVDocument &d, RVItem &item) {
        // The style number is checked before it is used as an index, and only text whose style is
        // a jump counts as a link.
        if (!item.IsText() || !d.Style().TextStyles.IsValid(item.StyleNo) || !d.Style().TextStyles[item.StyleNo].Jump)
            return;
        bool ok = false;
        const int linkId = item.Tag.trimmed().toInt(&ok);
        // WalkItems catches this, so a bad tag ends the work on its own document or cell, and the
        // links after it there keep their source numbers.
        if (!ok)
            throw std::runtime_error("'" + item.Tag.toStdString() + "' is not a valid integer value");
        if (newContextString.isEmpty()) {
            DataSet q(&dm->db);
            q.SetCommandText(QStringLiteral("select count(*) from Links where LinkID = :L and LinkFromCS = :C"));
            q.ParamByName(QStringLiteral("L")).SetValue(linkId);
            q.ParamByName(QStringLiteral("C")).SetValue(newContextString);
            q.Open();
            const bool handled = q.Fields(0).AsInteger() > 0;
            q.Close();
            if (handled)
                return;
        } else {
            // The links of the project, read once a run instead of a query a link.
            if (!run.LinksRead) {
                DataSet q(&dm->db);
                q.SetCommandText(QStringLiteral("select LinkID, LinkFromCS from Links"));
                q.Open();
                // Rows without a LinkFromCS are left out, as they cannot match a page's context
                // string.
                for (q.First(); !q.Eof(); q.Next())
                    if (!q.Fields(1).IsNull())
                        run.LinkFrom.insert(q.Fields(0).AsInteger(), FoldCase(q.Fields(1).AsString()));
                q.Close();
                run.LinksRead = true;
            }
            const auto from = run.LinkFrom.constFind(linkId);
            // A number that already belongs to this page in this project is taken as dealt with,
            // and its tag stays. The same number under another page's context string is a
            // different link and gets a new row.
            if (from != run.LinkFrom.constEnd() && from.value() == FoldCase(newContextString))
                return;
        }
        // A link that the source's own table does not hold keeps its tag.
        if (!links.Locate(QStringLiteral("LinkID"), linkId))
            return;
        auto s = [&links](const char16_t *f) { return links.FieldByName(QStringView(f)).AsString(); };
        const int newId = dm->GetNewLinkID(newContextString, s(u"LinkToCS"), s(u"LinkType"), s(u"HelpFile"), s(u"Window"),
                                           s(u"Frame"), s(u"Bookmark"), s(u"HtmlPopupWidth"));
        if (newId <= 0)
            throw std::runtime_error("the link could not be written");
        item.Tag = QString::number(newId);
        run.NewLinkIDs << newId;
        // Keeps the map in step with the table, so that a tag already carrying this new number is
        // recognised as handled.
        if (run.LinksRead)
            run.LinkFrom.insert(newId, FoldCase(newContextString));
        // Remembered for MarkersStep, where an expandable paragraph names its link by number: when
        // link 17 becomes 203, a Caption of "17" becomes "203".
        if (s(u"LinkType") == QLatin1String("X"))
            run.ExpandableLinks.insert(QString::number(linkId), QString::number(newId));
    });
}

// Adds to this project the source variables that the region's text mentions. A source without an
// open variables table adds nothing.
void TfrmImportPages::VariablesStep(RVDocument &doc)
{
    const bool tr = ImportSourceIsTranslation();
    DataSet &vars = tr ? m_source->dsTrIVar : m_source->dsIVar;
    if (!vars.Active())
        return;
    const QString text = doc.GetPlainText();
    for (vars.First(); !vars.Eof(); vars.Next()) {
        ProcessMessages();
        const QString name = vars.FieldByName(u"Variable").AsString();
        // This is a plain search for the name in any case, so a variable "Ver" also counts as used
        // in a text with "Version". The cost is at most a variable that was not needed.
        if (name.isEmpty() || !text.contains(name, Qt::CaseInsensitive))
            continue;
        // A variable the project already has keeps its own value, and the imported page will show
        // that one.
        if (CountOf(dm->db, QStringLiteral("select count(*) from Variables where Variable = :V"), name) > 0)
            continue;
        DataSet &dst = dm->dsV;
        dst.Append();
        CopyColumns(vars, dst, {"Variable", "Description", "PlainText"});
        // For a translation the translated value becomes the variable's ordinary value here.
        CopyColumn(vars, tr ? "ReplaceWithTranslated" : "ReplaceWith", dst, "ReplaceWith");
        dst.Post();
    }
}

// Corrects the numbers that two kinds of marker keep in their Caption: a condition's ID and an
// expandable paragraph's link. Both belong to the source's tables and would point at other rows,
// or none, in this project.
void TfrmImportPages::MarkersStep(RVDocument &doc, TImportPagesRun &run)
{
    const bool tr = ImportSourceIsTranslation();
    EachItem(doc, [&](RVItem &item) {
        if (IsControl(item, "TCondition")) {
            if (tr)
                return;
            DataSet &con = m_source->dsICon;
            bool ok = false;
            const int id = item.Control->StringProp(QStringLiteral("Caption")).toInt(&ok);
            if (!ok || !con.Locate(QStringLiteral("ID"), id))
                return;
            // IDs differ between projects, so the name ties the two together: if "Pro" is 4 in the
            // source and 9 here, the Caption changes from "4" to "9".
            const QString name = con.FieldByName(u"Condition").AsString();
            DataSet q(&dm->db);
            q.SetCommandText(QStringLiteral("select ID from Conditions where Condition = :V"));
            q.ParamByName(QStringLiteral("V")).SetValue(name);
            q.Open();
            // 0 stands for a name not found, and the condition is then created from the source's
            // row, with its ID read after Post.
            int target = q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
            q.Close();
            if (!target) {
                DataSet &dst = dm->dsConditions;
                dst.Append();
                CopyColumns(con, dst, {"Condition", "Use", "Color", "FontColor", "Notes"});
                dst.Post();
                target = dst.FieldByName(u"ID").AsInteger();
            }
            item.Control->SetProperty(QStringLiteral("Caption"), QString::number(target));
        } else if (IsControl(item, "TExpandablePara")) {
            const QString old = item.Control->StringProp(QStringLiteral("Caption"));
            const auto it = run.ExpandableLinks.constFind(old);
            // A number with no entry in the run's map leaves the marker as it was.
            if (it != run.ExpandableLinks.constEnd())
                item.Control->SetProperty(QStringLiteral("Caption"), it.value());
        }
    });
}

// Goes only through the links this run wrote, so a link the project had before still leads to its
// own page of that context string.
void TfrmImportPages::RetargetLinks(const TImportPagesRun &run)
{
    if (run.Renamed.isEmpty() || run.NewLinkIDs.isEmpty())
        return;
    for (int id : run.NewLinkIDs) {
        DataSet q(&dm->db);
        q.SetCommandText(QStringLiteral("select LinkToCS from Links where LinkID = :V"));
        q.ParamByName(QStringLiteral("V")).SetValue(id);
        q.Open();
        // A link row that is no longer there gives an empty target, and the lookup below then
        // passes over it unless an empty name was renamed.
        const QString to = q.IsEmpty() ? QString() : q.Fields(0).AsString();
        q.Close();
        const auto it = run.Renamed.constFind(to.toLower());
        if (it == run.Renamed.constEnd())
            continue;
        dm->db.Execute(QStringLiteral("update Links set LinkToCS = :C where LinkID = :L"),
                       {{QStringLiteral("C"), it.value()}, {QStringLiteral("L"), id}});
        SiMain().LogMessage(QStringLiteral("Link ") + QString::number(id) + QStringLiteral(" now goes to ") + it.value());
    }
    // The updates above went straight to the database, so an open Links dataset would go on
    // showing the old targets until refreshed.
    if (dm->dsLinks.Active())
        dm->dsLinks.Refresh();
}

} // namespace qv
