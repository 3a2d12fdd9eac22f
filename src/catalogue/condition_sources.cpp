// The saved-condition seam (see condition_sources.h).
#include "catalogue/condition_sources.h"

#include "qvlink/errors.h"

namespace qv::catalogue {
namespace {

constexpr long kInternalError = 51;

ConditionSources& Installed() {
    static ConditionSources sources;
    return sources;
}

}  // namespace

std::string ConditionSources::Unavailable() {
    vb::Raise(kInternalError);
}

void SetConditionSources(ConditionSources sources) {
    Installed() = std::move(sources);
}

const ConditionSources& Conditions() {
    return Installed();
}

}  // namespace qv::catalogue
