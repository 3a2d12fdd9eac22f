// INSERT, UPDATE (also with FROM and the target re-aliased there), DELETE (also with FROM) and
// TRUNCATE, emitted as SQLite statements with values converted to the columns' declared types.
// One StatementRunner per batch; not shared between threads.
#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "platform/tsql/errors.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/parser.h"
#include "platform/tsql/runtime_names.h"
#include "platform/tsql/statement_runner.h"
#include "platform/tsql/types.h"

namespace qv::tsql {
namespace {

// The leaves and ON conditions of a join tree; false when an outer join is part of it.
bool FlattenInner(const TableRef& ref, std::vector<const TableRef*>& leaves, std::vector<const Expr*>& conditions) {
    if (ref.kind != TableRef::Kind::Join) {
        leaves.push_back(&ref);
        return true;
    }
    bool inner = ref.join == JoinKind::Inner || ref.join == JoinKind::Cross;
    bool ok = FlattenInner(*ref.left, leaves, conditions);
    ok = FlattenInner(*ref.right, leaves, conditions) && ok;
    if (ref.on) conditions.push_back(ref.on.get());
    return ok && inner;
}

void Leaves(const std::vector<TableRefPtr>& from, std::vector<const TableRef*>& leaves) {
    std::vector<const Expr*> conditions;
    for (const auto& ref : from) FlattenInner(*ref, leaves, conditions);
}

// The FROM source that stands for the statement's target: the one aliased with the target's name,
// else the one reference to the target's table (aliased or not), else the one not aliased among
// several; none when the target does not appear in FROM.
const TableRef* FindTarget(const std::vector<TableRefPtr>& from, const ObjectName& target) {
    std::vector<const TableRef*> leaves;
    Leaves(from, leaves);
    bool plain = target.schema.empty() && target.database.empty();
    std::vector<const TableRef*> same_table;
    for (const TableRef* leaf : leaves) {
        if (leaf->kind != TableRef::Kind::Named) continue;
        if (plain && !leaf->alias.empty() && SameName(leaf->alias, target.name)) return leaf;
        if (SameName(leaf->name.name, target.name)) same_table.push_back(leaf);
    }
    if (same_table.size() == 1) return same_table[0];
    for (const TableRef* leaf : same_table)
        if (leaf->alias.empty()) return leaf;
    return nullptr;
}

bool Contains(const TableRef& ref, const TableRef* leaf) {
    if (&ref == leaf) return true;
    if (ref.kind == TableRef::Kind::Join) return Contains(*ref.left, leaf) || Contains(*ref.right, leaf);
    return false;
}

const TableColumn& ColumnOf(const TableSchema& schema, const std::string& name) {
    for (const TableColumn& c : schema.columns)
        if (SameName(c.name, name)) return c;
    Refuse(fmt::format("Invalid column name '{}'.", name));
}

// The one table a view shows whole ("SELECT * FROM t", nothing else), which changes to the view
// go to; nothing for any other view.
std::optional<ObjectName> WholeTableOf(const TableSchema& view) {
    if (view.view_definition.empty()) return std::nullopt;
    Query query = ParseQuery(view.view_definition);
    if (query.cores.size() != 1 || !query.order_by.empty()) return std::nullopt;
    const SelectCore& core = query.cores[0];
    if (core.distinct || core.top || core.into || core.where || !core.group_by.empty() || core.having ||
        core.from.size() != 1 || core.from[0]->kind != TableRef::Kind::Named || core.items.size() != 1 ||
        core.items[0].expr->kind != ExprKind::Star)
        return std::nullopt;
    ObjectName base = core.from[0]->name;
    // The view's own database holds the names it leaves unqualified.
    if (base.database.empty()) base.database = view.database;
    return base;
}

// The IDENTITY column of `schema` when the statement must number its rows itself: the runtime's own
// counter gives one more than the last value, right only for a seed of 1 or more counting by 1.
const TableColumn* NumberedIdentity(const TableSchema& schema) {
    for (const TableColumn& c : schema.columns)
        if (c.identity) return c.identity_increment != 1 || c.identity_seed < 1 ? &c : nullptr;
    return nullptr;
}

// The IDENTITY values of the rows one INSERT adds, in the order they come: one increment after the
// last value given, then one more for each row.
std::string IdentityValues(const TableSchema& schema, const TableColumn& identity) {
    return fmt::format("{}({}, {}) + {} * row_number() OVER ()", names::kIdentityBefore, QuoteText(schema.database),
                       QuoteText(schema.name), identity.identity_increment);
}

// The emitted statement after the WITH clause of its common tables, if any.
// What DEFAULT gives a column in VALUES or SET: its default, or NULL where it has none.
std::string DefaultOf(const TableColumn& column) {
    return column.default_sql.empty() ? "NULL" : column.default_sql;
}

std::string AfterWith(const std::string& with, const std::string& sql) {
    return with.empty() ? sql : Cat(with, " ", sql);
}

}  // namespace

Source StatementRunner::TargetTable(Emitter& emitter, const ObjectName& name, const std::string& alias,
                                    TableSchema& schema) {
    if (emitter.IsCommonTable(name)) RefuseUnsupported("An INSERT, UPDATE or DELETE through a common table expression");
    Source source = emitter.ResolveObject(name, alias, &schema);
    // A view that shows one table whole changes that table (also across databases), as on the server.
    for (int depth = 0; schema.kind != ObjectKind::Table && depth < 8; ++depth) {
        std::optional<ObjectName> base = WholeTableOf(schema);
        if (!base) break;
        source = emitter.ResolveObject(*base, alias.empty() ? name.name : alias, &schema);
    }
    if (schema.kind != ObjectKind::Table)
        Refuse(fmt::format("The view '{}' cannot be changed by the embedded database; change its base table.",
                           WrittenName(name)));
    return source;
}

void StatementRunner::RefuseIdentityLeftOut(const InsertStmt& s, const TableSchema& schema) {
    const auto identity =
        std::find_if(schema.columns.begin(), schema.columns.end(), [](const TableColumn& c) { return c.identity; });
    if (identity == schema.columns.end() || !session_.IdentityInsert(schema.database, schema.name)) return;
    // Under IDENTITY_INSERT ON every row takes its IDENTITY value from the statement, named in its column list.
    if (!s.default_values && s.columns.empty())
        Refuse(
            fmt::format("An explicit value for the identity column in table '{}' can only be specified when a "
                        "column list is used and IDENTITY_INSERT is ON.",
                        schema.name));
    if (std::none_of(s.columns.begin(), s.columns.end(),
                     [&](const std::string& name) { return SameName(name, identity->name); }))
        Refuse(
            fmt::format("Explicit value must be specified for identity column in table '{}' either when "
                        "IDENTITY_INSERT is set to ON or when a replication user is inserting into a NOT FOR "
                        "REPLICATION identity column.",
                        schema.name));
}

void StatementRunner::RunNode(const InsertStmt& s) {
    Emitter emitter(session_, variables_);
    emitter.LiftTextLiterals();
    const std::string with = emitter.EmitCommonTables(s.with);
    TableSchema schema;
    Source target = TargetTable(emitter, s.table, "", schema);
    const TableColumn* numbered = NumberedIdentity(schema);
    RefuseIdentityLeftOut(s, schema);
    if (s.default_values) {
        const std::string sql = numbered ? fmt::format("INSERT INTO {} ({}) SELECT {}", schema.sql_name,
                                                       QuoteName(numbered->name), IdentityValues(schema, *numbered))
                                         : fmt::format("INSERT INTO {} DEFAULT VALUES", schema.sql_name);
        return RunTranslation(EmittedTranslation(AfterWith(with, sql), std::nullopt, emitter), emitter.Params());
    }
    std::vector<const TableColumn*> columns;
    if (s.columns.empty()) {
        for (const TableColumn& c : schema.columns)
            if (!c.identity) columns.push_back(&c);
    } else {
        for (const std::string& name : s.columns) {
            const TableColumn* c = &ColumnOf(schema, name);
            for (const TableColumn* seen : columns)
                if (seen == c)
                    Refuse(
                        fmt::format("The column name '{}' is specified more than once in the SET clause or column "
                                    "list of an INSERT.",
                                    name));
            columns.push_back(c);
        }
    }
    for (const TableColumn* c : columns) {
        if (c == numbered) numbered = nullptr;  // the statement gives the value
        if (c->identity && !session_.IdentityInsert(schema.database, schema.name))
            Refuse(
                fmt::format("Cannot insert explicit value for identity column in table '{}' when IDENTITY_INSERT is "
                            "set to OFF.",
                            schema.name));
    }
    std::string column_list = numbered ? QuoteName(numbered->name) : std::string();
    std::vector<SqlType> types;
    for (const TableColumn* c : columns) {
        column_list += (column_list.empty() ? "" : ", ") + QuoteName(c->name);
        types.push_back(c->type);
    }
    std::string sql;
    if (s.query) {
        // Rows go in as the query orders them, so IDENTITY values follow its ORDER BY.
        sql += emitter.EmitQuery(*s.query, &types).sql;
        if (s.top.count) sql = Cat("SELECT * FROM (", sql, ")", emitter.EmitChangeLimit(s.top, sql, Scope{}));
    } else {
        sql += "VALUES ";
        for (std::size_t r = 0; r < s.rows.size(); ++r) {
            const auto& row = s.rows[r];
            if (row.size() != columns.size()) {
                if (!s.columns.empty())
                    Refuse(row.size() < columns.size()
                               ? "There are more columns in the INSERT statement than values specified in the VALUES "
                                 "clause. The number of values in the VALUES clause must match the number of columns "
                                 "specified in the INSERT statement."
                               : "There are fewer columns in the INSERT statement than values specified in the VALUES "
                                 "clause. The number of values in the VALUES clause must match the number of columns "
                                 "specified in the INSERT statement.");
                Refuse("Insert Error: Column name or number of supplied values does not match table definition.");
            }
            sql += r ? ", (" : "(";
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i) sql += ", ";
                if (!row[i])
                    sql += DefaultOf(*columns[i]);
                else
                    sql += emitter.StoreAs(emitter.StoredValue(*row[i], types[i], nullptr), types[i]);
            }
            sql += ")";
        }
    }
    if (numbered) sql = fmt::format("SELECT {}, * FROM ({})", IdentityValues(schema, *numbered), sql);
    sql = fmt::format("INSERT INTO {} ({}) {}", schema.sql_name, column_list, sql);
    RunTranslation(EmittedTranslation(AfterWith(with, sql), std::nullopt, emitter), emitter.Params());
}

