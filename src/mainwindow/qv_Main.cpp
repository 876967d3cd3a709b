// The main window's controls, built in code under their names.

#include "mainwindow/qv_Main.h"

#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "mainwindow/qv_Main_TextTable.h"
#include "platform/forms/Application.h"
#include "platform/system/SystemInfo.h"
#include "platform/richtext/RVFormatActions.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/richtext/formats/RVPrint.h"
#include "platform/tree/VirtualTree.h"

#include "mainwindow/settings/qv_MainProps.h"
#include "translation/qv_TrPageKit.h"
#include "translation/qv_TrPages.h"

#include <QAction>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QFileInfo>
#include <QIconEngine>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace qv {

bool BO_CLOSING = false;
QString NoticeText;
// Set by the constructor of TfrmMain and cleared by its destructor if it still names that window;
// null before and after.
TfrmMain *frmMain = nullptr;

// Disables the controls of parts not built yet (qv_Main_Unbuilt.cpp).
void DisableUnbuiltControls(TfrmMain &f);

namespace {

// Sub-menus of the menus, with the items they hold.
const struct {
    // Name under which the sub-menu is registered. BuildMenus turns the rows into a map from item
    // to sub-menu, so an item listed in two rows would end up in the later one.
    const char *menu;
    // Item names separated by spaces. An empty list, as for popSetStatusImageTo, still has an
    // effect: a table row with that name becomes a menu and not a plain action.
    const char *items;
} kSubMenus[] = {
    {"mnuImport", "mnuImportWinHelp mnuImportCHMHtmlHelpProject mnuImportHtmlFiles mnuImportPagesfromotherProjects "
                  "mnuImportMSOfficeDocuments"},
    {"mnuSavePageAs", "mnuHtml mnuSaveAsRTFDocument mnuQuorvaneTemplate"},
    {"mnuLoadPageFrom", "mnuLoadRTFDocument"},
    {"mnuInsertHtmlHelpControl", "mnuHHShortCut mnuHHRelatedTopics mnuHHCloseWindow mnuHHALink mnuHHALinkName "
                                 "mnuHHSplash mnuHHWinHelp mnuHHKeywordSearch mnuHHIndexFile"},
    {"mnuTableSelect", "mnuSelectTable mnuSelectColumns mnuSelectRows mnuSelectCell"},
    {"mnuAlignCellsContents", "mnuAlignToTheTop mnuAlignToTheMiddle mnuAlignToTheBottom mnuDefaultCellVerticalAlignment"},
    {"mnuCellBorders", "mnuLeft mnuTop mnuRight mnuBottom mnuAll mnuNone"},
    {"mnuProjectDisplayHelpFile", "mnuDisplayCHM mnuDisplayHLP mnuDisplayWebHelp mnuDisplayPrintableDoc mnuDisplayRTF "
                                  "mnuDisplayPDF mnuDisplayPocketPCHelp"},
    {"mnuViewErrorLog", "mnuViewHtmlHelpErrorLog mnuViewWinHelpErrorLog"},
    {"mnuMaintenance", "mnuCompact mnuCheckforCircularReferences mnuRefreshAllPages mnuClearAllLocks "
                       "mnuCleartheWindowsHtmlHelpRememberedSettings mnuResetHelpIDs"},
    {"mnuReports", "mnuLinkAnalyzer mnuWordCount"},
    {"mnuTrReports", "mnuTrLinkAnalyzer mnuTrWordCount"},
    {"mnuTrDisplay", "mnuTrDisplayCHM mnuTrDisplayHLP mnuTrDisplayWebHelp mnuTrDisplayPrintableDoc mnuTrDisplayRTF "
                     "mnuTrDisplayPDF mnuTrDisplayPocketPCHelp"},
    {"mnuTrViewErrorLog", "mnuTrViewHtmlHelpErrorLog mnuTrViewWinHelpErrorLog"},
    {"popSetStatusImageTo", ""},
    {"mnuPopTable", "mnuPopTableInsertColLeft mnuPopTableInsertColRight mnuPopInsertRowAbove mnuPopInsertRowBelow "
                    "mnuPopDeleteRows mnuPopDeleteColumns mnuPopDeleteTable mnuPopTableSelect mnuPopAlignCellsContents "
                    "mnuPopCellBorders mnuPopSplitCells mnuPopMergeCells mnuPopTableProperties"},
    {"mnuPopTableSelect", "mnuPopSelectTable mnuPopSelectColumns mnuPopSelectRows mnuPopSelectCell"},
    {"mnuPopAlignCellsContents", "mnuPopAlignToTheTop mnuPopAlignToTheMiddle mnuPopAlignToTheBottom "
                                 "mnuPopDefaultCellVerticalAlignment"},
    {"mnuPopCellBorders", "mnuPopLeft mnuPopTop mnuPopRight mnuPopBottom mnuPopAll mnuPopNone"},
    {"mnuPopInsert", "mnuPopInsertImage mnuPopupInsertBookmark mnuPopInsertVariable"},
    {"mnuPopSaveAs", "mnuSaveAsHtml mnuSaveAsRtf mnuSaveAsQVT"},
    {"mnuPopCreateLink", "mnuPopCreateLinkSub mnuPopLinkAnchor"},
};

// Where the table's controls that are not part of the page structure are placed.
const struct {
    // Must be a name registered in m_controls before BuildRemainingTableControls runs; a control
    // whose holder is not found there goes to pnlBottom.
    const char *holder;
    // Control names separated by spaces. A "|" asks for a separator before the control that
    // follows it, which is honoured for tool bars and has no effect in a plain panel. The list
    // decides where a control goes, not its position there: that follows the order of the text
    // table.
    const char *controls;
} kHolders[] = {
    {"barMain", "btnOpenProject btnSaveProject btnCompile btnProjectSettings | btnRvFind btnReplace btnSpell | btnRvCut "
                "btnRvCopy btnRvPaste btnRvUndo btnRvRedo | btnDecreaseIndent btnIncreaseIndent btnCreateLink "
                "btnInsertTable btnImage btnTrToCustomer"},
    {"barFormatting", "btnBold btnItalic btnUnderline | btnAlignLeft btnAlignCenter btnAlignRight | btnNumbering "
                      "btnBullets | btnTextColor btnTextBackColor btnParaBackColor"},
    {"barTrFormatting", "btnTrBold btnTrItalic btnTrUnderline | btnTrAlignLeft btnTrAlignCenter btnTrAlignRight | "
                        "btnTrTextBackColor btnTrTextColor"},
    {"pnlTranslationsTop", "btnTrStatusRed btnTrStatusAmber btnTrStatusGreen"},
    {"pnlContentsButtons", "btnContentsAdd btnContentsDelete btnContentsMoveUp btnContentsMoveDown btnContentsMoveLeft "
                           "btnContentsMoveRight btnNavView"},
    {"pnlContentsViewButtons", "btnContentsTreeView"},
    {"pnlPopupButtons", "btnAddPopup btnDeletePopup btnPopupToTopic"},
    {"pnlBottom", "latSP_Status latSP_LastModified latSP_Title latSP_Referenced labLoading"},
    {"pnlNoticeHeading", "labHeading labHeadingDetails btnMakeHeadingEditable"},
    {"pnlNoticeExternal", "labExternalFile labExternalFileDetails"},
    {"pnlNoticeMerge", "labMergeEntry labMergeEntryDetails"},
    {"pnlNoTopicsYet", "labClickAddTopicBtn labAddTopicMoreInfo"},
    {"pnlPropsHolder", "labProperties"},
    {"pnlIndexButtons", "btnIndexAdd btnIndexDelete btnIndexMoveUp btnIndexMoveDown btnIndexMoveLeft btnIndexMoveRight "
                        "btnIndexSortAscending btnEditKeyword"},
    {"pnlIndexHeader", "labCurrentKeyword labCurrentTopic"},
    {"pnlIndexShowButtons", "btnIndexShowTopics btnIndexShowAllKeys"},
    {"pnlIndexTopics", "labIndexTopic labIndexTopicShadow labIndexTopicsInfo btnIndexHideTopics"},
    {"grpIndexHHSpecific", "labIndexWindow labIndexFrame labIndexAlt labIndexComment"},
    {"pnlKeywordsContainer", "labTopicsKeywords labTopicsKeywordsShadow labListAllKeywords btnTopicKeywordsHide"},
    {"pnlTrLanguageRow", "labTrLanguage"},
    {"pnlTrContentsButtons", "btnShowTrC btnShowTrNav"},
    {"pnlTrTitleRow", "labTrTitle labRevisionT labTrOriginal imgLocked imgUnlocked btnCopyOriginalToTr"},
    {"pnlTrPageButtons", "labNoTextToTranslateThisPage btnApplyToChildPages btnRefresh btnEditOriginal"},
    {"grpTrExcludes", "xbxTrWebsiteHelp xbxTrPrintableDoc xbxTrRtf xbxTrPocketPC"},
    {"pnlTrStatus", "labGrpTopics labGrpPopups labGrpIndex labGrpVariables labGrpStrings labGrpWebsite labGrpDoc "
                    "labGrpGeneral labTrStatusWebMisc labTrStatusWebTop labDocTitlesAndFonts labDocHeaderFooter "
                    "labTrStatusDocFrontCover labForeword labTrStatusDocAppendix labTrStatusDocBackCover "
                    "labTrStatusDocPDF labGenTitles labGenWindows"},
    {"grpTrEnableOptions", "xbxTrEnableV xbxTrEnableS xbxTrEnableW xbxTrEnableD"},
    {"pnlTaskButtons", "btnAddTask btnDeleteTask btnTaskPri1 btnTaskPri2 btnTaskPri3"},
    {"pnlTranslate", "btnSelectAll"},
};

// Controls that wait hidden until a page or a command shows them.
const char *const kHiddenAtStart[] = {
    "labLoading", "labNavHelp", "labIndexTopicShadow", "labTopicsKeywordsShadow", "labNoTextToTranslateThisPage",
    "imgLocked", "imgUnlocked", "pnlNoticeHeading", "pnlNoticeExternal", "pnlNoticeMerge", "pnlTranslate", "pnlDatePicker", "statusShared",
    "statusEditConflict", "mnuDiagnosis", "mnuTranslationSizeOfPages", "mnuImagesReport", "mnuThesaurus", "mnuRefreshAllPages"};

// An icon made when it is first drawn or measured, not when the window is built: a run
// without a person never draws the window's buttons, and each standard icon is read from
// three picture files.
class TDeferredIconEngine final : public QIconEngine {
public:
    // The maker runs later, possibly long after the caller has returned, so it must hold its own
    // copies of what it needs, as the makers in this code do by capturing by value.
    explicit TDeferredIconEngine(std::function<QIcon()> make) : m_make(std::move(make)) {}
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        Made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return Made().actualSize(size, mode, state);
    }
    // The size asked for is in device pixels already.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The ratio 1.0 keeps QIcon from scaling the size a second time. scaledPixmap below passes
        // on the scale it was given.
        return Made().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Made().pixmap(size, scale, mode, state);
    }
    // Asking for the sizes or the name also makes the icon, so code that merely lists icons gives
    // up the delay.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return Made().availableSizes(mode, state); }
    QString iconName() override { return Made().name(); }
    // Only icons that exist are deferred.
    bool isNull() override { return false; }
    // Names the kind of engine, not the picture, so two deferred icons answer the same key.
    QString key() const override { return QStringLiteral("TDeferredIconEngine"); }
    // The copy takes over the state as it is: a finished icon if there is one, otherwise the
    // maker, which the copy will then run for itself.
    QIconEngine *clone() const override { return new TDeferredIconEngine(*this); }

