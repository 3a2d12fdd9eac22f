// Names of sample codes.
#include "conditions/code_names.h"

#include <string_view>
#include <utility>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_visibility.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "platform/vb/text.h"

namespace qv::conditions {
namespace {

// The samples of a whole market, named without a query.
constexpr std::pair<std::string_view, std::string_view> kFixedNames[] = {
    {"1", "所有上市一般板股"}, {"2", "所有上櫃股"},  {"Y1", "所有上市創新板股"},
    {"權證", "所有權證"},      {"指數", "所有指數"},
};

bool IsDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string Quoted(const std::string& value) {
    return "'" + foundation::SqlTextValue(value) + "'";
}

// The stock-group folder table of the owner marked by `owner`: the system's, the members', or this
// computer's own copy of the members' table.
std::string FolderTable(const std::string& owner) {
    const std::string& member_folders = catalogue::Views().View_A020;
    if (owner == "S") return catalogue::FunStr_TableDefViewName("A016");
    if (owner == "M") return "[" + foundation::SqlBracketName(member_folders) + "]";
    return "[" + foundation::SqlBracketName(foundation::Context().ComputerName + "_" + member_folders) + "]";
}

// The query that reads the name, or the empty text when there is none to run.
std::string NameQuery(const std::string& code) {
    const std::string head = vb::Left(code, 2);
    const std::string kind = vb::Mid(code, 3, 1);
    const std::string value = vb::Mid(code, head == "一般" ? 11 : 4);
    if (head == "代號") {
        const std::string& names = catalogue::Views().View_A063;
        return "SELECT 名稱 FROM " + names + " WHERE (" + names + ".代號=" + Quoted(value) + ") ";
    }
    if (head == "產業") {
        // The folder number is written bare against an int column, so it must be a number.
        if (!IsDigits(value)) return {};
        return "SELECT 名稱 FROM " + FolderTable(kind) + " WHERE (代號=" + value + ") ";
    }
    if (head == "動態" || head == "概念" || (head == "特殊" && kind == "H")) {
        return "SELECT 條件名稱 From sysclece WHERE (條件編號=" + Quoted(value) + ") and (" +
               ScopeOwnerTest(" or ", "") + ")";
    }
    if (head == "特殊") {
        // The special samples' codes are texts, so the value is compared as one.
        const std::string& samples = catalogue::Views().View_A039;
        return "SELECT 名稱 FROM " + samples + " WHERE (" + samples + ".代號=" + Quoted(value) + ")   ";
    }
    if (head == "一般") {
        return "SELECT 名稱 FROM " + catalogue::FunStr_TableDefViewName(vb::Mid(code, 7, 4)) +
               " WHERE (代號=" + Quoted(value) + ") ";
    }
    return {};
}

}  // namespace

std::string FunStr_CodeName(const std::string& code) {
    if (vb::Left(code, 2) == "代號") {
        const std::string value = vb::Mid(code, 4);
        for (const auto& [fixed, name] : kFixedNames)
            if (value == fixed) return std::string(name);
    }
    const std::string sql = NameQuery(code);
    if (sql.empty()) return {};
    return foundation::GFunStr_QueryFirstValue(sql, "錯誤'218'：");
}

}  // namespace qv::conditions
