// The small sample database, built once for every process of the test program and copied for each, and
// a fixture that prepares each test the way a request of kind "1" does: the query runner on the database,
// this computer's name, the catalogue and the permission list loaded. Tests run on one thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ado/connection.h"
#include "support/temp_home.h"

namespace qv::catalogue::testing {

class TranslatorDatabase : public ::testing::Test {
public:
    // Closes the shared database once every test has run, before the program's static state goes away.
    static void Release();

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    void SetUp() override;
    void TearDown() override;

    // Every row of `sql` run straight on the database, each value as CStr writes it ("NULL" for Null).
    static std::vector<std::vector<std::string>> Rows(const std::string& sql);
    // The first column of every row.
    static std::vector<std::string> Column(const std::string& sql);

    static std::unique_ptr<qv::testing::TempHome> home_;
    static ado::ConnectionPtr connection_;
};

}  // namespace qv::catalogue::testing
