#pragma once
// Links of version-2 page text. Old pages mark a hotspot the way the WinHelp compiler
// wants it: underlined link text followed by hidden text naming the target. The current
// form is a Links row plus a hyperlink whose tag is the row's LinkID.
//
// Stage 1 (MigrateLinksApril05 on RTF bytes, MigrateLinks on the work file) turns every
// hotspot into a Links row and plain text: "[$LINK<id>]" + link text + "[$END]". Stage 2
// (MigrateLinksWeJustAdded) runs once that RTF is loaded into an editor and turns each
// marker pair of the ids stage 1 made into a hyperlink.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qv {

class Tdm;
class RichViewEdit;

// What one migration run carries from page to page.
struct TMigrationState {
    // LinkIDs made by the last stage-1 call, in creation order.
    QStringList NewLinkIDs;
    // The text file through which MigrateLinks and the variable conversions pass text.
    QString MigrationWorkFile;
    // When set, the context string of the page that holds the links (a translated page
    // whose original is gone has none); else the current row of dsTGeneric or dsPGeneric.
    std::optional<QString> LinkFrom;
    // The main window's status bar text; nothing when unset.
    std::function<void(const QString &)> ShowStatus;

    void Status(const QString &text) const;
};

// The link marker of a LinkID.
QString LinkMarker(int linkId);

// Rewrites the page's RTF (8-bit text, one character per byte). The bytes are replaced
// only when the whole rewrite succeeded; Links rows made before an error stay.
void MigrateLinksApril05(Tdm &dm, TMigrationState &state, QByteArray &stream, bool popup);
// The same job on the RTF held in state.MigrationWorkFile, in its own variant of the
// rules (macros anywhere in the target, "@file.hlp" help files, execfile macros).
void MigrateLinks(Tdm &dm, TMigrationState &state, bool popup);
// Makes the marked text of every id in state.NewLinkIDs a blue underlined jump.
void MigrateLinksWeJustAdded(Tdm &dm, TMigrationState &state, RichViewEdit &editor);

} // namespace qv
