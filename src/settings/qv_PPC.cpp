/*
 * Builds a modal dialog that edits four groups of text settings held in project properties. The
 * constructor makes every group's controls from one table, publishes the same widgets under their
 * individual member names, wires the buttons and ends in FormCreate, which reads the properties
 * into the controls and then sets the captions. LoadGroup and StoreGroup are mirror images: they
 * must agree on the order of a group's five properties and on the text form of each. Nothing
 * reaches the host until OK is clicked; Cancel only closes the dialog.
 */
#include "settings/qv_PPC.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "dialogs/qv_DialogRichText.h"
#include "settings/qv_OptionsShared.h"
#include "platform/richtext/FontFamilies.h"
#include "platform/system/Exception.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

QString PPCText(const char *key) { return LoadStrW(QLatin1String(key)); }

// Drops leading white space only; trailing blanks stay. A text of nothing but blanks comes back
// empty, which is how LoadGroup recognises a blank font, colour or style as not set.
QString TrimLeft(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}

// The names the form gives each group's controls, in the order of TfrmPPC::Groups.
struct TGroupNames {
    // LoadGroup and StoreGroup add 1 to 4 to this number, so a group's five properties have to be
    // consecutive.
    int firstProperty;
    // Counts only when the stored style has fewer than three characters; a full style such as
    // "000" wins over it and leaves the text plain.
    bool boldByDefault;
    // The header is a text key that ApplyTexts looks up; the others become the object names of the
    // controls.
    const char *header, *font, *size, *color, *bold, *italic, *underline, *alignL, *alignC, *alignR;
};
// Row i describes Groups[i]. The constructor ties the named members and the colour handlers to the
// same indexes, so a change of order here has to be made in those lists as well.
const TGroupNames kPpcGroups[4] = {
    {pp::PocketPCTitleFont, true, "IDS_CONTENTS_TITLE", "cmbTOCFont", "fldTOCSize", "fldCTOCColor", "btnTitleBold",
     "btnTitleItalic", "btnTitleUnderline", "btnTitleAlignL", "btnTitleAlignC", "btnTitleAlignR"},
    {pp::PocketPCContentsFont, false, "IDS_CONTENTS_ITEMS", "cmbFont", "fldSize", "fldColor", "btnBold", "btnItalic",
     "btnUnderline", "btnAlignL", "btnAlignC", "btnAlignR"},
    {pp::PocketPCIndexFont, false, "IDS_INDEX_ITEMS", "cmbIFont", "fldISize", "fldIColor", "btnIBold", "btnIItalic",
     "btnIUnderline", "btnIAlignL", "btnIAlignC", "btnIAlignR"},
    {pp::PocketPCLinksFont, false, "IDS_PPC_EOT_LINKS", "cmbLFont", "fldLSize", "fldLColor", "btnLBold", "btnLItalic",
     "btnLUnderline", "btnLAlignL", "btnLAlignC", "btnLAlignR"},
};

// Button ids within a group's alignment buttons. They are not what is stored: the property holds
// an empty text, "C" or "R".
enum { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };

// A hint text is "short|long": the short part is the tooltip, the long one the status tip.
void SetHint(QToolButton *b, const char *key)
{
    const QString hint = LoadStrW(QLatin1String(key));
    // Only the first bar splits the text: "Bold|Makes text bold" gives the tooltip "Bold" and the
    // status tip "Makes text bold". Without a bar, both get the whole text.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    b->setToolTip(bar < 0 ? hint : hint.left(bar));
    b->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

} // namespace

