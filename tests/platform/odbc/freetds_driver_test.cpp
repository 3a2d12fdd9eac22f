// The ODBC provider through unixODBC and the real FreeTDS driver, talking TDS to a test server on
// 127.0.0.1: the login it sends, the batch passed unchanged, several results, server types, the
// server's error text, transactions.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <tuple>

#include "platform/odbc/odbc_provider.h"
#include "tds_test_server.h"

namespace qv::odbc {
namespace {

using testing::TdsColumn;
using testing::TdsReply;
using testing::TdsTestServer;
using vb::Variant;
using Kind = TdsColumn::Kind;

const OdbcDriver kFreeTds{"FreeTDS", OdbcKeySet::FreeTds, "7.4"};

ado::ConnectionString Server(const TdsTestServer& server, std::string password = "pw") {
    return {{{"Provider", "SQLOLEDB.1"},
             {"Data Source", "127.0.0.1," + std::to_string(server.port())},
             {"Initial Catalog", "D06"},
             {"User ID", "qv"},
             {"Password", std::move(password)},
             {"Application Name", "QVDATA"},
             {"Workstation ID", "PC01"},
             {"Connect Timeout", "5"}}};
}

std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ado::ProviderError& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(FreeTdsDriver, LogsInWithTheAccountAsWritten) {
    TdsTestServer server([](const std::string&) { return TdsReply(); });
    // Braces, semicolons and a DRIVER key inside the password reach the server as its own characters.
    const std::string passwords[] = {"pw", "p}w;DRIVER={SQLite3}x=", "}{;= DSN=x "};
    for (const auto& password : passwords) {
        auto provider = OpenOdbcProvider(Server(server, password), kFreeTds);
        provider->Close();
    }
    const auto logins = server.Logins();
    ASSERT_EQ(logins.size(), std::size(passwords));
    for (std::size_t i = 0; i < logins.size(); ++i) {
        EXPECT_EQ(logins[i].password, passwords[i]);
        EXPECT_EQ(logins[i].user, "qv");
        EXPECT_EQ(logins[i].database, "D06");
        EXPECT_EQ(logins[i].application, "QVDATA");
        EXPECT_EQ(logins[i].host, "PC01");
    }
}

TEST(FreeTdsDriver, PassesTheBatchUnchangedAndReturnsEveryResult) {
    const std::string batch =
        "SET NOCOUNT OFF\nUPDATE 股價 SET 收盤價 = 收盤價 WHERE 日期 = '20240105'\n"
        "SELECT TOP 2 代號, 名稱 FROM 股票 ORDER BY 代號\nSELECT COUNT(*) AS n FROM 股票";
    TdsTestServer server([&](const std::string& sql) {
        TdsReply reply;
        if (sql != batch) return reply;
        reply.Done(3);
        reply.Columns({{"代號", Kind::NVarChar, 0, 0, 10}, {"名稱", Kind::NVarChar, 0, 0, 20}})
            .Row({std::string("1101"), std::string("台泥")})
            .Row({std::string("2330"), std::string("台積電")})
            .Done(2);
        reply.Columns({{"n", Kind::Int}}).Row({std::int64_t{1700}}).Done(1);
        return reply;
    });
    auto provider = OpenOdbcProvider(Server(server), kFreeTds);
    const auto results = provider->Execute(batch);
    const auto batches = server.Batches();
    ASSERT_FALSE(batches.empty());
    EXPECT_EQ(batches.back(), batch);

    ASSERT_EQ(results.size(), 3u);
    EXPECT_FALSE(results[0].has_rows);
    EXPECT_EQ(results[0].records_affected, 3);
    ASSERT_TRUE(results[1].has_rows);
    ASSERT_EQ(results[1].columns.size(), 2u);
    EXPECT_EQ(results[1].columns[0].name, "代號");
    EXPECT_EQ(results[1].columns[1].name, "名稱");
    EXPECT_EQ(results[1].columns[1].type, ado::adVarWChar);
    EXPECT_EQ(results[1].columns[1].defined_size, 20);
    ASSERT_EQ(results[1].rows.size(), 2u);
    EXPECT_EQ(results[1].rows[1][1], Variant("台積電"));
    EXPECT_EQ(results[1].rows[0][0], Variant("1101"));
    ASSERT_EQ(results[2].rows.size(), 1u);
    EXPECT_EQ(results[2].rows[0][0], Variant(std::int32_t{1700}));
}

TEST(FreeTdsDriver, MapsServerTypesToAdoTypesAndVariants) {
    const double stamp = 45296.0 + (13 * 3600 + 4 * 60 + 5) / 86400.0;
    struct Case {
        TdsColumn column;
        testing::TdsValue sent;
        int type;
        Variant value;
    };
    const std::vector<Case> cases = {
        {{"tiny", Kind::TinyInt}, std::int64_t{255}, ado::adUnsignedTinyInt, Variant(std::int16_t{255})},
        {{"small", Kind::SmallInt}, std::int64_t{-2}, ado::adSmallInt, Variant(std::int16_t{-2})},
        {{"int", Kind::Int}, std::int64_t{-70000}, ado::adInteger, Variant(std::int32_t{-70000})},
        {{"big", Kind::BigInt}, std::int64_t{5000000000}, ado::adBigInt, Variant(vb::Decimal{5000000000, 0})},
        {{"small big", Kind::BigInt}, std::int64_t{42}, ado::adBigInt, Variant(std::int32_t{42})},
        {{"real", Kind::Real}, 1.1, ado::adSingle, Variant(1.1f)},
        {{"float", Kind::Float}, 0.1, ado::adDouble, Variant(0.1)},
        {{"money", Kind::Money}, std::int64_t{-123456}, ado::adCurrency, Variant(vb::Currency{-123456})},
        {{"bit", Kind::Bit}, std::int64_t{1}, ado::adBoolean, Variant(true)},
        {{"datetime", Kind::DateTime}, stamp, ado::adDBTimeStamp, Variant::Date(stamp)},
        {{"decimal", Kind::Decimal, 10, 2}, std::int64_t{-31415}, ado::adNumeric, Variant(vb::Decimal{-31415, 2})},
        {{"text", Kind::NVarChar}, std::string("半導體 ABC"), ado::adVarWChar, Variant("半導體 ABC")},
        // Text in the server's Big5 code page (and "\" as a trail byte of 功) arrives as UTF-8.
        {{"big5", Kind::VarChar}, std::string("台積電 功能"), ado::adVarChar, Variant("台積電 功能")},
    };
    std::vector<TdsColumn> columns;
    std::vector<testing::TdsValue> values;
    const std::vector<testing::TdsValue> nulls(cases.size());  // each NULL
    for (const auto& c : cases) {
        columns.push_back(c.column);
        values.push_back(c.sent);
    }
    TdsTestServer server([&](const std::string& sql) {
        TdsReply reply;
        if (sql == "SELECT * FROM 型別") reply.Columns(columns).Row(values).Row(nulls).Done(2);
        return reply;
    });
    auto provider = OpenOdbcProvider(Server(server), kFreeTds);
    const auto results = provider->Execute("SELECT * FROM 型別");
    ASSERT_EQ(results.size(), 1u);
    const auto& rs = results[0];
    ASSERT_EQ(rs.columns.size(), std::size(cases));
    ASSERT_EQ(rs.rows.size(), 2u);
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        EXPECT_EQ(rs.columns[c].name, cases[c].column.name);
        EXPECT_EQ(rs.columns[c].type, cases[c].type) << cases[c].column.name;
        const Variant& got = rs.rows[0][c];
        if (cases[c].type == ado::adDBTimeStamp) {
            ASSERT_EQ(got.Type(), vb::VarType::Date);
            EXPECT_NEAR(got.Double(), stamp, 0.5 / 86400.0);
        } else {
            EXPECT_EQ(got, cases[c].value) << cases[c].column.name;
        }
        EXPECT_TRUE(rs.rows[1][c].IsNull()) << cases[c].column.name;
    }
    EXPECT_EQ(rs.columns[10].precision, 10);
    EXPECT_EQ(rs.columns[10].scale, 2);
}

TEST(FreeTdsDriver, ReadsLongTextWhole) {
    // 8,000 bytes on the wire, 11,996 in UTF-8: the driver's pieces end inside a character.
    std::string text = "AB";
    for (int i = 0; i < 3998; ++i) text += "台";
    TdsTestServer server([&](const std::string& sql) {
        TdsReply reply;
        if (sql == "SELECT 說明 FROM 公告") reply.Columns({{"說明", Kind::NVarChar, 0, 0, 4000}}).Row({text}).Done(1);
        return reply;
    });
    auto provider = OpenOdbcProvider(Server(server), kFreeTds);
    const auto results = provider->Execute("SELECT 說明 FROM 公告");
    ASSERT_EQ(results.at(0).rows.size(), 1u);
    EXPECT_EQ(results[0].rows[0][0], Variant(text));
}

TEST(FreeTdsDriver, ReportsTheServersMessageAsItsOwnText) {
    TdsTestServer server([](const std::string& sql) {
        TdsReply reply;
        if (sql == "SELECT * FROM nosuch") reply.Error(208, 16, "Invalid object name 'nosuch'.");
        if (sql == "SELECT * FROM 無此表") reply.Error(208, 16, "無效的物件名稱 '無此表'。");
        if (sql == "INSERT INTO t VALUES (1)\nSELECT * FROM nosuch\nSELECT 1 AS one") {
            // The server goes on after the failed statement; its later results are dropped with it.
            reply.Done(1);
            reply.Error(208, 16, "Invalid object name 'nosuch'.");
            reply.Columns({{"one", Kind::Int}}).Row({std::int64_t{1}}).Done(1);
        }
        return reply;
    });
    auto provider = OpenOdbcProvider(Server(server), kFreeTds);
    EXPECT_EQ(ErrorOf([&] { provider->Execute("SELECT * FROM nosuch"); }), "Invalid object name 'nosuch'.");
    // A server that speaks Chinese is read in Chinese.
    EXPECT_EQ(ErrorOf([&] { provider->Execute("SELECT * FROM 無此表"); }), "無效的物件名稱 '無此表'。");
    EXPECT_EQ(ErrorOf([&] { provider->Execute("INSERT INTO t VALUES (1)\nSELECT * FROM nosuch\nSELECT 1 AS one"); }),
              "Invalid object name 'nosuch'.");
    // The connection goes on working.
    EXPECT_EQ(provider->Execute("UPDATE t SET k = 1").size(), 1u);
}

TEST(FreeTdsDriver, KeepsTransactionsOnTheServer) {
    TdsTestServer server([](const std::string&) { return TdsReply(); });
    auto provider = OpenOdbcProvider(Server(server), kFreeTds);
    const std::size_t before = server.Batches().size();
    provider->BeginTrans();
    provider->Execute("INSERT INTO t VALUES (1)");
    provider->CommitTrans();
    provider->BeginTrans();
    provider->Execute("INSERT INTO t VALUES (2)");
    provider->RollbackTrans();
    const auto batches = server.Batches();
    const std::vector<std::string> sent(batches.begin() + static_cast<long>(before), batches.end());
    // FreeTDS begins a transaction at once, ends each with a commit or rollback right after its
    // statement, and leaves none open once the provider is back in auto-commit.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "BEGIN TRANSACTION");
    auto after = [&](const std::string& statement) {
        const auto at = std::find(sent.begin(), sent.end(), statement);
        return at == sent.end() || at + 1 == sent.end() ? std::string("(none)") : *(at + 1);
    };
    EXPECT_EQ(after("INSERT INTO t VALUES (1)"), "COMMIT TRANSACTION");
    EXPECT_EQ(after("INSERT INTO t VALUES (2)"), "ROLLBACK TRANSACTION");
    EXPECT_NE(sent.back(), "BEGIN TRANSACTION");
}

TEST(FreeTdsDriver, StopsAStatementAtItsTimeOutOrWhenCancelled) {
    TdsTestServer server([](const std::string& sql) {
        TdsReply reply;
        if (sql == "WAITFOR DELAY '00:00:03'") reply.Delay(std::chrono::seconds(3));
        return reply;
    });
    auto provider = OpenOdbcProvider(Server(server), kFreeTds);
    provider->SetCommandTimeout(1);
    EXPECT_EQ(ErrorOf([&] { provider->Execute("WAITFOR DELAY '00:00:03'"); }),
              "Timeout expired. The timeout period elapsed prior to completion of the operation.");

    provider->SetCommandTimeout(0);
    const std::size_t sent_before = server.Batches().size();
    std::thread canceller([&] {
        // Once the server has the statement, it is running.
        while (server.Batches().size() == sent_before) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        provider->Cancel();
    });
    EXPECT_EQ(ErrorOf([&] { provider->Execute("WAITFOR DELAY '00:00:03'"); }), "Operation cancelled by user.");
    canceller.join();
    EXPECT_EQ(server.Attentions(), 2);
    // The connection goes on working.
    EXPECT_EQ(provider->Execute("UPDATE t SET k = 1").size(), 1u);
}

TEST(FreeTdsDriver, LearnsTheBaseTableAndKeyOfEachColumn) {
    const std::string query = "SELECT s.名稱 AS n, s.代號 * 1 AS x, s.代號, c.客戶名 FROM 股票 s, Northwind.dbo.客戶 c";
    const std::string kNorthwindKeys = "EXEC sp_pkeys @table_qualifier=N'Northwind', @table_name=N'客戶'";
    auto primary_keys = [](const std::string& database, const std::string& table,
                           const std::vector<std::string>& columns) {
        TdsReply reply;
        reply.Columns({{"TABLE_QUALIFIER", Kind::NVarChar},
                       {"TABLE_OWNER", Kind::NVarChar},
                       {"TABLE_NAME", Kind::NVarChar},
                       {"COLUMN_NAME", Kind::NVarChar},
                       {"KEY_SEQ", Kind::SmallInt},
                       {"PK_NAME", Kind::NVarChar}});
        for (std::size_t i = 0; i < columns.size(); ++i)
            reply.Row({database, std::string("dbo"), table, columns[i], std::int64_t(i + 1), "PK_" + table});
        return reply.Done(static_cast<std::int64_t>(columns.size()));
    };
    TdsTestServer server([&](const std::string& sql) {
        TdsReply reply;
        if (sql == query) {
            // In browse mode the server adds the key a query does not select as a hidden column.
            reply
                .Columns({{"n", Kind::NVarChar},
                          {"x", Kind::Int},
                          {"代號", Kind::Int},
                          {"客戶名", Kind::NVarChar},
                          {"流水號", Kind::Int},
                          {"客戶編號", Kind::Int}})
                .Origins({"D06.dbo.股票", "Northwind.dbo.客戶"}, {{1, "名稱", false, false},
                                                                  {0, "", false, false},
                                                                  {1, "", true, false},
                                                                  {2, "", false, false},
                                                                  {1, "", true, true},
                                                                  {2, "", false, true}})
                .Row({std::string("台泥"), std::int64_t{1101}, std::int64_t{1101}, std::string("甲"), std::int64_t{7},
                      std::int64_t{3}})
                .Done(1);
        }
        if (sql == "EXEC sp_pkeys @table_name=N'股票'") reply = primary_keys("D06", "股票", {"代號", "流水號"});
        if (sql == kNorthwindKeys) reply = primary_keys("Northwind", "客戶", {"客戶名"});
        return reply;
    });
    auto provider = OpenOdbcProvider(Server(server), kFreeTds);
    EXPECT_EQ(server.Batches().back(), "SET NO_BROWSETABLE ON");
    for (int run = 0; run < 2; ++run) {
        const auto results = provider->Execute(query);
        ASSERT_EQ(results.size(), 1u);
        const auto& columns = results[0].columns;
        ASSERT_EQ(columns.size(), 4u);  // the hidden keys stay hidden
        EXPECT_EQ(results[0].rows.at(0).size(), 4u);
        // The database of a table is named only when it is not the connection's own (D06).
        const std::tuple<const char*, const char*, const char*, bool> expected[] = {
            {"", "股票", "名稱", false},
            {"", "", "", false},
            {"", "股票", "代號", true},
            {"Northwind", "客戶", "客戶名", true},
        };
        for (std::size_t c = 0; c < columns.size(); ++c) {
            EXPECT_EQ(columns[c].base_database, std::get<0>(expected[c])) << columns[c].name;
            EXPECT_EQ(columns[c].base_table, std::get<1>(expected[c])) << columns[c].name;
            EXPECT_EQ(columns[c].base_column, std::get<2>(expected[c])) << columns[c].name;
            EXPECT_EQ(columns[c].key, std::get<3>(expected[c])) << columns[c].name;
        }
    }
    // The catalogue is asked once per table.
    std::vector<std::string> asked;
    for (const auto& batch : server.Batches())
        if (batch.rfind("EXEC sp_pkeys", 0) == 0) asked.push_back(batch);
    EXPECT_EQ(asked, (std::vector<std::string>{"EXEC sp_pkeys @table_name=N'股票'", kNorthwindKeys}));
}

TEST(FreeTdsDriver, ServesConnectionsOnSeveralThreadsAtOnce) {
    TdsTestServer server([](const std::string& sql) {
        TdsReply reply;
        if (sql.rfind("SELECT ", 0) == 0) reply.Columns({{"n", Kind::NVarChar}}).Row({sql.substr(7)}).Done(1);
        return reply;
    });
    constexpr int kThreads = 6, kQueries = 40;
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            try {
                auto provider = OpenOdbcProvider(Server(server), kFreeTds);
                for (int q = 0; q < kQueries; ++q) {
                    const std::string text = "執行緒" + std::to_string(t) + "-" + std::to_string(q);
                    const auto results = provider->Execute("SELECT " + text);
                    if (results.at(0).rows.at(0).at(0) != Variant(text)) failures[t] = "wrong row for " + text;
                }
            } catch (const std::exception& error) {
                failures[t] = error.what();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& failure : failures) EXPECT_EQ(failure, "");
    EXPECT_EQ(server.Logins().size(), static_cast<std::size_t>(kThreads));
}

TEST(FreeTdsDriver, NamesTheServerItCannotReach) {
    int port = 0;
    {
        TdsTestServer closed([](const std::string&) { return TdsReply(); });
        port = closed.port();
    }
    const std::string error = ErrorOf([&] {
        OpenOdbcProvider(
            ado::ConnectionString{{{"Data Source", "127.0.0.1," + std::to_string(port)}, {"Connect Timeout", "3"}}},
            kFreeTds);
    });
    EXPECT_EQ(error.rfind("[ODBC] Cannot connect to '127.0.0.1," + std::to_string(port) + "': ", 0), 0u) << error;
}

}  // namespace
}  // namespace qv::odbc
