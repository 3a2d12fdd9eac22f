// The embedded engine's ado::Provider: parses each batch with platform/tsql, runs it with the
// interpreter on an EmbeddedSession, and registers itself in the list behind master.dbo.sysprocesses.
// One provider per connection, one thread at a time.
#include "platform/sqlite/embedded_provider.h"

#include <cstdlib>
#include <utility>

#include "platform/ado/provider_openers.h"
#include "platform/sqlite/connection_marks.h"
#include "platform/sqlite/connection_pool.h"
#include "platform/sqlite/connection_registry.h"
#include "platform/sqlite/session.h"
#include "platform/sqlite/sql_datetime.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/table_changes.h"
#include "platform/system/clock.h"
#include "platform/system/data_folder.h"
#include "platform/system/processes.h"
#include "platform/system/system_info.h"
#include "platform/system/thread_state.h"

namespace qv::sqlite {
namespace {

// The thread's clock now as a datetime (rounded to the server's steps of its time): GETDATE's value.
SqlDateTime DateTimeNow() {
    const platform::LocalTime now = platform::CurrentClock().Now();
    return FromCivil({now.year, now.month, now.day, now.hour, now.minute, now.second, now.millisecond});
}

std::string FirstGiven(const ado::ConnectionString& connection, std::initializer_list<std::string_view> keys) {
    for (auto key : keys) {
        std::string value = connection.Get(key);
        if (!value.empty()) return value;
    }
    return {};
}

class EmbeddedProvider final : public ado::Provider {
public:
    explicit EmbeddedProvider(const ConnectionOptions& options)
        : engine_(TakeEngineConnection(options)), marks_(MarksFileOf(engine_.connection->Handle())) {
        // A connection kept listed while idle marks itself in use again, and writes nothing to master.
        if (engine_.listed_spid != 0 && MarkInUse(marks_, engine_.listed_spid)) {
            spid_ = engine_.listed_spid;
            return;
        }
        if (engine_.listed_spid != 0) UnregisterConnection(*engine_.connection, std::exchange(engine_.listed_spid, 0));
        const ConnectionContext& context = engine_.connection->Context();
        const OpenConnection listed{context.host_name, context.program_name, context.main_database,
                                    StoredText(DateTimeNow())};
        const bool marked = engine_.connection->ConnectionListMarked() && !marks_.empty();
        spid_ = RegisterConnection(*engine_.connection, listed, marked);
        if (!marked) return;
        if (MarkInUse(marks_, spid_)) {
            engine_.listed_spid = spid_;
            return;
        }
        // No mark to be had (the folder's marks file cannot be made): listed while open only, as a row that
        // counts while its process runs.
        UnregisterConnection(*engine_.connection, spid_);
        spid_ = RegisterConnection(*engine_.connection, listed, false);
    }
    ~EmbeddedProvider() override { Close(); }

