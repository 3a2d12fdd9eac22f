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
    const auto found = kept_.find(text);
    if (found != kept_.end()) {
        const Snapshot snapshot(session);
        const Kept& kept = found->second;
        if (session.TranslationSettingsNow(kept.lookups) == kept.settings)
            return RunTranslated(kept.translation, session);
        return RunAndKeep(text, Parse(text), session);
    }
    const Batch batch = Parse(text);
    if (!MayKeepTranslation(batch)) return RunBatch(batch, session);
    if (seen_.size() >= kTextsKept) seen_.clear();
    if (seen_.insert(TextHash{}(text)).second) return RunBatch(batch, session);
    const Snapshot snapshot(session);
    return RunAndKeep(text, batch, session);
}

std::vector<ado::ResultSet> TranslationCache::RunAndKeep(std::string_view text, const Batch& batch, Session& session) {
    session.TakeLookups();
    std::optional<Translation> translation;
    std::vector<ado::ResultSet> results = RunBatch(batch, session, &translation);
    if (!translation) return results;
    // Read in the snapshot the translation read the objects in: they are the objects it was made from.
    Lookups lookups = session.TakeLookups();
    TranslationSettings settings = session.TranslationSettingsNow(lookups);
    if (kept_.size() >= kTextsKept && !kept_.contains(text)) kept_.clear();
    kept_.insert_or_assign(std::string(text), Kept{std::move(lookups), std::move(settings), std::move(*translation)});
    return results;
}

}  // namespace qv::tsql
