// The entry/exit strategy groups of one side of a decision, held as seven parallel arrays indexed by the
// group's row. Whether a row counts as a group is the screening's one rule (screening/strategy_groups.h).
// Plain values; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace qv::wizard {

// One group: on the short side the buy pair is the cover and the sell pair the short sale. An aspect
// "NOT" with an empty id stands for the opposite of the group's other condition.
struct StrategyGroup {
    std::string EventConditionId, EventAspect;
    std::string BuyConditionId, BuyAspect;
    std::string SellConditionId, SellAspect;
    std::string AnalysisSample;  // the group's own sample as a quoted code list
};

// The groups of a side, one array per member; rows 0 to 2 always exist.
struct StrategyGroupSet {
    static constexpr std::size_t kRows = 3;
    std::vector<std::string> EventConditionId = std::vector<std::string>(kRows);
    std::vector<std::string> EventAspect = std::vector<std::string>(kRows);
    std::vector<std::string> BuyConditionId = std::vector<std::string>(kRows);
    std::vector<std::string> BuyAspect = std::vector<std::string>(kRows);
    std::vector<std::string> SellConditionId = std::vector<std::string>(kRows);
    std::vector<std::string> SellAspect = std::vector<std::string>(kRows);
    std::vector<std::string> AnalysisSample = std::vector<std::string>(kRows);

    // The seven arrays in the member order above.
    std::array<std::vector<std::string>*, 7> Members();
    std::array<const std::vector<std::string>*, 7> Members() const;
    // Sizes every array to rows 0..`upper`, keeping its entries, but never below rows 0 to 2.
    void Resize(int upper);
    // Grows every array to rows 0 to 2 at least, keeping its entries and any further rows.
    void EnsureRows();
    StrategyGroup Row(std::size_t row) const;
};

}  // namespace qv::wizard
