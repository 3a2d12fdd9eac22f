// Tests on a copy of a sample database: the database is built once per test program from a template of
// the sample generator, and every test gets a fresh copy in its own data folder, opened as the query
// runner's shared connection of a request of computer PC01 with the administrator's name of LAN mode,
// the catalogue loaded unless the test loads it itself. Tests that create tables never see each other.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace qv::testing {

// The generator options of a template database.
struct SampleTemplate {
    std::string name;  // names the shared build; one per set of options
    int stocks = 12;
    int from = 0;  // first day of the daily tables, yyyymmdd
    std::string tables = "quotes";
};

// The database folder of the template, built on first use in this program.
std::filesystem::path TemplateDatabase(const SampleTemplate& sample);

class CopiedDatabaseTest : public ::testing::Test {
protected:
    // `server_time` is the call's stamp ("yyyy/mm/dd hh:nn:ss", empty leaves it unset).
    CopiedDatabaseTest(const std::filesystem::path& template_database, const std::string& server_time,
                       bool load_catalogue = true);
    ~CopiedDatabaseTest() override;

    // Loads the catalogue as request preparation does (field lists marked lazily, caller `caller`).
    void LoadCatalogue(std::string caller = "QvLink");
    // Every row of `sql` run on the shared connection, each value as CStr writes it ("NULL" for Null).
    std::vector<std::vector<std::string>> Rows(const std::string& sql);
    // The first value of `sql`, or "<no row>".
    std::string Value(const std::string& sql);
    // Runs a batch straight on the shared connection.
    void Run(const std::string& batch);
    // This test's data folder and the folder of its copy of the database.
    const std::filesystem::path& Home() const { return home_->path(); }
    std::filesystem::path DatabaseFolder() const { return Home() / "database"; }

private:
    std::unique_ptr<TempHome> home_;
};

}  // namespace qv::testing
