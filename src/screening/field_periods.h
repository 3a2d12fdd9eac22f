// What the period-chain families of field conditions (new highs and lows, increases and decreases,
// moving averages) share: the query listing the periods of a row newest first, the query finding where
// a window of periods starts, and the join of the result with the sample's code table. A query that
// fails raises FieldConditionRefusal with the "Error_" answer of a failed query, never reads as "no
// period". Caller's thread; queries go through the query runner's shared connection.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "screening/field_frame.h"

namespace qv::screening {

// The runs of blanks of one family's period query: before "where" and before "GROUP BY" in the form
// of the latest periods (期間種類 "1") and in the inner window of the form of periods back ("2").
struct PeriodQueryBlanks {
    int Where1 = 0, GroupBy1 = 0, Where2 = 0, GroupBy2 = 0;
};

// The query of the `count` latest periods of the row's view at or before the effective date (期間種類
// "1"), or at or before the period that lies 期間 periods back (any other kind); a single event keeps
// to its own code.
std::string FunStr_PeriodListSql(const FieldConditionArgs& args, const FieldFrame& frame, long count,
                                 const PeriodQueryBlanks& blanks);

// The first column of every row of `sql`, trimmed, in the order returned.
std::vector<std::string> FunAry_QueryPeriods(const std::string& sql, const std::string& tag);

// The pieces of a window-start query that differ between the families.
struct WindowQueryForm {
    std::string Opening = "SELECT MIN([";            // up to the bracket before the period column
    std::string Alias = "]) as MIN FROM (SELECT  ";  // from the bracket after it
    std::string Closing = ")[最小日期] ";
};

// The earliest of the `top` latest periods of the view at or before `bound` (every period up to it for
// `top` 0), `bound` being written as given; nothing when the query gives no row, the empty text for
// NULL.
std::optional<std::string> FunStr_WindowStart(const FieldFrame& frame, const WindowQueryForm& form, long top,
                                              const std::string& bound);

// `period` between single quotes, its quotes doubled.
std::string FunStr_PeriodLiteral(const std::string& period);

// The join of the result `alias` with the sample's code table, written when the row is no single event,
// reads no category source and CandidateCodeList is empty or the whole group sample; else empty.
std::string FunStr_CodeTableJoin(const FieldConditionArgs& args, const FieldFrame& frame, const std::string& alias);

// The event code of a single-event row between single quotes, its quotes doubled.
std::string FunStr_EventCodeLiteral(const FieldConditionArgs& args);

}  // namespace qv::screening
