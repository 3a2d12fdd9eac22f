// Saving a whole condition at once: its main row, its header row and, for a combination, its member
// rows, in one transaction on the shared connection, so a failure leaves nothing of the condition
// behind. Caller's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::conditions {

struct ConditionToSave {
    std::string Id;  // empty: a new condition id is drawn inside the transaction
    std::string Name;
    std::string Scope;  // "\系統的", "\管理者" or "\使用者"
    std::string Owner;  // "\系統的", AdminName or ComputerName, as the scope asks
    std::string Face;
    std::string FaceParameter;
    std::string EventCodes;
    std::string SampleTable;
    bool FixedDate = false;
    std::string EncipheredPassword;  // empty: none
    bool Styled = false;             // write Bold and Colour
    bool Bold = false;
    std::int32_t Colour = 0;  // 0: none
    // Members of a combination (faces "0", "J", "Z", "M"), in order, and the combination rule.
    std::vector<std::string> MemberIds;
    std::vector<std::string> MemberFaces;
    std::string Rule;
};

// Writes the rows of `condition` and returns its id. On any failure (no open connection, an empty name,
// a failed query or write, a combination without members) everything written is rolled back, QueryOk is
// False, LastQueryError says why, and the result is empty.
std::string SaveCondition(const ConditionToSave& condition);

}  // namespace qv::conditions
