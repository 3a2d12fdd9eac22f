// ado::Connection over a provider; provider failures become ado::Error with the provider's description.
#include "platform/ado/connection.h"

#include "platform/ado/ado_errors.h"
#include "platform/ado/connection_string.h"
#include "platform/ado/provider_openers.h"
#include "platform/ado/recordset_rows.h"

namespace qv::ado {

Connection::~Connection() {
    if (!provider_) return;
    try {
        provider_->Close();
    } catch (...) {
        // A connection going away cannot report anything.
    }
}

// Runs `action` with Errors() emptied; a provider's failure (a provider error or a VB run-time error) is
// recorded there and raised as ado::Error. Any other exception (out of memory, a fault) goes on as it is.
template <typename Action>
auto Connection::Guarded(Action&& action) -> decltype(action()) {
    errors_.clear();
    try {
        return action();
    } catch (const Error& error) {
        errors_.push_back({error.number, error.description});
        throw;
    } catch (const ProviderError& error) {
        errors_.push_back({kErrStatement, error.what()});
        Raise(kErrStatement, error.what());
    } catch (const vb::Error& error) {
        errors_.push_back({kErrStatement, error.what()});
        Raise(kErrStatement, error.what());
    }
}

Provider& Connection::RequireProvider() {
    if (!provider_) Raise(kErrConnectionInvalid);
    return *provider_;
}

void Connection::Open(std::string_view connection_string) {
    Guarded([&] {
        if (provider_) Raise(kErrObjectOpen);
        if (!connection_string.empty()) connection_string_ = std::string(connection_string);
        const ado::ConnectionString parsed = ParseConnectionString(connection_string_);
        std::unique_ptr<Provider> provider = OpenProvider(parsed);
        provider->SetCommandTimeout(command_timeout_);
        provider_ = std::move(provider);
    });
}

void Connection::SetCommandTimeout(long seconds) {
    command_timeout_ = seconds;
    if (provider_) provider_->SetCommandTimeout(seconds);
}

std::vector<ResultSet> Connection::Run(std::string_view batch) {
    return Guarded([&] {
        Provider& provider = RequireProvider();
        if (batch.empty()) Raise(kErrNoCommandText);  // ADO refuses an empty command text before the server sees it
        return keep_readings_ ? provider.ExecuteKept(batch) : provider.Execute(batch);
    });
}

std::shared_ptr<const ResultSet> Connection::ReadKept(std::string_view sql) {
    return Guarded([&] {
        Provider& provider = RequireProvider();
        if (sql.empty()) Raise(kErrNoCommandText);
        return provider.ReadKept(sql);
    });
}

RecordsetPtr Connection::Execute(std::string_view sql, long* records_affected, int options) {
    if (options != adCmdText && options != -1) Raise(kErrArguments);
    std::vector<ResultSet> results = Run(sql);
    ResultSet first;
    if (!results.empty()) {
        first = std::move(results.front());
        results.erase(results.begin());
    }
    if (records_affected) *records_affected = first.records_affected;
    auto recordset = std::make_shared<Recordset>();
    RecordsetAccess::Attach(*recordset, std::move(first), std::move(results), weak_from_this().lock(), std::string(sql),
                            adOpenForwardOnly, adLockReadOnly);
    return recordset;
}

void Connection::BeginTrans() {
    Guarded([&] { RequireProvider().BeginTrans(); });
}

void Connection::CommitTrans() {
    Guarded([&] { RequireProvider().CommitTrans(); });
}

void Connection::RollbackTrans() {
    Guarded([&] { RequireProvider().RollbackTrans(); });
}

void Connection::BeginSnapshot() {
    Guarded([&] { RequireProvider().BeginSnapshot(); });
}

void Connection::EndSnapshot() {
    // A read transaction that cannot end is rolled back by the engine: there is nothing to report.
    if (provider_) provider_->EndSnapshot();
}

void Connection::PauseSnapshot() {
    if (provider_) provider_->PauseSnapshot();
}

std::optional<std::string> Connection::ChangeStamp(const std::vector<std::string>& tables,
                                                   const std::vector<std::string>& objects) {
    if (!provider_) return std::nullopt;
    try {
        return provider_->ChangeStamp(tables, objects);
    } catch (const ProviderError&) {
        return std::nullopt;
    }
}

std::string Connection::ClockText() {
    return Guarded([&] { return RequireProvider().ClockText(); });
}

void Connection::Cancel() {
    if (provider_) provider_->Cancel();
}

void Connection::Close() {
    Guarded([&] {
        if (!provider_) Raise(kErrObjectClosed);
        std::unique_ptr<Provider> closing = std::move(provider_);
        closing->Close();
    });
}

}  // namespace qv::ado
