// A kind "3" call of the request road next to its floor run straight through the engine on a connection of
// its own, on a copy of the files (interleaved.h's FloorCopy), in turns (interleaved.h). With first_call (the
// benchmark's first argument 1) the database files are changed by another connection before each run, so the road's
// connection cannot answer from the rows it kept and screens again, and the floor builds its statement again as well;
// otherwise the data stay as they are and the floor runs the statement built once. Header only; one thread.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_database.h"
#include "interleaved.h"
#include "qvlink/qv_connection.h"

namespace qv::bench {

// `command` names the saved condition and day of the road's call (given the runner's connection, as
// `build` is); `build` answers the floor's statement and `run` runs it on the connection it is given,
// answering whether it gave an answer; `rows_required` whether the road's answer must hold rows.
template <typename Command, typename Build, typename Run>
void KindThreeAgainstFloor(benchmark::State& state, const char* build_command, bool rows_required, Command&& command,
                           Build&& build, Run&& run) {
    const auto folder = DatabaseFolder();
    if (SkippedWithoutDatabase(state, folder, build_command)) return;
    const bool first_call = state.range(0) == 1;
    const FloorCopy floor(folder);
    auto straight = OpenAsRequest(floor.Path(), std::filesystem::temp_directory_path());
    const std::string text = command();
    const std::string sql = [&] {
        const RunnerConnection runner(straight);
        return build();
    }();
    QvConnection connection;
    Interleave(
        state,
        [&] {
            if (!first_call) return;
            TouchDatabaseFiles(folder);
            TouchDatabaseFiles(floor.Path());
        },
        [&] {
            std::string kind = "3";
            auto rs = connection.QvExecute(kind, text);
            if (const char* failure = RoadCallFailure(rs, rows_required)) state.SkipWithError(failure);
            benchmark::DoNotOptimize(rs);
        },
        [&] {
            const RunnerConnection runner(straight);
            if (!run(straight, first_call ? build() : sql)) state.SkipWithError("no answer");
        });
}

}  // namespace qv::bench
