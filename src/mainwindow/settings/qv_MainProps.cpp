// The page-properties panel host: its tabs, the page loaders, keywords, and the wiring
// into the main window's properties tab.

#include "mainwindow/settings/qv_MainProps.h"

#include "common/qv_ColorBox.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "dialogs/qv_ConditionsPanel.h"
#include "mainwindow/qv_Main.h"
#include "pages/qv_PageLinks.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/tree/VirtualTree.h"
#include "settings/qv_FlyoverPopups.h"
#include "mainwindow/settings/qv_MainPropsHtmlHelp.h"
#include "mainwindow/settings/qv_MainPropsWinHelp.h"
#include "platform/system/Exception.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QToolButton>
#include <QCheckBox>
#include <QMenu>
#include <QAction>

#include <utility>

namespace qv {

// CreatePagePropertiesPanel sets these four together and the main window's destruction sets them
// back to null, so code that can run outside that span has to test them first.
TfrmMainProps *frmMainProps = nullptr;
TfrmMainPropsGeneral *frmMainPropsGeneral = nullptr;
TfrmMainPropsHtmlHelp *frmMainPropsHtmlHelp = nullptr;
TfrmMainPropsWinHelp *frmMainPropsWinHelp = nullptr;
// One flag for each tab that is filled on demand; FillPropertiesTabInFront reads them to decide
// whether the tab in front still needs its page. The Conditions tab has none.
bool BO_PP_GENERAL_LOADED = false, BO_PP_HTMLHELP_LOADED = false, BO_PP_WINHELP_LOADED = false,
     BO_PP_KEYWORDS_LOADED = false;

namespace {


// Moves a panel into a holder that has no layout yet and hands its ownership to that holder.
// setParent hides a widget, hence the show() at the end.
void Dock(QWidget *panel, QWidget *parent)
{
    panel->setParent(parent);
    auto *lay = new QVBoxLayout(parent);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(panel);
    panel->show();
}

// What the page store calls, forwarded to the panel.
class TMainPropsPanelLink : public TPagePropsPanel {
public:
    TMainPropsPanelLink(TfrmMain &main, TfrmMainProps &host, TfrmMainPropsGeneral &general)
        : m_main(main), m_host(host), m_general(general)
    {
    }
    void LoadLocalPageProperties(bool isTopic) override
    {
        // Topics are read from dm->qT and popups from dm->dsP. With a closed or empty data set the
        // fields of the tabs stay as they are, but for a topic the General panel's own loader
        // still runs.
        DataSet &row = isTopic ? dm->qT : dm->dsP;
        if (row.Active() && !row.IsEmpty())
            m_host.LoadLocalPageProperties(isTopic, row);
        if (isTopic)
            m_general.LoadLocalPageProperties(true);
    }
    void EnablePagePropertyControls(bool enabled) override { m_host.EnablePagePropertyControls(enabled); }
    void ShowHeadingIsEditable(bool show) override { m_host.ShowHeadingIsEditable(show); }
    void LoadTopicConTree() override
    {
        // Called for every page the store loads: the tabs show the old page until refilled.
        BO_PP_GENERAL_LOADED = BO_PP_HTMLHELP_LOADED = BO_PP_WINHELP_LOADED = BO_PP_KEYWORDS_LOADED = false;
        // The project's conditions are listed once per opened project.
        if (dm && dm->db.Connected() && m_conditionsFor != dm->db.FileName()) {
            // Noted before the lists are filled, so an exception while filling them does not make
            // each later page load try again.
            m_conditionsFor = dm->db.FileName();
            m_host.LoadVConditionsTree();
            // The window lists of the HtmlHelp and WinHelp tabs, until the editor's own
            // window-name list reloads them.
            try {
                // Caught here so that a failure in the window lists does not keep the page's own
                // conditions from being loaded below.
                m_host.AssignWindowNames();
            } catch (const std::exception &e) {
                LogMessage(QStringLiteral("AssignWindowNames exception: ") + What(e));
            }
        }
        if (m_host.CurrentIsTopic())
            m_host.LoadV5TopicConTree(dm->qT);
        else
            m_host.LoadTopicConTree();
    }
    void LoadKeywords() override
    {
        // With another tab in front the query is spared; pcPropertiesChange runs it when the
        // Keywords tab comes forward.
        if (m_host.pcProperties->currentWidget() == m_host.tsKeywords)
            m_host.LoadKeywords();
    }
    void ShowTopicOnlyTabs(bool show) override { m_host.ShowTopicOnlyTabs(show); }
    void SetReferencedLabel(const QString &caption, bool visible) override
    {
        // The caption and the two buttons belong to a referenced page and are shown or hidden as
        // one.
        m_general.labReferenced->setText(caption);
        m_general.labReferenced->setVisible(visible);
        m_general.btnRefresh->setVisible(visible);
        m_general.btnEditOriginal->setVisible(visible);
    }

private:
    TfrmMain &m_main;
    TfrmMainProps &m_host;
    TfrmMainPropsGeneral &m_general;
    QString m_conditionsFor;
};

} // namespace

// The three tab panels must exist already, since their contents are docked into the tabs here. The
// Conditions and Keywords controls are built before LoadInternationalStrings, which writes to them
// through their members.
TfrmMainProps::TfrmMainProps(TfrmMain &main, TfrmMainPropsGeneral &general, TfrmMainPropsHtmlHelp &html,
                             TfrmMainPropsWinHelp &winhelp, QWidget *parent)
    : QWidget(parent), m_main(main), m_general(general), m_html(html), m_winhelp(winhelp)
{
    setObjectName(QStringLiteral("frmMainProps"));
    pnlHTProps = new QWidget(this);
    pnlHTProps->setObjectName(QStringLiteral("pnlHTProps"));
    auto *lay = new QVBoxLayout(pnlHTProps);
    lay->setContentsMargins(0, 0, 0, 0);
    pcProperties = new QTabWidget(pnlHTProps);
    pcProperties->setObjectName(QStringLiteral("pcProperties"));
    lay->addWidget(pcProperties);
    // The captions given here stand until LoadInternationalStrings replaces them, and remain if
    // that fails.
    const auto tab = [this](const char *name, const QString &caption) {
        auto *w = new QWidget(pcProperties);
        w->setObjectName(QLatin1String(name));
        pcProperties->addTab(w, caption);
        return w;
    };
    tsPPGeneral = tab("tsPPGeneral", QStringLiteral("General"));
    tsPPHtml = tab("tsPPHtml", QStringLiteral("HtmlHelp"));
    tsWinHelp = tab("tsWinHelp", QStringLiteral("WinHelp"));
    tsConditions = tab("tsConditions", QStringLiteral("Conditions"));
    tsKeywords = tab("tsKeywords", QStringLiteral("Keywords"));
    // The extra widget between tab page and panel leaves the holder without a layout, as Dock
    // needs it.
    const auto holder = [](QWidget *page, const char *name) {
        auto *w = new QWidget(page);
        w->setObjectName(QLatin1String(name));
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(w);
        return w;
    };
    pnlGeneralParent = holder(tsPPGeneral, "pnlGeneralParent");
    pnlHtmlHelpParent = holder(tsPPHtml, "pnlHtmlHelpParent");
    pnlWinHelpParent = holder(tsWinHelp, "pnlWinHelpParent");
    Dock(general.pnlGeneral, pnlGeneralParent);
    Dock(html.pnlHtmlHelp, pnlHtmlHelpParent);
    Dock(winhelp.pnlWinHelp, pnlWinHelpParent);
    BuildConditionsTab();
    BuildKeywordsTab();
    pnlHidden = new QWidget(this);
    pnlHidden->setObjectName(QStringLiteral("pnlHidden"));
    pnlHidden->hide();

    // Two signals are needed: currentChanged also reports a switch made by code, while
    // tabBarClicked also reports a click on the tab already in front, which reloads it.
    connect(pcProperties, &QTabWidget::currentChanged, this, [this](int i) { pcPropertiesChange(i); });
    connect(pcProperties->tabBar(), &QTabBar::tabBarClicked, this, [this](int i) { pcPropertiesTabClick(i); });
    // FormCreate.
    try {
        pcProperties->setTabVisible(pcProperties->indexOf(tsPPHtml), true);
        pcProperties->setCurrentWidget(tsPPGeneral);
        LoadInternationalStrings();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainProps.FormCreate exception: ") + What(e));
    }
}

void TfrmMainProps::BuildKeywordsTab()
{
    auto *lay = new QVBoxLayout(tsKeywords);
    labListAllKeywords = new QLabel(tsKeywords);
    labListAllKeywords->setObjectName(QStringLiteral("labListAllKeywords"));
    lay->addWidget(labListAllKeywords);
    gridKeywords = new QTableWidget(0, 1, tsKeywords);
    gridKeywords->setObjectName(QStringLiteral("gridKeywords"));
    gridKeywords->horizontalHeader()->setStretchLastSection(true);
    // Keywords change through the two buttons; the grid itself is a read-only list with one row
    // selected at a time.
    gridKeywords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridKeywords->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridKeywords->setSelectionMode(QAbstractItemView::SingleSelection);
    lay->addWidget(gridKeywords, 1);
    auto *buttons = new QHBoxLayout;
    btnAddKeyword = new QPushButton(tsKeywords);
    btnAddKeyword->setObjectName(QStringLiteral("btnAddKeyword"));
    btnDeleteKeyword = new QPushButton(tsKeywords);
    btnDeleteKeyword->setObjectName(QStringLiteral("btnDeleteKeyword"));
    buttons->addWidget(btnAddKeyword);
    buttons->addWidget(btnDeleteKeyword);
    buttons->addStretch(1);
    lay->addLayout(buttons);
    connect(btnAddKeyword, &QPushButton::clicked, this, [this] { btnAddKeywordClick(); });
    connect(btnDeleteKeyword, &QPushButton::clicked, this, [this] { btnDeleteKeywordClick(); });
    // The grid follows dm.qKTU's current row.
    connect(gridKeywords, &QTableWidget::currentCellChanged, this, [](int row, int, int, int) {
        // Grid rows count from 0 and records from 1, so row 2 is record 3. This holds because
        // LoadKeywords adds the rows in the data set's order; sorting the grid would break it. Row
        // -1, meaning no current cell, is passed over.
        if (row >= 0 && dm->qKTU.Active())
            dm->qKTU.SetRecNo(row + 1);
    });
}

void TfrmMainProps::LoadInternationalStrings()
{
    // The texts share one try block: if a lookup throws, the controls after it keep the text they
    // had.
    try {
        pcProperties->setTabText(pcProperties->indexOf(tsPPGeneral), LoadStrW(QStringLiteral("IDS_GENERAL")));
        pcProperties->setTabText(pcProperties->indexOf(tsPPHtml), LoadStrW(QStringLiteral("IDS_HTMLHELP")));
        pcProperties->setTabText(pcProperties->indexOf(tsWinHelp), LoadStrW(QStringLiteral("IDS_WINHELP")));
        pcProperties->setTabText(pcProperties->indexOf(tsConditions), LoadStrW(QStringLiteral("IDS_CONDITIONS")));
        pcProperties->setTabText(pcProperties->indexOf(tsKeywords), LoadStrW(QStringLiteral("IDS_KEYWORDS")));
        grpCon->setTitle(LoadStrW(QStringLiteral("IDS_CONDITIONS_STATUS")));
        labStatus1->setText(LoadStrW(QStringLiteral("IDS_CONDITIONS_STATUS_NONE1")));
        labStatus2->setText(LoadStrW(QStringLiteral("IDS_CONDITIONS_STATUS_NONE2")));
        btnRefresh->setText(LoadStrW(QStringLiteral("IDS_REFRESH_ALL_PAGES")));
        btnRefresh->setToolTip(LoadStrW(QStringLiteral("IDS_REFRESH_ALL_PAGES_HINT")));
        labConThisPage->setText(LoadStrW(QStringLiteral("IDS_CONDITIONS_THIS_PAGE")));
        labListProjectConditions->setText(LoadStrW(QStringLiteral("IDS_LIST_ALL_CONDITIONS")));
        labConNote1->setText(LoadStrW(QStringLiteral("IDS_CONDITIONS_NOTE1")));
        labConNote2->setText(LoadStrW(QStringLiteral("IDS_CONDITIONS_NOTE2")));
        btnDelete->setText(LoadStrW(QStringLiteral("IDS_REMOVE")) + QStringLiteral(" ->"));
        btnDelete->setToolTip(LoadStrW(QStringLiteral("IDS_DELETE_PAGE_CONDITION_HINT")));
        btnAdd->setText(QStringLiteral("<- ") + LoadStrW(QStringLiteral("IDS_ADD")));
        btnAdd->setToolTip(LoadStrW(QStringLiteral("IDS_ADD_PAGE_CONDITION_HINT")));
        labListAllKeywords->setText(LoadStrW(QStringLiteral("IDS_TOPIC_USES_THESE_KEYWORDS")));
        // The ampersand makes the first letter of the translated word the Alt shortcut: "&Add"
        // answers to Alt+A.
        btnAddKeyword->setText(QStringLiteral("&") + LoadStrW(QStringLiteral("IDS_ADD")));
        btnDeleteKeyword->setText(LoadStrW(QStringLiteral("IDS_DELETE")));
        gridKeywords->setHorizontalHeaderLabels({LoadStrW(QStringLiteral("IDS_KEYWORD"))});
        mnuPopAdd->setText(LoadStrW(QStringLiteral("IDS_ADD_TO_THIS_PAGE")));
        mnuPopAddBelow->setText(LoadStrW(QStringLiteral("IDS_ADD_TO_THIS_PAGE_AND_BELOW")));
        mnuPopAddtoAllPages->setText(LoadStrW(QStringLiteral("IDS_ADD_TO_ALL_PAGES")));
        mnuPopRemove->setText(LoadStrW(QStringLiteral("IDS_REMOVE_FROM_THIS_PAGE")));
        mnuPopRemoveBelow->setText(LoadStrW(QStringLiteral("IDS_REMOVE_FROM_THIS_PAGE_AND_BELOW")));
        mnuPopRemoveAll->setText(LoadStrW(QStringLiteral("IDS_REMOVE_FROM_ALL_PAGES")));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainProps.LoadInternationalStrings exception: ") + What(e));
    }
}

bool TfrmMainProps::CurrentIsTopic() const
{
    // A topic is assumed as long as the left tab control does not exist; afterwards the page
    // counts as a topic while tsC is in front there, and as a popup otherwise.
    return !m_main.pcLeft || m_main.pcLeft->currentWidget() == m_main.tsC;
}

// The reference is to the data module's shared data set, so moving its cursor moves it for the
// rest of the program as well.
DataSet &TfrmMainProps::CurrentRow() const { return CurrentIsTopic() ? dm->qT : dm->dsP; }

void TfrmMainProps::LoadLocalPageProperties(bool isTopic, DataSet &row)
{
    try {
        m_general.LoadPageRow(isTopic, row);
        m_html.LoadPageRow(isTopic, row);
        m_winhelp.LoadPageRow(isTopic, row);
        // Keywords come last because LoadKeywords looks them up by the text in the General tab's
        // fldPPCS, which has to belong to the new page by then.
        if (pcProperties->currentWidget() == tsKeywords)
            LoadKeywords();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainProps.LoadLocalPageProperties exception: ") + What(e));
    }
}

void TfrmMainProps::LoadKeywords()
{
    try {
        // Set before the query, so a failed load is not repeated by FillPropertiesTabInFront until
        // the next page drops the flag.
        BO_PP_KEYWORDS_LOADED = true;
        DataSet &q = dm->qKTU;
        q.Close();
        q.SetCommandText(QStringLiteral("select * from KeysTopics where ContextString=:CS"));
        q.ParamByName(QStringLiteral("CS")).SetValue(m_general.fldPPCS->text());
        q.Open();
        // Emptying and refilling the grid would otherwise raise currentCellChanged, whose handler
        // moves qKTU while the loop below is walking it.
        gridKeywords->blockSignals(true);
        gridKeywords->setRowCount(0);
        for (q.First(); !q.Eof(); q.Next()) {
            const int r = gridKeywords->rowCount();
            gridKeywords->insertRow(r);
            gridKeywords->setItem(r, 0, new QTableWidgetItem(q.FieldByName(u"Keyword").AsString()));
        }
        // The loop leaves the data set at its end, and with signals blocked the grid cannot move
        // it. Record 1 and row 0 are therefore made current separately, which brings the two into
        // step again.
        q.First();
        if (gridKeywords->rowCount() > 0)
            gridKeywords->setCurrentCell(0, 0);
        gridKeywords->blockSignals(false);
    } catch (const std::exception &e) {
        // The failure path has to unblock as well, or the grid would stop moving qKTU for the rest
        // of the session.
        gridKeywords->blockSignals(false);
        LogMessage(QStringLiteral("TfrmMainProps.LoadKeywords exception: ") + What(e));
    }
}

void TfrmMainProps::pcPropertiesChange(int index)
{
    try {
        // The other tabs need nothing on a plain change: their loading is done by
        // pcPropertiesTabClick or FillPropertiesTabInFront.
        if (pcProperties->widget(index) == tsKeywords)
            LoadKeywords();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("pcPropertiesChange exception: ") + What(e));
    }
}

