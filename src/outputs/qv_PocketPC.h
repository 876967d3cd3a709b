#pragma once
// Pocket PC help: the whole project as one PegHelp file (head with search keywords, a
// contents section, every page one after another with topic breaks, an optional index),
// its images as "2bp" bitmaps, and an optional link file for the device's start menu.
//
// The steps the compile is built from are public so that they can be checked one by one:
// the style groups of the options dialog, the file names and the image tag.

#include <QByteArray>
#include <QString>
#include <functional>

namespace qv {

class RVControl;
class TDataHost;
class TfrmCompile;

// True when the PegHelp file was written.
bool CompilePocketPCOutput(TfrmCompile &dialog);

// The four style groups of the Pocket PC options, by their first property (font, size,
// colour, style, alignment follow).
enum class TPocketPCGroup { Title = 105, Entries = 111, Index = 116, EndLinks = 121 };

struct TPocketPCStyle {
    QString Prefix, Closing;
};

// Whether the device shows the font: the families the help viewer of the devices carries,
// and those fontconfig knows here.
bool PocketPCFontInstalled(const QString &family);

// The prefix (FONT tag, B/I/U, DIV) and the closing of a group. The title, entries and
// end-of-page groups also mend their stored font, size and colour (an unknown font becomes
// "Verdana", a size that is no number "10", a colour without "#" "#000000").
TPocketPCStyle PocketPCStyle(TDataHost &host, TPocketPCGroup group,
                             const std::function<bool(const QString &)> &fontInstalled = PocketPCFontInstalled);

// The file name field with the version's extension: the text up to its first "." and
// ".htm" (2002 and later) or ".htp" (v2.0).
QString PocketPCFileName(const QString &field, bool v2002);

// The one line of the link file: the length of "\windows\" + the file name, "#", and that
// path ("17#\windows\help.htm").
QString PocketPCLinkFileLine(const QString &fileName);

// The img tag of a picture object whose bitmap is bitmapFile (a file name); subFolder,
// when not empty, goes in front with a backslash.
QString PocketPCImageTag(const RVControl &image, const QString &subFolder, const QString &bitmapFile);

} // namespace qv
