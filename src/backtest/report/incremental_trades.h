// The trades of a resumed back-test derived from what changed since the decision was saved: the saved
// trades that were open at the end of the saved day records are completed again, the entries from that
// day on are derived, and the trade source unites the saved trades that stay final with the new rows.
// Each trade is completed by look-ups: its exit by a query over the day records, its prices from the
// quote view, the market's change from the index TWA00. Caller's thread, on the query runner's shared
// connection; the export state must be set for the sample.
#pragma once

#include <optional>
#include <string>

#include "qvlink/recordset.h"

namespace qv::backtest {

// The percentage change of the index TWA00 between its closes on or before the two dates; none when the
// first close is 0 or missing.
std::optional<float> FunSng_IndexChangeBetweenDates(const std::string& first, const std::string& last);

// Inserts one trade per code of `entry_list`, entered on `entry_date`: its exit is the first later day
// record whose `exit_column` list ("賣出" or "回補") holds the code, else `last_date`. False at the first
// failed query or insert.
bool FunBool_InsertTradeByLookup(const std::string& entry_date, const std::string& entry_list,
                                 const std::string& exit_column, const std::string& side, const std::string& last_date,
                                 const std::string& record_source, const std::string& table, const std::string& marker,
                                 const std::string& price_rule, const std::string& sample_code);

// Derives the changed trades of decision `decision_id` into the empty scratch table `table` and returns
// the trade source ("(SELECT … ) 資料來源"); the empty text when the decision has no saved trade or the
// derivation failed, so the caller derives every trade anew. `day_records` runs over `record_source`
// (the saved day records united with the new ones) ordered by 日期.
std::string FunStr_TradeDetailSource(const std::string& record_source, ado::Recordset& day_records,
                                     const std::string& table, const std::string& decision_id,
                                     const std::string& price_rule, const std::string& sample_code);

}  // namespace qv::backtest
