// Dispatch of an advanced query to the builder of its view mode.
#include "conditions/condition_sql_dispatch.h"

#include <array>
#include <mutex>

#include "catalogue/group_sample.h"
#include "catalogue/sample_members.h"
#include "conditions/wizard_start_values.h"
#include "foundation/logs.h"
#include "foundation/request_context.h"

namespace qv::conditions {
namespace {

// One slot for each ConditionBuilder value, indexed by the enumerator's number. A new enumerator
// needs a larger array, or its index would run past the end.
struct BuilderTable {
    std::mutex mutex;
    std::array<ConditionSqlBuilder, 3> builders;
};

// A function-local static is built on first use, once even with several threads, so builders can
// be set during start-up whatever the order of initialisation.
BuilderTable& Builders() {
    static BuilderTable table;
    return table;
}

// Returns a copy so that the lock is released before the builder runs; a builder may then take its
// time or call back into this table without deadlock.
ConditionSqlBuilder BuilderOf(ConditionBuilder which) {
    BuilderTable& table = Builders();
    std::lock_guard lock(table.mutex);
    return table.builders[static_cast<std::size_t>(which)];
}

std::string Build(ConditionBuilder which, ConditionDef& condition, const ConditionBuildRequest& request,
                  const std::string& code_text) {
    const ConditionSqlBuilder builder = BuilderOf(which);
    // Calling an empty std::function would throw, so a slot that was not set is logged and gives
    // an empty statement instead.
    if (builder) return builder(condition, request, code_text);
    foundation::Sub_Log("進階查詢檢視方式" + condition.檢視方式 + "尚無可建立SQL的函式", foundation::Context().LogDir,
                        1);
    return {};
}

}  // namespace

void SetConditionSqlBuilder(ConditionBuilder which, ConditionSqlBuilder builder) {
    BuilderTable& table = Builders();
    std::lock_guard lock(table.mutex);
    table.builders[static_cast<std::size_t>(which)] = std::move(builder);
}

std::string GFunStr_BuildConditionSql(const ConditionBuildRequest& request, bool& transposed, ConditionDef& condition) {
    // Written before the mode is examined, so the caller gets it even when no statement is built.
    transposed = condition.是否轉置;
    const std::string& mode = condition.檢視方式;
    if (mode == "1" || mode == "4" || mode == "7") {
        // A non-empty WhereCodeValue takes precedence over the query's own StockId.
        const std::string& where_code = ConditionSql().WhereCodeValue;
        const std::string code_text = where_code.empty() ? condition.StockId : where_code;
        // A comparison field that is filled in is what marks a single-item comparison.
        if (!condition.單項目比較欄位.empty())
            return Build(ConditionBuilder::MarketAnalysis, condition, request, code_text);
        return Build(ConditionBuilder::MainTable, condition, request, code_text);
    }
    if (mode == "2" || mode == "5") {
        std::string code_text;
        // With codes of its own the query leaves the sample state untouched. Only whether
        // fixed_codes is empty matters here; the codes passed on come from StockId, even when that
        // is empty.
        if (!condition.StockId.empty() || !request.fixed_codes.empty()) {
            code_text = condition.StockId;
        } else {
            // The order matters: the caller's selection is stored under its own sample before
            // GSub_定義群組樣本變數 makes another sample current, and the code text is read only after
            // that.
            catalogue::Sub_SetGroupSampleVar(request.caller_sample, catalogue::SampleMembers().GroupSampleSelection);
            std::string& current = WizardStart().CurrentSampleCode;
            // `current` is a reference, so this changes the wizard's shared state. The
            // system-defined all-codes sample is preferred, with ListType used when there is none.
            current = condition.樣本表系統定義全部代號.empty() ? condition.ListType : condition.樣本表系統定義全部代號;
            catalogue::GSub_定義群組樣本變數(current);
            code_text = catalogue::SampleMembers().GroupSampleSelection;
        }
        return Build(ConditionBuilder::List, condition, request, code_text);
    }
    // Any other view mode ends here without the log entry that Build writes for an unset builder.
    return {};
}

}  // namespace qv::conditions
