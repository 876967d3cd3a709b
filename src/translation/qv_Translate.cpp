/*
 * Runs a dialog that has one line of text translated by a script page loaded in a browser object
 * of its own. Showing the dialog starts a timer, the timer loads the page, and the Translate
 * button stays disabled until two document completions have been counted. A click then writes the
 * language codes and the text into elements of the page, presses the page's own button and polls
 * for the result. The language boxes hold names sorted for the UI language, so a name is turned
 * back into a code through the table, while a remembered pair is stored as two box positions.
 */
#include "translation/qv_Translate.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/Exception.h"
#include "translation/qv_TrScriptPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

// The bound stands both here and in the header, so adding or removing a row means changing both.
// With too few rows C++ would fill the rest with null pointers, which LanguageName would then hand
// to QLatin1String. Two names may share a code, as Filipino and Tagalog do with "tl", because the
// lookup runs from name to code and not back.
const TTranslateLanguage kTranslateLanguages[91] = {
    {"IDS_AFRIKAANS", "Afrikaans", "af"}, {"IDS_ALBANIAN", "Albanian", "sq"}, {"IDS_AMHARIC", "Amharic", "am"},
    {"IDS_ARABIC", "Arabic", "ar"}, {"IDS_ARMENIAN", "Armenian", "hy"}, {"IDS_AZERBAIJANI", "Azerbaijani", "az"},
    {"IDS_BASQUE", "Basque", "eu"}, {"IDS_BELARUSIAN", "Belarusian", "be"}, {"IDS_BENGALI", "Bengali", "bn"},
    {"IDS_BIHARI", "Bihari", "bh"}, {"IDS_BULGARIAN", "Bulgarian", "bg"}, {"IDS_BURMESE", "Burmese", "my"},
    {"IDS_CATALAN", "Catalan", "ca"}, {"IDS_CHEROKEE", "Cherokee", "chr"}, {"IDS_CHINESE", "Chinese", "zh"},
    {"IDS_CHINESE_SIMPLIFIED", "Chinese Simplified", "zh-CN"},
    {"IDS_CHINESE_TRADITIONAL", "Chinese Traditional", "zh-TW"}, {"IDS_CROATIAN", "Croatian", "hr"},
    {"IDS_CZECH", "Czech", "cs"}, {"IDS_DANISH", "Danish", "da"}, {"IDS_DHIVEHI", "Divehi", "dv"},
    {"IDS_DUCTH", "Dutch", "nl"}, {"IDS_ENGLISH", "English", "en"}, {"IDS_ESPERANTO", "Esperanto", "eo"},
    {"IDS_ESTONIAN", "Estonian", "et"}, {"IDS_FILIPINO", "Filipino", "tl"}, {"IDS_FINNISH", "Finnish", "fi"},
    {"IDS_FRENCH", "French", "fr"}, {"IDS_GALICIAN", "Galician", "gl"}, {"IDS_GEORGIAN", "Georgian", "ka"},
    {"IDS_GERMAN", "German", "de"}, {"IDS_GREEK", "Greek", "el"}, {"IDS_GUARANI", "Guarani", "gn"},
    {"IDS_GUJARATI", "Gujarati", "gu"}, {"IDS_HEBREW", "Hebrew", "iw"}, {"IDS_HINDI", "Hindi", "hi"},
    {"IDS_HUNGARIAN", "Hungarian", "hu"}, {"IDS_ICELANDIC", "Icelandic", "is"}, {"IDS_INDONESIAN", "Indonesian", "id"},
    {"IDS_INUKTITUT", "Inuktitut", "iu"}, {"IDS_IRISH", "Irish", "ga"}, {"IDS_ITALIAN", "Italian", "it"},
    {"IDS_JAPANESE", "Japanese", "ja"}, {"IDS_KANNADA", "Kannada", "kn"}, {"IDS_KAZAKH", "Kazakh", "kk"},
    {"IDS_KHMER", "Khmer", "km"}, {"IDS_KOREAN", "Korean", "ko"}, {"IDS_KURDISH", "Kurdish", "ku"},
    {"IDS_KYRGYZ", "Kyrgyz", "ky"}, {"IDS_LAOTHIAN", "Laothian", "lo"}, {"IDS_LATVIAN", "Latvian", "lv"},
    {"IDS_LITHUANIAN", "Lithuanian", "lt"}, {"IDS_MACEDONIAN", "Macedonian", "mk"}, {"IDS_MALAY", "Malay", "ms"},
    {"IDS_MALAYALAM", "Malayalam", "ml"}, {"IDS_MALTESE", "Maltese", "mt"}, {"IDS_MARATHI", "Marathi", "mr"},
    {"IDS_MONGOLIAN", "Mongolian", "mn"}, {"IDS_NEPALI", "NEPALI", "ne"}, {"IDS_NORWEGIAN", "Norwegian", "no"},
    {"IDS_ORIYA", "Oriya", "or"}, {"IDS_PASHTO", "Pashto", "ps"}, {"IDS_PERSIAN", "Persian", "fa"},
    {"IDS_POLISH", "Polish", "pl"}, {"IDS_PORTUGUESE", "Portuguese", "pt-PT"}, {"IDS_PUNJABI", "Punjabi", "pa"},
    {"IDS_ROMANIAN", "Romanian", "ro"}, {"IDS_RUSSIAN", "Russian", "ru"}, {"IDS_SANSKRIT", "Sanskrit", "sa"},
    {"IDS_SERBIAN", "Serbian", "sr"}, {"IDS_SINDHI", "Sindhi", "sd"}, {"IDS_SINHALESE", "Sinhalese", "si"},
    {"IDS_SLOVAK", "Slovak", "sk"}, {"IDS_SLOVENIAN", "Slovenian", "sl"}, {"IDS_SPANISH", "Spanish", "es"},
    {"IDS_SWAHALI", "Swahali", "sw"}, {"IDS_SWEDISH", "Swedish", "sv"}, {"IDS_TAJIK", "Tajik", "tg"},
    {"IDS_TAMIL", "Tamil", "ta"}, {"IDS_TAGALOG", "Tagalog", "tl"}, {"IDS_TELUGU", "Telugu", "te"},
    {"IDS_THAI", "Thai", "th"}, {"IDS_TIBETAN", "Tibetan", "bo"}, {"IDS_TURKISH", "Turkish", "tr"},
    {"IDS_UKRAINIAN", "Ukranian", "uk"}, {"IDS_URDU", "Urdu", "ur"}, {"IDS_UZBEK", "Uzbek", "uz"},
    {"IDS_UIGHUR", "Uighur", "ug"}, {"IDS_VIETNAMESE", "Vietnamese", "vi"}, {"IDS_WELSH", "Welsh", "cy"},
    {"IDS_YIDDISH", "Yiddish", "yi"},
};

