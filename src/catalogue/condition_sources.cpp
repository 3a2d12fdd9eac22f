// The saved-condition seam (see condition_sources.h).
#include "catalogue/condition_sources.h"

#include "qvlink/errors.h"

namespace qv::catalogue {
namespace {

constexpr long kInternalError = 51;

ConditionSources& Installed() {
    static ConditionSources sources{
        [](const std::string&, const std::string&, const std::string&) -> std::string { vb::Raise(kInternalError); },
    };
    return sources;
}

}  // namespace

void SetConditionSources(ConditionSources sources) {
    Installed() = std::move(sources);
}

const ConditionSources& Conditions() {
    return Installed();
}

}  // namespace qv::catalogue
