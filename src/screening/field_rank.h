// The rank rows of field conditions (analysis class "3"): the top codes of the row's first field, as many
// as its compare value says (a percentage with the unit 百分比, every code for 0), largest first for
// 由大至小, through the top-N ranking statement. Caller's thread.
#pragma once

#include <string>

#include "catalogue/table_description.h"
#include "screening/field_condition.h"

namespace qv::screening {

// The statement of the rank row; ScreenCodeList is set to the row's running list first, so the ranking
// can keep to it. `report` describes the derived table of a face "F" row's custom report.
std::string FunStr_FieldRankSql(const FieldConditionArgs& args, const catalogue::TableDescription& report = {});

}  // namespace qv::screening
