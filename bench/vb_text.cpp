// Speed of the VB text functions on long Chinese text, where every position counts characters. Goals
// for a 1 MiB text: Len and Mid within a few milliseconds; Replace, Split and CP950 conversion within
// tens of milliseconds; a number text well under a microsecond; code points of a short cell value (the
// engine's LIKE and text functions decode every value they read) in tens of nanoseconds.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/vb/conversions.h"
#include "platform/vb/cp950.h"
#include "platform/vb/text.h"
#include "platform/vb/utf8.h"

namespace {

std::string LongText() {
    std::string text;
    while (text.size() < (1u << 20)) text += "'2330','2317',台積電,鴻海,聯發科;";
    return text;
}

void BM_Len(benchmark::State& state) {
    const std::string text = LongText();
    for (auto _ : state) benchmark::DoNotOptimize(qv::vb::Len(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Len);

void BM_MidNearEnd(benchmark::State& state) {
    const std::string text = LongText();
    const long start = qv::vb::Len(text) - 10;
    for (auto _ : state) benchmark::DoNotOptimize(qv::vb::Mid(text, start, 5));
}
BENCHMARK(BM_MidNearEnd);

void BM_ReplaceQuotes(benchmark::State& state) {
    const std::string text = LongText();
    for (auto _ : state) benchmark::DoNotOptimize(qv::vb::Replace(text, "'", ""));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReplaceQuotes);

void BM_SplitTextCompare(benchmark::State& state) {
    const std::string text = LongText();
    for (auto _ : state) benchmark::DoNotOptimize(qv::vb::Split(text, ",", -1, qv::vb::CompareMode::Text));
}
BENCHMARK(BM_SplitTextCompare);

// A quoted code sought in a list of 2,000 in Text compare, as the back-test asks whether a code is held.
void BM_InStrCodeTextCompare(benchmark::State& state) {
    std::string list;
    for (int code = 1000; code < 3000; ++code) list += (list.empty() ? "'" : ",'") + std::to_string(code) + "'";
    for (auto _ : state) benchmark::DoNotOptimize(qv::vb::InStr(list, "'2999'", qv::vb::CompareMode::Text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_InStrCodeTextCompare);

void BM_ToCp950(benchmark::State& state) {
    const std::string text = LongText();
    for (auto _ : state) benchmark::DoNotOptimize(qv::vb::ToCp950(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ToCp950);

void BM_DecodeShortValue(benchmark::State& state) {
    const std::string value = "台積電2330 半導體";
    for (auto _ : state) benchmark::DoNotOptimize(qv::vb::utf8::DecodeAll(value));
}
BENCHMARK(BM_DecodeShortValue);

void BM_NumberText(benchmark::State& state) {
    double value = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::vb::NumberText(value));
        value += 1.37;
    }
}
BENCHMARK(BM_NumberText);

}  // namespace
