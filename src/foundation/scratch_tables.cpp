// Scratch-table names and their owners (see scratch_tables.h).
#include "foundation/scratch_tables.h"

#include <atomic>
#include <charconv>
#include <cstdint>

#include <fmt/format.h>

#include "foundation/request_context.h"
#include "platform/system/processes.h"
#include "platform/system/thread_state.h"

namespace qv::foundation {
namespace {

struct CallTagState {
    std::string tag;  // the current call's, or empty
};

const std::string& CurrentTag() {
    return ThreadState<CallTagState>().tag;
}

struct CallTagParts {
    std::int64_t pid = 0;
    std::string text;  // the tag as it stands in the name
};

// Reads the digits at `at` of `name` and moves past them; nothing when there are none.
std::optional<std::int64_t> ReadNumber(std::string_view name, std::size_t& at) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(name.data() + at, name.data() + name.size(), value);
    if (error != std::errc() || end == name.data() + at) return std::nullopt;
    at = static_cast<std::size_t>(end - name.data());
    return value;
}

// The first "(pid-n)" of `name`; nothing for a name without one.
std::optional<CallTagParts> FindCallTag(std::string_view name) {
    for (std::size_t open = name.find('('); open != std::string_view::npos; open = name.find('(', open + 1)) {
        std::size_t at = open + 1;
        const std::optional<std::int64_t> pid = ReadNumber(name, at);
        if (!pid || at >= name.size() || name[at] != '-') continue;
        ++at;
        if (!ReadNumber(name, at) || at >= name.size() || name[at] != ')') continue;
        return CallTagParts{*pid, std::string(name.substr(open, at + 1 - open))};
    }
    return std::nullopt;
}

}  // namespace

void TagNewCall() {
    static std::atomic<std::uint64_t> calls{0};
    // The call number is written with at least six digits, so that the names of a process's calls keep one
    // length: a statement that writes such a name as a text literal then keeps one shape from call to call
    // (its translation is kept by that shape, which counts each text literal's characters), where the
    // tenth call, the hundredth and so on had it translated afresh.
    ThreadState<CallTagState>().tag = fmt::format("({}-{:06})", platform::ThisProcessId(), ++calls);
}

std::string CallScratchStamp() {
    return Context().ServerTime + CurrentTag();
}

std::string HostScratchTableName(std::string_view suffix) {
    return Context().ComputerName + "_temp" + CallScratchStamp() + std::string(suffix);
}

std::string EvaluationScratchTableName(int number) {
    return "temp多空評鑑_" + Context().ComputerName + "_" + CallScratchStamp() + std::to_string(number);
}

bool IsCallScratchTableName(std::string_view name) {
    return FindCallTag(name).has_value();
}

bool ScratchTableIsUnowned(std::string_view name) {
    const std::optional<CallTagParts> tag = FindCallTag(name);
    if (!tag) return true;
    if (tag->text == CurrentTag()) return true;
    return tag->pid != platform::ThisProcessId() && !platform::ProcessRuns(tag->pid);
}

bool IsThisProcessScratchTableName(std::string_view name) {
    const std::optional<CallTagParts> tag = FindCallTag(name);
    return tag && tag->pid == platform::ThisProcessId();
}

}  // namespace qv::foundation
