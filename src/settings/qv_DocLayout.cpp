// The Layout page of the printed-document options: its controls, captions and the TOC/Index rule.

#include "settings/qv_DocLayout.h"

#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "platform/system/Exception.h"
#include "settings/qv_Doc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// Builds the layout controls, gives them their captions and keeps two rules between them: the
// index depends on the table of contents, and at most one of the three alignment buttons is down.
// The constructor creates the groups, places them in one grid, connects the clicks and then calls
// FormCreate, which needs every captioned control to exist. Values are neither loaded nor stored
// here. Code that fills the page sets the alignment through SetAfterHelpTextAlignment and calls
// xbxIncludeTOCClick after setting the TOC box, because changes made from code raise no clicked
// signal.
QString DocLayoutText(const char *key) { return LoadStrW(QLatin1String(key)); }

// A plain line edit without validator or range: it accepts any text, also an empty one, and leaves
// the conversion to a number to the code that reads it.
QLineEdit *NumberBox(QWidget *parent, const char *name)
{
    auto *e = Named(new QLineEdit(parent), name);
    e->setMaximumWidth(70);
    return e;
}

// The button is checkable but not auto-exclusive, because all three alignment buttons may be up at
// once, which Qt's exclusive mode would prevent. The constructor's click handler lifts the others
// instead.
QToolButton *AlignButton(QWidget *parent, const char *name, const char *text)
{
    auto *b = Named(new QToolButton(parent), name);
    b->setCheckable(true);
    b->setText(QLatin1String(text));
    b->setMinimumWidth(28);
    return b;
}

} // namespace

