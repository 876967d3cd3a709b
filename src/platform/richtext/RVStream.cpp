/*
 * Turns a document into the bytes of the document stream and back. Each write function has a
 * counterpart in Reader or in one of its lambdas that takes the same fields in the same order, so
 * a change to one side needs the same change on the other. Both sides recurse through tables:
 * items hold tables, tables hold cells, and each cell holds a list of items again. Loading first
 * builds a whole RVLoadedDocument, then hands its items to a document, sets the sheet, clamps
 * style numbers and tells the control handler last.
 */
#include "platform/richtext/RVStream.h"
#include "platform/richtext/RVBinary.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/Exception.h"

namespace qv {

namespace {

// The signature is the five letters and the byte 0x1A, six bytes in all. The literal's closing
// zero is not part of it, so each use passes kMagicSize.
const char kMagic[] = "QVRVF\x1A";
constexpr int kMagicSize = 6;
// These bits tell which optional sections follow the header, styles before layout. The items
// follow in either case.
enum HeaderFlag : quint16 { hfStyles = 1, hfLayout = 2 };
// The first two bits exclude each other, and an item with neither continues the current line.
// ifCheckpoint announces three more fields after the tag.
enum ItemFlag : quint8 { ifParaStart = 1, ifLineBreak = 2, ifCheckpoint = 4 };
// Upper bounds the reader passes to Count, so that a damaged count is caught before it drives a
// loop or an allocation.
constexpr quint32 kMaxStyles = 1000000;
constexpr quint32 kMaxItems = 100000000;
constexpr quint32 kMaxLevels = 64;
constexpr quint32 kMaxExtras = 100000;
// The least an item takes: style, paragraph, flag byte, two empty strings, two property counts and
// the alignment, 4+4+1+4+4+4+4+4 = 29 bytes. It must not exceed what WriteItem puts out for an
// empty text item, or good streams would be refused.
constexpr quint32 kMinItemBytes = 4 + 4 + 1 + 4 + 4 + 4 + 4 + 4;

// ---- writing ----

void WriteTextStyle(BinaryWriter &w, const RVTextStyle &s)
{
    // The order here is the format: the text style lambda in ReadStyles takes the fields one by
    // one in this order.
    w.Str(s.StyleName); w.Bool(s.Standard); w.I32(s.NextStyleNo); w.Str(s.FontName); w.I32(s.Size);
    w.I32(s.Color); w.I32(s.BackColor); w.I32(s.Style); w.I32(s.StyleEx); w.I32(s.VShift);
    w.I32(s.CharScale); w.I32(s.CharSpacing); w.I32(s.Charset); w.Bool(s.Unicode); w.Bool(s.Jump);
    w.I32(s.HoverColor); w.I32(s.HoverBackColor); w.I32(s.JumpCursor); w.I32(s.Protection);
    w.I32(s.Options); w.I32(s.BiDiMode);
}

void WriteParaStyle(BinaryWriter &w, const RVParaStyle &s)
{
    w.Str(s.StyleName); w.Bool(s.Standard); w.I32(s.NextParaNo); w.I32(s.Alignment);
    w.I32(s.FirstIndent); w.I32(s.LeftIndent); w.I32(s.RightIndent); w.I32(s.SpaceBefore); w.I32(s.SpaceAfter);
    w.I32(s.LineSpacing); w.I32(s.LineSpacingType); w.I32(s.BiDiMode); w.I32(s.Options);
    w.I32(s.BorderColor); w.I32(s.BorderWidth); w.I32(s.BorderInternalWidth); w.I32(s.BorderStyle);
    w.Bool(s.BorderVisibleLeft); w.Bool(s.BorderVisibleTop); w.Bool(s.BorderVisibleRight); w.Bool(s.BorderVisibleBottom);
    w.I32(s.BorderLeft); w.I32(s.BorderTop); w.I32(s.BorderRight); w.I32(s.BorderBottom);
    w.I32(s.BackgroundColor); w.I32(s.PadLeft); w.I32(s.PadTop); w.I32(s.PadRight); w.I32(s.PadBottom);
}

void WriteListStyle(BinaryWriter &w, const RVListStyle &s)
{
    // The level count goes before the levels, because a list style has no fixed number of them.
    w.Str(s.StyleName); w.Bool(s.Standard); w.U32(quint32(s.Levels.size()));
    for (const RVListLevel &l : s.Levels) {
        w.I32(l.ListType); w.Str(l.FormatString); w.Str(l.FontName); w.I32(l.FontSize); w.I32(l.FontColor);
        w.I32(l.LeftIndent); w.I32(l.MarkerIndent); w.I32(l.FirstIndent); w.I32(l.StartFrom);
    }
}

// Writes a count and then each style as a byte string of its own. The stored length lets
// ReadRecords confine a style to its own bytes and check that all of them were used.
template <typename C, typename F>
void WriteRecords(BinaryWriter &w, const C &c, F write)
{
    w.U32(quint32(c.Count()));
    for (const auto &s : c) {
        BinaryWriter rec;
        write(rec, s);
        w.Bytes(rec.Data());
    }
}

// QMap iterates in ascending key order, so equal properties give equal bytes whatever order they
// were set in.
void WriteExtras(BinaryWriter &w, const QMap<int, int> &ints, const QMap<int, QString> &strs)
{
    w.U32(quint32(ints.size()));
    for (auto it = ints.begin(); it != ints.end(); ++it) {
        w.I32(it.key());
        w.I32(it.value());
    }
    w.U32(quint32(strs.size()));
    for (auto it = strs.begin(); it != strs.end(); ++it) {
        w.I32(it.key());
        w.Str(it.value());
    }
}

// Declared ahead because WriteTable and WriteDoc call each other through the cells.
void WriteDoc(BinaryWriter &w, const RVDocument &doc, const RVSaveOptions &opt);

// Writes the size, the table's own fields and then the grid row by row. The reader needs the size
// first, since it has no other mark for where a row or the table ends.
void WriteTable(BinaryWriter &w, const RVTable &t, const RVSaveOptions &opt)
{
    w.I32(t.RowCount()); w.I32(t.ColCount());
    w.I32(t.BestWidth); w.I32(t.Color); w.I32(t.BorderWidth); w.I32(t.BorderColor); w.I32(t.BorderLightColor);
    w.I32(t.BorderStyle); w.I32(t.CellBorderWidth); w.I32(t.CellBorderColor); w.I32(t.CellBorderLightColor);
    w.I32(t.CellBorderStyle); w.I32(t.CellPadding); w.I32(t.CellSpacing); w.I32(t.BorderSpacing);
    WriteExtras(w, t.ExtraInt, t.ExtraStr);
    for (int r = 0; r < t.RowCount(); ++r)
        for (int c = 0; c < t.ColCount(); ++c) {
            const RVTableCell *cell = t.Cell(r, c);
            // Each grid position gets a presence flag, including those without a cell, so the
            // reader can follow the grid by counting alone.
            w.Bool(cell != nullptr);
            if (!cell)
                continue;
            w.I32(cell->Color); w.I32(cell->BorderColor); w.I32(cell->BorderLightColor); w.I32(cell->VisibleBorders);
            w.I32(cell->BestWidth); w.I32(cell->BestHeight); w.I32(cell->VAlign); w.I32(cell->Padding);
            w.I32(cell->RowSpan); w.I32(cell->ColSpan);
            WriteExtras(w, cell->ExtraInt, cell->ExtraStr);
            // A cell stores its items only, without a header, styles or layout. Its style numbers
            // refer to the sheet of the whole document.
            WriteDoc(w, cell->Doc, opt);
        }
}

// itemNo is the item's index in its own document. For an item in a table cell it counts from 0
// within that cell, and the handler and the error messages get this number.
void WriteItem(BinaryWriter &w, const RVItem &item, int itemNo, const RVSaveOptions &opt)
{
    w.I32(item.StyleNo);
    w.I32(item.ParaNo);
    quint8 flags = 0;
    // ParaStart wins when both fields are set, since LineBreak has no meaning then and ReadItem
    // refuses a stream with both bits.
    if (item.ParaStart)
        flags |= ifParaStart;
    else if (item.LineBreak)
        flags |= ifLineBreak;
    if (item.Checkpoint)
        flags |= ifCheckpoint;
    w.U8(flags);
    w.Str(item.Text);
    w.Str(item.Tag);
    if (item.Checkpoint) {
        w.Str(item.Checkpoint->Name);
        w.Str(item.Checkpoint->Tag);
        w.Bool(item.Checkpoint->RaiseEvent);
    }
    WriteExtras(w, item.ExtraInt, item.ExtraStr);
    w.I32(item.VAlign);
    // What follows depends on the style number. Text, tabs and page breaks have nothing more to
    // store and end here.
    switch (item.StyleNo) {
    case rvsPicture: case rvsHotPicture:
        w.Bytes(item.Picture.Format); w.Bytes(item.Picture.Data); w.I32(item.Picture.Width); w.I32(item.Picture.Height);
        break;
    case rvsControl: {
        if (!item.Control)
            throw Exception(QStringLiteral("Control item %1 has no control.").arg(itemNo));
        // The handler works on the copy that is written, so what it drops for the stream
        // (a picture kept in a file, dressing) stays with the document's own control.
        std::unique_ptr<RVControl> written;
        const RVControl *out = item.Control.get();
        // Without a handler nothing is cloned and the document's own control is written directly.
        if (opt.OnControlAction) {
            written = item.Control->Clone();
            opt.OnControlAction(rvcaBeforeRVFSave, itemNo, written.get());
            out = written.get();
        }
        w.Str(out->ClassName());
        w.Bytes(out->SaveBody());
        // The same copy is passed again, now that its bytes are written, so changes made at this
        // point reach neither the stream nor the document. The copy is destroyed at the end of
        // this case.
        if (opt.OnControlAction)
            opt.OnControlAction(rvcaAfterRVFSave, itemNo, written.get());
        break;
    }
    case rvsBreak: w.I32(item.Break.Width); w.I32(item.Break.Color); w.I32(item.Break.Style); break;
    case rvsListMarker:
        w.I32(item.Marker.ListNo); w.I32(item.Marker.Level); w.I32(item.Marker.StartFrom); w.Bool(item.Marker.UseStartFrom);
        break;
    case rvsTable:
        // Refused here because the reader expects a table after this style number and has no form
        // for a missing one.
        if (!item.Table)
            throw Exception(QStringLiteral("Table item %1 has no table.").arg(itemNo));
        WriteTable(w, *item.Table, opt);
        break;
    default: break;
    }
}

void WriteDoc(BinaryWriter &w, const RVDocument &doc, const RVSaveOptions &opt)
{
    w.U32(quint32(doc.ItemCount()));
    for (int i = 0; i < doc.ItemCount(); ++i)
        WriteItem(w, doc.GetItem(i), i, opt);
}

// ---- reading ----

using Loaded = RVLoadedDocument;

// Reads one stream from front to back. All methods advance the same BinaryReader, so the order of
// calls is the format, and an object serves for a single ReadAll. The options are held by
// reference and must outlive the reader.
class Reader {
public:
    Reader(const QByteArray &data, const RVLoadOptions &opt) : r(data, QStringLiteral("document stream")), m_opt(opt) {}

