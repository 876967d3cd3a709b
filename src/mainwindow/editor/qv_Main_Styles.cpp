// Master styles in the main window: the master sheet built from table Styles, the merge into
// the styles of the open page, and the style, font and size boxes that follow the caret.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "dialogs/qv_DialogRichText.h"
#include "dialogs/qv_StyleBox.h"
#include "editor/qv_DocumentLinks.h"
#include "editor/qv_MasterStyles.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QToolBar>

namespace qv {

namespace {

// Turns the rows of table Styles into a master sheet, merges that sheet into the styles of the
// open page, and keeps the toolbar boxes and the caret's style in step. StyleRowsOf reads the
// rows, BuildMasterStyles makes rvsMaster, the name map and the box items from them, and
// MergeIntoEditors copies the master into a pair of editors, so the build has to come before a
// page is loaded. BuildStyleCommands wires it up: it creates the boxes, connects the handlers and
// hooks the merge into page loading. From then on a caret move fills the boxes, and a choice in a
// box goes back to an editor through ApplyStyleBoxChoice or the font and size handlers.
// BO_UPDATING_STYLE_BOXES marks the first direction, so that the font and size handlers ignore it.
std::optional<int> IntOf(DataSet &ds, const char *name)
{
    // A column that does not exist gives the same answer as a null one, so callers need no check
    // of their own.
    const Field *f = ds.FindField(QLatin1String(name));
    if (!f || f->IsNull())
        return std::nullopt;
    return f->AsInteger();
}

// A missing column, a null and a stored false all read as false; unlike IntOf, the caller cannot
// tell them apart.
bool BoolOf(DataSet &ds, const char *name)
{
    const Field *f = ds.FindField(QLatin1String(name));
    return f && !f->IsNull() && f->AsBoolean();
}

// Reads the row the dataset stands on and does not move the cursor; StyleRowsOf does the stepping.
TStyleRow CurrentStyleRow(DataSet &ds)
{
    TStyleRow r;
    // A null StyleID or StyleType becomes 0. For the type that means a plain text style, since 0
    // is the text case in StyleIcon and in the box's item data.
    r.StyleID = IntOf(ds, "StyleID").value_or(0);
    r.StyleType = IntOf(ds, "StyleType").value_or(0);
    r.StyleName = ds.FieldByName(u"StyleName").AsString();
    r.DefaultStyle = BoolOf(ds, "DefaultStyle");
    if (const Field *f = ds.FindField(u"FontName"); f && !f->IsNull())
        r.FontName = f->AsString();
    // The numbers from here on stay optional, so "not set" is kept apart from zero: a null
    // SpaceBefore arrives as nullopt, a stored 0 as 0.
    r.Size = IntOf(ds, "Size");
    r.Color = IntOf(ds, "Color");
    r.BackColor = IntOf(ds, "BackColor");
    r.VShift = IntOf(ds, "VShift");
    r.Bold = BoolOf(ds, "StyleBold");
    r.Italic = BoolOf(ds, "StyleItalic");
    r.Underline = BoolOf(ds, "StyleUnderline");
    r.Strikeout = BoolOf(ds, "StyleStrikeout");
    r.Overline = BoolOf(ds, "StyleExOverline");
    r.AllCaps = BoolOf(ds, "StyleExAllCaps");
    r.Unicode = BoolOf(ds, "Unicode");
    r.OptionRtf = BoolOf(ds, "OptionRtf");
    r.OptionHtml = BoolOf(ds, "OptionHtml");
    r.Alignment = IntOf(ds, "Alignment");
    r.SpaceBefore = IntOf(ds, "SpaceBefore");
    r.SpaceAfter = IntOf(ds, "SpaceAfter");
    r.LineSpacing = IntOf(ds, "LineSpacing");
    r.LeftIndent = IntOf(ds, "LeftIndent");
    r.RightIndent = IntOf(ds, "RightIndent");
    r.FirstIndent = IntOf(ds, "FirstIndent");
    r.BorderColor = IntOf(ds, "BorderColor");
    r.BorderWidth = IntOf(ds, "BorderWidth");
    r.BorderInternalWidth = IntOf(ds, "BorderInternalWidth");
    r.BorderStyle = IntOf(ds, "BorderStyle");
    r.BorderVisibleLeft = BoolOf(ds, "BorderVisibleLeft");
    r.BorderVisibleTop = BoolOf(ds, "BorderVisibleTop");
    r.BorderVisibleRight = BoolOf(ds, "BorderVisibleRight");
    r.BorderVisibleBottom = BoolOf(ds, "BorderVisibleBottom");
    r.BorderLeft = IntOf(ds, "BorderLeft");
    r.BorderTop = IntOf(ds, "BorderTop");
    r.BorderRight = IntOf(ds, "BorderRight");
    r.BorderBottom = IntOf(ds, "BorderBottom");
    r.BackgroundColor = IntOf(ds, "BackgroundColor");
    r.PadLeft = IntOf(ds, "PadLeft");
    r.PadTop = IntOf(ds, "PadTop");
    r.PadRight = IntOf(ds, "PadRight");
    r.PadBottom = IntOf(ds, "PadBottom");
    return r;
}

} // namespace

// Every row of the styles dataset in its order, whatever its filter.
std::vector<TStyleRow> StyleRowsOf(DataSet &ds)
{
    std::vector<TStyleRow> rows;
    if (!ds.Active())
        ds.Open();
    // The filter state is read before it is switched off, because the dataset is shared with other
    // users of the table and has to get it back.
    const bool filtered = ds.Filtered();
    ds.SetFiltered(false);
    struct Restore {
        DataSet &ds;
        bool on;
        // Runs on the normal return and also when reading a row throws, so the filter comes back
        // either way.
        ~Restore() { ds.SetFiltered(on); }
    } restore{ds, filtered};
    // The cursor ends behind the last row, and a dataset that had to be opened above stays open.
    for (ds.First(); !ds.Eof(); ds.Next())
        rows.push_back(CurrentStyleRow(ds));
    return rows;
}

namespace {
// The page editors' side of page loading: the master styles merge, the rest as before.
class TStylesEditorLink : public TPageEditorLink {
public:
    // Takes ownership of the link it wraps and keeps only a reference to the window. The inner
    // link must not be null, since each override calls it unchecked, and the window must outlive
    // this object.
    TStylesEditorLink(TfrmMain &f, std::unique_ptr<TPageEditorLink> inner) : m_f(f), m_inner(std::move(inner)) {}
    void PreSaverControlAction(RVControlAction a, int itemNo, RVControl *c) override
    {
        m_inner->PreSaverControlAction(a, itemNo, c);
    }
    void UpdateImagesTable(const QString &pageKey) override { m_inner->UpdateImagesTable(pageKey); }
    MasterStylesResult LoadMasterStylesForCurrentPage() override
    {
        // Both results are fetched before they are combined. Written directly into the || below,
        // an inner link that reports a change would short-circuit and the master styles merge
        // would be skipped.
        MasterStylesResult inner = m_inner->LoadMasterStylesForCurrentPage();
        MasterStylesResult own = m_f.LoadMasterStylesForCurrentPage();
        return {inner.StylesChanged || own.StylesChanged, inner.SaveAfterLoad || own.SaveAfterLoad};
    }
    bool SaveRequestedAfterLoad() override { return m_inner->SaveRequestedAfterLoad(); }
    void ClearPageImageNames() override { m_inner->ClearPageImageNames(); }

private:
    TfrmMain &m_f;
    std::unique_ptr<TPageEditorLink> m_inner;
};

class TPageEditorLinkDefault : public TPageEditorLink {};

// The style box's pictures by StyleType: "a" for text styles, a pilcrow for paragraph
// styles, the default styles' in bold.
QIcon StyleIcon(int styleType)
{
    // Other values give a null icon, and the box item then shows its caption only.
    if (styleType < 0 || styleType > 3)
        return {};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(14);
    font.setBold(styleType >= 2);
    p.setFont(font);
    // Even types are text styles, odd ones paragraph styles. Type 3, for example, fails this test
    // and passes the bold test above, so it is drawn as a bold green pilcrow.
    const bool text = styleType == 0 || styleType == 2;
    p.setPen(text ? QColor(0, 0, 128) : QColor(0, 100, 0));
    p.drawText(pm.rect(), Qt::AlignCenter, text ? QStringLiteral("a") : QString(QChar(0x00B6)));
    // The painter has to let go of the pixmap before the icon takes its copy.
    p.end();
    return QIcon(pm);
}
} // namespace

void RegisterTemplatesForm(TfrmMain &f);

// Run this once per window, after the toolbars, cmbS and the page editors exist. A second run
// would connect the handlers again and wrap the editors' events and the page link another time.
void TfrmMain::BuildStyleCommands()
{
    // The font and size boxes beside the style box, and their translation twins.
    cmbFont = new QComboBox(barFormatting);
    Register(cmbFont, QStringLiteral("cmbFont"));
    cmbFont->setEditable(true);
    cmbFont->setMinimumWidth(150);
    FillFontBox(*cmbFont);
    cmbSizes = new QComboBox(barFormatting);
    Register(cmbSizes, QStringLiteral("cmbSizes"));
    cmbSizes->setEditable(true);
    cmbSizes->addItems({QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                        QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                        QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
                        QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")});
    // Both boxes are inserted before the same action, the second one on the bar, so they end up in
    // call order: first item, font, size, rest. With fewer than two actions value(1) is null and
    // Qt appends them instead.
    QAction *first = barFormatting->actions().value(1);
    barFormatting->insertWidget(first, cmbFont);
    barFormatting->insertWidget(first, cmbSizes);
    if (barTrFormatting) {
        // The translation style box may already exist. When it is made here it goes to the front,
        // which has to happen before position 1 is looked up for the font and size boxes below.
        if (!cmbTrS) {
            cmbTrS = new QComboBox(barTrFormatting);
            Register(cmbTrS, QStringLiteral("cmbTrS"));
            cmbTrS->setMinimumWidth(160);
            barTrFormatting->insertWidget(barTrFormatting->actions().value(0), cmbTrS);
        }
        cmbFontTr = new QComboBox(barTrFormatting);
        Register(cmbFontTr, QStringLiteral("cmbFontTr"));
        cmbFontTr->setEditable(true);
        FillFontBox(*cmbFontTr);
        cmbSizesTr = new QComboBox(barTrFormatting);
        Register(cmbSizesTr, QStringLiteral("cmbSizesTr"));
        cmbSizesTr->setEditable(true);
        for (int i = 0; i < cmbSizes->count(); ++i)
            cmbSizesTr->addItem(cmbSizes->itemText(i));
        QAction *trFirst = barTrFormatting->actions().value(1);
        barTrFormatting->insertWidget(trFirst, cmbFontTr);
        barTrFormatting->insertWidget(trFirst, cmbSizesTr);
        connect(cmbFontTr, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbFontTrSelect(); });
        connect(cmbSizesTr, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbSizesTrSelect(); });
    }
    // Qt sends activated only for a choice made by the user. Setting the index from code, as the
    // caret handler does, therefore does not apply a style to the text.
    connect(cmbS, qOverload<int>(&QComboBox::activated), this, [this](int i) { cmbSSelect(i); });
    connect(cmbFont, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbFontSelect(); });
    connect(cmbSizes, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbSizesSelect(); });

    // Only the two page editors drive the boxes; the translation editors get no caret handler
    // here.
    for (RichViewEdit *ed : {rvScroll, rvNonscroll}) {
        ed->OnCurTextStyleChanged = [this] { RvScrollCurTextStyleChanged(); };
        // Entering an editor shows its caret's style at once.
        auto entered = ed->OnEnter;
        ed->OnEnter = [this, entered] {
            // The handler that was there before is kept and runs first, so the boxes are filled
            // after it has done its work.
            if (entered)
                entered();
            RvScrollCurTextStyleChanged();
        };
    }

    // The hidden editor of the links check and the cascade's pages.
    rvPreSaver = new RichViewEdit(this);
    Register(rvPreSaver, QStringLiteral("rvPreSaver"));
    // It stays hidden for good: it serves as a work area, and the window owns it as its parent.
    rvPreSaver->hide();

    // Style conversion 747 of the hidden editors that turn links into plain text.
    rvPreSaver->OnStyleConversion = [this](RVEditorBase &e, int styleNo, int &newStyleNo, int code) {
        rvGenericStyleConversion(e, styleNo, newStyleNo, code);
    };

    // Variables, templates and the HTML Help control objects.
    auto on = [this](const char *name, void (TfrmMain::*handler)()) {
        // A command whose action is not registered is skipped silently, so the actions made
        // further down must exist before their names are passed here.
        if (QAction *a = Action(QLatin1String(name)))
            connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    on("mnuVariables", &TfrmMain::mnuVariablesClick);
    on("mnuInsertVariable", &TfrmMain::mnuInsertVariableClick);
    on("mnuPopInsertVariable", &TfrmMain::mnuInsertVariableClick);
    RegisterTemplatesForm(*this);
    // The cast gives null when the name is unknown or is not a menu, and then no entries are
    // added.
    if (auto *sub = qobject_cast<QMenu *>(Control(QStringLiteral("mnuInsertHtmlHelpControl")))) {
        // The free tag first and the training card after the index file.
        if (!Action(QStringLiteral("mnuHHTag"))) {
            auto *tag = new QAction(QStringLiteral("<&TAG>"), sub);
            Register(tag, QStringLiteral("mnuHHTag"));
            // Inserts before the present first entry; in an empty menu value(0) is null and the
            // entry is simply appended.
            sub->insertAction(sub->actions().value(0), tag);
        }
        if (!Action(QStringLiteral("mnuHHTCard"))) {
            auto *card = new QAction(QStringLiteral("TC&ard"), sub);
            Register(card, QStringLiteral("mnuHHTCard"));
            sub->addAction(card);
        }
    }
    // These connections come after the block above because mnuHHTag and mnuHHTCard may only have
    // been created there.
    on("mnuHHTag", &TfrmMain::mnuHHTagClick);
    on("mnuHHShortCut", &TfrmMain::mnuHHShortCutClick);
    on("mnuHHRelatedTopics", &TfrmMain::mnuHHRelatedTopicsClick);
    on("mnuHHCloseWindow", &TfrmMain::mnuHHCloseWindowClick);
    on("mnuHHALink", &TfrmMain::mnuHHALinkClick);
    on("mnuHHALinkName", &TfrmMain::mnuHHALinkNameClick);
    on("mnuHHSplash", &TfrmMain::mnuHHSplashClick);
    on("mnuHHWinHelp", &TfrmMain::mnuHHWinHelpClick);
    on("mnuHHKeywordSearch", &TfrmMain::mnuHHKeywordSearchClick);
    on("mnuHHIndexFile", &TfrmMain::mnuHHIndexFileClick);
    on("mnuHHTCard", &TfrmMain::mnuHHTCardClick);
    for (RichViewEdit *ed : {rvScroll, rvNonscroll, rvTrScroll, rvTrNonscroll}) {
        // The translation editors can be absent.
        if (!ed)
            continue;
        // Copied by value into the new handler, so the old one lives on and still gets the double
        // clicks on other controls.
        auto previous = ed->OnControlDblClick;
        ed->OnControlDblClick = [this, previous](RVEditorBase &e, int itemNo, RVControl *c) {
            if (c && c->ClassName() == QLatin1String("TzelButtonPanel"))
                tagTemplateDblClick(c);
            else if (previous)
                previous(e, itemNo, c);
        };
    }

    // The page loader merges the master styles through the page editors' link.
    auto inner = std::exchange(m_pageEditorLink, std::make_unique<TPageEditorLinkDefault>());
    // The wrapper now owns the previous link and forwards to it, so what that link did on page
    // loading continues, with the merge added after it.
    SetPageEditorLink(std::make_unique<TStylesEditorLink>(*this, std::move(inner)));
}

