// The ranking, period and evaluation faces reached through saved conditions of the sample database: the
// screening service with the installed builders and the kind "3" saved-filter command. Expected codes are
// worked out here from the daily quotes of the common stocks.
#include <algorithm>
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "catalogue/sample_members.h"
#include "catalogue/well_known_views.h"
#include "conditions_database.h"
#include "platform/vb/text.h"
#include "screening/face_builders.h"
#include "screening/field_builders.h"
#include "screening/ranking_builders.h"
#include "screening/saved_filter_commands.h"
#include "screening/screening_lists.h"

namespace qv::screening {
namespace {

using Codes = std::vector<std::string>;

constexpr const char* kDate = "20240628";
constexpr const char* kDayBefore = "20240627";

class RankingFaces : public conditions::testing::ConditionsDatabase {
protected:
    RankingFaces() { SetFaceBuilders(FunRec_RankingFaceBuilders(FunRec_FieldFaceBuilders())); }
    ~RankingFaces() override { SetFaceBuilders({}); }

    // The codes the kind "3" command answers, sorted.
    Codes Command(const std::string& command) {
        const std::string sql = FunStr_SavedFilterCommand(command, false);
        EXPECT_EQ(sql.rfind("Error_", 0), std::string::npos) << sql;
        if (sql.rfind("Error_", 0) == 0) return {};
        Codes codes;
        for (const auto& row : Rows(sql)) codes.push_back(row.at(0));
        std::sort(codes.begin(), codes.end());
        return codes;
    }
    // A column of the common stocks' quotes on `date`, by code.
    std::map<std::string, double> Quotes(const std::string& column, const std::string& date) {
        std::map<std::string, double> values;
        for (const auto& row :
             Rows("select q.股票代號, q.[" + column + "] from sysdbase q inner join " + catalogue::Views().View_B001 +
                  " b on q.股票代號=b.股票代號 where q.日期='" + date + "' and q.[" + column + "] is not null"))
            values[row.at(0)] = std::stod(row.at(1));
        return values;
    }
    // The codes of the `count` largest values (ties by code), sorted.
    static Codes Largest(const std::map<std::string, double>& values, std::size_t count) {
        std::vector<std::pair<std::string, double>> ranked(values.begin(), values.end());
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        Codes codes;
        for (std::size_t i = 0; i < ranked.size() && i < count; ++i) codes.push_back(ranked[i].first);
        std::sort(codes.begin(), codes.end());
        return codes;
    }
};

TEST_F(RankingFaces, AConceptRankingKeepsTheLargestVolumes) {
    EXPECT_EQ(Command("概念排名篩選/概念排名選股/" + std::string(kDate)), Largest(Quotes("成交量", kDate), 5));
}

TEST_F(RankingFaces, AConceptWeightRankingPutsTheBestWeightedScoreFirst) {
    // Rows: the closes (weight 60), the volumes (60) and the volumes again (40), each scored 100 … 0.
    const auto closes = Quotes("收盤價", kDate);
    const auto volumes = Quotes("成交量", kDate);
    const auto scores = [](const std::map<std::string, double>& values) {
        std::vector<std::pair<std::string, double>> ranked(values.begin(), values.end());
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        std::map<std::string, double> score;
        for (std::size_t p = 0; p < ranked.size(); ++p)
            score[ranked[p].first] = std::round(100.0 - p * 100.0 / (ranked.size() - 1));
        return score;
    };
    const auto close_scores = scores(closes);
    const auto volume_scores = scores(volumes);
    std::map<std::string, double> weighted;
    for (const auto& [code, score] : close_scores)
        weighted[code] =
            std::round(score * 60 / 100 + volume_scores.at(code) * 60 / 100 + volume_scores.at(code) * 40 / 100);
    Screening().ScreenCodeList = catalogue::SampleMembers().GroupSampleSelection;
    const Codes ranked = Command("概念比重篩選/概念比重選股/" + std::string(kDate));
    EXPECT_EQ(ranked, Largest(weighted, 10));
    const std::string& sql = Screening().WeightedScoreSql;
    EXPECT_EQ(
        sql.rfind(
            "select top 10     sysb001.*, [1].[電子權值概念評分] as [電子權值概念評分], [2].[電子權值概念評分] as "
            "[電子權值概念評分], [3].[成交熱門概念評分] as "
            "[成交熱門概念評分],round((([1].[電子權值概念評分]*60)/100)+(("
            "[2].[電子權值概念評分]*60)/100)+(([3].[成交熱門概念評分]*40)/100),0) as [加權評分] from  sysb001  left "
            "outer join   (SELECT 股票代號,股票名稱,ROUND(",
            0),
        0u)
        << sql;
}

TEST_F(RankingFaces, AConceptWeightRowWithoutAPeriodScoresNoStock) {
    // The volume row of the second concept asks for no period: only the first concept's rows rank.
    Run("update sysa035 set 期間數目=0 where 條件編號='S00105' and 內容編號=2");
    const auto closes = Quotes("收盤價", kDate);
    const auto volumes = Quotes("成交量", kDate);
    const auto place = [](const std::map<std::string, double>& values, const std::string& code) {
        std::size_t above = 0;
        for (const auto& [other, value] : values)
            if (value > values.at(code) || (value == values.at(code) && other < code)) ++above;
        return above;
    };
    std::map<std::string, double> weighted;
    const double last = static_cast<double>(closes.size() - 1);
    for (const auto& [code, close] : closes)
        weighted[code] = std::round(std::round(100.0 - place(closes, code) * 100.0 / last) * 60 / 100 +
                                    std::round(100.0 - place(volumes, code) * 100.0 / last) * 60 / 100);
    EXPECT_EQ(Command("概念比重篩選/概念比重選股/" + std::string(kDate)), Largest(weighted, 10));
    const std::string& sql = Screening().WeightedScoreSql;
    EXPECT_NE(sql.find(" null as [成交熱門概念評分],"), std::string::npos) << sql;
    EXPECT_NE(sql.find("+0,0) as [加權評分]"), std::string::npos) << sql;
}

TEST_F(RankingFaces, PeriodRankingAndChangeCompareTwoDays) {
    Run(std::string("update sysa032 set 期間='") + kDayBefore + "," + kDate +
        "' where 條件編號 in ('S00107','S00116')");
    const auto before = Quotes("收盤價", kDayBefore);
    const auto after = Quotes("收盤價", kDate);
    std::map<std::string, double> percent;
    Codes risen;
    for (const auto& [code, close] : after) {
        if (!before.count(code) || before.at(code) == 0) continue;
        percent[code] = (close - before.at(code)) * 100 / std::abs(before.at(code));
        if (close - before.at(code) > 0) risen.push_back(code);
    }
    EXPECT_EQ(Command("區間排名篩選/新年週漲幅排名/" + std::string(kDate)), Largest(percent, 10));
    ASSERT_FALSE(risen.empty());
    EXPECT_EQ(Command("區間增減篩選/新年週收盤價增減/" + std::string(kDate)), risen);
}

TEST_F(RankingFaces, ABullBearScreeningKeepsTheStocksThatMeetEnoughItems) {
    // The evaluation S00120 rates the closes above 100 and the volumes above 1000; S00109 asks for a score
    // of at least 2, so one item met is enough.
    Run("delete from sysa054 where 評鑑編號='S00120'");
    Run("insert into sysa054 (評鑑編號, 條件編號, 條件哪一面, 內容編號) values ('S00120', 'S00103', '3', 1), "
        "('S00120', 'S00104', '4', 2)");
    const auto closes = Quotes("收盤價", kDate);
    const auto volumes = Quotes("成交量", kDate);
    Codes met;
    for (const auto& [code, close] : closes)
        if (close > 100 || volumes.at(code) > 1000) met.push_back(code);
    ASSERT_FALSE(met.empty());
    EXPECT_EQ(Command("多空評鑑篩選/多方評鑑達標/" + std::string(kDate)), met);
    Run("update sysa069 set 比較欄位種類='1', 比較數值='2' where 條件編號='S00109'");
    Codes both;
    for (const auto& [code, close] : closes)
        if (close > 100 && volumes.at(code) > 1000) both.push_back(code);
    EXPECT_EQ(Command("多空評鑑篩選/多方評鑑達標/" + std::string(kDate)), both);
}

TEST_F(RankingFaces, InlineItemsOfARankingFaceAreScreenedLikeSavedRows) {
    // Kind "9": a concept ranking given as items.
    const std::string sql = FunStr_SavedFilterSQLForDate(
        "6^;^概念編號@=@S00202^;^前多少名@=@top "
        "5^;^期間計算方式@=@0^;^期間種類@=@1^;^期間@=@^;^期間數目@=@1^;^選股樣本方式@=@1",
        kDate, false, "");
    // It ranks every listed code, so the common stocks it answers are the largest volumes among them.
    Codes codes;
    for (const auto& row : Rows(sql)) codes.push_back(row.at(0));
    ASSERT_FALSE(codes.empty()) << sql;
    EXPECT_LE(codes.size(), 5u);
    const Codes largest = Largest(Quotes("成交量", kDate), 5);
    for (const std::string& code : codes)
        EXPECT_NE(std::find(largest.begin(), largest.end(), code), largest.end()) << code;
    EXPECT_EQ(FunStr_SavedFilterSQLForDate("6^;^概念編號@=@S00202^;^前多少名@=@top 5", kDate, false, ""),
              "Error_篩選條件的設定錯誤！:7");
    // A multi-face condition: closes above 100, then the ten best of a concept weight among them.
    const Codes ranked = Command("多面向篩選/多面向收盤價/" + std::string(kDate));
    const auto closes = Quotes("收盤價", kDate);
    ASSERT_FALSE(ranked.empty());
    EXPECT_LE(ranked.size(), 10u);
    for (const std::string& code : ranked) EXPECT_GT(closes.at(code), 100) << code;
}

TEST_F(RankingFaces, InlineConceptItemsRankOnTheFirstFieldOfTheirConcept) {
    // The concept S00201 lists the close (descending) first and the volume second: inline items take the
    // close alone.
    const auto closes = Quotes("收盤價", kDate);
    // S00110: the closes above 100, then the three best scores of the concept weighted 100 of 100.
    Run("update sysa082 set 組合條件內容=replace(組合條件內容, N'選取前多少名@=@top 10', N'選取前多少名@=@top 3') "
        "where 條件編號='S00110'");
    std::map<std::string, double> above;
    for (const auto& [code, close] : closes)
        if (close > 100) above[code] = close;
    ASSERT_GT(above.size(), 3u);
    EXPECT_EQ(Command("多面向篩選/多面向收盤價/" + std::string(kDate)), Largest(above, 3));
    // Kind "9": the three best closes of the concept among four stocks (ranked within them, mode 2).
    const std::string four = "'2330','2454','2317','1101'";
    std::map<std::string, double> among;
    for (const char* code : {"2330", "2454", "2317", "1101"}) among[code] = closes.at(code);
    const auto ranked = [&](const std::string& concept_id, const std::string& top) {
        Codes codes;
        for (const auto& row : Rows(FunStr_SavedFilterSQLForDate(
                 "6^;^概念編號@=@" + concept_id + "^;^前多少名@=@" + top +
                     "^;^期間計算方式@=@0^;^期間種類@=@1^;^期間@=@^;^期間數目@=@1^;^選股樣本方式@=@2",
                 kDate, false, four)))
            codes.push_back(row.at(0));
        return codes;
    };
    EXPECT_EQ(ranked("S00201", "top 3"), Largest(among, 3));
    // A concept of another computer's user still names its field: the rise, with no order word, so the
    // smallest rise among the four.
    std::map<std::string, double> falls;
    for (const auto& [code, rise] : Quotes("漲幅(%)", kDate))
        if (among.count(code)) falls[code] = -rise;
    EXPECT_EQ(ranked("S00203", "top 1"), Largest(falls, 1));
    EXPECT_EQ(FunStr_SavedFilterSQLForDate("6^;^概念編號@=@S09999^;^前多少名@=@top 3^;^期間計算方式@=@0^;^期間種類@=@1"
                                           "^;^期間@=@^;^期間數目@=@1^;^選股樣本方式@=@1",
                                           kDate, false, four),
              "Error_篩選條件的設定錯誤！:7");
}

TEST_F(RankingFaces, AStoredSettingThatCannotGoIntoSqlAnswersTheSettingError) {
    Run("update sysa034 set 前多少名='5; delete from sysdbase' where 條件編號='S00106'");
    EXPECT_EQ(FunStr_SavedFilterCommand("概念排名篩選/概念排名選股/20240628", false), "Error_篩選條件的設定錯誤！:7");
    Run("update sysa069 set 比較方式='>= 0 or 1=1' where 條件編號='S00109'");
    EXPECT_EQ(FunStr_SavedFilterCommand("多空評鑑篩選/多方評鑑達標/20240628", false), "Error_篩選條件的設定錯誤！:7");
    Run("update sysa032 set 期間='20240628' where 條件編號='S00116'");
    EXPECT_EQ(FunStr_SavedFilterCommand("區間增減篩選/新年週收盤價增減/20240628", false),
              "Error_篩選條件的設定錯誤！:7");
    EXPECT_NE(Value("select count(*) from sysdbase"), "0");
}

}  // namespace
}  // namespace qv::screening