void StatementRunner::RunNode(const UpdateStmt& s) {
    for (const Assignment& set : s.sets)
        if (set.value && HasWindowFunction(*set.value))
            Refuse("Windowed functions can only appear in the SELECT or ORDER BY clauses.");
    Emitter emitter(session_, variables_);
    emitter.LiftTextLiterals();
    const std::string with = emitter.EmitCommonTables(s.with);
    const TableRef* leaf = FindTarget(s.from, s.table);
    ObjectName object = leaf ? leaf->name : s.table;
    std::string alias = leaf && !leaf->alias.empty() ? leaf->alias : object.name;
    TableSchema schema;
    Scope scope;
    scope.sources.push_back(TargetTable(emitter, object, alias, schema));

    // The target leaves FROM; the ON conditions of the inner joins it took part in join WHERE.
    std::string from;
    std::vector<const Expr*> conditions;
    for (const auto& ref : s.from) {
        std::vector<const TableRef*> leaves;
        std::vector<const Expr*> on;
        bool inner = FlattenInner(*ref, leaves, on);
        if (!leaf || !Contains(*ref, leaf)) {
            from += (from.empty() ? "" : ", ") + emitter.EmitTableRef(*ref, scope);
            continue;
        }
        if (!inner) RefuseUnsupported("An UPDATE whose target takes part in an outer join");
        for (const TableRef* l : leaves)
            if (l != leaf) from += (from.empty() ? "" : ", ") + emitter.EmitTableRef(*l, scope);
        conditions.insert(conditions.end(), on.begin(), on.end());
    }

    std::string sets;
    for (const Assignment& a : s.sets) {
        if (a.column[0].starts_with("@")) RefuseUnsupported("Assigning variables in an UPDATE");
        if (a.column.size() > 2 ||
            (a.column.size() == 2 && !SameName(a.column[0], alias) && !SameName(a.column[0], schema.name)))
            Refuse(
                fmt::format("The multi-part identifier \"{}.{}\" could not be bound.", a.column[0], a.column.back()));
        const TableColumn& column = ColumnOf(schema, a.column.back());
        if (column.identity) Refuse(fmt::format("Cannot update identity column '{}'.", column.name));
        const std::string value = a.value
                                      ? emitter.StoreAs(emitter.StoredValue(*a.value, column.type, &scope), column.type)
                                      : DefaultOf(column);
        sets += fmt::format("{}{} = {}", sets.empty() ? "" : ", ", QuoteName(column.name), value);
    }
    std::string where;
    for (const Expr* c : conditions) where += (where.empty() ? "" : " AND ") + emitter.Condition(*c, &scope);
    if (s.where) where += (where.empty() ? "" : " AND ") + emitter.Condition(*s.where, &scope);
    if (s.top.count) {
        // TOP (n): the first n rows the statement would change.
        const std::string rows =
            fmt::format("SELECT {0}.rowid FROM {1} AS {0}{2}{3}", QuoteName(alias), schema.sql_name,
                        from.empty() ? "" : ", " + from, where.empty() ? "" : " WHERE " + where);
        where += fmt::format("{}{}.rowid IN ({}{})", where.empty() ? "" : " AND ", QuoteName(alias), rows,
                             emitter.EmitChangeLimit(s.top, rows, scope));
    }

    // The server works out every row's new values from the table as it was before the statement. SQLite
    // does so for an UPDATE … FROM, whose joined rows and values it gathers before it writes any; a plain
    // UPDATE whose sub-query may read the table it changes is given a one-row FROM to work so too.
    if (from.empty() && (sets.find("SELECT ") != std::string::npos || where.find("SELECT ") != std::string::npos))
        from = "(SELECT 1) AS tsql_table_before";
    std::string sql = fmt::format("UPDATE {} AS {} SET {}", schema.sql_name, QuoteName(alias), sets);
    if (!from.empty()) sql += " FROM " + from;
    if (!where.empty()) sql += " WHERE " + where;
    RunTranslation(EmittedTranslation(AfterWith(with, sql), std::nullopt, emitter), emitter.Params());
}

