// Finding rows: Locate, Lookup, bookmarks, Filter and Sort.

#include "platform/database/DataSet.h"

#include "platform/database/FilterExpression.h"
#include "platform/database/JetSql.h"
#include "platform/database/NoCase.h"
#include "platform/database/UnicodeText.h"

#include <QRegularExpression>
#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <optional>
#include <type_traits>

namespace qv {

using detail::Cell;

namespace {

// Sets the row that field reads look at, for the time of a search.
template <typename RowT>
class RowContext {
public:
    // The slot is taken by reference, so the constructor swaps the dataset's own pointer and
    // remembers what it held. type_identity_t keeps the second argument out of template deduction,
    // so nullptr can be passed and RowT comes from the slot alone.
    RowContext(RowT *&slot, std::type_identity_t<RowT> *row) : m_slot(slot), m_old(slot) { m_slot = row; }
    // The former row comes back even when an exception leaves the search, and contexts may nest,
    // since each restores what it found.
    ~RowContext() { m_slot = m_old; }
    RowContext(const RowContext &) = delete;
    RowContext &operator=(const RowContext &) = delete;
    void Set(RowT *row) { m_slot = row; }

private:
    RowT *&m_slot;
    RowT *m_old;
};

bool IsIntegerType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::AutoInc;
}

bool IsTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo;
}

// A Bool is taken as it is, then anything numeric counts as true when nonzero, then four words are
// tried. "-1" gives true, " No " gives false, and "maybe" gives nullopt, which MatchesValue treats
// as no match and not as an error.
std::optional<bool> VariantBool(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok)
        return d != 0;
    const QString s = v.toString().trimmed().toLower();
    if (s == u"true" || s == u"yes")
        return true;
    if (s == u"false" || s == u"no")
        return false;
    return std::nullopt;
}

} // namespace

// Splits at semicolons and commas and strips one pair of brackets, so "[Last Name]; City" gives
// two fields. Their order is that of the list, because FindRow pairs fields with values by
// position. An empty list throws, so callers can count on at least one field.
std::vector<Field *> DataSet::ParseFieldList(const QString &list)
{
    std::vector<Field *> fields;
    // Built once: every Locate and Lookup passes through here.
    static const QRegularExpression sep(QStringLiteral("[;,]"));
    for (QString name : list.split(sep, Qt::SkipEmptyParts)) {
        name = name.trimmed();
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        if (!name.isEmpty())
            fields.push_back(&FieldByName(name));
    }
    if (fields.empty())
        throw DatabaseError(QStringLiteral("No field given (%1)").arg(m_commandText));
    return fields;
}

// Compares the field, in the row the context slot points at, with a wanted value. The field's type
// picks the comparison and the value is converted to suit it; a value that cannot be converted to
// a number, Yes/No or date is simply no match.
bool DataSet::MatchesValue(const Field &f, const QVariant &v, LocateOptions options)
{
    // A null value finds null fields, unlike SQL, where NULL equals nothing. Nulls are settled
    // before the conversions below, because the getters turn a null field into 0, false or empty
    // text, which would then match a real 0.
    if (!v.isValid() || v.isNull())
        return f.IsNull();
    if (f.IsNull())
        return false;
    const FieldType t = f.DataType();
    if (IsIntegerType(t)) {
        bool ok = false;
        const qint64 want = v.toLongLong(&ok);
        // A Double is kept away from this branch because toLongLong makes it a whole number, so a
        // search for 2.4 would find 2. It is compared as a double below, as is text such as "2.5",
        // for which toLongLong fails.
        if (ok && v.typeId() != QMetaType::Double)
            return f.AsInt64() == want;
        const double d = v.toDouble(&ok);
        return ok && double(f.AsInt64()) == d;
    }
    if (t == FieldType::Float) {
        bool ok = false;
        const double want = v.toDouble(&ok);
        return ok && f.AsFloat() == want;
    }
    if (t == FieldType::Boolean) {
        const auto want = VariantBool(v);
        return want && f.AsBoolean() == *want;
    }
    if (t == FieldType::DateTime) {
        QDateTime want = v.toDateTime();
        // Text goes through DateTimeFromText, the parser that Field::AsDateTime tries first on
        // stored text, so that both sides of the comparison are read alike.
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            want = detail::DateTimeFromText(v.toString(), &ok);
        }
        return want.isValid() && f.AsDateTime() == want;
    }
    if (t == FieldType::Blob)
        return f.AsBytes() == v.toByteArray();
    // The types left over, Unknown included, are compared as text.
    const QString have = f.AsString();
    const QString want = v.toString();
    // The option can only add folding: a field that is NoCase by itself is compared without case
    // whatever the caller asks.
    const bool fold = f.NoCase() || options.testFlag(LocateOption::CaseInsensitive);
    if (options.testFlag(LocateOption::PartialKey))
        return fold ? StartsWithNoCase(have, want) : have.startsWith(want);
    return fold ? EqualsNoCase(have, want) : CompareBinary(have, want) == 0;
}

