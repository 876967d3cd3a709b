/*
 * Builds the program settings dialog in code and holds the helpers its fields and the program
 * start rely on. The constructor makes the header strip and six empty pages, and the Build methods
 * then fill each page and store its widgets in public members. FormShow runs later, on the first
 * show event. A background colour takes one path: a setter or the colour dialog selects an item in
 * a list, the list's change signal repaints the sample panel, and the getters read the number back
 * from the item's data. The language functions share one item order, so an index means the same
 * language in each of them.
 */
#include "mainwindow/qv_Settings.h"

#include "common/qv_ColorBox.h"
#include "common/qv_generic.h"
#include "data/qv_dm.h"
#include "mainwindow/qv_Main.h"
#include "mainwindow/qv_NewProject.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileDialogs.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/Exception.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

namespace qv {

namespace {

// Gives a folder name a trailing separator so that a file name can be appended directly. An empty
// name stays empty; with a slash added it would point at the root folder. A name ending in a
// backslash counts as finished too.
QString WithSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

// The standard colours offered in the two colour lists.
const struct {
    const char *name;
    // Stored as 0x00BBGGRR, so red is the lowest byte: Maroon is 0x000080. Light Blue, 16750950,
    // is 0xFF9966, which means blue 0xFF, green 0x99 and red 0x66.
    unsigned color;
} kColors[] = {{"White", 0xFFFFFF}, {"Black", 0x000000}, {"Maroon", 0x000080}, {"Green", 0x008000},
               {"Olive", 0x008080}, {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},
               {"Gray", 0x808080},  {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},
               {"Yellow", 0x00FFFF}, {"Blue", 0xFF0000},  {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},
               {"Light Blue", 16750950}, {"Cream", 0xF0FBFF}};

// Converts the stored colour first, because QColor would read a plain number with red in the high
// byte and so swap red and blue.
QIcon Swatch(unsigned color)
{
    QPixmap pm(16, 12);
    pm.fill(TColorToQColor(color));
    return QIcon(pm);
}

// Each item carries its colour number as item data. SelectColor searches by that number and the
// dialog's getters return it, so the visible text can change without affecting the stored value.
void FillColors(QComboBox *c)
{
    for (const auto &k : kColors)
        c->addItem(Swatch(k.color), ColorNameText(QLatin1String(k.name)), k.color);
}

// Selects the item with this colour, adding one when the list has none. Added items stay in the
// list, so choosing the same custom colour again finds the first one instead of making a
// duplicate.
void SelectColor(QComboBox *c, unsigned color)
{
    int at = c->findData(color);
    if (at < 0) {
        // The caption of a custom colour is its stored number padded to six digits: 0x00A0B1 shows
        // as "#00A0B1".
        c->addItem(Swatch(color), QStringLiteral("#%1").arg(color, 6, 16, QLatin1Char('0')).toUpper(), color);
        // addItem appends, so the new item is the last one.
        at = c->count() - 1;
    }
    // Emits currentIndexChanged when the index really changes, and that signal repaints the sample
    // panel.
    c->setCurrentIndex(at);
}

} // namespace

// ---- number fields, the language list, moved settings ------------------------------------

TNumberEdit::TNumberEdit(qint64 minimum, qint64 maximum, QWidget *parent) : QLineEdit(parent), Minimum(minimum), Maximum(maximum)
{
    // Limits typing to digits, at most ten, and allows an empty field; a minus sign cannot be
    // typed. Ten digits can exceed 32 bits (9999999999 is above 4294967295), which is why the
    // values are qint64. The range itself is not checked while typing but in Value().
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), this));
    setMaximumWidth(110);
}

// Clamps on reading and leaves the visible text alone. With a minimum of 1, both an empty field
// and "0" give 1, and a number above Maximum gives Maximum.
qint64 TNumberEdit::Value() const
{
    bool ok = false;
    const qint64 v = text().trimmed().toLongLong(&ok);
    return ok ? qBound(Minimum, v, Maximum) : Minimum;
}

// Clamps before showing, so the field starts with a number that Value() returns unchanged.
void TNumberEdit::SetValue(qint64 value) { setText(QString::number(qBound(Minimum, value, Maximum))); }

