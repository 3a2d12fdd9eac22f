// Members that join and leave a fixed sample, dynamic samples named by a resolver, and the month
// windows of the member sums.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conditions/scratch_table_save.h"
#include "foundation/query_runner.h"
#include "index_database.h"
#include "indexes/daily_index_values.h"
#include "indexes/index_compile_def.h"
#include "indexes/index_sample_source.h"
#include "indexes/member_sums.h"
#include "screening/face_builders.h"
#include "screening/field_builders.h"
#include "windows/progress_window.h"

namespace qv::indexes::testing {
namespace {

using Table = std::vector<std::vector<std::string>>;

class IndexSamples : public IndexDatabase {
protected:
    ~IndexSamples() override { SetScreenedSampleMembers({}); }

    std::string Compile(const std::string& code, const std::string& face) {
        const IndexCompileDef def = GFunRec_LoadIndexDefinition(code, face);
        windows::Frm進度畫面& window = windows::Frm進度畫面::Default();
        return GFunStr_CalcDailyIndexCompilation(def, "", "", 0, window.PB1(), window.Label1());
    }

    void TwoMemberDays() {
        PutQuote({"9901", "20240627", 78, 81, 77, 80, 1, 50000, 500, 10, 100});
        PutQuote({"9902", "20240627", 118, 122, 117, 120, 2, 150000, 1500, 30, 300});
        PutQuote({"9901", "20240628", 81, 88, 80, 88, 10, 60000, 600, 11, 100});
        PutQuote({"9902", "20240628", 121, 127, 120, 126, 5, 140000, 1400, 31.5, 300});
    }
};

TEST_F(IndexSamples, JoinerAndLeaverKeepTheIndexContinuous) {
    // 9903 has no quote on the base day and joins the next day; 9902 has none on the last day and leaves.
    PutQuote({"9901", "20240626", 100, 100, 100, 100, 0, 1000, 10, 1, 10});
    PutQuote({"9902", "20240626", 50, 50, 50, 50, 0, 1000, 10, 1, 20});
    PutQuote({"9901", "20240627", 110, 110, 110, 110, 10, 1000, 10, 1, 10});
    PutQuote({"9902", "20240627", 50, 50, 50, 50, 0, 1000, 10, 1, 20});
    PutQuote({"9903", "20240627", 40, 40, 40, 40, 0, 1000, 10, 1, 5});
    PutQuote({"9901", "20240628", 121, 121, 121, 121, 10, 1000, 10, 1, 10});
    PutQuote({"9903", "20240628", 44, 44, 44, 44, 10, 1000, 10, 1, 5});
    PutDefinition("S00192", "9901,9902,9903", "自動,自動,自動", "1", "", "20240626", "1000");
    // Capital-weighted closes: 2000, 2300 (of which the joiner's 200), then 1430 without the leaver's 1000;
    // the continuing members gain 2300/2200 and 1430/1300.
    Compile("S00192", "H");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(Rows("SELECT 日期, 收盤價 FROM sysindexcomp WHERE 代號='S00192' ORDER BY 日期"),
              (Table{{"20240626", "1000"}, {"20240627", "1045.45"}, {"20240628", "1150"}}));
}

TEST_F(IndexSamples, SampleTableFollowsItsMembersAverageChange) {
    TwoMemberDays();
    // The OTC sample made of the two test codes alone.
    Run("DELETE FROM sysa225\nINSERT INTO sysa225 (股票代號, 股票名稱) VALUES (N'9901', N'測試9901'), (N'9902', "
        "N'測試9902')");
    PutDefinition("S00193", "'A225'", "自動", "2", "", "20240627", "1000");
    Compile("S00193", "O");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(Rows("SELECT 日期, 開盤價, 收盤價, 漲跌, [漲幅(%)], 符合檔數, 符合代號 FROM sysindexcomp2 WHERE "
                   "代號='S00193' ORDER BY 日期"),
              (Table{{"20240627", "980", "1000", "0", "0", "2", "9901,9902"},
                     {"20240628", "1014.72", "1075", "75", "7.5", "2", "9901,9902"}}));
}

TEST_F(IndexSamples, SampleResolvedDailyUsesThePreviousDaysMembers) {
    TwoMemberDays();
    PutDefinition("S00194", "動態測試", "自動", "2", "", "20240627", "1000");
    std::vector<std::string> asked;
    SetScreenedSampleMembers([&asked](const std::string& condition, const std::string& day) {
        asked.push_back(condition + "|" + day);
        return std::string(day == "20240627" ? "'9901'" : "'9901','9902'");
    });
    Compile("S00194", "O");
    EXPECT_EQ(asked, (std::vector<std::string>{"測試|20240627", "測試|20240627", "測試|20240628"}));
    // Day 2 follows 9901 alone (the members of day 1): +10 %.
    EXPECT_EQ(
        Rows("SELECT 日期, 收盤價, [漲幅(%)], 符合檔數, 符合代號 FROM sysindexcomp2 WHERE 代號='S00194' ORDER BY 日期"),
        (Table{{"20240627", "1000", "0", "1", "9901"}, {"20240628", "1100", "10", "2", "9901,9902"}}));
}

TEST_F(IndexSamples, SampleWithoutMembersKeepsItsValue) {
    TwoMemberDays();
    PutDefinition("S00195", "'空樣本'", "自動", "1", "", "20240627", "1000");
    Compile("S00195", "O");
    EXPECT_EQ(Rows("SELECT 日期, 開盤價, 收盤價, 漲跌, 符合檔數, 符合代號 FROM sysindexcomp2 WHERE 代號='S00195' ORDER "
                   "BY 日期"),
              (Table{{"20240627", "1000", "1000", "0", "0", "NULL"}, {"20240628", "1000", "1000", "0", "0", "NULL"}}));
}

// The sample database's own definitions compile from nothing: every quote day from the base date gets a
// row, and no day moves by more than its members can (±10 %), so no member that leaves or joins makes
// the index jump.
TEST_F(IndexSamples, SampleDatabaseDefinitionsCompile) {
    const std::string days = Value("SELECT COUNT(DISTINCT 日期) FROM sysdbase");
    for (const char* code : {"S00130", "S00131", "S00133"}) {
        Compile(code, "H");
        EXPECT_TRUE(foundation::QueryRunner().QueryOk) << code;
        EXPECT_EQ(Rows(std::string("SELECT COUNT(*), MIN(收盤價), MAX(ABS([漲幅(%)])) FROM sysindexcomp WHERE 代號='") +
                       code + "' AND 日期 = (SELECT MIN(日期) FROM sysindexcomp WHERE 代號='" + code + "')")[0][1],
                  "1000")
            << code;
        EXPECT_EQ(Value(std::string("SELECT COUNT(*) FROM sysindexcomp WHERE 代號='") + code + "'"), days) << code;
        EXPECT_EQ(Value(std::string("SELECT COUNT(*) FROM sysindexcomp WHERE (ABS([漲幅(%)]) > 10 OR [K(9)] IS NULL) "
                                    "AND 代號='") +
                        code + "'"),
                  "0")
            << code;
    }
    screening::SetFaceBuilders(screening::FunRec_FieldFaceBuilders());
    for (const char* code : {"S00132", "S00134"}) {
        Compile(code, "O");
        EXPECT_TRUE(foundation::QueryRunner().QueryOk) << code;
        EXPECT_EQ(Value(std::string("SELECT COUNT(*) FROM sysindexcomp2 WHERE 代號='") + code + "'"), days) << code;
    }
    // S00134 follows the saved condition S00115 (OTC stocks closing above 50): each day records the stocks
    // the condition selects on it, and some days select some.
    const std::string selected =
        "(SELECT COUNT(*) FROM sysdbase d JOIN sysa225 a ON a.股票代號 = d.股票代號 WHERE "
        "d.日期 = i.日期 AND d.收盤價 > 50)";
    EXPECT_EQ(Value("SELECT COUNT(*) FROM sysindexcomp2 i WHERE 代號='S00134' AND 符合檔數 <> " + selected), "0");
    EXPECT_NE(Value("SELECT MAX(符合檔數) FROM sysindexcomp2 WHERE 代號='S00134'"), "0");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM sysindexcomp2 WHERE 代號='S00132' AND 符合檔數=3"), days);
}

TEST_F(IndexSamples, MemberSumsCoverWholeMonthsFromTheStart) {
    TwoMemberDays();
    const auto weight = [](const std::string& code, const std::string& mode) {
        conditions::FunBool_SaveQueryToTable(
            WeightsTable(), " select cast('" + code + "' as nvarchar(10)) as 股票代號,cast(0.5 as real) as 權重 ", mode,
            "錯誤''：");
    };
    weight("9901", "取代");
    weight("9902", "加入");
    IndexCompileDef def;
    def.Face = "H";
    def.WeightMethod = "1";
    windows::Frm進度畫面& window = windows::Frm進度畫面::Default();
    // A start in "0000" begins on the first of January; the months without quotes add no row.
    ASSERT_TRUE(GFun_BuildIndexValueTempTable(def, "20240000", "20240628", window.Label1()));
    const std::string s = "[" + DaySumsTable() + "]";
    EXPECT_EQ(
        Rows("SELECT 日期, 收盤價原始指數, [漲幅(%)], [成交金額(百萬)], 成交張數, [總市值(百萬)], [股本(百萬)] FROM " +
             s + " ORDER BY 日期"),
        (Table{{"20240627", "22000", "0.875", "200", "2000", "4000", "400"},
               {"20240628", "23300", "3.14705882352941", "200", "2000", "4250", "400"}}));
    // An end a few days after the start still saves the whole first month.
    def.Face = "O";
    ASSERT_TRUE(GFun_BuildIndexValueTempTable(def, "20240603", "20240605", window.Label1()));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM " + s),
              Value("SELECT COUNT(DISTINCT 日期) FROM sysdbase WHERE 日期 >= '20240603'"));
    EXPECT_EQ(Rows("SELECT DISTINCT 收盤價原始指數, 開盤價原始指數, 符合檔數, 符合代號 FROM " + s),
              (Table{{"1", "0", "0", "NULL"}}));
}

}  // namespace
}  // namespace qv::indexes::testing
