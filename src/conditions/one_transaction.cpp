// One transaction around a piece of work.
#include "conditions/one_transaction.h"

#include "foundation/query_runner.h"
#include "foundation/system_errors.h"
#include "platform/ado/connection.h"

namespace qv::conditions {
namespace {

void Fail(std::string description) {
    auto& runner = foundation::QueryRunner();
    runner.QueryOk = false;
    runner.LastQueryError = std::move(description);
}

}  // namespace

bool RunAsOneTransaction(const std::function<bool()>& work) {
    // Taken once, so that begin, commit and rollback all address the same connection.
    ado::ConnectionPtr connection = foundation::QueryRunner().Conn;
    if (!connection || connection->State() != ado::adStateOpen) {
        Fail("沒有資料庫連線");
        return false;
    }
    bool committed = false;
    try {
        connection->BeginTrans();
        if (work()) {
            connection->CommitTrans();
            // Set only after the commit has returned: a commit that raises an error still leads to
            // the rollback below.
            committed = true;
        }
    } catch (...) {
        Fail(foundation::DescriptionOfSystemError());
    }
    // Also reached when the work returns false, in which case QueryOk and the error text stay as
    // the work left them.
    if (!committed) {
        try {
            connection->RollbackTrans();
        } catch (...) {
            // An error of the rollback itself is not recorded, so the first error's description
            // remains.
            foundation::DescriptionOfSystemError();  // nothing was begun, or the server ended it already
        }
    }
    return committed;
}

}  // namespace qv::conditions
