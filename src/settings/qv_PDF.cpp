/*
 * Builds, fills and saves a modal dialog with five tabs of PDF settings. The constructor only
 * creates widgets, most of them without captions; the first show runs FormShow, which loads the
 * values and then sets the texts. Values live in three places: a database row, numbered project
 * properties and a per-user secrets file. OK writes the margin and image properties, puts the row
 * in edit state, stores the password and posts the row, and a failure on the way keeps the dialog
 * open. Accepting and rejecting both end in done(), where the bookmark properties are written. The
 * m_rowTouched flag carries a failed OK over to reject(), which then drops the unposted row
 * values.
 */
#include "settings/qv_PDF.h"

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
#include "platform/system/Exception.h"
#include "platform/system/Secrets.h"
#include "settings/qv_OptionsShared.h"
#include "platform/richtext/FontFamilies.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

namespace {

QString PDFText(const char *key) { return LoadStrW(QLatin1String(key)); }
// The colon is added in code, so the stored text stays usable without it.
QString PDFColon(const char *key) { return PDFText(key) + QLatin1Char(':'); }

// The whole text must be an integer: "12" gives 12, while an empty text, "12.5" or a number too
// large for int gives def. A property that was never set therefore reads as its default.
int PDFWholeNumber(const QString &text, int def)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : def;
}

// The range has to be set before a value is. A new QSpinBox allows 0 to 99, which would turn a
// margin of -5 into 0 and an image width of 100 into 99. Values outside the range given are
// clamped as well: with -1000 to 400, a stored 500 shows as 400, and OK then stores 400.
QSpinBox *Spin(QWidget *parent, const char *name, int low, int high)
{
    auto *s = Named(new QSpinBox(parent), name);
    s->setRange(low, high);
    return s;
}

} // namespace

// Keeps the order in which FontFamilyList() delivers the names; the set serves only as the
// membership test.
QStringList InstalledFontFamilies()
{
    // Qt adds the generic names it falls back on; no font file has them, so no PDF can
    // name them as a font that is not embedded.
    static const QSet<QString> generic = {QStringLiteral("Sans Serif"), QStringLiteral("Serif"), QStringLiteral("Monospace")};
    QStringList names;
    // Starting from the generic names lets one test drop both those and repeated families. The
    // comparison is case-sensitive.
    QSet<QString> seen = generic;
    // Each family once by its plain name, without the foundry Qt may add.
    for (const QString &family : FontFamilyList()) {
        if (!seen.contains(family)) {
            seen.insert(family);
            names << family;
        }
    }
    return names;
}

// Encodes as UTF-8, so names outside ASCII survive the round trip. {"Arial", "Verdana"} becomes
// "Arial", CR LF, "Verdana", CR LF; an empty list becomes an empty array.
QByteArray FontListToBlob(const QStringList &names)
{
    QByteArray bytes;
    for (const QString &n : names)
        bytes += n.toUtf8() + "\r\n";
    return bytes;
}

