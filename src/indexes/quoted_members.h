// The members of a fixed sample quoted on each day of a run with a usable close and weight (neither 0 nor
// Null), with the close of the day before that their change gives and their weight: read for a calendar
// month of days with one statement, instead of one statement a day. Each day's rows are those the day's
// own statement gives, in the order it gives them. Caller's thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "qvlink/variant.h"

namespace qv::indexes {

struct QuotedMember {
    std::string code;
    vb::Variant previous_close;  // 收盤價 / (1 + 漲幅(%) / 100)
    vb::Variant weight;          // the weight expression's value
};

class QuotedMembers {
public:
    // `quotes` is the daily quote view, `weights` the weights table W, `weight_expression` E.
    QuotedMembers(std::string quotes, std::string weights, std::string weight_expression);

    // The members quoted on `day`, asked in ascending order of days; a day after those read reads the month
    // of days from it on. Nothing when the statement failed (QueryOk false).
    const std::vector<QuotedMember>* Of(const std::string& day);

private:
    struct Day {
        std::string day;
        std::vector<QuotedMember> members;
    };

    bool Read(const std::string& first_day);

    std::string quotes_, weights_, weight_expression_;
    std::string read_until_;  // the first day after those read
    std::vector<Day> days_;   // ascending
    std::size_t next_ = 0;    // the first day not asked for yet
};

}  // namespace qv::indexes
