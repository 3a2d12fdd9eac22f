// The ODBC provider: connect with a login time-out, run each batch with SQLExecDirect and walk every
// result it gives, keep ADO's transaction calls on the driver's commit mode, cancel through SQLCancel.
#include "platform/odbc/odbc_provider.h"

#include <cstdint>
#include <mutex>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "platform/odbc/odbc_handles.h"
#include "platform/odbc/odbc_values.h"

namespace qv::odbc {
namespace {

SQLPOINTER IntegerAttribute(long value) { return reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(value)); }

SQLLEN NumberAttribute(const OdbcHandle& statement, SQLUSMALLINT column, SQLUSMALLINT field) {
    SQLLEN value = 0;
    const SQLRETURN rc = SQLColAttribute(statement.get(), column, field, nullptr, 0, nullptr, &value);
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
    if (!info.base_table.empty())
        info.base_column = ColumnTextAttribute(statement.get(), column, SQL_DESC_BASE_COLUMN_NAME);
    info.identity = NumberAttribute(statement, column, SQL_DESC_AUTO_UNIQUE_VALUE) == SQL_TRUE;
    return described;
}

ado::ResultSet ReadRows(const OdbcHandle& statement, SQLSMALLINT column_count) {
    ado::ResultSet result;
    result.has_rows = true;
    std::vector<DescribedColumn> columns;
    for (SQLSMALLINT c = 1; c <= column_count; ++c) columns.push_back(Describe(statement, static_cast<SQLUSMALLINT>(c)));
    for (const auto& column : columns) result.columns.push_back(column.info);
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement.get());
        if (rc == SQL_NO_DATA) break;
        Check(rc, statement, "SQLFetch");
        std::vector<vb::Variant> row;
        row.reserve(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c)
            row.push_back(ReadValue(statement, static_cast<SQLUSMALLINT>(c + 1), columns[c].driver, columns[c].info.type));
        result.rows.push_back(std::move(row));
    }
    return result;
}

class OdbcProvider final : public ado::Provider {
public:
    // `target` names the server (or file) in messages.
    OdbcProvider(const std::string& odbc_connection_string, long login_timeout, std::string_view driver_name,
                 std::string_view target)
        : environment_(SQL_HANDLE_ENV, SQL_NULL_HANDLE) {
        Check(SQLSetEnvAttr(environment_.get(), SQL_ATTR_ODBC_VERSION, IntegerAttribute(SQL_OV_ODBC3), 0),
              environment_, "SQLSetEnvAttr");
        connection_ = OdbcHandle(SQL_HANDLE_DBC, environment_.get());
        Check(SQLSetConnectAttr(connection_.get(), SQL_ATTR_LOGIN_TIMEOUT, IntegerAttribute(login_timeout), 0),
              connection_, "SQLSetConnectAttr");
        const SQLRETURN rc = DriverConnect(connection_.get(), odbc_connection_string);
        if (!Succeeded(rc)) {
            const Diagnostic diagnostic = ReadDiagnostic(connection_);
            std::string text =
                fmt::format("Cannot connect to '{}': {}", target, FailureText(diagnostic, "the driver refused."));
            // FreeTDS gives the reason (an unknown host, a refused port) in the records after the error.
            if (!diagnostic.others.empty()) text += fmt::format(" ({})", fmt::join(diagnostic.others, " "));
            // The driver manager reports a driver it cannot load as a warning or an IM state.
            const std::string_view state_class = std::string_view(diagnostic.sql_state).substr(0, 2);
            if (state_class == "IM" || state_class == "01")
                text += fmt::format(" (is the ODBC driver '{}' installed and named in /etc/odbcinst.ini?)", driver_name);
            throw ado::ProviderError("[ODBC] " + text);
        }
        connected_ = true;
    }
    ~OdbcProvider() override { Close(); }

