#include "indexes/index_sample_source.h"

#include <utility>

#include "catalogue/group_sample.h"
#include "catalogue/sample_members.h"
#include "platform/vb/text.h"

namespace qv::indexes {
namespace {

ScreenedSampleMembers& Installed() {
    static ScreenedSampleMembers source;
    return source;
}

}  // namespace

void SetScreenedSampleMembers(ScreenedSampleMembers source) {
    Installed() = std::move(source);
}

bool IsScreenedSample(const std::string& sample) {
    return vb::Left(sample, 2) == "動態";
}

std::string FunStr_IndexSampleMembers(const std::string& sample, const std::string& day) {
    if (IsScreenedSample(sample)) {
        const ScreenedSampleMembers& source = Installed();
        return source ? source(vb::Mid(sample, 3), day) : std::string();
    }
    catalogue::GSub_定義群組樣本變數(sample);
    return catalogue::SampleMembers().GroupSampleSource;
}

}  // namespace qv::indexes
