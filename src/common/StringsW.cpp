/*
 * Builds string lists in two layers. The base class composes exchanging, moving, name lookups,
 * text conversion and file access from virtual primitives such as Get, Insert and Delete, so a
 * descendant that supplies these gets the rest. The list class keeps its lines in a vector and
 * adds sorting, binary search and a duplicates policy. Loading runs from file to stream to SetText
 * to Add, and saving runs back through Text. While a list is marked sorted, its lines must stay in
 * the order of CompareStrings, because Find relies on it.
 */
#include "common/StringsW.h"

#include "common/qv_generic.h"

#include <QFile>
#include "platform/system/CheckedFile.h"
#include <algorithm>

namespace qv {

void TStringsW::Error(const QString &templ, int value) { throw EStringListError(templ.arg(value)); }

// Replaces by deleting and inserting, so the object is fetched first: Delete drops it together
// with the line.
void TStringsW::Put(int index, const QString &s)
{
    QObject *o = GetObject(index);
    Delete(index);
    InsertObject(index, s, o);
}

// Objects are optional for a descendant: without these overrides every line reports null and a
// given object is dropped, yet InsertObject and AddObject still work.
QObject *TStringsW::GetObject(int) const { return nullptr; }
void TStringsW::PutObject(int, QObject *) {}

void TStringsW::InsertObject(int index, const QString &s, QObject *object)
{
    Insert(index, s);
    PutObject(index, object);
}

int TStringsW::Add(const QString &s)
{
    const int at = Count();
    Insert(at, s);
    return at;
}

int TStringsW::AddObject(const QString &s, QObject *object)
{
    const int at = Add(s);
    PutObject(at, object);
    return at;
}

int TStringsW::CompareStrings(const QString &a, const QString &b) const { return WideCompareTextLocale(a, b); }

// A linear search that returns the first match, or -1; what counts as equal is decided by the
// virtual CompareStrings.
int TStringsW::IndexOf(const QString &s) const
{
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), s) == 0)
            return i;
    return -1;
}

void TStringsW::Exchange(int index1, int index2)
{
    const QString s1 = Get(index1);
    QObject *o1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s1);
    PutObject(index2, o1);
}

// newIndex is the position after the removal. Moving 0 to 2 in A B C D first leaves B C D, then
// inserts A at 2, giving B C A D.
void TStringsW::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    const QString s = Get(curIndex);
    QObject *o = GetObject(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, o);
}

// Each line goes through the virtual AddObject, so a sorted target places it and applies its own
// duplicates policy.
void TStringsW::AddStrings(const TStringsW &other)
{
    BeginUpdate();
    for (int i = 0; i < other.Count(); ++i)
        AddObject(other.Get(i), other.GetObject(i));
    EndUpdate();
}

void TStringsW::AddStrings(const QStringList &other)
{
    BeginUpdate();
    for (const QString &s : other)
        Add(s);
    EndUpdate();
}

// Copies the lines, objects, separator and line break. Sorting, case sensitivity and the
// duplicates policy stay those of the target. Assigning a list to itself has to return early,
// since Clear would empty the source.
void TStringsW::Assign(const TStringsW &other)
{
    if (&other == this)
        return;
    BeginUpdate();
    Clear();
    NameValueSeparator = other.NameValueSeparator;
    LineBreak = other.LineBreak;
    AddStrings(other);
    EndUpdate();
}

void TStringsW::Assign(const QStringList &other)
{
    BeginUpdate();
    Clear();
    AddStrings(other);
    EndUpdate();
}

QStringList TStringsW::ToStringList() const
{
    QStringList out;
    out.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        out << Get(i);
    return out;
}

// Splits at the first separator only: "a=b=c" has the name "a" and the value "b=c". A line without
// a separator gives an empty name and an empty value.
QString TStringsW::Names(int index) const
{
    const QString s = Get(index);
    const qsizetype eq = s.indexOf(NameValueSeparator);
    return eq < 0 ? QString() : s.left(eq);
}

QString TStringsW::ValueFromIndex(int index) const
{
    const QString s = Get(index);
    const qsizetype eq = s.indexOf(NameValueSeparator);
    return eq < 0 ? QString() : s.mid(eq + 1);
}

