// Copying a selection condition.
#include "backtest/records/selection_copy.h"

#include "catalogue/well_known_views.h"
#include "conditions/condition_writers.h"
#include "foundation/condition_ids.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/vb/text.h"

namespace qv::backtest {

std::string FunStr_CopySelectionCondition(const std::string& name, const SelectionMembers& members, int kind,
                                          const std::string& sample_table_code) {
    const std::string a037 = catalogue::Views().View_A037;
    // The number is drawn before anything is copied, which is why it is returned in both cases.
    const std::string id = foundation::GFunStr_NewConditionId(catalogue::Views().View_A036);
    std::string face_parameter;
    bool copied = false;
    // An item "NOT <id>" gives the face parameter "NOT" and, with the word removed and the blanks
    // trimmed, the bare id as source; an item without it leaves the parameter empty.
    if (kind == 0 && !members.chosen.empty()) {
        const std::string& item = members.chosen[0];
        if (vb::InStr(item, "NOT") > 0) face_parameter = "NOT";
        const std::string source = vb::Trim(vb::Replace(item, "NOT", ""));
        // The source number goes into the statement as it stands, so only a text that passes the
        // id check may get there.
        if (foundation::IsConditionIdText(source)) {
            foundation::FunRs_Execute(
                "insert into " + a037 +
                    "(條件編號, 內容流水號, 內容編號, 內容哪一面, 組合規則, 說明, 副表暫存) select '" + id +
                    "' as 條件編號, 內容流水號, 內容編號, 內容哪一面, 組合規則, 說明, 副表暫存 from " + a037 +
                    " where 條件編號='" + source + "'",
                "錯誤'427'：");
            copied = true;
        }
    } else if (kind == 1) {
        // A result of 0 counts as nothing stored.
        copied = conditions::GFun_AddConditionContentRows(id, members.chosen, members.member_ids, members.member_faces,
                                                          members.rule) != 0;
    }
    // Without combination rows no main row or header is made, so no condition without members
    // appears under the new number.
    if (copied) {
        conditions::GSub_AddConditionMainRow(id, "0", 0, face_parameter, {}, sample_table_code);
        conditions::GFun_SaveConditionHeader(id, name, "\\使用者", foundation::Context().ComputerName, {}, {}, 0, 0, 0,
                                             0);
    }
    return id;
}

}  // namespace qv::backtest
