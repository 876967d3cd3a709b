// The translation editors' behaviour: the protection of a page's embedded items (links,
// variables and controls) and "Allow Unprotected Editing", and what every embedded control
// gets when a document arrives in a translation or original editor (handlers, marker labels,
// the pictures of hot images from the language's images folder or a referenced project's).

#include "mainwindow/qv_Main.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "dialogs/qv_DialogMarkers.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_HotImage.h"
#include "editor/ExpandablePara.h"
#include "editor/OleContainer.h"
#include "editor/qv_EditorAdaptations.h"
#include "editor/qv_EditorCommands.h"
#include "editor/qv_MarkerDressing.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Paths.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTextDocument>
#include <utility>

namespace qv {

namespace {


// The protection sets of link and variable styles (bits: 0 style, 2 modify, 3 delete,
// 4 concatenation, 8 sticking).
constexpr int kLinkProtected = rvprModifyProtect | rvprDeleteProtect | rvprConcateProtect | rvprSticking;
constexpr int kVariableMarker = rvprStyleProtect | rvprModifyProtect | rvprConcateProtect | rvprSticking;
constexpr int kVariableProtected = kVariableMarker | rvprDeleteProtect;
static_assert(kLinkProtected == 284 && kVariableMarker == 277 && kVariableProtected == 285);

QString IniFile() { return kxIni ? kxIni->IniFile : QString(); }

// Calls fn with every item of a scope and its style and, depth first, with those of its
// tables' cells. The scope's items are read once: fn changes protections only, never the
// items themselves.
void ForEachScopeItem(RVEditorBase &scope, const std::function<void(RVEditorBase &, int, int, const RVItem &)> &fn)
{
    const RVDocument doc = scope.GetDocument();
    for (int i = 0, count = doc.ItemCount(); i < count; ++i) {
        const int styleNo = doc.GetItemStyle(i);
        if (styleNo != rvsTable) {
            fn(scope, i, styleNo, doc.Items()[size_t(i)]);
            continue;
        }
        const RVTable *table = doc.Items()[size_t(i)].Table.get();
        for (int r = 0; table && r < table->RowCount(); ++r)
            for (int c = 0; c < table->ColCount(); ++c)
                if (table->Cell(r, c))
                    if (RVEditorBase *cell = scope.CellEditor(i, r, c))
                        ForEachScopeItem(*cell, fn);
    }
}

// The word a protected control's log line names it by; empty for controls left alone.
QString ProtectedControlWord(const QString &className)
{
    if (className == QLatin1String("TRzToolButton"))
        return QStringLiteral("Bookmarks ");
    if (className == QLatin1String("TCondition") || className == QLatin1String("TExpandablePara"))
        return QStringLiteral("Condition - ");
    if (className == QLatin1String("TzelButton"))
        return QStringLiteral("Button - ");
    if (className == QLatin1String("TzelButtonPanel"))
        return QStringLiteral("TAG Panel - ");
    if (className == QLatin1String("TqvHotImage"))
        return QStringLiteral("HotImage - ");
    return QString();
}

qlonglong TrEditorColorOf(const RichViewEdit *ed)
{
    if (!ed)
        return kClWhite;
    const int c = ed->Layout.Color != kColorDefault && ed->Layout.Color != kColorNone ? ed->Layout.Color : ed->Style().Color;
    return c == kColorDefault || c == kColorNone ? kClWhite : qlonglong(c);
}

// The folder of a registered project's database file (FolderPath joined with FolderPath2).
QString RegisteredProjectFolder(int registerId)
{
    if (!dm || registerId <= 0)
        return QString();
    DataSet &reg = dm->dsRegister;
    if (!reg.Active())
        reg.Open();
    if (!reg.Locate(QStringLiteral("ID"), registerId))
        return QString();
    QString file = reg.FieldByName(u"FolderPath").AsString() + reg.FieldByName(u"FolderPath2").AsString();
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(file).path();
}

// A file of an images folder by its stored name; nothing when the name would lead outside
// the folder (imported or returned documents carry such names) or no such file is there.
std::optional<QString> ImageIn(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || name.isEmpty() || !SafeJoin(folder, name))
        return std::nullopt;
    std::optional<QString> file = FindFileNoCase(folder, name);
    if (file && QFileInfo(*file).isFile())
        return file;
    return std::nullopt;
}

void ShowPlaceholder(TqvHotImage &image)
{
    image.Picture = MissingImagePlaceholder();
    image.SetProperty(QStringLiteral("AutoSize"), false);
    image.SetProperty(QStringLiteral("Proportional"), false);
    image.SetProperty(QStringLiteral("Stretch"), true);
}

} // namespace

