/*
 * Builds the WinHelp tab in code, fills it from the current page and writes edits straight back,
 * with no separate apply step. Contents-file and footnote values travel through m_main.Props as
 * numbered page properties, while the two browse fields go to the topic's own row in dm->qT. Both
 * loaders run the shared Load with m_loading raised, and the handlers for typed text and for the
 * window list return at once while it is up. The page must already be current in Props and in
 * dm->qT when a loader runs. Exceptions from loading, the file dialog and browse storage end in
 * the log.
 */
#include "mainwindow/settings/qv_MainPropsWinHelp.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "pages/qv_PageNodeData.h"
#include "platform/forms/FileDialogs.h"
#include "platform/system/Exception.h"
#include "platform/tree/VirtualTree.h"
#include "mainwindow/settings/qv_MainProps.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

QString PropsWinHelpText(const char *key) { return LoadStrW(QLatin1String(key)); }

// The parent owns the new widget, so nothing here deletes it. The object name repeats the member's
// name, which lets findChild reach the widget.
template <class T> T *PropsWinHelpNamed(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Changes only the background of the text area. QColor::fromRgb ignores the alpha byte, so
// 0xFFFFFF without one still gives an opaque white.
void PropsWinHelpPaint(QWidget *w, bool enabled)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, QColor::fromRgb(enabled ? 0xFFFFFF : 0xDDDDDD));
    w->setPalette(pal);
}

// Appends a caption and a field to the group's grid and hands the caption back through the
// reference. An empty QGridLayout already counts one row, so rowCount() gives 1 at the first call:
// in grpContents the help file, window and macro land on rows 1, 2 and 3.
template <class T> T *Row(QGroupBox *g, QLabel *&label, const char *labelName, const char *name, QToolButton *button = nullptr)
{
    // The cast is unchecked, so g has to come from WinHelpGroup, which installs a QGridLayout.
    auto *grid = static_cast<QGridLayout *>(g->layout());
    const int r = grid->rowCount();
    label = PropsWinHelpNamed<QLabel>(g, labelName);
    auto *w = PropsWinHelpNamed<T>(g, name);
    grid->addWidget(label, r, 0);
    grid->addWidget(w, r, 1);
    if (button)
        grid->addWidget(button, r, 2);
    return w;
}

QGroupBox *WinHelpGroup(QWidget *parent, const char *name)
{
    auto *g = PropsWinHelpNamed<QGroupBox>(parent, name);
    auto *grid = new QGridLayout(g);
    // Column 1 takes the spare width, so the fields grow with the panel and the captions keep
    // their size.
    grid->setColumnStretch(1, 1);
    return g;
}

} // namespace

