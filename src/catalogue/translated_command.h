// A command under translation: its text, and the places where the translator put a permitted view (for a
// display name) or a sample's replacement (for a placeholder), kept right while later replacements move or
// break them. The check of the finished command reads these places. Plain value; one thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::catalogue {

struct TranslatedPlace {
    enum class Kind { View, Sample } kind = Kind::View;
    std::size_t begin = 0;  // byte offsets in the text
    std::size_t end = 0;
    std::vector<std::string> views;  // View: the one view written here; Sample: the views it may read
    std::string source;              // View: the FROM source that reads the view with its formula columns
};

class TranslatedCommand {
public:
    explicit TranslatedCommand(std::string text) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    const std::vector<TranslatedPlace>& places() const { return places_; }

    // Replaces every exact occurrence of `find`, left to right and without overlap, as VB's Replace does
    // with binary comparison, and records each replaced place. A place written earlier that a replacement
    // cuts into is forgotten, except a sample place, which keeps its bounds around what changed inside it.
    // `source` is recorded with a view place: where the view is read as a table, that source replaces it.
    void ReplaceAll(std::string_view find, std::string_view replacement, TranslatedPlace::Kind kind,
                    const std::vector<std::string>& views, const std::string& source = {});

    // Puts `text` in at byte offset `offset` and records it as one place; a view place the offset falls
    // strictly inside is forgotten.
    void InsertAt(std::size_t offset, std::string_view text, TranslatedPlace::Kind kind,
                  const std::vector<std::string>& views);

private:
    // Replaces the spans of `length` bytes at `hits` (ascending, not overlapping) by `replacement`.
    void ReplaceSpans(const std::vector<std::size_t>& hits, std::size_t length, std::string_view replacement,
                      TranslatedPlace::Kind kind, const std::vector<std::string>& views, const std::string& source);

    std::string text_;
    std::vector<TranslatedPlace> places_;
};

}  // namespace qv::catalogue