int TStringsW::IndexOfName(const QString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString s = Get(i);
        const qsizetype eq = s.indexOf(NameValueSeparator);
        // A line without a separator is no match even for an empty name, while "=x" does match
        // one.
        if (eq >= 0 && CompareStrings(s.left(eq), name) == 0)
            return i;
    }
    return -1;
}

QString TStringsW::Values(const QString &name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : ValueFromIndex(i);
}

void TStringsW::SetValue(const QString &name, const QString &value)
{
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString line = name + NameValueSeparator + value;
    if (i < 0)
        Add(line);
    else
        Put(i, line);
}

// Compares pointers, so searching for null finds the first line that has no object.
int TStringsW::IndexOfObject(const QObject *object) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

// The last line gets a LineBreak too. Thus one empty line gives a lone break and an empty list
// gives empty text, and SetText can tell them apart when reading back.
QString TStringsW::Text() const
{
    QString out;
    for (int i = 0; i < Count(); ++i) {
        out += Get(i);
        out += LineBreak;
    }
    return out;
}

// Empty lines in the middle are kept and a final break adds no extra line: "a\r\n\nb" and
// "a\r\n\nb\n" both give "a", "" and "b".
void TStringsW::SetText(const QString &text)
{
    BeginUpdate();
    Clear();
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        Add(text.mid(start, end - start));
        // CR is tested before LF, so CR LF is consumed as one break; LF followed by CR counts as
        // two.
        if (end < n && text[end] == QLatin1Char('\r'))
            ++end;
        if (end < n && text[end] == QLatin1Char('\n'))
            ++end;
        start = end;
    }
    EndUpdate();
}

QString TStringsW::CommaText() const
{
    QStringList parts;
    for (int i = 0; i < Count(); ++i) {
        QString s = Get(i);
        // An empty line is quoted as well, so a list holding one empty line gives "" in quotes and
        // differs from an empty list. A quote inside is doubled: x"y becomes "x""y".
        const bool quote = s.isEmpty() || s.contains(QLatin1Char(' ')) || s.contains(QLatin1Char(',')) ||
                           s.contains(QLatin1Char('"'));
        if (quote)
            s = QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        parts << s;
    }
    return parts.join(QLatin1Char(','));
}

void TStringsW::LoadFromStream(QIODevice &stream)
{
    QByteArray data = stream.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    SetText(QString::fromUtf8(data));
}

void TStringsW::SaveToStream(QIODevice &stream) const
{
    const QByteArray data = Text().toUtf8();
    // Both sizes are bytes of the UTF-8 form, not characters; a short write counts as a failure.
    if (stream.write(data) != data.size())
        throw Exception(QStringLiteral("Stream write error"));
}

// The list is cleared only once the file is open, so a failed open leaves the old lines in place.
void TStringsW::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    LoadFromStream(f);
}

void TStringsW::SaveToFile(const QString &fileName) const
{
    CheckedFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
    SaveToStream(f);
    // Reached only when the whole text was written, because SaveToStream throws on a short write.
    if (!f.commit())
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
}

// --- TStringListW ---

void TStringListW::CheckIndex(int index) const
{
    // Run before the casts to size_t, where a negative index would turn into a huge one.
    if (index < 0 || index >= Count())
        Error(QStringLiteral("List index out of bounds (%1)"), index);
}

QString TStringListW::Get(int index) const
{
    CheckIndex(index);
    return m_items[size_t(index)].s;
}

