/*
 * Handles styles and their sheet: colour conversion, comparison and lookup of styles, the text of
 * list markers, two ready-made sheets and the step from a text style to a QFont. Styles are known
 * by their index in the sheet's lists, and a failed lookup gives -1. The Find methods compare
 * formatting through SameFormatting, while the FindOrAdd methods use full equality and add what
 * they don't find.
 */
#include "platform/richtext/RVStyle.h"

namespace qv {

// The integer holds red in the lowest byte, then green, then blue, the reverse of the usual
// RRGGBB: 0x800000 gives red 0, green 0, blue 128. The none and default values, and anything
// outside 0 to 0xFFFFFF, give the fallback.
QColor ColorToQColor(int color, const QColor &fallback)
{
    if (color == kColorNone || color == kColorDefault || color < 0 || color > 0xFFFFFF)
        return fallback;
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The inverse of ColorToQColor: red 255, green 128, blue 0 gives 0x0080FF. Only full transparency
// is kept, as kColorNone; a partly transparent colour loses its alpha.
int QColorToColor(const QColor &color)
{
    if (!color.isValid() || color.alpha() == 0)
        return kColorNone;
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// Leaves out the name, the Standard flag, the next style, the hover colours, the cursor,
// protection and direction. Styles that differ only in these count as the same.
bool RVTextStyle::SameFormatting(const RVTextStyle &o) const
{
    return FontName == o.FontName && Size == o.Size && Color == o.Color && Style == o.Style
        && Charset == o.Charset && BackColor == o.BackColor && StyleEx == o.StyleEx
        && VShift == o.VShift && CharScale == o.CharScale && CharSpacing == o.CharSpacing
        && Unicode == o.Unicode && Jump == o.Jump && Options == o.Options;
}

// Leaves out only the name, the Standard flag and the next style among the fields the document
// stream stores. A new formatting field has to be added here too, or FindParaStyle would match
// styles that look different.
bool RVParaStyle::SameFormatting(const RVParaStyle &o) const
{
    return Alignment == o.Alignment && FirstIndent == o.FirstIndent && LeftIndent == o.LeftIndent
        && RightIndent == o.RightIndent && SpaceBefore == o.SpaceBefore && SpaceAfter == o.SpaceAfter
        && LineSpacing == o.LineSpacing && LineSpacingType == o.LineSpacingType
        && BiDiMode == o.BiDiMode && Options == o.Options && BorderColor == o.BorderColor
        && BorderWidth == o.BorderWidth && BorderInternalWidth == o.BorderInternalWidth
        && BorderStyle == o.BorderStyle && BorderVisibleLeft == o.BorderVisibleLeft
        && BorderVisibleTop == o.BorderVisibleTop && BorderVisibleRight == o.BorderVisibleRight
        && BorderVisibleBottom == o.BorderVisibleBottom && BorderLeft == o.BorderLeft
        && BorderTop == o.BorderTop && BorderRight == o.BorderRight && BorderBottom == o.BorderBottom
        && BackgroundColor == o.BackgroundColor && PadLeft == o.PadLeft && PadTop == o.PadTop
        && PadRight == o.PadRight && PadBottom == o.PadBottom;
}

namespace {
QString Roman(int n, bool upper)
{
    // Values outside 1 to 3999 come out as plain decimal digits.
    if (n <= 0 || n >= 4000)
        return QString::number(n);
    // The values must stay in descending order and in step with digits. The subtractive pairs have
    // entries of their own, so taking the largest that fits is enough: 1994 gives m, cm, xc, iv.
    static const int values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
    static const char *digits[] = {"m", "cm", "d", "cd", "c", "xc", "l", "xl", "x", "ix", "v", "iv", "i"};
    QString s;
    for (int i = 0; i < 13; ++i)
        while (n >= values[i]) {
            s += QLatin1String(digits[i]);
            n -= values[i];
        }
    return upper ? s.toUpper() : s;
}

QString Alpha(int n, bool upper)
{
    if (n <= 0)
        return QString::number(n);
    QString s;
    while (n > 0) {
        // There is no letter for zero, so 1 is taken off before each division. For 28: 27 % 26 = 1
        // gives b, 27 / 26 leaves 1, which becomes 0 and gives a, so the result is ab. 26 gives z
        // and 27 gives aa.
        --n;
        s.prepend(QChar(char16_t((upper ? 'A' : 'a') + n % 26)));
        n /= 26;
    }
    return s;
}
} // namespace

QString RVListLevel::MarkerText(int number) const
{
    QString num;
    switch (ListType) {
    case rvlstDecimal: num = QString::number(number); break;
    case rvlstLowerAlpha: num = Alpha(number, false); break;
    case rvlstUpperAlpha: num = Alpha(number, true); break;
    case rvlstLowerRoman: num = Roman(number, false); break;
    case rvlstUpperRoman: num = Roman(number, true); break;
    // Other list types show the format string as it is, without the number.
    default: return FormatString;
    }
    QString text = FormatString;
    // Each %s is replaced by the number; without one the number goes in front. For 3, "(%s)" gives
    // (3) and "." gives 3.
    return text.contains(QLatin1String("%s")) ? text.replace(QLatin1String("%s"), num) : num + text;
}

// Returns the lowest index when several styles match.
int RVStyle::FindTextStyle(const RVTextStyle &style) const
{
    for (int i = 0; i < TextStyles.Count(); ++i)
        if (TextStyles[i].SameFormatting(style))
            return i;
    return -1;
}

int RVStyle::FindParaStyle(const RVParaStyle &style) const
{
    for (int i = 0; i < ParaStyles.Count(); ++i)
        if (ParaStyles[i].SameFormatting(style))
            return i;
    return -1;
}

int RVStyle::FindListStyle(const RVListStyle &style) const
{
    for (int i = 0; i < ListStyles.Count(); ++i)
        if (ListStyles[i].SameFormatting(style))
            return i;
    return -1;
}

// Compares with == rather than SameFormatting, and returns the index of the match or of the newly
// added style.
template <typename C, typename T>
static int FindOrAdd(C &c, const T &style)
{
    for (int i = 0; i < c.Count(); ++i)
        if (c[i] == style)
            return i;
    return c.Add(style);
}

int RVStyle::FindOrAddTextStyle(const RVTextStyle &style) { return FindOrAdd(TextStyles, style); }
int RVStyle::FindOrAddParaStyle(const RVParaStyle &style) { return FindOrAdd(ParaStyles, style); }
int RVStyle::FindOrAddListStyle(const RVListStyle &style) { return FindOrAdd(ListStyles, style); }

// The comparison is exact, including case, and the first of several equal names wins.
int RVStyle::TextStyleByName(const QString &name) const
{
    for (int i = 0; i < TextStyles.Count(); ++i)
        if (TextStyles[i].StyleName == name)
            return i;
    return -1;
}

int RVStyle::ParaStyleByName(const QString &name) const
{
    for (int i = 0; i < ParaStyles.Count(); ++i)
        if (ParaStyles[i].StyleName == name)
            return i;
    return -1;
}

// One text style and one paragraph style give index 0 a meaning, the number that items beyond the
// sheet fall back to. No list style is added.
RVStyle RVStyle::MakeDefault()
{
    RVStyle s;
    RVTextStyle normal;
    normal.StyleName = QStringLiteral("Normal");
    s.TextStyles.Add(normal);
    RVParaStyle left;
    left.StyleName = QStringLiteral("Left");
    s.ParaStyles.Add(left);
    return s;
}

// The order of the calls fixes the style numbers, Normal being 0, Heading 1 and so on. Items store
// these numbers, so new styles belong at the end.
RVStyle RVStyle::MakeScrollSheet()
{
    RVStyle s;
    // The returned reference points into the list, and adding another style may move the list's
    // contents. Finish with one reference before the next call.
    auto text = [&](const char *name, const char *font, int size, int style, int color = kColorBlack) -> RVTextStyle & {
        RVTextStyle t;
        t.StyleName = QLatin1String(name);
        t.FontName = QLatin1String(font);
        t.Size = size;
        t.Style = style;
        t.Color = color;
        return s.TextStyles[s.TextStyles.Add(t)];
    };
    text("Normal", "Arial", 10, 0);
    text("Heading", "Arial", 16, fsBold);
    text("Subheading", "Arial", 12, fsBold);
    text("Courier", "Courier New", 10, 0);
    RVTextStyle &jump = text("Jump Arial", "Arial", 10, fsUnderline, kColorBlue);
    jump.Jump = true;
    jump.HoverColor = kColorRed;
    RVTextStyle &jumpTimes = text("Colored Jump Times", "Times New Roman", 10, fsUnderline, 0x008000);
    jumpTimes.Jump = true;
    jumpTimes.HoverColor = kColorRed;
    text("Symbols", "Symbol", 10, 0).Charset = 2;
    // A negative shift lowers the text and a positive one raises it.
    text("Subscript", "Arial", 8, 0).VShift = -50;
    text("Superscript", "Arial", 8, 0).VShift = 50;
    text("Vector", "Arial", 10, fsItalic);
    text("Window Caption", "Arial", 14, fsBold, kColorWhite);
    text("Unicode", "Arial Unicode MS", 10, 0).Unicode = true;

    // As with text, the reference is good only until the next style is added.
    auto para = [&](const char *name, int align) -> RVParaStyle & {
        RVParaStyle p;
        p.StyleName = QLatin1String(name);
        p.Alignment = align;
        return s.ParaStyles[s.ParaStyles.Add(p)];
    };
    para("Left", rvaLeft);
    para("Left Indent", rvaLeft).LeftIndent = 24;
    para("Centered", rvaCenter);
    para("Right", rvaRight);
    para("Justify", rvaJustify);
    RVParaStyle &framed = para("Framed", rvaLeft);
    framed.BorderStyle = rvbSingle;
    framed.BorderLeft = framed.BorderTop = framed.BorderRight = framed.BorderBottom = 4;
    RVParaStyle &caption = para("Window Caption", rvaLeft);
    caption.BackgroundColor = 0x800000;
    caption.PadLeft = caption.PadTop = caption.PadRight = caption.PadBottom = 4;
    RVParaStyle &workspace = para("Window Workspace", rvaLeft);
    // With red in the lowest byte this is red 0xE0, green 0xFF, blue 0xFF, a pale cyan and not a
    // pale yellow.
    workspace.BackgroundColor = 0xFFFFE0;

    RVListStyle bullets;
    bullets.StyleName = QStringLiteral("Bullets");
    // Only the font is set; the list type, format string and indents keep the defaults of
    // RVListLevel.
    RVListLevel level;
    level.FontName = QStringLiteral("Symbol");
    bullets.Levels.push_back(level);
    s.ListStyles.Add(bullets);
    s.HoverColor = kColorRed;
    s.CheckpointColor = kColorLime;
    return s;
}

// Carries over what a QFont can hold. Colours, the vertical shift and the charset are not in the
// result, so drawing code has to take them from the style.
QFont TextStyleFont(const RVTextStyle &style)
{
    QFont f(style.FontName);
    // QFont accepts only point sizes above zero, so a size of 0 or less becomes 1.
    f.setPointSize(qBound(1, style.Size, 1638));
    f.setBold(style.Style & fsBold);
    f.setItalic(style.Style & fsItalic);
    f.setUnderline(style.Style & fsUnderline);
    f.setStrikeOut(style.Style & fsStrikeOut);
    f.setOverline(style.StyleEx & rvfsOverline);
    if (style.StyleEx & rvfsAllCaps)
        f.setCapitalization(QFont::AllUppercase);
    // 100 is normal width and leaves the font's stretch alone; zero and negative scales are
    // ignored. The upper bound is the largest stretch QFont takes.
    if (style.CharScale != 100 && style.CharScale > 0)
        f.setStretch(qBound(1, style.CharScale, 4000));
    // Absolute spacing adds a fixed distance between letters, and a negative value draws them
    // closer.
    if (style.CharSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, style.CharSpacing);
    return f;
}

} // namespace qv
