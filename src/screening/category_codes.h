// The aspect codes (哪一面) of screening conditions: the category names by which clients name them, and
// the connective that joins the per-period comparisons of one condition. Pure; any thread.
#pragma once

#include <string>

namespace qv::screening {

// The aspect code of a category name ("基本面篩選" gives "1" …); the empty text for any other text. The
// names of the single and combined events ("單一事件", "組合事件") are not known here. Exact comparison.
std::string FunStr_AspectCode(const std::string& name);

// " or " for the calculation code "0" (holds on any period), " and " for every other code.
std::string FunStr_JoinWord(const std::string& code);

}  // namespace qv::screening
