// What the field-condition tests share: a one-day, one-period comparison of a field as the builder
// receives it, and the codes a statement gives.
#pragma once

#include <string>
#include <vector>

#include "screening/field_condition.h"

namespace qv::screening::testing {

// `column` of `menu_id` compared with `op` against `value` in absolute units on `date`, one period of the
// daily context, on face `face`, with analysis kind `analysis`.
inline FieldConditionArgs OneDayRow(const std::string& date, const std::string& menu_id, const std::string& column,
                                    const std::string& face, const std::string& analysis = "1",
                                    const std::string& op = ">", const std::string& value = "100") {
    FieldConditionArgs args;
    args.Str_Date = date;
    args.Str_QvMenuId = menu_id;
    args.Str_分析類別 = analysis;
    args.Str_比較方式 = op;
    args.Str_比較數值 = value;
    args.Str_比較單位 = "絕對值";
    args.Str_欄位名稱一 = column;
    args.Str_欄位名稱二 = "- - 不選擇 - -";
    args.Str_期間種類 = "1";
    args.Int_期間數目 = 1;
    args.Str_期間計算方式 = "0";
    args.Str_哪一面 = face;
    args.Str_PeriodContext = "D";
    return args;
}

// The first column of `rows` joined by ",".
inline std::string FirstColumnJoined(const std::vector<std::vector<std::string>>& rows) {
    std::string codes;
    for (const auto& row : rows) codes += (codes.empty() ? "" : ",") + row.at(0);
    return codes;
}

}  // namespace qv::screening::testing
