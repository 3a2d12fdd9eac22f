// Kept translations taken for texts that name other scratch tables (see scratch_renaming.h).
#include "platform/tsql/scratch_renaming.h"

#include <algorithm>
#include <set>

#include "platform/tsql/lexer.h"

namespace qv::tsql {
namespace {

// The place in `names` of a name equal to `name` ignoring case, or nothing.
std::optional<std::size_t> PlaceOf(const std::vector<std::string>& names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameName(names[i], name)) return i;
    return std::nullopt;
}

char FoldedAscii(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Whether `text` holds `name`, ASCII letters compared ignoring case. The places where the name's first
// character stands (in either case) are found by find, which passes over a long text many bytes at a time.
bool Holds(std::string_view text, std::string_view name) {
    if (name.empty()) return !text.empty();  // as a search for nothing finds it at the start of a text
    const char upper = FoldedAscii(name[0]);
    const char lower = upper >= 'A' && upper <= 'Z' ? char(upper - 'A' + 'a') : upper;
    const auto rest_matches = [&](std::size_t at) {
        return std::equal(name.begin() + 1, name.end(), text.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                          [](char a, char b) { return FoldedAscii(a) == FoldedAscii(b); });
    };
    std::size_t next_upper = text.find(upper), next_lower = lower == upper ? text.npos : text.find(lower);
    for (;;) {
        const std::size_t at = std::min(next_upper, next_lower);
        if (at == text.npos || at + name.size() > text.size()) return false;
        if (rest_matches(at)) return true;
        if (at == next_upper) next_upper = text.find(upper, at + 1);
        if (at == next_lower) next_lower = text.find(lower, at + 1);
    }
}

// Whether `text` holds one of `names`, ASCII letters compared ignoring case.
bool HoldsAny(std::string_view text, const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return Holds(text, name); });
}

// Whether `name` is written as it is in SQL text wherever SQL writes it: a quote in it would be doubled
// there (and the name so written not found as it is).
bool WrittenAsItIs(std::string_view name) {
    // One pass over the bytes: find_first_of would search the set of two for each of them.
    return std::none_of(name.begin(), name.end(), [](char c) { return c == '"' || c == '\''; });
}

// Whether `name` is one of either text's scratch names.
bool Renames(const ScratchRenaming& renaming, std::string_view name) {
    return PlaceOf(renaming.from, name) || PlaceOf(renaming.to, name);
}

// Whether `found`, the answer now for a renamed name, is `then` (the answer for the name it replaces) but
// for the object's name; notes the pair of names found.
bool SameButName(const FoundObject& then, const FoundObject& found, ScratchRenaming& renaming) {
    if (!then || !found) return !then && !found;
    TableSchema named_then = *found;
    named_then.name = then->name;
    if (named_then != *then) return false;
    renaming.found.emplace_back(then->name, found->name);
    return true;
}

// The name in the place of `name` (as written) in `renaming.to` when it is one of `renaming.from`, or nothing.
const std::string* RenamedTo(const ScratchRenaming& renaming, const std::string& name) {
    const auto written = std::find(renaming.from.begin(), renaming.from.end(), name);
    return written == renaming.from.end() ? nullptr : &renaming.to[std::size_t(written - renaming.from.begin())];
}

// Whether `target`, a table as written, takes one name under `renaming`: the name in its place in
// `renaming.to` when it is one of `renaming.from` (the same in every place that names the table), its own
// otherwise; false when a name of `names` stands anywhere else in it.
bool RenamesAlike(const ObjectName& target, const ScratchRenaming& renaming, const std::vector<std::string>& names) {
    if (HoldsAny(target.database, names) || HoldsAny(target.schema, names)) return false;
    const std::string* name = RenamedTo(renaming, target.name);
    if (!name) return !HoldsAny(target.name, names);
    for (std::size_t i = 0; i < renaming.from.size(); ++i)
        if (SameName(renaming.from[i], target.name) && renaming.to[i] != *name) return false;
    return true;
}

// Gives `target` the name in its place in `renaming.to` when it is one of `renaming.from` (RenamesAlike).
void RenameTarget(ObjectName& target, const ScratchRenaming& renaming) {
    if (const std::string* name = RenamedTo(renaming, target.name)) target.name = *name;
}

