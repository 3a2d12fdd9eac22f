// Inline variable items of the ranking, period and evaluation faces ("5", "6", "7", "E", "I"): the items
// become content rows like saved ones (faces "5" and "6" with the table, field and name of the first field
// that the concept table lists for each row's concept, whatever the user's scopes) and are
// screened row by row through the installed face builders, face "5" ending in the weighted ranking, then
// joined with the previous list. A missing item raises ScreeningFailure. Caller's thread.
#pragma once

#include <string>

#include "screening/face_builders.h"

namespace qv::screening {

// True for the faces screened here.
bool FunBool_IsRankingFace(const std::string& face);

// Screens the items of `call` (a ranking face) from the current ScreenCodeList; returns the final list.
std::string FunStr_RankingItems(const VariableItemsCall& call);

}  // namespace qv::screening
