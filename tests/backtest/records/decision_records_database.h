// The back-test database with a scripted prompter and the state of a wizard about to save a long
// decision over sample B001, for the decision, summary and results saves.
#pragma once

#include <memory>
#include <string>

#include "backtest/backtest_database.h"
#include "backtest/records/decision_save_state.h"
#include "platform/ui/prompter.h"

namespace qv::backtest::testing {

class DecisionRecordsDatabase : public BacktestDatabase {
protected:
    DecisionRecordsDatabase();
    ~DecisionRecordsDatabase() override;

    // A new long decision buying by S00103 and selling by S00104, saved day table sysa048.
    static DecisionSaveState NewDecision();
    // Stores a decision named `name` of `scope` and `owner` and returns the state of a wizard opened on it.
    DecisionSaveState StoredDecision(const std::string& name, const std::string& scope, const std::string& owner,
                                     bool bold = false, int colour = 0);

    std::shared_ptr<ui::ScriptedPrompter> prompter_;
};

}  // namespace qv::backtest::testing
