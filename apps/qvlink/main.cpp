// qvlink: the command-line host program, a client of libqvlink.so through its public API only.
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include "qvlink/version.h"

namespace qv::app {
void AddSampleDbCommand(CLI::App& app);
}

int main(int argc, char** argv) {
    CLI::App app{"qvlink: one gateway to the stock-market database"};
    app.set_version_flag("--version", std::string("qvlink ") + qv::LibraryVersion());
    app.require_subcommand(0);
    qv::app::AddSampleDbCommand(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (argc == 1) fmt::print("{}", app.help());
    return 0;
}
