// Per-test copies of the small sample database with the catalogue loaded and an empty day-record scratch
// table.
#include "report_database.h"

#include <fmt/format.h>

#include "backtest/engine/decision_record.h"
#include "platform/vb/conversions.h"

namespace qv::backtest::testing {
namespace {

// Fills a test's database copy with day records and posted rates by composing INSERT statements as
// text. The constructor creates the scratch table that DayTable names, so the Put methods can
// insert as soon as the fixture exists. The two helpers turn values into SQL literals, and an
// absent number or an empty text becomes NULL.
std::string NumberOrNull(const std::optional<double>& value) {
    return value ? vb::NumberText(*value) : "NULL";
}

// Doubles each quote so that a quoted code list survives as one literal: '1101','2330' becomes
// N'''1101'',''2330'''. An empty string cannot be stored as such, since it turns into NULL.
std::string Text(const std::string& value) {
    if (value.empty()) return "NULL";
    std::string quoted;
    for (char ch : value) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    return "N'" + quoted + "'";
}

}  // namespace

// Eight months of quotes of a few stocks and the indices, with the monthly tables (M050, M255).
ReportDatabase::ReportDatabase()
    : CopiedDatabaseTest(qv::testing::TemplateDatabase({"report_database", 12, 20231101, "quotes,monthly"}),
                         "2024/06/28 20:00:00") {
    Run(DecisionRecordTableStatement(DayTable()));
}

std::string ReportDatabase::DayTable() {
    return ScratchDayTableName();
}

// The arguments follow the column list, not the field order of DayRecord: return_200 comes before
// return_20, for example. The date is put between quotes as it is, so it must hold none itself.
void ReportDatabase::PutDayRecord(const DayRecord& r) {
    Run(fmt::format(
        "INSERT INTO {} ([日期], [買賣日期], [買進], [賣出], [券空], [回補], [買進及回補檔數], [賣出及券空檔數], "
        "[作多持股檔數], [作空持股檔數], [投資組合累計報酬率(%)], [大盤單日漲跌幅(%)], [作多持股比例(%)], "
        "[作空持股比例(%)], [投資組合單日漲跌幅(%)], [大盤累計報酬率(%)], [週轉率(%)], [交易成本(%)], "
        "[相對過去最大值報酬率], [近200日報酬率], [近20日報酬率]) VALUES (N'{}', {}, {}, {}, {}, {}, {}, {}, {}, "
        "{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {})",
        DayTable(), r.date, Text(r.trade_date), Text(r.bought), Text(r.sold), Text(r.shorted), Text(r.covered),
        NumberOrNull(r.buys), NumberOrNull(r.sells), NumberOrNull(r.long_count), NumberOrNull(r.short_count),
        NumberOrNull(r.portfolio_cumulative), NumberOrNull(r.market_change), NumberOrNull(r.long_ratio),
        NumberOrNull(r.short_ratio), NumberOrNull(r.portfolio_change), NumberOrNull(r.market_cumulative),
        NumberOrNull(r.turnover), NumberOrNull(r.cost), NumberOrNull(r.drawdown), NumberOrNull(r.return_200),
        NumberOrNull(r.return_20)));
}

void ReportDatabase::PutDayRecords(const std::vector<DayRecord>& records) {
    for (const DayRecord& record : records) PutDayRecord(record);
}

void ReportDatabase::PutPostedRates(const std::vector<std::pair<std::string, double>>& rates) {
    // Clears this code's rows first, so repeated calls do not add up and an empty list leaves no
    // rate at all.
    Run("DELETE FROM sysm050 WHERE 代號='16800'");
    for (const auto& [month, rate] : rates)
        Run(fmt::format("INSERT INTO sysm050 (代號, 年月, 數值) VALUES (N'16800', N'{}', {})", month,
                        vb::NumberText(rate)));
}

}  // namespace qv::backtest::testing
