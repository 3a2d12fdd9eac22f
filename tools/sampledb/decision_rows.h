// The saved back-test decisions of the sample database: the settings rows (code A049) of a long return
// back-test checked weekly and of a long money simulation checked monthly, both buying the codes that
// close above 100 and selling on a twenty-day low over sample B001; and return back-tests of the other
// trading modes and scopes (short only, both sides with separate or shared strategies, the system's, the
// administrator's) and one computed in the background, with its queue row and stored workbook. Their
// headers and main rows are written with the other saved conditions. Runs on the caller's thread through
// the given provider.
#pragma once

#include "platform/ado/provider.h"

namespace qv::sampledb {

void WriteDecisionRows(ado::Provider& provider);

}  // namespace qv::sampledb
