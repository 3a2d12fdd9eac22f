// The small sample database, built through the embedded engine once for every process of this program
// and copied for each, read back with plain queries.
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "foundation/cipher.h"
#include "platform/ado/connection.h"
#include "sampledb/catalogue_rows.h"
#include "sampledb/market_model.h"
#include "sampledb/quarterly_columns.h"
#include "sampledb/sample_database.h"
#include "sampledb/trading_calendar.h"
#include "support/rows_as_text.h"
#include "support/shared_fixture.h"
#include "support/temp_home.h"

namespace qv::sampledb {
namespace {

namespace fs = std::filesystem;

class SmallDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const fs::path shared = qv::testing::SharedFixture("small_database", [](const fs::path& folder) {
            SampleDbOptions options;
            options.folder = folder / "database";
            BuildSampleDatabase(options);
        });
        home_ = std::make_unique<qv::testing::TempHome>();
        folder_ = home_->path() / "database";
        qv::testing::CopyFolder(shared / "database", folder_);
        connection_ = ado::Connection::Create();
        connection_->Open(EmbeddedConnectionString(folder_));
    }
    static void TearDownTestSuite() {
        connection_->Close();
        connection_.reset();
        home_.reset();
    }

    // Every row of `sql`, each value as CStr writes it ("NULL" for Null).
    static std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        return qv::testing::RowsAsText(*connection_, sql);
    }
    static std::string Value(const std::string& sql) {
        auto rows = Rows(sql);
        return rows.empty() || rows[0].empty() ? "<no row>" : rows[0][0];
    }

    static std::unique_ptr<qv::testing::TempHome> home_;
    static fs::path folder_;
    static ado::ConnectionPtr connection_;
};

std::unique_ptr<qv::testing::TempHome> SmallDatabase::home_;
fs::path SmallDatabase::folder_;
ado::ConnectionPtr SmallDatabase::connection_;

TEST_F(SmallDatabase, HoldsTheNamedCodesWithTheirMarketClasses) {
    const std::map<std::string, std::string> expected = {{"1101", "1"},   {"1216", "1"},  {"2317", "1"}, {"2330", "1"},
                                                         {"2454", "1"},   {"2603", "1"},  {"2882", "1"}, {"1598", "1"},
                                                         {"3105", "2"},   {"6488", "2"},  {"8069", "2"}, {"7402", "Y1"},
                                                         {"030001", "4"}, {"TWA00", "6"}, {"TWC00", "3"}};
    for (const auto& [code, market] : expected)
        EXPECT_EQ(Value("select 上市上櫃 from sysindicall where 股票代號 = '" + code + "'"), market) << code;
    EXPECT_EQ(Value("select 英文名稱 from sysindicall where 股票代號 = '8069'"), "");
    // Common stocks only, the delisted one kept; about thirty of them.
    EXPECT_EQ(Value("select count(*) from sysb001 where 股票代號 in ('030001','TWA00','TWC00')"), "0");
    EXPECT_EQ(Value("select count(*) from sysb001 where 股票代號 = '1598'"), "1");
    EXPECT_EQ(Value("select count(*) from sysb001"), "30");
}

TEST_F(SmallDatabase, EveryTradingDayHasTheIndexRows) {
    const auto days = TradingDays(20220103, 20240628);
    EXPECT_GT(days.size(), 590u);
    EXPECT_LT(days.size(), 630u);
    const std::string count = std::to_string(days.size());
    for (const char* table : {"sysdbase", "sysdbasere", "sysdbasere2", "systone", "sysdbaseQuote"}) {
        EXPECT_EQ(Value(std::string("select count(*) from ") + table + " where 股票代號 = 'TWA00'"), count) << table;
        EXPECT_EQ(Value(std::string("select count(*) from ") + table + " where 股票代號 = 'TWC00'"), count) << table;
    }
    EXPECT_EQ(Value("select min(日期) from sysdbase where 股票代號 = 'TWA00'"), "20220103");
    EXPECT_EQ(Value("select max(日期) from sysdbase where 股票代號 = 'TWA00'"), "20240628");
    // Two index rows still sum within a 32-bit integer.
    EXPECT_LT(std::stod(Value("select max([成交金額(千)]) from sysdbase where 股票代號 in ('TWA00','TWC00')")),
              std::pow(2.0, 29));
}

