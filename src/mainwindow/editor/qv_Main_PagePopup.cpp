// The page editors' context menu popRV, prepared each time it opens, the commands on the
// hot image under the caret, and the paste hook that turns pasted pictures into image files.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_ProjectFields.h"
#include "data/qv_dm.h"
#include "data/qv_PropertyNumbers.h"
#include "editor/qv_EditorCommands.h"
#include "tools/qv_SaveImage.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/spell/Spell.h"
#include "platform/system/Exception.h"
#include "platform/system/Paths.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QTabWidget>

namespace qv {

namespace {

// A name with no registered action is passed over without a word, so the name lists below may hold
// items that a menu lacks. Visibility is all it changes; enabling and captions are set by the
// callers.
void SetShown(TfrmMain &f, const char *name, bool shown)
{
    if (QAction *a = f.Action(QLatin1String(name)))
        a->setVisible(shown);
}

// A caption of an item the text tables do not hold: its key's text once one exists.
QString CaptionOf(const char *key, const char *english)
{
    // The English text is given twice on purpose: once as the default for a key that is not found,
    // and once more for a key that yields an empty text, so that no menu item ends up without a
    // caption.
    const QString text = LoadStrWDef(QLatin1String(key), QLatin1String(english));
    return text.isEmpty() ? QLatin1String(english) : text;
}

// The size is read without decoding the picture. A file that is missing or that Qt cannot read
// gives an invalid size, and the callers test isValid() before they resize anything.
QSize NaturalSizeOf(const QString &file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    return reader.size();
}

// The position in this array pairs an item with a suggestion: popRVPopup puts suggestion k on
// entry k and stops at a literal 10. If entries are added or removed, that limit has to change
// with them. BuildPageEditorMenus creates whichever of these items do not exist yet.
const char *const kSuggestionItems[] = {"mnuPopSpellSuggest1", "mnuPopSpellSuggest2", "mnuPopSpellSuggest3",
                                        "mnuPopSpellSuggest4", "mnuPopSpellSuggest5", "mnuPopSpellSuggest6",
                                        "mnuPopSpellSuggest7", "mnuPopSpellSuggest8", "mnuPopSpellSuggest9",
                                        "mnuPopSpellSuggest10"};
} // namespace

// Meant to run once, after popRV and both page editors exist. A second run would find its menu
// items again by name, but the connections would be made anew, so that one click would run a
// command twice, and another rvUnicode would be created.
void TfrmMain::BuildPageEditorMenus()
{
    // Finds or creates: an action already registered under the name is returned untouched,
    // wherever it sits, and its caption and place are not changed. A new one goes in front of the
    // given action, or to the end of the menu when that is null.
    auto make = [this](QMenu *menu, const char *name, const QString &caption, QAction *before, bool separator) {
        QAction *a = Action(QLatin1String(name));
        if (a)
            return a;
        a = separator ? new QAction(menu) : new QAction(caption, menu);
        a->setSeparator(separator);
        Register(a, QLatin1String(name));
        if (before)
            menu->insertAction(before, a);
        else
            menu->addAction(a);
        return a;
    };
    // Taken before anything is inserted, so it stays the old top item. Inserting each new item in
    // front of it keeps the order of the calls: ten suggestions, N60, Add to Dictionary, Ignore
    // All, N59, then the items that were there before. In an empty menu it is null and the same
    // order comes from appending.
    QAction *first = popRV->actions().isEmpty() ? nullptr : popRV->actions().first();
    for (const char *name : kSuggestionItems)
        make(popRV, name, QString(), first, false);
    make(popRV, "N60", QString(), first, true);
    make(popRV, "mnuPopSpellAddtoDictionary", CaptionOf("IDS_ADD_TO_DICTIONARY", "Add to Dictionary"), first, false);
    make(popRV, "mnuPopSpellIgnoreAll", CaptionOf("IDS_IGNORE_ALL", "Ignore All"), first, false);
    make(popRV, "N59", QString(), first, true);
    if (QAction *table = Action(QStringLiteral("mnuPopTable"))) {
        const QList<QAction *> all = popRV->actions();
        // The separator belongs right after mnuPopTable. With the table item at index 5 of 9
        // actions, it is inserted in front of the one at index 6. If the table item is last, or
        // lies in another menu so that indexOf gives -1, the separator goes to the end.
        const int at = int(all.indexOf(table));
        make(popRV, "nTable", QString(), at >= 0 && at + 1 < all.size() ? all[at + 1] : nullptr, true);
    }
    make(popRV, "mnuPopBarImage", QString(), Action(QStringLiteral("mnuPopDeleteImage")), true)->setVisible(false);
    if (QAction *saveAs = Action(QStringLiteral("mnuPopSaveAs")); saveAs && saveAs->menu())
        make(saveAs->menu(), "mnuSaveAsRVF", QStringLiteral("RVF"), nullptr, false);
    // The cast also covers a missing popSpell, as qobject_cast gives null for null. Both items are
    // put in front of AllPopups1, Current Page before All Topics, and without that action they are
    // appended in the same order.
    if (QMenu *popSpell = qobject_cast<QMenu *>(Control(QStringLiteral("popSpell")))) {
        QAction *allPopups = Action(QStringLiteral("AllPopups1"));
        make(popSpell, "mnuSpellCheckCurrentPage", CaptionOf("IDS_CURRENT_PAGE", "Current Page"), allPopups, false);
        make(popSpell, "AllTopics1", CaptionOf("IDS_ALL_TOPICS", "All Topics"), allPopups, false);
    }
    for (const char *name : {"mnuPopDeleteImage", "mnuPopResetImagetoOriginalSize"})
        SetShown(*this, name, false);

    // The context menu of both page regions.
    for (RichViewEdit *ed : {rvScroll, rvNonscroll}) {
        ed->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(ed, &QWidget::customContextMenuRequested, this,
                [this, ed](const QPoint &pos) { ShowPageEditorMenu(ed, ed->viewport()->mapFrom(ed, pos)); });
        // The hook gets doDefault by reference. Where rvScrollPaste leaves it alone, the editor
        // goes on with its own paste; where it is set to false, the hook has dealt with the data
        // itself.
        ed->OnPaste = [this, ed](const QMimeData &data, bool &doDefault) { rvScrollPaste(ed, data, doDefault); };
    }
    // The editor hands over word, style and result in that order, while the handlers take the
    // result before the style. The lambdas swap the two, and the handler's verdict goes back
    // through the reference.
    rvScroll->OnSpellingCheck = [this](const QString &w, int style, bool &bad) { rvScrollSpellingCheck(w, bad, style); };
    rvNonscroll->OnSpellingCheck = [this](const QString &w, int style, bool &bad) { rvNonscrollSpellingCheck(w, bad, style); };

    // Connects a command only if its action is registered, so the actions made above must exist
    // before this is used. A name that is not found is skipped silently, and its command then
    // simply cannot be chosen.
    auto on = [this](const char *name, auto handler) {
        if (QAction *a = Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, handler);
    };
    // Qt sends aboutToShow before the menu appears, so popRVPopup can still change which items are
    // visible, their captions and their enabled state for the opening in progress.
    connect(popRV, &QMenu::aboutToShow, this, [this] { popRVPopup(); });
    on("mnuPopDeleteImage", [this] { mnuPopDeleteImageClick(); });
    on("mnuPopTrDeleteImage", [this] { mnuPopTrDeleteImageClick(); });
    on("mnuPopResetImagetoOriginalSize", [this] { mnuPopResetImagetoOriginalSizeClick(); });
    on("mnuPopTrResetImagetoOriginalSize", [this] { mnuPopTrResetImagetoOriginalSizeClick(); });
    on("mnuPopSaveImagetoanewname", [this] { mnuPopSaveImagetoanewnameClick(); });
    on("mnuPopReplaceImage", [this] { mnuPopReplaceImageClick(); });
    on("mnuPopTrReplaceImage", [this] { mnuPopTrReplaceImageClick(); });
    on("mnuPopRefreshImage", [this] { mnuPopRefreshImageClick(); });
    for (const char *name : kSuggestionItems) {
        // No null check is needed here, because the loop at the top of this method has created any
        // suggestion item that was missing. All ten share one handler, which is told by its
        // argument which item was chosen.
        QAction *a = Action(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, a] { mnuPopSpellSuggest1Click(a); });
    }
    on("mnuPopSpellAddtoDictionary", [this] { mnuPopSpellAddtoDictionaryClick(); });
    on("mnuPopSpellIgnoreAll", [this] { mnuPopSpellIgnoreAllClick(); });
    for (const char *name : {"mnuSpell", "mnuSpellCheckCurrentPage"})
        on(name, [this] { mnuSpellClick(); });
    on("AllTopics1", [this] { mnuSpellAllTopicsClick(); });
    on("mnuThesaurus", [this] { mnuThesaurusClick(); });
    on("mnuWordCount", [this] { mnuWordCountClick(); });
    // The translation's Word Count sits both under Reports and, beside Send Translation to
    // Customer, in the Translations menu itself.
    for (const char *name : {"mnuTrWordCount", "mnuTAWordCount"})
        on(name, [this] { mnuTrWordCountClick(); });
    for (const char *name : {"mnuSaveAsHtml", "mnuHtml"})
        on(name, [this] { mnuSaveAsHtmlClick(); });
    for (const char *name : {"mnuSaveAsRtf", "mnuSaveAsRTFDocument"})
        on(name, [this] { mnuSaveAsRtfClick(); });
    for (const char *name : {"mnuSaveAsQVT", "mnuQuorvaneTemplate"})
        on(name, [this] { mnuSaveAsQVTClick(); });
    on("mnuSaveAsRVF", [this] { mnuSaveAsRVFClick(); });
    on("mnuPopPasteAsPlainText", [this] { mnuPopPasteAsPlainTextClick(); });
    on("mnuPopTrPasteAsPlainText", [this] { mnuPopTrPasteAsPlainTextClick(); });
    on("mnuPPasteAsPlainText", [this] { mnuPPasteAsPlainTextClick(); });
    on("mnuMainPasteAsPlainText", [this] { mnuMainPasteAsPlainTextClick(); });
    if (QAction *a = Action(QStringLiteral("mnuMainPasteAsPlainText")))
        a->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    if (auto *b = qobject_cast<QAbstractButton *>(Control(QStringLiteral("btnSpell"))))
        connect(b, &QAbstractButton::clicked, this, [this] { mnuSpellClick(); });

