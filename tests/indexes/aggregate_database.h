// A fresh copy of the small sample database for each test of the index aggregates, opened as the query
// runner's shared connection with this computer's name and the call's server time, and the catalogue
// loaded as request preparation loads it. The database is built once per test program and copied per
// test, so tests that write rows do not see each other.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace qv::indexes::testing {

class AggregateDatabase : public ::testing::Test {
protected:
    AggregateDatabase();
    ~AggregateDatabase() override;

    // Every row of `sql`, each value as CStr writes it ("NULL" for Null).
    std::vector<std::vector<std::string>> Rows(const std::string& sql);
    // The first value of `sql`, or "<no row>".
    std::string Value(const std::string& sql);
    // Runs a batch straight on the shared connection.
    void Run(const std::string& batch);
    // The messages of the error log beside the component, oldest first.
    std::vector<std::string> ErrorLog() const;

    // Every index log file of the test's home, one after the other.
    std::string IndexLog() const;

    const std::filesystem::path& Home() const { return home_->path(); }

private:
    std::unique_ptr<qv::testing::TempHome> home_;
};

}  // namespace qv::indexes::testing
