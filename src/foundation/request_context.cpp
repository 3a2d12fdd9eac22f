#include "foundation/request_context.h"

#include <limits>

#include "foundation/local_time.h"
#include "platform/system/thread_state.h"
#include "platform/vb/date_serial.h"

namespace qv::foundation {

RequestContext& Context() {
    return ThreadState<RequestContext>();
}

bool IsLanMode() {
    return Context().AccessMode.empty();
}

namespace {

// The date and time text of `serial`, kept for the last one asked on this thread: a call writes some thirty
// trace lines, most of them within one reading of the clock.
const std::string& TraceTime(double serial) {
    thread_local double last = std::numeric_limits<double>::quiet_NaN();
    thread_local std::string text;
    if (serial != last) {
        text = vb::GeneralDateText(serial);
        last = serial;
    }
    return text;
}

}  // namespace

std::string TraceLine(std::string_view step) {
    std::string line = TraceTime(NowSerial());
    line += '\t';
    line += step;
    line += "\r\n";
    return line;
}

void AddTrace(std::string_view step) {
    Context().Trace += TraceLine(step);
}

}  // namespace qv::foundation
