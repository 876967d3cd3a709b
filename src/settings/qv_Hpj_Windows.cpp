// The WinHelp options dialog's window page: one row of the Windows table at a time.

#include "settings/qv_Hpj.h"

#include "common/qv_ColorBox.h"
#include "common/qv_Colors.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "settings/qv_OptionsShared.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace qv {

namespace {

// Signals are blocked because clear and addItems both change the current entry, which would
// otherwise notify handlers while the list is half built. The callers therefore select an entry
// and load its window themselves afterwards.
void FillList(QComboBox *list, const QStringList &names)
{
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(names);
}

} // namespace

// Fills the list, then selects "Main" and loads its row explicitly. An empty list loads nothing
// and leaves m_currentWindowName as it was.
void TfrmHPJ::LoadWindowNames()
{
    try {
        if (m_hidden) {
            // The hidden dialog only reads the rows and does not call RefreshWindowNames. The list
            // starts with an empty entry, so rows Main and Popup give "", "Main", "Popup", and a
            // closed dataset gives just the empty entry.
            QStringList names{QString()};
            DataSet &w = m_dm.dsW;
            if (w.Active())
                for (w.First(); !w.Eof(); w.Next())
                    names << w.FieldByName(u"Name").AsString();
            FillList(cmbWindows, names);
        } else {
            FillList(cmbWindows, RefreshWindowNames(m_host, m_dm));
        }
        if (cmbWindows->count() > 0) {
            SelectExactText(cmbWindows, QStringLiteral("Main"));
            LoadWindowProperties(QStringLiteral("Main"));
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("LoadWindowNames"), What(e));
    }
}

// Copies one row of the Windows table into the controls. An empty name or a name without a row
// returns early, leaving both the controls and m_currentWindowName unchanged.
void TfrmHPJ::LoadWindowProperties(const QString &name)
{
    LogMessage(QStringLiteral("LoadWindowProperties - ") + name);
    if (name.isEmpty())
        return;
    try {
        DataSet &w = m_dm.dsW;
        // LocateWindow also makes the found row the current one, and all the field reads below
        // depend on that position.
        if (!LocateWindow(w, name))
            return;
        fldWindowTitle->setText(w.FieldByName(u"Title").AsString());
        cobNonscroll->SetSelected(TColor(w.FieldByName(u"BackColorNonscroll").AsInt64()));
        SetPanelColor(pnlNonscroll, cobNonscroll->Selected());
        cobScroll->SetSelected(TColor(w.FieldByName(u"BackColorScroll").AsInt64()));
        SetPanelColor(pnlScroll, cobScroll->Selected());
        fldLeft->setValue(w.FieldByName(u"Left").AsInteger());
        fldTop->setValue(w.FieldByName(u"Top").AsInteger());
        fldHeight->setValue(w.FieldByName(u"Height").AsInteger());
        fldWidth->setValue(w.FieldByName(u"Width").AsInteger());
        // SaveWindowProperties holds the same pairs for writing; a flag added to one table must be
        // added to the other.
        const std::pair<QCheckBox *, const char16_t *> flags[] = {
            {xbxContents, u"WBContents"}, {xbxIndex, u"WBIndex"},     {xbxHelpTopics, u"WBHelpTopics"},
            {xbxFind, u"WBFind"},         {xbxPrint, u"WBPrint"},     {xbxBack, u"WBBack"},
            {xbxOptions, u"WBOptions"},   {xbxBrowse, u"WBBrowse"},   {xbxAutoSize, u"WAutoSizeHeight"},
            {xbxKeepOnTop, u"WKeepOnTop"}, {xbxMaximize, u"WMaximizeWindow"}};
        for (const auto &[box, field] : flags)
            box->setChecked(w.FieldByName(field).AsBoolean());
        // The stored buttons show as stored; the button rule applies to the author's clicks.
        xbxHelpTopics->setEnabled(!(xbxContents->isChecked() || xbxIndex->isChecked()));
        xbxContents->setEnabled(!xbxHelpTopics->isChecked());
        xbxIndex->setEnabled(!xbxHelpTopics->isChecked());
        // Must come before the "Main" rule below, because it enables the auto-size box every time
        // and would undo that rule.
        xbxAutoSizeClick();
        // Help sizes "Main" itself: its auto-size box keeps its value but cannot be changed.
        xbxAutoSize->setEnabled(name != QLatin1String("Main"));
        if (name == QLatin1String("Main"))
            xbxAutoSize->setText(QStringLiteral("Auto-size Height (not available for Main)"));
        else
            xbxAutoSize->setText(LoadStrW(QStringLiteral("IDS_AUTO_SIZE_WINHELP_HEIGHT")));
        // Set last, once the controls hold this window's values: cmbWindowsSelect saves the
        // controls under this name when the author moves on.
        m_currentWindowName = name;
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("LoadWindowProperties"), What(e));
    }
}

