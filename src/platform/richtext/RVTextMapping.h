#pragma once
// Two-way mapping between a page document and a QTextDocument: the editor renders and
// edits through it, and pagination lays documents out with it. Every item becomes its own
// run of text (a distinct character format carrying the item's id, style and tag), so items
// that differ only in tag or checkpoint stay apart; non-text items are object characters
// drawn by a handler registered on the document's layout; tables are QTextTables whose cells
// map to the cell documents.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"

#include <QPointer>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QTextTable>
#include <functional>
#include <unordered_map>

namespace qv {

// Format properties that carry the model through the QTextDocument.
enum RVFormatProperty : int {
    rvfpStyleNo = QTextFormat::UserProperty + 0x5100, // text style of a run
    rvfpItemId,                                       // the item a run (or object, table) belongs to
    rvfpTag,                                          // item tag
    rvfpParaNo,                                       // paragraph style of a block
    rvfpMarkerText,                                   // drawn text of a list marker
    rvfpTableProps,                                   // table-level properties of a table
    rvfpCellProps,                                    // properties of a table cell
};
constexpr int kRVObjectType = QTextFormat::UserObject + 0x51;

// Qt formats of the styles. A text style's format carries bold, italic, underline, overline
// and strike-out only when they are on; off, they come from the document's default font,
// which the mapping keeps plain. Fewer properties per run make Qt's format lookups cheaper,
// and a normal run no longer hashes like another item's bold one (Qt adds the properties'
// values up).
QTextCharFormat TextStyleCharFormat(const RVTextStyle &style);
// Makes the document's default font plain (normal weight, no italic or lines), as text
// formats expect; a widget's font may bring in another.
void KeepDefaultFontPlain(QTextDocument *doc);
// A block's character format with a text style's format merged in. A merge keeps what the
// merged format lacks, so the flags the style leaves off are cleared first; the rest of the
// block's format (a table cell's own properties) stays.
QTextCharFormat MergedStyleChars(QTextCharFormat blockChars, const QTextCharFormat &style);
QTextBlockFormat ParaStyleBlockFormat(const RVParaStyle &style);

// Table and cell properties carried by the Qt formats, so that Qt's own table editing and
// its undo keep them with the cells they belong to.
void WriteTableProps(QTextTableFormat &f, const RVTable &t);
void ReadTableProps(const QTextFormat &f, RVTable &t);
void WriteCellProps(QTextCharFormat &f, const RVTableCell &cell);
void ReadCellProps(const QTextFormat &f, RVTableCell &cell);
// The Qt look of a table's properties (border, padding, spacing, width, background).
void ApplyTableLook(QTextTableFormat &f, const RVTable &t);
// The cell borders of a Qt table from the properties its formats carry. A table whose own
// border draws every cell's borders keeps Qt's plain grid; otherwise its borders collapse
// and each cell gets its visible sides in its border colour and the table's cell border
// width, so that cells side by side share one line as in the HTML and RTF written.
void ApplyCellBorders(QTextTable *table);

// Display size of a picture item: the size set in its extra properties, else the picture's.
QSizeF PictureItemSize(const RVItem &item);

// Where an item of a mapped scope lies in the QTextDocument.
struct RVMappedItem {
    int QtStart = 0;   // first position of the item (for a table: its first cell's)
    int QtEnd = 0;     // position after it (for a table: after its frame)
    int LinearStart = 0;
    int Length = 0;    // characters the item counts (a table counts 1)
    QTextTable *Table = nullptr;
    int Id = 0;        // the id the item was built under (0: none), see RootItemIds
};

// A document region that holds items: the root frame or one table cell.
struct RVScope {
    QTextTable *Table = nullptr; // null: the whole document
    int Row = -1, Col = -1;
    bool IsRoot() const { return Table == nullptr; }
    bool operator==(const RVScope &o) const { return Table == o.Table && Row == o.Row && Col == o.Col; }
};

class RVTextMapping;

// Draws pictures, controls, lines and markers of a mapped document.
class RVObjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit RVObjectHandler(RVTextMapping &mapping, QObject *parent) : QObject(parent), m_mapping(mapping) {}
    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

private:
    RVTextMapping &m_mapping;
};

