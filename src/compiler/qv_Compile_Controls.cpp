// The compile dialog's controls: target buttons, options restored when shown, options
// stored the moment they change, copy-to folders, help, cancel and "Compile again!".
#include "compiler/qv_Compile.h"

#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "platform/forms/Application.h"
#include "platform/system/Exception.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_dm.h"
#include "platform/forms/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace qv {

namespace {

constexpr int kButtonLeft = 3, kButtonStep = 55, kButtonWidth = 110, kButtonHeight = 50;

} // namespace

void TfrmCompile::ConnectControlHandlers()
{
    // The target buttons stand where FormShow puts them.
    int top = kButtonLeft;
    for (QPushButton *b : {btnWinHelp, btnHtmlHelp, btnWebsite, btnDoc, btnPDF, btnPocketPC, btnWx}) {
        b->setParent(RzPanel9);
        b->setGeometry(kButtonLeft, top, kButtonWidth, kButtonHeight);
        top += kButtonStep;
    }
    RzPanel9->setFixedWidth(kButtonWidth + 2 * kButtonLeft);
    RzPanel9->setMinimumHeight(top);

    connect(btnOptions, &QPushButton::clicked, this, &TfrmCompile::btnOptionsClick);
    connect(btnPDFSpecificOptions, &QPushButton::clicked, this, &TfrmCompile::btnOptionsClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmCompile::btnHelpClick);
    connect(btnShowHtml, &QToolButton::clicked, this, &TfrmCompile::btnShowHtmlClick);
    connect(btnShowWinHelp, &QToolButton::clicked, this, &TfrmCompile::btnShowWinHelpClick);
    connect(btnShowWx, &QToolButton::clicked, this, &TfrmCompile::btnShowWxClick);
    const std::pair<QLineEdit *, void (TfrmCompile::*)()> browsers[] = {
        {btnCopyHtmlFilesTo, &TfrmCompile::btnCopyHtmlFilesToButtonClick},
        {fldCopyWinHelpFilesTo, &TfrmCompile::fldCopyWinHelpFilesToButtonClick},
        {btnCopyWxFilesTo, &TfrmCompile::btnCopyWxFilesToButtonClick}};
    for (const auto &[edit, handler] : browsers) {
        QAction *browse = edit->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
        browse->setObjectName(edit->objectName() + QStringLiteral("Button"));
        connect(browse, &QAction::triggered, this, handler);
    }
    connect(btnCopyHtmlFilesTo, &QLineEdit::textChanged, this, &TfrmCompile::btnCopyHtmlFilesToChange);
    connect(fldCopyWinHelpFilesTo, &QLineEdit::textChanged, this, &TfrmCompile::fldCopyWinHelpFilesToChange);
    connect(btnCopyWxFilesTo, &QLineEdit::textChanged, this, &TfrmCompile::btnCopyWxFilesToChange);
    connect(xbxCopyHtmlFilesTo, &QCheckBox::clicked, this, &TfrmCompile::xbxCopyHtmlFilesToClick);
    connect(xbxCopyWinHelpFilesTo, &QCheckBox::clicked, this, &TfrmCompile::xbxCopyWinHelpFilesToClick);
    connect(xbxCopyWxFileTo, &QCheckBox::clicked, this, &TfrmCompile::xbxCopyWxFileToClick);
    connect(xbxAddPageBreakAfterTopic, &QCheckBox::clicked, this, &TfrmCompile::xbxAddPageBreakAfterTopicClick);
    connect(xbxAddPageBreakAfterHeading, &QCheckBox::clicked, this, &TfrmCompile::xbxAddPageBreakAfterHeadingClick);
    connect(grpIncludePageNumbers, &QGroupBox::clicked, this, &TfrmCompile::grpIncludePageNumbersClick);
    connect(cbxPNHeader, &QRadioButton::clicked, this, &TfrmCompile::cbxPNHeaderClick);
    connect(cbxPNFooter, &QRadioButton::clicked, this, &TfrmCompile::cbxPNHeaderClick);
    connect(xbxAnsi, &QCheckBox::clicked, this, &TfrmCompile::xbxAnsiClick);
    connect(xbxWxAnsi, &QCheckBox::clicked, this, &TfrmCompile::xbxAnsiClick);
    connect(xbxWebSearch, &QCheckBox::clicked, this, &TfrmCompile::xbxWebSearchClick);
    for (QRadioButton *r : {cbxDocRtf, cbxDocPrintable, cbxDocPDF})
        connect(r, &QRadioButton::clicked, this, &TfrmCompile::cbxDocRtfClick);
    connect(btnDocOptions, &QPushButton::clicked, this, &TfrmCompile::btnDocOptionsClick);
    for (QLabel *l : {labAutolinks, labAutolinksWeb, labWxAutolinks})
        connect(l, &QLabel::linkActivated, this, &TfrmCompile::labAutolinksClick);
    connect(labConfigureFlyover, &QLabel::linkActivated, this, &TfrmCompile::labConfigureFlyoverClick);
    connect(fldChmFileName, &QLineEdit::textChanged, this, &TfrmCompile::fldChmFileNameChange);
    connect(btnCancelCompile, &QPushButton::clicked, this, &TfrmCompile::btnCancelCompileClick);
    connect(this, &QDialog::finished, this, &TfrmCompile::FormClose);
    timerCompileAgain = new QTimer(this);
    timerCompileAgain->setObjectName(QStringLiteral("timerCompileAgain"));
    timerCompileAgain->setSingleShot(true);
    timerCompileAgain->setInterval(1000);
    connect(timerCompileAgain, &QTimer::timeout, this, &TfrmCompile::timerCheckCompileAgainTimer);
}

