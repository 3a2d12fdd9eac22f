// The content rows of a condition: the SQL that reads the rows of a saved condition from the content
// table of its face (joined with its main row), or that turns an inline condition text ("@|@" blocks,
// "@;@" columns, "name@=@v1|v2") into a UNION of literal SELECTs; the concept faces keep only the
// concepts the user may see. Caller's thread, through the query runner's shared connection.
#pragma once

#include <string>

#include "qvlink/recordset.h"

namespace qv::conditions {

// The SQL reading the content of condition `id` of `face`; a face code of exactly two characters takes
// `id` as an inline condition text whose rows carry `sample` as 所屬樣本表. Malformed inline text (a
// column without "@=@", a column with fewer values than the block's first column, an empty block)
// raises error 9 and builds nothing.
std::string FunStr_ConditionContentSql(const std::string& face, const std::string& id, const std::string& sample);

// The UNION of one literal SELECT per row of the inline condition text `text`; raises 9 as above.
std::string FunStr_InlineContentUnion(const std::string& text, const std::string& sample);

// Runs the content SQL (tag "錯誤'14'："); no recordset when the query fails. Loading face "5" or the
// inline code "T5" sets TempTableCounter to 0.
ado::RecordsetPtr GFunRs_LoadConditionContent(const std::string& face, const std::string& id,
                                              const std::string& sample);

}  // namespace qv::conditions
