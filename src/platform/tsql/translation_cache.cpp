// Kept translations by query text. One thread at a time per cache.
#include "platform/tsql/translation_cache.h"

#include <optional>
#include <utility>

#include "platform/tsql/parser.h"

namespace qv::tsql {
namespace {

// Texts kept at most; when full the cache starts empty again (a connection runs few distinct texts).
constexpr std::size_t kTextsKept = 256;

// One snapshot of the databases while it lives.
class Snapshot {
public:
    explicit Snapshot(Session& session) : session_(session) { session_.BeginSnapshot(); }
    ~Snapshot() { session_.EndSnapshot(); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    Session& session_;
};

}  // namespace

std::vector<ado::ResultSet> TranslationCache::Run(std::string_view text, Session& session) {
    const TextLiterals literals = LiftTextLiterals(text);
    const auto found = kept_.find(literals.shape);
    if (found != kept_.end()) {
        const Snapshot snapshot(session);
        const Kept& kept = found->second;
        if (auto params = ParamsOf(kept, literals);
            params && session.TranslationSettingsNow(kept.lookups) == kept.settings)
            return RunTranslated(kept.translation, session, *params);
        return RunAndKeep(literals, Parse(text, literals.lifted), session);
    }
    const Batch batch = Parse(text, literals.lifted);
    if (!MayKeepTranslation(batch)) return RunBatch(batch, session);
    if (seen_.size() >= kTextsKept) seen_.clear();
    if (seen_.insert(TextHash{}(literals.shape)).second) return RunBatch(batch, session);
    const Snapshot snapshot(session);
    return RunAndKeep(literals, batch, session);
}

std::optional<std::vector<vb::Variant>> TranslationCache::ParamsOf(const Kept& kept, const TextLiterals& literals) {
    const std::vector<std::string>& values = literals.values;
    if (values.size() != kept.values.size()) return std::nullopt;
    for (const std::int32_t place : kept.fixed)
        if (values[std::size_t(place)] != kept.values[std::size_t(place)]) return std::nullopt;
    // The translation gave literals of one value one parameter: the same literals must still agree, and
    // the values of two parameters still differ.
    std::vector<vb::Variant> params;
    std::unordered_set<std::string_view> taken;
    for (const std::vector<std::int32_t>& places : kept.translation.literals) {
        const std::string& value = values[std::size_t(places.front())];
        for (const std::int32_t place : places)
            if (values[std::size_t(place)] != value) return std::nullopt;
        if (!taken.insert(value).second) return std::nullopt;
        params.emplace_back(value);
    }
    return params;
}

std::vector<ado::ResultSet> TranslationCache::RunAndKeep(const TextLiterals& literals, const Batch& batch,
                                                         Session& session) {
    session.TakeLookups();
    std::optional<Translation> translation;
    std::vector<ado::ResultSet> results = RunBatch(batch, session, &translation);
    if (!translation) return results;
    // Read in the snapshot the translation read the objects in: they are the objects it was made from.
    Lookups lookups = session.TakeLookups();
    TranslationSettings settings = session.TranslationSettingsNow(lookups);
    std::vector<bool> taken(literals.values.size(), false);
    for (const std::vector<std::int32_t>& places : translation->literals)
        for (const std::int32_t place : places) taken[std::size_t(place)] = true;
    std::vector<std::int32_t> fixed;
    for (std::size_t place = 0; place < taken.size(); ++place)
        if (!taken[place]) fixed.push_back(std::int32_t(place));
    if (kept_.size() >= kTextsKept && !kept_.contains(literals.shape)) kept_.clear();
    kept_.insert_or_assign(literals.shape, Kept{std::move(lookups), std::move(settings), std::move(*translation),
                                                literals.values, std::move(fixed)});
    return results;
}

}  // namespace qv::tsql
