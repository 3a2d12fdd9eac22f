// A kept translation made for a text that named some scratch tables, taken for a text of the same shape
// that names others in their places (see scratch_names.h): the objects it looked up are asked again under
// the new names, and it is taken only when a translation made for the new text now would be the same
// but for the tables' names in its result columns. Pure functions over one session; caller's thread.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/tsql/interpreter.h"
#include "platform/tsql/session.h"

namespace qv::tsql {

// The scratch-table names of one text (`from`) and those in their places in another (`to`).
struct ScratchRenaming {
    std::vector<std::string> from;
    std::vector<std::string> to;
    // The object names found under the names of `from` and under those of `to` in their places, in pairs
    // (filled as the lookups are asked again).
    std::vector<std::pair<std::string, std::string>> found;
};

// The renaming of `from` to `to`, or nothing when the two texts do not name alike (two names equal,
// ignoring case, in one are equal in the other, and unequal ones unequal) or a name holds a quote, which
// SQL text writes doubled.
std::optional<ScratchRenaming> RenamingOf(const std::vector<std::string>& from, const std::vector<std::string>& to);

// Whether `session` answers the lookups of `lookups` as they were answered then. With `renaming`, each
// name of its `from` is asked as the name in its place in `to`, and its answer, but for the object's name,
// must be the same; the names found are noted in the renaming. No other name looked up may be one of
// either text's scratch names, and no database name either.
bool AnswersAgain(const Lookups& lookups, Session& session, ScratchRenaming* renaming = nullptr);

// The databases and names that asking `lookups` again under `renaming` (AnswersAgain) looks up, as the
// session's TakeLookups gives them after it: the names of `from` become those in their places in `to`.
Lookups NamesAskedAgain(const Lookups& lookups, const ScratchRenaming& renaming);

// Whether `translations` (made for the text that named `renaming.from`) serve the text that names
// `renaming.to` once renamed (Rename), the lookups having been asked again (AnswersAgain): false when a name
// of `from` stands anywhere in them but where Rename changes it, so that the name could have shaped them.
bool MayRename(const std::vector<Translation>& translations, const ScratchRenaming& renaming);

// Makes `translations` (of which MayRename said yes) those of the text that names `renaming.to`: the result
// columns read from a renamed table name the table found now, and a table a SELECT … INTO makes or a DROP
// drops under a name of `from` is made or dropped under the name in its place.
void Rename(std::vector<Translation>& translations, const ScratchRenaming& renaming);

}  // namespace qv::tsql