// ---------------- master styles ----------------

void TfrmMain::BuildMasterStyles()
{
    try {
        if (!dm)
            return;
        auto log = [](const QString &line) { LogMessage(line); };
        // Works on all the rows whatever filter dsStyles has at the moment. The sheet, the name
        // map and the default name come from one build and are replaced together, since the box
        // lookups rely on them matching.
        TMasterStyles built = BuildMasterStyleSheet(StyleRowsOf(dm->dsStyles), log);
        rvsMaster = built.Sheet;
        StyleNameMap = built.StyleNameMap;
        DefaultTextStyleName = built.DefaultTextStyleName;
        for (QComboBox *box : {cmbS, cmbTrS}) {
            if (!box)
                continue;
            box->clear();
            for (const TStyleBoxItem &item : built.BoxItems) {
                // The indent is part of the visible text only: Indent 2 puts eight spaces before
                // the caption.
                box->addItem(QString(item.Indent * 4, QLatin1Char(' ')) + item.Caption);
                const int i = box->count() - 1;
                // ApplyStyleBoxChoice reads this number back as the kind of style, so it decides
                // more than the picture.
                box->setItemData(i, item.ImageIndex, Qt::UserRole);
                // The caption without its indent is what the caret handler compares and what
                // ApplyStyleBoxChoice turns into a style name.
                box->setItemData(i, item.Caption, Qt::UserRole + 1);
                box->setItemIcon(i, StyleIcon(item.ImageIndex));
            }
            // Qt selects the first item added to an empty box; this leaves the box blank until the
            // caret handler picks an entry.
            box->setCurrentIndex(-1);
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("BuildMasterStyles exception: ") + What(e));
    }
}