// Creates the widgets, connects them and loads the captions last, since LoadInternationalStrings
// writes to labels that must exist by then.
TfrmMainPropsWinHelp::TfrmMainPropsWinHelp(TfrmMain &main, QWidget *parent) : QWidget(parent), m_main(main)
{
    setObjectName(QStringLiteral("frmMainPropsWinHelp"));
    pnlWinHelp = PropsWinHelpNamed<QWidget>(this, "pnlWinHelp");
    auto *lay = new QVBoxLayout(pnlWinHelp);
    grpContents = WinHelpGroup(pnlWinHelp, "grpContents");
    // Made before its row, because Row places the finished button beside the field.
    btnPP32HelpFile = PropsWinHelpNamed<QToolButton>(grpContents, "btnPP32HelpFile");
    btnPP32HelpFile->setText(QStringLiteral("..."));
    fldPP32HelpFile = Row<QLineEdit>(grpContents, labHelpFile, "labHelpFile", "fldPP32HelpFile", btnPP32HelpFile);
    // The path comes from the file dialog, so the author can't type into this field.
    fldPP32HelpFile->setReadOnly(true);
    fldPP32Window = Row<QComboBox>(grpContents, labWindow, "labWindow", "fldPP32Window");
    fldPP32Window->setEditable(false);
    fldPP32Window->setMaxVisibleItems(4);
    fldPP32Macro = Row<QLineEdit>(grpContents, labMacro, "labMacro", "fldPP32Macro");
    lay->addWidget(grpContents);
    grpFootnotes = WinHelpGroup(pnlWinHelp, "grpFootnotes");
    fldPPBrowseName = Row<QLineEdit>(grpFootnotes, labBrowseName, "labBrowseName", "fldPPBrowseName");
    fldPPBrowseID = Row<QLineEdit>(grpFootnotes, labBrowseID, "labBrowseID", "fldPPBrowseID");
    fldPPAFootnote = Row<QLineEdit>(grpFootnotes, labAFootnote, "labAFootnote", "fldPPAFootnote");
    fldPPBFootnote = Row<QLineEdit>(grpFootnotes, labBFootnote, "labBFootnote", "fldPPBFootnote");
    fldPPTopicMacro = Row<QLineEdit>(grpFootnotes, labTopicMacro, "labTopicMacro", "fldPPTopicMacro");
    // The custom footnote's character and its text share a row.
    auto *footGrid = static_cast<QGridLayout *>(grpFootnotes->layout());
    // Read after the five Row calls above, so it is 6 and the custom footnote follows the topic
    // macro.
    const int customRow = footGrid->rowCount();
    labCustom = PropsWinHelpNamed<QLabel>(grpFootnotes, "labCustom");
    auto *custom = new QWidget(grpFootnotes);
    auto *customLay = new QHBoxLayout(custom);
    customLay->setContentsMargins(0, 0, 0, 0);
    fldPPCustomChar = PropsWinHelpNamed<QLineEdit>(custom, "fldPPCustomChar");
    fldPPCustomChar->setFixedWidth(40);
    fldPPCustomText = PropsWinHelpNamed<QLineEdit>(custom, "fldPPCustomText");
    customLay->addWidget(fldPPCustomChar);
    customLay->addWidget(fldPPCustomText, 1);
    footGrid->addWidget(labCustom, customRow, 0);
    footGrid->addWidget(custom, customRow, 1);
    lay->addWidget(grpFootnotes);
    lay->addStretch(1);

    // The author's typing only (textEdited, activated): the loaders fill the same fields.
    const auto text = [this](QLineEdit *e, void (TfrmMainPropsWinHelp::*handler)()) {
        // The connected lambda holds its own copy of handler, so the connection keeps working
        // after the local helper is gone.
        connect(e, &QLineEdit::textEdited, this, [this, handler] { (this->*handler)(); });
    };
    text(fldPPAFootnote, &TfrmMainPropsWinHelp::fldPPAFootnoteChange);
    text(fldPPBFootnote, &TfrmMainPropsWinHelp::fldPPBFootnoteChange);
    text(fldPPTopicMacro, &TfrmMainPropsWinHelp::fldPPTopicMacroChange);
    text(fldPPCustomChar, &TfrmMainPropsWinHelp::fldPPCustomCharChange);
    text(fldPPCustomText, &TfrmMainPropsWinHelp::fldPPCustomTextChange);
    text(fldPP32Macro, &TfrmMainPropsWinHelp::fldPP32MacroChange);
    text(fldPPBrowseName, &TfrmMainPropsWinHelp::fldPPBrowseNameChange);
    text(fldPPBrowseID, &TfrmMainPropsWinHelp::fldPPBrowseIDChange);
    // activated also fires when the author picks the entry that is already current; the same value
    // is then stored again.
    connect(fldPP32Window, &QComboBox::activated, this, [this](int i) { fldPP32WindowChange(i); });
    connect(btnPP32HelpFile, &QToolButton::clicked, this, [this] { fldPP32HelpFileButtonClick(); });
    // A failure to load the captions is logged, and the panel still comes into being with its
    // fields.
    try {
        LoadInternationalStrings();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainPropsWinHelp.FormCreate exception: ") + What(e));
    }
}

// Mixes line edits with the combo box, hence the QWidget pointers. Load paints the first five
// itself; the five footnote fields get no colour in this class.
QList<QWidget *> TfrmMainPropsWinHelp::ColouredFields() const
{
    return {fldPP32HelpFile, fldPP32Window, fldPP32Macro, fldPPBrowseName, fldPPBrowseID,
            fldPPAFootnote,  fldPPBFootnote, fldPPTopicMacro, fldPPCustomChar, fldPPCustomText};
}

