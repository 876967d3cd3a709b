// Translation status and counters: the three status buttons of the translated page, the
// automatic part-translated status of a page the translator starts typing in, and the Status
// tab's counts and section icons.

#include "mainwindow/qv_Main.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "translation/qv_TrPages.h"
#include "translation/qv_TrStatus.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace qv {

namespace {


// Keeps the status of a page, 0 to 2 for red, amber and green, in step between its data row, the
// counters, the page lists, the buttons and the icons. ConnectTrStatus builds the Status tab and
// wires the buttons; a click goes to TrStatusClick, which posts the counters and the row, marks
// the lists and then has UpdateTrStatusIcons redraw from the new counts. Typing arrives through
// TTrKeyFilter and rvTrScrollKeyPress, where BO_TR_PAGE_STARTED lets only the first character
// change the status. Section icon numbers are kept in TrSectionIcons, from which the icon for the
// whole translation is partly worked out.
bool TrStatusEditing(const DataSet &ds) { return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert; }

// The position in this list is the status number, so the order has to match the letters R, A, G
// and the routine names used further down.
const char *const kStatusButtons[] = {"btnTrStatusRed", "btnTrStatusAmber", "btnTrStatusGreen"};

// A typed character in a translation editor.
class TTrKeyFilter : public QObject {
public:
    TTrKeyFilter(QObject *parent, std::function<void()> typed) : QObject(parent), m_typed(std::move(typed)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent *>(event)->text();
            // Arrow keys give no text, and Backspace, Enter or Ctrl+C give control characters, so
            // none of them counts as typing; a space does.
            if (!text.isEmpty() && text.at(0).isPrint())
                m_typed();
        }
        // False lets the key travel on to the editor; true would swallow the character.
        return false;
    }

private:
    std::function<void()> m_typed;
};

// A closed dataset or a missing field counts as 0, so the labels can be filled before there is any
// status data.
int Counter(DataSet &status, const QString &field)
{
    Field *f = status.Active() ? status.FindField(field) : nullptr;
    return f ? f->AsInteger() : 0;
}

} // namespace

