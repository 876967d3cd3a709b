/*
 * Builds the page's controls in code, loads their captions by string key and links the page to the
 * options dialog in both directions. When the author picks a font, size or character set, a
 * handler passes the text to the dialog; in the other direction, the dialog's values enter through
 * setters that block the lists' signals, so a value does not bounce back. The two browse pictures
 * bypass this and go straight into the project's properties. The topic and exclusion-list pickers
 * only fill their text boxes. The dialog pointer may be null, and the code that uses it checks it
 * first.
 */
#include "settings/qv_HhpG.h"

#include "common/KxIni.h"
#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_DataHost.h"
#include "platform/richtext/FontFamilies.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "settings/qv_HHP.h"
#include "settings/qv_OptionsShared.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {
// A text box with its pick or browse button on the right.
QHBoxLayout *WithButton(QLineEdit *box, QToolButton *button)
{
    // The row is created without a parent and belongs to the layout it is then added to, so each
    // caller must insert the result. The stretch of 1 gives the box all spare width, while the
    // button keeps its own.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    button->setText(QStringLiteral("..."));
    row->addWidget(box, 1);
    row->addWidget(button);
    return row;
}
} // namespace

// Each control must exist before FormCreate runs at the end, because the caption loader uses the
// labels, boxes and groups without null checks. The page gives itself no layout for pnlHhpG, so
// the panel's place and size are up to whoever docks it.
TfrmHhpG::TfrmHhpG(TfrmHHP *dialog, QWidget *owner) : QWidget(owner), m_dialog(dialog)
{
    setObjectName(QStringLiteral("frmHhpG"));
    pnlHhpG = Named(new QWidget(this), "pnlHhpG");
    auto *grid = new QGridLayout(pnlHhpG);

    grpFile = Named(new QGroupBox(pnlHhpG), "grpFile");
    auto *f = new QFormLayout(grpFile);
    fldChmFileName = Named(new QLineEdit(grpFile), "fldChmFileName");
    labChmFileName = Named(new QLabel(grpFile), "labChmFileName");
    f->addRow(labChmFileName, fldChmFileName);
    fldDefaultTopic = Named(new QLineEdit(grpFile), "fldDefaultTopic");
    btnDefaultTopic = Named(new QToolButton(grpFile), "btnDefaultTopic");
    labDefaultTopic = Named(new QLabel(grpFile), "labDefaultTopic");
    f->addRow(labDefaultTopic, WithButton(fldDefaultTopic, btnDefaultTopic));
    fldDefaultWindow = Named(new QComboBox(grpFile), "fldDefaultWindow");
    labDefaultWindow = Named(new QLabel(grpFile), "labDefaultWindow");
    f->addRow(labDefaultWindow, fldDefaultWindow);
    grid->addWidget(grpFile, 0, 0);

    grpSearch = Named(new QGroupBox(pnlHhpG), "grpSearch");
    auto *s = new QVBoxLayout(grpSearch);
    xbxIncludeKeywordsFromHtmlFiles = Named(new QCheckBox(grpSearch), "xbxIncludeKeywordsFromHtmlFiles");
    xbxBinaryIndex = Named(new QCheckBox(grpSearch), "xbxBinaryIndex");
    xbxFTS = Named(new QCheckBox(grpSearch), "xbxFTS");
    for (QCheckBox *b : {xbxIncludeKeywordsFromHtmlFiles, xbxBinaryIndex, xbxFTS})
        s->addWidget(b);
    labExcludeList = Named(new QLabel(grpSearch), "labExcludeList");
    s->addWidget(labExcludeList);
    fldExcludeList = Named(new QLineEdit(grpSearch), "fldExcludeList");
    btnExcludeList = Named(new QToolButton(grpSearch), "btnExcludeList");
    s->addLayout(WithButton(fldExcludeList, btnExcludeList));
    grid->addWidget(grpSearch, 0, 1);

    grpNonscroll = Named(new QGroupBox(pnlHhpG), "grpNonscroll");
    auto *n = new QGridLayout(grpNonscroll);
    xbxIncludeNonscroll = Named(new QCheckBox(grpNonscroll), "xbxIncludeNonscroll");
    xbxAddBrowseButtons = Named(new QCheckBox(grpNonscroll), "xbxAddBrowseButtons");
    imgBrowseLeft = Named(new QLabel(grpNonscroll), "imgBrowseLeft");
    imgBrowseRight = Named(new QLabel(grpNonscroll), "imgBrowseRight");
    for (QLabel *l : {imgBrowseLeft, imgBrowseRight}) {
        // The fixed size also sets the scale of the previews: PickBrowseImage fits a picture into
        // the label's current size, so a 64 x 32 picture becomes 32 x 16.
        l->setFixedSize(32, 32);
        l->setAlignment(Qt::AlignCenter);
    }
    btnPickBrowseLeft = Named(new QToolButton(grpNonscroll), "btnPickBrowseLeft");
    btnPickBrowseLeft->setText(QStringLiteral("<<"));
    btnPickBrowseRight = Named(new QToolButton(grpNonscroll), "btnPickBrowseRight");
    btnPickBrowseRight->setText(QStringLiteral(">>"));
    n->addWidget(xbxIncludeNonscroll, 0, 0, 1, 5);
    n->addWidget(xbxAddBrowseButtons, 1, 0, 1, 5);
    n->addWidget(btnPickBrowseLeft, 2, 0);
    n->addWidget(imgBrowseLeft, 2, 1);
    n->addWidget(btnPickBrowseRight, 2, 2);
    n->addWidget(imgBrowseRight, 2, 3);
    // Column 4 holds only the ends of the two check boxes, which span five columns. Giving it the
    // spare width keeps the pickers and their previews together on the left.
    n->setColumnStretch(4, 1);
    grid->addWidget(grpNonscroll, 1, 0);

    grpSpecial = Named(new QGroupBox(pnlHhpG), "grpSpecial");
    auto *sp = new QVBoxLayout(grpSpecial);
    xbxBinaryTOC = Named(new QCheckBox(grpSpecial), "xbxBinaryTOC");
    xbxMSDN = Named(new QCheckBox(grpSpecial), "xbxMSDN");
    xbxEnhancedDecompilation = Named(new QCheckBox(grpSpecial), "xbxEnhancedDecompilation");
    xbxDontIncludeFolders = Named(new QCheckBox(grpSpecial), "xbxDontIncludeFolders");
    for (QCheckBox *b : {xbxBinaryTOC, xbxMSDN, xbxEnhancedDecompilation, xbxDontIncludeFolders})
        sp->addWidget(b);
    grid->addWidget(grpSpecial, 1, 1);

    grpInt = Named(new QGroupBox(pnlHhpG), "grpInt");
    auto *i = new QFormLayout(grpInt);
    cmbLanguage = Named(new QComboBox(grpInt), "cmbLanguage");
    cmbCharset = Named(new QComboBox(grpInt), "cmbCharset");
    cmbFont = Named(new QFontComboBox(grpInt), "cmbFont");
    UsePlainFontFamilies(*cmbFont);
    // An editable list can show a name it does not contain. SetGeneralFont relies on this:
    // setCurrentText on a list that is not editable would ignore an unlisted font.
    cmbFont->setEditable(true);
    cmbSize = Named(new QComboBox(grpInt), "cmbSize");
    // The sizes must be in place before SetGeneralSize is called, since it selects only an entry
    // that is already listed. The language, character-set and default-window lists get no entries
    // here.
    FillSizeList(cmbSize);
    labLanguage = Named(new QLabel(grpInt), "labLanguage");
    labCharset = Named(new QLabel(grpInt), "labCharset");
    labFont = Named(new QLabel(grpInt), "labFont");
    labSize = Named(new QLabel(grpInt), "labSize");
    i->addRow(labLanguage, cmbLanguage);
    i->addRow(labCharset, cmbCharset);
    i->addRow(labFont, cmbFont);
    i->addRow(labSize, cmbSize);
    grid->addWidget(grpInt, 2, 0, 1, 2);
    // Row 3 is empty and takes the spare height, so the groups stay at the top of the panel.
    grid->setRowStretch(3, 1);

    // Only the author's choices are passed on (activated, clicked), never a value set from code.
    connect(cmbFont, &QComboBox::textActivated, this, &TfrmHhpG::cmbFontChange);
    connect(cmbSize, &QComboBox::textActivated, this, &TfrmHhpG::cmbSizeChange);
    // The signal carries the chosen text, but the lambda drops it and hands over the list instead,
    // so that one handler can tell its two senders apart.
    connect(cmbCharset, &QComboBox::textActivated, this, [this] { cmbCharsetChange(cmbCharset); });
    connect(cmbLanguage, &QComboBox::textActivated, this, [this] { cmbCharsetChange(cmbLanguage); });
    connect(btnDefaultTopic, &QToolButton::clicked, this, &TfrmHhpG::fldDefaultTopicButtonClick);
    connect(btnExcludeList, &QToolButton::clicked, this, &TfrmHhpG::fldExcludeListButtonClick);
    connect(btnPickBrowseLeft, &QToolButton::clicked, this, &TfrmHhpG::btnPickBrowseLeftClick);
    connect(btnPickBrowseRight, &QToolButton::clicked, this, &TfrmHhpG::btnPickBrowseRightClick);
    connect(xbxDontIncludeFolders, &QCheckBox::clicked, this, &TfrmHhpG::xbxDontIncludeFoldersClick);
    // Comes last, when the controls and connections are complete.
    FormCreate();
}

