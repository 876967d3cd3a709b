#pragma once
// One item of a page document: a run of text in one text style, or a picture, control,
// break, tab, list marker or table. Items never hold line breaks: a paragraph start or a
// line break inside a paragraph is a flag of the item that follows it.

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace qv {

class RVControl;
class RVTable;

// Style numbers of items that are not text (text items have their text style's index).
enum RVItemKind : int {
    rvsBreak = -1,      // horizontal line
    rvsPicture = -2,
    rvsHotPicture = -3, // a picture that is a link
    rvsControl = -4,
    rvsTab = -5,
    rvsListMarker = -6,
    rvsPageBreak = -7,
    rvsTable = -60,
};
bool IsKnownItemStyle(int styleNo);

enum RVVAlign : int { rvvaBaseline = 0, rvvaMiddle = 1, rvvaAbsTop = 2, rvvaAbsBottom = 3, rvvaAbsMiddle = 4 };

// Extra integer properties of an item.
enum RVExtraIntProperty : int {
    rvepResizable = 1,
    rvepDeleteProtect = 2,
    rvepImageWidth = 3,
    rvepImageHeight = 4,
    rvepTransparent = 5,
    rvepSpacing = 6,
    rvepBorderWidth = 7,
    rvepBorderColor = 8,
};
// Extra string properties of an item.
enum RVExtraStrProperty : int { rvespHint = 1, rvespAlt = 2, rvespImageFileName = 3 };

struct RVCheckpoint {
    QString Name;
    QString Tag;
    bool RaiseEvent = false;
    bool operator==(const RVCheckpoint &) const = default;
};

// A picture keeps the bytes it came with and their format ("png", "jpeg", "bmp", "gif",
// "wmf", "emf", ...), so that writers put out the original.
struct RVPicture {
    QByteArray Data;
    QByteArray Format;
    int Width = 0, Height = 0; // display size in pixels; 0 = the picture's own
    bool operator==(const RVPicture &o) const { return Data == o.Data && Format == o.Format && Width == o.Width && Height == o.Height; }
    // The decoded picture (empty when Qt cannot draw the format).
    QImage Image() const;
    // Display size: the given size, or the decoded picture's, or a placeholder's.
    QSize DisplaySize() const;
    static RVPicture FromImage(const QImage &image, const QByteArray &format = "png");
    static RVPicture FromData(const QByteArray &data, const QByteArray &format = QByteArray());

private:
    mutable QImage m_cache;
    mutable QByteArray m_cacheKey;
};

struct RVBreakInfo {
    int Width = 1;
    int Color = 0x1FFFFFFF; // none: the text colour
    int Style = 0;
    bool operator==(const RVBreakInfo &) const = default;
};

struct RVListMarkerInfo {
    int ListNo = 0;
    int Level = 0;
    int StartFrom = 1;
    bool UseStartFrom = false;
    bool operator==(const RVListMarkerInfo &) const = default;
};

class RVItem {
public:
    RVItem();
    ~RVItem();
    RVItem(const RVItem &other);
    RVItem &operator=(const RVItem &other);
    RVItem(RVItem &&) noexcept;
    RVItem &operator=(RVItem &&) noexcept;

    static RVItem MakeText(const QString &text, int styleNo, int paraNo = 0, bool paraStart = true);

    int StyleNo = 0;
    int ParaNo = 0;
    bool ParaStart = true;
    bool LineBreak = false; // starts a new line inside its paragraph (ignored with ParaStart)
    QString Text;           // the text; for other items the name they were inserted with
    QString Tag;
    std::optional<RVCheckpoint> Checkpoint;
    QMap<int, int> ExtraInt;
    QMap<int, QString> ExtraStr;
    int VAlign = rvvaBaseline;
    RVPicture Picture;       // rvsPicture, rvsHotPicture
    RVBreakInfo Break;       // rvsBreak
    RVListMarkerInfo Marker; // rvsListMarker
    std::unique_ptr<RVControl> Control; // rvsControl
    std::unique_ptr<RVTable> Table;     // rvsTable

    bool IsText() const { return StyleNo >= 0; }
    bool FromNewLine() const { return ParaStart || LineBreak; }
    // Characters the item counts in positions and offsets: its text, or 1.
    int Length() const { return IsText() ? int(Text.size()) : 1; }
    bool operator==(const RVItem &other) const;
};

} // namespace qv