// Replaces the texts outright, so it can run again after a change of language without colons
// piling up. The A and B captions share one string: if IDS_FOOTNOTE reads "Footnote", they become
// "A Footnote:" and "B Footnote:".
void TfrmMainPropsWinHelp::LoadInternationalStrings()
{
    try {
        const QString colon = QStringLiteral(":");
        grpContents->setTitle(PropsWinHelpText("IDS_CONTENTS"));
        labHelpFile->setText(PropsWinHelpText("IDS_HELP_FILE") + colon);
        labWindow->setText(PropsWinHelpText("IDS_WINDOW") + colon);
        labMacro->setText(PropsWinHelpText("IDS_MACRO") + colon);
        grpFootnotes->setTitle(PropsWinHelpText("IDS_FOOTNOTES"));
        labBrowseName->setText(PropsWinHelpText("IDS_BROWSE_NAME") + colon);
        labBrowseID->setText(PropsWinHelpText("IDS_BROWSE_ID") + colon);
        labAFootnote->setText(QStringLiteral("A ") + PropsWinHelpText("IDS_FOOTNOTE") + colon);
        labBFootnote->setText(QStringLiteral("B ") + PropsWinHelpText("IDS_FOOTNOTE") + colon);
        labTopicMacro->setText(PropsWinHelpText("IDS_TOPIC_MACRO") + colon);
        labCustom->setText(PropsWinHelpText("IDS_CUSTOM_FOOTNOTE") + colon);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainPropsWinHelp.LoadInternationalStrings exception: ") + What(e));
    }
}

// The comparison respects case: " Yes " counts as damaged, while "yes" and "Yes()" do not.
bool TfrmMainPropsWinHelp::IsDamaged(const QString &macro) { return macro.trimmed() == QLatin1String("Yes"); }

// Fills the tab for both loaders. A topic gets its fields enabled and read from Props and dm->qT;
// a popup gets the contents and browse fields emptied and greyed. The deferred flag decides
// nothing but whether damage is logged.
void TfrmMainPropsWinHelp::Load(bool isTopic, bool deferred)
{
    auto &props = m_main.Props;
    bool damaged = false;
    if (isTopic) {
        fldPP32HelpFile->setEnabled(true);
        fldPP32HelpFile->setText(props.GetPageProperty(gp::JumpHelpFile));
        PropsWinHelpPaint(fldPP32HelpFile, true);
        fldPP32Window->setEnabled(true);
        // Cleared first, so a stored window that is missing from the list shows as no choice
        // instead of the previous page's window.
        fldPP32Window->setCurrentIndex(-1);
        const QString window = props.GetPageProperty(gp::JumpWindow);
        for (int i = 0; i < fldPP32Window->count(); ++i)
            if (fldPP32Window->itemText(i) == window) {
                fldPP32Window->setCurrentIndex(i);
                break;
            }
        PropsWinHelpPaint(fldPP32Window, true);
        fldPP32Macro->setEnabled(true);
        fldPP32Macro->setText(props.GetPageProperty(gp::JumpMacro));
        // Tested for topics alone; for a popup the macro isn't read and damaged stays false.
        damaged = IsDamaged(fldPP32Macro->text());
        if (damaged && deferred)
            LogMessage(QStringLiteral("Corrupt WinHelp Property = Yes"));
        PropsWinHelpPaint(fldPP32Macro, true);

        DataSet &q = dm->qT;
        // Without a current topic row the browse fields are shown empty instead of reading from a
        // closed or empty dataset.
        const bool row = q.Active() && !q.IsEmpty();
        for (QLineEdit *e : {fldPPBrowseName, fldPPBrowseID}) {
            e->setEnabled(true);
            PropsWinHelpPaint(e, true);
        }
        fldPPBrowseName->setText(row ? q.FieldByName(u"BrowseName").AsString() : QString());
        fldPPBrowseID->setText(row ? q.FieldByName(u"BrowseID").AsString() : QString());
    } else {
        for (QLineEdit *e : {fldPP32HelpFile, fldPP32Macro, fldPPBrowseName, fldPPBrowseID}) {
            e->setEnabled(false);
            e->clear();
            PropsWinHelpPaint(e, false);
        }
        fldPP32Window->setEnabled(false);
        fldPP32Window->setCurrentIndex(-1);
        PropsWinHelpPaint(fldPP32Window, false);
    }
    // The order matters: entry i is filled from property AFootnote + i below, and the change
    // handlers store the same fields as 5, 6, 7, 8 and 9.
    QLineEdit *footnotes[] = {fldPPAFootnote, fldPPBFootnote, fldPPTopicMacro, fldPPCustomChar, fldPPCustomText};
    if (damaged) {
        fldPP32HelpFile->clear();
        fldPP32Macro->clear();
        for (QLineEdit *e : footnotes)
            e->clear();
        // Blanks the stored contents entry (10 to 12) and footnotes (5 to 9). Saving at once keeps
        // the damaged values from returning at the next load.
        for (int n : {10, 11, 12, 5, 6, 7, 8, 9})
            props.SetPageProjectProperty(n, QString());
        m_main.ForcePagePropertiesToBeSaved();
    } else {
        // Popups too: the host keeps the footnote group disabled for them.
        for (int i = 0; i < 5; ++i)
            footnotes[i]->setText(props.GetPageProperty(gp::AFootnote + i));
    }
}

