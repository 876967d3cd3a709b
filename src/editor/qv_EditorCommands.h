#pragma once
// The parts of the main window's editor commands that need no window: building the
// condition and expandable-paragraph markers, converting an editor to Unicode, and the
// interfaces of the dialogs and services the commands call before those are built.

#include "editor/Condition.h"
#include "editor/ExpandablePara.h"

#include <QImage>
#include <functional>
#include <memory>

namespace qv {

class RichViewEdit;

// What the horizontal line dialog shows and returns: the colour box's colour and the
// index of the width list (entries "1" to "6"; -1 none chosen).
struct THorizontalLineDialogValues {
    int Color = 0;
    int WidthIndex = -1;
};
// Shows the dialog; returns its modal result (1 OK).
using THorizontalLineDialogHook = std::function<int(THorizontalLineDialogValues &values)>;

// The spell checker the all-popups run drives.
class TSpellCheckerHook {
public:
    enum TEndMessage { emNever, emExceptCancel, emAlways };
    virtual ~TSpellCheckerHook() = default;
    TEndMessage EndMessage = emExceptCancel;
    virtual bool UserCancelled() const = 0;
    virtual void CheckRichViewEdit(RichViewEdit &editor, int checkMode) = 0;
};

// A condition's row as the markers show it.
struct TConditionRow {
    int ID = 0;
    QString Condition;
    bool Use = true;
    qlonglong Color = 0xFFFFFF, FontColor = 0;
};

// The opening marker: label "<IF text> <name>" (ifText is the UI text of IDS_IF), the
// include or exclude picture, Hint "IF" in every language, Caption the condition's ID.
std::unique_ptr<TCondition> MakeBeginIfMarker(const TConditionRow &row, const QString &ifText, qlonglong editorColor,
                                              const QImage &include, const QImage &exclude);
// The closing marker: label "<END IF text> <name>", fat arrow left, Hint the END IF text.
std::unique_ptr<TCondition> MakeEndIfMarker(const TConditionRow &row, const QString &endIfText, qlonglong editorColor);
// Start (label "<begin text>#ID", Hint the begin word) or end marker (label ".  <end
// text>#ID", Hint the end word) of an expandable paragraph.
std::unique_ptr<TExpandablePara> MakeExpandableParaMarker(int linkId, bool start, const QString &labelText,
                                                          const QString &hint);

// Clears the editor's undo history, marks every text style of its sheet as Unicode, lays
// it out again and marks it modified. Text in the model is always Unicode already, so the
// items themselves stay as they are.
void ConvertEditorToUnicode(RichViewEdit &editor);

// The pictures of the include and exclude templates (13 by 13).
QImage ConditionIncludePicture();
QImage ConditionExcludePicture();

} // namespace qv