    // Returns the document only if the whole stream is good; an error leaves by exception, and the
    // partly filled result is dropped with it.
    Loaded ReadAll()
    {
        Loaded out;
        // Checked before the signature so that input too short to hold it gets the same message as
        // input of another kind.
        if (r.Remaining() < kMagicSize)
            throw Exception(QStringLiteral("The data is not a document stream."));
        for (int i = 0; i < kMagicSize; ++i)
            if (r.U8() != quint8(kMagic[i]))
                throw Exception(QStringLiteral("The data is not a document stream."));
        const quint16 version = r.U16();
        // Versions run from 1 to kVersion. Zero is refused as well as anything newer.
        if (version == 0 || version > RVStream::kVersion)
            throw Exception(QStringLiteral("The document stream has version %1; this program reads up to version %2.")
                                .arg(version).arg(RVStream::kVersion));
        const quint16 flags = r.U16();
        // An unknown bit could mean a section this reader cannot skip, so it stops. Flags 3 means
        // both sections, while 4 fails.
        if (flags & ~quint16(hfStyles | hfLayout))
            r.Fail(QStringLiteral("unknown header flags"));
        // Without the bit, out.style stays as constructed, and hasStyles tells the caller not to
        // use it.
        if (flags & hfStyles) {
            out.hasStyles = true;
            ReadStyles(out.style);
        }
        if (flags & hfLayout) {
            out.hasLayout = true;
            RVLayout &l = out.layout;
            l.LeftMargin = r.I32(); l.TopMargin = r.I32(); l.RightMargin = r.I32(); l.BottomMargin = r.I32();
            l.Color = r.I32(); l.BiDiMode = r.I32(); l.MinTextWidth = r.I32(); l.MaxTextWidth = r.I32();
        }
        ReadItems(out.items, 0);
        // Bytes left over after the last item also count as damage.
        r.ExpectEnd();
        return out;
    }

private:
    template <typename C, typename F>
    void ReadRecords(C &c, F read)
    {
        // Four bytes is the least a record can take, the length of its byte string.
        const quint32 n = r.Count(kMaxStyles, 4);
        for (quint32 i = 0; i < n; ++i) {
            const QByteArray rec = r.Bytes();
            // The record gets a reader of its own, so a wrong field cannot run on into the next
            // style, and the error names the style's index.
            BinaryReader sub(rec, QStringLiteral("document stream's style %1").arg(i));
            // The element type is taken from the container, which lets one method serve all three
            // style lists.
            std::decay_t<decltype(c[0])> s;
            read(sub, s);
            sub.ExpectEnd();
            c.Add(s);
        }
    }

