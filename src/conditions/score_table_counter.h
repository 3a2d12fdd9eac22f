// The number of the weighted-score tables of the screening under way: set to 0 when concept-weight
// content is loaded, advanced by one for every score table the screening builds. One per client thread.
#pragma once

#include <cstdint>

namespace qv::conditions {

// This thread's counter.
std::int16_t& TempTableCounter();

}  // namespace qv::conditions