// Reads more than FontListToBlob() writes: a lone CR or a lone LF ends a name too. CR LF stands
// first in the pattern so that the pair counts as one break. The terminator after the last name
// leaves an empty piece behind it, which the test below drops, so two names written come back as
// two.
QStringList FontListFromBlob(const QByteArray &blob)
{
    QStringList names;
    for (const QString &line : QString::fromUtf8(blob).split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        if (!line.isEmpty())
            names << line;
    return names;
}

// Keeps references to host and dm, so both must outlive the dialog. Nothing is read from them
// here; that waits for the first show.
TfrmPDF::TfrmPDF(TDataHost &host, Tdm &dm, QWidget *owner) : QDialog(owner), m_host(host), m_dm(dm)
{
    setObjectName(QStringLiteral("frmPDF"));
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    pcMain = Named(new QTabWidget(this), "pcMain");
    // The pages are created as children of pcMain, so the tab widget has to exist before the Build
    // methods run.
    tsInformation = BuildInformation();
    tsPreferences = BuildPreferences();
    tsFonts = BuildFonts();
    tsProtection = BuildProtection();
    tsPrinterAdjustments = BuildPrinterAdjustments();
    // This order is the tab order. The captions stay empty until ApplyTexts() finds each tab by
    // its page, so reordering the pages here needs no change there.
    for (QWidget *page : {tsInformation, tsPreferences, tsFonts, tsProtection, tsPrinterAdjustments})
        pcMain->addTab(page, QString());
    lay->addWidget(pcMain, 1);

    auto *buttons = new QHBoxLayout;
    btnHelp = Named(new QPushButton(QStringLiteral("?"), this), "btnHelp");
    // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would
    // then take the Enter key. Switching this off for Help and Cancel leaves Enter to OK.
    btnHelp->setAutoDefault(false);
    btnOK = Named(new QPushButton(this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = Named(new QPushButton(this), "btnCancel");
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmPDF::btnOKClick);
    // Connected to the override, so the button takes the same way out as Escape and the close box,
    // including the cleanup of the row.
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPDF::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmPDF::btnHelpClick);
    resize(560, 460);
}

QWidget *TfrmPDF::BuildInformation()
{
    auto *page = Named(new QWidget(pcMain), "tsInformation");
    auto *grid = new QGridLayout(page);
    // The first two members are references to the dialog's own pointers, so the assignments in the
    // loop set labTitle, fldTitle and the others. Adding a field to this page takes one more entry
    // here, besides its load, save and caption.
    struct Row {
        QLabel *&label;
        QLineEdit *&field;
        const char *labelName, *fieldName;
    } rows[] = {{labTitle, fldTitle, "labTitle", "fldTitle"},
                {labSubject, fldSubject, "labSubject", "fldSubject"},
                {labAuthor, fldAuthor, "labAuthor", "fldAuthor"},
                {labCreator, fldCreator, "labCreator", "fldCreator"},
                {labKeywords, fldKeywords, "labKeywords", "fldKeywords"}};
    int r = 0;
    for (Row &row : rows) {
        row.label = Named(new QLabel(page), row.labelName);
        row.field = Named(new QLineEdit(page), row.fieldName);
        // The limit counts for setText() as well as for typing, so a longer stored text is shown
        // cut to 255 characters.
        row.field->setMaxLength(255);
        // Lets a mnemonic in the label's caption move the focus to its field.
        row.label->setBuddy(row.field);
        grid->addWidget(row.label, r, 0);
        grid->addWidget(row.field, r, 1);
        ++r;
    }
    // r is now the number of rows used, 5, so the empty row below the fields takes the spare
    // height and keeps them together at the top.
    grid->setRowStretch(r, 1);
    return page;
}

QWidget *TfrmPDF::BuildPreferences()
{
    auto *page = Named(new QWidget(pcMain), "tsPreferences");
    auto *grid = new QGridLayout(page);
    xbxCompress = Named(new QCheckBox(page), "xbxCompress");
    grid->addWidget(xbxCompress, 0, 0, 1, 2);

    // Radio buttons exclude each other among siblings of one parent. Giving each set its own group
    // box keeps the page choice independent of the choice in grpShowOutlines.
    grpOnOpen = Named(new QGroupBox(page), "grpOnOpen");
    auto *open = new QVBoxLayout(grpOnOpen);
    cbxSinglePage = Named(new QRadioButton(grpOnOpen), "cbxSinglePage");
    cbxTwoPages = Named(new QRadioButton(grpOnOpen), "cbxTwoPages");
    // The preset that remains when the row is missing or has neither field of the pair set,
    // because FormShow() only ever checks buttons and never clears one.
    cbxSinglePage->setChecked(true);
    open->addWidget(cbxSinglePage);
    open->addWidget(cbxTwoPages);
    grid->addWidget(grpOnOpen, 1, 0);

    grpShowOutlines = Named(new QGroupBox(page), "grpShowOutlines");
    auto *outlines = new QVBoxLayout(grpShowOutlines);
    cbxShowFullScreen = Named(new QRadioButton(grpShowOutlines), "cbxShowFullScreen");
    cbxShowOutlines = Named(new QRadioButton(grpShowOutlines), "cbxShowOutlines");
    cbxShowThumbnails = Named(new QRadioButton(grpShowOutlines), "cbxShowThumbnails");
    cbxShowFullScreen->setChecked(true);
    for (QRadioButton *b : {cbxShowFullScreen, cbxShowOutlines, cbxShowThumbnails})
        outlines->addWidget(b);
    grid->addWidget(grpShowOutlines, 2, 0);

    grpViewer = Named(new QGroupBox(page), "grpViewer");
    auto *viewer = new QVBoxLayout(grpViewer);
    xbxHideToolbar = Named(new QCheckBox(grpViewer), "xbxHideToolbar");
    xbxHideMenuBar = Named(new QCheckBox(grpViewer), "xbxHideMenuBar");
    xbxHideNav = Named(new QCheckBox(grpViewer), "xbxHideNav");
    xbxFitWindow = Named(new QCheckBox(grpViewer), "xbxFitWindow");
    xbxCenterWindow = Named(new QCheckBox(grpViewer), "xbxCenterWindow");
    for (QCheckBox *b : {xbxHideToolbar, xbxHideMenuBar, xbxHideNav, xbxFitWindow, xbxCenterWindow})
        viewer->addWidget(b);
    // Spans grid rows 1 and 2, which puts the five boxes beside both radio groups.
    grid->addWidget(grpViewer, 1, 1, 2, 1);

    xbxAddBookmarks = Named(new QCheckBox(page), "xbxAddBookmarks");
    xbxExpandBookmarks = Named(new QCheckBox(page), "xbxExpandBookmarks");
    grid->addWidget(xbxAddBookmarks, 3, 0);
    grid->addWidget(xbxExpandBookmarks, 3, 1);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget *TfrmPDF::BuildFonts()
{
    auto *page = Named(new QWidget(pcMain), "tsFonts");
    auto *grid = new QGridLayout(page);
    labFontsHelp = Named(new QLabel(page), "labFontsHelp");
    labFontsHelp->setWordWrap(true);
    grid->addWidget(labFontsHelp, 0, 0, 1, 3);
    labNonEmbed = Named(new QLabel(page), "labNonEmbed");
    labAvailableFonts = Named(new QLabel(page), "labAvailableFonts");
    listNonEmbed = Named(new QListWidget(page), "listNonEmbed");
    listFonts = Named(new QListWidget(page), "listFonts");
    grid->addWidget(labNonEmbed, 1, 0);
    grid->addWidget(labAvailableFonts, 1, 2);
    grid->addWidget(listNonEmbed, 2, 0);
    auto *arrows = new QVBoxLayout;
    btnAddFont = Named(new QPushButton(QStringLiteral("<"), page), "btnAddFont");
    btnDeleteFont = Named(new QPushButton(QStringLiteral(">"), page), "btnDeleteFont");
    for (QPushButton *b : {btnAddFont, btnDeleteFont}) {
        // Keeps Enter from adding or removing a font while one of the arrows has the focus.
        b->setAutoDefault(false);
        b->setFixedWidth(36);
    }
    arrows->addStretch(1);
    arrows->addWidget(btnAddFont);
    arrows->addWidget(btnDeleteFont);
    arrows->addStretch(1);
    grid->addLayout(arrows, 2, 1);
    grid->addWidget(listFonts, 2, 2);
    connect(btnAddFont, &QPushButton::clicked, this, &TfrmPDF::btnAddFontClick);
    connect(btnDeleteFont, &QPushButton::clicked, this, &TfrmPDF::btnDeleteFontClick);
    // A double click makes the item current and selected, which is what btnAddFontClick() checks.
    // The item the signal passes is dropped, as the slot takes no arguments.
    connect(listFonts, &QListWidget::itemDoubleClicked, this, &TfrmPDF::btnAddFontClick);
    return page;
}

QWidget *TfrmPDF::BuildProtection()
{
    auto *page = Named(new QWidget(pcMain), "tsProtection");
    auto *lay = new QVBoxLayout(page);
    // A plain check box above the group, not the group's own check mark. Its state is stored by
    // itself; the group's fields can be edited and are saved whether it is set or not.
    grpEnableProtection = Named(new QCheckBox(page), "grpEnableProtection");
    lay->addWidget(grpEnableProtection);
    grpProtection = Named(new QGroupBox(page), "grpProtection");
    auto *grid = new QGridLayout(grpProtection);
    labPassword = Named(new QLabel(grpProtection), "labPassword");
    fldPassword = Named(new QLineEdit(grpProtection), "fldPassword");
    fldPassword->setEchoMode(QLineEdit::Password);
    labPassword->setBuddy(fldPassword);
    grid->addWidget(labPassword, 0, 0);
    grid->addWidget(fldPassword, 0, 1);
    grpKeyLength = Named(new QGroupBox(grpProtection), "grpKeyLength");
    auto *key = new QVBoxLayout(grpKeyLength);
    cbx40 = Named(new QRadioButton(QStringLiteral("40 bit"), grpKeyLength), "cbx40");
    cbx128 = Named(new QRadioButton(QStringLiteral("128 bit"), grpKeyLength), "cbx128");
    // Preset for a row with neither key length stored, in the same way as the radio pairs of the
    // Preferences page.
    cbx40->setChecked(true);
    key->addWidget(cbx40);
    key->addWidget(cbx128);
    grid->addWidget(grpKeyLength, 1, 0, 1, 2);
    grpEnableOptions = Named(new QGroupBox(grpProtection), "grpEnableOptions");
    auto *options = new QVBoxLayout(grpEnableOptions);
    xbxPrinting = Named(new QCheckBox(grpEnableOptions), "xbxPrinting");
    xbxModifying = Named(new QCheckBox(grpEnableOptions), "xbxModifying");
    xbxCopying = Named(new QCheckBox(grpEnableOptions), "xbxCopying");
    xbxAnnotations = Named(new QCheckBox(grpEnableOptions), "xbxAnnotations");
    for (QCheckBox *b : {xbxPrinting, xbxModifying, xbxCopying, xbxAnnotations})
        options->addWidget(b);
    grid->addWidget(grpEnableOptions, 2, 0, 1, 2);
    lay->addWidget(grpProtection);
    lay->addStretch(1);
    // Typing and pasting only: a password set from storage is never cut.
    connect(fldPassword, &QLineEdit::textEdited, this, &TfrmPDF::fldPasswordChange);
    return page;
}

QWidget *TfrmPDF::BuildPrinterAdjustments()
{
    auto *page = Named(new QWidget(pcMain), "tsPrinterAdjustments");
    auto *lay = new QVBoxLayout(page);
    grpPrinterAdjustments = Named(new QGroupBox(page), "grpPrinterAdjustments");
    auto *grid = new QGridLayout(grpPrinterAdjustments);
    labPrinterNotes = Named(new QLabel(grpPrinterAdjustments), "labPrinterNotes");
    labPrinterNotes->setWordWrap(true);
    grid->addWidget(labPrinterNotes, 0, 0, 1, 4);
    labLeft = Named(new QLabel(grpPrinterAdjustments), "labLeft");
    labRight = Named(new QLabel(grpPrinterAdjustments), "labRight");
    labTop = Named(new QLabel(grpPrinterAdjustments), "labTop");
    labBottom = Named(new QLabel(grpPrinterAdjustments), "labBottom");
    fldLeft = Spin(grpPrinterAdjustments, "fldLeft", -1000, 400);
    fldRight = Spin(grpPrinterAdjustments, "fldRight", -1000, 400);
    fldTop = Spin(grpPrinterAdjustments, "fldTop", -1000, 400);
    fldBottom = Spin(grpPrinterAdjustments, "fldBottom", -1000, 400);
    grid->addWidget(labLeft, 1, 0);
    grid->addWidget(fldLeft, 1, 1);
    grid->addWidget(labRight, 1, 2);
    grid->addWidget(fldRight, 1, 3);
    grid->addWidget(labTop, 2, 0);
    grid->addWidget(fldTop, 2, 1);
    grid->addWidget(labBottom, 2, 2);
    grid->addWidget(fldBottom, 2, 3);
    lay->addWidget(grpPrinterAdjustments);

    grpImageAdjustments = Named(new QGroupBox(page), "grpImageAdjustments");
    auto *images = new QGridLayout(grpImageAdjustments);
    labImageNotes = Named(new QLabel(grpImageAdjustments), "labImageNotes");
    labImageNotes->setWordWrap(true);
    labReduceBy = Named(new QLabel(grpImageAdjustments), "labReduceBy");
    fldReduceImagesBy = Spin(grpImageAdjustments, "fldReduceImagesBy", -1000, 1000);
    images->addWidget(labImageNotes, 0, 0, 1, 3);
    images->addWidget(labReduceBy, 1, 0);
    images->addWidget(fldReduceImagesBy, 1, 1);
    images->setColumnStretch(2, 1);
    lay->addWidget(grpImageAdjustments);
    lay->addStretch(1);
    return page;
}

// A widget gets a show event each time it becomes visible again. Loading only on the first one
// keeps the edits made before the dialog was hidden.
void TfrmPDF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

// Gives the path for the messages of a failed save. Reading and writing the password go through
// m_dm; an empty SecretsFile stands for the default path.
QString TfrmPDF::SecretsFilePath() const
{
    return m_dm.SecretsFile.isEmpty() ? SecretStore::DefaultPath() : m_dm.SecretsFile;
}

void TfrmPDF::FormShow()
{
    // The method is public, so it may run before the dialog is shown; the show event then must not
    // load a second time.
    if (m_shown)
        return;
    // Set before the loading starts, so a load that fails is not repeated by a later show.
    m_shown = true;
    btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
    // An exception ends the loading at that point: it is logged, the fields not yet reached keep
    // what they had after construction, and the dialog still opens.
    try {
        BusyCursor busy;
        listFonts->clear();
        listFonts->addItems(InstalledFontFamilies());

        DataSet &doc = m_dm.dsDoc;
        if (!doc.Active())
            doc.Open();
        // With an empty table, text() gives an empty string and flag() gives false without
        // touching a field. Loading adds no row; that is left to OK.
        const bool row = !doc.IsEmpty();
        auto text = [&](const char16_t *field) { return row ? doc.FieldByName(QStringView(field)).AsString() : QString(); };
        auto flag = [&](const char16_t *field) { return row && doc.FieldByName(QStringView(field)).AsBoolean(); };

        // An empty PDF title is shown as the project's help title. OK stores whatever the field
        // holds, so from then on the PDF title has a value of its own and no longer follows the
        // help title.
        QString title = text(u"PDFTitle");
        if (title.isEmpty())
            title = m_host.GetProjectProperty(pp::HelpTitle);
        fldTitle->setText(title);
        fldSubject->setText(text(u"PDFSubject"));
        fldAuthor->setText(text(u"PDFAuthor"));
        fldCreator->setText(text(u"PDFCreator"));
        fldKeywords->setText(text(u"PDFKeywords"));

        xbxCompress->setChecked(flag(u"PDFCompress"));
        // A radio pair shows the choice stored as true; two false fields keep the form's own.
        if (flag(u"PDFDisplaySinglePage"))
            cbxSinglePage->setChecked(true);
        if (flag(u"PDFDisplayTwoPages"))
            cbxTwoPages->setChecked(true);
        // Should several of these three fields be true, the last one checked wins, since the
        // buttons are exclusive: full screen and thumbnails both stored as true show as
        // thumbnails.
        if (flag(u"PDFShowFullScreen"))
            cbxShowFullScreen->setChecked(true);
        if (flag(u"PDFShowOutline"))
            cbxShowOutlines->setChecked(true);
        if (flag(u"PDFShowThumbs"))
            cbxShowThumbnails->setChecked(true);
        xbxHideToolbar->setChecked(flag(u"PDFHideToolbar"));
        xbxHideMenuBar->setChecked(flag(u"PDFHideMenubar"));
        xbxHideNav->setChecked(flag(u"PDFHideNav"));
        xbxFitWindow->setChecked(flag(u"PDFFitWindow"));
        xbxCenterWindow->setChecked(flag(u"PDFCenterWindow"));
        grpEnableProtection->setChecked(flag(u"PDFUseProtection"));
        if (flag(u"PDFKey40"))
            cbx40->setChecked(true);
        if (flag(u"PDFKey128"))
            cbx128->setChecked(true);
        // These four boxes hold prohibitions: a set xbxPrinting stands for PDFPreventPrinting
        // being true, so printing is prevented. Loading and saving both use this sense without
        // inverting it.
        xbxPrinting->setChecked(flag(u"PDFPreventPrinting"));
        xbxModifying->setChecked(flag(u"PDFPreventModifying"));
        xbxCopying->setChecked(flag(u"PDFPreventCopying"));
        xbxAnnotations->setChecked(flag(u"PDFPreventAnnotations"));
        // The secrets file holds the password; a row that still has one from an older
        // project (its move failed when the project opened) is shown until OK moves it.
        QString password = m_dm.GetPdfPassword();
        if (password.isEmpty())
            password = text(u"PDFPassword");
        fldPassword->setText(password);

        listNonEmbed->clear();
        if (row)
            listNonEmbed->addItems(FontListFromBlob(doc.FieldByName(u"PDFNonEmbeddedFonts").AsBytes()));

        // Only the exact text "No" clears a bookmark box. A property that is empty or was never
        // set reads as on.
        xbxAddBookmarks->setChecked(m_host.GetProjectProperty(pp::PdfBookmarks) != QLatin1String("No"));
        xbxExpandBookmarks->setChecked(m_host.GetProjectProperty(pp::PdfBookmarksExpanded) != QLatin1String("No"));

        // The four margins have consecutive property numbers in the order left, right, top,
        // bottom. btnOKClick() writes them by the same offsets, so the two places must change
        // together.
        fldLeft->setValue(PDFWholeNumber(m_host.GetProjectProperty(pp::PdfMarginLeft), 0));
        fldRight->setValue(PDFWholeNumber(m_host.GetProjectProperty(pp::PdfMarginLeft + 1), 0));
        fldTop->setValue(PDFWholeNumber(m_host.GetProjectProperty(pp::PdfMarginLeft + 2), 0));
        fldBottom->setValue(PDFWholeNumber(m_host.GetProjectProperty(pp::PdfMarginLeft + 3), 0));
        // Falls back to 100, not 0 as the margins do, when the property holds no whole number.
        fldReduceImagesBy->setValue(PDFWholeNumber(m_host.GetProjectProperty(pp::PdfImagePercent), 100));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmPDF.FormShow exception: ") + What(e));
    }
    // Stands outside the loading block, so the dialog opens on the first page even after a failed
    // load.
    pcMain->setCurrentWidget(tsInformation);
    // The captions have a block of their own: if loading fails, the tabs, labels and the OK and
    // Cancel buttons still get their texts.
    try {
        ApplyTexts();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmPDF.FormShow exception: ") + What(e));
    }
}

// Runs once, at the end of FormShow(). Texts that need no translation, such as the arrows, the
// question mark and the key lengths, were already set when the widgets were built.
void TfrmPDF::ApplyTexts()
{
    setWindowTitle(PDFText("IDS_PDF_OPTIONS"));
    pcMain->setTabText(pcMain->indexOf(tsInformation), PDFText("IDS_INFORMATION"));
    pcMain->setTabText(pcMain->indexOf(tsPreferences), PDFText("IDS_PREFERENCES"));
    pcMain->setTabText(pcMain->indexOf(tsFonts), PDFText("IDS_FONTS"));
    pcMain->setTabText(pcMain->indexOf(tsProtection), PDFText("IDS_PROTECTION"));
    pcMain->setTabText(pcMain->indexOf(tsPrinterAdjustments), PDFText("IDS_PRINTER_ADJUSTMENTS"));
    labTitle->setText(PDFColon("IDS_TITLE"));
    labSubject->setText(PDFColon("IDS_SUBJECT"));
    labAuthor->setText(PDFColon("IDS_AUTHOR"));
    labCreator->setText(PDFColon("IDS_CREATOR"));
    labKeywords->setText(PDFColon("IDS_KEYWORDS"));
    xbxCompress->setText(PDFText("IDS_2_PDF_COMPRESS"));
    xbxAddBookmarks->setText(PDFText("IDS_ADD_BOOKMARKS"));
    xbxExpandBookmarks->setText(PDFText("IDS_EXPAND_BOOKMARKS"));
    grpOnOpen->setTitle(PDFText("IDS_PDF_ON_OPEN"));
    cbxSinglePage->setText(PDFText("IDS_PDF_DISPLAY_AS_SINGLE_PAGE"));
    cbxTwoPages->setText(PDFText("IDS_PDF_DISPLAY_2_PAGES"));
    grpShowOutlines->setTitle(PDFText("IDS_PDF_SHOW_OUTLINES"));
    cbxShowFullScreen->setText(PDFText("IDS_FULL_SCREEN"));
    cbxShowOutlines->setText(PDFText("IDS_OUTLINES"));
    cbxShowThumbnails->setText(PDFText("IDS_THUMBNAILS"));
    grpViewer->setTitle(PDFText("IDS_VIEWER_PREFS"));
    xbxHideToolbar->setText(PDFText("IDS_HIDE_TOOLBAR"));
    xbxHideMenuBar->setText(PDFText("IDS_HIDE_MENUBAR"));
    xbxHideNav->setText(PDFText("IDS_HIDE_SCROLLBARS"));
    xbxFitWindow->setText(PDFText("IDS_FIT_WINDOW"));
    xbxCenterWindow->setText(PDFText("IDS_CENTER_WINDOW"));
    labFontsHelp->setText(PDFText("IDS_FONTS_HELP"));
    labNonEmbed->setText(PDFText("IDS_PDF_NOT_FONTS"));
    labAvailableFonts->setText(PDFText("IDS_AVAILABLE_FONTS"));
    grpEnableProtection->setText(PDFText("IDS_ENABLE_PROTECTION"));
    // Has to follow setText(), because the width is measured from the caption just set; 22 pixels
    // are added to the width of the text.
    grpEnableProtection->setMinimumWidth(QVGetLabelWidth(grpEnableProtection->text()) + 22);
    labPassword->setText(PDFColon("IDS_PASSWORD"));
    grpKeyLength->setTitle(PDFText("IDS_KEY_LENGTH"));
    grpEnableOptions->setTitle(PDFText("IDS_ENABLE_OPTIONS"));
    xbxPrinting->setText(PDFText("IDS_PRINTING"));
    xbxModifying->setText(PDFText("IDS_MODIFYING"));
    xbxCopying->setText(PDFText("IDS_COPYING"));
    xbxAnnotations->setText(PDFText("IDS_CHANGING_ANNOTATIONS"));
    grpPrinterAdjustments->setTitle(PDFText("IDS_PRINTER_ADJUSTMENTS"));
    labPrinterNotes->setText(PDFText("IDS_PRINTER_ADJUSTMENTS_NOTES"));
    labLeft->setText(PDFColon("IDS_LEFT"));
    labRight->setText(PDFColon("IDS_RIGHT"));
    labTop->setText(PDFColon("IDS_TOP"));
    labBottom->setText(PDFColon("IDS_BOTTOM"));
    grpImageAdjustments->setTitle(PDFText("IDS_IMAGE_ADJUSTMENTS"));
    labImageNotes->setText(PDFText("IDS_IMAGE_ADJUST_NOTES"));
    labReduceBy->setText(PDFText("IDS_REDUCE_WITH_BY"));
    btnOK->setText(PDFText("IDS_OK"));
    btnCancel->setText(PDFText("IDS_CANCEL"));
}

// Any exception, whether from the database or thrown below for the password, lands in the handler
// at the end. accept() is then never reached, so the dialog stays open with the author's input and
// OK can be pressed again.
void TfrmPDF::btnOKClick()
{
    try {
        m_host.SetProjectProperty(pp::PdfMarginLeft, QString::number(fldLeft->value()));
        m_host.SetProjectProperty(pp::PdfMarginLeft + 1, QString::number(fldRight->value()));
        m_host.SetProjectProperty(pp::PdfMarginLeft + 2, QString::number(fldTop->value()));
        m_host.SetProjectProperty(pp::PdfMarginLeft + 3, QString::number(fldBottom->value()));
        m_host.SetProjectProperty(pp::PdfImagePercent, QString::number(fldReduceImagesBy->value()));

        DataSet &doc = m_dm.dsDoc;
        if (!doc.Active())
            doc.Open();
        // A second OK after a failed one finds the row still in Edit or Insert and carries on with
        // it. Otherwise an empty table gets its first row, and a table with data has its current
        // row edited.
        if (doc.State() != DataSetState::Edit && doc.State() != DataSetState::Insert) {
            if (doc.IsEmpty())
                doc.Append();
            else
                doc.Edit();
        }
        // Set before the first field is written, so that a failure at any point from here to the
        // post leaves reject() knowing there are values to drop.
        m_rowTouched = true;
        auto set = [&doc](const char16_t *field, const QString &v) { doc.FieldByName(QStringView(field)).SetAsString(v); };
        auto setB = [&doc](const char16_t *field, bool v) { doc.FieldByName(QStringView(field)).SetAsBoolean(v); };
        set(u"PDFTitle", fldTitle->text());
        set(u"PDFSubject", fldSubject->text());
        set(u"PDFAuthor", fldAuthor->text());
        set(u"PDFCreator", fldCreator->text());
        set(u"PDFKeywords", fldKeywords->text());
        // The project file is shared between authors: the password goes to this user's
        // secrets file only, and the row keeps none.
        if (!m_dm.SetPdfPassword(fldPassword->text())) {
            // Brings up the page with the password first, so the author sees the field the message
            // is about.
            pcMain->setCurrentWidget(tsProtection);
            MessageBox(QStringLiteral("The PDF password could not be saved in your secrets file \"%1\". Please make sure "
                                      "that this file can be written, then press OK again.")
                           .arg(SecretsFilePath()),
                       LoadStrW(QStringLiteral("IDS_WARNING")), MB_OK | MB_ICONWARNING);
            // Leaves through the common handler, which skips both the post and accept(). The texts
            // already put into the row stay unposted until the next OK or a Cancel.
            throw Exception(QStringLiteral("the secrets file could not be written: ") + SecretsFilePath());
        }
        // Reached only after the secrets file took the password. Clearing the field earlier could
        // lose a password that so far existed in the row alone.
        doc.FieldByName(u"PDFPassword").Clear();
        setB(u"PDFCompress", xbxCompress->isChecked());
        // Each radio button is stored in a boolean field of its own. As the buttons of a group are
        // exclusive, choosing two pages stores false here and true in PDFDisplayTwoPages, which
        // also clears an older choice.
        setB(u"PDFDisplaySinglePage", cbxSinglePage->isChecked());
        setB(u"PDFDisplayTwoPages", cbxTwoPages->isChecked());
        setB(u"PDFShowFullScreen", cbxShowFullScreen->isChecked());
        setB(u"PDFShowOutline", cbxShowOutlines->isChecked());
        setB(u"PDFShowThumbs", cbxShowThumbnails->isChecked());
        setB(u"PDFHideToolbar", xbxHideToolbar->isChecked());
        setB(u"PDFHideMenubar", xbxHideMenuBar->isChecked());
        setB(u"PDFHideNav", xbxHideNav->isChecked());
        setB(u"PDFFitWindow", xbxFitWindow->isChecked());
        setB(u"PDFCenterWindow", xbxCenterWindow->isChecked());
        setB(u"PDFUseProtection", grpEnableProtection->isChecked());
        setB(u"PDFKey40", cbx40->isChecked());
        setB(u"PDFKey128", cbx128->isChecked());
        setB(u"PDFPreventPrinting", xbxPrinting->isChecked());
        setB(u"PDFPreventModifying", xbxModifying->isChecked());
        setB(u"PDFPreventCopying", xbxCopying->isChecked());
        setB(u"PDFPreventAnnotations", xbxAnnotations->isChecked());
        QStringList fonts;
        for (int i = 0; i < listNonEmbed->count(); ++i)
            fonts << listNonEmbed->item(i)->text();
        // Saved in the order of the list on screen; FormShow() reads it back through
        // FontListFromBlob().
        doc.FieldByName(u"PDFNonEmbeddedFonts").SetAsBytes(FontListToBlob(fonts));
        doc.Post();
        // Cleared only once the post succeeded. If Post() throws, the flag stays set and a Cancel
        // still discards the row's values.
        m_rowTouched = false;
        // Leads through done(), so the bookmark properties are written after the row has been
        // posted.
        accept();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmPDF.btnOKClick exception: ") + What(e));
    }
}

void TfrmPDF::reject()
{
    // What a failed OK left in the row must not reach the next post of another dialog.
    try {
        DataSet &doc = m_dm.dsDoc;
        // Both conditions count. Without the flag, an edit that was already open before this
        // dialog, and that no OK here has touched, would be cancelled too; without the state test,
        // Cancel() could be called on a row that is not being edited.
        if (m_rowTouched && (doc.State() == DataSetState::Edit || doc.State() == DataSetState::Insert))
            doc.Cancel();
        m_rowTouched = false;
    } catch (const std::exception &e) {
        // A failure while dropping the row is only logged; the dialog closes all the same.
        LogMessage(QStringLiteral("TfrmPDF.Cancel exception: ") + What(e));
    }
    QDialog::reject();
}

// QDialog's accept() and reject() both end in this virtual method, which makes it the one place to
// catch every way of closing.
void TfrmPDF::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// The bookmark boxes therefore take effect even on Cancel, unlike the values of the row. Since an
// unset property is shown as on, opening and closing the dialog without a change writes "Yes" for
// it. An exception is logged and does not keep the dialog from closing.
void TfrmPDF::FormClose()
{
    try {
        m_host.SetProjectProperty(pp::PdfBookmarks, xbxAddBookmarks->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
        m_host.SetProjectProperty(pp::PdfBookmarksExpanded,
                                  xbxExpandBookmarks->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmPDF.FormClose exception: ") + What(e));
    }
}

void TfrmPDF::btnAddFontClick()
{
    try {
        const QListWidgetItem *chosen = listFonts->currentItem();
        // A list can have a current item that is not selected, for instance after the selection
        // was taken away, so both are checked. Without a selected font the click does nothing.
        if (!chosen || !chosen->isSelected() || chosen->text().isEmpty())
            return;
        const QString name = chosen->text();
        QStringList names;
        for (int i = 0; i < listNonEmbed->count(); ++i)
            names << listNonEmbed->item(i)->text();
        // Letter case is ignored, so "arial" is refused when "Arial" is already listed. The author
        // is told and the list stays as it is.
        if (names.contains(name, Qt::CaseInsensitive)) {
            WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_FONT_ALREADY_NON_EMBEDDED"), QString(),
                           MB_OK | MB_ICONINFORMATION, this);
            return;
        }
        names << name;
        // Sorts the whole list, not just the new name: adding "Courier" to "verdana", "Arial"
        // gives "Arial", "Courier", "verdana". A list that is only loaded and saved keeps its
        // stored order.
        std::stable_sort(names.begin(), names.end(),
                         [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        listNonEmbed->clear();
        listNonEmbed->addItems(names);
        // Refilling the list lost its selection. Making the new name current shows where it went
        // and lets the delete arrow remove it at once.
        if (const auto found = listNonEmbed->findItems(name, Qt::MatchExactly); !found.isEmpty())
            listNonEmbed->setCurrentItem(found.first());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnAddFont exception: ") + What(e));
    }
}

void TfrmPDF::btnDeleteFontClick()
{
    try {
        QListWidgetItem *chosen = listNonEmbed->currentItem();
        if (!chosen || !chosen->isSelected())
            return;
        // takeItem() hands the item over without destroying it, so it has to be deleted here. The
        // available fonts need no update, because adding a font never removes it from there.
        delete listNonEmbed->takeItem(listNonEmbed->row(chosen));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnDeleteFont exception: ") + What(e));
    }
}

// Cuts from the end of the whole text, not from the part just pasted: 35 characters become the
// first 30. A longer password loaded from storage stays whole until the author first edits it, and
// is then cut as well.
void TfrmPDF::fldPasswordChange()
{
    if (fldPassword->text().size() <= kMaxPasswordLength)
        return;
    // setText() does not emit textEdited, so this does not call the method again.
    fldPassword->setText(fldPassword->text().left(kMaxPasswordLength));
    WideMessageBox(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_PDF_PASSWORD_TOO_LONG"), QString(),
                   MB_OK | MB_ICONINFORMATION, this);
}

// The Information page has no test of its own and takes the last return, as would any page added
// without an entry here.
int TfrmPDF::PageHelpContext() const
{
    const QWidget *page = pcMain->currentWidget();
    if (page == tsPreferences)
        return 10216;
    if (page == tsFonts)
        return 10217;
    if (page == tsProtection)
        return 10218;
    if (page == tsPrinterAdjustments)
        return 10348;
    return 10215;
}

// The page is looked up at the click, so the help follows the tab that is open at that moment.
void TfrmPDF::btnHelpClick() { ShowOptionsHelp(this, PageHelpContext()); }

} // namespace qv
