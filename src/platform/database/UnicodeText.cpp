#include "platform/database/UnicodeText.h"

#include "platform/database/JetSql.h"
#include "platform/database/NoCase.h"

#include <QChar>
#include <vector>

namespace qv::detail {

using jetsql::Token;

bool HasNonAscii(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return true;
    return false;
}

namespace {

QString CodePointText(char32_t cp)
{
    return QString::fromUcs4(&cp, 1);
}

QString SqlLiteral(const QString &text)
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

QString LiteralValue(const QString &token)
{
    QString t = token.mid(1, token.size() - 2);
    t.replace(QStringLiteral("''"), QStringLiteral("'"));
    return t;
}

bool IsColumnToken(const Token &t)
{
    return (t.kind == Token::Word || t.kind == Token::Name || t.kind == Token::JetString) && !t.Is("NULL")
        && !t.Is("TRUE") && !t.Is("FALSE") && !t.Is("NOT") && !t.Is("AND") && !t.Is("OR") && !t.Is("WHERE")
        && !t.Is("ON") && !t.Is("SELECT");
}

// Tokens after which a comparison starts an operand of AND/OR/NOT or a list item, so that
// bracketing it changes nothing around it.
bool OpensCondition(const Token *t)
{
    if (!t)
        return false;
    for (const char *w : {"WHERE", "AND", "OR", "NOT", "ON", "HAVING", "WHEN", "THEN", "ELSE", "(", ","})
        if (t->Is(w))
            return true;
    return false;
}

bool ClosesCondition(const Token *t)
{
    if (!t)
        return true;
    for (const char *w : {"AND", "OR", ")", ",", "THEN", "ELSE", "END", "ORDER", "GROUP", "LIMIT", "HAVING", ";",
                          "UNION", "EXCEPT", "INTERSECT"})
        if (t->Is(w))
            return true;
    return false;
}

bool IsComparison(const Token &t)
{
    for (const char *op : {"=", "==", "<>", "!=", "<", ">", "<=", ">="})
        if (t.kind == Token::Op && t.text == QLatin1String(op))
            return true;
    return false;
}

} // namespace

std::vector<TextRange> FoldedRanges(QStringView value)
{
    // value = ascii1 + x + ascii2 + rest, x the first non-ASCII character. Every case form
    // of value starts with a case form of ascii1, one of x's forms and a case form of
    // ascii2, and NOCASE orders the ASCII case forms as equal.
    QString head, tail;
    qsizetype i = 0;
    while (i < value.size() && value[i].unicode() < 0x80)
        head += value[i++].toLower();
    char32_t x = i < value.size() ? value[i].unicode() : 0;
    qsizetype after = i + 1;
    if (i + 1 < value.size() && QChar::isHighSurrogate(value[i].unicode()) && QChar::isLowSurrogate(value[i + 1].unicode())) {
        x = QChar::surrogateToUcs4(value[i].unicode(), value[i + 1].unicode());
        after = i + 2;
    }
    qsizetype j = after;
    while (j < value.size() && value[j].unicode() < 0x80)
        tail += value[j++].toLower();
    const bool wholeValue = j >= value.size();
    std::vector<TextRange> out;
    for (char32_t form : FoldForms(x)) {
        TextRange r;
        r.lo = head + CodePointText(form) + tail;
        if (wholeValue) {
            r.hi = r.lo + QChar(1); // that text alone (in any case)
        } else if (!tail.isEmpty()) {
            r.hi = r.lo;
            r.hi.back() = QChar(r.hi.back().unicode() + 1); // starts with lo
        } else {
            char32_t next = form + 1;
            if (next >= 0xD800 && next <= 0xDFFF)
                next = 0xE000;
            r.hi = head + CodePointText(next);
        }
        out.push_back(std::move(r));
    }
    return out;
}

QString UnicodeComparisons(const QString &sql, const ParameterList &params, ParameterList &bound)
{
    if (!HasNonAscii(sql)) {
        bool any = false;
        for (int i = 0; i < params.Count() && !any; ++i)
            any = params[i].Value().typeId() == QMetaType::QString && HasNonAscii(params[i].Value().toString());
        if (!any)
            return sql;
    }
    std::vector<Token> toks;
    try {
        toks = jetsql::Tokenize(sql);
    } catch (...) {
        return sql; // SQLite reports what is wrong with it
    }
    std::vector<int> sig;
    for (int i = 0; i < int(toks.size()); ++i)
        if (toks[size_t(i)].Significant())
            sig.push_back(i);
    auto at = [&](qsizetype k) -> const Token * {
        return k >= 0 && k < qsizetype(sig.size()) ? &toks[size_t(sig[size_t(k)])] : nullptr;
    };

    struct Edit {
        qsizetype begin, end; // offsets in sql
        QString text;
    };
    std::vector<Edit> edits;
    int extra = 0;
    bound = params;
    bool inSet = false; // "SET a = :A, b = :B" assigns, it does not compare
    for (qsizetype k = 0; k < qsizetype(sig.size()); ++k) {
        const Token *op = at(k);
        if (op->Is("SET"))
            inSet = true;
        else if (op->Is("WHERE") || op->Is("FROM") || op->Is("SELECT"))
            inSet = false;
        if (inSet || !IsComparison(*op))
            continue;
        // column [. column] op value
        qsizetype colFrom = k - 1;
        if (!at(colFrom) || !IsColumnToken(*at(colFrom)))
            continue;
        if (at(colFrom - 1) && at(colFrom - 1)->text == u"." && at(colFrom - 2) && IsColumnToken(*at(colFrom - 2)))
            colFrom -= 2;
        const Token *value = at(k + 1);
        if (!value || (value->kind != Token::Param && value->kind != Token::String))
            continue;
        if (!OpensCondition(at(colFrom - 1)) || !ClosesCondition(at(k + 2)))
            continue;
        QString text;
        if (value->kind == Token::String) {
            text = LiteralValue(value->text);
        } else {
            const Parameter *p = value->text.startsWith(u':') ? params.FindParam(value->text.mid(1)) : nullptr;
            if (!p || p->Value().typeId() != QMetaType::QString)
                continue;
            text = p->Value().toString();
        }
        if (!HasNonAscii(text))
            continue;
        const Token &first = toks[size_t(sig[size_t(colFrom)])];
        const qsizetype begin = first.pos;
        const qsizetype end = value->pos + value->text.size();
        const QString column = sql.mid(begin, op->pos - begin).trimmed();
        const QString operand = value->text;
        QString replacement;
        if (op->text == u"=" || op->text == u"==") {
            QStringList ranges;
            for (const TextRange &r : FoldedRanges(text)) {
                QString loText, hiText;
                if (value->kind == Token::String) {
                    loText = SqlLiteral(r.lo);
                    hiText = SqlLiteral(r.hi);
                } else {
                    ++extra;
                    loText = QStringLiteral(":qv_lo%1").arg(extra);
                    hiText = QStringLiteral(":qv_hi%1").arg(extra);
                    bound.SetValue(loText.mid(1), r.lo);
                    bound.SetValue(hiText.mid(1), r.hi);
                }
                ranges << QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(column, loText, hiText);
            }
            replacement = QStringLiteral("((%1) AND %2 = %3 COLLATE UNOCASE)")
                              .arg(ranges.join(QStringLiteral(" OR ")), column, operand);
        } else {
            replacement = QStringLiteral("%1 %2 %3 COLLATE UNOCASE").arg(column, op->text, operand);
        }
        edits.push_back({begin, end, replacement});
        k += 1;
    }
    if (edits.empty())
        return sql;
    QString out;
    qsizetype from = 0;
    for (const Edit &e : edits) {
        out += QStringView(sql).mid(from, e.begin - from);
        out += e.text;
        from = e.end;
    }
    out += QStringView(sql).mid(from);
    return out;
}

QString PlainOrderBy(const QString &sql)
{
    std::vector<Token> toks;
    try {
        toks = jetsql::Tokenize(sql);
    } catch (...) {
        // SQLite itself reports what is wrong with the statement; there is no order to re-apply.
        return {};
    }
    std::vector<const Token *> sig;
    for (const Token &t : toks)
        if (t.Significant())
            sig.push_back(&t);
    int depth = 0;
    qsizetype orderAt = -1;
    for (qsizetype k = 0; k < qsizetype(sig.size()); ++k) {
        const Token &t = *sig[size_t(k)];
        if (t.Is("("))
            ++depth;
        else if (t.Is(")"))
            --depth;
        else if (depth == 0 && t.Is("ORDER") && k + 1 < qsizetype(sig.size()) && sig[size_t(k + 1)]->Is("BY"))
            orderAt = k + 2;
        else if (depth == 0 && (t.Is("UNION") || t.Is("EXCEPT") || t.Is("INTERSECT")))
            return {};
    }
    if (orderAt < 0)
        return {};
    QStringList terms;
    QString term;
    bool expectName = true;
    for (qsizetype k = orderAt; k < qsizetype(sig.size()); ++k) {
        const Token &t = *sig[size_t(k)];
        if (t.Is("LIMIT") || t.Is(";"))
            break;
        if (expectName) {
            if (!IsColumnToken(t))
                return {};
            term = t.kind == Token::Word ? t.text : t.text.mid(1, t.text.size() - 2);
            // A qualified name: the column part names the field.
            if (k + 2 < qsizetype(sig.size()) && sig[size_t(k + 1)]->text == u"." && IsColumnToken(*sig[size_t(k + 2)])) {
                const Token &c = *sig[size_t(k + 2)];
                term = c.kind == Token::Word ? c.text : c.text.mid(1, c.text.size() - 2);
                k += 2;
            }
            expectName = false;
        } else if (t.Is("ASC") || t.Is("DESC")) {
            term += u' ' + t.text.toUpper();
        } else if (t.Is(",")) {
            terms << term;
            expectName = true;
        } else {
            return {}; // COLLATE, NULLS FIRST, an expression: SQLite's order stands
        }
    }
    if (expectName)
        return {};
    terms << term;
    return terms.join(QStringLiteral(", "));
}

} // namespace qv::detail