// These codes are not interchangeable with those of kTranslateLanguages: simplified Chinese is
// "zh-CHS" here and "zh-CN" there, Hebrew is "he" here and "iw" there. The two Chinese rows leave
// Cut false, because the part in brackets is what tells them apart.
const TPanelLanguage kPanelLanguages[39] = {
    {"IDS_LANG_0401", "Arabic", true, "ar"},          {"IDS_LANG_0402", "Bulgarian", false, "bg"},
    {"IDS_LANG_0403", "Catalan", false, "ca"},        {"IDS_LANG_0804", "Chinese (PRC)", false, "zh-CHS"},
    {"IDS_LANG_0404", "Chinese (Taiwan)", false, "zh-CHT"}, {"IDS_LANG_0405", "Czech", false, "cs"},
    {"IDS_LANG_0406", "Danish", false, "da"},         {"IDS_LANG_0413", "Dutch", false, "nl"},
    {"IDS_LANG_0409", "English", true, "en"},         {"IDS_LANG_0425", "Estonian", false, "et"},
    {"IDS_LANG_0429", "Persian (Farsi)", false, "fa"}, {"IDS_LANG_040b", "Finnish", false, "fi"},
    {"IDS_LANG_040c", "French", true, "fr"},          {"IDS_LANG_0407", "German", true, "de"},
    {"IDS_LANG_0408", "Greek", false, "el"},          {"IDS_LANG_HAITIAN", "Haitian Creole", false, "ht"},
    {"IDS_LANG_040d", "Hebrew", false, "he"},         {"IDS_LANG_0439", "Hindi", false, "hi"},
    {"IDS_LANG_040e", "Hungarian", false, "hu"},      {"IDS_LANG_0421", "Indonesian", false, "id"},
    {"IDS_LANG_0410", "Italian", true, "it"},         {"IDS_LANG_0411", "Japanese", false, "ja"},
    {"IDS_LANG_0412", "Korean", false, "ko"},         {"IDS_LANG_0426", "Latvian", false, "lv"},
    {"IDS_LANG_0427", "Lithuanian", true, "lt"},      {"IDS_LANG_LAOS_HMONG_DAW", "Hmong Daw", false, "mww"},
    {"IDS_LANG_0414", "Norwegian", true, "no"},       {"IDS_LANG_0415", "Polish", false, "pl"},
    {"IDS_LANG_0416", "Portuguese", true, "pt"},      {"IDS_LANG_0418", "Romanian", false, "ro"},
    {"IDS_LANG_0419", "Russian", false, "ru"},        {"IDS_LANG_041b", "Slovak", false, "sk"},
    {"IDS_LANG_0424", "Slovenian", false, "sl"},      {"IDS_LANG_080a", "Spanish", true, "es"},
    {"IDS_LANG_041d", "Swedish", true, "sv"},         {"IDS_LANG_041e", "Thai", false, "th"},
    {"IDS_LANG_041f", "Turkish", false, "tr"},        {"IDS_LANG_0422", "Ukrainian", false, "uk"},
    {"IDS_LANG_042a", "Vietnamese", false, "vi"},
};

