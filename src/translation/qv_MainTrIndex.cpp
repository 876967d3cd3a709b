/*
 * Edits the translations of index keywords, with the list on one side and the original and
 * translated keyword on the other. Typed text stays in the fields until SaveChanges, a status
 * click or a change to another node in the tree writes it to dsTrK through SaveEntry. L.LoadedID
 * holds the ID of the entry the fields show, and the save paths compare it with the focused record
 * so that text does not land in another entry. Marking an entry green also copies the translation
 * to a matching row of dsTrKT.
 */
#include "translation/qv_MainTrIndex.h"


#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "platform/database/DataSet.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace qv {

namespace {

// Ties the shared list helper to dsTrK. The SynchLog, SynchLabel and SynchField values supply the
// wording and the column for the helper's log line about positioning the dataset.
TTrListConfig IndexConfig()
{
    TTrListConfig c;
    c.List = TTrList::Index;
    c.ListName = QStringLiteral("vtTrI");
    c.Dataset = [](Tdm &d) { return &d.dsTrK; };
    c.Counters = QStringLiteral("Index");
    c.SynchLog = QStringLiteral("SynchTrIndexWithCurrentTrIndexEntry, ID=");
    c.SynchLabel = QStringLiteral(", TrKeyword=");
    c.SynchField = QStringLiteral("KeywordTranslated");
    c.StatusLogNames[0] = QStringLiteral("btnTrKStatusRedClick");
    c.StatusLogNames[1] = QStringLiteral("btnTrKStatusAmberClick");
    c.StatusLogNames[2] = QStringLiteral("btnTrKStatusGreenClick");
    c.ButtonPrefix = QStringLiteral("btnTrKStatus");
    c.Columns = {{QString(), QStringLiteral("Status"), 24, TTrColumn::Status},
                 {QStringLiteral("IDS_TRANSLATED_KEYWORD"), QStringLiteral("Translated Keyword"), 150, TTrColumn::Extra},
                 {QStringLiteral("IDS_ORIGINAL_KEYWORD"), QStringLiteral("Original Keyword"), 150, TTrColumn::Original},
                 {QStringLiteral("IDS_REVISION"), QStringLiteral("Revision"), 80, TTrColumn::Revision}};
    return c;
}

} // namespace

