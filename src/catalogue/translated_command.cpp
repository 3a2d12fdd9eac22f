// A command under translation with the places of its replacements. One thread at a time.
#include "catalogue/translated_command.h"

#include <algorithm>

namespace qv::catalogue {

void TranslatedCommand::ReplaceAll(std::string_view find, std::string_view replacement, TranslatedPlace::Kind kind,
                                   const std::vector<std::string>& views, const std::string& source) {
    if (find.empty()) return;
    std::vector<std::size_t> hits;
    for (std::size_t at = text_.find(find); at != std::string::npos; at = text_.find(find, at + find.size()))
        hits.push_back(at);
    if (hits.empty()) return;
    ReplaceSpans(hits, find.size(), replacement, kind, views, source);
}

void TranslatedCommand::InsertAt(std::size_t offset, std::string_view text, TranslatedPlace::Kind kind,
                                 const std::vector<std::string>& views) {
    ReplaceSpans({offset}, 0, text, kind, views, {});
}

void TranslatedCommand::ReplaceSpans(const std::vector<std::size_t>& hits, std::size_t length,
                                     std::string_view replacement, TranslatedPlace::Kind kind,
                                     const std::vector<std::string>& views, const std::string& source) {
    const std::ptrdiff_t growth = static_cast<std::ptrdiff_t>(replacement.size()) - static_cast<std::ptrdiff_t>(length);
    // The hits lie in ascending order and do not overlap, so their ends ascend too: each place finds the hits
    // around it by a binary search, and a command with many hits and places costs no more than its size.
    const auto first_ending_at_or_after = [&](std::size_t offset) {
        return std::lower_bound(hits.begin(), hits.end(), offset,
                                [length](std::size_t hit, std::size_t at) { return hit + length < at; });
    };
    // Where an old offset lands: shifted by every replacement that ends at or before it; the end of a place
    // stays in front of text put in right where the place ends.
    auto moved = [&](std::size_t offset, bool place_end) {
        auto after = first_ending_at_or_after(offset);
        if (after != hits.end() && *after + length == offset && (length > 0 || !place_end)) ++after;
        const std::ptrdiff_t shifted = after - hits.begin();
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset) + shifted * growth);
    };

    std::vector<TranslatedPlace> kept;
    for (TranslatedPlace place : places_) {
        // The hits that overlap the place run from the first that ends after its beginning to the last that
        // begins before its end; a place survives only hits that lie wholly inside it, and a view none.
        const auto first = std::upper_bound(hits.begin(), hits.end(), place.begin,
                                            [length](std::size_t at, std::size_t hit) { return at < hit + length; });
        const auto past = std::lower_bound(first, hits.end(), place.end);
        if (first != past) {
            const bool inside = *first >= place.begin && *(past - 1) + length <= place.end;
            if (!inside || place.kind == TranslatedPlace::Kind::View) continue;
        }
        place.begin = moved(place.begin, false);
        place.end = moved(place.end, true);
        kept.push_back(std::move(place));
    }

    std::string result;
    result.reserve(text_.size() + hits.size() * replacement.size());
    std::size_t from = 0;
    for (std::size_t hit : hits) {
        result.append(text_, from, hit - from);
        kept.push_back({kind, result.size(), result.size() + replacement.size(), views, source});
        result.append(replacement);
        from = hit + length;
    }
    result.append(text_, from, std::string::npos);
    text_ = std::move(result);
    places_ = std::move(kept);
}

}  // namespace qv::catalogue