namespace {
// The merge of one pair of page editors; isPage: the flags and option clearing of the page
// editors (the translation editors keep their options).
bool MergeIntoEditors(const RVStyle &master, RichViewEdit &scroll, RichViewEdit &nonscroll, bool isPage,
                      bool &optionsCleared, bool &unusedDeleted, const QString &scrollName)
{
    // Both editors may use one style sheet. Then s and n are the same object, and the steps that
    // must not run twice on it are skipped for n.
    bool shared = scroll.StylePtr() == nonscroll.StylePtr();
    RVStyle &s = scroll.Style();
    RVStyle &n = nonscroll.Style();
    ClearPageStyleNames(s);
    if (!shared)
        ClearPageStyleNames(n);
    LogMessage(scrollName + QStringLiteral(".TextStyles.count=") + QString::number(s.TextStyles.Count()));
    // The limit is exclusive: 500 styles are left alone, 501 trigger the clean-up. One sheet over
    // the limit is enough to clean both editors.
    if (s.TextStyles.Count() > 500 || n.TextStyles.Count() > 500) {
        LogMessage(QStringLiteral("TextStyle Count is MAD! DeleteUnusedStyles"));
        scroll.DeleteUnusedStyles(true, true, true);
        if (!shared)
            nonscroll.DeleteUnusedStyles(true, true, true);
        unusedDeleted = true;
    }
    // A failed append leaves the page's styles as they were loaded, never an empty page.
    auto mergeText = [&](RVStyle &sheet, bool scrollSheet) {
        // A full copy of the sheet, needed because a merge that throws may already have appended
        // some of the styles.
        const RVStyle before = sheet;
        try {
            // The flag is only ever raised here, so a second sheet without changes does not wipe
            // out what the first one reported.
            if (MergeMasterTextStyles(sheet, master, scrollSheet, isPage))
                optionsCleared = true;
        } catch (const std::exception &e) {
            // The exception ends here, so the other sheet, the paragraph styles and the formatting
            // below still get their turn.
            sheet = before;
            SiMain().LogError(QStringLiteral("rvsScroll.TextStyles.Add exception: ") + What(e));
        }
    };
    mergeText(s, true);
    if (!shared)
        mergeText(n, false);
    // Text style 0 ends up without options whatever the merge did. With a shared sheet this runs
    // twice on the same style and changes nothing the second time.
    for (RVStyle *sheet : {&s, &n})
        if (!sheet->TextStyles.IsEmpty())
            sheet->TextStyles[0].Options = 0;
    MergeMasterParaStyles(s, master);
    if (!shared)
        MergeMasterParaStyles(n, master);
    // Formatting waits until both sheets are final, since the layout is computed from them.
    scroll.Format();
    nonscroll.Format();
    return true;
}
} // namespace

