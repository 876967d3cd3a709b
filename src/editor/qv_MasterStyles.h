#pragma once
// Master styles: the project's named styles (table Styles) and how the styles a page carries
// are tied to them. A page never stores a reference to a master style; every load names the
// page's styles again by equal formatting, so the rules here run on every page load and in
// the style cascade.

#include "platform/richtext/RVStyle.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace qv {

// One row of table Styles, as the master styles read it. A value the row leaves empty keeps
// what the style already has.
struct TStyleRow {
    int StyleID = 0;
    int StyleType = 0; // 0 text, 1 paragraph, 2 default text, 3 default paragraph
    QString StyleName;
    bool DefaultStyle = false;
    // Text style columns.
    std::optional<QString> FontName;
    std::optional<int> Size, Color, BackColor, VShift;
    bool Bold = false, Italic = false, Underline = false, Strikeout = false, Overline = false, AllCaps = false;
    bool Unicode = false, OptionRtf = false, OptionHtml = false;
    // Paragraph style columns.
    std::optional<int> Alignment, SpaceBefore, SpaceAfter, LineSpacing, LeftIndent, RightIndent, FirstIndent;
    std::optional<int> BorderColor, BorderWidth, BorderInternalWidth, BorderStyle;
    bool BorderVisibleLeft = false, BorderVisibleTop = false, BorderVisibleRight = false, BorderVisibleBottom = false;
    std::optional<int> BorderLeft, BorderTop, BorderRight, BorderBottom, BackgroundColor;
    std::optional<int> PadLeft, PadTop, PadRight, PadBottom;

    bool IsTextRow() const { return StyleType == 0 || StyleType == 2; }
};

// The row's text formatting onto a style (font, size, colours, font style, extra style,
// vertical shift, Unicode, text options); standard, next style -1. The name stays.
void ApplyRowToTextStyle(const TStyleRow &row, RVTextStyle &style);
// The row's paragraph formatting onto a style; a border style outside 0 to 5 stays as it is.
void ApplyRowToParaStyle(const TStyleRow &row, RVParaStyle &style);

// An entry of the style box: caption, image index (= StyleType) and indent.
struct TStyleBoxItem {
    QString Caption;
    int ImageIndex = 0;
    int Indent = 0;
};

struct TMasterStyles {
    RVStyle Sheet;                  // every style named by its StyleID, standard
    QStringList StyleNameMap;       // "StyleID=StyleName", one per box item, in box order
    QList<TStyleBoxItem> BoxItems;
    QString DefaultTextStyleName;
};

// Builds the master sheet and the style box from the rows in their dataset order.
TMasterStyles BuildMasterStyleSheet(const std::vector<TStyleRow> &rows,
                                    const std::function<void(const QString &)> &log = {});

// The first style of the sheet equal by the matching rule, -1 when none.
int TovinsFindSuchTextStyle(const RVStyle &sheet, const RVTextStyle &style);
int TovinsFindSuchParaStyle(const RVStyle &sheet, const RVParaStyle &style);

// Empties every style's name and makes it non-standard (the merge starts from there).
void ClearPageStyleNames(RVStyle &page);

// Names a page's text styles after the master styles, appending copies of masters the page
// lacks. keepUnicodeOfStyle0: the page's style 0 stays Unicode when it was. clearOptions:
// an unnamed style with text options and no background colour loses the options (true is
// returned then). Raises what appending raises; the sheet then holds what was done so far.
bool MergeMasterTextStyles(RVStyle &page, const RVStyle &master, bool keepUnicodeOfStyle0, bool clearOptions);
// Paragraph styles: master 0 onto page style 0, then name or append each further master.
void MergeMasterParaStyles(RVStyle &page, const RVStyle &master);

// The display name of a page text style's name: the map's value for it, empty when none.
QString StyleDisplayName(const QStringList &styleNameMap, const QString &styleName);
// The StyleID of the first map entry whose display name is the caption, empty when none.
QString StyleIDOfCaption(const QStringList &styleNameMap, const QString &caption,
                         const std::function<void(const QString &)> &log = {});

// Conversion 747: a copy of the text style that is no link (not a jump, black, not
// underlined), appended non-standard; returns its index.
int AppendPlainCopyOfLinkStyle(RVStyle &sheet, int styleNo);

// The eight placeholders the compilers fill in themselves.
const QStringList &BuiltInPlaceholders();
// The text style an inserted variable gets: built-in placeholders plain Arial 10 Unicode;
// project variables blue on yellow and protected as one unit.
RVTextStyle VariableTextStyle(const QString &variable);

} // namespace qv
