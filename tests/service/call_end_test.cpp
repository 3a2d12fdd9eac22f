// The special record at a call's end: the reason "可能有錯誤訊息" is given when the SQL does not hold "From"
// as InStr's Text compare finds it (any case, full width as well as ASCII, among characters of any kind).
#include <gtest/gtest.h>

#include <string>

#include "foundation/logs.h"
#include "foundation/request_context.h"
#include "service/call_end.h"
#include "support/temp_home.h"

namespace qv::service::testing {
namespace {

struct FromCase {
    const char* name;
    const char* sql;
    bool holds_from;
    friend void PrintTo(const FromCase& c, std::ostream* os) { *os << c.name; }
};

class SpecialRecordFrom : public ::testing::TestWithParam<FromCase> {
protected:
    SpecialRecordFrom() {
        foundation::Context().LogDir = home_.path().string();
        foundation::Logs().UnusualLog.clear();
    }
    ~SpecialRecordFrom() override { foundation::Logs().UnusualLog.clear(); }

    qv::testing::TempHome home_;
};

TEST_P(SpecialRecordFrom, GivesItsReasonOnlyWhenTheSqlHoldsNoFrom) {
    const FromCase& c = GetParam();
    SpecialRecordFacts facts;
    facts.sql = c.sql;
    CallEnd::LogSpecialRecord(facts);
    const std::string& unusual = foundation::Logs().UnusualLog;
    if (c.holds_from) {
        EXPECT_EQ(unusual, "");
    } else {
        EXPECT_NE(unusual.find("特殊記錄：\r\n　　記錄原因：可能有錯誤訊息\r\n"), std::string::npos) << unusual;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SpecialRecordFrom,
    ::testing::Values(FromCase{"AsciiCapital", "select a From t", true},
                      FromCase{"AsciiLower", "select a from t", true}, FromCase{"AsciiUpper", "SELECT A FROM T", true},
                      FromCase{"WideTextLower", "select 股票代號 from 日收盤表 where 名稱 = '台泥'", true},
                      FromCase{"WideTextMixed", "select 股票代號 fRoM 日收盤表", true},
                      FromCase{"FullWidthLetters", "select 股票代號 ＦＲＯＭ 日收盤表", true},
                      FromCase{"FullWidthLowerAmongAscii", "select a ｆｒｏｍ t", true},
                      FromCase{"AsciiWithoutFrom", "select 1", false},
                      FromCase{"WideTextWithoutFrom", "select '版本：25.2' as 股票代號", false},
                      FromCase{"SplitByAWideCharacter", "select a fr股om t", false}, FromCase{"Empty", "", false}));

}  // namespace
}  // namespace qv::service::testing