    // Reads the four sheet colours and then the text, paragraph and list styles, the order in
    // which SaveRVF writes them.
    void ReadStyles(RVStyle &st)
    {
        st.Color = r.I32(); st.HoverColor = r.I32(); st.CheckpointColor = r.I32(); st.SelColor = r.I32();
        ReadRecords(st.TextStyles, [](BinaryReader &b, RVTextStyle &s) {
            s.StyleName = b.Str(); s.Standard = b.Bool(); s.NextStyleNo = b.I32(); s.FontName = b.Str(); s.Size = b.I32();
            s.Color = b.I32(); s.BackColor = b.I32(); s.Style = b.I32(); s.StyleEx = b.I32(); s.VShift = b.I32();
            s.CharScale = b.I32(); s.CharSpacing = b.I32(); s.Charset = b.I32(); s.Unicode = b.Bool(); s.Jump = b.Bool();
            s.HoverColor = b.I32(); s.HoverBackColor = b.I32(); s.JumpCursor = b.I32(); s.Protection = b.I32();
            s.Options = b.I32(); s.BiDiMode = b.I32();
        });
        ReadRecords(st.ParaStyles, [](BinaryReader &b, RVParaStyle &s) {
            s.StyleName = b.Str(); s.Standard = b.Bool(); s.NextParaNo = b.I32(); s.Alignment = b.I32();
            s.FirstIndent = b.I32(); s.LeftIndent = b.I32(); s.RightIndent = b.I32(); s.SpaceBefore = b.I32(); s.SpaceAfter = b.I32();
            s.LineSpacing = b.I32(); s.LineSpacingType = b.I32(); s.BiDiMode = b.I32(); s.Options = b.I32();
            s.BorderColor = b.I32(); s.BorderWidth = b.I32(); s.BorderInternalWidth = b.I32(); s.BorderStyle = b.I32();
            s.BorderVisibleLeft = b.Bool(); s.BorderVisibleTop = b.Bool(); s.BorderVisibleRight = b.Bool(); s.BorderVisibleBottom = b.Bool();
            s.BorderLeft = b.I32(); s.BorderTop = b.I32(); s.BorderRight = b.I32(); s.BorderBottom = b.I32();
            s.BackgroundColor = b.I32(); s.PadLeft = b.I32(); s.PadTop = b.I32(); s.PadRight = b.I32(); s.PadBottom = b.I32();
        });
        ReadRecords(st.ListStyles, [](BinaryReader &b, RVListStyle &s) {
            s.StyleName = b.Str(); s.Standard = b.Bool();
            // A level holds seven integers and two strings, so with both strings empty it takes 4
            // * 7 + 8 = 36 bytes.
            const quint32 n = b.Count(kMaxLevels, 4 * 7 + 8);
            for (quint32 i = 0; i < n; ++i) {
                RVListLevel l;
                l.ListType = b.I32(); l.FormatString = b.Str(); l.FontName = b.Str(); l.FontSize = b.I32(); l.FontColor = b.I32();
                l.LeftIndent = b.I32(); l.MarkerIndent = b.I32(); l.FirstIndent = b.I32(); l.StartFrom = b.I32();
                s.Levels.push_back(l);
            }
        });
    }

