// The latest values of one column read by steps down an index on it: a query of a table's column alone,
// grouped by it, in its order and with TOP n (the latest n days of a table of daily rows before a day)
// reads its first n values, each found by one seek on the index, instead of every row of those values (on
// a market's daily quotes, thousands a day), which it would read to group them.
// One Emitter per statement; not shared between threads.
#include "platform/tsql/emitter.h"
#include "platform/tsql/emitter_column_bounds.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/types.h"

namespace qv::tsql {
namespace {

bool Leads(const std::vector<std::string>& index_leads, const TableColumn& column) {
    for (const std::string& lead : index_leads)
        if (SameName(lead, column.name)) return true;
    return false;
}

}  // namespace

std::string Emitter::DistinctStepsSource(const SelectCore& core, const Scope& scope, const Query* whole,
                                         const std::string& where) {
    if (stored_definition_ || !whole || whole->cores.size() != 1 || whole->order_by.size() != 1 || whole->offset ||
        whole->fetch || !whole->for_clause.empty() || core.distinct || !core.top || core.top_percent ||
        core.top_with_ties || core.having || !core.grouping_sets.empty() || core.group_by.size() != 1 ||
        core.from.size() != 1 || core.from[0]->kind != TableRef::Kind::Named || !core.where ||
        scope.sources.size() != 1)
        return {};
    // A count written as a whole number, the same for every run of the translation.
    const Expr& top = *core.top;
    if (top.kind != ExprKind::Integer || top.collate || top.text.empty() || top.text[0] == '-') return {};
    const Source& source = scope.sources[0];
    const TableSchema* table = source.packed ? nullptr : KnownTable(core.from[0]->name);
    if (!table) return {};
    const TableColumn* column = BaseColumn(*core.group_by[0], source, *table);
    if (!column || !GroupsAsEmitted(*column)) return {};
    const OrderItem& order = whole->order_by[0];
    if (BaseColumn(*order.expr, source, *table) != column) return {};
    for (const SelectItem& item : core.items)
        if (!item.variable.empty() || BaseColumn(*item.expr, source, *table) != column) return {};
    // Bounds alone keep NULL out and leave one run of values in the column's order.
    bool ranged = false;
    if (!OnlyBounds(*core.where, source, *table, *column, ranged) || !Leads(session_.IndexLeads(*table), *column))
        return {};

    // Each step is the first index entry past the value of the step before, in the query's order: the entry
    // a grouping that reads the index in that order takes its value from. Only the first step needs the
    // bounds: values past it stay within them until they leave them for good, which the WHERE then drops.
    // A step's value, read through a sub-query of the column, keeps the column's affinity and collation.
    const bool text = ClassOf(column->type) == TypeClass::Text;
    const std::string value = ColumnSql(source, *OwnColumn(*core.group_by[0], source));
    const std::string ordered = text ? Cat(value, " COLLATE ", names::kCollation) : value;
    const std::string in_order = Cat(" ORDER BY ", ordered, order.descending ? " DESC" : "", " LIMIT 1)");
    const std::string rows = Cat(" FROM ", table->sql_name, " AS ", source.sql_alias, " WHERE ");
    const std::string steps = QuoteName(names::kDistinctSteps);
    const std::string last = Cat(steps, ".", QuoteName(names::kDistinctStepsColumn));
    const std::string first = Cat("(SELECT ", value, rows, where, in_order);
    const std::string next = Cat("(SELECT ", value, rows, ordered, order.descending ? " < " : " > ", last, in_order);
    return Cat("(WITH RECURSIVE ", steps, "(", QuoteName(names::kDistinctStepsColumn), ") AS (SELECT ", first,
               " UNION ALL SELECT ", next, " FROM ", steps, " WHERE ", last, " IS NOT NULL LIMIT ", top.text,
               ") SELECT ", last, " AS ", QuoteName(column->name), " FROM ", steps, " WHERE ", last,
               " IS NOT NULL) AS ", source.sql_alias);
}

}  // namespace qv::tsql
