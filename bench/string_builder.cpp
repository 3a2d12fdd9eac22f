// Four million characters appended to the JSON string builder ten at a time, against the same appends
// to a plain std::string in the same process: the builder's run prints its ratio to the plain string's
// (ratio_to_floor). Growing by chunks must not copy the whole text on every growth step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "json/string_builder.h"

namespace {

constexpr int kAppends = 400'000;
constexpr const char* kPiece = "0123456789";

using Clock = std::chrono::steady_clock;

// The fastest of three runs of the appends to a plain std::string, in seconds.
double PlainStringSeconds() {
    double fastest = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        std::string text;
        for (int i = 0; i < kAppends; ++i) text.append(kPiece);
        benchmark::DoNotOptimize(text);
        fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return fastest;
}

void BuilderAppends(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        qv::json::cStringBuilder builder;
        for (int i = 0; i < kAppends; ++i) builder.Append(kPiece);
        benchmark::DoNotOptimize(builder.toString());
        total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double floor = PlainStringSeconds();
    state.counters["floor_ms"] = floor * 1000;
    state.counters["ratio_to_floor"] = total / static_cast<double>(state.iterations()) / floor;
}
BENCHMARK(BuilderAppends)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
