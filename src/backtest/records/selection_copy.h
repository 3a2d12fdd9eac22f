// A copy of a selection condition under a new number: its combination rows copied from a saved
// condition, or written from a chosen list, with a main row of face "0" and a user-scope header of this
// computer. Caller's thread, through the query runner's shared connection.
#pragma once

#include <string>
#include <vector>

namespace qv::backtest {

// The members of a combination as the wizard's lists hold them.
struct SelectionMembers {
    std::vector<std::string> chosen;      // kind 0: item 0 is the source condition, "NOT <id>" when negated
    std::vector<std::string> member_ids;  // kind 1: the member ids and faces at the positions of `chosen`
    std::vector<std::string> member_faces;
    std::string rule;  // kind 1: the combination rule
};

// Kind 0 copies the combination rows of the source condition (a valid condition number, else nothing
// is copied) and keeps its negation as 參數一 "NOT"; kind 1 writes a row per chosen member. When rows
// were stored, the main row and the header named `name` follow. Returns the new number, also when
// nothing was stored.
std::string FunStr_CopySelectionCondition(const std::string& name, const SelectionMembers& members, int kind,
                                          const std::string& sample_table_code);

}  // namespace qv::backtest
