#include "named_command.h"

#include <algorithm>

namespace qv::app {
namespace {

bool IsOneOf(std::string_view argument, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), argument) != names.end();
}

}  // namespace

std::string_view NamedCommand(std::span<const char* const> arguments, std::span<const std::string_view> commands) {
    constexpr std::string_view kAnsweredByEveryCommand[] = {"-h", "--help", "--version"};
    std::size_t i = 0;
    for (; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--format") {
            ++i;  // its value
            continue;
        }
        if (argument != "--verbose" && !argument.starts_with("--format=")) break;
    }
    if (i >= arguments.size() || !IsOneOf(arguments[i], commands)) return {};
    for (std::size_t later = i + 1; later < arguments.size(); ++later)
        if (IsOneOf(arguments[later], commands) || IsOneOf(arguments[later], kAnsweredByEveryCommand)) return {};
    return *std::find(commands.begin(), commands.end(), std::string_view(arguments[i]));
}

}  // namespace qv::app
