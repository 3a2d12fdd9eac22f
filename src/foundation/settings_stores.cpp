#include "foundation/settings_stores.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "foundation/component_folder.h"
#include "foundation/local_time.h"
#include "foundation/query_runner.h"
#include "foundation/query_seconds.h"
#include "foundation/sql_text.h"
#include "foundation/sysdata_read_ahead.h"
#include "foundation/system_errors.h"
#include "platform/settings/profile_file.h"
#include "platform/settings/registry.h"
#include "platform/system/thread_state.h"
#include "platform/ui/message_loop.h"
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

// A setting's value as the readers answer it: trimmed text, the empty text for Null.
std::string TrimmedText(const vb::Variant& value) {
    return value.IsNull() ? std::string() : vb::Trim(vb::CStr(value));
}

// The first column of the first row as trimmed text (Null gives the empty text), or `no_row` when the
// recordset has no row. Closes the recordset.
std::string FirstValueTrimmed(ado::RecordsetPtr& recordset, std::string_view no_row) {
    std::string value(no_row);
    if (recordset && recordset->State() == ado::adStateOpen && !recordset->Eof())
        value = TrimmedText(recordset->Fields(0L).Value());
    Sub_CloseRecordset(recordset);
    return value;
}

// " where appname='…' and sectionname='…' and keyname='…'" with the values' quotes doubled.
std::string SettingCondition(std::string_view appname, std::string_view sectionname, std::string_view keyname) {
    return " where appname='" + SqlTextValue(appname) + "' and sectionname='" + SqlTextValue(sectionname) +
           "' and keyname='" + SqlTextValue(keyname) + "'";
}

// The settings a SysDataReadAhead read: for each of its keys the setting of the key's first row, nothing
// for a key without a row.
struct ReadAheadState {
    std::span<const SysDataKey> keys;        // empty while no read-ahead lives
    bool tried = false;                      // its statement was run (or could not be)
    std::weak_ptr<ado::Connection> read_on;  // the connection it read on; none when it gave nothing to answer
    std::vector<std::optional<std::string>> settings;
};

// One statement reading the rows of every key, each row led by the number of its key. A call reads the same
// keys as the one before, and making the statement quotes every key again: it is made again only when the
// keys' texts differ.
const std::string& ReadAheadSql(std::span<const SysDataKey> keys) {
    std::vector<std::string> key_texts;  // application, section and key of each key in turn
    key_texts.reserve(keys.size() * 3);
    for (const SysDataKey& key : keys) {
        key_texts.emplace_back(key.appname);
        key_texts.emplace_back(key.sectionname);
        key_texts.emplace_back(key.keyname);
    }
    return LastMadeFor(key_texts, [&](const auto&) {
        std::string sql;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i > 0) sql += " union all ";
            sql += "select " + std::to_string(i) + " as n,setting from " + std::string(kSysData) +
                   SettingCondition(keys[i].appname, keys[i].sectionname, keys[i].keyname);
        }
        return sql;
    });
}

// Runs the read-ahead's statement on `conn`, quietly: a failure, or a run the slow-query log would
// record, leaves nothing to answer and each read runs its own statement.
void ReadAhead(ReadAheadState& state, const ado::ConnectionPtr& conn) {
    state.tried = true;
    try {
        const double start = NowSerial();
        const std::shared_ptr<const ado::ResultSet> result = conn->ReadKept(ReadAheadSql(state.keys));
        if (QuerySeconds(start) > 0) return;
        std::vector<std::optional<std::string>> settings(state.keys.size());
        for (const std::vector<vb::Variant>& row : result->rows) {
            const auto key = static_cast<std::size_t>(vb::CLng(row.at(0)));
            if (key < settings.size() && !settings[key]) settings[key] = TrimmedText(row.at(1));
        }
        state.settings = std::move(settings);
        state.read_on = conn;
    } catch (...) {
        DescriptionOfSystemError();
    }
}

// The read-ahead's answer for the setting, or nothing when it does not answer it now.
const std::optional<std::string>* ReadAheadSetting(std::string_view appname, std::string_view sectionname,
                                                   std::string_view keyname) {
    ReadAheadState& state = ThreadState<ReadAheadState>();
    const auto key = std::find_if(state.keys.begin(), state.keys.end(), [&](const SysDataKey& k) {
        return k.appname == appname && k.sectionname == sectionname && k.keyname == keyname;
    });
    if (key == state.keys.end()) return nullptr;
    const ado::ConnectionPtr& conn = QueryRunner().Conn;
    if (!conn || ui::HasEventSource()) return nullptr;
    if (!state.tried) ReadAhead(state, conn);
    if (state.read_on.lock() != conn) return nullptr;
    return &state.settings[static_cast<std::size_t>(key - state.keys.begin())];
}

}  // namespace

SysDataReadAhead::SysDataReadAhead(std::span<const SysDataKey> keys) {
    ReadAheadState& state = ThreadState<ReadAheadState>();
    state = {};
    state.keys = keys;
}

SysDataReadAhead::~SysDataReadAhead() {
    ThreadState<ReadAheadState>() = {};
}

std::string GFunStr_GetSysData(std::string_view appname, std::string_view sectionname, std::string_view keyname,
                               std::string_view default_value) {
    if (const std::optional<std::string>* setting = ReadAheadSetting(appname, sectionname, keyname)) {
        auto& runner = QueryRunner();
        runner.LastQueryError.clear();
        runner.QueryOk = true;
        return setting->has_value() ? **setting : std::string(default_value);
    }
    // The setting's row is read again on every call of a request: while nothing it read has changed, the
    // connection answers it from the reading it kept, which is read in place; the statement is made again
    // only when the key differs from the last one read here.
    const std::string& sql =
        LastMadeFor(std::tuple<std::string, std::string, std::string>(appname, sectionname, keyname), [&](const auto&) {
            return "select setting from " + std::string(kSysData) + SettingCondition(appname, sectionname, keyname);
        });
    const std::shared_ptr<const ado::ResultSet> result = FunRows_ReadKept(sql, "錯誤'35'：");
    if (!QueryRunner().QueryOk || !result || result->rows.empty()) return std::string(default_value);
    return TrimmedText(result->rows.front().at(0));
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
