#pragma once
// What the index commands ask of the keyword dialogs. The main window holds one; the default
// opens nothing (Cancel) until the dialogs are wired, and tests put doubles in its place.

#include <QString>

namespace qv {

// Tree event types the main window's page-view handlers take.
enum class DropMode;
enum class DragEffect;
struct HeaderClickInfo;

// The add-keyword dialog's answer: the keyword and the page it leads to.
struct TNewKeywordAnswer {
    QString Keyword;
    QString ContextString;
    QString Title;
};

class TIndexDialogs {
public:
    virtual ~TIndexDialogs() = default;
    // The add-keyword dialog in its plain mode. True only with OK: the keyword is not empty,
    // a page is chosen and no Keys row has that keyword yet.
    virtual bool AskNewKeyword(TNewKeywordAnswer & /*answer*/) { return false; }
    // The edit-keyword dialog with the current keyword as current and proposed text. True only
    // with OK for a new keyword that is not empty and differs from every keyword.
    virtual bool AskRenamedKeyword(const QString & /*current*/, QString & /*updated*/) { return false; }
};

} // namespace qv