void TfrmMainProps::pcPropertiesTabClick(int index)
{
    try {
        const bool topic = CurrentIsTopic();
        // A click beside the tabs gives index -1; widget() then returns null and no branch
        // matches. A matching tab is reloaded whatever its loaded flag says.
        QWidget *page = pcProperties->widget(index);
        if (page == tsPPGeneral) {
            m_general.LoadLocalPageProperties(topic);
        } else if (page == tsPPHtml) {
            m_html.LoadLocalPageProperties(topic);
            // These four fields take over the palette of fldPPBackImage, so they show the same
            // enabled or disabled colour as that field.
            const QPalette pal = m_html.fldPPBackImage->palette();
            for (QWidget *w : {static_cast<QWidget *>(m_html.fldPPImage), static_cast<QWidget *>(m_html.fldPPWindow),
                               static_cast<QWidget *>(m_html.fldPPAlt), static_cast<QWidget *>(m_html.fldPPFrame)})
                w->setPalette(pal);
        } else if (page == tsWinHelp) {
            m_winhelp.LoadLocalPageProperties(topic);
            // The group's state decides the colour: white fields when it is enabled, the button
            // colour, which looks greyed, when it is not.
            const bool on = m_winhelp.grpContents->isEnabled();
            for (QWidget *w : m_winhelp.ColouredFields()) {
                QPalette pal = w->palette();
                pal.setColor(QPalette::Base, on ? QColor(Qt::white) : pal.color(QPalette::Button));
                w->setPalette(pal);
            }
        } else if (page == tsKeywords) {
            LoadKeywords();
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("frmMainProps.pcPropertiesTabClick exception: ") + What(e));
    }
}

