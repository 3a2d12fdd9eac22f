// Events counted by name on one clock: a name's entry holds the clock when an event of that name (lower
// case, as the catalog compares names) last happened, and an event that may concern any name moves one
// entry for all of them. The latest entry of some names moves only with an event of one of them, so a
// reader that kept it can tell that none happened since. Names made once each (scratch tables named
// after the time) would pile up: past a number of names the entries go, as one event of any name.
// Plain data of one connection; its thread.
#pragma once

#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qv::sqlite {

class NameClock {
public:
    // An event of the lower-case `name`.
    void Note(const std::string& name);
    // An event that may concern any name.
    void NoteAny() { any_ = ++clock_; }
    // The latest event of one of `names` (compared ignoring case), an event of any name included.
    std::uint64_t Last(std::span<const std::string> names) const;
    // Moves with every event.
    std::uint64_t Now() const { return clock_; }

private:
    // Hash and equality of names ignoring ASCII case, so that a name is found as it is written, without a
    // lower-case copy of it. The hash is not declared noexcept, so the map keeps each entry's hash and
    // compares it before the names.
    struct CaselessHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct CaselessEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };

    // One bit for each value FilterBit gives, set for every name noted. Most names asked for were never
    // noted: a name whose bit is clear is known to be one of them without a look into the map, whose nodes
    // lie all over memory.
    static constexpr std::size_t kFilterBits = 4096;
    static std::size_t FilterBit(std::string_view name);

    std::uint64_t clock_ = 0;
    std::uint64_t any_ = 0;
    std::unordered_map<std::string, std::uint64_t, CaselessHash, CaselessEqual> noted_;
    std::bitset<kFilterBits> maybe_noted_;
};

}  // namespace qv::sqlite
