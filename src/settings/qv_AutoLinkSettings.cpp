/*
 * Edits the automatic-link rules of the open project: six Yes/No project properties and four
 * rich-text lists kept as blobs in the Project row. The constructor builds the widgets with
 * English captions and ends in FormCreate, which loads the stored values and then puts in the
 * translated texts. OK runs SaveChanges, which writes the switches first and the lists after them,
 * and the dialog closes when that succeeds. Loading and saving both pair the editors with the
 * field names in kLists by position, so the two orders must stay the same.
 */
#include "settings/qv_AutoLinkSettings.h"

#include "common/KxIni.h"
#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "platform/database/DataSet.h"
#include "platform/database/Field.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVStyle.h"
#include "platform/system/Exception.h"
#include "platform/richtext/RichViewEdit.h"
#include "settings/qv_OptionsShared.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

QString AutoLinkSettingsText(const char *key) { return LoadStrW(QLatin1String(key)); }

// The blobs of the Project row, in the order they are read and written.
const char16_t *const kLists[4] = {u"AutoLinkInternetPrefixes", u"AutoLinkEmailExtensions", u"AutoLinkExceptions",
                                   u"AutoLinkCustom"};

// A label that reads as a link: the caption is kept as plain text, the anchor only draws it.
void SetLinkText(QLabel *label, const QString &caption)
{
    // The caption is escaped so that a text with & or < in it shows as written instead of being
    // read as markup.
    label->setText(QStringLiteral("<a href=\"#\">") + caption.toHtmlEscaped() + QStringLiteral("</a>"));
    label->setToolTip(caption);
}

} // namespace

