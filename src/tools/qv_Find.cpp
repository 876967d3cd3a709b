// The find window: its controls, language texts and showing, and the text search and
// replacement across the pages (in the editors, or in the stored text of pages not open),
// including the replacement inside HTML Help control objects. The field and string searches
// are in qv_Find_Fields.cpp.

#include "tools/qv_Find.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_Log.h"
#include "platform/forms/Application.h"
#include "common/qv_UITexts.h"
#include "editor/zelButtonPanel.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/tree/VirtualTree.h"
#include "tools/qv_FindHost.h"
#include "tools/qv_FindStored.h"
#include "platform/system/Exception.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace qv {

namespace {

// Both arguments are read as Latin-1, so keys and English defaults have to stay within that
// character set.
QString FindText(const char *key, const char *def) { return LoadStrWDef(QLatin1String(key), QLatin1String(def)); }

// "&" before a caption makes its first letter the access key, unless the caption has one of
// its own (a second "&" would show as a letter, or give two keys).
QString AccessKeyed(const QString &caption)
{
    // "Replace" becomes "&Replace", and "Replace &All" comes back as it is. In "Q&&A" the pair is
    // a literal ampersand and is stepped over as one, so the result is "&Q&&A".
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return caption;
    }
    return QLatin1Char('&') + caption;
}

QPushButton *FindButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // An auto-default button in a dialog becomes the default as soon as it has the focus. Switched
    // off, Enter stays with the button that the tab change handler in the constructor has chosen.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *FindEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(198);
    return e;
}

QLabel *FindLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QCheckBox *FindCheck(QWidget *parent, const char *name, const QString &caption, bool on)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(on);
    return c;
}

// Hands the two buttons back through the reference parameters. Sharing one group box as parent is
// what makes them exclude each other, so each tab needs a box of its own. Down starts checked.
QGroupBox *Direction(QWidget *parent, const char *name, QRadioButton *&up, const char *upName, QRadioButton *&down,
                     const char *downName)
{
    auto *g = new QGroupBox(QStringLiteral("Direction"), parent);
    g->setObjectName(QLatin1String(name));
    auto *lay = new QHBoxLayout(g);
    up = new QRadioButton(QStringLiteral("Up"), g);
    up->setObjectName(QLatin1String(upName));
    down = new QRadioButton(QStringLiteral("Down"), g);
    down->setObjectName(QLatin1String(downName));
    down->setChecked(true);
    lay->addWidget(up);
    lay->addWidget(down);
    return g;
}

// A tab's two parts: its fields and options on the left, its buttons in a column on the
// right; each grows with the texts of the language.
struct TFindPage {
    QGridLayout *fields;
    QVBoxLayout *left;
    QVBoxLayout *buttons;
};

// The layouts belong to the tab once they are nested in its outer layout, so the returned pointers
// need no deleting. The stretch of 1 gives spare width to the fields and leaves the button column
// at its natural width.
TFindPage Page(QWidget *tab)
{
    auto *lay = new QHBoxLayout(tab);
    auto *left = new QVBoxLayout;
    auto *fields = new QGridLayout;
    left->addLayout(fields);
    lay->addLayout(left, 1);
    auto *buttons = new QVBoxLayout;
    lay->addLayout(buttons);
    return {fields, left, buttons};
}

// Puts the caret at the document's start (an empty document has no item to hold it).
void ToStart(RichViewEdit *editor)
{
    // A null editor is let through, because the walks pass the nonscrolling editor without testing
    // whether there is one.
    if (editor && editor->ItemCount() > 0)
        editor->SetCaret(0, 0);
}

} // namespace

