// The stock universe's samples: the members of a sample read from its view on demand, into the member
// cache of the request (indexed like SampleViews) or into the member dictionary of the view (kept for the
// thread), with the member list recorded as the sample's code-list text in its catalogue entry; and the
// code-list texts of the current group sample, the all-stocks sample and MA07, kept for the thread. View
// comparisons ignore case; dictionary keys are exact. Caller's thread; the member query goes through the
// query runner's shared connection and yields to the message loop on long samples.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace qv::catalogue {

// One member of a sample as the name lookups see it.
struct Class_股票基本資訊 {
    std::string 代號;
    std::string 名稱;
    std::string 系統類別;
    std::string 英文名稱;
};

// Member code (compared exactly) to member.
using MemberDictionary = std::unordered_map<std::string, Class_股票基本資訊>;

struct SampleMemberState {
    // Key: the view text exactly as it was passed to Sub_BuildSamples2.
    std::map<std::string, MemberDictionary> StockInfoDictionary;
    std::string GroupSampleSource;     // every code of the current group sample
    std::string GroupSampleSelection;  // the codes selected in it (callers may put their own list here)
    std::string AllStocksCodes;        // code-list text of the listed stocks
    std::string AllStocksSelection;    // the codes selected in the all-stocks sample
    std::string MA07Selection;         // the codes selected in the member group sample MA07
};

// This thread's sample state; it outlives the request.
SampleMemberState& SampleMembers();

// Reads sample `index` of SampleViews into the member cache and records its member list, unless its
// first cached member has a code already. A group-folder entry only has its tables made sure of; a
// failed query records nothing. An index outside SampleViews raises error 9.
void Sub_BuildSamples(std::int16_t index);

// Reads the members of `view` into its dictionary and records their code list in the catalogue entry
// of that view, unless the view has been read on this thread already. A failed query records nothing
// and leaves the view unread. A code listed twice is taken once (its first row), so the view is never
// left read with part of its members.
void Sub_BuildSamples2(const std::string& view);

// Builds the first sample of SampleViews whose view is `view`; nothing when none is.
void Sub_RefreshSampleByView(const std::string& view);

}  // namespace qv::catalogue
