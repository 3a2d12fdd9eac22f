// Combined screenings: a list of saved conditions of any face screened on one date and joined into one
// code list. Combinations of conditions (face "0") and of events (face "J") are expanded through their
// content rows, each row listing member conditions and a rule joining them; every other condition goes
// through the screening service. A failed query raises ScreeningFailure. Caller's thread; queries go
// through the query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

namespace qv::screening {

// What the members of a combination are screened with.
struct CombinationContext {
    std::string Date;
    std::string StartList;          // ScreenCodeList before each member
    std::int16_t ConvertCodes = 0;  // -1: through the codes quoted on the date
    std::string PeriodContext;      // "D" from the saved-filter command, else empty
    std::string CallerProgram;
};

// The rows of a combination of conditions screened and joined: rule "1" joins a row's members by AND and
// the rows by OR, rule "2" the members by OR and the rows by AND (stopping at the first AND that leaves
// nothing); a row of another rule screens no member. Also the first row's 參數一 and 所屬樣本表.
struct CombinationRows {
    std::string Codes;
    std::string Parameter1;
    std::string SampleTable;
};
CombinationRows FunRec_ScreenCombinationRows(const std::string& id, const CombinationContext& context);

// The conditions `ids` ("|"-joined, "NOT" in an id asks for its complement) of faces `faces` (one per id)
// screened on `date` from `start`, joined by `join_word` (而且, 或者, or empty: each replaces the list).
// Under 而且, or without a join word, nothing after an empty result is screened. With `event_switch` not
// empty, the members of combined events screen `event_code` instead of their hint codes. Returns the
// final list, or "符合" for a complemented combined event that did not occur.
std::string FunStr_CombinedScreen(const std::string& date, const std::string& ids, const std::string& faces,
                                  const std::string& join_word, const std::string& start, std::int16_t convert,
                                  const std::string& event_switch = {}, const std::string& event_code = {});

}  // namespace qv::screening
