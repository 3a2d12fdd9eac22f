// The kind code of a sample and the WHERE fragment by which the saved-condition sample selects the rows
// of the user's levels and of that kind. Exact (case-sensitive) comparisons. Caller's thread; reads the
// catalogue and the request context, runs no query.
#pragma once

#include <string>

namespace qv::catalogue {

// "1" for "1", "L" for MA07, "0" for the empty code, "0" and MA06, else the sample code of the matching
// catalogue entry.
std::string FunStr_SampleKindCode(const std::string& sampleCode);

// "(<levels>) and (種類='<kind>') ", rows without a kind counting as kind "0". An empty `scopeSelector`
// takes the system and administrator rows and this computer's shown and temporary rows; "*\系統的",
// "*\管理者" and "*\使用者" take that one level (the last one of this computer only), and make a
// `sampleCode` of MA07 the empty code.
std::string FunStr_UserLevelFilter(std::string& sampleCode, std::string& scopeSelector);

}  // namespace qv::catalogue
