/*
 * Builds the project's master sheet from style rows and ties the styles of a page to it.
 * BuildMasterStyleSheet makes one sheet whose styles are named by StyleID, plus the style box and
 * a map from ID to display name. On a page, ClearPageStyleNames runs first and the two merges then
 * name styles by equal formatting or append what is missing. The map functions translate between
 * the IDs stored as style names and the captions a user sees. Index 0 of each kind is the default
 * style throughout, so the order in which styles are added matters.
 */
#include "editor/qv_MasterStyles.h"

namespace qv {

namespace {
// An empty column leaves the target as it was, which lets a row be laid over a style that already
// has values.
template <typename T>
void Take(const std::optional<T> &value, T &into)
{
    if (value)
        into = *value;
}

void Log(const std::function<void(const QString &)> &log, const QString &text)
{
    if (log)
        log(text);
}

// The sheet's style name is the StyleID as text, not the row's StyleName. StyleDisplayName gets
// the caption back through the map.
RVTextStyle MasterTextStyle(const TStyleRow &row)
{
    RVTextStyle s;
    ApplyRowToTextStyle(row, s);
    s.StyleName = QString::number(row.StyleID);
    return s;
}

RVParaStyle MasterParaStyle(const TStyleRow &row)
{
    RVParaStyle s;
    ApplyRowToParaStyle(row, s);
    s.StyleName = QString::number(row.StyleID);
    s.Standard = true;
    return s;
}
} // namespace

void ApplyRowToTextStyle(const TStyleRow &row, RVTextStyle &s)
{
    Take(row.FontName, s.FontName);
    Take(row.Size, s.Size);
    Take(row.Color, s.Color);
    Take(row.BackColor, s.BackColor);
    // The font flags are plain booleans without an empty state, so they replace the style's flags
    // instead of adding to them: a row without Bold removes bold.
    s.Style = (row.Bold ? fsBold : 0) | (row.Italic ? fsItalic : 0) | (row.Underline ? fsUnderline : 0) |
              (row.Strikeout ? fsStrikeOut : 0);
    s.StyleEx = (row.Overline ? rvfsOverline : 0) | (row.AllCaps ? rvfsAllCaps : 0);
    Take(row.VShift, s.VShift);
    s.Unicode = row.Unicode;
    s.Standard = true;
    s.NextStyleNo = -1;
    // The RTF option wins when a row has both options set.
    s.Options = row.OptionRtf ? rvteoRTFCode : row.OptionHtml ? rvteoHTMLCode : 0;
}

void ApplyRowToParaStyle(const TStyleRow &row, RVParaStyle &s)
{
    // An empty alignment keeps the style's own, but a value other than 1, 2 or 3 sets left.
    if (row.Alignment) {
        switch (*row.Alignment) {
        case 1: s.Alignment = rvaCenter; break;
        case 2: s.Alignment = rvaRight; break;
        case 3: s.Alignment = rvaJustify; break;
        default: s.Alignment = rvaLeft; break;
        }
    }
    Take(row.SpaceBefore, s.SpaceBefore);
    Take(row.SpaceAfter, s.SpaceAfter);
    Take(row.LineSpacing, s.LineSpacing);
    Take(row.LeftIndent, s.LeftIndent);
    Take(row.RightIndent, s.RightIndent);
    Take(row.FirstIndent, s.FirstIndent);
    Take(row.BorderColor, s.BorderColor);
    Take(row.BorderWidth, s.BorderWidth);
    Take(row.BorderInternalWidth, s.BorderInternalWidth);
    s.BorderVisibleLeft = row.BorderVisibleLeft;
    s.BorderVisibleTop = row.BorderVisibleTop;
    s.BorderVisibleRight = row.BorderVisibleRight;
    s.BorderVisibleBottom = row.BorderVisibleBottom;
    if (row.BorderStyle && *row.BorderStyle >= rvbNone && *row.BorderStyle <= rvbThickOutside)
        s.BorderStyle = *row.BorderStyle;
    Take(row.BorderLeft, s.BorderLeft);
    Take(row.BorderTop, s.BorderTop);
    Take(row.BorderRight, s.BorderRight);
    Take(row.BorderBottom, s.BorderBottom);
    Take(row.BackgroundColor, s.BackgroundColor);
    Take(row.PadLeft, s.PadLeft);
    Take(row.PadTop, s.PadTop);
    Take(row.PadRight, s.PadRight);
    Take(row.PadBottom, s.PadBottom);
}

TMasterStyles BuildMasterStyleSheet(const std::vector<TStyleRow> &rows, const std::function<void(const QString &)> &log)
{
    TMasterStyles out;
    out.Sheet.TextStyles.Clear();
    out.Sheet.ParaStyles.Clear();
    out.Sheet.ListStyles.Clear();

    // The style box: default text style, text styles, default paragraph style, paragraph styles.
    auto list = [&](const TStyleRow &row, int indent) {
        out.StyleNameMap << QString::number(row.StyleID) + QLatin1Char('=') + row.StyleName;
        out.BoxItems.append({row.StyleName, row.StyleType, indent});
    };
    // Returning from inside the loop ends it at the first row of the type, so the box shows one
    // default of each kind even if the rows hold more.
    auto first = [&](int type) {
        for (const TStyleRow &row : rows)
            if (row.StyleType == type)
                return list(row, 0);
    };
    auto every = [&](int type) {
        for (const TStyleRow &row : rows)
            if (row.StyleType == type)
                list(row, 1);
    };
    first(2);
    every(0);
    first(3);
    every(1);

    // Style 0 of each kind is the default; the other masters follow in row order.
    for (const TStyleRow &row : rows) {
        // Defaults get a pass of their own so that they land at index 0 wherever they stand in the
        // rows. A further default of the same kind overwrites index 0 instead of taking a new
        // index.
        if (!row.DefaultStyle)
            continue;
        if (row.StyleType == 2) {
            RVTextStyle s = MasterTextStyle(row);
            if (out.Sheet.TextStyles.IsEmpty())
                out.Sheet.TextStyles.Add(s);
            else
                out.Sheet.TextStyles[0] = s;
            out.DefaultTextStyleName = row.StyleName;
            Log(log, s.Options & rvteoRTFCode    ? QStringLiteral("RTF Code")
                     : s.Options & rvteoHTMLCode ? QStringLiteral("Html Code")
                                                 : QStringLiteral("NO Code"));
        } else {
            if (out.Sheet.ParaStyles.IsEmpty())
                out.Sheet.ParaStyles.Add(MasterParaStyle(row));
            else
                out.Sheet.ParaStyles[0] = MasterParaStyle(row);
        }
    }
    // A project without default rows still needs style 0 of each kind.
    if (out.Sheet.TextStyles.IsEmpty())
        out.Sheet.TextStyles.Add(RVTextStyle());
    if (out.Sheet.ParaStyles.IsEmpty())
        out.Sheet.ParaStyles.Add(RVParaStyle());
    // This pass must come after style 0 exists, as the first ordinary style would otherwise take
    // the default's place. The first text row added here gets index 1.
    for (const TStyleRow &row : rows) {
        if (row.DefaultStyle)
            continue;
        if (row.StyleType == 0) {
            const int index = out.Sheet.TextStyles.Add(MasterTextStyle(row));
            Log(log, QString::number(row.StyleID) + QLatin1Char('=') + QString::number(index));
        } else {
            out.Sheet.ParaStyles.Add(MasterParaStyle(row));
        }
    }
    return out;
}

int TovinsFindSuchTextStyle(const RVStyle &sheet, const RVTextStyle &style) { return sheet.FindTextStyle(style); }

int TovinsFindSuchParaStyle(const RVStyle &sheet, const RVParaStyle &style) { return sheet.FindParaStyle(style); }

// MergeMasterTextStyles takes a non-empty name as already matched, so names left from an earlier
// load would keep a style out of its last pass.
void ClearPageStyleNames(RVStyle &page)
{
    for (RVTextStyle &s : page.TextStyles) {
        s.StyleName.clear();
        s.Standard = false;
    }
    for (RVParaStyle &s : page.ParaStyles) {
        s.StyleName.clear();
        s.Standard = false;
    }
}

// Works in three steps: master 0 replaces page style 0, each further master names or appends one
// page style, and page styles still unnamed are looked up in the master sheet. An empty master
// sheet leaves the page untouched.
bool MergeMasterTextStyles(RVStyle &page, const RVStyle &master, bool keepUnicodeOfStyle0, bool clearOptions)
{
    if (master.TextStyles.IsEmpty())
        return false;
    if (page.TextStyles.IsEmpty()) {
        page.TextStyles.Add(master.TextStyles[0]);
    } else {
        const bool wasUnicode = page.TextStyles[0].Unicode;
        page.TextStyles[0] = master.TextStyles[0];
        if (keepUnicodeOfStyle0 && wasUnicode)
            page.TextStyles[0].Unicode = true;
    }
    // One mark per page style, however many the page holds: a style named after one master
    // is not taken again by an equal master further down.
    std::vector<bool> taken(size_t(page.TextStyles.Count()), false);
    // If masters 1 and 2 are equal and the page has one match at index 3, master 1 names it.
    // Master 2 finds index 3 taken and is appended as a style of its own.
    for (int m = 1; m < master.TextStyles.Count(); ++m) {
        const RVTextStyle &ms = master.TextStyles[m];
        int p = TovinsFindSuchTextStyle(page, ms);
        if (p >= 0 && taken[size_t(p)])
            p = -1;
        if (p < 0) {
            page.TextStyles.Add(ms);
            // The marks must grow with the sheet, because a later search can return the index just
            // appended.
            taken.push_back(true);
            continue;
        }
        taken[size_t(p)] = true;
        page.TextStyles[p].StyleName = ms.StyleName;
        page.TextStyles[p].Standard = true;
    }
    bool cleared = false;
    // Catches page styles the masters did not reach, such as a second style with the same
    // formatting, which takes the name of the first equal master.
    for (RVTextStyle &s : page.TextStyles) {
        if (!s.StyleName.isEmpty())
            continue;
        const int m = TovinsFindSuchTextStyle(master, s);
        if (m >= 0) {
            s.StyleName = master.TextStyles[m].StyleName;
            s.Standard = true;
        } else if (clearOptions && s.Options != 0 && s.BackColor == kColorNone) {
            // Reached only by a style that equals no master. A background colour keeps the options
            // in place.
            s.Options = 0;
            cleared = true;
        }
    }
    return cleared;
}

// No marks are kept here, so when two masters find the same page style, the later master's name
// stays on it.
void MergeMasterParaStyles(RVStyle &page, const RVStyle &master)
{
    if (master.ParaStyles.IsEmpty())
        return;
    if (page.ParaStyles.IsEmpty())
        page.ParaStyles.Add(master.ParaStyles[0]);
    else
        page.ParaStyles[0] = master.ParaStyles[0];
    for (int m = 1; m < master.ParaStyles.Count(); ++m) {
        const RVParaStyle &ms = master.ParaStyles[m];
        const int p = TovinsFindSuchParaStyle(page, ms);
        if (p < 0) {
            page.ParaStyles.Add(ms);
        } else {
            page.ParaStyles[p].StyleName = ms.StyleName;
            page.ParaStyles[p].Standard = true;
        }
    }
}

QString StyleDisplayName(const QStringList &map, const QString &styleName)
{
    if (styleName.isEmpty())
        return {};
    for (const QString &entry : map) {
        // The split is at the first "=", and an ID has none, so "12=a=b" gives the ID "12" and the
        // display name "a=b".
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0 && entry.left(eq) == styleName)
            return entry.mid(eq + 1);
    }
    return {};
}

