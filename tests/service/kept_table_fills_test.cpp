// The formula columns and field lists of a catalogue entry, filled by a call, serve the next calls of the
// thread while nothing they were read from has changed: a repeated screening reads neither the formulas
// nor the renamed fields again, yet logs the same lines about broken formulas as the first call did; a
// formula or a renamed field another process writes is seen by the next call.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "catalogue/catalogue_state.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/vb/conversions.h"
#include "qvlink/qv_connection.h"
#include "road_database.h"
#include "support/other_process.h"

namespace qv::service::testing {
namespace {

constexpr const char* kNewHigh = "技術面篩選/二十日新高/20240628";

// How many times `part` occurs in `text`.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class KeptTableFills : public RoadDatabase {
protected:
    // One kind "3" call of the 20-day new high: the texts of the statements it ran, and its stock codes.
    struct CallFacts {
        std::vector<std::string> executed;
        std::vector<std::string> codes;
    };
    CallFacts Call() {
        sqlite::StatementTally& tally = sqlite::Statements();
        tally = {};
        tally.keep_texts = true;
        std::string kind = "3";
        auto rs = connection_.QvExecute(kind, kNewHigh);
        CallFacts facts;
        facts.executed = tally.executed_texts;
        tally = {};
        EXPECT_TRUE(rs && rs->RecordCount() > 0);
        for (; rs && !rs->Eof(); rs->MoveNext()) facts.codes.push_back(vb::CStr(rs->Fields(0L).Value()));
        return facts;
    }

    static bool Reads(const CallFacts& facts, const std::string& table) {
        return std::any_of(facts.executed.begin(), facts.executed.end(), [&](const std::string& text) {
            return text.find("\"" + table + "\"") != std::string::npos;
        });
    }

    // The daily quotes' entry of the call's catalogue, as the call filled it.
    static catalogue::TableDefinition DailyQuotes() {
        for (const catalogue::TableDefinition& e : catalogue::Catalogue().TableDefinitions)
            if (e.QvMenuId == "M002") return e;
        ADD_FAILURE() << "no M002";
        return {};
    }

    // The lines the general log holds about formula `number` being broken.
    std::size_t BrokenFormulaLines(const std::string& number) {
        return Occurrences(LevelLog("General"), "自訂欄位公式" + number + "失效");
    }

    QvConnection connection_;
};

TEST_F(KeptTableFills, ARepeatedScreeningReadsNoFormulaRowsAgainAndLogsTheSameLines) {
    // The first call writes back a renamed field of a formula and makes this computer's stock-group
    // tables: the second one loads the catalogue afresh and fills the entry again.
    Call();
    const CallFacts first = Call();
    ASSERT_TRUE(Reads(first, "sysforma"));
    ASSERT_TRUE(Reads(first, "sysa066"));
    // The sample's formula of 除權參考價 names a column the quotes do not have: each call logs it.
    ASSERT_EQ(BrokenFormulaLines("S00455"), 2u);
    const catalogue::TableDefinition filled = DailyQuotes();
    const CallFacts second = Call();
    EXPECT_FALSE(Reads(second, "sysforma"));
    EXPECT_FALSE(Reads(second, "sysa066"));
    EXPECT_EQ(second.codes, first.codes);
    EXPECT_EQ(BrokenFormulaLines("S00455"), 3u);
    EXPECT_EQ(BrokenFormulaLines("S00456"), 3u);
    const catalogue::TableDefinition again = DailyQuotes();
    EXPECT_EQ(again.SourceSql, filled.SourceSql);
    EXPECT_EQ(again.FieldAttrA, filled.FieldAttrA);
    EXPECT_EQ(again.AllFields, filled.AllFields);
    EXPECT_EQ(again.DataFieldTypes, filled.DataFieldTypes);
}

TEST_F(KeptTableFills, AFormulaAnotherProcessChangesIsSeenByTheNextCall) {
    Call();
    Call();
    ASSERT_EQ(DailyQuotes().FieldAttrC.find("[收盤價]+7"), std::string::npos);
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(
        Home() / "database" / "northwind.db", "UPDATE sysforma SET 公式內容 = '[收盤價]+7' WHERE 公式編號 = 'S00455'"));
    const CallFacts next = Call();
    EXPECT_TRUE(Reads(next, "sysforma"));
    EXPECT_NE(DailyQuotes().FieldAttrC.find("[收盤價]+7"), std::string::npos);
    EXPECT_NE(DailyQuotes().SourceSql.find("[收盤價]+7"), std::string::npos);
    // No longer broken: the third call logged it for the last time.
    EXPECT_EQ(BrokenFormulaLines("S00455"), 2u);
    Call();
    EXPECT_EQ(BrokenFormulaLines("S00455"), 2u);
    EXPECT_EQ(BrokenFormulaLines("S00456"), 4u);
}

TEST_F(KeptTableFills, AFieldRenameAnotherProcessRecordsIsSeenByTheNextCall) {
    Call();
    Call();
    ASSERT_EQ(BrokenFormulaLines("S00455"), 2u);
    // The column the formula names is recorded as renamed to one the quotes have.
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(
        Home() / "database" / "northwind.db",
        "INSERT INTO sysa066 (所屬表格QvMenuId, 舊欄位名稱, 新欄位名稱) VALUES ('M002', '除權參考價', '開盤價')"));
    Call();
    EXPECT_EQ(BrokenFormulaLines("S00455"), 2u);
    EXPECT_NE(DailyQuotes().SourceSql.find("[開盤價]+0"), std::string::npos);
    EXPECT_EQ(DailyQuotes().SourceSql.find("除權參考價"), std::string::npos);
}

}  // namespace
}  // namespace qv::service::testing
