// The names of the scratch tables a caller makes under names of its own each time (a call's time and
// process in the name): texts that differ only in such names share one kept translation (TranslationCache).
// Which names those are is the caller's knowledge, set once at start-up; until then no name is one.
// Set before batches run; read from any thread.
#pragma once

#include <string_view>

namespace qv::tsql {

// Whether `name` (as written, quotes removed) names such a scratch table.
using ScratchNameTest = bool (*)(std::string_view name);

void SetScratchNameTest(ScratchNameTest test);

// The test set, or nothing.
ScratchNameTest ScratchNames();

}  // namespace qv::tsql
