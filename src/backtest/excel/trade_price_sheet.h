// The sheet 買賣價位: for every day the decision traded, that day's trade lists with each code's price
// of the day in parentheses. Its display list is also how the trade derivation carries entry and exit
// prices from day to day.
#pragma once

#include <string>

#include "platform/xlsx/workbook.h"
#include "qvlink/recordset.h"

namespace qv::backtest {

// Writes 買賣價位 on the workbook's second worksheet from the day records (in date order). Price rule
// "2" shows opens dated by 買賣日期, any other closes dated by 日期. Stops silently at its first error.
void Sub_ExportTradePriceSheet(xlsx::Workbook& book, ado::Recordset& records, const std::string& price_rule,
                               const std::string& mode_letter);

// One day's list of column `kind` ("買進", "賣出", "券空", "回補") as "code(price)" items (with names:
// "codename(price)"), joined by commas in the database's order; a code without a quote that day gives an
// empty item. Other columns come back without their quotes. A stored list that is no code list gives the
// empty text.
std::string FunStr_DisplayCodesWithPrices(const std::string& kind, const std::string& list, const std::string& date,
                                          const std::string& price_rule, bool with_names);

}  // namespace qv::backtest
