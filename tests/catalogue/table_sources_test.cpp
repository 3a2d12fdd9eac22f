// Filling a catalogue entry's source, field lists, formula lists and keys on the sample database.
#include "catalogue/table_sources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/condition_sources.h"
#include "catalogue_database.h"
#include "conditions/condition_lists.h"
#include "foundation/request_context.h"
#include "platform/ui/prompter.h"
#include "platform/vb/text.h"

namespace qv::catalogue::testing {
namespace {

class TableSources : public CatalogueDatabase {
protected:
    TableSources() {
        ui::SetPrompter(prompter_);
        ConditionSources sources;
        sources.condition_list = &conditions::FunStr_ConditionListSql;
        SetConditionSources(sources);
        LoadCatalogue();
    }
    ~TableSources() override { ui::SetPrompter(nullptr); }

    static std::size_t Index(const std::string& code) {
        const std::optional<std::size_t> index = FindTableDefIndex(code);
        EXPECT_TRUE(index) << code;
        return index.value_or(0);
    }
    static TableDefinition& Entry(const std::string& code) { return Catalogue().TableDefinitions[Index(code)]; }
    static TableDefinition& Filled(const std::string& code) {
        Sub_FillTableSource(Index(code), false);
        return Entry(code);
    }
    static std::size_t Items(const std::string& list, const std::string& separator) {
        return vb::Split(list, separator).size();
    }

    // Every line of today's general log of this test.
    static std::string GeneralLog() {
        std::string text;
        for (const auto& file : std::filesystem::recursive_directory_iterator(foundation::Context().LogDir)) {
            if (file.path().filename() != "General.log") continue;
            std::ifstream in(file.path());
            text += std::string(std::istreambuf_iterator<char>(in), {});
        }
        return text;
    }