    rvUnicode = new RichViewEdit(this);
    rvUnicode->hide();
    Register(rvUnicode, QStringLiteral("rvUnicode"));
    RecreatePdfDocument();
}

// The position is in viewport coordinates, as GetItemAt and mapToGlobal both use it that way. An
// existing selection is kept, wherever the click lands, so that the menu's commands can work on
// it.
void TfrmMain::ShowPageEditorMenu(RichViewEdit *editor, const QPoint &viewportPos)
{
    // A right click outside the selection moves the caret there first.
    RVEditorBase *scope = nullptr;
    int itemNo = -1, offset = 0;
    if (!editor->SelectionExists() && editor->GetItemAt(viewportPos, scope, itemNo, offset) && scope)
        scope->SetCaret(itemNo, offset);
    // Must be set before popup(), because showing the menu runs popRVPopup, which reads
    // ActiveEditor, and the image commands chosen later read it too. Set afterwards, the menu
    // would be prepared for the editor used before.
    ActiveEditor = editor;
    popRV->popup(editor->viewport()->mapToGlobal(viewportPos));
}

// The result is the innermost editor at the caret, and itemNo counts within that editor, not
// within the page. For an image in a table cell, itemNo may be 0 in the cell's editor while the
// table is item 5 of the page, so callers must use the two together. The result is null only
// without an editor; image is set only for a TqvHotImage, so a non-null image also vouches for the
// scope and the number.
RVEditorBase *TfrmMain::HotImageScope(RichViewEdit *editor, int &itemNo, RVControl *&image)
{
    image = nullptr;
    itemNo = -1;
    if (!editor)
        return nullptr;
    RVEditorBase &inner = editor->InnermostEditor();
    itemNo = inner.GetCurrentItemNo();
    // The test for a negative number comes first, so that no style is asked for when there is no
    // current item. Text, tables and other non-control items leave with image still null.
    if (itemNo < 0 || inner.GetItemStyle(itemNo) != rvsControl)
        return &inner;
    // A control of another class, such as an OLE container, is also an rvsControl item. The class
    // name decides, and callers see such a control as no image.
    RVControl *c = inner.GetItemControl(itemNo);
    if (c && c->ClassName() == QLatin1String("TqvHotImage"))
        image = c;
    return &inner;
}

