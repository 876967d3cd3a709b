// Loading a topic from the contents tree into the page editors: whether a load is needed,
// read-only state for referenced and locked pages, the page properties, the notices of
// headings, merge entries and external pages, and the two text regions.

#include "mainwindow/qv_Main.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "import/qv_ImportQuiet.h"
#include "pages/qv_PageNodeData.h"
#include "pages/qv_PageProperties.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "platform/tree/VirtualTree.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QSignalBlocker>
#include <QTabWidget>

namespace qv {

// Turns the entry selected in the contents tree into what the page editors show. LoadTopic first
// asks IsItOkToContinue, which picks the node, refuses needless loads and resets the per-page
// state, then reads the row into dm->qT, on which the property and region steps depend. Read-only
// state is settled in steps, and later ones may tighten it. The page type and its properties then
// decide between showing text and showing a notice panel. Both failure paths, a missing row and an
// exception, leave the editors empty and read-only.
QWidget *TfrmMain::NoticePanel(const QString &name, const QString &text)
{
    if (auto *w = qobject_cast<QWidget *>(Control(name)))
        return w;
    // Panels the window does not build yet are made on first use beside the heading notice.
    auto *panel = new QLabel(text, pnlCntRight);
    // The text is used only when the panel is built; a panel that already exists is returned above
    // with the text it has.
    panel->setObjectName(name);
    panel->setAlignment(Qt::AlignCenter);
    // A new panel starts hidden, so a caller that only wants to hide it can ask for it without
    // making it flash up.
    panel->hide();
    if (pnlCntRight->layout())
        pnlCntRight->layout()->addWidget(panel);
    // Registered under the name the lookup above uses, so that later calls get this panel back
    // instead of building a second one.
    Register(panel, name);
    return panel;
}

// Both regions change together, which is why LoadTopic can test rvScroll alone and take the answer
// for the whole page.
void TfrmMain::SetPageEditorsReadOnly(bool on)
{
    rvScroll->setReadOnly(on);
    rvNonscroll->setReadOnly(on);
}

// Returns true only when a load must follow. The node is passed by reference: a null one is
// replaced by the first entry of the tree, and the caller goes on with that node.
bool TfrmMain::IsItOkToContinue(PVirtualNode &node)
{
    try {
        if (!ContentsTreeReady || !BO_FormLoaded)
            return false;
        if (!node) {
            // Forgetting the loaded ID keeps the same-topic test below from refusing the first
            // entry when it happens to be the page that was loaded last.
            I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
            node = vtC->GetFirst();
            if (node) {
                vtC->ClearSelection();
                vtC->SetSelected(node, true);
                vtC->SetFocusedNode(node);
            }
        }
        const TPageNodeData *rec = node ? vtC->GetNodeData<TPageNodeData>(node) : nullptr;
        if (node) {
            vtC->SetSelected(node, true);
            // Keeps the navigation list on the same page; a page with no entry there leaves its
            // focus where it was.
            if (rec && vtNav->TotalCount() > 0)
                if (PVirtualNode nav = GetNodeWithID(vtNav, rec->TableID))
                    vtNav->SetFocusedNode(nav);
        }
        if (!rec) {
            // No record has two meanings: an empty tree gets the "no topics" display, while a tree
            // with entries keeps its editors as they are.
            if (vtC->TotalCount() == 0) {
                ShowNoTopicsYet();
                return false;
            }
            LogMessage(QStringLiteral("LoadTopic Leaving NodeData=nil, must be deleting a Topic"));
            return false;
        }
        if (rec->TableID == I_V5_CURRENTLY_LOADED_TOPIC_ID) {
            LogMessage(QStringLiteral("LoadTopic WILL NOT RELOAD - SAME TOPIC ALREADY LOADED leaving, "
                                      "TableID=I_V5_CURRENTLY_LOADED_TOPIC_ID. ID=") +
                       QString::number(rec->TableID) + QStringLiteral(", Title=") + rec->Title);
            return false;
        }
        // After a deletion, a load of the deleted ID is refused. The first request for another ID
        // clears the flag and goes on, so with 12 deleted, 12 is turned away and 15 loads.
        if (BO_TOPIC_DELETED) {
            if (rec->TableID == I_DELETED_TOPIC_ID)
                return false;
            BO_TOPIC_DELETED = false;
        }
        LogMessage(QStringLiteral("-- LoadTopic vtC: Title=") + rec->Title + QStringLiteral(", ID=") +
                   QString::number(rec->TableID));
        // Set only once all the refusals are behind; each return in LoadTopic after this point
        // clears it again, and a new early return there must do the same.
        BO_LOADING_TOPIC = true;
        I_V5_CURRENTLY_LOADED_TOPIC_ID = rec->TableID;
        I_CURRENTLY_LOADED_TOPIC_ID = rec->TableID;
        BO_PAGE_REFERENCED = false;
        PageEditorLink().ClearPageImageNames();
        PagePropsPanel().EnablePagePropertyControls(false);
        BO_PAGE_UNREADABLE = false;
        if (statusUnicode)
            statusUnicode->hide();
        // Each load starts writable, so the read-only state of the previous page cannot carry
        // over. LoadTopic tightens it afterwards.
        SetPageEditorsReadOnly(false);
        NoticePanel(QStringLiteral("pnlNoTopicsYet"))->hide();
        return true;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("EXCEPTION: LoadTopic.IsItOkToContinue: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmMain::ShowNoTopicsYet()
{
    NoticePanel(QStringLiteral("pnlNoticeExternal"))->hide();
    NoticePanel(QStringLiteral("pnlNoticeMerge"))->hide();
    pnlRvEdits->hide();
    pnlNoticeHeading->hide();
    for (RichViewEdit *ed : {rvNonscroll, rvScroll}) {
        ed->Clear();
        ed->Format();
        ed->SetModified(false);
    }
    // The editors hold no page now: nothing is saved into a row, and the next page added or
    // opened loads whatever its ID.
    BO_RV_MODIFIED = false;
    I_V5_CURRENTLY_LOADED_TOPIC_ID = I_CURRENTLY_LOADED_TOPIC_ID = -1;
    NoticePanel(QStringLiteral("pnlNoTopicsYet"))->show();
    BO_LOADING_TOPIC = false;
}

// Works on the current row of dm->qT, so GetTopicFromTable must have succeeded first. Exceptions
// are logged here and do not reach LoadTopic.
void TfrmMain::LoadTopicProperties()
{
    try {
        const QString title = dm->qT.FieldByName(u"Title").AsString();
        SiMain().EnterMethod(QStringLiteral("BEGIN LoadTopicProperties: ") + title);
        PlainPageStream = dm->qT.FieldByName(u"Properties").AsBytes();
        LogMessage(QStringLiteral("  LoadPageProperties: Title=") + title + QStringLiteral(", ID=") +
                   dm->qT.FieldByName(u"ID").AsString());
        TPropertyStore &props = Props.rvPageProperties;
        // The store is shared from page to page; without clearing it, a page with an empty
        // Properties field would show the values of the page before it.
        props.Clear();
        if (!PlainPageStream.isEmpty())
            props.LoadFromUtf16(PlainPageStream);
        CompletePageProperties(props, TPropertyStore::PageStoreFill::Blanks);
        // Filling in blanks is not an edit. The flag has to be reset before the heading step
        // below, which sets it on purpose to get its change stored.
        props.SetModified(false);
        // A heading shown with the editable-heading icon has text of its own.
        if (props.Get(gp::HeadingEditable) != QLatin1String("Yes") && dm->qT.FieldByName(u"ImageIndex").AsInteger() == 21) {
            props.Set(gp::HeadingEditable, QStringLiteral("Yes"));
            // SaveV5TopicProperties returns without writing unless the store is marked modified.
            // Once "Yes" is stored, this branch is not entered again for that row.
            props.SetModified(true);
            SaveV5TopicProperties();
        }
        Props.PageIsPopup = false;
        PagePropsPanel().LoadTopicConTree();
        // The property controls and keywords are filled only while the properties tab is in front;
        // otherwise the store alone is loaded.
        if (pcRtf && pcRtf->currentWidget() == tsProperties) {
            PagePropsPanel().LoadLocalPageProperties(true);
            PagePropsPanel().LoadKeywords();
            SiMain().LeaveMethod(QStringLiteral("END LoadTopicProperties"));
        } else {
            LogMessage(QStringLiteral("done early... lod"));
            SiMain().LeaveMethod(QStringLiteral("END LoadTopicProperties"));
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadTopicProperties exception: ") + QString::fromUtf8(e.what()));
    }
}

// Writes the property store to the row dm->qT stands on, so store and row must belong to the same
// page when it is called.
void TfrmMain::SaveV5TopicProperties()
{
    try {
        if (!BO_FormLoaded || !Props.rvPageProperties.Modified())
            return;
        const int id = dm->qT.FieldByName(u"ID").AsInteger();
        const QByteArray blob = TopicPropertiesBlob(Props.rvPageProperties, id, false);
        dm->db.Execute(QStringLiteral("UPDATE Topics SET Properties = :B WHERE ID = :I"),
                       {{QStringLiteral("B"), blob}, {QStringLiteral("I"), id}});
        // Reached only if the update did not throw; after a failure the store stays modified and a
        // later call tries again.
        Props.rvPageProperties.SetModified(false);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("SaveTopicProperties exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMain::LoadTopic(PVirtualNode node, bool /*fromContents*/)
{
    if (!IsItOkToContinue(node))
        return;
    // Taken from the field IsItOkToContinue has just set, so it also fits when a null node was
    // replaced by the first entry.
    const int id = I_V5_CURRENTLY_LOADED_TOPIC_ID;
    try {
        SiMain().EnterMethod(QStringLiteral("LoadTopic - ") + QString::number(id));
        if (!dm || !dm->GetTopicFromTable(id)) {
            // The editors must not keep another page's text under this page's ID.
            ClearPageEditors();
            SetPageEditorsReadOnly(true);
            BO_LOADING_TOPIC = false;
            return;
        }
        BO_TOPIC_DELETED = false;
        const TPageNodeData *rec = vtC->GetNodeData<TPageNodeData>(node);
        const bool locked = rec && rec->Locked;
        // Null counts as 0, the page's own project. A value of 7 marks the page as referenced with
        // project ID 7; 0 or a negative value gives no reference and stores 0.
        const int referenced = dm->qT.FieldByName(u"ReferencedProject").IsNull()
                                   ? 0
                                   : dm->qT.FieldByName(u"ReferencedProject").AsInteger();
        BO_PAGE_REFERENCED = referenced >= 1;
        I_REFERENCED_PROJECT_ID = BO_PAGE_REFERENCED ? referenced : 0;
        // A referenced page skips the lock step entirely, as it cannot be edited here.
        if (BO_PAGE_REFERENCED) {
            SetPageEditorsReadOnly(true);
            NoticeText = LoadStrWDef(QStringLiteral("IDS_REFERENCED_MSG"), QStringLiteral("This page is Referenced (Read Only)"));
        } else if (!dm->OpeningForCompileOnly && !TImportQuiet::Active()) {
            // Another author's page opens read-only; otherwise this author takes its lock. A
            // project opened only to be compiled shows no page and locks none, and an
            // import's walk through its new pages locks none either.
            try {
                statusEditConflict->hide();
                // This call can make the editors writable as well as read-only, depending on
                // whether the lock was obtained. If taking it throws, the page opens read-only.
                SetPageEditorsReadOnly(!TakePageLock(true));
            } catch (const std::exception &e) {
                SetPageEditorsReadOnly(true);
                LogMessage(QStringLiteral("EXCEPTION: LoadTopic.CheckForReferencedAndMultiUser: ") + What(e));
            }
        }
        // Must come after the lock step, which could otherwise make a locked page writable again.
        // For a page both referenced and locked, this notice text replaces the earlier one.
        if (locked) {
            SetPageEditorsReadOnly(true);
            NoticeText = LoadStrWDef(QStringLiteral("IDS_FADE_MSG"), QStringLiteral("This page is Locked (Read Only)"));
        }

        // Has to run before the tests below, since the external-file and editable-heading
        // decisions read the store it fills.
        LoadTopicProperties();

        if (Props.rvPageProperties.Get(gp::ExternalFile) == QLatin1String("Yes")) {
            NoticePanel(QStringLiteral("pnlNoticeExternal"))->show();
            pnlRvEdits->hide();
            pnlNoticeHeading->hide();
            NoticePanel(QStringLiteral("pnlNoticeMerge"))->hide();
            BO_RV_MODIFIED = false;
            BO_LOADING_TOPIC = false;
            // The column is written only when it is not yet set, so reopening an external page
            // causes no further update.
            if (!dm->qT.FieldByName(u"ExternalOnly").AsBoolean())
                dm->db.Execute(QStringLiteral("UPDATE Topics SET ExternalOnly = 1 WHERE ID = :I"), {{QStringLiteral("I"), id}});
            LogMessage(QStringLiteral("This page is External"));
            return;
        }

        const QString type = dm->qT.FieldByName(u"PageType").AsString();
        const bool editableHeading = type == QLatin1String("H") && Props.rvPageProperties.Get(gp::HeadingEditable) == QLatin1String("Yes");
        // A plain heading keeps the empty editors; a heading with its own text has them filled
        // again below.
        if (type == QLatin1String("H"))
            ClearPageEditors();
        bool saveAfterLoad = false;
        if (type == QLatin1String("T") || editableHeading) {
            ApplyProjectBackgroundColors();
            // A project opened only to be compiled shows no page: the editors, laid out for
            // the screen, stay empty (no compile reads them; each page is read from its row).
            bool damaged = false;
            if (!dm->OpeningForCompileOnly) {
                damaged = LoadPageBlob(rvNonscroll, dm->qT.FieldByName(u"RVNonscroll").AsBytes());
                // The call stands before the "or" so that the scrolling region is loaded even when
                // the other one was damaged. With the operands swapped, a damaged first region
                // would leave the second unloaded.
                damaged = LoadPageBlob(rvScroll, dm->qT.FieldByName(u"RV").AsBytes()) || damaged;
            }
            BO_PAGE_UNREADABLE = damaged;
            // Loading is not editing, so the marks are cleared here; a save that the styles call
            // for is requested separately further down.
            rvNonscroll->SetModified(false);
            rvScroll->SetModified(false);
            // Keeps the partly read text from being edited, and also blocks the save after load
            // below, which skips read-only editors.
            if (damaged)
                SetPageEditorsReadOnly(true);
            TPageEditorLink::MasterStylesResult styles;
            // A referenced page is shown with the styles it was stored with.
            if (!BO_PAGE_REFERENCED)
                styles = PageEditorLink().LoadMasterStylesForCurrentPage();
            try {
                // An empty region gives -1, which fails the range test and hides the mark. The
                // upper bound keeps the style number within the table before it is used as an
                // index.
                const int first = rvScroll->ItemCount() > 0 ? rvScroll->GetItemStyle(0) : -1;
                statusUnicode->setVisible(first >= 0 && first < rvScroll->Style().TextStyles.Count() &&
                                          rvScroll->Style().TextStyles[first].Unicode);
            } catch (const std::exception &e) {
                // Only the status bar's Unicode mark is left as it was.
                LogErrorLine(QStringLiteral("LoadTopic.statusUnicode"), What(e));
            }
            if (Props.rvPageProperties.Get(gp::OwnBackColor) == QLatin1String("Yes"))
                rvScroll->SetBackgroundColor(Props.rvPageProperties.Get(gp::BackColor).toInt());
            // The page's own background picture, else the project's; a missing file is skipped.
            rvScroll->SetBackgroundPicture(QImage());
            const QString images = kxIni ? kxIni->DirSharedImages : QString();
            QString picture;
            // The page's own setting wins even when its name is empty: the page then has no
            // picture, and the project's is not consulted.
            if (Props.rvPageProperties.Get(gp::OwnBackImage) == QLatin1String("Yes"))
                picture = Props.rvPageProperties.Get(gp::BackImage);
            else if (!GetProjectProperty(pp::HtmlBackgroundImage).isEmpty())
                picture = GetProjectProperty(pp::HtmlBackgroundImage);
            if (!picture.isEmpty() && !images.isEmpty()) {
                const QImage img(QDir(images).filePath(picture));
                if (!img.isNull())
                    rvScroll->SetBackgroundPicture(img);
            }
            // One of the three is enough to store the page again: changed styles, a save asked for
            // by the style loading, or a request noted by the editor link.
            saveAfterLoad = styles.StylesChanged || styles.SaveAfterLoad || PageEditorLink().SaveRequestedAfterLoad();
            NoticePanel(QStringLiteral("pnlNoticeExternal"))->hide();
            NoticePanel(QStringLiteral("pnlNoticeMerge"))->hide();
            pnlNoticeHeading->hide();
            pnlRvEdits->show();
        } else {
            // One notice at a time: the panels stand one above the other, not over each other.
            const bool merge = type == QLatin1String("I");
            // Type "I" shows the merge notice; any other type that reaches this branch, such as
            // "H" without editable text, shows the heading notice.
            NoticePanel(QStringLiteral("pnlNoticeMerge"))->setVisible(merge);
            pnlNoticeHeading->setVisible(!merge);
            NoticePanel(QStringLiteral("pnlNoticeExternal"))->hide();
            pnlRvEdits->hide();
            // A heading or merge entry has no text of its own: nothing may format or mark it,
            // and the font boxes name no font (not the first of their lists, or the last page's).
            SetPageEditorsReadOnly(true);
            for (QComboBox *box : {cmbFont, cmbSizes})
                if (box) {
                    // Signals are held back so that emptying the box is not taken for the user
                    // choosing a font or size.
                    const QSignalBlocker quiet(box);
                    box->setCurrentIndex(-1);
                    box->setEditText(QString());
                }
        }
        // Reset after all the loading steps, so that anything they marked does not count as an
        // edit; only the request below may set it again.
        BO_RV_MODIFIED = false;
        BO_SAVE_RUNNING = false;
        // A read-only page, whether referenced, locked or damaged, is not marked for saving even
        // if its styles changed.
        if (saveAfterLoad && !rvScroll->isReadOnly()) {
            rvScroll->SetModified(true);
            BO_RV_MODIFIED = true;
        }
        // IsItOkToContinue switched these controls off; they come back only for a page that can be
        // edited.
        PagePropsPanel().EnablePagePropertyControls(!rvScroll->isReadOnly());
        CurrentTopicID = id;
        BO_LOADING_TOPIC = false;
        SiMain().LeaveMethod(QStringLiteral("LoadTopic"));
    } catch (const std::exception &e) {
        const QString m = QString::fromUtf8(e.what());
        SiMain().LogError(QStringLiteral("LoadTopic exception: ") + m);
        LogMessage(QStringLiteral("EXCEPTION: LoadTopic exception: ") + m);
        // Nothing of another page may be saved into this row.
        ClearPageEditors();
        SetPageEditorsReadOnly(true);
        BO_LOADING_TOPIC = false;
    }
}

} // namespace qv