    std::shared_ptr<ui::ScriptedPrompter> prompter_ = std::make_shared<ui::ScriptedPrompter>();
};

bool StartsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const std::string kDailySource =
    "(SELECT *"
    ",(SELECT [收盤價]*[成交量] FROM sysdbase WHERE 股票代號=M.股票代號 AND 日期=M.日期) as [成交值估算]"
    ",(SELECT [最高價]-[最低價] FROM sysdbase WHERE 股票代號=M.股票代號 AND 日期=M.日期) as [振幅價差]"
    ",(SELECT [收盤價]/[開盤價] FROM sysdbase WHERE 股票代號=M.股票代號 AND 日期=M.日期 AND [成交量]>0) as [收開比]"
    ",(SELECT [成交量]*1000 FROM sysdbase WHERE 股票代號=M.股票代號 AND 日期=M.日期) as [成交股數]"
    ",(SELECT [收盤價] FROM sysdbase WHERE 股票代號=M.股票代號 AND 日期=M.日期 AND [成交量]>0) as [有量收盤]"
    " FROM sysdbase M )";

TEST_F(TableSources, VisibleFormulasBecomeCorrelatedColumnsOfTheView) {
    const TableDefinition& daily = Filled("M002");
    EXPECT_EQ(daily.SourceSql, kDailySource);
    // The formula columns come last, and the source answers the same values as the view's own columns.
    EXPECT_TRUE(EndsWith(daily.AllFields, "成交值估算,振幅價差,收開比,成交股數,有量收盤")) << daily.AllFields;
    const auto rows = Rows("select 成交值估算, 收盤價*成交量, 振幅價差, 最高價-最低價, 成交股數, 成交量*1000 from " +
                           daily.SourceSql + " sysdbase where 股票代號='2330' and 日期='20240628'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], rows[0][1]);
    EXPECT_EQ(rows[0][2], rows[0][3]);
    EXPECT_EQ(rows[0][4], rows[0][5]);
}

TEST_F(TableSources, FormulaListsAlignWithTheDataFields) {
    const TableDefinition& daily = Filled("M002");
    const std::size_t data = Items(daily.DataFields, ",");
    EXPECT_EQ(daily.FirstDataField, "開盤價");
    EXPECT_TRUE(StartsWith(daily.DataFields, "[開盤價],[最高價]")) << daily.DataFields;
    for (const auto& [list, separator] : {std::pair{daily.FieldAttrA, ","},
                                          {daily.FieldAttrB, ","},
                                          {daily.FieldAttrC, "|"},
                                          {daily.FieldAttrD, "|"},
                                          {daily.FieldAttrE, ","},
                                          {daily.FieldAttrF, ","}})
        EXPECT_EQ(Items(list, separator), data) << list;
    const std::string ordinary(data - 5, ',');
    EXPECT_EQ(daily.FieldAttrA, ordinary + "S00401,S00451,S00452,S00453,S00454");
    EXPECT_EQ(daily.FieldAttrB, ordinary + "\\系統的,\\管理者,\\使用者,\\使用者,\\使用者");
    EXPECT_EQ(daily.FieldAttrC, std::string(data - 5, '|') +
                                    "[收盤價]*[成交量]|[最高價]-[最低價]|[收盤價]/[開盤價]|[成交量]*1000|[收盤價]");
    EXPECT_EQ(daily.FieldAttrD, std::string(data - 5, '|') + "||[成交量]>0||[成交量]>0");
    EXPECT_EQ(daily.FieldAttrE, ordinary + ",,QV1234,,");
    EXPECT_EQ(daily.FieldAttrF, ordinary + "\\,\\,\\PC01\\,\\,\\");
    // Types: text 202, float 5, int 3; one ZeroForMissing flag per column.
    const auto fields = vb::Split(daily.AllFields, ",");
    const auto types = vb::Split(daily.AllFieldTypes, ",");
    ASSERT_EQ(fields.size(), types.size());
    EXPECT_EQ(Items(daily.ZeroForMissingList, ","), fields.size());
    EXPECT_TRUE(StartsWith(daily.ZeroForMissingList, "False,")) << daily.ZeroForMissingList;
    EXPECT_EQ(types[0], "202");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == "收盤價") {
            EXPECT_EQ(types[i], "5");
        }
        if (fields[i] == "成交量") {
            EXPECT_EQ(types[i], "3");
        }
    }
}

TEST_F(TableSources, BrokenReferencesDeleteOnlyTheUsersOwnFormulas) {
    Filled("M002");
    // PC01's formula whose text names a missing field is deleted with a message; the one whose condition
    // names it is deleted without one. Each takes its header, its main row and every reference along.
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].prompt, "自訂欄位參考價差失效 ，已刪除！");
    EXPECT_EQ(prompter_->Messages()[0].title, "訊息");
    EXPECT_EQ(prompter_->Messages()[0].Icon(), ui::kInformation);
    for (const char* gone : {"S00457", "S00458"}) {
        const std::string n = gone;
        EXPECT_EQ(Value("select count(*) from sysforma where 公式編號='" + n + "'"), "0");
        EXPECT_EQ(Value("select count(*) from sysclece where 條件編號='" + n + "'"), "0");
        EXPECT_EQ(Value("select count(*) from sysdisher where 條件編號='" + n + "'"), "0");
        EXPECT_EQ(Value("select count(*) from sysa043 where 欄位編號 like '%[[]" + n + "]%'"), "0");
    }
    // The system's and the administrator's broken formulas stay, left out of the source, and the refusal
    // is logged; another computer's formula and its references are untouched.
    for (const char* kept : {"S00455", "S00456", "S00459"})
        EXPECT_EQ(Value("select count(*) from sysforma where 公式編號='" + std::string(kept) + "'"), "1");
    EXPECT_EQ(Value("select count(*) from sysa043 where 欄位編號 like '%[[]S00459]%'"), "2");
    EXPECT_EQ(Value("select count(*) from sysa043 where 欄位編號 = '[S00455]'"), "1");
    const std::string general = GeneralLog();
    EXPECT_NE(general.find("自訂欄位公式S00455失效，但不是使用者自己的公式，不刪除"), std::string::npos) << general;
    EXPECT_NE(general.find("自訂欄位公式S00456失效"), std::string::npos) << general;
}

TEST_F(TableSources, RenamedFieldsAreWrittenBackOnlyWhenAnOldNameRemained) {
    Filled("M002");
    // The formula's own reference was resolved to the new name for the request; nothing is written back.
    EXPECT_EQ(Value("select 公式內容 from sysforma where 公式編號='S00453'"), "[成交張數]*1000");
    // The old name in the condition alone is renamed by the recorded rename and written back.
    EXPECT_EQ(Value("select Where條件 from sysforma where 公式編號='S00454'"), "[成交量]>0");
    EXPECT_EQ(Value("select 公式內容 from sysforma where 公式編號='S00454'"), "[收盤價]");
}

