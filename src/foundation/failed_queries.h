// The first statement that failed on this thread since a caller forgot the last one: for work that must
// not carry on, or save, past a failure that its own steps do not test. The query runner records it.
// One state per client thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::foundation {

// A statement that failed and why.
struct FailedQuery {
    std::string Sql;
    std::string Error;
};

// This thread's first failed statement since ForgetFailedQueries; nothing when none failed.
const std::optional<FailedQuery>& FirstFailedQuery();

// Records `sql` as failed with `error` unless a failure is recorded already.
void RecordFailedQuery(std::string_view sql, std::string_view error);

// Starts watching afresh.
void ForgetFailedQueries();

}  // namespace qv::foundation
