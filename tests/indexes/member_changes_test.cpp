// A fixed sample's members of a day against the day before: which codes joined and what is left of the
// day before's list, for lists of plain codes and for lists whose text alone tells the answer.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "indexes/member_changes.h"

namespace qv::indexes {
namespace {

TEST(CompareMembers, JoinedCodesAndWhatIsLeftOfYesterdaysList) {
    struct Case {
        std::string yesterday;
        std::vector<std::string> today;
        std::vector<bool> joined;
        std::string departed;
    };
    const Case cases[] = {
        {"'1101','1102','1103'", {"'1101'", "'1102'", "'1103'"}, {false, false, false}, ""},
        {"'1101','1102','1103'", {"'1102'", "'1104'"}, {false, true}, "'1101','1103'"},
        {"'1101','1102','1103'", {"'1101'", "'1103'"}, {false, false}, "'1102'"},
        {"'1101','1102','1103'", {"'1103'", "'1101'"}, {false, false}, "'1102'"},
        {"'1101','1102','1103'", {}, {}, "'1101','1102','1103'"},
        {"", {"'1101'", "'1102'"}, {true, true}, ""},
        // Letters are found without regard to case.
        {"'2888a','00632R'", {"'2888A'", "'00632r'"}, {false, false}, ""},
        // An empty code is a code too.
        {"'','1101'", {"'1101'"}, {false}, "''"},
        {"'1101',''", {"''"}, {false}, "'1101'"},
        // A code read twice is held the first time only.
        {"'1101','1102'", {"'1101'", "'1101'"}, {false, true}, "'1102'"},
        // A list that holds a code twice keeps the commas that stood around both.
        {"'1101','1101','1102','1102','1103'", {"'1102'"}, {false}, "'1101','1101',,'1103'"},
        {"'1','2','2','3'", {"'2'"}, {false}, "'1',,'3'"},
        // Codes with commas or quotes are found as text, wherever that text stands.
        {"'a,b','1101'", {"'a,b'", "'1102'"}, {false, true}, "'1101'"},
        {"'1101','1102'", {"'1101','1102'"}, {false}, ""},
        {"'it''s','1101'", {"'1101'"}, {false}, "'it''s'"},
        {"'台泥','台積電','1101'", {"'台積電'"}, {false}, "'台泥','1101'"},
        // One comma at either end of a list is dropped with what was taken out.
        {"'1101','1102',", {"'1102'"}, {false}, "'1101'"},
        {",'1101','1102'", {"'1101'"}, {false}, "'1102'"},
    };
    for (const Case& c : cases) {
        const MemberChanges changes = CompareMembers(c.yesterday, c.today);
        EXPECT_EQ(changes.joined, c.joined) << c.yesterday;
        EXPECT_EQ(changes.departed, c.departed) << c.yesterday;
    }
}

}  // namespace
}  // namespace qv::indexes
