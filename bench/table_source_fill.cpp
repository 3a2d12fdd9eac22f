// One fill of the daily quotes' catalogue entry (Sub_FillTableSource: the visible formulas read, each
// formula's names resolved against the view's columns and the rename table, the formula source built and
// checked, the zero-row query over it read into the field lists, the formula lists aligned) against the
// two statements a fill cannot do without, run straight through the engine: the formula query and the
// zero-row query over the finished source. The database is the one `qvlink sample-db --scale large`
// builds in $QVLINK_HOME/database, or the folder named by QV_BENCH_DATABASE.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "bench_database.h"
#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/table_catalogue_load.h"
#include "catalogue/table_sources.h"
#include "foundation/query_runner.h"
#include "platform/ado/connection.h"
#include "platform/system/thread_state.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using qv::catalogue::Catalogue;

// The formula query of M002 for PC01, as the fill writes it.
const char* const kFormulaQuery =
    " SELECT * FROM sysforma INNER JOIN sysclece ON sysforma.公式編號 = sysclece.條件編號  WHERE "
    "(sysforma.QvMenuId或編號='M002' and (sysclece.權限='\\系統的' OR (sysclece.權限='\\管理者' and "
    "sysclece.使用者名稱='\\管理者') OR (sysclece.權限='\\使用者' and sysclece.使用者名稱='PC01' and "
    "sysclece.條件自訂是否顯示='1'))) ORDER BY  sysforma.公式編號";

// The catalogue of PC01 loaded, with the daily quotes' entry filled once (a first fill may repair or
// delete broken formulas; the measured fills then see the same formulas every time). Answers its index.
std::size_t PrepareDailyQuotes(const fs::path& folder, const fs::path& logs) {
    qv::bench::OpenAsRequest(folder, logs);
    bool lazy = true;
    std::string caller = "QvLink";
    qv::catalogue::Sub_LoadTableDefinitions(lazy, caller);
    const std::size_t index = qv::catalogue::FindTableDefIndex("M002").value_or(0);
    qv::catalogue::Sub_FillTableSource(index, false);
    return index;
}

void TableSourceFill(benchmark::State& state) {
    const fs::path folder = qv::bench::DatabaseFolder();
    if (qv::bench::SkippedWithoutDatabase(state, folder, "qvlink sample-db --scale large")) return;
    qv::testing::TempHome logs;
    const std::size_t index = PrepareDailyQuotes(folder, logs.path());
    for (auto _ : state) {
        Catalogue().TableDefinitions[index].MarkFieldListsNotComputed();
        qv::catalogue::Sub_FillTableSource(index, false);
        benchmark::DoNotOptimize(Catalogue().TableDefinitions[index].DataFields.data());
    }
    state.counters["columns"] =
        static_cast<double>(std::count(Catalogue().TableDefinitions[index].AllFields.begin(),
                                       Catalogue().TableDefinitions[index].AllFields.end(), ',') +
                            1);
    qv::foundation::Sub_CloseConnection(qv::foundation::QueryRunner().Conn);
    qv::ResetThreadState();
}
BENCHMARK(TableSourceFill)->Unit(benchmark::kMillisecond);

void TableSourceStatementsRaw(benchmark::State& state) {
    const fs::path folder = qv::bench::DatabaseFolder();
    if (qv::bench::SkippedWithoutDatabase(state, folder, "qvlink sample-db --scale large")) return;
    qv::testing::TempHome logs;
    const std::size_t index = PrepareDailyQuotes(folder, logs.path());
    const qv::catalogue::TableDefinition& daily = Catalogue().TableDefinitions[index];
    const std::string zero_rows = "select top 0 * from " + daily.SourceSql + "  " + daily.ViewName;
    qv::ado::ConnectionPtr connection = qv::foundation::QueryRunner().Conn;
    for (auto _ : state) {
        qv::ado::RecordsetPtr formulas = connection->Execute(kFormulaQuery);
        for (; !formulas->Eof(); formulas->MoveNext()) benchmark::DoNotOptimize(&formulas->Fields(0L).Value());
        qv::ado::RecordsetPtr columns = connection->Execute(zero_rows);
        benchmark::DoNotOptimize(columns->Fields().Count());
    }
    qv::foundation::Sub_CloseConnection(qv::foundation::QueryRunner().Conn);
    qv::ResetThreadState();
}
BENCHMARK(TableSourceStatementsRaw)->Unit(benchmark::kMillisecond);

}  // namespace