// Returns the position in m_view of the first row where every field matches, or -1. It either
// looks the value up in a hash index or scans the view with MatchesValue; both give the earliest
// row. It does not move the cursor.
int DataSet::FindRow(const std::vector<Field *> &fields, const QVariantList &values, LocateOptions options)
{
    if (fields.size() != size_t(values.size()))
        throw DatabaseError(QStringLiteral("Locate: %1 fields but %2 values").arg(fields.size()).arg(values.size()));
    RowContext ctx(m_ctxRow, nullptr);

    // One integer or text field searched for a whole value: a hash of the view, kept until
    // the rows or their order change.
    if (fields.size() == 1 && !options.testFlag(LocateOption::PartialKey) && values[0].isValid() && !values[0].isNull()) {
        Field *f = fields[0];
        const bool fold = f->NoCase() || options.testFlag(LocateOption::CaseInsensitive);
        const bool intKey = IsIntegerType(f->DataType());
        // Of the two text types only String is left, so a Memo search goes to the scan and its
        // texts are not held as hash keys.
        const bool textKey = IsTextType(f->DataType()) && f->DataType() != FieldType::Memo;
        bool ok = false;
        const qint64 wantInt = intKey ? values[0].toLongLong(&ok) : 0;
        // An integer field searched for 7 or "7" uses the index. The double 7.0 and the text "7.5"
        // go to the scan, where MatchesValue compares them as doubles.
        if ((intKey && ok && values[0].typeId() != QMetaType::Double) || textKey) {
            KeyIndex *index = nullptr;
            // Folding is part of an index's identity: "ABC" and "abc" are one key in a folded
            // index and two in an unfolded one, so the same field can have both.
            for (auto &ix : m_indexes)
                if (ix->field == f && ix->text == textKey && ix->fold == fold)
                    index = ix.get();
            if (!index) {
                auto ix = std::make_unique<KeyIndex>();
                ix->field = f;
                ix->text = textKey;
                ix->fold = fold;
                for (size_t pos = 0; pos < m_view.size(); ++pos) {
                    ctx.Set(m_view[pos]);
                    // Null rows can be left out because a null search value never gets here; it
                    // takes the scan.
                    if (f->IsNull())
                        continue;
                    if (textKey) {
                        const QString key = fold ? FoldCase(f->AsString()) : f->AsString();
                        // The first position wins, as in the scan: if rows 2 and 5 hold the same
                        // key, 2 is kept.
                        if (!ix->texts.contains(key))
                            ix->texts.insert(key, int(pos));
                    } else {
                        const qint64 key = f->AsInt64();
                        if (!ix->ints.contains(key))
                            ix->ints.insert(key, int(pos));
                    }
                }
                // The plain pointer is taken before the move. The index itself stays where it is
                // on the heap, so the pointer remains good after m_indexes has taken ownership.
                index = ix.get();
                m_indexes.push_back(std::move(ix));
            }
            if (textKey) {
                const QString want = values[0].toString();
                // The wanted text must be folded in the same way as the keys were, or it would
                // miss them. The -1 is the result for an absent key.
                return index->texts.value(fold ? FoldCase(want) : want, -1);
            }
            return index->ints.value(wantInt, -1);
        }
    }

    for (size_t pos = 0; pos < m_view.size(); ++pos) {
        ctx.Set(m_view[pos]);
        bool all = true;
        for (size_t k = 0; k < fields.size() && all; ++k)
            all = MatchesValue(*fields[k], values[int(k)], options);
        if (all)
            return int(pos);
    }
    return -1;
}

