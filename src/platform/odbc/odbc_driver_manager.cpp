// The ODBC module (see odbc_functions.h): built as libqvlink_odbc.so over unixODBC's driver manager,
// loaded by the library when the first server connection opens.
#include "platform/odbc/odbc_functions.h"

namespace {

constexpr qv::odbc::OdbcFunctions kDriverManager{
    &::SQLAllocHandle,  &::SQLFreeHandle,    &::SQLSetEnvAttr,    &::SQLSetConnectAttr, &::SQLGetConnectAttr,
    &::SQLSetStmtAttr,  &::SQLDriverConnect, &::SQLDisconnect,    &::SQLEndTran,        &::SQLCancel,
    &::SQLExecDirect,   &::SQLMoreResults,   &::SQLNumResultCols, &::SQLRowCount,       &::SQLDescribeCol,
    &::SQLColAttribute, &::SQLFetch,         &::SQLGetData,       &::SQLGetDiagRec,     &::SQLPrimaryKeys};

}  // namespace

extern "C" __attribute__((visibility("default"))) const qv::odbc::OdbcFunctions* qvlink_odbc_functions() {
    return &kDriverManager;
}