// Between hold(true) and hold(false) requests to enable or disable the controls are only noted,
// and the last one is carried out at the release. Asking for false and then true while held thus
// gives a single pass with true. Holds do not nest: the first release ends the hold.
void TfrmMainProps::HoldPagePropertyControls(bool hold)
{
    if (hold == m_controlsHeld)
        return;
    // While the panel shows, each load writes the tabs' fields between its two requests and
    // reads their state: those loads keep the controls' every change.
    if (hold && m_main.pcRtf && m_main.pcRtf->currentWidget() == m_main.tsProperties)
        return;
    // Cleared before the call below, which would otherwise just note the request again. A hold
    // refused above leaves this false, so its matching release returns at the first test. The
    // exchange drops the noted request, and a later release without new requests changes nothing.
    m_controlsHeld = hold;
    if (!hold && std::exchange(m_controlsAsked, false))
        EnablePagePropertyControls(m_controlsEnabled);
}

void TfrmMainProps::EnablePagePropertyControls(bool enabled)
{
    if (m_controlsHeld) {
        m_controlsAsked = true;
        m_controlsEnabled = enabled;
        return;
    }
    try {
        for (QWidget *w : std::initializer_list<QWidget *>{m_html.grpPPBackColor, m_html.cobPPColor, m_html.grpPPBackImage,
                                                           m_html.fldPPBackImage, m_html.grpPPExternal,
                                                           m_html.fldPPExternalFile, m_html.RzGroupBox2,
                                                           m_html.pnlPPBackImage, m_html.pnlPPExternal,
                                                           m_html.grpContents, m_winhelp.grpContents,
                                                           m_winhelp.grpFootnotes})
            w->setEnabled(enabled);
        // Read back from the widget instead of taken from the argument: isEnabled() is also false
        // while a parent is disabled, and the colours have to match what is shown.
        const bool on = m_html.grpPPBackColor->isEnabled();
        QList<QWidget *> fields{m_html.fldPPImage, m_html.fldPPWindow, m_html.fldPPAlt, m_html.fldPPFrame};
        fields += m_winhelp.ColouredFields();
        for (QWidget *w : fields) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::Base, on ? QColor(Qt::white) : pal.color(QPalette::Button));
            w->setPalette(pal);
        }
    } catch (const std::exception &e) {
        // Only the fields' colours.
        LogErrorLine(QStringLiteral("TfrmMainProps.EnablePagePropertyControls"), What(e));
    }
}