QString PanelLanguageName(const TPanelLanguage &row)
{
    QString name = LoadStrWDef(QLatin1String(row.Key), QLatin1String(row.Name));
    if (row.Cut) {
        // The cut works on the loaded text and not on the table's name: "English (United States)"
        // has " (" at index 7 and becomes "English". Text without a bracket gives -1 and stays
        // whole.
        const int at = name.indexOf(QStringLiteral(" ("));
        if (at >= 0)
            name.truncate(at);
    }
    return name;
}

namespace {

// Looked up at each call rather than kept in a constant, so the caption follows the UI language
// loaded at that moment.
QString Information() { return LoadStrWDef(QStringLiteral("IDS_INFORMATION"), QStringLiteral("Information")); }

} // namespace

// Builds the form in code. The widgets hang from the dialog or from pnlLoading, so Qt deletes them
// with it and the destructor has nothing to free.
TfrmTranslate::TfrmTranslate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmTranslate"));
    setWindowTitle(QStringLiteral("Translate"));
    auto *grid = new QGridLayout(this);
    // The helper hands back a plain QWidget pointer, which is why pnlLoading alone takes its
    // result; the other members need their derived type and are named in a call of their own.
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    cmbFromLang = new QComboBox(this);
    cmbToLang = new QComboBox(this);
    named(cmbFromLang, "cmbFromLang");
    named(cmbToLang, "cmbToLang");
    for (QComboBox *c : {cmbFromLang, cmbToLang})
        c->setMaxVisibleItems(40);
    fldOriginal = new QLineEdit(QStringLiteral("Goodbye darling."), this);
    fldTranslated = new QLineEdit(this);
    named(fldOriginal, "fldOriginal");
    named(fldTranslated, "fldTranslated");
    btnTranslate = new QPushButton(QStringLiteral("&Translate"), this);
    btnAssignPair = new QPushButton(QStringLiteral("&Assign this Language Pair to the current Translation Language"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    named(btnTranslate, "btnTranslate");
    named(btnAssignPair, "btnAssignPair");
    named(btnOK, "btnOK");
    named(btnCancel, "btnCancel");
    // A label is placed at row and its field at row++, so the two share a line and the counter
    // moves on once for each line.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Translate From:"), this), row, 0);
    grid->addWidget(cmbFromLang, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Translate Into:"), this), row, 0);
    grid->addWidget(cmbToLang, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Text to Translate:"), this), row, 0);
    grid->addWidget(fldOriginal, row++, 1);
    grid->addWidget(btnTranslate, row++, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Translation:"), this), row, 0);
    grid->addWidget(fldTranslated, row++, 1);
    grid->addWidget(btnAssignPair, row++, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, row++, 0, 1, 2);
    grid->setColumnMinimumWidth(1, 380);

    // The panel belongs to no layout, so it can lie over the whole grid with a filled background
    // that hides the controls. Its size must therefore be set by hand, in FormCreate and again in
    // showEvent.
    pnlLoading = named(new QWidget(this), "pnlLoading");
    pnlLoading->setAutoFillBackground(true);
    auto *loading = new QVBoxLayout(pnlLoading);
    labStatus = new QLabel(QStringLiteral("Status: Trying to connect..."), pnlLoading);
    named(labStatus, "labStatus");
    labStatus->setAlignment(Qt::AlignCenter);
    loading->addWidget(labStatus);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The delay lets the show event finish before the page load begins, since that load stays in
    // its wait loops until the page answers or the tries run out.
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &TfrmTranslate::Timer1Timer);
    WB = new TTrBrowser(this);
    WB->setObjectName(QStringLiteral("WB"));
    // Set before anything is navigated, so that completions reach the counter that
    // LoadTranslationPage waits on.
    WB->OnDocumentComplete = [this] { WBDocumentComplete(); };

    connect(btnTranslate, &QPushButton::clicked, this, &TfrmTranslate::btnTranslateClick);
    connect(btnAssignPair, &QPushButton::clicked, this, &TfrmTranslate::btnAssignPairClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmTranslate::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it uses the language boxes, the loading panel and btnTranslate, which
    // must exist by then.
    FormCreate();
}

TfrmTranslate::~TfrmTranslate() { FormDestroy(); }

QString TfrmTranslate::LanguageName(const TTranslateLanguage &row)
{
    return LoadStrWDef(QLatin1String(row.Key), QLatin1String(row.Name));
}

// Both boxes get the same sorted list, so a position means the same language in either. Positions
// follow the displayed names and are not row indexes of kTranslateLanguages.
void TfrmTranslate::FillLanguageLists()
{
    QStringList names;
    for (const TTranslateLanguage &row : kTranslateLanguages)
        names << LanguageName(row);
    // The comparison ignores case, and the stable sort keeps the table's order for names that
    // compare equal.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (QComboBox *c : {cmbFromLang, cmbToLang}) {
        c->clear();
        c->addItems(names);
        // QComboBox selects the first item when an empty box is filled. Setting -1 takes that
        // back, because ChooseInitialLanguages reads a negative index as nothing chosen yet.
        c->setCurrentIndex(-1);
    }
}

void TfrmTranslate::FormCreate()
{
    FillLanguageLists();
    PageLoaded = false;
    // This size is provisional, as the dialog has not been shown yet; raise() puts the panel above
    // the widgets it has to cover.
    pnlLoading->setGeometry(rect());
    pnlLoading->raise();
    pnlLoading->show();
    // LoadTranslationPage enables the button once the script page has completed, so no click can
    // reach a page that is not there.
    btnTranslate->setEnabled(false);
}

void TfrmTranslate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    pnlLoading->setGeometry(rect());
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not start the page load or the choice of languages again.
    if (!event->spontaneous())
        FormShow();
}

void TfrmTranslate::FormShow()
{
    // A load that ran to its end is not repeated when the dialog is shown again. One that raised
    // an exception leaves PageLoaded false, so the next show tries once more.
    if (!PageLoaded)
        Timer1->start();
    ChooseInitialLanguages();
}

// A source language already chosen is kept; otherwise the remembered pair is tried, and then
// English. The target box has no such default and can stay empty, a case btnAssignPairClick checks
// for.
void TfrmTranslate::ChooseInitialLanguages()
{
    // Before the first choice the names follow the UI language loaded since the dialog was made.
    if (cmbFromLang->currentIndex() < 0 && cmbToLang->currentIndex() < 0)
        FillLanguageLists();
    if (cmbFromLang->currentIndex() < 0 && TranslationLanguage && !TranslationLanguage().isEmpty())
        LoadLanguagePair();
    // Uses the same key and default as the English row of kTranslateLanguages, so the text matches
    // a list entry in other UI languages too.
    if (cmbFromLang->currentIndex() < 0)
        SelectFromLanguage(LoadStrWDef(QStringLiteral("IDS_ENGLISH"), QStringLiteral("English")));
}

QString TfrmTranslate::PairKey() const
{
    // An identifier "7" gives "7Pair". An unset callback counts as an empty identifier and gives
    // the bare "Pair".
    return (TranslationLanguageID ? TranslationLanguageID() : QString()) + QStringLiteral("Pair");
}

void TfrmTranslate::LoadLanguagePair()
{
    try {
        const QString value = ReadProjectSettingString(QStringLiteral("Translations"), PairKey(), QString());
        if (value.size() <= 4 || !value.contains(QLatin1Char('-')))
            return;
        // The numbers are box positions: "12-30" selects item 12 as the source and item 30 as the
        // target. Each half is parsed and checked against the list's size on its own, so a bad
        // half leaves its box as it was while the other is still applied.
        bool okFrom = false, okTo = false;
        const int from = value.section(QLatin1Char('-'), 0, 0).toInt(&okFrom);
        const int to = value.mid(value.indexOf(QLatin1Char('-')) + 1, 100).toInt(&okTo);
        if (okFrom && from >= 0 && from < cmbFromLang->count())
            cmbFromLang->setCurrentIndex(from);
        if (okTo && to >= 0 && to < cmbToLang->count())
            cmbToLang->setCurrentIndex(to);
    } catch (const std::exception &e) {
        // The boxes keep their first languages, in sight.
        LogErrorLine(QStringLiteral("TfrmTranslate.LoadLanguagePair"), What(e));
    }
}

void TfrmTranslate::SelectFromLanguage(const QString &name)
{
    // A name that is not in the list gives -1, and the current selection is then left alone rather
    // than cleared.
    const int i = cmbFromLang->findText(name, Qt::MatchExactly);
    if (i >= 0)
        cmbFromLang->setCurrentIndex(i);
}

// Compares with the names of the UI language in force now, so the name must come from a box filled
// in that same language.
QString TfrmTranslate::LanguageCode(const QString &name) const
{
    for (const TTranslateLanguage &row : kTranslateLanguages)
        if (LanguageName(row) == name)
            return QLatin1String(row.Code);
    return QString();
}

void TfrmTranslate::Timer1Timer()
{
    ProcessMessages();
    // Makes the timer fire once for each start. It is stopped before the load, which can outlast
    // many intervals and would otherwise risk being started a second time from within its own
    // waits.
    Timer1->stop();
    // The two codes are only starting values; btnTranslateClick writes the chosen ones over them
    // before it presses the page's button.
    LoadTranslationPage(QStringLiteral("en"), QStringLiteral("fr"));
}

// The blank page comes first, so that the browser has a document to receive the HTML. Without a
// document nothing is loaded, and the caller finds that out through its count of completions.
void TfrmTranslate::LoadHtmlIntoBrowser(TTrBrowser &browser, const QString &html)
{
    browser.Navigate(QStringLiteral("about:blank"));
    while (browser.ReadyState() < READYSTATE_INTERACTIVE)
        TranslationWait(10);
    if (browser.Document())
        browser.LoadHtml(html);
}

// Loads the script page and waits for it, showing progress in labStatus. Standard exceptions are
// logged and go no further, so the caller learns the outcome from PageLoaded and from the state of
// btnTranslate.
void TfrmTranslate::LoadTranslationPage(const QString &sourceCode, const QString &targetCode)
{
    BusyCursor busy;
    try {
        // Reset before any navigation, because the threshold of two below matches the two loads
        // LoadHtmlIntoBrowser starts: the blank page and the script page.
        DocumentsCompleted = 0;
        btnTranslate->setEnabled(false);
        const TMachineTranslationSettings settings = WB->Settings();
        RequireAddress(settings.ScriptAddress, QStringLiteral("ScriptAddress"));
        const QString html = TranslationScriptPageHtml(settings.ScriptAddress);
        LogMessage(html);
        LoadHtmlIntoBrowser(*WB, html);
        // A pass waits up to twice with the same condition, and the pass after a late completion
        // notices it at its first check. The attempt is given up at the end of pass 21, after 42
        // waits of 500.
        for (int pass = 1;; ++pass) {
            ProcessMessages();
            TranslationWait(500, [this] { return DocumentsCompleted >= 2; });
            if (DocumentsCompleted >= 2) {
                labStatus->setText(QStringLiteral("Status: Connected"));
                btnTranslate->setEnabled(true);
                // "fldFrom" and "fldTo" are elements of the script page and not widgets of this
                // dialog, so these names must agree with the page's HTML.
                WB->SetElementHtml(QStringLiteral("fldFrom"), sourceCode);
                WB->SetElementHtml(QStringLiteral("fldTo"), targetCode);
                break;
            }
            labStatus->setText(QStringLiteral("Status: Trying to connect..."));
            TranslationWait(500, [this] { return DocumentsCompleted >= 2; });
            if (pass >= 21) {
                MessageBox(QStringLiteral("You do not appear to be connected to the Internet. The Google Translation "
                                          "server could not be reached."),
                           Information(), MB_OK | MB_ICONINFORMATION);
                // Leaves btnTranslate disabled, since the connected branch above is the one that
                // enables it.
                break;
            }
        }
        while (WB->ReadyState() < READYSTATE_INTERACTIVE)
            TranslationWait(10);
        PageLoaded = true;
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("LoadTranslationPage"), QString::fromUtf8(e.what()));
    }
    // Stands outside the try block, so the cover also goes away after a logged failure and the
    // Cancel button can be reached.
    pnlLoading->hide();
}

void TfrmTranslate::btnTranslateClick()
{
    BusyCursor busy;
    try {
        // Cleared first because btnOKClick accepts any text in this field; a failed attempt must
        // not leave the earlier translation there to be taken.
        fldTranslated->clear();
        WB->SetElementHtml(QStringLiteral("fldFrom"), LanguageCode(cmbFromLang->currentText()));
        WB->SetElementHtml(QStringLiteral("fldTo"), LanguageCode(cmbToLang->currentText()));
        WB->SetElementHtml(QStringLiteral("text"), fldOriginal->text());
        // The previous result must not pass for this one's.
        WB->SetElementHtml(QStringLiteral("translation"), QString());
        WB->Click(QStringLiteral("btnTranslate"));
        QString text;
        // Makes at most six rounds and stops at the first text found. The wait's condition looks
        // at the same element that is read afterwards, and text still empty after the last round
        // counts as no answer.
        for (int attempt = 0; attempt < 6 && text.isEmpty(); ++attempt) {
            ProcessMessages();
            TranslationWait(500, [this] { return !WB->GetElementHtml(QStringLiteral("translation")).isEmpty(); });
            ProcessMessages();
            text = WB->GetElementHtml(QStringLiteral("translation"));
        }
        if (text.isEmpty())
            MessageBox(LoadStrWDef(QStringLiteral("IDS_GOOGLE_NOT_RESPONDING"),
                                   QStringLiteral("The Google Translation Engine did not respond. Please try again.")),
                       Information(), MB_OK | MB_ICONINFORMATION);
        else
            fldTranslated->setText(text);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("btnTranslateClick"), QString::fromUtf8(e.what()));
    }
}

