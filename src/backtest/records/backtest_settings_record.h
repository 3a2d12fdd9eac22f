// BacktestSettingsRecord: the saved settings of a back-test decision, one row of the settings table
// (code A049). Every field carries the name of its column, so the rest of the back-test names a
// setting by its column. A plain value struct; it holds no connection and no state of its own.
#pragma once

#include <cstdint>
#include <string>

namespace qv::backtest {

// Field kinds follow the stored kinds: text, Boolean (bool), 16-bit integer and check-box values
// (0 unchecked, 1 checked, 2 greyed) as std::int16_t, single as float, double as double. A text that
// the table stores as Null when it is empty (the ";"-lists, 股票樣本) is the empty text here.
struct BacktestSettingsRecord {
    std::string 條件編號;
    std::int16_t 內容編號 = 1;
    std::string 操作方式;  // "作多", "作空" or "多空雙向"
    bool 是否設定持股比例 = false;
    std::string 作多取樣比例;  // "最高" or "最低"
    std::string 作多持股比例條件編號;
    std::string 作多持股比例條件哪一面;
    std::string 作多符合持股比例;  // ";"-list for ratio method "1", the fixed ratio's integer text for "2"
    std::string 作多不符合持股比例;
    std::string 作空取樣比例;
    std::string 作空持股比例條件編號;
    std::string 作空持股比例條件哪一面;
    std::string 作空符合持股比例;
    std::string 作空不符合持股比例;
    std::string 期間起;  // yyyymmdd
    std::string 期間迄;
    std::int16_t 買賣條件指定天數 = 0;
    bool 是否逐日計算報酬 = false;
    bool 作多是否設定持股上限 = false;
    std::int16_t 作多持股上限 = 0;
    std::string 作多選股原則;          // "隨機" or a sortable column of the sample's quote table
    std::string 作多選股原則排序方式;  // "Desc" or empty (ascending)
    bool 作空是否設定持股上限 = false;
    std::int16_t 作空持股上限 = 0;
    std::string 作空選股原則;
    std::string 作空選股原則排序方式;
    std::int16_t 是否設定停利 = 0;
    double 停利幅度 = 0;
    std::int16_t 是否設定停損 = 0;
    double 停損幅度 = 0;
    std::int16_t 是否逐日檢查停損停利 = 0;
    std::int16_t 目前已下市列入回測 = 0;
    std::string 股票樣本;
    std::string 報告內容;
    bool 是否套用還權後日收盤 = false;
    std::string 設定持股比例方式;  // "1" ratio conditions, "2" fixed ratios
    bool 作多是否優先考慮符合條件 = false;
    bool 作空是否優先考慮符合條件 = false;
    std::int16_t 作多設定單一個股持股上限值 = 0;
    std::int16_t 作空設定單一個股持股上限值 = 0;
    std::string 買賣條件計算週期;      // 日 週 月 季 年 指定, or the calendar rule "1" to "4"
    std::string 買賣條件計算週期方式;  // "交易日" or "日曆天"
    std::string 買賣條件計算週期選取單位;
    std::string 買賣條件計算週期選取月份天;
    std::string 買賣條件非交易日計算規則;  // "1" no trading, "2" next trading day
    float 週轉一次交易成本 = 0;
    float 交易手續費 = 0;
    std::string 投資組合的漲幅計算原則;  // "1" equal weights, "2" by market value
    std::string 買賣價位取用原則;        // "1" the day's close, "2" the next day's open
    std::int16_t 是否排除一價到底的股票 = 0;
    std::int16_t 是否排除無交易價的股票 = 0;
    std::string 作多使用事件編號;
    std::string 作多使用事件哪一面;
    std::string 買進條件編號;
    std::string 買進條件哪一面;
    std::string 賣出條件編號;
    std::string 賣出條件哪一面;
    std::string 作多分析樣本;
    std::string 作多顯示事件設定;      // "True" or "False"
    std::string 作多顯示分析樣本設定;  // "True" or "False"
    std::int16_t 多空雙向使用的進出策略分離 = 0;
    std::string 作空使用事件編號;
    std::string 作空使用事件哪一面;
    std::string 回補條件編號;
    std::string 回補條件哪一面;
    std::string 券空條件編號;
    std::string 券空條件哪一面;
    std::string 作空分析樣本;
    std::string 作空顯示事件設定;
    std::string 作空顯示分析樣本設定;
    std::int16_t 是否設定個股持有天數 = 0;
    std::string 設定個股持有天數方式;  // "1" trading days, "2" calendar
    std::string 設定個股持有天數;
    std::string 個股持有日曆種類;  // "日" or "月"
    std::string 個股持有日曆天數;  // "同一", "月底" or a day number
    double 起始金額 = 0;           // in units of 10,000
    std::string 個股權重計算方式;  // "1" to "4"
    std::string 個股權重計算欄位;
    std::string 買賣條件計算週期_庫存調整;
    std::string 買賣條件計算週期方式_庫存調整;  // "交易日", "日曆天" or empty (no adjustment)
    std::string 買賣條件計算週期選取單位_庫存調整;
    std::string 買賣條件計算週期選取月份天_庫存調整;
    std::string 買賣條件非交易日計算規則_庫存調整;
};

// Calls visit(column name, field) for each of the 83 columns of `record`, in the order they are written.
// `Record` is BacktestSettingsRecord, const or not.
template <class Record, class Visit>
void ForEachSettingsColumn(Record& record, Visit&& visit) {
    visit("條件編號", record.條件編號);
    visit("內容編號", record.內容編號);
    visit("操作方式", record.操作方式);
    visit("是否設定持股比例", record.是否設定持股比例);
    visit("作多取樣比例", record.作多取樣比例);
    visit("作多持股比例條件編號", record.作多持股比例條件編號);
    visit("作多持股比例條件哪一面", record.作多持股比例條件哪一面);
    visit("作多符合持股比例", record.作多符合持股比例);
    visit("作多不符合持股比例", record.作多不符合持股比例);
    visit("作空取樣比例", record.作空取樣比例);
    visit("作空持股比例條件編號", record.作空持股比例條件編號);
    visit("作空持股比例條件哪一面", record.作空持股比例條件哪一面);
    visit("作空符合持股比例", record.作空符合持股比例);
    visit("作空不符合持股比例", record.作空不符合持股比例);
    visit("期間起", record.期間起);
    visit("期間迄", record.期間迄);
    visit("買賣條件指定天數", record.買賣條件指定天數);
    visit("是否逐日計算報酬", record.是否逐日計算報酬);
    visit("作多是否設定持股上限", record.作多是否設定持股上限);
    visit("作多持股上限", record.作多持股上限);
    visit("作多選股原則", record.作多選股原則);
    visit("作多選股原則排序方式", record.作多選股原則排序方式);
    visit("作空是否設定持股上限", record.作空是否設定持股上限);
    visit("作空持股上限", record.作空持股上限);
    visit("作空選股原則", record.作空選股原則);
    visit("作空選股原則排序方式", record.作空選股原則排序方式);
    visit("是否設定停利", record.是否設定停利);
    visit("停利幅度", record.停利幅度);
    visit("是否設定停損", record.是否設定停損);
    visit("停損幅度", record.停損幅度);
    visit("是否逐日檢查停損停利", record.是否逐日檢查停損停利);
    visit("目前已下市列入回測", record.目前已下市列入回測);
    visit("股票樣本", record.股票樣本);
    visit("報告內容", record.報告內容);
    visit("是否套用還權後日收盤", record.是否套用還權後日收盤);
    visit("設定持股比例方式", record.設定持股比例方式);
    visit("作多是否優先考慮符合條件", record.作多是否優先考慮符合條件);
    visit("作空是否優先考慮符合條件", record.作空是否優先考慮符合條件);
    visit("作多設定單一個股持股上限值", record.作多設定單一個股持股上限值);
    visit("作空設定單一個股持股上限值", record.作空設定單一個股持股上限值);
    visit("買賣條件計算週期", record.買賣條件計算週期);
    visit("買賣條件計算週期方式", record.買賣條件計算週期方式);
    visit("買賣條件計算週期選取單位", record.買賣條件計算週期選取單位);
    visit("買賣條件計算週期選取月份天", record.買賣條件計算週期選取月份天);
    visit("買賣條件非交易日計算規則", record.買賣條件非交易日計算規則);
    visit("週轉一次交易成本", record.週轉一次交易成本);
    visit("交易手續費", record.交易手續費);
    visit("投資組合的漲幅計算原則", record.投資組合的漲幅計算原則);
    visit("買賣價位取用原則", record.買賣價位取用原則);
    visit("是否排除一價到底的股票", record.是否排除一價到底的股票);
    visit("是否排除無交易價的股票", record.是否排除無交易價的股票);
    visit("作多使用事件編號", record.作多使用事件編號);
    visit("作多使用事件哪一面", record.作多使用事件哪一面);
    visit("買進條件編號", record.買進條件編號);
    visit("買進條件哪一面", record.買進條件哪一面);
    visit("賣出條件編號", record.賣出條件編號);
    visit("賣出條件哪一面", record.賣出條件哪一面);
    visit("作多分析樣本", record.作多分析樣本);
    visit("作多顯示事件設定", record.作多顯示事件設定);
    visit("作多顯示分析樣本設定", record.作多顯示分析樣本設定);
    visit("多空雙向使用的進出策略分離", record.多空雙向使用的進出策略分離);
    visit("作空使用事件編號", record.作空使用事件編號);
    visit("作空使用事件哪一面", record.作空使用事件哪一面);
    visit("回補條件編號", record.回補條件編號);
    visit("回補條件哪一面", record.回補條件哪一面);
    visit("券空條件編號", record.券空條件編號);
    visit("券空條件哪一面", record.券空條件哪一面);
    visit("作空分析樣本", record.作空分析樣本);
    visit("作空顯示事件設定", record.作空顯示事件設定);
    visit("作空顯示分析樣本設定", record.作空顯示分析樣本設定);
    visit("是否設定個股持有天數", record.是否設定個股持有天數);
    visit("設定個股持有天數方式", record.設定個股持有天數方式);
    visit("設定個股持有天數", record.設定個股持有天數);
    visit("個股持有日曆種類", record.個股持有日曆種類);
    visit("個股持有日曆天數", record.個股持有日曆天數);
    visit("起始金額", record.起始金額);
    visit("個股權重計算方式", record.個股權重計算方式);
    visit("個股權重計算欄位", record.個股權重計算欄位);
    visit("買賣條件計算週期_庫存調整", record.買賣條件計算週期_庫存調整);
    visit("買賣條件計算週期方式_庫存調整", record.買賣條件計算週期方式_庫存調整);
    visit("買賣條件計算週期選取單位_庫存調整", record.買賣條件計算週期選取單位_庫存調整);
    visit("買賣條件計算週期選取月份天_庫存調整", record.買賣條件計算週期選取月份天_庫存調整);
    visit("買賣條件非交易日計算規則_庫存調整", record.買賣條件非交易日計算規則_庫存調整);
}

}  // namespace qv::backtest
