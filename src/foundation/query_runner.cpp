#include "foundation/query_runner.h"

#include "foundation/failed_queries.h"
#include "foundation/local_time.h"
#include "foundation/logs.h"
#include "foundation/request_context.h"
#include "foundation/system_errors.h"
#include "platform/system/thread_state.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"

namespace qv::foundation {
namespace {

template <typename Object>
void CloseQuietly(std::shared_ptr<Object>& object) {
    if (!object) return;
    try {
        if (object->State() != ado::adStateClosed) {
            object->Cancel();
            object->Close();
        }
    } catch (...) {
        DescriptionOfSystemError();  // a system error only ends the closing
    }
    object.reset();
}

// A read result holds nothing to close.
void CloseQuietly(std::shared_ptr<const ado::ResultSet>& result) {
    result.reset();
}

// Nor does a value read.
void CloseQuietly(std::optional<std::string>& value) {
    value.reset();
}

// Records a failed statement: the outcome flags, then the Unusual line under the call's log folder.
void RecordFailure(QueryRunnerState& runner, std::string_view sql, const std::string& description) {
    runner.QueryOk = false;
    runner.LastQueryError = description;
    ++runner.Failures;
    if (runner.StorageFault.empty() && IsStorageFault(description)) runner.StorageFault = description;
    RecordFailedQuery(sql, description);
    Sub_Log("資料庫查詢錯誤：" + description, Context().LogDir, 1);
}

// Runs `sql` by `run` on `conn` (which receives Conn when it is empty) and records the outcome: what `run`
// gave, or nothing when Conn is not open (then nothing is logged) or the statement fails.
template <typename Run>
auto RunRecorded(std::string_view sql, ado::ConnectionPtr& conn, Run&& run) -> decltype(run()) {
    auto& runner = QueryRunner();
    runner.LastQueryError.clear();
    ++runner.Runs;
    if (!runner.Conn) {
        runner.QueryOk = false;
        return {};
    }
    decltype(run()) result;
    try {
        if (!conn) conn = runner.Conn;
        const double start = NowSerial();
        result = run();
        Sub_SlowQueryLog(start, sql);
        ui::Yield();
        runner.QueryOk = true;
        return result;
    } catch (...) {
        const std::string description = DescriptionOfSystemError();
        Sub_ErrorLog("查詢錯誤=" + description);
        RecordFailure(runner, sql, description);
        CloseQuietly(result);
        return {};
    }
}

}  // namespace

bool IsStorageFault(std::string_view error) {
    // The engine's words for a file it cannot use, which stay whatever else its message adds (the file).
    static constexpr std::string_view kFileFaults[] = {"database disk image is malformed", "file is not a database",
                                                       "disk I/O error", "database or disk is full",
                                                       "unable to open database file"};
    for (std::string_view fault : kFileFaults)
        if (error.find(fault) != std::string_view::npos) return true;
    return false;
}

QueryRunnerState& QueryRunner() {
    return ThreadState<QueryRunnerState>();
}

ado::RecordsetPtr FunRs_Execute(std::string_view sql, std::string_view, ado::ConnectionPtr& conn) {
    return RunRecorded(sql, conn, [&] {
        if (QueryRunner().ExecuteMode != "2") return conn->Execute(sql, nullptr, ado::adCmdText);
        auto recordset = std::make_shared<ado::Recordset>();
        recordset->Open(sql, conn, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdText);
        return recordset;
    });
}

ado::RecordsetPtr FunRs_Execute(std::string_view sql, std::string_view tag) {
    ado::ConnectionPtr conn;
    return FunRs_Execute(sql, tag, conn);
}

ado::RecordsetPtr FunRs_ExecuteKept(std::string_view sql, std::string_view tag) {
    const ado::KeptReading keep(QueryRunner().Conn);
    return FunRs_Execute(sql, tag);
}

std::shared_ptr<const ado::ResultSet> FunRows_ReadKept(std::string_view sql, std::string_view) {
    ado::ConnectionPtr conn;
    return RunRecorded(sql, conn, [&] { return conn->ReadKept(sql); });
}

std::optional<std::string> FunStr_ReadClock(std::string_view sql, std::string_view) {
    ado::ConnectionPtr conn;
    return RunRecorded(sql, conn, [&] { return std::optional<std::string>(conn->ClockText()); });
}

ado::RecordsetPtr FunRs_OpenRecordset(std::string_view sql, int cursor_type, int lock_type, std::string_view,
                                      ado::ConnectionPtr& conn) {
    auto& runner = QueryRunner();
    runner.LastQueryError.clear();
    ++runner.Runs;
    try {
        if (!conn) conn = runner.Conn;
        auto recordset = std::make_shared<ado::Recordset>();
        ui::Yield();
        recordset->Open(sql, conn, cursor_type, lock_type, ado::adCmdText);
        ui::Yield();
        runner.QueryOk = true;
        return recordset;
    } catch (...) {
        RecordFailure(runner, sql, DescriptionOfSystemError());
        return nullptr;
    }
}

ado::RecordsetPtr FunRs_OpenRecordset(std::string_view sql, int cursor_type, int lock_type, std::string_view tag) {
    ado::ConnectionPtr conn;
    return FunRs_OpenRecordset(sql, cursor_type, lock_type, tag, conn);
}

void Sub_CloseRecordset(ado::RecordsetPtr& recordset) {
    CloseQuietly(recordset);
}

void Sub_CloseConnection(ado::ConnectionPtr& connection) {
    CloseQuietly(connection);
}

std::string GFunStr_QueryFirstValue(std::string_view sql, std::string_view tag) {
    auto recordset = FunRs_Execute(sql, tag);
    if (!QueryRunner().QueryOk) return {};
    std::string value;
    try {
        if (recordset && recordset->State() == ado::adStateOpen && !recordset->Eof()) {
            const auto& first = recordset->Fields(0L).Value();
            if (!first.IsNull()) value = vb::CStr(first);
        }
    } catch (...) {
        DescriptionOfSystemError();
        value.clear();
    }
    Sub_CloseRecordset(recordset);
    return value;
}

std::vector<std::vector<vb::Variant>> FunVar_QueryRows(std::string_view sql) {
    auto recordset = FunRs_OpenRecordset(sql, ado::adOpenKeyset, ado::adLockReadOnly, "錯誤'663'：");
    if (!recordset) vb::Raise(91);
    auto rows = recordset->GetRows();
    Sub_CloseRecordset(recordset);
    return rows;
}

ReadSnapshot::ReadSnapshot() : connection_(QueryRunner().Conn) {
    if (!connection_) return;
    try {
        connection_->BeginSnapshot();
    } catch (const vb::Error&) {
        connection_.reset();
        return;
    }
    // An outer snapshot (of another connection, say) is paused with this one.
    outer_pause_ = ui::SetBeforeDelivery({});
    ui::SetBeforeDelivery([paused = std::weak_ptr<ado::Connection>(connection_), outer = outer_pause_] {
        if (const auto connection = paused.lock()) connection->PauseSnapshot();
        if (outer) outer();
    });
}

ReadSnapshot::~ReadSnapshot() {
    if (!connection_) return;
    ui::SetBeforeDelivery(std::move(outer_pause_));
    connection_->EndSnapshot();
}

}  // namespace qv::foundation
