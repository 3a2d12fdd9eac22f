#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundation/cipher.h"
#include "foundation/embedded_database.h"
#include "foundation/settings_stores.h"
#include "platform/settings/vb_settings.h"
#include "qvlink/errors.h"
#include "service/client_options.h"

namespace qv::service {
namespace {

class ClientOptionsTest : public ::testing::Test {
protected:
    ClientOptionsTest() {
        db_.Run(
            "create table sysdata (appname nvarchar(50), sectionname nvarchar(50), keyname nvarchar(50), "
            "setting nvarchar(255))");
    }
    static void Store(const std::string& key, const std::string& value) {
        settings::SaveSetting("Drevona", "ClientOptions", key, value);
    }
    foundation::testing::EmbeddedDatabase db_;
};

TEST_F(ClientOptionsTest, EmptyStoreGivesEveryDefault) {
    Sub_ReadClientOptions();
    const auto& o = ClientOptions();
    EXPECT_EQ(o.StockNameLanguage, "繁體中文");
    EXPECT_EQ(o.AdvancedFilterPeriodRule, "最新一期");
    EXPECT_EQ(o.UseCache, 0);
    EXPECT_EQ(o.IndexAutoRecalcDailyIndex + o.IndexAutoRecalcMonthlyRevenue + o.IndexAutoRecalcQuarterlyReport +
                  o.IndexAutoRecalcDailyChips,
              0);
    EXPECT_EQ(o.DateWithSlashes, 1);
    EXPECT_EQ(o.DefaultBacktestDays, 60);
    EXPECT_EQ(o.MultiPeriodDecimals, 2);
    EXPECT_EQ(o.SaveDecisionRecords, 1);
    EXPECT_EQ(o.ExcelExportMode, "2");
    EXPECT_EQ(o.AdvancedQueryAscending, 1);
    EXPECT_EQ(o.CustomReportDatesAscending + o.SingleCompareDatesAscending, 0);
    EXPECT_EQ(o.MarketAnalysisSide + o.EvaluationId + o.EvaluationSide, "");
    EXPECT_EQ(o.DelayedDailyClose + o.DelayedIndicators, 0);
    EXPECT_EQ(o.OtherOptions.size(), 87u);
    // A sample of the others, one per type.
    EXPECT_EQ(o.Other("主力大單買賣定義"), vb::Variant(std::int16_t{15}));
    EXPECT_EQ(o.Other("主表格固定列文字顏色"), vb::Variant(std::int32_t{-2147483630}));
    EXPECT_EQ(o.Other("雙行底色"), vb::Variant(std::int32_t{0xEFEFEF}));
    EXPECT_EQ(o.Other("左右移線的位置"), vb::Variant(4000.0f));
    EXPECT_EQ(o.Other("FontBold_主表格內容"), vb::Variant(false));
    EXPECT_EQ(o.Other("概念強弱分析取樣數"), vb::Variant(std::string("TOP 5 Percent")));
    EXPECT_EQ(o.Other("通用類別方式"), vb::Variant(std::string("G/通用格式")));
    EXPECT_EQ(o.Other("條件顯示排序準則"), vb::Variant(std::string("")));
    // Server-wide rows.
    EXPECT_EQ(o.ServerTimeSetting, "15");
    EXPECT_EQ(o.QuoteDo, 1);
    EXPECT_EQ(o.QuoteTime, "20");
}

TEST_F(ClientOptionsTest, StoredKeysMatchWhateverTheirLetterCase) {
    Store("fontbold_主表格內容", "True");
    Store("COMBO股票名稱顯示語系", "英文");
    settings::SaveSetting("Drevona", "OtherSection", "使用快取功能", "1");
    Sub_ReadClientOptions();
    const auto& o = ClientOptions();
    EXPECT_EQ(o.Other("FontBold_主表格內容"), vb::Variant(true));
    EXPECT_EQ(o.StockNameLanguage, "英文");
    EXPECT_EQ(o.UseCache, 0) << "another section's key";
}

TEST_F(ClientOptionsTest, StoredTextsConvertToTheirTypes) {
    Store("Combo股票名稱顯示語系", "英文");
    Store("預設多期數值小數位數", "2.5");  // half to even
    Store("歷史報酬分析精靈預設計算天數", "3.5");
    Store("個股評鑑編號", "");
    Store("轉存至Excel方式", "");
    Store("通用類別方式", "");
    Store("FontItalic_主表格內容", "True");
    Store("是否轉置_flexDemo", "-1");
    Store("FontSize_主表格內容", "10.5");
    Store("單行底色", "255");
    foundation::GSub_SaveSysData("DrevonaServer", "TYPE", "TIME", "30");
    foundation::GSub_SaveSysData("QvQuote", "TYPE", "Do", "0");
    Sub_ReadClientOptions();
    const auto& o = ClientOptions();
    EXPECT_EQ(o.StockNameLanguage, "英文");
    EXPECT_EQ(o.MultiPeriodDecimals, 2);
    EXPECT_EQ(o.DefaultBacktestDays, 4);
    EXPECT_EQ(o.EvaluationId, "");
    EXPECT_EQ(o.ExcelExportMode, "") << "an empty stored text stays empty";
    EXPECT_EQ(o.Other("通用類別方式"), vb::Variant(std::string("G/通用格式")));
    EXPECT_EQ(o.Other("FontItalic_主表格內容"), vb::Variant(true));
    EXPECT_EQ(o.Other("是否轉置_flexDemo"), vb::Variant(true));
    EXPECT_EQ(o.Other("FontSize_主表格內容"), vb::Variant(10.5f));
    EXPECT_EQ(o.Other("單行底色"), vb::Variant(std::int32_t{255}));
    EXPECT_EQ(o.ServerTimeSetting, "30");
    EXPECT_EQ(o.QuoteDo, 0);
}

TEST_F(ClientOptionsTest, IntegerOptionsAreTheirTextsAsCIntConvertsThem) {
    const std::pair<const char*, std::int16_t> cases[] = {{"0", 0},         {"7", 7},   {"0007", 7},  {"9999", 9999},
                                                          {"32767", 32767}, {"-3", -3}, {" 12 ", 12}, {"4.5", 4}};
    for (const auto& [text, number] : cases) {
        Store("歷史報酬分析精靈預設計算天數", text);
        Sub_ReadClientOptions();
        EXPECT_EQ(ClientOptions().DefaultBacktestDays, number) << text;
    }
}

TEST_F(ClientOptionsTest, EveryReadAnswersWhatTheStoreHoldsThen) {
    const auto read = [] {
        Sub_ReadClientOptions();
        return ClientOptions().Other("主力大單買賣定義");
    };
    EXPECT_EQ(read(), vb::Variant(std::int16_t{15}));
    Store("主力大單買賣定義", "25");
    EXPECT_EQ(read(), vb::Variant(std::int16_t{25}));
    EXPECT_EQ(read(), vb::Variant(std::int16_t{25}));
    ClientOptions().OtherOptions.clear();  // what the thread changed is read again too
    EXPECT_EQ(read(), vb::Variant(std::int16_t{25}));
    Store("主力大單買賣定義", "35");
    EXPECT_EQ(read(), vb::Variant(std::int16_t{35}));
    settings::DeleteSetting("Drevona", "ClientOptions");
    EXPECT_EQ(read(), vb::Variant(std::int16_t{15}));
}

TEST_F(ClientOptionsTest, WhatTheThreadAddsToTheOptionsIsGoneAtTheNextReadAndItsCopyKeepsIt) {
    Sub_ReadClientOptions();
    ClientOptions().OtherOptions.emplace_back("加上的選項", vb::Variant(std::int16_t{1}));
    const ClientOptionsState copy = ClientOptions();
    ASSERT_EQ(copy.OtherOptions.size(), 88u);
    Sub_ReadClientOptions();
    EXPECT_EQ(ClientOptions().OtherOptions.size(), 87u);
    EXPECT_TRUE(ClientOptions().Other("加上的選項").IsEmpty());
    EXPECT_EQ(ClientOptions().Other("主力大單買賣定義"), vb::Variant(std::int16_t{15}));
    // Changing the options read now leaves the copy as it was.
    ClientOptions().OtherOptions.clear();
    EXPECT_EQ(copy.OtherOptions.size(), 88u);
    EXPECT_EQ(copy.Other("加上的選項"), vb::Variant(std::int16_t{1}));
    EXPECT_EQ(copy.Other("主力大單買賣定義"), vb::Variant(std::int16_t{15}));
    Sub_ReadClientOptions();
    EXPECT_EQ(ClientOptions().OtherOptions.size(), 87u);
}

TEST_F(ClientOptionsTest, TextThatDoesNotConvertEndsTheReadWithError13) {
    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"使用快取功能", "abc"},
        {"儲存決策紀錄", ""},
        {"主力大量買賣排行", "x"},
        {"主表格內容標記底色", ""},
        {"FontSize_左方樹狀功能表字型", "big"},
        {"FontBold_主表格內容", "yes"},
    };
    for (const auto& c : cases) {
        settings::DeleteSetting("Drevona", "ClientOptions");
        Store(c.key, c.value);
        try {
            Sub_ReadClientOptions();
            ADD_FAILURE() << c.key << " read without error";
        } catch (const vb::Error& error) {
            EXPECT_EQ(error.number, 13) << c.key;
        }
    }
    // The options after the bad one stay unread.
    EXPECT_LT(ClientOptions().OtherOptions.size(), 87u);
    // The same bad text raises on every read, and once mended every option is read.
    EXPECT_THROW(Sub_ReadClientOptions(), vb::Error);
    Store("FontBold_主表格內容", "True");
    Sub_ReadClientOptions();
    EXPECT_EQ(ClientOptions().OtherOptions.size(), 87u);
    EXPECT_EQ(ClientOptions().Other("FontBold_主表格內容"), vb::Variant(true));
}

