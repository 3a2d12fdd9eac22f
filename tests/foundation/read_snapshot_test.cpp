// The runner's read snapshot across the message loop: a yield with nothing to deliver leaves the snapshot
// as it is, while one that delivers something (a queued action, the yield hook) ends its read transaction
// first, so what it runs, and the queries after it, read the rows another process committed meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "embedded_database.h"
#include "foundation/query_runner.h"
#include "platform/ui/message_loop.h"
#include "support/other_process.h"

namespace qv::foundation {
namespace {

constexpr const char* kCount = "select count(*) from 行情";

class RunnerSnapshotTest : public ::testing::Test {
protected:
    RunnerSnapshotTest() { db_.Run("create table 行情 (編號 int) insert into 行情 values (1)"); }

    // Another program adds a row; false when it could not.
    bool AddedElsewhere(int number) {
        return qv::testing::RunSqlInOtherProcess(db_.Home() / "database" / "northwind.db",
                                                 "INSERT INTO 行情 VALUES (" + std::to_string(number) + ")");
    }

    testing::EmbeddedDatabase db_;
};

TEST_F(RunnerSnapshotTest, YieldsWithNothingToDeliverKeepTheRowsOfTheFirstQuery) {
    const ReadSnapshot snapshot;
    EXPECT_EQ(GFunStr_QueryFirstValue(kCount, ""), "1");
    ASSERT_TRUE(AddedElsewhere(2));
    for (int run = 0; run < 3; ++run) EXPECT_EQ(GFunStr_QueryFirstValue(kCount, ""), "1");
}

TEST_F(RunnerSnapshotTest, WhatAYieldDeliversAndTheQueriesAfterItReadTheRowsAsTheyAre) {
    // Each way a yield runs code of the caller's: the count it read is kept in `seen`.
    const std::function<void(std::string&)> deliveries[] = {
        [](std::string& seen) { ui::PostAction([&seen] { seen = GFunStr_QueryFirstValue(kCount, ""); }); },
        [](std::string& seen) {
            ui::SetYieldHook([&seen] {
                ui::SetYieldHook({});
                seen = GFunStr_QueryFirstValue(kCount, "");
            });
        },
    };
    int rows = 1;
    for (const auto& deliver : deliveries) {
        const ReadSnapshot snapshot;
        EXPECT_EQ(GFunStr_QueryFirstValue(kCount, ""), std::to_string(rows));
        ASSERT_TRUE(AddedElsewhere(++rows));
        std::string seen;
        deliver(seen);
        // This query still reads in the snapshot; the yield after it delivers.
        EXPECT_EQ(GFunStr_QueryFirstValue(kCount, ""), std::to_string(rows - 1));
        EXPECT_EQ(seen, std::to_string(rows));
        EXPECT_EQ(GFunStr_QueryFirstValue(kCount, ""), std::to_string(rows));
    }
}

}  // namespace
}  // namespace qv::foundation
