/*
 * Builds and runs an editing page for user-interface strings, with a list of project strings in
 * the upper half and a list of their translations in the lower. Focusing a translation makes
 * vtTrSFocusChanged copy its dataset row into the fields and note the row's ID in LoadedID;
 * vtTrSChange, when the user moves on, and SaveChanges, on request, write the fields back through
 * SaveTranslatedString. LoadedID ties the fields to one entry, InTreeUpdate mutes tree events the
 * page causes itself, and UntranslatedFlag lets the first typed key change the status. The
 * constructor creates all widgets and handlers before FormCreate runs, and LoadFields later
 * empties the fields and fills both lists.
 */
#include "translation/qv_MainTrStrings.h"

#include "common/KxIni.h"
#include "common/qv_Log.h"
#include "data/qv_DataHost.h"
#include "common/qv_PageVariables.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "dialogs/qv_HotImage.h"
#include "pages/qv_PageBlob.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVControl.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "platform/system/Exception.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>

namespace qv {

namespace {

QString TrStringsQuoted(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// Settings for the lower list. The three status log names are indexed by status, 0 red, 1 amber
// and 2 green, and the same indexes pick T.StatusButtons in the constructor, so the orders must
// stay in step. A column whose first string is empty has no caption key.
TTrListConfig TranslatedConfig()
{
    TTrListConfig c;
    c.List = TTrList::Strings;
    c.ListName = QStringLiteral("vtTrS");
    // Returns the dataset's address inside the data module handed in, so the configuration can be
    // built before any data module exists.
    c.Dataset = [](Tdm &d) { return &d.dsTrSt; };
    c.Counters = QStringLiteral("Strings");
    c.SynchLog = QStringLiteral("SynchTrStringsWithCurrentTrStringEntry, ID=");
    c.SynchLabel = QStringLiteral(", TranslatedString=");
    c.SynchField = QStringLiteral("TranslatedString");
    c.StatusLogNames[0] = QStringLiteral("btnTrStringsStatusRedClick");
    c.StatusLogNames[1] = QStringLiteral("btnTrStringsStatusAmberClick");
    c.StatusLogNames[2] = QStringLiteral("btnTrStringsStatusGreenClick");
    c.ButtonPrefix = QStringLiteral("btnTrStringsStatus");
    c.Columns = {{QString(), QStringLiteral("Status"), 24, TTrColumn::Status},
                 {QStringLiteral("IDS_TRANSLATED"), QStringLiteral("Translated"), 150, TTrColumn::Title},
                 {QStringLiteral("IDS_ORIGINAL"), QStringLiteral("Original"), 150, TTrColumn::Original},
                 {QStringLiteral("IDS_REVISION"), QStringLiteral("Revision"), 70, TTrColumn::Revision},
                 {QString(), QStringLiteral("StringID"), 110, TTrColumn::Extra}};
    return c;
}

// Settings for the upper list. It switches off the status image and the status controls and sets
// no counter or synch texts, unlike the translated list. The StringID column takes the Title role
// here, while in the lower list that role belongs to the translated text.
TTrListConfig ProjectConfig()
{
    TTrListConfig c;
    c.List = TTrList::ProjectStrings;
    c.ListName = QStringLiteral("vtS");
    c.Dataset = [](Tdm &d) { return &d.dsStrings; };
    c.Columns = {{QString(), QStringLiteral("StringID"), 200, TTrColumn::Title},
                 {QStringLiteral("IDS_STRING"), QStringLiteral("String"), 500, TTrColumn::Original}};
    c.StatusImage = false;
    c.StatusControls = false;
    return c;
}

// Makes a tool button owned by the parent. The caption doubles as the lookup key for the picture,
// so callers must pass the English text exactly as the table spells it: "Copy" can become an icon,
// while "Translate" is not in the table and stays a text button.
QToolButton *Button(QWidget *parent, const char *name, const char *text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QLatin1String(text));
    // The common commands show the icon theme's picture (their tool tips name them in the
    // author's language); the others keep their caption.
    static const QHash<QString, QString> pictures = {
        {QStringLiteral("Add"), QStringLiteral("list-add")},          {QStringLiteral("Edit"), QStringLiteral("document-edit")},
        {QStringLiteral("Delete"), QStringLiteral("edit-delete")},    {QStringLiteral("Import"), QStringLiteral("document-import")},
        {QStringLiteral("Export"), QStringLiteral("document-export")}, {QStringLiteral("Copy"), QStringLiteral("edit-copy")},
        {QStringLiteral("Paste"), QStringLiteral("edit-paste")},      {QStringLiteral("Select All"), QStringLiteral("edit-select-all")},
    };
    // A caption outside the table gives an empty name here. The second test below matters as well:
    // an icon-only button whose theme lacks the picture would show up blank, so such a button
    // falls back to its text.
    const QString picture = pictures.value(QLatin1String(text));
    if (!picture.isEmpty() && QIcon::hasThemeIcon(picture)) {
        b->setIcon(QIcon::fromTheme(picture));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    return b;
}

QLabel *TrStringsLabel(QWidget *parent, const char *name, const char *text)
{
    auto *l = new QLabel(QLatin1String(text), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A light tiling of the notes editors, under their pale yellow.
QImage NotesBackground()
{
    QImage tile(16, 16, QImage::Format_ARGB32);
    // The opaque fill covers all 256 pixels; a fresh QImage holds undefined content until it is
    // filled.
    tile.fill(QColor(255, 255, 204));
    QPainter p(&tile);
    p.setPen(QColor(245, 245, 190));
    // Draws just the bottom row of the 16 pixel tile, so the repeated tile shows a faint
    // horizontal rule every 16 pixels, like lined paper.
    p.drawLine(0, 15, 15, 15);
    return tile;
}

// Writes the localized size text in brackets. With colour set, the text is dark blue up to 255
// characters and red from 256 on, the same limit at which WarnIfOver255 shows its message. Lengths
// are QString sizes, so they count UTF-16 units: a character outside the basic plane counts as
// two.
void SizeLabel(QLabel *label, const QString &key, int length, bool colour)
{
    label->setText(QLatin1Char('(') + LoadStrWV(key, QString::number(length)) + QLatin1Char(')'));
    if (colour) {
        // A copy of the label's own palette is changed, so its other colours stay as they were.
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, length < 256 ? QColor(0, 0, 128) : QColor(255, 0, 0));
        label->setPalette(p);
    }
}

} // namespace

// Both list pages are constructed before the body runs, because the body takes over widgets they
// have already made. The rest goes in a fixed order: widgets, layouts, menu, handlers and, last,
// FormCreate.
TfrmMainTrStrings::TfrmMainTrStrings(TTrListHost &host, QWidget *parent)
    : QWidget(parent), T(host, TranslatedConfig(), this), S(host, ProjectConfig(), this)
{
    setObjectName(QStringLiteral("frmMainTrStrings"));
    // These members are second names for widgets that T and S made, not new ones. Code may reach
    // the same tree, box or button by either route, and the layouts below place them on this page.
    vtTrS = T.List;
    vtS = S.List;
    fldRevisionS = T.RevisionBox;
    fldRevisionS->setObjectName(QStringLiteral("fldRevisionS"));
    T.RevisionShape->setObjectName(QStringLiteral("fldRevisionSShape"));
    T.RevisionShape->hide();
    btnTrStringsStatusRed = T.StatusButtons[0];
    btnTrStringsStatusAmber = T.StatusButtons[1];
    btnTrStringsStatusGreen = T.StatusButtons[2];

    // ---- the project half ----
    auto *upper = new QWidget(this);
    upper->setObjectName(QStringLiteral("pnlProjectStrings"));
    pnlProjectStringsCaption = new QWidget(upper);
    pnlProjectStringsCaption->setObjectName(QStringLiteral("pnlProjectStringsCaption"));
    labProjectStrings = TrStringsLabel(pnlProjectStringsCaption, "labProjectStrings", "PROJECT STRINGS");
    QFont bold = labProjectStrings->font();
    bold.setBold(true);
    labProjectStrings->setFont(bold);
    labProjectStrings->move(12, 2);
    btnAddString = Button(upper, "btnAddString", "Add");
    btnEditString = Button(upper, "btnEditString", "Edit");
    btnDeleteString = Button(upper, "btnDeleteString", "Delete");
    btnImportStrings = Button(upper, "btnImportStrings", "Import");
    btnWriteEnglishFiles = Button(upper, "btnWriteEnglishFiles", "Write English Files");
    btnCompileRCFile = Button(upper, "btnCompileRCFile", "Compile rc file");
    btnWriteEnglishFiles->setToolTip(QStringLiteral("Write English Files"));
    btnCompileRCFile->setToolTip(QStringLiteral("Compile rc file"));
    grpStringFields = new QGroupBox(upper);
    grpStringFields->setObjectName(QStringLiteral("grpStringFields"));
    labStringID = TrStringsLabel(grpStringFields, "labStringID", "StringID:");
    labString = TrStringsLabel(grpStringFields, "labString", "String:");
    labNotes = TrStringsLabel(grpStringFields, "labNotes", "Notes for the Translator:");
    fldStringID = new QLineEdit(grpStringFields);
    fldStringID->setObjectName(QStringLiteral("fldStringID"));
    MakeOriginalField(fldStringID);
    fldString = new QLineEdit(grpStringFields);
    fldString->setObjectName(QStringLiteral("fldString"));
    rvNotes = new RichViewEdit(grpStringFields);
    rvNotes->setObjectName(QStringLiteral("rvNotes"));
    rvNotes->SetBackgroundColor(0xCCFFFF); // BGR: red 255, green 255, blue 204
    rvNotes->SetBackgroundPicture(NotesBackground());
    {
        auto *g = new QVBoxLayout(grpStringFields);
        g->addWidget(labStringID);
        g->addWidget(fldStringID);
        g->addWidget(labString);
        g->addWidget(fldString);
        g->addWidget(labNotes);
        g->addWidget(rvNotes, 1);
    }
    {
        auto *u = new QVBoxLayout(upper);
        u->setContentsMargins(0, 0, 0, 0);
        // The label sits 2 pixels down inside the panel, so adding 4 to its height leaves 2 pixels
        // above and 2 below: a 17 pixel label gives a 21 pixel panel.
        pnlProjectStringsCaption->setFixedHeight(labProjectStrings->sizeHint().height() + 4);
        u->addWidget(pnlProjectStringsCaption);
        auto *buttons = new QHBoxLayout;
        for (QToolButton *b : {btnAddString, btnEditString, btnDeleteString, btnImportStrings, btnWriteEnglishFiles, btnCompileRCFile})
            buttons->addWidget(b);
        buttons->addStretch(1);
        u->addLayout(buttons);
        auto *row = new QHBoxLayout;
        // The stretch factors share the width 3 to 2 between list and fields; the lower half uses
        // the same ratio, which keeps the two halves lined up.
        row->addWidget(vtS, 3);
        row->addWidget(grpStringFields, 2);
        u->addLayout(row, 1);
    }

    // ---- the translation half ----
    auto *lower = new QWidget(this);
    lower->setObjectName(QStringLiteral("pnlTrStrings"));
    labTranslation = TrStringsLabel(lower, "labTranslation", "TRANSLATION");
    labTranslation->setFont(bold);
    grpTr = new QGroupBox(lower);
    grpTr->setObjectName(QStringLiteral("grpTr"));
    labOriginal = TrStringsLabel(grpTr, "labOriginal", "Original:");
    labTranslated = TrStringsLabel(grpTr, "labTranslated", "Translated:");
    fldTrStringOriginal = new QLineEdit(grpTr);
    fldTrStringOriginal->setObjectName(QStringLiteral("fldTrStringOriginal"));
    MakeOriginalField(fldTrStringOriginal);
    labOriginalStringSize = TrStringsLabel(grpTr, "labOriginalStringSize", "");
    fldTrStringTranslated = new QLineEdit(grpTr);
    fldTrStringTranslated->setObjectName(QStringLiteral("fldTrStringTranslated"));
    // The field keeps a longer text; the warning says it will be trimmed.
    fldTrStringTranslated->setMaxLength(32767);
    labStringSize = TrStringsLabel(grpTr, "labStringSize", "");
    btnExportStrings = Button(grpTr, "btnExportStrings", "Export");
    btnCopy = Button(grpTr, "btnCopy", "Copy");
    btnPaste = Button(grpTr, "btnPaste", "Paste");
    btnCopyOriginalString = Button(grpTr, "btnCopyOriginalString", "Copy");
    btnCopyTranslationString = Button(grpTr, "btnCopyTranslationString", "Copy");
    btnPasteTranslation = Button(grpTr, "btnPasteTranslation", "Paste");
    btnSelectAll = Button(grpTr, "btnSelectAll", "Select All");
    btnTranslateString = Button(grpTr, "btnTranslateString", "Translate");
    btnCheckTranslation = Button(grpTr, "btnCheckTranslation", "Check the Translation");
    pnlTrNotes = new QWidget(lower);
    pnlTrNotes->setObjectName(QStringLiteral("pnlTrNotes"));
    rvTrNotes = new RichViewEdit(pnlTrNotes);
    rvTrNotes->setObjectName(QStringLiteral("rvTrNotes"));
    // The translator reads these notes but does not edit them. LoadFields and LoadNotes therefore
    // lift the flag while they replace the content and put it back afterwards.
    rvTrNotes->setReadOnly(true);
    rvTrNotes->SetBackgroundColor(0xCCFFFF);
    {
        auto *n = new QVBoxLayout(pnlTrNotes);
        n->setContentsMargins(0, 0, 0, 0);
        n->addWidget(rvTrNotes);
    }
    // Stays hidden until vtTrSFocusChanged meets an entry whose notes are not empty.
    pnlTrNotes->hide();
    {
        auto *g = new QVBoxLayout(grpTr);
        auto *status = new QHBoxLayout;
        for (QToolButton *b : T.StatusButtons)
            status->addWidget(b);
        status->addSpacing(12);
        status->addWidget(T.labRevision);
        status->addWidget(fldRevisionS);
        status->addStretch(1);
        status->addWidget(btnExportStrings);
        g->addLayout(status);
        auto *o = new QHBoxLayout;
        o->addWidget(labOriginal);
        o->addWidget(labOriginalStringSize, 1);
        o->addWidget(btnCopyOriginalString);
        g->addLayout(o);
        g->addWidget(fldTrStringOriginal);
        auto *t = new QHBoxLayout;
        t->addWidget(labTranslated);
        t->addWidget(labStringSize, 1);
        for (QToolButton *b : {btnCopyTranslationString, btnPasteTranslation, btnCopy, btnPaste, btnSelectAll,
                               btnTranslateString, btnCheckTranslation})
            t->addWidget(b);
        g->addLayout(t);
        g->addWidget(fldTrStringTranslated);
        g->addStretch(1);
    }
    {
        auto *l = new QVBoxLayout(lower);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(labTranslation);
        auto *row = new QHBoxLayout;
        row->addWidget(vtTrS, 3);
        auto *side = new QVBoxLayout;
        side->addWidget(grpTr);
        side->addWidget(pnlTrNotes, 1);
        row->addLayout(side, 2);
        l->addLayout(row, 1);
    }
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(upper);
    split->addWidget(lower);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->addWidget(split);

    popTrT = new QMenu(this);
    popTrT->setObjectName(QStringLiteral("popTrT"));
    // These captions stay in English whatever the UI language.
    mnuTrExportToXML = popTrT->addAction(QStringLiteral("Export to XML"));
    mnuTrExportToXML->setObjectName(QStringLiteral("mnuTrExportToXML"));
    mnuTrImportFromXML = popTrT->addAction(QStringLiteral("Import from XML"));
    mnuTrImportFromXML->setObjectName(QStringLiteral("mnuTrImportFromXML"));
    popTrT->addSeparator();
    popTrTPrintTranslationList = popTrT->addAction(QStringLiteral("&Print Translation List"));
    popTrTPrintTranslationList->setObjectName(QStringLiteral("popTrTPrintTranslationList"));
    vtTrS->PopupMenu = popTrT;
    vtTrS->SetRightClickSelect(true);
    // Empty commands start the XML menu entries and the translate buttons off as disabled until an
    // owner supplies real ones. These calls touch the actions and buttons, so they must come after
    // their creation.
    SetXmlCommands({}, {});
    SetTranslateCommands({}, {});
    // The lambda looks at the member when the action fires, not when it is connected.
    // SetXmlCommands can thus swap the command later without a new connection, and the test keeps
    // an empty function from being called, which would throw.
    connect(mnuTrExportToXML, &QAction::triggered, this, [this] { if (m_exportXml) m_exportXml(); });
    connect(mnuTrImportFromXML, &QAction::triggered, this, [this] { if (m_importXml) m_importXml(); });
    connect(popTrTPrintTranslationList, &QAction::triggered, this, [this] { popTrTPrintTranslationListClick(); });
    connect(btnTranslateString, &QToolButton::clicked, this, [this] { if (m_translate) m_translate(); });
    connect(btnCheckTranslation, &QToolButton::clicked, this, [this] { if (m_check) m_check(); });

    // Each tree has two handlers with separate jobs: for the translation list, the focus handler
    // loads the fields and the change handler saves the entry being left.
    vtTrS->OnFocusChanged = [this](VirtualTree *, PVirtualNode n, int) { vtTrSFocusChanged(n); };
    vtTrS->OnChange = [this](VirtualTree *, PVirtualNode n) { vtTrSChange(n); };
    vtS->OnFocusChanged = [this](VirtualTree *, PVirtualNode n, int) { vtSFocusChanged(n); };
    vtS->OnChange = [this](VirtualTree *, PVirtualNode n) { vtSChange(n); };
    connect(btnTrStringsStatusRed, &QToolButton::clicked, this, [this] { btnTrStringsStatusRedClick(); });
    connect(btnTrStringsStatusAmber, &QToolButton::clicked, this, [this] { btnTrStringsStatusAmberClick(); });
    connect(btnTrStringsStatusGreen, &QToolButton::clicked, this, [this] { btnTrStringsStatusGreenClick(); });
    OnKeyDown(fldTrStringTranslated, [this](const QKeyEvent &e) { fldTrStringTranslatedKeyDown(e); });
    // textChanged also fires when code calls setText, unlike textEdited, so the size label follows
    // a newly loaded entry as well as typing.
    connect(fldTrStringTranslated, &QLineEdit::textChanged, this, [this] { fldTrStringTranslatedChange(); });
    connect(btnCopy, &QToolButton::clicked, this, [this] { btnCopyClick(); });
    connect(btnPaste, &QToolButton::clicked, this, [this] { btnPasteClick(); });
    connect(btnCopyOriginalString, &QToolButton::clicked, this, [this] { btnCopyOriginalStringClick(); });
    connect(btnCopyTranslationString, &QToolButton::clicked, this, [this] { btnCopyTranslationStringClick(); });
    connect(btnPasteTranslation, &QToolButton::clicked, this, [this] { btnPasteTranslationClick(); });
    connect(btnSelectAll, &QToolButton::clicked, this, [this] { btnSelectAllClick(); });
    connect(btnAddString, &QToolButton::clicked, this, [this] { btnAddStringClick(); });
    connect(btnEditString, &QToolButton::clicked, this, [this] { btnEditStringClick(); });
    connect(btnDeleteString, &QToolButton::clicked, this, [this] { btnDeleteStringClick(); });
    connect(btnExportStrings, &QToolButton::clicked, this, [this] { btnExportStringsClick(); });
    connect(btnImportStrings, &QToolButton::clicked, this, [this] { btnImportStringsClick(); });
    connect(btnWriteEnglishFiles, &QToolButton::clicked, this, [this] { btnWriteEnglishFilesClick(); });
    connect(btnCompileRCFile, &QToolButton::clicked, this, [this] { btnCompileRCFileClick(); });
    for (RichViewEdit *ed : {rvNotes, rvTrNotes})
        ed->OnControlAction = [this, ed](RVControlAction action, int, RVControl *control) {
            rvNotesControlAction(*ed, action, control);
        };
    rvNotes->OnEnter = [this] { rvNotesEnter(); };
    // Runs last because it sets captions, hints and visibility on widgets created above.
    FormCreate();
}

TfrmMainTrStrings::~TfrmMainTrStrings() = default;

// Finds a notes editor by its object name. The match is exact and case-sensitive, and any other
// name gives null, so callers must test the result.
RichViewEdit *TfrmMainTrStrings::Editor(const QString &name)
{
    if (name == QLatin1String("rvNotes"))
        return rvNotes;
    if (name == QLatin1String("rvTrNotes"))
        return rvTrNotes;
    return nullptr;
}

// Changes the family alone: each field's own font is copied first, so its size and weight survive.
void TfrmMainTrStrings::SetFieldFont(const QString &fontName)
{
    for (QLineEdit *e : {fldStringID, fldString, fldTrStringOriginal, fldTrStringTranslated}) {
        QFont f = e->font();
        f.setFamily(fontName);
        e->setFont(f);
    }
}

// Stores the two commands and enables each menu entry only when its function is set. Passing an
// empty function is the way to turn an entry off again.
void TfrmMainTrStrings::SetXmlCommands(std::function<void()> exportToXml, std::function<void()> importFromXml)
{
    m_exportXml = std::move(exportToXml);
    m_importXml = std::move(importFromXml);
    mnuTrExportToXML->setEnabled(bool(m_exportXml));
    mnuTrImportFromXML->setEnabled(bool(m_importXml));
}

// Controls whether the two buttons are enabled; whether they can be seen is decided separately in
// LoadInternationalStrings from MachineTranslationShown. A usable button needs both.
void TfrmMainTrStrings::SetTranslateCommands(std::function<void()> translate, std::function<void()> check)
{
    m_translate = std::move(translate);
    m_check = std::move(check);
    btnTranslateString->setEnabled(bool(m_translate));
    btnCheckTranslation->setEnabled(bool(m_check));
}

// Second stage of construction. It catches std::exception and logs it, so a failure here leaves a
// page with some captions or hints unset instead of aborting the constructor.
void TfrmMainTrStrings::FormCreate()
{
    try {
        // The makers' main source file beside the program shows the developer buttons.
        DeveloperMode = QFileInfo::exists(T.Host.ProgramDir() + QStringLiteral("/QuorvaneV5.dpr"));
        btnWriteEnglishFiles->setVisible(DeveloperMode);
        btnCompileRCFile->setVisible(DeveloperMode);
        LoadInternationalStrings();
        // Both editors share the one tile drawn for rvNotes in the constructor, so the pictures
        // cannot drift apart.
        rvTrNotes->SetBackgroundPicture(rvNotes->BackgroundPicture());
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainTrStrings.FormCreate exception: ") + What(e));
    }
}

// Sets the captions and hints that depend on the UI language. The two headings are written here
// without their counts, so ShowProjectStringsCount and ShowTranslationCount must run afterwards to
// bring the numbers back. An exception part way leaves the remaining texts as they were.
void TfrmMainTrStrings::LoadInternationalStrings()
{
    try {
        labProjectStrings->setText(LoadStrW(QStringLiteral("IDS_PROJECT_STRINGS")));
        labTranslation->setText(LoadStrW(QStringLiteral("IDS_TRANSLATION")));
        btnAddString->setToolTip(LoadStrW(QStringLiteral("IDS_ADD_STRING")));
        btnDeleteString->setToolTip(LoadStrW(QStringLiteral("IDS_DELETE_STRING")));
        btnEditString->setToolTip(LoadStrW(QStringLiteral("IDS_EDIT_CURRENT_STRING")));
        btnImportStrings->setToolTip(LoadStrW(QStringLiteral("IDS_IMPORT_STRINGS")));
        btnExportStrings->setToolTip(LoadStrW(QStringLiteral("IDS_EXPORT_STRINGS")));
        T.LoadStatusHints();
        for (QToolButton *b : {btnCopy, btnCopyTranslationString, btnCopyOriginalString})
            b->setToolTip(LoadStrW(QStringLiteral("IDS_COPY_HINT")));
        for (QToolButton *b : {btnPasteTranslation, btnPaste})
            b->setToolTip(LoadStrW(QStringLiteral("IDS_PASTE_HINT")));
        // These three texts carry an English default for their key, which the other texts here do
        // without.
        btnTranslateString->setToolTip(LoadStrWDef(QStringLiteral("IDS_TRANSLATE"), QStringLiteral("Translate")));
        btnCheckTranslation->setToolTip(LoadStrWDef(QStringLiteral("IDS_CHECK_TRANSLATION"), QStringLiteral("Check the Translation")));
        btnSelectAll->setToolTip(LoadStrWDef(QStringLiteral("IDS_SELECT_ALL"), QStringLiteral("Select All")));
        T.LoadColumnCaptions();
        S.LoadColumnCaptions();
        labTranslated->setText(LoadStrW(QStringLiteral("IDS_TRANSLATED")) + QLatin1Char(':'));
        labOriginal->setText(LoadStrW(QStringLiteral("IDS_ORIGINAL")) + QLatin1Char(':'));
        labString->setText(LoadStrW(QStringLiteral("IDS_STRING")) + QLatin1Char(':'));
        labNotes->setText(LoadStrW(QStringLiteral("IDS_NOTES_FOR_TRANSLATOR")) + QLatin1Char(':'));
        const bool translate = T.Host.MachineTranslationShown();
        btnTranslateString->setVisible(translate);
        btnCheckTranslation->setVisible(translate);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainTrStrings.LoadInternationalStrings exception: ") + What(e));
    }
}

// Rebuilds the heading from the language text and the record count, for example a heading followed
// by " (12)". With no data module or a closed dataset the count is 0, which avoids asking an
// inactive dataset for its records.
void TfrmMainTrStrings::ShowProjectStringsCount()
{
    Tdm *d = T.Host.DataModule();
    const int count = d && d->dsStrings.Active() ? d->dsStrings.RecordCount() : 0;
    labProjectStrings->setText(LoadStrW(QStringLiteral("IDS_PROJECT_STRINGS")) + QStringLiteral(" (") + QString::number(count) +
                               QLatin1Char(')'));
    labProjectStrings->adjustSize();
    // The caption's panel is as wide as the caption plus 24.
    pnlProjectStringsCaption->setFixedWidth(QFontMetrics(labProjectStrings->font()).horizontalAdvance(labProjectStrings->text()) + 24);
}

void TfrmMainTrStrings::ShowTranslationCount()
{
    Tdm *d = T.Host.DataModule();
    const int count = d && d->dsTrSt.Active() ? d->dsTrSt.RecordCount() : 0;
    labTranslation->setText(LoadStrW(QStringLiteral("IDS_TRANSLATION")) + QStringLiteral(" (") + QString::number(count) +
                            QLatin1Char(')'));
}

// Resets the page for newly opened data: fields and notes are emptied first, then the headings
// counted, then both lists filled. Clearing first keeps texts of the previous data from lingering
// when a list turns out to be empty. Each Fill receives its list's focus handler as a callback.
void TfrmMainTrStrings::LoadFields()
{
    try {
        for (QLineEdit *e : {fldStringID, fldString, fldTrStringOriginal, fldTrStringTranslated})
            e->clear();
        for (RichViewEdit *ed : {rvNotes, rvTrNotes}) {
            // The read-only state is remembered per editor, since rvTrNotes is read-only and must
            // end that way.
            const bool ro = ed->isReadOnly();
            ed->setReadOnly(false);
            ed->Clear();
            ed->Format();
            ed->setReadOnly(ro);
            // Clearing must not count as an edit, because HasUnsavedEdits reads this flag from
            // rvNotes.
            ed->SetModified(false);
        }
        pnlTrNotes->hide();
        ShowProjectStringsCount();
        ShowTranslationCount();
        S.Fill([this](PVirtualNode n) { vtSFocusChanged(n); }, -1);
        T.Fill([this](PVirtualNode n) { vtTrSFocusChanged(n); }, -1);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainTrStrings.LoadFields exception: ") + What(e));
    }
}

void TfrmMainTrStrings::AssignRevisionComboItems(const QStringList &)
{
    T.AssignRevisionComboItems(QStringLiteral("TfrmMainTrStrings.AssignRevisionComboItems"));
}

// Gate before any read or write of the translated row. False means the row must not be used, and
// callers give up at once. It refuses while InTreeUpdate is set, so tree events raised by the
// page's own repaint cannot trigger another load or save.
bool TfrmMainTrStrings::SynchTrStringsWithCurrentTrStringEntry()
{
    if (InTreeUpdate)
        return false;
    return T.Synch();
}

// Replaces the editor's content with a stored blob. The unpacked bytes are loaded if there are
// any; a non-empty blob that unpacks to nothing is loaded as it stands. An empty blob leaves an
// empty editor and still returns true. False means an exception occurred, and an exception during
// unpacking also skips the plain load.
bool TfrmMainTrStrings::LoadNotes(RichViewEdit &editor, const QByteArray &blob)
{
    const bool ro = editor.isReadOnly();
    editor.setReadOnly(false);
    editor.Clear();
    // Brings the view back to the top, or the next entry's notes could open at the scroll position
    // of the previous ones.
    editor.verticalScrollBar()->setValue(0);
    bool ok = true;
    try {
        PageBlobState state = PageBlobState::Unpacked;
        const QByteArray unzipped = blob.isEmpty() ? QByteArray() : UnCompressStream(blob, &state);
        if (!unzipped.isEmpty()) {
            LogMessage(QStringLiteral("Loading UnCompressed data"));
            editor.LoadRVF(unzipped);
        } else if (!blob.isEmpty()) {
            // Notes of an older version: the blob is the RVF itself.
            editor.LoadRVF(blob);
        }
    } catch (const std::exception &e) {
        // Drops whatever was loaded before the exception, so half of a document is not shown as if
        // it were the whole.
        editor.Clear();
        LogMessage(QStringLiteral("Loading Notes exception: ") + What(e));
        ok = false;
    }
    // Runs after success and failure alike, so the layout matches the content that is really
    // there.
    editor.Format();
    editor.setReadOnly(ro);
    return ok;
}

// Refreshes hot images embedded in notes once the RVF holding them has loaded. The picture is
// taken from the shared folder on disk, so notes show the file's current state. Other actions and
// other control classes are ignored.
void TfrmMainTrStrings::rvNotesControlAction(RichViewEdit &editor, RVControlAction action, RVControl *control)
{
    if (action != rvcaAfterRVFLoad || !control || control->ClassName() != QLatin1String("TqvHotImage"))
        return;
    try {
        // The class was matched by its name, so the cast can still give null; each later use of
        // the pointer is guarded for that. Base class properties are set through control instead.
        auto *image = dynamic_cast<TqvHotImage *>(control);
        const bool project = &editor == rvNotes;
        const QString name = control->StringProp(QStringLiteral("ImageName"));
        control->SetProperty(QStringLiteral("Hint"), name);
        T.Host.DressNoteImage(*control, project);
        const TIniSettings *ini = T.Host.Data().kxIni;
        if (!ini || ini->DirTrSharedImages.isEmpty())
            return;
        const QString folder = project ? ini->DirSharedImages : ini->DirTrSharedImages;
        const QString file = folder + QLatin1Char('/') + name;
        // An empty name, a name containing two dots in a row, or a file that does not exist all
        // lead to the invalid picture below. The dots are matched anywhere, so "a..b.png" is
        // refused too.
        if (!name.isEmpty() && !name.contains(QLatin1String("..")) && QFileInfo::exists(file)) {
            // A non-zero HelpContext sends the file through the host's resizing loader. With zero
            // the picture is read in full and its own pixel size recorded as the actual size.
            if (control->IntProp(QStringLiteral("HelpContext")) != 0) {
                T.Host.LoadResizedImage(file, *control, editor);
            } else if (image) {
                image->Picture = QImage(file);
                control->SetProperty(QStringLiteral("ActualWidth"), qlonglong(image->Picture.width()));
                control->SetProperty(QStringLiteral("ActualHeight"), qlonglong(image->Picture.height()));
            }
            const QDateTime modified = QFileInfo(file).lastModified();
            // Width and height are reset only when the file's date differs from the one stored
            // with the control. An unchanged file therefore keeps the display size saved in the
            // notes.
            if (control->Property(QStringLiteral("ModifiedDateTime")).toDateTime() != modified) {
                if (image && !image->Picture.isNull()) {
                    control->SetProperty(QStringLiteral("Width"), qlonglong(image->Picture.width()));
                    control->SetProperty(QStringLiteral("Height"), qlonglong(image->Picture.height()));
                }
                control->SetProperty(QStringLiteral("ModifiedDateTime"), modified);
                // For project notes the new date and size are changes to the document, and marking
                // it modified makes HasUnsavedEdits report them. The translator's copy is
                // read-only and is left unmarked.
                if (project)
                    editor.SetModified(true);
            }
        } else if (image) {
            image->Picture = T.Host.InvalidPicture();
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("Reload Image exception: ") + What(e));
    }
}

void TfrmMainTrStrings::rvNotesEnter()
{
    try {
        T.Host.NotesEntered(*rvNotes);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("rvNotesEnter exception: ") + What(e));
    }
}

// Loads the focused translation into the fields. It does nothing if the lists are not ready or
// nothing has focus.
void TfrmMainTrStrings::vtTrSFocusChanged(VirtualNode *node)
{
    try {
        if (!T.Ready() || !node || !vtTrS->FocusedNode())
            return;
        const TPageNodeData *rec = T.Record(node);
        // An entry already in the fields is not loaded again, since that would overwrite text
        // typed but not yet saved. The synch comes last in the chain, so it runs only when a load
        // is really due, and the row is read only after it succeeds.
        if (!rec || rec->TableID == LoadedID || !SynchTrStringsWithCurrentTrStringEntry())
            return;
        DataSet &ds = *T.Data();
        LogMessage(QStringLiteral("vtTrSFocusChanged: Loading ") + TrStringsQuoted(ds.FieldByName(u"TranslatedString").AsString()));
        // From here on the fields count as belonging to this row; the save paths compare LoadedID
        // with the focused record before writing anything.
        LoadedID = ds.FieldByName(u"ID").AsInteger();
        fldTrStringTranslated->setText(ds.FieldByName(u"TranslatedString").AsString());
        const QString original = ds.FieldByName(u"OriginalString").AsString();
        fldTrStringOriginal->setText(original);
        SizeLabel(labOriginalStringSize, QStringLiteral("IDS_ORIGINAL_STRING_SIZE"), int(original.size()), false);
        const QString revision = ds.FieldByName(u"TrRevision").AsString();
        // findText gives -1 for a revision that is not in the list, which clears the selection.
        // The branch below then writes the stored text into the box, so an unlisted revision is
        // still shown and compares as unchanged when saving.
        const int item = fldRevisionS->findText(revision);
        fldRevisionS->setCurrentIndex(item);
        if (item < 0 || fldRevisionS->currentText() != revision) {
            LogMessage(QStringLiteral("String Revision is blank - forcing..."));
            fldRevisionS->setEditText(revision);
        }
        const int status = ds.FieldByName(u"StatusIndex").AsInteger();
        T.ShowStatus(status, true);
        // Status 0 arms the flag: the first counting key typed into the translation will then run
        // the green status click.
        UntranslatedFlag = status == 0;
        LoadNotes(*rvTrNotes, ds.FieldByName(u"Notes").AsBytes());
        // Loading can leave the editor marked as modified, so the flag is cleared once the load is
        // over.
        rvTrNotes->SetModified(false);
        pnlTrNotes->setVisible(!IsRichViewEmpty(rvTrNotes->GetDocument()));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtTrSFocusChanged exception: ") + What(e));
    }
}

// Writes the fields to the current row and then to the focused tree node. The caller must already
// have checked LoadedID and synchronized the dataset, because this method writes to whichever row
// is current. fromChange tells whether it runs inside the tree's change event.
void TfrmMainTrStrings::SaveTranslatedString(bool fromChange)
{
    DataSet &ds = *T.Data();
    const QString stored = ds.FieldByName(u"TranslatedString").AsString();
    LogMessage(QStringLiteral("vtTrSChange: Saving ") + TrStringsQuoted(stored));
    const QString revision = T.Revision();
    const QString storedRevision = ds.FieldByName(u"TrRevision").AsString();
    if (revision != storedRevision)
        LogMessage(revision + QStringLiteral(" <> ") + storedRevision);
    const QString text = fldTrStringTranslated->text();
    // The row is edited and posted only if something differs. With "Open" stored and "Open" in the
    // field, and equal revisions, nothing is written; changing either one posts the row.
    if (revision != storedRevision || text != stored) {
        LogMessage(QStringLiteral("boSave = True, applying changes"));
        TTrListPage::EditRow(ds);
        ds.FieldByName(u"TranslatedString").SetAsString(text);
        // An empty revision box leaves the stored revision in place.
        if (!revision.isEmpty())
            ds.FieldByName(u"TrRevision").SetAsString(revision);
        ds.Post();
    }
    TPageNodeData *rec = T.FocusedRecord();
    if (!rec)
        return;
    // The node keeps its own copy of title and revision, and HasUnsavedEdits compares against that
    // copy, so it must be brought up to date after the post.
    if (fromChange) {
        vtTrS->BeginUpdate();
        rec->TrRevision = revision;
        rec->Title = text;
        // Set around EndUpdate because ending the update can raise tree events. While the flag is
        // up, vtTrSChange returns early and the synch refuses.
        InTreeUpdate = true;
        vtTrS->EndUpdate();
        InTreeUpdate = false;
        LogMessage(QStringLiteral("Finished with Change"));
    } else {
        T.UpdateFocused([&](TPageNodeData &r) {
            r.TrRevision = revision;
            r.Title = text;
        });
        LogMessage(QStringLiteral("Finished Saving Manually"));
    }
}

// Saves the translation the user is leaving. The event names the newly chosen node while the focus
// is still on the old one, so the fields still belong to the focused record at this moment.
void TfrmMainTrStrings::vtTrSChange(VirtualNode *node)
{
    try {
        if (!T.MaySave(false))
            return;
        if (InTreeUpdate) {
            // The flag is used up by the event it was set for, so the next real change is handled
            // normally.
            InTreeUpdate = false;
            return;
        }
        // A change of the focused node itself means nobody is leaving it, so there is nothing to
        // save.
        if (node == vtTrS->FocusedNode())
            return;
        // Only the entry whose texts the fields show is written from them.
        if (const TPageNodeData *rec = T.FocusedRecord(); !rec || rec->TableID != LoadedID)
            return;
        if (!SynchTrStringsWithCurrentTrStringEntry())
            return;
        SaveTranslatedString(true);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("vtTrSChange exception: ") + What(e));
        LogMessage(QStringLiteral("WARNING: vtTrSChange exception: ") + What(e));
    }
}

// Saves on request, without a move to another entry. It backs out while the host is closing, the
// database is disconnected or the lists are not ready. The project half goes first through
// vtSChange, so the early returns below affect just the translation.
void TfrmMainTrStrings::SaveChanges()
{
    try {
        Tdm *d = T.Host.DataModule();
        if (T.Host.Closing() || !d || !d->db.Connected() || !T.Ready())
            return;
        vtSChange(vtS->FocusedNode());
        DataSet *ds = T.Data();
        if (!ds || !ds->Active() || !vtTrS->FocusedNode())
            return;
        // If the focused entry was never loaded into the fields, their text belongs to some other
        // row and saving would overwrite this one with it.
        if (const TPageNodeData *rec = T.FocusedRecord(); !rec || rec->TableID != LoadedID)
            return;
        if (!SynchTrStringsWithCurrentTrStringEntry())
            return;
        SaveTranslatedString(false);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmMainTrStrings.SaveChanges exception: ") + What(e));
    }
}

// Compares the fields with the data held in the tree nodes, not with the datasets, so asking moves
// no cursor and writes nothing. Each half counts only while its loaded ID matches its focused
// record. Project notes are judged by the editor's modified flag, as their content has no copy to
// compare with here.
bool TfrmMainTrStrings::HasUnsavedEdits()
{
    const TPageNodeData *tr = T.FocusedRecord(), *project = S.FocusedRecord();
    if (tr && tr->TableID == LoadedID && (fldTrStringTranslated->text() != tr->Title || T.Revision() != tr->TrRevision))
        return true;
    return project && project->TableID == LoadedStringID && (fldString->text() != project->OriginalText || rvNotes->Modified());
}

void TfrmMainTrStrings::StatusClick(int status)
{
    TTrListPage::StatusSteps steps;
    // The hook keeps UntranslatedFlag in step with a status chosen by button: going back to 0 arms
    // the automatic change again, and 1 or 2 disarms it. The status is captured by value.
    steps.AfterIcons = [this, status] { UntranslatedFlag = status == 0; };
    T.StatusClick(status, steps);
}

// Shows a message from 256 characters on; 255 passes silently. It does not shorten the text.
void TfrmMainTrStrings::WarnIfOver255(int length)
{
    if (length >= 256)
        WideMessageBox(QStringLiteral("IDS_WARNING"), QStringLiteral("IDS_MSG_STRING_OVER_255"), QString::number(length),
                       MB_OK | MB_ICONWARNING);
}

void TfrmMainTrStrings::fldTrStringTranslatedKeyDown(const QKeyEvent &event)
{
    try {
        if (TTrListPage::CountingKey(event) && UntranslatedFlag) {
            // Cleared before the click handler runs, so the status is raised once per untranslated
            // entry and not with each further key.
            UntranslatedFlag = false;
            btnTrStringsStatusGreenClick();
        }
        // Tested on each key event that arrives here, so the warning comes back as long as the
        // text stays too long.
        WarnIfOver255(int(fldTrStringTranslated->text().size()));
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("fldTrStringTranslatedKeyDown exception: ") + What(e));
    }
}