TEST_F(TableSources, FieldsThatGainedALeadingFullWidthSpaceAreFollowed) {
    const TableDefinition& income = Filled("M527");
    EXPECT_EQ(income.SourceSql,
              "(SELECT *,(SELECT [　母公司業主–稅後純益(千)]/[稅後純益(千)] FROM sysgfld WHERE 股票代號=M.股票代號 AND "
              "年季=M.年季) as [母公司　占比] FROM sysgfld M )");
    EXPECT_TRUE(EndsWith(income.AllFields, "母公司　占比")) << income.AllFields;
    // Two fields of one formula both gained the space: both references follow and the formula stays.
    const TableDefinition& statements = Filled("M520");
    EXPECT_NE(statements.SourceSql.find("[　長期投資合計(千)]+[　不動產、廠房及設備(千)]"), std::string::npos)
        << statements.SourceSql;
    EXPECT_EQ(Value("select count(*) from sysforma where 公式編號 in ('S00461','S00462')"), "2");
    EXPECT_TRUE(prompter_->Messages().empty());
}

TEST_F(TableSources, IndexCompilationTablesJoinTheNamesOfTheVisibleConditions) {
    const TableDefinition& series = Filled("B021");
    EXPECT_TRUE(StartsWith(
        series.SourceSql,
        "(select [過濾條件].名稱,sysindexcomp.* from (( SELECT  TOP 100 PERCENT sysdisher.條件編號 as 代號,"))
        << series.SourceSql;
    EXPECT_NE(series.SourceSql.find("left outer join (SELECT *,(SELECT [收盤價]-[開盤價] FROM sysindexcomp WHERE "
                                    "代號=M.代號 AND 日期=M.日期) as [指數漲點] FROM sysindexcomp M ) sysindexcomp on "
                                    "[過濾條件].代號=sysindexcomp.代號)"),
              std::string::npos)
        << series.SourceSql;
    EXPECT_TRUE(StartsWith(series.AllFields, "名稱,日期,代號")) << series.AllFields;
    EXPECT_TRUE(EndsWith(series.AllFields, "指數漲點")) << series.AllFields;
    // Only the conditions of face H are listed: the fixed-member indices, not the dynamic one of face O.
    const auto names = Rows("select distinct 名稱 from " + series.SourceSql + "  sysindexcomp");
    auto listed = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), std::vector<std::string>{name}) != names.end();
    };
    EXPECT_TRUE(listed("水泥半導體指數"));
    EXPECT_TRUE(listed("半導體自動權重指數"));
    EXPECT_FALSE(listed("上櫃樣本動態指數"));
    // A table whose sample table is B021 gets the wrapper around its plain view.
    const TableDefinition& industry = Filled("M144");
    EXPECT_NE(industry.SourceSql.find("left outer join  sysmndbsic on [過濾條件].代號=sysmndbsic.代號)"),
              std::string::npos)
        << industry.SourceSql;
}

TEST_F(TableSources, EntriesWithoutListsKeepTheMarkerButLoseTheSourceMarker) {
    for (const char* code : {"A058", "MA01", "MC00"}) {
        const TableDefinition& e = Filled(code);
        EXPECT_EQ(e.SourceSql, "") << code;
        EXPECT_EQ(e.AllFields, kNotComputed) << code;
        EXPECT_EQ(e.DataFields, kNotComputed) << code;
        EXPECT_EQ(e.FieldAttrA, "") << code;
    }
}

