// The seam between the ADO stand-in and the engines that run SQL: the embedded T-SQL engine over SQLite
// and, for a real server, ODBC. A provider runs a batch and returns every result set fully fetched.
// One provider object belongs to one ado::Connection and is used from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/vb/ascii.h"
#include "qvlink/recordset.h"
#include "qvlink/variant.h"

namespace qv::ado {

// DataType, ColumnInfo and the error type live in the public header: clients see them on fields.
//
// Values travel as these Variant types, by column type: smallint and tinyint Integer; int Long; bigint
// Long when it fits, else Decimal; real Single; float Double; money Currency; decimal/numeric Decimal; bit
// Boolean; datetime Date; every text type String; binary types String holding the raw bytes; Null for a
// NULL of any type.

// One result of a batch. A statement that returns no rows gives has_rows = false (a closed recordset).
struct ResultSet {
    bool has_rows = false;
    std::vector<ColumnInfo> columns;
    std::vector<std::vector<vb::Variant>> rows;
    long records_affected = -1;  // rows an INSERT, UPDATE or DELETE changed; -1 when not counted
    // Set only on a result Provider::ReadKept takes from the engine: its columns and rows are those of `kept`,
    // shared with what the engine keeps, and its own stay empty.
    std::shared_ptr<const ResultSet> kept;
};

// Recordset changes are written back with batches of these forms only (names bracketed with "]]" for
// "]", the database part only for a base table outside the main database):
//   INSERT INTO [D06].[dbo].[t] ([a],[b]) VALUES (N'x',12);SELECT SCOPE_IDENTITY()
//   UPDATE [t] SET [a]=N'x',[b]=NULL WHERE [k]=1 AND [c] IS NULL
//   DELETE FROM [t] WHERE [k]=1
// Literals: N'…' with '' doubled; integers; floats in the shortest form that reads back exactly
// ("1.5", "1e+20"); money and decimal as plain decimal text; CAST('2024-01-05 13:04:05.000' AS datetime);
// bit 1 or 0; binary 0x followed by hex digits; NULL. SCOPE_IDENTITY() follows an INSERT into a table with an
// IDENTITY column only, and must give the value that INSERT generated.

// The OLE DB connection string, parsed: keys in the order written, compared ignoring case.
struct ConnectionString {
    std::vector<std::pair<std::string, std::string>> items;

    // The value of `key`, or the empty text.
    std::string Get(std::string_view key) const {
        for (const auto& [k, v] : items) {
            if (vb::ascii::EqualsNoCase(k, key)) return v;
        }
        return {};
    }
};

// An engine's failure, with the server-style description that reaches LastQueryError
// ("Incorrect syntax near 'x'.", "Invalid object name 'x'." …).
struct ProviderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Provider {
public:
    virtual ~Provider() = default;
    // Runs every statement of `batch` in order and returns one ResultSet per statement that produced
    // one (rows or not). Throws ProviderError; statements before the failing one keep their effect.
    virtual std::vector<ResultSet> Execute(std::string_view batch) = 0;
    // Runs `batch` as Execute does, but the engine may answer a reading of it from what it kept of the same
    // reading on this connection while nothing that reading read can have changed. Only for readings whose
    // answer depends on nothing but the rows of the tables they read (no clock, no session state). An
    // engine that cannot tell (a server) runs it afresh.
    virtual std::vector<ResultSet> ExecuteKept(std::string_view batch) { return Execute(batch); }
    // The first result of `batch` run as ExecuteKept runs it (an empty one when it gives none), for a caller
    // that only reads it: an engine that answers the reading from what it kept hands that over, the same
    // object for as long as the reading is unchanged, instead of a copy.
    virtual std::shared_ptr<const ResultSet> ReadKept(std::string_view batch) {
        std::vector<ResultSet> results = ExecuteKept(batch);
        return std::make_shared<const ResultSet>(results.empty() ? ResultSet() : std::move(results.front()));
    }
    virtual void BeginTrans() = 0;
    virtual void CommitTrans() = 0;
    virtual void RollbackTrans() = 0;
    // From BeginSnapshot to EndSnapshot the queries read the databases as they were at the first of them:
    // one read transaction serves them all instead of one each. It holds no write lock: a statement that
    // writes ends it first and the queries after it read in a new one. The calls nest. Nothing on an engine
    // that cannot tell (a server). PauseSnapshot ends the read transaction and keeps the snapshot open: the
    // next query begins a new one.
    virtual void BeginSnapshot() {}
    virtual void EndSnapshot() {}
    virtual void PauseSnapshot() {}
    // Asks a running statement to stop (from the same thread's message-loop yield).
    virtual void Cancel() = 0;
    // The time a statement may run before it is stopped with a time-out error; 0 waits without limit.
    virtual void SetCommandTimeout(long /*seconds*/) {}
    // A text that stays the same while nothing a fresh reading of `tables` could see has changed and no
    // object named in `objects` was made or dropped, so a caller may keep what it read; the same text on
    // every connection to the same files, in any process. Nothing when the engine cannot tell (a server is
    // read afresh).
    virtual std::optional<std::string> ChangeStamp(const std::vector<std::string>& /*tables*/,
                                                   const std::vector<std::string>& /*objects*/) {
        return std::nullopt;
    }
    // Whether ClockText answers: an engine whose clock is this machine's tells it without running a statement.
    virtual bool TellsClock() const { return false; }
    // The clock now as the reading "SELECT CONVERT(char(19),GETDATE(),120)" gives it ("yyyy-mm-dd hh:mi:ss"),
    // read without running it; only where TellsClock. Throws ProviderError.
    virtual std::string ClockText() { return {}; }
    virtual void Close() = 0;
};

// The Data Source that names the embedded database instead of a server.
inline constexpr std::string_view kEmbeddedServer = "(embedded)";

}  // namespace qv::ado
