// Reads the saved day records of a decision back into the run state.
#include "backtest/engine/run_resume.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

#include "backtest/engine/check_date_calendar.h"
#include "backtest/engine/code_list_text.h"
#include "backtest/engine/daily_returns.h"
#include "backtest/engine/query_values.h"
#include "backtest/engine/scratch_table_names.h"
#include "conditions/scratch_table_save.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::backtest {
namespace {

std::string FieldText(ado::Recordset& row, std::string_view column) {
    return vb::TextOf(row.Fields(column).Value());
}

float FieldSingle(ado::Recordset& row, std::string_view column) {
    return static_cast<float>(NumberOf(row.Fields(column).Value()));
}

// Advances `date` along a cycle while it is not empty and not after `last_saved`.
void AdvancePast(std::string& date, const std::string& last_saved,
                 const std::function<std::string(const std::string&)>& next) {
    while (!date.empty() && date <= last_saved) date = next(date);
}

// Rewrites the money-mode inventory from the holdings with 張 of the last saved day: the cash row, then one
// row per position. Codes and numbers read back from storage are checked before they reach the statement.
void RebuildInventory(const std::string& holdings_lots, double cash) {
    const std::string inventory = RunScratchTable("庫存調整列表");
    conditions::FunBool_SaveQueryToTable(
        inventory, "select 'CASH01' as 股票代號," + vb::NumberText(cash) + " as 庫存張數,2 as 庫存類別", "取代",
        "錯誤''：");
    for (const std::string& item : vb::Split(holdings_lots, ",")) {
        const std::vector<std::string> parts = vb::Split(item, "|");
        const std::string code = ItemCode(item);
        if (code.empty() || parts.size() < 2) continue;
        conditions::FunBool_SaveQueryToTable(inventory,
                                             "select " + QuotedCode(code) + " as 股票代號," +
                                                 vb::NumberText(vb::Val(parts[1])) + " as 庫存張數,1 as 庫存類別",
                                             "加入", "錯誤''：");
    }
}

}  // namespace

bool ResumeRequested(const BacktestRunInputs& inputs) {
    return inputs.OpenedFromSaved && inputs.SettingsChanged == 0 && inputs.RecomputeAnswer != 6;
}