TEST_F(TableSources, HiddenAndHyperlinkColumnsAreLeftOutAndOnePerPeriodDecidesTheFormulas) {
    TableDefinition& monthly = Entry("M009");
    monthly.HiddenFields = "去年單月營收(千)|累計營收(千),年月";
    monthly.HyperlinkFields = "x|去年累計營收(千)";
    monthly.OnePerPeriod = false;
    const TableDefinition& filled = Filled("M009");
    EXPECT_EQ(filled.SourceSql, "");
    // "a|x,b" hides a and b, not x; the period column is no data field.
    EXPECT_EQ(filled.AllFields, "股票代號,單月營收(千),累計營收(千)");
    EXPECT_EQ(filled.DataFields, "[單月營收(千)],[累計營收(千)]");
    EXPECT_EQ(filled.FirstDataField, "單月營收(千)");
    // Without formulas each formula list holds one empty item per data field.
    EXPECT_EQ(filled.FieldAttrA, ",");
    EXPECT_EQ(filled.FieldAttrC, "|");
}

TEST_F(TableSources, AFilledEntryIsNotFilledAgainUnlessReloaded) {
    Filled("M002");
    Run("DELETE FROM sysforma WHERE 公式編號='S00451'");
    EXPECT_EQ(Filled("M002").SourceSql, kDailySource);
    Sub_FillTableSource(Index("M002"), true);
    EXPECT_EQ(Entry("M002").SourceSql.find("振幅價差"), std::string::npos);
}

TEST_F(TableSources, AMissingViewLeavesTheListsUnfilledAndDeletesNothing) {
    Entry("M002").ViewName = "沒有的表";
    const TableDefinition& daily = Filled("M002");
    EXPECT_EQ(daily.SourceSql, "");
    EXPECT_EQ(daily.AllFields, kNotComputed);
    EXPECT_EQ(daily.DataFields, kNotComputed);
    EXPECT_EQ(Value("select count(*) from sysforma where 公式編號 in ('S00457','S00458')"), "2");
    EXPECT_TRUE(prompter_->Messages().empty());
    // Its source is no longer the marker: the same request does not try again.
    EXPECT_EQ(FunStr_TableDefDataFields("M002"), kNotComputed);
}

TEST_F(TableSources, DataFieldsOfAKeyFillTheEntryFirst) {
    EXPECT_TRUE(StartsWith(FunStr_TableDefDataFields("m009"), "[單月營收(千)],")) << FunStr_TableDefDataFields("m009");
    EXPECT_NE(Entry("M009").SourceSql, kNotComputed);
    EXPECT_EQ(FunStr_TableDefDataFields("沒有這個表"), "");
}

TEST_F(TableSources, KeyColumnsComeFromTheKeyProcedureWhileTheMarkerStands) {
    TableDefinition& daily = Entry("M002");
    daily.KeyFields = "<null>";
    Sub_FillKeyFields(Index("M002"), "Northwind");
    EXPECT_EQ(Entry("M002").KeyFields, "股票代號,日期");
    // An empty list is never looked up; a view in brackets is passed without them.
    TableDefinition& monthly = Entry("M009");
    monthly.KeyFields = "";
    Sub_FillKeyFields(Index("M009"), "Northwind");
    EXPECT_EQ(Entry("M009").KeyFields, "");
    EXPECT_EQ(FunStr_PrimaryKeyColumns("[sysmian]", "Northwind"), "股票代號,年月");
    EXPECT_EQ(FunStr_PrimaryKeyColumns("sysa043", "Northwind"), "");
    EXPECT_EQ(FunStr_PrimaryKeyColumns("沒有的表", "Northwind"), "");
    EXPECT_EQ(FunStr_PrimaryKeyColumns("sysmian", "D06"), "");
}

TEST(TableSourceColumns, KeyAndPeriodColumnsFollowTheCodeKindAndPeriod) {
    TableDefinition stock;
    stock.CodeKind = "S";
    TableDefinition other;
    other.CodeKind = "s";
    EXPECT_EQ(FunStr_CodeColumnOf(stock), "股票代號");
    EXPECT_EQ(FunStr_NameColumnOf(stock), "股票名稱");
    EXPECT_EQ(FunStr_CodeColumnOf(other), "代號");
    EXPECT_EQ(FunStr_NameColumnOf(other), "名稱");
    for (const auto& [period, column] : std::vector<std::pair<std::string, std::string>>{
             {"D", "日期"}, {"M", "年月"}, {"Q", "年季"}, {"Y", "年度"}, {"Z", ""}, {"d", ""}, {"", ""}})
        EXPECT_EQ(FunStr_PeriodColumn(period), column) << period;
}

}  // namespace
}  // namespace qv::catalogue::testing
