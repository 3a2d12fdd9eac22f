/*
 * Counts the days between two date texts by converting both to dates and taking the difference
 * without its sign.
 */
#include "backtest/report/day_counts.h"

#include <cstdlib>

#include "foundation/date_texts.h"
#include "platform/vb/conversions.h"
#include "platform/vb/dates.h"

namespace qv::backtest {

std::int32_t DaysBetween(const std::string& first, const std::string& last) {
    const vb::Variant from = vb::CDate(foundation::GFunStr_FormatDateText(first, true));
    const vb::Variant to = vb::CDate(foundation::GFunStr_FormatDateText(last, true));
    // The order of the arguments does not matter: 20240228 and 20240301 give 2 either way.
    return static_cast<std::int32_t>(std::labs(vb::DateDiff("d", from, to)));
}

}  // namespace qv::backtest