void TfrmMain::ConnectTrStatus()
{
    for (int n = 0; n < 3; ++n)
        if (auto *b = qobject_cast<QToolButton *>(Control(QLatin1String(kStatusButtons[n])))) {
            b->setProperty("Pressed", false);
            // The index is captured by value, so each button keeps sending its own status after
            // the loop has ended.
            connect(b, &QToolButton::clicked, this, [this, n] { TrStatusClick(n); });
        }
    PressTrStatusButton(0);
    // Red keeps its pressed look but loses the flag, so TrStatusButtonPressed answers -1 until a
    // status is really pressed.
    if (auto *b = qobject_cast<QToolButton *>(Control(QLatin1String(kStatusButtons[0]))))
        b->setProperty("Pressed", false);

    // The Status tab: per section its group label, counts and section icon.
    auto *holder = qobject_cast<QWidget *>(Control(QStringLiteral("pnlTrStatus")));
    // A widget holds one layout at a time, so the old one has to go before the grid is installed.
    // Deleting it leaves the widgets it arranged alive.
    delete holder->layout();
    auto *grid = new QGridLayout(holder);
    grid->setHorizontalSpacing(12);
    // Nineteen rows and the options below them: at the style's spacing the tab was taller
    // than a screen of 768 pixels leaves the window.
    grid->setVerticalSpacing(2);
    int row = 0;
    // Reuses a control that already has this name, otherwise makes a label showing 0 and registers
    // it under the name by which UpdateTrStatusIcons looks it up.
    const auto label = [&](const QString &name, int r, int c) {
        auto *w = qobject_cast<QWidget *>(Control(name));
        if (!w) {
            auto *l = new QLabel(QStringLiteral("0"), holder);
            Register(l, name);
            w = l;
        }
        w->setParent(holder);
        grid->addWidget(w, r, c);
        // Qt hides a widget when its parent changes, so a reused control would stay invisible
        // without this.
        w->show();
    };
    const auto icon = [&](const QString &name, int r, int c) {
        auto *l = new QLabel(holder);
        Register(l, name);
        l->setFixedSize(16, 16);
        grid->addWidget(l, r, c);
        TrSectionIcons.insert(name, 0);
    };
    // One row each: the group in column 0, three counts in columns 1 to 3 and the icon in column
    // 4. The count names get the status number added, so labTrStatusT becomes labTrStatusT0 to
    // labTrStatusT2.
    const struct {
        const char *group;
        const char *counts;
        const char *button;
    } counted[] = {{"labGrpTopics", "labTrStatusT", "btnTrStatusT"},
                   {"labGrpPopups", "labTrStatusP", "btnTrStatusP"},
                   {"labGrpIndex", "labTrStatusK", "btnTrStatusK"},
                   {"labGrpVariables", "labTrStatusV", "btnTrStatusV"},
                   {"labGrpStrings", "labTrStatusStrings", "btnTrStatusStrings"}};
    for (const auto &c : counted) {
        label(QLatin1String(c.group), row, 0);
        for (int k = 0; k < 3; ++k)
            label(QLatin1String(c.counts) + QString::number(k), row, 1 + k);
        icon(QLatin1String(c.button), row, 4);
        ++row;
    }
    // These groups have no counts of their own: the heading row carries the group's icon in column
    // 4, and each part follows on a row below with its label in column 1 and icon in column 2.
    const struct {
        const char *group;
        const char *button;
        std::vector<std::pair<const char *, const char *>> parts;
    } sections[] = {
        {"labGrpWebsite", "btnTrStatusWeb", {{"labTrStatusWebMisc", "btnTrStatusWebMisc"}, {"labTrStatusWebTop", "btnTrStatusWebTop"}}},
        {"labGrpDoc",
         "btnTrStatusDoc",
         {{"labDocTitlesAndFonts", "btnTrStatusDocMisc"},
          {"labDocHeaderFooter", "btnTrStatusDocHF"},
          {"labTrStatusDocFrontCover", "btnTrStatusDocFrontCover"},
          {"labForeword", "btnTrStatusDocForeword"},
          {"labTrStatusDocAppendix", "btnTrStatusDocAppendix"},
          {"labTrStatusDocBackCover", "btnTrStatusDocBackCover"},
          {"labTrStatusDocPDF", "btnTrStatusDocPDF"}}},
        {"labGrpGeneral", "btnTrStatusG", {{"labGenTitles", "btnTrStatusGTitles"}, {"labGenWindows", "btnTrStatusGWindows"}}},
    };
    for (const auto &s : sections) {
        label(QLatin1String(s.group), row, 0);
        icon(QLatin1String(s.button), row, 4);
        ++row;
        for (const auto &[lab, btn] : s.parts) {
            label(QLatin1String(lab), row, 1);
            icon(QLatin1String(btn), row, 2);
            // The windows part is also counted, and its three numbers go into columns 3 to 5
            // because its icon already takes column 2.
            if (QLatin1String(btn) == QLatin1String("btnTrStatusGWindows"))
                for (int k = 0; k < 3; ++k)
                    label(QStringLiteral("labTrStatusW") + QString::number(k), row, 3 + k);
            ++row;
        }
    }
    // Column 6 is empty and takes the spare width, which keeps the columns before it together at
    // the left.
    grid->setColumnStretch(6, 1);
    // So far the icon numbers are only stored; this pass puts the pictures on the labels.
    for (auto it = TrSectionIcons.cbegin(); it != TrSectionIcons.cend(); ++it)
        SetTrSectionIcon(it.key(), 0);
}

void TfrmMain::ConnectTrEditorKeys()
{
    // The editor is the parent of its filter, so the filter is deleted along with it.
    for (RichViewEdit *ed : {rvTrNonscroll, rvTrScroll})
        ed->installEventFilter(new TTrKeyFilter(ed, [this] { rvTrScrollKeyPress(); }));
}

// Raises the other two buttons as it presses one. A number outside 0 to 2 changes nothing, so the
// earlier button stays pressed. With status 1 the buttons take pictures 0, 6 and 2.
void TfrmMain::PressTrStatusButton(int status)
{
    if (status < 0 || status > 2)
        return;
    for (int n = 0; n < 3; ++n)
        if (auto *b = qobject_cast<QToolButton *>(Control(QLatin1String(kStatusButtons[n])))) {
            const bool pressed = n == status;
            b->setProperty("Pressed", pressed);
            // Up: a pale ball, transparent; pressed: the full colour, opaque.
            b->setAutoRaise(!pressed);
            if (imgTrUp.size() > 7)
                b->setIcon(imgTrUp.value(pressed ? n + 5 : n));
            b->setStyleSheet(pressed ? QStringLiteral("QToolButton { border: 1px solid #808080; background: #e8e8e8; }")
                                     : QString());
        }
}

// Gives the first button whose Pressed flag is set, or -1 when none is.
int TfrmMain::TrStatusButtonPressed() const
{
    for (int n = 0; n < 3; ++n)
        if (auto *b = qobject_cast<QToolButton *>(Control(QLatin1String(kStatusButtons[n]))); b && b->property("Pressed").toBool())
            return n;
    return -1;
}

int TfrmMain::TrSectionIcon(const QString &button) const { return TrSectionIcons.value(button, 0); }