void TfrmMainProps::ShowHeadingIsEditable(bool visible) { m_html.xbxHeadingIsEditable->setVisible(visible); }

void TfrmMainProps::AssignWindowNames()
{
    QStringList names;
    // The editor's list is copied when it exists, so that the tabs offer the same names in the
    // same order.
    if (auto *list = m_main.findChild<QComboBox *>(QStringLiteral("fldIndexWindow"))) {
        for (int i = 0; i < list->count(); ++i)
            names << list->itemText(i);
    } else {
        // Until the editor's window-name list exists: the same list from the Windows table.
        names << QString();
        DataSet w(&dm->db);
        w.SetCommandText(QStringLiteral("select Name from Windows"));
        w.Open();
        for (w.First(); !w.Eof(); w.Next())
            names << w.FieldByName(u"Name").AsString();
        w.Close();
    }
    // clear() also drops the combo's current choice, so a page's window name has to be loaded
    // again after this.
    for (QComboBox *c : {m_html.fldPPWindow, m_winhelp.fldPP32Window}) {
        c->clear();
        c->addItems(names);
    }
}

void TfrmMainProps::ShowTopicOnlyTabs(bool show)
{
    // General is brought forward before the Keywords tab is hidden, so that Qt does not pick the
    // next tab itself. General and Conditions stay visible for popups.
    if (!show && pcProperties->currentWidget() == tsKeywords)
        pcProperties->setCurrentWidget(tsPPGeneral);
    for (QWidget *w : {tsPPHtml, tsWinHelp, tsKeywords})
        pcProperties->setTabVisible(pcProperties->indexOf(w), show);
}

