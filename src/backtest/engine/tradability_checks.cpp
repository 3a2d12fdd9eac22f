// What can be traded on a day (see tradability_checks.h).
#include "backtest/engine/tradability_checks.h"

#include "backtest/engine/code_list_text.h"
#include "catalogue/catalogue_lookups.h"
#include "catalogue/record_reader.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/text.h"

namespace qv::backtest {
namespace {

// The first column of every row of `sql`, each value quoted, joined by commas.
std::string QuotedCodesOf(const std::string& sql) {
    ado::RecordsetPtr rows = foundation::FunRs_Execute(sql, "錯誤''：");
    std::string codes;
    for (; rows && rows->State() == ado::adStateOpen && !rows->Eof(); rows->MoveNext()) {
        codes += QuotedCode(vb::Trim(catalogue::TextValue(rows->Fields(0L).Value()))) + ",";
    }
    foundation::Sub_CloseRecordset(rows);
    return DropTrailingComma(codes);
}

bool HasQuoteRow(const BacktestRunInputs& inputs, const std::string& date, const std::string& item) {
    ado::RecordsetPtr rows = foundation::FunRs_Execute(
        "select 日期 from " + inputs.Sample.QuoteTable + " where 日期 ='" + foundation::SqlTextValue(date) + "' and " +
            inputs.Sample.StopCodeColumn + " = " + QuotedCode(ItemCode(item)),
        "錯誤''：");
    const bool found = rows && rows->State() == ado::adStateOpen && !rows->Eof();
    foundation::Sub_CloseRecordset(rows);
    return found;
}

}  // namespace

void Sub_ListCodesWithoutQuote(const BacktestRunInputs& inputs, const std::string& date, const std::string& codes,
                               std::string& result) {
    result.clear();
    for (const std::string& item : vb::Split(codes, ",")) {
        if (!HasQuoteRow(inputs, date, item)) result += item + ",";
    }
    result = DropTrailingComma(result);
}

void Sub_CheckDelisted(const BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& date,
                       std::string& delisted) {
    if (inputs.Settings.目前已下市列入回測 == 0) return;
    const std::string& operation = inputs.Settings.操作方式;
    std::string long_codes, short_codes;
    if (operation == "作多" || operation == "多空雙向") {
        Sub_ListCodesWithoutQuote(inputs, date, state.LongHoldings, long_codes);
    }
    if (operation == "作空" || operation == "多空雙向") {
        Sub_ListCodesWithoutQuote(inputs, date, state.ShortHoldings, short_codes);
    }
    delisted = JoinLists(long_codes, short_codes);
}

void Sub_FilterUntradable(const BacktestRunInputs& inputs, const std::string& date, std::string& codes,
                          const std::string& kind) {
    if (codes.empty()) return;
    const std::string& code = inputs.Sample.StopCodeColumn;
    codes = QuotedCodesOf("select " + code + " from " + inputs.Sample.QuoteTable + " where 日期 ='" +
                          foundation::SqlTextValue(date) + "' " + (kind == "一價到底" ? " and [振幅(%)]<>0 " : "") +
                          " and " + code + " in (" + SqlCodeList(codes) + ") ");
}

void Sub_ExcludeUntradableCodes(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& date,
                                const std::string& next_date, std::string& buy, std::string& short_list,
                                std::string& take_profit, std::string& stop_loss) {
    const BacktestSettingsRecord& settings = inputs.Settings;
    std::string kind;
    if (settings.是否排除一價到底的股票 != 0) {
        kind = "一價到底";
    } else if (settings.是否排除無交易價的股票 != 0) {
        kind = "無交易價";
    } else {
        return;
    }
    const std::string& trading_date = settings.買賣價位取用原則 == "2" ? next_date : date;
    const std::string& operation = settings.操作方式;
    if (operation == "作多" || operation == "多空雙向") {
        Sub_FilterUntradable(inputs, trading_date, buy, kind);
        Sub_FilterUntradable(inputs, trading_date, state.LongHoldingsWorking, kind);
    }
    if (operation == "作空" || operation == "多空雙向") {
        Sub_FilterUntradable(inputs, trading_date, state.ShortHoldingsWorking, kind);
        Sub_FilterUntradable(inputs, trading_date, short_list, kind);
    }
    Sub_FilterUntradable(inputs, trading_date, take_profit, kind);
    Sub_FilterUntradable(inputs, trading_date, stop_loss, kind);
}

void Sub_ListLendingSuspended(const std::string& kind, const std::string& date, const std::string& codes,
                              std::string& result) {
    result.clear();
    if (codes.empty()) return;
    const std::string table = catalogue::FunStr_TableDefViewName("M004");
    result = QuotedCodesOf(
        "select 股票代號 from " + table + " where 日期 in (select top 1 日期 from " + table + " where 日期<'" +
        foundation::SqlTextValue(date) + "' order by 日期 desc) and 股票代號 in (" + SqlCodeList(codes) + ") " +
        (kind == "停券" ? " and (資券註 like '%X%') " : " and (資券註 not like '%X%' or 資券註 is null) "));
}

}  // namespace qv::backtest