    std::vector<ado::ResultSet> Execute(std::string_view batch) override {
        Require();
        DeadlineScope deadline(*engine_.connection, command_timeout_);
        const SharedVersionReadings shared(*engine_.connection);
        return engine_.session->Translations().Run(batch, *engine_.session);
    }
    std::vector<ado::ResultSet> ExecuteKept(std::string_view batch) override {
        Require();
        const KeepingReadings keeping(*engine_.session);
        return Execute(batch);
    }
    std::shared_ptr<const ado::ResultSet> ReadKept(std::string_view batch) override {
        Require();
        const KeepingReadings keeping(*engine_.session, true);
        std::vector<ado::ResultSet> results = Execute(batch);
        if (results.empty()) return std::make_shared<const ado::ResultSet>();
        if (results.front().kept) return std::move(results.front().kept);
        return std::make_shared<const ado::ResultSet>(std::move(results.front()));
    }
    void BeginTrans() override {
        Require();
        engine_.session->BeginTransaction();
    }
    void CommitTrans() override {
        Require();
        engine_.session->CommitTransaction();
    }
    void RollbackTrans() override {
        Require();
        engine_.session->RollbackTransaction();
    }
    void BeginSnapshot() override {
        Require();
        engine_.session->BeginSnapshot();
    }
    void EndSnapshot() override {
        if (engine_.session) engine_.session->EndSnapshot();
    }
    void PauseSnapshot() override {
        if (engine_.session) engine_.session->PauseSnapshot();
    }
    void Cancel() override {
        if (engine_.connection) engine_.connection->Interrupt();
    }
    void SetCommandTimeout(long seconds) override { command_timeout_ = seconds; }
    std::optional<std::string> ChangeStamp(const std::vector<std::string>& tables,
                                           const std::vector<std::string>& objects) override {
        Require();
        // A kept stamp that still holds is answered within the snapshot, whose read transaction stays open.
        if (std::optional<std::string> kept = KeptTableChangeStamp(*engine_.connection, tables, objects)) return kept;
        // Reading it may give a table its counting triggers, which a snapshot's read transaction cannot hold.
        engine_.session->PauseSnapshot();
        return TableChangeStamp(*engine_.connection, tables, objects);
    }
    bool TellsClock() const override { return true; }
    // GETDATE's value in the style 120 CONVERT writes a datetime in, whose 19 characters char(19) holds whole.
    std::string ClockText() override {
        Require();
        return StyledText(DateTimeNow(), 120).value();
    }
    void Close() override {
        if (!engine_.connection) return;
        // A child made by fork() leaves its parent's connection to the parent: its transaction and its row
        // in the open-connection list are the parent's.
        if (engine_.process != platform::ThisProcessId()) return ReleaseEngineConnection(std::exchange(engine_, {}));
        try {
            // Closing with a transaction still open rolls it back, as the server does; a snapshot ends.
            engine_.session->EndAllSnapshots();
            if (engine_.session->InTransaction()) engine_.session->RollbackTransaction();
            if (engine_.listed_spid != 0)
                MarkIdle(marks_, engine_.listed_spid);
            else
                UnregisterConnection(*engine_.connection, spid_);
        } catch (const ado::ProviderError&) {
            // The row of a connection that could not say goodbye goes when its process ends.
        }
        ReleaseEngineConnection(std::move(engine_));
        engine_ = {};
    }

private:
    void Require() const {
        if (!engine_.connection) throw ado::ProviderError("The connection is closed.");
    }

    EngineConnection engine_;
    std::string marks_;  // the file that marks the listed connections of its master in use
    int spid_ = 0;
    long command_timeout_ = 0;  // seconds a batch may run; 0: no limit
};

}  // namespace

std::filesystem::path DefaultDatabaseFolder() {
    // Asked at every open, nearly always of the same data folder: "database" is joined to it again only when
    // the data folder differs from the last one.
    return LastMadeFor(platform::DataFolder().native(),
                       [](const std::string& data) { return std::filesystem::path(data) / "database"; });
}

std::unique_ptr<ado::Provider> OpenEmbeddedProvider(const ado::ConnectionString& connection) {
    ConnectionOptions options;
    const std::string folder = connection.Get("Database Folder");
    options.folder = folder.empty() ? DefaultDatabaseFolder() : std::filesystem::path(folder);
    const std::string catalog = FirstGiven(connection, {"Initial Catalog", "Database"});
    if (!catalog.empty()) options.initial_catalog = catalog;
    options.program_name = FirstGiven(connection, {"Application Name", "App"});
    options.host_name = FirstGiven(connection, {"Workstation ID", "WSID"});
    if (options.host_name.empty()) options.host_name = platform::ComputerName();
    return std::make_unique<EmbeddedProvider>(options);
}

void RegisterEmbeddedProvider() {
    ado::SetEmbeddedProviderOpener(&OpenEmbeddedProvider);
}

}  // namespace qv::sqlite
