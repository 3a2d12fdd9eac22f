// Events counted by name: a name is found in whatever letter case it is asked in.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sqlite/name_clock.h"

namespace qv::sqlite {
namespace {

// The latest event of one of `names` on `clock`.
std::uint64_t LastOf(const NameClock& clock, const std::vector<std::string>& names) {
    return clock.Last(names);
}

TEST(NameClock, FindsNamesAskedInAnyLetterCaseAndOnlyThose) {
    NameClock clock;
    EXPECT_EQ(LastOf(clock, {"sysgroup"}), 0u);
    clock.Note("sysgroup");
    const std::uint64_t group = clock.Now();
    clock.Note("目錄a");
    const std::uint64_t catalogue = clock.Now();
    const struct {
        std::vector<std::string> names;
        std::uint64_t last;
    } cases[] = {
        {{"sysgroup"}, group},
        {{"SysGroup"}, group},
        {{"SYSGROUP", "other"}, group},
        {{"目錄A"}, catalogue},
        {{"SysGroup", "目錄a"}, catalogue},
        {{"sysgroups"}, 0},
        {{"sysgrou"}, 0},
        {{}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(clock.Last(c.names), c.last) << c.names.size();
    // An event of any name counts for every name, noted or not.
    clock.NoteAny();
    EXPECT_EQ(LastOf(clock, {"sysgrou"}), clock.Now());
    EXPECT_EQ(LastOf(clock, {"SYSGROUP"}), clock.Now());
}

// Thousands of names, many sharing the quick look's bit: each is found with its own event, every name never
// noted with none, until the names are too many and go as one event of any name.
TEST(NameClock, EachOfThousandsOfNamesKeepsItsOwnEventUntilTheyAreTooMany) {
    NameClock clock;
    const auto name = [](int i) { return "Scratch_" + std::to_string(i); };
    std::vector<std::uint64_t> noted;
    for (int i = 0; i < 4000; ++i) {
        clock.Note(name(i) + "a");
        noted.push_back(clock.Now());
    }
    for (int i = 0; i < 4000; ++i) {
        ASSERT_EQ(LastOf(clock, {name(i) + "A"}), noted[static_cast<std::size_t>(i)]) << name(i);
        ASSERT_EQ(LastOf(clock, {name(i) + "b"}), 0u) << name(i);
    }
    for (int i = 4000; i < 4200; ++i) clock.Note(name(i) + "a");
    const std::uint64_t forgotten = LastOf(clock, {name(0) + "a"});
    EXPECT_GT(forgotten, noted.back()) << "the names noted before are forgotten as one event of any name";
    EXPECT_EQ(LastOf(clock, {"never"}), forgotten);
    EXPECT_EQ(LastOf(clock, {name(4199) + "A"}), clock.Now());
}

}  // namespace
}  // namespace qv::sqlite
