#pragma once
// The main window's decisions that depend only on their inputs: the UI language chosen by
// the marker files, the error cases that end the program, and the window placement rules.

#include <QRect>
#include <QString>

namespace qv {

// The stored language, or when it is empty English replaced by each marker file found
// beside the program in the order Portuguese, German, Spanish, Italian, French, Chinese
// Simplified, Chinese Traditional, Japanese, Polish, Hungarian (the last found wins).
QString ChooseUILanguage(const QString &stored, const QString &programDir);
// The spelling dictionary (Hunspell name) by the marker files, the last found winning.
QString DictionaryForMarkers(const QString &programDir);
// The language of the rich-text formatting actions; empty when it stays unchanged.
QString FormattingActionsLanguageOf(const QString &language);

// An error that reaches the message loop ends the program for these texts.
bool IsFatalApplicationError(const QString &text);

// The stored size and position applied at the first activation (values as stored; the
// defaults are the caller's). Returns the geometry and whether to maximise.
struct TPlacement {
    QRect Geometry;
    bool Maximise = false;
};
TPlacement FirstActivationPlacement(int storedTop, int storedLeft, int storedHeight, int storedWidth,
                                    const QSize &screen);
// A stored top or left below -10 is negated.
int StoredPosition(int value);
// The remembered non-scrolling height: a stored -1 (or nothing) gives 55.
int NonscrollHeightFromSetting(int stored);
// The language part of a keyboard layout name: its hexadecimal digits, last four ("040C").
QString KeyboardLayoutLanguagePart(const QString &layoutName);

} // namespace qv
