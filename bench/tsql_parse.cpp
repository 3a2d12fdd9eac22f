// Parse + emit of a typical 2 KB statement of the system, against SQLite's own prepare of the SQL it
// emits: the T-SQL layer's cost must stay far below the prepare it feeds. Also the lifting of its literals,
// which every run of a kept translation pays.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/sqlite/database_files.h"
#include "platform/sqlite/session.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/tsql/emitter.h"
#include "platform/tsql/interpreter.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/parser.h"
#include "support/temp_home.h"

namespace {

constexpr const char* kSchema =
    "CREATE TABLE [dbo].[日收盤] ([股票代號] [nvarchar] (10) NOT NULL, [日期] [nvarchar] (8) NOT NULL, "
    "[開盤價] [real] NULL, [最高價] [real] NULL, [最低價] [real] NULL, [收盤價] [real] NULL, [成交量] [int] NULL, "
    "[漲跌] [real] NULL, CONSTRAINT [PK_日收盤] PRIMARY KEY CLUSTERED ([股票代號] ASC, [日期] ASC)) ON [PRIMARY] "
    "CREATE TABLE [dbo].[公司基本資料] ([股票代號] [nvarchar] (10) NOT NULL, [股票名稱] [nvarchar] (20) NULL, "
    "[產業名稱] [nvarchar] (20) NULL, [上市上櫃] [nvarchar] (4) NULL, [股本] [money] NULL, "
    "CONSTRAINT [PK_公司基本資料] PRIMARY KEY CLUSTERED ([股票代號] ASC)) ON [PRIMARY]";

// About 2 KB, in the shape the screening builders write.
constexpr const char* kStatement =
    "SELECT TOP 100 PERCENT A.[股票代號], B.[股票名稱], B.[產業名稱], A.[日期], A.[收盤價], "
    "CASE WHEN A.[漲跌] > 0 THEN N'上漲' WHEN A.[漲跌] < 0 THEN N'下跌' ELSE N'平盤' END AS [趨勢], "
    "ROUND(A.[收盤價] * 1.1, 2) AS [漲停價], ISNULL(A.[成交量], 0) / 1000 AS [張數], "
    "CAST(A.[收盤價] AS nvarchar(20)) + N'元' AS [價格文字], LEFT(B.[產業名稱], 2) AS [產業], "
    "(SELECT MAX(C.[收盤價]) FROM [日收盤] C WITH (NOLOCK) WHERE C.[股票代號] = A.[股票代號] AND C.[日期] <= A.[日期] "
    "AND C.[日期] > (SELECT MIN([幾天前日期].[日期]) FROM (SELECT TOP 20 D.[日期] FROM [日收盤] D WHERE "
    "D.[股票代號] = 'TWA00' AND D.[日期] <= A.[日期] GROUP BY D.[日期] ORDER BY D.[日期] DESC) [幾天前日期])) "
    "AS [二十日高], "
    "(SELECT AVG(E.[收盤價]) FROM [日收盤] E WHERE E.[股票代號] = A.[股票代號] AND E.[日期] BETWEEN '20240101' AND "
    "A.[日期]) AS [均價] "
    "FROM [dbo].[日收盤] A WITH (NOLOCK) INNER JOIN [dbo].[公司基本資料] B ON A.[股票代號] = B.[股票代號] "
    "LEFT OUTER JOIN (SELECT [股票代號], COUNT(*) AS [天數], SUM([成交量]) AS [總量] FROM [日收盤] WHERE [日期] >= "
    "'20240101' GROUP BY [股票代號] HAVING COUNT(*) > 5) F ON F.[股票代號] = A.[股票代號] "
    "WHERE A.[日期] = (SELECT MAX([日期]) FROM [日收盤] WHERE [股票代號] = 'TWA00') "
    "AND B.[上市上櫃] IN (N'上市', N'上櫃') AND A.[收盤價] > 10 AND A.[成交量] IS NOT NULL "
    "AND B.[股票名稱] NOT LIKE N'%KY%' AND (A.[漲跌] > 0 OR F.[總量] > 100000) "
    "AND EXISTS (SELECT 1 FROM [公司基本資料] G WHERE G.[股票代號] = A.[股票代號] AND G.[股本] > 1000) "
    "AND A.[股票代號] NOT IN (SELECT [股票代號] FROM [公司基本資料] WHERE [產業名稱] = N'金融保險業') "
    "ORDER BY B.[產業名稱], A.[收盤價] DESC, A.[股票代號]";

struct Fixture {
    qv::testing::TempHome home;
    std::unique_ptr<qv::sqlite::SqliteConnection> connection;
    std::unique_ptr<qv::sqlite::EmbeddedSession> session;
    Fixture() {
        qv::sqlite::ConnectionOptions options;
        options.folder = home.path() / "db";
        qv::sqlite::CreateDatabaseFiles(options.folder);
        connection = std::make_unique<qv::sqlite::SqliteConnection>(options);
        session = std::make_unique<qv::sqlite::EmbeddedSession>(*connection);
        qv::tsql::RunBatch(qv::tsql::Parse(kSchema), *session);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

std::string Emit(const qv::tsql::Batch& batch, qv::tsql::Session& session) {
    qv::tsql::Variables variables;
    qv::tsql::Emitter emitter(session, variables);
    const auto& select = std::get<qv::tsql::SelectStmt>(batch.statements[0].node);
    return emitter.EmitQuery(select.query).sql;
}

void BM_Parse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(qv::tsql::Parse(kStatement));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::string_view(kStatement).size()));
}
BENCHMARK(BM_Parse);

// What every run of a kept translation pays first: the text's literals lifted out of its shape.
void BM_LiftLiterals(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(qv::tsql::LiftTextLiterals(kStatement));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::string_view(kStatement).size()));
}
BENCHMARK(BM_LiftLiterals);

void BM_ParseAndEmit(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(Emit(qv::tsql::Parse(kStatement), *f.session));
}
BENCHMARK(BM_ParseAndEmit);

// The runtime's share of the emit: the lookups of the statement's two tables.
void BM_CatalogueLookups(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.session->FindObject("", "日收盤"));
        benchmark::DoNotOptimize(f.session->FindObject("", "公司基本資料"));
    }
}
BENCHMARK(BM_CatalogueLookups);

void BM_SqlitePrepareOfEmitted(benchmark::State& state) {
    Fixture& f = Shared();
    std::string sql = Emit(qv::tsql::Parse(kStatement), *f.session);
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(f.connection->Handle(), sql.c_str(), int(sql.size()), &statement, nullptr) !=
            SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(f.connection->Handle()));
            break;
        }
        sqlite3_finalize(statement);
    }
}
BENCHMARK(BM_SqlitePrepareOfEmitted);

}  // namespace
