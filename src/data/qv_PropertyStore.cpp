/*
 * Holds numbered items as positions in one list and converts that list to and from stored bytes.
 * Loading decodes the bytes to text, splits it at line breaks and lowers the modified flag; saving
 * joins the items again, and leaves the flag to the caller. Because a number is only a position, a
 * stray break inside an item would renumber all that follow, which is why Set refuses one. The
 * page routines at the end bring short or overlong stores to the size their readers expect.
 */
#include "data/qv_PropertyStore.h"

#include <algorithm>

#include "data/qv_PropertyNumbers.h"
#include "platform/system/CodePages.h"
#include "platform/system/Exception.h"

namespace qv {

namespace {
constexpr QChar kCrGlyph(0x266A);
constexpr QChar kLfGlyph(0x25D9);
} // namespace

QString TPropertyStore::Get(int n) const
{
    if (n < 0)
        throw Exception(QStringLiteral("Property number %1 is out of range").arg(n));
    return n < m_items.size() ? m_items.at(n) : QString();
}

bool TPropertyStore::Set(int n, const QString &value)
{
    if (n < 0 || HasLineBreak(value))
        return false;
    // Filling the gap first makes index n valid: setting item 4 of a 2-item store adds empty items
    // 2, 3 and 4.
    while (m_items.size() < n + 1)
        m_items.append(QString());
    m_items[n] = value;
    m_modified = true;
    return true;
}

// With base a,b,c, ours a,x,c and theirs y,z,c,d the result is y,x,c,d: Ours holds 1, Theirs 0 and
// 3, Conflicts 1. The same change made by both sides is listed in Ours but is no conflict.
TPropertyStore::Merge TPropertyStore::MergeItems(const QStringList &base, const QStringList &ours, const QStringList &theirs)
{
    const auto at = [](const QStringList &l, int n) { return n < l.size() ? l.at(n) : QString(); };
    Merge m;
    const int count = int(std::max(ours.size(), theirs.size()));
    m.Items.reserve(count);
    for (int n = 0; n < count; ++n) {
        const QString b = at(base, n), o = at(ours, n), t = at(theirs, n);
        if (o != b) {
            m.Ours << n;
            if (t != b && t != o)
                m.Conflicts << n;
            m.Items << o;
        } else {
            if (t != b)
                m.Theirs << n;
            m.Items << t;
        }
    }
    return m;
}

// A negative count empties the list; a count at or above the size changes nothing.
void TPropertyStore::Truncate(int count)
{
    if (count < m_items.size())
        m_items.erase(m_items.begin() + qMax(0, count), m_items.end());
}

// Set refuses exactly the characters SplitItems cuts at, because both ask here. If the two
// differed, one stored item could come back as two.
bool TPropertyStore::IsLineBreak(QChar c)
{
    const ushort u = c.unicode();
    return u == '\r' || u == '\n' || u == 0x0B || u == 0x0C || u == 0x2028 || u == 0x2029;
}

bool TPropertyStore::HasLineBreak(const QString &value)
{
    for (QChar c : value)
        if (IsLineBreak(c))
            return true;
    return false;
}

// Empty text gives no items at all, but a break at the end opens a last empty item: "a", CR LF
// gives "a" and "".
QStringList TPropertyStore::SplitItems(QStringView text)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!IsLineBreak(c))
            continue;
        out.append(text.mid(start, i - start).toString());
        // CR LF and LF CR are one separator each.
        if (i + 1 < n && ((c == u'\r' && text[i + 1] == u'\n') || (c == u'\n' && text[i + 1] == u'\r')))
            ++i;
        start = i + 1;
    }
    out.append(text.mid(start).toString());
    return out;
}

QString TPropertyStore::DecodeUtf16(const QByteArray &blob)
{
    const auto *b = reinterpret_cast<const unsigned char *>(blob.constData());
    qsizetype n = blob.size();
    bool swap = false;
    qsizetype off = 0;
    // Without a mark the low byte comes first, so 41 00 is "A"; after FE FF the bytes 00 41 give
    // the same letter.
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        off = 2;
    } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        off = 2;
        swap = true;
    }
    const qsizetype units = (n - off) / 2;
    QString s(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned char lo = b[off + 2 * i], hi = b[off + 2 * i + 1];
        s[i] = QChar(swap ? ushort((lo << 8) | hi) : ushort((hi << 8) | lo));
    }
    return s;
}

