// CREATE TABLE / VIEW / INDEX, ALTER TABLE … ADD CONSTRAINT, DROP: declarations checked here and handed
// to the Session, which keeps the declared types, keys and identity facts.
// One StatementRunner per batch; not shared between threads.
#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "platform/tsql/errors.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/runtime_names.h"
#include "platform/tsql/statement_runner.h"
#include "platform/tsql/types.h"

namespace qv::tsql {
namespace {

void CheckColumns(const std::vector<TableColumn>& columns, const std::vector<KeyColumn>& keys) {
    for (const KeyColumn& k : keys) {
        bool found = false;
        for (const TableColumn& c : columns) found = found || SameName(c.name, k.name);
        if (!found) Refuse(fmt::format("Column name '{}' does not exist in the target table or view.", k.name));
    }
}

// What DROP TABLE or DROP VIEW (`kind`) answers for `name` that finds nothing to drop.
std::string NothingToDrop(ObjectKind kind, const ObjectName& name) {
    return fmt::format("Cannot drop the {} '{}', because it does not exist or you do not have permission.",
                       kind == ObjectKind::Table ? "table" : "view", WrittenName(name));
}

}  // namespace

void StatementRunner::FailIfExists(Emitter& emitter, const ObjectName& name) {
    if (!name.schema.empty() && !SameName(name.schema, "dbo"))
        Refuse(fmt::format(
            "The specified schema name \"{}\" either does not exist or you do not have permission to use it.",
            name.schema));
    if (session_.FindObject(emitter.DatabaseOf(name), name.name))
        Refuse(fmt::format("There is already an object named '{}' in the database.", name.name));
}

void StatementRunner::DropTempTables(std::vector<std::string> names) {
    for (const std::string& name : names) {
        try {
            if (session_.FindObject(names::kTempDatabase, name))
                session_.DropObject(names::kTempDatabase, name, ObjectKind::Table, {});
        } catch (const ado::ProviderError&) {
            // gone with a rolled-back transaction
        }
    }
}

void StatementRunner::DropTableVariables() {
    DropTempTables(std::exchange(table_variables_, {}));
}

void StatementRunner::NoteMadeTable(const TableSchema& schema) {
    // A global temporary table (##name) lives on with the session.
    if (schema.database == names::kTempDatabase && !schema.name.starts_with("##"))
        temp_tables_made_.push_back(schema.name);
}

void StatementRunner::RunNode(const CreateTableStmt& s) {
    Emitter emitter(session_, variables_);
    // A table variable declared again in a loop keeps its table and rows, as its declaration runs once.
    if (s.variable &&
        std::find(table_variables_.begin(), table_variables_.end(), s.table.name) != table_variables_.end())
        return;
    FailIfExists(emitter, s.table);
    if (s.variable) table_variables_.push_back(s.table.name);
    TableSchema schema;
    schema.database = emitter.DatabaseOf(s.table);
    schema.name = s.table.name;
    schema.key_name = s.key_name.empty() && !s.key.empty() ? fmt::format("PK_{}", s.table.name) : s.key_name;
    int identities = 0;
    for (const ColumnDecl& d : s.columns) {
        for (const TableColumn& seen : schema.columns)
            if (SameName(seen.name, d.name))
                Refuse(
                    fmt::format("Column names in each table must be unique. Column name '{}' in table '{}' is "
                                "specified more than once.",
                                d.name, s.table.name));
        TableColumn c;
        c.name = d.name;
        c.type = DeclaredType(d.type);
        c.nullable = d.nullable && !d.identity;
        c.identity = d.identity;
        c.identity_seed = d.identity_seed;
        c.identity_increment = d.identity_increment;
        if (d.identity) {
            if (!IsIntegerKind(c.type.kind) && !(c.type.kind == TypeKind::Decimal && c.type.scale == 0))
                Refuse(
                    fmt::format("Identity column '{}' must be of data type int, bigint, smallint, tinyint, or decimal "
                                "or numeric with a scale of 0, and constrained to be nonnullable.",
                                d.name));
            if (++identities > 1)
                Refuse(
                    fmt::format("Multiple identity columns specified for table '{}'. Only one identity column per "
                                "table is allowed.",
                                s.table.name));
        }
        if (d.collation) {
            CheckCollation(*d.collation);
            c.collation = *d.collation;
        }
        if (d.default_value) {
            Emitted value = emitter.Value(*d.default_value, nullptr);
            if (!emitter.Params().empty()) Refuse("Variables are not allowed in a DEFAULT definition.");
            c.default_sql = emitter.ConvertTo(value, c.type);
        }
        schema.columns.push_back(std::move(c));
    }
    CheckColumns(schema.columns, s.key);
    for (std::size_t k = 0; k < s.key.size(); ++k) {
        for (TableColumn& c : schema.columns) {
            if (!SameName(c.name, s.key[k].name)) continue;
            c.key_ordinal = int(k) + 1;
            c.key_descending = s.key[k].descending;
            c.nullable = false;
        }
    }
    session_.CreateTable(schema);
    if (!s.variable) NoteMadeTable(schema);
    for (std::size_t u = 0; u < s.uniques.size(); ++u) {
        CheckColumns(schema.columns, s.uniques[u].columns);
        std::string name = s.uniques[u].name.empty() ? fmt::format("UQ_{}_{}", s.table.name, u + 1) : s.uniques[u].name;
        session_.CreateIndex(schema.database, schema.name, name, s.uniques[u].columns, true);
    }
}

void StatementRunner::RunNode(const AlterTableAddKeyStmt& s) {
    Emitter emitter(session_, variables_);
    TableSchema schema;
    TargetTable(emitter, s.table, "", schema);
    CheckColumns(schema.columns, s.key);
    if (s.unique_only) {
        std::string name = s.key_name.empty() ? fmt::format("UQ_{}", schema.name) : s.key_name;
        session_.CreateIndex(schema.database, schema.name, name, s.key, true);
        return;
    }
    if (!schema.key_name.empty() || std::any_of(schema.columns.begin(), schema.columns.end(),
                                                [](const TableColumn& c) { return c.key_ordinal > 0; }))
        Refuse(fmt::format("Table '{}' already has a primary key defined on it.", schema.name));
    session_.AddPrimaryKey(schema.database, schema.name, s.key_name.empty() ? "PK_" + schema.name : s.key_name, s.key);
}

void StatementRunner::RunNode(const CreateIndexStmt& s) {
    Emitter emitter(session_, variables_);
    TableSchema schema;
    TargetTable(emitter, s.table, "", schema);
    CheckColumns(schema.columns, s.columns);
    session_.CreateIndex(schema.database, schema.name, s.index, s.columns, s.unique);
}

void StatementRunner::RunNode(const CreateViewStmt& s) {
    Emitter emitter(session_, variables_);
    emitter.EmitStoredDefinition();
    FailIfExists(emitter, s.view);
    EmittedQuery q = emitter.EmitNestedQuery(*s.query, nullptr);
    if (!emitter.Params().empty()) Refuse("Variables are not allowed in a view definition.");
    if (!s.columns.empty() && s.columns.size() != q.columns.size())
        Refuse(fmt::format("'{}' has more columns than were specified in the column list.", s.view.name));
    std::vector<TableColumn> columns;
    for (std::size_t i = 0; i < q.columns.size(); ++i) {
        TableColumn c;
        c.name = s.columns.empty() ? q.columns[i].name : s.columns[i];
        if (c.name.empty())
            Refuse(fmt::format("Create View or Function failed because no column name was specified for column {}.",
                               i + 1));
        for (const TableColumn& seen : columns)
            if (SameName(seen.name, c.name))
                Refuse(
                    fmt::format("Column names in each view or function must be unique. Column name '{}' in view or "
                                "function '{}' is specified more than once.",
                                c.name, s.view.name));
        c.type = q.types[i];
        if (c.type.kind == TypeKind::Unknown) c.type.kind = TypeKind::Int;
        columns.push_back(std::move(c));
    }
    std::string select = q.sql;
    if (!s.columns.empty()) {
        // Rename the result columns to the view's own names.
        std::string list;
        for (std::size_t i = 0; i < columns.size(); ++i)
            list += fmt::format("{}{} AS {}", i ? ", " : "",
                                QuoteName(q.columns[i].name.empty() ? fmt::format("#{}", i + 1) : q.columns[i].name),
                                QuoteName(columns[i].name));
        select = fmt::format("SELECT {} FROM ({})", list, q.sql);
    }
    session_.CreateView(emitter.DatabaseOf(s.view), s.view.name, s.definition, select, columns);
}

FoundObject StatementRunner::ObjectToDrop(const std::string& database, const ObjectName& name, ObjectKind kind,
                                          bool if_exists) {
    FoundObject found = session_.FindObject(database, name.name);
    if (!found) {
        if (if_exists) return nullptr;
        Refuse(NothingToDrop(kind, name));
    }
    if (found->kind != kind)
        Refuse(fmt::format("Cannot use DROP {} with '{}' because '{}' is a {}. Use DROP {}.",
                           kind == ObjectKind::Table ? "TABLE" : "VIEW", name.name, name.name,
                           found->kind == ObjectKind::Table ? "table" : "view",
                           found->kind == ObjectKind::Table ? "TABLE" : "VIEW"));
    return found;
}

void StatementRunner::DropFound(const TableSchema& found, const std::string& database, const ObjectName& name,
                                ObjectKind kind, bool if_exists) {
    try {
        session_.DropObject(found.database, found.name, kind, {});
    } catch (const ado::ProviderError&) {
        // Another connection dropped it between the look and the drop: answered as if never found.
        if (session_.FindObject(database, name.name)) throw;
        if (!if_exists) Refuse(NothingToDrop(kind, name));
    }
}

void StatementRunner::DropKept(const ObjectName& name) {
    const std::string database = Emitter(session_, variables_).DatabaseOf(name);
    if (const FoundObject found = ObjectToDrop(database, name, ObjectKind::Table, false))
        DropFound(*found, database, name, ObjectKind::Table, false);
}

void StatementRunner::RunNode(const DropStmt& s) {
    Emitter emitter(session_, variables_);
    // The drop of one table, the existence test of an IF before it, is run again from its translation.
    const bool keepable = s.kind == ObjectKind::Table && s.names.size() == 1 && !s.if_exists;
    for (const ObjectName& name : s.names) {
        std::string database = emitter.DatabaseOf(name);
        if (s.kind == ObjectKind::Index) {
            session_.DropObject(database, name.name, ObjectKind::Index, s.index_table);
            continue;
        }
        FoundObject found = ObjectToDrop(database, name, s.kind, s.if_exists);
        if (!found) continue;
        // A table made again by the SELECT … INTO that follows is left to that statement (see replaced_).
        if (following_into_ && s.kind == ObjectKind::Table && s.names.size() == 1 && !replaced_) {
            const ObjectName& into = *following_into_->cores[0].into;
            if (SameName(into.database, name.database) && SameName(into.name, name.name)) {
                replaced_ = std::move(found);
                continue;
            }
        }
        if (keepable) BeforeChangingObjects();
        DropFound(*found, database, name, s.kind, s.if_exists);
        if (keepable) {
            Translation dropped;
            dropped.dropped = name;
            Note(std::move(dropped), {});
            dropped_table_ = true;
        }
    }
}

}  // namespace qv::tsql
