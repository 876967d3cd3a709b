// The printed-document options dialog: embedding the page forms, loading every setting
// when shown, and OK.

#include "settings/qv_Doc.h"

#include "common/qv_ColorBox.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "editor/qv_EditorSwitches.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "settings/qv_DocHT.h"
#include "settings/qv_DocLayout.h"
#include "settings/qv_DocPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace qv {

namespace {

// Surrounding blanks are trimmed, and the rest must be a decimal integer that fits an int: " 12 "
// gives 12, while "", "1.5" and "99999999999" return false. On failure value ends up as 0, not as
// what the caller had in it, so test the result first.
bool DocStoreWholeNumber(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// Takes property text that may be empty or no number: "3" gives 3, "" or "abc" gives the fallback.
// A number out of range passes through, so the caller checks ranges, as LoadSettings does for the
// page size.
int WholeNumberOr(const QString &text, int fallback)
{
    int n = 0;
    return DocStoreWholeNumber(text, n) ? n : fallback;
}

// LoadSettings compares with exactly "Yes", so the spelling and case here must stay in step with
// it.
QString DocYesNo(bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); }

// Moves a page form's top panel into its host panel and hides whatever else lies there.
void Embed(QWidget *panel, QWidget *host)
{
    // The cast skips children that are not widgets, such as the host's layout.
    for (QObject *child : host->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && w != panel)
            w->hide();
    // The host becomes the panel's Qt owner: the panel is now deleted with the host and no longer
    // with the form it came from.
    panel->setParent(host);
    panel->move(0, 0);
    if (host->layout())
        host->layout()->addWidget(panel);
    // QWidget::setParent() hides the widget it moves, so without this call the page would stay
    // blank.
    panel->show();
}

} // namespace

// Builds the six page forms and moves the pnlMain of each into its place in the dialog. The forms
// stay alive as members because LoadSettings and StoreSettings reach the controls through them.
// The events are wired last, once the forms exist.
void TfrmDoc::EmbedPageForms()
{
    LogMessage(QStringLiteral("Loading Doc Layout Controls"));
    frmDocLayout = std::make_unique<TfrmDocLayout>();
    Embed(frmDocLayout->pnlMain, pnlDocLayoutParent);
    LogMessage(QStringLiteral("Loading Doc FC Controls"));
    frmDocFC = std::make_unique<TfrmDocFC>();
    Embed(frmDocFC->pnlMain, pnlDocFCParent);
    LogMessage(QStringLiteral("Loading Doc FW Controls"));
    frmDocFW = std::make_unique<TfrmDocFW>();
    Embed(frmDocFW->pnlMain, pnlDocFWParent);
    LogMessage(QStringLiteral("Loading Doc AP Controls"));
    frmDocAP = std::make_unique<TfrmDocAP>();
    Embed(frmDocAP->pnlMain, pnlDocAPParent);
    LogMessage(QStringLiteral("Loading Doc BC Controls"));
    frmDocBC = std::make_unique<TfrmDocBC>();
    Embed(frmDocBC->pnlMain, pnlDocBCParent);
    LogMessage(QStringLiteral("Loading Doc HT Controls"));
    frmDocHT = std::make_unique<TfrmDocHT>(m_host);
    Embed(frmDocHT->pnlMain, pnlDocHTParent);

    // The editors' events come to the dialog.
    const std::pair<RichViewEdit *, void (TfrmDoc::*)()> enters[] = {
        {rvFrontCover(), &TfrmDoc::rvFrontCoverEnter}, {rvForeword(), &TfrmDoc::rvForewordEnter},
        {rvHeader(), &TfrmDoc::rvHeaderEnter},         {rvFooter(), &TfrmDoc::rvFooterEnter},
        {rvAppendix(), &TfrmDoc::rvAppendixEnter},     {rvBackCover(), &TfrmDoc::rvBackCoverEnter}};
    for (const auto &[editor, handler] : enters) {
        // The init-capture copies the member pointer into the closure, since the enters array is
        // gone by the time the event fires.
        editor->OnEnter = [this, handler = handler] { (this->*handler)(); };
        // The six editors share this one handler, despite its front-cover name.
        editor->OnCurTextStyleChanged = [this] { rvFrontCoverCurTextStyleChanged(); };
    }
    // The list names the base type because the four pointers have different classes, from which no
    // common element type could be deduced.
    for (TfrmDocPaper *page : std::initializer_list<TfrmDocPaper *>{frmDocFC.get(), frmDocFW.get(), frmDocAP.get(), frmDocBC.get()})
        page->OnImageLoaded = [this](RVControl *control) { DressLoadedImage(control); };
    // Pictures of the header and footer are dressed like those of the other four.
    for (RichViewEdit *band : {rvHeader(), rvFooter()})
        band->OnControlAction = [this](RVControlAction action, int, RVControl *control) {
            // Other control actions arrive here too and are ignored. The null test has to stand
            // before ClassName().
            if (action == rvcaAfterRVFLoad && control && control->ClassName() == QLatin1String("TqvHotImage"))
                DressLoadedImage(control);
        };
    // While the controls are being filled the preview is skipped; FormShow runs it once when the
    // load is done.
    frmDocHT->OnSimulate = [this] {
        if (!m_loading)
            SimulateHelpText();
    };
    frmDocHT->OnPictureTarget = [this](RichViewEdit *editor) { m_pictureTarget = editor; };
}