// Reads the browse fields from dm->qT and leaves the row argument unused, so dm->qT must hold the
// page before this call.
void TfrmMainPropsWinHelp::LoadPageRow(bool isTopic, DataSet & /*row*/)
{
    m_loading = true;
    try {
        Load(isTopic, false);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainPropsWinHelp.LoadLocalPageProperties exception (is this the first page? in "
                                  "[the project)]: ") +
                   What(e));
    }
    // Reached after a caught exception too; if the flag stayed up, later typing would no longer be
    // stored.
    m_loading = false;
}

void TfrmMainPropsWinHelp::LoadLocalPageProperties(bool isTopic)
{
    m_loading = true;
    try {
        // Set before Load, so the tab counts as loaded even when Load throws.
        BO_PP_WINHELP_LOADED = true;
        Load(isTopic, true);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainPropsWinHelp.LoadLocalPageProperties exception: ") + What(e));
    }
    m_loading = false;
}

// Common path of the text handlers: the whole text of the field replaces property n, and an
// emptied field stores an empty string. The property is set before the save is forced, so the save
// includes it.
void TfrmMainPropsWinHelp::StoreText(int n, QLineEdit *field)
{
    if (m_loading)
        return;
    m_main.Props.SetPageProjectProperty(n, field->text());
    m_main.ForcePagePropertiesToBeSaved();
}

void TfrmMainPropsWinHelp::fldPPAFootnoteChange() { StoreText(5, fldPPAFootnote); }
void TfrmMainPropsWinHelp::fldPPBFootnoteChange() { StoreText(6, fldPPBFootnote); }
void TfrmMainPropsWinHelp::fldPPTopicMacroChange() { StoreText(7, fldPPTopicMacro); }
void TfrmMainPropsWinHelp::fldPPCustomCharChange() { StoreText(8, fldPPCustomChar); }
void TfrmMainPropsWinHelp::fldPPCustomTextChange() { StoreText(9, fldPPCustomText); }
void TfrmMainPropsWinHelp::fldPP32HelpFileChange() { StoreText(10, fldPP32HelpFile); }
void TfrmMainPropsWinHelp::fldPP32MacroChange() { StoreText(12, fldPP32Macro); }

// Stores the entry's text and not its position, because Load finds the window again by comparing
// texts. A negative index means no entry and stores nothing.
void TfrmMainPropsWinHelp::fldPP32WindowChange(int index)
{
    if (m_loading || index < 0)
        return;
    m_main.Props.SetPageProjectProperty(gp::JumpWindow, fldPP32Window->itemText(index));
    m_main.ForcePagePropertiesToBeSaved();
}

