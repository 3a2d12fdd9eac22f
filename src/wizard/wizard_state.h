// The state the analysis wizard's pages share: the public values its callers read and set (besides the
// screening lists, which live with the screening), and the form's own variables. Plain structs owned by
// the wizard's default instance; they go with it when the form unloads.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "backtest/records/background_status.h"

namespace qv::wizard {

// The public values of the wizard that touch no control.
struct WizardPublicValues {
    std::string OperationMode;         // "作多", "作空" or "多空雙向"
    std::string LongHoldings;          // long holdings during a back-test
    std::string ShortHoldings;         // short holdings during a back-test
    std::int16_t SettingsChanged = 0;  // -1 after any edit of a setting
    // Not empty when the wizard runs for a queued background request: the results workbook goes there.
    std::string ResultWorkbookPath;
    std::string RequestAdminName;  // administrator name of the user-scope tests of a background request
};

// The money simulation's start amount, weighting and inventory-adjustment cycle.
struct MoneySimulationSettings {
    double StartCapital = 0;  // in 萬元
    std::string WeightMethod;
    std::string WeightColumn;      // 個股權重計算欄位
    std::string AdjustPeriodKind;  // 買賣條件計算週期方式_庫存調整
    std::string AdjustPeriodUnit;  // 買賣條件計算週期_庫存調整
    std::int16_t InventoryAdjustSpecifiedDays = 0;
    std::string AdjustDayList;         // 買賣條件計算週期選取單位_庫存調整
    std::string AdjustMonthDay;        // 買賣條件計算週期選取月份天_庫存調整
    std::string AdjustNonTradingRule;  // 買賣條件非交易日計算規則_庫存調整
};

// The form's own variables.
struct WizardFormVariables {
    std::string OptionsGroupId;  // the user's back-test options group; empty = none
    std::int16_t CurrentPage = 0;
    std::string SaveCaption;
    std::string PeriodStart, PeriodEnd;  // yyyymmdd
    std::string ResultEndDate;
    // The sample's market: index code, daily-close menu id, code, change and close columns.
    std::array<std::string, 5> MarketInfo;
    std::int16_t LongHoldingCap = 0, ShortHoldingCap = 0;
    std::int16_t LongSingleStockCap = 0, ShortSingleStockCap = 0;
    std::int16_t DailyReturnOn = 0, AdjustedCloseOn = 0, HoldingRatioOn = 0;
    std::int16_t SettingsLoading = 0;  // -1 while start-up or a restore sets controls
    std::int16_t FirstActivation = 0;
    std::string CurrentConditionId;  // 條件編號 of the last save
    std::string SampleTable;         // empty stands for "B001"
    std::string DayRecordTable, NewDayRecordTable;
    std::int16_t RecomputeAnswer = 0;
    // Copies of the opening values.
    std::int16_t OpenedSaved = 0;
    std::string OpenedScope;
    std::int16_t OpenedTemporary = 0;
    std::string OpenedName, OpenedConditionId, ModeLetter;
    std::int16_t OpenedBold = 0;
    std::int32_t OpenedColor = 0;
    MoneySimulationSettings Money;
    std::string SelectedMonths;           // two-digit months joined by "|"
    backtest::BackgroundStatus BgStatus;  // the background computation of the opened decision
};

}  // namespace qv::wizard