// Builds and fills the dialog once. The page forms must exist before LoadSettings touches their
// controls, and the dataset must be open before its fields are read. A failure in the loading part
// is logged and ends that part, yet the choice of the first tab still runs.
void TfrmDoc::FormShow()
{
    if (m_shown)
        return;
    // Set before the work starts, so a load that fails is not repeated at the next show.
    m_shown = true;
    // 1.
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    BusyCursor busy;
    m_loading = true;
    try {
        // 2.
        EmbedPageForms();
        DataSet &doc = m_dm.dsDoc;
        if (!doc.Active())
            doc.Open();
        // 3. - 8.
        LoadSettings(doc);
        // 9.
        LoadDocuments();
        // 10.
        QString sample;
        const QString line = LoadStrW(QStringLiteral("IDS_YOUR_HELP_TEXT_WILL_APPEAR_HERE"));
        for (int i = 0; i < 8; ++i)
            sample += line + QLatin1Char(' ');
        frmDocHT->labHT->setText(sample);
        // Loading ends here, so the three previews below are built from the values the controls
        // now hold.
        m_loading = false;
        SimulateTOC();
        SimulateHelpText();
        SimulateIndex();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmDoc.FormShow exception: ") + What(e));
    }
    // 11.
    try {
        btnWinHelpClick();
        // The form is null when embedding failed before reaching it.
        if (frmDocHT)
            frmDocHT->pcHT->setCurrentWidget(frmDocHT->tsHeadngTopicTitles);
    } catch (const std::exception &e) {
        // Only which tab is shown first.
        LogErrorLine(QStringLiteral("TfrmDoc.FormShow tabs"), What(e));
    }
    // Needed after a failure: an exception skips the earlier reset, and the help text preview
    // would then stay switched off.
    m_loading = false;
}

