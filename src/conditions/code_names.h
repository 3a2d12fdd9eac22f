// The display name of a sample code ("代號…", "產業…", "動態…", "概念…", "特殊…", "一般…"): fixed names of
// the market-wide samples, or the name read from the stock-group folders, the saved conditions or the
// table the code names. One query through the query runner's shared connection; caller's thread.
#pragma once

#include <string>

namespace qv::conditions {

// The name of `code`, or the empty text when the kind is unknown, the value does not fit its column
// (a folder number that is not all digits) or nothing is found.
std::string FunStr_CodeName(const std::string& code);

}  // namespace qv::conditions
