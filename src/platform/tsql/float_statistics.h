// The server's arithmetic on floats that more than the engine needs: ROUND of a float, and the running
// mean and spread behind STDEV, STDEVP, VAR and VARP, so that a computation outside a statement gives the
// same bits as the statement would. Pure; safe on any thread.
#pragma once

#include <cstdint>

namespace qv::tsql {

// Rounds half away from zero to `digits` decimals (negative: tens, hundreds …); `truncate` cuts instead.
double RoundFloat(double value, int digits, bool truncate);

// Welford's running mean and sum of squared distances of the values added (and taken back) one at a
// time, in the order they came. Zero-filled it holds no value, so it may live in memory SQLite zeroes.
struct RunningSpread {
    std::int64_t count;
    double mean;
    double m2;

    void Add(double x);
    void Remove(double x);  // takes back a value Add took; nothing when it holds none
    // The variance, of a sample (count − 1 in the divisor) or of the whole population; needs at least two
    // values for a sample and one for a population, else nothing.
    bool HasVariance(bool sample) const { return count >= (sample ? 2 : 1); }
    double Variance(bool sample) const { return m2 / static_cast<double>(sample ? count - 1 : count); }
};

}  // namespace qv::tsql
