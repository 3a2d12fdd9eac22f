// Kind "3" commands on the sample database with the installed builders, as computer PC01: which saved
// conditions a user may screen (scopes, visibility, a name several conditions share), single and combined
// events screened on their own, a date where nothing can meet, and the answer of a failed screening.
// Expected codes are worked out here from the daily quotes of the listed stocks.
#include <algorithm>

#include <gtest/gtest.h>

#include "catalogue/well_known_views.h"
#include "conditions_database.h"
#include "screening/face_builders.h"
#include "screening/field_builders.h"
#include "screening/ranking_builders.h"
#include "screening/saved_filter_commands.h"

namespace qv::screening {
namespace {

using Codes = std::vector<std::string>;

class SavedFilterRoads : public conditions::testing::ConditionsDatabase {
protected:
    SavedFilterRoads() { SetFaceBuilders(FunRec_RankingFaceBuilders(FunRec_FieldFaceBuilders())); }
    ~SavedFilterRoads() override { SetFaceBuilders({}); }

    // The codes the kind "3" command answers, or its error text as the only element.
    Codes Answer(const std::string& command) {
        const std::string sql = FunStr_SavedFilterCommand(command, false);
        if (sql.rfind("Error_", 0) == 0) return {sql};
        Codes codes;
        for (const auto& row : Rows(sql)) codes.push_back(row.at(0));
        return codes;
    }
    // The listed codes whose quote `d` of 20240628 passes `test`, in code order.
    Codes ListedWhere(const std::string& test) {
        Codes codes;
        for (const auto& row : Rows("select d.股票代號 from sysdbase d where d.日期='20240628' and d.股票代號 in "
                                    "(select 股票代號 from sysb001) and " +
                                    test + " order by d.股票代號"))
            codes.push_back(row.at(0));
        return codes;
    }
    // A field condition of face "3" on the daily close, with its header of `scope` and `owner`.
    void CloseCondition(const std::string& id, const std::string& name, const std::string& scope,
                        const std::string& owner, const std::string& op, const std::string& value) {
        Run("insert into sysclece (條件編號, 條件名稱, 權限, 使用者名稱, 條件自訂是否顯示) values ('" + id + "', '" +
            name + "', '" + scope + "', '" + owner + "', '1')");
        Run("insert into sysdisher (條件編號, 哪一面, 參數一, 所屬樣本表) values ('" + id + "', '3', '', '')");
        Run("insert into sysa033 (條件編號, 內容編號, QvMenuId, 分析類別, 比較方式, 比較數值, 比較單位, 欄位名稱一, "
            "欄位名稱二, 期間種類, 期間, 期間數目, 期間計算方式, MA1, MA2, 事件提示所選代號, 所屬樣本表) values ('" +
            id + "', 1, 'M002', '1', '" + op + "', '" + value +
            "', '絕對值', '收盤價', '- - 不選擇 - -', '1', '', 1, '0', 0, 0, '', '')");
    }
};

TEST_F(SavedFilterRoads, OnlyTheConditionsThisUserSeesOnThisComputerAreScreened) {
    const Codes above_100 = ListedWhere("d.收盤價>100");
    const Codes above_200 = ListedWhere("d.收盤價>200");
    const Codes above_500 = ListedWhere("d.收盤價>500");
    const Codes volume = ListedWhere("d.成交量>1000");
    ASSERT_FALSE(above_100.empty());
    ASSERT_NE(above_100, above_500);
    const Codes unknown = {kSavedFilterNotFound};
    struct Case {
        const char* who;
        const char* command;
        Codes answer;
    };
    const Case cases[] = {
        {"own", "技術面篩選/收盤價百元以上/20240628", above_100},
        {"own, by id", "未列的類別/S00103/20240628", above_100},
        {"system", "消息面篩選/成交量放大/20240628", volume},
        {"administrator", "籌碼面篩選/外資連三日買超/20240628", Answer("未列的類別/S00102/20240628")},
        {"own, protected and unlocked here", "基本面篩選/本機保護條件/20240628", Answer("未列的類別/S00121/20240628")},
        {"another computer's", "技術面篩選/他機自訂條件/20240628", unknown},
        {"another computer's, by id", "未列的類別/S00123/20240628", unknown},
        {"another computer's, protected", "基本面篩選/他機保護條件/20240628", unknown},
        {"another computer's, protected, by id", "未列的類別/S00126/20240628", unknown},
        {"hidden on this computer", "基本面篩選/本機不顯示條件/20240628", unknown},
        {"protected and hidden here", "基本面篩選/保護且不顯示/20240628", unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(Answer(c.command), c.answer) << c.who;
    EXPECT_EQ(Answer("未列的類別/S00126/20240628"), unknown);
    EXPECT_NE(Answer("未列的類別/S00102/20240628"), unknown);

    // A name two computers use: this computer's own condition, whichever row comes first.
    CloseCondition("S09001", "他機自訂條件", "\\使用者", "PC01", ">", "200");
    EXPECT_EQ(Answer("技術面篩選/他機自訂條件/20240628"), above_200);
    // A name the system's condition shares with the user's: the system's, then the administrator's.
    CloseCondition("S09002", "收盤價百元以上", "\\使用者", "PC01", ">", "200");
    CloseCondition("S09003", "收盤價百元以上", "\\管理者", "\\管理者", ">", "500");
    EXPECT_EQ(Answer("技術面篩選/收盤價百元以上/20240628"), above_500);
    CloseCondition("S09004", "收盤價百元以上", "\\系統的", "\\系統的", ">", "200");
    EXPECT_EQ(Answer("技術面篩選/收盤價百元以上/20240628"), above_200);
}

TEST_F(SavedFilterRoads, ASingleEventScreensTheListedStocksOnItsOwn) {
    // 2330 rose 7 %, 1101 and 2454 fell 7 % and 6 % on the day.
    Run("update sysdbase set [漲幅(%)]=7 where 股票代號='2330' and 日期='20240628'");
    Run("update sysdbase set [漲幅(%)]=-7 where 股票代號='1101' and 日期='20240628'");
    Run("update sysdbase set [漲幅(%)]=-6 where 股票代號='2454' and 日期='20240628'");
    // S00108 (a rise of 5 % or more) names 2330 as its stock; S00113 (a fall of 5 % or more) every stock.
    // Events have no category name: they are named by their id.
    EXPECT_EQ(Answer("/S00108/20240628"), Codes{"2330"});
    const Codes fell = ListedWhere("d.[漲幅(%)]<=-5");
    EXPECT_NE(std::find(fell.begin(), fell.end(), "1101"), fell.end());
    EXPECT_NE(std::find(fell.begin(), fell.end(), "2454"), fell.end());
    EXPECT_EQ(Answer("/S00113/20240628"), fell);
    EXPECT_EQ(Answer("未列的類別/S00113/20240628"), fell);
}

TEST_F(SavedFilterRoads, ACombinedEventCannotBeScreenedOnItsOwn) {
    EXPECT_EQ(Answer("/S00112/20240628"), Codes{kCombinedEventAlone});
    EXPECT_EQ(Answer("未列的類別/S00112/20240628/第四段"), Codes{kCombinedEventAlone});
}

TEST_F(SavedFilterRoads, NothingMeetsWhereNoPeriodOrWindowExists) {
    // The daily quotes begin on 20220103: a day before them has no period to compare and no window start.
    for (const char* name :
         {"二十日新高", "二十日新低", "收盤價連兩日上漲", "五日均線在二十日之上", "五日均線下彎", "百元以上收盤價"})
        EXPECT_EQ(Answer(std::string("技術面篩選/") + name + "/20211230"), Codes{}) << name;
    // A combination of them: the negation of "no new high" is every listed stock.
    Run("insert into sysclece (條件編號, 條件名稱, 權限, 使用者名稱, 條件自訂是否顯示) values ('S09010', '非新高', "
        "'\\系統的', '\\系統的', '1')");
    Run("insert into sysdisher (條件編號, 哪一面, 參數一, 所屬樣本表) values ('S09010', '0', '', '')");
    Run("insert into sysa037 (條件編號, 內容流水號, 內容編號, 內容哪一面, 組合規則) values ('S09010', 1, "
        "'NOT S00161', '3', '1')");
    Codes listed;
    for (const auto& row : Rows("select 股票代號 from " + catalogue::Views().View_A058 +
                                " where 股票代號 in (select 股票代號 from sysb001) order by 股票代號"))
        listed.push_back(row.at(0));
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(Answer("組合篩選/非新高/20211230"), listed);
}

TEST_F(SavedFilterRoads, AFailedScreeningOfAFoundConditionHasItsOwnAnswer) {
    Run("drop table sysdbase");
    const std::string failed = "Error_進階篩選執行失敗！:8";
    EXPECT_EQ(Answer("技術面篩選/收盤價百元以上/20240628"), Codes{failed});
    EXPECT_EQ(Answer("技術面篩選/二十日新高/20240628"), Codes{failed});
    // A lookup that fails keeps the text of a condition that cannot be found.
    Run("drop table sysclece");
    EXPECT_EQ(Answer("技術面篩選/收盤價百元以上/20240628"), Codes{"Error_找不到指定的進階篩選！:5"});
}

}  // namespace
}  // namespace qv::screening
