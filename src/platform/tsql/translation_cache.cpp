// Kept translations by query text: each connection's, and the process's. One thread at a time per cache;
// the process's under a mutex.
#include "platform/tsql/translation_cache.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>
#include <variant>

#include "platform/tsql/parser.h"
#include "platform/tsql/scratch_names.h"
#include "platform/tsql/scratch_renaming.h"

namespace qv::tsql {
namespace {

// Texts kept at most, per connection and in the process; when full the cache starts empty again (a
// program runs few distinct texts).
constexpr std::size_t kTextsKept = 256;

// One snapshot of the databases while it lives, for a batch that only reads (`reads`). A batch that
// writes runs outside any read transaction: an open snapshot is paused for it, so its write lock ends with
// it.
class Snapshot {
public:
    Snapshot(Session& session, bool reads) : session_(reads ? &session : nullptr) {
        if (session_) {
            session_->BeginSnapshot();
        } else {
            session.PauseSnapshot();
        }
    }
    ~Snapshot() {
        if (session_) session_->EndSnapshot();
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    Session* session_;
};

// Whether the statements translated as `translations` only read. An IF's condition reads, but the branch it
// did not take may write.
bool OnlyRead(const std::vector<Translation>& translations) {
    for (const Translation& translation : translations)
        if (!translation.columns || translation.held) return false;
    return true;
}

// Whether `session` runs under the SET options and IDENTITY_INSERT tables `settings` were read under: a
// translation made under others may differ.
bool UnderEqualOptions(Session& session, const TranslationSettings& settings) {
    return session.options == settings.options && session.IdentityInsertTables() == settings.identity_insert;
}

// What a translation read (the lookups since the last TakeLookups) and the settings read after them; for a
// batch that writes, whether those lookups, asked again after the reading, answer the same: one another
// connection changed since the translation read it is then found changed.
struct Reading {
    Lookups lookups;
    TranslationSettings settings;
    bool same = true;
};

Reading ReadSettings(Session& session, bool writes) {
    Reading reading{session.TakeLookups(), {}, true};
    reading.settings = session.TranslationSettingsNow(reading.lookups);
    if (writes) {
        reading.same = AnswersAgain(reading.lookups, session);
        session.TakeLookups();
    }
    return reading;
}

// Whether `batch` only reads: queries only, none of them SELECT INTO.
bool OnlyReads(const Batch& batch) {
    for (const Statement& statement : batch.statements) {
        const auto* select = std::get_if<SelectStmt>(&statement.node);
        if (!select) return false;
        for (const SelectCore& core : select->query.cores)
            if (core.into) return false;
    }
    return true;
}

// Whether some parameter of `translations` takes the literal at `place` and every one that takes it reads it
// as `reading`.
bool ReadOnlyAs(const std::vector<Translation>& translations, std::size_t place, LiteralReading reading) {
    bool read = false;
    for (const Translation& translation : translations)
        for (std::size_t i = 0; i < translation.literals.size(); ++i)
            for (const std::int32_t taken : translation.literals[i]) {
                if (std::size_t(taken) != place) continue;
                if (translation.readings[i] != reading) return false;
                read = true;
            }
    return read;
}

// Whether each literal at a place where `marks` (those of the text `translations` were made from) and
// `other` differ is a number that `translations` read as the nearest double of its digits, after the minus
// sign written before it in `marks` (LiteralReading::NegatedNumber) or with none there (Number): what a
// float or real column takes. The translation of such a number is the same whether its digits are whole
// or decimal and whether a minus sign stands before them, but for that sign's reading; the places where
// the signs differ are added to `flipped`.
bool ReadAsDoublesWhereMarksDiffer(const std::vector<Translation>& translations, const std::vector<LiteralMark>& marks,
                                   const std::vector<LiteralMark>& other, std::vector<std::int32_t>& flipped) {
    if (marks.size() != other.size()) return false;
    for (std::size_t place = 0; place < marks.size(); ++place) {
        if (marks[place] == other[place]) continue;
        if (marks[place].kind == '\0' || other[place].kind == '\0') return false;
        const LiteralReading wanted = marks[place].negated ? LiteralReading::NegatedNumber : LiteralReading::Number;
        if (!ReadOnlyAs(translations, place, wanted)) return false;
        if (marks[place].negated != other[place].negated) flipped.push_back(std::int32_t(place));
    }
    return true;
}

// Whether each text literal whose length differs between `values` (those of the text `translations` were
// made from) and `other`, at the places `marks` tells texts, is taken by `translations` as a value of its
// own only (LiteralReading::OwnText): its type there has no length, so a text of any length is translated
// alike. A text that no parameter takes, or that one reads as a text of its length, is not.
bool OwnTextsWhereLengthsDiffer(const std::vector<Translation>& translations, const std::vector<LiteralMark>& marks,
                                const std::vector<std::string>& values, const std::vector<std::string>& other) {
    for (std::size_t place = 0; place < marks.size(); ++place) {
        if (marks[place].kind != '\0' || CharacterCount(values[place]) == CharacterCount(other[place])) continue;
        if (!ReadOnlyAs(translations, place, LiteralReading::OwnText)) return false;
    }
    return true;
}

// Whether `translations` take a text literal as a value of its own (a text an INSERT or UPDATE writes): only
// such translations serve texts whose texts have other lengths (see OwnTextsWhereLengthsDiffer).
bool TakeOwnTexts(const std::vector<Translation>& translations) {
    return std::any_of(translations.begin(), translations.end(), [](const Translation& translation) {
        return std::find(translation.readings.begin(), translation.readings.end(), LiteralReading::OwnText) !=
               translation.readings.end();
    });
}

// The shape of `shape` blind to the kinds and signs of its numbers and the lengths of its texts.
std::string BlindShape(std::string_view shape) {
    return LengthBlindShape(NumberBlindShape(shape));
}

// The shape the first run of `batch` (of the text of shape `shape`) in the process is noted under: for one
// INSERT … VALUES, whose translation serves texts that differ in the lengths of the texts it writes and the
// kinds and signs of its numbers (see FindKept), its shape blind to those, so that the second of such texts
// is kept for the others; for any other batch, whose texts' lengths mostly give their types, the shape
// itself, so that texts run once with a text of each length are not each kept.
std::string FirstRunShape(const Batch& batch, const std::string& shape) {
    if (batch.statements.size() != 1) return shape;
    const auto* insert = std::get_if<InsertStmt>(&batch.statements.front().node);
    return insert && !insert->rows.empty() ? BlindShape(shape) : shape;
}

// The reading of a number after a minus sign where `reading` reads it without one, and the other way round.
LiteralReading SignFlipped(LiteralReading reading) {
    return reading == LiteralReading::Number ? LiteralReading::NegatedNumber : LiteralReading::Number;
}

// The batch of `text` (whose literals are `literals`), parsed afresh and counted.
Batch ParseCounted(std::string_view text, const TextLiterals& literals) {
    ++BatchesTranslated();
    return Parse(text, literals.lifted);
}

}  // namespace

std::uint64_t& BatchesTranslated() {
    thread_local std::uint64_t translated = 0;
    return translated;
}

std::uint64_t& TextsLifted() {
    thread_local std::uint64_t lifted = 0;
    return lifted;
}

struct TranslationCache::Shared {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const Kept>, TextHash, std::equal_to<>> kept;
    std::unordered_set<std::size_t> seen;  // the hashes of the texts run once

