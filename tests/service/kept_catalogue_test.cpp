// The catalogue a call loads is reused by the next call, on the same engine connection or a new one to the
// same files, only while nothing it was read from has changed: a change made by another connection, by
// another database handle on the file, by another process or by this connection's own statements is seen
// by the next call; a screening's scratch tables do not make the next call read the catalogue again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "catalogue/catalogue_state.h"
#include "catalogue/formula_repair.h"
#include "catalogue/table_sources.h"
#include "foundation/component_folder.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "platform/sqlite/connection_pool.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/system/thread_state.h"
#include "qvlink/qv_connection.h"
#include "road_database.h"
#include "service/request_preparation.h"
#include "support/other_process.h"

namespace qv::service::testing {
namespace {

constexpr const char* kListedCloses =
    "select top 3 股票代號,收盤價 from 日收盤表排行 where 股票代號 in <Qv代號,1> order by 股票代號, 日期";

class KeptCatalogueTest : public RoadDatabase {
protected:
    // Runs one kind "1" request and answers the hidden-field list the call's catalogue holds for M002.
    std::string CallAndReadHiddenFields() {
        std::string kind = "1";
        auto rs = connection_.QvExecute(kind, kListedCloses);
        EXPECT_TRUE(rs && rs->RecordCount() == 3);
        return HiddenFieldsOfM002();
    }

    static std::string HiddenFieldsOfM002() {
        for (const catalogue::TableDefinition& e : catalogue::Catalogue().TableDefinitions)
            if (e.QvMenuId == "M002") return e.HiddenFields;
        return "<no M002>";
    }

    // Prepares a kind "1" request as a call does (the timestamp log at level 3).
    void Prepare() {
        foundation::Logs().TimestampLogLevel = 3;
        ASSERT_TRUE(FunBool_PrepareRequest("1", "", true, ""));
    }

    // How many times the preparations so far read the catalogue rows (each reading logs its query).
    int CatalogueReadings() {
        std::ifstream log(foundation::ComponentFolder() / "qvlink_Timestamp.log", std::ios::binary);
        std::stringstream text;
        text << log.rdbuf();
        const std::string all = text.str();
        int count = 0;
        for (auto at = all.find("]--查詢產生表格定義\r\n"); at != std::string::npos;
             at = all.find("]--查詢產生表格定義\r\n", at + 1))
            ++count;
        return count;
    }

    // Two preparations load the catalogue; two more, each after `between`, read no catalogue rows and
    // load the same catalogue again.
    void ExpectPreparationsReuseTheCatalogue(const std::function<void()>& between) {
        // The first preparation makes this computer's stock-group tables, which the second one reads
        // the catalogue again for.
        Prepare();
        Prepare();
        const int readings = CatalogueReadings();
        const std::string hidden = HiddenFieldsOfM002();
        const std::size_t permissions = catalogue::Catalogue().TablePermissions.size();
        ASSERT_GT(permissions, 0u);
        for (int i = 0; i < 2; ++i) {
            between();
            // What a call does to its catalogue never reaches the next one.
            catalogue::Catalogue().TableDefinitions.clear();
            catalogue::Catalogue().TablePermissions.clear();
            Prepare();
            EXPECT_EQ(HiddenFieldsOfM002(), hidden);
            EXPECT_EQ(catalogue::Catalogue().TablePermissions.size(), permissions);
        }
        EXPECT_EQ(CatalogueReadings(), readings);
    }

