#pragma once
// Images placed into page documents as hotspot-image controls ("TqvHotImage"), with the
// hotspots of the client-side image map that an imported HTML page gives the image.

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>

namespace qv {

class RVControl;
class RichViewEdit;

// Display size wanted for the next inserted image (0: the picture's own), set by the
// editor commands that replace pasted pictures.
inline int I_IMPORT_IMAGE_WIDTH = 0;
inline int I_IMPORT_IMAGE_HEIGHT = 0;
// The HTML page the HTML importers opened last; its image maps give inserted images their
// hotspots.
inline QString S_IMPORT_HTML_FILE;

// Link kinds of a hotspot (JumpType and ID).
constexpr int hsJumpToPage = 0;   // a page of the project, by context string
constexpr int hsOutsideLink = 3;  // an address outside the project, as written

enum class HotSpotShape { Rectangle = 0, Ellipse = 1, Polygon = 2 };

struct ImageMapHotSpot {
    HotSpotShape Shape = HotSpotShape::Rectangle;
    int X = 0, Y = 0, Width = 0, Height = 0; // bounding box, pixels of the picture
    QList<QPoint> Points;                      // corners of a polygon
    QString Hint, ContextString;               // both the link
    int JumpType = hsJumpToPage, ID = hsJumpToPage;
    int PopupWidth = 0;                        // pixels of a popup's window, 0: the default
    bool operator==(const ImageMapHotSpot &) const = default;
};

// The areas of the image map that the page's image of that file name uses ("USEMAP=").
// Rectangles, circles (as ellipses of their bounding square) and polygons are kept; an
// area without coordinates or link is left out. A link to a page of the project loses its
// ".htm"/".html" but keeps its anchor ("intro.htm#top" -> "intro#top").
QList<ImageMapHotSpot> ReadImageMapHotSpots(const QString &html, const QString &imageFileName);

// Hotspots as the control's "HotSpots" property holds them: one line per hotspot,
// "shape;x;y;width;height;jumpType;id;points;contextString;hint" with the points as
// "x,y x,y ..." and the texts percent-encoded.
QStringList HotSpotsToLines(const QList<ImageMapHotSpot> &spots);
QList<ImageMapHotSpot> HotSpotsFromLines(const QStringList &lines);

// What the lines do not carry, kept by the hotspot editor beside them: one entry per line,
// "popupWidth;name" (the name percent-encoded), in line order.
inline const QString kHotSpotExtras = QStringLiteral("HotSpotExtras");
// The hotspots of an image control with the popup widths of its extras; a damaged line is
// left out without shifting the widths of the lines after it.
QList<ImageMapHotSpot> HotSpotsOfImage(const RVControl &control);

// ImageType of an image file: the name's last three characters, lower-cased ("gif" for
// "photo.GIF"), as every image command stores it.
QString ImageTypeOf(const QString &fileName);

// A hotspot-image control for the image file, as it goes into a page: its size (the
// picture's, or the wanted display size stretched), ImageName, ImageType, Hint,
// Transparent (off for BMP) and WinHelpAlignment ("bml" 0, "bmr" 2, other 1), without
// picture data (the editors load the picture by ImageName). The hotspots come from the
// image map of S_IMPORT_HTML_FILE when that names a file. Raises qv::Exception when the
// image or the HTML page cannot be read.
std::unique_ptr<RVControl> MakeHotImageControl(const QString &imagePath, const QString &alignmentCode);

// Inserts the image file at the caret as a hotspot-image control named by the full path
// (alignment code "bml", "bmc" or "bmr"). A missing file gives the warning "File does not
// exist: " and the path; a path holding ".SHG" goes to InsertSHGImageInRV. Errors are
// logged as "InsertImageInRV exception: ..." and nothing is inserted.
void InsertImageInRV(const QString &imagePath, const QString &alignmentCode, RichViewEdit &editor);
// SHG hotspot graphics need the SHG reader, which this build lacks: the call logs why and
// inserts nothing.
void InsertSHGImageInRV(const QString &shgPath, const QString &alignmentCode, RichViewEdit &editor);
// Inserts a push button with the caption and macro at the caret, named by the caption.
void InsertButtonInCode(const QString &caption, const QString &macro, RichViewEdit &editor);

} // namespace qv

namespace qv {

// The text as the editor's HTML export writes it (ANSI code page, style sheet): characters
// HTML reserves and characters outside the code page come out as character references.
QString GetHtmlCodesForWideString(const QString &text);

} // namespace qv
