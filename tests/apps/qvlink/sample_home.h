// The small sample database that the host program's tests copy into their homes, the home of one such
// test (this computer is PC01, whose decisions the sample holds, and the settings open the copy), and
// runs of the host program on a home.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace qv::app {

// The small sample database, built once for every process of this build of the test program.
std::filesystem::path TemplateDatabase();

// A TempHome holding a copy of the sample database, and the settings that open it.
class SampleHome {
public:
    SampleHome();
    ~SampleHome();
    SampleHome(const SampleHome&) = delete;
    SampleHome& operator=(const SampleHome&) = delete;

    const std::filesystem::path& path() const { return home_.path(); }

private:
    qv::testing::TempHome home_;
};

// The outcome of one run of a program: its exit status (128 + the signal when a signal ended it), its
// standard output and its standard error.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `program` (looked up on PATH when it has no folder) with `arguments`, no standard input and
// QVLINK_HOME=`home`. Any thread.
ProgramRun RunIn(const std::filesystem::path& home, const std::string& program,
                 const std::vector<std::string>& arguments);

// Runs the host program so.
ProgramRun Host(const std::filesystem::path& home, const std::vector<std::string>& arguments);

}  // namespace qv::app
