// A command under translation with the places of its replacements. One thread at a time.
#include "catalogue/translated_command.h"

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
    // Where an old offset lands: shifted by every replacement that ends at or before it; the end of a place
    // stays in front of text put in right where the place ends.
    auto moved = [&](std::size_t offset, bool place_end) {
        std::ptrdiff_t shift = 0;
        for (std::size_t hit : hits)
            if (hit + length < offset || (hit + length == offset && (length > 0 || !place_end))) shift += growth;
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset) + shift);
    };

    std::vector<TranslatedPlace> kept;
    for (TranslatedPlace place : places_) {
        bool broken = false;
        for (std::size_t hit : hits) {
            const std::size_t hit_end = hit + length;
            if (hit_end <= place.begin || hit >= place.end) continue;  // outside the place
            const bool inside = hit >= place.begin && hit_end <= place.end;
            if (!inside || place.kind == TranslatedPlace::Kind::View) broken = true;
        }
        if (broken) continue;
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
