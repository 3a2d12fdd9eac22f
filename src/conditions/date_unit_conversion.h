// Which period values of a table stand for the periods a period choice selects: the latest N, N back,
// a list or range, N after, or since a date, in the table's own unit or regrouped into calendar weeks,
// months, quarters or years (one latest or earliest value each) or into whole units laid from the anchor
// date. The builders put the answer into "in (...)" filters. Caller's thread, through the query runner's
// shared connection; a regrouping replaces the call's scratch table "…轉換日期單位".
#pragma once

#include <cstdint>
#include <string>

namespace qv::conditions {

struct DateUnitRequest {
    std::string kind;             // "1" latest N, "2" N back, "3" listed dates, "4" N after, "5" since; else a marker
    std::string view;             // the table or view read
    std::string period_column;    // 日期, 年月, 年季 or 年度
    std::string unit;             // 日, 週, 整週, 月, 整月, 季, 整季, 年, 整年
    bool keep = false;            // true: the table's own periods, no regrouping
    std::string start_date;       // anchor; "以前" opens the lower bound of a range
    std::string end_date;         // upper bound of a range; "以來" opens it
    std::int16_t count = 0;       // N; negative sets no limit
    std::int16_t offset = 0;      // M: periods skipped by kinds "2" and "4"
    std::string marker;           // the period asked for by any other kind
    std::string representative;   // "Max" latest value of a period, "Min" earliest
    std::string code_column;      // "股票代號" or "代號"; may be empty
    std::string indicator_codes;  // comma list of codes whose rows count; may be empty
    std::string date_spec;        // kind "3": comma list of periods, or a range holding "-"
};

// ComputerName + "_temp" + ServerTime + "轉換日期單位".
std::string DateUnitScratchTableName();

// The first statement: the table's period values the choice can reach, bounded by TOP.
std::string DateUnitPeriodQuery(const DateUnitRequest& request);

// The statement that regroups the rows of the scratch table `table` into the request's unit: one row
// per calendar period for the plain units, the plain value list for 日 and the whole units.
std::string DateUnitRegroupQuery(const DateUnitRequest& request, const std::string& table);

// The representative period values joined by ",", newest first for kinds "1" to "3" and oldest first
// for "4" and "5"; empty when there are none or a statement failed.
std::string GFunStr_ConvertDateUnit(const DateUnitRequest& request);

}  // namespace qv::conditions