private:
    // Every drawing and measuring method goes through here. The first call runs the maker and
    // keeps the icon; clearing m_make both marks it as done and releases what the maker had
    // captured. Later calls return the kept icon, so a change of theme or style afterwards does
    // not run the maker again.
    const QIcon &Made()
    {
        if (m_make) {
            m_icon = m_make();
            m_make = nullptr;
        }
        return m_icon;
    }
    std::function<QIcon()> m_make;
    QIcon m_icon;
};

// The QIcon takes ownership of the engine, and copies of that QIcon share it, so one picture made
// serves them all.
QIcon Deferred(std::function<QIcon()> make) { return QIcon(new TDeferredIconEngine(std::move(make))); }

QIcon StandardIcon(QStyle::StandardPixmap p)
{
    // The style is asked when the icon is first needed, not now, so a style set between building
    // the window and drawing it is the one used.
    return Deferred([p] { return QApplication::style()->standardIcon(p); });
}

// The freedesktop icon names of the buttons, most fitting first (themes differ in which
// of the names they carry).
const QHash<QString, QStringList> &ThemeIconNames()
{
    // Built on the first call and kept for the rest of the run, which makes returning a reference
    // to it valid.
    static const QHash<QString, QStringList> names = {
        {"btnOpenProject", {"document-open"}},
        {"btnSaveProject", {"document-save"}},
        {"btnCompile", {"run-build", "system-run"}},
        {"btnProjectSettings", {"configure", "document-properties"}},
        {"btnRvFind", {"edit-find"}},
        {"btnReplace", {"edit-find-replace"}},
        {"btnSpell", {"tools-check-spelling"}},
        {"btnRvCut", {"edit-cut"}},
        {"btnRvCopy", {"edit-copy"}},
        {"btnRvPaste", {"edit-paste"}},
        {"btnRvUndo", {"edit-undo"}},
        {"btnRvRedo", {"edit-redo"}},
        {"btnDecreaseIndent", {"format-indent-less"}},
        {"btnIncreaseIndent", {"format-indent-more"}},
        {"btnCreateLink", {"insert-link"}},
        {"btnInsertTable", {"insert-table"}},
        {"btnImage", {"insert-image"}},
        {"btnTrToCustomer", {"mail-send"}},
        {"btnExit", {"application-exit"}},
        {"btnNavBack", {"go-previous"}},
        {"btnNavForward", {"go-next"}},
        {"btnLiveLinks", {"go-jump"}},
        {"btnBold", {"format-text-bold"}},
        {"btnItalic", {"format-text-italic"}},
        {"btnUnderline", {"format-text-underline"}},
        {"btnAlignLeft", {"format-justify-left"}},
        {"btnAlignCenter", {"format-justify-center"}},
        {"btnAlignRight", {"format-justify-right"}},
        {"btnNumbering", {"format-list-numbered", "format-list-ordered"}},
        {"btnBullets", {"format-list-unordered"}},
        {"btnTextColor", {"format-text-color"}},
        {"btnTextBackColor", {"draw-highlight", "format-fill-color"}},
        {"btnParaBackColor", {"format-fill-color", "color-fill"}},
        {"btnContentsAdd", {"list-add"}},
        {"btnContentsDelete", {"edit-delete", "list-remove"}},
        {"btnContentsMoveUp", {"go-up"}},
        {"btnContentsMoveDown", {"go-down"}},
        {"btnContentsMoveLeft", {"go-previous"}},
        {"btnContentsMoveRight", {"go-next"}},
        {"btnNavView", {"view-list-text", "view-list-details"}},
        {"btnAddPopup", {"list-add"}},
        {"btnDeletePopup", {"edit-delete", "list-remove"}},
        {"btnPopupToTopic", {"gtk-convert", "convert", "go-jump"}},
        {"btnIndexAdd", {"list-add"}},
        {"btnIndexDelete", {"edit-delete", "list-remove"}},
        {"btnIndexMoveUp", {"go-up"}},
        {"btnIndexMoveDown", {"go-down"}},
        {"btnIndexMoveLeft", {"go-previous"}},
        {"btnIndexMoveRight", {"go-next"}},
        {"btnIndexSortAscending", {"view-sort-ascending"}},
        {"btnEditKeyword", {"document-edit", "edit-rename"}},
        {"btnAddTask", {"list-add"}},
        {"btnDeleteTask", {"edit-delete", "list-remove"}},
        {"btnSaveXML", {"document-save"}},
        {"btnXMLCut", {"edit-cut"}},
        {"btnXMLCopy", {"edit-copy"}},
        {"btnXMLPaste", {"edit-paste"}},
        {"btnXMLUndo", {"edit-undo"}},
        {"btnXMLRedo", {"edit-redo"}},
        {"btnXMLFind", {"edit-find"}},
        {"btnXMLReplace", {"edit-find-replace"}},
        {"btnTrStatusRed", {"flag-red"}},
        {"btnTrStatusAmber", {"flag-yellow"}},
        {"btnTrStatusGreen", {"flag-green"}},
    };
    return names;
}

// What a button shows where the icon theme has none of its names: the style's own picture.
const QHash<QString, QStyle::StandardPixmap> &StandardFallbacks()
{
    // Not every button has an entry here. btnRvCut, for one, has none, so without a theme icon it
    // gets a null icon and BuildRemainingTableControls gives it a text instead.
    static const QHash<QString, QStyle::StandardPixmap> fallbacks = {
        {"btnOpenProject", QStyle::SP_DialogOpenButton}, {"btnSaveProject", QStyle::SP_DialogSaveButton},
        {"btnCompile", QStyle::SP_MediaPlay},           {"btnProjectSettings", QStyle::SP_FileDialogDetailedView},
        {"btnRvFind", QStyle::SP_FileDialogContentsView}, {"btnRvUndo", QStyle::SP_ArrowBack},
        {"btnRvRedo", QStyle::SP_ArrowForward},         {"btnContentsAdd", QStyle::SP_FileIcon},
        {"btnContentsDelete", QStyle::SP_TrashIcon},    {"btnContentsMoveUp", QStyle::SP_ArrowUp},
        {"btnContentsMoveDown", QStyle::SP_ArrowDown},  {"btnContentsMoveLeft", QStyle::SP_ArrowLeft},
        {"btnContentsMoveRight", QStyle::SP_ArrowRight}, {"btnIndexAdd", QStyle::SP_FileIcon},
        {"btnIndexDelete", QStyle::SP_TrashIcon},       {"btnIndexMoveUp", QStyle::SP_ArrowUp},
        {"btnIndexMoveDown", QStyle::SP_ArrowDown},     {"btnIndexMoveLeft", QStyle::SP_ArrowLeft},
        {"btnIndexMoveRight", QStyle::SP_ArrowRight},   {"btnAddPopup", QStyle::SP_FileIcon},
        {"btnDeletePopup", QStyle::SP_TrashIcon},       {"btnAddTask", QStyle::SP_FileIcon},
        {"btnDeleteTask", QStyle::SP_TrashIcon},        {"btnImage", QStyle::SP_DirIcon},
        {"btnExit", QStyle::SP_DialogCloseButton},      {"btnNavBack", QStyle::SP_ArrowBack},
        {"btnNavForward", QStyle::SP_ArrowForward},
    };
    return fallbacks;
}

} // namespace

QString ButtonThemeIconName(const QString &name)
{
    // A translation button shows the picture of its twin on the page editor's bar (btnTrBold
    // as btnBold).
    QStringList names = ThemeIconNames().value(name);
    // The twin is tried when the button has no list of its own, so btnTrToCustomer keeps its mail
    // picture and btnTrStatusRed its flag. For btnTrAlignLeft, mid(5) leaves "AlignLeft" and the
    // names of btnAlignLeft are used.
    if (names.isEmpty() && name.startsWith(u"btnTr"))
        names = ThemeIconNames().value(QStringLiteral("btn") + name.mid(5));
    // The order of the list decides: btnCompile takes run-build if the theme has it and system-run
    // otherwise. An empty answer means that the theme has none of the names.
    for (const QString &n : std::as_const(names))
        if (QIcon::hasThemeIcon(n))
            return n;
    return {};
}

// A small icon for a tool button: from the icon theme, else the style's own picture; null
// when neither has one (the button then shows its caption).
QIcon ButtonIcon(const QString &name)
{
    // The name is settled now, because the caller must learn at once whether there is an icon at
    // all; loading the picture waits for the first drawing.
    const QString themed = ButtonThemeIconName(name);
    if (!themed.isEmpty())
        return Deferred([themed] { return QIcon::fromTheme(themed); });
    // Looked up under the button's own name, without the step to the twin that the theme lookup
    // makes.
    if (StandardFallbacks().contains(name))
        return StandardIcon(StandardFallbacks().value(name));
    return {};
}

namespace {

// Makes a panel that already has a box layout, so callers can add to layout() straight away and
// may cast it to QBoxLayout. It sets the object name but does not enter the panel in m_controls; a
// panel that must be found by name, above all one named in kHolders, also needs Register.
QWidget *Holder(QWidget *parent, const QString &name, bool vertical = false)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    auto *l = vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(w)) : new QHBoxLayout(w);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(4);
    return w;
}

