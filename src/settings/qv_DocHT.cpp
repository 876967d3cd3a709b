// The Help Text page of the printed-document options: title settings with their preview,
// the header and footer documents and the page numbers.

#include "settings/qv_DocHT.h"

#include "common/qv_FormParts.h"
#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "common/qv_generic.h"
#include "data/qv_DataHost.h"
#include "data/qv_PropertyNumbers.h"
#include "platform/richtext/RichViewEdit.h"
#include "platform/system/Exception.h"
#include "settings/qv_Doc.h"
#include "settings/qv_DocPages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

// Builds the controls for titles, header, footer and page numbers, gives them their captions and
// reacts to clicks. The constructor creates both tabs, connects the signals and then calls
// FormCreate, which needs the finished controls. Style changes in the three TDocStyleGroup objects
// go out through OnSimulate, and presses in the two band editors through OnPictureTarget; both
// callbacks may stay empty. Clicks on the connected check boxes and radio buttons go to handlers
// that write the optimisation properties through m_host, and three of them also run
// ApplyEnableRules. The settings themselves are neither loaded nor stored here, so code that fills
// the controls has to call ApplyEnableRules afterwards.
QString DocHTText(const char *key) { return LoadStrW(QLatin1String(key)); }

// Header and footer share this function, so both editors get the same set-up, height and frame.
// The parent owns the returned editor.
RichViewEdit *BandEditor(QWidget *parent, const char *name)
{
    auto *rv = Named(new RichViewEdit(parent), name);
    SetUpDocEditor(*rv);
    // One line of text between dotted frames.
    rv->setFixedHeight(38);
    // With Qt's default policy a second line of text would bring up a scroll bar and take width
    // from the 38-pixel band.
    rv->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The QTextEdit selector also matches classes derived from it, so the rule is not tied to the
    // exact class of the editor.
    rv->setStyleSheet(QStringLiteral("QTextEdit { border: 1px dotted #808080; background: white; }"));
    return rv;
}

// Negative spacing is allowed. The spin box clamps values set from code as well as typed ones: 450
// becomes 300 and -500 becomes -300.
QSpinBox *SpacingBox(QWidget *parent, const char *name)
{
    auto *s = Named(new QSpinBox(parent), name);
    s->setRange(-300, 300);
    s->setSingleStep(1);
    return s;
}

} // namespace

