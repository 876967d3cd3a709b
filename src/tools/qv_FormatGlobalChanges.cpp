/*
 * Shows a wizard that collects one change to be made throughout a project or translation, together
 * with its values; the pages themselves are not changed here. LoadSettings fills the controls
 * first, the first show then runs FormShow for captions and lists, and btnNextClick leads from the
 * choice of operation to its page, checks the input and closes with mrOk. Afterwards Operation and
 * the value getters read the answer straight from the controls, so they need the dialog to be
 * still alive. SaveSettings writes the same controls back for the next run.
 */
#include "tools/qv_FormatGlobalChanges.h"

#include "common/KxIni.h"
#include "common/mz_IniFuncs.h"
#include "common/qv_ColorBox.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "data/qv_dm.h"
#include "dialogs/qv_DialogRichText.h"
#include "dialogs/qv_DialogRichTextImages.h"
#include "dialogs/qv_DialogRichTextToolbar.h"
#include "dialogs/qv_HotImage.h"
#include "dialogs/qv_InsertImage.h"
#include "platform/richtext/FontFamilies.h"
#include "platform/database/DataSet.h"
#include "platform/forms/Dialogs.h"
#include "platform/richtext/RVActions.h"
#include "platform/richtext/RVFormatActions.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Paths.h"

#include <QIcon>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr int kHelpContext = 10352;
const QString kPrefs = QStringLiteral("Preferences");

// The routine name is free text and need not be the method's name: cmbFontSelect logs as
// "cmbRvFontsChange" and rvControlAction as "rvScrollControlAction". Keep that in mind when
// tracing a log entry back to its place here.
void LogGlobalChangesFailure(const QString &routine, const std::exception &e)
{
    SiMain().LogError(routine + QStringLiteral(" exception: ") + QString::fromUtf8(e.what()));
}

// A group with a check mark in its title stands for one optional criterion. Qt disables the
// controls inside while it is unchecked, and the value getters then leave that criterion out.
QGroupBox *CheckGroup(QWidget *parent)
{
    auto *g = new QGroupBox(parent);
    g->setCheckable(true);
    g->setChecked(false);
    return g;
}

QToolButton *Toggle(QWidget *parent, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setCheckable(true);
    return b;
}

// A spin box goes from 0 to 99 unless told otherwise, which would rule out negative indents.
// Values set from a style or from the settings are clamped to this range as well: 1200 is shown as
// 1000.
QSpinBox *Spin(QWidget *parent)
{
    auto *s = new QSpinBox(parent);
    s->setRange(-1000, 1000);
    return s;
}

// The list is only a help, since any size may be typed; NoInsert keeps typed text from being added
// to the list. The text can thus be anything, and IsInteger has to check it before it is used.
QComboBox *SizeBox(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    for (const char *s : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        c->addItem(QLatin1String(s));
    return c;
}

// Index and text are both cleared, because a filled box would otherwise present its first font as
// a choice. The checks in btnNextClick and CheckFindText take an empty text to mean that no font
// was chosen.
QComboBox *FontBox(QWidget *parent)
{
    auto *c = new QComboBox(parent);
    FillFontBox(*c);
    c->setCurrentIndex(-1);
    c->setEditText(QString());
    return c;
}

// A row of controls inside a group box.
template <class... W> void BoxRow(QGroupBox *g, W *...w)
{
    // Creating the layout with the group as parent installs it there, and a widget takes only one
    // layout, so a group may pass through here once. The controls appear in the order of the
    // arguments, followed by a stretch that keeps them to the left.
    auto *l = new QHBoxLayout(g);
    (l->addWidget(w), ...);
    l->addStretch();
}

QString Ids(const char *key) { return LoadStrW(QLatin1String(key)); }

// Turns the position in the line spacing box into a percentage: 0, 1, 2 give 100, 150, 200. An
// index of -1 (nothing chosen) counts as single spacing.
int LineSpacingPercent(int index) { return index == 1 ? 150 : index == 2 ? 200 : 100; }
// The way back from percentage to box position. Anything but 150 and 200 becomes 0, so the default
// of 0 that LoadSettings reads for a missing entry also ends up as single spacing.
int LineSpacingIndex(int percent) { return percent == 150 ? 1 : percent == 200 ? 2 : 0; }

// Blanks around the number are accepted, so " 12 " gives 12, while "10.5" and an empty text fail.
// On failure the caller's value is left as it was.
bool IsInteger(const QString &text, int *value = nullptr)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

// Packs the three buttons into one set of bits. With all three up the result is 0, which is still
// a real value: when the group is checked it stands for text that is neither bold, italic nor
// underlined.
int StyleSetOf(const QToolButton *b, const QToolButton *i, const QToolButton *u)
{
    return (b->isChecked() ? fsBold : 0) | (i->isChecked() ? fsItalic : 0) | (u->isChecked() ? fsUnderline : 0);
}

} // namespace

// The enumerator's number is the index into the table, with no range check. A new operation needs
// its name at the same position here, and its button at that position in Operation and
// LoadSettings.
QString GlobalOperationName(TGlobalOperation op)
{
    static const char *const names[] = {"ConvertProjectToUnicode", "ConvertTranslationToUnicode", "ChangeFontTo",
                                        "FindTextStyles", "FindParaStyles", "Add", "Delete", "ReplaceTextWithVariable"};
    return QLatin1String(names[int(op)]);
}

