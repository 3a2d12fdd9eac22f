#include <gtest/gtest.h>

#include <set>

#include "embedded_database.h"
#include "foundation/condition_ids.h"
#include "qvlink/errors.h"
#include "support/manual_clock.h"

namespace qv::foundation {
namespace {

TEST(ConditionIdsInDatabase, DrawsAgainUntilTheNumberIsFree) {
    testing::EmbeddedDatabase db;
    qv::testing::ScopedClock clock({2024, 12, 31, 23, 59, 59, 0});
    db.Run("create table 條件主表 (條件編號 nvarchar(6))");
    // At a fixed moment the random number only picks one of 30 numbers; all but one are taken.
    for (int r = 0; r < 29; ++r) db.Run("insert into 條件主表 values ('" + ConditionIdFor(clock->Now(), r) + "')");
    EXPECT_EQ(GFunStr_NewConditionId("條件主表"), ConditionIdFor(clock->Now(), 29));
}

TEST(ConditionIdsInDatabase, FailedLookupRaises) {
    testing::EmbeddedDatabase db;
    EXPECT_THROW(GFunStr_NewConditionId("不存在的表"), vb::Error);
}

}  // namespace
}  // namespace qv::foundation
