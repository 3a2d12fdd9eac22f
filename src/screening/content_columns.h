// Reads a column of the current row of a content recordset whose table may not have that column (the
// content tables of the faces differ): such a column, and a Null value, read as the empty text. Caller's
// thread.
#pragma once

#include <string>
#include <string_view>

#include "qvlink/recordset.h"

namespace qv::screening {

std::string FunStr_ColumnText(ado::Recordset& rows, std::string_view column);

}  // namespace qv::screening
