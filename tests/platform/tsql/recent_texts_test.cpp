// The values kept for the texts used last: found by the whole text, the least recently used text leaving
// when the texts kept are as many as they may be.
#include "platform/tsql/recent_texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace qv::tsql {
namespace {

std::size_t HashOf(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

// The value kept for `text`, or -1 when none is.
int Kept(RecentTexts<int>& texts, std::string_view text) {
    const int* value = texts.Find(text, HashOf(text));
    return value ? *value : -1;
}

void Keep(RecentTexts<int>& texts, std::string_view text, int value) {
    texts.Keep(text, HashOf(text), value);
}

TEST(RecentTexts, TheTextUsedLeastRecentlyLeavesWhenAnotherComes) {
    RecentTexts<int> texts(2);
    Keep(texts, "SELECT 1", 1);
    Keep(texts, "SELECT 2", 2);
    EXPECT_EQ(Kept(texts, "SELECT 1"), 1);  // now used after SELECT 2
    Keep(texts, "SELECT 3", 3);
    EXPECT_EQ(Kept(texts, "SELECT 2"), -1);
    EXPECT_EQ(Kept(texts, "SELECT 1"), 1);
    EXPECT_EQ(Kept(texts, "SELECT 3"), 3);
    EXPECT_EQ(texts.Size(), 2u);
}

TEST(RecentTexts, ATextKeptAgainTakesItsNewValueWithoutTakingMoreRoom) {
    RecentTexts<int> texts(2);
    Keep(texts, "SELECT 1", 1);
    Keep(texts, "SELECT 2", 2);
    Keep(texts, "SELECT 1", 10);
    EXPECT_EQ(texts.Size(), 2u);
    Keep(texts, "SELECT 3", 3);  // SELECT 2 was used least recently
    EXPECT_EQ(Kept(texts, "SELECT 1"), 10);
    EXPECT_EQ(Kept(texts, "SELECT 2"), -1);
}

TEST(RecentTexts, OnlyTheWholeSameTextFindsItsValue) {
    RecentTexts<int> texts(4);
    Keep(texts, "SELECT 1", 1);
    // Another text under the same hash is not the kept one.
    EXPECT_EQ(texts.Find("SELECT 2", HashOf("SELECT 1")), nullptr);
    EXPECT_EQ(Kept(texts, "SELECT 1 "), -1);
    texts.Clear();
    EXPECT_EQ(Kept(texts, "SELECT 1"), -1);
    EXPECT_EQ(texts.Size(), 0u);
}

TEST(RecentTexts, ManyTextsPassingKeepNoMoreThanItsRoom) {
    RecentTexts<int> texts(3);
    for (int day = 1; day <= 500; ++day) {
        Keep(texts, "SELECT " + std::to_string(day), day);
        Keep(texts, "SELECT setting", 0);  // used between every two others: never the least recent
    }
    EXPECT_EQ(texts.Size(), 3u);
    EXPECT_EQ(Kept(texts, "SELECT setting"), 0);
    EXPECT_EQ(Kept(texts, "SELECT 500"), 500);
    EXPECT_EQ(Kept(texts, "SELECT 499"), 499);
    EXPECT_EQ(Kept(texts, "SELECT 498"), -1);
}

}  // namespace
}  // namespace qv::tsql
