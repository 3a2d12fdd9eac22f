// A fresh copy of the small sample database for each test, opened as the query runner's shared
// connection, with the catalogue loaded and the identity of LAN mode (computer "PC01", administrator
// "\管理者"). The database is built once per test program and copied file by file, so tests that write
// rows or make tables do not see each other.
#pragma once

#include <filesystem>

#include "support/database/copied_database_test.h"

namespace qv::conditions::testing {

class ConditionsDatabase : public qv::testing::CopiedDatabaseTest {
protected:
    ConditionsDatabase();
    // A copy of the database in `source` instead of the short-window one.
    explicit ConditionsDatabase(const std::filesystem::path& source);
};

}  // namespace qv::conditions::testing
