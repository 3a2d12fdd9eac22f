#include "indexes/index_sample_source.h"

#include <utility>

#include "catalogue/group_sample.h"
#include "catalogue/sample_members.h"
#include "platform/vb/text.h"
#include "screening/saved_filter_commands.h"

namespace qv::indexes {
namespace {

// The screening of the saved condition on the day, unless a test put its own source in.
ScreenedSampleMembers& Installed() {
    static ScreenedSampleMembers source = &screening::FunStr_SavedConditionCodes;
    return source;
}

}  // namespace

void SetScreenedSampleMembers(ScreenedSampleMembers source) {
    Installed() = source ? std::move(source) : ScreenedSampleMembers(&screening::FunStr_SavedConditionCodes);
}

bool IsScreenedSample(const std::string& sample) {
    return vb::Left(sample, 2) == "動態";
}

std::string FunStr_IndexSampleMembers(const std::string& sample, const std::string& day) {
    if (IsScreenedSample(sample)) {
        return Installed()(vb::Mid(sample, 3), day);
    }
    catalogue::GSub_定義群組樣本變數(sample);
    return catalogue::SampleMembers().GroupSampleSource;
}

}  // namespace qv::indexes
