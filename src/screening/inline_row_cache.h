// The result cache of inline-condition rows (face "T"): with the client's UseCache option on, the list
// a row's items gave on a date from a starting list is kept in syssieve and taken from there the next
// time instead of screening the items again. Entries are never aged. Caller's thread; statements go
// through the query runner's shared connection.
#pragma once

#include <functional>
#include <string>

namespace qv::screening {

// The list of the row whose items are `content`, screened on `date` from the running list `start`:
// `screen()` when the cache is off; otherwise the cached list when there is one, else `screen()`'s list,
// which is then stored. A cache read that fails raises ScreeningFailure.
std::string FunStr_CachedInlineRow(const std::string& content, const std::string& date, const std::string& start,
                                   const std::function<std::string()>& screen);

}  // namespace qv::screening