void StatementRunner::RunNode(const DeleteStmt& s) {
    Emitter emitter(session_, variables_);
    emitter.LiftTextLiterals();
    const std::string with = emitter.EmitCommonTables(s.with);
    TableSchema schema;
    std::string sql;
    if (s.from.empty() && !s.top.count) {
        Scope scope;
        scope.sources.push_back(TargetTable(emitter, s.table, "", schema));
        sql = fmt::format("DELETE FROM {} AS {}", schema.sql_name, scope.sources[0].sql_alias);
        if (s.where) sql += " WHERE " + emitter.Condition(*s.where, &scope);
    } else {
        // DELETE t FROM … : the rows of t that the FROM … WHERE … query reaches.
        Scope scope;
        const TableRef* leaf = FindTarget(s.from, s.table);
        std::string from;
        std::string alias;
        if (!leaf) {
            Source target = TargetTable(emitter, s.table, "", schema);
            alias = target.sql_alias;
            from = fmt::format("{} AS {}", target.sql_name, target.sql_alias);
            scope.sources.push_back(std::move(target));
        }
        for (const auto& ref : s.from) from += (from.empty() ? "" : ", ") + emitter.EmitTableRef(*ref, scope);
        if (leaf) {
            std::string exposed = leaf->alias.empty() ? leaf->name.name : leaf->alias;
            for (const Source& source : scope.sources)
                if (SameName(source.alias, exposed)) alias = source.sql_alias;
            TargetTable(emitter, leaf->name, "", schema);
        }
        std::string inner = fmt::format("SELECT {}.rowid FROM {}", alias, from);
        if (s.where) inner += " WHERE " + emitter.Condition(*s.where, &scope);
        // TOP (n): the first n rows the statement would delete.
        if (s.top.count) inner += emitter.EmitChangeLimit(s.top, inner, scope);
        sql = fmt::format("DELETE FROM {} WHERE rowid IN ({})", schema.sql_name, inner);
    }
    RunTranslation(EmittedTranslation(AfterWith(with, sql), std::nullopt, emitter), emitter.Params());
}

void StatementRunner::RunNode(const TruncateStmt& s) {
    Emitter emitter(session_, variables_);
    TableSchema schema;
    TargetTable(emitter, s.table, "", schema);
    session_.Execute(fmt::format("DELETE FROM {}", schema.sql_name), {}, nullptr);
    // The next row takes the IDENTITY seed again.
    for (const TableColumn& c : schema.columns)
        if (c.identity) session_.ResetIdentity(schema.database, schema.name, c.identity_seed, c.identity_increment);
}

}  // namespace qv::tsql
