// The functions of the ODBC driver manager (unixODBC) that the provider calls, reached through the ODBC
// module libqvlink_odbc.so, so that the driver manager and what lies under it are loaded only when the
// first server connection opens. The module exports one C function, kOdbcEntry, that hands out the table.
// Any thread.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace qv::odbc {

struct OdbcFunctions {
    decltype(&::SQLAllocHandle) SQLAllocHandle;
    decltype(&::SQLFreeHandle) SQLFreeHandle;
    decltype(&::SQLSetEnvAttr) SQLSetEnvAttr;
    decltype(&::SQLSetConnectAttr) SQLSetConnectAttr;
    decltype(&::SQLGetConnectAttr) SQLGetConnectAttr;
    decltype(&::SQLSetStmtAttr) SQLSetStmtAttr;
    decltype(&::SQLDriverConnect) SQLDriverConnect;
    decltype(&::SQLDisconnect) SQLDisconnect;
    decltype(&::SQLEndTran) SQLEndTran;
    decltype(&::SQLCancel) SQLCancel;
    decltype(&::SQLExecDirect) SQLExecDirect;
    decltype(&::SQLMoreResults) SQLMoreResults;
    decltype(&::SQLNumResultCols) SQLNumResultCols;
    decltype(&::SQLRowCount) SQLRowCount;
    decltype(&::SQLDescribeCol) SQLDescribeCol;
    decltype(&::SQLColAttribute) SQLColAttribute;
    decltype(&::SQLFetch) SQLFetch;
    decltype(&::SQLGetData) SQLGetData;
    decltype(&::SQLGetDiagRec) SQLGetDiagRec;
    decltype(&::SQLPrimaryKeys) SQLPrimaryKeys;
};

// The module's file name (platform/system/module_loader.h finds it).
inline constexpr const char* kOdbcModule = "libqvlink_odbc.so";
// Its entry: const OdbcFunctions* qvlink_odbc_functions().
inline constexpr const char* kOdbcEntry = "qvlink_odbc_functions";

// The driver manager's functions, the module loaded on the first call. Throws ado::ProviderError when the
// module cannot be loaded.
const OdbcFunctions& Odbc();

}  // namespace qv::odbc