// Builds the four tabs with English captions, then connects the signals, then lets FormCreate
// choose the visible tabs and load the texts. The host is only borrowed here and may be null;
// AdoptHost is the way to hand over ownership.
TfrmFind::TfrmFind(QWidget *parent, TFindHost *host) : QDialog(parent), Host(host)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    pcFind = new QTabWidget(this);
    pcFind->setObjectName(QStringLiteral("pcFind"));
    layout->addWidget(pcFind);

    // Search Help Text.
    tsHelpText = new QWidget;
    tsHelpText->setObjectName(QStringLiteral("tsHelpText"));
    TFindPage help = Page(tsHelpText);
    labFind = FindLabel(tsHelpText, "labFind", QStringLiteral("Find what:"));
    fldFind = FindEdit(tsHelpText, "fldFind");
    help.fields->addWidget(labFind, 0, 0);
    help.fields->addWidget(fldFind, 0, 1);
    // The replace row shows only when the window is opened to replace.
    pnlReplace = new QWidget(tsHelpText);
    pnlReplace->setObjectName(QStringLiteral("pnlReplace"));
    auto *replaceRow = new QHBoxLayout(pnlReplace);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    labReplace = FindLabel(pnlReplace, "labReplace", QStringLiteral("Replace with:"));
    fldReplace = FindEdit(pnlReplace, "fldReplace");
    replaceRow->addWidget(labReplace);
    replaceRow->addWidget(fldReplace, 1);
    help.fields->addWidget(pnlReplace, 1, 0, 1, 2);
    auto *optionsRow = new QHBoxLayout;
    auto *options = new QWidget(tsHelpText);
    options->setObjectName(QStringLiteral("pnlOptions"));
    auto *optionsLay = new QVBoxLayout(options);
    optionsLay->setContentsMargins(0, 0, 0, 0);
    xbxWholeWord = FindCheck(options, "xbxWholeWord", QStringLiteral("Match whole word only"), false);
    xbxMatchCase = FindCheck(options, "xbxMatchCase", QStringLiteral("Match case"), false);
    // Starts checked, so a search stays within the open page until the author clears it. Its
    // counterpart on the tags tab starts cleared.
    xbxJustCurrentTopic = FindCheck(options, "xbxJustCurrentTopic", QStringLiteral("Just the current Topic"), true);
    for (QCheckBox *c : {xbxWholeWord, xbxMatchCase, xbxJustCurrentTopic})
        optionsLay->addWidget(c);
    grpDirection = Direction(tsHelpText, "grpDirection", rbtnUp, "rbtnUp", rbtnDown, "rbtnDown");
    optionsRow->addWidget(options);
    optionsRow->addWidget(grpDirection, 0, Qt::AlignTop);
    help.left->addLayout(optionsRow);
    help.left->addStretch();
    btnFindNext = FindButton(tsHelpText, "btnFindNext", QStringLiteral("Find &Next"));
    // Matches the empty search box. The change handlers run only when a text changes, so the first
    // state has to be set by hand, here and for the other tabs' search buttons.
    btnFindNext->setEnabled(false);
    btnReplace = FindButton(tsHelpText, "btnReplace", QStringLiteral("&Replace"));
    btnReplaceAll = FindButton(tsHelpText, "btnReplaceAll", QStringLiteral("Replace &All"));
    btnCancel = FindButton(tsHelpText, "btnCancel", QStringLiteral("&Cancel"));
    for (QPushButton *b : {btnFindNext, btnReplace, btnReplaceAll, btnCancel})
        help.buttons->addWidget(b);
    help.buttons->addStretch();
    pcFind->addTab(tsHelpText, QStringLiteral("Search Help Text"));

    // Search Other Fields.
    tsOther = new QWidget;
    tsOther->setObjectName(QStringLiteral("tsOther"));
    TFindPage other = Page(tsOther);
    labField = FindLabel(tsOther, "labField", QStringLiteral("Look in this Field:"));
    // The order of the first three items matters: LoadInternationalStrings pairs them by index
    // with its list of text keys.
    fldField = new QComboBox(tsOther);
    fldField->setObjectName(QStringLiteral("fldField"));
    // Each item shows its field's name in the author's language; the search goes by the
    // item's own name.
    for (const char *field : {"Topic Title", "Popup Title", "Context String", "HelpID"})
        fldField->addItem(QLatin1String(field), QLatin1String(field));
    fldField->setCurrentIndex(0);
    labFindField = FindLabel(tsOther, "labFindField", QStringLiteral("Find what:"));
    fldFindField = FindEdit(tsOther, "fldFindField");
    xbxFieldPartial = FindCheck(tsOther, "xbxFieldPartial", QStringLiteral("Partial match"), false);
    other.fields->addWidget(labField, 0, 0);
    other.fields->addWidget(fldField, 0, 1);
    other.fields->addWidget(labFindField, 1, 0);
    other.fields->addWidget(fldFindField, 1, 1);
    other.fields->addWidget(xbxFieldPartial, 2, 1);
    other.left->addStretch();
    btnFindNextField = FindButton(tsOther, "btnFindNextField", QStringLiteral("Find &Next"));
    btnFindNextField->setEnabled(false);
    btnCan = FindButton(tsOther, "btnCan", QStringLiteral("&Cancel"));
    other.buttons->addWidget(btnFindNextField);
    other.buttons->addWidget(btnCan);
    other.buttons->addStretch();
    pcFind->addTab(tsOther, QStringLiteral("Search Other Fields"));

    // Within <TAG>s.
    tsTags = new QWidget;
    tsTags->setObjectName(QStringLiteral("tsTags"));
    TFindPage tags = Page(tsTags);
    tags.fields->addWidget(FindLabel(tsTags, "labFindTag", QStringLiteral("Find what:")), 0, 0);
    fldFindTag = FindEdit(tsTags, "fldFindTag");
    tags.fields->addWidget(fldFindTag, 0, 1);
    tags.fields->addWidget(FindLabel(tsTags, "labReplaceTag", QStringLiteral("Replace with:")), 1, 0);
    fldReplaceTag = FindEdit(tsTags, "fldReplaceTag");
    tags.fields->addWidget(fldReplaceTag, 1, 1);
    auto *tagOptionsRow = new QHBoxLayout;
    auto *tagOptions = new QVBoxLayout;
    xbxWholeWordTag = FindCheck(tsTags, "xbxWholeWordTag", QStringLiteral("Match whole word only"), false);
    xbxMatchCaseTag = FindCheck(tsTags, "xbxMatchCaseTag", QStringLiteral("Match case"), false);
    xbxJustCurrentTopicTag = FindCheck(tsTags, "xbxJustCurrentTopicTag", QStringLiteral("Just the current Topic"), false);
    for (QCheckBox *c : {xbxWholeWordTag, xbxMatchCaseTag, xbxJustCurrentTopicTag})
        tagOptions->addWidget(c);
    // RzRadioButton2 is the Down button of this tab. The replacement reads only rbtnUpTag and
    // takes anything else as down.
    grpDirectionTag = Direction(tsTags, "grpDirectionTag", rbtnUpTag, "rbtnUpTag", RzRadioButton2, "RzRadioButton2");
    tagOptionsRow->addLayout(tagOptions);
    tagOptionsRow->addWidget(grpDirectionTag, 0, Qt::AlignTop);
    tags.left->addLayout(tagOptionsRow);
    tags.left->addStretch();
    // Despite its name this button replaces: its click runs btnFindNextTagClick, which goes
    // through the pages in one run.
    btnFindNextTag = FindButton(tsTags, "btnFindNextTag", QStringLiteral("Replace &All"));
    btnFindNextTag->setEnabled(false);
    RzButton2 = FindButton(tsTags, "RzButton2", QStringLiteral("&Cancel"));
    tags.buttons->addWidget(btnFindNextTag);
    tags.buttons->addWidget(RzButton2);
    tags.buttons->addStretch();
    pcFind->addTab(tsTags, QStringLiteral("Within <TAG>s"));

    // Find Strings.
    tsStrings = new QWidget;
    tsStrings->setObjectName(QStringLiteral("tsStrings"));
    TFindPage strings = Page(tsStrings);
    labFindString = FindLabel(tsStrings, "labFindString", QStringLiteral("Look in this Field:"));
    fldFindString = new QComboBox(tsStrings);
    fldFindString->setObjectName(QStringLiteral("fldFindString"));
    labFindStringField = FindLabel(tsStrings, "labFindStringField", QStringLiteral("Find what:"));
    fldFindStringField = FindEdit(tsStrings, "fldFindStringField");
    strings.fields->addWidget(labFindString, 0, 0);
    strings.fields->addWidget(fldFindString, 0, 1);
    strings.fields->addWidget(labFindStringField, 1, 0);
    strings.fields->addWidget(fldFindStringField, 1, 1);
    auto *stringOptionsRow = new QHBoxLayout;
    grpGrid = new QGroupBox(QStringLiteral("Which Grid?"), tsStrings);
    grpGrid->setObjectName(QStringLiteral("grpGrid"));
    auto *gridLay = new QHBoxLayout(grpGrid);
    rbtnGridOriginal = new QRadioButton(QStringLiteral("Original"), grpGrid);
    rbtnGridOriginal->setObjectName(QStringLiteral("rbtnGridOriginal"));
    rbtnGridTranslation = new QRadioButton(QStringLiteral("Translations"), grpGrid);
    rbtnGridTranslation->setObjectName(QStringLiteral("rbtnGridTranslation"));
    rbtnGridTranslation->setChecked(true);
    gridLay->addWidget(rbtnGridOriginal);
    gridLay->addWidget(rbtnGridTranslation);
    grpDirectionString = Direction(tsStrings, "grpDirectionString", rbtnUpString, "rbtnUpString", rbtnDownString,
                                   "rbtnDownString");
    stringOptionsRow->addWidget(grpGrid);
    stringOptionsRow->addWidget(grpDirectionString);
    strings.left->addLayout(stringOptionsRow);
    strings.left->addStretch();
    btnFindNextString = FindButton(tsStrings, "btnFindNextString", QStringLiteral("Find &Next"));
    btnFindNextString->setEnabled(false);
    btnCancelString = FindButton(tsStrings, "btnCancelString", QStringLiteral("&Cancel"));
    strings.buttons->addWidget(btnFindNextString);
    strings.buttons->addWidget(btnCancelString);
    strings.buttons->addStretch();
    pcFind->addTab(tsStrings, QStringLiteral("Find Strings"));

    connect(fldFind, &QLineEdit::textChanged, this, [this] { fldFindChange(); });
    connect(fldFindTag, &QLineEdit::textChanged, this, [this] { fldFindTagChange(); });
    connect(fldFindField, &QLineEdit::textChanged, this, [this] { fldFindFieldChange(); });
    connect(fldFindStringField, &QLineEdit::textChanged, this, [this] { fldFindStringFieldChange(); });
    connect(btnFindNext, &QPushButton::clicked, this, [this] { btnFindNextClick(); });
    connect(btnReplace, &QPushButton::clicked, this, [this] { btnReplaceClick(); });
    connect(btnReplaceAll, &QPushButton::clicked, this, [this] { btnReplaceAllClick(); });
    connect(btnFindNextTag, &QPushButton::clicked, this, [this] { btnFindNextTagClick(); });
    connect(btnFindNextField, &QPushButton::clicked, this, [this] { btnFindNextFieldClick(); });
    connect(btnFindNextString, &QPushButton::clicked, this, [this] { btnFindNextStringClick(); });
    for (QPushButton *b : {btnCancel, btnCan})
        connect(b, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    for (QPushButton *b : {RzButton2, btnCancelString})
        connect(b, &QPushButton::clicked, this, [this] { RzButton2Click(); });
    // The grid buttons refill the field list only when the author clicks them.
    connect(rbtnGridOriginal, &QRadioButton::clicked, this, [this] { rbtnGridOriginalClick(); });
    connect(rbtnGridTranslation, &QRadioButton::clicked, this, [this] { rbtnGridTranslationClick(); });
    // Enter presses the default button, so each change of tab gives that role to the search button
    // of the tab now shown. A page that is none of the three compared falls to btnFindNext.
    connect(pcFind, &QTabWidget::currentChanged, this, [this] {
        QWidget *page = pcFind->currentWidget();
        QPushButton *def = page == tsOther     ? btnFindNextField
                           : page == tsTags    ? btnFindNextTag
                           : page == tsStrings ? btnFindNextString
                                               : btnFindNext;
        def->setDefault(true);
    });
    // The first tab became current before the handler above was connected, so its button is made
    // the default by hand.
    btnFindNext->setDefault(true);
    // Needs all the tabs and controls in place, since it hides a tab and sets captions across the
    // window.
    FormCreate();
}