    QvConnection connection_;
};

// Binary comparison: enough for the plain codes the raw handle compares.
int CompareBytes(void*, int a_size, const void* a, int b_size, const void* b) {
    const int common = std::memcmp(a, b, static_cast<std::size_t>(std::min(a_size, b_size)));
    return common != 0 ? common : a_size - b_size;
}

TEST_F(KeptCatalogueTest, APreparationAfterAnUnchangedOneReadsNoCatalogueRowsAndLoadsTheSame) {
    ExpectPreparationsReuseTheCatalogue([] {});
}

TEST_F(KeptCatalogueTest, AnEntryTheLastCallChangedIsRestoredAsLoaded) {
    Prepare();
    Prepare();
    const std::string hidden = HiddenFieldsOfM002();
    for (catalogue::TableDefinition& e : catalogue::Catalogue().TableDefinitions)
        if (e.QvMenuId == "M002") e.HiddenFields = "changed by the call";
    Prepare();
    EXPECT_EQ(HiddenFieldsOfM002(), hidden);
}

// Each way of changing the loaded entries or permissions in place, made after a call restored them, is undone
// by the next call; a reference handed out before a restore and written after it too (before the list is
// replaced, which leaves it dangling). The changes that hand out every entry come last, so that the ones
// before them are restored from what was handed out alone.
TEST_F(KeptCatalogueTest, EveryWayOfChangingTheLoadedEntriesInPlaceIsUndoneByTheNextCall) {
    using catalogue::Catalogue;
    Prepare();
    Prepare();
    const catalogue::CatalogueState loaded = Catalogue();
    ASSERT_GT(loaded.TableDefinitions.size(), 10u);
    ASSERT_GT(loaded.TablePermissions.size(), 2u);
    catalogue::TableDefinition& held = Catalogue().TableDefinitions[8];
    catalogue::TableDefinition& held_permission = Catalogue().TablePermissions[1];
    Prepare();
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"an entry by position", [] { Catalogue().TableDefinitions[3].HiddenFields = "changed"; }},
        {"an entry by at()", [] { Catalogue().TableDefinitions.at(4).ViewName = "changed"; }},
        {"the first entry", [] { Catalogue().TableDefinitions.front().DisplayName = "changed"; }},
        {"the last entry", [] { Catalogue().TableDefinitions.back().SourceSql = "changed"; }},
        {"a held entry", [&] { held.KeyFields = "changed"; }},
        {"a held entry again", [&] { held.Visible = !held.Visible; }},
        {"a permission by position", [] { Catalogue().TablePermissions[0].DisplayName = "changed"; }},
        {"a held permission", [&] { held_permission.ViewName = "changed"; }},
        {"the whole list replaced by as many entries",
         [] {
             std::vector<catalogue::TableDefinition> entries = catalogue::TableEntries();
             entries[7].DataFields = "changed";
             Catalogue().TableDefinitions = std::move(entries);
         }},
        {"emptied and filled again",
         [] {
             const std::vector<catalogue::TableDefinition> entries = catalogue::TableEntries();
             Catalogue().TableDefinitions.clear();
             for (catalogue::TableDefinition entry : entries) {
                 entry.FieldGroup = "changed";
                 Catalogue().TableDefinitions.push_back(std::move(entry));
             }
         }},
        {"made shorter", [] { Catalogue().TableDefinitions.resize(Catalogue().TableDefinitions.size() - 1); }},
        {"an entry through an iterator", [] { (Catalogue().TableDefinitions.begin() + 5)->PeriodId = "changed"; }},
        {"an entry through the data pointer", [] { Catalogue().TableDefinitions.data()[6].CodeKind = "changed"; }},
        {"a permission through an iterator", [] { Catalogue().TablePermissions.begin()->Id = "changed"; }},
    };
    for (const auto& [name, change] : changes) {
        change();
        Prepare();
        EXPECT_TRUE(Catalogue().TableDefinitions == loaded.TableDefinitions) << name;
        EXPECT_TRUE(Catalogue().TablePermissions == loaded.TablePermissions) << name;
    }
}

TEST_F(KeptCatalogueTest, AChangeThroughAnotherEngineConnectionIsSeenByTheNextCall) {
    CallAndReadHiddenFields();
    CallAndReadHiddenFields();
    Run("UPDATE sysqan SET 隱藏欄位 = '開盤價' WHERE QvMenuId = 'M002'");
    EXPECT_EQ(CallAndReadHiddenFields(), "開盤價");
}

