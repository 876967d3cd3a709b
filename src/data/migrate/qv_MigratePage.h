#pragma once
// Converting one region of an old page (RTF with WinHelp hotspots, buttons, image, bitmap
// and object references and variable names) into a page document in an editor.

#include <QByteArray>

namespace qv {

class Tdm;
class RichViewEdit;
struct TMigrationState;

enum class TPageRegion {
    TopicScroll,
    TopicNonscroll,
    Popup,
    TranslatedTopic,
    TranslatedPopup,
};

// Leaves the converted document in the editor, formatted. Expects dm.dsMigImages open on
// the MigrateImages rows (or closed) and the page's row current in dm.dsTGeneric (topics)
// or dm.dsPGeneric (popups). An error in the objects step of a translated popup reaches the
// caller; the other variants handle it as their step says.
void MigratePageRegion(Tdm &dm, TMigrationState &state, const QByteArray &rtf, RichViewEdit &editor, TPageRegion region);

// A page document as the page columns store it: a zip archive of one member.
QByteArray CompressMigratedStream(const QByteArray &rvf);

// Caption and macro of an old button text ("caption, macro"), trimmed and unquoted; false
// when the text has no ",".
bool SplitButtonText(const QString &text, QString &caption, QString &macro);

} // namespace qv
