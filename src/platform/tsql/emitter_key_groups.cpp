// Grouped queries read group by group through a table's primary key: a query that groups one table by
// the key's leading column and only bounds the key's second column (a window of days for each stock)
// gets a condition that makes SQLite enumerate the codes by seeks on the key and search each code's
// range there, instead of reading the window's rows through another index and sorting them.
// One Emitter per statement; not shared between threads.
#include "platform/tsql/emitter.h"
#include "platform/tsql/emitter_column_bounds.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/types.h"

namespace qv::tsql {
namespace {

const TableColumn* KeyColumnAt(const TableSchema& table, int ordinal) {
    for (const TableColumn& c : table.columns)
        if (c.key_ordinal == ordinal) return &c;
    return nullptr;
}

// MIN, MAX, COUNT or SUM of a column of `source`, or COUNT(*).
bool IsKeyedAggregate(const Expr& e, const Source& source) {
    if (e.kind != ExprKind::Function || e.distinct || e.clauses || e.collate) return false;
    if (e.text != "MIN" && e.text != "MAX" && e.text != "COUNT" && e.text != "SUM") return false;
    if (e.star) return e.text == "COUNT";
    return e.args.size() == 1 && OwnColumn(*e.args[0], source);
}

}  // namespace

const TableSchema* Emitter::KnownTable(const ObjectName& name) {
    if (IsCommonTable(name) || (!name.schema.empty() && !SameName(name.schema, "dbo"))) return nullptr;
    const auto found = objects_.find(ObjectKey(DatabaseOf(name), name.name));
    if (found == objects_.end() || !found->second || found->second->kind != ObjectKind::Table) return nullptr;
    return found->second.get();
}

const TableSchema* Emitter::RowsOfOneTable(const TableRef& ref) {
    if (ref.kind == TableRef::Kind::Named) return KnownTable(ref.name);
    if (ref.kind != TableRef::Kind::Derived || !ref.column_aliases.empty()) return nullptr;
    const Query& query = *ref.query;
    if (!query.with.empty() || query.cores.size() != 1 || !query.order_by.empty() || query.offset ||
        !query.for_clause.empty())
        return nullptr;
    const SelectCore& core = query.cores[0];
    if (core.distinct || core.top || core.into || core.where || !core.group_by.empty() || core.having ||
        core.from.size() != 1 || core.from[0]->kind != TableRef::Kind::Named)
        return nullptr;
    const TableSchema* table = KnownTable(core.from[0]->name);
    if (!table) return nullptr;
    // One * of the table; every other item a value of its own name that hides none of the table's columns.
    int stars = 0;
    for (const SelectItem& item : core.items) {
        if (item.expr->kind == ExprKind::Star) {
            ++stars;
            continue;
        }
        if (!item.variable.empty() || item.alias.empty() || HasAggregate(*item.expr) || HasWindowFunction(*item.expr))
            return nullptr;
        for (const TableColumn& c : table->columns)
            if (SameName(c.name, item.alias)) return nullptr;
    }
    return stars == 1 ? table : nullptr;
}

std::string Emitter::KeyGroupCondition(const SelectCore& core, const Scope& scope) {
    if (stored_definition_ || core.distinct || core.top || core.having || !core.grouping_sets.empty() ||
        core.group_by.size() != 1 || core.from.size() != 1 || !core.where || scope.sources.size() != 1)
        return {};
    const Source& source = scope.sources[0];
    const TableSchema* table = source.packed ? nullptr : RowsOfOneTable(*core.from[0]);
    if (!table) return {};
    const TableColumn* code = KeyColumnAt(*table, 1);
    const TableColumn* day = KeyColumnAt(*table, 2);
    if (!code || !day || KeyColumnAt(*table, 3) || code->nullable || code->key_descending || day->key_descending ||
        !GroupsAsEmitted(*code) || BaseColumn(*core.group_by[0], source, *table) != code)
        return {};
    bool ranged = false;
    if (!OnlyBounds(*core.where, source, *table, *day, ranged) || !ranged) return {};
    for (const SelectItem& item : core.items)
        if (!item.variable.empty() ||
            (BaseColumn(*item.expr, source, *table) != code && !IsKeyedAggregate(*item.expr, source)))
            return {};

    // Every code the key holds, each once under the grouping's comparison: the first, then the first above
    // the last one, each the first entry one seek on the key finds (cheaper than MIN's aggregate).
    Source seek;
    seek.sql_alias = QuoteName(names::kKeySeekAlias);
    const std::string key = ColumnSql(seek, *code);
    const std::string codes = QuoteName(names::kKeyCodes);
    const std::string last = Cat(codes, ".", QuoteName(names::kKeyCodesColumn));
    const std::string first = Cat("(SELECT ", key, " FROM ", table->sql_name, " AS ", seek.sql_alias);
    const std::string in_order = Cat(" ORDER BY ", key, " LIMIT 1)");
    return Cat(ColumnSql(source, *OwnColumn(*core.group_by[0], source)), " IN (WITH RECURSIVE ", codes, "(",
               QuoteName(names::kKeyCodesColumn), ") AS (SELECT ", first, in_order, " UNION ALL SELECT ", first,
               " WHERE ", key, " > ", last, in_order, " FROM ", codes, " WHERE ", last, " IS NOT NULL) SELECT ", last,
               " FROM ", codes, " WHERE ", last, " IS NOT NULL)");
}

}  // namespace qv::tsql
