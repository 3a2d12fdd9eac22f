// The error number a call raises, for tests of the VB run-time errors (qv::vb::Error) every layer throws.
// Pure; safe on any thread.
#pragma once

#include "qvlink/errors.h"

namespace qv::testing {

// The number of the vb::Error `action` raises, or 0 when it raises none.
template <typename Action>
int ErrorNumberOf(Action&& action) {
    try {
        action();
    } catch (const vb::Error& error) {
        return error.number;
    }
    return 0;
}

}  // namespace qv::testing