bool Sub_ResumeFromSavedRecords(BacktestRunState& state, const BacktestRunInputs& inputs, int& saved_rows) {
    const BacktestSettingsRecord& settings = inputs.Settings;
    const std::string& table = inputs.SavedDayTable;
    const std::string id = foundation::SqlTextValue(inputs.DecisionId);
    const double count =
        FirstNumber(fmt::format("select count(*) as 筆數 from {} where 代號='{}' ", table, id), "錯誤'532'：");
    if (count <= 0) return false;
    const std::string last_row_sql =
        fmt::format("select top 1 * from {} where 代號='{}' order by 日期 desc", table, id);
    ado::RecordsetPtr last = foundation::FunRs_Execute(last_row_sql, "錯誤'530'：");
    if (!last || last->State() == 0 || last->Eof()) return false;
    saved_rows = vb::CLng(count);
    state.RecordCount = vb::CInt(count);
    const std::string last_day = vb::Trim(FieldText(*last, "日期"));

    AdvancePast(state.CheckDate, last_day, [&](const std::string& date) {
        return FunStr_NextCheckDate(inputs, settings.買賣條件計算週期方式, settings.買賣條件計算週期, date,
                                    inputs.PeriodEnd, settings.買賣條件指定天數, settings.買賣條件計算週期選取單位,
                                    settings.買賣條件計算週期選取月份天);
    });
    if (inputs.ModeLetter == "V" && !settings.買賣條件計算週期方式_庫存調整.empty())
        AdvancePast(state.AdjustDate, last_day, [&](const std::string& date) {
            return FunStr_NextCheckDate(inputs, settings.買賣條件計算週期方式_庫存調整,
                                        settings.買賣條件計算週期_庫存調整, date, inputs.PeriodEnd,
                                        inputs.AdjustSpecifiedDays, settings.買賣條件計算週期選取單位_庫存調整,
                                        settings.買賣條件計算週期選取月份天_庫存調整);
        });

    state.CurrentDate = NextTradingDate(inputs, last_day);
    state.DayIndex = 1;
    state.LastReturnDate = last_day;
    state.LastBenchmarkValue = Fun_BenchmarkValue(inputs, last_day);
    state.BenchmarkIndex = FieldSingle(*last, "大盤累計報酬率(%)") + 100;
    // The saved cumulative return is the rounded index the uninterrupted run went on from.
    state.PortfolioDayChange = FieldSingle(*last, "投資組合單日漲跌幅(%)");
    state.PortfolioIndex = FieldSingle(*last, "投資組合累計報酬率(%)") + 100;

    const std::string max_sql =
        fmt::format("select max([投資組合累計報酬率(%)]) as 最大值報酬率 from {} where 代號='{}' ", table, id);
    ado::RecordsetPtr maximum = foundation::FunRs_Execute(max_sql, "錯誤''：");
    // A run computed at once starts its maximum at 100 and only raises it, so the restored maximum is never
    // below 100 either: saved days that all stayed under the start leave it at 100.
    if (maximum && maximum->State() != 0 && !maximum->Eof())
        state.RunningMaximum = std::max(100.0f, static_cast<float>(NumberOf(maximum->Fields(0).Value())) + 100);

    state.RecordedIndexWindow.assign(static_cast<std::size_t>(count) + 1, 0.0f);
    ado::RecordsetPtr window = foundation::FunRs_Execute(
        fmt::format("select top 200 [投資組合累計報酬率(%)]+100 as 累計報酬 from {} where 代號='{}' order by 日期 desc",
                    table, id),
        "錯誤''：");
    for (std::size_t k = static_cast<std::size_t>(count); window && window->State() != 0 && !window->Eof() && k > 0;
         --k, window->MoveNext())
        state.RecordedIndexWindow[k] = static_cast<float>(NumberOf(window->Fields(0).Value()));

    state.LongHoldings = state.LongHoldingsWorking = FieldText(*last, "作多持股");
    state.ShortHoldings = state.ShortHoldingsWorking = FieldText(*last, "作空持股");
    state.LongHoldingsCount = vb::CInt(NumberOf(last->Fields("作多持股檔數").Value()));
    state.ShortHoldingsCount = vb::CInt(NumberOf(last->Fields("作空持股檔數").Value()));
    // The ratios the last saved day recorded go on to the next day's returns, as in a run that never stopped.
    const auto saved_ratio = [&](std::string_view column, std::int16_t holdings) {
        return holdings != 0 ? vb::CInt(NumberOf(last->Fields(column).Value())) : std::int16_t{100};
    };
    state.LongHoldingRatio = saved_ratio("作多持股比例(%)", state.LongHoldingsCount);
    state.ShortHoldingRatio = saved_ratio("作空持股比例(%)", state.ShortHoldingsCount);
    state.LongHoldingDates = FieldText(*last, "作多持股日期");
    state.ShortHoldingDates = FieldText(*last, "作空持股日期");
    state.LongCarriedOver = FieldText(*last, "作多持股未買進且去掉賣出");
    state.ShortCarriedOver = FieldText(*last, "作空持股未券空且去掉回補");
    state.Bought = FieldText(*last, "買進");
    state.Sold = FieldText(*last, "賣出");
    state.Covered = FieldText(*last, "回補");
    state.Shorted = FieldText(*last, "券空");
    state.LongHoldingsLots = FieldText(*last, "作多持股檔張數");
    state.ShortHoldingsLots = FieldText(*last, "作空持股檔張數");
    state.Cash = NumberOf(last->Fields("期末持有現金").Value());
    state.TotalValue = NumberOf(last->Fields("期末持有總值").Value());
    state.UnrealisedGain = NumberOf(last->Fields("未實現損益").Value());
    state.ShortMarketValue = NumberOf(last->Fields("空單市值").Value());

    if (inputs.ModeLetter == "V")
        RebuildInventory(settings.操作方式 == "作空" ? state.ShortHoldingsLots : state.LongHoldingsLots, state.Cash);
    return true;
}

}  // namespace qv::backtest
