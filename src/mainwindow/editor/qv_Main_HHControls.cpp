// HTML Help control objects: the Insert menu's eleven commands put a coloured panel into the
// page whose Lines hold the OBJECT tag, and a double click on one edits its tag.

#include "mainwindow/qv_Main.h"

#include "common/qv_GetResponse.h"
#include "common/qv_Log.h"
#include "common/qv_SectionText.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "dialogs/qv_EditLink.h"
#include "dialogs/qv_TagEditor.h"
#include "editor/zelButtonPanel.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

namespace qv {

namespace {

// The platform's named colours, as colour numbers.
constexpr qlonglong clYellow = 0x00FFFF, clRed = 0x0000FF, clWhite = 0xFFFFFF, clGreen = 0x008000,
                    clLime = 0x00FF00, clSilver = 0xC0C0C0, clBlue = 0xFF0000, clOlive = 0x008080,
                    clAqua = 0xFFFF00, clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clNone = -1;

// The look of an inserted object of each kind.
struct TControlLook {
    THHKind Kind;
    const char *Key, *Default; // dialog caption
    // Stored in the panel as its type and looked up again on a double click, so a changed string
    // leaves panels with the old one unrecognised.
    const char *HHType;
    const char *Caption;       // fixed caption; nullptr: the UI text of Key
    int Width;                 // 0: the caption's width + 12
    // A FontColor of clNone leaves the panel's own font colour alone.
    qlonglong Color, FontColor;
    // The name given to the editor for the inserted item. It may differ from HHType, as with ALink
    // and ALinkSearch.
    const char *ItemName;
};

// The Tag entry has to stay first, because LookOf falls back to it. Each HHType may occur once, or
// LookOfType would find the earlier entry for both.
const TControlLook kLooks[] = {
    {THHKind::Tag, "IDS_TAG_EDITOR_CAPTION", "Tag Editor", "TAG", "<TAG>", 42, clYellow, clNone, "TAG"},
    {THHKind::ShortCut, "IDS_SHORT_CUT", "Short Cut", "ShortCut", nullptr, 60, clRed, clWhite, "ShortCut"},
    {THHKind::RelatedTopics, "IDS_RELATED_TOPICS", "Related Topics", "Related Topics", nullptr, 100, clGreen, clLime,
     "Related Topics"},
    {THHKind::CloseWindow, "IDS_CLOSE_WINDOW", "Close Window", "CloseWindow", nullptr, 0, clSilver, clBlue,
     "CloseWindow"},
    {THHKind::ALinkSearch, "IDS_ALINK_SEARCH", "ALink Search", "ALinkSearch", nullptr, 100, clOlive, clYellow, "ALink"},
    {THHKind::Splash, "IDS_SPLASH_SCREEN", "Splash Screen", "Splash", nullptr, 100, clAqua, clNavy, "Splash"},
    {THHKind::WinHelp, "IDS_WINHELP_TOPIC", "WinHelp Topic", "WinHelp", nullptr, 100, clLime, clNavy, "WinHelp"},
    {THHKind::KLink, "IDS_KEYWORD_SEARCH", "Keyword Search", "KLink", nullptr, 59, clPurple, clWhite, "KLink"},
    {THHKind::Index, "IDS_INDEX", "Index", "Index", nullptr, 50, clGreen, clWhite, "Index"},
    {THHKind::TCard, "IDS_TRAINING_CARD", "Training Card", "TCard", "TCard", 40, clTeal, clWhite, "TCard"},
    {THHKind::ALinkName, "IDS_ALINK_NAME", "ALink Name", "ALinkName", nullptr, 100, clOlive, clYellow, "ALinkName"},
};

const TControlLook &LookOf(THHKind kind)
{
    for (const TControlLook &l : kLooks)
        if (l.Kind == kind)
            return l;
    return kLooks[0];
}

// The comparison is exact, including case. An unknown type gives nullptr, which lets the caller
// open the tag as plain text.
const TControlLook *LookOfType(const QString &hhType)
{
    for (const TControlLook &l : kLooks)
        if (hhType == QLatin1String(l.HHType))
            return &l;
    return nullptr;
}

QString HHControlsText(const char *key, const char *def) { return LoadStrWDef(QLatin1String(key), QLatin1String(def)); }

// Builds the panel without placing it; the caller owns it until it is handed to the editor's
// InsertControl.
std::unique_ptr<TzelButtonPanel> MakePanel(const TControlLook &look, const QStringList &lines)
{
    auto panel = std::make_unique<TzelButtonPanel>();
    panel->SetProperty(QStringLiteral("HHType"), QLatin1String(look.HHType));
    const QString caption = look.Caption ? QString::fromLatin1(look.Caption) : HHControlsText(look.Key, look.Default);
    panel->SetCaption(caption);
    // A width of 0 in the table fits the panel to its caption, which may be translated: a caption
    // 70 wide gives a panel of 82.
    panel->SetWidth(look.Width > 0 ? look.Width : QVGetLabelWidth(caption) + 12);
    panel->SetHeight(18);
    panel->SetColor(look.Color);
    // clNone is -1 and no real colour, so it must not reach the property.
    if (look.FontColor != clNone)
        panel->SetProperty(QStringLiteral("Font.Color"), look.FontColor);
    panel->SetProperty(QStringLiteral("BevelInner"), QStringLiteral("bvRaised"));
    panel->SetBevelOuter(QStringLiteral("bvLowered"));
    panel->SetLines(lines);
    return panel;
}

// Line 2 of the ALink name object: the fixed start (33 characters), the name, the fixed end.
const QString kALinkNameStart = QStringLiteral("\t<param name=\"ALink Name\" value=\"");
// The start and end texts also serve to cut the name out again on a double click. Changing either
// one breaks the reading of panels made with the old text.
const QString kALinkNameEnd = QStringLiteral("\">");

// The name has to stay in the second line, index 1, where the double click looks for it.
QStringList ALinkNameLines(const QString &name)
{
    return {QStringLiteral("<OBJECT type=\"application/x-oleobject\" classid=\"clsid:1e2a7bd0-dab9-11d0-b93a-00c04fc99f9e\">"),
            kALinkNameStart + name + kALinkNameEnd, QStringLiteral("</OBJECT>")};
}

// The name prompt of the ALink name object; empty when cancelled or left empty.
QString AskALinkName(QWidget *parent, const QString &name)
{
    TfrmGetResponse prompt(parent);
    const QString title = HHControlsText("IDS_ALINK_NAME", "ALink Name");
    prompt.setWindowTitle(title);
    prompt.lblTitle->setText(title);
    prompt.editText->setText(name);
    prompt.btnHelp->setVisible(false);
    // Cancelling and an empty name look the same to the callers, and both then leave the page
    // alone.
    if (ShowModal(prompt) != mrOk)
        return {};
    return prompt.editText->text();
}

// Shared by inserting and editing, so both offer the same settings, window names and topic picker.
// Without kxIni the help folder keeps the dialog's default, and the window names are set only if
// the host supplies them.
void SetupTagEditor(TfrmTagEditor &dialog)
{
    dialog.Settings = THHTagSettings::FromIni(kxIni);
    if (kxIni)
        dialog.DirHtmlHelp = kxIni->DirHtmlHelp;
    if (LinkDialogHost().WindowNames)
        dialog.WindowNames = LinkDialogHost().WindowNames();
    // Holds a reference to the dialog, so the callback must not be used once the dialog is gone.
    dialog.PickTopic = [&dialog](QString &target, QString &title) { return PickTopic(target, title, &dialog); };
    // The project's extra HTML Help files: the HhpFiles section of the Project row.
    dialog.ReadHhpFiles = [] {
        // The project may be closed, have no row or lack the column; the dialog then gets an empty
        // text, and the writing side below does nothing.
        if (!dm || !dm->ds.Active() || dm->ds.IsEmpty() || !dm->ds.FindField(QStringLiteral("HhpFiles")))
            return QString();
        return SectionColumnText(dm->ds.FieldByName(u"HhpFiles").AsBytes());
    };
    dialog.WriteHhpFiles = [](const QString &text) {
        if (!dm || !dm->ds.Active() || dm->ds.IsEmpty() || !dm->ds.FindField(QStringLiteral("HhpFiles")))
            return;
        // Writes to the project row at once, whenever the dialog calls it, and apart from the tag
        // lines that the dialog returns.
        dm->ds.Edit();
        dm->ds.FieldByName(u"HhpFiles").SetAsBytes(SectionBytes(text));
        dm->ds.Post();
    };
}
} // namespace

namespace {
// Common path of ten of the insert commands. Saving and read-only pages are checked before the
// dialog opens, so nobody fills it in for nothing.
void InsertControl(TfrmMain &f, THHKind kind)
{
    if (f.PageSaveInProgress)
        return;
    try {
        if (f.RefusesReadOnlyPage(f.ActiveEditor))
            return;
        const TControlLook &look = LookOf(kind);
        QStringList lines;
        {
            TfrmTagEditor dialog(&f);
            SetupTagEditor(dialog);
            dialog.OpenNew(kind);
            dialog.setWindowTitle(HHControlsText(look.Key, look.Default));
            if (ShowModal(dialog) != mrOk)
                return;
            // The lines are copied out before the block ends, because the dialog is destroyed
            // there, ahead of any change to the page.
            lines = dialog.TagLines();
        }
        // Read again after the dialog, since the active editor may have changed or gone while it
        // was open.
        RichViewEdit *ed = f.ActiveEditor;
        if (!ed)
            return;
        // The panel goes straight into the editor, and the change handler is then called for the
        // same editor.
        ed->InsertControl(QLatin1String(look.ItemName), MakePanel(look, lines), rvvaBaseline);
        f.rvScrollChange(ed);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuHHTagClick exception: ") + What(e));
    }
}
} // namespace

// The kind alone decides the dialog's title, its content and the look of the panel. A new kind
// needs its row in kLooks, or it is inserted looking like a plain tag.
void TfrmMain::mnuHHTagClick() { InsertControl(*this, THHKind::Tag); }
void TfrmMain::mnuHHShortCutClick() { InsertControl(*this, THHKind::ShortCut); }
void TfrmMain::mnuHHRelatedTopicsClick() { InsertControl(*this, THHKind::RelatedTopics); }
void TfrmMain::mnuHHCloseWindowClick() { InsertControl(*this, THHKind::CloseWindow); }
void TfrmMain::mnuHHALinkClick() { InsertControl(*this, THHKind::ALinkSearch); }
void TfrmMain::mnuHHSplashClick() { InsertControl(*this, THHKind::Splash); }
void TfrmMain::mnuHHWinHelpClick() { InsertControl(*this, THHKind::WinHelp); }
void TfrmMain::mnuHHKeywordSearchClick() { InsertControl(*this, THHKind::KLink); }
void TfrmMain::mnuHHIndexFileClick() { InsertControl(*this, THHKind::Index); }
void TfrmMain::mnuHHTCardClick() { InsertControl(*this, THHKind::TCard); }

// Needs no tag editor: the name is the one variable part of this object, so a simple prompt is
// enough and the three lines are built from it.
void TfrmMain::mnuHHALinkNameClick()
{
    if (PageSaveInProgress)
        return;
    try {
        if (RefusesReadOnlyPage(ActiveEditor))
            return;
        const QString name = AskALinkName(this, QString());
        // The editor is tested after the prompt, for it may have gone in the meantime.
        if (name.isEmpty() || !ActiveEditor)
            return;
        ActiveEditor->InsertControl(QStringLiteral("ALinkName"), MakePanel(LookOf(THHKind::ALinkName), ALinkNameLines(name)),
                                    rvvaBaseline);
        rvScrollChange(ActiveEditor);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("mnuHHALinkNameClick exception: ") + What(e));
    }
}

