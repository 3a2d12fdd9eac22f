#include "foundation/settings_stores.h"

#include "foundation/component_folder.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/settings/profile_file.h"
#include "platform/settings/registry.h"
#include "platform/vb/conversions.h"
#include "platform/vb/cp950.h"
#include "platform/vb/text.h"

namespace qv::foundation {
namespace {

constexpr std::string_view kSysData = "Northwind.dbo.sysdata";
// The buffer an ini value is read into, its closing NUL included.
constexpr std::size_t kIniValueSize = 65000;

// An ini value as the component uses it: NULs removed (a zero byte is never part of another character
// in UTF-8), blanks trimmed.
std::string WithoutNulsTrimmed(std::string value) {
    std::erase(value, '\0');
    return vb::Trim(value);
}

// The first column of the first row as trimmed text (Null gives the empty text), or `no_row` when the
// recordset has no row. Closes the recordset.
std::string FirstValueTrimmed(ado::RecordsetPtr& recordset, std::string_view no_row) {
    std::string value(no_row);
    if (recordset && recordset->State() == ado::adStateOpen && !recordset->Eof()) {
        const auto& first = recordset->Fields(0L).Value();
        value = first.IsNull() ? std::string() : vb::Trim(vb::CStr(first));
    }
    Sub_CloseRecordset(recordset);
    return value;
}

// " where appname='…' and sectionname='…' and keyname='…'" with the values' quotes doubled.
std::string SettingCondition(std::string_view appname, std::string_view sectionname, std::string_view keyname) {
    return " where appname='" + SqlTextValue(appname) + "' and sectionname='" + SqlTextValue(sectionname) +
           "' and keyname='" + SqlTextValue(keyname) + "'";
}

}  // namespace

std::string GFunStr_GetSysData(std::string_view appname, std::string_view sectionname, std::string_view keyname,
                               std::string_view default_value) {
    const std::string sql =
        "select setting from " + std::string(kSysData) + SettingCondition(appname, sectionname, keyname);
    // The setting's row is read again on every call of a request: while nothing it read has changed, the
    // connection answers it from the reading it kept.
    auto recordset = FunRs_ExecuteKept(sql, "錯誤'35'：");
    if (!QueryRunner().QueryOk) return std::string(default_value);
    return FirstValueTrimmed(recordset, default_value);
}

void GSub_SaveSysData(std::string_view appname, std::string_view sectionname, std::string_view keyname,
                      std::string_view setting) {
    const std::string table(kSysData);
    const std::string where = SettingCondition(appname, sectionname, keyname);
    const std::string sql = "if exists(SELECT * FROM " + table + where + ") " + " begin UPDATE " + table +
                            " SET  setting='" + SqlTextValue(setting) + "'" + where + " end " + " else " +
                            " begin insert into " + table + "(appname,sectionname,keyname,setting) values('" +
                            SqlTextValue(appname) + "','" + SqlTextValue(sectionname) + "','" + SqlTextValue(keyname) +
                            "','" + SqlTextValue(setting) + "')" + " end ";
    auto recordset = FunRs_Execute(sql, "錯誤'36'：");
    Sub_CloseRecordset(recordset);
}

std::string GFunStr_ReadRecommendText() {
    auto recordset = FunRs_Execute("select 內容 from sysrecommend where 編號='1'", "錯誤''：");
    if (!QueryRunner().QueryOk) return {};
    return FirstValueTrimmed(recordset, "");
}

std::string FunStr_GetIniValue(const std::string& section, const std::string& key, std::string& ini_path) {
    if (ini_path.empty()) ini_path = (ComponentFolder() / (std::string(kComponentName) + ".ini")).string();
    const std::string value =
        WithoutNulsTrimmed(settings::GetPrivateProfileString(section, key, ini_path, kIniValueSize, ini_path));
    if (vb::InStr(value, ini_path) > 0) return {};
    return value;
}

std::string IniTextValue(std::string_view text, std::string_view section, std::string_view key) {
    return WithoutNulsTrimmed(settings::GetProfileStringFromText(text, section, key, "", kIniValueSize));
}

std::string FunStr_RegQueryValue(std::string_view root_key, std::string_view sub_key, std::string_view value_name) {
    constexpr std::size_t kBufferBytes = 255;
    const std::string path = std::string(root_key) + "\\" + std::string(sub_key) + "\\" + std::string(value_name);
    const auto value = settings::ReadRegistry(path);
    if (!value) return {};
    // The value and its closing NUL must fit the reader's buffer.
    if (vb::ToCp950(*value).size() + 1 > kBufferBytes) return {};
    const auto nul = value->find('\0');
    return nul != std::string::npos ? value->substr(0, nul) : vb::RTrim(*value);
}

}  // namespace qv::foundation