// Writes the controls, whatever they hold, into the row called name, so the caller must pass the
// window they currently show. Each call edits and posts the row by itself.
void TfrmHPJ::SaveWindowProperties(const QString &name)
{
    LogMessage(QStringLiteral("SaveWindowProperties - ") + name);
    try {
        DataSet &w = m_dm.dsW;
        // A name without a row (the empty entry, a name gone meanwhile) writes nothing: the
        // search must never fall through to another window's row.
        if (name.isEmpty() || !LocateWindow(w, name))
            return;
        w.Edit();
        w.FieldByName(u"Title").SetAsString(fldWindowTitle->text());
        w.FieldByName(u"BackColorNonscroll").SetAsInt64(cobNonscroll->Selected());
        w.FieldByName(u"BackColorScroll").SetAsInt64(cobScroll->Selected());
        w.FieldByName(u"Left").SetAsInteger(fldLeft->value());
        w.FieldByName(u"Top").SetAsInteger(fldTop->value());
        w.FieldByName(u"Height").SetAsInteger(fldHeight->value());
        w.FieldByName(u"Width").SetAsInteger(fldWidth->value());
        const std::pair<QCheckBox *, const char16_t *> flags[] = {
            {xbxContents, u"WBContents"}, {xbxIndex, u"WBIndex"},           {xbxHelpTopics, u"WBHelpTopics"},
            {xbxFind, u"WBFind"},         {xbxPrint, u"WBPrint"},           {xbxBack, u"WBBack"},
            {xbxOptions, u"WBOptions"},   {xbxBrowse, u"WBBrowse"},         {xbxAutoSize, u"WAutoSizeHeight"},
            {xbxKeepOnTop, u"WKeepOnTop"}, {xbxMaximize, u"WMaximizeWindow"}};
        for (const auto &[box, field] : flags)
            w.FieldByName(field).SetAsBoolean(box->isChecked());
        w.Post();
        // The colours and browse buttons of "Main" are also kept as project properties, the
        // colours as decimal text, so 255 becomes "255". This follows Post, so a row that could
        // not be posted leaves the properties alone.
        if (name == QLatin1String("Main")) {
            m_host.SetProjectProperty(pp::ScrollColor, QString::number(cobScroll->Selected()));
            m_host.SetProjectProperty(pp::NonscrollColor, QString::number(cobNonscroll->Selected()));
            m_host.SetProjectProperty(pp::WinHelpBrowseButtons, YN(xbxBrowse->isChecked()));
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("SaveWindowProperties"), What(e));
        // Only a failure after Edit leaves something to cancel; one while locating the row does
        // not.
        if (m_dm.dsW.State() == DataSetState::Edit)
            m_dm.dsW.Cancel();
    }
}

// By now the list already shows the new choice while the controls still hold the old window. Going
// from Main to Popup therefore saves under m_currentWindowName, "Main", before Popup's row
// overwrites the controls.
void TfrmHPJ::cmbWindowsSelect()
{
    try {
        const QString chosen = cmbWindows->currentText();
        if (!m_currentWindowName.isEmpty() && m_currentWindowName != chosen)
            SaveWindowProperties(m_currentWindowName);
        LoadWindowProperties(chosen);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("cmbWindowsSelect"), What(e));
    }
}

