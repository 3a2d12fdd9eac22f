// The saved conditions of the sample database: one or more conditions of every face with their header,
// main and content rows, in the three scopes (the system's, the administrator's, this computer's PC01
// and another computer's PC02), with hidden, protected and password-carrying headers, combinations,
// concepts and a bull/bear evaluation, and the advanced queries with their headers. Runs on the caller's
// thread through the given provider.
#pragma once

#include "platform/ado/provider.h"

namespace qv::sampledb {

void WriteConditionRows(ado::Provider& provider);

}  // namespace qv::sampledb