TPageEditorLink::MasterStylesResult TfrmMain::LoadMasterStylesForCurrentPage()
{
    TPageEditorLink::MasterStylesResult result;
    try {
        // Reset for each page, because the merge can only raise it.
        BO_STYLE_OPTIONS_CLEARED = false;
        bool deleted = false;
        MergeIntoEditors(rvsMaster, *rvScroll, *rvNonscroll, true, BO_STYLE_OPTIONS_CLEARED, deleted,
                         QStringLiteral("rvSScroll"));
        // Deleted styles mean the loaded page differs from the stored one. The flag is set but not
        // lowered here, so a change noted earlier in loading survives.
        if (deleted)
            BO_PAGE_CHANGED_ON_LOAD = true;
        result.StylesChanged = BO_STYLE_OPTIONS_CLEARED;
        result.SaveAfterLoad = deleted;
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadMasterStylesForCurrentPage exception: ") + What(e));
    }
    // After an exception this returns whatever was filled in up to then, which for a failed merge
    // is the untouched default result.
    return result;
}

void TfrmMain::LoadTrMasterStylesForCurrentPage()
{
    try {
        if (!rvTrScroll || !rvTrNonscroll)
            return;
        // The merge needs somewhere to report; for the translation editors both flags are dropped
        // afterwards.
        bool cleared = false, deleted = false;
        MergeIntoEditors(rvsMaster, *rvTrScroll, *rvTrNonscroll, false, cleared, deleted, QStringLiteral("rvsTr"));
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("LoadTrMasterStylesForCurrentPage exception: ") + What(e));
    }
}