// A colour choice is stored at once, and since SaveWindowProperties writes the whole row, the
// other controls' pending values are stored with it.
void TfrmHPJ::cobNonscrollChange()
{
    SetPanelColor(pnlNonscroll, cobNonscroll->Selected());
    SaveWindowProperties(cmbWindows->currentText());
}

void TfrmHPJ::cobScrollChange()
{
    SetPanelColor(pnlScroll, cobScroll->Selected());
    SaveWindowProperties(cmbWindows->currentText());
}

// An empty name or a refused insert ends the method with the list unchanged. The new window is
// given the help title as it stands in the edit field, which may not have been stored yet.
void TfrmHPJ::btnAddWindowClick()
{
    try {
        if (!m_currentWindowName.isEmpty() && m_currentWindowName != cmbWindows->currentText())
            SaveWindowProperties(m_currentWindowName);
        const QString name = AskNewWindowName(this, m_dm);
        if (name.isEmpty())
            return;
        if (!InsertNewWindow(m_dm, name, fldHelpTitle->text()))
            return;
        // Names are read again after the insert, so the new one is in the list before it is
        // selected. FillList sends no signals, which is why the row is loaded explicitly below.
        const QStringList names = RefreshWindowNames(m_host, m_dm);
        ProcessMessages();
        FillList(cmbWindows, names);
        ProcessMessages();
        SelectExactText(cmbWindows, name);
        LoadWindowProperties(name);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnAddWindowClick"), What(e));
    }
}

void TfrmHPJ::btnDeleteWindowClick()
{
    try {
        if (!AskAndDeleteWindow(this, m_dm, cmbWindows->currentText()))
            return;
        // The controls still show the deleted window. With the name cleared, the selection
        // handlers have no old window to save, and it stays empty if "Main" cannot be loaded.
        m_currentWindowName.clear();
        FillList(cmbWindows, RefreshWindowNames(m_host, m_dm));
        SelectExactText(cmbWindows, QStringLiteral("Main"));
        LoadWindowProperties(QStringLiteral("Main"));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnDeleteWindowClick"), What(e));
    }
}

// Keeps Help Topics exclusive with Contents and Index, which may be on together. Signals are
// blocked so that the changes made here do not call the handler again.
void TfrmHPJ::xbxContentsClick()
{
    const QSignalBlocker b1(xbxContents), b2(xbxIndex), b3(xbxHelpTopics);
    // Contents and Index are tested first and so win. Checking Contents clears and disables Help
    // Topics; clearing Contents again, with Index off, enables Help Topics but does not check it.
    if (xbxContents->isChecked() || xbxIndex->isChecked()) {
        xbxHelpTopics->setChecked(false);
        xbxHelpTopics->setEnabled(false);
    } else {
        xbxHelpTopics->setEnabled(true);
    }
    // Works on the state left by the test above, so this branch is reached only when Contents and
    // Index are both clear, and it then locks them.
    if (xbxHelpTopics->isChecked()) {
        xbxContents->setChecked(false);
        xbxIndex->setChecked(false);
        xbxContents->setEnabled(false);
        xbxIndex->setEnabled(false);
    } else {
        xbxContents->setEnabled(true);
        xbxIndex->setEnabled(true);
    }
}

// Auto-size and Maximize exclude each other, and auto-size wins: if a stored row has both on,
// Maximize is cleared. LoadWindowProperties calls this too, so the rule also applies to loaded
// values.
void TfrmHPJ::xbxAutoSizeClick()
{
    const QSignalBlocker b1(xbxAutoSize), b2(xbxMaximize);
    xbxAutoSize->setEnabled(true);
    xbxMaximize->setEnabled(true);
    if (xbxAutoSize->isChecked())
        xbxMaximize->setChecked(false);
    else if (xbxMaximize->isChecked())
        xbxAutoSize->setChecked(false);
}

} // namespace qv
