// Trading-day cycles ask the quote table once; calendar cycles walk the days in memory and ask once for
// the matching date.
#include "backtest/engine/check_date_calendar.h"

#include <fmt/format.h>

#include <chrono>

#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::backtest {
namespace {

namespace chr = std::chrono;

// Steps a cycle forward from one yyyymmdd date to the next. The kind chooses the path: a
// trading-day cycle turns its unit into a step count that the query applies to the sample's dates,
// while a calendar cycle tests day after day against a rule and then looks up the trading date at
// or after the match. Dates travel as fixed-width text, so string comparison orders them, and they
// are parsed only for weekday and day arithmetic. The empty text means no date was found.
constexpr std::string_view kCalendarTag = "錯誤'274'：";

// Trading days per unit of a trading-day cycle; 0 for a unit that has none.
int TradingDayStep(const std::string& unit, std::int16_t specified_days) {
    if (unit == "日") return 1;
    if (unit == "週") return 5;
    if (unit == "月") return 21;
    if (unit == "季") return 63;
    if (unit == "年") return 262;
    if (unit == "指定") return specified_days;
    return 0;
}

// The result starts with " and " because it is appended to an existing WHERE condition. With an
// index stock set, the dates on which that one code has a row serve as the trading calendar.
std::string CodeFilter(const SampleQuoteFields& sample) {
    return sample.IndexStock.empty()
               ? std::string()
               : fmt::format(" and {}='{}'", sample.CodeColumn, foundation::SqlTextValue(sample.IndexStock));
}

// The first trading date after (">") or on or after (">=") the date.
std::string FirstTradingDate(const SampleQuoteFields& sample, std::string_view comparison, const std::string& day) {
    const std::string date = foundation::SqlTextValue(day);
    // Without an index stock many codes can share a date, so GROUP BY reduces the rows to one per
    // date.
    const std::string sql =
        sample.IndexStock.empty()
            ? fmt::format("SELECT TOP 1 日期 FROM {} WHERE (日期 {}'{}') GROUP BY 日期 ORDER BY 日期 ",
                          sample.QuoteTable, comparison, date)
            : fmt::format("SELECT TOP 1 日期 FROM {} WHERE (日期 {}'{}'){} ORDER BY 日期 ", sample.QuoteTable,
                          comparison, date, CodeFilter(sample));
    return vb::Trim(foundation::GFunStr_QueryFirstValue(sql, kCalendarTag));
}

std::string NthTradingDateAfter(const SampleQuoteFields& sample, const std::string& day, int step) {
    if (step == 1) return FirstTradingDate(sample, ">", day);
    const std::string date = foundation::SqlTextValue(day);
    // The inner query keeps the first `step` dates in ascending order and the outer MAX takes the
    // latest of them. With step 5 and only three later dates, it gives the third. Here GROUP BY is
    // essential: without it TOP would count quote rows instead of dates.
    const std::string inner =
        sample.IndexStock.empty()
            ? fmt::format("SELECT TOP {} 日期 FROM {} WHERE (日期 >'{}') GROUP BY 日期 ORDER BY 日期 ", step,
                          sample.QuoteTable, date)
            : fmt::format("SELECT TOP {} 日期 FROM {} WHERE (日期 >'{}'){} ORDER BY 日期 ", step, sample.QuoteTable,
                          date, CodeFilter(sample));
    return vb::Trim(foundation::GFunStr_QueryFirstValue(
        fmt::format("SELECT MAX(日期) AS 下一次檢查日期 FROM ({}) as [檢查日期]", inner), kCalendarTag));
}

std::optional<chr::year_month_day> ParseDate(const std::string& date) {
    if (date.size() != 8) return std::nullopt;
    // Admitting digits only keeps std::stoi below from throwing.
    for (char ch : date)
        if (ch < '0' || ch > '9') return std::nullopt;
    const int year = std::stoi(date.substr(0, 4));
    const unsigned month = static_cast<unsigned>(std::stoi(date.substr(4, 2)));
    const unsigned day = static_cast<unsigned>(std::stoi(date.substr(6, 2)));
    const chr::year_month_day value{chr::year{year}, chr::month{month}, chr::day{day}};
    // Rejects well-formed text that is no real day, such as 20230230.
    if (!value.ok()) return std::nullopt;
    return value;
}

std::string DateText(const chr::year_month_day& value) {
    return fmt::format("{:04}{:02}{:02}", static_cast<int>(value.year()), static_cast<unsigned>(value.month()),
                       static_cast<unsigned>(value.day()));
}

// Whether the "|"-joined list holds the item as a whole item, without regard to case.
bool ListHoldsItem(const std::string& list, const std::string& item) {
    // Bars around both texts force whole-item matches: "|0401|" is found in "|0401|0516|", but
    // "|040|" is not.
    return vb::InStr("|" + list + "|", "|" + item + "|", vb::CompareMode::Text) > 0;
}

// The quarterly-report dates of a year.
std::string QuarterlyReportDates(const std::string& year) {
    // Years are four-digit text, so >= orders them as numbers would.
    if (year >= "2013") return "0401|0516|0815|1115";
    if (year == "2012") return "0401|0501|0901|1101";
    return "0501|0901|1101";
}

}  // namespace

