// The translations of the batches run, kept by the shape of their text (the text with its literals
// lifted out, see LiftTextLiterals; the translation takes their values as parameters): a batch of
// queries, or of one INSERT, UPDATE or DELETE, that reads no variable is kept from the second run of its
// shape in the process on (a text run once, such as one that carries the time, costs nothing more), then
// run as translated for as long as the settings its translation read are equal to those it was translated
// under (TranslationSettings: the SET options, IDENTITY_INSERT, the objects its names could find) and the
// literals whose values decided it are the same (those no parameter takes; text literals that share a
// parameter still equal, and no two such parameters' equal). For queries the settings are read in the
// same snapshot as the queries run in, so what they say holds for them; a change runs outside one (a read
// transaction cannot write), and its settings are read before its objects are asked again, so a change of
// those objects in between is seen the next time. Anything else is parsed and run afresh.
// Each connection keeps its own (checked by the connection's cheap stamp of the objects); every
// translation kept is also kept for the whole process, so that another connection, a new one included,
// takes it over when its lookups, asked again there, answer exactly as they did (the same objects with
// the same columns, the same databases) under equal options: a translation made there would be the same.
// One cache per connection, used from one thread at a time; the process's translations take a mutex.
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

// The batches this thread's translation caches parsed and translated afresh (a batch run from a kept
// translation is not counted), so that a caller can tell whether kept translations served a call: take a
// copy before the call and subtract.
std::uint64_t& BatchesTranslated();

class TranslationCache {
public:
    // Runs the T-SQL batch `text` on `session` as RunBatch(Parse(text), session) does.
    std::vector<ado::ResultSet> Run(std::string_view text, Session& session);

private:
    struct Kept {
        Lookups lookups;  // its names and where they were looked up
        TranslationSettings settings;
        std::vector<Translation> translations;  // one per query of the batch
        std::vector<std::string> values;        // the text literals of the text it was made from
        std::vector<std::int32_t> fixed;        // the places of those no parameter takes
    };
    // Lets the texts be found by a string_view without copying them.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // The values of the parameters of each of `kept`'s translations in a text of its shape whose text
    // literals are `literals`; nothing when the translations do not serve that text.
    static std::optional<std::vector<std::vector<vb::Variant>>> ParamsOf(const Kept& kept,
                                                                         const TextLiterals& literals);
    // Translates and runs `batch` (of the text whose literals are `literals`) within the snapshot, and
    // keeps its translation.
    std::vector<ado::ResultSet> RunAndKeep(const TextLiterals& literals, const Batch& batch, Session& session);
    // Keeps `shared`, a translation another connection made, on this connection when `session`'s lookups
    // answer now, within the snapshot, as they did for it, under equal options; nothing otherwise.
    const Kept* TakeOver(const std::string& shape, const Kept& shared, Session& session);
    // Keeps `kept` for `shape` on this connection.
    const Kept& Keep(const std::string& shape, Kept kept);

    std::unordered_map<std::string, Kept, TextHash, std::equal_to<>> kept_;
    // The process's kept translations and the texts it ran once.
    struct Shared;
    static Shared& Process();
};

}  // namespace qv::tsql