// The position in this list is the language index used by the own-name list and by the switch in
// SettingsLanguageKey. Inserting or moving a name means changing all three together. The list is
// static, so the returned reference stays valid.
const QStringList &SettingsLanguageNames()
{
    static const QStringList names = {QStringLiteral("English"),   QStringLiteral("German"),
                                      QStringLiteral("French"),    QStringLiteral("Italian"),
                                      QStringLiteral("Hungarian"), QStringLiteral("ChineseTraditional"),
                                      QStringLiteral("ChineseSimplified"), QStringLiteral("Polish"),
                                      QStringLiteral("Japanese")};
    return names;
}

// These are the captions of the language list, nine in the same order as SettingsLanguageNames().
// The non-ASCII letters are written as escapes, so they do not depend on the encoding of the
// source file.
QStringList SettingsLanguageOwnNames()
{
    return {QStringLiteral("English"),         QStringLiteral("Deutsch"), QStringLiteral("Fran\u00e7ais"),
            QStringLiteral("Italiano"),        QStringLiteral("Magyar"),  QStringLiteral("\u4e2d\u6587\uff08\u7e41\u9ad4\uff09"),
            QStringLiteral("\u4e2d\u6587\uff08\u7b80\u4f53\uff09"), QStringLiteral("Polski"), QStringLiteral("\u65e5\u672c\u8a9e")};
}

// Picks the regional variant of the language that fits the keyboard layout, and a base variant
// when the layout matches none. For example, index 1 with "0c07" gives "IDS_LANG_0c07", while
// index 1 with "0409" or an empty string gives "IDS_LANG_0407".
QString SettingsLanguageKey(int index, const QString &layoutDigits)
{
    // The comparisons below use upper-case digits, so the layout may come in either case.
    const QString k = layoutDigits.toUpper();
    auto any = [&k](std::initializer_list<const char *> list) {
        for (const char *v : list)
            if (k == QLatin1String(v))
                return true;
        return false;
    };
    QString id;
    switch (index) {
    case 0: {
        // Each of these layouts selects the variant with its own number; another layout keeps the
        // 0409 set below, unless the next test applies.
        static const char *const own[] = {"0809", "0C09", "1409", "1809", "1C09", "2009", "2409", "2809", "2C09", "3009", "3409"};
        id = QStringLiteral("0409");
        for (const char *v : own)
            if (k == QLatin1String(v))
                id = QLatin1String(v);
        // Two layouts share one variant here: "0C0C" selects 1009 for this language, just as
        // "1009" selects 0C0C in case 2.
        if (any({"1009", "0C0C"}))
            id = QStringLiteral("1009");
        break;
    }
    case 1:
        // The layouts 100C, 0807 and 0810 form one group, tested in cases 1, 2 and 3. Each
        // language answers with its own member of the group: with "0810", index 1 gives 0807,
        // index 2 gives 100C and index 3 gives 0810. The pair 1007 and 140C works the same way
        // between cases 1 and 2.
        id = any({"100C", "0807", "0810"}) ? QStringLiteral("0807")
             : k == u"0C07"                ? QStringLiteral("0C07")
             : any({"1007", "140C"})       ? QStringLiteral("1007")
             : k == u"1407"                ? QStringLiteral("1407")
                                           : QStringLiteral("0407");
        break;
    case 2:
        id = k == u"080C"                  ? QStringLiteral("080C")
             : any({"0C0C", "1009"})       ? QStringLiteral("0C0C")
             : any({"100C", "0807", "0810"}) ? QStringLiteral("100C")
             : any({"140C", "1007"})       ? QStringLiteral("140C")
             : k == u"180C"                ? QStringLiteral("180C")
                                           : QStringLiteral("040C");
        break;
    case 3: id = any({"100C", "0807", "0810"}) ? QStringLiteral("0810") : QStringLiteral("0410"); break;
    case 4: id = QStringLiteral("040E"); break;
    case 5: id = k == u"0C04" ? QStringLiteral("0C04") : QStringLiteral("0404"); break;
    case 6: id = k == u"1004" ? QStringLiteral("1004") : QStringLiteral("0804"); break;
    case 7: id = QStringLiteral("0415"); break;
    // Takes index 8, the last language, and also any index outside the list, such as the -1 of an
    // empty selection.
    default: id = QStringLiteral("0411"); break;
    }
    // The keys write the hexadecimal letters in lower case ("IDS_LANG_0c07").
    return QStringLiteral("IDS_LANG_") + id.toLower();
}