// Copies the settings row and the project properties into the controls. StoreSettings and the end
// of btnOKClick write them back, so a column added here needs its counterpart there under the same
// name.
void TfrmDoc::LoadSettings(DataSet &doc)
{
    auto s = [&doc](const char *column) { return doc.FieldByName(QLatin1String(column)).AsString(); };
    auto b = [&doc](const char *column) { return doc.FieldByName(QLatin1String(column)).AsBoolean(); };
    // A null column becomes empty text rather than 0, and setN in StoreSettings turns empty text
    // back into null.
    auto n = [&doc](const char *column) {
        Field &f = doc.FieldByName(QLatin1String(column));
        return f.IsNull() ? QString() : QString::number(f.AsInteger());
    };
    auto i = [&doc](const char *column) { return doc.FieldByName(QLatin1String(column)).AsInteger(); };
    TfrmDocLayout &l = *frmDocLayout;
    // 3.
    l.fldLeft->setText(n("LeftM"));
    l.fldRight->setText(n("RightM"));
    l.fldTop->setText(n("TopM"));
    l.fldBottom->setText(n("BottomM"));
    l.fldHeaderGap->setText(n("HeaderSpacing"));
    l.fldFooterGap->setText(n("FooterSpacing"));
    const std::pair<QCheckBox *, const char *> pages[] = {
        {l.xbxIncludeCoverPage, "IncludeFrontPage"},      {l.xbxAddBlankAfterFP, "AddBlankAfterFP"},
        {l.xbxIncludeForeword, "IncludeForewordPage"},    {l.xbxAddBlankAfterForeword, "AddBlankAfterForeword"},
        {l.xbxIncludeTOC, "IncludeTOC"},                  {l.xbxAddBlankAfterTOC, "AddBlankAfterTOC"},
        {l.xbxIncludeAppendix, "IncludeAppendix"},        {l.xbxAddBlankAfterAppendix, "AddBlankAfterAppendix"},
        {l.xbxIncludeIndex, "IncludeIndex"},              {l.xbxAddBlankAfterIndex, "AddBlankAfterIndex"},
        {l.xbxIncludeBackCover, "IncludeBackCover"}};
    for (const auto &[box, column] : pages)
        box->setChecked(b(column));
    l.fldLinesAfterHeadings->setText(n("NoLinesAfterHeadingTitle"));
    l.fldLinesAfterTopics->setText(n("NoLinesAfterTopicTitle"));
    l.fldTextAfterHelpText->setText(s("TextAfterHelpText"));
    l.SetAfterHelpTextAlignment(i("TextAfterHelpTextAlignment"));
    l.xbxAddHLineAHT->setChecked(b("AfterHTAddHLine"));
    l.fldBlankLinesAHT->setText(n("BlankLinesAfterHT"));
    // The boxes were set from code, so the click handler is run by hand once they hold their
    // loaded state.
    l.xbxIncludeTOCClick();
    // The property counts page sizes from 1 and the list from 0: "3" selects index 2, and text
    // that is no number falls back to 2, which is index 1. A value of 0 or one beyond the list
    // selects nothing.
    const int size = WholeNumberOr(m_host.GetProjectProperty(pp::PrintPageSize), 2);
    l.fldPageSize->setCurrentIndex(size >= 1 && size <= l.fldPageSize->count() ? size - 1 : -1);
    // Zero or unreadable text means portrait, any other number landscape; btnOKClick writes just
    // "0" or "1".
    const int orientation = WholeNumberOr(m_host.GetProjectProperty(pp::PrintOrientation), 0);
    (orientation != 0 ? l.xbxLandscape : l.xbxPortrait)->setChecked(true);
    // 4.
    fldTocTitle->setText(s("TOCTitle"));
    TOCTitle->Load(doc);
    TOCH->Load(doc);
    TOCT->Load(doc);
    xbxTocShowPageNumbers->setChecked(b("TOCShowPageNumbers"));
    fldTrailingCharacter->setText(s("TOCTrailingCharacter"));
    // 5. (the editors' style sheets come with the documents)
    // 6.
    TfrmDocHT &h = *frmDocHT;
    (b("UseExistingNonscroll") ? h.cbxUseNonscroll : h.cbxUseTitle)->setChecked(true);
    h.HTH->Load(doc);
    h.xbxHTHAddLine->setChecked(b("HTHAddLine"));
    // The comparison is exact: any text other than "Yes", an empty one included, leaves the box
    // unchecked.
    h.xbxAddPageBreakAfterHeading->setChecked(m_host.GetProjectProperty(pp::PrintHeadingsNewPage) == QLatin1String("Yes"));
    h.xbxAddPageBreakAfterTopic->setChecked(m_host.GetProjectProperty(pp::PrintTopicsNewPage) == QLatin1String("Yes"));
    // This property holds "Y" where its three neighbours hold "Yes"; btnOKClick writes it the same
    // way.
    h.xbxFirstTopicAfterHeadingStartsNewPage->setChecked(m_host.GetProjectProperty(pp::FirstTopicNewPage) == QLatin1String("Y"));
    h.xbxDoNotAddHeadings->setChecked(m_host.GetProjectProperty(pp::PrintNoHeadingTitles) == QLatin1String("Yes"));
    h.HTT->Load(doc);
    h.xbxHTTAddLine->setChecked(b("HTTAddLine"));
    // 7.
    h.grpIncludePageNumbers->setChecked(b("IncludePageNumbers"));
    // Runs after the page number group has its loaded state, so that the rules work on the row's
    // value.
    h.ApplyEnableRules();
    h.fldPageNumberFormat->setText(s("PageNumberFormat"));
    (b("PNShowInHeader") ? h.cbxPNHeader : h.cbxPNFooter)->setChecked(true);
    // An empty or unreadable position becomes 150 for the footer and 10 for the header.
    h.fldFooterVPos->setValue(WholeNumberOr(m_host.GetProjectProperty(pp::PrintFooterPosition), 150));
    h.fldHeaderVPos->setValue(WholeNumberOr(m_host.GetProjectProperty(pp::PrintHeaderPosition), 10));
    h.PN->Load(doc);
    // 8.
    fldKTitle->setText(s("KTitle"));
    K->Load(doc);
    grpUseAH->setChecked(b("KUseAlphabeticalHeadings"));
    KAH->Load(doc);
    KW->Load(doc);
}

