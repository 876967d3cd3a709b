#pragma once
// What the formatting actions and their dialogs share inside the layer.

#include "platform/richtext/RVStyle.h"

#include <QString>

class QDialog;
class QDialogButtonBox;
class QTextBlock;
class QTextCharFormat;

namespace qv {

class RichViewEdit;
struct RVItem;

namespace rvformat {

// A one-level list of a kind; marker is the bullet or the text after the number ("%s."
// style); empty gives the kind's usual one.
RVListStyle StandardList(int listType, const QString &marker = QString());
// The list style of a kind with that marker, appended when the sheet has none.
int ListStyleOfMarker(RVStyle &style, int listType, const QString &marker);
// Makes the selected paragraphs items of the list; startFrom >= 0 numbers the first of them
// from there, otherwise a list that starts again below an earlier one counts from 1.
void ApplyList(RichViewEdit &editor, int listNo, int startFrom);
// The marker item at the start of a paragraph (and its format), or nullptr.
const RVItem *MarkerOf(RichViewEdit &editor, const QTextBlock &block, QTextCharFormat *format = nullptr);
// OK and Cancel closing the dialog with mrOk and mrCancel.
QDialogButtonBox *OkCancel(QDialog &dialog);

} // namespace rvformat
} // namespace qv
