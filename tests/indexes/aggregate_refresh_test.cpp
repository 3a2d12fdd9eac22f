// The three aggregate reports of an index over sample stocks, computed from nothing on the sample
// database and then brought up to date again.
#include <gtest/gtest.h>

#include "aggregate_runs.h"
#include "foundation/query_runner.h"
#include "indexes/daily_chips.h"
#include "indexes/monthly_revenue.h"
#include "indexes/published_quarter.h"
#include "indexes/quarterly_report.h"

namespace qv::indexes::testing {
namespace {

using Table = std::vector<std::vector<std::string>>;

class AggregateRefresh : public AggregateRun {
protected:
    void RefreshAll(const std::string& code = "IX1") {
        const IndexCompileDef definition = Definition(code, "'1101','2330'", "20230103");
        Fun_ComputeIndexDailyChips(definition, bar_, label_, "QvLink");
        ASSERT_TRUE(foundation::QueryRunner().QueryOk);
        Fun_ComputeIndexQuarterlyReport(definition, bar_, label_, "QvLink");
        ASSERT_TRUE(foundation::QueryRunner().QueryOk);
        Fun_ComputeIndexMonthlyRevenue(definition, bar_, label_, "QvLink");
        ASSERT_TRUE(foundation::QueryRunner().QueryOk);
    }
    Table Chips() { return Rows("SELECT * FROM sysdctcs WHERE 代號 = N'IX1' ORDER BY 日期"); }
    Table Months() { return Rows("SELECT * FROM sysmndbsic WHERE 代號 = N'IX1' ORDER BY 年月"); }
    Table Quarters() { return Rows("SELECT * FROM sysqproperty WHERE 代號 = N'IX1' ORDER BY 年季"); }
};

TEST_F(AggregateRefresh, FromNothingEveryDueDayMonthAndQuarterThenOnlyWhatIsMissing) {
    RefreshAll();
    const Table chips = Chips();
    const Table months = Months();
    const Table quarters = Quarters();
    // Days from the base day less 13 months, months after the base month less 13, quarters from the one
    // published a year before the base month.
    EXPECT_EQ(std::to_string(chips.size()),
              Value("SELECT COUNT(*) FROM systone WHERE 股票代號 = 'TWA00' AND 日期 >= '20211203'"));
    EXPECT_EQ(std::to_string(months.size()),
              Value("SELECT COUNT(DISTINCT 年月) FROM sysmian WHERE 年月 > '202112' AND 年月 <= (SELECT setting FROM "
                    "sysdata WHERE keyname = 'NewMonth')"));
    EXPECT_EQ(std::to_string(quarters.size()),
              Value("SELECT COUNT(DISTINCT 年季) FROM sysqesly_ifrs WHERE 年季 >= '" +
                    FunStr_LatestPublishedQuarter("202201") +
                    "' AND 年季 <= (SELECT setting FROM sysdata WHERE keyname = 'NewQuarter')"));
    ASSERT_GT(chips.size(), 300u);
    ASSERT_GT(months.size(), 12u);
    ASSERT_GT(quarters.size(), 4u);
    EXPECT_NE(chips.back()[13], "NULL");  // the members' margin balance of the last day

    // Nothing is due: every row stays as it is, the quarters' computation times included.
    RefreshAll();
    EXPECT_EQ(Chips(), chips);
    EXPECT_EQ(Months(), months);
    EXPECT_EQ(Quarters(), quarters);

    // The last two days, months and quarters are missing: only they are computed again, to the same values.
    Run("DELETE FROM sysdctcs WHERE 代號 = N'IX1' AND 日期 >= N'" + chips[chips.size() - 2][0] + "'\n" +
        "DELETE FROM sysmndbsic WHERE 代號 = N'IX1' AND 年月 >= N'" + months[months.size() - 2][0] + "'\n" +
        "DELETE FROM sysqproperty WHERE 代號 = N'IX1' AND 年季 >= N'" + quarters[quarters.size() - 2][1] + "'");
    RefreshAll();
    EXPECT_EQ(Chips(), chips);
    EXPECT_EQ(Months(), months);
    const Table again = Quarters();
    ASSERT_EQ(again.size(), quarters.size());
    for (std::size_t i = 0; i + 2 < quarters.size(); ++i) EXPECT_EQ(again[i], quarters[i]) << i;
    for (std::size_t i = quarters.size() - 2; i < quarters.size(); ++i) {
        Table::value_type without_time = again[i];
        without_time.pop_back();
        Table::value_type before = quarters[i];
        before.pop_back();
        EXPECT_EQ(without_time, before) << i;
    }
}

TEST_F(AggregateRefresh, CodeWithAQuoteIsStoredAsItIs) {
    RefreshAll("O'X");
    for (const char* table : {"sysdctcs", "sysqproperty", "sysmndbsic"})
        EXPECT_NE(Value(std::string("SELECT COUNT(*) FROM ") + table + " WHERE 代號 = N'O''X'"), "0") << table;
    RefreshAll("O'X");
}

}  // namespace
}  // namespace qv::indexes::testing
