#include "platform/tsql/float_statistics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qv::tsql {

double RoundFloat(double value, int digits, bool truncate) {
    if (!std::isfinite(value) || digits > 17) return value;  // nothing to round beyond a double's digits
    if (digits < -308) return 0.0;
    const double scale = std::pow(10.0, std::abs(digits));
    double scaled = digits >= 0 ? value * scale : value / scale;
    // Drop the binary noise of the scaling (2.675 * 100 = 267.49999…) before deciding the half.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.15g", scaled);
    scaled = std::strtod(buffer, nullptr);
    scaled = truncate ? std::trunc(scaled) : std::round(scaled);  // std::round: half away from zero
    return digits >= 0 ? scaled / scale : scaled * scale;
}

void RunningSpread::Add(double x) {
    ++count;
    const double delta = x - mean;
    mean += delta / static_cast<double>(count);
    m2 += delta * (x - mean);
}

void RunningSpread::Remove(double x) {
    if (count == 0) return;
    if (--count == 0) {
        mean = m2 = 0;
        return;
    }
    const double old_mean = mean;
    mean -= (x - mean) / static_cast<double>(count);
    m2 -= (x - old_mean) * (x - mean);
}

}  // namespace qv::tsql
