#pragma once
// Style sheets of page documents: text styles, paragraph styles and list styles. Items refer
// to styles by index, so a sheet is shared by every document (and editor) that uses it.
// Colours are the platform's colour numbers (0x00BBGGRR), as stored in project tables.

#include <QColor>
#include <QFont>
#include <QString>
#include <vector>

namespace qv {

// Colour numbers with a meaning of their own.
constexpr int kColorNone = 0x1FFFFFFF;    // "no colour": transparent background, no border
constexpr int kColorDefault = 0x20000000; // the viewer's default
constexpr int kColorBlack = 0x000000;
constexpr int kColorWhite = 0xFFFFFF;
constexpr int kColorRed = 0x0000FF;
constexpr int kColorBlue = 0xFF0000;
constexpr int kColorLime = 0x00FF00;

QColor ColorToQColor(int color, const QColor &fallback = QColor());
int QColorToColor(const QColor &color);

// Font style bits.
enum RVFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// Extra font style bits.
enum RVFontStyleEx : int { rvfsOverline = 1, rvfsAllCaps = 2 };
// Text style options: the text goes into RTF or HTML output as code, unchanged.
enum RVTextOption : int { rvteoRTFCode = 1, rvteoHTMLCode = 2 };
// Protection bits, numbered as the stored protection sets number them.
enum RVProtectOption : int {
    rvprStyleProtect = 1 << 0,
    rvprModifyProtect = 1 << 2,
    rvprDeleteProtect = 1 << 3,
    rvprConcateProtect = 1 << 4,
    rvprRVFInsertProtect = 1 << 5,
    rvprDoNotAutoSwitch = 1 << 6,
    rvprParaStartProtect = 1 << 7,
    rvprSticking = 1 << 8,
};
enum RVAlignment : int { rvaLeft = 0, rvaCenter = 1, rvaRight = 2, rvaJustify = 3 };
enum RVLineSpacingType : int { rvlsPercent = 0, rvlsSpaceBetween = 1, rvlsLineHeightAtLeast = 2, rvlsLineHeightExact = 3 };
enum RVBiDiMode : int { rvbdUnspecified = 0, rvbdLeftToRight = 1, rvbdRightToLeft = 2 };
// Paragraph options.
enum RVParaOption : int {
    rvpaoNoWrap = 1, rvpaoReadOnly = 2, rvpaoStyleProtect = 4, rvpaoDoNotWantReturns = 8,
    rvpaoKeepLinesTogether = 16, rvpaoKeepWithNext = 32,
};
// Border styles 0 to 5 as the Styles table stores them.
enum RVBorderStyle : int { rvbNone = 0, rvbSingle = 1, rvbDouble = 2, rvbTriple = 3, rvbThickInside = 4, rvbThickOutside = 5 };
// Jump cursor number of the hand shown over links.
constexpr int crJump = 101;

struct RVTextStyle {
    QString StyleName;
    bool Standard = true;
    int NextStyleNo = -1;
    QString FontName = QStringLiteral("Arial");
    int Size = 10; // points
    int Color = kColorBlack;
    int BackColor = kColorNone;
    int Style = 0;   // RVFontStyle bits
    int StyleEx = 0; // RVFontStyleEx bits
    int VShift = 0;  // percent of the font height, positive raises
    int CharScale = 100;
    int CharSpacing = 0;
    int Charset = 1; // Windows character set number; 1 = default
    bool Unicode = false;
    bool Jump = false;
    int HoverColor = kColorNone;
    int HoverBackColor = kColorNone;
    int JumpCursor = crJump;
    int Protection = 0; // RVProtectOption bits
    int Options = 0;    // RVTextOption bits
    int BiDiMode = rvbdUnspecified;

