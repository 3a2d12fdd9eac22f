/*
 * Turns a summary element into a number through its text; an index past 41 throws.
 */
#include "backtest/records/decision_summary_values.h"

#include "platform/vb/conversions.h"

namespace qv::backtest {

double SummaryNumber(const DecisionSummaryValues& values, std::size_t element) {
    return vb::Val(vb::TextOf(values.at(element)));
}

}  // namespace qv::backtest
