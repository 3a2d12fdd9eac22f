// A fresh copy of the small sample database for each test of the index aggregates, opened as the query
// runner's shared connection with this computer's name and the call's server time, and the catalogue
// loaded as request preparation loads it. The database is built once per test program and copied per
// test, so tests that write rows do not see each other.
#pragma once

#include <string>
#include <vector>

#include "index_database.h"
#include "support/database/copied_database_test.h"

namespace qv::indexes::testing {

class AggregateDatabase : public qv::testing::CopiedDatabaseTest {
protected:
    AggregateDatabase();

    // The messages of the error log beside the component, oldest first.
    std::vector<std::string> ErrorLog() const;

    // Every index log file of the test's home, one after the other.
    std::string IndexLog() const { return IndexLogText(Home()); }
};

}  // namespace qv::indexes::testing