// Extends the existing indexes with one new row so that they need not be rebuilt. Only the new
// row's position is entered, so the rows already indexed must still be at their old positions when
// this is called.
void DataSet::IndexAddedRow(Row *row, int pos)
{
    RowContext ctx(m_ctxRow, row);
    for (auto it = m_indexes.begin(); it != m_indexes.end();) {
        KeyIndex &ix = **it;
        Field *f = ix.field;
        // An index over a calculated field is dropped and not extended; the next FindRow that
        // wants it builds it again. erase already returns the following iterator, hence the
        // continue past the increment.
        if (f->m_calculated) {
            it = m_indexes.erase(it);
            continue;
        }
        // An earlier row with the same key stays the one found.
        if (!f->IsNull()) {
            if (ix.text) {
                const QString key = ix.fold ? FoldCase(f->AsString()) : f->AsString();
                if (!ix.texts.contains(key))
                    ix.texts.insert(key, pos);
            } else {
                const qint64 key = f->AsInt64();
                if (!ix.ints.contains(key))
                    ix.ints.insert(key, pos);
            }
        }
        ++it;
    }
}

// Goes to the first match in view order; without a match it returns false and the current row
// stays. One key field takes keyValues as it is, several need a list in the order of the names,
// and a list of the wrong length makes FindRow throw.
bool DataSet::Locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    const std::vector<Field *> fields = ParseFieldList(keyFields);
    const QVariantList values = fields.size() == 1 ? QVariantList{keyValues} : keyValues.toList();
    const int pos = FindRow(fields, values, options);
    if (pos < 0)
        return false;
    m_pos = pos;
    // Position and flags are set before Scrolled is called, so that whatever it does sees the new
    // row.
    m_bof = m_eof = false;
    Scrolled();
    return true;
}

// Reads from the first matching row without moving the cursor, and so does not ask for browse
// mode. Matching is on whole values, since no options are passed. One result field gives its
// value, several give a list in the order named. No match gives an invalid QVariant, which is also
// what a single null field gives.
QVariant DataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    CheckActive();
    const std::vector<Field *> fields = ParseFieldList(keyFields);
    const std::vector<Field *> results = ParseFieldList(resultFields);
    const QVariantList values = fields.size() == 1 ? QVariantList{keyValues} : keyValues.toList();
    const int pos = FindRow(fields, values, {});
    if (pos < 0)
        return QVariant();
    // FindRow has put the slot back on returning, so the found row must be set again before its
    // fields are read.
    RowContext ctx(m_ctxRow, m_view[size_t(pos)]);
    if (results.size() == 1)
        return results[0]->Value();
    QVariantList out;
    for (Field *f : results)
        out << f->Value();
    return out;
}

// A bookmark is the row's serial and not its position, so it still fits after RebuildView has
// sorted or filtered the view anew. 0 stands for no row: during an insert, or when there is no
// current row.
Bookmark DataSet::GetBookmark() const
{
    CheckActive();
    if (m_state == DataSetState::Insert)
        return 0;
    const Row *row = CurrentRow();
    return row ? row->serial : 0;
}

// Searches the view and not m_rows, so a row hidden by the filter counts as not valid. A closed
// dataset gives false here, where GotoBookmark would throw.
bool DataSet::BookmarkValid(Bookmark bookmark) const
{
    if (!Active() || bookmark == 0)
        return false;
    return std::any_of(m_view.begin(), m_view.end(), [&](const Row *r) { return r->serial == bookmark; });
}

// Searches the view from the start for the serial, as the row may have moved since the bookmark
// was taken. A missing row throws and leaves the position alone; callers who expect that can ask
// BookmarkValid first.
void DataSet::GotoBookmark(Bookmark bookmark)
{
    CheckActive();
    CheckBrowseMode();
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (m_view[i]->serial == bookmark) {
            m_pos = int(i);
            m_bof = m_eof = false;
            Scrolled();
            return;
        }
    }
    throw DatabaseError(QStringLiteral("Bookmark not found: the row has been deleted or is filtered out (%1)").arg(m_commandText));
}

// Reads a field of another row without moving the cursor. Record numbers start at 1, so recNo 1 is
// m_view[0], and both 0 and a number past the end throw.
QVariant DataSet::RowValue(int recNo, const Field &field)
{
    CheckActive();
    const int at = recNo - 1;
    if (at < 0 || at >= int(m_view.size()))
        throw DatabaseError(QStringLiteral("There is no row %1 in %2").arg(recNo).arg(m_commandText));
    // The row being edited is read without a row context, the way a field is read outside a
    // search.
    if (m_state == DataSetState::Edit && at == m_pos)
        return field.Value();
    RowContext ctx(m_ctxRow, m_view[size_t(at)]);
    return field.Value();
}

// Leaves no expression when filtering is off or the text is blank, and RebuildView takes that as
// letting every row through. The view is not touched here, so the caller has to rebuild it.
void DataSet::ApplyFilterText(const QString &text)
{
    m_filterExpr.reset();
    if (!m_filtered || text.trimmed().isEmpty())
        return;
    m_filterExpr = std::make_unique<detail::FilterExpression>(text, [this](const QString &name) { return FindField(name); });
}

