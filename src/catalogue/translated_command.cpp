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

    const std::ptrdiff_t growth =
        static_cast<std::ptrdiff_t>(replacement.size()) - static_cast<std::ptrdiff_t>(find.size());
    // Where an old offset lands: shifted by every replacement that ends at or before it.
    auto moved = [&](std::size_t offset) {
        std::ptrdiff_t shift = 0;
        for (std::size_t hit : hits)
            if (hit + find.size() <= offset) shift += growth;
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(offset) + shift);
    };

    std::vector<TranslatedPlace> kept;
    for (TranslatedPlace place : places_) {
        bool broken = false;
        for (std::size_t hit : hits) {
            const std::size_t hit_end = hit + find.size();
            if (hit_end <= place.begin || hit >= place.end) continue;  // outside the place
            const bool inside = hit >= place.begin && hit_end <= place.end;
            if (!inside || place.kind == TranslatedPlace::Kind::View) broken = true;
        }
        if (broken) continue;
        place.begin = moved(place.begin);
        place.end = moved(place.end);
        kept.push_back(std::move(place));
    }

    std::string result;
    result.reserve(text_.size() + hits.size() * replacement.size());
    std::size_t from = 0;
    for (std::size_t hit : hits) {
        result.append(text_, from, hit - from);
        kept.push_back({kind, result.size(), result.size() + replacement.size(), views, source});
        result.append(replacement);
        from = hit + find.size();
    }
    result.append(text_, from, std::string::npos);
    text_ = std::move(result);
    places_ = std::move(kept);
}

}  // namespace qv::catalogue
