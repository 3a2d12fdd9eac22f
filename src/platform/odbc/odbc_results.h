// Reading what an executed statement gives: every result in order, each described with ADO types and
// fully fetched, and the primary-key columns a table has by the driver's catalogue. The statement's
// thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/odbc/odbc_handles.h"

namespace qv::odbc {

// The connection's current database as the driver knows it ("" when it does not say).
std::string CurrentDatabase(const OdbcHandle& connection);

// Every result of `statement`, whose execution returned `executed`: a result set with rows for each
// statement that selected, one with the rows touched (has_rows false) for each change. A column read
// from a table names its table, column and the table's database when the driver tells them. Throws
// ado::ProviderError at the first failed statement.
std::vector<ado::ResultSet> ReadResults(const OdbcHandle& statement, SQLRETURN executed);

// The primary-key columns of `table` in `database` ("": the current one) on `connection`, in key order;
// none when the driver cannot tell.
std::vector<std::string> PrimaryKeyColumns(const OdbcHandle& connection, const std::string& database,
                                           const std::string& table);

}  // namespace qv::odbc