    void ReadExtras(QMap<int, int> &ints, QMap<int, QString> &strs)
    {
        // Eight bytes is the least per entry: a key and a value here, a key and a string length
        // below.
        const quint32 ni = r.Count(kMaxExtras, 8);
        for (quint32 i = 0; i < ni; ++i) {
            const int k = r.I32();
            // WriteExtras writes from a map and cannot produce a key twice. Accepting a repeat
            // would drop one of the values, and saving again would no longer give the same bytes.
            if (ints.contains(k))
                r.Fail(QStringLiteral("repeated property"));
            ints.insert(k, r.I32());
        }
        const quint32 ns = r.Count(kMaxExtras, 8);
        for (quint32 i = 0; i < ns; ++i) {
            const int k = r.I32();
            if (strs.contains(k))
                r.Fail(QStringLiteral("repeated property"));
            strs.insert(k, r.Str());
        }
    }

    // Reads the items of the document (depth 0) or of a cell (depth 1 for a table in the document
    // itself, and so on).
    void ReadItems(std::vector<RVItem> &items, int depth)
    {
        // Bounds the recursion through ReadItem and ReadTable. With kMaxNesting 16, a cell at
        // depth 16 still loads and one at depth 17 fails.
        if (depth > RVStream::kMaxNesting)
            r.Fail(QStringLiteral("tables nested too deeply"));
        const quint32 n = r.Count(kMaxItems, kMinItemBytes);
        // Reserving is done only after Count has checked the number against its limits.
        items.reserve(n);
        for (quint32 i = 0; i < n; ++i)
            items.push_back(ReadItem(depth));
        // Each list, a cell's included, must open with a paragraph start, because a first item has
        // nothing to continue. An empty list passes.
        if (!items.empty() && !items.front().ParaStart)
            r.Fail(QStringLiteral("first item continues no paragraph"));
    }

