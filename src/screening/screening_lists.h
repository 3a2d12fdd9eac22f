// The lists every screening call passes along: the running list of codes that met the rows evaluated so
// far, the list the builder of the current row must keep to, and the last weighted-score statement. One
// set per client thread; the analysis wizard reads and sets the same lists.
#pragma once

#include <string>

namespace qv::screening {

struct ScreeningLists {
    // Codes (quoted, comma-separated) that met every row so far; its value on entry is the starting list.
    std::string ScreenCodeList;
    // Codes the builder of the current row restricts its result to; empty means no restriction.
    std::string CandidateCodeList;
    // The last weighted-score statement built for a concept-weight condition.
    std::string WeightedScoreSql;
};

// This thread's lists.
ScreeningLists& Screening();

}  // namespace qv::screening
