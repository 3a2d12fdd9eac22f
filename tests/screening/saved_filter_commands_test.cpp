// The saved-filter commands on the sample database: the answer's SELECT, the lookups that find nothing,
// bad input, and screenings that fail answering their error text.
#include <gtest/gtest.h>

#include "catalogue/well_known_views.h"
#include "conditions_database.h"
#include "screening/face_builders.h"
#include "screening/saved_filter_commands.h"
#include "screening/screening_lists.h"

namespace qv::screening {
namespace {

class SavedFilterCommands : public conditions::testing::ConditionsDatabase {
protected:
    ~SavedFilterCommands() override { SetFaceBuilders({}); }
    std::string Select(const std::string& codes, bool names = false) {
        return std::string("select 股票代號 ") + (names ? ",股票名稱 " : "") + " FROM " + catalogue::Views().View_A058 +
               " where 股票代號 in (" + codes + ") order by 股票代號";
    }
    std::string TableCount() { return Value("SELECT COUNT(*) FROM sysobjects WHERE xtype = 'U'"); }
};

TEST_F(SavedFilterCommands, TheAnswerListsTheStocksWithTheirNamesWhenAsked) {
    EXPECT_EQ(FunStr_SavedFilterResultSql("'2330'", false), "select 股票代號  FROM " + catalogue::Views().View_A058 +
                                                                " where 股票代號 in ('2330') order by 股票代號");
    EXPECT_EQ(FunStr_SavedFilterResultSql("''", true), Select("''", true));
    EXPECT_EQ(Rows(FunStr_SavedFilterResultSql("'2330','1101'", true)).size(), 2u);
}

TEST_F(SavedFilterCommands, CommandsThatNameNoConditionAnswerNotFoundAndWriteNothing) {
    const std::string tables = TableCount();
    const char* commands[] = {
        "基本面篩選",                                     // one part: no name
        "基本面篩選/沒有這個條件/20240628",               // unknown name
        "技術面篩選/累計營收逾十億/20240628",             // a name of another face
        "不存在的類別/S09999/20240628",                   // unknown category: the id is looked up
        "基本面篩選/累計營收逾十億' or '1'='1/20240628",  // a quote in the name stays in the name
        "基本面篩選/累計營收]逾十億/20240628",
    };
    for (const char* command : commands)
        EXPECT_EQ(FunStr_SavedFilterCommand(command, false), "Error_找不到指定的進階篩選！:4") << command;
    EXPECT_EQ(TableCount(), tables);
}

TEST_F(SavedFilterCommands, ADateThatIsNotADateSelectsNothing) {
    for (const char* command :
         {"基本面篩選/累計營收逾十億/2024-06-28", "基本面篩選/累計營收逾十億/20240628'", "基本面篩選/累計營收逾十億"})
        EXPECT_EQ(FunStr_SavedFilterCommand(command, false), Select("''")) << command;
}

TEST_F(SavedFilterCommands, AnUnknownCategoryFindsTheConditionByIdAndIgnoresAFourthPart) {
    // The combined event S00112 is found by its id, and answers that it cannot be screened on its own.
    EXPECT_EQ(FunStr_SavedFilterCommand("未列的類別/S00112/20240628/第四段", true), kCombinedEventAlone);
}

TEST_F(SavedFilterCommands, AScreeningThatFailsAnswersItsErrorText) {
    EXPECT_EQ(FunStr_SavedFilterCommand("概念排名篩選/概念排名選股/20240628", false), "Error_此類篩選條件無法執行！:6");
    FaceBuilders builders;
    builders.field_condition_sql = [](const ScreeningRequest&, const FieldConditionRow&) {
        return std::string("select 股票代號 from no_such_table");
    };
    SetFaceBuilders(builders);
    EXPECT_EQ(FunStr_SavedFilterCommand("基本面篩選/累計營收逾十億/20240628", false), "Error_進階篩選執行失敗！:8");
    // In a combination too, whatever the member's join or complement.
    EXPECT_EQ(FunStr_SavedFilterCommand("組合篩選/營收且非量增/20240628", false), "Error_進階篩選執行失敗！:8");
    EXPECT_EQ(FunStr_SavedFilterCommand("組合篩選/非營收或外資/20240628", false), "Error_進階篩選執行失敗！:8");
}

TEST_F(SavedFilterCommands, ItemsThatGiveNoFilterSelectNothing) {
    FaceBuilders builders;
    builders.variable_items = [](const VariableItemsCall&) -> std::string { throw std::logic_error("screened"); };
    SetFaceBuilders(builders);
    for (const char* command : {"", "Z^;^QvMenuId@=@M002", "0^;^QvMenuId@=@M002", "T^;^x"})
        EXPECT_EQ(FunStr_SavedFilterSQLForDate(command, "20240628", false, ""), Select("''")) << command;
    EXPECT_EQ(FunStr_SavedFilterSQLForDate("1^;^QvMenuId@=@M002", "28/06/2024", false, ""), Select("''"));
}

}  // namespace
}  // namespace qv::screening
