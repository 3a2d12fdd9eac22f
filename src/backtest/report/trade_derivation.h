// The trades of a back-test derived from all its day records: every code of a day's 買進 (long) or 券空
// (short) list is one entry, paired with the first later day record whose 賣出 or 回補 list holds it (a
// sale on the entry day closed an older position, as a day's exits run before its entries), or closed
// on the last day at that day's price; entry and exit prices come with the days' display lists. Also the
// entry count and the completeness check of a stored trade source. Caller's thread, on the query runner's
// shared connection; the export state must be set for the sample.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qvlink/recordset.h"
#include "qvlink/variant.h"

namespace qv::backtest {

// The market index series: element 0 the dates, element 1 the values, one row per trading day in date
// order (as FunVar_QueryRows returns them).
using MarketSeries = std::vector<std::vector<vb::Variant>>;

// The percentage change of the series between its values on or before `first` and on or before `last`;
// none when the start value is 0 or missing.
std::optional<float> FunSng_ChangeBetweenDates(const MarketSeries& series, const std::string& first,
                                               const std::string& last);

// Derives every trade of `day_records` (every day record, ordered by 日期) into the scratch table
// `table`. Price rule "2" dates trades by 買賣日期 at the open, any other rule by 日期 at the close.
// False after the first insert that failed; raises when the market series cannot be read.
bool FunBool_DeriveTrades(ado::Recordset& day_records, const std::string& table, const std::string& price_rule,
                          const std::string& sample_code);

// The number of entry codes (買進 and 券空 items) from the day record of 日期 `start_date` on (from the
// first when empty or not found), the last day excluded. Leaves the recordset on its first row.
long FunLng_CountEntries(ado::Recordset& day_records, const std::string& start_date);

// Whether the trade source holds exactly one row per entry of the day records, and the entry count
// (0 for an empty source); (false, none) when the count query failed.
std::pair<bool, std::optional<long>> FunLng_CountSourceRows(ado::Recordset& day_records,
                                                            const std::string& trade_source);

}  // namespace qv::backtest
