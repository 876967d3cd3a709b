#pragma once
// Every caption is shown whole, in whichever language: a button, check box, label or group
// box that its form made narrower than its text (a fixed width, a fixed form size, a place
// set by coordinates) is widened to its text, and the form with it.

class QWidget;

namespace qv {

// The widest of each control's text width and its own width, for the controls below window
// (hidden tab pages included); the window grows to what its layout then needs.
void FitTexts(QWidget &window);

} // namespace qv
