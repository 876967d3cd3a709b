// The samples of the printed-document options' TOC, Index and Help Text pages.

#include "settings/qv_Doc.h"

#include "common/qv_Log.h"
#include "common/qv_UITexts.h"
#include "settings/qv_DocHT.h"
#include "platform/system/Exception.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace qv {

namespace {

// Size, name, colour and style: what a sample's look is compared by.
bool SameLook(const QLabel &a, const QLabel &b)
{
    // Fonts are compared by these parts rather than as whole QFont objects, so other font
    // attributes do not count as a difference. Sizes are compared in points, and the background
    // colour is left out.
    const QFont fa = a.font(), fb = b.font();
    return fa.pointSize() == fb.pointSize() && fa.family() == fb.family() && fa.bold() == fb.bold() &&
           fa.italic() == fb.italic() && fa.underline() == fb.underline() &&
           a.palette().color(QPalette::WindowText) == b.palette().color(QPalette::WindowText);
}

// Copies the whole font but only the text colour, so the label keeps its own background.
// Afterwards SameLook holds for the two labels, and the next run with unchanged settings skips
// them.
void TakeLook(QLabel &to, const QLabel &from)
{
    to.setFont(from.font());
    QPalette p = to.palette();
    p.setColor(QPalette::WindowText, from.palette().color(QPalette::WindowText));
    to.setPalette(p);
}

} // namespace

void TfrmDoc::SimulateTOC()
{
    LogMessage(QStringLiteral("SimulateTOC"));
    try {
        // 1.
        labTOCTitle->setText(fldTocTitle->text());
        // Comes before the focus test below, so the title's text and look follow each keystroke
        // while the rest waits.
        TOCTitle->ApplyTo(*labTOCTitle);
        // 2. While the author types the title only the title follows.
        if (fldTocTitle->hasFocus() || m_titleTyping)
            return;
        // 3.
        TOCH->ApplyTo(*labHidden);
        // The one check box shows or hides both page number samples.
        const bool numbers = xbxTocShowPageNumbers->isChecked();
        labHeadingPageNumber->setVisible(numbers);
        labTopicPageNumber->setVisible(numbers);
        // 4.
        if (!SameLook(*labHidden, *labHeading)) {
            // labHidden is a scratch label: the settings are applied to it first, and the visible
            // samples change only if the result differs. With 14 points there and 12 on the
            // heading, heading and page number both take the 14.
            TakeLook(*labHeading, *labHidden);
            TakeLook(*labHeadingPageNumber, *labHidden);
            labHeading->setText(LoadStrW(QStringLiteral("IDS_HEADING_TITLE")));
        }
        // 5.
        TOCT->ApplyTo(*labHidden);
        // Reuses labHidden, so the heading must be compared and updated before this step
        // overwrites it.
        if (!SameLook(*labHidden, *labTopic)) {
            TakeLook(*labTopic, *labHidden);
            TakeLook(*labTopicPageNumber, *labHidden);
            labTopic->setText(LoadStrW(QStringLiteral("IDS_TOPIC_TITLE")));
        }
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("SimulateTOC exception: ") + What(e));
    }
}

void TfrmDoc::SimulateIndex()
{
    LogMessage(QStringLiteral("SimulateIndex"));
    try {
        labIndex->setText(fldKTitle->text());
        K->ApplyTo(*labIndex, 20);
        labAH->setVisible(grpUseAH->isChecked());
        // Applied even while labAH is hidden, so it has the right look as soon as the group is
        // checked.
        KAH->ApplyTo(*labAH, 12);
        KW->ApplyTo(*labKW, 10);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("SimulateIndex exception: ") + What(e));
    }
}

void TfrmDoc::SimulateHelpText()
{
    LogMessage(QStringLiteral("SimulateHelpText"));
    // The samples belong to the Help Text form, so without it there is nothing to draw.
    if (!frmDocHT)
        return;
    try {
        TfrmDocHT &h = *frmDocHT;
        h.labHTH->setText(LoadStrW(QStringLiteral("IDS_HEADING_TITLE")));
        // A size that is not a whole number stops here: the samples after it stay as they were.
        h.HTH->ApplyTo(*h.labHTH, 0, true);
        h.labHTT->setText(LoadStrW(QStringLiteral("IDS_TOPIC_TITLE")));
        // Reached only when the heading's ApplyTo did not throw.
        h.HTT->ApplyTo(*h.labHTT, 0, true);
    } catch (const std::exception &e) {
        LogMessage(QStringLiteral("SimulateHelpText exception: ") + What(e));
    }
}

} // namespace qv