void TfrmMain::ConnectTrEditorBehaviour()
{
    if (QAction *a = Action(QStringLiteral("mnuTrUnprotect"))) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] {
            // The click has ticked the box already; the command does its own toggling.
            const QSignalBlocker block(a);
            a->setChecked(!a->isChecked());
            mnuTrUnprotectClick();
        });
    }
    for (RichViewEdit *ed : {rvTrNonscroll, rvTrScroll, rvTrOriginalNonscroll})
        ed->OnControlAction = [this, ed](RVControlAction a, int itemNo, RVControl *c) {
            rvTrScrollControlAction(ed, a, itemNo, c);
        };
    rvTrOriginal->OnControlAction = [this](RVControlAction a, int itemNo, RVControl *c) {
        rvTrOriginalControlAction(rvTrOriginal, a, itemNo, c);
    };
    // A resized image is rebuilt only through the end-dock handler its load gave it, so a
    // protected image keeps its picture; the mark goes on the translated page.
    for (RichViewEdit *ed : {rvTrNonscroll, rvTrScroll})
        ed->OnControlResized = [this](RVEditorBase &e, int itemNo, RVControl *c) {
            AfterControlResized(
                e, itemNo, c, [this] { BO_TR_RV_MODIFIED = true; },
                [](RVControl *image, RVEditorBase &) {
                    if (auto *hot = dynamic_cast<TqvHotImage *>(image); hot && hot->OnEndDock)
                        hot->OnEndDock(hot);
                });
        };
    // Text from other programs: its links get rows as in the page editors.
    for (RichViewEdit *ed : {rvTrNonscroll, rvTrScroll})
        ed->OnPaste = [this, ed](const QMimeData &data, bool &doDefault) { rvScrollPaste(ed, data, doDefault); };
    ConnectTrLinks();
    ConnectTrCascade();
    ConnectTrPageCommands();
}

bool TfrmMain::UnprotectedEditing() const
{
    QAction *a = Action(QStringLiteral("mnuTrUnprotect"));
    return a && a->isChecked();
}

void TfrmMain::ProtectEditor(RichViewEdit *editor)
{
    if (!editor)
        return;
    LogMessage(QStringLiteral("ProtectEditor"));
    // Protecting is no edit of the author's: no change event, no undo step, the modified
    // flag and read-only state as they were.
    auto onChange = std::exchange(editor->OnChange, nullptr);
    const bool wasReadOnly = editor->isReadOnly();
    const bool wasModified = editor->Modified();
    const bool hadUndo = editor->document()->isUndoAvailable() || editor->document()->isRedoAvailable();
    try {
        const bool open = UnprotectedEditing();
        const QString state = open ? QStringLiteral("Removed Protection") : QStringLiteral("Added Protection");
        RVStyle &sheet = editor->Style();
        editor->setReadOnly(false);
        ForEachScopeItem(*editor, [&](RVEditorBase &scope, int i, int styleNo, const RVItem &item) {
            if (styleNo >= 0) {
                if (!sheet.TextStyles.IsValid(styleNo))
                    return;
                RVTextStyle &style = sheet.TextStyles[styleNo];
                if (style.Protection == kVariableMarker || style.Protection == kVariableProtected) {
                    style.Protection = open ? kVariableMarker : kVariableProtected;
                    LogMessage(QStringLiteral("Variables ") + state);
                }
                if (style.Jump) {
                    style.Protection = open ? 0 : kLinkProtected;
                    LogMessage(QStringLiteral("Links ") + state);
                }
                return;
            }
            if (styleNo != rvsControl)
                return;
            // The document copy's control names the class; the editor's own is not needed.
            const QString word = item.Control ? ProtectedControlWord(item.Control->ClassName()) : QString();
            if (word.isEmpty())
                return;
            // Each change re-maps the editor's items: only the controls that differ are set.
            if (item.ExtraInt.value(rvepDeleteProtect, 0) != (open ? 0 : 1))
                scope.SetItemExtraIntPropertyEd(i, rvepDeleteProtect, open ? 0 : 1);
            LogMessage(word + state);
        });
        // Unprotected, nothing of the sheet protects; a variable style keeps its marker so
        // that the next protected load (and a page saved meanwhile) still knows it.
        if (open)
            for (int s = 0; s < sheet.TextStyles.Count(); ++s)
                if (sheet.TextStyles[s].Protection != kVariableMarker)
                    sheet.TextStyles[s].Protection = 0;
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ProtectEditor exception: ") + What(e));
    }
    editor->setReadOnly(wasReadOnly);
    if (!hadUndo)
        editor->ClearUndo();
    editor->SetModified(wasModified);
    editor->OnChange = std::move(onChange);
}