// The busy cursor lives until the try block ends. Standard exceptions from caption loading are
// already caught and logged inside LoadInternationalStrings, so the catch here is for the cursor
// and the message processing.
void TfrmHhpG::FormCreate()
{
    try {
        BusyCursor busy;
        ProcessMessages();
        LoadInternationalStrings();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmHhpG.FormCreate"), What(e));
    }
}

// The captions are set one after another inside a single try block. If one lookup throws, those
// already set stay, the rest keep their previous text, and the page still opens.
void TfrmHhpG::LoadInternationalStrings()
{
    try {
        auto key = [](const char *k) { return LoadStrW(QLatin1String(k)); };
        grpFile->setTitle(key("IDS_FILE_NAME_AND_WINDOW"));
        labChmFileName->setText(key("IDS_CHM_FILE_NAME"));
        labDefaultTopic->setText(key("IDS_DEFAULT_TOPIC"));
        labDefaultWindow->setText(key("IDS_DEFAULT_WINDOW"));
        grpSearch->setTitle(key("IDS_SPECIAL_SEARCH_OPTIONS"));
        xbxIncludeKeywordsFromHtmlFiles->setText(key("IDS_INCLUDE_KEYWORDS_FROM_FILES"));
        xbxBinaryIndex->setText(key("IDS_CREATE_BINARY_INDEX"));
        xbxFTS->setText(key("IDS_FTS"));
        labExcludeList->setText(key("IDS_EXCLUDE_WORDS_THIS_LIST"));
        grpSpecial->setTitle(key("IDS_SPECIAL_FILE_OPTIONS"));
        xbxBinaryTOC->setText(key("IDS_CREATE_BINARY_TOC"));
        xbxMSDN->setText(key("IDS_CREATE_MSDN_CHI"));
        xbxEnhancedDecompilation->setText(key("IDS_SUPPORT_ENHANCED_DECOMPILATION"));
        xbxDontIncludeFolders->setText(key("IDS_DONT_INCLUDE_FOLDERS"));
        grpNonscroll->setTitle(key("IDS_NONSCROLL_REGION"));
        xbxIncludeNonscroll->setText(key("IDS_2_INCLUDE_NONSCROLL"));
        xbxAddBrowseButtons->setText(key("IDS_2_ADD_BROWSE_BUTTONS"));
        grpInt->setTitle(key("IDS_INTERNATIONAL_SETTINGS"));
        // Language, font and size get their colon here, so their stored texts must not end in one.
        // The character-set caption is used just as it is loaded.
        labLanguage->setText(key("IDS_LANGUAGE") + QLatin1Char(':'));
        labFont->setText(key("IDS_FONT") + QLatin1Char(':'));
        labSize->setText(key("IDS_SIZE") + QLatin1Char(':'));
        labCharset->setText(key("IDS_CHARACTER_SET"));
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmHhpG.LoadInternationalStrings"), What(e));
    }
}