// Follows the setting one step only: the file in the named folder is not read for a further move,
// so two folders naming each other cannot cause a loop. The file name is appended directly, so
// defaultFolder must end with a separator.
QString FollowMovedSettingsFolder(const QString &defaultFolder)
{
    const QString named = ReadIniString(defaultFolder + QStringLiteral("HelpSettings.ini"), QStringLiteral("Preferences"),
                                        QStringLiteral("DefaultProjectsAndSettingsFolder"), {}).trimmed();
    // A missing or blank setting means the folder was not moved.
    if (named.isEmpty())
        return defaultFolder;
    const QString folder = WithSlash(named);
    // Comparing cleaned paths recognises the default folder in another spelling, such as one with
    // "/./" in it. The named folder counts only if it already holds a settings file; otherwise the
    // default stays in use, for example when the folder has since been deleted.
    if (QDir::cleanPath(folder) == QDir::cleanPath(defaultFolder) || !QFileInfo::exists(folder + QStringLiteral("HelpSettings.ini")))
        return defaultFolder;
    return folder;
}

// ---- the dialog ---------------------------------------------------------------------------------

TfrmSettings::TfrmSettings(TfrmMain &main, QWidget *owner) : QDialog(owner ? owner : &main), Main(main)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Changes the family and keeps the size. An empty name keeps the inherited font.
    if (!Main.ScreenFontName.isEmpty())
        setFont(QFont(Main.ScreenFontName, font().pointSize()));
    auto *lay = new QVBoxLayout(this);
    // The strip has no layout of its own, so its two labels are placed by fixed coordinates and
    // its height must be fixed to leave room for them.
    auto *head = new QWidget(this);
    head->setFixedHeight(34);
    head->setStyleSheet(QStringLiteral("background: #ffffff;"));
    // The two labels make a shadowed title: this silver one lies one pixel lower and further
    // right. It has to be created first, because later siblings are drawn on top.
    labTopBack = new QLabel(head);
    labTopBack->setObjectName(QStringLiteral("labTopBack"));
    labTopBack->setGeometry(11, 5, 500, 26);
    labTopBack->setStyleSheet(QStringLiteral("color: silver; font-size: 15pt;"));
    labTopFront = new QLabel(head);
    labTopFront->setObjectName(QStringLiteral("labTopFront"));
    labTopFront->setGeometry(10, 4, 500, 26);
    // The transparent background is needed because the strip's white style also reaches its child
    // labels; a white front label would cover the shadow.
    labTopFront->setStyleSheet(QStringLiteral("color: rgb(0,51,153); font-size: 15pt; background: transparent;"));
    lay->addWidget(head);
    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    lay->addWidget(pc, 1);
    // Creates a page, stores it in the given member and appends it under its object name as first
    // caption. The order of the calls sets the tab indexes, so tsBackgroundColors is 2.
    auto tab = [this](QWidget *&w, const char *name) {
        w = new QWidget;
        w->setObjectName(QLatin1String(name));
        pc->addTab(w, QLatin1String(name));
    };
    tab(tsGeneral, "tsGeneral");
    tab(tsHtml, "tsHtml");
    tab(tsBackgroundColors, "tsBackgroundColors");
    tab(tsTr, "tsTr");
    tab(tsPaths, "tsPaths");
    tab(tsCS, "tsCS");
    // The Build methods attach their layouts to the pages made above and must run after them.
    BuildGeneral();
    BuildHtml();
    BuildColors();
    BuildTr();
    BuildPaths();
    BuildCS();

    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setFixedWidth(28);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    // The OK button only calls its handler and does not close the dialog by itself, whereas Cancel
    // ends it at once with mrCancel.
    connect(btnOK, &QPushButton::clicked, this, &TfrmSettings::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, &TfrmSettings::btnHelpClick);
    // The layout keeps the window as large as its captions need in every language; a minimum
    // set here would take that over.
    resize(780, 660);
    // Called last, when all the widgets exist.
    FormCreate();
}