TEST_F(SmallDatabase, CalendarKeepsTheNewYearWeekAndSkipsHolidays) {
    struct Case {
        const char* day;
        bool trading;
    };
    const Case cases[] = {{"20231229", true},  {"20240101", false}, {"20240102", true},  {"20240105", true},
                          {"20240228", false}, {"20240329", true},  {"20240330", false}, {"20240404", false},
                          {"20240405", false}, {"20240501", false}, {"20230803", false}, {"20240628", true}};
    for (const Case& c : cases)
        EXPECT_EQ(
            Value(std::string("select count(*) from sysdbase where 股票代號 = 'TWA00' and 日期 = '") + c.day + "'"),
            c.trading ? "1" : "0")
            << c.day;
}

TEST_F(SmallDatabase, EventsOfTheNamedCodes) {
    // 2603: locked limit, open = high = low = close and no amplitude.
    for (const char* day : {"20240103", "20240315"}) {
        auto rows = Rows(
            std::string(
                "select 開盤價, 最高價, 最低價, 收盤價, [振幅(%)] from sysdbase where 股票代號 = '2603' and 日期 = '") +
            day + "'");
        ASSERT_EQ(rows.size(), 1u) << day;
        EXPECT_EQ(rows[0][0], rows[0][3]);
        EXPECT_EQ(rows[0][1], rows[0][3]);
        EXPECT_EQ(rows[0][2], rows[0][3]);
        EXPECT_EQ(rows[0][4], "0");
    }
    // 1598: delisted after 20231130.
    EXPECT_EQ(Value("select max(日期) from sysdbase where 股票代號 = '1598'"), "20231130");
    // 6488: suspended three days.
    EXPECT_EQ(Value("select count(*) from sysdbase where 股票代號 = '6488' and 日期 between '20240108' and '20240110'"),
              "0");
    EXPECT_EQ(Value("select count(*) from sysdbase where 股票代號 = '6488' and 日期 = '20240111'"), "1");
    // 2882: a five-day halt, then a capital reduction of 300 shares per thousand.
    EXPECT_EQ(Value("select count(*) from sysdbase where 股票代號 = '2882' and 日期 between '20231016' and '20231020'"),
              "0");
    EXPECT_EQ(Value("select [每仟股減少(股)] from sysdec where 股票代號 = '2882' and 開始買賣日期 = '20231023'"),
              "-300");
    // 2330: ex-dividend inside the New-Year week, in the yearly dividends and the capital changes.
    EXPECT_EQ(Value("select 除息日 from sysm014 where 股票代號 = '2330' and 年度 = '2024'"), "20240104");
    EXPECT_EQ(Value("select [現金股利(元)] from sysdec where 股票代號 = '2330' and 開始買賣日期 = '20240104'"), "3");
    // 1216: ex-rights and ex-dividend on one day.
    auto food = Rows("select 除權日, 除息日 from sysm014 where 股票代號 = '1216' and 年度 = '2023'");
    ASSERT_EQ(food.size(), 1u);
    EXPECT_FALSE(food[0][0].empty());
    // No short selling on the five trading days before an ex-rights day.
    EXPECT_EQ(Value("select count(*) from sysdade where 股票代號 = '2330' and 資券註 = 'X' and 日期 < '20240104' and "
                    "日期 >= '20231227'"),
              "5");
    // 2454 stays above 1000 on ticks of 5.
    EXPECT_EQ(Value("select count(*) from sysdbase where 股票代號 = '2454' and (收盤價 <= 1000 or 收盤價 % 5 <> 0)"),
              "0");
}

TEST_F(SmallDatabase, PricesLieOnTicksWithinTheDailyLimits) {
    auto rows = Rows(
        "select 股票代號, 開盤價, 最高價, 最低價, 收盤價, 漲跌, [漲幅(%)] from sysdbase "
        "where 股票代號 not in ('TWA00','TWC00') order by 股票代號, 日期");
    ASSERT_GT(rows.size(), 10000u);
    std::string previous_code;
    for (const auto& row : rows) {
        const double open = std::stod(row[1]), high = std::stod(row[2]), low = std::stod(row[3]),
                     close = std::stod(row[4]), change = std::stod(row[5]), pct = std::stod(row[6]);
        EXPECT_NEAR(close, RoundToTick(close), 1e-9) << row[0];
        EXPECT_LE(low, std::min(open, close) + 1e-9);
        EXPECT_GE(high, std::max(open, close) - 1e-9);
        EXPECT_LE(std::abs(pct), 10.5) << row[0];
        if (row[0] == previous_code && close != change) {
            EXPECT_NEAR(pct, change / (close - change) * 100.0, 0.011);
        }
        previous_code = row[0];
    }
}

