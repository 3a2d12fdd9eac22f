// How many calls a stress test makes. Any thread.
#pragma once

namespace qv::testing {

// The number of calls a stress test makes: QVLINK_STRESS_CALLS when it is set to a positive number (for a
// longer run), else `usual`.
int StressCalls(int usual);

}  // namespace qv::testing
