// The modules' connection (see module_connection.h). Program's thread.
#include "module_connection.h"

#include <exception>
#include <optional>
#include <string>

#include <fmt/core.h>

#include "exit_status.h"
#include "foundation/query_runner.h"
#include "newcomer_help.h"
#include "platform/ado/connection.h"
#include "service/request_preparation.h"
#include "service/usage_records.h"

namespace qv::app {

namespace {

// Prepares a request as every library call does: nothing when it left an open connection, else what the
// preparation raised (an empty text when it raised nothing).
std::optional<std::string> PreparationFailure() {
    try {
        service::Sub_InitLogFolder();
        const bool prepared = service::FunBool_PrepareRequest("1", "", false, "");
        const ado::ConnectionPtr& connection = foundation::QueryRunner().Conn;
        if (prepared && connection && connection->State() == ado::adStateOpen) return std::nullopt;
    } catch (const std::exception& raised) {
        return std::string(": ") + raised.what();
    }
    return std::string();
}

}  // namespace

bool PreparedLikeACall() {
    return !PreparationFailure();
}

void ConnectLikeACall(std::string_view command) {
    const ErrorLogWatch watch;
    const std::optional<std::string> failure = PreparationFailure();
    if (!failure) return;
    fmt::print(stderr, "{}: the database cannot be reached{}\n", command, *failure);
    ExplainFailedCall(watch, true);
    throw CommandEnded{kErrorAnswer};
}

void DropOwnScratchTables() {
    service::DropProcessScratchTables();
}

}  // namespace qv::app