TfrmPPC::TfrmPPC(TDataHost &host, QWidget *owner) : QDialog(owner), m_host(host)
{
    setObjectName(QStringLiteral("frmPPC"));
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    labInfo = new QLabel(this);
    labInfo->setObjectName(QStringLiteral("labInfo"));
    labInfo->setWordWrap(true);
    lay->addWidget(labInfo);

    sbxMain = new QScrollArea(this);
    sbxMain->setObjectName(QStringLiteral("sbxMain"));
    sbxMain->setWidgetResizable(true);
    auto *inner = new QWidget(sbxMain);
    auto *groups = new QVBoxLayout(inner);
    // BuildGroup creates the widgets and fills the pointers in Groups[i]; the rest of the pass
    // only names them and places them in the grid, so it has to come after that call.
    for (int i = 0; i < 4; ++i) {
        Groups[i].FirstProperty = kPpcGroups[i].firstProperty;
        Groups[i].BoldByDefault = kPpcGroups[i].boldByDefault;
        BuildGroup(Groups[i], inner);
        TGroup &g = Groups[i];
        const TGroupNames &n = kPpcGroups[i];
        g.cmbFont->setObjectName(QLatin1String(n.font));
        g.fldSize->setObjectName(QLatin1String(n.size));
        g.fldColor->setObjectName(QLatin1String(n.color));
        // The button is named after its field, for example "fldColorButton" beside "fldColor".
        g.btnColor->setObjectName(QLatin1String(n.color) + QStringLiteral("Button"));
        g.btnBold->setObjectName(QLatin1String(n.bold));
        g.btnItalic->setObjectName(QLatin1String(n.italic));
        g.btnUnderline->setObjectName(QLatin1String(n.underline));
        g.btnAlignL->setObjectName(QLatin1String(n.alignL));
        g.btnAlignC->setObjectName(QLatin1String(n.alignC));
        g.btnAlignR->setObjectName(QLatin1String(n.alignR));
        groups->addWidget(g.labHeader);
        auto *rows = new QGridLayout;
        rows->setContentsMargins(16, 0, 0, 8);
        rows->addWidget(g.labFont, 0, 0);
        // The font box spans columns 1 and 2 while the size and colour fields stay in column 1.
        // Column 2 takes the spare width, so only the font box and the style row grow with the
        // dialog.
        rows->addWidget(g.cmbFont, 0, 1, 1, 2);
        rows->addWidget(g.labSize, 1, 0);
        rows->addWidget(g.fldSize, 1, 1);
        rows->addWidget(g.labColor, 2, 0);
        auto *color = new QHBoxLayout;
        color->addWidget(g.fldColor);
        color->addWidget(g.btnColor);
        rows->addLayout(color, 2, 1);
        rows->addWidget(g.labStyle, 3, 0);
        auto *style = new QHBoxLayout;
        for (QToolButton *b : {g.btnBold, g.btnItalic, g.btnUnderline})
            style->addWidget(b);
        style->addSpacing(12);
        for (QToolButton *b : {g.btnAlignL, g.btnAlignC, g.btnAlignR})
            style->addWidget(b);
        style->addStretch(1);
        rows->addLayout(style, 3, 1, 1, 2);
        rows->setColumnStretch(2, 1);
        groups->addLayout(rows);
    }
    groups->addStretch(1);
    // The scroll area takes ownership of the inner widget. QScrollArea wants the widget's layout
    // to be in place before this call, which is why the groups are laid out first.
    sbxMain->setWidget(inner);
    lay->addWidget(sbxMain, 1);

    // From here on the named members are aliases of the widgets in Groups, not further controls.
    // They can be copied only after the loop above has created the widgets, and code that replaces
    // a widget must update both places.
    cmbTOCFont = Groups[0].cmbFont;
    cmbFont = Groups[1].cmbFont;
    cmbIFont = Groups[2].cmbFont;
    cmbLFont = Groups[3].cmbFont;
    fldTOCSize = Groups[0].fldSize;
    fldSize = Groups[1].fldSize;
    fldISize = Groups[2].fldSize;
    fldLSize = Groups[3].fldSize;
    fldCTOCColor = Groups[0].fldColor;
    fldColor = Groups[1].fldColor;
    fldIColor = Groups[2].fldColor;
    fldLColor = Groups[3].fldColor;
    // Holds the addresses of the members, so that the loop below can assign through them. The six
    // columns must keep the order of the buttons array there: bold, italic, underline, left,
    // centre, right.
    QToolButton **style[4][6] = {
        {&btnTitleBold, &btnTitleItalic, &btnTitleUnderline, &btnTitleAlignL, &btnTitleAlignC, &btnTitleAlignR},
        {&btnBold, &btnItalic, &btnUnderline, &btnAlignL, &btnAlignC, &btnAlignR},
        {&btnIBold, &btnIItalic, &btnIUnderline, &btnIAlignL, &btnIAlignC, &btnIAlignR},
        {&btnLBold, &btnLItalic, &btnLUnderline, &btnLAlignL, &btnLAlignC, &btnLAlignR}};
    for (int i = 0; i < 4; ++i) {
        const TGroup &g = Groups[i];
        QToolButton *buttons[6] = {g.btnBold, g.btnItalic, g.btnUnderline, g.btnAlignL, g.btnAlignC, g.btnAlignR};
        for (int k = 0; k < 6; ++k)
            *style[i][k] = buttons[k];
    }
    connect(Groups[0].btnColor, &QToolButton::clicked, this, &TfrmPPC::fldCTOCColorButtonClick);
    connect(Groups[1].btnColor, &QToolButton::clicked, this, &TfrmPPC::fldColorButtonClick);
    connect(Groups[2].btnColor, &QToolButton::clicked, this, &TfrmPPC::fldIColorButtonClick);
    connect(Groups[3].btnColor, &QToolButton::clicked, this, &TfrmPPC::fldLColorButtonClick);

    auto *buttons = new QHBoxLayout;
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setAutoDefault(false);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // OK is the default button and the other two give up autoDefault, so Enter in a field is taken
    // as OK.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmPPC::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmPPC::btnHelpClick);
    resize(520, 640);
    // Comes last because loading and captions write to the controls of all four groups and to the
    // buttons created just above.
    FormCreate();
}

