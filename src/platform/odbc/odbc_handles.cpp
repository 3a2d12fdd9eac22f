// ODBC handles and their diagnostics.
#include "platform/odbc/odbc_handles.h"

#include <fmt/format.h>

#include "platform/ado/provider.h"

namespace qv::odbc {

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    const SQLRETURN rc = SQLAllocHandle(type, parent, &handle_);
    if (Succeeded(rc)) return;
    handle_ = SQL_NULL_HANDLE;
    if (parent == SQL_NULL_HANDLE) throw ado::ProviderError("[ODBC] The ODBC driver manager could not start.");
    const SQLSMALLINT parent_type = type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
    throw ado::ProviderError(FailureText(ReadDiagnostic(parent_type, parent), "[ODBC] Out of handles."));
}

OdbcHandle& OdbcHandle::operator=(OdbcHandle&& other) noexcept {
    if (this != &other) {
        Reset();
        type_ = other.type_;
        handle_ = other.handle_;
        other.handle_ = SQL_NULL_HANDLE;
    }
    return *this;
}

void OdbcHandle::Reset() {
    if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
    handle_ = SQL_NULL_HANDLE;
}

std::string_view StripComponentPrefixes(std::string_view text) {
    while (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) break;
        text.remove_prefix(close + 1);
    }
    return text;
}

Diagnostic ReadDiagnostic(SQLSMALLINT handle_type, SQLHANDLE handle) {
    Diagnostic first;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::string message(1024, '\0');
        SQLRETURN rc = SQLGetDiagRec(handle_type, handle, record, state, &native,
                                     reinterpret_cast<SQLCHAR*>(message.data()),
                                     static_cast<SQLSMALLINT>(message.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            message.assign(static_cast<std::size_t>(length) + 1, '\0');
            rc = SQLGetDiagRec(handle_type, handle, record, state, &native,
                               reinterpret_cast<SQLCHAR*>(message.data()),
                               static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!Succeeded(rc)) break;
        message.resize(std::min<std::size_t>(static_cast<std::size_t>(length), message.size()));
        Diagnostic current{reinterpret_cast<const char*>(state), native,
                           std::string(StripComponentPrefixes(message))};
        // Warnings (class 01) and PRINT texts come before and between errors; the error is what failed.
        const bool warning = current.sql_state.rfind("01", 0) == 0;
        if (!warning) return current;
        if (first.sql_state.empty()) first = std::move(current);
    }
    return first;
}

std::string FailureText(const Diagnostic& diagnostic, std::string_view fallback) {
    if (diagnostic.sql_state == "HYT00" || diagnostic.sql_state == "HYT01")
        return "Timeout expired. The timeout period elapsed prior to completion of the operation.";
    if (diagnostic.sql_state == "HY008") return "Operation cancelled by user.";
    if (diagnostic.message.empty()) return std::string(fallback);
    return diagnostic.message;
}

void Check(SQLRETURN rc, const OdbcHandle& handle, std::string_view what) {
    if (Succeeded(rc)) return;
    throw ado::ProviderError(
        FailureText(ReadDiagnostic(handle.type(), handle.get()), fmt::format("[ODBC] {} failed.", what)));
}

}  // namespace qv::odbc