void TfrmMainTrStrings::fldTrStringTranslatedChange()
{
    SizeLabel(labStringSize, QStringLiteral("IDS_CURRENT_STRING_SIZE"), int(fldTrStringTranslated->text().size()), true);
}

// Uses the Clipboard function if one is set, which lets a caller substitute another clipboard, and
// the application's own otherwise. The substitute may return null, so the users of this method
// test for it.
QClipboard *TfrmMainTrStrings::Board() const { return Clipboard ? Clipboard() : QApplication::clipboard(); }

void TfrmMainTrStrings::btnCopyClick()
{
    try {
        fldTrStringTranslated->setFocus();
        QClipboard *board = Board();
        if (!board)
            return;
        // Copies the whole field, whatever was selected before, and leaves it all selected.
        // btnCopyTranslationStringClick differs in respecting an existing selection.
        fldTrStringTranslated->selectAll();
        board->setText(fldTrStringTranslated->selectedText());
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmMainTrStrings.btnCopyClick"), What(e));
    }
}

namespace {

// The clipboard's text, or nothing when it has none to give.
bool ClipboardText(QClipboard *board, QString &text)
{
    if (!board)
        return false;
    const QMimeData *data = board->mimeData();
    if (!data || !data->hasText())
        return false;
    text = data->text();
    return true;
}

// Copies the selected part, or the whole field when nothing is selected. The focus moves to the
// field even if there is no clipboard. An empty field puts an empty text on the clipboard.
void CopySelectionOrAll(QLineEdit *field, QClipboard *board)
{
    if (!field->hasFocus())
        field->setFocus();
    if (!board)
        return;
    if (!field->hasSelectedText())
        field->selectAll();
    board->setText(field->selectedText());
}

} // namespace

