#include "conditions/table_combos.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "catalogue/catalogue_state.h"
#include "conditions_database.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_loop.h"

namespace qv::conditions::testing {
namespace {

using TableCombos = ConditionsDatabase;

std::vector<std::string> Items(const ui::ComboBox& box) {
    std::vector<std::string> items;
    for (int i = 0; i < box.ListCount(); ++i) items.push_back(box.List(i));
    return items;
}

// The codes of the B-tables the catalogue holds, in catalogue order, that pass `take`.
template <typename Take>
std::vector<std::string> CatalogueBCodes(Take take) {
    std::vector<std::string> codes;
    for (const auto& entry : catalogue::Catalogue().TableDefinitions)
        if (entry.QvMenuId.rfind('B', 0) == 0 && take(entry)) codes.push_back(entry.QvMenuId);
    return codes;
}

TEST_F(TableCombos, KindBListsTheTablesWithADailyCloseAndSelectsB001) {
    ui::ComboBox names(nullptr, "names"), views(nullptr, "views"), codes(nullptr, "codes");
    names.AddItem("old");
    EXPECT_TRUE(GFun_FillTableCombos(names, &views, &codes, "B", ""));
    const auto expected = CatalogueBCodes([](const catalogue::TableDefinition& entry) {
        return entry.QvMenuId == "B001" || !entry.DailyCloseQvMenuId.empty();
    });
    EXPECT_EQ(Items(codes), expected);
    EXPECT_GE(expected.size(), 2u);  // B001 and at least one index table
    ASSERT_EQ(names.ListCount(), codes.ListCount());
    ASSERT_EQ(views.ListCount(), codes.ListCount());
    EXPECT_EQ(codes.List(names.ListIndex()), "B001");
    EXPECT_EQ(views.List(names.ListIndex()), "sysb001");
}

TEST_F(TableCombos, KindEightListsEveryBTableAndSelectsTheDefault) {
    ui::ComboBox names(nullptr, "names"), codes(nullptr, "codes");
    EXPECT_TRUE(GFun_FillTableCombos(names, nullptr, &codes, "8", "B021"));
    EXPECT_EQ(Items(codes), CatalogueBCodes([](const auto&) { return true; }));
    EXPECT_EQ(codes.List(names.ListIndex()), "B021");
}

TEST_F(TableCombos, OtherKindsListTheTablesUsedAsASampleTable) {
    ui::ComboBox names(nullptr, "names"), codes(nullptr, "codes");
    GFun_FillTableCombos(names, nullptr, &codes, "1", "");
    const auto expected = CatalogueBCodes([](const catalogue::TableDefinition& entry) {
        if (entry.QvMenuId == "B001") return true;
        for (const auto& other : catalogue::Catalogue().TableDefinitions)
            if (other.Visible && other.SampleTable == entry.QvMenuId) return true;
        return false;
    });
    EXPECT_EQ(Items(codes), expected);
}

TEST_F(TableCombos, ADefaultThatIsNotListedSelectsTheFirstEntry) {
    ui::ComboBox names(nullptr, "names");
    EXPECT_FALSE(GFun_FillTableCombos(names, nullptr, nullptr, "B", "M002"));
    EXPECT_EQ(names.ListIndex(), 0);
    // Without B001 in the catalogue the empty default is not found either.
    std::vector<catalogue::TableDefinition> entries = catalogue::TableEntries();
    std::erase_if(entries, [](const auto& entry) { return entry.QvMenuId == "B001"; });
    catalogue::Catalogue().TableDefinitions = std::move(entries);
    EXPECT_FALSE(GFun_FillTableCombos(names, nullptr, nullptr, "B", ""));
    EXPECT_GT(names.ListCount(), 0);
    EXPECT_EQ(names.ListIndex(), 0);
}

TEST_F(TableCombos, YieldsBeforeTheFirstEntryAndEveryTwentiethAfterIt) {
    ui::ComboBox names(nullptr, "names");
    int clicks = 0;
    names.Click = [&clicks] { ++clicks; };
    const std::uint64_t before = ui::YieldCount();
    GFun_FillTableCombos(names, nullptr, nullptr, "B", "");
    const std::size_t entries = catalogue::Catalogue().TableDefinitions.size();
    EXPECT_EQ(ui::YieldCount() - before, (entries + 19) / 20);
    EXPECT_EQ(clicks, 1);  // selecting the default raises Click once
}

}  // namespace
}  // namespace qv::conditions::testing