void TPropertyStore::LoadFromUtf16(const QByteArray &blob)
{
    m_items = SplitItems(DecodeUtf16(blob));
    m_modified = false;
}

QByteArray TPropertyStore::ToUtf16(bool withBom) const
{
    const QString text = m_items.join(QStringLiteral("\r\n"));
    QByteArray out;
    out.reserve(text.size() * 2 + 2);
    if (withBom)
        out.append("\xFF\xFE", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Only one final break is taken off, so "a" followed by two CR LF still loads as "a" and an empty
// item.
void TPropertyStore::LoadFromCodePage(const QByteArray &blob, int codePage)
{
    QString text = CodePageToWide(blob, codePage);
    // Every line ends with a break, the last one too: that break opens no item.
    if (text.endsWith(u"\r\n"))
        text.chop(2);
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    m_items = SplitItems(text);
    m_modified = false;
}

QByteArray TPropertyStore::ToCodePage(int codePage, bool *lossy) const
{
    QString text;
    for (const QString &item : m_items)
        text += item + QStringLiteral("\r\n");
    return WideToCodePage(text, codePage, lossy);
}

// An item holding "a", U+25D9, "b" becomes two items, and every later item moves up by one number.
// The list is scanned first so that an undamaged one is not rebuilt.
bool TPropertyStore::RepairLineBreakGlyphs()
{
    bool found = false;
    for (const QString &s : std::as_const(m_items))
        if (s.contains(kCrGlyph) || s.contains(kLfGlyph)) {
            found = true;
            break;
        }
    if (!found)
        return false;
    QStringList fixed;
    for (QString s : std::as_const(m_items)) {
        s.remove(kCrGlyph);
        fixed.append(s.split(kLfGlyph));
    }
    m_items = fixed;
    return true;
}

bool TPropertyStore::IsTextPageStore() const
{
    const QString first = Get(0);
    return first == u"N" || first == u"Y" || first == u"Yes";
}

bool TPropertyStore::InitialisePageStore(PageStoreFill fill)
{
    if (m_items.size() > 32)
        return false;
    const QString filler = fill == PageStoreFill::Blanks ? QStringLiteral(" ") : QString();
    // The items are appended whatever the store already holds, so a 10-item store ends with 43,
    // and indexes 0 to 7 exist for the lines below even when it was empty.
    for (int i = 0; i < gp::MaxCount; ++i)
        m_items.append(filler);
    for (int i = 0; i <= 4; ++i)
        m_items[i] = QStringLiteral("N");
    for (int i = 5; i <= 7; ++i)
        m_items[i].clear();
    m_modified = true;
    return true;
}

QByteArray TPropertyStore::PageStoreBlob(bool *cut) const
{
    // The limit is 34 items: a store of 33 is written whole, one of 40 loses items 33 to 39 in the
    // blob while keeping them in memory.
    if (m_items.size() < gp::MaxCount + 1) {
        if (cut)
            *cut = false;
        return ToUtf16(true);
    }
    if (cut)
        *cut = true;
    TPropertyStore kept;
    kept.SetItems(m_items.mid(0, gp::MaxCount));
    return kept.ToUtf16(false);
}

bool TPropertyStore::NormaliseTranslationPageStore()
{
    if (m_items.size() > 102) {
        // These three items are copied out before the list is replaced, then put back under the
        // same numbers.
        const QStringList keep = m_items.mid(24, 3);
        m_items = QStringList(tg::Count, QString());
        m_items[tg::Marker] = QStringLiteral("TrProps");
        for (int i = 0; i < keep.size(); ++i)
            m_items[24 + i] = keep.at(i);
        m_modified = true;
        return true;
    }
    if (m_items.size() < 100) {
        // Appending 101 items makes index 100 valid even for an empty store, which the End item
        // below relies on. Stores of 100 to 102 items are left untouched.
        for (int i = 0; i < tg::Count; ++i)
            m_items.append(QString());
        m_items[tg::Marker] = QStringLiteral("TrProps");
        for (int i = 5; i <= 7; ++i)
            m_items[i].clear();
        m_items[tg::End] = QStringLiteral("100");
        m_modified = true;
        return true;
    }
    return false;
}

} // namespace qv