TfrmAutoLinkSettings::TfrmAutoLinkSettings(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAutoLinkSettings"));
    setModal(true);
    setWindowTitle(QStringLiteral("AutoLink Settings"));
    auto *lay = new QVBoxLayout(this);
    pcMain = Named(new QTabWidget(this), "pcMain");
    lay->addWidget(pcMain, 1);

    tsSearchRules = Named(new QWidget(pcMain), "tsSearchRules");
    auto *rules = new QVBoxLayout(tsSearchRules);
    labInfo = Named(new QLabel(tsSearchRules), "labInfo");
    labInfo->setWordWrap(true);
    rules->addWidget(labInfo);
    grpSearchFor = Named(new QGroupBox(tsSearchRules), "grpSearchFor");
    auto *searchFor = new QVBoxLayout(grpSearchFor);
    xbxSearchTitles = Named(new QCheckBox(QStringLiteral("Topic Titles"), grpSearchFor), "xbxSearchTitles");
    xbxSearchKeywords = Named(new QCheckBox(QStringLiteral("Keywords from the Index"), grpSearchFor), "xbxSearchKeywords");
    xbxSearchUrls = Named(new QCheckBox(QStringLiteral("Internet URLs"), grpSearchFor), "xbxSearchUrls");
    xbxSearchEmail = Named(new QCheckBox(QStringLiteral("E-mail addresses"), grpSearchFor), "xbxSearchEmail");
    for (QCheckBox *b : {xbxSearchTitles, xbxSearchKeywords, xbxSearchUrls, xbxSearchEmail})
        searchFor->addWidget(b);
    rules->addWidget(grpSearchFor);
    grpOnceFound = Named(new QGroupBox(tsSearchRules), "grpOnceFound");
    auto *onceFound = new QVBoxLayout(grpOnceFound);
    xbxFirstOccurence = Named(new QCheckBox(QStringLiteral("AutoLink only the first occurrence in each Topic"), grpOnceFound),
                              "xbxFirstOccurence");
    xbxIgnoreNonscroll = Named(
        new QCheckBox(QStringLiteral("Ignore the Nonscroll Region (The Section above the Help Text)"), grpOnceFound),
        "xbxIgnoreNonscroll");
    onceFound->addWidget(xbxFirstOccurence);
    onceFound->addWidget(xbxIgnoreNonscroll);
    rules->addWidget(grpOnceFound);
    labClickLoadReport = Named(new QLabel(tsSearchRules), "labClickLoadReport");
    labClickLoadReport->setTextFormat(Qt::RichText);
    labClickLoadReport->setCursor(Qt::PointingHandCursor);
    connect(labClickLoadReport, &QLabel::linkActivated, this, [this] { labClickLoadReportClick(); });
    rules->addWidget(labClickLoadReport);
    rules->addStretch(1);

    // Made before the editors, since the lambda below hands this one style object to each of them.
    RvsGeneric = std::make_shared<RVStyle>(RVStyle::MakeDefault());
    // Adds a caption and an editor to a page and gives both back through the reference parameters,
    // which are members of the form. The page must have its layout by then, because page->layout()
    // is used without a test.
    auto list = [this](QWidget *page, QLabel *&label, const char *labelName, RichViewEdit *&editor, const char *name) {
        label = Named(new QLabel(page), labelName);
        label->setWordWrap(true);
        editor = Named(new RichViewEdit(page), name);
        editor->SetStyle(RvsGeneric);
        editor->setMinimumHeight(80);
        page->layout()->addWidget(label);
        page->layout()->addWidget(editor);
    };
    tsInternetLinks = Named(new QWidget(pcMain), "tsInternetLinks");
    // No variable is kept: the page owns the layout, and the list lambda reaches it through
    // page->layout().
    new QVBoxLayout(tsInternetLinks);
    list(tsInternetLinks, labNetPrefixes, "labNetPrefixes", rvNetPrefixes, "rvNetPrefixes");
    list(tsInternetLinks, labEmailExtensions, "labEmailExtensions", rvEmailExtensions, "rvEmailExtensions");
    tsExceptions = Named(new QWidget(pcMain), "tsExceptions");
    new QVBoxLayout(tsExceptions);
    list(tsExceptions, labIgnore, "labIgnore", rvIgnore, "rvIgnore");
    tsCustomLinks = Named(new QWidget(pcMain), "tsCustomLinks");
    new QVBoxLayout(tsCustomLinks);
    list(tsCustomLinks, labCustom, "labCustom", rvCustom, "rvCustom");
    // The tabs start without captions. FormCreate finds each page with indexOf before naming it,
    // so the captions do not depend on this order.
    for (QWidget *page : {tsSearchRules, tsInternetLinks, tsExceptions, tsCustomLinks})
        pcMain->addTab(page, QString());

    auto *buttons = new QHBoxLayout;
    btnHelp = Named(new QPushButton(QStringLiteral("?"), this), "btnHelp");
    // An auto-default button takes over Enter while it has the focus, so help and Cancel give that
    // up and leave Enter to OK.
    btnHelp->setAutoDefault(false);
    btnOK = Named(new QPushButton(QStringLiteral("&OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = Named(new QPushButton(QStringLiteral("&Cancel"), this), "btnCancel");
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAutoLinkSettings::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmAutoLinkSettings::btnHelpClick);
    resize(560, 480);
    // Comes last because it fills and captions the widgets made above.
    FormCreate();
}

// Loads the values first and the texts second, each in its own try block, so a failed load still
// leaves a captioned dialog and a failed text lookup keeps the loaded values. With no project open
// the load is skipped: the boxes stay unchecked and the lists empty.
void TfrmAutoLinkSettings::FormCreate()
{
    try {
        if (dm && dm->db.Connected()) {
            TDataHost &host = dm->Host();
            // Anything but the exact text "No" counts as on, an empty value included, so a switch
            // is off only after an explicit "No". The comparison is case-sensitive.
            auto on = [&host](int n) { return host.GetProjectProperty(n) != QLatin1String("No"); };
            xbxSearchTitles->setChecked(on(pp::AutoLinkTitles));
            xbxSearchKeywords->setChecked(on(pp::AutoLinkKeywords));
            xbxFirstOccurence->setChecked(on(pp::AutoLinkFirstOnly));
            xbxSearchUrls->setChecked(on(pp::AutoLinkUrls));
            xbxSearchEmail->setChecked(on(pp::AutoLinkEmails));
            xbxIgnoreNonscroll->setChecked(on(pp::AutoLinkIgnoreNonscroll));

            DataSet x(&dm->db);
            x.SetCommandText(QStringLiteral("select * from Project"));
            x.Open();
            // Must follow the order of kLists, here and in SaveChanges: index i pairs an editor
            // with its field, so a swap on one side would load a list into the wrong editor.
            RichViewEdit *eds[4] = {rvNetPrefixes, rvEmailExtensions, rvIgnore, rvCustom};
            for (int i = 0; i < 4; ++i) {
                eds[i]->Clear();
                // Without a Project row the data is empty and the editor stays cleared, the same
                // as for an empty blob.
                const QByteArray data = x.IsEmpty() ? QByteArray() : x.FieldByName(QStringView(kLists[i])).AsBytes();
                if (!data.isEmpty())
                    eds[i]->LoadRVF(data);
                // Runs for a list without data too, since its document has just been cleared.
                eds[i]->Format();
            }
            x.Close();
        }
    } catch (const std::exception &e) {
        // The exception ends here, so the dialog still opens. Controls that the load had not
        // reached keep the state the constructor gave them.
        LogMessage(QStringLiteral("TfrmAutoLinkSettings.FormCreate exception: ") + What(e));
        SiMain().LogError(QStringLiteral("* EXCEPT TfrmAutoLinkSettings.FormCreate: ") + What(e));
    }
    // Outside the try block, so the dialog starts on its first page after a failed load as well.
    pcMain->setCurrentWidget(tsSearchRules);
    try {
        // If a lookup throws, the texts after it are not set: the boxes and buttons keep their
        // English captions from the constructor, while tabs and list labels stay blank.
        setWindowTitle(AutoLinkSettingsText("IDS_AUTOLINK_SETTINGS"));
        pcMain->setTabText(pcMain->indexOf(tsSearchRules), AutoLinkSettingsText("IDS_SEARCH_RULES"));
        pcMain->setTabText(pcMain->indexOf(tsInternetLinks), AutoLinkSettingsText("IDS_INTERNET_LINKS"));
        pcMain->setTabText(pcMain->indexOf(tsExceptions), AutoLinkSettingsText("IDS_EXCEPTIONS"));
        pcMain->setTabText(pcMain->indexOf(tsCustomLinks), AutoLinkSettingsText("IDS_CUSTOM_LINKS"));
        labInfo->setText(AutoLinkSettingsText("IDS_AUTOLINK_INFO"));
        grpSearchFor->setTitle(AutoLinkSettingsText("IDS_AUTOLINK_SEARCH_HELP_TEXT_FOR"));
        grpOnceFound->setTitle(AutoLinkSettingsText("IDS_ONCE_FOUND"));
        xbxSearchTitles->setText(AutoLinkSettingsText("IDS_TOPIC_TITLES"));
        xbxSearchKeywords->setText(AutoLinkSettingsText("IDS_KEYWORDS_FROM_INDEX"));
        xbxSearchUrls->setText(AutoLinkSettingsText("IDS_INTERNET_URLS"));
        xbxSearchEmail->setText(AutoLinkSettingsText("IDS_EMAIL_ADDRESSES"));
        xbxFirstOccurence->setText(AutoLinkSettingsText("IDS_AUTOLINK_FIRST_OCCURRENCE"));
        xbxIgnoreNonscroll->setText(AutoLinkSettingsText("IDS_IGNORE_NONSCROLL"));
        SetLinkText(labClickLoadReport, AutoLinkSettingsText("IDS_CLICK_AUTOLINK_LOG"));
        labNetPrefixes->setText(AutoLinkSettingsText("IDS_AUTOLINK_CREATE_INTERNET_LINKS"));
        labEmailExtensions->setText(AutoLinkSettingsText("IDS_AUTOLINK_CREATE_EMAIL_LINKS"));
        labIgnore->setText(AutoLinkSettingsText("IDS_AUTOLINK_IGNORE_LIST"));
        labCustom->setText(AutoLinkSettingsText("IDS_TYPE_CUSTOM_LINKS"));
        btnOK->setText(AutoLinkSettingsText("IDS_OK"));
        btnCancel->setText(AutoLinkSettingsText("IDS_CANCEL"));
        btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
        // The label wraps its words, so a fixed width breaks a longer translation over several
        // lines. English in any letter case, an empty language and missing settings leave the
        // width alone.
        if (kxIni && !kxIni->Language.isEmpty() && kxIni->Language.compare(QLatin1String("English"), Qt::CaseInsensitive) != 0)
            labEmailExtensions->setFixedWidth(180);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmAutoLinkSettings.FormCreate exception: ") + What(e));
    }
}

// Writes the switches one by one, then the four lists in a single edit of the Project row. The two
// errors thrown here end in the same catch as a database failure, so a caller needs to look at
// nothing but the result and LastError().
bool TfrmAutoLinkSettings::SaveChanges()
{
    // Cleared at the start, so that a message from an earlier failure does not outlive a
    // successful save.
    m_lastError.clear();
    try {
        if (!dm || !dm->db.Connected())
            throw Exception(QStringLiteral("No project is open."));
        TDataHost &host = dm->Host();
        // Writes the exact "No" that FormCreate compares with.
        auto yesNo = [](const QCheckBox *b) { return b->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"); };
        host.SetProjectProperty(pp::AutoLinkTitles, yesNo(xbxSearchTitles));
        host.SetProjectProperty(pp::AutoLinkKeywords, yesNo(xbxSearchKeywords));
        host.SetProjectProperty(pp::AutoLinkFirstOnly, yesNo(xbxFirstOccurence));
        host.SetProjectProperty(pp::AutoLinkUrls, yesNo(xbxSearchUrls));
        host.SetProjectProperty(pp::AutoLinkEmails, yesNo(xbxSearchEmail));
        host.SetProjectProperty(pp::AutoLinkIgnoreNonscroll, yesNo(xbxIgnoreNonscroll));

        DataSet x(&dm->db);
        x.SetCommandText(QStringLiteral("select * from Project"));
        x.Open();
        // Edit works on the current row, so an empty result has to stop here.
        if (x.IsEmpty())
            throw Exception(QStringLiteral("The project has no Project row."));
        // The four fields are set between Edit and Post. An exception in the loop skips Post, so
        // the lists are not posted half done.
        x.Edit();
        RichViewEdit *eds[4] = {rvNetPrefixes, rvEmailExtensions, rvIgnore, rvCustom};
        for (int i = 0; i < 4; ++i) {
            RichViewEdit &ed = *eds[i];
            ed.Format();
            // Lines pasted with their own paragraph formatting become plain list entries.
            if (!ed.IsEmptyDocument()) {
                // ApplyParaStyle works on the selection, hence the select before it and the
                // deselect after it. This changes the document in the dialog itself, which the
                // author goes on editing when the save fails.
                ed.SelectAll();
                ed.ApplyParaStyle(0);
                ed.Deselect();
            }
            // Formatted again because the paragraph style may have changed since the first pass.
            ed.Format();
            // An emptied list is stored as well, which replaces the entries the field held before.
            x.FieldByName(QStringView(kLists[i])).SetAsBytes(ed.SaveRVF());
        }
        x.Post();
        return true;
    } catch (const std::exception &e) {
        m_lastError = What(e);
        LogMessage(QStringLiteral("SaveChanges exception: ") + m_lastError);
        SiMain().LogError(QStringLiteral("* EXCEPT TfrmAutoLinkSettings.SaveChanges: ") + m_lastError);
        return false;
    }
}

void TfrmAutoLinkSettings::btnOKClick()
{
    // SaveChanges sets m_lastError on its way to returning false, so the message below always
    // quotes the attempt just made.
    if (SaveChanges()) {
        accept();
        return;
    }
    // The author's list edits stay in the dialog, so that nothing typed is lost.
    MessageBox(QStringLiteral("Your AutoLink Settings could not be saved. The error was: %1").arg(m_lastError),
               LoadStrW(QStringLiteral("IDS_WARNING")), MB_OK | MB_ICONWARNING);
}

// The slash is added where the folder lacks it: "D:/Docs/Manual" gives
// "D:/Docs/Manual/Reports/AutoLinkLog.txt". An empty folder gets none, because a lone slash would
// point at the root; the result is then the relative "Reports/AutoLinkLog.txt".
QString TfrmAutoLinkSettings::AutoLinkLogFile()
{
    QString folder = kxIni ? kxIni->CurrentProjectDataPath : QString();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("Reports/AutoLinkLog.txt");
}

void TfrmAutoLinkSettings::labClickLoadReportClick()
{
    try {
        const QString file = AutoLinkLogFile();
        // Tested before ShellOpen, so that a log which does not exist gives a message naming the
        // path, written with the platform's own separators.
        if (QFileInfo::exists(file))
            ShellOpen(file, this);
        else
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_MSG_DOCUMENT_FILE_NOT_FOUND"),
                           QDir::toNativeSeparators(file), MB_OK | MB_ICONINFORMATION, this);
    } catch (const std::exception &e) {
        // Opening the log is a convenience; the dialog goes on either way.
        LogMessage(QStringLiteral("labClickLoadReportClick exception: ") + What(e));
    }
}

void TfrmAutoLinkSettings::btnHelpClick() { ShowOptionsHelp(this, 10345); }

} // namespace qv