// Defined here, where TFindHost is a complete type, as std::unique_ptr needs in order to delete
// the host it owns.
TfrmFind::~TfrmFind() = default;

// Takes the place of the host given to the constructor. Host is the pointer the searches use, and
// m_ownedHost only keeps the object alive. An empty pointer leaves Host null, which the walks
// below test for.
void TfrmFind::AdoptHost(std::unique_ptr<TFindHost> host)
{
    m_ownedHost = std::move(host);
    Host = m_ownedHost.get();
}

void TfrmFind::FormCreate()
{
    try {
        // Without an ini file the path is empty and the tags tab stays hidden. With one, the tab
        // shows only if the setting reads exactly "1"; a missing entry counts as "0".
        const QString ini = kxIni ? kxIni->IniFile : QString();
        const bool tags = !ini.isEmpty() &&
                          ReadIniString(ini, QStringLiteral("IDE"), QStringLiteral("SearchReplaceWithinTags"), QStringLiteral("0")) ==
                              QLatin1String("1");
        pcFind->setTabVisible(pcFind->indexOf(tsTags), tags);
        pcFind->setCurrentWidget(tsHelpText);
        LoadInternationalStrings();
    } catch (...) {
        // The window still opens with its English captions.
    }
}

void TfrmFind::LoadInternationalStrings()
{
    try {
        // The title follows ReplaceMode, so loading the texts again while the window is open to
        // replace does not turn it back into Find.
        setWindowTitle(ReplaceMode ? FindText("IDS_REPLACE_BTN", "Replace") : FindText("IDS_FIND2", "Find"));
        pcFind->setTabText(pcFind->indexOf(tsOther), FindText("IDS_SEARCH_OTHER_FIELDS", "Search Other Fields"));
        pcFind->setTabText(pcFind->indexOf(tsHelpText), FindText("IDS_SEARCH_HELP_TEXT", "Search Help Text"));
        for (QLabel *l : {labField, labFindString})
            l->setText(FindText("IDS_LOOK_IN_THIS_FIELD", "Look in this Field:"));
        for (QLabel *l : {labFind, labFindField, labFindStringField})
            l->setText(FindText("IDS_FIND_WHAT", "Find what:"));
        labReplace->setText(FindText("IDS_REPLACE_WITH", "Replace with:"));
        xbxFieldPartial->setText(FindText("IDS_PARTIAL_MATCH", "Partial match"));
        for (QPushButton *b : {btnFindNext, btnFindNextField, btnFindNextString})
            b->setText(FindText("IDS_FIND_NEXT", "Find &Next"));
        for (QPushButton *b : {btnCancel, btnCan, btnCancelString})
            b->setText(FindText("IDS_CANCEL", "&Cancel"));
        xbxWholeWord->setText(FindText("IDS_MATCH_WHOLE_WORD_ONLY", "Match whole word only"));
        xbxMatchCase->setText(FindText("IDS_MATCH_CASE", "Match case"));
        xbxJustCurrentTopic->setText(FindText("IDS_JUST_CURRENT_TOPIC", "Just the current Topic"));
        for (QGroupBox *g : {grpDirection, grpDirectionString})
            g->setTitle(FindText("IDS_DIRECTION", "Direction"));
        for (QRadioButton *r : {rbtnUp, rbtnUpString})
            r->setText(FindText("IDS_UP", "Up"));
        for (QRadioButton *r : {rbtnDown, rbtnDownString})
            r->setText(FindText("IDS_DOWN", "Down"));
        grpGrid->setTitle(FindText("IDS_WHICH_GRID", "Which Grid?"));
        btnReplace->setText(AccessKeyed(FindText("IDS_REPLACE_BTN", "Replace")));
        btnReplaceAll->setText(AccessKeyed(FindText("IDS_REPLACE_ALL", "Replace &All")));
        // HelpID is the same word in every language.
        static const char *const fieldKeys[] = {"IDS_TOPIC_TITLE", "IDS_POPUP_TITLE", "IDS_CONTEXT_STRING"};
        // The item's data keeps the English name and serves as the default: index 1 asks for
        // IDS_POPUP_TITLE with "Popup Title" behind it. Only the shown text changes, so a search
        // by the item's data works in any language. The limit of 3 is the length of fieldKeys and
        // leaves HelpID alone.
        for (int i = 0; i < fldField->count() && i < 3; ++i)
            fldField->setItemText(i, FindText(fieldKeys[i], qPrintable(fldField->itemData(i).toString())));
        FillStringFields(true);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmFind.LoadInternationalStrings exception: ") + What(e));
    }
}

