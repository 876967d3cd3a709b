// The web-site options dialog: loading from storage, OK, and the values stored at once
// (image pickers, colour edits, tab boxes).

#include "settings/qv_Website.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_ColorBox.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/FontFamilies.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace qv {

namespace {

// The dialog's values live in three stores: columns of the dsWeb row, numbered project properties
// (pp::), and project settings under this section name. A value has to be loaded from the same
// store that OK or its own handler writes it to.
const QString kSection = QStringLiteral("Website");

// Spelling of the yes/no project properties. The loading code compares with exactly "Yes" or "No",
// so the two sides must change together.
QString YesNo(bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); }

// "N" and "Y" stand for a text that was never given.
QString ShownText(const QString &v) { return v == QLatin1String("N") || v == QLatin1String("Y") ? QString() : v; }

// The whole number of a text field, or the default when it is none.
int WholeNumber(const QString &text, int def)
{
    // toInt takes the whole text or nothing: " 12 " gives 12, while "12px" and an empty field give
    // def. A negative number is passed through, as no range is checked here.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : def;
}

// findText returns -1 for a size that is not in the list, and index -1 leaves the box with nothing
// selected instead of a wrong size.
void SelectSize(QComboBox *box, const QString &stored) { box->setCurrentIndex(box->findText(stored, Qt::MatchExactly)); }

// Counterpart of SelectSize: a selected number is stored as an integer, while no selection or an
// entry that is not a number clears the field, so no 0 is ever stored in place of a missing size.
void StoreSize(Field &f, const QComboBox *box)
{
    // Stays false when nothing is selected, because toInt is then not reached; that is what leads
    // to Clear below.
    bool ok = false;
    const int n = box->currentIndex() >= 0 ? box->currentText().toInt(&ok) : 0;
    if (ok)
        f.SetAsInteger(n);
    else
        f.Clear();
}

// The property store keeps one item a line: every line break of the head text becomes a blank.
QString OneLine(QString text)
{
    // The pair has to go first: "a\r\nb" becomes "a b", whereas replacing the single characters
    // first would leave two blanks.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Unicode paragraph and line separators count as line breaks too, here and in the next
    // replacement.
    text.replace(QChar(0x2029), QLatin1Char(' '));
    text.replace(QChar(0x2028), QLatin1Char(' '));
    return text;
}

// The settings file trims blanks and one pair of enclosing quotes from a value read back; a
// value that begins or ends with either gets a pair of its own, so that it reads back as typed.
QString Protected(const QString &value)
{
    // Either kind of quote counts, and so does any white space, because both are lost at the edges
    // on reading.
    auto edge = [](QChar c) { return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\''); };
    if (value.isEmpty() || (!edge(value.front()) && !edge(value.back())))
        return value;
    // One pair is enough, since one pair is removed on reading: a value of blank and comma is
    // written as quote, blank, comma, quote and comes back with its blank.
    return QLatin1Char('"') + value + QLatin1Char('"');
}

} // namespace

// Fills the controls first and the simulation second. LoadFieldsFromTable catches its own
// exceptions, so the simulation is still loaded after fields that failed.
void TfrmWebsite::FormCreate()
{
    try {
        // Marks the time in which controls change through loading and not by the author. It is
        // reset after the catch block, so a failed load does not leave it set.
        BO_WEBSITE_LOADING = true;
        LoadFieldsFromTable();
        LoadSimulation();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmWebsite.FormCreate exception: ") + What(e));
    }
    BO_WEBSITE_LOADING = false;
}