// ---------------- the boxes ----------------

void TfrmMain::RvScrollCurTextStyleChanged()
{
    // Caret events also arrive while the window is still being built or a translation is being
    // loaded, when the boxes must not follow.
    if (!BO_FormLoaded || BO_LOADING_TR_VARIABLE)
        return;
    BO_UPDATING_STYLE_BOXES = true;
    struct Reset {
        bool &flag;
        // Clears the flag on each way out, including the early returns below; left set, it would
        // block the font and size handlers.
        ~Reset() { flag = false; }
    } reset{BO_UPDATING_STYLE_BOXES};
    try {
        RichViewEdit *ed = ActiveEditor;
        if (!ed)
            return;
        const int styleNo = ed->CurTextStyleNo();
        const RVStyle &sheet = ed->Style();
        if (!sheet.TextStyles.IsValid(styleNo))
            return;
        const RVTextStyle &ts = sheet.TextStyles[styleNo];
        // Style 0 is the default style and shows under its own name; others are looked up by the
        // name in the sheet.
        const QString display = styleNo == 0 ? DefaultTextStyleName : StyleDisplayName(StyleNameMap, ts.StyleName);
        if (cmbFont) {
            const int f = cmbFont->findText(ts.FontName, Qt::MatchFixedString);
            // A font that is not in the list gives -1, which blanks the box, so the text is set
            // after the index. Size 13 below works the same way: no list entry, but the box still
            // reads 13.
            cmbFont->setCurrentIndex(f);
            cmbFont->setEditText(ts.FontName);
        }
        if (cmbSizes) {
            const QString size = QString::number(ts.Size);
            cmbSizes->setCurrentIndex(cmbSizes->findText(size));
            cmbSizes->setEditText(size);
        }
        // Stays -1 for an empty display name or one without an entry, and the style box is then
        // blank. Of equal captions the first wins.
        int chosen = -1;
        for (int i = 0; !display.isEmpty() && i < cmbS->count(); ++i)
            if (cmbS->itemData(i, Qt::UserRole + 1).toString() == display) {
                chosen = i;
                break;
            }
        cmbS->setCurrentIndex(chosen);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("RvScrollCurTextStyleChanged exception: ") + What(e));
    }
}