void TfrmMainProps::btnAddKeywordClick()
{
    try {
        // CreatePagePropertiesPanel supplies this function. The list is read again even if no
        // keyword was added.
        if (AddNewKeyword)
            AddNewKeyword();
        LoadKeywords();
    } catch (const std::exception &e) {
        // The keyword's own failures are told by AddNewKeyword; this is the list's reload.
        LogErrorLine(QStringLiteral("TfrmMainProps.btnAddKeywordClick"), What(e));
    }
}

// Removes the selected keyword from the current topic. If that was its last use in the project,
// the keyword's own record and its nodes in the index tree go too. The row after it is then
// selected.
void TfrmMainProps::btnDeleteKeywordClick()
{
    try {
        DataSet &q = dm->qKTU;
        const QString k = q.Active() && !q.IsEmpty() ? q.FieldByName(u"Keyword").AsString() : QString();
        if (k.isEmpty()) {
            MessageBox(LoadStrW(QStringLiteral("IDS_MSG_SELECT_ITEM_TO_DELETE")).replace(QStringLiteral("%s"), LoadStrW(QStringLiteral("IDS_KEYWORD"))),
                       LoadStrW(QStringLiteral("IDS_INFORMATION")), MB_OK | MB_ICONINFORMATION);
            return;
        }
        // The following keyword is read before anything is deleted. With A, B and C in the list,
        // deleting B remembers C. On the last row Next() stays on C and sets Eof, so deleting C
        // remembers nothing and the reload's choice of the first row stands.
        q.Next();
        QString next = q.Eof() && q.FieldByName(u"Keyword").AsString() == k ? QString() : q.FieldByName(u"Keyword").AsString();
        if (next == k)
            next.clear();
        const QString cs = dm->qT.FieldByName(u"ContextString").AsString();
        DataSet &g = dm->qGeneric2;
        g.Close();
        g.SetCommandText(QStringLiteral("select * from KeysTopics where Keyword=:X"));
        g.ParamByName(QStringLiteral("X")).SetValue(k);
        g.Open();
        // Counted over the whole project and before the deletion: 1 means that no other page uses
        // the keyword, while 3 leaves its record and index entry in place.
        const int n = g.RecordCount();
        // The loop header has no step because Delete() already brings up the following row; a
        // Next() after it would skip that one.
        for (g.First(); !g.Eof();) {
            if (g.FieldByName(u"ContextString").AsString() == cs)
                g.Delete();
            else
                g.Next();
        }
        g.Close();
        if (n == 1) {
            DataSet &keys = dm->dsK;
            if (!keys.Active())
                keys.Open();
            // Stays -1 when the keyword has no record of its own; the index tree is then left
            // alone. The ID is read before Delete() because the tree nodes are matched by it.
            int keyId = -1;
            for (keys.First(); !keys.Eof(); keys.Next())
                if (keys.FieldByName(u"Keyword").AsString() == k) {
                    keyId = keys.FieldByName(u"ID").AsInteger();
                    keys.Delete();
                    break;
                }
            if (keyId >= 0 && m_main.vtI) {
                VirtualTree *t = m_main.vtI;
                // The walk goes on after a match, since more than one node can carry the same
                // TableID.
                for (VirtualNode *node = t->GetFirst(); node;) {
                    auto *rec = t->GetNodeData<TPageNodeData>(node);
                    if (rec && rec->TableID == keyId) {
                        // The node to select is chosen while the doomed one still has its
                        // siblings: the next, or else the previous. With neither, the first node
                        // of the tree is taken after the deletion.
                        VirtualNode *sel = t->GetNextSibling(node);
                        if (!sel)
                            sel = t->GetPreviousSibling(node);
                        // Deleting a node takes its children along, so the place to continue must
                        // lie beyond them. For K with children K1 and K2 followed by L, the loop
                        // passes K1 and K2 and stops at L. It has to run before DeleteNode, while
                        // node is still valid.
                        VirtualNode *after = t->GetNext(node);
                        while (after && t->HasAsParent(after, node))
                            after = t->GetNext(after);
                        t->DeleteNode(node);
                        LogMessage(QStringLiteral("vtI entry deleted"));
                        if (!sel)
                            sel = t->GetFirst();
                        if (sel) {
                            t->SetFocusedNode(sel);
                            t->SetSelected(sel, true);
                        }
                        node = after;
                    } else {
                        node = t->GetNext(node);
                    }
                }
            }
        }
        LoadKeywords();
        // LoadKeywords has put the selection on the first row, so the remembered keyword is
        // searched for by its text and made current in both the grid and the data set.
        if (!next.isEmpty())
            for (int r = 0; r < gridKeywords->rowCount(); ++r)
                if (gridKeywords->item(r, 0)->text() == next) {
                    gridKeywords->setCurrentCell(r, 0);
                    q.SetRecNo(r + 1);
                    break;
                }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnDeleteKeywordClick exception: ") + What(e));
    }
}

