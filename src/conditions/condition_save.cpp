/*
 * Saves a condition by checking the connection and the name first, then writing the rows inside
 * one transaction. The row writers report through the query runner's shared QueryOk and
 * LastQueryError, and failures found here are put into the same two fields, so a caller has one
 * place to look. The id links the steps: it is fixed before the first row, passed to each writer
 * and returned only if the transaction succeeds.
 */
#include "conditions/condition_save.h"

#include "catalogue/well_known_views.h"
#include "conditions/condition_faces.h"
#include "conditions/condition_writers.h"
#include "conditions/one_transaction.h"
#include "foundation/condition_ids.h"
#include "foundation/query_runner.h"
#include "platform/vb/text.h"

namespace qv::conditions {
namespace {

using foundation::QueryRunner;

// Records a failure of the system's own kind as the outcome of the save.
void Fail(std::string description) {
    // Both fields are set together so that a refusal made here looks to the caller just like a
    // failed query.
    auto& runner = QueryRunner();
    runner.QueryOk = false;
    runner.LastQueryError = std::move(description);
}

// Writes every row inside the open transaction; the empty text (with QueryOk False) at the first failure.
std::string WriteRows(const ConditionToSave& condition) {
    auto& runner = QueryRunner();
    // A given id is used as it stands; a new one is drawn against the main table's view.
    const std::string id =
        condition.Id.empty() ? foundation::GFunStr_NewConditionId(catalogue::Views().View_A036) : condition.Id;
    // Flags are handed on as VB Booleans, -1 for true and 0 for false.
    GSub_AddConditionMainRow(id, condition.Face, condition.FixedDate ? -1 : 0, condition.FaceParameter,
                             condition.EventCodes, condition.SampleTable);
    if (!runner.QueryOk) return {};
    const std::string stamp =
        GFun_SaveConditionHeader(id, condition.Name, condition.Scope, condition.Owner, "", condition.EncipheredPassword,
                                 0, condition.Bold ? -1 : 0, condition.Colour, condition.Styled ? -1 : 0);
    // The header writer signals failure by an empty stamp, which is used for nothing else here.
    if (stamp.empty()) return {};
    // Other faces skip the content rows entirely, so any members set on them are ignored.
    if (IsCombinationFace(condition.Face) && !GFun_AddConditionContentRows(id, condition.MemberIds, condition.MemberIds,
                                                                           condition.MemberFaces, condition.Rule)) {
        // The writer can refuse without a failed query. Only then is this message set, so that a
        // real database error is not overwritten.
        if (runner.QueryOk) Fail("組合條件沒有內容");
        return {};
    }
    return id;
}

}  // namespace

std::string SaveCondition(const ConditionToSave& condition) {
    ado::ConnectionPtr connection = QueryRunner().Conn;
    // Both checks come before the transaction opens, so a refusal here has nothing to roll back.
    if (!connection || connection->State() != ado::adStateOpen) {
        Fail("沒有資料庫連線");
        return {};
    }
    if (vb::Trim(condition.Name).empty()) {
        Fail("條件名稱空白");
        return {};
    }
    std::string id;
    // An empty id from WriteRows makes the lambda return false, which fails the transaction. The
    // explicit empty return matters because `id` may already hold a value when the transaction
    // itself fails.
    if (!RunAsOneTransaction([&] {
            id = WriteRows(condition);
            return !id.empty();
        }))
        return {};
    return id;
}

}  // namespace qv::conditions
