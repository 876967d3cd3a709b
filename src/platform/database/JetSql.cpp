#include "platform/database/JetSql.h"

#include "platform/database/DatabaseError.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace qv {

namespace jetsql {

namespace {

bool IsIdentStart(QChar c)
{
    return c.isLetter() || c == u'_' || c.unicode() >= 0x80;
}

bool IsIdentChar(QChar c)
{
    return IsIdentStart(c) || c.isDigit() || c == u'$';
}

[[noreturn]] void Fail(const QString &what, QStringView sql)
{
    throw DatabaseError(QStringLiteral("%1 in SQL: %2").arg(what, sql.toString()));
}

qsizetype FindClosing(QStringView s, qsizetype from, QChar close)
{
    for (qsizetype i = from; i < s.size(); ++i)
        if (s[i] == close)
            return i;
    return -1;
}

// A quoted run with the closing character doubled inside it.
qsizetype EndOfQuoted(QStringView s, qsizetype start)
{
    const QChar q = s[start];
    qsizetype i = start + 1;
    while (i < s.size()) {
        if (s[i] == q) {
            if (i + 1 < s.size() && s[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return -1;
}

const char *const kTypeWords[] = {
    "TEXT", "CHAR", "VARCHAR", "NVARCHAR", "NCHAR", "CHARACTER", "STRING", "ALPHANUMERIC",
    "MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT", "HYPERLINK", "CLOB",
    "BYTE", "TINYINT", "SHORT", "SMALLINT", "INTEGER2", "INTEGER", "INT", "LONG", "INTEGER4", "BIGINT",
    "COUNTER", "AUTOINCREMENT", "IDENTITY",
    "SINGLE", "REAL", "FLOAT4", "FLOAT", "DOUBLE", "FLOAT8", "NUMBER", "NUMERIC", "DECIMAL", "DEC",
    "CURRENCY", "MONEY",
    "DATETIME", "DATE", "TIME", "TIMESTAMP",
    "BIT", "LOGICAL", "LOGICAL1", "YESNO", "BOOLEAN",
    "OLEOBJECT", "LONGBINARY", "GENERAL", "IMAGE", "BINARY", "VARBINARY", "BLOB",
    "GUID", "UNIQUEIDENTIFIER",
};

bool IsTypeWord(const QString &w)
{
    for (const char *t : kTypeWords)
        if (w.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsCounterType(const QString &w)
{
    return w.compare(u"COUNTER", Qt::CaseInsensitive) == 0 || w.compare(u"AUTOINCREMENT", Qt::CaseInsensitive) == 0
        || w.compare(u"IDENTITY", Qt::CaseInsensitive) == 0;
}

QString JetDateToIso(QStringView raw, QStringView sql)
{
    const QString s = raw.trimmed().toString();
    static const QRegularExpression timeRe(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?$"));
    static const QRegularExpression isoRe(
        QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ T]+(.+))?$"));
    static const QRegularExpression usRe(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})(?:\\s+(.+))?$"));

    auto parseTime = [&](const QString &t, QTime &out) {
        const auto m = timeRe.match(t.trimmed());
        if (!m.hasMatch())
            return false;
        int h = m.captured(1).toInt();
        const int mi = m.captured(2).toInt();
        const int se = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        const QString ampm = m.captured(4).toUpper();
        if (!ampm.isEmpty()) {
            if (h < 1 || h > 12)
                return false;
            h = (h % 12) + (ampm == u"PM" ? 12 : 0);
        }
        out = QTime(h, mi, se);
        return out.isValid();
    };

    QDate date;
    QTime time(0, 0, 0);
    bool ok = false;
    if (auto m = isoRe.match(s); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        ok = date.isValid() && (m.captured(4).isEmpty() || parseTime(m.captured(4), time));
    } else if (auto u = usRe.match(s); u.hasMatch()) {
        int y = u.captured(3).toInt();
        if (u.captured(3).size() == 2)
            y += y < 30 ? 2000 : 1900;
        date = QDate(y, u.captured(1).toInt(), u.captured(2).toInt());
        ok = date.isValid() && (u.captured(4).isEmpty() || parseTime(u.captured(4), time));
    } else if (parseTime(s, time)) {
        date = QDate(1899, 12, 30); // a bare time is a time of the zero day
        ok = true;
    }
    if (!ok)
        Fail(QStringLiteral("Invalid date literal #%1#").arg(s), sql);
    return date.toString(u"yyyy-MM-dd") + u' ' + time.toString(u"HH:mm:ss");
}

QString SqliteString(QStringView inner)
{
    QString s = inner.toString();
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

} // namespace

bool Token::Is(const char *word) const
{
    if (kind != Word && kind != Op)
        return false;
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

std::vector<Token> Tokenize(QStringView s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto push = [&](Token::Kind k, qsizetype start, qsizetype end) {
        out.push_back({k, s.mid(start, end - start).toString(), start});
    };
    while (i < n) {
        const QChar c = s[i];
        const qsizetype start = i;
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            push(Token::Space, start, i);
        } else if (c == u'-' && next == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            push(Token::Comment, start, i);
        } else if (c == u'/' && next == u'*') {
            const qsizetype e = s.indexOf(u"*/", i + 2);
            if (e < 0)
                Fail(QStringLiteral("Unterminated comment"), s);
            i = e + 2;
            push(Token::Comment, start, i);
        } else if (c == u'\'' || c == u'"') {
            const qsizetype e = EndOfQuoted(s, i);
            if (e < 0)
                Fail(QStringLiteral("Unterminated text literal"), s);
            i = e;
            push(c == u'\'' ? Token::String : Token::JetString, start, i);
        } else if (c == u'[' || c == u'`') {
            const qsizetype e = FindClosing(s, i + 1, c == u'[' ? QChar(u']') : QChar(u'`'));
            if (e < 0)
                Fail(QStringLiteral("Unterminated name"), s);
            i = e + 1;
            push(Token::Name, start, i);
        } else if (c == u'#') {
            const qsizetype e = FindClosing(s, i + 1, u'#');
            if (e < 0)
                Fail(QStringLiteral("Unterminated date literal"), s);
            i = e + 1;
            push(Token::Date, start, i);
        } else if (c == u':' && i + 1 < n && IsIdentChar(next)) {
            ++i;
            while (i < n && IsIdentChar(s[i]))
                ++i;
            push(Token::Param, start, i);
        } else if (c == u'?') {
            ++i;
            while (i < n && s[i].isDigit())
                ++i;
            push(Token::Param, start, i);
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                qsizetype k = i + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-'))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    i = k;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            push(Token::Number, start, i);
        } else if (IsIdentStart(c)) {
            while (i < n && IsIdentChar(s[i]))
                ++i;
            push(Token::Word, start, i);
        } else {
            static const char *const two[] = {"<>", "<=", ">=", "!=", "||", "==", "<<", ">>"};
            bool done = false;
            for (const char *t : two) {
                if (c == QLatin1Char(t[0]) && next == QLatin1Char(t[1])) {
                    i += 2;
                    done = true;
                    break;
                }
            }
            if (!done)
                ++i;
            push(Token::Op, start, i);
        }
    }
    return out;
}

QString NameOf(const Token &t)
{
    if (t.kind == Token::Name)
        return t.text.mid(1, t.text.size() - 2);
    if (t.kind == Token::JetString) // a "name" in SQLite's dialect
        return t.text.mid(1, t.text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return t.text;
}

bool IsPlainName(QStringView name)
{
    if (name.isEmpty() || name.size() > 128)
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == u'"' || u == u'[' || u == u']' || u == u'`' || u == u'\''
            || u == u'.' || u == u'!')
            return false;
    }
    return true;
}

QString SqlName(QStringView name)
{
    if (!IsPlainName(name))
        throw DatabaseError(QStringLiteral("Not a valid table or column name: \"%1\"").arg(name.toString()));
    return u'"' + name.toString() + u'"';
}

QString MapColumnType(QStringView jetType, int size, int scale)
{
    const QString t = jetType.toString().toUpper();
    auto is = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (t == QLatin1String(n))
                return true;
        return false;
    };
    if (is({"TEXT", "CHAR", "VARCHAR", "NVARCHAR", "NCHAR", "CHARACTER", "STRING", "ALPHANUMERIC"}))
        return QStringLiteral("TEXT(%1) COLLATE NOCASE").arg(size > 0 ? size : 255);
    if (is({"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT", "HYPERLINK", "CLOB"}))
        return QStringLiteral("LONGTEXT COLLATE NOCASE");
    if (is({"BYTE", "TINYINT"}))
        return QStringLiteral("TINYINT");
    if (is({"SHORT", "SMALLINT", "INTEGER2"}))
        return QStringLiteral("SMALLINT");
    if (is({"INTEGER", "INT", "LONG", "INTEGER4"}))
        return QStringLiteral("INTEGER");
    if (is({"BIGINT"}))
        return QStringLiteral("BIGINT");
    if (is({"COUNTER", "AUTOINCREMENT", "IDENTITY"}))
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    if (is({"SINGLE", "REAL", "FLOAT4"}))
        return QStringLiteral("REAL");
    if (is({"FLOAT", "DOUBLE", "FLOAT8", "NUMBER"}))
        return QStringLiteral("DOUBLE");
    if (is({"NUMERIC", "DECIMAL", "DEC"})) {
        if (size > 0 && scale >= 0)
            return QStringLiteral("DECIMAL(%1,%2)").arg(size).arg(scale);
        if (size > 0)
            return QStringLiteral("DECIMAL(%1)").arg(size);
        return QStringLiteral("DECIMAL");
    }
    if (is({"CURRENCY", "MONEY"}))
        return QStringLiteral("CURRENCY");
    if (is({"DATETIME", "DATE", "TIME", "TIMESTAMP"}))
        return QStringLiteral("DATETIME");
    if (is({"BIT", "LOGICAL", "LOGICAL1", "YESNO", "BOOLEAN"}))
        return QStringLiteral("BOOLEAN");
    if (is({"OLEOBJECT", "LONGBINARY", "GENERAL", "IMAGE", "BINARY", "VARBINARY", "BLOB"}))
        return QStringLiteral("BLOB");
    if (is({"GUID", "UNIQUEIDENTIFIER"}))
        return QStringLiteral("TEXT(38) COLLATE NOCASE");
    throw DatabaseError(QStringLiteral("Unknown column type: %1").arg(jetType.toString()));
}

namespace {

class Translator {
public:
    explicit Translator(QStringView sql) : m_sql(sql), m_toks(Tokenize(sql))
    {
        for (int i = 0; i < int(m_toks.size()); ++i)
            if (m_toks[size_t(i)].Significant())
                m_sig.push_back(i);
        // One statement: a ";" may only be followed by more ";" and blanks.
        for (size_t k = 0; k < m_sig.size(); ++k) {
            if (T(k).kind == Token::Op && T(k).text == u";") {
                for (size_t r = k + 1; r < m_sig.size(); ++r)
                    if (!(T(r).kind == Token::Op && T(r).text == u";"))
                        Fail(QStringLiteral("Only one statement can be run at a time"), m_sql);
                m_sig.resize(k);
                break;
            }
        }
        if (m_sig.empty())
            Fail(QStringLiteral("Empty statement"), m_sql);
    }

    Statement Run()
    {
        Statement st;
        if (W(0, "CREATE") && W(1, "TABLE"))
            st.sql = CreateTable();
        else if (W(0, "CREATE") && (W(1, "INDEX") || (W(1, "UNIQUE") && W(2, "INDEX"))))
            st.sql = CreateIndex();
        else if (W(0, "ALTER") && W(1, "TABLE"))
            st = AlterTable();
        else if (W(0, "DROP") && W(1, "INDEX"))
            st.sql = DropIndex();
        else
            st.sql = General(0, m_sig.size());
        st.returnsRows = W(0, "SELECT") || W(0, "VALUES") || W(0, "PRAGMA") || W(0, "WITH") || W(0, "EXPLAIN");
        return st;
    }

private:
    const Token &T(size_t k) const { return m_toks[size_t(m_sig[k])]; }
    bool W(size_t k, const char *word) const { return k < m_sig.size() && T(k).Is(word); }
    bool IsOp(size_t k, const char *op) const
    {
        return k < m_sig.size() && T(k).kind == Token::Op && T(k).text == QLatin1String(op);
    }
    bool IsNameToken(size_t k) const
    {
        return k < m_sig.size() && (T(k).kind == Token::Word || T(k).kind == Token::Name);
    }
    [[noreturn]] void Bad(const QString &what) const { Fail(what, m_sql); }

    // Text of the tokens between significant positions [from, to), translated.
    QString General(size_t from, size_t to) const
    {
        if (from >= to)
            return {};
        QString out;
        const int first = m_sig[from];
        const int last = m_sig[to - 1];
        QString limit;
        std::vector<bool> skip(m_toks.size(), false);

        // DELETE * FROM / DELETE t.* FROM
        if (T(from).Is("DELETE")) {
            size_t k = from + 1;
            if (IsOp(k, "*")) {
                skip[size_t(m_sig[k])] = true;
            } else if (IsNameToken(k) && IsOp(k + 1, ".") && IsOp(k + 2, "*")) {
                for (size_t r = k; r <= k + 2; ++r)
                    skip[size_t(m_sig[r])] = true;
            }
        }
        // SELECT [DISTINCT|ALL|DISTINCTROW] TOP n -> LIMIT n
        if (T(from).Is("SELECT")) {
            size_t k = from + 1;
            if (W(k, "DISTINCTROW")) {
                skip[size_t(m_sig[k])] = true;
                ++k;
            } else if (W(k, "DISTINCT") || W(k, "ALL")) {
                ++k;
            }
            if (W(k, "TOP") && k + 1 < to && T(k + 1).kind == Token::Number) {
                if (W(k + 2, "PERCENT"))
                    Bad(QStringLiteral("SELECT TOP ... PERCENT is not supported"));
                limit = T(k + 1).text;
                skip[size_t(m_sig[k])] = true;
                skip[size_t(m_sig[k + 1])] = true;
            }
        }

        for (int i = first; i <= last; ++i) {
            const Token &t = m_toks[size_t(i)];
            if (skip[size_t(i)]) {
                if (i + 1 <= last && m_toks[size_t(i) + 1].kind == Token::Space)
                    ++i; // and the blank after it
                continue;
            }
            switch (t.kind) {
            case Token::JetString:
                out += SqliteString(QStringView(t.text).mid(1, t.text.size() - 2).toString().replace(
                    QStringLiteral("\"\""), QStringLiteral("\"")));
                break;
            case Token::Date:
                out += u'\'' + JetDateToIso(QStringView(t.text).mid(1, t.text.size() - 2), m_sql) + u'\'';
                break;
            case Token::Word:
                if ((t.Is("TRUE") || t.Is("FALSE")) && !PrevIsDot(i) && !NextIsParen(i))
                    out += t.Is("TRUE") ? u'1' : u'0';
                else
                    out += t.text;
                break;
            case Token::Op:
                out += t.text == u"&" ? QStringLiteral("||") : t.text;
                break;
            default:
                out += t.text;
            }
        }
        if (!limit.isEmpty())
            out += QStringLiteral(" LIMIT ") + limit;
        return out;
    }

    bool PrevIsDot(int i) const
    {
        for (int k = i - 1; k >= 0; --k)
            if (m_toks[size_t(k)].Significant())
                return m_toks[size_t(k)].kind == Token::Op && m_toks[size_t(k)].text == u".";
        return false;
    }
    bool NextIsParen(int i) const
    {
        for (size_t k = size_t(i) + 1; k < m_toks.size(); ++k)
            if (m_toks[k].Significant())
                return m_toks[k].kind == Token::Op && m_toks[k].text == u"(";
        return false;
    }

    // Splits [from, to) at top-level commas.
    std::vector<std::pair<size_t, size_t>> SplitItems(size_t from, size_t to) const
    {
        std::vector<std::pair<size_t, size_t>> items;
        int depth = 0;
        size_t start = from;
        for (size_t k = from; k < to; ++k) {
            if (IsOp(k, "("))
                ++depth;
            else if (IsOp(k, ")"))
                --depth;
            else if (depth == 0 && IsOp(k, ",")) {
                items.emplace_back(start, k);
                start = k + 1;
            }
        }
        items.emplace_back(start, to);
        return items;
    }

    size_t MatchingParen(size_t open) const
    {
        int depth = 0;
        for (size_t k = open; k < m_sig.size(); ++k) {
            if (IsOp(k, "("))
                ++depth;
            else if (IsOp(k, ")") && --depth == 0)
                return k;
        }
        Bad(QStringLiteral("Unbalanced parentheses"));
    }

    struct ColumnDef {
        QString text;
        bool counter = false;
        QString name;
    };

    // A column definition [from, to): name, type [(n[, m])], constraints.
    ColumnDef ColumnDefinition(size_t from, size_t to, bool addedToTable = false) const
    {
        if (!IsNameToken(from))
            Bad(QStringLiteral("Column name expected"));
        ColumnDef def;
        def.name = NameOf(T(from));
        if (!IsPlainName(def.name))
            Bad(QStringLiteral("Not a valid column name: %1").arg(def.name));
        size_t k = from + 1;
        if (k >= to || T(k).kind != Token::Word || !IsTypeWord(T(k).text))
            Bad(QStringLiteral("Column type expected for %1").arg(def.name));
        const QString type = T(k).text;
        ++k;
        if (W(k, "PRECISION") && type.compare(u"DOUBLE", Qt::CaseInsensitive) == 0)
            ++k;
        int size = -1, scale = -1;
        if (IsOp(k, "(")) {
            if (k + 2 < to && T(k + 1).kind == Token::Number && IsOp(k + 2, ")")) {
                size = T(k + 1).text.toInt();
                k += 3;
            } else if (k + 4 < to && T(k + 1).kind == Token::Number && IsOp(k + 2, ",")
                       && T(k + 3).kind == Token::Number && IsOp(k + 4, ")")) {
                size = T(k + 1).text.toInt();
                scale = T(k + 3).text.toInt();
                k += 5;
            } else {
                Bad(QStringLiteral("Invalid size for column %1").arg(def.name));
            }
        }
        def.counter = IsCounterType(type);
        QString mapped = MapColumnType(type, size, scale);

        // Constraints: WITH COMPRESSION goes (all text is Unicode here); a key on an autonumber
        // column is already in its type.
        QString rest;
        bool hasCollate = false;
        bool hasNullRule = false;
        size_t r = k;
        std::vector<std::pair<size_t, size_t>> kept;
        size_t runStart = r;
        while (r < to) {
            if (W(r, "WITH") && (W(r + 1, "COMPRESSION") || W(r + 1, "COMP"))) {
                kept.emplace_back(runStart, r);
                r += 2;
                runStart = r;
            } else if (def.counter && W(r, "CONSTRAINT") && IsNameToken(r + 1) && W(r + 2, "PRIMARY")
                       && W(r + 3, "KEY")) {
                kept.emplace_back(runStart, r);
                r += 4;
                runStart = r;
            } else if (def.counter && W(r, "PRIMARY") && W(r + 1, "KEY")) {
                kept.emplace_back(runStart, r);
                r += 2;
                runStart = r;
            } else {
                if (W(r, "COLLATE"))
                    hasCollate = true;
                if (W(r, "NULL") || W(r, "DEFAULT"))
                    hasNullRule = true;
                ++r;
            }
        }
        kept.emplace_back(runStart, to);
        for (const auto &[a, b] : kept) {
            const QString part = General(a, b);
            if (!part.isEmpty())
                rest += u' ' + part;
        }
        if (hasCollate)
            mapped.remove(QStringLiteral(" COLLATE NOCASE"));
        // A Yes/No column is never Null in the original format: rows that exist when the
        // column is added read false, as do rows inserted later without a value or with Null.
        if (addedToTable && mapped == u"BOOLEAN" && !hasNullRule)
            mapped += QStringLiteral(" NOT NULL ON CONFLICT REPLACE DEFAULT 0");
        def.text = T(from).text + u' ' + mapped + rest;
        return def;
    }

    QString CreateTable() const
    {
        size_t k = 2;
        if (W(k, "IF") && W(k + 1, "NOT") && W(k + 2, "EXISTS"))
            k += 3;
        if (!IsNameToken(k))
            Bad(QStringLiteral("Table name expected"));
        const size_t nameAt = k;
        if (!IsPlainName(NameOf(T(nameAt))))
            Bad(QStringLiteral("Not a valid table name: %1").arg(NameOf(T(nameAt))));
        const size_t open = k + 1;
        if (!IsOp(open, "("))
            Bad(QStringLiteral("Column list expected"));
        const size_t close = MatchingParen(open);
        if (close + 1 != m_sig.size())
            Bad(QStringLiteral("Unexpected text after the column list"));

        QStringList parts;
        QString counterName;
        std::vector<QString> pkConstraints;
        std::vector<int> pkItem;
        for (const auto &[a, b] : SplitItems(open + 1, close)) {
            if (a >= b)
                Bad(QStringLiteral("Empty column definition"));
            if (W(a, "CONSTRAINT") || W(a, "PRIMARY") || W(a, "UNIQUE") || W(a, "FOREIGN") || W(a, "CHECK")) {
                size_t p = a;
                if (W(p, "CONSTRAINT"))
                    p += 2;
                if (W(p, "PRIMARY") && W(p + 1, "KEY") && IsOp(p + 2, "(")) {
                    QStringList cols;
                    const size_t pc = MatchingParen(p + 2);
                    for (size_t c = p + 3; c < pc; ++c)
                        if (IsNameToken(c))
                            cols << NameOf(T(c));
                    pkConstraints.push_back(cols.join(u','));
                    pkItem.push_back(int(parts.size()));
                }
                parts << General(a, b);
                continue;
            }
            const ColumnDef def = ColumnDefinition(a, b);
            if (def.counter) {
                if (!counterName.isEmpty())
                    Bad(QStringLiteral("A table can have only one autonumber column"));
                counterName = def.name;
            }
            parts << def.text;
        }
        if (!counterName.isEmpty()) {
            for (size_t c = pkConstraints.size(); c-- > 0;) {
                if (pkConstraints[c].compare(counterName, Qt::CaseInsensitive) != 0)
                    Bad(QStringLiteral("The autonumber column %1 must be the table's key").arg(counterName));
                parts.removeAt(pkItem[c]);
            }
        }
        QString head = General(0, nameAt + 1);
        return head + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
    }

    QString CreateIndex() const
    {
        // WITH PRIMARY / DISALLOW NULL / IGNORE NULL: the first makes the index unique.
        size_t end = m_sig.size();
        bool primary = false;
        for (size_t k = 0; k < m_sig.size(); ++k) {
            if (W(k, "WITH")) {
                end = k;
                for (size_t r = k + 1; r < m_sig.size(); ++r)
                    if (W(r, "PRIMARY"))
                        primary = true;
                break;
            }
        }
        QString sql = General(0, end);
        if (primary && !W(1, "UNIQUE"))
            sql.replace(0, 6, QStringLiteral("CREATE UNIQUE"));
        return sql;
    }

    QString DropIndex() const
    {
        // DROP INDEX i ON t: SQLite index names are per database.
        for (size_t k = 2; k < m_sig.size(); ++k)
            if (W(k, "ON"))
                return General(0, k);
        return General(0, m_sig.size());
    }

    Statement AlterTable() const
    {
        Statement st;
        if (!IsNameToken(2))
            Bad(QStringLiteral("Table name expected"));
        st.table = NameOf(T(2));
        if (!IsPlainName(st.table))
            Bad(QStringLiteral("Not a valid table name: %1").arg(st.table));
        const QString tableTok = T(2).text;
        size_t k = 3;
        const size_t n = m_sig.size();
        for (size_t c = k; c < n; ++c)
            if (IsOp(c, ",") && !InParens(k, c))
                Bad(QStringLiteral("ALTER TABLE changes one column at a time"));
        if (W(k, "ADD")) {
            ++k;
            size_t p = k;
            if (W(p, "CONSTRAINT") && IsNameToken(p + 1))
                p += 2;
            if (W(p, "PRIMARY") && W(p + 1, "KEY")) {
                if (!IsOp(p + 2, "("))
                    Bad(QStringLiteral("Key columns expected"));
                const size_t close = MatchingParen(p + 2);
                for (size_t c = p + 3; c < close; ++c) {
                    if (IsNameToken(c))
                        st.keyColumns << NameOf(T(c));
                    else if (!IsOp(c, ","))
                        Bad(QStringLiteral("Key columns expected"));
                }
                if (st.keyColumns.isEmpty())
                    Bad(QStringLiteral("Key columns expected"));
                st.action = Action::AddPrimaryKey;
                return st;
            }
            if (W(p, "UNIQUE") || W(p, "FOREIGN") || W(p, "CHECK"))
                Bad(QStringLiteral("ALTER TABLE ... ADD CONSTRAINT is not supported except for PRIMARY KEY"));
            if (W(k, "COLUMN"))
                ++k;
            const ColumnDef def = ColumnDefinition(k, n, true);
            if (def.counter) {
                st.action = Action::AddCounter;
                st.column = def.name;
                return st;
            }
            st.sql = QStringLiteral("ALTER TABLE ") + tableTok + QStringLiteral(" ADD COLUMN ") + def.text;
            return st;
        }
        if (W(k, "ALTER")) {
            ++k;
            if (W(k, "COLUMN"))
                ++k;
            if (!IsNameToken(k))
                Bad(QStringLiteral("Column name expected"));
            st.column = NameOf(T(k));
            const size_t t = k + 1;
            const bool text = t < n && T(t).kind == Token::Word
                && QStringList({"TEXT", "CHAR", "VARCHAR", "NVARCHAR", "NCHAR", "CHARACTER", "STRING", "ALPHANUMERIC"})
                       .contains(T(t).text, Qt::CaseInsensitive);
            if (!text || t + 4 != n || !IsOp(t + 1, "(") || T(t + 2).kind != Token::Number || !IsOp(t + 3, ")"))
                Bad(QStringLiteral("ALTER COLUMN can only widen a text column, as in ALTER COLUMN c TEXT(255)"));
            st.size = T(t + 2).text.toInt();
            if (st.size <= 0)
                Bad(QStringLiteral("Invalid text length"));
            st.action = Action::WidenText;
            return st;
        }
        if (W(k, "DROP")) {
            ++k;
            if (W(k, "CONSTRAINT"))
                Bad(QStringLiteral("ALTER TABLE ... DROP CONSTRAINT is not supported"));
            if (W(k, "COLUMN"))
                ++k;
            if (!IsNameToken(k) || k + 1 != n)
                Bad(QStringLiteral("Column name expected"));
            st.sql = QStringLiteral("ALTER TABLE ") + tableTok + QStringLiteral(" DROP COLUMN ") + T(k).text;
            return st;
        }
        st.sql = General(0, n); // RENAME and SQLite's own forms
        return st;
    }

    bool InParens(size_t from, size_t at) const
    {
        int depth = 0;
        for (size_t k = from; k < at; ++k) {
            if (IsOp(k, "("))
                ++depth;
            else if (IsOp(k, ")"))
                --depth;
        }
        return depth > 0;
    }

    QStringView m_sql;
    std::vector<Token> m_toks;
    std::vector<int> m_sig;
};

} // namespace

Statement Translate(QStringView jetSql)
{
    return Translator(jetSql).Run();
}

QStringList ParameterNames(QStringView jetSql)
{
    QStringList names;
    for (const Token &t : Tokenize(jetSql)) {
        if (t.kind != Token::Param || !t.text.startsWith(u':'))
            continue;
        const QString name = t.text.mid(1);
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

SelectShape AnalyzeSelect(QStringView sql)
{
    SelectShape shape;
    const std::vector<Token> toks = Tokenize(sql);
    std::vector<const Token *> sig;
    for (const Token &t : toks)
        if (t.Significant())
            sig.push_back(&t);
    auto w = [&](size_t k, const char *word) { return k < sig.size() && sig[k]->Is(word); };
    auto op = [&](size_t k, const char *o) {
        return k < sig.size() && sig[k]->kind == Token::Op && sig[k]->text == QLatin1String(o);
    };
    if (!w(0, "SELECT"))
        return shape;
    size_t k = 1;
    if (w(k, "DISTINCT"))
        return shape;
    if (w(k, "ALL"))
        ++k;
    if (k >= sig.size())
        return shape;
    shape.listBegin = sig[k]->pos;

    static const char *const aggregates[] = {"COUNT", "SUM", "AVG", "MIN", "MAX", "TOTAL",
                                             "GROUP_CONCAT", "FIRST", "LAST", "STRING_AGG"};
    int depth = 0;
    for (; k < sig.size(); ++k) {
        if (op(k, "("))
            ++depth;
        else if (op(k, ")"))
            --depth;
        else if (depth == 0 && w(k, "FROM"))
            break;
        else if (sig[k]->kind == Token::Word && op(k + 1, "(")) {
            for (const char *a : aggregates)
                if (sig[k]->Is(a))
                    return shape;
        } else if (w(k, "SELECT") || w(k, "OVER")) {
            return shape;
        }
    }
    if (k >= sig.size())
        return shape;
    shape.fromBegin = sig[k]->pos;
    shape.listEnd = sig[k]->pos;
    ++k;
    if (k >= sig.size())
        return shape;
    const Token &table = *sig[k];
    if (table.kind != Token::Word && table.kind != Token::Name && table.kind != Token::JetString)
        return shape;
    if (op(k + 1, "."))
        return shape;
    shape.table = NameOf(table);
    shape.tableToken = table.text;
    ++k;
    static const char *const clauseWords[] = {"WHERE", "ORDER", "GROUP", "LIMIT", "HAVING", "UNION", "EXCEPT",
                                              "INTERSECT", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS",
                                              "NATURAL", "ON", "USING", "WINDOW", "INDEXED", "NOT", "OUTER"};
    if (w(k, "AS")) {
        ++k;
        if (k >= sig.size())
            return shape;
        shape.alias = NameOf(*sig[k]);
        ++k;
    } else if (k < sig.size() && (sig[k]->kind == Token::Word || sig[k]->kind == Token::Name)) {
        bool clause = false;
        for (const char *c : clauseWords)
            if (sig[k]->Is(c))
                clause = true;
        if (!clause) {
            shape.alias = NameOf(*sig[k]);
            ++k;
        }
    }
    // Up to the first clause: another table (a comma or a join) makes it more than one.
    static const char *const clauses[] = {"WHERE", "ORDER", "LIMIT", "GROUP", "HAVING", "UNION",
                                          "EXCEPT", "INTERSECT", "WINDOW"};
    auto isClause = [&](size_t at) {
        for (const char *c : clauses)
            if (sig[at]->Is(c))
                return true;
        return false;
    };
    if (k < sig.size() && !isClause(k))
        return shape; // a join, a second table or a table hint
    static const char *const notSingle[] = {"GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT", "WINDOW"};
    depth = 0;
    for (; k < sig.size(); ++k) {
        if (op(k, "("))
            ++depth;
        else if (op(k, ")"))
            --depth;
        else if (depth == 0)
            for (const char *c : notSingle)
                if (sig[k]->Is(c))
                    return shape;
    }
    shape.singleTable = true;
    return shape;
}

} // namespace jetsql

QString QuoteName(QStringView name)
{
    if (!jetsql::IsPlainName(name))
        throw DatabaseError(QStringLiteral("Not a valid table or column name: \"%1\"").arg(name.toString()));
    return u'[' + name.toString() + u']';
}

} // namespace qv
