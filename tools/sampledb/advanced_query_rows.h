// The advanced queries (custom reports) of the sample database: rows of the advanced-query table A042 in
// the list, main-table and market-analysis view modes, their table, field and date-menu columns enciphered
// with the system's cipher. Their sysclece headers are written with the saved conditions. Caller's thread.
#pragma once

#include "platform/ado/provider.h"

namespace qv::sampledb {

void WriteAdvancedQueryRows(ado::Provider& provider);

}  // namespace qv::sampledb