class RVTextMapping {
public:
    explicit RVTextMapping(QTextDocument *doc);
    ~RVTextMapping();
    RVTextMapping(const RVTextMapping &) = delete;
    RVTextMapping &operator=(const RVTextMapping &) = delete;

    QTextDocument *Document() const { return m_doc; }
    const std::shared_ptr<RVStyle> &StylePtr() const { return m_style; }
    void SetStyle(std::shared_ptr<RVStyle> style) { m_style = std::move(style); }

    // Replaces the QTextDocument's content by the document's items (and takes its sheet).
    void Build(const RVDocument &src);
    // The same with the document's own margin given instead of src's, and finish run on the
    // built document inside the build's one edit: a document whose layout is idle when the
    // edit ends is laid out once, in one pass, after it.
    void Build(const RVDocument &src, int documentMargin, const std::function<void(QTextDocument &)> &finish);
    // The id each item of the last Build's document (top level) was built under, by item
    // number; 0 for an item that made nothing. Read back, an item without characters (an
    // empty text) is gone and a run of text may join its neighbour, so the positions' ids,
    // not their order, name the built items.
    const std::vector<int> &RootItemIds() const { return m_rootIds; }
    // Inserts items at a cursor (the cursor ends after them). Styles must be this sheet's.
    // intoFreshBlock: the cursor stands in an empty block the first item takes over.
    void InsertItems(QTextCursor &cursor, const std::vector<RVItem> &items, bool firstStartsParagraph,
                     bool intoFreshBlock = false);

    // The items of a scope read back from the QTextDocument, with where each lies.
    RVDocument Read(const RVScope &scope = {}, std::vector<RVMappedItem> *where = nullptr) const;
    // How many whole scopes have been read back so far (a read costs the scope's length).
    int Reads() const { return m_reads; }
    // Changes whenever an item's payload may have changed (it is handed out for writing).
    quint64 StoreGeneration() const { return m_storeGeneration; }
    // Positions only (cheaper than Read).
    std::vector<RVMappedItem> Positions(const RVScope &scope = {}) const;
    // First and last cursor positions of a scope.
    std::pair<int, int> ScopeBounds(const RVScope &scope) const;

    // Payload of items that are not plain text, by item id.
    const RVItem *StoredItem(int id) const;
    RVItem *StoredItemMutable(int id);
    // The payload entry of an item, made empty when the item had none (plain text).
    RVItem &EnsureStored(int id)
    {
        ++m_storeGeneration;
        return m_store[id];
    }
    int NewItemId() { return ++m_lastId; }
    // A character format for text in a style (with a new item id and the tag).
    QTextCharFormat MakeTextFormat(int styleNo, const QString &tag = QString());

private:
    friend class RVObjectHandler;
    void BuildItems(QTextCursor &cursor, const std::vector<RVItem> &items, bool firstInFrame, QHash<quint64, int> &counters,
                    std::vector<int> *ids = nullptr);
    void InsertTable(QTextCursor &cursor, const RVItem &item, QHash<quint64, int> &counters);
    int Remember(const RVItem &item, bool keepPayload);
public:
    // The drawn text of the next list marker, counting per list and level in document order.
    QString MarkerText(const RVItem &item, QHash<quint64, int> &counters) const;

    QPointer<QTextDocument> m_doc; // may go before the mapping
    std::shared_ptr<RVStyle> m_style;
    RVObjectHandler *m_handler;
    std::unordered_map<int, RVItem> m_store;
    std::vector<int> m_rootIds;
    int m_lastId = 0;
    mutable int m_reads = 0;
    quint64 m_storeGeneration = 0;
};

} // namespace qv
