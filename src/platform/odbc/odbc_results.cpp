// Results of a statement, column descriptions and primary keys.
#include "platform/odbc/odbc_results.h"

#include <algorithm>

#include "platform/odbc/odbc_functions.h"
#include "platform/odbc/odbc_values.h"

namespace qv::odbc {
namespace {

SQLLEN NumberAttribute(const OdbcHandle& statement, SQLUSMALLINT column, SQLUSMALLINT field) {
    SQLLEN value = 0;
    const SQLRETURN rc = Odbc().SQLColAttribute(statement.get(), column, field, nullptr, 0, nullptr, &value);
    return Succeeded(rc) ? value : 0;
}

struct DescribedColumn {
    DriverColumn driver;
    ado::ColumnInfo info;
};

DescribedColumn Describe(const OdbcHandle& statement, SQLUSMALLINT column) {
    DescribedColumn described;
    ColumnDescription description;
    Check(DescribeColumn(statement.get(), column, description), statement, "SQLDescribeCol");
    described.driver = {description.sql_type, description.column_size, description.decimal_digits,
                        ColumnTextAttribute(statement.get(), column, SQL_DESC_TYPE_NAME)};
    const AdoColumnType type = AdoTypeOf(described.driver);
    ado::ColumnInfo& info = described.info;
    info.name = std::move(description.name);
    info.type = type.type;
    info.defined_size = type.defined_size;
    info.precision = type.precision;
    info.scale = type.scale;
    info.nullable = description.nullable != SQL_NO_NULLS;
    info.base_table = ColumnTextAttribute(statement.get(), column, SQL_DESC_BASE_TABLE_NAME);
    if (!info.base_table.empty()) {
        info.base_column = ColumnTextAttribute(statement.get(), column, SQL_DESC_BASE_COLUMN_NAME);
        // FreeTDS names the base column only when the result renames it.
        if (info.base_column.empty()) info.base_column = info.name;
        // The table's database as the driver tells it (the provider keeps it only for another database).
        info.base_database = ColumnTextAttribute(statement.get(), column, SQL_DESC_CATALOG_NAME);
    }
    info.identity = NumberAttribute(statement, column, SQL_DESC_AUTO_UNIQUE_VALUE) == SQL_TRUE;
    return described;
}

ado::ResultSet ReadRows(const OdbcHandle& statement, SQLSMALLINT column_count) {
    ado::ResultSet result;
    result.has_rows = true;
    std::vector<DescribedColumn> columns;
    for (SQLSMALLINT c = 1; c <= column_count; ++c)
        columns.push_back(Describe(statement, static_cast<SQLUSMALLINT>(c)));
    for (const auto& column : columns) result.columns.push_back(column.info);
    for (;;) {
        const SQLRETURN rc = Odbc().SQLFetch(statement.get());
        if (rc == SQL_NO_DATA) break;
        Check(rc, statement, "SQLFetch");
        std::vector<vb::Variant> row;
        row.reserve(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const auto column = static_cast<SQLUSMALLINT>(c + 1);
            row.push_back(ReadValue(statement, column, columns[c].driver, columns[c].info.type));
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

}  // namespace

std::string CurrentDatabase(const OdbcHandle& connection) {
    std::vector<SQLCHAR> name(256);
    SQLINTEGER length = 0;
    SQLRETURN rc = Odbc().SQLGetConnectAttr(connection.get(), SQL_ATTR_CURRENT_CATALOG, name.data(),
                                            static_cast<SQLINTEGER>(name.size()), &length);
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLINTEGER>(name.size())) {
        name.resize(static_cast<std::size_t>(length) + 1);
        rc = Odbc().SQLGetConnectAttr(connection.get(), SQL_ATTR_CURRENT_CATALOG, name.data(),
                                      static_cast<SQLINTEGER>(name.size()), &length);
    }
    if (!Succeeded(rc) || length <= 0) return {};
    return std::string(reinterpret_cast<const char*>(name.data()),
                       std::min(static_cast<std::size_t>(length), name.size() - 1));
}

std::vector<ado::ResultSet> ReadResults(const OdbcHandle& statement, SQLRETURN executed) {
    std::vector<ado::ResultSet> results;
    for (SQLRETURN rc = executed;; rc = Odbc().SQLMoreResults(statement.get())) {
        if (rc == SQL_NO_DATA && !results.empty()) break;  // no more results
        // SQL_NO_DATA from the execution itself is a change that touched no row.
        if (rc != SQL_NO_DATA) Check(rc, statement, results.empty() ? "SQLExecDirect" : "SQLMoreResults");
        SQLSMALLINT column_count = 0;
        Check(Odbc().SQLNumResultCols(statement.get(), &column_count), statement, "SQLNumResultCols");
        if (column_count > 0) {
            results.push_back(ReadRows(statement, column_count));
            continue;
        }
        SQLLEN count = -1;
        if (rc != SQL_NO_DATA) Check(Odbc().SQLRowCount(statement.get(), &count), statement, "SQLRowCount");
        ado::ResultSet changed;
        changed.records_affected = rc == SQL_NO_DATA ? 0 : static_cast<long>(count);
        results.push_back(std::move(changed));
    }
    return results;
}

std::vector<std::string> PrimaryKeyColumns(const OdbcHandle& connection, const std::string& database,
                                           const std::string& table) {
    std::vector<std::string> keys;
    OdbcHandle statement(SQL_HANDLE_STMT, connection.get());
    std::string catalog = database, name = table;
    const SQLRETURN rc =
        Odbc().SQLPrimaryKeys(statement.get(), catalog.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(catalog.data()),
                              static_cast<SQLSMALLINT>(catalog.size()), nullptr, 0,
                              reinterpret_cast<SQLCHAR*>(name.data()), static_cast<SQLSMALLINT>(name.size()));
    if (!Succeeded(rc)) return keys;
    SQLSMALLINT column_count = 0;
    if (!Succeeded(Odbc().SQLNumResultCols(statement.get(), &column_count)) || column_count < 4) return keys;
    // COLUMN_NAME is the fourth column of the catalogue's answer. The keys only help to find a row
    // again; a catalogue that fails to answer leaves the row found by all its values.
    const DriverColumn text{SQL_VARCHAR, 0, 0, {}};
    try {
        while (Succeeded(Odbc().SQLFetch(statement.get()))) {
            const vb::Variant column = ReadValue(statement, 4, text, ado::adVarChar);
            if (column.IsString()) keys.push_back(column.Str());
        }
    } catch (const ado::ProviderError&) {
        return {};
    }
    return keys;
}

}  // namespace qv::odbc
