#include "backtest/report/overall_trade_statistics.h"

#include "backtest/excel/export_state.h"
#include "backtest/report/incremental_trades.h"
#include "backtest/report/trade_derivation.h"
#include "backtest/report/trade_rows.h"
#include "conditions/wizard_start_values.h"
#include "foundation/query_runner.h"
#include "platform/system/thread_state.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::backtest {
namespace {

constexpr int kKeysetCursor = 1;
constexpr int kReadOnlyLock = 1;

bool LeftOutOfMoneyMode(const std::string& column) {
    for (const char* name : {"總計進場次數", "相對大盤平均勝率(%)", "相對大盤平均敗率(%)", "相對大盤平均報酬率(%)",
                             "平均勝率(%)", "平均敗率(%)", "平均報酬率(%)", "最佳報酬率(%)", "最差報酬率(%)"})
        if (column == name) return true;
    return false;
}

std::string PerStockSql(const std::string& cost, bool with_cost, const std::string& source) {
    std::string sql =
        "SELECT  A.代號, A.名稱, A.進場次數"
        "        , round((cast(B.相對大盤正值次數 AS real) / cast(A.進場次數 AS real) * 100), 2) AS [相對大盤勝率(%)]"
        "        , round((cast(B.相對大盤負值次數 AS real) / cast(A.進場次數 AS real) * 100) , 2) AS "
        "[相對大盤敗率(%)], round(A.相對大盤平均報酬率, 2) AS [相對大盤平均報酬率(%)]"
        "        , round((cast(B.正值次數 AS real) / cast(A.進場次數 AS real) * 100), 2) AS [勝率(%)]"
        "        , round((cast(B.負值次數 AS real) / cast(A.進場次數 AS real) * 100) , 2) AS [敗率(%)], "
        "round(A.平均報酬率, 2) AS [平均報酬率(%)]"
        "        , A.最佳報酬率 AS [最佳報酬率(%)], A.最差報酬率 AS [最差報酬率(%)]";
    if (with_cost)
        sql += "        , (CASE WHEN A.平均報酬率 >= " + cost + " THEN round(" + cost +
               " / A.平均報酬率 * 100, 2) ELSE NULL END) AS [手續費佔獲利(%)]";
    sql +=
        "        , 平均持有天數 AS [平均持有天數(日曆天)]"
        " FROM   (SELECT 代號, 名稱, COUNT(代號) AS 進場次數, AVG([報酬率(%)]) AS 平均報酬率, AVG([相對大盤報酬率(%)]) "
        "AS 相對大盤平均報酬率"
        "        , MAX([報酬率(%)]) AS 最佳報酬率, MIN([報酬率(%)]) AS 最差報酬率, SUM(持有天數) AS 該股總持有天數"
        "                , ROUND(CAST(SUM(持有天數) AS real) / COUNT(代號), 1) AS 平均持有天數"
        "         FROM " +
        source +
        "         GROUP BY   代號, 名稱) AS A LEFT OUTER JOIN"
        "        (SELECT 報酬率正負次數.代號, SUM(報酬率正負次數.正值次數) AS 正值次數"
        "                                   , SUM(報酬率正負次數.負值次數) AS 負值次數"
        "                                   , SUM(報酬率正負次數.相對大盤正值次數) AS 相對大盤正值次數"
        "                                   , SUM(報酬率正負次數.相對大盤負值次數) AS 相對大盤負值次數"
        "         FROM   (SELECT 代號"
        "                        , (CASE WHEN [報酬率(%)] > 0 THEN 1 ELSE 0 END) AS 正值次數"
        "                        , (CASE WHEN [報酬率(%)] <= 0 THEN 1 ELSE 0 END) AS 負值次數"
        "                        , (CASE WHEN [相對大盤報酬率(%)] > 0 THEN 1 ELSE 0 END) AS 相對大盤正值次數"
        "                        , (CASE WHEN [相對大盤報酬率(%)] <= 0 THEN 1 ELSE 0 END) AS 相對大盤負值次數"
        "                 FROM " +
        source +
        ") AS 報酬率正負次數"
        "         GROUP BY  報酬率正負次數.代號) AS B ON a.代號 = b.代號";
    return sql;
}

// The trades of the decision in the fresh scratch table `table`: incrementally after a continued run of
// the saved decision, else all of them anew. The trade source, or the empty text when deriving failed.
std::string DeriveTradeSource(const OverallStatsInputs& in, ado::Recordset& records, std::string& table) {
    const bool incremental =
        in.settings_changed == 0 && conditions::WizardStart().WizardStartFlag == -1 && in.recompute_answer == 7;
    if (incremental) {
        const std::string source =
            FunStr_TradeDetailSource(in.record_source, records, table, in.decision_id, in.price_rule, in.sample_code);
        if (!source.empty()) return source;
        table = Sub_CreateStockDetailTemp();
        if (table.empty()) return std::string();
        TradeStatistics().StockDetailTempTableName = table;
    }
    return FunBool_DeriveTrades(records, table, in.price_rule, in.sample_code) ? table : std::string();
}

}  // namespace

TradeStatisticsState& TradeStatistics() {
    return ThreadState<TradeStatisticsState>();
}

StockStatsSql FunStr_StockStatsSql(float cost, const std::string& trade_source, bool overall_text_form) {
    const std::string cost_text = vb::SingleText(cost);
    const bool with_cost = cost > 0;
    StockStatsSql sql;
    sql.per_stock = PerStockSql(cost_text, with_cost, trade_source);
    const bool t = overall_text_form;
    sql.overall =
        std::string(t ? "SELECT SUM(進場次數) AS 總計進場次數, "
                      : "SELECT 代號 = NULL, 名稱 = '整體統計資訊', SUM(進場次數) AS 進場次數, ") +
        "    round(AVG([相對大盤勝率(%)]), 2) AS [相對大盤" + (t ? "平均勝率" : "勝率") +
        "(%)], round(AVG([相對大盤敗率(%)]), 2) AS [相對大盤" + (t ? "平均敗率" : "敗率") +
        "(%)],round(AVG([相對大盤平均報酬率(%)]), 2) AS [相對大盤平均報酬率(%)], " +
        "    round(AVG([勝率(%)]), 2) AS [" + (t ? "平均勝率" : "勝率") + "(%)], round(AVG([敗率(%)]), 2) AS [" +
        (t ? "平均敗率" : "敗率") + "(%)], round(AVG([平均報酬率(%)]), 2) AS [平均報酬率(%)], " +
        "    Max([最佳報酬率(%)]) AS [最佳報酬率(%)], Min([最差報酬率(%)]) AS [最差報酬率(%)], " +
        (with_cost ? std::string("round(AVG([手續費佔獲利(%)]), 2) AS [") + (t ? "平均手續費佔獲利" : "手續費佔獲利") +
                         "(%)], "
                   : std::string()) +
        "round(AVG([平均持有天數(日曆天)]), 2) AS [平均持有天數(日曆天)] " + "FROM (" + sql.per_stock + ") AS 主要資料";
    sql.per_stock += " ORDER BY [相對大盤平均報酬率(%)] DESC";
    return sql;
}

std::string FunStr_OverallStatsText(bool money_mode, const std::string& trade_source, float cost,
                                    DecisionSummaryValues& summary) {
    ado::RecordsetPtr row =
        foundation::FunRs_Execute(FunStr_StockStatsSql(cost, trade_source, true).overall, "錯誤'562'：");
    if (!foundation::QueryRunner().QueryOk || !row || row->State() == ado::adStateClosed || row->Eof()) {
        foundation::Sub_CloseRecordset(row);
        return std::string();
    }
    std::string text = "---整體統計資訊---";
    for (long i = 0; i < row->Fields().Count(); ++i) {
        const std::string& column = row->Fields(i).Name();
        const vb::Variant& value = row->Fields(i).Value();
        if (!(money_mode && LeftOutOfMoneyMode(column))) text += "\r\n    " + column + "：" + vb::TextOf(value);
        const vb::Variant element = value.IsNull() ? vb::Variant::Null() : vb::Variant(vb::CStr(value));
        if (column == "平均勝率(%)") summary[24] = element;
        if (column == "平均持有天數(日曆天)") summary[25] = element;
    }
    foundation::Sub_CloseRecordset(row);
    return text;
}

std::string FunStr_OverallStats(const OverallStatsInputs& in, DecisionSummaryValues& summary) {
    ado::RecordsetPtr records;
    try {
        Sub_SetExportCodeColumns(in.sample_code);
        std::string table = Sub_CreateStockDetailTemp();
        if (table.empty()) return std::string();
        TradeStatistics().StockDetailTempTableName = table;
        records = foundation::FunRs_OpenRecordset("select * from " + in.record_source + " order by 日期", kKeysetCursor,
                                                  kReadOnlyLock, "錯誤'561'：");
        if (!foundation::QueryRunner().QueryOk || !records) return std::string();
        const std::string source = DeriveTradeSource(in, *records, table);
        std::string text;
        if (!source.empty())
            text = FunStr_OverallStatsText(vb::InStr(in.caption, "實際決策報酬分析精靈") > 0, source, in.cost, summary);
        foundation::Sub_CloseRecordset(records);
        return text;
    } catch (const std::exception&) {
        foundation::Sub_CloseRecordset(records);
        return std::string();
    }
}

}  // namespace qv::backtest