// Refused on a sorted list, since a changed text could break the order. Otherwise the line keeps
// its object.
void TStringListW::Put(int index, const QString &s)
{
    if (m_sorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(index);
    m_items[size_t(index)].s = s;
}

QObject *TStringListW::GetObject(int index) const
{
    CheckIndex(index);
    return m_items[size_t(index)].object;
}

void TStringListW::PutObject(int index, QObject *object)
{
    CheckIndex(index);
    m_items[size_t(index)].object = object;
}

void TStringListW::Grow()
{
    // Starting from 0 the capacity runs 4, 8, 12, 28, 44, 60, 76, 95: small steps first, then a
    // quarter of the current size.
    const int delta = m_capacity > 64 ? m_capacity / 4 : (m_capacity > 8 ? 16 : 4);
    m_capacity += delta;
    m_items.reserve(size_t(m_capacity));
}

// Checks neither the range nor the order; the callers settle both. Lines enter the vector only
// here, which keeps the count within m_capacity.
void TStringListW::InsertItem(int index, const QString &s, QObject *object)
{
    if (Count() == m_capacity)
        Grow();
    m_items.insert(m_items.begin() + index, Item{s, object});
}

void TStringListW::Insert(int index, const QString &s) { InsertObject(index, s, nullptr); }

void TStringListW::InsertObject(int index, const QString &s, QObject *object)
{
    if (m_sorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    // An index equal to the count is valid and appends.
    if (index < 0 || index > Count())
        Error(QStringLiteral("List index out of bounds (%1)"), index);
    InsertItem(index, s, object);
}

// Removes the pointer with the line but does not destroy the object: the list does not own it.
void TStringListW::Delete(int index)
{
    CheckIndex(index);
    m_items.erase(m_items.begin() + index);
}

void TStringListW::Clear() { m_items.clear(); }

int TStringListW::Add(const QString &s) { return AddObject(s, nullptr); }

// An unsorted list appends without looking for duplicates. In a sorted one Find sets the position:
// a new string goes where it belongs, and an accepted duplicate goes before its equals. An ignored
// duplicate returns the existing line's index and leaves that line's object unchanged.
int TStringListW::AddObject(const QString &s, QObject *object)
{
    int at = Count();
    if (m_sorted) {
        if (Find(s, at)) {
            switch (Duplicates) {
            case TDuplicates::dupIgnore: return at;
            case TDuplicates::dupError: throw EStringListError(QStringLiteral("String list does not allow duplicates"));
            case TDuplicates::dupAccept: break;
            }
        }
    }
    InsertItem(at, s, object);
    return at;
}

int TStringListW::IndexOf(const QString &s) const
{
    if (!m_sorted)
        return TStringsW::IndexOf(s);
    int at = 0;
    return Find(s, at) ? at : -1;
}

void TStringListW::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(m_items[size_t(index1)], m_items[size_t(index2)]);
}

// Needs a list ordered by the current comparison. Searching "e" in b d f: the middle "d" is
// smaller, so lo becomes 2; "f" is greater, so hi becomes 1, and the loop ends with index 2 and
// false.
bool TStringListW::Find(const QString &s, int &index) const
{
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareStrings(m_items[size_t(mid)].s, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // With hi already at mid - 1 this ends the loop at the match. When duplicates are
                // accepted the search goes on to the left instead and ends at the first equal
                // line.
                if (Duplicates != TDuplicates::dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

// Equal lines keep their relative order. The sorted flag is not touched, so a list can be sorted
// once and still take insertions anywhere.
void TStringListW::Sort()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [this](const Item &a, const Item &b) { return CompareStrings(a.s, b.s) < 0; });
}

void TStringListW::CustomSort(CompareFunc compare)
{
    // Sorts a permutation so that the compare function sees the list as it stands.
    std::vector<int> order(m_items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(m_items.size());
    // order[k] is the old index of the line that comes k-th: for c a b it is 1 2 0, which gives a
    // b c.
    for (int i : order)
        sorted.push_back(m_items[size_t(i)]);
    m_items.swap(sorted);
}

void TStringListW::SetSorted(bool sorted)
{
    // The lines are put in order before the flag promises it. Duplicates already present stay, and
    // switching off leaves the order as it is.
    if (sorted && !m_sorted)
        Sort();
    m_sorted = sorted;
}

void TStringListW::SetCaseSensitive(bool on)
{
    if (on == m_caseSensitive)
        return;
    // Set before sorting because Sort compares through this flag. Without the new sort, Find would
    // search by an order the lines do not have.
    m_caseSensitive = on;
    if (m_sorted)
        Sort();
}

// The base class's IndexOf and IndexOfName call this too, so case sensitivity governs name lookups
// as well as sorting.
int TStringListW::CompareStrings(const QString &a, const QString &b) const
{
    return m_caseSensitive ? WideCompareLocale(a, b, 0) : WideCompareTextLocale(a, b);
}

} // namespace qv