void TfrmMainTrStrings::btnPasteClick()
{
    try {
        fldTrStringTranslated->setFocus();
        QString text;
        if (!ClipboardText(Board(), text))
            return;
        // insert works at the cursor and replaces any selection. With "Save" in the field and the
        // cursor at its end, pasting " as" gives "Save as"; with "Save" selected, it gives " as".
        fldTrStringTranslated->insert(text);
        WarnIfOver255(int(fldTrStringTranslated->text().size()));
        // A paste counts as translating, so it marks the entry green whatever its status was. If
        // the clipboard has no text, the return above leaves both text and status alone.
        btnTrStringsStatusGreenClick();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmMainTrStrings.btnPasteClick"), What(e));
    }
}

void TfrmMainTrStrings::btnCopyOriginalStringClick()
{
    try {
        CopySelectionOrAll(fldTrStringOriginal, Board());
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmMainTrStrings.btnCopyOriginalStringClick"), What(e));
    }
}

void TfrmMainTrStrings::btnCopyTranslationStringClick()
{
    try {
        CopySelectionOrAll(fldTrStringTranslated, Board());
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmMainTrStrings.btnCopyTranslationStringClick"), What(e));
    }
}

void TfrmMainTrStrings::btnPasteTranslationClick()
{
    try {
        // Focus is moved only if the field lacks it; from there the steps match btnPasteClick,
        // including the length warning before the status click.
        if (!fldTrStringTranslated->hasFocus())
            fldTrStringTranslated->setFocus();
        QString text;
        if (!ClipboardText(Board(), text))
            return;
        fldTrStringTranslated->insert(text);
        WarnIfOver255(int(fldTrStringTranslated->text().size()));
        btnTrStringsStatusGreenClick();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmMainTrStrings.btnPasteTranslationClick"), What(e));
    }
}

void TfrmMainTrStrings::btnSelectAllClick()
{
    try {
        // The focus comes first so that keys typed next go to this field and replace the selected
        // text.
        fldTrStringTranslated->setFocus();
        fldTrStringTranslated->selectAll();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmMainTrStrings.btnSelectAllClick"), What(e));
    }
}

void TfrmMainTrStrings::popTrTPrintTranslationListClick()
{
    // The page of the translated list does the printing; this passes it the host's language field
    // and the name of this handler.
    T.Print(T.Host.LanguageField(), QStringLiteral("popTrTPrintTranslationListClick"));
}

} // namespace qv
