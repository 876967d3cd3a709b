#include "translation/qv_MainTrV.h"

#include "translation/qv_TrPageKit.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "platform/database/DataSet.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>

namespace qv {

namespace {

TTrListConfig VariablesConfig()
{
    TTrListConfig c;
    c.List = TTrList::Variables;
    c.ListName = QStringLiteral("vtTrV");
    c.Dataset = [](Tdm &d) { return &d.dsTrVar; };
    c.Counters = QStringLiteral("V");
    c.SynchLog = QStringLiteral("SynchTrVWithCurrentTrVEntry, ID=");
    c.SynchLabel = QStringLiteral(", TrVariable=");
    c.SynchField = QStringLiteral("Variable");
    c.StatusLogNames[0] = QStringLiteral("btnTrVarStatusRedClick");
    c.StatusLogNames[1] = QStringLiteral("btnTrVarStatusAmberClick");
    c.StatusLogNames[2] = QStringLiteral("btnTrVarStatusGreenClick");
    c.ButtonPrefix = QStringLiteral("btnTrVStatus");
    c.Columns = {{QString(), QStringLiteral("Status"), 24, TTrColumn::Status},
                 {QStringLiteral("IDS_VARIABLE"), QStringLiteral("Variable"), 150, TTrColumn::Title},
                 {QStringLiteral("IDS_REVISION"), QStringLiteral("Revision"), 80, TTrColumn::Revision}};
    return c;
}

} // namespace

TfrmMainTrV::TfrmMainTrV(TTrListHost &host, QWidget *parent) : QWidget(parent), L(host, VariablesConfig(), this)
{
    setObjectName(QStringLiteral("frmMainTrV"));
    vtTrV = L.List;
    fldRevisionV = L.RevisionBox;
    L.NameRevisionBox(QStringLiteral("fldRevisionV"));
    btnTrVStatusRed = L.StatusButtons[0];
    btnTrVStatusAmber = L.StatusButtons[1];
    btnTrVStatusGreen = L.StatusButtons[2];
    rvsV = std::make_shared<RVStyle>();
    rvTrV = new RichViewEdit(this);
    rvTrV->setObjectName(QStringLiteral("rvTrV"));
    rvTrV->SetStyle(rvsV);
    rvTrVOriginal = new RichViewEdit(this);
    rvTrVOriginal->setObjectName(QStringLiteral("rvTrVOriginal"));
    rvTrVOriginal->SetStyle(rvsV);
    rvTrVOriginal->setReadOnly(true);
    labTranslation = TrHeading(this, QStringLiteral("labTranslation"), QStringLiteral("TRANSLATION"));
    labOriginal = TrHeading(this, QStringLiteral("labOriginal"), QStringLiteral("ORIGINAL"));

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->addWidget(vtTrV, 2);
    auto *side = new QVBoxLayout;
    root->addLayout(side, 3);
    L.AddStatusRow(side, labTranslation);
    side->addWidget(rvTrV, 1);
    side->addWidget(labOriginal);
    side->addWidget(rvTrVOriginal, 1);

    popTrV = new QMenu(this);
    popTrV->setObjectName(QStringLiteral("popTrV"));
    popTrTPrintTranslationList = L.AddPrintCommand(popTrV, [this] { popTrTPrintTranslationListClick(); });

    vtTrV->OnFocusChanged = [this](VirtualTree *, PVirtualNode n, int) { vtTrVFocusChanged(n); };
    vtTrV->OnChange = [this](VirtualTree *, PVirtualNode n) { vtTrVChange(n); };
    connect(btnTrVStatusRed, &QToolButton::clicked, this, [this] { btnTrVStatusRedClick(); });
    connect(btnTrVStatusAmber, &QToolButton::clicked, this, [this] { btnTrVStatusAmberClick(); });
    connect(btnTrVStatusGreen, &QToolButton::clicked, this, [this] { btnTrVStatusGreenClick(); });
    try {
        FormCreate();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainTrV.FormCreate exception: ") + What(e));
    }
}

TfrmMainTrV::~TfrmMainTrV() = default;

RichViewEdit *TfrmMainTrV::Editor(const QString &name)
{
    if (name == QLatin1String("rvTrV"))
        return rvTrV;
    if (name == QLatin1String("rvTrVOriginal"))
        return rvTrVOriginal;
    return nullptr;
}

void TfrmMainTrV::LoadInternationalStrings()
{
    try {
        L.LoadColumnCaptions();
        L.LoadStatusHints();
        labTranslation->setText(LoadStrW(QStringLiteral("IDS_TRANSLATION")));
        L.LayoutRevisionBox();
        labOriginal->setText(LoadStrW(QStringLiteral("IDS_ORIGINAL")).toUpper());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainTrV.LoadInternationalStrings exception: ") + What(e));
    }
}

void TfrmMainTrV::LoadFields()
{
    ClearFields();
    L.Fill([this](PVirtualNode n) { vtTrVFocusChanged(n); });
}

void TfrmMainTrV::ClearFields()
{
    try {
        for (RichViewEdit *ed : {rvTrV, rvTrVOriginal}) {
            const bool ro = ed->isReadOnly();
            ed->setReadOnly(false);
            ed->Clear();
            ed->Format();
            ed->setReadOnly(ro);
        }
        rvTrV->SetModified(false);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainTrV.ClearFields exception: ") + What(e));
    }
}

void TfrmMainTrV::AssignRevisionComboItems(const QStringList &)
{
    L.AssignRevisionComboItems(QStringLiteral("TfrmMainTrV.AssignRevisionComboItems"));
}

void TfrmMainTrV::vtTrVFocusChanged(VirtualNode *node)
{
    try {
        if (!L.Ready() || !node || !vtTrV->FocusedNode())
            return;
        const TPageNodeData *rec = L.Record(node);
        if (!rec || rec->TableID == L.LoadedID || !L.Synch())
            return;
        DataSet &ds = *L.Data();
        LogMessage(QStringLiteral("vtTrVFocusChanged: Loading ") + TrQuoted(ds.FieldByName(u"Variable").AsString()));
        L.LoadedID = ds.FieldByName(u"ID").AsInteger();
        L.SetRevision(ds.FieldByName(u"TrRevision").AsString());
        L.Host.SetUpdatingStyleBoxes(true);
        const QByteArray translated = ds.FieldByName(u"ReplaceWithTranslated").AsBytes();
        InsertTrDocument(*rvTrV, translated, 69);
        rvTrV->Format();
        rvTrV->ClearUndo();
        rvTrV->SetModified(false);
        // A huge value loses its unused styles at once (no warning line on this page), before the
        // original adds its styles to the shared sheet; the next save writes it back smaller.
        if (qint64(translated.size()) > kTrDocumentReduceAbove) {
            try {
                rvTrV->DeleteUnusedStyles(true, true, true);
            } catch (const std::exception &e) {
                // Only a saving of space: the document stays as it is.
                LogErrorLine(QStringLiteral("TfrmMainTrV.vtTrVFocusChanged reduce"), What(e));
            }
            rvTrV->SetModified(true);
        }
        rvTrVOriginal->setReadOnly(false);
        InsertTrDocument(*rvTrVOriginal, ds.FieldByName(u"ReplaceWithOriginal").AsBytes(), 70);
        rvTrVOriginal->Format();
        rvTrVOriginal->ClearUndo();
        rvTrVOriginal->setReadOnly(true);
        rvTrVOriginal->SetModified(false);
        SetTrEditorRightToLeft(rvTrV, L.Host.RightToLeft());
        L.Host.SetUpdatingStyleBoxes(false);
        L.ShowStatus(ds.FieldByName(u"StatusIndex").AsInteger());
        L.Host.TranslationStyleChanged();
    } catch (const std::exception &e) {
        L.Host.SetUpdatingStyleBoxes(false);
        LogMessage(QStringLiteral("vtTrVFocusChanged exception: ") + What(e));
    }
}

void TfrmMainTrV::vtTrVChange(VirtualNode *)
{
    try {
        if (!L.MaySave(true))
            return;
        // The editor holds the value of the entry last loaded: the list reports a change once
        // more after the focus moved, and that call must not write it into the new row.
        if (const TPageNodeData *rec = L.FocusedRecord(); !rec || rec->TableID != L.LoadedID)
            return;
        if (!L.Synch())
            return;
        DataSet &ds = *L.Data();
        LogMessage(QStringLiteral("vtTrVChange: Saving ") + TrQuoted(ds.FieldByName(u"Variable").AsString()));
        const QString revision = L.Revision();
        if (revision == ds.FieldByName(u"TrRevision").AsString() && !rvTrV->Modified())
            return;
        TTrListPage::EditRow(ds);
        ds.FieldByName(u"TrRevision").SetAsString(revision);
        ds.FieldByName(u"ReplaceWithTranslated").SetAsBytes(TrDocumentBytes(*rvTrV, true));
        rvTrV->SetModified(false);
        ds.Post();
        L.UpdateFocused([&](TPageNodeData &r) { r.TrRevision = revision; });
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("treeVChanging exception: ") + What(e));
    }
}

void TfrmMainTrV::SaveChanges()
{
    try {
        vtTrVChange(vtTrV->FocusedNode());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainTrV.SaveChanges exception: ") + What(e));
    }
}

bool TfrmMainTrV::HasUnsavedEdits()
{
    const TPageNodeData *rec = L.FocusedRecord();
    return rec && rec->TableID == L.LoadedID && (rvTrV->Modified() || L.Revision() != rec->TrRevision);
}

void TfrmMainTrV::StatusClick(int status)
{
    TTrListPage::StatusSteps steps;
    steps.BeforeWrite = [this] { vtTrVChange(vtTrV->FocusedNode()); };
    L.StatusClick(status, steps);
}

void TfrmMainTrV::popTrTPrintTranslationListClick()
{
    L.Print(fldRevisionV, QStringLiteral("popTrTPrintTranslationListClick"));
}

void TfrmMainTrV::MoveToNeighbour(bool forward)
{
    L.MoveToNeighbour(forward, [this](PVirtualNode n) { vtTrVFocusChanged(n); });
}

} // namespace qv
