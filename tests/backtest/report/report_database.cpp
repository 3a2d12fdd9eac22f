// Per-test copies of the small sample database with the catalogue loaded and an empty day-record scratch
// table.
#include "report_database.h"

#include <fmt/format.h>

#include "backtest/engine/decision_record.h"
#include "catalogue/table_catalogue_load.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/ado/connection.h"
#include "platform/system/thread_state.h"
#include "platform/vb/conversions.h"
#include "sampledb/sample_database.h"
#include "support/rows_as_text.h"
#include "support/shared_fixture.h"

namespace qv::backtest::testing {
namespace {

namespace fs = std::filesystem;

// Eight months of quotes of a few stocks and the indices, with the monthly tables (M050, M255).
fs::path TemplateDatabase() {
    return qv::testing::SharedFixture("report_database",
                                      [](const fs::path& folder) {
                                          sampledb::SampleDbOptions options;
                                          options.folder = folder / "database";
                                          options.stocks = 12;
                                          options.from = 20231101;
                                          options.tables = "quotes,monthly";
                                          sampledb::BuildSampleDatabase(options);
                                      }) /
           "database";
}

std::string Value(const std::optional<double>& value) {
    return value ? vb::NumberText(*value) : "NULL";
}

std::string Text(const std::string& value) {
    if (value.empty()) return "NULL";
    std::string quoted;
    for (char ch : value) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    return "N'" + quoted + "'";
}

}  // namespace

ReportDatabase::ReportDatabase() {
    const fs::path source = TemplateDatabase();
    ResetThreadState();
    home_ = std::make_unique<qv::testing::TempHome>();
    const fs::path target = home_->path() / "database";
    qv::testing::CopyFolder(source, target);
    foundation::RequestContext& context = foundation::Context();
    context.LogDir = home_->path().string();
    context.ComputerName = "PC01";
    context.AdminName = "\\管理者";
    context.ServerTime = "2024/06/28 20:00:00";
    auto connection = ado::Connection::Create();
    connection->Open(sampledb::EmbeddedConnectionString(target));
    foundation::QueryRunner().Conn = connection;
    bool lazy = true;
    std::string caller = "QvLink";
    catalogue::Sub_LoadTableDefinitions(lazy, caller);
    Run(DecisionRecordTableStatement(DayTable()));
}

ReportDatabase::~ReportDatabase() {
    foundation::Sub_CloseConnection(foundation::QueryRunner().Conn);
    ResetThreadState();
}

std::vector<std::vector<std::string>> ReportDatabase::Rows(const std::string& sql) {
    return qv::testing::RowsAsText(*foundation::QueryRunner().Conn, sql);
}

void ReportDatabase::Run(const std::string& batch) {
    foundation::QueryRunner().Conn->Run(batch);
}

std::string ReportDatabase::DayTable() {
    return ScratchDayTableName();
}

void ReportDatabase::PutDayRecord(const DayRecord& r) {
    Run(fmt::format(
        "INSERT INTO {} ([日期], [買賣日期], [買進], [賣出], [券空], [回補], [買進及回補檔數], [賣出及券空檔數], "
        "[作多持股檔數], [作空持股檔數], [投資組合累計報酬率(%)], [大盤單日漲跌幅(%)], [作多持股比例(%)], "
        "[作空持股比例(%)], [投資組合單日漲跌幅(%)], [大盤累計報酬率(%)], [週轉率(%)], [交易成本(%)], "
        "[相對過去最大值報酬率], [近200日報酬率], [近20日報酬率]) VALUES (N'{}', {}, {}, {}, {}, {}, {}, {}, {}, "
        "{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {})",
        DayTable(), r.date, Text(r.trade_date), Text(r.bought), Text(r.sold), Text(r.shorted), Text(r.covered),
        Value(r.buys), Value(r.sells), Value(r.long_count), Value(r.short_count), Value(r.portfolio_cumulative),
        Value(r.market_change), Value(r.long_ratio), Value(r.short_ratio), Value(r.portfolio_change),
        Value(r.market_cumulative), Value(r.turnover), Value(r.cost), Value(r.drawdown), Value(r.return_200),
        Value(r.return_20)));
}

void ReportDatabase::PutDayRecords(const std::vector<DayRecord>& records) {
    for (const DayRecord& record : records) PutDayRecord(record);
}

void ReportDatabase::PutPostedRates(const std::vector<std::pair<std::string, double>>& rates) {
    Run("DELETE FROM sysm050 WHERE 代號='16800'");
    for (const auto& [month, rate] : rates)
        Run(fmt::format("INSERT INTO sysm050 (代號, 年月, 數值) VALUES (N'16800', N'{}', {})", month,
                        vb::NumberText(rate)));
}

}  // namespace qv::backtest::testing
