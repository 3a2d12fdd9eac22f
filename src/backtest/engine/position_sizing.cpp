// Money-mode position sizing (see position_sizing.h).
#include "backtest/engine/position_sizing.h"

#include "backtest/engine/code_list_text.h"
#include "backtest/engine/query_values.h"
#include "backtest/engine/scratch_table_names.h"
#include "catalogue/record_reader.h"
#include "conditions/one_transaction.h"
#include "conditions/scratch_table_save.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/numbers.h"
#include "platform/vb/text.h"

namespace qv::backtest {
namespace {

constexpr const char* kScoreTable = "sysStockScore";

// Whether the score table has `column` as one of its score columns.
bool IsScoreColumn(const std::string& column) {
    // These two columns exist in the table but hold keys, not scores, so the lookup alone would
    // accept them. The accepted name later becomes a column reference in the sizing statements.
    if (vb::TextEqual(column, "日期") || vb::TextEqual(column, "股票代號")) return false;
    return TableHasColumn(kScoreTable, column);
}

// The texts every statement of one sizing shares.
struct SizingTexts {
    std::string price;        // P: 開盤價 or 收盤價
    std::string day;          // D, quoted for a literal
    std::string cost_factor;  // X: fee twice and the turnover cost once, percent
    std::string inventory;    // INV, bracketed
    std::string table;        // Q
    std::string code;         // C
    std::string score;        // [F], method "4"
};

// The full outer join yields the union of inventory and candidates. A held code keeps its lots and
// kind, and a candidate not yet held enters with 0 lots as kind 1. Kinds are 0 for marked as sold,
// 1 for a position and 2 for the cash row. A candidate without a quote row on the day drops out,
// and the list "''" adds none.
std::string MergeQuery(const SizingTexts& t, const std::string& candidates) {
    const std::string& inv = t.inventory;
    return "select CASE WHEN " + inv + ".股票代號 IS NOT NULL THEN " + inv + ".股票代號 ELSE [股票資料]." + t.code +
           " END AS 股票代號,CASE WHEN " + inv + ".股票代號 IS NOT NULL THEN " + inv + ".庫存張數 ELSE " +
           " 0 END AS 庫存張數,CASE WHEN " + inv + ".股票代號 IS NOT NULL THEN " + inv + ".庫存類別 ELSE " +
           " 1 END AS 庫存類別 from " + inv + " FULL OUTER JOIN (select " + t.code + " from " + t.table +
           " where 日期='" + t.day + "' and " + t.code + " in (" + SqlCodeList(candidates) + ")) as [股票資料] on " +
           inv + ".股票代號=[股票資料]." + t.code + "  ";
}

// Prices are multiplied by 1000 to give the value of one 張. The cash row gets price 1, so price
// times 庫存張數 can be summed over cash and positions alike. The left join keeps held codes without a
// quote, with a null price.
std::string PricedQuery(const SizingTexts& t, const std::string& merge, bool by_score) {
    std::string sql = "select [調整列表].*,CASE WHEN [調整列表].庫存類別=2 then 1 else [當日收盤資料]." + t.price +
                      " end as " + t.price + ",[當日收盤資料].[股本(百萬)],[當日收盤資料].[總市值(億)] " +
                      (by_score ? ",[概念分數表]." + t.score + " " : std::string()) + " from (" + merge +
                      ") as [調整列表] left outer join (select " + t.code + "," + t.price + "*1000 as " + t.price +
                      ",[股本(百萬)],[總市值(億)] from " + t.table + " where 日期='" + t.day +
                      "' ) as [當日收盤資料] on [調整列表].股票代號=[當日收盤資料]." + t.code;
    if (by_score) {
        sql += " left outer join (select " + t.code + "," + t.score + " from " + kScoreTable + " where 日期='" + t.day +
               "') as [概念分數表] on [調整列表].股票代號=[概念分數表]." + t.code + " ";
    }
    return sql;
}

// One 張 at the day's price with the cost reserved on it.
std::string LotCost(const SizingTexts& t) {
    // The cost factor is a percentage. At a price of 50 and a factor of 0.585, one 張 costs 50000 *
    // 1.00585 = 50292.5, so the lots chosen leave room for their costs.
    return "(" + t.price + "*(1+((" + t.cost_factor + ")*0.01)))";
}

std::string Declarations(const SizingTexts& t, const std::string& method, const std::string& priced,
                         const std::string& equity_head, const std::string& equity_filter) {
    // The divisor is what the equity is shared over: the number of positions, the cost of one 張 of
    // each, or the sum of their weights. Only kind 1 rows with a price take part, so an unpriced
    // holding claims no share.
    std::string divisor;
    if (method == "1") divisor = "count(*)";
    if (method == "2") divisor = "SUM(" + t.price + "*(1+((" + t.cost_factor + ")*0.01)))";
    if (method == "3") divisor = "SUM(" + t.price + "*[股本(百萬)]/1000000)";
    if (method == "4") divisor = "SUM(" + t.score + ")";
    std::string sql = " DECLARE @持有方式 float select @持有方式=" + divisor + " from (" + priced +
                      ") as [收盤資料] where [庫存類別]=1 and " + t.price + " is not null ";
    // The equity is summed over the merged rows, which still include the positions marked as sold,
    // because their proceeds are available for the new allocation.
    sql += " DECLARE @庫存現金加總  float select @庫存現金加總=" + equity_head + " from (" + priced +
           ") as [收盤資料] " + equity_filter;
    if (method == "1" || method == "2") {
        // The third argument of round makes it truncate. For method "1" this is the money per
        // position and for "2" the lots per position. An equity of 1000000 over three lot costs of
        // 50292.5 gives 6.63, hence 6 張 each. A zero divisor gives null, which TargetQuery turns
        // into no change.
        sql +=
            " DECLARE @持有資訊  float select @持有資訊=case when @持有方式=0 then null else "
            "round((@庫存現金加總/@持有方式),0,1) end  ";
    }
    return sql;
}

std::string TargetQuery(const SizingTexts& t, const std::string& method, const std::string& merge,
                        const std::string& priced) {
    // Each fragment continues the CASE opened in the return statement and must supply its else,
    // its end and its from clause.
    std::string change;
    if (method == "1") {
        // The money per position is divided by the lot cost and truncated, then the held lots are
        // subtracted. 333333 / 50292.5 gives 6, and with 4 held the change is +2. A missing price
        // makes the expression null, and isnull leaves the position as it is.
        change = "  isnull(round((@持有資訊/" + LotCost(t) + "),0,1)-庫存張數,0) else 0 end as 增減張數 from (" +
                 priced + ") as [張數列表] ";
    } else if (method == "2") {
        change = "  isnull(@持有資訊-庫存張數,0) else 0 end as 增減張數 from (" + merge + ") as [張數列表] ";
    } else {
        // Without a weight to divide by (no priced position, or every weight 0) nothing changes.
        const std::string weight = method == "3" ? t.price + "*[股本(百萬)]/1000000" : t.score;
        change = "  isnull(case when @持有方式=0 then null else round((@庫存現金加總*" + weight + "/@持有方式)/" +
                 LotCost(t) + ",0,1) end-庫存張數,0) else 0 end as 增減張數 from (" + priced + ") as [張數列表] ";
    }
    // Kind 0 rows are left out, so sold positions disappear from the targets. The added CASH02 row
    // is no position: it carries the computed equity out of the batch in 增減張數, under kind 3.
    return " SELECT * from (SELECT 股票代號,庫存張數,庫存類別,case when 庫存類別=1 then " + change +
           " where 庫存類別 in (1,2)) as [過濾結果] where 庫存張數+增減張數<>0 or 增減張數<>0  or 庫存張數<>0 or "
           "庫存類別=2"
           " union select 'CASH02' as 股票代號,0 as 庫存張數,3 as 庫存類別,@庫存現金加總 as 增減張數  ";
}

std::string Number(double value) {
    return vb::NumberText(value);
}

}  // namespace

std::array<std::string, 2> Fun_SoldPositionValues(const BacktestRunInputs& inputs, const std::string& pricing_date,
                                                  const std::string& price_column) {
    std::array<std::string, 2> result;
    double value = 0;
    // The left join keeps a sold position without a quote that day. It is still listed, but its
    // null value adds 0 to the sum.
    ado::RecordsetPtr rows = foundation::FunRs_Execute(
        "select [賣出資料].*,[賣出資料].庫存張數*[當日資料]." + price_column +
            "*1000 as [收盤張數合] from (select * from " + InventoryTable() +
            " where 庫存類別=0) as [賣出資料] left outer join (select 股票代號," + price_column + " from " +
            inputs.Sample.QuoteTable + " where 日期='" + foundation::SqlTextValue(pricing_date) +
            "') as [當日資料] on [賣出資料].股票代號=[當日資料].股票代號 order by [賣出資料].股票代號 ",
        "錯誤''：");
    for (; rows && rows->State() == ado::adStateOpen && !rows->Eof(); rows->MoveNext()) {
        result[0] += QuotedCode(vb::Trim(catalogue::TextValue(rows->Fields("股票代號").Value()))) + "|-" +
                     Number(NumberOf(rows->Fields("庫存張數").Value())) + ",";
        value += NumberOf(rows->Fields("收盤張數合").Value());
    }
    foundation::Sub_CloseRecordset(rows);
    result[1] = Number(value);
    return result;
}

std::array<std::string, 14> Fun_AdjustPositionLots(BacktestRunState& state, const BacktestRunInputs& inputs,
                                                   const std::string& candidates, const std::string& date,
                                                   const std::string& next_date) {
    std::array<std::string, 14> result;
    const BacktestSettingsRecord& settings = inputs.Settings;
    const std::string& method = settings.個股權重計算方式;
    if (method != "1" && method != "2" && method != "3" && method != "4") {
        FailQuery("個股權重計算方式不明：" + method);
        return result;
    }
    if (method == "4" && !IsScoreColumn(settings.個股權重計算欄位)) {
        FailQuery("個股權重計算欄位不在評分表中：" + settings.個股權重計算欄位);
        return result;
    }
    const bool at_open = settings.買賣價位取用原則 == "2";
    // Sizing at the open uses the next day's open price, and that day is then also the entry date
    // written to the holding list.
    const std::string& pricing_date = at_open ? next_date : date;
    SizingTexts t;
    t.price = at_open ? "開盤價" : "收盤價";
    t.day = foundation::SqlTextValue(pricing_date);
    // A position pays the fee when bought and when sold but the turnover cost once, so both ends
    // of the trade are reserved at sizing.
    t.cost_factor = vb::SingleText(2 * settings.交易手續費 + settings.週轉一次交易成本);
    t.inventory = InventoryTable();
    t.table = inputs.Sample.QuoteTable;
    t.code = inputs.Sample.CodeColumn;
    t.score = "[" + foundation::SqlBracketName(settings.個股權重計算欄位) + "]";

    const std::array<std::string, 2> sold = Fun_SoldPositionValues(inputs, pricing_date, t.price);
    result[3] = sold[0];
    const float fee = settings.交易手續費;
    const float sell_rate = settings.交易手續費 + settings.週轉一次交易成本;
    // The cost of the positions marked as sold is taken off the equity before it is allocated. The
    // cost of reductions is not known until the targets exist and is settled after the loop.
    const double sell_cost = vb::Val(sold[1]) * sell_rate * 0.01;
    double amount_bought = 0;
    // The sold positions open this total, and the reductions found in the loop are added to it.
    double amount_sold = vb::Val(sold[1]);

    const bool short_side = settings.操作方式 == "作空";
    const std::string merge = MergeQuery(t, candidates);
    const std::string priced = PricedQuery(t, merge, method == "4");
    const std::string declarations =
        short_side ? Declarations(t, method, priced,
                                  Number(state.TotalValue) + "+(SUM(" + t.price + "*庫存張數)-" +
                                      Number(state.ShortMarketValue) + ")*(-1)-" + Number(sell_cost),
                                  "where [收盤資料].庫存類別<>'2' ")
                   : Declarations(t, method, priced, "SUM(" + t.price + "*庫存張數)-" + Number(sell_cost), "");
    const std::string targets = RunScratchTable("庫存調整列表1");
    if (!conditions::FunBool_SaveQueryToTable(targets, TargetQuery(t, method, merge, priced), "取代", "",
                                              declarations)) {
        // An empty result is returned here, which also discards the sold items already put into
        // element 3.
        return {};
    }

    const bool tracking =
        settings.是否設定停利 != 0 || settings.是否設定停損 != 0 || settings.是否設定個股持有天數 != 0;
    // This is a reference into the run state, so the edits in the loop change the list that the
    // exit checks read on later days.
    std::string& holding_dates = short_side ? state.ShortHoldingDates : state.LongHoldingDates;
    int bought_count = 0;
    int reduced_count = 0;
    ado::RecordsetPtr rows = foundation::FunRs_Execute(
        "select 庫存資料.*,abs(庫存資料.增減張數)*[當日收盤資料]." + t.price + " as 收盤價張數加總 from [" + targets +
            "] as 庫存資料 left outer join (select 股票代號," + t.price + "*1000 as " + t.price + " from " + t.table +
            " where 日期='" + t.day +
            "') as [當日收盤資料] on 庫存資料.股票代號=[當日收盤資料].股票代號 order by 庫存資料.股票代號 ",
        "錯誤''：");
    for (; rows && rows->State() == ado::adStateOpen && !rows->Eof(); rows->MoveNext()) {
        ui::Yield();
        const double kind = NumberOf(rows->Fields("庫存類別").Value());
        const double held = NumberOf(rows->Fields("庫存張數").Value());
        const double change = NumberOf(rows->Fields("增減張數").Value());
        const double amount = NumberOf(rows->Fields("收盤價張數加總").Value());
        const std::string code = QuotedCode(vb::Trim(catalogue::TextValue(rows->Fields("股票代號").Value())));
        if (kind == 3) {
            // The sell cost is added back because the cost computed after the loop covers the sold
            // positions again through amount_sold. Without this it would be deducted twice.
            result[11] = Number(change + sell_cost);
            continue;
        }
        if (kind != 1) continue;
        const std::string lots = code + "|" + Number(change) + ",";
        if (change > 0) {
            result[0] += code + ",";
            ++bought_count;
            amount_bought += amount;
            result[2] += lots;
            // Buying more of a held code adds another item with its own date, so each purchase is
            // followed separately by the exit checks.
            if (tracking) holding_dates += "," + code + "|" + pricing_date;
            // Element 8 holds increases of existing positions that were not among the day's
            // candidates; element 2 holds them as well.
            if (held != 0 && !ListContains(candidates, code)) result[8] += lots;
        } else if (change < 0) {
            result[1] += code + ",";
            ++reduced_count;
            amount_sold += amount;
            result[3] += lots;
            // Only the code text is removed. The rest of the item, |yyyymmdd, has no code and is
            // discarded when ReadPositions next reads the list.
            if (tracking) holding_dates = vb::Replace(holding_dates, code, "");
            if (held != 0) result[9] += lots;
        }
        const auto after = static_cast<float>(held + change);
        if (after != 0) {
            result[6] += code + ",";
            result[7] += code + "|" + vb::SingleText(after) + ",";
        }
    }
    foundation::Sub_CloseRecordset(rows);
    result[4] = std::to_string(bought_count);
    result[5] = std::to_string(reduced_count);
    result[12] = Number(amount_bought);
    result[13] = Number(amount_sold);

    // Purchases pay the fee, sales the fee plus the turnover cost. With 0.1425 and 0.3 percent,
    // buying 500000 and selling 300000 costs 712.5 + 1327.5 = 2040, and a cash of 400000 becomes
    // 197960.
    const double cost = amount_bought * fee * 0.01 + sell_rate * 0.01 * amount_sold;
    result[10] = Number(vb::Round(state.Previous.Cash + amount_sold - amount_bought - cost, 0));
    result[11] = Number(vb::Val(result[11]) - cost);

    // Delete and insert share one transaction, since a delete without its insert would leave the
    // inventory empty. The insert reads the saved targets, not the inventory just emptied. It
    // writes the new cash into the kind 2 row, which is kept even at 0, while positions reduced to
    // nothing are dropped.
    conditions::RunAsOneTransaction([&] {
        foundation::FunRs_Execute("delete from " + t.inventory, "錯誤''：");
        if (!foundation::QueryRunner().QueryOk) return false;
        return conditions::FunBool_SaveQueryToTable(
            RunScratchTable("庫存調整列表"),
            "select 股票代號,case when 庫存類別=2 then round(" + result[10] +
                ",0,1) else 庫存張數+增減張數 end as 庫存張數,庫存類別 from [" + targets +
                "] where (庫存張數+增減張數<>0 or 庫存類別=2) and 庫存類別 in (1,2) ",
            "加入", "");
    });
    for (int index : {0, 1, 2, 3, 6, 7, 8, 9}) result[index] = DropTrailingComma(result[index]);
    return result;
}

}  // namespace qv::backtest