void TfrmMain::SetTrSectionIcon(const QString &button, int icon)
{
    // Stored even if no label has this name, so TrSectionIcon can still answer for it.
    TrSectionIcons.insert(button, icon);
    if (auto *l = qobject_cast<QLabel *>(Control(button)))
        l->setPixmap(imgTr.value(icon).pixmap(16, 16));
}

// The status must be 0 to 2, since it indexes the letter and routine tables directly.
void TfrmMain::TrStatusClick(int status)
{
    static const char *const routine[] = {"btnTrStatusRedClick", "btnTrStatusAmberClick", "btnTrStatusGreenClick"};
    // While this flag is set, rvTrScrollKeyPress does nothing, so typing in a page just marked
    // green does not turn it back to amber.
    if (status == 1 || status == 2)
        BO_TR_PAGE_STARTED = true;
    try {
        if (!dm)
            return;
        const bool topics = pcTrContents->currentWidget() == tsTrContents;
        // The row changed below is the dataset's current one, so there must be a focused node and
        // the dataset must have been brought to its entry; otherwise no status is written.
        if (topics ? !vtTrT->FocusedNode() || !SynchTrTopicsWithCurrentTrContentsEntry()
                   : !vtTrP->FocusedNode() || !SynchTrPopupsWithCurrentTrPopupsEntry())
            return;
        DataSet &row = topics ? dm->dsTrT : dm->dsTrP;
        // Checked before the counters are touched, so a refused click leaves both counts and row
        // as they were.
        if (row.FieldByName(u"ReferencedProject").AsInteger() >= 1) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_THIS_PAGE_IS_REFERENCED_EDIT_FROM_PROPERTIES"),
                           QString(), MB_OK | MB_ICONWARNING);
            return;
        }
        static const char *const letters[] = {"R", "A", "G"};
        const QString area = topics ? QStringLiteral("Topics") : QStringLiteral("Popups");
        DataSet &counters = dm->dsTrStatus;
        if (counters.Active() && !counters.IsEmpty()) {
            if (!TrStatusEditing(counters))
                counters.Edit();
            // Read before the row is overwritten. Going from red to green with TopicsR 5 and
            // TopicsG 3 gives 4 and 4; clicking the same status again takes one off and puts it
            // back. An old status of 3 is not subtracted, so only the new count rises.
            const int old = row.FieldByName(u"StatusIndex").AsInteger();
            // Only the three plain statuses are counted.
            if (old >= 0 && old <= 2) {
                Field &down = counters.FieldByName(area + QLatin1String(letters[old]));
                down.SetAsInteger(down.AsInteger() - 1);
            }
            Field &up = counters.FieldByName(area + QLatin1String(letters[status]));
            up.SetAsInteger(up.AsInteger() + 1);
            counters.Post();
        }
        if (!TrStatusEditing(row))
            row.Edit();
        row.FieldByName(u"StatusIndex").SetAsInteger(status);
        row.Post();
        const int id = row.FieldByName(u"ID").AsInteger();
        // A null node is accepted, because the page need not be found in the list being marked.
        const auto mark = [status](VirtualTree *list, PVirtualNode n) {
            if (TPageNodeData *rec = n ? list->GetNodeData<TPageNodeData>(n) : nullptr) {
                list->BeginUpdate();
                rec->ImageIndex = status;
                list->EndUpdate();
                list->InvalidateNode(n);
            }
        };
        if (topics) {
            // The list on the visible tab is marked at its focused node. The other may have its
            // focus elsewhere, so there the page is looked up by ID.
            const bool nav = pcTrC->currentWidget() == tsTrNav;
            VirtualTree *first = nav ? vtTrT : vtTrC, *second = nav ? vtTrC : vtTrT;
            mark(first, first->FocusedNode());
            if (first->FocusedNode())
                first->ScrollIntoView(first->FocusedNode());
            mark(second, GetNodeWithID(second, id));
        } else {
            mark(vtTrP, vtTrP->FocusedNode());
        }
        // Back at red, the next typed character may move the page to amber again.
        if (status == 0)
            BO_TR_PAGE_STARTED = false;
        PressTrStatusButton(status);
        // Comes after both posts, because it reads the counts afresh from the dataset.
        UpdateTrStatusIcons();
    } catch (const std::exception &e) {
        LogMessage(QLatin1String(routine[status]) + QStringLiteral(" exception: ") + What(e));
    }
}

