// The scratch table a ranking fills with one row per code in rank order: an automatic number (the rank,
// the clustered key), two text columns and one number column, named by the caller. Each ranking of a
// screening gets its own table, numbered by TempTableCounter. Caller's thread, through the query runner's
// shared connection.
#pragma once

#include <string>

namespace qv::screening {

// The name of the ranking table of the current TempTableCounter: this computer, "_temp", the call's
// server time and the counter.
std::string FunStr_RankTempTableName();

// Drops and creates the ranking table of the current TempTableCounter with the columns 自動編號 and the
// three given names. The outcome is left in QueryOk.
void Sub_CreateRankTempTable(const std::string& first, const std::string& second, const std::string& third);

}  // namespace qv::screening