void TfrmMain::popRVPopup()
{
    try {
        RichViewEdit *ed = ActiveEditor ? ActiveEditor : rvScroll;
        // The menu object is kept between openings and still has the state of the last one. What
        // depends on the caret is therefore hidden first and shown again only where it applies.
        SetShown(*this, "mnuClearProtectionSettings", false);
        for (const char *name : kSuggestionItems)
            SetShown(*this, name, false);
        for (const char *name : {"N60", "mnuPopSpellAddtoDictionary", "mnuPopSpellIgnoreAll", "N59"})
            SetShown(*this, name, false);

        try {
            const QString sel = ed->InnermostEditor().GetSelText();
            // Suggestions are offered for one word only: with nothing selected, or with a
            // selection that has no space in it. Selecting "two words" skips this part. The word
            // looked up is the one at the caret, not the selected text.
            if (sel.isEmpty() || !sel.contains(u' ')) {
                QString word;
                int start = 0;
                if (RVAddictSpell31 && ed->GetMisspelledWordAtCaret(word, start)) {
                    for (const char *name : {"N59", "mnuPopSpellIgnoreAll", "mnuPopSpellAddtoDictionary", "N60"})
                        SetShown(*this, name, true);
                    const QStringList suggestions = RVAddictSpell31->Suggestions(word);
                    QAction *firstItem = Action(QLatin1String(kSuggestionItems[0]));
                    if (!suggestions.isEmpty()) {
                        firstItem->setEnabled(true);
                        // Shows at most ten suggestions. With three, items 1 to 3 appear and the
                        // rest stay hidden from above; with fourteen, the last four are dropped.
                        // Enabling is needed again because an earlier opening without suggestions
                        // may have disabled the first item.
                        for (int k = 0; k < 10 && k < suggestions.size(); ++k) {
                            QAction *a = Action(QLatin1String(kSuggestionItems[k]));
                            a->setText(suggestions[k]);
                            a->setEnabled(true);
                            a->setVisible(true);
                        }
                    } else {
                        // The first item serves as a notice here. It is disabled so that it cannot
                        // be chosen, since its handler would otherwise run with this text on the
                        // item.
                        firstItem->setText(QStringLiteral("(no suggestions)"));
                        firstItem->setEnabled(false);
                        firstItem->setVisible(true);
                    }
                }
            }
        } catch (const std::exception &e) {
            // Spelling must not keep the menu from opening.
            LogErrorLine(QStringLiteral("TfrmMain.popRVPopup spelling"), What(e));
        }

        RVEditorBase &inner = ed->InnermostEditor();
        const int styleNo = inner.GetCurrentTextStyle();
        const RVTextStyle fallback;
        // The page's style is used only if its number is valid and the current item is text, that
        // is, has a style number of 0 or more. On an image, a table or an empty editor the default
        // style stands in, so the tests below read the protection and link state of a plain style.
        // The reference may point at the local fallback, which therefore has to live as long as it
        // does.
        const RVTextStyle &style = ed->Style().TextStyles.IsValid(styleNo) && inner.GetCurrentItemNo() >= 0 &&
                                           inner.GetItemStyle(inner.GetCurrentItemNo()) >= 0
                                       ? ed->Style().TextStyles[styleNo]
                                       : fallback;
        if (style.Protection != 0)
            SetShown(*this, "mnuClearProtectionSettings", true);
        QAction *createLink = Action(QStringLiteral("mnuPopCreateLink"));
        SetShown(*this, "mnuPopDeleteLink", style.Jump);
        if (createLink)
            createLink->setText(style.Jump ? LoadStrWDef(QStringLiteral("IDS_EDIT_LINK"), QStringLiteral("Edit Link"))
                                           : LoadStrWDef(QStringLiteral("IDS_CREATE_LINK"), QStringLiteral("Create a Link")));
        QAction *addKeyword = Action(QStringLiteral("mnuPopAddKeyword"));
        const bool selection = ed->SelectionExists();
        // One item serves for both creating and editing a link. Creating needs a selection, while
        // an existing link can be edited with the caret merely inside it.
        if (createLink)
            createLink->setEnabled(selection || style.Jump);
        if (addKeyword)
            addKeyword->setEnabled(selection);

        // The link submenus are filled by their own handler.
        if (QAction *sub = Action(QStringLiteral("mnuPopCreateLinkSub"))) {
            sub->setVisible(false);
            sub->trigger();
        }

        // This asks the page editor itself, not the innermost one: with the caret in a cell, the
        // innermost editor is the cell's and would not report the table. An in-place editor means
        // the caret is in a cell; otherwise the current item must be the table itself.
        const int cur = ed->GetCurrentItemNo();
        const bool inTable = ed->InplaceEditor() != nullptr || (cur >= 0 && ed->GetItemStyle(cur) == rvsTable);
        SetShown(*this, "mnuPopTable", inTable);
        SetShown(*this, "nTable", inTable);

        for (const char *name : {"mnuPopBarImage", "mnuPopDeleteImage", "mnuPopReplaceImage", "mnuPopSaveImagetoanewname",
                                 "mnuPopResetImagetoOriginalSize", "mnuPopRefreshImage"})
            SetShown(*this, name, false);
        int itemNo = -1;
        RVControl *image = nullptr;
        HotImageScope(ed, itemNo, image);
        if (image) {
            for (const char *name : {"mnuPopDeleteImage", "mnuPopReplaceImage", "mnuPopSaveImagetoanewname", "mnuPopRefreshImage"})
                SetShown(*this, name, true);
            LogMessage(QStringLiteral("ActualWidth=") + QString::number(image->IntProp(QStringLiteral("ActualWidth"))) +
                       QStringLiteral(" Width=") + QString::number(image->Size().width()));
            // Resetting is offered only if the shown size differs from the stored one in width or
            // height. An image with ActualWidth 800 and ActualHeight 600, shown at 400 by 300,
            // gets the item; shown at 800 by 600, it does not.
            if (image->IntProp(QStringLiteral("ActualWidth")) != image->Size().width() ||
                image->IntProp(QStringLiteral("ActualHeight")) != image->Size().height())
                SetShown(*this, "mnuPopResetImagetoOriginalSize", true);
        }

        // Has to come after the selection has decided on Add Keyword above, because it overrules
        // that: while tsP is the left tab, the item is disabled even with text selected.
        if (addKeyword && pcLeft->currentWidget() == tsP)
            addKeyword->setEnabled(false);
        if (QAction *restore = Action(QStringLiteral("mnuPopRestoretoanearlierPoint")))
            restore->setEnabled(RestorePointsKeptOf(GetProjectProperty(pp::RestorePointsKept)) > 0);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("popRVPopup exception: ") + What(e));
    }
}

