// Runs every T-SQL statement of the system on the call's one shared connection and records the
// outcome in QueryOk / LastQueryError instead of raising; failures are logged here, never the caller's
// error tag. One state per client thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/connection.h"
#include "qvlink/recordset.h"

namespace qv::foundation {

struct QueryRunnerState {
    ado::ConnectionPtr Conn;     // the open connection of the current call, or none
    bool QueryOk = false;        // outcome of the last runner call
    std::string LastQueryError;  // error text of the last failed call
    std::string ExecuteMode;     // "2": open forward-only, read-only instead of Execute
    std::uint64_t Failures = 0;  // statements that failed on this thread
    std::uint64_t Runs = 0;      // statements this thread asked the runner to run
    // The first failure since the call began that a database file caused (damaged, unreadable, a full disk):
    // what the call read may be missing rows, so nothing it read may be taken as "not there".
    std::string StorageFault;
};

// Whether `error`, a failed statement's description, tells that a database file is damaged, cannot be read
// or written, or cannot grow, rather than that the statement itself is wrong.
bool IsStorageFault(std::string_view error);

// This thread's runner state.
QueryRunnerState& QueryRunner();

// Runs `sql` on `conn`, which receives Conn when it is empty. No recordset when Conn is not open (then
// nothing is logged) or the statement fails; a statement without rows gives a closed recordset.
// `tag` names the call site and is not used.
ado::RecordsetPtr FunRs_Execute(std::string_view sql, std::string_view tag, ado::ConnectionPtr& conn);
ado::RecordsetPtr FunRs_Execute(std::string_view sql, std::string_view tag);
// FunRs_Execute on Conn, whose reading the engine may answer from what it kept of the same reading while
// nothing it read has changed (ado::KeptReading): for a lookup whose answer depends on nothing but the rows
// of the tables it reads, run again and again on a kept connection.
ado::RecordsetPtr FunRs_ExecuteKept(std::string_view sql, std::string_view tag);
// The first result of `sql` read as FunRs_ExecuteKept reads it, outcome and logs alike, without a recordset:
// shared with what the engine kept of that reading, the same object on each call while the reading is
// unchanged (ado::Connection::ReadKept). Nothing when Conn is not open or the statement fails.
std::shared_ptr<const ado::ResultSet> FunRows_ReadKept(std::string_view sql, std::string_view tag);
// The one value FunRs_Execute(sql, tag) reads, where `sql` reads the server's clock alone as "SELECT
// CONVERT(char(19),GETDATE(),120)" does, told by Conn's engine without running it (ado::Connection::ClockText),
// outcome and logs alike. Only when Conn tells its clock; nothing when it fails.
std::optional<std::string> FunStr_ReadClock(std::string_view sql, std::string_view tag);

// Opens `sql` with the given ADO cursor and lock types on `conn` (Conn when empty, even when Conn is
// not open either). No recordset on failure.
ado::RecordsetPtr FunRs_OpenRecordset(std::string_view sql, int cursor_type, int lock_type, std::string_view tag,
                                      ado::ConnectionPtr& conn);
ado::RecordsetPtr FunRs_OpenRecordset(std::string_view sql, int cursor_type, int lock_type, std::string_view tag);

// Cancels and closes an open recordset or connection and empties the variable; errors are ignored.
void Sub_CloseRecordset(ado::RecordsetPtr& recordset);
void Sub_CloseConnection(ado::ConnectionPtr& connection);

// The first column of the first row as text, untrimmed; the empty text for no row, a Null value or a
// failed statement.
std::string GFunStr_QueryFirstValue(std::string_view sql, std::string_view tag);

// Every row of `sql` as result[field][row], read through a keyset, read-only recordset. A failed query
// or one without rows raises (91, or the recordset's 3021).
std::vector<std::vector<vb::Variant>> FunVar_QueryRows(std::string_view sql);

// While it lives, the queries run on Conn read the databases in one snapshot: one read transaction serves
// all of them instead of one each. A statement that writes ends that read transaction first (it holds no
// write lock beyond itself) and the queries after it read in a new one; so does a yield of the message loop
// that delivers something (what it runs reads the database as it is), while a yield with nothing to deliver
// leaves it. Without a snapshot (no connection, or the engine cannot begin one) each query reads on its own.
class ReadSnapshot {
public:
    ReadSnapshot();
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    ado::ConnectionPtr connection_;
    std::function<void()> outer_pause_;  // what the message loop ran before a delivery until this snapshot
};

}  // namespace qv::foundation