TEST_F(SmallDatabase, BackAdjustedSeriesRunOnWithoutTheEventJump) {
    // Before the reduction the adjusted price is scaled by 1 / 0.7; on and after it the series equal.
    const double raw = std::stod(Value("select 收盤價 from sysdbase where 股票代號 = '2882' and 日期 = '20231013'"));
    const double adjusted =
        std::stod(Value("select 收盤價 from sysdbasere where 股票代號 = '2882' and 日期 = '20231013'"));
    EXPECT_NEAR(adjusted, raw / 0.7, 0.011);
    EXPECT_EQ(Value("select 收盤價 from sysdbase where 股票代號 = '2882' and 日期 = '20240628'"),
              Value("select 收盤價 from sysdbasere where 股票代號 = '2882' and 日期 = '20240628'"));
    // Cash dividends move M154 but not M061.
    EXPECT_EQ(Value("select 收盤價 from sysdbase where 股票代號 = '2330' and 日期 = '20240103'"),
              Value("select 收盤價 from sysdbasere where 股票代號 = '2330' and 日期 = '20240103'"));
    EXPECT_NE(Value("select 收盤價 from sysdbase where 股票代號 = '2330' and 日期 = '20240103'"),
              Value("select 收盤價 from sysdbasere2 where 股票代號 = '2330' and 日期 = '20240103'"));
}

TEST_F(SmallDatabase, CatalogueNamesAreEncipheredWithTheSystemsCipher) {
    auto& cipher = foundation::Crypt();
    auto rows = Rows("select QvMenuId, 顯示名稱, CSViewName from sysqan order by 選單排序");
    ASSERT_EQ(rows.size(), CatalogueRows().size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CatalogueRow& row = CatalogueRows()[i];
        EXPECT_EQ(rows[i][0], row.code);
        std::int16_t key = -1;
        EXPECT_EQ(cipher.Fun解密(rows[i][1], key), row.name) << row.code;
        if (!row.name.empty()) {
            EXPECT_EQ(key, 0) << row.code;
        }
        EXPECT_EQ(rows[i][1], cipher.Fun加密(row.name, false));
        EXPECT_EQ(cipher.Fun解密(rows[i][2], key), row.view) << row.code;
    }
    // QvData matches a display name enciphered inside SQL.
    EXPECT_EQ(Value("select QvMenuId from sysqan where 顯示名稱 = '" + cipher.Fun加密("日收盤表排行", false) + "'"),
              "M002");
    EXPECT_EQ(Value("select setting from sysdata where appname = 'SampleDb' and keyname = 'CipherCheck'"),
              cipher.Fun加密("QV", false));
}

TEST_F(SmallDatabase, EveryWellKnownViewCodeAndEveryViewNamedInTheCatalogueExists) {
    const char* codes[] = {"A058", "B001", "A187", "A016", "A017", "A024", "A036", "A037", "A031", "A034",
                           "A035", "A033", "A032", "A056", "A039", "A040", "A043", "A042", "A020", "A021",
                           "A049", "A054", "A041", "B014", "B015", "B007", "A059", "A028", "B011", "A062",
                           "A063", "B021", "A082", "B050", "B074", "M003", "M438", "M001"};
    for (const char* code : codes)
        EXPECT_EQ(Value(std::string("select count(*) from sysqan where QvMenuId = '") + code + "'"), "1") << code;
    // The back-test's day records, trades and summary rows exist too; sysw002 is registered only.
    const std::set<std::string> later = {"sysw002"};
    for (const CatalogueRow& row : CatalogueRows()) {
        if (row.view.empty() || later.count(row.view)) continue;
        EXPECT_EQ(Value("select count(*) from sysobjects where name = '" + row.view + "'"), "1") << row.view;
    }
}

TEST_F(SmallDatabase, QuarterlyTablesCarryTheBuildersColumnNames) {
    auto rows = Rows("select top 0 * from sysqesly_ifrs");
    auto sets = connection_->Run("select top 0 * from sysqesly_ifrs");
    ASSERT_EQ(sets.size(), 1u);
    std::vector<std::string> names;
    for (const auto& column : sets[0].columns) names.push_back(column.name);
    std::vector<std::string> expected = {"股票代號", "年季"};
    for (auto name : StatementColumns()) expected.emplace_back(name);
    EXPECT_EQ(names, expected);
    // Classic amounts before 2013, IFRS amounts from 2013.
    EXPECT_EQ(Value("select count(*) from sysqesly_ifrs where 年季 = '201204' and [ 存貨(千)] is null"), "0");
    EXPECT_EQ(Value("select count(*) from sysqesly_ifrs where 年季 = '201301' and [\u3000普通股股本(千)] is null"),
              "0");
    EXPECT_EQ(Value("select count(*) from sysqesly_ifrs where 年季 = '201301' and [ 存貨(千)] is not null"), "0");
    EXPECT_EQ(Value("select max(年季) from sysgfld"), "202401");
    EXPECT_EQ(Value("select max(年月) from sysmian"), "202406");
    EXPECT_EQ(Value("select min(年月) from sysmian"), "201101");
}