namespace {
// This helper and the next ones set an object name but, except for the folder button's dots, no
// text. A widget added through them stays blank until a caption is assigned elsewhere.
QCheckBox *Box(QWidget *parent, QLayout *lay, const char *name)
{
    auto *b = new QCheckBox(parent);
    b->setObjectName(QLatin1String(name));
    lay->addWidget(b);
    return b;
}
QLabel *SettingsLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}
QGroupBox *Group(QWidget *parent, const char *name)
{
    auto *g = new QGroupBox(parent);
    g->setObjectName(QLatin1String(name));
    return g;
}
QToolButton *FolderButton(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    return b;
}
QLineEdit *Edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}
} // namespace

// Fills two columns of equal width: the switches on the left, the number groups and the language
// list on the right.
void TfrmSettings::BuildGeneral()
{
    auto *cols = new QHBoxLayout(tsGeneral);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);

    grpMisc = Group(tsGeneral, "grpMisc");
    auto *ml = new QVBoxLayout(grpMisc);
    xbxAutoSortIndex = Box(grpMisc, ml, "xbxAutoSortIndex");
    xbxR2L = Box(grpMisc, ml, "xbxR2L");
    xbxHtmlDirection = Box(grpMisc, ml, "xbxHtmlDirection");
    xbxHPJAsUnicode = Box(grpMisc, ml, "xbxHPJAsUnicode");
    xbxAddTitleToPopupHelpText = Box(grpMisc, ml, "xbxAddTitleToPopupHelpText");
    xbxShowStatusImages = Box(grpMisc, ml, "xbxShowStatusImages");
    xbxShowWinHelpOptionsUnderVista = Box(grpMisc, ml, "xbxShowWinHelpOptionsUnderVista");
    xbxLiveSpelling = Box(grpMisc, ml, "xbxLiveSpelling");
    xbxEditorIsUnicodeOnly = Box(grpMisc, ml, "xbxEditorIsUnicodeOnly");
    xbxUseAdvancedUnicodeKeyboardEditing = Box(grpMisc, ml, "xbxUseAdvancedUnicodeKeyboardEditing");
    xbxShowTasks = Box(grpMisc, ml, "xbxShowTasks");
    xbxSaveDiagnosticLogs = Box(grpMisc, ml, "xbxSaveDiagnosticLogs");
    xbxWhenEditingContextStringsSelectAllText = Box(grpMisc, ml, "xbxWhenEditingContextStringsSelectAllText");
    xbxOpenTheLastProject = Box(grpMisc, ml, "xbxOpenTheLastProject");
    ml->addStretch(1);
    left->addWidget(grpMisc);

    grpLastUsed = Group(tsGeneral, "grpLastUsed");
    auto *ll = new QFormLayout(grpLastUsed);
    // The lower limit of 1 also applies to an emptied field, so none of these three fields can
    // return 0. For the increment this rules out a step that goes nowhere.
    fldLastTopicID = new TNumberEdit(1, kMaxHelpID, grpLastUsed);
    fldLastTopicID->setObjectName(QStringLiteral("fldLastTopicID"));
    fldLastPopupID = new TNumberEdit(1, kMaxHelpID, grpLastUsed);
    fldLastPopupID->setObjectName(QStringLiteral("fldLastPopupID"));
    fldIncrementHelpIDsBy = new TNumberEdit(1, kMaxHelpID, grpLastUsed);
    fldIncrementHelpIDsBy->setObjectName(QStringLiteral("fldIncrementHelpIDsBy"));
    labLastUsedTopicID = SettingsLabel(grpLastUsed, "labLastUsedTopicID");
    labLastUsedPopupID = SettingsLabel(grpLastUsed, "labLastUsedPopupID");
    labIncrementHelpIDsBy = SettingsLabel(grpLastUsed, "labIncrementHelpIDsBy");
    ll->addRow(labLastUsedTopicID, fldLastTopicID);
    ll->addRow(labLastUsedPopupID, fldLastPopupID);
    ll->addRow(labIncrementHelpIDsBy, fldIncrementHelpIDsBy);
    right->addWidget(grpLastUsed);

    grpSaveRP = Group(tsGeneral, "grpSaveRP");
    auto *rl = new QFormLayout(grpSaveRP);
    fldRestorePoints = new QSpinBox(grpSaveRP);
    fldRestorePoints->setObjectName(QStringLiteral("fldRestorePoints"));
    // The range must be set before a value: a spin box starts with a maximum of 99 and would cut a
    // larger number down to that.
    fldRestorePoints->setRange(0, 999);
    labMaxSave = SettingsLabel(grpSaveRP, "labMaxSave");
    rl->addRow(labMaxSave, fldRestorePoints);
    xbxAutoSave = new QCheckBox(grpSaveRP);
    xbxAutoSave->setObjectName(QStringLiteral("xbxAutoSave"));
    rl->addRow(xbxAutoSave);
    right->addWidget(grpSaveRP);

    grpContentsInformationWindow = Group(tsGeneral, "grpContentsInformationWindow");
    auto *cl = new QFormLayout(grpContentsInformationWindow);
    xbxSnapshotPanel = new QCheckBox(grpContentsInformationWindow);
    xbxSnapshotPanel->setObjectName(QStringLiteral("xbxSnapshotPanel"));
    cl->addRow(xbxSnapshotPanel);
    fldCloseSnapshotPanelAfter = new QSpinBox(grpContentsInformationWindow);
    fldCloseSnapshotPanelAfter->setObjectName(QStringLiteral("fldCloseSnapshotPanelAfter"));
    fldCloseSnapshotPanelAfter->setRange(0, 999);
    labCloseAfterSeconds = SettingsLabel(grpContentsInformationWindow, "labCloseAfterSeconds");
    cl->addRow(labCloseAfterSeconds, fldCloseSnapshotPanelAfter);
    // Hidden, yet fully built, so code that reads or fills its two fields still finds valid
    // widgets. An explicit hide also outlasts the showing of the page.
    grpContentsInformationWindow->hide();
    right->addWidget(grpContentsInformationWindow);

    grpWait = Group(tsGeneral, "grpWait");
    auto *wl = new QFormLayout(grpWait);
    fldDelayWriteFor = new QSpinBox(grpWait);
    fldDelayWriteFor->setObjectName(QStringLiteral("fldDelayWriteFor"));
    fldDelayWriteFor->setRange(0, 10);
    labSecondsToWait = SettingsLabel(grpWait, "labSecondsToWait");
    wl->addRow(labSecondsToWait, fldDelayWriteFor);
    right->addWidget(grpWait);

    grpGUILanguage = Group(tsGeneral, "grpGUILanguage");
    auto *gl = new QVBoxLayout(grpGUILanguage);
    fldGUILanguage = new QComboBox(grpGUILanguage);
    fldGUILanguage->setObjectName(QStringLiteral("fldGUILanguage"));
    // The items carry no data; the index alone identifies the language, so the list must not be
    // sorted.
    for (const QString &name : SettingsLanguageOwnNames())
        fldGUILanguage->addItem(name);
    gl->addWidget(fldGUILanguage);
    right->addWidget(grpGUILanguage);
    right->addStretch(1);
    // The activated signal fires for a choice made by the user, not for setCurrentIndex, so
    // preselecting a language from code does not run the handler.
    connect(fldGUILanguage, &QComboBox::activated, this, &TfrmSettings::fldGUILanguageSelect);
}

