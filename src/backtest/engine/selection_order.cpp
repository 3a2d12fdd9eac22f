// Selection order of capped candidates (see selection_order.h).
#include "backtest/engine/selection_order.h"

#include <algorithm>

#include "backtest/engine/code_list_text.h"
#include "backtest/engine/query_values.h"
#include "catalogue/record_reader.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/numbers.h"
#include "platform/vb/text.h"

namespace qv::backtest {
namespace {

// A uniform draw in [0, 1): from the run's seed and the number of draws so far, or from VB's generator
// seeded from the clock.
double Draw(BacktestRunState& state, const BacktestRunInputs& inputs) {
    if (!inputs.ShuffleSeed) {
        vb::Randomize();
        return vb::Rnd();
    }
    std::uint64_t mixed = *inputs.ShuffleSeed + 0x9E3779B97F4A7C15ull * ++state.ShuffleDraws;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
    mixed ^= mixed >> 31;
    return static_cast<double>(mixed >> 11) / static_cast<double>(1ull << 53);
}

}  // namespace

std::string FunStr_RankCodesByField(const BacktestRunInputs& inputs, const std::string& codes, const std::string& date,
                                    const std::string& column, const std::string& order) {
    // A ranking column the quote table lacks is a failed ranking, never a name put into the statement.
    if (!TableHasColumn(inputs.Sample.QuoteTable, column)) {
        FailQuery("選股原則欄位不在日收盤表中：" + column);
        return "";
    }
    const std::string& code = inputs.Sample.CodeColumn;
    const std::string ranked = "[" + foundation::SqlBracketName(column) + "]";
    const std::string direction = vb::TextEqual(order, "Desc") ? "Desc" : "";
    const std::string sql = "select " + code + " from " + inputs.Sample.QuoteTable + " where 日期='" +
                            foundation::SqlTextValue(date) + "' and " + code + " in (" + SqlCodeList(codes) + ") and " +
                            ranked + " is not null order by " + ranked + " " + direction;
    ado::RecordsetPtr rows = foundation::FunRs_Execute(sql, "錯誤'270'：");
    std::string result;
    for (; rows && rows->State() == ado::adStateOpen && !rows->Eof(); rows->MoveNext()) {
        result += QuotedCode(vb::Trim(catalogue::TextValue(rows->Fields(0L).Value()))) + ",";
    }
    foundation::Sub_CloseRecordset(rows);
    return DropTrailingComma(result);
}

std::string FunStr_ShuffleCodes(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& codes) {
    const int count = CountListItems(codes);
    std::string result;
    std::string rest = codes;
    for (int round = 0; round < count && !rest.empty(); ++round) {
        ui::Yield();
        const std::vector<std::string> items = vb::Split(rest, ",");
        const auto index = static_cast<std::size_t>(vb::Int(Draw(state, inputs) * static_cast<double>(items.size())));
        const std::string item = items[std::min(index, items.size() - 1)];
        result += item + ",";
        rest = RemoveFromList(rest, item);
    }
    return DropTrailingComma(result);
}

}  // namespace qv::backtest
