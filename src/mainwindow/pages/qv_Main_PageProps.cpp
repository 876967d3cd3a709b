// The main window's page property documents: read from a page row (completed when short),
// written back to topics and popups, saved after each change of the properties panel, and
// the two project colours of the page editors.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_PageProperties.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QTabWidget>

namespace qv {

namespace {


// Moves page property lists between the rows of the data module and the stores in Props, and
// paints the editors with the two project colours. A load unpacks the Properties field of a row
// into a store; when the list had to be completed the store is marked as modified, and
// LoadPageProperties then saves it straight away. The two savers write only a modified store, and
// always into the current row of dsT or dsP, so that row has to be the right one before they run.
// Each TfrmMain method here catches std::exception and logs it, so a caller gets no sign of a
// failure.
bool PagePropsEditing(const DataSet &ds) { return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert; }

} // namespace

void TfrmMain::LoadPageProperties(DataSet &source)
{
    try {
        // The kind of page is told by the address of the dataset: dsT means a topic, and another
        // dataset is taken as a popup, for which the current row of dsP is read and not the one
        // passed in.
        const bool topic = dm && &source == &dm->dsT;
        DataSet &ds = topic ? dm->dsT : dm->dsP;
        const QString title = ds.FieldByName(u"Title").AsString();
        LogMessage(QStringLiteral("frmMain.LoadPageProperties: ") + title);
        LogMessage(topic ? QStringLiteral("  LoadPageProperties: Loading Topic Properties")
                         : QStringLiteral("  LoadPageProperties: Loading Popup Properties"));
        LogMessage(QStringLiteral("  LoadPageProperties: Title=") + title + QStringLiteral(", ID=") +
                   ds.FieldByName(u"ID").AsString());
        TPropertyStore &props = Props.rvPageProperties;
        const PagePropertiesLoad load =
            LoadPagePropertyBlob(props, ds.FieldByName(u"Properties").AsBytes(), RvfPropertyItems, TPropertyStore::PageStoreFill::Blanks);
        Props.PageIsPopup = !topic;
        if (load.Legacy)
            LogMessage(QStringLiteral("  LoadPageProperties: Reverting to Stream otherwise properties would be knackered"));
        else
            LogMessage(QStringLiteral("  LoadPageProperties: Properties are good"));
        // A stream that fails to load comes back as text in load.Error, not as an exception, so
        // the method goes on with whatever the store holds.
        if (!load.Error.isEmpty()) {
            SiMain().LogError(QStringLiteral("LoadRVFFromStream ABC01 exception: ") + load.Error);
            LogMessage(QStringLiteral("* EXCEPT LoadRVFFromStream ABC01: ") + load.Error);
        }
        if (load.Completed) {
            LogMessage(QStringLiteral("  LoadPageProperties: PageProps - initialise for the first time. Count=") +
                       QString::number(props.Count()));
            // The savers return at once on an unmodified store, so without this mark the completed
            // list would not reach the row. While BO_FormLoaded is still false they return as
            // well, and the store then simply stays modified.
            props.SetModified(true);
            topic ? SaveTopicProperties() : SavePopupProperties();
        }
        // Runs after the completion and its save, so the panel shows the completed list.
        PagePropsPanel().LoadLocalPageProperties(topic);
        LogMessage(QStringLiteral("  LoadPageProperties: End"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EXCEPTION - LoadPageProperties: ") + What(e));
    }
}

void TfrmMain::LoadPageProperties2(DataSet &source)
{
    try {
        // Works like LoadPageProperties but on the generic datasets and on a store of its own,
        // rvPageProperties2, so the properties of the page in the editor are left alone.
        const bool topic = dm && &source == &dm->dsTGeneric;
        DataSet &ds = topic ? dm->dsTGeneric : dm->dsPGeneric;
        LogMessage(QStringLiteral("LoadPageProperties2"));
        LogMessage((topic ? QStringLiteral("Loading Topic Properties: ") : QStringLiteral("Loading Popup Properties: ")) +
                   ds.FieldByName(u"Title").AsString());
        TPropertyStore &props = Props.rvPageProperties2;
        const PagePropertiesLoad load =
            LoadPagePropertyBlob(props, ds.FieldByName(u"Properties").AsBytes(), RvfPropertyItems, TPropertyStore::PageStoreFill::Empty);
        LogMessage(load.Legacy ? QStringLiteral("Reverting to Stream otherwise properties would be knackered")
                               : QStringLiteral("Properties are good"));
        if (!load.Error.isEmpty()) {
            SiMain().LogError(QStringLiteral("LoadRVFFromStream ABC02 exception: ") + load.Error);
            LogMessage(QStringLiteral("* EXCEPT LoadRVFFromStream ABC02: ") + load.Error);
        }
        if (load.Completed) {
            // Only marks the store; unlike LoadPageProperties, nothing is written to the row here.
            props.SetModified(true);
            LogMessage(QStringLiteral("LoadPageProperties2: 22=") + props.Get(22));
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EXCEPTION - LoadPageProperties2: ") + What(e));
    }
}

void TfrmMain::LoadCompilingPageProperties(DataSet &ds)
{
    try {
        // This is the same store LoadPageProperties fills, so after this call it holds the
        // properties of the row in ds, whichever page the editor shows.
        TPropertyStore &props = Props.rvPageProperties;
        const PagePropertiesLoad load =
            LoadPagePropertyBlob(props, ds.FieldByName(u"Properties").AsBytes(), RvfPropertyItems, TPropertyStore::PageStoreFill::Empty);
        if (!load.Error.isEmpty()) {
            SiMain().LogError(QStringLiteral("LoadRVFFromStream ABC03 exception: ") + load.Error);
            LogMessage(QStringLiteral("* EXCEPT LoadRVFFromStream ABC03: ") + load.Error);
        }
        // Clears the mark even when the list was completed. SaveTopicProperties would otherwise
        // write this page's values into whatever row dsT stands on.
        props.SetModified(false);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EXCEPTION - LoadCompilingPageProperties: ") + What(e));
    }
}

void TfrmMain::LoadTranslationPageProperties(DataSet &ds)
{
    try {
        LogMessage(QStringLiteral("LoadTranslationPageProperties"));
        TPropertyStore &props = Props.rvTranslationPageProperties;
        const QString memo = ds.FieldByName(u"TranslationProperties").AsString();
        // Counts line breaks, taken before the load: "a\r\nb\r\n" gives 2, a last line without a
        // break is not counted, and an empty memo gives 0. The count serves only the log message
        // below: 99 is reported as a first initialisation, 100 is not.
        const int before = memo.isEmpty() ? 0 : int(memo.count(QStringLiteral("\r\n")));
        LoadTranslationPropertyText(props, memo);
        if (before < 100)
            LogMessage(QStringLiteral("Translation Properties - initialise for the first time Count=") + QString::number(before));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("EXCEPTION - LoadTranslationPageProperties: ") + What(e));
    }
}

void TfrmMain::SaveTopicProperties()
{
    try {
        if (!BO_FormLoaded || !dm || !Props.rvPageProperties.Modified())
            return;
        DataSet &ds = dm->dsT;
        LogMessage(QStringLiteral("Saving Topic Properties"));
        LogMessage(QStringLiteral("  SaveTopicProperties: dm.dsT.FieldByName(ImageIndex)=") + ds.FieldByName(u"ImageIndex").AsString());
        // A row already in Edit or Insert is used as it is, so values pending in its other fields
        // are posted together with the properties.
        if (!PagePropsEditing(ds))
            ds.Edit();
        bool cut = false;
        const QByteArray blob = TopicPropertiesBlob(Props.rvPageProperties, ds.FieldByName(u"ID").AsInteger(), true, &cut);
        ds.FieldByName(u"Properties").SetAsBytes(blob);
        if (cut) {
            // The blob was cut to the limit, so the list in memory is shortened too before it is
            // marked as saved; otherwise it would differ from the row.
            Props.rvPageProperties.Truncate(I_MAX_PAGE_PROPERTY_COUNT);
            LogMessage(QStringLiteral("  I_MAX_PAGE_PROPERTY_COUNT exceeded: New size=") + QString::number(blob.size()));
        }
        ds.Post();
        // Cleared only after Post has succeeded: if an earlier step throws, the store stays
        // modified and the next save tries again.
        Props.rvPageProperties.SetModified(false);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("SaveTopicProperties exception: ") + What(e));
        // Leaves no half-finished edit open on the row. Changes pending in its other fields are
        // dropped with it.
        if (dm && PagePropsEditing(dm->dsT))
            dm->dsT.Cancel();
    }
}

void TfrmMain::SavePopupProperties()
{
    try {
        if (!BO_FormLoaded || !dm || !Props.rvPageProperties.Modified())
            return;
        DataSet &ds = dm->dsP;
        TPropertyStore &props = Props.rvPageProperties;
        LogMessage(QStringLiteral("Saving Popup Properties"));
        LogMessage(QStringLiteral("28=") + props.Get(28));
        LogMessage(QStringLiteral("29=") + props.Get(29));
        LogMessage(QStringLiteral("30=") + props.Get(30));
        if (!PagePropsEditing(ds))
            ds.Edit();
        // Popups are written straight from the store, without the page ID and the count limit that
        // topics go through.
        ds.FieldByName(u"Properties").SetAsBytes(props.ToUtf16(true));
        ds.Post();
        props.SetModified(false);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("SavePopupProperties exception: ") + What(e));
        if (dm && PagePropsEditing(dm->dsP))
            dm->dsP.Cancel();
    }
}

void TfrmMain::ForcePagePropertiesToBeSaved()
{
    try {
        if (!dm)
            return;
        if (pcLeft->currentWidget() == tsC) {
            // The navigation list stands in for the contents tree while it is visible and has
            // nodes; the focused node of the chosen tree names the topic.
            VirtualTree *tree = vtNav->isVisible() && vtNav->TotalCount() > 0 ? vtNav : vtC;
            const TPageNodeData *rec = tree->GetNodeData<TPageNodeData>(tree->FocusedNode());
            if (!rec)
                throw Exception(QStringLiteral("no focused contents node"));
            // SaveTopicProperties writes into the current row, so dsT must stand on the focused
            // topic first. With dsT on 12 and the node on 7, Locate moves it to 7; if there is no
            // row 7, the throw ends in the catch below and nothing is saved.
            if (dm->dsT.FieldByName(u"ID").AsInteger() != rec->TableID && !dm->dsT.Locate(QStringLiteral("ID"), rec->TableID))
                throw Exception(QStringLiteral("topic ") + QString::number(rec->TableID) + QStringLiteral(" not found"));
            SaveTopicProperties();
        } else {
            const TPageNodeData *rec = vtP->GetNodeData<TPageNodeData>(vtP->FocusedNode());
            if (!rec)
                throw Exception(QStringLiteral("no focused popup node"));
            // The same rule for popups: dsP is moved to the focused popup, or the save is given
            // up.
            if (dm->dsP.FieldByName(u"ID").AsInteger() != rec->TableID && !dm->dsP.Locate(QStringLiteral("ID"), rec->TableID))
                throw Exception(QStringLiteral("popup ") + QString::number(rec->TableID) + QStringLiteral(" not found"));
            SavePopupProperties();
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("ForcePagePropertiesToBeSaved; exception: ") + What(e));
        LogMessage(QStringLiteral("* Exception: ") + What(e));
    }
}

void TfrmMain::ApplyProjectBackgroundColors()
{
    try {
        bool rewrite = false;
        const int scroll = ProjectColorValue(GetProjectProperty(pp::ScrollColor), 16777215, &rewrite);
        // The text written back must stay equal to the default passed to ProjectColorValue above,
        // or the editors and the project would disagree on the colour.
        if (rewrite)
            SetProjectProperty(pp::ScrollColor, QStringLiteral("16777215"));
        for (RichViewEdit *e : {rvScroll, rvTrScroll, rvTrOriginal})
            if (e)
                e->SetBackgroundColor(scroll);
        LogMessage(QStringLiteral("ScrollColor=") + QString::number(scroll));
        const int nonscroll = ProjectColorValue(GetProjectProperty(pp::NonscrollColor), 16750950, &rewrite);
        if (rewrite)
            SetProjectProperty(pp::NonscrollColor, QStringLiteral("16750950"));
        // The pointers are tested one by one, so an editor that does not exist is skipped and the
        // others still get their colour.
        for (RichViewEdit *e : {rvNonscroll, rvTrNonscroll, rvTrOriginalNonscroll})
            if (e)
                e->SetBackgroundColor(nonscroll);
    } catch (const std::exception &e) {
        // Only the editors' background colours.
        LogErrorLine(QStringLiteral("TfrmMain.ApplyProjectBackgroundColors"), What(e));
    }
}

} // namespace qv
