// The stored daily changes of one index from its base date on, held in memory for the two windows the
// indicator pass looks back over: Beta's newest 250 days and the standard deviation's newest 240. The rows
// are read from the series table once, and a day's row again after the pass wrote its excess change,
// instead of reading a whole window again for every day; the figures are those the window's statements
// give. Caller's thread.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "qvlink/variant.h"

namespace qv::indexes {

class ReturnsWindow {
public:
    // The stored rows of `code` in `table` from `base_date` up to `last_day`, both included.
    ReturnsWindow(std::string table, std::string code, std::string base_date, const std::string& last_day);

    // Reads the market return of `day` again, after the day's excess change was written.
    void Reread(const std::string& day);

    // Beta of `day` over the newest 250 stored days from the base date up to it, the day's own market
    // return being its change less `excess_change` (its excess change, not stored yet). Raises when the
    // window has rows and no market return or no change at all; 0 when the rows could not be read.
    float Beta(const std::string& day, float excess_change) const;

    // The sample standard deviation of the newest 240 stored changes from the base date up to `day`, as the
    // database gives it for the changes taken as decimal(32,6), to three decimals; 0 for a single day or
    // when the rows could not be read.
    float StdDev240(const std::string& day) const;

private:
    struct StoredReturn {
        std::string day;
        vb::Variant x;  // [漲幅(%)]: the index return
        vb::Variant m;  // [漲幅(%)]-[相對大盤漲跌幅(%)]: the market return, Null until the excess change is stored
    };

    // The positions [first, last) of the newest `size` rows up to `day`; the newest is last − 1.
    std::pair<std::size_t, std::size_t> Newest(const std::string& day, std::size_t size) const;

    std::string table_, code_, base_date_;
    bool read_ = false;
    std::vector<StoredReturn> rows_;  // ascending by day
};

}  // namespace qv::indexes
