// The ranking of a concept-weight condition: every content row scores the codes in a score table and
// carries a weight; the codes are ranked by the weighted sum of their scores, best first. The statement is
// kept in WeightedScoreSql and, unless a group sample is being screened, run into ScreenCodeList. Caller's
// thread, through the query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

namespace qv::screening {

// What the content rows of the condition gathered.
struct WeightedScoreTexts {
    std::string WeightExpr;        // "(([<n>].[<name>評分]*<W>)/<S>)+" per row; the last "+" is removed here
    std::string ScoreColumns;      // " [<n>].[<name>評分] as [<name>評分]," per row
    std::string ScoreJoins;        // " left outer join <score table> on <base>.<code>=[<n>].<code> " per row
    std::string ScoreTopText;      // written after "select " (a TOP clause); empty for every code
    std::int16_t TotalWeight = 0;  // the last row's total weight; 0 runs no ranking
};

// Where the ranked codes come from.
struct RankBase {
    std::string CodeColumn;     // the sample's code column
    std::string RankBaseTable;  // the table ranked
    std::string JoinSource;     // written before it in the FROM clause
};

// True for the group samples whose ranking is only built, never run: MA01-MA04, MA06 and MA07.
bool FunBool_BuildOnlyGroupSample(const std::string& group_sample_code);

// Builds the ranking statement into WeightedScoreSql; unless `group_sample_code` is build-only, runs it
// (when the total weight is not 0) and leaves the codes, best first, in ScreenCodeList. A ranking query
// that fails raises ScreeningFailure.
void Sub_RankByWeightedScore(WeightedScoreTexts& texts, const std::string& running_list,
                             const std::string& group_sample_code, const RankBase& base);

}  // namespace qv::screening
