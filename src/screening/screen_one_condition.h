// Screens one saved condition of a list or a combination row through the screening service and joins it
// to the running list. Caller's thread.
#pragma once

#include <cstdint>
#include <string>

#include "screening/screening_service.h"

namespace qv::screening {

// The result of the screening service for `request`, whose Str_RunningList is the running list before
// this condition. The join word of `request` is cleared for the first condition of a list or row
// (`position` 0) and for every single event (face "8"), which start from their own result.
std::string FunStr_ScreenOneCondition(std::int16_t position, ScreeningRequest& request);

}  // namespace qv::screening