    std::vector<ado::ResultSet> Execute(std::string_view batch) override {
        Require();
        OdbcHandle statement(SQL_HANDLE_STMT, connection_.get());
        // A driver without time-outs runs the statement without one.
        if (command_timeout_ > 0)
            SQLSetStmtAttr(statement.get(), SQL_ATTR_QUERY_TIMEOUT, IntegerAttribute(command_timeout_), 0);
        const Running running(*this, statement);
        std::vector<ado::ResultSet> results;
        SQLRETURN rc = ExecDirect(statement.get(), batch);
        for (;;) {
            // SQL_NO_DATA from the first statement is a change that touched no row.
            if (rc != SQL_NO_DATA) Check(rc, statement, "SQLExecDirect");
            SQLSMALLINT column_count = 0;
            Check(SQLNumResultCols(statement.get(), &column_count), statement, "SQLNumResultCols");
            if (column_count > 0) {
                results.push_back(ReadRows(statement, column_count));
            } else {
                SQLLEN count = -1;
                Check(SQLRowCount(statement.get(), &count), statement, "SQLRowCount");
                ado::ResultSet changed;
                changed.records_affected = rc == SQL_NO_DATA ? 0 : static_cast<long>(count);
                results.push_back(std::move(changed));
            }
            rc = SQLMoreResults(statement.get());
            if (rc == SQL_NO_DATA) break;
        }
        return results;
    }

    void BeginTrans() override {
        Require();
        if (transaction_depth_ == 0)
            Check(SQLSetConnectAttr(connection_.get(), SQL_ATTR_AUTOCOMMIT, IntegerAttribute(SQL_AUTOCOMMIT_OFF), 0),
                  connection_, "SQLSetConnectAttr");
        ++transaction_depth_;
    }
    void CommitTrans() override {
        Require();
        if (transaction_depth_ == 0)
            throw ado::ProviderError("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
        if (transaction_depth_ == 1) EndTransaction(SQL_COMMIT);
        --transaction_depth_;
    }
    void RollbackTrans() override {
        Require();
        if (transaction_depth_ == 0)
            throw ado::ProviderError("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
        // As on the server, a rollback ends every nested transaction at once.
        transaction_depth_ = 0;
        EndTransaction(SQL_ROLLBACK);
    }
    void Cancel() override {
        std::lock_guard lock(running_mutex_);
        if (running_ != SQL_NULL_HANDLE) SQLCancel(running_);
    }
    void SetCommandTimeout(long seconds) override { command_timeout_ = seconds; }
    void Close() override {
        if (!connected_) return;
        connected_ = false;
        // Closing with a transaction still open rolls it back, as the server does.
        if (transaction_depth_ > 0) SQLEndTran(SQL_HANDLE_DBC, connection_.get(), SQL_ROLLBACK);
        transaction_depth_ = 0;
        SQLDisconnect(connection_.get());
        connection_.Reset();
        environment_.Reset();
    }

private:
    // Makes the statement in flight reachable by Cancel for as long as it runs.
    class Running {
    public:
        Running(OdbcProvider& provider, const OdbcHandle& statement) : provider_(provider) {
            std::lock_guard lock(provider_.running_mutex_);
            provider_.running_ = statement.get();
        }
        ~Running() {
            std::lock_guard lock(provider_.running_mutex_);
            provider_.running_ = SQL_NULL_HANDLE;
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        OdbcProvider& provider_;
    };

    void Require() const {
        if (!connected_) throw ado::ProviderError("The connection is closed.");
    }
    void EndTransaction(SQLSMALLINT completion) {
        Check(SQLEndTran(SQL_HANDLE_DBC, connection_.get(), completion), connection_, "SQLEndTran");
        Check(SQLSetConnectAttr(connection_.get(), SQL_ATTR_AUTOCOMMIT, IntegerAttribute(SQL_AUTOCOMMIT_ON), 0),
              connection_, "SQLSetConnectAttr");
    }

    OdbcHandle environment_;
    OdbcHandle connection_;
    bool connected_ = false;
    int transaction_depth_ = 0;
    long command_timeout_ = 0;
    std::mutex running_mutex_;
    SQLHSTMT running_ = SQL_NULL_HANDLE;
};

}  // namespace

std::unique_ptr<ado::Provider> OpenOdbcProvider(const ado::ConnectionString& connection) {
    return OpenOdbcProvider(connection, DriverFromEnvironment(connection));
}

std::unique_ptr<ado::Provider> OpenOdbcProvider(const ado::ConnectionString& connection, const OdbcDriver& driver) {
    return std::make_unique<OdbcProvider>(BuildOdbcConnectionString(connection, driver),
                                          LoginTimeoutSeconds(connection), driver.name,
                                          ServerOf(connection));
}

}  // namespace qv::odbc
