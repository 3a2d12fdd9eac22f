// One portfolio index definition (IndexCompileDef) as every index computation receives it, and its loader
// from the index-definition table. The loader reports its outcome through the query runner's QueryOk.
// Caller's thread.
#pragma once

#include <string>

namespace qv::indexes {

struct IndexCompileDef {
    std::string Face;            // "H" fixed sample (series B021), "O" dynamic sample (series B022)
    std::string Code;            // the index code, written into 代號 of every report row
    std::string Members;         // quoted code list, or the quoted name of a dynamic sample
    std::string Weights;         // comma list of percentages parallel to Members ("自動" read as 100)
    std::string ExRightsMethod;  // "1": membership changes neutralised by coefficients
    std::string WeightMethod;    // fixed: "1" capital × weight; dynamic: "2" equal weights
    std::string BaseDate;        // yyyymmdd, first day of a series computed from scratch
    float BaseValue = 0;         // index value on the base day
};

// Reads the definition row of `code` (the first row found); `face` is copied into Face. QueryOk is
// false, and every text empty, when the query failed or found no row; the row (or its absence) is
// written to the index log.
IndexCompileDef GFunRec_LoadIndexDefinition(const std::string& code, const std::string& face);

}  // namespace qv::indexes