void TfrmCompile::FormShow()
{
    try {
        const QString ini = Settings();
        // 1.
        btnHelp->setToolTip(LoadStrW(QStringLiteral("IDS_HELP")));
        pnlProgress->hide();
        // 4.
        for (QWidget *w : std::initializer_list<QWidget *>{xbxAutolink, xbxWxAutolink, xbxAutolinkWeb, labAutolinks,
                                                           labWxAutolinks, labAutolinksWeb})
            w->show();
        // 3., 5. and the options of 7.
        RestoreShownOptions();
        btnShowHtml->setChecked(ReadIniInteger(ini, QStringLiteral("Preferences"), QStringLiteral("CompileShowCopyHtmlOptions"), 1) != 0);
        btnShowWx->setChecked(ReadIniInteger(ini, QStringLiteral("Preferences"), QStringLiteral("CompileShowCopyWxOptions"), 1) != 0);
        btnShowWinHelp->setChecked(
            ReadIniInteger(ini, QStringLiteral("Preferences"), QStringLiteral("CompileShowCopyWinHelpOptions"), 1) != 0);
        btnShowHtmlClick();
        btnShowWxClick();
        btnShowWinHelpClick();
        // 6.
        if (MainWindow().fldTrLanguage.isEmpty())
            pnlTr->hide();
        // 7.
        UpdateTargetButtons();
        btnCopyHtmlFilesTo->setToolTip(btnCopyHtmlFilesTo->text());
        lblCopyFileHtmlChm->setText(fldChmFileName->text());
        lblCopyFileHtmlHlp->setText(P(53) == QLatin1String("WinHelp") ? P(7) + QStringLiteral("Popups.hlp") : QString());
        lblCopyFileHlp->setText(fldHlpFileName->text());
        lblCopyFileCnt->setText(P(7) + QStringLiteral(".cnt"));
        cbxDocRtfClick();
        // 8. WinHelp cannot be viewed on today's systems: its button only on request.
        const bool showWinHelp = ReadIniString(ini, QStringLiteral("Preferences"), QStringLiteral("ShowWinHelpOptionsUnderVista"),
                                               QStringLiteral("0")) == QLatin1String("1");
        btnWinHelp->setVisible(showWinHelp);
        int top = showWinHelp ? kButtonLeft + kButtonStep : kButtonLeft;
        for (QPushButton *b : {btnHtmlHelp, btnWebsite, btnDoc, btnPDF, btnPocketPC, btnWx}) {
            b->move(kButtonLeft, top);
            top += kButtonStep;
        }
        // 9.
        timerCompileAgain->start();
        pnlProgress->raise();
        fldChmFileNameChange();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Compile FormShow exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmCompile::RestoreShownOptions()
{
    const TOptionSources from = OptionSources();
    ConvertDiacritics = P(213) == QLatin1String("Yes");
    BO_RTF_BOOKMARK_LINKS = from.Preference(QStringLiteral("LinksInRtf"), 0) != 0;
    THtmlOptions chm = HtmlOptions(THtmlTab::HtmlHelp), wx = HtmlOptions(THtmlTab::WxWidgets), web = HtmlOptions(THtmlTab::Website);
    const THtmlOptions chmStored = THtmlOptions::Read(THtmlTab::HtmlHelp, from), wxStored = THtmlOptions::Read(THtmlTab::WxWidgets, from),
                       webStored = THtmlOptions::Read(THtmlTab::Website, from);
    for (auto [shown, stored] : {std::pair{&chm, &chmStored}, std::pair{&wx, &wxStored}}) {
        shown->Ansi = stored->Ansi;
        shown->IntCharset = stored->IntCharset;
        shown->BmpsToJpegs = stored->BmpsToJpegs;
        shown->CopyFolder = stored->CopyFolder;
    }
    chm.SortIndex = chmStored.SortIndex;
    chm.QuickCompile = chmStored.QuickCompile;
    chm.CopyTo = chmStored.CopyTo;
    web.Ansi = webStored.Ansi;
    web.QuickCompile = webStored.QuickCompile;
    web.AppleMac = webStored.AppleMac;
    web.EnableSsl = webStored.EnableSsl;
    ShowHtmlOptions(THtmlTab::HtmlHelp, chm);
    ShowHtmlOptions(THtmlTab::WxWidgets, wx);
    ShowHtmlOptions(THtmlTab::Website, web);
    TDocumentOptions doc = DocumentOptions();
    const TDocumentOptions docStored = TDocumentOptions::Read(from);
    doc.ConvertPngToJpg = docStored.ConvertPngToJpg;
    doc.SaveStyleNames = docStored.SaveStyleNames;
    doc.PrintEditableHeadingsRtf = docStored.PrintEditableHeadingsRtf;
    doc.RtfBmpsToJpegs = docStored.RtfBmpsToJpegs;
    doc.PrintEditableHeadingsPdf = docStored.PrintEditableHeadingsPdf;
    doc.ExternalImages = docStored.ExternalImages;
    ShowDocumentOptions(doc);
    ReadDocOptions();
    xbxAutomaticallySortIndexHLP->setChecked(chm.SortIndex);
    const QSignalBlocker blockFolder(fldCopyWinHelpFilesTo);
    xbxCopyWinHelpFilesTo->setChecked(P(38) == QLatin1String("Yes"));
    fldCopyWinHelpFilesTo->setText(P(39));
}

void TfrmCompile::ReadDocOptions()
{
    TDocumentOptions shown = DocumentOptions();
    const TDocumentOptions stored = TDocumentOptions::Read(OptionSources());
    shown.FirstTopicAfterHeadingNewPage = stored.FirstTopicAfterHeadingNewPage;
    // Only ever checked here: a "No" stored meanwhile leaves the box as the author last saw it.
    shown.HeadingsStartNewPage = shown.HeadingsStartNewPage || stored.HeadingsStartNewPage;
    shown.TopicsStartNewPage = shown.TopicsStartNewPage || stored.TopicsStartNewPage;
    if (m_dm.dsDoc.Active() && !m_dm.dsDoc.IsEmpty()) {
        shown.Row.IncludePageNumbers = stored.Row.IncludePageNumbers;
        shown.Row.PageNumbersInHeader = stored.Row.PageNumbersInHeader;
    }
    ShowDocumentOptions(shown);
}

void TfrmCompile::FormClose() { TrimWorkingSet(); }

void TfrmCompile::UpdateTargetButtons()
{
    try {
        // The pressed target stands out; the others are drawn flat.
        for (QPushButton *b : {btnWinHelp, btnHtmlHelp, btnWebsite, btnDoc, btnPDF, btnPocketPC, btnWx})
            b->setFlat(!b->isChecked());
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmCompile.UpdateTargetButtons"), What(e));
    }
}

void TfrmCompile::btnTargetClick(QPushButton *button)
{
    UpdateTargetButtons();
    if (button == btnDoc && !cbxDocPrintable->isChecked() && !cbxDocRtf->isChecked())
        cbxDocPrintable->setChecked(true);
}

void TfrmCompile::btnOptionsClick()
{
    try {
        LogMessage(QStringLiteral("BEGIN TfrmCompile.btnOptionsClick"));
        QWidget *page = pcNav->currentWidget();
        const std::pair<QWidget *, const char *> commands[] = {
            {tsWinHelp, "mnuProjectCompilerOptionsClick"}, {tsHtmlHelp, "mnuHtmlHelpCompilerOptionsClick"},
            {tsWebsite, "mnuWebsiteOptionsClick"},          {tsDoc, "mnuDocClick"},
            {tsPDF, "mnuPDFOptionsClick"},                  {tsPocketPC, "mnuPocketPCOptionsClick"}};
        // An options dialog stores some of the options the tab shows (the HTML Help file name and
        // page layout, the WinHelp title and compression, the PDF title and compression): the
        // tab takes what it changed, or OK would store the tab's older values over them.
        const TOptionSources beforeSources = OptionSources();
        const THtmlOptions chmBefore = THtmlOptions::Read(THtmlTab::HtmlHelp, beforeSources);
        const TDocumentOptions docBefore = TDocumentOptions::Read(beforeSources);
        const QString titleBefore = P(8), compressBefore = P(71);
        for (const auto &[tab, command] : commands)
            if (page == tab)
                m_host.RunMenuCommand(QLatin1String(command));
        if (page == tsWebsite && m_dm.dsWeb.Active() && !m_dm.dsWeb.IsEmpty()) {
            m_dm.dsWeb.Refresh();
            xbxWebContents->setChecked(m_dm.dsWeb.FieldByName(u"UseContentsImage").AsBoolean());
            xbxWebIndex->setChecked(m_dm.dsWeb.FieldByName(u"UseIndexImage").AsBoolean());
            xbxWebSearch->setChecked(m_dm.dsWeb.FieldByName(u"UseSearchImage").AsBoolean());
        }
        if (m_dm.dsDoc.Active() && !m_dm.dsDoc.IsEmpty() && m_dm.dsDoc.State() == DataSetState::Browse)
            m_dm.dsDoc.Refresh();
        const TOptionSources afterSources = OptionSources();
        if (page == tsHtmlHelp)
            ShowHtmlOptions(THtmlTab::HtmlHelp, THtmlOptions::TakeChanged(HtmlOptions(THtmlTab::HtmlHelp), chmBefore,
                                                                         THtmlOptions::Read(THtmlTab::HtmlHelp, afterSources)));
        if (page == tsDoc || page == tsPDF)
            ShowDocumentOptions(TDocumentOptions::TakeChanged(DocumentOptions(), docBefore, TDocumentOptions::Read(afterSources)));
        if (page == tsWinHelp) {
            if (P(8) != titleBefore)
                fldHelpTitle->setText(P(8));
            if (P(71) != compressBefore)
                xbxHlpCompress->setChecked(P(71) == QLatin1String("Y"));
        }
        ReadDocOptions();
        LogMessage(QStringLiteral("END TfrmCompile.btnOptionsClick"));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmCompile.btnOptionsClick"), What(e));
    }
}

void TfrmCompile::btnHelpClick()
{
    const std::pair<QWidget *, int> contexts[] = {{tsWinHelp, 10171}, {tsHtmlHelp, 10173}, {tsWebsite, 10174},
                                                  {tsDoc, 10175},     {tsPDF, 10176},      {tsPocketPC, 10301},
                                                  {tsWxWidgets, 10347}};
    for (const auto &[tab, context] : contexts)
        if (pcNav->currentWidget() == tab)
            m_host.ShowHelpContext(context);
}

void TfrmCompile::btnShowHtmlClick() { grpCopyHtml->setVisible(btnShowHtml->isChecked()); }
void TfrmCompile::btnShowWinHelpClick() { grpCopyWinHelp->setVisible(btnShowWinHelp->isChecked()); }
void TfrmCompile::btnShowWxClick() { grpCopyWx->setVisible(btnShowWx->isChecked()); }

QString TfrmCompile::BrowseForFolder(const QString &start)
{
    QFileDialog dialog(this, LoadStrW(QStringLiteral("IDS_FOLDER")), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (ShowModal(dialog) != mrOk || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TfrmCompile::btnCopyHtmlFilesToButtonClick()
{
    try {
        const QString folder = BrowseForFolder(btnCopyHtmlFilesTo->text());
        if (!folder.isEmpty()) {
            const QSignalBlocker block(btnCopyHtmlFilesTo);
            btnCopyHtmlFilesTo->setText(folder);
            SetP(36, folder);
        }
        btnCopyHtmlFilesTo->setToolTip(btnCopyHtmlFilesTo->text());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnCopyHtmlFilesToButtonClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmCompile::btnCopyHtmlFilesToChange()
{
    if (!btnCopyHtmlFilesTo->hasFocus())
        return;
    SetP(36, btnCopyHtmlFilesTo->text());
    btnCopyHtmlFilesTo->setToolTip(btnCopyHtmlFilesTo->text());
}

void TfrmCompile::xbxCopyHtmlFilesToClick()
{
    SetP(37, xbxCopyHtmlFilesTo->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
    xbxDisplayCHMAfterCompileUsingCopy->setEnabled(xbxCopyHtmlFilesTo->isChecked());
}

void TfrmCompile::fldCopyWinHelpFilesToButtonClick()
{
    try {
        const QString folder = BrowseForFolder(fldCopyWinHelpFilesTo->text());
        if (!folder.isEmpty()) {
            const QSignalBlocker block(fldCopyWinHelpFilesTo);
            fldCopyWinHelpFilesTo->setText(folder);
            SetP(39, folder);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldCopyWinHelpFilesToButtonClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmCompile::fldCopyWinHelpFilesToChange()
{
    if (fldCopyWinHelpFilesTo->hasFocus())
        SetP(39, fldCopyWinHelpFilesTo->text());
}

void TfrmCompile::xbxCopyWinHelpFilesToClick()
{
    SetP(38, xbxCopyWinHelpFilesTo->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void TfrmCompile::btnCopyWxFilesToButtonClick()
{
    try {
        const QString folder = BrowseForFolder(btnCopyWxFilesTo->text());
        if (!folder.isEmpty()) {
            const QSignalBlocker block(btnCopyWxFilesTo);
            btnCopyWxFilesTo->setText(folder);
            SetP(185, folder);
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnCopyHtmlFilesToButtonClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmCompile::btnCopyWxFilesToChange()
{
    if (btnCopyWxFilesTo->hasFocus())
        SetP(185, btnCopyWxFilesTo->text());
}

void TfrmCompile::xbxCopyWxFileToClick()
{
    SetP(184, xbxCopyWxFileTo->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
    // The dialog restores the box from 190: without it the tick was gone the next time.
    SetP(190, xbxCopyWxFileTo->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}

void TfrmCompile::xbxAddPageBreakAfterTopicClick()
{
    SetP(42, xbxAddPageBreakAfterTopic->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void TfrmCompile::xbxAddPageBreakAfterHeadingClick()
{
    SetP(41, xbxAddPageBreakAfterHeading->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void TfrmCompile::grpIncludePageNumbersClick()
{
    try {
        DataSet &doc = m_dm.dsDoc;
        if (!grpIncludePageNumbers->hasFocus() || !doc.Active() || doc.IsEmpty())
            return;
        if (doc.State() != DataSetState::Edit)
            doc.Edit();
        doc.FieldByName(u"IncludePageNumbers").SetAsBoolean(grpIncludePageNumbers->isChecked());
        doc.Post();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmCompile.grpIncludePageNumbersClick"), What(e));
        if (auto *app = TApplication::Instance())
            app->HandleException(this, e);
    }
}

void TfrmCompile::cbxPNHeaderClick()
{
    try {
        DataSet &doc = m_dm.dsDoc;
        if ((!cbxPNHeader->hasFocus() && !cbxPNFooter->hasFocus()) || !doc.Active() || doc.IsEmpty())
            return;
        if (doc.State() != DataSetState::Edit)
            doc.Edit();
        doc.FieldByName(u"PNShowInHeader").SetAsBoolean(cbxPNHeader->isChecked());
        doc.Post();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmCompile.cbxPNHeaderClick"), What(e));
        if (auto *app = TApplication::Instance())
            app->HandleException(this, e);
    }
}

void TfrmCompile::xbxAnsiClick()
{
    xbxUseIntCharset->setEnabled(xbxAnsi->isChecked());
    xbxWxUseIntCharset->setEnabled(xbxAnsi->isChecked());
}

void TfrmCompile::xbxWebSearchClick() { xbxWebFTS->setEnabled(xbxWebSearch->isChecked()); }

void TfrmCompile::cbxDocRtfClick()
{
    try {
        const bool rtf = cbxDocRtf->isChecked();
        xbxExternalImages->setVisible(rtf);
        xbxConvertPngToJpg->setVisible(rtf);
        xbxSaveStyleNames->setVisible(rtf);
        if (rtf && cbxDocRtf->hasFocus())
            DisplayFTH(QStringLiteral("MSWordFields"), 10289);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmCompile.cbxDocRtfClick"), What(e));
    }
}

void TfrmCompile::btnDocOptionsClick()
{
    try {
        m_host.RunMenuCommand(QStringLiteral("mnuDocClick"));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmCompile.btnDocOptionsClick"), What(e));
        if (auto *app = TApplication::Instance())
            app->HandleException(this, e);
    }
}

void TfrmCompile::labAutolinksClick()
{
    try {
        m_host.RunMenuCommand(QStringLiteral("mnuAutoLinkSettingsClick"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("labAutolinksClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmCompile::labConfigureFlyoverClick()
{
    try {
        // The theme dialog belongs to the project settings; the main window opens it.
        m_host.RunMenuCommand(QStringLiteral("TfrmFlyoverPopups"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnFlyoverThemesClick exception: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmCompile::fldChmFileNameChange()
{
    const QString name = fldChmFileName->text().trimmed();
    if (!name.isEmpty() && name.contains(QLatin1Char(' '))) {
        labWarningSpacesInName->setText(LoadStrWDef(QStringLiteral("IDS_SPACES_IN_CHM_FILES_CAN_CAUSE_PROBLEMS"),
                                                    QStringLiteral("Warning: Spaces in the CHM file name can cause problems.")));
        labWarningSpacesInName->show();
    } else {
        labWarningSpacesInName->hide();
    }
}

void TfrmCompile::btnCancelCompileClick()
{
    try {
        CancelRequested = true;
        btnCancelCompile->setText(LoadStrW(QStringLiteral("IDS_PLEASE_WAIT")));
        ProcessMessages();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmCompile.btnCancelCompileClick"), What(e));
    }
}

void TfrmCompile::timerCheckCompileAgainTimer()
{
    try {
        ProcessMessages();
        timerCompileAgain->stop();
        if (m_host.CompileAgainRequested)
            btnOKClick();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("timerCheckCompileAgainTimer exception: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv
