#include "sampledb/decision_rows.h"

#include "sampledb/table_writer.h"

namespace qv::sampledb {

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
}

}  // namespace qv::sampledb
