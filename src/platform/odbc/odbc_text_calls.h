// The ODBC calls that carry text, in the narrow form with UTF-8 text: FreeTDS reads its narrow calls
// in ClientCharset (UTF-8) once connected, and the SQLite driver has no other form. (FreeTDS's wide
// calls send each UTF-8 byte as a character of its own, so they are not used.) A handle's thread only.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string>
#include <string_view>

namespace qv::odbc {

SQLRETURN DriverConnect(SQLHDBC connection, const std::string& connection_string);
SQLRETURN ExecDirect(SQLHSTMT statement, std::string_view sql);

// One diagnostic record; nothing when there is no such record.
struct DiagnosticRecord {
    std::string sql_state;
    SQLINTEGER native_error = 0;
    std::string message;
};
std::optional<DiagnosticRecord> GetDiagnosticRecord(SQLSMALLINT handle_type, SQLHANDLE handle, SQLSMALLINT record);

// A column's name with its SQL type, size, digits and nullability.
struct ColumnDescription {
    std::string name;
    SQLSMALLINT sql_type = SQL_UNKNOWN_TYPE;
    SQLULEN column_size = 0;
    SQLSMALLINT decimal_digits = 0;
    SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
};
SQLRETURN DescribeColumn(SQLHSTMT statement, SQLUSMALLINT column, ColumnDescription& out);

// A text attribute of a result column ("" when the driver has none).
std::string ColumnTextAttribute(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field);

}  // namespace qv::odbc
