// A fresh copy of the small sample database for each test, opened as the query runner's shared
// connection, with this computer's name and the administrator's name of LAN mode; each test loads the
// catalogue itself. The database is built once per test program and copied file by file, so tests that
// create tables do not see each other.
#pragma once

#include "support/database/copied_database_test.h"

namespace qv::catalogue::testing {

class CatalogueDatabase : public qv::testing::CopiedDatabaseTest {
protected:
    CatalogueDatabase();

    // Loads the permission list into the catalogue state.
    void LoadPermissions();
};

}  // namespace qv::catalogue::testing
