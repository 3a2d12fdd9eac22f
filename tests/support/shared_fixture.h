// Test data built once and shared by every process of one build of a test program. CTest runs each test
// case in a process of its own, so a fixture built per process would be built once per test case.
// Safe across processes (a file lock guards the build); call from one thread of each process.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace qv::testing {

// The folder `name` beside the running test program, made by `build(folder)` the first time any
// process of this build of the program asks for it, then reused until the program is rebuilt. The
// folder is read-only by agreement: a test copies what it changes (CopyFolder) into its own TempHome.
// When `build` throws, nothing is kept and the error passes on.
std::filesystem::path SharedFixture(const std::string& name,
                                    const std::function<void(const std::filesystem::path& folder)>& build);

// Copies every file of `from` into `to` (made when missing), sub-folders included.
void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace qv::testing
