// The current group sample. Caller's thread.
#include "catalogue/group_sample.h"

#include "catalogue/catalogue_lookups.h"
#include "catalogue/sample_members.h"
#include "foundation/local_time.h"
#include "foundation/logs.h"
#include "foundation/system_errors.h"
#include "platform/vb/text.h"
#include "qvlink/errors.h"

namespace qv::catalogue {
namespace {

constexpr long kGroupSampleError = 999;

void DefineGroupSample(const std::string& code) {
    if (!code.empty() && vb::Left(code, 2) != "MA") Sub_RefreshSampleByView(FunStr_TableDefViewName(code));
    SampleMemberState& state = SampleMembers();
    const std::string kind = vb::Left(code, 4);
    if (kind == "MA07") {
        state.GroupSampleSource.clear();
        state.GroupSampleSelection = state.MA07Selection;
    } else if (kind.empty()) {
        state.GroupSampleSource = state.AllStocksCodes;
        state.GroupSampleSelection = state.AllStocksSelection;
    } else {
        const auto [all, selected] = FunAry_SampleCodes(code);
        state.GroupSampleSource = all;
        state.GroupSampleSelection = selected;
    }
}

}  // namespace

void GSub_定義群組樣本變數(const std::string& code) {
    const double start = foundation::NowSerial();
    try {
        DefineGroupSample(code);
    } catch (...) {
        throw vb::Error(kGroupSampleError, "定義群組樣本-" + foundation::DescriptionOfSystemError());
    }
    foundation::Sub_SlowQueryLog(start, "GSub_定義群組樣本變數");
}

void Sub_SetGroupSampleVar(const std::string& code, const std::string& selection) {
    SampleMemberState& state = SampleMembers();
    const std::string kind = vb::Left(code, 4);
    if (kind == "MA07") {
        state.MA07Selection = selection;
    } else if (kind.empty()) {
        state.AllStocksSelection = selection;
    } else {
        Sub_SetSampleSelection(code, selection);
    }
}

}  // namespace qv::catalogue
