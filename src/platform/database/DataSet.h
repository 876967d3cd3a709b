#pragma once
// A table or query held client-side like a static cursor: Open reads the rows once (blob
// and memo values only when first asked for), and the dataset then moves, finds, filters,
// sorts and edits them, writing each posted row back to its table by the table's key (or
// by rowid for a table without one).
//
//   qv::DataSet ds(&db);
//   ds.SetCommandText("select * from Topics order by ParentID, Sequence");
//   ds.Open();
//   if (ds.Locate("ID", 5, {})) { ds.Edit(); ds.FieldByName("Title").SetAsString(t); ds.Post(); }
//
// Conventions of the original datasets that callers rely on:
// - Moving, Locate and Insert first post a pending edit (CheckBrowseMode), or drop it when
//   nothing was changed; Edit on an empty dataset inserts.
// - A posted row stays where it is in the order until the dataset is sorted, filtered or
//   reopened again; a new row's autonumber and defaults are read back at Post.
// - A row that another connection changed (in one of the columns being saved) or deleted
//   since it was read is not overwritten: Post throws a DatabaseError and the dataset stays
//   in Edit state, so the caller can Cancel and Refresh.
// - Text compares as its column's collation says (NOCASE columns ignore case for all of
//   Unicode) in Locate, Filter and Sort, in the query's WHERE comparisons with parameters
//   and in its ORDER BY of plain columns (UnicodeText.h).
// - Events are plain functions; BeforeInsert, BeforePost and BeforeDelete cancel their
//   operation silently by throwing qv::Abort (DatabaseError.h), which leaves the dataset
//   as it was and reaches the caller of Insert/Append/Post/Delete.
// - Field references stay valid while the dataset lives; after a reopen a field whose
//   column is gone throws when it is used.
// - Closing the connection closes its datasets (a pending edit is dropped). A closed
//   dataset is at Eof and Bof; reading a field of it throws.
// - A rollback of the connection's transaction refreshes its datasets that are browsing, so
//   that rows posted inside it are gone from them as they are from the file.

#include "platform/database/Cell.h"
#include "platform/database/Connection.h"
#include "platform/database/DatabaseError.h"
#include "platform/database/Field.h"
#include "platform/database/Parameters.h"

#include <QAnyStringView>
#include <QFlags>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <memory_resource>
#include <span>
#include <vector>

namespace qv {

namespace detail {
class FilterExpression;
}

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// Identifies a row of an open dataset; 0 is no row.
using Bookmark = quint64;

class DataSet {
public:
    explicit DataSet(Connection *connection = nullptr);
    ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    // Changing the connection closes the dataset.
    void SetConnection(Connection *connection);
    Connection *GetConnection() const { return m_conn; }
    // A table name or a SELECT in the system's dialect; replaces the parameter list by the
    // text's ":X" parameters. Closes the dataset.
    void SetCommandText(const QString &text);
    const QString &CommandText() const { return m_commandText; }
    ParameterList &Parameters() { return m_params; }
    Parameter &ParamByName(const QString &name) { return m_params.ParamByName(name); }

    // A calculated (unstored) field whose value OnCalcFields sets; defined while closed.
    void AddCalcField(const QString &name, FieldType type);
    // When on (the default), OnCalcFields also runs after a field changes in Edit/Insert.
    void SetAutoCalcFields(bool on) { m_autoCalc = on; }
    bool AutoCalcFields() const { return m_autoCalc; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool IsReadOnly() const { return m_readOnly; }
    // Rows can be edited: open, not read-only, and the query reads one table.
    bool CanModify() const;

    void Open();
    void Close(); // drops a pending edit
    bool Active() const { return m_state != DataSetState::Inactive; }
    void SetActive(bool on) { on ? Open() : Close(); }
    // Runs the query again and goes to the first row.
    void Requery();
    // Runs the query again and stays on the current row where it still exists.
    void Refresh();
    // Runs the command text as a statement (DELETE, UPDATE, ...); returns the rows changed.
    int ExecSQL();

    int FieldCount() const { return int(m_fields.size()); }
    Field &Fields(int index);
    // Names compare without regard to case. FieldByName throws for a missing field,
    // FindField returns nullptr.
    Field &FieldByName(QAnyStringView name);
    Field *FindField(QAnyStringView name);
    QStringList GetFieldNames() const;

    void First();
    void Last();
    void Next();  // at the last row: Eof becomes true and the row stays current
    void Prior(); // at the first row: Bof becomes true
    int MoveBy(int distance); // returns the distance moved
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount() const; // rows visible through the filter
    int RecNo() const;       // 1-based, 0 when empty
    void SetRecNo(int recNo);

    // Fields separated by ";" (or ","); several values as a QVariantList. Searches from the
    // first row; moves and returns true when found, else stays and returns false.
    bool Locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options = {});
    // The result field(s) of the first matching row (a QVariantList for several) without
    // moving; an invalid QVariant when no row matches.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    Bookmark GetBookmark() const;
    void GotoBookmark(Bookmark bookmark); // throws when the row is gone or filtered out
    bool BookmarkValid(Bookmark bookmark) const;
    void FreeBookmark(Bookmark) {}
    bool SupportsBookmarks() const { return true; }

