#pragma once
// The translation status scheme: the words and pictures of a StatusIndex, and the icons of the
// Status tab's sections and of the whole translation, worked out from the counters.

#include <QString>

namespace qv {

// StatusIndex: 0 untranslated (red), 1 part-translated (amber), 2 translated (green); 9 to 11
// the same with a return arrow; 12 a referenced page whose translation cannot be reached.
enum TTrStatus : int { trsRed = 0, trsAmber = 1, trsGreen = 2, trsUnreachable = 12 };

// The list word of a status ("Untranslated", ...); empty for every other value.
QString TrStatusWord(int status);

// A section's icon from its red, amber and green counts: no items or all green give green, all
// red red, any mixture amber.
int TrSectionIcon(int red, int amber, int green);

// The Help Text tab: the Contents icon while there are no popups, else the pair decides.
int TrHelpTextIcon(int contentsIcon, int popupsIcon, int popupCount);

// The icon of the whole translation (the Status tab's own).
struct TTrWholeIcons {
    int Topics = 2, Popups = 2, Index = 2, Variables = 2, Strings = 2, Website = 2, Documentation = 2, General = 2;
    int HelpText = 2;
    bool VariablesOn = true, StringsOn = true, WebsiteOn = true, DocumentationOn = true;
};
int TrWholeTranslationIcon(const TTrWholeIcons &icons);

} // namespace qv
