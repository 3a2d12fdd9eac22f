#include "indexes/index_sample_source.h"

#include <utility>

namespace qv::indexes {
namespace {

IndexSampleResolver& Installed() {
    static IndexSampleResolver resolver;
    return resolver;
}

}  // namespace

void SetIndexSampleResolver(IndexSampleResolver resolver) {
    Installed() = std::move(resolver);
}

std::string FunStr_IndexSampleMembers(const std::string& sample, const std::string& day,
                                      const std::string& period_letter) {
    const IndexSampleResolver& resolver = Installed();
    return resolver ? resolver(sample, day, period_letter) : std::string();
}

}  // namespace qv::indexes
