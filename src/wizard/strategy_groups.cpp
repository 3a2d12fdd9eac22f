// Sizing of the group arrays.
#include "wizard/strategy_groups.h"

#include <algorithm>

namespace qv::wizard {

// Lists the addresses of the seven arrays once, so that sizing runs as one loop that reaches them
// all, while Row gathers one index across them.
std::array<std::vector<std::string>*, 7> StrategyGroupSet::Members() {
    return {&EventConditionId, &EventAspect, &BuyConditionId, &BuyAspect,
            &SellConditionId,  &SellAspect,  &AnalysisSample};
}

std::array<const std::vector<std::string>*, 7> StrategyGroupSet::Members() const {
    return {&EventConditionId, &EventAspect, &BuyConditionId, &BuyAspect,
            &SellConditionId,  &SellAspect,  &AnalysisSample};
}

void StrategyGroupSet::Resize(int upper) {
    // Clamping comes before the cast because a negative int would become a huge size_t: upper 4
    // gives 5 rows, -1 or less gives 0, raised to 3.
    const std::size_t rows = std::max<std::size_t>(kRows, static_cast<std::size_t>(std::max(upper, -1) + 1));
    for (std::vector<std::string>* member : Members()) member->resize(rows);
}

void StrategyGroupSet::EnsureRows() {
    for (std::vector<std::string>* member : Members()) {
        if (member->size() < kRows) member->resize(kRows);
    }
}

StrategyGroup StrategyGroupSet::Row(std::size_t row) const {
    const auto at = [row](const std::vector<std::string>& member) {
        // An index past the end reads as empty text, so arrays of unequal length still yield a
        // group.
        return row < member.size() ? member[row] : std::string();
    };
    return {at(EventConditionId), at(EventAspect), at(BuyConditionId), at(BuyAspect),
            at(SellConditionId),  at(SellAspect),  at(AnalysisSample)};
}

}  // namespace qv::wizard
