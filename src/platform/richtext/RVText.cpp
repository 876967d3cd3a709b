// Plain-text load and save of documents (hidden editors used as line lists, text exports).

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"
#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"

namespace qv {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// An invalid list number or a list without levels gives an empty string, so AppendPlain then
// writes just the space that follows a marker.
QString MarkerText(const RVStyle &style, const RVItem &item, int number)
{
    if (!style.ListStyles.IsValid(item.Marker.ListNo))
        return QString();
    const RVListStyle &list = style.ListStyles[item.Marker.ListNo];
    if (list.Levels.empty())
        return QString();
    // Clamps the level into the list: with three levels, level 7 uses index 2 and level -1 uses
    // index 0.
    const size_t level = size_t(qBound(0, item.Marker.Level, int(list.Levels.size()) - 1));
    return list.Levels[level].MarkerText(number);
}

// Appends to out and calls itself for table cells. The counters are local, so numbering inside a
// cell starts afresh and does not disturb the numbering around the table. atStart keeps the first
// item from writing a line break and is cleared by it.
void AppendPlain(const RVDocument &doc, int lineWidth, QString &out, bool &atStart)
{
    // Numbers of list markers per list and level, counted through the document.
    QHash<quint64, int> counters;
    for (int i = 0; i < doc.ItemCount(); ++i) {
        const RVItem &item = doc.GetItem(i);
        if (item.FromNewLine() || item.StyleNo == rvsTable) {
            if (!atStart)
                out += kCrLf;
        }
        atStart = false;
        switch (item.StyleNo) {
        case rvsTab: out += QLatin1Char('\t'); break;
        case rvsBreak: out += QString(qBound(0, lineWidth, 10000), QLatin1Char('-')); break;
        case rvsListMarker: {
            // The list number fills the upper 32 bits and the level the lower 32. The quint32
            // casts keep a negative value from spreading its sign bits into the other half.
            const quint64 key = (quint64(quint32(item.Marker.ListNo)) << 32) | quint32(item.Marker.Level);
            int &n = counters[key];
            // A new key starts at 0, which counts as not yet numbered. With StartFrom 3 the
            // markers get 3, 4, 5, and one with UseStartFrom restarts at its own StartFrom.
            n = item.Marker.UseStartFrom ? item.Marker.StartFrom : (n == 0 ? item.Marker.StartFrom : n + 1);
            out += MarkerText(doc.Style(), item, n) + QLatin1Char(' ');
            break;
        }
        case rvsTable: {
            bool cellStart = true;
            for (int r = 0; r < item.Table->RowCount(); ++r)
                for (int c = 0; c < item.Table->ColCount(); ++c)
                    if (const RVTableCell *cell = item.Table->Cell(r, c)) {
                        if (!cellStart)
                            out += kCrLf;
                        // The break between cells is written just above, so the cell's first item
                        // must not add another.
                        bool inner = true;
                        AppendPlain(cell->Doc, lineWidth, out, inner);
                        cellStart = false;
                    }
            break;
        }
        case rvsPicture: case rvsHotPicture: case rvsControl: case rvsPageBreak: break;
        default: out += item.Text; break;
        }
    }
}
} // namespace

QString RVDocument::GetPlainText(int lineWidth) const
{
    QString out;
    bool atStart = true;
    AppendPlain(*this, lineWidth, out, atStart);
    return out;
}

// Empty text leaves no items, while other text gives one paragraph per line, including an empty
// last one: "a\r\n" loads as "a" and "".
void RVDocument::LoadText(const QString &text, int styleNo, int paraNo)
{
    Clear();
    if (text.isEmpty())
        return;
    if (!Style().TextStyles.IsValid(styleNo))
        styleNo = 0;
    if (!Style().ParaStyles.IsValid(paraNo))
        paraNo = 0;
    QString line;
    auto flush = [&] {
        RVItem item = RVItem::MakeText(line, styleNo, paraNo, true);
        // A tab in a line stays text here; callers of line lists read it back as typed.
        m_items.push_back(std::move(item));
        line.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            flush();
        } else if (ch == QLatin1Char('\n')) {
            flush();
        } else {
            line += ch;
        }
    }
    flush();
}

void RVDocument::LoadTextFromBytes(const QByteArray &bytes, int styleNo, int paraNo, bool unicode, int codePage)
{
    QString text;
    if (unicode) {
        QByteArray b = bytes;
        bool swap = false;
        if (b.size() >= 2 && uchar(b[0]) == 0xFF && uchar(b[1]) == 0xFE) {
            b.remove(0, 2);
        } else if (b.size() >= 2 && uchar(b[0]) == 0xFE && uchar(b[1]) == 0xFF) {
            b.remove(0, 2);
            swap = true;
        }
        // Halving drops an odd last byte, so the loop stays within the array.
        text.resize(b.size() / 2);
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Without a mark the low byte is taken first. With swap, the bytes 00 41 give lo 0x41
            // and hi 0, the letter A.
            const uchar lo = uchar(b[2 * i + (swap ? 1 : 0)]), hi = uchar(b[2 * i + (swap ? 0 : 1)]);
            text[i] = QChar(char16_t(lo | (hi << 8)));
        }
    } else {
        text = CodePageToWide(bytes, codePage);
    }
    LoadText(text, styleNo, paraNo);
}

QByteArray RVDocument::SaveTextToBytes(int lineWidth, bool unicode, bool byteOrderMark, int codePage, bool *lossy) const
{
    const QString text = GetPlainText(lineWidth);
    if (!unicode)
        return WideToCodePage(text, codePage, lossy);
    // UTF-16 writes every code unit whole, so nothing can be lost here.
    if (lossy)
        *lossy = false;
    QByteArray out;
    out.reserve(text.size() * 2 + 2);
    if (byteOrderMark)
        out.append("\xFF\xFE", 2);
    for (QChar ch : text) {
        out.append(char(ch.unicode() & 0xFF));
        out.append(char(ch.unicode() >> 8));
    }
    return out;
}

} // namespace qv
