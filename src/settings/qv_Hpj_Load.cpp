// The WinHelp options dialog: loading its stores and OK.

#include "settings/qv_Hpj.h"

#include "common/qv_Log.h"
#include "common/qv_SectionText.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/richtext/FontFamilies.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "settings/qv_OptionsShared.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>

namespace qv {

namespace {

} // namespace

// Loads and saves share m_sections. It remembers the columns whose editor did not load, so a
// column has to be loaded through here for SaveSection to know whether it may be written.
void TfrmHPJ::LoadSection(RichViewEdit *editor, const QString &column, bool keepQuestionMark)
{
    m_sections.Load(m_dm.ds, *editor, column, keepQuestionMark);
}

void TfrmHPJ::SaveSection(RichViewEdit *editor, const QString &column)
{
    m_sections.Save(m_dm.ds, *editor, column);
}

// Fills the controls from the numbered properties first, then the section editors and the window
// page. One handler covers all steps, so an exception skips the remaining ones.
void TfrmHPJ::LoadFieldsEtc()
{
    TDataHost &h = m_host;
    // Each number is logged before its step's work, so the last one in the log shows where a load
    // stopped: step(7) writes "007" after two spaces, and a failure after it lies in the map file
    // settings.
    auto step = [](int n) { LogMessage(QStringLiteral("  %1").arg(n, 3, 10, QLatin1Char('0'))); };
    try {
        step(1);
        fldHelpTitle->setText(h.GetProjectProperty(pp::HelpTitle));
        fldDefaultTopic->setText(h.GetProjectProperty(pp::DefaultTopic));
        step(2);
        // The default goes into the store during the load, not at OK, so later readers of the
        // property find a language even when OK is never pressed. The character set below works
        // the same way.
        if (h.GetProjectProperty(pp::HelpLanguage).isEmpty())
            h.SetProjectProperty(pp::HelpLanguage, QStringLiteral("English (United States)"));
        SelectExactText(cbxLanguage, h.GetProjectProperty(pp::HelpLanguage));
        step(3);
        if (h.GetProjectProperty(pp::HelpCharset).isEmpty())
            h.SetProjectProperty(pp::HelpCharset, QStringLiteral("ANSI"));
        SelectExactText(cbxCharSet, h.GetProjectProperty(pp::HelpCharset));
        step(4);
        fldCopyright->setText(h.GetProjectProperty(pp::Copyright));
        cbxDialogFontname->setCurrentText(h.GetProjectProperty(pp::DialogFontName));
        SelectExactText(cbxDialogSize, h.GetProjectProperty(pp::DialogFontSize));
        SelectExactText(cbxDialogCharset, h.GetProjectProperty(pp::DialogCharset));
        step(5);
        xbxFTS->setChecked(IsY(h.GetProjectProperty(pp::FullTextSearch)));
        xbxCompress->setChecked(IsY(h.GetProjectProperty(pp::CompressHelp)));
        xbxDBCS->setChecked(IsY(h.GetProjectProperty(pp::DoubleByte)));
        step(6);
        fldIcon->setText(h.GetProjectProperty(pp::HelpIcon));
        // Emptied first, so no earlier picture can remain if the preview sets none.
        imgIcon->clear();
        LoadIconPreview(false);
        step(7);
        xbxGenerateBasFile->setChecked(IsY(h.GetProjectProperty(pp::BasMapFile)));
        fldPrecede->setText(h.GetProjectProperty(pp::MapEntryPrefix));
        fldConstantPrefix->setText(h.GetProjectProperty(pp::MapConstantPrefix));
        xbxGenerateHhFile->setChecked(IsY(h.GetProjectProperty(pp::HhMapFile)));
        step(8);
        // The column names must match those in btnOKClick, because unloaded sections are
        // remembered by column name.
        const std::pair<RichViewEdit *, const char *> sections[] = {
            {rvVbAppend, "VbAppend"}, {rvCitation, "HpjCitation"}, {rvOptions, "HpjOptions"}, {rvConfig, "HpjConfig"},
            {rvFiles, "HpjFiles"},    {rvMap, "HpjMap"},           {rvAlias, "HpjAlias"},     {rvOther, "HpjOther"}};
        for (const auto &[editor, column] : sections)
            LoadSection(editor, QLatin1String(column));
        // Kept out of the table because it is the one section loaded with keepQuestionMark set.
        LoadSection(rvWindows, QStringLiteral("HpjWindows"), true);
        step(9);
        // LoadWindowNames handles its own exceptions, so a failure in the window list does not
        // keep the contents-file sections below from loading.
        LoadWindowNames();
        step(10);
        LoadSection(RvLinkFiles, QStringLiteral("HlpCntLinkFiles"));
        LoadSection(RvIndexFiles, QStringLiteral("HlpCntIndexFiles"));
        LoadSection(RvTabs, QStringLiteral("HlpCntTabs"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("LoadFieldsEtc exception: ") + What(e));
    }
}

// Saves the shown window's row, then the properties, then the section columns, and closes the
// dialog only once the commit has succeeded. After an exception the dialog stays open with the
// author's entries still in the controls.
void TfrmHPJ::btnOKClick()
{
    LogMessage(QStringLiteral("TfrmHPJ.btnOKClick"));
    try {
        // Runs before BeginTrans, so the rollback below does not cover the window row.
        // SaveWindowProperties logs its own failures, and OK then carries on.
        SaveWindowProperties(cmbWindows->currentText());
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnOKClick"), What(e));
    }
    DataSet &ds = m_dm.ds;
    // Set only after BeginTrans has returned, so the handler never rolls back a transaction that
    // this method did not start.
    bool began = false;
    try {
        m_dm.db.BeginTrans();
        began = true;
        // The row may already be in edit or insert state; Edit is called only when it is in
        // neither, because the field writes below need one of them.
        if (ds.State() != DataSetState::Edit && ds.State() != DataSetState::Insert)
            ds.Edit();
        TDataHost &h = m_host;
        // These values go to the in-memory store, not to the row being edited, so cancelling the
        // row does not undo them.
        h.SetProjectProperty(pp::HelpTitle, fldHelpTitle->text());
        h.SetProjectProperty(pp::DefaultTopic, fldDefaultTopic->text());
        h.SetProjectProperty(pp::HelpLanguage, cbxLanguage->currentText());
        h.SetProjectProperty(pp::HelpCharset, cbxCharSet->currentText());
        h.SetProjectProperty(pp::Copyright, fldCopyright->text());
        h.SetProjectProperty(pp::DialogFontName, PlainFontFamily(cbxDialogFontname->currentText()));
        h.SetProjectProperty(pp::DialogFontSize, cbxDialogSize->currentText());
        h.SetProjectProperty(pp::DialogCharset, cbxDialogCharset->currentText());
        h.SetProjectProperty(pp::FullTextSearch, YN(xbxFTS->isChecked()));
        h.SetProjectProperty(pp::CompressHelp, YN(xbxCompress->isChecked()));
        h.SetProjectProperty(pp::DoubleByte, YN(xbxDBCS->isChecked()));
        h.SetProjectProperty(pp::HelpIcon, fldIcon->text());
        h.SetProjectProperty(pp::BasMapFile, YN(xbxGenerateBasFile->isChecked()));
        h.SetProjectProperty(pp::MapEntryPrefix, fldPrecede->text());
        h.SetProjectProperty(pp::MapConstantPrefix, fldConstantPrefix->text());
        h.SetProjectProperty(pp::HhMapFile, YN(xbxGenerateHhFile->isChecked()));
        // The help title is shown by the main window too.
        h.fldHelpTitle = fldHelpTitle->text();

        SaveSection(rvVbAppend, QStringLiteral("VbAppend"));
        // Decided before the save, while the editor still has the modified state the author left.
        // An edited citation gets the current time; one whose column did not load gets no new
        // stamp, as its stored text is left alone.
        if (rvCitation->Modified() && !m_sections.Unloaded().contains(QStringLiteral("HpjCitation")))
            ds.FieldByName(u"HpjCitationModified").SetAsDateTime(QDateTime::currentDateTime());
        SaveSection(rvCitation, QStringLiteral("HpjCitation"));
        // With the two columns saved above, these are the same twelve that LoadFieldsEtc loads. A
        // new section needs an entry in both methods.
        const std::pair<RichViewEdit *, const char *> sections[] = {
            {rvOptions, "HpjOptions"},          {rvConfig, "HpjConfig"},            {rvFiles, "HpjFiles"},
            {rvMap, "HpjMap"},                  {rvAlias, "HpjAlias"},              {rvOther, "HpjOther"},
            {rvWindows, "HpjWindows"},          {RvLinkFiles, "HlpCntLinkFiles"}, {RvIndexFiles, "HlpCntIndexFiles"},
            {RvTabs, "HlpCntTabs"}};
        for (const auto &[editor, column] : sections)
            SaveSection(editor, QLatin1String(column));
        DeleteTempFile();
        // Post has to come before the commit, since the column changes are only pending in the
        // edited row until then.
        ds.Post();
        m_dm.db.CommitTrans();
        setResult(mrOk);
        done(mrOk);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnOKClick exception: ") + What(e));
        try {
            // Pending edits are dropped before the rollback, so the row is not left in edit state
            // for the next attempt at OK.
            if (ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert)
                ds.Cancel();
            // Both tests count: began is false if BeginTrans itself threw, and InTransaction is
            // false if the exception came after the commit.
            if (began && m_dm.db.InTransaction())
                m_dm.db.RollbackTrans();
            LogMessage(QStringLiteral("Rolled Back Transaction"));
        } catch (const std::exception &e2) {
            LogErrorLine(QStringLiteral("btnOKClick"), What(e2));
        }
    }
}

} // namespace qv
