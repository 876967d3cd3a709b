/*
 * Runs the dialog that exports one language of a project for a translator, either as a database
 * package or as a set of XML files. The constructor only builds and wires the controls; the first
 * showEvent takes over language and revisions and then lets FormShow load captions and stored
 * choices, which depend on that language. While the dialog is open, small handlers keep the
 * folder, the zip field and the paired section boxes consistent with the chosen method. OK stores
 * the method and hands over to ExportPackage or ExportTranslationToXML, which gather the fields
 * into a request, run an exporter and close the dialog only after success.
 */
#include "translation/qv_TrExport.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "common/qv_Progress.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "data/qv_dm.h"
#include "host/qv_MainHost.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/system/Process.h"
#include "translation/qv_TrExportPackage.h"
#include "translation/qv_TrXmlExport.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <memory>

namespace qv {

namespace {

// Section of the ini file that remembers the last choices; the next two keys belong to it and hold
// 0 or 1.
const QString kLastUsed = QStringLiteral("LastUsed");
const QString kXmlKey = QStringLiteral("ExportToTranslatorXML");
const QString kZippedKey = QStringLiteral("ExportToTranslatorXMLZipped");
// Section of the project settings, not of the ini file. The package export stores its display
// choice here too, in spite of the XML in the name.
const QString kXmlPrefs = QStringLiteral("XML Preferences");
const QString kDisplayKey = QStringLiteral("AfterExportDisplayFolder");

// Makes a section box without a caption; FormShow supplies the text. The name must be plain
// Latin-1 because it is converted as such.
QCheckBox *SectionBox(QWidget *parent, const char *name)
{
    auto *b = new QCheckBox(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A busy cursor for the length of a scope.
struct THourglass {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair
    // to a scope keeps it balanced on early returns and exceptions as well.
    THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Leaves most captions empty and reads no settings; that waits for FormShow. The signals are
// connected last, so nothing done while building the controls reaches a handler.
TfrmTrExport::TfrmTrExport(TMainHost &host, QWidget *owner) : QDialog(owner), m_host(host)
{
    setObjectName(QStringLiteral("TfrmTrExport"));
    setModal(true);
    labCurrent = new QLabel(this);
    fldLanguage = new QLineEdit(this);
    fldLanguage->setObjectName(QStringLiteral("fldLanguage"));
    fldLanguage->setReadOnly(true);
    labRev = new QLabel(this);
    fldRevision = new QComboBox(this);
    fldRevision->setObjectName(QStringLiteral("fldRevision"));
    fldRevision->setEditable(true);

    grpExportMethod = new QGroupBox(this);
    grpExportMethod->setObjectName(QStringLiteral("grpExportMethod"));
    // Both radio buttons share the group box as parent, which is what makes Qt treat them as
    // mutually exclusive.
    xbxQVVD = new QRadioButton(grpExportMethod);
    xbxQVVD->setObjectName(QStringLiteral("xbxQVVD"));
    xbxXML = new QRadioButton(grpExportMethod);
    xbxXML->setObjectName(QStringLiteral("xbxXML"));
    xbxZip = new QCheckBox(grpExportMethod);
    xbxZip->setObjectName(QStringLiteral("xbxZip"));
    fldZip = new QLineEdit(grpExportMethod);
    fldZip->setObjectName(QStringLiteral("fldZip"));
    fldZip->setMinimumWidth(240); // the default name holds the project, the language and the date
    auto *method = new QGridLayout(grpExportMethod);
    method->addWidget(xbxQVVD, 0, 0, 1, 2);
    method->addWidget(xbxXML, 1, 0, 1, 2);
    method->addWidget(xbxZip, 2, 0);
    method->addWidget(fldZip, 2, 1);

    xbxOptions = new QGroupBox(this);
    xbxOptions->setObjectName(QStringLiteral("xbxOptions"));
    xbxTopics = SectionBox(xbxOptions, "xbxTopics");
    xbxPopups = SectionBox(xbxOptions, "xbxPopups");
    xbxContents = SectionBox(xbxOptions, "xbxContents");
    xbxIndex = SectionBox(xbxOptions, "xbxIndex");
    xbxVariables = SectionBox(xbxOptions, "xbxVariables");
    xbxDocumentation = SectionBox(xbxOptions, "xbxDocumentation");
    xbxStrings = SectionBox(xbxOptions, "xbxStrings");
    xbxWebsite = SectionBox(xbxOptions, "xbxWebsite");
    auto *options = new QGridLayout(xbxOptions);
    QCheckBox *boxes[] = {xbxTopics, xbxPopups, xbxContents, xbxIndex, xbxVariables, xbxDocumentation, xbxStrings, xbxWebsite};
    // Fills two columns of four, top to bottom: box 4 (Variables) lands in row 0 of column 1, box
    // 7 (Website) in row 3 of column 1. A new box needs the array, the bound 8 and the 4 looked at
    // together.
    for (int i = 0; i < 8; ++i)
        options->addWidget(boxes[i], i % 4, i / 4);

    labFolder = new QLabel(this);
    fldProjectDir = new QLineEdit(this);
    fldProjectDir->setObjectName(QStringLiteral("fldProjectDir"));
    fldProjectDirButton = new QToolButton(this);
    fldProjectDirButton->setObjectName(QStringLiteral("fldProjectDirButton"));
    fldProjectDirButton->setText(QStringLiteral("..."));
    xbxDisplayFolder = new QCheckBox(this);
    xbxDisplayFolder->setObjectName(QStringLiteral("xbxDisplayFolder"));
    labNote = new QLabel(this);
    labNote->setWordWrap(true);

    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *top = new QGridLayout;
    top->addWidget(labCurrent, 0, 0);
    top->addWidget(fldLanguage, 0, 1);
    top->addWidget(labRev, 1, 0);
    top->addWidget(fldRevision, 1, 1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(grpExportMethod, 1);
    middle->addWidget(xbxOptions, 1);
    auto *folder = new QHBoxLayout;
    folder->addWidget(labFolder);
    folder->addWidget(fldProjectDir, 1);
    folder->addWidget(fldProjectDirButton);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(middle);
    lay->addLayout(folder);
    lay->addWidget(xbxDisplayFolder);
    lay->addWidget(labNote);
    lay->addLayout(bottom);
    resize(620, 420);

    // Switching the method toggles both radio buttons, one off and one on. Reacting only to the
    // one that goes on runs the handler once per switch; both share it because it reads the state
    // of xbxXML itself.
    connect(xbxQVVD, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            xbxQVVDClick();
    });
    connect(xbxXML, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            xbxQVVDClick();
    });
    connect(xbxZip, &QCheckBox::toggled, this, [this] { xbxZipClick(); });
    // Pairs each section box with its handler, so that the loop below can wire them all alike.
    const std::pair<QCheckBox *, void (TfrmTrExport::*)(bool)> handlers[] = {
        {xbxTopics, &TfrmTrExport::xbxTopicsClick},         {xbxPopups, &TfrmTrExport::xbxPopupsClick},
        {xbxContents, &TfrmTrExport::xbxContentsClick},     {xbxIndex, &TfrmTrExport::xbxIndexClick},
        {xbxVariables, &TfrmTrExport::xbxVariablesClick},   {xbxDocumentation, &TfrmTrExport::xbxDocumentationClick},
        {xbxStrings, &TfrmTrExport::xbxStringsClick},       {xbxWebsite, &TfrmTrExport::xbxWebsiteClick}};
    for (const auto &[box, handler] : handlers) {
        // A change by the program keeps the pair consistent; a click of the author's also stores it.
        connect(box, &QCheckBox::toggled, this, [this, b = box, h = handler] { (this->*h)(b->hasFocus()); });
        // A mouse click emits toggled first and clicked after it, so the handler may run twice;
        // the second pass finds the pair already consistent and stores the same value. The
        // captures copy the handler because the table is gone once the constructor returns.
        connect(box, &QCheckBox::clicked, this, [this, h = handler] { (this->*h)(true); });
    }
    connect(fldProjectDirButton, &QToolButton::clicked, this, [this] { fldProjectDirButtonClick(); });
    // textChanged also fires for setText, so the tool tip follows folders set by the program as
    // well as typed ones.
    connect(fldProjectDir, &QLineEdit::textChanged, this, [this] { fldProjectDirChange(); });
    // Not connected to accept: the export routines close the dialog themselves, so a failed or
    // cancelled export leaves it open with its entries.
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
}

TfrmTrExport::~TfrmTrExport() = default;

// Empty when there are no ini settings. ExportPackage tests for that before it creates the Import
// folder.
QString TfrmTrExport::TrDataFolder() const
{
    TIniSettings *ini = m_host.Data().kxIni;
    return ini ? ini->CurrentTrProjectDataPath : QString();
}

QString TfrmTrExport::PackageDefaultFolder() const { return TrDataFolder() + QStringLiteral("/Export"); }

// The last part is a loaded text, not a fixed name, so this path changes if that text does.
// xbxQVVDClick recognises the default by comparing with this exact string.
QString TfrmTrExport::XmlDefaultFolder() const
{
    return TrDataFolder() + QLatin1Char('/') + LoadStrW(QStringLiteral("IDS_XML_EXPORT"));
}

// Builds for example "[Manual] German 3-5-24.zip" on 5 March 2024 with a US locale, whose short
// date is 3/5/24. The slashes are replaced in the whole name, so one in the project or language
// name cannot act as a folder separator either. Other separators, such as the dots of a German
// date, stay.
QString TfrmTrExport::DefaultZipName(const QString &project, const QString &language)
{
    QString name = QLatin1Char('[') + project + QStringLiteral("] ") + language + QLatin1Char(' ') +
                   QLocale().toString(QDate::currentDate(), QLocale::ShortFormat) + QStringLiteral(".zip");
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return name;
}

void TfrmTrExport::showEvent(QShowEvent *event)
{
    // A dialog can get several show events; loading only on the first keeps a later one from
    // overwriting what the author has entered.
    if (!m_shown) {
        m_shown = true;
        // What the opening command handed over.
        const QVariant language = property("fldLanguage");
        // The opener passes its values as dynamic properties named like the fields; one that was
        // not set is invalid and leaves the field alone. This must come before FormShow, which
        // uses the language in the folder key and in the zip name.
        if (language.isValid())
            fldLanguage->setText(language.toString());
        const QVariant revisions = property("fldRevision");
        if (revisions.isValid()) {
            // The list holds only real revisions. The text for "all" is put into the edit line,
            // which an editable combo box accepts without a matching entry, and both export
            // routines turn it back into an empty revision.
            fldRevision->clear();
            fldRevision->addItems(revisions.toStringList());
            fldRevision->setCurrentText(LoadStrW(QStringLiteral("IDS_ALL")));
        }
        FormShow();
    }
    QDialog::showEvent(event);
}

// Loads captions first, then the stored choices in an order that matters: method, folder, zip,
// sections. An exception is logged and not passed on, so the dialog still opens with whatever was
// set up to that point.
void TfrmTrExport::FormShow()
{
    try {
        setWindowTitle(LoadStrW(QStringLiteral("IDS_EXPORT_TR_LANG")));
        labCurrent->setText(LoadStrW(QStringLiteral("IDS_CURRENT_LANGUAGE")));
        labRev->setText(LoadStrW(QStringLiteral("IDS_TR_SELECT_REVISION")) + QLatin1Char(':'));
        labFolder->setText(LoadStrW(QStringLiteral("IDS_FOLDER")));
        grpExportMethod->setTitle(LoadStrW(QStringLiteral("IDS_EXPORT_METHOD")));
        xbxQVVD->setText(LoadStrW(QStringLiteral("IDS_EXPORT_TO_VD")));
        xbxXML->setText(LoadStrW(QStringLiteral("IDS_EXPORT_TO_XML")));
        xbxOptions->setTitle(LoadStrW(QStringLiteral("IDS_XML_EXPORT_OPTIONS")));
        const std::pair<QCheckBox *, const char *> captions[] = {
            {xbxTopics, "IDS_TOPICS"},       {xbxPopups, "IDS_POPUPS"},   {xbxContents, "IDS_CONTENTS"},
            {xbxIndex, "IDS_INDEX"},         {xbxVariables, "IDS_VARIABLES"}, {xbxDocumentation, "IDS_DOCUMENTATION"},
            {xbxWebsite, "IDS_WEBSITE"},     {xbxStrings, "IDS_STRINGS"}};
        for (const auto &[box, key] : captions)
            box->setText(LoadStrW(QLatin1String(key)));
        xbxZip->setText(LoadStrW(QStringLiteral("IDS_ZIP_XML_FILES")));
        labNote->setText(LoadStrWDef(QStringLiteral("IDS_EXPORT_XML_WARNING"),
                                     QStringLiteral("Please note that the XML Export folder is used to process XML files, so any "
                                                    "existing XML files will be overwritten.")));
        btnOK->setText(LoadStrW(QStringLiteral("IDS_OK")));
        btnCancel->setText(LoadStrW(QStringLiteral("IDS_CANCEL")));
        xbxDisplayFolder->setText(LoadStrWDef(QStringLiteral("IDS_WHEN_FINISHED_OPEN_FOLDER_IN_EXPLORER"),
                                              QStringLiteral("When finished, display the folder in Explorer?")));

        // On when nothing is stored yet; of the stored values only 1 counts as on.
        xbxDisplayFolder->setChecked(ReadProjectSettingInteger(kXmlPrefs, kDisplayKey, 1) == 1);

        TDataHost &data = m_host.Data();
        const QString iniFile = data.kxIni ? data.kxIni->IniFile : QString();
        const bool xml = ReadIniInteger(iniFile, kLastUsed, kXmlKey, 0) != 0;
        const QString defaultFolder = xml ? XmlDefaultFolder() : PackageDefaultFolder();
        {
            // The method is set quietly: step D runs once below, after the folder is known.
            const QSignalBlocker a(xbxXML), b(xbxQVVD);
            (xml ? xbxXML : xbxQVVD)->setChecked(true);
        }
        // The folder is looked up per project (the section) and per language (the start of the
        // key), with the default of the chosen method as fallback. The field must be filled before
        // xbxQVVDClick below, which may still replace it: a stored package default is exchanged
        // for the XML default when XML is the method.
        fldProjectDir->setText(ReadIniString(iniFile, data.fldProject,
                                             fldLanguage->text() + QStringLiteral(" ExportToTranslatorFolder"), defaultFolder));

        xbxZip->setChecked(ReadIniInteger(iniFile, kLastUsed, kZippedKey, 1) != 0);
        // Called directly because setChecked emits nothing when the box already has that state,
        // and the colour of the name field would then not be set.
        xbxZipClick();
        fldZip->setText(DefaultZipName(data.fldProject, fldLanguage->text()));
        // Stands in for the signals blocked above: it enables or disables the XML controls and
        // adjusts a default folder.
        xbxQVVDClick();

        // A section is off only if its property is exactly "No"; a property that was never set
        // therefore counts as on.
        const std::pair<QCheckBox *, int> sections[] = {
            {xbxTopics, tp::ExportTopics},         {xbxPopups, tp::ExportPopups},
            {xbxContents, tp::ExportContents},     {xbxIndex, tp::ExportIndex},
            {xbxVariables, tp::ExportVariables},   {xbxDocumentation, tp::ExportDocumentation},
            {xbxStrings, tp::ExportStrings},       {xbxWebsite, tp::ExportWebsite}};
        // Makes SectionClick return at once, so that filling the boxes neither writes properties
        // back nor changes a partner box before both stored values are in place.
        m_loading = true;
        for (const auto &[box, n] : sections)
            box->setChecked(data.GetTrProjectProperty(n) != u"No");
        Tdm *dm = m_host.DataModule();
        // Active is tested first, so IsEmpty is asked only of an open dataset.
        const auto hasRows = [](DataSet &ds) { return ds.Active() && !ds.IsEmpty(); };
        const bool variables = dm && hasRows(dm->dsTrVar);
        const bool strings = dm && hasRows(dm->dsTrSt);
        // Without rows, or without a data module, the box is disabled and cleared. As m_loading is
        // still set, the stored property keeps its value, and the box comes back checked on a
        // later opening when there are rows.
        xbxVariables->setEnabled(variables);
        if (!variables)
            xbxVariables->setChecked(false);
        xbxStrings->setEnabled(strings);
        if (!strings)
            xbxStrings->setChecked(false);
        // Website needs Documentation. With Documentation stored as "No" and Website as "Yes",
        // Documentation wins and both boxes end up off.
        if (!xbxDocumentation->isChecked())
            xbxWebsite->setChecked(false);
        if (xbxWebsite->isChecked())
            xbxDocumentation->setChecked(true);
        m_loading = false;
    } catch (const std::exception &e) {
        // Has to be reset here too: left on, it would make SectionClick ignore every later click.
        m_loading = false;
        SiMain().LogError(QStringLiteral("TfrmTrExport.FormShow exception: ") + What(e));
    }
}

// Common handler of the section boxes: stores the state if the author made the change, then
// restores the rule that Website is never on without Documentation.
void TfrmTrExport::SectionClick(QCheckBox *box, int property, bool byUser)
{
    // While the dialog fills the boxes, the pair is made consistent once, at the end.
    if (m_loading)
        return;
    if (byUser)
        m_host.Data().SetTrProjectProperty(property, box->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
    // Checking the partner emits its own toggled signal and enters this method again. That inner
    // call finds the rule met and ends, so there is no endless loop. It normally runs with byUser
    // false, as the focus is on the clicked box, and then stores nothing for the partner.
    if (box == xbxWebsite && box->isChecked() && !xbxDocumentation->isChecked())
        xbxDocumentation->setChecked(true);
    // The rule from the other side: switching Documentation off takes Website with it, while
    // switching it on leaves Website as it is.
    if (box == xbxDocumentation && !box->isChecked() && xbxWebsite->isChecked())
        xbxWebsite->setChecked(false);
}

// These eight only bind a box to its property number; byUser decides in SectionClick whether the
// state is stored.
void TfrmTrExport::xbxTopicsClick(bool byUser) { SectionClick(xbxTopics, tp::ExportTopics, byUser); }
void TfrmTrExport::xbxPopupsClick(bool byUser) { SectionClick(xbxPopups, tp::ExportPopups, byUser); }
void TfrmTrExport::xbxContentsClick(bool byUser) { SectionClick(xbxContents, tp::ExportContents, byUser); }
void TfrmTrExport::xbxIndexClick(bool byUser) { SectionClick(xbxIndex, tp::ExportIndex, byUser); }
void TfrmTrExport::xbxVariablesClick(bool byUser) { SectionClick(xbxVariables, tp::ExportVariables, byUser); }
void TfrmTrExport::xbxDocumentationClick(bool byUser) { SectionClick(xbxDocumentation, tp::ExportDocumentation, byUser); }
void TfrmTrExport::xbxStringsClick(bool byUser) { SectionClick(xbxStrings, tp::ExportStrings, byUser); }
void TfrmTrExport::xbxWebsiteClick(bool byUser) { SectionClick(xbxWebsite, tp::ExportWebsite, byUser); }

// Changes only the background: white when a zip is wanted, the button colour when not. The field
// stays editable in both cases, since its enabling depends on the method and is done in
// xbxQVVDClick.
void TfrmTrExport::xbxZipClick()
{
    QPalette p = fldZip->palette();
    p.setColor(QPalette::Base, xbxZip->isChecked() ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
    fldZip->setPalette(p);
}

// Serves both radio buttons and the end of FormShow. The section and zip controls are enabled for
// XML only, because the package request does not use them. The folder test compares exact strings:
// the package default turns into the XML default and back, while a folder such as "D:/Out" matches
// neither and is kept.
void TfrmTrExport::xbxQVVDClick()
{
    const bool xml = xbxXML->isChecked();
    xbxOptions->setEnabled(xml);
    fldZip->setEnabled(xml);
    xbxZip->setEnabled(xml);
    // Only a default folder follows the method; a folder the author chose stays.
    if (xml && fldProjectDir->text() == PackageDefaultFolder())
        fldProjectDir->setText(XmlDefaultFolder());
    else if (!xml && fldProjectDir->text() == XmlDefaultFolder())
        fldProjectDir->setText(PackageDefaultFolder());
}

void TfrmTrExport::fldProjectDirButtonClick()
{
    QString start;
    // Picks where browsing starts: the package default for an empty field, the entered folder if
    // it exists, else the folder last picked with this button.
    const QString current = fldProjectDir->text();
    if (current.isEmpty())
        start = PackageDefaultFolder();
    else if (QFileInfo(current).isDir())
        start = current;
    else
        start = m_browseStart;
    // The variable goes in as the start folder and comes back as the chosen one. Field and
    // m_browseStart change only when the browse dialog reports a choice.
    QString folder = start;
    if (BrowseForFolder(LoadStrW(QStringLiteral("IDS_FOLDER")), folder, this)) {
        m_browseStart = folder;
        fldProjectDir->setText(folder);
    }
}

// Shows the whole path even where the field is too narrow for it.
void TfrmTrExport::fldProjectDirChange() { fldProjectDir->setToolTip(fldProjectDir->text()); }

void TfrmTrExport::btnHelpClick() { m_host.ShowHelpContext(10356); }

// The method is stored before the export starts, so it is remembered even if the export fails or
// is cancelled. The zip choice is written for XML only; a package export leaves the last one
// untouched.
void TfrmTrExport::btnOKClick()
{
    TDataHost &data = m_host.Data();
    const QString iniFile = data.kxIni ? data.kxIni->IniFile : QString();
    if (xbxXML->isChecked()) {
        WriteIniInteger(iniFile, kLastUsed, kXmlKey, 1);
        WriteIniInteger(iniFile, kLastUsed, kZippedKey, xbxZip->isChecked() ? 1 : 0);
        ExportTranslationToXML();
        return;
    }
    WriteIniInteger(iniFile, kLastUsed, kXmlKey, 0);
    ExportPackage();
}

// Checks the folders, saves the project, runs the package exporter and reports the outcome. Every
// early return leaves the dialog open for another try.
void TfrmTrExport::ExportPackage()
{
    // Declared outside the try block so that the handler below can still hide it.
    std::unique_ptr<TfrmProgress> progress;
    try {
        progress = std::make_unique<TfrmProgress>(this);
        SiMain().LogMessage(QStringLiteral("frmTrExport.btnOKClick"));
        // Lives inside the try block, so after an exception the normal cursor is back before the
        // handler opens its message box.
        THourglass hourglass;
        TDataHost &data = m_host.Data();
        Tdm *dm = m_host.DataModule();
        // The exception goes to the handler at the end of this method, which logs it and shows it
        // as a failed export.
        if (!dm)
            throw Exception(QStringLiteral("No project is open."));

        TTrPackageRequest req;
        req.Language = fldLanguage->text();
        req.Revision = fldRevision->currentText();
        // An empty revision means all of them; it also selects the wording of the final message.
        if (req.Revision == LoadStrW(QStringLiteral("IDS_ALL")))
            req.Revision.clear();
        req.ProjectName = data.fldProject;

        const QString folder = QDir::cleanPath(fldProjectDir->text().trimmed());
        // The result of mkpath is not used; the isDir test that follows catches a failed creation
        // as well as a path that names a file.
        if (!folder.isEmpty())
            QDir().mkpath(folder);
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            MessageBox(QStringLiteral("This folder does not exist."), QString(), MB_OK | MB_ICONWARNING);
            return;
        }
        req.TargetFolder = folder;
        req.TrDataFolder = TrDataFolder();
        // The folder where the translator's work comes back later.
        const QString importFolder = req.TrDataFolder + QStringLiteral("/Import");
        // Made before the export does any work, so a failure here leaves no package behind.
        // Without a data folder there is nothing to create and the step is skipped.
        if (!req.TrDataFolder.isEmpty() && !QFileInfo(importFolder).isDir() && !QDir().mkpath(importFolder)) {
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TR_EXPORT_FOLDER_FAILED"),
                           LoadStrW(QStringLiteral("IDS_IMPORT")), MB_OK | MB_ICONWARNING);
            return;
        }

        progress->SetTitle(LoadStrW(QStringLiteral("IDS_EXPORTING_STATUS")));
        progress->labStatus->setText(LoadStrW(QStringLiteral("IDS_SAVING_CHANGES")));
        progress->show();
        progress->raise();
        // Saves pending edits before the exporter reads the databases; otherwise the package could
        // lack the latest changes. The progress box is shown first so that its status covers this
        // step.
        m_host.SaveAll();

        req.TemplateFile = (data.kxIni ? data.kxIni->DirTemplates : QString()) + QStringLiteral("/MasterExport.mdb");
        req.ProjectDb = &dm->db;
        // With a split translation database the two pointers differ; without it both point at the
        // same project database.
        req.TrDb = BO_SPLIT_TR ? &dm->dbTr : &dm->db;
        // A plain pointer, because std::function needs a copyable callable and a unique_ptr cannot
        // be copied. It stays valid since progress outlives the request and the exporter.
        TfrmProgress *box = progress.get();
        req.Step = [box](const QString &status) {
            box->labStatus->setText(status);
            // Runs waiting messages so that the new status is painted and a click on Cancel is
            // noticed; the returned flag then tells the exporter about it.
            ProcessMessages();
            return box->CancelPressed;
        };
        TTrPackageExport exporter(*dm, req);
        const TTrPackageResult result = exporter.Run();
        progress->hide();
        // Any other outcome, such as a cancelled run, ends here without a message and with the
        // dialog still open.
        if (result.Outcome != TrPackageOutcome::Done && result.Outcome != TrPackageOutcome::RowsLost)
            return;
        setResult(QDialog::Accepted);
        // Reached only once a package exists, so an unsuccessful run does not change the stored
        // choice.
        WriteProjectSettingInteger(kXmlPrefs, kDisplayKey, xbxDisplayFolder->isChecked() ? 1 : 0);
        // The count fills %1 first. The two texts then go in with a single arg call, so a "%3"
        // that happens to stand inside the lost row's text is not mistaken for the place of the
        // zip path.
        if (result.Outcome == TrPackageOutcome::RowsLost) {
            // The package is made, but it lacks rows: the author must not take it for complete.
            WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TR_EXPORT_FAILED"),
                           QStringLiteral("%1 rows could not be written into the package (the first: %2). The zip %3 lacks them.")
                               .arg(result.LostRows)
                               .arg(result.FirstLostRow, QDir::toNativeSeparators(result.DataZip)),
                           MB_OK | MB_ICONWARNING);
        } else {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"),
                           req.Revision.isEmpty() ? QStringLiteral("IDS_TR_EXPORT_ALL_COMPLETE")
                                                  : QStringLiteral("IDS_TR_EXPORT_REVISION_COMPLETE"),
                           result.DataZip, MB_OK | MB_ICONINFORMATION);
        }
        if (xbxDisplayFolder->isChecked() && QFileInfo(folder).isDir())
            ShellOpen(folder);
        accept();
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("frmTrExport.btnOKClick exception: ") + What(e));
        // Null if creating the progress box itself threw. It is hidden first so that it does not
        // cover the message.
        if (progress)
            progress->hide();
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TR_EXPORT_FAILED"), What(e), MB_OK | MB_ICONWARNING);
    }
}

// Collects the fields into the options of the XML exporter and runs it. As with the package, an
// unsuccessful run leaves the dialog open.
void TfrmTrExport::ExportTranslationToXML()
{
    TTrXmlSetOptions o;
    o.Language = fldLanguage->text();
    o.Revision = fldRevision->currentText();
    if (o.Revision == LoadStrW(QStringLiteral("IDS_ALL")))
        o.Revision.clear();
    o.Folder = QDir::cleanPath(fldProjectDir->text().trimmed());
    o.Contents = xbxContents->isChecked();
    o.Index = xbxIndex->isChecked();
    o.Documentation = xbxDocumentation->isChecked();
    o.Variables = xbxVariables->isChecked();
    o.Strings = xbxStrings->isChecked();
    o.Website = xbxWebsite->isChecked();
    o.Zip = xbxZip->isChecked();
    // A blank name gets a fallback in the field itself, so the author sees which name is used; the
    // next line reads it from there.
    if (o.Zip && fldZip->text().trimmed().isEmpty())
        fldZip->setText(QStringLiteral("XML.zip"));
    o.ZipName = fldZip->text().trimmed();
    // The exporter is built from the dereferenced XmlSources, so the opener must have set it
    // before XML can be exported. If not, the author gets a message and can still choose the other
    // method.
    if (!XmlSources) {
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_TR_EXPORT_FAILED"),
                       QStringLiteral("The translation pages are not available."), MB_OK | MB_ICONWARNING);
        return;
    }
    TTrXmlSetExport exporter(*XmlSources, m_host, this);
    if (!exporter.Run(o))
        return;
    setResult(QDialog::Accepted);
    // The folder is tested again after the run, so a path that is not an existing folder is not
    // handed to the shell.
    if (xbxDisplayFolder->isChecked() && QFileInfo(o.Folder).isDir())
        ShellOpen(o.Folder);
    accept();
}

} // namespace qv
