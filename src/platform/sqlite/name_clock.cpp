// Events counted by name (see name_clock.h).
#include "platform/sqlite/name_clock.h"

#include <algorithm>

#include "platform/vb/ascii.h"

namespace qv::sqlite {

void NameClock::Note(const std::string& name) {
    constexpr std::size_t kNamesCounted = 4096;
    if (noted_.size() >= kNamesCounted) {
        noted_.clear();
        NoteAny();
    }
    noted_[name] = ++clock_;
}

std::uint64_t NameClock::Last(const std::vector<std::string>& names) const {
    std::uint64_t last = any_;
    for (const std::string& name : names) {
        const auto found = noted_.find(vb::ascii::Lower(name));
        if (found != noted_.end()) last = std::max(last, found->second);
    }
    return last;
}

}  // namespace qv::sqlite
