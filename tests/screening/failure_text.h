// The description of the screening failure an action raises, for tests that compare the texts.
#pragma once

#include <functional>
#include <string>

#include "screening/screening_failure.h"

namespace qv::screening::testing {

// The description of the screening failure `action` raises, or "<no failure>" when it raises none.
inline std::string FailureText(const std::function<void()>& action) {
    try {
        action();
    } catch (const ScreeningFailure& failure) {
        return failure.description;
    }
    return "<no failure>";
}

}  // namespace qv::screening::testing
