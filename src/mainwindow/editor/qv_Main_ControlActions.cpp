// The page editors' control actions: embedded objects read from a stored page are dressed
// again (condition and expandable-paragraph labels from the project's tables, hot images'
// pictures from their files, the handlers of every object), and pictures are kept out of
// what is saved.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_RV.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "dialogs/qv_DialogMarkers.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_HotImage.h"
#include "editor/Condition.h"
#include "editor/ExpandablePara.h"
#include "editor/OleContainer.h"
#include "editor/qv_MarkerDressing.h"
#include "editor/qv_PanelControl.h"
#include "pages/qv_PageLinks.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVFormatCommon.h"
#include "platform/system/Paths.h"
#include "platform/system/Exception.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <exception>

namespace qv {

namespace {

// Connects the page editors with the objects embedded in their text. BuildImageParts does the
// setup: it registers the control classes, creates the cursor template, installs the link used by
// page loading and saving, and hooks the editors' events and the menu commands. When a stored page
// is read, rvScrollControlAction gets each control after loading and gives it back what the page
// does not hold, such as handlers, pictures and labels. Before a page is written, hot image
// pictures are emptied, so that only the image names and properties go into the page. The names
// met while loading gather in PageImageNames, which the link clears.
qlonglong EditorColorOf(const RichViewEdit *ed)
{
    if (!ed)
        return kClWhite;
    const int c = ed->Layout.Color != kColorDefault && ed->Layout.Color != kColorNone ? ed->Layout.Color : ed->Style().Color;
    return c == kColorDefault || c == kColorNone ? kClWhite : qlonglong(c);
}

// What the page loader and savers ask of the editor side about images.
class TImagesEditorLink : public TPageEditorLink {
public:
    // The link keeps a plain reference, so the window has to outlive it.
    explicit TImagesEditorLink(TfrmMain &main) : m_main(main) {}
    void PreSaverControlAction(RVControlAction action, int itemNo, RVControl *control) override
    {
        // The inherited handling runs first, while the control still has its picture.
        TPageEditorLink::PreSaverControlAction(action, itemNo, control);
        if (action == rvcaBeforeRVFSave && BO_IMAGES_OUTSIDE_DATABASE)
            if (auto *image = dynamic_cast<TqvHotImage *>(control))
                image->Picture = QImage();
    }
    void UpdateImagesTable(const QString &pageKey) override { m_main.UpdateImagesTable(pageKey); }
    bool SaveRequestedAfterLoad() override
    {
        // Reading the flag also clears it, so one change made on load leads to one save request,
        // not to another at the next call.
        const bool changed = m_main.BO_PAGE_CHANGED_ON_LOAD;
        m_main.BO_PAGE_CHANGED_ON_LOAD = false;
        return changed;
    }
    void ClearPageImageNames() override
    {
        // Names and flag belong to one page; left standing, they would be carried over to the next
        // one.
        m_main.PageImageNames.clear();
        m_main.BO_PAGE_CHANGED_ON_LOAD = false;
    }

private:
    TfrmMain &m_main;
};

} // namespace

// Meant to run once: every further call would wrap the click handlers around themselves and
// connect the menu commands again, so that one click inserted twice. It has to come before the
// first page is loaded, since rvScrollControlAction reads hsTemplate without testing it.
void TfrmMain::BuildImageParts()
{
    RegisterHotImageClass();
    // The registry creates embedded objects by class name, so the name has to match the one stored
    // in the pages.
    RVControlRegistry::Instance().RegisterClass(QStringLiteral("TOleContainer"),
                                                [] { return std::make_unique<TOleContainer>(); });
    BO_IMAGES_OUTSIDE_DATABASE = true;
    // The template the page images take their cursors from.
    auto templ = std::make_unique<TqvHotImage>();
    templ->SetProperty(QStringLiteral("Cursor"), qlonglong(crArrow));
    templ->SetProperty(QStringLiteral("HotSpotCursor"), qlonglong(crJump));
    hsTemplate = std::move(templ);
    SetPageEditorLink(std::make_unique<TImagesEditorLink>(*this));
    HotImageEndDock = [this](RVControl *image, RVEditorBase &) { hsTemplateEndDock(image); };
    // The paste hook and the editor menu's image commands reach the picture code here.
    SavePastedImages = [this](RichViewEdit &scratch) {
        // The flag is reset first, so that the result tells about this paste and not about an
        // earlier one. The scratch editor is both arguments of the call.
        PastedImagesSaved = false;
        SaveAllUnknownImages(scratch, scratch);
        return PastedImagesSaved;
    };
    ReloadHotImagePicture = [this](RVControl &image, const QString &file) { LoadAndAssignImage(file, &image); };

    // Only the two topic editors get the after-load dressing here; the click handlers below go to
    // the translation editors as well.
    for (RichViewEdit *ed : {rvScroll, rvNonscroll}) {
        ed->OnControlAction = [this, ed](RVControlAction a, int itemNo, RVControl *c) { rvScrollControlAction(ed, a, itemNo, c); };
    }
    for (RichViewEdit *ed : {rvScroll, rvNonscroll, rvTrScroll, rvTrNonscroll}) {
        // Clicks go to the handlers the control carries; other controls to whoever was
        // listening before.
        auto previousClick = ed->OnControlClick;
        // The earlier handler is captured by value, because the assignment replaces it in the
        // editor. It is called last, and only for controls that none of the branches above took.
        ed->OnControlClick = [this, previousClick](RVEditorBase &e, int itemNo, RVControl *c) {
            // A hot image takes the click even when it carries no OnClick, so the earlier handler
            // never sees clicks on images.
            if (auto *image = dynamic_cast<TqvHotImage *>(c)) {
                if (image->OnClick)
                    image->OnClick(image);
                return;
            }
            // An anchor opens its editor on a single click, although the handler is registered
            // under a double-click name. While no handler has that name, the click falls through
            // to the earlier listener.
            if (c && c->ClassName() == QLatin1String("TRzToolButton") &&
                NamedControlHandlers.contains(QStringLiteral("btnBookmarkTemplateDblClick"))) {
                NamedControlHandlers.value(QStringLiteral("btnBookmarkTemplateDblClick"))(e, itemNo, c);
                return;
            }
            if (previousClick)
                previousClick(e, itemNo, c);
        };
        auto previousDbl = ed->OnControlDblClick;
        ed->OnControlDblClick = [this, previousDbl](RVEditorBase &e, int itemNo, RVControl *c) {
            if (auto *image = dynamic_cast<TqvHotImage *>(c)) {
                if (image->OnDblClick)
                    image->OnDblClick(image);
                return;
            }
            // Activation goes through the container's own OnActivate, which rvScrollControlAction
            // sets after loading. A container without one still ends the search here.
            if (auto *ole = dynamic_cast<TOleContainer *>(c)) {
                if (ole->OnActivate)
                    ole->OnActivate(ole);
                return;
            }
            if (c && c->ClassName() == QLatin1String("TzelButtonPanel") &&
                NamedControlHandlers.contains(QStringLiteral("tagTemplateDblClick"))) {
                NamedControlHandlers.value(QStringLiteral("tagTemplateDblClick"))(e, itemNo, c);
                return;
            }
            if (previousDbl)
                previousDbl(e, itemNo, c);
        };
    }
    if (QAction *a = Action(QStringLiteral("mnuInsertImage")))
        connect(a, &QAction::triggered, this, [this] { mnuInsertImageClick(); });
    // The name btnImage can belong to a button or to an action; the action is tried only when no
    // button is found, so one click is not handled twice.
    if (auto *b = qobject_cast<QAbstractButton *>(Control(QStringLiteral("btnImage"))))
        connect(b, &QAbstractButton::clicked, this, [this] { mnuInsertImageClick(); });
    else if (QAction *a = Action(QStringLiteral("btnImage")))
        connect(a, &QAction::triggered, this, [this] { mnuInsertImageClick(); });
    if (QAction *a = Action(QStringLiteral("mnuPopInsertImage")))
        connect(a, &QAction::triggered, this, [this] { mnuInsertImageClick(); });
    if (QAction *a = Action(QStringLiteral("mnuPasteasOLEContainer")))
        connect(a, &QAction::triggered, this, [this] { mnuPasteasOLEContainerClick(); });
    if (QAction *a = Action(QStringLiteral("mnuImagesReport")))
        connect(a, &QAction::triggered, this, [this] { mnuImagesReportClick(); });
}

// Finds the folder that holds the current page's pictures. A page taken over from another project
// uses the Images folder beside that project's file; in all other cases, including no open
// project, no current row or an unregistered project, it is the shared folder, which is empty
// without kxIni.
QString TfrmMain::PageImagesFolder()
{
    const QString shared = kxIni ? kxIni->DirSharedImages : QString();
    if (!dm)
        return shared;
    // The popups row while the popups tab shows, else the topics row; the other way round
    // while the tabs are switching.
    bool popup = pcLeft && pcLeft->currentWidget() == tsP;
    if (BO_LEFT_TAB_SWITCHING)
        popup = !popup;
    DataSet &page = popup ? dm->dsP : dm->dsT;
    if (!page.Active() || page.Eof())
        return shared;
    // A missing field counts as 0, and 0 or less means that the page refers to no other project.
    const Field *ref = page.FindField(u"ReferencedProject");
    const int project = ref ? ref->AsInteger() : 0;
    if (project <= 0)
        return shared;
    DataSet reg(&dm->db);
    reg.SetCommandText(QStringLiteral("select FolderPath, FolderPath2 from ProjectRegister where ID=:ID"));
    reg.ParamByName(QStringLiteral("ID")).SetValue(project);
    reg.Open();
    if (reg.Eof())
        return shared;
    QString file = reg.FieldByName(u"FolderPath").AsString() + reg.FieldByName(u"FolderPath2").AsString();
    // Backslashes are turned first, because Qt splits a path at them only on Windows. "C:\Work\"
    // and "Guide\Guide.prj" join to "C:/Work/Guide/Guide.prj", which gives "C:/Work/Guide/Images".
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(QFileInfo(file).path()).filePath(QStringLiteral("Images"));
}

void TfrmMain::rvScrollControlAction(RichViewEdit *editor, RVControlAction action, int itemNo, RVControl *control)
{
    (void)itemNo;
    try {
        if (!control)
            return;
        // CurrentOleContainer must not go on pointing to a control that is being destroyed or
        // moved to the undo list, and an active container is closed before its page is written.
        if ((action == rvcaDestroy || action == rvcaMoveToUndoList || action == rvcaBeforeRVFSave) &&
            control == CurrentOleContainer)
            CloseCurrentOleContainer();
        // Everything below dresses a control just read from a stored page; controls inserted by a
        // command do not pass through here.
        if (action != rvcaAfterRVFLoad)
            return;

        if (auto *ole = dynamic_cast<TOleContainer *>(control)) {
            // Handlers are code and cannot be stored in a page, so each load has to set them
            // again.
            ole->OnResize = [this](TOleContainer *c) { OleContainerResize(c); };
            ole->OnActivate = [this](TOleContainer *c) { OleContainerActivate(c); };
            ole->OnDeactivate = [this](TOleContainer *c) { OleContainerDeactivate(c); };
            return;
        }

        if (auto *image = dynamic_cast<TqvHotImage *>(control)) {
            image->OnDblClick = [this](TqvHotImage *i) { hsTemplateDblClick(i); };
            image->OnClick = [this](TqvHotImage *i) { hsTemplateClick(i); };
            image->OnEndDock = [this](TqvHotImage *i) { hsTemplateEndDock(i); };
            image->SetProperty(QStringLiteral("Cursor"), hsTemplate->Property(QStringLiteral("Cursor")));
            image->SetProperty(QStringLiteral("HotSpotCursor"), hsTemplate->Property(QStringLiteral("HotSpotCursor")));
            image->PopupMenu = nullptr;
            const QString name = image->ImageName();
            // The name is noted before the file is looked for, so pictures whose file is missing
            // are listed too.
            PageImageNames << name;
            try {
                // A name that leaves the folder counts as missing.
                const QString folder = PageImagesFolder();
                std::optional<QString> file;
                // An empty name skips the search and ends at the placeholder. The search ignores
                // case, so a page that says "Logo.PNG" still finds "logo.png".
                if (!name.isEmpty() && SafeJoin(folder, name))
                    file = FindFileNoCase(folder, name);
                if (file && QFileInfo(*file).isFile()) {
                    // Images with a help context take the full loading path; for the others only
                    // the picture is taken from the dressing result.
                    if (image->HelpContext() != 0) {
                        LoadAndAssignImage(*file, image);
                    } else {
                        DressedImage own = DressHotImageAfterLoad(*image, HotImageDressing{QFileInfo(*file).path(), false});
                        image->Picture = own.Picture;
                    }
                    // A file dated otherwise than the page remembers (a copy without file
                    // dates, an unpacked archive, a checkout) is no change the author made:
                    // the page keeps the size it gives the picture, and the new date is
                    // stored whenever the page is saved for a change of its own.
                    const QDateTime fileTime = GetFileModifiedTime(*file);
                    // Only the property is changed; BO_PAGE_CHANGED_ON_LOAD stays as it is, so a
                    // differing date alone asks for no save.
                    if (fileTime.isValid() && fileTime != image->ModifiedDateTime())
                        image->SetProperty(QStringLiteral("ModifiedDateTime"), fileTime);
                } else {
                    image->Picture = MissingImagePlaceholder();
                }
            } catch (const std::exception &e) {
                // Caught here and not in the outer handler, so that an unreadable file still
                // leaves a visible placeholder and the size settings below are applied.
                LogMessage(QStringLiteral("Reload Image exception: ") + What(e));
                image->Picture = MissingImagePlaceholder();
            }
            // The size comes from the page, not from the file: with AutoSize off and Stretch on, a
            // 400 by 300 file shown at 200 by 150 stays at 200 by 150.
            image->SetProperty(QStringLiteral("AutoSize"), false);
            image->SetProperty(QStringLiteral("Proportional"), false);
            image->SetProperty(QStringLiteral("Stretch"), true);
            return;
        }

        TMarkerDressing markers;
        try {
            markers.EditorColor = EditorColorOf(editor);
        } catch (const std::exception &e) {
            // The marker keeps its default colour; the page is not touched.
            LogErrorLine(QStringLiteral("rvScrollControlAction.EditorColor"), What(e));
        }
        markers.Include = imgConditionInclude;
        markers.Exclude = imgConditionExclude;
        // The row is looked up at the time of dressing, so a marker shows the condition as the
        // project's table has it now. Without an open project no row is found.
        markers.FindCondition = [](int id) -> std::optional<TConditionRow> {
            return dm ? ConditionRowWithID(dm->dsConditions, id) : std::nullopt;
        };
        // True means that the control was a marker and is finished; anything else goes on to the
        // anchor test.
        if (DressMarkerAfterLoad(*control, markers))
            return;

        if (control->ClassName() == QLatin1String("TRzToolButton")) {
            // The same image index that MakeAnchorObject gives a new anchor, so loaded and newly
            // inserted anchors look alike.
            control->SetProperty(QStringLiteral("ImageIndex"), qlonglong(34));
            if (btnBookmarkTemplate)
                for (const char *p : {"Height", "Width", "Color"}) {
                    const QVariant v = btnBookmarkTemplate->Property(QLatin1String(p));
                    // A property the template does not have comes back as an invalid value and
                    // must not overwrite what the page stored.
                    if (v.isValid())
                        control->SetProperty(QLatin1String(p), v);
                }
        }
        // TzelButtonPanel's double click and the anchor's click go through the editors'
        // click events to the handlers named for them; other controls stay as loaded.
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("rvScrollControlAction exception: ") + What(e));
    }
}

