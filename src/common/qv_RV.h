#pragma once
// A form that is never shown, lending its rich-text editor and style sheet to code that
// loads, converts and saves page documents off screen (the migrations of old projects).

#include "platform/richtext/RVControl.h"
#include "platform/richtext/RichViewEdit.h"

#include <QWidget>
#include <memory>

namespace qv {

// Images live in files beside the project, not inside page documents; the main window's
// creation turns this on.
inline bool BO_IMAGES_OUTSIDE_DATABASE = false;

// The control-action step the page editors share: before a document is saved, a hotspot
// image whose picture is empty is given its empty picture once more, so that the control
// tells its picture changed before it is written. Other actions and controls are left alone.
void RvScrollControlAction(RVControlAction action, int itemNo, RVControl *control);

// A plain text as the document stream an editor saves (what the Variables dialog stores
// for a variable's content): one paragraph a line, in the sheet's first styles.
QByteArray PlainTextToRVF(const QString &text);

class TfrmRV : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRV(QWidget *owner = nullptr);

    std::shared_ptr<RVStyle> RvSScroll;
    RichViewEdit *RvScroll = nullptr;

    void RvScrollControlAction(RVControlAction action, int itemNo, RVControl *control);
};

} // namespace qv