void TfrmSettings::BuildHtml()
{
    auto *lay = new QVBoxLayout(tsHtml);
    auto *row = new QHBoxLayout;
    labDefault = SettingsLabel(tsHtml, "labDefault");
    fldDefaultExt = Edit(tsHtml, "fldDefaultExt");
    fldDefaultExt->setMaximumWidth(90);
    row->addWidget(labDefault);
    row->addWidget(fldDefaultExt);
    row->addStretch(1);
    lay->addLayout(row);
    grpBackImage = Group(tsHtml, "grpBackImage");
    auto *bl = new QHBoxLayout(grpBackImage);
    fldBackImage = Edit(grpBackImage, "fldBackImage");
    btnBackImage = FolderButton(grpBackImage, "btnBackImage");
    bl->addWidget(fldBackImage);
    bl->addWidget(btnBackImage);
    lay->addWidget(grpBackImage);
    xbxSaveListsAsText = Box(tsHtml, lay, "xbxSaveListsAsText");
    xbxForceWebFramework = Box(tsHtml, lay, "xbxForceWebFramework");
    xbxDiactric = Box(tsHtml, lay, "xbxDiactric");
    xbxResizeImages = Box(tsHtml, lay, "xbxResizeImages");
    labNote = SettingsLabel(tsHtml, "labNote");
    labNote->setWordWrap(true);
    lay->addWidget(labNote);
    lay->addStretch(1);
    connect(btnBackImage, &QToolButton::clicked, this, &TfrmSettings::fldBackImageButtonClick);
}