void TfrmMain::cmbSSelect(int index)
{
    ApplyStyleBoxChoice(cmbS, index, ActiveEditor, QStringLiteral("treeStylesAfterSelectionChange"));
}

// Applies the chosen entry to the editor given: the item data says which kind of style it is, the
// caption leads to its name, and the name is looked up in the editor's own sheet. A missing box or
// editor or an index out of range does nothing. The routine text only labels the log entries.
void TfrmMain::ApplyStyleBoxChoice(QComboBox *box, int index, RichViewEdit *ed, const QString &routine)
{
    try {
        if (!ed || !box || index < 0 || index >= box->count())
            return;
        const QString caption = box->itemData(index, Qt::UserRole + 1).toString();
        const int kind = box->itemData(index, Qt::UserRole).toInt();
        const QString name = StyleIDOfCaption(StyleNameMap, caption, [](const QString &entry) { LogMessage(entry); });
        // Applying a text style over links makes them plain text: the author decides.
        auto linksAllowed = [&] {
            // If the text cannot be read, the error is logged and links stays false, so the style
            // is applied without a question.
            bool links = false;
            try {
                rvPreSaver->Clear();
                const RVDocument doc = RVStream::ReadRVF(ed->SaveRVF(true), ed->Style());
                links = DocumentHoldsLinks(doc);
                rvPreSaver->Clear();
            } catch (const std::exception &e) {
                SiMain().LogError(routine + QStringLiteral(" exception: ") + What(e));
            }
            if (!links)
                return true;
            return WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_OVERWRITE_LINKS_WITH_STYLE"),
                                  QString(), MB_YESNO | MB_ICONQUESTION) == IDYES;
        };
        switch (kind) {
        case 2:
            // StyleBoxPause, when set, replaces SettleAfterStyleBox. Either one runs before the
            // links question.
            if (StyleBoxPause)
                StyleBoxPause(100);
            else
                SettleAfterStyleBox();
            if (linksAllowed())
                ed->ApplyTextStyle(0);
            ed->setFocus();
            break;
        case 3:
            ed->ApplyParaStyle(0);
            ed->setFocus();
            break;
        case 1: {
            const int p = ed->Style().ParaStyleByName(name);
            // A style the editor's sheet does not hold is passed over, and the focus stays where
            // it is.
            if (name.isEmpty() || p < 0)
                break;
            LogMessage(QStringLiteral("SpaceBefore") + QString::number(ed->Style().ParaStyles[p].SpaceBefore));
            ed->ApplyParaStyle(p);
            LogMessage(QStringLiteral("Applied Paragraph Style: ") + QString::number(p));
            ed->setFocus();
            break;
        }
        default: {
            // An empty name is not looked up at all; -1 then takes the same way out as a name that
            // was not found.
            const int t = name.isEmpty() ? -1 : ed->Style().TextStyleByName(name);
            if (t < 0)
                break;
            if (linksAllowed()) {
                ed->ApplyTextStyle(t);
                LogMessage(QStringLiteral("Applied Text Style: ") + QString::number(t));
            }
            // The editor gets the focus back even when the user chose to keep the links.
            ed->setFocus();
            break;
        }
        }
    } catch (const std::exception &e) {
        SiMain().LogError(routine + QStringLiteral(" exception: ") + What(e));
    }
}