// Goes through the boxes in table order and stops at the first bad one: it logs the text, warns
// the user, brings the box into view and returns false. The dataset is not touched, which lets
// btnOKClick give up with the row unchanged.
bool TfrmDoc::CheckNumberBoxes()
{
    if (!frmDocLayout || !frmDocHT)
        return true;
    TfrmDocLayout &l = *frmDocLayout;
    TfrmDocHT &h = *frmDocHT;
    // Text is copied out beforehand because line edits and combo boxes hand it over through
    // different calls. Page is the button that opens the box's page.
    struct Box {
        QWidget *Field;
        QString Text;
        QString Caption;
        // When false, empty text is accepted as no value.
        bool Required;
        QPushButton *Page;
        QWidget *Tab; // of the Help Text page, or nullptr
    };
    auto caption = [](const QLabel *group, const QLabel *label) {
        QString c = label->text();
        if (group)
            c = group->text() + QStringLiteral(" - ") + c;
        return c;
    };
    auto inGroup = [](const QString &group, const QLabel *label) { return group + QStringLiteral(" - ") + label->text(); };
    const QString margins = l.grpMargins->title(), distance = l.grpDistance->title();
    // The order decides which box is reported when several are bad. The blank lines box is the one
    // required entry: StoreSettings writes its column as a number and does not clear it for empty
    // text.
    const std::vector<Box> boxes = {
        {l.fldLeft, l.fldLeft->text(), inGroup(margins, l.labLeft), false, btnWinHelp, nullptr},
        {l.fldRight, l.fldRight->text(), inGroup(margins, l.labRight), false, btnWinHelp, nullptr},
        {l.fldTop, l.fldTop->text(), inGroup(margins, l.labTop), false, btnWinHelp, nullptr},
        {l.fldBottom, l.fldBottom->text(), inGroup(margins, l.labBottom), false, btnWinHelp, nullptr},
        {l.fldHeaderGap, l.fldHeaderGap->text(), inGroup(distance, l.labHeaderGap), false, btnWinHelp, nullptr},
        {l.fldFooterGap, l.fldFooterGap->text(), inGroup(distance, l.labFooterGap), false, btnWinHelp, nullptr},
        {l.fldLinesAfterHeadings, l.fldLinesAfterHeadings->text(), caption(nullptr, l.labLinesAfterHeadings), false, btnWinHelp, nullptr},
        {l.fldLinesAfterTopics, l.fldLinesAfterTopics->text(), caption(nullptr, l.labLinesAfterTopics), false, btnWinHelp, nullptr},
        {l.fldBlankLinesAHT, l.fldBlankLinesAHT->text(), inGroup(l.grpAfterHelpText->title(), l.labBlankLinesAHT), true, btnWinHelp, nullptr},
        {h.HTH->cmbSize, h.HTH->cmbSize->currentText(), inGroup(h.grpHTH->title(), h.HTH->labSize), false, btnHelpText, h.tsHeadngTopicTitles},
        {h.HTT->cmbSize, h.HTT->cmbSize->currentText(), inGroup(h.grpHTT->title(), h.HTT->labSize), false, btnHelpText, h.tsHeadngTopicTitles},
        {h.PN->cmbSize, h.PN->cmbSize->currentText(), inGroup(h.grpIncludePageNumbers->text(), h.PN->labSize), false, btnHelpText, h.tsHeader}};
    for (const Box &box : boxes) {
        int value = 0;
        const QString text = box.Text.trimmed();
        // An empty left margin passes, but an empty blank lines box fails, and so does "2.5" in
        // either. The parsed value is dropped here; StoreSettings parses the text again.
        if ((text.isEmpty() && !box.Required) || DocStoreWholeNumber(text, value))
            continue;
        LogMessage(QStringLiteral("TfrmDoc.btnOKClick: not a whole number in ") + box.Caption + QStringLiteral(": ") + box.Text);
        WideMessageBoxDef(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_DOC_WHOLE_NUMBER"),
                          QStringLiteral("Please enter a whole number for \"%s\"."), box.Caption, MB_OK | MB_ICONWARNING, this);
        // The page opens first and then the tab inside it, so that the focus lands on a box the
        // user can see.
        box.Page->click();
        if (box.Tab)
            h.pcHT->setCurrentWidget(box.Tab);
        box.Field->setFocus();
        return false;
    }
    return true;
}