// The form keeps a reference to the host, not a copy, so the host must outlive it. Connections
// come after both tabs are built because they use the control pointers, which are null until then.
TfrmDocHT::TfrmDocHT(TDataHost &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("frmDocHT"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The controls hang below this panel and not directly below the form, so the page can be moved
    // to another parent in one piece. Both layouts around it have zero margins and add no border
    // of their own.
    pnlMain = Named(new QWidget(this), "pnlMain");
    outer->addWidget(pnlMain);
    auto *v = new QVBoxLayout(pnlMain);
    v->setContentsMargins(0, 0, 0, 0);
    pcHT = Named(new QTabWidget(pnlMain), "pcHT");
    v->addWidget(pcHT);

    // Heading and Topic Title Settings.
    tsHeadngTopicTitles = Named(new QWidget, "tsHeadngTopicTitles");
    {
        auto *g = new QVBoxLayout(tsHeadngTopicTitles);
        cbxUseNonscroll = Named(new QRadioButton(tsHeadngTopicTitles), "cbxUseNonscroll");
        cbxUseTitle = Named(new QRadioButton(tsHeadngTopicTitles), "cbxUseTitle");
        // The group makes the two choices exclusive: checking one clears the other.
        // ApplyEnableRules relies on this and looks at cbxUseTitle alone.
        auto *pair = new QButtonGroup(tsHeadngTopicTitles);
        pair->addButton(cbxUseNonscroll);
        pair->addButton(cbxUseTitle);
        g->addWidget(cbxUseNonscroll);
        g->addWidget(cbxUseTitle);
        pnlTitles = Named(new QWidget(tsHeadngTopicTitles), "pnlTitles");
        auto *t = new QGridLayout(pnlTitles);
        // The left margin of 16 indents the panel below the radio buttons, to show that it depends
        // on them.
        t->setContentsMargins(16, 0, 0, 0);
        grpHTH = Named(new QGroupBox(pnlTitles), "grpHTH");
        {
            auto *gv = new QVBoxLayout(grpHTH);
            // The style controls are built inside TDocStyleGroup; the form places its Panel and
            // listens to OnChange. The form owns the group object through the unique_ptr.
            HTH = std::make_unique<TDocStyleGroup>(grpHTH, TDocStyleGroup::Kind{"HTH", "HTHAlignment", true});
            gv->addWidget(HTH->Panel);
            xbxHTHAddLine = Named(new QCheckBox(grpHTH), "xbxHTHAddLine");
            xbxAddPageBreakAfterHeading = Named(new QCheckBox(grpHTH), "xbxAddPageBreakAfterHeading");
            xbxDoNotAddHeadings = Named(new QCheckBox(grpHTH), "xbxDoNotAddHeadings");
            gv->addWidget(xbxHTHAddLine);
            gv->addWidget(xbxAddPageBreakAfterHeading);
            gv->addWidget(xbxDoNotAddHeadings);
            gv->addStretch(1);
        }
        grpHTT = Named(new QGroupBox(pnlTitles), "grpHTT");
        {
            auto *gv = new QVBoxLayout(grpHTT);
            HTT = std::make_unique<TDocStyleGroup>(grpHTT, TDocStyleGroup::Kind{"HTT", "HTTAlignment", true});
            gv->addWidget(HTT->Panel);
            xbxHTTAddLine = Named(new QCheckBox(grpHTT), "xbxHTTAddLine");
            xbxAddPageBreakAfterTopic = Named(new QCheckBox(grpHTT), "xbxAddPageBreakAfterTopic");
            xbxFirstTopicAfterHeadingStartsNewPage = Named(new QCheckBox(grpHTT), "xbxFirstTopicAfterHeadingStartsNewPage");
            gv->addWidget(xbxHTTAddLine);
            gv->addWidget(xbxAddPageBreakAfterTopic);
            gv->addWidget(xbxFirstTopicAfterHeadingStartsNewPage);
            gv->addStretch(1);
        }
        // The sample: a white sheet with a heading title, a page title and page text.
        pnlSample = Named(new QWidget(pnlTitles), "pnlSample");
        // A plain child widget does not paint its own background, so without this the white
        // palette colour set next would not show.
        pnlSample->setAutoFillBackground(true);
        {
            QPalette p = pnlSample->palette();
            p.setColor(QPalette::Window, Qt::white);
            pnlSample->setPalette(p);
        }
        auto *s = new QVBoxLayout(pnlSample);
        labHTH = Named(new QLabel(pnlSample), "labHTH");
        labHTT = Named(new QLabel(pnlSample), "labHTT");
        labHT = Named(new QLabel(pnlSample), "labHT");
        // QLabel guesses the format by default and would treat a title such as "<b>Setup</b>" as
        // markup. Plain text shows the characters as they were typed.
        for (QLabel *l : {labHTH, labHTT, labHT})
            l->setTextFormat(Qt::PlainText);
        // These fonts set the starting look: heading title bold and underlined, page title bold,
        // page text plain. No size is given, so Qt's default size applies until other code sets
        // one.
        QFont hth(QStringLiteral("Arial"));
        hth.setBold(true);
        hth.setUnderline(true);
        labHTH->setFont(hth);
        QFont htt(QStringLiteral("Arial"));
        htt.setBold(true);
        labHTT->setFont(htt);
        labHT->setFont(QFont(QStringLiteral("Arial")));
        labHT->setWordWrap(true);
        labHT->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        s->addWidget(labHTH);
        s->addWidget(labHTT);
        // The page text takes the spare height, which keeps the two titles together at the top of
        // the sheet. Its top alignment makes the text start right below them.
        s->addWidget(labHT, 1);
        pnlSample->setMinimumHeight(140);
        // The two title groups one above the other, the sample beside them: side by side the
        // groups' check boxes (French, Italian, Spanish) made the dialog wider than a screen
        // 1,024 pixels wide.
        t->addWidget(grpHTH, 0, 0);
        t->addWidget(grpHTT, 1, 0);
        // The sample covers both rows of column 1, and that column gets the spare width, so
        // widening the dialog enlarges the sample and not the title groups.
        t->addWidget(pnlSample, 0, 1, 2, 1);
        t->setColumnStretch(1, 1);
        g->addWidget(pnlTitles, 1);
    }
    // The tab widget becomes the parent of the page here, which was created without one. The
    // caption stays empty until FormCreate sets it.
    pcHT->addTab(tsHeadngTopicTitles, QString());

    // Header/Footer.
    tsHeader = Named(new QWidget, "tsHeader");
    {
        auto *g = new QGridLayout(tsHeader);
        labHeader = Named(new QLabel(tsHeader), "labHeader");
        labFooter = Named(new QLabel(tsHeader), "labFooter");
        rvHeader = BandEditor(tsHeader, "rvHeader");
        rvFooter = BandEditor(tsHeader, "rvFooter");
        g->addWidget(labHeader, 0, 0);
        g->addWidget(rvHeader, 0, 1);
        g->addWidget(labFooter, 1, 0);
        g->addWidget(rvFooter, 1, 1);
        // This check box sits beside pnlPageNumbers and not inside it. As a child it would be
        // disabled together with the panel, and the author could not switch page numbers back on.
        grpIncludePageNumbers = Named(new QCheckBox(tsHeader), "grpIncludePageNumbers");
        g->addWidget(grpIncludePageNumbers, 2, 0, 1, 2);
        pnlPageNumbers = Named(new QGroupBox(tsHeader), "pnlPageNumbers");
        {
            auto *p = new QGridLayout(pnlPageNumbers);
            labPageNumberFormat = Named(new QLabel(pnlPageNumbers), "labPageNumberFormat");
            fldPageNumberFormat = Named(new QLineEdit(pnlPageNumbers), "fldPageNumberFormat");
            // The limit also applies to text set from code: of 300 characters the first 255 are
            // kept.
            fldPageNumberFormat->setMaxLength(255);
            p->addWidget(labPageNumberFormat, 0, 0);
            p->addWidget(fldPageNumberFormat, 0, 1, 1, 3);
            grpShowIn = Named(new QGroupBox(pnlPageNumbers), "grpShowIn");
            {
                auto *sg = new QGridLayout(grpShowIn);
                cbxPNHeader = Named(new QRadioButton(grpShowIn), "cbxPNHeader");
                cbxPNFooter = Named(new QRadioButton(grpShowIn), "cbxPNFooter");
                // The position is either header or footer. The choice does not affect the two
                // spacing boxes, which keep separate values and are enabled or disabled together
                // with the whole panel.
                auto *pair = new QButtonGroup(grpShowIn);
                pair->addButton(cbxPNHeader);
                pair->addButton(cbxPNFooter);
                labVerticalSpacing = Named(new QLabel(grpShowIn), "labVerticalSpacing");
                fldHeaderVPos = SpacingBox(grpShowIn, "fldHeaderVPos");
                fldFooterVPos = SpacingBox(grpShowIn, "fldFooterVPos");
                sg->addWidget(labVerticalSpacing, 0, 1);
                sg->addWidget(cbxPNHeader, 1, 0);
                sg->addWidget(fldHeaderVPos, 1, 1);
                sg->addWidget(cbxPNFooter, 2, 0);
                sg->addWidget(fldFooterVPos, 2, 1);
                // Column 2 is empty and takes up the spare width, so the spacing boxes stay next
                // to their radio buttons.
                sg->setColumnStretch(2, 1);
            }
            p->addWidget(grpShowIn, 1, 0, 1, 2);
            PN = std::make_unique<TDocStyleGroup>(pnlPageNumbers, TDocStyleGroup::Kind{"PN", "PNAlignment", true});
            p->addWidget(PN->Panel, 1, 2, 1, 2);
            p->setColumnStretch(3, 1);
        }
        g->addWidget(pnlPageNumbers, 3, 0, 1, 2);
        g->setColumnStretch(1, 1);
        // The empty row 4 takes the spare height and keeps the rows above it at the top.
        g->setRowStretch(4, 1);
    }
    pcHT->addTab(tsHeader, QString());

    // The three groups share one handler, so a change in any of them asks for a new preview.
    // Capturing this is sound because the form owns the groups.
    for (TDocStyleGroup *group : {HTH.get(), HTT.get(), PN.get()})
        group->OnChange = [this] { fldHTHFontChange(); };
    // Each row ties a button to its handler, and a new option that must reset the optimisation
    // needs a row here. The handlers take no argument, so Qt drops the checked flag and they read
    // the state from the control where they need it.
    const std::pair<QAbstractButton *, void (TfrmDocHT::*)()> clicks[] = {
        {xbxHTHAddLine, &TfrmDocHT::xbxHTHAddLineClick},
        {xbxAddPageBreakAfterHeading, &TfrmDocHT::xbxAddPageBreakAfterHeadingClick},
        {xbxDoNotAddHeadings, &TfrmDocHT::xbxDoNotAddHeadingsClick},
        {xbxHTTAddLine, &TfrmDocHT::xbxHTTAddLineClick},
        {xbxAddPageBreakAfterTopic, &TfrmDocHT::xbxAddPageBreakAfterTopicClick},
        {xbxFirstTopicAfterHeadingStartsNewPage, &TfrmDocHT::xbxFirstTopicAfterHeadingStartsNewPageClick},
        {cbxUseNonscroll, &TfrmDocHT::cbxUseNonscrollClick},
        {cbxUseTitle, &TfrmDocHT::cbxUseTitleClick},
        {grpIncludePageNumbers, &TfrmDocHT::grpIncludePageNumbersClick}};
    for (const auto &[button, handler] : clicks)
        connect(button, &QAbstractButton::clicked, this, handler);
    // A click into a band editor makes it the picture target.
    rvHeader->viewport()->installEventFilter(this);
    rvFooter->viewport()->installEventFilter(this);
    FormCreate();
}

// Defaulted here and not in the header, where TDocStyleGroup is only declared: the unique_ptr
// members need the complete type to delete their objects.
TfrmDocHT::~TfrmDocHT() = default;

// Tabs are found through their page widget, so their order can change without mixing up the
// captions. If loading a text throws, the captions set so far stay, the rest keep their previous
// text, and the form remains usable.
void TfrmDocHT::FormCreate()
{
    try {
        pcHT->setTabText(pcHT->indexOf(tsHeadngTopicTitles), DocHTText("IDS_HEADING_TOPIC_TITLE_SETTINGS"));
        pcHT->setTabText(pcHT->indexOf(tsHeader), DocHTText("IDS_HEADER_FOOTER"));
        labHeader->setText(DocHTText("IDS_HEADER") + QLatin1Char(':'));
        labFooter->setText(DocHTText("IDS_FOOTER") + QLatin1Char(':'));
        cbxPNHeader->setText(DocHTText("IDS_HEADER"));
        cbxPNFooter->setText(DocHTText("IDS_FOOTER"));
        grpIncludePageNumbers->setText(DocHTText("IDS_2_INCLUDE_PAGE_NUMBERS"));
        labPageNumberFormat->setText(DocHTText("IDS_PAGE_NUMBER_FORMAT"));
        grpShowIn->setTitle(DocHTText("IDS_SHOW_HEADER_FOOTER"));
        labVerticalSpacing->setText(DocHTText("IDS_VERTICAL_SPACING"));
        cbxUseNonscroll->setText(DocHTText("IDS_USE_EXISTING_NONSCROLL"));
        cbxUseTitle->setText(DocHTText("IDS_IGNORE_NONSCROLL_USE_TOPIC_TITLE_INSTEAD"));
        grpHTH->setTitle(DocHTText("IDS_HEADING_TITLE"));
        grpHTT->setTitle(DocHTText("IDS_TOPIC_TITLE"));
        xbxHTHAddLine->setText(DocHTText("IDS_ADD_HORIZONTAL_LINE"));
        xbxHTTAddLine->setText(DocHTText("IDS_ADD_HORIZONTAL_LINE"));
        xbxAddPageBreakAfterHeading->setText(DocHTText("IDS_START_ON_NEW_PAGE"));
        xbxAddPageBreakAfterTopic->setText(DocHTText("IDS_START_ON_NEW_PAGE"));
        xbxDoNotAddHeadings->setText(DocHTText("IDS_DO_NOT_ADD_HEADINGS"));
        xbxFirstTopicAfterHeadingStartsNewPage->setText(DocHTText("IDS_2_FIRST_TOPIC_AFTER_HEADING"));
        for (TDocStyleGroup *group : {HTH.get(), HTT.get(), PN.get()})
            group->SetTexts();
        // As wide as its translated caption plus the box.
        grpIncludePageNumbers->setMinimumWidth(QVGetLabelWidth(grpIncludePageNumbers->text()) + 22);
    } catch (const std::exception &e) {
        // Only the captions.
        LogErrorLine(QStringLiteral("TfrmDocHT.FormCreate"), What(e));
    }
}

// Serves all three style groups, page numbers included, in spite of its name. The test is needed
// because calling an empty std::function throws, and the callback is empty until someone sets it.
void TfrmDocHT::fldHTHFontChange()
{
    if (OnSimulate)
        OnSimulate();
}

// Both properties are written at the moment of the click. Nothing in this class sets them back, so
// repeated calls do no more than write "N" again.
void TfrmDocHT::ResetOptimisation()
{
    // The next PDF and printed-document compiles rebuild every page.
    m_host.SetProjectProperty(pp::PdfOptimize, QStringLiteral("N"));
    m_host.SetProjectProperty(pp::PrintOptimize, QStringLiteral("N"));
}

// Qt raises clicked only for the author's clicks (never for a value set from code), which
// is what the focus test told apart.
void TfrmDocHT::xbxHTHAddLineClick() { ResetOptimisation(); }
// Ticking a box and unticking it again still leaves both properties at "N", because these handlers
// react to the click and do not compare old and new values.
void TfrmDocHT::xbxAddPageBreakAfterHeadingClick() { ResetOptimisation(); }
void TfrmDocHT::xbxDoNotAddHeadingsClick() { ResetOptimisation(); }
void TfrmDocHT::xbxHTTAddLineClick() { ResetOptimisation(); }
void TfrmDocHT::xbxAddPageBreakAfterTopicClick() { ResetOptimisation(); }
void TfrmDocHT::xbxFirstTopicAfterHeadingStartsNewPageClick() { ResetOptimisation(); }

// Qt changes the check state before it raises clicked, so ApplyEnableRules already sees
// cbxUseTitle cleared and disables the title panel. A click on the choice that is already active
// also resets the optimisation.
void TfrmDocHT::cbxUseNonscrollClick()
{
    ResetOptimisation();
    ApplyEnableRules();
}

// The counterpart of cbxUseNonscrollClick: cbxUseTitle is checked by now, so the title panel
// becomes enabled.
void TfrmDocHT::cbxUseTitleClick()
{
    ResetOptimisation();
    ApplyEnableRules();
}

// Clearing the box disables the page-number panel but leaves the values in it, so ticking it again
// brings them back.
void TfrmDocHT::grpIncludePageNumbersClick()
{
    ResetOptimisation();
    ApplyEnableRules();
}

// Works from the current check states alone and can be repeated at any time. The constructor does
// not call it, so both panels start enabled. Setting a check state from code raises no clicked
// signal, so such code must call this itself. With neither title choice checked, the title panel
// is disabled.
void TfrmDocHT::ApplyEnableRules()
{
    pnlTitles->setEnabled(cbxUseTitle->isChecked());
    pnlPageNumbers->setEnabled(grpIncludePageNumbers->isChecked());
}

// Passes the editor itself, not the viewport that received the press. Without a callback the press
// has no effect here.
void TfrmDocHT::rvHeaderEnter()
{
    if (OnPictureTarget)
        OnPictureTarget(rvHeader);
}

void TfrmDocHT::rvFooterEnter()
{
    if (OnPictureTarget)
        OnPictureTarget(rvFooter);
}

// Watches the viewports because a scroll area receives its mouse presses there and not on the
// editor widget. Presses alone count, so reaching an editor with the Tab key does not report it.
// The event is passed on to the base class and not consumed; returning true would keep the press
// from the editor, and the caret would not move.
bool TfrmDocHT::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == rvHeader->viewport())
            rvHeaderEnter();
        else if (watched == rvFooter->viewport())
            rvFooterEnter();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv
