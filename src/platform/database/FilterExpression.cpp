#include "platform/database/FilterExpression.h"

#include "platform/database/Cell.h"
#include "platform/database/DatabaseError.h"
#include "platform/database/Field.h"
#include "platform/database/JetSql.h"
#include "platform/database/NoCase.h"

#include <QDateTime>
#include <vector>

namespace qv::detail {

namespace {

struct Literal {
    enum Kind { Null, Number, Text, Bool, Date } kind = Null;
    double number = 0;
    QString text;
    QDateTime date;
};

} // namespace

struct FilterNode {
    enum Kind { And, Or, Not, Compare, Like, IsNull } kind;
    std::unique_ptr<FilterNode> a, b;
    QString op;           // Compare: = <> < > <= >=
    bool negate = false;  // NOT LIKE, IS NOT NULL
    Field *field = nullptr;
    Field *otherField = nullptr; // field op field
    Literal literal;
};

namespace {

using jetsql::Token;

class Parser {
public:
    Parser(const QString &text, const std::function<Field *(const QString &)> &resolve)
        : m_text(text), m_resolve(resolve)
    {
        for (const Token &t : jetsql::Tokenize(text))
            if (t.Significant())
                m_toks.push_back(t);
    }

    std::unique_ptr<FilterNode> Parse()
    {
        auto node = Or();
        if (m_at < m_toks.size())
            Fail(QStringLiteral("unexpected \"%1\"").arg(m_toks[m_at].text));
        return node;
    }

private:
    [[noreturn]] void Fail(const QString &what) const
    {
        throw DatabaseError(QStringLiteral("Invalid filter \"%1\": %2").arg(m_text, what));
    }
    bool AtWord(const char *w) const { return m_at < m_toks.size() && m_toks[m_at].Is(w); }
    bool AtOp(const char *o) const
    {
        return m_at < m_toks.size() && m_toks[m_at].kind == Token::Op && m_toks[m_at].text == QLatin1String(o);
    }

