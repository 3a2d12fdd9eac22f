// Records that the result of a background calculation has been opened (sysBkCount.已開啟). One statement
// through the query runner's shared connection; caller's thread.
#pragma once

#include <string>

namespace qv::conditions {

// Sets 已開啟 to 1 on the background row of `condition_id`; a failure only leaves QueryOk false.
void GSub_MarkBkConditionOpened(const std::string& condition_id);

}  // namespace qv::conditions
