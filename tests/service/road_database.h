// A fresh home for each test with its own copy of the small sample database, reached through the
// ordinary connection settings of the embedded database, so every call prepares itself exactly as a
// client's call does. The database is built once per build of the test program; the computer is PC01.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace qv::service::testing {

class RoadDatabase : public ::testing::Test {
protected:
    RoadDatabase();
    ~RoadDatabase() override;

    // Every row of `sql` run on a connection of its own, each value as CStr writes it ("NULL" for Null).
    std::vector<std::vector<std::string>> Rows(const std::string& sql);
    // The first value of `sql`, or "<no row>".
    std::string Value(const std::string& sql);
    // Runs a batch on a connection of its own.
    void Run(const std::string& batch);
    // The text of today's level log ("General", "Unusual", "CallFun") under the call's log folder.
    std::string LevelLog(const std::string& level);

    const std::filesystem::path& Home() const { return home_->path(); }

private:
    std::unique_ptr<qv::testing::TempHome> home_;
};

// The folder of the database built once for this build of the program.
const std::filesystem::path& TemplateDatabase();

// Copies the template database into `home`/database and points the connection settings at it.
void InstallSampleDatabase(const std::filesystem::path& home);

}  // namespace qv::service::testing
