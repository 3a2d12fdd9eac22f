// The user's client options the analysis wizard reads, copied here by request preparation at every
// request (the options themselves live with the request service, which ranks above the wizard). Until a
// request has prepared them on the thread the period default is 0 days and the day records are stored.
// One set per client thread.
#pragma once

#include <cstdint>

namespace qv::wizard {

struct WizardClientOptions {
    std::int16_t DefaultBacktestDays = 0;  // 歷史報酬分析精靈預設計算天數: a new decision's period length
    std::int16_t SaveDecisionRecords = 1;  // 儲存決策紀錄: 1 stores a saved run's day records and trades
};

// This thread's options.
WizardClientOptions& ClientOptionsOfWizard();

}  // namespace qv::wizard
