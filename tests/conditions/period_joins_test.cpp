// The join texts of a main-table view's fields, by period pair and field mode.
#include <gtest/gtest.h>

#include "conditions/period_joins.h"

namespace qv::conditions {
namespace {

// Makes a join request that differs between cases just in the field's period, the main rows'
// period and the mode. The alias 1 is what appears as [1] in the expected texts.
PeriodJoinField Field(const char* x, const char* z, const char* mode) {
    PeriodJoinField f;
    f.field_period = x;
    f.main_period = z;
    f.mode = mode;
    f.column = "收盤價";
    f.view = "sysdbase";
    f.source = "";
    f.code_column = "股票代號";
    f.code = "2330";
    f.alias = 1;
    return f;
}

TEST(PeriodJoins, DailyFieldOnMonthlyRowsTakesEachMonthsLastDateOfTheCode) {
    // Mode 1 filters by the code twice: inside, so the newest date is that of this code, and
    // outside, so other codes on that date are left out. Mode 2 below has neither filter.
    EXPECT_EQ(FunStr_PeriodJoinSql(Field("D", "M", "1")),
              " LEFT OUTER JOIN (SELECT 日期,[收盤價] FROM (SELECT MAX(日期) AS 最大的日期 From sysdbase WHERE "
              "(sysdbase.股票代號 = '2330') GROUP BY LEFT(日期, 6)) AS 每月最大日期表 LEFT OUTER JOIN   sysdbase  ON "
              "每月最大日期表.最大的日期 = sysdbase.日期 WHERE (sysdbase.股票代號 = '2330')) AS [1] ON "
              "主表選出的資料表.年月 = LEFT([1].日期, 6)");
    EXPECT_EQ(FunStr_PeriodJoinSql(Field("D", "M", "2")),
              " LEFT OUTER JOIN (SELECT 日期,[收盤價] FROM (SELECT MAX(日期) AS 最大的日期 From sysdbase GROUP BY "
              "LEFT(日期, 6)) AS 每月最大日期表 LEFT OUTER JOIN  sysdbase  ON 每月最大日期表.最大的日期 = "
              "sysdbase.日期 ) AS [1] ON 主表選出的資料表.年月 = LEFT([1].日期, 6)");
}

TEST(PeriodJoins, DirectFormsCloseByPeriodPairAndMode) {
    struct Case {
        const char* x;
        const char* z;
        const char* mode;
        const char* text;
    };
    // The texts are compared whole, so even doubled spaces count. Quarter rows meet monthly fields
    // at the closing month: 202402 gives 2 * 3 = 6 and matches 202406. The unknown period W, and
    // mode 4 for daily on monthly, give an empty join.
    const Case cases[] = {
        {"Y", "D", "1",
         " LEFT OUTER JOIN (SELECT 年度,[收盤價] FROM  sysdbase WHERE (sysdbase.股票代號 = '2330') ) AS [1] ON "
         "left(主表選出的資料表.日期,4) = [1].年度"},
        {"Y", "D", "3",
         " LEFT OUTER JOIN (SELECT 年度,[收盤價] FROM sysdbase  ) AS [1] ON left(主表選出的資料表.日期,4) = [1].年度"},
        {"D", "D", "1",
         " LEFT OUTER JOIN (SELECT 日期,[收盤價] FROM    sysdbase WHERE (sysdbase.股票代號 = '2330')) AS [1] ON "
         "主表選出的資料表.日期 = [1].日期"},
        {"D", "D", "2",
         " LEFT OUTER JOIN (SELECT 日期,[收盤價] FROM   sysdbase) AS [1] ON 主表選出的資料表.日期 = [1].日期"},
        {"M", "Q", "2",
         " LEFT OUTER JOIN (SELECT 年月,[收盤價] FROM sysdbase ) AS [1] ON LEFT(主表選出的資料表.年季, 4)= "
         "LEFT([1].年月, "
         "4) AND RIGHT(RTRIM(主表選出的資料表.年季), 2) * 3 = RIGHT(RTRIM([1].年月), 2)  "},
        {"D", "M", "4", ""},
        {"W", "M", "1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FunStr_PeriodJoinSql(Field(c.x, c.z, c.mode)), c.text) << c.x << c.z << c.mode;
}

TEST(PeriodJoins, TheCodeIsWrittenAsAQuotedValue) {
    PeriodJoinField f = Field("M", "M", "1");
    // The quote inside the code is doubled, so 23'30 is written as '23''30' and stays one value.
    f.code = "23'30";
    EXPECT_NE(FunStr_PeriodJoinSql(f).find("= '23''30'))"), std::string::npos);
}

}  // namespace
}  // namespace qv::conditions