void TfrmFind::ShowReplace(bool replace)
{
    // Stored as well as applied, because LoadInternationalStrings chooses the window title by it
    // later.
    ReplaceMode = replace;
    pnlReplace->setVisible(replace);
    btnReplace->setVisible(replace);
    btnReplaceAll->setVisible(replace);
    setWindowTitle(replace ? FindText("IDS_REPLACE_BTN", "Replace") : FindText("IDS_FIND2", "Find"));
    // The window takes the height of what it shows.
    if (layout())
        layout()->activate();
    // Activating the layout first brings its size hint up to date with the row and buttons just
    // shown or hidden. Otherwise the window could be fitted to the old contents.
    adjustSize();
}

void TfrmFind::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs at each showing, including the one in Message when the window is put back on top.
    FormShow();
}

void TfrmFind::FormShow()
{
    try {
        if (parentWidget()) {
            // Centres the window on its parent: with the parent's centre at (500, 400) and a
            // window of 400 by 200, the top left corner goes to (300, 300). A window without a
            // parent stays where it is.
            const QRect owner = parentWidget()->frameGeometry();
            move(owner.center() - QPoint(width() / 2, height() / 2));
        }
        // The strings tab stands alone or not at all: it replaces the help text and field tabs
        // while the host is in translation mode with its strings page showing. Without a host the
        // ordinary tabs are used.
        const bool strings = Host && Host->TranslationMode() && Host->StringsPageShown();
        pcFind->setTabVisible(pcFind->indexOf(tsHelpText), !strings);
        pcFind->setTabVisible(pcFind->indexOf(tsOther), !strings);
        if (strings) {
            pcFind->setTabVisible(pcFind->indexOf(tsStrings), true);
            pcFind->setCurrentWidget(tsStrings);
        } else {
            // The strings page is left before its tab is hidden, so that the help text tab comes
            // up and not whichever tab Qt would pick.
            if (pcFind->currentWidget() == tsStrings)
                pcFind->setCurrentWidget(tsHelpText);
            pcFind->setTabVisible(pcFind->indexOf(tsStrings), false);
        }
        // What the last search found, counted or looked for does not carry over to a new showing.
        MatchInNonscroll = false;
        FoundAny = false;
        ReplaceCount = 0;
        LastFieldText.clear();
        QWidget *page = pcFind->currentWidget();
        QLineEdit *box = page == tsOther     ? fldFindField
                         : page == tsTags    ? fldFindTag
                         : page == tsStrings ? fldFindStringField
                                             : fldFind;
        // With the old text selected, typing replaces it at once, while Enter repeats the same
        // search.
        box->setFocus();
        box->selectAll();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmFind.FormShow"), What(e));
    }
}

void TfrmFind::fldFindChange()
{
    btnFindNext->setEnabled(!fldFind->text().isEmpty());
    // NewPageLoaded makes btnFindNextClick search downward whatever the direction buttons say. A
    // changed search text ends that, and the chosen direction counts again.
    NewPageLoaded = false;
}

void TfrmFind::fldFindTagChange()
{
    btnFindNextTag->setEnabled(!fldFindTag->text().isEmpty());
    NewPageLoaded = false;
}

void TfrmFind::fldFindFieldChange() { btnFindNextField->setEnabled(!fldFindField->text().isEmpty()); }

void TfrmFind::fldFindStringFieldChange() { btnFindNextString->setEnabled(!fldFindStringField->text().isEmpty()); }

void TfrmFind::btnCancelClick()
{
    // Cancel can be clicked while a walk is letting messages through. Hiding the window would not
    // stop that walk; it ends when it next looks at this flag.
    SearchCancelled = true;
    hide();
}

void TfrmFind::RzButton2Click()
{
    SearchCancelled = true;
    hide();
}

