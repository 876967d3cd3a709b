/*
 * Turns status numbers into words and boils counts and icons down to a single red, amber or green,
 * keeping no state between calls.
 */
#include "translation/qv_TrStatus.h"

#include "common/qv_UITexts.h"

namespace qv {

QString TrStatusWord(int status)
{
    switch (status) {
    case trsRed: return LoadStrW(QStringLiteral("IDS_UNTRANSLATED"));
    case trsAmber: return LoadStrW(QStringLiteral("IDS_PART_TRANSLATED"));
    case trsGreen: return LoadStrW(QStringLiteral("IDS_TRANSLATED"));
    default: return {};
    }
}

int TrSectionIcon(int red, int amber, int green)
{
    const int all = red + amber + green;
    // Tested first, since with nothing to count all == red would hold too and give red.
    if (all == 0)
        return trsGreen;
    if (all == red)
        return trsRed;
    if (all == green)
        return trsGreen;
    return trsAmber;
}

int TrHelpTextIcon(int contentsIcon, int popupsIcon, int popupCount)
{
    if (popupCount == 0)
        return contentsIcon == trsRed || contentsIcon == trsGreen ? contentsIcon : trsAmber;
    // With red 0 and green 2, two reds add up to 0 and two greens to 4; red with green makes 2 and
    // gives amber.
    const int sum = popupsIcon + contentsIcon;
    return sum == 0 ? trsRed : sum == 4 ? trsGreen : trsAmber;
}

int TrWholeTranslationIcon(const TTrWholeIcons &i)
{
    // Eight icons are expected to be green when all four features are on.
    const int expected = 8 - !i.VariablesOn - !i.StringsOn - !i.WebsiteOn - !i.DocumentationOn;
    int greens = 0;
    for (int icon : {i.Topics, i.Popups, i.Index, i.Website, i.Documentation, i.General})
        greens += icon == trsGreen;
    if (i.VariablesOn)
        greens += i.Variables == trsGreen;
    if (i.StringsOn)
        greens += i.Strings == trsGreen;
    if (greens >= expected)
        return trsGreen;
    if (greens > 0)
        return trsAmber;
    // Reached only without a single green. HelpText matters here but is not counted among the
    // greens.
    bool amber = i.HelpText == trsAmber || i.Index == trsAmber || i.Website == trsAmber || i.Documentation == trsAmber ||
                 i.General == trsAmber;
    amber = amber || (i.VariablesOn && i.Variables == trsAmber) || (i.StringsOn && i.Strings == trsAmber);
    return amber ? trsAmber : trsRed;
}

} // namespace qv
