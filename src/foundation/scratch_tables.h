// The names of a call's scratch tables and who owns them. A name holds this computer's name, the call's
// server time and the call's tag "(pid-n)": the process that made it and that process's call number (at
// least six digits, zeros before), so two calls in the same second (two processes, or two threads of one)
// never share a table, and the clean-up can tell a table of a live call from one whose process has ended.
// The tag is per client thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::foundation {

// Gives the thread's current call a tag no other call of this computer's live processes holds: "("
// process id "-" call number, zero-padded to six digits, ")". Request preparation calls it once per
// call; until then (or after a reset of the thread's state) the names carry no tag.
void TagNewCall();

// ComputerName & "_temp" & ServerTime & the call's tag & `suffix`.
std::string HostScratchTableName(std::string_view suffix);

// "temp多空評鑑_" & ComputerName & "_" & ServerTime & the call's tag & `number`.
std::string EvaluationScratchTableName(int number);

// The stamp that follows a scratch table's computer part: ServerTime and the call's tag.
std::string CallScratchStamp();

// Whether `name` carries a call's tag: the name of a scratch table that a call made under a name of its
// own.
bool IsCallScratchTableName(std::string_view name);

// Whether the clean-up of the current call may drop scratch table `name` of this computer when no other
// connection of its programs is open: a table of this call, of a process that no longer runs, or one that
// carries no tag. A table of another live call, in this process or another, is never taken.
bool ScratchTableIsUnowned(std::string_view name);

// Whether `name` carries the tag of a call of this process, whichever call it was.
bool IsThisProcessScratchTableName(std::string_view name);

}  // namespace qv::foundation