// Copies the stores into the controls. Everything runs in one try block: the first exception is
// logged and the controls after that point keep what they had. It also writes, because missing or
// unusable project properties are replaced by their defaults on the way.
void TfrmWebsite::LoadFieldsFromTable()
{
    try {
        DataSet &web = m_dm.dsWeb;
        auto s = [&web](const char *column) { return web.FieldByName(QLatin1String(column)).AsString(); };
        auto b = [&web](const char *column) { return web.FieldByName(QLatin1String(column)).AsBoolean(); };

        // 1.
        fldCBackColor->setText(s("BackColor"));
        fldCWidth->setText(s("Width"));
        fldCActiveColor->setText(s("Activecolor"));
        fldCLastVisitedColor->setText(s("LastVisitedColor"));
        fldTOCTitle->setText(s("TitleText"));
        cmbTOCFont->setCurrentText(s("TitleFont"));
        fldTOCSize->setText(s("TitleSize"));
        fldCTOCColor->setText(s("TitleColor"));
        fldHFont->setCurrentText(s("HeadingFont"));
        fldHSize->setText(s("HeadingSize"));
        fldHColor->setText(s("HeadingColor"));
        // 2.
        if (m_host.GetProjectProperty(pp::WebHeadingsBold).size() < 2)
            m_host.SetProjectProperty(pp::WebHeadingsBold, QStringLiteral("No"));
        // An empty or one-letter value has just been replaced by "No", so a project without this
        // setting shows the box unticked; any other text than "No" ticks it.
        xbxHBold->setChecked(m_host.GetProjectProperty(pp::WebHeadingsBold) != QLatin1String("No"));
        // 3.
        fldCText->setText(s("CopyrightText"));
        fldCFont->setCurrentText(s("CopyrightFont"));
        fldCSize->setText(s("CopyrightSize"));
        fldCColor->setText(s("CopyrightColor"));
        fldImageClosed->setText(s("ImageClosed"));
        fldImageOpen->setText(s("ImageOpen"));
        fldImageTopic->setText(s("ImageTopic"));
        fldPosFromTop->setText(s("ImagePosFromTop"));
        xbxFrame->setChecked(b("FrameBorder"));
        // 4.
        xbxShowPageNameInUrl->setChecked(ReadProjectSettingInteger(kSection, QStringLiteral("ShowPageNamesInURL"), 1) == 1);
        // Only a stored 1 ticks these boxes; any other number leaves them unticked. OK writes 1 or
        // 0.
        xbxScroll->setChecked(ReadProjectSettingInteger(kSection, QStringLiteral("AutoScroll"), 1) == 1);
        xbxCollapse->setChecked(ReadProjectSettingInteger(kSection, QStringLiteral("AutoCollapseHeadings"), 0) == 1);
        // 5.
        LoadTopSection(web);
        // 6.
        const TColor top = HtmlToColor(s("TopBackColor"));
        // One converted colour goes to the editor, the images panel and the colour box, so the
        // three agree from the start.
        rvV->SetBackgroundColor(int(top));
        SetPanelColor(pnlImages, top);
        cobBackColor->SetSelected(top);
        // 7.
        fldBackImage->setText(s("TopBackImage"));
        // An empty column is shown as 50, the same number OK stores when this field holds no whole
        // number.
        fldTopSectionHeight->setText(s("TopSectionHeight").isEmpty() ? QStringLiteral("50") : s("TopSectionHeight"));
        // 8.
        LoadedContentsImage = s("ContentsImage");
        // The three tab image names are remembered as loaded, because btnOKClick writes each
        // column only when its field differs from this copy.
        LoadedIndexImage = s("IndexImage");
        LoadedSearchImage = s("SearchImage");
        fldContentsTab->setText(LoadedContentsImage);
        fldIndexTab->setText(LoadedIndexImage);
        fldSearchTab->setText(LoadedSearchImage);
        // 9.
        xbxContentsTab->setChecked(b("UseContentsImage"));
        xbxIndexTab->setChecked(b("UseIndexImage"));
        xbxSearchTab->setChecked(b("UseSearchImage"));
        xbxSUseBackImage->setChecked(b("SUseBackImage"));
        cobSBackColor->SetSelected(HtmlToColor(s("SBackColor")));
        fldSBackImage->setText(s("SBackImage"));
        cmbSFont->setCurrentText(s("SFont"));
        // A stored size that the list lacks leaves the box empty, and OK then clears the column
        // through StoreSize.
        SelectSize(cmbSSize, s("SSize"));
        cobSFontColor->SetSelected(HtmlToColor(s("SFontColor")));
        xbxPrefixSearchWithNumbers->setChecked(b("SPrefixNumbers"));
        xbxHighlightSearchResults->setChecked(b("SExactMatchBold"));
        xbxSResultsUseBackImage->setChecked(b("SResultsUseBackImage"));
        cobSResultsBackColor->SetSelected(HtmlToColor(s("SResultsBackColor")));
        fldSResultsBackImage->setText(s("SResultsBackImage"));
        xbxIUseBackImage->setChecked(b("IUseBackImage"));
        cobIBackColor->SetSelected(HtmlToColor(s("IBackColor")));
        fldIBackImage->setText(s("IBackImage"));
        cmbIFont->setCurrentText(s("IFont"));
        SelectSize(cmbISize, s("ISize"));
        cobIFontColor->SetSelected(HtmlToColor(s("IFontColor")));
        // 10., 11.
        xbxEnableRanking->setChecked(m_host.GetProjectProperty(pp::WebRanking) != QLatin1String("No"));
        // setChecked does not emit clicked, so the click handler is called by hand, after the box
        // has its loaded state.
        xbxEnableRankingClick();
        // The opposite default to the box above: ranking is on unless "No" is stored, its caption
        // is hidden unless "Yes" is stored.
        xbxShowRankingCaption->setChecked(m_host.GetProjectProperty(pp::WebRankingCaptionShown) == QLatin1String("Yes"));
        // 12. The caption is preset once per program settings file.
        const QString ini = m_host.kxIni ? m_host.kxIni->IniFile : QString();
        // Without a settings file there is nowhere to note that the preset was done, so it is
        // skipped. The note belongs to the program and not to the project, so later projects keep
        // the caption they have.
        if (!ini.isEmpty() && ReadIniInteger(ini, QStringLiteral("IDE"), QStringLiteral("RankedBefore"), 0) == 0) {
            WriteIniInteger(ini, QStringLiteral("IDE"), QStringLiteral("RankedBefore"), 1);
            m_host.SetProjectProperty(pp::WebRankingCaption, LoadStrW(QStringLiteral("IDS_RANK")));
        }
        // Read again after the preset, so a caption stored a moment ago is shown at once.
        fldRankingCaption->setText(ShownText(m_host.GetProjectProperty(pp::WebRankingCaption)));
        // 13., 14.
        fldHEAD->setPlainText(ShownText(m_host.GetProjectProperty(pp::HtmlHeadText)));
        xbxUsePercentageSymbol->setChecked(m_host.GetProjectProperty(pp::WebRankingPercent) != QLatin1String("No"));
        // 15.
        const std::tuple<int, int, QSpinBox *> weights[] = {{pp::WebRankTitles, 15, fldPercentageTitle},
                                                            {pp::WebRankKeywords, 25, fldPercentageKeywords},
                                                            {pp::WebRankText, 60, fldPercentageHelpText}};
        // The defaults 15, 25 and 60 add up to the 100 that btnOKClick demands, so a project
        // without weights passes its check unchanged.
        for (const auto &[property, def, spin] : weights) {
            const QString v = m_host.GetProjectProperty(property).trimmed();
            int value = def;
            // A value that does not start with a digit is replaced in the project as well. One
            // such as "40%" starts with a digit but is no whole number: the default is shown and
            // the property stays as it is until OK.
            if (v.isEmpty() || !v.at(0).isDigit())
                m_host.SetProjectProperty(property, QString::number(def));
            else
                value = WholeNumber(v, def);
            spin->setValue(value);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("LoadFieldsFromTable exception: ") + What(e));
    }
}

