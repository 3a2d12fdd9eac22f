// The stress tests' count of calls (see stress_runs.h).
#include "support/stress_runs.h"

#include <cstdlib>

namespace qv::testing {

int StressCalls(int usual) {
    const char* asked = std::getenv("QVLINK_STRESS_CALLS");
    const int calls = asked ? std::atoi(asked) : 0;
    return calls > 0 ? calls : usual;
}

}  // namespace qv::testing
