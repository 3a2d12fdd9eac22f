// Who names the members of a dynamic-sample index. The daily values ask with the sample text (the
// definition's members without quotes), a day (eight digits; empty for the one call before the day
// loop) and a period letter ("D" before the loop, empty in it). The answer is a code-list text ("''" or
// empty for none). Caller's thread.
#pragma once

#include <functional>
#include <string>

namespace qv::indexes {

using IndexSampleResolver =
    std::function<std::string(const std::string& sample, const std::string& day, const std::string& period_letter)>;

// Installs the resolver (once, at start-up, by the composition point; a test installs its own). An
// empty function restores the built-in one.
void SetIndexSampleResolver(IndexSampleResolver resolver);

// The members as the installed resolver names them.
std::string FunStr_IndexSampleMembers(const std::string& sample, const std::string& day,
                                      const std::string& period_letter);

}  // namespace qv::indexes