// A tab widget that asks for the room of the page it shows, not of its largest page.
void SizeToShownPage(QTabWidget *tabs)
{
    // A page with the Ignored policy no longer counts in the size the tab widget asks for. With
    // three pages and page 1 shown, pages 0 and 2 become Ignored and page 1 Preferred, so page 1
    // alone sets the size.
    const auto apply = [tabs](int shown) {
        for (int i = 0; i < tabs->count(); ++i) {
            const QSizePolicy::Policy p = i == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            tabs->widget(i)->setSizePolicy(p, p);
        }
        // Tells the layouts above that the size hint has changed; otherwise they could go on using
        // the one they hold.
        tabs->updateGeometry();
    };
    // Using tabs as the context object ends the connection together with the tab widget, so the
    // captured pointer is not used after it.
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, apply);
    // No signal comes for the page that is already shown, so it is handled here. The pages must
    // have been added by now; one added later keeps its own policy until the next change of tab.
    apply(tabs->currentIndex());
}

// The window's client area. It asks for the room its pages need, but never for more than the
// screen the window is on leaves beside the menus, tool bars and status bar: on a smaller
// screen the window still fits, and the pages scroll instead of reaching past the screen's edge.
class TClientArea : public QScrollArea {
public:
    explicit TClientArea(QMainWindow *window) : QScrollArea(window), m_window(window)
    {
        setObjectName(QStringLiteral("sbxClient"));
        setFrameShape(QFrame::NoFrame);
        // The content follows the size of the area and is stretched to fill it; scroll bars appear
        // once the area is smaller than the content's minimum.
        setWidgetResizable(true);
    }
    QSize minimumSizeHint() const override
    {
        // The larger of what the layout asks for and an explicitly set minimum, taken for width
        // and height separately.
        const QSize need = widget() ? widget()->minimumSizeHint().expandedTo(widget()->minimumSize()) : QSize();
        const QScreen *s = m_window->screen();
        if (!s || !need.isValid())
            return need;
        // The frame the window manager draws and what the window holds besides this area.
        const QSize frame = m_window->isVisible() ? m_window->frameGeometry().size() - m_window->size() : QSize(0, 0);
        // What the window holds besides this area. Once both are visible it is measured as the
        // difference of the two sizes; before that it is estimated from the hints of the menu bar
        // and the status bar.
        QSize chrome(0, 0);
        if (m_window->isVisible() && isVisible()) {
            chrome = m_window->size() - size();
        } else {
            if (QWidget *menus = m_window->menuWidget())
                chrome.rheight() += menus->sizeHint().height();
            // findChild looks for an existing status bar, whereas QMainWindow::statusBar() would
            // create one, which a size hint must not do.
            if (QStatusBar *status = m_window->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly))
                chrome.rheight() += status->sizeHint().height();
        }
        const QSize room = s->availableGeometry().size() - frame - chrome;
        // Room for scroll bars where the pages are cut.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Example with a room of 1000 x 650 and a bar of 16. A need of 900 x 700 fits in width but
        // not in height, and becomes 916 x 650, with space for the vertical bar. A need of 1100 x
        // 700 first becomes 1000 x 716 and then 1000 x 650, because the width may not grow past
        // the room again.
        QSize hint = need;
        if (need.width() > room.width())
            hint = QSize(room.width(), hint.height() + bar);
        if (hint.height() > room.height())
            hint = QSize(qMin(hint.width() + bar, qMax(room.width(), 0)), room.height());
        // The lower limit holds even when the room comes out tiny or negative, so the area cannot
        // shrink to nothing.
        return hint.expandedTo(QSize(160, 120));
    }
    // Preferred and minimum size are the same, so the limit to the screen applies to both.
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    bool event(QEvent *e) override
    {
        // Another screen leaves another room.
        if (e->type() == QEvent::ScreenChangeInternal)
            updateGeometry();
        return QScrollArea::event(e);
    }

private:
    QMainWindow *m_window;
};

} // namespace

// The number must be a value of QStyle::StandardPixmap; it is cast without a check.
QIcon DeferredStandardIcon(int standardPixmap) { return StandardIcon(QStyle::StandardPixmap(standardPixmap)); }

QIcon DeferredFileIcon(const QString &file)
{
    // A deferred icon reports that it is not null without looking at the file, so existence has to
    // be tested here. A missing file gives a null icon, which the caller can test for.
    if (!QFileInfo::exists(file))
        return {};
    return Deferred([file] { return QIcon(file); });
}

void TFadePanel::paintEvent(QPaintEvent *event)
{
    // Without a picture the panel is plain white. With one, the picture is drawn unscaled from the
    // top left corner and nothing is filled behind it, so it should be as large as the panel.
    if (Frame.isNull()) {
        QWidget::paintEvent(event);
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        return;
    }
    QPainter p(this);
    p.drawImage(0, 0, Frame);
}

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    // Both pointers get the same Settings object. The second is the one shared across the
    // namespace, which dialogs such as TfrmHorizontalLine read for the language after testing it
    // for null.
    kxIni = &Settings;
    qv::kxIni = &Settings;
    frmMain = this;
    // The project settings helpers and the data module must name the same settings file.
    SetProjectNameSource([this] { return fldProject; });
    ProgramDir = ProgramFolder();
    // Comes before the other build steps because they attach editors, actions and events to the
    // controls made here and look them up by name.
    BuildControls();
    // The page editor's objects, hooks, templates and commands.
    BuildEditorParts();
    // Master styles and the style boxes, variables, HTML Help control objects.
    BuildStyleCommands();
    // The formatting actions and the controls bound to them.
    BuildRichTextActions();
    // The translation editors' events, over what the editor parts gave them.
    ConnectTranslationEditors();
    // Their protection, embedded controls and link translation.
    ConnectTrEditorBehaviour();
    // The XML items of the page menus, the XML tab and its conversion editor.
    BuildPageXmlParts();
    // Machine translation: the page object, the Translate button's menu, the translation panel.
    BuildMachineTranslationParts();
    // Last, so that the controls added by the steps above exist when it looks for them, and no
    // later step enables them again.
    DisableUnbuiltControls(*this);
}

TfrmMain::~TfrmMain()
{
    // The formatting actions follow the focus, and the focus still moves once this window's
    // members are gone (the window is hidden after them, its parts later still): the actions
    // go first, so that no focus change asks the window for its editor.
    delete rvActions;
    // Set to null at once, since FormDestroy and the rest of the teardown still run after this and
    // could test the pointer.
    rvActions = nullptr;
    // Called from the destructor's body, while the window's members and child controls still
    // exist.
    FormDestroy();
    // Cleared if it still points at this window's Settings, so a pointer that has meanwhile been
    // set to another object is left alone.
    if (qv::kxIni == &Settings)
        qv::kxIni = nullptr;
    // The name source holds a lambda that captured this window, so it has to go with the window.
    // When another window has taken over frmMain, the source belongs to that one and stays.
    if (frmMain == this) {
        frmMain = nullptr;
        SetProjectNameSource(nullptr);
    }
}

void TfrmMain::Register(QObject *object, const QString &name)
{
    // The object name and the key are kept equal; BuildRemainingTableControls relies on this when
    // it finds a bar's separators by the bar's object name. Registering a name again replaces the
    // earlier entry, and the map takes no ownership: the Qt parents delete the objects.
    object->setObjectName(name);
    m_controls.insert(name, object);
}

QAction *TfrmMain::Action(const QString &name) const
{
    // A menu is answered by the action that stands for it in its parent menu, so callers can treat
    // items and sub-menus alike. An unknown name, or that of another kind of control, gives null,
    // which callers that connect to the result must rule out.
    QObject *o = m_controls.value(name);
    if (auto *m = qobject_cast<QMenu *>(o))
        return m->menuAction();
    return qobject_cast<QAction *>(o);
}

QMenu *TfrmMain::MenuFor(const QString &name, QMenu *container)
{
    // A menu that exists already is returned where it is, even if another container is passed;
    // nothing is moved.
    if (auto *m = qobject_cast<QMenu *>(m_controls.value(name)))
        return m;
    // The name serves as the title until SetCaption replaces it.
    auto *m = new QMenu(name, container ? static_cast<QWidget *>(container) : this);
    Register(m, name);
    // The action carries the same object name as the menu, although m_controls leads to the menu
    // itself.
    m->menuAction()->setObjectName(name);
    // Without a container the menu belongs to the window but appears in no other menu.
    if (container)
        container->addMenu(m);
    return m;
}

QWidget *TfrmMain::AddTab(QTabWidget *tabs, const QString &name, const QString &caption)
{
    auto *page = new QWidget;
    Register(page, name);
    // The page remembers its tab widget, because addTab moves it into an inner stack and its
    // parent is then no longer the tab widget. SetCaption and ControlCaption use this property to
    // reach the tab's text.
    page->setProperty("qvTabs", QVariant::fromValue<QObject *>(tabs));
    tabs->addTab(page, caption);
    return page;
}

void TfrmMain::SetCaption(QObject *control, const QString &text)
{
    // A null control is accepted, so the result of a lookup by name can be passed straight in.
    if (!control)
        return;
    if (auto *m = qobject_cast<QMenu *>(control)) {
        m->menuAction()->setText(text);
        m->setTitle(text);
    } else if (auto *a = qobject_cast<QAction *>(control)) {
        a->setText(text);
    } else if (auto *l = qobject_cast<QLabel *>(control)) {
        l->setText(text);
    } else if (auto *g = qobject_cast<QGroupBox *>(control)) {
        g->setTitle(text);
    } else if (auto *b = qobject_cast<QAbstractButton *>(control)) {
        // Push buttons, tool buttons and check boxes all derive from QAbstractButton and are
        // covered by this one case.
        b->setText(text);
    } else if (auto *tabs = qobject_cast<QTabWidget *>(control->property("qvTabs").value<QObject *>())) {
        // A tab page has no text of its own; its caption sits on the tab, found through the
        // property AddTab has set. For a control that is no page the property is empty and the
        // cast gives null.
        tabs->setTabText(tabs->indexOf(static_cast<QWidget *>(control)), text);
    }
    // Kept for every control, including kinds with no text to show, so that ControlCaption can
    // still answer for those.
    control->setProperty("qvCaption", text);
}

QString TfrmMain::ControlCaption(const QString &name) const
{
    // Goes through the same kinds as SetCaption and reads the text the control shows now, so a
    // text changed directly on the control is seen too. An unknown name gives an empty string.
    QObject *o = m_controls.value(name);
    if (!o)
        return {};
    if (auto *m = qobject_cast<QMenu *>(o))
        return m->menuAction()->text();
    if (auto *a = qobject_cast<QAction *>(o))
        return a->text();
    if (auto *l = qobject_cast<QLabel *>(o))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(o))
        return g->title();
    if (auto *b = qobject_cast<QAbstractButton *>(o))
        return b->text();
    if (auto *tabs = qobject_cast<QTabWidget *>(o->property("qvTabs").value<QObject *>()))
        return tabs->tabText(tabs->indexOf(static_cast<QWidget *>(o)));
    // For a control of none of these kinds, the text SetCaption stored last, or an empty string if
    // it was never called.
    return o->property("qvCaption").toString();
}

