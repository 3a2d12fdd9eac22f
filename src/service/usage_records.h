// Usage records of every request ([Clients] once per request, [UseTableTime] once per table a command
// used) and the clean-up that drops this computer's scratch tables at the end of a request. Everything
// runs on the call's shared connection through the query runner; caller's thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/connection_clock.h"
#include "foundation/sql_text.h"

namespace qv::service {

using foundation::FunStr_ServerNow;

// Appends a [Clients] row: Program (with "_" and the suffix when one is given), UserName, and the times:
// with an empty time mode UseTime = ServerTime and UseLogoutTime = the server's time now; otherwise both
// the server's time now. No row when the table cannot be opened; an error while writing the row raises.
void Sub_WriteUsageRecord(std::string_view program, std::string_view user_name, std::string_view suffix,
                          std::string_view time_mode);

// Appends a [UseTableTime] row. Never fails towards its caller.
void Sub_AddTableUse(std::int16_t pro_id, std::int16_t function_id, std::string_view qv_menu_id,
                     std::string_view user_name);

using foundation::LikeLiteral;

// Drops this computer's scratch tables: those stamped with the call's ServerTime and tag while more than
// one connection of the maker's programs is open from this computer, otherwise all of them that no live
// call of another process or thread owns. Nothing is dropped when ComputerName is empty. Never fails
// towards its caller.
void GSub_DropHostTempTables();

// Drops every scratch table of this computer that a call of this process made, whichever call: for a
// process that ends normally after its calls (a back-test, the wizard), whose tables no later call of its
// own would drop. Only while no other thread of the process is in a call. Never fails towards its caller.
void DropProcessScratchTables();

}  // namespace qv::service
