// The request service's side of the request context: preparation starts each call's Trace afresh.
// The values themselves live in foundation/request_context.h, where every layer can read them.
// One context per client thread.
#pragma once

#include <string_view>

#include "foundation/request_context.h"

namespace qv::service {

using foundation::Context;
using foundation::RequestContext;

// Replaces the whole of Trace with the line of `step`: the first line of a new call.
void RestartTrace(std::string_view step);

}  // namespace qv::service