// L comes first and creates the tree, the revision box and the status buttons, whose pointers the
// body copies. The fields, menu actions and labels must all exist before FormCreate at the end
// sets their texts.
TfrmMainTrIndex::TfrmMainTrIndex(TTrListHost &host, QWidget *parent) : QWidget(parent), L(host, IndexConfig(), this)
{
    setObjectName(QStringLiteral("frmMainTrIndex"));
    vtTrI = L.List;
    fldRevisionK = L.RevisionBox;
    L.NameRevisionBox(QStringLiteral("fldRevisionK"));
    btnTrKStatusRed = L.StatusButtons[0];
    btnTrKStatusAmber = L.StatusButtons[1];
    btnTrKStatusGreen = L.StatusButtons[2];
    labTranslation = TrHeading(this, QStringLiteral("labTranslation"), QStringLiteral("TRANSLATION"));
    labTranslated = new QLabel(QStringLiteral("Translated:"), this);
    labTranslated->setObjectName(QStringLiteral("labTranslated"));
    labOriginal = new QLabel(QStringLiteral("Original:"), this);
    labOriginal->setObjectName(QStringLiteral("labOriginal"));
    fldTrIndexOriginal = new QLineEdit(this);
    fldTrIndexOriginal->setObjectName(QStringLiteral("fldTrIndexOriginal"));
    MakeOriginalField(fldTrIndexOriginal);
    fldTrIndexTranslated = new QLineEdit(this);
    fldTrIndexTranslated->setObjectName(QStringLiteral("fldTrIndexTranslated"));

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->addWidget(vtTrI, 1);
    auto *side = new QVBoxLayout;
    root->addLayout(side, 1);
    L.AddStatusRow(side, labTranslation);
    side->addWidget(labOriginal);
    side->addWidget(fldTrIndexOriginal);
    side->addWidget(labTranslated);
    side->addWidget(fldTrIndexTranslated);
    side->addStretch(1);

    popTrI = new QMenu(this);
    popTrI->setObjectName(QStringLiteral("popTrI"));
    mnuTrIExportToXML = popTrI->addAction(QStringLiteral("Export to XML"));
    mnuTrIExportToXML->setObjectName(QStringLiteral("mnuTrIExportToXML"));
    mnuTrIImportFromXML = popTrI->addAction(QStringLiteral("Import from XML"));
    mnuTrIImportFromXML->setObjectName(QStringLiteral("mnuTrIImportFromXML"));
    mnuTrISeparator = popTrI->addSeparator();
    popTrTPrintTranslationList = L.AddPrintCommand(popTrI, [this] { popTrTPrintTranslationListClick(); });
    // Starts with no XML handlers, which leaves both commands disabled until the owner supplies
    // them. It needs the two actions created above.
    SetXmlCommands({}, {});
    // The handler is looked up when the command is triggered, so one supplied later works without
    // a new connection. The test is needed because calling an empty std::function throws.
    connect(mnuTrIExportToXML, &QAction::triggered, this, [this] { if (m_exportXml) m_exportXml(); });
    connect(mnuTrIImportFromXML, &QAction::triggered, this, [this] { if (m_importXml) m_importXml(); });

    vtTrI->OnFocusChanged = [this](VirtualTree *, PVirtualNode n, int) { vtTrIFocusChanged(n); };
    vtTrI->OnChange = [this](VirtualTree *, PVirtualNode n) { vtTrIChange(n); };
    connect(btnTrKStatusRed, &QToolButton::clicked, this, [this] { btnTrKStatusRedClick(); });
    connect(btnTrKStatusAmber, &QToolButton::clicked, this, [this] { btnTrKStatusAmberClick(); });
    connect(btnTrKStatusGreen, &QToolButton::clicked, this, [this] { btnTrKStatusGreenClick(); });
    // The text field has no change handler here; typing reaches the page through this key handler,
    // whose return value is dropped.
    OnKeyDown(fldTrIndexTranslated, [this](const QKeyEvent &e) { fldTrIndexTranslatedKeyDown(e); });
    FormCreate();
}

TfrmMainTrIndex::~TfrmMainTrIndex() = default;

// Either handler may be empty, which disables its command alone. The members are tested, not the
// parameters, because those have been moved from by then.
void TfrmMainTrIndex::SetXmlCommands(std::function<void()> exportToXml, std::function<void()> importFromXml)
{
    m_exportXml = std::move(exportToXml);
    m_importXml = std::move(importFromXml);
    mnuTrIExportToXML->setEnabled(bool(m_exportXml));
    mnuTrIImportFromXML->setEnabled(bool(m_importXml));
}

void TfrmMainTrIndex::FormCreate()
{
    try {
        LoadInternationalStrings();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainTrIndex.FormCreate exception: ") + What(e));
    }
}

void TfrmMainTrIndex::LoadInternationalStrings()
{
    try {
        mnuTrIExportToXML->setVisible(true);
        mnuTrIImportFromXML->setVisible(true);
        mnuTrISeparator->setVisible(true);
        mnuTrIExportToXML->setText(LoadStrW(QStringLiteral("IDS_EXPORT_TO_XML")));
        mnuTrIImportFromXML->setText(LoadStrW(QStringLiteral("IDS_IMPORT_FROM_XML")));
        L.LoadColumnCaptions();
        labTranslation->setText(LoadStrW(QStringLiteral("IDS_TRANSLATION")));
        labTranslated->setText(LoadStrW(QStringLiteral("IDS_TRANSLATED")) + QLatin1Char(':'));
        labOriginal->setText(LoadStrW(QStringLiteral("IDS_ORIGINAL")) + QLatin1Char(':'));
        L.LoadStatusHints();
        L.LayoutRevisionBox();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainTrIndex.LoadInternationalStrings exception: ") + What(e));
    }
}

// The fields are cleared first, so a list that turns out empty does not leave the previous keyword
// on show.
void TfrmMainTrIndex::LoadFields()
{
    ClearFields();
    L.Fill([this](PVirtualNode n) { vtTrIFocusChanged(n); });
}