void TfrmSettings::BuildColors()
{
    auto *lay = new QGridLayout(tsBackgroundColors);
    // Lays out one region in three grid rows starting at `row`: the label, then the list with its
    // button, then the sample panel. The two calls below take rows 0 to 2 and 3 to 5; a further
    // region would start at row 6, where the stretch is now.
    auto region = [&](int row, QLabel *&lab, const char *labName, QComboBox *&cob, const char *cobName, QWidget *&pnl,
                      const char *pnlName, QPushButton *&btn, const char *btnName) {
        lab = SettingsLabel(tsBackgroundColors, labName);
        cob = new QComboBox(tsBackgroundColors);
        cob->setObjectName(QLatin1String(cobName));
        FillColors(cob);
        auto *frame = new QFrame(tsBackgroundColors);
        frame->setFrameShape(QFrame::Box);
        // The member is a plain QWidget, so the frame shape has to be set through the local
        // pointer first.
        pnl = frame;
        pnl->setObjectName(QLatin1String(pnlName));
        pnl->setMinimumSize(220, 70);
        pnl->setAutoFillBackground(true);
        btn = new QPushButton(tsBackgroundColors);
        btn->setObjectName(QLatin1String(btnName));
        lay->addWidget(lab, row, 0, 1, 3);
        lay->addWidget(cob, row + 1, 0);
        lay->addWidget(btn, row + 1, 1);
        lay->addWidget(pnl, row + 2, 0, 1, 3);
    };
    region(0, labNon, "labNon", cobNonscroll, "cobNonscroll", pnlNonscroll, "pnlNonscroll", btnChangeNonscrollColor,
           "btnChangeNonscrollColor");
    region(3, labHT, "labHT", cobScroll, "cobScroll", pnlScroll, "pnlScroll", btnChangeScrollColor, "btnChangeScrollColor");
    lay->setRowStretch(6, 1);
    // Column 2 holds nothing but the spanning label and panel. It takes the spare width, which
    // keeps the list and button at the left while the panel grows.
    lay->setColumnStretch(2, 1);
    // Connected only after both lists are filled. Adding the first item to an empty list selects
    // it and emits this signal, which during filling would reach the handler before the region's
    // panel exists.
    connect(cobScroll, &QComboBox::currentIndexChanged, this, &TfrmSettings::cobScrollChange);
    connect(cobNonscroll, &QComboBox::currentIndexChanged, this, &TfrmSettings::cobNonscrollChange);
    connect(btnChangeScrollColor, &QPushButton::clicked, this, &TfrmSettings::btnChangeScrollColorClick);
    connect(btnChangeNonscrollColor, &QPushButton::clicked, this, &TfrmSettings::btnChangeNonscrollColorClick);
}

