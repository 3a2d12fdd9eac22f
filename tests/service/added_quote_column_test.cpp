// A column added to the daily quotes (by another process, the table altered and the column recorded in the
// catalogue as ALTER TABLE sysdbase ADD 除權參考價 float leaves them; or by another engine connection that
// makes the table again with it) is seen by the next call of a client whose earlier calls kept their
// catalogue, its filled entries, their translations and statements: a kind "1" command reads the column by
// name and with "*", the quotes' entry is filled anew and lists it among its fields, and the formula that
// named it while it was missing is no longer broken; the screening answers the same codes. A new process that
// starts from the catalogue an earlier one kept on disk sees it as well.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/catalogue_state.h"
#include "platform/sqlite/connection_pool.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/system/thread_state.h"
#include "platform/vb/conversions.h"
#include "qvlink/qv_connection.h"
#include "road_database.h"
#include "support/other_process.h"

namespace qv::service::testing {
namespace {

// Adds the float column 除權參考價 to sysdbase, holding 收盤價 - 1 in every row, as ALTER TABLE … ADD followed by
// an UPDATE leaves the file: the table's new last column and its row in the catalogue, in one transaction.
constexpr const char* kAddColumn =
    "BEGIN;"
    "ALTER TABLE sysdbase ADD COLUMN 除權參考價 REAL;"
    "INSERT INTO tsql_columns (object_id, ordinal, name, type, nullable, identity, seed, increment, key_ordinal, "
    "key_descending) SELECT o.id, MAX(c.ordinal) + 1, '除權參考價', 'float', 1, 0, 1, 1, 0, 0 "
    "FROM tsql_objects AS o JOIN tsql_columns AS c ON c.object_id = o.id WHERE o.name = 'sysdbase' GROUP BY o.id;"
    "UPDATE sysdbase SET 除權參考價 = 收盤價 - 1;"
    "COMMIT;";

constexpr const char* kNamedColumns =
    "select top 3 股票代號,收盤價,除權參考價 from 日收盤表排行 where 股票代號 in <Qv代號,1> order by 股票代號, 日期";
constexpr const char* kEveryColumn =
    "select top 3 * from 日收盤表排行 where 股票代號 in <Qv代號,1> order by 股票代號, 日期";
constexpr const char* kNewHigh = "技術面篩選/二十日新高/20240628";

// How many times `part` occurs in `text`.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// What one call answered: whether it gave a recordset, its field names and its rows (each value as CStr
// writes it), and the kind as the call left it (a failing query's error with the "E" prefix).
struct Answer {
    bool answered = false;
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> rows;
    std::string kind;
};

class AddedQuoteColumnTest : public RoadDatabase {
protected:
    Answer Call(const std::string& kind_text, const std::string& command) {
        std::string kind = kind_text;
        auto rs = connection_.QvExecute(kind, command);
        Answer answer;
        answer.kind = kind;
        answer.answered = rs != nullptr;
        if (!rs) return answer;
        for (long i = 0; i < rs->Fields().Count(); ++i) answer.fields.push_back(rs->Fields(i).Name());
        for (; !rs->Eof(); rs->MoveNext()) {
            std::vector<std::string> row;
            for (long i = 0; i < rs->Fields().Count(); ++i) {
                const vb::Variant value = rs->Fields(i).Value();
                row.push_back(value.IsNull() ? "NULL" : vb::CStr(value));
            }
            answer.rows.push_back(std::move(row));
        }
        return answer;
    }

    // The daily quotes' entry of the last call's catalogue.
    static catalogue::TableDefinition DailyQuotes() {
        for (const catalogue::TableDefinition& e : catalogue::Catalogue().TableDefinitions)
            if (e.QvMenuId == "M002") return e;
        ADD_FAILURE() << "no M002";
        return {};
    }

    // The lines the general log holds about the formula of 除權參考價 being broken.
    std::size_t BrokenFormulaLines() { return Occurrences(LevelLog("General"), "自訂欄位公式S00455失效"); }

    // Whether the kind "3" call of the new high read the formulas (the quotes' entry was filled afresh).
    bool ScreeningReadsTheFormulas() {
        sqlite::StatementTally& tally = sqlite::Statements();
        tally = {};
        tally.keep_texts = true;
        const std::vector<std::vector<std::string>> codes = Call("3", kNewHigh).rows;
        const std::vector<std::string> executed = tally.executed_texts;
        tally = {};
        EXPECT_EQ(codes, codes_before_);
        return std::any_of(executed.begin(), executed.end(),
                           [](const std::string& text) { return text.find("\"sysforma\"") != std::string::npos; });
    }