    std::unique_ptr<FilterNode> Or()
    {
        auto left = And();
        while (AtWord("OR")) {
            ++m_at;
            auto n = std::make_unique<FilterNode>();
            n->kind = FilterNode::Or;
            n->a = std::move(left);
            n->b = And();
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<FilterNode> And()
    {
        auto left = Unary();
        while (AtWord("AND")) {
            ++m_at;
            auto n = std::make_unique<FilterNode>();
            n->kind = FilterNode::And;
            n->a = std::move(left);
            n->b = Unary();
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<FilterNode> Unary()
    {
        if (AtWord("NOT")) {
            ++m_at;
            auto n = std::make_unique<FilterNode>();
            n->kind = FilterNode::Not;
            n->a = Unary();
            return n;
        }
        if (AtOp("(")) {
            ++m_at;
            auto n = Or();
            if (!AtOp(")"))
                Fail(QStringLiteral("\")\" expected"));
            ++m_at;
            return n;
        }
        return Comparison();
    }

    bool AtFieldName() const
    {
        if (m_at >= m_toks.size())
            return false;
        const Token &t = m_toks[m_at];
        if (t.kind == Token::Name)
            return true;
        return t.kind == Token::Word && !t.Is("TRUE") && !t.Is("FALSE") && !t.Is("NULL") && !t.Is("YES") && !t.Is("NO");
    }

    Field *FieldHere()
    {
        const QString name = jetsql::NameOf(m_toks[m_at++]);
        Field *f = m_resolve(name);
        if (!f)
            Fail(QStringLiteral("there is no field %1").arg(name));
        return f;
    }

    Literal LiteralHere()
    {
        if (m_at >= m_toks.size())
            Fail(QStringLiteral("value expected"));
        const Token &t = m_toks[m_at++];
        Literal l;
        auto inner = [&](QChar q) {
            return t.text.mid(1, t.text.size() - 2).replace(QString(2, q), QString(q));
        };
        switch (t.kind) {
        case Token::Number: {
            bool ok = false;
            l.number = t.text.toDouble(&ok);
            if (!ok)
                Fail(QStringLiteral("bad number %1").arg(t.text));
            l.kind = Literal::Number;
            break;
        }
        case Token::String:
            l.kind = Literal::Text;
            l.text = inner(u'\'');
            break;
        case Token::JetString:
            l.kind = Literal::Text;
            l.text = inner(u'"');
            break;
        case Token::Date: {
            bool ok = false;
            // Reuse the SQL translator's date reading.
            const jetsql::Statement st = jetsql::Translate(QStringLiteral("SELECT ") + t.text);
            const QString iso = st.sql.mid(8, st.sql.size() - 9);
            l.date = DateTimeFromText(iso, &ok);
            if (!ok)
                Fail(QStringLiteral("bad date %1").arg(t.text));
            l.kind = Literal::Date;
            break;
        }
        case Token::Word:
            if (t.Is("TRUE") || t.Is("YES")) {
                l.kind = Literal::Bool;
                l.number = 1;
            } else if (t.Is("FALSE") || t.Is("NO")) {
                l.kind = Literal::Bool;
                l.number = 0;
            } else if (t.Is("NULL")) {
                l.kind = Literal::Null;
            } else {
                Fail(QStringLiteral("value expected instead of %1").arg(t.text));
            }
            break;
        case Token::Op:
            if ((t.text == u"-" || t.text == u"+") && m_at < m_toks.size() && m_toks[m_at].kind == Token::Number) {
                Literal n = LiteralHere();
                if (t.text == u"-")
                    n.number = -n.number;
                return n;
            }
            [[fallthrough]];
        default:
            Fail(QStringLiteral("value expected instead of %1").arg(t.text));
        }
        return l;
    }

    static QString Mirror(const QString &op)
    {
        if (op == u"<")
            return QStringLiteral(">");
        if (op == u">")
            return QStringLiteral("<");
        if (op == u"<=")
            return QStringLiteral(">=");
        if (op == u">=")
            return QStringLiteral("<=");
        return op;
    }

    std::unique_ptr<FilterNode> Comparison()
    {
        auto n = std::make_unique<FilterNode>();
        bool fieldFirst = AtFieldName();
        Literal leftLit;
        if (fieldFirst)
            n->field = FieldHere();
        else
            leftLit = LiteralHere();

        if (AtWord("IS")) {
            ++m_at;
            n->kind = FilterNode::IsNull;
            if (AtWord("NOT")) {
                ++m_at;
                n->negate = true;
            }
            if (!AtWord("NULL") || !fieldFirst)
                Fail(QStringLiteral("IS [NOT] NULL expected after a field"));
            ++m_at;
            return n;
        }
        if (AtWord("NOT") || AtWord("LIKE")) {
            if (AtWord("NOT")) {
                ++m_at;
                n->negate = true;
                if (!AtWord("LIKE"))
                    Fail(QStringLiteral("LIKE expected"));
            }
            ++m_at;
            if (!fieldFirst)
                Fail(QStringLiteral("a field must come before LIKE"));
            n->kind = FilterNode::Like;
            n->literal = LiteralHere();
            if (n->literal.kind != Literal::Text)
                Fail(QStringLiteral("LIKE needs a text pattern"));
            return n;
        }
        static const char *const ops[] = {"=", "<>", "!=", "<", ">", "<=", ">=", "=="};
        bool isOp = false;
        for (const char *o : ops)
            if (AtOp(o))
                isOp = true;
        if (!isOp)
            Fail(QStringLiteral("comparison expected"));
        QString op = m_toks[m_at++].text;
        if (op == u"!=")
            op = QStringLiteral("<>");
        if (op == u"==")
            op = QStringLiteral("=");
        n->kind = FilterNode::Compare;
        if (fieldFirst) {
            n->op = op;
            if (AtFieldName())
                n->otherField = FieldHere();
            else
                n->literal = LiteralHere();
        } else {
            if (!AtFieldName())
                Fail(QStringLiteral("a comparison needs a field"));
            n->field = FieldHere();
            n->op = Mirror(op);
            n->literal = leftLit;
        }
        // "= NULL" and "<> NULL" as the original filters accept them.
        if (!n->otherField && n->literal.kind == Literal::Null) {
            if (n->op != u"=" && n->op != u"<>")
                Fail(QStringLiteral("NULL can only be compared with = or <>"));
            n->kind = FilterNode::IsNull;
            n->negate = n->op == u"<>";
        }
        return n;
    }

    QString m_text;
    const std::function<Field *(const QString &)> &m_resolve;
    std::vector<Token> m_toks;
    size_t m_at = 0;
};

bool Holds(int cmp, const QString &op)
{
    if (op == u"=")
        return cmp == 0;
    if (op == u"<>")
        return cmp != 0;
    if (op == u"<")
        return cmp < 0;
    if (op == u">")
        return cmp > 0;
    if (op == u"<=")
        return cmp <= 0;
    return cmp >= 0;
}

template <typename T>
int Cmp(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool IsNumericType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::AutoInc || t == FieldType::Float;
}

bool CompareField(const Field &f, const QString &op, const Literal &l)
{
    if (f.IsNull())
        return false;
    const FieldType t = f.DataType();
    if (t == FieldType::Boolean || l.kind == Literal::Bool) {
        bool want = l.number != 0;
        if (l.kind == Literal::Text) {
            const QString s = l.text.trimmed().toLower();
            want = s == u"true" || s == u"yes" || s == u"-1" || s == u"1";
        }
        return Holds(Cmp(int(f.AsBoolean()), int(want)), op);
    }
    if (t == FieldType::DateTime || l.kind == Literal::Date) {
        QDateTime want = l.date;
        if (l.kind == Literal::Text) {
            bool ok = false;
            want = DateTimeFromText(l.text, &ok);
            if (!ok)
                return false;
        } else if (l.kind == Literal::Number) {
            want = DateTimeFromJetDays(l.number);
        }
        const QDateTime have = f.AsDateTime();
        return have.isValid() && Holds(Cmp(have, want), op);
    }
    if (l.kind == Literal::Number && (IsNumericType(t) || t == FieldType::Unknown)) {
        bool ok = true;
        double have = 0;
        if (IsNumericType(t)) {
            have = f.AsFloat();
        } else {
            have = f.AsString().trimmed().toDouble(&ok);
        }
        if (ok)
            return Holds(Cmp(have, l.number), op);
    }
    if (IsNumericType(t)) {
        bool ok = false;
        const double want = l.text.trimmed().toDouble(&ok);
        return ok && Holds(Cmp(f.AsFloat(), want), op);
    }
    const QString want = l.kind == Literal::Number ? QString::number(l.number, 'g', 15) : l.text;
    const QString have = f.AsString();
    return Holds(f.NoCase() ? CompareNoCase(have, want) : CompareBinary(have, want), op);
}

bool CompareFields(const Field &a, const QString &op, const Field &b)
{
    if (a.IsNull() || b.IsNull())
        return false;
    if (IsNumericType(a.DataType()) && IsNumericType(b.DataType()))
        return Holds(Cmp(a.AsFloat(), b.AsFloat()), op);
    if (a.DataType() == FieldType::Boolean || b.DataType() == FieldType::Boolean)
        return Holds(Cmp(int(a.AsBoolean()), int(b.AsBoolean())), op);
    if (a.DataType() == FieldType::DateTime && b.DataType() == FieldType::DateTime)
        return Holds(Cmp(a.AsDateTime(), b.AsDateTime()), op);
    const bool nocase = a.NoCase() || b.NoCase();
    return Holds(nocase ? CompareNoCase(a.AsString(), b.AsString()) : CompareBinary(a.AsString(), b.AsString()), op);
}

bool Eval(const FilterNode &n)
{
    switch (n.kind) {
    case FilterNode::And:
        return Eval(*n.a) && Eval(*n.b);
    case FilterNode::Or:
        return Eval(*n.a) || Eval(*n.b);
    case FilterNode::Not:
        return !Eval(*n.a);
    case FilterNode::IsNull:
        return n.field->IsNull() != n.negate;
    case FilterNode::Like:
        if (n.field->IsNull())
            return false;
        return LikeMatch(n.literal.text, n.field->AsString()) != n.negate;
    case FilterNode::Compare:
        return n.otherField ? CompareFields(*n.field, n.op, *n.otherField) : CompareField(*n.field, n.op, n.literal);
    }
    return false;
}

} // namespace

FilterExpression::FilterExpression(const QString &text, const std::function<Field *(const QString &)> &resolve)
    : m_root(Parser(text, resolve).Parse())
{
}

FilterExpression::~FilterExpression() = default;

bool FilterExpression::Matches() const
{
    return Eval(*m_root);
}

} // namespace qv::detail
