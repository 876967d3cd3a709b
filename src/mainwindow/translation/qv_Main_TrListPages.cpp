// The list-shaped translation pages of translation mode (index, variables, windows): made
// with the other translation pages when first needed, registered for docking, filled by the
// window's list loaders, and what they use of the window.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "data/qv_dm.h"
#include "pages/qv_PageTrees.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_MainTrGeneralW.h"
#include "translation/qv_MainTrIndex.h"
#include "translation/qv_MainTrStrings.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_HotImage.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RichViewEdit.h"
#include "translation/qv_MainTrV.h"
#include "translation/qv_TrPages.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>

namespace qv {

namespace {

// Stands between the list pages and the window: a page asks its host, and the host reads the
// window's flags, fields and lists or calls one of its loaders. It also owns the end of the pages,
// which CreateTrListPages enters in Pages, so the window must outlive it.
class TMainTrListHost : public TTrListHost {
public:
    explicit TMainTrListHost(TfrmMain &f) : m(f) {}
    // The pages go while the window they ask things of is still whole.
    ~TMainTrListHost() override
    {
        // The pages are also children of a widget, and Qt may have destroyed one already. The
        // QPointer is then null and the delete does nothing, so no page is deleted twice.
        for (const QPointer<QWidget> &page : Pages)
            delete page.data();
        // The loaders and StoreFocusedTrVariable test these pointers before use. Left set, they
        // would lead into deleted pages.
        m.frmMainTrIndex = nullptr;
        m.frmMainTrV = nullptr;
        m.frmMainTrGeneralW = nullptr;
        m.frmMainTrStrings = nullptr;
        // Both trees belong to the strings page and went with it. LoadVTrStTree and LoadVSTree
        // test these two pointers, not frmMainTrStrings.
        m.TrStringsList = m.ProjectStringsList = nullptr;
    }
    QList<QPointer<QWidget>> Pages;
    Tdm *DataModule() override { return dm; }
    TDataHost &Data() override { return m; }
    bool Closing() override { return BO_CLOSING; }
    bool TrReady() override { return m.BO_TR_READY; }
    bool RightToLeft() override { return m.BO_TR_RIGHT_TO_LEFT; }
    // Hands out the window's own flag by reference, so a page can set it as well as read it, and
    // the window sees the change at once.
    bool &ListReady(TTrList list) override
    {
        switch (list) {
        case TTrList::Index: return m.BO_TR_INDEX_READY;
        case TTrList::Variables: return m.BO_TR_VARIABLES_READY;
        case TTrList::Windows: return m.BO_TR_WINDOWS_READY;
        case TTrList::Strings: return m.BO_TR_STRINGS_READY;
        case TTrList::ProjectStrings: return m.BO_PROJECT_STRINGS_READY;
        }
        // Reached only by a value outside the five cases; a reference has to refer to something,
        // so the index flag is given.
        return m.BO_TR_INDEX_READY;
    }
    // The way back into the window: the page decides when its list is needed, and the window's
    // loader fills the tree that the page holds.
    void LoadList(TTrList list) override
    {
        switch (list) {
        case TTrList::Index: m.LoadVTrIndexTree(); break;
        case TTrList::Variables: m.LoadVTrVTree(); break;
        case TTrList::Windows: m.LoadVTrWTree(); break;
        case TTrList::Strings: m.LoadVTrStTree(); break;
        case TTrList::ProjectStrings: m.LoadVSTree(); break;
        }
    }
    void UpdateTrStatusIcons() override { m.UpdateTrStatusIcons(); }
    QStringList RevisionComboItems() override
    {
        QStringList items;
        // The box is tested in the loop's condition, so a window without one gives an empty list.
        // After a language load the first item is the "All" entry that LoadTranslationSide puts
        // there.
        for (int i = 0; m.cmbRevision && i < m.cmbRevision->count(); ++i)
            items << m.cmbRevision->itemText(i);
        return items;
    }
    QList<QIcon> StatusImages() override { return m.imgTr; }
    QList<QIcon> StatusButtonImages() override { return m.imgTrUp; }
    QWidget *DialogParent() override { return &m; }
    QWidget *LanguageField() override { return m.fldTrLanguageEdit; }
    // The same flag that rvTrScrollCurTextStyleChanged raises while it sets the style boxes.
    void SetUpdatingStyleBoxes(bool on) override { m.BO_UPDATING_STYLE_COMBOS = on; }
    void TranslationStyleChanged() override { m.rvTrScrollCurTextStyleChanged(); }
    QMenu *EditMenu() override { return m.popEdit; }
    QString ProgramDir() override { return m.ProgramDir; }
    void SaveAll() override { m.btnSaveProjectClick(nullptr); }
    bool MachineTranslationShown() override
    {
        QAction *a = m.Action(QStringLiteral("mnuTranslate"));
        return a && a->isVisible();
    }
    void SaveUnknownImages(RichViewEdit &editor) override { m.SaveAllUnknownImages(editor, editor); }
    QByteArray WithoutPictures(RichViewEdit &editor, const QByteArray &rvf) override
    {
        // Empty notes stay empty bytes; read and saved again they could come back as a document
        // without content.
        if (rvf.isEmpty())
            return rvf;
        // Works on a document of its own, read with the editor's styles, so what the editor shows
        // is not touched. What becomes of the pictures is decided in rvPreSaverControlAction,
        // which the save reaches through OnControlAction.
        RVDocument doc = RVStream::ReadRVF(rvf, editor.Style());
        RVSaveOptions opt;
        opt.OnControlAction = [this](RVControlAction a, int itemNo, RVControl *c) { m.rvPreSaverControlAction(a, itemNo, c); };
        return RVStream::SaveRVF(doc, opt);
    }
    void DressNoteImage(RVControl &image, bool projectNotes) override
    {
        auto *hot = dynamic_cast<TqvHotImage *>(&image);
        if (!hot)
            return;
        hot->OnClick = [this](TqvHotImage *i) { m.hsTemplateClick(i); };
        // Only images in the project's notes get the end-of-drag handler; for other notes
        // OnEndDock is left as it was.
        if (projectNotes)
            hot->OnEndDock = [this](TqvHotImage *i) { m.hsTemplateEndDock(i); };
        if (m.hsTemplate) {
            image.SetProperty(QStringLiteral("Cursor"), m.hsTemplate->Property(QStringLiteral("Cursor")));
            image.SetProperty(QStringLiteral("HotSpotCursor"), m.hsTemplate->Property(QStringLiteral("HotSpotCursor")));
        }
    }
    void LoadResizedImage(const QString &file, RVControl &image, RichViewEdit &editor) override
    {
        m.LoadAndAssignImage(file, &image, QStringLiteral("  Loading Tr Resized Image: "), &editor);
    }
    QImage InvalidPicture() override { return MissingImagePlaceholder(); }
    void NotesEntered(RichViewEdit &editor) override
    {
        // The same steps as rvTrScrollEnter. ActiveTrEditor has to be set before the last call,
        // which takes the style from it and returns at once when it is null.
        m.RVAControlPanel1.SetDefaultControl(&editor);
        m.ActiveTrEditor = &editor;
        m.rvTrScrollCurTextStyleChanged();
    }

private:
    TfrmMain &m;
};

} // namespace

TTrListHost &TfrmMain::TrListHost()
{
    // Made at the first request and kept, so every page gets the same host and its Pages list is
    // complete when the host is destroyed.
    if (!m_trListHost)
        m_trListHost = std::make_shared<TMainTrListHost>(*this);
    return *m_trListHost;
}

void TfrmMain::CreateTrListPages()
{
    // Children of the window until they dock, hidden meanwhile.
    frmMainTrIndex = new TfrmMainTrIndex(TrListHost(), this);
    frmMainTrV = new TfrmMainTrV(TrListHost(), this);
    frmMainTrGeneralW = new TfrmMainTrGeneralW(TrListHost(), this);
    frmMainTrStrings = new TfrmMainTrStrings(TrListHost(), this);
    // Shortcuts to two trees of the strings page, used by the loaders; the host's destructor
    // resets them together with the page pointers.
    TrStringsList = frmMainTrStrings->vtTrS;
    ProjectStringsList = frmMainTrStrings->vtS;
    // The window's end of an image resize looks the notes editor up by name.
    Register(frmMainTrStrings->rvNotes, QStringLiteral("rvNotes"));
    for (QWidget *page : {static_cast<QWidget *>(frmMainTrIndex), static_cast<QWidget *>(frmMainTrV),
                          static_cast<QWidget *>(frmMainTrGeneralW), static_cast<QWidget *>(frmMainTrStrings)}) {
        page->hide();
        // The cast holds because TrListHost makes no other kind of host. A page left out of Pages
        // would not be deleted ahead of the window's own teardown.
        static_cast<TMainTrListHost &>(TrListHost()).Pages.append(page);
    }
    // Pages are found again by these exact strings: LoadTranslationSide and ClearTranslationSide
    // pass the same names to LoadFields and ClearFields.
    TrPages().Register(QStringLiteral("TfrmMainTrIndex"), frmMainTrIndex);
    TrPages().Register(QStringLiteral("TfrmMainTrV"), frmMainTrV);
    TrPages().Register(QStringLiteral("TfrmMainTrGeneralW"), frmMainTrGeneralW);
    TrPages().Register(QStringLiteral("TfrmMainTrStrings"), frmMainTrStrings);
}

// False tells the caller that the shown tab has no list page to move in, or that its page is not
// made yet. The windows page must also be showing within its tab, since that tab can stand without
// it.
bool TfrmMain::TrListMoveToNeighbour(bool forward)
{
    QWidget *tab = pcTranslations ? pcTranslations->currentWidget() : nullptr;
    if (tab == tsTrIndex && frmMainTrIndex)
        frmMainTrIndex->MoveToNeighbour(forward);
    else if (tab == tsTrV && frmMainTrV)
        frmMainTrV->MoveToNeighbour(forward);
    else if (tab == tsTrGeneral && frmMainTrGeneralW && frmMainTrGeneralW->isVisibleTo(tsTrGeneral))
        frmMainTrGeneralW->MoveToNeighbour(forward);
    else
        return false;
    return true;
}

void TfrmMain::StoreFocusedTrVariable()
{
    // Runs the page's own change handler for the entry that already has the focus, so its value is
    // dealt with although the focus does not move.
    if (frmMainTrV)
        frmMainTrV->vtTrVChange(frmMainTrV->vtTrV->FocusedNode());
}

namespace {

// True means stop. The loaders call it ahead of their page test, so a missing language is logged
// even when the page is not made yet.
bool NoLanguage(const QString &language)
{
    if (!language.isEmpty())
        return false;
    LogMessage(QStringLiteral("No Language to load"));
    return true;
}

} // namespace

void TfrmMain::LoadVTrIndexTree()
{
    if (NoLanguage(fldTrLanguage) || !frmMainTrIndex)
        return;
    LogMessage(QStringLiteral("LoadVTrIndexTree - ") + fldTrLanguage);
    FillTree(frmMainTrIndex->vtTrI, TrIndexTreeShape(), QStringLiteral("LoadVTrIndexTree exception: "), fldTrLanguage);
}

void TfrmMain::LoadVTrVTree()
{
    if (NoLanguage(fldTrLanguage) || !frmMainTrV)
        return;
    LogMessage(QStringLiteral("LoadVTrVTree - ") + fldTrLanguage);
    LogMessage(QStringLiteral("Calling Active"));
    FillTree(frmMainTrV->vtTrV, TrVariablesTreeShape(), QStringLiteral("LoadVTrVTree exception: "), fldTrLanguage);
}

void TfrmMain::LoadVTrWTree()
{
    if (NoLanguage(fldTrLanguage) || !frmMainTrGeneralW)
        return;
    LogMessage(QStringLiteral("LoadVTrWTree - ") + fldTrLanguage);
    FillTree(frmMainTrGeneralW->vtTrW, TrWindowsTreeShape(), QStringLiteral("LoadVTrWTree exception: "), fldTrLanguage);
}

void TfrmMain::LoadVTrStTree()
{
    if (NoLanguage(fldTrLanguage) || !TrStringsList)
        return;
    LogMessage(QStringLiteral("LoadVTrStTree - ") + fldTrLanguage);
    FillTree(TrStringsList, TrStringsTreeShape(), QStringLiteral("LoadVTrStTree exception: "), fldTrLanguage);
}

void TfrmMain::LoadVSTree()
{
    if (NoLanguage(fldTrLanguage) || !ProjectStringsList)
        return;
    LogMessage(QStringLiteral("LoadVSTree - ") + fldTrLanguage);
    // Unlike the other four loads this one passes no language to FillTree: it lists the project's
    // own strings. It still waits for a language to be loaded, as the test above requires.
    FillTree(ProjectStringsList, StringsTreeShape(), QStringLiteral("LoadVSTree exception: "));
}

} // namespace qv