// Qt updates the current text before it emits textActivated, so reading the list here gives the
// new choice. The name goes through PlainFontFamily before the dialog gets it.
void TfrmHhpG::cmbFontChange()
{
    if (m_dialog)
        m_dialog->SetContentsFont(PlainFontFamily(cmbFont->currentText()));
}

void TfrmHhpG::cmbSizeChange()
{
    if (m_dialog)
        m_dialog->SetContentsSize(cmbSize->currentText());
}

void TfrmHhpG::cmbCharsetChange(QComboBox *changed)
{
    try {
        // A change of language fails the pointer comparison and does nothing here. An empty
        // character set is also held back, so the contents page is not handed a blank one.
        if (m_dialog && changed == cmbCharset && !cmbCharset->currentText().isEmpty())
            m_dialog->SetContentsCharset(cmbCharset->currentText());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("cmbCharsetChange exception: ") + What(e));
        WriteLogLine(QStringLiteral("* Exception cmbCharsetChange: ") + What(e), 0);
    }
}

// The name becomes the edit text even if no such font is listed. The blocker silences the list's
// change signals until the end of the scope, also when an exception leaves it early.
void TfrmHhpG::SetGeneralFont(const QString &fontName)
{
    try {
        const QSignalBlocker block(cmbFont);
        cmbFont->setCurrentText(fontName);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmHhpG.SetGeneralFont"), What(e));
    }
}