// ---------------- image commands ----------------

void TfrmMain::mnuPopDeleteImageClick()
{
    try {
        RichViewEdit *ed = ActiveEditor;
        // The missing editor is tested first, so the read-only check is not asked about null. When
        // that check refuses, nothing has been changed yet.
        if (!ed || RefusesReadOnlyPage(ed))
            return;
        try {
            int protect = 0;
            // Protection can sit in two places, on the item and in the text style. Both are lifted
            // before DeleteSelection, and this inner try keeps a failure with the first from
            // stopping the second.
            if (ed->GetCurrentItemExtraIntProperty(rvepDeleteProtect, protect) && protect == 1) {
                ed->SetCurrentItemExtraIntProperty(rvepDeleteProtect, 0);
                LogMessage(QStringLiteral("Removed Protection"));
            }
        } catch (const std::exception &e) {
            // The style's protection below is still removed.
            LogErrorLine(QStringLiteral("TfrmMain.mnuPopDeleteImageClick item"), What(e));
        }
        const int styleNo = ed->InnermostEditor().GetCurrentTextStyle();
        if (ed->Style().TextStyles.IsValid(styleNo) && ed->Style().TextStyles[styleNo].Protection != 0) {
            // This changes the entry in the page's style table, which is shared by all text with
            // the same style number, and not just the formatting at the caret. Format() then lays
            // the page out with the changed style.
            ed->Style().TextStyles[styleNo].Protection = 0;
            ed->Format();
        }
        ed->DeleteSelection();
        ed->setFocus();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopDeleteImageClick exception: ") + What(e));
    }
}

