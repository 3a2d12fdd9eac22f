// Small pieces every index computation shares: the series table of a face, one value read from a
// statement, the number forms written into SQL and log lines, and log-block bodies. Caller's thread.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "qvlink/recordset.h"
#include "qvlink/variant.h"

namespace qv::indexes {

// The daily series table of an index: the fixed-sample view, or that name followed by "2" for face "O".
std::string SeriesTable(const std::string& face);

// The first field of the first row of a statement run through the query runner.
struct FirstField {
    bool ok = false;     // the statement ran (QueryOk)
    bool found = false;  // it returned a row
    vb::Variant value;   // that row's first field; Empty without a row
};
FirstField ReadFirstField(std::string_view sql, std::string_view tag);

// The leading number of the value's text: 0 for Null, no row or a failed statement.
double NumberValue(const FirstField& field);
double NumberValue(const vb::Variant& value);

// The recordset of a statement the caller cannot do without: error 91 when the runner gave none.
ado::Recordset& Opened(const ado::RecordsetPtr& recordset);

// Shortest texts: seven significant digits for a single-precision value, fifteen for a double.
std::string SingleNumber(float value);
std::string DoubleNumber(double value);

// Lines joined by CR LF, for the body of an index-log block.
std::string LogLines(std::initializer_list<std::string> lines);

// The rule that closes the body of every calculator's log block.
inline constexpr std::string_view kCalculatorRule = "　--------------------------------------------";

}  // namespace qv::indexes
