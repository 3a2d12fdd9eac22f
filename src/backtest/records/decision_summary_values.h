// The 42 values of a decision's summary row, element i for column i, filled by the statistics while a
// run is reported and written by the summary save. Plain values; the wizard's thread.
#pragma once

#include <array>
#include <string>

#include "qvlink/variant.h"

namespace qv::backtest {

// An element that is Empty (or the empty text) was not set by this run, so the stored column keeps
// its value; Null means the figure has no value and is stored as NULL; any other element is a text.
using DecisionSummaryValues = std::array<vb::Variant, 42>;

// The element read as a number, as Val reads a text: 0 for an element without a value.
double SummaryNumber(const DecisionSummaryValues& values, std::size_t element);

}  // namespace qv::backtest