namespace {
// The conditions dialogs' project-wide actions, carried out by the panel.
class TConditionsPanelLink : public IConditionsPanel {
public:
    void AddConditionToAllPages(const QString &condition) override
    {
        // This object lives as long as the program, longer than the panel, so calls made without a
        // main window do nothing.
        if (frmMainProps)
            frmMainProps->AddConditionToAllPages(condition);
    }
    void RemoveConditionFromAllPages(const QString &condition) override
    {
        if (frmMainProps)
            frmMainProps->RemoveConditionFromAllPages(condition);
    }
    void btnRefreshClick() override
    {
        if (frmMainProps)
            frmMainProps->RefreshAllPages();
    }
};
// A static object, registered by address in CreatePagePropertiesPanel; whoever receives the
// pointer must not delete it.
TConditionsPanelLink conditionsPanelLink;
} // namespace

// Loads the current page into the front tab if that has not been done yet. Without a panel, an
// open project or a current row it returns and leaves the flags down, so a later call can still do
// the work.
void FillPropertiesTabInFront()
{
    if (!frmMainProps || !dm || !dm->db.Connected())
        return;
    const bool topic = frmMainProps->CurrentIsTopic();
    DataSet &row = frmMainProps->CurrentRow();
    if (!row.Active() || row.IsEmpty())
        return;
    // Each tab is filled once per page: its flag drops when another page is loaded.
    QWidget *active = frmMainProps->pcProperties->currentWidget();
    if (active == frmMainProps->tsKeywords) {
        if (!BO_PP_KEYWORDS_LOADED)
            frmMainProps->LoadKeywords();
    } else if (active == frmMainProps->tsPPHtml) {
        if (!BO_PP_HTMLHELP_LOADED)
            frmMainPropsHtmlHelp->LoadLocalPageProperties(topic);
    } else if (active == frmMainProps->tsWinHelp) {
        // The tab pointers need no test of their own: they are set and cleared together with
        // frmMainProps.
        if (!BO_PP_WINHELP_LOADED)
            frmMainPropsWinHelp->LoadLocalPageProperties(topic);
    } else if (!BO_PP_GENERAL_LOADED) {
        // This last branch serves the General tab and the Conditions tab alike. The host's loader
        // hands the row to the three tab panels first, then the General panel runs its own loader.
        frmMainProps->LoadLocalPageProperties(topic, row);
        frmMainPropsGeneral->LoadLocalPageProperties(topic);
    }
}