    RVItem ReadItem(int depth)
    {
        RVItem item;
        item.StyleNo = r.I32();
        // Checked first, since the style number decides below which fields to expect.
        if (!IsKnownItemStyle(item.StyleNo))
            r.Fail(QStringLiteral("unknown item kind %1").arg(item.StyleNo));
        item.ParaNo = r.I32();
        const quint8 flags = r.U8();
        // Refuses unknown bits and the pair of paragraph start and line break. So 5 is a paragraph
        // start with a checkpoint, 0 continues the line, and 3 fails.
        if (flags & ~quint8(ifParaStart | ifLineBreak | ifCheckpoint) || ((flags & ifParaStart) && (flags & ifLineBreak)))
            r.Fail(QStringLiteral("bad item flags"));
        item.ParaStart = flags & ifParaStart;
        item.LineBreak = flags & ifLineBreak;
        item.Text = r.Str();
        item.Tag = r.Str();
        if (flags & ifCheckpoint) {
            RVCheckpoint cp;
            cp.Name = r.Str();
            cp.Tag = r.Str();
            cp.RaiseEvent = r.Bool();
            item.Checkpoint = cp;
        }
        ReadExtras(item.ExtraInt, item.ExtraStr);
        item.VAlign = r.I32();
        switch (item.StyleNo) {
        case rvsPicture: case rvsHotPicture:
            item.Picture.Format = r.Bytes(); item.Picture.Data = r.Bytes();
            item.Picture.Width = r.I32In(0, 32000); item.Picture.Height = r.I32In(0, 32000);
            break;
        case rvsControl: {
            // Name and body are both taken before any loader runs, so the stream stands at the
            // next item whatever the loader makes of them.
            const QString cls = r.Str();
            const QByteArray body = r.Bytes();
            if (cls.isEmpty())
                r.Fail(QStringLiteral("control without class name"));
            if (m_opt.LoadControl)
                item.Control = m_opt.LoadControl(cls, body);
            // Reached when no LoadControl was given or when it returned nullptr.
            if (!item.Control)
                item.Control = RVControlRegistry::Instance().CreateFromStream(cls, body);
            break;
        }
        case rvsBreak: item.Break.Width = r.I32(); item.Break.Color = r.I32(); item.Break.Style = r.I32(); break;
        case rvsListMarker:
            item.Marker.ListNo = r.I32(); item.Marker.Level = r.I32In(0, 1000); item.Marker.StartFrom = r.I32();
            item.Marker.UseStartFrom = r.Bool();
            break;
        case rvsTable: item.Table = ReadTable(depth); break;
        default: break;
        }
        return item;
    }

