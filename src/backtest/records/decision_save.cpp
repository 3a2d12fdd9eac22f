// The decision save flow, the save under one number, the copies of a new decision and the deletion of
// stale day records.
#include "backtest/records/decision_save.h"

#include "backtest/records/results_save.h"
#include "backtest/records/settings_storage.h"
#include "catalogue/catalogue_lookups.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_import.h"
#include "conditions/condition_names.h"
#include "conditions/condition_writers.h"
#include "conditions/one_transaction.h"
#include "foundation/condition_ids.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "platform/ui/prompter.h"
#include "platform/vb/conversions.h"

namespace qv::backtest {
namespace {

constexpr const char* kUserScope = "\\使用者";
constexpr const char* kAdminScope = "\\管理者";
constexpr const char* kSystemScope = "\\系統的";
constexpr const char* kNoRange = "1|1|1";

std::string Quoted(const std::string& value) {
    return "'" + foundation::SqlTextValue(value) + "'";
}

// The computer whose user-scope decisions this save overwrites.
std::string OwnerComputerName(const DecisionSaveState& state) {
    return state.owner_computer_name.empty() ? foundation::Context().ComputerName : state.owner_computer_name;
}

// Asks for a name and saves a new user-scope decision under it; false when the user gives none.
bool SaveUnderNewName(DecisionSaveState& state, const std::string& title, const std::string& default_name,
                      std::string* entered_name = nullptr) {
    const std::string name =
        conditions::GFunStr_InputConditionName("請輸入條件名稱：", title, default_name, 100, state.mode_letter);
    if (entered_name) *entered_name = name;
    if (name.empty()) return false;
    return Fun_SaveDecisionUnderCode(state, name, kUserScope, {}, {}, false, 0, false);
}

// Deletes the main and settings rows (and the header of `header_delete`) and writes them again under the
// decision's own number, keeping its style.
bool Overwrite(DecisionSaveState& state, const std::string& header_delete, const std::string& user) {
    if (state.decision_name.empty()) return false;
    const std::string id = Quoted(state.decision_id);
    foundation::FunRs_Execute(header_delete + " delete from " + catalogue::Views().View_A036 + " where 條件編號=" + id +
                                  "  delete from " + catalogue::Views().View_A049 + " where 條件編號=" + id + " ",
                              "錯誤'428'：");
    return Fun_SaveDecisionUnderCode(state, state.decision_name, state.opened_scope, user, state.decision_id,
                                     state.opened_bold, state.opened_colour, true);
}

void AcceptImport(const DecisionSaveState& state) {
    conditions::GSub_ResolveImportedConditionName(state.decision_id, state.opened_scope, state.decision_name,
                                                  state.mode_letter);
}

bool SaveImportPending(DecisionSaveState& state) {
    if (state.settings_changed) {
        const ui::MsgBoxResult answer = ui::MsgBox(
            "條件內容經修改，\r\n是否用您更改後的條件內容存檔？\r\n按[是(Y)]以新條件內容存檔，按[否(N)]"
            "以原條件內容存檔。",
            ui::kYesNoCancel + ui::kQuestion, "詢問");
        if (answer == ui::kYes)
            return Fun_SaveDecisionUnderCode(state, state.decision_name, kUserScope, {}, {}, false, 0, false);
        if (answer != ui::kNo) return false;
    }
    AcceptImport(state);
    return false;
}

// Whether a computer other than the owner holds the decision's number at user scope.
bool NumberHeldElsewhere(const DecisionSaveState& state) {
    ado::RecordsetPtr rows = foundation::FunRs_Execute(
        "select 條件編號 from sysclece where 條件編號=" + Quoted(state.decision_id) + " and 權限='" + kUserScope +
            "' and 使用者名稱<>" + Quoted(OwnerComputerName(state)),
        "錯誤'269'：");
    const bool held = rows && rows->State() != 0 && !rows->Eof();
    foundation::Sub_CloseRecordset(rows);
    return held;
}

bool SaveOpenedDecision(DecisionSaveState& state) {
    if (state.import_pending) return SaveImportPending(state);
    const foundation::RequestContext& context = foundation::Context();
    if (state.opened_scope == kAdminScope) {
        if (ui::MsgBox("條件已經存在,是否覆蓋？", ui::kYesNo + ui::kQuestion, "詢問") == ui::kYes) {
            // Administrator rights are never confirmed here, so an administrator decision is not overwritten.
            if (!context.AdminConfirmed) return false;
            return Overwrite(state,
                             " delete from sysclece where 條件編號=" + Quoted(state.decision_id) +
                                 " and 使用者名稱=" + Quoted(context.AdminName) + " and 權限='" + kAdminScope + "'",
                             context.AdminName);
        }
        return SaveUnderNewName(state, "另存新條件", state.decision_name);
    }
    if (state.opened_scope == kUserScope && !NumberHeldElsewhere(state)) {
        const std::string owner = OwnerComputerName(state);
        return Overwrite(state,
                         " delete from sysclece where 條件編號=" + Quoted(state.decision_id) +
                             " and 使用者名稱=" + Quoted(owner) + " and 權限='" + kUserScope + "'",
                         owner);
    }
    // Another computer's number, or a scope this system does not know: a new decision.
    return SaveUnderNewName(state, "另存新條件", state.decision_name);
}

// The parameter range of a condition used as an entry or exit: "start|end|step", "1|1|1" for none.
std::string ConditionRange(const std::string& condition_id, const std::string& face) {
    if (face != "1" && face != "2" && face != "3" && face != "4") return kNoRange;
    const std::string a = catalogue::Views().View_A033;
    ado::RecordsetPtr row =
        foundation::FunRs_Execute("select " + a + ".設定範圍,sysclece.條件名稱," + a + ".分析類別 from " + a +
                                      " LEFT OUTER JOIN sysclece ON " + a + ".條件編號 = sysclece.條件編號 where " + a +
                                      ".條件編號=" + Quoted(condition_id) + " and " + a + ".內容編號=0 ",
                                  "錯誤''：");
    std::string range = kNoRange;
    if (row && row->State() != 0 && !row->Eof()) {
        const vb::Variant stored = row->Fields("設定範圍").Value();
        const std::string text = stored.IsNull() ? std::string() : vb::TextOf(stored);
        if (!text.empty()) range = text;
    }
    foundation::Sub_CloseRecordset(row);
    return range;
}

// The first item of a ";"-list: the value of strategy group 0.
std::string GroupZero(const std::string& list) {
    return list.substr(0, list.find(';'));
}

// The copies of a new decision. A combination with a range needs a variant of its condition, and no
// variant maker exists here, so every such combination is skipped: only a decision without ranges gets
// its one copy, under the same name.
bool SaveCopies(DecisionSaveState& state, const std::string& name, bool first_result) {
    const BacktestSettingsRecord& r = state.settings;
    if (ConditionRange(GroupZero(r.買進條件編號), GroupZero(r.買進條件哪一面)) != kNoRange) return first_result;
    if (ConditionRange(GroupZero(r.賣出條件編號), GroupZero(r.賣出條件哪一面)) != kNoRange) return first_result;
    return Fun_SaveDecisionUnderCode(state, name, kUserScope, {}, {}, false, 0, false);
}

}  // namespace

bool Fun_SaveDecision(DecisionSaveState& state) {
    if (state.opened_from_saved && state.opened_scope != kSystemScope) return SaveOpenedDecision(state);
    const std::string default_name = state.opened_from_saved ? state.decision_name : std::string();
    std::string name;
    const bool saved = SaveUnderNewName(state, "輸入條件名稱", default_name, &name);
    if (name.empty() || !state.make_copies) return saved;
    return SaveCopies(state, name, saved);
}

bool Fun_SaveDecisionUnderCode(DecisionSaveState& state, const std::string& name, std::string scope, std::string user,
                               std::string condition_id, bool bold, std::int32_t colour, bool apply_style) {
    if (scope.empty()) scope = kUserScope;
    if (user.empty()) user = foundation::Context().ComputerName;
    if (condition_id.empty()) condition_id = foundation::GFunStr_NewConditionId(catalogue::Views().View_A036);
    state.saved_condition_number = condition_id;
    if (!Fun_WriteBacktestSettings(condition_id, state.settings, state.mode_letter)) {
        ui::MsgBox("儲存失敗，您未選取內容！", ui::kCritical, "錯誤");
        return false;
    }
    conditions::GSub_AddConditionMainRow(condition_id, state.mode_letter, 0, {}, {}, state.sample_table_code);
    conditions::GFun_SaveConditionHeader(condition_id, name, scope, user, {}, {}, 0, bold ? -1 : 0, colour,
                                         apply_style ? -1 : 0);
    return true;
}

void Sub_DeleteDecisionRecords(const DecisionSaveState& state, bool force) {
    const bool stale =
        state.opened_from_saved && state.settings_changed && state.saved_condition_number == state.decision_id;
    if (!stale && !force) return;
    foundation::FunRs_Execute("delete from " + state.saved_day_table + " where 代號=" + Quoted(state.decision_id) + " ",
                              "錯誤'531'：");
}

void Sub_SaveDecisionRecordsAs(DecisionSaveState& state) {
    if (!Fun_SaveDecision(state)) return;
    const bool stored = conditions::RunAsOneTransaction([&state] { return Fun_SaveDecisionRecords(state); });
    if (stored)
        ui::MsgBox("儲存成功！", ui::kInformation, "");
    else
        ui::MsgBox("儲存失敗！", ui::kQuestion, "");
}

}  // namespace qv::backtest