void TfrmHhpG::SetGeneralSize(const QString &size)
{
    try {
        // Only an exact match is selected. If the list holds "10", then "10" is found, but "10 "
        // or "10pt" gives -1 and the current size stays as it was.
        const int i = cmbSize->findText(size, Qt::MatchExactly);
        if (i >= 0) {
            const QSignalBlocker block(cmbSize);
            cmbSize->setCurrentIndex(i);
        }
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmHhpG.SetGeneralSize"), What(e));
    }
}

// Follows the same rule as SetGeneralSize: an unlisted character set changes nothing. The second
// log line is written whether or not a match was found, so it shows only that the call got
// through.
void TfrmHhpG::SetGeneralCharset(const QString &charset)
{
    try {
        LogMessage(QStringLiteral("SGC 001 - ") + charset);
        const int i = cmbCharset->findText(charset, Qt::MatchExactly);
        if (i >= 0) {
            const QSignalBlocker block(cmbCharset);
            cmbCharset->setCurrentIndex(i);
        }
        LogMessage(QStringLiteral("SGC 002"));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("SetGeneralCharset exception: ") + What(e));
        WriteLogLine(QStringLiteral("* SetGeneralCharset Exception: ") + What(e), 0);
    }
}

// Serves both browse buttons; the property number decides which picture is stored, and the label
// must be the matching preview. Without a dialog there is no project to write to, so it returns
// before asking for a file.
void TfrmHhpG::PickBrowseImage(int property, QLabel *preview)
{
    if (!m_dialog)
        return;
    FileDialogOptions o;
    o.title = QStringLiteral("Select an Image");
    o.filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp|GIF (*.gif)|*.gif|JPG (*.jpg)|*.jpg|PNG (*.png)|*.png|All files (*.*)|*.*");
    o.parent = this;
    const QString current = m_dialog->Host().GetProjectProperty(property);
    // The file dialog opens where the current picture lies, for example in C:/pics for
    // C:/pics/left.gif. A relative path is resolved against the working directory, and a blank
    // property leaves the start folder unset.
    if (!current.trimmed().isEmpty())
        o.initialDir = QFileInfo(current).absolutePath();
    QString chosen;
    // Cancelling the file dialog leaves both the property and the preview untouched.
    if (!GetOpenFileName(o, chosen))
        return;
    // Stored at once: Cancel on the dialog keeps the picture.
    m_dialog->Host().SetProjectProperty(property, chosen);
    // The property is already stored at this point, so a file that Qt cannot load stays chosen and
    // only its preview is emptied. A loaded picture keeps its proportions: 64 x 48 is shown as 32
    // x 24.
    QPixmap pm;
    if (pm.load(chosen))
        preview->setPixmap(pm.scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        preview->clear();
}

void TfrmHhpG::btnPickBrowseLeftClick() { PickBrowseImage(54, imgBrowseLeft); }
void TfrmHhpG::btnPickBrowseRightClick() { PickBrowseImage(55, imgBrowseRight); }

void TfrmHhpG::fldDefaultTopicButtonClick()
{
    try {
        QString cs;
        // The box changes only if a topic was picked. The text is just placed in the box; nothing
        // is written to the project here.
        if (PickTopic(this, cs, LoadStrW(QStringLiteral("IDS_PICK_TOPIC"))))
            fldDefaultTopic->setText(cs);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("fldDefaultTopicButtonClick"), What(e));
    }
}

void TfrmHhpG::fldExcludeListButtonClick()
{
    try {
        FileDialogOptions o;
        o.title = LoadStrW(QStringLiteral("IDS_SELECT_EXCLUSION_LIST"));
        o.filter = QStringLiteral("TXT files (*.txt)|*.txt|All Files|*.*");
        o.parent = this;
        // The file dialog starts in the templates folder, but only when there is both a dialog and
        // a loaded kxIni; otherwise the start folder is left as FileDialogOptions sets it.
        if (m_dialog && m_dialog->Host().kxIni)
            o.initialDir = m_dialog->Host().kxIni->DirTemplates;
        QString chosen;
        if (GetOpenFileName(o, chosen))
            fldExcludeList->setText(chosen);
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("fldExcludeListButtonClick"), What(e));
    }
}

void TfrmHhpG::xbxDontIncludeFoldersClick()
{
    // The box has already changed when clicked arrives, so this tests the new state. Switching the
    // option off needs no confirmation.
    if (!xbxDontIncludeFolders->isChecked())
        return;
    // Every answer but Yes takes the check mark back. setChecked does not emit clicked, so this
    // does not bring up the question again.
    if (WideMessageBox(QStringLiteral("IDS_CONFIRM"), QStringLiteral("IDS_CONFIRM_FOLDERS_NOT_INCLUDED_IN_CHM"), QString(),
                       MB_YESNO | MB_ICONQUESTION, this) != IDYES)
        xbxDontIncludeFolders->setChecked(false);
}

} // namespace qv
