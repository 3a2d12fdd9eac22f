// A call timed next to its floor in the same run: each iteration of a benchmark runs the call once and the
// floor once, taking turns at going first, so that both sides meet the same load of a shared machine; the
// medians of both sides' wall and CPU time (the process's) per run and their ratios are the counters. A
// `prepare` step runs untimed before each side's run (nothing, or a change that makes the next run start
// afresh). Header only (each benchmark is one program); one thread.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace qv::bench {

// Wall and CPU seconds of one piece of work.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

// The CPU time the process has used, in seconds.
inline double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Work>
Timing Timed(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = ProcessCpuSeconds();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            ProcessCpuSeconds() - cpu_start};
}

// The median of `values` (0 when there are none).
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1) return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

// The runs of one side.
struct Runs {
    std::vector<double> wall, cpu;

    void Add(const Timing& timing) {
        wall.push_back(timing.wall);
        cpu.push_back(timing.cpu);
    }
};

// Reports both sides' medians (ms, cpu_ms, floor_ms, floor_cpu_ms) and their ratios (ratio_to_floor by
// wall time, cpu_ratio_to_floor by CPU time).
inline void ReportMedians(benchmark::State& state, const Runs& call, const Runs& floor) {
    const double wall = Median(call.wall), cpu = Median(call.cpu);
    const double floor_wall = Median(floor.wall), floor_cpu = Median(floor.cpu);
    state.counters["ms"] = wall * 1000;
    state.counters["cpu_ms"] = cpu * 1000;
    state.counters["floor_ms"] = floor_wall * 1000;
    state.counters["floor_cpu_ms"] = floor_cpu * 1000;
    state.counters["ratio_to_floor"] = floor_wall > 0 ? wall / floor_wall : 0;
    state.counters["cpu_ratio_to_floor"] = floor_cpu > 0 ? cpu / floor_cpu : 0;
}

// Runs `call` and `floor` once each per iteration of `state`, in turns, `prepare` untimed before each, and
// reports their medians (ReportMedians).
template <typename Prepare, typename Call, typename Floor>
void Interleave(benchmark::State& state, Prepare&& prepare, Call&& call, Floor&& floor) {
    Runs calls, floors;
    bool floor_first = false;
    for (auto _ : state) {
        if (floor_first) {
            prepare();
            floors.Add(Timed(floor));
        }
        prepare();
        calls.Add(Timed(call));
        if (!floor_first) {
            prepare();
            floors.Add(Timed(floor));
        }
        floor_first = !floor_first;
    }
    ReportMedians(state, calls, floors);
}

// Commits a change to each engine database file of `folder` from a connection of its own, writing nothing
// any reader sees, so that every other connection's next read finds the files changed: the rows and answers
// a connection kept of them are read again, as after a day's new data.
inline void TouchDatabaseFiles(const std::filesystem::path& folder) {
    for (const char* name : {"northwind.db", "d06.db", "master.db"}) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((folder / name).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 30'000);
            int version = 0;
            sqlite3_exec(
                db, "PRAGMA user_version",
                [](void* out, int, char** values, char**) {
                    *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
                    return 0;
                },
                &version, nullptr);
            // Writing the same number writes the file's first page all the same.
            sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    }
}

// A copy of the database files of `folder` for a floor of its own, removed with it: the request road's calls
// write their usage rows, which to a floor on the same files would be another connection's changes (its
// pages read afresh, its kept rows dropped), and a floor's writes would be such changes to the road. On
// copies each side runs as a lone client does.
class FloorCopy {
public:
    explicit FloorCopy(const std::filesystem::path& folder)
        : path_(std::filesystem::temp_directory_path() / ("qv-bench-floor-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        // A file's write-ahead log goes with it: committed pages not yet written back are there.
        for (const std::string name : {"northwind.db", "d06.db", "master.db"})
            for (const std::string& file : {name, name + "-wal"})
                if (std::filesystem::exists(folder / file)) std::filesystem::copy_file(folder / file, path_ / file);
    }
    ~FloorCopy() { std::filesystem::remove_all(path_); }
    FloorCopy(const FloorCopy&) = delete;
    FloorCopy& operator=(const FloorCopy&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace qv::bench