    // Filter expressions: comparisons (= <> < > <= >=, LIKE, IS [NOT] NULL) of fields with
    // numbers, 'text' or "text", #dates#, True/False, joined by AND/OR/NOT and parentheses.
    void SetFilter(const QString &expression);
    const QString &Filter() const { return m_filter; }
    void SetFiltered(bool on);
    bool Filtered() const { return m_filtered; }
    // "ParentID, Sequence" or "Title DESC": a stable sort of the rows; empty for the
    // query's own order. Goes to the first row.
    void SetSort(const QString &fields);
    const QString &Sort() const { return m_sort; }

    DataSetState State() const { return m_state; }
    bool Modified() const;
    void Edit();
    void Insert(); // before the current row
    void Append(); // after the last row
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit that changed something, drops one that did not.
    void CheckBrowseMode();

    // Nested; while disabled, OnDataChange is held back and fires once at the end.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    std::function<void(DataSet &)> AfterOpen;
    std::function<void(DataSet &)> BeforeInsert;
    std::function<void(DataSet &)> AfterInsert;
    std::function<void(DataSet &)> BeforePost;
    std::function<void(DataSet &)> AfterPost;
    std::function<void(DataSet &)> BeforeDelete;
    std::function<void(DataSet &)> AfterDelete;
    std::function<void(DataSet &)> AfterScroll;
    // Sets the calculated fields from the row's other fields; runs whenever a calculated
    // field of another row than last time is read.
    std::function<void(DataSet &)> OnCalcFields;
    // A data source's view: the row changed (field nullptr) or a field of it was set.
    std::function<void(DataSet &, Field *)> OnDataChange;

    // Further views (grids) hear what OnDataChange hears, and a Close; they are held back by
    // DisableControls like it. Returns an id for RemoveObserver.
    using Observer = std::function<void(DataSet &, Field *)>;
    int AddObserver(Observer observer);
    void RemoveObserver(int id);
    // The value of a field in row recNo (1-based, as RecNo) without moving; the row being
    // edited reads its pending values.
    QVariant RowValue(int recNo, const Field &field);
    // 0-based position of the row being inserted (before the row now at that position) or
    // edited; -1 while browsing.
    int EditRowIndex() const;
    // Reads a blob or memo field, which each row otherwise reads when it is first asked for
    // (a statement and a taking of the file's lock a row), for every row in one query. A row
    // that another user deleted meanwhile is left to be read, and fail, as before.
    void LoadColumn(QAnyStringView name);
    // Lets go of the blob and memo values the current row holds (read or saved), to be read
    // again when next asked for, as after Open: a walk that saves thousands of pages through
    // one dataset otherwise keeps every page it wrote. A later save of such a column is not
    // checked against other users' changes unless the column is read first. Does nothing
    // while a row is being edited.
    void ForgetLazyValues();

private:
    friend class Field;
    friend class Connection;
    // The cells of the rows come from one pool per load: thousands of rows of dozens of cells
    // are otherwise thousands of separate allocations.
    struct Row {
        explicit Row(std::pmr::memory_resource *pool) : cells(pool) {}
        std::pmr::vector<detail::Cell> cells;
        qint64 rowid = 0;
        Bookmark serial = 0;
    };
    // First view position of each value of one field, for Locate in loops.
    struct KeyIndex {
        Field *field = nullptr;
        bool text = false;
        bool fold = false;
        QHash<qint64, int> ints;
        QHash<QString, int> texts;
    };

    // Field access (Field.cpp calls these).
    const detail::Cell &ReadCell(const Field &f);
    void WriteCell(Field &f, detail::Cell value);
    void CheckActive() const;