    // Reads a table and its cells, going down one level for the items of each cell.
    std::unique_ptr<RVTable> ReadTable(int depth)
    {
        const int rows = r.I32In(0, 100000), cols = r.I32In(0, 100000);
        // The product is formed in 64 bits, because 100000 * 100000 does not fit an int. Each
        // position takes at least its presence flag, so a grid with more positions than bytes left
        // cannot be real. Both tests come before the grid is allocated.
        if (qint64(rows) * cols > 1000000 || qint64(rows) * cols > r.Remaining())
            r.Fail(QStringLiteral("table too large"));
        // One sheet serves the table and its cells while reading. It is not the document's sheet;
        // MoveInto and ReadRVF call SetStyle once the items are in place.
        auto sheet = std::make_shared<RVStyle>();
        auto t = std::make_unique<RVTable>(rows, cols, sheet);
        t->BestWidth = r.I32(); t->Color = r.I32(); t->BorderWidth = r.I32(); t->BorderColor = r.I32();
        t->BorderLightColor = r.I32(); t->BorderStyle = r.I32(); t->CellBorderWidth = r.I32(); t->CellBorderColor = r.I32();
        t->CellBorderLightColor = r.I32(); t->CellBorderStyle = r.I32(); t->CellPadding = r.I32(); t->CellSpacing = r.I32();
        t->BorderSpacing = r.I32();
        ReadExtras(t->ExtraInt, t->ExtraStr);
        // Which cells the spans read so far cover; a covered position must hold no cell.
        std::vector<bool> covered(size_t(rows) * size_t(cols), false);
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col) {
                if (!r.Bool()) {
                    t->SetCell(row, col, nullptr);
                    continue;
                }
                // Spans reach only right and down, so in this row by row order the cell that
                // covers a position has been read before the position is.
                if (covered[size_t(row) * size_t(cols) + size_t(col)])
                    r.Fail(QStringLiteral("a cell lies under a merged cell"));
                auto cell = std::make_unique<RVTableCell>(sheet);
                cell->Color = r.I32(); cell->BorderColor = r.I32(); cell->BorderLightColor = r.I32();
                cell->VisibleBorders = r.I32(); cell->BestWidth = r.I32(); cell->BestHeight = r.I32();
                cell->VAlign = r.I32(); cell->Padding = r.I32();
                // The limits keep a span inside the grid: in a table of 5 rows, a cell in row 2
                // may span 1 to 3 rows. The loop below relies on this for its indices.
                cell->RowSpan = r.I32In(1, rows - row); cell->ColSpan = r.I32In(1, cols - col);
                // Marks the cell's whole area, its own position included. With 3 columns, a cell
                // at row 0, column 1 spanning two rows marks 1 and 4; a cell at row 1, column 0
                // spanning two columns then needs 3 and 4 and fails on 4.
                for (int rr = row; rr < row + cell->RowSpan; ++rr)
                    for (int cc = col; cc < col + cell->ColSpan; ++cc) {
                        const size_t k = size_t(rr) * size_t(cols) + size_t(cc);
                        if (covered[k])
                            r.Fail(QStringLiteral("merged cells overlap"));
                        covered[k] = true;
                    }
                ReadExtras(cell->ExtraInt, cell->ExtraStr);
                // Reads straight into the cell's own item list, one level deeper.
                ReadItems(cell->Doc.Items(), depth + 1);
                t->SetCell(row, col, std::move(cell));
            }
        return t;
    }

