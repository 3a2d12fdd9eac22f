// How a field of another table (or a later field of the main table) is attached to the period rows of a
// main-table view: one LEFT OUTER JOIN that lines the field table's period up with the main period,
// days, months, quarters and years in either direction (a coarser main period takes the field table's
// last period within it), filtered to the field's code or not by the field's mode. Pure; any thread.
#pragma once

#include <string>

namespace qv::conditions {

struct PeriodJoinField {
    std::string field_period;  // X: period letter of the field's table (D, M, Q, Y)
    std::string main_period;   // Z: period letter of the main table
    std::string mode;          // "1" one code (filtered); "2", "3" an analysis table (unfiltered)
    std::string column;        // F, the field's column (written between brackets)
    std::string view;          // V, the field table's view, or the analysis table
    std::string source;        // S, the table's FROM source in front of V (empty after an analysis)
    std::string code_column;   // C
    std::string code;          // K, written as a quoted value
    int alias = 1;             // n
};

// The join text of `field`; empty for a mode other than "1", "2", "3" or a letter outside D, M, Q, Y.
std::string FunStr_PeriodJoinSql(const PeriodJoinField& field);

// The ON condition that ties alias `alias` of period letter `field_period` to the main rows of
// `main_period` (it begins with the "]" that closes the alias); empty for a letter outside D, M, Q, Y.
std::string FunStr_PeriodJoinOn(const std::string& field_period, const std::string& main_period, int alias);

}  // namespace qv::conditions