// Writes the controls into the current row. The dataset must already be in Edit or Insert state,
// which btnOKClick sees to, and nothing is posted here. If this throws halfway, the fields written
// so far stay pending until a Post or Cancel.
void TfrmDoc::StoreSettings(DataSet &doc)
{
    auto setS = [&doc](const char *column, const QString &v) { doc.FieldByName(QLatin1String(column)).SetAsString(v); };
    auto setB = [&doc](const char *column, bool v) { doc.FieldByName(QLatin1String(column)).SetAsBoolean(v); };
    // A number box's text into an integer field: empty text clears it.
    auto setN = [&doc](const char *column, const QLineEdit *box) {
        Field &f = doc.FieldByName(QLatin1String(column));
        int value = 0;
        if (box->text().trimmed().isEmpty())
            f.Clear();
        else if (DocStoreWholeNumber(box->text(), value))
            f.SetAsInteger(value);
        else
            throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(box->text()));
    };
    // A negative value means that no alignment is chosen, and the column then keeps what it held.
    auto setAlign = [&doc](const char *column, int alignment) {
        if (alignment >= 0)
            doc.FieldByName(QLatin1String(column)).SetAsInteger(alignment);
    };
    TfrmDocLayout &l = *frmDocLayout;
    TfrmDocHT &h = *frmDocHT;
    // 2.
    setN("LeftM", l.fldLeft);
    setN("RightM", l.fldRight);
    setN("TopM", l.fldTop);
    setN("BottomM", l.fldBottom);
    setN("HeaderSpacing", l.fldHeaderGap);
    setN("FooterSpacing", l.fldFooterGap);
    setB("IncludeFrontPage", l.xbxIncludeCoverPage->isChecked());
    setB("AddBlankAfterFP", l.xbxAddBlankAfterFP->isChecked());
    setB("IncludeForewordPage", l.xbxIncludeForeword->isChecked());
    setB("AddBlankAfterForeword", l.xbxAddBlankAfterForeword->isChecked());
    setB("IncludeTOC", l.xbxIncludeTOC->isChecked());
    setB("AddBlankAfterTOC", l.xbxAddBlankAfterTOC->isChecked());
    setB("IncludeAppendix", l.xbxIncludeAppendix->isChecked());
    setB("AddBlankAfterAppendix", l.xbxAddBlankAfterAppendix->isChecked());
    // No index without a table of contents, whatever the row held.
    setB("IncludeIndex", l.xbxIncludeTOC->isChecked() && l.xbxIncludeIndex->isChecked());
    // Only the index itself is forced off; its blank page flag is stored as the box shows it.
    setB("AddBlankAfterIndex", l.xbxAddBlankAfterIndex->isChecked());
    setB("IncludeBackCover", l.xbxIncludeBackCover->isChecked());
    setN("NoLinesAfterHeadingTitle", l.fldLinesAfterHeadings);
    setN("NoLinesAfterTopicTitle", l.fldLinesAfterTopics);
    setS("TextAfterHelpText", l.fldTextAfterHelpText->text());
    setAlign("TextAfterHelpTextAlignment", l.AfterHelpTextAlignment());
    setB("AfterHTAddHLine", l.xbxAddHLineAHT->isChecked());
    // CheckNumberBoxes requires a number in this box, so there is no empty text to turn into null.
    doc.FieldByName(u"BlankLinesAfterHT").SetAsInteger(l.fldBlankLinesAHT->text().trimmed().toInt());
    // 4.
    setS("TOCTitle", fldTocTitle->text());
    TOCTitle->Store(doc);
    TOCH->Store(doc);
    TOCT->Store(doc);
    setB("TOCShowPageNumbers", xbxTocShowPageNumbers->isChecked());
    setS("TOCTrailingCharacter", fldTrailingCharacter->text());
    // 5.
    setB("UseExistingNonscroll", h.cbxUseNonscroll->isChecked());
    h.HTH->Store(doc);
    setB("HTHAddLine", h.xbxHTHAddLine->isChecked());
    h.HTT->Store(doc);
    setB("HTTAddLine", h.xbxHTTAddLine->isChecked());
    // 6.
    setB("IncludePageNumbers", h.grpIncludePageNumbers->isChecked());
    setS("PageNumberFormat", h.fldPageNumberFormat->text());
    setB("PNShowInHeader", h.cbxPNHeader->isChecked());
    h.PN->Store(doc);
    // 7.
    setS("KTitle", fldKTitle->text());
    K->Store(doc);
    setB("KUseAlphabeticalHeadings", grpUseAH->isChecked());
    KAH->Store(doc);
    KW->Store(doc);
}

