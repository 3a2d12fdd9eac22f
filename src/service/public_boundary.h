// The public boundary of the library's classes: the system is composed before a member starts, and an
// error that nothing on a member's road handled leaves the member as ComError with its number and
// description, the way a COM client sees it. The log files the member writes stay open until it
// returns, and its looks at files see the changes made before its first look (a WatchRound). Any thread.
#pragma once

#include <exception>
#include <utility>

#include "foundation/call_log_files.h"
#include "platform/system/path_watch.h"
#include "qvlink/errors.h"
#include "service/composition.h"

namespace qv::service {

// VB's "Internal error", for a failure that is not a VB run-time error.
inline constexpr long kInternalErrorNumber = 51;

template <typename Action>
auto AtPublicBoundary(Action&& action) -> decltype(action()) {
    ComposeSystem();
    foundation::CallLogFiles log_files;
    const platform::WatchRound watch_round;
    try {
        return std::forward<Action>(action)();
    } catch (const ComError&) {
        throw;
    } catch (const vb::Error& error) {
        throw ComError(error.number, error.description);
    } catch (const std::exception& error) {
        throw ComError(kInternalErrorNumber, error.what());
    }
}

}  // namespace qv::service
