// The modules' connection (see module_connection.h). Program's thread.
#include "module_connection.h"

#include <exception>
#include <string>

#include <fmt/core.h>

#include "exit_status.h"
#include "foundation/query_runner.h"
#include "newcomer_help.h"
#include "platform/ado/connection.h"
#include "service/request_preparation.h"
#include "service/usage_records.h"

namespace qv::app {

void ConnectLikeACall(std::string_view command) {
    const ErrorLogWatch watch;
    std::string error;
    try {
        service::Sub_InitLogFolder();
        const bool prepared = service::FunBool_PrepareRequest("1", "", false, "");
        const ado::ConnectionPtr& connection = foundation::QueryRunner().Conn;
        if (prepared && connection && connection->State() == ado::adStateOpen) return;
    } catch (const std::exception& raised) {
        error = std::string(": ") + raised.what();
    }
    fmt::print(stderr, "{}: the database cannot be reached{}\n", command, error);
    ExplainFailedCall(watch, true);
    throw CommandEnded{kErrorAnswer};
}

void DropOwnScratchTables() {
    service::DropProcessScratchTables();
}

}  // namespace qv::app
