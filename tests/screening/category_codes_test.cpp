// Aspect codes of category names, the per-period connective, and the code tables of a screening.
#include <gtest/gtest.h>

#include "catalogue/catalogue_state.h"
#include "catalogue/sample_members.h"
#include "catalogue/well_known_views.h"
#include "conditions_database.h"
#include "screening/category_codes.h"
#include "screening/code_tables.h"

namespace qv::screening {
namespace {

TEST(AspectCodes, CategoryNamesGiveTheirCodesAndNothingElseDoes) {
    const std::pair<const char*, const char*> cases[] = {{"組合篩選", "0"},
                                                         {"基本面篩選", "1"},
                                                         {"籌碼面篩選", "2"},
                                                         {"技術面篩選", "3"},
                                                         {"消息面篩選", "4"},
                                                         {"概念比重篩選", "5"},
                                                         {"概念排名篩選", "6"},
                                                         {"區間排名篩選", "7"},
                                                         {"區間增減篩選", "E"},
                                                         {"自訂報表篩選", "F"},
                                                         {"多空評鑑篩選", "I"},
                                                         {"多面向篩選", "T"},
                                                         {"單一事件", ""},
                                                         {"組合事件", ""},
                                                         {" 基本面篩選", ""},
                                                         {"基本面篩選 ", ""},
                                                         {"", ""}};
    for (const auto& [name, code] : cases) EXPECT_EQ(FunStr_AspectCode(name), code) << name;
}

TEST(AspectCodes, OnlyCalculationZeroJoinsPeriodsByOr) {
    EXPECT_EQ(FunStr_JoinWord("0"), " or ");
    for (const char* code : {"1", "", "00", "x"}) EXPECT_EQ(FunStr_JoinWord(code), " and ") << code;
}

class CodeTables : public conditions::testing::ConditionsDatabase {};

TEST_F(CodeTables, TheStockListServesASelectionAndTheAllStocksViewTheWholeSample) {
    auto& samples = catalogue::SampleMembers();
    const auto& views = catalogue::Views();
    ASSERT_FALSE(views.View_A058.empty());
    ASSERT_NE(views.View_A058, views.View_B001);
    samples.GroupSampleSource = "'1101','2330'";
    EXPECT_EQ(FunStr_CodeTable(""), views.View_B001);
    EXPECT_EQ(FunStr_CodeTable("'1101','2330'"), views.View_B001);
    EXPECT_EQ(FunStr_CodeTable("'2330'"), views.View_A058);
    samples.GroupSampleSource.clear();
    EXPECT_EQ(FunStr_CodeTable("'1101','2330'"), views.View_A058);
}

TEST_F(CodeTables, TheConversionSourceKeepsTheCodesQuotedOnTheDate) {
    for (std::int16_t off : {0, 1}) EXPECT_EQ(FunStr_CodeConversionSql(off, "20240628"), "") << off;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM sysobjects WHERE name LIKE '%轉換代號表'"), "0");
    const std::string source = FunStr_CodeConversionSql(-1, "20240628");
    EXPECT_EQ(source, "[PC01_temp2024/06/28 09:30:00轉換代號表]");
    const std::string& quotes = catalogue::Catalogue().DailyQuoteView;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM " + source),
              Value("SELECT COUNT(*) FROM " + quotes + " WHERE 日期 = '20240628'"));
    EXPECT_NE(Value("SELECT COUNT(*) FROM " + source), "0");
}

}  // namespace
}  // namespace qv::screening
