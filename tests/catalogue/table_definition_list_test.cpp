// The catalogue's entry list: restoring a kept copy it matched undoes every change made through what it handed
// out, and one that it did not match, or that changed since, is restored whole.
#include "catalogue/table_definition_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qv::catalogue::testing {
namespace {

TableDefinitionList NumberedEntries(int count) {
    std::vector<TableDefinition> entries(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) entries[static_cast<std::size_t>(i)].QvMenuId = "M" + std::to_string(i);
    return entries;
}

TEST(TableDefinitionList, ReadingHandsNothingOutAndReadsTheEntries) {
    const TableDefinitionList kept = NumberedEntries(4);
    TableDefinitionList entries = kept;
    entries.NoteMatch(kept);
    const TableDefinitionList& read = entries;
    EXPECT_EQ(read[2].QvMenuId, "M2");
    EXPECT_EQ(read.at(3).QvMenuId, "M3");
    EXPECT_EQ(read.front().QvMenuId, "M0");
    EXPECT_EQ(read.back().QvMenuId, "M3");
    const std::vector<TableDefinition>& as_vector = read;
    EXPECT_EQ(as_vector.size(), 4u);
    EXPECT_THROW(read.at(4), std::out_of_range);
    EXPECT_TRUE(entries == kept);
}

// A kept list changed after the entries matched it: the next restore copies what changed there too.
TEST(TableDefinitionList, AKeptListChangedAfterTheMatchIsRestoredWhole) {
    const std::vector<std::pair<const char*, std::function<void(TableDefinitionList&)>>> kept_changes = {
        {"an entry by position", [](TableDefinitionList& kept) { kept[1].ViewName = "changed"; }},
        {"an entry through an iterator", [](TableDefinitionList& kept) { kept.begin()->ViewName = "changed"; }},
        {"assigned another list", [](TableDefinitionList& kept) { kept = NumberedEntries(5); }},
        {"made longer", [](TableDefinitionList& kept) { kept.push_back(TableDefinition{}); }},
        {"emptied", [](TableDefinitionList& kept) { kept.clear(); }},
    };
    for (const auto& [name, change] : kept_changes) {
        TableDefinitionList kept = NumberedEntries(4);
        TableDefinitionList entries = kept;
        entries.NoteMatch(kept);
        entries[2].SourceSql = "handed out";
        change(kept);
        entries.RestoreFrom(kept);
        EXPECT_TRUE(entries == kept) << name;
    }
}

// An entry of the kept list written after the match through a reference it handed out before: the next
// restore copies it too.
TEST(TableDefinitionList, AKeptEntryWrittenThroughAnEarlierReferenceIsRestored) {
    TableDefinitionList kept = NumberedEntries(4);
    TableDefinition& held = kept[1];
    TableDefinitionList entries = kept;
    entries.NoteMatch(kept);
    held.ViewName = "written after the match";
    entries.RestoreFrom(kept);
    EXPECT_TRUE(entries == kept);
}

// A list moved into the entries brings along what it handed out: a reference into its storage is written
// after the move, and the restore still finds it.
TEST(TableDefinitionList, WhatAMovedListHandedOutIsRestoredToo) {
    const TableDefinitionList kept = NumberedEntries(4);
    TableDefinitionList entries;
    TableDefinitionList moved = kept;
    TableDefinition& held = moved[3];
    entries = std::move(moved);
    entries.RestoreFrom(kept);
    held.HiddenFields = "written after the move";
    entries.RestoreFrom(kept);
    EXPECT_TRUE(entries == kept);
}

// A copy made of changed entries matches nothing the entries matched: restoring it copies what differs.
TEST(TableDefinitionList, ACopyOfChangedEntriesIsRestoredWhole) {
    const TableDefinitionList kept = NumberedEntries(4);
    TableDefinitionList entries = kept;
    entries.NoteMatch(kept);
    entries[0].ViewName = "handed out";
    TableDefinitionList copy = entries;
    copy.RestoreFrom(kept);
    EXPECT_TRUE(copy == kept);
    TableDefinitionList assigned;
    assigned.NoteMatch(kept);
    assigned = entries;
    assigned.RestoreFrom(kept);
    EXPECT_TRUE(assigned == kept);
}

}  // namespace
}  // namespace qv::catalogue::testing