// An exception at any step is logged and the dialog stays open, since accept() comes last. If it
// happens before Post, the row is still pending and reject() cancels it; after Post the row is
// already saved.
void TfrmDoc::btnOKClick()
{
    // OK may come before the first show; the steps below read the page forms, so they are built
    // and filled first.
    if (!frmDocLayout)
        FormShow();
    try {
        // Every box is checked before anything is stored, so that a bad one changes nothing.
        if (!CheckNumberBoxes())
            return;
        DataSet &doc = m_dm.dsDoc;
        // 1.
        if (doc.State() != DataSetState::Edit && doc.State() != DataSetState::Insert)
            doc.Edit();
        // 2., 4.-7.
        StoreSettings(doc);
        // 8.
        SaveDocuments(doc);
        // 9.
        doc.Post();
        // The properties and the paper go with the row, never before it.
        TfrmDocLayout &l = *frmDocLayout;
        TfrmDocHT &h = *frmDocHT;
        // Turns the list index back into the number counted from 1: index 1 is stored as "2". With
        // nothing selected, -1 becomes 0, which the loader shows as no selection again.
        const int size = l.fldPageSize->currentIndex() + 1;
        m_host.SetProjectProperty(pp::PrintPageSize, QString::number(size));
        // The global is set along with the property, so that both hold the same choice.
        PDF_PAGE_SIZE = size;
        const bool portrait = l.xbxPortrait->isChecked();
        m_host.SetProjectProperty(pp::PrintOrientation, portrait ? QStringLiteral("0") : QStringLiteral("1"));
        PDF_PAGE_ORIENTATION = portrait ? 0 : 1;
        m_host.SetProjectProperty(pp::PrintHeadingsNewPage, DocYesNo(h.xbxAddPageBreakAfterHeading->isChecked()));
        m_host.SetProjectProperty(pp::PrintTopicsNewPage, DocYesNo(h.xbxAddPageBreakAfterTopic->isChecked()));
        m_host.SetProjectProperty(pp::FirstTopicNewPage,
                                  h.xbxFirstTopicAfterHeadingStartsNewPage->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
        m_host.SetProjectProperty(pp::PrintNoHeadingTitles, DocYesNo(h.xbxDoNotAddHeadings->isChecked()));
        m_host.SetProjectProperty(pp::PrintFooterPosition, h.fldFooterVPos->text());
        m_host.SetProjectProperty(pp::PrintHeaderPosition, h.fldHeaderVPos->text());
        accept();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmDoc.btnOKClick exception: ") + What(e));
    }
}

// Qt calls this for Escape and for closing the window as well as for Cancel.
void TfrmDoc::reject()
{
    // What a failed OK left in the row must not reach a later post of it.
    try {
        DataSet &doc = m_dm.dsDoc;
        if (doc.State() == DataSetState::Edit || doc.State() == DataSetState::Insert)
            doc.Cancel();
    } catch (const std::exception &e) {
        // A failing Cancel is logged and swallowed, so the dialog closes anyway.
        LogMessage(QStringLiteral("TfrmDoc.Cancel exception: ") + What(e));
    }
    QDialog::reject();
}

} // namespace qv