void TfrmMain::mnuPopTrDeleteImageClick()
{
    try {
        if (!ActiveTrEditor)
            return;
        ActiveTrEditor->DeleteSelection();
        ActiveTrEditor->setFocus();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopTrDeleteImageClick exception: ") + What(e));
    }
}

// Serves the page and the translation alike; the two click handlers differ only in the editor they
// pass. Without a hot image at the caret it does nothing, which also covers a null scope.
void TfrmMain::ResetImageToOriginalSize(RichViewEdit *editor)
{
    if (RefusesReadOnlyPage(editor))
        return;
    int itemNo = -1;
    RVControl *image = nullptr;
    RVEditorBase *scope = HotImageScope(editor, itemNo, image);
    if (!image)
        return;
    scope->ResizeControl(itemNo, int(image->IntProp(QStringLiteral("ActualWidth"))),
                         int(image->IntProp(QStringLiteral("ActualHeight"))));
    // Fetched again because the resize may leave another control at this item, so the pointer from
    // before must not be used any more. HelpContext goes back to 0, the value
    // PrepareSaveImageDialog reads as an image shown at its file's own size.
    image = scope->GetItemControl(itemNo);
    image->SetProperty(QStringLiteral("HelpContext"), qlonglong(0));
}

void TfrmMain::mnuPopResetImagetoOriginalSizeClick()
{
    try {
        ResetImageToOriginalSize(ActiveEditor);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopResetImagetoOriginalSizeClick exception: ") + What(e));
    }
}

void TfrmMain::mnuPopTrResetImagetoOriginalSizeClick()
{
    try {
        ResetImageToOriginalSize(ActiveTrEditor);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopTrResetImagetoOriginalSizeClick exception: ") + What(e));
    }
}

