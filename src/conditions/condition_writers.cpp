/*
 * Stores a saved condition as rows that share its id: one main row, a header row for each owner
 * and scope, and numbered member rows for a combination. Each writer opens a recordset over its
 * table, gives up when the open failed, fills a new row field by field and closes the recordset.
 * The main and header writers select on the condition's own key, so the same statement is also
 * their duplicate test. The member writer has no such test and appends whatever it is given.
 */
#include "conditions/condition_writers.h"

#include "catalogue/sample_members.h"
#include "catalogue/well_known_views.h"
#include "foundation/connection_clock.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "qvlink/errors.h"

namespace qv::conditions {
namespace {

using foundation::QueryRunner;
using foundation::SqlTextValue;

ado::RecordsetPtr OpenForAdding(const std::string& sql, std::string_view tag) {
    return foundation::FunRs_OpenRecordset(sql, ado::adOpenKeyset, ado::adLockPessimistic, tag);
}

void Set(ado::Recordset& recordset, std::string_view column, vb::Variant value) {
    recordset.Fields(column).SetValue(value);
}

bool KeepsFaceParameter(const std::string& face) {
    return face == "0" || face == "D" || face == "J" || face == "7" || face == "8";
}

}  // namespace

// Keeps the digits and drops everything else, so "2024/03/05 09:07:02" gives "20240305090702". The
// parts must come zero-padded, since nothing here fills up a short one.
std::string ConditionStamp(const std::string& server_time) {
    std::string stamp;
    for (char c : server_time)
        if (c >= '0' && c <= '9') stamp += c;
    return stamp;
}

void GSub_AddConditionMainRow(const std::string& id, const std::string& face, std::int16_t fixed_date,
                              const std::string& face_parameter, const std::string& event_codes,
                              const std::string& sample_table) {
    auto recordset = OpenForAdding(
        "select top 1 * from " + catalogue::Views().View_A036 + " where 條件編號='" + SqlTextValue(id) + "'",
        "錯誤'106'：");
    if (!QueryRunner().QueryOk || !recordset) return;
    if (!recordset->Eof()) {
        foundation::Sub_CloseRecordset(recordset);
        return;
    }
    recordset->AddNew();
    Set(*recordset, "條件編號", id);
    Set(*recordset, "哪一面", face);
    if (KeepsFaceParameter(face)) Set(*recordset, "參數一", face_parameter);
    if (!event_codes.empty())
        Set(*recordset, "事件提示所選代號",
            event_codes == catalogue::SampleMembers().GroupSampleSource ? std::string("*") : event_codes);
    // Flags arrive as -1 for True; any other value, even 1, is stored as 0.
    Set(*recordset, "是否含有指定日期", std::int16_t(fixed_date == -1 ? 1 : 0));
    Set(*recordset, "主表暫存", std::int16_t(0));
    Set(*recordset, "所屬樣本表", sample_table);
    recordset->Update();
    foundation::Sub_CloseRecordset(recordset);
}

std::string GFun_SaveConditionHeader(const std::string& id, const std::string& name, const std::string& scope,
                                     const std::string& owner, const std::string& /*visibility_mode*/,
                                     const std::string& password, std::int16_t /*unused*/, std::int16_t bold,
                                     std::int32_t colour, std::int16_t styled) {
    auto recordset =
        OpenForAdding("select top 1 * from sysclece where 條件編號='" + SqlTextValue(id) + "' and 使用者名稱='" +
                          SqlTextValue(owner) + "' and 權限='" + SqlTextValue(scope) + "'",
                      "錯誤'107'：");
    if (!QueryRunner().QueryOk || !recordset) return {};
    // Taken before the existence test and returned in both cases, so for a header that already
    // exists the result is the current time and not the 條件更新時間 in its row.
    const std::string stamp = ConditionStamp(foundation::FunStr_ServerNow());
    // Bof and Eof are both true only for an empty result, meaning no header has this id, owner and
    // scope yet.
    if (recordset->Bof() && recordset->Eof()) {
        recordset->AddNew();
        Set(*recordset, "條件編號", id);
        Set(*recordset, "使用者名稱", owner);
        Set(*recordset, "條件名稱", name);
        Set(*recordset, "權限", scope);
        Set(*recordset, "條件更新時間", stamp);
        Set(*recordset, "條件自訂不顯示之電腦名稱", std::string("\\"));
        if (styled == -1) {
            Set(*recordset, "粗體", bold != 0);
            if (colour != 0) Set(*recordset, "文字顏色", colour);
        }
        Set(*recordset, "條件自訂是否顯示", std::string("1"));
        Set(*recordset, "關聯暫存", std::int16_t(0));
        Set(*recordset, "條件解密之電腦名稱", std::string("\\"));
    }
    // Outside the block above so that an existing header gets the new password too; an empty one
    // never clears what is stored.
    if (!password.empty()) Set(*recordset, "條件密碼", password);
    recordset->Update();
    foundation::Sub_CloseRecordset(recordset);
    return stamp;
}

std::int16_t GFun_AddConditionContentRows(const std::string& id, const std::vector<std::string>& chosen,
                                          const std::vector<std::string>& member_ids,
                                          const std::vector<std::string>& member_faces, const std::string& rule) {
    // The select only supplies an updatable recordset with the right columns; the row it may
    // return is not looked at.
    auto recordset = OpenForAdding("select top 1 * from " + catalogue::Views().View_A037, "錯誤'108'：");
    if (!QueryRunner().QueryOk || !recordset) return 0;
    if (member_ids.size() < chosen.size() || member_faces.size() < chosen.size()) vb::Raise(9);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        recordset->AddNew();
        Set(*recordset, "條件編號", id);
        // Numbers restart at 1 on each call, so a second call for the same id repeats them.
        Set(*recordset, "內容流水號", std::int32_t(i + 1));
        Set(*recordset, "內容編號", member_ids[i]);
        Set(*recordset, "組合規則", rule);
        Set(*recordset, "內容哪一面", member_faces[i]);
        recordset->Update();
    }
    foundation::Sub_CloseRecordset(recordset);
    return chosen.empty() ? 0 : -1;
}

}  // namespace qv::conditions
