// Per-test copies of the small sample database for the index aggregates.
#include "aggregate_database.h"

#include "foundation/error_log.h"

namespace qv::indexes::testing {

// Every table group of the profile, a few stocks.
AggregateDatabase::AggregateDatabase()
    : CopiedDatabaseTest(qv::testing::TemplateDatabase({"aggregate_database", 12, 0, ""}), "2024/06/28 15:30:00") {}

std::vector<std::string> AggregateDatabase::ErrorLog() const {
    return foundation::testing::ErrorLogMessages(Home());
}

}  // namespace qv::indexes::testing
