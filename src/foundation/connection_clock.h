// The database server's clock: the time that stamps each request and its usage rows. Reads through the
// call's shared connection; caller's thread.
#pragma once

#include <string>

namespace qv::foundation {

// The server's current time as "yyyy/mm/dd hh:nn:ss"; the local time in the same form when the server's
// time cannot be read (no connection, no row, an empty or unreadable value). Never fails.
std::string FunStr_ServerNow();

}  // namespace qv::foundation
