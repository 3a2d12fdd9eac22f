#include "platform/tsql/float_statistics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qv::tsql {

namespace {

// Whether `scaled` lies so far from the nearest place where rounding it (or cutting it, with `truncate`)
// changes its result that its fifteen significant digits, read back, round or cut alike. Writing those digits
// moves a number by at most half a unit of its fifteenth digit, and reading them back by half a unit of the
// double, together less than 1e-14 of the number; the margin is twice that. The fraction of a double is
// exact (the difference of a number and its whole part), so the distance is measured without error.
bool RoundsAsItsDigits(double scaled, bool truncate) {
    const double size = std::fabs(scaled);
    const double fraction = size - std::trunc(size);
    const double margin = size * 2e-14;
    if (truncate) return fraction == 0 ? size < 1e15 : std::fmin(fraction, 1 - fraction) > margin;
    return std::fabs(fraction - 0.5) > margin;
}

}  // namespace

double RoundFloat(double value, int digits, bool truncate) {
    if (!std::isfinite(value) || digits > 17) return value;  // nothing to round beyond a double's digits
    if (digits < -308) return 0.0;
    const double scale = std::pow(10.0, std::abs(digits));
    double scaled = digits >= 0 ? value * scale : value / scale;
    // Drop the binary noise of the scaling (2.675 * 100 = 267.49999…) before deciding the half: the number is
    // written with fifteen significant digits and read back, unless it lies too far from a half (or, cut, from
    // a whole number) for those digits to round otherwise than it does.
    if (!RoundsAsItsDigits(scaled, truncate)) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%.15g", scaled);
        scaled = std::strtod(buffer, nullptr);
    }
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
