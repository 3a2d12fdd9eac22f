// The name prompt of new saved conditions.
#include "conditions/condition_names.h"

#include <initializer_list>
#include <optional>

#include "catalogue/well_known_views.h"
#include "conditions/condition_visibility.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/ui/prompter.h"
#include "platform/vb/text.h"
#include "qvlink/recordset.h"

namespace qv::conditions {
namespace {

// Whether a condition of `face` that this computer can see is named `name`; nothing when the query
// failed.
std::optional<bool> NameTaken(const std::string& name, const std::string& face) {
    // The face is kept in the main table and the name in sysclece, so the check needs both, joined
    // by condition id.
    const std::string& main_rows = catalogue::Views().View_A036;
    const std::string sql = " SELECT top 1 " + main_rows + ".條件編號 FROM " + main_rows + " INNER JOIN sysclece ON " +
                            main_rows + ".條件編號 = sysclece.條件編號 WHERE sysclece.條件名稱='" +
                            foundation::SqlTextValue(name) + "' and (" + main_rows + ".哪一面='" +
                            foundation::SqlTextValue(face) + "') and ( " + ScopeOwnerTest(" or  ") + ") ";
    auto recordset = foundation::FunRs_Execute(sql, "錯誤'523'：");
    // Kept apart from "not taken": otherwise a failed query would let a duplicate name through.
    if (!foundation::QueryRunner().QueryOk) return std::nullopt;
    const bool taken = recordset && recordset->State() == ado::adStateOpen && !recordset->Eof();
    foundation::Sub_CloseRecordset(recordset);
    return taken;
}

}  // namespace

// Changes the caller's string in place as well as returning it; the prompt below relies on the
// change and ignores the result. For example, "A_[1]" becomes "A1".
std::string GFunStr_StripNameChars(std::string& name) {
    for (const char* removed : {"[", "]", "'", "_"}) name = vb::Replace(name, removed, "");
    return name;
}

std::string GFunStr_InputConditionName(const std::string& prompt, const std::string& title,
                                       const std::string& default_name, std::int16_t maximum_length,
                                       const std::string& face) {
    std::string proposed = default_name;
    // Each round cleans the answer first, so the name that is checked is the same one that is
    // returned. The loop ends with an accepted name, an empty answer or a failed query.
    for (;;) {
        std::string name = vb::Trim(ui::InputBox(prompt, title, proposed));
        GFunStr_StripNameChars(name);
        const std::optional<bool> taken = NameTaken(name, face);
        if (!taken) return {};
        if (!name.empty() && vb::Len(name) <= maximum_length && !*taken) return name;
        // Comes after the failure test and before the warning, so an empty answer ends the prompt
        // silently.
        if (name.empty()) return {};
        // At this point the name is taken, too long or both, and when both hold the "taken"
        // warning wins. With a maximum of 10, a free name of 12 characters gets the length
        // warning.
        const std::string warning = *taken ? "您輸入的內容'" + name + "'已經有存在了,請再重新設定！"
                                           : "您輸入的內容超過" + std::to_string(maximum_length) + "個字！";
        ui::MsgBox(warning, ui::kExclamation | ui::kOkOnly, "注意");
        // Proposes the cleaned answer again, so the user corrects that text instead of starting
        // over from the default name.
        proposed = name;
    }
}

}  // namespace qv::conditions
