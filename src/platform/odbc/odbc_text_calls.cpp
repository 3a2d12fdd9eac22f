// Narrow ODBC calls with UTF-8 text, each name or message read whole however long it is.
#include "platform/odbc/odbc_text_calls.h"

#include <algorithm>
#include <vector>

#include "platform/odbc/odbc_functions.h"

namespace qv::odbc {
namespace {

bool Succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

std::string Text(const std::vector<SQLCHAR>& buffer, SQLSMALLINT length) {
    const std::size_t size = std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), buffer.size() - 1);
    return std::string(reinterpret_cast<const char*>(buffer.data()), size);
}

// Calls `call(buffer, &length)` again with room enough when the first buffer was too small.
template <typename Call>
SQLRETURN WithRoom(std::vector<SQLCHAR>& buffer, SQLSMALLINT& length, Call call) {
    SQLRETURN rc = call(buffer, length);
    if (Succeeded(rc) && length >= static_cast<SQLSMALLINT>(buffer.size())) {
        buffer.resize(static_cast<std::size_t>(length) + 1);
        rc = call(buffer, length);
    }
    return rc;
}

}  // namespace

SQLRETURN DriverConnect(SQLHDBC connection, const std::string& connection_string) {
    std::string text = connection_string;
    return Odbc().SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                   static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
}

SQLRETURN ExecDirect(SQLHSTMT statement, std::string_view sql) {
    std::string text(sql);
    return Odbc().SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()),
                                static_cast<SQLINTEGER>(text.size()));
}

std::optional<DiagnosticRecord> GetDiagnosticRecord(SQLSMALLINT handle_type, SQLHANDLE handle, SQLSMALLINT record) {
    DiagnosticRecord out;
    SQLCHAR state[6] = {};
    std::vector<SQLCHAR> message(1024);
    SQLSMALLINT length = 0;
    const SQLRETURN rc = WithRoom(message, length, [&](std::vector<SQLCHAR>& buffer, SQLSMALLINT& size) {
        return Odbc().SQLGetDiagRec(handle_type, handle, record, state, &out.native_error, buffer.data(),
                                    static_cast<SQLSMALLINT>(buffer.size()), &size);
    });
    if (!Succeeded(rc)) return std::nullopt;
    out.sql_state = reinterpret_cast<const char*>(state);
    out.message = Text(message, length);
    return out;
}

SQLRETURN DescribeColumn(SQLHSTMT statement, SQLUSMALLINT column, ColumnDescription& out) {
    std::vector<SQLCHAR> name(256);
    SQLSMALLINT length = 0;
    const SQLRETURN rc = WithRoom(name, length, [&](std::vector<SQLCHAR>& buffer, SQLSMALLINT& size) {
        return Odbc().SQLDescribeCol(statement, column, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()), &size,
                                     &out.sql_type, &out.column_size, &out.decimal_digits, &out.nullable);
    });
    out.name = Succeeded(rc) ? Text(name, length) : std::string{};
    return rc;
}

std::string ColumnTextAttribute(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field) {
    std::vector<SQLCHAR> text(256);
    SQLSMALLINT length = 0;
    const SQLRETURN rc = WithRoom(text, length, [&](std::vector<SQLCHAR>& buffer, SQLSMALLINT& size) {
        return Odbc().SQLColAttribute(statement, column, field, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()),
                                      &size, nullptr);
    });
    return Succeeded(rc) ? Text(text, length) : std::string{};
}

}  // namespace qv::odbc