bool CalendarRuleMatches(const std::string& rule, const std::string& date, const std::vector<bool>& weekday_boxes,
                         const std::string& month_list, const std::string& month_day) {
    const auto value = ParseDate(date);
    if (!value) return false;
    const std::string year = date.substr(0, 4);
    const std::string month_and_day = date.substr(4, 4);
    if (rule == "1") {
        // Monday is box 0; Sunday has no box.
        const unsigned weekday = chr::weekday{chr::sys_days{*value}}.c_encoding();  // Sunday = 0
        if (weekday == 0) return false;
        // Wednesday encodes as 3 and so reads box 2. A vector with too few boxes counts the absent
        // ones as unticked.
        const std::size_t box = weekday - 1;
        return box < weekday_boxes.size() && weekday_boxes[box];
    }
    if (rule == "2") {
        // Pads the day to two digits: months "01|03" with day "5" become "0105|0305". The months
        // are not padded, so they must arrive with two digits. A day the month lacks, such as
        // 0230, never matches, because `date` has already parsed as a real day.
        const std::string day = fmt::format("{:02}", vb::CLng(vb::Val(month_day)));
        std::string items;
        for (const std::string& month : vb::Split(month_list, "|")) items += (items.empty() ? "" : "|") + month + day;
        return ListHoldsItem(items, month_and_day);
    }
    if (rule == "3") return ListHoldsItem(QuarterlyReportDates(year), month_and_day);
    if (rule == "4") return month_and_day == (year >= "2012" ? "0401" : "0501");
    return false;
}

std::string FunStr_NextCheckDate(const BacktestRunInputs& inputs, const std::string& kind, const std::string& unit,
                                 const std::string& date, const std::string& end_date, std::int16_t specified_days,
                                 const std::string& month_list, const std::string& month_day) {
    if (kind == "交易日") return NthTradingDateAfter(inputs.Sample, date, TradingDayStep(unit, specified_days));
    if (kind != "日曆天") return std::string();
    auto examined = ParseDate(date);
    if (!examined) return std::string();
    std::string match;
    for (;;) {
        // Going through sys_days carries the added day over month and year ends and leap days.
        examined = chr::year_month_day{chr::sys_days{*examined} + chr::days{1}};
        const std::string text = DateText(*examined);
        if (CalendarRuleMatches(unit, text, inputs.WeekdayBoxes, month_list, month_day)) {
            match = text;
            break;
        }
        // Tested after the rule, so the first day past `end_date` can still be returned as a
        // match. It also bounds the walk when the rule never matches.
        if (text > end_date) return std::string();
    }
    // When the match is itself a trading date, both returns give the same day. If the data hold no
    // trading date from the match on, rule "2" gives the empty text, while any other rule still
    // gives the calendar match.
    const std::string trading = FirstTradingDate(inputs.Sample, ">=", match);
    if (trading != match && inputs.Settings.買賣條件非交易日計算規則 == "2") return trading;
    return match;
}

std::string NextTradingDate(const BacktestRunInputs& inputs, const std::string& date) {
    // The trading-day branch returns before it reads the end date, month list or month day, and
    // the unit "日" ignores the specified days, so these arguments are only placeholders.
    return FunStr_NextCheckDate(inputs, "交易日", "日", date, std::string(), 0, std::string(), std::string());
}

}  // namespace qv::backtest