    // Every call of the client, twice, so that the second ones run from what the first ones kept: the third
    // screening reads no formula.
    void CallEverythingTwice() {
        for (int i = 0; i < 2; ++i) {
            // The database refuses the column it does not have yet.
            const Answer named = Call("E1", kNamedColumns);
            EXPECT_FALSE(named.answered);
            EXPECT_NE(named.kind.find("除權參考價"), std::string::npos) << named.kind;
            const Answer every = Call("1", kEveryColumn);
            ASSERT_EQ(every.rows.size(), 3u);
            EXPECT_EQ(std::count(every.fields.begin(), every.fields.end(), "除權參考價"), 0);
            fields_before_ = every.fields;
            codes_before_ = Call("3", kNewHigh).rows;
            ASSERT_FALSE(codes_before_.empty());
            EXPECT_EQ(DailyQuotes().AllFields.find("除權參考價"), std::string::npos);
        }
        EXPECT_FALSE(ScreeningReadsTheFormulas());
    }

    // What the calls answer once the column is added.
    void ExpectTheCallsReadTheAddedColumn() {
        const Answer named = Call("E1", kNamedColumns);
        EXPECT_EQ(named.kind, "1");
        ASSERT_EQ(named.fields, (std::vector<std::string>{"股票代號", "收盤價", "除權參考價"}));
        ASSERT_EQ(named.rows.size(), 3u);
        for (const auto& row : named.rows) EXPECT_EQ(vb::Val(row[2]), vb::Val(row[1]) - 1) << row[0];
        std::vector<std::string> fields = fields_before_;
        fields.push_back("除權參考價");
        EXPECT_EQ(Call("1", kEveryColumn).fields, fields);
        // The screening reads the quotes' entry filled anew, with the formula that names the column.
        const std::size_t broken = BrokenFormulaLines();
        EXPECT_TRUE(ScreeningReadsTheFormulas());
        EXPECT_EQ(BrokenFormulaLines(), broken);
        const catalogue::TableDefinition quotes = DailyQuotes();
        EXPECT_NE(quotes.AllFields.find("除權參考價"), std::string::npos) << quotes.AllFields;
        EXPECT_NE(quotes.SourceSql.find("[除權參考價]+0"), std::string::npos) << quotes.SourceSql;
    }

    QvConnection connection_;
    std::vector<std::string> fields_before_;
    std::vector<std::vector<std::string>> codes_before_;
};

TEST_F(AddedQuoteColumnTest, IsReadByTheNextCallOfAClientWhoseCallsKeptTheirWork) {
    CallEverythingTwice();
    EXPECT_GE(BrokenFormulaLines(), 2u);
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(Home() / "database" / "northwind.db", kAddColumn));
    ExpectTheCallsReadTheAddedColumn();
}

TEST_F(AddedQuoteColumnTest, IsReadByTheNextCallWhenAnotherConnectionRemakesTheTableWithIt) {
    CallEverythingTwice();
    // The table made again from its rows with the column last; the view on it made again as well.
    Run("SELECT * INTO 舊日收盤 FROM sysdbase "
        "DROP VIEW sysdbaseQuote DROP TABLE sysdbase "
        "SELECT *, 收盤價 - 1 AS 除權參考價 INTO sysdbase FROM 舊日收盤 "
        "DROP TABLE 舊日收盤");
    Run("CREATE VIEW sysdbaseQuote AS SELECT * FROM sysdbase");
    ExpectTheCallsReadTheAddedColumn();
}

TEST_F(AddedQuoteColumnTest, IsReadByANewProcessThatStartsFromTheCatalogueAnEarlierOneKept) {
    CallEverythingTwice();
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(Home() / "database" / "northwind.db", kAddColumn));
    // A new process: this thread's state (the catalogue kept in memory included) starts empty and no engine
    // connection is kept; the catalogue kept on disk is there.
    ResetThreadState();
    sqlite::CloseKeptConnections();
    ExpectTheCallsReadTheAddedColumn();
}

}  // namespace
}  // namespace qv::service::testing
