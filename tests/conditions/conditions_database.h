// A fresh copy of the small sample database for each test, opened as the query runner's shared
// connection, with the catalogue loaded and the identity of LAN mode (computer "PC01", administrator
// "\管理者"). The database is built once per test program and copied file by file, so tests that write
// rows or make tables do not see each other.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace qv::conditions::testing {

class ConditionsDatabase : public ::testing::Test {
protected:
    ConditionsDatabase();
    // A copy of the database in `source` instead of the short-window one.
    explicit ConditionsDatabase(const std::filesystem::path& source);
    ~ConditionsDatabase() override;

    // Every row of `sql` run on the shared connection, each value as CStr writes it ("NULL" for Null).
    std::vector<std::vector<std::string>> Rows(const std::string& sql);
    // The first value of `sql`, or "<no row>".
    std::string Value(const std::string& sql);
    // Runs a batch straight on the shared connection.
    void Run(const std::string& batch);
    // The folder of this test's copy of the database, for connections of other threads.
    std::filesystem::path DatabaseFolder() const;

private:
    std::unique_ptr<qv::testing::TempHome> home_;
};

}  // namespace qv::conditions::testing
