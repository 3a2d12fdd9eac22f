// The stochastic oscillator of an index's daily series over nine days ("日") or nine weeks ("週"):
// K from the raw stochastic value and the previous K, D from K and the previous D, both to two decimals
// within 0..100 and 50 when there is no earlier value to start from. Rows that could not be read raise
// (error 91). Results of 50, 100 and 0 are written to the index log. Caller's thread.
#pragma once

#include <string>

#include "indexes/stored_series.h"

namespace qv::indexes {

// column "[K(9)]" or "[週K(9)]"; n the number of daily rows of the range (only logged for "週").
float GFunSingle_計算K值(const std::string& table, const std::string& kind, const std::string& column, int n,
                         const std::string& day, const std::string& code);
float GFunSingle_計算K值(const StoredSeries& series, const std::string& kind, const std::string& column, int n,
                         const std::string& day);

// column "[D(9)]" or "[週D(9)]"; k the value just computed for the same day and kind.
float GFunSingle_計算D值(const std::string& table, const std::string& kind, const std::string& column, float k,
                         const std::string& day, const std::string& code);
float GFunSingle_計算D值(const StoredSeries& series, const std::string& kind, const std::string& column, float k,
                         const std::string& day);

}  // namespace qv::indexes
