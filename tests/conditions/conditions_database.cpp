// Per-test copies of the small sample database with the catalogue loaded.
#include "conditions_database.h"

namespace qv::conditions::testing {

// A short daily window keeps the shared build quick.
ConditionsDatabase::ConditionsDatabase()
    : ConditionsDatabase(qv::testing::TemplateDatabase({"conditions_database", 12, 20240603, "quotes"})) {}

ConditionsDatabase::ConditionsDatabase(const std::filesystem::path& source)
    : CopiedDatabaseTest(source, "2024/06/28 09:30:00") {}

}  // namespace qv::conditions::testing
