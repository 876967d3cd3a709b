#pragma once
// A page document: a list of items with their style sheet and layout. Code that only walks
// or changes items uses the document directly; the editor renders and edits one.

#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVControl.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace qv {

// Margins, background and direction of a document, stored with it.
struct RVLayout {
    int LeftMargin = 5, TopMargin = 5, RightMargin = 5, BottomMargin = 5;
    int Color = kColorDefault; // default: the style sheet's colour
    int BiDiMode = rvbdUnspecified;
    int MinTextWidth = 0, MaxTextWidth = 0;
    bool operator==(const RVLayout &) const = default;
};

// Old style number -> new (-1: deleted), per kind, as deleting unused styles renumbers.
struct RVStyleRenumbering {
    std::vector<int> Text, Para, List;
    static int Map(const std::vector<int> &m, int n) { return n >= 0 && n < int(m.size()) ? m[size_t(n)] : n; }
    // Whether every style in use keeps its number (only styles at the end go).
    bool KeepsNumbers() const;
};

// Told of controls being loaded, saved and destroyed (see RVControlAction).
using RVControlActionHandler = std::function<void(RVControlAction action, int itemNo, RVControl *control)>;

class RVDocument {
public:
    // A sheet given here is shared on purpose: changes through this document reach it.
    explicit RVDocument(std::shared_ptr<RVStyle> style = nullptr);
    // A copy shares the sheet until it renumbers styles (copy-on-write), then takes its own.
    RVDocument(const RVDocument &other);
    RVDocument &operator=(const RVDocument &other);
    RVDocument(RVDocument &&) noexcept;
    RVDocument &operator=(RVDocument &&) noexcept;
    ~RVDocument();

    // The style sheet (created with the default styles when none was given). Cells share it.
    const std::shared_ptr<RVStyle> &StylePtr() const { return m_style; }
    RVStyle &Style() const { return *m_style; }
    // Shares the sheet on purpose (cells included).
    void SetStyle(std::shared_ptr<RVStyle> style);
    // Gives the document a sheet of its own, a copy of the present one.
    void DetachStyle();
    // Marks the sheet as shared until written (what a copy gets).
    void ShareStyleUntilWritten() { m_styleCopyOnWrite = true; }

    RVLayout Layout;
    // Raised with rvcaDestroy for every control item this document deletes.
    RVControlActionHandler OnControlAction;

    int ItemCount() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    RVItem &GetItem(int itemNo);
    const RVItem &GetItem(int itemNo) const;
    std::vector<RVItem> &Items() { return m_items; }
    const std::vector<RVItem> &Items() const { return m_items; }

    int GetItemStyle(int itemNo) const { return GetItem(itemNo).StyleNo; }
    QString GetItemText(int itemNo) const { return GetItem(itemNo).Text; }
    void SetItemText(int itemNo, const QString &text);
    QString GetItemTag(int itemNo) const { return GetItem(itemNo).Tag; }
    void SetItemTag(int itemNo, const QString &tag) { GetItem(itemNo).Tag = tag; }
    int GetItemPara(int itemNo) const { return GetItem(itemNo).ParaNo; }
    bool IsParaStart(int itemNo) const { return GetItem(itemNo).ParaStart; }
    bool IsFromNewLine(int itemNo) const { return GetItem(itemNo).FromNewLine(); }
    // Offsets inside an item: text items 0 .. length, other items 0 (before) and 1 (after).
    int GetOffsBeforeItem(int itemNo) const;
    int GetOffsAfterItem(int itemNo) const;
    RVTable *GetTable(int itemNo);
    RVControl *GetControl(int itemNo);
    // Item number of the first checkpoint with the name, -1 when none (top level only).
    int FindCheckpointByName(const QString &name) const;

    void Clear();
    // Appends an item as it is (styles are not checked).
    int AddItem(RVItem item);
    void InsertItem(int index, RVItem item);
    void DeleteItems(int first, int count);

    // Building. paraNo -1 continues the current paragraph; 0 or more starts a new one.
    // Text with line breaks gives one item per line, each starting a paragraph.
    void AddNL(const QString &text, int styleNo, int paraNo);
    void AddTextNL(const QString &text, int styleNo, int firstParaNo, int otherParaNo);
    void AddBreak(int paraNo = 0, RVBreakInfo info = {});
    void AddPageBreak(int paraNo = 0);
    void AddTab(int styleNo, int paraNo);
    void AddPicture(const QString &name, RVPicture picture, int paraNo, int vAlign = rvvaBaseline);
    void AddHotPicture(const QString &name, RVPicture picture, int paraNo, int vAlign = rvvaBaseline);
    void AddControl(const QString &name, std::unique_ptr<RVControl> control, int paraNo, int vAlign = rvvaBaseline);
    void AddListMarker(int listNo, int level, int startFrom, int paraNo, bool useStartFrom = false);
    RVTable &AddTable(std::unique_ptr<RVTable> table, int paraNo = 0);