    bool operator==(const RVTextStyle &) const = default;
    // The matching rule of master styles: formatting only (no names, standard flags,
    // hover colours or protection).
    bool SameFormatting(const RVTextStyle &other) const;
    bool IsBold() const { return Style & fsBold; }
};

struct RVParaStyle {
    QString StyleName;
    bool Standard = true;
    int NextParaNo = -1;
    int Alignment = rvaLeft;
    int FirstIndent = 0, LeftIndent = 0, RightIndent = 0; // pixels
    int SpaceBefore = 0, SpaceAfter = 0;
    int LineSpacing = 100;
    int LineSpacingType = rvlsPercent;
    int BiDiMode = rvbdUnspecified;
    int Options = 0; // RVParaOption bits
    int BorderColor = kColorBlack;
    int BorderWidth = 1;
    int BorderInternalWidth = 1;
    int BorderStyle = rvbNone;
    bool BorderVisibleLeft = true, BorderVisibleTop = true, BorderVisibleRight = true, BorderVisibleBottom = true;
    int BorderLeft = 0, BorderTop = 0, BorderRight = 0, BorderBottom = 0; // offsets
    int BackgroundColor = kColorNone;
    int PadLeft = 0, PadTop = 0, PadRight = 0, PadBottom = 0;

    bool operator==(const RVParaStyle &) const = default;
    bool SameFormatting(const RVParaStyle &other) const;
};

enum RVListType : int {
    rvlstBullet = 0, rvlstDecimal = 1, rvlstLowerAlpha = 2, rvlstUpperAlpha = 3,
    rvlstLowerRoman = 4, rvlstUpperRoman = 5, rvlstText = 6,
};

struct RVListLevel {
    int ListType = rvlstBullet;
    // Marker text; "%s" stands for this level's number.
    QString FormatString = QString(QChar(0x2022));
    QString FontName = QStringLiteral("Arial");
    int FontSize = 10;
    int FontColor = kColorBlack;
    int LeftIndent = 24;  // of the text
    int MarkerIndent = 0; // of the marker
    int FirstIndent = 0;
    int StartFrom = 1;
    bool operator==(const RVListLevel &) const = default;
    QString MarkerText(int number) const;
};

struct RVListStyle {
    QString StyleName;
    bool Standard = true;
    std::vector<RVListLevel> Levels;
    bool operator==(const RVListStyle &) const = default;
    bool SameFormatting(const RVListStyle &other) const { return Levels == other.Levels; }
};

// A list of styles with the operations the callers use by name.
template <typename T>
class RVStyleCollection {
public:
    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    T &operator[](int i) { return m_items.at(size_t(i)); }
    const T &operator[](int i) const { return m_items.at(size_t(i)); }
    // Appends a copy and returns its index.
    int Add(const T &style = T()) { m_items.push_back(style); return Count() - 1; }
    void Delete(int i) { m_items.erase(m_items.begin() + i); }
    void Clear() { m_items.clear(); }
    bool IsValid(int i) const { return i >= 0 && i < Count(); }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    bool operator==(const RVStyleCollection &) const = default;

private:
    std::vector<T> m_items;
};

class RVStyle {
public:
    RVStyleCollection<RVTextStyle> TextStyles;
    RVStyleCollection<RVParaStyle> ParaStyles;
    RVStyleCollection<RVListStyle> ListStyles;
    int Color = kColorWhite;          // background of documents without a colour of their own
    int HoverColor = kColorRed;       // hover colour of links whose style names none
    int CheckpointColor = kColorLime;
    int SelColor = 0x800000;          // navy

    // Copies every style and setting of another sheet.
    void Assign(const RVStyle &other) { *this = other; }
    bool operator==(const RVStyle &) const = default;

    // Index of the first style equal by the matching rule, -1 when none.
    int FindTextStyle(const RVTextStyle &style) const;
    int FindParaStyle(const RVParaStyle &style) const;
    int FindListStyle(const RVListStyle &style) const;
    // Index of an equal style (all properties), appending a copy when there is none.
    int FindOrAddTextStyle(const RVTextStyle &style);
    int FindOrAddParaStyle(const RVParaStyle &style);
    int FindOrAddListStyle(const RVListStyle &style);
    // The first text style with the given name, -1 when none.
    int TextStyleByName(const QString &name) const;
    int ParaStyleByName(const QString &name) const;

    // A sheet with one text style "Normal" and one paragraph style "Left": the least any
    // document needs.
    static RVStyle MakeDefault();
    // The fixed sheet of the hidden editor form: twelve text styles, eight paragraph styles
    // and the bulleted list style.
    static RVStyle MakeScrollSheet();
};

// The font of a text style as Qt draws it (point size, bold, ...).
QFont TextStyleFont(const RVTextStyle &style);

} // namespace qv