TEST_F(KeptCatalogueTest, AChangeThroughAnotherDatabaseHandleOnTheFileIsSeenByTheNextCall) {
    CallAndReadHiddenFields();
    CallAndReadHiddenFields();
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open((Home() / "database" / "northwind.db").c_str(), &handle), SQLITE_OK);
    sqlite3_create_collation(handle, "tsql_ci", SQLITE_UTF8, nullptr, CompareBytes);
    char* error = nullptr;
    EXPECT_EQ(
        sqlite3_exec(handle, "UPDATE sysqan SET 隱藏欄位 = '最高價' WHERE QvMenuId = 'M002'", nullptr, nullptr, &error),
        SQLITE_OK)
        << error;
    sqlite3_free(error);
    sqlite3_close(handle);
    EXPECT_EQ(CallAndReadHiddenFields(), "最高價");
}

TEST_F(KeptCatalogueTest, AChangeByTheCallsOwnConnectionIsSeenByTheNextPreparation) {
    Prepare();
    Prepare();
    Prepare();
    const int readings = CatalogueReadings();
    // The very connection the catalogue is read through writes it: no other connection commits anything.
    foundation::FunRs_Execute("UPDATE sysqan SET 隱藏欄位 = '最低價' WHERE QvMenuId = 'M002'", "");
    ASSERT_TRUE(foundation::QueryRunner().QueryOk) << foundation::QueryRunner().LastQueryError;
    Prepare();
    EXPECT_EQ(HiddenFieldsOfM002(), "最低價");
    EXPECT_EQ(CatalogueReadings(), readings + 1);
}

TEST_F(KeptCatalogueTest, ACallOnANewEngineConnectionReadsNoCatalogueRowsAndLoadsTheSame) {
    // No kept engine connection: each preparation opens the database files afresh.
    ExpectPreparationsReuseTheCatalogue(&sqlite::CloseKeptConnections);
}

TEST_F(KeptCatalogueTest, AScreeningsScratchTablesDoNotMakeTheNextCallReadTheCatalogueAgain) {
    Prepare();
    Prepare();
    std::string kind = "3";
    auto rs = connection_.QvExecute(kind, "技術面篩選/二十日新高/20240628");
    ASSERT_TRUE(rs && rs->RecordCount() > 0);
    Prepare();
    const int readings = CatalogueReadings();
    rs = connection_.QvExecute(kind, "技術面篩選/二十日新高/20240628");
    ASSERT_TRUE(rs && rs->RecordCount() > 0);
    Prepare();
    EXPECT_EQ(CatalogueReadings(), readings);
}

TEST_F(KeptCatalogueTest, AChangeByAnotherProcessIsSeenByTheNextCallOnAKeptOrANewConnection) {
    CallAndReadHiddenFields();
    CallAndReadHiddenFields();
    for (const std::string hidden : {"成交量", "漲跌"}) {
        ASSERT_TRUE(
            qv::testing::RunSqlInOtherProcess(Home() / "database" / "northwind.db",
                                              "UPDATE sysqan SET 隱藏欄位 = '" + hidden + "' WHERE QvMenuId = 'M002'"));
        EXPECT_EQ(CallAndReadHiddenFields(), hidden);
        // The second change is read on a new engine connection.
        sqlite::CloseKeptConnections();
    }
}

// The files that keep catalogue loads on disk for the next process.
std::vector<std::filesystem::path> KeptFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(foundation::ComponentFolder() / "kept_catalogues", ec))
        files.push_back(entry.path());
    return files;
}

// A preparation as a new process makes it: this thread's state (the catalogue kept in memory included)
// starts empty and no engine connection is kept.
class KeptCatalogueOnDiskTest : public KeptCatalogueTest {
protected:
    void PrepareAsNewProcess() {
        ResetThreadState();
        sqlite::CloseKeptConnections();
        Prepare();
    }
};

