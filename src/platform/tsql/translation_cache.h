// The translations of the batches run, kept by the shape of their text (the text with its literals
// lifted out, see LiftTextLiterals; the translation takes their values as parameters): a batch of
// queries, or of one INSERT, UPDATE or DELETE, that reads no variable is kept from the second run of its
// shape in the process on, for an INSERT … VALUES the lengths of the texts it writes and the kinds and signs
// of its numbers aside (a text run once, such as one that carries the time, costs nothing more), and so
// is one that makes a table by SELECT … INTO after IFs whose branches only drop, or that drops one table in
// an IF's branch (kept as the IFs went, with what it looked up before it made or dropped its table, while no
// other DROP ran and nothing ran after that drop; run again only while each IF goes alike), then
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
// Texts that differ in the names of a caller's scratch tables as well (see scratch_names.h) share one
// kept translation: it serves another such text once the objects it looked up, asked again under that
// text's names, answer as they did but for the tables' names (scratch_renaming.h).
// A text the connection served from a kept translation keeps the parameter values it gave (for the few
// hundred texts served last), so its next runs skip lifting and reading its literals again (the settings
// are still checked each time).
// One cache per connection, used from one thread at a time; the process's translations take a mutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/tsql/interpreter.h"
#include "platform/tsql/lexer.h"
#include "platform/tsql/recent_texts.h"
#include "platform/tsql/session.h"

namespace qv::tsql {

// The batches this thread's translation caches parsed and translated afresh (a batch run from a kept
// translation is not counted), so that a caller can tell whether kept translations served a call: take a
// copy before the call and subtract.
std::uint64_t& BatchesTranslated();

// The batch texts whose literals this thread's translation caches lifted out (LiftTextLiterals) to find
// their shape; a text the connection served from a kept translation before is not lifted again.
std::uint64_t& TextsLifted();

class TranslationCache {
public:
    // Runs the T-SQL batch `text` on `session` as RunBatch(Parse(text), session) does.
    std::vector<ado::ResultSet> Run(std::string_view text, Session& session);

private:
    struct Kept {
        Lookups lookups;  // its names and where they were looked up
        TranslationSettings settings;
        std::vector<Translation> translations;   // one per query of the batch
        std::vector<std::string> values;         // the text literals of the text it was made from
        std::vector<std::int32_t> fixed;         // the places of those no parameter takes
        std::vector<std::string> scratch_names;  // the scratch-table names of that text
        std::uint64_t serial = 0;                // tells this entry from any other kept for its shape
    };
    // A text served from the kept translation of its shape, with the values it gave that translation's
    // parameters: those values depend on the text and the entry alone, so while the entry is kept (its
    // serial the same) they serve the same text again without its literals lifted and read once more.
    struct Served {
        const Kept* kept = nullptr;  // in kept_ (the served texts are let go with it)
        std::uint64_t serial = 0;
        std::vector<std::vector<vb::Variant>> params;
    };
    static constexpr std::size_t kServedTextsKept = 256;
    // Lets the texts be found by a string_view without copying them.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // The translation kept for a text's shape (see FindKept), the shape it is kept by, and the places of the
    // text's numbers written with a minus sign where that shape has none, or the other way round.
    struct Found {
        const std::string& shape;
        Kept& kept;
        std::vector<std::int32_t> flipped;
    };
    // The values of the parameters of each of `kept`'s translations in a text of its shape whose text
    // literals are `literals`, the numbers at the places `flipped` read with the opposite sign; nothing
    // when the translations do not serve that text.
    static std::optional<std::vector<std::vector<vb::Variant>>> ParamsOf(const Kept& kept, const TextLiterals& literals,
                                                                         const std::vector<std::int32_t>& flipped = {});
    // Translates and runs `batch` (of the text whose literals are `literals`) within the snapshot, and
    // keeps its translation.
    std::vector<ado::ResultSet> RunAndKeep(const TextLiterals& literals, const Batch& batch, Session& session);
    // Keeps `shared`, a translation another connection made, on this connection when `session`'s lookups
    // answer now, within the snapshot, as they did for it, under equal options; nothing otherwise.
    const Kept* TakeOver(const std::string& shape, const Kept& shared, Session& session);
    // Keeps `made`, a translation of a text of the shape of `literals` that named other scratch tables, for
    // the text of `literals` when `session`'s lookups under its names answer now, within the snapshot, as
    // they did for it but for the tables' names, under equal options (see scratch_renaming.h); nothing
    // otherwise. With `own`, `made` is this connection's entry for that very shape (which the text of other
    // names is not run by again), renamed where it is kept rather than copied.
    const Kept* TakeRenamed(const TextLiterals& literals, const Kept& made, Kept* own, Session& session);
    // Keeps `kept` for `shape` on this connection.
    const Kept& Keep(const std::string& shape, Kept kept);
    // The translation kept for the shape of `literals`: the one kept for that very shape, or else one kept
    // for a shape that differs from it only where a number is whole in one and decimal in the other or has a
    // minus sign before it in one only, at places whose numbers it reads as doubles (a float or real
    // column's value), which the translation of either text takes alike but for the sign's reading, and
    // where a text literal has another length, at places whose texts it takes as values of their own (the
    // values an INSERT or UPDATE writes), whose length no part of the translation reads.
    std::optional<Found> FindKept(const TextLiterals& literals);
    // The shapes of kept translations by a shape blind to some differences (see FindKept).
    using ShapesByBlindShape = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;
    // The translation `siblings` keeps for the shape `blind` of `literals`' shape, when it serves their text
    // (FindKept's checks); nothing otherwise.
    std::optional<Found> SiblingOf(const TextLiterals& literals, const ShapesByBlindShape& siblings,
                                   const std::string& blind);

    // Runs `text` (whose hash is `hash`) as the translation kept for its shape when this connection served
    // the very same text from that entry before and the settings it read are still equal; nothing otherwise.
    std::optional<std::vector<ado::ResultSet>> RunServedAgain(std::string_view text, std::size_t hash,
                                                              Session& session);
    // The literals of `text` (LiftTextLiterals under the process's scratch-name test), read off the shape of a
    // text lifted lately that names scratch tables when `text` has that shape (LiftLikeShape).
    TextLiterals LiftLiterals(std::string_view text);

    std::unordered_map<std::string, Kept, TextHash, std::equal_to<>> kept_;
    // The shape of the translation last kept for each shape blind to the kinds and signs of its numbers, and,
    // of those that take texts as values of their own, for each blind to the lengths of its texts as well
    // (see FindKept).
    ShapesByBlindShape by_number_blind_shape_;
    ShapesByBlindShape by_blind_shape_;
    RecentTexts<Served> served_{kServedTextsKept};
    // The texts naming scratch tables lifted last by a scan, for LiftLiterals.
    struct Lifted {
        TextLiterals literals;
        ScratchNameTest scratch = nullptr;
    };
    static constexpr std::size_t kLiftsKept = 8;
    std::vector<Lifted> lifted_;
    std::size_t lifts_ = 0;
    std::uint64_t serials_ = 0;
    // The process's kept translations and the texts it ran once.
    struct Shared;
    static Shared& Process();
};

}  // namespace qv::tsql