// Replaces the choices but keeps the revision on show. With "B" shown and the new list A, B, C,
// clearing loses "B" and adding the items to the empty box selects "A"; SetRevision then puts "B"
// back. Without that step the entry would look edited.
void TfrmMainTrIndex::FillRevisionBox(const QStringList &revisions)
{
    const QString shown = L.Revision();
    fldRevisionK->clear();
    fldRevisionK->addItems(revisions);
    L.SetRevision(shown);
}

// Empties the texts only: the revision box keeps its choices, and L.LoadedID is not changed.
void TfrmMainTrIndex::ClearFields()
{
    try {
        LogMessage(QStringLiteral("Clearing TrIndex Fields"));
        fldTrIndexTranslated->clear();
        fldTrIndexOriginal->clear();
        fldRevisionK->setEditText(QString());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainTrIndex.ClearFields exception: ") + What(e));
    }
}

// Loads the focused keyword into the fields, provided the list is ready and the dataset can be
// placed on its row.
void TfrmMainTrIndex::vtTrIFocusChanged(VirtualNode *node)
{
    try {
        if (!L.Ready() || !node || !vtTrI->FocusedNode())
            return;
        const TPageNodeData *rec = L.Record(node);
        // Leaving early for the entry already loaded protects unsaved typing, which exists only in
        // the fields and would be overwritten by a reload.
        if (!rec || rec->TableID == L.LoadedID)
            return;
        if (!L.Synch())
            return;
        DataSet &ds = *L.Data();
        LogMessage(QStringLiteral("vtTrIFocusChanged: Loading ") + TrQuoted(ds.FieldByName(u"KeywordTranslated").AsString()));
        // From here on the fields count as belonging to this entry; saving and HasUnsavedEdits
        // rely on this ID.
        L.LoadedID = ds.FieldByName(u"ID").AsInteger();
        fldTrIndexTranslated->setText(ds.FieldByName(u"KeywordTranslated").AsString());
        fldTrIndexOriginal->setText(ds.FieldByName(u"KeywordOriginal").AsString());
        L.SetRevision(ds.FieldByName(u"TrRevision").AsString());
        LogMessage(QStringLiteral("Translated Index=") + ds.FieldByName(u"KeywordTranslated").AsString());
        L.ShowStatus(ds.FieldByName(u"StatusIndex").AsInteger());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtTrIFocusChanged exception: ") + What(e));
    }
}

// Writes keyword and revision together if either differs from the row. The caller must have
// checked LoadedID and run Synch successfully, because this routine takes the dataset as it stands
// and does not test it for null.
void TfrmMainTrIndex::SaveEntry(const QString &logPrefix)
{
    DataSet &ds = *L.Data();
    LogMessage(logPrefix + TrQuoted(ds.FieldByName(u"KeywordTranslated").AsString()));
    const QString keyword = fldTrIndexTranslated->text();
    const QString revision = L.Revision();
    // Skips the post when nothing changed. Changing "Drucken" to "Ausdruck" under the same
    // revision still goes on to write both columns, as does a new revision with the same keyword.
    if (keyword == ds.FieldByName(u"KeywordTranslated").AsString() && revision == ds.FieldByName(u"TrRevision").AsString())
        return;
    TTrListPage::EditRow(ds);
    ds.FieldByName(u"KeywordTranslated").SetAsString(keyword);
    ds.FieldByName(u"TrRevision").SetAsString(revision);
    LogMessage(QStringLiteral("About to Save. Translation = ") + TrQuoted(keyword) + QStringLiteral(", Revision=") +
               TrQuoted(revision));
    ds.Post();
    // HasUnsavedEdits compares the fields with this record and not with the dataset. If the record
    // were not updated, a saved entry would still count as edited.
    L.UpdateFocused([&](TPageNodeData &r) {
        r.TrRevision = revision;
        r.SecondText = keyword;
    });
    LogMessage(QStringLiteral("Saved"));
}

