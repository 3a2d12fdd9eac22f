// ado::Connection: one open database session over a provider (the embedded engine for the Data Source
// "(embedded)", a server provider otherwise), running T-SQL batches into fully fetched recordsets.
// A connection and its recordsets belong to one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ado/provider.h"
#include "qvlink/recordset.h"

namespace qv::ado {

// One entry of Connection::Errors.
struct ErrorItem {
    int number = 0;
    std::string description;
};

class Connection : public vb::Object, public std::enable_shared_from_this<Connection> {
public:
    static ConnectionPtr Create() { return std::make_shared<Connection>(); }
    ~Connection() override;

    // Opens with `connection_string`, or with ConnectionString() when it is empty. A failure raises
    // ado::Error with the provider's description and leaves the connection closed.
    void Open(std::string_view connection_string = {});
    const std::string& ConnectionString() const { return connection_string_; }
    void SetConnectionString(std::string text) { connection_string_ = std::move(text); }

    long ConnectionTimeout() const { return connection_timeout_; }
    void SetConnectionTimeout(long seconds) { connection_timeout_ = seconds; }
    long CommandTimeout() const { return command_timeout_; }
    void SetCommandTimeout(long seconds);
    int CursorLocation() const { return cursor_location_; }
    void SetCursorLocation(int location) { cursor_location_ = location; }

    // Runs `sql` and returns its first result as a read-only recordset (closed when that statement returns
    // no rows); the further results come through NextRecordset. `records_affected` receives the count of
    // the first statement.
    RecordsetPtr Execute(std::string_view sql, long* records_affected = nullptr, int options = adCmdText);
    // Runs a batch and returns every result; failures raise ado::Error and are kept in Errors().
    std::vector<ResultSet> Run(std::string_view batch);
    // Runs `sql` as a kept reading (see KeptReading) and returns its first result, shared with what the engine
    // kept of that reading (Provider::ReadKept); failures raise ado::Error and are kept in Errors().
    std::shared_ptr<const ResultSet> ReadKept(std::string_view sql);

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    // See Provider::BeginSnapshot.
    void BeginSnapshot();
    void EndSnapshot();
    void PauseSnapshot();

    int State() const { return provider_ ? adStateOpen : adStateClosed; }
    // The provider's change stamp of `tables` and `objects` (see Provider::ChangeStamp); nothing when
    // closed, when the provider cannot tell or when reading it fails.
    std::optional<std::string> ChangeStamp(const std::vector<std::string>& tables,
                                           const std::vector<std::string>& objects = {});
    // Whether the provider tells its clock without a statement (see Provider::TellsClock); false when closed.
    bool TellsClock() const { return provider_ && provider_->TellsClock(); }
    // The provider's clock text (see Provider::ClockText); failures raise ado::Error and are kept in Errors().
    std::string ClockText();
    void Cancel();
    void Close();
    // The errors of the last failed operation; emptied when the next operation starts.
    const std::vector<ErrorItem>& Errors() const { return errors_; }

private:
    friend class KeptReading;
    Provider& RequireProvider();
    template <typename Action>
    auto Guarded(Action&& action) -> decltype(action());

    std::unique_ptr<Provider> provider_;
    std::string connection_string_;
    long connection_timeout_ = 15;
    long command_timeout_ = 30;
    int cursor_location_ = adUseServer;
    std::vector<ErrorItem> errors_;
    bool keep_readings_ = false;  // a KeptReading is alive
};

// While it lives, the batches its connection (if any) runs go through Provider::ExecuteKept: a caller's
// opt-in for one lookup whose answer depends on nothing but the rows of the tables it reads.
class KeptReading {
public:
    explicit KeptReading(ConnectionPtr connection) : connection_(std::move(connection)) {
        if (connection_) connection_->keep_readings_ = true;
    }
    ~KeptReading() {
        if (connection_) connection_->keep_readings_ = false;
    }
    KeptReading(const KeptReading&) = delete;
    KeptReading& operator=(const KeptReading&) = delete;

private:
    ConnectionPtr connection_;
};

}  // namespace qv::ado
