// The ODBC provider: connect with a login time-out, run each batch with SQLExecDirect and walk every
// result it gives, keep ADO's transaction calls on the driver's commit mode, cancel through SQLCancel.
#include "platform/odbc/odbc_provider.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "platform/ado/provider_openers.h"
#include "platform/odbc/odbc_functions.h"
#include "platform/odbc/odbc_handles.h"
#include "platform/odbc/odbc_results.h"
#include "platform/vb/ascii.h"

namespace qv::odbc {
namespace {

SQLPOINTER IntegerAttribute(long value) {
    return reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(value));
}

class OdbcProvider final : public ado::Provider {
public:
    // `target` names the server (or file) in messages.
    OdbcProvider(const std::string& odbc_connection_string, long login_timeout, const OdbcDriver& driver,
                 std::string_view target)
        : environment_(SQL_HANDLE_ENV, SQL_NULL_HANDLE) {
        Check(Odbc().SQLSetEnvAttr(environment_.get(), SQL_ATTR_ODBC_VERSION, IntegerAttribute(SQL_OV_ODBC3), 0),
              environment_, "SQLSetEnvAttr");
        connection_ = OdbcHandle(SQL_HANDLE_DBC, environment_.get());
        Check(Odbc().SQLSetConnectAttr(connection_.get(), SQL_ATTR_LOGIN_TIMEOUT, IntegerAttribute(login_timeout), 0),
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
                text +=
                    fmt::format(" (is the ODBC driver '{}' installed and named in /etc/odbcinst.ini?)", driver.name);
            throw ado::ProviderError("[ODBC] " + text);
        }
        connected_ = true;
        // As ADO's client cursors do, have the server say which table and column each result column is
        // read from, so a recordset can write its changes back.
        if (driver.keys == OdbcKeySet::Sqlite) return;
        try {
            Execute("SET NO_BROWSETABLE ON");
        } catch (const ado::ProviderError&) {
            Close();
            throw;
        }
    }
    ~OdbcProvider() override { Close(); }

    std::vector<ado::ResultSet> Execute(std::string_view batch) override {
        Require();
        OdbcHandle statement(SQL_HANDLE_STMT, connection_.get());
        // A driver without time-outs runs the statement without one.
        if (command_timeout_ > 0)
            Odbc().SQLSetStmtAttr(statement.get(), SQL_ATTR_QUERY_TIMEOUT, IntegerAttribute(command_timeout_), 0);
        const Running running(*this, statement);
        const SQLRETURN executed = ExecDirect(statement.get(), batch);
        std::vector<ado::ResultSet> results = ReadResults(statement, executed);
        CompleteBaseTables(results);
        return results;
    }

    void BeginTrans() override {
        Require();
        if (transaction_depth_ == 0)
            Check(Odbc().SQLSetConnectAttr(connection_.get(), SQL_ATTR_AUTOCOMMIT, IntegerAttribute(SQL_AUTOCOMMIT_OFF),
                                           0),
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
        if (running_ != SQL_NULL_HANDLE) Odbc().SQLCancel(running_);
    }
    void SetCommandTimeout(long seconds) override { command_timeout_ = seconds; }
    void Close() override {
        if (!connected_) return;
        connected_ = false;
        // Closing with a transaction still open rolls it back, as the server does.
        if (transaction_depth_ > 0) Odbc().SQLEndTran(SQL_HANDLE_DBC, connection_.get(), SQL_ROLLBACK);
        transaction_depth_ = 0;
        Odbc().SQLDisconnect(connection_.get());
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
    // Keeps the database of a base table only when it is not the current one, and marks the primary-key
    // columns of the base tables, as the driver's catalogue has them (asked once per table).
    void CompleteBaseTables(std::vector<ado::ResultSet>& results) {
        std::optional<std::string> current;
        for (auto& result : results) {
            for (auto& column : result.columns) {
                if (column.base_table.empty()) continue;
                if (!current) current = CurrentDatabase(connection_);
                if (vb::ascii::EqualsNoCase(column.base_database, *current)) column.base_database.clear();
                const std::string table = vb::ascii::Lower(column.base_database + "." + column.base_table);
                auto known = primary_keys_.find(table);
                if (known == primary_keys_.end()) {
                    auto keys = PrimaryKeyColumns(connection_, column.base_database, column.base_table);
                    known = primary_keys_.emplace(table, std::move(keys)).first;
                }
                for (const auto& key : known->second)
                    if (vb::ascii::EqualsNoCase(key, column.base_column)) column.key = true;
            }
        }
    }
    void EndTransaction(SQLSMALLINT completion) {
        Check(Odbc().SQLEndTran(SQL_HANDLE_DBC, connection_.get(), completion), connection_, "SQLEndTran");
        Check(Odbc().SQLSetConnectAttr(connection_.get(), SQL_ATTR_AUTOCOMMIT, IntegerAttribute(SQL_AUTOCOMMIT_ON), 0),
              connection_, "SQLSetConnectAttr");
    }

    OdbcHandle environment_;
    OdbcHandle connection_;
    std::map<std::string, std::vector<std::string>> primary_keys_;  // by lower-case "database.table"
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
                                          LoginTimeoutSeconds(connection), driver, ServerOf(connection));
}

void RegisterOdbcProvider() {
    ado::SetServerProviderOpener([](const ado::ConnectionString& connection) { return OpenOdbcProvider(connection); });
}

}  // namespace qv::odbc