void TfrmMain::mnuTrUnprotectClick()
{
    if (BO_SAVING_PAGE)
        return;
    try {
        btnSaveProjectClick(Action(QStringLiteral("mnuTrUnprotect")));
        QAction *a = Action(QStringLiteral("mnuTrUnprotect"));
        if (!a)
            return;
        a->setChecked(!a->isChecked());
        WriteIniString(IniFile(), QStringLiteral("Translations"), QStringLiteral("AllowUnprotectedEditing"),
                       a->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        if (pcMain->currentWidget() != tsTranslations)
            return;
        if (pcTrContents->currentWidget() == tsTrContents) {
            VirtualTree *list = pcTrC->currentWidget() == tsTrHT ? vtTrC : vtTrT;
            if (list->FocusedNode()) {
                I_TR_CURRENT_TOPIC_ID = -1;
                vtTrTFocusChanged(list, list->FocusedNode());
            }
        } else if (pcTrContents->currentWidget() == tsTrPopups && vtTrP->FocusedNode()) {
            I_TR_CURRENT_POPUP_ID = -1;
            vtTrPFocusChanged(vtTrP, vtTrP->FocusedNode());
        }
    } catch (const std::exception &e) {
        WriteLogLine(QStringLiteral("* mnuTrUnprotectClick Exception: ") + What(e), 3);
        LogMessage(QStringLiteral("mnuTrUnprotectClick exception: ") + What(e));
    }
}

void TfrmMain::rvTrScrollControlAction(RichViewEdit *sender, RVControlAction action, int, RVControl *control)
{
    if (action != rvcaAfterRVFLoad || !control)
        return;
    try {
        if (auto *ole = dynamic_cast<TOleContainer *>(control)) {
            ole->OnResize = [this](TOleContainer *c) { OleContainerResize(c); };
            ole->OnActivate = [this](TOleContainer *c) { OleContainerActivate(c); };
            ole->OnDeactivate = [this](TOleContainer *c) { OleContainerDeactivate(c); };
            return;
        }
        if (auto *image = dynamic_cast<TqvHotImage *>(control)) {
            // A protected image can be neither edited nor resized.
            image->OnClick = [this](TqvHotImage *i) { hsTemplateClick(i); };
            image->OnDblClick = nullptr;
            image->OnEndDock = nullptr;
            if (UnprotectedEditing()) {
                image->OnDblClick = [this](TqvHotImage *i) { hsTemplateDblClick(i); };
                image->OnEndDock = [this](TqvHotImage *i) { hsTemplateEndDock(i); };
            }
            image->PopupMenu = nullptr;
            image->SetProperty(QStringLiteral("Cursor"), hsTemplate->Property(QStringLiteral("Cursor")));
            image->SetProperty(QStringLiteral("HotSpotCursor"), hsTemplate->Property(QStringLiteral("HotSpotCursor")));
            QString folder = kxIni ? kxIni->DirTrSharedImages : QString();
            if (folder.isEmpty())
                return;
            DataSet *row = dm ? (pcTrContents->currentWidget() == tsTrPopups ? &dm->dsTrP : &dm->dsTrT) : nullptr;
            const Field *ref = row && row->Active() && !row->Eof() ? row->FindField(u"ReferencedProject") : nullptr;
            if (ref && ref->AsInteger() > 0) {
                const QString other = RegisteredProjectFolder(ref->AsInteger());
                if (!other.isEmpty()) {
                    // The language comes from the window: a name that leaves the folder finds nothing.
                    const std::optional<QString> images = SafeJoin(
                        other, QStringLiteral("Translations/") + QString(fldTrLanguage) + QStringLiteral("/Images"));
                    folder = images ? *images : QString();
                }
            }
            const QString name = image->ImageName();
            image->SetProperty(QStringLiteral("Hint"), QFileInfo(name).fileName());
            try {
                const std::optional<QString> file = ImageIn(folder, name);
                if (!file) {
                    ShowPlaceholder(*image);
                    return;
                }
                image->SetProperty(QStringLiteral("Hint"), QFileInfo(*file).fileName());
                if (image->HelpContext() != 0) {
                    LoadAndAssignImage(*file, image, QStringLiteral("  Loading Tr Resized Image: "), ActiveTrEditor);
                    image->SetProperty(QStringLiteral("Hint"), QFileInfo(*file).fileName());
                } else {
                    image->Picture = DressHotImageAfterLoad(*image, HotImageDressing{QFileInfo(*file).path(), false}).Picture;
                }
                const QDateTime fileTime = GetFileModifiedTime(*file);
                if (fileTime.isValid() && fileTime != image->ModifiedDateTime()) {
                    // Auto-size on and off: the control takes the picture's size.
                    if (!image->Picture.isNull()) {
                        image->SetProperty(QStringLiteral("Width"), qlonglong(image->Picture.width()));
                        image->SetProperty(QStringLiteral("Height"), qlonglong(image->Picture.height()));
                    }
                    image->SetProperty(QStringLiteral("ModifiedDateTime"), fileTime);
                    if (sender != rvTrOriginal && sender != rvTrOriginalNonscroll) {
                        if (ActiveTrEditor)
                            ActiveTrEditor->SetModified(true);
                        BO_TR_RV_MODIFIED = true;
                        BO_TR_MODIFY_ON_LOAD = true;
                    }
                }
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("Reload Image exception: ") + What(e));
                ShowPlaceholder(*image);
            }
            return;
        }
        if (control->ClassName() == QLatin1String("TzelButtonPanel")) {
            // The tag editor opens through the editors' double-click event (named handler).
            return;
        }
        if (control->ClassName() == QLatin1String("TRzToolButton")) {
            // Bookmarks are not edited from the translation: no click handler of their own.
            control->SetProperty(QStringLiteral("ImageIndex"), qlonglong(34));
            return;
        }
        TMarkerDressing markers;
        try {
            markers.EditorColor = TrEditorColorOf(sender);
        } catch (const std::exception &e) {
            // The markers keep the default colour.
            LogErrorLine(QStringLiteral("TfrmMain.rvTrScrollControlAction colour"), What(e));
        }
        markers.Include = imgConditionInclude;
        markers.Exclude = imgConditionExclude;
        markers.FindCondition = [](int id) -> std::optional<TConditionRow> {
            return dm ? ConditionRowWithID(dm->dsConditions, id) : std::nullopt;
        };
        DressMarkerAfterLoad(*control, markers);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvTrScrollControlAction exception: ") + What(e));
    }
}

