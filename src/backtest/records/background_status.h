// How far the background computation of a queued decision has got: not queued, queued or computing,
// failed ("3") or computed ("1"). Asking about a computed decision marks its result as opened.
#pragma once

#include <string>

namespace qv::backtest {

struct BackgroundStatus {
    std::string 條件編號;  // empty when the decision has no queue row (or no header or main row)
    std::string 狀態;      // "1" computed, "3" failed, anything else queued or computing
    std::string 排入時間;
    std::string 哪一面;
    std::string 條件名稱;
};

// The queue row of the decision joined with its header and main rows. A failed query is fatal: it shows
// "程式發生錯誤，即將關閉" and asks the program to end, and the empty status comes back.
BackgroundStatus Fun_QueryBackgroundStatus(const std::string& decision_id);

}  // namespace qv::backtest
