// ODBC handles and their diagnostics.
#include "platform/odbc/odbc_handles.h"

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/odbc/odbc_functions.h"

namespace qv::odbc {

namespace {

Diagnostic ReadDiagnostic(SQLSMALLINT handle_type, SQLHANDLE handle) {
    std::vector<Diagnostic> records;
    for (SQLSMALLINT record = 1;; ++record) {
        auto read = GetDiagnosticRecord(handle_type, handle, record);
        if (!read) break;
        records.push_back(
            {std::move(read->sql_state), read->native_error, std::string(StripComponentPrefixes(read->message)), {}});
    }
    if (records.empty()) return {};
    // Warnings (class 01) and PRINT texts come before and between errors; the first error is what failed.
    std::size_t chosen = 0;
    while (chosen < records.size() && records[chosen].sql_state.rfind("01", 0) == 0) ++chosen;
    if (chosen == records.size()) chosen = 0;
    Diagnostic diagnostic = std::move(records[chosen]);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i != chosen) diagnostic.others.push_back(std::move(records[i].message));
    }
    return diagnostic;
}

}  // namespace

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    const SQLRETURN rc = Odbc().SQLAllocHandle(type, parent, &handle_);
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
    if (handle_ != SQL_NULL_HANDLE) Odbc().SQLFreeHandle(type_, handle_);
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

Diagnostic ReadDiagnostic(const OdbcHandle& handle) {
    return ReadDiagnostic(handle.type(), handle.get());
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
    throw ado::ProviderError(FailureText(ReadDiagnostic(handle), fmt::format("[ODBC] {} failed.", what)));
}

}  // namespace qv::odbc