    std::shared_ptr<const Kept> Find(std::string_view shape) {
        const std::lock_guard lock(mutex);
        const auto found = kept.find(shape);
        return found == kept.end() ? nullptr : found->second;
    }
    // Whether `shape` (see FirstRunShape) is run for the first time in the process (and notes that it was).
    bool FirstRun(std::string_view shape) {
        const std::lock_guard lock(mutex);
        if (seen.size() >= kTextsKept) seen.clear();
        return seen.insert(TextHash{}(shape)).second;
    }
    void Keep(const std::string& shape, const Kept& made) {
        auto shared = std::make_shared<const Kept>(made);
        const std::lock_guard lock(mutex);
        if (kept.size() >= kTextsKept && !kept.contains(shape)) kept.clear();
        kept.insert_or_assign(shape, std::move(shared));
    }
};

TranslationCache::Shared& TranslationCache::Process() {
    static Shared shared;
    return shared;
}

std::vector<ado::ResultSet> TranslationCache::Run(std::string_view text, Session& session) {
    const std::size_t hash = TextHash{}(text);
    if (std::optional<std::vector<ado::ResultSet>> results = RunServedAgain(text, hash, session))
        return std::move(*results);
    ++TextsLifted();
    const TextLiterals literals = LiftLiterals(text);
    if (const std::optional<Found> found = FindKept(literals)) {
        const auto& [shape, kept, flipped] = *found;
        const Snapshot snapshot(session, OnlyRead(kept.translations));
        if (auto params = ParamsOf(kept, literals, flipped)) {
            std::optional<std::vector<ado::ResultSet>> results;
            if (kept.scratch_names != literals.scratch_names) {
                // Kept under the text's very shape, not a sibling's: no text of that shape is served by the
                // entry under its former names any more.
                Kept* own = shape == literals.shape ? &kept : nullptr;
                if (const Kept* renamed = TakeRenamed(literals, kept, own, session))
                    results = RunTranslated(renamed->translations, session, *params);
            } else if (session.TranslationSettingsNow(kept.lookups) == kept.settings) {
                served_.Keep(text, hash, Served{&kept, kept.serial, *params});
                results = RunTranslated(kept.translations, session, *params);
            }
            if (results) return std::move(*results);
        }
        return RunAndKeep(literals, ParseCounted(text, literals), session);
    }
    if (const std::shared_ptr<const Kept> shared = Process().Find(literals.shape)) {
        const Snapshot snapshot(session, OnlyRead(shared->translations));
        if (auto params = ParamsOf(*shared, literals)) {
            const Kept* kept = shared->scratch_names == literals.scratch_names
                                   ? TakeOver(literals.shape, *shared, session)
                                   : TakeRenamed(literals, *shared, nullptr, session);
            if (kept)
                if (auto results = RunTranslated(kept->translations, session, *params)) return std::move(*results);
        }
        return RunAndKeep(literals, ParseCounted(text, literals), session);
    }
    // What earlier batches looked up (with the objects found) is of no use from here on.
    session.TakeLookups();
    const Batch batch = ParseCounted(text, literals);
    const Snapshot snapshot(session, OnlyReads(batch));
    if (!MayKeepTranslation(batch) || Process().FirstRun(FirstRunShape(batch, literals.shape)))
        return RunBatch(batch, session);
    return RunAndKeep(literals, batch, session);
}

TextLiterals TranslationCache::LiftLiterals(std::string_view text) {
    const ScratchNameTest scratch = ScratchNames();
    for (const Lifted& earlier : lifted_)
        if (earlier.scratch == scratch)
            if (std::optional<TextLiterals> literals = LiftLikeShape(earlier.literals, text, scratch))
                return std::move(*literals);
    TextLiterals literals = LiftTextLiterals(text, scratch);
    // Kept are the texts that name scratch tables, which come again with the next call's names; a text of other
    // literals is mostly one made afresh (a day's statement of a back-test) and would not pay for its copy.
    if (literals.scratch_names.empty()) return literals;
    Lifted kept{literals, scratch};
    if (lifted_.size() < kLiftsKept)
        lifted_.push_back(std::move(kept));
    else
        lifted_[lifts_ % kLiftsKept] = std::move(kept);
    ++lifts_;
    return literals;
}

const TranslationCache::Kept* TranslationCache::TakeOver(const std::string& shape, const Kept& shared,
                                                         Session& session) {
    if (!UnderEqualOptions(session, shared.settings)) return nullptr;
    // Read before the objects are asked again: outside a snapshot (a batch that writes), an object another
    // connection changes in between moves the reading, so the translation is not served afterwards.
    TranslationSettings settings = session.TranslationSettingsNow(shared.lookups);
    session.TakeLookups();
    if (!AnswersAgain(shared.lookups, session)) return nullptr;
    Kept kept = shared;
    kept.lookups = session.TakeLookups();
    kept.settings = std::move(settings);
    return &Keep(shape, std::move(kept));
}

const TranslationCache::Kept* TranslationCache::TakeRenamed(const TextLiterals& literals, const Kept& made, Kept* own,
                                                            Session& session) {
    if (!UnderEqualOptions(session, made.settings)) return nullptr;
    std::optional<ScratchRenaming> renaming = RenamingOf(made.scratch_names, literals.scratch_names);
    if (!renaming) return nullptr;
    // Read before the objects are asked again, as TakeOver reads them, for the names they are to be asked
    // under: outside a snapshot (a batch that writes), an object another connection changes in between
    // moves the reading, so the translation is not served afterwards. Should the look-ups name other
    // databases or names, the settings are read after them, and the objects asked once more outside a
    // snapshot, as a batch translated afresh is kept (RunAndKeep).
    const Lookups foreseen = NamesAskedAgain(made.lookups, *renaming);
    TranslationSettings settings = session.TranslationSettingsNow(foreseen);
    session.TakeLookups();
    if (!AnswersAgain(made.lookups, session, &*renaming) || !MayRename(made.translations, *renaming)) return nullptr;
    Lookups lookups = session.TakeLookups();
    if (lookups.databases != foreseen.databases || lookups.names != foreseen.names) {
        settings = session.TranslationSettingsNow(lookups);
        if (!OnlyRead(made.translations)) {
            ScratchRenaming again{renaming->from, renaming->to, {}};
            const bool same = AnswersAgain(made.lookups, session, &again) && again.found == renaming->found;
            session.TakeLookups();
            if (!same) return nullptr;
        }
    }
    if (own) {
        // The same shape: the blind shapes that lead to it stay as they are.
        Rename(own->translations, *renaming);
        own->lookups = std::move(lookups);
        own->settings = std::move(settings);
        own->values = literals.values;
        own->scratch_names = literals.scratch_names;
        own->serial = ++serials_;
        return own;
    }
    std::vector<Translation> translations = made.translations;
    Rename(translations, *renaming);
    Kept kept{std::move(lookups), std::move(settings), std::move(translations),
              literals.values,    made.fixed,          literals.scratch_names};
    return &Keep(literals.shape, std::move(kept));
}

const TranslationCache::Kept& TranslationCache::Keep(const std::string& shape, Kept kept) {
    if (kept_.size() >= kTextsKept && !kept_.contains(shape)) {
        served_.Clear();
        kept_.clear();
        by_number_blind_shape_.clear();
        by_blind_shape_.clear();
    }
    kept.serial = ++serials_;
    std::string number_blind = NumberBlindShape(shape);
    if (TakeOwnTexts(kept.translations)) by_blind_shape_.insert_or_assign(LengthBlindShape(number_blind), shape);
    by_number_blind_shape_.insert_or_assign(std::move(number_blind), shape);
    return kept_.insert_or_assign(shape, std::move(kept)).first->second;
}

std::optional<TranslationCache::Found> TranslationCache::FindKept(const TextLiterals& literals) {
    if (const auto found = kept_.find(literals.shape); found != kept_.end())
        return Found{found->first, found->second, {}};
    if (!literals.lifted) return std::nullopt;
    // The sibling of the same lengths first: of those blind to lengths too only the last kept is known.
    const std::string number_blind = NumberBlindShape(literals.shape);
    if (auto found = SiblingOf(literals, by_number_blind_shape_, number_blind)) return found;
    return SiblingOf(literals, by_blind_shape_, LengthBlindShape(number_blind));
}

std::optional<TranslationCache::Found> TranslationCache::SiblingOf(const TextLiterals& literals,
                                                                   const ShapesByBlindShape& siblings,
                                                                   const std::string& blind) {
    const auto sibling = siblings.find(blind);
    if (sibling == siblings.end()) return std::nullopt;
    const auto found = kept_.find(sibling->second);
    if (found == kept_.end()) return std::nullopt;
    const std::vector<LiteralMark> marks = LiteralMarks(found->first), wanted = LiteralMarks(literals.shape);
    std::vector<std::int32_t> flipped;
    if (marks.size() != found->second.values.size() || wanted.size() != literals.values.size() ||
        !ReadAsDoublesWhereMarksDiffer(found->second.translations, marks, wanted, flipped) ||
        !OwnTextsWhereLengthsDiffer(found->second.translations, marks, found->second.values, literals.values))
        return std::nullopt;
    return Found{found->first, found->second, std::move(flipped)};
}

std::optional<std::vector<ado::ResultSet>> TranslationCache::RunServedAgain(std::string_view text, std::size_t hash,
                                                                            Session& session) {
    const Served* served = served_.Find(text, hash);
    if (!served || served->kept->serial != served->serial) return std::nullopt;
    const Kept& kept = *served->kept;
    const Snapshot snapshot(session, OnlyRead(kept.translations));
    if (session.TranslationSettingsNow(kept.lookups) != kept.settings) return std::nullopt;
    // A condition that no longer holds as it did leaves the text to be run afresh.
    return RunTranslated(kept.translations, session, served->params);
}

std::optional<std::vector<std::vector<vb::Variant>>> TranslationCache::ParamsOf(
    const Kept& kept, const TextLiterals& literals, const std::vector<std::int32_t>& flipped) {
    const std::vector<std::string>& values = literals.values;
    if (values.size() != kept.values.size()) return std::nullopt;
    for (const std::int32_t place : kept.fixed)
        if (values[std::size_t(place)] != kept.values[std::size_t(place)]) return std::nullopt;
    std::vector<std::vector<vb::Variant>> params;
    params.reserve(kept.translations.size());
    for (const Translation& translation : kept.translations) {
        // The translation gave text literals of one value one parameter (LiteralReading::SharedText): the
        // same literals must still agree, and the values of two such parameters still differ.
        std::vector<vb::Variant>& own = params.emplace_back();
        own.reserve(translation.literals.size());
        std::vector<std::string_view> taken;  // the values of its shared parameters: a statement has few
        for (std::size_t i = 0; i < translation.literals.size(); ++i) {
            const std::vector<std::int32_t>& places = translation.literals[i];
            const std::string& value = values[std::size_t(places.front())];
            LiteralReading reading = translation.readings[i];
            if (std::find(flipped.begin(), flipped.end(), places.front()) != flipped.end())
                reading = SignFlipped(reading);
            if (reading == LiteralReading::SharedText) {
                for (const std::int32_t place : places)
                    if (values[std::size_t(place)] != value) return std::nullopt;
                if (std::find(taken.begin(), taken.end(), value) != taken.end()) return std::nullopt;
                taken.push_back(value);
            }
            own.push_back(LiteralValue(reading, value));
        }
    }
    return params;
}

std::vector<ado::ResultSet> TranslationCache::RunAndKeep(const TextLiterals& literals, const Batch& batch,
                                                         Session& session) {
    session.TakeLookups();
    std::vector<Translation> translations;
    // A batch that makes a table is read right before it makes it: what it looked up after (the table it
    // made) is no part of what its translations read.
    std::optional<Reading> before_making;
    std::vector<ado::ResultSet> results =
        RunBatch(batch, session, &translations, [&] { before_making = ReadSettings(session, true); });
    if (translations.empty()) return results;
    // Read in the snapshot the translation read the objects in: they are the objects it was made from.
    // Outside a snapshot (a batch that writes) the objects are asked again after the reading.
    Reading reading = before_making ? std::move(*before_making) : ReadSettings(session, !OnlyRead(translations));
    if (!reading.same) return results;
    Lookups& lookups = reading.lookups;
    TranslationSettings& settings = reading.settings;
    std::vector<bool> taken(literals.values.size(), false);
    for (const Translation& translation : translations)
        for (const std::vector<std::int32_t>& places : translation.literals)
            for (const std::int32_t place : places) taken[std::size_t(place)] = true;
    std::vector<std::int32_t> fixed;
    for (std::size_t place = 0; place < taken.size(); ++place)
        if (!taken[place]) fixed.push_back(std::int32_t(place));
    Process().Keep(literals.shape,
                   Keep(literals.shape, Kept{std::move(lookups), std::move(settings), std::move(translations),
                                             literals.values, std::move(fixed), literals.scratch_names}));
    return results;
}

}  // namespace qv::tsql
