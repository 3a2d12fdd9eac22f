// Starts this library's own copy of SQLite once per process, with the settings it runs under. Any thread.
#pragma once

namespace qv::sqlite {

// Call before opening any SQLite handle: the settings below only take before SQLite first starts.
void StartEngine();

}  // namespace qv::sqlite
