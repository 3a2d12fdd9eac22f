// Log lines that could not be written (see unwritten_logs.h).
#include "foundation/unwritten_logs.h"

#include <deque>
#include <iterator>
#include <system_error>

namespace qv::foundation {
namespace {

constexpr std::size_t kKept = 100;

std::deque<UnwrittenLogLine>& Unwritten() {
    thread_local std::deque<UnwrittenLogLine> lines;
    return lines;
}

}  // namespace

void KeepUnwrittenLogLine(const std::filesystem::path& file, int error, std::string_view text) {
    auto& lines = Unwritten();
    if (lines.size() == kKept) lines.pop_front();
    lines.push_back({file, std::error_code(error, std::generic_category()).message(), std::string(text)});
}

std::vector<UnwrittenLogLine> TakeUnwrittenLogLines() {
    auto& lines = Unwritten();
    std::vector<UnwrittenLogLine> taken(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    lines.clear();
    return taken;
}

}  // namespace qv::foundation
