// The algebra of code lists: AND and OR of two lists against a code table, NOT of a list within the
// current sample, and the removal of the codes two lists share. A list equal to GroupSampleSource stands
// for the whole current sample. A query that fails raises ScreeningFailure: a failed AND, OR or NOT is
// never an empty list. Caller's thread; statements and the scratch tables 篩選結果1/2 go through the
// query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

namespace qv::screening {

// The codes of `newer` and `earlier` joined by AND (`rule` "2") or OR (any other rule). Position 0
// returns `newer` unchanged; an empty list or the whole sample gives the answer without SQL; otherwise
// the codes of `table` (read from `source` when it is not empty) that are in both (AND) or either (OR)
// list, in code order, each list kept in a scratch table of the call (inline when it cannot be written).
std::string FunStr_CombineTwoLists(const std::string& rule, std::int16_t position, const std::string& newer,
                                   const std::string& earlier, const std::string& column, const std::string& source,
                                   const std::string& table);

// With `negate` -1: the codes of the sample table (A150's view, or `sample_table`'s codes) that are not
// in `list`, within GroupSampleSelection when one applies, in code order; the empty text for the whole
// sample. Any other `negate` returns `list` unchanged. `ignored` is not used.
std::string FunVar_ComplementList(std::int16_t negate, const std::string& list, const std::string& ignored,
                                  const std::string& sample_table, std::int16_t convert, const std::string& date);

// Takes the complement mark out of a condition id: true when the id holds "NOT" in any case, which is
// then removed wherever it stands, in any case, and the rest trimmed; false leaves the id as it is.
bool FunBool_TakeComplementMark(std::string& id);

// Removes from both lists every code they share: `first_result` and `second_result` receive the lists
// without those codes (membership tested without regard to case, removal exact).
void Sub_RemoveListItems(std::string& first_result, std::string& second_result, const std::string& first,
                         const std::string& second);

}  // namespace qv::screening
