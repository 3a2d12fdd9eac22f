// The captions that carry the analysis wizard's stage: the Next button's and those of the buttons beside
// it, which the handlers compare.
#pragma once

namespace qv::wizard {

inline constexpr const char* kNextCaption = "下一步(&N)>";
inline constexpr const char* kComputeCaption = "開始計算(&D)";
inline constexpr const char* kBackgroundCaption = "背景計算(&S)";
inline constexpr const char* kSaveCaption = "儲存(&S)";
inline constexpr const char* kSaveAsCaption = "另存(&S)";
inline constexpr const char* kExportCaption = "匯出分析報表(&V)...";
inline constexpr const char* kHedgeCaption = "避險策略分析(&P)...";
inline constexpr const char* kTradeCalcCaption = "設定買賣計算(&P)...";
inline constexpr const char* kWidenAdvancedCaption = "回測過程進階設定>";
inline constexpr const char* kNarrowAdvancedCaption = "回測過程進階設定<";

}  // namespace qv::wizard