TEST_F(KeptCatalogueOnDiskTest, ANewProcessStartsFromTheCatalogueAnEarlierOneKeptAndReadsNoCatalogueRows) {
    Prepare();
    Prepare();
    const std::string hidden = HiddenFieldsOfM002();
    const catalogue::CatalogueState loaded = catalogue::Catalogue();
    const int readings = CatalogueReadings();
    ASSERT_EQ(KeptFiles().size(), 1u);
    PrepareAsNewProcess();
    EXPECT_EQ(CatalogueReadings(), readings);
    EXPECT_EQ(HiddenFieldsOfM002(), hidden);
    // Every text and flag of every entry comes back as the load left it.
    EXPECT_TRUE(catalogue::Catalogue().TablePermissions == loaded.TablePermissions);
    EXPECT_TRUE(catalogue::Catalogue().TableDefinitions == loaded.TableDefinitions);
    EXPECT_EQ(catalogue::Catalogue().SampleViews, loaded.SampleViews);
    EXPECT_EQ(catalogue::Catalogue().DailyQuoteView, loaded.DailyQuoteView);
    EXPECT_EQ(catalogue::Catalogue().DailyQuoteAdjView, loaded.DailyQuoteAdjView);
    // The restored catalogue serves a whole call.
    EXPECT_EQ(CallAndReadHiddenFields(), hidden);
}

TEST_F(KeptCatalogueOnDiskTest, AChangeByAnotherProcessAfterTheFileWasWrittenMakesTheNextProcessReadTheRows) {
    Prepare();
    Prepare();
    const int readings = CatalogueReadings();
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(Home() / "database" / "northwind.db",
                                                  "UPDATE sysqan SET 隱藏欄位 = '成交量' WHERE QvMenuId = 'M002'"));
    PrepareAsNewProcess();
    EXPECT_EQ(HiddenFieldsOfM002(), "成交量");
    EXPECT_EQ(CatalogueReadings(), readings + 1);
    // What that reading loaded is kept for the process after it.
    PrepareAsNewProcess();
    EXPECT_EQ(HiddenFieldsOfM002(), "成交量");
    EXPECT_EQ(CatalogueReadings(), readings + 1);
}

// The catalogue entry of M002 the last load gave.
catalogue::TableDefinition DefinitionOfM002() {
    for (const catalogue::TableDefinition& e : catalogue::Catalogue().TableDefinitions)
        if (e.QvMenuId == "M002") return e;
    return {};
}

TEST_F(KeptCatalogueOnDiskTest, AKeptCatalogueServesItsVisibleFormulaNamesUntilAnotherProcessChangesThem) {
    Prepare();
    Prepare();
    // The system's, the administrator's and this computer's shown formulas of M002.
    const std::vector<std::string> names = catalogue::FunAry_VisibleFormulaNames(DefinitionOfM002());
    EXPECT_EQ(names, (std::vector<std::string>{"成交值估算", "振幅價差", "收開比", "成交股數", "有量收盤", "系統失效欄",
                                               "管理者失效欄", "參考價差", "條件失效欄"}));
    // A new process reads them with its catalogue: no statement runs for them.
    PrepareAsNewProcess();
    const std::uint64_t executions = sqlite::Statements().executions;
    EXPECT_EQ(catalogue::FunAry_VisibleFormulaNames(DefinitionOfM002()), names);
    EXPECT_EQ(sqlite::Statements().executions, executions);
    // Another process shows this computer's hidden formula and renames the system's.
    ASSERT_TRUE(
        qv::testing::RunSqlInOtherProcess(Home() / "database" / "northwind.db",
                                          "UPDATE sysclece SET 條件自訂是否顯示 = '1' WHERE 條件編號 = 'S00460';"
                                          "UPDATE sysclece SET 條件名稱 = '成交值' WHERE 條件編號 = 'S00401'"));
    std::vector<std::string> changed = names;
    changed[0] = "成交值";
    changed.push_back("隱藏的欄");
    Prepare();
    EXPECT_EQ(catalogue::FunAry_VisibleFormulaNames(DefinitionOfM002()), changed);
    PrepareAsNewProcess();
    EXPECT_EQ(catalogue::FunAry_VisibleFormulaNames(DefinitionOfM002()), changed);
}

