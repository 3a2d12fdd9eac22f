// Fuzz target of the whole T-SQL engine: any batch text is parsed, emitted and run on a small
// embedded database (in a temporary home made on first use, removed at exit); it either runs or is
// refused with a provider error, never crashes. Inputs may change the database; that is fine. A batch may
// ask for endless work as the server would do it (a recursive common table under MAXRECURSION 0, a loop
// whose condition stays true): it runs under a command time-out, as a client's command does, and ends
// with the time-out's error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/ado/provider.h"
#include "platform/sqlite/database_files.h"
#include "platform/sqlite/embedded_provider.h"
#include "support/temp_home.h"

namespace {

constexpr const char* kSchema =
    "CREATE TABLE 股價 (代號 nvarchar(10) NOT NULL, 日期 nvarchar(8) NOT NULL, 收盤 real NULL, 量 int NULL, "
    "CONSTRAINT PK_股價 PRIMARY KEY (代號, 日期)) "
    "INSERT INTO 股價 VALUES ('2330', '20240102', 593.5, 100) "
    "INSERT INTO 股價 VALUES ('2317', '20240102', 104.5, NULL) "
    "CREATE TABLE 序號 (id int IDENTITY(1,1) NOT NULL, 名稱 nvarchar(20) NULL, 值 decimal(10,2) NULL) "
    "INSERT INTO 序號 (名稱, 值) VALUES (N'甲', 1.5) "
    "CREATE VIEW V股價 AS SELECT 代號, 收盤 * 2 AS 兩倍 FROM 股價";

constexpr long kSecondsABatchMayRun = 1;

qv::ado::Provider& Engine() {
    static qv::testing::TempHome home;
    static std::unique_ptr<qv::ado::Provider> provider = [] {
        qv::sqlite::CreateDatabaseFiles(home.path() / "db");
        qv::ado::ConnectionString cs;
        cs.items = {{"Database Folder", (home.path() / "db").string()}};
        auto p = qv::sqlite::OpenEmbeddedProvider(cs);
        p->Execute(kSchema);
        p->SetCommandTimeout(kSecondsABatchMayRun);
        return p;
    }();
    return *provider;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        Engine().Execute(text);
    } catch (const qv::ado::ProviderError&) {
    }
    return 0;
}
