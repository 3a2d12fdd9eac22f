// The translations of the queries one connection ran, kept by the shape of their text (the text with its
// text literals lifted out, see LiftTextLiterals; the translation takes their values as parameters): a
// batch of one query that reads no variable is kept from the second run of its shape on (a text run once,
// such as one that carries the time, costs nothing more), then run as translated for as long as the
// settings its translation read are equal to those it was translated under (TranslationSettings: the SET
// options, IDENTITY_INSERT, the objects its names could find) and the text literals whose values decided
// it are the same (those no parameter takes; literals that share a parameter still equal, and no two
// parameters' equal). The settings are read in the same snapshot as the query runs in, so what they say
// holds for the query. Anything else is parsed and run afresh.
// One cache per connection, used from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/tsql/interpreter.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/session.h"

namespace qv::tsql {

class TranslationCache {
public:
    // Runs the T-SQL batch `text` on `session` as RunBatch(Parse(text), session) does.
    std::vector<ado::ResultSet> Run(std::string_view text, Session& session);

private:
    struct Kept {
        Lookups lookups;  // its names and where they were looked up
        TranslationSettings settings;
        Translation translation;
        std::vector<std::string> values;  // the text literals of the text it was made from
        std::vector<std::int32_t> fixed;  // the places of those no parameter takes
    };
    // Lets the texts be found by a string_view without copying them.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // The values of the parameters of `kept`'s translation in a text of its shape whose text literals are
    // `literals`; nothing when the translation does not serve that text.
    static std::optional<std::vector<vb::Variant>> ParamsOf(const Kept& kept, const TextLiterals& literals);
    // Translates and runs `batch` (of the text whose literals are `literals`) within the snapshot, and
    // keeps its translation.
    std::vector<ado::ResultSet> RunAndKeep(const TextLiterals& literals, const Batch& batch, Session& session);

    std::unordered_map<std::string, Kept, TextHash, std::equal_to<>> kept_;
    std::unordered_set<std::size_t> seen_;  // the hashes of the texts run once
};

}  // namespace qv::tsql