namespace {
// The current image, its folders and the settings file, shared by Save to a New Name and
// Replace. An image shown at a size of its own is given at that size.
void PrepareSaveImageDialog(TfrmMain &main, TfrmSaveImage &dlg, RVControl *image, const QString &folder)
{
    // Both folders start out the same; the callers read TargetFolder again after the dialog
    // closes, since the new file lies there. The settings are filled in even without an image, so
    // the dialog can open in that case too.
    dlg.CurrentFolder = dlg.TargetFolder = folder;
    dlg.IniFile = main.Settings.IniFile;
    dlg.TempFolder = main.ProjectsFolder;
    dlg.TranslationsShown = main.pcMain && main.pcMain->currentWidget() == main.tsTranslations;
    dlg.OnHelp = [&main](int context) { main.ShowProgramHelp(context); };
    if (!image)
        return;
    const QString name = image->StringProp(QStringLiteral("ImageName"));
    dlg.CurrentImageName = name;
    std::optional<QString> current;
    // Only a bare file name is looked up: an empty one, or one with a slash or backslash, is not
    // searched for. The lookup ignores case, so "Logo.PNG" in the page finds "logo.png" on disk.
    // If no file is found, the dialog gets the name but no picture.
    if (!folder.isEmpty() && !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && SafeJoin(folder, name))
        current = FindFileNoCase(folder, name);
    if (!current || !QFileInfo(*current).isFile())
        return;
    // A HelpContext above 0 marks an image with a size of its own. Without it the file is loaded
    // as it is; with it the picture is resampled, and CurrentPictureResampled tells the caller
    // afterwards which of the two happened.
    if (image->IntProp(QStringLiteral("HelpContext")) <= 0) {
        dlg.CurrentPicture = QImage(*current);
    } else {
        dlg.CurrentPictureResampled = true;
        // The result comes back through the main window's Image1, which is shared state. It is
        // handed to the dialog and then emptied, so that no picture is left behind there.
        main.LoadResizedImage(*current, image);
        dlg.CurrentPicture = main.Image1;
        main.Image1 = QImage();
        LogMessage(QStringLiteral("  Image loaded"));
    }
}

// The page's image shows the dialog's new file.
void PointImageAtNewFile(TfrmMain &main, RVControl *image, const QString &file, const QString &name)
{
    // The page's image list follows, so that the Images table the next save writes names the
    // file the page now shows, not the one it left.
    const QString before = image->StringProp(QStringLiteral("ImageName"));
    // Removes one entry only, because the list can name a file more than once. If it holds a.png,
    // a.png and b.png and one a.png is replaced by c.png, it becomes a.png, b.png and c.png, and
    // the other a.png on the page is still listed. A name that was not listed is just logged, and
    // the new one is added all the same.
    if (!main.PageImageNames.removeOne(before))
        LogMessage(QStringLiteral("PointImageAtNewFile: ") + before + QStringLiteral(" was not among the page's images"));
    main.PageImageNames << name;
    image->SetProperty(QStringLiteral("HelpContext"), qlonglong(0));
    image->SetProperty(QStringLiteral("ImageName"), name);
    if (main.ReloadHotImagePicture)
        main.ReloadHotImagePicture(*image, file);
    ProcessMessages();
    image->SetProperty(QStringLiteral("AutoSize"), false);
    image->SetProperty(QStringLiteral("ModifiedDateTime"), QFileInfo(file).lastModified());
    image->SetProperty(QStringLiteral("Hint"), LoadStrWV(QStringLiteral("IDS_DBLCLICK_IMAGE_TO_CHANGE_PROPERTIES"), name));
}
} // namespace

void TfrmMain::mnuPopSaveImagetoanewnameClick()
{
    try {
        if (RefusesReadOnlyPage(ActiveEditor))
            return;
        int itemNo = -1;
        RVControl *image = nullptr;
        RVEditorBase *scope = HotImageScope(ActiveEditor, itemNo, image);
        TfrmSaveImage dlg(this);
        dlg.ReplaceMode = false;
        PrepareSaveImageDialog(*this, dlg, image, Settings.DirSharedImages);
        // Leaves before anything is touched: the image, the page's image list and the modified
        // flag stay as they were if the dialog is cancelled, gives no name, or was opened without
        // an image at the caret.
        if (ShowModal(dlg) != mrOk || !image || dlg.NewImageName.isEmpty())
            return;
        const QString file = QDir(dlg.TargetFolder).filePath(dlg.NewImageName);
        // A resized image was written at its shown size, which is now the file's own.
        const QSize shown = image->Size();
        PointImageAtNewFile(*this, image, file, dlg.NewImageName);
        // For an image shown at 400 by 300 from an 800 by 600 file, the new file is 400 by 300, so
        // these become its actual size. popRVPopup then finds both sizes equal and no longer
        // offers a reset.
        if (dlg.CurrentPictureResampled && shown.isValid()) {
            image->SetProperty(QStringLiteral("ActualWidth"), qlonglong(shown.width()));
            image->SetProperty(QStringLiteral("ActualHeight"), qlonglong(shown.height()));
        }
        if (scope)
            scope->ControlChanged(itemNo);
        BO_RV_MODIFIED = true;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopSaveImagetoanewnameClick exception: ") + What(e));
    }
}