// Turns a sort text into pairs of field and descending flag: "[Last Name] DESC, City" gives Last
// Name with true and City with false. With strict an unknown or blob field throws; without it the
// result is an empty list.
std::vector<std::pair<Field *, bool>> DataSet::ParseSortKeys(const QString &text, bool strict)
{
    std::vector<std::pair<Field *, bool>> keys;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        QStringList words = part.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        bool descending = false;
        // A direction needs a name before it, so a lone "Desc" is taken as the name of a field.
        if (words.size() > 1) {
            const QString dir = words.last().toUpper();
            if (dir == u"DESC" || dir == u"ASC") {
                descending = dir == u"DESC";
                words.removeLast();
            }
        }
        QString name = words.join(u' ');
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        Field *f = FindField(name);
        if (!f || f->DataType() == FieldType::Blob) {
            // The keys found so far are given up too, because sorting by only some of them would
            // not be the order the text asks for.
            if (!strict)
                return {};
            if (!f)
                throw DatabaseError(QStringLiteral("Cannot sort by %1: there is no such field (%2)").arg(name, m_commandText));
            throw DatabaseError(QStringLiteral("Cannot sort by the blob field %1").arg(name));
        }
        keys.emplace_back(f, descending);
    }
    return keys;
}

// The assignment comes after the parsing, so the former keys stay when the text is rejected. Blank
// text gives no keys, and the view then follows the order of m_rows.
void DataSet::ApplySortText(const QString &text)
{
    m_sortKeys = ParseSortKeys(text, true);
}

