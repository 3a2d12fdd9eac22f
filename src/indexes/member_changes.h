// The members a fixed sample has quoted on a day against those of the day before, compared as the day
// loop keeps them: codes between single quotes, joined by commas ('1101','2330'). Pure; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::indexes {

struct MemberChanges {
    std::vector<bool> joined;  // for each of today's codes, in order: whether yesterday's list lacked it
    std::string departed;      // what is left of yesterday's list once today's codes are taken out of it
};

// Today's quoted codes (`today`, in the order read) against `yesterday`, the list of the day before. A code
// is held when the list holds its text without regard to case; each one held is taken out of the list
// where it stands (every occurrence), the double comma it leaves made one, and the comma left at either
// end of what remains dropped.
MemberChanges CompareMembers(std::string_view yesterday, const std::vector<std::string>& today);

}  // namespace qv::indexes
