// Writing and reading the settings row, and its cycle text.
#include "backtest/records/settings_storage.h"

#include <fmt/format.h>

#include <type_traits>

#include "catalogue/well_known_views.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::backtest {
namespace {

// Whether the row gets the column, by the column's condition.
bool ColumnWritten(std::string_view column, const BacktestSettingsRecord& r, const std::string& mode_letter) {
    // Decides by name, and the first test that matches a column settles it; a column named in none
    // of them is written for every record. A new settings column that depends on a choice must
    // therefore be added to a list or a test here.
    static const std::vector<std::string_view> ratio_rule_columns = {
        "作多取樣比例", "作多持股比例條件編號", "作多持股比例條件哪一面", "作多不符合持股比例",
        "作空取樣比例", "作空持股比例條件編號", "作空持股比例條件哪一面", "作空不符合持股比例"};
    static const std::vector<std::string_view> long_group_columns = {
        "作多使用事件編號", "作多使用事件哪一面", "買進條件編號",     "買進條件哪一面",      "賣出條件編號",
        "賣出條件哪一面",   "作多分析樣本",       "作多顯示事件設定", "作多顯示分析樣本設定"};
    static const std::vector<std::string_view> short_group_columns = {
        "作空使用事件編號", "作空使用事件哪一面", "回補條件編號",     "回補條件哪一面",      "券空條件編號",
        "券空條件哪一面",   "作空分析樣本",       "作空顯示事件設定", "作空顯示分析樣本設定"};
    static const std::vector<std::string_view> money_columns = {"起始金額",
                                                                "個股權重計算方式",
                                                                "個股權重計算欄位",
                                                                "買賣條件計算週期_庫存調整",
                                                                "買賣條件計算週期方式_庫存調整",
                                                                "買賣條件計算週期選取單位_庫存調整",
                                                                "買賣條件計算週期選取月份天_庫存調整",
                                                                "買賣條件非交易日計算規則_庫存調整"};
    const auto in = [column](const std::vector<std::string_view>& names) {
        for (std::string_view name : names)
            if (name == column) return true;
        return false;
    };
    const bool calendar = r.買賣條件計算週期方式 == "日曆天";
    const bool separate = r.操作方式 == "多空雙向" && r.多空雙向使用的進出策略分離 != 0;
    // The rule columns belong to ratios set by conditions, so method "2", the fixed ratio, leaves
    // them out. The two columns tested next are written for both methods, since they also hold the
    // fixed ratio itself.
    if (in(ratio_rule_columns)) return r.是否設定持股比例 && r.設定持股比例方式 != "2";
    if (column == "作多符合持股比例" || column == "作空符合持股比例") return r.是否設定持股比例;
    // Under calendar days, cycle "1" writes this unit column but not the day-of-month column
    // below; cycle "2" writes both. With trading days neither is written.
    if (column == "買賣條件計算週期選取單位")
        return calendar && (r.買賣條件計算週期 == "1" || r.買賣條件計算週期 == "2");
    if (column == "買賣條件計算週期選取月份天") return calendar && r.買賣條件計算週期 == "2";
    if (column == "買賣條件非交易日計算規則") return calendar;
    // The long group serves long-only and two-way decisions alike. The short group further down is
    // written for short-only decisions, and for two-way ones only when they use separate entry and
    // exit rules.
    if (in(long_group_columns)) return r.操作方式 == "作多" || r.操作方式 == "多空雙向";
    if (column == "多空雙向使用的進出策略分離") return separate;
    if (in(short_group_columns)) return separate || r.操作方式 == "作空";
    if (column == "設定個股持有天數方式" || column == "設定個股持有天數") return r.是否設定個股持有天數 != 0;
    // The calendar kind and its day count need both a holding limit and method "2"; the method and
    // the plain count above need only the limit.
    if (column == "個股持有日曆種類" || column == "個股持有日曆天數")
        return r.是否設定個股持有天數 != 0 && r.設定個股持有天數方式 == "2";
    if (in(money_columns)) return mode_letter == "V";
    return true;
}

// The value stored for a column: the ";"-lists, their faces and the stock sample are Null when empty
// (a face list follows its condition list); a fixed ratio is stored as its whole number.
vb::Variant StoredValue(std::string_view column, const std::string& value, const BacktestSettingsRecord& r) {
    if (column == "作多符合持股比例" || column == "作空符合持股比例") {
        // A fixed ratio never becomes Null: Val reads an empty text as 0, and 0 is stored.
        if (r.設定持股比例方式 == "2") return vb::CInt(vb::Val(value));
        return value.empty() ? vb::Variant::Null() : vb::Variant(value);
    }
    // The face is judged by its condition list and not by its own text, so a face left over
    // without conditions is stored as Null.
    if (column == "作多持股比例條件哪一面")
        return r.作多持股比例條件編號.empty() ? vb::Variant::Null() : vb::Variant(value);
    if (column == "作空持股比例條件哪一面")
        return r.作空持股比例條件編號.empty() ? vb::Variant::Null() : vb::Variant(value);
    static const std::vector<std::string_view> null_when_empty = {
        "作多持股比例條件編號", "作多不符合持股比例", "作空持股比例條件編號", "作空不符合持股比例", "股票樣本"};
    for (std::string_view name : null_when_empty)
        if (name == column && value.empty()) return vb::Variant::Null();
    return value;
}

// The conversion is picked at compile time from the field's type, so each settings field gets a
// value of its own type whatever the column delivers. Types not named here fall to the double
// conversion.
template <class T>
void ReadField(const vb::Variant& stored, T& field) {
    // Tested before the conversions, which have no number to make from Null; the field is reset,
    // so no earlier value stays in it.
    if (stored.IsNull() || stored.IsEmpty()) {
        field = T{};
    } else if constexpr (std::is_same_v<T, std::string>) {
        field = vb::TextOf(stored);
    } else if constexpr (std::is_same_v<T, bool>) {
        field = vb::CBool(stored);
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        field = vb::CInt(stored);
    } else if constexpr (std::is_same_v<T, float>) {
        field = vb::CSng(stored);
    } else {
        field = vb::CDbl(stored);
    }
}

// The names of the columns of `table`, read from an empty result.
std::vector<std::string> ColumnNames(const std::string& table) {
    std::vector<std::string> names;
    // Asking for zero rows still delivers the column descriptions, without reading any data.
    ado::RecordsetPtr empty = foundation::FunRs_Execute("select top 0 * from " + table, "錯誤''：");
    // When the query fails the list is empty, and the principle check then accepts nothing but
    // "隨機".
    if (!empty || empty->State() == 0) return names;
    for (long i = 0; i < empty->Fields().Count(); ++i) names.push_back(empty->Fields(i).Name());
    return names;
}

// Corrects both texts in place. Column names are compared with TextEqual, while the order must
// match exactly: "Asc" becomes "Desc", and an empty order stays empty.
void CheckSelectionPrinciple(std::string& principle, std::string& order, const std::vector<std::string>& columns) {
    bool known = principle == "隨機";
    for (const std::string& column : columns) known = known || vb::TextEqual(column, principle);
    if (!known) principle = "隨機";
    if (order != "Desc" && !order.empty()) order = "Desc";
}

}  // namespace