void TfrmTranslate::btnAssignPairClick()
{
    // Without an identifier the key would be the bare "Pair", one entry shared by all translation
    // languages, so nothing is stored.
    if (!TranslationLanguageID || TranslationLanguageID().isEmpty())
        return;
    // An empty box has index -1. Written out, that would give a value such as "-1-30", whose first
    // dash LoadLanguagePair would take for the separator, so that neither half would parse.
    if (cmbFromLang->currentIndex() < 0 || cmbToLang->currentIndex() < 0) {
        MessageBox(LoadStrWDef(QStringLiteral("IDS_MSG_SELECT_A_LANGUAGE_FIRST"), QStringLiteral("Please choose a language first")),
                   Information(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Stores positions and not codes, in the form LoadLanguagePair splits at the first dash.
    WriteProjectSettingString(QStringLiteral("Translations"), PairKey(),
                              QString::number(cmbFromLang->currentIndex()) + QLatin1Char('-') +
                                  QString::number(cmbToLang->currentIndex()));
}

void TfrmTranslate::btnOKClick()
{
    // A caller that gets mrOk can rely on fldTranslated holding text. The field is editable, so
    // the text may also have been typed or corrected by hand.
    if (!fldTranslated->text().isEmpty()) {
        done(mrOk);
        return;
    }
    MessageBox(LoadStrWDef(QStringLiteral("IDS_TRANSLATE_OR_CANCEL"),
                           QStringLiteral("The text has not been translated. Please click on the Translate button or Cancel.")),
               Information(), MB_OK | MB_ICONINFORMATION);
}

} // namespace qv