// Loads the formatted top section into the editor and records in m_rvLoaded whether that worked,
// which SaveTopSection relies on. An empty column counts as loaded and gives an empty document.
void TfrmWebsite::LoadTopSection(DataSet &web)
{
    m_rvLoaded = true;
    const QByteArray blob = web.FieldByName(u"RV").AsBytes();
    try {
        rvV->Clear();
        if (!blob.isEmpty())
            rvV->LoadRVF(blob);
        rvV->Format();
    } catch (const std::exception &e) {
        // An unreadable document is kept as stored unless the author writes a new one.
        m_rvLoaded = false;
        // Drops whatever part was read before the failure, so the author starts from an empty
        // editor.
        rvV->Clear();
        LogMessage(QStringLiteral("LoadRVFFromStream ABC58 exception: ") + What(e));
        LogMessage(QStringLiteral("* EXCEPT LoadRVFFromStream ABC58: ") + What(e));
    }
    if (MasterStyles)
        LoadMasterStylesForCurrentPage(*rvV, *MasterStyles);
    // Has to come last: loading and styling work on the document too, and from here on the flag
    // should stand for the author's own edits, which SaveTopSection asks about.
    rvV->SetModified(false);
}

// Writes the editor's document to the row, which the caller must already have put into edit state.
// With a document that failed to load, the stored bytes are left alone unless the author typed
// something new. An unmodified document that did load is written again, but without a new
// RVModified time.
void TfrmWebsite::SaveTopSection(DataSet &web)
{
    // Taken before the clean-up of styles below, which itself works on the document.
    const bool modified = rvV->Modified();
    if (!m_rvLoaded && !modified) {
        LogMessage(QStringLiteral("  Top section not loaded, left as stored"));
        return;
    }
    if (modified)
        web.FieldByName(u"RVModified").SetAsDateTime(QDateTime::currentDateTime());
    // Styles no longer used are dropped before the document is turned into bytes, so they do not
    // go into the column.
    rvV->DeleteUnusedStyles(true, true, true);
    web.FieldByName(u"RV").SetAsBytes(rvV->SaveRVF());
}