QString TfrmMain::ControlHintText(const QString &name) const
{
    QObject *o = m_controls.value(name);
    // For a menu the hint is looked up on its action, the object that represents it as an item.
    if (auto *m = qobject_cast<QMenu *>(o))
        return ControlHint(m->menuAction());
    return ControlHint(o);
}

void TfrmMain::BuildControls()
{
    setWindowTitle(QStringLiteral("Quorvane"));
    resize(797, 580);
    // Order matters for the five build calls: the menus, bars, pages and status bar register the
    // containers, and BuildRemainingTableControls then fills them from the text table. The Connect
    // calls after it need the finished controls.
    BuildMenus();
    BuildToolBars();
    BuildTabPages();
    BuildStatusBar();
    BuildRemainingTableControls();
    // The project commands: recent items, hidden project fields, menu and button connections.
    BuildProjectCommands();
    ConnectPageStore();
    CreatePagePropertiesPanel(*this);
    ConnectIndexTree();
    ConnectNavigation();
    ConnectTreeViews();
    ConnectPageCommands();
    ConnectTranslationMode();
    CreateTrPages();

    // Runs after the controls have been created, since it finds them by name; a name that is not
    // registered gives null and is passed over. Widgets are hidden, while menu items are made
    // invisible through their action.
    for (const char *name : kHiddenAtStart) {
        QObject *o = m_controls.value(QLatin1String(name));
        if (auto *w = qobject_cast<QWidget *>(o))
            w->hide();
        else if (auto *m = qobject_cast<QMenu *>(o))
            m->menuAction()->setVisible(false);
        else if (auto *a = qobject_cast<QAction *>(o))
            a->setVisible(false);
    }
    ConnectTrUpkeep();
    ConnectTrReturnAndImport();
    ConnectTrDuplicatedText();
    ConnectBackups();
    ConnectDeleteAll();
    ConnectTrXmlExport();

    // The timers are set up here but not started. All three are children of the window and end
    // with it.
    Timer1 = new QTimer(this);
    Register(Timer1, QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    // Fires once, two seconds after each start, whereas the two timers below repeat until they are
    // stopped.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    timMultiUser = new QTimer(this);
    Register(timMultiUser, QStringLiteral("timMultiUser"));
    timMultiUser->setInterval(50000);
    connect(timMultiUser, &QTimer::timeout, this, &TfrmMain::timMultiUserTimer);
    timerResizeFix = new QTimer(this);
    Register(timerResizeFix, QStringLiteral("timerResizeFix"));
    timerResizeFix->setInterval(100);
    connect(timerResizeFix, &QTimer::timeout, this, &TfrmMain::timerResizeFixTimer);
    ConnectProjectToolCommands();
}

void TfrmMain::BuildMenus()
{
    static const char *const mainMenus[] = {"mnuFile", "mnuEdit", "mnuInsert", "mnuFormat", "mnuTable",
                                            "mnuProject", "mnuTools", "mnuTr", "mnuHelp"};
    // Goes in step with mainMenus: position i of one is the member for position i of the other. A
    // new menu needs an entry in both arrays, in the same place, and a higher loop count.
    QMenu **menuSlots[] = {&mnuFile, &mnuEdit, &mnuInsert, &mnuFormat, &mnuTable, &mnuProject, &mnuTools, &mnuTr, &mnuHelp};
    for (int i = 0; i < 9; ++i) {
        auto *m = new QMenu(QLatin1String(mainMenus[i]), this);
        // Registered before the text table is read, because the rows name their container by this
        // name.
        Register(m, QLatin1String(mainMenus[i]));
        menuBar()->addMenu(m);
        *menuSlots[i] = m;
    }
    static const char *const popups[] = {"popContents", "popNav",    "popPopup",      "popIndex",
                                         "popRV",       "popEdit",   "popTrT",        "popTrContents",
                                         "popTrRv",     "popTrOrigNS", "popTrOrig", "popTrLanugage"};
    // Paired with popups by position in the same way; the loop below counts twelve entries.
    QMenu **popSlots[] = {&popContents, &popNav, &popPopup, &popIndex, &popRV, &popEdit,
                          &popTrT, &popTrContents, &popTrRv, &popTrOrigNS, &popTrOrig, &popTrLanugage};
    for (int i = 0; i < 12; ++i) {
        // The context menus belong to the window but are not added to the menu bar; whoever wants
        // one has to pop it up.
        auto *m = new QMenu(QLatin1String(popups[i]), this);
        Register(m, QLatin1String(popups[i]));
        *popSlots[i] = m;
    }

    // The lists turned round, from item to sub-menu: mnuHtml leads to mnuSavePageAs, for example.
    QHash<QString, QString> parentOf;
    for (const auto &s : kSubMenus)
        for (const QString &item : QString::fromLatin1(s.items).split(u' ', Qt::SkipEmptyParts))
            parentOf.insert(item, QLatin1String(s.menu));
    // Names that need a QMenu. An item can be in both collections: mnuPopTableSelect is an item of
    // mnuPopTable and a sub-menu with items of its own.
    QSet<QString> subMenus;
    for (const auto &s : kSubMenus)
        subMenus.insert(QLatin1String(s.menu));

    // One pass over the text table makes the menu items, in the table's order. Panel rows are left
    // for BuildRemainingTableControls, which runs once the panels exist.
    for (const TTextRow &r : MainTextTable()) {
        if (r.kind == TTextContainer::Panel)
            continue;
        const QString name = QLatin1String(r.control);
        // The name may be taken already, for instance by a sub-menu that MenuFor made when one of
        // its items came first.
        if (m_controls.contains(name))
            continue;
        QMenu *container = qobject_cast<QMenu *>(m_controls.value(QLatin1String(r.container)));
        // An item listed in kSubMenus goes into its sub-menu instead of the row's container.
        // mnuLoadRTFDocument lands in mnuLoadPageFrom, which is created inside the row's container
        // if it is not there yet. For a sub-menu within a sub-menu, such as mnuPopTableSelect, its
        // own row must precede those of its items; otherwise it is created in their container and
        // stays there.
        if (parentOf.contains(name))
            container = MenuFor(parentOf.value(name), container);
        if (subMenus.contains(name)) {
            MenuFor(name, container);
            continue;
        }
        // From here on the container must be a real menu, so a row that is not of kind Panel has
        // to name a registered one. The item shows its name until a caption is set.
        auto *a = new QAction(name, container);
        Register(a, name);
        container->addAction(a);
    }

    // Items the table does not caption.
    auto extra = [&](QMenu *menu, const char *name, const QString &caption) {
        // Registered like the table's items, so these too can be found through Action and hidden
        // through kHiddenAtStart.
        auto *a = new QAction(caption, menu);
        Register(a, QLatin1String(name));
        menu->addAction(a);
        return a;
    };
    // Placed by an item that the table loop has made, so it cannot move above that loop. It is
    // registered because, unlike the separator before Exit below, it can then be found by name.
    N31 = mnuTools->insertSeparator(Action(QStringLiteral("mnuSpell")));
    Register(N31, QStringLiteral("N31"));
    extra(mnuTools, "mnuImagesReport", QStringLiteral("Images Report"));
    extra(mnuTools, "mnuDiagnosis", QStringLiteral("Diagnosis"));
    // MenuFor returns the menu if the table has already led to it and otherwise creates it inside
    // mnuTr.
    extra(MenuFor(QStringLiteral("mnuTrReports"), mnuTr), "mnuTranslationSizeOfPages", QStringLiteral("Size of Pages"));
    mnuFile->insertSeparator(Action(QStringLiteral("mnuFileExit")));

    // Action must find these names here, so the text table has to contain both items.
    connect(Action(QStringLiteral("mnuFileExit")), &QAction::triggered, this, &TfrmMain::btnExitClick);
    connect(Action(QStringLiteral("mnuHelpContents")), &QAction::triggered, this, [this] { ShowProgramHelp(0); });
    ConnectFormatDialogs();
}

void TfrmMain::BuildToolBars()
{
    barMain = addToolBar(QStringLiteral("barMain"));
    Register(barMain, QStringLiteral("barMain"));
    barMain->setMovable(false);
    barMain->setIconSize(QSize(20, 20));
    // Puts the formatting bar in a row of its own below the main bar.
    addToolBarBreak();
    barFormatting = addToolBar(QStringLiteral("barFormatting"));
    Register(barFormatting, QStringLiteral("barFormatting"));
    barFormatting->setMovable(false);
    barFormatting->setIconSize(QSize(20, 20));
    // Added before any button, so the box stands at the left; the buttons follow when
    // BuildRemainingTableControls appends them to this bar.
    cmbS = new QComboBox(barFormatting);
    Register(cmbS, QStringLiteral("cmbS"));
    cmbS->setMinimumWidth(160);
    cmbS->setEditable(false);
    barFormatting->addWidget(cmbS);
    barFormatting->addSeparator();
}

void TfrmMain::BuildStatusBar()
{
    barStatus = statusBar();
    Register(barStatus, QStringLiteral("barStatus"));
    labStatus = new QLabel(barStatus);
    Register(labStatus, QStringLiteral("labStatus"));
    // The stretch gives the message all the width that the permanent labels to its right leave
    // over.
    barStatus->addWidget(labStatus, 1);
    // The permanent labels stand in the order they are added. This one and statusShared are hidden
    // by kHiddenAtStart, while statusUnicode stays visible. As they are registered here, a row of
    // the text table with the same name does not create a second label.
    statusEditConflict = new QLabel(barStatus);
    Register(statusEditConflict, QStringLiteral("statusEditConflict"));
    barStatus->addPermanentWidget(statusEditConflict);
    statusShared = new QLabel(barStatus);
    Register(statusShared, QStringLiteral("statusShared"));
    statusShared->setText(QStringLiteral("Shared"));
    barStatus->addPermanentWidget(statusShared);
    statusUnicode = new QLabel(barStatus);
    Register(statusUnicode, QStringLiteral("statusUnicode"));
    statusUnicode->setText(QStringLiteral("Unicode"));
    barStatus->addPermanentWidget(statusUnicode);
}

void TfrmMain::BuildTabPages()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlClient"));
    auto *cl = new QVBoxLayout(central);
    cl->setContentsMargins(2, 2, 2, 2);
    pnlTopSpacer = new QWidget(central);
    Register(pnlTopSpacer, QStringLiteral("pnlTopSpacer"));
    pnlTopSpacer->setFixedHeight(2);
    cl->addWidget(pnlTopSpacer);
    pcMain = new QTabWidget(central);
    Register(pcMain, QStringLiteral("pcMain"));
    cl->addWidget(pcMain, 1);
    // The scroll area takes ownership of central and the window takes ownership of the scroll
    // area. Widgets added to central later, such as pnlTranslate below, still become part of the
    // scrolled content.
    auto *client = new TClientArea(this);
    client->setWidget(central);
    setCentralWidget(client);

    // ---- Help Text: contents and popups beside the page editors ----
    tsContentsTopics = AddTab(pcMain, QStringLiteral("tsContentsTopics"), QStringLiteral("Help Text"));
    auto *htl = new QVBoxLayout(tsContentsTopics);
    htl->setContentsMargins(0, 0, 0, 0);
    splitContents = new QSplitter(Qt::Horizontal, tsContentsTopics);
    Register(splitContents, QStringLiteral("splitContents"));
    htl->addWidget(splitContents, 1);
    // Besides the labels listed for it, this row takes in each panel control of the text table for
    // which kHolders names no holder.
    pnlBottom = Holder(tsContentsTopics, QStringLiteral("pnlBottom"));
    Register(pnlBottom, QStringLiteral("pnlBottom"));
    htl->addWidget(pnlBottom);

    pnlCntLeft = Holder(splitContents, QStringLiteral("pnlCntLeft"), true);
    Register(pnlCntLeft, QStringLiteral("pnlCntLeft"));
    splitContents->addWidget(pnlCntLeft);
    pcLeft = new QTabWidget(pnlCntLeft);
    Register(pcLeft, QStringLiteral("pcLeft"));
    pnlCntLeft->layout()->addWidget(pcLeft);
    tsC = AddTab(pcLeft, QStringLiteral("tsC"), QStringLiteral("Contents"));
    auto *cLay = new QVBoxLayout(tsC);
    cLay->setContentsMargins(0, 0, 0, 0);
    auto *cButtons = Holder(tsC, QStringLiteral("pnlContentsButtons"));
    Register(cButtons, QStringLiteral("pnlContentsButtons"));
    cLay->addWidget(cButtons);
    // The contents-tree button's caption in a row of its own: beside the tool buttons it made
    // the Help Text page (French, Italian, Spanish) wider than a screen of 1,024 pixels.
    auto *viewButtons = Holder(tsC, QStringLiteral("pnlContentsViewButtons"));
    Register(viewButtons, QStringLiteral("pnlContentsViewButtons"));
    viewButtons->layout()->setContentsMargins(2, 0, 2, 2);
    cLay->addWidget(viewButtons);
    vtC = new VirtualTree(tsC);
    Register(vtC, QStringLiteral("vtC"));
    vtC->header()->hide();
    vtC->Header.AddColumn(QString(), 400);
    vtC->header()->setStretchLastSection(true);
    // Focus also moves while trees are being filled and the window is being set up; until
    // BO_FormLoaded is set, such changes load nothing.
    vtC->OnFocusChanged = [this](VirtualTree *, PVirtualNode, int) {
        if (BO_FormLoaded)
            vtCFocusChanged();
    };
    cLay->addWidget(vtC, 1);
    // Shares the page with vtC and starts hidden. Both have stretch 1, so whichever one is visible
    // takes the whole height.
    vtNav = new VirtualTree(tsC);
    Register(vtNav, QStringLiteral("vtNav"));
    vtNav->hide();
    cLay->addWidget(vtNav, 1);
    auto *navHelp = new QLabel(tsC);
    Register(navHelp, QStringLiteral("labNavHelp"));
    cLay->addWidget(navHelp);
    tsP = AddTab(pcLeft, QStringLiteral("tsP"), QStringLiteral("Popups"));
    auto *pLay = new QVBoxLayout(tsP);
    pLay->setContentsMargins(0, 0, 0, 0);
    auto *pButtons = Holder(tsP, QStringLiteral("pnlPopupButtons"));
    Register(pButtons, QStringLiteral("pnlPopupButtons"));
    pLay->addWidget(pButtons);
    pnlPopupContainer = Holder(tsP, QStringLiteral("pnlPopupContainer"), true);
    Register(pnlPopupContainer, QStringLiteral("pnlPopupContainer"));
    vtP = new VirtualTree(pnlPopupContainer);
    Register(vtP, QStringLiteral("vtP"));
    vtP->Header.AddColumn(QString(), 300);
    vtP->header()->setStretchLastSection(true);
    // Here the node is tested too, as its ID is needed: when the focus goes to no node, no popup
    // is loaded.
    vtP->OnFocusChanged = [this](VirtualTree *, PVirtualNode node, int) {
        if (BO_FormLoaded && node)
            LoadPopupIntoEditors(TableIDOf(vtP, node));
    };
    pnlPopupContainer->layout()->addWidget(vtP);
    pLay->addWidget(pnlPopupContainer, 1);

    pnlCntRight = Holder(splitContents, QStringLiteral("pnlCntRight"), true);
    Register(pnlCntRight, QStringLiteral("pnlCntRight"));
    splitContents->addWidget(pnlCntRight);
    // The extra width of a larger window goes to the editors' side, and the trees keep theirs.
    splitContents->setStretchFactor(1, 1);
    pnlNoticeHeading = Holder(pnlCntRight, QStringLiteral("pnlNoticeHeading"), true);
    Register(pnlNoticeHeading, QStringLiteral("pnlNoticeHeading"));
    pnlCntRight->layout()->addWidget(pnlNoticeHeading);
    // The notices of an external page and of a merge entry, which have no text of their own,
    // in the heading notice's place.
    for (const char *name : {"pnlNoticeExternal", "pnlNoticeMerge"}) {
        // Added before pcRtf, so a notice appears above the editors. Both start hidden through
        // kHiddenAtStart.
        QWidget *notice = Holder(pnlCntRight, QLatin1String(name), true);
        Register(notice, QLatin1String(name));
        pnlCntRight->layout()->addWidget(notice);
    }
    pcRtf = new QTabWidget(pnlCntRight);
    Register(pcRtf, QStringLiteral("pcRtf"));
    pcRtf->setTabPosition(QTabWidget::South);
    pnlCntRight->layout()->addWidget(pcRtf);
    tsRvEdit = AddTab(pcRtf, QStringLiteral("tsRvEdit"), QStringLiteral("Editor"));
    auto *eLay = new QVBoxLayout(tsRvEdit);
    eLay->setContentsMargins(0, 0, 0, 0);
    pnlRvEdits = Holder(tsRvEdit, QStringLiteral("pnlRvEdits"), true);
    Register(pnlRvEdits, QStringLiteral("pnlRvEdits"));
    eLay->addWidget(pnlRvEdits);
    // The notice of a project without pages: the Add button's picture above its two texts, where
    // the editors would be.
    auto *noTopics = Holder(tsRvEdit, QStringLiteral("pnlNoTopicsYet"), true);
    Register(noTopics, QStringLiteral("pnlNoTopicsYet"));
    eLay->addWidget(noTopics, 1);
    noTopics->hide();
    // A plain child widget does not paint its own background; without this the white set in the
    // palette below would not show.
    noTopics->setAutoFillBackground(true);
    {
        QPalette paper = noTopics->palette();
        paper.setColor(QPalette::Window, Qt::white);
        noTopics->setPalette(paper);
    }
    auto *image11 = new QToolButton(noTopics);
    Register(image11, QStringLiteral("Image11"));
    image11->setAutoRaise(true);
    // Uses the icon of the real Add button, so the picture matches that button in any theme. The
    // two texts come below it because kHolders adds them to this vertical layout later.
    image11->setIcon(ButtonIcon(QStringLiteral("btnContentsAdd")));
    image11->setIconSize(QSize(32, 32));
    noTopics->layout()->addWidget(image11);
    noTopics->layout()->setAlignment(image11, Qt::AlignHCenter);
    splitScrollNonscroll = new QSplitter(Qt::Vertical, pnlRvEdits);
    Register(splitScrollNonscroll, QStringLiteral("splitScrollNonscroll"));
    pnlRvEdits->layout()->addWidget(splitScrollNonscroll);
    rvNonscroll = new RichViewEdit(splitScrollNonscroll);
    Register(rvNonscroll, QStringLiteral("rvNonscroll"));
    splitScrollNonscroll->addWidget(rvNonscroll);
    pnlScrollArea = Holder(splitScrollNonscroll, QStringLiteral("pnlScrollArea"), true);
    Register(pnlScrollArea, QStringLiteral("pnlScrollArea"));
    splitScrollNonscroll->addWidget(pnlScrollArea);
    pnlRvScrollContainer = Holder(pnlScrollArea, QStringLiteral("pnlRvScrollContainer"), true);
    Register(pnlRvScrollContainer, QStringLiteral("pnlRvScrollContainer"));
    pnlScrollArea->layout()->addWidget(pnlRvScrollContainer);
    rvScroll = new RichViewEdit(pnlRvScrollContainer);
    Register(rvScroll, QStringLiteral("rvScroll"));
    pnlRvScrollContainer->layout()->addWidget(rvScroll);
    // Index 1 is the scrolling part, which takes the extra height; the part above it keeps its
    // own.
    splitScrollNonscroll->setStretchFactor(1, 1);
    // The window's eventFilter sees the events of this editor before the editor does.
    rvScroll->installEventFilter(this);
    connect(splitScrollNonscroll, &QSplitter::splitterMoved, this, [this] { splitScrollNonscrollResize(); });

    // The read-only notice over the editors.
    pnlFade = new TFadePanel(tsRvEdit);
    Register(pnlFade, QStringLiteral("pnlFade"));
    // Placed by hand and in no layout, so that it can lie over the editors. It is created after
    // pnlRvEdits, as a child of the same page, and is therefore drawn above it.
    pnlFade->setGeometry(40, 60, 576, 54);
    imgEnglishReadOnly = new QLabel(pnlFade);
    Register(imgEnglishReadOnly, QStringLiteral("imgEnglishReadOnly"));
    imgEnglishReadOnly->setGeometry(0, 0, 576, 54);
    imgEnglishReadOnly->setStyleSheet(QStringLiteral("background:white; border:1px solid rgb(150,152,213);"));
    QFont noticeFont(QStringLiteral("Liberation Sans"));
    noticeFont.setBold(true);
    noticeFont.setPixelSize(19);
    labTopShadow = new QLabel(pnlFade);
    Register(labTopShadow, QStringLiteral("labTopShadow"));
    labTopShadow->setGeometry(6, 15, 561, 22);
    labTopShadow->setAlignment(Qt::AlignCenter);
    labTopShadow->setFont(noticeFont);
    labTopShadow->setStyleSheet(QStringLiteral("color: silver; background: transparent;"));
    labTopWhite = new QLabel(pnlFade);
    Register(labTopWhite, QStringLiteral("labTopWhite"));
    // One pixel to the right of and below labTopShadow, and drawn over it. With the same text,
    // font and alignment in both labels, the silver one looks like a shadow.
    labTopWhite->setGeometry(7, 16, 561, 22);
    labTopWhite->setAlignment(Qt::AlignCenter);
    labTopWhite->setFont(noticeFont);
    labTopWhite->setStyleSheet(QStringLiteral("color: rgb(150,152,213); background: transparent;"));
    pnlFade->hide();

    tsProperties = AddTab(pcRtf, QStringLiteral("tsProperties"), QStringLiteral("Properties"));
    auto *prLay = new QVBoxLayout(tsProperties);
    auto *propsHolder = Holder(tsProperties, QStringLiteral("pnlPropsHolder"));
    Register(propsHolder, QStringLiteral("pnlPropsHolder"));
    prLay->addWidget(propsHolder);
    pnlHTPropsParent = Holder(tsProperties, QStringLiteral("pnlHTPropsParent"), true);
    Register(pnlHTPropsParent, QStringLiteral("pnlHTPropsParent"));
    prLay->addWidget(pnlHTPropsParent, 1);

    // ---- Index ----
    tsIndexMain = AddTab(pcMain, QStringLiteral("tsIndexMain"), QStringLiteral("Index"));
    auto *iLay = new QVBoxLayout(tsIndexMain);
    iLay->setContentsMargins(0, 0, 0, 0);
    splitIndex = new QSplitter(Qt::Horizontal, tsIndexMain);
    Register(splitIndex, QStringLiteral("splitIndex"));
    iLay->addWidget(splitIndex);
    pnlIndexContainer = Holder(splitIndex, QStringLiteral("pnlIndexContainer"), true);
    Register(pnlIndexContainer, QStringLiteral("pnlIndexContainer"));
    auto *iButtons = Holder(pnlIndexContainer, QStringLiteral("pnlIndexButtons"));
    Register(iButtons, QStringLiteral("pnlIndexButtons"));
    pnlIndexContainer->layout()->addWidget(iButtons);
    vtI = new VirtualTree(pnlIndexContainer);
    Register(vtI, QStringLiteral("vtI"));
    vtI->header()->hide();
    vtI->Header.AddColumn(QString(), 300);
    vtI->header()->setStretchLastSection(true);
    pnlIndexContainer->layout()->addWidget(vtI);
    splitIndex->addWidget(pnlIndexContainer);
    // Not registered, since no lookup by name is needed: its parts are added through the local
    // pointer.
    auto *iRight = Holder(splitIndex, QStringLiteral("pnlIndexRight"), true);
    splitIndex->addWidget(iRight);
    splitIndex->setStretchFactor(1, 1);
    auto *iHeader = Holder(iRight, QStringLiteral("pnlIndexHeader"));
    Register(iHeader, QStringLiteral("pnlIndexHeader"));
    iRight->layout()->addWidget(iHeader);
    // The two show buttons in a row of their own: beside the current keyword and page their
    // captions made the Index tab wider than a screen of 1,024 pixels (Italian 1,042).
    auto *iShow = Holder(iRight, QStringLiteral("pnlIndexShowButtons"));
    Register(iShow, QStringLiteral("pnlIndexShowButtons"));
    iShow->layout()->setContentsMargins(2, 0, 2, 2);
    iRight->layout()->addWidget(iShow);
    pcIndexProperties = new QTabWidget(iRight);
    Register(pcIndexProperties, QStringLiteral("pcIndexProperties"));
    iRight->layout()->addWidget(pcIndexProperties);
    // The tab starts without a caption. SetCaption can fill it in later, as AddTab has stored the
    // tab widget on the page.
    tsTopicsThatUseThisKeyword = AddTab(pcIndexProperties, QStringLiteral("tsTopicsThatUseThisKeyword"), {});
    auto *tuLay = new QVBoxLayout(tsTopicsThatUseThisKeyword);
    pnlIndexTopics = Holder(tsTopicsThatUseThisKeyword, QStringLiteral("pnlIndexTopics"), true);
    Register(pnlIndexTopics, QStringLiteral("pnlIndexTopics"));
    tuLay->addWidget(pnlIndexTopics);
    gridIndexTopicsUsed = new QTableWidget(0, 2, tsTopicsThatUseThisKeyword);
    Register(gridIndexTopicsUsed, QStringLiteral("gridIndexTopicsUsed"));
    tuLay->addWidget(gridIndexTopicsUsed, 1);
    tsIndexHtml = AddTab(pcIndexProperties, QStringLiteral("tsIndexHtml"), {});
    auto *ihLay = new QVBoxLayout(tsIndexHtml);
    auto *grpHH = new QGroupBox(tsIndexHtml);
    Register(grpHH, QStringLiteral("grpIndexHHSpecific"));
    // Set here so that the labels kHolders assigns to this group stand one below the other; a
    // holder without a layout would be given a horizontal one.
    new QVBoxLayout(grpHH);
    ihLay->addWidget(grpHH);
    ihLay->addStretch(1);
    pnlKeywordsContainer = Holder(iRight, QStringLiteral("pnlKeywordsContainer"));
    Register(pnlKeywordsContainer, QStringLiteral("pnlKeywordsContainer"));
    iRight->layout()->addWidget(pnlKeywordsContainer);
    gridShowAllKeywords = new QTableWidget(0, 1, iRight);
    Register(gridShowAllKeywords, QStringLiteral("gridShowAllKeywords"));
    iRight->layout()->addWidget(gridShowAllKeywords);

    // ---- Translations ----
    tsTranslations = AddTab(pcMain, QStringLiteral("tsTranslations"), QStringLiteral("Translations"));
    auto *trLay = new QVBoxLayout(tsTranslations);
    trLay->setContentsMargins(0, 0, 0, 0);
    // A tool bar inside the page, not one of the window's bars, so it comes and goes with the
    // Translations tab. Its buttons arrive from kHolders, and the style box is later put in front
    // of them.
    barTrFormatting = new QToolBar(tsTranslations);
    Register(barTrFormatting, QStringLiteral("barTrFormatting"));
    barTrFormatting->setIconSize(QSize(20, 20));
    trLay->addWidget(barTrFormatting);
    trMainSplitter = new QSplitter(Qt::Horizontal, tsTranslations);
    Register(trMainSplitter, QStringLiteral("trMainSplitter"));
    trLay->addWidget(trMainSplitter, 1);
    auto *trLeft = Holder(trMainSplitter, QStringLiteral("pnlvtTrC"), true);
    Register(trLeft, QStringLiteral("pnlvtTrC"));
    trMainSplitter->addWidget(trLeft);
    // The language bar: the language (a button edit), the hidden filter and the revisions.
    auto *langRow = Holder(trLeft, QStringLiteral("pnlTrLanguageRow"));
    Register(langRow, QStringLiteral("pnlTrLanguageRow"));
    trLeft->layout()->addWidget(langRow);
    // Not added to the row's layout yet. BuildRemainingTableControls does that after it has placed
    // labTrLanguage, so that the label stands before the field.
    fldTrLanguageEdit = new QLineEdit(langRow);
    fldTrLanguageEdit->setReadOnly(true);
    fldTrLanguageEdit->setFixedWidth(205);
    fldTrLanguageEdit->setObjectName(QStringLiteral("fldTrLanguage"));
    // Together with the object name set above, this has the effect of Register.
    m_controls.insert(QStringLiteral("fldTrLanguage"), fldTrLanguageEdit);
    // The action sits inside the field at its right end, which makes the read-only field work like
    // a box with a button.
    fldTrLanguageButton = fldTrLanguageEdit->addAction(StandardIcon(QStyle::SP_FileDialogListView), QLineEdit::TrailingPosition);
    Register(fldTrLanguageButton, QStringLiteral("fldTrLanguageButton"));
    // Turns off the line edit's own context menu and sends customContextMenuRequested instead.
    fldTrLanguageEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *filterRow = Holder(trLeft, QStringLiteral("pnlTrFilterRow"));
    Register(filterRow, QStringLiteral("pnlTrFilterRow"));
    trLeft->layout()->addWidget(filterRow);
    auto *labFilter = new QLabel(QStringLiteral("Filter:"), filterRow);
    Register(labFilter, QStringLiteral("labTrStatusFilter"));
    filterRow->layout()->addWidget(labFilter);
    cmbTrStatusFilter = new QComboBox(filterRow);
    Register(cmbTrStatusFilter, QStringLiteral("cmbTrStatusFilter"));
    filterRow->layout()->addWidget(cmbTrStatusFilter);
    // The filter is filled by the language load but never shown.
    filterRow->hide();
    auto *revRow = Holder(trLeft, QStringLiteral("pnlTrRevisionRow"));
    Register(revRow, QStringLiteral("pnlTrRevisionRow"));
    trLeft->layout()->addWidget(revRow);
    auto *labRevision = new QLabel(QStringLiteral("Revision:"), revRow);
    Register(labRevision, QStringLiteral("labTrRevision"));
    revRow->layout()->addWidget(labRevision);
    cmbRevision = new QComboBox(revRow);
    Register(cmbRevision, QStringLiteral("cmbRevision"));
    cmbRevision->setMinimumWidth(120);
    revRow->layout()->addWidget(cmbRevision);
    btnOnlineTranslation = new QToolButton(revRow);
    Register(btnOnlineTranslation, QStringLiteral("btnOnlineTranslation"));
    btnOnlineTranslation->setText(QStringLiteral("Translate"));
    btnOnlineTranslation->setPopupMode(QToolButton::InstantPopup);
    btnOnlineTranslation->hide(); // machine translation is never offered
    btnOnlineTranslation->setEnabled(false);
    revRow->layout()->addWidget(btnOnlineTranslation);
    // layout() gives a plain QLayout, which has no addStretch; the cast is valid because Holder
    // makes nothing but box layouts. The stretch keeps the controls together at the left.
    static_cast<QBoxLayout *>(revRow->layout())->addStretch(1);
    auto *trcButtons = Holder(trLeft, QStringLiteral("pnlTrContentsButtons"));
    Register(trcButtons, QStringLiteral("pnlTrContentsButtons"));
    trLeft->layout()->addWidget(trcButtons);
    pcTrContents = new QTabWidget(trLeft);
    Register(pcTrContents, QStringLiteral("pcTrContents"));
    trLeft->layout()->addWidget(pcTrContents);
    tsTrContents = AddTab(pcTrContents, QStringLiteral("tsTrContents"), {});
    auto *tcl = new QVBoxLayout(tsTrContents);
    tcl->setContentsMargins(0, 0, 0, 0);
    // The contents tab shows the contents tree or the navigation list, one at a time.
    pcTrC = new QTabWidget(tsTrContents);
    Register(pcTrC, QStringLiteral("pcTrC"));
    // With the tab bar hidden the user has no tabs to click here, so the change between tree and
    // navigation list has to come from code.
    pcTrC->tabBar()->hide();
    tcl->addWidget(pcTrC);
    tsTrHT = AddTab(pcTrC, QStringLiteral("tsTrHT"), QStringLiteral("Contents Tree"));
    auto *htLay = new QVBoxLayout(tsTrHT);
    htLay->setContentsMargins(0, 0, 0, 0);
    vtTrC = new VirtualTree(tsTrHT);
    Register(vtTrC, QStringLiteral("vtTrC"));
    htLay->addWidget(vtTrC, 1);
    tsTrNav = AddTab(pcTrC, QStringLiteral("tsTrNav"), QStringLiteral("Navigation"));
    auto *navLay = new QVBoxLayout(tsTrNav);
    navLay->setContentsMargins(0, 0, 0, 0);
    vtTrT = new VirtualTree(tsTrNav);
    Register(vtTrT, QStringLiteral("vtTrT"));
    navLay->addWidget(vtTrT, 1);
    tsTrPopups = AddTab(pcTrContents, QStringLiteral("tsTrPopups"), {});
    auto *tpl = new QVBoxLayout(tsTrPopups);
    tpl->setContentsMargins(0, 0, 0, 0);
    vtTrP = new VirtualTree(tsTrPopups);
    Register(vtTrP, QStringLiteral("vtTrP"));
    tpl->addWidget(vtTrP);

    pcTranslations = new QTabWidget(trMainSplitter);
    Register(pcTranslations, QStringLiteral("pcTranslations"));
    trMainSplitter->addWidget(pcTranslations);
    trMainSplitter->setStretchFactor(1, 1);
    tsTrHelpText = AddTab(pcTranslations, QStringLiteral("tsTrHelpText"), {});
    auto *thl = new QVBoxLayout(tsTrHelpText);
    // The two sides fill the page as the other pages' panels do theirs: a margin here took
    // room the Help Text page needs on a screen of 1,024 pixels (Italian).
    thl->setContentsMargins(0, 0, 0, 0);
    auto *trEditSplit = new QSplitter(Qt::Horizontal, tsTrHelpText);
    // Registered under a name unlike the variable's; a lookup has to use "RzSplitter4".
    Register(trEditSplit, QStringLiteral("RzSplitter4"));
    thl->addWidget(trEditSplit, 1);
    // The translation side: status, title and revision above the editing tabs.
    auto *trSide = Holder(trEditSplit, QStringLiteral("pnlTrTranslationSide"), true);
    trEditSplit->addWidget(trSide);
    // A horizontal row. It gets the title row, the title field and the revision box here, and the
    // three status buttons are appended to their right when kHolders is worked through.
    pnlTranslationsTop = Holder(trSide, QStringLiteral("pnlTranslationsTop"));
    Register(pnlTranslationsTop, QStringLiteral("pnlTranslationsTop"));
    trSide->layout()->addWidget(pnlTranslationsTop);
    auto *titleRow = Holder(pnlTranslationsTop, QStringLiteral("pnlTrTitleRow"));
    Register(titleRow, QStringLiteral("pnlTrTitleRow"));
    pnlTranslationsTop->layout()->addWidget(titleRow);
    fldTrTitleEdit = new QLineEdit(pnlTranslationsTop);
    fldTrTitleEdit->setObjectName(QStringLiteral("fldTrTitle"));
    m_controls.insert(QStringLiteral("fldTrTitle"), fldTrTitleEdit);
    pnlTranslationsTop->layout()->addWidget(fldTrTitleEdit);
    fldRevisionTEdit = new QComboBox(pnlTranslationsTop);
    fldRevisionTEdit->setObjectName(QStringLiteral("fldRevisionT"));
    m_controls.insert(QStringLiteral("fldRevisionT"), fldRevisionTEdit);
    fldRevisionTEdit->setMinimumWidth(80);
    pnlTranslationsTop->layout()->addWidget(fldRevisionTEdit);
    pcTrEdit = new QTabWidget(trSide);
    Register(pcTrEdit, QStringLiteral("pcTrEdit"));
    pcTrEdit->setTabPosition(QTabWidget::South);
    trSide->layout()->addWidget(pcTrEdit);
    // No member points to this page; other code reaches it by its registered name.
    QWidget *tsTrPropEdit = AddTab(pcTrEdit, QStringLiteral("tsTrPropEdit"), {});
    auto *tpel = new QVBoxLayout(tsTrPropEdit);
    tpel->setContentsMargins(0, 0, 0, 0);
    pnlTrRvEdits = Holder(tsTrPropEdit, QStringLiteral("pnlTrRvEdits"), true);
    Register(pnlTrRvEdits, QStringLiteral("pnlTrRvEdits"));
    tpel->addWidget(pnlTrRvEdits, 1);
    splitTrScrollNonscroll = new QSplitter(Qt::Vertical, pnlTrRvEdits);
    Register(splitTrScrollNonscroll, QStringLiteral("splitTrScrollNonscroll"));
    pnlTrRvEdits->layout()->addWidget(splitTrScrollNonscroll);
    rvTrNonscroll = new RichViewEdit(splitTrScrollNonscroll);
    Register(rvTrNonscroll, QStringLiteral("rvTrNonscroll"));
    rvTrScroll = new RichViewEdit(splitTrScrollNonscroll);
    Register(rvTrScroll, QStringLiteral("rvTrScroll"));
    // The order decides which editor is on top, and the stretch set below for index 1 relies on
    // rvTrScroll being second.
    splitTrScrollNonscroll->addWidget(rvTrNonscroll);
    splitTrScrollNonscroll->addWidget(rvTrScroll);
    splitTrScrollNonscroll->setStretchFactor(1, 1);
    QWidget *tsTrPropProperties = AddTab(pcTrEdit, QStringLiteral("tsTrPropProperties"), {});
    auto *tppl = new QVBoxLayout(tsTrPropProperties);
    auto *grpEx = new QGroupBox(tsTrPropProperties);
    Register(grpEx, QStringLiteral("grpTrExcludes"));
    // Set before the group's check boxes arrive; place() keeps an existing layout and would
    // otherwise add a horizontal one.
    new QGridLayout(grpEx);
    tppl->addWidget(grpEx);
    labReferenced = new QLabel(tsTrPropProperties);
    Register(labReferenced, QStringLiteral("labReferenced"));
    labReferenced->setWordWrap(true);
    labReferenced->hide();
    tppl->addWidget(labReferenced);
    // One button a row: their captions are long in most languages.
    auto *pageButtons = Holder(tsTrPropProperties, QStringLiteral("pnlTrPageButtons"), true);
    Register(pageButtons, QStringLiteral("pnlTrPageButtons"));
    tppl->addWidget(pageButtons);
    tppl->addStretch(1);
    // The original side.
    auto *origSide = Holder(trEditSplit, QStringLiteral("pnlTrOriginalSide"), true);
    trEditSplit->addWidget(origSide);
    auto *origRow = Holder(origSide, QStringLiteral("pnlTrOriginalRow"));
    Register(origRow, QStringLiteral("pnlTrOriginalRow"));
    origSide->layout()->addWidget(origRow);
    fldTrTitleOriginal = new QLineEdit(origSide);
    Register(fldTrTitleOriginal, QStringLiteral("fldTrTitleOriginal"));
    fldTrTitleOriginal->setReadOnly(true);
    origSide->layout()->addWidget(fldTrTitleOriginal);
    splitTrScrollNonscrollOriginal = new QSplitter(Qt::Vertical, origSide);
    Register(splitTrScrollNonscrollOriginal, QStringLiteral("splitTrScrollNonscrollOriginal"));
    // The editors take the height; a heading hides them, and the stretch below then keeps
    // the label row and the title at the top instead of spreading them down the side.
    static_cast<QBoxLayout *>(origSide->layout())->addWidget(splitTrScrollNonscrollOriginal, 1);
    static_cast<QBoxLayout *>(origSide->layout())->addStretch(0);
    rvTrOriginalNonscroll = new RichViewEdit(splitTrScrollNonscrollOriginal);
    Register(rvTrOriginalNonscroll, QStringLiteral("rvTrOriginalNonscroll"));
    rvTrOriginal = new RichViewEdit(splitTrScrollNonscrollOriginal);
    Register(rvTrOriginal, QStringLiteral("rvTrOriginal"));
    splitTrScrollNonscrollOriginal->addWidget(rvTrOriginalNonscroll);
    splitTrScrollNonscrollOriginal->addWidget(rvTrOriginal);
    splitTrScrollNonscrollOriginal->setStretchFactor(1, 1);
    // The original is there to be compared with; both of its parts are locked, while the editors
    // on the translation side are not locked here.
    rvTrOriginal->setReadOnly(true);
    rvTrOriginalNonscroll->setReadOnly(true);
    // The other areas' pages dock into these panels.
    auto hostTab = [&](const char *tab, const char *panel, QWidget *&panelSlot) {
        // Makes a page with a panel that fills it. The panel is written through the reference
        // parameter into the window's member and the page is returned, so one call sets both.
        QWidget *page = AddTab(pcTranslations, QLatin1String(tab), {});
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        panelSlot = Holder(page, QLatin1String(panel), true);
        Register(panelSlot, QLatin1String(panel));
        l->addWidget(panelSlot, 1);
        return page;
    };
    tsTrIndex = hostTab("tsTrIndex", "pnlMainTrIndexParent", pnlMainTrIndexParent);
    tsTrV = hostTab("tsTrV", "pnlMainTrVParent", pnlMainTrVParent);
    tsTrGeneral = hostTab("tsTrGeneral", "pnlMainTrGeneralParent", pnlMainTrGeneralParent);
    tsTrDoc = hostTab("tsTrDoc", "pnlMainTrDocParent", pnlMainTrDocParent);
    tsTrWebsite = hostTab("tsTrWebsite", "pnlMainTrWebParent", pnlMainTrWebParent);
    tsTrStrings = hostTab("tsTrStrings", "pnlMainTrStringsParent", pnlMainTrStringsParent);
    tsTrStatus = AddTab(pcTranslations, QStringLiteral("tsTrStatus"), {});
    auto *tsl = new QVBoxLayout(tsTrStatus);
    auto *statusHolder = Holder(tsTrStatus, QStringLiteral("pnlTrStatus"), true);
    Register(statusHolder, QStringLiteral("pnlTrStatus"));
    tsl->addWidget(statusHolder);
    auto *grpEn = new QGroupBox(tsTrStatus);
    Register(grpEn, QStringLiteral("grpTrEnableOptions"));
    new QHBoxLayout(grpEn);
    tsl->addWidget(grpEn);
    tsl->addStretch(1);
    // The message panel floats over the page control while a language loads.
    pnlMessages = new QFrame(pcMain);
    Register(pnlMessages, QStringLiteral("pnlMessages"));
    // The object was created as a QFrame just above, which is what makes the cast valid.
    static_cast<QFrame *>(pnlMessages)->setFrameShape(QFrame::Box);
    labMsgPanelCaption = new QLabel(QStringLiteral("Loading Translation Language..."), pnlMessages);
    Register(labMsgPanelCaption, QStringLiteral("labMsgPanelCaption"));
    // Positioned by hand, as the panel has no layout. The panel itself is a child of pcMain
    // without being one of its tabs.
    labMsgPanelCaption->move(16, 12);
    pnlMessages->hide();

    // ---- Tasks ----
    tsTasks = AddTab(pcMain, QStringLiteral("tsTasks"), QStringLiteral("Tasks"));
    auto *tkl = new QVBoxLayout(tsTasks);
    auto *taskButtons = Holder(tsTasks, QStringLiteral("pnlTaskButtons"));
    Register(taskButtons, QStringLiteral("pnlTaskButtons"));
    tkl->addWidget(taskButtons);
    // The seven columns correspond to the seven header labels below, in that order; a column added
    // here needs a label there.
    gridTasks = new QTableWidget(0, 7, tsTasks);
    Register(gridTasks, QStringLiteral("gridTasks"));
    gridTasks->verticalHeader()->hide();
    gridTasks->setHorizontalHeaderLabels({QStringLiteral("Priority"), QStringLiteral("Done"), QStringLiteral("ToDo"),
                                          QStringLiteral("DateDue"), QStringLiteral("DateCompleted"),
                                          QStringLiteral("DateAdded"), QStringLiteral("AssignedTo")});
    tkl->addWidget(gridTasks, 1);
    // Left out of the page's layout, so showing it does not push the task list aside. It starts
    // hidden through kHiddenAtStart.
    pnlDatePicker = Holder(tsTasks, QStringLiteral("pnlDatePicker"), true);
    Register(pnlDatePicker, QStringLiteral("pnlDatePicker"));
    rxCalendar = new QCalendarWidget(pnlDatePicker);
    Register(rxCalendar, QStringLiteral("rxCalendar"));
    pnlDatePicker->layout()->addWidget(rxCalendar);

    // Below the tabs in the client area, hence visible beside any tab once it is shown;
    // kHiddenAtStart hides it first.
    pnlTranslate = Holder(central, QStringLiteral("pnlTranslate"));
    Register(pnlTranslate, QStringLiteral("pnlTranslate"));
    cl->addWidget(pnlTranslate);

    pnlTT = new QLabel(central);
    Register(pnlTT, QStringLiteral("pnlTT"));
    pnlTT->hide();

    // tabBarClicked arrives while the click is still being handled, and also for the tab that is
    // already current. The zero timer puts pcMainTabClick off until the event loop runs again,
    // when the tab bar has dealt with the press.
    connect(pcMain, &QTabWidget::tabBarClicked, this, [this](int) {
        QTimer::singleShot(0, this, [this] { pcMainTabClick(); });
    });
    // The window needs the room of the page it shows, not of the largest page: the translation
    // pages, wider and taller than the others, would otherwise make every page scroll on a
    // screen of 1,024 by 768. Inside the Translations tab likewise: the documentation page's
    // titles and the help text's two sides do not widen or lengthen the other pages.
    SizeToShownPage(pcMain);
    // Both calls stand at the end because SizeToShownPage sets the policy of the pages that exist
    // when it is called.
    SizeToShownPage(pcTranslations);
}

