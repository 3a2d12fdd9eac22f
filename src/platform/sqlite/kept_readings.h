// Readings a caller asked the engine to keep (ado::Provider::ExecuteKept): the rows of one read-only
// statement run with its values, answered again on the same connection while nothing it read can have
// changed. That holds while the data version of each file it read stays (no other connection or process
// committed there), this connection took no statement that may write one of the tables it read, made or
// dropped no object of their names, and has no write open on those files. No trigger or counter is added to the tables
// read. One store per engine connection; its thread.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/sqlite/sqlite_connection.h"
#include "qvlink/variant.h"

namespace qv::sqlite {

class KeptReadings {
public:
    // The rows kept for `sql` run with `params` into `columns`, while what that run read is unchanged.
    std::optional<ado::ResultSet> Find(SqliteConnection& connection, const std::string& sql,
                                       const std::vector<vb::Variant>& params,
                                       const std::vector<ado::ColumnInfo>& columns);

    // What a reading by the statement of `use` now is checked by, taken before it runs; nothing when it
    // cannot be kept: it may write, it reads no table, it calls a function whose answer may vary (the clock,
    // random values, the connection's state), it reads outside the attached database files (tempdb, the
    // connection's own schemas), or this connection has a write open on a file it reads.
    static std::optional<std::string> CheckBefore(SqliteConnection& connection, StatementUse& use);

    // Keeps `result`, the rows of `sql` run with `params` into `columns` by the statement of `use`, with
    // `check`, the CheckBefore taken before it ran; nothing when SQLite compiled the statement again since or
    // the result alone holds more values than a connection keeps. The readings kept before are let go when
    // there are too many of them or their values and these together are too many.
    void Keep(const std::string& sql, const std::vector<vb::Variant>& params,
              const std::vector<ado::ColumnInfo>& columns, const StatementUse& use, std::string check,
              const ado::ResultSet& result);

private:
    struct Reading {
        std::vector<vb::Variant> params;
        std::vector<ado::ColumnInfo> columns;
        StatementReads reads;
        std::string check;
        ado::ResultSet result;
        std::size_t values;  // rows times columns
    };
    std::unordered_map<std::string, Reading> readings_;  // by the statement's SQL
    std::size_t values_kept_ = 0;                        // the values of all readings_
};

}  // namespace qv::sqlite