void TfrmSettings::BuildTr()
{
    auto *lay = new QVBoxLayout(tsTr);
    lay->addSpacing(38);
    grpTrStrings = Group(tsTr, "grpTrStrings");
    auto *fl = new QFormLayout(grpTrStrings);
    labImportFormat = SettingsLabel(grpTrStrings, "labImportFormat");
    fldImportStringsFormat = Edit(grpTrStrings, "fldImportStringsFormat");
    labExport = SettingsLabel(grpTrStrings, "labExport");
    fldExportStringsFormat = Edit(grpTrStrings, "fldExportStringsFormat");
    fl->addRow(labImportFormat, fldImportStringsFormat);
    fl->addRow(labExport, fldExportStringsFormat);
    lay->addWidget(grpTrStrings);
    xbxTrEditorIsUnicodeOnly = Box(tsTr, lay, "xbxTrEditorIsUnicodeOnly");
    lay->addStretch(1);
}

void TfrmSettings::BuildPaths()
{
    auto *lay = new QVBoxLayout(tsPaths);
    grpProjectsFolder = Group(tsPaths, "grpProjectsFolder");
    auto *gl = new QVBoxLayout(grpProjectsFolder);
    // Builds one folder entry, with a wrapping label above a row of field and button, and stores
    // the three widgets in the given members. `click` is the handler for this button, so each
    // entry opens its own chooser.
    auto folder = [&](QWidget *parent, QVBoxLayout *into, QLabel *&lab, const char *labName, QLineEdit *&fld,
                      const char *fldName, QToolButton *&btn, const char *btnName, void (TfrmSettings::*click)()) {
        lab = SettingsLabel(parent, labName);
        lab->setWordWrap(true);
        fld = Edit(parent, fldName);
        btn = FolderButton(parent, btnName);
        into->addWidget(lab);
        auto *row = new QHBoxLayout;
        row->addWidget(fld);
        row->addWidget(btn);
        into->addLayout(row);
        connect(btn, &QToolButton::clicked, this, click);
    };
    folder(grpProjectsFolder, gl, labProjectsFolder, "labProjectsFolder", fldProjects, "fldProjects", btnProjects,
           "btnProjects", &TfrmSettings::fldProjectsButtonClick);
    folder(grpProjectsFolder, gl, labTemplates, "labTemplates", fldTemplates, "fldTemplates", btnTemplates, "btnTemplates",
           &TfrmSettings::fldTemplatesButtonClick);
    folder(grpProjectsFolder, gl, labThemes, "labThemes", fldThemes, "fldThemes", btnThemes, "btnThemes",
           &TfrmSettings::fldThemesButtonClick);
    folder(grpProjectsFolder, gl, labStatusImages, "labStatusImages", fldStatusImages, "fldStatusImages", btnStatusImages,
           "btnStatusImages", &TfrmSettings::fldStatusImagesButtonClick);
    folder(grpProjectsFolder, gl, labTemporaryFilesFolder, "labTemporaryFilesFolder", fldTemporaryFilesFolder,
           "fldTemporaryFilesFolder", btnTemporaryFilesFolder, "btnTemporaryFilesFolder",
           &TfrmSettings::fldTemporaryFilesFolderButtonClick);
    lay->addWidget(grpProjectsFolder);
    grpWx = Group(tsPaths, "grpWx");
    auto *wl = new QVBoxLayout(grpWx);
    folder(grpWx, wl, labHelpViewer, "labHelpViewer", fldHelpViewer, "fldHelpViewer", btnHelpViewer, "btnHelpViewer",
           &TfrmSettings::fldHelpViewerButtonClick);
    lay->addWidget(grpWx);
    lay->addStretch(1);
}