void TfrmMain::rvTrOriginalControlAction(RichViewEdit *sender, RVControlAction action, int, RVControl *control)
{
    if (action != rvcaAfterRVFLoad || !control)
        return;
    try {
        if (auto *image = dynamic_cast<TqvHotImage *>(control)) {
            image->OnClick = [this](TqvHotImage *i) { hsTemplateOrigClick(i); };
            image->OnDblClick = nullptr;
            image->OnEndDock = nullptr;
            image->SetProperty(QStringLiteral("Cursor"), hsTemplate->Property(QStringLiteral("Cursor")));
            image->PopupMenu = nullptr;
            if (!image->Picture.isNull())
                return;
            QString folder = kxIni ? kxIni->DirSharedImages : QString();
            DataSet *row = dm ? (pcTrContents->currentWidget() == tsTrPopups ? &dm->dsTrP : &dm->dsTrT) : nullptr;
            const Field *ref = row && row->Active() && !row->Eof() ? row->FindField(u"ReferencedProject") : nullptr;
            if (ref && ref->AsInteger() > 0) {
                const QString other = RegisteredProjectFolder(ref->AsInteger());
                if (!other.isEmpty())
                    folder = QDir(other).filePath(QStringLiteral("Images"));
            }
            const QString name = image->ImageName();
            std::optional<QString> file = ImageIn(folder, name);
            if (!file)
                file = ImageIn(ProjectsFolder + QStringLiteral("TrData/Images"), name);
            try {
                if (!file) {
                    ShowPlaceholder(*image);
                } else if (image->HelpContext() != 0) {
                    LoadAndAssignImage(*file, image, QStringLiteral("  Loading Resized Tr Original Image: "), rvTrOriginal);
                } else {
                    image->Picture = DressHotImageAfterLoad(*image, HotImageDressing{QFileInfo(*file).path(), false}).Picture;
                }
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("Reload Image exception: ") + What(e));
                ShowPlaceholder(*image);
            }
            return;
        }
        if (dynamic_cast<TOleContainer *>(control) || control->ClassName() == QLatin1String("TzelButtonPanel"))
            return;
        if (control->ClassName() == QLatin1String("TRzToolButton")) {
            control->SetProperty(QStringLiteral("ImageIndex"), qlonglong(34));
            return;
        }
        TMarkerDressing markers;
        try {
            markers.EditorColor = TrEditorColorOf(sender);
        } catch (const std::exception &e) {
            // The markers keep the default colour.
            LogErrorLine(QStringLiteral("TfrmMain.rvTrOriginalControlAction colour"), What(e));
        }
        markers.ScrollingOriginal = true;
        markers.FindCondition = [](int id) -> std::optional<TConditionRow> {
            return dm ? ConditionRowWithID(dm->dsConditions, id) : std::nullopt;
        };
        DressMarkerAfterLoad(*control, markers);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvTrOriginalControlAction exception: ") + What(e));
    }
}

} // namespace qv