// No host is passed in, so nothing on this page writes project properties directly. The controls
// sit below pnlMain, which fills the form without a margin.
TfrmDocLayout::TfrmDocLayout(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDocLayout"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlMain = Named(new QWidget(this), "pnlMain");
    outer->addWidget(pnlMain);
    auto *grid = new QGridLayout(pnlMain);

    labLayout = Named(new QLabel(pnlMain), "labLayout");
    // The font is copied, changed and set again, since changing the copy does not touch the label.
    // The heading follows the label's own font: 9 points become 13, in bold.
    QFont heading = labLayout->font();
    heading.setBold(true);
    heading.setPointSize(heading.pointSize() + 4);
    labLayout->setFont(heading);
    grid->addWidget(labLayout, 0, 0, 1, 2);

    // Puts a label in the given column and its field in the next one, so a pair at column 2 also
    // uses column 3. Left alignment keeps the field at its own width instead of stretching it over
    // the cell.
    auto pairRow = [](QGridLayout *g, int row, int col, QLabel *label, QWidget *field) {
        g->addWidget(label, row, col);
        g->addWidget(field, row, col + 1, Qt::AlignLeft);
    };

    grpMargins = Named(new QGroupBox(pnlMain), "grpMargins");
    {
        auto *g = new QGridLayout(grpMargins);
        labLeft = Named(new QLabel(grpMargins), "labLeft");
        labRight = Named(new QLabel(grpMargins), "labRight");
        labTop = Named(new QLabel(grpMargins), "labTop");
        labBottom = Named(new QLabel(grpMargins), "labBottom");
        fldLeft = NumberBox(grpMargins, "fldLeft");
        fldRight = NumberBox(grpMargins, "fldRight");
        fldTop = NumberBox(grpMargins, "fldTop");
        fldBottom = NumberBox(grpMargins, "fldBottom");
        // Two pairs share a row, in columns 0 and 1 and columns 2 and 3. The spare width goes to
        // the last column, which keeps labels and fields close together.
        pairRow(g, 0, 0, labLeft, fldLeft);
        pairRow(g, 0, 2, labRight, fldRight);
        pairRow(g, 1, 0, labTop, fldTop);
        pairRow(g, 1, 2, labBottom, fldBottom);
        g->setColumnStretch(3, 1);
    }
    grpDistance = Named(new QGroupBox(pnlMain), "grpDistance");
    {
        auto *g = new QGridLayout(grpDistance);
        labHeaderGap = Named(new QLabel(grpDistance), "labHeaderGap");
        labFooterGap = Named(new QLabel(grpDistance), "labFooterGap");
        fldHeaderGap = NumberBox(grpDistance, "fldHeaderGap");
        fldFooterGap = NumberBox(grpDistance, "fldFooterGap");
        pairRow(g, 0, 0, labHeaderGap, fldHeaderGap);
        pairRow(g, 1, 0, labFooterGap, fldFooterGap);
        g->setColumnStretch(1, 1);
    }
    grpIncludePages = Named(new QGroupBox(pnlMain), "grpIncludePages");
    {
        auto *g = new QGridLayout(grpIncludePages);
        // The table holds the addresses of the member pointers because the check boxes do not
        // exist yet; the loop creates each box and stores it through its address. Column 0 has the
        // page and column 1 the blank page after it. The TOC, for example, is at row 2, column 0
        // and its blank page at row 2, column 1. The back cover in row 5 has no such partner.
        const std::tuple<QCheckBox **, const char *, int, int> boxes[] = {
            {&xbxIncludeCoverPage, "xbxIncludeCoverPage", 0, 0},   {&xbxAddBlankAfterFP, "xbxAddBlankAfterFP", 0, 1},
            {&xbxIncludeForeword, "xbxIncludeForeword", 1, 0},     {&xbxAddBlankAfterForeword, "xbxAddBlankAfterForeword", 1, 1},
            {&xbxIncludeTOC, "xbxIncludeTOC", 2, 0},               {&xbxAddBlankAfterTOC, "xbxAddBlankAfterTOC", 2, 1},
            {&xbxIncludeAppendix, "xbxIncludeAppendix", 3, 0},     {&xbxAddBlankAfterAppendix, "xbxAddBlankAfterAppendix", 3, 1},
            {&xbxIncludeIndex, "xbxIncludeIndex", 4, 0},           {&xbxAddBlankAfterIndex, "xbxAddBlankAfterIndex", 4, 1},
            {&xbxIncludeBackCover, "xbxIncludeBackCover", 5, 0}};
        // Has to run before the connect for xbxIncludeTOC and before FormCreate, since both use
        // pointers that are filled here.
        for (const auto &[box, name, row, col] : boxes) {
            *box = Named(new QCheckBox(grpIncludePages), name);
            g->addWidget(*box, row, col);
        }
        g->setColumnStretch(1, 1);
    }
    grpSpaceAfter = Named(new QGroupBox(pnlMain), "grpSpaceAfter");
    {
        auto *g = new QGridLayout(grpSpaceAfter);
        labLinesAfterHeadings = Named(new QLabel(grpSpaceAfter), "labLinesAfterHeadings");
        labLinesAfterTopics = Named(new QLabel(grpSpaceAfter), "labLinesAfterTopics");
        fldLinesAfterHeadings = NumberBox(grpSpaceAfter, "fldLinesAfterHeadings");
        fldLinesAfterTopics = NumberBox(grpSpaceAfter, "fldLinesAfterTopics");
        pairRow(g, 0, 0, labLinesAfterHeadings, fldLinesAfterHeadings);
        pairRow(g, 1, 0, labLinesAfterTopics, fldLinesAfterTopics);
        g->setColumnStretch(1, 1);
    }
    grpAfterHelpText = Named(new QGroupBox(pnlMain), "grpAfterHelpText");
    {
        auto *g = new QGridLayout(grpAfterHelpText);
        labTextAfterHelpText = Named(new QLabel(grpAfterHelpText), "labTextAfterHelpText");
        fldTextAfterHelpText = Named(new QLineEdit(grpAfterHelpText), "fldTextAfterHelpText");
        // Longer text is cut to 255 characters, also when it is set from code.
        fldTextAfterHelpText->setMaxLength(255);
        auto *align = new QHBoxLayout;
        align->setSpacing(1);
        btnAHTLeft = AlignButton(grpAfterHelpText, "btnAHTLeft", "L");
        btnAHTCenter = AlignButton(grpAfterHelpText, "btnAHTCenter", "C");
        btnAHTRight = AlignButton(grpAfterHelpText, "btnAHTRight", "R");
        // The handler captures the button by value, since the loop variable is gone when a click
        // arrives. With C down, a click on R arrives with down true and lifts L and C, so the
        // alignment becomes 2. A second click on R arrives with down false, nothing is down any
        // more and the alignment is -1. Lifting a button with setChecked raises no clicked signal,
        // so the handler does not call itself.
        for (QToolButton *b : {btnAHTLeft, btnAHTCenter, btnAHTRight}) {
            align->addWidget(b);
            connect(b, &QToolButton::clicked, this, [this, b](bool down) {
                // At most one is down; a button clicked up leaves all three up.
                if (down)
                    for (QToolButton *o : {btnAHTLeft, btnAHTCenter, btnAHTRight})
                        if (o != b)
                            o->setChecked(false);
                // Runs for all three buttons, on the way down and on the way up, and after the
                // others were lifted, so AfterHelpTextAlignment already gives the new value.
                btnAHTLeftClick();
            });
        }
        align->addStretch(1);
        xbxAddHLineAHT = Named(new QCheckBox(grpAfterHelpText), "xbxAddHLineAHT");
        labBlankLinesAHT = Named(new QLabel(grpAfterHelpText), "labBlankLinesAHT");
        fldBlankLinesAHT = NumberBox(grpAfterHelpText, "fldBlankLinesAHT");
        g->addWidget(labTextAfterHelpText, 0, 0);
        g->addWidget(fldTextAfterHelpText, 0, 1, 1, 3);
        g->addLayout(align, 1, 1, 1, 3);
        g->addWidget(xbxAddHLineAHT, 2, 0, 1, 2);
        g->addWidget(labBlankLinesAHT, 2, 2, Qt::AlignRight);
        g->addWidget(fldBlankLinesAHT, 2, 3);
        g->setColumnStretch(1, 1);
    }
    grpPrinter = Named(new QGroupBox(pnlMain), "grpPrinter");
    {
        auto *g = new QGridLayout(grpPrinter);
        labPageSize = Named(new QLabel(grpPrinter), "labPageSize");
        fldPageSize = Named(new QComboBox(grpPrinter), "fldPageSize");
        fldPageSize->addItems(DocPageSizeNames());
        // Adding items to an empty combo box selects the first one. Going back to -1 shows no page
        // size until one is chosen or set.
        fldPageSize->setCurrentIndex(-1);
        pairRow(g, 0, 0, labPageSize, fldPageSize);
        g->setColumnStretch(1, 1);
    }
    grpOrientation = Named(new QGroupBox(pnlMain), "grpOrientation");
    {
        auto *h = new QHBoxLayout(grpOrientation);
        xbxPortrait = Named(new QRadioButton(grpOrientation), "xbxPortrait");
        xbxLandscape = Named(new QRadioButton(grpOrientation), "xbxLandscape");
        // Makes portrait and landscape exclusive. Neither is checked here, so the page has no
        // orientation until one is set or clicked.
        auto *pair = new QButtonGroup(grpOrientation);
        pair->addButton(xbxPortrait);
        pair->addButton(xbxLandscape);
        h->addWidget(xbxPortrait);
        h->addWidget(xbxLandscape);
        h->addStretch(1);
    }
    grid->addWidget(grpMargins, 1, 0);
    grid->addWidget(grpDistance, 1, 1);
    grid->addWidget(grpIncludePages, 2, 0, 1, 2);
    grid->addWidget(grpSpaceAfter, 3, 0);
    // Spans rows 3 and 4 of the right column, beside the space-after group and the printer group,
    // because it is taller than either needs to be. Row 6 stays empty and takes the spare height.
    grid->addWidget(grpAfterHelpText, 3, 1, 2, 1);
    grid->addWidget(grpPrinter, 4, 0);
    grid->addWidget(grpOrientation, 5, 0);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // Covers clicks by the author; a state set with setChecked does not reach the handler.
    connect(xbxIncludeTOC, &QCheckBox::clicked, this, &TfrmDocLayout::xbxIncludeTOCClick);
    FormCreate();
}