void TfrmSettings::BuildCS()
{
    auto *lay = new QVBoxLayout(tsCS);
    grpRulesCS = Group(tsCS, "grpRulesCS");
    auto *rl = new QVBoxLayout(grpRulesCS);
    grpReplaceSpaces = Group(grpRulesCS, "grpReplaceSpaces");
    auto *sl = new QVBoxLayout(grpReplaceSpaces);
    // The radio buttons need grpReplaceSpaces as their common parent: Qt makes siblings exclusive,
    // so ticking one clears the other two.
    auto radio = [&](QRadioButton *&r, const char *name) {
        r = new QRadioButton(grpReplaceSpaces);
        r->setObjectName(QLatin1String(name));
        sl->addWidget(r);
    };
    radio(cbxCSSpacesNothing, "cbxCSSpacesNothing");
    radio(cbxCSSpacesHyphen, "cbxCSSpacesHyphen");
    radio(cbxCSSpacesUnderscore, "cbxCSSpacesUnderscore");
    rl->addWidget(grpReplaceSpaces);
    xbxTreatHyphenAsSpace = Box(grpRulesCS, rl, "xbxTreatHyphenAsSpace");
    xbxCS2Upper = Box(grpRulesCS, rl, "xbxCS2Upper");
    xbxCS2Lower = Box(grpRulesCS, rl, "xbxCS2Lower");
    auto *row = new QHBoxLayout;
    labCSPrefix = SettingsLabel(grpRulesCS, "labCSPrefix");
    fldCSPrefix = Edit(grpRulesCS, "fldCSPrefix");
    fldCSPrefix->setMaximumWidth(160);
    row->addWidget(labCSPrefix);
    row->addWidget(fldCSPrefix);
    row->addStretch(1);
    rl->addLayout(row);
    lay->addWidget(grpRulesCS);
    lay->addStretch(1);
}

void TfrmSettings::FormCreate()
{
    LogMessage(QStringLiteral("Creating Settings screen - profiling load times"));
}

void TfrmSettings::showEvent(QShowEvent *event)
{
    // A dialog gets a show event each time it appears, but FormShow must run for the first one
    // only. The flag is set before the call, so a show event arriving during FormShow does not
    // start it again. FormShow comes before the base class handler.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

// Reads the number from the item's data, not its caption, so listed and custom colours work alike.
unsigned TfrmSettings::ScrollColor() const { return cobScroll->currentData().toUInt(); }
unsigned TfrmSettings::NonscrollColor() const { return cobNonscroll->currentData().toUInt(); }
// The setters do not touch the panels; the list's change signal does that through cobScrollChange
// and cobNonscrollChange.
void TfrmSettings::SetScrollColor(unsigned color) { SelectColor(cobScroll, color); }
void TfrmSettings::SetNonscrollColor(unsigned color) { SelectColor(cobNonscroll, color); }

void TfrmSettings::cobScrollChange() { SetPanelColor(pnlScroll, ScrollColor()); }
void TfrmSettings::cobNonscrollChange() { SetPanelColor(pnlNonscroll, NonscrollColor()); }

namespace {
// The colour dialog through the modal runner; true with the choice.
bool PickColor(QWidget *owner, unsigned &color)
{
    // The dialog opens on the caller's present colour, converted from the stored byte order; the
    // choice is converted back below.
    QColorDialog d(TColorToQColor(color), owner);
    d.setObjectName(QStringLiteral("ChooseColor"));
    // Qt's own dialog is requested, so the window shown is this widget, with its object name, and
    // not one of the operating system.
    d.setOption(QColorDialog::DontUseNativeDialog);
    // On any result but mrOk, `color` keeps its value and the caller skips its setter.
    if (ShowModal(d) != mrOk)
        return false;
    color = QColorToTColor(d.currentColor());
    return true;
}
} // namespace

void TfrmSettings::btnChangeScrollColorClick()
{
    // An exception must not leave a slot and reach Qt's event loop, so it is logged here and the
    // settings dialog stays open with its colour unchanged if the choice failed.
    try {
        unsigned c = ScrollColor();
        if (PickColor(this, c))
            SetScrollColor(c);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnChangeScrollColorClick exception: ") + What(e));
    }
}

void TfrmSettings::btnChangeNonscrollColorClick()
{
    try {
        // Works on a copy, so the list changes only after a confirmed choice. The setter then adds
        // the colour if it is new, selects it and thereby repaints the panel.
        unsigned c = NonscrollColor();
        if (PickColor(this, c))
            SetNonscrollColor(c);
    } catch (const std::exception &e) {
        SiMain().LogError(QStringLiteral("btnChangeNonscrollColorClick exception: ") + What(e));
    }
}

} // namespace qv
