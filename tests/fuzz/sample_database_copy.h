// The small sample database for the fuzz targets that work on one: built once beside the program (shared
// by its later runs) and copied into a data folder of the caller's. Call from one thread.
#pragma once

#include <filesystem>
#include <string>

#include "sampledb/sample_database.h"
#include "support/shared_fixture.h"

namespace qv::fuzz {

// Copies the sample database, built under `name` on first use, to `home`/database.
inline void CopySampleDatabase(const std::string& name, const std::filesystem::path& home) {
    const std::filesystem::path source = testing::SharedFixture(name, [](const std::filesystem::path& folder) {
        sampledb::SampleDbOptions options;
        options.folder = folder / "database";
        options.stocks = 12;
        options.from = 20240603;
        options.tables = "quotes";
        sampledb::BuildSampleDatabase(options);
    });
    testing::CopyFolder(source / "database", home / "database");
}

}  // namespace qv::fuzz