    void Load(bool keepPosition);
    void SetupFields(const std::vector<Field *> &fresh);
    void BuildNameIndex();
    int FindFieldIndex(QAnyStringView name) const;
    std::vector<Field *> ParseFieldList(const QString &list);
    const detail::Cell &LoadedCell(Row &row, int index);
    void LoadLazy(Row &row, int index);
    const detail::Cell &CalcCell(int slot);
    bool FetchRow(const QString &where, const std::vector<detail::Cell> &binds, std::vector<detail::Cell> &out,
                  qint64 *rowid);
    QString KeyCondition(const QString &qualifier, std::span<const detail::Cell> cells, qint64 rowid,
                         std::vector<detail::Cell> &binds) const;
    void WriteInsert();
    void WriteUpdate();
    void RebuildView();
    void ApplyFilterText(const QString &text);
    void ApplySortText(const QString &text);
    // strict: an unknown or blob field throws; otherwise it gives no keys.
    std::vector<std::pair<Field *, bool>> ParseSortKeys(const QString &text, bool strict);
    void SortRows(std::vector<Row *> &rows, const std::vector<std::pair<Field *, bool>> &keys);
    // Completes the query's ORDER BY for text beyond ASCII, which SQLite's NOCASE leaves in
    // code point order.
    void OrderRowsUnicode(const QString &orderBy);
    int FindRow(const std::vector<Field *> &fields, const QVariantList &values, LocateOptions options);
    bool MatchesValue(const Field &f, const QVariant &v, LocateOptions options);
    void DropIndexes() { m_indexes.clear(); }
    // The key of a row just placed at pos of the view, the last one, added to every index.
    void IndexAddedRow(Row *row, int pos);
    void Scrolled();
    void DataChanged(Field *f);
    void ForgetCalc() { m_calcFor = nullptr; }
    Row *CurrentRow() const;

    Connection *m_conn = nullptr;
    QString m_commandText;
    ParameterList m_params;
    DataSetState m_state = DataSetState::Inactive;
    bool m_readOnly = false;
    bool m_autoCalc = true;

    std::unique_ptr<std::pmr::monotonic_buffer_resource> m_pool;
    std::vector<std::unique_ptr<Row>> m_rows;
    std::vector<Row *> m_view;
    int m_pos = -1;
    bool m_bof = true, m_eof = true;
    Bookmark m_nextSerial = 1;

    std::vector<detail::Cell> m_buffer; // the row being edited or inserted
    std::vector<char> m_changed;
    Row *m_editRow = nullptr;
    int m_insertAt = 0;

    std::vector<std::unique_ptr<Field>> m_fields; // data fields, then calculated ones
    std::vector<std::unique_ptr<Field>> m_retired;
    std::vector<int> m_nameSlots;
    std::vector<size_t> m_nameHashes;
    int m_dataFields = 0;
    struct CalcDef {
        QString name;
        FieldType type;
    };
    std::vector<CalcDef> m_calcDefs;
    std::vector<detail::Cell> m_calcValues;
    const void *m_calcFor = nullptr;
    bool m_inCalc = false;
    Row *m_ctxRow = nullptr; // the row that Filter, Sort and Locate are looking at

    // Writing back; set at Open when the query reads one table.
    bool m_singleTable = false;
    QString m_table;      // real name
    QString m_qualifier;  // the table or its alias as the query names it, quoted
    QString m_fromSql;    // "FROM ..." of the row fetch
    QString m_listSql;    // select list of the row fetch, rowid last
    std::vector<int> m_resultCol; // result column of each data field, -1 for one read on demand
    int m_rowidCol = -1;
    std::vector<int> m_keyFields;
    bool m_keyIsRowid = true;

    QString m_filter;
    bool m_filtered = false;
    std::unique_ptr<detail::FilterExpression> m_filterExpr;
    QString m_sort;
    std::vector<std::pair<Field *, bool>> m_sortKeys; // field, descending

    int m_disableCount = 0;
    bool m_pendingChange = false;
    std::vector<std::pair<int, Observer>> m_observers;
    int m_nextObserver = 1;
    void NotifyObservers(Field *f);
    std::vector<std::unique_ptr<KeyIndex>> m_indexes;
};

// A row being edited or inserted, not yet posted.
inline bool Editing(const DataSet &ds) { return ds.State() == DataSetState::Edit || ds.State() == DataSetState::Insert; }

} // namespace qv
