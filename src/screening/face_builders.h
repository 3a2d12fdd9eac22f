// The builders the screening service hands each content row to, by face: the field-condition statement
// (faces "1"-"4", "8", "F"), the screening of inline variable items (face "T"), and the builders of the
// ranking, period and evaluation faces ("5", "6", "7", "E", "I"). The modules that build them install
// them at start-up, before any call; a face whose builder is not installed fails with an "Error_" text.
// Read-only after start-up, from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qvlink/recordset.h"
#include "screening/screening_service.h"
#include "screening/weighted_ranking.h"

namespace qv::screening {

// One field-condition content row as the service passes it on, with the running list the row is
// evaluated against (the current ScreenCodeList for 分析類別 "3", else Str_RunningList) and the event
// codes (ScreenCodeList without quotes when Int_UseScreenListForEvent is -1, else 事件提示所選代號).
struct FieldConditionRow {
    std::string RunningList;
    std::string QvMenuId, 分析類別, 比較方式, 比較數值, 比較單位, 欄位名稱一, 欄位名稱二, 期間種類, 期間, 期間計算方式;
    std::int16_t 期間數目 = 0, MA1 = 0, MA2 = 0;
    std::string EventCodes;
    std::string 所屬樣本表;
};

// The items of one inline condition (face "T" rows, kind "9" commands) and the call they are screened in.
struct VariableItemsCall {
    std::vector<std::string> Items;  // "<column>@=@<value>|<value>…" each
    std::string Face;                // the items' face
    std::string StartList;           // the list the items are screened from
    std::string JoinWord;
    const ScreeningRequest* Request = nullptr;  // date, group sample, builder texts, caller, conversion
    std::string 所屬樣本表;
};

struct FaceBuilders {
    // The statement whose first column lists the codes meeting the row (an "Error_" text or the empty
    // text when none can be built).
    std::function<std::string(const ScreeningRequest&, const FieldConditionRow&)> field_condition_sql;
    // The code list of the items.
    std::function<std::string(const VariableItemsCall&)> variable_items;
    // Faces "6", "7", "E" and "I": the new ScreenCodeList after the current row of `rows`.
    std::function<std::string(const ScreeningRequest&, ado::Recordset& rows, const std::string& screen_list)>
        ranking_row;
    // Face "5": the score table of the current row of `rows`, added to the weighted ranking's texts.
    std::function<void(const ScreeningRequest&, ado::Recordset& rows, const SampleSource&, WeightedScoreTexts&)>
        weight_score_row;
};

// Installs the builders (at start-up).
void SetFaceBuilders(FaceBuilders builders);

// The installed builders.
const FaceBuilders& InstalledFaceBuilders();

}  // namespace qv::screening