TEST_F(SmallDatabase, SettingsRowsAreThere) {
    EXPECT_EQ(Value("select setting from sysdata where appname = 'QvQuote' and keyname = 'Date'"), "20240628");
    EXPECT_EQ(Value("select setting from sysdata where appname = 'Drevona' and keyname = 'SampleMarketID'"),
              "B001:TWA00;A225:TWC00");
    std::int16_t key = 0;
    EXPECT_EQ(foundation::Crypt().Fun解密(
                  Value("select setting from sysdata where appname = 'DrevonaServer' and keyname = 'MainTable'"), key),
              "M438");
    EXPECT_EQ(Value("select setting from sysdata where keyname = 'NewMonth'"), "202405");
    EXPECT_EQ(Value("select setting from sysdata where keyname = 'NewQuarter'"), "202401");
}

TEST_F(SmallDatabase, PortfolioIndicesHaveHeadersAndFaces) {
    const std::vector<std::vector<std::string>> expected = {
        {"S00130", "水泥半導體指數", "H", "1101,2330", "50,50"},
        {"S00131", "半導體自動權重指數", "H", "2330,2454,3105", "自動,自動,自動"},
        {"S00132", "上櫃樣本動態指數", "O", "'A225'", "自動"},
        {"S00133", "水泥半導體進出指數", "H", "1101,1598,2330,6488", "25,25,25,25"},
        {"S00134", "上櫃收盤價條件動態指數", "O", "動態S00115", "自動"},
    };
    EXPECT_EQ(
        Rows("select i.條件編號, c.條件名稱, d.哪一面, i.股票代號, i.[權重(%)] from sysindex as i "
             "inner join sysclece as c on c.條件編號 = i.條件編號 inner join sysdisher as d on d.條件編號 = i.條件編號 "
             "where c.權限 = '\\系統的' order by i.條件編號"),
        expected);
}

TEST_F(SmallDatabase, FormulaColumnHasItsHeaderAndField) {
    EXPECT_EQ(Rows("select f.QvMenuId或編號, f.公式內容, c.條件名稱 from sysforma as f inner join sysclece as c "
                   "on c.條件編號 = f.公式編號 where f.公式編號 = 'S00401'"),
              (std::vector<std::vector<std::string>>{{"M002", "[收盤價]*[成交量]", "成交值估算"}}));
    EXPECT_EQ(Value("select count(*) from sysa043 where 欄位編號 = '[S00401]'"), "1");
}

TEST_F(SmallDatabase, RefusesToReplaceAnExistingDatabaseWithoutForce) {
    SampleDbOptions options;
    options.folder = folder_;
    options.stocks = 12;
    options.tables = "quotes";
    EXPECT_THROW(BuildSampleDatabase(options), std::runtime_error);
    EXPECT_TRUE(SampleDatabaseExists(folder_));
}

TEST(SampleDatabaseFiles, EndCheckpointedWithEachFileCompleteOnItsOwnAndTheLoginAccountWritten) {
    qv::testing::TempHome home;
    SampleDbOptions options;
    options.folder = home.path() / "database";
    options.stocks = 12;
    options.tables = "quotes";
    options.from = 20240603;
    options.login_account = "DEMO";
    options.login_password = "it's-secret";
    BuildSampleDatabase(options);
    for (const char* name : {"northwind.db", "d06.db", "master.db"}) {
        const fs::path wal = options.folder / (std::string(name) + "-wal");
        EXPECT_TRUE(!fs::exists(wal) || fs::file_size(wal) == 0) << name;
    }
    // Read as the file alone holds it, whatever a WAL beside it would add.
    sqlite3* db = nullptr;
    const std::string uri = "file:" + (options.folder / "northwind.db").string() + "?immutable=1";
    ASSERT_EQ(sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr), SQLITE_OK);
    sqlite3_stmt* login = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ID || '/' || PassWord FROM syslogininfo", -1, &login, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    ASSERT_EQ(sqlite3_step(login), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(login, 0)), "DEMO/it's-secret");
    sqlite3_finalize(login);
    sqlite3_close(db);
}

}  // namespace
}  // namespace qv::sampledb