void CreatePagePropertiesPanel(TfrmMain &main)
{
    // The order matters: the host's constructor docks the contents of the other three. The main
    // window is the parent of all four and deletes them.
    frmMainPropsGeneral = new TfrmMainPropsGeneral(main, &main);
    frmMainPropsHtmlHelp = new TfrmMainPropsHtmlHelp(main, &main);
    frmMainPropsWinHelp = new TfrmMainPropsWinHelp(main, &main);
    frmMainProps = new TfrmMainProps(main, *frmMainPropsGeneral, *frmMainPropsHtmlHelp, *frmMainPropsWinHelp, &main);
    // What the user sees has been moved out of the three tab forms, and the host's content moves
    // out below. The empty shells are children of the main window and would otherwise appear along
    // with it.
    for (QWidget *w : std::initializer_list<QWidget *>{frmMainPropsGeneral, frmMainPropsHtmlHelp, frmMainPropsWinHelp, frmMainProps})
        w->hide();
    if (main.pnlHTPropsParent) {
        // setParent takes the panel out of the hidden host and hides it, so it must be shown again
        // once it is in place.
        frmMainProps->pnlHTProps->setParent(main.pnlHTPropsParent);
        if (QLayout *l = main.pnlHTPropsParent->layout())
            l->addWidget(frmMainProps->pnlHTProps);
        frmMainProps->pnlHTProps->show();
    }
    // The main window becomes the owner of the link. The link keeps plain references to the
    // panels, which are valid as long as the main window's children are.
    main.SetPagePropsPanel(std::make_unique<TMainPropsPanelLink>(main, *frmMainProps, *frmMainPropsGeneral));
    frmMainProps->AddNewKeyword = [&main] { main.AddNewKeyword(); };
    SetConditionsPanel(&conditionsPanelLink);
    // The theme manager saves everything after its themes folder changed.
    FlyoverSeams().SaveAll = [&main] { main.btnSaveProjectClick(); };
    // The panels are children of the main window and already gone when this signal comes, so the
    // handler drops pointers and calls nothing through them. It captures nothing for the same
    // reason. The conditions panel is unregistered just if it is still this one, which spares
    // another registered in the meantime.
    QObject::connect(&main, &QObject::destroyed, [] {
        if (ConditionsPanel() == &conditionsPanelLink)
            SetConditionsPanel(nullptr);
        FlyoverSeams().SaveAll = nullptr;
        frmMainProps = nullptr;
        frmMainPropsGeneral = nullptr;
        frmMainPropsHtmlHelp = nullptr;
        frmMainPropsWinHelp = nullptr;
    });
}

} // namespace qv
