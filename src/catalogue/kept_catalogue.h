// The catalogue load of a call, kept on the client's thread for the next call. What the load built (the
// table definitions, sample views, daily-quote views, well-known views and, when asked for, the
// permission list) is kept with the inputs it was built from and the engine connection's change stamp
// taken before the catalogue rows were read. The next call reuses it only when its inputs are the same
// and the stamp has not moved: the same connection, no commit by any other connection or process to any
// attached file, no schema change, and no statement of this connection that may have written the
// catalogue tables. Anything else, or a server that gives no stamp, loads afresh, so a call always sees
// what a fresh load would give. Caller's thread.
#pragma once

#include <string>

namespace qv::catalogue {

// The tables the catalogue rows are read from.
inline constexpr const char* kCatalogueTables[] = {"sysqan", "sysclece"};

// Loads the catalogue of the current user through Sub_LoadTableDefinitions, with the permission list in
// Catalogue().TablePermissions when `withPermissions` (both from one reading of the catalogue rows), or
// restores the kept one when nothing it depends on has changed. Only a reading writes the catalogue
// query to the timestamp log. A load whose reading failed or found no rows is not kept.
void Sub_LoadCallCatalogue(bool& lazyFieldLists, std::string& callerName, bool withPermissions);

}  // namespace qv::catalogue
