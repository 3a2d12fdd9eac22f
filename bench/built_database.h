// The database a benchmark that needs a sample of its own reads: the folder QV_BENCH_DATABASE names, or a
// quote-only sample database built once in the benchmark's own home. Header only; one thread.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "sampledb/sample_database.h"

namespace qv::bench {

// `stocks` common stocks (0: the small profile's) when the database is built here.
inline std::filesystem::path GivenOrBuiltDatabase(const std::filesystem::path& home, int stocks) {
    if (const char* given = std::getenv("QV_BENCH_DATABASE")) return given;
    sampledb::SampleDbOptions options;
    options.folder = home / "database";
    options.stocks = stocks;
    options.tables = "quotes";
    sampledb::BuildSampleDatabase(options);
    return options.folder;
}

}  // namespace qv::bench