TEST_F(ClientOptionsTest, DelayedDataNeedsTheQuoteNewsSetting) {
    Store("日收盤顯示延遲即時資料", "1");
    Store("日常用技術指標顯示延遲即時資料", "1");
    Sub_ReadClientOptions();
    EXPECT_EQ(ClientOptions().DelayedDailyClose, 0);
    EXPECT_EQ(ClientOptions().DelayedIndicators, 0);

    foundation::GSub_SaveSysData("QvQuote", "TYPE", "News", foundation::Crypt().Fun加密("新聞", false));
    Sub_ReadClientOptions();
    EXPECT_EQ(ClientOptions().QuoteNews, "新聞");
    EXPECT_EQ(ClientOptions().DelayedDailyClose, 1);
    EXPECT_EQ(ClientOptions().DelayedIndicators, 1);

    // Without the quote-news setting the keys are not even read: a bad text there does no harm.
    foundation::GSub_SaveSysData("QvQuote", "TYPE", "News", "");
    Store("日收盤顯示延遲即時資料", "not a number");
    EXPECT_NO_THROW(Sub_ReadClientOptions());
    EXPECT_EQ(ClientOptions().DelayedDailyClose, 0);
}

TEST_F(ClientOptionsTest, ValuesOverwrittenDuringACallComeBackFromTheStore) {
    Store("市場分析計算規則哪一面", "H");
    Sub_ReadClientOptions();
    ClientOptions().MarketAnalysisSide = "changed";
    Sub_ReadClientOptions();
    EXPECT_EQ(ClientOptions().MarketAnalysisSide, "H");
}

}  // namespace
}  // namespace qv::service
