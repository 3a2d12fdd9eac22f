// The reading order of places: a stack of rows (a table of rows too) reads row by row, left to right;
// columns whose rows do not line up read down each column before the next; a band across the columns
// ends them.
#include <gtest/gtest.h>

#include <vector>

#include "desktop/reading_order.h"

namespace qv::desktop {
namespace {

TEST(ReadingOrder, ReadsRowsLeftToRightAndColumnsTopToBottom) {
    const struct {
        const char* layout;
        std::vector<QRect> places;
        std::vector<std::size_t> order;
    } cases[] = {
        {"a table of rows, a label a little lower in its row",
         {{0, 0, 100, 20}, {110, 3, 40, 16}, {160, 0, 60, 20}, {0, 30, 100, 20}, {160, 30, 60, 20}},
         {0, 1, 2, 3, 4}},
        {"two columns whose rows do not line up",
         {{300, 15, 100, 30}, {0, 0, 100, 20}, {0, 30, 100, 20}, {300, 50, 100, 20}, {0, 60, 100, 20}},
         {1, 2, 4, 0, 3}},
        {"rows beside a tall list, then a frame across both",
         {{0, 0, 100, 20}, {200, 0, 80, 100}, {0, 30, 50, 20}, {60, 30, 40, 20}, {0, 110, 280, 40}},
         {0, 2, 3, 1, 4}},
        {"places that no line divides", {{0, 0, 100, 50}, {80, 40, 100, 50}, {160, 80, 60, 20}}, {0, 1, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadingOrder(c.places), c.order) << c.layout;
}

}  // namespace
}  // namespace qv::desktop