namespace {

// Cells of different kinds are ordered by rank alone, so the number 7 comes before the text "5".
// Only cells of equal rank are compared by content.
int CompareCells(const Field &f, const Cell &a, const Cell &b)
{
    // NULL first, then numbers, text and blobs, as SQL orders them.
    auto rank = [](const Cell &c) {
        switch (c.index()) {
        case 0:
            return 0;
        case 1:
        case 2:
            return 1;
        case detail::kText:
        case detail::kPoolText:
            return 2;
        default:
            return 3;
        }
    };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 1: {
        // Two integers are compared as integers, because beyond 2^53 neighbouring values can
        // become the same double and would look equal. Only a mixed pair, such as 2 and 2.5, is
        // compared as doubles.
        if (a.index() == 1 && b.index() == 1) {
            const qint64 x = std::get<qint64>(a), y = std::get<qint64>(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.index() == 1 ? double(std::get<qint64>(a)) : std::get<double>(a);
        const double y = b.index() == 1 ? double(std::get<qint64>(b)) : std::get<double>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2:
        return f.NoCase() ? CompareNoCase(detail::TextOf(a), detail::TextOf(b))
                          : CompareBinary(detail::TextOf(a), detail::TextOf(b));
    case 3: {
        const QByteArray &x = std::get<QByteArray>(a), &y = std::get<QByteArray>(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    default:
        return 0;
    }
}

} // namespace

// Fills the view with plain pointers to the rows that m_rows owns, filtered first and then sorted.
// The indexes go because they store view positions. The cursor is not adjusted here; SetFilter,
// SetFiltered and SetSort call First afterwards.
void DataSet::RebuildView()
{
    DropIndexes();
    m_view.clear();
    m_view.reserve(m_rows.size());
    {
        RowContext ctx(m_ctxRow, nullptr);
        for (const auto &row : m_rows) {
            if (m_filterExpr) {
                ctx.Set(row.get());
                if (!m_filterExpr->Matches())
                    continue;
            }
            m_view.push_back(row.get());
        }
    }
    if (!m_sortKeys.empty())
        SortRows(m_view, m_sortKeys);
}

// Puts m_rows itself into the order that orderBy asks for, when text beyond ASCII makes this
// necessary. An order that ParseSortKeys cannot resolve gives no keys, and the rows then stay as
// they came.
void DataSet::OrderRowsUnicode(const QString &orderBy)
{
    if (orderBy.isEmpty() || m_rows.size() < 2)
        return;
    const std::vector<std::pair<Field *, bool>> keys = ParseSortKeys(orderBy, false);
    // Only text beyond ASCII can be out of order: SQLite's NOCASE agrees with ours on ASCII.
    bool needed = false;
    for (const auto &[f, desc] : keys) {
        // The test below looks straight into the stored cells and does not go through ReadCell, so
        // lazy and calculated fields are passed over.
        if (!f->NoCase() || f->m_lazy || f->m_calculated)
            continue;
        for (size_t r = 0; r < m_rows.size() && !needed; ++r) {
            const Cell &c = m_rows[r]->cells[size_t(f->m_index)];
            needed = detail::IsText(c) && detail::HasNonAscii(detail::TextOf(c));
        }
    }
    if (!needed)
        return;
    std::vector<Row *> order;
    order.reserve(m_rows.size());
    for (const auto &row : m_rows)
        order.push_back(row.get());
    SortRows(order, keys);
    std::vector<std::unique_ptr<Row>> sorted(m_rows.size());
    std::unordered_map<Row *, size_t> where;
    // The old positions must be noted before the first move, since a moved unique_ptr is null. If
    // rows A, B, C sort to C, A, B, then order[0] is C, found at 2, and sorted[0] takes m_rows[2].
    // Only ownership moves; the Row objects keep their addresses.
    for (size_t i = 0; i < m_rows.size(); ++i)
        where.emplace(m_rows[i].get(), i);
    for (size_t i = 0; i < order.size(); ++i)
        sorted[i] = std::move(m_rows[where[order[i]]]);
    m_rows = std::move(sorted);
}

void DataSet::SortRows(std::vector<Row *> &rows, const std::vector<std::pair<Field *, bool>> &sortKeys)
{
    // The sort keys of every row are read once, then the rows are sorted stably by them.
    const size_t nk = sortKeys.size();
    // One flat array holds all keys, key k of row r at r * nk + k: with two keys, the second key
    // of row 3 is at 7.
    std::vector<Cell> keys(rows.size() * nk);
    {
        RowContext ctx(m_ctxRow, nullptr);
        for (size_t r = 0; r < rows.size(); ++r) {
            ctx.Set(rows[r]);
            for (size_t k = 0; k < nk; ++k) {
                const Field &f = *sortKeys[k].first;
                Cell c = ReadCell(f);
                // Yes/No and dates sort by meaning, whatever their stored form.
                if (!detail::IsNull(c) && f.DataType() == FieldType::Boolean)
                    c = qint64(f.AsBoolean() ? 1 : 0);
                else if (!detail::IsNull(c) && f.DataType() == FieldType::DateTime && !detail::IsText(c))
                    c = detail::DateTimeToStorage(f.AsDateTime());
                keys[r * nk + k] = std::move(c);
            }
        }
    }
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Positions are sorted, not rows, so that each stays tied to its keys. Descending negates the
    // comparison, which puts nulls last but still leaves equal rows in their incoming order. Equal
    // rows must return false, as the sort requires a strict order.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        for (size_t k = 0; k < nk; ++k) {
            int c = CompareCells(*sortKeys[k].first, keys[x * nk + k], keys[y * nk + k]);
            if (sortKeys[k].second)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    std::vector<Row *> sorted;
    sorted.reserve(order.size());
    for (size_t i : order)
        sorted.push_back(rows[i]);
    rows = std::move(sorted);
}

// On a closed or unfiltered dataset the text is only stored; SetFiltered parses it when filtering
// is switched on. Otherwise it is parsed first and the view rebuilt only if that succeeds, after
// which the first row becomes current.
void DataSet::SetFilter(const QString &expression)
{
    if (expression == m_filter)
        return;
    const QString old = m_filter;
    m_filter = expression;
    if (!Active() || !m_filtered)
        return;
    CheckBrowseMode();
    try {
        ApplyFilterText(m_filter);
    } catch (...) {
        m_filter = old;
        throw;
    }
    RebuildView();
    First();
}

void DataSet::SetFiltered(bool on)
{
    if (on == m_filtered)
        return;
    // The flag has to change before ApplyFilterText runs, because that reads it to decide whether
    // to build an expression at all.
    m_filtered = on;
    if (!Active())
        return;
    CheckBrowseMode();
    try {
        ApplyFilterText(m_filter);
    } catch (...) {
        m_filtered = !on;
        throw;
    }
    RebuildView();
    First();
}

// There is no early return for an unchanged text as in SetFilter: on an open dataset, setting the
// same sort again rebuilds the view and goes to the first row.
void DataSet::SetSort(const QString &fields)
{
    const QString old = m_sort;
    m_sort = fields;
    if (!Active())
        return;
    CheckBrowseMode();
    try {
        ApplySortText(m_sort);
    } catch (...) {
        m_sort = old;
        ApplySortText(m_sort);
        throw;
    }
    RebuildView();
    First();
}

} // namespace qv
