// Settings rows of Northwind.dbo.sysdata read ahead for GFunStr_GetSysData (settings_stores.h). Caller's
// thread.
#pragma once

#include <span>
#include <string_view>

namespace qv::foundation {

// A settings row, as GFunStr_GetSysData names it.
struct SysDataKey {
    std::string_view appname;
    std::string_view sectionname;
    std::string_view keyname;
};

// While it lives, GFunStr_GetSysData answers the reads of `keys` on this thread from one statement that
// reads all of their rows, run quietly at the first of them: a call that reads several settings in a row
// runs one statement where it ran one each. Each read answers what its own statement would: the rows are
// read while the same connection is open and no turn of the message loop can deliver anything (which could
// change what a later read sees). When that statement fails or takes a second (what would be logged), or
// those conditions do not hold, each read runs its own statement as ever, with its logs. Its owner runs no
// statement that writes while it lives; the keys must outlive it; at most one lives on a thread at a time.
class SysDataReadAhead {
public:
    explicit SysDataReadAhead(std::span<const SysDataKey> keys);
    ~SysDataReadAhead();
    SysDataReadAhead(const SysDataReadAhead&) = delete;
    SysDataReadAhead& operator=(const SysDataReadAhead&) = delete;
};

}  // namespace qv::foundation