// The caller picks editor, folder and flag as a set: page or translation. The flag is a reference
// and is set only at the end, so a refused or cancelled replacement does not mark anything as
// modified.
void TfrmMain::ReplaceImage(RichViewEdit *editor, const QString &folder, bool &modifiedFlag)
{
    if (RefusesReadOnlyPage(editor))
        return;
    int itemNo = -1;
    RVControl *image = nullptr;
    RVEditorBase *scope = HotImageScope(editor, itemNo, image);
    TfrmSaveImage dlg(this);
    dlg.ReplaceMode = true;
    PrepareSaveImageDialog(*this, dlg, image, folder);
    if (ShowModal(dlg) != mrOk || !image || dlg.NewImageName.isEmpty())
        return;
    const QString file = QDir(dlg.TargetFolder).filePath(dlg.NewImageName);
    // The control takes the new picture's natural size.
    const QSize natural = NaturalSizeOf(file);
    // If the size cannot be read, the control keeps the size it has and is still pointed at the
    // new file. Otherwise the actual size is set to the same numbers as the shown one, so 640 by
    // 480 is stored in both and no reset is offered.
    if (natural.isValid()) {
        scope->ResizeControl(itemNo, natural.width(), natural.height());
        image = scope->GetItemControl(itemNo);
        image->SetProperty(QStringLiteral("ActualWidth"), qlonglong(natural.width()));
        image->SetProperty(QStringLiteral("ActualHeight"), qlonglong(natural.height()));
    }
    PointImageAtNewFile(*this, image, file, dlg.NewImageName);
    scope->ControlChanged(itemNo);
    modifiedFlag = true;
}

void TfrmMain::mnuPopReplaceImageClick()
{
    try {
        ReplaceImage(ActiveEditor, Settings.DirSharedImages, BO_RV_MODIFIED);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopReplaceImageClick exception: ") + What(e));
    }
}

void TfrmMain::mnuPopTrReplaceImageClick()
{
    try {
        ReplaceImage(ActiveTrEditor, Settings.DirTrSharedImages, BO_TR_RV_MODIFIED);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopTrReplaceImageClick exception: ") + What(e));
    }
}

void TfrmMain::mnuPopRefreshImageClick()
{
    try {
        if (RefusesReadOnlyPage(ActiveEditor))
            return;
        int itemNo = -1;
        RVControl *image = nullptr;
        RVEditorBase *scope = HotImageScope(ActiveEditor, itemNo, image);
        if (!image)
            return;
        const QString file = Settings.DirSharedImages + u'/' + image->StringProp(QStringLiteral("ImageName"));
        // A missing file ends the command with a warning that names the path. The image and the
        // modified flag are left alone, so the page still shows what it did.
        if (!QFileInfo::exists(file)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_FILE_DOES_NOT_EXIST"), file,
                           MB_OK | MB_ICONWARNING);
            return;
        }
        const QString name = QFileInfo(file).fileName();
        // The resize is the undoable step; the control it leaves gets the file's facts.
        const QSize natural = NaturalSizeOf(file);
        if (natural.isValid()) {
            scope->ResizeControl(itemNo, natural.width(), natural.height());
            image = scope->GetItemControl(itemNo);
            image->SetProperty(QStringLiteral("ActualWidth"), qlonglong(natural.width()));
            image->SetProperty(QStringLiteral("ActualHeight"), qlonglong(natural.height()));
        }
        // From here on the steps are those of PointImageAtNewFile, but without its change to
        // PageImageNames, because the page goes on using the same image.
        image->SetProperty(QStringLiteral("HelpContext"), qlonglong(0));
        image->SetProperty(QStringLiteral("ImageName"), name);
        if (ReloadHotImagePicture)
            ReloadHotImagePicture(*image, file);
        ProcessMessages();
        image->SetProperty(QStringLiteral("AutoSize"), false);
        image->SetProperty(QStringLiteral("ModifiedDateTime"), QFileInfo(file).lastModified());
        image->SetProperty(QStringLiteral("Hint"), LoadStrWV(QStringLiteral("IDS_DBLCLICK_IMAGE_TO_CHANGE_PROPERTIES"), name));
        scope->ControlChanged(itemNo);
        BO_RV_MODIFIED = true;
        WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_IMAGE_REFRESHED"), QString(),
                       MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuPopRefreshImageClick exception: ") + What(e));
    }
}

