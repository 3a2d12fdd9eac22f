// Emits window functions: the ranking and offset functions, the aggregates with an OVER clause of
// PARTITION BY, ORDER BY and a ROWS/RANGE frame, and the percentiles of a partition, as SQLite window
// functions with T-SQL meaning.
// One Emitter per statement; not shared between threads.
#include <fmt/format.h>

#include "platform/tsql/emitter.h"
#include "platform/tsql/errors.h"
#include "platform/tsql/runtime_names.h"
#include "platform/tsql/types.h"

namespace qv::tsql {
namespace {

struct WindowSpec {
    std::string_view name;     // T-SQL, upper case
    std::string_view runtime;  // SQLite
    int min_args;
    int max_args;
    bool float_result;  // PERCENT_RANK, CUME_DIST; bigint for the other rankings, the argument's type otherwise
    bool ranking;
};

constexpr WindowSpec kWindowFunctions[] = {
    {"ROW_NUMBER", "row_number", 0, 0, false, true},
    {"RANK", "rank", 0, 0, false, true},
    {"DENSE_RANK", "dense_rank", 0, 0, false, true},
    {"NTILE", "ntile", 1, 1, false, true},
    {"PERCENT_RANK", "percent_rank", 0, 0, true, true},
    {"CUME_DIST", "cume_dist", 0, 0, true, true},
    {"LAG", "lag", 1, 3, false, false},
    {"LEAD", "lead", 1, 3, false, false},
    {"FIRST_VALUE", "first_value", 1, 1, false, false},
    {"LAST_VALUE", "last_value", 1, 1, false, false},
};

}  // namespace

std::string Emitter::EmitOverClause(const CallClauses& clauses, const Scope* scope) {
    std::string sql = " OVER (";
    // A text term partitions and orders under the collation a COLLATE clause gives it, else the engine's.
    auto term = [&](const Expr& e) {
        Emitted v = CollatedValue(e, scope);
        return ClassOf(v.type) == TypeClass::Text
                   ? Cat(v.sql, " COLLATE ", OrderedCollation(v.collation.ignores_accents))
                   : v.sql;
    };
    if (!clauses.partition_by.empty()) {
        sql += "PARTITION BY ";
        for (std::size_t i = 0; i < clauses.partition_by.size(); ++i) {
            if (i) sql += ", ";
            sql += term(*clauses.partition_by[i]);
        }
    }
    if (!clauses.order_by.empty()) {
        sql += clauses.partition_by.empty() ? "ORDER BY " : " ORDER BY ";
        for (std::size_t i = 0; i < clauses.order_by.size(); ++i) {
            const OrderItem& item = clauses.order_by[i];
            if (item.expr->kind == ExprKind::Integer || item.expr->kind == ExprKind::Number ||
                item.expr->kind == ExprKind::String)
                Refuse(
                    "Windowed functions, aggregates and NEXT VALUE FOR functions do not support constants as "
                    "ORDER BY clause expressions.");
            if (i) sql += ", ";
            sql += term(*item.expr);
            if (item.descending) sql += " DESC";
        }
    }
    if (!clauses.frame.empty()) {
        if (clauses.order_by.empty()) Refuse("A ROWS or RANGE window frame requires ORDER BY in the OVER clause.");
        // RANGE takes only UNBOUNDED and CURRENT ROW bounds.
        if (clauses.frame.starts_with("RANGE") && clauses.frame.find_first_of("0123456789") != std::string::npos)
            Refuse("RANGE is only supported with UNBOUNDED and CURRENT ROW window frame delimiters.");
        sql += Cat(" ", clauses.frame);
    }
    sql += ")";
    return sql;
}

void RefuseNestedWindow(const Expr& e) {
    if (HasWindowFunction(e))
        Refuse("Windowed functions cannot be used in the context of another windowed function or aggregate.");
}

Emitted Emitter::EmitWindowFunction(const Expr& e, const Scope* scope) {
    const CallClauses& clauses = *e.clauses;
    for (const ExprPtr& arg : e.args) RefuseNestedWindow(*arg);
    for (const ExprPtr& part : clauses.partition_by) RefuseNestedWindow(*part);
    for (const OrderItem& item : clauses.order_by) RefuseNestedWindow(*item.expr);
    if (!clauses.within_group.empty()) RefuseUnsupported(Cat(e.text, " WITHIN GROUP"));
    if (e.distinct) Refuse("Use of DISTINCT is not allowed with the OVER clause.");
    const std::string& name = e.text;
    if (name == "APPROX_COUNT_DISTINCT")
        Refuse(
            "The function 'APPROX_COUNT_DISTINCT' is not a valid windowing function, and cannot be used with the "
            "OVER clause.");
    if (IsAggregateName(name)) {
        Emitted aggregate = EmitAggregate(e, scope, name);
        return {Cat(aggregate.sql, EmitOverClause(clauses, scope)), aggregate.type, aggregate.collation};
    }
    const WindowSpec* spec = nullptr;
    for (const WindowSpec& w : kWindowFunctions)
        if (w.name == name) spec = &w;
    if (!spec) {
        Refuse(fmt::format("'{}' is not a valid windowing function, and cannot be used with the OVER clause.", name));
    }
    if (clauses.order_by.empty())
        Refuse(fmt::format("The function '{}' must have an OVER clause with ORDER BY.", name));
    if (spec->ranking && !clauses.frame.empty())
        Refuse(fmt::format("The function '{}' may not have a window frame.", name));
    const int count = int(e.args.size());
    if (count < spec->min_args || count > spec->max_args)
        Refuse(fmt::format("The {} function requires {} argument(s).", name, spec->min_args));
    std::string sql = Cat(spec->runtime, "(");
    SqlType type{spec->float_result ? TypeKind::Float : TypeKind::BigInt};
    for (int i = 0; i < count; ++i) {
        Emitted arg = Value(*e.args[i], scope);
        if (i == 0 && !spec->ranking) type = arg.type;
        if (i == 1 && !spec->ranking) {
            if (auto offset = KnownNumber(*e.args[i]); offset && *offset < 0)
                Refuse("Offset parameter for Lag and Lead functions cannot be a negative value.");
        }
        if (i == 2) arg.sql = ConvertTo(arg, type);  // LAG/LEAD's default takes the value's type
        if (i) sql += ", ";
        sql += arg.sql;
    }
    sql += ")";
    return {Cat(sql, EmitOverClause(clauses, scope)), type};
}

Emitted Emitter::EmitPercentile(const Expr& e, const Scope* scope) {
    const std::string& name = e.text;
    if (!e.clauses || e.clauses->within_group.empty())
        Refuse(fmt::format("The function '{}' must have a WITHIN GROUP clause.", name));
    const CallClauses& clauses = *e.clauses;
    if (!clauses.over) Refuse(fmt::format("The function '{}' must have an OVER clause.", name));
    if (e.distinct || e.star) Refuse(fmt::format("Incorrect syntax near '{}'.", e.star ? "*" : "DISTINCT"));
    if (e.args.size() != 1) Refuse(fmt::format("The {} function requires 1 argument(s).", name));
    if (clauses.within_group.size() != 1) Refuse("Incorrect syntax near ','.");
    // The partition alone is the window: the percentile reads all of its rows.
    if (!clauses.order_by.empty()) Refuse(fmt::format("The function '{}' may not have ORDER BY in OVER clause.", name));
    const std::optional<double> percentile = KnownNumber(*e.args[0]);
    if (!percentile) RefuseUnsupported(fmt::format("{} with a percentile not written as a number", name));
    if (*percentile < 0 || *percentile > 1)
        Refuse(fmt::format("The percentile of {} must be between 0.0 and 1.0.", name));
    const OrderItem& key = clauses.within_group.front();
    const Emitted value = CollatedValue(*key.expr, scope);
    const bool continuous = name == "PERCENTILE_CONT";
    // PERCENTILE_CONT interpolates between numbers and gives a float; PERCENTILE_DISC gives one of the
    // values, of their own type, ordered as ORDER BY orders them.
    if (continuous && ClassOf(value.type) != TypeClass::Number)
        Refuse(fmt::format("Operand data type {} is invalid for {} operator.", BaseTypeText(value.type), name));
    const int ignores_accents = ClassOf(value.type) == TypeClass::Text && value.collation.ignores_accents ? 2 : 0;
    const std::string order = std::to_string((key.descending ? 1 : 0) + ignores_accents);
    const std::string sql = Call(continuous ? names::kPercentileCont : names::kPercentileDisc,
                                 {fmt::format("{:.17g}", *percentile), value.sql, order});
    return {Cat(sql, EmitOverClause(clauses, scope)), continuous ? SqlType{TypeKind::Float} : value.type,
            continuous ? ExplicitCollation{} : value.collation};
}

}  // namespace qv::tsql