// Whether the table `made` makes takes one name under `renaming` (RenamesAlike) and no name of `names`
// stands in its declaration.
bool RenamesMadeAlike(const MadeTable& made, const ScratchRenaming& renaming, const std::vector<std::string>& names) {
    if (HoldsAny(made.schema.database, names)) return false;
    for (const TableColumn& column : made.schema.columns)
        if (HoldsAny(column.name, names)) return false;
    return RenamesAlike(made.target, renaming, names);
}

// The name of the table now found for `then`, a table found under a name of `from`, or nothing.
const std::string* FoundNow(const ScratchRenaming& renaming, const std::string& then) {
    const auto found = std::find_if(renaming.found.begin(), renaming.found.end(),
                                    [&](const auto& pair) { return pair.first == then; });
    return found == renaming.found.end() ? nullptr : &found->second;
}

// Objects looked up only, while it lives (Session::BeginLookupsOnly).
class LookupsOnly {
public:
    explicit LookupsOnly(Session& session) : session_(session) { session_.BeginLookupsOnly(); }
    ~LookupsOnly() { session_.EndLookupsOnly(); }
    LookupsOnly(const LookupsOnly&) = delete;
    LookupsOnly& operator=(const LookupsOnly&) = delete;

private:
    Session& session_;
};

}  // namespace

std::optional<ScratchRenaming> RenamingOf(const std::vector<std::string>& from, const std::vector<std::string>& to) {
    if (from.size() != to.size()) return std::nullopt;
    if (!std::all_of(from.begin(), from.end(), WrittenAsItIs) || !std::all_of(to.begin(), to.end(), WrittenAsItIs))
        return std::nullopt;
    for (std::size_t i = 0; i < from.size(); ++i)
        for (std::size_t j = i + 1; j < from.size(); ++j)
            if (SameName(from[i], from[j]) != SameName(to[i], to[j])) return std::nullopt;
    return ScratchRenaming{from, to, {}};
}

bool AnswersAgain(const Lookups& lookups, Session& session, ScratchRenaming* renaming) {
    const LookupsOnly only(session);
    for (const auto& [database, known] : lookups.known_databases) {
        if (renaming && Renames(*renaming, database)) return false;
        if (session.HasDatabase(database) != known) return false;
    }
    for (const auto& [asked, found] : lookups.objects) {
        const auto& [database, name] = asked;
        if (!renaming) {
            if (!SameObject(session.FindObject(database, name), found)) return false;
            continue;
        }
        if (Renames(*renaming, database)) return false;
        if (const std::optional<std::size_t> place = PlaceOf(renaming->from, name)) {
            if (!SameButName(found, session.FindObject(database, renaming->to[*place]), *renaming)) return false;
        } else if (PlaceOf(renaming->to, name) || !SameObject(session.FindObject(database, name), found)) {
            return false;
        }
    }
    return true;
}

Lookups NamesAskedAgain(const Lookups& lookups, const ScratchRenaming& renaming) {
    std::set<std::string> names;
    for (const std::string& name : lookups.names) {
        const std::optional<std::size_t> place = PlaceOf(renaming.from, name);
        names.insert(place ? renaming.to[*place] : name);
    }
    return {lookups.databases, {names.begin(), names.end()}, {}, {}};
}

bool MayRename(const std::vector<Translation>& translations, const ScratchRenaming& renaming) {
    std::vector<std::string> names = renaming.from;
    for (const auto& [then, now] : renaming.found) names.push_back(then);
    for (const Translation& translation : translations) {
        if (HoldsAny(translation.sql, names)) return false;
        if (translation.made && !RenamesMadeAlike(*translation.made, renaming, names)) return false;
        if (translation.dropped && !RenamesAlike(*translation.dropped, renaming, names)) return false;
        if (!translation.columns) continue;
        for (const ado::ColumnInfo& column : *translation.columns)
            if (HoldsAny(column.name, names) || HoldsAny(column.base_column, names) ||
                HoldsAny(column.base_database, names) ||
                (!FoundNow(renaming, column.base_table) && HoldsAny(column.base_table, names)))
                return false;
    }
    return true;
}

void Rename(std::vector<Translation>& translations, const ScratchRenaming& renaming) {
    for (Translation& translation : translations) {
        if (translation.made) {
            RenameTarget(translation.made->target, renaming);
            translation.made->schema.name = translation.made->target.name;
        }
        if (translation.dropped) RenameTarget(*translation.dropped, renaming);
        if (!translation.columns) continue;
        for (ado::ColumnInfo& column : *translation.columns)
            if (const std::string* now = FoundNow(renaming, column.base_table)) column.base_table = *now;
    }
}

}  // namespace qv::tsql
