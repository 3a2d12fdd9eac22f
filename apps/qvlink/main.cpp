// qvlink: the command-line host program, a client of libqvlink.so through its public API only.
// Exit status (exit_status.h): 0 data or an empty result, 1 the member raised (or a command failed),
// 2 bad arguments, 3 the member answered with an error row or a database error; each command's help says
// which of them it ends with.
#include <unistd.h>

#include <exception>
#include <span>
#include <string_view>
#include <vector>

#include <fmt/core.h>
#include <CLI/CLI.hpp>

#include "exit_status.h"
#include "named_command.h"
#include "platform/sqlite/sqlite_connection.h"
#include "qvlink/version.h"
#include "result_output.h"
#include "service/composition.h"

namespace qv::app {
void AddSampleDbCommand(CLI::App& app);
void AddBacktestCommand(CLI::App& app);
void AddWizardCommand(CLI::App& app);
void AddExecuteCommand(CLI::App& app, const OutputOptions& options);
void AddTranslateCommand(CLI::App& app, const OutputOptions& options);
void AddDataCommand(CLI::App& app, const OutputOptions& options);
void AddLoginCommand(CLI::App& app);
void AddRegisterCommand(CLI::App& app);
void AddUnregisterCommand(CLI::App& app);
void AddListCommand(CLI::App& app, const OutputOptions& options);

namespace {

struct Command {
    std::string_view name;
    void (*add)(CLI::App& app, const OutputOptions& options);
};

// Every command, in the order the help lists them.
constexpr Command kCommands[] = {
    {"sample-db", [](CLI::App& app, const OutputOptions&) { AddSampleDbCommand(app); }},
    {"execute", AddExecuteCommand},
    {"translate", AddTranslateCommand},
    {"data", AddDataCommand},
    {"login", [](CLI::App& app, const OutputOptions&) { AddLoginCommand(app); }},
    {"register", [](CLI::App& app, const OutputOptions&) { AddRegisterCommand(app); }},
    {"unregister", [](CLI::App& app, const OutputOptions&) { AddUnregisterCommand(app); }},
    {"list", AddListCommand},
    {"backtest", [](CLI::App& app, const OutputOptions&) { AddBacktestCommand(app); }},
    {"wizard", [](CLI::App& app, const OutputOptions&) { AddWizardCommand(app); }},
};

// The command the line runs by name; empty for none (help, errors).
std::string_view CommandNamed(int argc, char** argv) {
    std::vector<std::string_view> names;
    for (const Command& command : kCommands) names.push_back(command.name);
    return NamedCommand(std::span<const char* const>(argv + 1, argc - 1), names);
}

// Adds the command `named`, or every command when the line runs none by name.
void AddCommands(CLI::App& app, const OutputOptions& options, std::string_view named) {
    for (const Command& command : kCommands)
        if (named.empty() || command.name == named) command.add(app, options);
}

// A command of several words given unquoted reaches the program as many arguments: says to quote it.
void HintAtUnquotedCommand(std::string_view named, const CLI::Error& error) {
    if (dynamic_cast<const CLI::ExtrasError*>(&error) == nullptr || (named != "execute" && named != "translate"))
        return;
    fmt::print(stderr,
               "qvlink: a command is one argument: put it in quotes, as in qvlink {} 1 \"select top 5 股票代號 from "
               "日收盤表排行\"\n",
               named);
}

}  // namespace
}  // namespace qv::app

int main(int argc, char** argv) {
    // The sample database, back-test, wizard and list commands reach the library's modules directly, not
    // only through the members of its public classes, which compose the system themselves.
    qv::service::ComposeSystem();
    // The program runs one command and ends: its connections read their files through maps.
    qv::sqlite::SetFilesReadThroughMaps(true);
    using qv::app::OutputFormat;
    qv::app::OutputOptions options;
    CLI::App app{"qvlink: one gateway to the stock-market database"};
    app.set_version_flag("--version", std::string("qvlink ") + qv::LibraryVersion());
    app.require_subcommand(0, 1);
    app.footer(
        "The data folder (settings, logs, the database under database/) is $QVLINK_HOME, by default\n"
        "$XDG_DATA_HOME/qvlink, that is ~/.local/share/qvlink. COMMAND --help gives a command's exit statuses\n"
        "and an example. Exit status: 0 data or an empty result, 1 the member raised (printed as \"error NUMBER:\n"
        "DESCRIPTION\") or a command failed, 2 bad arguments, 3 the member answered with an error row or a database\n"
        "error.");
    options.format = ::isatty(STDOUT_FILENO) != 0 ? OutputFormat::kTable : OutputFormat::kCsv;
    app.add_option_function<std::string>(
           "--format",
           [&options](const std::string& name) {
               const std::string lower = CLI::detail::to_lower(name);
               options.format = lower == "table" ? OutputFormat::kTable
                                : lower == "csv" ? OutputFormat::kCsv
                                                 : OutputFormat::kJson;
           },
           "table (default on a terminal), csv (default otherwise) or json. Numbers are written with all their "
           "digits (bigint, decimal and money exactly); a JSON reader that parses numbers as doubles may lose "
           "digits beyond the 15th or 16th")
        ->check(CLI::IsMember({"table", "csv", "json"}, CLI::ignore_case))
        ->option_text("table|csv|json");
    app.add_flag("--verbose", options.verbose,
                 "Print the member's ErrorMessage in full, the enciphered query text of its special records included");
    app.fallthrough();
    const std::string_view named = qv::app::CommandNamed(argc, argv);
    qv::app::AddCommands(app, options, named);
    try {
        app.parse(argc, argv);
    } catch (const qv::app::CommandEnded& ended) {
        return ended.status;
    } catch (const CLI::Error& e) {
        // Help and version end with 0; everything else CLI11 raises is a bad command line.
        if (app.exit(e) == 0) return qv::app::kAnswered;
        qv::app::HintAtUnquotedCommand(named, e);
        return qv::app::kBadArguments;
    } catch (const std::exception& e) {
        // What no command foresaw still ends the program with a word and the status of a failed command.
        fmt::print(stderr, "qvlink: {}\n", e.what());
        return qv::app::kRaised;
    }
    if (argc == 1) fmt::print("{}", app.help());
    return 0;
}