// Two styles with the same caption resolve to the one listed first in the box. Entries are logged
// up to and including the match.
QString StyleIDOfCaption(const QStringList &map, const QString &caption, const std::function<void(const QString &)> &log)
{
    for (const QString &entry : map) {
        Log(log, entry);
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0 && entry.mid(eq + 1) == caption)
            return entry.left(eq);
    }
    return {};
}

int AppendPlainCopyOfLinkStyle(RVStyle &sheet, int styleNo)
{
    // Works on a copy, so text still using the link style keeps its look. An invalid style number
    // starts from a default style instead of failing.
    RVTextStyle s = sheet.TextStyles.IsValid(styleNo) ? sheet.TextStyles[styleNo] : RVTextStyle();
    s.Jump = false;
    s.Color = kColorBlack;
    // Clears the underline bit alone; bold, italic and strikeout stay.
    s.Style &= ~fsUnderline;
    s.Standard = false;
    return sheet.TextStyles.Add(s);
}

const QStringList &BuiltInPlaceholders()
{
    static const QStringList list = {
        QStringLiteral("[$TITLE]"),          QStringLiteral("[$HELPID]"),
        QStringLiteral("[$CONTEXT_STRING]"), QStringLiteral("[$TODAY]"),
        QStringLiteral("[$TIME]"),           QStringLiteral("[$DATE_AND_TIME]"),
        QStringLiteral("[$DATE_LAST_MODIFIED]"), QStringLiteral("[$DATE_AND_TIME_LAST_MODIFIED]"),
    };
    return list;
}

RVTextStyle VariableTextStyle(const QString &variable)
{
    RVTextStyle s;
    s.FontName = QStringLiteral("Arial");
    s.Size = 10;
    s.Style = 0;
    s.Unicode = true;
    // The match is exact and case-sensitive, brackets included: "[$TITLE]" is built in, while
    // "[$Title]" is styled as a project variable.
    if (!BuiltInPlaceholders().contains(variable)) {
        // A project variable stays one unit: not edited, not merged, not restyled.
        s.Color = kColorBlue;
        s.BackColor = 0x00FFFF; // yellow
        s.Protection = rvprStyleProtect | rvprModifyProtect | rvprConcateProtect | rvprSticking;
    }
    return s;
}

} // namespace qv