// Edits the panel in place: its lines are replaced, while its caption, size and colours stay.
// Cancelling changes neither the lines nor the modified flags.
void TfrmMain::tagTemplateDblClick(RVControl *sender)
{
    try {
        // Gives null for other controls and for a null sender, and the double click is then
        // ignored.
        auto *panel = dynamic_cast<TzelButtonPanel *>(sender);
        if (!panel || RefusesReadOnlyPage(ActiveEditor ? ActiveEditor : rvScroll))
            return;
        // Translations have their own editor and flag, so the tab in front decides which page
        // counts as changed. Without this call the new lines would not mark the page as modified.
        auto markModified = [this] {
            if (pcMain->currentWidget() == tsTranslations) {
                BO_TR_RV_MODIFIED = true;
                if (rvTrScroll)
                    rvTrScroll->SetModified(true);
            } else {
                BO_RV_MODIFIED = true;
                rvScroll->SetModified(true);
            }
        };
        QStringList lines = panel->Lines();
        if (panel->HHType() == QLatin1String("ALinkName")) {
            // value gives an empty string when the panel has fewer than two lines, where indexing
            // would be out of range.
            const QString line = lines.value(1);
            LogMessage(QStringLiteral("ALINK Name: Line1=") + line);
            // Drops the 33 characters of the fixed start, then the two of the fixed end: what
            // remains of Printing"> is Printing. With an empty line the prompt starts empty.
            QString old = line.mid(kALinkNameStart.size());
            old.chop(kALinkNameEnd.size());
            LogMessage(QStringLiteral("ALINK Name: Trimmed=") + old);
            const QString name = AskALinkName(this, old);
            if (name.isEmpty())
                return;
            // Makes sure that index 1 exists before it is assigned. Other lines of the panel are
            // kept as they are.
            while (lines.size() < 2)
                lines << QString();
            lines[1] = kALinkNameStart + name + kALinkNameEnd;
            panel->SetLines(lines);
            markModified();
            return;
        }
        TfrmTagEditor dialog(this);
        SetupTagEditor(dialog);
        // A known type opens in the form for its kind; for any other the raw lines are shown as
        // text, so the tag can still be edited.
        if (const TControlLook *look = LookOfType(panel->HHType()))
            dialog.OpenExisting(look->Kind, lines);
        else
            dialog.mHTML->setPlainText(lines.join(QLatin1Char('\n')));
        if (ShowModal(dialog) != mrOk)
            return;
        // Reached only after OK, so the page is marked as modified together with the new lines.
        panel->SetLines(dialog.TagLines());
        markModified();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("tagTemplateDblClick exception: ") + What(e));
    }
}

} // namespace qv
