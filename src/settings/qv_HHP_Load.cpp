// The HTML Help options dialog: loading its stores, OK, and the window rows.

#include "settings/qv_HHP.h"

#include "common/KxIni.h"
#include "common/qv_ColorBox.h"
#include "common/qv_Log.h"
#include "platform/forms/Application.h"
#include "common/qv_SectionText.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/FontFamilies.h"
#include "platform/richtext/RichViewEdit.h"
#include "settings/qv_HhpG.h"
#include "settings/qv_HhpPopups.h"
#include "settings/qv_HhpW.h"
#include "settings/qv_OptionsShared.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

namespace qv {

namespace {

// Moves the HTML Help options between the stores and the controls of the dialog and its two docked
// pages. The first show docks the pages and fills them from project properties, project settings,
// text columns of the project dataset and the window row named Main, putting defaults in place of
// some empty or unusable values. OK goes the other way: the shown window row is saved first, then
// properties and text sections between BeginTrans and CommitTrans, and the merge options after the
// commit. Window rows are read and written through shared field tables, which keep both directions
// on the same columns.
const QString kMergeSection = QStringLiteral("HtmlHelp Merge Preferences");

// A property that holds a single blank counts as empty.
bool EmptyOrBlank(const QString &v) { return v.isEmpty() || v == QLatin1String(" "); }

} // namespace

void TfrmHHP::FormShow()
{
    // Docking and filling happen once per dialog. A second run would create the pages again and
    // overwrite what the user has typed.
    if (m_loaded)
        return;
    // Set before the load rather than after it, so a load that failed is not repeated on a later
    // show either.
    m_loaded = true;
    try {
        // A path that is already set is kept. The default is joined without a separator, so
        // ProjectsFolder has to end with one.
        if (m_host.WS_TEMPFILE.isEmpty())
            m_host.WS_TEMPFILE = m_host.ProjectsFolder + QStringLiteral("QVTempFile2.txt");
        LoadFieldsEtc();
        pcMain->setCurrentWidget(tsGeneral);
        // LoadFieldsEtc logs its own exceptions and returns normally, so control gets here even
        // when docking failed and the page pointer is still null.
        if (frmHhpW)
            frmHhpW->pcWindows->setCurrentWidget(frmHhpW->tsLayout);
        // A function set in the seams replaces the page's own method; the two are not both run.
        if (HhpPopupsSeams().UpdateFlyoverPreview)
            HhpPopupsSeams().UpdateFlyoverPreview(*this);
        else if (popups)
            popups->UpdateFlyoverPreview();
        if (popups)
            popups->ApplyVistaRestriction();
        // The merge options come from two stores. This flag is a project property that must be
        // exactly "Y", while the other three values are project settings under kMergeSection.
        // There an unset number reads as 0, which leaves the box unchecked, and an unset file name
        // reads as DisplaySlaveTopic.xhtm.
        xbxMerged->setChecked(m_host.GetProjectProperty(pp::MergedHtmlHelp).toLatin1() == "Y");
        xbxMaster->setChecked(ReadProjectSettingInteger(kMergeSection, QStringLiteral("ThisIsTheMasterProject"), 0) == 1);
        xbxAddSlaveSupport->setChecked(
            ReadProjectSettingInteger(kMergeSection, QStringLiteral("AddSupportForAccessingSlaveTopicsProgrammatically"), 0) == 1);
        fldDisplaySlaveTopic->setText(
            ReadProjectSettingString(kMergeSection, QStringLiteral("InternalFileName"), QStringLiteral("DisplaySlaveTopic.xhtm")));
        // Called by hand because setChecked emits no clicked signal, and no toggled signal either
        // when the state stays the same. Whatever the handler derives from the box has to follow
        // the loaded value.
        xbxMasterClick();
        unsetCursor();
        btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    } catch (const std::exception &e) {
        // The exception ends here instead of travelling up through Qt's event handling. It is
        // logged first, so a trace remains even when there is no application object to report it.
        LogErrorLine(QStringLiteral("TfrmHHP.FormShow"), What(e));
        if (auto *app = TApplication::Instance())
            app->HandleException(this, e);
    }
}

// Creates both page forms but moves only their content panels into the placeholders. The forms
// stay owned by the unique_ptr members, and the panels become children of the placeholders in Qt's
// widget tree. It has to run before any code that reads or fills page controls through frmHhpG or
// frmHhpW.
void TfrmHHP::DockPages()
{
    auto dock = [](QWidget *panel, QWidget *parent) {
        // Direct children are enough, because hiding a widget also hides everything inside it.
        for (QWidget *child : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            child->hide();
        panel->setParent(parent);
        panel->move(0, 0);
        // The placeholder must already have a layout when docking starts; the panel takes its size
        // from that layout from here on.
        parent->layout()->addWidget(panel);
        // setParent leaves a widget hidden even if it was visible before, so the panel has to be
        // shown again explicitly.
        panel->show();
    };
    frmHhpG = std::make_unique<TfrmHhpG>(this);
    dock(frmHhpG->pnlHhpG, pnlHhpGParent);
    frmHhpW = std::make_unique<TfrmHhpW>(this);
    dock(frmHhpW->pnlHhpW, pnlHhpWParent);
}

// All section loads go through the one m_sections object, so its list of unloaded columns covers
// the whole dialog. LoadFieldsEtc consults that list before it judges the VbAppend text.
void TfrmHHP::LoadSection(RichViewEdit *editor, const QString &column)
{
    m_sections.Load(m_dm.ds, *editor, column);
}

// Writes into the current row of the project dataset. The caller must have that row in edit or
// insert state and post it afterwards, as btnOKClick does around its loop.
void TfrmHHP::SaveSection(RichViewEdit *editor, const QString &column)
{
    m_sections.Save(m_dm.ds, *editor, column);
}

// Settles the stored path first and shows the picture second. For BrowseBlueLeft.png the default
// is the templates folder plus "/Images/BrowseBlueLeft.png". An empty or blank property takes the
// default if that file exists. After that, a path that is not on a fixed or network drive, or
// whose file is gone, is replaced by the same default. The replacement goes into the property
// store during the load, before OK is pressed.
void TfrmHHP::LoadBrowseImage(int property, const QString &fileName, QLabel *preview)
{
    const QString templates = m_host.kxIni ? m_host.kxIni->DirTemplates : QString();
    const QString def = templates + QStringLiteral("/Images/") + fileName;
    if (EmptyOrBlank(m_host.GetProjectProperty(property)) && QFile::exists(def))
        m_host.SetProjectProperty(property, def);
    const QString path = m_host.GetProjectProperty(property);
    if (!IsFixedOrNetworkDrive(path) || !QFile::exists(path)) {
        m_host.SetProjectProperty(property, def);
        LogMessage(QStringLiteral("Changed to: ") + def);
    }
    // The property is read again because either step above may have replaced it. A file that
    // cannot be loaded as an image clears the preview, so no earlier picture stays on show.
    QPixmap pm;
    if (pm.load(m_host.GetProjectProperty(property)))
        preview->setPixmap(pm.scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        preview->clear();
}

// An empty property means "use the default color", and a stored single blank is first turned into
// that form. "255" unchecks the box and selects TColor(255). Text that is not a number also
// unchecks the box. Whenever there is no number, the color box goes to none if noneWhenNotNumber
// is set and otherwise keeps its selection.
void TfrmHHP::LoadColor(int property, TColorBox *box, QCheckBox *useDefault, bool noneWhenNotNumber)
{
    if (m_host.GetProjectProperty(property) == QLatin1String(" "))
        m_host.SetProjectProperty(property, QString());
    const QString v = m_host.GetProjectProperty(property);
    useDefault->setChecked(v.isEmpty());
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (ok)
        box->SetSelected(TColor(n));
    else if (noneWhenNotNumber)
        box->SetSelected(kColorBoxNone);
}

// Fills the controls in one pass and writes defaults for some empty or unusable properties on the
// way, so the property store can change before OK is pressed. An exception is logged and ends the
// pass: controls filled so far keep their values, later ones stay as they were, and the caller is
// not told.
void TfrmHHP::LoadFieldsEtc()
{
    LogMessage(QStringLiteral("frmHHP.LoadFieldsEtc"));
    BusyCursor busy;
    TDataHost &h = m_host;
    try {
        DockPages();
        TfrmHhpG &g = *frmHhpG;
        TfrmHhpW &w = *frmHhpW;
        {
            // clear and addItem move the current index, which would raise change handlers while
            // the list is half filled.
            const QSignalBlocker block(w.cmbDefaultTab);
            w.cmbDefaultTab->clear();
            // The position in this list is the number stored in HDefaultTab: 0 is contents, 1
            // index, 2 search and 3 favorites. Reordering the keys would change the meaning of
            // stored rows. The list must also be full before LoadWindowProperties runs, which
            // checks the stored number against its count.
            for (const char *key : {"IDS_CONTENTS", "IDS_INDEX", "IDS_SEARCH", "IDS_FAVORITES"})
                w.cmbDefaultTab->addItem(LoadStrW(QLatin1String(key)));
        }
        // General page.
        g.fldChmFileName->setText(h.GetProjectProperty(pp::OutputFileName) + QStringLiteral(".chm"));
        g.fldDefaultTopic->setText(h.GetProjectProperty(pp::DefaultTopic));
        // Fetched once and used for both the default window list here and the window selector at
        // the end, so the two offer the same names.
        const QStringList windowNames = RefreshWindowNames(h, m_dm);
        {
            const QSignalBlocker block(g.fldDefaultWindow);
            g.fldDefaultWindow->clear();
            g.fldDefaultWindow->addItems(windowNames);
        }
        SelectExactText(g.fldDefaultWindow, h.GetProjectProperty(pp::ChmDefaultWindow));
        g.xbxIncludeKeywordsFromHtmlFiles->setChecked(IsY(h.GetProjectProperty(pp::KeywordsFromHtml)));
        g.xbxBinaryIndex->setChecked(IsY(h.GetProjectProperty(pp::BinaryIndex)));
        if (EmptyOrBlank(h.GetProjectProperty(pp::FullTextSearch)))
            h.SetProjectProperty(pp::FullTextSearch, QStringLiteral("Y"));
        g.xbxFTS->setChecked(IsY(h.GetProjectProperty(pp::FullTextSearch)));
        if (h.GetProjectProperty(pp::ChmExcludeFiles) == QLatin1String(" "))
            h.SetProjectProperty(pp::ChmExcludeFiles, QString());
        g.fldExcludeList->setText(h.GetProjectProperty(pp::ChmExcludeFiles));
        g.xbxBinaryTOC->setChecked(IsY(h.GetProjectProperty(pp::BinaryToc)));
        g.xbxMSDN->setChecked(IsY(h.GetProjectProperty(pp::ChiFile)));
        if (EmptyOrBlank(h.GetProjectProperty(pp::EnhancedDecompilation)))
            h.SetProjectProperty(pp::EnhancedDecompilation, QStringLiteral("Y"));
        g.xbxEnhancedDecompilation->setChecked(IsY(h.GetProjectProperty(pp::EnhancedDecompilation)));
        g.xbxDontIncludeFolders->setChecked(IsY(h.GetProjectProperty(pp::NoFoldersInChm)));

        FillLanguageList(g.cmbLanguage);
        if (EmptyOrBlank(h.GetProjectProperty(pp::HelpLanguage)))
            h.SetProjectProperty(pp::HelpLanguage, QStringLiteral("English (United States)"));
        LogMessage(QStringLiteral(" Language=") + h.GetProjectProperty(pp::HelpLanguage));
        SelectExactText(g.cmbLanguage, h.GetProjectProperty(pp::HelpLanguage));
        // The default is stored before either character set list is set, because the general page
        // and the contents page both read this property.
        if (EmptyOrBlank(h.GetProjectProperty(pp::HelpCharset)))
            h.SetProjectProperty(pp::HelpCharset, QStringLiteral("ANSI"));
        FillCharsetList(g.cmbCharset);
        g.SetGeneralCharset(h.GetProjectProperty(pp::HelpCharset));
        g.SetGeneralFont(h.GetProjectProperty(pp::DialogFontName));
        g.SetGeneralSize(h.GetProjectProperty(pp::DialogFontSize));

        // Contents page.
        FillCharsetList(cmbContentsCharset);
        // The contents page shows the same character set, font and size as the general page. OK
        // reads these three from the general page's controls only, so a change made on the
        // contents page has to reach the general page to be saved.
        SetContentsCharset(h.GetProjectProperty(pp::HelpCharset));
        SetContentsFont(h.GetProjectProperty(pp::DialogFontName));
        SetContentsSize(h.GetProjectProperty(pp::DialogFontSize));
        // The last argument differs on purpose of display: without a stored number the background
        // box goes to none, while the foreground box keeps its selection.
        LoadColor(86, cobContentsBackground, xbxContentsBackgroundColor, true);
        LoadColor(87, cobContentsForeground, xbxContentsForegroundColor, false);
        xbxPlusMinusSquares->setChecked(IsY(h.GetProjectProperty(pp::TocPlusMinus)));
        // The position in the array picks the property: entry i belongs to TocLines + i, so
        // xbxDrawLinesBetweenItems is TocLines, xbxSelectEntireRow is TocLines + 5 and
        // xbxR2LReadingOrder is TocLines + 10. btnOKClick has its own copy of this list, and both
        // must keep the same order, or one box's state is stored under another's property.
        QCheckBox *const styles[] = {xbxDrawLinesBetweenItems,   xbxStartLineFromRoot, xbxAutoTrackSelection,
                                     xbxContentsBorder,          xbxContentsDialogFrame, xbxSelectEntireRow,
                                     xbxRaisedEdge,              xbxOnlyExpandSingleHeading, xbxShowSelectionWhenFocusLost,
                                     xbxScrollBarOnLeft,         xbxR2LReadingOrder};
        for (int i = 0; i < 11; ++i)
            styles[i]->setChecked(IsY(h.GetProjectProperty(pp::TocLines + i)));

        // Application support: stored flags show as stored, without the one-of-three rule.
        xbxGenerateBasFile->setChecked(IsY(h.GetProjectProperty(pp::BasMapFile)));
        xbxGeneratePasFile->setChecked(IsY(h.GetProjectProperty(pp::PasMapFile)));
        fldPrecede->setText(h.GetProjectProperty(pp::MapEntryPrefix));
        fldConstantPrefix->setText(h.GetProjectProperty(pp::MapConstantPrefix));
        xbxGenerateHhFile->setChecked(IsY(h.GetProjectProperty(pp::HhMapFile)));

        g.xbxIncludeNonscroll->setChecked(IsY(h.GetProjectProperty(pp::HtmlIncludeNonscroll)));
        g.xbxAddBrowseButtons->setChecked(IsY(h.GetProjectProperty(pp::HtmlBrowseButtons)));
        LoadBrowseImage(54, QStringLiteral("BrowseBlueLeft.png"), g.imgBrowseLeft);
        LoadBrowseImage(55, QStringLiteral("BrowseBlueRight.png"), g.imgBrowseRight);

        // Popup style and flyover theme.
        const QString style = h.GetProjectProperty(pp::HtmlPopupKind);
        // The comparison is case-sensitive, so an empty value, an unknown word and "html" all
        // become "Html". This comes before the popup page is filled below, so that the page starts
        // from one of the four known kinds.
        if (style != QLatin1String("Html") && style != QLatin1String("Text") && style != QLatin1String("WinHelp") &&
            style != QLatin1String("Flyover"))
            h.SetProjectProperty(pp::HtmlPopupKind, QStringLiteral("Html"));
        if (h.GetProjectProperty(pp::FlyoverTheme).isEmpty())
            h.SetProjectProperty(pp::FlyoverTheme, QStringLiteral("Long Arrow Pale Blue"));
        if (HhpPopupsSeams().ApplyPopupStyle)
            HhpPopupsSeams().ApplyPopupStyle(*this);
        else if (popups)
            popups->ApplyPopupStyle();

        // Sections.
        LoadSection(rvVbAppend, QStringLiteral("VbAppend"));
        // A column listed as unloaded is left alone, because its editor does not show what the
        // column holds. The marker is found anywhere in the text and in any case, and the whole
        // text is then cleared, not just the marker.
        if (!m_sections.Unloaded().contains(QStringLiteral("VbAppend")) &&
            rvVbAppend->GetPlainText().contains(QStringLiteral("[STRING_ID]=[STRING]"), Qt::CaseInsensitive)) {
            // The property store's default leaked into the column through the shared file.
            LogMessage(QStringLiteral("Adjusting HHP TempFile problem"));
            rvVbAppend->Clear();
            // Makes the cleared text count as an edit instead of as the loaded state.
            rvVbAppend->SetModified(true);
        }
        // VbAppend and HtmlHeader are loaded outside this table, while the table in btnOKClick
        // holds all eight sections. A new section needs an entry in both places.
        const std::pair<RichViewEdit *, const char *> sections[] = {
            {rvOptions, "HhpOptions"}, {rvMergeFiles, "HhpMergeFiles"}, {rvFiles, "HhpFiles"},
            {rvMap, "HhpMap"},         {rvAlias, "HhpAlias"},           {rvTextPopups, "HhpTextPopups"}};
        for (const auto &[editor, column] : sections)
            LoadSection(editor, QLatin1String(column));
        DeleteTempFile();
        LoadSection(rvHead, QStringLiteral("HtmlHeader"));
        DeleteTempFile();

        // Windows.
        {
            // Blocked so that filling the list does not raise change handlers for windows nobody
            // chose; the row is loaded explicitly below.
            const QSignalBlocker block(w.cmbWindows);
            w.cmbWindows->clear();
            w.cmbWindows->addItems(windowNames);
        }
        if (w.cmbWindows->count() > 0) {
            // If the project has no row named Main, LoadWindowProperties returns early, and the
            // page and WS_CURRENT_WINDOW stay as they were.
            SelectExactText(w.cmbWindows, QStringLiteral("Main"));
            LoadWindowProperties(QStringLiteral("Main"));
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("LoadFieldsEtc exception: ") + What(e));
        LogMessage(QStringLiteral("* EXCEPTION: LoadFieldsEtc exception: ") + What(e));
    }
}

// Saves in a fixed order: the shown window row, then properties and sections with Post and commit,
// then the merge options. The dialog closes with mrOk only when everything from BeginTrans on went
// through; after an exception there it stays open.
void TfrmHHP::btnOKClick()
{
    LogMessage(QStringLiteral("TfrmHHP.btnOKClick"));
    // Without the docked pages there are no values to read, so nothing is saved and the dialog
    // stays open.
    if (!frmHhpG || !frmHhpW)
        return;
    TfrmHhpG &g = *frmHhpG;
    try {
        // The windows page holds one row at a time, so the edits of the window on show have to be
        // written here. This happens before BeginTrans, so a later rollback does not take the
        // window row back, and a failure here does not stop the rest of the save.
        SaveWindowProperties(frmHhpW->cmbWindows->currentText());
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnOKClick"), What(e));
    }
    DataSet &ds = m_dm.ds;
    // Tells the handler whether there is a transaction to undo. It is false if BeginTrans itself
    // threw, and false again after the commit, so a failure while writing the merge options does
    // not start a rollback of work already committed.
    bool began = false;
    try {
        m_dm.db.BeginTrans();
        began = true;
        // A row already being edited or inserted keeps its state, so its pending values are posted
        // together with the ones set here.
        if (ds.State() != DataSetState::Edit && ds.State() != DataSetState::Insert)
            ds.Edit();
        TDataHost &h = m_host;
        h.SetProjectProperty(pp::DefaultTopic, g.fldDefaultTopic->text());
        h.SetProjectProperty(pp::ChmDefaultWindow, g.fldDefaultWindow->currentText());
        // The load shows the stored name with ".chm" added, and this takes it off again:
        // "Guide.chm" and "Guide.CHM" are both stored as "Guide", and a name typed without the
        // extension is stored unchanged.
        QString name = g.fldChmFileName->text();
        // A name that is the extension alone is stored as it stands.
        if (name.size() > 4 && name.endsWith(QLatin1String(".chm"), Qt::CaseInsensitive))
            name.chop(4);
        h.SetProjectProperty(pp::OutputFileName, name);
        h.fldFilename = name;
        h.SetProjectProperty(pp::KeywordsFromHtml, YN(g.xbxIncludeKeywordsFromHtmlFiles->isChecked()));
        h.SetProjectProperty(pp::BinaryIndex, YN(g.xbxBinaryIndex->isChecked()));
        h.SetProjectProperty(pp::FullTextSearch, YN(g.xbxFTS->isChecked()));
        h.SetProjectProperty(pp::ChmExcludeFiles, g.fldExcludeList->text());
        h.SetProjectProperty(pp::BinaryToc, YN(g.xbxBinaryTOC->isChecked()));
        h.SetProjectProperty(pp::ChiFile, YN(g.xbxMSDN->isChecked()));
        h.SetProjectProperty(pp::EnhancedDecompilation, YN(g.xbxEnhancedDecompilation->isChecked()));
        h.SetProjectProperty(pp::NoFoldersInChm, YN(g.xbxDontIncludeFolders->isChecked()));
        // A stored language or character set that the lists do not hold (one written in
        // another UI language, say) shows no entry; it is kept, not replaced by nothing.
        if (g.cmbLanguage->currentIndex() >= 0)
            h.SetProjectProperty(pp::HelpLanguage, g.cmbLanguage->currentText());
        if (g.cmbCharset->currentIndex() >= 0)
            h.SetProjectProperty(pp::HelpCharset, g.cmbCharset->currentText());
        h.SetProjectProperty(pp::DialogFontName, PlainFontFamily(g.cmbFont->currentText()));
        h.SetProjectProperty(pp::DialogFontSize, g.cmbSize->currentText());
        // The reverse of LoadColor: a checked box is stored as an empty string, otherwise the
        // color is stored as a decimal number such as "255".
        h.SetProjectProperty(pp::TocColor1, xbxContentsBackgroundColor->isChecked() ? QString()
                                                                         : QString::number(cobContentsBackground->Selected()));
        h.SetProjectProperty(pp::TocColor2, xbxContentsForegroundColor->isChecked() ? QString()
                                                                         : QString::number(cobContentsForeground->Selected()));
        h.SetProjectProperty(pp::TocPlusMinus, YN(xbxPlusMinusSquares->isChecked()));
        const QCheckBox *styles[] = {xbxDrawLinesBetweenItems,   xbxStartLineFromRoot, xbxAutoTrackSelection,
                                     xbxContentsBorder,          xbxContentsDialogFrame, xbxSelectEntireRow,
                                     xbxRaisedEdge,              xbxOnlyExpandSingleHeading, xbxShowSelectionWhenFocusLost,
                                     xbxScrollBarOnLeft,         xbxR2LReadingOrder};
        for (int i = 0; i < 11; ++i)
            h.SetProjectProperty(pp::TocLines + i, YN(styles[i]->isChecked()));
        h.SetProjectProperty(pp::BasMapFile, YN(xbxGenerateBasFile->isChecked()));
        h.SetProjectProperty(pp::PasMapFile, YN(xbxGeneratePasFile->isChecked()));
        h.SetProjectProperty(pp::MapEntryPrefix, fldPrecede->text());
        h.SetProjectProperty(pp::MapConstantPrefix, fldConstantPrefix->text());
        h.SetProjectProperty(pp::HhMapFile, YN(xbxGenerateHhFile->isChecked()));
        h.SetProjectProperty(pp::HtmlIncludeNonscroll, YN(g.xbxIncludeNonscroll->isChecked()));
        h.SetProjectProperty(pp::HtmlBrowseButtons, YN(g.xbxAddBrowseButtons->isChecked()));

        const std::pair<RichViewEdit *, const char *> sections[] = {
            {rvVbAppend, "VbAppend"}, {rvOptions, "HhpOptions"}, {rvMergeFiles, "HhpMergeFiles"}, {rvFiles, "HhpFiles"},
            {rvMap, "HhpMap"},        {rvAlias, "HhpAlias"},     {rvTextPopups, "HhpTextPopups"}, {rvHead, "HtmlHeader"}};
        for (const auto &[editor, column] : sections)
            SaveSection(editor, QLatin1String(column));
        DeleteTempFile();
        // Post has to come before the commit, since it sends the edited row to the database while
        // the transaction is still open.
        ds.Post();
        m_dm.db.CommitTrans();
        began = false;

        // Written only once the commit has succeeded, so a failed save leaves the merge options as
        // they were.
        h.SetProjectProperty(pp::MergedHtmlHelp, YN(xbxMerged->isChecked()));
        WriteProjectSettingInteger(kMergeSection, QStringLiteral("ThisIsTheMasterProject"), xbxMaster->isChecked() ? 1 : 0);
        WriteProjectSettingInteger(kMergeSection, QStringLiteral("AddSupportForAccessingSlaveTopicsProgrammatically"),
                                   xbxAddSlaveSupport->isChecked() ? 1 : 0);
        WriteProjectSettingString(kMergeSection, QStringLiteral("InternalFileName"), fldDisplaySlaveTopic->text());
        done(mrOk);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnOKClick exception: ") + What(e));
        if (!began)
            return;
        try {
            // Unposted edits are dropped before the transaction is rolled back. Both states are
            // checked because the failure may have come after Post had ended the edit, or after
            // the transaction itself had ended. The inner try keeps a failing undo from throwing
            // out of the click handler.
            if (ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert)
                ds.Cancel();
            if (m_dm.db.InTransaction())
                m_dm.db.RollbackTrans();
            LogMessage(QStringLiteral("Rolled Back Transaction"));
        } catch (const std::exception &e2) {
            LogErrorLine(QStringLiteral("btnOKClick"), What(e2));
        }
    }
}

namespace {

// The HTML Help fields of a window row and their controls, in the order they are written.
struct FlagField {
    // A pointer to member instead of a pointer to a control, so the tables can be constant and
    // exist before any page does. The loops apply it to the current page with p.*f.box.
    QCheckBox *TfrmHhpW::*box;
    const char16_t *field;
};

// LoadWindowProperties and SaveWindowProperties both loop over this table and the three after it,
// so a row added here is read and written without further code. The control must be a QCheckBox
// and the column a boolean field of the window row.
const FlagField kNavFlags[] = {
    {&TfrmHhpW::xbxShowButtonBarAndContents, u"HShowButtonBarAndContents"},
    {&TfrmHhpW::xbxOpenWithContentsClosed, u"HOpenWithContentsClosed"},
    {&TfrmHhpW::xbxAutoShowHide, u"HAutoShowContents"},
    {&TfrmHhpW::xbxSynchContentsAndTopics, u"HSyncContentsAndTopics"},
    {&TfrmHhpW::xbxStorePosition, u"HSavePosition"}};
const FlagField kTabFlags[] = {{&TfrmHhpW::xbxSearchTab, u"HShowSearchTab"},
                               {&TfrmHhpW::xbxAdvancedSearch, u"HShowAdvancedSearch"},
                               {&TfrmHhpW::xbxFavoritesTab, u"HShowFavorites"}};
const FlagField kButtonFlags[] = {
    {&TfrmHhpW::btnWHide, u"HBHideShow"}, {&TfrmHhpW::btnWLocate, u"HBLocate"},   {&TfrmHhpW::btnWBack, u"HBBack"},
    {&TfrmHhpW::btnWForward, u"HBForward"}, {&TfrmHhpW::btnWStop, u"HBStop"},    {&TfrmHhpW::btnWRefresh, u"HBRefresh"},
    {&TfrmHhpW::btnWFont, u"HBFontZoom"}, {&TfrmHhpW::btnWPrint, u"HBPrint"},    {&TfrmHhpW::btnWOptions, u"HBOptions"}};
// The texts are used as column names, so they must match the window table letter for letter,
// HSMazimizeBox included.
const FlagField kStyleFlags[] = {
    {&TfrmHhpW::xbxWSToolWindow, u"HSToolWindow"},       {&TfrmHhpW::xbxWSDialogFrame, u"HSDialogFrame"},
    {&TfrmHhpW::xbxWSPopup, u"HSPopup"},                 {&TfrmHhpW::xbxWSThickFrame, u"HSThickFrame"},
    {&TfrmHhpW::xbxWSBorder, u"HSBorder"},               {&TfrmHhpW::xbxWSClientEdge, u"HSClientEdge"},
    {&TfrmHhpW::xbxWSStaticEdge, u"HSStaticEdge"},       {&TfrmHhpW::xbxWSHScroll, u"HSHorizontalScroll"},
    {&TfrmHhpW::xbxWSVScroll, u"HSVerticalScroll"},      {&TfrmHhpW::xbxWSTransparent, u"HSTransparent"},
    {&TfrmHhpW::xbxWSMaxBox, u"HSMazimizeBox"},          {&TfrmHhpW::xbxWSMinBox, u"HSMinimizeBox"},
    {&TfrmHhpW::xbxWSSystemBox, u"HSSystemMenu"},        {&TfrmHhpW::xbxWSVisible, u"HSVisible"},
    {&TfrmHhpW::xbxWSOpenMinimized, u"HSOpenMinimized"}, {&TfrmHhpW::xbxWSOpenMaximized, u"HSOpenMaximized"},
    {&TfrmHhpW::xbxWSTopmost, u"HSTopmost"},             {&TfrmHhpW::xbxWSLeftScrollBar, u"HSLeftScrollBar"},
    {&TfrmHhpW::xbxWSRTLReadingOrder, u"HSRTLReadOrder"}, {&TfrmHhpW::xbxWSRightAlignedText, u"HSRightAlignedText"},
    {&TfrmHhpW::xbxWSNoParentModify, u"HSANoParentModify"}, {&TfrmHhpW::xbxWSAcceptFiles, u"HSAAcceptFiles"},
    {&TfrmHhpW::xbxWSContextHelp, u"HSAContextHelp"},    {&TfrmHhpW::xbxWSDisabled, u"HSADisabled"},
    {&TfrmHhpW::xbxWSClipSiblingWindows, u"HSAClipSiblingWindow"},
    {&TfrmHhpW::xbxWSClipChildWindows, u"HSAClipChildWindows"},
    {&TfrmHhpW::xbxWSChildWindow, u"HSAChildWindow"},
    {&TfrmHhpW::xbxWSControlParentWindow, u"HSAControlParentWindow"}};

// One optional button of the window: a check box for its flag, a URL and, for the two jump
// buttons, a caption. The home button has no caption, so both caption members are null there, and
// the loops test caption before they use either.
struct GroupField {
    QCheckBox *TfrmHhpW::*group;
    const char16_t *flag;
    QLineEdit *TfrmHhpW::*caption;
    const char16_t *captionField;
    QLineEdit *TfrmHhpW::*url;
    const char16_t *urlField;
};
const GroupField kGroups[] = {
    {&TfrmHhpW::grpHome, u"HBHome", nullptr, nullptr, &TfrmHhpW::fldHomeUrl, u"HHomeURL"},
    {&TfrmHhpW::grpButton1, u"HBJump1", &TfrmHhpW::fldButton1Caption, u"HJump1Caption", &TfrmHhpW::fldButton1Url, u"HJump1URL"},
    {&TfrmHhpW::grpButton2, u"HBJump2", &TfrmHhpW::fldButton2Caption, u"HJump2Caption", &TfrmHhpW::fldButton2Url, u"HJump2URL"}};

} // namespace

// Moves dsW to the row with this name and copies it into the page. An empty name, an undocked page
// or a name without a row changes no control.
void TfrmHHP::LoadWindowProperties(const QString &name)
{
    LogMessage(QStringLiteral("LoadWindowProperties - ") + name);
    if (name.isEmpty() || !frmHhpW)
        return;
    try {
        TfrmHhpW &p = *frmHhpW;
        DataSet &w = m_dm.dsW;
        if (!LocateWindow(w, name))
            return;
        p.fldWindowTitle->setText(w.FieldByName(u"Title").AsString());
        p.cobNonscroll->SetSelected(TColor(w.FieldByName(u"BackColorNonscroll").AsInt64()));
        // The panel is painted from the color box's selection, not from the field, so it shows the
        // color that a save would write.
        SetPanelColor(p.pnlNonscroll, p.cobNonscroll->Selected());
        p.cobScroll->SetSelected(TColor(w.FieldByName(u"BackColorScroll").AsInt64()));
        SetPanelColor(p.pnlScroll, p.cobScroll->Selected());
        p.fldLeft->setValue(w.FieldByName(u"Left").AsInteger());
        p.fldTop->setValue(w.FieldByName(u"Top").AsInteger());
        p.fldHeight->setValue(w.FieldByName(u"Height").AsInteger());
        p.fldWidth->setValue(w.FieldByName(u"Width").AsInteger());
        p.fldContentsWidth->setValue(w.FieldByName(u"HContentsWidth").AsInteger());
        for (const FlagField &f : kNavFlags)
            (p.*f.box)->setChecked(w.FieldByName(f.field).AsBoolean());
        for (const FlagField &f : kTabFlags)
            (p.*f.box)->setChecked(w.FieldByName(f.field).AsBoolean());
        for (const FlagField &f : kButtonFlags)
            (p.*f.box)->setChecked(w.FieldByName(f.field).AsBoolean());
        for (const FlagField &f : kStyleFlags)
            (p.*f.box)->setChecked(w.FieldByName(f.field).AsBoolean());
        for (const GroupField &g : kGroups) {
            (p.*g.group)->setChecked(w.FieldByName(g.flag).AsBoolean());
            if (g.caption)
                (p.*g.caption)->setText(w.FieldByName(g.captionField).AsString());
            (p.*g.url)->setText(w.FieldByName(g.urlField).AsString());
        }
        p.fldWinDefaultTopic->setText(w.FieldByName(u"DefaultTopic").AsString());
        p.fldWinContents->setText(w.FieldByName(u"ContentsFileName").AsString());
        p.fldWinIndex->setText(w.FieldByName(u"IndexFileName").AsString());
        // This is a project setting and not a column of the row. A missing setting counts as on,
        // and only the exact text "True" checks the box.
        p.xbxIndexTab->setChecked(ReadProjectSettingString(QStringLiteral("HtmlHelp"), QStringLiteral("IncludeIndexTab"),
                                                           QStringLiteral("True")) == QLatin1String("True"));
        const int tab = w.FieldByName(u"HDefaultTab").AsInteger();
        LogMessage(QStringLiteral("HDefaultTab=") + QString::number(tab));
        {
            // With the four tabs from LoadFieldsEtc, 0 to 3 select an entry; any other stored
            // number, such as 4 or -1, shows no selection. The blocker keeps loading a row from
            // looking like a choice by the user.
            const QSignalBlocker block(p.cmbDefaultTab);
            p.cmbDefaultTab->setCurrentIndex(tab >= 0 && tab < p.cmbDefaultTab->count() ? tab : -1);
        }
        // Set last, so the name changes only when all fields of the row have reached the page.
        WS_CURRENT_WINDOW = name;
        LogMessage(QStringLiteral("Setting WS_CURRENT_WINDOW=") + name);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("LoadWindowProperties"), What(e));
    }
}

// Writes the page's values into the row with this name and posts it at once. The caller must pass
// the name of the window whose values the page still shows; after the selection has moved on, the
// new name would put one window's values into another's row.
void TfrmHHP::SaveWindowProperties(const QString &name)
{
    LogMessage(QStringLiteral("SaveWindowProperties"));
    if (!frmHhpW)
        return;
    DataSet &w = m_dm.dsW;
    try {
        TfrmHhpW &p = *frmHhpW;
        // Rereads the data before the row is looked up, but only in browse state, so a pending
        // edit is not disturbed.
        if (w.Active() && w.State() == DataSetState::Browse)
            w.Refresh();
        // A name without a row writes nothing: never another window's row.
        if (name.isEmpty() || !LocateWindow(w, name))
            return;
        if (w.State() != DataSetState::Edit && w.State() != DataSetState::Insert)
            w.Edit();
        w.FieldByName(u"Title").SetAsString(p.fldWindowTitle->text());
        w.FieldByName(u"BackColorNonscroll").SetAsInt64(p.cobNonscroll->Selected());
        w.FieldByName(u"BackColorScroll").SetAsInt64(p.cobScroll->Selected());
        w.FieldByName(u"Left").SetAsInteger(p.fldLeft->value());
        w.FieldByName(u"Top").SetAsInteger(p.fldTop->value());
        w.FieldByName(u"Height").SetAsInteger(p.fldHeight->value());
        w.FieldByName(u"Width").SetAsInteger(p.fldWidth->value());
        for (const FlagField &f : kNavFlags)
            w.FieldByName(f.field).SetAsBoolean((p.*f.box)->isChecked());
        w.FieldByName(u"HContentsWidth").SetAsInteger(p.fldContentsWidth->value());
        for (const FlagField &f : kTabFlags)
            w.FieldByName(f.field).SetAsBoolean((p.*f.box)->isChecked());
        // One value for every window of the project.
        WriteProjectSettingString(QStringLiteral("HtmlHelp"), QStringLiteral("IncludeIndexTab"),
                                  p.xbxIndexTab->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
        // currentIndex is -1 when no tab is selected. It is stored like that, and
        // LoadWindowProperties shows it as no selection again.
        w.FieldByName(u"HDefaultTab").SetAsInteger(p.cmbDefaultTab->currentIndex());
        for (const FlagField &f : kButtonFlags)
            w.FieldByName(f.field).SetAsBoolean((p.*f.box)->isChecked());
        for (const GroupField &g : kGroups) {
            w.FieldByName(g.flag).SetAsBoolean((p.*g.group)->isChecked());
            if (g.caption)
                w.FieldByName(g.captionField).SetAsString((p.*g.caption)->text());
            w.FieldByName(g.urlField).SetAsString((p.*g.url)->text());
        }
        for (const FlagField &f : kStyleFlags)
            w.FieldByName(f.field).SetAsBoolean((p.*f.box)->isChecked());
        w.FieldByName(u"DefaultTopic").SetAsString(p.fldWinDefaultTopic->text());
        w.FieldByName(u"ContentsFileName").SetAsString(p.fldWinContents->text());
        w.FieldByName(u"IndexFileName").SetAsString(p.fldWinIndex->text());
        w.Post();
        // The project properties mirror the colors of the Main window only; other windows keep
        // theirs just in their rows. The copy is made after Post, so a row that could not be
        // written leaves the properties unchanged.
        if (name == QLatin1String("Main")) {
            m_host.SetProjectProperty(pp::ScrollColor, QString::number(p.cobScroll->Selected()));
            m_host.SetProjectProperty(pp::NonscrollColor, QString::number(p.cobNonscroll->Selected()));
        }
    } catch (const std::exception &e) {
        // The error is logged and not passed on, so callers such as btnOKClick carry on as if the
        // row had been saved. Cancelling the open edit keeps half-copied values from being posted
        // later.
        LogErrorLine(QStringLiteral("SaveWindowProperties"), What(e));
        if (w.State() == DataSetState::Edit)
            w.Cancel();
    }
}

} // namespace qv
