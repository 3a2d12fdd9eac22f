// The user's client options: 107 per-user preferences (application "Drevona", section "ClientOptions")
// and four server-wide settings rows, read afresh at every request preparation into this thread's
// values. The twenty options the component consults have named members; the others are kept by key.
// One state per client thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qvlink/variant.h"
#include "service/shared_option_list.h"

namespace qv::service {

inline constexpr std::string_view kClientOptionsSection = "ClientOptions";
// The two delayed-data keys (QvData's report-view lookup reads them directly too).
inline constexpr std::string_view kDelayedDailyCloseKey = "日收盤顯示延遲即時資料";
inline constexpr std::string_view kDelayedIndicatorsKey = "日常用技術指標顯示延遲即時資料";

struct ClientOptionsState {
    std::string StockNameLanguage = "繁體中文";
    std::int16_t DelayedDailyClose = 0;
    std::int16_t DelayedIndicators = 0;
    std::int16_t UseCache = 0;
    std::string AdvancedFilterPeriodRule = "最新一期";
    std::int16_t IndexAutoRecalcDailyIndex = 0;
    std::int16_t IndexAutoRecalcMonthlyRevenue = 0;
    std::int16_t IndexAutoRecalcQuarterlyReport = 0;
    std::int16_t IndexAutoRecalcDailyChips = 0;
    std::int16_t DateWithSlashes = 1;
    std::string MarketAnalysisSide;
    std::string EvaluationId;
    std::string EvaluationSide;
    std::int16_t DefaultBacktestDays = 60;
    std::int16_t MultiPeriodDecimals = 2;
    std::int16_t SaveDecisionRecords = 1;
    std::string ExcelExportMode = "2";
    std::int16_t AdvancedQueryAscending = 1;
    std::int16_t CustomReportDatesAscending = 0;
    std::int16_t SingleCompareDatesAscending = 0;

    // The options nothing in the component consults, by key, typed (Integer, Long, Single, Boolean or
    // String Variants), in reading order. Empty until the first read.
    SharedOptionList OtherOptions;

    // Server-wide settings.
    std::string QuoteNews;                 // (QvQuote, TYPE, News), deciphered
    std::string ServerTimeSetting = "15";  // (DrevonaServer, TYPE, TIME)
    std::int16_t QuoteDo = 1;              // (QvQuote, TYPE, Do)
    std::string QuoteTime = "20";          // (QvQuote, TYPE, TIME)

    // The value of an option of OtherOptions; Empty when it has not been read.
    vb::Variant Other(std::string_view key) const;
};

// This thread's options.
ClientOptionsState& ClientOptions();

// Reads every option (an absent key gives its default; a stored text that does not convert to the
// option's type raises VB error 13 and leaves the options after it unread) and the server-wide rows.
// The delayed-data options are 0 unless the quote-news setting is set.
void Sub_ReadClientOptions();

}  // namespace qv::service