    BinaryReader r;
    const RVLoadOptions &m_opt;
};

// Walks the items in order and goes down into table cells row by row. The index passed on is the
// one within the cell's document. The handler must not add or remove items, because item refers
// into the list and is used again after the call.
void FireAfterLoad(RVDocument &doc, const RVControlActionHandler &handler)
{
    for (int i = 0; i < doc.ItemCount(); ++i) {
        RVItem &item = doc.GetItem(i);
        if (item.Control)
            handler(rvcaAfterRVFLoad, i, item.Control.get());
        if (item.Table)
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (RVTableCell *cell = item.Table->Cell(r, c))
                        FireAfterLoad(cell->Doc, handler);
    }
}

// Takes everything from the device's current position. An empty result is not an error here;
// ReadAll refuses it for lacking the signature.
QByteArray ReadDevice(QIODevice &device)
{
    if (!device.isReadable())
        throw Exception(QStringLiteral("The document stream cannot be read: %1").arg(device.errorString()));
    return device.readAll();
}

} // namespace

// Puts out signature, version, flags, the sections the flags announce and then the items. ReadAll
// depends on this order.
QByteArray RVStream::SaveRVF(const RVDocument &doc, const RVSaveOptions &options)
{
    BinaryWriter w;
    w.Append(QByteArray(kMagic, kMagicSize));
    w.U16(kVersion);
    quint16 flags = 0;
    if (options.SaveStyles)
        flags |= hfStyles;
    if (options.SaveLayout)
        flags |= hfLayout;
    w.U16(flags);
    if (options.SaveStyles) {
        const RVStyle &st = doc.Style();
        w.I32(st.Color); w.I32(st.HoverColor); w.I32(st.CheckpointColor); w.I32(st.SelColor);
        // Items refer to styles by index, so the lists are written whole and in their own order.
        WriteRecords(w, st.TextStyles, WriteTextStyle);
        WriteRecords(w, st.ParaStyles, WriteParaStyle);
        WriteRecords(w, st.ListStyles, WriteListStyle);
    }
    if (options.SaveLayout) {
        const RVLayout &l = doc.Layout;
        w.I32(l.LeftMargin); w.I32(l.TopMargin); w.I32(l.RightMargin); w.I32(l.BottomMargin);
        w.I32(l.Color); w.I32(l.BiDiMode); w.I32(l.MinTextWidth); w.I32(l.MaxTextWidth);
    }
    WriteDoc(w, doc, options);
    return w.Data();
}

void RVStream::SaveRVF(const RVDocument &doc, QIODevice &device, const RVSaveOptions &options)
{
    // The bytes are complete before the device is touched, so an exception while saving, such as
    // for a control item without a control, leaves nothing half written.
    const QByteArray data = SaveRVF(doc, options);
    // QIODevice::write returns -1 on an error and may take fewer bytes than given; both differ
    // from the size.
    if (device.write(data) != data.size())
        throw Exception(QStringLiteral("The document could not be written: %1").arg(device.errorString()));
}