void TfrmMainPropsWinHelp::fldPP32HelpFileButtonClick()
{
    try {
        FileDialogOptions od;
        od.filter = QStringLiteral("WinHelp Files|*.hlp");
        od.title = PropsWinHelpText("IDS_SELECT_WINHELP_FILE");
        od.parent = &m_main;
        QString chosen;
        // Cancelling the dialog leaves both the field and the property as they were.
        if (!GetOpenFileName(od, chosen))
            return;
        // setText doesn't emit textEdited, so the property has to be stored here explicitly.
        fldPP32HelpFile->setText(chosen);
        m_main.Props.SetPageProjectProperty(gp::JumpHelpFile, fldPP32HelpFile->text());
        m_main.ForcePagePropertiesToBeSaved();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldPP32HelpFileButtonClick exception: ") + What(e));
    }
}

// Writes one browse field into the row of the topic focused in the tree. It proves that dm->qT is
// on that topic before it edits, and gives up with a log entry when the topic can't be reached.
// The log argument is the handler's name, used as the start of those entries.
void TfrmMainPropsWinHelp::StoreBrowseField(const char16_t *field, QLineEdit *edit, const char *log)
{
    if (m_loading)
        return;
    try {
        if (!m_main.pcLeft || m_main.pcLeft->currentWidget() != m_main.tsC)
            return; // the popups have no browse sequence
        // isHidden() reports an explicit hide, so the choice of tree doesn't depend on whether the
        // main window itself is on screen.
        const bool navShowing = m_main.vtNav && !m_main.vtNav->isHidden();
        VirtualTree *tree = navShowing ? m_main.vtNav : m_main.vtC;
        const TPageNodeData *rec = tree ? tree->GetNodeData<TPageNodeData>(tree->FocusedNode()) : nullptr;
        // Thrown only to reach the catch below, which logs it under the handler's name.
        if (!rec)
            throw Exception(QStringLiteral("no focused contents node"));
        DataSet &q = dm->qT;
        const int id = rec->TableID;
        // Example: qT holds topic 7 and the focused node stands for 12. Locate fails, the probe
        // finds 12 in Topics, and qT is reopened with X = 12. If the probe finds nothing, qT isn't
        // closed or reopened.
        if (!q.Active() || q.IsEmpty() || q.FieldByName(u"ID").AsInteger() != id) {
            // qT holds one topic: bring it to the node's topic, and never write into another.
            if (!q.Active() || !q.Locate(QStringLiteral("ID"), id)) {
                DataSet probe(&dm->db);
                probe.SetCommandText(QStringLiteral("SELECT ID FROM Topics WHERE ID = :X"));
                probe.ParamByName(QStringLiteral("X")).SetValue(id);
                probe.Open();
                const bool found = !probe.IsEmpty();
                probe.Close();
                if (!found) {
                    LogMessage(QLatin1String(log) + QStringLiteral(": topic ") + QString::number(id) +
                               QStringLiteral(" not found, nothing stored"));
                    return;
                }
                q.Close();
                q.SetConnection(&dm->db);
                q.SetCommandText(QStringLiteral("SELECT * FROM Topics WHERE ID = :X"));
                q.ParamByName(QStringLiteral("X")).SetValue(id);
                q.Open();
            }
            // Checked again after Locate or the reopening, since the topic may have gone between
            // the probe and the query.
            if (q.IsEmpty() || q.FieldByName(u"ID").AsInteger() != id) {
                LogMessage(QLatin1String(log) + QStringLiteral(": topic ") + QString::number(id) +
                           QStringLiteral(" could not be reached, nothing stored"));
                return;
            }
        }
        // A row already being edited or inserted is used as it is, keeping its pending changes.
        if (q.State() != DataSetState::Edit && q.State() != DataSetState::Insert)
            q.Edit();
        q.FieldByName(field).SetAsString(edit->text());
        // Posted with each edit of the text, so no unsaved browse value waits when the author
        // moves to another page.
        q.Post();
    } catch (const std::exception &e) {
        LogMessage(QLatin1String(log) + QStringLiteral(" exception: ") + What(e));
    }
}

void TfrmMainPropsWinHelp::fldPPBrowseNameChange() { StoreBrowseField(u"BrowseName", fldPPBrowseName, "fldPPBrowseNameChange"); }
void TfrmMainPropsWinHelp::fldPPBrowseIDChange() { StoreBrowseField(u"BrowseID", fldPPBrowseID, "fldPPBrowseIDChange"); }

} // namespace qv
