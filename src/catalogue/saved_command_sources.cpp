// The saved-command seam (see saved_command_sources.h).
#include "catalogue/saved_command_sources.h"

#include "qvlink/errors.h"

namespace qv::catalogue {
namespace {

constexpr long kInternalError = 51;

SavedCommandSources& Installed() {
    static SavedCommandSources sources{
        [](TranslatedCommand&, const std::string&, std::string&) -> std::string { vb::Raise(kInternalError); },
        [](const std::string&, bool) -> std::string { vb::Raise(kInternalError); },
        [](const std::string&, const std::string&, bool, const std::string&) -> std::string {
            vb::Raise(kInternalError);
        },
    };
    return sources;
}

}  // namespace

void SetSavedCommandSources(SavedCommandSources sources) {
    Installed() = std::move(sources);
}

const SavedCommandSources& SavedCommands() {
    return Installed();
}

}  // namespace qv::catalogue