// ---------------- the paste hook ----------------

RichViewEdit *TfrmMain::PasteScratchEditor()
{
    // Created at the first paste that needs it and then reused; the main window is its parent and
    // so deletes it. Its content and styles are left from the last use, and the caller has to
    // clear it and set the styles itself.
    if (!m_pasteScratch) {
        m_pasteScratch = new RichViewEdit(this);
        m_pasteScratch->hide();
        m_pasteScratch->setObjectName(QStringLiteral("rvPasteScratch"));
    }
    return m_pasteScratch;
}

void TfrmMain::rvScrollPaste(RichViewEdit *editor, const QMimeData &data, bool &doDefault)
{
    // Declared outside the try so that the handler at the end can see it. It becomes true before
    // the links are converted, so a failure from there on also keeps the editor from pasting the
    // raw data.
    bool foreign = false;
    try {
        bool offered = data.hasImage() || data.hasFormat(RichViewEdit::RVFMimeType());
        for (const QString &format : RichViewEdit::ForeignPasteReader().Formats)
            offered = offered || data.hasFormat(format);
        // Text alone holds no picture and no link: the editor pastes it as it is.
        if (!offered)
            return;
        RichViewEdit *scratch = PasteScratchEditor();
        // Cleared at the start as well as at the end, because an earlier paste that failed halfway
        // never reached the Clear() below.
        scratch->Clear();
        // A copy of the page's styles: what the paste brings finds its equals among them.
        scratch->SetStyle(std::make_shared<RVStyle>(editor->Style()));
        const RVPasteFormat taken = scratch->PasteMimeData(data);
        if (taken == RVPasteFormat::None) {
            doDefault = false; // nothing on the clipboard can be read; the page stays
            return;
        }
        // Text from a word processor or a browser: its links name addresses and files.
        foreign = taken == RVPasteFormat::Rtf || taken == RVPasteFormat::Html;
        if (foreign && dm) {
            // A transaction that is already open belongs to someone else, so it is neither
            // committed nor rolled back here. If the conversion fails in it, the exception is
            // logged by this method and the outer owner still decides what becomes of its rows.
            const bool own = !dm->db.InTransaction();
            if (own)
                dm->db.BeginTrans();
            try {
                ConvertLinkTags(*scratch, QString(), CurrentPageContextString());
                if (own)
                    dm->db.CommitTrans();
            } catch (...) {
                if (own && dm->db.InTransaction())
                    dm->db.RollbackTrans();
                throw;
            }
        }
        if (foreign) {
            // As after an import: the text is Unicode, and only the styles it uses travel,
            // so that the page's sheet grows by what the paste brings.
            scratch->DeleteUnusedStyles(true, true, true);
            ConvertEditorToUnicode(*scratch);
        }
        // The translation editors keep pictures as they always pasted them; the page editors'
        // pictures go to the images folder.
        const bool translation = editor == rvTrScroll || editor == rvTrNonscroll;
        // The order of the tests matters: for a translation editor, or with no SavePastedImages
        // hook set, the hook is not called, and saved stays false.
        const bool saved = !translation && SavePastedImages && SavePastedImages(*scratch);
        // Compares addresses, so the clipboard is rewritten only if the data being pasted is the
        // clipboard's own. Copy() replaces that content, which is why data must not be read after
        // this block.
        if (saved && &data == QApplication::clipboard()->mimeData()) {
            // The clipboard's old content is gone now: a second paste finds the pictures saved.
            scratch->SelectAll();
            scratch->Copy();
        }
        // If no picture was saved and the text is not foreign, for example RVF without new
        // pictures, the scratch copy is dropped and the editor pastes the original data by its
        // default. Otherwise that default is switched off, as the content would go in twice.
        if (saved || foreign) {
            doDefault = false;
            const QByteArray converted = scratch->SaveRVF();
            // One undo step; the new styles are tied to equal master styles as after a load.
            if (editor->InsertRVFFromStream(converted) && foreign) {
                // Reached only for foreign text that was really inserted, as that is what brings
                // in new styles. The master styles are loaded for the side the editor belongs to,
                // translation or page.
                if (translation)
                    LoadTrMasterStylesForCurrentPage();
                else
                    LoadMasterStylesForCurrentPage();
            }
        }
        scratch->Clear();
    } catch (const std::exception &e) {
        // Never half a conversion: links without rows would point at nothing.
        if (foreign)
            doDefault = false;
        SiMain().LogError(QStringLiteral("rvScrollPaste exception: ") + What(e));
    }
}

} // namespace qv
