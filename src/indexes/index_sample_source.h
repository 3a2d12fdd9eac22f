// The members of a dynamic-sample index. A sample text that begins with "動態" names a saved condition
// (its id follows) whose screening on a day gives that day's members; a screening that fails raises and
// ends the run. Any other text
// names a sample table of the catalogue, all of whose codes are members every day. Members travel as
// code-list texts ("''" or empty for none). Caller's thread.
#pragma once

#include <functional>
#include <string>

namespace qv::indexes {

// The codes a saved condition selects on a day.
using ScreenedSampleMembers = std::function<std::string(const std::string& condition_id, const std::string& day)>;

// Puts a test's own source of screened members in place; an empty function puts the screening back.
void SetScreenedSampleMembers(ScreenedSampleMembers source);

// True for a sample screened day by day ("動態…").
bool IsScreenedSample(const std::string& sample);

// The members of `sample` on `day`: screened for a "動態" sample, else every code of the sample table.
std::string FunStr_IndexSampleMembers(const std::string& sample, const std::string& day);

}  // namespace qv::indexes