// Builds all the pages at once and connects them; a page is later shown by bringing it to the
// front of the stack. Many captions stay empty here and are filled in by FormShow. The widgets
// hang on their Qt parents, which delete them with the dialog.
TfrmFormatGlobalChanges::TfrmFormatGlobalChanges(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmFormatGlobalChanges"));
    setWindowTitle(QStringLiteral("Global Changes"));
    setFixedSize(780, 600);

    labTitle = new QLabel(this);
    labTitle->setAutoFillBackground(true);
    labTitle->setStyleSheet(QStringLiteral("background: white; font-weight: bold; padding: 10px;"));
    pc = new QStackedWidget(this);
    btnHelp = new QPushButton(this);
    btnHelp->setText(QStringLiteral("?"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnPrevious = new QPushButton(QStringLiteral("&Previous"), this);
    btnPrevious->setEnabled(false);
    btnNext = new QPushButton(QStringLiteral("&Next"), this);
    btnNext->setDefault(true);

    // ---- step 1 ----
    tsStep1 = new QWidget(pc);
    xbxConvertProjectToUnicode = new QRadioButton(tsStep1);
    xbxConvertTranslationToUnicode = new QRadioButton(tsStep1);
    // Starts out disabled. FormShow reads this state too: it passes it on to
    // xbxVCurrentTranslation and moves the choice to the project when this button is checked but
    // not available.
    xbxConvertTranslationToUnicode->setEnabled(false);
    xbxChangeFontsTo = new QRadioButton(tsStep1);
    xbxFindFont = new QRadioButton(tsStep1);
    xbxFindPara = new QRadioButton(tsStep1);
    xbxAdd = new QRadioButton(tsStep1);
    xbxDelete = new QRadioButton(tsStep1);
    xbxVariable = new QRadioButton(tsStep1);
    // One button is checked from the start. Radio buttons under the same parent exclude each
    // other, so from then on exactly one of the eight stays checked and Operation finds it.
    xbxConvertProjectToUnicode->setChecked(true);
    grpBackup = new QGroupBox(tsStep1);
    xbxBackup = new QCheckBox(grpBackup);
    xbxRestorePoints = new QCheckBox(grpBackup);
    {
        auto *l = new QVBoxLayout(tsStep1);
        for (QRadioButton *r : {xbxConvertProjectToUnicode, xbxConvertTranslationToUnicode, xbxChangeFontsTo, xbxFindFont,
                                xbxFindPara, xbxAdd, xbxDelete, xbxVariable}) {
            l->addWidget(r);
            // The clicked signal comes from the user's clicks and not from setChecked. Code that
            // checks one of these buttons must call xbxConvertProjectToUnicodeClick itself to
            // bring the caption of the Next button up to date, as FormShow does.
            connect(r, &QRadioButton::clicked, this, [this] { xbxConvertProjectToUnicodeClick(); });
        }
        l->addSpacing(12);
        auto *b = new QVBoxLayout(grpBackup);
        b->addWidget(xbxBackup);
        b->addWidget(xbxRestorePoints);
        l->addWidget(grpBackup);
        l->addStretch();
    }

    // ---- change all fonts ----
    tsChangeAllFontsTo = new QWidget(pc);
    grpNewFont = new QGroupBox(tsChangeAllFontsTo);
    labFontS = new QLabel(grpNewFont);
    cmbChangeAllToNewFontname = FontBox(grpNewFont);
    labFontNote = new QLabel(grpNewFont);
    labFontNote->setWordWrap(true);
    {
        auto *g = new QGridLayout(grpNewFont);
        g->addWidget(labFontS, 0, 0);
        g->addWidget(cmbChangeAllToNewFontname, 0, 1);
        g->addWidget(labFontNote, 1, 0, 1, 2);
        auto *l = new QVBoxLayout(tsChangeAllFontsTo);
        l->addWidget(grpNewFont);
        l->addStretch();
    }

    // ---- find a text format ----
    tsFindText = new QWidget(pc);
    labFind = new QLabel(tsFindText);
    labReplace = new QLabel(tsFindText);
    grpFontSettings = new QGroupBox(tsFindText);
    grpReplaceFontSettings = new QGroupBox(tsFindText);
    grpFindFont = CheckGroup(grpFontSettings);
    cmbFindFontname = FontBox(grpFindFont);
    BoxRow(grpFindFont, cmbFindFontname);
    grpFindSize = CheckGroup(grpFontSettings);
    cmbFindSize = SizeBox(grpFindSize);
    BoxRow(grpFindSize, cmbFindSize);
    grpFindColor = CheckGroup(grpFontSettings);
    cobFindColor = new TColorBox(grpFindColor);
    BoxRow(grpFindColor, cobFindColor);
    grpFindOptions = CheckGroup(grpFontSettings);
    btnFindBold = Toggle(grpFindOptions, QStringLiteral("B"));
    btnFindItalic = Toggle(grpFindOptions, QStringLiteral("I"));
    btnFindUnderline = Toggle(grpFindOptions, QStringLiteral("U"));
    BoxRow(grpFindOptions, btnFindBold, btnFindItalic, btnFindUnderline);
    grpReplaceFont = CheckGroup(grpReplaceFontSettings);
    cmbReplaceFontname = FontBox(grpReplaceFont);
    BoxRow(grpReplaceFont, cmbReplaceFontname);
    grpReplaceSize = CheckGroup(grpReplaceFontSettings);
    cmbReplaceSize = SizeBox(grpReplaceSize);
    BoxRow(grpReplaceSize, cmbReplaceSize);
    grpReplaceColor = CheckGroup(grpReplaceFontSettings);
    cobReplaceColor = new TColorBox(grpReplaceColor);
    BoxRow(grpReplaceColor, cobReplaceColor);
    grpReplaceOptions = CheckGroup(grpReplaceFontSettings);
    btnReplaceBold = Toggle(grpReplaceOptions, QStringLiteral("B"));
    btnReplaceItalic = Toggle(grpReplaceOptions, QStringLiteral("I"));
    btnReplaceUnderline = Toggle(grpReplaceOptions, QStringLiteral("U"));
    BoxRow(grpReplaceOptions, btnReplaceBold, btnReplaceItalic, btnReplaceUnderline);
    // The two places to look in belong to the outer group and not to one of the checkable ones, so
    // they remain usable whichever criteria are switched off.
    xbxFindTextNonscroll = new QCheckBox(grpFontSettings);
    xbxFindTextScroll = new QCheckBox(grpFontSettings);
    labSelectStyleName = new QLabel(grpReplaceFontSettings);
    cmbS = new QComboBox(grpReplaceFontSettings);
    {
        auto *f = new QVBoxLayout(grpFontSettings);
        // The casts are needed because a braced list in a range loop must have a single element
        // type, and group boxes, check boxes, labels and combo boxes would each bring their own.
        for (QWidget *w : {static_cast<QWidget *>(grpFindFont), static_cast<QWidget *>(grpFindSize),
                           static_cast<QWidget *>(grpFindColor), static_cast<QWidget *>(grpFindOptions),
                           static_cast<QWidget *>(xbxFindTextNonscroll), static_cast<QWidget *>(xbxFindTextScroll)})
            f->addWidget(w);
        f->addStretch();
        auto *r = new QVBoxLayout(grpReplaceFontSettings);
        for (QWidget *w : {static_cast<QWidget *>(grpReplaceFont), static_cast<QWidget *>(grpReplaceSize),
                           static_cast<QWidget *>(grpReplaceColor), static_cast<QWidget *>(grpReplaceOptions),
                           static_cast<QWidget *>(labSelectStyleName), static_cast<QWidget *>(cmbS)})
            r->addWidget(w);
        r->addStretch();
        auto *g = new QGridLayout(tsFindText);
        g->addWidget(labFind, 0, 0);
        g->addWidget(labReplace, 0, 1);
        g->addWidget(grpFontSettings, 1, 0);
        g->addWidget(grpReplaceFontSettings, 1, 1);
    }

    // ---- find a paragraph format ----
    tsFindPara = new QWidget(pc);
    labPFind = new QLabel(tsFindPara);
    labPReplace = new QLabel(tsFindPara);
    grpPFind = new QGroupBox(tsFindPara);
    grpReplaceParaSettings = new QGroupBox(tsFindPara);
    // Creates the four alignment buttons and returns their group. The buttons get the ids 0 to 3
    // in the order left, center, right, justify, and these ids are the alignment numbers handed
    // out by the getters, stored in the settings and matched with a style's Alignment field.
    // Changing the order changes the meaning of stored values.
    auto alignRow = [this](QGroupBox *g, QToolButton *&l, QToolButton *&c, QToolButton *&r, QToolButton *&j) {
        l = Toggle(g, QStringLiteral("Left"));
        c = Toggle(g, QStringLiteral("Center"));
        r = Toggle(g, QStringLiteral("Right"));
        j = Toggle(g, QStringLiteral("Justify"));
        // Tool buttons do not exclude each other by themselves; the group sees to it that one of
        // the four is down. Together with the left button pressed at the start this gives
        // checkedId a valid answer.
        auto *grp = new QButtonGroup(this);
        grp->setExclusive(true);
        int id = 0;
        for (QToolButton *b : {l, c, r, j})
            grp->addButton(b, id++);
        l->setChecked(true);
        BoxRow(g, l, c, r, j);
        return grp;
    };
    grpFindAlignment = CheckGroup(grpPFind);
    m_findAlign = alignRow(grpFindAlignment, btnAlignLeft, btnAlignCenter, btnAlignRight, btnAlignJustify);
    grpFindBackColor = CheckGroup(grpPFind);
    cobBackColor = new TColorBox(grpFindBackColor);
    BoxRow(grpFindBackColor, cobBackColor);
    // Lays out labels in the first row and their fields below them. The labels drive the loop and
    // the spin boxes are taken along without a check, so there must be at least as many spin boxes
    // as labels. The extra box goes into the next free column: with two spin boxes that is column
    // 2.
    auto numbers = [](QGroupBox *g, std::initializer_list<QSpinBox *> spins, std::initializer_list<QLabel *> labels,
                      QComboBox *extra, QLabel *extraLabel) {
        auto *grid = new QGridLayout(g);
        int col = 0;
        auto s = spins.begin();
        for (QLabel *l : labels) {
            grid->addWidget(l, 0, col);
            grid->addWidget(*s++, 1, col++);
        }
        if (extra) {
            grid->addWidget(extraLabel, 0, col);
            grid->addWidget(extra, 1, col);
        }
    };
    auto label = [](QWidget *p) { return new QLabel(p); };
    grpFindIndents = CheckGroup(grpPFind);
    btnIndentLeft = Spin(grpFindIndents);
    btnIndentRight = Spin(grpFindIndents);
    btnFirstIndent = Spin(grpFindIndents);
    // The elements of a braced list are evaluated from left to right, so the three labels become
    // children of the group in the order left, right, first line. FormShow finds them by that
    // order only.
    numbers(grpFindIndents, {btnIndentLeft, btnIndentRight, btnFirstIndent},
            {label(grpFindIndents), label(grpFindIndents), label(grpFindIndents)}, nullptr, nullptr);
    grpFindSpacing = CheckGroup(grpPFind);
    fldSpacingBefore = Spin(grpFindSpacing);
    fldSpaceAfter = Spin(grpFindSpacing);
    cmbLineSpacing = new QComboBox(grpFindSpacing);
    numbers(grpFindSpacing, {fldSpacingBefore, fldSpaceAfter}, {label(grpFindSpacing), label(grpFindSpacing)},
            cmbLineSpacing, label(grpFindSpacing));
    grpReplaceAlignment = CheckGroup(grpReplaceParaSettings);
    m_replaceAlign = alignRow(grpReplaceAlignment, btnReAlignLeft, btnReAlignCenter, btnReAlignRight, btnReAlignJustify);
    grpReplaceBackColor = CheckGroup(grpReplaceParaSettings);
    cobReBackColor = new TColorBox(grpReplaceBackColor);
    BoxRow(grpReplaceBackColor, cobReBackColor);
    grpReplaceIndents = CheckGroup(grpReplaceParaSettings);
    btnReIndentLeft = Spin(grpReplaceIndents);
    btnReIndentRight = Spin(grpReplaceIndents);
    btnReFirstIndent = Spin(grpReplaceIndents);
    numbers(grpReplaceIndents, {btnReIndentLeft, btnReIndentRight, btnReFirstIndent},
            {label(grpReplaceIndents), label(grpReplaceIndents), label(grpReplaceIndents)}, nullptr, nullptr);
    grpReplaceSpacing = CheckGroup(grpReplaceParaSettings);
    fldReSpacingBefore = Spin(grpReplaceSpacing);
    fldReSpaceAfter = Spin(grpReplaceSpacing);
    cmbReLineSpacing = new QComboBox(grpReplaceSpacing);
    numbers(grpReplaceSpacing, {fldReSpacingBefore, fldReSpaceAfter}, {label(grpReplaceSpacing), label(grpReplaceSpacing)},
            cmbReLineSpacing, label(grpReplaceSpacing));
    xbxFindParaNonscroll = new QCheckBox(grpPFind);
    xbxFindParaScroll = new QCheckBox(grpPFind);
    labPSelectStyleName = new QLabel(grpReplaceParaSettings);
    cmbP = new QComboBox(grpReplaceParaSettings);
    {
        auto *f = new QVBoxLayout(grpPFind);
        for (QWidget *w : {static_cast<QWidget *>(grpFindAlignment), static_cast<QWidget *>(grpFindBackColor),
                           static_cast<QWidget *>(grpFindIndents), static_cast<QWidget *>(grpFindSpacing),
                           static_cast<QWidget *>(xbxFindParaNonscroll), static_cast<QWidget *>(xbxFindParaScroll)})
            f->addWidget(w);
        f->addStretch();
        auto *r = new QVBoxLayout(grpReplaceParaSettings);
        for (QWidget *w : {static_cast<QWidget *>(grpReplaceAlignment), static_cast<QWidget *>(grpReplaceBackColor),
                           static_cast<QWidget *>(grpReplaceIndents), static_cast<QWidget *>(grpReplaceSpacing),
                           static_cast<QWidget *>(labPSelectStyleName), static_cast<QWidget *>(cmbP)})
            r->addWidget(w);
        r->addStretch();
        auto *g = new QGridLayout(tsFindPara);
        g->addWidget(labPFind, 0, 0);
        g->addWidget(labPReplace, 0, 1);
        g->addWidget(grpPFind, 1, 0);
        g->addWidget(grpReplaceParaSettings, 1, 1);
    }

    // ---- add: the sample editor ----
    tsAdd = new QWidget(pc);
    labAddInfo = new QLabel(tsAdd);
    cmbFont = new QComboBox(tsAdd);
    FillFontBox(*cmbFont);
    cmbSizes = new QComboBox(tsAdd);
    FillSizesBox(*cmbSizes);
    rv = new RichViewEdit(tsAdd);
    rv->setObjectName(QStringLiteral("rv"));
    {
        // The sample's own sheet: one text style "Normal" in Arial.
        auto sheet = std::make_shared<RVStyle>(RVStyle::MakeDefault());
        // Only the text styles are replaced; the rest of the default sheet stays as MakeDefault
        // delivers it. Clearing first leaves "Normal" as the single entry, at index 0.
        sheet->TextStyles.Clear();
        RVTextStyle normal;
        normal.StyleName = QStringLiteral("Normal");
        normal.FontName = QStringLiteral("Arial");
        sheet->TextStyles.Add(normal);
        rv->SetStyle(sheet);
    }
    btnImage = new QToolButton(tsAdd);
    btnImage->setText(LoadStrWDef(QStringLiteral("IDS_IMAGE"), QStringLiteral("Image")));
    btnImage->setToolTip(btnImage->text());
    // The theme's icon is used only where the desktop has one; elsewhere the button keeps showing
    // its text.
    if (QIcon::hasThemeIcon(QStringLiteral("insert-image")))
        btnImage->setIcon(QIcon::fromTheme(QStringLiteral("insert-image")));
    btnHorzLine = new QToolButton(tsAdd);
    btnHorzLine->setText(QStringLiteral("Line"));
    {
        auto *bar = new QHBoxLayout;
        bar->addWidget(cmbFont, 2);
        bar->addWidget(cmbSizes, 1);
        FormatBar = std::make_unique<TDialogFormatBar>(tsAdd, *bar, [this] { return rv; });
        bar->addWidget(btnImage);
        bar->addWidget(btnHorzLine);
        bar->addStretch();
        auto *l = new QVBoxLayout(tsAdd);
        l->addWidget(labAddInfo);
        l->addLayout(bar);
        l->addWidget(rv, 1);
    }
    // The activated signal is sent for the user's choice only, not when code sets the index. The
    // font and size boxes can therefore follow the caret without changing the text they describe.
    connect(cmbFont, &QComboBox::activated, this, [this](int) { cmbFontSelect(); });
    connect(cmbSizes, &QComboBox::activated, this, [this](int) { cmbSizesSelect(); });
    connect(btnImage, &QToolButton::clicked, this, [this] { btnImageClick(); });
    connect(btnHorzLine, &QToolButton::clicked, this, [this] { btnHorzLineClick(); });
    // Set only after FormatBar has been created, because rvCurTextStyleChanged uses the bar
    // without testing it.
    rv->OnCurTextStyleChanged = [this] { rvCurTextStyleChanged(); };
    rv->OnEnter = [this] { rvEnter(); };
    rv->OnControlAction = [this](RVControlAction action, int itemNo, RVControl *control) {
        rvControlAction(action, itemNo, control);
    };

    // ---- add: where and how ----
    tsAdd2 = new QWidget(pc);
    grpHow = new QGroupBox(tsAdd2);
    xbxAppendBeginningFirstPara = new QRadioButton(grpHow);
    xbxAppendEndLastPara = new QRadioButton(grpHow);
    xbxAddAsNewParaTop = new QRadioButton(grpHow);
    xbxAddAsNewParaBottom = new QRadioButton(grpHow);
    // The default for where the text goes. AddPlacement also falls back to this case, the start of
    // the first paragraph, when none of the other three is checked.
    xbxAppendBeginningFirstPara->setChecked(true);
    grpWhere = new QGroupBox(tsAdd2);
    xbxAddToNonscroll = new QCheckBox(grpWhere);
    xbxAddToScroll = new QCheckBox(grpWhere);
    {
        auto *h = new QVBoxLayout(grpHow);
        for (QRadioButton *r : {xbxAppendBeginningFirstPara, xbxAppendEndLastPara, xbxAddAsNewParaTop, xbxAddAsNewParaBottom})
            h->addWidget(r);
        auto *w = new QVBoxLayout(grpWhere);
        w->addWidget(xbxAddToNonscroll);
        w->addWidget(xbxAddToScroll);
        auto *l = new QVBoxLayout(tsAdd2);
        l->addWidget(grpWhere);
        l->addWidget(grpHow);
        l->addStretch();
    }

    // ---- delete ----
    tsDelete = new QWidget(pc);
    grpDelete = new QGroupBox(tsDelete);
    xbxDeleteFromNonscroll = new QCheckBox(grpDelete);
    xbxDeleteFromScroll = new QCheckBox(grpDelete);
    labDelInfo = new QLabel(grpDelete);
    {
        auto *d = new QVBoxLayout(grpDelete);
        d->addWidget(xbxDeleteFromNonscroll);
        d->addWidget(xbxDeleteFromScroll);
        d->addWidget(labDelInfo);
        auto *l = new QVBoxLayout(tsDelete);
        l->addWidget(grpDelete);
        l->addStretch();
    }

    // ---- replace text with a variable ----
    tsV = new QWidget(pc);
    fldVText = new QLineEdit(tsV);
    fldV = new QComboBox(tsV);
    xbxVNonscroll = new QCheckBox(QStringLiteral("The Header section above the Help Text"), tsV);
    xbxVScroll = new QCheckBox(QStringLiteral("The main Help Text"), tsV);
    xbxVTopics = new QCheckBox(QStringLiteral("All Topics"), tsV);
    xbxVPopups = new QCheckBox(QStringLiteral("All Popups"), tsV);
    xbxVContents = new QCheckBox(QStringLiteral("Contents Titles"), tsV);
    xbxVIndex = new QCheckBox(QStringLiteral("Index Keywords"), tsV);
    // The choices on this page are neither read by LoadSettings nor written by SaveSettings, so
    // each new dialog starts with every area switched on and the current project as target.
    for (QCheckBox *c : {xbxVNonscroll, xbxVScroll, xbxVTopics, xbxVPopups, xbxVContents, xbxVIndex})
        c->setChecked(true);
    xbxVCurrentProject = new QRadioButton(QStringLiteral("The Current Project"), tsV);
    xbxVCurrentTranslation = new QRadioButton(QStringLiteral("The Current Translation"), tsV);
    xbxVCurrentProject->setChecked(true);
    {
        auto *g = new QGridLayout(tsV);
        g->addWidget(new QLabel(QStringLiteral("Find this text:"), tsV), 0, 0);
        g->addWidget(fldVText, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Replace it with this Variable:"), tsV), 1, 0);
        g->addWidget(fldV, 1, 1);
        auto *where = new QGroupBox(QStringLiteral("Look in"), tsV);
        auto *w = new QVBoxLayout(where);
        w->addWidget(xbxVNonscroll);
        w->addWidget(xbxVScroll);
        auto *areas = new QGroupBox(QStringLiteral("Areas"), tsV);
        auto *a = new QVBoxLayout(areas);
        for (QCheckBox *c : {xbxVTopics, xbxVPopups, xbxVContents, xbxVIndex})
            a->addWidget(c);
        auto *target = new QGroupBox(QStringLiteral("Change"), tsV);
        auto *t = new QVBoxLayout(target);
        t->addWidget(xbxVCurrentProject);
        t->addWidget(xbxVCurrentTranslation);
        g->addWidget(where, 2, 0, 1, 2);
        g->addWidget(areas, 3, 0);
        g->addWidget(target, 3, 1);
        g->setRowStretch(4, 1);
    }

    // The pages are later addressed by their pointers and not by index, so their order in the
    // stack is free. The first one added is the one the stack shows to begin with.
    for (QWidget *page : {tsStep1, tsChangeAllFontsTo, tsFindText, tsFindPara, tsAdd, tsAdd2, tsDelete, tsV})
        pc->addWidget(page);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnPrevious);
    buttons->addWidget(btnNext);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 8);
    main->addWidget(labTitle);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 0);
    body->addWidget(pc, 1);
    body->addLayout(buttons);
    main->addLayout(body, 1);

    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { btnPreviousClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
    connect(cmbS, &QComboBox::activated, this, [this](int) { cmbSSelect(); });
    connect(cmbP, &QComboBox::activated, this, [this](int) { cmbPSelect(); });
}

TfrmFormatGlobalChanges::~TfrmFormatGlobalChanges() = default;

// A dialog gets a show event each time it becomes visible again. The flag limits FormShow to the
// first one; a second run would jump back to step 1 and drop the choices made in the style and
// variable lists.
void TfrmFormatGlobalChanges::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Fills everything that depends on the open project and the interface language. The three blocks
// catch their errors separately, so trouble with the styles does not keep the sample document from
// loading or the captions from appearing. Errors here are passed over without a log entry.
void TfrmFormatGlobalChanges::FormShow()
{
    // Also set here, so that a caller who runs FormShow before showing the dialog does not get it
    // a second time from showEvent.
    m_shown = true;
    try {
        btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help")));
        if (ActionsPanel)
            ActionsPanel->SetDefaultControl(rv);
        // The project's text styles (the default one first), then its paragraph styles.
        cmbS->clear();
        cmbP->clear();
        if (dm && dm->dsStyles.Active()) {
            DataSet &ds = dm->dsStyles;
            // Two passes over the same rows: the first takes only the first row of the default
            // type, the second adds all rows of the other type. With the rows Code (0), Normal
            // (2), Title (0) the text list becomes Normal, Code, Title. The dataset is left at its
            // end, so nobody may count on its former position.
            auto fill = [&ds](QComboBox *box, int defaultType, int type) {
                for (ds.First(); !ds.Eof(); ds.Next())
                    if (ds.FieldByName(u"StyleType").AsInteger() == defaultType) {
                        box->addItem(ds.FieldByName(u"StyleName").AsString());
                        break;
                    }
                for (ds.First(); !ds.Eof(); ds.Next())
                    if (ds.FieldByName(u"StyleType").AsInteger() == type)
                        box->addItem(ds.FieldByName(u"StyleName").AsString());
            };
            fill(cmbS, 2, 0);
            fill(cmbP, 3, 1);
        }
        // Nothing is preselected, so the replacement values restored by LoadSettings stay in force
        // until the user picks a style and cmbSSelect or cmbPSelect overwrites them.
        cmbS->setCurrentIndex(-1);
        cmbP->setCurrentIndex(-1);
        pc->setCurrentWidget(tsStep1);
    } catch (const std::exception &) {
    }
    // The document of the last "Add" run.
    try {
        if (kxIni) {
            const QString file = IncludeTrailingSlash(kxIni->CurrentProjectDataPath) + QStringLiteral("Misc/LastGlobalAdd.qv");
            QFile f(file);
            if (f.exists() && f.open(QIODevice::ReadOnly)) {
                // The callbacks set in the constructor are already in place at this point, so
                // rvControlAction can dress the pictures of the loaded document. Format then
                // computes the layout, without which the editor could not display the new content.
                rv->LoadRVF(f.readAll());
                rv->Format();
            }
        }
    } catch (const std::exception &) {
    }
    try {
        setWindowTitle(LoadStrWDef(QStringLiteral("IDS_GLOBAL_CHANGES"), QStringLiteral("Global Changes")));
        // These two boxes are empty until now because their entries are translated texts. That is
        // why LoadSettings only notes the positions in FindLineSpacingIndex and
        // ReplaceLineSpacingIndex and they are applied below, after filling. Settings loaded after
        // this point would not reach the two boxes.
        for (QComboBox *c : {cmbLineSpacing, cmbReLineSpacing}) {
            c->clear();
            c->addItems({Ids("IDS_SINGLE"), Ids("IDS_ONEANDHALF_LINES"), Ids("IDS_DOUBLE")});
        }
        cmbLineSpacing->setCurrentIndex(qBound(0, FindLineSpacingIndex, 2));
        cmbReLineSpacing->setCurrentIndex(qBound(0, ReplaceLineSpacingIndex, 2));
        btnPrevious->setText(Ids("IDS_PREVIOUS"));
        btnNext->setText(Ids("IDS_NEXT"));
        btnCancel->setText(Ids("IDS_CANCEL"));
        labTitle->setText(Ids("IDS_GC_SPECIFY_THE_CHANGE"));
        // Radio buttons and check boxes share this table through their common base class. A new
        // button on one of these pages needs an entry here, or it appears without a caption. The
        // page for variables is not in the table and keeps the captions given in the constructor.
        const std::pair<QAbstractButton *, const char *> buttons[] = {
            {xbxConvertProjectToUnicode, "IDS_GC_CONVERT_PROJECT_TO_UNICODE"},
            {xbxConvertTranslationToUnicode, "IDS_GC_CONVERT_TRANSLATION_TO_UNICODE"},
            {xbxChangeFontsTo, "IDS_GC_CHANGE_ALL_FONTS_TO"},
            {xbxFindFont, "IDS_GC_FIND_TEXTSTYLE"},
            {xbxFindPara, "IDS_GC_FIND_PARASTYLE"},
            {xbxAdd, "IDS_GC_ADD_TEXT"},
            {xbxDelete, "IDS_GC_DELETE_TEXT"},
            {xbxVariable, "IDS_FIND_REPLACE_TEXT_VARIABLE"},
            {xbxBackup, "IDS_AUTO_BACKUP_PROJECT_FIRST"},
            {xbxRestorePoints, "IDS_AUTO_CREATE_RESTORE_POINTS"},
            {xbxFindTextNonscroll, "IDS_GC_SEARCH_NONSCROLL"},
            {xbxFindTextScroll, "IDS_GC_SEARCH_SCROLL"},
            {xbxFindParaNonscroll, "IDS_GC_SEARCH_NONSCROLL"},
            {xbxFindParaScroll, "IDS_GC_SEARCH_SCROLL"},
            {xbxDeleteFromNonscroll, "IDS_GC_DELETE_FROM_NONSCROLL"},
            {xbxDeleteFromScroll, "IDS_GC_DELETE_FROM_SCROLL"},
            {xbxAddToNonscroll, "IDS_GC_ADD_NONSCROLL"},
            {xbxAddToScroll, "IDS_GC_ADD_SCROLL"},
            {xbxAppendBeginningFirstPara, "IDS_GC_APPEND_BEGINNING_FIRST_PARA"},
            {xbxAppendEndLastPara, "IDS_GC_APPEND_END_LAST_PARA"},
            {xbxAddAsNewParaTop, "IDS_GC_ADD_TOP"},
            {xbxAddAsNewParaBottom, "IDS_GC_ADD_BOTTOM"},
        };
        for (const auto &[b, key] : buttons)
            b->setText(Ids(key));
        const std::pair<QGroupBox *, const char *> groups[] = {
            {grpBackup, "IDS_GC_BACKUP_OPTIONS"},
            {grpNewFont, "IDS_GC_CHOOSE_NEW_FONT"},
            {grpFontSettings, "IDS_GC_FIND_TEXT_SETTINGS"},
            {grpFindFont, "IDS_GC_LOOK_FOR_FONT"},
            {grpFindSize, "IDS_GC_LOOK_FOR_FONT_SIZE"},
            {grpFindColor, "IDS_GC_LOOK_FOR_FONT_COLOR"},
            {grpFindOptions, "IDS_GC_LOOK_FOR_FONT_STYLE"},
            {grpReplaceFontSettings, "IDS_GC_FONT_REPLACE_SETTINGS"},
            {grpReplaceParaSettings, "IDS_GC_FONT_REPLACE_SETTINGS"},
            {grpReplaceFont, "IDS_GC_REPLACE_FONT"},
            {grpReplaceSize, "IDS_GC_REPLACE_FONT_SIZE"},
            {grpReplaceColor, "IDS_GC_REPLACE_FONT_COLOR"},
            {grpReplaceOptions, "IDS_GC_REPLACE_FONT_STYLE"},
            {grpPFind, "IDS_GC_FIND_PARA_SETTINGS"},
            {grpFindAlignment, "IDS_GC_LOOK_FOR_ALIGNMENT"},
            {grpFindBackColor, "IDS_GC_LOOK_FOR_BACK_COLOR"},
            {grpFindIndents, "IDS_GC_LOOK_FOR_INDENTS"},
            {grpFindSpacing, "IDS_GC_LOOK_LINE_SPACING"},
            {grpReplaceAlignment, "IDS_GC_REPLACE_ALIGNMENT"},
            {grpReplaceBackColor, "IDS_GC_REPLACE_BACK_COLOR"},
            {grpReplaceIndents, "IDS_GC_REPLACE_INDENTS"},
            {grpReplaceSpacing, "IDS_GC_REPLACE_SPACING"},
            {grpDelete, "IDS_GC_DELETE"},
            {grpWhere, "IDS_GC_ADD_WHERE"},
            {grpHow, "IDS_GC_ADD_HOW"},
        };
        for (const auto &[g, key] : groups)
            g->setTitle(Ids(key));
        labFontS->setText(Ids("IDS_FONT") + QLatin1Char(':'));
        labFontNote->setText(Ids("IDS_FONT_NOTE"));
        for (QLabel *l : {labFind, labPFind})
            l->setText(Ids("IDS_FIND"));
        for (QLabel *l : {labReplace, labPReplace})
            l->setText(Ids("IDS_REPLACE"));
        for (QLabel *l : {labSelectStyleName, labPSelectStyleName})
            l->setText(Ids("IDS_GC_SELECT_STYLE"));
        // The indent and spacing labels, in the order the grids hold them.
        for (QGroupBox *g : {grpFindIndents, grpReplaceIndents}) {
            // The labels have no members of their own, so their position among the group's direct
            // children is the only link to the texts: 0 is left, 1 right, 2 first line.
            // Restricting the search to direct children keeps labels nested deeper out of the
            // count.
            const auto labels = g->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
            const QString texts[] = {Ids("IDS_LEFT") + QLatin1Char(':'), Ids("IDS_RIGHT") + QLatin1Char(':'),
                                     Ids("IDS_FIRST_LINE")};
            for (int i = 0; i < labels.size() && i < 3; ++i)
                labels[i]->setText(texts[i]);
        }
        for (QGroupBox *g : {grpFindSpacing, grpReplaceSpacing}) {
            const auto labels = g->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
            const QString texts[] = {Ids("IDS_BEFORE"), Ids("IDS_AFTER"), Ids("IDS_LINE_SPACING")};
            for (int i = 0; i < labels.size() && i < 3; ++i)
                labels[i]->setText(texts[i]);
        }
        labAddInfo->setText(Ids("IDS_GC_ADD_NOTES"));
        labDelInfo->setText(Ids("IDS_GC_DELETE_NOTES"));
        FormatBar->SetHints();

        // The project's variables as their tokens.
        fldV->clear();
        if (dm && dm->dsV.Active()) {
            DataSet &ds = dm->dsV;
            for (ds.First(); !ds.Eof(); ds.Next()) {
                // Stored as the token; a bare name is shown as one.
                const QString name = ds.FieldByName(u"Variable").AsString();
                if (name.isEmpty())
                    continue;
                // Both spellings lead to the same entry: "Version" is shown as "[$Version]", and
                // "[$Version]" is left alone instead of being wrapped twice.
                fldV->addItem(name.startsWith(QLatin1String("[$")) && name.endsWith(QLatin1Char(']'))
                                  ? name
                                  : QStringLiteral("[$") + name + QLatin1Char(']'));
            }
        }
        // Filling a combo box selects its first entry. Without this reset VariableToken would
        // return a variable the user never chose, and the check in btnNextClick could not ask for
        // one.
        fldV->setCurrentIndex(-1);

        // The target on the variable page follows the same condition as the conversion of a
        // translation. If it is not available, the project is checked instead, so that no disabled
        // button is left as the choice.
        xbxVCurrentTranslation->setEnabled(xbxConvertTranslationToUnicode->isEnabled());
        if (!xbxVCurrentTranslation->isEnabled())
            xbxVCurrentProject->setChecked(true);
        // LoadSettings may have restored the translation conversion from an earlier run. With no
        // translation loaded now, the choice goes back to the project; otherwise the Next button
        // would close the dialog with an operation that has nothing to work on.
        if (xbxConvertTranslationToUnicode->isChecked() && (!TranslationLoaded || !xbxConvertTranslationToUnicode->isEnabled()))
            xbxConvertProjectToUnicode->setChecked(true);
        xbxConvertProjectToUnicodeClick();
    } catch (const std::exception &) {
    }
}

// The two conversions have no page of their own: btnNextClick closes the dialog straight from step
// 1 for them, so the button reads Finish. The other operations lead to a further page and show
// Next.
void TfrmFormatGlobalChanges::xbxConvertProjectToUnicodeClick()
{
    const bool unicode = xbxConvertProjectToUnicode->isChecked() || xbxConvertTranslationToUnicode->isChecked();
    btnNext->setText(unicode ? Ids("IDS_FINISH") : Ids("IDS_NEXT"));
}

// Changes page, title, button caption and the state of Previous together, so that they cannot get
// out of step. The two keys are names of interface texts, not the texts themselves; previous is
// false only for step 1, which has nothing before it.
void TfrmFormatGlobalChanges::ShowPage(QWidget *page, const QString &titleKey, const QString &nextKey, bool previous)
{
    pc->setCurrentWidget(page);
    labTitle->setText(LoadStrW(titleKey));
    btnNext->setText(LoadStrW(nextKey));
    btnPrevious->setEnabled(previous);
}

// Always returns false, so a check can show its message and fail in one statement, as in "return
// Refuse(...)" or "ok = Refuse(...)". The argument is the key of a translated text.
bool TfrmFormatGlobalChanges::Refuse(const QString &textKey)
{
    WideMessageBox(QStringLiteral("IDS_INFORMATION"), textKey, QString(), MB_OK | MB_ICONINFORMATION, this);
    return false;
}

// The counterpart of Refuse for messages that exist only as literal text. A text key passed here
// would be shown to the user as it is.
bool TfrmFormatGlobalChanges::RefusePlain(const QString &text)
{
    MessageBox(text, QString(), MB_OK);
    return false;
}

// Checks the find side first and then the replacement side, and stops at the first problem, so one
// press brings up one message. Color and style need no check of their own because their controls
// deliver a value in any state. Each side must have at least one criterion switched on.
bool TfrmFormatGlobalChanges::CheckFindText()
{
    if (grpFindFont->isChecked() && cmbFindFontname->currentText().trimmed().isEmpty())
        return RefusePlain(QStringLiteral("Please select a Font to find."));
    // The content of a field counts only while its group is checked. A leftover such as "abc" in
    // an unchecked size field does not hold the user up, and FindTextValues ignores it too.
    if (grpFindSize->isChecked() && !IsInteger(cmbFindSize->currentText()))
        return Refuse(QStringLiteral("IDS_PLEASE_CHOOSE_FONT_SIZE"));
    if (!grpFindFont->isChecked() && !grpFindSize->isChecked() && !grpFindColor->isChecked() && !grpFindOptions->isChecked())
        return Refuse(QStringLiteral("IDS_CHECK_FIND_OPTIONS"));
    if (grpReplaceFont->isChecked() && cmbReplaceFontname->currentText().trimmed().isEmpty())
        return Refuse(QStringLiteral("IDS_SELECT_REPLACEMENT_FONT"));
    if (grpReplaceSize->isChecked() && !IsInteger(cmbReplaceSize->currentText()))
        return Refuse(QStringLiteral("IDS_SELECT_REPLACEMENT_FONT_SIZE"));
    if (!grpReplaceFont->isChecked() && !grpReplaceSize->isChecked() && !grpReplaceColor->isChecked() &&
        !grpReplaceOptions->isChecked())
        return Refuse(QStringLiteral("IDS_CHECK_REPLACEMENT_OPTIONS"));
    return true;
}

// In step 1 the chosen operation decides the next page; on the later pages the input is checked
// and the dialog closes with mrOk when it passes. Only Add has a page in between, so its first
// page leads to tsAdd2 instead of closing. After a refused check the page simply stays open.
void TfrmFormatGlobalChanges::btnNextClick()
{
    try {
        QWidget *page = pc->currentWidget();
        if (page == tsStep1) {
            switch (Operation()) {
            case TGlobalOperation::ConvertProjectToUnicode:
            case TGlobalOperation::ConvertTranslationToUnicode:
                done(mrOk);
                return;
            case TGlobalOperation::ChangeFontTo:
                ShowPage(tsChangeAllFontsTo, QStringLiteral("IDS_CHOOSE_NEW_FONT"), QStringLiteral("IDS_FINISH"), true);
                return;
            case TGlobalOperation::FindTextStyles:
                ShowPage(tsFindText, QStringLiteral("IDS_CHOOSE_FIND_REPLACE_FORMATTING"), QStringLiteral("IDS_FINISH"), true);
                return;
            case TGlobalOperation::FindParaStyles:
                ShowPage(tsFindPara, QStringLiteral("IDS_CHOOSE_FIND_REPLACE_FORMATTING"), QStringLiteral("IDS_FINISH"), true);
                return;
            case TGlobalOperation::Add:
                ShowPage(tsAdd, QStringLiteral("IDS_ADD_TEXT_IMAGES"), QStringLiteral("IDS_NEXT"), true);
                rv->setFocus();
                return;
            case TGlobalOperation::Delete:
                ShowPage(tsDelete, QStringLiteral("IDS_WHERE_DO_YOU_WANT_TO_DELETE_FROM"), QStringLiteral("IDS_FINISH"), true);
                return;
            case TGlobalOperation::ReplaceTextWithVariable:
                ShowPage(tsV, QStringLiteral("IDS_GLOBAL_REPLACE_VARIABLE_STEP2"), QStringLiteral("IDS_FINISH"), true);
                return;
            }
            return;
        }
        // Stays true for a page that has no branch below, such as tsDelete, so that such a page
        // closes the dialog directly.
        bool ok = true;
        if (page == tsChangeAllFontsTo) {
            if (cmbChangeAllToNewFontname->currentText().trimmed().isEmpty())
                ok = Refuse(QStringLiteral("IDS_PLEASE_CHOOSE_FONT"));
        } else if (page == tsFindText) {
            ok = CheckFindText();
        } else if (page == tsFindPara) {
            // As with text formats, both sides need a criterion: one to look for and one to apply.
            // Their values need no check, because spin boxes, alignment buttons and the spacing
            // box cannot hold free text.
            if (!grpFindAlignment->isChecked() && !grpFindBackColor->isChecked() && !grpFindIndents->isChecked() &&
                !grpFindSpacing->isChecked())
                ok = Refuse(QStringLiteral("IDS_CHECK_FIND_PARA_OPTIONS"));
            else if (!grpReplaceAlignment->isChecked() && !grpReplaceBackColor->isChecked() &&
                     !grpReplaceIndents->isChecked() && !grpReplaceSpacing->isChecked())
                ok = Refuse(QStringLiteral("IDS_CHECK_REPLACEMENT_OPTIONS"));
        } else if (page == tsAdd) {
            ShowPage(tsAdd2, QStringLiteral("IDS_CHOOSE_WHERE_AND_HOW"), QStringLiteral("IDS_FINISH"), true);
            return;
        } else if (page == tsAdd2) {
            if (!xbxAddToNonscroll->isChecked() && !xbxAddToScroll->isChecked())
                ok = RefusePlain(QStringLiteral(
                    "Please check either the Header section or the main help text area to add the formatted text to."));
        } else if (page == tsV) {
            if (fldVText->text().isEmpty())
                ok = RefusePlain(QStringLiteral("Please type in the text you want to search for."));
            else if (VariableToken().isEmpty())
                ok = RefusePlain(QStringLiteral("Please choose the Variable you want to replace the text with."));
        }
        if (ok)
            done(mrOk);
    } catch (const std::exception &e) {
        LogGlobalChangesFailure(QStringLiteral("btnNextClick"), e);
    }
}

// Only the second page of Add goes back to another input page; the others return to step 1. The
// controls keep their contents, so going back and forth loses no input.
void TfrmFormatGlobalChanges::btnPreviousClick()
{
    // Next is the right caption on return to step 1: a later page can be reached only with an
    // operation that has one, so neither of the two conversions is checked at this point.
    if (pc->currentWidget() == tsAdd2) {
        ShowPage(tsAdd, QStringLiteral("IDS_ADD_TEXT_IMAGES"), QStringLiteral("IDS_NEXT"), true);
        return;
    }
    ShowPage(tsStep1, QStringLiteral("IDS_GC_SPECIFY_THE_CHANGE"), QStringLiteral("IDS_NEXT"), false);
}

void TfrmFormatGlobalChanges::btnHelpClick() { ShowProgramHelp(kHelpContext, this); }

// Uses a project style as a template: its values are copied into the replacement fields and all
// four groups are checked. It is a copy only, so the user may change the values or switch groups
// off afterwards, and the style's name is not part of the result.
void TfrmFormatGlobalChanges::cmbSSelect()
{
    try {
        if (!dm || !dm->dsStyles.Active() || cmbS->currentText().isEmpty())
            return;
        DataSet &ds = dm->dsStyles;
        // Moves the dataset to the style's row, which the reads below rely on. The box was filled
        // with the StyleName values by FormShow, so its text can serve as the key.
        if (!ds.Locate(QStringLiteral("StyleName"), cmbS->currentText()))
            return;
        for (QGroupBox *g : {grpReplaceFont, grpReplaceSize, grpReplaceColor, grpReplaceOptions})
            g->setChecked(true);
        cmbReplaceFontname->setEditText(ds.FieldByName(u"FontName").AsString());
        // The name is already in the edit field at this point, so a font that is not installed
        // stays visible and usable. If the list knows it, the entry is selected as well; the
        // comparison ignores letter case, so "verdana" finds "Verdana".
        const int at = cmbReplaceFontname->findText(ds.FieldByName(u"FontName").AsString(), Qt::MatchFixedString);
        if (at >= 0)
            cmbReplaceFontname->setCurrentIndex(at);
        cmbReplaceSize->setEditText(QString::number(ds.FieldByName(u"Size").AsInteger()));
        cobReplaceColor->SetSelected(TColor(ds.FieldByName(u"Color").AsInteger()));
        btnReplaceBold->setChecked(ds.FieldByName(u"StyleBold").AsBoolean());
        btnReplaceItalic->setChecked(ds.FieldByName(u"StyleItalic").AsBoolean());
        btnReplaceUnderline->setChecked(ds.FieldByName(u"StyleUnderline").AsBoolean());
    } catch (const std::exception &) {
    }
}

// Does for paragraph formats what cmbSSelect does for text formats, and overwrites all replacement
// fields at once, including those the user had already filled in.
void TfrmFormatGlobalChanges::cmbPSelect()
{
    try {
        if (!dm || !dm->dsStyles.Active() || cmbP->currentText().isEmpty())
            return;
        DataSet &ds = dm->dsStyles;
        if (!ds.Locate(QStringLiteral("StyleName"), cmbP->currentText()))
            return;
        for (QGroupBox *g : {grpReplaceAlignment, grpReplaceBackColor, grpReplaceIndents, grpReplaceSpacing})
            g->setChecked(true);
        // A number outside the range is moved to its nearest end, so 7 selects justify and -1
        // selects left. The group then releases the button that was down before.
        if (QAbstractButton *b = m_replaceAlign->button(qBound(0, ds.FieldByName(u"Alignment").AsInteger(), 3)))
            b->setChecked(true);
        cobReBackColor->SetSelected(TColor(ds.FieldByName(u"BackgroundColor").AsInteger()));
        btnReIndentLeft->setValue(ds.FieldByName(u"LeftIndent").AsInteger());
        btnReIndentRight->setValue(ds.FieldByName(u"RightIndent").AsInteger());
        btnReFirstIndent->setValue(ds.FieldByName(u"FirstIndent").AsInteger());
        fldReSpacingBefore->setValue(ds.FieldByName(u"SpaceBefore").AsInteger());
        fldReSpaceAfter->setValue(ds.FieldByName(u"SpaceAfter").AsInteger());
        const int ls = ds.FieldByName(u"LineSpacing").AsInteger();
        // The box knows only three spacings. For a style with another one, such as 120, it keeps
        // its present entry, since LineSpacingIndex would turn the value into single spacing.
        if (ls == 100 || ls == 150 || ls == 200)
            cmbReLineSpacing->setCurrentIndex(LineSpacingIndex(ls));
    } catch (const std::exception &) {
    }
}

// Reacts only to controls that have just been loaded with a document; other actions and calls
// without a control are ignored. The optional PrepareImage hook goes first and sees only controls
// of the class TqvHotImage, then the picture is prepared and handed to the control, which paints
// it itself.
void TfrmFormatGlobalChanges::rvControlAction(RVControlAction action, int, RVControl *control)
{
    if (action != rvcaAfterRVFLoad || !control)
        return;
    try {
        if (PrepareImage && control->ClassName() == QLatin1String("TqvHotImage"))
            PrepareImage(*control);
        HotImageDressing how;
        // Without the program settings the folder stays empty, and the dressing goes on without
        // one.
        how.ImagesFolder = kxIni ? kxIni->DirSharedImages : QString();
        DressedImage dressed = DressHotImageAfterLoad(*control, how);
        if (auto *image = dynamic_cast<TqvHotImage *>(control))
            image->Picture = std::move(dressed.Picture);
    } catch (const std::exception &e) {
        LogGlobalChangesFailure(QStringLiteral("rvScrollControlAction"), e);
    }
}

// Keeps the font box, the size box and the format buttons in line with the text at the caret.
// m_updating is the flag that cmbFontSelect and cmbSizesSelect test first, so that showing the
// caret's font is not taken for an order to change it.
void TfrmFormatGlobalChanges::rvCurTextStyleChanged()
{
    try {
        CaretToBoxes(*rv, *cmbFont, *cmbSizes, m_updating);
        FormatBar->CaretToButtons();
    } catch (const std::exception &e) {
        LogGlobalChangesFailure(QStringLiteral("rvCurTextStyleChanged"), e);
    }
}

void TfrmFormatGlobalChanges::cmbFontSelect()
{
    if (m_updating)
        return;
    try {
        ApplyFontBox(*rv, *cmbFont);
    } catch (const std::exception &e) {
        LogGlobalChangesFailure(QStringLiteral("cmbRvFontsChange"), e);
    }
    // Stands outside the try block, so the caret returns to the sample even after a failure and
    // the user can go on typing in the chosen font.
    rv->setFocus();
}

void TfrmFormatGlobalChanges::cmbSizesSelect()
{
    if (m_updating)
        return;
    try {
        ApplySizeBox(*rv, *cmbSizes);
    } catch (const std::exception &e) {
        LogGlobalChangesFailure(QStringLiteral("cmbRvFontSizeChange"), e);
    }
    rv->setFocus();
}

void TfrmFormatGlobalChanges::btnImageClick()
{
    InsertImageOptions options;
    options.Resizable = true;
    // Called for the new control with the chosen picture. The hook runs first and the picture is
    // assigned after it, so the picture the user chose is the one that remains even if the hook
    // set another.
    options.Prepare = [this](RVControl &control, const QImage &picture) {
        if (PrepareImage)
            PrepareImage(control);
        // The registered image class paints its own picture.
        if (auto *image = dynamic_cast<TqvHotImage *>(&control))
            image->Picture = picture;
    };
    RunInsertImageCommand(*rv, this, options);
    rv->setFocus();
}

void TfrmFormatGlobalChanges::btnHorzLineClick()
{
    // The action is looked up by its name in the format bar's collection. If there is none by that
    // name, the button does nothing but give the focus back.
    if (QAction *a = FormatBar->Actions().Action(QStringLiteral("rvActionInsertHLine1")))
        a->trigger();
    rv->setFocus();
}

// ---- the chosen operation and its values ----

TGlobalOperation TfrmFormatGlobalChanges::Operation() const
{
    // The position in this array is the number of the operation: xbxFindFont at position 3 stands
    // for FindTextStyles. SaveSettings stores that number and LoadSettings uses it as an index
    // into an equal array, so the two arrays and the enumeration must be changed together.
    const QRadioButton *buttons[] = {xbxConvertProjectToUnicode, xbxConvertTranslationToUnicode, xbxChangeFontsTo, xbxFindFont,
                                     xbxFindPara, xbxAdd, xbxDelete, xbxVariable};
    for (int i = 0; i < 8; ++i)
        if (buttons[i]->isChecked())
            return TGlobalOperation(i);
    return TGlobalOperation::ConvertProjectToUnicode;
}

// Each value is filled in only when its group is checked. A value left unset means that the
// property plays no part in the search, which is not the same as a value of 0.
TTextStyleValues TfrmFormatGlobalChanges::FindTextValues() const
{
    TTextStyleValues v;
    if (grpFindFont->isChecked())
        v.FontName = PlainFontFamily(cmbFindFontname->currentText());
    int size = 0;
    // An unreadable size leaves the value unset instead of delivering 0. After a successful Next
    // this cannot happen, but SaveSettings calls this method whatever state the field is in.
    if (grpFindSize->isChecked() && IsInteger(cmbFindSize->currentText(), &size))
        v.Size = size;
    if (grpFindColor->isChecked())
        v.Color = int(cobFindColor->Selected());
    if (grpFindOptions->isChecked())
        v.StyleSet = StyleSetOf(btnFindBold, btnFindItalic, btnFindUnderline);
    return v;
}

// Built like FindTextValues, from the replacement side. An unset value here names a property that
// is not to be replaced: with only the color checked, font, size and style stay out of the result.
TTextStyleValues TfrmFormatGlobalChanges::ReplaceTextValues() const
{
    TTextStyleValues v;
    if (grpReplaceFont->isChecked())
        v.FontName = PlainFontFamily(cmbReplaceFontname->currentText());
    int size = 0;
    if (grpReplaceSize->isChecked() && IsInteger(cmbReplaceSize->currentText(), &size))
        v.Size = size;
    if (grpReplaceColor->isChecked())
        v.Color = int(cobReplaceColor->Selected());
    if (grpReplaceOptions->isChecked())
        v.StyleSet = StyleSetOf(btnReplaceBold, btnReplaceItalic, btnReplaceUnderline);
    return v;
}

// Indents and spacing each count as one criterion made of three numbers, so the left indent cannot
// be looked for alone. With left 10 and the rest 0 the criterion is the triple 10, 0, 0.
TParaStyleValues TfrmFormatGlobalChanges::FindParaValues() const
{
    TParaStyleValues v;
    // checkedId is -1 when no button is down; the lower limit turns that into 0, left alignment.
    if (grpFindAlignment->isChecked())
        v.Alignment = qMax(0, m_findAlign->checkedId());
    if (grpFindBackColor->isChecked())
        v.BackColor = int(cobBackColor->Selected());
    if (grpFindIndents->isChecked())
        v.Indents = TParaIndents{btnIndentLeft->value(), btnIndentRight->value(), btnFirstIndent->value()};
    if (grpFindSpacing->isChecked())
        v.Spacing = TParaSpacing{fldSpacingBefore->value(), fldSpaceAfter->value(),
                                 LineSpacingPercent(cmbLineSpacing->currentIndex())};
    return v;
}

// The replacement side of the paragraph values. Here too the three numbers of a group go together:
// whoever switches on spacing to change the line spacing also hands over the space before and
// after as shown.
TParaStyleValues TfrmFormatGlobalChanges::ReplaceParaValues() const
{
    TParaStyleValues v;
    // The check mark of the group decides, not the button: an alignment button is always down,
    // even when the alignment is not to be changed.
    if (grpReplaceAlignment->isChecked())
        v.Alignment = qMax(0, m_replaceAlign->checkedId());
    if (grpReplaceBackColor->isChecked())
        v.BackColor = int(cobReBackColor->Selected());
    if (grpReplaceIndents->isChecked())
        v.Indents = TParaIndents{btnReIndentLeft->value(), btnReIndentRight->value(), btnReFirstIndent->value()};
    if (grpReplaceSpacing->isChecked())
        v.Spacing = TParaSpacing{fldReSpacingBefore->value(), fldReSpaceAfter->value(),
                                 LineSpacingPercent(cmbReLineSpacing->currentIndex())};
    return v;
}

// Only three of the four buttons are tested. The fourth placement is the remainder, so there is a
// valid answer in any state of the buttons.
TGlobalAddPlacement TfrmFormatGlobalChanges::AddPlacement() const
{
    if (xbxAppendEndLastPara->isChecked())
        return TGlobalAddPlacement::EndOfLastParagraph;
    if (xbxAddAsNewParaTop->isChecked())
        return TGlobalAddPlacement::NewFirstParagraph;
    if (xbxAddAsNewParaBottom->isChecked())
        return TGlobalAddPlacement::NewLastParagraph;
    return TGlobalAddPlacement::StartOfFirstParagraph;
}

// Nothing chosen gives an empty string, which btnNextClick takes as the reason to refuse. A chosen
// entry is already in the bracketed form that FormShow built.
QString TfrmFormatGlobalChanges::VariableToken() const { return fldV->currentIndex() >= 0 ? fldV->currentText() : QString(); }

// ---- remembered settings ----

void TfrmFormatGlobalChanges::LoadSettings(const QString &ini)
{
    // LoadSettings has to run before the dialog is shown, since FormShow picks up the line spacing
    // positions and corrects an operation that is not available. A missing entry yields the
    // default given with each key.
    auto num = [&ini](const char *key, int def) { return ReadIniInteger(ini, kPrefs, QLatin1String(key), def); };
    auto text = [&ini](const char *key, const QString &def) { return ReadIniString(ini, kPrefs, QLatin1String(key), def); };
    // Only a stored 1 checks the box; any other number clears it. The parameter is generic because
    // group boxes, check boxes and radio buttons have setChecked but no common base class that
    // declares it.
    auto check = [&num](auto *box, const char *key, int def) { box->setChecked(num(key, def) == 1); };
    check(xbxBackup, "GlobalChangesChangesBackupFirst", 1);
    check(xbxRestorePoints, "GlobalChangesChangesRestorePoints", 1);
    QRadioButton *ops[] = {xbxConvertProjectToUnicode, xbxConvertTranslationToUnicode, xbxChangeFontsTo, xbxFindFont,
                                 xbxFindPara, xbxAdd, xbxDelete, xbxVariable};
    const int last = num("GlobalChangesLastOptionChosen", 0);
    // A stored number outside 0 to 7 falls back to the first operation, so a damaged entry such as
    // 9 cannot reach past the array.
    ops[last >= 0 && last < 8 ? last : 0]->setChecked(true);
    check(xbxFindTextNonscroll, "GlobalChangesFindTextStyleLookInNonscroll", 1);
    check(xbxFindTextScroll, "GlobalChangesFindTextStyleLookInScroll", 1);
    // Selects the entry if the font is in the list and then writes the stored name in any case, so
    // a font missing on this computer is kept and not replaced by another one.
    auto font = [](QComboBox *box, const QString &name) {
        const int at = box->findText(name, Qt::MatchFixedString);
        if (at >= 0)
            box->setCurrentIndex(at);
        box->setEditText(name);
    };
    font(cmbFindFontname, text("GlobalChangesFindTextFontName", QStringLiteral("Verdana")));
    cmbFindSize->setEditText(QString::number(num("GlobalChangesFindTextFontSize", 10)));
    cobFindColor->SetSelected(TColor(num("GlobalChangesFindTextFontColor", int(kColorBoxNone))));
    font(cmbReplaceFontname, text("GlobalChangesReplaceTextFontName", QStringLiteral("Verdana")));
    // Read as text, unlike the size to look for, because SaveSettings writes the content of this
    // field unchanged.
    cmbReplaceSize->setEditText(text("GlobalChangesReplaceTextFontSize", QStringLiteral("10")));
    cobReplaceColor->SetSelected(TColor(num("GlobalChangesReplaceTextFontColor", int(kColorBoxNone))));
    check(grpFindFont, "GlobalChangesFindTextFontNameChecked", 1);
    check(grpFindSize, "GlobalChangesFindTextFontSizeChecked", 1);
    check(grpFindColor, "GlobalChangesFindTextColorChecked", 0);
    check(grpFindOptions, "GlobalChangesFindTextStyleOptionsChecked", 0);
    check(grpReplaceFont, "GlobalChangesReplaceTextFontNameChecked", 1);
    check(grpReplaceSize, "GlobalChangesReplaceTextFontSizeChecked", 1);
    check(grpReplaceColor, "GlobalChangesReplaceTextColorChecked", 0);
    check(grpReplaceOptions, "GlobalChangesReplaceTextStyleOptionsChecked", 0);
    check(xbxFindParaNonscroll, "GlobalChangesFindParaStyleLookInNonscroll", 1);
    check(xbxFindParaScroll, "GlobalChangesFindParaStyleLookInScroll", 1);
    // A number outside 0 to 3 becomes 0, left alignment. This differs from cmbPSelect, which moves
    // to the nearest end: a 7 gives left here and justify there.
    auto align = [](QButtonGroup *g, int v) {
        if (QAbstractButton *b = g->button(v >= 0 && v <= 3 ? v : 0))
            b->setChecked(true);
    };
    check(grpFindAlignment, "GlobalChangesFindAlignmentChecked", 0);
    align(m_findAlign, num("GlobalChangesFindAlignment", 0));
    check(grpFindBackColor, "GlobalChangesFindBackColorChecked", 0);
    cobBackColor->SetSelected(TColor(num("GlobalChangesFindBackColor", int(kColorBoxNone))));
    check(grpFindIndents, "GlobalChangesFindIndentsChecked", 0);
    btnIndentLeft->setValue(num("GlobalChangesFindIndentLeft", 0));
    btnIndentRight->setValue(num("GlobalChangesFindIndentRight", 0));
    btnFirstIndent->setValue(num("GlobalChangesFindFirstIndent", 0));
    check(grpFindSpacing, "GlobalChangesFindSpacingChecked", 0);
    fldSpacingBefore->setValue(num("GlobalChangesFindSpacingBefore", 0));
    fldSpaceAfter->setValue(num("GlobalChangesFindSpacingAfter", 0));
    // Kept as a position, because the box has no entries yet. A stored 150 becomes position 1,
    // which FormShow then selects.
    FindLineSpacingIndex = LineSpacingIndex(num("GlobalChangesFindLineSpacing", 0));
    check(grpReplaceAlignment, "GlobalChangesReplaceAlignmentChecked", 0);
    align(m_replaceAlign, num("GlobalChangesReplaceAlignment", 0));
    check(grpReplaceBackColor, "GlobalChangesReplaceBackColorChecked", 0);
    cobReBackColor->SetSelected(TColor(num("GlobalChangesReplaceBackColor", int(kColorBoxNone))));
    check(grpReplaceIndents, "GlobalChangesReplaceIndentsChecked", 0);
    btnReIndentLeft->setValue(num("GlobalChangesReplaceIndentLeft", 0));
    btnReIndentRight->setValue(num("GlobalChangesReplaceIndentRight", 0));
    btnReFirstIndent->setValue(num("GlobalChangesReplaceFirstIndent", 0));
    check(grpReplaceSpacing, "GlobalChangesReplaceSpacingChecked", 0);
    fldReSpacingBefore->setValue(num("GlobalChangesReplaceSpacingBefore", 0));
    fldReSpaceAfter->setValue(num("GlobalChangesReplaceSpacingAfter", 0));
    ReplaceLineSpacingIndex = LineSpacingIndex(num("GlobalChangesReplaceLineSpacing", 0));
    check(xbxAddToNonscroll, "GlobalChangesAddToNonscroll", 1);
    check(xbxAddToScroll, "GlobalChangesAddToScroll", 0);
    // In an exclusive set, the checked button cannot be cleared by setChecked(false); it gives way
    // only when another one is checked. With the stored values 0, 0, 1, 0 the first button stays
    // checked until the third takes over, and with four zeros it simply remains the choice.
    check(xbxAppendBeginningFirstPara, "GlobalChangesAppendBeginningFirstPara", 1);
    check(xbxAppendEndLastPara, "GlobalChangesAppendEndLastPara", 0);
    check(xbxAddAsNewParaTop, "GlobalChangesAddAsNewParaTop", 0);
    check(xbxAddAsNewParaBottom, "GlobalChangesAddAsNewParaBottom", 0);
    check(xbxDeleteFromNonscroll, "GlobalChangesDeleteFromNonscroll", 1);
    check(xbxDeleteFromScroll, "GlobalChangesDeleteFromScroll", 0);
}

// The backup options, the check marks of the text groups and the chosen operation are written in
// any case. Of the other values only those of the chosen operation follow, so trying out one
// operation does not overwrite what was remembered for another.
void TfrmFormatGlobalChanges::SaveSettings(const QString &ini) const
{
    auto num = [&ini](const char *key, int value) { WriteIniInteger(ini, kPrefs, QLatin1String(key), value); };
    auto text = [&ini](const char *key, const QString &value) { WriteIniString(ini, kPrefs, QLatin1String(key), value); };
    auto flag = [&num](const char *key, const auto *box) { num(key, box->isChecked() ? 1 : 0); };
    flag("GlobalChangesChangesBackupFirst", xbxBackup);
    flag("GlobalChangesChangesRestorePoints", xbxRestorePoints);
    flag("GlobalChangesFindTextFontNameChecked", grpFindFont);
    flag("GlobalChangesFindTextFontSizeChecked", grpFindSize);
    flag("GlobalChangesFindTextColorChecked", grpFindColor);
    flag("GlobalChangesFindTextStyleOptionsChecked", grpFindOptions);
    flag("GlobalChangesReplaceTextFontNameChecked", grpReplaceFont);
    flag("GlobalChangesReplaceTextFontSizeChecked", grpReplaceSize);
    flag("GlobalChangesReplaceTextColorChecked", grpReplaceColor);
    flag("GlobalChangesReplaceTextStyleOptionsChecked", grpReplaceOptions);
    const TGlobalOperation op = Operation();
    // The operation is stored as its bare number. New operations therefore belong at the end of
    // the enumeration; one inserted in between would give existing entries another meaning.
    num("GlobalChangesLastOptionChosen", int(op));
    switch (op) {
    case TGlobalOperation::Delete:
        flag("GlobalChangesDeleteFromNonscroll", xbxDeleteFromNonscroll);
        flag("GlobalChangesDeleteFromScroll", xbxDeleteFromScroll);
        break;
    case TGlobalOperation::FindTextStyles: {
        flag("GlobalChangesFindTextStyleLookInNonscroll", xbxFindTextNonscroll);
        flag("GlobalChangesFindTextStyleLookInScroll", xbxFindTextScroll);
        // The find side is taken from the getter, so a criterion that is switched off is stored as
        // its fallback: an empty font name, size 10, kColorBoxNone. The replacement side below is
        // taken from the controls and keeps its contents even when switched off.
        const TTextStyleValues find = FindTextValues();
        text("GlobalChangesFindTextFontName", find.FontName.value_or(QString()));
        num("GlobalChangesFindTextFontSize", find.Size.value_or(10));
        num("GlobalChangesFindTextFontColor", find.Color.value_or(int(kColorBoxNone)));
        text("GlobalChangesReplaceTextFontName", cmbReplaceFontname->currentText());
        text("GlobalChangesReplaceTextFontSize", cmbReplaceSize->currentText());
        num("GlobalChangesReplaceTextFontColor", int(cobReplaceColor->Selected()));
        break;
    }
    case TGlobalOperation::FindParaStyles:
        flag("GlobalChangesFindParaStyleLookInNonscroll", xbxFindParaNonscroll);
        flag("GlobalChangesFindParaStyleLookInScroll", xbxFindParaScroll);
        // The check marks of the paragraph groups are stored in this case only, while those of the
        // text groups are written above for every operation.
        flag("GlobalChangesFindAlignmentChecked", grpFindAlignment);
        num("GlobalChangesFindAlignment", qMax(0, m_findAlign->checkedId()));
        flag("GlobalChangesFindBackColorChecked", grpFindBackColor);
        num("GlobalChangesFindBackColor", int(cobBackColor->Selected()));
        flag("GlobalChangesFindIndentsChecked", grpFindIndents);
        num("GlobalChangesFindIndentLeft", btnIndentLeft->value());
        num("GlobalChangesFindIndentRight", btnIndentRight->value());
        num("GlobalChangesFindFirstIndent", btnFirstIndent->value());
        flag("GlobalChangesFindSpacingChecked", grpFindSpacing);
        num("GlobalChangesFindSpacingBefore", fldSpacingBefore->value());
        num("GlobalChangesFindSpacingAfter", fldSpaceAfter->value());
        // Stored as a percentage and not as a position: the third entry is written as 200, and
        // LineSpacingIndex turns it back into 2 on loading.
        num("GlobalChangesFindLineSpacing", LineSpacingPercent(cmbLineSpacing->currentIndex()));
        flag("GlobalChangesReplaceAlignmentChecked", grpReplaceAlignment);
        num("GlobalChangesReplaceAlignment", qMax(0, m_replaceAlign->checkedId()));
        flag("GlobalChangesReplaceBackColorChecked", grpReplaceBackColor);
        num("GlobalChangesReplaceBackColor", int(cobReBackColor->Selected()));
        flag("GlobalChangesReplaceIndentsChecked", grpReplaceIndents);
        num("GlobalChangesReplaceIndentLeft", btnReIndentLeft->value());
        num("GlobalChangesReplaceIndentRight", btnReIndentRight->value());
        num("GlobalChangesReplaceFirstIndent", btnReFirstIndent->value());
        flag("GlobalChangesReplaceSpacingChecked", grpReplaceSpacing);
        num("GlobalChangesReplaceSpacingBefore", fldReSpacingBefore->value());
        num("GlobalChangesReplaceSpacingAfter", fldReSpaceAfter->value());
        num("GlobalChangesReplaceLineSpacing", LineSpacingPercent(cmbReLineSpacing->currentIndex()));
        break;
    case TGlobalOperation::Add:
        flag("GlobalChangesAddToNonscroll", xbxAddToNonscroll);
        flag("GlobalChangesAddToScroll", xbxAddToScroll);
        // The four buttons exclude each other, so one entry becomes 1 and the others 0. All four
        // must be written, or an old 1 would remain and win when LoadSettings goes through them in
        // order.
        flag("GlobalChangesAppendBeginningFirstPara", xbxAppendBeginningFirstPara);
        flag("GlobalChangesAppendEndLastPara", xbxAppendEndLastPara);
        flag("GlobalChangesAddAsNewParaTop", xbxAddAsNewParaTop);
        flag("GlobalChangesAddAsNewParaBottom", xbxAddAsNewParaBottom);
        break;
    // The two conversions, the change of all fonts and the replacement by a variable have no
    // values of their own in the settings. Of these, only the number of the operation is
    // remembered.
    default:
        break;
    }
}

} // namespace qv
