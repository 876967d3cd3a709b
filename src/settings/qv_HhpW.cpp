#include "settings/qv_HhpW.h"

#include "common/qv_ColorBox.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "settings/qv_HHP.h"
#include "settings/qv_OptionsShared.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {
template <class T> T *Named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QCheckBox *Box(QWidget *parent, const char *name, const char *caption)
{
    return Named(new QCheckBox(QLatin1String(caption), parent), name);
}
} // namespace

TfrmHhpW::TfrmHhpW(TfrmHHP *dialog, QWidget *owner) : QWidget(owner), m_dialog(dialog)
{
    setObjectName(QStringLiteral("frmHhpW"));
    pnlHhpW = Named(new QWidget(this), "pnlHhpW");
    auto *v = new QVBoxLayout(pnlHhpW);
    auto *row = new QHBoxLayout;
    cmbWindows = Named(new QComboBox(pnlHhpW), "cmbWindows");
    cmbWindows->setMinimumWidth(160);
    btnAddWindow = Named(new QToolButton(pnlHhpW), "btnAddWindow");
    btnAddWindow->setText(QStringLiteral("+"));
    btnAddWindow->setToolTip(LoadStrW(QStringLiteral("IDS_ADD_WINDOW")));
    btnDeleteWindow = Named(new QToolButton(pnlHhpW), "btnDeleteWindow");
    btnDeleteWindow->setText(QStringLiteral("-"));
    btnDeleteWindow->setToolTip(LoadStrW(QStringLiteral("IDS_DELETE_WINDOW")));
    row->addWidget(new QLabel(QStringLiteral("Window Name:"), pnlHhpW));
    row->addWidget(cmbWindows);
    row->addWidget(btnAddWindow);
    row->addWidget(btnDeleteWindow);
    row->addStretch(1);
    v->addLayout(row);
    auto *titleRow = new QHBoxLayout;
    fldWindowTitle = Named(new QLineEdit(pnlHhpW), "fldWindowTitle");
    titleRow->addWidget(new QLabel(QStringLiteral("Title:"), pnlHhpW));
    titleRow->addWidget(fldWindowTitle, 1);
    v->addLayout(titleRow);

    pcWindows = Named(new QTabWidget(pnlHhpW), "pcWindows");
    v->addWidget(pcWindows, 1);

    // Layout.
    tsLayout = Named(new QWidget, "tsLayout");
    {
        auto *g = new QGridLayout(tsLayout);
        auto *coords = new QGroupBox(QStringLiteral("Window Co-ordinates"), tsLayout);
        auto *f = new QFormLayout(coords);
        auto spin = [&](QSpinBox *&s, const char *name, const char *caption, int max) {
            s = Named(new QSpinBox(coords), name);
            s->setRange(0, max);
            f->addRow(QLatin1String(caption), s);
        };
        spin(fldLeft, "fldLeft", "Left:", 1024);
        spin(fldTop, "fldTop", "Top:", 1024);
        spin(fldWidth, "fldWidth", "Width:", 1024);
        spin(fldHeight, "fldHeight", "Height:", 1024);
        g->addWidget(coords, 0, 0);
        auto *colors = new QGroupBox(QStringLiteral("Background Colors"), tsLayout);
        auto *c = new QGridLayout(colors);
        cobNonscroll = Named(new TColorBox(colors), "cobNonscroll");
        cobScroll = Named(new TColorBox(colors), "cobScroll");
        pnlNonscroll = Named(new QWidget(colors), "pnlNonscroll");
        pnlScroll = Named(new QWidget(colors), "pnlScroll");
        pnlNonscroll->setMinimumSize(80, 16);
        pnlScroll->setMinimumSize(80, 40);
        c->addWidget(new QLabel(QStringLiteral("Header (Nonscroll Region)"), colors), 0, 0);
        c->addWidget(cobNonscroll, 0, 1);
        c->addWidget(new QLabel(QStringLiteral("Topic Text (Scroll Region)"), colors), 1, 0);
        c->addWidget(cobScroll, 1, 1);
        c->addWidget(pnlNonscroll, 0, 2);
        c->addWidget(pnlScroll, 1, 2);
        g->addWidget(colors, 0, 1);
        auto *nav = new QGroupBox(QStringLiteral("Navigation Pane"), tsLayout);
        auto *n = new QVBoxLayout(nav);
        auto *w = new QHBoxLayout;
        fldContentsWidth = Named(new QSpinBox(nav), "fldContentsWidth");
        fldContentsWidth->setRange(0, 10000);
        w->addWidget(new QLabel(QStringLiteral("Width:"), nav));
        w->addWidget(fldContentsWidth);
        w->addStretch(1);
        n->addLayout(w);
        xbxShowButtonBarAndContents = Box(nav, "xbxShowButtonBarAndContents", "Show button bar and Contents");
        xbxOpenWithContentsClosed = Box(nav, "xbxOpenWithContentsClosed", "Open with Contents Closed");
        xbxAutoShowHide = Box(nav, "xbxAutoShowHide", "Auto Show/Hide Contents");
        xbxSynchContentsAndTopics = Box(nav, "xbxSynchContentsAndTopics", "Synchronize Contents and Topics");
        xbxStorePosition = Box(nav, "xbxStorePosition", "Store Window Position in Registry");
        for (QCheckBox *b : {xbxShowButtonBarAndContents, xbxOpenWithContentsClosed, xbxAutoShowHide,
                             xbxSynchContentsAndTopics, xbxStorePosition})
            n->addWidget(b);
        g->addWidget(nav, 1, 0);
        auto *tabs = new QGroupBox(QStringLiteral("Visible Tabs"), tsLayout);
        auto *t = new QVBoxLayout(tabs);
        xbxSearchTab = Box(tabs, "xbxSearchTab", "Search Tab");
        xbxAdvancedSearch = Box(tabs, "xbxAdvancedSearch", "Advanced Search");
        xbxFavoritesTab = Box(tabs, "xbxFavoritesTab", "Favorites Tab");
        xbxIndexTab = Box(tabs, "xbxIndexTab", "Index Tab");
        for (QCheckBox *b : {xbxSearchTab, xbxAdvancedSearch, xbxFavoritesTab, xbxIndexTab})
            t->addWidget(b);
        auto *d = new QHBoxLayout;
        cmbDefaultTab = Named(new QComboBox(tabs), "cmbDefaultTab");
        d->addWidget(new QLabel(QStringLiteral("Default Tab:"), tabs));
        d->addWidget(cmbDefaultTab);
        t->addLayout(d);
        g->addWidget(tabs, 1, 1);
        g->setRowStretch(2, 1);
    }
    pcWindows->addTab(tsLayout, QStringLiteral("Layout"));

    // Buttons.
    tsButtons = Named(new QWidget, "tsButtons");
    {
        auto *g = new QGridLayout(tsButtons);
        const std::pair<QCheckBox **, std::pair<const char *, const char *>> buttons[] = {
            {&btnWHide, {"btnWHide", "Hide/Show"}},    {&btnWLocate, {"btnWLocate", "Locate"}},
            {&btnWBack, {"btnWBack", "Back"}},         {&btnWForward, {"btnWForward", "Forward"}},
            {&btnWStop, {"btnWStop", "Stop"}},         {&btnWRefresh, {"btnWRefresh", "Refresh"}},
            {&btnWFont, {"btnWFont", "Font"}},         {&btnWPrint, {"btnWPrint", "Print"}},
            {&btnWOptions, {"btnWOptions", "Options"}}};
        int i = 0;
        for (const auto &[box, names] : buttons) {
            *box = Box(tsButtons, names.first, names.second);
            g->addWidget(*box, i / 3, i % 3);
            ++i;
        }
        auto group = [&](QGroupBox *&grp, const char *name, const char *caption, QLineEdit *&caption1, const char *captionName,
                         QLineEdit *&url, const char *urlName, int row) {
            grp = Named(new QGroupBox(QLatin1String(caption), tsButtons), name);
            grp->setCheckable(true);
            auto *f = new QFormLayout(grp);
            if (captionName) {
                caption1 = Named(new QLineEdit(grp), captionName);
                f->addRow(QStringLiteral("Caption:"), caption1);
            }
            url = Named(new QLineEdit(grp), urlName);
            f->addRow(QStringLiteral("Topic / URL:"), url);
            g->addWidget(grp, row, 0, 1, 3);
        };
        QLineEdit *none = nullptr;
        group(grpHome, "grpHome", "Home Button", none, nullptr, fldHomeUrl, "fldHomeUrl", 3);
        group(grpButton1, "grpButton1", "Jump Button 1", fldButton1Caption, "fldButton1Caption", fldButton1Url, "fldButton1Url", 4);
        group(grpButton2, "grpButton2", "Jump Button 2", fldButton2Caption, "fldButton2Caption", fldButton2Url, "fldButton2Url", 5);
        g->setRowStretch(6, 1);
    }
    pcWindows->addTab(tsButtons, QStringLiteral("Buttons"));

    // Styles and files.
    tsStyles = Named(new QWidget, "tsStyles");
    {
        auto *g = new QGridLayout(tsStyles);
        const std::pair<QCheckBox **, std::pair<const char *, const char *>> boxes[] = {
            {&xbxWSToolWindow, {"xbxWSToolWindow", "Tool Window"}}, {&xbxWSDialogFrame, {"xbxWSDialogFrame", "Dialog Frame"}},
            {&xbxWSPopup, {"xbxWSPopup", "Popup"}}, {&xbxWSThickFrame, {"xbxWSThickFrame", "Thick Frame"}},
            {&xbxWSBorder, {"xbxWSBorder", "Border"}}, {&xbxWSClientEdge, {"xbxWSClientEdge", "Client Edge"}},
            {&xbxWSStaticEdge, {"xbxWSStaticEdge", "Static Edge"}}, {&xbxWSHScroll, {"xbxWSHScroll", "Horizontal Scroll"}},
            {&xbxWSVScroll, {"xbxWSVScroll", "Vertical Scroll"}}, {&xbxWSTransparent, {"xbxWSTransparent", "Transparent"}},
            {&xbxWSMaxBox, {"xbxWSMaxBox", "Maximize Box"}}, {&xbxWSMinBox, {"xbxWSMinBox", "Minimize Box"}},
            {&xbxWSSystemBox, {"xbxWSSystemBox", "System Menu"}}, {&xbxWSVisible, {"xbxWSVisible", "Visible"}},
            {&xbxWSOpenMinimized, {"xbxWSOpenMinimized", "Open Minimized"}},
            {&xbxWSOpenMaximized, {"xbxWSOpenMaximized", "Open Maximized"}}, {&xbxWSTopmost, {"xbxWSTopmost", "Topmost"}},
            {&xbxWSLeftScrollBar, {"xbxWSLeftScrollBar", "Left Scroll Bar"}},
            {&xbxWSRTLReadingOrder, {"xbxWSRTLReadingOrder", "Right-to-left Reading Order"}},
            {&xbxWSRightAlignedText, {"xbxWSRightAlignedText", "Right-aligned Text"}},
            {&xbxWSNoParentModify, {"xbxWSNoParentModify", "No Parent Notify"}},
            {&xbxWSAcceptFiles, {"xbxWSAcceptFiles", "Accept Files"}}, {&xbxWSContextHelp, {"xbxWSContextHelp", "Context Help"}},
            {&xbxWSDisabled, {"xbxWSDisabled", "Disabled"}},
            {&xbxWSClipSiblingWindows, {"xbxWSClipSiblingWindows", "Clip Sibling Windows"}},
            {&xbxWSClipChildWindows, {"xbxWSClipChildWindows", "Clip Child Windows"}},
            {&xbxWSChildWindow, {"xbxWSChildWindow", "Child Window"}},
            {&xbxWSControlParentWindow, {"xbxWSControlParentWindow", "Control Parent Window"}}};
        int i = 0;
        for (const auto &[box, names] : boxes) {
            *box = Box(tsStyles, names.first, names.second);
            g->addWidget(*box, i / 4, i % 4);
            ++i;
        }
        auto *files = new QFormLayout;
        fldWinDefaultTopic = Named(new QLineEdit(tsStyles), "fldWinDefaultTopic");
        fldWinContents = Named(new QLineEdit(tsStyles), "fldWinContents");
        fldWinIndex = Named(new QLineEdit(tsStyles), "fldWinIndex");
        files->addRow(QStringLiteral("Default Topic:"), fldWinDefaultTopic);
        files->addRow(QStringLiteral("Contents File:"), fldWinContents);
        files->addRow(QStringLiteral("Index File:"), fldWinIndex);
        g->addLayout(files, 8, 0, 1, 4);
        g->setRowStretch(9, 1);
    }
    pcWindows->addTab(tsStyles, QStringLiteral("Styles"));

    connect(cmbWindows, qOverload<int>(&QComboBox::activated), this, &TfrmHhpW::cmbWindowsChange);
    connect(btnAddWindow, &QToolButton::clicked, this, &TfrmHhpW::btnAddWindowClick);
    connect(btnDeleteWindow, &QToolButton::clicked, this, &TfrmHhpW::btnDeleteWindowClick);
    cobNonscroll->OnChange = [this] { cobNonscrollChange(); };
    cobScroll->OnChange = [this] { cobScrollChange(); };
}

