// Repair and deletion of stored formulas. Caller's thread.
#include "catalogue/formula_repair.h"

#include "catalogue/catalogue_lookups.h"
#include "catalogue/field_name_resolution.h"
#include "catalogue/kept_catalogue.h"
#include "catalogue/record_reader.h"
#include "catalogue/well_known_views.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "foundation/waits.h"
#include "platform/ui/prompter.h"
#include "platform/vb/text.h"
#include "qvlink/errors.h"

namespace qv::catalogue {
namespace {

using foundation::Context;
using foundation::QueryRunner;
using foundation::SqlTextValue;

// "[a],[b]" split into its bracketed items; one "[]" for no name.
std::vector<std::string> BracketedItems(const std::string& names) {
    return vb::Split("[" + vb::Replace(names, ",", "],[") + "]", ",");
}

// The first bracketed name of `text` that `columns` does not hold (ignoring case), if any.
bool HasMissingName(const std::string& text, const std::string& columns) {
    const std::string names = FunStr_BracketedNames(text);
    if (names.empty()) return false;
    for (const std::string& name : vb::Split(names, ","))
        if (vb::InStr(columns, "[" + name + "]", vb::CompareMode::Text) == 0) return true;
    return false;
}

// Whether every header row of formula `number` is a user row of this computer (and there is one).
bool IsOwnFormula(const std::string& number) {
    const std::string sql =
        "select sum(case when 權限='\\使用者' and 使用者名稱='" + SqlTextValue(Context().ComputerName) +
        "' then 1 else 0 end), count(*) from sysclece where 條件編號='" + SqlTextValue(number) + "'";
    ado::RecordsetPtr rs = foundation::FunRs_Execute(sql, "錯誤'6.4'：");
    if (!QueryRunner().QueryOk || !rs || rs->Eof()) return false;
    const std::string own = TextValue(rs->Fields(0L).Value());
    const std::string all = TextValue(rs->Fields(1L).Value());
    foundation::Sub_CloseRecordset(rs);
    return !all.empty() && all != "0" && own == all;
}

}  // namespace

std::array<std::string, 2> FunAry_RenameFormulaFields(const std::string& key, const std::string& formula,
                                                      const std::string& condition) {
    const std::string names = FunStr_BracketedNames(formula);
    return RenameFormulaFieldsIn(key, names.empty() ? std::string() : FunStr_TableColumnList(key), formula, condition);
}

std::array<std::string, 2> RenameFormulaFieldsIn(const std::string& key, const std::string& columns,
                                                 const std::string& formula, const std::string& condition) {
    const std::string names = FunStr_BracketedNames(formula);
    const std::string resolved = FunStr_ResolveFormulaNames(key, names, columns);
    const std::vector<std::string> olds = BracketedItems(names);
    const std::vector<std::string> news = BracketedItems(resolved);
    std::array<std::string, 2> texts{formula, condition};
    for (std::size_t i = 0; i < news.size() && i < olds.size(); ++i) {
        texts[0] = vb::Replace(texts[0], olds[i], news[i]);
        texts[1] = vb::Replace(texts[1], olds[i], news[i]);
    }
    return texts;
}

bool FunBool_LoadRenamedFields(const std::string& key, std::vector<RenamedField>& pairs) {
    ado::RecordsetPtr rs =
        foundation::FunRs_Execute("select 舊欄位名稱,新欄位名稱 from " + FunStr_TableDefViewName("A066") +
                                      " where 所屬表格QvMenuId = '" + SqlTextValue(key) + "' ",
                                  "錯誤'6.2'：");
    if (!QueryRunner().QueryOk || !rs || rs->State() != ado::adStateOpen || rs->Eof()) return false;
    std::vector<RenamedField> loaded;
    for (std::size_t row = 0; !rs->Eof(); ++row, rs->MoveNext()) {
        if (row % 100 == 0) foundation::GFun_SleepEvents(1);
        loaded.push_back(
            {"[" + TextValue(rs->Fields(0L).Value()) + "]", "[" + TextValue(rs->Fields(1L).Value()) + "]"});
    }
    foundation::Sub_CloseRecordset(rs);
    pairs = std::move(loaded);
    return true;
}

bool FunBool_RepairFormula(const std::string& key, std::string& formula, std::string& condition,
                           const std::string& number, const std::string& name) {
    return RepairFormulaIn(key, FunStr_TableColumnList(key), formula, condition, number, name);
}

bool RepairFormulaIn(const std::string& key, const std::string& columns, std::string& formula, std::string& condition,
                     const std::string& number, const std::string& name) {
    if (columns.empty()) return false;

    std::vector<RenamedField> pairs;
    if (FunBool_LoadRenamedFields(key, pairs)) {
        bool hit = false;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (i % 100 == 0) foundation::GFun_SleepEvents(1);
            const auto& [old_name, new_name] = pairs[i];
            if (vb::InStr(condition, old_name) > 0 || vb::InStr(formula, old_name) > 0) hit = true;
            formula = vb::Replace(formula, old_name, new_name);
            condition = vb::Replace(condition, old_name, new_name);
        }
        if (hit) {
            foundation::FunRs_Execute("update sysforma set [公式內容]='" + SqlTextValue(formula) + "',[Where條件]='" +
                                          SqlTextValue(condition) + "'  where 公式編號='" + SqlTextValue(number) + "'",
                                      "錯誤'6.3'：");
        }
    }

    if (HasMissingName(formula, columns)) {
        if (FunBool_DeleteFormula(number)) ui::MsgBox("自訂欄位" + name + "失效 ，已刪除！", ui::kInformation, "訊息");
        return false;
    }
    if (HasMissingName(condition, columns)) {
        FunBool_DeleteFormula(number);
        return false;
    }
    return true;
}

bool FunBool_DeleteFormula(const std::string& number) {
    ado::ConnectionPtr& conn = QueryRunner().Conn;
    if (!conn) return false;
    if (!IsOwnFormula(number)) {
        foundation::Sub_Log("自訂欄位公式" + number + "失效，但不是使用者自己的公式，不刪除", Context().LogDir, 0);
        return false;
    }
    const std::string n = SqlTextValue(number);
    const std::string statement = "SET XACT_ABORT ON DELETE FROM " + Views().View_A043 + " WHERE  CHARINDEX('[" + n +
                                  "]',[欄位編號]) > 0 DELETE FROM sysforma WHERE 公式編號='" + n +
                                  "' DELETE FROM sysclece WHERE 條件編號='" + n + "' DELETE FROM " + Views().View_A036 +
                                  " WHERE 條件編號='" + n + "' SET XACT_ABORT OFF ";
    try {
        conn->BeginTrans();
        conn->Execute(statement);
    } catch (const vb::Error&) {
        try {
            conn->RollbackTrans();
        } catch (const vb::Error&) {
            // BeginTrans itself failed: there is nothing to roll back.
        }
        return false;
    }
    conn->CommitTrans();
    Sub_ForgetKeptFormulaNames();
    return true;
}

}  // namespace qv::catalogue
