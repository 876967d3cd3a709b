#pragma once
// The fixed list of the main window's captions and hints by text key.

#include <vector>

namespace qv {

enum class TTextContainer { MainMenu, PopupMenu, Panel };
enum class TTextSpecial {
    None,
    Count,    // the text, " (", the node count of the tab's tree and ")"
    Capitals, // the letters a to z capitalised
};

struct TTextRow {
    TTextContainer kind;
    const char *container;
    const char *control;
    const char *captionKey;  // null: the caption is not set (or copied)
    const char *hintKey;     // null: the hint is not set (or copied)
    const char *captionFrom; // the control whose caption this one repeats
    const char *hintFrom;    // the control whose hint this one repeats
    const char *prefix;
    const char *suffix;
    TTextSpecial special;
    const char *hintValue; // fills "%s" of the hint text
};

const std::vector<TTextRow> &MainTextTable();

} // namespace qv
