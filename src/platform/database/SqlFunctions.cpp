#include "platform/database/SqlFunctions.h"

#include "platform/database/NoCase.h"

#include <QList>
#include <QString>
#include <sqlite3.h>

namespace qv::detail {

namespace {

int NoCaseCollation(void *, int na, const void *a, int nb, const void *b)
{
    return CompareNoCaseUtf8(static_cast<const char *>(a), na, static_cast<const char *>(b), nb);
}

QString ValueText(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void ResultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// like(pattern, text[, escape]): "text LIKE pattern [ESCAPE e]".
void LikeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    char32_t escape = 0;
    if (argc == 3) {
        const QString e = ValueText(argv[2]);
        const QList<uint> ucs = e.toUcs4();
        if (ucs.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = ucs.front();
    }
    sqlite3_result_int(ctx, LikeMatch(ValueText(argv[0]), ValueText(argv[1]), escape) ? 1 : 0);
}

void LowerFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    ResultText(ctx, ValueText(argv[0]).toLower());
}

void UpperFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    ResultText(ctx, ValueText(argv[0]).toUpper());
}

struct PickState {
    sqlite3_value *value;
    bool seen;
};

// First(x): the value of the first row of the group, NULL included; Last(x) the last.
template <bool keepFirst>
void PickStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *st = static_cast<PickState *>(sqlite3_aggregate_context(ctx, sizeof(PickState)));
    if (!st)
        return sqlite3_result_error_nomem(ctx);
    if (keepFirst && st->seen)
        return;
    sqlite3_value *dup = sqlite3_value_dup(argv[0]);
    if (!dup)
        return sqlite3_result_error_nomem(ctx);
    sqlite3_value_free(st->value);
    st->value = dup;
    st->seen = true;
}

void PickFinal(sqlite3_context *ctx)
{
    auto *st = static_cast<PickState *>(sqlite3_aggregate_context(ctx, 0));
    if (!st || !st->value)
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, st->value);
    sqlite3_value_free(st->value);
    st->value = nullptr;
}

} // namespace

int RegisterSqlFunctions(sqlite3 *db)
{
    // The schema and its indexes keep SQLite's own NOCASE, so that other tools agree with
    // the file; statements that compare non-ASCII text name this one (UnicodeText.h).
    int rc = sqlite3_create_collation_v2(db, "UNOCASE", SQLITE_UTF8, nullptr, NoCaseCollation, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 2, flags, nullptr, LikeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, flags, nullptr, LikeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, LowerFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, UpperFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "lcase", 1, flags, nullptr, LowerFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "ucase", 1, flags, nullptr, UpperFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "first", 1, SQLITE_UTF8, nullptr, nullptr, PickStep<true>, PickFinal, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "last", 1, SQLITE_UTF8, nullptr, nullptr, PickStep<false>, PickFinal, nullptr);
    return rc;
}

} // namespace qv::detail