void TfrmMain::BuildRemainingTableControls()
{
    // Turns kHolders round: from control to holder, and from holder to the controls that want a
    // separator in front. From "btnProjectSettings | btnRvFind" in barMain, btnRvFind goes into
    // the second map under barMain.
    QHash<QString, QString> holderOf;
    QHash<QString, QStringList> separatorsBefore;
    for (const auto &h : kHolders) {
        bool sep = false;
        for (const QString &c : QString::fromLatin1(h.controls).split(u' ', Qt::SkipEmptyParts)) {
            if (c == u"|") {
                sep = true;
                continue;
            }
            holderOf.insert(c, QLatin1String(h.holder));
            if (sep)
                separatorsBefore[QLatin1String(h.holder)] << c;
            // A separator mark counts for the next control only.
            sep = false;
        }
    }
    // btnExit: the Exit button of the main tool bar.
    auto addToBar = [&](QToolBar *bar, QWidget *w, const QString &name) {
        // Asked at the moment the button is added, so the separator comes directly before it,
        // wherever the table's order puts the button.
        if (separatorsBefore.value(bar->objectName()).contains(name))
            bar->addSeparator();
        bar->addWidget(w);
    };

    auto place = [&](QWidget *w, const QString &name) {
        // Controls that no entry of kHolders lists go to the bottom row of the Help Text page.
        const QString holderName = holderOf.value(name, QStringLiteral("pnlBottom"));
        QObject *h = m_controls.value(holderName);
        if (auto *bar = qobject_cast<QToolBar *>(h)) {
            addToBar(bar, w, name);
            return;
        }
        // A holder name that is not registered, or not a widget, also leads to pnlBottom, so the
        // control is still given a parent.
        auto *hw = qobject_cast<QWidget *>(h);
        if (!hw)
            hw = pnlBottom;
        w->setParent(hw);
        // Holder panels have a layout already; this serves holders made without one.
        if (!hw->layout())
            new QHBoxLayout(hw);
        hw->layout()->addWidget(w);
    };

    // Makes the controls of the Panel rows. Their class follows from the prefix of the name, and
    // within a holder they stand in the table's order, since each is appended as its row is
    // reached.
    for (const TTextRow &r : MainTextTable()) {
        if (r.kind != TTextContainer::Panel)
            continue;
        const QString name = QLatin1String(r.control);
        // Controls built by hand in the earlier steps are kept as they are, including those the
        // status bar and the tab pages have registered.
        if (m_controls.contains(name))
            continue;
        QWidget *w = nullptr;
        if (name.startsWith(u"btn")) {
            // A row with a caption key becomes a push button that shows its name until the caption
            // is set; a row without one becomes a flat tool button with a picture.
            if (r.captionKey) {
                auto *b = new QPushButton(name);
                w = b;
            } else {
                auto *b = new QToolButton;
                b->setAutoRaise(true);
                // If neither the theme nor the style has a picture, the text set below steps in:
                // btnTaskPri1 shows "1", and btnRvCut shows "RvCut".
                b->setIcon(ButtonIcon(name));
                // The task priorities are numbers; any other button without a picture
                // shows its name's word rather than nothing.
                if (b->icon().isNull())
                    b->setText(name.startsWith(u"btnTaskPri") ? name.right(1) : name.mid(3));
                w = b;
            }
        } else if (name.startsWith(u"xbx") || name.startsWith(u"cbx")) {
            w = new QCheckBox(name);
        } else if (name.startsWith(u"grp")) {
            // The group gets a layout at once and is registered at the end of this pass, so
            // controls in later rows can be placed inside it.
            auto *g = new QGroupBox(name);
            new QHBoxLayout(g);
            w = g;
        } else if (name.startsWith(u"status")) {
            auto *l = new QLabel(name);
            // Status labels go straight to the status bar and skip place(), which would put them
            // into pnlBottom.
            barStatus->addPermanentWidget(l);
            Register(l, name);
            continue;
        } else {
            // The remaining names become labels, empty until a caption is set. Those starting with
            // "img" get a fixed 16 x 16, as an empty label would otherwise take no room.
            auto *l = new QLabel;
            if (name.startsWith(u"img"))
                l->setFixedSize(16, 16);
            w = l;
        }
        // Registered before it is placed, so a group box can serve as the holder for the rows that
        // follow.
        Register(w, name);
        place(w, name);
    }
    // The notices' explanations are sentences: they break into lines as the panel needs.
    for (const char *name : {"labExternalFileDetails", "labHeadingDetails", "labMergeEntryDetails", "labAddTopicMoreInfo",
                             "labNoTextToTranslateThisPage"})
        if (auto *l = qobject_cast<QLabel *>(m_controls.value(QLatin1String(name))))
            l->setWordWrap(true);
    cmbTrS = new QComboBox(barTrFormatting);
    Register(cmbTrS, QStringLiteral("cmbTrS"));
    // Inserted before the first action, so the style box stands in front of the buttons added in
    // the loop. On an empty bar value(0) is null and the box is simply appended.
    barTrFormatting->insertWidget(barTrFormatting->actions().value(0), cmbTrS);
    if (auto *row = qobject_cast<QWidget *>(m_controls.value(QStringLiteral("pnlTrLanguageRow"))))
        row->layout()->addWidget(fldTrLanguageEdit);

    // Made after the loop, so that it comes behind the table's buttons at the end of the main bar.
    auto *btnExit = new QToolButton;
    Register(btnExit, QStringLiteral("btnExit"));
    btnExit->setAutoRaise(true);
    btnExit->setIcon(ButtonIcon(QStringLiteral("btnExit")));
    barMain->addSeparator();
    barMain->addWidget(btnExit);
    connect(btnExit, &QToolButton::clicked, this, &TfrmMain::btnExitClick);
    // Position 6 counts the bar's actions from zero, separators included, so the result depends on
    // what has been added before. With fewer than seven actions value(6) is null and the separator
    // goes to the end.
    RzSpacer30 = barMain->insertSeparator(barMain->actions().value(6));
    Register(RzSpacer30, QStringLiteral("RzSpacer30"));
    // Comes after the last place() call: the stretch keeps the labels at the left, and a control
    // added after it would stand at the far right.
    if (auto *lay = qobject_cast<QBoxLayout *>(pnlBottom->layout()))
        lay->addStretch(1);
}

} // namespace qv