// Makes the row writable. A row already in Edit or Insert is used as it is, with the values set so
// far, so callers can call this before each write without checking the state.
void TfrmWebsite::EditWeb(DataSet &web)
{
    if (web.State() != DataSetState::Edit && web.State() != DataSetState::Insert)
        web.Edit();
}

// Checks the ranking weights before anything is stored, then writes the project properties, the
// row and the project settings, in that order. accept comes last, so an exception on the way is
// logged and leaves the dialog open; reject then cancels a row that is still being edited.
void TfrmWebsite::btnOKClick()
{
    try {
        // 1.
        int total = fldPercentageTitle->value() + fldPercentageKeywords->value() + fldPercentageHelpText->value();
        // Three zeros are taken as no choice and become 100, 0, 0, which lets the check below
        // pass. The total is set along with the field, as it is not added up again.
        if (total == 0) {
            fldPercentageTitle->setValue(100);
            total = 100;
        }
        // 40, 30 and 20 make 90: the author is warned and taken to the ranking page, and nothing
        // has been stored yet.
        if (total != 100) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_RANK_PERCENTAGES_MUST_BE_100"), QString(), MB_OK, this);
            pcMain->setCurrentWidget(tsRanking);
            return;
        }
        // 2.
        m_host.SetProjectProperty(pp::WebRanking, YesNo(xbxEnableRanking->isChecked()));
        m_host.SetProjectProperty(pp::WebRankingCaptionShown, YesNo(xbxShowRankingCaption->isChecked()));
        m_host.SetProjectProperty(pp::WebRankingCaption, fldRankingCaption->text());
        m_host.SetProjectProperty(pp::WebRankingPercent, YesNo(xbxUsePercentageSymbol->isChecked()));
        // The weights go out as decimal text, the form whose first character LoadFieldsFromTable
        // tests for a digit.
        m_host.SetProjectProperty(pp::WebRankTitles, QString::number(fldPercentageTitle->value()));
        m_host.SetProjectProperty(pp::WebRankKeywords, QString::number(fldPercentageKeywords->value()));
        m_host.SetProjectProperty(pp::WebRankText, QString::number(fldPercentageHelpText->value()));
        // 3.
        LogMessage(QStringLiteral("Saving Website Options"));
        // The line breaks are not brought back on loading: a head text typed on three lines shows
        // as one line the next time.
        m_host.SetProjectProperty(pp::HtmlHeadText, OneLine(fldHEAD->toPlainText()));
        // 4.
        DataSet &web = m_dm.dsWeb;
        // Needed before the first field is set: neither SaveTopSection nor the three setters below
        // start the editing themselves.
        EditWeb(web);
        auto set = [&web](const char *column, const QString &v) { web.FieldByName(QLatin1String(column)).SetAsString(v); };
        auto setB = [&web](const char *column, bool v) { web.FieldByName(QLatin1String(column)).SetAsBoolean(v); };
        auto setI = [&web](const char *column, int v) { web.FieldByName(QLatin1String(column)).SetAsInteger(v); };
        // 5.
        SaveTopSection(web);
        LogMessage(QStringLiteral("  Saved RV"));
        // 6.
        set("TopBackImage", fldBackImage->text());
        // This column has no box of its own; it follows from whether an image name is given.
        setB("UseBackImage", !fldBackImage->text().isEmpty());
        setB("UseContentsImage", xbxContentsTab->isChecked());
        setB("UseIndexImage", xbxIndexTab->isChecked());
        setB("UseSearchImage", xbxSearchTab->isChecked());
        // Text such as "abc" or an empty field is stored as 50. The other number fields work
        // alike, each with its own default: 200 for the width, 12, 10 and 8 for the text sizes.
        setI("TopSectionHeight", WholeNumber(fldTopSectionHeight->text(), 50));
        LogMessage(QStringLiteral("  Saved Top Section"));
        // 7.
        setB("SUseBackImage", xbxSUseBackImage->isChecked());
        set("SBackColor", ColorToHtml(cobSBackColor->Selected()));
        set("SBackImage", fldSBackImage->text());
        set("SFont", PlainFontFamily(cmbSFont->currentText()));
        // Not done through setI, because a box without a selection must clear the column and not
        // store a number.
        StoreSize(web.FieldByName(u"SSize"), cmbSSize);
        set("SFontColor", ColorToHtml(cobSFontColor->Selected()));
        setB("SPrefixNumbers", xbxPrefixSearchWithNumbers->isChecked());
        // Not to be confused with xbxHighlightSearchResults2, whose state goes to the project
        // settings as EnableSearchHighlighting.
        setB("SExactMatchBold", xbxHighlightSearchResults->isChecked());
        setB("SResultsUseBackImage", xbxSResultsUseBackImage->isChecked());
        set("SResultsBackColor", ColorToHtml(cobSResultsBackColor->Selected()));
        set("SResultsBackImage", fldSResultsBackImage->text());
        LogMessage(QStringLiteral("  Saved Search Settings"));
        // 8.
        setB("IUseBackImage", xbxIUseBackImage->isChecked());
        set("IBackColor", ColorToHtml(cobIBackColor->Selected()));
        set("IBackImage", fldIBackImage->text());
        set("IFont", PlainFontFamily(cmbIFont->currentText()));
        StoreSize(web.FieldByName(u"ISize"), cmbISize);
        set("IFontColor", ColorToHtml(cobIFontColor->Selected()));
        // 9.
        set("BackColor", fldCBackColor->text());
        setI("Width", WholeNumber(fldCWidth->text(), 200));
        set("Activecolor", fldCActiveColor->text());
        set("LastVisitedColor", fldCLastVisitedColor->text());
        set("TitleText", fldTOCTitle->text());
        set("TitleFont", PlainFontFamily(cmbTOCFont->currentText()));
        setI("TitleSize", WholeNumber(fldTOCSize->text(), 12));
        set("TitleColor", fldCTOCColor->text());
        set("HeadingFont", PlainFontFamily(fldHFont->currentText()));
        setI("HeadingSize", WholeNumber(fldHSize->text(), 10));
        set("HeadingColor", fldHColor->text());
        m_host.SetProjectProperty(pp::WebHeadingsBold, YesNo(xbxHBold->isChecked()));
        set("CopyrightText", fldCText->text());
        set("CopyrightFont", PlainFontFamily(fldCFont->currentText()));
        setI("CopyrightSize", WholeNumber(fldCSize->text(), 8));
        set("CopyrightColor", fldCColor->text());
        set("ImageClosed", fldImageClosed->text());
        set("ImageOpen", fldImageOpen->text());
        set("ImageTopic", fldImageTopic->text());
        setI("ImagePosFromTop", WholeNumber(fldPosFromTop->text(), 50));
        setB("FrameBorder", xbxFrame->isChecked());
        // An unchanged name leaves its column untouched. A name from the picker was posted
        // already, but it differs from the loaded copy and so is written again with the same text.
        if (fldContentsTab->text() != LoadedContentsImage)
            set("ContentsImage", fldContentsTab->text());
        if (fldIndexTab->text() != LoadedIndexImage)
            set("IndexImage", fldIndexTab->text());
        if (fldSearchTab->text() != LoadedSearchImage)
            set("SearchImage", fldSearchTab->text());
        // 10.
        web.Post();
        // 11.
        WriteProjectSettingInteger(kSection, QStringLiteral("ShowPageNamesInURL"), xbxShowPageNameInUrl->isChecked() ? 1 : 0);
        // The project settings are not part of the row and follow its post, so when the post
        // throws they keep their old values.
        WriteProjectSettingInteger(kSection, QStringLiteral("AutoScroll"), xbxScroll->isChecked() ? 1 : 0);
        WriteProjectSettingInteger(kSection, QStringLiteral("AutoCollapseHeadings"), xbxCollapse->isChecked() ? 1 : 0);
        // Delimiters may well begin or end with a blank or a quote, which the settings file would
        // strip without Protected.
        WriteProjectSettingString(kSection, QStringLiteral("Delimiters"), Protected(fldDelimiters->text()));
        // This setting and the next are stored as the words True and False, unlike the 1 and 0
        // above; whatever reads them must expect that form.
        WriteProjectSettingString(kSection, QStringLiteral("BehaviorHighlightMatchingWordsAsOnePhrase"),
                                  cbxHighlightAsOnePhrase->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
        WriteProjectSettingString(kSection, QStringLiteral("EnableSearchHighlighting"),
                                  xbxHighlightSearchResults2->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
        // 12.
        LogMessage(QStringLiteral("Saved all Website data OK"));
        accept();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmWebsite.btnOKClick exception: ") + What(e));
    }
}

// Also runs for Escape and the window's close button, as QDialog routes both here. Only the row's
// pending edit is dropped: images, colours and tab boxes posted by their own handlers stay stored.
void TfrmWebsite::reject()
{
    // What a failed OK left half-stored in the row must not reach the next post.
    try {
        DataSet &web = m_dm.dsWeb;
        if (web.State() == DataSetState::Edit || web.State() == DataSetState::Insert)
            web.Cancel();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmWebsite.Cancel exception: ") + What(e));
    }
    // Outside the try block, so the dialog closes even when the cancel failed.
    QDialog::reject();
}

// ---- stored at once ----

void TfrmWebsite::PickImage(QLineEdit *field, const char *column, bool refreshPreview)
{
    const QString folder = WebImagesFolder();
    // The dialog opens in the images folder, made when it is missing.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    QFileDialog dialog(this, QStringLiteral("Select an Icon"), folder);
    dialog.setObjectName(QStringLiteral("OpenPictureDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Images (*.jpg *.jpeg *.gif *.bmp *.shg *.png)"));
    if (ShowModal(dialog) != mrOk || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (!QFileInfo(chosen).isFile())
        return;
    const QString name = QFileInfo(chosen).fileName();
    // A picture named logo.png from any folder ends up as logo.png in the images folder, and only
    // that name is stored. One picked from the images folder itself already exists there and is
    // not copied.
    const QString target = folder + QLatin1Char('/') + name;
    // A file of that name already in the folder is kept and used.
    if (folder.isEmpty() || (!QFileInfo::exists(target) && (!QDir().mkpath(folder) || !FileCopy(chosen, target)))) {
        // Reached when there is no images folder, when it cannot be made, or when the copy fails;
        // the field and the row keep their old picture.
        MessageBox(QStringLiteral("The picture could not be copied into the web-site images folder \"%1\", so it was not chosen.")
                       .arg(folder),
                   LoadStrW(QStringLiteral("IDS_WARNING")), MB_OK | MB_ICONWARNING);
        return;
    }
    try {
        field->setText(name);
        DataSet &web = m_dm.dsWeb;
        EditWeb(web);
        web.FieldByName(QLatin1String(column)).SetAsString(name);
        web.Post();
        // Refreshed after the post, when both the field and the row hold the new name.
        if (refreshPreview)
            LoadCurrentSimulation();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmWebsite image picker: ") + What(e));
    }
}

void TfrmWebsite::fldBackImageButtonClick() { PickImage(fldBackImage, "TopBackImage", true); }
void TfrmWebsite::fldContentsTabButtonClick() { PickImage(fldContentsTab, "ContentsImage", true); }
void TfrmWebsite::fldIndexTabButtonClick() { PickImage(fldIndexTab, "IndexImage", true); }
void TfrmWebsite::fldSearchTabButtonClick() { PickImage(fldSearchTab, "SearchImage", true); }
// The pictures for search, its results and the index do not refresh the simulation, unlike the top
// section and tab pictures above.
void TfrmWebsite::fldSBackImageButtonClick() { PickImage(fldSBackImage, "SBackImage", false); }
void TfrmWebsite::fldSResultsBackImageButtonClick() { PickImage(fldSResultsBackImage, "SResultsBackImage", false); }
void TfrmWebsite::fldIBackImageButtonClick() { PickImage(fldIBackImage, "IBackImage", false); }

// Posts the box's colour as HTML text, the form HtmlToColor turns back into a colour on loading. A
// failure is only logged and the box keeps showing the new colour.
void TfrmWebsite::StoreColor(TColorBox *box, const char *column)
{
    try {
        DataSet &web = m_dm.dsWeb;
        EditWeb(web);
        web.FieldByName(QLatin1String(column)).SetAsString(ColorToHtml(box->Selected()));
        web.Post();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmWebsite colour edit: ") + What(e));
    }
}

// btnOKClick does not write TopBackColor, so the value depends on this handler. The simulation is
// refreshed after the colour is in the row.
void TfrmWebsite::cobBackColorChange()
{
    StoreColor(cobBackColor, "TopBackColor");
    LoadCurrentSimulation();
}
void TfrmWebsite::cobSBackColorChange() { StoreColor(cobSBackColor, "SBackColor"); }
void TfrmWebsite::cobSFontColorChange() { StoreColor(cobSFontColor, "SFontColor"); }
void TfrmWebsite::cobSResultsBackColorChange() { StoreColor(cobSResultsBackColor, "SResultsBackColor"); }
void TfrmWebsite::cobIBackColorChange() { StoreColor(cobIBackColor, "IBackColor"); }
void TfrmWebsite::cobIFontColorChange() { StoreColor(cobIFontColor, "IFontColor"); }

// This colour belongs to the project settings and not to the row, so no edit or post is involved.
void TfrmWebsite::cobHighlightColorChange()
{
    WriteProjectSettingString(kSection, QStringLiteral("SearchHighlightColor"), ColorToHtml(cobHighlightColor->Selected()));
}

// The three tab boxes are stored together: whichever was clicked, all three columns get the state
// now shown, and the simulation is refreshed after the post.
void TfrmWebsite::xbxContentsTabClick()
{
    // Connected to the boxes' clicks: only the author's own change is stored.
    try {
        DataSet &web = m_dm.dsWeb;
        EditWeb(web);
        web.FieldByName(u"UseContentsImage").SetAsBoolean(xbxContentsTab->isChecked());
        web.FieldByName(u"UseIndexImage").SetAsBoolean(xbxIndexTab->isChecked());
        web.FieldByName(u"UseSearchImage").SetAsBoolean(xbxSearchTab->isChecked());
        web.Post();
        LoadCurrentSimulation();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmWebsite tab box: ") + What(e));
    }
}

// Changes the text field and the simulation only. Unlike the colour boxes, these colours reach the
// row when OK copies the fields, so closing the dialog without OK drops them.
void TfrmWebsite::PickColor(QLineEdit *field)
{
    field->setText(PickWebColor(field->text()));
    LoadCurrentSimulation();
}

void TfrmWebsite::fldCBackColorButtonClick() { PickColor(fldCBackColor); }
void TfrmWebsite::fldCActiveColorButtonClick() { PickColor(fldCActiveColor); }
void TfrmWebsite::fldCLastVisitedColorButtonClick() { PickColor(fldCLastVisitedColor); }
void TfrmWebsite::fldCTOCColorButtonClick() { PickColor(fldCTOCColor); }
void TfrmWebsite::fldHColorButtonClick() { PickColor(fldHColor); }
void TfrmWebsite::fldCColorButtonClick() { PickColor(fldCColor); }

} // namespace qv