// Saves the focused entry when the tree reports a change on a different node, which is the moment
// before its fields are replaced. A change reported for the focused node itself saves nothing.
void TfrmMainTrIndex::vtTrIChange(VirtualNode *node)
{
    try {
        if (!L.MaySave(true) || node == vtTrI->FocusedNode())
            return;
        // Only the entry whose keyword the fields show is written from them.
        if (const TPageNodeData *rec = L.FocusedRecord(); !rec || rec->TableID != L.LoadedID)
            return;
        if (!L.Synch())
            return;
        SaveEntry(QStringLiteral("vtTrIChange: Saving "));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("treeTrIndexChanging exception: ") + What(e));
    }
}

// Saves the shown entry on request and also serves as a step of StatusClick. Calling it with
// nothing edited is harmless, since SaveEntry returns before it opens the row for editing.
void TfrmMainTrIndex::SaveChanges()
{
    try {
        if (!L.MaySave(true))
            return;
        // After this test the focused record and the fields are known to describe the same entry;
        // only then is the dataset positioned for writing.
        if (const TPageNodeData *rec = L.FocusedRecord(); !rec || rec->TableID != L.LoadedID)
            return;
        if (!L.Synch())
            return;
        SaveEntry(QStringLiteral("Tr Index: Manually Saving "));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainTrIndex.SaveChanges exception: ") + What(e));
    }
}

// Works from the list record alone and does not move the dataset. Without a focused record, or
// when the fields show another entry, there is nothing to report and the answer is false.
bool TfrmMainTrIndex::HasUnsavedEdits()
{
    const TPageNodeData *rec = L.FocusedRecord();
    return rec && rec->TableID == L.LoadedID &&
           (fldTrIndexTranslated->text() != rec->SecondText || L.Revision() != rec->TrRevision);
}

// Saves the typed text along with the new status, at a point that depends on the colour: green
// saves in the AfterIcons step, red and amber in BeforeWrite.
void TfrmMainTrIndex::StatusClick(int status)
{
    TTrListPage::StatusSteps steps;
    if (status == 2) {
        steps.AfterIcons = [this] {
            SaveChanges();
            // The keyword's first page row carries the translation too.
            Tdm *d = L.Host.DataModule();
            // The copy to dsTrKT is optional: without a data module or with that table closed, the
            // step ends after the keyword itself is saved.
            if (!d || !d->dsTrKT.Active())
                return;
            DataSet &kt = d->dsTrKT;
            const QString original = fldTrIndexOriginal->text();
            // Searches from the top for an exact, case-sensitive match and stops at the first.
            // With rows "Setup", "Print", "Print" and the original "Print", the second row gets
            // the translation and the third stays as it is. The cursor of dsTrKT is left on the
            // row written.
            for (kt.First(); !kt.Eof(); kt.Next())
                if (kt.FieldByName(u"KeywordOriginal").AsString() == original) {
                    TTrListPage::EditRow(kt);
                    kt.FieldByName(u"KeywordTranslated").SetAsString(fldTrIndexTranslated->text());
                    kt.Post();
                    break;
                }
        };
    } else {
        steps.BeforeWrite = [this] { SaveChanges(); };
    }
    L.StatusClick(status, steps);
}

// A key that CountingKey accepts turns an entry of status 0 or 1 green, through the same path as
// the button. An entry already at status 2 is left alone, so further typing does not repeat the
// status change and its save. Returns true only when the status click was made.
bool TfrmMainTrIndex::fldTrIndexTranslatedKeyDown(const QKeyEvent &event)
{
    try {
        if (!TTrListPage::CountingKey(event) || !L.Synch())
            return false;
        if (L.Data()->FieldByName(u"StatusIndex").AsInteger() == 2)
            return false;
        btnTrKStatusGreenClick();
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldTrIndexTranslatedKeyDown exception: ") + What(e));
    }
    return false;
}

void TfrmMainTrIndex::popTrTPrintTranslationListClick()
{
    L.Print(fldTrIndexTranslated, QStringLiteral("popTrTPrintTranslationListClick"));
}

// The callback loads the fields for the node the helper moves to, by the same routine as a focus
// change.
void TfrmMainTrIndex::MoveToNeighbour(bool forward)
{
    L.MoveToNeighbour(forward, [this](PVirtualNode n) { vtTrIFocusChanged(n); });
}

} // namespace qv
