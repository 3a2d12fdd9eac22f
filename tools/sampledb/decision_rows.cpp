#include "sampledb/decision_rows.h"

#include <string>

#include "sampledb/background_result_rows.h"
#include "sampledb/table_writer.h"

namespace qv::sampledb {
namespace {

// A decision of another trading mode or scope: the settings of S00140 over the first half of 2024,
// with its own mode, check cycle and strategy columns.
struct OtherDecision {
    const char* id;
    const char* changes;  // assignments of the copied settings row
};

const OtherDecision kOtherDecisions[] = {
    // Computed in the background: checked monthly; its queue row and stored workbook are written below.
    {"S00142", "買賣條件計算週期=N'月'"},
    // Short only: the page-2 groups are stored under the short columns; short a twenty-day low, cover a
    // twenty-day high.
    {"S00143",
     "操作方式=N'作空', 作空是否設定持股上限=1, 作空持股上限=5, 作空選股原則=N'收盤價', 作空選股原則排序方式=N'Desc', "
     "作空使用事件編號=N'', 作空使用事件哪一面=N'', 回補條件編號=N'S00161', 回補條件哪一面=N'3', "
     "券空條件編號=N'S00162', 券空條件哪一面=N'3', 作空分析樣本=N'', 作空顯示事件設定=N'False', "
     "作空顯示分析樣本設定=N'False', 作多使用事件編號=NULL, 作多使用事件哪一面=NULL, 買進條件編號=NULL, "
     "買進條件哪一面=NULL, 賣出條件編號=NULL, 賣出條件哪一面=NULL, 作多分析樣本=NULL, 作多顯示事件設定=NULL, "
     "作多顯示分析樣本設定=NULL, 作多是否設定持股上限=0"},
    // Both sides, each with its own strategy: buy a twenty-day high and sell when the five-day average
    // stops rising; short a twenty-day low and cover after two rising closes.
    {"S00144",
     "操作方式=N'多空雙向', 多空雙向使用的進出策略分離=1, 買進條件編號=N'S00161', 賣出條件編號=N'S00165', "
     "作空是否設定持股上限=1, 作空持股上限=3, 作空選股原則=N'收盤價', 作空選股原則排序方式=N'Desc', "
     "作空使用事件編號=N'', 作空使用事件哪一面=N'', 回補條件編號=N'S00163', 回補條件哪一面=N'3', "
     "券空條件編號=N'S00162', 券空條件哪一面=N'3', 作空分析樣本=N'', 作空顯示事件設定=N'False', "
     "作空顯示分析樣本設定=N'False'"},
    // Both sides with one strategy: buy (and cover) on a twenty-day high, sell (and short) on a low.
    {"S00145",
     "操作方式=N'多空雙向', 多空雙向使用的進出策略分離=0, 作空是否設定持股上限=1, 作空持股上限=3, "
     "作空選股原則=N'收盤價', 作空選股原則排序方式=N'Desc', 買進條件編號=N'S00161', 賣出條件編號=N'S00162'"},
    // The system's decision: the five-day average above the twenty-day one, sold when it turns down.
    {"S00146", "買進條件編號=N'S00164', 賣出條件編號=N'S00165'"},
    // The administrator's decision: two rising closes, sold on a twenty-day low, checked daily.
    {"S00147", "買進條件編號=N'S00163', 買賣條件計算週期=N'日'"},
};

void WriteOtherModeDecisions(ado::Provider& provider) {
    std::string batch;
    for (const OtherDecision& d : kOtherDecisions) {
        batch += std::string("SELECT * INTO sample_decision_copy FROM sysa049 WHERE 條件編號=N'S00140'\n") +
                 "UPDATE sample_decision_copy SET 條件編號=N'" + d.id + "', 期間起=N'20240102', 期間迄=N'20240628', " +
                 d.changes +
                 "\nINSERT INTO sysa049 SELECT * FROM sample_decision_copy\nDROP TABLE sample_decision_copy\n";
    }
    batch +=
        "INSERT INTO sysBkCount (條件編號, 狀態, 排入時間, 已開啟) VALUES (N'S00142', N'1', "
        "'2024-07-01 09:00:00', 0)\n";
    provider.Execute(batch);
    WriteStoredBackgroundResult(provider, "S00142");
}

}  // namespace

void WriteDecisionRows(ado::Provider& provider) {
    TableWriter settings(provider, "sysa049",
                         {"條件編號",
                          "內容編號",
                          "操作方式",
                          "是否設定持股比例",
                          "期間起",
                          "期間迄",
                          "買賣條件指定天數",
                          "是否逐日計算報酬",
                          "作多是否設定持股上限",
                          "作多持股上限",
                          "作多選股原則",
                          "作多選股原則排序方式",
                          "是否設定停利",
                          "停利幅度",
                          "是否設定停損",
                          "停損幅度",
                          "是否逐日檢查停損停利",
                          "目前已下市列入回測",
                          "是否套用還權後日收盤",
                          "設定持股比例方式",
                          "買賣條件計算週期",
                          "買賣條件計算週期方式",
                          "週轉一次交易成本",
                          "交易手續費",
                          "投資組合的漲幅計算原則",
                          "買賣價位取用原則",
                          "是否排除一價到底的股票",
                          "是否排除無交易價的股票",
                          "作多使用事件編號",
                          "作多使用事件哪一面",
                          "買進條件編號",
                          "買進條件哪一面",
                          "賣出條件編號",
                          "賣出條件哪一面",
                          "作多分析樣本",
                          "作多顯示事件設定",
                          "作多顯示分析樣本設定",
                          "是否設定個股持有天數",
                          "起始金額",
                          "個股權重計算方式",
                          "買賣條件計算週期方式_庫存調整"});
    struct Decision {
        const char* id;
        const char* cycle;
        bool money;
    };
    for (const Decision& d : {Decision{"S00140", "週", false}, Decision{"S00141", "月", true}}) {
        settings.BeginRow()
            .Text(d.id)
            .Integer(1)
            .Text("作多")
            .Integer(0)
            .Text("20230103")
            .Text("20240628")
            .Integer(0)
            .Integer(1)
            .Integer(1)
            .Integer(5)
            .Text("收盤價")
            .Text("Desc")
            .Integer(1)
            .Number(10)
            .Integer(1)
            .Number(5)
            .Integer(0)
            .Integer(0)
            .Integer(1)
            .Text("2")
            .Text(d.cycle)
            .Text("交易日")
            .Number(0.3)
            .Number(0.1425)
            .Text("1")
            .Text("1")
            .Integer(0)
            .Integer(0)
            .Text("")
            .Text("")
            .Text("S00166")
            .Text("3")
            .Text("S00162")
            .Text("3")
            .Text("")
            .Text("False")
            .Text("False")
            .Integer(0);
        if (d.money)
            settings.Number(300).Text("1").Text("");
        else
            settings.Null().Null().Null();
        settings.EndRow();
    }
    settings.Flush();
    WriteOtherModeDecisions(provider);
}

}  // namespace qv::sampledb
