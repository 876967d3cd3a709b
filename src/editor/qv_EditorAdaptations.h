#pragma once
// What the program changes in the rich-text editor of every page document: its own control
// classes instead of the plain property bags, its text item class, the output switches in
// every RTF and HTML save and every print, anchors of older versions loaded as tool
// buttons, pastes of RTF and HTML from other programs, and one message for a failed
// formatting change.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace qv {

class RVControl;
class RVEditorBase;

// Registers the page object classes (TCondition, TExpandablePara, TzelButtonPanel,
// TzelButton) and installs the hooks; more calls do nothing more.
void InstallEditorAdaptations();

// The message of a formatting change that failed.
QString FormattingFailedMessage();

// An old anchor object (a stored "TElGraphicButton") rebuilt as a tool button
// ("TRzToolButton", image 143, 25 by 25, hinted with its hint or else its caption);
// nullptr for any other control or when the button cannot be built.
std::unique_ptr<RVControl> LoadOldAnchorButton(const QString &className, const QByteArray &body);

// The run of a stored old value the anchor rule keeps: leading characters that are neither
// digits nor in "A".."z" skipped, then the run of such characters.
QString OldButtonValue(const QString &stored);

// After a control was resized: marks the page modified, and for a hot image sets its
// resized mark (HelpContext 1) and calls endDock (the image's end-dock handler); errors of
// that second step are ignored.
void AfterControlResized(RVEditorBase &editor, int itemNo, RVControl *control, const std::function<void()> &markModified,
                         const std::function<void(RVControl *image, RVEditorBase &target)> &endDock);

} // namespace qv
