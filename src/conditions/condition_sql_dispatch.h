// Turns a loaded advanced query into one SQL statement: main-table views (檢視方式 "1", "4", "7") go to
// the main-table builder, or to the market-analysis builder when the query compares a single item; list
// views ("2", "5") go to the list builder with the code text of their sample. The builders live in their
// own files and are set in a small table at start-up; a view mode whose builder is not set builds nothing
// and says so in the unusual log. Caller's thread; the table is set before any call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "conditions/condition_def.h"

namespace qv::conditions {

// What a caller hands the dispatcher besides the query; the builders take what they need.
struct ConditionBuildRequest {
    std::int16_t join_limit = 0;  // list views: limit the joined sub-queries when not 0
    std::string from_date;
    std::string to_date;               // main-table and market-analysis views
    std::int16_t report_flag = 0;      // -1 from a kind "2" command
    std::string mode_word;             // list views: empty, "前後關係" or the probe's column mode
    std::string fixed_codes;           // not empty: list views take StockId as their codes
    std::string caller_program;        // "QvTrans" from a kind "2" command
    std::int16_t compute_flag = 0;     // hands the portfolio-index refresh its allow flag
    std::string caller_sample;         // the sample whose selection is current at the call
    std::string list_option;           // list views
    std::int32_t code_conversion = 0;  // list views
};

enum class ConditionBuilder { MainTable, MarketAnalysis, List };

// A builder: the query, the request and the code text (a quoted code list or a sample's selection).
using ConditionSqlBuilder = std::function<std::string(ConditionDef& condition, const ConditionBuildRequest& request,
                                                      const std::string& code_text)>;

// Sets (or, with an empty function, clears) the builder of one kind for the whole process.
void SetConditionSqlBuilder(ConditionBuilder which, ConditionSqlBuilder builder);

// The statement of `condition`; `transposed` receives its 是否轉置 first. Empty for a view mode that
// builds nothing. A list view whose StockId is empty makes its sample current (CurrentSampleCode and
// the group sample) after storing the caller's selection under the caller's sample.
std::string GFunStr_BuildConditionSql(const ConditionBuildRequest& request, bool& transposed, ConditionDef& condition);

}  // namespace qv::conditions