// Loads the captions by key in two passes, one for labels that end in a colon and one for the
// rest. If a text fails to load, the captions already set stay and the error is logged, so the
// page still opens.
void TfrmDocLayout::FormCreate()
{
    try {
        // The unit is appended in code, so the translated texts must not contain it: a text
        // "Margins" becomes "Margins (mm)".
        const QString mm = QStringLiteral(" (mm)");
        labLayout->setText(DocLayoutText("IDS_LAYOUT"));
        grpMargins->setTitle(DocLayoutText("IDS_MARGINS") + mm);
        grpDistance->setTitle(DocLayoutText("IDS_DISTANCE_FROM_PAGE") + mm);
        // The colon is added here and not in the texts, which lets other places use the same keys
        // without one.
        const std::pair<QLabel *, const char *> colon[] = {{labLeft, "IDS_LEFT"},          {labRight, "IDS_RIGHT"},
                                                          {labTop, "IDS_TOP"},            {labBottom, "IDS_BOTTOM"},
                                                          {labHeaderGap, "IDS_HEADER"},   {labFooterGap, "IDS_FOOTER"}};
        for (const auto &[label, key] : colon)
            label->setText(DocLayoutText(key) + QLatin1Char(':'));
        // Labels, buttons and group boxes share this table as QWidget pointers. A new control of
        // one of these kinds needs just a row here, provided the constructor creates it first.
        const std::pair<QWidget *, const char *> plain[] = {
            {grpIncludePages, "IDS_INCLUDE_THESE_PAGES"},
            {xbxIncludeCoverPage, "IDS_FRONT_COVER"},
            {xbxAddBlankAfterFP, "IDS_ADD_BLANK_AFTER_FRONT_COVER"},
            {xbxIncludeForeword, "IDS_FOREWORD"},
            {xbxAddBlankAfterForeword, "IDS_ADD_BLANK_AFTER_FOREWORD"},
            {xbxIncludeTOC, "IDS_TABLE_OF_CONTENTS"},
            {xbxAddBlankAfterTOC, "IDS_ADD_BLANK_AFTER_TOC"},
            {xbxIncludeAppendix, "IDS_APPENDIX"},
            {xbxAddBlankAfterAppendix, "IDS_ADD_BLANK_AFTER_APPENDIX"},
            {xbxIncludeIndex, "IDS_INDEX"},
            {xbxAddBlankAfterIndex, "IDS_ADD_BLANK_AFTER_INDEX"},
            {xbxIncludeBackCover, "IDS_BACK_COVER"},
            {grpSpaceAfter, "IDS_SPACE_AFTER_HEADING"},
            {labLinesAfterHeadings, "IDS_BLANK_LINES_AFTER_HEADINGS"},
            {labLinesAfterTopics, "IDS_BLANK_LINES_AFTER_TITLES"},
            {grpAfterHelpText, "IDS_LAYOUT_AFTER_HELP_TEXT"},
            {labTextAfterHelpText, "IDS_TEXT_AFTER_HELP_TEXT"},
            {xbxAddHLineAHT, "IDS_ADD_HORIZONTAL_LINE"},
            {labBlankLinesAHT, "IDS_BLANK_LINES"},
            {grpPrinter, "IDS_PRINTER_SETTINGS"},
            {labPageSize, "IDS_PAGE_SIZE"},
            {grpOrientation, "IDS_PAGE_ORIENTATION"},
            {xbxPortrait, "IDS_PORTRAIT"},
            {xbxLandscape, "IDS_LANDSCAPE"}};
        // The casts find the right setter: setText for labels and for buttons, which include check
        // boxes and radio buttons, and setTitle for group boxes. A widget of another kind would be
        // passed over without a message.
        for (const auto &[w, key] : plain) {
            if (auto *l = qobject_cast<QLabel *>(w))
                l->setText(DocLayoutText(key));
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                b->setText(DocLayoutText(key));
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                g->setTitle(DocLayoutText(key));
        }
        // A translated "Blank lines:" keeps all of its caption beside its box.
        labBlankLinesAHT->setMinimumWidth(QVGetLabelWidth(labBlankLinesAHT->text()) + 4);
    } catch (const std::exception &e) {
        // Only the captions.
        LogErrorLine(QStringLiteral("TfrmDocLayout.FormCreate"), What(e));
    }
}

