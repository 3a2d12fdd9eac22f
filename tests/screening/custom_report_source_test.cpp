// Custom reports as data: the column pass of a saved advanced query and the field names it resolves, and
// screening rows of face "F" that read a saved list view as a derived table, alone and through the
// screening service on the sample's saved condition.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/condition_sources.h"
#include "catalogue/field_name_resolution.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_def.h"
#include "conditions/condition_lists.h"
#include "conditions/condition_sql_dispatch.h"
#include "conditions/latest_period_value.h"
#include "conditions/saved_query_columns.h"
#include "conditions_database.h"
#include "field_rows.h"
#include "platform/vb/text.h"
#include "screening/face_builders.h"
#include "screening/field_builders.h"
#include "screening/field_condition.h"
#include "screening/list_view_builder.h"
#include "screening/screening_lists.h"
#include "screening/screening_service.h"

namespace qv::screening {
namespace {

constexpr const char* kDate = "20240628";

class CustomReportSource : public conditions::testing::ConditionsDatabase {
protected:
    CustomReportSource() {
        conditions::SetConditionSqlBuilder(conditions::ConditionBuilder::List, &ListViewSqlBuilder);
        catalogue::SetConditionSources({&conditions::FunStr_LatestValueNotAfter, &conditions::FunStr_ConditionListSql,
                                        &conditions::FunRec_SavedQueryColumns});
    }
    ~CustomReportSource() override {
        conditions::SetConditionSqlBuilder(conditions::ConditionBuilder::List, {});
        catalogue::SetConditionSources({});
        SetFaceBuilders({});
    }

    // A face "F" row: the report's column `column` above 100 on the last sample day.
    static FieldConditionArgs Row(const std::string& report, const std::string& column) {
        return testing::OneDayRow(kDate, report, column, "F");
    }

    std::string Codes(const std::string& sql) { return testing::FirstColumnJoined(Rows(sql)); }

    // The common stocks whose close on the last sample day is above 100.
    std::string Above100() {
        return Codes("select 股票代號 from sysdbase where 日期='" + std::string(kDate) +
                     "' and 收盤價>100 and 股票代號 in (select 股票代號 from " + catalogue::Views().View_B001 +
                     ") order by 股票代號");
    }
};

TEST_F(CustomReportSource, TheColumnPassNamesAReportsColumnsByTheirPlace) {
    const auto columns = conditions::FunRec_SavedQueryColumns("S00301");
    ASSERT_TRUE(columns);
    // The test database holds no monthly revenue, so the report's third field has no period and no column.
    ASSERT_EQ(Value("select count(*) from sysmian"), "0");
    EXPECT_EQ(columns->names, "股票代號|股票名稱|最近1日收盤價|最近1日漲幅(%)|前1日漲幅(%)|前2日漲幅(%)");
    EXPECT_EQ(columns->sources, "[1].[收盤價]|[2].[漲幅(%)]|[3].[漲幅(%)]|[4].[漲幅(%)]");
    EXPECT_EQ(columns->table_menu_ids, "M002|M002|M002|M002");
    EXPECT_FALSE(conditions::FunRec_SavedQueryColumns("S09999"));
}

TEST_F(CustomReportSource, FieldNamesOfAReportAreKeptOrRenamedThroughTheirTables) {
    EXPECT_EQ(catalogue::FunStr_ResolveFieldFormula("S00301", "最近1日收盤價", ""), "最近1日收盤價");
    // A field renamed in its table: the report's decoration stays around the new name.
    Run("insert into " + catalogue::FunStr_TableDefViewName("A066") +
        " (所屬表格QvMenuId, 舊欄位名稱, 新欄位名稱) values ('M002', '舊收盤價', '收盤價')");
    EXPECT_EQ(catalogue::FunStr_ResolveFieldFormula("S00301", "最近1日舊收盤價", ""), "最近1日收盤價");
}

TEST_F(CustomReportSource, AReportRowReadsTheReportAsADerivedTable) {
    const std::string expected = Above100();
    ASSERT_FALSE(expected.empty());
    const std::string sql = FunStr_FieldConditionSql(Row("S00301", "最近1日收盤價"));
    EXPECT_NE(sql.find(") 自訂表的結果"), std::string::npos) << sql;
    EXPECT_EQ(Codes(sql), expected) << sql;
    // "MC00" reads the report already held.
    EXPECT_EQ(conditions::ConditionSql().CurrentCondition.ListType, "B001");
    EXPECT_EQ(Codes(FunStr_FieldConditionSql(Row("MC00", "最近1日收盤價"))), expected);
    EXPECT_EQ(FunStr_FieldConditionSql(Row("S09999", "最近1日收盤價")), kFieldSettingError);
}

TEST_F(CustomReportSource, ARankRowKeepsTheReportsTopCodes) {
    FieldConditionArgs args = Row("S00301", "最近1日收盤價");
    args.Str_分析類別 = "3";
    args.Str_比較方式 = "由大至小";
    args.Str_比較數值 = "2";
    const std::string sql = FunStr_FieldConditionSql(args);
    EXPECT_NE(sql.find(") 自訂表的結果"), std::string::npos) << sql;
    const std::string expected =
        Codes("select top 2 股票代號 from sysdbase where 日期='" + std::string(kDate) +
              "' and 股票代號 in (select 股票代號 from " + catalogue::Views().View_B001 + ") order by 收盤價 desc");
    std::vector<std::string> ranked = vb::Split(Codes(sql), ",");
    std::vector<std::string> wanted = vb::Split(expected, ",");
    std::sort(ranked.begin(), ranked.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(ranked, wanted) << sql;
}

TEST_F(CustomReportSource, TheSavedReportConditionScreensThroughTheService) {
    SetFaceBuilders(FunRec_FieldFaceBuilders());
    const std::string expected = Above100();
    ScreeningRequest request;
    request.Str_條件編號 = "S00117";
    request.Str_哪一面 = "F";
    request.Str_Date = kDate;
    Screening().ScreenCodeList = Codes("select 股票代號 from " + catalogue::Views().View_B001 + " order by 1");
    const std::string screened = FunStr_篩選股票(request);
    std::string quoted;
    for (const std::string& code : vb::Split(expected, ",")) quoted += (quoted.empty() ? "'" : ",'") + code + "'";
    EXPECT_EQ(screened, quoted);
}

}  // namespace
}  // namespace qv::screening
