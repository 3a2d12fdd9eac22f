// Loads the library's own modules on first use: shared objects that carry a large outside library
// (libcurl, libzip, libxlsxwriter and what lies under them), so that a program that never needs one
// starts without it. A module exports one C function that hands out a table of plain functions. Any
// thread; a caller loads its module once per process (dlopen keeps it loaded).
#pragma once

#include <string>

namespace qv::platform {

// The address of `entry_name` in the module `file_name`, looked for beside the object this code is part
// of (libqvlink.so, or a program built with the modules), else by name on the library search path. Null
// when neither has it, with `failure` saying why (the loader's own words, or that the entry is missing).
void* FindModuleEntry(const char* file_name, const char* entry_name, std::string& failure);

template <class Table>
struct ModuleTable {
    const Table* table = nullptr;
    std::string failure;  // why there is no table
};

// The table the module's entry, `extern "C" const Table* entry_name()`, hands out.
template <class Table>
ModuleTable<Table> LoadModuleTable(const char* file_name, const char* entry_name) {
    ModuleTable<Table> loaded;
    if (void* entry = FindModuleEntry(file_name, entry_name, loaded.failure))
        loaded.table = reinterpret_cast<const Table* (*)()>(entry)();
    return loaded;
}

}  // namespace qv::platform