// Creates one group's widgets without placing or naming them; the constructor does both
// afterwards. They all belong to the given parent, so Qt deletes them with it and TGroup holds
// plain pointers.
void TfrmPPC::BuildGroup(TGroup &g, QWidget *parent)
{
    g.labHeader = new QLabel(parent);
    QFont bold = g.labHeader->font();
    bold.setBold(true);
    g.labHeader->setFont(bold);
    g.labFont = new QLabel(parent);
    g.labSize = new QLabel(parent);
    g.labColor = new QLabel(parent);
    g.labStyle = new QLabel(parent);
    g.cmbFont = new QComboBox(parent);
    FillFontBox(*g.cmbFont);
    g.cmbFont->setMinimumContentsLength(18);
    g.fldSize = new QLineEdit(parent);
    g.fldSize->setMaximumWidth(80);
    g.fldColor = new QLineEdit(parent);
    g.fldColor->setMaximumWidth(110);
    g.btnColor = new QToolButton(parent);
    g.btnColor->setText(QStringLiteral("..."));
    // Makes a checkable button, so its pressed state is the setting itself. An icon name is
    // optional; if the icon theme has no such icon, the button shows its letter instead.
    auto tool = [parent](const QString &text, const char *icon) {
        auto *b = new QToolButton(parent);
        b->setText(text);
        b->setCheckable(true);
        if (icon)
            b->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        return b;
    };
    g.btnBold = tool(QStringLiteral("B"), nullptr);
    g.btnItalic = tool(QStringLiteral("I"), nullptr);
    g.btnUnderline = tool(QStringLiteral("U"), nullptr);
    // Each letter is drawn in the style it switches on. The font is taken afresh from each button,
    // so that bold does not carry over to the italic or underline button.
    QFont f = g.btnBold->font();
    f.setBold(true);
    g.btnBold->setFont(f);
    f = g.btnItalic->font();
    f.setItalic(true);
    g.btnItalic->setFont(f);
    f = g.btnUnderline->font();
    f.setUnderline(true);
    g.btnUnderline->setFont(f);
    g.btnAlignL = tool(QStringLiteral("L"), "format-justify-left");
    g.btnAlignC = tool(QStringLiteral("C"), "format-justify-center");
    g.btnAlignR = tool(QStringLiteral("R"), "format-justify-right");
    // One alignment down at most: none is down only while the stored text names none.
    g.alignment = new QButtonGroup(this);
    g.alignment->setExclusive(true);
    g.alignment->addButton(g.btnAlignL, kAlignLeft);
    g.alignment->addButton(g.btnAlignC, kAlignCenter);
    g.alignment->addButton(g.btnAlignR, kAlignRight);
}

// Loading and captions are tried separately: if reading a property throws, the error is logged and
// the dialog still gets its title and captions.
void TfrmPPC::FormCreate()
{
    try {
        for (TGroup &g : Groups)
            LoadGroup(g);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmPPC.FormCreate exception: ") + What(e));
    }
    try {
        ApplyTexts();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("TfrmPPC.FormCreate exception: ") + What(e));
    }
}

// Fills one group from the properties p to p + 4, replacing missing or unreadable values with
// defaults. It sets every control explicitly, so calling it again overwrites whatever the controls
// held.
void TfrmPPC::LoadGroup(TGroup &g)
{
    const int p = g.FirstProperty;
    // Font: an empty name means the default, which need not be installed: it is shown and
    // stored by name, never replaced by a substitute.
    const QString font = m_host.GetProjectProperty(p);
    // Trimming serves only the test for emptiness; a name that is not blank is shown exactly as
    // stored.
    g.cmbFont->setCurrentText(TrimLeft(font).isEmpty() ? QStringLiteral("Verdana") : font);
    bool ok = false;
    const int size = m_host.GetProjectProperty(p + 1).toInt(&ok);
    // The flag tells a real number from a failed conversion: "0" stays 0, while an empty text or
    // "12pt" gives 10.
    g.fldSize->setText(QString::number(ok ? size : 10));
    const QString color = m_host.GetProjectProperty(p + 2);
    g.fldColor->setText(TrimLeft(color).isEmpty() ? QStringLiteral("#000000") : color);

    g.btnBold->setChecked(false);
    g.btnItalic->setChecked(false);
    g.btnUnderline->setChecked(false);
    const QString style = TrimLeft(m_host.GetProjectProperty(p + 3));
    // The style is three digits for bold, italic and underline: "101" means bold and underlined.
    // Anything shorter is treated as not set and only bold takes the group's default. The length
    // test also protects the three at() calls below.
    if (style.size() < 3) {
        g.btnBold->setChecked(g.BoldByDefault);
    } else {
        g.btnBold->setChecked(style.at(0) == QLatin1Char('1'));
        g.btnItalic->setChecked(style.at(1) == QLatin1Char('1'));
        g.btnUnderline->setChecked(style.at(2) == QLatin1Char('1'));
    }

    const QString align = m_host.GetProjectProperty(p + 4);
    // An exclusive group keeps its checked button; it lets go only while it is not exclusive.
    g.alignment->setExclusive(false);
    for (QAbstractButton *b : g.alignment->buttons())
        b->setChecked(false);
    g.alignment->setExclusive(true);
    // Left is stored as an empty text, so a property never set also shows left. The comparison is
    // exact: a text such as "c" leaves all three buttons up.
    if (align.isEmpty())
        g.btnAlignL->setChecked(true);
    else if (align == QLatin1String("C"))
        g.btnAlignC->setChecked(true);
    else if (align == QLatin1String("R"))
        g.btnAlignR->setChecked(true);
}