namespace {
// The editor that currently holds the actions panel comes first; the fallback counts only when the
// panel has none.
RichViewEdit *FontTarget(TfrmMain &f, RichViewEdit *fallback)
{
    RichViewEdit *t = f.RVAControlPanel1.DefaultControl();
    return t ? t : fallback;
}
} // namespace

void TfrmMain::cmbFontSelect()
{
    // Set while the caret handler fills the boxes; applying a font then would write the caret's
    // own style back into the text.
    if (BO_UPDATING_STYLE_BOXES)
        return;
    try {
        if (RichViewEdit *t = FontTarget(*this, ActiveEditor))
            ApplyFontBox(*t, *cmbFont);
        if (ActiveEditor)
            ActiveEditor->setFocus();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("cmbRvFontsChange exception: ") + What(e));
    }
}

void TfrmMain::cmbSizesSelect()
{
    if (BO_UPDATING_STYLE_BOXES)
        return;
    try {
        if (RichViewEdit *t = FontTarget(*this, ActiveEditor))
            ApplySizeBox(*t, *cmbSizes);
        if (ActiveEditor)
            ActiveEditor->setFocus();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("cmbRvFontSizeChange exception: ") + What(e));
    }
}

void TfrmMain::cmbFontTrSelect()
{
    if (BO_UPDATING_STYLE_BOXES || !cmbFontTr)
        return;
    try {
        // Goes straight to the active translation editor, without asking the actions panel as the
        // page's boxes do.
        if (RichViewEdit *t = ActiveTrEditor)
            ApplyFontBox(*t, *cmbFontTr);
        try {
            if (ActiveTrEditor)
                ActiveTrEditor->setFocus();
        } catch (const std::exception &e) {
            // Only the focus; the font is applied.
            LogErrorLine(QStringLiteral("TfrmMain.cmbFontTrSelect focus"), What(e));
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("cmbRvFontsChange exception: ") + What(e));
    }
}

