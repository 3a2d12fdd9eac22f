// The rows of the two market indices, TWA00 and TWC00, in the daily quotes over the days of an indicator
// pass, read with one statement instead of two a day: each day's turnover of both and change of TWA00, the
// values the turnover-share and excess-change statements read. Caller's thread.
#pragma once

#include <map>
#include <string>

#include "qvlink/variant.h"

namespace qv::indexes {

class MarketDays {
public:
    // The rows from `first_day` up to `last_day`, both included.
    MarketDays(const std::string& first_day, const std::string& last_day);

    // False when the rows could not be read (the statement failed).
    bool read() const { return read_; }

    // SUM(CAST([成交金額(千)] AS float)) of the day's rows: Null when none holds a value.
    vb::Variant Turnover(const std::string& day) const;

    // [漲幅(%)] of TWA00 on the day; none when the day has no row of it.
    const vb::Variant* MarketChange(const std::string& day) const;

private:
    struct Day {
        vb::Variant turnover = vb::Variant::Null();
        bool has_market = false;
        vb::Variant market_change;
    };

    bool read_ = false;
    std::map<std::string, Day> days_;
};

// The daily quotes of the market indices: the catalogue's view of M002, or sysdbase without one.
std::string MarketQuoteView();

}  // namespace qv::indexes
