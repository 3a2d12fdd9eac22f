// Speed of the JSON reader on a 10 MB document of stock records (objects with texts, decimals, truth
// values, nulls and small lists), against nlohmann-json reading the same text. The reader's run prints
// its time and the memory its result holds as ratios to nlohmann-json's, measured in the same process.
//
// The heap keeps what a read frees for the next one (no trimming, no separate mappings for large
// blocks), so both readers are measured on memory already mapped: otherwise the time goes to the
// kernel mapping fresh pages for every read, which grows with the size of the result, not with the
// work of reading.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "json/json_reader.h"

namespace {

const bool kHeapKept = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest threshold the allocator takes
    return true;
}();

const std::string& Document() {
    static const std::string text = [] {
        std::string out = "[";
        for (int i = 0; out.size() < 10'000'000; ++i) {
            if (i > 0) out += ",\n";
            out += R"({"股票代號":")" + std::to_string(1101 + i % 9000) + R"(","股票名稱":"台積電 )" +
                   std::to_string(i) + R"(","收盤價":)" + std::to_string(100 + i % 900) + "." +
                   std::to_string(i % 100) + R"(,"成交量":)" + std::to_string(i * 37 % 1000003) + R"(,"上市":)" +
                   (i % 3 ? "true" : "false") + R"(,"備註":null,"產業":["半導體","電子"],)" +
                   R"("說明":"line\nbreak \"quoted\" \u4e2d"})";
        }
        return out + "]";
    }();
    return text;
}

// About 20 MB: one list of long texts in which every few characters are an escape.
const std::string& EscapedTexts() {
    static const std::string text = [] {
        std::string out = "[";
        while (out.size() < 20'000'000) {
            if (out.size() > 1) out += ",";
            out += '"';
            for (int i = 0; i < 50'000; ++i) out += R"(ab\"c\n\u4e2d\\)";
            out += '"';
        }
        return out + "]";
    }();
    return text;
}

// The heap in use now, in bytes.
double HeapInUse() {
    return static_cast<double>(mallinfo2().uordblks);
}

// The fastest of three reads by `read` in seconds, and the heap its result holds.
template <typename Read>
std::pair<double, double> FastestReadAndItsMemory(Read read) {
    double fastest = 1e9, memory = 0;
    for (int i = 0; i < 3; ++i) {
        const double before = HeapInUse();
        const auto start = std::chrono::steady_clock::now();
        auto result = read();
        fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        memory = HeapInUse() - before;
        benchmark::DoNotOptimize(result);
    }
    return {fastest, memory};
}

// The reader's time; the counters compare it with nlohmann-json in the same process (goals: 1.5 for
// both time and memory).
void BM_JsonReader(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::json::FunObj_JsonParse(text));
        if (!qv::json::FunStr_JsonErrors().empty()) state.SkipWithError("the document did not read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    const auto reader = FastestReadAndItsMemory([&] { return qv::json::FunObj_JsonParse(text); });
    const auto nlohmann = FastestReadAndItsMemory([&] { return nlohmann::ordered_json::parse(text); });
    state.counters["time_ratio_to_nlohmann"] = reader.first / nlohmann.first;
    state.counters["memory_ratio_to_nlohmann"] = reader.second / nlohmann.second;
}
BENCHMARK(BM_JsonReader)->Unit(benchmark::kMillisecond);

// The same comparison on texts full of escapes: the text builder must not copy a long text on every growth.
void BM_JsonReaderEscapedTexts(benchmark::State& state) {
    const std::string& text = EscapedTexts();
    for (auto _ : state) benchmark::DoNotOptimize(qv::json::FunObj_JsonParse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    const auto reader = FastestReadAndItsMemory([&] { return qv::json::FunObj_JsonParse(text); });
    const auto nlohmann = FastestReadAndItsMemory([&] { return nlohmann::ordered_json::parse(text); });
    state.counters["time_ratio_to_nlohmann"] = reader.first / nlohmann.first;
}
BENCHMARK(BM_JsonReaderEscapedTexts)->Unit(benchmark::kMillisecond);

void BM_NlohmannJson(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannJson)->Unit(benchmark::kMillisecond);

}  // namespace
