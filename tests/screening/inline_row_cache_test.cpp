// The result cache of inline-condition rows on the sample database.
#include <gtest/gtest.h>

#include "catalogue/sample_members.h"
#include "conditions_database.h"
#include "screening/face_builders.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "screening/screening_options.h"
#include "screening/screening_service.h"

namespace qv::screening {
namespace {

// Screens one stored condition through the service with a stub builder that answers '2330' and
// counts its calls, so the counter tells a screened row from one answered by the cache. Each test
// sets the cache option first, then passes a starting list and compares the result, the counter
// and the rows in syssieve. The builders, options and starting list are shared state outside the
// fixture.
class InlineRowCache : public conditions::testing::ConditionsDatabase {
protected:
    InlineRowCache() {
        FaceBuilders builders;
        builders.variable_items = [this](const VariableItemsCall&) {
            ++screenings_;
            return std::string("'2330'");
        };
        SetFaceBuilders(builders);
    }
    // The stub captures this fixture, so it must be unregistered before the object is gone.
    ~InlineRowCache() override { SetFaceBuilders({}); }
    std::string ScreenS00110(const std::string& start) {
        ScreeningRequest request;
        request.Str_條件編號 = "S00110";
        request.Str_哪一面 = "T";
        request.Str_Date = "20240628";
        Screening().ScreenCodeList = start;
        return FunStr_篩選股票(request);
    }
    int screenings_ = 0;
};

TEST_F(InlineRowCache, WithTheCacheOffEveryRowIsScreened) {
    EXPECT_EQ(ScreenS00110("'1101','2330'"), "'2330'");
    // The condition has two inline rows, hence two builder calls.
    EXPECT_EQ(screenings_, 2);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM syssieve"), "0");
}

TEST_F(InlineRowCache, ARowScreenedOnceFromAStartingListIsTakenFromTheCache) {
    ScreeningOptions().UseCache = 1;
    catalogue::SampleMembers().GroupSampleSource = "'1101','2330','2454'";
    EXPECT_EQ(ScreenS00110("'1101','2330'"), "'2330'");
    EXPECT_EQ(screenings_, 2);
    const auto rows = Rows("SELECT 日期, 設定結果, 樣本, LEN(建立日期) FROM syssieve ORDER BY 樣本");
    ASSERT_EQ(rows.size(), 2u);  // the second row started from the first row's list
    EXPECT_EQ(rows[0], (std::vector<std::string>{"20240628", "'2330'", "1101,2330", "14"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"20240628", "'2330'", "2330", "14"}));
    EXPECT_EQ(ScreenS00110("'1101','2330'"), "'2330'");
    EXPECT_EQ(screenings_, 2);
    // The whole group sample is stored and found as the empty sample.
    EXPECT_EQ(ScreenS00110("'1101','2330','2454'"), "'2330'");
    // Only the first row is new here: its result '2330' is the second row's starting list, which
    // is already cached.
    EXPECT_EQ(screenings_, 3);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM syssieve WHERE CAST(樣本 AS nvarchar(100)) = ''"), "1");
}

TEST_F(InlineRowCache, ACacheThatCannotBeReadIsAFailure) {
    ScreeningOptions().UseCache = 1;
    Run("DROP TABLE syssieve");
    EXPECT_THROW(ScreenS00110("'1101','2330'"), ScreeningFailure);
    // The failure comes before the builder runs, so an unreadable cache does not fall back to
    // screening.
    EXPECT_EQ(screenings_, 0);
}

}  // namespace
}  // namespace qv::screening
