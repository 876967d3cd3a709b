#pragma once
// The SQL dialect the system writes, and its translation into SQLite's.
//
// Accepted and translated: "DELETE * FROM", double-quoted string literals, True/False,
// #date# literals, "&" as text concatenation, "SELECT TOP n", the column types of the
// original DDL (TEXT(n), Memo, Integer, Counter, LOGICAL/YESNO, OleObject, DateTime, ...),
// "ALTER TABLE t ADD [COLUMN] c type", "ALTER TABLE t ADD [CONSTRAINT k] PRIMARY KEY (...)",
// "ALTER TABLE t ALTER [COLUMN] c TEXT(n)" (a widening of the declared length), "DROP TABLE".
// LIKE keeps its syntax; the connection's own like() understands both wildcard styles.
// Identifiers are written bare, in [brackets] or in `backquotes`; "double quotes" are text.
//
// A table or column name that code splices into a statement goes through QuoteName, which
// refuses anything that is not a plain name; values always travel as parameters (":X").

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace qv {

// "[name]" for a statement in the system's dialect (CommandText, Execute). Throws a
// DatabaseError for an empty name or one holding brackets, quotes, backquotes or control
// characters.
QString QuoteName(QStringView name);

namespace jetsql {

// A name checked by the same rule, quoted for SQLite ("name") in statements the layer
// builds itself.
QString SqlName(QStringView name);
bool IsPlainName(QStringView name);

struct Token {
    enum Kind { Space, Comment, Word, Name, String, JetString, Number, Param, Date, Op };
    Kind kind;
    QString text;      // as written (Name keeps its delimiters, String its quotes)
    qsizetype pos = 0; // offset in the statement
    bool Is(const char *word) const; // a Word or Op equal to word, ignoring ASCII case
    bool Significant() const { return kind != Space && kind != Comment; }
};

// Throws DatabaseError on an unterminated string, name or date literal.
std::vector<Token> Tokenize(QStringView sql);

// The bare name of a Word or Name token.
QString NameOf(const Token &t);

enum class Action {
    Plain,           // run `sql`
    AddCounter,      // add autonumber column `column` to `table` (table rebuild)
    AddPrimaryKey,   // key `keyColumns` on `table` (table rebuild)
    WidenText,       // declared length of text column `column` of `table` to `size`
};

struct Statement {
    QString sql;
    Action action = Action::Plain;
    bool returnsRows = false; // SELECT, VALUES, WITH ... SELECT, PRAGMA
    QString table;
    QString column;
    QStringList keyColumns;
    int size = 0;
};

// Translates one statement (a trailing ";" is allowed, a second statement is refused).
Statement Translate(QStringView jetSql);

// Names of the ":X" parameters in order of first appearance, without the colon.
QStringList ParameterNames(QStringView jetSql);

// The SQLite column definition for a column type written in the original DDL, e.g.
// "TEXT(50)" -> "TEXT(50) COLLATE NOCASE", "LOGICAL" -> "BOOLEAN", "Counter" ->
// "INTEGER PRIMARY KEY AUTOINCREMENT". Throws for an unknown type.
QString MapColumnType(QStringView jetType, int size = -1, int scale = -1);

// Shape of a SELECT over one table, which is what makes a dataset writable.
struct SelectShape {
    bool singleTable = false;
    QString table;        // bare name
    QString tableToken;   // as written
    QString alias;        // bare alias, or empty
    qsizetype listBegin = -1, listEnd = -1; // select list, as offsets into the SQL
    qsizetype fromBegin = -1;               // offset of FROM
};
SelectShape AnalyzeSelect(QStringView sqliteSql);

} // namespace jetsql
} // namespace qv