// Puts the kind of day first and the cycle after it. Calendar days with cycle "2" and day "5" give
// "日曆天/每月5日"; cycle "1" names its weekdays only for calendar days, so trading days give just
// "交易日/每週". A cycle other than "1" to "4" is appended as it is.
std::string FunStr_CycleText(const BacktestSettingsRecord& record) {
    const bool calendar = record.買賣條件計算週期方式 == "日曆天";
    std::string text = calendar ? "日曆天/" : "交易日/";
    const std::string& unit = record.買賣條件計算週期;
    if (unit == "1") return text + "每週" + (calendar ? record.買賣條件計算週期選取單位 : std::string());
    if (unit == "2") return text + "每月" + record.買賣條件計算週期選取月份天 + "日";
    if (unit == "3") return text + "季報公佈日";
    if (unit == "4") return text + "年報公佈日";
    return text + unit;
}

bool Fun_WriteBacktestSettings(const std::string& condition_id, const BacktestSettingsRecord& record,
                               const std::string& mode_letter) {
    ado::RecordsetPtr row = foundation::FunRs_OpenRecordset(
        fmt::format("select top 1 * from {} where 條件編號='{}'", catalogue::Views().View_A049,
                    foundation::SqlTextValue(condition_id)),
        1, 2, "錯誤'527'：");
    if (!foundation::QueryRunner().QueryOk || !row) return false;
    // An existing row is edited in place, which is how the columns skipped below keep their stored
    // values.
    if (row->Eof()) row->AddNew();
    // Visits the record's columns with their values; the types differ from column to column, hence
    // the generic parameter and the compile-time choice inside.
    ForEachSettingsColumn(record, [&](std::string_view column, const auto& value) {
        if (!ColumnWritten(column, record, mode_letter)) return;
        vb::Variant stored;
        // The key comes from the argument and not from the record, so settings loaded from one
        // decision can be written under another number.
        if (column == "條件編號")
            stored = condition_id;
        else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
            stored = StoredValue(column, value, record);
        else
            stored = value;
        row->Fields(column).SetValue(stored);
    });
    // The values set above reach the table together with this call.
    row->Update();
    foundation::Sub_CloseRecordset(row);
    return true;
}

std::optional<BacktestSettingsRecord> FunRec_LoadBacktestSettings(const std::string& condition_id,
                                                                  const std::string& quote_table) {
    ado::RecordsetPtr row =
        foundation::FunRs_Execute(fmt::format("select top 1 * from {} where 條件編號='{}'",
                                              catalogue::Views().View_A049, foundation::SqlTextValue(condition_id)),
                                  "錯誤''：");
    if (!row || row->State() == 0 || row->Eof()) return std::nullopt;
    BacktestSettingsRecord record;
    ForEachSettingsColumn(record, [&row](std::string_view column, auto& field) {
        // A column the table does not have is passed over, and its field keeps the value the new
        // record started with.
        if (row->FieldIndex(column) >= 0) ReadField(row->Fields(column).Value(), field);
    });
    // The column names are read once and used for both the long and the short principle.
    const std::vector<std::string> columns = ColumnNames(quote_table);
    CheckSelectionPrinciple(record.作多選股原則, record.作多選股原則排序方式, columns);
    CheckSelectionPrinciple(record.作空選股原則, record.作空選股原則排序方式, columns);
    return record;
}

}  // namespace qv::backtest