QByteArray RVStream::SaveRVFSelection(const RVDocument &doc, int startItem, int startOffs, int endItem, int endOffs,
                                      const RVSaveOptions &options)
{
    // The range is copied to a document of its own and saved like any other, so the handler sees
    // item numbers that count from the start of the copy.
    return SaveRVF(doc.CopyRange(startItem, startOffs, endItem, endOffs), options);
}

// Callable on a temporary or moved object only, because it gives away the styles and items and
// leaves this object used up.
void RVLoadedDocument::MoveInto(RVDocument &target, bool loadStyles, bool loadLayout,
                                const RVControlActionHandler &onControlAction) &&
{
    // Assigns into the existing sheet object instead of replacing it, so others that share the
    // sheet see the new styles too.
    if (hasStyles && loadStyles)
        target.Style() = std::move(style);
    if (hasLayout && loadLayout)
        target.Layout = layout;
    target.Clear();
    target.Items() = std::move(items);
    // The document's sheet is set again because tables among the new items were built with the one
    // from ReadTable. Clamping comes after it, since the numbers may go beyond this sheet, for
    // example when the stored styles were not wanted.
    target.SetStyle(target.StylePtr());
    target.ClampStyles();
    // Comes last, so the handler meets controls that already sit in the finished target.
    if (onControlAction)
        FireAfterLoad(target, onControlAction);
}

// Looks at the signature alone. Data that passes may still be refused by a load for its version or
// for damage.
bool RVStream::IsRVF(const QByteArray &data) { return data.startsWith(QByteArray(kMagic, kMagicSize)); }

void RVStream::LoadRVF(const QByteArray &data, RVDocument &target, const RVLoadOptions &options)
{
    // Nothing of the target changes before the whole stream has been read.
    Reader(data, options).ReadAll().MoveInto(target, options.LoadStyles, options.LoadLayout, options.OnControlAction);
}

void RVStream::LoadRVF(QIODevice &device, RVDocument &target, const RVLoadOptions &options)
{
    LoadRVF(ReadDevice(device), target, options);
}

// Uses stored styles and layout whenever the stream has them; LoadStyles and LoadLayout are not
// consulted here.
RVDocument RVStream::ReadRVF(const QByteArray &data, const RVStyle &styleTemplate, bool *hadStyles,
                             const RVLoadOptions &options)
{
    Loaded loaded = Reader(data, options).ReadAll();
    // Set only after the whole stream was read, so the caller's variable keeps its value when
    // reading throws.
    if (hadStyles)
        *hadStyles = loaded.hasStyles;
    RVDocument doc(std::make_shared<RVStyle>(loaded.hasStyles ? std::move(loaded.style) : styleTemplate));
    if (loaded.hasLayout)
        doc.Layout = loaded.layout;
    doc.Items() = std::move(loaded.items);
    doc.SetStyle(doc.StylePtr());
    doc.ClampStyles();
    if (options.OnControlAction)
        FireAfterLoad(doc, options.OnControlAction);
    return doc;
}

void RVStream::AppendRVF(const QByteArray &data, RVDocument &target, const RVLoadOptions &options)
{
    bool hadStyles = false;
    // The handler is silenced while the stream is read into a separate document, where item
    // numbers would count from 0. It is called below with the numbers the items have in the
    // target. LoadControl stays in force.
    RVLoadOptions quiet = options;
    quiet.OnControlAction = nullptr;
    RVDocument doc = ReadRVF(data, target.Style(), &hadStyles, quiet);
    // Taken before appending, so the loop below starts at the first new item: 5 if the target held
    // five.
    const int first = target.ItemCount();
    target.AppendDocument(doc, hadStyles);
    // Without stored styles the items keep their numbers, which then refer to the target's own
    // sheet.
    if (!hadStyles)
        target.ClampStyles();
    if (options.OnControlAction)
        for (int i = first; i < target.ItemCount(); ++i)
            if (RVControl *c = target.GetItem(i).Control.get())
                options.OnControlAction(rvcaAfterRVFLoad, i, c);
}

} // namespace qv
