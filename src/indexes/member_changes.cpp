// Members of a day against the day before (see member_changes.h).
#include "indexes/member_changes.h"

#include <cstddef>
#include <unordered_map>
#include <utility>

#include "platform/system/thread_state.h"
#include "platform/vb/ascii.h"
#include "platform/vb/text.h"

namespace qv::indexes {
namespace {

// A quoted code of ASCII characters other than quotes and commas. Searched for as text in a list whose
// comma-separated parts are all such codes, it is found only where a whole part is the same code: its
// quotes can only stand at the ends of a part.
bool IsPlainCode(std::string_view code) {
    if (code.size() < 2 || code.front() != '\'' || code.back() != '\'') return false;
    for (const char c : code.substr(1, code.size() - 2))
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\'' || c == ',') return false;
    return true;
}

// A plain code's hash and equality without regard to ASCII case, on the text as it stands: no lowered copy
// is made for each part and code of every day.
struct NoCaseHash {
    std::size_t operator()(std::string_view code) const {
        std::size_t hash = 14695981039346656037ULL;
        for (const char c : code) hash = (hash ^ static_cast<unsigned char>(vb::ascii::Lower(c))) * 1099511628211ULL;
        return hash;
    }
};

struct NoCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const { return vb::ascii::EqualsNoCase(a, b); }
};

// The comparison as the list's text is searched and rewritten for each code: right for any codes.
MemberChanges CompareAsText(std::string_view yesterday, const std::vector<std::string>& today) {
    MemberChanges changes;
    std::string rest(yesterday);
    for (const std::string& code : today) {
        const bool held = vb::InStr(rest, code, vb::CompareMode::Text) > 0;
        if (held) rest = vb::Replace(vb::Replace(rest, code, "", 1, -1, vb::CompareMode::Text), ",,", ",");
        changes.joined.push_back(!held);
    }
    if (vb::Left(rest, 1) == ",") rest.erase(0, 1);
    if (vb::Right(rest, 1) == ",") rest.pop_back();
    changes.departed = std::move(rest);
    return changes;
}

MemberChanges Compared(std::string_view yesterday, const std::vector<std::string>& today) {
    // When the list's parts and today's codes are plain codes and no two parts are the same code, taking a
    // code out of the text takes out its one part, and the commas left behind make the remaining parts
    // joined by commas: each code is looked up once instead of searching and rewriting the whole list.
    // Otherwise (a part twice leaves two commas where two parts stood side by side) the text is rewritten.
    std::vector<std::string_view> parts;
    std::unordered_map<std::string_view, std::size_t, NoCaseHash, NoCaseEqual> places;  // a part and its place
    for (std::size_t start = 0; start < yesterday.size();) {
        std::size_t comma = yesterday.find(',', start);
        if (comma == std::string_view::npos) comma = yesterday.size();
        const std::string_view part = yesterday.substr(start, comma - start);
        if (!IsPlainCode(part) || !places.emplace(part, parts.size()).second) return CompareAsText(yesterday, today);
        parts.push_back(part);
        start = comma + 1;
    }
    if (!yesterday.empty() && yesterday.back() == ',') return CompareAsText(yesterday, today);
    for (const std::string& code : today)
        if (!IsPlainCode(code)) return CompareAsText(yesterday, today);
    MemberChanges changes;
    std::vector<bool> gone(parts.size(), false);
    for (const std::string& code : today) {
        const auto found = places.find(code);
        const bool held = found != places.end() && !gone[found->second];
        if (held) gone[found->second] = true;
        changes.joined.push_back(!held);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (gone[i]) continue;
        if (!changes.departed.empty()) changes.departed += ',';  // a part is never empty: it has its quotes
        changes.departed += parts[i];
    }
    return changes;
}

}  // namespace

MemberChanges CompareMembers(std::string_view yesterday, const std::vector<std::string>& today) {
    // A sample's members are mostly the same from one day to the next, so the day loop asks with the same
    // list and codes day after day: the comparison is made again only when either differs from the last.
    using Members = std::pair<std::string, std::vector<std::string>>;
    return LastMadeFor(Members(yesterday, today),
                       [](const Members& members) { return Compared(members.first, members.second); });
}

}  // namespace qv::indexes