// Other actions and other controls pass through untouched, and a null control fails the cast and
// is left alone.
void TfrmMain::rvGenericControlAction(RVControlAction action, int, RVControl *control)
{
    try {
        // As for the pre-save editor: the page text never carries the picture.
        if (action == rvcaBeforeRVFSave && BO_IMAGES_OUTSIDE_DATABASE)
            if (auto *image = dynamic_cast<TqvHotImage *>(control))
                image->Picture = QImage();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("rvGenericControlAction exception: ") + What(e));
    }
}

// Writes an anchor into RTF as a "#" footnote, the form in which help compilers read context
// strings. True means that outText stands in for the control; false leaves the writing to the
// editor, as for other formats and other controls.
bool TfrmMain::rvScrollSaveComponentToFile(RichViewEdit *, const QString &, QString &outText, int saveFormat,
                                           RVControl *control)
{
    try {
        if (saveFormat != rvsfRTF || !control || control->ClassName() != QLatin1String("TRzToolButton"))
            return false;
        QString contextString;
        if (dm && dm->dsT.Active() && !dm->dsT.Eof())
            contextString = dm->dsT.FieldByName(u"ContextString").AsString();
        // The topic's context string and the hint are joined without a separator: "intro" and
        // "setup" give "introsetup" in the footnote. With no current topic row the hint stands
        // alone.
        outText = QStringLiteral("{#{\\footnote{#} ") + contextString + control->StringProp(QStringLiteral("Hint")) +
                  QStringLiteral("}}");
        return true;
    } catch (const std::exception &e) {
        // The button is then written the default way, without its context-string footnote.
        LogErrorLine(QStringLiteral("rvScrollSaveComponentToFile"), What(e));
        return false;
    }
}

} // namespace qv
