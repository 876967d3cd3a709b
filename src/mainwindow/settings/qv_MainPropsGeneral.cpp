// The General tab of the page-properties panel: title, type, HelpID, context string, date,
// ghost page, lock, the eight output exclusions, child pages and referenced pages.

#include "mainwindow/settings/qv_MainProps.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_generic.h"
#include "data/qv_PropertyNumbers.h"
#include "pages/qv_PageProperties.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "data/qv_dm2.h"
#include "mainwindow/qv_Main.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Process.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

namespace qv {

namespace {

// Keys are passed as plain Latin-1 literals. Captions that need a built-in English fallback go
// through LoadStrWDef instead, so use this helper only for keys that the language table is sure to
// hold.
QString GeneralText(const char *key) { return LoadStrW(QLatin1String(key)); }

// The object name is set on every control made through here, so that the control can be found by
// the form's name for it. The parent owns the widget through Qt, so the returned pointer must not
// be deleted separately.
template <class T> T *Named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A control of the panel, named as the form names it, with its caption (none: null) at its
// fixed place.
template <class T> T *Placed(QWidget *parent, const char *name, const char *caption, int x, int y, int width, int height)
{
    T *w = Named<T>(parent, name);
    // The caption setter is picked at compile time. A QGroupBox has setTitle, while labels, edits,
    // check boxes and buttons have setText. A QComboBox has neither, so a caption given for one
    // would be dropped without an error.
    if constexpr (requires { w->setTitle(QString()); }) {
        if (caption)
            w->setTitle(QString::fromUtf8(caption));
    } else if constexpr (requires { w->setText(QString()); }) {
        if (caption)
            w->setText(QString::fromUtf8(caption));
    }
    w->setGeometry(x, y, width, height);
    return w;
}

// The eight exclusion boxes with their fields and node flags, in the check-all order.
struct ExclusionColumn {
    // Pointers to members let one table serve any panel instance and any node record: this->*Box
    // gives the check box and record.*Flag the node's copy of the same setting. Field is the
    // column in the page row, and Log names the handler in the log when a click fails.
    QCheckBox *TfrmMainPropsGeneral::*Box;
    const char16_t *Field;
    bool TPageNodeData::*Flag;
    const char *Log;
};
// Each exclusion lives in three places: the box, the row's column and the node flag. The loops in
// the constructor, LoadPageRow, ExclusionClick and btnCheckAllClick all run over this table, so a
// new output format needs a row here and a box made in the constructor before the connecting loop.
const ExclusionColumn Exclusions[] = {
    {&TfrmMainPropsGeneral::xbxWx, u"ExcludeWxWidgets", &TPageNodeData::ExcludeWxWidgets, "xbxWxWidgetsClick"},
    {&TfrmMainPropsGeneral::xbxPocketPC, u"ExcludePocketPC", &TPageNodeData::ExcludePocketPC, "xbxPocketPCClick"},
    {&TfrmMainPropsGeneral::xbxPDF, u"ExcludePDF", &TPageNodeData::ExcludePDF, "xbxPDFClick"},
    {&TfrmMainPropsGeneral::xbxRtf, u"ExcludeRTF", &TPageNodeData::ExcludeRTF, "xbxRtfClick"},
    {&TfrmMainPropsGeneral::xbxPrintableDoc, u"ExcludePrintable", &TPageNodeData::ExcludePrintable, "xbxPrintableDocClick"},
    {&TfrmMainPropsGeneral::xbxWebsiteHelp, u"ExcludeWebsiteHelp", &TPageNodeData::ExcludeWebsiteHelp, "xbxWebsiteHelpClick"},
    {&TfrmMainPropsGeneral::xbxWinHelp, u"ExcludeWinHelp", &TPageNodeData::ExcludeWinHelp, "xbxWinHelpClick"},
    {&TfrmMainPropsGeneral::xbxHtmlHelp, u"ExcludeHtmlHelp", &TPageNodeData::ExcludeHtmlHelp, "xbxHtmlHelpClick"},
};

// The register of referenced projects, read afresh.
DataSet &FreshRegister()
{
    DataSet &reg = dm->dsRegister;
    // An open dataset is queried again rather than reused, so that changes made to the register
    // since it was opened are seen. The reference is to the shared dataset of the data module, and
    // a later Locate on it moves the position for its other users too.
    reg.Active() ? reg.Requery() : reg.Open();
    return reg;
}

// The three buttons keep these English captions; a translated table gives its own. A page
// panel made before any table is read must not show the lookup's "Unknown" in their place.
const struct {
    // The constructor takes the captions by position: 0 is the child pages button, 1 the refresh
    // button and 2 the edit button. Reordering the rows without changing those indexes would swap
    // the captions at creation.
    QPushButton *TfrmMainPropsGeneral::*Button;
    const char *Key, *English;
} LanguageButtons[] = {
    {&TfrmMainPropsGeneral::btnApplyToChildPages, "IDS_APPLY_THESE_PROPERTY_CHANGES_TO_ALL_CHILD_PAGES",
     "&Apply all these Property settings to all Child pages"},
    {&TfrmMainPropsGeneral::btnRefresh, "IDS_REFRESH_FROM_ORIGINAL", "Refresh from Original"},
    {&TfrmMainPropsGeneral::btnEditOriginal, "IDS_EDIT_THE_ORIGINAL", "Edit the Original"},
};

// Posts only when an edit or insert is open, so it can be called after code that may already have
// posted the row.
void Post(DataSet &row)
{
    if (row.State() == DataSetState::Edit || row.State() == DataSetState::Insert)
        row.Post();
}

} // namespace

// Builds every control at fixed coordinates, connects the handlers and then loads the captions.
// The panel is empty of page data until LoadPageRow runs, and the English captions given here stay
// in place wherever LoadInternationalStrings doesn't replace them.
TfrmMainPropsGeneral::TfrmMainPropsGeneral(TfrmMain &main, QWidget *parent) : QWidget(parent), m_main(main)
{
    setObjectName(QStringLiteral("frmMainPropsGeneral"));
    pnlGeneral = Named<QWidget>(this, "pnlGeneral");
    pnlGeneral->setMinimumSize(560, 420);
    // Fixed positions: the optional rows sit at the tops the tab's layout gives them.
    labTitle = Placed<QLabel>(pnlGeneral, "labTitle", "Title:", 8, 10, 100, 21);
    fldPPTitle = Placed<QLineEdit>(pnlGeneral, "fldPPTitle", nullptr, 110, 8, 360, 23);
    // The title, HelpID and context string fields are read-only because each change has to go
    // through a dialog or rename command that also updates the tree nodes. Typing in them is
    // picked up by eventFilter instead.
    fldPPTitle->setReadOnly(true);
    btnPPTitle = Placed<QToolButton>(pnlGeneral, "btnPPTitle", "...", 472, 8, 24, 23);
    labPageType = Placed<QLabel>(pnlGeneral, "labPageType", "Page Type:", 8, 38, 100, 21);
    fldPPPageType = Placed<QComboBox>(pnlGeneral, "fldPPPageType", nullptr, 110, 36, 150, 23);
    labHelpID = Placed<QLabel>(pnlGeneral, "labHelpID", "HelpID:", 8, 66, 100, 21);
    fldPPHelpID = Placed<QLineEdit>(pnlGeneral, "fldPPHelpID", nullptr, 110, 64, 150, 23);
    fldPPHelpID->setReadOnly(true);
    btnPPHelpID = Placed<QToolButton>(pnlGeneral, "btnPPHelpID", "...", 262, 64, 24, 23);
    labCS = Placed<QLabel>(pnlGeneral, "labCS", "Context String:", 8, 94, 100, 21);
    fldPPCS = Placed<QLineEdit>(pnlGeneral, "fldPPCS", nullptr, 110, 92, 360, 23);
    fldPPCS->setReadOnly(true);
    btnPPCS = Placed<QToolButton>(pnlGeneral, "btnPPCS", "...", 472, 92, 24, 23);
    labLastUpdated = Placed<QLabel>(pnlGeneral, "labLastUpdated", "Last Updated:", 8, 122, 100, 21);
    fldPPLastUpdated = Placed<QLineEdit>(pnlGeneral, "fldPPLastUpdated", nullptr, 110, 120, 200, 23);
    fldPPLastUpdated->setReadOnly(true);
    xbxGhost = Placed<QCheckBox>(pnlGeneral, "xbxGhost", "Ghost Topic (Include in your Project but not in Contents)",
        30, 150, 440, 21);
    imgGhost = Placed<QLabel>(pnlGeneral, "imgGhost", nullptr, 8, 150, 18, 18);
    xbxLock = Placed<QCheckBox>(pnlGeneral, "xbxLock", "Lock this Page (Makes it read-only).", 30, 174, 440, 21);
    grpExcludes = Placed<QGroupBox>(pnlGeneral, "grpExcludes", "Exclude compiling to these formats", 8, 198, 540, 88);
    // These boxes are children of the group box, so their coordinates count from its corner and
    // not from the panel's. With the group at 8,198, the box at 10,20 appears at 18,218 of the
    // panel.
    const auto box = [this](const char *name, const char *caption, int x, int y) {
        auto *b = Named<QCheckBox>(grpExcludes, name);
        b->setText(QLatin1String(caption));
        b->setGeometry(x, y, 170, 21);
        return b;
    };
    xbxHtmlHelp = box("xbxHtmlHelp", "HtmlHelp", 10, 20);
    xbxWinHelp = box("xbxWinHelp", "WinHelp", 10, 42);
    xbxWebsiteHelp = box("xbxWebsiteHelp", "Website Help", 140, 20);
    xbxPrintableDoc = box("xbxPrintableDoc", "Printable Document", 140, 42);
    xbxRtf = box("xbxRtf", "MS Word RTF", 300, 20);
    xbxPDF = box("xbxPDF", "PDF", 300, 42);
    xbxPocketPC = box("xbxPocketPC", "PocketPC Help", 420, 20);
    xbxWx = box("xbxWx", "wxWidgets Help", 420, 42);
    btnCheckAll = Named<QPushButton>(grpExcludes, "btnCheckAll");
    btnCheckAll->setText(QStringLiteral("Check All"));
    btnCheckAll->setGeometry(10, 62, 100, 22);
    xbxDocNoNewPage = Placed<QCheckBox>(pnlGeneral, "xbxDocNoNewPage", "When compiling Documentation - do not start this Topic on a new page.",
        8, 289, 540, 21);
    xbxAutoLinkIgnoreThisPage = Placed<QCheckBox>(pnlGeneral, "xbxAutoLinkIgnoreThisPage", "Tell AutoLinking to ignore this page.",
        8, 311, 540, 21);
    btnApplyToChildPages = Placed<QPushButton>(pnlGeneral, "btnApplyToChildPages", LanguageButtons[0].English, 8, 333, 360, 25);
    // The text HIDE is a marker and not a caption: Referenced reads it to decide whether this
    // label and the two buttons below it are shown. Any other text makes the three visible at the
    // next ArrangeOptionalRows.
    labReferenced = Placed<QLabel>(pnlGeneral, "labReferenced", "HIDE", 8, 370, 540, 14);
    btnRefresh = Placed<QPushButton>(pnlGeneral, "btnRefresh", LanguageButtons[1].English, 8, 384, 160, 25);
    btnEditOriginal = Placed<QPushButton>(pnlGeneral, "btnEditOriginal", LanguageButtons[2].English, 176, 384, 160, 25);
    for (QWidget *w : std::initializer_list<QWidget *>{labReferenced, btnRefresh, btnEditOriginal, btnApplyToChildPages})
        w->hide();

    // Clicks only: setting a box from code (a page load) never writes.
    connect(fldPPPageType, &QComboBox::activated, this, [this](int i) { fldPPPageTypeSelect(i); });
    connect(xbxGhost, &QCheckBox::clicked, this, [this] { xbxGhostClick(); });
    connect(xbxLock, &QCheckBox::clicked, this, [this] { xbxLockClick(); });
    // The boxes must exist by now, since the table's member pointers are read here and a null box
    // could not be connected. The lambda copies the pointer b, because the loop variable is gone
    // by the time a click arrives.
    for (const ExclusionColumn &c : Exclusions) {
        QCheckBox *b = this->*c.Box;
        connect(b, &QCheckBox::clicked, this, [this, b] { ExclusionClick(b); });
    }
    connect(btnCheckAll, &QPushButton::clicked, this, [this] { btnCheckAllClick(); });
    connect(xbxDocNoNewPage, &QCheckBox::clicked, this, [this] { xbxDocNoNewPageClick(); });
    connect(xbxAutoLinkIgnoreThisPage, &QCheckBox::clicked, this, [this] { xbxAutoLinkIgnoreThisPageClick(); });
    connect(btnApplyToChildPages, &QPushButton::clicked, this, [this] { btnApplyToChildPagesClick(); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    connect(btnEditOriginal, &QPushButton::clicked, this, [this] { btnEditOriginalClick(); });
    connect(btnPPHelpID, &QToolButton::clicked, this, [this] { fldPPHelpIDButtonClick(); });
    connect(btnPPCS, &QToolButton::clicked, this, [this] { fldPPCSButtonClick(); });
    connect(btnPPTitle, &QToolButton::clicked, this, [this] { fldPPTitleButtonClick(); });
    // The three read-only fields send their key presses through eventFilter, which turns typing
    // into a rename or a change dialog. The last-updated field has no filter, as it can't be
    // changed from here.
    fldPPTitle->installEventFilter(this);
    fldPPCS->installEventFilter(this);
    fldPPHelpID->installEventFilter(this);
    // The start goes through a replaceable function, so a test can record the program and
    // arguments without launching a second instance.
    StartDetached = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    try {
        LoadInternationalStrings();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainPropsGeneral.FormCreate exception: ") + What(e));
    }
}

// Runs once from the constructor and can run again when the language changes, so it only sets
// texts and never touches page values. An exception stops it at the failing caption: those before
// it are already changed, those after it keep their former text. The HelpID label and the
// HtmlHelp, WinHelp and PDF boxes are not translated.
void TfrmMainPropsGeneral::LoadInternationalStrings()
{
    try {
        labTitle->setText(GeneralText("IDS_TITLE") + QLatin1Char(':'));
        labPageType->setText(GeneralText("IDS_PAGE_TYPE") + QLatin1Char(':'));
        labLastUpdated->setText(GeneralText("IDS_LAST_UPDATED") + QLatin1Char(':'));
        labCS->setText(GeneralText("IDS_CONTEXT_STRING") + QLatin1Char(':'));
        xbxGhost->setText(GeneralText("IDS_GHOST_TOPIC_NOTE"));
        grpExcludes->setTitle(GeneralText("IDS_EXCLUDE_COMPILING_TO_THESE_FORMATS"));
        xbxWebsiteHelp->setText(GeneralText("IDS_WEBSITE_HELP"));
        xbxPrintableDoc->setText(GeneralText("IDS_PRINTABLE_DOCUMENT"));
        xbxRtf->setText(LoadStrWDef(QStringLiteral("IDS_RTF_DOCUMENT"), QStringLiteral("RTF Document")));
        xbxPocketPC->setText(GeneralText("IDS_POCKETPC_HELP"));
        xbxWx->setText(LoadStrWDef(QStringLiteral("IDS_WXWIDGETS_HELP"), QStringLiteral("wxWidgets Help")));
        xbxLock->setText(GeneralText("IDS_LOCK_THIS_PAGE"));
        xbxDocNoNewPage->setText(GeneralText("IDS_PROP_DO_NOT_START_TOPIC_DOC_NEW_PAGE"));
        xbxAutoLinkIgnoreThisPage->setText(GeneralText("IDS_TELL_AUTOLINKING_TO_IGNORE_THIS_PAGE"));
        // Back to English the buttons take their own captions again, as they had before any
        // table was read (the panel is made before the language is known).
        const bool english = !kxIni || kxIni->Language.isEmpty() ||
                             kxIni->Language.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0;
        // With English, or with no language known, the built-in caption is used and the table is
        // not asked at all. For any other language the caption comes from the table by its key.
        for (const auto &b : LanguageButtons)
            (this->*b.Button)->setText(english ? QString::fromUtf8(b.English) : GeneralText(b.Key));
        btnCheckAll->setText(LoadStrWDef(QStringLiteral("IDS_CHECK_ALL"), QStringLiteral("Check All")));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainPropsGeneral.LoadInternationalStrings exception: ") + What(e));
    }
}

bool TfrmMainPropsGeneral::CurrentIsTopic() const
{
    // A missing left page control counts as the contents, so the panel works on topics while the
    // main window is still without it.
    return !m_main.pcLeft || m_main.pcLeft->currentWidget() == m_main.tsC;
}

// The answer follows the left page control at the moment of the call, and the reference is to a
// dataset shared with the rest of the program. The handlers take it once at their start, so that
// all their writes go to the same dataset even if they open a dialog in between.
DataSet &TfrmMainPropsGeneral::CurrentRow() const { return CurrentIsTopic() ? dm->qT : dm->dsP; }

bool TfrmMainPropsGeneral::Referenced() const { return labReferenced->text() != QLatin1String("HIDE"); }

bool TfrmMainPropsGeneral::AutoLinkOffered() const
{
    // Index 0 is Topic, but it is also the only entry in the list of a merge entry or a popup.
    // ArrangeOptionalRows therefore combines the result with isTopic to keep popups out.
    if (fldPPPageType->currentIndex() == 0)
        return true;
    // A heading gets the AutoLink box only when it has editable text of its own. The type is
    // recognised by its translated caption, so the combo box must have been filled before this is
    // asked.
    return fldPPPageType->currentText() == GeneralText("IDS_HEADING") &&
           m_main.Props.rvPageProperties.Get(gp::HeadingEditable) == QLatin1String("Yes");
}

// Shows or hides the AutoLink box, the child pages button and the reference block, and closes the
// gaps between them. It reads the page type combo, the page properties, the focused contents node
// and the text of labReferenced, so all of these must be up to date before the call.
void TfrmMainPropsGeneral::ArrangeOptionalRows(bool isTopic)
{
    const bool autoLink = isTopic && AutoLinkOffered();
    VirtualTree *t = m_main.vtC;
    // isHidden tells whether the tree itself was hidden, not whether it can be seen now. With
    // isVisible the result would change whenever a parent is hidden, for instance behind another
    // tab.
    const bool navShowing = m_main.vtNav && !m_main.vtNav->isHidden();
    const bool children = isTopic && !navShowing && t && t->FocusedNode() && t->HasChildren(t->FocusedNode());
    // The AutoLink box stays at 311 and the others move up when something above them is missing.
    // With both shown, the button is at 333 and the reference label at 370. With only AutoLink the
    // label is at 333, with only the button it is at 348, and with neither it is at 311.
    int autoTop = 311, childTop = 311, refTop = 311;
    if (autoLink && children) {
        childTop = 333;
        refTop = 370;
    } else if (autoLink) {
        refTop = 333;
    } else if (children) {
        refTop = 348;
    }
    xbxAutoLinkIgnoreThisPage->move(xbxAutoLinkIgnoreThisPage->x(), autoTop);
    xbxAutoLinkIgnoreThisPage->setVisible(autoLink);
    btnApplyToChildPages->move(btnApplyToChildPages->x(), childTop);
    btnApplyToChildPages->setVisible(children);
    const bool referenced = Referenced();
    labReferenced->move(labReferenced->x(), refTop);
    // The buttons hang 14 pixels below the reference label, which is the label's height. A label
    // at 370 puts them at 384, and one at 333 puts them at 347.
    btnRefresh->move(btnRefresh->x(), refTop + 14);
    btnEditOriginal->move(btnEditOriginal->x(), btnRefresh->y());
    labReferenced->setVisible(referenced);
    btnRefresh->setVisible(referenced);
    btnEditOriginal->setVisible(referenced);
}

// Fills the whole tab from the given row and the page properties already loaded in the main
// window. Those properties must belong to the same page, because the new-page and AutoLink boxes
// come from them and not from the row. Loading is held meanwhile, and is released on the error
// path too, since a flag left on would make most handlers ignore clicks.
void TfrmMainPropsGeneral::LoadPageRow(bool isTopic, DataSet &row)
{
    try {
        Loading = true;
        btnApplyToChildPages->hide();
        fldPPLastUpdated->setText(row.FieldByName(u"ModifiedDateTime").AsString());
        fldPPCS->setText(row.FieldByName(u"ContextString").AsString());
        fldPPHelpID->setText(row.FieldByName(u"HelpID").AsString());
        fldPPPageType->clear();
        // Popups have no page type to read, so the string stays empty and the branch below shows
        // their single entry.
        const QString type = isTopic ? row.FieldByName(u"PageType").AsString() : QString();
        if (isTopic && type != QLatin1String("I")) {
            fldPPPageType->addItems({GeneralText("IDS_TOPIC"), GeneralText("IDS_HEADING")});
            fldPPPageType->setCurrentIndex(type == QLatin1String("T") ? 0 : type == QLatin1String("H") ? 1 : -1);
        } else {
            fldPPPageType->addItem(isTopic ? GeneralText("IDS_MERGE") : GeneralText("IDS_POPUP"));
            fldPPPageType->setCurrentIndex(0);
        }
        fldPPTitle->setText(row.FieldByName(u"Title").AsString());
        const TPropertyStore &props = m_main.Props.rvPageProperties;
        if (isTopic) {
            xbxGhost->show();
            imgGhost->show();
            xbxGhost->setChecked(row.FieldByName(u"ImageIndex").AsInteger() == 46);
            xbxDocNoNewPage->show();
            xbxDocNoNewPage->setChecked(props.Get(gp::PrintNoNewPage) == QLatin1String("Y"));
            xbxAutoLinkIgnoreThisPage->setChecked(props.Get(gp::AutoLinkIgnore) == QLatin1String("Y"));
        } else {
            for (QWidget *w : std::initializer_list<QWidget *>{xbxGhost, imgGhost, xbxDocNoNewPage, xbxAutoLinkIgnoreThisPage})
                w->hide();
        }
        for (const ExclusionColumn &c : Exclusions)
            (this->*c.Box)->setChecked(row.FieldByName(c.Field).AsBoolean());
        xbxLock->setChecked(row.FieldByName(u"Completed").AsBoolean());
        // The check-all button reads Un-check All only when all eight boxes are ticked. One clear
        // box is enough for Check All, so the next click completes the set. btnCheckAllClick takes
        // its direction from this caption.
        bool all = true;
        for (const ExclusionColumn &c : Exclusions)
            all = all && (this->*c.Box)->isChecked();
        btnCheckAll->setText(all ? LoadStrWDef(QStringLiteral("IDS_UNCHECK_ALL"), QStringLiteral("Un-check All"))
                                 : LoadStrWDef(QStringLiteral("IDS_CHECK_ALL"), QStringLiteral("Check All")));
        // This comes after the combo box is filled, because the AutoLink row depends on the
        // selected page type.
        ArrangeOptionalRows(isTopic);
        Loading = false;
    } catch (const std::exception &e) {
        Loading = false;
        LogMessage(QStringLiteral("LoadLocalPageProperties exception: ") + What(e));
    }
}

// The lighter load for when the tab comes to the front: it sets the property boxes and the
// optional rows, and leaves the title, keys, exclusions and lock as LoadPageRow filled them. It
// also marks the tab as loaded.
void TfrmMainPropsGeneral::LoadLocalPageProperties(bool isTopic)
{
    try {
        // Brings dsT to the topic that is loaded, but only if it stands elsewhere. IsEmpty is
        // tested before the ID is read, so that no field is taken from a dataset without rows.
        if (isTopic && dm->dsT.Active() &&
            (dm->dsT.IsEmpty() || dm->dsT.FieldByName(u"ID").AsInteger() != m_main.I_V5_CURRENTLY_LOADED_TOPIC_ID))
            dm->dsT.Locate(QStringLiteral("ID"), m_main.I_V5_CURRENTLY_LOADED_TOPIC_ID);
        Loading = true;
        BO_PP_GENERAL_LOADED = true;
        btnApplyToChildPages->hide();
        const TPropertyStore &props = m_main.Props.rvPageProperties;
        if (isTopic) {
            xbxDocNoNewPage->show();
            xbxDocNoNewPage->setChecked(props.Get(gp::PrintNoNewPage) == QLatin1String("Y"));
            xbxAutoLinkIgnoreThisPage->setChecked(props.Get(gp::AutoLinkIgnore) == QLatin1String("Y"));
        } else {
            for (QWidget *w : std::initializer_list<QWidget *>{xbxGhost, imgGhost, xbxDocNoNewPage, xbxAutoLinkIgnoreThisPage})
                w->hide();
        }
        ArrangeOptionalRows(isTopic);
        Loading = false;
    } catch (const std::exception &e) {
        Loading = false;
        LogMessage(QStringLiteral("LoadLocalPageProperties exception: ") + What(e));
    }
}

// Applies a change to the tree records of the current page, so that the trees agree with the row
// without being reloaded. The page is identified by the ID of the current row, which must
// therefore still stand on the page just written. Popups live in one tree, so allViews matters
// only for topics.
void TfrmMainPropsGeneral::SetNodeFlags(const std::function<void(TPageNodeData &)> &set, bool allViews)
{
    const int id = CurrentRow().FieldByName(u"ID").AsInteger();
    const auto apply = [&](VirtualTree *t, bool focusedOnly) {
        if (!t)
            return;
        // The focused node is nearly always the page being edited, which saves walking a large
        // tree. If the focus is on another page, control falls through to the full walk, where
        // every node with the same TableID is changed.
        if (focusedOnly) {
            if (VirtualNode *n = t->FocusedNode())
                if (auto *rec = t->GetNodeData<TPageNodeData>(n); rec && rec->TableID == id) {
                    set(*rec);
                    t->InvalidateNode(n);
                    return;
                }
        }
        for (VirtualNode *n = t->GetFirst(); n; n = t->GetNext(n))
            if (auto *rec = t->GetNodeData<TPageNodeData>(n); rec && rec->TableID == id) {
                set(*rec);
                t->InvalidateNode(n);
            }
    };
    if (!CurrentIsTopic()) {
        apply(m_main.vtP, true);
        return;
    }
    // Without allViews only the contents tree is updated, starting with its focused node. With it,
    // both the contents and the navigation tree are walked in full, as a page may be shown in
    // each.
    apply(m_main.vtC, !allViews);
    if (allViews)
        apply(m_main.vtNav, false);
}

// Writes a change between topic and heading to the row, then to the tree node, and finally loads
// the page again so that the rest of the window follows the new type.
void TfrmMainPropsGeneral::fldPPPageTypeSelect(int index)
{
    try {
        if (!CurrentIsTopic() || Loading)
            return;
        DataSet &row = dm->qT;
        const QString stored = row.FieldByName(u"PageType").AsString();
        // Choosing the entry that is already stored does nothing, which avoids a needless write
        // and reload. A merge entry keeps its type whatever is chosen.
        if (stored == QLatin1String("I") || (index == 0 && stored == QLatin1String("T")) ||
            (index == 1 && stored == QLatin1String("H")))
            return;
        row.Edit();
        // Type and image change together in one post: a heading is stored as H with image 1, a
        // topic as T with image 9. The node below gets the same image, with PageKind 0 for a
        // heading and 1 for a topic.
        if (index != 0) {
            row.FieldByName(u"PageType").SetAsString(QStringLiteral("H"));
            row.FieldByName(u"ImageIndex").SetAsInteger(1);
            LogMessage(QStringLiteral("Changing from Topic to Heading"));
        } else {
            row.FieldByName(u"PageType").SetAsString(QStringLiteral("T"));
            row.FieldByName(u"ImageIndex").SetAsInteger(9);
            LogMessage(QStringLiteral("Changing from Heading to Topic"));
        }
        row.Post();
        const int image = index == 0 ? 9 : 1;
        SetNodeFlags([&](TPageNodeData &r) {
            r.PageKind = index == 0 ? 1 : 0;
            r.ImageIndex = image;
        }, false);
        // The tree keeps an image index besides the one in the node's record, so both have to be
        // set.
        if (VirtualNode *n = m_main.vtC->FocusedNode())
            m_main.vtC->SetImageIndex(n, image);
        LogMessage(QStringLiteral("Saved PageType Change"));
        m_main.LoadTopic(m_main.vtC->FocusedNode(), true);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldPPPageTypeChange exception: ") + What(e));
    }
}

// Stores the ghost state as a page property and as the row's image index, then changes the image
// in both topic trees. SaveTopicProperties runs before the row is opened for the image, and the
// state is checked afterwards because the row may already be in edit.
void TfrmMainPropsGeneral::xbxGhostClick()
{
    try {
        if (!CurrentIsTopic() || Loading)
            return;
        DataSet &row = dm->qT;
        const bool referenced = row.FieldByName(u"ReferencedProject").AsInteger() > 0;
        int image;
        TPropertyStore &props = m_main.Props.rvPageProperties;
        if (xbxGhost->isChecked()) {
            // Only turning the ghost off marks the page properties changed; the ghost state
            // itself is kept by the image index.
            const bool modified = props.Modified();
            props.Set(gp::Ghost, QStringLiteral("Y"));
            props.SetModified(modified);
            image = referenced ? 57 : 46;
        } else {
            props.Set(gp::Ghost, QStringLiteral("N"));
            props.SetModified(true);
            // A page that stops being a ghost gets back the image of its kind. The heading test
            // comes first: a heading gets 1 even when it is referenced, a referenced topic gets 55
            // and an ordinary topic 9.
            image = row.FieldByName(u"PageType").AsString() == QLatin1String("H") ? 1 : referenced ? 55 : 9;
        }
        m_main.SaveTopicProperties();
        if (row.State() != DataSetState::Edit)
            row.Edit();
        row.FieldByName(u"ImageIndex").SetAsInteger(image);
        Post(row);
        SetNodeFlags([image](TPageNodeData &r) { r.ImageIndex = image; }, true);
        for (VirtualTree *t : {m_main.vtC, m_main.vtNav})
            if (t)
                for (VirtualNode *n = t->GetFirst(); n; n = t->GetNext(n))
                    if (auto *rec = t->GetNodeData<TPageNodeData>(n); rec && rec->TableID == row.FieldByName(u"ID").AsInteger())
                        t->SetImageIndex(n, image);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("xbxGhostClick exception: ") + What(e));
    }
}

// Locks or unlocks the current page in its row and in its tree nodes, then applies the state at
// once to the open editors and the keyword buttons, so that the page needn't be loaded again for
// the lock to take effect.
void TfrmMainPropsGeneral::xbxLockClick()
{
    try {
        if (Loading)
            return;
        const bool topic = CurrentIsTopic();
        DataSet &row = CurrentRow();
        if (row.FieldByName(u"ReferencedProject").AsInteger() > 0) {
            // The click has already ticked the box, so it is cleared before the message appears.
            // setChecked does not emit clicked, so this handler is not entered a second time.
            xbxLock->setChecked(false);
            MessageBox(topic ? QStringLiteral("This Topic is Referenced from another Project and cannot be locked.")
                             : QStringLiteral("This Popup is Referenced from another Project and cannot be locked."),
                       QString(), MB_OK);
            return;
        }
        const bool on = xbxLock->isChecked();
        row.Edit();
        row.FieldByName(u"Completed").SetAsBoolean(on);
        row.Post();
        SetNodeFlags([on](TPageNodeData &r) { r.Locked = on; }, true);
        for (RichViewEdit *e : {m_main.rvNonscroll, m_main.rvScroll})
            if (e)
                e->setReadOnly(on);
        if (frmMainProps) {
            frmMainProps->btnAddKeyword->setEnabled(!on);
            frmMainProps->btnDeleteKeyword->setEnabled(!on);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("xbxLockClick exception: ") + What(e));
    }
}

void TfrmMainPropsGeneral::ExclusionClick(QCheckBox *box)
{
    const ExclusionColumn *column = nullptr;
    for (const ExclusionColumn &c : Exclusions)
        if (this->*c.Box == box)
            column = &c;
    // A box that is not in the table has no column to write to and is ignored. The Loading test
    // keeps a page load from being taken for a change by the user.
    if (!column || Loading)
        return;
    try {
        DataSet &row = CurrentRow();
        const bool on = box->isChecked();
        row.Edit();
        row.FieldByName(column->Field).SetAsBoolean(on);
        row.Post();
        // The flag is copied out as a member pointer so that one lambda can set any of the eight
        // node flags. For the PDF box, r.*flag is r.ExcludePDF.
        const auto flag = column->Flag;
        SetNodeFlags([on, flag](TPageNodeData &r) { r.*flag = on; }, false);
    } catch (const std::exception &e) {
        LogMessage(QLatin1String(column->Log) + QStringLiteral(" exception: ") + What(e));
    }
}

void TfrmMainPropsGeneral::btnCheckAllClick()
{
    if (Loading)
        return;
    try {
        // The caption holds the direction: if it reads Check All, all eight are switched on,
        // otherwise all are switched off. Both sides of the comparison come from the same lookup,
        // so it works in any language as long as the caption was set with these keys.
        const bool on = btnCheckAll->text() == LoadStrWDef(QStringLiteral("IDS_CHECK_ALL"), QStringLiteral("Check All"));
        btnCheckAll->setText(on ? LoadStrWDef(QStringLiteral("IDS_UNCHECK_ALL"), QStringLiteral("Un-check All"))
                                : LoadStrWDef(QStringLiteral("IDS_CHECK_ALL"), QStringLiteral("Check All")));
        DataSet &row = CurrentRow();
        // All eight columns go into one edit and one post, so the row is written once instead of
        // eight times.
        row.Edit();
        for (const ExclusionColumn &c : Exclusions)
            row.FieldByName(c.Field).SetAsBoolean(on);
        row.Post();
        SetNodeFlags([on](TPageNodeData &r) {
            for (const ExclusionColumn &c : Exclusions)
                r.*(c.Flag) = on;
        }, false);
        // The boxes are set last, after the row and nodes hold the new values. Loading covers the
        // loop and is released in the catch as well, because the steps above may throw.
        Loading = true;
        for (const ExclusionColumn &c : Exclusions)
            (this->*c.Box)->setChecked(on);
        Loading = false;
    } catch (const std::exception &e) {
        Loading = false;
        LogMessage(QStringLiteral("btnCheckAllClick exception: ") + What(e));
    }
}

// A Y/N page property from its box, stored with the topic's properties.
void TfrmMainPropsGeneral::StorePageFlag(int n, QCheckBox *box, const QString &routine)
{
    try {
        // The value must be in the store and marked as modified before SaveTopicProperties is
        // called. The box is read at this point, so the routine has to run after the click has
        // changed it.
        m_main.Props.rvPageProperties.Set(n, box->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
        m_main.Props.rvPageProperties.SetModified(true);
        m_main.SaveTopicProperties();
    } catch (const std::exception &e) {
        LogMessage(routine + QStringLiteral(" exception: ") + What(e));
    }
}

void TfrmMainPropsGeneral::xbxDocNoNewPageClick()
{
    StorePageFlag(gp::PrintNoNewPage, xbxDocNoNewPage, QStringLiteral("xbxDocNoNewPageClick"));
}

void TfrmMainPropsGeneral::xbxAutoLinkIgnoreThisPageClick()
{
    StorePageFlag(gp::AutoLinkIgnore, xbxAutoLinkIgnoreThisPage, QStringLiteral("xbxAutoLinkIgnoreThisPage"));
}

void TfrmMainPropsGeneral::fldPPTitleButtonClick(QChar typed, int caret)
{
    try {
        // Only the contents rename takes the typed character and the caret position. Called from
        // the button, it gets the defaults: a null character and a caret of -1.
        if (CurrentIsTopic())
            m_main.EditContentsTitle(typed, caret);
        else
            m_main.popPopupEditTitleClick();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldPPTitleButtonClick exception: ") + What(e));
    }
}

void TfrmMainPropsGeneral::btnApplyToChildPagesClick()
{
    // The walk over the heading's descendants belongs to the contents tree's commands.
    try {
        m_main.CascadePropertiesToChildPages();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnApplyToChildPagesClick exception: ") + What(e));
    }
}

// Replaces the content of a referenced page with that of its original in the other project. The
// register row, the dataset and the original row are all found before anything is written, so a
// refusal leaves the page as it was. Afterwards the page is loaded again and the editor tab is
// brought to the front.
void TfrmMainPropsGeneral::btnRefreshClick()
{
    if (Loading)
        return;
    try {
        const bool topic = CurrentIsTopic();
        DataSet &row = CurrentRow();
        const int registerId = row.FieldByName(u"ReferencedProject").AsInteger();
        const int originalId = row.FieldByName(u"ReferencedID").AsInteger();
        // Each failed lookup writes its own reason to the log, while the user gets the same
        // message for all of them.
        const auto refuse = [&](const QString &why) {
            LogMessage(QStringLiteral("btnRefreshClick: ") + why);
            MessageBox(LoadStrWDef(QStringLiteral("IDS_ORIGINAL_NOT_FOUND"),
                                   QStringLiteral("The original of this page could not be found, so nothing was refreshed.")),
                       GeneralText("IDS_WARNING"), MB_OK | MB_ICONWARNING);
        };
        DataSet &reg = FreshRegister();
        // An id of zero or less means the page has no referenced project, so the register is not
        // searched for it.
        if (registerId <= 0 || !reg.Locate(QStringLiteral("ID"), registerId))
            return refuse(QStringLiteral("register row not found"));
        DataSet *original = m_main.DataModule2 ? m_main.DataModule2->GetReferencedDataSet(registerId, topic) : nullptr;
        if (!original)
            return refuse(QStringLiteral("referenced dataset not found"));
        // The original is read again before the search, so that changes saved in the other project
        // since the last query are taken over.
        original->Requery();
        if (!original->Locate(QStringLiteral("ID"), originalId))
            return refuse(QStringLiteral("original row not found"));
        // Popups lack the type, the non-scrolling text and the bookmarks, so their list is
        // shorter. HelpID and ContextString are in neither list: the copy keeps the keys it has in
        // this project.
        const QList<const char16_t *> fields =
            topic ? QList<const char16_t *>{u"PageType", u"Title", u"RV", u"Properties", u"RVNonscroll", u"Bookmarks",
                                            u"BuildTags", u"ModifiedDateTime"}
                  : QList<const char16_t *>{u"Title", u"RV", u"Properties", u"BuildTags", u"ModifiedDateTime"};
        row.Edit();
        if (topic)
            row.FieldByName(u"ImageIndex").SetAsInteger(55);
        // BuildTags is left out of the field copy because it is written separately as bytes after
        // the post.
        for (const char16_t *f : fields)
            if (QStringView(f) != u"BuildTags")
                row.FieldByName(f).SetValue(original->FieldByName(f).Value());
        row.Post();
        // The condition list is stored as its bytes (its column is declared as text).
        dm->db.Execute(topic ? QStringLiteral("UPDATE Topics SET BuildTags=:B WHERE ID=:I")
                             : QStringLiteral("UPDATE Popups SET BuildTags=:B WHERE ID=:I"),
                       {{QStringLiteral("B"), original->FieldByName(u"BuildTags").AsBytes()},
                        {QStringLiteral("I"), row.FieldByName(u"ID").AsInteger()}});
        // The condition list was updated by a direct statement that the dataset knows nothing
        // about, so the row is read again to pick it up.
        row.Refresh();
        if (topic) {
            // The remembered ids still name this page. They are set to -1 before the focus handler
            // is called, so that the page no longer counts as the one already loaded.
            m_main.I_V5_CURRENTLY_LOADED_TOPIC_ID = -1;
            m_main.I_CURRENTLY_LOADED_TOPIC_ID = -1;
            m_main.vtCFocusChanged();
        } else {
            m_main.I_CURRENT_POPUP_ID = -1;
            m_main.vtPFocusChanged(m_main.vtP, m_main.vtP->FocusedNode(), 0);
        }
        if (m_main.pcRtf && m_main.tsRvEdit)
            m_main.pcRtf->setCurrentWidget(m_main.tsRvEdit);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnRefreshClick exception: ") + What(e));
    }
}

// Starts a second instance of this program on the original's project and opens the referenced page
// there. The last project in the settings file is read before the start, since the second instance
// overwrites it and the value is needed to restore it.
void TfrmMainPropsGeneral::btnEditOriginalClick()
{
    if (Loading)
        return;
    try {
        const QString settings = ProjectsFolder + QStringLiteral("HelpSettings.ini");
        const QString lastProject = ReadIniString(settings, QStringLiteral("IDE"), QStringLiteral("LastProject"), QString());
        DataSet &row = CurrentRow();
        DataSet &reg = FreshRegister();
        if (!reg.Locate(QStringLiteral("ID"), row.FieldByName(u"ReferencedProject").AsInteger())) {
            LogMessage(QStringLiteral("btnEditOriginalClick: register row not found"));
            return;
        }
        // The two folder fields are joined as they are, with no separator added, so the register
        // must hold any separator within one of them.
        const QString path = reg.FieldByName(u"FolderPath").AsString() + reg.FieldByName(u"FolderPath2").AsString();
        // An argument list, never a command line built from the register's text.
        const QStringList arguments{FileArgument(path), (CurrentIsTopic() ? QStringLiteral("-opentopic=") : QStringLiteral("-openpopup=")) +
                                              row.FieldByName(u"ReferencedID").AsString()};
        StartDetached(QCoreApplication::applicationFilePath(), arguments);
        // The second instance records its project as the last one; this one's is put back then.
        WaitForIniValueChange(settings, QStringLiteral("IDE"), QStringLiteral("LastProject"), lastProject, EditOriginalWaitMs);
        WriteIniString(settings, QStringLiteral("IDE"), QStringLiteral("LastProject"), lastProject);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnEditOriginalClick exception: ") + What(e));
    }
}

} // namespace qv

// ---- HelpID and context string --------------------------------------------------------

#include "mainwindow/settings/qv_ChangePageKeys.h"

#include <QKeyEvent>

namespace qv {

namespace {

// Unlike SetNodeFlags, this takes the page kind and id from the caller instead of reading the
// current row, and it walks the trees in full. A key change therefore reaches the page it was made
// for, in the contents and navigation trees alike.
void SetPageNodes(TfrmMain &main, bool topic, int id, const std::function<void(TPageNodeData &)> &set)
{
    const auto apply = [&](VirtualTree *t) {
        if (!t)
            return;
        for (VirtualNode *n = t->GetFirst(); n; n = t->GetNext(n))
            if (auto *rec = t->GetNodeData<TPageNodeData>(n); rec && rec->TableID == id) {
                set(*rec);
                t->InvalidateNode(n);
            }
    };
    if (topic) {
        apply(main.vtC);
        apply(main.vtNav);
    } else {
        apply(main.vtP);
    }
}

} // namespace

bool TfrmMainPropsGeneral::eventFilter(QObject *watched, QEvent *event)
{
    // A printable key typed into the read-only title goes on in the rename dialog.
    if (event->type() == QEvent::KeyPress && watched == fldPPTitle) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Keys such as the arrows give no text, and Backspace or Enter give a control character,
        // so neither starts a rename. A printable key is consumed here and handed over with the
        // caret position, so typing goes on where the user stood in the field.
        if (text.size() == 1 && text.at(0).isPrint()) {
            fldPPTitleButtonClick(text.at(0), fldPPTitle->cursorPosition());
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == fldPPCS || watched == fldPPHelpID)) {
        auto *k = static_cast<QKeyEvent *>(event);
        // The key codes the editing-key rule knows: backspace 8, delete 46.
        const int key = k->key() == Qt::Key_Backspace ? 8 : k->key() == Qt::Key_Delete ? 46 : k->key();
        // A handler that opened its dialog returns true and the key is used up. A declined key
        // goes on to the read-only field as usual.
        if (watched == fldPPCS ? fldPPCSKeyDown(key, k->text()) : fldPPHelpIDKeyDown(key, k->text()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TfrmMainPropsGeneral::fldPPHelpIDKeyDown(int key, const QString &)
{
    // The typed character is not passed on for a HelpID: any editing key just opens the dialog,
    // which starts with the present number selected.
    if (!IsEditingKey(key))
        return false;
    fldPPHelpIDButtonClick();
    return true;
}

bool TfrmMainPropsGeneral::fldPPCSKeyDown(int key, const QString &text)
{
    // Numeric-pad digits count as digits; the typed character is what the dialog receives.
    PendingKey = text.size() == 1 ? text.at(0).unicode() : key;
    if (!IsEditingKey(key)) {
        PendingKey = 0;
        return false;
    }
    fldPPCSButtonClick();
    return true;
}

void TfrmMainPropsGeneral::fldPPHelpIDButtonClick()
{
    try {
        const bool topic = CurrentIsTopic();
        DataSet &row = CurrentRow();
        // With no open dataset or no row there is no page to change, so the dialog is not shown.
        if (!row.Active() || row.IsEmpty())
            return;
        TfrmChangeHelpID d(*dm, this);
        d.fldOldHelpID->setText(row.FieldByName(u"HelpID").AsString());
        d.fldNewHelpID->setText(d.fldOldHelpID->text());
        d.fldNewHelpID->selectAll();
        // Nothing has been written up to this point, so leaving the dialog by anything but OK
        // keeps the page unchanged.
        if (ShowModal(d) != mrOk)
            return;
        const QString text = d.fldNewHelpID->text();
        row.Edit();
        row.FieldByName(u"HelpID").SetAsInteger(text.toInt());
        row.Post();
        LogMessage(QStringLiteral("Posted New HelpID"));
        // The row is posted first, then the nodes and the field on the tab follow, so a failed
        // post leaves both showing the old HelpID.
        SetPageNodes(m_main, topic, row.FieldByName(u"ID").AsInteger(), [&](TPageNodeData &r) { r.HelpID = text; });
        fldPPHelpID->setText(text);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldPPHelpIDButtonClick exception: ") + What(e));
    }
}

// The page, its links and its keywords refer to each other by context string, so all are renamed
// in one transaction: either every table has the new name or none has. Links and KeysTopics are
// matched by the old name and not by page id, which relies on that name belonging to this page
// alone.
bool TfrmMainPropsGeneral::StoreNewContextString(bool topic, int pageId, const QString &oldCS, const QString &newCS)
{
    Connection &db = dm->db;
    const QString table = topic ? QStringLiteral("Topics") : QStringLiteral("Popups");
    // The transaction starts outside the try block, so a failure to start is not answered with a
    // rollback but goes to the caller's handler.
    db.BeginTrans();
    try {
        const ParameterList page{{QStringLiteral("N"), newCS}, {QStringLiteral("I"), pageId}};
        db.Execute(QStringLiteral("UPDATE %1 SET ContextString=:N WHERE ID=:I").arg(table), page);
        const ParameterList names{{QStringLiteral("N"), newCS}, {QStringLiteral("V"), oldCS}};
        // Links into the page: only page links; an address or macro equal to the old name stays.
        DataSet into(&db);
        // This query only lists the affected links for the log. It has to run before the update,
        // since afterwards no link carries the old name any more.
        into.SetCommandText(QStringLiteral("select LinkID from Links where LinkToCS=:V and LinkType in ('T','P')"));
        into.ParamByName(QStringLiteral("V")).SetValue(oldCS);
        into.Open();
        for (into.First(); !into.Eof(); into.Next())
            LogMessage(QStringLiteral("Updated Link with LinkToCS=") + into.FieldByName(u"LinkID").AsString());
        into.Close();
        db.Execute(QStringLiteral("UPDATE Links SET LinkToCS=:N WHERE LinkToCS=:V and LinkType in ('T','P')"), names);
        // The source of a link is matched without regard to the link type, because a link that
        // leads to an address still starts from this page.
        db.Execute(QStringLiteral("UPDATE Links SET LinkFromCS=:N WHERE LinkFromCS=:V"), names);
        db.Execute(QStringLiteral("UPDATE KeysTopics SET ContextString=:N WHERE ContextString=:V"), names);
        db.CommitTrans();
        return true;
    } catch (const std::exception &e) {
        // The check avoids a rollback when the transaction has already ended, which would raise a
        // second exception and hide the first one.
        if (db.InTransaction())
            db.RollbackTrans();
        LogMessage(QStringLiteral("fldPPCSButtonClick exception: ") + What(e));
        MessageBox(LoadStrWDef(QStringLiteral("IDS_CONTEXT_STRING_NOT_CHANGED"),
                               QStringLiteral("The Context String could not be changed; nothing was changed.")) +
                       QStringLiteral("\n\n") + What(e),
                   GeneralText("IDS_WARNING"), MB_OK | MB_ICONWARNING);
        return false;
    }
}

// Asks for a new context string and has StoreNewContextString write it. Only after that succeeds
// are the row, the tree nodes, the open datasets and the field brought up to date, so a failure
// leaves the panel showing the name that is still stored.
void TfrmMainPropsGeneral::fldPPCSButtonClick()
{
    try {
        const bool topic = CurrentIsTopic();
        DataSet &row = CurrentRow();
        if (!row.Active() || row.IsEmpty())
            return;
        if (topic && row.FieldByName(u"PageType").AsString() == QLatin1String("I")) {
            PendingKey = 0;
            MessageBox(QStringLiteral("Merge entries do not have Context Strings"), QString(), MB_OK);
            return;
        }
        TfrmChangeCS d(*dm, this);
        d.InitialCaret = fldPPCS->cursorPosition();
        d.fldOldCS->setText(row.FieldByName(u"ContextString").AsString());
        d.fldNewCS->setText(d.fldOldCS->text());
        // A typed digit or letter becomes the dialog's first input, in lower case: K is 75 and
        // gives k, while 7 is 55 and stays 7. Backspace is 8 and falls outside both ranges, so the
        // dialog opens with the present name only.
        if ((PendingKey >= '0' && PendingKey <= '9') || (PendingKey >= 65 && PendingKey <= 122)) {
            d.InitialText = QString(QChar(PendingKey)).toLower();
            QCoreApplication::processEvents();
        }
        // Cleared before the dialog opens, so that a later click on the button does not start with
        // this character again.
        PendingKey = 0;
        if (ReadIniString(ProjectsFolder + QStringLiteral("HelpSettings.ini"), QStringLiteral("Settings"),
                          QStringLiteral("WhenEditingContextStringsSelectAllAtext"), QString()) == QLatin1String("1"))
            d.fldNewCS->selectAll();
        if (ShowModal(d) != mrOk)
            return;
        BusyCursor busy;
        const QString oldCS = d.fldOldCS->text();
        const QString newCS = d.fldNewCS->text();
        const int id = row.FieldByName(u"ID").AsInteger();
        // The user has already been told about a failure, so the handler just ends here.
        if (!StoreNewContextString(topic, id, oldCS, newCS))
            return;
        // The update went straight to the database, so the row still holds the old name until it
        // is read again.
        row.Refresh();
        SetPageNodes(m_main, topic, id, [&](TPageNodeData &r) { r.ContextString = newCS; });
        // Links and keywords were renamed by statement too, so their datasets are queried again,
        // along with the table of the page's own kind. Closed ones are skipped, as they read the
        // new values when they are opened.
        for (DataSet *ds : {&dm->dsLinks, &dm->dsKT, topic ? &dm->dsT : &dm->dsP})
            if (ds->Active())
                ds->Requery();
        fldPPCS->setText(newCS);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldPPCSButtonClick exception: ") + What(e));
    }
}

} // namespace qv