// Switching the TOC off also clears the index and disables its box. Switching it on enables the
// box but does not tick it again: with both ticked, turning the TOC off and on leaves the index
// unticked. The boxes for blank pages are not affected.
void TfrmDocLayout::xbxIncludeTOCClick()
{
    const bool toc = xbxIncludeTOC->isChecked();
    if (!toc)
        xbxIncludeIndex->setChecked(false);
    xbxIncludeIndex->setEnabled(toc);
}

// Returns 0 for left, 1 for centre, 2 for right and -1 when no button is down, so callers must be
// ready for -1. The click handler and SetAfterHelpTextAlignment leave at most one button down, so
// the order of the tests does not matter.
int TfrmDocLayout::AfterHelpTextAlignment() const
{
    if (btnAHTLeft->isChecked())
        return 0;
    if (btnAHTCenter->isChecked())
        return 1;
    if (btnAHTRight->isChecked())
        return 2;
    return -1;
}

// Sets all three buttons, so the previous choice is lifted in the same call: 1 leaves C down and L
// and R up. Values outside 0 to 2 are ignored and the buttons keep their state, so passing -1 does
// not clear a choice. No clicked signal is raised, so btnAHTLeftClick does not run from here.
void TfrmDocLayout::SetAfterHelpTextAlignment(int alignment)
{
    if (alignment < 0 || alignment > 2)
        return;
    btnAHTLeft->setChecked(alignment == 0);
    btnAHTCenter->setChecked(alignment == 1);
    btnAHTRight->setChecked(alignment == 2);
}

} // namespace qv
