// Reading what an executed statement gives: every result in order, each described with ADO types and
// fully fetched, and the primary-key columns a table has by the driver's catalogue. The statement's
// thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/odbc/odbc_handles.h"

namespace qv::odbc {

// Every result of `statement`, whose execution returned `executed`: a result set with rows for each
// statement that selected, one with the rows touched (has_rows false) for each change. Throws
// ado::ProviderError at the first failed statement.
std::vector<ado::ResultSet> ReadResults(const OdbcHandle& statement, SQLRETURN executed);

// The primary-key columns of `table` on `connection`, in key order; none when the driver cannot tell.
std::vector<std::string> PrimaryKeyColumns(const OdbcHandle& connection, const std::string& table);

}  // namespace qv::odbc
