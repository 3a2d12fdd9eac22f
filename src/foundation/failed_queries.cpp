// The first failed statement of a thread (see failed_queries.h).
#include "foundation/failed_queries.h"

#include "platform/system/thread_state.h"

namespace qv::foundation {
namespace {

struct FailedQueryState {
    std::optional<FailedQuery> first;
};

}  // namespace

const std::optional<FailedQuery>& FirstFailedQuery() {
    return ThreadState<FailedQueryState>().first;
}

void RecordFailedQuery(std::string_view sql, std::string_view error) {
    auto& first = ThreadState<FailedQueryState>().first;
    if (!first) first = FailedQuery{std::string(sql), std::string(error)};
}

void ForgetFailedQueries() {
    ThreadState<FailedQueryState>().first.reset();
}

}  // namespace qv::foundation
