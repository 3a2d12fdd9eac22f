// A copy of the small sample database over a year and a half of quotes, monthly revenue, quarterly
// statements and dividends, for the main-table and analysis builders that read periods of every kind.
#pragma once

#include <string>

#include "conditions/condition_def.h"
#include "conditions_database.h"

namespace qv::conditions::testing {

class ReportsDatabase : public ConditionsDatabase {
protected:
    ReportsDatabase();
};

// A main-table query of code-kind S over the fields of `menu_ids` and `fields` (comma lists), the main
// table `main_table` of period letter `period`, every per-field list at its default.
ConditionDef MainTableQuery(const std::string& main_table, const std::string& period, const std::string& menu_ids,
                            const std::string& fields, const std::string& select_date, const std::string& select_kind);

}  // namespace qv::conditions::testing