void TfrmMain::rvTrScrollKeyPress()
{
    try {
        if (!BO_TR_PAGE_STARTED) {
            // Set before the call, so that an exception in it does not bring the same attempt back
            // with every further character.
            BO_TR_PAGE_STARTED = true;
            btnTrStatusAmberClick();
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvTrScrollKeyPress exception: ") + What(e));
        WriteLogLine(QStringLiteral("* Exception: ") + What(e), 3);
    }
}

void TfrmMain::UpdateTrStatusIcons()
{
    if (fldTrLanguage.isEmpty() || !dm)
        return;
    try {
        // The pages refresh first, because what they store through SetTrSectionIcon is read back
        // below for the documentation and general parts of the whole.
        TrPages().UpdateStatuss(QStringLiteral("TfrmMainTrDoc"));
        TrPages().UpdateStatuss(QStringLiteral("TfrmMainTrGeneral"));
        DataSet &st = dm->dsTrStatus;
        SetTrSectionIcon(QStringLiteral("btnTrStatusGTitles"), Counter(st, QStringLiteral("GeneralTitles")));
        // Reads three counters by prefix and letter, so Topics gives TopicsR, TopicsA and TopicsG,
        // shows them in the labels numbered 0 to 2 and returns the icon they lead to. A null
        // button or tab leaves out that picture.
        const auto counts = [&](const char *labels, const char *prefix, const char *button, QWidget *tab, QTabWidget *tabs) {
            int v[3];
            static const char *const letters[] = {"R", "A", "G"};
            for (int k = 0; k < 3; ++k) {
                v[k] = Counter(st, QLatin1String(prefix) + QLatin1String(letters[k]));
                if (auto *l = qobject_cast<QLabel *>(Control(QLatin1String(labels) + QString::number(k))))
                    l->setText(QString::number(v[k]));
            }
            // The qualifier is needed: inside the class, the plain name finds the member that
            // looks up a stored icon, not the function that works one out from counts.
            const int icon = qv::TrSectionIcon(v[0], v[1], v[2]);
            if (button)
                SetTrSectionIcon(QLatin1String(button), icon);
            if (tab && tabs)
                tabs->setTabIcon(tabs->indexOf(tab), imgTr.value(icon));
            return icon;
        };
        // Only the labels matter here, so no button or tab is given and the result is dropped.
        counts("labTrStatusW", "W", nullptr, nullptr, nullptr);
        const int topicsIcon = counts("labTrStatusT", "Topics", "btnTrStatusT", tsTrContents, pcTrContents);
        const int popupsIcon = counts("labTrStatusP", "Popups", "btnTrStatusP", tsTrPopups, pcTrContents);
        // All counted popups together: 2 red, 1 amber and 4 green make 7.
        const int popupCount = Counter(st, QStringLiteral("PopupsR")) + Counter(st, QStringLiteral("PopupsA")) +
                               Counter(st, QStringLiteral("PopupsG"));
        const int helpText = TrHelpTextIcon(topicsIcon, popupsIcon, popupCount);
        pcTranslations->setTabIcon(pcTranslations->indexOf(tsTrHelpText), imgTr.value(helpText));
        // Has to run before the website icon is read back for the whole translation.
        TrPages().UpdateStatuss(QStringLiteral("TfrmMainTrWeb"));
        TTrWholeIcons whole;
        whole.Topics = topicsIcon;
        whole.Popups = popupsIcon;
        whole.HelpText = helpText;
        whole.Variables = counts("labTrStatusV", "V", "btnTrStatusV", tsTrV, pcTranslations);
        whole.Index = counts("labTrStatusK", "Index", "btnTrStatusK", tsTrIndex, pcTranslations);
        whole.Strings = counts("labTrStatusStrings", "Strings", "btnTrStatusStrings", tsTrStrings, pcTranslations);
        whole.Website = TrSectionIcon(QStringLiteral("btnTrStatusWeb"));
        whole.Documentation = TrSectionIcon(QStringLiteral("btnTrStatusDoc"));
        whole.General = TrSectionIcon(QStringLiteral("btnTrStatusG"));
        // A check box that does not exist counts as ticked, so its section is still included.
        const auto on = [this](const char *box) {
            auto *b = qobject_cast<QCheckBox *>(Control(QLatin1String(box)));
            return !b || b->isChecked();
        };
        whole.VariablesOn = on("xbxTrEnableV");
        whole.StringsOn = on("xbxTrEnableS");
        whole.WebsiteOn = on("xbxTrEnableW");
        whole.DocumentationOn = on("xbxTrEnableD");
        pcTranslations->setTabIcon(pcTranslations->indexOf(tsTrStatus), imgTr.value(TrWholeTranslationIcon(whole)));
        // Keeps the number beside the picture, since a QIcon cannot be asked which status it
        // stands for.
        pcTranslations->setProperty("StatusIcon", TrWholeTranslationIcon(whole));
    } catch (const std::exception &e) {
        // Only the tab's icon.
        LogErrorLine(QStringLiteral("TfrmMain.UpdateTrStatusIcons"), What(e));
    }
}

} // namespace qv
