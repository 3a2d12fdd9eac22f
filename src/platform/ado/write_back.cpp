// Write-back statements, one per base table a changed row touches.
#include "platform/ado/write_back.h"

#include "platform/ado/ado_errors.h"
#include "platform/ado/field_values.h"
#include "platform/ado/sql_literal.h"
#include "platform/vb/ascii.h"

namespace qv::ado {
namespace {

std::string TableName(const BaseTable& table) {
    if (table.database.empty()) return QuoteName(table.table);
    return QuoteName(table.database) + ".[dbo]." + QuoteName(table.table);
}

// "WHERE [k]=1 AND [c] IS NULL" locating the row by its key fields, or by every comparable field.
std::string WhereClause(const BaseTable& table, const std::vector<ColumnInfo>& columns,
                        const std::vector<vb::Variant>& original) {
    std::vector<std::size_t> locators;  // places in table.fields
    for (std::size_t i = 0; i < table.fields.size(); ++i)
        if (columns[table.fields[i]].key) locators.push_back(i);
    if (locators.empty())
        for (std::size_t i = 0; i < table.fields.size(); ++i)
            if (!IsLongType(columns[table.fields[i]].type)) locators.push_back(i);
    if (locators.empty()) Raise(kErrNoBaseTable);
    std::string where = " WHERE ";
    for (std::size_t i = 0; i < locators.size(); ++i) {
        const int field = table.fields[locators[i]];
        if (i > 0) where += " AND ";
        where += table.quoted_columns[locators[i]];
        const vb::Variant& value = original[field];
        if (value.IsNull() || value.IsEmpty())
            where += " IS NULL";
        else
            where += "=" + SqlLiteral(value, columns[field].type);
    }
    return where;
}

}  // namespace

std::vector<BaseTable> BaseTablesOf(const std::vector<ColumnInfo>& columns) {
    std::vector<BaseTable> tables;
    for (int i = 0; i < int(columns.size()); ++i) {
        const ColumnInfo& column = columns[i];
        if (column.base_table.empty() || column.base_column.empty()) continue;
        BaseTable* target = nullptr;
        for (auto& table : tables)
            if (vb::ascii::EqualsNoCase(table.table, column.base_table) &&
                vb::ascii::EqualsNoCase(table.database, column.base_database))
                target = &table;
        if (!target) {
            tables.push_back({column.base_database, column.base_table, {}, {}, {}});
            target = &tables.back();
        }
        bool seen = false;
        for (int field : target->fields)
            if (vb::ascii::EqualsNoCase(columns[field].base_column, column.base_column)) seen = true;
        if (!seen) {
            target->fields.push_back(i);
            target->quoted_columns.push_back(QuoteName(column.base_column));
        }
    }
    if (tables.empty()) Raise(kErrNoBaseTable);
    for (auto& table : tables) table.name = TableName(table);
    return tables;
}

std::vector<RowWrite> BuildInsert(const std::vector<BaseTable>& tables, const std::vector<ColumnInfo>& columns,
                                  const std::vector<vb::Variant>& values) {
    std::vector<RowWrite> writes;
    for (const BaseTable& table : tables) {
        RowWrite write;
        std::string names, literals;
        for (std::size_t i = 0; i < table.fields.size(); ++i) {
            const int field = table.fields[i];
            const ColumnInfo& column = columns[field];
            if (column.identity) {
                if (write.identity_field < 0) write.identity_field = field;
                continue;
            }
            if (values[field].IsEmpty()) continue;  // never assigned: the column's default applies
            if (!names.empty()) {
                names += ',';
                literals += ',';
            }
            names += table.quoted_columns[i];
            literals += SqlLiteral(values[field], column.type);
        }
        write.sql = "INSERT INTO " + table.name;
        write.sql += names.empty() ? std::string(" DEFAULT VALUES") : " (" + names + ") VALUES (" + literals + ")";
        if (write.identity_field >= 0) write.sql += ";SELECT SCOPE_IDENTITY()";
        writes.push_back(std::move(write));
    }
    return writes;
}

std::vector<RowWrite> BuildUpdate(const std::vector<BaseTable>& tables, const std::vector<ColumnInfo>& columns,
                                  const std::vector<vb::Variant>& original, const std::vector<vb::Variant>& current) {
    std::vector<RowWrite> writes;
    for (const BaseTable& table : tables) {
        std::string assignments;
        std::vector<std::string_view> assigned;  // base columns set already: the first change wins
        for (int i = 0; i < int(columns.size()); ++i) {
            const ColumnInfo& column = columns[i];
            if (current[i] == original[i] || column.base_column.empty() ||
                !vb::ascii::EqualsNoCase(column.base_table, table.table) ||
                !vb::ascii::EqualsNoCase(column.base_database, table.database))
                continue;
            bool repeated = false;
            for (std::string_view name : assigned)
                repeated = repeated || vb::ascii::EqualsNoCase(name, column.base_column);
            if (repeated) continue;
            assigned.push_back(column.base_column);
            if (!assignments.empty()) assignments += ',';
            assignments += QuoteName(column.base_column) + "=" + SqlLiteral(current[i], column.type);
        }
        if (assignments.empty()) continue;
        writes.push_back({"UPDATE " + table.name + " SET " + assignments + WhereClause(table, columns, original)});
    }
    return writes;
}

std::vector<RowWrite> BuildDelete(const std::vector<BaseTable>& tables, const std::vector<ColumnInfo>& columns,
                                  const std::vector<vb::Variant>& original) {
    std::vector<RowWrite> writes;
    for (const BaseTable& table : tables)
        writes.push_back({"DELETE FROM " + table.name + WhereClause(table, columns, original)});
    return writes;
}

std::vector<RowWrite> BuildInsert(const std::vector<ColumnInfo>& columns, const std::vector<vb::Variant>& values) {
    return BuildInsert(BaseTablesOf(columns), columns, values);
}

std::vector<RowWrite> BuildUpdate(const std::vector<ColumnInfo>& columns, const std::vector<vb::Variant>& original,
                                  const std::vector<vb::Variant>& current) {
    return BuildUpdate(BaseTablesOf(columns), columns, original, current);
}

std::vector<RowWrite> BuildDelete(const std::vector<ColumnInfo>& columns, const std::vector<vb::Variant>& original) {
    return BuildDelete(BaseTablesOf(columns), columns, original);
}

}  // namespace qv::ado