    // The items from (startItem, startOffs) to (endItem, endOffs), text items cut at the
    // offsets. Raises qv::Exception for positions outside the document.
    RVDocument CopyRange(int startItem, int startOffs, int endItem, int endOffs) const;
    // Appends another document's items, mapping its styles into this sheet: each style goes
    // to the first equal style here, or is appended (the style merging of pasting).
    // The first item continues the last paragraph unless it starts one.
    void AppendDocument(const RVDocument &other, bool styleSheetsDiffer);
    // The same with the other document's items moved, not copied; it is left empty.
    void AppendDocument(RVDocument &&other, bool styleSheetsDiffer);
    // ---- Model-level find and insert (RVDocumentEdit.cpp), for code that changes many
    // documents without an editor ----
    struct TextMatch {
        RVDocument *Doc = nullptr; // this document or a table cell's, which holds the match
        int ItemNo = -1;
        int Offset = 0;
        explicit operator bool() const { return Doc != nullptr; }
    };
    // The first occurrence of text at or after (fromItem, fromOffs) that lies inside one text
    // item, as the editor's SearchText finds it: letter case ignored unless matchCase, never
    // across items; table cells are searched in row order, each from its start.
    TextMatch FindText(const QString &text, int fromItem = 0, int fromOffs = 0, bool matchCase = false);
    // Removes length characters of a text item from offset on; an item left empty goes
    // unless it is the only item of its paragraph.
    void DeleteText(int itemNo, int offset, int length);
    // Deletes everything from (startItem, startOffs) to (endItem, endOffs) of this level,
    // across items and paragraphs; what stays of the end item continues the start's
    // paragraph. Items between, tables included, go whole. Raises qv::Exception for
    // positions outside the document or in the wrong order.
    void DeleteRange(int startItem, int startOffs, int endItem, int endOffs);
    // Inserts another document's items at (itemNo, offset), splitting a text item there.
    // Styles are merged as AppendDocument merges them (styleSheetsDiffer); the first item
    // continues the paragraph at the position, and the rest of that paragraph follows the
    // last inserted item. Returns the item number just after the inserted items.
    int InsertDocument(int itemNo, int offset, const RVDocument &other, bool styleSheetsDiffer);
    // Items with style numbers beyond the sheet take style 0 (paragraphs likewise).
    void ClampStyles();

    // Deletes the text, paragraph and list styles that no item uses (tables included) and
    // renumbers the items; styles named in NextStyleNo/NextParaNo chains are renumbered or,
    // when deleted, reset to -1. Style 0 of each kind always stays. A sheet shared
    // copy-on-write is copied first, so its other users keep their numbers. With
    // keepStandard the standard (design-time) styles stay too, used or not, so that only
    // styles added at run time go.
    void DeleteUnusedStyles(bool textStyles, bool paraStyles, bool listStyles, bool keepStandard = false);
    // The renumbering DeleteUnusedStyles would make of a sheet for items using the styles
    // marked in use (text, paragraph, list; as long as the sheet's collections).
    static RVStyleRenumbering UnusedStylesRenumbering(std::vector<bool> text, std::vector<bool> para,
                                                      std::vector<bool> list, bool textStyles, bool paraStyles,
                                                      bool listStyles);
    // Marks the styles the items use (tables included).
    static void MarkUsedStyles(const std::vector<RVItem> &items, std::vector<bool> &text, std::vector<bool> &para,
                               std::vector<bool> &list);
    // Deletes the styles a renumbering drops and renumbers the NextStyleNo/NextParaNo chains.
    static void ApplyRenumbering(RVStyle &style, const RVStyleRenumbering &r);

    // Plain text: paragraphs and line breaks as CR LF, tabs as TAB, a horizontal line as
    // lineWidth '-' characters, list markers as their text and a blank, table cells one
    // after another in row order, each from a new line. Pictures and controls give nothing.
    QString GetPlainText(int lineWidth = 80) const;
    // Replaces the items by the text, one text item per line (lines split at CR LF, CR and LF;
    // an empty text gives no items).
    void LoadText(const QString &text, int styleNo, int paraNo);
    // Text bytes: with unicode, UTF-16 little-endian (a leading FF FE or FE FF is honoured and
    // dropped); otherwise 8-bit text in the code page.
    void LoadTextFromBytes(const QByteArray &bytes, int styleNo, int paraNo, bool unicode, int codePage = 1252);
    // The text as bytes; with unicode UTF-16LE (optionally behind FF FE), else in the code page
    // (characters the code page cannot hold become '?' and *lossy tells).
    QByteArray SaveTextToBytes(int lineWidth, bool unicode, bool byteOrderMark, int codePage = 1252,
                               bool *lossy = nullptr) const;

    bool operator==(const RVDocument &other) const;

private:
    void NotifyDestroy(int first, int count);
    void AdoptTable(RVItem &item);
    // The items of a document of that sheet appended, their styles mapped when the sheets differ.
    void AppendItems(std::vector<RVItem> &&items, const std::shared_ptr<RVStyle> &sheet, bool styleSheetsDiffer);
    int ParaForAppend(int paraNo) const;
    std::shared_ptr<RVStyle> m_style;
    bool m_styleCopyOnWrite = false;
    std::vector<RVItem> m_items;
};

} // namespace qv