void TfrmFind::keyPressEvent(QKeyEvent *event)
{
    // Whichever box holds the focus, Esc is Cancel's key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog calls this for the close box too, so closing by the title bar also stops a running walk.
// The base method is not called, so the dialog sends no rejected signal.
void TfrmFind::reject() { btnCancelClick(); }

// ---------------- messages ----------------

int TfrmFind::Message(const QString &title, const QString &text, const QString &parameter)
{
    // A box must not sit behind a window that stays on top.
    const bool onTop = windowFlags() & Qt::WindowStaysOnTopHint;
    // Read before the flag is changed, because changing a window flag hides the window and the
    // answer would then be no.
    const bool shown = isVisible();
    if (onTop) {
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        if (shown)
            show();
    }
    const int answer = WideMessageBox(title, text, parameter, MB_OK | MB_ICONINFORMATION);
    if (onTop) {
        // Hides the window a second time, so it is shown again if it was visible before. That
        // showing runs FormShow, which centres the window anew and puts FoundAny and ReplaceCount
        // back to their start values.
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (shown)
            show();
    }
    return answer;
}

void TfrmFind::EndMessage()
{
    // The text is chosen before Message runs, while FoundAny still speaks of this search. FoundAny
    // covers all matches since the window was last shown, so a search that found some and then ran
    // out reports a plain end, not that nothing was found.
    Message(QStringLiteral("IDS_INFORMATION"),
            FoundAny ? QStringLiteral("IDS_FINISHED_SEARCHING") : QStringLiteral("IDS_FINISHED_SEARCHING_NOT_FOUND"));
}

void TfrmFind::SummaryMessage()
{
    // One replacement and none have texts of their own; only the text for several takes the
    // number, so a count of 5 is passed on as "5". The number is turned into text before Message
    // can reset the count.
    if (ReplaceCount == 1)
        Message(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_FINISHED_SEARCHING_FOUND_ONE"));
    else if (ReplaceCount != 0)
        Message(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_FINISHED_SEARCHING_FOUND"), QString::number(ReplaceCount));
    else
        Message(QStringLiteral("IDS_INFORMATION"), QStringLiteral("IDS_FINISHED_SEARCHING_NOT_FOUND"));
}

// ---------------- walking the tree ----------------

VirtualNode *TfrmFind::Step(VirtualTree *tree, VirtualNode *node, bool down) const
{
    // The full depth-first order: collapsed branches count.
    return down ? tree->GetNext(node) : tree->GetPrevious(node);
}

// Gives the node where a walk stops: the tree's last node going down, its first going up. The
// walks compare with it before they take another step.
VirtualNode *TfrmFind::EndNode(VirtualTree *tree, bool down) const { return down ? tree->GetLast() : tree->GetFirst(); }

// Makes the node the only selected one and has its page loaded. The host is given the tree and not
// the node, so the focus has to move before LoadFocusedPage is called. Whatever the editors still
// hold must be saved by the caller beforehand.
void TfrmFind::MoveTo(VirtualTree *tree, VirtualNode *node, bool reload)
{
    tree->ClearSelection();
    tree->SetSelected(node, true);
    tree->SetFocusedNode(node);
    tree->ScrollIntoView(node, false);
    if (Host)
        Host->LoadFocusedPage(tree, reload);
}

// ---------------- Find Next and Replace ----------------

void TfrmFind::btnFindNextClick()
{
    try {
        const QString text = fldFind->text();
        // Each turn searches the open page from the caret, first the nonscrolling editor and then
        // the main one. Without a match it loads the next page that may hold the text and goes
        // round again. The editors and the cancel flag are looked at anew each time, since loading
        // a page may change them.
        for (;;) {
            if (SearchCancelled || !ScrollEditor)
                return;
            // A page loaded by the walk is searched downward even when Up is chosen: its caret is
            // put at the start, where a search upward would find nothing. The chosen direction
            // still sets the order of the pages, through treeDown below.
            const bool down = rbtnDown->isChecked() || NewPageLoaded;
            const int options = (down ? rvseoDown : 0) | (xbxMatchCase->isChecked() ? rvseoMatchCase : 0) |
                                (xbxWholeWord->isChecked() ? rvseoWholeWord : 0);
            RichViewEdit *nonscroll = NonscrollEditor.data();
            if (nonscroll && nonscroll->isVisibleTo(nonscroll->window()) && nonscroll->SearchText(text, options)) {
                // Tells btnReplaceClick which of the two editors holds the selected match.
                MatchInNonscroll = true;
                FoundAny = true;
                return;
            }
            // A page without text of its own (a heading, an external page) hides its editors,
            // which may still hold the page before: nothing is found there.
            RichViewEdit *scroll = ScrollEditor.data();
            if (scroll->isVisibleTo(scroll->window()) && scroll->SearchText(text, options)) {
                MatchInNonscroll = false;
                FoundAny = true;
                return;
            }
            if (xbxJustCurrentTopic->isChecked()) {
                EndMessage();
                return;
            }
            VirtualTree *tree = SearchTree;
            const bool treeDown = rbtnDown->isChecked();
            VirtualNode *node = tree ? tree->FocusedNode() : nullptr;
            // There is no next page without a tree or a focused node, or when the focused node is
            // already the last in this direction. Each of these ends the search with a message.
            VirtualNode *next = node && node != EndNode(tree, treeDown) ? Step(tree, node, treeDown) : nullptr;
            if (!next) {
                EndMessage();
                return;
            }
            next = NextPageToSearch(tree, next, treeDown, text, options & rvseoMatchCase);
            // Null comes back only when the search was cancelled, so the walk ends here without a
            // message.
            if (!next)
                return;
            // The page in the editors is saved before MoveTo puts another one in its place.
            if (Host)
                Host->SaveAll();
            MoveTo(tree, next, false);
            NewPageLoaded = true;
            // Each new page is searched from its start.
            ToStart(NonscrollEditor.data());
            ToStart(ScrollEditor.data());
        }
    } catch (...) {
        // The page reached so far stays open.
    }
}

// Passes over pages whose stored text cannot hold a match, so that they need not be loaded. The
// answer Maybe is no promise; the search in the editor decides. The last page is returned even
// when nothing speaks for it: the caller loads it, finds nothing, sees that it stands at the end
// and reports that. Without a host nothing is skipped.
VirtualNode *TfrmFind::NextPageToSearch(VirtualTree *tree, VirtualNode *node, bool down, const QString &text, bool matchCase)
{
    if (!Host)
        return node;
    // The walk's reads end with it: the next one may find another project open.
    struct Reads {
        TFindHost *host;
        ~Reads() { host->EndStoredReads(); }
    } reads{Host};
    VirtualNode *end = EndNode(tree, down);
    TMessagePump pump;
    for (;;) {
        // The end is tested first, which spares reading a page that is returned in any case.
        if (node == end || Host->StoredPageMayHold(tree, node, text, matchCase) == TFindHost::StoredHit::Maybe)
            return node;
        VirtualNode *following = Step(tree, node, down);
        if (!following)
            return node;
        node = following;
        pump.NowAndThen();
        // Looked at right after messages were let through, the moment at which a click on Cancel
        // can have set it.
        if (SearchCancelled)
            return nullptr;
    }
}

// Replaces the selected text, which after Find Next is the match, and then goes on to the next
// match. With nothing selected, or in a read-only page, it only searches, so the first click may
// do no more than find. If the match was in the nonscrolling editor and that is now hidden,
// nothing happens.
void TfrmFind::btnReplaceClick()
{
    try {
        RichViewEdit *nonscroll = NonscrollEditor.data();
        RichViewEdit *editor = nullptr;
        if (MatchInNonscroll && nonscroll && nonscroll->isVisibleTo(nonscroll->window()))
            editor = nonscroll;
        else if (!MatchInNonscroll)
            editor = ScrollEditor.data();
        if (!editor)
            return;
        if (editor->SelectionExists() && !editor->isReadOnly())
            editor->InsertText(fldReplace->text());
        btnFindNextClick();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmFind.btnReplaceClick"), What(e));
        if (auto *app = TApplication::Instance())
            app->HandleException(this, e);
    }
}

// Replaces the matches from the caret to the end of the text in one direction and returns how
// many. The list of inserted ranges, each a start and a length in linear positions, is given only
// for the page where a run begins. That page is searched twice, and the list keeps the second pass
// off the text put in by the first.
int TfrmFind::ReplaceInEditor(RichViewEdit *editor, int options, Ranges *inserted)
{
    // A page that may not be changed (referenced, or locked by another author) keeps its
    // text, and its matches are not counted.
    if (!editor || editor->isReadOnly())
        return 0;
    const QString find = fldFind->text(), with = fldReplace->text();
    // How far the text behind a replacement moves: "cat" replaced by "horse" gives 2, and a
    // shorter replacement gives a negative number.
    const int delta = int(with.size()) - int(find.size());
    const bool down = options & rvseoDown;
    int count = 0;
    // The undo group opens at the first replacement: even an empty group tells the page's
    // change handler that the text changed, and an unchanged page must not be saved.
    bool grouped = false;
    try {
        while (editor->SearchText(find, options)) {
            int start = 0, length = 0;
            editor->GetLinearSelection(start, length);
            // Both ranges exclude their end. With an inserted range of start 10 and length 5, a
            // match of 3 characters at 12 overlaps it and is left alone, while one at 15 only
            // follows it and is replaced.
            const bool ours = inserted && std::any_of(inserted->begin(), inserted->end(), [&](const auto &r) {
                                  return start < r.first + r.second && r.first < start + length;
                              });
            if (!ours && !grouped) {
                editor->BeginUndoGroup();
                grouped = true;
            }
            // An insertion the editor refuses is neither counted nor recorded.
            if (!ours && editor->InsertText(with)) {
                ++count;
                // Recorded ranges behind the match move along with the text: when "cat" at 4
                // becomes "horse", a range starting at 20 now starts at 22. Without this the later
                // overlap tests would compare with outdated positions.
                if (inserted) {
                    for (auto &r : *inserted)
                        if (r.first >= start + length)
                            r.first += delta;
                    inserted->emplace_back(start, int(with.size()));
                }
                // Going up, the next search starts before the text just put in, so a
                // replacement that holds the find text is never matched again.
                if (!down)
                    editor->SetLinearCaretPos(start);
            } else if (ours) {
                // Steps over a match in text this run put in: past its end going down, before its
                // start going up, so the next search does not meet it again.
                editor->SetLinearCaretPos(down ? start + length : start);
            }
            // Lets a click on Cancel through after each match. The loop is left by break, so the
            // undo group is still closed and the count so far returned.
            ProcessMessages();
            if (SearchCancelled)
                break;
        }
    } catch (...) {
        // The group is closed on an error too; left open, it would take in the author's later
        // edits.
        if (grouped)
            editor->EndUndoGroup();
        throw;
    }
    if (grouped)
        editor->EndUndoGroup();
    return count;
}

// Replaces in whichever of the two editors is showing, adds to the run's total and returns whether
// the page changed, which tells the caller to save it. Positions are counted per editor, so each
// has its own list of inserted ranges.
bool TfrmFind::ReplaceInOpenPage(int options, bool startPage)
{
    int count = 0;
    RichViewEdit *nonscroll = NonscrollEditor.data();
    if (nonscroll && nonscroll->isVisibleTo(nonscroll->window()))
        count += ReplaceInEditor(nonscroll, options, startPage ? &m_insertedNonscroll : nullptr);
    // A page without text of its own (a heading, an external page) hides its editors, which
    // may still hold the page before.
    RichViewEdit *scroll = ScrollEditor.data();
    if (!SearchCancelled && scroll && scroll->isVisibleTo(scroll->window()))
        count += ReplaceInEditor(scroll, options, startPage ? &m_insertedScroll : nullptr);
    ReplaceCount += count;
    return count > 0;
}

// Returns true when the page is finished with, including when there was nothing to replace, and
// false when it has to be loaded into the editors. The replacement is made in the local page, and
// only WriteStoredPage stores it, so a false return on the way leaves the work to the editors from
// the beginning.
bool TfrmFind::ReplaceInStoredPage(VirtualTree *tree, VirtualNode *node, int flags)
{
    if (!Host)
        return false;
    TFindHost::StoredPage page;
    switch (Host->ReadStoredPage(tree, node, page)) {
    case TFindHost::StoredRead::Load:
        return false;
    case TFindHost::StoredRead::Nothing:
        return true;
    case TFindHost::StoredRead::Read:
        break;
    }
    const QString find = fldFind->text(), with = fldReplace->text();
    const bool matchCase = flags & rvseoMatchCase;
    // The quick test comes first: a page that cannot match is finished here, without being
    // prepared or written.
    if (!StoredTextMayMatch(page.Header, find, matchCase) && !StoredTextMayMatch(page.Main, find, matchCase))
        return true;
    if (!Host->PrepareStoredPage(page) || !StoredTextReplaceable(page.Header) || !StoredTextReplaceable(page.Main))
        return false;
    // The header first, as in the editors; a match only the editor replaces exactly sends the
    // whole page there.
    const TStoredReplace header = ReplaceInStoredText(page.Header, find, with, flags);
    if (!header.Followed)
        return false;
    // If this part needs the editors, the header's replacements above are dropped with the local
    // page and made again there.
    const TStoredReplace main = ReplaceInStoredText(page.Main, find, with, flags);
    if (!main.Followed)
        return false;
    // The quick test can pass although nothing matches, for example when whole words are wanted.
    // Such a page is not written.
    if (header.Count + main.Count == 0)
        return true;
    if (!Host->WriteStoredPage(page))
        return false;
    // Counted only after the page is written. A page sent to the editors is counted there by
    // ReplaceInOpenPage, and adding it here as well would count it twice.
    ReplaceCount += header.Count + main.Count;
    return true;
}

// Replaces first in the open page, from the caret in the chosen direction. Unless only this topic
// is wanted, it then walks from that page to the end of the tree in the same direction, without
// wrapping round. The walk takes the starting page again from its top, to reach what lay on the
// other side of the caret, and returns to it at the end.
void TfrmFind::btnReplaceAllClick()
{
    try {
        // Cleared at the start, or an earlier Cancel would end this run at its first check.
        SearchCancelled = false;
        ReplaceCount = 0;
        const bool down = !rbtnUp->isChecked();
        const int flags = (xbxMatchCase->isChecked() ? rvseoMatchCase : 0) | (xbxWholeWord->isChecked() ? rvseoWholeWord : 0);
        if (!ScrollEditor)
            return;
        // The ranges hold for one run only; positions from an earlier run would shield text that
        // has nothing to do with this one.
        m_insertedScroll.clear();
        m_insertedNonscroll.clear();
        bool pageChanged = ReplaceInOpenPage((down ? rvseoDown : 0) | flags, true);
        if (SearchCancelled)
            return;
        if (xbxJustCurrentTopic->isChecked()) {
            SummaryMessage();
            return;
        }
        VirtualTree *tree = SearchTree;
        VirtualNode *start = tree ? tree->FocusedNode() : nullptr;
        VirtualNode *node = start;
        // The pages changed in their rows are committed together, however the walk ends.
        struct StoredWrites {
            TFindHost *host;
            explicit StoredWrites(TFindHost *h) : host(h)
            {
                if (host)
                    host->BeginStoredWrites();
            }
            // Exchanging the pointer for null lets this run twice with one effect: after the
            // explicit call below, the destructor finds no host and does nothing.
            void End()
            {
                if (host)
                    std::exchange(host, nullptr)->EndStoredWrites();
            }
            ~StoredWrites() { End(); }
        } writes(Host);
        // Without a tree or a focused page the loop is passed over, and the summary still reports
        // what was replaced in the open page.
        while (node) {
            ProcessMessages();
            if (SearchCancelled)
                return;
            // Only a page this run changed is saved, and without a question: the others keep
            // their blobs, dates and restore points.
            if (pageChanged && Host) {
                Host->MarkOpenPageModified();
                Host->SavePageWithoutAsking();
            }
            // The flag speaks of the page in the editors, which the lines above have just saved.
            // It has to be cleared because a page done in its stored text leaves the editors
            // alone, and the next turn would otherwise save the old page again.
            pageChanged = false;
            // Another page is searched in its stored text: only a page whose replacement needs
            // the editors is loaded into them.
            if (node == start || !ReplaceInStoredPage(tree, node, flags)) {
                if (Host)
                    Host->TrimWorkingSet();
                MoveTo(tree, node, false);
                // A page the walk opened holds nothing of the author's yet.
                if (node != start && Host)
                    Host->ForgetOpenPageChanges();
                // The page is taken from its start and downward even when the run goes up, so that
                // all of it is covered. The direction only sets the order of the pages.
                ToStart(NonscrollEditor.data());
                ToStart(ScrollEditor.data());
                // The starting page again, from its top: what the first pass put in stays.
                pageChanged = ReplaceInOpenPage(rvseoDown | flags, node == start);
                if (SearchCancelled)
                    return;
            }
            if (node == EndNode(tree, down))
                break;
            node = Step(tree, node, down);
        }
        // The loop saves a changed page at the top of the following turn, so the last page, which
        // has none, is saved here.
        if (pageChanged && Host) {
            Host->MarkOpenPageModified();
            Host->SavePageWithoutAsking();
        }
        // Called here and not left to the destructor, so that the stored pages are committed
        // before the starting page is loaded again below.
        writes.End();
        // Edits the author made in the open page before the run are saved (or asked about) as
        // when a walk leaves the page, before it is loaded again.
        if (Host && start)
            Host->SaveAll();
        SummaryMessage();
        if (start)
            MoveTo(tree, start, true);
        ProcessMessages();
        if (Host)
            Host->EndWalk();
        hide();
    } catch (...) {
        // The page reached so far stays open.
    }
}

// ---------------- replacing inside HTML Help control objects ----------------

int TfrmFind::ProcessControlsOf(RVEditorBase &scope, bool &changed)
{
    // Works on one level of the document: the items of this editor, and for a table each cell by
    // calling itself with the cell's editor. The result counts changed lines and not single
    // matches, so a line with two of them adds 1.
    int count = 0;
    try {
        const QString find = fldFindTag->text(), with = fldReplaceTag->text();
        // Counted per call, so the limit below applies to each level by itself and every table
        // cell starts again at zero.
        int controls = 0;
        std::vector<int> relaid; // laid out again once the level is done
        // The items are read once per level; the controls themselves are the editor's.
        const RVDocument doc = scope.GetDocument();
        const int items = doc.ItemCount();
        for (int i = 0; i < items; ++i) {
            ProcessMessages();
            if (doc.GetItem(i).StyleNo == rvsTable) {
                const RVTable *table = doc.GetItem(i).Table.get();
                for (int r = 0; table && r < table->RowCount(); ++r)
                    for (int c = 0; c < table->ColCount(); ++c)
                        if (table->Cell(r, c))
                            if (RVEditorBase *cell = scope.CellEditor(i, r, c))
                                count += ProcessControlsOf(*cell, changed);
                continue;
            }
            RVControl *control = scope.GetItemControl(i);
            if (!control)
                continue;
            LogMessage(QStringLiteral("Component: ") + control->ClassName());
            if (++controls > 3000) {
                LogMessage(QStringLiteral("iLoopCheck in ProcessAllControls exceeded"));
                SiMain().LogWarning(QStringLiteral("iLoopCheck in ProcessAllControls exceeded"));
                break;
            }
            if (control->ClassName() != QLatin1String("TzelButtonPanel"))
                continue;
            QStringList lines = control->Property(QStringLiteral("Lines")).toStringList();
            bool any = false;
            for (QString &line : lines) {
                if (!line.contains(find, Qt::CaseSensitive))
                    continue;
                line.replace(find, with, Qt::CaseInsensitive);
                ++count;
                any = true;
            }
            if (any) {
                // The list read from the property is a copy, so the changed lines have to be
                // written back. A panel without a match is neither written nor laid out again.
                control->SetProperty(QStringLiteral("Lines"), lines);
                relaid.push_back(i);
                changed = true;
                if (Host)
                    Host->MarkOpenPageModified();
            }
        }
        // One layout for the level: a layout per control reads every item again each time.
        if (relaid.size() == 1)
            scope.ControlChanged(relaid.front());
        else if (!relaid.empty())
            scope.Editor().Format();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("ProcessAllControls exception: ") + What(e));
        LogMessage(QStringLiteral("* ProcessAllControls Exception: ") + What(e));
        QApplication::restoreOverrideCursor();
    }
    return count;
}

// Covers the main editor only. An empty search text is turned away because every line contains the
// empty string and would count as a match.
void TfrmFind::ProcessAllControls()
{
    RichViewEdit *editor = ScrollEditor.data();
    if (!editor || editor->isReadOnly() || fldFindTag->text().isEmpty())
        return;
    bool changed = false;
    ReplaceCount += ProcessControlsOf(*editor, changed);
}

// Follows the course of Replace All, but loads each page it visits, since the controls are reached
// through an editor and there is no path over the stored text. The open page is done and saved
// first, then the walk goes on from its neighbour and returns to the starting page at the end.
void TfrmFind::btnFindNextTagClick()
{
    try {
        SearchCancelled = false;
        ReplaceCount = 0;
        ProcessAllControls();
        if (Host)
            Host->SaveAll();
        if (xbxJustCurrentTopicTag->isChecked()) {
            SummaryMessage();
            if (ReplaceCount != 0 && Host)
                Host->SaveAll();
            hide();
            return;
        }
        VirtualTree *tree = SearchTree;
        const bool down = !rbtnUpTag->isChecked();
        VirtualNode *start = tree ? tree->FocusedNode() : nullptr;
        VirtualNode *node = start ? tree->GetNext(start) : nullptr;
        while (node) {
            ProcessMessages();
            if (SearchCancelled)
                return;
            if (Host)
                Host->TrimWorkingSet();
            MoveTo(tree, node, false);
            // Has to stand between loading the page and replacing in it: after ProcessAllControls
            // it would also drop the mark that a replacement has set.
            if (Host)
                Host->ForgetOpenPageChanges();
            ProcessAllControls();
            // Save All stores the page only when the replacement marked it modified.
            if (Host)
                Host->SaveAll();
            if (node == EndNode(tree, down))
                break;
            node = Step(tree, node, down);
        }
        SummaryMessage();
        if (Host)
            Host->SaveAll();
        if (start)
            MoveTo(tree, start, true);
        ProcessMessages();
        if (Host)
            Host->EndWalk();
        hide();
    } catch (const std::exception &e) {
        LogErrorLine(QStringLiteral("TfrmFind.btnFindNextTagClick"), What(e));
        if (auto *app = TApplication::Instance())
            app->HandleException(this, e);
    }
}

} // namespace qv

// ---------------- replacing in a stored page ----------------

namespace qv {

namespace {

// Swaps one character for one, so the length and all positions stay the same. The position
// arithmetic in ReplaceInStoredText depends on that.
QString WithSpacesForNbsp(QString text)
{
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text;
}

// The editor's find within one paragraph (Qt's block search): the paragraph's text with
// no-break spaces read as spaces; a whole-word miss goes on one character past its end.
int FindInParagraph(const QString &text, const QString &find, int offset, bool matchCase, bool wholeWord)
{
    // A whole word has no letter or digit next to it, and the paragraph's ends count as borders.
    // Looking for "cat" in "concat cat", the hit at 3 follows an "n", so the search goes on at 7,
    // where the second hit has a space before it and the end behind it. In "concat" alone, 7 lies
    // past the end and the result is -1.
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    while (offset >= 0 && offset <= text.size()) {
        const int idx = int(text.indexOf(find, offset, cs));
        if (idx < 0)
            return -1;
        if (wholeWord) {
            const int end = idx + int(find.size());
            if ((idx != 0 && text.at(idx - 1).isLetterOrNumber()) || (end != text.size() && text.at(end).isLetterOrNumber())) {
                offset = end + 1;
                continue;
            }
        }
        return idx;
    }
    return -1;
}

// One paragraph as the editor's block holds it: the items' texts, a line break inside the
// paragraph as a line separator, and where each item's text starts.
struct TStoredParagraph {
    QString Text;
    // The two lists run in parallel: an item's index in the document and the position in Text
    // where it begins. For "ab" and, after a line break, "cd", the separator takes position 2 and
    // the starts are 0 and 3.
    std::vector<int> Items, Starts;
};

TStoredParagraph ParagraphOf(const RVDocument &doc, int first, int end)
{
    TStoredParagraph p;
    // Takes the items from first up to but not including end. A line break on the first item adds
    // no separator, since nothing of the paragraph stands before it.
    for (int k = first; k < end; ++k) {
        const RVItem &item = doc.GetItem(k);
        if (k != first && item.LineBreak)
            p.Text += QChar::LineSeparator;
        p.Items.push_back(k);
        // Noted after the separator was added, so a start points at the item's own text.
        p.Starts.push_back(int(p.Text.size()));
        p.Text += WithSpacesForNbsp(item.Text);
    }
    return p;
}

} // namespace

// A quick filter: true means that a closer look is worthwhile, not that there is a match, since
// whole words are not considered. Each item is tested alone. A text spread over two items is not
// reported, which agrees with ReplaceInStoredText passing over such matches. Table cells are
// searched to any depth.
bool StoredTextMayMatch(const RVDocument &doc, const QString &find, bool matchCase)
{
    if (find.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (const RVItem &item : doc.Items()) {
        if (item.IsText()) {
            // The length is compared first, which spares copying an item too short to hold the
            // text.
            if (item.Text.size() >= find.size() && WithSpacesForNbsp(item.Text).contains(find, cs))
                return true;
        } else if (item.StyleNo == rvsTable && item.Table) {
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (const RVTableCell *cell = item.Table->Cell(r, c))
                        if (StoredTextMayMatch(cell->Doc, find, matchCase))
                            return true;
        }
    }
    return false;
}

// Tells whether the replacement can be made without an editor. The document has to consist of text
// items alone, each with a valid style that carries no protection, so a single table or control
// sends the page to the editors. A document without items passes.
bool StoredTextReplaceable(const RVDocument &doc)
{
    const RVStyle &sheet = doc.Style();
    const int count = doc.ItemCount();
    for (int i = 0; i < count; ++i) {
        const RVItem &item = doc.GetItem(i);
        if (!item.IsText() || !sheet.TextStyles.IsValid(item.StyleNo) || sheet.TextStyles[item.StyleNo].Protection != 0)
            return false;
        // The replacement splits the items into paragraphs at their ParaStart marks, so the first
        // item has to carry one.
        if (i == 0 && !item.ParaStart)
            return false;
        // An empty run stands in the editor only for an empty paragraph.
        if (item.Text.isEmpty() && (!item.ParaStart || (i + 1 < count && !doc.GetItem(i + 1).ParaStart)))
            return false;
    }
    return true;
}

// Replaces from top to bottom and returns the count. When Followed comes back false, the result
// would differ from the editor's. The document may be partly changed by then, so the caller has to
// drop it and use the editors.
TStoredReplace ReplaceInStoredText(RVDocument &doc, const QString &find, const QString &with, int options)
{
    TStoredReplace result;
    if (find.isEmpty())
        return result;
    // A replacement of several lines makes paragraphs of its own in the editor.
    if (with.contains(QLatin1Char('\n')) || with.contains(QLatin1Char('\r'))) {
        // Such a text can be accepted only where there is nothing to replace; otherwise the page
        // goes to the editors, with the document still untouched.
        result.Followed = !StoredTextMayMatch(doc, find, options & rvseoMatchCase);
        return result;
    }
    const bool matchCase = options & rvseoMatchCase, wholeWord = options & rvseoWholeWord;
    // The paragraph's working text holds spaces in place of no-break spaces, so the replacement
    // enters it in the same form. The item itself gets the replacement as it was typed.
    const QString typed = WithSpacesForNbsp(with);
    const int count = doc.ItemCount();
    for (int first = 0; first < count;) {
        // A paragraph runs up to the next item marked as a paragraph start, or to the end of the
        // document.
        int end = first + 1;
        while (end < count && !doc.GetItem(end).ParaStart)
            ++end;
        TStoredParagraph p = ParagraphOf(doc, first, end);
        int offset = 0;
        for (;;) {
            const int a = FindInParagraph(p.Text, find, offset, matchCase, wholeWord);
            if (a < 0)
                break;
            const int b = a + int(find.size());
            // The item whose text holds the match's first character.
            size_t s = 0;
            // Moves to the last item that starts at or before the match. With starts 0, 3 and 8
            // and a match at 5, it stops at the second item, because 8 lies beyond 5.
            while (s + 1 < p.Starts.size() && p.Starts[s + 1] <= a)
                ++s;
            RVItem &item = doc.GetItem(p.Items[s]);
            // In that example the match begins 2 characters into its item. If the item has 5
            // characters, a search text of 3 just fits, and one of 4 runs over into the next item.
            // A match that begins on a separator gets an offset equal to the item's length and so
            // never fits.
            const int off = a - p.Starts[s], n = int(item.Text.size());
            if (off < 0 || off + int(find.size()) > n) {
                // Across items, or on a line break: the editor's search goes on after its start.
                offset = a + 1;
                continue;
            }
            if (off == 0) {
                // Typed where the item starts, the text could join the item before it (the
                // editor types in the style of the character before the caret) or, for a
                // whole item, make one of its own.
                const bool wholeItem = off + int(find.size()) == n, startsLine = s > 0 && item.LineBreak;
                const bool joinsBefore = s > 0 && !with.isEmpty() && doc.GetItem(p.Items[s - 1]).StyleNo == item.StyleNo;
                if (wholeItem || startsLine || joinsBefore) {
                    result.Followed = false;
                    return result;
                }
            }
            // The item's text, the paragraph's text and the later starts have to change together,
            // or the next match would be cut out of the wrong place. Replacing "cat" by "horse"
            // moves a later start from 8 to 10.
            item.Text = item.Text.left(off) + with + item.Text.mid(off + int(find.size()));
            p.Text.replace(a, b - a, typed);
            for (size_t t = s + 1; t < p.Starts.size(); ++t)
                p.Starts[t] += int(with.size()) - int(find.size());
            ++result.Count;
            // Goes on behind the text just put in, so a replacement that contains the search text
            // is not matched again: after "cat" at 4 became "cats", the search resumes at 8.
            offset = a + int(with.size());
        }
        first = end;
    }
    return result;
}

} // namespace qv
