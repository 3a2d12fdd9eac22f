// The small sample database that the host program's tests copy into their homes, the home of one such
// test (this computer is PC01, whose decisions the sample holds, and the settings open the copy), and
// runs of the host program on a home.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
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

// Copies the settings and the database of `home` into a second home, the folder `name` inside it.
std::filesystem::path SecondHome(const SampleHome& home, const std::string& name);

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// The whole text of a file; empty when it cannot be read.
std::string FileText(const std::filesystem::path& file);

// Every row of `sql` on the home's sample database through the project's own T-SQL layer: each column's name
// and its value as text ("<null>" for NULL).
std::vector<std::vector<std::pair<std::string, std::string>>> DatabaseRows(const std::filesystem::path& home,
                                                                           const std::string& sql);

// Runs `sql` on the home's sample database through the project's own T-SQL layer.
void RunStatement(const std::filesystem::path& home, const std::string& sql);

// The line of `report` that begins with `label`, without the label; empty when there is none.
std::string ReportLine(const std::string& report, const std::string& label);

// What a back-test report must show alike in every run: its period and the portfolio's cumulative return.
std::string ReportFigures(const std::string& report);

// The outcome of one run of a program: its exit status (128 + the signal when a signal ended it), its
// standard output and its standard error.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Starts `program` (looked up on PATH when it has no folder) with `arguments`, no standard input, standard
// output on the descriptor `out`, standard error into the file `err` and QVLINK_HOME=`home`: its process id,
// or -1 when it could not be started. Any thread.
pid_t StartIn(const std::filesystem::path& home, const std::string& program, const std::vector<std::string>& arguments,
              int out, const std::filesystem::path& err);

// Waits for the started `process` to end: its exit status, 128 + the signal when a signal ended it.
int WaitFor(pid_t process);

// Runs `program` (looked up on PATH when it has no folder) with `arguments`, no standard input and
// QVLINK_HOME=`home`. Any thread.
ProgramRun RunIn(const std::filesystem::path& home, const std::string& program,
                 const std::vector<std::string>& arguments);

// Runs the host program so.
ProgramRun Host(const std::filesystem::path& home, const std::vector<std::string>& arguments);

// Overwrites the root page of table `table` in database file `file` with `fill` bytes, as a failing disk
// would leave it (read with the sqlite3 program, which must find the table).
void DamageRootPage(const std::filesystem::path& file, const std::string& table, char fill);

}  // namespace qv::app
