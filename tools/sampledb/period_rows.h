// Release-calendar rows (A187) beside the monthly revenue and quarterly statement rows of the reference
// rows: monthly forecasts released on the fifteenth, so that 15 May holds a month, a quarter and (up to
// 2019) a year row, and dividends released on a day that moved in 2020. Runs on the caller's thread
// through the given provider.
#pragma once

#include "platform/ado/provider.h"

namespace qv::sampledb {

void WritePeriodRows(ado::Provider& provider);

}  // namespace qv::sampledb
