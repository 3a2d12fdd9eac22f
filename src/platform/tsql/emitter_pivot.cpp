// PIVOT and UNPIVOT as plain SQLite queries over their source. PIVOT groups the rows by the source's other
// columns and aggregates, for each value of its IN list, the value column of the rows whose pivot column
// equals it. UNPIVOT reads each source row once for each column of its IN list (a cross join with their
// numbers) and keeps the rows whose value is not NULL.
// One Emitter per statement; not shared between threads.
#include <fmt/format.h>

#include "platform/tsql/emitter.h"
#include "platform/tsql/errors.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/runtime_names.h"
#include "platform/tsql/types.h"

namespace qv::tsql {
namespace {

struct SourceColumn {
    const Source* source;
    const TableColumn* column;
};

std::vector<SourceColumn> ColumnsOf(const Scope& scope) {
    std::vector<SourceColumn> out;
    for (const Source& source : scope.sources)
        for (const TableColumn& column : *source.columns) out.push_back({&source, &column});
    return out;
}

const SourceColumn& Named(const std::vector<SourceColumn>& columns, const std::string& name) {
    for (const SourceColumn& c : columns)
        if (SameName(c.column->name, name)) return c;
    Refuse(fmt::format("Invalid column name '{}'.", name));
}

ExprPtr Node(ExprKind kind, std::string text = {}) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->text = std::move(text);
    return e;
}

ExprPtr ColumnNode(const std::string& name) {
    ExprPtr e = Node(ExprKind::Column);
    e->parts.push_back(name);
    return e;
}

// aggregate(CASE WHEN pivot_column = N'value' THEN value_column END)
ExprPtr PivotCell(const Expr& aggregate, const std::string& pivot_column, const std::string& value_column,
                  const std::string& value) {
    ExprPtr test = Node(ExprKind::Compare, "=");
    test->args.push_back(ColumnNode(pivot_column));
    ExprPtr name = Node(ExprKind::String, value);
    name->national = true;
    test->args.push_back(std::move(name));
    ExprPtr when = Node(ExprKind::Case);
    when->args.push_back(std::move(test));
    when->args.push_back(ColumnNode(value_column));
    ExprPtr cell = Node(ExprKind::Function, aggregate.text);
    cell->distinct = aggregate.distinct;
    cell->args.push_back(std::move(when));
    return cell;
}

void AddColumn(std::vector<TableColumn>& columns, const std::string& name, const SqlType& type,
               const std::string& owner) {
    for (const TableColumn& c : columns)
        if (SameName(c.name, name))
            Refuse(fmt::format("The column '{}' was specified multiple times for '{}'.", name, owner));
    TableColumn c;
    c.name = name;
    c.type = type;
    columns.push_back(std::move(c));
}

}  // namespace

std::string Emitter::EmitPivot(const TableRef& ref, Scope& scope) {
    const PivotSpec& spec = *ref.pivot;
    Scope inner;
    inner.parent = scope.parent;
    const std::string from = EmitTableRef(*ref.left, inner);
    const std::vector<SourceColumn> all = ColumnsOf(inner);
    // The pivot groups and compares its columns under the engine's collation.
    for (const SourceColumn& c : all)
        if (const ExplicitCollation label = ColumnValue(*c.source, *c.column).collation; label.ignores_accents)
            RefuseCollation(label.name);
    auto columns = std::make_shared<std::vector<TableColumn>>();
    std::string select;
    auto item = [&](const std::string& sql, const std::string& name) {
        select += Cat(select.empty() ? "" : ", ", sql, " AS ", QuoteName(name));
    };
    std::string sql;
    if (!spec.unpivot) {
        const Expr& aggregate = *spec.aggregate;
        if (aggregate.star) Refuse("Incorrect syntax near '*'.");
        if (!IsAggregateName(aggregate.text) || aggregate.clauses || aggregate.args.size() != 1 ||
            aggregate.args[0]->kind != ExprKind::Column)
            RefuseUnsupported("PIVOT with an aggregate other than one built-in aggregate of one column");
        const std::string value_column = aggregate.args[0]->parts.back();
        const SourceColumn& pivoted = Named(all, spec.for_column);
        const SourceColumn& value = Named(all, value_column);
        // The grouping columns: every other column of the source.
        std::string group_by;
        for (const SourceColumn& c : all) {
            if (c.column == pivoted.column || c.column == value.column) continue;
            const std::string column = ColumnSql(*c.source, *c.column);
            item(column, c.column->name);
            AddColumn(*columns, c.column->name, c.column->type, ref.alias);
            group_by += Cat(group_by.empty() ? "" : ", ", column,
                            ClassOf(c.column->type) == TypeClass::Text ? Cat(" COLLATE ", names::kCollation) : "");
        }
        for (const std::string& name : spec.values) {
            const ExprPtr cell = PivotCell(aggregate, pivoted.column->name, value.column->name, name);
            const Emitted emitted = Value(*cell, &inner);
            item(emitted.sql, name);
            AddColumn(*columns, name, emitted.type, ref.alias);
        }
        sql = Cat("SELECT ", select, " FROM ", from, group_by.empty() ? "" : Cat(" GROUP BY ", group_by));
    } else {
        std::vector<const SourceColumn*> listed;
        for (const std::string& name : spec.values) listed.push_back(&Named(all, name));
        const SqlType value_type = listed.front()->column->type;
        for (const SourceColumn* c : listed)
            if (TypeText(c->column->type) != TypeText(value_type))
                Refuse(
                    fmt::format("The type of column \"{}\" conflicts with the type of other columns specified in "
                                "the UNPIVOT list.",
                                c->column->name));
        for (const SourceColumn& c : all) {
            bool is_listed = false;
            for (const SourceColumn* l : listed) is_listed = is_listed || l->column == c.column;
            if (is_listed) continue;
            item(ColumnSql(*c.source, *c.column), c.column->name);
            AddColumn(*columns, c.column->name, c.column->type, ref.alias);
        }
        const std::string number = "\"#unpivot\".\"#n\"";
        std::string numbers;
        std::string names_case = Cat("CASE ", number);
        std::string values_case = Cat("CASE ", number);
        for (std::size_t k = 0; k < listed.size(); ++k) {
            numbers += k ? Cat(" UNION ALL SELECT ", std::to_string(k)) : std::string("SELECT 0 AS \"#n\"");
            names_case += Cat(" WHEN ", std::to_string(k), " THEN ", QuoteText(spec.values[k]));
            values_case +=
                Cat(" WHEN ", std::to_string(k), " THEN ", ColumnSql(*listed[k]->source, *listed[k]->column));
        }
        names_case += " END";
        values_case += " END";
        item(names_case, spec.for_column);
        AddColumn(*columns, spec.for_column, SqlType{TypeKind::NVarChar, 128}, ref.alias);
        item(values_case, spec.value_column);
        AddColumn(*columns, spec.value_column, value_type, ref.alias);
        sql = Cat("SELECT ", select, " FROM ", from, " CROSS JOIN (", numbers, ") AS \"#unpivot\" WHERE (", values_case,
                  ") IS NOT NULL");
    }
    Source source;
    source.alias = ref.alias;
    source.sql_alias = QuoteName(ref.alias);
    source.columns = std::move(columns);
    sql = Cat("(", sql, ") AS ", source.sql_alias);
    scope.sources.push_back(std::move(source));
    return sql;
}

}  // namespace qv::tsql
