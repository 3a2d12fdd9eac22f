// Screening a condition handed over inline as variable items ("<column>@=@<value>|<value>…", one value per
// row) instead of stored content rows: face-"T" rows of the screening service, kind "9" commands and the
// filter blocks of custom reports. The same protocol as the screening service (ScreenCodeList running and
// result list, CandidateCodeList per row, the join with the previous list), without complement or cache.
// A missing item, an unknown face or a failed row raises ScreeningFailure. Caller's thread; queries go
// through the query runner's shared connection.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "screening/face_builders.h"

namespace qv::screening {

// The items by column name, each split at "|" into its row values; an element without "@=@" is an item
// named by its whole text; a name given twice keeps the later item.
std::map<std::string, std::vector<std::string>> FunMap_VariableItemColumns(const std::vector<std::string>& items);

// Screens the items of `call` from the current ScreenCodeList (which the caller sets to the starting
// list) and returns the final ScreenCodeList, joined with call.StartList when call.JoinWord is not empty.
std::string FunStr_篩選股票_利用變數(const VariableItemsCall& call);

}  // namespace qv::screening