TEST_F(KeptCatalogueOnDiskTest, AFormulaTheCallDeletesIsNoLongerListedForTheRestOfTheCall) {
    Prepare();
    Prepare();
    std::vector<std::string> names = catalogue::FunAry_VisibleFormulaNames(DefinitionOfM002());
    ASSERT_EQ(std::count(names.begin(), names.end(), "收開比"), 1);
    // This computer's own formula S00452.
    ASSERT_TRUE(catalogue::FunBool_DeleteFormula("S00452"));
    names.erase(std::find(names.begin(), names.end(), "收開比"));
    EXPECT_EQ(catalogue::FunAry_VisibleFormulaNames(DefinitionOfM002()), names);
    PrepareAsNewProcess();
    EXPECT_EQ(catalogue::FunAry_VisibleFormulaNames(DefinitionOfM002()), names);
}

TEST_F(KeptCatalogueOnDiskTest, StockGroupTablesDroppedAgainAreMadeAgainByTheNextProcess) {
    const auto group_objects = [this] {
        return Value(
                   "select count(*) from D06.dbo.sysobjects where name in ('PC01_sysgroupmain', "
                   "'PC01_sysgroupsecond')") +
               "," +
               Value("select count(*) from sysobjects where name in ('PC01_sysgroupmain', 'PC01_sysgroupsecond')");
    };
    const auto drop_group_objects = [this] {
        Run("drop view [PC01_sysgroupmain]");
        Run("drop view [PC01_sysgroupsecond]");
        Run("drop table D06.dbo.[PC01_sysgroupmain]");
        Run("drop table D06.dbo.[PC01_sysgroupsecond]");
    };
    Prepare();
    Prepare();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        drop_group_objects();
        ASSERT_EQ(group_objects(), "0,0");
        PrepareAsNewProcess();
        EXPECT_EQ(group_objects(), "2,2");
    }
}

TEST_F(KeptCatalogueOnDiskTest, ADamagedOrForeignFileIsIgnoredAndWrittenAnew) {
    const struct {
        const char* what;
        std::function<void(std::string&)> spoil;
    } spoilings[] = {
        {"cut short", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }},
        {"a byte changed", [](std::string& bytes) { bytes[bytes.size() / 2] ^= 0x20; }},
        {"the last byte changed", [](std::string& bytes) { bytes.back() ^= 0x01; }},
        {"empty", [](std::string& bytes) { bytes.clear(); }},
        {"another program's file", [](std::string& bytes) { bytes = "[Settings]\r\nKey=Value\r\n"; }},
    };
    Prepare();
    Prepare();
    const std::string hidden = HiddenFieldsOfM002();
    for (const auto& spoiling : spoilings) {
        SCOPED_TRACE(spoiling.what);
        const std::vector<std::filesystem::path> files = KeptFiles();
        ASSERT_EQ(files.size(), 1u);
        std::string bytes;
        {
            std::ifstream in(files[0], std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        spoiling.spoil(bytes);
        std::ofstream(files[0], std::ios::binary | std::ios::trunc) << bytes;
        const int readings = CatalogueReadings();
        PrepareAsNewProcess();
        EXPECT_EQ(CatalogueReadings(), readings + 1);
        EXPECT_EQ(HiddenFieldsOfM002(), hidden);
        // Written anew: the next process reads no rows.
        PrepareAsNewProcess();
        EXPECT_EQ(CatalogueReadings(), readings + 1);
        EXPECT_EQ(HiddenFieldsOfM002(), hidden);
    }
}

}  // namespace
}  // namespace qv::service::testing