// Writes one group back in the form LoadGroup reads. The size goes through the same conversion, so
// a field holding "abc" is stored as "10".
void TfrmPPC::StoreGroup(const TGroup &g)
{
    const int p = g.FirstProperty;
    m_host.SetProjectProperty(p, PlainFontFamily(g.cmbFont->currentText()));
    bool ok = false;
    const int size = g.fldSize->text().toInt(&ok);
    m_host.SetProjectProperty(p + 1, QString::number(ok ? size : 10));
    m_host.SetProjectProperty(p + 2, g.fldColor->text());
    auto bit = [](const QToolButton *b) { return b->isChecked() ? QLatin1Char('1') : QLatin1Char('0'); };
    // Starting from an empty QString makes each + append one character: bold and underline down
    // gives "101".
    m_host.SetProjectProperty(p + 3, QString() + bit(g.btnBold) + bit(g.btnItalic) + bit(g.btnUnderline));
    // With no alignment button down nothing is written, so a stored text that LoadGroup did not
    // recognise survives OK unchanged.
    if (g.btnAlignL->isChecked())
        m_host.SetProjectProperty(p + 4, QString());
    else if (g.btnAlignC->isChecked())
        m_host.SetProjectProperty(p + 4, QStringLiteral("C"));
    else if (g.btnAlignR->isChecked())
        m_host.SetProjectProperty(p + 4, QStringLiteral("R"));
}

// Sets everything that depends on the language. It reads the header keys from kPpcGroups by index,
// and touches no value the user can edit.
void TfrmPPC::ApplyTexts()
{
    setWindowTitle(PPCText("IDS_POCKETPC_OPTIONS"));
    labInfo->setText(PPCText("IDS_PPC_INFO"));
    for (int i = 0; i < 4; ++i) {
        TGroup &g = Groups[i];
        g.labHeader->setText(PPCText(kPpcGroups[i].header));
        g.labFont->setText(PPCText("IDS_FONT"));
        g.labSize->setText(PPCText("IDS_SIZE"));
        g.labColor->setText(PPCText("IDS_COLOR"));
        g.labStyle->setText(PPCText("IDS_STYLE_AND_ALIGNMENT"));
        SetHint(g.btnBold, "IDS_BOLD_HINT");
        SetHint(g.btnItalic, "IDS_ITALIC_HINT");
        SetHint(g.btnUnderline, "IDS_UNDERLINE_HINT");
        SetHint(g.btnAlignL, "IDS_ALIGN_LEFT_HINT");
        SetHint(g.btnAlignC, "IDS_ALIGN_CENTER_HINT");
        SetHint(g.btnAlignR, "IDS_ALIGN_RIGHT_HINT");
    }
    btnOK->setText(PPCText("IDS_OK"));
    btnCancel->setText(PPCText("IDS_CANCEL"));
}

void TfrmPPC::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Runs at every show. The help button keeps its "?" from the constructor and gets only a tooltip
// here.
void TfrmPPC::FormShow() { btnHelp->setToolTip(LoadStrWDef(QStringLiteral("IDS_HELP"), QStringLiteral("Help"))); }

// accept() stands after the loop inside the try, so the dialog closes only when all four groups
// were stored; an exception is logged and leaves it open.
void TfrmPPC::btnOKClick()
{
    try {
        for (const TGroup &g : Groups)
            StoreGroup(g);
        accept();
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("btnOKClick exception: ") + What(e));
    }
}

void TfrmPPC::PickColor(TGroup &g)
{
    // The picker gives back the text it was handed when it is cancelled.
    g.fldColor->setText(PickWebColor(g.fldColor->text()));
}

void TfrmPPC::btnHelpClick() { ShowOptionsHelp(this, 10307); }

} // namespace qv