void TfrmMain::cmbSizesTrSelect()
{
    if (BO_UPDATING_STYLE_BOXES || !cmbSizesTr)
        return;
    try {
        if (RichViewEdit *t = ActiveTrEditor)
            ApplySizeBox(*t, *cmbSizesTr);
        try {
            if (ActiveTrEditor)
                ActiveTrEditor->setFocus();
        } catch (const std::exception &e) {
            // Only the focus; the size is applied.
            LogErrorLine(QStringLiteral("TfrmMain.cmbSizesTrSelect focus"), What(e));
        }
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("cmbRvFontSizeChange exception: ") + What(e));
    }
}

void TfrmMain::rvGenericStyleConversion(RVEditorBase &sender, int styleNo, int &newStyleNo, int code)
{
    try {
        RVStyle &sheet = sender.Editor().Style();
        if (sheet.TextStyles.IsValid(styleNo)) {
            LogMessage(QStringLiteral("JumpStyle") + (sheet.TextStyles[styleNo].Jump ? QStringLiteral("True") : QStringLiteral("False")));
            LogMessage(QStringLiteral("BkColor") + QString::number(sheet.TextStyles[styleNo].BackColor));
        }
        // For other codes newStyleNo keeps the value the caller put in.
        if (code == 747)
            newStyleNo = AppendPlainCopyOfLinkStyle(sheet, styleNo);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("rvGenericStyleConversion exception: ") + What(e));
    }
}

// Does the same conversion as rvGenericStyleConversion but without logging the style it starts
// from.
void TfrmMain::RvGeneric2StyleConversion(RVEditorBase &sender, int styleNo, int &newStyleNo, int code)
{
    try {
        if (code == 747)
            newStyleNo = AppendPlainCopyOfLinkStyle(sender.Editor().Style(), styleNo);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("rvGeneric2StyleConversion exception: ") + What(e));
    }
}

} // namespace qv
