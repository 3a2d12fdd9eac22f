// Stops and holding periods of held positions (see position_exit_checks.h).
#include "backtest/engine/position_exit_checks.h"

#include "backtest/engine/code_list_text.h"
#include "backtest/engine/query_values.h"
#include "catalogue/record_reader.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_serial.h"
#include "platform/vb/text.h"

namespace qv::backtest {
namespace {

// The holding-days calendar is always the rights-adjusted quote view.
constexpr const char* kCalendarTable = "sysdbasereQuote";

// One position of a holding-date list: its quoted code as the list holds it, and its entry date.
struct HeldPosition {
    // An empty code never gets this far: ReadPositions drops such items before a position is built
    // from them.
    std::string item_code;  // the code part of the item, quoted
    std::string entry_date;
};

// The positions of `holding_dates` with a code; `cleaned` receives their items, each followed by a comma.
std::vector<HeldPosition> ReadPositions(const std::string& holding_dates, std::string& cleaned) {
    // The items look like '2330'|20240105, split first at the commas and then at the bar.
    // Fun_AdjustPositionLots relies on the two skips below: it appends with a leading comma, which
    // gives an empty item, and it removes a position by blanking its code, which leaves |20240105.
    std::vector<HeldPosition> positions;
    for (const std::string& item : vb::Split(holding_dates, ",")) {
        if (item.empty()) continue;
        const std::vector<std::string> parts = vb::Split(item, "|");
        if (parts.empty() || parts[0].empty()) continue;
        cleaned += item + ",";
        // An item without a bar keeps its place with an empty entry date, so the callers must cope
        // with a date that matches no quote.
        positions.push_back({parts[0], parts.size() > 1 ? parts[1] : std::string()});
    }
    return positions;
}

// The year, month and day of a yyyymmdd text.
struct DayOf {
    int year, month, day;
};
// The positions given to Mid count from 1, so 20240105 splits into 2024, 1 and 5.
DayOf Day(const std::string& date) {
    return {vb::CLng(vb::Val(vb::Left(date, 4))), vb::CLng(vb::Val(vb::Mid(date, 5, 2))),
            vb::CLng(vb::Val(vb::Mid(date, 7, 2)))};
}
// A serial day number makes the difference of two dates a true count of calendar days across month
// and year ends, which subtracting yyyymmdd numbers would not give.
long DayNumberOf(const std::string& date) {
    const DayOf day = Day(date);
    return vb::DayNumber(day.year, day.month, day.day);
}

// The code is quoted afresh for the statement, so callers pass the item code just as the holding
// list stores it.
std::string CodeFilter(const std::string& column, const std::string& item_code) {
    return column + " = " + QuotedCode(ItemCode(item_code));
}

// Entry and current price of a position: the closes of the entry date and the date, or under the
// open-price rule the open of the first trading day after the entry and the close of the date.
std::pair<double, double> EntryAndCurrentPrice(const BacktestRunInputs& inputs, const std::string& date,
                                               const HeldPosition& position) {
    // A price that cannot be found comes back as 0 in both branches, and
    // Sub_CheckStopLossTakeProfit takes 0 as unknown and leaves the position alone.
    const SampleQuoteFields& sample = inputs.Sample;
    const std::string filter = CodeFilter(sample.StopCodeColumn, position.item_code);
    const std::string day = foundation::SqlTextValue(date);
    const std::string entry = foundation::SqlTextValue(position.entry_date);
    if (inputs.Settings.買賣價位取用原則 == "2") {
        // The comparison is strictly later than the entry date, and the ascending order makes top
        // 1 the nearest such day rather than an arbitrary one.
        const double open = FirstNumber("select top 1 開盤價 from " + sample.StopPriceTable + " where 日期 >  '" +
                                            entry + "' and " + filter + " order by 日期 ",
                                        "錯誤''：");
        const double close = FirstNumber("select " + sample.CloseColumn + " from " + sample.StopPriceTable +
                                             " where 日期 in ('" + day + "') and " + filter + " order by 日期 ",
                                         "錯誤''：");
        return {open, close};
    }
    double entry_price = 0;
    double current_price = 0;
    // One statement fetches both closes. The rows are told apart by their date and not by their
    // position, because either day may lack a quote and a single row could then be the wrong one.
    ado::RecordsetPtr rows = foundation::FunRs_Execute("select 日期," + sample.CloseColumn + " from " +
                                                           sample.StopPriceTable + " where 日期 in ('" + day + "','" +
                                                           entry + "') and " + filter + " order by 日期 ",
                                                       "錯誤''：");
    for (; rows && rows->State() == ado::adStateOpen && !rows->Eof(); rows->MoveNext()) {
        const std::string row_date = vb::Trim(catalogue::TextValue(rows->Fields(0L).Value()));
        const double price = NumberOf(rows->Fields(1L).Value());
        // These are two separate tests, not an either-or: when the entry date is the date itself,
        // one row has to supply both prices.
        if (row_date == position.entry_date) entry_price = price;
        if (row_date == date) current_price = price;
    }
    foundation::Sub_CloseRecordset(rows);
    return {entry_price, current_price};
}

// Trading days of the code from the entry date up to the day before `date`.
bool DueByTradingDays(const std::string& date, const HeldPosition& position, long period) {
    // The entry day counts and the date itself does not. With a period of 5 and no holidays, an
    // entry on Monday has five rows, Monday to Friday, when it is checked on the next Monday, so
    // it falls due then. It falls due again at 10, 15 and so on. Only days on which this code has
    // a row are counted.
    const double days =
        FirstNumber("select count(日期) as 天數 from " + std::string(kCalendarTable) + " where 日期 >='" +
                        foundation::SqlTextValue(position.entry_date) + "' and 日期<'" +
                        foundation::SqlTextValue(date) + "' and " + CodeFilter("股票代號", position.item_code),
                    "錯誤''：");
    return vb::CLng(days) % period == 0;
}

// A multiple of the period in calendar days reached on the date, or passed since the last recorded day.
bool DueByCalendarDays(const std::string& date, const HeldPosition& position, long period,
                       const std::string& last_return_date) {
    const long entry = DayNumberOf(position.entry_date);
    const long span = DayNumberOf(date) - entry;
    if (span % period == 0) return true;
    // Without an earlier recorded day there is nothing to compare with, so only an exact multiple
    // counts.
    if (last_return_date.empty()) return false;
    const long previous_span = DayNumberOf(last_return_date) - entry;
    // Whole periods completed are compared, so a multiple that fell on a day without a check is
    // still caught. With a period of 30, a span of 29 at the last recorded day and 31 now gives 0
    // against 1, hence due. Spans of 31 and 33 both give 1, so the same multiple is not reported
    // again.
    return span / period != previous_span / period;
}

// The day-v anniversaries after the entry up to the date reach a multiple of the period, and the date is
// the code's first trading day on or after day v of its month.
bool DueByMonths(const BacktestRunInputs& inputs, const std::string& date, const HeldPosition& position, long period) {
    const DayOf entry = Day(position.entry_date);
    const DayOf today = Day(date);
    const std::string month = vb::Left(date, 6);
    const std::string filter = CodeFilter("股票代號", position.item_code);
    const std::string& rule = inputs.Settings.個股持有日曆天數;
    // Day v starts as the entry's own day, which is what 同一 means here. It also remains in force
    // under 月底 if the month's last trading day cannot be read.
    long anniversary_day = entry.day;
    if (rule == "月底") {
        // Descending order makes top 1 the last day of the month on which this code has a row, so
        // v can differ between codes and months.
        ado::RecordsetPtr rows = foundation::FunRs_Execute(
            "select top 1 日期 from " + std::string(kCalendarTable) + " where Left(日期,6) ='" +
                foundation::SqlTextValue(month) + "' and " + filter + " order by 日期 desc",
            "錯誤''：");
        if (rows && rows->State() == ado::adStateOpen && !rows->Eof()) {
            anniversary_day = Day(vb::Trim(catalogue::TextValue(rows->Fields(0L).Value()))).day;
        }
        foundation::Sub_CloseRecordset(rows);
    } else if (rule != "同一") {
        anniversary_day = vb::CLng(vb::Val(rule));
    }
    // This counts the days v that lie after the entry and not after the date. The months strictly
    // between are whole, hence the -1, and the two end months are added if their day v is inside.
    // From 10 January to 15 March with v = 15 it is 2 - 1 + 1 + 1 = 3. From 20 January it is 2, as
    // that January's day v had already passed.
    long anniversaries = (today.year * 12 + today.month) - (entry.year * 12 + entry.month) - 1;
    if (entry.day < anniversary_day) ++anniversaries;
    if (today.day >= anniversary_day) ++anniversaries;
    // Zero needs its own test because 0 is a multiple of every period and would otherwise pass.
    if (anniversaries == 0 || anniversaries % period != 0) return false;
    // The leading zero keeps the text eight characters long, so that the statement's text
    // comparison of dates follows calendar order.
    const std::string day_text = (anniversary_day < 10 ? "0" : "") + std::to_string(anniversary_day);
    // The date is tested outside the top 1 subquery on purpose. Inside it, the date would be found
    // on any later trading day too. If day 15 is a Saturday and the code trades on Monday the
    // 17th, the 17th passes and the 18th does not.
    ado::RecordsetPtr rows = foundation::FunRs_Execute(
        "select * from (select top 1 日期 from " + std::string(kCalendarTable) + " where 日期 >='" +
            foundation::SqlTextValue(month + day_text) + "' and " + filter +
            " order by 日期 ) as [選出日期] where 日期='" + foundation::SqlTextValue(date) + "' ",
        "錯誤''：");
    const bool due = rows && rows->State() == ado::adStateOpen && !rows->Eof();
    foundation::Sub_CloseRecordset(rows);
    return due;
}

}  // namespace

void Sub_CheckStopLossTakeProfit(const BacktestRunInputs& inputs, const std::string& date,
                                 const std::string& holding_dates, std::string& take_profit, std::string& stop_loss,
                                 std::string& cleaned, int direction) {
    // The outputs are cleared before the list is read, so `cleaned` must not be the same string as
    // `holding_dates`. Sub_CheckStopsBothSides therefore passes a local and copies it back
    // afterwards.
    take_profit.clear();
    stop_loss.clear();
    cleaned.clear();
    const BacktestSettingsRecord& settings = inputs.Settings;
    // Thresholds and gain are both brought to float so that a gain exactly on the threshold is
    // compared at the same precision and counts as reached.
    const auto take_profit_level = static_cast<float>(settings.停利幅度);
    const auto stop_loss_level = static_cast<float>(settings.停損幅度);
    // ReadPositions fills `cleaned` once, before the first pass. Positions skipped for a missing
    // price, and those reported here, therefore stay in the list.
    for (const HeldPosition& position : ReadPositions(holding_dates, cleaned)) {
        const auto [entry_price, current_price] = EntryAndCurrentPrice(inputs, date, position);
        if (entry_price == 0 || current_price == 0) continue;
        // The gain is a percentage of the entry price, with its sign turned for a short. From 50
        // to 55 a long gains 10 and a short -10, so with both levels at 10 the long takes profit
        // and the short is stopped out.
        const auto gain = static_cast<float>((current_price - entry_price) * 100 / entry_price * direction);
        if (settings.是否設定停利 != 0 && take_profit_level <= gain) take_profit += position.item_code + ",";
        if (settings.是否設定停損 != 0 && gain <= -stop_loss_level) stop_loss += position.item_code + ",";
    }
    take_profit = DropTrailingComma(take_profit);
    stop_loss = DropTrailingComma(stop_loss);
    cleaned = DropTrailingComma(cleaned);
}

void Sub_CheckStopsBothSides(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& date,
                             std::string& take_profit, std::string& stop_loss) {
    const BacktestSettingsRecord& settings = inputs.Settings;
    if (settings.是否設定停利 == 0 && settings.是否設定停損 == 0) return;
    const std::string& operation = settings.操作方式;
    std::string long_take, long_stop, short_take, short_stop, cleaned;
    if (operation == "作多" || operation == "多空雙向") {
        Sub_CheckStopLossTakeProfit(inputs, date, state.LongHoldingDates, long_take, long_stop, cleaned, 1);
        state.LongHoldingDates = cleaned;
    }
    if (operation == "作空" || operation == "多空雙向") {
        Sub_CheckStopLossTakeProfit(inputs, date, state.ShortHoldingDates, short_take, short_stop, cleaned, -1);
        state.ShortHoldingDates = cleaned;
    }
    // Past the early return both outputs are replaced. A side that 操作方式 leaves out contributes an
    // empty list.
    take_profit = JoinLists(long_take, short_take);
    stop_loss = JoinLists(long_stop, short_stop);
}

void Sub_CheckHoldingDays(const BacktestRunInputs& inputs, const std::string& date, const std::string& holding_dates,
                          std::string& due, std::string& cleaned, const std::string& unit,
                          const std::string& last_return_date) {
    due.clear();
    cleaned.clear();
    // A text without a leading number reads as 0. The skip inside the loop then also protects the
    // checks from a modulo by zero, while the list is still cleaned.
    const long period = vb::CLng(vb::Val(inputs.Settings.設定個股持有天數));
    const std::string& kind = inputs.Settings.個股持有日曆種類;
    for (const HeldPosition& position : ReadPositions(holding_dates, cleaned)) {
        // A period of 0 or less never falls due.
        if (period <= 0) continue;
        bool is_due = false;
        // Unit "1" decides alone and 個股持有日曆種類 is not consulted. Under another unit, a kind other
        // than 日 or 月 leaves the position not due.
        if (unit == "1") {
            is_due = DueByTradingDays(date, position, period);
        } else if (kind == "日") {
            is_due = DueByCalendarDays(date, position, period, last_return_date);
        } else if (kind == "月") {
            is_due = DueByMonths(inputs, date, position, period);
        }
        if (is_due) due += position.item_code + ",";
    }
    due = DropTrailingComma(due);
    cleaned = DropTrailingComma(cleaned);
}

void Sub_CheckHoldingDaysBothSides(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& date,
                                   const std::string& unit, std::string& long_due, std::string& short_due,
                                   const std::string& last_return_date) {
    if (inputs.Settings.是否設定個股持有天數 == 0) return;
    const std::string& operation = inputs.Settings.操作方式;
    // One buffer serves both sides, since Sub_CheckHoldingDays clears it at its start. Only the
    // due list of a side that is checked gets written; the other keeps what the caller put in it.
    std::string cleaned;
    if (operation == "作多" || operation == "多空雙向") {
        Sub_CheckHoldingDays(inputs, date, state.LongHoldingDates, long_due, cleaned, unit, last_return_date);
        state.LongHoldingDates = cleaned;
    }
    if (operation == "作空" || operation == "多空雙向") {
        Sub_CheckHoldingDays(inputs, date, state.ShortHoldingDates, short_due, cleaned, unit, last_return_date);
        state.ShortHoldingDates = cleaned;
    }
}

}  // namespace qv::backtest
