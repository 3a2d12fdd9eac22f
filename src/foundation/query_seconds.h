// How long a statement took, counted as the slow-query log counts it. Caller's thread.
#pragma once

namespace qv::foundation {

// The whole seconds since `start` (a date serial of NowSerial), rounded: the slow-query log records a
// statement when they are above 0.
long long QuerySeconds(double start);

}  // namespace qv::foundation