void TfrmHhpW::cmbWindowsChange()
{
    if (!m_dialog)
        return;
    try {
        m_dialog->SaveWindowProperties(WS_CURRENT_WINDOW);
        m_dialog->LoadWindowProperties(cmbWindows->currentText());
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("cmbWindowsChange"), QString::fromUtf8(e.what()));
    }
}

void TfrmHhpW::btnAddWindowClick()
{
    if (!m_dialog)
        return;
    try {
        m_dialog->SaveWindowProperties(WS_CURRENT_WINDOW);
        Tdm &dm = m_dialog->Dm();
        const QString name = AskNewWindowName(this, dm);
        if (name.isEmpty() || !InsertNewWindow(dm, name, m_dialog->Host().fldHelpTitle))
            return;
        const QStringList names = RefreshWindowNames(m_dialog->Host(), dm);
        {
            const QSignalBlocker block(cmbWindows);
            cmbWindows->clear();
            cmbWindows->addItems(names);
        }
        SelectExactText(cmbWindows, name);
        m_dialog->LoadWindowProperties(name);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnAddWindowClick"), QString::fromUtf8(e.what()));
    }
}

void TfrmHhpW::btnDeleteWindowClick()
{
    if (!m_dialog)
        return;
    try {
        Tdm &dm = m_dialog->Dm();
        if (!AskAndDeleteWindow(this, dm, cmbWindows->currentText()))
            return;
        WS_CURRENT_WINDOW.clear();
        const QStringList names = RefreshWindowNames(m_dialog->Host(), dm);
        {
            const QSignalBlocker block(cmbWindows);
            cmbWindows->clear();
            cmbWindows->addItems(names);
        }
        SelectExactText(cmbWindows, QStringLiteral("Main"));
        m_dialog->LoadWindowProperties(QStringLiteral("Main"));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnDeleteWindowClick"), QString::fromUtf8(e.what()));
    }
}

void TfrmHhpW::cobNonscrollChange()
{
    SetPanelColor(pnlNonscroll, cobNonscroll->Selected());
    if (m_dialog)
        m_dialog->SaveWindowProperties(cmbWindows->currentText());
}

void TfrmHhpW::cobScrollChange()
{
    SetPanelColor(pnlScroll, cobScroll->Selected());
    if (m_dialog)
        m_dialog->SaveWindowProperties(cmbWindows->currentText());
}

} // namespace qv
